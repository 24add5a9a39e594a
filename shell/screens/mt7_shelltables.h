// The shell object's three object tables, indexed by the numberings of
// shell/screens/mt7_tables.h: the action of every action slot, every top-level
// window and every control, each null until built. The shell object owns
// everything in them; the builders store what they make and the destroyers
// delete it and clear the entry. The shell object derives from this and
// supplies the builders through create_Window and destroy_Window.
// Main thread only.
#pragma once

#include <cstdint>

class ovu_Action;
class ovu_Control;
class ovu_Window;

class mt7_ShellTables {
public:
    // Three zero-filled tables; a table that cannot be allocated stays null
    // and the operations below treat it as empty.
    mt7_ShellTables();
    // Deletes every action, then every window, then every control still held.
    virtual ~mt7_ShellTables();
    mt7_ShellTables(const mt7_ShellTables &) = delete;
    mt7_ShellTables &operator=(const mt7_ShellTables &) = delete;

    // Builders: the window of that number with its controls and actions, and
    // the undoing of it. The base builds nothing.
    virtual void create_Window(int window);
    virtual void destroy_Window(int window);

    // Null when the table does not exist or the entry is empty. The numbers
    // are not range-checked: callers pass numbers of the numberings.
    ovu_Window *GetWindow(int window) const;
    ovu_Control *GetControl(int control) const;
    ovu_Action *GetAction(int action) const;
    // The table is assumed to exist.
    bool DoesWindowExist(int window) const;

    // Builds the window when its entry is empty, else shows it when hidden.
    void ShowWindow(int window);
    void BringWindowToTop(int window);
    // Hides a shown window; it stays built and in its entry.
    void HideWindow(int window);
    bool IsWindowShown(int window) const;
    // Also true for a window that is not built.
    bool IsWindowHidden(int window) const;
    // destroy_Window for every built window, in ascending order.
    void destroy_AllWindows();

protected:
    // In this order in the object: actions, windows, controls.
    int32_t m_numActions;
    ovu_Action **m_actions;
    int32_t m_numWindows;
    ovu_Window **m_windows;
    int32_t m_numControls;
    ovu_Control **m_controls;
};
