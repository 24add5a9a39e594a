// The launch window: the group threat budgets and the ready declaration's
// checks as tables; its Idle on hand-made messages (team camouflage, threat
// limit and team from allowed and refused senders, short bodies, the
// captain flag, the end of the ready state, several events in one pass);
// the invalid-weapons dialog's two ways; the reset for a new game and the
// team layout.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_dropdown.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/handover.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_item.h"
#include "tests/shell/netshell/lobby_fixture.h"
#include "tests/support/lobby_layout.h"
#include "tests/support/lobby_records.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_session.h"
#include "tests/support/test_folders.h"

namespace {

const uint32_t kInGame = NF_PLAYER_IN_GAME | NF_PLAYER_HAS_SETUP;

std::vector<uint8_t> PlayerRecord(uint16_t id, int8_t group, uint32_t flags, int32_t threat, int32_t maxThreat = 0,
                                  uint8_t listKind = NF_KEY_PLAYER_LIST)
{
    return Lobby_Player_Record(id, group, flags, threat, maxThreat, listKind);
}

NETFunc::Player PlayerOf(uint16_t id, int8_t group, int32_t threat)
{
    const std::vector<uint8_t> body = PlayerRecord(id, group, kInGame, threat);
    NETFunc::Player player;
    NETFunc::KeyStruct list;
    EXPECT_TRUE(player.Read(body.data(), static_cast<int>(body.size()), list));
    return player;
}

struct PlayerRow {
    uint16_t id;
    int8_t group;
    int32_t threat;
};

std::vector<NETFunc::Player> PlayersOf(const std::vector<PlayerRow> &rows)
{
    std::vector<NETFunc::Player> out;
    for (const PlayerRow &row : rows)
        out.push_back(PlayerOf(row.id, row.group, row.threat));
    return out;
}

struct BudgetCase {
    const char *what;
    int32_t limit;
    int16_t maxPlayers;
    int8_t groups;
    std::vector<PlayerRow> players;
    uint16_t me;
    int32_t expected[3];
};

TEST(LaunchBudgets, PerGroupFromTheGameLimitLessEachPlayersCost)
{
    const BudgetCase cases[] = {
        {"two teams, threats 1200 and none in team 1", 1000, 10, 2, {{1, 1, 1200}, {2, 1, 0}}, 0, {5000, 2800, 5000}},
        {"both teams spend", 1000, 10, 2, {{1, 1, 300}, {2, 2, 700}, {3, 2, 0}}, 0, {5000, 4700, 3300}},
        {"no groups: only the local player counts", 1000, 10, 0, {{5, 0, 1200}, {6, 0, 300}}, 5, {-200, 1000, 1000}},
        {"no groups, no local player", 1000, 10, 0, {{5, 0, 1200}}, 0, {1000, 1000, 1000}},
        {"the quotient is cut toward zero", 1000, 10, 3, {}, 0, {3333, 3333, 3333}},
        {"also below zero", -1000, 10, 3, {}, 0, {-3333, -3333, -3333}},
        {"a group above 2 counts in none", 1000, 10, 2, {{1, 3, 900}, {2, -1, 900}}, 0, {5000, 5000, 5000}},
        {"32-bit arithmetic wraps", 2000000000, 2, 1, {}, 0, {-294967296, -294967296, -294967296}},
    };
    for (const BudgetCase &c : cases) {
        int32_t budget[3] = {};
        LaunchWindow::GroupBudgets(budget, c.limit, c.maxPlayers, c.groups, PlayersOf(c.players), c.me);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(budget[g], c.expected[g]) << c.what << ", group " << g;
    }
}

// The entries of a string table of the front end's placement sheet.
std::vector<std::string> SheetStrings(const std::string &table)
{
    std::ifstream sheet(std::string(MT7_SOURCE_DIR) + "/data/shell/mt7shell.sheet");
    std::vector<std::string> out;
    std::string line;
    bool inside = false;
    while (std::getline(sheet, line)) {
        if (line.rfind("strings ", 0) == 0 || line.rfind("block ", 0) == 0 || line.rfind("style ", 0) == 0) {
            inside = line == "strings " + table;
            continue;
        }
        const size_t open = line.find('"'), close = line.rfind('"');
        if (inside && open != std::string::npos && close > open)
            out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

TEST(LaunchCamouflages, EachNameHasAFileThatFitsAGearAndIsATextureOfOurs)
{
    const std::vector<std::string> names = SheetStrings("cammo.names");
    const std::vector<std::string> files = SheetStrings("cammo.files");
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(names.size(), files.size());
    for (const std::string &file : files) {
        EXPECT_LE(file.size(), 14u) << file;
        struct stat st;
        EXPECT_EQ(stat((std::string(MT7_BUILD_DATA_DIR) + "/textures/" + file).c_str(), &st), 0) << file;
    }
}

// The duel's victory conditions as the game editor names them, against the
// rule the hand-over gives each row: the first kill ends the duel at one
// kill, the first hit at the first heavy hit with no kill at all.
TEST(LaunchVictoryConditions, TheFirstKillAndTheFirstHitRowsAreHandedOverAsTheirRules)
{
    const std::vector<std::string> rows = SheetStrings("host.victoryconditions");
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char *name;
        int32_t killLimit;
        uint8_t firstHit;
    } cases[] = {{"First kill", 1, 0}, {"First hit", 7, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = std::find(rows.begin(), rows.end(), c.name);
        ASSERT_NE(row, rows.end());
        nf_GameSetup game;
        game.SetType(0);
        game.SetKillLimit(7);
        game.SetVictoryCondition(static_cast<int>(row - rows.begin()));
        auto sim = std::make_unique<SimData>();
        ns_FillSimData(sim.get(), game, nf_PlayerSetup(), NETFunc::Player(), nullptr);
        const dt_MultiPlayer &mp = sim->mission.multiPlayer;
        EXPECT_EQ(mp.gameMode, 6);
        EXPECT_EQ(mp.killLimit, c.killLimit);
        EXPECT_EQ(mp.victoryOnFirstHit, c.firstHit);
    }
}

class LaunchWindowTest : public LobbyFixture {
protected:
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(11));
        ASSERT_NE(launch, nullptr);
        g_netshell->GotoScreen(9);
    }
    // A mission of the catalogue for a game type; the game setup takes it.
    ns_GameSpecs::Mission *AddMission(uint32_t crc, int type, bool zeroG)
    {
        auto *mission = new ns_GameSpecs::Mission();
        mission->crc = crc;
        mission->zeroG = zeroG;
        std::snprintf(mission->fileName, sizeof mission->fileName, "arena%u.ann", crc);
        ns_GameSpecs::missions[type]->m_items.push_back(mission);
        return mission;
    }
    void Push(uint16_t code, const std::vector<uint8_t> &body, uint16_t sender = 0)
    {
        auto *message = new NETFunc::Message(code, body.data(), static_cast<int>(body.size()), NF_LOBBY_MESSAGE_ID);
        message->SetSender(sender);
        g_netfunc->PushMessage(message);
    }
    // The launch window's chat lines from line `from` on, joined.
    std::string ChatText(long from = 0)
    {
        std::string out;
        ns_ChatBox *chat = launch->Chat();
        for (long i = from; chat && i < chat->NumItems(); ++i)
            if (ovu_Item *line = chat->GetItemByIndex(i))
                out += std::string(line->GetText() ? line->GetText() : "") + "\n";
        return out;
    }
    bool Enabled(unsigned long index) { return !launch->FindControl(index)->IsDisabled(); }
    bool Hidden(unsigned long index) { return launch->FindControl(index)->IsHidden(); }

    LaunchWindow *launch = nullptr;
};

struct ReadyCase {
    const char *what;
    bool mission;           // the game names a mission
    bool inCatalogue;       // ... that this installation has
    bool zeroGMission;
    int32_t ownMax, gameLimit, threat;
    int groups, group;
    std::vector<PlayerRow> players;
    LaunchWindow::GearFacts gear;
    LaunchWindow::ReadyResult expected;
    const char *line;       // the error line posted ("" none)
};

TEST_F(LaunchWindowTest, TheReadyDeclarationsChecksInTheirOrder)
{
    const LaunchWindow::GearFacts good{true, true, true};
    const LaunchWindow::GearFacts none{false, false, true};
    const LaunchWindow::GearFacts flat{true, false, true};
    const LaunchWindow::GearFacts flatNamed{true, false, true, "Kite"};
    const LaunchWindow::GearFacts banned{true, true, false};
    const ReadyCase cases[] = {
        {"no mission", false, false, false, 0, 1000, 500, 0, 0, {{7, 0, 500}}, good, LaunchWindow::kNoMission,
         "No mission"},
        {"own limit 1500 passes, the budget of 1000 does not", true, true, false, 1500, 1000, 1200, 0, 0,
         {{7, 0, 1200}}, good, LaunchWindow::kOverThreat, "Too much threat"},
        {"no own limit: the game's", true, true, false, 0, 1000, 1200, 0, 0, {{7, 0, 1200}}, good,
         LaunchWindow::kOverThreat, "Too much threat"},
        {"an empty team", true, true, false, 0, 1000, 500, 2, 1, {{7, 1, 500}, {8, 1, 500}}, good,
         LaunchWindow::kInvalidTeams, "Empty team"},
        {"no team", true, true, false, 0, 1000, 500, 2, 0, {{7, 0, 500}, {8, 1, 500}, {9, 2, 500}}, good,
         LaunchWindow::kNoTeam, "No team"},
        {"a mission missing here still launches", true, false, false, 0, 1000, 500, 0, 0, {{7, 0, 500}}, good,
         LaunchWindow::kReadyToLaunch, "No mission"},
        {"no gear record: silent", true, true, false, 0, 1000, 500, 0, 0, {{7, 0, 500}}, none,
         LaunchWindow::kNoGearRecord, ""},
        {"a zero-G map and a gear without it, the lobby without a chassis that can go", true, true, true, 0, 1000,
         500, 0, 0, {{7, 0, 500}}, flat, LaunchWindow::kNoZeroG, "No zero-G.\n"},
        {"a zero-G map: the line names the chassis that can go", true, true, true, 0, 1000, 500, 0, 0,
         {{7, 0, 500}}, flatNamed, LaunchWindow::kNoZeroG, "No zero-G: Kite.\n"},
        {"a banned weapon asks", true, true, false, 0, 1000, 500, 2, 2, {{7, 2, 500}, {8, 1, 500}}, banned,
         LaunchWindow::kBannedWeapon, ""},
        {"ready", true, true, false, 0, 1000, 500, 2, 2, {{7, 2, 500}, {8, 1, 500}}, good,
         LaunchWindow::kReadyToLaunch, ""},
    };
    uint32_t crc = 100;
    for (const ReadyCase &c : cases) {
        launch->Idle();
        const long seen = launch->Chat()->NumItems();
        g_gamesetup = nf_GameSetup();
        g_gamesetup.SetType(2);
        ns_GameSpecs::Mission *mission = AddMission(++crc, 2, c.zeroGMission);
        if (c.mission)
            g_gamesetup.SetFileCRC(crc);
        if (!c.inCatalogue) {
            ns_GameSpecs::missions[2]->m_items.remove(mission);
            delete mission;
        }
        g_gamesetup.SetMaxPlayerThreat(c.gameLimit);
        g_gamesetup.SetGroups(static_cast<char>(c.groups));
        g_playersetup = nf_PlayerSetup();
        g_playersetup.SetMaxThreat(c.ownMax);
        g_playersetup.SetThreat(c.threat);
        g_playersetup.SetGroup(static_cast<char>(c.group));
        EXPECT_EQ(launch->CheckReady(c.gear, PlayersOf(c.players), 7), c.expected) << c.what;
        launch->Idle();
        const std::string chat = ChatText(seen);
        if (c.line[0])
            EXPECT_NE(chat.find(c.line), std::string::npos) << c.what << ": " << chat;
        else
            EXPECT_EQ(chat.find("!!!"), std::string::npos) << c.what << ": " << chat;
    }
}

TEST_F(LaunchWindowTest, TheBannedWeaponsDialogLaunchesAnywayOrCancels)
{
    DialogBoxWindow *dialog = launch->InvalidWeaponsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->NumButtons(), 2);
    dialog->PopUp();
    dialog->Button(1)->GetAction()->Execute(dialog->Button(1), 3, 0);
    EXPECT_FALSE(Showing(dialog));
    EXPECT_FALSE(launch->IsLocked());
    EXPECT_TRUE(Enabled(LaunchWindow::kOk));

    dialog->PopUp();
    dialog->Button(0)->GetAction()->Execute(dialog->Button(0), 3, 0);
    EXPECT_FALSE(Showing(dialog));
    EXPECT_TRUE(launch->IsLocked());
    for (unsigned long index : {LaunchWindow::kChassis, LaunchWindow::kCammo, LaunchWindow::kVariant,
                                LaunchWindow::kTeam, LaunchWindow::kOk})
        EXPECT_FALSE(Enabled(index)) << index;
    EXPECT_TRUE(Hidden(LaunchWindow::kGearLab));

    // The library's word that the launch is off unlocks all but the team.
    Push(NF_MSG_LAUNCH_OFF, {});
    launch->Idle();
    EXPECT_FALSE(launch->IsLocked());
    for (unsigned long index : {LaunchWindow::kChassis, LaunchWindow::kCammo, LaunchWindow::kVariant,
                                LaunchWindow::kOk})
        EXPECT_TRUE(Enabled(index)) << index;
    EXPECT_FALSE(Enabled(LaunchWindow::kTeam));
    EXPECT_FALSE(Hidden(LaunchWindow::kGearLab));
}

TEST_F(LaunchWindowTest, ANewGameResetsTheWindowAndTheSetupChoosesTheLayout)
{
    nf_GameSetup teams;
    teams.SetType(3);
    teams.SetGroups(2);
    teams.SetCammoFile(1, "snow.tga");
    g_playersetup.SetGroup(2);
    launch->Update(false, true, &teams);
    EXPECT_TRUE(launch->IsTeamGame());
    EXPECT_TRUE(Showing(launch->EnterGameDialog()));
    for (unsigned long index : {LaunchWindow::kTeamTitle, LaunchWindow::kTeam, LaunchWindow::kThreatTitle,
                                LaunchWindow::kThreat, LaunchWindow::kTeamPlayers})
        EXPECT_FALSE(Hidden(index)) << index;
    EXPECT_TRUE(Hidden(LaunchWindow::kPlayers));
    EXPECT_TRUE(Enabled(LaunchWindow::kChatType));
    EXPECT_FALSE(Enabled(LaunchWindow::kCammo));   // only a captain's
    EXPECT_EQ(launch->Selected(LaunchWindow::kCammo), 2);   // his team's camouflage
    EXPECT_EQ(launch->Selected(LaunchWindow::kChatType), 0);
    EXPECT_EQ(launch->CammoIndex("snow.tga"), 2);
    EXPECT_EQ(launch->CammoIndex("nothere.tga"), 0);

    // Two groups but game type 0: no teams.
    nf_GameSetup duel;
    duel.SetType(0);
    duel.SetGroups(2);
    duel.SetStockVehiclesOnly(true);
    launch->Update(false, false, &duel);
    EXPECT_FALSE(launch->IsTeamGame());
    EXPECT_TRUE(Hidden(LaunchWindow::kTeam));
    EXPECT_FALSE(Hidden(LaunchWindow::kPlayers));
    EXPECT_TRUE(Enabled(LaunchWindow::kCammo));
    EXPECT_FALSE(Enabled(LaunchWindow::kChatType));
    EXPECT_FALSE(Enabled(LaunchWindow::kGearLab));
}

TEST_F(LaunchWindowTest, TeamCamouflageAndThreatLimitsOnlyFromThoseAllowed)
{
    g_gamesetup.SetType(3);
    g_gamesetup.SetGroups(2);
    g_playersetup.SetGroup(1);
    const std::vector<uint8_t> snow = {'s', 'n', 'o', 'w', '.', 't', 'g', 'a', 0};
    // From a player the library does not know: not taken.
    Push(SETTEAMCAMMO1, snow, 42);
    // A body without its terminator: not taken.
    Push(SETTEAMCAMMO2, {'c', 'a', 'm'});
    launch->Idle();
    EXPECT_STREQ(g_gamesetup.GetCammoFile(0), "");
    EXPECT_STREQ(g_gamesetup.GetCammoFile(1), "");
    // From this machine (the host's own): taken, and the library's copy too.
    Push(SETTEAMCAMMO1, snow);
    launch->Idle();
    EXPECT_STREQ(g_gamesetup.GetCammoFile(0), "snow.tga");
    EXPECT_EQ(launch->Selected(LaunchWindow::kCammo), 2);

    // A threat limit: short, from a stranger, then from this machine.
    Push(SETMAXTHREAT, {0x10, 0x27});
    Push(SETMAXTHREAT, {0x10, 0x27, 0, 0}, 42);
    launch->Idle();
    EXPECT_EQ(g_playersetup.GetMaxThreat(), 0);
    EXPECT_EQ(ChatText().find("Limit changed"), std::string::npos);
    Push(SETMAXTHREAT, {0x10, 0x27, 0, 0});
    launch->Idle();
    EXPECT_EQ(g_playersetup.GetMaxThreat(), 10000);
    EXPECT_NE(ChatText().find("Limit changed"), std::string::npos) << ChatText();

    // A team only from the library itself.
    Push(NF_MSG_SET_GROUP, {2}, 42);
    launch->Idle();
    EXPECT_EQ(g_playersetup.GetGroup(), 1);
    Push(NF_MSG_SET_GROUP, {2});
    launch->Idle();
    EXPECT_EQ(g_playersetup.GetGroup(), 2);
    EXPECT_EQ(launch->Selected(LaunchWindow::kTeam), 1);

    // The captain flag enables the camouflage.
    Push(NF_MSG_CAPTAIN, {1});
    launch->Idle();
    EXPECT_TRUE(g_playersetup.IsGroupMaster());
    EXPECT_TRUE(Enabled(LaunchWindow::kCammo));
    Push(NF_MSG_CAPTAIN, {});
    Push(NF_MSG_CAPTAIN, {0});
    launch->Idle();
    EXPECT_FALSE(g_playersetup.IsGroupMaster());
    EXPECT_FALSE(Enabled(LaunchWindow::kCammo));
}

// At the launch a player of a team game wears his team's camouflage as the
// window shows it: a team whose captain chose none, or a file we do not
// have, wears the first entry; the hand-over carries that file.
TEST_F(LaunchWindowTest, ALaunchedTeamWearsTheCamouflageTheWindowShows)
{
    struct Case {
        const char *what;
        const char *teamFile;   // the game's camouflage of the player's team
        const char *worn;
        long shown;
    };
    const Case cases[] = {
        {"chosen by no captain", "", "forest.tga", 0},
        {"chosen by the captain", "snow.tga", "snow.tga", 2},
        {"a file we do not have", "nothere.tga", "forest.tga", 0},
    };
    for (const Case &c : cases) {
        g_netshell->GotoScreen(9);
        nf_GameSetup teams;
        teams.SetType(3);
        teams.SetGroups(2);
        teams.SetCammoFile(1, c.teamFile);
        g_gamesetup = teams;
        g_playersetup.SetGroup(2);
        g_playersetup.SetCammoFile("desert.tga");
        launch->Update(false, false, &g_gamesetup);
        ASSERT_TRUE(launch->IsTeamGame()) << c.what;
        EXPECT_EQ(launch->Selected(LaunchWindow::kCammo), c.shown) << c.what;
        Push(NF_MSG_LAUNCH, {});
        launch->Idle();
        EXPECT_STREQ(g_playersetup.GetCammoFile(), c.worn) << c.what;
    }
}

TEST_F(LaunchWindowTest, ALaunchWhoseSessionCannotBeMadeKeepsThePlayerInTheGameWithTheReason)
{
    // No connection: the game's session cannot be joined. Before, the lobby
    // was left first and the player was left with no screen at all.
    DialogBoxWindow *dialog = launch->InvalidWeaponsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->PopUp();
    dialog->Button(0)->GetAction()->Execute(dialog->Button(0), 3, 0);   // ready all the same
    ASSERT_TRUE(launch->IsLocked());
    const long seen = launch->Chat()->NumItems();
    Push(NF_MSG_LAUNCH, {});
    launch->Idle();
    ASSERT_NE(g_netshell, nullptr);
    EXPECT_EQ(Screen(), 9u);
    EXPECT_FALSE(launch->IsLocked());
    EXPECT_TRUE(Enabled(LaunchWindow::kOk));
    // The reason reaches the chat through the library's queue (the chat box
    // wraps it over several lines).
    launch->Idle();
    std::string said = ChatText(seen);
    said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
    EXPECT_NE(said.find("The game could not be started"), std::string::npos) << said;
}

// The lobby's library logged in on our server and in its lobby, so that
// the window's moves are not overruled by a disconnected library.
class LaunchWindowOnServer : public LaunchWindowTest {
protected:
    void SetUp() override
    {
        server = std::make_unique<Net_Test_Server>(
            std::vector<std::pair<std::string, std::string>>{{"pilot", "pw"}, {"bo", "pw2"}});
        ASSERT_TRUE(server->Started);
        // Another player's library object first: the lobby's is then the
        // library's current one.
        others = std::make_unique<Net_Clients>(1);
        LaunchWindowTest::SetUp();
        NETFunc::Transport internet(NETFunc::Internet);
        ASSERT_EQ(g_netfunc->SetTransport(&internet), NF_OK);
        NETFunc::Server ours("127.0.0.1", server->Port());
        ASSERT_EQ(g_netfunc->SetServer(&ours), NF_OK);
        ASSERT_EQ(g_netfunc->Login("pilot", "pw"), NF_OK);
        ASSERT_TRUE(DrainUntil([] { return NETFunc::GetStatus() == NF_STATUS_LOGGED_IN; }));
        ASSERT_EQ(g_netfunc->Connect(), NF_OK);
        ASSERT_TRUE(DrainUntil([] { return NETFunc::GetStatus() == NF_STATUS_READY; }));
        g_netshell->GotoScreen(9);
    }
    void TearDown() override
    {
        LaunchWindowTest::TearDown();
        others.reset();
        server.reset();
    }
    // UI passes until `done`, within a deadline; the other player's
    // connection is serviced meanwhile, as his own process would.
    template <class F>
    bool PassUntil(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            ui->Idle(nullptr);
            ui->HandleActions();
            others->Until([] { return true; }, 0);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Takes the library's messages until `done`, within a deadline.
    template <class F>
    bool DrainUntil(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            while (NETFunc::Message *message = g_netfunc->GetMessage())
                delete message;
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The next queued message's code among the ends and chat lines (the
    // server's list messages pass by), or 0.
    uint16_t NextCode()
    {
        while (NETFunc::Message *message = g_netfunc->GetMessage()) {
            const uint16_t code = message->GetCode();
            delete message;
            if (code == NF_MSG_CHAT || code == NF_MSG_DISCONNECTED || code == NF_MSG_KICKED || code == NF_MSG_LEFT ||
                code == NF_MSG_LAUNCH)
                return code;
        }
        return 0;
    }

    // Bo opens a game on the server with these rules and Ada joins it as
    // the lobby window does: the launch screen, reset, the enter dialog up
    // until the game's setup comes. A host slow to send them sends them
    // after her join (SendBosRules).
    void JoinBosGame(const char *name, int type, int groups, bool slowHost = false)
    {
        Net_Clients &o = *others;
        ASSERT_TRUE(o.Enter_Lobby(0, server->Port(), "bo", "pw2"));
        ASSERT_EQ(o.Others_Pumped(0, [&] { return o[0].Net.Create(name, "", 4, groups, false); }), NF_OK);
        ASSERT_TRUE(o.Until([&] { return o[0].Count(NF_MSG_GAME_ENTERED) == 1; }));
        if (!slowHost)
            ASSERT_NO_FATAL_FAILURE(SendBosRules(type, groups));
        ASSERT_TRUE(PassUntil([&] { return g_netfunc->FindGame(name) != nullptr; }));
        NETFunc::Game game = *g_netfunc->FindGame(name);
        ASSERT_EQ(o.Others_Pumped(-1, [&] { return g_netfunc->Join(&game, ""); }), NF_OK);
        g_gamesetup = nf_GameSetup(&game);
        g_netshell->GotoScreen(9);
        launch->Update(false, true, &g_gamesetup);
    }
    void SendBosRules(int type, int groups)
    {
        nf_GameSetup rules;
        rules.SetType(type);
        rules.SetGroups(static_cast<char>(groups));
        rules.SetMaxPlayerThreat(1000);
        ASSERT_TRUE(rules.PackRecord());
        ASSERT_EQ((*others)[0].Net.SetGameSetup(&rules), NF_OK);
    }

    std::unique_ptr<Net_Test_Server> server;
    std::unique_ptr<Net_Clients> others;
};

TEST_F(LaunchWindowOnServer, AJoiningPlayerEntersSeesTheGameAndHisThreatAndIsKickedBackToTheLobby)
{
    Net_Clients &o = *others;
    g_playersetup.SetThreat(300);
    ASSERT_NO_FATAL_FAILURE(JoinBosGame("Bo's game", 1, 0));
    EXPECT_TRUE(Showing(launch->EnterGameDialog()));
    auto *name = dynamic_cast<mt7_TextField *>(launch->FindControl(LaunchWindow::kGameName));
    auto *mine = dynamic_cast<mt7_TextField *>(launch->FindControl(LaunchWindow::kMyThreat));
    ASSERT_TRUE(PassUntil([&] {
        return !Showing(launch->EnterGameDialog()) && std::string(name->GetRealText()) == "Bo's game" &&
               launch->Players()->NumItems() == 2;
    })) << Showing(launch->EnterGameDialog()) << " '" << name->GetRealText() << "' " << launch->Players()->NumItems();
    // Another camouflage: published, and the record that comes back shows
    // what is left of her limit.
    launch->DropDown(LaunchWindow::kCammo)->GetListBox()->SelectItem(1L);
    EXPECT_STREQ(g_playersetup.GetCammoFile(), "desert.tga");
    ASSERT_TRUE(PassUntil([&] { return std::string(mine->GetRealText()) == "700"; })) << mine->GetRealText();
    EXPECT_NE(ChatText().find("In the game"), std::string::npos) << ChatText();
    EXPECT_EQ(g_gamesetup.GetMaxPlayerThreat(), 1000);

    // Bo kicks her: the kicked line and the lobby screen, its entry shown.
    const std::vector<uint8_t> record = PlayerRecord(g_netfunc->MyId(), 0, kInGame, 0);
    NETFunc::Player ada;
    NETFunc::KeyStruct list;
    ASSERT_TRUE(ada.Read(record.data(), static_cast<int>(record.size()), list));
    ASSERT_EQ(o[0].Net.Kick(&ada), NF_OK);
    auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 4u; }));
    std::string lines;
    ASSERT_TRUE(PassUntil([&] {
        lines.clear();
        for (long i = 0; i < lobby->Chat()->NumItems(); ++i)
            lines += std::string(lobby->Chat()->GetItemByIndex(i)->GetText()) + "\n";
        return lines.find("Kicked out") != std::string::npos;
    })) << lines;
}

// A joiner is in the game once its players are listed and the host's setup
// has come: till then the "Entering the game..." dialog stands over the
// window and takes every click, and the log does not say that she is in
// (the play-throughs wait for that line before they click Ready; a Ready
// clicked on the listed players alone was lost when the host was slow to
// send his setup, and both players waited for a launch that never came).
TEST_F(LaunchWindowOnServer, AJoinerIsInTheGameOnceTheHostsSetupHasCome)
{
    Log_Capture log;
    ASSERT_NO_FATAL_FAILURE(JoinBosGame("Bo's game", 1, 0, true));
    ASSERT_TRUE(PassUntil([&] { return launch->Players()->NumItems() == 2; })) << launch->Players()->NumItems();
    // More passes bring nothing more: the setup has not been sent.
    int passes = 0;
    PassUntil([&] { return ++passes == 20; });
    EXPECT_TRUE(Showing(launch->EnterGameDialog()));
    EXPECT_FALSE(log.Contains("lobby: entered the game"));

    ASSERT_NO_FATAL_FAILURE(SendBosRules(1, 0));
    ASSERT_TRUE(PassUntil([&] { return !Showing(launch->EnterGameDialog()); }));
    EXPECT_EQ(log.Count("lobby: entered the game Bo's game"), 1);
    // A changed setup later (its line in the chat) is no new entry.
    const long lines = launch->Chat()->NumItems();
    ASSERT_NO_FATAL_FAILURE(SendBosRules(1, 0));
    ASSERT_TRUE(PassUntil([&] { return launch->Chat()->NumItems() > lines; })) << ChatText();
    EXPECT_EQ(log.Count("lobby: entered the game"), 1);
}

TEST_F(LaunchWindowOnServer, AJoinersTeamReachesTheServerAndTheOtherPlayers)
{
    Net_Clients &o = *others;
    ASSERT_NO_FATAL_FAILURE(JoinBosGame("Bo's teams", 4, 2));
    const uint16_t ada = g_netfunc->MyId();
    auto group_for_bo = [&] {
        const NETFunc::Player *p = o[0].Net.FindPlayer(ada);
        return p ? p->GetGroup() : -1;
    };
    // The game's setup puts a joiner in team 2, and the host sees her there:
    // the team a ready check counts is the server's.
    ASSERT_TRUE(PassUntil([&] { return group_for_bo() == 2; })) << int(group_for_bo());
    EXPECT_EQ(g_playersetup.GetGroup(), 2);
    EXPECT_EQ(launch->Selected(LaunchWindow::kTeam), 1);
    // She picks team 1 in the window.
    launch->DropDown(LaunchWindow::kTeam)->GetListBox()->SelectItem(0L);
    ASSERT_TRUE(PassUntil([&] { return group_for_bo() == 1; })) << int(group_for_bo());
    EXPECT_EQ(g_playersetup.GetGroup(), 1);
    EXPECT_FALSE(o[0].Net.FindPlayer(ada)->IsGroupMaster());
}

TEST_F(LaunchWindowOnServer, ThePumpStopsAtTheFirstEndAndTheEndWinsOverEntryAndLaunch)
{
    // Kicked wins over a launch of the same pass; the disconnection after
    // it waits for the next pass.
    Push(NF_MSG_LAUNCH, {});
    Push(NF_MSG_KICKED, {});
    Push(NF_MSG_DISCONNECTED, {});
    launch->Idle();
    EXPECT_EQ(Screen(), 4u);
    EXPECT_EQ(ChatText().find("Launched"), std::string::npos);
    EXPECT_EQ(NextCode(), NF_MSG_DISCONNECTED);
    EXPECT_EQ(NextCode(), NF_MSG_CHAT);   // the kicked line, queued for the lobby's chat

    // Left: back to the lobby without the kicked line.
    g_netshell->GotoScreen(9);
    Push(NF_MSG_LEFT, {});
    launch->Idle();
    EXPECT_EQ(Screen(), 4u);
    EXPECT_EQ(NextCode(), 0);

    // Disconnected: to the connection screen.
    g_netshell->GotoScreen(9);
    Push(NF_MSG_GAME_ENTERED, std::vector<uint8_t>(16, 0));
    Push(NF_MSG_DISCONNECTED, {});
    Push(NF_MSG_KICKED, {});
    launch->Idle();
    EXPECT_EQ(Screen(), 0u);
    EXPECT_EQ(NextCode(), NF_MSG_KICKED);
}

TEST_F(LaunchWindowTest, AThreatRecordOfAnotherListOrOutsideTheGameIsIgnored)
{
    g_gamesetup.SetGroups(2);
    g_gamesetup.SetMaxPlayerThreat(1000);
    g_playersetup.SetGroup(1);
    auto *field = dynamic_cast<mt7_TextField *>(launch->FindControl(LaunchWindow::kThreat));
    ASSERT_NE(field, nullptr);
    field->SetText("x", static_cast<unsigned long>(-1));
    Push(NF_MSG_PLAYER_RECORD, PlayerRecord(5, 1, kInGame, 300, 0, NF_KEY_LOBBY));
    Push(NF_MSG_PLAYER_RECORD, PlayerRecord(5, 1, NF_PLAYER_HAS_SETUP, 300));
    Push(NF_MSG_PLAYER_RECORD, std::vector<uint8_t>(10, 0));
    launch->Idle();
    EXPECT_STREQ(field->GetRealText(), "x");
    // One of the game's: the team's budget shows (no players listed here:
    // the whole budget of the session-less game).
    Push(NF_MSG_PLAYER_RECORD, PlayerRecord(5, 1, kInGame, 300));
    launch->Idle();
    EXPECT_STRNE(field->GetRealText(), "x");
}

}  // namespace

namespace {

// Counts the selections a drop-down's own action is run for, then runs it.
class CountingAction : public ovu_Action {
public:
    explicit CountingAction(ovu_Action *real) : m_real(real) {}
    ~CountingAction() override { delete m_real; }
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override
    {
        if (action == 1)
            ++runs;
        if (m_real)
            m_real->Execute(control, action, data);
    }
    int runs = 0;

private:
    ovu_Action *m_real;
};

}  // namespace

// Choosing a chassis refills the variants: the first one shown is chosen
// once, so the player's setup goes out once, not twice.
TEST_F(LaunchWindowTest, AChosenChassisChoosesItsFirstVariantOnce)
{
    ovu_DropDown *chassis = launch->DropDown(LaunchWindow::kChassis);
    ASSERT_NE(chassis, nullptr);
    // Two gears of the catalogue, as the shell's inventory gives them, each
    // with an entry of its own.
    for (const char *gear : {"Hound", "Bear"}) {
        ns_GameSpecs::gears->AddGear(gear);
        ns_GameSpecs::gears->AddVariant("Stock", true);
        ns_GameSpecs::gears->AddVariant("Brawler", false);
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *entry = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>("launchcreatewindow.chassisdropdown.item"));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        entry->SetText(gear, static_cast<unsigned long>(-1));
        chassis->AddItem(entry);
        ovu_Ldl::Remove(entry);
    }
    ovu_Control *variants = launch->FindControl(LaunchWindow::kVariant);
    auto *counting = new CountingAction(variants->GetAction());
    variants->SetAction(counting);
    chassis->GetListBox()->SelectItem(1L);
    EXPECT_EQ(launch->Selected(LaunchWindow::kVariant), 0);
    EXPECT_EQ(counting->runs, 1);
}

// The variants, filled again for another chassis after the list was open
// with fewer of them, open showing as many rows as the list's window holds.
TEST_F(LaunchWindowTest, TheVariantsOfAnotherChassisShowAllTheRowsTheirWindowHolds)
{
    ovu_DropDown *chassis = launch->DropDown(LaunchWindow::kChassis);
    ovu_DropDown *variants = launch->DropDown(LaunchWindow::kVariant);
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(variants, nullptr);
    const struct {
        const char *gear;
        int variants;
    } gears[] = {{"Hound", 2}, {"Bear", 7}};
    for (const auto &g : gears) {
        ns_GameSpecs::gears->AddGear(g.gear);
        for (int v = 0; v < g.variants; ++v)
            ns_GameSpecs::gears->AddVariant(("V" + std::to_string(v)).c_str(), true);
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *entry = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>("launchcreatewindow.chassisdropdown.item"));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        entry->SetText(g.gear, static_cast<unsigned long>(-1));
        chassis->AddItem(entry);
        ovu_Ldl::Remove(entry);
    }
    ovu_ListBox *rows = variants->GetListBox();
    for (long c = 0; c < 2; ++c) {
        chassis->GetListBox()->SelectItem(c);
        ASSERT_EQ(rows->NumItems(), gears[c].variants);
        ASSERT_EQ(variants->ShowListBoxWindow(1), OVU_ERRCODE_SUCCESS);
        ASSERT_TRUE(variants->IsListShown());
        const long capacity = variants->GetWindowSize() / rows->MaxItemHeight();
        ASSERT_GT(capacity, gears[0].variants) << "the window holds more than the first chassis' rows";
        long shown = 0;
        for (long i = 0; i < rows->NumItems(); ++i)
            shown += !rows->GetItemByIndex(i)->IsHidden();
        EXPECT_EQ(shown, std::min<long>(rows->NumItems(), capacity)) << gears[c].gear;
        variants->ShowListBoxWindow(0);
    }
}
