/*
 * Collects rectangles to redraw, cuts finished areas out of them and merges neighbours to keep the
 * list short. Every link points to a rectangle from the list's own pool, so removing an entry
 * takes two steps: the rectangle goes back to the pool, then the link is deleted. Adding does not
 * compare entries, so overlaps and duplicates can stay until Minimize runs.
 */
#include "common/core/ovu_dirtylist.h"

#include "common/core/ovu_rect.h"

namespace {
// Rectangle_Subtract gives at most this many pieces.
constexpr int kMaxPieces = 4;

// Tells SubtractRect that an entry came back whole as its own first piece and needs no change.
bool SameRect(const tagRECT &a, const tagRECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

OVU_ERRCODE ovu_DirtyList::AddRect(long left, long top, long right, long bottom)
{
    const tagRECT rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                       static_cast<int32_t>(bottom)};
    return AddRect(&rect);
}

OVU_ERRCODE ovu_DirtyList::AddRect(const tagRECT *rect)
{
    if (!rect)
        return OVU_ERRCODE_BADARGUMENT;
    if (Rectangle_IsEmpty(*rect))
        return OVU_ERRCODE_SUCCESS;
    tagRECT *copy = m_rectMemory.New();
    if (!copy)
        return OVU_ERRCODE_NOMEMORY;
    *copy = *rect;
    // The copy is not in the list yet, so Flush would never find it; it has to go back to the pool
    // here.
    if (!AddTail(copy)) {
        m_rectMemory.Delete(copy);
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DirtyList::SubtractRect(long left, long top, long right, long bottom)
{
    const tagRECT rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                       static_cast<int32_t>(bottom)};
    return SubtractRect(&rect);
}

// Needs at least one piece. The entry's own rectangle is reused for the first, so three pieces
// take two new rectangles, linked behind it in order.
bool ovu_DirtyList::ReplaceByPieces(Link *link, const tagRECT *pieces, int count)
{
    *link->element = pieces[0];
    Link *after = link;
    for (int i = 1; i < count; ++i) {
        tagRECT *copy = m_rectMemory.New();
        if (!copy)
            return false;
        *copy = pieces[i];
        Link *inserted = InsertAfter(after, copy);
        if (!inserted) {
            m_rectMemory.Delete(copy);
            return false;
        }
        after = inserted;
    }
    return true;
}

OVU_ERRCODE ovu_DirtyList::SubtractRect(const tagRECT *rect)
{
    if (!rect || Rectangle_IsEmpty(*rect))
        return OVU_ERRCODE_UNHANDLED;
    OVU_ERRCODE result = OVU_ERRCODE_UNHANDLED;
    for (Link *link = GetHead(); link;) {
        // Saved before the entry can be deleted; it also keeps the loop off the new pieces, which
        // already exclude the rectangle.
        Link *next = link->next;  // pieces go between link and next
        tagRECT pieces[kMaxPieces];
        const int count = Rectangle_Subtract(link->element, rect, pieces);
        if (count == 0) {
            m_rectMemory.Delete(link->element);
            DeleteAt(link);
        } else if (count > 0 && !SameRect(pieces[0], *link->element)) {
            result = OVU_ERRCODE_HANDLED;
            if (!ReplaceByPieces(link, pieces, count))
                return result;
        }
        link = next;
    }
    return result;
}

bool ovu_DirtyList::MergeFirstPair()
{
    for (Link *a = GetHead(); a; a = a->next) {
        for (Link *b = a->next; b; b = b->next) {
            tagRECT merged;
            if (Rectangle_SmartConsolidate(&merged, a->element, b->element) == 1) {
                *a->element = merged;
                m_rectMemory.Delete(b->element);
                DeleteAt(b);
                // Stops after one merge: b's link is gone, and the grown rectangle may now pair
                // with an earlier entry, so the search restarts at the head.
                return true;
            }
        }
    }
    return false;
}

OVU_ERRCODE ovu_DirtyList::Minimize()
{
    // Each merge removes one entry, so the loop ends.
    while (GetCount() >= 2 && MergeFirstPair()) {
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_DirtyList::Flush()
{
    // The rectangles are reached through the links, so they are returned before the links are
    // dropped.
    for (Link *link = GetHead(); link; link = link->next)
        m_rectMemory.Delete(link->element);
    DeleteAll();
}
