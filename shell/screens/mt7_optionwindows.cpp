// The sound and graphics option windows of the escape menu: volume and
// detail rangers with their labels, accept and cancel, and the renderer
// profile and screen resolution drop-downs. The option actions put the
// current values in and read them back.
#include <cctype>
#include <cstdio>

#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"

namespace {

const OVU_WINDOW_TYPE kOptionwindowsDialog = 4;

// One option line: the ranger's control, the slot of its action, and the first and last of its
// label controls. The labels are an inclusive run of control numbers, so they must stay
// consecutive in the control enumeration.
struct Row {
    int ranger, slot, firstLabel, lastLabel;
};

// The creation call passes the number of rows, 4, by hand; a row added here needs that number
// changed as well.
const Row kSoundRows[] = {
    {EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER, EA_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER,
     EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_TITLE, EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_VALUE},
    {EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER, EA_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER,
     EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_TITLE, EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_VALUE},
    {EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER, EA_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER,
     EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_TITLE, EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_VALUE},
    {EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER, EA_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER,
     EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_TITLE, EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_HIGH},
};

// Five rows, as the creation call states by hand. They also fill the action array in
// create_OptionRows completely, so a sixth row needs a larger array there.
const Row kGraphicsRows[] = {
    {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_TITLE, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_ON},
    {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_TITLE, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_FULL},
    {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_RANGER,
     EA_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_RANGER,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_TITLE, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_ON},
    {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_TITLE, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_ON},
    {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_RANGER,
     EA_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_RANGER,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_TITLE,
     EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_ON},
};

struct ScreenMode {
    int width, height, bpp;
};
// The resolutions offered, in list order. The first entry is the one selected when the list is
// filled.
const ScreenMode kModes[] = {{640, 480, 16}, {800, 600, 16}, {1024, 768, 16}};

// The layout block name of a control. The text belongs to the global control table, so callers
// must not free it.
char *ControlBlock(int c) { return g_Control_LDL[c].string(); }

}  // namespace

// The window, its panel, the rangers with their labels in rows, then
// accept and cancel; the actions of a row are made before its controls.
void mt7_ShellBase::create_OptionRows(int w, int panel, const void *rowTable, int rows, int accept,
                                      int acceptSlot)
{
    // The table arrives as a plain pointer because Row is local to this file and the class
    // declaration cannot name it. It must point to at least as many Row entries as the row count
    // says.
    const Row *table = static_cast<const Row *>(rowTable);
    ovu_Window *window = MakeWindow(w, kOptionwindowsDialog, 1);
    window->SetStronglyModal(1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(panel, new ovu_Static(1, &err, ovu_UniqueId(), ControlBlock(panel)), window);
    // The panel has to be stored first: it is read back here as the parent of the rangers, labels
    // and buttons that follow.
    ovu_Region *pane = m_controls[panel];
    // Room for five rows, and the row count is not checked against it, so callers must not pass
    // more.
    ovu_Action *actions[5] = {};
    for (int r = 0; r < rows; ++r)
        actions[r] = mt7_NewSlotAction(this, table[r].slot);
    for (int r = 0; r < rows; ++r) {
        const Row &row = table[r];
        Store(row.ranger, new ovu_Ranger(&err, ovu_UniqueId(), ControlBlock(row.ranger), nullptr, nullptr),
              pane);
        Attach(row.ranger, row.slot, actions[r]);
        // Both ends are included: a row whose labels run from number 20 to 23 gets four static
        // texts.
        for (int c = row.firstLabel; c <= row.lastLabel; ++c) {
            Store(c, new mt7_StaticText(&err, ovu_UniqueId(), ControlBlock(c), nullptr), pane);
            m_controls[c]->SetAction(nullptr);
        }
    }
    ovu_Action *acceptAction = mt7_NewSlotAction(this, acceptSlot);
    // Cancel has no parameters of its own. Its control and its action slot are taken to be the
    // numbers right after those of accept, so the two must stay neighbours in both enumerations.
    ovu_Action *cancelAction = mt7_NewSlotAction(this, acceptSlot + 1);
    Store(accept, new mt7_MultiColorButton(&err, ovu_UniqueId(), ControlBlock(accept), nullptr, nullptr), pane);
    Attach(accept, acceptSlot, acceptAction);
    Store(accept + 1,
          new mt7_MultiColorButton(&err, ovu_UniqueId(), ControlBlock(accept + 1), nullptr, nullptr), pane);
    Attach(accept + 1, acceptSlot + 1, cancelAction);
}

// Undoes create_OptionRows in two independent parts. The controls and the window go only if both
// the window and its panel exist, while the action slots are emptied in either case. Both ranges
// include their last number, and empty entries are harmless, so a second call does nothing more.
void mt7_ShellBase::destroy_OptionWindow(int w, int panel, int firstControl, int lastControl,
                                         int firstSlot, int lastSlot)
{
    if (m_windows[w] && m_controls[panel]) {
        // The panel must lie outside this range: it is the parent of these controls and is
        // destroyed after them.
        for (int c = firstControl; c <= lastControl; ++c) {
            ovu_Control *control = m_controls[c];
            if (!control)
                continue;
            // The action belongs to its slot and is deleted in the last loop, so the control lets
            // go of it before it is deleted itself.
            control->SetAction(nullptr);
            // The parent must drop the child while the control still exists, because the removal
            // needs its id and the parent would otherwise keep a pointer to a deleted control.
            if (ovu_Region *parent = control->GetParent())
                parent->RemoveChild(control->Id());
            delete control;
            m_controls[c] = nullptr;
        }
        // The -1 says that the panel has no action slot to clear.
        DestroyControl(panel, -1);
        DestroyWindowEntry(w);
    }
    // Actions go last, when the controls that used them are gone. Deleting an empty slot is
    // harmless.
    for (int a = firstSlot; a <= lastSlot; ++a) {
        delete m_actions[a];
        m_actions[a] = nullptr;
    }
}

void mt7_ShellBase::create_SoundWindow()
{
    if (!Ready())
        return;
    create_OptionRows(EW_ESCAPE_SOUND_WINDOW, EC_ESCAPE_SOUND_WINDOW_BKGND, kSoundRows, 4,
                      EC_ESCAPE_SOUND_WINDOW_BKGND_ACCEPT, EA_ESCAPE_SOUND_WINDOW_BKGND_ACCEPT);
}

void mt7_ShellBase::destroy_SoundWindow()
{
    if (!Ready())
        return;
    // The ranges run from the first ranger to cancel, so a control or action added to this window
    // needs a number between those two to be destroyed with it.
    destroy_OptionWindow(EW_ESCAPE_SOUND_WINDOW, EC_ESCAPE_SOUND_WINDOW_BKGND,
                         EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER, EC_ESCAPE_SOUND_WINDOW_BKGND_CANCEL,
                         EA_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER, EA_ESCAPE_SOUND_WINDOW_BKGND_CANCEL);
}

void mt7_ShellBase::create_GraphicsWindow()
{
    if (!Ready())
        return;
    create_OptionRows(EW_ESCAPE_GRAPHICS_WINDOW, EC_ESCAPE_GRAPHICS_WINDOW_BKGND, kGraphicsRows, 5,
                      EC_ESCAPE_GRAPHICS_WINDOW_BKGND_ACCEPT, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_ACCEPT);
    // The shared rows and buttons are in place by now; the drop-downs and their captions hang on
    // the same panel.
    ovu_Region *pane = m_controls[EC_ESCAPE_GRAPHICS_WINDOW_BKGND];
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    const int profilerText = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_TEXT;
    const int profiler = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN;
    const int resolutionText = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_TEXT;
    const int resolution = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN;
    Store(profilerText, new ovu_Static(1, &err, ovu_UniqueId(), ControlBlock(profilerText)), pane);
    Store(profiler, new ovu_DropDown(&err, ovu_UniqueId(), ControlBlock(profiler), nullptr, nullptr, 1), pane);
    Attach(profiler, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN,
           mt7_NewSlotAction(this, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN));
    ovu_Ldl::SetupHeirarchyFromRoot(ControlBlock(profiler));
    Store(resolutionText, new ovu_Static(1, &err, ovu_UniqueId(), ControlBlock(resolutionText)), pane);
    Store(resolution, new ovu_DropDown(&err, ovu_UniqueId(), ControlBlock(resolution), nullptr, nullptr, 1),
          pane);
    Attach(resolution, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN,
           mt7_NewSlotAction(this, EA_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN));
    // Filling comes after both drop-downs are stored, because the fill methods look them up by
    // control number and return quietly when they find none.
    fill_ScreenResolutionDropDownItems(0);
    fill_RunProfilerDropDownItems();
    ovu_Ldl::SetupHeirarchyFromRoot(ControlBlock(resolution));
}

void mt7_ShellBase::destroy_GraphicsWindow()
{
    if (!Ready())
        return;
    // The lists are emptied while their drop-downs still exist; after destroy_OptionWindow the
    // lookup would find nothing to clear.
    clear_RunProfilerDropDownItems();
    clear_ScreenResolutionDropDownItems();
    // The control range reaches past the drop-downs to the item template. Numbers in it that have
    // no control are skipped by the loop.
    destroy_OptionWindow(EW_ESCAPE_GRAPHICS_WINDOW, EC_ESCAPE_GRAPHICS_WINDOW_BKGND,
                         EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER,
                         EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN_ITEM,
                         EA_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER,
                         EA_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN);
}

// Adds an item made from the template control's layout with that text. The
// item leaves the layout registry at once: the list deletes it when it is
// cleared, and the registry must not keep a pointer to it.
static void AddDropDownItem(ovu_DropDown *dropDown, int templ, const char *text)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *item = new mt7_Item(&err, ovu_UniqueId(), ControlBlock(templ));
    item->SetText(text, static_cast<unsigned long>(-1));
    dropDown->AddItem(item);
    ovu_Ldl::Remove(item);
}

void mt7_ShellBase::fill_ScreenResolutionDropDownItems(long)
{
    // The cast gives null for an empty control entry as well as for a control of another type, so
    // one test covers both cases.
    auto *dropDown = Ready() ? dynamic_cast<ovu_DropDown *>(
                                   m_controls[EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN])
                             : nullptr;
    if (!dropDown || !dropDown->GetListBox())
        return;
    const int templ = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN_ITEM;
    for (const ScreenMode &mode : kModes) {
        // Far more room than needed: the longest entry of the table, "1024 X 768 X 16", takes 15
        // characters and the terminator.
        char text[261];
        std::snprintf(text, sizeof text, "%d X %d X %d", mode.width, mode.height, mode.bpp);
        AddDropDownItem(dropDown, templ, text);
    }
    // Used only when the list is still empty after the loop. Upper-casing turns the text into "640
    // X 480 X 16", the same form the loop writes, so code that reads the selected text meets one
    // format.
    if (dropDown->GetListBox()->NumItems() == 0) {
        char text[] = "640 x 480 x 16";
        for (char *p = text; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        AddDropDownItem(dropDown, templ, text);
    }
    // Selects the first entry, 640 X 480 X 16, whatever resolution is in use; showing the current
    // one is left to a later step.
    dropDown->GetListBox()->SelectItem(0L);
}

void mt7_ShellBase::fill_RunProfilerDropDownItems()
{
    auto *dropDown = Ready() ? dynamic_cast<ovu_DropDown *>(
                                   m_controls[EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN])
                             : nullptr;
    if (!dropDown || !dropDown->GetListBox())
        return;
    // The list has this one entry, which is then selected.
    AddDropDownItem(dropDown, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN_ITEM, "OpenGL");
    dropDown->GetListBox()->SelectItem(0L);
}

// Empties a drop-down and resets its selection to -1, since the old index would refer to an item
// that is gone. A null control, or one that is not a drop-down, is ignored, so it can be called
// before the window was made.
static void ClearDropDown(ovu_Control *control)
{
    auto *dropDown = dynamic_cast<ovu_DropDown *>(control);
    if (dropDown && dropDown->GetListBox()) {
        dropDown->GetListBox()->RemoveItems(1);
        dropDown->SetSelectedItem(-1);
    }
}

void mt7_ShellBase::clear_ScreenResolutionDropDownItems()
{
    if (Ready())
        ClearDropDown(m_controls[EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN]);
}

void mt7_ShellBase::clear_RunProfilerDropDownItems()
{
    if (Ready())
        ClearDropDown(m_controls[EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN]);
}
