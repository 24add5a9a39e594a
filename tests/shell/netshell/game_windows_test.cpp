// The game setups: the selection of "games.cfg" (editor at once on an empty
// list, delete with its question, the saved setup of a session, a game
// created on our server while the passes go on) and the
// editor over our shipped network worlds (a new game's defaults, the
// refusals of its OK with their system lines, what each type shows, what a
// stored setup holds), and each game type's one name, as the game ships it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/net/netfunc.h"
#include "shell/netshell/game_windows.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/screens/mt7_rangerbutton.h"
#include "tests/shell/netshell/catalogue_files.h"
#include "tests/shell/netshell/lobby_fixture.h"
#include "tests/support/lobby_layout.h"
#include "tests/support/net_session.h"
#include "tests/support/test_folders.h"
#include "tests/support/wait_until.h"

namespace {

class GameWindows : public LobbyFixture {
protected:
    virtual std::string Layout() { return kLobbyBlocks; }
    void SetUp() override
    {
        // The catalogue reads the network worlds of the build's data.
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
        StartWidgets(Layout().c_str());
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(NetShell::Enter(0), OVU_ERRCODE_SUCCESS);
        select = dynamic_cast<GameSelectWindow *>(g_netshell->FindWindow(8));
        edit = dynamic_cast<GameEditWindow *>(g_netshell->FindWindow(9));
        ASSERT_NE(select, nullptr);
        ASSERT_NE(edit, nullptr);
        NETFunc::in3rdParty = false;
    }
    void TearDown() override
    {
        NETFunc::in3rdParty = false;
        LobbyFixture::TearDown();
    }
    long Ranger(unsigned long index)
    {
        auto *ranger = dynamic_cast<mt7_RangerButton *>(edit->FindControl(index));
        return ranger ? ranger->GetValue() : -1;
    }
    void SetRanger(unsigned long index, long value)
    {
        auto *ranger = dynamic_cast<mt7_RangerButton *>(edit->FindControl(index));
        ASSERT_NE(ranger, nullptr);
        ranger->SetValue(value);
    }
    ovu_ListBox *Rows(unsigned long index)
    {
        auto *dropDown = dynamic_cast<ovu_DropDown *>(edit->FindControl(index));
        return dropDown ? dropDown->GetListBox() : dynamic_cast<ovu_ListBox *>(edit->FindControl(index));
    }
    bool Shown(unsigned long index) { return !edit->FindControl(index)->IsHidden(); }
    std::string Lines()
    {
        std::string out;
        while (NETFunc::Message *m = g_netfunc->GetMessage()) {
            if (m->GetCode() == NF_MSG_CHAT && m->GetBodySize() > 3)
                out += std::string(reinterpret_cast<const char *>(m->GetBody() + 3)) + "|";
            delete m;
        }
        return out;
    }
    // A new game's editor over the selection, empty of saved games.
    void OpenNewGame()
    {
        ASSERT_EQ(g_netshell->GotoScreen(6), OVU_ERRCODE_SUCCESS);
        ASSERT_TRUE(Showing(edit));
        Lines();
    }

    Catalogue_Folder back;   // the directory comes back after the test
    GameSelectWindow *select = nullptr;
    GameEditWindow *edit = nullptr;
};

TEST_F(GameWindows, AnEmptyListOpensTheEditorOnANewMeleeWithItsDefaults)
{
    OpenNewGame();
    EXPECT_TRUE(edit->IsCreatedHere());
    EXPECT_EQ(edit->GetMode(), GameEditWindow::kMelee);
    ASSERT_NE(edit->GetGameSetup(), nullptr);
    EXPECT_EQ(edit->GetGameSetup()->GetType(), 1);
    EXPECT_EQ(Rows(GameEditWindow::kType)->GetSelectedItemIndex(), 1);
    EXPECT_EQ(Text(edit, GameEditWindow::kThreat), "1000");
    EXPECT_EQ(Text(edit, GameEditWindow::kScore), "0");
    EXPECT_EQ(Ranger(GameEditWindow::kStock), 1);
    EXPECT_EQ(Ranger(GameEditWindow::kFriendlyFire), 0);
    EXPECT_EQ(Rows(GameEditWindow::kType)->NumItems(), 5);
    EXPECT_EQ(Rows(GameEditWindow::kWeapons)->NumItems(), 6);
    EXPECT_EQ(Rows(GameEditWindow::kConditions)->NumItems(), 3);
    EXPECT_GE(Rows(GameEditWindow::kMap)->NumItems(), 1);   // the melee worlds
    for (unsigned long off : {GameSelectWindow::kOk, GameSelectWindow::kEdit, GameSelectWindow::kDelete})
        EXPECT_TRUE(select->FindControl(off)->IsDisabled()) << off;
    Press(edit, GameEditWindow::kCancel);
    EXPECT_FALSE(Showing(edit));
    EXPECT_EQ(edit->GetGameSetup(), nullptr);
    EXPECT_TRUE(select->Games()->m_items.empty());
}

// A drop-down's list opens above the lobby's windows (a list under the
// editor could be neither seen nor picked from).
TEST_F(GameWindows, ADropDownsListOpensAboveTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(OpenNewGame());
    auto *type = dynamic_cast<ovu_DropDown *>(edit->FindControl(GameEditWindow::kType));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->ShowListBoxWindow(1), OVU_ERRCODE_SUCCESS);
    ASSERT_TRUE(type->IsListShown());
    // The UI's first windows are its top ones.
    long list = -1, editor = -1, i = 0;
    for (auto *l = g_ui->ChildList()->GetHead(); l; l = l->next, ++i) {
        list = l->element == type->GetListBoxWindow() ? i : list;
        editor = l->element == edit ? i : editor;
    }
    ASSERT_GE(editor, 0);
    EXPECT_GE(list, 0);
    EXPECT_LT(list, editor);
    type->ShowListBoxWindow(0);
    EXPECT_FALSE(type->IsListShown());
}

// The maps of another game type, filled in after the list was open with
// fewer of them, open showing as many rows as the list's window holds.
TEST_F(GameWindows, TheMapsOfAnotherTypeShowAllTheRowsTheirWindowHolds)
{
    ASSERT_NO_FATAL_FAILURE(OpenNewGame());
    auto *maps = dynamic_cast<ovu_DropDown *>(edit->FindControl(GameEditWindow::kMap));
    ASSERT_NE(maps, nullptr);
    ovu_ListBox *rows = maps->GetListBox();
    auto count = [](int type) { return static_cast<long>(ns_GameSpecs::missions[type]->m_items.size()); };
    auto addWorlds = [&](int type, long upTo) {
        while (count(type) < upTo) {
            auto *mission = new ns_GameSpecs::Mission();
            mission->crc = 0x7E570000u + static_cast<uint32_t>(count(type));
            ns_GameSpecs::missions[type]->m_items.push_back(mission);
        }
    };
    // The type of the fewest worlds (two at least, so that its list opens),
    // then another given more than the window holds.
    int few = 0;
    for (int type = 1; type < ns_GameSpecs::TYPE_COUNT; ++type)
        few = count(type) < count(few) ? type : few;
    const int many = few == 0 ? 1 : 0;
    addWorlds(few, 2);
    edit->SetType(static_cast<ns_GameSpecs::Type>(few));
    ASSERT_EQ(rows->NumItems(), count(few));
    const long capacity = maps->GetWindowSize() / rows->MaxItemHeight();
    ASSERT_LT(count(few), capacity) << "the first type's worlds fit in the window";
    addWorlds(many, capacity + 1);
    for (int type : {few, many}) {
        edit->SetType(static_cast<ns_GameSpecs::Type>(type));
        ASSERT_EQ(maps->ShowListBoxWindow(1), OVU_ERRCODE_SUCCESS);
        ASSERT_TRUE(maps->IsListShown());
        long shown = 0;
        for (long i = 0; i < rows->NumItems(); ++i)
            shown += !rows->GetItemByIndex(i)->IsHidden();
        EXPECT_EQ(shown, std::min(count(type), capacity)) << type;
        maps->ShowListBoxWindow(0);
    }
}

TEST_F(GameWindows, OKRefusesWhatAGameCannotBeWithASystemLine)
{
    OpenNewGame();
    struct Case {
        const char *name, *threat;
        int typeRow;
        bool noMaps, outsideLauncher;
        long players;
        const char *line;
        const char *password = "";
    } cases[] = {
        {"", "1000", 1, false, false, 8, "No name|"},
        {"  \xa0", "1000", 1, false, false, 8, "No name|"},
        {"G", "1000", 1, false, false, 8, "Bad password|", "pass\tword"},
        {"G", "1000", 1, false, false, 8, "Bad password|", "\x7f"},
        {"G", "1000", 1, true, false, 8, "No mission|"},
        {"G", "", 1, false, false, 8, "No threat|"},
        {"G", "x1500", 1, false, false, 8, "No threat|"},
        {"G", "0", 3, false, false, 8, "No threat|"},
        {"G", "1000", 0, false, true, 3, "No duel|"},
    };
    for (const Case &c : cases) {
        NETFunc::in3rdParty = c.outsideLauncher;
        Rows(GameEditWindow::kType)->SelectItem(static_cast<long>(c.typeRow));
        Type(edit, GameEditWindow::kName, c.name);
        Type(edit, GameEditWindow::kThreat, c.threat);
        Type(edit, GameEditWindow::kPassword, c.password);
        SetRanger(GameEditWindow::kPlayers, c.players);
        if (c.noMaps)
            edit->SetType(-1);
        else
            Rows(GameEditWindow::kMap)->SelectItem(0L);
        Press(edit, GameEditWindow::kOk);
        EXPECT_EQ(Lines(), c.line) << c.name << " " << c.threat;
        EXPECT_TRUE(Showing(edit)) << c.line;
        EXPECT_TRUE(select->Games()->m_items.empty()) << c.line;
    }
}

TEST_F(GameWindows, ANewTeamGameIsStoredWithItsRulesAndTheFirstDigitsOfItsThreat)
{
    OpenNewGame();
    Rows(GameEditWindow::kType)->SelectItem(3L);
    EXPECT_EQ(edit->GetMode(), GameEditWindow::kTeamBattle);
    EXPECT_TRUE(Shown(GameEditWindow::kLives));
    EXPECT_TRUE(Shown(GameEditWindow::kFriendlyFire));
    EXPECT_FALSE(Shown(GameEditWindow::kScore));
    EXPECT_FALSE(Shown(GameEditWindow::kConditions));
    Type(edit, GameEditWindow::kName, "Hill war");
    Type(edit, GameEditWindow::kPassword, "secret");
    Type(edit, GameEditWindow::kThreat, "1500x");
    SetRanger(GameEditWindow::kPlayers, 6);
    SetRanger(GameEditWindow::kLives, 3);
    SetRanger(GameEditWindow::kFriendlyFire, 1);
    Rows(GameEditWindow::kWeapons)->SelectItem(2L);   // missiles banned
    ASSERT_GE(Rows(GameEditWindow::kMap)->NumItems(), 1);
    Rows(GameEditWindow::kMap)->SelectItem(0L);
    Press(edit, GameEditWindow::kOk);
    EXPECT_EQ(Lines(), "");
    EXPECT_FALSE(Showing(edit));
    ASSERT_EQ(select->Games()->m_items.size(), 1u);
    nf_GameSetup *stored = select->Games()->m_items.front();
    EXPECT_STREQ(stored->GetName(), "Hill war");
    EXPECT_STREQ(stored->GetOwnPassword(), "secret");
    EXPECT_EQ(stored->GetType(), 3);
    EXPECT_EQ(stored->GetMaxPlayerThreat(), 1500);
    EXPECT_EQ(stored->GetMaxPlayers(), 6);
    EXPECT_EQ(stored->GetGroups(), 2);
    EXPECT_EQ(stored->GetLives(), 3);
    EXPECT_TRUE(stored->IsFriendlyFire());
    EXPECT_FALSE(stored->IsValidWeapon(2));
    EXPECT_TRUE(stored->IsValidWeapon(1));
    EXPECT_EQ(stored->GetVictoryCondition(), 0);
    EXPECT_STRNE(stored->GetFileName(), "");
    // The game is asked of the library at once (refused here: no server);
    // the player's setup takes the game's threat.
    EXPECT_STREQ(g_gamesetup.GetName(), "Hill war");
    EXPECT_EQ(g_playersetup.GetMaxThreat(), 1500);
    EXPECT_EQ(Screen(), 6u);
    EXPECT_FALSE(select->FindControl(GameSelectWindow::kOk)->IsDisabled());
}

TEST_F(GameWindows, EachTypeShowsItsRulesAndADuelStoresTwoPlayersAndItsCondition)
{
    OpenNewGame();
    // The launch follows the type: no type shows a launch control, nor
    // its label beside nothing.
    for (long type = 0; type < ns_GameSpecs::TYPE_COUNT; ++type) {
        Rows(GameEditWindow::kType)->SelectItem(type);
        EXPECT_FALSE(Shown(GameEditWindow::kLaunchTitle)) << type;
        EXPECT_FALSE(Shown(GameEditWindow::kLaunch)) << type;
    }
    Rows(GameEditWindow::kType)->SelectItem(4L);
    EXPECT_EQ(edit->GetMode(), GameEditWindow::kCaptureFlag);
    EXPECT_TRUE(Shown(GameEditWindow::kCaptureTitle));
    EXPECT_FALSE(Shown(GameEditWindow::kKillTitle));
    EXPECT_TRUE(Shown(GameEditWindow::kScore));
    Rows(GameEditWindow::kType)->SelectItem(0L);
    EXPECT_EQ(edit->GetMode(), GameEditWindow::kDuel);
    EXPECT_FALSE(Shown(GameEditWindow::kPlayers));
    EXPECT_TRUE(Shown(GameEditWindow::kConditions));
    EXPECT_FALSE(Shown(GameEditWindow::kKill));
    SetRanger(GameEditWindow::kTime, 10);
    Rows(GameEditWindow::kConditions)->SelectItem(2L);
    EXPECT_EQ(Ranger(GameEditWindow::kTime), 0);
    Type(edit, GameEditWindow::kName, "Duel");
    Type(edit, GameEditWindow::kThreat, "900");
    Rows(GameEditWindow::kMap)->SelectItem(0L);
    Press(edit, GameEditWindow::kOk);
    ASSERT_EQ(select->Games()->m_items.size(), 1u);
    nf_GameSetup *stored = select->Games()->m_items.front();
    EXPECT_EQ(stored->GetType(), 0);
    EXPECT_EQ(stored->GetMaxPlayers(), 2);
    EXPECT_EQ(stored->GetVictoryCondition(), 2);

    // The stored setup edited again; a mode that only shows stores nothing.
    select->Games()->SelectItem(0L);
    Press(select, GameSelectWindow::kEdit);
    ASSERT_TRUE(Showing(edit));
    EXPECT_FALSE(edit->IsCreatedHere());
    EXPECT_EQ(Text(edit, GameEditWindow::kName), "Duel");
    edit->SetMode(GameEditWindow::kDuel + 1);
    EXPECT_TRUE(edit->FindControl(GameEditWindow::kName)->IsDisabled());
    Type(edit, GameEditWindow::kName, "Changed");
    Press(edit, GameEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    EXPECT_STREQ(select->Games()->m_items.front()->GetName(), "Duel");
}

TEST_F(GameWindows, DeleteAsksFirstAndASessionFindsItsSavedSetup)
{
    nf_GameSetup saved;
    saved.SetName("Hill war");
    saved.SetMaxPlayerThreat(1200);
    select->Games()->Store(&saved);
    ASSERT_EQ(g_netshell->GotoScreen(6), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(Showing(edit));

    nf_GameSetup named;
    named.SetName("Hill war");
    EXPECT_EQ(select->GetGameSetup(&named).GetMaxPlayerThreat(), 1200);
    EXPECT_EQ(select->Games()->m_items.size(), 1u);
    named.SetName("Other");
    EXPECT_STREQ(select->GetGameSetup(&named).GetName(), "Other");
    EXPECT_EQ(select->Games()->m_items.size(), 2u);

    select->Games()->SelectItem(1L);
    Press(select, GameSelectWindow::kDelete);
    ASSERT_TRUE(Showing(select->DeleteQuestion()));
    select->DeleteQuestion()->PopDown(select->DeleteQuestion()->Button(0), 0);
    EXPECT_FALSE(Showing(select->DeleteQuestion()));
    ASSERT_EQ(select->Games()->m_items.size(), 1u);
    EXPECT_STREQ(select->Games()->m_items.front()->GetName(), "Hill war");
    Press(select, GameSelectWindow::kCancel);
    EXPECT_EQ(Screen(), 4u);
}

// The selection's OK asks our server for the game and comes back at once
// (before, it waited for the answer in the menus' pass): the window stays,
// its cancel resting, while the passes go on, and the game's entry moves it
// on to the launch window with the player its host.
TEST_F(GameWindows, AGameIsCreatedWhileThePassesGoOn)
{
    const std::vector<std::pair<std::string, std::string>> users = {{"ada", "ada-pw"}};
    Net_Test_Server server(users);
    ASSERT_TRUE(server.Started);
    NETFunc::Transport internet(NETFunc::Internet);
    g_netfunc->Servers().clear();
    ASSERT_EQ(g_netfunc->SetTransport(&internet), NF_OK);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_EQ(g_netfunc->SetServer(&at), NF_OK);
    ASSERT_EQ(g_netfunc->Login("ada", "ada-pw"), NF_OK);
    const auto until = [&](int status) {
        return Wait_Until([&] {
            Lines();
            return NETFunc::GetStatus() == status;
        }, NET_TEST_DEADLINE_MS);
    };
    ASSERT_TRUE(until(NF_STATUS_LOGGED_IN));
    ASSERT_EQ(g_netfunc->Connect(), NF_OK);
    ASSERT_TRUE(until(NF_STATUS_READY));
    ASSERT_EQ(g_netshell->GotoScreen(6), OVU_ERRCODE_SUCCESS);

    ns_GameSpecs::Mission *map = ns_GameSpecs::GetMission(0, 1);
    ASSERT_NE(map, nullptr);
    nf_GameSetup rules;
    rules.SetName("Ada's melee");
    rules.SetType(1);
    rules.SetFileCRC(static_cast<long>(map->crc));
    rules.SetSize(4);
    select->Games()->Store(&rules);
    select->Games()->SelectItem(0L);
    Press(select, GameSelectWindow::kOk);
    EXPECT_TRUE(select->IsCreatePending());
    EXPECT_EQ(Screen(), 6u);
    Press(select, GameSelectWindow::kCancel);
    EXPECT_EQ(Screen(), 6u);
    EXPECT_TRUE(Wait_Until([&] {
        ui->Idle(nullptr);
        return Screen() == 9u;
    }, NET_TEST_DEADLINE_MS));
    EXPECT_FALSE(select->IsCreatePending());
    EXPECT_TRUE(NETFunc::IsHost());
    ASSERT_NE(g_netfunc->GetSession(), nullptr);
    EXPECT_STREQ(g_netfunc->GetSession()->GetName(), "Ada's melee");
}

// A string table of our placement sheet ("strings NAME" and its numbered
// lines) as a layout block.
std::string Sheet_Strings(const std::string &name)
{
    std::ifstream sheet(MT7_SHELL_SHEET);
    std::string line, rows;
    int count = 0;
    bool in = false;
    const std::regex entry("^ +[0-9]+ (\".*\")$");
    while (std::getline(sheet, line)) {
        std::smatch m;
        if (in && std::regex_match(line, m, entry))
            rows += " string string" + std::to_string(count++) + " " + m[1].str() + "\n";
        else if (in)
            break;
        in = in || line == "strings " + name;
    }
    return name + " {\n int numstrings " + std::to_string(count) + "\n" + rows + "}\n";
}

// The attributes of a block of the placement sheet, with those of its style
// and the style's bases (the block's own first).
std::map<std::string, std::string> Sheet_Attributes(const std::string &header)
{
    std::map<std::string, std::string> out;
    std::string wanted = header;
    while (!wanted.empty()) {
        std::ifstream sheet(MT7_SHELL_SHEET);
        std::string line, next;
        bool in = false;
        while (std::getline(sheet, line)) {
            if (!line.empty() && line[0] != ' ') {
                if (in)
                    break;
                if (line.rfind(wanted + " ", 0) == 0 || line == wanted) {
                    in = true;
                    const size_t space = line.rfind(' ');
                    const std::string last = line.substr(space + 1);
                    // "block NAME STYLE" and "style NAME BASE" name the next to read.
                    if (std::count(line.begin(), line.end(), ' ') >= 2)
                        next = "style " + last;
                }
                continue;
            }
            std::istringstream words(line);
            std::string key, value;
            if (in && words >> key >> value && !out.count(key))
                out[key] = value;
        }
        wanted = next;
    }
    return out;
}

// Every briefing the game ships shows whole in the game editor's briefing
// box: it fits the box's maximum length (a box of the default keeps 256
// characters, and Crater Works' briefing stopped at "team's b"), and each
// of its lines is a paragraph ending a sentence, so that the box breaks
// lines only where it reaches its edge (a line broken in the file ended
// short in the box: "carry the" / "beacon").
TEST(LobbyBriefings, EachShippedBriefingFitsTheEditorsBoxAndBreaksOnlyBetweenParagraphs)
{
    const std::map<std::string, std::string> box = Sheet_Attributes("block gameeditwindow.briefingtextbox");
    const long maxLength = box.count("maxlength") ? std::stol(box.at("maxlength")) : 256;
    std::ifstream list(std::string(MT7_SOURCE_DIR) + "/data/multiplayer/multiplayer.lst");
    std::string line;
    int briefings = 0;
    const std::regex entry("^\\S+\\.wld \"[^\"]*\" (\\S+) \\S+$");
    while (std::getline(list, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, entry))
            continue;
        ++briefings;
        const std::string name = m[1].str();
        std::ifstream file(std::string(MT7_SOURCE_DIR) + "/data/multiplayer/" + name, std::ios::binary);
        ASSERT_TRUE(file.good()) << name;
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_LE(static_cast<long>(text.size()), maxLength) << name;
        std::istringstream lines(text);
        std::string paragraph;
        for (int n = 0; std::getline(lines, paragraph); ++n) {
            if (n == 0 && paragraph == "<space>")
                continue;
            ASSERT_FALSE(paragraph.empty()) << name << " line " << n;
            EXPECT_EQ(paragraph.back(), '.') << name << ": \"" << paragraph << "\" is not a paragraph";
        }
    }
    EXPECT_EQ(briefings, 3);
}

// The lobby's windows with the game types' names the game ships.
class GameWindowsWithOurNames : public GameWindows {
protected:
    std::string Layout() override
    {
        std::string layout = kLobbyBlocks;
        for (const char *table : {"host.shorttypes", "host.types"}) {
            const size_t at = layout.find(std::string(table) + " {\n");
            const size_t end = layout.find("\n}\n", at);
            if (at != std::string::npos && end != std::string::npos)
                layout.replace(at, end + 3 - at, Sheet_Strings(table));
        }
        return layout;
    }
};

// Each game type has one name, for the game the hand-over plays: the editor
// offers it by that name and the lists show it by the same, so a team
// battle made in the editor is listed as one among the saved games and in
// the lobby's games.
TEST_F(GameWindowsWithOurNames, ATeamBattleIsListedByTheNameItWasMadeUnder)
{
    // Duel, deathmatch, steal the beacon, the team battle over buildings,
    // capture the flag.
    const char *const names[ns_GameSpecs::TYPE_COUNT] = {"Duel", "Melee", "Beacon", "Team battle", "Capture flag"};
    OpenNewGame();
    ovu_ListBox *types = Rows(GameEditWindow::kType);
    ASSERT_EQ(types->NumItems(), ns_GameSpecs::TYPE_COUNT);
    for (int type = 0; type < ns_GameSpecs::TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(types->GetItemByIndex(type)->GetText(), names[type]);
        EXPECT_STREQ(g_netshell->ShortTypes()->GetString(type), names[type]);
        // A world's briefing tells each game it is listed for by its name.
        for (long i = 0; ns_GameSpecs::GetMission(i, type); ++i) {
            const ns_GameSpecs::Mission *map = ns_GameSpecs::GetMission(i, type);
            ASSERT_NE(map->briefing, nullptr);
            EXPECT_NE(std::string(map->briefing).find(std::string(names[type]) + ":"), std::string::npos)
                << map->name.text;
        }
    }
    types->SelectItem(3L);
    Type(edit, GameEditWindow::kName, "Hill war");
    ASSERT_GE(Rows(GameEditWindow::kMap)->NumItems(), 1);
    Rows(GameEditWindow::kMap)->SelectItem(0L);
    Press(edit, GameEditWindow::kOk);
    EXPECT_EQ(Lines(), "");
    ASSERT_EQ(select->Games()->NumItems(), 1);
    EXPECT_EQ(Row_Cells(select->Games(), 0), (std::vector<std::string>{"Hill war", "Team battle"}));
    // The same game as the server lists it to the lobby.
    auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
    ASSERT_NE(lobby, nullptr);
    NETFunc::Game listed(*select->Games()->m_items.front());
    lobby->Games()->Insert(&listed);
    ASSERT_EQ(lobby->Games()->NumItems(), 1);
    ASSERT_EQ(Row_Cells(lobby->Games(), 0).size(), 6u);
    EXPECT_EQ(Row_Cells(lobby->Games(), 0)[5], "Team battle");
    lobby->Games()->Destroy();
}

// The lobby's games list, as the game ships it, shows each game type's
// name whole in its Type column: the name, in the rows' font (DejaVu Sans
// at 12 points, as the test's layout gives it too), fits the column less
// the 2 pixels a cell keeps clear on each side (before, "Team battl" and
// "Capture fla" were cut). The columns together still fit the list.
TEST_F(GameWindowsWithOurNames, EachGameTypesNameFitsTheLobbysTypeColumn)
{
    const std::map<std::string, std::string> list = Sheet_Attributes("block lobbywindow.gameslistbox");
    const std::map<std::string, std::string> row = Sheet_Attributes("block lobbywindow.gameslistbox.item");
    ASSERT_EQ(row.at("fontname"), "\"DejaVuSans.ttf\"");
    ASSERT_EQ(row.at("fontsize"), "12");
    long columns = 0, typeWidth = 0;
    for (int i = 0; i < 6; ++i) {
        const std::map<std::string, std::string> heading =
            Sheet_Attributes("block lobbywindow.gameslistbox.header.switch" + std::to_string(i));
        columns += std::stol(heading.at("widthpix"));
        typeWidth = std::stol(heading.at("widthpix"));
    }
    EXPECT_LE(columns, std::stol(list.at("widthpix")));
    OVU_ERRCODE err = -99;
    ovu_Static measure(1, &err, ovu_UniqueId(), const_cast<char *>("lobbywindow.gameslistbox"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    measure.TextReloadFont();
    ovu_BitmapFont *font = measure.GetTextFont();
    ASSERT_NE(font, nullptr);
    ASSERT_STREQ(measure.GetTextFontName(), "dejavusans.ttf");
    ASSERT_EQ(measure.GetTextFontSize(), 12);
    for (int type = 0; type < ns_GameSpecs::TYPE_COUNT; ++type) {
        const char *name = g_netshell->ShortTypes()->GetString(type);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(font->GetStringWidth(name), typeWidth - 4) << name;
    }
}

}  // namespace
