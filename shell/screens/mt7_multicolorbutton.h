// mt7_MultiColorButton: the shell's push button, whose text takes a colour
// per state (normal, mouse over, pressed, disabled) from layout sub-blocks
// "<block>.color0", ".activecolor0", ".color1" and ".disabledcolor0"; only the
// first is required. UI thread only.
#pragma once

#include "common/widgets/ovu_button.h"

class mt7_MultiColorButton : public ovu_Button {
public:
    mt7_MultiColorButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                         ovu_ControlCallback callback, void *cookie);
    mt7_MultiColorButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                         long height, ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

    unsigned int NormalColor() const { return m_normalColor; }
    unsigned int ActiveColor() const { return m_activeColor; }
    unsigned int DownColor() const { return m_downColor; }
    unsigned int DisabledColor() const { return m_disabledColor; }

private:
    OVU_ERRCODE ReadColors(char *ldlBlock);
    void ChooseTextColor();

    unsigned int m_normalColor = 0;
    unsigned int m_activeColor = 0;
    unsigned int m_downColor = 0;
    unsigned int m_disabledColor = 0;
};
