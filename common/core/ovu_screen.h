// ovu_Screen: one screen of the front end, a set of windows put onto the UI
// root or taken off it as a whole. Its own windows stay with it between
// showings; temporary windows are added for one showing and forgotten when
// it is hidden. The screen does not own its windows. Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/tech_wllist.h"

class ovu_Window;

class ovu_Screen : public ovu_Base {
public:
    typedef tech_WLList<ovu_Window *> WindowList;
    static constexpr uint32_t kBlockSize = 20;

    // 3 when a list cannot be made.
    ovu_Screen(OVU_ERRCODE *err, unsigned long screenId);
    ~ovu_Screen() override;
    ovu_Screen(const ovu_Screen &) = delete;
    ovu_Screen &operator=(const ovu_Screen &) = delete;

    // Every own window not yet on the UI root goes there; 0.
    virtual OVU_ERRCODE Show();
    // Every window leaves the UI root; temporary ones are forgotten; 0.
    virtual OVU_ERRCODE Hide();

    // 4 for no window; a window already held (by id) is not added again.
    OVU_ERRCODE AddWindow(ovu_Window *window, int temporary);
    OVU_ERRCODE RemoveWindow(unsigned long id);
    ovu_Window *GetWindow(unsigned long id) const;

    unsigned long ScreenId() const { return m_screenId; }
    int IsShowing() const { return m_showing; }
    const WindowList *Windows() const { return m_windowList; }
    const WindowList *TempWindows() const { return m_tempWindowList; }

private:
    static WindowList::Link *Find(const WindowList *list, unsigned long id);
    static bool IsOnRoot(ovu_Window *window);

    uint32_t m_screenId;
    int32_t m_showing;
    WindowList *m_windowList;
    WindowList *m_tempWindowList;
};
