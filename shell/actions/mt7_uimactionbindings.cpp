/*
 * Runs the key bindings editor: it captures a new control for the selected row, marks clashes,
 * undoes changes, and loads and saves named sets. The bindings live in the shell's
 * mt7_BindingsConfig. A row is tied to its slot by its label, and a change is made on a copied
 * node that is handed back to the config. Actions call one another directly with a code: 3 and 4
 * for a switch going on and off, 2000 and 2001 for requests from this code. Setting a control here
 * can run its action again, so a shared EditorState holds the flags that stop this. Dialogs are
 * steps of the screen history, closed in reverse order.
 */
#include "shell/actions/mt7_uimactionbindings.h"

#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboardevent.h"
#include "common/core/ovu_mouseevent.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "host/sdl_keynames.h"
#include "host/win32_profile.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_bindingslistbox.h"
#include "shell/data/mt7_datafile.h"
#include "shell/screens/mt7_shellbase.h"
#include "util/vesk_paths.h"

namespace {

// The size of the buffer a control's name is built in; snprintf cuts what does not fit, and
// TranslateKey is told one less.
const int kUimactionbindingsTextSize = 261;
const int kCategories = 4;
// Entry i is the switch of category CATEGORY_MOVEMENT + i. The code converts both ways by that
// sum, so the order here must follow the category numbers.
const int kCategorySwitch[kCategories] = {
    EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT, EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD,
    EC_BINDINGS_CONFIG_WINDOW_BKGND_SQUAD_NETWORK, EC_BINDINGS_CONFIG_WINDOW_BKGND_MISC};
const int kBackgroundDialog = EB_GAME;
// Command names, compared without regard to case. These two bindings accept fewer kinds of input
// than the others; Capture holds the rules.
const char *const kReticleX = "Target ReticleX";
const char *const kReticleY = "Target ReticleY";

// What the editor keeps between its openings.
struct EditorState {
    // The label of the modifier binding pressed last. Capture stores it as the link of the next
    // key if a modifier is still held then, and clears it once a binding is assigned.
    std::string pendingModifier;
    // Mouse moves seen by Capture, by the kind MouseKind returns. They go back to zero when a
    // binding is assigned or when one of them has passed 3.
    int mouseCounters[3] = {};
    // Where the pointer was at the last mouse event, from which MouseKind measures the next move.
    int32_t lastMouseX = 0, lastMouseY = 0;
    // Whether the list holds that category's rows now. It keeps a switch that is put back on from
    // refilling the list and losing the player's place.
    bool shown[kCategories] = {};
    // The row and scroll position a category had when its switch went off, given back when it is
    // shown again.
    long savedRow[kCategories] = {};
    long savedScrollX[kCategories] = {}, savedScrollY[kCategories] = {};
    // The inversion the mouse Y switch stands for. A code 3 that arrives while this is true is
    // taken as a request to turn it off.
    bool invertMouseY = false;
    // Set while the editor itself moves a control, so that the control's
    // own notice is not taken for the player's.
    bool settingInvert = false;
    // Keeps the ranger's code 1 from storing a value that RowSelected has just put there.
    bool settingSensitivity = false;
    bool settingInvertMouseY = false;
    // Names such as "Joystick1", counted from 1, that are compared with the start of a binding's
    // control.
    std::vector<std::string> invalidJoysticks;
};

// One state for the whole process, made on first use. It outlives the action objects, many of
// which exist only for one call on the stack.
EditorState &BindingsState()
{
    static EditorState state;
    return state;
}

// Gives an empty string for a missing table or entry, so the result can go straight into snprintf
// or a std::string.
const char *String(mt7_ShellBase *shell, long index)
{
    ovu_StringTable *table = shell->GetStringTable();
    const char *s = table ? table->GetString(index) : nullptr;
    return s ? s : "";
}

ovu_Control *Ctl(mt7_ShellBase *shell, int c)
{
    return shell->GetControl(c);
}

// A control the shell does not have is passed over, so callers need no test of their own.
void ShowCtl(mt7_ShellBase *shell, int c, bool show)
{
    if (ovu_Control *control = Ctl(shell, c)) {
        if (show)
            control->Show();
        else
            control->Hide();
    }
}

void BindingsSetText(mt7_ShellBase *shell, int c, const char *text)
{
    if (ovu_Control *control = Ctl(shell, c))
        control->SetText(text, static_cast<unsigned long>(-1));
}

// Null both when the control is missing and when it is of another kind.
ovu_Switch *SwitchOf(mt7_ShellBase *shell, int c)
{
    return dynamic_cast<ovu_Switch *>(Ctl(shell, c));
}

// A missing switch reads as 0, the same as one that is off.
long StateOf(mt7_ShellBase *shell, int c)
{
    ovu_Switch *sw = SwitchOf(shell, c);
    return sw ? sw->GetState() : 0;
}

// This can bring the switch's own action into play. Callers that only want to display a state
// raise one of the flags of EditorState around it.
void BindingsSetSwitch(mt7_ShellBase *shell, int c, long state)
{
    if (ovu_Switch *sw = SwitchOf(shell, c))
        sw->SetState(state);
}

// Category switches normally have two states, off and on. A third, state 2, marks the category
// that holds the other side of a clash, and the count must be 3 before that state is set.
void SetNumStates(mt7_ShellBase *shell, int c, long count)
{
    if (ovu_Switch *sw = SwitchOf(shell, c))
        sw->SetNumStates(count);
}

mt7_bindingsListBox *List(mt7_ShellBase *shell)
{
    return dynamic_cast<mt7_bindingsListBox *>(Ctl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB));
}

// The text of the selected row of a list; null when none is selected.
const char *SelectedText(ovu_Control *control)
{
    // The text belongs to the list's item, so a caller that clears the list or closes its window
    // must copy it first.
    auto *list = dynamic_cast<ovu_ListBox *>(control);
    ovu_Item *item = list ? list->GetSelectedItem() : nullptr;
    return item ? item->GetText() : nullptr;
}

const char *SelectedLabel(mt7_ShellBase *shell)
{
    return SelectedText(List(shell));
}

bool BindingsSame(const astring &a, const char *b)
{
    return strcasecmp(mt7_Text(a), b) == 0;
}

// The binding whose label is the row's text, by walking the slots.
bool FindByLabel(mt7_BindingsConfig *config, const char *label, BindingsConfigNode *out)
{
    // The first slot with that label wins, so labels have to be unique. The result is a copy:
    // changing it does nothing until it goes back through the config.
    if (!config || !label)
        return false;
    for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT; ++k) {
        // Slots without a label are skipped, so an empty row text matches nothing.
        if (mt7_Text(config->Slot(k).displayName)[0] && BindingsSame(config->Slot(k).displayName, label)) {
            *out = config->Slot(k);
            return true;
        }
    }
    return false;
}

bool FindByCommand(mt7_BindingsConfig *config, const char *command, BindingsConfigNode *out)
{
    // FindBind searches by the fields set in the node and overwrites it with the match; 0 means
    // found. On failure the caller's node is left as it was.
    if (!config)
        return false;
    BindingsConfigNode node;
    node.command = command;
    if (config->FindBind(&node, FIND_COMMAND) != 0)
        return false;
    *out = node;
    return true;
}

bool SelectedIs(mt7_ShellBase *shell, const char *command)
{
    BindingsConfigNode node;
    // With no row selected the label is null, FindByLabel fails and the answer is false.
    return FindByLabel(shell->GetBindingsConfig(), SelectedLabel(shell), &node) && BindingsSame(node.command, command);
}

void Redraw(mt7_ShellBase *shell)
{
    if (ovu_Window *window = shell->GetWindow(EW_BINDINGS_CONFIG_WINDOW))
        window->ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

// Undoes the latest step of the screen history, whichever window that is. Code 3 is needed because
// Runs accepts no other.
void BindingsBack(mt7_ShellBase *shell)
{
    mt7_uimActionBack back(shell);
    back.Execute(nullptr, 3, 0);
}

// CheckButtons needs nothing but the shell, so a temporary action on the stack is enough to reach
// it.
void CheckAll(mt7_ShellBase *shell)
{
    mt7_uimActionBindingsConfig check(shell);
    check.CheckButtons();
}

// Clear and fill the list with the current category, keeping the selected
// row and the scroll position.
void RefreshList(mt7_ShellBase *shell)
{
    mt7_bindingsListBox *list = List(shell);
    if (!list)
        return;
    // Row and scroll position are read before the list is cleared, since they cannot be had from
    // it afterwards.
    const long row = list->GetSelectedItemIndex();
    ovu_Ranger *ranger = list->GetVerticalRanger();
    const long x = ranger ? ranger->GetValueX() : 0, y = ranger ? ranger->GetValueY() : 0;
    shell->clear_BindingsConfigListBoxItems();
    shell->fill_BindingsConfigListBoxItems(-1);
    // No selection (-1) becomes row 0, so a filled list is left with a row for the buttons to act
    // on.
    list->SelectItem(row < 0 ? 0L : row);
    // The ranger is fetched anew after the refill, and the scroll position is set last so that
    // selecting the row does not override it.
    if ((ranger = list->GetVerticalRanger()))
        ranger->SetValue(x, y);
}

// Makes the list wait for the next input. Capture calls it again after an input that settles
// nothing, such as a modifier alone, so that listening goes on.
void Arm(mt7_ShellBase *shell)
{
    if (mt7_bindingsListBox *list = List(shell)) {
        list->SetKeyboardFocus();
        list->PrimeBind();
    }
}

// Runs the bind switch's action without a click. Capture and Refuse pass 4 to put the switch back
// to off when listening ends.
void RunBindSwitch(mt7_ShellBase *shell, unsigned long action)
{
    mt7_uimActionBindingsConfigBindSwitch bind(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND);
    bind.Execute(Ctl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND), action, 0);
}

// Codes 2000 and 2001 make the switch display on or off without changing the binding.
void RunInvertSwitch(mt7_ShellBase *shell, unsigned long action)
{
    mt7_uimActionBindingsConfigInvertSwitch invert(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT);
    invert.Execute(Ctl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT), action, 0);
}

// Rejects the input: the error dialog opens, the bind switch goes off and the old binding stays.
// It returns nothing, so Capture can leave with it in one statement.
void Refuse(mt7_ShellBase *shell)
{
    mt7_ShowDialogBox(shell, EW_DLG_BINDINGS_ERROR, kBackgroundDialog);
    RunBindSwitch(shell, 4);
}

bool ModifierHeld()
{
    // Asks SDL for the modifiers held at this moment, not those of the event being handled.
    return (SDL_GetModState() & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) != 0;
}

std::string Upper(const char *text)
{
    std::string s = text;
    // The cast to unsigned char matters: toupper has no defined result for a negative char.
    for (char &c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

bool BindingsContains(const std::string &text, const char *part)
{
    // An empty part counts as not contained. std::string::find would report it at position 0, and
    // a missing string from the table would then match every name.
    return part[0] && text.find(part) != std::string::npos;
}

// The mouse input's kind: 0 and 1 a move along x and y, 3 to 7 the
// mouse's "Button 0" to "Button 4": the left button, the right one, the
// middle one, the wheel turned up and turned down (the order the
// simulation's mouse names them in).
int MouseKind(const ovu_MouseEvent *event)
{
    EditorState &s = BindingsState();
    int kind;
    // Buttons and wheel are tested before movement, so a click that also moved the pointer counts
    // as the click. Otherwise the larger distance decides: from (100, 100) to (104, 98) is 4
    // against 2, so kind 0. A tie also gives 0.
    if (event->lbutton)
        kind = 3;
    else if (event->rbutton)
        kind = 4;
    else if (event->mbutton)
        kind = 5;
    else if (event->wheelUp)
        kind = 6;
    else if (event->wheelDown)
        kind = 7;
    else
        kind = std::abs(event->x - s.lastMouseX) >= std::abs(event->y - s.lastMouseY) ? 0 : 1;
    // The position is kept for button events too, so the next move is measured from the place of
    // the click.
    s.lastMouseX = event->x;
    s.lastMouseY = event->y;
    return kind;
}

// The joysticks a bindings file names that are not connected.
void CheckJoysticks(mt7_ShellBase *shell, const char *path)
{
    EditorState &s = BindingsState();
    // The list describes one file only; names left from an earlier check would unbind the wrong
    // joysticks.
    s.invalidJoysticks.clear();
    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    // Reads Joystick0, Joystick1 and so on from the CUSTOM section and stops at the first missing
    // or empty one, so the numbers in the file must have no gap.
    for (int n = 0;; ++n) {
        char key[32], value[260];
        std::snprintf(key, sizeof key, "Joystick%d", n);
        GetPrivateProfileString("CUSTOM", key, "", value, sizeof value, path);
        if (!value[0])
            break;
        bool connected = false;
        // Names are compared without regard to case and over their first 40 characters only.
        for (const std::string &name : devices.deviceNames)
            connected = connected || strncasecmp(name.c_str(), value, 40) == 0;
        if (!connected) {
            // The file counts joysticks from 0 and the control names from 1: a missing Joystick0
            // is remembered as "Joystick1".
            std::snprintf(key, sizeof key, "Joystick%d", n + 1);
            s.invalidJoysticks.push_back(key);
        }
    }
    // One dialog stands for all the missing joysticks. Its OK unbinds them and its cancel leaves
    // the bindings alone; both read or clear the list built here.
    if (!s.invalidJoysticks.empty())
        mt7_ShowDialogBox(shell, EW_DLG_BINDINGS_RESET, kBackgroundDialog);
}

// The same check for a set given by name and kind. Without a config or a path for it nothing is
// checked.
void CheckJoysticks(mt7_ShellBase *shell, const char *name, long kind)
{
    mt7_BindingsConfig *config = shell->GetBindingsConfig();
    char path[mt7_BindingsConfig::BINDINGS_PATH_SIZE];
    if (config && config->BindingsConfigPath(path, name, kind) == 0)
        CheckJoysticks(shell, path);
}

// Whether the game keeps this control with this link for itself.
bool IsReserved(const mt7_BindingsConfig *config, const char *link, const char *control)
{
    // Link and control are judged as a pair, so the same key can be refused alone and accepted
    // with a modifier, or the other way round.
    BindingsConfigNode pair;
    pair.link = link;
    pair.control = control;
    return config->IsReservedBinding(&pair);
}

// Records the change of one binding and stores it, keeping the list's row.
void Assign(mt7_ShellBase *shell, const BindingsConfigNode &old, const char *control, const char *link)
{
    mt7_BindingsConfig *config = shell->GetBindingsConfig();
    // The undo entry is made while the slot still holds the old binding.
    config->AddUndo(mt7_Text(old.displayName));
    ShowCtl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, true);
    // A copy of the old node, so the command, label, category, inversion and sensitivity carry
    // over and only the control and its link change. The conflict starts at -1, which means none.
    BindingsConfigNode next = old;
    next.control = control;
    next.conflict = -1;
    next.link = link;
    // Takes both the old and the new node. The list is refilled after it so that the rows are
    // built from the stored result.
    config->AddConflict(old, next);
    RefreshList(shell);
}

// The capture of codes 103, 104, 105 and 5000 for the selected binding.
void Capture(mt7_ShellBase *shell, unsigned long action, unsigned long data)
{
    mt7_BindingsConfig *config = shell->GetBindingsConfig();
    BindingsConfigNode node;
    // data is a pointer passed as an integer: an event for the three input codes, a text for 5000.
    // Null data or a lost selection ends the capture with nothing changed.
    if (!data || !FindByLabel(config, SelectedLabel(shell), &node))
        return;
    EditorState &s = BindingsState();
    const bool reticle = BindingsSame(node.command, kReticleX) || BindingsSame(node.command, kReticleY);
    const bool reticleY = BindingsSame(node.command, kReticleY);
    char name[kUimactionbindingsTextSize] = {};
    // Set for a name picked in the keys dialog, which is stored as it stands instead of going
    // through TranslateKey.
    bool fromKeys = false;
    // A key takes the pending modifier as its link only while a modifier
    // is held; the reserved keys are judged on the link they would be
    // stored with, so a modifier let go before the key does not carry a
    // reserved key past the check.
    std::string link;
    switch (action) {
    case MT7_BINDINGS_KEY: {
        const auto *event = reinterpret_cast<const ovu_KeyboardEvent *>(data);
        static const char *const kModifiers[] = {"SHIFT", "SHIFT", "CTRL", "CTRL", "ALT", "ALT"};
        // The table is indexed by the distance from SDLK_RSHIFT, so it relies on SDL numbering
        // these six keys in a row, shift, ctrl and alt, each right before left. SDLK_LCTRL is 3
        // further on, which gives CTRL.
        if (event->key >= SDLK_RSHIFT && event->key <= SDLK_LALT) {
            BindingsConfigNode modifier;
            // A modifier is not bound by itself. The label of its binding is remembered and the
            // list is armed again to wait for the key that goes with it.
            if (FindByCommand(config, kModifiers[event->key - SDLK_RSHIFT], &modifier))
                s.pendingModifier = mt7_Text(modifier.displayName);
            Arm(shell);
            return;
        }
        const char *key = sdl_GetDirectXKeyName(static_cast<int>(event->key));
        std::snprintf(name, sizeof name, "%s", key ? key : "");
        if (ModifierHeld())
            link = s.pendingModifier;
        // A key without a name, a reserved key and a key meant for one of the reticle axes are all
        // refused in the same way.
        if (!name[0] || IsReserved(config, link.c_str(), name) || reticle)
            return Refuse(shell);
        break;
    }
    case MT7_BINDINGS_JOYSTICK: {
        const auto *event = reinterpret_cast<const ovu_JoystickEvent *>(data);
        const uint32_t kind = event->control;
        // The hat directions must be numbered up, right, down, left in a row: the offset from the
        // first one picks the label below.
        if (kind >= OVU_JOYSTICK_CONTROL_HAT_UP && kind <= OVU_JOYSTICK_CONTROL_HAT_LEFT) {
            if (reticle)
                return Refuse(shell);
            // The configuration's own label of the direction: the writer
            // finds the hat by it and files it under that direction, which
            // is the one the simulation then reacts to.
            const astring *labels[] = {&config->m_povUp, &config->m_povRight, &config->m_povDown, &config->m_povLeft};
            std::snprintf(name, sizeof name, "%s%u %s", String(shell, 19), event->joystick,
                          mt7_Text(*labels[kind - OVU_JOYSTICK_CONTROL_HAT_UP]));
            break;
        }
        // One byte longer than the event's name and zeroed, so the text is terminated even if the
        // name fills its whole field.
        char element[ovu_JoystickEvent::kNameSize + 1] = {};
        std::memcpy(element, event->name, ovu_JoystickEvent::kNameSize);
        // The element is cut at 200 characters, which leaves room in the buffer for the prefix and
        // the joystick's number.
        std::snprintf(name, sizeof name, "%s%u %.200s", String(shell, 19), event->joystick, element);
        // For a binding that is not an axis, controls 0 to 7 are ignored without an error and
        // listening goes on; the capture waits for another control.
        if (!node.axis && kind <= 7) {
            Arm(shell);
            return;
        }
        // The vertical reticle takes no joystick control but number 1.
        if (reticleY && kind != 1)
            return Refuse(shell);
        break;
    }
    case MT7_BINDINGS_MOUSE: {
        const auto *event = reinterpret_cast<const ovu_MouseEvent *>(data);
        // Limits how long mouse movement keeps the list listening. Four moves along one axis are
        // counted and armed again; the next mouse event clears the counters and returns without
        // arming.
        if (s.mouseCounters[0] > 3 || s.mouseCounters[1] > 3 || s.mouseCounters[2] > 3) {
            s.mouseCounters[0] = s.mouseCounters[1] = s.mouseCounters[2] = 0;
            return;
        }
        const int kind = MouseKind(event);
        // A move is never bound: it is counted and the capture goes on. Only kinds 3 to 7 get past
        // this point.
        if (kind <= 2) {
            ++s.mouseCounters[kind];
            Arm(shell);
            return;
        }
        char element[32];
        // Kind 3 becomes "Button 0" and kind 7, the wheel turned down, "Button 4".
        std::snprintf(element, sizeof element, "Button %d", kind - 3);
        std::snprintf(name, sizeof name, "%s %s", String(shell, 18), element);
        if (reticle)
            return Refuse(shell);
        break;
    }
    case 5000: {
        std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char *>(data));
        // Table strings 49 and 50 are looked for inside the chosen name, all in upper case so that
        // case does not matter.
        const std::string upper = Upper(name);
        const bool vertical = BindingsContains(upper, Upper(String(shell, 49)).c_str());
        const bool horizontal = BindingsContains(upper, Upper(String(shell, 50)).c_str());
        // The vertical reticle needs a name with string 49 in it. The horizontal one needs string
        // 50 and must not have string 49, so a name containing both fits only the vertical one.
        if (reticleY && !vertical)
            return Refuse(shell);
        if (BindingsSame(node.command, kReticleX) && (!horizontal || vertical))
            return Refuse(shell);
        // A key picked from the list comes without a modifier: the plain
        // keys the game keeps are refused here as when they are pressed.
        if (IsReserved(config, "", name))
            return Refuse(shell);
        fromKeys = true;
        break;
    }
    default: return;
    }
    // Rewrites the name in place, so what Assign stores is the translated form.
    if (!fromKeys)
        config->TranslateKey(name, kUimactionbindingsTextSize - 1);
    // link is a copy, so the pending modifier can be cleared before the assignment. Left standing,
    // it would join the next key captured while a modifier is held.
    s.pendingModifier.clear();
    Assign(shell, node, name, link.c_str());
    // Turns the bind switch off now that the input is stored. CheckAll then follows, because the
    // new control may have made or ended a clash.
    RunBindSwitch(shell, 4);
    CheckAll(shell);
    s.mouseCounters[0] = s.mouseCounters[1] = s.mouseCounters[2] = 0;
}

// A row of the binding list became the selected one.
void RowSelected(mt7_ShellBase *shell)
{
    mt7_bindingsListBox *list = List(shell);
    const char *label = SelectedLabel(shell);
    // A hidden list or a list without a selection has nothing to show, so the controls beside it
    // stay as they are.
    if (!list || list->IsHidden() || !label)
        return;
    CheckAll(shell);
    mt7_BindingsConfig *config = shell->GetBindingsConfig();
    BindingsConfigNode node;
    // The label is read again: CheckAll may turn on a category switch, which refills the list, and
    // the text fetched above would then belong to a row that is gone.
    if (!FindByLabel(config, SelectedLabel(shell), &node))
        return;
    const int invert = EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT;
    // invert holds two bits: 0x10 says the binding can be inverted and 0x01 that it is, so 0x11 is
    // inverted and 0x10 is not.
    const bool inverted = node.invert == 0x11;
    if (node.invert & 0x10) {
        ShowCtl(shell, invert, true);
        if ((StateOf(shell, invert) != 0) != inverted)
            RunInvertSwitch(shell, inverted ? 2000 : 2001);
    } else {
        // A binding that cannot be inverted hides the switch, and the switch is still set to off
        // so that it does not keep the state of the row before.
        ShowCtl(shell, invert, false);
        RunInvertSwitch(shell, 2001);
    }
    // A sensitivity of -1 or less means the binding has none; the sensitivity controls then
    // disappear as a group.
    const bool sensitive = node.sensitivity > -1.0f;
    // The loop counts from the command text to the high label, so the control numbers between them
    // must all belong to the sensitivity group.
    for (int c = EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_COMMAND_TEXT;
         c <= EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_HIGH; ++c)
        ShowCtl(shell, c, sensitive);
    if (sensitive) {
        // FindBind writes the mate over the partner, which starts as a copy of the node because
        // the search works from its fields. An axis with a mate shows both labels, as its
        // sensitivity is shared with it.
        BindingsConfigNode partner = node;
        char text[kUimactionbindingsTextSize * 2 + 4];
        if (config->IsAxis(node) && config->FindBind(&partner, FIND_MATE) == 0)
            std::snprintf(text, sizeof text, "%s / %s", mt7_Text(node.displayName), mt7_Text(partner.displayName));
        else
            std::snprintf(text, sizeof text, "%s", mt7_Text(node.displayName));
        BindingsSetText(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_COMMAND_TEXT, text);
        // Code 2000 only displays: the stored 0.5 puts the ranger at 50 and writes "50" beside it,
        // without storing anything.
        mt7_uimActionBindingsConfigSensitivity sensitivity(shell);
        sensitivity.Execute(Ctl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER), 2000,
                            static_cast<unsigned long>(static_cast<long>(node.sensitivity * 100.0f)));
    }
    Redraw(shell);
    // A mark left on a category that is not the clash's goes.
    BindingsConfigNode clash = node;
    // clash starts as the selected node and FindBind replaces it with the binding it clashes with.
    if (config->FindBind(&clash, FIND_CONFLICT_SLOT) == 0 && clash.category != node.category) {
        for (int i = 0; i < kCategories; ++i) {
            if (StateOf(shell, kCategorySwitch[i]) == 2 && CATEGORY_MOVEMENT + i != clash.category) {
                // The mark's third state is taken away along with the mark, so that a click on the
                // switch goes between off and on again.
                SetNumStates(shell, kCategorySwitch[i], 2);
                BindingsSetSwitch(shell, kCategorySwitch[i], 0);
                break;
            }
        }
    }
}

void UnbindMissingJoysticks(mt7_ShellBase *shell)
{
    mt7_BindingsConfig *config = shell->GetBindingsConfig();
    if (!config)
        return;
    for (const std::string &name : BindingsState().invalidJoysticks) {
        // All slots are gone through for each missing joystick, since one joystick can serve many
        // bindings. The node is a copy and takes effect with SetBind.
        for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT; ++k) {
            BindingsConfigNode node = config->Slot(k);
            if (!mt7_Text(node.displayName)[0] || strncasecmp(mt7_Text(node.control), name.c_str(), name.size()) != 0)
                continue;
            node.control = config->m_noControl;
            // Clears the inverted bit but keeps the one that allows inversion: 0x11 becomes 0x10.
            node.invert &= static_cast<unsigned char>(~0x01);
            node.conflict = -1;
            // A negative sensitivity marks a binding without one and is kept; the others go back
            // to the middle, shown as 50.
            if (node.sensitivity >= 0.0f)
                node.sensitivity = 0.5f;
            config->SetBind(node);
        }
    }
}

// Opening the load or save window over the editor. The editor stays shown
// under it (the window is strongly modal, so the editor takes no input
// meanwhile): hidden, it left the menu it was opened from to show through
// around the window and its overwrite dialog.
void OpenSetWindow(mt7_ShellBase *shell, int window, int list)
{
    // Each of the four history stacks gets one entry, so that a single Back undoes this step. The
    // background is repeated, and the null entries say that nothing was hidden or kept.
    mt7_uimAction::m_bgStack.Push(mt7_uimAction::m_bgStack.Top());
    shell->refresh_Background();
    mt7_uimAction::m_nontransitStack.Push(nullptr);
    mt7_uimAction::m_transitStack.Push(nullptr);
    shell->ShowWindow(window);
    shell->BringWindowToTop(window);
    // The new list belongs to m_newtransitStack once pushed; the current screen gets its own copy
    // of the window number below.
    auto *shown = new mt7_eWindowList();
    shown->AddTail(static_cast<EWINDOW>(window));
    mt7_uimAction::m_newtransitStack.Push(shown);
    mt7_uimAction::m_currentTransition.Flush();
    mt7_uimAction::m_currentTransition.AddTail(static_cast<EWINDOW>(window));
    shell->fill_LoadSaveListBoxItems(list);
    // Load starts disabled, and the list's code 1 enables it. This is done before the first row is
    // selected, so that a notice from that selection is not undone.
    if (window == EW_LOAD_WINDOW)
        if (ovu_Control *load = Ctl(shell, EC_LOAD_WINDOW_BKGND_LOAD))
            load->Enable(0, 1);
    if (auto *rows = dynamic_cast<ovu_ListBox *>(Ctl(shell, list)))
        rows->SelectItem(0L);
}

// Showing the editor again shows all its controls: those that follow the
// state are brought back in line.
void EditorBack(mt7_ShellBase *shell)
{
    // Undo is shown only while there is something to undo. RowSelected then brings back the
    // inversion and sensitivity controls that suit the selected row.
    ShowCtl(shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, !mt7_BindingsUndo().IsEmpty());
    RowSelected(shell);
    CheckAll(shell);
}

// Empties the window's list, closes the window and puts the editor in order, in that sequence.
// Callers that still need the text of a row must have copied it.
void LeaveSetWindow(mt7_ShellBase *shell, int list)
{
    shell->clear_LoadSaveListBoxItems(list);
    BindingsBack(shell);
    EditorBack(shell);
}

// The name typed in the save window; empty when none.
std::string SaveName(mt7_ShellBase *shell)
{
    // Returns a copy, so the name can still be used after the window is closed.
    ovu_Control *field = Ctl(shell, EC_SAVE_BINDINGS_BKGND_NAME_INPUT);
    return field ? std::string(field->GetText()) : std::string();
}

// The path the save window tests for an existing set of that name.
std::string OverwritePath(mt7_ShellBase *shell, const std::string &name)
{
    // The extension is written in lower case. No separator is put between the directory and the
    // name, so the directory has to end with its own.
    std::string ext = mt7_BindingsConfig::ASSET_TYPE_BINDINGS;
    for (char &c : ext)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return std::string(vesk_getprefpath()).substr(0, 260) + "/" +
           mt7_BindingSetDirectory(shell->GetOutput()).substr(0, 260) + name.substr(0, 260) + "." + ext;
}

}   // namespace

// Tells a category switch that has just gone off whether it must come back on: 1 when the other
// three are all off, or when one holds a clash mark and two are off. (0, 2, 0) gives 1; (0, 1, 0)
// gives 0 because another category has taken over.
long SetSelectState(long a, long b, long c)
{
    if (a == 0 && b == 0 && c == 0)
        return 1;
    const int twos = (a == 2) + (b == 2) + (c == 2), zeros = (a == 0) + (b == 0) + (c == 0);
    return twos == 1 && zeros == 2 ? 1 : 0;
}

// Drops the remembered rows, the flags and the pending input together, as if the editor had never
// been opened.
void mt7_uimActionBindingsConfig::ResetEditorState()
{
    BindingsState() = EditorState();
}

// ---- opening and the state of the buttons ------------------------------------------------------

void mt7_uimActionBindingsConfig::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    // Passing the top background again keeps the picture behind the editor as it was.
    mt7_ShowDialogBox(m_shell, EW_BINDINGS_CONFIG_WINDOW, m_bgStack.Top());
    // Reads the player's own bindings, the set that Accept writes, so changes left behind without
    // Accept are gone on the next opening.
    config->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF);
    m_shell->clear_BindingsConfigListBoxItems();
    m_shell->fill_BindingsConfigListBoxItems(-1);
    BindingsSetSwitch(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT, 1);
    for (int c : kCategorySwitch)
        SetNumStates(m_shell, c, 2);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, false);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, false);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT, false);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, false);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE, true);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT, true);
    // The stored setting is shown, not toggled.
    BindingsConfigNode reticleY;
    const bool inverted = FindByCommand(config, kReticleY, &reticleY) && reticleY.invert == 0x11;
    EditorState &s = BindingsState();
    s.invertMouseY = inverted;
    // The flag keeps the switch's action from storing the value that has just been read. The text
    // is set here because that action, being held off, will not set it: string 52 for inverted, 51
    // for not.
    s.settingInvertMouseY = true;
    BindingsSetSwitch(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y, inverted ? 1 : 0);
    s.settingInvertMouseY = false;
    BindingsSetText(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y, String(m_shell, inverted ? 52 : 51));
    if (mt7_bindingsListBox *list = List(m_shell))
        list->SelectItem(0L);
    // Comes last so that the warning about missing joysticks opens above the finished editor.
    CheckJoysticks(m_shell, "bindings", CATEGORY_BINDINGS_DEF);
}

// Brings the buttons and the category switches in line with the config. Call it after any change
// of a binding or of the selection; it changes no binding itself.
void mt7_uimActionBindingsConfig::CheckButtons()
{
    mt7_BindingsConfig *config = m_shell ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    // One clash in any category is enough. While it lasts, Save and Accept are hidden, so a set
    // with a clash cannot be stored from the editor's buttons.
    bool conflict = false;
    for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT && !conflict; ++k)
        conflict = config->Slot(k).conflict != -1;
    const char *label = SelectedLabel(m_shell);
    if (conflict) {
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE, false);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT, false);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT, true);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, false);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, false);
        BindingsConfigNode selected;
        bool found = false;
        // Looks only among the bindings that clash: a selected row without a clash shows the alert
        // but not the button or the text for clearing it.
        for (long k = 0; label && k < mt7_BindingsConfig::SLOT_COUNT && !found; ++k) {
            if (config->Slot(k).conflict != -1 && BindingsSame(config->Slot(k).displayName, label)) {
                selected = config->Slot(k);
                found = true;
            }
        }
        if (found) {
            ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, true);
            ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, true);
            // If the search fails, clash stays equal to the selected node, and the code below
            // takes the path for one category.
            BindingsConfigNode clash = selected;
            if (config->FindBind(&clash, FIND_CONFLICT_SLOT) == 0) {
                BindingsSetText(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, mt7_Text(clash.displayName));
                ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, true);
            }
            // The selected binding's own category is switched on. The range test matters because a
            // category outside the four would index past the table.
            const long own = selected.category - CATEGORY_MOVEMENT;
            if (own >= 0 && own < kCategories && StateOf(m_shell, kCategorySwitch[own]) != 1)
                BindingsSetSwitch(m_shell, kCategorySwitch[own], 1);
            const long other = clash.category - CATEGORY_MOVEMENT;
            if (clash.category != selected.category) {
                if (other >= 0 && other < kCategories && StateOf(m_shell, kCategorySwitch[other]) == 0) {
                    // The state count is raised to 3 first, as state 2 does not exist on a
                    // two-state switch. The mark shows which category the other binding is in.
                    SetNumStates(m_shell, kCategorySwitch[other], 3);
                    BindingsSetSwitch(m_shell, kCategorySwitch[other], 2);
                }
            } else {
                // Both bindings are in one category, so a mark left on another switch from an
                // earlier selection is taken off.
                for (int i = 0; i < kCategories; ++i) {
                    if (StateOf(m_shell, kCategorySwitch[i]) != 2)
                        continue;
                    if (i != other) {
                        SetNumStates(m_shell, kCategorySwitch[i], 2);
                        BindingsSetSwitch(m_shell, kCategorySwitch[i], 0);
                    }
                    break;
                }
            }
        }
    } else {
        // No clash is left anywhere, so the marks go and the switches return to two states.
        for (int c : kCategorySwitch) {
            if (StateOf(m_shell, c) == 2) {
                BindingsSetSwitch(m_shell, c, 0);
                SetNumStates(m_shell, c, 2);
            }
        }
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE, true);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT, true);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, false);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT, false);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, false);
    }
    // label is tested only for null here. Setting the switches above may have refilled the list,
    // so its text is not to be read any more.
    if (ovu_Control *clear = Ctl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED))
        clear->Enable(label ? 1 : 0, 1);
    Redraw(m_shell);
}

// ---- the category switches ---------------------------------------------------------------------

void mt7_uimActionBindingsConfigCategory::Execute(ovu_Control *, unsigned long action, unsigned long data)
{
    mt7_BindingsConfig *config = m_shell ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    EditorState &s = BindingsState();
    const int self = kCategorySwitch[m_index];
    if (action == 3 && data == 1) {
        // A switch that carried a clash mark goes back to two states once it is the active one.
        SetNumStates(m_shell, self, 2);
        // Turning the others off runs their code 4, which saves their row and scroll position
        // before the list is refilled below.
        for (int c : kCategorySwitch)
            if (c != self)
                BindingsSetSwitch(m_shell, c, 0);
        // Skipped when the list already has these rows, as when code 4 puts the switch back on;
        // the selection then stays. The category is set before the fill, which is called without
        // one of its own.
        if (!s.shown[m_index]) {
            config->m_category = CATEGORY_MOVEMENT + m_index;
            m_shell->clear_BindingsConfigListBoxItems();
            m_shell->fill_BindingsConfigListBoxItems(-1);
            if (mt7_bindingsListBox *list = List(m_shell)) {
                list->SelectItem(s.savedRow[m_index]);
                if (ovu_Ranger *ranger = list->GetVerticalRanger())
                    ranger->SetValue(s.savedScrollX[m_index], s.savedScrollY[m_index]);
            }
        }
        s.shown[m_index] = true;
    } else if (action == 3 && data == 2) {
        SetNumStates(m_shell, self, 2);
        // Only one switch carries the mark at a time; an older mark is removed when a new one is
        // set.
        for (int c : kCategorySwitch)
            if (c != self && StateOf(m_shell, c) == 2)
                BindingsSetSwitch(m_shell, c, 0);
    } else if (action == 4) {
        // Saved only if the list shows this category; otherwise the row and scroll position of
        // another category would be stored under this one.
        if (s.shown[m_index]) {
            if (mt7_bindingsListBox *list = List(m_shell)) {
                const long row = list->GetSelectedItemIndex();
                s.savedRow[m_index] = row < 0 ? 0 : row;
                if (ovu_Ranger *ranger = list->GetVerticalRanger()) {
                    s.savedScrollX[m_index] = ranger->GetValueX();
                    s.savedScrollY[m_index] = ranger->GetValueY();
                }
            }
        }
        // The switch itself is one of the four in the table, so exactly three states are
        // collected.
        long others[3], n = 0;
        for (int c : kCategorySwitch)
            if (c != self)
                others[n++] = StateOf(m_shell, c);
        // One category stays on at all times: a click on the active switch finds no other on and
        // turns it back on. When another has taken over, shown is cleared so that the next return
        // refills the list.
        if (SetSelectState(others[0], others[1], others[2]) == 1)
            BindingsSetSwitch(m_shell, self, 1);
        else
            s.shown[m_index] = false;
    }
}

// ---- the list and the capture ------------------------------------------------------------------

void mt7_uimActionBindingsConfigListBox::Execute(ovu_Control *, unsigned long action, unsigned long data)
{
    if (!m_shell || !m_shell->GetBindingsConfig())
        return;
    switch (action) {
    case 1: RowSelected(m_shell); break;
    case MT7_BINDINGS_PRIMED:
        // The switch's code 3 arms the list, and an armed list reports here. Testing for off keeps
        // the two from setting each other off again and again.
        if (StateOf(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND) == 0)
            BindingsSetSwitch(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND, 1);
        break;
    case MT7_BINDINGS_KEY:
    case MT7_BINDINGS_JOYSTICK:
    case MT7_BINDINGS_MOUSE:
    // Code 5000 comes from the keys dialog and carries a name instead of an event.
    case 5000: Capture(m_shell, action, data); break;
    default: break;
    }
}

void mt7_uimActionBindingsConfigBindSwitch::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    mt7_bindingsListBox *list = List(m_shell);
    if (action == 3) {
        // Without a list or a selected row there is nothing to bind, so the list is not armed. A
        // row of 0 or more also proves that the list pointer is good.
        const long row = list ? list->GetSelectedItemIndex() : -1;
        if (row >= 0) {
            Arm(m_shell);
            list->SelectItem(row);
        }
    } else if (action == 4 && StateOf(m_shell, m_control) != 0) {
        BindingsSetSwitch(m_shell, m_control, 0);
    }
}

// ---- buttons ----------------------------------------------------------------------------------

void mt7_uimActionBindingsConfigMainMenu::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    // The editor closes without saving. The undo entries are dropped because they refer to this
    // session's changes.
    config->FlushUndo();
    BindingsBack(m_shell);
}

void mt7_uimActionBindingsConfigAccept::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    // Written under the name and kind that the opening action loads, so the next opening starts
    // from these bindings.
    config->SaveBindingsConfig("bindings", mt7_BindingsConfig::ASSET_TYPE_BINDINGS_DEF);
    config->FlushUndo();
    BindingsBack(m_shell);
}

void mt7_uimActionBindingsConfigUndo::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    // Read before the undo, which may take the last entry away. Without an entry, restored holds
    // no binding to look up.
    const bool had = !mt7_BindingsUndo().IsEmpty();
    BindingsConfigNode restored;
    // Returns how many entries are left, which decides whether the button stays.
    const int left = config->Undo(&restored);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, left > 0);
    BindingsConfigNode slot;
    if (had && FindByLabel(config, mt7_Text(restored.displayName), &slot)) {
        // Turns to the category of the restored binding so that the change can be seen, then
        // refills the list in case that category was already shown.
        const long i = slot.category - CATEGORY_MOVEMENT;
        if (i >= 0 && i < kCategories)
            BindingsSetSwitch(m_shell, kCategorySwitch[i], 1);
    }
    RefreshList(m_shell);
    CheckAll(m_shell);
}

void mt7_uimActionBindingsConfigClearConflict::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    BindingsConfigNode node;
    // No selected row means no clash to resolve; the button is hidden until a selection brings it
    // back.
    if (!FindByLabel(config, SelectedLabel(m_shell), &node)) {
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, false);
        Redraw(m_shell);
        return;
    }
    // The list is refilled and CheckAll runs afterwards, so Save and Accept come back if this was
    // the last clash.
    config->ResolveConflict(node);
    RefreshList(m_shell);
    if (mt7_bindingsListBox *list = List(m_shell))
        list->SetKeyboardFocus();
    CheckAll(m_shell);
}

void mt7_uimActionBindingsConfigClearSelected::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    BindingsConfigNode node;
    if (!FindByLabel(config, SelectedLabel(m_shell), &node)) {
        if (ovu_Control *clear = Ctl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED))
            clear->Enable(0, 1);
        return;
    }
    // Clearing is an assignment of the "no control" text with an empty link, so it can be undone
    // like any other change.
    Assign(m_shell, node, mt7_Text(config->m_noControl), "");
    CheckAll(m_shell);
}

void mt7_uimActionBindingsConfigClearAll::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Pressing the button clears, not releasing it.
    mt7_BindingsConfig *config = m_shell && action == 1 ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    config->ClearAll();
    RefreshList(m_shell);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, true);
    CheckAll(m_shell);
}

void mt7_uimActionBindingsConfigResetDefault::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    config->SetDefaults();
    // Every slot may have changed, so the whole list is rebuilt. RefreshList keeps the row and
    // scroll position.
    RefreshList(m_shell);
    ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, true);
    CheckAll(m_shell);
}

// ---- inversion and sensitivity -----------------------------------------------------------------

void mt7_uimActionBindingsConfigInvertMouseY::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    EditorState &s = BindingsState();
    mt7_BindingsConfig *config = m_shell ? m_shell->GetBindingsConfig() : nullptr;
    // Ignores the notice caused by the opening action, which only displays the stored setting.
    if (!config || s.settingInvertMouseY || (action != 3 && action != 4))
        return;
    const int radio = EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y;
    // A press while inversion is on means off. Setting the switch to 0 leads to code 4, which does
    // the storing, so this call ends here.
    if (action == 3 && s.invertMouseY) {
        BindingsSetSwitch(m_shell, radio, 0);
        return;
    }
    BindingsConfigNode reticleY;
    if (FindByCommand(config, kReticleY, &reticleY)) {
        // 0x11 is inverted and 0x10 is not; the bit that allows inversion stays in both.
        reticleY.invert = action == 3 ? 0x11 : 0x10;
        config->SetBind(reticleY);
    }
    s.invertMouseY = action == 3;
    BindingsSetText(m_shell, radio, String(m_shell, action == 3 ? 52 : 51));
    // If the reticle's Y row is selected, the invert switch beside the list shows the same setting
    // and has to follow. It is run only when it differs, with a code that displays without
    // storing.
    const bool invertOn = StateOf(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT) != 0;
    if (SelectedIs(m_shell, kReticleY) && invertOn != (action == 3))
        RunInvertSwitch(m_shell, action == 3 ? 2000 : 2001);
    Redraw(m_shell);
}

void mt7_uimActionBindingsConfigInvertSwitch::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    EditorState &s = BindingsState();
    mt7_BindingsConfig *config = m_shell ? m_shell->GetBindingsConfig() : nullptr;
    if (!config || s.settingInvert)
        return;
    const int radio = EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT;
    const int mouseY = EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y;
    // Requests to display a state, with 2000 for on. The flag holds off the switch's own notice,
    // which would otherwise store the value and add an undo entry for a mere change of selection.
    if (action == 2000 || action == 2001) {
        s.settingInvert = true;
        BindingsSetSwitch(m_shell, radio, action == 2000 ? 1 : 0);
        s.settingInvert = false;
        BindingsSetText(m_shell, radio, String(m_shell, action == 2000 ? 30 : 31));
        Redraw(m_shell);
        return;
    }
    BindingsConfigNode node;
    if ((action != 3 && action != 4) || !FindByLabel(config, SelectedLabel(m_shell), &node))
        return;
    const bool inverted = node.invert == 0x11;
    const bool reticleY = BindingsSame(node.command, kReticleY);
    if (action == 3) {
        if (!inverted) {
            // The undo entry takes the node before its invert field is changed.
            config->AddUndo(node);
            ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, true);
            node.invert = 0x11;
            config->SetBind(node);
            BindingsSetText(m_shell, radio, String(m_shell, 30));
            Redraw(m_shell);
            // The mouse Y switch stands for the same binding, so it follows, but only if it is not
            // already on.
            if (reticleY && StateOf(m_shell, mouseY) == 0)
                BindingsSetSwitch(m_shell, mouseY, 1);
        } else if (StateOf(m_shell, radio) != 0) {
            // A press while already inverted means off: the switch is set to 0 and the code 4 that
            // follows does the storing.
            BindingsSetSwitch(m_shell, radio, 0);
        }
    } else if (inverted) {
        // A code 4 for a binding that is not inverted does nothing, so no empty undo entry is
        // made.
        config->AddUndo(node);
        ShowCtl(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, true);
        node.invert = 0x10;
        // Stored before the switch is set to 0: a code 4 sent by that finds the binding no longer
        // inverted and ends.
        config->SetBind(node);
        BindingsSetSwitch(m_shell, radio, 0);
        BindingsSetText(m_shell, radio, String(m_shell, 31));
        Redraw(m_shell);
        if (reticleY && StateOf(m_shell, mouseY) != 0)
            BindingsSetSwitch(m_shell, mouseY, 0);
    }
}

void mt7_uimActionBindingsConfigSensitivity::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    EditorState &s = BindingsState();
    mt7_BindingsConfig *config = m_shell ? m_shell->GetBindingsConfig() : nullptr;
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (!config || !ranger)
        return;
    char text[32];
    // Shows a stored value: data is the percentage. The flag keeps the ranger's code 1 from
    // writing it back.
    if (action == 2000) {
        s.settingSensitivity = true;
        ranger->SetValue(static_cast<long>(data), ranger->GetValueY());
        s.settingSensitivity = false;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<long>(data)));
        BindingsSetText(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_VALUE, text);
        return;
    }
    BindingsConfigNode node;
    if (action != 1 || s.settingSensitivity || !FindByLabel(config, SelectedLabel(m_shell), &node))
        return;
    const long value = ranger->GetValueX();
    // The ranger counts in hundredths: 75 is stored as 0.75.
    node.sensitivity = static_cast<float>(value) / 100.0f;
    config->SetBind(node);
    BindingsConfigNode partner = node;
    // The two axes of a pair share one sensitivity, so the mate gets the same value and is stored
    // as well.
    if (config->IsAxis(node) && config->FindBind(&partner, FIND_MATE) == 0) {
        partner.sensitivity = node.sensitivity;
        config->SetBind(partner);
    }
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    BindingsSetText(m_shell, EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_VALUE, text);
}

// ---- the keys dialog ---------------------------------------------------------------------------

void mt7_uimActionBindingsConfigBindingsKeys::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    mt7_ShowDialogBox(m_shell, EW_DLG_BINDINGS_KEYS, kBackgroundDialog);
    // OK is hidden because choosing a row is enough: the list's action runs the OK action itself.
    ShowCtl(m_shell, EC_DLG_BINDINGS_KEYS_PANE_OK, false);
}

void mt7_uimActionBindingsKeysListBox::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell || action != 1)
        return;
    mt7_uimActionBindingsKeysOk ok(m_shell);
    ok.Execute(Ctl(m_shell, EC_DLG_BINDINGS_KEYS_PANE_OK), 3, 0);
}

void mt7_uimActionBindingsKeysOk::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    const char *row = SelectedText(Ctl(m_shell, EC_DLG_BINDINGS_KEYS_PANE_LISTBOX));
    // A copy: closing the dialog may redraw the list the text belongs to.
    const std::string name = row ? row : "";
    // The dialog is closed before the name is captured. Capture may open the error dialog, and a
    // Back after that would close the error instead of this window.
    BindingsBack(m_shell);
    if (!row)
        return;
    mt7_uimActionBindingsConfigListBox list(m_shell);
    // The name travels as a pointer in the data argument. It stays valid because name lives until
    // Execute returns and Capture copies it.
    list.Execute(List(m_shell), 5000, reinterpret_cast<unsigned long>(name.c_str()));
}

void mt7_uimActionBindingsKeysCancel::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action))
        BindingsBack(m_shell);
}

// ---- joysticks that are not connected ----------------------------------------------------------

void mt7_uimActionOkBindingsReset::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Unbinds first so that the refilled list shows the change, and empties the remembered names
    // only after they have been used.
    UnbindMissingJoysticks(m_shell);
    m_shell->clear_BindingsConfigListBoxItems();
    m_shell->fill_BindingsConfigListBoxItems(-1);
    BindingsBack(m_shell);
    BindingsState().invalidJoysticks.clear();
}

void mt7_uimActionCancelBindingsReset::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // The bindings keep their missing joysticks; only the record of them is dropped.
    BindingsBack(m_shell);
    BindingsState().invalidJoysticks.clear();
}

// The conflict text and the alert are for display: CheckButtons shows and hides them, and a click
// does nothing.
void mt7_uimActionBindingsConfigConflictText::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionBindingsConfigConflictAlert::Execute(ovu_Control *, unsigned long, unsigned long) {}

// ---- binding sets ------------------------------------------------------------------------------

void mt7_uimActionBindingsConfigSave::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Code that runs after this finds the save window on top of the history, which is what its
    // cancel and save actions take off again.
    OpenSetWindow(m_shell, EW_SAVE_BINDINGS, EC_SAVE_BINDINGS_BKGND_LISTBOX);
    // The player names the set: the keys go to the name field at once.
    if (ovu_Control *name = Ctl(m_shell, EC_SAVE_BINDINGS_BKGND_NAME_INPUT))
        name->SetKeyboardFocus();
}

void mt7_uimActionBindingsConfigLoad::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action))
        OpenSetWindow(m_shell, EW_LOAD_WINDOW, EC_LOAD_WINDOW_BKGND_LISTBOX);
}

void mt7_uimActionLoadWindowListBox::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    // Code 1 enables Load now that a row is chosen; code 2 loads the row at once, as if Load had
    // been pressed.
    if (action == 1) {
        if (ovu_Control *load = Ctl(m_shell, EC_LOAD_WINDOW_BKGND_LOAD))
            load->Enable(1, 1);
    } else if (action == 2) {
        mt7_uimActionLoadWindowLoad load(m_shell);
        load.Execute(Ctl(m_shell, EC_LOAD_WINDOW_BKGND_LOAD), 3, 0);
    }
}

void mt7_uimActionLoadWindowLoad::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    mt7_BindingsConfig *config = Runs(action) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    const char *row = SelectedText(Ctl(m_shell, EC_LOAD_WINDOW_BKGND_LISTBOX));
    // Copied because leaving the window clears the list the text belongs to. After that, row
    // serves only as a mark that something was chosen.
    const std::string name = row ? row : "";
    if (row) {
        // The editor's row and scroll position are taken before the load and given back after the
        // refill, so the player stays at the same place.
        mt7_bindingsListBox *list = List(m_shell);
        const long selected = list ? list->GetSelectedItemIndex() : -1;
        ovu_Ranger *ranger = list ? list->GetVerticalRanger() : nullptr;
        const long x = ranger ? ranger->GetValueX() : 0, y = ranger ? ranger->GetValueY() : 0;
        config->LoadBindingsConfig(name.c_str(), -1);
        m_shell->clear_BindingsConfigListBoxItems();
        m_shell->fill_BindingsConfigListBoxItems(-1);
        if (list) {
            list->SelectItem(selected < 0 ? 0L : selected);
            if ((ranger = list->GetVerticalRanger()))
                ranger->SetValue(x, y);
        }
    }
    LeaveSetWindow(m_shell, EC_LOAD_WINDOW_BKGND_LISTBOX);
    // Checked after the window has closed. Opened earlier, the warning would be the newest step of
    // the history and the Back above would close it instead.
    if (row)
        CheckJoysticks(m_shell, name.c_str(), -1);
}

void mt7_uimActionLoadWindowCancel::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action))
        LeaveSetWindow(m_shell, EC_LOAD_WINDOW_BKGND_LISTBOX);
}

void mt7_uimActionSaveBindingsListBox::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell)
        return;
    // Code 1 copies the chosen set's name into the field, where it can still be changed; code 2
    // saves under the name in the field at once.
    if (action == 1) {
        if (const char *row = SelectedText(control))
            BindingsSetText(m_shell, EC_SAVE_BINDINGS_BKGND_NAME_INPUT, row);
    } else if (action == 2) {
        mt7_uimActionSaveBindingsSave save(m_shell);
        save.Execute(Ctl(m_shell, EC_SAVE_BINDINGS_BKGND_SAVE), 3, 0);
    }
}

void mt7_uimActionSaveBindingsSave::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Code 3 is the Save button. Code 2000 comes from the overwrite dialog's Yes and skips the
    // test for an existing file.
    mt7_BindingsConfig *config = m_shell && (action == 3 || action == 2000) ? m_shell->GetBindingsConfig() : nullptr;
    if (!config)
        return;
    const std::string name = SaveName(m_shell);
    if (action == 2000) {
        if (!name.empty())
            config->SaveBindingsConfig(name.c_str(), mt7_BindingsConfig::ASSET_TYPE_BINDINGS);
        LeaveSetWindow(m_shell, EC_SAVE_BINDINGS_BKGND_LISTBOX);
        return;
    }
    // Without a name nothing is saved and the window stays open.
    if (name.empty())
        return;
    // A name that is not a plain file name is never made into a path; the
    // save refuses it and the window stays.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return;
    // O_CREAT with O_EXCL tests and creates in one step: an existing file fails with EEXIST and
    // the player is asked. A new name leaves an empty file behind, which is closed before the
    // save. Other errors fall through to the save.
    const int fd = open(OverwritePath(m_shell, name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (fd < 0 && errno == EEXIST) {
        mt7_ShowDialogBox(m_shell, EW_DLG_OVERWRITE_BINDINGS, kBackgroundDialog);
        return;
    }
    if (fd >= 0)
        close(fd);
    config->SaveBindingsConfig(name.c_str(), mt7_BindingsConfig::ASSET_TYPE_BINDINGS);
    LeaveSetWindow(m_shell, EC_SAVE_BINDINGS_BKGND_LISTBOX);
}

void mt7_uimActionSaveBindingsCancel::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Closes the window before clearing its list, the reverse of LeaveSetWindow; the editor is put
    // in order last in both.
    BindingsBack(m_shell);
    m_shell->clear_LoadSaveListBoxItems(EC_SAVE_BINDINGS_BKGND_LISTBOX);
    EditorBack(m_shell);
}

void mt7_uimActionOverwriteBindingsYes::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Takes the dialog off the history first, so that the Back inside the save closes the save
    // window. The name is still in its field and is read from there.
    BindingsBack(m_shell);
    mt7_uimActionSaveBindingsSave save(m_shell);
    save.Execute(nullptr, 2000, 0);
}

void mt7_uimActionOverwriteBindingsNo::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Returns to the save window with the name still in it, so another can be typed.
    if (Runs(action))
        BindingsBack(m_shell);
}

// ---- the actions of the tables' slots ----------------------------------------------------------

ovu_Action *mt7_NewBindingsAction(mt7_ShellBase *shell, const char *name)
{
// Both macros compare the name with the class's own spelling, case included, and return a new
// object that passes to the caller. Renaming a class here therefore also changes the name the
// tables must use.
#define PLAIN(cls)                                                                                                     \
    if (!std::strcmp(name, #cls))                                                                                      \
        return new cls(shell);
// For switch actions, which also need the number of the control they belong to.
#define SWITCH(cls, control)                                                                                           \
    if (!std::strcmp(name, #cls))                                                                                      \
        return new cls(shell, control);
    // Each line returns when it matches, so the order does not matter. A name that matches none
    // falls through to the null at the end.
    PLAIN(mt7_uimActionBindingsConfig)
    PLAIN(mt7_uimActionBindingsConfigListBox)
    PLAIN(mt7_uimActionBindingsConfigMainMenu)
    PLAIN(mt7_uimActionBindingsConfigAccept)
    PLAIN(mt7_uimActionBindingsConfigUndo)
    PLAIN(mt7_uimActionBindingsConfigClearConflict)
    PLAIN(mt7_uimActionBindingsConfigClearSelected)
    PLAIN(mt7_uimActionBindingsConfigClearAll)
    PLAIN(mt7_uimActionBindingsConfigResetDefault)
    PLAIN(mt7_uimActionBindingsConfigBindingsKeys)
    PLAIN(mt7_uimActionBindingsConfigSensitivity)
    PLAIN(mt7_uimActionBindingsKeysListBox)
    PLAIN(mt7_uimActionBindingsKeysOk)
    PLAIN(mt7_uimActionBindingsKeysCancel)
    PLAIN(mt7_uimActionOkBindingsReset)
    PLAIN(mt7_uimActionCancelBindingsReset)
    PLAIN(mt7_uimActionBindingsConfigSave)
    PLAIN(mt7_uimActionBindingsConfigLoad)
    PLAIN(mt7_uimActionLoadWindowListBox)
    PLAIN(mt7_uimActionLoadWindowLoad)
    PLAIN(mt7_uimActionLoadWindowCancel)
    PLAIN(mt7_uimActionSaveBindingsListBox)
    PLAIN(mt7_uimActionSaveBindingsSave)
    PLAIN(mt7_uimActionSaveBindingsCancel)
    PLAIN(mt7_uimActionOverwriteBindingsYes)
    PLAIN(mt7_uimActionOverwriteBindingsNo)
    SWITCH(mt7_uimActionBindingsConfigBindSwitch, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND)
    SWITCH(mt7_uimActionBindingsConfigInvertMouseY, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y)
    SWITCH(mt7_uimActionBindingsConfigInvertSwitch, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT)
    SWITCH(mt7_uimActionBindingsConfigMovement, EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT)
    SWITCH(mt7_uimActionBindingsConfigTargetingHud, EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD)
    SWITCH(mt7_uimActionBindingsConfigSquadNet, EC_BINDINGS_CONFIG_WINDOW_BKGND_SQUAD_NETWORK)
    SWITCH(mt7_uimActionBindingsConfigMisc, EC_BINDINGS_CONFIG_WINDOW_BKGND_MISC)
#undef PLAIN
#undef SWITCH
    return nullptr;
}
