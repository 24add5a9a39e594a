/*
 * Lets the player choose, make, edit and delete a profile, and enters the lobby with the chosen
 * one. The button actions hold no window pointer: they look the window up by its id at each click
 * and do nothing when it is absent. Open() gives the editor a record and a mode before adding it
 * to the screen, and its SetParent() makes a blank record when none was given. Accept() writes the
 * fields back into that record. For a new profile it also stores and selects the row and presses
 * the list window's OK, which copies the profile into g_playersetup and connects.
 */
#include "shell/netshell/player_windows.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/window_parts.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const char kSelectBlock[] = "playerselectwindow";
const char kEditBlock[] = "playereditwindow";
const char kDeleteQuestionBlock[] = "delplayermsgdialogboxwindow";
const char kProfileListBlock[] = "playerselectwindow.playernamelistbox";
const char kGearItemBlock[] = "playereditwindow.playergeardropdown.item";
const char kMaxThreatText[] = "strings.system.maxthreat";
const unsigned long kProfileButtonReleased = 3;
// Screens and windows are numbered separately: the lobby is screen 4 here, while its window has id
// 6 in the next enum.
enum { kProfileConnectionScreen = 0, kProfileServerScreen = 1, kProfileLobbyScreen = 4 };
enum { kSelectWindowId = 2, kEditWindowId = 3, kProfileLobbyWindowId = 6 };
// The transport type of our servers: back to their list on Cancel.
const int kServerTransport = 1;
// The lobby's own messages carry this tag, and are sent with it.
const uint16_t kLobbyTag = 0xFA01;
const uint16_t kSetMaxThreat = 0x0273;

// Null when the lobby has no such window, so callers test the result before use.
PlayerSelectWindow *SelectWindow()
{
    return ns_LobbyWindow<PlayerSelectWindow>(kSelectWindowId);
}

PlayerEditWindow *EditWindow()
{
    return ns_LobbyWindow<PlayerEditWindow>(kEditWindowId);
}

// Gives null for a missing window, a missing control, or a control that is not a text field, since
// dynamic_cast passes null through. One test by the caller covers all three.
mt7_TextField *FieldOf(const ns_Window *window, unsigned long index)
{
    return window ? dynamic_cast<mt7_TextField *>(window->FindControl(index)) : nullptr;
}

// Takes a window off the lobby's current screen (and so off the UI).
void CloseOnCurrentScreen(ns_Window *window)
{
    ovu_Screen *screen = g_netshell && window ? g_netshell->GetCurrentScreen() : nullptr;
    if (screen)
        screen->RemoveWindow(window->Id());
}

}  // namespace

// ---- the profile list ----------------------------------------------------------------

void PlayerSelectWindow::PlayerListBoxAction::Execute(ovu_Control *control, unsigned long action,
                                                      unsigned long data)
{
    ns_ChooseFromList(SelectWindow(), control, action, data, kOk);
}

void PlayerSelectWindow::NewButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    if (action != kProfileButtonReleased || !window || !window->Profiles())
        return;
    if (ovu_Item *selected = window->Profiles()->GetSelectedItem())
        window->Profiles()->DeselectItem(selected);
    // The null record makes the editor build a blank one in its SetParent(), which also marks it
    // as new.
    PlayerEditWindow::Open(nullptr, PlayerEditWindow::kOwnProfile);
}

// The editor receives the pointer that the list returned, not a copy, so what Accept() writes goes
// straight into that record.
void PlayerSelectWindow::EditButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    nf_PlayerSetup *profile = window ? window->SelectedProfile() : nullptr;
    if (action == kProfileButtonReleased && profile)
        PlayerEditWindow::Open(profile, PlayerEditWindow::kOwnProfile);
}

// Only asks the question. The removal is in the Yes action, and nothing is asked while no profile
// is selected.
void PlayerSelectWindow::DeleteButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    if (action == kProfileButtonReleased && window && window->SelectedProfile() && window->m_delPlayerMsgDialog)
        window->m_delPlayerMsgDialog->PopUp();
}

void PlayerSelectWindow::DelYesButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    if (action != kProfileButtonReleased || !window)
        return;
    // The selection is read again when the question is answered, not remembered from the Delete
    // click. After RemoveRecord() the pointer must not be used any more; Update() then sets the
    // buttons for whatever is selected now.
    if (nf_PlayerSetup *profile = window->SelectedProfile()) {
        window->Profiles()->RemoveRecord(profile);
        window->Update();
    }
    // The question closes even when there was no profile left to remove.
    if (window->m_delPlayerMsgDialog)
        window->m_delPlayerMsgDialog->PopDown(nullptr, 0);
}

void PlayerSelectWindow::DelNoButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    if (action == kProfileButtonReleased && window && window->m_delPlayerMsgDialog)
        window->m_delPlayerMsgDialog->PopDown(nullptr, 0);
}

void PlayerSelectWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerSelectWindow *window = SelectWindow();
    nf_PlayerSetup *profile = window ? window->SelectedProfile() : nullptr;
    if (action != kProfileButtonReleased || !profile || !g_netfunc || !g_netshell)
        return;
    // A profile enters the lobby without threat values and without a variant.
    nf_PlayerSetup chosen(*profile);
    // The three setters below work on g_playersetup, an object separate from the listed profile,
    // so the profile keeps the maximum threat, threat and variant it was saved with.
    g_playersetup = chosen;
    g_playersetup.SetMaxThreat(0);
    g_playersetup.SetThreat(0);
    g_playersetup.SetVariantName("");
    g_netshell->PlayAs(profile->GetName());
    // The library is given the finished setup before Connect(), so the connection does not start
    // with the setup of an earlier choice.
    g_netfunc->SetPlayerSetup(&g_playersetup);
    g_netfunc->Connect();
    g_netshell->GotoScreen(kProfileLobbyScreen);
    // The lobby window is looked up after the screen change, and its refresh is skipped when it
    // cannot be found.
    if (auto *lobby = ns_LobbyWindow<LobbyWindow>(kProfileLobbyWindowId)) {
        lobby->Update(false, 0);
        lobby->SetEnteringLobby();
    }
}

// Drops the connection, then picks the screen by transport type: type 1 goes back to the server
// list on screen 1, other types to the connection screen 0.
void PlayerSelectWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kProfileButtonReleased || !g_netfunc || !g_netshell)
        return;
    g_netfunc->Disconnect();
    const bool toServers = g_netfunc->GetTransportSetup()->GetType() == kServerTransport;
    g_netshell->GotoScreen(toServers ? kProfileServerScreen : kProfileConnectionScreen);
}

// Each step runs only if the one before it succeeded, so *err holds the first failure. The caller
// has to check it before using the window.
PlayerSelectWindow::PlayerSelectWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kSelectBlock), 0, kLobbyWindowType)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

PlayerSelectWindow::~PlayerSelectWindow()
{
    // The shell keeps a bare pointer to this list box, so it is cleared before the list goes. The
    // comparison leaves a list registered by another window in place, and the saved games list is
    // passed back unchanged because the call sets both.
    if (g_netshell && Profiles() && g_netshell->SavedPlayers() == Profiles())
        g_netshell->SetSavedLists(nullptr, g_netshell->SavedGames());
    // The dialog goes before the two actions it was given. Deleting null does nothing, so a window
    // whose construction stopped early passes through here as well.
    delete m_delPlayerMsgDialog;
    delete m_delActions[0];
    delete m_delActions[1];
}

OVU_ERRCODE PlayerSelectWindow::InitCommon()
{
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // Made before CreateControls(), which hands this array to the question dialog. The order
    // matters: Yes is button 0 and No is button 1.
    m_delActions[0] = new DelYesButtonAction();
    m_delActions[1] = new DelNoButtonAction();
    return m_delActions[0] && m_delActions[1] ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE PlayerSelectWindow::CreateControls()
{
    OVU_ERRCODE err = ns_MakeControl({kTitle, "playerselectwindow.titlestatictext", NS_PART_STATIC},
                                     &m_controls[kTitle]);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    auto *profiles = new ns_PlayerSetupListBox(&err, ovu_UniqueId(), const_cast<char *>(kProfileListBlock),
                                               nullptr, nullptr, kProfileFile);
    // Entered in the control table before the error is tested, so that a list that failed to build
    // is still reachable through the window and not lost on the early return.
    m_controls[kPlayerList] = profiles;
    if (!profiles)
        return OVU_ERRCODE_NOMEMORY;
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    profiles->SetForceSelect(1);
    // The lobby shell saves this list when its screens go, and finds the
    // profiles of network players in it.
    if (g_netshell)
        g_netshell->SetSavedLists(profiles, g_netshell->SavedGames());
    static const ns_Part kButtons[] = {
        {kNew, "playerselectwindow.newbutton", NS_PART_BUTTON},
        {kEdit, "playerselectwindow.editbutton", NS_PART_BUTTON},
        {kDelete, "playerselectwindow.deletebutton", NS_PART_BUTTON},
        {kOk, "playerselectwindow.okbutton", NS_PART_BUTTON},
        {kCancel, "playerselectwindow.cancelbutton", NS_PART_BUTTON},
    };
    err = ns_MakeParts(kButtons, m_controls);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // A question that cannot be built only leaves Delete without effect.
    OVU_ERRCODE questionErr = OVU_ERRCODE_SUCCESS;
    m_delPlayerMsgDialog = new DialogBoxWindow(&questionErr, const_cast<char *>(kDeleteQuestionBlock), m_delActions);
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kSelectBlock));
    // The chain stops at the first action that cannot be attached, and the window then reports
    // failure as a whole.
    if (!ns_Attach(m_controls[kPlayerList], new PlayerListBoxAction()) ||
        !ns_Attach(m_controls[kNew], new NewButtonAction()) ||
        !ns_Attach(m_controls[kEdit], new EditButtonAction()) ||
        !ns_Attach(m_controls[kDelete], new DeleteButtonAction()) ||
        !ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()))
        return OVU_ERRCODE_NOMEMORY;
    // Gives OK, Edit and Delete their first state from the selection the list has after loading.
    Update();
    return OVU_ERRCODE_SUCCESS;
}

// Null until the list box exists, which is why the destructor and the actions test it even on a
// window that was found.
ns_PlayerSetupListBox *PlayerSelectWindow::Profiles() const
{
    return dynamic_cast<ns_PlayerSetupListBox *>(FindControl(kPlayerList));
}

nf_PlayerSetup *PlayerSelectWindow::SelectedProfile() const
{
    return Profiles() ? ns_PlayerSetupListBox::ObjectOf(Profiles()->GetSelectedItem()) : nullptr;
}

void PlayerSelectWindow::Update()
{
    const bool selected = SelectedProfile() != nullptr;
    // New and Cancel are left out on purpose of the rule: they need no selected profile.
    for (unsigned long index : {kOk, kEdit, kDelete})
        ns_EnableControl(FindControl(index), selected);
}

OVU_ERRCODE PlayerSelectWindow::SetParent(ovu_Region *parent)
{
    const OVU_ERRCODE result = ovu_Region::SetParent(parent);
    // A null parent means the window is being taken away, and then no editor may open. The base
    // class has already taken the new parent at this point.
    if (parent && Profiles() && Profiles()->m_items.empty()) {
        PlayerEditWindow::Open(nullptr, PlayerEditWindow::kOwnProfile);
        PlayerEditWindow *editor = EditWindow();
        // Open() adds the editor to the current screen. If that has not made it a child of the UI,
        // it is added here, and the GetChild() test keeps it from being added twice.
        if (editor && g_ui && !g_ui->GetChild(editor->Id()))
            g_ui->AddChild(editor);
    }
    return result;
}

OVU_ERRCODE PlayerSelectWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    // The empty handler discards what arrives, as this window reacts to no message. Only the
    // status tested next can move the player to another screen.
    ns_DrainMessages([](NETFunc::Message *) {});
    if (NETFunc::GetStatus() == NetShell::kStatusDisconnected)
        g_netshell->GotoScreen(kProfileConnectionScreen);
    return OVU_ERRCODE_SUCCESS;
}

// Without the shell there is no saved list to search, so the setup is built from the network
// player's record alone.
nf_PlayerSetup PlayerSelectWindow::GetPlayerSetup(const NETFunc::Player *player)
{
    return g_netshell ? g_netshell->PlayerSetupOf(player) : nf_PlayerSetup(player);
}

// ---- the profile editor --------------------------------------------------------------

void PlayerEditWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kProfileButtonReleased)
        CloseOnCurrentScreen(EditWindow());
}

void PlayerEditWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    PlayerEditWindow *window = EditWindow();
    // Accept() runs only on the release of the button. When it refuses, the window stays open with
    // the typed text still in its fields.
    if (action == kProfileButtonReleased && window && window->Accept())
        CloseOnCurrentScreen(window);
}

PlayerEditWindow::PlayerEditWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kEditBlock), 0, kLobbyWindowType)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
    // Made last, so it stays null if an earlier step failed; Accept() tests it before use.
    if (*err == OVU_ERRCODE_SUCCESS)
        m_maxThreatString = new ns_String(kMaxThreatText);
}

PlayerEditWindow::~PlayerEditWindow()
{
    ovu_DropDown *gears = GearDropDown();
    // The rows made by FillGears() are removed while the drop-down and its list box still exist.
    if (gears && gears->GetListBox())
        gears->GetListBox()->RemoveItems(1);
    delete m_maxThreatString;
    // Deletes only a record this window made itself. A record given by a caller is left alone.
    ForgetOwnRecord();
}

OVU_ERRCODE PlayerEditWindow::InitCommon()
{
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE PlayerEditWindow::CreateControls()
{
    static const ns_Part kParts[] = {
        {kTitle, "playereditwindow.titlestatictext", NS_PART_STATIC},
        {kNameTitle, "playereditwindow.playernamestatictext", NS_PART_STATIC},
        {kName, "playereditwindow.playernametextfield", NS_PART_FIELD},
        {kInfoTitle, "playereditwindow.playerinfostatictext", NS_PART_STATIC},
        {kInfo, "playereditwindow.playerinfotextfield", NS_PART_FIELD},
        {kThreatTitle, "playereditwindow.playerthreatstatictext", NS_PART_STATIC},
        {kThreat, "playereditwindow.playerthreattextfield", NS_PART_FIELD},
        {kOk, "playereditwindow.okbutton", NS_PART_BUTTON},
        {kCancel, "playereditwindow.cancelbutton", NS_PART_BUTTON},
        {kGearTitle, "playereditwindow.playergearstatictext", NS_PART_STATIC},
        {kGear, "playereditwindow.playergeardropdown", NS_PART_DROPDOWN},
    };
    const OVU_ERRCODE partsErr = ns_MakeParts(kParts, m_controls);
    if (partsErr != OVU_ERRCODE_SUCCESS)
        return partsErr;
    // Needs the drop-down that ns_MakeParts() has just built; without one it would return with
    // nothing filled.
    FillGears();
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kEditBlock));
    if (!ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()))
        return OVU_ERRCODE_NOMEMORY;
    SetStronglyModal(1);
    return OVU_ERRCODE_SUCCESS;
}

ovu_DropDown *PlayerEditWindow::GearDropDown() const
{
    return dynamic_cast<ovu_DropDown *>(FindControl(kGear));
}

// One item per gear of the catalogue, in its order: item i is gear i.
void PlayerEditWindow::FillGears()
{
    ovu_DropDown *gears = GearDropDown();
    if (!gears || !gears->GetListBox())
        return;
    const int count = ns_GameSpecs::GearCount();
    for (int i = 0; i < count; ++i) {
        ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(i);
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *item = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>(kGearItemBlock));
        if (err != OVU_ERRCODE_SUCCESS) {
            // The failed item never reached the list, so it is deleted here. Rows added before it
            // stay, and since the function returns nothing, the editor is still built with a
            // shorter list.
            delete item;
            mt7_log(MT7_LOG_ERROR, "lobby: the gear list of the player editor cannot be filled (%d)",
                    static_cast<int>(err));
            return;
        }
        // A missing gear still gets a row, with empty text. Skipping it would shift the later rows
        // and break the rule that item i is gear i, on which SetPlayerSetup() relies.
        item->SetText(gear ? gear->name.text : "", static_cast<unsigned long>(-1));
        gears->AddItem(item);
        ovu_Ldl::Remove(item);
    }
}

void PlayerEditWindow::ForgetOwnRecord()
{
    // The shown pointer is cleared first if it points to the record about to be deleted, so it
    // cannot dangle. A caller's record stays shown.
    if (m_playerSetup == m_ownRecord)
        m_playerSetup = nullptr;
    delete m_ownRecord;
    m_ownRecord = nullptr;
}

void PlayerEditWindow::SetPlayerSetup(nf_PlayerSetup *setup)
{
    // Passing the window's own record again keeps it, which SetParent() depends on when it refills
    // the fields. Another record, or null, deletes the own one first. With null the fields keep
    // their old text until SetParent() fills them.
    if (setup != m_ownRecord)
        ForgetOwnRecord();
    m_playerSetup = setup;
    if (!setup)
        return;
    if (mt7_TextField *name = FieldOf(this, kName))
        name->SetText(setup->GetName(), static_cast<unsigned long>(-1));
    if (mt7_TextField *info = FieldOf(this, kInfo))
        info->SetText(setup->GetDescription(), static_cast<unsigned long>(-1));
    if (mt7_TextField *threat = FieldOf(this, kThreat)) {
        // A stored maximum of 0 counts as not set, and the game's limit is shown instead. With a
        // game limit of 5000, a record holding 0 shows 5000 and one holding 1200 shows 1200.
        const long own = setup->GetMaxThreat();
        threat->SetNumText(static_cast<int>(own != 0 ? own : g_gamesetup.GetMaxPlayerThreat()));
    }
    ovu_DropDown *gears = GearDropDown();
    const long gear = setup->GetGearIndex();
    // An index outside the list leaves the selection as it was. With four gears, 0 to 3 select a
    // row, while -1 and 4 are ignored.
    if (gears && gears->GetListBox() && gear >= 0 && gear < gears->GetListBox()->NumItems())
        gears->GetListBox()->SelectItem(gear);
}

// Sets what can be changed first, then what can be seen. The gear is disabled in each mode, so it
// is for viewing only. A mode outside the enum disables all four inputs and leaves the visibility
// as it was.
void PlayerEditWindow::SetMode(int mode)
{
    m_mode = mode;
    const bool ownFields = mode == kOwnProfile || mode == kOwnAsMaster;
    const bool threat = mode == kOwnAsMaster || mode == kOtherAsMaster;
    ns_EnableControl(FindControl(kName), ownFields);
    ns_EnableControl(FindControl(kInfo), ownFields);
    ns_EnableControl(FindControl(kGear), false);
    ns_EnableControl(FindControl(kThreat), threat);
    if (mode < kOwnProfile || mode > kOwnInGame)
        return;
    // Relies on the order of the enum: modes 0 and 1 hide the gear and threat rows, modes 2 to 5
    // show them. A new mode has to be numbered with this in mind.
    const bool allRows = mode >= kOwnAsMaster;
    ns_ShowControl(FindControl(kInfoTitle), true);
    ns_ShowControl(FindControl(kInfo), true);
    for (unsigned long index : {kGearTitle, kGear, kThreatTitle, kThreat})
        ns_ShowControl(FindControl(index), allRows);
}

void PlayerEditWindow::Open(nf_PlayerSetup *setup, int mode)
{
    PlayerEditWindow *window = EditWindow();
    ovu_Screen *screen = g_netshell && window ? g_netshell->GetCurrentScreen() : nullptr;
    if (!screen)
        return;
    // Record and mode are set before AddWindow(), because SetParent() decides from the record
    // whether the profile is new. Opening with null also drops a blank record left from an earlier
    // opening, so the next one starts empty.
    window->SetPlayerSetup(setup);
    window->SetMode(mode);
    screen->AddWindow(window, 1);
}

OVU_ERRCODE PlayerEditWindow::SetParent(ovu_Region *parent)
{
    if (parent) {
        if (mt7_TextField *name = FieldOf(this, kName))
            name->SetKeyboardFocus();
        // The record made for a new profile stays new while it is shown again.
        m_isNew = m_playerSetup == nullptr || m_playerSetup == m_ownRecord;
        if (!m_playerSetup) {
            // Both pointers name the same object: m_ownRecord carries the ownership, m_playerSetup
            // says what is shown.
            m_ownRecord = new nf_PlayerSetup();
            m_playerSetup = m_ownRecord;
        }
        SetPlayerSetup(m_playerSetup);
    }
    return ovu_Region::SetParent(parent);
}

int PlayerEditWindow::ThreatLimit()
{
    const int32_t limit = g_gamesetup.GetMaxPlayerThreat();
    const int8_t groups = static_cast<int8_t>(g_gamesetup.GetGroups());
    // Without groups the game's limit applies to each player as it is, and the division below
    // would have a zero divisor.
    if (groups == 0)
        return limit;
    // 32-bit signed arithmetic truncating toward zero; a product that does
    // not fit is held at the type's end rather than wrapped.
    const int64_t whole = static_cast<int64_t>(limit) * g_gamesetup.GetMaxPlayers();
    const int64_t share = whole / groups;
    if (share > INT32_MAX)
        return INT32_MAX;
    return share < INT32_MIN ? INT32_MIN : static_cast<int>(share);
}

int PlayerEditWindow::ReadThreat(const char *text)
{
    if (!text)
        return 0;
    errno = 0;
    // strtol skips leading blanks, accepts a sign and stops at the first character that is not a
    // digit, so "abc" gives 0 and "-5" gives -5. Out of range it returns the end of long, which
    // may be wider than 32 bits; the tests below then bring the value into int range. "3000000000"
    // gives 2147483647 either way.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    return value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

bool PlayerEditWindow::Accept()
{
    mt7_TextField *nameField = FieldOf(this, kName);
    const char *name = nameField ? nameField->GetRealText() : "";
    // An empty name is refused without a message, in each mode. Both this test and the threat test
    // come before the first write, so a refusal leaves the record untouched.
    if (!m_playerSetup || !name || !*name)
        return false;
    mt7_TextField *infoField = FieldOf(this, kInfo);
    const char *info = infoField && infoField->GetRealText() ? infoField->GetRealText() : "";
    mt7_TextField *threatField = FieldOf(this, kThreat);
    const int threat = ReadThreat(threatField ? threatField->GetRealText() : nullptr);
    // Only a threat the player can edit here is held to the limit: a profile
    // saved with a captain's raised maximum keeps it in its hidden field,
    // and its name and information stay editable.
    const bool threatEdited = m_mode == kOwnAsMaster || m_mode == kOtherAsMaster;
    // A threat equal to the limit is accepted; only a higher one is refused.
    if (threatEdited && threat > ThreatLimit()) {
        if (g_netfunc && m_maxThreatString && m_maxThreatString->GetString())
            g_netfunc->PushErrorMessage(m_maxThreatString->GetString());
        return false;
    }
    if (m_mode == kOwnProfile || m_mode == kOwnAsMaster || m_mode == kOwnInGame) {
        m_playerSetup->SetName(name);
        m_playerSetup->SetDescription(info);
        // In the other two modes the threat field is not editable, so its number is not written
        // back and the record keeps its maximum.
        if (m_mode == kOwnAsMaster)
            m_playerSetup->SetMaxThreat(threat);
        PlayerSelectWindow *select = SelectWindow();
        ns_PlayerSetupListBox *profiles = select ? select->Profiles() : nullptr;
        if (m_isNew) {
            // A new profile is taken at once: stored, selected, and the
            // lobby entered with it.
            if (profiles) {
                profiles->Store(m_playerSetup);
                // The row has to be selected before OK is pressed, because the OK action takes its
                // profile from the list's selection and does nothing without one.
                if (ovu_Item *row = profiles->FindItem(m_playerSetup))
                    profiles->SelectItem(row);
                ns_PressButton(select->FindControl(PlayerSelectWindow::kOk));
            }
        } else {
            // The record shown may be one that is not in the list, and then it must not be added
            // to the saved profiles. Update() is called on it in both cases.
            if (profiles && profiles->FindItem(m_playerSetup))
                profiles->Store(m_playerSetup);
            m_playerSetup->Update();
        }
    } else if (m_mode == kOtherAsMaster) {
        // The number is packed low byte first whatever the machine's own order: 1500 is 0x05DC and
        // becomes DC 05 00 00. Shifting the unsigned copy keeps this well defined for negative
        // numbers too. Only the message carries the new threat; the shown record is not changed
        // here.
        uint8_t body[4];
        const uint32_t value = static_cast<uint32_t>(threat);
        for (int i = 0; i < 4; ++i)
            body[i] = static_cast<uint8_t>(value >> (8 * i));
        NETFunc::Message message(kSetMaxThreat, body, sizeof body, kLobbyTag);
        NETFunc::Send(NETFunc::GetDP(), &message, m_playerSetup->GetId(), kLobbyTag, true);
    }
    // The view-only modes kOtherInLobby and kOtherInGame arrive here with nothing stored, so OK
    // just closes the window.
    return true;
}
