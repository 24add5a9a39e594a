// mt7_RangerButton: a button that steps an integer value up by its increment
// on every press and auto-repeat, wrapping from the maximum to the minimum,
// and shows it as a number, as the layout's own text for values below 1, or
// as the entry of its string table ("<block>.stringtable") at that value.
// UI thread only.
#pragma once

#include "common/widgets/ovu_button.h"

class ovu_StringTable;

class mt7_RangerButton : public ovu_Button {
public:
    static const size_t kZeroTextSize = 100;

    mt7_RangerButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                     ovu_ControlCallback callback, void *cookie);
    mt7_RangerButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                     ovu_ControlCallback callback, void *cookie);
    ~mt7_RangerButton() override;

    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;

    // Each answers 5 and changes nothing for a value outside the limits.
    OVU_ERRCODE InitCommon(long minimum, long maximum, long increment, long value);
    OVU_ERRCODE SetValue(long value);
    OVU_ERRCODE SetMinimum(long minimum);
    OVU_ERRCODE SetMaximum(long maximum);
    OVU_ERRCODE SetIncrement(long increment);
    OVU_ERRCODE IncrementUp();
    OVU_ERRCODE IncrementDown();

    long GetValue() const { return m_value; }
    long GetMinimum() const { return m_minimum; }
    long GetMaximum() const { return m_maximum; }
    long GetIncrement() const { return m_increment; }
    ovu_StringTable *GetStringTable() const { return m_strings; }

private:
    int32_t m_value = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_increment = 0;
    char m_zeroText[kZeroTextSize] = {};
    ovu_StringTable *m_strings = nullptr;
};
