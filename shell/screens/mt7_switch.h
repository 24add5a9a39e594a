// mt7_Switch: a switch whose text takes colour 0 in states 0 and 1 and
// colour 1 in state 2, from layout sub-blocks "<block>.color0" (required),
// ".color1" and ".disabledcolor0". UI thread only.
#pragma once

#include "common/widgets/ovu_switch.h"

class mt7_Switch : public ovu_Switch {
public:
    mt7_Switch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
               void *cookie);
    mt7_Switch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
               ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

private:
    void ChooseTextColor();

    unsigned int m_color0 = 0;
    unsigned int m_color1 = 0;
    unsigned int m_disabledColor = 0;
};
