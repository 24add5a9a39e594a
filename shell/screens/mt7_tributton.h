// mt7_triButton: a multicolour button that also answers the right button
// (7 on press, 9 on release inside), a left double click (5) and a long hold
// (6 after each auto-repeat from the sixth on). UI thread only.
#pragma once

#include "shell/screens/mt7_multicolorbutton.h"

enum : unsigned long {
    MT7_TRIBUTTON_DOUBLECLICK = 5,
    MT7_TRIBUTTON_HELD = 6,
    MT7_TRIBUTTON_RIGHTDOWN = 7,
    MT7_TRIBUTTON_RIGHTCLICK = 9,
};

class mt7_triButton : public mt7_MultiColorButton {
public:
    static const long kHeldRepeats = 6;

    mt7_triButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                  void *cookie);
    mt7_triButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event) override;

private:
    void StartRepeat(ovu_MouseEvent *event);
};
