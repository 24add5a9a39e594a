// ovu_ProgressBar: a bar inside the control's rectangle, filled with a
// colour or cut from a picture, between a start and an end fraction of its
// length that follow the current value against the maximum. Animated bars
// advance by themselves on each UI pass (cycling or back and forth), which
// makes a busy indicator. The bar picture is a reference held on the UI's
// image cache. Main thread only; the tick base of Idle is shared by all bars.
#pragma once

#include "common/core/ovu_statecontrol.h"

class ovu_Image;

enum OVU_PROGRESSBAR_ORIENTATION : int32_t {
    OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL = 0,
    OVU_PROGRESSBAR_ORIENTATION_VERTICAL = 1,
};

enum OVU_PROGRESSBAR_TYPE : int32_t {
    OVU_PROGRESSBAR_TYPE_STILL = 0,
    OVU_PROGRESSBAR_TYPE_CYCLING = 1,
    OVU_PROGRESSBAR_TYPE_BACKANDFORTH = 2,
};

class ovu_ProgressBar : public ovu_StateControl {
public:
    static constexpr long kDefaultValuesPerSecond = 50;
    static constexpr long kDefaultMaximum = 100;
    static constexpr unsigned int kDefaultBarColor = 0x00C0C0C0;
    typedef uint32_t (*TickSource)();

    ovu_ProgressBar(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_ProgressBar(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);
    ~ovu_ProgressBar() override;

    // -1 or 55 for an unknown block; else the keys and InitCommon.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // A current value below 0 becomes 0; a maximum not above it becomes 100.
    OVU_ERRCODE InitCommon(OVU_PROGRESSBAR_ORIENTATION orientation, OVU_PROGRESSBAR_TYPE type,
                           long valuesPerSecond, char *barImage, unsigned int barColor,
                           long current, long maximum);

    OVU_PROGRESSBAR_ORIENTATION GetOrientation() const { return m_orientation; }
    long GetCurValue() const { return m_curValue; }
    long GetMaxValue() const { return m_maxValue; }
    OVU_PROGRESSBAR_TYPE GetProgressType() const { return m_progressType; }
    long GetValuesPerSecond() const { return m_valuesPerSecond; }
    unsigned int GetBarColor() const { return m_barColor; }
    ovu_Image *GetBarImage() const { return m_barImage; }

    OVU_PROGRESSBAR_ORIENTATION SetOrientation(OVU_PROGRESSBAR_ORIENTATION orientation);
    OVU_PROGRESSBAR_TYPE SetProgressType(OVU_PROGRESSBAR_TYPE type);
    long SetValuesPerSecond(long rate);
    unsigned int SetBarColor(unsigned int color);
    // 4 for a value outside [0, maximum]; else the previous value.
    long SetCurValue(long value);
    // 4 for a value below the current one (or not above 0); else the previous one.
    long SetMaxValue(long value);
    // Null clears; a picture that cannot load keeps the previous one and
    // gives null; a replaced picture is handed back and returned.
    ovu_Image *SetBarImage(char *name);

    virtual OVU_ERRCODE CalculateIntervals(double *start, double *end);
    virtual OVU_ERRCODE DrawBar(ovu_Surface *surface, tagRECT *rect);

    OVU_ERRCODE Idle() override;

    // The millisecond clock of Idle (the host's tick count unless replaced,
    // for tests); a replacement also forgets the shared tick base.
    static void SetTickSource(TickSource source);

protected:
    OVU_ERRCODE DrawOverImage(ovu_Surface *surface, tagRECT *rect) override
    {
        return DrawBar(surface, rect);
    }

private:
    void RequestRedraw();

    OVU_PROGRESSBAR_ORIENTATION m_orientation;
    int32_t m_curValue;
    int32_t m_maxValue;
    OVU_PROGRESSBAR_TYPE m_progressType;
    int32_t m_valuesPerSecond;
    ovu_Image *m_barImage;
    unsigned int m_barColor;
};
