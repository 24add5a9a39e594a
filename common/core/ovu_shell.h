// ovu_Shell: the navigator between the front end's screens. It knows the
// current screen and the numbers of the screens gone to, so that going back
// returns to the one before. A derived navigator supplies the lookup from
// screen numbers to screens (and owns the screens). Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/tech_wllist.h"

class ovu_Screen;

class ovu_Shell : public ovu_Base {
public:
    typedef tech_WLList<uint32_t> History;
    static constexpr uint32_t kBlockSize = 20;

    // 3 when the history cannot be made.
    explicit ovu_Shell(OVU_ERRCODE *err);
    ~ovu_Shell() override;
    ovu_Shell(const ovu_Shell &) = delete;
    ovu_Shell &operator=(const ovu_Shell &) = delete;

    // Hides the current screen; the screen that was current.
    virtual ovu_Screen *LeaveCurrentScreen();
    // -1 for a number the lookup does not know (nothing changes); else the
    // new screen's Show().
    virtual OVU_ERRCODE GotoScreen(unsigned long screenId);
    // The screen for a number, or null.
    virtual ovu_Screen *FindScreen(unsigned long screenId) = 0;
    // Back to the screen before the current one; the screen current at the call.
    virtual ovu_Screen *GoBackScreen();

    ovu_Screen *GetCurrentScreen() const { return m_currentScreen; }
    const History *GetHistory() const { return m_screenHistory; }

private:
    ovu_Screen *m_currentScreen;
    History *m_screenHistory;
};
