// The campaign's road to the launch button (see mt7_briefing.h).
#include "shell/actions/mt7_briefing.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_movie.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbase.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/screens/mt7_animatedbutton.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_moviebutton.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"

// Actions that take the player from the splash screen by way of pilot choice or a mission list to
// the briefing, and from there to squad selection. An Execute takes down the old windows, shows a
// window list that ends in -1, and fills its controls from the campaign, squad and gear data. New,
// continued and historical games share the sequence SetupWindows, SetupMission, SetupSquad, in
// that order because the later steps write into controls the first one brings up. The squad picks,
// the active pilot row and the movie name are static, so separate action objects work on the same
// state. mt7_NewBriefingAction creates the actions by class name.
std::string mt7_BriefVideoControl::m_movie_file;
// Holds copies made by AddPilotModificationDetail, at most one per member number. The list owns
// them and Flush deletes them.
mt7_PilotModification::ModificationList mt7_PilotModification::m_pilot_modification_list;
// Points into m_pilot_modification_list and owns nothing. It has to be cleared before the node it
// points at is deleted, as AddPilotModificationDetail does when it replaces a row.
mt7_PilotModification::ModificationNode *mt7_PilotModification::m_active_pilot = nullptr;
// Decides whether choosing a row also fills the biography box, which happens only in SQUAD_DETAIL
// mode.
int mt7_PilotModification::m_squad_detail = mt7_PilotModification::LAUNCH_DETAIL;
// The member number of the row that was active when the squad detail screen was opened.
int mt7_PilotModification::m_SavedPilotNumber = 0;
// Set to 0 while the squad detail screen selects its first row by itself, so that no name is
// spoken without a choice by the player.
int mt7_ActionPilotModificationSwitch::m_bSayName = 1;
// Index k stands for away place k + 1, and the value is the position of the picked mate in the
// reserve team, or -1 for a free place. The player's own place is not in here.
int mt7_ActionSquadSelect::m_squad[4] = {-1, -1, -1, -1};
// The number of entries in m_squad that are not -1. Both have to change together, or the check
// against the mission's limit goes wrong.
int mt7_ActionSquadSelect::m_ncurrent = 0;

// The list SetupWindows falls back on when it is given none. The final -1 ends it and has to stay
// last.
const int mt7_uimActionLowGame::kBriefingWindows[] = {
    EW_BACK, EW_PILOT_0, EW_AWAY_SQUAD_TITLE, EW_PILOT_1, EW_PILOT_2, EW_PILOT_3, EW_PILOT_4,
    EW_SQUAD_LAUNCH_THREAT_TOTAL, EW_SQUAD_LAUNCH_THREAT_MAX, EW_SQDL_THRTPGR_MAX, EW_LOW_LAUNCH,
    EW_LOW_SQUAD, EW_LOW_GEAR, EW_LN_BRF_SUMMARY_TITLE, EW_LN_BRF_SUMMARY, EW_LN_BRF_VIDEO_TITLE,
    EW_LN_BRF_VIDEO_CONTROLLER, EW_LN_BRF_VIDEO, -1};

namespace {

// Shell strings.
const int kEmptyGearString = 1;
// Compared with the name of the next mission, ignoring case. A match means that no mission
// follows, so this entry is a marker and not only a text for display.
const int kEndOfCampaignString = 2;
const int kThreatString = 3;
const int kUnavailableString = 21;
const int kEmptyNameString = 25;
const int kTotalThreatString = 26;
const int kMaxThreatString = 27;
const int kCampaignLoadString = 32;
const int kVideoCaptionString = 36;
const int kHistoricalPilotString = 43;
const int kMaxGearThreatString = 48;
// Asset strings.
const int kEmptyPictureAsset = 7;
// The pilot screen's default chassis for a pilot without one; the
// historical pilot's chassis.
const int kDefaultChassis = 2;
// Like kDefaultChassis, this is a position in the gear inventory's chassis list counted from 0,
// not an id. Reordering the gear data changes which chassis it picks, and a list of fewer than 20
// has none for it.
const int kHistoricalChassis = 19;

// The controls of away slot k (0 the player): switch, picture (none for
// the player), chassis, variant, name, threat.
struct AwaySlot {
    // A picture of -1 means that the row has no such control. Code that touches the picture of
    // slot 0 has to test for it, as ShowEmptySlot does.
    int window, sw, picture, chassis, variant, name, threat;
};
// The index is the position in the first team, so kAwaySlots[i] shows FirstTeam().GetPilot(i).
// Rows 1 to 4 use six consecutive control ids each, starting at 358, 364, 370 and 376.
const AwaySlot kAwaySlots[5] = {
    {EW_PILOT_0, EC_PILOT_0_SW, -1, EC_PILOT_0_SW_CHASSIS, EC_PILOT_0_SW_VARIANT, EC_PILOT_0_SW_NAME,
     EC_PILOT_0_SW_THREAT},
    {EW_PILOT_1, 358, 359, 360, 361, 362, 363},
    {EW_PILOT_2, 364, 365, 366, 367, 368, 369},
    {EW_PILOT_3, 370, 371, 372, 373, 374, 375},
    {EW_PILOT_4, 376, 377, 378, 379, 380, 381},
};
// Reserve members follow the five first-team places in the row numbering, so they have the row
// numbers 5 to 14.
const int kReserveSlots = 10;

// Gives an empty text when the shell, the table or the entry is missing. Callers hand the result
// straight to snprintf and strcasecmp, which must not get a null pointer.
const char *Str(mt7_ShellBase *shell, int entry)
{
    ovu_StringTable *t = shell ? shell->GetStringTable() : nullptr;
    const char *s = t ? t->GetString(entry) : nullptr;
    return s ? s : "";
}

// The same rule as Str, for the table of asset names. An empty result makes SetPicture leave the
// picture alone.
const char *Asset(mt7_ShellBase *shell, int entry)
{
    ovu_StringTable *t = shell ? shell->GetAssetStringTable() : nullptr;
    const char *s = t ? t->GetString(entry) : nullptr;
    return s ? s : "";
}

// Turns a null string into an empty one and otherwise passes on the pointer without copying. Code
// that needs the text after its record may have changed has to copy it first.
const char *BriefingText(const astring &s)
{
    return s.string() ? s.string() : "";
}

void SetText(mt7_ShellBase *shell, int control, const char *text)
{
    // A control that does not exist is skipped without a message, so the fill code can run on
    // screens that lack some of the controls.
    if (ovu_Control *c = shell->GetControl(control))
        c->SetText(text ? text : "", static_cast<unsigned long>(-1));
}

// A long text put into a box starts at its first line, wherever the box
// was scrolled to for the text before.
void SetTextFromTop(mt7_ShellBase *shell, int control, const char *text)
{
    SetText(shell, control, text);
    // The cast picks out list boxes; other controls just get the text. Only the vertical position
    // goes back to its minimum, the horizontal value is handed back unchanged.
    if (auto *box = dynamic_cast<ovu_ListBox *>(shell->GetControl(control)))
        if (ovu_Ranger *ranger = box->GetVerticalRanger())
            ranger->SetValue(ranger->GetValueX(), ranger->GetMinimumY());
}

// A prefix string followed by a number.
void SetNumber(mt7_ShellBase *shell, int control, int prefix, long value)
{
    // The buffer holds 63 characters and snprintf cuts off what is longer. A prefix of "T " and a
    // value of 120 give "T 120".
    char text[64];
    std::snprintf(text, sizeof text, "%s%ld", Str(shell, prefix), value);
    SetText(shell, control, text);
}

void EnableControl(mt7_ShellBase *shell, int control, int enable, int children)
{
    if (ovu_Control *c = shell->GetControl(control))
        c->Enable(enable, children);
}

void EnableWindow(mt7_ShellBase *shell, int window, int enable, int children)
{
    if (ovu_Window *w = shell->GetWindow(window))
        w->Enable(enable, children);
}

// Does nothing when the control is missing or is not a switch.
void SetSwitch(mt7_ShellBase *shell, int control, long state)
{
    if (auto *sw = dynamic_cast<ovu_Switch *>(shell->GetControl(control)))
        sw->SetState(state);
}

void SetPicture(mt7_ShellBase *shell, int control, const char *image)
{
    // An empty image name keeps the picture that is there. A slot that has lost its pilot
    // therefore needs the empty picture asset set explicitly, or the former face would stay.
    ovu_Control *picture = shell->GetControl(control);
    if (!picture || !image || !*image)
        return;
    picture->SetImage(const_cast<char *>(image), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    picture->ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

// The briefing's ambient sound, unless it plays already.
void BriefingSound(mt7_ShellBase *shell, bool onlyWhenOther)
{
    const int key = shell->GetAmbientSoundKey();
    // With onlyWhenOther set, silence (-1) stays silence and a running briefing sound is not
    // restarted; only a different sound is replaced. Without it the briefing sound is attached in
    // every case.
    if (onlyWhenOther && (key == -1 || key == MT7_ASSET_BRIEFING_SOUND))
        return;
    // The old ambient sound is let go before the new one is attached; with a key of -1 there is
    // nothing to detach.
    if (key != -1)
        shell->DetachAmbientSound();
    shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);
}

// Fills the summary from its first line, hands the movie name to the play button's action and puts
// the still image on the video display. A mission without a video or image leaves the previous
// name or picture in place.
void ShowBrief(mt7_ShellBase *shell, mt7_MissionInfo *info)
{
    SetTextFromTop(shell, EC_LN_BRF_SUMMARY_DISPLAY, BriefingText(info->m_brief));
    if (info->m_briefVideo.string() && *info->m_briefVideo.string())
        mt7_BriefVideoControl::SetMovieFile(info->m_briefVideo.string());
    mt7_brfSetBriefImage(shell, BriefingText(info->m_briefImage));
}

// Shows the windows of list, records them as the new screen and makes
// them the current one.
void ShowScreen(mt7_ShellBase *shell, const int *list)
{
    mt7_eWindowList *shown = mt7_uimAction::newtransit_Windows(shell, list);
    // Emptied first, so that the record holds the windows of this screen alone. When
    // newtransit_Windows returns no list, the record stays empty.
    mt7_uimAction::m_currentTransition.Flush();
    if (shown)
        mt7_uimAction::m_currentTransition.AddTail(*shown);
}

// Adds the background on top of the stack instead of replacing the entry below it, so each call
// leaves one more entry there.
void EnterBackground(mt7_ShellBase *shell, int background)
{
    shell->show_Background(background);
    mt7_uimAction::m_bgStack.Push(background);
    shell->refresh_Background();
}

// Accepts a null shell because some Execute methods ask for the pilot before they have asked Runs.
// Null also means that no pilot is selected.
mt7_CharacterInfo *CurrentPilot(mt7_ShellBase *shell)
{
    mt7_CharacterConstruction *cc = shell ? shell->GetCharacterConstruction() : nullptr;
    return cc ? cc->Current() : nullptr;
}

// Returns the address of the inventory inside the character construction; the caller must not
// delete it.
mt7_CharacterInventory *PilotInventory(mt7_ShellBase *shell)
{
    mt7_CharacterConstruction *cc = shell ? shell->GetCharacterConstruction() : nullptr;
    return cc ? &cc->Inventory() : nullptr;
}

// Unlike CurrentPilot and PilotInventory, this needs a valid shell.
mt7_GearInventory *Gears(mt7_ShellBase *shell)
{
    mt7_GearConstruction *gc = shell->GetGearConstruction();
    return gc ? &gc->gearInventory : nullptr;
}

// Follows the links from the head, so index 2 is the third chassis. Null comes back when there is
// no inventory or the list is shorter than that.
mt7_GearInventory::ChassisNode *ChassisAt(mt7_GearInventory *gears, int index)
{
    auto *l = gears ? gears->m_chassis.GetHead() : nullptr;
    for (int i = 0; l && i < index; ++i)
        l = l->next;
    return l ? l->element : nullptr;
}

// Walks the whole list. Callers compare the count with a fixed position before they rely on
// ChassisAt; position 19 needs at least 20 entries.
int ChassisCount(mt7_GearInventory *gears)
{
    int n = 0;
    for (auto *l = gears ? gears->m_chassis.GetHead() : nullptr; l; l = l->next)
        ++n;
    return n;
}

// Looks the chassis up for its vehicle class and the chassis and variant together for the gear,
// then lets the gear construction add up the threat. If either is unknown the result is 0 and the
// pilot adds nothing to the squad's total.
long ThreatOf(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    mt7_GearConstruction *gc = shell->GetGearConstruction();
    mt7_GearInventory::ChassisNode *node = gc ? gc->gearInventory.FindChassis(chassis) : nullptr;
    mt7_GearInfo *gear = gc ? gc->SelectGearInfo(nullptr, chassis, variant) : nullptr;
    if (!node || !gear)
        return 0;
    return gc->CalculateTotalThreat(gear, static_cast<MT_VEHICLE_CLASS_DISTINCTION>(node->vehicleClass), nullptr,
                                    nullptr, nullptr);
}

mt7_MissionInfo *BriefedMission(mt7_ShellBase *shell)
{
    // Only the value 1 selects the historical simulation; any other value selects the campaign.
    // Squad selection reads the squad limit through here, so the attribute has to be right before
    // that screen is used.
    mt7_Campaign *campaign = shell->GetIntAtt(MT7_ATT_HISTORICAL) == 1 ? shell->GetHistoricalSimulation()
                                                                       : shell->GetCampaign();
    return campaign ? campaign->GetCurrentMissionInfo() : nullptr;
}

// An away or reserve slot with nobody in it.
void ShowEmptySlot(mt7_ShellBase *shell, const AwaySlot &s, bool disableGear)
{
    SetText(shell, s.name, Str(shell, kEmptyNameString));
    // The player's slot has no picture control, so this part is for slots that do.
    if (s.picture >= 0) {
        SetPicture(shell, s.picture, Asset(shell, kEmptyPictureAsset));
        EnableControl(shell, s.picture, 0, 1);
    }
    SetText(shell, s.chassis, Str(shell, kEmptyGearString));
    SetText(shell, s.variant, Str(shell, kEmptyGearString));
    // The plain campaign path passes false, since SetupWindows has already disabled all five
    // chassis controls. The other callers may have enabled them for historical play and pass true.
    if (disableGear)
        EnableControl(shell, s.chassis, 0, 0);
    EnableControl(shell, s.variant, 0, 0);
    EnableControl(shell, s.sw, 0, 0);
    SetNumber(shell, s.threat, kThreatString, 0);
}

// Writes the same sum on the launch screen and on the squad selection screen, so both agree
// whichever is shown next.
void ShowTotals(mt7_ShellBase *shell, long total)
{
    SetNumber(shell, EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY, kTotalThreatString, total);
    SetNumber(shell, EC_SQUAD_SELECT_THREAT_TOTAL_BODY, kTotalThreatString, total);
}

// Finds the picture through the mate's own record. Without a record, or for the player's slot, the
// picture stays as it is.
void ShowCharacterPicture(mt7_ShellBase *shell, mt7_SquadConstruction *squad, const AwaySlot &s,
                          const char *name)
{
    if (s.picture < 0 || !squad)
        return;
    if (mt7_CharacterInfo *mate = squad->SelectCharacterInfo(nullptr, name))
        SetPicture(shell, s.picture, BriefingText(mate->picture));
}

// The squad button with the away squad it opens: only for more than one pilot.
void EnableSquadButton(mt7_ShellBase *shell, mt7_MissionInfo *info)
{
    // The limit counts the player as well: at 1 he flies alone and there is nobody to choose, from
    // 2 on the button works. Without a mission it is disabled.
    EnableWindow(shell, EW_LOW_SQUAD, info && info->m_squadLimit > 1 ? 1 : 0, 1);
}

// Returns a pointer to the element inside the list, valid as long as that element stays there, or
// null past the end. A negative index would give the first element, so callers rule it out
// beforehand.
template <typename T>
const T *NthOf(const tech_WLList<T> &list, long index)
{
    auto *l = list.GetHead();
    for (long i = 0; l && i < index; ++i)
        l = l->next;
    return l ? &l->element : nullptr;
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------------

void mt7_ShowGameOptions(mt7_ShellBase *shell, mt7_CharacterInfo *pilot)
{
    if (!shell || !pilot)
        return;
    // The name of the last save decides the buttons: a pilot who has one may load or continue, one
    // without starts a new game. The other set is hidden, since the pilot shown before may have
    // needed it.
    if (pilot->lastsave.string() && *pilot->lastsave.string()) {
        shell->HideWindow(EW_LOW_NEW_GAME);
        shell->ShowWindow(EW_LOW_LOAD_GAME);
        shell->ShowWindow(EW_LOW_CONTINUE);
        return;
    }
    shell->HideWindow(EW_LOW_LOAD_GAME);
    shell->HideWindow(EW_LOW_CONTINUE);
    // With missionCheat the load screen lists all missions instead of the pilot's saves, so it is
    // of use even to a pilot who has never saved.
    if (shell->GetConfig() && shell->GetConfig()->missionCheat)
        shell->ShowWindow(EW_LOW_LOAD_GAME);
    shell->ShowWindow(EW_LOW_NEW_GAME);
}

// Hides just the buttons that mt7_ShowGameOptions shows for the same pilot. It has to be called
// while that pilot is still current and his lastsave is unchanged, or buttons of the other set
// stay on the screen.
void mt7_HideGameOptions(mt7_ShellBase *shell, mt7_CharacterInfo *pilot)
{
    if (!shell || !pilot)
        return;
    if (pilot->lastsave.string() && *pilot->lastsave.string()) {
        shell->HideWindow(EW_LOW_LOAD_GAME);
        shell->HideWindow(EW_LOW_CONTINUE);
        return;
    }
    if (shell->GetConfig() && shell->GetConfig()->missionCheat)
        shell->HideWindow(EW_LOW_LOAD_GAME);
    shell->HideWindow(EW_LOW_NEW_GAME);
}

// The blank slots fill the places of the bottom bar where a screen has no
// button (the training, instant-action, gear and pilot screens leave two or
// three). Nothing belongs in them, neither a label nor an action: they are
// static windows shown behind the buttons, and their picture is all key
// colour (tools/shell/mt7art), so a slot draws nothing and no label-less
// "button" stands in the row.
void mt7_ShowLow6Blanks(mt7_ShellBase *shell)
{
    // The loop relies on consecutive window ids. The test of shell in the condition makes a null
    // shell a call without effect.
    for (int w = EW_LOW_BLANK_6_1; shell && w <= EW_LOW_BLANK_6_6; ++w)
        shell->ShowWindow(w);
}

void mt7_HideLow6Blanks(mt7_ShellBase *shell)
{
    for (int w = EW_LOW_BLANK_6_1; shell && w <= EW_LOW_BLANK_6_6; ++w)
        shell->HideWindow(w);
}

// The load, training and briefing screens use this row of five; the pilot list and registration
// screens use the row of six.
void mt7_ShowLow5Blanks(mt7_ShellBase *shell)
{
    for (int w = EW_LOW_BLANK_5_1; shell && w <= EW_LOW_BLANK_5_5; ++w)
        shell->ShowWindow(w);
}

void mt7_HideLow5Blanks(mt7_ShellBase *shell)
{
    for (int w = EW_LOW_BLANK_5_1; shell && w <= EW_LOW_BLANK_5_5; ++w)
        shell->HideWindow(w);
}

// The image goes onto the same control that plays the briefing movie. The shell is checked here
// because SetPicture uses it without a test.
void mt7_brfSetBriefImage(mt7_ShellBase *shell, const char *image)
{
    if (!shell || !image || !*image)
        return;
    SetPicture(shell, EC_LN_BRF_VIDEO_DISPLAY, image);
}

// ---- the brief video ------------------------------------------------------------------------------

void mt7_BriefVideoControl::SetMovieFile(const char *name)
{
    // Null becomes an empty name, and with an empty name the play action does not set a movie.
    m_movie_file = name ? name : "";
}

void mt7_btnPlayBriefVideo::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || action != 3)
        return;
    // Only an idle display, in state 0, starts to play; pressing the button during playback
    // changes nothing.
    auto *display = dynamic_cast<mt7_MovieButton *>(m_shell->GetControl(EC_LN_BRF_VIDEO_DISPLAY));
    if (!display || display->GetPlayState() != 0)
        return;
    if (!m_movie_file.empty()) {
        // Our movies are MPEG files whatever older mission data calls them:
        // the three characters of the last extension become "mpg".
        if (m_movie_file.find(".avi") != std::string::npos) {
            // For "m01.avi" the last dot is at position 3, so the three characters from position 4
            // are replaced and the name becomes "m01.mpg". The change is made in the shared name
            // itself, so the next press finds it converted already.
            const size_t dot = m_movie_file.rfind('.');
            m_movie_file.replace(dot + 1, 3, "mpg");
        }
        ovu_Movie *attached = display->GetMovie();
        if (!attached || (attached->GetFilename() && m_movie_file == attached->GetFilename()))
            display->SetMovie(const_cast<char *>(m_movie_file.c_str()));
    }
    display->SetPlayState(1, -1);
    // SetupWindows started this animation to draw attention to the button; once the movie has been
    // started it is no longer needed.
    if (auto *button = dynamic_cast<mt7_AnimatedButton *>(control))
        button->SetAnimate(0);
}

void mt7_btnStopBriefVideo::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell || action != 3)
        return;
    // The counterpart of the play action: it acts only on state 1 and sets the state 0 that the
    // play action asks for.
    auto *display = dynamic_cast<mt7_MovieButton *>(m_shell->GetControl(EC_LN_BRF_VIDEO_DISPLAY));
    if (display && display->GetPlayState() == 1)
        display->SetPlayState(0, -1);
}

// ---- pilot slots ------------------------------------------------------------------------------------

void mt7_PilotModification::ModificationList::Flush()
{
    // The nodes have to be deleted before DeleteAll drops the links, as nothing else would lead to
    // them afterwards.
    for (Link *l = GetHead(); l; l = l->next)
        delete l->element;
    DeleteAll();
}

// Finds a row by the id of its switch, which is what an action gets from the control that was
// used. Null means that the switch belongs to no registered row.
mt7_PilotModification::ModificationNode *mt7_PilotModification::ModificationList::FindByID(unsigned long id) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element->switchId == id)
            return l->element;
    return nullptr;
}

// Finds a row by member number, 0 to 4 for the first team and from 5 for the reserve. Position in
// the list says nothing about the number, because rows are appended as they are built.
mt7_PilotModification::ModificationNode *mt7_PilotModification::ModificationList::FindByNumber(int number) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element->number == number)
            return l->element;
    return nullptr;
}

mt7_PilotModification::~mt7_PilotModification()
{
    // The pointer is static, so the end of one instance clears the active row for all of them.
    m_active_pilot = nullptr;
}

// Stores a copy, so the caller keeps its node. A node with a number already in the list replaces
// the old one in the same link, which keeps FindByNumber unambiguous.
void mt7_PilotModification::AddPilotModificationDetail(const ModificationNode *node)
{
    if (!node)
        return;
    // A row built again (its window was taken down) has new controls.
    for (auto *l = m_pilot_modification_list.GetHead(); l; l = l->next)
        if (l->element->number == node->number) {
            // The active pointer would otherwise refer to the node deleted on the next line.
            // Afterwards no row is active until a switch selects one.
            if (m_active_pilot == l->element)
                m_active_pilot = nullptr;
            delete l->element;
            l->element = node->copy();
            return;
        }
    m_pilot_modification_list.AddTail(node->copy());
}

// Returns the old mode so that a caller can put it back later.
int mt7_PilotModification::SetSquadDetail(int mode)
{
    const int previous = m_squad_detail;
    m_squad_detail = mode;
    return previous;
}

namespace {

// The UI's mixer, when the machine has sound.
ovu_SdlAudioManager *SquadAudio()
{
    // Null when there is no UI or its audio manager is of another kind. Callers then leave out the
    // sound and carry on.
    return g_ui ? dynamic_cast<ovu_SdlAudioManager *>(g_ui->TheAudioManager()) : nullptr;
}

// The squad mate named by a row's name text, when his record exists.
mt7_CharacterInfo *RowRecord(mt7_ShellBase *shell, const mt7_PilotModification::ModificationNode *node)
{
    auto *row = dynamic_cast<const mt7_PilotModification::ModificationNode_standard *>(node);
    // The text on the name control is the key for the lookup, so a row must show exactly the name
    // stored in the mate's record. Rows of other node types, missing controls and empty names give
    // null.
    ovu_Control *name = row && row->name >= 0 ? shell->GetControl(row->name) : nullptr;
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    if (!name || !name->GetText() || !*name->GetText() || !squad)
        return nullptr;
    return squad->SelectCharacterInfo(nullptr, name->GetText());
}

// The member a row shows: first-team slot or reserve member.
mt7_Pilot *RowMember(mt7_SquadConstruction *squad, int number)
{
    // Row numbers run through both teams: 3 is place 3 of the first team, 7 is reserve member 2.
    // Numbers outside 0 to 14 give null.
    if (number >= 0 && number <= 4)
        return squad->FirstTeam().GetPilot(number);
    if (number >= 5 && number < 5 + kReserveSlots)
        return squad->ReserveTeam().GetPilot(number - 5);
    return nullptr;
}

// A row shows a member's name (and his picture, for a row with one).
void ShowRowMember(mt7_ShellBase *shell, const mt7_PilotModification::ModificationNode *node, const char *name)
{
    auto *row = dynamic_cast<const mt7_PilotModification::ModificationNode_standard *>(node);
    if (!row)
        return;
    SetText(shell, row->name, name);
    if (auto *pictured = dynamic_cast<const mt7_PilotModification::ModificationNode_picture *>(node)) {
        // A row with a picture takes it from the mate's record. If there is no such record only
        // the name changes.
        mt7_SquadConstruction *squad = shell->GetSquadConstruction();
        mt7_CharacterInfo *mate = squad ? squad->SelectCharacterInfo(nullptr, name) : nullptr;
        if (mate)
            SetPicture(shell, pictured->picture, BriefingText(mate->picture));
    }
    if (ovu_Control *sw = shell->GetControl(node->switchControl))
        sw->ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

}  // namespace

// Makes the rows behave like radio buttons: switching one on makes it active and switches the
// former one off. It then shows the active member's biography, if the screen has one, and speaks
// his name.
void mt7_ActionPilotModificationSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || !control)
        return;
    const unsigned long id = control->Id();
    if (action == OVU_SWITCH_ACTION_ON) {
        if (!m_active_pilot || m_active_pilot->switchId != id) {
            // The former row is remembered and m_active_pilot changed before that row is switched
            // off. Should the change of state raise the OFF action, its id is no longer the active
            // one and the branch below lets it stay off.
            ModificationNode *previous = m_active_pilot;
            if (ModificationNode *node = m_pilot_modification_list.FindByID(id))
                m_active_pilot = node;
            // When the id belongs to no registered row, m_active_pilot has not changed and the
            // former row has to stay on.
            if (previous && previous != m_active_pilot)
                SetSwitch(m_shell, previous->switchControl, 0);
        }
    } else if (action == OVU_SWITCH_ACTION_OFF) {
        // The active row cannot be switched off: one member is always active.
        if (m_active_pilot && m_active_pilot->switchId == id)
            if (auto *sw = dynamic_cast<ovu_Switch *>(control))
                sw->SetState(1);
        return;
    } else {
        return;
    }
    // Reached after any ON action, also for the row that was active already, so pressing it again
    // can repeat its name.
    if (!m_active_pilot || m_active_pilot->type < 0)
        return;
    mt7_CharacterInfo *mate = RowRecord(m_shell, m_active_pilot);
    if (!mate)
        return;
    if (m_squad_detail == SQUAD_DETAIL && mate->biography.string())
        SetTextFromTop(m_shell, EC_PILOT_BIO_DISPLAY, mate->biography.string());
    if (m_bSayName)
        SayName(mate);
}

// The record's spoken name: attached once (kept until this switch goes)
// and played unless it plays already.
void mt7_ActionPilotModificationSwitch::SayName(const mt7_CharacterInfo *mate)
{
    // A machine without sound, or a record without a spoken name, ends here.
    ovu_SdlAudioManager *audio = SquadAudio();
    const char *name = mate->sayname.string();
    if (!audio || !name || !*name)
        return;
    // This attaches on each call. If the name is in m_attached already, the extra attachment is
    // given back below, so one remains per name however often the row is chosen.
    ovu_SdlSound *sound = audio->AttachSound(const_cast<char *>(name), 1);
    if (!sound)
        return;
    if (std::find(m_attached.begin(), m_attached.end(), name) == m_attached.end())
        m_attached.emplace_back(name);
    else
        audio->DetachSound(const_cast<char *>(name));   // held already
    // Asked first so that a name still being spoken is not started again from the beginning.
    unsigned long status = 0;
    sound->GetStatus(&status);
    if (!(status & ovu_SdlSound::OVU_SOUND_PLAYING))
        sound->Play();
}

mt7_ActionPilotModificationSwitch::~mt7_ActionPilotModificationSwitch()
{
    // Gives back the single attachment that SayName kept for each name. Without an audio manager
    // there is nothing to release.
    if (ovu_SdlAudioManager *audio = SquadAudio())
        for (std::string &name : m_attached)
            audio->DetachSound(&name[0]);
}

// Puts the pilot chosen in the popup list into the active row. He is always a member of one of the
// two teams already, so the two members change places and nobody is lost or doubled.
void mt7_ActionPilotSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_SquadConstruction *squad = m_shell ? m_shell->GetSquadConstruction() : nullptr;
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!squad || action != 1 || !m_active_pilot || !list || !list->GetSelectedItem())
        return;
    mt7_Pilot *member = RowMember(squad, m_active_pilot->number);
    const char *chosen = list->GetSelectedItem()->GetText();
    // Choosing the name the row already shows changes nothing, so no swap is tried.
    if (!member || !chosen || BriefingText(member->m_name) == std::string(chosen))
        return;
    const std::string name = chosen;
    int other = -1;
    // The search fills other with the position in the team. A hit in the reserve is moved up by 5
    // to give the row number: reserve member 2 is row 7.
    mt7_Pilot *found = squad->FirstTeam().FindPilot(name.c_str(), &other, 1);
    if (!found) {
        found = squad->ReserveTeam().FindPilot(name.c_str(), &other, 1);
        other += 5;
    }
    if (!found)
        return;
    // Read before the swap, because afterwards member holds the chosen pilot. The other row needs
    // this name.
    const std::string former = BriefingText(member->m_name);
    // Exchanges the complete records, so gear, threat and status move with the pilot. Both
    // pointers go on naming the same places in the teams.
    std::swap(*member, *found);
    ShowRowMember(m_shell, m_active_pilot, name.c_str());
    // The other row, found by its member number (rows are not always built
    // in member order).
    if (const ModificationNode *row = m_pilot_modification_list.FindByNumber(other)) {
        ShowRowMember(m_shell, row, former.c_str());
        m_shell->HideWindow(EW_PILOT_POPUPLIST);
    }
}

void mt7_ActionSquadSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    mt7_MissionInfo *info = BriefedMission(m_shell);
    // The player takes one of the mission's places. A limit of 3 leaves two for mates; without a
    // mission there are none.
    int limit = info ? info->m_squadLimit - 1 : 0;
    // Keeps the loops inside the four entries of m_squad, whatever the mission's limit says, and
    // turns a limit below 1 into no places at all.
    const int used = limit < 4 ? (limit > 0 ? limit : 0) : 4;
    // The reserve switches have consecutive ids, so the distance from the first one is the reserve
    // member's index.
    const int r = m_control - EC_R_PILOT_S_1_SW;
    int at = -1;
    for (int k = 0; k < used; ++k)
        if (m_squad[k] == r)
            at = k;
    bool changed = false;
    ovu_Control *sw = control ? control : m_shell->GetControl(m_control);
    if (action == OVU_SWITCH_ACTION_ON) {
        // The mate takes the lowest free place and his switch shows its number. With two places,
        // picks 5 and 7 give {5, 7} labelled 1 and 2; dropping 5 leaves {-1, 7}, and the next pick
        // gets place 1 while 7 keeps its 2.
        if (m_ncurrent < limit && at < 0) {
            for (int k = 0; k < used && !changed; ++k)
                if (m_squad[k] == -1) {
                    m_squad[k] = r;
                    char place[16];
                    std::snprintf(place, sizeof place, "%i", k + 1);
                    if (sw)
                        sw->SetText(place, static_cast<unsigned long>(-1));
                    ++m_ncurrent;
                    changed = true;
                }
        }
    } else if (action == OVU_SWITCH_ACTION_OFF) {
        // Acts only when this mate holds a place, so an OFF for a mate who was never picked cannot
        // lower the count.
        if (m_ncurrent > 0 && at >= 0) {
            m_squad[at] = -1;
            if (sw)
                sw->SetText("", static_cast<unsigned long>(-1));
            --m_ncurrent;
            changed = true;
        }
    }
    if (!changed)
        return;
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    // Added up anew from the player and the picks instead of adjusted by one mate, so the shown
    // number cannot drift away from m_squad.
    long total = 0;
    if (squad) {
        if (mt7_Pilot *player = squad->FirstTeam().GetPilot(0))
            total = player->m_threat;
        for (int k : m_squad)
            if (k >= 0)
                if (mt7_Pilot *picked = squad->ReserveTeam().GetPilot(k))
                    total += picked->m_threat;
    }
    SetNumber(m_shell, EC_SQUAD_SELECT_THREAT_TOTAL_BODY, kTotalThreatString, total);
}

// ---- single-player entries ----------------------------------------------------------------------------

void mt7_uimActionSplashSinglePlayer::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->SetLoadScreenText(const_cast<char *>(Str(m_shell, kCampaignLoadString)));
    m_shell->InitSinglePlay();
    nontransit_Windows(m_shell, nullptr);
    transit_Windows(m_shell, nullptr);
    mt7_CharacterConstruction *cc = m_shell->GetCharacterConstruction();
    bool selected = false;
    // The pilot list is filled on the first visit only; the attribute set to 1 below marks that
    // this is done.
    if (m_shell->GetIntAtt(MT7_ATT_CAMPAIGN) == 0) {
        // The list and statistics windows have to exist before the list can be filled. They are
        // created hidden and shown later with the screen.
        for (int w : {EW_CHARACTER_LISTBOX, EW_CHARACTER_STATS})
            if (!m_shell->DoesWindowExist(w)) {
                m_shell->create_Window(w);
                m_shell->HideWindow(w);
            }
        const int listed = m_shell->fill_CharacterListBoxItems();
        m_shell->SetIntAtt(MT7_ATT_CAMPAIGN, 1);
        auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_CHARACTER_LISTBOX_LB_NAME));
        if (list && listed > 0) {
            // Without a current pilot the first entry is selected. A negative result for a current
            // pilot who is not in the list leaves it without a selection here.
            long index = 0;
            if (cc && cc->Current())
                index = cc->Inventory().FindCharacterIndex(
                    cc->Inventory().FindCharacter(BriefingText(cc->Current()->name)));
            if (index >= 0) {
                list->SelectItem(index);
                selected = true;
            }
            list->SetForceSelect(1);
        }
    }
    mt7_CharacterInventory *inventory = PilotInventory(m_shell);
    if (inventory && !inventory->Nodes().IsEmpty()) {
        EnterBackground(m_shell, EB_SINGLE_PLAYER);
        static const int kPilots[] = {EW_BACK_CHARACTER_SCRN, EW_CHARACTER_LISTBOX_TITLE, EW_CHARACTER_LISTBOX, -1};
        ShowScreen(m_shell, kPilots);
        mt7_ShowLow6Blanks(m_shell);
        // The block above runs on the first visit only, so on a later one the statistics window
        // may be gone and is created again.
        if (!m_shell->DoesWindowExist(EW_CHARACTER_STATS)) {
            m_shell->create_Window(EW_CHARACTER_STATS);
            m_shell->HideWindow(EW_CHARACTER_STATS);
        }
        mt7_ShowCharacterOptions(m_shell, inventory);
        // Covers the case in which no list entry was selected just now, as on a repeated visit:
        // the buttons for the current pilot are then shown directly.
        if (!selected)
            mt7_ShowGameOptions(m_shell, CurrentPilot(m_shell));
        return;
    }
    // Nobody yet: the registration screen for the first pilot.
    EnterBackground(m_shell, EB_NEW_PILOT);
    static const int kRegister[] = {EW_BACK_CHARACTER_SCRN, EW_CHARACTER_REGISTER, EW_CHARACTER_INITCHASSIS_IMAGE,
                                    EW_CHARACTER_INITCHASSIS_NOTES, EW_CHARACTER_INITCHASSIS_BTN,
                                    EW_LOW_REGISTER_PILOT, -1};
    ShowScreen(m_shell, kRegister);
    mt7_ShowLow6Blanks(m_shell);
    // The default chassis is shown as a first suggestion. If the gear data has fewer than three
    // chassis the button, picture and notes are left as they are.
    mt7_GearInventory::ChassisNode *chassis = ChassisAt(Gears(m_shell), kDefaultChassis);
    if (chassis && m_shell->GetControl(EC_CHARACTER_INITCHASSIS_BTN_BTN)) {
        SetText(m_shell, EC_CHARACTER_INITCHASSIS_BTN_BTN, chassis->name.c_str());
        mt7_chcSetupGearRep(m_shell, chassis);
        mt7_chcSetupChassisNotes(m_shell, chassis->notes.c_str());
    }
    // The keyboard goes to the name field at once and the field is emptied of any earlier entry.
    if (ovu_Control *name = m_shell->GetControl(EC_CHARACTER_REGISTER_NAME_INPUT)) {
        name->SetKeyboardFocus();
        name->SetText("", 0);
    }
}

void mt7_uimActionSplashSingleHistorical::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->InitHistoricalSimulationPlay();
    EnterBackground(m_shell, EB_GAME);
    nontransit_Windows(m_shell, nullptr);
    transit_Windows(m_shell, nullptr);
    static const int kHistorical[] = {EW_BACK, EW_MISSIONS_HISTORICAL, EW_LOW_HIST_GAME, EW_LN_BRF_SUMMARY_TITLE,
                                      EW_LN_BRF_SUMMARY, EW_LN_BRF_VIDEO_TITLE, EW_LN_BRF_VIDEO, -1};
    ShowScreen(m_shell, kHistorical);
    // From here on BriefedMission answers with the historical simulation, so the later squad
    // screens use its mission and not the campaign's.
    m_shell->SetIntAtt(MT7_ATT_HISTORICAL, 1);
    SetText(m_shell, EC_LN_BRF_VIDEO_DISPLAY, "");
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_MISSIONS_HISTORICAL_LB))) {
        // Filled only while empty, so coming back to this screen does not list the missions twice.
        if (list->NumItems() == 0)
            m_shell->fill_HistoricalMissionListBoxItems();
        list->SelectItem(0L);
        list->SetForceSelect(1);
    }
    BriefingSound(m_shell, false);
}

void mt7_uimActionLowLoadGame::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    EnterBackground(m_shell, EB_GAME);
    static const int kPilots[] = {EW_CHARACTER_LISTBOX_TITLE, EW_CHARACTER_LISTBOX, EW_BACK_CHARACTER_SCRN, -1};
    nontransit_Windows(m_shell, kPilots);
    // Needs the pilot whose buttons are on the screen, because his last save tells which ones to
    // hide.
    mt7_HideGameOptions(m_shell, CurrentPilot(m_shell));
    mt7_HideCharacterOptions(m_shell, PilotInventory(m_shell));
    mt7_HideLow6Blanks(m_shell);
    transit_Windows(m_shell, nullptr);
    mt7_ShowLow5Blanks(m_shell);
    static const int kPast[] = {EW_BACK, EW_MISSIONS_PAST, EW_MISSIONS_PAST_TIME, EW_LOW_LAUNCH_PAST,
                                EW_LN_BRF_VIDEO_TITLE, EW_LN_BRF_VIDEO, EW_LN_BRF_SUMMARY_TITLE, EW_LN_BRF_SUMMARY,
                                -1};
    ShowScreen(m_shell, kPast);
    SetText(m_shell, EC_MISSIONS_PAST_TIME_STATIC, "");
    // The entries depend on the current pilot and on missionCheat, so the list is emptied and
    // filled again on every visit.
    m_shell->clear_MissionsPastListBoxItems();
    if (m_shell->GetConfig() && m_shell->GetConfig()->missionCheat) {
        m_shell->fill_MissionsPastListBoxItemsAllMissions();
        // With missionCheat mt7_msnSelectMission does not load a summary, so a text from an
        // earlier screen would stay without this.
        SetText(m_shell, EC_LN_BRF_SUMMARY_DISPLAY, "");
    } else {
        m_shell->fill_MissionsPastListBoxItemsCharacterHistory(CurrentPilot(m_shell));
    }
    auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_MISSIONS_PAST_LB));
    // Starts at the last entry of the list; with an empty list nothing is selected.
    if (list && list->NumItems() > 0)
        list->SelectItem(list->NumItems() - 1);
    SetText(m_shell, EC_LN_BRF_VIDEO_DISPLAY, "");
    BriefingSound(m_shell, false);
}

void mt7_uimActionLowTraining::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->InitSinglePlay();
    EnterBackground(m_shell, EB_GAME);
    nontransit_Windows(m_shell, nullptr);
    transit_Windows(m_shell, nullptr);
    mt7_ShowLow5Blanks(m_shell);
    static const int kTraining[] = {EW_BACK, EW_SM_LOGO, EW_MISSIONS_TRAINING, EW_LOW_LAUNCH_TRAINING,
                                    EW_LN_BRF_SUMMARY_TITLE, EW_LN_BRF_SUMMARY, EW_LN_BRF_VIDEO_TITLE,
                                    EW_LN_BRF_VIDEO, -1};
    ShowScreen(m_shell, kTraining);
    SetText(m_shell, EC_LN_BRF_VIDEO_DISPLAY, "");
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_MISSIONS_TRAINING_LB))) {
        // A list built before the training data was loaded is filled now.
        if (list->NumItems() == 0)
            m_shell->fill_TrainingMissionListBoxItems();
        list->SelectItem(0L);
        list->SetForceSelect(1);
    }
    // Tells the rest of the shell that training has been entered.
    m_shell->SetIntAtt(MT7_ATT_TRAINING, 1);
    BriefingSound(m_shell, false);
}

// ---- campaign set-up ----------------------------------------------------------------------------------

void mt7_uimActionLowGame::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Asked for before Runs, which is why CurrentPilot copes with a null shell. Without a current
    // pilot there is no history to continue and nothing happens.
    mt7_CharacterInfo *character = CurrentPilot(m_shell);
    if (!Runs(action) || !character)
        return;
    mt7_Campaign *campaign = m_shell->GetCampaign();
    const char *mission = nullptr;
    if (!campaign || !RetrieveHistory(campaign, character, &mission))
        return;
    // The name may live in the record the selection replaces.
    const std::string name = mission ? mission : "";
    // Starts as an error, so that success needs both an explicit OK and a mission record.
    mt7_Campaign::ERRCODE err = mt7_Campaign::NULL_MISSION;
    mt7_MissionInfo *info = campaign->SelectMissionInfo(&err, name.c_str());
    if (err != mt7_Campaign::OK || !info)
        return;
    // The windows come first because the two calls after it write into their controls; SetupSquad
    // even skips a slot whose name control does not exist.
    SetupWindows(nullptr);
    SetupMission(info);
    SetupSquad(m_shell->GetSquadConstruction(), info, character);
    SetText(m_shell, EC_LN_BRF_VIDEO_DISPLAY, Str(m_shell, kVideoCaptionString));
    EnableSquadButton(m_shell, info);
    SetSwitch(m_shell, EC_PILOT_0_SW, 1);
    // A briefing sound that is already playing carries on without a break.
    BriefingSound(m_shell, true);
}

int mt7_uimActionLowGame::RetrieveHistory(mt7_Campaign *campaign, mt7_CharacterInfo *character,
                                          const char **mission)
{
    // Looks backwards for the newest entry whose msnsituation is 2 and asks for the mission that
    // follows its success. With A at 2 and then B at another value, the search passes over B and
    // stops at A, so the answer is what follows A. Without such an entry the campaign's first
    // mission is used.
    const char *returned = nullptr;
    for (auto h = character->history.rbegin(); h != character->history.rend(); ++h)
        if (h->msnsituation == 2) {
            returned = h->mission.string();
            break;
        }
    const char *next = returned ? campaign->GetNextMission(returned, mt7_MissionInfo::SUCCESS)
                                : campaign->GetNextMission(nullptr, mt7_MissionInfo::FIRST_MISSION);
    *mission = next;
    // Zero stands for both no next mission and the end-of-campaign marker, and makes Execute leave
    // the current screen untouched.
    return next && strcasecmp(next, Str(m_shell, kEndOfCampaignString)) != 0;
}

void mt7_uimActionLowGame::SetupWindows(const int *list)
{
    EnterBackground(m_shell, EB_GAME);
    nontransit_Windows(m_shell, nullptr);
    // The player may come from the pilot screen, whose buttons and blanks are not part of the
    // window lists and have to be hidden separately.
    if (m_shell->GetCharacterConstruction()) {
        mt7_HideGameOptions(m_shell, CurrentPilot(m_shell));
        mt7_HideCharacterOptions(m_shell, PilotInventory(m_shell));
        mt7_HideLow6Blanks(m_shell);
        mt7_HideLow5Blanks(m_shell);
    }
    transit_Windows(m_shell, nullptr);
    mt7_ShowLow5Blanks(m_shell);
    ShowScreen(m_shell, list ? list : kBriefingWindows);
    // ShowEmptySlot and the squad screen may have disabled rows for an earlier mission. Everything
    // is enabled here so that the SetupSquad that follows only has to disable what stays empty.
    for (int w = EW_PILOT_1; w <= EW_PILOT_4; ++w)
        EnableWindow(m_shell, w, 1, 0);
    for (int k = 1; k <= 4; ++k) {
        EnableControl(m_shell, kAwaySlots[k].sw, 1, 0);
        EnableControl(m_shell, kAwaySlots[k].variant, 1, 0);
    }
    // In the campaign the chassis cannot be changed from the briefing. Historical play enables
    // these controls again for the slots that are filled.
    for (const AwaySlot &s : kAwaySlots)
        EnableControl(m_shell, s.chassis, 0, 0);
    if (auto *play = dynamic_cast<mt7_AnimatedButton *>(m_shell->GetControl(EC_LN_BRF_VIDEO_CONTROLLER_PLAY)))
        play->SetAnimate(1);
}

void mt7_uimActionLowGame::SetupMission(mt7_MissionInfo *info)
{
    if (!info)
        return;
    // The intro movie runs before the limits and the brief are written. The background is cleared
    // first, and the movie is centred in the 640 by 480 screen.
    if (info->m_introVideo.string() && *info->m_introVideo.string()) {
        m_shell->clear_Background();
        tagRECT screen = {0, 0, 640, 480};
        m_shell->PlayMovieCentered(info->m_introVideo.string(), info->m_introVideoWidth, info->m_introVideoHeight,
                                   &screen, true);
    }
    // Each limit is written twice, for the launch and the squad selection screens, so the latter
    // needs no set-up of its own.
    SetNumber(m_shell, EC_SQUAD_LAUNCH_THREAT_MAX_BODY, kMaxThreatString, info->m_threatMaxLimit);
    SetNumber(m_shell, EC_SQUAD_SELECT_THREAT_MAX_BODY, kMaxThreatString, info->m_threatMaxLimit);
    SetNumber(m_shell, EC_SQDL_THRTPGR_MAX_BODY, kMaxGearThreatString, info->m_threatMaxGear);
    SetNumber(m_shell, EC_SQDS_THRTPGR_MAX_BODY, kMaxGearThreatString, info->m_threatMaxGear);
    ShowBrief(m_shell, info);
}

void mt7_uimActionLowGame::SetupSquad(mt7_SquadConstruction *squad, mt7_MissionInfo *info,
                                      mt7_CharacterInfo *character)
{
    if (!squad || !info)
        return;
    // Puts the default teams in place. SetupPilotZero has to come after it, because it writes the
    // player's name and gear over what is assigned here.
    squad->AssignDefaultTeams(info, character, m_shell->GetGearConstruction(), 0);
    mt7_Team &team = squad->FirstTeam();
    SetupPilotZero(team.GetPilot(0), character);
    int count = team.GetNPilotsInTeam();
    // Three bounds apply: the pilots in the team, the mission's limit and the five rows. A team of
    // 5 under a limit of 3 fills rows 0 to 2, and rows 3 and 4 are shown as empty.
    if (count > info->m_squadLimit)
        count = info->m_squadLimit;
    if (count > 5)
        count = 5;
    long total = 0;
    for (int i = 0; i < count; ++i) {
        mt7_Pilot *pilot = team.GetPilot(i);
        const AwaySlot &s = kAwaySlots[i];
        if (!pilot || !m_shell->GetControl(s.name))
            continue;
        SetText(m_shell, s.name, BriefingText(pilot->m_name));
        // A squadmate without a record of his own keeps the rest of the
        // row as it was.
        if (i > 0 && !squad->SelectCharacterInfo(nullptr, BriefingText(pilot->m_name)))
            continue;
        // The player's threat is worked out here because SetupPilotZero may just have changed his
        // gear. The mates bring theirs with them from the team assignment.
        if (i == 0) {
            pilot->m_threat = static_cast<int32_t>(
                ThreatOf(m_shell, BriefingText(pilot->m_chassisName), BriefingText(pilot->m_variantName)));
        } else {
            ShowCharacterPicture(m_shell, squad, s, BriefingText(pilot->m_name));
            EnableControl(m_shell, s.variant, 1, 0);
        }
        EnableControl(m_shell, s.sw, 1, 0);
        SetText(m_shell, s.chassis, BriefingText(pilot->m_chassisName));
        SetText(m_shell, s.variant, BriefingText(pilot->m_variantName));
        // Rows passed over above do not count towards the total.
        total += pilot->m_threat;
        SetNumber(m_shell, s.threat, kThreatString, pilot->m_threat);
    }
    for (int i = count; i < 5; ++i)
        ShowEmptySlot(m_shell, kAwaySlots[i], false);
    ShowTotals(m_shell, total);
}

void mt7_uimActionLowGame::SetupPilotZero(mt7_Pilot *pilot, mt7_CharacterInfo *character)
{
    if (!pilot || !character)
        return;
    pilot->m_name = BriefingText(character->name);
    pilot->m_status = mt7_Pilot::IN_TEAM;
    mt7_GearInventory *gears = Gears(m_shell);
    const bool hasDefault = character->gearChassis.string() && *character->gearChassis.string();
    // A pilot without a chassis of his own gets the one at position 2, so the inventory must hold
    // at least three. Otherwise he keeps the gear of the default teams.
    if (!gears || (!hasDefault && ChassisCount(gears) <= kDefaultChassis))
        return;
    mt7_GearInventory::ChassisNode *chassis =
        hasDefault ? gears->FindChassis(character->gearChassis.string()) : ChassisAt(gears, kDefaultChassis);
    if (!chassis || chassis->variants.IsEmpty())
        return;
    // A pilot with a history flies the variant he last flew; when that
    // variant has gone since, he keeps the gear the default teams gave him.
    const mt7_GearInventory::VariantNode *variant = nullptr;
    // The variant is found by file name through the last history entry. A pilot without a history,
    // or without a chassis of his own, gets the first variant, which the test for an empty list
    // above guarantees to exist.
    if (hasDefault && !character->history.empty())
        variant = chassis->variants.FindVariantByFileName(BriefingText(character->history.back().variant[0]));
    else
        variant = &chassis->variants.GetHead()->element;
    if (!variant)
        return;
    // Names and files change together, only after chassis and variant are both found, so the pilot
    // never ends up with half of one gear and half of another.
    pilot->m_chassisName = chassis->name.c_str();
    pilot->m_chassisFile = chassis->fileName.c_str();
    pilot->m_variantName = variant->name.c_str();
    pilot->m_variantFile = variant->fileName.c_str();
}

// Chooses between three ways on: a pilot without a save starts as in a new game, a save from
// within a mission goes straight to the launch, and any other save leads to the briefing.
void mt7_uimActionLowGameEx::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    mt7_CharacterInfo *character = CurrentPilot(m_shell);
    if (!Runs(action) || !character)
        return;
    if (!character->lastsave.string() || !*character->lastsave.string()) {
        // A plain mt7_uimActionLowGame is used because this class's own RetrieveHistory and
        // SetupSquad expect a loaded save.
        mt7_uimActionLowGame fresh(m_shell);
        fresh.Execute(control, 3, data);
        return;
    }
    // Copied because the name is needed again after LoadGame, which may change the record it comes
    // from.
    const std::string save = character->lastsave.string();
    m_shell->LoadGame(save.c_str(), &m_loadedSaveKind);
    char newest[MAX_PATH] = {};
    if (FindSimSavesForLaunch(save.c_str(), -1, newest) > 0) {
        // The simulation saved during this launch: the mission resumes.
        mt7_uimActionLaunch launch(m_shell);
        launch.Execute(control, 3, data);
        // Written after the launch action has run, so that its own preparation of the transfer
        // data cannot undo the request to resume.
        if (SimData *sim = m_shell->GetSimDataTransfer()) {
            sim->resumeSave = 1;
            sim->savePath.Set(newest);
        }
        return;
    }
    // Runs the common sequence with the campaign and squad from the save; m_loadedSaveKind, filled
    // by LoadGame, steers RetrieveHistory.
    mt7_uimActionLowGame::Execute(control, 3, data);
}

int mt7_uimActionLowGameEx::RetrieveHistory(mt7_Campaign *campaign, mt7_CharacterInfo *, const char **mission)
{
    // A kind other than 0 briefs the save's current mission again. Kind 0 moves on to the mission
    // that follows it for the result in m_nextMissionResult.
    if (m_loadedSaveKind != 0) {
        m_missionName = campaign->GetCurrentMissionName();
        *mission = m_missionName.c_str();
        return 1;
    }
    mt7_MissionInfo *current = campaign->GetCurrentMissionInfo();
    const char *next = current ? current->GetNextMission(m_nextMissionResult) : nullptr;
    // Kept in a member because the caller gets only a pointer and uses it after this method has
    // returned.
    m_missionName = next ? next : "";
    *mission = m_missionName.c_str();
    return next && strcasecmp(next, Str(m_shell, kEndOfCampaignString)) != 0;
}

void mt7_uimActionLowGameEx::SetupSquad(mt7_SquadConstruction *squad, mt7_MissionInfo *info, mt7_CharacterInfo *)
{
    if (!squad || !info)
        return;
    // Unlike the base method this neither assigns default teams nor works out a threat: it shows
    // the first team as it stands, so gear and m_threat have to be set before the call.
    mt7_Team &team = squad->FirstTeam();
    // Only reported, not treated as the end: the loop below then has nothing to do and all five
    // rows are shown as empty.
    if (team.GetNPilotsInTeam() < 1)
        mt7_log(MT7_LOG_ERROR, "shell: the away squad has no pilot (nPilots)");
    int count = team.GetNPilotsInTeam();
    if (count > info->m_squadLimit)
        count = info->m_squadLimit;
    if (count > 5)
        count = 5;
    const bool historical = m_shell->GetIntAtt(MT7_ATT_HISTORICAL) == 1;
    long total = 0;
    for (int i = 0; i < count; ++i) {
        mt7_Pilot *pilot = team.GetPilot(i);
        const AwaySlot &s = kAwaySlots[i];
        if (!pilot)
            continue;
        EnableControl(m_shell, s.sw, 1, 0);
        SetText(m_shell, s.name, BriefingText(pilot->m_name));
        SetText(m_shell, s.chassis, BriefingText(pilot->m_chassisName));
        SetText(m_shell, s.variant, BriefingText(pilot->m_variantName));
        // Only historical play lets the player change the chassis here; the variant can be changed
        // in both.
        EnableControl(m_shell, s.chassis, historical ? 1 : 0, 0);
        EnableControl(m_shell, s.variant, 1, 0);
        SetNumber(m_shell, s.threat, kThreatString, pilot->m_threat);
        total += pilot->m_threat;
        if (i > 0)
            ShowCharacterPicture(m_shell, squad, s, BriefingText(pilot->m_name));
    }
    for (int i = count; i < 5; ++i)
        ShowEmptySlot(m_shell, kAwaySlots[i], true);
    ShowTotals(m_shell, total);
}

void mt7_uimActionLowHistoricalGame::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    mt7_Campaign *historical = m_shell->GetHistoricalSimulation();
    mt7_MissionInfo *info = historical ? historical->GetCurrentMissionInfo() : nullptr;
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    if (!info || !squad)
        return;
    // Differs from kBriefingWindows in the launch button and in having no video controller.
    static const int kHistorical[] = {EW_BACK, EW_PILOT_0, EW_AWAY_SQUAD_TITLE, EW_PILOT_1, EW_PILOT_2, EW_PILOT_3,
                                      EW_PILOT_4, EW_SQUAD_LAUNCH_THREAT_TOTAL, EW_SQUAD_LAUNCH_THREAT_MAX,
                                      EW_SQDL_THRTPGR_MAX, EW_LOW_LAUNCH_HIST, EW_LOW_SQUAD, EW_LOW_GEAR,
                                      EW_LN_BRF_SUMMARY_TITLE, EW_LN_BRF_SUMMARY, EW_LN_BRF_VIDEO_TITLE,
                                      EW_LN_BRF_VIDEO, -1};
    mt7_uimActionLowGame::SetupWindows(kHistorical);
    mt7_uimActionLowGame::SetupMission(info);
    // There is no campaign pilot in historical play, so no character is passed. The player's place
    // gets its name and gear from SetupPilotZero next, which must run before SetupSquad shows and
    // adds up the team.
    squad->AssignDefaultTeams(info, nullptr, m_shell->GetGearConstruction(), 1);
    SetupPilotZero(squad->FirstTeam().GetPilot(0), nullptr);
    mt7_uimActionLowGameEx::SetupSquad(squad, info, nullptr);
    SetSwitch(m_shell, EC_PILOT_0_SW, 1);
    EnableSquadButton(m_shell, info);
}

void mt7_uimActionLowHistoricalGame::SetupPilotZero(mt7_Pilot *pilot, mt7_CharacterInfo *)
{
    if (!pilot)
        return;
    pilot->m_name = Str(m_shell, kHistoricalPilotString);
    pilot->m_status = mt7_Pilot::IN_TEAM;
    mt7_GearInventory *gears = Gears(m_shell);
    // Needs at least 20 chassis. With fewer, or with a chassis without variants, the player keeps
    // the gear assigned with the default teams.
    mt7_GearInventory::ChassisNode *chassis =
        ChassisCount(gears) > kHistoricalChassis ? ChassisAt(gears, kHistoricalChassis) : nullptr;
    if (!chassis || chassis->variants.IsEmpty())
        return;
    const mt7_GearInventory::VariantNode &variant = chassis->variants.GetHead()->element;
    pilot->m_chassisName = chassis->name.c_str();
    pilot->m_chassisFile = chassis->fileName.c_str();
    pilot->m_variantName = variant.name.c_str();
    pilot->m_variantFile = variant.fileName.c_str();
    // Stored here because the SetupSquad used for historical games shows m_threat as it finds it.
    pilot->m_threat = static_cast<int32_t>(ThreatOf(m_shell, chassis->name.c_str(), variant.name.c_str()));
}

// ---- mission lists ------------------------------------------------------------------------------------

void mt7_msnSelectMission::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    if (!m_shell || action != 1 || !list)
        return;
    const long index = list->GetSelectedItemIndex();
    mt7_SaveGames *saves = m_shell->GetSaveGames();
    // The entries of the list stand in the same order as the lists in the saved games, so one
    // index fits all of them. With missionCheat the list shows missions instead of saves, and the
    // index would mean something else.
    if (index >= 0 && saves && !(m_shell->GetConfig() && m_shell->GetConfig()->missionCheat)) {
        const std::string *about = NthOf(saves->m_aboutFileList, index);
        if (about && !about->empty() && m_shell->GetItemSource()) {
            // Splits the name at its last dot: "brief.txt" gives "brief" and "txt". Without a dot
            // the whole text is the name and the type is empty.
            const size_t dot = about->rfind('.');
            std::string name = about->substr(0, dot);
            std::string type = dot == std::string::npos ? "" : about->substr(dot + 1);
            long length = 0;
            if (const char *bits = m_shell->GetItemSource()->GetFileBits(&name[0], &type[0], &length)) {
                // The bits come with a length, so they are copied into a string that ends properly
                // before they are shown and released. A negative length counts as 0.
                SetText(m_shell, EC_LN_BRF_SUMMARY_DISPLAY, std::string(bits, length > 0 ? length : 0).c_str());
                m_shell->GetItemSource()->ReleaseFileBits(&name[0], &type[0]);
            }
        }
        if (const std::string *image = NthOf(saves->m_msnImageList, index))
            mt7_brfSetBriefImage(m_shell, image->c_str());
        if (const long *saved = NthOf(saves->m_timeList, index)) {
            // This placeholder is shown when the time cannot be converted.
            char text[64] = "00.00.????, 00:00:00";
            const time_t when = static_cast<time_t>(*saved);
            struct tm local;
            // tm_mon counts from 0 and tm_year from 1900, so the values 0 and 100 are printed as
            // 01.2000.
            if (localtime_r(&when, &local))
                std::snprintf(text, sizeof text, "%02d.%02d.%04d, %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                              local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
            SetText(m_shell, EC_MISSIONS_PAST_TIME_STATIC, text);
        }
    }
    list->SetForceSelect(1);
}

namespace {

void SelectListedMission(mt7_ShellBase *shell, mt7_Campaign *campaign, ovu_Control *control)
{
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    const long index = list ? list->GetSelectedItemIndex() : -1;
    if (!campaign || index < 0)
        return;
    // The list box has to show the missions in the order of the campaign's inventory, because the
    // selected position is the only link between them.
    const auto *node = NthOf(campaign->GetMissionInventory().Missions(), index);
    if (!node)
        return;
    // Copied, since selecting a mission may change the record the name comes from.
    const std::string name = BriefingText(node->m_name);
    mt7_Campaign::ERRCODE err = mt7_Campaign::NULL_MISSION;
    mt7_MissionInfo *info = campaign->SelectMissionInfo(&err, name.c_str());
    if (info && err == mt7_Campaign::OK)
        ShowBrief(shell, info);
}

}  // namespace

void mt7_msnSelectTraining::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (m_shell && action == 1)
        SelectListedMission(m_shell, m_shell->GetTraining(), control);
}

// Choosing an entry also selects the mission in the simulation. The later historical game action
// asks that same object for its current mission instead of looking at the list.
void mt7_msnSelectHistorical::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (m_shell && action == 1)
        SelectListedMission(m_shell, m_shell->GetHistoricalSimulation(), control);
}

// ---- squad detail ---------------------------------------------------------------------------------------

void mt7_uimActionLowSquadDetail::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_bgStack.Push(EB_GAME);
    m_shell->refresh_Background();
    const bool historical = m_shell->GetIntAtt(MT7_ATT_HISTORICAL) == 1;
    // Names what the briefing has on the screen, so the launch button depends on the kind of game.
    // The historical briefing has no video controller, and the -1 in its place ends the list one
    // entry early.
    const int briefing[] = {historical ? EW_LOW_LAUNCH_HIST : EW_LOW_LAUNCH, EW_LN_BRF_VIDEO_TITLE, EW_LN_BRF_VIDEO,
                            EW_LN_BRF_SUMMARY_TITLE, EW_LN_BRF_SUMMARY, EW_LOW_SQUAD,
                            EW_SQUAD_LAUNCH_THREAT_TOTAL, EW_SQUAD_LAUNCH_THREAT_MAX, EW_SQDL_THRTPGR_MAX,
                            EW_AWAY_SQUAD_TITLE, EW_PILOT_0, EW_PILOT_1, EW_PILOT_2, EW_PILOT_3, EW_PILOT_4,
                            EW_LOW_GEAR, historical ? -1 : EW_LN_BRF_VIDEO_CONTROLLER, -1};
    nontransit_Windows(m_shell, briefing);
    static const int kBack[] = {EW_BACK, -1};
    transit_Windows(m_shell, kBack);
    // Room for 28 entries; the two rows of ten, five more windows and the closing -1 use 26.
    int detail[kReserveSlots * 2 + 8];
    int n = 0;
    for (int j = 0; j < kReserveSlots; ++j)
        detail[n++] = EW_R_PILOT_1 + j;
    for (int j = 0; j < kReserveSlots; ++j)
        detail[n++] = EW_R_PILOT_S_1 + j;
    for (int w : {EW_LOW_ACCEPT_SQUAD, EW_PILOT_BIO, EW_SQUAD_SELECT_THREAT_TOTAL, EW_SQUAD_SELECT_THREAT_MAX,
                  EW_SQDS_THRTPGR_MAX})
        detail[n++] = w;
    detail[n] = -1;
    mt7_eWindowList *shown = newtransit_Windows(m_shell, detail);
    m_currentTransition.Flush();
    // The back button stays from the briefing and is not among the detail windows, so it is added
    // to the record by hand.
    m_currentTransition.AddTail(EW_BACK);
    if (shown)
        m_currentTransition.AddTail(*shown);

    SetSquadDetail(SQUAD_DETAIL);
    if (m_active_pilot)
        m_SavedPilotNumber = m_active_pilot->number;
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    if (squad) {
        // Done before the picks are wiped, because switching off may run mt7_ActionSquadSelect,
        // which changes the picks and the labels itself.
        for (int j = 0; j < kReserveSlots; ++j)
            SetSwitch(m_shell, EC_R_PILOT_S_1_SW + j, 0);
        // Switching off forgets only the picks in this mission's places: a
        // mission with more places before (or a past visit to the menus)
        // leaves picks beyond them that would still count against the
        // places here, so that no mate could be picked at all.
        for (int &pick : mt7_ActionSquadSelect::m_squad)
            pick = -1;
        mt7_ActionSquadSelect::m_ncurrent = 0;
        for (int j = 0; j < kReserveSlots; ++j)
            SetText(m_shell, EC_R_PILOT_S_1_SW + j, "");
        for (int j = 0; j < kReserveSlots; ++j) {
            // Each reserve row has six consecutive controls; row 2, for example, starts 12 ids
            // after the first.
            const int base = EC_R_PILOT_1_SW + 6 * j;   // switch, picture, chassis, variant, name, threat
            const AwaySlot s = {EW_R_PILOT_1 + j, base, base + 1, base + 2, base + 3, base + 4, base + 5};
            mt7_Pilot *pilot = squad->ReserveTeam().GetPilot(j);
            // An empty place gets neutral texts in every control, since the row may still show a
            // member from an earlier visit, and neither row nor pick switch can be used.
            if (!pilot || pilot->m_status == mt7_Pilot::EMPTY) {
                SetText(m_shell, s.name, Str(m_shell, kEmptyNameString));
                SetPicture(m_shell, s.picture, Asset(m_shell, kEmptyPictureAsset));
                SetText(m_shell, s.chassis, Str(m_shell, kEmptyGearString));
                SetText(m_shell, s.variant, Str(m_shell, kEmptyGearString));
                SetNumber(m_shell, s.threat, kThreatString, 0);
                EnableWindow(m_shell, s.window, 0, 1);
                EnableWindow(m_shell, EW_R_PILOT_S_1 + j, 0, 1);
                SetSwitch(m_shell, EC_R_PILOT_S_1_SW + j, 0);
                continue;
            }
            SetText(m_shell, s.name, BriefingText(pilot->m_name));
            mt7_CharacterInfo *mate = squad->SelectCharacterInfo(nullptr, BriefingText(pilot->m_name));
            if (mate && m_shell->GetControl(s.picture)) {
                SetPicture(m_shell, s.picture, BriefingText(mate->picture));
                // A member who is switched off keeps his name and picture but carries the notice
                // on it. The text is cleared again for a member who can fly.
                if (pilot->m_status == mt7_Pilot::SWITCHED_OFF)
                    SetText(m_shell, s.picture, Str(m_shell, kUnavailableString));
                else if (pilot->m_status == mt7_Pilot::IN_TEAM)
                    SetText(m_shell, s.picture, "");
            }
            SetText(m_shell, s.chassis, BriefingText(pilot->m_chassisName));
            SetText(m_shell, s.variant, BriefingText(pilot->m_variantName));
            SetNumber(m_shell, s.threat, kThreatString, pilot->m_threat);
            if (pilot->m_status == mt7_Pilot::IN_TEAM) {
                EnableWindow(m_shell, s.window, 1, 0);
                if (m_shell->GetWindow(EW_R_PILOT_S_1 + j)) {
                    EnableWindow(m_shell, EW_R_PILOT_S_1 + j, 1, 1);
                    // A mate who is already in the first team starts with his switch on, so the
                    // screen opens with the present squad.
                    const bool flying =
                        squad->FirstTeam().FindPilot(BriefingText(pilot->m_name), nullptr, 1) != nullptr;
                    SetSwitch(m_shell, EC_R_PILOT_S_1_SW + j, flying ? 1 : 0);
                }
                EnableControl(m_shell, s.sw, 1, 0);
            } else {
                // Any status other than IN_TEAM can be seen but neither viewed in detail nor
                // picked.
                EnableWindow(m_shell, s.window, 0, 1);
                EnableWindow(m_shell, EW_R_PILOT_S_1 + j, 0, 1);
                SetSwitch(m_shell, EC_R_PILOT_S_1_SW + j, 0);
                EnableControl(m_shell, s.sw, 0, 1);
            }
        }
    }
    // The first row is selected by the code and not by the player, so his name is not spoken; the
    // flag goes back to 1 right after.
    mt7_ActionPilotModificationSwitch::m_bSayName = 0;
    if (ovu_Control *first = m_shell->GetControl(EC_R_PILOT_1_SW)) {
        SetSwitch(m_shell, EC_R_PILOT_1_SW, 1);
        if (ovu_Action *select = m_shell->GetAction(EA_R_PILOT_1_SW)) {
            SetSquadDetail(SQUAD_DETAIL);
            select->Execute(first, 3, 0);
        }
    }
    mt7_ActionPilotModificationSwitch::m_bSayName = 1;
}

void mt7_uimActionLowAcceptSquad::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    mt7_MissionInfo *info = BriefedMission(m_shell);
    const bool historical = m_shell->GetIntAtt(MT7_ATT_HISTORICAL) != 0;
    int places = info ? info->m_squadLimit - 1 : 0;
    if (places > 4)
        places = 4;
    // Counts the places really filled, so gaps between the picks close up. With four places, picks
    // of {-1, 7, 2, -1} put reserve 7 into slot 1 and reserve 2 into slot 2.
    int k = 0;
    long total = 0;
    if (squad) {
        mt7_Team &team = squad->FirstTeam();
        // The player is not among the picks, so his threat is the starting value.
        total = team[0].m_threat;
        for (int j = 0; j < places; ++j) {
            const int r = mt7_ActionSquadSelect::m_squad[j];
            mt7_Pilot *reserve = r >= 0 ? squad->ReserveTeam().GetPilot(r) : nullptr;
            mt7_Pilot *slot = team.GetPilot(k + 1);
            if (!reserve || !slot)
                continue;
            *slot = *reserve;
            // The copy brings the reserve member's status along, so it is set again for his place
            // in the team.
            slot->m_status = mt7_Pilot::IN_TEAM;
            const AwaySlot &s = kAwaySlots[k + 1];
            SetText(m_shell, s.name, BriefingText(slot->m_name));
            ShowCharacterPicture(m_shell, squad, s, BriefingText(slot->m_name));
            SetText(m_shell, s.chassis, BriefingText(slot->m_chassisName));
            SetText(m_shell, s.variant, BriefingText(slot->m_variantName));
            SetNumber(m_shell, s.threat, kThreatString, slot->m_threat);
            EnableWindow(m_shell, s.window, 1, 0);
            EnableControl(m_shell, s.picture, 1, 0);
            EnableControl(m_shell, s.variant, 1, 0);
            EnableControl(m_shell, s.sw, 1, 0);
            EnableControl(m_shell, s.chassis, historical ? 1 : 0, 0);
            total += slot->m_threat;
            ++k;
        }
        // The remaining slots are switched off, or pilots from the former squad would still fly.
        // After two picks these are slots 3 and 4.
        for (int i = k + 1; i <= 4; ++i) {
            if (mt7_Pilot *pilot = team.GetPilot(i))
                pilot->m_status = mt7_Pilot::SWITCHED_OFF;
            ShowEmptySlot(m_shell, kAwaySlots[i], true);
            EnableWindow(m_shell, kAwaySlots[i].window, 0, 1);
        }
    }
    ShowTotals(m_shell, total);
    // The chosen squadmates go into the last save (not in historical play).
    if (!historical)
        m_shell->SaveSquadConfiguration();
    // Goes back to the briefing last, once the team and the briefing's rows are up to date. It
    // gets the same action value that started this one.
    mt7_uimActionBack back(m_shell);
    back.Execute(control, action, data);
}

// ---- the table's classes ------------------------------------------------------------------------------

ovu_Action *mt7_NewBriefingAction(mt7_ShellBase *shell, const char *name, int slot)
{
    // Looks the class name up in the table below and creates the matching action. Null, for no
    // name or an unknown one, tells the caller that the class is not made here; the new object
    // belongs to the caller.
    if (!name)
        return nullptr;
    // A new action class has to be entered here to be reachable by name. The lambdas capture
    // nothing, so they fit into plain function pointers.
    const struct {
        const char *name;
        ovu_Action *(*make)(mt7_ShellBase *, int);
    } kinds[] = {
        {"mt7_uimActionSplashSinglePlayer", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionSplashSinglePlayer(s); }},
        {"mt7_uimActionSplashSingleHistorical", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionSplashSingleHistorical(s); }},
        {"mt7_uimActionLowLoadGame", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowLoadGame(s); }},
        {"mt7_uimActionLowTraining", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowTraining(s); }},
        {"mt7_uimActionLowGameEx", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowGameEx(s); }},
        {"mt7_uimActionLowHistoricalGame", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowHistoricalGame(s); }},
        {"mt7_msnSelectMission", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_msnSelectMission(s); }},
        {"mt7_msnSelectTraining", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_msnSelectTraining(s); }},
        {"mt7_msnSelectHistorical", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_msnSelectHistorical(s); }},
        {"mt7_btnPlayBriefVideo", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_btnPlayBriefVideo(s); }},
        {"mt7_btnStopBriefVideo", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_btnStopBriefVideo(s); }},
        {"mt7_uimActionLowSquadDetail", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowSquadDetail(s); }},
        {"mt7_uimActionLowAcceptSquad", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_uimActionLowAcceptSquad(s); }},
        {"mt7_ActionSquadSelect", [](mt7_ShellBase *s, int a) -> ovu_Action * {
             // The one entry that uses the slot: it indexes g_Action_Slots for the control this
             // action serves, so the slot must be valid there.
             return new mt7_ActionSquadSelect(s, g_Action_Slots[a].control); }},
        {"mt7_ActionPilotModificationSwitch", [](mt7_ShellBase *s, int) -> ovu_Action * {
             return new mt7_ActionPilotModificationSwitch(s); }},
        {"mt7_ActionPilotSelect", [](mt7_ShellBase *s, int) -> ovu_Action * { return new mt7_ActionPilotSelect(s); }},
    };
    // The names have to match exactly, including upper and lower case.
    for (const auto &k : kinds)
        if (!std::strcmp(name, k.name))
            return k.make(shell, slot);
    return nullptr;
}
