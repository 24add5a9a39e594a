/*
 * Runs the window where a player waits between entering a lobby game and its launch. Control
 * actions write his choices into g_playersetup and publish them, while Idle pumps the library's
 * messages: g_gamesetup gets each first, then TakeMessage applies it or marks an event for Idle to
 * act on after the pump. The OK button runs CheckReady and, if nothing speaks against it,
 * StartLaunch; the launch message that comes later makes Idle prepare the session and leave the
 * lobby. The actions look the window up by its id each time, so they cope with its absence.
 */
#include "shell/netshell/launch_window.h"

#include <cstring>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/game_windows.h"
#include "shell/netshell/handover.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/netshell/playerstatswindow.h"
#include "shell/netshell/window_parts.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_textfield.h"

// True while SelectByProgram changes a selection. The camouflage and team actions test it and do
// nothing then, so that a selection made by code is not published or sent on as the player's
// choice.
bool g_setprogram = false;
// The body of this message and the next is a camouflage file name with its terminator.
const uint16_t SETTEAMCAMMO1 = NF_MSG_SETTEAMCAMMO1;
const uint16_t SETTEAMCAMMO2 = NF_MSG_SETTEAMCAMMO2;
const uint16_t SETMAXTHREAT = NF_MSG_SETMAXTHREAT;

namespace {

const char kLaunchBlock[] = "launchcreatewindow";
const unsigned long kLaunchPress = 3;
const unsigned long kLaunchListSelect = 1;
const unsigned long kLaunchRightClick = 4;
const unsigned long kLaunchClickAway = 5;
enum { kLaunchConnectScreen = 0, kLaunchLobbyScreen = 4 };
enum { kLaunchLobbyWindowId = 6, kLaunchRulesWindowId = 9, kLaunchWindowId = 11,
       kLaunchStatsWindowId = 12 };
// The window's own kinds of control: the two player lists.
enum { kPartGamePlayers = 100, kPartTeamPlayers = 101 };
// Game types whose games stay open to newcomers after a synchronous launch.
const int kOpenAfterLaunchTypes[] = {2, 4};
// Game type 0 never has teams, whatever its groups.
const int kNoTeamsType = 0;
// Rows asked of a list about a change of its selection.
const int kLaunchChangedRowsMax = 20;
const int kLaunchChatEveryone = 0, kLaunchChatTeam = 1;
// A player record's list key is a player list's when its kind byte is this.
const uint8_t kPlayerListKind = NF_KEY_PLAYER_LIST;

// Null when the lobby has no such window, so callers test the result before use.
LaunchWindow *TheLaunchWindow()
{
    return ns_LobbyWindow<LaunchWindow>(kLaunchWindowId);
}

OVU_ERRCODE MakeLaunchPart(const ns_Part &part, ovu_Control **slot)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    char *block = const_cast<char *>(part.block);
    ovu_Control *control = nullptr;
    if (part.kind == kPartGamePlayers)
        control = new ns_GPlayerListBox(&err, ovu_UniqueId(), block, nullptr, nullptr);
    else if (part.kind == kPartTeamPlayers)
        control = new ns_TGPlayerListBox(&err, ovu_UniqueId(), block, nullptr, nullptr);
    else
        return ns_MakeControl(part, slot);
    *slot = control;
    // The slot is filled even when the constructor reported an error, so a half-made control is
    // still found in the window's table.
    return control ? err : OVU_ERRCODE_NOMEMORY;
}

void LaunchPopDown(DialogBoxWindow *dialog)
{
    if (dialog)
        dialog->PopDown(nullptr, 0);
}

// Never returns null, so the result can go straight to the message functions.
const char *LaunchTextOf(const ns_String *text)
{
    return text && text->GetString() ? text->GetString() : "";
}

// The text of a drop-down's selected entry, or the empty text.
const char *SelectedEntryText(ovu_DropDown *dropDown)
{
    ovu_ListBox *list = dropDown ? dropDown->GetListBox() : nullptr;
    ovu_Item *item = list ? list->GetItemByIndex(list->GetSelectedItemIndex()) : nullptr;
    return item && item->GetText() ? item->GetText() : "";
}

// The local player's setup to the library and the saved list, packed as it
// stands (the library sends the packet it is given). The library fills the
// record's player part from its own record of the local player; the team
// and captaincy the window holds for him stay.
void PublishPlayer()
{
    if (!g_netshell)
        return;
    g_playersetup.PackRecord();
    // The library call below overwrites both values in the record. If the window holds team 2
    // while the library still has 1, the record reads 1 after the call and the saved 2 is put
    // back.
    const char group = g_playersetup.GetGroup();
    const bool captain = g_playersetup.IsGroupMaster();
    g_netshell->UpdatePlayerSetup(&g_playersetup);
    g_playersetup.SetGroup(group);
    g_playersetup.SetGroupMaster(captain);
    // The record went out with the server's team: the window's own choice
    // travels on its own request.
    if (g_netfunc)
        g_netfunc->SetOwnTeam(group, captain);
}

// A 32-bit signed result as two's complement arithmetic gives it.
int32_t Wrap32(int64_t value)
{
    // The value passes through unsigned types because signed overflow is undefined. 2147483648
    // becomes -2147483648, and a value that fits in 32 bits stays the same.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// A player's limit: his own maximum threat, or the game's when he has none.
int32_t ThreatLimitOf(const nf_PlayerSetup &player, int32_t gameLimit)
{
    // Zero stands for no limit of his own: with a game limit of 50, an own limit of 0 gives 50 and
    // one of 70 gives 70.
    const long own = player.GetMaxThreat();
    return own ? static_cast<int32_t>(own) : gameLimit;
}

// The zero-terminated text a message body holds, or null when the body
// holds no terminator.
const char *BodyText(NETFunc::Message *message)
{
    // The size is checked before the search, so memchr never runs past the largest possible body.
    // The text ends at the first zero byte, which may come before the end of the body.
    const uint32_t size = message->GetBodySize();
    const uint8_t *body = message->GetBody();
    if (size == 0 || size > NF_BODY_MAX || !std::memchr(body, 0, size))
        return nullptr;
    return reinterpret_cast<const char *>(body);
}

bool IsOpenAfterLaunch(int type)
{
    for (int open : kOpenAfterLaunchTypes)
        if (type == open)
            return true;
    return false;
}

template <class L>
void EmptyPlayerList(L *list)
{
    // A list that is already empty is left alone.
    if (list && !list->m_items.empty()) {
        list->Destroy();
        list->Free_Items();
    }
}

const std::vector<NETFunc::Player> &LibraryPlayers()
{
    // Gives callers a lasting empty list to refer to when there is no library, so they can loop
    // without a test.
    static const std::vector<NETFunc::Player> kNobody;
    return g_netfunc ? g_netfunc->Players() : kNobody;
}

uint16_t LocalPlayerId()
{
    // Zero stands for no local player; GroupBudgets relies on that and matches nobody with it.
    return g_netfunc ? g_netfunc->MyId() : 0;
}

// The library's player of a sender id, or null.
const NETFunc::Player *SenderPlayer(uint16_t sender)
{
    return g_netfunc ? g_netfunc->FindPlayer(sender) : nullptr;
}

}  // namespace

// The events one Idle notices; acted on after the pump.
struct LaunchWindow::PumpEvents {
    bool entered = false, launch = false, kicked = false, left = false, disconnected = false;
    NETFunc::KeyStruct key;
    // These three end the pump at once and leave later messages in the queue. Entering and
    // launching do not: the loop goes on until the queue is empty.
    bool Ends() const { return kicked || left || disconnected; }
};

// ---- control actions ------------------------------------------------------------------

void LaunchWindow::ChatTypeDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    if (action != kLaunchListSelect || !chat)
        return;
    // Choosing a chat type takes the keyboard away from the input line; it goes back there so the
    // player can type on.
    if (chat->GetInputField())
        chat->GetInputField()->SetKeyboardFocus();
    const long type = window->Selected(kChatType);
    if (type == -1)
        return;
    // Talking to everyone or to the team replaces a chosen partner, so the player and the whisper
    // mode are cleared along with it.
    chat->SetPlayer(nullptr);
    chat->SetWhisper(false);
    chat->SetGroup(type == kLaunchChatTeam);
}

void LaunchWindow::ChassisDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchListSelect || !window)
        return;
    const long index = window->Selected(kChassis);
    // Also turns away -1, which Selected gives when no row is chosen, before the index reaches the
    // setup.
    if (!ns_GameSpecs::GetGear(index))
        return;
    g_playersetup.SetGearIndex(index);
    g_playersetup.Pack();
    // Nothing is published here. Refilling the variant list selects its first entry, which runs
    // the variant action, and that one publishes the player with the new chassis and threat.
    window->UpdateGears();
}

void LaunchWindow::VariantDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchListSelect || !window)
        return;
    const char *variant = SelectedEntryText(window->DropDown(kVariant));
    mt7_GearConstruction *gears = g_shellbase ? g_shellbase->GetGearConstruction() : nullptr;
    const mt7_GearInventory::ChassisNode *chassis =
        gears ? gears->gearInventory.FindChassis(g_playersetup.GetChassisName()) : nullptr;
    // An unknown chassis leaves the old threat in place, while a known chassis without a record
    // for the variant gives 0. The variant's name goes into the setup later, when the Gear Lab or
    // OK button is pressed.
    if (chassis) {
        mt7_GearInfo *info = gears->SelectGearInfo(nullptr, g_playersetup.GetChassisName(), variant);
        const long threat =
            info ? gears->CalculateTotalThreat(info, static_cast<MT_VEHICLE_CLASS_DISTINCTION>(chassis->vehicleClass),
                                               nullptr, nullptr, nullptr)
                 : 0;
        g_playersetup.SetThreat(static_cast<int>(threat));
    }
    PublishPlayer();
}

void LaunchWindow::CammoDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchListSelect || !window || g_setprogram)
        return;
    const char *file = window->CammoFile(static_cast<int>(window->Selected(kCammo)));
    g_playersetup.SetCammoFile(file);
    const int group = g_playersetup.GetGroup();
    // In a game with groups, a captain's choice counts for his whole team and is sent to the
    // others; anyone else's changes his own setup only.
    if (g_gamesetup.GetGroups() != 0 && group != 0 && g_playersetup.IsGroupMaster() && g_netfunc) {
        const uint16_t code = group == 1 ? SETTEAMCAMMO1 : SETTEAMCAMMO2;
        // The terminator is sent too, since BodyText on the receiving side refuses a body without
        // one.
        const int size = static_cast<int>(std::strlen(file)) + 1;
        // The host also queues a copy for itself, so its own window takes the change through
        // TakeMessage as the others do. Idle deletes that copy after handling it.
        if (NETFunc::IsHost())
            g_netfunc->PushMessage(new NETFunc::Message(code, file, size, NF_LOBBY_MESSAGE_ID));
        NETFunc::Message message(code, file, size, NF_LOBBY_MESSAGE_ID);
        NETFunc::Send(NETFunc::GetDP(), &message, 0, NF_LOBBY_MESSAGE_ID, true);
    }
    PublishPlayer();
}

void LaunchWindow::TeamDropDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchListSelect || !window || g_setprogram)
        return;
    const long team = window->Selected(kTeam);
    const int groups = g_gamesetup.GetGroups();
    if (team < 0 || team > groups)
        return;
    // With more than one group the camouflage belongs to the team, and only a captain may change
    // it; a new member is not one yet.
    ns_EnableControl(window->FindControl(kCammo), groups <= 1);
    const int cammo = window->CammoIndex(g_gamesetup.GetCammoFile(static_cast<int>(team)));
    // Selected by program so that the camouflage action stays out of it, which is why the file is
    // put into the setup by hand on the next line.
    window->SelectByProgram(kCammo, cammo);
    g_playersetup.SetCammoFile(window->CammoFile(cammo));
    // Rows count from 0 and groups from 1: the first row is group 1.
    g_playersetup.SetGroup(static_cast<char>(team + 1));
    // Captaincy does not move with a player who changes his team.
    g_playersetup.SetGroupMaster(false);
    // A limit that the former team's captain gave him ends with the change; the game's limit takes
    // its place.
    g_playersetup.SetMaxThreat(g_gamesetup.GetMaxPlayerThreat());
    PublishPlayer();
}

void LaunchWindow::GearLabButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchPress || !window)
        return;
    // The variant action does not store the name, so it has to be put into the setup before the
    // window is left.
    g_playersetup.SetVariantName(SelectedEntryText(window->DropDown(kVariant)));
    PublishPlayer();
    NetShell::Leave(NetShell::kGearFromLaunch, 0);
}

void LaunchWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchPress || !window)
        return;
    // Stored before the check, because GearFactsOf looks the gear up by the names in
    // g_playersetup.
    g_playersetup.SetVariantName(SelectedEntryText(window->DropDown(kVariant)));
    PublishPlayer();
    switch (window->CheckReady(GearFactsOf(g_playersetup, g_gamesetup), LibraryPlayers(), LocalPlayerId())) {
    case kReadyToLaunch: window->StartLaunch(); break;
    // The one refusal the player may overrule. The dialog's buttons are the start and cancel
    // actions in slots 5 and 6 of m_actions.
    case kBannedWeapon:
        if (window->m_invalidWeaponsDialog)
            window->m_invalidWeaponsDialog->PopUp();
        break;
    // CheckReady has already posted its reason for the other refusals, except for a missing gear
    // record, which it does not explain itself.
    default: break;
    }
}

void LaunchWindow::StartLaunchButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchPress || !window)
        return;
    LaunchPopDown(window->m_invalidWeaponsDialog);
    // Goes straight to the launch without a second CheckReady: banned weapons are tested last
    // there, so everything else had passed when the dialog came up.
    window->StartLaunch();
}

void LaunchWindow::CancelLaunchButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action == kLaunchPress && window)
        LaunchPopDown(window->m_invalidWeaponsDialog);
}

void LaunchWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kLaunchPress)
        LeaveGame(nullptr);
}

// The enter dialog's button while a game is being entered: the same way
// out, the dialog closed first.
void LaunchWindow::DialogBoxPopDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action == kLaunchPress && window)
        LeaveGame(window->m_enterGameDialog);
}

// Out of the game: under an outside launcher the whole lobby closes, else
// the library leaves the game and the lobby comes back (the dialog, when
// one is named, closed before it).
void LaunchWindow::LeaveGame(DialogBoxWindow *dialog)
{
    LaunchWindow *window = TheLaunchWindow();
    if (!window || !g_netfunc)
        return;
    if (NETFunc::in3rdParty) {
        NetShell::CloseButtonAction().Execute(nullptr, kLaunchPress, 0);
        return;
    }
    // The library is told to leave before the screen changes. The window does not wait for its
    // answer.
    g_netfunc->Leave();
    LaunchPopDown(dialog);
    // False, because the player goes by his own wish and needs no line about having been kicked.
    window->ReturnToLobby(false);
}

void LaunchWindow::SetupButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchPress || !window)
        return;
    if (NETFunc::in3rdParty && g_netfunc && g_netfunc->GetSession())
        g_netfunc->GetSession()->SetLobby(false);
    window->OpenGameRules();
}

void LaunchWindow::StatsButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *stats = ns_LobbyWindow<PlayerStatsWindow>(kLaunchStatsWindowId);
    ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
    if (action != kLaunchPress || !stats || !screen)
        return;
    // The statistics are brought up to date for the current game type before the window is shown.
    stats->Update(g_gamesetup.GetType());
    screen->AddWindow(stats, 1);
}

void LaunchWindow::PlayersListBoxAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    // One action class serves both player lists. The cast that succeeds tells which list it was,
    // and playerAt below picks the matching row type.
    auto *players = dynamic_cast<ns_ListBox<NETFunc::Player, ns_GPlayer> *>(control);
    auto *teamPlayers = dynamic_cast<ns_ListBox<NETFunc::Player, ns_TGPlayer> *>(control);
    if (!window || !chat || (!players && !teamPlayers))
        return;
    if (action == kLaunchClickAway) {
        window->PopDownPlayerCommands();
        return;
    }
    if (action != kLaunchListSelect && action != kLaunchRightClick)
        return;
    auto playerAt = [&](long row) -> NETFunc::Player * {
        return players ? ns_GPlayerListBox::ObjectOf(players->GetItemByIndex(row))
                       : ns_TGPlayerListBox::ObjectOf(teamPlayers->GetItemByIndex(row));
    };
    ovu_RowList added, removed;
    static_cast<ovu_ListBox *>(control)->WhatsChanged(added, removed);
    int seen = 0;
    // Rows that lost the selection come before those that gained it. Moving from one player to
    // another clears the first as chat partner and then sets the second; the other way round could
    // wipe the new choice. The counter bounds the walk to 20 rows.
    for (auto *row = removed.GetHead(); row && seen < kLaunchChangedRowsMax; row = row->next, ++seen) {
        NETFunc::Player *player = playerAt(row->element);
        if (chat->GetPlayer() && player && chat->GetPlayer()->Equals(player))
            chat->SetPlayer(nullptr);
    }
    seen = 0;
    // With several new rows the last one with a player behind it becomes the chat partner.
    for (auto *row = added.GetHead(); row && seen < kLaunchChangedRowsMax; row = row->next, ++seen)
        if (NETFunc::Player *player = playerAt(row->element))
            chat->SetPlayer(player);
    NETFunc::Player *target = chat->GetPlayer();
    // Whispering needs another player to whisper to, so the mode ends when nobody or the player
    // himself is chosen.
    if (!target || target->IsMe())
        chat->SetWhisper(false);
    // Closed on every selection, so a command dialog never stays open for a player who is no
    // longer the chosen one.
    window->PopDownPlayerCommands();
    if (action != kLaunchRightClick || !target || !g_netfunc)
        return;
    DialogBoxWindow *dialog = nullptr;
    const NETFunc::Player *me = g_netfunc->GetPlayer();
    // The host gets the host's commands in a team game and the captain's in a game without teams.
    // A captain gets his commands only for members of his own group; everyone else gets the plain
    // ones.
    if (NETFunc::IsHost())
        dialog = window->m_teamGame ? window->m_hostCmdDialog : window->m_captainCmdDialog;
    else if (me->IsGroupMaster() && target->GetGroup() == me->GetGroup())
        dialog = window->m_captainCmdDialog;
    else
        dialog = window->m_playerCmdDialog;
    if (!dialog)
        return;
    dialog->PopUp();
    if (g_shellbase)
        mt7_AdjustPopUpListWindow(g_shellbase, dialog, nullptr);
}

void LaunchWindow::CommandOnChosen(ovu_Control *control, unsigned long action, void (*command)(NETFunc::Player *))
{
    LaunchWindow *window = TheLaunchWindow();
    if (action != kLaunchPress || !window)
        return;
    // The command applies to the chat's chosen player, whom the list action set, and not to the
    // list's current row.
    NETFunc::Player *player = window->Chat() ? window->Chat()->GetPlayer() : nullptr;
    if (player && g_netfunc)
        command(player);
    // Closed even when there was no player to act on, so a press always ends the dialog.
    window->CloseCommandsOf(control);
}

void LaunchWindow::InfoButtonAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    CommandOnChosen(control, action, [](NETFunc::Player *player) {
        // Remembered so that ShowPlayerSetup can tell the answer to this request from other
        // setups. CommandOnChosen has checked the window and g_netfunc before it calls this.
        TheLaunchWindow()->m_askedFor = *player;
        g_netfunc->GetPlayerSetupPacket(player);
    });
}

void LaunchWindow::WhisperButtonAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LaunchWindow *window = TheLaunchWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    if (action != kLaunchPress || !chat)
        return;
    // A player cannot whisper to himself; the dialog closes all the same.
    if (chat->GetPlayer() && !chat->GetPlayer()->IsMe())
        chat->SetWhisper(true);
    window->CloseCommandsOf(control);
}

void LaunchWindow::KickButtonAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    CommandOnChosen(control, action, [](NETFunc::Player *player) { g_netfunc->Kick(player); });
}

void LaunchWindow::CaptainButtonAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    CommandOnChosen(control, action, [](NETFunc::Player *player) { g_netfunc->SetGroupMaster(player); });
}

// ---- construction ---------------------------------------------------------------------

LaunchWindow::LaunchWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kLaunchBlock), 0, kLobbyWindowType)
{
    // The texts are made whatever err says, so the destructor finds them even after a failed
    // start.
    m_launchedText = new ns_String("strings.system.launched");
    m_kickedText = new ns_String("strings.system.kicked");
    m_gameSetupText = new ns_String("strings.system.gamesetup");
    m_gameEnterText = new ns_String("strings.system.gameenter");
    m_gameHostText = new ns_String("strings.system.gamehost");
    m_noMissionText = new ns_String("strings.system.nomission");
    m_maxThreatText = new ns_String("strings.system.maxthreat");
    m_chgThreatText = new ns_String("strings.system.chgthreat");
    m_invalidTeamsText = new ns_String("strings.system.invalidteams");
    m_noTeamText = new ns_String("strings.system.noteam");
    m_noZeroGText = new ns_String("strings.system.nozerog");
    // The table reports into its own variable, so that it cannot overwrite an error the base class
    // has already set.
    OVU_ERRCODE tableErr = OVU_ERRCODE_SUCCESS;
    m_cammoFiles = new ovu_StringTable(&tableErr, const_cast<char *>("cammo.files"));
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = tableErr;
    // Each step runs only after the ones before it succeeded, and err keeps the first failure for
    // the caller.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

LaunchWindow::~LaunchWindow()
{
    // The dialogs were given addresses inside this table and are deleted after it, so each slot is
    // set to null and holds no stale pointer.
    for (ovu_Action *&action : m_actions) {
        delete action;
        action = nullptr;
    }
    for (DialogBoxWindow *dialog :
         {m_enterGameDialog, m_playerCmdDialog, m_hostCmdDialog, m_captainCmdDialog, m_invalidWeaponsDialog})
        delete dialog;
    for (ns_String *text : {m_launchedText, m_kickedText, m_gameSetupText, m_gameEnterText, m_gameHostText,
                            m_noMissionText, m_maxThreatText, m_chgThreatText, m_invalidTeamsText, m_noTeamText,
                            m_noZeroGText})
        delete text;
    delete m_cammoFiles;
    // The window owns the drop-downs' entries.
    for (unsigned long index : {kChatType, kTeam, kCammo, kChassis, kVariant})
        if (ovu_DropDown *dropDown = DropDown(index))
            if (dropDown->GetListBox())
                dropDown->GetListBox()->RemoveItems(1);
}

OVU_ERRCODE LaunchWindow::InitCommon()
{
    // Comes first, since CreateControls fills the table that is made here.
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The order is fixed: each dialog gets the address of its first slot and its buttons take the
    // actions from there on. The enter dialog starts at slot 0, the three command dialogs at 1 and
    // the weapons dialog at 5, so moving an entry gives a button the wrong command.
    m_actions[0] = new DialogBoxPopDownAction();
    m_actions[1] = new InfoButtonAction();
    m_actions[2] = new WhisperButtonAction();
    m_actions[3] = new KickButtonAction();
    m_actions[4] = new CaptainButtonAction();
    m_actions[5] = new StartLaunchButtonAction();
    m_actions[6] = new CancelLaunchButtonAction();
    for (ovu_Action *action : m_actions)
        if (!action)
            return OVU_ERRCODE_NOMEMORY;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE LaunchWindow::AddEntry(unsigned long index, const char *itemBlock, const char *text)
{
    ovu_DropDown *dropDown = DropDown(index);
    if (!dropDown)
        return OVU_ERRCODE_FAILED;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *item = new mt7_Item(&err, ovu_UniqueId(), const_cast<char *>(itemBlock));
    if (err != OVU_ERRCODE_SUCCESS) {
        // The item has not been handed to the drop-down yet, so it is deleted here.
        delete item;
        return err;
    }
    // Null keeps the text that the item's own block gives it, as for the chat types and teams.
    if (text)
        item->SetText(text, static_cast<unsigned long>(-1));
    dropDown->AddItem(item);
    ovu_Ldl::Remove(item);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE LaunchWindow::MakeEntries(unsigned long index, const char *itemBlock,
                                      const std::vector<const char *> &texts)
{
    for (const char *text : texts) {
        // Stops at the first failure; entries added before it stay in the list.
        const OVU_ERRCODE err = AddEntry(index, itemBlock, text);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE LaunchWindow::CreateControls()
{
    static const ns_Part kFirst[] = {
        {kTitle, "launchcreatewindow.titlestatictext", NS_PART_STATIC},
        {kChat, "launchcreatewindow.chatbox", NS_PART_CHAT},
        {kChatTypeTitle, "launchcreatewindow.chattypestatictext", NS_PART_STATIC},
        {kChatType, "launchcreatewindow.chattypedropdown", NS_PART_DROPDOWN},
    };
    static const ns_Part kSecond[] = {
        {kGameNameTitle, "launchcreatewindow.gamenamestatictext", NS_PART_STATIC},
        {kGameName, "launchcreatewindow.gamenametextfield", NS_PART_FIELD},
        {kThreatTitle, "launchcreatewindow.threatstatictext", NS_PART_STATIC},
        {kThreat, "launchcreatewindow.threattextfield", NS_PART_FIELD},
        {kMyThreatTitle, "launchcreatewindow.mythreatstatictext", NS_PART_STATIC},
        {kMyThreat, "launchcreatewindow.mythreattextfield", NS_PART_FIELD},
        {kSetup, "launchcreatewindow.setupbutton", NS_PART_BUTTON},
        {kPlayersTitle, "launchcreatewindow.playersstatictext", NS_PART_STATIC},
        {kPlayers, "launchcreatewindow.playerslistbox", kPartGamePlayers},
        {kTeamPlayers, "launchcreatewindow.teamplayerslistbox", kPartTeamPlayers},
        {kGearLab, "launchcreatewindow.gearlabbutton", NS_PART_BUTTON},
        {kStats, "launchcreatewindow.statsbutton", NS_PART_BUTTON},
        {kOk, "launchcreatewindow.okbutton", NS_PART_BUTTON},
        {kCancel, "launchcreatewindow.cancelbutton", NS_PART_BUTTON},
        {kTeamTitle, "launchcreatewindow.teamstatictext", NS_PART_STATIC},
        {kTeam, "launchcreatewindow.teamdropdown", NS_PART_DROPDOWN},
    };
    static const ns_Part kCammoParts[] = {
        {kCammoTitle, "launchcreatewindow.cammostatictext", NS_PART_STATIC},
        {kCammo, "launchcreatewindow.cammodropdown", NS_PART_DROPDOWN},
    };
    static const ns_Part kGearParts[] = {
        {kChassisTitle, "launchcreatewindow.chassisstatictext", NS_PART_STATIC},
        {kChassis, "launchcreatewindow.chassisdropdown", NS_PART_DROPDOWN},
        {kVariantTitle, "launchcreatewindow.variantstatictext", NS_PART_STATIC},
        {kVariant, "launchcreatewindow.variantdropdown", NS_PART_DROPDOWN},
    };
    OVU_ERRCODE err = ns_MakeParts(kFirst, m_controls, MakeLaunchPart);
    // The order of these two calls fixes the rows: public is row 0 and team is row 1, the values
    // kLaunchChatEveryone and kLaunchChatTeam stand for.
    if (err == OVU_ERRCODE_SUCCESS)
        err = MakeEntries(kChatType, "launchcreatewindow.chattypedropdown.public", {nullptr});
    if (err == OVU_ERRCODE_SUCCESS)
        err = MakeEntries(kChatType, "launchcreatewindow.chattypedropdown.team", {nullptr});
    if (err == OVU_ERRCODE_SUCCESS)
        err = ns_MakeParts(kSecond, m_controls, MakeLaunchPart);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // Both threat fields only show numbers that ShowThreat works out; the player cannot type in
    // them.
    ns_EnableControl(m_controls[kThreat], false);
    ns_EnableControl(m_controls[kMyThreat], false);
    // Row 0 is the first team, and the team action and SetParent turn rows into groups and back by
    // adding or taking 1.
    err = MakeEntries(kTeam, "launchcreatewindow.teamdropdown.one", {nullptr});
    if (err == OVU_ERRCODE_SUCCESS)
        err = MakeEntries(kTeam, "launchcreatewindow.teamdropdown.two", {nullptr});
    if (err == OVU_ERRCODE_SUCCESS)
        err = ns_MakeParts(kCammoParts, m_controls, MakeLaunchPart);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The dialogs are made in a chain: after a failure the later ones are skipped.
    m_enterGameDialog = new DialogBoxWindow(&err, const_cast<char *>("entergamedialogboxwindow"), &m_actions[0]);
    if (err == OVU_ERRCODE_SUCCESS)
        m_playerCmdDialog = new DialogBoxWindow(&err, const_cast<char *>("gplayercmddialogboxwindow"), &m_actions[1]);
    if (err == OVU_ERRCODE_SUCCESS)
        m_hostCmdDialog =
            new DialogBoxWindow(&err, const_cast<char *>("playerhostcmddialogboxwindow"), &m_actions[1]);
    if (err == OVU_ERRCODE_SUCCESS)
        m_captainCmdDialog =
            new DialogBoxWindow(&err, const_cast<char *>("playercaptaincmddialogboxwindow"), &m_actions[1]);
    if (err == OVU_ERRCODE_SUCCESS)
        m_invalidWeaponsDialog =
            new DialogBoxWindow(&err, const_cast<char *>("invalidweaponsmsgdialogboxwindow"), &m_actions[5]);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The command dialogs must let clicks through to the window beneath, so that a click elsewhere
    // can close them.
    for (DialogBoxWindow *dialog : {m_playerCmdDialog, m_hostCmdDialog, m_captainCmdDialog})
        dialog->SetStronglyModal(0);
    err = ns_MakeParts(kGearParts, m_controls, MakeLaunchPart);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kLaunchBlock));
    ovu_StringTable names(&err, const_cast<char *>("cammo.names"));
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    for (long i = 0; i < names.GetNumStrings(); ++i) {
        const char *name = names.GetString(i);
        // A missing name still gets an entry. The row number is used as the index into the
        // cammo.files table, so a skipped row would shift every file after it.
        err = AddEntry(kCammo, "launchcreatewindow.cammodropdown.item", name ? name : "");
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    // Row and gear index are the same number, which lets the chassis action and SetParent pass one
    // for the other.
    for (long i = 0; i < ns_GameSpecs::GearCount(); ++i) {
        err = AddEntry(kChassis, "launchcreatewindow.chassisdropdown.item", ns_GameSpecs::GetGear(i)->name.text);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    // The first fill happens before the actions are attached, so the selection it causes publishes
    // nothing while the window is still being built.
    UpdateGears();
    // Attaching stops at the first control that refuses its action, and the window then reports a
    // lack of memory.
    if (!ns_Attach(m_controls[kChatType], new ChatTypeDropDownAction()) ||
        !ns_Attach(m_controls[kChassis], new ChassisDropDownAction()) ||
        !ns_Attach(m_controls[kVariant], new VariantDropDownAction()) ||
        !ns_Attach(m_controls[kGearLab], new GearLabButtonAction()) ||
        !ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kSetup], new SetupButtonAction()) ||
        !ns_Attach(m_controls[kPlayers], new PlayersListBoxAction()) ||
        !ns_Attach(m_controls[kTeamPlayers], new PlayersListBoxAction()) ||
        !ns_Attach(m_controls[kStats], new StatsButtonAction()) ||
        !ns_Attach(m_controls[kTeam], new TeamDropDownAction()) ||
        !ns_Attach(m_controls[kCammo], new CammoDropDownAction()))
        return OVU_ERRCODE_NOMEMORY;
    ns_EnableControl(m_controls[kGameName], false);
    return OVU_ERRCODE_SUCCESS;
}

// ---- controls and records ------------------------------------------------------------

ns_ChatBox *LaunchWindow::Chat() const
{
    // The cast gives null when the control is missing or of another class, so callers test the
    // result.
    return dynamic_cast<ns_ChatBox *>(FindControl(kChat));
}

ns_GPlayerListBox *LaunchWindow::Players() const
{
    return dynamic_cast<ns_GPlayerListBox *>(FindControl(kPlayers));
}

ns_TGPlayerListBox *LaunchWindow::TeamPlayers() const
{
    return dynamic_cast<ns_TGPlayerListBox *>(FindControl(kTeamPlayers));
}

ovu_DropDown *LaunchWindow::DropDown(unsigned long index) const
{
    return dynamic_cast<ovu_DropDown *>(FindControl(index));
}

long LaunchWindow::Selected(unsigned long index) const
{
    ovu_ListBox *list = ns_ListOf(FindControl(index));
    // -1 stands for a missing list; callers treat it as no choice.
    return list ? list->GetSelectedItemIndex() : -1;
}

// A row the list does not hold is refused and changes nothing.
void LaunchWindow::Select(unsigned long index, long row)
{
    if (ovu_ListBox *list = ns_ListOf(FindControl(index)))
        list->SelectItem(row);
}

void LaunchWindow::SelectByProgram(unsigned long index, long row)
{
    // The flag covers the actions that run inside Select. It is simply cleared afterwards, not
    // restored, so these calls must not be nested.
    g_setprogram = true;
    Select(index, row);
    g_setprogram = false;
}

int LaunchWindow::CammoIndex(const char *file) const
{
    if (!m_cammoFiles || !file)
        return 0;
    for (long i = 0; i < m_cammoFiles->GetNumStrings(); ++i) {
        const char *entry = m_cammoFiles->GetString(i);
        // The comparison is exact, including upper and lower case. An unknown file falls to row 0,
        // so a team whose file this machine lacks is shown with the first camouflage.
        if (entry && std::strcmp(entry, file) == 0)
            return static_cast<int>(i);
    }
    return 0;
}

const char *LaunchWindow::CammoFile(int index) const
{
    // Tests for a negative row because Selected can give -1; that and a row without a string give
    // the empty text.
    const char *file = m_cammoFiles && index >= 0 ? m_cammoFiles->GetString(index) : nullptr;
    return file ? file : "";
}

// The team's camouflage of a group (1 or 2) in a game's setup selected by
// program; other groups have none and show entry 0.
void LaunchWindow::SelectTeamCammo(const nf_GameSetup &setup, int group)
{
    const bool team = group == 1 || group == 2;
    // The setup keeps the team files from index 0, so group 2 reads entry 1.
    SelectByProgram(kCammo, team ? CammoIndex(setup.GetCammoFile(group - 1)) : 0);
}

void LaunchWindow::UpdateGears()
{
    ovu_DropDown *variants = DropDown(kVariant);
    if (!variants || !variants->GetListBox())
        return;
    // The old entries belong to the previous chassis, and the list must be empty before the new
    // ones come in, because the first entry added is the one that gets selected.
    variants->GetListBox()->RemoveItems(1);
    variants->SetSelectedItem(-1);
    ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(Selected(kChassis));
    if (!gear)
        return;
    // The drop-down keeps one entry selected: the first entry added to the
    // emptied list becomes the selected one and runs the variant action,
    // once, as a player's choice would.
    const bool stockOnly = g_gamesetup.GetStockVehiclesOnly();
    for (ns_GameSpecs::Variant *variant : gear->m_items) {
        if (!variant || (stockOnly && !variant->stock))
            continue;
        // A failure ends the filling, and the list keeps what it has so far.
        if (AddEntry(kVariant, "launchcreatewindow.variantdropdown.item", variant->name.text) != OVU_ERRCODE_SUCCESS)
            break;
    }
}

void LaunchWindow::SelectVariantOf(const nf_PlayerSetup &setup)
{
    const int gear = static_cast<int>(setup.GetGearIndex());
    const int position = ns_GameSpecs::GetVariantIndex(gear, setup.GetVariantName());
    ns_GameSpecs::Gear *known = ns_GameSpecs::GetGear(gear);
    long row = 0;
    // In a stock-only game the list leaves out the other variants, so row and position differ.
    // With stock, custom, stock, stock, the variant at position 3 has two stock ones before it and
    // stands in row 2. A variant that is not stock, like an unknown name, selects row 0.
    if (position >= 0 && known && g_gamesetup.GetStockVehiclesOnly()) {
        ns_GameSpecs::Variant *variant = known->GetVariant(position);
        if (variant && variant->stock) {
            for (int i = 0; i < position; ++i)
                if (ns_GameSpecs::Variant *before = known->GetVariant(i))
                    row += before->stock ? 1 : 0;
        }
    } else if (position >= 0) {
        row = position;
    }
    Select(kVariant, row);
}

OVU_ERRCODE LaunchWindow::SetParent(ovu_Region *parent)
{
    // A null parent means the window is being taken off the screen, and the selections are left
    // alone.
    if (parent) {
        Select(kChatType, kLaunchChatEveryone);
        // By program, because the team action would drop the captaincy and reset the limit.
        SelectByProgram(kTeam, g_playersetup.GetGroup() - 1);
        // The chassis comes before the variant: choosing it refills the variant list, in which the
        // next line then finds its row.
        Select(kChassis, g_playersetup.GetGearIndex());
        SelectVariantOf(g_playersetup);
        Select(kCammo, CammoIndex(g_playersetup.GetCammoFile()));
    }
    return ovu_Region::SetParent(parent);
}

void LaunchWindow::OpenGameRules()
{
    auto *rules = ns_LobbyWindow<GameEditWindow>(kLaunchRulesWindowId);
    ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
    if (!rules || !screen)
        return;
    rules->SetGameSetup(&g_gamesetup);
    // Its view-only counterpart for everyone but the host.
    const int mode = rules->GetMode();
    // The odd mode of each pair is the view-only one. Clearing the lowest bit and adding 1 gives 5
    // for both 4 and 5, so repeating it does no harm.
    rules->SetMode(NETFunc::IsHost() ? mode : (mode & ~1) + 1);
    screen->AddWindow(rules, 1);
}

void LaunchWindow::Update(bool popUp, bool newGame, nf_GameSetup *setup)
{
    // The two flags select the work. Both together only open the rules window; newGame alone
    // resets the window and shows the enter dialog; popUp alone shows the statistics; with
    // neither, the controls are just refreshed from the setup.
    if (popUp && newGame) {
        OpenGameRules();
        return;
    }
    if (newGame) {
        // Both lists are emptied, because the new game's setup, which decides between them, may
        // not have come yet.
        EmptyPlayerList(Players());
        EmptyPlayerList(TeamPlayers());
        ns_EnableControl(FindControl(kCammo), false);
        Select(kChatType, kLaunchChatEveryone);
        if (FindControl(kGameName))
            FindControl(kGameName)->SetText("", static_cast<unsigned long>(-1));
        m_locked = false;
        // These flags belong to one game. Left over from the last one, they would make its
        // successor's first setup look like a later change and keep the entry line out of the log.
        m_haveGameSetup = false;
        m_entryComplete = false;
        m_entryTold = false;
        ns_EnableControl(FindControl(kChassis), true);
        ns_EnableControl(FindControl(kVariant), true);
        ns_ShowControl(FindControl(kGearLab), true);
        ns_EnableControl(FindControl(kOk), true);
        Select(kCammo, 0);
    }
    if (setup) {
        const int groups = setup->GetGroups();
        // Type 0 counts as a game without teams even when its setup names several groups.
        m_teamGame = groups > 1 && setup->GetType() != kNoTeamsType;
        for (unsigned long index : {kTeamTitle, kTeam, kThreatTitle, kThreat, kTeamPlayers})
            ns_ShowControl(FindControl(index), m_teamGame);
        ns_ShowControl(FindControl(kPlayers), !m_teamGame);
        ns_EnableControl(FindControl(kChatType), m_teamGame);
        ns_EnableControl(FindControl(kVariant), true);
        ns_EnableControl(FindControl(kGearLab), !setup->GetStockVehiclesOnly());
        // Without teams everyone picks his own camouflage. In a team game the control is left as
        // it is, since there it follows the captaincy.
        if (!m_teamGame)
            ns_EnableControl(FindControl(kCammo), true);
        const int group = g_playersetup.GetGroup();
        // Group 0 is a player without a team, so there is no team camouflage to show yet.
        if (groups > 1 && group != 0)
            SelectTeamCammo(*setup, group);
    }
    if (newGame && !popUp) {
        if (m_enterGameDialog)
            m_enterGameDialog->PopUp();
    } else if (popUp) {
        // Goes through the button, so the statistics open exactly as they would on a click.
        ns_PressButton(FindControl(kStats));
    }
}

// ---- ready declaration and launch -------------------------------------------------------

void LaunchWindow::Post(const ns_String *text, bool error)
{
    if (!g_netfunc)
        return;
    // Errors go out as error lines, everything else as system lines of the chat.
    if (error)
        g_netfunc->PushErrorMessage(LaunchTextOf(text));
    else
        g_netfunc->PushChatMessage(LaunchTextOf(text), NF_CHAT_SYSTEM);
}

// Works out how much threat each group has left. With a limit of 50, 8 players and 2 groups, each
// group starts with 50 * 8 / 2 = 200; a member with threat 60 leaves 140, and one whose threat is
// still 0 counts with the limit and leaves 90. A negative result means the group is over its
// budget.
void LaunchWindow::GroupBudgets(int32_t budget[kBudgetGroups], int32_t perPlayerLimit, int16_t maxPlayers,
                                int8_t groups, const std::vector<NETFunc::Player> &players, uint16_t me)
{
    int32_t base = perPlayerLimit;
    // Without groups the budget is a single player's limit, and the loop below charges only the
    // local player against it. The product is wrapped to 32 bits before the division.
    if (groups != 0)
        base = Wrap32(static_cast<int64_t>(Wrap32(static_cast<int64_t>(perPlayerLimit) * maxPlayers)) / groups);
    for (int g = 0; g < kBudgetGroups; ++g)
        budget[g] = base;
    for (const NETFunc::Player &player : players) {
        const nf_PlayerSetup setup(&player);
        const int group = setup.GetGroup();
        // A group outside the table would write past the budget array. Without groups, an id of 0
        // matches nobody, so the budgets stay whole.
        if (group < 0 || group >= kBudgetGroups || (groups == 0 && (me == 0 || player.GetId() != me)))
            continue;
        const int32_t threat = setup.GetThreat();
        budget[group] = Wrap32(static_cast<int64_t>(budget[group]) - (threat ? threat : perPlayerLimit));
    }
}

void LaunchWindow::UpdateTeamThreat(const std::vector<NETFunc::Player> &players, uint16_t me)
{
    NETFunc::Session *session = g_netfunc ? g_netfunc->GetSession() : nullptr;
    // The session's player count is preferred; the setup's stands in while there is no session.
    const int16_t maxPlayers = session ? session->GetMaxPlayers() : g_gamesetup.GetMaxPlayers();
    GroupBudgets(m_teamThreat, g_gamesetup.GetMaxPlayerThreat(), maxPlayers,
                 static_cast<int8_t>(g_gamesetup.GetGroups()), players, me);
}

LaunchWindow::GearFacts LaunchWindow::GearFactsOf(const nf_PlayerSetup &player, const nf_GameSetup &game)
{
    GearFacts facts;
    mt7_GearConstruction *gears = g_shellbase ? g_shellbase->GetGearConstruction() : nullptr;
    mt7_GearInfo *info = gears ? gears->SelectGearInfo(nullptr, player.GetChassisName(), player.GetVariantName())
                               : nullptr;
    // The facts keep their defaults here, and CheckReady reads found to tell missing gear from
    // unfit gear.
    if (!info)
        return facts;
    facts.found = true;
    facts.zeroG = mt7_GearInfo::GetPFValue(&info->perksFlaws, mt7_PerksFlawsInventory::ZERO_G_KEY) > 0;
    // The search for fit chassis goes through all the gear data, so it is made only when its
    // answer is needed for the refusal.
    if (!facts.zeroG) {
        facts.zeroGChassis = ZeroGChassis(gears);
        // The look-ups went through the gear data's current record: the
        // player's own gear is the current one again.
        gears->SelectGearInfo(nullptr, player.GetChassisName(), player.GetVariantName());
    }
    bool allowed[nf_GameSetup::WEAPON_FLAGS];
    for (int i = 0; i < nf_GameSetup::WEAPON_FLAGS; ++i)
        allowed[i] = game.IsValidWeapon(i);
    // Zero from the check means that no weapon of the gear is banned.
    facts.weaponsAllowed =
        mt7_CheckGearWeapon(g_shellbase, player.GetChassisName(), player.GetVariantName(), allowed) == 0;
    return facts;
}

// Lists each chassis that has at least one variant fit for zero G, joined as in "A, B". It changes
// the gear data's current record, so the caller has to select the player's gear again.
std::string LaunchWindow::ZeroGChassis(mt7_GearConstruction *gears)
{
    std::string names;
    for (int g = 0; gears && g < ns_GameSpecs::GearCount(); ++g) {
        ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(g);
        if (!gear)
            continue;
        for (ns_GameSpecs::Variant *variant : gear->m_items) {
            mt7_GearInfo *info = variant ? gears->SelectGearInfo(nullptr, gear->name.text, variant->name.text) : nullptr;
            if (info && mt7_GearInfo::GetPFValue(&info->perksFlaws, mt7_PerksFlawsInventory::ZERO_G_KEY) > 0) {
                names += (names.empty() ? "" : ", ") + std::string(gear->name.text);
                // One fit variant is enough, and stopping here keeps a chassis from being named
                // twice.
                break;
            }
        }
    }
    return names;
}

// Puts the names in by replacement and not by a format call, so only the first "%s" counts and
// other percent signs are harmless. "Try one of: %s" with "A, B" becomes "Try one of: A, B".
std::string LaunchWindow::NoZeroGLine(const char *text, const std::string &chassis)
{
    std::string line = text ? text : "";
    const size_t at = line.find("%s");
    if (at == std::string::npos)
        return line;
    if (!chassis.empty())
        return line.replace(at, 2, chassis);
    // No chassis to name: the sentence ends before the placeholder.
    size_t end = at;
    // Takes away the blanks and colons before the placeholder: "No gear fits: %s" becomes "No gear
    // fits." when there is nothing to name.
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == ':'))
        --end;
    return line.substr(0, end) + ".";
}

LaunchWindow::ReadyResult LaunchWindow::CheckReady(const GearFacts &gear, const std::vector<NETFunc::Player> &players,
                                                   uint16_t me)
{
    // The tests run from the game's state to the player's own gear, and the first one that fails
    // decides the result.
    if (!g_gamesetup.GetFileName()[0]) {
        Post(m_noMissionText, true);
        return kNoMission;
    }
    const int32_t gameLimit = g_gamesetup.GetMaxPlayerThreat();
    if (g_playersetup.GetThreat() > ThreatLimitOf(g_playersetup, gameLimit)) {
        Post(m_maxThreatText, true);
        return kOverThreat;
    }
    // The budgets are counted anew here, so the decision rests on the players as they are now and
    // not on the last record shown.
    UpdateTeamThreat(players, me);
    const int group = g_playersetup.GetGroup();
    // A group outside the table is read as group 0.
    const int budgetGroup = group >= 0 && group < kBudgetGroups ? group : 0;
    // The player may be within his own limit while his team as a whole is over; both cases get the
    // same message.
    if (m_teamThreat[budgetGroup] < 0) {
        Post(m_maxThreatText, true);
        return kOverThreat;
    }
    const int groups = g_gamesetup.GetGroups();
    if (groups > 1) {
        // Every team from 1 up to the group count needs at least one player. With 2 groups and
        // everybody in team 1, the launch is refused.
        for (int g = 1; g <= groups; ++g) {
            bool anyone = false;
            for (const NETFunc::Player &player : players)
                anyone = anyone || player.GetGroup() == g;
            if (!anyone) {
                Post(m_invalidTeamsText, true);
                return kInvalidTeams;
            }
        }
        if (group == 0) {
            Post(m_noTeamText, true);
            return kNoTeam;
        }
    }
    const int index = ns_GameSpecs::GetMissionIndex(g_gamesetup.GetFileCRC(), g_gamesetup.GetType());
    // The mission may be unknown and stay null, so the zero-G test below checks the pointer before
    // it reads the flag.
    ns_GameSpecs::Mission *mission = index >= 0 ? ns_GameSpecs::GetMission(index, g_gamesetup.GetType()) : nullptr;
    if (!mission)
        Post(m_noMissionText, true);
    if (!gear.found)
        return kNoGearRecord;
    // The refusal names the chassis that can go: the player need not try
    // every chassis to find one.
    if (mission && mission->zeroG && !gear.zeroG) {
        if (g_netfunc)
            g_netfunc->PushErrorMessage(NoZeroGLine(LaunchTextOf(m_noZeroGText), gear.zeroGChassis).c_str());
        return kNoZeroG;
    }
    // Tested last because the player may overrule this result in the dialog; all other tests are
    // behind him by then.
    if (!gear.weaponsAllowed)
        return kBannedWeapon;
    return kReadyToLaunch;
}

void LaunchWindow::StartLaunch()
{
    // Only declares this player ready. The launch itself comes later as NF_MSG_LAUNCH and is
    // carried out in Idle.
    if (g_netfunc)
        g_netfunc->Launch();
    Lock();
}

void LaunchWindow::Lock()
{
    m_locked = true;
    // What the others have been told about a ready player must not change, so every control that
    // alters his setup is shut, and OK cannot be pressed twice.
    for (unsigned long index : {kChassis, kCammo, kVariant, kTeam, kOk})
        ns_EnableControl(FindControl(index), false);
    ns_ShowControl(FindControl(kGearLab), false);
}

// The team drop-down stays as it is: a team is chosen before the first
// ready declaration only.
void LaunchWindow::Unlock()
{
    m_locked = false;
    ns_EnableControl(FindControl(kChassis), true);
    // The camouflage is opened again only to those who may choose it: everyone without teams,
    // otherwise the captain.
    ns_EnableControl(FindControl(kCammo), !m_teamGame || g_playersetup.IsGroupMaster());
    ns_EnableControl(FindControl(kVariant), true);
    ns_ShowControl(FindControl(kGearLab), true);
    ns_EnableControl(FindControl(kOk), true);
    // The setup must not go on saying that the player is ready once his controls are open.
    g_playersetup.SetReadyToLaunch(false);
}

// ---- player commands -------------------------------------------------------------------

void LaunchWindow::PopDownPlayerCommands()
{
    for (DialogBoxWindow *dialog : {m_playerCmdDialog, m_hostCmdDialog, m_captainCmdDialog})
        LaunchPopDown(dialog);
}

void LaunchWindow::CloseCommandsOf(ovu_Control *button)
{
    ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
    // Looks for the dialog that holds the pressed button and closes that one; a null button closes
    // all three.
    for (DialogBoxWindow *dialog : {m_playerCmdDialog, m_hostCmdDialog, m_captainCmdDialog}) {
        if (!dialog)
            continue;
        for (int i = 0; i < dialog->NumButtons(); ++i)
            if (dialog->Button(i) == button || !button) {
                if (screen)
                    screen->RemoveWindow(dialog->Id());
                LaunchPopDown(dialog);
            }
    }
}

void LaunchWindow::ReturnToLobby(bool kicked)
{
    if (kicked) {
        mt7_log(MT7_LOG_INFO, "lobby: removed from the game by its host%s",
                IsHidden() ? "; the gear lab closes" : "");
        // Posted before the screen changes; a player who left by himself gets no line.
        Post(m_kickedText, false);
    }
    if (IsHidden()) {
        // The gear lab is open over the hidden window: it goes first.
        Show();
        mt7_uimActionBack back(g_shellbase);
        back.Execute(nullptr, kLaunchPress, 0);
    }
    if (!g_netshell)
        return;
    // The lobby's screen is made current before its window is updated and told that the player is
    // coming in.
    g_netshell->GotoScreen(kLaunchLobbyScreen);
    if (auto *lobby = ns_LobbyWindow<LobbyWindow>(kLaunchLobbyWindowId)) {
        lobby->Update(false, 0);
        lobby->SetEnteringLobby();
    }
}

// ---- the pump --------------------------------------------------------------------------

bool LaunchWindow::FromCaptainOf(uint16_t sender, int group) const
{
    // Sender 0 is accepted for any group. Any other sender must be a known player who is captain
    // of exactly that group, and group 0 has no captain.
    if (sender == 0)
        return true;
    const NETFunc::Player *player = SenderPlayer(sender);
    return player && player->IsGroupMaster() && player->GetGroup() == group && group != 0;
}

void LaunchWindow::GameSetupChanged(uint16_t code, bool hadSetup, int32_t oldLimit)
{
    // An own limit given under the old game limit no longer fits, so it goes back to 0 and
    // ThreatLimitOf falls back to the game's. If the limit moves from 50 to 40, the player is
    // measured against 40. An old limit of 0 means there was none before.
    if (oldLimit != 0 && g_gamesetup.GetMaxPlayerThreat() != oldLimit)
        g_playersetup.SetMaxThreat(0);
    if (!g_gamesetup.GetFileName()[0] && code == NF_MSG_GAMESETUP)
        Post(m_noMissionText, true);
    // Later setups are only announced; the other branch does the work that belongs to the first
    // setup of a game.
    if (hadSetup) {
        if (code == NF_MSG_GAMESETUP_CHANGED)
            Post(m_gameSetupText, false);
    } else {
        // A joiner can start only when he knows the rules, so his dialog waits for this setup. The
        // host's closes in CompleteEntry.
        if (!NETFunc::IsHost()) {
            LaunchPopDown(m_enterGameDialog);
            TellEntryComplete();
        }
        // A player without a team gets a first one: the host goes to team 1 as its captain, a
        // joiner to team 2 without captaincy.
        if (g_gamesetup.GetGroups() != 0 && g_playersetup.GetGroup() == 0) {
            const bool host = NETFunc::IsHost();
            g_playersetup.SetGroup(host ? 1 : 2);
            g_playersetup.SetGroupMaster(host);
            g_playersetup.Update();
            if (g_netfunc)
                g_netfunc->SetOwnTeam(g_playersetup.GetGroup(), host);
            const int group = g_playersetup.GetGroup();
            // By program, since the team action would take away the captaincy the host has just
            // been given.
            SelectByProgram(kTeam, group - 1);
            SelectTeamCammo(g_gamesetup, group);
        }
    }
    Update(false, false, &g_gamesetup);
}

void LaunchWindow::ShowPlayerSetup(NETFunc::Message *message)
{
    // Only the list that is shown for this kind of game counts; the other one is hidden.
    auto *selected = m_teamGame ? ns_TGPlayerListBox::ObjectOf(TeamPlayers() ? TeamPlayers()->GetSelectedItem() : nullptr)
                                : ns_GPlayerListBox::ObjectOf(Players() ? Players()->GetSelectedItem() : nullptr);
    // Shown only for the player it was asked for, while he is still the
    // selected one.
    if (!selected || !m_askedFor.GetKey() || !selected->Equals(&m_askedFor))
        return;
    // The request is used up, so a further setup of the same player does not open the window
    // again.
    m_askedFor = NETFunc::Player();
    const NETFunc::Player *me = g_netfunc->GetPlayer();
    if (!selected->IsMe()) {
        if (!LobbyWindow::TakePlayerSetup(selected, message))
            return;
        // A captain opens a member of his own team in the mode for captains; other players open in
        // the plain one.
        const bool captainOfHis = me->IsGroupMaster() && me->GetGroup() == selected->GetGroup();
        PlayerEditWindow::Open(&g_rplayersetup,
                               captainOfHis ? PlayerEditWindow::kOtherAsMaster : PlayerEditWindow::kOtherInGame);
    } else {
        PlayerEditWindow::Open(&g_playersetup,
                               me->IsGroupMaster() ? PlayerEditWindow::kOwnAsMaster : PlayerEditWindow::kOwnInGame);
    }
}

void LaunchWindow::ShowThreat(NETFunc::Message *message)
{
    const uint8_t *body = message->GetBody();
    const uint32_t size = message->GetBodySize();
    // Records of other lists arrive with the same message code; the kind byte tells them apart,
    // and the size is checked before it is read.
    if (size <= NF_PREC_LISTKEY || body[NF_PREC_LISTKEY] != kPlayerListKind)
        return;
    // The flags are put together byte by byte, lowest first, so the result does not depend on
    // alignment: the bytes 1, 2, 0, 0 give 513.
    const uint32_t flags = static_cast<uint32_t>(body[NF_PREC_FLAGS]) | (body[NF_PREC_FLAGS + 1] << 8) |
                           (body[NF_PREC_FLAGS + 2] << 16) | (static_cast<uint32_t>(body[NF_PREC_FLAGS + 3]) << 24);
    if (!(flags & NF_PLAYER_IN_GAME))
        return;
    if ((flags & NF_PLAYER_HAS_SETUP) && size > NF_PREC_DATA) {
        const NETFunc::Player player(body + NF_PREC_DATA, body + NF_PREC_PLAYERKEY, flags, 0);
        // The field is the local player's: another player's record leaves it.
        if (player.IsMe()) {
            const nf_PlayerSetup setup(&player);
            // What is left to him, which may be negative: a limit of 50 and a threat of 60 show
            // -10.
            const int32_t left = ThreatLimitOf(setup, g_gamesetup.GetMaxPlayerThreat()) - setup.GetThreat();
            if (auto *field = dynamic_cast<mt7_TextField *>(FindControl(kMyThreat)))
                field->SetNumText(left);
        }
    }
    // Any player's record can change a team's sum, so the team field is refreshed even when the
    // record was not the local player's.
    UpdateTeamThreat(LibraryPlayers(), LocalPlayerId());
    const int group = g_playersetup.GetGroup();
    if (auto *field = dynamic_cast<mt7_TextField *>(FindControl(kThreat)))
        field->SetNumText(m_teamThreat[group >= 0 && group < kBudgetGroups ? group : 0]);
}

void LaunchWindow::TakeMessage(NETFunc::Message *message, PumpEvents &events)
{
    const uint16_t code = message->GetCode();
    const uint16_t sender = message->GetSender();
    const uint8_t *body = message->GetBody();
    const uint32_t size = message->GetBodySize();
    if (code == SETTEAMCAMMO1 || code == SETTEAMCAMMO2) {
        const int team = code == SETTEAMCAMMO1 ? 1 : 2;
        const char *file = BodyText(message);
        // The file name must be terminated and the sender must be captain of the very team he
        // dresses; otherwise the message is dropped with a log line.
        if (!file || !FromCaptainOf(sender, team)) {
            mt7_log(MT7_LOG_INFO, "lobby: a team camouflage from player %u is not taken", sender);
            return;
        }
        g_gamesetup.SetCammoFile(team - 1, file);
        g_gamesetup.Pack();
        // The entry the team's players see, not the sender's bytes.
        mt7_log(MT7_LOG_INFO, "lobby: team %d wears \"%s\"", team, CammoFile(CammoIndex(file)));
        // The library's own copy of the setup is kept equal to the window's, so both name the same
        // team camouflage.
        NETFunc::gameSetup = static_cast<NETFunc::GameSetup &>(g_gamesetup);
        Update(false, false, &g_gamesetup);
    } else if (code == NF_MSG_CAPTAIN) {
        if (size < 1)
            return;
        // The camouflage control follows the captaincy, since only a captain chooses for his team.
        ns_EnableControl(FindControl(kCammo), body[0] != 0);
        g_playersetup.SetGroupMaster(body[0] != 0);
    } else if (code == NF_MSG_GAME_ENTERED) {
        // The copy below always takes the whole key buffer, so a shorter body would be read past
        // its end.
        if (size < sizeof(NETFunc::KeyStruct))
            return;
        const uint16_t length = static_cast<uint16_t>(body[0] | (body[1] << 8));
        // The length comes from the message and is limited to the buffer's size before anything
        // relies on it.
        events.key.len = length > NF_KEY_BYTES ? NF_KEY_BYTES : length;
        std::memcpy(events.key.buf, body + 2, sizeof events.key.buf);
        events.entered = true;
    } else if (code == NF_MSG_HOST_CHANGED) {
        Post(m_gameHostText, false);
    } else if (code == NF_MSG_LAUNCH) {
        // Launching, leaving, losing the connection and being kicked are only marked here. They
        // change screens or close the shell, which must wait until the message in hand is done
        // with.
        events.launch = true;
    } else if (code == NF_MSG_LEFT) {
        events.left = true;
    } else if (code == NF_MSG_DISCONNECTED) {
        events.disconnected = true;
    } else if (code == NF_MSG_KICKED) {
        events.kicked = true;
    } else if (code == NF_MSG_PLAYER_SETUP) {
        ShowPlayerSetup(message);
    } else if (code == SETMAXTHREAT) {
        // Four bytes are needed for the number, and only the captain of the player's own group, or
        // sender 0, may set it.
        if (size < 4 || !FromCaptainOf(sender, g_playersetup.GetGroup())) {
            mt7_log(MT7_LOG_INFO, "lobby: a threat limit from player %u is not taken", sender);
            return;
        }
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(body[0]) | (body[1] << 8) |
                                                   (body[2] << 16) | (static_cast<uint32_t>(body[3]) << 24));
        g_playersetup.SetMaxThreat(value);
        PublishPlayer();
        // A limit from another player takes back a ready declaration: the queued message reaches
        // this window in a later turn of the pump and unlocks it, so the player has to pass
        // CheckReady again.
        if (sender != 0 && g_netfunc)
            g_netfunc->PushMessage(new NETFunc::Message(NF_MSG_LAUNCH_OFF, NF_LOBBY_MESSAGE_ID));
        Post(m_chgThreatText, false);
    } else if (code == NF_MSG_SET_GROUP) {
        // The assignment of a team is taken from sender 0 only, never from another player.
        if (size < 1 || sender != 0)
            return;
        const int group = static_cast<int8_t>(body[0]);
        g_playersetup.SetGroup(static_cast<char>(group));
        // By program, so the team action does not run and answer the assignment with a change of
        // its own.
        SelectByProgram(kTeam, group - 1);
        SelectTeamCammo(g_gamesetup, group);
    } else if (code == NF_MSG_PLAYER_RECORD) {
        ShowThreat(message);
    } else if (code == NF_MSG_LAUNCH_OFF) {
        Unlock();
    }
}

void LaunchWindow::CompleteEntry(NETFunc::KeyStruct *key)
{
    if (NETFunc::in3rdParty) {
        // Under an outside launcher the player's setup is fetched here and given to the library,
        // and the drop-downs are then set from it, the chassis before the variant as in SetParent.
        g_playersetup = PlayerSelectWindow::GetPlayerSetup(g_netfunc->GetPlayer());
        g_netfunc->SetPlayerSetup(&g_playersetup);
        Select(kChassis, g_playersetup.GetGearIndex());
        SelectVariantOf(g_playersetup);
        Select(kCammo, CammoIndex(g_playersetup.GetCammoFile()));
    }
    Post(m_gameEnterText, false);
    // The call with false comes before the lists get the game's key and the one with true after
    // it, so the lists are already keyed to the new game when the second call is made.
    NETFunc::EnumPlayers(false, key);
    // Both lists get the key, so either can be shown once the setup decides; the one in use goes
    // first.
    if (m_teamGame) {
        ns_ReKeyPlayers(TeamPlayers(), key);
        ns_ReKeyPlayers(Players(), key);
    } else {
        ns_ReKeyPlayers(Players(), key);
        ns_ReKeyPlayers(TeamPlayers(), key);
    }
    // The chat box is a player list of the library as well and needs the same key.
    if (ns_ChatBox *chat = Chat())
        static_cast<NETFunc::PlayerList *>(chat)->SetKey(key);
    NETFunc::EnumPlayers(true, key);
    if (NETFunc::IsHost())
        LaunchPopDown(m_enterGameDialog);
    NETFunc::Session *session = g_netfunc->GetSession();
    if (ovu_Control *name = FindControl(kGameName))
        name->SetText(session ? session->GetName() : "", static_cast<unsigned long>(-1));
    // Must be set before the call below, which does nothing without it. For a joiner whose setup
    // has not come yet, GameSetupChanged makes the call again later.
    m_entryComplete = true;
    TellEntryComplete();
}

// Told for the machines' logs: the game's players are listed and the
// "Entering the game..." dialog, which takes every click while it stands,
// has gone. The host's goes with his entry; a joiner's stays until the
// game's setup comes from the host, which can be after the players are
// listed (a host slow to send it), so a Ready clicked on the list alone may
// be lost to the dialog.
void LaunchWindow::TellEntryComplete()
{
    if (m_entryTold || !m_entryComplete || !(m_haveGameSetup || NETFunc::IsHost()))
        return;
    // Both entry steps call this in either order, and the flag keeps the line to one per game
    // until Update resets it.
    m_entryTold = true;
    NETFunc::Session *session = g_netfunc ? g_netfunc->GetSession() : nullptr;
    mt7_log(MT7_LOG_INFO, "lobby: entered the game %s", session ? session->GetName() : "");
}

OVU_ERRCODE LaunchWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    PumpEvents events;
    bool launchFailed = false;
    // Runs until the queue is empty, an event ends the player's stay or a web launch fails. What
    // is left in the queue waits for a later pump.
    while (!events.Ends() && !launchFailed) {
        // Whether this game's setup came before: the library takes a setup
        // as it arrives, before its message reaches the window, so the
        // window counts the setups it has seen itself.
        const bool hadSetup = m_haveGameSetup;
        NETFunc::Message *message = g_netfunc->GetMessage();
        if (!message)
            break;
        // The library handles each message first, so the window's steps below see its state
        // already brought up to date.
        g_netfunc->HandleMessage(message);
        // A web launch's end: in its game (whose entry follows), or not.
        if (m_webLaunchPending && message->GetCode() == NF_MSG_JOIN_DONE && message->GetBodySize() >= 1) {
            // Cleared on the first answer, so later joins are treated as ordinary ones.
            m_webLaunchPending = false;
            if (message->GetBody()[0] == NF_OK)
                NetShell::WebLaunchEntered();
            else
                launchFailed = true;
            // The message ends here without reaching the setup or TakeMessage, so it has to be
            // deleted before the loop goes on.
            delete message;
            continue;
        }
        // Read before Handle, which may replace the setup; GameSetupChanged needs the old value to
        // notice a changed limit.
        const int32_t oldLimit = g_gamesetup.GetMaxPlayerThreat();
        if (g_gamesetup.Handle(message)) {
            m_haveGameSetup = true;
            GameSetupChanged(message->GetCode(), hadSetup, oldLimit);
        }
        // Runs for setup messages as well; codes it does not know pass through without effect.
        TakeMessage(message, events);
        delete message;
    }
    if (launchFailed) {
        NetShell::WebLaunchFailed();
        return OVU_ERRCODE_SUCCESS;
    }
    // One outcome is acted on in each call. The end of the connection comes before the end of the
    // game, and both come before entry and launch.
    if (events.disconnected) {
        if (NETFunc::in3rdParty) {
            NetShell::CloseButtonAction().Execute(nullptr, kLaunchPress, 0);
        } else {
            // A hidden window means that the gear lab lies over it; that has to be closed before
            // the screen can change.
            if (IsHidden()) {
                Show();
                mt7_uimActionBack back(g_shellbase);
                back.Execute(nullptr, kLaunchPress, 0);
            }
            g_netshell->GotoScreen(kLaunchConnectScreen);
        }
    } else if (events.kicked || events.left) {
        if (NETFunc::in3rdParty)
            NetShell::CloseButtonAction().Execute(nullptr, kLaunchPress, 0);
        else
            ReturnToLobby(events.kicked);
    } else if (events.entered && NETFunc::GetStatus() == NF_STATUS_READY) {
        // Entry is completed only while the library reports itself ready; an entry noted just
        // before the status changed is passed over.
        CompleteEntry(&events.key);
    } else if (events.launch) {
        // For a synchronous launch the host closes the game to newcomers, except for types 2 and
        // 4, and passes the changed setup to the session.
        if (g_gamesetup.IsSyncLaunch() && !IsOpenAfterLaunch(g_gamesetup.GetType()) && NETFunc::IsHost()) {
            g_gamesetup.SetClosed(true);
            NETFunc::SetGameSetupSession(&g_gamesetup);
        }
        // The team's camouflage as the window shows it: a team whose captain
        // chose none (or a file we do not have) wears the first entry.
        const int group = g_playersetup.GetGroup();
        if (m_teamGame && (group == 1 || group == 2))
            g_playersetup.SetCammoFile(CammoFile(CammoIndex(g_gamesetup.GetCammoFile(group - 1))));
        // The game's session is made before the lobby is left: when it cannot
        // be, the player stays here with the reason in the chat, free to
        // declare himself ready again or to leave the game.
        if (!ns_PrepareHandOver(g_netfunc, g_playersetup)) {
            // The controls open again and the ready mark goes, so the player can change something
            // and try once more.
            Unlock();
            return OVU_ERRCODE_SUCCESS;
        }
        Post(m_launchedText, false);
        // Reached only with a session prepared, which the hand-over takes once the lobby has gone.
        NetShell::Leave(NetShell::kDestroyShell | NetShell::kForGame, 1);
    }
    // Catches a connection that ended without its message in this pump. The shell pointer is
    // tested again because the steps above may have closed the lobby.
    if (g_netshell && NETFunc::GetStatus() == NF_STATUS_DISCONNECTED)
        g_netshell->GotoScreen(kLaunchConnectScreen);
    return OVU_ERRCODE_SUCCESS;
}
