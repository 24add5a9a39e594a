// Window creation dispatch: from a window number to the builder that makes
// it with its controls and actions, and to the destroyer that undoes it.
// Most windows are one generic builder with fixed numbers (the window's
// controls and the action slots that the tables give them); the pilot,
// briefing, squad, instant-action and gear screens have builders of their
// own. Every window of the tables is built; the one unused number is not a
// window.
#include <cstring>

#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/actions/mt7_uimactionbindings.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/screens/mt7_creditbox.h"
#include "shell/screens/mt7_moviewindow.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_shellui.h"
#include "shell/screens/mt7_window.h"

namespace {

// K_NONE must stay zero, because the static table in Table() starts zeroed: a window that no list
// names keeps this kind and falls to the default branch of create_Window and destroy_Window, which
// ask the per-screen tests.
enum Kind {
    K_NONE = 0,   // a window with a builder of its own screen, or no window
    K_BUTTON,
    K_TRIBUTTON,
    K_STATIC,
    K_STATIC_BLANK,   // the bottom bar's blanks: window type 0
    K_LISTBOX,
    K_POPUP,
    K_RANGER,
    K_TEXTS,
    K_SWITCHES,
    K_YESNO,
    K_OK,
    K_OWN,        // built here control by control
};

// In the shapes with controls, a is the first control. For one-control shapes b is the action
// slot. For a ranger b and c are the first and last label and d the slot. For texts b is the last
// text and c the parent. For switches b and c are the first and last radio and d the first slot.
// For a yes/no dialog b and c are the slots of yes and no, and for an ok dialog b is the slot of
// ok.
struct Entry {
    Kind kind;
    int a, b, c, d, e;   // the builder's numbers, by kind (see Build)
};

// Windows of one button. Only the window number is listed: Table() looks up the control and the
// slot, so a number added here needs a control that mt7_ControlWindow assigns to it.
const int kButtons[] = {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 23, 66, 67, 68, 69, 70,
                        71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
                        89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102};
const int kStatics[] = {5, 17, 21, 25, 27, 39, 43, 115, 153, 156, 159};
// Title strips drawn over the screen's background, see-through and blind to
// the mouse.
const int kTitleStatics[] = {EW_CHARACTER_LISTBOX_TITLE, EW_LN_BRF_VIDEO_TITLE, EW_LN_BRF_SUMMARY_TITLE,
                             EW_AWAY_SQUAD_TITLE};

// Asked only inside the K_STATIC case of create_Window, so a title strip gets its decoration only
// if its window also has that kind in the table.
bool IsTitleStatic(int window)
{
    for (int w : kTitleStatics)
        if (w == window)
            return true;
    return false;
}
const int kListBoxes[] = {48, 49, 57, 58, 59, 60, 63, 64, 147, 148};
const int kPopups[] = {50, 51, 52, 54};
// window, ranger, first label, last label, slot
const int kRangers[][5] = {{41, 91, 92, 95, 29},     {42, 96, 97, 100, 30},
                           {44, 102, 103, 106, 31},  {45, 107, 108, 111, 32},
                           {46, 112, 113, 116, 33},  {47, 117, 118, 121, 34},
                           {61, 173, 174, 177, 83},  {65, 183, 184, 187, 88},
                           {118, 240, 241, 246, 129}, {119, 247, 248, 251, 130},
                           {120, 252, 253, 257, 131}, {121, 258, 259, 262, 132},
                           {122, 263, 264, 266, 133}};
// window, first text, last text, parent
const int kTexts[][4] = {{123, 267, 267, -1}, {129, 293, 293, -1}, {130, 294, 294, -1},
                         {136, 320, 320, -1}, {149, 333, 333, -1}, {151, 336, 344, 335},
                         {185, 453, 453, -1}, {186, 454, 454, -1}, {187, 455, 455, -1},
                         {188, 456, 456, -1}, {189, 457, 457, -1}, {190, 458, 458, -1}};
// window, group, first radio, last radio, first slot
const int kSwitches[][5] = {{56, 164, 165, 168, 75}, {62, 178, 179, 180, 84}};
// window, first of pane/message/yes/no
const int kYesNo[][2] = {{191, 459}, {192, 463}, {200, 488}, {201, 492}, {203, 553}};
// window, first of pane/message/ok
const int kOk[][2] = {{193, 467}, {194, 470}, {195, 473}, {196, 476}, {197, 479}, {198, 482},
                      {199, 485}, {202, 550}, {205, 500}, {206, 503}, {207, 506}, {208, 509},
                      {209, 512}};
// Each window here needs a branch of its own in the K_OWN cases of both create_Window and
// destroy_Window. EW_DBRF_BODY is the one without a named test: it is what the final else stands
// for, so a new number without a branch would be built and destroyed as the debrief body.
const int kOwn[] = {EW_ESCAPE,
                    EW_MOVIE,
                    EW_DBRF_BODY,
                    EW_CREDIT_BOX,
                    EW_ESCAPE_SOUND_WINDOW,
                    EW_ESCAPE_GRAPHICS_WINDOW,
                    EW_DLG_BINDINGS_KEYS,
                    EW_BINDINGS_CONFIG_WINDOW,
                    EW_LOAD_WINDOW,
                    EW_SAVE_BINDINGS};

// The first control of a window (its one control for the one-control shapes).
int FirstControl(int window)
{
    // The scan goes upward, so the lowest control number of the window wins. That is the right one
    // for a one-control window, and the result is -1 when no control belongs to the window.
    for (int c = 0; c < ECONTROL_COUNT; ++c)
        if (mt7_ControlWindow(c) == window)
            return c;
    return -1;
}

// The action slot the tables give a control, -1 for none.
int SlotOf(int control)
{
    // Slots without a class name are passed over, so an empty slot is not taken for a match just
    // because its control field holds the same number. If several slots name the control, the
    // lowest is returned.
    for (int a = 0; a < EACTION_COUNT; ++a)
        if (g_Action_Slots[a].actionClass && g_Action_Slots[a].control == control)
            return a;
    return -1;
}

// Fills the table on the first call and hands out the same array afterwards, since FirstControl
// and SlotOf scan whole tables for every window. The lists are applied in order, so a number that
// stood in two of them would keep the entry of the later one.
const Entry *Table()
{
    static Entry table[EWINDOW_COUNT];
    static bool made = false;
    if (made)
        return table;
    made = true;
    for (int w : kButtons)
        table[w] = {K_BUTTON, FirstControl(w), SlotOf(FirstControl(w)), 0, 0, 0};
    table[40] = {K_TRIBUTTON, FirstControl(40), SlotOf(FirstControl(40)), 0, 0, 0};
    for (int w : kStatics)
        table[w] = {K_STATIC, FirstControl(w), 0, 0, 0, 0};
    // Relies on the blanks having consecutive window numbers, with the 5_x row directly after the
    // 6_x row. GroupOf still treats the two rows as separate groups.
    for (int w = EW_LOW_BLANK_6_1; w <= EW_LOW_BLANK_5_5; ++w)
        table[w] = {K_STATIC_BLANK, FirstControl(w), 0, 0, 0, 0};
    for (int w : kListBoxes)
        table[w] = {K_LISTBOX, FirstControl(w), SlotOf(FirstControl(w)), 0, 0, 0};
    for (int w : kPopups)
        table[w] = {K_POPUP, FirstControl(w), SlotOf(FirstControl(w)), 0, 0, 0};
    // Rows are copied as they stand: window 41 gets ranger control 91, labels 92 to 95 and slot
    // 29.
    for (auto &r : kRangers)
        table[r[0]] = {K_RANGER, r[1], r[2], r[3], r[4], 0};
    for (auto &t : kTexts)
        table[t[0]] = {K_TEXTS, t[1], t[2], t[3], 0, 0};
    for (auto &s : kSwitches)
        table[s[0]] = {K_SWITCHES, s[1], s[2], s[3], s[4], 0};
    // A dialog's controls are consecutive, so the row holds just the first. Window 191 starts at
    // 459: pane 459, message 460, yes 461, no 462, and the next dialog begins at 463. The slots
    // are looked up from the yes and no controls.
    for (auto &d : kYesNo)
        table[d[0]] = {K_YESNO, d[1], SlotOf(d[1] + 2), SlotOf(d[1] + 3), 0, 0};
    // Three consecutive controls here: window 193 has pane 467, message 468 and ok 469, so the
    // slot is that of the first control plus 2.
    for (auto &d : kOk)
        table[d[0]] = {K_OK, d[1], SlotOf(d[1] + 2), 0, 0, 0};
    for (int w : kOwn)
        table[w] = {K_OWN, 0, 0, 0, 0, 0};
    return table;
}

// Groups built and destroyed together: the blanks of the bottom bar, and
// each subtitle of the gear screen with its button (chassis, variant).
void GroupOf(int window, int *first, int *last)
{
    // Both bounds are inclusive and the members must be consecutive window numbers. A window
    // outside these ranges is a group of itself, so the callers can loop from first to last in
    // either case.
    static const int kGroups[][2] = {
        {EW_LOW_BLANK_6_1, EW_LOW_BLANK_6_6},
        {EW_LOW_BLANK_5_1, EW_LOW_BLANK_5_5},
        {EW_GEAR_SUBTITLE_CHASSIS, EW_GEAR_SUBTITLE_CHASSIS_BTN},
        {EW_GEAR_SUBTITLE_VARIANT, EW_GEAR_SUBTITLE_VARIANT_BTN},
    };
    *first = *last = window;
    for (const auto &group : kGroups)
        if (window >= group[0] && window <= group[1]) {
            *first = group[0];
            *last = group[1];
        }
}

}  // namespace

// The action a builder makes for a slot: the class the tables name, for the
// actions that exist; a placeholder that logs for the others.
ovu_Action *mt7_NewSlotAction(mt7_ShellBase *shell, int slot)
{
    // A slot of -1, which SlotOf gives for a control without an action, ends here as a null
    // action, as does a slot without a class name. The builders in create_Window are therefore
    // called with null for a control that has no action.
    if (slot < 0 || slot >= EACTION_COUNT || !g_Action_Slots[slot].actionClass)
        return nullptr;
    const char *name = g_Action_Slots[slot].actionClass;
    if (!std::strcmp(name, "mt7_uimActionBack"))
        return new mt7_uimActionBack(shell);
    if (!std::strcmp(name, "mt7_uimActionExit"))
        return new mt7_uimActionExit(shell);
    if (!std::strcmp(name, "mt7_uimActionOptionsButton"))
        return new mt7_uimActionOptionsButton(shell);
    if (!std::strcmp(name, "mt7_uimActionSplashAllSinglesButton"))
        return new mt7_uimActionSplashAllSinglesButton(shell);
    if (!std::strcmp(name, "mt7_uimActionSplashMultiPlayer"))
        return new mt7_uimActionSplashMultiPlayer(shell);
    if (!std::strcmp(name, "mt7_uimActionSplashCredit"))
        return new mt7_uimActionSplashCredit(shell);
    // From here on the factories are asked in turn. Each answers null for what it does not make,
    // and the first action returned is used, so the order decides if two factories know the same
    // name.
    if (ovu_Action *option = mt7_NewOptionAction(shell, name))
        return option;
    if (!std::strcmp(name, "ovu_Action"))
        return new ovu_Action();
    // The change-pilot and accept-pilot plates take clicks and do nothing.
    if (!std::strcmp(name, "mt7_uimAction"))
        return new mt7_uimAction(shell);
    if (ovu_Action *action = mt7_NewLaunchAction(shell, name))
        return action;
    if (ovu_Action *pilots = mt7_NewPilotScreenAction(shell, name))
        return pilots;
    if (ovu_Action *briefing = mt7_NewBriefingAction(shell, name, slot))
        return briefing;
    if (ovu_Action *instant = mt7_NewInstantActionAction(shell, name, slot))
        return instant;
    // This factory goes by the slot alone and not by the class name, so it can answer for a slot
    // whatever name the table gives it.
    if (ovu_Action *gear = mt7_NewGearScreenAction(shell, slot))
        return gear;
    if (ovu_Action *bindings = mt7_NewBindingsAction(shell, name))
        return bindings;
    // Every filled slot thus yields some action. The name goes along so that the placeholder can
    // say which class was asked for.
    return new mt7_uimActionNotYet(shell, name);
}

// Asking for one member of a group builds all members that do not exist yet. The cast turns a
// negative number into a huge unsigned one, so a single comparison rejects both ends of the range.
void mt7_ShellBase::create_Window(int window)
{
    // Without a screen nothing is built (and no action is made to be lost).
    if (static_cast<unsigned>(window) >= EWINDOW_COUNT || !Ready())
        return;
    int first, last;
    GroupOf(window, &first, &last);
    for (int w = first; w <= last; ++w) {
        if (m_windows && m_windows[w])
            continue;   // a group member already built
        // Gear screen windows are taken out before the table is read, so an entry for such a
        // window would have no effect. destroy_Window tests in the same order, which keeps the two
        // sides matched.
        if (IsGearScreenWindow(w)) {
            create_GearScreenWindow(w);
            continue;
        }
        const Entry &e = Table()[w];
        switch (e.kind) {
        // The slot is passed twice in effect: as a number, under which the action is filed and
        // later destroyed, and as the new action itself, which is made from that same number.
        case K_BUTTON:
            create_ButtonWindow(w, e.a, e.b, mt7_NewSlotAction(this, e.b));
            break;
        case K_TRIBUTTON:
            create_triButtonWindow(w, e.a, e.b, mt7_NewSlotAction(this, e.b));
            break;
        case K_STATIC:
            create_StaticWindow(w, e.a, 2);
            if (IsTitleStatic(w))
                DecorateTitleWindow(w);
            break;
        case K_STATIC_BLANK:
            create_StaticWindow(w, e.a, 0);
            break;
        case K_LISTBOX:
            create_ListBoxWindow(w, e.a, e.b, mt7_NewSlotAction(this, e.b));
            // The items go in after the list box has been created, because they need it to exist.
            // destroy_Window clears them in the reverse order.
            if (w == EW_IA_TERRAIN)
                fill_iaTerrainListBoxItems();
            break;
        case K_POPUP:
            create_PopupListWindow(w, e.a, e.b, mt7_NewSlotAction(this, e.b));
            break;
        case K_RANGER:
            create_RangerWindow(w, e.a, e.b, e.c, e.d, mt7_NewSlotAction(this, e.d));
            break;
        case K_TEXTS:
            create_StaticTextsWindow(w, e.a, e.b, e.c);
            break;
        case K_SWITCHES: {
            // The switch actions of the gear screens come with them.
            mt7_switchAction prototype(this, -1);
            // Radios and slots run in parallel, so the last slot is the first plus the distance
            // between the radios: window 56 has radios 165 to 168 and first slot 75, which gives
            // 75 + 168 - 165 = 78. The prototype is a local that dies at the end of this case, so
            // the builder may use it only during the call.
            create_SwitchGroupWindow(w, e.a, e.b, e.c, e.d, e.d + e.c - e.b, &prototype);
            break;
        }
        case K_YESNO:
            create_YesNoDialogWindow(w, e.a, e.a + 1, e.a + 2, e.a + 3, e.b, e.c,
                                     mt7_NewSlotAction(this, e.b), mt7_NewSlotAction(this, e.c));
            break;
        case K_OK:
            create_OkDialogWindow(w, e.a, e.a + 1, e.a + 2, e.b, mt7_NewSlotAction(this, e.b));
            break;
        case K_OWN:
            if (w == EW_ESCAPE)
                create_EscapeWindow();
            else if (w == EW_MOVIE)
                create_MovieWindow();
            else if (w == EW_CREDIT_BOX)
                create_CreditBoxWindow();
            else if (w == EW_ESCAPE_SOUND_WINDOW)
                create_SoundWindow();
            else if (w == EW_ESCAPE_GRAPHICS_WINDOW)
                create_GraphicsWindow();
            else if (w == EW_DLG_BINDINGS_KEYS)
                create_BindingsKeysWindow();
            else if (w == EW_BINDINGS_CONFIG_WINDOW)
                create_BindingsConfigListBoxWindow();
            else if (w == EW_LOAD_WINDOW)
                create_LoadWindow();
            else if (w == EW_SAVE_BINDINGS)
                create_SaveBindings();
            else
                create_DebriefBodyWindow();
            break;
        default:
            // Kind K_NONE ends up here. A number that none of the three screens claims is left
            // unbuilt without any message.
            if (IsPilotScreenWindow(w))
                create_PilotScreenWindow(w);
            else if (IsBriefingWindow(w))
                create_BriefingWindow(w);
            else if (IsInstantActionWindow(w))
                create_InstantActionWindow(w);
            break;
        }
    }
}

// Mirror of create_Window, with the same group rule: destroying one member takes the whole group
// down. There is no test here for whether the window exists; the destroyers defined below make
// that test themselves.
void mt7_ShellBase::destroy_Window(int window)
{
    if (static_cast<unsigned>(window) >= EWINDOW_COUNT)
        return;
    int first, last;
    GroupOf(window, &first, &last);
    for (int w = first; w <= last; ++w) {
        if (IsGearScreenWindow(w)) {
            destroy_GearScreenWindow(w);
            continue;
        }
        const Entry &e = Table()[w];
        switch (e.kind) {
        case K_BUTTON:
        case K_TRIBUTTON:
        case K_LISTBOX:
        case K_POPUP:
            // Items must be cleared while the list box is still there, so this comes before the
            // shared destroyer. That one serves all four kinds, as each is one window with one
            // control and one slot.
            if (w == EW_IA_TERRAIN)
                clear_iaTerrainListBoxItems();
            else if (w == EW_IA_MISSION)
                clear_iaMissionListBoxItems();
            destroy_ButtonWindow(w, e.a, e.b);
            break;
        case K_STATIC:
        case K_STATIC_BLANK:
            destroy_StaticWindow(w, e.a);
            break;
        case K_RANGER:
            destroy_RangerWindow(w, e.a, e.b, e.c, e.d);
            break;
        case K_TEXTS:
            destroy_StaticTextsWindow(w, e.a, e.b, e.c);
            break;
        case K_SWITCHES:
            // Must compute the same last slot as create_Window did, or some switch actions would
            // be left behind or foreign slots touched.
            destroy_SwitchGroupWindow(w, e.a, e.b, e.c, e.d, e.d + e.c - e.b);
            break;
        case K_YESNO:
            destroy_YesNoDialogWindow(w, e.a, e.a + 1, e.a + 2, e.a + 3, e.b, e.c);
            break;
        case K_OK:
            destroy_OkDialogWindow(w, e.a, e.a + 1, e.a + 2, e.b);
            break;
        case K_OWN:
            if (w == EW_ESCAPE)
                destroy_EscapeWindow();
            else if (w == EW_MOVIE)
                destroy_MovieWindow();
            else if (w == EW_CREDIT_BOX)
                destroy_CreditBoxWindow();
            else if (w == EW_ESCAPE_SOUND_WINDOW)
                destroy_SoundWindow();
            else if (w == EW_ESCAPE_GRAPHICS_WINDOW)
                destroy_GraphicsWindow();
            else if (w == EW_DLG_BINDINGS_KEYS)
                destroy_BindingsKeysWindow();
            else if (w == EW_BINDINGS_CONFIG_WINDOW)
                destroy_BindingsConfigListBoxWindow();
            else if (w == EW_LOAD_WINDOW)
                destroy_LoadWindow();
            else if (w == EW_SAVE_BINDINGS)
                destroy_SaveBindings();
            else
                destroy_DebriefBodyWindow();
            break;
        default:
            if (IsBriefingWindow(w))
                destroy_BriefingWindow(w);
            else if (IsInstantActionWindow(w))
                destroy_InstantActionWindow(w);
            else if (IsPilotScreenWindow(w))
                destroy_PilotScreenWindow(w);
            break;
        }
    }
}

// Builds a fixed set of windows ahead of use, behind a load screen, and hides each one it builds.
// A window that already exists is left as it is, shown or hidden.
void mt7_ShellBase::precreate_Windows()
{
    // The list has 25 entries, the number given to BeginLoadScreen below; change both together.
    // Positions run from 0 to 24.
    static const int kList[] = {1,   158, 159, 160, 161, 162, 163, 155, 185, 186, 187, 188, 189,
                                190, 73,  78,  79,  156, 153, 17,  19,  20,  18,  157, 154};
    BeginLoadScreen(25, false);
    int position = 0;
    for (int w : kList) {
        if (!DoesWindowExist(w)) {
            create_Window(w);
            UpdateLoadProgress(position);
            HideWindow(w);
        }
        // Counts skipped windows too, so the progress follows the place in the list and not the
        // number of windows built.
        ++position;
    }
    EndLoadScreen();
}

// ---- the core's own windows -------------------------------------------------------------------

void mt7_ShellBase::create_EscapeWindow()
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(EW_ESCAPE, 4, 1);
    window->SetStronglyModal(1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(EC_ESCAPE_BKGND, new ovu_Static(1, &err, ovu_UniqueId(), g_Control_LDL[EC_ESCAPE_BKGND].string()),
          window);
    // The five buttons are children of the background, not of the window, so the background has to
    // be stored first. Controls and slots are both counted up from their first number, so the two
    // enumerations must keep these five in the same order.
    for (int i = 0; i < 5; ++i) {
        int c = EC_ESCAPE_BKGND_SPLASH + i, slot = EA_ESCAPE_BKGND_SPLASH + i;
        ovu_Action *act = mt7_NewSlotAction(this, slot);
        Store(c, new mt7_MultiColorButton(&err, ovu_UniqueId(), g_Control_LDL[c].string(), nullptr, nullptr),
              m_controls[EC_ESCAPE_BKGND]);
        Attach(c, slot, act);
    }
}

void mt7_ShellBase::destroy_EscapeWindow()
{
    if (!Ready() || !m_windows[EW_ESCAPE])
        return;
    // The buttons go before the background that is their parent, and the window goes last. The -1
    // says that the background has no action slot.
    if (m_controls[EC_ESCAPE_BKGND]) {
        for (int i = 0; i < 5; ++i)
            DestroyControl(EC_ESCAPE_BKGND_SPLASH + i, EA_ESCAPE_BKGND_SPLASH + i);
        DestroyControl(EC_ESCAPE_BKGND, -1);
    }
    DestroyWindowEntry(EW_ESCAPE);
}

void mt7_ShellBase::create_MovieWindow()
{
    if (!Ready())
        return;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // MakeWindow is not used because this window needs a class of its own. Entering it in
    // m_windows and adding it to the UI are therefore done by hand here; without the entry
    // destroy_MovieWindow would take the window as not built and return.
    auto *window = new mt7_MovieWindow(&err, ovu_UniqueId(), g_Window_LDL[EW_MOVIE].string(), m_bpp, 3);
    m_windows[EW_MOVIE] = window;
    m_ui->GetUI()->AddChild(window);
    window->SetStronglyModal(1);
    window->SetShellBase(this);
    Store(EC_MOVIE_SCREEN, new ovu_Static(1, &err, ovu_UniqueId(), g_Control_LDL[EC_MOVIE_SCREEN].string()),
          window);
}

void mt7_ShellBase::destroy_MovieWindow()
{
    if (!Ready() || !m_windows[EW_MOVIE])
        return;
    DestroyControl(EC_MOVIE_SCREEN, -1);
    DestroyWindowEntry(EW_MOVIE);
}

// Reached through the final else of the K_OWN case. The text box is created without a callback and
// without an action slot, which is why its destroyer passes -1.
void mt7_ShellBase::create_DebriefBodyWindow()
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(EW_DBRF_BODY, 2, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(EC_DBRF_BODY_BODY,
          new ovu_TextBox(&err, ovu_UniqueId(), g_Control_LDL[EC_DBRF_BODY_BODY].string(), nullptr, nullptr),
          window);
}

void mt7_ShellBase::destroy_DebriefBodyWindow()
{
    if (!Ready() || !m_windows[EW_DBRF_BODY])
        return;
    DestroyControl(EC_DBRF_BODY_BODY, -1);
    DestroyWindowEntry(EW_DBRF_BODY);
}

// The credits: a box that pages through the credits text once an action
// gives it the text and starts it.
void mt7_ShellBase::create_CreditBoxWindow()
{
    // The box is only created here and stays idle: it has no text and its animation is off until
    // SetCreditFile and SetAnimate are called on it.
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(EW_CREDIT_BOX, 2, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(EC_CREDIT_BOX_CB,
          new mt7_CreditBox(&err, ovu_UniqueId(), g_Control_LDL[EC_CREDIT_BOX_CB].string(), nullptr, nullptr),
          window);
}

void mt7_ShellBase::destroy_CreditBoxWindow()
{
    if (!Ready() || !m_windows[EW_CREDIT_BOX])
        return;
    DestroyControl(EC_CREDIT_BOX_CB, -1);
    DestroyWindowEntry(EW_CREDIT_BOX);
}
