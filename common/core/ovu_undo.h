// ovu_Undo: one step of the layout edit mode's undo list: a region and its
// screen rectangle before a move or resize. The list (ovu_Region's class-wide
// undo list, newest first) owns the records; a record does not own its
// region. Main thread only.
#pragma once

#include "host/win32_rect.h"

class ovu_Region;

class ovu_Undo {
public:
    ovu_Undo(ovu_Region *region, const tagRECT &rect) : m_region(region), m_rect(rect) {}

    ovu_Region *m_region;
    tagRECT m_rect;
};
