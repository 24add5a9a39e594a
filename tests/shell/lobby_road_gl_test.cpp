// The road into the multiplayer lobby as a player takes it: from the main
// menu into the lobby, a transport chosen, our server program (mt7netd on
// 127.0.0.1, a free port) listed, a wrong and then the right password, the
// player selection with a first profile made, the lobby, its gear lab, and
// out again to the main menu. Then two players meet in the launch window:
// Bo (a library object of the test) opens a game, Ada joins it through the
// lobby window, both declare themselves ready and the shell leaves for the
// game with the multiplayer hand-over in the transfer block. Clicks and keys
// go through SDL's queue; screens are read back by region.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "common/core/ovu_screen.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "host/net/connection.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_session.h"
#include "tests/support/netd_process.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"

namespace {

// A window of the main menu.
const int kMainMenu = 11;

// Keeps another player's connection serviced while the shell runs, as his
// own process would.
class Serviced_Connection {
public:
    explicit Serviced_Connection(NetConnection *dp)
        : m_thread([this, dp] {
              while (!m_stop.load()) {
                  if (dp)
                      dp->Pump();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~Serviced_Connection()
    {
        m_stop.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class LobbyRoad : public ShellRunFixture {
protected:
    void TearDown() override
    {
        ShellRunFixture::TearDown();
        unsetenv(NETFunc::ServersSetting);
        NETFunc::ConnectTimeoutMs = m_connectTimeout;
    }
    // The lobby's current screen; 1000 for none.
    unsigned long Screen() const
    {
        ovu_Screen *s = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
        return s ? s->ScreenId() : 1000;
    }
    bool Up(ovu_Window *w) { return w && Ui()->GetUI()->GetChild(w->Id()) == w; }
    void EnterLobby()
    {
        ClickControl(EC_SPLASH_MULTI_PLAYER_ENTER);
        ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 1 && Screen() == 0; }));
        first = dynamic_cast<ConnectionSelectWindow *>(g_netshell->FindWindow(0));
        second = dynamic_cast<ServerSelectWindow *>(g_netshell->FindWindow(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(PassUntil([&] { return Up(first); }));
        Settle();
    }
    // The shell from its entry into the lobby's connection window.
    void OpenAtTheConnections()
    {
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 0, 0);
        Settle();
        ASSERT_NO_FATAL_FAILURE(EnterLobby());
    }
    // A click in the middle of row `row` of a list.
    void ClickRow(ovu_ListBox *list, long row)
    {
        ovu_Item *item = list->GetItemByIndex(row);
        ASSERT_NE(item, nullptr);
        ClickOn(item);
    }
    // A click into the field, what it held erased, the text typed.
    bool TypeInto(mt7_TextField *field, const std::string &text)
    {
        ClickOn(field);
        if (!PassUntil([&] { return ovu_Control::GetKeyboardFocus() == field; }))
            return false;
        TypeChars(std::string(std::strlen(field->GetRealText()), '\b') + text);
        return PassUntil([&] { return text == field->GetRealText(); });
    }
    tagRECT RectOf(ovu_Control *c) { return ScreenRect(c); }
    // The cell of a list row's column (the row's first cell is column 0).
    static ovu_Control *Cell(ovu_Item *row, int column)
    {
        if (!row || column == 0)
            return row;
        auto *l = row->ChildList()->GetHead();
        for (int i = 1; l && i < column; ++i)
            l = l->next;
        return l ? static_cast<ovu_Control *>(l->element) : nullptr;
    }
    // The row of a list whose adapter shows that name.
    template <class T, class U> static ovu_Item *RowNamed(ovu_ListBox *list, const char *name)
    {
        for (long i = 0; list && i < list->NumItems(); ++i) {
            auto *row = dynamic_cast<ns_Item<T, U> *>(list->GetItemByIndex(i));
            if (row && row->Adapter() && row->Adapter()->m_name && std::strstr(row->Adapter()->m_name, name))
                return row;
        }
        return nullptr;
    }
    // A name too long for its column, as the player sees it: its letters
    // fill the column to its end and none crosses into the next one. A
    // cell's text lies 2 pixels inside it, so the 4 pixels about the border
    // show only the list's ground, one shade along each line.
    void ExpectCutByItsColumn(ovu_Item *row, int column, const char *what)
    {
        ovu_Control *name = Cell(row, column), *next = Cell(row, column + 1);
        ASSERT_NE(name, nullptr) << what;
        ASSERT_NE(next, nullptr) << what;
        const tagRECT cell = RectOf(name), after = RectOf(next);
        for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
            EXPECT_EQ(Shades(Capture({cell.right - 2, y, after.left + 2, y + 1})), 1u)
                << what << " runs on into the next column at line " << y - cell.top;
        const tagRECT end = {cell.right - 24, cell.top + 2, cell.right - 2, cell.bottom - 2};
        EXPECT_GT(Shades(Capture(end)), 3u) << what << " stops short of its column's end";
    }
    // From the connection window through our server's login and a first
    // profile of that name into the lobby.
    void LogInAs(const char *user, const char *password, const char *profile)
    {
        ClickOn(first->FindControl(ConnectionSelectWindow::kOk));
        ASSERT_TRUE(PassUntil([&] { return Screen() == 1 && second->SelectedServer(); }));
        Settle();
        ASSERT_TRUE(TypeInto(dynamic_cast<mt7_TextField *>(second->FindControl(ServerSelectWindow::kUser)), user));
        ASSERT_TRUE(
            TypeInto(dynamic_cast<mt7_TextField *>(second->FindControl(ServerSelectWindow::kPassword)), password));
        ClickOn(second->FindControl(ServerSelectWindow::kOk));
        auto *editor = dynamic_cast<PlayerEditWindow *>(g_netshell->FindWindow(3));
        auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
        ASSERT_TRUE(PassUntil([&] { return Screen() == 2 && Up(editor); }));
        Settle();
        ASSERT_TRUE(TypeInto(dynamic_cast<mt7_TextField *>(editor->FindControl(PlayerEditWindow::kName)), profile));
        ClickOn(editor->FindControl(PlayerEditWindow::kOk));
        ASSERT_TRUE(PassUntil([&] {
            return Screen() == 4 && NETFunc::GetStatus() == NF_STATUS_READY && !Up(lobby->JoinLobbyDialog());
        }));
    }

    // Our server with Ada's and Bo's accounts, Bo's library object in its
    // lobby and Ada in it through the shell's menus (profile "Ada"); then
    // the game Bo opens, his connection pumped while the shell runs. They
    // last as long as the object.
    struct Evening {
        Temp_Dir dir;
        std::unique_ptr<Netd_Process> netd;
        std::unique_ptr<Net_Clients> bo;
        std::unique_ptr<Serviced_Connection> serviced;
    };
    void MeetInTheLobby(Evening &evening, const char *ada, const char *password)
    {
        const std::string accounts = evening.dir.file("accounts");
        ASSERT_TRUE(Program_Add_User(accounts, ada, password));
        ASSERT_TRUE(Program_Add_User(accounts, "bo", "bo-pw"));
        evening.netd.reset(new Netd_Process(accounts));
        ASSERT_GT(evening.netd->Pid, 0);
        const std::string servers = "127.0.0.1:" + std::to_string(evening.netd->Port);
        setenv(NETFunc::ServersSetting, servers.c_str(), 1);
        // Bo's library object first: the shell's is then the library's current one.
        evening.bo.reset(new Net_Clients(1));
        ASSERT_TRUE(evening.bo->Enter_Lobby(0, evening.netd->Port, "bo", "bo-pw"));
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 0, 0);
        Settle();
        ASSERT_NO_FATAL_FAILURE(EnterLobby());
        ASSERT_NO_FATAL_FAILURE(LogInAs(ada, password, "Ada"));
    }
    void BoOpens(Evening &evening, const char *game, nf_GameSetup &rules)
    {
        Net_Clients &bo = *evening.bo;
        ASSERT_EQ(bo.Others_Pumped(0, [&] { return bo[0].Net.Create(game, "", 4, 0, false); }), NF_OK);
        ASSERT_TRUE(bo.Until([&] { return bo[0].Count(NF_MSG_GAME_ENTERED) == 1; }));
        ASSERT_TRUE(rules.PackRecord());
        ASSERT_EQ(bo[0].Net.SetGameSetup(&rules), NF_OK);
        evening.serviced.reset(new Serviced_Connection(bo[0].Net.MyDP()));
    }

    ConnectionSelectWindow *first = nullptr;
    ServerSelectWindow *second = nullptr;
    const int m_connectTimeout = NETFunc::ConnectTimeoutMs;
    // The saved profiles and games land in a folder of the test's own: a
    // profile left by another run would keep the editor from coming.
    Pref_Session prefs;
};

TEST_F(LobbyRoad, MainMenuToOurServerLoginAndBack)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "pilot", "right-pw"));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    ASSERT_NE(netd.Port, 0);
    const std::string servers = "127.0.0.1:" + std::to_string(netd.Port);
    setenv(NETFunc::ServersSetting, servers.c_str(), 1);

    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());

    // One connection offered, the one that works: the Internet, chosen,
    // and its description in its frame.
    ns_TransportListBox *transports = first->Transports();
    ASSERT_NE(transports, nullptr);
    ASSERT_EQ(transports->NumItems(), 1);
    EXPECT_EQ(transports->Selected()->GetKind(), NETFunc::Internet);
    ovu_Control *description = first->FindControl(ConnectionSelectWindow::kDescription);
    ASSERT_NE(description, nullptr);
    const tagRECT text = RectOf(description);
    EXPECT_GT(Shades(Capture(text)), 3u);   // letters over the field
    const tagRECT list = RectOf(transports);
    EXPECT_GT(Shades(Capture(list)), 3u);

    // Back leaves for the main menu.
    ClickOn(first->FindControl(ConnectionSelectWindow::kBack));
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 0; }));
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(kMainMenu) != 0; }));

    // Again: the Internet and OK, then our server.
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    transports = first->Transports();
    ASSERT_NO_FATAL_FAILURE(ClickRow(transports, 0));
    ASSERT_TRUE(PassUntil([&] { return transports->Selected()->GetKind() == NETFunc::Internet; }));
    ClickOn(first->FindControl(ConnectionSelectWindow::kOk));
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1 && Up(second); }));
    ASSERT_TRUE(PassUntil([&] { return second->Servers()->NumItems() == 1 && second->SelectedServer(); }));
    Settle();
    EXPECT_EQ(second->SelectedServer()->GetPort(), netd.Port);
    EXPECT_GT(Shades(Capture(RectOf(second->Servers()))), 3u);   // the server's row
    // Asked before any login: nobody on yet, and the question's round trip.
    auto *row = dynamic_cast<ns_Item<NETFunc::Server, ns_Server> *>(second->Servers()->GetItemByIndex(0));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->Adapter(), nullptr);
    EXPECT_STREQ(row->Adapter()->m_players, "0");
    // The row names the server as the player gives it: its address and port.
    EXPECT_STREQ(row->Adapter()->m_name, servers.c_str());
    ASSERT_NE(row->Adapter()->m_ping, nullptr);
    EXPECT_GE(std::atoi(row->Adapter()->m_ping), 1) << row->Adapter()->m_ping;

    // A wrong password: refused, OK may be pressed again; the field shows
    // no clear text.
    auto *user = dynamic_cast<mt7_TextField *>(second->FindControl(ServerSelectWindow::kUser));
    auto *password = dynamic_cast<mt7_TextField *>(second->FindControl(ServerSelectWindow::kPassword));
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    ASSERT_TRUE(TypeInto(user, "pilot"));
    ASSERT_TRUE(TypeInto(password, "wrongpw"));
    ASSERT_NE(password->GetText(), nullptr);
    EXPECT_EQ(std::string(password->GetText()).find("wrongpw"), std::string::npos);
    ovu_Control *ok = second->FindControl(ServerSelectWindow::kOk);
    ClickOn(ok);
    ASSERT_TRUE(PassUntil([&] { return NETFunc::GetStatus() == NF_STATUS_SERVER_CHOSEN && !ok->IsDisabled(); }));
    EXPECT_EQ(Screen(), 1u);
    // The player is told, and his click on the message's button closes it.
    ASSERT_NE(ServerSelectWindow::MessageDialog(), nullptr);
    ClickOn(ServerSelectWindow::MessageDialog()->Button(0));
    ASSERT_TRUE(PassUntil([&] { return ServerSelectWindow::MessageDialog() == nullptr; }));

    // The right one: the player selection screen.
    ASSERT_TRUE(TypeInto(password, "right-pw"));
    ClickOn(ok);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 2; }));
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_LOGGED_IN);
    EXPECT_FALSE(Up(second));

    // No profile yet: the editor comes at once, and a named profile enters
    // the lobby.
    auto *editor = dynamic_cast<PlayerEditWindow *>(g_netshell->FindWindow(3));
    auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(PassUntil([&] { return Up(editor); }));
    Settle();
    ASSERT_TRUE(TypeInto(dynamic_cast<mt7_TextField *>(editor->FindControl(PlayerEditWindow::kName)), "Ada"));
    ClickOn(editor->FindControl(PlayerEditWindow::kOk));
    ASSERT_TRUE(PassUntil([&] {
        return Screen() == 4 && NETFunc::GetStatus() == NF_STATUS_READY && !Up(lobby->JoinLobbyDialog()) &&
               lobby->Players()->NumItems() == 1;
    }));
    EXPECT_FALSE(Up(editor));
    EXPECT_STREQ(g_playersetup.GetName(), "Ada");
    // The lobby's title says which server the player is on.
    ovu_Control *title = lobby->FindControl(LobbyWindow::kTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title->GetText()), "Multiplayer lobby - " + servers);
    Settle();
    // Its letters run on past the layout's title (left-aligned) to the server's.
    ovu_BitmapFont *titleFont = title->GetTextFont();
    ASSERT_NE(titleFont, nullptr);
    tagRECT beyond = RectOf(title);
    beyond.left += titleFont->GetStringWidth("Multiplayer lobby - ") + 4;
    ASSERT_LT(beyond.left + 20, beyond.right);
    // Letters in the title's colour there, give or take the last bits of
    // the screen's pixels (the panel beneath has none near it).
    SDL_PixelFormat *format = SDL_GetVideoSurface()->format;
    const std::vector<Uint32> past = Capture(beyond);
    const long lettered = std::count_if(past.begin(), past.end(), [&](Uint32 pixel) {
        Uint8 r, g, b;
        SDL_GetRGB(pixel, format, &r, &g, &b);
        return std::abs(r - 255) <= 12 && std::abs(g - 204) <= 12 && std::abs(b - 92) <= 12;
    });
    EXPECT_GT(lettered, 20) << "the server is not drawn in the title";

    // The gear lab from the lobby: the lobby's screen hides, the gear lab
    // opens on the player's gear, and leaving it brings the chosen chassis
    // and variant into the player's setup and the same screen back.
    g_playersetup.SetGearIndex(0);
    g_playersetup.SetVariantName("");
    NetShell::Leave(NetShell::kGearFromLobby, 0);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_HARDPOINTS) != 0; }));
    EXPECT_EQ(Screen(), 4u);
    const std::string chassis = g_gearinfo.chassis.string() ? g_gearinfo.chassis.string() : "";
    const std::string variant = g_gearinfo.variant.string() ? g_gearinfo.variant.string() : "";
    ASSERT_FALSE(chassis.empty());
    EXPECT_STREQ(g_playersetup.GetVariantName(), variant.c_str());
    g_playersetup.SetVariantName("");
    Settle();
    ClickControl(EC_BACK_BACK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_HARDPOINTS) == 0 && Screen() == 4; }));
    EXPECT_EQ(g_playersetup.GetGearIndex(), ns_GameSpecs::GetGearIndex(chassis.c_str()));
    EXPECT_STREQ(g_playersetup.GetChassisName(), chassis.c_str());
    EXPECT_STREQ(g_playersetup.GetVariantName(), variant.c_str());
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_LOBBY), 1);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_READY);
    EXPECT_TRUE(Up(lobby));

    // Out through the escape menu: the library quits, the main menu shows.
    // The chat's input line holds the keys while it has the focus.
    if (ovu_Control *focus = ovu_Control::GetKeyboardFocus())
        focus->ReleaseKeyboardFocus();
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE); }));
    Settle();
    ClickControl(EC_ESCAPE_BKGND_SPLASH);
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 0; }));
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    EXPECT_EQ(Screen(), 1000u);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(kMainMenu) != 0; }));
    EXPECT_EQ(netd.Stop(), 0);
}

TEST_F(LobbyRoad, TheMenusGoOnWhileTheChosenServerDoesNotAnswer)
{
    Silent_Server silent;
    ASSERT_NE(silent.Port, 0);
    const std::string servers = "127.0.0.1:" + std::to_string(silent.Port);
    setenv(NETFunc::ServersSetting, servers.c_str(), 1);
    // Long enough for the player's typing, short enough for a test.
    NETFunc::ConnectTimeoutMs = 6000;

    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    Log_Capture log;
    ClickOn(first->FindControl(ConnectionSelectWindow::kOk));
    // The server arrives without a status, marked so, and is not chosen for
    // the player; he chooses it, the library starts to connect; OK at once.
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1 && Up(second) && second->Servers()->NumItems() == 1; }));
    Settle();
    EXPECT_EQ(second->SelectedServer(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickRow(second->Servers(), 0));
    ASSERT_TRUE(PassUntil([&] { return second->SelectedServer() != nullptr; }));
    Settle();
    ovu_Control *ok = second->FindControl(ServerSelectWindow::kOk);
    ovu_Control *connecting = second->FindControl(ServerSelectWindow::kConnecting);
    ASSERT_NE(connecting, nullptr);
    const tagRECT line = RectOf(connecting);
    EXPECT_TRUE(connecting->IsHidden()) << "a connecting line before Log in";
    const std::vector<Uint32> quiet = Capture(line);
    ClickOn(ok);
    ASSERT_TRUE(PassUntil([&] { return second->AwaitingServer(); }));
    EXPECT_TRUE(ok->IsDisabled());
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_CHOOSE_SERVER);
    // The window says it is trying, on a line of its own, not in a box.
    Settle();
    EXPECT_FALSE(ServerSelectWindow::MessageDialog()) << "a box takes the keys from the fields";
    EXPECT_FALSE(connecting->IsHidden());
    EXPECT_STREQ(connecting->GetText(), "Connecting to the server...");
    EXPECT_GT(Differ(quiet, Capture(line)), 20) << "the connecting line is not drawn";

    // Meanwhile the window answers the player and draws what he types.
    auto *user = dynamic_cast<mt7_TextField *>(second->FindControl(ServerSelectWindow::kUser));
    ASSERT_NE(user, nullptr);
    const std::vector<Uint32> empty = Capture(RectOf(user));
    ASSERT_TRUE(TypeInto(user, "pilot"));
    Settle();
    EXPECT_GT(Differ(empty, Capture(RectOf(user))), 20) << "the name typed is not drawn";
    EXPECT_TRUE(second->AwaitingServer()) << "the connection ended before the typing";
    EXPECT_EQ(Screen(), 1u);

    // The server never answers: the player is told so, OK may be pressed
    // again, the window stays, and no login went out.
    ASSERT_TRUE(PassUntil([&] { return !second->AwaitingServer(); }));
    DialogBoxWindow *told = ServerSelectWindow::MessageDialog();
    ASSERT_NE(told, nullptr) << "nothing said that the server does not answer";
    EXPECT_TRUE(log.Contains("lobby: the chosen server did not answer"));
    EXPECT_TRUE(connecting->IsHidden()) << "still connecting once the server is given up";
    ASSERT_TRUE(PassUntil([&] { return Up(told); }));
    Settle();
    EXPECT_GT(Shades(Capture(told->ScreenRect())), 3u) << "the box says nothing";
    ClickOn(told->Button(0));
    // Down, and gone (the box is deleted with it).
    ASSERT_TRUE(PassUntil([&] { return !ServerSelectWindow::MessageDialog(); }));
    ASSERT_TRUE(PassUntil([&] { return !ok->IsDisabled(); }));
    EXPECT_EQ(Screen(), 1u);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_TRUE(Up(second));

    // Cancel while it connects again: the connection is given up at once
    // and the player is back at the transports.
    ClickOn(ok);
    ASSERT_TRUE(PassUntil([&] { return second->AwaitingServer(); }));
    Settle();
    const uint32_t cancelled = GetTickCount();
    ClickOn(second->FindControl(ServerSelectWindow::kCancel));
    ASSERT_TRUE(PassUntil([&] { return Screen() == 0; }));
    EXPECT_LT(GetTickCount() - cancelled, 4000u) << "the cancel waited for the connection";
    EXPECT_FALSE(second->AwaitingServer());
}

// Two servers, the first a name that fails at once, the second ours: the
// list chooses ours, the one that answered, on the first visit and again
// after Cancel and OK (before, the second visit found the list still
// keeping a choice, and its first row, silent, was chosen as it arrived).
TEST_F(LobbyRoad, ASilentServerIsNeverChosenForThePlayerOnASecondVisit)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "pilot", "right-pw"));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    const std::string servers = "no-such-host.invalid:1,127.0.0.1:" + std::to_string(netd.Port);
    setenv(NETFunc::ServersSetting, servers.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(OpenAtTheConnections());
    for (int visit = 1; visit <= 2; ++visit) {
        ClickOn(first->FindControl(ConnectionSelectWindow::kOk));
        // Every pass until ours is chosen: no other choice meanwhile.
        bool silentChosen = false;
        ASSERT_TRUE(PassUntil([&] {
            NETFunc::Server *chosen = Screen() == 1 ? second->SelectedServer() : nullptr;
            silentChosen = silentChosen || (chosen && chosen->GetPort() != netd.Port);
            return Up(second) && second->Servers()->NumItems() == 2 && chosen && chosen->GetPort() == netd.Port;
        })) << "visit " << visit;
        EXPECT_FALSE(silentChosen) << "visit " << visit << ": the silent server was chosen";
        Settle();
        EXPECT_EQ(second->SelectedServer()->GetPort(), netd.Port) << "visit " << visit;
        EXPECT_FALSE(second->FindControl(ServerSelectWindow::kOk)->IsDisabled()) << "visit " << visit;
        if (visit == 1) {
            ClickOn(second->FindControl(ServerSelectWindow::kCancel));
            ASSERT_TRUE(PassUntil([&] { return Screen() == 0 && Up(first); }));
            Settle();
        }
    }
    EXPECT_EQ(netd.Stop(), 0);
}

// Ada is in the lobby when her account logs in elsewhere: the server ends
// her connection, and she is told why over the connection window where the
// lobby leaves her (before, the lobby went on as if she were in, and her
// chat went nowhere).
TEST_F(LobbyRoad, APlayerWhoseAccountLogsInElsewhereIsToldSo)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "ada", "ada-pw"));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    const std::string servers = "127.0.0.1:" + std::to_string(netd.Port);
    setenv(NETFunc::ServersSetting, servers.c_str(), 1);
    // The other machine's library object first: the shell's is then the
    // library's current one.
    Net_Clients elsewhere(1);
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(LogInAs("ada", "ada-pw", "Ada"));
    Log_Capture log;
    ASSERT_TRUE(elsewhere.Enter_Lobby(0, netd.Port, "ada", "ada-pw"));
    DialogBoxWindow *told = nullptr;
    ASSERT_TRUE(PassUntil([&] { return Screen() == 0 && (told = ServerSelectWindow::MessageDialog()) && Up(told); }))
        << Screen();
    Settle();
    EXPECT_TRUE(log.Contains("lobby: the player is told that his account logged in elsewhere"));
    EXPECT_GT(Shades(Capture(told->ScreenRect())), 3u) << "the box says nothing";
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_DISCONNECTED);
    ClickOn(told->Button(0));
    ASSERT_TRUE(PassUntil([&] { return !ServerSelectWindow::MessageDialog(); }));
    EXPECT_TRUE(Up(first));
    EXPECT_EQ(elsewhere[0].Net.Status(), NF_STATUS_READY);
    EXPECT_EQ(netd.Stop(), 0);
}

// The server stops while Ada is in the lobby: she is back at the
// connection window and told that the connection ended.
TEST_F(LobbyRoad, AServerThatStopsUnderThePlayerIsSaidToHaveEnded)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "ada", "ada-pw"));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    const std::string servers = "127.0.0.1:" + std::to_string(netd.Port);
    setenv(NETFunc::ServersSetting, servers.c_str(), 1);
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(LogInAs("ada", "ada-pw", "Ada"));
    Log_Capture log;
    EXPECT_EQ(netd.Stop(), 0);
    DialogBoxWindow *told = nullptr;
    ASSERT_TRUE(PassUntil([&] { return Screen() == 0 && (told = ServerSelectWindow::MessageDialog()) && Up(told); }))
        << Screen();
    Settle();
    EXPECT_TRUE(log.Contains("lobby: the player is told that the connection to the server ended"));
    EXPECT_GT(Shades(Capture(told->ScreenRect())), 3u) << "the box says nothing";
    ClickOn(told->Button(0));
    ASSERT_TRUE(PassUntil([&] { return !ServerSelectWindow::MessageDialog(); }));
    EXPECT_TRUE(Up(first));
}

TEST_F(LobbyRoad, TwoPlayersMeetInTheLaunchWindowAndTheShellLeavesForTheGame)
{
    // A login name and a game's name wider than their lists' columns.
    const char *const ada = "adawilhelmina_mcmawson";
    const char *const game = "Bo's game on the ridge";
    Evening evening;
    ASSERT_NO_FATAL_FAILURE(MeetInTheLobby(evening, ada, "right-pw"));
    Netd_Process &netd = *evening.netd;
    Net_Clients &bo = *evening.bo;
    auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
    auto *launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(11));
    ASSERT_NE(launch, nullptr);

    // Bo opens a melee on one of our maps.
    ns_GameSpecs::Mission *map = ns_GameSpecs::GetMission(0, 1);
    ASSERT_NE(map, nullptr);
    nf_GameSetup rules;
    rules.SetName(game);
    rules.SetType(1);
    rules.SetFileCRC(static_cast<long>(map->crc));
    rules.SetMaxPlayerThreat(1000000);
    // Energy weapons banned (flag 2 of the six weapon sub-classes): Ada's
    // gear carries a laser.
    const int kEnergy = 2;
    rules.SetValidWeapon(kEnergy, false);
    ASSERT_NO_FATAL_FAILURE(BoOpens(evening, game, rules));

    // Ada joins it from the lobby: the launch window, the enter dialog gone
    // with the game's setup, both players listed, the game's name shown.
    ASSERT_TRUE(PassUntil([&] { return lobby->Games()->NumItems() == 1; }));
    Settle();
    // The long names: the game's in the games list, hers in the players list.
    ASSERT_NO_FATAL_FAILURE(ExpectCutByItsColumn(lobby->Games()->GetItemByIndex(0), 0, "the game's name"));
    ASSERT_NO_FATAL_FAILURE(ExpectCutByItsColumn(RowNamed<NETFunc::Player, ns_Player>(lobby->Players(), ada), 1,
                                                 "her name in the lobby"));
    // The games list's six columns are titled above it and all lie inside
    // it: the last, the game's type, shows (before, only three of them fit).
    ovu_Control *titles = lobby->Games()->GetHeader();
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->ChildList()->GetCount(), 6u);
    for (auto *l = titles->ChildList()->GetHead(); l; l = l->next)
        EXPECT_GT(Shades(Capture(RectOf(static_cast<ovu_Control *>(l->element)))), 3u) << "an untitled column";
    ovu_Item *gameRow = lobby->Games()->GetItemByIndex(0);
    ASSERT_NE(gameRow, nullptr);
    ASSERT_EQ(gameRow->ChildList()->GetCount(), 5u);
    auto *typeCell = static_cast<ovu_Control *>(gameRow->ChildList()->GetTail()->element);
    const tagRECT typeRect = RectOf(typeCell);
    EXPECT_LE(typeRect.right, RectOf(lobby->Games()).right);
    EXPECT_GT(Shades(Capture(typeRect)), 3u);
    ASSERT_NO_FATAL_FAILURE(ClickRow(lobby->Games(), 0));
    ASSERT_TRUE(PassUntil([&] { return lobby->SelectedGame() != nullptr; }));
    ClickOn(lobby->FindControl(LobbyWindow::kJoin));
    ASSERT_TRUE(PassUntil([&] {
        return Screen() == 9 && Up(launch) && !Up(launch->EnterGameDialog()) && launch->Players()->NumItems() == 2;
    })) << Screen() << " " << launch->Players()->NumItems() << " " << Up(launch) << " "
        << Up(launch->EnterGameDialog());
    Settle();
    auto *name = dynamic_cast<mt7_TextField *>(launch->FindControl(LaunchWindow::kGameName));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetRealText(), game);
    EXPECT_FALSE(launch->IsTeamGame());
    EXPECT_TRUE(launch->FindControl(LaunchWindow::kTeam)->IsHidden());
    EXPECT_STREQ(g_gamesetup.GetFileName(), map->fileName);
    // What Ada sees: the players' rows, her chassis, the game's name.
    EXPECT_GT(Shades(Capture(RectOf(launch->Players()))), 3u);
    EXPECT_GT(Shades(Capture(RectOf(launch->FindControl(LaunchWindow::kChassis)))), 3u);
    EXPECT_GT(Shades(Capture(RectOf(name))), 3u);
    ASSERT_NO_FATAL_FAILURE(ExpectCutByItsColumn(RowNamed<NETFunc::Player, ns_GPlayer>(launch->Players(), ada), 1,
                                                 "her name in the launch window"));
    // Her chassis list, open and turned a notch of the wheel, shows the rows
    // of its new place as a fresh drawing of it does (before, they were
    // drawn over those that stood there: "Bastion" over "Basilisk").
    auto *chassis = dynamic_cast<ovu_DropDown *>(launch->FindControl(LaunchWindow::kChassis));
    ASSERT_NE(chassis, nullptr);
    ClickOn(chassis);
    ASSERT_TRUE(PassUntil([&] { return chassis->IsListShown() != 0; }));
    Settle();
    ovu_ListBox *chassisRows = chassis->GetListBox();
    ASSERT_GT(chassisRows->GetVerticalRanger()->GetMaximumY(), 0);
    ClickWith(SDL_BUTTON_WHEELDOWN, RectOf(chassisRows));
    ASSERT_TRUE(PassUntil([&] { return chassisRows->GetVerticalRanger()->GetValueY() == 1; }));
    Settle();
    const tagRECT rowsRect = RectOf(chassisRows);
    const std::vector<Uint32> scrolled = Capture(rowsRect);
    chassis->GetListBoxWindow()->Draw(nullptr, 0, 0);
    Settle();
    EXPECT_EQ(Differ(scrolled, Capture(rowsRect)), 0) << "the scrolled rows differ from a fresh drawing of them";
    ClickOn(chassis);
    ASSERT_TRUE(PassUntil([&] { return chassis->IsListShown() == 0; }));
    // "Chat to", near the screen's bottom, opens its list above itself:
    // both its rows lie on the screen and show. (A melee has no teams to
    // chat to, and the drop-down stays disabled: its list is opened as a
    // press of a team game's player would.)
    auto *chatTo = dynamic_cast<ovu_DropDown *>(launch->FindControl(LaunchWindow::kChatType));
    ASSERT_NE(chatTo, nullptr);
    chatTo->ShowListBoxWindow(1);
    ASSERT_TRUE(PassUntil([&] { return chatTo->IsListShown() != 0; }));
    Settle();
    ASSERT_EQ(chatTo->GetListBox()->NumItems(), 2);
    for (long i = 0; i < 2; ++i) {
        const tagRECT r = RectOf(chatTo->GetListBox()->GetItemByIndex(i));
        EXPECT_GE(r.top, 0) << i;
        EXPECT_LE(r.bottom, 480) << i;
        EXPECT_GT(Shades(Capture(r)), 3u) << "row " << i << " does not show";
    }
    chatTo->ShowListBoxWindow(0);
    ASSERT_TRUE(PassUntil([&] { return chatTo->IsListShown() == 0; }));
    Settle();

    // Ready: her gear carries a banned weapon, so a dialog asks first. It
    // lies over the chat's upper right part; the chat's lines never show
    // through it, whether they came before it or while it is up.
    ClickOn(launch->FindControl(LaunchWindow::kOk));
    DialogBoxWindow *banned = launch->InvalidWeaponsDialog();
    ASSERT_TRUE(PassUntil([&] { return Up(banned); }));
    Settle();
    const tagRECT dialogRect = banned->ScreenRect();
    const std::vector<Uint32> overQuietChat = Capture(dialogRect);
    ClickOn(banned->Button(1));
    ASSERT_TRUE(PassUntil([&] { return !Up(banned); }));
    ns_ChatBox *chat = launch->Chat();
    ASSERT_NE(chat, nullptr);
    // The long line takes two rows, a short one one.
    auto say = [&](int lines, const char *text = "Are you ready? Every weapon is banned in this game.", int rows = 2) {
        const long before = chat->NumItems();
        for (int i = 0; i < lines; ++i)
            ASSERT_TRUE(bo[0].Net.SendChat(NF_CHAT_ALL, 0, text));
        ASSERT_TRUE(PassUntil([&] { return chat->NumItems() >= before + rows * lines; })) << chat->NumItems();
        Settle();
    };
    ASSERT_NO_FATAL_FAILURE(say(6));
    const tagRECT chatRect = RectOf(chat);
    const tagRECT beneath = {dialogRect.left, chatRect.top, chatRect.right, dialogRect.bottom};
    EXPECT_GT(Shades(Capture(beneath)), 3u) << "no chat lines where the dialog comes";
    // The last row's text stays clear of the box's lower rim.
    const tagRECT rim = {chatRect.left + 8, chatRect.bottom - 5, chatRect.right - 8, chatRect.bottom};
    EXPECT_LE(Shades(Capture(rim)), 2u) << "the last chat row reaches the box's rim";
    ClickOn(launch->FindControl(LaunchWindow::kOk));
    ASSERT_TRUE(PassUntil([&] { return Up(banned); }));
    Settle();
    EXPECT_EQ(Differ(overQuietChat, Capture(dialogRect)), 0) << "the chat shows through the dialog";
    // A line that comes while the dialog is up shows at once where the box
    // lies clear of it, with the pointer at rest: where it pressed "Ready",
    // then over the dialog.
    const tagRECT clear = {chatRect.left, chatRect.top, dialogRect.left, chatRect.bottom};
    ASSERT_LT(clear.left + 40, clear.right) << "the dialog leaves the chat's left part clear";
    auto shownAtOnce = [&](const char *line) {
        const std::vector<Uint32> before = Capture(clear);
        ASSERT_NO_FATAL_FAILURE(say(1, line, 1));
        EXPECT_GT(Differ(before, Capture(clear)), 0) << "\"" << line << "\" came under the dialog, not drawn";
    };
    ASSERT_NO_FATAL_FAILURE(shownAtOnce("Then launch."));
    PushMouse(SDL_MOUSEMOTION, (dialogRect.left + dialogRect.right) / 2, dialogRect.top + 20);
    MouseTaken();
    ASSERT_NO_FATAL_FAILURE(shownAtOnce("Now."));
    ASSERT_NO_FATAL_FAILURE(say(2));
    EXPECT_EQ(Differ(overQuietChat, Capture(dialogRect)), 0) << "the chat drew over the dialog";

    // Launch anyway: both ready, the library launches, and the shell leaves
    // for the game.
    ASSERT_EQ(bo[0].Net.Launch(), NF_OK);
    ClickOn(banned->Button(0));
    ASSERT_TRUE(PassUntil([&] { return shell->GoLaunch() != 0; }));
    EXPECT_TRUE(launch->IsLocked());
    const SimData &sim = transfer->simData;
    EXPECT_EQ(sim.gameType, GAME_MULTI_PLAYER);
    EXPECT_STREQ(sim.world.c_str(), map->fileName);
    EXPECT_EQ(sim.mission.multiPlayer.gameMode, 1);
    EXPECT_EQ(sim.mission.multiPlayer.team, 1);
    EXPECT_STREQ(sim.mission.multiPlayer.gears[0].camouflage.c_str(), "forest.tga");
    // She fights without her laser: the simulation gets her machine gun, her
    // grenades and the hand, and no energy weapon.
    EXPECT_STREQ(sim.mission.multiPlayer.gears[0].chassis.c_str(), "Hornet");
    const dt_GearVariant &fitted = sim.mission.multiPlayer.gears[0].variant;
    std::set<std::string> handed;
    for (int i = 0; i < fitted.nWeapons && i < DT_MAX_WEAPONS; ++i)
        handed.insert(fitted.weapons[i].fileName.c_str());
    EXPECT_EQ(handed, (std::set<std::string>{"wlmgm", "whgm", "hand"}));   // no "wllcm", the laser
    // The server knows her by her login name; the profile she plays under is still
    // her only one, and its name goes through the game for the lobby after it.
    EXPECT_STREQ(transfer->shellData.pilotName.c_str(), "Ada");
    ns_PlayerSetupListBox *profiles = g_netshell->SavedPlayers();
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->m_items.size(), 1u);
    EXPECT_STREQ(profiles->m_items.front()->GetName(), "Ada");
    ASSERT_NE(sim.netAPI, 0u);
    EXPECT_TRUE(bo.Until([&] { return bo[0].Count(NF_MSG_LAUNCH) == 1; }));
    Network_API *api = Resolve_Network_API(sim.netAPI);
    Unregister_Network_API(sim.netAPI);
    ReleaseNetworkAPI(api);
    EXPECT_EQ(netd.Stop(), 0);
}

// Bo opens a capture the flag on the map without air. Ada, on the gear the
// launch window gives her first, declares herself ready: the refusal names
// the chassis that can go there, and with it chosen from the chassis list
// she is ready.
TEST_F(LobbyRoad, AZeroGMapsRefusalNamesTheChassisThatCanGo)
{
    Evening evening;
    ASSERT_NO_FATAL_FAILURE(MeetInTheLobby(evening, "ada", "ada-pw"));
    auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
    auto *launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(11));
    ASSERT_NE(launch, nullptr);

    const int kCaptureTheFlag = 4;   // the lobby's type of it
    ns_GameSpecs::Mission *orbit = nullptr;
    for (long i = 0; ns_GameSpecs::GetMission(i, kCaptureTheFlag); ++i)
        if (ns_GameSpecs::GetMission(i, kCaptureTheFlag)->zeroG)
            orbit = ns_GameSpecs::GetMission(i, kCaptureTheFlag);
    ASSERT_NE(orbit, nullptr) << "no capture the flag map without air";
    nf_GameSetup rules;
    rules.SetName("Orbit");
    rules.SetType(kCaptureTheFlag);
    rules.SetFileCRC(static_cast<long>(orbit->crc));
    rules.SetMaxPlayerThreat(1000000);
    ASSERT_NO_FATAL_FAILURE(BoOpens(evening, "Orbit", rules));
    ASSERT_TRUE(PassUntil([&] { return lobby->Games()->NumItems() == 1; }));
    Settle();
    ASSERT_NO_FATAL_FAILURE(ClickRow(lobby->Games(), 0));
    ASSERT_TRUE(PassUntil([&] { return lobby->SelectedGame() != nullptr; }));
    ClickOn(lobby->FindControl(LobbyWindow::kJoin));
    ASSERT_TRUE(PassUntil([&] { return Screen() == 9 && Up(launch) && !Up(launch->EnterGameDialog()); }));
    Settle();

    ns_ChatBox *chat = launch->Chat();
    ASSERT_NE(chat, nullptr);
    // The chat's rows from row `from` on, as one text: a long line takes
    // two rows, cut at a blank.
    auto lines = [&](long from) {
        std::string out;
        for (long i = from; i < chat->NumItems(); ++i)
            if (ovu_Item *line = chat->GetItemByIndex(i))
                out += std::string(out.empty() || out.back() == ' ' ? "" : " ") + (line->GetText() ? line->GetText() : "");
        return out;
    };
    long seen = chat->NumItems();
    EXPECT_STRNE(g_playersetup.GetChassisName(), "Osprey");
    ClickOn(launch->FindControl(LaunchWindow::kOk));
    ASSERT_TRUE(PassUntil([&] { return lines(seen).find("gravity") != std::string::npos; })) << lines(seen);
    EXPECT_NE(lines(seen).find("This map needs a gear that moves without gravity: Osprey."), std::string::npos)
        << lines(seen);
    EXPECT_FALSE(launch->IsLocked());

    // The Osprey from the chassis list: ready.
    auto *chassis = dynamic_cast<ovu_DropDown *>(launch->FindControl(LaunchWindow::kChassis));
    ASSERT_NE(chassis, nullptr);
    long osprey = -1;
    for (long i = 0; i < chassis->GetListBox()->NumItems(); ++i)
        if (std::strcmp(chassis->GetListBox()->GetItemByIndex(i)->GetText(), "Osprey") == 0)
            osprey = i;
    ASSERT_GE(osprey, 0);
    ClickOn(chassis);
    ASSERT_TRUE(PassUntil([&] { return chassis->IsListShown() != 0; }));
    Settle();
    // The list shows five rows: its scroll bar's lower arrow brings the
    // last one, the Osprey, down into sight.
    ovu_ListBox *rows = chassis->GetListBox();
    auto inSight = [&] { return RectOf(rows->GetItemByIndex(osprey)).top > RectOf(rows).top; };
    for (int step = 0; step < 6 && !inSight(); ++step) {
        ASSERT_NE(rows->GetVerticalRanger(), nullptr);
        ClickOn(rows->GetVerticalRanger()->GetIncrementYButton());
        Settle();
    }
    ASSERT_TRUE(inSight());
    ASSERT_NO_FATAL_FAILURE(ClickRow(rows, osprey));
    ASSERT_TRUE(PassUntil([&] { return std::strcmp(g_playersetup.GetChassisName(), "Osprey") == 0; }))
        << g_playersetup.GetChassisName() << " row " << osprey << " of " << chassis->GetListBox()->NumItems()
        << " at " << RectOf(chassis->GetListBox()->GetItemByIndex(osprey)).top << " in "
        << RectOf(chassis->GetListBox()).top << ".." << RectOf(chassis->GetListBox()).bottom;
    seen = chat->NumItems();
    ClickOn(launch->FindControl(LaunchWindow::kOk));
    ASSERT_TRUE(PassUntil([&] { return launch->IsLocked() || Up(launch->InvalidWeaponsDialog()); })) << lines(seen);
    EXPECT_EQ(lines(seen).find("gravity"), std::string::npos) << lines(seen);
    EXPECT_EQ(evening.netd->Stop(), 0);
}

}  // namespace
