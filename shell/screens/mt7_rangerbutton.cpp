/*
 * Keeps an integer within limits and turns presses into steps through it. A press steps once at
 * once, and PostChildrenCallback goes on stepping while the button repeats; both go through
 * IncrementUp and then notify the callback. Value changes end in SetValue, which checks the
 * limits, picks the text to show and asks for a redraw. The button owns its string table.
 */
#include "shell/screens/mt7_rangerbutton.h"

#include <cstdio>
#include <cstring>

#include "common/core/ovu_drawflags.h"
#include "common/widgets/ovu_stringtable.h"
#include "shell/screens/mt7_ldlattr.h"

mt7_RangerButton::mt7_RangerButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                   ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Button(err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // Saved before InitCommon, whose SetValue call replaces the button's text. At most 99
    // characters are kept.
    std::snprintf(m_zeroText, sizeof m_zeroText, "%s", GetText());
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    InitCommon(mt7_LdlInt(block, "minval", 0), mt7_LdlInt(block, "maxval", 100),
               mt7_LdlInt(block, "incval", 1), mt7_LdlInt(block, "val", 0));
    OVU_ERRCODE tableErr = OVU_ERRCODE_SUCCESS;
    char name[256];
    mt7_SubBlockName(name, sizeof name, ldlBlock, "stringtable");
    if (mt7_HasSubBlock(ldlBlock, "stringtable"))
        m_strings = new ovu_StringTable(&tableErr, name);
    else
        m_strings = new ovu_StringTable(&tableErr, 0L);
    if (tableErr != OVU_ERRCODE_SUCCESS)
        *err = tableErr;
    else if (m_strings->GetNumStrings() > 0 && m_minimum != 0)
        *err = OVU_ERRCODE_BADARGUMENT;   // entries are indexed by value
}

mt7_RangerButton::mt7_RangerButton(OVU_ERRCODE *err, unsigned long id, long x, long y,
                                   long width, long height, ovu_ControlCallback callback,
                                   void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Button(err, id, x, y, width, height, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // m_zeroText stays empty here, so a value of 0 shows as "0".
    InitCommon(0, 100, 1, 0);
    OVU_ERRCODE tableErr = OVU_ERRCODE_SUCCESS;
    m_strings = new ovu_StringTable(&tableErr, 0L);
}

mt7_RangerButton::~mt7_RangerButton()
{
    delete m_strings;
}

OVU_ERRCODE mt7_RangerButton::InitCommon(long minimum, long maximum, long increment, long value)
{
    // The fields are stored before the setters run because the setters check against one another:
    // with the maximum still 0, SetMinimum(10) would be refused. For minimum 10, maximum 50 and
    // value 0, SetMinimum lifts the value to 10, the final SetValue(0) is refused, and the button
    // starts at 10.
    m_minimum = static_cast<int32_t>(minimum);
    m_maximum = static_cast<int32_t>(maximum);
    m_increment = static_cast<int32_t>(increment);
    m_value = static_cast<int32_t>(value);
    SetMinimum(minimum);
    SetMaximum(maximum);
    SetIncrement(increment);
    SetValue(value);
    return OVU_ERRCODE_SUCCESS;
}

// InitCommon calls this before the constructors create the table, so m_strings may be null here. A
// refused value leaves both the number and the shown text as they were.
OVU_ERRCODE mt7_RangerButton::SetValue(long value)
{
    if (value < m_minimum || value > m_maximum)
        return OVU_ERRCODE_OUTOFRANGE;
    m_value = static_cast<int32_t>(value);
    // A value past the table's last entry shows as if there were no table.
    char *entry = m_strings && m_strings->GetNumStrings() > 0 ? m_strings->GetString(value) : nullptr;
    if (entry) {
        ovu_TextBase::SetText(entry, static_cast<unsigned long>(-1));
    } else if (value < 1 && m_zeroText[0]) {
        ovu_TextBase::SetText(m_zeroText, static_cast<unsigned long>(-1));
    } else {
        // The longest 32-bit value, -2147483648, needs 12 bytes with its terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_value);
        ovu_TextBase::SetText(text, static_cast<unsigned long>(-1));
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_RangerButton::SetMinimum(long minimum)
{
    // The limits may meet but not cross. To move from 0..100 to 200..300, set the maximum first,
    // as 200 is refused while the maximum is 100.
    if (minimum > m_maximum)
        return OVU_ERRCODE_OUTOFRANGE;
    m_minimum = static_cast<int32_t>(minimum);
    if (m_value < m_minimum)
        SetValue(m_minimum);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_RangerButton::SetMaximum(long maximum)
{
    if (maximum < m_minimum)
        return OVU_ERRCODE_OUTOFRANGE;
    m_maximum = static_cast<int32_t>(maximum);
    // Lowering the maximum from 100 to 50 pulls a value of 80 down to 50 and redraws it.
    if (m_value > m_maximum)
        SetValue(m_maximum);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_RangerButton::SetIncrement(long increment)
{
    // Negative steps are refused because IncrementUp and IncrementDown each test only the limit
    // they move towards. Zero is allowed and leaves the value in place.
    if (increment < 0)
        return OVU_ERRCODE_OUTOFRANGE;
    m_increment = static_cast<int32_t>(increment);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_RangerButton::IncrementUp()
{
    long next = static_cast<long>(m_value) + m_increment;
    // Wrapping drops the remainder: in 0..100 with step 30, 70 goes to 100, but 90 goes to 0, not
    // 20.
    return SetValue(next > m_maximum ? m_minimum : next);
}

OVU_ERRCODE mt7_RangerButton::IncrementDown()
{
    long next = static_cast<long>(m_value) - m_increment;
    return SetValue(next < m_minimum ? m_maximum : next);
}

OVU_ERRCODE mt7_RangerButton::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    m_repeating = 1;
    m_repeatCount = 0;
    m_startWaitTime = event ? event->time : 0;
    // The step comes before the notice, so the callback reads the new value. The 0 marks the press
    // itself; repeats send 1, 2 and so on.
    IncrementUp();
    Notify(OVU_BUTTON_ACTION_DOWN, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_RangerButton::PostChildrenCallback(ovu_MouseEvent *event)
{
    if (!m_repeating || !event)
        return OVU_ERRCODE_SUCCESS;
    uint32_t now = event->time;
    // Both waits must have passed: m_timeOut since the press and m_repeatTime since the last
    // repeat. With 500 and 100 and a press at 1000, an event at 1510 steps and the next step needs
    // a time above 1610. The unsigned subtraction stays right when the clock wraps past zero.
    if (now - m_startWaitTime <= m_timeOut || now - m_lastRepeatTime <= m_repeatTime)
        return OVU_ERRCODE_SUCCESS;
    // Counting from now rather than from the due time means a late event gives one step, not a
    // burst.
    m_lastRepeatTime = now;
    IncrementUp();
    ++m_repeatCount;
    Notify(OVU_BUTTON_ACTION_DOWN, static_cast<unsigned long>(m_repeatCount));
    return OVU_ERRCODE_SUCCESS;
}
