// The statistics window: the tables and totals each game type shows, team
// totals from the library's statistics messages (counted with the message
// that brings them), the clear message, and OK taking the window away.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_screen.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "shell/netshell/handover.h"
#include "shell/netshell/list_boxes.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/playerstatswindow.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/lobby_layout.h"

namespace {

class PlayerStatsTest : public ShellWidgetFixture {
protected:
    // The lobby reads and writes its saved lists here.
    Pref_Session fixturePrefs;
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        stats = dynamic_cast<PlayerStatsWindow *>(g_netshell->FindWindow(12));
        ASSERT_NE(stats, nullptr);
    }
    void TearDown() override
    {
        delete g_netshell;
        g_netshell = nullptr;
        NetShell::DestroyNETFunc();
        ShellWidgetFixture::TearDown();
    }
    bool In(int table) const
    {
        ovu_Control *c = stats->FindControl(static_cast<unsigned long>(table));
        return c && stats->GetChild(c->Id()) == c;
    }
    int Children(int table) const
    {
        ovu_Control *c = stats->FindControl(static_cast<unsigned long>(table));
        int n = 0;
        for (long i = 0; c && i < stats->NumChildren(); ++i)
            n += stats->GetChildByIndex(i) == c;
        return n;
    }
    bool Shown(int index) const { return !stats->FindControl(static_cast<unsigned long>(index))->IsHidden(); }
    std::string Total(int field) const
    {
        auto *f = dynamic_cast<mt7_TextField *>(stats->FindControl(static_cast<unsigned long>(field)));
        return f ? f->GetRealText() : "<none>";
    }
    // A statistics message of the library's list, as it hands it on.
    void Deliver(uint16_t code, uint8_t id, int group, int score, const char *name = "pilot")
    {
        nf_PlayerStat record;
        NETFunc::KeyStruct key;
        key.len = 2;
        key.buf[0] = NF_KEY_AI_PLAYER;
        key.buf[1] = id;
        record.SetKey(&key);
        record.SetName(name);
        record.SetGroup(static_cast<char>(group));
        record.SetScore(score);
        record.Pack();
        NETFunc::Message m(code, record.m_body, record.m_size, NF_LOBBY_MESSAGE_ID);
        g_netfunc->HandleMessage(&m);
    }

    PlayerStatsWindow *stats = nullptr;
};

TEST_F(PlayerStatsTest, EachGameTypeShowsItsTables)
{
    enum { P = PlayerStatsWindow::kPlayerTable, T = PlayerStatsWindow::kTeamTable,
           B = PlayerStatsWindow::kBeaconTable, F = PlayerStatsWindow::kFlagTable };
    struct Case {
        int type;
        bool player, team, beacon, flag, totals;
    } cases[] = {
        {0, false, true, false, false, false}, {1, true, false, false, false, false},
        {2, true, false, true, false, false},  {3, false, true, false, false, false},
        {4, false, true, false, true, true},
        {4, false, true, false, true, true},   // again: each table once
        {5, false, true, false, true, false},  // past the types: the tables stay
        {-1, false, true, false, true, false},
    };
    for (const Case &c : cases) {
        stats->Update(c.type);
        EXPECT_EQ(In(P), c.player) << c.type;
        EXPECT_EQ(In(T), c.team) << c.type;
        EXPECT_EQ(In(B), c.beacon) << c.type;
        EXPECT_EQ(In(F), c.flag) << c.type;
        for (int table : {P, T, B, F})
            EXPECT_LE(Children(table), 1) << c.type;
        for (int total : {PlayerStatsWindow::kTeam1Title, PlayerStatsWindow::kTeam1Score,
                          PlayerStatsWindow::kTeam2Title, PlayerStatsWindow::kTeam2Score})
            EXPECT_EQ(Shown(total), c.totals) << c.type << " " << total;
    }
}

TEST_F(PlayerStatsTest, TeamTotalsFollowTheStatisticsMessages)
{
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "0");
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "0");
    Deliver(NF_MSG_STAT_STORE, 1, 1, 30);
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "30");   // with the message that brought it
    Deliver(NF_MSG_STAT_STORE, 2, 1, 12);
    Deliver(NF_MSG_STAT_STORE, 3, 2, 7);
    Deliver(NF_MSG_STAT_STORE, 4, 3, 100);   // in no team
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "42");
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "7");
    Deliver(NF_MSG_STAT_CHANGE, 3, 2, 9);
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "9");
    Deliver(NF_MSG_STAT_REMOVE, 1, 1, 0);
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "12");
    // The clear empties the tables; the totals wait for the next record.
    NETFunc::Message clear(NF_MSG_STATS_CLEAR, nullptr, 0, NF_LOBBY_MESSAGE_ID);
    g_netfunc->HandleMessage(&clear);
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "12");
    auto *flags = dynamic_cast<ns_PlayerStatsFlagListBox *>(stats->FindControl(PlayerStatsWindow::kFlagTable));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->NumItems(), 0);
    Deliver(NF_MSG_STAT_STORE, 5, 2, 4);
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "0");
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "4");
}

// Every player names his own statistics record: the log line of the
// tallies holds each name escaped, so that a newline or an escape in one
// cannot forge a line of the log.
TEST_F(PlayerStatsTest, TheTalliesLogLineEscapesThePlayersNames)
{
    stats->Update(1);
    Log_Capture log;
    Deliver(NF_MSG_STAT_STORE, 1, 1, 3, "ada\nlobby: forged\x1b[2J");
    bool logged = false;
    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
        logged = logged || line.find("ada\\x0Alobby: forged\\x1B[2J 0 kills 0 deaths") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

// Back from a game the window shows the tallies the game's session ended
// with, in place of what its tables held.
TEST_F(PlayerStatsTest, TheTalliesOfAGameReplaceWhatTheTablesHeld)
{
    Deliver(NF_MSG_STAT_STORE, 9, 1, 50);
    std::vector<nf_PlayerStat> tallies(2);
    const char *names[] = {"ada", "bo"};
    for (int i = 0; i < 2; ++i) {
        NETFunc::KeyStruct key;
        key.len = 2;
        key.buf[0] = static_cast<uint8_t>(i + 3);
        tallies[i].SetKey(&key);
        tallies[i].SetName(names[i]);
        tallies[i].SetGroup(static_cast<char>(i + 1));
        tallies[i].SetKills(1 - i);
        tallies[i].SetDeaths(i);
        tallies[i].SetScore(5 * (i + 1));
    }
    stats->ShowTallies(tallies);
    auto *players = dynamic_cast<ns_PlayerStatsListBox *>(stats->FindControl(PlayerStatsWindow::kPlayerTable));
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(players->m_items.size(), 2u);
    int i = 0;
    for (const nf_PlayerStat *row : players->m_items) {
        EXPECT_STREQ(row->GetName(), names[i]);
        EXPECT_EQ(row->GetKills(), 1 - i);
        EXPECT_EQ(row->GetDeaths(), i);
        ++i;
    }
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam1Score), "5");
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "10");
    stats->ShowTallies({});
    EXPECT_TRUE(players->m_items.empty());
}

// A flag carrier's tallies as his game's session ended with them, through
// the hand-over's return into the window of a flag game: each counter in
// its own column of the flag table and the team table, as the cells read.
TEST_F(PlayerStatsTest, AFlagCarriersTalliesReadInTheirColumns)
{
    auto block = std::make_unique<DataTransfer>();
    std::memset(block.get(), 0, sizeof(DataTransfer));
    Network_API *api = CreateNetworkAPI();
    ASSERT_NE(api, nullptr);
    block->simData.netAPI = Register_Network_API(api);
    ASSERT_NE(block->simData.netAPI, 0u);
    ASSERT_NE(api->AddPlayer(7, "carol", 2), nullptr);
    dt_Stats tally = {};
    tally.kills = 4;
    tally.deaths = 1;
    tally.shots = 90;
    tally.hits = 40;
    tally.score = 130;
    tally.teamScore = 210;
    tally.flagCarrierKills = 2;
    tally.flagCarrierVictims = 3;
    tally.flagsCaptured = 1;
    tally.flagsReturned = 5;
    tally.elapsedSeconds = 481.5;
    ASSERT_TRUE(api->SetPlayerStats(7, tally));
    stats->Update(4);
    stats->ShowTallies(ns_TakeBackTallies(&block->simData));
    auto cells = [&](int index) {
        std::vector<std::string> out;
        auto *table = dynamic_cast<ovu_ListBox *>(stats->FindControl(static_cast<unsigned long>(index)));
        const ovu_Item *row = table && table->NumItems() == 1 ? table->GetItemByIndex(0) : nullptr;
        if (!row)
            return out;
        out.push_back(row->GetText());
        for (auto *l = row->ChildList()->GetHead(); l; l = l->next)
            out.push_back(static_cast<ovu_Control *>(l->element)->GetText());
        return out;
    };
    // Name, team, as carrier, carriers, flags, returns, score.
    EXPECT_EQ(cells(PlayerStatsWindow::kFlagTable),
              (std::vector<std::string>{"carol", "2", "2", "3", "1", "5", "130"}));
    // Name, team, kills, deaths, shots, hits, time.
    EXPECT_EQ(cells(PlayerStatsWindow::kTeamTable),
              (std::vector<std::string>{"carol", "2", "4", "1", "90", "40", " 0. 8. 1"}));
    EXPECT_EQ(Total(PlayerStatsWindow::kTeam2Score), "130");
    Unregister_Network_API(block->simData.netAPI);
    ReleaseNetworkAPI(api);
}

TEST_F(PlayerStatsTest, OkAndCancelTakeTheWindowOffTheScreen)
{
    NetShell::Enter(0);
    ovu_Screen *screen = g_netshell->GetCurrentScreen();
    ASSERT_NE(screen, nullptr);
    for (int button : {PlayerStatsWindow::kOk, PlayerStatsWindow::kCancel}) {
        stats->Update(4);
        ASSERT_EQ(screen->AddWindow(stats, 1), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(ui->GetChild(stats->Id()), stats);
        ovu_Control *b = stats->FindControl(static_cast<unsigned long>(button));
        b->GetAction()->Execute(b, 1, 0);   // only a release closes it
        EXPECT_EQ(ui->GetChild(stats->Id()), stats);
        b->GetAction()->Execute(b, 3, 0);
        EXPECT_NE(ui->GetChild(stats->Id()), stats) << button;
    }
    NetShell::Leave(0, 0);
}

}  // namespace
