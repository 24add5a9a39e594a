// The road into the multiplayer lobby as a player takes it: from the main
// menu into the lobby, a transport chosen, our server program (mt7netd on
// 127.0.0.1, a free port) listed, a wrong and then the right password, the
// player selection with a first profile made, the lobby, its gear lab, and
// out again to the main menu. Clicks and keys
// go through SDL's queue; screens are read back by region.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ovu_screen.h"
#include "host/net/netfunc.h"
#include "shell/mt7_multicolorbutton.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/mt7_gearinfo.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/netd_process.h"
#include "tests/support/temp_dir.h"

namespace {

// A window of the main menu.
const int kMainMenu = 11;

class LobbyRoad : public ShellRunFixture {
protected:
    void TearDown() override
    {
        ShellRunFixture::TearDown();
        unsetenv(NETFunc::ServersSetting);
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

    ConnectionSelectWindow *first = nullptr;
    ServerSelectWindow *second = nullptr;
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

    // The transports, the first chosen, and its description in its frame.
    ns_TransportListBox *transports = first->Transports();
    ASSERT_NE(transports, nullptr);
    ASSERT_EQ(transports->NumItems(), 4);
    EXPECT_EQ(transports->Selected()->GetKind(), NETFunc::Internet);
    ovu_Control *description = first->FindControl(ConnectionSelectWindow::kDescription);
    ASSERT_NE(description, nullptr);
    const tagRECT text = RectOf(description);
    const std::vector<Uint32> internetText = Capture(text);
    EXPECT_GT(Shades(internetText), 3u);   // letters over the field
    const tagRECT list = RectOf(transports);
    EXPECT_GT(Shades(Capture(list)), 3u);

    // IPX: another description; OK brings up the dial-up box, whose button
    // leaves for the main menu.
    ASSERT_NO_FATAL_FAILURE(ClickRow(transports, 1));
    ASSERT_TRUE(PassUntil([&] { return transports->Selected()->GetKind() == NETFunc::IPX; }));
    Settle();
    EXPECT_GT(Differ(Capture(text), internetText), 50);
    ClickOn(first->FindControl(ConnectionSelectWindow::kOk));
    ASSERT_TRUE(PassUntil([&] { return Up(first->DialUpMessage()); }));
    Settle();
    ovu_Window *dialUp = first->DialUpMessage();
    const tagRECT box = {static_cast<int>(dialUp->X()), static_cast<int>(dialUp->Y()),
                         static_cast<int>(dialUp->X() + dialUp->Width()),
                         static_cast<int>(dialUp->Y() + dialUp->Height())};
    EXPECT_GT(Shades(Capture(box)), 3u);
    ClickOn(first->DialUpMessage()->Button(0));
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 0; }));
    EXPECT_FALSE(Up(first->DialUpMessage()));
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
    EXPECT_EQ(row->Adapter()->m_players, 0);
    EXPECT_GE(row->Adapter()->m_ping, 1);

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

}  // namespace
