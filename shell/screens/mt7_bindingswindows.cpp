// The key binding windows: the binding editor, the keys dialog and the load
// and save windows of the binding sets, with the fillers that turn the
// binding configuration and the stored sets into list rows. The actions
// (mt7_uimactionbindings) do the editing; these only build and fill.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/core/ovu_input.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboard.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "host/win32_find.h"
#include "ldl/ovu_ldl.h"
#include "shell/actions/mt7_uimactionbindings.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_bindingslistbox.h"
#include "shell/data/mt7_datafile.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_shellui.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_switch.h"
#include "shell/screens/mt7_textfield.h"
#include "shell/screens/mt7_trilistbox.h"
#include "util/vesk_paths.h"

namespace {

const OVU_WINDOW_TYPE kDialog = 4;
const int kBindingswindowsTextSize = 261;   // 260 characters and the terminator

// The control number indexes the layout table here and m_controls elsewhere, with no range check,
// so a table row must name a real control.
char *Block(int c)
{
    return g_Control_LDL[c].string();
}

// A missing table or string gives an empty text, so the result can go straight to a "%s".
const char *Text(ovu_StringTable *table, long index)
{
    const char *s = table ? table->GetString(index) : nullptr;
    return s ? s : "";
}

// One control of a builder's table: number, parent (-1 the window), action
// slot (-1 none).
enum Make {
    // MakeControl maps each value to a class. An M_GROUP row has no action of its own; the radios
    // inside it name it as their parent and carry the action slots.
    M_STATIC,
    M_BINDINGS_LIST,
    M_TRI_LIST,
    M_BUTTON,
    M_STATIC_TEXT,
    M_RANGER,
    M_GROUP,
    M_RADIO,
    M_SWITCH,
    M_FIELD
};
struct Part {
    int control, parent, slot;
    Make make;
};

// A parent's row must stand before the rows of its children, because create_BindingsParts looks
// the parent up in m_controls as it goes. The two switch groups therefore come before their
// radios, and a new control has to go below the one it sits in.
const Part kEditor[] = {
    {EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, -1, M_STATIC},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB, M_BINDINGS_LIST},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT, EC_BINDINGS_CONFIG_WINDOW_BKGND, EA_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT,
     M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO, EC_BINDINGS_CONFIG_WINDOW_BKGND, EA_BINDINGS_CONFIG_WINDOW_BKGND_UNDO,
     M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_ALL, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_ALL, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_RESET_DEFAULT, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_RESET_DEFAULT, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGS_KEYS, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGS_KEYS, M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_LOAD, EC_BINDINGS_CONFIG_WINDOW_BKGND, EA_BINDINGS_CONFIG_WINDOW_BKGND_LOAD,
     M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE, EC_BINDINGS_CONFIG_WINDOW_BKGND, EA_BINDINGS_CONFIG_WINDOW_BKGND_SAVE,
     M_BUTTON},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_COMMAND_TEXT, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER, M_RANGER},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_TITLE, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC_TEXT},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_VALUE, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC_TEXT},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_LOW, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC_TEXT},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_MEDIUM, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC_TEXT},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_HIGH, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_STATIC_TEXT},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_GROUP},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND, EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND, M_RADIO},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y, M_RADIO},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH, EC_BINDINGS_CONFIG_WINDOW_BKGND, -1, M_GROUP},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT, EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT, M_RADIO},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT, M_SWITCH},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD, M_SWITCH},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_SQUAD_NETWORK, EC_BINDINGS_CONFIG_WINDOW_BKGND,
     EA_BINDINGS_CONFIG_WINDOW_BKGND_SQUAD_NETWORK, M_SWITCH},
    {EC_BINDINGS_CONFIG_WINDOW_BKGND_MISC, EC_BINDINGS_CONFIG_WINDOW_BKGND, EA_BINDINGS_CONFIG_WINDOW_BKGND_MISC,
     M_SWITCH},
};

const Part kKeys[] = {
    {EC_DLG_BINDINGS_KEYS_PANE, -1, -1, M_STATIC},
    {EC_DLG_BINDINGS_KEYS_PANE_MSG, EC_DLG_BINDINGS_KEYS_PANE, -1, M_STATIC},
    {EC_DLG_BINDINGS_KEYS_PANE_LISTBOX, EC_DLG_BINDINGS_KEYS_PANE, EA_DLG_BINDINGS_KEYS_PANE_LISTBOX, M_BINDINGS_LIST},
    {EC_DLG_BINDINGS_KEYS_PANE_OK, EC_DLG_BINDINGS_KEYS_PANE, EA_DLG_BINDINGS_KEYS_PANE_OK, M_BUTTON},
    {EC_DLG_BINDINGS_KEYS_PANE_CANCEL, EC_DLG_BINDINGS_KEYS_PANE, EA_DLG_BINDINGS_KEYS_PANE_CANCEL, M_BUTTON},
};

// The sets are shown in an mt7_triListBox here and in an mt7_bindingsListBox in kSave.
// fill_LoadSaveListBoxItems can serve both, since it asks only for an ovu_ListBox.
const Part kLoad[] = {
    {EC_LOAD_WINDOW_BKGND, -1, -1, M_STATIC},
    {EC_LOAD_WINDOW_BKGND_LISTBOX, EC_LOAD_WINDOW_BKGND, EA_LOAD_WINDOW_BKGND_LISTBOX, M_TRI_LIST},
    {EC_LOAD_WINDOW_BKGND_LOAD, EC_LOAD_WINDOW_BKGND, EA_LOAD_WINDOW_BKGND_LOAD, M_BUTTON},
    {EC_LOAD_WINDOW_BKGND_CANCEL, EC_LOAD_WINDOW_BKGND, EA_LOAD_WINDOW_BKGND_CANCEL, M_BUTTON},
};

// The name field has no action slot, so no action is attached to it; the list and the two buttons
// have theirs.
const Part kSave[] = {
    {EC_SAVE_BINDINGS_BKGND, -1, -1, M_STATIC},
    {EC_SAVE_BINDINGS_BKGND_NAME_INPUT, EC_SAVE_BINDINGS_BKGND, -1, M_FIELD},
    {EC_SAVE_BINDINGS_BKGND_NAME_PROMPT, EC_SAVE_BINDINGS_BKGND, -1, M_STATIC},
    {EC_SAVE_BINDINGS_BKGND_LISTBOX, EC_SAVE_BINDINGS_BKGND, EA_SAVE_BINDINGS_BKGND_LISTBOX, M_BINDINGS_LIST},
    {EC_SAVE_BINDINGS_BKGND_SAVE, EC_SAVE_BINDINGS_BKGND, EA_SAVE_BINDINGS_BKGND_SAVE, M_BUTTON},
    {EC_SAVE_BINDINGS_BKGND_CANCEL, EC_SAVE_BINDINGS_BKGND, EA_SAVE_BINDINGS_BKGND_CANCEL, M_BUTTON},
};

// The constructor writes its result to *err, and the new control goes back to
// create_BindingsParts, which passes it to Store. A make that is none of the enum's gives null.
ovu_Control *MakeControl(const Part &part, OVU_ERRCODE *err)
{
    char *block = Block(part.control);
    unsigned long id = ovu_UniqueId();
    switch (part.make) {
    case M_STATIC: return new ovu_Static(1, err, id, block);
    case M_BINDINGS_LIST: return new mt7_bindingsListBox(err, id, block, nullptr, nullptr);
    case M_TRI_LIST: return new mt7_triListBox(err, id, block, nullptr, nullptr);
    case M_BUTTON: return new mt7_MultiColorButton(err, id, block, nullptr, nullptr);
    case M_STATIC_TEXT: return new mt7_StaticText(err, id, block, nullptr);
    case M_RANGER: return new ovu_Ranger(err, id, block, nullptr, nullptr);
    case M_GROUP: return new ovu_SwitchGroup(err, id, block);
    case M_RADIO: return new ovu_Radio(err, id, block, nullptr, nullptr);
    case M_SWITCH: return new mt7_Switch(err, id, block, nullptr, nullptr);
    case M_FIELD: return new mt7_TextField(err, id, block, nullptr, nullptr);
    }
    return nullptr;
}

// The binding list shows two columns, the command and its control: two
// headings without height give the columns their widths.
std::vector<unsigned long> &ColumnHeadings()
{
    // Holds ids rather than pointers, because RemoveColumns finds each heading again through the
    // list. There is one set of ids for the whole program, so only one list may have its columns
    // at a time.
    static std::vector<unsigned long> ids;
    return ids;
}

void AddColumns(ovu_ListBox *list)
{
    const long width = list->Width() - list->GetRangerSize();
    // The command column takes 11/20 of the width and the control column the rest, so rounding
    // loses no pixel. A list 400 wide with a ranger of 16 leaves 384: 384 * 11 / 20 is 211, and
    // the second column gets 173.
    const long first = width * 11 / 20;
    const long widths[2] = {first, width - first};
    for (long w : widths) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *heading = new ovu_Switch(&err, ovu_UniqueId(), 0, 0, w, 0, nullptr, nullptr, 0, 2);
        heading->Hide();
        ColumnHeadings().push_back(heading->Id());
        list->AddHeaderSwitch(heading);
    }
}

// Needs the list to be alive still. Each heading is taken off the list before it is deleted, so
// the list keeps no pointer to a dead one; an id the list no longer knows is passed over. Clearing
// the ids lets the next window start with none.
void RemoveColumns(ovu_ListBox *list)
{
    for (unsigned long id : ColumnHeadings()) {
        ovu_Switch *heading = list->GetHeaderSwitch(id);
        if (!heading)
            continue;
        list->RemoveHeaderSwitch(id);
        delete heading;
    }
    ColumnHeadings().clear();
}

// The extension of the binding sets, with its dot: ".dff".
std::string SetExtension()
{
    // tolower is undefined for a negative char, hence the step through unsigned char.
    // fill_LoadSaveListBoxItems counts on the result being four characters long, dot included.
    std::string ext = mt7_BindingsConfig::ASSET_TYPE_BINDINGS;
    for (char &c : ext)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return "." + ext;
}

}   // namespace

// The output directory of the binding sets, joined directly to what follows:
// empty, or ending in a separator.
std::string mt7_BindingSetDirectory(const Output *output)
{
    // "sets" becomes "sets/", while an empty directory stays empty: a separator added to it would
    // turn a relative path into one from the root.
    std::string dir = mt7_OutputDirectory(output, mt7_BindingsConfig::ASSET_TYPE_BINDINGS);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Creates a window's controls from its table: each control is stored, added
// to its parent, and given its slot's action.
void mt7_ShellBase::create_BindingsParts(int w, const void *parts, int count)
{
    ovu_Window *window = MakeWindow(w, kDialog, 1);
    window->SetStronglyModal(1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // Part is private to this file, so the table comes in as a plain pointer. The caller must pass
    // an array of Part and its number of rows, not its size in bytes.
    const Part *table = static_cast<const Part *>(parts);
    for (int i = 0; i < count; ++i) {
        const Part &part = table[i];
        ovu_Action *action = part.slot >= 0 ? mt7_NewSlotAction(this, part.slot) : nullptr;
        // A parent of -1 puts the control on the window itself; any other number must have been
        // stored by an earlier row.
        ovu_Region *parent = part.parent < 0 ? static_cast<ovu_Region *>(window) : m_controls[part.parent];
        Store(part.control, MakeControl(part, &err), parent);
        // Attach is given the control by its number, so it has to come after Store.
        if (part.slot >= 0)
            Attach(part.control, part.slot, action);
    }
}

// Takes down what create_BindingsParts made, children before their parents.
void mt7_ShellBase::destroy_BindingsParts(int w, const void *parts, int count)
{
    // A window that does not exist has no parts to take down, so destroying it a second time does
    // nothing.
    if (!m_windows[w])
        return;
    const Part *table = static_cast<const Part *>(parts);
    // For the five rows of kKeys i runs from 4 down to 0, so the pane in row 0 goes after the four
    // controls it holds, and the window goes last.
    for (int i = count - 1; i >= 0; --i)
        DestroyControl(table[i].control, table[i].slot);
    DestroyWindowEntry(w);
}

// Leaves the list without rows: fill_BindingsConfigListBoxItems adds them, and it needs to know
// the category. The columns are set up here, once for the life of the window.
void mt7_ShellBase::create_BindingsConfigListBoxWindow()
{
    if (!Ready())
        return;
    create_BindingsParts(EW_BINDINGS_CONFIG_WINDOW, kEditor, sizeof kEditor / sizeof kEditor[0]);
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB])) {
        list->SetMultiSelect(0);
        list->SetForceSelect(1);
        AddColumns(list);
    }
    // Both conflict notices start hidden; building the window does not look for conflicts.
    m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT]->Hide();
    m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT]->Hide();
}

// The order matters: the rows go first, then the headings, which can be found only through the
// living list, and the controls last.
void mt7_ShellBase::destroy_BindingsConfigListBoxWindow()
{
    if (!Ready())
        return;
    clear_BindingsConfigListBoxItems();
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB]))
        RemoveColumns(list);
    destroy_BindingsParts(EW_BINDINGS_CONFIG_WINDOW, kEditor, sizeof kEditor / sizeof kEditor[0]);
}

// Fills its list itself, unlike the editor, load and save windows: the rows depend on the input
// devices and not on a choice the caller has to make.
void mt7_ShellBase::create_BindingsKeysWindow()
{
    if (!Ready())
        return;
    create_BindingsParts(EW_DLG_BINDINGS_KEYS, kKeys, sizeof kKeys / sizeof kKeys[0]);
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_controls[EC_DLG_BINDINGS_KEYS_PANE_LISTBOX]))
        list->SetMultiSelect(0);
    fill_BindingsKeysListBoxItems();
}

void mt7_ShellBase::destroy_BindingsKeysWindow()
{
    if (!Ready())
        return;
    clear_ListBoxItems(EC_DLG_BINDINGS_KEYS_PANE_LISTBOX);
    destroy_BindingsParts(EW_DLG_BINDINGS_KEYS, kKeys, sizeof kKeys / sizeof kKeys[0]);
}

// The list comes up empty; the stored sets are added by fill_LoadSaveListBoxItems, called with
// this window's list box number.
void mt7_ShellBase::create_LoadWindow()
{
    if (!Ready())
        return;
    create_BindingsParts(EW_LOAD_WINDOW, kLoad, sizeof kLoad / sizeof kLoad[0]);
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_controls[EC_LOAD_WINDOW_BKGND_LISTBOX])) {
        list->SetMultiSelect(0);
        list->SetForceSelect(1);
    }
}

void mt7_ShellBase::destroy_LoadWindow()
{
    if (!Ready())
        return;
    clear_LoadSaveListBoxItems(EC_LOAD_WINDOW_BKGND_LISTBOX);
    destroy_BindingsParts(EW_LOAD_WINDOW, kLoad, sizeof kLoad / sizeof kLoad[0]);
}

void mt7_ShellBase::create_SaveBindings()
{
    if (!Ready())
        return;
    create_BindingsParts(EW_SAVE_BINDINGS, kSave, sizeof kSave / sizeof kSave[0]);
    if (auto *list = dynamic_cast<ovu_ListBox *>(m_controls[EC_SAVE_BINDINGS_BKGND_LISTBOX])) {
        list->SetMultiSelect(0);
        list->SetForceSelect(1);
    }
}

// The rows are cleared while the list box still exists, since destroy_BindingsParts takes the list
// down with the other controls.
void mt7_ShellBase::destroy_SaveBindings()
{
    if (!Ready())
        return;
    clear_LoadSaveListBoxItems(EC_SAVE_BINDINGS_BKGND_LISTBOX);
    destroy_BindingsParts(EW_SAVE_BINDINGS, kSave, sizeof kSave / sizeof kSave[0]);
}

// Returns -1 when the editor's list is not there. A binding takes two calls with the same id:
// child 0 for the command, then child 1 for its control.
int mt7_ShellBase::add_BindingsConfigListBoxItem(const char *text, unsigned long *id, int child)
{
    if (!Ready() || !dynamic_cast<ovu_ListBox *>(m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB]))
        return -1;
    return add_ListBoxItem(id, EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB, EM_BINDINGS_CONFIG_LISTBOX_TEXT, text,
                           nullptr, child);
}

// Adds one row for each named binding of a category; -1 stands for the category the configuration
// holds as its own. Rows already in the list are not removed, so clear_BindingsConfigListBoxItems
// has to run first when the category changes.
void mt7_ShellBase::fill_BindingsConfigListBoxItems(long category)
{
    auto *list =
        Ready() ? dynamic_cast<ovu_ListBox *>(m_controls[EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB]) : nullptr;
    if (!list || !m_bindings)
        return;
    if (category == -1)
        category = m_bindings->m_category;
    // The walk uses the configuration's own position, which GetBind reads and GetNext moves on.
    // Whatever position was set before the call is lost.
    m_bindings->m_current = 0;
    // The list is disabled and hidden while the rows go in. Both early returns lie above this
    // point and the loop leaves only to the lines that undo it, so the list cannot stay hidden.
    list->Enable(0, 1);
    list->Hide();
    BindingsConfigNode node;
    while (m_bindings->GetBind(&node) != 11) {
        // A binding without a display name gets no row, even when its category matches.
        if (node.category == category && mt7_Text(node.displayName)[0]) {
            unsigned long id = 0;
            add_BindingsConfigListBoxItem(mt7_Text(node.displayName), &id, 0);
            // Room for two texts of 260 characters, the " + " between them and the terminator: 524
            // of the 526 bytes. A link of "Ctrl" with the control "F1" gives "Ctrl + F1"; without
            // a link the text is just "F1".
            char text[kBindingswindowsTextSize * 2 + 4];
            if (mt7_Text(node.link)[0])
                std::snprintf(text, sizeof text, "%s + %s", mt7_Text(node.link), mt7_Text(node.control));
            else
                std::snprintf(text, kBindingswindowsTextSize, "%s", mt7_Text(node.control));
            add_BindingsConfigListBoxItem(text, &id, 1);
        }
        if (m_bindings->GetNext() != 0)
            break;
    }
    list->Enable(1, 1);
    list->Show();
}

void mt7_ShellBase::clear_BindingsConfigListBoxItems()
{
    clear_ListBoxItems(EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB);
}

// Lists the stored binding sets by name, first those in the game's directory and then those under
// the player's preference path. It adds to what the list already shows, so a refill needs
// clear_LoadSaveListBoxItems before it.
void mt7_ShellBase::fill_LoadSaveListBoxItems(int list)
{
    if (!Ready() || !dynamic_cast<ovu_ListBox *>(m_controls[list]))
        return;
    const std::string dir = mt7_BindingSetDirectory(m_output);
    const std::string ending = "*" + SetExtension();
    const std::string game = dir + ending;
    const std::string player = std::string(vesk_getprefpath()) + "/" + dir + ending;
    // The game's directory must come first: the check for repeats in the second pass takes a set
    // that is readable there as already listed.
    for (int pass = 0; pass < 2; ++pass) {
        WIN32_FIND_DATA found;
        HANDLE find = FindFirstFile((pass == 0 ? game : player).c_str(), &found);
        // Nothing matched or the directory is missing: there is no handle to close, and the other
        // pass still gets its turn.
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            std::string name = found.cFileName;
            // A name of four characters or fewer has nothing before the extension. Dropping it
            // here also keeps size() - 4 below from wrapping round.
            if (name.size() <= 4)
                continue;
            // The search matches any case, but a set is opened by its name
            // and the lower-case extension: one saved otherwise could not be
            // loaded, so it is not offered.
            if (name.compare(name.size() - 4, 4, SetExtension()) != 0)
                continue;
            // The player's copy of a set the game already listed is not repeated.
            if (pass == 1 && access((dir + name).c_str(), R_OK) == 0)
                continue;
            // The extension is cut only now because the access check needs the full file name;
            // "arrows.dff" is listed as "arrows".
            name.resize(name.size() - 4);
            add_ListBoxItem(nullptr, list, EM_BINDINGS_LOAD, name.c_str(), nullptr, 0);
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
}

void mt7_ShellBase::clear_LoadSaveListBoxItems(int list)
{
    clear_ListBoxItems(list);
}

// Every key, mouse element and (with a joystick) joystick element the player
// can pick; keys that the game keeps for itself are left out.
void mt7_ShellBase::fill_BindingsKeysListBoxItems()
{
    // Ready() is tested before m_ui is followed, so a shell that is not ready ends at the check
    // below.
    ovu_UI *ui = Ready() ? m_ui->GetUI() : nullptr;
    if (!ui || !dynamic_cast<ovu_ListBox *>(m_controls[EC_DLG_BINDINGS_KEYS_PANE_LISTBOX]))
        return;
    const int list = EC_DLG_BINDINGS_KEYS_PANE_LISTBOX;
    // Used for the mouse and joystick rows, which are not tested against the excluded keys. The
    // text is translated in place, so it must sit in a buffer of kBindingswindowsTextSize; without
    // a configuration the untranslated name is listed.
    auto add = [&](char *text) {
        if (m_bindings)
            m_bindings->TranslateKey(text, kBindingswindowsTextSize - 1);
        add_ListBoxItem(nullptr, list, EM_BINDINGS_KEYS, text, nullptr, 0);
    };
    char text[kBindingswindowsTextSize];
    // A device that is absent or has no key list simply adds no rows, and the same holds for the
    // mouse and the joystick below.
    if (ui->TheKeyboard() && ui->TheKeyboard()->GetKeyList()) {
        for (auto *l = ui->TheKeyboard()->GetKeyList()->GetHead(); l; l = l->next) {
            std::snprintf(text, sizeof text, "%s", mt7_Text(l->element));
            if (m_bindings)
                m_bindings->TranslateKey(text, kBindingswindowsTextSize - 1);
            // The test sees the text after TranslateKey, so with a configuration present the
            // excluded names have to match the translated form, not the keyboard's own.
            if (!IsExcluded(m_strings, text))
                add_ListBoxItem(nullptr, list, EM_BINDINGS_KEYS, text, nullptr, 0);
        }
    }
    if (ui->TheMouse() && ui->TheMouse()->GetKeyList()) {
        for (auto *l = ui->TheMouse()->GetKeyList()->GetHead(); l; l = l->next) {
            // String 18 goes before the element's name with a space between: "P" and "X" give "P
            // X".
            std::snprintf(text, sizeof text, "%s %s", Text(m_strings, 18), mt7_Text(l->element));
            add(text);
        }
    }
    if (ui->TheJoystick() && ui->TheJoystick()->GetKeyList()) {
        for (auto *l = ui->TheJoystick()->GetKeyList()->GetHead(); l; l = l->next) {
            // The joystick number is always 1 and follows string 19 directly: "J" and "X" give "J1
            // X".
            std::snprintf(text, sizeof text, "%s%d %s", Text(m_strings, 19), 1, mt7_Text(l->element));
            add(text);
        }
    }
}
