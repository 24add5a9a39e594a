/*
 * Covers how a surface describes its pixels and how parts of it are locked for drawing. A surface
 * in its own memory takes its format from the screen, one over a caller's buffer has its sizes and
 * pitch checked, and one around an SDL surface is made even when the masks are unknown. Lock hands
 * out a pointer into the pixels and waits while other locks are in the way, so a missing Unlock
 * can leave a later Lock waiting. The live-object count and the mutex are shared by all surfaces.
 */
#include "common/core/ovu_surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/mt7_log.h"
#include "tests/common/surface_fixture.h"

TEST(OvuSurface, OwnMemorySurfaceTakesPrimaryFormat)
{
    {
        auto s = Make_Surface(5, 4);
        EXPECT_EQ(s->PixelFormat(), OVU_PIXELFORMAT_565);   // no screen yet
    }
    // From here there is a 5-5-5 screen, and new surfaces follow it. Five pixels of 2 bytes make
    // 10; the size is compared through Pitch because a row may be padded.
    Test_Screen screen(true);
    auto s = Make_Surface(5, 4);
    EXPECT_EQ(s->PixelFormat(), OVU_PIXELFORMAT_555);
    EXPECT_EQ(s->Bytewidth(), 10);
    EXPECT_TRUE(s->IsOK());
    EXPECT_NE(s->Buffer(), nullptr);
    EXPECT_EQ(s->Size(), s->Pitch() * 4);
}

TEST(OvuSurface, CallerBufferPitchZeroRoundsRowUpToFourBytes)
{
    // Three pixels take 6 bytes, rounded up to 8, so two rows need these 16.
    unsigned char pixels[8 * 2] = {};
    OVU_ERRCODE err = -99;
    ovu_Surface s(&err, 3, 2, 16, 0, pixels, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(s.Pitch(), 8);
    EXPECT_EQ(s.Buffer(), pixels);
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Height(), 2);
}

TEST(OvuSurface, RefusesSizesThatWouldReachOutsideThePixels)
{
    unsigned char pixels[64] = {};
    // In turn: a pitch of 6 for rows of 8 bytes, a negative width, height and pitch, and a depth
    // of 0.
    struct Case {
        long w, h, bpp, pitch;
    } cases[] = {{4, 2, 16, 6}, {-1, 2, 16, 0}, {2, -3, 16, 0}, {2, 2, 16, -4}, {2, 2, 0, 0}};
    for (const Case &c : cases) {
        OVU_ERRCODE err = -99;
        ovu_Surface s(&err, c.w, c.h, c.bpp, c.pitch, pixels, 0);
        EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT) << c.w << "x" << c.h << " pitch " << c.pitch;
    }
}

TEST(OvuSurface, ChromaKeyPacksInTheSurfaceFormat)
{
    for (bool is555 : {true, false}) {
        Test_Screen screen(is555);
        auto s = Make_Surface(2, 2);
        EXPECT_EQ(s->SetChromaKey(255, 0, 0), OVU_ERRCODE_SUCCESS);
        // Full red is five set bits, 31, shifted by 10 in 5-5-5 and by 11 in 5-6-5. Full green
        // below is 31 shifted by 5 or by 6, which gives 0x03E0 or 0x07C0.
        EXPECT_EQ(s->GetChromaKey(), is555 ? 0x7C00u : 0xF800u);
        s->SetChromaKey(0, 255, 0);
        EXPECT_EQ(s->GetChromaKey(), is555 ? 0x03E0u : 0x07C0u);   // 5-6-5 green's low bit 0
    }
    auto s32 = Make_Surface(2, 2, 32);
    EXPECT_EQ(s32->SetChromaKey(1, 2, 3), OVU_ERRCODE_REFUSED);
    auto s8 = Make_Surface(2, 2, 8);
    s8->SetChromaKey(200, 1, 2);
    EXPECT_EQ(s8->GetChromaKey(), 200u);   // the red byte as a palette index
}

TEST(OvuSurface, WrappedSurfaceWithOtherMasksIsLoggedButMade)
{
    std::vector<std::string> lines;
    mt7_log_set_sink([](int, const char *line, void *ctx) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(line);
    }, &lines);
    SDL_Surface *raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0x0F00, 0x00F0, 0x000F, 0);
    OVU_ERRCODE err = -99;
    ovu_Surface s(&err, raw, 0);
    // Removed before the checks, since the sink writes to a vector that ends with this test.
    mt7_log_set_sink(nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("pixel format unrecognized"), std::string::npos);
    // 16 bits deep presets 5-6-5 and masks do not change it.
    EXPECT_EQ(s.PixelFormat(), OVU_PIXELFORMAT_565);
}

TEST(OvuSurface, LiveObjectCountReturnsAfterDestruction)
{
    const int32_t before = ovu_Base::m_baseRefCount;
    { auto s = Make_Surface(3, 3); EXPECT_EQ(ovu_Base::m_baseRefCount, before + 1); }
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
    EXPECT_EQ(ovu_Surface::LPCS(), nullptr);   // the last surface took the mutex with it
}

TEST(OvuSurface, LockHandsOutRectangleTopLeftAndBufferFollowsLocks)
{
    auto s = Make_Surface(10, 10);
    unsigned char *base = s->Buffer();
    tagRECT r = {2, 3, 5, 6};
    void *p = nullptr;
    ASSERT_EQ(s->Lock(&r, &p, 0), OVU_ERRCODE_SUCCESS);
    // Row 3 is three pitches down, and column 2 is two pixels of 2 bytes in.
    EXPECT_EQ(p, base + 3 * s->Pitch() + 2 * 2);
    EXPECT_TRUE(s->IsLocked(&r));
    EXPECT_TRUE(s->IsLocked(p));
    EXPECT_EQ(s->Buffer(), base);
    EXPECT_EQ(s->Unlock(p, &r), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(s->IsLocked(&r));
    EXPECT_FALSE(s->IsLocked(p));
    EXPECT_EQ(s->Buffer(), nullptr);   // after the last unlock drawing code locks
    EXPECT_EQ(s->Unlock(nullptr, nullptr), OVU_ERRCODE_BADARGUMENT);

    void *whole = nullptr;
    ASSERT_EQ(s->Lock(nullptr, &whole, 0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(whole, base);
    s->Unlock(whole, nullptr);
}

TEST(OvuSurface, LockOutsideTheSurfaceIsRefused)
{
    auto s = Make_Surface(4, 4);
    // In turn: left of the surface, a right edge of 5 on a width of 4, a bottom of 5 on a height
    // of 4, and a left edge beyond the right.
    tagRECT cases[] = {{-1, 0, 2, 2}, {0, 0, 5, 1}, {0, 2, 1, 5}, {3, 0, 2, 1}};
    for (tagRECT &r : cases) {
        void *p = nullptr;
        EXPECT_EQ(s->Lock(&r, &p, 0), OVU_ERRCODE_BADARGUMENT);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(OvuSurface, FourLocksThenAFifthWaitsForARelease)
{
    auto s = Make_Surface(8, 8);
    // None of the five overlap, since right and bottom edges are exclusive, so only the number of
    // locks can hold up the fifth.
    tagRECT rects[5] = {{0, 0, 2, 2}, {2, 0, 4, 2}, {4, 0, 6, 2}, {6, 0, 8, 2}, {0, 4, 2, 6}};
    void *ptrs[5] = {};
    for (int i = 0; i < 4; ++i)   // neighbours share edges only
        ASSERT_EQ(s->Lock(&rects[i], &ptrs[i], 0), OVU_ERRCODE_SUCCESS);
    std::atomic<bool> fifthDone{false};
    std::thread t([&] {
        s->Lock(&rects[4], &ptrs[4], 0);
        fifthDone = true;
    });
    // Gives the thread time to reach the wait. If it is slower than that, the check below still
    // passes, so the delay cannot cause a false failure.
    SDL_Delay(30);
    EXPECT_FALSE(fifthDone);
    s->Unlock(ptrs[1], &rects[1]);
    // The thread writes ptrs[4], so it has to be joined before the loop below unlocks with it.
    t.join();
    EXPECT_TRUE(fifthDone);
    for (int i : {0, 2, 3, 4})
        s->Unlock(ptrs[i], &rects[i]);
}

TEST(OvuSurface, OverlappingLockWaitsUntilReleased)
{
    auto s = Make_Surface(8, 8);
    // The two share the single pixel at (3, 3), which is enough to wait.
    tagRECT held = {0, 0, 4, 4}, overlap = {3, 3, 6, 6};
    void *p = nullptr, *q = nullptr;
    ASSERT_EQ(s->Lock(&held, &p, 0), OVU_ERRCODE_SUCCESS);
    std::atomic<bool> done{false};
    std::thread t([&] {
        s->Lock(&overlap, &q, 0);
        done = true;
    });
    SDL_Delay(30);
    EXPECT_FALSE(done);
    s->Unlock(p, &held);
    t.join();
    EXPECT_TRUE(done);
    s->Unlock(q, &overlap);
}

TEST(OvuSurface, IsThisAnswersForTheSurfaceClassIdOnly)
{
    auto s = Make_Surface(1, 1);
    EXPECT_TRUE(s->IsThisA(ovu_Surface::m_surfaceClassId));
    EXPECT_FALSE(s->IsThisA(ovu_Surface::m_surfaceClassId - 1));
}
