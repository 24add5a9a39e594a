// The player profiles: the selection of "players.cfg" (editor at once on an
// empty list, buttons following the selection, double click as OK, delete
// with its question, cancel by transport) and the editor (new and edited
// profiles, modes, the threat limit and its system line, saved
// descriptions). Each test has a preference directory of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "host/net/netfunc.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/netshell/lobby_fixture.h"
#include "tests/support/lobby_layout.h"

namespace {

// Drives the player selection (window 2) and the profile editor (window 3) of a started shell
// through their controls, and checks the windows, the stored list, g_playersetup and the current
// screen. SetUp finds both windows, and the helpers and tests share the two pointers. A test that
// wants to start in the selection calls AddProfile before it goes to screen 2, because an empty
// list opens the editor on top. Lines empties the library's queue, so a test calls it once to drop
// old messages and again to read new ones.
class PlayerWindows : public LobbyFixture {
protected:
    // The order counts: the widgets must exist before the shell starts, and the windows are looked
    // up only after Enter. A failed ASSERT here keeps the test body from running, so the tests use
    // both pointers without a check.
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(NetShell::Enter(0), OVU_ERRCODE_SUCCESS);
        // The cast gives null for a window of another class, and the ASSERTs below turn that into
        // a failed set-up rather than a crash in a test.
        select = dynamic_cast<PlayerSelectWindow *>(g_netshell->FindWindow(2));
        edit = dynamic_cast<PlayerEditWindow *>(g_netshell->FindWindow(3));
        ASSERT_NE(select, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    // Type and Text hide the base's methods of the same name, so the calls need the LobbyFixture
    // qualifier: without it the lookup would stop at these two-part versions.
    void Type(unsigned long index, const char *text) { LobbyFixture::Type(edit, index, text); }
    std::string Text(unsigned long index) { return LobbyFixture::Text(edit, index); }
    // Stores a profile without going through the editor. The maximum of 900 is there to be told
    // apart from the 0 that entering the lobby puts in g_playersetup.
    void AddProfile(const char *name, const char *variant)
    {
        nf_PlayerSetup profile;
        profile.SetName(name);
        profile.SetVariantName(variant);
        profile.SetMaxThreat(900);
        select->Profiles()->Store(&profile);
    }
    // The system lines waiting in the library's queue.
    std::string Lines()
    {
        std::string out;
        // Takes messages until none is left and deletes each one. Messages that are not chat are
        // dropped too, so nothing else that waits in the queue survives a call.
        while (NETFunc::Message *m = g_netfunc->GetMessage()) {
            // The text begins at the fourth body byte, so a body of three bytes or fewer has none.
            // It is appended up to its zero byte, which the body has to contain.
            if (m->GetCode() == NF_MSG_CHAT && m->GetBodySize() > 3)
                out += reinterpret_cast<const char *>(m->GetBody() + 3);
            delete m;
        }
        return out;
    }

    PlayerSelectWindow *select = nullptr;
    PlayerEditWindow *edit = nullptr;
};

TEST(PlayerThreat, TheLimitIsTheGamesOrItsShareForEachTeam)
{
    // With groups the limit is limit * players / groups, cut toward zero: 1000 * 10 / 3 gives 3333
    // and -7 * 3 / 2 gives -10. With 0 groups the limit stands alone, so nothing is divided by
    // zero. 2000000000 * 100 does not fit an int and ends at 2147483647.
    struct Case {
        int limit, players, groups, expected;
    } cases[] = {
        {1000, 8, 0, 1000}, {1000, 8, 2, 4000}, {1000, 10, 3, 3333}, {1200, 5, 2, 3000},
        {0, 8, 2, 0},       {-7, 3, 2, -10},    {2000000000, 100, 1, 2147483647},
    };
    for (const Case &c : cases) {
        // A fresh record for each case, so that no value of the case before it is left.
        g_gamesetup = nf_GameSetup();
        g_gamesetup.SetMaxPlayerThreat(c.limit);
        g_gamesetup.SetSize(static_cast<int16_t>(c.players));
        g_gamesetup.SetGroups(static_cast<char>(c.groups));
        EXPECT_EQ(PlayerEditWindow::ThreatLimit(), c.expected) << c.limit << " " << c.players << " " << c.groups;
    }
    // The setup is global: without this the last case's limit of 2000000000 would stay in it.
    g_gamesetup = nf_GameSetup();
    // The number is read as far as it goes: "1500x" gives 1500, a leading blank is skipped, and
    // text without digits counts as 0, as does null. A number past the int range stops at
    // 2147483647.
    struct Text {
        const char *text;
        int value;
    } texts[] = {{"", 0}, {"abc", 0}, {"1500x", 1500}, {"4000", 4000}, {" 12", 12}, {"-5", -5}, {nullptr, 0},
                 {"99999999999", 2147483647}};
    for (const Text &t : texts)
        EXPECT_EQ(PlayerEditWindow::ReadThreat(t.text), t.value) << (t.text ? t.text : "null");
}

TEST_F(PlayerWindows, AnEmptyProfileListOpensTheEditorAndANamedNewProfileEntersTheLobby)
{
    // No profile was added, so this one call must show both windows, the editor over the
    // selection.
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(Showing(select));
    ASSERT_TRUE(Showing(edit));
    EXPECT_TRUE(edit->IsNew());
    EXPECT_EQ(edit->GetMode(), PlayerEditWindow::kOwnProfile);
    EXPECT_TRUE(edit->FindControl(PlayerEditWindow::kThreat)->IsHidden());
    EXPECT_FALSE(edit->FindControl(PlayerEditWindow::kInfo)->IsHidden());
    // Nothing to choose, edit or delete; a new profile or back.
    for (unsigned long off : {PlayerSelectWindow::kOk, PlayerSelectWindow::kEdit, PlayerSelectWindow::kDelete})
        EXPECT_TRUE(select->FindControl(off)->IsDisabled()) << off;
    for (unsigned long on : {PlayerSelectWindow::kNew, PlayerSelectWindow::kCancel})
        EXPECT_FALSE(select->FindControl(on)->IsDisabled()) << on;
    Press(select, PlayerSelectWindow::kOk);   // nothing selected: nothing happens
    EXPECT_EQ(Screen(), 2u);

    // No name: nothing happens.
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_TRUE(Showing(edit));
    EXPECT_TRUE(select->Profiles()->m_items.empty());

    Type(PlayerEditWindow::kName, "Ada");
    Type(PlayerEditWindow::kInfo, "likes hills");
    // One OK does the whole chain: the new profile is stored, becomes the selected row, is copied
    // to g_playersetup, and the shell moves on to screen 4.
    Press(edit, PlayerEditWindow::kOk);
    ASSERT_EQ(select->Profiles()->m_items.size(), 1u);
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetName(), "Ada");
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetDescription(), "likes hills");
    ASSERT_NE(select->SelectedProfile(), nullptr);
    EXPECT_STREQ(select->SelectedProfile()->GetName(), "Ada");
    EXPECT_STREQ(g_playersetup.GetName(), "Ada");
    EXPECT_EQ(Screen(), 4u);
    EXPECT_FALSE(Showing(edit));
}

TEST_F(PlayerWindows, TheChosenProfileEntersWithoutThreatOrVariantAndADoubleClickChooses)
{
    // The order of the two calls is the order of the rows: Ada is the front entry, Bo the back
    // one.
    AddProfile("Ada", "Stalker");
    AddProfile("Bo", "Runner");
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(Showing(edit));
    // The list keeps a row selected while it has one.
    ASSERT_NE(select->SelectedProfile(), nullptr);
    for (unsigned long index : {PlayerSelectWindow::kOk, PlayerSelectWindow::kEdit, PlayerSelectWindow::kDelete})
        EXPECT_FALSE(select->FindControl(index)->IsDisabled()) << index;

    ovu_Control *list = select->FindControl(PlayerSelectWindow::kPlayerList);
    // The list's own action is executed, with row 1 counted from zero, so screen 4 is reached
    // without the OK button.
    list->GetAction()->Execute(list, 2, 1);   // a double click on the second row
    EXPECT_EQ(Screen(), 4u);
    EXPECT_STREQ(g_playersetup.GetName(), "Bo");
    // Bo was stored with 900 and "Runner", yet enters with neither. The clearing must work on the
    // copy in g_playersetup and not on the list's entry, which is checked below.
    EXPECT_EQ(g_playersetup.GetMaxThreat(), 0);
    EXPECT_EQ(g_playersetup.GetThreat(), 0);
    EXPECT_STREQ(g_playersetup.GetVariantName(), "");
    // The saved profile keeps its values.
    EXPECT_STREQ(select->Profiles()->m_items.back()->GetVariantName(), "Runner");
    EXPECT_EQ(select->Profiles()->m_items.back()->GetMaxThreat(), 900);
}

TEST_F(PlayerWindows, EditingReplacesTheEntryAndCancellingANewProfileChangesNothing)
{
    AddProfile("Ada", "Stalker");
    AddProfile("Bo", "Runner");
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    // Edit works on the selected entry, so the row is set here rather than left to whichever one
    // the list selected itself.
    select->Profiles()->SelectItem(0L);
    Press(select, PlayerSelectWindow::kEdit);
    ASSERT_TRUE(Showing(edit));
    EXPECT_FALSE(edit->IsNew());
    EXPECT_EQ(Text(PlayerEditWindow::kName), "Ada");
    Type(PlayerEditWindow::kName, "Ada Two");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    // An edited profile takes the place of its old entry: still two entries, with the new name at
    // the front. Adding instead of replacing would make three.
    ASSERT_EQ(select->Profiles()->m_items.size(), 2u);
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetName(), "Ada Two");
    // Only the name was typed, so the variant has to come through from the stored profile.
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetVariantName(), "Stalker");
    // Editing stays in the selection, unlike a named new profile on an empty list, which goes on
    // to screen 4.
    EXPECT_EQ(Screen(), 2u);

    Press(select, PlayerSelectWindow::kNew);
    ASSERT_TRUE(Showing(edit));
    EXPECT_TRUE(edit->IsNew());
    // The editor showed Ada's profile a moment ago, so New has to clear the field.
    EXPECT_EQ(Text(PlayerEditWindow::kName), "");
    Type(PlayerEditWindow::kName, "Cy");
    Press(edit, PlayerEditWindow::kCancel);
    EXPECT_FALSE(Showing(edit));
    EXPECT_EQ(select->Profiles()->m_items.size(), 2u);
}

TEST_F(PlayerWindows, DeleteAsksFirstAndYesRemovesTheProfile)
{
    AddProfile("Ada", "");
    AddProfile("Bo", "");
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    ASSERT_NE(select->DeleteQuestion(), nullptr);
    select->Profiles()->SelectItem(1L);
    Press(select, PlayerSelectWindow::kDelete);
    EXPECT_TRUE(Showing(select->DeleteQuestion()));
    ASSERT_NE(select->DeleteQuestion()->Button(1), nullptr);
    // The answer is given by closing the question with the button itself: button 1 is No, button 0
    // is Yes.
    select->DeleteQuestion()->PopDown(select->DeleteQuestion()->Button(1), 0);   // No
    EXPECT_FALSE(Showing(select->DeleteQuestion()));
    EXPECT_EQ(select->Profiles()->m_items.size(), 2u);

    // No new SelectItem: after No the row of Bo must still be the selected one, or Yes would
    // remove the wrong profile.
    Press(select, PlayerSelectWindow::kDelete);
    select->DeleteQuestion()->PopDown(select->DeleteQuestion()->Button(0), 0);   // Yes
    EXPECT_FALSE(Showing(select->DeleteQuestion()));
    ASSERT_EQ(select->Profiles()->m_items.size(), 1u);
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetName(), "Ada");
    // The count the list reports has to follow m_items, or a row without a profile would remain.
    EXPECT_EQ(select->Profiles()->NumItems(), 1);
}

TEST_F(PlayerWindows, ModesSayWhatMayChange)
{
    // The name column also holds for the description, and threatShown also for the gear. Showing
    // and changing are separate: mode 3 shows the threat but locks it, mode 4 frees the threat
    // alone, and mode 2 frees both.
    struct Case {
        int mode;
        bool name, threat, threatShown;
    } cases[] = {
        {0, true, false, false}, {1, false, false, false}, {2, true, true, true},
        {3, false, false, true}, {4, false, true, true},   {5, false, false, true},
    };
    // The same editor goes through all the modes, so each one must also undo the one before it:
    // mode 2 has to free the name that mode 1 locked.
    for (const Case &c : cases) {
        edit->SetMode(c.mode);
        EXPECT_EQ(edit->GetMode(), c.mode);
        EXPECT_EQ(!edit->FindControl(PlayerEditWindow::kName)->IsDisabled(), c.name) << c.mode;
        EXPECT_EQ(!edit->FindControl(PlayerEditWindow::kInfo)->IsDisabled(), c.name) << c.mode;
        EXPECT_EQ(!edit->FindControl(PlayerEditWindow::kThreat)->IsDisabled(), c.threat) << c.mode;
        // The gear stays locked in every mode of the table, even where it is shown.
        EXPECT_TRUE(edit->FindControl(PlayerEditWindow::kGear)->IsDisabled()) << c.mode;
        EXPECT_EQ(!edit->FindControl(PlayerEditWindow::kThreat)->IsHidden(), c.threatShown) << c.mode;
        EXPECT_EQ(!edit->FindControl(PlayerEditWindow::kGear)->IsHidden(), c.threatShown) << c.mode;
        EXPECT_FALSE(edit->FindControl(PlayerEditWindow::kInfo)->IsHidden()) << c.mode;
    }
    // A mode past the table keeps what is shown.
    edit->SetMode(9);
    // Mode 5 was the last one set and it shows the threat, so the field must still be visible.
    EXPECT_FALSE(edit->FindControl(PlayerEditWindow::kThreat)->IsHidden());
}

TEST_F(PlayerWindows, AThreatAboveTheLimitIsRefusedWithASystemLine)
{
    // With 8 players in 2 groups the editor's limit is 1000 * 8 / 2 = 4000, so 4001 below is just
    // refused and 4000 just accepted.
    g_gamesetup.SetMaxPlayerThreat(1000);
    g_gamesetup.SetSize(8);
    g_gamesetup.SetGroups(2);
    ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
    // Drops whatever entering the lobby queued, so that the later checks see the editor's lines
    // alone.
    Lines();
    nf_PlayerSetup mine;
    mine.SetName("Ada");
    // The editor writes into this very record on OK, so the record has to live as long as the
    // editor is open on it.
    PlayerEditWindow::Open(&mine, PlayerEditWindow::kOwnAsMaster);
    ASSERT_TRUE(Showing(edit));
    // The field starts from the plain limit of 1000, not from the team's share of 4000, which only
    // bounds what may be typed.
    EXPECT_EQ(Text(PlayerEditWindow::kThreat), "1000");   // no own maximum: the game's
    Type(PlayerEditWindow::kThreat, "4001");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_TRUE(Showing(edit));
    // A refused OK writes nothing and leaves the window open, so the player can correct the
    // number.
    EXPECT_EQ(mine.GetMaxThreat(), 0);
    EXPECT_NE(Lines().find("Too much threat"), std::string::npos);

    Type(PlayerEditWindow::kThreat, "4000");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    EXPECT_EQ(mine.GetMaxThreat(), 4000);
    EXPECT_EQ(Lines(), "");

    // Without groups the game's limit holds; an empty field counts as 0.
    g_gamesetup.SetGroups(0);
    PlayerEditWindow::Open(&mine, PlayerEditWindow::kOwnAsMaster);
    // The limit is now 1000, but the field shows the record's own 4000: the check comes with OK,
    // not when the editor opens.
    EXPECT_EQ(Text(PlayerEditWindow::kThreat), "4000");
    Type(PlayerEditWindow::kThreat, "1001");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_TRUE(Showing(edit));
    // The empty text reads as 0, which is within the limit and is stored over the 4000.
    Type(PlayerEditWindow::kThreat, "");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    EXPECT_EQ(mine.GetMaxThreat(), 0);

    // Another player's record is only read.
    nf_PlayerSetup other;
    other.SetName("Bo");
    PlayerEditWindow::Open(&other, PlayerEditWindow::kOtherInLobby);
    // Text in the field must not reach the record: OK closes the window and the name stays "Bo".
    Type(PlayerEditWindow::kName, "Changed");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    EXPECT_STREQ(other.GetName(), "Bo");
}

// A profile keeps the maximum a captain once raised; the selection's editor
// hides the threat, so the game's limit does not stop its name changing.
TEST_F(PlayerWindows, AProfileWithARaisedMaximumStaysEditable)
{
    g_gamesetup.SetMaxPlayerThreat(1000);
    g_gamesetup.SetGroups(0);
    AddProfile("Ada", "Stalker");
    // Raised from AddProfile's 900 to 4000, well past the game's limit of 1000.
    select->Profiles()->m_items.front()->SetMaxThreat(4000);
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    Lines();
    select->Profiles()->SelectItem(0L);
    Press(select, PlayerSelectWindow::kEdit);
    ASSERT_TRUE(Showing(edit));
    // The hidden field still holds 4000. If OK checked it against the limit here, the new name
    // would be refused because of a number the player cannot see.
    EXPECT_EQ(Text(PlayerEditWindow::kThreat), "4000");
    Type(PlayerEditWindow::kName, "Ada Two");
    Press(edit, PlayerEditWindow::kOk);
    EXPECT_FALSE(Showing(edit));
    EXPECT_STREQ(select->Profiles()->m_items.front()->GetName(), "Ada Two");
    // The maximum must come back whole, neither cut to 1000 nor cleared.
    EXPECT_EQ(select->Profiles()->m_items.front()->GetMaxThreat(), 4000);
    EXPECT_EQ(Lines(), "");
}

TEST_F(PlayerWindows, CancelGoesBackToTheServersOrTheConnectionsAndALostLibraryToTheConnections)
{
    ASSERT_EQ(g_netshell->GotoScreen(2), OVU_ERRCODE_SUCCESS);
    // The list is empty, so the editor lies over the selection and is cancelled first.
    Press(edit, PlayerEditWindow::kCancel);
    Press(select, PlayerSelectWindow::kCancel);
    EXPECT_EQ(Screen(), 1u);   // our servers' transport
    g_netshell->GotoScreen(2);
    // The transport type decides where Cancel leads: with type 2 it is screen 0 instead of screen
    // 1.
    g_netfunc->GetTransportSetup()->m_type = 2;
    Press(edit, PlayerEditWindow::kCancel);
    Press(select, PlayerSelectWindow::kCancel);
    EXPECT_EQ(Screen(), 0u);
    g_netshell->GotoScreen(2);
    // Idle leads back to the connections when the library is lost, so this check runs only if the
    // library reports itself disconnected.
    if (NETFunc::GetStatus() == NetShell::kStatusDisconnected) {
        select->Idle();
        EXPECT_EQ(Screen(), 0u);
    }
}

TEST_F(PlayerWindows, ProfilesKeepTheirDescriptionsInTheFile)
{
    AddProfile("Ada", "Stalker");
    nf_PlayerSetup plain;
    plain.SetName("Bo");
    select->Profiles()->Store(&plain);
    // The description is set on the list's entry after it was stored, so Save must follow to bring
    // it into the file.
    select->Profiles()->m_items.front()->SetDescription("likes hills");
    select->Profiles()->Save();
    const std::string path = select->Profiles()->GetPath();

    // Starts at a value that is not success, so the check below proves that the constructor set
    // it.
    OVU_ERRCODE err = -99;
    // A second list on the same file: what it holds was read back from disk, not shared with the
    // first list.
    ns_PlayerSetupListBox again(&err, 77, Name("playerselectwindow.playernamelistbox"), nullptr, nullptr,
                                "players.cfg");
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(again.m_items.size(), 2u);
    EXPECT_STREQ(again.m_items.front()->GetDescription(), "likes hills");
    EXPECT_STREQ(again.m_items.front()->GetVariantName(), "Stalker");
    EXPECT_STREQ(again.m_items.back()->GetDescription(), "");

    // A profile without one is written as before: its library part is the
    // name, the blob's length and its two words.
    FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    nf_PlayerSetup first;
    // Reading Ada's record, description included, must leave the file exactly at the start of
    // Bo's, because the next byte is taken as the length of his library part.
    ASSERT_TRUE(first.ReadFileRecord(file));
    long second = std::ftell(file);
    int libraryLength = std::fgetc(file);
    std::fclose(file);
    EXPECT_GT(second, 0);
    // "Bo" with its zero is 3 bytes, the blob's length 1 and the two words 8, so 12. A description
    // counted into this part would change the number.
    EXPECT_EQ(libraryLength, static_cast<int>(std::strlen("Bo") + 1 + 1 + 4 + 4));
    std::string longText(300, 'x');
    plain.SetDescription(longText.c_str());
    // One byte of the field is kept for the closing zero, so the text of 300 is cut to one less
    // than the field.
    EXPECT_EQ(std::strlen(plain.GetDescription()), static_cast<size_t>(NF_DESCRIPTION_MAX - 1));
}

}  // namespace
