// The key binding editor's actions and those of its binding sets: opening
// the editor, capturing the next key, mouse button or joystick input for the
// selected command, showing and clearing clashes, undo, clear, defaults,
// inversion and sensitivity, accepting into bindings.def, and storing and
// loading named sets. Every change goes straight into the shell's one
// binding configuration; its undo list records them. The editor's own state
// (pending modifier, mouse counters, category marks) lives for the whole
// run of the library. Main thread only.
#pragma once

#include <string>

#include "shell/actions/mt7_uimaction.h"

class Output;

// The output directory of the binding sets, empty or ending in a separator.
std::string mt7_BindingSetDirectory(const Output *output);

// The action of that class name for the binding screens, or null.
ovu_Action *mt7_NewBindingsAction(mt7_ShellBase *shell, const char *name);

// Whether a category switch that is being turned off stays on, over the
// states of the three other category switches.
long SetSelectState(long a, long b, long c);

class mt7_uimActionBindingsConfig : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    // Brings the buttons, the conflict indicators and the category marks in
    // line with the bindings.
    void CheckButtons();
    // The editor's state as at start (tests begin from it).
    static void ResetEditorState();
};

MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigListBox);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigMainMenu);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigAccept);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigUndo);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigClearConflict);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigClearSelected);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigClearAll);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigResetDefault);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigBindingsKeys);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigSensitivity);
MT7_PLAIN_ACTION(mt7_uimActionBindingsKeysListBox);
MT7_PLAIN_ACTION(mt7_uimActionBindingsKeysOk);
MT7_PLAIN_ACTION(mt7_uimActionBindingsKeysCancel);
MT7_PLAIN_ACTION(mt7_uimActionOkBindingsReset);
MT7_PLAIN_ACTION(mt7_uimActionCancelBindingsReset);
// Display only; bound to no control.
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigConflictText);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigConflictAlert);

// The binding sets.
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigSave);
MT7_PLAIN_ACTION(mt7_uimActionBindingsConfigLoad);
MT7_PLAIN_ACTION(mt7_uimActionLoadWindowListBox);
MT7_PLAIN_ACTION(mt7_uimActionLoadWindowLoad);
MT7_PLAIN_ACTION(mt7_uimActionLoadWindowCancel);
MT7_PLAIN_ACTION(mt7_uimActionSaveBindingsListBox);
MT7_PLAIN_ACTION(mt7_uimActionSaveBindingsSave);
MT7_PLAIN_ACTION(mt7_uimActionSaveBindingsCancel);
MT7_PLAIN_ACTION(mt7_uimActionOverwriteBindingsYes);
MT7_PLAIN_ACTION(mt7_uimActionOverwriteBindingsNo);

#define MT7_BINDINGS_SWITCH_ACTION(name)                                                                               \
    class name : public mt7_switchAction {                                                                             \
    public:                                                                                                            \
        using mt7_switchAction::mt7_switchAction;                                                                      \
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;                         \
        mt7_switchAction *Spawn(int control) override { return new name(m_shell, control); }                           \
    }

MT7_BINDINGS_SWITCH_ACTION(mt7_uimActionBindingsConfigBindSwitch);
MT7_BINDINGS_SWITCH_ACTION(mt7_uimActionBindingsConfigInvertMouseY);
MT7_BINDINGS_SWITCH_ACTION(mt7_uimActionBindingsConfigInvertSwitch);

// A category switch: which category's bindings the list shows.
class mt7_uimActionBindingsConfigCategory : public mt7_switchAction {
public:
    mt7_uimActionBindingsConfigCategory(mt7_ShellBase *shell, int control, int index)
        : mt7_switchAction(shell, control), m_index(index)
    {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

protected:
    int m_index;   // 0 movement .. 3 miscellaneous
};

#define MT7_BINDINGS_CATEGORY_ACTION(name, index)                                                                      \
    class name : public mt7_uimActionBindingsConfigCategory {                                                          \
    public:                                                                                                            \
        name(mt7_ShellBase *shell, int control) : mt7_uimActionBindingsConfigCategory(shell, control, index) {}        \
        mt7_switchAction *Spawn(int control) override { return new name(m_shell, control); }                           \
    }

MT7_BINDINGS_CATEGORY_ACTION(mt7_uimActionBindingsConfigMovement, 0);
MT7_BINDINGS_CATEGORY_ACTION(mt7_uimActionBindingsConfigTargetingHud, 1);
MT7_BINDINGS_CATEGORY_ACTION(mt7_uimActionBindingsConfigSquadNet, 2);
MT7_BINDINGS_CATEGORY_ACTION(mt7_uimActionBindingsConfigMisc, 3);
