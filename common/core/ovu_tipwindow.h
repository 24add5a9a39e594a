// ovu_TipWindow: the tool-tip window a control shows when the mouse rests on
// it: a dynamic window of type 6 (its surfaces exist only while shown) that
// holds one text line. A line made from the layout is owned and destroyed
// with the window; one set from outside is not. Main thread only.
#pragma once

#include "common/core/ovu_window.h"

class ovu_Static;

class ovu_TipWindow : public ovu_Window {
public:
    ovu_TipWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_TipWindow(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);
    ~ovu_TipWindow() override;

    OVU_ERRCODE InitCommon();
    // -1 when the layout data has no block of that name; the text line comes
    // from its sub-block "tip" when there is one.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);

    ovu_Static *GetStatic() const { return m_static; }
    void SetStatic(ovu_Static *line) { m_static = line; }
    int OwnsStatic() const { return m_ownsStatic; }

private:
    ovu_Static *m_static;
    int32_t m_ownsStatic;
};
