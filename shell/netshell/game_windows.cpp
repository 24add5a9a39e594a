/*
 * Runs the two lobby windows where a player picks, edits, deletes and opens saved game setups. The
 * selection window's OK copies the chosen setup into g_gamesetup and asks g_netfunc to create the
 * game; when the answer is pending, Idle picks it up from the messages, and CreateEnded moves on
 * to the launch screen. In the editor, Open sets the mode and the setup, SetParent fills the
 * controls from them, and Accept tests the fields and writes them back. A setup made in the editor
 * is stored, selected and opened at once by pressing the selection window's OK.
 */
#include "shell/netshell/game_windows.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_textbox.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/netshell/window_parts.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_rangerbutton.h"
#include "shell/screens/mt7_stringranger.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const char kGameSelectBlock[] = "gameselectwindow";
const char kGameEditBlock[] = "gameeditwindow";
const char kGameListBlock[] = "gameselectwindow.gamenamelistbox";
const char kDelGameBlock[] = "delgamemsgdialogboxwindow";
const char kMapItemBlock[] = "gameeditwindow.mapdropdown.item";
const unsigned long kGamePress = 3;
const unsigned long kGameListSelect = 1;
enum { kGameLobbyScreen = 4, kGameLaunchScreen = 9 };
const unsigned long kGameLaunchWindowId = 11;
enum { kGameSelectWindowId = 8, kGameEditWindowId = 9 };
// The players of a duel, and the teams of the games with teams.
const int kDuelPlayers = 2;
const char kTeamGroups = 2;
// The close request and the message that ends an outside launcher's game.
const uint16_t kGameEndedCode = 0x196E;
const uint16_t kGameLobbyTag = 0xFA01;

// Looked up by id on each call, so the actions keep no pointer to a window that may be gone;
// callers test for null.
GameSelectWindow *SelectGames()
{
    return ns_LobbyWindow<GameSelectWindow>(kGameSelectWindowId);
}

GameEditWindow *EditGame()
{
    return ns_LobbyWindow<GameEditWindow>(kGameEditWindowId);
}

// A field's text as a number: 0 for one that does not begin with one.
int ReadNumber(const ns_Window *window, unsigned long index)
{
    auto *field = window ? dynamic_cast<mt7_TextField *>(window->FindControl(index)) : nullptr;
    return PlayerEditWindow::ReadThreat(field ? field->GetRealText() : nullptr);
}

const char kBadGamePasswordBlock[] = "strings.system.badgamepassword";
const char kGameNameTakenBlock[] = "strings.system.gamenametaken";
const char kGameRefusedBlock[] = "strings.system.gamerefused";

// Gives an empty string for a missing field or text, so that Accept can build a std::string from
// it, which null would not allow.
const char *FieldText(const ns_Window *window, unsigned long index)
{
    auto *field = window ? dynamic_cast<mt7_TextField *>(window->FindControl(index)) : nullptr;
    return field && field->GetRealText() ? field->GetRealText() : "";
}

}  // namespace

// ---- the game selection ---------------------------------------------------------------

void GameSelectWindow::GameListBoxAction::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    ns_ChooseFromList(SelectGames(), control, action, data, kOk);
}

void GameSelectWindow::NewButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    if (action != kGamePress || !window || !window->Games())
        return;
    if (ovu_Item *selected = window->Games()->GetSelectedItem())
        window->Games()->DeselectItem(selected);
    // With a null setup the editor makes a fresh one when it is shown, of the type that goes with
    // the mode: melee gives type 1.
    GameEditWindow::Open(nullptr, GameEditWindow::kMelee);
}

void GameSelectWindow::EditButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    nf_GameSetup *setup = window ? window->SelectedGame() : nullptr;
    // The mode passed here is provisional: Open hands the setup to SetGameSetup, which sets the
    // mode from the game type when that is 0 to 4.
    if (action == kGamePress && setup)
        GameEditWindow::Open(setup, EditGame() ? EditGame()->GetMode() : GameEditWindow::kMelee);
}

// Only asks the question; the record is removed by the dialog's Yes button, which reads the
// selection again.
void GameSelectWindow::DeleteButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    if (action == kGamePress && window && window->SelectedGame() && window->m_delGameMsgDialog)
        window->m_delGameMsgDialog->PopUp();
}

void GameSelectWindow::DelYesButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    if (action != kGamePress || !window)
        return;
    if (nf_GameSetup *setup = window->SelectedGame()) {
        // The list frees its record here, so setup must not be used afterwards. The buttons are
        // then set again, since the selection may be gone.
        window->Games()->RemoveRecord(setup);
        window->Update();
    }
    if (window->m_delGameMsgDialog)
        window->m_delGameMsgDialog->PopDown(nullptr, 0);
}

void GameSelectWindow::DelNoButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    if (action == kGamePress && window && window->m_delGameMsgDialog)
        window->m_delGameMsgDialog->PopDown(nullptr, 0);
}

void GameSelectWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    nf_GameSetup *setup = window ? window->SelectedGame() : nullptr;
    // While a creation is pending a second press does nothing, so g_gamesetup is not overwritten
    // under the game being created.
    if (action != kGamePress || !setup || !g_netfunc || !g_netshell || window->m_createPending)
        return;
    g_gamesetup = *setup;
    // The mission again from this installation's catalogue: one it lacks
    // leaves the file name empty.
    g_gamesetup.SetFileCRC(g_gamesetup.GetFileCRC());
    // The player's threat limit follows the game, and the threat starts again at 0. This is sent
    // before the tests below, so a press that ends without a game has still changed the player
    // setup.
    g_playersetup.SetMaxThreat(g_gamesetup.GetMaxPlayerThreat());
    g_playersetup.SetThreat(0);
    g_netfunc->SetPlayerSetup(&g_playersetup);
    if (!g_gamesetup.GetFileName()[0]) {
        mt7_log(MT7_LOG_INFO, "lobby: the game's mission is not here; no game is created");
        return;
    }
    // Two open games of one name could not be told apart in the list.
    if (g_netfunc->FindGame(g_gamesetup.GetName())) {
        mt7_log(MT7_LOG_INFO, "lobby: a game named %s is open already; no game is created", g_gamesetup.GetName());
        ns_String text(kGameNameTakenBlock);
        if (text.GetString())
            g_netfunc->PushErrorMessage(text.GetString());
        return;
    }
    // A pending answer is finished later by Idle; any other result is final and goes through the
    // same CreateEnded at once.
    const int result = g_netfunc->Create(&g_gamesetup, false);
    if (result == NF_PENDING) {
        window->m_createPending = true;
        mt7_log(MT7_LOG_INFO, "lobby: creating game %s", g_gamesetup.GetName());
    } else {
        window->CreateEnded(result);
    }
}

// A game created: the launch window for it. A failure shows nothing here
// (the player setup has been sent already).
void GameSelectWindow::CreateEnded(int result)
{
    // Cleared on success and failure alike: while it stays set, both OK and Cancel refuse to act.
    m_createPending = false;
    if (result != NF_OK) {
        mt7_log(MT7_LOG_INFO, "lobby: the game was not created (%d)", result);
        return;
    }
    // g_netshell is used without a test because both callers, the OK button and Idle, have made
    // it.
    g_netshell->GotoScreen(kGameLaunchScreen);
    if (auto *launch = ns_LobbyWindow<LaunchWindow>(kGameLaunchWindowId))
        launch->Update(false, true, &g_gamesetup);
}

// While a creation is on its way the window stays: only its pass hears how
// it ended.
void GameSelectWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameSelectWindow *window = SelectGames();
    if (action != kGamePress || !g_netshell)
        return;
    if (window && window->m_createPending) {
        mt7_log(MT7_LOG_INFO, "lobby: a game's creation is on its way; the window stays");
        return;
    }
    g_netshell->GotoScreen(kGameLobbyScreen);
}

GameSelectWindow::GameSelectWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kGameSelectBlock), 0, kLobbyWindowType)
{
    // Each step runs only when the one before succeeded, and the caller learns the first failure
    // from err.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

GameSelectWindow::~GameSelectWindow()
{
    // The shell was given this list to save, so it is withdrawn before the list goes away. That
    // happens only while the shell still names this very list, so one set by another window stays;
    // the saved players are passed through unchanged.
    if (g_netshell && Games() && g_netshell->SavedGames() == Games())
        g_netshell->SetSavedLists(g_netshell->SavedPlayers(), nullptr);
    // The dialog was built with the two actions, so it goes before them.
    delete m_delGameMsgDialog;
    delete m_delActions[0];
    delete m_delActions[1];
}

// Must run before CreateControls, which fills the control table made here and hands the two
// actions to the dialog.
OVU_ERRCODE GameSelectWindow::InitCommon()
{
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    m_delActions[0] = new DelYesButtonAction();
    m_delActions[1] = new DelNoButtonAction();
    return m_delActions[0] && m_delActions[1] ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE GameSelectWindow::CreateControls()
{
    OVU_ERRCODE err = ns_MakeControl({kTitle, "gameselectwindow.titlestatictext", NS_PART_STATIC},
                                     &m_controls[kTitle]);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    auto *games = new ns_GameSetupListBox(&err, ovu_UniqueId(), const_cast<char *>(kGameListBlock), nullptr,
                                          nullptr, kGamesFile);
    // Put into the table before err is tested, so that a list whose construction failed is still
    // held there.
    m_controls[kGameList] = games;
    if (!games)
        return OVU_ERRCODE_NOMEMORY;
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    games->SetForceSelect(1);
    // The lobby shell saves this list when its screens go.
    if (g_netshell)
        g_netshell->SetSavedLists(g_netshell->SavedPlayers(), games);
    static const ns_Part kParts[] = {
        {kGameNameTitle, "gameselectwindow.gamenamestatictext", NS_PART_STATIC},
        {kNew, "gameselectwindow.newbutton", NS_PART_BUTTON},
        {kEdit, "gameselectwindow.editbutton", NS_PART_BUTTON},
        {kDelete, "gameselectwindow.deletebutton", NS_PART_BUTTON},
        {kOk, "gameselectwindow.okbutton", NS_PART_BUTTON},
        {kCancel, "gameselectwindow.cancelbutton", NS_PART_BUTTON},
    };
    err = ns_MakeParts(kParts, m_controls);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    OVU_ERRCODE questionErr = OVU_ERRCODE_SUCCESS;
    m_delGameMsgDialog = new DialogBoxWindow(&questionErr, const_cast<char *>(kDelGameBlock), m_delActions);
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kGameSelectBlock));
    if (!ns_Attach(m_controls[kNew], new NewButtonAction()) ||
        !ns_Attach(m_controls[kEdit], new EditButtonAction()) ||
        !ns_Attach(m_controls[kDelete], new DeleteButtonAction()) ||
        !ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kGameList], new GameListBoxAction()))
        return OVU_ERRCODE_NOMEMORY;
    // The list selects its first record when its file held one, so the buttons are set from that
    // selection now and not only after a first click.
    Update();
    return OVU_ERRCODE_SUCCESS;
}

ns_GameSetupListBox *GameSelectWindow::Games() const
{
    return dynamic_cast<ns_GameSetupListBox *>(FindControl(kGameList));
}

// Null when the list is missing or no row is selected; the actions rely on this as their test for
// a chosen game.
nf_GameSetup *GameSelectWindow::SelectedGame() const
{
    return Games() ? ns_GameSetupListBox::ObjectOf(Games()->GetSelectedItem()) : nullptr;
}

void GameSelectWindow::Update()
{
    // OK, Edit and Delete act on the selected game and are disabled without one; New and Cancel
    // work without a selection and are left alone.
    const bool selected = SelectedGame() != nullptr;
    for (unsigned long index : {kOk, kEdit, kDelete})
        ns_EnableControl(FindControl(index), selected);
}

OVU_ERRCODE GameSelectWindow::SetParent(ovu_Region *parent)
{
    GameEditWindow *editor = EditGame();
    // With no saved games there is nothing to select, so showing this window opens the editor on a
    // new setup straight away. Taking the window away takes the editor with it.
    if (parent && Games() && Games()->m_items.empty() && editor) {
        GameEditWindow::Open(nullptr, GameEditWindow::kMelee);
        // Open adds the editor to the current screen only; when that has not made it a child of
        // g_ui, it is added there directly.
        if (g_ui && !g_ui->GetChild(editor->Id()))
            g_ui->AddChild(editor);
    } else if (!parent && editor && g_ui) {
        g_ui->RemoveChild(editor->Id());
    }
    return ovu_Region::SetParent(parent);
}

OVU_ERRCODE GameSelectWindow::Idle()
{
    if (!g_netfunc)
        return OVU_ERRCODE_SUCCESS;
    bool created = false;
    int result = NF_REFUSED;
    // A creation that ends in the game stops the draining: what follows is
    // the game's, for the launch window.
    ns_DrainMessagesUntil([&](NETFunc::Message *message) {
        // Only a join result that arrives while a creation is pending, and that has a body, is
        // taken; its first byte is the result. Other messages answer false, and the draining goes
        // on.
        if (message->GetCode() != NF_MSG_JOIN_DONE || !m_createPending || message->GetBodySize() < 1)
            return false;
        created = true;
        result = message->GetBody()[0];
        return result == NF_OK;
    });
    // The server's refusal (a name another game has, one it finds blank, a
    // password it will not take) is told.
    if (created && result != NF_OK) {
        ns_String text(kGameRefusedBlock);
        if (text.GetString())
            g_netfunc->PushErrorMessage(text.GetString());
    }
    // Done after the draining and not inside it, because it changes the screen. m_createPending
    // stays set until here, so of several results in one pass the first success counts, or else
    // the last failure.
    if (created && g_netshell)
        CreateEnded(result);
    return OVU_ERRCODE_SUCCESS;
}

// Looks for a saved setup by name alone and returns a copy of it with the player's own settings.
// For an unknown name it makes one from the session and saves it; a null session gives a default
// setup.
nf_GameSetup GameSelectWindow::GetGameSetup(NETFunc::Session *session)
{
    if (!session)
        return nf_GameSetup();
    ns_GameSetupListBox *games = Games();
    if (games)
        for (nf_GameSetup *saved : games->m_items)
            if (std::strcmp(saved->GetName(), session->GetName()) == 0)
                return *saved;
    NETFunc::Game game(*session);
    nf_GameSetup made(&game);
    // Store can give the setup a key of the list before copying it, so the setup returned below
    // carries the same key as the saved one.
    if (games)
        games->Store(&made);
    return made;
}

// ---- the game editor ------------------------------------------------------------------

void GameEditWindow::TypeDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameEditWindow *window = EditGame();
    if (action != kGameListSelect || !window || !window->m_gameSetup)
        return;
    // The weapon marks are taken into the setup first, because SetGameSetup marks the rows anew
    // from the setup and would drop choices not yet taken.
    window->TakeWeapons();
    const long type = window->SelectedRow(kType);
    if (type >= 0)
        window->m_gameSetup->SetType(static_cast<ns_GameSpecs::Type>(type));
    window->SetGameSetup(window->m_gameSetup);
    // Each editing mode has a partner one higher that shows the same controls but enables none.
    // SetGameSetup has just chosen the editing mode, so a player who is in a game without being
    // its host gets the partner.
    const bool onlyShown = NETFunc::game && !NETFunc::IsHost();
    window->SetMode(window->GetMode() + (onlyShown ? 1 : 0));
}

void GameEditWindow::MapDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameEditWindow *window = EditGame();
    if (action != kGameListSelect || !window)
        return;
    // The rows of the map list stand in catalogue order, so the row number is the mission's index
    // within the type. With no row selected the index is -1, no mission is found and the briefing
    // is emptied.
    ns_GameSpecs::Mission *mission = ns_GameSpecs::GetMission(
        window->SelectedRow(kMap), static_cast<ns_GameSpecs::Type>(window->SelectedRow(kType)));
    ovu_Control *briefing = window->FindControl(kBriefing);
    if (briefing)
        briefing->SetText(mission && mission->briefing ? mission->briefing : "", static_cast<unsigned long>(-1));
    auto *box = dynamic_cast<ovu_ListBox *>(briefing);
    // Back to the start, so a new briefing is shown from its top and not from where the last one
    // was scrolled to.
    if (box && box->GetVerticalRanger())
        box->GetVerticalRanger()->SetValue(0, 0);
}

void GameEditWindow::ConditionsDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameEditWindow *window = EditGame();
    // Row 0 keeps the time limit; any other answer sets it to 0, and so does -1 for no selection.
    if (action == kGameListSelect && window && window->SelectedRow(kConditions) != 0)
        window->SetRanger(kTime, 0);
}

void GameEditWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameEditWindow *window = EditGame();
    // When Accept refuses a field the window stays open with what was typed.
    if (action == kGamePress && window && window->Accept())
        if (ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr)
            screen->RemoveWindow(window->Id());
}

void GameEditWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    GameEditWindow *window = EditGame();
    if (action != kGamePress || !window)
        return;
    // In an outside launcher's lobby Cancel leaves the whole lobby rather than this window. The
    // host, while no game exists yet, first sends the ended message, because the close that
    // follows gives it no later chance.
    if (NETFunc::in3rdParty && g_gamesetup.IsLobby()) {
        if (NETFunc::IsHost() && !NETFunc::game && g_netfunc) {
            NETFunc::Message ended(kGameEndedCode, kGameLobbyTag);
            NETFunc::Send(NETFunc::GetDP(), &ended, 0, kGameLobbyTag, true);
        }
        NetShell::CloseButtonAction().Execute(nullptr, kGamePress, 0);
        return;
    }
    // Opening the editor on a new setup does not touch these rows, since SetGameSetup returns
    // early on null. Marks left by a cancelled edit would then count as the new game's barred
    // weapons.
    if (ovu_ListBox *weapons = ns_ListOf(window->FindControl(kWeapons)))
        for (long i = 0; i < kWeaponCount; ++i)
            weapons->DeselectItem(i);
    // A setup made by the editor is dropped, so the next opening starts from a fresh one. A saved
    // record belongs to the list and is not freed here.
    if (window->m_createdHere)
        window->ForgetOwnSetup();
    if (ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr)
        screen->RemoveWindow(window->Id());
}

GameEditWindow::GameEditWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kGameEditBlock), 0, kLobbyWindowType)
{
    m_noGameNameString = new ns_String("strings.system.nogamename");
    m_noMissionString = new ns_String("strings.system.nomission");
    m_noThreatString = new ns_String("strings.system.nothreat");
    m_noDuelString = new ns_String("strings.system.noduel");
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

GameEditWindow::~GameEditWindow()
{
    for (unsigned long index : {kMap, kType, kConditions, kWeapons})
        if (ovu_ListBox *list = ns_ListOf(FindControl(index)))
            list->RemoveItems(1);
    delete m_noGameNameString;
    delete m_noMissionString;
    delete m_noThreatString;
    delete m_noDuelString;
    // Frees only a setup the editor made itself; one handed to Open belongs to its caller.
    ForgetOwnSetup();
}

OVU_ERRCODE GameEditWindow::InitCommon()
{
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE GameEditWindow::AddRows(unsigned long index, const char *itemBlock, const char *table, int count)
{
    ovu_ListBox *list = ns_ListOf(FindControl(index));
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_StringTable texts(&err, const_cast<char *>(table));
    // A string table that failed is reported with its own error, a missing list as a general
    // failure.
    if (err != OVU_ERRCODE_SUCCESS || !list)
        return err != OVU_ERRCODE_SUCCESS ? err : OVU_ERRCODE_FAILED;
    for (int i = 0; i < count; ++i) {
        auto *item = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>(itemBlock));
        if (err != OVU_ERRCODE_SUCCESS) {
            delete item;
            return err;
        }
        const char *text = texts.GetString(i);
        // A text the table lacks still gives a row, an empty one: the row numbers are used as
        // values, and leaving one out would shift those after it.
        item->SetText(text ? text : "", static_cast<unsigned long>(-1));
        // For a drop-down the row is added through the drop-down itself and not through the list
        // found above.
        if (auto *dropDown = dynamic_cast<ovu_DropDown *>(FindControl(index)))
            dropDown->AddItem(item);
        else
            list->AddItem(item);
        ovu_Ldl::Remove(item);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE GameEditWindow::CreateControls()
{
    static const ns_Part kParts[] = {
        {kChat, "gameeditwindow.chatbox", NS_PART_CHAT},
        {kTitle, "gameeditwindow.titlestatictext", NS_PART_STATIC},
        {kNameTitle, "gameeditwindow.gamenamestatictext", NS_PART_STATIC},
        {kName, "gameeditwindow.gamenametextfield", NS_PART_FIELD},
        {kPasswordTitle, "gameeditwindow.passwordstatictext", NS_PART_STATIC},
        {kPassword, "gameeditwindow.passwordtextfield", NS_PART_FIELD},
        {kMapTitle, "gameeditwindow.mapstatictext", NS_PART_STATIC},
        {kMap, "gameeditwindow.mapdropdown", NS_PART_DROPDOWN},
        {kThreatTitle, "gameeditwindow.threatstatictext", NS_PART_STATIC},
        {kThreat, "gameeditwindow.threattextfield", NS_PART_FIELD},
        {kScoreTitle, "gameeditwindow.scorestatictext", NS_PART_STATIC},
        {kScore, "gameeditwindow.scoretextfield", NS_PART_FIELD},
        {kPlayersTitle, "gameeditwindow.playersstatictext", NS_PART_STATIC},
        {kPlayers, "gameeditwindow.playersrangerbutton", NS_PART_RANGER},
        {kTimeTitle, "gameeditwindow.timestatictext", NS_PART_STATIC},
        {kTime, "gameeditwindow.timerangerbutton", NS_PART_RANGER},
        {kCaptureTitle, "gameeditwindow.capturestatictext", NS_PART_STATIC},
        {kKillTitle, "gameeditwindow.killstatictext", NS_PART_STATIC},
        {kKill, "gameeditwindow.killrangerbutton", NS_PART_RANGER},
        {kLivesTitle, "gameeditwindow.livesstatictext", NS_PART_STATIC},
        {kLives, "gameeditwindow.livesrangerbutton", NS_PART_RANGER},
        {kFriendlyFireTitle, "gameeditwindow.friendlyfirestatictext", NS_PART_STATIC},
        {kFriendlyFire, "gameeditwindow.friendlyfirerangerbutton", NS_PART_RANGER},
        {kStockTitle, "gameeditwindow.stockstatictext", NS_PART_STATIC},
        {kStock, "gameeditwindow.stockrangerbutton", NS_PART_RANGER},
        {kDifficulty, "gameeditwindow.difficultyranger", NS_PART_STRING_RANGER},
        {kTypeTitle, "gameeditwindow.typestatictext", NS_PART_STATIC},
        {kType, "gameeditwindow.typedropdown", NS_PART_DROPDOWN},
        {kLaunchTitle, "gameeditwindow.launchstatictext", NS_PART_STATIC},
        {kLaunch, "gameeditwindow.launchrangerbutton", NS_PART_RANGER},
        {kWeaponsTitle, "gameeditwindow.weaponsstatictext", NS_PART_STATIC},
        {kWeapons, "gameeditwindow.weaponslistbox", NS_PART_LIST},
        {kConditionsTitle, "gameeditwindow.conditionsstatictext", NS_PART_STATIC},
        {kConditions, "gameeditwindow.conditionsdropdown", NS_PART_DROPDOWN},
        {kBriefingTitle, "gameeditwindow.briefingstatictext", NS_PART_STATIC},
        {kBriefing, "gameeditwindow.briefingtextbox", NS_PART_TEXTBOX},
        {kOk, "gameeditwindow.okbutton", NS_PART_BUTTON},
        {kCancel, "gameeditwindow.cancelbutton", NS_PART_BUTTON},
    };
    OVU_ERRCODE err = ns_MakeParts(kParts, m_controls);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The launch follows the game type (nf_GameSetup::SetType): the ranger
    // is never used, and its label, which would name nothing, goes with it.
    ns_ShowControl(m_controls[kLaunch], false);
    ns_ShowControl(m_controls[kLaunchTitle], false);
    // Several rows can be selected because the selected ones are the weapons the game forbids; see
    // TakeWeapons.
    if (ovu_ListBox *weapons = ns_ListOf(m_controls[kWeapons]))
        weapons->SetMultiSelect(1);
    // Row numbers serve directly as values: the type row is the game type 0 to 4, the weapon row
    // the weapon's number, and the condition row the victory condition 0 to 2. The string tables
    // must keep that order.
    err = AddRows(kType, "gameeditwindow.typedropdown.item", "host.types", ns_GameSpecs::TYPE_COUNT);
    if (err == OVU_ERRCODE_SUCCESS)
        err = AddRows(kWeapons, "gameeditwindow.weaponslistbox.item", "host.weapons", kWeaponCount);
    if (err == OVU_ERRCODE_SUCCESS)
        err = AddRows(kConditions, "gameeditwindow.conditionsdropdown.item", "host.victoryconditions", 3);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kGameEditBlock));
    if (!ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kType], new TypeDropDownAction()) ||
        !ns_Attach(m_controls[kMap], new MapDropDownAction()) ||
        !ns_Attach(m_controls[kConditions], new ConditionsDropDownAction()))
        return OVU_ERRCODE_NOMEMORY;
    SetStronglyModal(1);
    return OVU_ERRCODE_SUCCESS;
}

// Answers -1 when the control is missing or is no list, which GetMission in turn answers with
// null.
long GameEditWindow::SelectedRow(unsigned long index) const
{
    ovu_ListBox *list = ns_ListOf(FindControl(index));
    return list ? list->GetSelectedItemIndex() : -1;
}

void GameEditWindow::SelectRow(unsigned long index, long row)
{
    ovu_ListBox *list = ns_ListOf(FindControl(index));
    // A row out of range is ignored and the selection stays as it is, so callers may pass the -1
    // of a failed lookup.
    if (list && row >= 0 && row < list->NumItems())
        list->SelectItem(row);
}

mt7_RangerButton *GameEditWindow::Ranger(unsigned long index) const
{
    return dynamic_cast<mt7_RangerButton *>(FindControl(index));
}

long GameEditWindow::RangerValue(unsigned long index) const
{
    // A missing ranger reads as 0, the same as one standing at 0.
    return Ranger(index) ? Ranger(index)->GetValue() : 0;
}

void GameEditWindow::SetRanger(unsigned long index, long value)
{
    if (mt7_RangerButton *ranger = Ranger(index))
        ranger->SetValue(value);
}

void GameEditWindow::ShowPair(unsigned long title, unsigned long control, bool on)
{
    ns_ShowControl(FindControl(title), on);
    ns_ShowControl(FindControl(control), on);
}

// Types 1 and 2 share the melee mode: type 1 falls under the default as type 2 does, and
// SetGameSetup tells them apart by showing the score field for type 2.
int GameEditWindow::ModeOf(ns_GameSpecs::Type type)
{
    switch (type) {
    case 0: return kDuel;
    case 3: return kTeamBattle;
    case 4: return kCaptureFlag;
    default: return kMelee;
    }
}

void GameEditWindow::Open(nf_GameSetup *setup, int mode)
{
    GameEditWindow *window = EditGame();
    // Without a window or a current screen nothing is changed, neither the mode nor the setup.
    ovu_Screen *screen = g_netshell && window ? g_netshell->GetCurrentScreen() : nullptr;
    if (!screen)
        return;
    // The order matters: the setup's own type may replace this mode, and both must be in place
    // before the window is added, because SetParent fills the fields from them.
    window->SetMode(mode);
    window->SetGameSetup(setup);
    screen->AddWindow(window, 1);
}

void GameEditWindow::ForgetOwnSetup()
{
    // The setup being edited may be the one freed below, so the pointer is cleared first and does
    // not outlive it.
    if (m_gameSetup == m_ownSetup)
        m_gameSetup = nullptr;
    delete m_ownSetup;
    m_ownSetup = nullptr;
}

void GameEditWindow::SetGameSetup(nf_GameSetup *setup)
{
    // The type drop-down passes the current setup in again. When that is the editor's own it must
    // survive; any other setup, null included, ends the own one.
    if (setup != m_ownSetup)
        ForgetOwnSetup();
    m_gameSetup = setup;
    if (!setup)
        return;
    const ns_GameSpecs::Type type = setup->GetType();
    SetType(type);
    if (ovu_ListBox *weapons = ns_ListOf(FindControl(kWeapons))) {
        for (int i = 0; i < kWeaponCount; ++i) {
            // The marks are reversed: a weapon the setup allows is deselected and one it forbids
            // is selected, which TakeWeapons reads back the same way.
            if (setup->IsValidWeapon(i))
                weapons->DeselectItem(static_cast<long>(i));
            else
                weapons->SelectItem(static_cast<long>(i));
        }
    }
    if (type >= 0 && type < ns_GameSpecs::TYPE_COUNT)
        SetMode(ModeOf(type));
    // These two pairs depend on the type and not on the mode: the score is shown for types 2 and
    // 4, the lives for type 3. The mode alone could not tell type 2 from type 1.
    ShowPair(kScoreTitle, kScore, type == 2 || type == 4);
    ShowPair(kLivesTitle, kLives, type == 3);
}

// Refills the map list with the missions of a type and leaves the setup itself alone. An invalid
// type leaves the list empty with nothing selected.
void GameEditWindow::SetType(ns_GameSpecs::Type type)
{
    ovu_DropDown *maps = dynamic_cast<ovu_DropDown *>(FindControl(kMap));
    if (!maps || !maps->GetListBox())
        return;
    maps->GetListBox()->RemoveItems(1);
    maps->SetSelectedItem(-1);
    if (type < 0 || type >= ns_GameSpecs::TYPE_COUNT)
        return;
    // Counts up until GetMission answers null. One row per mission in catalogue order is what lets
    // other methods use a map row as a mission index, so nothing may be sorted or left out here.
    for (long i = 0;; ++i) {
        ns_GameSpecs::Mission *mission = ns_GameSpecs::GetMission(i, type);
        if (!mission)
            return;
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *item = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>(kMapItemBlock));
        // A row that cannot be made ends the filling; the rows before it stay and still match
        // their indexes.
        if (err != OVU_ERRCODE_SUCCESS) {
            delete item;
            return;
        }
        item->SetText(mission->name.text, static_cast<unsigned long>(-1));
        maps->AddItem(item);
        ovu_Ldl::Remove(item);
    }
}

void GameEditWindow::SetMode(int mode)
{
    m_mode = mode;
    const bool edits = mode == kMelee || mode == kTeamBattle || mode == kCaptureFlag || mode == kDuel;
    // Name, threat, password, type and stock can be changed only before a game exists. Map,
    // weapons, limits and the other controls enabled below stay open to an editing mode during a
    // game too.
    const bool outsideGame = edits && !NETFunc::game;
    for (unsigned long index : {kName, kThreat, kPassword, kType, kStock})
        ns_EnableControl(FindControl(index), outsideGame);
    // The number of players is also locked under an outside launcher.
    ns_EnableControl(FindControl(kPlayers), outsideGame && !NETFunc::in3rdParty);
    for (unsigned long index : {kScore, kTime, kKill, kLives, kFriendlyFire, kDifficulty, kMap, kWeapons, kConditions})
        ns_EnableControl(FindControl(index), edits);
    if (mt7_RangerButton *players = Ranger(kPlayers))
        players->SetMaximum(kPlayersMaximum);
    ShowPair(kPlayersTitle, kPlayers, true);
    // Hidden first, then shown again below for the two team modes, so an unknown mode, which
    // returns early, leaves it hidden.
    ShowPair(kFriendlyFireTitle, kFriendlyFire, false);
    // Clearing the lowest bit joins an editing mode with its display-only partner: 7 becomes 6,
    // and 6 stays 6. What is shown depends on this pair, what is enabled on the exact mode.
    const int pair = mode & ~1;
    if (pair != kMelee && pair != kTeamBattle && pair != kCaptureFlag && pair != kDuel)
        return;
    const bool duel = pair == kDuel;
    ShowPair(kThreatTitle, kThreat, true);
    ns_ShowControl(FindControl(kDifficulty), false);
    if (!duel)
        ShowPair(kTimeTitle, kTime, true);
    ns_ShowControl(FindControl(kCaptureTitle), pair == kCaptureFlag);
    // Capture the flag uses the same ranger as the kill limit and only swaps the label: the
    // capture title stands in for the kill title.
    ns_ShowControl(FindControl(kKillTitle), pair == kMelee || pair == kTeamBattle);
    ns_ShowControl(FindControl(kKill), !duel);
    ShowPair(kStockTitle, kStock, !duel);
    ShowPair(kConditionsTitle, kConditions, duel);
    ShowPair(kFriendlyFireTitle, kFriendlyFire, pair == kTeamBattle || pair == kCaptureFlag);
    ShowPair(kPlayersTitle, kPlayers, !duel);
}

OVU_ERRCODE GameEditWindow::SetParent(ovu_Region *parent)
{
    const OVU_ERRCODE result = ovu_Region::SetParent(parent);
    // A null parent means the window is being taken away, so there is nothing to fill.
    if (!parent)
        return result;
    if (mt7_TextField *name = dynamic_cast<mt7_TextField *>(FindControl(kName)))
        name->SetKeyboardFocus();
    // Decided before a setup is made below. It is also true for an own setup kept from an earlier
    // opening, and Accept uses it to choose between opening a new game and changing an existing
    // one.
    m_createdHere = !m_gameSetup || m_gameSetup == m_ownSetup;
    if (!m_gameSetup) {
        m_ownSetup = new nf_GameSetup();
        m_gameSetup = m_ownSetup;
        const int pair = m_mode & ~1;
        // The reverse of ModeOf, so that the new setup's type agrees with the controls already
        // shown. Melee stands for two types and gives type 1.
        if (pair == kTeamBattle || pair == kCaptureFlag || pair == kDuel || pair == kMelee)
            m_gameSetup->SetType(pair == kTeamBattle ? 3 : pair == kCaptureFlag ? 4 : pair == kDuel ? 0 : 1);
    }
    nf_GameSetup *setup = m_gameSetup;
    const ns_GameSpecs::Type type = setup->GetType();
    if (type >= 0)
        SelectRow(kType, type);
    if (ovu_Control *name = FindControl(kName))
        name->SetText(setup->GetName(), static_cast<unsigned long>(-1));
    if (ovu_Control *password = FindControl(kPassword))
        password->SetText(setup->GetOwnPassword(), static_cast<unsigned long>(-1));
    // The map list must hold this type's missions before a row is chosen, since GetMissionIndex
    // answers with a position among them. A mission the catalogue lacks gives -1 and leaves no map
    // selected.
    SetType(type);
    SelectRow(kMap, ns_GameSpecs::GetMissionIndex(setup->GetFileCRC(), type));
    if (auto *threat = dynamic_cast<mt7_TextField *>(FindControl(kThreat)))
        threat->SetNumText(setup->GetMaxPlayerThreat());
    if (auto *score = dynamic_cast<mt7_TextField *>(FindControl(kScore)))
        score->SetNumText(setup->GetScoreLimit());
    SelectRow(kConditions, setup->GetVictoryCondition());
    SetRanger(kPlayers, setup->GetMaxPlayers());
    SetRanger(kTime, setup->GetTimeLimit());
    SetRanger(kKill, setup->GetKillLimit());
    SetRanger(kLives, setup->GetLives());
    // Reversed: 0 stands for stock vehicles only and 1 for others too. Accept reads it back the
    // same way.
    SetRanger(kStock, setup->GetStockVehiclesOnly() ? 0 : 1);
    SetRanger(kFriendlyFire, setup->IsFriendlyFire() ? 1 : 0);
    return result;
}

void GameEditWindow::TakeWeapons()
{
    ovu_ListBox *weapons = ns_ListOf(FindControl(kWeapons));
    if (!m_gameSetup)
        return;
    // Every weapon is allowed first and the selected ones are then forbidden, so a mark removed
    // since the last time does not linger. With no selection all stay allowed.
    for (int i = 0; i < kWeaponCount; ++i)
        m_gameSetup->SetValidWeapon(i, true);
    if (!weapons || !weapons->GetSelectedList())
        return;
    for (auto *row = weapons->GetSelectedList()->GetHead(); row; row = row->next)
        if (row->element >= 0 && row->element < kWeaponCount)
            m_gameSetup->SetValidWeapon(static_cast<int>(row->element), false);
}

// Shows the message when there is a library and a text for it; Accept refuses the input in any
// case.
void GameEditWindow::Refuse(ns_String *text)
{
    if (g_netfunc && text && text->GetString())
        g_netfunc->PushErrorMessage(text->GetString());
}

bool GameEditWindow::Accept()
{
    // The tests down to the duel's come before the first change to the setup, so a refused entry
    // leaves it as it was.
    const std::string name = FieldText(this, kName);
    const std::string password = FieldText(this, kPassword);
    const long typeRow = SelectedRow(kType);
    const ns_GameSpecs::Type type = static_cast<ns_GameSpecs::Type>(typeRow);
    // A blank name tells the game from no other in the list.
    if (Text_Blank(name.c_str())) {
        Refuse(m_noGameNameString);
        return false;
    }
    // The field's Latin-1 text is turned into UTF-8 for this test only; the setup gets the
    // password as typed.
    if (!Text_Chat_Printable(Text_Utf8_Of_Latin1(password.c_str()).c_str())) {
        ns_String text(kBadGamePasswordBlock);
        Refuse(&text);
        return false;
    }
    const int threat = ReadNumber(this, kThreat);
    ns_GameSpecs::Mission *mission = ns_GameSpecs::GetMission(SelectedRow(kMap), type);
    if (!mission || !mission->fileName[0]) {
        Refuse(m_noMissionString);
        return false;
    }
    // Catches a typed 0 and also a text that does not begin with a number, which reads as 0.
    if (threat == 0) {
        Refuse(m_noThreatString);
        return false;
    }
    int players = static_cast<int>(RangerValue(kPlayers));
    // A duel has two players whatever the ranger says: with 8 there, the game gets 2. Under an
    // outside launcher, where the ranger is locked, a number other than 2 is refused instead.
    if (type == 0) {
        if (NETFunc::in3rdParty && players != kDuelPlayers) {
            Refuse(m_noDuelString);
            return false;
        }
        players = kDuelPlayers;
    }
    if (!m_gameSetup)
        return true;
    // A display-only mode is none of these four, so OK then changes nothing and just closes the
    // window.
    const bool edits = m_mode == kMelee || m_mode == kTeamBattle || m_mode == kCaptureFlag || m_mode == kDuel;
    if (!edits)
        return true;
    // Only a duel has a victory condition of its own choosing; other modes get 0. A duel with no
    // row selected gives -1, which is stored as 0 below.
    const int condition = m_mode == kDuel ? static_cast<int>(SelectedRow(kConditions)) : 0;
    TakeWeapons();
    nf_GameSetup *setup = m_gameSetup;
    // Once a game exists its lobby flag and its groups stay as they are.
    if (!NETFunc::game) {
        setup->SetLobby(false);
        setup->SetGroups(m_mode == kTeamBattle || m_mode == kCaptureFlag || m_mode == kDuel ? kTeamGroups : 0);
        // The session the player is in is the game now, with its teams.
        if (NETFunc::Session *session = g_netfunc ? g_netfunc->GetSession() : nullptr) {
            session->SetLobby(false);
            session->SetGroups(setup->GetGroups());
        }
    }
    setup->SetName(name.c_str());
    setup->SetPassword(password.c_str());
    // The type first: the mission is looked up among the missions of the
    // setup's type.
    setup->SetType(type);
    setup->SetFileCRC(static_cast<long>(mission->crc));
    setup->SetVictoryCondition(condition < 0 ? 0 : condition);
    setup->SetMaxPlayerThreat(threat);
    setup->SetSize(static_cast<int16_t>(players));
    setup->SetScoreLimit(ReadNumber(this, kScore));
    setup->SetTimeLimit(static_cast<int>(RangerValue(kTime)));
    setup->SetKillLimit(static_cast<int>(RangerValue(kKill)));
    // Only type 3 shows the lives, so for other types whatever the hidden ranger holds is dropped.
    setup->SetLives(type == 3 ? static_cast<int>(RangerValue(kLives)) : 0);
    setup->SetStockVehiclesOnly(RangerValue(kStock) == 0);
    setup->SetFriendlyFire(RangerValue(kFriendlyFire) != 0);
    // Packed after the last value is set and before the setup is stored, so the packed form holds
    // the new values.
    setup->Pack();
    GameSelectWindow *select = SelectGames();
    ns_GameSetupListBox *games = select ? select->Games() : nullptr;
    if (m_createdHere) {
        if (games) {
            games->Store(setup);
            // The row must be selected before the press, because the selection window's OK opens
            // whichever game is selected. Store may have given the setup its key just before, and
            // FindItem looks for the row of that setup.
            if (ovu_Item *row = games->FindItem(setup))
                games->SelectItem(row);
            ns_PressButton(select->FindControl(GameSelectWindow::kOk));
        }
        return true;
    }
    // An existing setup is written back only when the list already shows it; one that is not in
    // the saved list is not added by editing.
    if (games && games->FindItem(setup))
        games->Store(setup);
    // Only the host passes the changes on, and the library is given the setup here only while no
    // game exists yet.
    if (NETFunc::IsHost()) {
        if (!NETFunc::game && g_netfunc)
            g_netfunc->SetGameSetup(setup);
        setup->Update();
    }
    return true;
}
