// The hand-over's SimData bytes, read back at the offsets the simulation
// uses: the game mode per lobby type, the one-kill duel, the team, limits
// and flags; the connection kinds; and no launch without a session.
#include "shell/netshell/handover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/network_api.h"
#include "shell/netshell/list_rows.h"
#include "tests/support/log_capture.h"

namespace {

// Byte offsets from the start of a DataTransfer to its simData and shellData. The checks add a
// field's own offset to these, so SIM + 508 is byte 4828 of the block; a field that moves in the
// structure fails here even though the code still compiles.
const size_t SIM = 4320;
const size_t SHELL = 4096;

// The block is zeroed, so a field the code under test leaves alone reads 0. The test of a refused
// hand-over relies on this to show that nothing was marked.
std::unique_ptr<DataTransfer> Block()
{
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    return block;
}

// The offset counts bytes from the start of the whole block, not of simData. The copy keeps the
// read free of alignment and aliasing trouble.
int32_t I32_At(const DataTransfer &block, size_t offset)
{
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t *>(&block) + offset, sizeof v);
    return v;
}

uint8_t U8_At(const DataTransfer &block, size_t offset)
{
    return reinterpret_cast<const uint8_t *>(&block)[offset];
}

// Points into the block itself, so the block must outlive the result, and the text there must end
// in a zero.
const char *Text_At(const DataTransfer &block, size_t offset)
{
    return reinterpret_cast<const char *>(&block) + offset;
}

// The local player with a group and the captain flag, as the library holds him.
struct Me : NETFunc::Player {
    Me(int group, bool captain)
    {
        m_group = static_cast<int8_t>(group);
        SetGroupMaster(captain);
    }
};

// The four limits differ (250, 15, 8, 4), so a limit written to another one's field shows up as a
// wrong number.
nf_GameSetup Rules(int type, int victory)
{
    nf_GameSetup g;
    g.SetType(type);
    g.SetScoreLimit(250);
    g.SetTimeLimit(15);
    g.SetKillLimit(8);
    g.SetLives(4);
    g.SetVictoryCondition(victory);
    g.SetFriendlyFire(true);
    return g;
}

TEST(HandOver, GameModesLimitsAndFlagsPerLobbyType)
{
    // The victory condition counts only for type 0: condition 2 turns the kill limit of 8 into 1,
    // while condition 1 keeps 8 and sets the first-hit byte. Types 1 and 4 with condition 2 keep
    // their 8. Types outside 0 to 4 give mode -1, but the other fields are still filled.
    const struct {
        int type, victory, mode, killLimit;
        uint8_t firstHit;
    } cases[] = {
        {0, 0, 6, 8, 0}, {0, 2, 6, 1, 0}, {0, 1, 6, 8, 1}, {1, 2, 1, 8, 0},
        {2, 0, 2, 8, 0}, {3, 0, 5, 8, 0}, {4, 2, 3, 8, 0}, {5, 0, -1, 8, 0}, {-1, 2, -1, 8, 0},
    };
    for (const auto &c : cases) {
        auto block = Block();
        nf_PlayerSetup player;
        player.SetCammoFile("red.bmp");
        ns_FillSimData(&block->simData, Rules(c.type, c.victory), player, Me(2, true), nullptr);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " victory " << c.victory);
        EXPECT_EQ(I32_At(*block, SIM + 508), c.mode);
        EXPECT_EQ(I32_At(*block, SIM + 6048), c.killLimit);
        EXPECT_EQ(U8_At(*block, SIM + 6068), c.firstHit);
        EXPECT_EQ(I32_At(*block, SIM + 6052), 250);
        EXPECT_EQ(I32_At(*block, SIM + 6044), 15);
        // The one lives value of 4 is expected in three neighbouring integers.
        for (size_t at : {6056, 6060, 6064})
            EXPECT_EQ(I32_At(*block, SIM + at), 4);
        EXPECT_EQ(U8_At(*block, SIM + 6070), 1);
        // This byte follows the captain flag: 1 for Me(2, true) here, 0 for Me(group, false) in
        // the next test under the same friendly fire rule.
        EXPECT_EQ(U8_At(*block, SIM + 6069), 1);
        EXPECT_EQ(I32_At(*block, SIM + 496), 2);
        EXPECT_EQ(I32_At(*block, SIM + 500), 1);
        EXPECT_STREQ(Text_At(*block, SIM + 525), "red.bmp");
    }
}

TEST(HandOver, TheTeamIsTheGroupOnlyForGroupsOneAndTwo)
{
    // Groups 0, 3 and -1 fall back to team 1, so only group 2 gives another team.
    const struct {
        int group, team;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
    for (const auto &c : cases) {
        auto block = Block();
        ns_FillSimData(&block->simData, Rules(1, 0), nf_PlayerSetup(), Me(c.group, false), nullptr);
        EXPECT_EQ(I32_At(*block, SIM + 496), c.team) << c.group;
        EXPECT_EQ(U8_At(*block, SIM + 6069), 0);
    }
}

TEST(HandOver, TheConnectionKindOfEachTransportSetup)
{
    const struct {
        int type, kind;
        bool logged;
    } cases[] = {{1, 1, false}, {2, 0, false}, {3, 3, false}, {4, 2, false}, {5, -1, true}, {0, -1, true}};
    for (const auto &c : cases) {
        // A new capture for each case, so that a line logged for one type cannot count for the
        // next.
        Log_Capture log;
        NETFunc::TransportSetup setup;
        setup.m_type = c.type;
        EXPECT_EQ(ns_ConnectionKind(&setup), c.kind) << c.type;
        EXPECT_EQ(log.Contains("vesk-win32: LaunchGame stubbed at"), c.logged) << c.type;
    }
    Log_Capture log;
    // A null setup gives -1 like an unknown type, but without the log line.
    EXPECT_EQ(ns_ConnectionKind(nullptr), -1);
    EXPECT_TRUE(log.Lines.empty());
}

TEST(HandOver, WithoutAConnectionNothingIsMarkedAndAnErrorLineIsQueued)
{
    NETFunc net;
    auto block = Block();
    Log_Capture log;
    EXPECT_FALSE(ns_HandOver(&net, Rules(1, 0), nf_PlayerSetup(), &block->shellData, &block->simData, nullptr));
    EXPECT_EQ(U8_At(*block, SHELL), 0);
    EXPECT_EQ(I32_At(*block, SHELL + 4), 0);
    EXPECT_EQ(I32_At(*block, SIM + 4), 0);
    EXPECT_TRUE(log.Contains("lobby: no launch"));
    // The caller owns the message taken from the queue and deletes it below.
    NETFunc::Message *line = net.GetMessage();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetCode(), NF_MSG_CHAT);
    delete line;
    EXPECT_FALSE(ns_HandOver(nullptr, Rules(1, 0), nf_PlayerSetup(), &block->shellData, &block->simData, nullptr));
}

TEST(HandOver, TheMenuSwitchesDoNothingWithoutAShell)
{
    // There is nothing to compare: the test passes if all three calls return.
    LeaveMainMenu();
    EnterMainMenu();
    LaunchGame();
    SUCCEED();
}

TEST(HandOver, TheGameSetupComesBackFromTheGamesSession)
{
    auto block = Block();
    nf_GameSetup game;
    game.SetLives(7);
    // The zeroed block has a netAPI of 0, which stands for no session.
    EXPECT_FALSE(ns_TakeBackGameSetup(&block->simData, game));   // no session
    EXPECT_FALSE(ns_TakeBackGameSetup(nullptr, game));

    Network_API *api = CreateNetworkAPI();
    ASSERT_NE(api, nullptr);
    // simData carries the number the registration returns, not the pointer; 0 would mean that
    // registering failed.
    block->simData.netAPI = Register_Network_API(api);
    ASSERT_NE(block->simData.netAPI, 0u);
    EXPECT_FALSE(ns_TakeBackGameSetup(&block->simData, game));   // nothing kept
    nf_GameSetup played;
    played.SetLives(3);
    played.SetCammoFile(0, "red.bmp");
    // Packing fills m_body and m_size, so it must come before they are stored.
    ASSERT_TRUE(played.PackRecord());
    api->StoreNSGameSetup(played.m_body, played.m_size);
    EXPECT_TRUE(ns_TakeBackGameSetup(&block->simData, game));
    EXPECT_EQ(game.GetLives(), 3);
    EXPECT_STREQ(game.GetCammoFile(0), "red.bmp");
    // A kept setup that does not read leaves the record as it was.
    api->StoreNSGameSetup(played.m_body, 9);
    Log_Capture log;
    // 5 differs from the stored 3, so a record overwritten by the failed read would be noticed.
    game.SetLives(5);
    EXPECT_FALSE(ns_TakeBackGameSetup(&block->simData, game));
    EXPECT_EQ(game.GetLives(), 5);
    // Unregistered before it is released, so that the number never leads to a freed object.
    Unregister_Network_API(block->simData.netAPI);
    ReleaseNetworkAPI(api);
}

// The statistics' time column shows hours, minutes and seconds of play
// (" 0. 0.18" for a game of 18 s), from the whole seconds the game's
// session counted; a count no time can be is none.
TEST(HandOver, TheTalliesComeBackWithTheWholeSecondsOfPlay)
{
    auto block = Block();
    Network_API *api = CreateNetworkAPI();
    ASSERT_NE(api, nullptr);
    block->simData.netAPI = Register_Network_API(api);
    ASSERT_NE(block->simData.netAPI, 0u);
    // Fractions are cut, not rounded: 18.7 gives 18. 3725 is 3600 + 2 * 60 + 5, shown as " 1. 2.
    // 5". A negative count and 5.0e9, which is more than 32 bits hold, both become 0.
    const struct {
        double seconds;
        unsigned long time;
        const char *shown;
    } cases[] = {{18.7, 18, " 0. 0.18"}, {3725.0, 3725, " 1. 2. 5"}, {-4.0, 0, " 0. 0. 0"}, {5.0e9, 0, " 0. 0. 0"}};
    // Each case adds a player under a new id and none is removed, so later tallies also hold the
    // earlier players.
    uint16_t id = 2;
    for (const auto &c : cases) {
        ASSERT_NE(api->AddPlayer(id, "ada", 1), nullptr);
        dt_Stats stats = {};
        stats.kills = 1;
        stats.elapsedSeconds = c.seconds;
        ASSERT_TRUE(api->SetPlayerStats(id, stats));
        bool seen = false;
        std::vector<nf_PlayerStat> tallies = ns_TakeBackTallies(&block->simData);
        for (nf_PlayerStat &tally : tallies) {
            uint16_t key = 0;
            ASSERT_NE(tally.GetKey(), nullptr);
            // The key's first two bytes are the player's id, which picks out this case's tally.
            std::memcpy(&key, tally.GetKey()->buf, sizeof key);
            if (key != id)
                continue;
            seen = true;
            EXPECT_EQ(tally.GetTime(), c.time) << c.seconds;
            char text[NS_TIME_TEXT];
            ns_FormatPlayTime(text, sizeof text, static_cast<int32_t>(tally.GetTime()));
            EXPECT_STREQ(text, c.shown) << c.seconds;
        }
        // Without this, a list lacking the player would pass, since the loop would check nothing.
        EXPECT_TRUE(seen) << c.seconds;
        ++id;
    }
    Unregister_Network_API(block->simData.netAPI);
    ReleaseNetworkAPI(api);
}

}   // namespace
