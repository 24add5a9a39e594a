// Putting a gear on the gear construction screen: titles, threat scores,
// picture, hard-point rows, statistics, perk and flaw rows and notes; the
// enabled state of its fields; the delete-variant option; the placement of
// its pop-up lists; and the return to the screen after a back step.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/ovu_mouse.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_shellui.h"

namespace {

// Last value given to mt7_gcEnableHardPointControls, read back by mt7_gcAreHardPointsEnabled.
// mt7_gcSetupWeapons ends by setting it to 0, so filling the rows also turns this mode off.
int32_t bHardPointsEnabled = 0;

// An astring may hold a null pointer; an empty text takes its place, so the result can be passed
// on without a check.
const char *GearSetupStr(const astring &s)
{
    return s.string() ? s.string() : "";
}

// A null shell gives null. Callers that test only the result have therefore tested the shell too,
// and may use it afterwards.
mt7_GearConstruction *GearSetupGC(mt7_ShellBase *shell)
{
    return shell ? shell->GetGearConstruction() : nullptr;
}

// Reads the shell without a check, so the caller must have made sure of it. A missing table or
// entry gives an empty text, never null.
const char *GearSetupEntry(mt7_ShellBase *shell, int index)
{
    ovu_StringTable *table = shell->GetStringTable();
    const char *text = table ? table->GetString(index) : nullptr;
    return text ? text : "";
}

void GearSetupSetText(mt7_ShellBase *shell, int control, const char *text)
{
    // dynamic_cast of a null pointer gives null, so a control that is absent and one that holds no
    // text are skipped alike.
    if (auto *t = dynamic_cast<ovu_TextBase *>(shell->GetControl(control)))
        t->SetText(text ? text : "", static_cast<unsigned long>(-1));
}

void GearSetupSetNumber(mt7_ShellBase *shell, int control, long value)
{
    // Large enough even for a 64-bit long, which takes at most 20 characters with its sign, plus
    // the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    GearSetupSetText(shell, control, text);
}

void GearSetupEnableWindow(mt7_ShellBase *shell, int window, int enable)
{
    if (ovu_Window *w = shell ? shell->GetWindow(window) : nullptr)
        w->Enable(enable ? 1 : 0, 1);
}

// Takes out one occurrence only. A window that was added twice stays in the list after one call;
// one that is not there changes nothing.
void RemoveFirst(mt7_eWindowList *list, int window)
{
    if (!list)
        return;
    if (auto *link = list->Find(static_cast<EWINDOW>(window)))
        list->DeleteAt(link);
}

// The list on top of the transition stack, or null when the stack is empty; both page functions
// below must allow for null.
mt7_eWindowList *TopNewTransition()
{
    auto &stack = mt7_uimAction::m_newtransitStack;
    return stack.IsEmpty() ? nullptr : stack.GetHead()->element;
}

}   // namespace

// ---- pages -----------------------------------------------------------------------------------

void mt7_gcAddToPage(mt7_ShellBase *shell, int window, bool once)
{
    // Shows the window and records it in two places: the top list of the transition stack, if
    // there is one, and the current transition. With once set, each list is tested separately, so
    // a window held by one list is still added to the other. Without it, repeated calls pile up
    // duplicates, and each needs its own mt7_gcDropFromPage.
    if (!shell)
        return;
    shell->ShowWindow(window);
    const auto w = static_cast<EWINDOW>(window);
    if (mt7_eWindowList *top = TopNewTransition())
        if (!once || !top->Contains(window))
            top->AddHead(w);
    if (!once || !mt7_uimAction::m_currentTransition.Contains(window))
        mt7_uimAction::m_currentTransition.AddHead(w);
}

void mt7_gcDropFromPage(mt7_ShellBase *shell, int window)
{
    if (!shell)
        return;
    // Mirrors mt7_gcAddToPage: the window is hidden even if neither list holds it, then one entry
    // leaves each list.
    shell->HideWindow(window);
    RemoveFirst(TopNewTransition(), window);
    RemoveFirst(&mt7_uimAction::m_currentTransition, window);
}

// ---- titles, threats, pictures, notes --------------------------------------------------------

void mt7_gcSetupTitles(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    // Chassis and variant each go to two controls, the title and the subtitle button, which must
    // be changed together to agree. A null name is written as an empty text.
    if (!shell)
        return;
    GearSetupSetText(shell, EC_GEAR_TITLE_CHASSIS_NAME, chassis);
    GearSetupSetText(shell, EC_GEAR_TITLE_VARIANT_INPUT, variant);
    GearSetupSetText(shell, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN, chassis);
    // The chassis may be changed only where the player builds freely.
    if (ovu_Control *button = shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN))
        button->Enable(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1 || shell->GetIntAtt(MT7_ATT_LOBBY) == 1, 1);
    GearSetupSetText(shell, EC_GEAR_SUBTITLE_VARIANT_BTN_BTN, variant);
}

void mt7_gcSetupThreats(mt7_ShellBase *shell, mt7_GearInfo *gear, const char *chassis)
{
    // The score needs the vehicle class, which is stored with the chassis in the inventory and not
    // in the gear record. With an unknown chassis or no gear, the four numbers on the screen stay
    // as they were.
    mt7_GearConstruction *gc = GearSetupGC(shell);
    mt7_GearInventory::ChassisNode *node = gc && chassis ? gc->gearInventory.FindChassis(chassis) : nullptr;
    if (!node || !gear)
        return;
    long offensive = 0, defensive = 0, misc = 0;
    // The total is the return value; the three partial scores come back through the pointers.
    long total = gc->CalculateTotalThreat(
        gear, static_cast<mt7_VehicleClassDistinction::MT_VEHICLE_CLASS_DISTINCTION>(node->vehicleClass), &offensive,
        &defensive, &misc);
    GearSetupSetNumber(shell, EC_GEAR_THREAT_TOTAL_VAL, total);
    GearSetupSetNumber(shell, EC_GEAR_THREAT_OFFENSIVE_VAL, offensive);
    GearSetupSetNumber(shell, EC_GEAR_THREAT_DEFENSIVE_VAL, defensive);
    GearSetupSetNumber(shell, EC_GEAR_THREAT_MISC_VAL, misc);
}

// A group passed as null keeps what an earlier call stored. For example, a call with stats
// followed by one with only weapons scores the new weapons together with those earlier stats.
// Calls must not overlap, since they all share the static record.
void mt7_gcSetupThreatsByParts(mt7_ShellBase *shell, const char *chassis, mt7_GearInfo::Stats *stats,
                               mt7_GearInfo::Weapons *weapons, mt7_GearInfo::Perks_Flaws *pf)
{
    // One record for the pages' partial copies; the variant name is not
    // scored, so it keeps whatever it had.
    static mt7_GearInfo parts;
    // With a null chassis the record gets an empty name, but mt7_gcSetupThreats is still given the
    // null and returns without touching the numbers.
    parts.chassis = chassis ? chassis : "";
    if (stats)
        parts.stats = *stats;
    if (weapons)
        parts.weapons = *weapons;
    if (pf)
        parts.perksFlaws = *pf;
    mt7_gcSetupThreats(shell, &parts, chassis);
}

// The result is 0 whether or not a picture was set, so it tells the caller nothing. When the
// chassis, the control or the picture name is missing, the former picture stays.
int mt7_gcSetupGearRep(mt7_ShellBase *shell, const char *chassis)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    mt7_GearInventory::ChassisNode *node = gc && chassis ? gc->gearInventory.FindChassis(chassis) : nullptr;
    auto *picture = shell ? dynamic_cast<ovu_Static *>(shell->GetControl(EC_GEAR_IMAGE_IMAGE)) : nullptr;
    if (!node || !picture || node->picture.empty())
        return 0;
    mt7_ShowPicture(picture, node->picture.c_str());
    return 0;
}

int mt7_gcSetupWeaponRep(mt7_ShellBase *shell, mt7_WeaponInventory::WeaponNode *weapon)
{
    // The same control that mt7_gcSetupGearRep uses, so a weapon's picture replaces the gear's
    // until that function is called again.
    auto *picture = shell ? dynamic_cast<ovu_Static *>(shell->GetControl(EC_GEAR_IMAGE_IMAGE)) : nullptr;
    if (!weapon || !picture || weapon->m_fourthString.empty())
        return 0;
    mt7_ShowPicture(picture, weapon->m_fourthString.c_str());
    return 0;
}

// The control must not be null; both callers above check it first. The cast is there because
// SetImage takes a pointer to non-const characters.
void mt7_ShowPicture(ovu_Control *picture, const char *image)
{
    picture->SetImage(const_cast<char *>(image), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    picture->ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

void mt7_SetNotesAtTop(ovu_TextBox *box, const char *text, bool append)
{
    if (append)
        box->AppendText(const_cast<char *>(text));
    else
        box->SetText(text, static_cast<unsigned long>(-1));
    // Scrolls back to the first line after a replacement and after an append, so a text built from
    // several appends is also read from its start. The horizontal position is kept.
    if (ovu_Ranger *ranger = box->GetVerticalRanger())
        ranger->SetValue(ranger->GetValueX(), ranger->GetMinimumY());
}

void mt7_gcSetupGeneralNotes(mt7_ShellBase *shell, const char *text, bool append)
{
    // A null text leaves the notes alone, while an empty text with append off clears them.
    // mt7_gcBackToScreen relies on the second when it has no description to show.
    if (!shell || !text)
        return;
    if (auto *box = dynamic_cast<ovu_TextBox *>(shell->GetControl(EC_GEAR_NOTES_GENERAL_TEXTBOX)))
        mt7_SetNotesAtTop(box, text, append);
}

// ---- hard points, statistics, perks and flaws ------------------------------------------------

void mt7_gcSetupWeapons(mt7_ShellBase *shell, mt7_GearInfo *gear)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    // A construction can only come from a shell, so this test covers a null shell as well.
    if (!gc || !gear)
        return;
    const char *empty = GearSetupEntry(shell, 1);
    int row = 0, used = 0;
    // Stops once as many used slots have been met as the gear has weapons. With amount 2 and slots
    // 0 and 2 in use, row 0 is filled, row 1 is cleared, row 2 is filled and the loop ends with
    // row at 3. Rows are found by adding to the first control's id, so the six ids must stay
    // consecutive.
    for (; row <= 5 && used < gear->weapons.amount; ++row) {
        const mt7_GearInfo::WPN &slot = gear->weapons.slots[row];
        if (slot.used == 1) {
            if (auto *weapon = gc->weaponInventory.FindWeapon(slot.weaponCode))
                GearSetupSetText(shell, EC_GEAR_HARDPOINTS_ENTRY1 + row, weapon->m_name.c_str());
            ++used;
        } else {
            GearSetupSetText(shell, EC_GEAR_HARDPOINTS_ENTRY1 + row, empty);
            GearSetupSetText(shell, EC_GEAR_HARDPOINTS_NAME1 + row, empty);
        }
    }
    // Goes on from where the first loop stopped and clears what is left, rows 3 to 5 in that
    // example, so nothing of an earlier gear remains there.
    for (; row <= 5; ++row) {
        GearSetupSetText(shell, EC_GEAR_HARDPOINTS_ENTRY1 + row, empty);
        GearSetupSetText(shell, EC_GEAR_HARDPOINTS_NAME1 + row, empty);
    }
    // Writes names for used slots only, which is why the name fields of unused rows were cleared
    // above.
    mt7_gcSetupHardPointNames(shell, gear->weapons, GearSetupStr(gear->chassis));
    mt7_gcEnableHardPointControls(shell, 0);
}

void mt7_gcSetupHardPointNames(mt7_ShellBase *shell, const mt7_GearInfo::Weapons &weapons, const char *chassis)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    if (!gc)
        return;
    // A chassis that is not in the inventory is described as vehicle class 0.
    mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(chassis ? chassis : "");
    const int vehicleClass = node ? node->vehicleClass : 0;
    // Rows are visited in slot order, so the lowest slot on that mount counts as the held weapon.
    // With slots 0 and 3 both there, row 0 gets the plain name and row 3 the name followed by
    // table entry 71.
    bool handTaken = false;
    for (int row = 0; row <= 5; ++row) {
        const mt7_GearInfo::WPN &slot = weapons.slots[row];
        if (slot.used != 1)
            continue;
        const char *name = gc->hpTextDesc.GetHpDesc(vehicleClass, slot.hardPoint);
        std::string label = name ? name : "";
        // The first weapon on the hand mount is held; the rest are carried.
        if (slot.hardPoint == HARD_POINT_FIRST) {
            if (handTaken)
                label += GearSetupEntry(shell, 71);
            handTaken = true;
        }
        GearSetupSetText(shell, EC_GEAR_HARDPOINTS_NAME1 + row, label.c_str());
    }
}

void mt7_gcSetupStats(mt7_ShellBase *shell, mt7_GearInfo *gear)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    if (!gc || !gear)
        return;
    const mt7_GearInfo::Stats &s = gear->stats;
    GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_MANEUVERABILITY_VAL, s.maneuverability);
    // The record's movement values are shown multiplied by six, here and for the second movement
    // below: a value of 5 reads 30.
    GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WALK_VAL, s.movement1 * 6L);
    mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(GearSetupStr(gear->chassis));
    // Only a chassis whose sms is neither 0 nor -1 has a second movement line. Otherwise label and
    // value are both emptied, so those of the chassis shown before do not remain.
    if (node && node->sms != 0 && node->sms != -1) {
        // The label is table entry 28 for an sms of 1, entry 29 for 2 and entry 0 for other
        // values.
        GearSetupSetText(shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL,
                         GearSetupEntry(shell, node->sms == 1   ? 28
                                               : node->sms == 2 ? 29
                                                                : 0));
        GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL_VAL, s.movement2 * 6L);
    } else {
        GearSetupSetText(shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL, "");
        GearSetupSetText(shell, EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL_VAL, "");
    }
    GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_ARMOR_VAL, s.armor);
    GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_SENSORS_VAL, s.sensors);
    GearSetupSetNumber(shell, EC_GEAR_NOTES_STATS_SW_FIRECONTROL_VAL, s.fireControl);
}

// Expects a valid shell; both callers test it first. A null rectangle is passed to Invalidate,
// then the window is asked to draw.
static void RedrawPerkFlawsWindow(mt7_ShellBase *shell)
{
    if (ovu_Window *w = shell->GetWindow(EW_GEAR_PERKFLAWS)) {
        w->Invalidate(nullptr);
        w->ShouldDraw(OVU_DRAWFLAG_UPDATE);
    }
}

// Both limits belong to the flaws. This test decides everywhere in this code whether a place uses
// its flaw control or its perk control.
static bool GearSetupIsFlaw(int key)
{
    return key >= mt7_PerksFlawsInventory::LOWER_FLAW && key <= mt7_PerksFlawsInventory::UPPER_FLAW;
}

// Each place has a perk control and a flaw control, of which one is shown and the other hidden
// according to the key. Returns the id of the control chosen, even if the page does not have it,
// or -1 for a null shell or a slot out of range.
int mt7_ShowHidePerkFlaws(long slot, mt7_ShellBase *shell, int key)
{
    if (!shell || slot < 0 || slot >= mt7_GearInfo::PF_PLACES)
        return -1;
    const int perk = EC_GEAR_PERKFLAWS_P1 + static_cast<int>(slot),
              flaw = EC_GEAR_PERKFLAWS_F1 + static_cast<int>(slot);
    const int shown = GearSetupIsFlaw(key) ? flaw : perk, hidden = GearSetupIsFlaw(key) ? perk : flaw;
    if (ovu_Control *c = shell->GetControl(shown))
        c->Show();
    if (ovu_Control *c = shell->GetControl(hidden))
        c->Hide();
    RedrawPerkFlawsWindow(shell);
    return shown;
}

// The uninstall log is never kept: registering a written file does nothing.
int mt7_InitUninstallLogRegistry()
{
    return 0;
}

int mt7_RegisterWithUninstallLog(const char *)
{
    return 0;
}

void mt7_gcSetupPerksFlaws(mt7_ShellBase *shell, mt7_GearInfo *gear)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    if (!gc || !gear)
        return;
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i) {
        const int key = gear->perksFlaws.keys[i];
        const int shown = GearSetupIsFlaw(key) ? EC_GEAR_PERKFLAWS_F1 + i : EC_GEAR_PERKFLAWS_P1 + i;
        // A key of -1 marks an empty place and is not looked up. Such a place, like a key the
        // inventory does not know, shows table entry 1.
        mt7_PerksFlawsInventory::pfNode *pf = key != -1 ? gc->pfInventory.GetPF(key) : nullptr;
        GearSetupSetText(shell, shown, pf ? pf->shortName.c_str() : GearSetupEntry(shell, 1));
        // Switches only where both controls exist; hiding one without the other to show would
        // leave the place blank.
        if (shell->GetControl(EC_GEAR_PERKFLAWS_P1 + i) && shell->GetControl(EC_GEAR_PERKFLAWS_F1 + i))
            mt7_ShowHidePerkFlaws(i, shell, key);
    }
    // Needed besides the redraw inside mt7_ShowHidePerkFlaws, which is not reached for places that
    // lack one of the controls.
    RedrawPerkFlawsWindow(shell);
}

// Turns a stored value into an adjusted one by key. Key 16 adds the gear's size: size 3 and value
// 4 give 3 + 8 - 2 = 9, and without a gear the size counts as 0. Keys 17 to 20, 30 and 31 double
// the value, so 4 becomes 8; other keys return it unchanged.
int mt7_AdjustPerkFlawValue(int key, int value, mt7_GearInfo *gear)
{
    if (key == 16)
        return (gear ? gear->stats.size : 0) + 2 * value - 2;
    if ((key >= 17 && key <= 20) || key == 30 || key == 31)
        return 2 * value;
    return value;
}

// Threats and picture follow the chassis argument, while hard-point names and statistics look up
// the name inside the gear. The two must agree, or the screen mixes two chassis. Null arguments
// are dealt with by the functions called.
void mt7_gcSetupAll(mt7_ShellBase *shell, mt7_GearInfo *gear, const char *chassis, const char *variant)
{
    mt7_gcSetupTitles(shell, chassis, variant);
    mt7_gcSetupThreats(shell, gear, chassis);
    mt7_gcSetupGearRep(shell, chassis);
    mt7_gcSetupWeapons(shell, gear);
    mt7_gcSetupStats(shell, gear);
    mt7_gcSetupPerksFlaws(shell, gear);
}

// ---- enabled fields and the delete option ----------------------------------------------------

void mt7_gcEnableHardPointControls(mt7_ShellBase *shell, int enable)
{
    // Stored before the shell is tested, so the flag changes even without a shell. Enabling does
    // no more than this; disabling also switches off the six name buttons below.
    bHardPointsEnabled = enable;
    if (enable || !shell)
        return;
    for (int c = EC_GEAR_HARDPOINTS_NAME1; c <= EC_GEAR_HARDPOINTS_NAME6; ++c)
        if (ovu_Control *button = shell->GetControl(c))
            button->Enable(0, 1);
}

int mt7_gcAreHardPointsEnabled()
{
    return bHardPointsEnabled;
}

void mt7_gcEnableVariantTextField(mt7_ShellBase *shell, int enable)
{
    GearSetupEnableWindow(shell, EW_GEAR_TITLE_VARIANT, enable);
}

void mt7_gcEnableVariantPopUpField(mt7_ShellBase *shell, int enable)
{
    GearSetupEnableWindow(shell, EW_GEAR_SUBTITLE_VARIANT_BTN, enable);
}

void mt7_gcEnableChassisPopUpField(mt7_ShellBase *shell, int enable)
{
    GearSetupEnableWindow(shell, EW_GEAR_SUBTITLE_CHASSIS_BTN, enable);
}

// Only a variant that is neither read-only nor invisible can be deleted. If the chassis or the
// variant is not found, the option stays as it is, shown or hidden.
void mt7_gcSetupDeleteGearOption(mt7_ShellBase *shell, const char *chassis, const char *variant)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    mt7_GearInventory::ChassisNode *node = gc && chassis ? gc->gearInventory.FindChassis(chassis) : nullptr;
    mt7_GearInventory::VariantNode *v = node && variant ? node->variants.FindVariant(variant) : nullptr;
    if (!v)
        return;
    if (v->readOnly || v->invisible)
        mt7_gcHideDeleteGearOption(shell);
    else
        mt7_gcShowDeleteGearOption(shell);
}

void mt7_gcShowDeleteGearOption(mt7_ShellBase *shell)
{
    // Asks for a single entry because this can run again while the option is already shown; one
    // call to the hide function then removes it fully.
    mt7_gcAddToPage(shell, EW_LOW_DELETE_GEAR, true);
}

void mt7_gcHideDeleteGearOption(mt7_ShellBase *shell)
{
    mt7_gcDropFromPage(shell, EW_LOW_DELETE_GEAR);
}

bool mt7_gcIsDeleteGearOptionShown()
{
    // Answers from the current transition and not from the window itself, so the option must be
    // shown and hidden through the two functions above to keep this true.
    return mt7_uimAction::m_currentTransition.Contains(EW_LOW_DELETE_GEAR);
}

// ---- pop-up placement and the lobby's weapon check -------------------------------------------

int mt7_AdjustPopUpListWindow(mt7_ShellBase *shell, ovu_Window *window, mt7_PopUpList *list)
{
    if (!shell || !window)
        return 0;
    ovu_UI *ui = shell->GetUi() ? shell->GetUi()->GetUI() : nullptr;
    ovu_Mouse *mouse = ui ? ui->TheMouse() : nullptr;
    const long x = mouse ? mouse->X() : 0, y = mouse ? mouse->Y() : 0;
    const long W = ui ? ui->Width() : mt7_ShellBase::kWidth, H = ui ? ui->Height() : mt7_ShellBase::kHeight;
    long w = window->Width(), h = window->Height();
    long areaTop = 0, areaBottom = H;
    // The list's own vertical range replaces the screen height only when both limits are
    // non-negative and in rising order; otherwise the whole height is used.
    if (list && list->GetDispMinY() >= 0 && list->GetDispMaxY() >= 0 && list->GetDispMinY() < list->GetDispMaxY()) {
        areaTop = list->GetDispMinY();
        areaBottom = list->GetDispMaxY();
    }
    long top = y;
    // With a range of 100 to 250, a height of 200 and the mouse at 120, the end would be 320. The
    // top moves to 50, which lies above the range, so the window is cut to a height of 150 and
    // placed at 100.
    if (y + h > areaBottom) {
        top = areaBottom - h;
        if (top < areaTop) {
            window->Resize(w, areaBottom - areaTop);
            // Kept in step with the window because the width correction below passes h to Resize;
            // the old value would undo the shortening.
            h = areaBottom - areaTop;
            top = areaTop;
        }
    }
    long left = x;
    if (x + w > W) {
        // Moves the window left until it fits; if it is wider than the screen, it is narrowed to
        // the full width and starts at 0.
        left = W - w;
        if (left < 0) {
            window->Resize(W, h);
            left = 0;
        }
    }
    return window->Move(left, top);
}

int mt7_PlacePopUpAtControl(mt7_ShellBase *shell, ovu_Window *window, ovu_Control *anchor)
{
    if (!shell || !window || !anchor)
        return 0;
    ovu_UI *ui = shell->GetUi() ? shell->GetUi()->GetUI() : nullptr;
    const long W = ui ? ui->Width() : mt7_ShellBase::kWidth, H = ui ? ui->Height() : mt7_ShellBase::kHeight;
    // ToScreen takes a rectangle in the control's parent's coordinates.
    tagRECT at = {static_cast<int>(anchor->X()), static_cast<int>(anchor->Y()),
                  static_cast<int>(anchor->X() + anchor->Width()), static_cast<int>(anchor->Y() + anchor->Height())};
    // Converts the rectangle in place, so the edges read below are screen coordinates.
    anchor->ToScreen(&at);
    const long w = window->Width(), h = window->Height();
    // Below the control when the screen has room, else above it.
    long top = at.bottom;
    // On a screen 600 high, a window of 100 under a control spanning 540 to 560 would end at 660,
    // so it goes above, at 440.
    if (top + h > H)
        top = at.top - h;
    // The lower limit is applied last: for a window taller than the screen H - h is negative, and
    // the result is still 0, which keeps its top edge visible. The left edge works the same way.
    top = std::max(0L, std::min(top, H - h));
    const long left = std::max(0L, std::min(static_cast<long>(at.left), W - w));
    return window->Move(left, top);
}

// Returns 1 as soon as a used slot holds a weapon whose sub-class is not allowed. Otherwise it
// returns 0, also when the gear cannot be found or no filter is given, so 0 does not prove that
// the gear exists. The array must have at least six entries.
int mt7_CheckGearWeapon(mt7_ShellBase *shell, const char *chassis, const char *variant, bool *allowed)
{
    mt7_GearConstruction *gc = GearSetupGC(shell);
    if (!gc || !allowed)
        return 0;
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *gear = gc->SelectGearInfo(&err, chassis, variant);
    // Failure is recognised by the null result; the error code is not read.
    if (!gear)
        return 0;
    // Every used slot, as the hand-over filters them: a removed weapon can
    // leave an empty slot before the last one.
    for (const mt7_GearInfo::WPN &slot : gear->weapons.slots) {
        if (!slot.used)
            continue;
        auto *weapon = gc->weaponInventory.FindWeapon(slot.weaponCode);
        // A weapon without a sub-class is outside the lobby's filter.
        if (weapon && weapon->m_subClass >= 0 && weapon->m_subClass < 6 && !allowed[weapon->m_subClass])
            return 1;
    }
    return 0;
}

// ---- back to the screen ----------------------------------------------------------------------

namespace {

// The panels of the gear screen from the screen-level copy, as they are
// when no page is open.
void RefreshPanels(mt7_ShellBase *shell)
{
    // A reference to the shared record, not a copy, so the panels show what it holds at the time
    // of the call.
    mt7_GearInfo &record = mt7_gcInfoScratch::m_scratch_gear_info;
    GearSetupSetText(shell, EC_GEAR_TITLE_VARIANT_INPUT, GearSetupStr(record.variant));
    mt7_gcSetupThreats(shell, &record, GearSetupStr(record.chassis));
    mt7_gcSetupGearRep(shell, GearSetupStr(record.chassis));
    mt7_gcEnableVariantTextField(shell, 1);
    mt7_gcEnableVariantPopUpField(shell, 1);
    // Outside instant action and the lobby the chassis field is left in its present state, not
    // disabled.
    if (shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) || shell->GetIntAtt(MT7_ATT_LOBBY))
        mt7_gcEnableChassisPopUpField(shell, 1);
    mt7_gcSetupPerksFlaws(shell, &record);
}

}   // namespace

// Finds out which page the back step has closed and restores the screen for it. The cases are
// tried in order and the first match ends the call. True means a case applied; false means none
// did and nothing was changed.
bool mt7_gcBackToScreen(mt7_ShellBase *shell)
{
    if (!shell)
        return false;
    // The descriptions come from the construction's inventories; without
    // them the notes are left empty.
    mt7_GearConstruction *gc = GearSetupGC(shell);
    const mt7_eWindowList &screen = mt7_uimAction::m_currentTransition;
    mt7_GearInfo &record = mt7_gcInfoScratch::m_scratch_gear_info;
    // The flag says that weapon selection was begun, and the missing accept window says that its
    // page is gone. While that window is still listed, the page is open and this case is passed
    // over. The perk and statistics cases below work the same way.
    if (mt7_gcHPModification::m_b_hpselect && !screen.Contains(EW_LOW_ACCEPT_WEAPONS)) {
        // Cleared at once, so that the next back step does not take this case again.
        mt7_gcHPModification::m_b_hpselect = false;
        // Fills the rows again from the screen-level record and leaves the hard points disabled.
        mt7_gcSetupWeapons(shell, &record);
        const int slot = mt7_gcHPModification::m_active_iwpnslot;
        // The active slot may lie outside the array, so it is checked before it is used as an
        // index. Without a weapon the notes are cleared.
        mt7_WeaponInventory::WeaponNode *weapon =
            gc && slot >= 0 && slot < mt7_GearInfo::WEAPON_SLOTS
                ? gc->weaponInventory.FindWeapon(record.weapons.slots[slot].weaponCode)
                : nullptr;
        mt7_gcSetupGeneralNotes(shell, weapon ? weapon->m_thirdString.c_str() : "", false);
        RefreshPanels(shell);
        return true;
    }
    if (mt7_gcPerksFlawsModification::m_b_pfselect && !screen.Contains(EW_LOW_ACCEPT_PERKFLAWS)) {
        mt7_gcPerksFlawsModification::m_b_pfselect = false;
        const int slot = mt7_gcPerksFlawsModification::m_active_pf_control;
        // A slot out of range is given the key of an empty place, which the next line does not
        // look up.
        const int key = slot >= 0 && slot < mt7_GearInfo::PF_PLACES ? record.perksFlaws.keys[slot] : -1;
        mt7_PerksFlawsInventory::pfNode *pf = gc && key >= 0 ? gc->pfInventory.GetPF(key) : nullptr;
        mt7_gcSetupGeneralNotes(shell, pf ? pf->notes.c_str() : "", false);
        RefreshPanels(shell);
        return true;
    }
    if (mt7_gcStatsModification::m_b_stats_select && !screen.Contains(EW_LOW_ACCEPT_STRUCTURE)) {
        mt7_gcStatsModification::SetStatsSelect(false);
        // Entry 4 replaces the notes and entries 5 to 13 are appended, so the order of these calls
        // is the order of the text.
        mt7_gcSetupGeneralNotes(shell, GearSetupEntry(shell, 4), false);
        for (int s = 5; s <= 13; ++s)
            mt7_gcSetupGeneralNotes(shell, GearSetupEntry(shell, s), true);
        RefreshPanels(shell);
        return true;
    }
    // Reached when none of the three pages has just been closed and the gear screen itself is in
    // the transition.
    if (screen.Contains(EW_LOW_ACCEPT_GEAR)) {
        const char *chassis = mt7_gcChassisModification::m_active_chassis_name.string();
        // Without an active chassis name the picture stays as it is; the delete option below
        // accepts the null and is then left unchanged too.
        if (chassis)
            mt7_gcSetupGearRep(shell, chassis);
        shell->SetIntAtt(MT7_ATT_GEAR_LAB, 1);
        mt7_gcSetupDeleteGearOption(shell, chassis, mt7_gcVariantModification::m_active_variant_name.string());
        // A name typed before a dialog stays in the field.
        mt7_gcEnableVariantTextField(shell, 1);
        mt7_gcEnableVariantPopUpField(shell, 1);
        if (shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) || shell->GetIntAtt(MT7_ATT_LOBBY))
            mt7_gcEnableChassisPopUpField(shell, 1);
        // Called directly because RefreshPanels would also rewrite the variant field from the
        // record.
        mt7_gcSetupPerksFlaws(shell, &record);
        return true;
    }
    // The gear screen was ruled out above; here the three pages' accept windows must be absent as
    // well, so no part of gear construction is open any more.
    if (shell->GetIntAtt(MT7_ATT_LOBBY) == 1 && !screen.Contains(EW_LOW_ACCEPT_WEAPONS) &&
        !screen.Contains(EW_LOW_ACCEPT_PERKFLAWS) && !screen.Contains(EW_LOW_ACCEPT_STRUCTURE)) {
        // Back from the gear screens to the lobby that opened them.
        if (!mt7_uimActionEscape::IsEscapeUp())
            NetShell::Enter(NetShell::kFromGear, nullptr);
        // The step counts as handled even while the escape dialog is up and the lobby is not
        // entered.
        return true;
    }
    return false;
}
