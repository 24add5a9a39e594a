// ovu_DirtyList: the screen areas that must be redrawn, as a list of
// rectangles in insertion order. The list owns its rectangles, which come
// from its own pool so that a drawing pass does not touch the heap once the
// pool has grown. The UI root keeps one for the screen, every window one of
// its own. Main thread only.
#pragma once

#include "common/core/ovu_base.h"
#include "common/core/tech_memory.h"
#include "common/core/tech_wllist.h"
#include "host/win32_rect.h"

class ovu_DirtyList : public ovu_Base, public tech_WLList<tagRECT *> {
public:
    static constexpr uint32_t kBlockSize = 20;

    ovu_DirtyList() : tech_WLList<tagRECT *>(kBlockSize), m_rectMemory(kBlockSize) {}
    ~ovu_DirtyList() override { Flush(); }
    ovu_DirtyList(const ovu_DirtyList &) = delete;
    ovu_DirtyList &operator=(const ovu_DirtyList &) = delete;

    // Appends a copy; an empty rectangle is ignored (0); 4 for null, 3
    // without memory.
    OVU_ERRCODE AddRect(long left, long top, long right, long bottom);
    OVU_ERRCODE AddRect(const tagRECT *rect);
    // Cuts the rectangle out of every entry: 51 when an entry was cut down,
    // else 50.
    OVU_ERRCODE SubtractRect(const tagRECT *rect);
    OVU_ERRCODE SubtractRect(long left, long top, long right, long bottom);
    // Merges entries while a pair is worth merging; 0.
    OVU_ERRCODE Minimize();
    // Gives every rectangle back to the pool and empties the list.
    void Flush();

private:
    // Replaces the entry at link by the pieces left of it; false when the
    // pool ran out while inserting them.
    bool ReplaceByPieces(Link *link, const tagRECT *pieces, int count);
    // Merges the first worthwhile pair; false when there is none.
    bool MergeFirstPair();

    tech_Memory<tagRECT> m_rectMemory;
};
