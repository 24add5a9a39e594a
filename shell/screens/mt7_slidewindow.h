// mt7_SlideWindow: a window that slides, accelerating, from its layout
// position to a final one ("finalxpix", "finalypix"; acceleration "ddxpix",
// "ddypix") when shown, and back when hidden; it adds itself to the UI on the
// way in and removes itself at the end of the way out. mt7_CollapseWindow:
// a window that expands from its centre (width, then height) and collapses
// back (height, then width), with steps "dwpix", "dhpix" changing by
// "ddwpix", "ddhpix". The UI's idle step moves both. UI thread only.
#pragma once

#include "common/core/ovu_window.h"

class mt7_SlideWindow : public ovu_Window {
public:
    mt7_SlideWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                    OVU_WINDOW_TYPE type);

    OVU_ERRCODE Show() override;
    OVU_ERRCODE Hide() override;
    OVU_ERRCODE Idle() override;

    void SetFinalPosition(long x, long y);
    void SetIncrement(long ddx, long ddy);
    void SlideIn();
    void SlideOut();
    int IsIn() const { return (m_flags & kSlidingIn) != 0; }
    int IsAnimating() const { return (m_flags & kAnimating) != 0; }
    void ResetToStartPosition() { Move(m_startX, m_startY); }

private:
    static const uint8_t kAnimating = 0x1, kSlidingIn = 0x2, kSlidingOut = 0x4, kAdded = 0x8;

    bool StepIn();
    bool StepOut();
    bool StepAxis(long pos, long from, long to, long travel, long accel, long *speed, bool x);

    uint8_t m_flags = 0;
    long m_startX = 0, m_startY = 0;
    long m_finalX = 0, m_finalY = 0;
    long m_travelX = 0, m_travelY = 0;
    long m_speedX = 0, m_speedY = 0;
    long m_accelX = 0, m_accelY = 0;
};

class mt7_CollapseWindow : public ovu_Window {
public:
    mt7_CollapseWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                       OVU_WINDOW_TYPE type);

    OVU_ERRCODE Show() override;
    OVU_ERRCODE Hide() override;
    OVU_ERRCODE Idle() override;

    void Expand();
    void Collapse();
    void Reset();
    int IsAnimating() const { return (m_flags & kAnimating) != 0; }

private:
    static const uint8_t kAnimating = 0x1, kHorizontal = 0x2, kVertical = 0x4, kCollapsing = 0x8,
                         kExpanding = 0x10, kAdded = 0x20;

    bool StepExpand();
    bool StepCollapse();

    uint8_t m_flags = kAdded;
    long m_homeX = 0, m_homeY = 0, m_fullWidth = 0, m_fullHeight = 0;
    long m_centreX = 0, m_centreY = 0;
    long m_maxWidthStep = 0, m_maxHeightStep = 0;
    long m_widthStep = 0, m_heightStep = 0;
    long m_widthStepChange = 0, m_heightStepChange = 0;
};
