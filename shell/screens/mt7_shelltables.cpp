/*
 * Keeps three null-filled pointer tables, for actions, windows and controls, and answers lookups
 * by number, giving null for an empty slot or a number out of range. Showing a window whose slot
 * is empty goes through the virtual create_Window, so a derived class decides what is built.
 * Raising, hiding and the two visibility queries go through GetWindow and therefore accept a
 * window that was never built. Whatever the tables still hold at the end is deleted by the
 * destructor.
 */
#include "shell/screens/mt7_shelltables.h"

#include <new>

#include "common/core/ovu_action.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "shell/screens/mt7_tables.h"

namespace {

template <typename T>
T **ZeroedTable(int32_t count)
{
    // The empty parentheses set every pointer to null, which is how an unbuilt slot is recognised.
    // With nothrow a failed allocation gives null instead of an exception, hence the table tests
    // in the methods below.
    return new (std::nothrow) T *[count]();
}

}  // namespace

mt7_ShellTables::mt7_ShellTables()
    : m_numActions(EACTION_COUNT), m_actions(ZeroedTable<ovu_Action>(EACTION_COUNT)),
      m_numWindows(EWINDOW_COUNT), m_windows(ZeroedTable<ovu_Window>(EWINDOW_COUNT)),
      m_numControls(ECONTROL_COUNT), m_controls(ZeroedTable<ovu_Control>(ECONTROL_COUNT))
{
}

// Entries are deleted directly because a virtual call made here would no longer reach a derived
// destroy_Window. A destroyer must therefore clear each entry it deletes, or the object would be
// deleted again here.
mt7_ShellTables::~mt7_ShellTables()
{
    if (m_actions)
        for (int32_t i = 0; i < m_numActions; ++i)
            delete m_actions[i];
    if (m_windows)
        for (int32_t i = 0; i < m_numWindows; ++i)
            delete m_windows[i];
    if (m_controls)
        for (int32_t i = 0; i < m_numControls; ++i)
            delete m_controls[i];
    delete[] m_actions;
    delete[] m_windows;
    delete[] m_controls;
}

void mt7_ShellTables::create_Window(int) {}

void mt7_ShellTables::destroy_Window(int) {}

ovu_Window *mt7_ShellTables::GetWindow(int window) const
{
    return m_windows && window >= 0 && window < EWINDOW_COUNT ? m_windows[window] : nullptr;
}

ovu_Control *mt7_ShellTables::GetControl(int control) const
{
    // Callers pass table lookups that answer -1 for none.
    return m_controls && control >= 0 && control < ECONTROL_COUNT ? m_controls[control] : nullptr;
}

ovu_Action *mt7_ShellTables::GetAction(int action) const
{
    return m_actions && action >= 0 && action < EACTION_COUNT ? m_actions[action] : nullptr;
}

bool mt7_ShellTables::DoesWindowExist(int window) const
{
    // Indexes without the checks GetWindow makes, so the number must lie from 0 to EWINDOW_COUNT -
    // 1.
    return m_windows[window] != nullptr;
}

void mt7_ShellTables::ShowWindow(int window)
{
    if (!m_windows || window < 0 || window >= EWINDOW_COUNT)
        return;
    // A newly built window gets no Show call here; its visibility is whatever create_Window
    // leaves.
    if (!m_windows[window])
        create_Window(window);
    else if (m_windows[window]->IsHidden())
        m_windows[window]->Show();
}

void mt7_ShellTables::BringWindowToTop(int window)
{
    ovu_Window *w = GetWindow(window);
    if (w && g_ui)
        g_ui->BringWindowToTop(w);
}

void mt7_ShellTables::HideWindow(int window)
{
    ovu_Window *w = GetWindow(window);
    if (w && !w->IsHidden())
        w->Hide();
}

bool mt7_ShellTables::IsWindowShown(int window) const
{
    ovu_Window *w = GetWindow(window);
    return w && !w->IsHidden();
}

bool mt7_ShellTables::IsWindowHidden(int window) const
{
    ovu_Window *w = GetWindow(window);
    // The exact opposite of IsWindowShown for every number: -1 gives shown false and hidden true.
    return !w || w->IsHidden();
}

void mt7_ShellTables::destroy_AllWindows()
{
    if (!m_windows)
        return;
    // Each entry is read only when its turn comes, so a window whose entry an earlier
    // destroy_Window cleared is skipped.
    for (int32_t i = 0; i < m_numWindows; ++i)
        if (m_windows[i])
            destroy_Window(i);
}
