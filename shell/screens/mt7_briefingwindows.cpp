// The windows of the briefing (brief video with its play and stop buttons,
// mission summary), the three mission lists with their fillers, and the
// pilot slots of the briefing and squad detail screens: the player, four
// squadmates, ten reserve pilots and their selection ticks. The titles,
// threat texts and the pilot pop-up are generic windows of the dispatch.
#include <cstdio>
#include <string>

#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbox.h"
#include "host/win32_find.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/screens/mt7_animatedbutton.h"
#include "shell/screens/mt7_moviebutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_tributton.h"

namespace {

const OVU_WINDOW_TYPE kOrdinary = 2;
const OVU_WINDOW_TYPE kTick = 3;
const int kBriefingwindowsReserveSlots = 10;

char *ControlName(int c)
{
    return g_Control_LDL[c].string();
}

// The squadmate and reserve windows: window, switch, first action slot.
struct PilotRow {
    int window, control, action;
};
const PilotRow kPilotRows[] = {
    {EW_PILOT_1, 358, 182}, {EW_PILOT_2, 364, 186}, {EW_PILOT_3, 370, 190}, {EW_PILOT_4, 376, 194},
    {EW_R_PILOT_1, 382, 198}, {EW_R_PILOT_1 + 1, 388, 202}, {EW_R_PILOT_1 + 2, 394, 206},
    {EW_R_PILOT_1 + 3, 400, 210}, {EW_R_PILOT_1 + 4, 406, 214}, {EW_R_PILOT_1 + 5, 412, 218},
    {EW_R_PILOT_1 + 6, 418, 222}, {EW_R_PILOT_1 + 7, 424, 226}, {EW_R_PILOT_1 + 8, 430, 230},
    {EW_R_PILOT_1 + 9, 436, 234},
};

const PilotRow *RowOf(int window)
{
    for (const PilotRow &r : kPilotRows)
        if (r.window == window)
            return &r;
    return nullptr;
}

template <typename T> T *BriefingWindowsNthOf(tech_WLList<T> &list, long index)
{
    auto *l = list.GetHead();
    for (long i = 0; l && i < index; ++i)
        l = l->next;
    return l ? &l->element : nullptr;
}

}  // namespace

bool mt7_ShellBase::IsBriefingWindow(int window) const
{
    return window == EW_LN_BRF_VIDEO || window == EW_LN_BRF_VIDEO_CONTROLLER || window == EW_LN_BRF_SUMMARY ||
           window == EW_MISSIONS_PAST || window == EW_MISSIONS_TRAINING || window == EW_MISSIONS_HISTORICAL ||
           window == EW_PILOT_0 || window == EW_PILOT_POPUPLIST || RowOf(window) ||
           (window >= EW_R_PILOT_S_1 && window < EW_R_PILOT_S_1 + kBriefingwindowsReserveSlots);
}

void mt7_ShellBase::create_BriefingWindow(int window)
{
    if (!Ready() || m_windows[window])
        return;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    switch (window) {
    case EW_LN_BRF_VIDEO:
        Store(EC_LN_BRF_VIDEO_DISPLAY,
              new mt7_MovieButton(&err, ovu_UniqueId(), ControlName(EC_LN_BRF_VIDEO_DISPLAY), nullptr, nullptr),
              MakeWindow(window, kOrdinary, 1));
        return;
    case EW_LN_BRF_VIDEO_CONTROLLER: {
        ovu_Window *w = MakeWindow(window, kOrdinary, 1);
        Store(EC_LN_BRF_VIDEO_CONTROLLER_STOP,
              new mt7_AnimatedButton(&err, ovu_UniqueId(), ControlName(EC_LN_BRF_VIDEO_CONTROLLER_STOP), nullptr,
                                     nullptr),
              w);
        Attach(EC_LN_BRF_VIDEO_CONTROLLER_STOP, EA_LN_BRF_VIDEO_CONTROLLER_STOP, new mt7_btnStopBriefVideo(this));
        Store(EC_LN_BRF_VIDEO_CONTROLLER_PLAY,
              new mt7_AnimatedButton(&err, ovu_UniqueId(), ControlName(EC_LN_BRF_VIDEO_CONTROLLER_PLAY), nullptr,
                                     nullptr),
              w);
        Attach(EC_LN_BRF_VIDEO_CONTROLLER_PLAY, EA_LN_BRF_VIDEO_CONTROLLER_PLAY, new mt7_btnPlayBriefVideo(this));
        return;
    }
    case EW_LN_BRF_SUMMARY:
        Store(EC_LN_BRF_SUMMARY_DISPLAY,
              new ovu_TextBox(&err, ovu_UniqueId(), ControlName(EC_LN_BRF_SUMMARY_DISPLAY), nullptr, nullptr),
              MakeWindow(window, kOrdinary, 1));
        return;
    case EW_MISSIONS_PAST:
        create_ListBoxWindow(window, EC_MISSIONS_PAST_LB, EA_MISSIONS_PAST_LB, new mt7_msnSelectMission(this));
        return;
    case EW_MISSIONS_TRAINING:
        create_ListBoxWindow(window, EC_MISSIONS_TRAINING_LB, EA_MISSIONS_TRAINING_LB, new mt7_msnSelectTraining(this));
        fill_TrainingMissionListBoxItems();
        return;
    case EW_MISSIONS_HISTORICAL:
        create_ListBoxWindow(window, EC_MISSIONS_HISTORICAL_LB, EA_MISSIONS_HISTORICAL_LB,
                             new mt7_msnSelectHistorical(this));
        fill_HistoricalMissionListBoxItems();
        return;
    case EW_PILOT_0:
        create_PilotZeroWindow();
        return;
    case EW_PILOT_POPUPLIST:
        create_PopupListWindow(window, EC_PILOT_POPUPLIST_PL_PILOT, EA_PILOT_POPUPLIST_PL_PILOT,
                               new mt7_ActionPilotSelect(this));
        fill_GameCharacterListBoxItems();
        return;
    default:
        break;
    }
    if (const PilotRow *row = RowOf(window))
        create_PilotWindow(row->window, row->control, row->action, row - kPilotRows + 1);
    else
        create_ReservePilotSelectWindows();
}

void mt7_ShellBase::destroy_BriefingWindow(int window)
{
    if (!Ready())
        return;
    switch (window) {
    case EW_LN_BRF_VIDEO:
        if (m_windows[window]) {
            DestroyControl(EC_LN_BRF_VIDEO_DISPLAY, -1);
            DestroyWindowEntry(window);
        }
        return;
    case EW_LN_BRF_VIDEO_CONTROLLER:
        if (m_windows[window]) {
            DestroyControl(EC_LN_BRF_VIDEO_CONTROLLER_PLAY, EA_LN_BRF_VIDEO_CONTROLLER_PLAY);
            DestroyControl(EC_LN_BRF_VIDEO_CONTROLLER_STOP, EA_LN_BRF_VIDEO_CONTROLLER_STOP);
            DestroyWindowEntry(window);
        }
        return;
    case EW_LN_BRF_SUMMARY:
        if (m_windows[window]) {
            DestroyControl(EC_LN_BRF_SUMMARY_DISPLAY, -1);
            DestroyWindowEntry(window);
        }
        return;
    case EW_MISSIONS_PAST:
        clear_MissionsPastListBoxItems();
        destroy_ListBoxWindow(window, EC_MISSIONS_PAST_LB, EA_MISSIONS_PAST_LB);
        return;
    case EW_MISSIONS_TRAINING:
        clear_TrainingMissionListBoxItems();
        destroy_ListBoxWindow(window, EC_MISSIONS_TRAINING_LB, EA_MISSIONS_TRAINING_LB);
        return;
    case EW_MISSIONS_HISTORICAL:
        clear_HistoricalMissionListBoxItems();
        destroy_ListBoxWindow(window, EC_MISSIONS_HISTORICAL_LB, EA_MISSIONS_HISTORICAL_LB);
        return;
    case EW_PILOT_0:
        destroy_PilotZeroWindow();
        return;
    case EW_PILOT_POPUPLIST:
        clear_GameCharacterListBoxItems();
        destroy_PopupListWindow(window, EC_PILOT_POPUPLIST_PL_PILOT, EA_PILOT_POPUPLIST_PL_PILOT);
        return;
    default:
        break;
    }
    if (const PilotRow *row = RowOf(window))
        destroy_PilotWindow(row->window, row->control, row->action);
    else
        destroy_ReservePilotSelectWindows();
}

// ---- pilot slots ------------------------------------------------------------------------------------

void mt7_ShellBase::create_PilotWindow(int window, int control, int action, long slot)
{
    if (!Ready() || m_windows[window])
        return;
    ovu_Window *w = MakeWindow(window, kOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(control, new ovu_Switch(&err, ovu_UniqueId(), ControlName(control), nullptr, nullptr), w);
    Attach(control, action, new mt7_ActionPilotModificationSwitch(this));
    ovu_Control *sw = m_controls[control];
    // Picture, chassis and variant buttons choose another pilot or gear.
    for (int i = 1; i <= 3; ++i) {
        Store(control + i, new mt7_triButton(&err, ovu_UniqueId(), ControlName(control + i), nullptr, nullptr), sw);
        ovu_Action *button = mt7_NewSlotAction(this, action + i);
        if (auto *gear = dynamic_cast<mt7_uimAction_triGearChassis *>(button))
            gear->SetSwitchControlID(sw->Id());
        else if (auto *pilots = dynamic_cast<mt7_uimAction_triPilotList *>(button))
            pilots->SetSwitchControlID(sw->Id());
        Attach(control + i, action + i, button);
    }
    for (int i = 4; i <= 5; ++i)
        Store(control + i, new ovu_Static(1, &err, ovu_UniqueId(), ControlName(control + i)), sw);
    mt7_PilotModification::ModificationNode_picture row;
    row.number = static_cast<int>(slot);
    row.switchControl = control;
    row.switchId = sw->Id();
    row.picture = control + 1;
    row.chassis = control + 2;
    row.variant = control + 3;
    row.name = control + 4;
    row.threat = control + 5;
    mt7_PilotModification::AddPilotModificationDetail(&row);
}

void mt7_ShellBase::destroy_PilotWindow(int window, int control, int action)
{
    if (!Ready() || !m_windows[window])
        return;
    for (int i = 5; i >= 1; --i)
        DestroyControl(control + i, i <= 3 ? action + i : -1);
    DestroyControl(control, action);
    DestroyWindowEntry(window);
}

void mt7_ShellBase::create_PilotZeroWindow()
{
    if (!Ready() || m_windows[EW_PILOT_0])
        return;
    ovu_Window *w = MakeWindow(EW_PILOT_0, kOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(EC_PILOT_0_SW, new ovu_Switch(&err, ovu_UniqueId(), ControlName(EC_PILOT_0_SW), nullptr, nullptr), w);
    Attach(EC_PILOT_0_SW, EA_PILOT_0_SW, new mt7_ActionPilotModificationSwitch(this));
    ovu_Control *sw = m_controls[EC_PILOT_0_SW];
    for (int c : {EC_PILOT_0_SW_CHASSIS, EC_PILOT_0_SW_VARIANT}) {
        const int slot = c == EC_PILOT_0_SW_CHASSIS ? EA_PILOT_0_SW_CHASSIS : EA_PILOT_0_SW_VARIANT;
        Store(c, new mt7_triButton(&err, ovu_UniqueId(), ControlName(c), nullptr, nullptr), sw);
        ovu_Action *button = mt7_NewSlotAction(this, slot);
        if (auto *gear = dynamic_cast<mt7_uimAction_triGearChassis *>(button))
            gear->SetSwitchControlID(sw->Id());
        Attach(c, slot, button);
    }
    for (int c : {EC_PILOT_0_SW_NAME, EC_PILOT_0_SW_THREAT})
        Store(c, new ovu_Static(1, &err, ovu_UniqueId(), ControlName(c)), sw);
    // The player cannot be exchanged: no picture, no pilot list.
    mt7_PilotModification::ModificationNode_standard row;
    row.number = 0;
    row.switchControl = EC_PILOT_0_SW;
    row.switchId = sw->Id();
    row.name = EC_PILOT_0_SW_NAME;
    row.chassis = EC_PILOT_0_SW_CHASSIS;
    row.variant = EC_PILOT_0_SW_VARIANT;
    row.threat = EC_PILOT_0_SW_THREAT;
    mt7_PilotModification::AddPilotModificationDetail(&row);
}

void mt7_ShellBase::destroy_PilotZeroWindow()
{
    if (!Ready() || !m_windows[EW_PILOT_0])
        return;
    DestroyControl(EC_PILOT_0_SW_THREAT, -1);
    DestroyControl(EC_PILOT_0_SW_NAME, -1);
    DestroyControl(EC_PILOT_0_SW_VARIANT, EA_PILOT_0_SW_VARIANT);
    DestroyControl(EC_PILOT_0_SW_CHASSIS, EA_PILOT_0_SW_CHASSIS);
    DestroyControl(EC_PILOT_0_SW, EA_PILOT_0_SW);
    DestroyWindowEntry(EW_PILOT_0);
}

void mt7_ShellBase::create_ReservePilotSelectWindows()
{
    if (!Ready())
        return;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    for (int j = 0; j < kBriefingwindowsReserveSlots; ++j) {
        const int w = EW_R_PILOT_S_1 + j, c = EC_R_PILOT_S_1_SW + j, a = EA_R_PILOT_S_1_SW + j;
        if (m_windows[w])
            continue;
        Store(c, new ovu_Switch(&err, ovu_UniqueId(), ControlName(c), nullptr, nullptr), MakeWindow(w, kTick, 1));
        Attach(c, a, new mt7_ActionSquadSelect(this, c));
    }
}

void mt7_ShellBase::destroy_ReservePilotSelectWindows()
{
    if (!Ready())
        return;
    for (int j = 0; j < kBriefingwindowsReserveSlots; ++j) {
        if (!m_windows[EW_R_PILOT_S_1 + j])
            continue;
        DestroyControl(EC_R_PILOT_S_1_SW + j, EA_R_PILOT_S_1_SW + j);
        DestroyWindowEntry(EW_R_PILOT_S_1 + j);
    }
}

// ---- the pilot pop-up list ------------------------------------------------------------------------

int mt7_ShellBase::add_GameCharacterListBoxItem(const char *name, const char *picture, unsigned long *id)
{
    return add_PopUpListItem(id, EC_PILOT_POPUPLIST_PL_PILOT, EM_PILOT_LB_ENTRY, name, picture);
}

int mt7_ShellBase::fill_GameCharacterListBoxItems()
{
    if (!m_squad)
        return 0;
    int added = 0;
    for (auto *l = m_squad->Inventory().Nodes().GetHead(); l; l = l->next) {
        const char *name = l->element->name.string();
        // A squad mate whose record is missing is listed without his picture.
        mt7_CharacterInfo *mate = m_squad->SelectCharacterInfo(nullptr, name);
        const char *picture = mate && mate->picture.string() && *mate->picture.string() ? mate->picture.string()
                                                                                         : nullptr;
        if (add_GameCharacterListBoxItem(name, picture, nullptr) == 0)
            ++added;
    }
    return added;
}

void mt7_ShellBase::clear_GameCharacterListBoxItems()
{
    clear_PopUpListItems(EC_PILOT_POPUPLIST_PL_PILOT);
}

// ---- mission lists ----------------------------------------------------------------------------------

int mt7_ShellBase::fill_MissionsPastListBoxItemsCharacterHistory(mt7_CharacterInfo *character)
{
    mt7_SaveGames *saves = m_saves;
    if (!character || !saves || !m_characters || !m_characters->Inventory().FindCharacter(character->name.string()))
        return 0;
    saves->clear_SaveInfoList();
    const std::string pilotDir = saves->PilotDirectory(character);
    if (pilotDir.empty())
        return 0;
    int added = 0;
    for (int branch = 0; branch < character->branchcount; ++branch) {
        char dir[MAX_PATH];
        std::snprintf(dir, sizeof dir, "%s/%08x/", pilotDir.c_str(), static_cast<unsigned>(branch));
        const std::string pattern = std::string(dir) + "*";
        WIN32_FIND_DATA found;
        HANDLE find = FindFirstFile(pattern.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        long newest = -1;
        long newestTime = 0;
        bool any = false;
        do {
            char label[mt7_SaveGames::SAVE_INFO_TEXT_SIZE] = {};
            if (saves->process_SaveInfo(label, dir, &found) != 0)
                continue;
            add_ListBoxItem(nullptr, EC_MISSIONS_PAST_LB, EM_MSN_LB_ITEM, label, nullptr, 0);
            const long index = static_cast<long>(saves->m_saveList.GetCount()) - 1;
            const long when = *BriefingWindowsNthOf(saves->m_timeList, index);
            if (!any || when > newestTime) {
                newest = index;
                newestTime = when;
                any = true;
            }
            ++added;
        } while (FindNextFile(find, &found));
        FindClose(find);
        // Replaying the newest save of a branch goes on in that branch.
        if (int *flag = newest >= 0 ? BriefingWindowsNthOf(saves->m_branchAbleList, newest) : nullptr)
            *flag = 0;
    }
    return added;
}

int mt7_ShellBase::fill_MissionsPastListBoxItemsAllMissions()
{
    mt7_Campaign *campaign = GetCampaign();
    if (!campaign)
        return 0;
    int added = 0;
    for (auto *l = campaign->GetMissionInventory().Missions().GetHead(); l; l = l->next)
        if (add_ListBoxItem(nullptr, EC_MISSIONS_PAST_LB, EM_MSN_LB_ITEM, l->element.m_name.string(), nullptr, 0) ==
            0)
            ++added;
    return added;
}

namespace {

// One row per mission of the set, showing its title: the second string of
// the entry (name, title, item).
int FillMissionList(mt7_ShellBase *shell, mt7_Campaign *set, int list)
{
    if (!set)
        return 0;
    int added = 0;
    for (auto *l = set->GetMissionInventory().Missions().GetHead(); l; l = l->next)
        if (shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, l->element.m_second.string(), nullptr, 0) == 0)
            ++added;
    return added;
}

}  // namespace

int mt7_ShellBase::fill_TrainingMissionListBoxItems()
{
    return FillMissionList(this, m_training, EC_MISSIONS_TRAINING_LB);
}

int mt7_ShellBase::fill_HistoricalMissionListBoxItems()
{
    return FillMissionList(this, m_historical, EC_MISSIONS_HISTORICAL_LB);
}

void mt7_ShellBase::clear_MissionsPastListBoxItems()
{
    clear_ListBoxItems(EC_MISSIONS_PAST_LB);
}

void mt7_ShellBase::clear_TrainingMissionListBoxItems()
{
    clear_ListBoxItems(EC_MISSIONS_TRAINING_LB);
}

void mt7_ShellBase::clear_HistoricalMissionListBoxItems()
{
    clear_ListBoxItems(EC_MISSIONS_HISTORICAL_LB);
}
