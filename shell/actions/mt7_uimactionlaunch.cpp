/*
 * Checks and starts missions, then brings the player back through the debriefing into the menus. A
 * launch tests the squad against the current mission, fills ShellData with what the return must
 * find again and SimData with what the simulation needs, then calls LaunchSim and asks the UI to
 * shut down. On the way back the handle_ methods look up pilot and mission by the names kept in
 * ShellData, show the debriefing windows and reset inGame and gameType. The leave actions hide
 * those windows and rebuild the menus by running other actions in sequence. All of them share the
 * window lists and stacks of the current screen, and g_SGSave holds the last save read.
 */
#include "shell/actions/mt7_uimactionlaunch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/ovu_control.h"
#include "common/core/ovu_shellui.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/transfer_block.h"
#include "util/vesk_paths.h"

namespace {

const int kDialogBackground = 2;
// The three string constants are indices for the shell's string table, read through GetString.
const int kUimactionlaunchEndOfCampaignString = 2;
const int kNoStatsString = 70;
const int kTraineeString = 47;

// The attribute must be exactly 1 to choose the historical simulation; any other value means the
// campaign. The result may be null, so each caller tests it before use.
mt7_MissionInfo *CurrentMission(mt7_ShellBase *shell)
{
    mt7_Campaign *campaign = shell->GetIntAtt(MT7_ATT_HISTORICAL) == 1
                                 ? shell->GetHistoricalSimulation()
                                 : shell->GetCampaign();
    return campaign ? campaign->GetCurrentMissionInfo() : nullptr;
}

// Only IN_TEAM counts. The checks and the squad records skip a team slot in any other state.
bool LaunchPresent(const mt7_Pilot &pilot)
{
    return pilot.m_status == mt7_Pilot::IN_TEAM;
}

// An unset string turns into an empty one, so the lookups by name get a valid C string.
const char *LaunchText(const astring &s)
{
    return s.string() ? s.string() : "";
}

// Ignores case. A null on either side never matches, not even another null, so a mission without a
// partial-success follow-up is not taken for one that leads back to itself.
bool SameText(const char *a, const char *b)
{
    return a && b && !strcasecmp(a, b);
}

// A control that is not on the shell is passed over silently.
void LaunchSetControlText(mt7_ShellBase *shell, int control, const char *text)
{
    if (ovu_Control *c = shell->GetControl(control))
        c->SetText(text, static_cast<unsigned long>(-1));
}

// Walks the list from its head, counting from 0. An index past the end gives null, but a negative
// one gives the first element, so callers must rule that out beforehand. The pointer leads into
// the list and is good only as long as its node stays there.
template <typename T>
const T *Nth(const tech_WLList<T> &list, long index)
{
    auto *l = list.GetHead();
    for (long i = 0; l && i < index; ++i)
        l = l->next;
    return l ? &l->element : nullptr;
}

// A folder for the simulation's scratch files when the pilot has no save:
// in the preference directory, readable by the player alone.
std::string ScratchFolder()
{
    std::string dir = std::string(vesk_getprefpath()) + "/tmp";
    // When the folder already exists mkdir fails without effect, so later launches use the same
    // one.
    mkdir(dir.c_str(), 0700);
    return dir;
}

// The squad's mates and the first team's flying pilots with their gears;
// false when the player's gear cannot be found. The campaign hands each
// mate's injuries from its save (an injured mate counts as injured, however
// long); the historical simulation has every mate fit.
bool FillSquad(mt7_ShellBase *shell, dt_SinglePlayer &sp, mt7_MissionInfo *mission, bool campaignInjuries)
{
    // Both parts are needed: the squad for the names and slots, the gear construction to look up
    // each pilot's variant.
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    mt7_GearConstruction *gears = shell->GetGearConstruction();
    if (!squad || !gears)
        return false;
    const mt7_CharacterInventory &mates = squad->Inventory();
    // nMates is both the count and the next free entry. The whole array is zeroed first, so
    // entries beyond the last mate hold nothing from an earlier launch.
    sp.nMates = 0;
    std::memset(sp.mates, 0, sizeof sp.mates);
    for (auto *l = mates.Nodes().GetHead(); l && sp.nMates < DT_MAX_MATES; l = l->next) {
        dt_Mate &mate = sp.mates[sp.nMates];
        mate.name.Set(l->element->name.string());
        // Mates and save entries are matched by position, not by name: the inventory's order must
        // be the save's order. A mate beyond mateCount counts as fit.
        int injury = campaignInjuries && sp.nMates < g_SGSave.mateCount ? g_SGSave.mates[sp.nMates].injuryTimeOut : 0;
        // A time-out of 3 becomes status 1, while 1 and 0 stay as they are.
        mate.status = injury > 1 ? 1 : injury;
        ++sp.nMates;
    }

    mt7_Team &team = squad->FirstTeam();
    // Only the pilots flying count: a squadmate switched off on the squad
    // page leaves no record behind.
    const int flying = team.GetNPilotsInTeam();
    // The smallest of the mission's limit, the pilots flying and DT_MAX_PILOTS wins. With a limit
    // of 3 and five flying, the first three present in slot order get a record.
    int wanted = mission->m_squadLimit < flying ? mission->m_squadLimit : flying;
    if (wanted > DT_MAX_PILOTS)
        wanted = DT_MAX_PILOTS;
    sp.nPilots = wanted;
    bool ok = true;
    int written = 0;
    // Records are packed while slots may have gaps: with slots 0 and 2 present, slot 2 fills
    // pilots[1]. So slot and record index must not be mixed up.
    for (int slot = 0; slot < team.Count() && slot < DT_SQUAD_SLOTS && written < wanted; ++slot) {
        mt7_Pilot &member = team[slot];
        if (!LaunchPresent(member))
            continue;
        dt_Pilot &record = sp.pilots[written++];
        record.name.Set(LaunchText(member.m_name));
        // Only a gear missing for slot 0, the player's, makes the result false and so stops the
        // launch. A squadmate's missing gear does not.
        mt7_GearInfo *info =
            gears->SelectGearInfo(nullptr, LaunchText(member.m_chassisName), LaunchText(member.m_variantName));
        if (info)
            mt7_transferGearData(shell, &record.gear, LaunchText(member.m_chassisName),
                                 LaunchText(member.m_variantName), nullptr);
        else if (slot == 0)
            ok = false;
    }
    return ok;
}

}  // namespace

// ---- the launch checks ----------------------------------------------------------------------

int mt7_IsMaxThreatExceeded(mt7_ShellBase *shell)
{
    mt7_MissionInfo *mission = shell ? CurrentMission(shell) : nullptr;
    mt7_SquadConstruction *squad = shell ? shell->GetSquadConstruction() : nullptr;
    // The launches treat a nonzero answer as broken, so -1 for a missing mission or squad stops
    // them just as a real excess does.
    if (!mission || !squad)
        return -1;
    long total = 0;
    mt7_Team &team = squad->FirstTeam();
    for (int i = 0; i < team.Count(); ++i)
        if (LaunchPresent(team[i]))
            total += team[i].m_threat;
    // Only the sum over the present pilots counts, and reaching the limit is allowed: with a limit
    // of 100, a total of 100 passes and 101 fails.
    return total > mission->m_threatMaxLimit ? 1 : 0;
}

// Looks at each present gear by itself, so a squad within its total can still fail here through
// one heavy gear. A threat equal to the limit passes.
int mt7_IsMaxThreatPerGearExceeded(mt7_ShellBase *shell)
{
    mt7_MissionInfo *mission = shell ? CurrentMission(shell) : nullptr;
    mt7_SquadConstruction *squad = shell ? shell->GetSquadConstruction() : nullptr;
    if (!mission || !squad)
        return -1;
    mt7_Team &team = squad->FirstTeam();
    for (int i = 0; i < team.Count(); ++i)
        if (LaunchPresent(team[i]) && team[i].m_threat > mission->m_threatMaxGear)
            return 1;
    return 0;
}

// Unlike the other checks this one answers 0 when the mission or squad is missing. The launches
// run the total threat check first, which has already refused that case with -1.
int mt7_IsMissingZeroGForSpace(mt7_ShellBase *shell)
{
    mt7_MissionInfo *mission = shell ? CurrentMission(shell) : nullptr;
    mt7_SquadConstruction *squad = shell ? shell->GetSquadConstruction() : nullptr;
    mt7_GearConstruction *gears = shell ? shell->GetGearConstruction() : nullptr;
    if (!mission || !squad || !gears || !mission->m_space)
        return 0;
    // A space mission takes only gears that can move without gravity: the
    // variant's zero-G perk is the flag the rule reads.
    mt7_Team &team = squad->FirstTeam();
    for (int i = 0; i < team.Count(); ++i) {
        if (!LaunchPresent(team[i]))
            continue;
        mt7_GearInfo *info =
            gears->SelectGearInfo(nullptr, LaunchText(team[i].m_chassisName), LaunchText(team[i].m_variantName));
        // A variant that cannot be found counts as broken too, since its perk cannot be read.
        if (!info)
            return -1;
        // The perk must be above 0. The first present gear without it decides the answer, and the
        // rest are not looked at.
        if (mt7_GearInfo::GetPFValue(&info->perksFlaws, mt7_PerksFlawsInventory::ZERO_G_KEY) <= 0)
            return 1;
    }
    return 0;
}

// The count comes from the team itself and is held against the mission's minimum: a minimum of 2
// with one pilot flying gives 1, with two flying it gives 0.
int mt7_IsSquadIncomplete(mt7_ShellBase *shell)
{
    mt7_MissionInfo *mission = shell ? CurrentMission(shell) : nullptr;
    mt7_SquadConstruction *squad = shell ? shell->GetSquadConstruction() : nullptr;
    if (!mission || !squad)
        return -1;
    return squad->FirstTeam().GetNPilotsInTeam() < mission->m_squadMinimum ? 1 : 0;
}

// Every other code counts as a failure, GAME_RESULT_NONE included, so a mission that ended without
// a result is debriefed as failed.
int mt7_MissionResultOf(int gameResult)
{
    // The simulation counts partial success as 1 and success as 2; the
    // mission record the other way round.
    switch (gameResult) {
    case GAME_RESULT_SUCCESS: return mt7_MissionInfo::SUCCESS;
    case GAME_RESULT_PARTIAL_SUCCESS: return mt7_MissionInfo::PARTIAL_SUCCESS;
    default: return mt7_MissionInfo::FAIL;
    }
}

// ---- the campaign launch --------------------------------------------------------------------

void mt7_uimActionLaunch::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Pairs a check with the dialog that explains its refusal. The function must return 0 for a
    // launch to go on.
    struct Check {
        int (*broken)(mt7_ShellBase *);
        int dialog;
    };
    const Check checks[] = {{mt7_IsMaxThreatExceeded, EW_DLG_EXCEED_MAX_THREAT},
                            {mt7_IsMaxThreatPerGearExceeded, EW_DLG_EXCEED_GEAR_MAX_THREAT},
                            {mt7_IsMissingZeroGForSpace, EW_DLG_NOZEROG},
                            {mt7_IsSquadIncomplete, EW_DLG_MINSQUAD}};
    // The table's order is the order of the messages. The first broken rule shows its dialog and
    // ends the launch, so a squad breaking two rules sees the second message only after mending
    // the first.
    for (const Check &check : checks)
        if (check.broken(m_shell)) {
            mt7_ShowDialogBox(m_shell, check.dialog, kDialogBackground);
            return;
        }
    // Saved only once the checks have passed, so a refused launch writes no save.
    m_shell->SaveGame(SG_LAUNCH_SAVE, 0);
    mt7_btnStopBriefVideo stop(m_shell);
    stop.Execute(nullptr, 3, 0);
    PrepShellData();
    mt7_MissionInfo *mission = CurrentMission(m_shell);
    // PrepShellData copes with a missing transfer block itself, so the test can wait until here.
    // PrepSimData answers false when the player's gear is not found; then nothing starts and the
    // shell stays up.
    if (!m_shell->GetShellDataTransfer() || !mission || !PrepSimData(mission))
        return;
    m_shell->LaunchSim();
    if (m_shell->GetUi())
        m_shell->GetUi()->RequestShutdown();
}

// Writes what handle_SinglePlayer reads after the mission: the names by which it finds pilot and
// mission again, and the status array that Debrief counts.
void mt7_uimActionLaunch::PrepShellData()
{
    ShellData *out = m_shell->GetShellDataTransfer();
    mt7_Campaign *campaign = m_shell->GetCampaign();
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    if (!out)
        return;
    out->inGame = 1;
    out->gameType = GAME_SINGLE_PLAYER;
    out->mission.Set(campaign ? campaign->GetCurrentMissionName() : nullptr);
    // Slot 0 is the player, who is not looked up among the squadmates, so it gets -1 and the loop
    // starts at 1.
    out->squadRoster[0] = -1;
    if (squad) {
        mt7_Team &team = squad->FirstTeam();
        for (int slot = 1; slot < DT_SQUAD_SLOTS && slot < team.Count(); ++slot) {
            if (!LaunchPresent(team[slot]))
                continue;
            mt7_CharacterInventory &inventory = squad->Inventory();
            // The roster is indexed by team slot and holds positions in the squad's inventory: a
            // pilot in slot 2 who is fifth in the inventory gives squadRoster[2] = 4. FillSquad's
            // records close the gaps between slots; this list does not.
            out->squadRoster[slot] =
                inventory.FindCharacterIndex(inventory.FindCharacter(LaunchText(team[slot].m_name)));
        }
    }
    // Debrief counts injuries and casualties from this array, so marks of an earlier mission must
    // not remain.
    std::memset(out->pilotStatus, 0, sizeof out->pilotStatus);
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    out->pilotName.Set(pilot ? pilot->name.string() : nullptr);
}

// Fills the simulation's half for a mission flown from its start. False means that a part of the
// shell is missing or that FillSquad could not find the player's gear.
bool mt7_uimActionLaunch::PrepSimData(mt7_MissionInfo *mission)
{
    SimData *sim = m_shell->GetSimDataTransfer();
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    mt7_GearConstruction *gears = m_shell->GetGearConstruction();
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    if (!sim || !squad || !gears)
        return false;
    m_shell->SetStringAtt(0, "");
    sim->gameType = GAME_SINGLE_PLAYER;
    sim->world.Set(mission->m_fileName.string());
    // By default nothing is resumed. ExecuteInGame sets both fields again after this method has
    // run.
    sim->resumeSave = 0;
    sim->savePath.Clear();
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    // The pilot's last save supplies both the save path and the folder, which is the directory
    // part of that path. A pilot without a save gets the scratch folder and an empty save path.
    if (pilot && pilot->lastsave.string() && *pilot->lastsave.string()) {
        sim->shellSavePath.Set(pilot->lastsave.string());
        char drive[8] = {}, dir[MAX_PATH] = {};
        _splitpath(pilot->lastsave.string(), drive, dir, nullptr, nullptr);
        sim->shellSaveDir.Set(dir);
    } else {
        sim->shellSavePath.Clear();
        sim->shellSaveDir.Set(ScratchFolder().c_str());
    }

    return FillSquad(m_shell, sim->mission.singlePlayer, mission, true);
}

// ---- training and past missions ------------------------------------------------------------

void mt7_uimActionLaunchTraining::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // There are no launch checks and no save here, since the mission itself dictates the team and
    // the gears.
    if (!Runs(action))
        return;
    ShellData *out = m_shell->GetShellDataTransfer();
    SimData *sim = m_shell->GetSimDataTransfer();
    mt7_Training *training = m_shell->GetTraining();
    mt7_MissionInfo *mission = training ? training->GetCurrentMissionInfo() : nullptr;
    if (!out || !sim || !mission)
        return;
    ovu_StringTable *strings = m_shell->GetStringTable();
    // The pilot flies under a name from the string table rather than that of a pilot record. A
    // missing string gives an empty name.
    const char *trainee = strings && strings->GetString(kTraineeString) ? strings->GetString(kTraineeString) : "";
    out->inGame = 1;
    out->gameType = GAME_SINGLE_PLAYER_TRAINING;
    out->mission.Set(training->GetCurrentMissionName());
    out->pilotName.Set(trainee);

    m_shell->SetStringAtt(0, "");
    sim->gameType = GAME_SINGLE_PLAYER_TRAINING;
    sim->world.Set(mission->m_fileName.string());
    sim->resumeSave = 0;
    sim->savePath.Clear();
    dt_SinglePlayer &sp = sim->mission.singlePlayer;
    sp.nPilots = 1;
    sp.pilots[0].name.Set(trainee);
    // Zeroed first, so a mission that requires no chassis does not pass on the gear of the launch
    // before.
    std::memset(&sp.pilots[0].gear, 0, sizeof sp.pilots[0].gear);
    if (mission->m_requiredGearChassis.string() && *mission->m_requiredGearChassis.string())
        mt7_transferGearData(m_shell, &sp.pilots[0].gear, mission->m_requiredGearChassis.string(),
                             LaunchText(mission->m_requiredGearVariant), nullptr);
    // The mission's own squadmates, each in the gear of his pilot record.
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    // The squad limit counts the player too, hence k + 1: a limit of 3 lets k reach 0 and 1. The
    // other two conditions keep to the record array and to the mission's list of names.
    for (int k = 0; k + 1 < mission->m_squadLimit && k + 1 < DT_MAX_PILOTS &&
                    k < static_cast<int>(mission->m_squadAllowed.size());
         ++k) {
        const char *name = mission->m_squadAllowed[k].string();
        // The flags run parallel to the names. A name without a flag of its own, because that list
        // is shorter, counts as not enabled.
        const bool enabled = k < static_cast<int>(mission->m_squadMustAllow.size()) && mission->m_squadMustAllow[k];
        if (!name || !*name || !enabled)
            continue;
        ++sp.nPilots;
        dt_Pilot &record = sp.pilots[k + 1];
        record.name.Set(name);
        mt7_CharacterInfo *mate = squad ? squad->SelectCharacterInfo(nullptr, name) : nullptr;
        if (mate)
            mt7_transferGearData(m_shell, &record.gear, LaunchText(mate->gearChassis), LaunchText(mate->gearVariant),
                                 nullptr);
    }
    // The team comes from the mission, so no squadmates from the player's own squad are handed
    // over.
    sp.nMates = 0;
    m_shell->LaunchSim();
    if (m_shell->GetUi())
        m_shell->GetUi()->RequestShutdown();
}

void mt7_uimActionLaunchPast::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // With the cheat on, the selected row is read as the name of a campaign mission and no save is
    // opened.
    if (m_shell->GetConfig() && m_shell->GetConfig()->missionCheat) {
        ExecuteMissionCheat(control, 3, 0);
        return;
    }
    auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_MISSIONS_PAST_LB));
    mt7_SaveGames *saves = m_shell->GetSaveGames();
    const long index = list ? list->GetSelectedItemIndex() : -1;
    // The row number serves as the index into the save list, and later into the branch list, so
    // all three must keep the same order. Without a list box, a selection or a matching entry
    // nothing happens.
    const std::string *path = saves && index >= 0 ? Nth(saves->m_saveList, index) : nullptr;
    if (!path)
        return;
    const std::string file = *path;
    // The extension starts at the last dot, so "a.b.sgm" gives ".sgm". A name without a dot gives
    // an empty one, which neither test accepts.
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    // An .ann file was saved inside the simulation and leads back into it. An .sgm file is a shell
    // save, and it must also be readable into g_SGSave before its kind can be asked.
    if (!strcasecmp(extension.c_str(), ".ann")) {
        ExecuteInGame(control, action, file.c_str(), index);
        return;
    }
    if (strcasecmp(extension.c_str(), ".sgm") != 0 || !mt7_ReadSGSave(file.c_str(), &g_SGSave))
        return;
    // A nonzero kind is a save made at launch. Zero is one made on return, whose mission result
    // goes along to choose what follows.
    if (g_SGSave.saveKind)
        ExecuteLaunchGame(control, action, file.c_str(), index);
    else
        ExecuteReturnGame(control, action, file.c_str(), nullptr, g_SGSave.missionResult, index);
}

// The result 0 is only a filler: ExecuteShellSave uses the result for return saves alone.
void mt7_uimActionLaunchPast::ExecuteLaunchGame(ovu_Control *control, unsigned long action, const char *path,
                                                long index)
{
    ExecuteShellSave(control, action, path, index, true, 0);
}

void mt7_uimActionLaunchPast::ExecuteReturnGame(ovu_Control *control, unsigned long action, const char *path,
                                                const char *, int result, long index)
{
    ExecuteShellSave(control, action, path, index, false, result);
}

// Both kinds of shell save end here. The chosen save becomes the pilot's last one, a new branch is
// started if the save allows it, and the base action carries on from there.
void mt7_uimActionLaunchPast::ExecuteShellSave(ovu_Control *control, unsigned long action, const char *path, long index,
                                               bool launched, int result)
{
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    if (!pilot || !path)
        return;
    // A copy: a new branch changes the save list the path may lie in.
    const std::string file = path;
    // Set before the branch is saved and before the base action runs, so both find the chosen save
    // as the pilot's last.
    pilot->lastsave = file.c_str();
    mt7_SaveGames *saves = m_shell->GetSaveGames();
    // A negative index must not reach Nth, which would answer with the first entry.
    const int *branchable = saves && index >= 0 ? Nth(saves->m_branchAbleList, index) : nullptr;
    if (branchable && *branchable)
        m_shell->SaveGame(launched ? SG_LAUNCH_SAVE : SG_RETURN_SAVE, 1);
    // A launch save leaves this value alone, since its mission has not been flown yet.
    if (!launched)
        m_nextMissionResult = mt7_MissionResultOf(result);
    mt7_uimActionLowGameEx::Execute(control, action, 0);
}

// Sets up the selected mission directly, whatever the pilot has reached in the campaign. It only
// fills the screen; the launch itself remains a separate action.
void mt7_uimActionLaunchPast::ExecuteMissionCheat(ovu_Control *, unsigned long, unsigned long)
{
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_MISSIONS_PAST_LB));
    ovu_Item *item = list ? list->GetSelectedItem() : nullptr;
    mt7_Campaign *campaign = m_shell->GetCampaign();
    if (!pilot || !item || !campaign)
        return;
    const std::string name = item->GetText() ? item->GetText() : "";
    mt7_MissionInfo *mission = campaign->SelectMissionInfo(nullptr, name.c_str());
    if (!mission)
        return;
    mt7_uimActionLowGame::SetupWindows(nullptr);
    mt7_uimActionLowGame::SetupMission(mission);
    mt7_uimActionLowGame::SetupSquad(m_shell->GetSquadConstruction(), mission, pilot);
    if (auto *sw = dynamic_cast<ovu_Switch *>(m_shell->GetControl(EC_PILOT_0_SW)))
        sw->SetState(1);
    // The limit includes the player, so below 2 there is no squadmate to choose and the squad
    // window is disabled.
    if (ovu_Window *squad = m_shell->GetWindow(EW_LOW_SQUAD))
        squad->Enable(mission->m_squadLimit >= 2 ? 1 : 0, 1);
}

void mt7_uimActionLaunchPast::ExecuteInGame(ovu_Control *control, unsigned long action, const char *path,
                                            long index)
{
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    SimData *sim = m_shell->GetSimDataTransfer();
    // The file is opened only when pilot and transfer block exist, so the one test below covers
    // all three and nothing is left open.
    FILE *file = pilot && sim ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return;
    // Zeroed, so it reads as an empty path if nothing is written into it.
    char shellSave[ANN_SHELL_SAVE_PATH_SIZE] = {};
    GetLastShellSaveFromANNFile(shellSave, file);
    std::fclose(file);
    // The world file names the campaign save it was launched from; only one
    // in the pilot's own folder counts (IsSimSaveFromThisLaunch checks both).
    const std::string name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
    if (!IsSimSaveFromThisLaunch(shellSave, name.c_str()))
        return;
    // From here on the campaign save named in the file is the pilot's last save. It is loaded
    // before the launch, so the checks and the squad records work on the state the mission was
    // started with.
    sim->shellSavePath.Set(shellSave);
    pilot->lastsave = shellSave;
    m_loadedSaveKind = 0;
    m_shell->LoadGame(shellSave, &m_loadedSaveKind);
    mt7_SaveGames *saves = m_shell->GetSaveGames();
    const int *branchable = saves ? Nth(saves->m_branchAbleList, index) : nullptr;
    if (branchable && *branchable)
        m_shell->SaveGame(SG_LAUNCH_SAVE, 1);
    const std::string resume = path;
    mt7_uimActionLaunch launch(m_shell);
    // The ordinary launch does the whole work, its checks included.
    launch.Execute(control, action, 0);
    // Must come after the launch: PrepSimData sets resumeSave to 0 and clears savePath, so values
    // set earlier would be lost and the mission would start afresh.
    sim->resumeSave = 1;
    sim->savePath.Set(resume.c_str());
}

// ---- the historical simulation ---------------------------------------------------------------

void mt7_uimActionLaunchHistorical::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // With the historical flag set the checks test the historical mission.
    struct Check {
        int (*broken)(mt7_ShellBase *);
        int dialog;
    };
    // The same four rules in the same order as for the campaign, and again only the first broken
    // one is shown.
    const Check checks[] = {{mt7_IsMaxThreatExceeded, EW_DLG_EXCEED_MAX_THREAT},
                            {mt7_IsMaxThreatPerGearExceeded, EW_DLG_EXCEED_GEAR_MAX_THREAT},
                            {mt7_IsMissingZeroGForSpace, EW_DLG_NOZEROG},
                            {mt7_IsSquadIncomplete, EW_DLG_MINSQUAD}};
    for (const Check &check : checks)
        if (check.broken(m_shell)) {
            mt7_ShowDialogBox(m_shell, check.dialog, kDialogBackground);
            return;
        }
    // The result is kept and tested last, so prepSimData runs even if the shell half failed. The
    // launch needs both.
    const bool shellHalf = prepShellData();
    if (!prepSimData() || !shellHalf)
        return;
    m_shell->LaunchSim();
    if (m_shell->GetUi())
        m_shell->GetUi()->RequestShutdown();
}

// No pilot belongs to a historical mission, so the name is cleared. Statistics, result and pilot
// status are cleared as well, so nothing of an earlier mission shows on the return.
bool mt7_uimActionLaunchHistorical::prepShellData()
{
    ShellData *out = m_shell->GetShellDataTransfer();
    mt7_Training *historical = m_shell->GetHistoricalSimulation();
    if (!out || !historical)
        return false;
    out->inGame = 1;
    out->gameType = GAME_HISTORICAL_SIMULATION;
    out->multiplayer = 0;
    out->cleared = 0;
    out->mission.Set(historical->GetCurrentMissionName());
    out->pilotName.Clear();
    std::memset(&out->stats, 0, sizeof out->stats);
    out->gameResult = GAME_RESULT_NONE;
    std::memset(out->pilotStatus, 0, sizeof out->pilotStatus);
    return true;
}

bool mt7_uimActionLaunchHistorical::prepSimData()
{
    SimData *sim = m_shell->GetSimDataTransfer();
    mt7_Training *historical = m_shell->GetHistoricalSimulation();
    mt7_MissionInfo *mission = historical ? historical->GetCurrentMissionInfo() : nullptr;
    if (!sim || !mission)
        return false;
    m_shell->SetStringAtt(0, "");
    sim->gameType = GAME_HISTORICAL_SIMULATION;
    sim->world.Set(mission->m_fileName.string());
    sim->resumeSave = 0;
    sim->savePath.Clear();
    // The mission belongs to no campaign save, so no save path is passed on.
    sim->shellSavePath.Clear();
    // The last argument leaves the injuries in g_SGSave out of account.
    return FillSquad(m_shell, sim->mission.singlePlayer, mission, false);
}

// ---- restart -------------------------------------------------------------------------------

void mt7_uimActionRestart::ClearWindows()
{
    m_shell->refresh_Background();
    if (mt7_uimActionEscape::IsEscapeUp())
        m_shell->EscapeWindow();
    for (auto *l = m_currentTransition.GetHead(); l; l = l->next) {
        m_shell->HideWindow(l->element);
        // The pilot list brings the pilot's game and pilot buttons with it.
        if (l->element == EW_CHARACTER_LISTBOX) {
            // The current pilot may be missing; then null is passed on for the pilot but the
            // inventory is still given.
            mt7_CharacterConstruction *pilots = m_shell->GetCharacterConstruction();
            mt7_HideGameOptions(m_shell, pilots ? pilots->Current() : nullptr);
            mt7_HideCharacterOptions(m_shell, pilots ? &pilots->Inventory() : nullptr);
        }
    }
    // Relies on the ids of the blank plates lying in one unbroken run. A window id added to the
    // enum between these two would be hidden along with them.
    for (int w = EW_LOW_BLANK_6_1; w <= EW_LOW_BLANK_5_5; ++w)
        m_shell->HideWindow(w);
    FreshHistory();
}

// Ends every special mode at once. A historical flag left at 1 would make CurrentMission hand the
// next campaign launch the wrong mission.
void mt7_uimActionRestart::ResetFlags()
{
    for (int att : {MT7_ATT_INSTANT_ACTION, MT7_ATT_GEAR_LAB, MT7_ATT_LOBBY, MT7_ATT_HISTORICAL,
                    MT7_ATT_TRAINING})
        m_shell->SetIntAtt(att, 0);
}

void mt7_uimActionRestart::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // From the lobby (or its gear lab) the lobby is resumed and then left:
    // its session quits, and leaving puts the main menu up itself.
    if (m_shell->GetIntAtt(MT7_ATT_LOBBY) == 1) {
        // The lobby flags are still needed after this: ResetFlags comes last in this branch
        // because it clears the gear lab flag tested below.
        ClearWindows();
        if (m_shell->GetIntAtt(MT7_ATT_GEAR_LAB) == 1)
            NetShell::Enter(NetShell::kFromGear, nullptr);
        NetShell::Leave(0, 0);
        ResetFlags();
        return;
    }
    ClearWindows();
    ResetFlags();
    // A key of -1 means that no ambient sound is attached, so there is nothing to detach before
    // the menu's own sound starts.
    if (m_shell->GetAmbientSoundKey() != -1)
        m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
    mt7_uimActionEntry entry(m_shell);
    entry.Execute(nullptr, 0, 0);
}

// A request for a single restart: at 1 the next restart saves the game first, and Execute then
// puts it back to 0.
int mt7_uimActionRestartEx::m_bSaveWhenExecute = 0;

void mt7_uimActionRestartEx::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    // The save has to come before the restart, which clears the windows and the mode flags.
    if (m_bSaveWhenExecute == 1)
        m_shell->SaveGame(0, 0);
    mt7_uimActionRestart::Execute(control, action, data);
    m_bSaveWhenExecute = 0;
}

// ---- the debriefing ------------------------------------------------------------------------

namespace {

// Shows the windows of the list in order (the bottom bar's blank plates
// after `blanksAfter` of them, unrecorded) and adds them to the current
// screen; with `history` they are also one step of the screen history.
void ShowDebriefing(mt7_ShellBase *shell, const int *windows, int blanksAfter, bool history)
{
    // With history the list passes to m_newtransitStack and must stay allocated; without it, it is
    // deleted below once its windows have been added to the current screen.
    auto *shown = new mt7_eWindowList();
    int n = 0;
    for (const int *w = windows; *w != -1; ++w, ++n) {
        // The value is a position in the list: 3 puts the plates up before the fourth window. It
        // is tested once more after the loop for the case that it equals the list's length, and -1
        // never matches, so no plates appear.
        if (n == blanksAfter)
            mt7_ShowLow5Blanks(shell);
        shell->ShowWindow(*w);
        shown->AddTail(static_cast<EWINDOW>(*w));
    }
    if (n == blanksAfter)
        mt7_ShowLow5Blanks(shell);
    mt7_uimAction::m_currentTransition.AddTail(*shown);
    if (!history) {
        delete shown;
        return;
    }
    // The three stacks are pushed together, with null where the step has nothing to record, so
    // that their depths stay equal.
    mt7_uimAction::m_newtransitStack.Push(shown);
    mt7_uimAction::m_transitStack.Push(nullptr);
    mt7_uimAction::m_nontransitStack.Push(nullptr);
}

}  // namespace

// Debriefs a mission flown again from the past list: outro or briefing sound first, then the
// windows, then the text for the result. The pilot's record is not saved here, unlike in
// handle_SinglePlayer.
void mt7_uimActionEntry::handle_SinglePlayerPast(ShellData *shellData)
{
    const int gameResult = shellData->gameResult;
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_Campaign *campaign = m_shell->GetCampaign();
    mt7_CharacterInfo *pilot =
        characters ? characters->SelectCharacterInfo(nullptr, shellData->pilotName.c_str()) : nullptr;
    mt7_MissionInfo *mission =
        campaign ? campaign->SelectMissionInfo(nullptr, shellData->mission.c_str()) : nullptr;
    // Without a pilot the result is -1, which matches no success, so the outro is not played even
    // if the mission was won.
    const int result = pilot ? mt7_MissionResultOf(gameResult) : -1;
    const char *partialNext = mission ? mission->GetNextMission(mt7_MissionInfo::PARTIAL_SUCCESS) : nullptr;
    if (mission) {
        m_shell->DetachAmbientSound();
        if (mission->m_outroVideo.string() && *mission->m_outroVideo.string() &&
            result == mt7_MissionInfo::SUCCESS) {
            m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 0);
            m_shell->clear_Background();
            tagRECT screen = {0, 0, 640, 480};
            m_shell->PlayMovieCentered(mission->m_outroVideo.string(), mission->m_outroVideoWidth,
                                       mission->m_outroVideoHeight, &screen, true);
        } else {
            m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);
        }
    }
    m_shell->refresh_Background();
    // Only an outright failure offers the replay button; partial success can continue.
    const int windows[] = {EW_DBRF_TITLE, EW_DBRF_BODY, EW_DBRF_STATS,
                           gameResult == GAME_RESULT_FAILED ? EW_LOW_DBRF_REPLAY : EW_LOW_DBRF_CONTINUE, -1};
    ShowDebriefing(m_shell, windows, 3, true);
    // A past mission adds nothing to the pilot's career.
    Debrief(pilot, shellData, mission ? mission->GetDebrief(result) : nullptr, 1, 0, 0);
    // A partial success is saved only if it leads to another mission. One whose follow-up is the
    // same mission leaves the saves as they are.
    if (gameResult == GAME_RESULT_SUCCESS ||
        (gameResult == GAME_RESULT_PARTIAL_SUCCESS && !SameText(partialNext, shellData->mission.c_str())))
        m_shell->SaveGame(SG_RETURN_SAVE, 0);
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
}

// The debriefing is added to the current screen but not to the history, so LeaveDebriefTo later
// has only the current list to empty. The mission is looked up among the historical ones.
void mt7_uimActionEntry::handle_SinglePlayerHistoricalSim(ShellData *shellData, SimData *)
{
    const int gameResult = shellData->gameResult;
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
    m_shell->refresh_Background();
    const int windows[] = {EW_DBRF_TITLE, EW_DBRF_BODY, EW_LOW_DBRF_HIST, -1};
    ShowDebriefing(m_shell, windows, -1, false);
    m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);
    mt7_Training *historical = m_shell->GetHistoricalSimulation();
    mt7_MissionInfo *mission =
        historical ? historical->SelectMissionInfo(nullptr, shellData->mission.c_str()) : nullptr;
    // The first 0 switches the statistics off, so the two flags after it have no effect and only
    // the text is set.
    Debrief(nullptr, shellData, mission ? mission->GetDebrief(mt7_MissionResultOf(gameResult)) : nullptr,
            0, 1, 1);
}

void mt7_uimActionEntry::handle_SinglePlayerInstantAction(ShellData *shellData, SimData *)
{
    // No debriefing: back on the instant-action screen with its last set-up.
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
    // Follows the player's own way through the menus, main menu first, so that each screen finds
    // the one before it in place.
    mt7_uimActionEntry entry(m_shell);
    entry.Execute(nullptr, 0, 0);
    mt7_uimActionSplashAllSinglesButton singles(m_shell);
    singles.Execute(nullptr, 3, 0);
    mt7_uimActionSplashInstantAction instant(m_shell);
    instant.Execute(nullptr, 3, 0);
}

void mt7_uimActionEntry::handle_MultiPlayer(ShellData *shellData, SimData *)
{
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
    g_shellbase = m_shell;
    NetShell::Enter(0x20, nullptr);
}

// The campaign's return. It works out the result, plays the outro after a win, and looks up the
// next mission; if there is none left it goes to the main menu, otherwise it shows the debriefing,
// updates the career and saves.
void mt7_uimActionEntry::handle_SinglePlayer(ShellData *shellData, SimData *)
{
    const int gameResult = shellData->gameResult;
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_Campaign *campaign = m_shell->GetCampaign();
    mt7_CharacterInfo *pilot =
        characters ? characters->SelectCharacterInfo(nullptr, shellData->pilotName.c_str()) : nullptr;
    mt7_MissionInfo *mission =
        campaign ? campaign->SelectMissionInfo(nullptr, shellData->mission.c_str()) : nullptr;
    const int result = pilot ? mt7_MissionResultOf(gameResult) : -1;

    // Stays null without a mission, and then the campaign cannot count as over.
    const char *next = nullptr;
    const char *partialNext = mission ? mission->GetNextMission(mt7_MissionInfo::PARTIAL_SUCCESS) : nullptr;
    if (mission) {
        m_shell->DetachAmbientSound();
        if (mission->m_outroVideo.string() && *mission->m_outroVideo.string() &&
            result == mt7_MissionInfo::SUCCESS) {
            m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 0);
            m_shell->clear_Background();
            tagRECT screen = {0, 0, 640, 480};
            m_shell->PlayMovieCentered(mission->m_outroVideo.string(), mission->m_outroVideoWidth,
                                       mission->m_outroVideoHeight, &screen, true);
        } else {
            m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);
        }
        // Asked with the real result, whereas partialNext above always names the follow-up of a
        // partial success, which decides below whether the mission must be flown again.
        next = mission->GetNextMission(result);
    }

    ovu_StringTable *strings = m_shell->GetStringTable();
    // The end of the campaign is marked by a text in the string table: a mission whose follow-up
    // bears that text is the last. Without the string no mission ends the campaign.
    const char *endMarker = strings ? strings->GetString(kUimactionlaunchEndOfCampaignString) : nullptr;
    if (next && SameText(next, endMarker)) {
        // The campaign is over: back to the main menu with nothing behind it.
        if (characters && pilot)
            characters->SaveCurrentCharacterInfo(nullptr, true);
        if (gameResult == GAME_RESULT_SUCCESS)
            m_shell->SaveGame(SG_RETURN_SAVE, 0);
        // Cleared before Execute runs this action again further down, so the finished mission is
        // no longer marked as in game.
        shellData->inGame = 0;
        shellData->gameType = GAME_NONE;
        shellData->gameResult = GAME_RESULT_NONE;
        nontransit_Windows(m_shell, nullptr);
        FreshHistory();
        mt7_HideLow5Blanks(m_shell);
        Execute(nullptr, 0, 0);
        return;
    }

    m_shell->refresh_Background();
    // The replay button stays alone when the mission must be flown again;
    // resume joins it when the simulation left a save of this launch.
    const bool replayOnly =
        gameResult != GAME_RESULT_SUCCESS &&
        (gameResult != GAME_RESULT_PARTIAL_SUCCESS || SameText(partialNext, shellData->mission.c_str()));
    const bool resume = replayOnly && pilot && pilot->lastsave.string() && *pilot->lastsave.string() &&
                        FindSimSavesForLaunch(pilot->lastsave.string(), 0, nullptr) > 0;
    // The sixth entry may itself be -1, which ends the list early, so replay without a simulation
    // save shows just five windows. The plates go up before the fifth.
    const int windows[] = {EW_DBRF_TITLE,
                           EW_DBRF_BODY,
                           EW_DBRF_STATS,
                           EW_LOW_DBRF_MAIN,
                           EW_LOW_DBRF_REPLAY,
                           replayOnly ? (resume ? EW_LOW_DBRF_RESUME : -1) : EW_LOW_DBRF_CONTINUE,
                           -1};
    ShowDebriefing(m_shell, windows, 4, true);

    // Must run before the pilot is saved below: this call adds the mission to the career figures,
    // and the save writes them out.
    Debrief(pilot, shellData, mission ? mission->GetDebrief(result) : nullptr, 1, 1, 1);
    if (characters && pilot)
        characters->SaveCurrentCharacterInfo(nullptr, true);
    if (gameResult == GAME_RESULT_SUCCESS ||
        (gameResult == GAME_RESULT_PARTIAL_SUCCESS && !SameText(partialNext, shellData->mission.c_str())))
        m_shell->SaveGame(SG_RETURN_SAVE, 0);
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
}

// Works like the historical return, with the mission taken from the training list and no pilot
// involved.
void mt7_uimActionEntry::handle_SinglePlayerTraining(ShellData *shellData)
{
    const int gameResult = shellData->gameResult;
    shellData->inGame = 0;
    shellData->gameType = GAME_NONE;
    m_shell->refresh_Background();
    const int windows[] = {EW_DBRF_TITLE, EW_DBRF_BODY, EW_LOW_DBRF_TRAINING, -1};
    ShowDebriefing(m_shell, windows, -1, false);
    m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);
    mt7_Training *training = m_shell->GetTraining();
    mt7_MissionInfo *mission =
        training ? training->SelectMissionInfo(nullptr, shellData->mission.c_str()) : nullptr;
    Debrief(nullptr, shellData, mission ? mission->GetDebrief(mt7_MissionResultOf(gameResult)) : nullptr,
            0, 1, 1);
}

// With showStats at 1 the panel is filled, either with figures or, if haveStats is not 1, with the
// no-statistics text. Career totals grow only if accumulate is 1 as well and there is a pilot. A
// null text leaves the body as it was.
void mt7_uimActionEntry::Debrief(mt7_CharacterInfo *pilot, ShellData *shellData, const char *text, int showStats,
                                 int haveStats, int accumulate)
{
    if (showStats == 1) {
        const dt_Stats &stats = shellData->stats;
        if (haveStats == 1) {
            // Stays 0 if no shot was fired, which avoids a division by zero. More hits than shots
            // are capped at 1.
            float accuracy = 0.0f;
            if (stats.shots > 0)
                accuracy = stats.hits > stats.shots ? 1.0f
                                                    : static_cast<float>(stats.hits) /
                                                          static_cast<float>(stats.shots);
            if (accumulate == 1 && pilot) {
                mt7_CharacterInfo::Stats &career = pilot->stats;
                career.kills += stats.kills;
                career.killed += stats.deaths;
                career.nfired += stats.shots;
                career.nhit += stats.hits;
                // A mean over sorties, not over shots, so it need not equal nhit / nfired. With
                // 0.5 after 3 sorties and 0.9 now, it becomes (3 * 0.5 + 0.9) / 4 = 0.6. The
                // sortie count may only be raised afterwards.
                career.accuracy = (static_cast<float>(career.sorties) * career.accuracy + accuracy) /
                                  static_cast<float>(career.sorties + 1);
                career.sorties += 1;
            }
            // The player's deaths open the casualty count. A positive status is an injury, a
            // negative one a casualty, 0 neither: one death and the statuses 1, -1 and 0 give one
            // injury and two casualties.
            int injuries = 0, casualties = stats.deaths;
            for (int status : shellData->pilotStatus) {
                injuries += status > 0;
                casualties += status < 0;
            }
            char value[32];
            std::snprintf(value, sizeof value, "%d", stats.kills);
            LaunchSetControlText(m_shell, EC_DBRF_STATS_BG_KILLS_VAL, value);
            // The fraction is shown as a percentage with two decimals: 3 hits in 8 shots read
            // 37.50%.
            std::snprintf(value, sizeof value, "%3.2f%%", accuracy * 100.0);
            LaunchSetControlText(m_shell, EC_DBRF_STATS_BG_ACC_VAL, value);
            std::snprintf(value, sizeof value, "%d", casualties);
            LaunchSetControlText(m_shell, EC_DBRF_STATS_BG_CAS_VAL, value);
            std::snprintf(value, sizeof value, "%d", injuries);
            LaunchSetControlText(m_shell, EC_DBRF_STATS_BG_INJ_VAL, value);
        } else {
            ovu_StringTable *strings = m_shell->GetStringTable();
            const char *none = strings ? strings->GetString(kNoStatsString) : nullptr;
            for (int c : {EC_DBRF_STATS_BG_KILLS_VAL, EC_DBRF_STATS_BG_ACC_VAL,
                          EC_DBRF_STATS_BG_CAS_VAL, EC_DBRF_STATS_BG_INJ_VAL})
                LaunchSetControlText(m_shell, c, none ? none : "");
        }
    }
    if (text) {
        LaunchSetControlText(m_shell, EC_DBRF_BODY_BODY, text);
        // The log tells which result the player was debriefed on.
        mt7_log(MT7_LOG_INFO, "shell: the debriefing reads \"%s\"", text);
    }
}

// ---- leaving the debriefing -----------------------------------------------------------------

void mt7_uimActionLowLeaveDebrief::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    ShellData *shellData = m_shell->GetShellDataTransfer();
    // Set before the action is tested, so every event on the button updates it, not just 3. It can
    // still be read here because the debriefing resets inGame and gameType but leaves gameResult.
    m_nextMissionResult = mt7_MissionResultOf(shellData ? shellData->gameResult : GAME_RESULT_NONE);
    if (action != 3)
        return;
    mt7_Campaign *campaign = m_shell->GetCampaign();
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    const char *mission = nullptr;
    // A zero answer, or no campaign, ends the way at the main menu.
    const int goOn = campaign ? RetrieveHistory(campaign, characters ? characters->Current() : nullptr, &mission) : 0;
    m_shell->refresh_Background();
    nontransit_Windows(m_shell, nullptr);
    FreshHistory();
    mt7_HideLow5Blanks(m_shell);
    mt7_uimActionEntry entry(m_shell);
    entry.Execute(nullptr, 0, 0);
    if (!goOn)
        return;
    // The way down again, each action building on the screen of the one before: single-player
    // menu, pilots, then the game screen.
    mt7_uimActionSplashAllSinglesButton singles(m_shell);
    singles.Execute(nullptr, 3, 0);
    mt7_uimActionSplashSinglePlayer pilots(m_shell);
    pilots.Execute(nullptr, 3, 0);
    mt7_uimActionLowGameEx::Execute(nullptr, 3, 0);
}

void mt7_uimActionLowLeaveDebriefSaveGame::Execute(ovu_Control *control, unsigned long action,
                                                   unsigned long data)
{
    if (!Runs(action))
        return;
    // Passes 3 rather than its own action, because the base does its work for exactly that value.
    mt7_uimActionLowLeaveDebrief::Execute(control, 3, data);
    m_shell->SaveGame(SG_LAUNCH_SAVE, 0);
}

// Takes the campaign back to the state before the mission just flown, then leaves the debriefing
// like the other buttons.
void mt7_uimActionLowLeaveDebriefReplay::Execute(ovu_Control *control, unsigned long action,
                                                 unsigned long data)
{
    if (!Runs(action))
        return;
    mt7_CharacterConstruction *characters = m_shell->GetCharacterConstruction();
    mt7_CharacterInfo *pilot = characters ? characters->Current() : nullptr;
    if (!pilot)
        return;
    m_loadedSaveKind = 0;
    // A last save that cannot be read leaves the saves alone: the stale
    // record in the buffer must not name the save to go back to.
    if (m_shell->LoadGame(pilot->lastsave.string(), &m_loadedSaveKind) == 0 &&
        m_loadedSaveKind == SG_RETURN_SAVE) {
        // The last save was made on return, so the one before it is taken up instead. The pilot is
        // saved with that path, the older save is loaded over the newer one, and a new branch
        // starts from it.
        pilot->lastsave = g_SGSave.previousSavePath;
        characters->SaveCurrentCharacterInfo(nullptr, true);
        m_shell->LoadGame(pilot->lastsave.string(), &m_loadedSaveKind);
        m_shell->SaveGame(SG_LAUNCH_SAVE, 1);
    }
    mt7_uimActionLowLeaveDebrief::Execute(control, 3, data);
}

void mt7_uimActionLowLeaveDebriefResume::Execute(ovu_Control *control, unsigned long action,
                                                 unsigned long data)
{
    // Goes straight to the game action, without loading or saving and without the way through the
    // main menu that the replay takes.
    if (Runs(action))
        mt7_uimActionLowGameEx::Execute(control, 3, data);
}

void mt7_uimActionLowLeaveDebriefTraining::Execute(ovu_Control *, unsigned long action,
                                                   unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->refresh_Background();
    // The windows must be hidden before the list is flushed, as it is the only record here of what
    // is on the screen.
    for (auto *l = m_currentTransition.GetHead(); l; l = l->next)
        m_shell->HideWindow(l->element);
    // The list and all three history stacks are emptied, so no step back can lead to the
    // debriefing.
    m_currentTransition.Flush();
    m_nontransitStack.Flush();
    m_transitStack.Flush();
    m_newtransitStack.Flush();
    for (int w = EW_LOW_BLANK_5_1; w <= EW_LOW_BLANK_5_5; ++w)
        m_shell->HideWindow(w);
    mt7_uimActionEntry entry(m_shell);
    entry.Execute(nullptr, 0, 0);
    mt7_uimActionSplashAllSinglesButton singles(m_shell);
    singles.Execute(nullptr, 3, 0);
    mt7_uimActionLowTraining training(m_shell);
    training.Execute(nullptr, 3, 0);
}

namespace {

// Hides the debriefing (no history is touched) and walks from the main
// menu to the set-up screen of the mode.
void LeaveDebriefTo(mt7_ShellBase *shell, bool singlePlayerMenu, mt7_uimAction *screen)
{
    // The caller keeps the screen action; it only has to live until this function returns.
    shell->refresh_Background();
    for (auto *l = mt7_uimAction::m_currentTransition.GetHead(); l; l = l->next)
        shell->HideWindow(l->element);
    mt7_uimAction::m_currentTransition.Flush();
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    // Some set-up screens lie below the single-player menu and need it opened first; the flag says
    // which.
    if (singlePlayerMenu) {
        mt7_uimActionSplashAllSinglesButton singles(shell);
        singles.Execute(nullptr, 3, 0);
    }
    screen->Execute(nullptr, 3, 0);
}

}  // namespace

void mt7_uimActionLowLeaveDebriefHistorical::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    mt7_uimActionSplashSingleHistorical historical(m_shell);
    LeaveDebriefTo(m_shell, true, &historical);
}

void mt7_uimActionLowLeaveDebriefInstantAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    mt7_uimActionSplashInstantAction instant(m_shell);
    LeaveDebriefTo(m_shell, false, &instant);
}

void mt7_uimActionLowLeaveDebriefMultiplayer::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    mt7_uimActionEntry entry(m_shell);
    entry.Execute(nullptr, 0, 0);
}

// The past-mission debriefing offers replay and continue instead.
void mt7_uimActionLowLeaveDebriefPast::Execute(ovu_Control *, unsigned long, unsigned long) {}

// Matches the exact class name, case included, and returns a new object that the caller takes
// over. A null or unknown name gives null. mt7_uimActionRestartEx and the plain
// mt7_uimActionLowLeaveDebrief are not made here.
ovu_Action *mt7_NewLaunchAction(mt7_ShellBase *shell, const char *name)
{
    if (!name)
        return nullptr;
    if (!std::strcmp(name, "mt7_uimActionLaunch"))
        return new mt7_uimActionLaunch(shell);
    if (!std::strcmp(name, "mt7_uimActionRestart"))
        return new mt7_uimActionRestart(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefSaveGame"))
        return new mt7_uimActionLowLeaveDebriefSaveGame(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefReplay"))
        return new mt7_uimActionLowLeaveDebriefReplay(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefResume"))
        return new mt7_uimActionLowLeaveDebriefResume(shell);
    if (!std::strcmp(name, "mt7_uimActionLaunchTraining"))
        return new mt7_uimActionLaunchTraining(shell);
    if (!std::strcmp(name, "mt7_uimActionLaunchHistorical"))
        return new mt7_uimActionLaunchHistorical(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefHistorical"))
        return new mt7_uimActionLowLeaveDebriefHistorical(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefPast"))
        return new mt7_uimActionLowLeaveDebriefPast(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefInstantAction"))
        return new mt7_uimActionLowLeaveDebriefInstantAction(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefMultiplayer"))
        return new mt7_uimActionLowLeaveDebriefMultiplayer(shell);
    if (!std::strcmp(name, "mt7_uimActionLaunchPast"))
        return new mt7_uimActionLaunchPast(shell);
    if (!std::strcmp(name, "mt7_uimActionLowLeaveDebriefTraining"))
        return new mt7_uimActionLowLeaveDebriefTraining(shell);
    return nullptr;
}
