// The gear construction screen's windows (numbers 25 to 65) and the helpers
// that fill its lists from the gear, weapon and perks/flaws inventories.
// Each window's controls carry the screen's own actions; every modification
// switch is also recorded in the modification list when it is built.
#include <cstring>

#include "common/core/ovu_surface.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_textfield.h"
#include "shell/screens/mt7_tributton.h"
#include "shell/screens/mt7_trilistbox.h"

namespace {

// Window type for the static windows and most of the windows put together by hand in this file.
// The threat window is the exception: it is made with type 1.
const OVU_WINDOW_TYPE kGearconswindowsOrdinary = 2;

// Looks a control's name up in the shared control table by its number. The index is not checked,
// so c has to be a real control number.
char *GearWindowsControlName(int c)
{
    return g_Control_LDL[c].string();
}

// Windows built from the rows of one generic shape.
struct RangerRow {
    // The window number, the ranger's control number, the first and last label control (both
    // included) and the action slot. The armor row, for instance, means ranger 96 with labels 97
    // to 100 and its action in slot 30.
    int window, ranger, firstLabel, lastLabel, slot;
    mt7_gcActionStructure::Stat stat;   // the ammunition and rating rangers: unused
};
// Both create_GearScreenWindow and destroy_GearScreenWindow search this table, so one row
// describes building and teardown alike and the two cannot drift apart. Control numbers run on
// from row to row, save for 101 between armor (96 to 100) and the first movement ranger (102 to
// 106), which belongs to the movement title.
const RangerRow kStructureRangers[] = {
    {EW_GEAR_STRUCTURE_MANEUVERABILITY, 91, 92, 95, 29, mt7_gcActionStructure::MANEUVERABILITY},
    {EW_GEAR_STRUCTURE_ARMOR, 96, 97, 100, 30, mt7_gcActionStructure::ARMOR},
    {EW_GEAR_STRUCTURE_MOVEMENT_1, 102, 103, 106, 31, mt7_gcActionStructure::WALK},
    {EW_GEAR_STRUCTURE_MOVEMENT_2, 107, 108, 111, 32, mt7_gcActionStructure::WHEEL},
    {EW_GEAR_STRUCTURE_SENSORS, 112, 113, 116, 33, mt7_gcActionStructure::SENSORS},
    {EW_GEAR_STRUCTURE_FIRECONTROL, 117, 118, 121, 34, mt7_gcActionStructure::FIRECONTROL},
};
// Windows whose controls are static texts only: window, first, last.
const int kNoteWindows[][3] = {
    {EW_GEAR_THREAT, 43, 50},       {EW_GEAR_NOTES_CHASSIS, 53, 54},    {EW_GEAR_NOTES_MANEUVERABILITY, 69, 70},
    {EW_GEAR_NOTES_WEAPON, 71, 76}, {EW_GEAR_NOTES_CAPABILITY, 77, 78}, {EW_GEAR_NOTES_BATTLEARM, 79, 82},
    {EW_GEAR_TITLE_CHASSIS, 83, 83}};

// First control of two runs of six; the others are reached by adding 0 to 5. The control numbers
// in each run must therefore stay consecutive.
const int kHardPointButton = EC_GEAR_HARDPOINTS_NAME1, kHardPointEntry = EC_GEAR_HARDPOINTS_ENTRY1;
// First of 2 * PF_PLACES consecutive switch controls, reached by adding an offset in the same way.
const int kPerkSwitch = EC_GEAR_PERKFLAWS_P1;
// First action slots of the three runs: names take 40 to 45, entries 46 to 51, and the perk and
// flaw switches start at 53, since 52 is the hard point pop-up list's. The weapon switch group
// starts at 75, so the perk and flaw run has room for 22 slots; a PF_PLACES above 11 would run
// into it.
const int kEntrySlot = 46, kNameSlot = 40, kPFSlot = 53;

// Describes one switch to the modification list by control number, kind of modification and unique
// id. The control has to exist already, because its id is read here; that is why each call below
// comes after the Store that creates the switch.
void Register(ovu_Control *control, int c, int type)
{
    mt7_gcModification::ModificationNode node;
    node.control = c;
    node.type = type;
    node.id = static_cast<uint32_t>(control->Id());
    mt7_gcModification::AddModificationDetail(node);
}

}   // namespace

// A plain range test with both ends included. It holds only while the screen's window numbers form
// one unbroken run with the image window lowest and the perk/flaw rating window highest.
bool mt7_ShellBase::IsGearScreenWindow(int window) const
{
    return window >= EW_GEAR_IMAGE && window <= EW_GEAR_PF_RATING;
}

// See-through title strips (of the gear, pilot, briefing and squad screens):
// magenta is the chroma key, and the mouse goes through them to what lies
// beneath.
void mt7_ShellBase::DecorateTitleWindow(int w)
{
    // The window is looked up by number, so this has to be called after the window is made; before
    // that it returns without doing anything.
    ovu_Window *window = GetWindow(w);
    if (!window)
        return;
    // The colour surface and the alpha surface are tested separately, since a window may lack
    // either, and both get the same key so that the same pixels drop out of each.
    if (window->TheSurface())
        window->TheSurface()->SetChromaKey(255, 0, 255);
    if (window->AlphaSurface())
        window->AlphaSurface()->SetChromaKey(255, 0, 255);
    window->SetTransparent(1, 0);
    window->SetBlindness(1);
}

// Builds one window of the screen, given its number. The two tables are searched first and a match
// returns at once; only windows that fit neither table reach the switch. A window that is already
// there is left alone, so a repeated call adds no second set of controls or actions. Control and
// action slot numbers used here must be matched in destroy_GearScreenWindow.
void mt7_ShellBase::create_GearScreenWindow(int w)
{
    // Ready() is asked first so that the window array is read only when the shell is ready. The
    // number itself is not checked, so callers must pass a valid index.
    if (!Ready() || m_windows[w])
        return;
    // This may be null. It is handed to the actions as it is, but any code that takes the address
    // of one of its members has to test it first, as the sensor and fire-control case does.
    mt7_GearConstruction *gc = GetGearConstruction();
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    for (const RangerRow &r : kStructureRangers) {
        if (r.window == w) {
            // One action class serves all the structure rangers, and the row's stat is what tells
            // them apart. The action is given the gear construction data before it is handed over
            // to the ranger window.
            auto *act = new mt7_gcActionStructure(this, r.stat);
            act->SetGearConstruction(gc);
            create_RangerWindow(w, r.ranger, r.firstLabel, r.lastLabel, r.slot, act);
            return;
        }
    }
    for (const auto &n : kNoteWindows) {
        if (n[0] == w) {
            // The threat window differs from the other note windows in two ways: it has type 1,
            // and it is blind, so the mouse goes through it to what lies beneath.
            ovu_Window *window = MakeWindow(w, w == EW_GEAR_THREAT ? 1 : kGearconswindowsOrdinary, 1);
            if (w == EW_GEAR_THREAT)
                window->SetBlindness(1);
            // Both ends are included, so the chassis title row (83, 83) still makes one text.
            // These texts get no action, which is why they are later destroyed with slot -1.
            for (int c = n[1]; c <= n[2]; ++c)
                Store(c, new mt7_StaticText(&err, ovu_UniqueId(), GearWindowsControlName(c), nullptr), window);
            return;
        }
    }
    switch (w) {
    case EW_GEAR_IMAGE: create_StaticWindow(w, EC_GEAR_IMAGE_IMAGE, kGearconswindowsOrdinary); break;
    case EW_GEAR_NOTES_GENERAL_TITLE:
    case EW_GEAR_SUBTITLE_CHASSIS:
    case EW_GEAR_SUBTITLE_VARIANT:
        // The three title strips differ only in their static's control number: 51 for the general
        // notes, 86 for the chassis and 89 for the variant.
        create_StaticWindow(w,
                            w == EW_GEAR_NOTES_GENERAL_TITLE ? 51
                            : w == EW_GEAR_SUBTITLE_CHASSIS  ? 86
                                                             : 89,
                            kGearconswindowsOrdinary);
        // Has to follow the creation above, since it finds the window by its number and would
        // otherwise silently skip it.
        DecorateTitleWindow(w);
        break;
    case EW_GEAR_STRUCTURE_MOVEMENT_TITLE: create_StaticWindow(w, 101, kGearconswindowsOrdinary); break;
    case EW_GEAR_NOTES_GENERAL: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        // The text box only displays, so no action is attached and no slot is used up.
        Store(EC_GEAR_NOTES_GENERAL_TEXTBOX,
              new ovu_TextBox(&err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_NOTES_GENERAL_TEXTBOX), nullptr,
                              nullptr),
              window);
        break;
    }
    case EW_GEAR_NOTES_STATS: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        // The order matters: the switch is stored first, because Attach finds it by control number
        // and Register reads its id from m_controls. The figures come last, because they need the
        // switch as their parent.
        Store(EC_GEAR_NOTES_STATS_SW,
              new ovu_Switch(&err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_NOTES_STATS_SW), nullptr, nullptr),
              window);
        Attach(EC_GEAR_NOTES_STATS_SW, 28, new mt7_gcActionModificationStatsSwitch(this));
        Register(m_controls[EC_GEAR_NOTES_STATS_SW], EC_GEAR_NOTES_STATS_SW, mt7_gcModification::TYPE_STATS);
        // The figures ride on the switch, so a click on them is a click on it.
        for (int c = 56; c <= 68; ++c)
            Store(c, new ovu_Static(1, &err, ovu_UniqueId(), GearWindowsControlName(c)),
                  m_controls[EC_GEAR_NOTES_STATS_SW]);
        break;
    }
    case EW_GEAR_TITLE_VARIANT: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        Store(EC_GEAR_TITLE_VARIANT_INPUT,
              new mt7_TextField(&err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_TITLE_VARIANT_INPUT), nullptr,
                                nullptr),
              window);
        auto *act = new mt7_gcActionVariantTextField(this);
        // The field's action needs the construction data set separately, as its constructor takes
        // only the shell. It is set before the action is attached.
        act->SetGearConstruction(gc);
        Attach(EC_GEAR_TITLE_VARIANT_INPUT, 24, act);
        break;
    }
    case EW_GEAR_SUBTITLE_CHASSIS_BTN: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        // This switch selects the chassis as the thing to modify, so it is registered; the button
        // placed on it below opens the chassis list and is not.
        Store(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW,
              new ovu_Switch(&err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW), nullptr,
                             nullptr),
              window);
        Attach(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 25, new mt7_gcActionModificationChassisSwitch(this));
        Register(m_controls[EC_GEAR_SUBTITLE_CHASSIS_BTN_SW], EC_GEAR_SUBTITLE_CHASSIS_BTN_SW,
                 mt7_gcModification::TYPE_CHASSIS);
        // The button's parent is the switch and not the window, so the switch must be stored
        // before it and destroyed after it.
        Store(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN,
              new mt7_triButton(&err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN),
                                nullptr, nullptr),
              m_controls[EC_GEAR_SUBTITLE_CHASSIS_BTN_SW]);
        Attach(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN, 26, new mt7_uimAction_gcChassisList(this));
        break;
    }
    case EW_GEAR_SUBTITLE_VARIANT_BTN:
        create_triButtonWindow(w, EC_GEAR_SUBTITLE_VARIANT_BTN_BTN, 27, new mt7_uimAction_gcVariantList(this));
        break;
    case EW_GEAR_STRUCTURE_SENSORS_LB:
    case EW_GEAR_STRUCTURE_FIRECONTROL_LB: {
        // Sensors use control 122 with slot 35, fire control uses 123 with slot 36.
        // destroy_GearScreenWindow repeats the same choice.
        const bool sensors = w == EW_GEAR_STRUCTURE_SENSORS_LB;
        // The action gets a pointer into the gear construction object, so that object must live as
        // long as the action uses the table. Without construction data a null pointer is passed,
        // which avoids taking a member's address through a null object.
        create_ListBoxWindow(w, sensors ? 122 : 123, sensors ? 35 : 36,
                             new mt7_gcActionDescTableUpdate(
                                 this, gc ? (sensors ? &gc->sensorDescTable : &gc->fireControlDescTable) : nullptr));
        break;
    }
    case EW_GEAR_POPUPLIST_CHASSIS_GROUP:
        create_PopupListWindow(w, 124, 37, new mt7_gcActionChassisGroupSelect(this));
        // This is the one pop-up list filled on creation, because its entries are fixed. The
        // chassis, variant and hard point lists depend on a role and group, a chassis name or a
        // mask, so they start empty. The call must come after the window is made, since the items
        // go into its control.
        fill_GearPopUpLBChassisGroupItems();
        break;
    case EW_GEAR_POPUPLIST_CHASSIS: create_PopupListWindow(w, 125, 38, new mt7_gcActionChassisSelect(this)); break;
    case EW_GEAR_POPUPLIST_VARIANT: create_PopupListWindow(w, 126, 39, new mt7_gcActionVariantSelect(this)); break;
    case EW_GEAR_POPUPLIST_HP: create_PopupListWindow(w, 140, 52, new mt7_gcActionHardPointSelect(this)); break;
    case EW_GEAR_HARDPOINTS: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        Store(EC_GEAR_HARDPOINTS_HEADER,
              new ovu_Static(1, &err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_HARDPOINTS_HEADER)), window);
        // Button i takes control kHardPointButton + i and slot 40 + i, and its action is told the
        // index i. The buttons are not registered as modifications; only the entry switches below
        // are.
        for (int i = 0; i < 6; ++i) {
            Store(
                kHardPointButton + i,
                new mt7_triButton(&err, ovu_UniqueId(), GearWindowsControlName(kHardPointButton + i), nullptr, nullptr),
                window);
            Attach(kHardPointButton + i, kNameSlot + i, new mt7_uimAction_triHP(this, i));
        }
        // Entry i pairs with name button i through the shared index. Entry 2, for example, has
        // slot 48 while its button has slot 42, and both actions are given index 2.
        for (int i = 0; i < 6; ++i) {
            int c = kHardPointEntry + i;
            Store(c, new ovu_Switch(&err, ovu_UniqueId(), GearWindowsControlName(c), nullptr, nullptr), window);
            Attach(c, kEntrySlot + i, new mt7_gcActionModificationHPSwitch(this, i));
            Register(m_controls[c], c, mt7_gcModification::TYPE_HARDPOINT);
        }
        break;
    }
    case EW_GEAR_PERKFLAWS: {
        ovu_Window *window = MakeWindow(w, kGearconswindowsOrdinary, 1);
        Store(EC_GEAR_PERKFLAWS_HEADER,
              new ovu_Static(1, &err, ovu_UniqueId(), GearWindowsControlName(EC_GEAR_PERKFLAWS_HEADER)), window);
        // The switches come in two runs of PF_PLACES. Control and slot numbers count straight
        // through both, so each switch has its own.
        for (int k = 0; k < 2 * mt7_GearInfo::PF_PLACES; ++k) {
            int c = kPerkSwitch + k;
            Store(c, new ovu_Switch(&err, ovu_UniqueId(), GearWindowsControlName(c), nullptr, nullptr), window);
            // The remainder gives the two runs the same places: switch 0 and switch PF_PLACES both
            // report place 0, switch 1 and switch PF_PLACES + 1 both report place 1.
            Attach(c, kPFSlot + k, new mt7_gcActionModificationPFSwitch(this, k % mt7_GearInfo::PF_PLACES));
            Register(m_controls[c], c, mt7_gcModification::TYPE_PERKFLAW);
        }
        break;
    }
    case EW_GEAR_WPN_SWITCH: {
        // A local object that ends with this block. The switch group may therefore use it only as
        // a pattern during the call and must not hold on to its address. The group covers switches
        // 165 to 168 with slots 75 to 78.
        mt7_switchWeaponAction prototype(this, -1);
        create_SwitchGroupWindow(w, 164, 165, 168, 75, 78, &prototype);
        break;
    }
    case EW_GEAR_WPN_PROJECTILE_LB:
    case EW_GEAR_WPN_ENERGY_LB:
    case EW_GEAR_WPN_INDIRECT_LB:
    case EW_GEAR_WPN_MISSILE_LB: {
        // The offset doubles as the weapon class, so the four window numbers must stay consecutive
        // in the order projectile, energy, indirect, missile. The missile list has k = 3, hence
        // control 172 and slot 82.
        const int k = w - EW_GEAR_WPN_PROJECTILE_LB;
        create_ListBoxWindow(w, 169 + k, 79 + k, new mt7_gcActionWeaponSelect(this, k));
        // A list built anew is empty, whatever gear the previous visit to
        // the menus filled the last one for (the library, and with it the
        // remembered size and class, outlives each visit's windows).
        mt7_switchWeaponAction::m_last_vehicle_size[k] = -1;
        mt7_switchWeaponAction::m_last_vehicle_class[k] = -1;
        break;
    }
    case EW_GEAR_WPN_AMMO: create_RangerWindow(w, 173, 174, 177, 83, new mt7_gcActionAmmoRanger(this)); break;
    case EW_GEAR_PF_SWITCH: {
        // As with the weapon switches, this is a local pattern for the group and is gone after the
        // block. Here there are two switches, 179 and 180, with slots 84 and 85.
        mt7_switchPerkFlawAction prototype(this, -1);
        create_SwitchGroupWindow(w, 178, 179, 180, 84, 85, &prototype);
        break;
    }
    case EW_GEAR_PERK_LB:
        create_ListBoxWindow(w, 181, 86, new mt7_gcActionPFSelect(this, mt7_gcActionPFSelect::PERK));
        // Perks, like the flaws below, do not depend on the chosen gear, so the list can be filled
        // as soon as it exists. The weapon lists have to wait for a size and a vehicle class.
        fill_GearPerksLBItems();
        break;
    case EW_GEAR_FLAW_LB:
        create_ListBoxWindow(w, 182, 87, new mt7_gcActionPFSelect(this, mt7_gcActionPFSelect::FLAW));
        fill_GearFlawsLBItems();
        break;
    case EW_GEAR_PF_RATING: create_RangerWindow(w, 183, 184, 187, 88, new mt7_gcActionPFRanger(this)); break;
    // Any number without a window of this screen ends here and builds nothing.
    default: break;
    }
}

// Takes one window down again, with the same search order as create_GearScreenWindow: rangers,
// notes, then the switch. A window that is not there is skipped, so a second call does nothing.
// Outside the two tables the control and slot numbers are written out again here, so a change in
// the create function has to be repeated in this one.
void mt7_ShellBase::destroy_GearScreenWindow(int w)
{
    if (!Ready() || !m_windows[w])
        return;
    for (const RangerRow &r : kStructureRangers) {
        if (r.window == w) {
            destroy_RangerWindow(w, r.ranger, r.firstLabel, r.lastLabel, r.slot);
            return;
        }
    }
    for (const auto &n : kNoteWindows) {
        if (n[0] == w) {
            // Controls go in the reverse of their building order, and the window last. Slot -1
            // marks a control that never had an action attached.
            for (int c = n[2]; c >= n[1]; --c)
                DestroyControl(c, -1);
            DestroyWindowEntry(w);
            return;
        }
    }
    switch (w) {
    case EW_GEAR_IMAGE: destroy_StaticWindow(w, EC_GEAR_IMAGE_IMAGE); break;
    case EW_GEAR_NOTES_GENERAL_TITLE: destroy_StaticWindow(w, 51); break;
    case EW_GEAR_SUBTITLE_CHASSIS: destroy_StaticWindow(w, 86); break;
    case EW_GEAR_SUBTITLE_VARIANT: destroy_StaticWindow(w, 89); break;
    case EW_GEAR_STRUCTURE_MOVEMENT_TITLE: destroy_StaticWindow(w, 101); break;
    case EW_GEAR_NOTES_GENERAL:
        DestroyControl(EC_GEAR_NOTES_GENERAL_TEXTBOX, -1);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_NOTES_STATS:
        // The figures sit on the switch, so they must go before it; the switch then goes with its
        // action slot 28.
        for (int c = 68; c >= 56; --c)
            DestroyControl(c, -1);
        DestroyControl(EC_GEAR_NOTES_STATS_SW, 28);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_TITLE_VARIANT:
        DestroyControl(EC_GEAR_TITLE_VARIANT_INPUT, 24);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_SUBTITLE_CHASSIS_BTN:
        // The button is a child of the switch and so is removed first.
        DestroyControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN, 26);
        DestroyControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW, 25);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_SUBTITLE_VARIANT_BTN: destroy_triButtonWindow(w, EC_GEAR_SUBTITLE_VARIANT_BTN_BTN, 27); break;
    case EW_GEAR_STRUCTURE_SENSORS_LB:
    case EW_GEAR_STRUCTURE_FIRECONTROL_LB: {
        const bool sensors = w == EW_GEAR_STRUCTURE_SENSORS_LB;
        // The items are removed while the list box still exists; afterwards there would be no
        // control to find them through. The same order is kept for every list below.
        clear_ListBoxItems(sensors ? 122 : 123);
        destroy_ListBoxWindow(w, sensors ? 122 : 123, sensors ? 35 : 36);
        break;
    }
    case EW_GEAR_POPUPLIST_CHASSIS_GROUP:
    case EW_GEAR_POPUPLIST_CHASSIS:
    case EW_GEAR_POPUPLIST_VARIANT: {
        // These three windows are consecutive, and so are their controls and slots: the variant
        // list has k = 2, hence control 126 and slot 39. The hard point list, with control 140 and
        // slot 52, does not fit the pattern and has its own case.
        const int k = w - EW_GEAR_POPUPLIST_CHASSIS_GROUP;
        clear_PopUpListItems(124 + k);
        destroy_PopupListWindow(w, 124 + k, 37 + k);
        break;
    }
    case EW_GEAR_POPUPLIST_HP:
        clear_PopUpListItems(140);
        destroy_PopupListWindow(w, 140, 52);
        break;
    case EW_GEAR_HARDPOINTS:
        // Entries first, then the name buttons, then the header: the exact reverse of the building
        // order.
        for (int i = 5; i >= 0; --i)
            DestroyControl(kHardPointEntry + i, kEntrySlot + i);
        for (int i = 5; i >= 0; --i)
            DestroyControl(kHardPointButton + i, kNameSlot + i);
        DestroyControl(EC_GEAR_HARDPOINTS_HEADER, -1);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_PERKFLAWS:
        // Starts at the last switch, 2 * PF_PLACES - 1, and counts down across both runs, using
        // the same offset for control and slot.
        for (int k = 2 * mt7_GearInfo::PF_PLACES - 1; k >= 0; --k)
            DestroyControl(kPerkSwitch + k, kPFSlot + k);
        DestroyControl(EC_GEAR_PERKFLAWS_HEADER, -1);
        DestroyWindowEntry(w);
        break;
    case EW_GEAR_WPN_SWITCH: destroy_SwitchGroupWindow(w, 164, 165, 168, 75, 78); break;
    case EW_GEAR_WPN_PROJECTILE_LB:
    case EW_GEAR_WPN_ENERGY_LB:
    case EW_GEAR_WPN_INDIRECT_LB:
    case EW_GEAR_WPN_MISSILE_LB: {
        // The same offset as in create_GearScreenWindow, so that list control 169 + k is released
        // together with its own slot 79 + k.
        const int k = w - EW_GEAR_WPN_PROJECTILE_LB;
        clear_ListBoxItems(169 + k);
        destroy_ListBoxWindow(w, 169 + k, 79 + k);
        break;
    }
    case EW_GEAR_WPN_AMMO: destroy_RangerWindow(w, 173, 174, 177, 83); break;
    case EW_GEAR_PF_SWITCH: destroy_SwitchGroupWindow(w, 178, 179, 180, 84, 85); break;
    case EW_GEAR_PERK_LB:
    case EW_GEAR_FLAW_LB: {
        const int c = w == EW_GEAR_PERK_LB ? 181 : 182;
        clear_ListBoxItems(c);
        // The slot follows from the control chosen above: 181 goes with 86, 182 with 87.
        destroy_ListBoxWindow(w, c, c == 181 ? 86 : 87);
        break;
    }
    case EW_GEAR_PF_RATING: destroy_RangerWindow(w, 183, 184, 187, 88); break;
    default: break;
    }
}

// ---- list fills -----------------------------------------------------------------------------

int mt7_ShellBase::fill_GearPopUpLBChassisGroupItems()
{
    // Without construction data or the string table the list simply stays empty and 0 is returned.
    if (!GetGearConstruction() || !m_strings)
        return 0;
    // The group names are strings 39 to 42 of the string table, added in that order.
    for (int s = 39; s <= 42; ++s)
        add_PopUpListItem(nullptr, 124, EM_GEAR_LISTBOX_TEXT, m_strings->GetString(s), nullptr);
    // The count is written out to match the loop (42 - 39 + 1 = 4), so it must change whenever the
    // string range does.
    return 4;
}

// Adds the chassis that match a role and a group to the pop-up list and returns how many were
// added. It does not empty the list first, so filling it twice without clearing in between would
// show the entries twice.
int mt7_ShellBase::fill_GearListBoxChassisItems(int role, int group)
{
    mt7_GearConstruction *gc = GetGearConstruction();
    if (!gc)
        return 0;
    int added = 0;
    for (auto *l = gc->gearInventory.m_chassis.GetHead(); l; l = l->next) {
        const mt7_GearInventory::ChassisNode *c = l->element;
        // Zero stands for "any" in either filter. Role 2 with group 0 lists each chassis whose r
        // is 2, whatever its grp; 0 and 0 list the whole inventory.
        if ((role == 0 || role == c->r) && (group == 0 || group == c->grp)) {
            add_PopUpListItem(nullptr, 125, EM_GEAR_LISTBOX_TEXT, c->name.c_str(), nullptr);
            ++added;
        }
    }
    return added;
}

// Adds the variants of one chassis, found by name, and returns how many were added. Existing items
// are kept, so the caller clears the list first when the chassis changes.
int mt7_ShellBase::fill_GearListBoxVariantItems(const char *chassis, int readOnly)
{
    mt7_GearConstruction *gc = GetGearConstruction();
    // No construction data, no name and an unknown name all end up as a null chassis, and the
    // function then returns 0.
    mt7_GearInventory::ChassisNode *c = gc && chassis ? gc->gearInventory.FindChassis(chassis) : nullptr;
    if (!c)
        return 0;
    int added = 0;
    for (auto *l = c->variants.GetHead(); l; l = l->next) {
        const mt7_GearInventory::VariantNode &v = l->element;
        // Invisible variants are left out in both modes. A nonzero readOnly keeps only the
        // read-only variants; zero lists read-only and editable ones together.
        if (v.invisible || (readOnly && !v.readOnly))
            continue;
        add_PopUpListItem(nullptr, 126, EM_GEAR_LISTBOX_TEXT, v.name.c_str(), nullptr);
        ++added;
    }
    return added;
}

// Adds one row for each hard point whose bit is set in the mask, in rising order, and returns the
// number of rows. The vehicle class only affects the wording, not which hard points are listed.
int mt7_ShellBase::fill_GearHardPointsPopUpListItems(int vehicleClass, unsigned short mask)
{
    mt7_GearConstruction *gc = GetGearConstruction();
    if (!gc)
        return 0;
    int added = 0;
    for (int b = 0; b < HARD_POINT_COUNT; ++b) {
        // Bit b stands for hard point HARD_POINT_FIRST + b. A mask of 0x0005 has bits 0 and 2 set,
        // so it yields two rows: HARD_POINT_FIRST and HARD_POINT_FIRST + 2.
        if (!(mask & (1u << b)))
            continue;
        const char *text = gc->hpTextDesc.GetHpDesc(vehicleClass, HARD_POINT_FIRST + b);
        // A hard point without a description still gets a row, with empty text. That way the nth
        // row always belongs to the nth set bit of the mask.
        add_PopUpListItem(nullptr, 140, EM_GEAR_POPUPLIST_HP_ENTRY, text ? text : "", nullptr);
        ++added;
    }
    return added;
}

// Adds the weapons of one class that the mission allows, that have a geometry for the vehicle
// class and that fit the given size, and returns how many were added. Items already in the list
// remain, so it has to be cleared before a refill.
int mt7_ShellBase::fill_GearWeaponLBItems(int weaponClass, long size, int vehicleClass)
{
    mt7_GearConstruction *gc = GetGearConstruction();
    // The class is checked before it is cast to the enum and before it is added to 169 to pick the
    // list; a value outside 0 to 3 would address a control that is not a weapon list.
    if (!gc || weaponClass < 0 || weaponClass > 3)
        return 0;
    auto *cls = gc->weaponInventory.FindWeaponClass(static_cast<mt7_WeaponInventory::eWeaponClass>(weaponClass));
    if (!cls)
        return 0;
    // In a campaign only what the current mission makes available is offered.
    mt7_Campaign *campaign = GetCampaign();
    // Outside a campaign, or in one without a current mission, this stays null and the mission
    // filter below lets every weapon through.
    mt7_MissionInfo *mission = campaign ? campaign->GetCurrentMissionInfo() : nullptr;
    int added = 0;
    for (auto *l = cls->m_weapons.GetHead(); l; l = l->next) {
        const mt7_WeaponInventory::WeaponNode &wpn = l->element;
        if (mission && !mission->IsWeaponAllowed(wpn.m_code))
            continue;
        // A weapon needs a geometry for this vehicle class to be offered; one without it is passed
        // over even if it would fit by size.
        if (!wpn.m_geometries.FindByVehicleClass(vehicleClass))
            continue;
        // The code is used as an index into the weapon table on the next step, so it is bounded
        // first. The highest code let through is WT_LAST_CODE - WT_FIRST_CODE: with 1 and 10 as
        // the limits, codes 0 to 9 would pass.
        if (wpn.m_code < 0 || wpn.m_code >= mt7_WeaponTable::WT_LAST_CODE - mt7_WeaponTable::WT_FIRST_CODE + 1)
            continue;
        const mt7_WeaponTable::WeaponRecord &record = gc->weaponTable[wpn.m_code];
        // Table entries with code -1 are skipped. The size limit is inclusive: for size 10, a
        // weapon of size 10 is listed and one of size 12 is not.
        if (record.code == -1 || size < record.size)
            continue;
        add_ListBoxItem(nullptr, 169 + weaponClass, EM_GEAR_WPN_LB_ITEM, wpn.m_name.c_str(), nullptr, 0);
        ++added;
    }
    return added;
}

// Adds the perks or flaws with keys from first to last, both included, to the list box with the
// given control number, and returns how many were added. It serves both lists, which differ only
// in key range and control.
int mt7_ShellBase::fill_GearPerkFlawLBItems(int first, int last, int listBox)
{
    mt7_GearConstruction *gc = GetGearConstruction();
    if (!gc)
        return 0;
    int added = 0;
    for (int k = first; k <= last; ++k) {
        if (k == mt7_PerksFlawsInventory::HIDDEN_KEY)
            continue;   // the manipulator arm comes with its chassis, never from the list
        // The key range may have gaps: a key the inventory does not know gives null and is neither
        // listed nor counted.
        if (mt7_PerksFlawsInventory::pfNode *pf = gc->pfInventory.GetPF(k)) {
            add_ListBoxItem(nullptr, listBox, EM_GEAR_PF_LB_ITEM, pf->listName.c_str(), nullptr, 0);
            ++added;
        }
    }
    return added;
}

// Called when the perk window is built, right after its list box 181 has been made.
int mt7_ShellBase::fill_GearPerksLBItems()
{
    return fill_GearPerkFlawLBItems(mt7_PerksFlawsInventory::LOWER_PERK, mt7_PerksFlawsInventory::UPPER_PERK, 181);
}

// The flaw counterpart, for list box 182; the separate key range is what keeps perks out of it.
int mt7_ShellBase::fill_GearFlawsLBItems()
{
    return fill_GearPerkFlawLBItems(mt7_PerksFlawsInventory::LOWER_FLAW, mt7_PerksFlawsInventory::UPPER_FLAW, 182);
}

// ---- the windows by name ------------------------------------------------------------------------

void mt7_ShellBase::create_GearImageWindow()
{
    // The functions of this section only name a window number, so the checks of the shared
    // functions apply: creating a window that exists, or destroying one that does not, has no
    // effect.
    create_GearScreenWindow(EW_GEAR_IMAGE);
}

void mt7_ShellBase::destroy_GearImageWindow()
{
    destroy_GearScreenWindow(EW_GEAR_IMAGE);
}

void mt7_ShellBase::create_GearThreatWindow()
{
    create_GearScreenWindow(EW_GEAR_THREAT);
}

void mt7_ShellBase::destroy_GearThreatWindow()
{
    destroy_GearScreenWindow(EW_GEAR_THREAT);
}

void mt7_ShellBase::create_GearNotesGeneralTitleWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_GENERAL_TITLE);
}

void mt7_ShellBase::destroy_GearNotesGeneralTitleWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_GENERAL_TITLE);
}

void mt7_ShellBase::create_GearNotesGeneralWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_GENERAL);
}

void mt7_ShellBase::destroy_GearNotesGeneralWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_GENERAL);
}

void mt7_ShellBase::create_ChassisNotesWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_CHASSIS);
}

void mt7_ShellBase::destory_ChassisNotesWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_CHASSIS);
}

// Besides showing the figures, this registers the statistics switch in the modification list.
void mt7_ShellBase::create_StatsNotesWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_STATS);
}

void mt7_ShellBase::destroy_StatsNotesWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_STATS);
}

void mt7_ShellBase::create_ManeuverabilityNotesWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_MANEUVERABILITY);
}

void mt7_ShellBase::destroy_ManeuverabilityNotesWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_MANEUVERABILITY);
}

void mt7_ShellBase::create_WeaponNotesWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_WEAPON);
}

void mt7_ShellBase::destroy_WeaponNotesWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_WEAPON);
}

void mt7_ShellBase::create_CapabilityNotesWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_CAPABILITY);
}

void mt7_ShellBase::destroy_CapabilityNotesWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_CAPABILITY);
}

void mt7_ShellBase::create_BattleArmWindow()
{
    create_GearScreenWindow(EW_GEAR_NOTES_BATTLEARM);
}

void mt7_ShellBase::destroy_BattleArmWindow()
{
    destroy_GearScreenWindow(EW_GEAR_NOTES_BATTLEARM);
}

void mt7_ShellBase::create_GearTitleChassisWindow()
{
    create_GearScreenWindow(EW_GEAR_TITLE_CHASSIS);
}

void mt7_ShellBase::destroy_GearTitleChassisWindow()
{
    destroy_GearScreenWindow(EW_GEAR_TITLE_CHASSIS);
}

void mt7_ShellBase::create_GearTitleVariantWindow()
{
    create_GearScreenWindow(EW_GEAR_TITLE_VARIANT);
}

void mt7_ShellBase::destroy_GearTitleVariantWindow()
{
    destroy_GearScreenWindow(EW_GEAR_TITLE_VARIANT);
}

// The chassis subtitle consists of two windows, the see-through strip and the window with the
// switch and list button, and they are always made together.
void mt7_ShellBase::create_GearSubtitleChassisWindows()
{
    create_GearScreenWindow(EW_GEAR_SUBTITLE_CHASSIS);
    create_GearScreenWindow(EW_GEAR_SUBTITLE_CHASSIS_BTN);
}

// Removes both windows in the reverse of the order in which they were made.
void mt7_ShellBase::destroy_GearSubtitleChassisWindows()
{
    destroy_GearScreenWindow(EW_GEAR_SUBTITLE_CHASSIS_BTN);
    destroy_GearScreenWindow(EW_GEAR_SUBTITLE_CHASSIS);
}

// Works like the chassis subtitle, except that the second window holds just a list button, with no
// modification switch to register.
void mt7_ShellBase::create_GearSubtitleVariantWindows()
{
    create_GearScreenWindow(EW_GEAR_SUBTITLE_VARIANT);
    create_GearScreenWindow(EW_GEAR_SUBTITLE_VARIANT_BTN);
}

// Again the button window goes first and the strip second.
void mt7_ShellBase::destroy_GearSubtitleVariantWindows()
{
    destroy_GearScreenWindow(EW_GEAR_SUBTITLE_VARIANT_BTN);
    destroy_GearScreenWindow(EW_GEAR_SUBTITLE_VARIANT);
}

void mt7_ShellBase::create_GearStructureManeuverabilityWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_MANEUVERABILITY);
}

void mt7_ShellBase::destroy_GearStructureManeuverabilityWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_MANEUVERABILITY);
}

void mt7_ShellBase::create_GearStructureArmorWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_ARMOR);
}

void mt7_ShellBase::destroy_GearStructureArmorWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_ARMOR);
}

void mt7_ShellBase::create_GearStructureMovementTitleWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_TITLE);
}

void mt7_ShellBase::destroy_GearStructureMovementTitleWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_TITLE);
}

// This ranger's row in kStructureRangers gives it the WALK stat; the second movement window has
// WHEEL.
void mt7_ShellBase::create_GearStructureMovement1Window()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_1);
}

void mt7_ShellBase::destroy_GearStructureMovement1Window()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_1);
}

void mt7_ShellBase::create_GearStructureMovement2Window()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_2);
}

void mt7_ShellBase::destroy_GearStructureMovement2Window()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_MOVEMENT_2);
}

void mt7_ShellBase::create_GearStructureSensorsWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_SENSORS);
}

void mt7_ShellBase::destroy_GearStructureSensorsWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_SENSORS);
}

void mt7_ShellBase::create_GearStructureFireControlWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_FIRECONTROL);
}

void mt7_ShellBase::destroy_GearStructureFireControlWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_FIRECONTROL);
}

// The list's action receives the sensor table when the window is built, so the construction data
// should be available by then; otherwise the action starts with a null table.
void mt7_ShellBase::create_GearStructureSensorsLBWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_SENSORS_LB);
}

void mt7_ShellBase::destroy_GearStructureSensorsLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_SENSORS_LB);
}

void mt7_ShellBase::create_GearStructureFireControlLBWindow()
{
    create_GearScreenWindow(EW_GEAR_STRUCTURE_FIRECONTROL_LB);
}

void mt7_ShellBase::destroy_GearStructureFireControlLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_STRUCTURE_FIRECONTROL_LB);
}

// The list is ready for use on return, because building the window also adds its four group names.
void mt7_ShellBase::create_GearPopUpLBChassisGroupWindow()
{
    create_GearScreenWindow(EW_GEAR_POPUPLIST_CHASSIS_GROUP);
}

void mt7_ShellBase::destroy_GearPopUpLBChassisGroupWindow()
{
    destroy_GearScreenWindow(EW_GEAR_POPUPLIST_CHASSIS_GROUP);
}

// The list comes up empty; fill_GearListBoxChassisItems has to be called afterwards with a role
// and a group.
void mt7_ShellBase::create_GearListBoxChassisWindow()
{
    create_GearScreenWindow(EW_GEAR_POPUPLIST_CHASSIS);
}

void mt7_ShellBase::destroy_GearListBoxChassisWindow()
{
    destroy_GearScreenWindow(EW_GEAR_POPUPLIST_CHASSIS);
}

// Also empty at first; fill_GearListBoxVariantItems supplies the entries once a chassis name is
// known.
void mt7_ShellBase::create_GearListBoxVariantWindow()
{
    create_GearScreenWindow(EW_GEAR_POPUPLIST_VARIANT);
}

void mt7_ShellBase::destroy_GearListBoxVariantWindow()
{
    destroy_GearScreenWindow(EW_GEAR_POPUPLIST_VARIANT);
}

// Building this window also registers its six entry switches as hard point modifications.
void mt7_ShellBase::create_GearHardPointsWindow()
{
    create_GearScreenWindow(EW_GEAR_HARDPOINTS);
}

void mt7_ShellBase::destroy_GearHardPointsWindow()
{
    destroy_GearScreenWindow(EW_GEAR_HARDPOINTS);
}

// The rows come from fill_GearHardPointsPopUpListItems, which needs this window to exist before it
// can add anything.
void mt7_ShellBase::create_GearHardPointsPopUpListWindow()
{
    create_GearScreenWindow(EW_GEAR_POPUPLIST_HP);
}

void mt7_ShellBase::destroy_GearHardPointsPopUpListWindow()
{
    destroy_GearScreenWindow(EW_GEAR_POPUPLIST_HP);
}

// Registers every switch it builds, in both runs, as a perk/flaw modification.
void mt7_ShellBase::create_GearPerkFlawsWindow()
{
    create_GearScreenWindow(EW_GEAR_PERKFLAWS);
}

void mt7_ShellBase::destroy_GearPerkFlawsWindow()
{
    destroy_GearScreenWindow(EW_GEAR_PERKFLAWS);
}

void mt7_ShellBase::create_GearWeaponSwitchWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_SWITCH);
}

void mt7_ShellBase::destroy_GearWeaponSwitchWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_SWITCH);
}

// The list starts empty and the size and class remembered for it are set back to -1, so whatever
// was recorded for an earlier list no longer counts for this one. The other three weapon lists do
// the same for their own entries.
void mt7_ShellBase::create_GearWeaponProjectileLBWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_PROJECTILE_LB);
}

void mt7_ShellBase::destroy_GearWeaponProjectileLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_PROJECTILE_LB);
}

void mt7_ShellBase::create_GearWeaponEnergyLBWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_ENERGY_LB);
}

void mt7_ShellBase::destroy_GearWeaponEnergyLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_ENERGY_LB);
}

void mt7_ShellBase::create_GearWeaponIndirectLBWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_INDIRECT_LB);
}

void mt7_ShellBase::destroy_GearWeaponIndirectLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_INDIRECT_LB);
}

void mt7_ShellBase::create_GearWeaponMissileLBWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_MISSILE_LB);
}

void mt7_ShellBase::destroy_GearWeaponMissileLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_MISSILE_LB);
}

void mt7_ShellBase::create_GearWeaponAmmoWindow()
{
    create_GearScreenWindow(EW_GEAR_WPN_AMMO);
}

void mt7_ShellBase::destroy_GearWeaponAmmoWindow()
{
    destroy_GearScreenWindow(EW_GEAR_WPN_AMMO);
}

void mt7_ShellBase::create_GearPerkFlawSwitchWindow()
{
    create_GearScreenWindow(EW_GEAR_PF_SWITCH);
}

void mt7_ShellBase::destroy_GearPerkFlawSwitchWindow()
{
    destroy_GearScreenWindow(EW_GEAR_PF_SWITCH);
}

// The perk list is complete on return. Filling it again by hand without clearing it first would
// double the entries.
void mt7_ShellBase::create_GearPerkLBWindow()
{
    create_GearScreenWindow(EW_GEAR_PERK_LB);
}

void mt7_ShellBase::destroy_GearPerkLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_PERK_LB);
}

void mt7_ShellBase::create_GearFlawLBWindow()
{
    create_GearScreenWindow(EW_GEAR_FLAW_LB);
}

// The flaw items are cleared along with the window, so no separate clear call is needed
// beforehand.
void mt7_ShellBase::destroy_GearFlawLBWindow()
{
    destroy_GearScreenWindow(EW_GEAR_FLAW_LB);
}

void mt7_ShellBase::create_GearPerkFlawRatingWindow()
{
    create_GearScreenWindow(EW_GEAR_PF_RATING);
}

void mt7_ShellBase::destroy_GearPerkFlawRatingWindow()
{
    destroy_GearScreenWindow(EW_GEAR_PF_RATING);
}

// ---- the lists' items by name --------------------------------------------------------------------

int mt7_ShellBase::add_GearPopUpLBChassisGroupItems(const char *text, unsigned long *id)
{
    // The new item's id is for callers that want it; the fill functions above pass null in its
    // place. The result is whatever add_PopUpListItem returns.
    return add_PopUpListItem(id, EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP, EM_GEAR_LISTBOX_TEXT, text, nullptr);
}

// The item is identified by its text, so the caller must pass the same wording it was added with.
void mt7_ShellBase::remove_GearPopUpLBChassisGroupItems(const char *text)
{
    remove_PopUpListItem(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP, text);
}

void mt7_ShellBase::clear_GearPopUpLBChassisGroupItems()
{
    clear_PopUpListItems(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP);
}

int mt7_ShellBase::add_GearListBoxChassisItem(const char *text, unsigned long *id)
{
    return add_PopUpListItem(id, EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, EM_GEAR_LISTBOX_TEXT, text, nullptr);
}

void mt7_ShellBase::remove_GearListBoxChassisItem(const char *text)
{
    remove_PopUpListItem(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, text);
}

void mt7_ShellBase::clear_GearListBoxChassisItems()
{
    clear_PopUpListItems(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS);
}

int mt7_ShellBase::add_GearListBoxVariantItem(const char *text, unsigned long *id)
{
    return add_PopUpListItem(id, EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT, EM_GEAR_LISTBOX_TEXT, text, nullptr);
}

void mt7_ShellBase::remove_GearListBoxVariantItem(const char *text)
{
    remove_PopUpListItem(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT, text);
}

void mt7_ShellBase::clear_GearListBoxVariantItems()
{
    clear_PopUpListItems(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT);
}

// Hard point rows use an item layout of their own, unlike the three other pop-up lists, which
// share EM_GEAR_LISTBOX_TEXT.
int mt7_ShellBase::add_GearHardPointsPopUpListItem(const char *text, unsigned long *id)
{
    return add_PopUpListItem(id, EC_GEAR_POPUPLIST_HP_PL_HP, EM_GEAR_POPUPLIST_HP_ENTRY, text, nullptr);
}

void mt7_ShellBase::remove_GearHardPointsPopUpListItem(const char *text)
{
    remove_PopUpListItem(EC_GEAR_POPUPLIST_HP_PL_HP, text);
}

void mt7_ShellBase::clear_GearHardPointsPopUpListItems()
{
    clear_PopUpListItems(EC_GEAR_POPUPLIST_HP_PL_HP);
}

// The four weapon lists share one item layout and differ only in the control they address. An item
// added here bypasses the mission, geometry and size checks of fill_GearWeaponLBItems.
int mt7_ShellBase::add_GearWeaponProjectileLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_WPN_PROJECTILE_LB_LB, EM_GEAR_WPN_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearWeaponProjectileLBItems()
{
    clear_ListBoxItems(EC_GEAR_WPN_PROJECTILE_LB_LB);
}

int mt7_ShellBase::add_GearWeaponEnergyLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_WPN_ENERGY_LB_LB, EM_GEAR_WPN_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearWeaponEnergyLBItems()
{
    clear_ListBoxItems(EC_GEAR_WPN_ENERGY_LB_LB);
}

int mt7_ShellBase::add_GearWeaponIndirectLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_WPN_INDIRECT_LB_LB, EM_GEAR_WPN_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearWeaponIndirectLBItems()
{
    clear_ListBoxItems(EC_GEAR_WPN_INDIRECT_LB_LB);
}

int mt7_ShellBase::add_GearWeaponMissileLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_WPN_MISSILE_LB_LB, EM_GEAR_WPN_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearWeaponMissileLBItems()
{
    clear_ListBoxItems(EC_GEAR_WPN_MISSILE_LB_LB);
}

// Perks and flaws share one item layout. Text added here is not checked against the inventory, so
// the hidden key's exclusion applies only to the fill functions.
int mt7_ShellBase::add_GearPerksLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_PERK_LB_LB, EM_GEAR_PF_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearPerksLBItems()
{
    clear_ListBoxItems(EC_GEAR_PERK_LB_LB);
}

int mt7_ShellBase::add_GearFlawsLBItem(const char *text, unsigned long *id)
{
    return add_ListBoxItem(id, EC_GEAR_FLAW_LB_LB, EM_GEAR_PF_LB_ITEM, text, nullptr, 0);
}

void mt7_ShellBase::clear_GearFlawsLBItems()
{
    clear_ListBoxItems(EC_GEAR_FLAW_LB_LB);
}

// The sensor and fire-control lists show their description tables' rows,
// which their actions put there; nothing is added or removed by name.
int mt7_ShellBase::add_GearStructureSensorsLBItem(const char *, unsigned long *)
{
    // The id is not written, so a caller must not read it after this call.
    return -1;
}

void mt7_ShellBase::remove_GearStructureSensorsLBItem(const char *) {}

int mt7_ShellBase::add_GearStructureFireControlLBItem(const char *, unsigned long *)
{
    // As with the sensor list, the result is -1 whatever the text, and the id stays untouched.
    return -1;
}

void mt7_ShellBase::remove_GearStructureFireControlLBItem(const char *) {}

// The first argument passed on is the weapon class, which also selects the list: class 0 fills
// control 169. It must agree with the offset k used when the windows are built.
int mt7_ShellBase::fill_GearWeaponProjectileLBItems(long size, int vehicleClass)
{
    return fill_GearWeaponLBItems(0, size, vehicleClass);
}

// Class 1, list control 170.
int mt7_ShellBase::fill_GearWeaponEnergyLBItems(long size, int vehicleClass)
{
    return fill_GearWeaponLBItems(1, size, vehicleClass);
}

// Class 2, list control 171.
int mt7_ShellBase::fill_GearWeaponIndirectLBItems(long size, int vehicleClass)
{
    return fill_GearWeaponLBItems(2, size, vehicleClass);
}

// Class 3, list control 172, the highest class fill_GearWeaponLBItems accepts.
int mt7_ShellBase::fill_GearWeaponMissileLBItems(long size, int vehicleClass)
{
    return fill_GearWeaponLBItems(3, size, vehicleClass);
}
