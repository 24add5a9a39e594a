// mt7_AnimatedButton: a button that, while animation is on, shows its state
// image groups one after another, one every "period" milliseconds (the UI's
// idle step advances it). UI thread only.
#pragma once

#include "common/widgets/ovu_button.h"

class mt7_AnimatedButton : public ovu_Button {
public:
    mt7_AnimatedButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                       ovu_ControlCallback callback, void *cookie);
    mt7_AnimatedButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE Idle() override;

    void SetAnimate(long animate);
    int IsAnimated() const { return m_animate != 0; }
    long GetPeriod() const { return m_period; }
    void SetPeriod(long ms) { m_period = static_cast<int32_t>(ms); }
    long CurrentFrame() const { return m_frame; }

protected:
    long StateImageGroup() const override;

private:
    int32_t m_period = 0;
    uint32_t m_lastChange = 0;
    int32_t m_frame = 1;
    int32_t m_animate = 0;
    int32_t m_framePending = 0;
};
