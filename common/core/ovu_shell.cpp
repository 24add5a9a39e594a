/*
 * Switches screens by hiding the current one, recording the new number at the tail of the history
 * and showing the new one. The tail thus names the screen last gone to, which GoBackScreen()
 * relies on.
 */
#include "common/core/ovu_shell.h"

#include <new>

#include "common/core/ovu_screen.h"

ovu_Shell::ovu_Shell(OVU_ERRCODE *err)
    : m_currentScreen(nullptr), m_screenHistory(new (std::nothrow) History(kBlockSize))
{
    if (err)
        *err = m_screenHistory ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

ovu_Shell::~ovu_Shell()
{
    delete m_screenHistory;
}

ovu_Screen *ovu_Shell::LeaveCurrentScreen()
{
    ovu_Screen *current = m_currentScreen;
    if (current)
        current->Hide();
    m_currentScreen = nullptr;
    return current;
}

OVU_ERRCODE ovu_Shell::GotoScreen(unsigned long screenId)
{
    ovu_Screen *screen = FindScreen(screenId);
    if (!screen)
        return OVU_ERRCODE_REFUSED;
    if (m_currentScreen)
        m_currentScreen->Hide();
    m_currentScreen = screen;
    if (m_screenHistory)
        m_screenHistory->AddTail(static_cast<uint32_t>(screenId));
    return screen->Show();
}

ovu_Screen *ovu_Shell::GoBackScreen()
{
    ovu_Screen *current = m_currentScreen;
    if (!m_screenHistory || m_screenHistory->GetCount() <= 1)
        return current;
    // With a history of 1, 2, 3 this drops 3 and takes 2; GotoScreen(2) appends it again, leaving
    // 1, 2.
    m_screenHistory->RemoveTail();
    uint32_t previous = m_screenHistory->RemoveTail();
    GotoScreen(previous);
    return current;
}
