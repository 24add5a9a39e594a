/*
 * Runs the CD music class against a table of fake drive calls that read their answers from one
 * shared g_fake and record what was asked. The fixture resets that state and installs the table
 * before a test creates its ovu_Redbook, and takes the table out again afterwards. A test fills in
 * opens before Init, because that is when a drive is chosen, and changes status or result before
 * the request they should affect. The last test uses SDL itself, so it depends on the table being
 * gone.
 */
#include "common/core/ovu_redbook.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <vector>

#include "util/vesk_config.h"

namespace {

// A pretend machine with a number of drives; drive i opens when opens[i].
struct FakeMachine {
    std::vector<bool> opens;
    // Used only for their addresses, which tell the drives apart. There are four, so opens must
    // not hold more entries than that.
    SDL_CD drives[4] = {};
    CDstatus status = CD_STOPPED;
    int result = 0;  // what the play/pause/resume/stop calls answer
    // Counts opening, play, pause, resume and stop. Asking for the number of drives or the status
    // is not counted, and closing has its own counter.
    int calls = 0;
    int closes = 0;
    int lastTrack = -1;
} g_fake;

// The entries are matched to the members of ovu_CdCalls by position. They capture nothing, which
// is why their state sits in the global g_fake.
const ovu_CdCalls kFakeCalls = {
    [] { return static_cast<int>(g_fake.opens.size()); },
    [](int drive) -> SDL_CD * {
        ++g_fake.calls;
        return g_fake.opens[drive] ? &g_fake.drives[drive] : nullptr;
    },
    [](SDL_CD *) { return g_fake.status; },
    [](SDL_CD *, int track, int, int, int) {
        ++g_fake.calls;
        g_fake.lastTrack = track;
        return g_fake.result;
    },
    [](SDL_CD *) { return ++g_fake.calls, g_fake.result; },
    [](SDL_CD *) { return ++g_fake.calls, g_fake.result; },
    [](SDL_CD *) { return ++g_fake.calls, g_fake.result; },
    [](SDL_CD *) { ++g_fake.closes; },
};

class Redbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = FakeMachine{};
        // The setting is global and one test turns it on, so it is put back both before and after
        // each test.
        vesk_insertconfig("nocdrom", "0");
        ovu_Redbook::SetCdCalls(&kFakeCalls);
    }
    void TearDown() override
    {
        ovu_Redbook::SetCdCalls(nullptr);
        vesk_insertconfig("nocdrom", "0");
    }
};

TEST_F(Redbook, NoCdromTurnsEverythingOff)
{
    vesk_insertconfig("nocdrom", "1");
    // This drive would open, so the failure of Init comes from the setting alone.
    g_fake.opens = {true};
    ovu_Redbook cd;
    EXPECT_EQ(cd.Init(), OVU_ERRCODE_FAILED);
    EXPECT_FALSE(cd.IsEnabled());
    const OVU_ERRCODE results[] = {cd.Play(), cd.Play(2), cd.Pause(), cd.Resume(), cd.Stop()};
    for (OVU_ERRCODE r : results)
        EXPECT_EQ(r, OVU_ERRCODE_DEVICEFAILED);
    EXPECT_EQ(cd.Status(), -1);
    EXPECT_EQ(g_fake.calls, 0);  // SDL never touched
}

TEST_F(Redbook, FirstDriveThatOpensIsKept)
{
    g_fake.opens = {false, true, true};
    ovu_Redbook cd;
    EXPECT_EQ(cd.Init(), OVU_ERRCODE_SUCCESS);
    // Drive 0 refuses and drive 1 opens; drive 2 would open too but must not replace it.
    EXPECT_EQ(cd.GetCD(), &g_fake.drives[1]);
}

TEST_F(Redbook, NoDriveOrNoneOpens)
{
    ovu_Redbook none;
    EXPECT_EQ(none.Init(), OVU_ERRCODE_FAILED);
    EXPECT_EQ(none.Play(3), OVU_ERRCODE_DEVICEFAILED);
    EXPECT_EQ(none.Status(), -1);
    g_fake.opens = {false, false};
    ovu_Redbook closed;
    EXPECT_EQ(closed.Init(), OVU_ERRCODE_FAILED);
}

TEST_F(Redbook, RequestsNeedADisc)
{
    g_fake.opens = {true};
    ovu_Redbook cd;
    ASSERT_EQ(cd.Init(), OVU_ERRCODE_SUCCESS);
    g_fake.status = CD_TRAYEMPTY;
    EXPECT_EQ(cd.Play(3), OVU_ERRCODE_DEVICEFAILED);
    // An empty tray is 0, distinct from the -1 reported when there is no drive.
    EXPECT_EQ(cd.Status(), 0);
    g_fake.status = CD_STOPPED;
    EXPECT_EQ(cd.Play(3), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(g_fake.lastTrack, 3);
    EXPECT_EQ(cd.Play(), OVU_ERRCODE_SUCCESS);
    // Play without a track passes 0. As lastTrack was 3, this also shows that the call got
    // through.
    EXPECT_EQ(g_fake.lastTrack, 0);
    // A disc is present again, so these failures come from the drive call's own answer.
    g_fake.result = -1;
    EXPECT_EQ(cd.Pause(), OVU_ERRCODE_DEVICEFAILED);
    EXPECT_EQ(cd.Resume(), OVU_ERRCODE_DEVICEFAILED);
}

TEST_F(Redbook, StatusMapping)
{
    g_fake.opens = {true};
    ovu_Redbook cd;
    cd.Init();
    // The numbers are not SDL's own: there stopped is 1 and paused is 3, so passing the value
    // straight through would swap the two.
    const struct { CDstatus sdl; int status; } cases[] = {
        {CD_TRAYEMPTY, 0}, {CD_STOPPED, 3}, {CD_PLAYING, 2}, {CD_PAUSED, 1}, {CD_ERROR, -1},
    };
    for (const auto &c : cases) {
        g_fake.status = c.sdl;
        EXPECT_EQ(cd.Status(), c.status) << c.sdl;
    }
}

TEST_F(Redbook, DriveIsClosedExactlyOnce)
{
    g_fake.opens = {true};
    {
        ovu_Redbook cd;
        cd.Init();
        EXPECT_EQ(cd.Close(), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(g_fake.closes, 1);
    }
    EXPECT_EQ(g_fake.closes, 1);  // not again on destruction
    {
        ovu_Redbook cd;
        cd.Init();
        // Set after Init so that the destructor meets an empty tray while it still holds an open
        // drive.
        g_fake.status = CD_TRAYEMPTY;  // no disc: the handle is still given back
    }
    EXPECT_EQ(g_fake.closes, 2);
}

TEST_F(Redbook, BaseAndVolume)
{
    ovu_Music music;
    EXPECT_EQ(music.Status(), -1);
    EXPECT_EQ(music.GetVolume(), 255);
    EXPECT_EQ(music.SetVolume(12), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(music.GetVolume(), 12);
    EXPECT_EQ(music.GetCurrentTrack(), -1);
    EXPECT_EQ(music.GetNumberOfTracks(), -1);
    EXPECT_EQ(music.IsPause(), 0);
    // The base class accepts requests without any device behind it, even though its status stays
    // -1.
    EXPECT_EQ(music.Play(4), OVU_ERRCODE_SUCCESS);
    ovu_Redbook cd;
    EXPECT_EQ(cd.SetVolume(12), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(cd.GetVolume(), 255);  // the CD's volume is not controlled
}

// The real SDL path on a machine without a drive.
TEST(RedbookSdl, MissingDriveFailsCleanly)
{
    vesk_insertconfig("nocdrom", "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_CDROM), 0) << SDL_GetError();
    if (SDL_CDNumDrives() > 0) {
        // GTEST_SKIP returns from the test at once, so SDL is shut down before it.
        SDL_Quit();
        GTEST_SKIP() << "this machine has a CD drive";
    }
    {
        // The scope destroys cd before SDL_Quit ends the CD subsystem.
        ovu_Redbook cd;
        EXPECT_EQ(cd.Init(), OVU_ERRCODE_FAILED);
        EXPECT_EQ(cd.Play(1), OVU_ERRCODE_DEVICEFAILED);
        EXPECT_EQ(cd.Stop(), OVU_ERRCODE_DEVICEFAILED);
        EXPECT_EQ(cd.Status(), -1);
        // Closing succeeds even though no drive was ever opened.
        EXPECT_EQ(cd.Close(), OVU_ERRCODE_SUCCESS);
    }
    SDL_Quit();
    ovu_Redbook uninitialised;  // CD subsystem not started: no drives either
    EXPECT_EQ(uninitialised.Init(), OVU_ERRCODE_FAILED);
}

}  // namespace
