// The instant-action set-up (see mt7_iaaction.h).
#include "shell/data/mt7_iaaction.h"

#include <cstdio>
#include <cstring>

#include "common/core/ovu_shellui.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_savegame.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/transfer_block.h"

// Keeps the set-up of an instant-action game in static members, so the screen's switches, slider
// and list, the splash and the launch all work on the same two teams, fire-team count and mission.
// The splash loads a saved set-up or fills in defaults, then paints the rows. The controls'
// actions change the shared state as the player uses them. The launch copies it into the shell and
// simulation transfer blocks, saves it and asks the user interface to shut down. The teams must
// have been sized, by constructing an mt7_iaAction with a shell, before their members are indexed.
mt7_Team mt7_iaAction::m_actioneers;
mt7_Team mt7_iaAction::m_enemies;
// Set once and not cleared here, so the teams survive leaving and re-entering the screen.
bool mt7_iaAction::m_b_teams_init = false;
int mt7_iaAction::m_nfireteams = 1;
// The list's text for the mission, passed to the shell's transfer block; the simulation gets
// m_missionfile instead.
std::string mt7_iaAction::m_mission;
std::string mt7_iaAction::m_missionfile;
// Shared by all pilot switches, which makes them behave as one radio group across both teams.
mt7_Pilot *mt7_iaActionPilotSwitch::m_active_pilot = nullptr;
ovu_Control *mt7_iaActionPilotSwitch::m_active_switch = nullptr;

namespace {

const int kIaactionThreatString = 3;
const int kIaactionTotalThreatString = 26;
// The rows' switches; name, threat, chassis and variant follow each.
const int kRowSwitches[10] = {268, 273, 278, 283, 288, 295, 300, 305, 310, 315};
// Indexed by eTeam, so the order has to follow that enum's values.
const int kTeamTotals[2] = {EC_IA_PLAYER_SQUAD_THREAT_LINE, EC_IA_ENEMY_FIRETEAMS_THREAT_LINE};

// Falls back to an empty string at each step, so the result can go straight to a "%s" format.
const char *IaStr(mt7_ShellBase *shell, int entry)
{
    ovu_StringTable *t = shell ? shell->GetStringTable() : nullptr;
    const char *s = t ? t->GetString(entry) : nullptr;
    return s ? s : "";
}

// Gives callers a non-null pointer even when the astring holds no string.
const char *IaText(const astring &s)
{
    return s.string() ? s.string() : "";
}

void IaSetText(mt7_ShellBase *shell, int control, const char *text)
{
    // A control that isn't on the screen is skipped, but the shell itself must not be null.
    if (ovu_Control *c = shell->GetControl(control))
        c->SetText(text ? text : "", static_cast<unsigned long>(-1));
}

// A prefix string and a number, at most 31 characters.
void IaSetNumber(mt7_ShellBase *shell, int control, int prefix, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld", IaStr(shell, prefix), value);
    IaSetText(shell, control, text);
}

// The total is recomputed from the members, so callers change a member's status or threat first.
void ShowTeamTotal(mt7_ShellBase *shell, mt7_iaAction::eTeam team)
{
    IaSetNumber(shell, kTeamTotals[team], kIaactionTotalThreatString, mt7_iaAction::CalculateTotalThreatValue(team));
}

// Looks in two places: the inventory node supplies the vehicle class and the construction supplies
// the gear. If either is absent the threat is 0.
long GearThreat(mt7_GearConstruction *gc, const char *chassis, const char *variant)
{
    mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(chassis);
    mt7_GearInfo *gear = gc->SelectGearInfo(nullptr, chassis, variant);
    if (!node || !gear)
        return 0;
    return gc->CalculateTotalThreat(gear, static_cast<MT_VEHICLE_CLASS_DISTINCTION>(node->vehicleClass), nullptr,
                                    nullptr, nullptr);
}

// Names, files and threat have to change together: the rows show the names, while the totals add
// up the stored threat without recalculating it from the gear.
void GiveGear(mt7_Pilot &pilot, const mt7_GearInventory::ChassisNode &chassis,
              const mt7_GearInventory::VariantNode &variant, long threat)
{
    pilot.m_chassisName = chassis.name.c_str();
    pilot.m_chassisFile = chassis.fileName.c_str();
    pilot.m_variantName = variant.name.c_str();
    pilot.m_variantFile = variant.fileName.c_str();
    pilot.m_threat = static_cast<int32_t>(threat);
}

// Every member without a save gets the name its row's label shows and his
// stock gear; a name that is no stock pilot with a gear in the catalogue
// flies the catalogue's first chassis with its first variant. Without such
// a gear nobody is given one.
void DefaultTeams(mt7_ShellBase *shell)
{
    mt7_GearConstruction *gc = shell->GetGearConstruction();
    if (!gc)
        return;
    auto *first = gc->gearInventory.m_chassis.GetHead();
    if (!first || !first->element->variants.GetHead())
        return;
    const mt7_GearInventory::ChassisNode &defaultChassis = *first->element;
    const mt7_GearInventory::VariantNode &defaultVariant = defaultChassis.variants.GetHead()->element;
    // Worked out once, since several rows may fall back to this gear.
    const long defaultThreat = GearThreat(gc, defaultChassis.name.c_str(), defaultVariant.name.c_str());
    // A construction of its own for the stock characters; it and the characters selected from it
    // are used only within this function.
    mt7_SquadConstruction stock;
    stock.m_memMap = shell->GetItemSource();
    stock.m_output = shell->GetOutput();
    stock.LoadCharacterInventory("GAMECHRS");
    for (int j = 0; j < 10; ++j) {
        // Rows 0 to 4 are the player's team and 5 to 9 the enemies: row 7 is enemy member 2, with
        // switch 305 and name label 306.
        mt7_Pilot &pilot = (*mt7_iaAction::TeamOf(j < 5 ? 0 : 1))[j % 5];
        ovu_Control *label = shell->GetControl(kRowSwitches[j] + 1);
        pilot.m_name = label && label->GetText() ? label->GetText() : "";
        // A character is selected only once the inventory is known to have the name.
        mt7_CharacterInfo *mate = stock.Inventory().FindCharacter(IaText(pilot.m_name))
                                      ? stock.SelectCharacterInfo(nullptr, IaText(pilot.m_name))
                                      : nullptr;
        // Any null in this chain of character, chassis and variant carries through to the fallback
        // below.
        mt7_GearInventory::ChassisNode *chassis =
            mate ? gc->gearInventory.FindChassis(IaText(mate->gearChassis)) : nullptr;
        const mt7_GearInventory::VariantNode *variant =
            chassis ? chassis->variants.FindVariant(IaText(mate->gearVariant)) : nullptr;
        if (variant)
            GiveGear(pilot, *chassis, *variant, GearThreat(gc, chassis->name.c_str(), variant->name.c_str()));
        else
            GiveGear(pilot, defaultChassis, defaultVariant, defaultThreat);
    }
}

// The fire-team count the launch hands over, and the number beside the
// slider: both follow the slider's value.
void ShowFireTeams(mt7_ShellBase *shell, long count)
{
    mt7_iaAction::m_nfireteams = static_cast<int>(count);
    char text[16];
    std::snprintf(text, sizeof text, "%ld", count);
    IaSetText(shell, EC_IA_FIRE_TEAMS_CURRENT, text);
}

void FillPilot(mt7_ShellBase *shell, dt_Pilot &record, mt7_Pilot &pilot)
{
    // The gear is looked up by chassis and variant name; the file names stored in the pilot are
    // not used here.
    record.name.Set(IaText(pilot.m_name));
    mt7_transferGearData(shell, &record.gear, IaText(pilot.m_chassisName), IaText(pilot.m_variantName), nullptr);
}

}  // namespace

// ---- the set-up's state -----------------------------------------------------------------------

mt7_iaAction::mt7_iaAction(mt7_ShellBase *shell) : mt7_Action(shell)
{
    // Runs as the base of each action, so the first one created with a shell sizes the teams and
    // later ones leave the members alone.
    if (!shell || m_b_teams_init)
        return;
    m_actioneers.Init(ACTIONEERS_COUNT);
    m_enemies.Init(ENEMIES_COUNT);
    m_b_teams_init = true;
}

// Any other value gives null, so code that dereferences the result directly must pass one of the
// two teams.
mt7_Team *mt7_iaAction::TeamOf(int team)
{
    return team == ACTIONEERS ? &m_actioneers : team == ENEMIES ? &m_enemies : nullptr;
}

long mt7_iaAction::CalculateTotalThreatValue(eTeam team)
{
    mt7_Team *members = TeamOf(team);
    long total = 0;
    // Stops at five members or the team's count, and an unknown team gives 0. With threats 100,
    // 200 and 300 and the second member switched off, the total is 400.
    for (int i = 0; members && i < 5 && i < members->Count(); ++i)
        if ((*members)[i].m_status == mt7_Pilot::IN_TEAM)
            total += (*members)[i].m_threat;
    return total;
}

mt7_iaActionPilotSwitch::mt7_iaActionPilotSwitch(mt7_ShellBase *shell, eTeam team, int index, bool alwaysOn)
    : mt7_iaAction(shell), m_alwaysOn(alwaysOn), m_eTeam(team), m_iPilot(index)
{
    // The base constructor has already run, so with a shell the teams are sized by now. An unknown
    // team or negative index leaves m_pilot null, and Execute then does nothing.
    m_team = TeamOf(team);
    m_pilot = m_team && index >= 0 ? m_team->GetPilot(index) : nullptr;
}

// Changes the team but not m_pilot, which still points at the former team's member until SetIPilot
// is called; call this one first when changing both.
mt7_iaAction::eTeam mt7_iaActionPilotSwitch::SetETeam(eTeam team)
{
    const eTeam old = m_eTeam;
    m_eTeam = team;
    if (TeamOf(team))
        m_team = TeamOf(team);
    return old;
}

// Looks the member up in the team set at this moment, and returns the former index.
int mt7_iaActionPilotSwitch::SetIPilot(int index)
{
    const int old = m_iPilot;
    m_iPilot = index;
    if (TeamOf(m_eTeam))
        m_pilot = TeamOf(m_eTeam)->GetPilot(index);
    return old;
}

bool mt7_iaActionPilotSwitch::SetAlwaysOn(bool on)
{
    const bool old = m_alwaysOn;
    m_alwaysOn = on;
    return old;
}

void mt7_iaActionPilotSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || !m_pilot)
        return;
    if (action == OVU_SWITCH_ACTION_ON) {
        // Ignores a repeated "on", including one that could follow from the SetState(1) below.
        if (m_active_pilot == m_pilot)
            return;
        // Both statics are updated before the previous switch is turned off. If that raises its
        // "off" action, its pilot is no longer the active one, so it isn't switched back on.
        m_active_pilot = m_pilot;
        ovu_Control *previous = m_active_switch;
        m_active_switch = control;
        // On the first selection there is no previous switch; the cast of a null pointer gives
        // null and nothing is turned off.
        if (auto *sw = dynamic_cast<ovu_Switch *>(previous); sw && previous != control)
            sw->SetState(0);
    } else if (action == OVU_SWITCH_ACTION_OFF && m_active_pilot == m_pilot) {
        // The active switch can't be turned off by itself; it goes back on, so a choice remains
        // until another pilot is picked.
        if (auto *sw = dynamic_cast<ovu_Switch *>(control))
            sw->SetState(1);
    }
}

void mt7_iaActionSquadSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || !m_pilot)
        return;
    if (action == OVU_SWITCH_ACTION_ON) {
        m_pilot->m_status = mt7_Pilot::IN_TEAM;
    } else if (action == OVU_SWITCH_ACTION_OFF) {
        // The "off" is undone on the control and the member's status stays as it was, so the total
        // needs no update.
        if (m_alwaysOn) {
            if (auto *sw = dynamic_cast<ovu_Switch *>(control))
                sw->SetState(1);
            return;
        }
        m_pilot->m_status = mt7_Pilot::SWITCHED_OFF;
    } else {
        return;
    }
    // Reached only after a status change, which the new total has to include.
    ShowTeamTotal(m_shell, m_eTeam);
}

void mt7_iaActionNFireTeamRanger::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (!m_shell || action != 1 || !ranger)
        return;
    ShowFireTeams(m_shell, ranger->GetValueX());   // a horizontal ranger, 1 to 5
}

void mt7_iaActionSelectTerrain::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    if (!m_shell || action != 1 || !list || !list->GetSelectedItem())
        return;
    m_mission = list->GetSelectedItem()->GetText() ? list->GetSelectedItem()->GetText() : "";
    // The position in the list also selects the record in the item, so the two must be kept in the
    // same order.
    const long index = list->GetSelectedItemIndex();
    mt7_ItemSource *items = m_shell->GetItemSource();
    char name[] = "INSTCTNF", type[] = "TXT";
    long length = 0;
    const char *bits = items && index >= 0 ? items->GetFileBits(name, type, &length) : nullptr;
    // A list longer than the item keeps the last mission file.
    if (bits && (index + 1) * MISSION_FILENAME_FIELD_LENGTH <= length) {
        // Fields have a fixed width: index 2 starts two widths in, and the check above needs three
        // widths to be present.
        const char *field = bits + index * MISSION_FILENAME_FIELD_LENGTH;
        // A name that fills its field has no terminator, so the length is capped at the field's
        // width.
        m_missionfile.assign(field, strnlen(field, MISSION_FILENAME_FIELD_LENGTH));
    }
    // Releases only what was obtained, and only after the name has been copied into the string.
    if (bits)
        items->ReleaseFileBits(name, type);
}

// ---- the screen and the launch ------------------------------------------------------------------

void mt7_uimActionSplashInstantAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->InitInstantAction();
    m_shell->show_Background(EB_INSTANT_ACTION);
    m_bgStack.Push(EB_INSTANT_ACTION);
    m_shell->refresh_Background();
    nontransit_Windows(m_shell, nullptr);
    transit_Windows(m_shell, nullptr);
    // Must hold the four windows below, the pilot-to-enemy range, two more and the closing -1, so
    // that range may span at most 25 windows.
    int windows[32];
    int n = 0;
    for (int w : {EW_BACK, EW_LOW_LAUNCH_IA, EW_IA_FIRE_TEAMS, EW_IA_PLAYER_SQUAD_HEADER})
        windows[n++] = w;
    for (int w = EW_IA_PILOT_0; w <= EW_IA_ENEMY_S5; ++w)
        windows[n++] = w;
    windows[n++] = EW_IA_TERRAIN;
    windows[n++] = EW_LOW_IA_GEAR;
    // Ends the list, as newtransit_Windows gets no count.
    windows[n] = -1;
    mt7_eWindowList *shown = newtransit_Windows(m_shell, windows);
    mt7_ShowLow5Blanks(m_shell);
    // Drops the windows of an earlier visit, so the transition holds just those shown now.
    m_currentTransition.Flush();
    if (shown)
        m_currentTransition.AddTail(*shown);
    m_shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 1);
    // A key of -1 means no ambient sound is attached; any other is detached before the briefing
    // sound takes its place.
    if (m_shell->GetAmbientSoundKey() != -1)
        m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_BRIEFING_SOUND, 1);

    mt7_iaAction teams(m_shell);   // sizes the teams on the first visit
    // A non-zero result means no set-up was loaded. The windows must be up by now, because the
    // defaults take the pilots' names from the row labels.
    if (m_shell->LoadInstant() != 0) {
        if (auto *terrain = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_IA_TERRAIN_LB))) {
            terrain->SelectItem(0L);
            terrain->SetForceSelect(1);
        }
        DefaultTeams(m_shell);
    }
    // The slider shows the saved count, or its own first value: the launch
    // runs with what it shows, whatever an earlier visit left.
    if (auto *ranger = dynamic_cast<ovu_Ranger *>(m_shell->GetControl(EC_IA_FIRE_TEAMS_RANGER)))
        ShowFireTeams(m_shell, ranger->GetValueX());
    for (int j = 0; j < 10; ++j) {
        mt7_Pilot &pilot = (*mt7_iaAction::TeamOf(j < 5 ? 0 : 1))[j % 5];
        const int c = kRowSwitches[j];
        // A member still without a name takes the one on his label, which the launch will then
        // pass on.
        if (!pilot.m_name.string() || !*pilot.m_name.string()) {
            ovu_Control *label = m_shell->GetControl(c + 1);
            pilot.m_name = label && label->GetText() ? label->GetText() : "";
        }
        // The row's controls follow its switch: for 268, the threat is 270, the chassis 271 and
        // the variant 272.
        IaSetNumber(m_shell, c + 2, kIaactionThreatString, pilot.m_threat);
        IaSetText(m_shell, c + 3, IaText(pilot.m_chassisName));
        IaSetText(m_shell, c + 4, IaText(pilot.m_variantName));
    }
    ShowTeamTotal(m_shell, mt7_iaAction::ACTIONEERS);
    ShowTeamTotal(m_shell, mt7_iaAction::ENEMIES);
}

// Fills the shell's half of the hand-over, clearing the pilot name, statistics, result and pilot
// status so that nothing from an earlier game remains. Returns false if there is no transfer
// block.
bool mt7_uimActionLaunchInstantAction::prepShellData()
{
    ShellData *out = m_shell->GetShellDataTransfer();
    if (!out)
        return false;
    out->inGame = 1;
    out->gameType = GAME_INSTANT_ACTION;
    out->multiplayer = 0;
    out->cleared = 0;
    out->mission.Set(mt7_iaAction::m_mission.c_str());
    out->pilotName.Clear();
    std::memset(&out->stats, 0, sizeof out->stats);
    out->gameResult = GAME_RESULT_NONE;
    std::memset(out->pilotStatus, 0, sizeof out->pilotStatus);
    return true;
}

bool mt7_uimActionLaunchInstantAction::prepSimData()
{
    SimData *sim = m_shell->GetSimDataTransfer();
    if (!sim)
        return false;
    m_shell->SetStringAtt(0, "");
    sim->gameType = GAME_INSTANT_ACTION;
    sim->world.Set(mt7_iaAction::m_missionfile.c_str());
    sim->resumeSave = 0;
    sim->savePath.Clear();
    dt_InstantAction &ia = sim->mission.instantAction;
    ia.nPilots = 0;
    ia.nEnemies = 0;
    // Only members in the team are copied, packed without gaps: if members 0, 2 and 4 take part,
    // they land in pilots[0] to pilots[2] and nPilots is 3. The count is checked before each
    // write, so neither array is overrun.
    for (int i = 0; i < 5; ++i) {
        mt7_Pilot &own = mt7_iaAction::m_actioneers[i];
        if (own.m_status == mt7_Pilot::IN_TEAM && ia.nPilots < DT_MAX_PILOTS)
            FillPilot(m_shell, ia.pilots[ia.nPilots++], own);
        mt7_Pilot &enemy = mt7_iaAction::m_enemies[i];
        if (enemy.m_status == mt7_Pilot::IN_TEAM && ia.nEnemies < DT_MAX_PILOTS)
            FillPilot(m_shell, ia.enemies[ia.nEnemies++], enemy);
    }
    std::memset(ia.zero5688, 0, sizeof ia.zero5688);
    ia.nFireTeams = mt7_iaAction::m_nfireteams;
    ia.zero5704 = 0;
    return true;
}

void mt7_uimActionLaunchInstantAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Both halves are always prepared, but unless both succeed nothing is saved or launched.
    const bool shellHalf = prepShellData();
    if (!prepSimData() || !shellHalf)
        return;
    // The block can be used without a check because prepSimData has just succeeded.
    const dt_InstantAction &ia = m_shell->GetSimDataTransfer()->mission.instantAction;
    mt7_log(MT7_LOG_INFO, "shell: instant action with %d pilots against %d enemies, %d fire teams",
            static_cast<int>(ia.nPilots), static_cast<int>(ia.nEnemies), mt7_iaAction::m_nfireteams);
    // The set-up is saved before the launch, so the next visit can load it; the request to shut
    // down comes last.
    m_shell->SaveInstant();
    m_shell->LaunchSim();
    if (m_shell->GetUi())
        m_shell->GetUi()->RequestShutdown();
}

// Creates the action for a slot by its class name. The result is a new object that the caller
// receives; an unknown name, a slot out of range or a control that fits no row gives null.
ovu_Action *mt7_NewInstantActionAction(mt7_ShellBase *shell, const char *name, int slot)
{
    if (!name || slot < 0 || slot >= EACTION_COUNT)
        return nullptr;
    // The same class serves several rows, so the slot's control decides which member the action
    // works on.
    const int c = g_Action_Slots[slot].control;
    if (!std::strcmp(name, "mt7_uimActionSplashInstantAction"))
        return new mt7_uimActionSplashInstantAction(shell);
    if (!std::strcmp(name, "mt7_uimActionLaunchInstantAction"))
        return new mt7_uimActionLaunchInstantAction(shell);
    if (!std::strcmp(name, "mt7_iaActionNFireTeamRanger"))
        return new mt7_iaActionNFireTeamRanger(shell);
    if (!std::strcmp(name, "mt7_iaActionSelectTerrain"))
        return new mt7_iaActionSelectTerrain(shell);
    if (!std::strcmp(name, "mt7_iaActionMissionSelect"))
        return new mt7_iaActionMissionSelect(shell);
    if (!std::strcmp(name, "mt7_iaActionPilotSwitch")) {
        // Control 300 is found at j = 6, which makes it enemy member 1.
        for (int j = 0; j < 10; ++j)
            if (kRowSwitches[j] == c)
                return new mt7_iaActionPilotSwitch(shell, j < 5 ? mt7_iaAction::ACTIONEERS : mt7_iaAction::ENEMIES,
                                                   j % 5, false);
        return nullptr;
    }
    if (!std::strcmp(name, "mt7_iaActionSquadSelect") || !std::strcmp(name, "mt7_iaActionEnemySquadSelect")) {
        // The player and the first enemy fire team always take part.
        if (c >= EC_IA_PILOT_S0_SW && c < EC_IA_PILOT_S0_SW + 5)
            return new mt7_iaActionSquadSelect(shell, mt7_iaAction::ACTIONEERS, c - EC_IA_PILOT_S0_SW,
                                               c == EC_IA_PILOT_S0_SW);
        // The five switches have consecutive numbers, so the distance from the first is the
        // member's index, and only distance 0 is always on.
        if (c >= EC_IA_ENEMY_S1_SW && c < EC_IA_ENEMY_S1_SW + 5)
            return new mt7_iaActionEnemySquadSelect(shell, mt7_iaAction::ENEMIES, c - EC_IA_ENEMY_S1_SW,
                                                    c == EC_IA_ENEMY_S1_SW);
    }
    return nullptr;
}
