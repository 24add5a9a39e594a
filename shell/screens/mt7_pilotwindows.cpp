// The pilot screen's own windows: the pilot list, the statistics pop-up,
// the registration name field, the first chassis's picture, notes and
// pop-up list, and the squad screen's pilot biography; and the helpers that
// fill the pilot list and the chassis list from the game data. The list
// title and the chassis button are generic windows of the dispatch.
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const OVU_WINDOW_TYPE kPilotwindowsOrdinary = 2;
// A chassis offered to a new pilot has the role "r_single".
const int kRoleSingle = 1;

char *PilotWindowsControlName(int c)
{
    return g_Control_LDL[c].string();
}

// Builds a static from the layout of that control number. The new object is not yet stored
// anywhere: the caller must pass it to Store.
ovu_Static *NewStatic(int c)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    return new ovu_Static(1, &err, ovu_UniqueId(), PilotWindowsControlName(c));
}

}  // namespace

// These seven windows are the same ones the two switches below handle. A new pilot window needs an
// entry in all three places, or it is recognised here but not made, or made but not destroyed.
bool mt7_ShellBase::IsPilotScreenWindow(int window) const
{
    return window == EW_PILOT_BIO || window == EW_CHARACTER_LISTBOX || window == EW_CHARACTER_STATS || window == EW_CHARACTER_REGISTER ||
           window == EW_CHARACTER_INITCHASSIS_IMAGE || window == EW_CHARACTER_INITCHASSIS_NOTES ||
           window == EW_CHARACTER_INITCHASSIS_POPUPLIST;
}

// A window number from outside the group falls through to the default and does nothing.
void mt7_ShellBase::create_PilotScreenWindow(int window)
{
    switch (window) {
    case EW_PILOT_BIO: create_PilotBiographyWindow(); break;
    case EW_CHARACTER_LISTBOX: create_CharacterListBoxWindow(); break;
    case EW_CHARACTER_STATS: create_CharacterStatsWindow(); break;
    case EW_CHARACTER_REGISTER: create_CharacterRegisterWindow(); break;
    case EW_CHARACTER_INITCHASSIS_IMAGE: create_CharacterInitialChassisImage(); break;
    case EW_CHARACTER_INITCHASSIS_NOTES: create_CharacterInitialChassisNotes(); break;
    case EW_CHARACTER_INITCHASSIS_POPUPLIST: create_CharacterInitialChassisPopupList(); break;
    default: break;
    }
}

// Mirrors the creation switch. The methods it calls can be used in any order, because these
// windows do not contain one another.
void mt7_ShellBase::destroy_PilotScreenWindow(int window)
{
    switch (window) {
    case EW_PILOT_BIO: destroy_PilotBiographyWindow(); break;
    case EW_CHARACTER_LISTBOX: destroy_CharacterListBoxWindow(); break;
    case EW_CHARACTER_STATS: destroy_CharacterStatsWindow(); break;
    case EW_CHARACTER_REGISTER: destroy_CharacterRegisterWindow(); break;
    case EW_CHARACTER_INITCHASSIS_IMAGE: destroy_CharacterInitialChassisImage(); break;
    case EW_CHARACTER_INITCHASSIS_NOTES: destroy_CharacterInitialChassisNotes(); break;
    case EW_CHARACTER_INITCHASSIS_POPUPLIST: destroy_CharacterInitialChassisPopupList(); break;
    default: break;
    }
}

void mt7_ShellBase::create_CharacterListBoxWindow()
{
    // The second test makes a repeated call harmless; without it a new window would replace the
    // entry of the old one. The other creation methods here start the same way.
    if (!Ready() || m_windows[EW_CHARACTER_LISTBOX])
        return;
    // The list starts empty: unlike the chassis pop-up, its items come from a separate call to
    // fill_CharacterListBoxItems.
    create_ListBoxWindow(EW_CHARACTER_LISTBOX, EC_CHARACTER_LISTBOX_LB_NAME, EA_CHARACTER_LISTBOX_LB_NAME,
                         new mt7_chcActionSelect(this));
}

void mt7_ShellBase::destroy_CharacterListBoxWindow()
{
    if (!Ready() || !m_windows[EW_CHARACTER_LISTBOX])
        return;
    // The list owns no items: they go first.
    clear_CharacterListBoxItems();
    destroy_ListBoxWindow(EW_CHARACTER_LISTBOX, EC_CHARACTER_LISTBOX_LB_NAME, EA_CHARACTER_LISTBOX_LB_NAME);
}

void mt7_ShellBase::create_CharacterStatsWindow()
{
    if (!Ready() || m_windows[EW_CHARACTER_STATS])
        return;
    ovu_Window *window = MakeWindow(EW_CHARACTER_STATS, kPilotwindowsOrdinary, 0, true);
    window->SetWeaklyModal(1);
    // The background must be stored before the texts, which take it as their parent from the
    // control table.
    Store(EC_CHARACTER_STATS_BG, NewStatic(EC_CHARACTER_STATS_BG), window);
    // The texts ride on the background, so they move and hide with it; they
    // are static texts, so a layout's text background shows behind them.
    for (int c = EC_CHARACTER_STATS_BG_TITLE; c <= EC_CHARACTER_STATS_BG_SORTIES_VAL; ++c) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        // The loop makes all controls from the title to the sorties value, so a statistic placed
        // between them in the enumeration gets its text here and is destroyed below without
        // further code.
        Store(c, new mt7_StaticText(&err, ovu_UniqueId(), PilotWindowsControlName(c), nullptr),
              m_controls[EC_CHARACTER_STATS_BG]);
    }
    DecorateTitleWindow(EW_CHARACTER_STATS);
}

void mt7_ShellBase::destroy_CharacterStatsWindow()
{
    if (!Ready() || !m_windows[EW_CHARACTER_STATS])
        return;
    // Runs backwards through the texts and leaves the background for last, since it is their
    // parent.
    for (int c = EC_CHARACTER_STATS_BG_SORTIES_VAL; c >= EC_CHARACTER_STATS_BG_TITLE; --c)
        DestroyControl(c, -1);
    DestroyControl(EC_CHARACTER_STATS_BG, -1);
    DestroyWindowEntry(EW_CHARACTER_STATS);
}

void mt7_ShellBase::create_CharacterRegisterWindow()
{
    if (!Ready() || m_windows[EW_CHARACTER_REGISTER])
        return;
    ovu_Window *window = MakeWindow(EW_CHARACTER_REGISTER, kPilotwindowsOrdinary, 1);
    // The caption and the input field are both direct children of the window, so neither depends
    // on the other.
    Store(EC_CHARACTER_REGISTER_NAME, NewStatic(EC_CHARACTER_REGISTER_NAME), window);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(EC_CHARACTER_REGISTER_NAME_INPUT,
          new mt7_TextField(&err, ovu_UniqueId(), PilotWindowsControlName(EC_CHARACTER_REGISTER_NAME_INPUT), nullptr,
                            nullptr),
          window);
}

void mt7_ShellBase::destroy_CharacterRegisterWindow()
{
    if (!Ready() || !m_windows[EW_CHARACTER_REGISTER])
        return;
    // Slot 20 is the name field's, when anything ever put an action there.
    DestroyControl(EC_CHARACTER_REGISTER_NAME_INPUT, 20);
    // The caption has no action slot, hence the -1. The window entry goes last, after the controls
    // it holds.
    DestroyControl(EC_CHARACTER_REGISTER_NAME, -1);
    DestroyWindowEntry(EW_CHARACTER_REGISTER);
}

void mt7_ShellBase::create_CharacterInitialChassisImage()
{
    if (!Ready() || m_windows[EW_CHARACTER_INITCHASSIS_IMAGE])
        return;
    // This window is a single static, so the shared helper makes both the window and its control.
    create_StaticWindow(EW_CHARACTER_INITCHASSIS_IMAGE, EC_CHARACTER_INITCHASSIS_IMAGE_STATIC, kPilotwindowsOrdinary);
}

void mt7_ShellBase::destroy_CharacterInitialChassisImage()
{
    destroy_StaticWindow(EW_CHARACTER_INITCHASSIS_IMAGE, EC_CHARACTER_INITCHASSIS_IMAGE_STATIC);
}

void mt7_ShellBase::create_CharacterInitialChassisNotes()
{
    if (!Ready() || m_windows[EW_CHARACTER_INITCHASSIS_NOTES])
        return;
    ovu_Window *window = MakeWindow(EW_CHARACTER_INITCHASSIS_NOTES, kPilotwindowsOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // Only the text box is made here; the notes themselves are put in by other code.
    Store(EC_CHARACTER_INITCHASSIS_NOTES_TB,
          new ovu_TextBox(&err, ovu_UniqueId(), PilotWindowsControlName(EC_CHARACTER_INITCHASSIS_NOTES_TB), nullptr,
                          nullptr),
          window);
}

void mt7_ShellBase::create_PilotBiographyWindow()
{
    if (!Ready() || m_windows[EW_PILOT_BIO])
        return;
    ovu_Window *window = MakeWindow(EW_PILOT_BIO, kPilotwindowsOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // As with the chassis notes, the window starts with a text box that other code fills.
    Store(EC_PILOT_BIO_DISPLAY,
          new ovu_TextBox(&err, ovu_UniqueId(), PilotWindowsControlName(EC_PILOT_BIO_DISPLAY), nullptr, nullptr),
          window);
}

void mt7_ShellBase::destroy_PilotBiographyWindow()
{
    if (!Ready() || !m_windows[EW_PILOT_BIO])
        return;
    // The control goes before the window that is its parent.
    DestroyControl(EC_PILOT_BIO_DISPLAY, -1);
    DestroyWindowEntry(EW_PILOT_BIO);
}

void mt7_ShellBase::destroy_CharacterInitialChassisNotes()
{
    if (!Ready() || !m_windows[EW_CHARACTER_INITCHASSIS_NOTES])
        return;
    DestroyControl(EC_CHARACTER_INITCHASSIS_NOTES_TB, -1);
    DestroyWindowEntry(EW_CHARACTER_INITCHASSIS_NOTES);
}

void mt7_ShellBase::create_CharacterInitialChassisPopupList()
{
    if (!Ready() || m_windows[EW_CHARACTER_INITCHASSIS_POPUPLIST])
        return;
    const int slot = EA_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS;
    // The new action is handed over together with its slot number, and
    // destroy_CharacterInitialChassisPopupList passes the same slot again when it takes the window
    // down.
    create_PopupListWindow(EW_CHARACTER_INITCHASSIS_POPUPLIST, EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS,
                           slot, new mt7_chcActionChassisSelect(this));
    // Must follow the creation of the list, because items are added through its control number.
    // Without gear data the pop-up simply stays empty.
    fill_CharacterGearListBoxChassisItems();
}

void mt7_ShellBase::destroy_CharacterInitialChassisPopupList()
{
    if (!Ready() || !m_windows[EW_CHARACTER_INITCHASSIS_POPUPLIST])
        return;
    // The items go while the list control can still be found by its number.
    clear_CharacterGearListBoxChassisItems();
    destroy_PopupListWindow(EW_CHARACTER_INITCHASSIS_POPUPLIST, EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS,
                            EA_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS);
}

// ---- lists --------------------------------------------------------------------------------

int mt7_ShellBase::add_CharacterListBoxItem(const char *name, unsigned long *id)
{
    // Returns 0 when the item was added, which is what the fill loop counts. A caller that does
    // not need the item's id passes null, as that loop does.
    return add_ListBoxItem(id, EC_CHARACTER_LISTBOX_LB_NAME, EM_CHARACTER_LISTBOX_TEXT, name, nullptr, 0);
}

void mt7_ShellBase::remove_CharacterListBoxItem(const char *name)
{
    remove_ListBoxItem(EC_CHARACTER_LISTBOX_LB_NAME, name);
}

// Adds one item for each pilot of the loaded roster and returns how many were accepted: with three
// pilots and one failed add the result is 2. A result of 0 can mean an empty roster or no roster
// at all. The list is not cleared first, so a refill should follow clear_CharacterListBoxItems.
int mt7_ShellBase::fill_CharacterListBoxItems()
{
    if (!m_characters)
        return 0;
    int n = 0;
    const auto &nodes = m_characters->Inventory().Nodes();
    for (auto *l = nodes.GetHead(); l; l = l->next)
        if (add_CharacterListBoxItem(l->element->name.string(), nullptr) == 0)
            ++n;
    return n;
}

void mt7_ShellBase::clear_CharacterListBoxItems()
{
    clear_ListBoxItems(EC_CHARACTER_LISTBOX_LB_NAME);
}

int mt7_ShellBase::add_CharacterGearListBoxChassisItem(const char *name, unsigned long *id)
{
    // Follows the same convention as the pilot list: 0 for success, and an id that may be null.
    return add_PopUpListItem(id, EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS, EM_GEAR_LISTBOX_TEXT, name,
                             nullptr);
}

void mt7_ShellBase::remove_CharacterGearListBoxChassisItem(const char *name)
{
    remove_PopUpListItem(EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS, name);
}

// Offers only the chassis whose role is kRoleSingle and returns the number added. The role test
// stands first in the condition, so other chassis are never passed to the list: with ten chassis
// of which three have that role, the result is at most 3.
int mt7_ShellBase::fill_CharacterGearListBoxChassisItems()
{
    if (!m_gearConstruction)
        return 0;
    int n = 0;
    for (auto *l = m_gearConstruction->gearInventory.m_chassis.GetHead(); l; l = l->next)
        if (l->element->r == kRoleSingle &&
            add_CharacterGearListBoxChassisItem(l->element->name.c_str(), nullptr) == 0)
            ++n;
    return n;
}

void mt7_ShellBase::clear_CharacterGearListBoxChassisItems()
{
    clear_PopUpListItems(EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS);
}
