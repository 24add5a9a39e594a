/*
 * Exercises a picture table indexed by group and substate: how it is filled from layout blocks or
 * by hand, how it shares pictures with an image cache, and how it draws them. The fixture installs
 * a blitter and a cache through global setters and writes small picture files. Each test then
 * builds an ovu_ImageBase and checks lookups, cache reference counts or single pixels. The tables
 * are locals of the test bodies, so they hand their pictures back before TearDown deletes the
 * cache.
 */
#include "common/core/ovu_imagebase.h"

#include <gtest/gtest.h>

#include <string>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "tests/common/surface_fixture.h"
#include "tests/common/test_images.h"
#include "tests/common/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace ovu_imagebase_test {

using namespace test_images;

namespace {

// One 5-bit field per channel: 0x7C00 is full red (bits 10 to 14) and 0x03E0 full green (bits 5 to
// 9). The background 0x0421 has the lowest bit of each channel set, so it differs from both and
// from a surface filled with zeros.
const uint16_t kRed555 = 0x7C00, kGreen555 = 0x03E0, kBackground = 0x0421;

// A UI root with what control pictures need: a 5-5-5 screen, a memory map,
// a blitter, an image cache and a few picture files on disk.
class ImageBaseTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        screen_.reset(new Test_Screen(true));
        memMap_ = new ovu_MemMap;
        ui->RegisterObject(memMap_);
        OVU_ERRCODE err;
        blitter_ = new ovu_Blitter(&err);
        ovu_SetBlitter(blitter_);
        cache_ = new ovu_Resource<ovu_Image>;
        ovu_SetImageCache(cache_);
        // Pure red and green survive the conversion to 5-5-5 without rounding, so the drawn pixels
        // can be compared exactly with kRed555 and kGreen555.
        red_ = dir_.write("red.bmp", Bmp24(2, 2, {{{255, 0, 0}, {255, 0, 0}}, {{255, 0, 0}, {255, 0, 0}}}));
        green_ = dir_.write("green.bmp", Bmp24(1, 1, {{{0, 255, 0}}}));
        // 2 x 1, top-left origin, alpha 0x40 and 0x80.
        masked_ = dir_.write("masked.tga", TgaHeader(2, 2, 1, 32, 0x20) +
                                                std::string("\x00\x00\xff\x40\x00\x00\xff\x80", 8));
    }
    // Each global pointer is cleared before its object is deleted, so nothing reaches a dead cache
    // or blitter through it. The memory map goes last because the UI it was registered with is
    // torn down just before.
    void TearDown() override
    {
        ovu_SetImageCache(nullptr);
        delete cache_;
        ovu_SetBlitter(nullptr);
        delete blitter_;
        screen_.reset();
        UiFixture::TearDown();
        delete memMap_;
    }
    // The calls under test take a plain char pointer. The result points into s, so it is good only
    // as long as s lives; for a literal the temporary string lasts to the end of the full
    // expression, which covers the call it is passed to.
    char *Name(const std::string &s) { return const_cast<char *>(s.c_str()); }
    // Looks the picture up by its exact path and answers its reference count. A result of 0 means
    // that the cache holds no entry of that name.
    long CacheUsers(const std::string &path)
    {
        for (auto *link = cache_->Elements().GetHead(); link; link = link->next)
            if (path == link->element->name)
                return link->element->referenceCount;
        return 0;
    }

    // Reset by hand in TearDown, since waiting for the member's own destructor would keep the
    // screen alive until after the UI is gone.
    std::unique_ptr<Test_Screen> screen_;
    // The three raw pointers are owned by the fixture: made in SetUp and deleted in TearDown.
    ovu_MemMap *memMap_ = nullptr;
    ovu_Blitter *blitter_ = nullptr;
    ovu_Resource<ovu_Image> *cache_ = nullptr;
    Temp_Dir dir_;
    // Full paths of the picture files. Red is 2 x 2 and green 1 x 1, both without alpha; masked is
    // 2 x 1 with an alpha plane.
    std::string red_, green_, masked_;
};

} // namespace

// Without a numimagegroups key the picture keys decide: index 1 in disabledimage1 is enough for
// two groups. The mixed case of the values shows that they are matched without regard to case.
TEST_F(ImageBaseTest, GroupsCountedFromPictureKeys)
{
    ldl_datablock *b = Block("button");
    b->AddAttribute("image0", red_.c_str());
    b->AddAttribute("disabledimage1", green_.c_str());
    b->AddAttribute("imageblttype", "TiLe");
    b->AddAttribute("imagebltflag", "ChromaKey");
    b->AddAttribute("alphabltflag", "alphachannel");
    ovu_ImageBase images(Name("button"));
    EXPECT_EQ(images.NumStateImageGroups(), 2);
    EXPECT_EQ(images.GetImageBltType(), OVU_IMAGEBASE_BLTTYPE_TILE);
    EXPECT_EQ(images.GetImageBltFlag(), OVU_IMAGEBASE_BLTFLAG_CHROMAKEY);
    EXPECT_EQ(images.GetAlphaBltFlag(), OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL);
    ASSERT_NE(images.GetImage(0, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);
    EXPECT_NE(images.GetImage(1, OVU_IMAGEBASE_SUBSTATE_DISABLED), nullptr);
    // Group 1 exists but has only its disabled picture. The two lookups after this one fall just
    // outside the range, at 2 and -1, and must answer null as well.
    EXPECT_EQ(images.GetImage(1, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);
    EXPECT_EQ(images.GetImage(2, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);
    EXPECT_EQ(images.GetImage(-1, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);
}

// An explicit numimagegroups wins over the keys, which alone would give one group here. The
// unknown type "sideways" falls back to a plain copy.
TEST_F(ImageBaseTest, GroupCountFromTheLayoutAndMissingBlocks)
{
    ldl_datablock *b = Block("three");
    b->AddAttribute("numimagegroups", 3);
    b->AddAttribute("image0", red_.c_str());
    b->AddAttribute("imageblttype", "sideways");
    ovu_ImageBase images(Name("three"));
    EXPECT_EQ(images.NumStateImageGroups(), 3);
    EXPECT_EQ(images.GetImageBltType(), OVU_IMAGEBASE_BLTTYPE_COPY);
    EXPECT_EQ(images.GetImage(2, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);

    ovu_ImageBase none(Name("no.such.block"));
    // The constructor has no error argument, so the load is repeated by hand to see the code for a
    // block that does not exist.
    EXPECT_EQ(none.InitCommonLdl(Name("no.such.block")), OVU_ERRCODE_REFUSED);
    Block("empty");
    ovu_ImageBase empty(Name("empty"));
    // A block without keys still yields one group, whose entries are empty.
    EXPECT_EQ(empty.NumStateImageGroups(), 1);
    EXPECT_EQ(empty.GetImage(0, OVU_IMAGEBASE_SUBSTATE_NORMAL), nullptr);
}

TEST_F(ImageBaseTest, SetImageKeepsThePreviousPictureWhenTheNewOneFails)
{
    ovu_ImageBase images(2, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                         OVU_IMAGEBASE_BLTFLAG_COPY);
    // SetImage answers the picture it replaced, so null here only says that the entry was empty.
    // Failed calls answer null too, which is why GetImage has to confirm the result.
    EXPECT_EQ(images.SetImage(Name(red_), 1, OVU_IMAGEBASE_SUBSTATE_FOCUS), nullptr);
    ovu_Image *red = images.GetImage(1, OVU_IMAGEBASE_SUBSTATE_FOCUS);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(CacheUsers(red_), 1);
    EXPECT_EQ(images.SetImage(Name(dir_.file("missing.bmp")), 1, OVU_IMAGEBASE_SUBSTATE_FOCUS),
              nullptr);
    EXPECT_EQ(images.GetImage(1, OVU_IMAGEBASE_SUBSTATE_FOCUS), red);
    // Group 5 of 2 and substate 5 are both out of range. The count of 2 checked further down, one
    // for each filled entry, also shows that these refused calls kept no reference.
    EXPECT_EQ(images.SetImage(Name(red_), 5, OVU_IMAGEBASE_SUBSTATE_FOCUS), nullptr);
    EXPECT_EQ(images.SetImage(Name(red_), 0, static_cast<OVU_IMAGEBASE_SUBSTATE>(5)), nullptr);
    images.SetImage(Name(red_), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    EXPECT_EQ(CacheUsers(red_), 2);   // one picture shared by both entries
    // A null name empties the entry and answers the old picture. Its count drops from 2 to 1, so
    // the other entry keeps it in the cache.
    EXPECT_EQ(images.SetImage(nullptr, 1, OVU_IMAGEBASE_SUBSTATE_FOCUS), red);
    EXPECT_EQ(CacheUsers(red_), 1);
}

TEST_F(ImageBaseTest, DestructionHandsEveryPictureBack)
{
    {
        // The inner block makes the destructor run while the cache is still there to be counted:
        // two pictures before, none after.
        ovu_ImageBase images(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                             OVU_IMAGEBASE_BLTFLAG_COPY);
        images.SetImage(Name(red_), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
        images.SetImage(Name(green_), 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE);
        EXPECT_EQ(cache_->Elements().GetCount(), 2);
    }
    EXPECT_EQ(cache_->Elements().GetCount(), 0);
}

TEST_F(ImageBaseTest, DrawsByTypeAndNothingForAnEmptyEntry)
{
    ovu_ImageBase images(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                         OVU_IMAGEBASE_BLTFLAG_COPY);
    images.SetImage(Name(green_), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    for (OVU_IMAGEBASE_BLTTYPE type : {OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTTYPE_STRETCH,
                                       OVU_IMAGEBASE_BLTTYPE_TILE}) {
        auto dst = Make_Surface(4, 4);
        Fill16(dst.get(), [](long, long) { return kBackground; });
        images.SetImageBltType(type);
        // Right and bottom are exclusive, so the target is 2 wide and 3 high and its last pixel is
        // (2, 3). The 1 x 1 picture reaches that pixel only when stretched or tiled.
        tagRECT r = {1, 1, 3, 4};
        ASSERT_EQ(images.DrawImage(dst.get(), &r, 0, OVU_IMAGEBASE_SUBSTATE_NORMAL, nullptr), 0);
        const bool filled = type != OVU_IMAGEBASE_BLTTYPE_COPY;   // a copy is 1 x 1
        EXPECT_EQ(Get16(dst.get(), 1, 1), kGreen555);
        EXPECT_EQ(Get16(dst.get(), 2, 3), filled ? kGreen555 : kBackground) << type;
        EXPECT_EQ(Get16(dst.get(), 0, 0), kBackground);
        // An empty entry and a group out of range both count as success, so callers need not check
        // for a picture before drawing.
        EXPECT_EQ(images.DrawImage(dst.get(), &r, 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE, nullptr), 0);
        EXPECT_EQ(images.DrawImage(dst.get(), &r, 3, OVU_IMAGEBASE_SUBSTATE_NORMAL, nullptr), 0);
    }
    images.SetImage(Name(red_), 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE);
    images.SetImageBltType(OVU_IMAGEBASE_BLTTYPE_COPY);
    auto dst = Make_Surface(4, 4);
    // The source part is the single pixel at (1, 1) of the red picture. It must land at the corner
    // of the target, not at its own offset.
    tagRECT at = {0, 0, 4, 4}, part = {1, 1, 2, 2};
    ASSERT_EQ(images.DrawImage(dst.get(), &at, 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE, &part), 0);
    EXPECT_EQ(Get16(dst.get(), 0, 0), kRed555);
}

TEST_F(ImageBaseTest, AlphaPlaneDrawnOrMadeOpaque)
{
    // The two flags are separate: the first steers DrawImage, here through the alpha plane, and
    // the second steers DrawImageAlpha, here a plain copy.
    ovu_ImageBase images(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL,
                         OVU_IMAGEBASE_BLTFLAG_COPY);
    images.SetImage(Name(masked_), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    images.SetImage(Name(red_), 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE);
    auto mask = Make_Surface(3, 2, 8);
    tagRECT all = {0, 0, 3, 2};
    // The 7 matches neither 0x40, 0x80 nor 255, so untouched mask pixels can be told from drawn
    // ones.
    blitter_->ColorBlt(mask.get(), &all, 7, 0);
    ASSERT_EQ(images.DrawImageAlpha(mask.get(), &all, 0, OVU_IMAGEBASE_SUBSTATE_NORMAL, nullptr), 0);
    EXPECT_EQ(Get8(mask.get(), 0, 0), 0x40);
    EXPECT_EQ(Get8(mask.get(), 1, 0), 0x80);
    EXPECT_EQ(Get8(mask.get(), 2, 0), 7);
    // The red picture has no alpha plane and is written as fully opaque, 255, over the 2 x 1
    // target. Pixel (0, 1) lies just left of it and keeps its 7.
    tagRECT lower = {1, 1, 3, 2};
    ASSERT_EQ(images.DrawImageAlpha(mask.get(), &lower, 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE, nullptr), 0);
    EXPECT_EQ(Get8(mask.get(), 0, 1), 7);
    EXPECT_EQ(Get8(mask.get(), 1, 1), 255);
    EXPECT_EQ(Get8(mask.get(), 2, 1), 255);

    // The picture itself goes through its alpha plane.
    auto dst = Make_Surface(2, 1);
    Fill16(dst.get(), [](long, long) { return 0; });
    ASSERT_EQ(images.DrawImage(dst.get(), &all, 0, OVU_IMAGEBASE_SUBSTATE_NORMAL, nullptr), 0);
    // Alpha 0x80 over black gives roughly half red. The exact value depends on rounding, so only
    // the two extremes are ruled out.
    EXPECT_NE(Get16(dst.get(), 1, 0), 0);
    EXPECT_NE(Get16(dst.get(), 1, 0), kRed555);
}

TEST_F(ImageBaseTest, SettersAnswerThePreviousValue)
{
    // Zero groups are raised to one by the constructor, while the later InitCommon call with -2 is
    // refused with an error code.
    ovu_ImageBase images(0, OVU_IMAGEBASE_BLTTYPE_STRETCH, OVU_IMAGEBASE_BLTFLAG_BLEND,
                         OVU_IMAGEBASE_BLTFLAG_CHROMAKEY);
    EXPECT_EQ(images.NumStateImageGroups(), 1);
    EXPECT_EQ(images.SetImageBltType(OVU_IMAGEBASE_BLTTYPE_TILE), OVU_IMAGEBASE_BLTTYPE_STRETCH);
    EXPECT_EQ(images.SetImageBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY), OVU_IMAGEBASE_BLTFLAG_BLEND);
    EXPECT_EQ(images.SetAlphaBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY), OVU_IMAGEBASE_BLTFLAG_CHROMAKEY);
    EXPECT_EQ(images.InitCommon(-2, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                                OVU_IMAGEBASE_BLTFLAG_COPY), OVU_ERRCODE_BADARGUMENT);
}

}  // namespace ovu_imagebase_test
