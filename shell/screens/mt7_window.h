// mt7_Window: the window of every shell screen. A transparent one clears
// its own surface to the key colour (magenta) instead of drawing a
// background, once or on every draw; an opaque one draws no background of
// its own (the UI's background picture shows behind the screen).
// mt7_popupWindow: a weakly modal pop-up that hides itself on a press
// outside it. UI thread only.
#pragma once

#include "common/core/ovu_window.h"

class mt7_Window : public ovu_Window {
public:
    static const unsigned int kKeyColor = 0xFF00FF;

    mt7_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp, OVU_WINDOW_TYPE type,
               int clearEveryDraw);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

    int IsCleared() const { return m_cleared; }

private:
    int m_cleared = 0;
    int m_clearEveryDraw = 0;
};

class mt7_popupWindow : public mt7_Window {
public:
    mt7_popupWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                    OVU_WINDOW_TYPE type, int clearEveryDraw);

    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabOutside(ovu_MouseEvent *event) override;

private:
    OVU_ERRCODE PressOutside();
};
