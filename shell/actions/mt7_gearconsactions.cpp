// The gear construction screen's actions (see mt7_gearcons.h): entry,
// chassis and variant choice, the hard-point, statistics and perks-and-flaws
// pages with their rules, acceptance under a name, and variant deletion.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_textfield.h"

// ---- the static edit state -------------------------------------------------------------------

mt7_GearInfo *mt7_gcInfoScratch::m_gear_info = nullptr;
astring mt7_uimAction_triGearVariant::m_current_chassis(32u);
mt7_GearInfo mt7_gcInfoScratch::m_scratch_gear_info;
// Raised by an accepted modification page and by the variant name field, and lowered whenever a
// record is loaded into the screen-level copy or the gear is saved. The gear accept reads it:
// while it is 1, a stock variant's name is refused even if the player left the name as it was.
int32_t mt7_gcInfoScratch::m_bScratchModified = 0;
mt7_gcModification::ModificationList mt7_gcModification::m_modification_list;
// Points at an element inside m_modification_list, not at a copy, so it is good only as long as
// that node stays in the list. It is null until the first modification switch goes on.
mt7_gcModification::ModificationNode *mt7_gcModification::m_active_item = nullptr;
astring mt7_gcChassisModification::m_active_chassis_name;
astring mt7_gcVariantModification::m_active_variant_name;
// The row whose weapon is being edited, counted from 0, or -1 when no hard-point switch is on. The
// weapon list, the ammunition ranger, the hard-point list and the remove button take their row
// from here, and check it against WEAPON_SLOTS before they index with it.
int32_t mt7_gcHPModification::m_active_iwpnslot = -1;
bool mt7_gcHPModification::m_b_hpselect = false;
mt7_GearInfo::Weapons mt7_gcHPModification::m_scratch_weapons;
bool mt7_gcStatsModification::m_b_stats_select = false;
mt7_GearInfo::Stats mt7_gcStatsModification::m_scratch_stats;
// The perk or flaw row being edited, counted from 0, or -1 for none. It indexes
// m_scratch_pf_array, so each user checks it against PF_PLACES first.
int32_t mt7_gcPerksFlawsModification::m_active_pf_control = -1;
bool mt7_gcPerksFlawsModification::m_b_pfselect = false;
bool mt7_gcPerksFlawsModification::m_binit = false;
mt7_GearInfo::Perks_Flaws mt7_gcPerksFlawsModification::m_scratch_pf;
// The key each row of the open page holds, -1 for an empty row. It stays null until the first
// object with the perks-and-flaws base is constructed, so code that reads it has to run from such
// an object or after one exists.
int32_t *mt7_gcPerksFlawsModification::m_scratch_pf_array = nullptr;
astring mt7_gcActionModificationChassisSwitch::m_chassis;
// The vehicle size and class each of the four weapon lists was last filled for. The -1 entries
// match no filled list, so the first opening of each list fills it.
int32_t mt7_switchWeaponAction::m_last_vehicle_size[4] = {-1, -1, -1, -1};
int32_t mt7_switchWeaponAction::m_last_vehicle_class[4] = {-1, -1, -1, -1};

namespace {

// The storage behind m_scratch_pf_array. Its zeros from static initialisation would read as key 0,
// a real key, which is why the mt7_gcPerksFlawsModification constructor puts -1 in every place
// before it is used.
int32_t pf_array[mt7_GearInfo::PF_PLACES];
// The hard point each row of the open hard-point page last held a weapon
// on: a weapon put into a row emptied on the page goes back there first.
int32_t formerHardPoint[mt7_GearInfo::WEAPON_SLOTS] = {-1, -1, -1, -1, -1, -1, -1};
// While true, mt7_gcActionAmmoRanger ignores value changes. Action code 2001 sends it to true and
// 2002 back to false, so the two codes have to come in pairs, or the ranger stops storing what the
// player sets.
bool ammoSuspended = false;
// The same switch for the perk and flaw rating ranger, driven by the same pair of codes through
// SuspendRating.
bool ratingSuspended = false;

// Removing a weapon leaves an empty slot as a fresh record has it.
void EmptySlot(mt7_GearInfo::WPN &slot)
{
    // The slot's fileName is left alone; a caller that wants another text there sets it
    // afterwards, as the remove button does. An ammo of -1 differs from the 0 that a weapon
    // without ammunition gets.
    slot.used = 0;
    slot.hardPoint = -1;
    slot.weaponCode = -1;
    slot.weaponKind = 0;
    slot.ammo = -1.0f;
}

// One static object whose constructor empties the page's weapon slots before the program starts
// its work. It has to stay below the definition of m_scratch_weapons: within one source file
// statics are constructed in the order they are defined, so a higher place would write into slots
// not yet constructed.
struct ScratchInit {
    ScratchInit()
    {
        for (auto &slot : mt7_gcHPModification::m_scratch_weapons.slots)
            EmptySlot(slot);
    }
} scratchInit;

// An astring can hold a null pointer. Going through here gives the empty string instead, so the
// result can go straight to strcmp, to a %s format or to an inventory search.
const char *GearActionsStr(const astring &s)
{
    return s.string() ? s.string() : "";
}

// A missing table and a missing entry both come back as the empty string, never as null, so the
// result can be formatted with %s without a check.
const char *Entry(mt7_ShellBase *shell, int index)
{
    ovu_StringTable *table = shell->GetStringTable();
    const char *text = table ? table->GetString(index) : nullptr;
    return text ? text : "";
}

// Does nothing when the control does not exist or holds no text: dynamic_cast of a null pointer is
// null. A caller that sets text on a window it has just opened therefore has to open it first, or
// the text is lost without a sign.
void GearActionsSetText(mt7_ShellBase *shell, int control, const char *text)
{
    if (auto *t = dynamic_cast<ovu_TextBase *>(shell->GetControl(control)))
        t->SetText(text ? text : "", static_cast<unsigned long>(-1));
}

// Returns the control's own text pointer or an empty string, never null. Nothing is copied here,
// so a caller that needs the name past a change of that control has to keep a copy, as the variant
// buttons do with a std::string.
const char *GearActionsText(mt7_ShellBase *shell, int control)
{
    // A text field keeps what was typed apart from what it shows.
    if (auto *field = dynamic_cast<mt7_TextField *>(shell->GetControl(control)))
        return field->GetRealText() ? field->GetRealText() : "";
    auto *t = dynamic_cast<ovu_TextBase *>(shell->GetControl(control));
    return t && t->GetText() ? t->GetText() : "";
}

void GearActionsSetNumber(mt7_ShellBase *shell, int control, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    GearActionsSetText(shell, control, text);
}

// String-table text `entry` followed directly by a number.
void SetEntryNumber(mt7_ShellBase *shell, int control, int entry, long value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s%ld", Entry(shell, entry), value);
    GearActionsSetText(shell, control, text);
}

// A control that is missing or is not a switch is skipped. Turning a switch on or off also drives
// the switch's action, so the state that action reads (the chassis name, the page flags) has to be
// in place before this call.
void GearActionsSetSwitch(mt7_ShellBase *shell, int control, long state)
{
    if (auto *sw = dynamic_cast<ovu_Switch *>(shell->GetControl(control)))
        sw->SetState(state);
}

// A missing control reads as 0, the same as a switch that is off. A result other than 0 therefore
// also proves that the control exists, which the loops over the page rows rely on when they use
// GetControl without a check.
long SwitchState(mt7_ShellBase *shell, int control)
{
    auto *sw = dynamic_cast<ovu_Switch *>(shell->GetControl(control));
    return sw ? sw->GetState() : 0;
}

// The member number of the row the squad screen has active (0 to 4 the
// first team, 5 and up the reserve); -1 none.
int ActiveSquadMember()
{
    const mt7_PilotModification::ModificationNode *node = mt7_PilotModification::m_active_pilot;
    return node ? node->number : -1;
}

mt7_GearConstruction *GearActionsGC(mt7_ShellBase *shell)
{
    return shell ? shell->GetGearConstruction() : nullptr;
}

mt7_GearInventory::ChassisNode *FindChassis(mt7_ShellBase *shell, const char *name)
{
    mt7_GearConstruction *gc = GearActionsGC(shell);
    return gc && name ? gc->gearInventory.FindChassis(name) : nullptr;
}

// A null chassis counts as vehicle class 0, so a threat can still be asked for when the inventory
// lacks the chassis.
MT_VEHICLE_CLASS_DISTINCTION ClassOf(const mt7_GearInventory::ChassisNode *chassis)
{
    return static_cast<MT_VEHICLE_CLASS_DISTINCTION>(chassis ? chassis->vehicleClass : 0);
}

long TotalThreat(mt7_GearConstruction *gc, mt7_GearInfo *gear, const mt7_GearInventory::ChassisNode *chassis)
{
    // CalculateTotalThreat also hands out three partial results; they need somewhere to go but
    // only the total is used here.
    long o, d, m;
    return gc->CalculateTotalThreat(gear, ClassOf(chassis), &o, &d, &m);
}

void ShowDialog(mt7_ShellBase *shell, int window)
{
    mt7_ShowDialogBox(shell, window, EB_GAME);
}

// The gear screen's message dialog (first made for perk-or-flaw conflicts)
// with one of the string table's texts.
void ShowConflict(mt7_ShellBase *shell, int text)
{
    // The dialog is shown before its text is set, since GearActionsSetText drops the text when the
    // message control is not there.
    ShowDialog(shell, EW_DLG_PFCONFLICT);
    GearActionsSetText(shell, EC_DLG_PFCONFLICT_PANE_MSG, Entry(shell, text));
}

// Runs a back step as if the back button had been pressed, with a temporary action object and
// action code 3. Accepting a page or the whole gear closes its screen this way.
void Back(mt7_ShellBase *shell, ovu_Control *control, unsigned long data)
{
    mt7_uimActionBack back(shell);
    back.Execute(control, 3, data);
}

void RecountWeapons(mt7_GearInfo::Weapons &weapons)
{
    // Counts the used flags afresh instead of stepping the old amount, so replacing a weapon in a
    // used row does not count it twice.
    weapons.amount = 0;
    for (const auto &slot : weapons.slots)
        if (slot.used)
            ++weapons.amount;
}

// The page's threat: screen-level parts but for the ones a page has open.
void ThreatsByParts(mt7_ShellBase *shell, mt7_GearInfo::Stats *stats, mt7_GearInfo::Weapons *weapons,
                    mt7_GearInfo::Perks_Flaws *pf)
{
    // A null part stands for the screen-level copy's own. The hard-point page passes only its
    // weapons, the statistics page only its statistics, the perks-and-flaws page only its perks
    // and flaws, so the threat shown is that of the gear as it would be if the open page were
    // accepted.
    mt7_GearInfo &record = mt7_gcInfoScratch::m_scratch_gear_info;
    mt7_gcSetupThreatsByParts(shell, GearActionsStr(mt7_gcChassisModification::m_active_chassis_name),
                              stats ? stats : &record.stats, weapons ? weapons : &record.weapons,
                              pf ? pf : &record.perksFlaws);
}

// The record's weapon slots carry a mask of hard points per vehicle class.
uint16_t WeaponMask(const mt7_WeaponInventory::WeaponNode *weapon, int vehicleClass)
{
    // Bit n of the result stands for the token HARD_POINT_FIRST + n. The masks of all geometries
    // for the class are joined: one geometry with 0x1 and another with 0x8 give 0x9, so the weapon
    // can go on the first and on the fourth hard point. A weapon with no geometry for the class
    // gives 0 and fits nowhere.
    uint16_t mask = 0;
    for (auto *l = weapon->m_geometries.GetHead(); l; l = l->next)
        if (l->element.vehicleClass == vehicleClass)
            mask |= l->element.hardPointMask;
    return mask;
}

// A weapon on the hand mount after another one there: carried, not held.
bool CarriedOnTheHand(const mt7_GearInfo::Weapons &weapons, int slot)
{
    // The row order decides who holds the weapon: the lowest used row on the first hard point has
    // it in the hand, later ones carry theirs. With rows 1 and 3 both there, the answer is false
    // for row 1 and true for row 3. If row 1 is emptied, row 3 becomes the holder without any
    // change to its own slot.
    if (!weapons.slots[slot].used || weapons.slots[slot].hardPoint != HARD_POINT_FIRST)
        return false;
    for (int s = 0; s < slot; ++s)
        if (weapons.slots[s].used && weapons.slots[s].hardPoint == HARD_POINT_FIRST)
            return true;
    return false;
}

const char *GeometryFile(const mt7_WeaponInventory::WeaponNode *weapon, int vehicleClass, int token)
{
    // The token is turned into a mask of one bit: HARD_POINT_FIRST + 3 becomes 1 << 3, or 8. The
    // token has to be a real hard-point token, because a smaller number would make the shift count
    // negative. Null comes back when the weapon has no geometry for that place.
    auto *g = weapon->m_geometries.FindByVehicleClassAndHardPointMasking(
        vehicleClass, static_cast<uint16_t>(1u << (token - HARD_POINT_FIRST)));
    return g ? g->fileName.c_str() : nullptr;
}

// Zeroes a ranger before new bounds go in one at a time, so that no bound, value or step of the
// weapon or rating shown before is left to mix with the new ones.
void ClearRanger(ovu_Ranger *r)
{
    r->SetMinimum(0, 0);
    r->SetValue(0, 0);
    r->SetMaximum(0, 0);
    r->SetIncrement(0, 0);
    r->SetPage(0, 0);
}

}   // namespace

// ---- state ----------------------------------------------------------------------------------

mt7_GearInfo *mt7_gcInfoScratch::SetGearInfo(mt7_GearInfo *info, int keepTarget)
{
    mt7_GearInfo *previous = m_gear_info;
    // With info null and keepTarget 0 the screen is left without a target record while the
    // screen-level copy keeps its old content. The modified flag is cleared in every case, so no
    // edit counts as pending after this call.
    if (!keepTarget)
        m_gear_info = info;
    if (info)
        m_scratch_gear_info = *info;
    m_bScratchModified = 0;
    return previous;
}

// Returns a pointer into the list node, so the caller may keep it as the active item. If an id was
// added twice, the node added first wins, because new nodes go to the tail.
mt7_gcModification::ModificationNode *mt7_gcModification::ModificationList::FindByID(unsigned long id) const
{
    for (auto *l = GetHead(); l; l = l->next)
        if (l->element.id == id)
            return &l->element;
    return nullptr;
}

// Only the three flags change. The page copies keep their content, and no window is hidden. That
// is enough, since each page takes a fresh copy of its part when it opens, and the switches read
// the screen-level copy while the flags are false.
void mt7_gcClosePages()
{
    mt7_gcHPModification::m_b_hpselect = false;
    mt7_gcStatsModification::m_b_stats_select = false;
    mt7_gcPerksFlawsModification::m_b_pfselect = false;
}

void mt7_gcModification::AddModificationDetail(const ModificationNode &node)
{
    m_modification_list.AddTail(node);
}

int mt7_gcModification::GetModificationType(unsigned long id)
{
    ModificationNode *node = m_modification_list.FindByID(id);
    // An unknown id gives 0, which is also TYPE_CHASSIS, so the result alone does not tell an
    // unknown switch from a chassis switch.
    return node ? node->type : 0;
}

int mt7_gcModification::GetControlEnum(unsigned long id)
{
    ModificationNode *node = m_modification_list.FindByID(id);
    return node ? node->control : -1;
}

void mt7_gcModification::SetActive(unsigned long id)
{
    // An id that is not in the list leaves the active item as it was rather than clearing it.
    if (ModificationNode *node = m_modification_list.FindByID(id))
        m_active_item = node;
}

bool mt7_gcStatsModification::SetStatsSelect(bool on)
{
    bool previous = m_b_stats_select;
    m_b_stats_select = on;
    return previous;
}

// Every action with this base runs this constructor, but only the first one sets up the row keys.
// Without the m_binit test, an action created while the page is open would wipe the keys being
// edited.
mt7_gcPerksFlawsModification::mt7_gcPerksFlawsModification()
{
    if (m_binit)
        return;
    m_scratch_pf_array = pf_array;
    for (int32_t &key : pf_array)
        key = -1;
    m_binit = true;
}

int mt7_gcPerksFlawsModification::GetScratchPF(int key)
{
    return mt7_GearInfo::GetPFValue(&m_scratch_pf, key);
}

// Ratings are kept by key, apart from the row keys in m_scratch_pf_array. Putting a perk or flaw
// in a row therefore takes two writes, the key into the row and a rating under the key, and taking
// it out sets the rating back to 0.
void mt7_gcPerksFlawsModification::SetScratchPF(int key, long value)
{
    mt7_GearInfo::SetPFValue(&m_scratch_pf, key, static_cast<int>(value));
}

// ---- entry ----------------------------------------------------------------------------------

void mt7_uimSetupGearConstruction::SetupGearConstruction(mt7_GearInfo *gear)
{
    // The enter actions pass the result of SelectGearInfo straight in. When no record is found it
    // is null, and the current screen stays open with its state untouched.
    if (!gear || !m_shell)
        return;
    // This comes before any drawing, because the weapon, statistics and perk panels further down
    // are filled from m_scratch_gear_info and not from gear.
    SetGearInfo(gear, 0);
    // A screen opened afresh has no page open: a page left by a restart or
    // the menus' end (not by its back or accept button) would otherwise
    // still be open to the back button and the hard-point list.
    mt7_gcClosePages();
    astring chassis = gear->chassis, variant = gear->variant;
    mt7_gcChassisModification::m_active_chassis_name = GearActionsStr(chassis);
    mt7_gcVariantModification::m_active_variant_name = GearActionsStr(variant);
    m_shell->show_Background(EB_GAME);
    m_bgStack.Push(EB_GAME);
    m_shell->refresh_Background();
    nontransit_Windows(m_shell, nullptr);
    m_transitStack.Push(nullptr);
    // In instant action and in the lobby any gear may be changed; otherwise only the player's own
    // row, number 0. A squadmate, or no active row at all (-1), gets the same screen without the
    // modify and accept windows.
    const bool modify = m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) || m_shell->GetIntAtt(MT7_ATT_LOBBY) ||
                        ActiveSquadMember() == 0;
    // Room for 20 numbers: 8 windows, the 2 editing ones when allowed, 6 more and the ending -1
    // make 17. A window added to these lists has to stay within that.
    int list[20], n = 0;
    for (int w : {EW_GEAR_IMAGE, EW_GEAR_THREAT, EW_BACK, EW_GEAR_NOTES_STATS, EW_GEAR_HARDPOINTS, EW_GEAR_PERKFLAWS,
                  EW_GEAR_TITLE_CHASSIS, EW_GEAR_TITLE_VARIANT})
        list[n++] = w;
    if (modify) {
        list[n++] = EW_LOW_MODIFY_ITEM;
        list[n++] = EW_LOW_ACCEPT_GEAR;
    }
    for (int w : {EW_GEAR_SUBTITLE_CHASSIS, EW_GEAR_SUBTITLE_CHASSIS_BTN, EW_GEAR_SUBTITLE_VARIANT,
                  EW_GEAR_SUBTITLE_VARIANT_BTN, EW_GEAR_NOTES_GENERAL_TITLE, EW_GEAR_NOTES_GENERAL})
        list[n++] = w;
    list[n] = -1;
    mt7_eWindowList *shown = newtransit_Windows(m_shell, list);
    // The list of windows now on screen is rebuilt from what newtransit_Windows gives back, which
    // may be null; the list is then simply empty.
    m_currentTransition.Flush();
    for (auto *l = shown ? shown->GetHead() : nullptr; l; l = l->next)
        m_currentTransition.AddTail(l->element);
    mt7_gcSetupTitles(m_shell, GearActionsStr(chassis), GearActionsStr(variant));
    mt7_gcSetupThreats(m_shell, gear, GearActionsStr(chassis));
    mt7_gcSetupGearRep(m_shell, GearActionsStr(chassis));
    mt7_gcSetupWeapons(m_shell, &m_scratch_gear_info);
    mt7_gcSetupStats(m_shell, &m_scratch_gear_info);
    mt7_gcSetupPerksFlaws(m_shell, &m_scratch_gear_info);
    // From here on the chassis and variant lists act on the gear screen: their selection actions
    // test this attribute before the instant-action and lobby ones.
    m_shell->SetIntAtt(MT7_ATT_GEAR_LAB, 1);
    if (m_shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW)) {
        // The name goes in before the switch is turned on, because the switch's action looks up
        // the chassis by this name to show its notes.
        mt7_gcActionModificationChassisSwitch::SetChassisName(GearActionsStr(chassis));
        GearActionsSetSwitch(m_shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 1);
    }
    mt7_gcSetupDeleteGearOption(m_shell, GearActionsStr(chassis), GearActionsStr(variant));
    // Cleared once more at the end, so the screen starts unmodified whatever the set-up calls
    // above did to the flag.
    m_bScratchModified = 0;
}

void mt7_uimActionEnterGearConstruction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    const ModificationNode *node = m_active_pilot;
    // Only rows of type 0 and 1 are ModificationNode_standard, which carries the chassis and
    // variant controls. This test is what makes the cast below valid.
    if (!Runs(action) || !gc || !node || (node->type != 0 && node->type != 1))
        return;
    // The row shows the gear its pilot flies, first-team and reserve rows
    // alike.
    const auto *row = static_cast<const ModificationNode_standard *>(node);
    // A row without one of the two controls (-1) leaves that name empty.
    astring chassis = row->chassis >= 0 ? GearActionsText(m_shell, row->chassis) : "";
    astring variant = row->variant >= 0 ? GearActionsText(m_shell, row->variant) : "";
    if (node->type == 0) {
        m_active_chassis_name = GearActionsStr(chassis);
        m_active_variant_name = GearActionsStr(variant);
    }
    mt7_GearConstruction::ERRCODE err;
    // The record found becomes m_gear_info, the one an accepted gear is written back to. A chassis
    // or variant name that finds no record gives null, and the screen does not open.
    SetupGearConstruction(gc->SelectGearInfo(&err, GearActionsStr(chassis), GearActionsStr(variant)));
}

void mt7_uimActionIAEnterGearConstruction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    mt7_Pilot *pilot = mt7_iaActionPilotSwitch::m_active_pilot;
    if (!Runs(action) || !gc || !pilot)
        return;
    mt7_GearConstruction::ERRCODE err;
    SetupGearConstruction(
        gc->SelectGearInfo(&err, GearActionsStr(pilot->m_chassisName), GearActionsStr(pilot->m_variantName)));
}

// ---- list switches --------------------------------------------------------------------------

mt7_switchAction *mt7_switchWeaponAction::Spawn(int control)
{
    return new mt7_switchWeaponAction(m_shell, control);
}

mt7_switchAction *mt7_switchPerkFlawAction::Spawn(int control)
{
    return new mt7_switchPerkFlawAction(m_shell, control);
}

void mt7_switchWeaponAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // The four switches, their list windows and their list boxes are numbered in the same order,
    // so one offset serves for all of them. The third switch gives k = 2, which leads to the third
    // window, the third list and class number 2 in the fill call. Inserting a control in any of
    // these ranges would break the match.
    const int k = m_control - EC_GEAR_WPN_SWITCH_SW_PROJECTILE;
    if (!m_shell || k < 0 || k > 3)
        return;
    const int window = EW_GEAR_WPN_PROJECTILE_LB + k;
    if (action == 3) {
        m_shell->ShowWindow(window);
        mt7_GearInfo &record = mt7_gcInfoScratch::m_scratch_gear_info;
        mt7_GearInventory::ChassisNode *chassis = FindChassis(m_shell, GearActionsStr(record.chassis));
        const int size = record.stats.size, cls = chassis ? chassis->vehicleClass : 0;
        // A list is refilled only when the gear's size or class differs from what this list was
        // last filled for. Each list has its own pair because only the one being opened is brought
        // up to date: after a change from size 6 to size 7, opening list 0 refills it, while list
        // 1 still holds size 6 items until its own switch goes on.
        if (size != m_last_vehicle_size[k] || cls != m_last_vehicle_class[k]) {
            m_last_vehicle_size[k] = size;
            m_last_vehicle_class[k] = cls;
            // A weapon choice leaves the list forcing a selection. That is lifted before the items
            // are removed, and the next choice in mt7_gcActionWeaponSelect sets it again.
            if (auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_GEAR_WPN_PROJECTILE_LB_LB + k)))
                list->SetForceSelect(0);
            m_shell->clear_ListBoxItems(EC_GEAR_WPN_PROJECTILE_LB_LB + k);
            m_shell->fill_GearWeaponLBItems(k, size, cls);
        }
        const auto w = static_cast<EWINDOW>(window);
        // The window is entered both in the newest transition and in the current screen, so that
        // later page changes and back steps know of it. The newest transition can hold a null
        // list, which is why its element is tested too.
        if (!mt7_uimAction::m_newtransitStack.IsEmpty() && mt7_uimAction::m_newtransitStack.GetHead()->element)
            mt7_uimAction::m_newtransitStack.GetHead()->element->AddHead(w);
        mt7_uimAction::m_currentTransition.AddHead(w);
    } else if (action == 4) {
        mt7_gcDropFromPage(m_shell, window);
    }
}

void mt7_switchPerkFlawAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // k is 0 for the perk switch and 1 for the flaw switch, and the two list windows follow the
    // same order.
    const int k = m_control - EC_GEAR_PF_SWITCH_SW_PERK;
    if (!m_shell || k < 0 || k > 1)
        return;
    if (action == 3)
        mt7_gcAddToPage(m_shell, EW_GEAR_PERK_LB + k, true);
    else if (action == 4)
        mt7_gcDropFromPage(m_shell, EW_GEAR_PERK_LB + k);
}

// ---- chassis and variant ---------------------------------------------------------------------

namespace {

// Loads the construction's record of the active chassis and variant into
// the screen-level copy and puts it on the screen.
mt7_GearInfo *LoadActiveGear(mt7_ShellBase *shell, mt7_GearConstruction *gc)
{
    // The caller's record, m_gear_info, stays untouched: choosing another chassis or variant only
    // changes the screen until the gear is accepted. When no record is found, the screen-level
    // copy and the panels keep the former gear, although the active names have already changed.
    const char *chassis = GearActionsStr(mt7_gcChassisModification::m_active_chassis_name);
    const char *variant = GearActionsStr(mt7_gcVariantModification::m_active_variant_name);
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *record = gc->SelectGearInfo(&err, chassis, variant);
    if (record)
        mt7_gcInfoScratch::m_scratch_gear_info = *record;
    mt7_gcInfoScratch::m_bScratchModified = 0;
    if (record)
        mt7_gcSetupAll(shell, record, chassis, variant);
    return record;
}

// The instant-action rows' switches, the player's team first; each row's
// threat, chassis and variant controls follow its switch at r + 2 to r + 4.
const int kIaRowSwitches[10] = {EC_IA_PILOT_0_SW,  EC_IA_PILOT_1_SW,  EC_IA_PILOT_2_SW,  EC_IA_PILOT_3_SW,
                                EC_IA_PILOT_4_SW,  EC_IA_ENEMY_1_SW, EC_IA_ENEMY_2_SW, EC_IA_ENEMY_3_SW,
                                EC_IA_ENEMY_4_SW, EC_IA_ENEMY_5_SW};

// The row (0 to 9) whose chassis or variant button is `caller`; -1 none.
int IaRowOf(mt7_ShellBase *shell, const ovu_Control *caller)
{
    // A null caller ends the loop before the first comparison. Otherwise it would match the first
    // row whose control does not exist, because GetControl gives null for that as well.
    for (int j = 0; caller && j < 10; ++j)
        if (shell->GetControl(kIaRowSwitches[j] + 3) == caller || shell->GetControl(kIaRowSwitches[j] + 4) == caller)
            return j;
    return -1;
}

mt7_Pilot *IaRowPilot(int row)
{
    // Rows 0 to 4 are the player's team and 5 to 9 the enemies, each counted from 0 within its
    // team. Row 7 is therefore the enemy pilot number 2, and row -1 gives null.
    mt7_Team *team = row >= 0 ? mt7_iaAction::TeamOf(row < 5 ? mt7_iaAction::ACTIONEERS : mt7_iaAction::ENEMIES)
                              : nullptr;
    return team ? team->GetPilot(row % 5) : nullptr;
}

void ShowIaTeamTotals(mt7_ShellBase *shell)
{
    SetEntryNumber(shell, EC_IA_PLAYER_SQUAD_THREAT_LINE, 26,
                   mt7_iaAction::CalculateTotalThreatValue(mt7_iaAction::ACTIONEERS));
    SetEntryNumber(shell, EC_IA_ENEMY_FIRETEAMS_THREAT_LINE, 26,
                   mt7_iaAction::CalculateTotalThreatValue(mt7_iaAction::ENEMIES));
}

// The threat of the construction's record of a chassis's variant; 0 when
// the record cannot be read.
long VariantThreat(mt7_GearConstruction *gc, const mt7_GearInventory::ChassisNode *chassis, const char *variant)
{
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *record = gc->SelectGearInfo(&err, chassis->name.c_str(), variant);
    return record ? TotalThreat(gc, record, chassis) : 0;
}

const int kSquadRowNames[5] = {EC_PILOT_0_SW_NAME, EC_PILOT_1_SW_NAME, EC_PILOT_2_SW_NAME, EC_PILOT_3_SW_NAME,
                               EC_PILOT_4_SW_NAME};

// The squad row being edited: the active one, else the first.
mt7_PilotModification::ModificationNode *SquadRow()
{
    // With no active row the head of the list stands in, so a selection still has a row to change.
    // The result is null only when the list is empty too.
    if (mt7_PilotModification::m_active_pilot)
        return mt7_PilotModification::m_active_pilot;
    auto *head = mt7_PilotModification::m_pilot_modification_list.GetHead();
    return head ? head->element : nullptr;
}

// The member a squad row shows: the player for row 0, else the reserve
// member named on the row.
mt7_Pilot *SquadRowPilot(mt7_ShellBase *shell, const mt7_PilotModification::ModificationNode *row)
{
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    // Rows above 4 have no entry in kSquadRowNames, so they give null and the selection actions
    // leave them alone.
    if (!squad || !row || row->number < 0 || row->number > 4)
        return nullptr;
    if (row->number == 0)
        return squad->FirstTeam().GetPilot(0);
    int index;
    // The reserve member is found by the name now on the row's control. The row therefore has to
    // show its current member before a chassis or variant choice is handled, or the search finds
    // another pilot or none.
    return squad->ReserveTeam().FindPilot(GearActionsText(shell, kSquadRowNames[row->number]), &index, 0);
}

// A squadmate's record lives in both teams: the first team's copy follows.
void SyncFirstTeam(mt7_ShellBase *shell, const mt7_PilotModification::ModificationNode *row, const mt7_Pilot &pilot)
{
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    int index;
    // Row 0 needs no copying: SquadRowPilot already returns the first team's own record for the
    // player. For the other rows the whole pilot record is copied, so every change to it, the
    // threat included, has to be made before this call.
    if (row->number > 0)
        if (mt7_Pilot *first = squad->FirstTeam().FindPilot(GearActionsStr(pilot.m_name), &index, 0))
            *first = pilot;
}

// Both squad totals: the threat of the members who fly, as the briefing's
// own totals and the launch's threat check count it; a mate left home by a
// smaller squad keeps his place and threat but does not count.
void ShowSquadTotals(mt7_ShellBase *shell, mt7_Team &team)
{
    long total = 0;
    // With threats of 300, 250 and 280 and the third member not IN_TEAM, the total is 550. It
    // reads the first team only, so a change made to a reserve record has to be synced before the
    // totals are shown.
    for (int i = 0; i < team.Count(); ++i)
        if (team[i].m_status == mt7_Pilot::IN_TEAM)
            total += team[i].m_threat;
    SetEntryNumber(shell, EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY, 26, total);
    SetEntryNumber(shell, EC_SQUAD_SELECT_THREAT_TOTAL_BODY, 26, total);
}

// The squad row's texts and both squad totals.
void ShowSquadRow(mt7_ShellBase *shell, const mt7_PilotModification::ModificationNode *row, const char *chassis,
                  const char *variant, long threat)
{
    if (row->type == 0 || row->type == 1) {
        const auto *r = static_cast<const mt7_PilotModification::ModificationNode_standard *>(row);
        // A null chassis leaves the name on the row as it is, which is what a variant choice
        // passes: it does not change the chassis.
        if (chassis)
            GearActionsSetText(shell, r->chassis, chassis);
        GearActionsSetText(shell, r->variant, variant);
        SetEntryNumber(shell, r->threat, 3, threat);
    }
    ShowSquadTotals(shell, shell->GetSquadConstruction()->FirstTeam());
}

void OpenPopup(mt7_ShellBase *shell, int window)
{
    // The window is shown first, since opening a pop-up list builds it and the placing at the end
    // needs the window. m_current_popup records which pop-up is open.
    shell->ShowWindow(window);
    shell->BringWindowToTop(window);
    mt7_uimAction::m_current_popup = window;
    mt7_AdjustPopUpListWindow(shell, shell->GetWindow(window), nullptr);
}

}   // namespace

// First step of a chassis choice: the picked group fills the chassis list, and the control that
// started it all is handed on to the action of that second list.
void mt7_gcActionChassisGroupSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!m_shell || action != 1 || !list)
        return;
    m_shell->HideWindow(EW_GEAR_POPUPLIST_CHASSIS_GROUP);
    const long g = list->GetSelectedItemIndex();
    if (g < 0)
        return;
    const bool lobby = m_shell->GetIntAtt(MT7_ATT_LOBBY) == 1;
    // In a campaign a group choice has no effect, because there the chassis list is opened
    // directly and covers every group.
    if (lobby || m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1 || m_shell->GetIntAtt(MT7_ATT_HISTORICAL) == 1) {
        m_shell->ShowWindow(EW_GEAR_POPUPLIST_CHASSIS);
        m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS);
        // The list counts from 0 but the groups from 1, since group 0 means all of them. The first
        // line, g = 0, therefore asks for group 1.
        m_shell->fill_GearListBoxChassisItems(lobby ? 2 : 0, static_cast<int>(g) + 1);
        // The instant-action rows are told apart only by the button that was pressed, so the
        // caller has to travel from this action to the chassis selection; without it IaRowOf finds
        // no row and the choice is dropped.
        if (auto *next = dynamic_cast<mt7_gcActionChassisSelect *>(m_shell->GetAction(38)))
            next->SetCaller(m_caller);
        OpenPopup(m_shell, EW_GEAR_POPUPLIST_CHASSIS);
        if (m_shell->GetIntAtt(MT7_ATT_GEAR_LAB) == 1)
            GearActionsSetSwitch(m_shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 1);
    }
    list->DeselectItem(g);
}

void mt7_gcActionChassisSelect::ExecuteInsideGearConstruction(mt7_GearConstruction *gc)
{
    // The gear is loaded first and the chassis switch turned on after it, so the chassis notes
    // that the switch writes are the last thing put in the notes box.
    LoadActiveGear(m_shell, gc);
    if (m_shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW)) {
        mt7_gcActionModificationChassisSwitch::SetChassisName(GearActionsStr(m_active_chassis_name));
        GearActionsSetSwitch(m_shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 1);
    }
    mt7_gcSetupDeleteGearOption(m_shell, GearActionsStr(m_active_chassis_name), GearActionsStr(m_active_variant_name));
}

void mt7_gcActionChassisSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!gc || action != 1 || !list)
        return;
    m_shell->HideWindow(EW_GEAR_POPUPLIST_CHASSIS);
    mt7_Item *item = list->GetSelectedItem();
    if (!item)
        return;
    m_active_chassis_name = item->GetText();
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    // A chassis the inventory lacks, or one without variants, has no first
    // variant: no name, rather than the last chassis's variant.
    m_active_variant_name =
        chassis && chassis->variants.GetHead() ? chassis->variants.GetHead()->element.name.c_str() : "";
    // The gear screen is tested first because it can be open while the instant-action or lobby
    // attribute is also set. In the lobby outside the gear screen, only the active names change
    // here.
    if (m_shell->GetIntAtt(MT7_ATT_GEAR_LAB) == 1)
        ExecuteInsideGearConstruction(gc);
    else if (m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1)
        ExecuteInstantActionSelect(gc);
    else if (m_shell->GetIntAtt(MT7_ATT_LOBBY) != 1)
        ExecuteSinglePlayerSelect(gc);
    list->DeselectItem(item);
}

// The squad row being edited flies the chosen chassis in its first
// variant; the campaign save learns a gear only from a variant choice.
void mt7_gcActionChassisSelect::ExecuteSinglePlayerSelect(mt7_GearConstruction *gc)
{
    mt7_PilotModification::ModificationNode *row = SquadRow();
    mt7_Pilot *pilot = SquadRowPilot(m_shell, row);
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    if (!pilot || !chassis || !chassis->variants.GetHead())
        return;
    const mt7_GearInventory::VariantNode &first = chassis->variants.GetHead()->element;
    pilot->m_chassisName = chassis->name.c_str();
    pilot->m_chassisFile = chassis->fileName.c_str();
    pilot->m_variantName = first.name.c_str();
    pilot->m_variantFile = first.fileName.c_str();
    // The threat is worked out before SyncFirstTeam, which copies the whole record: the squad
    // totals are summed from the first team and would otherwise count the old value.
    pilot->m_threat = static_cast<int32_t>(VariantThreat(gc, chassis, first.name.c_str()));
    SyncFirstTeam(m_shell, row, *pilot);
    ShowSquadRow(m_shell, row, chassis->name.c_str(), first.name.c_str(), pilot->m_threat);
}

// The row whose button opened the list flies the chosen chassis in its
// first variant.
void mt7_gcActionChassisSelect::ExecuteInstantActionSelect(mt7_GearConstruction *gc)
{
    const int row = IaRowOf(m_shell, m_caller);
    if (row < 0)
        return;
    // The pilot record is changed before the totals are shown at the end, because those are
    // calculated from the pilots and not from the row texts.
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    mt7_Pilot *pilot = IaRowPilot(row);
    long threat = 0;
    if (pilot && chassis && chassis->variants.GetHead()) {
        const mt7_GearInventory::VariantNode &first = chassis->variants.GetHead()->element;
        threat = VariantThreat(gc, chassis, first.name.c_str());
        pilot->m_chassisName = chassis->name.c_str();
        pilot->m_chassisFile = chassis->fileName.c_str();
        pilot->m_variantName = first.name.c_str();
        pilot->m_variantFile = first.fileName.c_str();
        pilot->m_threat = static_cast<int32_t>(threat);
    }
    m_shell->HideWindow(EW_GEAR_POPUPLIST_CHASSIS);
    const int r = kIaRowSwitches[row];
    SetEntryNumber(m_shell, r + 2, 3, threat);
    GearActionsSetText(m_shell, r + 3, GearActionsStr(m_active_chassis_name));
    GearActionsSetText(m_shell, r + 4, GearActionsStr(m_active_variant_name));
    ShowIaTeamTotals(m_shell);
}

void mt7_gcActionVariantSelect::ExecuteInsideGearConstruction(mt7_GearConstruction *gc)
{
    LoadActiveGear(m_shell, gc);
    if (mt7_gcModification::m_active_item && m_shell->GetControl(mt7_gcModification::m_active_item->control))
        GearActionsSetSwitch(m_shell, mt7_gcModification::m_active_item->control, 1);
    mt7_gcSetupDeleteGearOption(m_shell, GearActionsStr(m_active_chassis_name), GearActionsStr(m_active_variant_name));
}

void mt7_gcActionVariantSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!gc || action != 1 || !list)
        return;
    m_shell->HideWindow(EW_GEAR_POPUPLIST_VARIANT);
    mt7_Item *item = list->GetSelectedItem();
    if (!item)
        return;
    m_active_variant_name = item->GetText();
    if (m_shell->GetIntAtt(MT7_ATT_GEAR_LAB) == 1)
        ExecuteInsideGearConstruction(gc);
    else if (m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1)
        ExecuteInstantActionSelect(gc);
    else if (m_shell->GetIntAtt(MT7_ATT_LOBBY) != 1)
        ExecuteSinglePlayerSelect(gc);
    list->DeselectItem(item);
}

// The squad row being edited keeps its chassis and flies the chosen variant;
// a campaign stores the choice in its save at once.
void mt7_gcActionVariantSelect::ExecuteSinglePlayerSelect(mt7_GearConstruction *gc)
{
    mt7_PilotModification::ModificationNode *row = SquadRow();
    if (!row || (row->type != 0 && row->type != 1))
        return;
    const auto *r = static_cast<const mt7_PilotModification::ModificationNode_standard *>(row);
    // The variant list names only the variant, so the chassis is read back from the row being
    // edited. This replaces an active chassis name left from another row or from the gear screen.
    m_active_chassis_name = GearActionsText(m_shell, r->chassis);
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    mt7_GearInventory::VariantNode *variant =
        chassis ? chassis->variants.FindVariant(GearActionsStr(m_active_variant_name)) : nullptr;
    // SquadRowPilot gives the player's first-team record for row 0 and a reserve record for the
    // mates, so the change goes through SyncFirstTeam below before anything is saved or totalled.
    mt7_Pilot *pilot = SquadRowPilot(m_shell, row);
    if (!pilot)
        return;
    if (variant) {
        pilot->m_variantName = variant->name.c_str();
        pilot->m_variantFile = variant->fileName.c_str();
        mt7_GearConstruction::ERRCODE err;
        mt7_GearInfo *record = gc->SelectGearInfo(&err, GearActionsStr(pilot->m_chassisName), variant->name.c_str());
        pilot->m_threat = static_cast<int32_t>(record ? TotalThreat(gc, record, chassis) : 0);
        SyncFirstTeam(m_shell, row, *pilot);
        // Historical missions are not stored in a save. The record has to exist as well, since it
        // is what gets saved, under the number of the row.
        if (m_shell->GetIntAtt(MT7_ATT_HISTORICAL) != 1 && m_shell->GetSaveGames() && record)
            m_shell->GetSaveGames()->SaveGearConfiguration(row->number, record);
    }
    ShowSquadRow(m_shell, row, nullptr, GearActionsStr(m_active_variant_name), pilot->m_threat);
}

// The row whose button opened the list keeps its chassis and flies the
// chosen variant of it.
void mt7_gcActionVariantSelect::ExecuteInstantActionSelect(mt7_GearConstruction *gc)
{
    const int row = IaRowOf(m_shell, m_caller);
    if (row < 0)
        return;
    const int r = kIaRowSwitches[row];
    // As on the squad screen, the chassis comes from the row itself, here from the control three
    // after the row's switch.
    m_active_chassis_name = GearActionsText(m_shell, r + 3);
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    mt7_GearInventory::VariantNode *variant =
        chassis ? chassis->variants.FindVariant(GearActionsStr(m_active_variant_name)) : nullptr;
    mt7_Pilot *pilot = IaRowPilot(row);
    long threat = 0;
    // When the variant is not found the pilot keeps his gear, and the threat shown for the row is
    // 0.
    if (variant && pilot) {
        threat = VariantThreat(gc, chassis, variant->name.c_str());
        pilot->m_variantName = variant->name.c_str();
        pilot->m_variantFile = variant->fileName.c_str();
        pilot->m_threat = static_cast<int32_t>(threat);
    }
    SetEntryNumber(m_shell, r + 2, 3, threat);
    GearActionsSetText(m_shell, r + 4, GearActionsStr(m_active_variant_name));
    ShowIaTeamTotals(m_shell);
    m_shell->HideWindow(EW_GEAR_POPUPLIST_VARIANT);
}

void mt7_gcActionVariantTextField::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_gc || action != 1)
        return;
    auto *field = dynamic_cast<mt7_TextField *>(control);
    // An emptied field does not clear the active name; the last name that was not empty stays. The
    // modified flag is raised either way.
    if (field && field->GetRealText() && *field->GetRealText())
        m_active_variant_name = field->GetRealText();
    m_bScratchModified = 1;
}

// ---- weapons and hard points -----------------------------------------------------------------

int mt7_gcFitHardPoint(const mt7_GearInventory::ChassisNode *chassis, const mt7_WeaponInventory::WeaponNode *weapon,
                       const mt7_GearInfo::Weapons &weapons, int slot, int preferred)
{
    if (!chassis || !weapon)
        return -2;
    // Only hard points that both sides know count. With a weapon mask of 0b0110 and a chassis mask
    // of 0b0101 the result is 0b0100, so token HARD_POINT_FIRST + 2 is the one candidate. An empty
    // result means no place at all, whatever the other rows hold.
    const uint16_t mask = WeaponMask(weapon, chassis->vehicleClass) & chassis->hardPointMask;
    if (!mask)
        return -2;
    auto acceptable = [&](int bit) {
        if (!(mask & (1u << bit)))
            return false;
        // The first hard point and the grenade mount take any number of weapons.
        if (bit == 0 || bit == 8)
            return true;
        // The row being fitted is left out of the search, so a weapon that replaces another may
        // take the place the old one still occupies in the slot.
        for (int s = 0; s < mt7_GearInfo::WEAPON_SLOTS; ++s)
            if (s != slot && weapons.slots[s].used && weapons.slots[s].hardPoint == HARD_POINT_FIRST + bit)
                return false;
        return true;
    };
    // The default preferred of -1 gives a negative bit and is passed over, as is any token outside
    // the hard-point range. The search below then decides alone.
    const int preferredBit = preferred - HARD_POINT_FIRST;
    if (preferredBit >= 0 && preferredBit < HARD_POINT_COUNT && acceptable(preferredBit))
        return preferred;
    // The lowest free bit wins. A weapon that fits the first hard point lands there unless another
    // place was preferred, and since that place is never full, such a weapon cannot end in the -1
    // below.
    for (int bit = 0; bit < HARD_POINT_COUNT; ++bit)
        if (acceptable(bit))
            return HARD_POINT_FIRST + bit;
    // The weapon fits the chassis but every fitting place is held by another row. The weapon list
    // shows a dialog for this answer and stays silent for -2.
    return -1;
}

namespace {

void SetupAmmoRanger(mt7_ShellBase *shell, mt7_GearConstruction *gc, const mt7_WeaponInventory::WeaponNode *weapon)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_WPN_AMMO_RANGER));
    if (!ranger || weapon->m_code < 0)
        return;
    const mt7_WeaponTable::WeaponRecord &record = gc->weaponTable[weapon->m_code];
    const int size = mt7_gcInfoScratch::m_scratch_gear_info.stats.size;
    // For a gear smaller than the weapon's size the ranger is left exactly as it was.
    if (size < record.size)
        return;
    // The top of the range is the smaller of the table's load for these two sizes and the weapon's
    // own m_value2. The starting amount, m_value1, is then held between 0 and that top.
    long maximum = gc->ammunitionLoadTable.GetMaxAmmunitionLoad(size, record.size);
    if (maximum > weapon->m_value2)
        maximum = weapon->m_value2;
    long def = weapon->m_value1;
    if (def > maximum)
        def = maximum;
    if (def < 0)
        def = 0;
    // Both are multiplied by m_value3 because the ranger counts single rounds while the slot
    // stores loads. A maximum of 10, a default of 4 and an m_value3 of 5 give a range of 1 to 50,
    // a start at 20 and a page of 5.
    maximum *= weapon->m_value3;
    def *= weapon->m_value3;
    ClearRanger(ranger);
    ranger->SetMaximum(maximum, 0);
    ranger->SetMinimum(1, 0);
    long value = def > maximum ? maximum : def;
    // At least 1, to match the minimum just set: a default of 0 would otherwise lie below the
    // range.
    ranger->SetValue(value < 1 ? 1 : value, 0);
    ranger->SetPage(maximum / 10 < 1 ? 1 : maximum / 10, 0);
    ranger->SetIncrement(1, 0);
    GearActionsSetNumber(shell, EC_GEAR_WPN_AMMO_LOWER, ranger->GetMinimumX());
    GearActionsSetNumber(shell, EC_GEAR_WPN_AMMO_UPPER, ranger->GetMaximumX());
    GearActionsSetNumber(shell, EC_GEAR_WPN_AMMO_VALUE, ranger->GetValueX());
}

}   // namespace

// Puts the weapon picked in one class's list into the active row. It finds a hard point, writes
// the slot, then redraws the names, notes, picture and threat from the page copy. The screen-level
// copy stays as it was until the page is accepted.
void mt7_gcActionWeaponSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    if (!gc || action != 1 || !list)
        return;
    ovu_Item *item = list->GetSelectedItem();
    if (!item)
        return;
    auto *cls = gc->weaponInventory.FindWeaponClass(static_cast<mt7_WeaponInventory::eWeaponClass>(m_class));
    mt7_WeaponInventory::WeaponNode *weapon =
        cls && item->GetText() ? cls->m_weapons.FindWeapon(item->GetText()) : nullptr;
    const int s = m_active_iwpnslot;
    if (s >= 0 && s < mt7_GearInfo::WEAPON_SLOTS) {
        // A list entry with no weapon behind it leaves the slot alone.
        if (!weapon) {
            list->SetForceSelect(1);
            return;
        }
        mt7_GearInfo::WPN &slot = m_scratch_weapons.slots[s];
        // Picking the weapon the row already holds skips the fitting and keeps its hard point;
        // only the ammunition part below runs. Opening a row selects its own weapon in the list,
        // so this is a common case.
        if (weapon->m_code != slot.weaponCode || !slot.used) {
            mt7_GearInventory::ChassisNode *chassis =
                gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
            // A replaced weapon hands its place to the new one, and a row emptied on this page
            // offers the place it had before. Both are only wishes: when the new weapon does not
            // fit there, the lowest free place is taken.
            const int token = mt7_gcFitHardPoint(chassis, weapon, m_scratch_weapons, s,
                                                 slot.used ? slot.hardPoint : formerHardPoint[s]);
            if (token == -1)
                ShowDialog(m_shell, EW_DLG_INVALID_WPN);
            // Nothing has been written to the slot yet, so a refused weapon leaves the row with
            // what it held.
            if (token < 0) {
                list->SetForceSelect(1);
                return;
            }
            slot.used = 1;
            slot.hardPoint = token;
            slot.weaponCode = weapon->m_code;
            slot.weaponKind = weapon->m_kind;
            const char *file = GeometryFile(weapon, chassis->vehicleClass, token);
            // The file depends on the weapon, the vehicle class and the hard point together, so it
            // has to be looked up again whenever one of them changes. Without a matching geometry
            // the name is empty.
            slot.fileName = file ? file : "";
            RecountWeapons(m_scratch_weapons);
            if (m_active_item)
                GearActionsSetText(m_shell, m_active_item->control, weapon->m_name.c_str());
            mt7_gcSetupHardPointNames(m_shell, m_scratch_weapons, GearActionsStr(m_active_chassis_name));
            mt7_gcSetupGeneralNotes(m_shell, weapon->m_thirdString.c_str(), false);
            // This has to follow the weapon's own notes, which replace the box's text; the carried
            // notice is then added behind them. It is tested after the slot is written, since it
            // depends on the new hard point.
            if (CarriedOnTheHand(m_scratch_weapons, s))
                mt7_gcSetupGeneralNotes(m_shell, Entry(m_shell, 72), true);
            mt7_gcSetupWeaponRep(m_shell, weapon);
            ThreatsByParts(m_shell, nullptr, &m_scratch_weapons, nullptr);
        }
        // A weapon without ammunition stores 0 and loses the ranger window. For the others the
        // loads are stored by the ranger's own action.
        if (weapon->m_ammoless) {
            if (slot.ammo != 0)
                slot.ammo = 0;
            mt7_gcDropFromPage(m_shell, EW_GEAR_WPN_AMMO);
        } else {
            // The window goes on the page first: SetupAmmoRanger looks the ranger up and returns
            // without doing anything when it is missing.
            mt7_gcAddToPage(m_shell, EW_GEAR_WPN_AMMO, true);
            SetupAmmoRanger(m_shell, gc, weapon);
        }
    }
    list->SetForceSelect(1);
}

void mt7_gcActionAmmoRanger::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    if (!gc)
        return;
    // The two codes only switch the ranger's listening off and on. They are handled before the
    // ranger check because they carry no value.
    if (action == 2001 || action == 2002) {
        ammoSuspended = action == 2001;
        return;
    }
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (action != 1 || ammoSuspended || !ranger)
        return;
    const long value = ranger->GetValueX();
    const int s = m_active_iwpnslot;
    if (s >= 0 && s < mt7_GearInfo::WEAPON_SLOTS) {
        mt7_WeaponInventory::WeaponNode *weapon = gc->weaponInventory.FindWeapon(m_scratch_weapons.slots[s].weaponCode);
        // Rounds become loads again: with 5 rounds to a load, 20 on the ranger is stored as 4.0
        // and 7 as 1.4. An unknown weapon or an m_value3 of 0 divides by 1, which avoids a
        // division by zero.
        const int rounds = weapon && weapon->m_value3 ? weapon->m_value3 : 1;
        m_scratch_weapons.slots[s].ammo = static_cast<float>(value) / static_cast<float>(rounds);
    }
    GearActionsSetNumber(m_shell, EC_GEAR_WPN_AMMO_VALUE, value);
    ThreatsByParts(m_shell, nullptr, &m_scratch_weapons, nullptr);
}

void mt7_gcActionHardPointSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!gc || action != 1 || !list)
        return;
    m_shell->HideWindow(EW_GEAR_POPUPLIST_HP);
    mt7_Item *item = list->GetSelectedItem();
    const int s = m_active_iwpnslot;
    if (!item || s < 0 || s >= mt7_GearInfo::WEAPON_SLOTS)
        return;
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    const int cls = chassis ? chassis->vehicleClass : 0;
    const int token = gc->hpTextDesc.GetHpToken(cls, item->GetText() ? item->GetText() : "");
    // The first hard point is accepted without looking at the other rows. Another token is
    // accepted only if no other used row has it, and the row being changed does not count against
    // itself.
    bool acceptable = token == HARD_POINT_FIRST;
    if (!acceptable && token > 0) {
        acceptable = true;
        for (int i = 0; i < mt7_GearInfo::WEAPON_SLOTS; ++i)
            if (i != s && m_scratch_weapons.slots[i].used && m_scratch_weapons.slots[i].hardPoint == token)
                acceptable = false;
    }
    if (acceptable) {
        mt7_GearInfo::WPN &slot = m_scratch_weapons.slots[s];
        // The file name follows the hard point, so it is looked up again below; when the weapon
        // has no geometry for the new place the old file name stays.
        slot.hardPoint = token;
        mt7_gcSetupHardPointNames(m_shell, m_scratch_weapons, GearActionsStr(m_active_chassis_name));
        if (mt7_WeaponInventory::WeaponNode *weapon = gc->weaponInventory.FindWeapon(slot.weaponCode))
            if (const char *file = GeometryFile(weapon, cls, token))
                slot.fileName = file;
        ThreatsByParts(m_shell, nullptr, &m_scratch_weapons, nullptr);
    } else {
        ShowDialog(m_shell, EW_DLG_INVALID_HP);
    }
    list->DeselectItem(item);
}

void mt7_gcActionDescTableUpdate::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    if (!m_shell || !m_table || action != 1 || !list)
        return;
    const long i = list->GetSelectedItemIndex();
    if (i < 0)
        return;
    const bool sensors = control == m_shell->GetControl(EC_GEAR_STRUCTURE_SENSORS_LB_LB);
    const int rating = sensors ? mt7_gcStatsModification::m_scratch_stats.sensors
                               : mt7_gcStatsModification::m_scratch_stats.fireControl;
    // The structure action fills these lists from the current rating downwards, so line i stands
    // for rating - i: at a rating of 3, the third line (i = 2) is level 1. This holds as long as
    // no level in between is left out of the list.
    if (mt7_DescTable::desc *d = m_table->GetDesc(rating - static_cast<int>(i)))
        mt7_gcSetupGeneralNotes(m_shell, d->texts[2].c_str(), false);   // the long description
}

// ---- modification switches --------------------------------------------------------------------

void mt7_gcActionModificationSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || !control)
        return;
    if (action == 3) {
        ModificationNode *previous = m_active_item;
        ovu_Control *previousControl = previous ? m_shell->GetControl(previous->control) : nullptr;
        if (previous && previousControl && previousControl != control) {
            // The new switch becomes the active item before the old one is turned off. Turning the
            // old one off sends it action 4, and that branch switches the active item's control on
            // again; in the other order the old switch could never go off.
            SetActive(control->Id());
            if (auto *sw = dynamic_cast<ovu_Switch *>(previousControl))
                sw->SetState(0);
        } else if (!previousControl) {
            // With no earlier item, or one whose control is gone, there is nothing to turn off. A
            // switch that is already the active one falls through both branches.
            SetActive(control->Id());
        }
    } else if (action == 4) {
        // The active switch cannot be turned off by the player.
        if (m_active_item && m_shell->GetControl(m_active_item->control) == control)
            if (auto *sw = dynamic_cast<ovu_Switch *>(control))
                sw->SetState(1);
    }
}

void mt7_gcActionModificationStatsSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!m_shell)
        return;
    if (action == 3) {
        // The base goes first: it turns off the switch that was active, and that switch's action
        // empties the notes box. Texts written earlier would be wiped with it.
        mt7_gcActionModificationSwitch::Execute(control, action, data);
        mt7_gcSetupGeneralNotes(m_shell, Entry(m_shell, 4), false);
        // Entry 4 has replaced the old text, and entries 5 to 13 are added behind it, ten texts in
        // all.
        for (int s = 5; s <= 13; ++s)
            mt7_gcSetupGeneralNotes(m_shell, Entry(m_shell, s), true);
    } else if (action == 4) {
        // Here the box is emptied before the base runs. If the player tried to turn the active
        // switch off, the base turns it on again, and the notes written by that are not wiped
        // afterwards.
        mt7_gcSetupGeneralNotes(m_shell, "", false);
        mt7_gcActionModificationSwitch::Execute(control, action, data);
    }
}

void mt7_gcActionModificationChassisSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!m_shell)
        return;
    if (action == 3) {
        mt7_gcActionModificationSwitch::Execute(control, action, data);
        // m_chassis is a copy set through SetChassisName, not the active chassis name, so it has
        // to be updated before this switch is turned on. A chassis without notes leaves the box as
        // it stands.
        mt7_GearInventory::ChassisNode *chassis = FindChassis(m_shell, m_chassis.string());
        if (chassis && !chassis->notes.empty())
            mt7_gcSetupGeneralNotes(m_shell, chassis->notes.c_str(), false);
    } else if (action == 4) {
        mt7_gcSetupGeneralNotes(m_shell, "", false);
        mt7_gcActionModificationSwitch::Execute(control, action, data);
    }
}

// Makes a hard-point row the active one and shows its weapon. Outside the hard-point page it only
// writes the weapon's notes; on the page it also enables the row's name button, opens the right
// weapon list, selects the weapon in it and sets the ammunition ranger.
void mt7_gcActionModificationHPSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    if (!gc)
        return;
    if (action == 4) {
        m_active_iwpnslot = -1;
        mt7_gcSetupGeneralNotes(m_shell, "", false);
        mt7_gcActionModificationSwitch::Execute(control, action, data);
        return;
    }
    if (action != 3)
        return;
    m_active_iwpnslot = m_slot;
    mt7_gcActionModificationSwitch::Execute(control, action, data);
    // Set a second time because the base turns the previous row's switch off, and that row's own
    // action 4 puts m_active_iwpnslot back to -1. Without this line the newly chosen row would not
    // be active.
    m_active_iwpnslot = m_slot;
    // A reference, not a copy: on the open page it follows every change that the list and the
    // ranger make to the slot while this method runs.
    const mt7_GearInfo::WPN &slot =
        m_b_hpselect ? m_scratch_weapons.slots[m_slot] : mt7_gcInfoScratch::m_scratch_gear_info.weapons.slots[m_slot];
    const int code = slot.used ? slot.weaponCode : -1;
    // Codes outside 0 to 89 are not looked up, which covers the -1 of an empty slot.
    mt7_WeaponInventory::WeaponNode *weapon = code >= 0 && code <= 89 ? gc->weaponInventory.FindWeapon(code) : nullptr;
    mt7_gcSetupGeneralNotes(m_shell, weapon && !weapon->m_thirdString.empty() ? weapon->m_thirdString.c_str() : "",
                            false);
    // All six name buttons are disabled and then only the active row's is enabled, so the
    // hard-point list can be opened for no row but the active one.
    for (int c = EC_GEAR_HARDPOINTS_NAME1; c <= EC_GEAR_HARDPOINTS_NAME6; ++c)
        if (ovu_Control *button = m_shell->GetControl(c))
            button->Enable(0, 1);
    if (!mt7_gcAreHardPointsEnabled())
        return;
    if (ovu_Control *button = m_shell->GetControl(EC_GEAR_HARDPOINTS_NAME1 + m_slot))
        button->Enable(1, 1);
    if (!weapon) {
        mt7_gcDropFromPage(m_shell, EW_GEAR_WPN_AMMO);
        return;
    }
    // The lists are split by weapon class, so the class holding this code has to be found first. k
    // is then the offset of its switch and its list; 4 means no class has the weapon.
    int k = 0;
    mt7_WeaponInventory::WeaponClassNode *cls = nullptr;
    for (; k < 4; ++k) {
        cls = gc->weaponInventory.FindWeaponClass(static_cast<mt7_WeaponInventory::eWeaponClass>(k));
        if (cls && cls->m_weapons.FindWeapon(code))
            break;
    }
    if (k == 4)
        return;
    // Turning the class switch on opens its window and refills the list when the gear's size or
    // class has changed, so this has to come before the search through the items.
    if (SwitchState(m_shell, EC_GEAR_WPN_SWITCH_SW_PROJECTILE + k) == 0)
        GearActionsSetSwitch(m_shell, EC_GEAR_WPN_SWITCH_SW_PROJECTILE + k, 1);
    auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_GEAR_WPN_PROJECTILE_LB_LB + k));
    if (!list)
        return;
    long index = -1;
    for (long i = 0; i < list->NumItems(); ++i) {
        ovu_Item *item = list->GetItemByIndex(i);
        if (item && item->GetText() && !strcasecmp(item->GetText(), weapon->m_name.c_str())) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    // Worked out before the item is selected, since the selection sets the ranger to the weapon's
    // default amount and slot may change with it. The half rounds to the nearest whole: 5 rounds
    // times 1.4 loads is 7, plus 0.5 cut to 7.
    const long rounds = static_cast<long>(weapon->m_value3 * slot.ammo + 0.5f);
    list->SelectItem(index);
    // Scrolls in proportion to the item's place: item 9 of 20 with a scroll maximum of 100 goes to
    // 10 * 100 / 20, or 50. An item was found, so NumItems is not 0 here.
    if (ovu_Ranger *scroll = list->GetVerticalRanger())
        scroll->SetValue(scroll->GetValueX(), (index + 1) * scroll->GetMaximumY() / list->NumItems());
    if (weapon->m_ammoless) {
        mt7_gcDropFromPage(m_shell, EW_GEAR_WPN_AMMO);
        return;
    }
    mt7_gcAddToPage(m_shell, EW_GEAR_WPN_AMMO, true);
    // Puts the stored amount back over the default and keeps it in the range. A slot whose ammo is
    // still -1 gives a negative count and ends at the ranger's minimum.
    if (auto *ranger = dynamic_cast<ovu_Ranger *>(m_shell->GetControl(EC_GEAR_WPN_AMMO_RANGER))) {
        long value = rounds;
        if (value > ranger->GetMaximumX())
            value = ranger->GetMaximumX();
        if (value < ranger->GetMinimumX())
            value = ranger->GetMinimumX();
        ranger->SetValue(value, 0);
    }
}

// ---- the modify button and its pages ---------------------------------------------------------

namespace {

// One page change: what it hides, keeps and shows (each -1 ended).
void Transit(mt7_ShellBase *shell, const int *hidden, const int *kept, const int *shown)
{
    mt7_uimAction::m_bgStack.Push(EB_GAME);
    shell->refresh_Background();
    // The delete window is hidden only if it is up, so the lists may name it always. The copy has
    // room for 16 numbers with the ending -1.
    int hide[16], n = 0;
    for (const int *w = hidden; *w != -1; ++w)
        if (*w != EW_LOW_DELETE_GEAR || mt7_gcIsDeleteGearOptionShown())
            hide[n++] = *w;
    hide[n] = -1;
    mt7_uimAction::nontransit_Windows(shell, hide);
    mt7_uimAction::transit_Windows(shell, kept);
    mt7_eWindowList *list = mt7_uimAction::newtransit_Windows(shell, shown);
    // The current screen becomes exactly the kept windows followed by the new ones. Windows added
    // one by one on an earlier page are forgotten here.
    mt7_uimAction::m_currentTransition.Flush();
    for (const int *w = kept; *w != -1; ++w)
        mt7_uimAction::m_currentTransition.AddTail(static_cast<EWINDOW>(*w));
    for (auto *l = list ? list->GetHead() : nullptr; l; l = l->next)
        mt7_uimAction::m_currentTransition.AddTail(l->element);
}

#define GEAR_KEPT                                                                                                      \
    EW_BACK, EW_GEAR_IMAGE, EW_GEAR_THREAT, EW_GEAR_TITLE_CHASSIS, EW_GEAR_TITLE_VARIANT, EW_GEAR_SUBTITLE_CHASSIS,    \
        EW_GEAR_SUBTITLE_CHASSIS_BTN, EW_GEAR_SUBTITLE_VARIANT, EW_GEAR_NOTES_GENERAL_TITLE, EW_GEAR_NOTES_GENERAL

// A ranger cleared, then given its range and a value kept within it.
long SetupRanger(ovu_Ranger *r, long minimum, long maximum, long value, long page)
{
    // The value is held to the maximum first and the minimum second, so the minimum wins if the
    // range is turned round: a minimum of 1 with a maximum of 0 gives 1. The value really set is
    // returned, and callers store that one, so the record agrees with the ranger.
    ClearRanger(r);
    r->SetMaximum(maximum, 0);
    r->SetMinimum(minimum, 0);
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    r->SetValue(value, 0);
    r->SetPage(page, 0);
    r->SetIncrement(1, 0);
    return value;
}

}   // namespace

void mt7_uimActionLow_gcModify::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Without an active modification switch there is nothing to modify. A chassis item reaches the
    // default case below and returns before the name field is touched, because the chassis has no
    // page.
    if (!Runs(action) || !m_active_item || !GearActionsGC(m_shell))
        return;
    switch (m_active_item->type) {
    case TYPE_HARDPOINT: TransitModifyWeapons(); break;
    case TYPE_STATS: TransitModifyStats(); break;
    case TYPE_PERKFLAW: TransitModifyPerkFlaws(); break;
    default: return;
    }
    // Looked up only after the page is set up, because that set-up decides whether the name field
    // is there.
    if (m_shell->GetControl(EC_GEAR_TITLE_VARIANT_INPUT)) {
        const char *chassis = GearActionsStr(mt7_gcChassisModification::m_active_chassis_name);
        const char *variant = GearActionsStr(mt7_gcVariantModification::m_active_variant_name);
        mt7_GearInventory::ChassisNode *node = FindChassis(m_shell, chassis);
        mt7_GearInventory::VariantNode *v = node ? node->variants.FindVariant(variant) : nullptr;
        // A stock variant's name is reserved: the field proposes another.
        GearActionsSetText(m_shell, EC_GEAR_TITLE_VARIANT_INPUT, v && v->readOnly ? Entry(m_shell, 20) : variant);
    }
}

void mt7_uimActionLow_gcModify::TransitModifyWeapons()
{
    static const int hidden[] = {EW_GEAR_NOTES_STATS,
                                 EW_GEAR_PERKFLAWS,
                                 EW_LOW_MODIFY_ITEM,
                                 EW_LOW_ACCEPT_GEAR,
                                 EW_LOW_DELETE_GEAR,
                                 EW_GEAR_SUBTITLE_VARIANT_BTN,
                                 -1};
    static const int kept[] = {GEAR_KEPT, EW_GEAR_HARDPOINTS, -1};
    static const int shown[] = {EW_GEAR_WPN_SWITCH, EW_LOW_ACCEPT_WEAPONS, EW_LOW_REMOVE_WEAPON, -1};
    Transit(m_shell, hidden, kept, shown);
    // Both the copy and the flag come before the switches below are touched: the row's action
    // reads m_scratch_weapons as soon as m_b_hpselect is true.
    m_scratch_weapons = m_scratch_gear_info.weapons;
    // Remembered hard points belong to one visit of the page. One left from an earlier visit,
    // perhaps of another gear, would steer a new weapon to the wrong place.
    std::fill(std::begin(formerHardPoint), std::end(formerHardPoint), -1);
    m_b_hpselect = true;
    GearActionsSetSwitch(m_shell, EC_GEAR_WPN_SWITCH_SW_PROJECTILE, 1);
    mt7_gcEnableHardPointControls(m_shell, 1);
    mt7_gcEnableVariantTextField(m_shell, 0);
    mt7_gcEnableChassisPopUpField(m_shell, 0);
    for (int c = EC_GEAR_HARDPOINTS_ENTRY1; c <= EC_GEAR_HARDPOINTS_ENTRY6; ++c) {
        if (SwitchState(m_shell, c)) {
            GearActionsSetSwitch(m_shell, c, 1);
            // The row was already on from the gear screen, so its action is called directly. This
            // time the page flag is set, and it goes on to enable the name button and open the
            // weapon list.
            if (ovu_Action *act = m_shell->GetControl(c)->GetAction())
                act->Execute(m_shell->GetControl(c), 3, 1);
            break;
        }
    }
}

void mt7_uimActionLow_gcModify::TransitModifyStats()
{
    m_scratch_stats = m_scratch_gear_info.stats;
    m_b_stats_select = true;
    mt7_GearInventory::ChassisNode *chassis = FindChassis(m_shell, GearActionsStr(m_scratch_gear_info.chassis));
    // sms tells whether the chassis has a second way of moving; 0 and -1 mean it has none. Only
    // then is the second movement window shown, titled with entry 28 for 1 and 29 for 2.
    const bool second = chassis && chassis->sms != 0 && chassis->sms != -1;
    static const int hidden[] = {EW_GEAR_NOTES_STATS,
                                 EW_GEAR_HARDPOINTS,
                                 EW_GEAR_PERKFLAWS,
                                 EW_LOW_MODIFY_ITEM,
                                 EW_LOW_ACCEPT_GEAR,
                                 EW_LOW_DELETE_GEAR,
                                 EW_GEAR_SUBTITLE_VARIANT_BTN,
                                 -1};
    static const int kept[] = {GEAR_KEPT, -1};
    // At most 4 windows, the second movement and 5 more, with the ending -1: 11 of the 12 places.
    int shown[12], n = 0;
    for (int w : {EW_GEAR_STRUCTURE_MANEUVERABILITY, EW_GEAR_STRUCTURE_ARMOR, EW_GEAR_STRUCTURE_MOVEMENT_TITLE,
                  EW_GEAR_STRUCTURE_MOVEMENT_1})
        shown[n++] = w;
    if (second)
        shown[n++] = EW_GEAR_STRUCTURE_MOVEMENT_2;
    for (int w : {EW_GEAR_STRUCTURE_SENSORS, EW_GEAR_STRUCTURE_SENSORS_LB, EW_GEAR_STRUCTURE_FIRECONTROL,
                  EW_GEAR_STRUCTURE_FIRECONTROL_LB, EW_LOW_ACCEPT_STRUCTURE})
        shown[n++] = w;
    shown[n] = -1;
    Transit(m_shell, hidden, kept, shown);
    if (second)
        GearActionsSetText(m_shell, EC_GEAR_STRUCTURE_MOVEMENT_2_WHEEL_TITLE,
                           Entry(m_shell, chassis->sms == 1   ? 28
                                          : chassis->sms == 2 ? 29
                                                              : 0));
    else
        m_shell->HideWindow(EW_GEAR_STRUCTURE_MOVEMENT_2);
    mt7_gcEnableVariantTextField(m_shell, 0);
    mt7_gcEnableChassisPopUpField(m_shell, 0);

    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    const int size = m_scratch_stats.size;
    // One line for each ranger: the statistic it edits, the range from the rule tables, the
    // chassis's own limit, how its page step is found and the factor for the numbers shown. The
    // movement rows show six times the stored value, so a stored 5 reads as 30.
    struct Row {
        int ranger;
        int32_t *stat;
        long minimum, maximum, limit;
        bool pageIsMaximum;
        int scale;
    };
    const auto &walker = gc->maneuverScoreTable.m_range[mt7_VehicleMovementSystem::MS_WALKER];
    // The table may allow less than 1 for this size, but the walking range starts at 1, so its
    // maximum is raised to match.
    long walk = gc->maximumSpeedTable.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, size);
    Row rows[] = {
        {EC_GEAR_STRUCTURE_MANEUVERABILITY_RANGER, &m_scratch_stats.maneuverability, walker.lower, walker.upper,
         chassis ? chassis->maxManeuver : -1, false, 1},
        {EC_GEAR_STRUCTURE_ARMOR_RANGER, &m_scratch_stats.armor, mt7_ArmorRatingTable::MINIMUM_ARMOR_RATING,
         gc->armorRatingTable.m_maximum[mt7_VehicleClassDistinction::VC_GEAR], chassis ? chassis->maxArmor : -1, false,
         1},
        {EC_GEAR_STRUCTURE_MOVEMENT_1_WALK_RANGER, &m_scratch_stats.movement1, 1, walk < 1 ? 1 : walk,
         chassis ? chassis->maxWalkerMP : -1, true, 6},
        {EC_GEAR_STRUCTURE_MOVEMENT_2_WHEEL_RANGER, &m_scratch_stats.movement2, 0,
         gc->maximumSpeedTable.GetMaxMP(mt7_VehicleMovementSystem::MS_GROUND, size),
         chassis ? chassis->maxGroundMP : -1, true, 6},
        {EC_GEAR_STRUCTURE_SENSORS_RANGER, &m_scratch_stats.sensors, gc->sensorsRatingTable.m_minimum,
         gc->sensorsRatingTable.m_maximum, chassis ? chassis->maxSensors : -1, false, 1},
        {EC_GEAR_STRUCTURE_FIRECONTROL_RANGER, &m_scratch_stats.fireControl, gc->fireControlRatingTable.m_minimum,
         gc->fireControlRatingTable.m_maximum, chassis ? chassis->maxFireControl : -1, false, 1},
    };
    for (Row &r : rows) {
        // A row whose ranger is not there keeps its statistic unchanged.
        auto *ranger = dynamic_cast<ovu_Ranger *>(m_shell->GetControl(r.ranger));
        if (!ranger)
            continue;
        long maximum = r.maximum;
        // The chassis can only lower the table's maximum: a table value of 10 and a chassis limit
        // of 7 give 7. Without a chassis the limit fields hold -1 and must not be used, hence the
        // test.
        if (chassis && r.limit < maximum)
            maximum = r.limit;
        *r.stat = static_cast<int32_t>(
            SetupRanger(ranger, r.minimum, maximum, *r.stat, r.pageIsMaximum ? maximum : maximum - r.minimum));
        // The ranger window's labels follow the ranger: title, upper, lower, value.
        GearActionsSetNumber(m_shell, r.ranger + 3, ranger->GetMinimumX() * r.scale);
        GearActionsSetNumber(m_shell, r.ranger + 2, ranger->GetMaximumX() * r.scale);
        // A second movement of 0 shows string entry 1, the text also put on emptied weapon and
        // perk rows, instead of the number 0.
        if (r.ranger == EC_GEAR_STRUCTURE_MOVEMENT_2_WHEEL_RANGER && ranger->GetValueX() == 0)
            GearActionsSetText(m_shell, r.ranger + 4, Entry(m_shell, 1));
        else
            GearActionsSetNumber(m_shell, r.ranger + 4, ranger->GetValueX() * r.scale);
    }
}

void mt7_uimActionLow_gcModify::TransitModifyPerkFlaws()
{
    static const int hidden[] = {EW_GEAR_NOTES_STATS,
                                 EW_GEAR_HARDPOINTS,
                                 EW_LOW_MODIFY_ITEM,
                                 EW_LOW_ACCEPT_GEAR,
                                 EW_GEAR_SUBTITLE_VARIANT_BTN,
                                 EW_LOW_DELETE_GEAR,
                                 -1};
    static const int kept[] = {GEAR_KEPT, EW_GEAR_PERKFLAWS, -1};
#undef GEAR_KEPT
    static const int shown[] = {EW_GEAR_PF_SWITCH, EW_LOW_ACCEPT_PERKFLAWS, EW_LOW_REMOVE_PERKFLAW, -1};
    Transit(m_shell, hidden, kept, shown);
    m_scratch_pf = m_scratch_gear_info.perksFlaws;
    // The row keys go into an array of their own, which is what the page's switches, list and
    // remove button work on. The ratings stay in m_scratch_pf.
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i)
        m_scratch_pf_array[i] = m_scratch_pf.keys[i];
    m_b_pfselect = true;
    mt7_gcEnableVariantTextField(m_shell, 0);
    mt7_gcEnableChassisPopUpField(m_shell, 0);
    // Perk and flaw controls are numbered in one run, so one loop covers both. The first switch
    // found on has its action called directly, now that the page flag is set, to open the matching
    // list and rating.
    for (int c = EC_GEAR_PERKFLAWS_P1; c <= EC_GEAR_PERKFLAWS_F11; ++c) {
        if (SwitchState(m_shell, c)) {
            if (ovu_Action *act = m_shell->GetControl(c)->GetAction())
                act->Execute(m_shell->GetControl(c), 3, 1);
            break;
        }
    }
}

void mt7_gcActionStructure::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (!m_gc || !m_shell || action != 1 || !ranger)
        return;
    const long v = ranger->GetValueX();
    mt7_GearInfo::Stats &s = mt7_gcStatsModification::m_scratch_stats;
    struct Row {
        int32_t *stat;
        int valueLabel, first, second;
    };
    // The lines are in the order of the Stat enumeration, because m_stat is the index. Each names
    // the value label and the two string entries put in the notes box, the first replacing the
    // text and the second added to it.
    const Row rows[] = {{&s.maneuverability, EC_GEAR_STRUCTURE_MANEUVERABILITY_VALUE, 6, 7},
                        {&s.armor, EC_GEAR_STRUCTURE_ARMOR_VALUE, 8, 9},
                        {&s.movement1, EC_GEAR_STRUCTURE_MOVEMENT_1_WALK_VALUE, 12, 13},
                        {&s.movement2, EC_GEAR_STRUCTURE_MOVEMENT_2_WHEEL_VALUE, 12, 13},
                        {&s.sensors, EC_GEAR_STRUCTURE_SENSORS_VALUE, 4, 5},
                        {&s.fireControl, EC_GEAR_STRUCTURE_FIRECONTROL_VALUE, 10, 11}};
    const Row &r = rows[m_stat];
    *r.stat = static_cast<int32_t>(v);
    if (m_stat == WHEEL && v <= 0)
        GearActionsSetText(m_shell, r.valueLabel, Entry(m_shell, 1));
    else
        GearActionsSetNumber(m_shell, r.valueLabel, (m_stat == WALK || m_stat == WHEEL) ? v * 6 : v);
    mt7_gcSetupGeneralNotes(m_shell, Entry(m_shell, r.first), false);
    mt7_gcSetupGeneralNotes(m_shell, Entry(m_shell, r.second), true);
    if (m_stat == SENSORS || m_stat == FIRECONTROL) {
        const bool sensors = m_stat == SENSORS;
        const int list = sensors ? EC_GEAR_STRUCTURE_SENSORS_LB_LB : EC_GEAR_STRUCTURE_FIRECONTROL_LB_LB;
        mt7_DescTable &table = sensors ? m_gc->sensorDescTable : m_gc->fireControlDescTable;
        // The sensors list stops one level above the table's minimum, while the fire-control list
        // goes down to its minimum.
        const long lowest = sensors ? m_gc->sensorsRatingTable.m_minimum + 1 : m_gc->fireControlRatingTable.m_minimum;
        m_shell->clear_ListBoxItems(list);
        // Highest level first, so that the first line is the current rating and line i is i levels
        // below it. mt7_gcActionDescTableUpdate counts back the same way; changing the order here
        // means changing it there.
        for (long level = v; level >= lowest; --level) {
            mt7_DescTable::desc *d = table.GetDesc(static_cast<int>(level));
            // A level's texts: its name, short name and long description.
            if (d && !d->texts[1].empty())
                m_shell->add_ListBoxItem(nullptr, list, EM_GEAR_STRCTR_LB_ITEM, d->texts[1].c_str(), nullptr, 0);
        }
    }
    ThreatsByParts(m_shell, &s, nullptr, nullptr);
}

void mt7_gcActionLowRemoveWeapon::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    const int s = m_active_iwpnslot;
    // The button acts on action 3 and only with an active row; with -1 it does nothing.
    if (!m_shell || action != 3 || s < 0 || s >= mt7_GearInfo::WEAPON_SLOTS)
        return;
    mt7_GearInfo::WPN &slot = m_scratch_weapons.slots[s];
    if (slot.used) {
        // Taken before EmptySlot sets the hard point to -1. The next weapon put into this row on
        // the same page tries this place first.
        formerHardPoint[s] = slot.hardPoint;
        EmptySlot(slot);
        slot.fileName = Entry(m_shell, 1);
        --m_scratch_weapons.amount;
        m_scratch_weapons.mainWeapon = 0;
        if (s == 0) {
            for (int i = 1; i < mt7_GearInfo::WEAPON_SLOTS; ++i) {
                if (m_scratch_weapons.slots[i].used) {
                    // mainWeapon counts from 1: with weapons in rows 0, 2 and 3, removing row 0
                    // makes it 3, the row with index 2. When no weapon is left it stays 0.
                    m_scratch_weapons.mainWeapon = i + 1;
                    break;
                }
            }
        }
    }
    RecountWeapons(m_scratch_weapons);
    ThreatsByParts(m_shell, nullptr, &m_scratch_weapons, nullptr);
    // The row keeps the name of the hard point it held a weapon on (a new
    // weapon goes back there); a weapon carried for the hand may now hold it.
    if (s <= 5)
        GearActionsSetText(m_shell, EC_GEAR_HARDPOINTS_ENTRY1 + s, Entry(m_shell, 1));
    mt7_gcSetupHardPointNames(m_shell, m_scratch_weapons,
                              GearActionsStr(mt7_gcChassisModification::m_active_chassis_name));
    mt7_gcDropFromPage(m_shell, EW_GEAR_WPN_AMMO);
}

// ---- perks and flaws ------------------------------------------------------------------------

namespace {

bool IsFlaw(int key)
{
    return key >= mt7_PerksFlawsInventory::LOWER_FLAW && key <= mt7_PerksFlawsInventory::UPPER_FLAW;
}

// Pairs of keys that exclude each other. The order within a pair does not matter, since
// mt7_gcPFRefusal tries both sides: key 23 is refused while 35 is in another row, and 35 while 23
// is.
const int kConflicts[][2] = {{0, 37},  {26, 38}, {11, 40}, {17, 41}, {18, 42},
                             {19, 43}, {20, 44}, {23, 35}, {21, 36}, {22, 34}};

// The levels of a perk or flaw's rating: the inventory's value bits, never
// more than the key's place in the gear's mask holds (a damaged inventory
// could otherwise offer ratings the gear cannot store, or shift past the
// width of the maximum).
int RatingLevels(int key, const mt7_PerksFlawsInventory::pfNode *pf)
{
    return pf ? std::min(pf->bits, mt7_GearInfo::GetPFWidth(key)) : 0;
}

// levels comes from RatingLevels, so the shift stays within the mask's field.
// The value the ranger shows (kept within its range); value itself when
// there is no ranger to set up.
long SetupRatingRanger(mt7_ShellBase *shell, int key, int levels, long value)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_PF_RATING_RANGER));
    // A perk or flaw with fewer than 2 levels has a single value, so there is nothing to set and
    // the value goes back as it came.
    if (!ranger || levels < 2)
        return value;
    // The levels are bits of storage: 2 bits give a maximum of 3, and 3 bits give 7. The range
    // starts at 1.
    const long maximum = (1L << levels) - 1;
    value = SetupRanger(ranger, 1, maximum, value, 1);
    mt7_GearInfo *gear = &mt7_gcInfoScratch::m_scratch_gear_info;
    // The ranger works on the stored rating, while the three labels show it after
    // mt7_AdjustPerkFlawValue, which may turn it into another number for this key and gear.
    GearActionsSetNumber(shell, EC_GEAR_PF_RATING_LOWER, mt7_AdjustPerkFlawValue(key, 1, gear));
    GearActionsSetNumber(shell, EC_GEAR_PF_RATING_UPPER, mt7_AdjustPerkFlawValue(key, static_cast<int>(maximum), gear));
    GearActionsSetNumber(shell, EC_GEAR_PF_RATING_VALUE, mt7_AdjustPerkFlawValue(key, static_cast<int>(value), gear));
    return value;
}

// Sends code 2001 or 2002 to the ranger's action. When the ranger is missing nothing is suspended,
// so the rating window has to be on the page first.
void SuspendRating(mt7_ShellBase *shell, unsigned long code)
{
    if (ovu_Control *ranger = shell->GetControl(EC_GEAR_PF_RATING_RANGER))
        if (ovu_Action *act = ranger->GetAction())
            act->Execute(ranger, code, 0);
}

}   // namespace

int mt7_gcPFRefusal(const int32_t *keys, int slot, int key, int *text)
{
    *text = -1;
    // Key 16 holds its row for good: nothing may replace it, so this is tested before the new key
    // is looked at. The remove button refuses the same key.
    if (keys[slot] == 16)
        return EW_DLG_PFALWAYSARMS;
    // This search includes the row itself, so the caller must not ask for the key the row already
    // holds; it would be refused as already selected.
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i)
        if (keys[i] == key)
            return EW_DLG_PF_ALREADY_SELECTED;
    for (const auto &pair : kConflicts) {
        for (int side = 0; side < 2; ++side) {
            if (key != pair[side])
                continue;
            for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i) {
                if (i != slot && keys[i] == pair[1 - side]) {
                    *text = (key == 26 || key == 38) ? 38 : 37;
                    return EW_DLG_PFCONFLICT;
                }
            }
        }
    }
    // Counts two groups in the other rows: keys 17 to 20, of which three may be on a gear, and 41
    // to 44, of which two may. The row being changed is left out because its key is about to go.
    // With 17, 18 and 19 in other rows, 20 is refused.
    int armour = 0, weak = 0;
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i) {
        if (i == slot)
            continue;
        armour += keys[i] >= 17 && keys[i] <= 20;
        weak += keys[i] >= 41 && keys[i] <= 44;
    }
    if (key >= 17 && key <= 20 && armour >= 3) {
        *text = 44;
        return EW_DLG_PFCONFLICT;
    }
    if (key >= 41 && key <= 44 && weak >= 2) {
        *text = 45;
        return EW_DLG_PFCONFLICT;
    }
    return 0;
}

void mt7_gcActionModificationPFSwitch::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    if (!gc)
        return;
    if (action == 4) {
        m_active_pf_control = -1;
        mt7_gcSetupGeneralNotes(m_shell, "", false);
        mt7_gcActionModificationSwitch::Execute(control, action, data);
        return;
    }
    if (action != 3)
        return;
    mt7_gcActionModificationSwitch::Execute(control, action, data);
    // Set after the base call, since the base turns the previous row off and that row's action
    // puts -1 here.
    m_active_pf_control = m_slot;
    const int key =
        m_b_pfselect ? m_scratch_pf_array[m_slot] : mt7_gcInfoScratch::m_scratch_gear_info.perksFlaws.keys[m_slot];
    // Keys outside 0 to 44 are not looked up. An empty row has -1 and ends with pf null.
    mt7_PerksFlawsInventory::pfNode *pf = key >= 0 && key <= 44 ? gc->pfInventory.GetPF(key) : nullptr;
    mt7_gcSetupGeneralNotes(m_shell, pf && !pf->notes.empty() ? pf->notes.c_str() : "", false);
    mt7_ShowHidePerkFlaws(m_slot, m_shell, key);
    if (!m_b_pfselect)
        return;
    if (!pf) {
        // For an empty row the perk list is opened, unless the player already has the flaw list
        // up; that choice is respected.
        if (SwitchState(m_shell, EC_GEAR_PF_SWITCH_SW_FLAW) == 0) {
            GearActionsSetSwitch(m_shell, EC_GEAR_PF_SWITCH_SW_PERK, 1);
            GearActionsSetSwitch(m_shell, EC_GEAR_PF_SWITCH_SW_FLAW, 0);
        }
        return;
    }
    const bool flaw = IsFlaw(key);
    // Both switches are set each time, so that only the list which holds this key stays on the
    // page.
    GearActionsSetSwitch(m_shell, EC_GEAR_PF_SWITCH_SW_PERK, flaw ? 0 : 1);
    GearActionsSetSwitch(m_shell, EC_GEAR_PF_SWITCH_SW_FLAW, flaw ? 1 : 0);
    auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(flaw ? EC_GEAR_FLAW_LB_LB : EC_GEAR_PERK_LB_LB));
    const int position = gc->pfInventory.GetVirtualPFOffset(
        flaw ? mt7_PerksFlawsInventory::LOWER_FLAW : mt7_PerksFlawsInventory::LOWER_PERK, key);
    // Read before the item is selected, because the selection sets the rating to 1.
    const long value = GetScratchPF(key);
    const int levels = RatingLevels(key, pf);
    // The window has to be on the page before the ranger is suspended and set up; both steps look
    // up its control and do nothing without it.
    if (levels > 1)
        mt7_gcAddToPage(m_shell, EW_GEAR_PF_RATING, true);
    // Key 16 is not selected in the list, as its row cannot be changed. Between the two codes the
    // ranger's action ignores the value changes that the selection causes.
    if (key != 16 && list && position >= 0) {
        SuspendRating(m_shell, 2001);
        list->SelectItem(position);
        SuspendRating(m_shell, 2002);
        if (ovu_Ranger *scroll = list->GetVerticalRanger())
            if (list->NumItems() > 0)
                scroll->SetValue(scroll->GetValueX(), (position + 1) * scroll->GetMaximumY() / list->NumItems());
    }
    // Selecting the item re-assigned the key at value 1; the stored rating
    // goes back in here.
    if (levels >= 2) {
        const long shown = SetupRatingRanger(m_shell, key, levels, value);
        // The value kept in the ranger's range is what is stored, and never less than 1: a rating
        // of 0 is what taking a perk or flaw off a row writes.
        SetScratchPF(key, shown < 1 ? 1 : shown);
    }
}

void mt7_gcActionPFSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    const int k = m_active_pf_control;
    if (!gc || action != 1 || !list || k < 0 || k >= mt7_GearInfo::PF_PLACES)
        return;
    const long position = list->GetSelectedItemIndex();
    if (position < 0)
        return;
    // The lists show only positions, and the inventory turns one into a key, starting from the
    // first perk or the first flaw. The row switch uses the reverse call to find the line of a
    // key, so list order and inventory order have to agree.
    const int key = gc->pfInventory.GetVirtualPFKey(m_kind == PERK ? mt7_PerksFlawsInventory::LOWER_PERK
                                                                   : mt7_PerksFlawsInventory::LOWER_FLAW,
                                                    static_cast<int>(position));
    if (key == -1)
        return;
    const int old = m_scratch_pf_array[k];
    // A key chosen again for its own row skips the rules, which would find it on the gear and
    // refuse it. The steps below still run and set its rating to 1.
    if (key != old) {
        int text;
        // A refusal returns before any write, so the row keeps its key and its rating.
        if (int dialog = mt7_gcPFRefusal(m_scratch_pf_array, k, key, &text)) {
            ShowDialog(m_shell, dialog);
            if (text != -1)
                GearActionsSetText(m_shell, EC_DLG_PFCONFLICT_PANE_MSG, Entry(m_shell, text));
            return;
        }
        if (IsFlaw(key)) {
            // A flaw buys nothing back while the perks and flaws cost nothing.
            static mt7_GearInfo priced;
            // The price is asked for a whole gear, so the screen-level copy is joined with the
            // ratings and row keys of the open page. The record is static but is overwritten
            // completely on each use. The message at zero cost is a notice only, and the flaw is
            // still put in the row.
            priced = mt7_gcInfoScratch::m_scratch_gear_info;
            priced.perksFlaws = m_scratch_pf;
            for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i)
                priced.perksFlaws.keys[i] = m_scratch_pf_array[i];
            if (gc->CalculateTotalPFCost(&priced) == 0)
                ShowConflict(m_shell, 46);
        }
    }
    // The old rating is cleared before the new one is set. When both are the same key, the other
    // order would leave it at 0.
    if (old >= 0)
        SetScratchPF(old, 0);
    SetScratchPF(key, 1);
    m_scratch_pf_array[k] = key;
    // Both places for the row keys are written, because the threat calculation below is given
    // m_scratch_pf and not the array.
    m_scratch_pf.keys[k] = key;
    mt7_PerksFlawsInventory::pfNode *pf = gc->pfInventory.GetPF(key);
    // A row has one control for a perk and one for a flaw. This call shows the right one and
    // returns its number, which is where the name belongs.
    const int shown = mt7_ShowHidePerkFlaws(k, m_shell, key);
    GearActionsSetText(m_shell, shown, pf ? pf->shortName.c_str() : "");
    mt7_gcSetupGeneralNotes(m_shell, pf ? pf->notes.c_str() : "", false);
    ThreatsByParts(m_shell, nullptr, nullptr, &m_scratch_pf);
    if (RatingLevels(key, pf) > 1) {
        mt7_gcAddToPage(m_shell, EW_GEAR_PF_RATING, true);
        SetupRatingRanger(m_shell, key, RatingLevels(key, pf), 1);
    } else {
        mt7_gcDropFromPage(m_shell, EW_GEAR_PF_RATING);
    }
    list->SetForceSelect(1);
}

void mt7_gcActionPFRanger::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    if (action == 2001 || action == 2002) {
        ratingSuspended = action == 2001;
        return;
    }
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (action != 1 || ratingSuspended || !ranger)
        return;
    long shown = ranger->GetValueX();
    const int k = m_active_pf_control;
    if (k >= 0 && k < mt7_GearInfo::PF_PLACES && m_scratch_pf_array[k] >= 0) {
        const int key = m_scratch_pf_array[k];
        // The plain rating is stored, and only the number on the label is adjusted for display.
        // With no perk or flaw in the row the ranger's own value is shown.
        SetScratchPF(key, shown);
        shown = mt7_AdjustPerkFlawValue(key, static_cast<int>(shown), &mt7_gcInfoScratch::m_scratch_gear_info);
    }
    GearActionsSetNumber(m_shell, EC_GEAR_PF_RATING_VALUE, shown);
    ThreatsByParts(m_shell, nullptr, nullptr, &m_scratch_pf);
}

void mt7_gcActionLowRemovePF::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    const int k = m_active_pf_control;
    if (!m_shell || action != 3 || k < 0 || k >= mt7_GearInfo::PF_PLACES)
        return;
    const int key = m_scratch_pf_array[k];
    if (key == 16) {
        ShowDialog(m_shell, EW_DLG_PFALWAYSARMS);
        return;
    }
    if (key >= 0)
        SetScratchPF(key, 0);
    m_scratch_pf_array[k] = -1;
    GearActionsSetText(m_shell, EC_GEAR_PERKFLAWS_P1 + k, Entry(m_shell, 1));
    // An empty row shows its perk control with the text for none and hides its flaw control,
    // whichever of the two the removed key was using.
    if (ovu_Control *perk = m_shell->GetControl(EC_GEAR_PERKFLAWS_P1 + k))
        perk->Show();
    if (ovu_Control *flaw = m_shell->GetControl(EC_GEAR_PERKFLAWS_F1 + k))
        flaw->Hide();
    ThreatsByParts(m_shell, nullptr, nullptr, &m_scratch_pf);
    mt7_gcSetupGeneralNotes(m_shell, "", false);
    mt7_gcDropFromPage(m_shell, EW_GEAR_PF_RATING);
}

// ---- selectors ------------------------------------------------------------------------------

void mt7_uimAction_gcChassisList::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    if (m_shell->GetIntAtt(MT7_ATT_LOBBY) != 1 && m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) != 1 &&
        m_shell->GetIntAtt(MT7_ATT_HISTORICAL) != 1)
        return;   // a campaign gear keeps its chassis
    // The group action keeps this control and passes it on to the chassis selection, which uses it
    // to find the row to change.
    if (auto *group = dynamic_cast<mt7_gcActionChassisGroupSelect *>(m_shell->GetAction(37)))
        group->SetCaller(control);
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_CHASSIS_GROUP);
    if (m_shell->GetIntAtt(MT7_ATT_GEAR_LAB) == 1)
        GearActionsSetSwitch(m_shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 1);
}

void mt7_uimAction_gcVariantList::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // The chassis is the one named on the screen's chassis button. If the inventory does not know
    // it, the list is not opened.
    const char *name = GearActionsText(m_shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN);
    if (!FindChassis(m_shell, name))
        return;
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_VARIANT);
    if (auto *select = dynamic_cast<mt7_gcActionVariantSelect *>(m_shell->GetAction(39)))
        select->SetCaller(control);
    // A squadmate flies only the stock designs.
    const bool readOnly = !m_shell->GetIntAtt(MT7_ATT_LOBBY) && !m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) &&
                          ActiveSquadMember() != 0;
    m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT);
    m_shell->fill_GearListBoxVariantItems(name, readOnly);
    mt7_uimAction_triGearVariant::m_current_chassis = name;
}

namespace {

// Switching a squad row's switch on makes it the active row through the
// switch's own action.
void ForceSquadRow(mt7_ShellBase *shell, unsigned long switchId)
{
    mt7_PilotModification::ModificationNode *row =
        mt7_PilotModification::m_pilot_modification_list.FindByID(switchId);
    // A row that is already active is left alone. Otherwise the switch's own action does the
    // change, so anything tied to a change of row happens as if the player had pressed it.
    if (row && row != mt7_PilotModification::m_active_pilot)
        GearActionsSetSwitch(shell, row->switchControl, 1);
}

}   // namespace

void mt7_uimAction_triGearChassis::ForceSwitch(unsigned long)
{
    ForceSquadRow(m_shell, m_switchId);
}

void mt7_uimAction_triPilotList::ForceSwitch()
{
    ForceSquadRow(m_shell, m_switchId);
}

void mt7_uimAction_triGearChassis::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // The row has to be active before any list opens, because the selection actions change
    // whichever row is active at that time. The argument has no use in the version defined here.
    ForceSwitch(9);
    if (m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) || m_shell->GetIntAtt(MT7_ATT_LOBBY) ||
        m_shell->GetIntAtt(MT7_ATT_HISTORICAL)) {
        OpenPopup(m_shell, EW_GEAR_POPUPLIST_CHASSIS_GROUP);
        if (auto *group = dynamic_cast<mt7_gcActionChassisGroupSelect *>(m_shell->GetAction(37)))
            group->SetCaller(control);
        return;
    }
    // A campaign squad flies the chassis its side fields, from every group.
    m_shell->ShowWindow(EW_GEAR_POPUPLIST_CHASSIS);
    m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS);
    m_shell->fill_GearListBoxChassisItems(1, 0);
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_CHASSIS);
    if (auto *select = dynamic_cast<mt7_gcActionChassisSelect *>(m_shell->GetAction(38)))
        select->SetCaller(control);
}

void mt7_uimAction_triGearVariant::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    ForceSwitch(9);
    mt7_PilotModification::ModificationNode *row = mt7_PilotModification::m_active_pilot;
    if (!row)
        return;
    // Copied into a std::string, so the name stays valid however the windows opened below change
    // the controls. Rows of another type give an empty name and end at the chassis test.
    const std::string name =
        row->type == 0 || row->type == 1
            ? GearActionsText(m_shell, static_cast<mt7_PilotModification::ModificationNode_standard *>(row)->chassis)
            : "";
    if (!FindChassis(m_shell, name.c_str()))
        return;
    m_shell->ShowWindow(EW_GEAR_POPUPLIST_VARIANT);
    if (auto *select = dynamic_cast<mt7_gcActionVariantSelect *>(m_shell->GetAction(39)))
        select->SetCaller(control);
    // A squadmate flies only the stock designs.
    const bool readOnly =
        !m_shell->GetIntAtt(MT7_ATT_LOBBY) && !m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) && row->number != 0;
    if (!name.empty()) {
        m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT);
        m_shell->fill_GearListBoxVariantItems(name.c_str(), readOnly);
        m_current_chassis = name.c_str();
    }
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_VARIANT);
}

void mt7_uimAction_iaTriGearChassis::ForceSwitch(unsigned long)
{
    // Only a switch that is off is turned on, so pressing a button on the active row does not run
    // its switch action again.
    if (SwitchState(m_shell, static_cast<int>(m_switch)) == 0)
        GearActionsSetSwitch(m_shell, static_cast<int>(m_switch), 1);
}

void mt7_uimAction_iaTriGearChassis::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    ForceSwitch(9);
    // Instant action offers every chassis, chosen by group first. Opening
    // the list builds it, and with it the action told the caller.
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_CHASSIS_GROUP);
    if (auto *group = dynamic_cast<mt7_gcActionChassisGroupSelect *>(m_shell->GetAction(37)))
        group->SetCaller(control);
}

void mt7_uimAction_iaTriGearVariant::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    ForceSwitch(9);
    // The chassis name sits three controls after the row's switch. An empty or unknown name opens
    // no list.
    const std::string name = GearActionsText(m_shell, static_cast<int>(m_switch) + 3);
    if (!FindChassis(m_shell, name.c_str()))
        return;
    m_shell->ShowWindow(EW_GEAR_POPUPLIST_VARIANT);
    if (auto *select = dynamic_cast<mt7_gcActionVariantSelect *>(m_shell->GetAction(39)))
        select->SetCaller(control);
    if (!name.empty()) {
        m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT);
        m_shell->fill_GearListBoxVariantItems(name.c_str(), 0);
        mt7_uimAction_triGearVariant::m_current_chassis = name.c_str();
    }
    OpenPopup(m_shell, EW_GEAR_POPUPLIST_VARIANT);
}

void mt7_uimAction_triHP::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    // Hard points can be chosen only while the hard-point page is open, since the choice is
    // written to that page's copy.
    if (!Runs(action) || !gc || !m_b_hpselect)
        return;
    m_shell->ShowWindow(EW_GEAR_POPUPLIST_HP);
    m_current_popup = EW_GEAR_POPUPLIST_HP;
    m_shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_HP_PL_HP);
    const mt7_GearInfo::WPN &slot = m_scratch_weapons.slots[m_slot];
    mt7_GearInventory::ChassisNode *chassis =
        gc->gearInventory.FindChassis(GearActionsStr(mt7_gcChassisModification::m_active_chassis_name));
    mt7_WeaponInventory::WeaponNode *weapon = slot.used ? gc->weaponInventory.FindWeapon(slot.weaponCode) : nullptr;
    // The list is offered only for the active row and only when it holds a known weapon. The
    // window was already opened above, so it is hidden again here and m_current_popup goes back to
    // -1.
    if (m_slot != m_active_iwpnslot || !slot.used || slot.weaponCode == -1 || !chassis || !weapon) {
        m_shell->HideWindow(EW_GEAR_POPUPLIST_HP);
        m_current_popup = -1;
        return;
    }
    // The same joining of masks as in mt7_gcFitHardPoint: only places that the chassis has and the
    // weapon fits are listed. Places held by other rows are still in the list and are refused on
    // selection.
    m_shell->fill_GearHardPointsPopUpListItems(chassis->vehicleClass,
                                               chassis->hardPointMask & WeaponMask(weapon, chassis->vehicleClass));
    m_shell->BringWindowToTop(EW_GEAR_POPUPLIST_HP);
    mt7_AdjustPopUpListWindow(m_shell, m_shell->GetWindow(EW_GEAR_POPUPLIST_HP), nullptr);
}

// ---- acceptance -----------------------------------------------------------------------------

namespace {

// A page accept keeps a name typed in the field.
void TakeTypedName(mt7_ShellBase *shell)
{
    const char *typed = GearActionsText(shell, EC_GEAR_TITLE_VARIANT_INPUT);
    if (*typed)
        mt7_gcInfoScratch::m_scratch_gear_info.variant = typed;
}

void EndPage(mt7_ShellBase *shell, ovu_Control *control, unsigned long data)
{
    // The flag is raised after the back step, so it ends at 1 whatever that step does to it.
    Back(shell, control, data);
    mt7_gcInfoScratch::m_bScratchModified = 1;
}

}   // namespace

void mt7_uimActionLowAcceptHardPoints::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    TakeTypedName(m_shell);
    // The page copy goes into the screen-level copy first, and the panel is then drawn from that.
    // The page flag has to be down before EndPage: the back step takes a page still flagged as
    // open for one left without accepting, and redraws the old state.
    mt7_gcInfoScratch::m_scratch_gear_info.weapons = mt7_gcHPModification::m_scratch_weapons;
    mt7_gcEnableHardPointControls(m_shell, 0);
    mt7_gcHPModification::m_b_hpselect = false;
    mt7_gcSetupWeapons(m_shell, &mt7_gcInfoScratch::m_scratch_gear_info);
    EndPage(m_shell, control, data);
}

void mt7_uimActionLowAcceptStructureStats::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    TakeTypedName(m_shell);
    // The six labels are written here because the statistics panel was off the page meanwhile.
    // Movement is stored in units shown six times larger, as on the page's rangers.
    mt7_gcInfoScratch::m_scratch_gear_info.stats = mt7_gcStatsModification::m_scratch_stats;
    mt7_gcStatsModification::m_b_stats_select = false;
    const mt7_GearInfo::Stats &s = mt7_gcStatsModification::m_scratch_stats;
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_MANEUVERABILITY_VAL, s.maneuverability);
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WALK_VAL, s.movement1 * 6L);
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL_VAL, s.movement2 * 6L);
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_ARMOR_VAL, s.armor);
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_SENSORS_VAL, s.sensors);
    GearActionsSetNumber(m_shell, EC_GEAR_NOTES_STATS_SW_FIRECONTROL_VAL, s.fireControl);
    EndPage(m_shell, control, data);
}

void mt7_uimActionLowAcceptStructurePF::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    TakeTypedName(m_shell);
    mt7_GearInfo &record = mt7_gcInfoScratch::m_scratch_gear_info;
    record.perksFlaws = mt7_gcPerksFlawsModification::m_scratch_pf;
    // The array has the last word on the row keys: the remove button empties a row only there, so
    // without this copy a removed perk or flaw would come back with the record.
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i)
        record.perksFlaws.keys[i] = mt7_gcPerksFlawsModification::m_scratch_pf_array[i];
    mt7_gcPerksFlawsModification::m_b_pfselect = false;
    EndPage(m_shell, control, data);
}

void mt7_uimActionLowDeleteGear::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action))
        ShowDialog(m_shell, EW_DLG_DELETE_GEAR);
}

void mt7_uimActionLowDeleteGearOk::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    // Copies: the deletion changes the active names.
    astring chassis = GearActionsStr(mt7_gcChassisModification::m_active_chassis_name);
    astring variant = GearActionsStr(mt7_gcVariantModification::m_active_variant_name);
    // The back step below closes the dialog whatever the deletion returns.
    mt7_gcDeleteVariant(m_shell, GearActionsStr(chassis), GearActionsStr(variant));
    mt7_uimActionBack::Execute(control, action, data);
}

void mt7_uimActionOverwriteVariantOk::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    // The dialog is closed first, and then the accept is run again with code 2000 in place of 3.
    // That code skips the checks on the name, so the question is not asked a second time.
    mt7_uimActionBack::Execute(control, action, data);
    if (ovu_Action *accept = m_shell->GetAction(EA_LOW_ACCEPT_GEAR_BTN))
        accept->Execute(m_shell->GetControl(EC_LOW_ACCEPT_GEAR_BTN), 2000, 0);
}

void mt7_uimActionLowAcceptGear::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    mt7_GearConstruction *gc = GearActionsGC(m_shell);
    // Accepts a press (3) or the confirmed overwrite (2000). The name field has to exist, because
    // the name is read from it.
    if (!gc || (action != 3 && action != 2000) || !m_shell->GetControl(EC_GEAR_TITLE_VARIANT_INPUT))
        return;
    astring name = GearActionsText(m_shell, EC_GEAR_TITLE_VARIANT_INPUT);
    const char *chassis = GearActionsStr(m_active_chassis_name);
    // A gear cannot be saved without a name: refuse it as an unusable name
    // rather than leave the screen with the edit thrown away.
    if (!*GearActionsStr(name)) {
        ShowDialog(m_shell, EW_DLG_RESERVED_NAME);
        return;
    }
    if (action == 3) {
        mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(chassis);
        mt7_GearInventory::VariantNode *v = node ? node->variants.FindVariant(GearActionsStr(name)) : nullptr;
        // A stock variant's name passes only if nothing was modified and the name is still the
        // active one. The comparison minds upper and lower case, so a retyped name that differs in
        // case is refused too.
        if (v && v->readOnly) {
            if (m_bScratchModified == 1 ||
                std::strcmp(GearActionsStr(name), GearActionsStr(m_active_variant_name)) != 0) {
                ShowDialog(m_shell, EW_DLG_RESERVED_NAME);
                return;
            }
        } else if (v) {
            ShowDialog(m_shell, EW_DLG_OVERWRITE_VARIANT);
            return;
        }
    }
    m_scratch_gear_info.variant = GearActionsStr(name);
    // A stock design accepted unchanged needs no file of its own.
    mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(chassis);
    mt7_GearInventory::VariantNode *existing = node ? node->variants.FindVariant(GearActionsStr(name)) : nullptr;
    const bool stockUnchanged = existing && existing->readOnly;
    mt7_GearConstruction::ERRCODE saved = mt7_GearConstruction::OK;
    if (!stockUnchanged) {
        if (gc->currentGear) {
            // The caller's record and the construction's current one can be the same object. When
            // they differ both get the edited gear, so the caller sees the result even though the
            // save works on the current one.
            if (m_gear_info && m_gear_info != gc->currentGear)
                *m_gear_info = m_scratch_gear_info;
            *gc->currentGear = m_scratch_gear_info;
            saved = gc->SaveCurrentGearInfo(chassis, GearActionsStr(name), true);
        } else if (mt7_GearInfo *fresh = gc->NewGearInfo(chassis)) {
            if (m_gear_info)
                *m_gear_info = m_scratch_gear_info;
            *fresh = m_scratch_gear_info;
            saved = gc->SaveCurrentGearInfo(chassis, GearActionsStr(name), false);
        }
    }
    // A design whose file or list could not be written is not kept: say so
    // and stay, rather than leave the screen as if it had been saved.
    if (saved != mt7_GearConstruction::OK || gc->SaveGearInventoryEx(chassis) != mt7_GearConstruction::OK) {
        ShowConflict(m_shell, 73);
        return;
    }
    gc->gearInventory.WriteVariantFilesCount();
    // The name becomes the active one only now, after a successful save. The update functions
    // below look the variant up by it.
    m_active_variant_name = GearActionsStr(name);
    m_bScratchModified = 0;
    if (m_shell->GetIntAtt(MT7_ATT_LOBBY) == 1) {
        // Leaving the gear screen in the lobby re-enters it already; once is enough.
        const int entered = NetShell::EnterCount();
        Back(m_shell, control, data);
        if (NetShell::EnterCount() == entered)
            NetShell::Enter(NetShell::kFromGear, nullptr);
    } else {
        if (m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1)
            UpdateInstantAction(gc);
        else
            UpdateSinglePlayer(gc);
        Back(m_shell, control, data);
    }
}

namespace {

const int kRowVariant[] = {EC_PILOT_0_SW_VARIANT, EC_PILOT_1_SW_VARIANT, EC_PILOT_2_SW_VARIANT, EC_PILOT_3_SW_VARIANT,
                           EC_PILOT_4_SW_VARIANT};
const int kRowChassis[] = {EC_PILOT_0_SW_CHASSIS, EC_PILOT_1_SW_CHASSIS, EC_PILOT_2_SW_CHASSIS, EC_PILOT_3_SW_CHASSIS,
                           EC_PILOT_4_SW_CHASSIS};
const int kRowThreat[] = {EC_PILOT_0_SW_THREAT, EC_PILOT_1_SW_THREAT, EC_PILOT_2_SW_THREAT, EC_PILOT_3_SW_THREAT,
                          EC_PILOT_4_SW_THREAT};

}   // namespace

void mt7_uimActionLowAcceptGear::UpdateSinglePlayer(mt7_GearConstruction *gc)
{
    mt7_SquadConstruction *squad = m_shell->GetSquadConstruction();
    const int index = ActiveSquadMember();
    mt7_Pilot *pilot = squad && index >= 0 ? squad->FirstTeam().GetPilot(index) : nullptr;
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    mt7_GearInventory::VariantNode *variant =
        chassis ? chassis->variants.FindVariant(GearActionsStr(m_active_variant_name)) : nullptr;
    if (!pilot || !variant)
        return;
    pilot->m_chassisName = chassis->name.c_str();
    pilot->m_chassisFile = chassis->fileName.c_str();
    pilot->m_variantName = variant->name.c_str();
    pilot->m_variantFile = variant->fileName.c_str();
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *record = gc->SelectGearInfo(&err, chassis->name.c_str(), variant->name.c_str());
    pilot->m_threat = static_cast<int32_t>(TotalThreat(gc, record, chassis));
    int reserveIndex;
    // A mate's record is in both teams. Here the first team's was changed, so the reserve follows;
    // SyncFirstTeam copies the other way for the squad screen's lists.
    if (mt7_Pilot *reserve = squad->ReserveTeam().FindPilot(GearActionsStr(pilot->m_name), &reserveIndex, 0))
        *reserve = *pilot;
    if (m_shell->GetIntAtt(MT7_ATT_HISTORICAL) != 1 && m_shell->GetSaveGames() && record)
        m_shell->GetSaveGames()->SaveGearConfiguration(index, record);
    // The three row tables have five entries, so a higher member number has no row to write.
    if (index < 5) {
        GearActionsSetText(m_shell, kRowChassis[index], GearActionsStr(m_active_chassis_name));
        GearActionsSetText(m_shell, kRowVariant[index], GearActionsStr(m_active_variant_name));
        SetEntryNumber(m_shell, kRowThreat[index], 3, pilot->m_threat);
    }
    ShowSquadTotals(m_shell, squad->FirstTeam());
}

// The member being edited takes the accepted gear; every member flying that
// gear shows its new threat.
void mt7_uimActionLowAcceptGear::UpdateInstantAction(mt7_GearConstruction *gc)
{
    mt7_GearInventory::ChassisNode *chassis = gc->gearInventory.FindChassis(GearActionsStr(m_active_chassis_name));
    mt7_GearInventory::VariantNode *variant =
        chassis ? chassis->variants.FindVariant(GearActionsStr(m_active_variant_name)) : nullptr;
    if (!variant)
        return;
    // Worked out once for the gear, since every member flying the same chassis and variant has the
    // same threat.
    const long threat = VariantThreat(gc, chassis, variant->name.c_str());
    for (int p = 0; p < 10; ++p) {
        mt7_Pilot *member = IaRowPilot(p);
        if (!member)
            continue;
        // The member being edited is given the gear first and then passes the name test below like
        // any other. If the accepted variant is flown by rows 0 and 6, both rows are redrawn; rows
        // with another variant are passed over.
        if (member == mt7_iaActionPilotSwitch::m_active_pilot) {
            member->m_chassisName = chassis->name.c_str();
            member->m_chassisFile = chassis->fileName.c_str();
            member->m_variantName = variant->name.c_str();
            member->m_variantFile = variant->fileName.c_str();
        }
        if (std::strcmp(GearActionsStr(member->m_chassisName), chassis->name.c_str()) != 0 ||
            std::strcmp(GearActionsStr(member->m_variantName), variant->name.c_str()) != 0)
            continue;
        member->m_threat = static_cast<int32_t>(threat);
        const int r = kIaRowSwitches[p];
        SetEntryNumber(m_shell, r + 2, 3, threat);
        GearActionsSetText(m_shell, r + 3, GearActionsStr(member->m_chassisName));
        GearActionsSetText(m_shell, r + 4, GearActionsStr(member->m_variantName));
    }
    ShowIaTeamTotals(m_shell);
}

// ---- variant deletion -------------------------------------------------------------------------

void mt7_gcDeleteVariantUpdateSubstituteGearInfo(mt7_ShellBase *shell, const char *chassis, const char *)
{
    mt7_GearConstruction *gc = GearActionsGC(shell);
    mt7_GearInventory::ChassisNode *node = gc ? gc->gearInventory.FindChassis(chassis) : nullptr;
    if (!node || !node->variants.GetHead())
        return;   // the chassis's last variant went: nothing to substitute
    const std::string substitute = node->variants.GetHead()->element.name;
    // The first variant left in the list becomes the active one. The team updates that follow read
    // this name, and the threat from the screen-level copy filled below, so this function has to
    // run before them.
    mt7_gcVariantModification::m_active_variant_name = substitute.c_str();
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *record = gc->SelectGearInfo(&err, chassis, substitute.c_str());
    // If the screen has no target record it stays without one, and only the copy is filled.
    // Otherwise the substitute becomes the target in place of the deleted record.
    mt7_gcInfoScratch::SetGearInfo(record, mt7_gcInfoScratch::m_gear_info == nullptr);
    mt7_gcSetupAll(shell, &mt7_gcInfoScratch::m_scratch_gear_info, chassis, substitute.c_str());
    if (shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW)) {
        mt7_gcActionModificationChassisSwitch::SetChassisName(chassis);
        GearActionsSetSwitch(shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 1);
    }
    mt7_gcSetupDeleteGearOption(shell, chassis, substitute.c_str());
}

void mt7_gcDeleteVariantUpdateTeam(mt7_ShellBase *, mt7_Team *team, const char *chassis, const char *variant,
                                   mt7_GearInventory::VariantNode *substitute, int threat)
{
    if (!team || !substitute)
        return;
    for (int i = 0; i < team->Count(); ++i) {
        mt7_Pilot &p = (*team)[i];
        // Empty places are passed over. The names are compared without regard to case, and one
        // threat serves for all matches because they all get the same substitute.
        if (p.m_status == mt7_Pilot::EMPTY)
            continue;
        if (!strcasecmp(GearActionsStr(p.m_chassisName), chassis) &&
            !strcasecmp(GearActionsStr(p.m_variantName), variant)) {
            p.m_variantName = substitute->name.c_str();
            p.m_variantFile = substitute->fileName.c_str();
            p.m_threat = threat;
        }
    }
}

void mt7_gcDeleteVariantUpdateForSinglePlayer(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    mt7_GearConstruction *gc = GearActionsGC(shell);
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    mt7_GearInventory::ChassisNode *node = gc ? gc->gearInventory.FindChassis(chassis) : nullptr;
    if (!squad || !node)
        return;
    // At this point the screen-level copy is the substitute's record, put there by
    // mt7_gcDeleteVariantUpdateSubstituteGearInfo, so its threat is the one the affected pilots
    // get.
    const long threat = TotalThreat(gc, &mt7_gcInfoScratch::m_scratch_gear_info, node);
    mt7_GearInventory::VariantNode *substitute =
        node->variants.FindVariant(GearActionsStr(mt7_gcVariantModification::m_active_variant_name));
    mt7_Team &first = squad->FirstTeam();
    mt7_gcDeleteVariantUpdateTeam(shell, &first, chassis, variant, substitute, static_cast<int>(threat));
    const int filled = first.GetNPilotsInTeam();
    // The rows are redrawn for the filled places only, and never more than the five that exist on
    // the screen.
    for (int i = 0; i < filled && i < 5; ++i) {
        GearActionsSetText(shell, kRowVariant[i], GearActionsStr(first[i].m_variantName));
        SetEntryNumber(shell, kRowThreat[i], 3, first[i].m_threat);
    }
    ShowSquadTotals(shell, first);
    mt7_gcDeleteVariantUpdateTeam(shell, &squad->ReserveTeam(), chassis, variant, substitute, static_cast<int>(threat));
}

void mt7_gcDeleteVariantUpdateForInstantAction(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    mt7_GearConstruction *gc = GearActionsGC(shell);
    mt7_GearInventory::ChassisNode *node = gc ? gc->gearInventory.FindChassis(chassis) : nullptr;
    if (!node)
        return;
    const long threat = TotalThreat(gc, &mt7_gcInfoScratch::m_scratch_gear_info, node);
    mt7_GearInventory::VariantNode *substitute =
        node->variants.FindVariant(GearActionsStr(mt7_gcVariantModification::m_active_variant_name));
    // The team number also picks the block of rows: pilot 2 of team 1 is at 1 * 5 + 2, row 7 in
    // kIaRowSwitches.
    for (int team = 0; team < 2; ++team) {
        mt7_Team *members = mt7_iaAction::TeamOf(team);
        mt7_gcDeleteVariantUpdateTeam(shell, members, chassis, variant, substitute, static_cast<int>(threat));
        // Every row shows its stored threat; the total counts the pilots
        // switched on, as the screen's own totals do.
        for (int j = 0; members && j < 5 && j < members->Count(); ++j) {
            const mt7_Pilot &p = (*members)[j];
            const int r = kIaRowSwitches[team * 5 + j];
            SetEntryNumber(shell, r + 2, 3, p.m_threat);
            GearActionsSetText(shell, r + 4, GearActionsStr(p.m_variantName));
        }
        SetEntryNumber(shell, team == 0 ? EC_IA_PLAYER_SQUAD_THREAT_LINE : EC_IA_ENEMY_FIRETEAMS_THREAT_LINE, 26,
                       mt7_iaAction::CalculateTotalThreatValue(static_cast<mt7_iaAction::eTeam>(team)));
    }
}

int mt7_gcDeleteVariant(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    mt7_GearConstruction *gc = GearActionsGC(shell);
    if (!gc || !chassis || !variant)
        return -1;
    mt7_GearConstruction::ERRCODE err = mt7_GearConstruction::NO_RESULT;
    mt7_GearInfo *doomed = gc->SelectGearInfo(&err, chassis, variant);
    // Without a record there is nothing to delete. The result is the error that SelectGearInfo
    // gave, or -1 if it gave none.
    if (!doomed)
        return err == mt7_GearConstruction::OK ? -1 : err;
    // Works on the gear that SelectGearInfo has just selected, so no other selection may come
    // between the two calls. The substitute is loaded only after this has succeeded.
    const mt7_GearConstruction::ERRCODE deleted = gc->DeleteCurrentGearInfo();
    if (deleted == mt7_GearConstruction::OK)
        mt7_gcDeleteVariantUpdateSubstituteGearInfo(shell, chassis, variant);
    // The record the screen edits for its caller may be the one just freed.
    // The substitute replaces it; when there is none (the chassis's last
    // variant, or the file could not be removed) a later accept must not
    // write through it.
    if (mt7_gcInfoScratch::m_gear_info == doomed && gc->currentGear != doomed)
        mt7_gcInfoScratch::m_gear_info = nullptr;
    // A deletion that failed also answers 0, so the result does not tell it from success. No pilot
    // is changed in that case.
    if (deleted != mt7_GearConstruction::OK)
        return 0;
    // The lobby's setups are not ours to change.
    if (shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1)
        mt7_gcDeleteVariantUpdateForInstantAction(shell, chassis, variant);
    else if (shell->GetIntAtt(MT7_ATT_LOBBY) != 1)
        mt7_gcDeleteVariantUpdateForSinglePlayer(shell, chassis, variant);
    return 0;
}

// ---- the bottom bar's actions -------------------------------------------------------------------

ovu_Action *mt7_NewGearScreenAction(mt7_ShellBase *shell, int slot)
{
    // The screen's fixed buttons are found by their slot number. The caller gets a new object for
    // each call.
    switch (slot) {
    case EA_LOW_GEAR_BTN: return new mt7_uimActionEnterGearConstruction(shell);
    case EA_LOW_IA_GEAR_BTN: return new mt7_uimActionIAEnterGearConstruction(shell);
    case EA_LOW_MODIFY_ITEM_BTN: return new mt7_uimActionLow_gcModify(shell);
    case EA_LOW_DELETE_GEAR_BTN: return new mt7_uimActionLowDeleteGear(shell);
    case EA_LOW_REMOVE_WEAPON_BTN: return new mt7_gcActionLowRemoveWeapon(shell);
    case EA_LOW_REMOVE_PERKFLAW_BTN: return new mt7_gcActionLowRemovePF(shell);
    case EA_LOW_ACCEPT_GEAR_BTN: return new mt7_uimActionLowAcceptGear(shell);
    case EA_LOW_ACCEPT_STRUCTURE_BTN: return new mt7_uimActionLowAcceptStructureStats(shell);
    case EA_LOW_ACCEPT_WEAPONS_BTN: return new mt7_uimActionLowAcceptHardPoints(shell);
    // The sound and graphics accept plates carry the perks-and-flaws accept
    // as well (no screen shows them).
    case EA_LOW_ACCEPT_PERKFLAWS_BTN:
    case EA_LOW_ACCEPT_SOUND_BTN:
    case EA_LOW_ACCEPT_GRAPHICS_BTN: return new mt7_uimActionLowAcceptStructurePF(shell);
    default: break;
    }
    // The remaining slots are known by the class name in the slot table, because several slots
    // share one class. The range test comes before the table is read.
    if (slot >= 0 && slot < EACTION_COUNT && g_Action_Slots[slot].actionClass) {
        const char *name = g_Action_Slots[slot].actionClass;
        if (!std::strcmp(name, "mt7_uimActionLowDeleteGearOk"))
            return new mt7_uimActionLowDeleteGearOk(shell);
        if (!std::strcmp(name, "mt7_uimActionOverwriteVariantOk"))
            return new mt7_uimActionOverwriteVariantOk(shell);
        if (!std::strcmp(name, "mt7_uimAction_triGearChassis"))
            return new mt7_uimAction_triGearChassis(shell);
        if (!std::strcmp(name, "mt7_uimAction_triGearVariant"))
            return new mt7_uimAction_triGearVariant(shell);
        if (!std::strcmp(name, "mt7_uimAction_triPilotList"))
            return new mt7_uimAction_triPilotList(shell);
        const int c = g_Action_Slots[slot].control;
        // An instant-action button needs its row's switch and team, so the control number is
        // compared as well as the name. A chassis button three after the eighth switch (j = 7)
        // gets that switch and the enemy team.
        for (int j = 0; j < 10; ++j) {
            const mt7_iaAction::eTeam team = j < 5 ? mt7_iaAction::ACTIONEERS : mt7_iaAction::ENEMIES;
            if (c == kIaRowSwitches[j] + 3 && !std::strcmp(name, "mt7_uimAction_iaTriGearChassis"))
                return new mt7_uimAction_iaTriGearChassis(shell, kIaRowSwitches[j], team);
            if (c == kIaRowSwitches[j] + 4 && !std::strcmp(name, "mt7_uimAction_iaTriGearVariant"))
                return new mt7_uimAction_iaTriGearVariant(shell, kIaRowSwitches[j], team);
        }
    }
    return nullptr;
}
