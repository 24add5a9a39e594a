// Layout edit mode of ovu_Region: picking a region with the right button
// (each click on the same spot one level further up), moving it or pulling
// its edges with the left button, writing the new geometry back into the
// layout data, and undoing moves and resizes.
#include "common/core/ovu_region.h"

#include <new>

#include "common/core/ovu_dimension.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_undo.h"
#include "ldl/ovu_ldl.h"

// The region where the current selection began; the selected region itself is held by g_ui and may
// be one of its ancestors.
ovu_Region *ovu_Region::m_editChild = nullptr;
int32_t ovu_Region::m_editModeStatus = ovu_Region::OVU_EDITSTATUS_IDLE;
// The count is how many levels have been selected since the start. The current value is how far
// the running click has climbed. With a count of 2, the third click climbs two parents from
// m_editChild and selects there, making the count 3.
int32_t ovu_Region::m_editSelectionCount = 0;
int32_t ovu_Region::m_editSelectionCurrent = 0;
tech_WLList<ovu_Undo *> *ovu_Region::m_undoList = nullptr;

namespace {

// No edge may be pulled closer than this to the opposite one.
const long kMinimumEditSize = 8;
// How far inside the frame a grab still takes an edge.
const long kEdgeGrabDepth = 3;

// Both ends belong to the range.
bool Within(long value, long low, long high)
{
    return value >= low && value <= high;
}

// The right and bottom edges lie outside, so a frame from 5 to 15 holds the points 5 to 14.
bool EditContains(const tagRECT &rect, const tagPOINT &point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Also false without a UI root, so code behind this test may use g_ui without checking it again.
bool IsEditRegion(const ovu_Region *region)
{
    return g_ui && g_ui->TheEditRegion() == region;
}

}  // namespace

// Resets just the shared selection state. The root's edit region, m_editDragMode and the undo list
// are left to the callers.
void ovu_Region::EditModeClear()
{
    m_editChild = nullptr;
    m_editModeStatus = OVU_EDITSTATUS_IDLE;
    m_editSelectionCount = 0;
    m_editSelectionCurrent = 0;
}

// ---- coordinates ------------------------------------------------------------------

tagPOINT ovu_Region::EditScreenPoint(long x, long y) const
{
    // The point is in the parent's coordinates, as mouse events and m_x and m_y are.
    tagPOINT point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    // The region's own offset is not added, since the point does not include it. For a parent at
    // 10 in a window at 100, an x of 5 becomes 115.
    for (const ovu_Region *p = m_parent; p && p != g_ui; p = p->m_parent) {
        point.x += p->m_x;
        point.y += p->m_y;
    }
    return point;
}

tagRECT ovu_Region::EditScreenRect() const
{
    tagPOINT origin = EditScreenPoint(m_x, m_y);
    return {origin.x, origin.y, origin.x + m_width, origin.y + m_height};
}

// Grows the rectangle until it also covers all descendants. The region's own area is not added, so
// the caller must fill in a starting rectangle.
OVU_ERRCODE ovu_Region::ExpandRect(tagRECT *rect) const
{
    if (!rect)
        return OVU_ERRCODE_BADARGUMENT;
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next) {
        tagRECT child = l->element->EditScreenRect();
        if (child.left < rect->left)
            rect->left = child.left;
        if (child.top < rect->top)
            rect->top = child.top;
        if (child.right > rect->right)
            rect->right = child.right;
        if (child.bottom > rect->bottom)
            rect->bottom = child.bottom;
        // A grandchild may stick out of its parent, so the children's own children are measured as
        // well.
        l->element->ExpandRect(rect);
    }
    return OVU_ERRCODE_SUCCESS;
}

// ---- undo ---------------------------------------------------------------------------

OVU_ERRCODE ovu_Region::AddUndo()
{
    // The list exists only while there is something to undo; UndoEdit and ForgetInEditMode drop it
    // when it runs empty.
    if (!m_undoList) {
        m_undoList = new (std::nothrow) tech_WLList<ovu_Undo *>(kChildListBlockSize);
        if (!m_undoList)
            return OVU_ERRCODE_NOMEMORY;
    }
    // Stores the screen rectangle as it is now, so this must run before the geometry changes.
    ovu_Undo *record = new (std::nothrow) ovu_Undo(this, EditScreenRect());
    if (!record)
        return OVU_ERRCODE_NOMEMORY;
    // New records go to the head, which is where UndoEdit takes them from: the last change is
    // undone first.
    if (!m_undoList->AddHead(record)) {
        delete record;
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

// Takes back the newest record, whichever region it belongs to, not necessarily the one this is
// called on. Having nothing to undo counts as success.
OVU_ERRCODE ovu_Region::UndoEdit()
{
    if (!m_undoList)
        return OVU_ERRCODE_SUCCESS;
    if (tech_WLList<ovu_Undo *>::Link *front = m_undoList->GetHead()) {
        ovu_Undo *record = front->element;
        ovu_Region *region = record->m_region;
        const tagRECT was = record->m_rect;
        // Read once, before any correction. The size tests below compare differences of edges, so
        // the offsets made in between do not disturb them.
        const tagRECT now = region->EditScreenRect();
        ovu_Dimension *dim = region->m_dim;
        // Each axis is put back only if it differs, which leaves the other entries of the layout
        // rule alone. From left 120 and right 240 back to 100 and 200, the region shifts by -20
        // and its width goes from 120 to 100.
        if (was.left != now.left) {
            region->Offset(was.left - now.left, 0);
            // The shift was worked out in screen coordinates, but the rule gets m_x, which is
            // relative to the parent.
            dim->SetHorizontalPosition(region->m_x);
        }
        if (was.top != now.top) {
            region->Offset(0, was.top - now.top);
            dim->SetVerticalPosition(region->m_y);
        }
        if (was.right - was.left != now.right - now.left) {
            region->Resize(was.right - was.left, region->m_height);
            dim->SetHorizontalSize(region->m_width);
        }
        if (was.bottom - was.top != now.bottom - now.top) {
            region->Resize(region->m_width, was.bottom - was.top);
            dim->SetVerticalSize(region->m_height);
        }
        // The undone region becomes the edit region even if another one was selected.
        if (g_ui)
            g_ui->SetEditRegion(region);
        region->MarkParentForRedraw();
        // The layout data goes back with the screen, or a later save would
        // keep the change that was undone.
        if (ovu_Ldl::GetLdl())
            if (char *name = ovu_Ldl::GetBlock(region))
                ovu_Ldl::ModifyAttributes(name, dim);
        // The list holds bare pointers, so the link and the record are released separately.
        m_undoList->DeleteAt(front);
        delete record;
    }
    if (m_undoList->GetCount() == 0)
        PurgeUndoList();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::PurgeUndoList()
{
    if (!m_undoList)
        return OVU_ERRCODE_SUCCESS;
    // Only the record is deleted here, not the link, so l->next can still be read.
    for (tech_WLList<ovu_Undo *>::Link *l = m_undoList->GetHead(); l; l = l->next)
        delete l->element;
    delete m_undoList;
    // AddUndo takes a null pointer as the sign to create a new list.
    m_undoList = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

// A region that goes away must not stay selected or be undone into later.
void ovu_Region::ForgetInEditMode()
{
    if (m_editChild == this)
        EditModeClear();
    // The root is a region too and is not asked to forget itself.
    if (g_ui && g_ui != this)
        g_ui->ForgetEditRegion(this);
    if (!m_undoList)
        return;
    // One region can have several records, so the whole list is searched. The successor is read
    // first because DeleteAt removes the link being looked at.
    for (tech_WLList<ovu_Undo *>::Link *l = m_undoList->GetHead(); l;) {
        tech_WLList<ovu_Undo *>::Link *next = l->next;
        if (l->element->m_region == this) {
            delete l->element;
            m_undoList->DeleteAt(l);
        }
        l = next;
    }
    if (m_undoList->GetCount() == 0)
        PurgeUndoList();
}

// ---- selecting with the right button ------------------------------------------------

// The region, or the window it lies in, gets a redraw, which wipes the frame.
void ovu_Region::MarkEditFrameForRedraw()
{
    ovu_Region *top = this;
    // Climbs to the region directly below the root, or to one without a parent.
    while (top->m_parent && top->m_parent != g_ui)
        top = top->m_parent;
    top->ShouldDraw(OVU_DRAW_THIS);
}

// Leaves the state at SELECTING, so the same click goes on into SelectForEdit and the count
// becomes 1.
void ovu_Region::StartEditSelection()
{
    m_editChild = this;
    m_editModeStatus = OVU_EDITSTATUS_SELECTING;
    m_editSelectionCount = 0;
    m_editSelectionCurrent = 0;
}

// Makes this region the selected one and counts one more level. The status SELECTED also keeps the
// ancestors, which get the same press afterwards, from selecting themselves.
void ovu_Region::SelectForEdit()
{
    m_editSelectionCurrent = ++m_editSelectionCount;
    m_editModeStatus = OVU_EDITSTATUS_SELECTED;
    // Forced, so that a blind region can hold the mouse as well.
    SetWhichSeesMouse(this, 1);
    // HandleMouseEvent returns this value, and the parent merges it into its own reaction.
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    if (g_ui) {
        // Both the old and the new selection are redrawn, since the frame moves from one to the
        // other.
        if (ovu_Region *old = g_ui->TheEditRegion())
            old->ShouldDraw(OVU_DRAW_THIS);
        MarkEditFrameForRedraw();
        g_ui->SetEditRegion(this);
    }
    m_editDragMode = 0;
}

// Children are dispatched before their parents, so the deepest region under the mouse gets the
// press first. It selects itself or climbs from m_editChild to the next level.
OVU_ERRCODE ovu_Region::MouseRGrabInsideEdit(ovu_MouseEvent *event)
{
    // Not idle means that a child has handled this press already, or that a climb is passing
    // through. With m_editChild set, nothing is started anew.
    if (m_editModeStatus != OVU_EDITSTATUS_IDLE) {
        if (!m_editChild)
            StartEditSelection();
    } else if (m_editChild == this) {
        // The selection began here and the button has been released since, so this press goes one
        // level up.
        m_editModeStatus = OVU_EDITSTATUS_STEPPING;
    } else if (m_editChild) {
        // A click inside the current selection keeps stepping up from where
        // the selection started.
        tagPOINT at = EditScreenPoint(event->x, event->y);
        // Without a root the frame is empty and contains no point, so a new selection starts.
        tagRECT frame = g_ui ? g_ui->TheEditRect() : tagRECT{0, 0, 0, 0};
        // The event is passed on without translating it, as the stepping path does not read its
        // coordinates.
        if (EditContains(frame, at))
            return m_editChild->MouseRGrabInsideEdit(event);
        if (g_ui)
            g_ui->SetEditRegion(nullptr);
        StartEditSelection();
    } else {
        StartEditSelection();
    }

    if (m_editModeStatus == OVU_EDITSTATUS_STEPPING) {
        // Still at or below the level selected last, so climb on. For a region in a top window
        // with a count of 2, the window is reached with the value 1, raises it to 2, finds the
        // root above it and starts the cycle again.
        if (m_editSelectionCurrent < m_editSelectionCount) {
            ++m_editSelectionCurrent;
            if (m_parent != g_ui)
                return m_parent ? m_parent->MouseRGrabInsideEdit(event) : OVU_ERRCODE_SUCCESS;
            // Past the topmost window: the cycle starts again at the deepest region.
            ovu_Region *start = m_editChild;
            if (g_ui)
                g_ui->SetEditRegion(nullptr);
            // The starting region was saved first, because this sets m_editChild to null. The call
            // after it then begins a fresh selection there.
            EditModeClear();
            return start ? start->MouseRGrabInsideEdit(event) : OVU_ERRCODE_SUCCESS;
        }
        // The climb has reached the first level not selected yet.
        m_editModeStatus = OVU_EDITSTATUS_SELECTING;
    }
    if (m_editModeStatus == OVU_EDITSTATUS_SELECTING)
        SelectForEdit();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::MouseRGrabOutsideEdit(ovu_MouseEvent *)
{
    // Ends the selection only for the region it began in. If another region has started its own
    // during this event, m_editChild no longer matches and the new selection stays.
    if (m_editChild != this)
        return OVU_ERRCODE_SUCCESS;
    MarkEditFrameForRedraw();
    if (g_ui)
        g_ui->SetEditRegion(nullptr);
    m_editDragMode = 0;
    EditModeClear();
    return OVU_ERRCODE_SUCCESS;
}

// The count stays, which lets the next click on the same spot step up.
OVU_ERRCODE ovu_Region::MouseRDropInsideEdit(ovu_MouseEvent *)
{
    // The next press has to find the idle state to be taken as a step, and the climb has to begin
    // at zero again from m_editChild.
    m_editModeStatus = OVU_EDITSTATUS_IDLE;
    m_editSelectionCurrent = 0;
    return OVU_ERRCODE_SUCCESS;
}

// The button may be released anywhere, so a release outside ends the click in the same way.
OVU_ERRCODE ovu_Region::MouseRDropOutsideEdit(ovu_MouseEvent *event)
{
    return MouseRDropInsideEdit(event);
}

// ---- moving and pulling edges with the left button -----------------------------------

OVU_ERRCODE ovu_Region::MouseLGrabEditMode(ovu_MouseEvent *event)
{
    if (!IsEditRegion(this))
        return OVU_ERRCODE_SUCCESS;
    // Recorded once at the press, so a single undo takes back the whole drag and not just its last
    // step.
    AddUndo();
    // Screen coordinates, to match the edit frame compared below.
    tagPOINT grab = EditScreenPoint(event->x, event->y);
    m_editGrabX = grab.x;
    m_editGrabY = grab.y;
    m_editModeStatus = OVU_EDITSTATUS_SELECTED;
    const tagRECT e = g_ui->TheEditRect();
    uint32_t mode = 0;
    // With edges at 100 and 200, x from 101 to 103 takes the left edge and 197 to 199 the right
    // one. If the frame is so narrow that both fit, the left edge wins.
    if (Within(grab.x, e.left + 1, e.left + kEdgeGrabDepth))
        mode = OVU_EDITDRAG_LEFT;
    else if (Within(grab.x, e.right - kEdgeGrabDepth, e.right - 1))
        mode = OVU_EDITDRAG_RIGHT;
    // Added to the horizontal result, so a grab in a corner pulls two edges at once.
    if (Within(grab.y, e.top + 1, e.top + kEdgeGrabDepth))
        mode |= OVU_EDITDRAG_TOP;
    else if (Within(grab.y, e.bottom - kEdgeGrabDepth, e.bottom - 1))
        mode |= OVU_EDITDRAG_BOTTOM;
    // Moving is chosen only when no edge was taken, so it is never combined with an edge.
    if (!mode && grab.x > e.left && grab.x < e.right && grab.y > e.top && grab.y < e.bottom)
        mode = OVU_EDITDRAG_MOVE;
    m_editDragMode = mode;
    return OVU_ERRCODE_SUCCESS;
}

// Pulls the grabbed edges; false when one would leave the region thinner
// than the minimum (the edges before it have moved already).
bool ovu_Region::DragEdges(long dx, long dy)
{
    if (m_editDragMode & OVU_EDITDRAG_LEFT) {
        // Checked before this edge changes anything: a width of 12 pulled in by 5 would leave 7,
        // below the minimum of 8.
        if (m_width - dx < kMinimumEditSize)
            return false;
        // Shift and resize cancel out at the right edge. With dx 10 and a width of 100, the region
        // moves right by 10 and becomes 90 wide, so its right edge stays put.
        Offset(dx, 0);
        Resize(m_width - dx, m_height);
    }
    if (m_editDragMode & OVU_EDITDRAG_RIGHT) {
        if (m_width + dx < kMinimumEditSize)
            return false;
        Resize(m_width + dx, m_height);
    }
    if (m_editDragMode & OVU_EDITDRAG_TOP) {
        if (m_height - dy < kMinimumEditSize)
            return false;
        // As with the left edge, the shift keeps the opposite edge, here the bottom, in place.
        Offset(0, dy);
        Resize(m_width, m_height - dy);
    }
    if (m_editDragMode & OVU_EDITDRAG_BOTTOM) {
        if (m_height + dy < kMinimumEditSize)
            return false;
        Resize(m_width, m_height + dy);
    }
    return true;
}

OVU_ERRCODE ovu_Region::MouseLDragEditMode(ovu_MouseEvent *event)
{
    // The status is set by the left press, so a drag without one does nothing.
    if (m_editModeStatus != OVU_EDITSTATUS_SELECTED || !IsEditRegion(this))
        return OVU_ERRCODE_SUCCESS;
    tagPOINT at = EditScreenPoint(event->x, event->y);
    // The distance since the last accepted step, not since the press.
    long dx = at.x - m_editGrabX;
    long dy = at.y - m_editGrabY;
    if (m_editDragMode & OVU_EDITDRAG_MOVE)
        Offset(dx, dy);
    // A refused pull leaves the grab point where it was. With the right edge at width 10, a pull
    // of -3 is refused, and coming back to -2 is measured from the same point and gives 8.
    if (!DragEdges(dx, dy))
        return OVU_ERRCODE_SUCCESS;
    m_editGrabX = at.x;
    m_editGrabY = at.y;
    // The root is given the region again once its geometry has changed, as after an undo.
    g_ui->SetEditRegion(this);
    ShouldDraw(OVU_DRAW_THIS);
    return OVU_ERRCODE_SUCCESS;
}

// Stores the changed geometry in the layout rule and, for a region made from
// a layout block, in the layout data. A pulled left or top edge moved the
// region as well as resizing it, so its position goes in too.
void ovu_Region::WriteBackLayout(uint32_t dragMode)
{
    if (dragMode & (OVU_EDITDRAG_MOVE | OVU_EDITDRAG_LEFT | OVU_EDITDRAG_TOP)) {
        m_dim->SetHorizontalPosition(m_x);
        m_dim->SetVerticalPosition(m_y);
    }
    // A pure move leaves the size entries alone.
    if (!(dragMode & OVU_EDITDRAG_MOVE)) {
        m_dim->SetHorizontalSize(m_width);
        m_dim->SetVerticalSize(m_height);
    }
    if (char *name = ovu_Ldl::GetBlock(this))
        ovu_Ldl::ModifyAttributes(name, m_dim);
}

OVU_ERRCODE ovu_Region::MouseLDropEditMode(ovu_MouseEvent *)
{
    if (!IsEditRegion(this))
        return OVU_ERRCODE_SUCCESS;
    MarkParentForRedraw();
    // During the drag only the live geometry changes. The layout rule and data are written once,
    // at the release, and only while layout data is loaded.
    if (ovu_Ldl::GetLdl())
        WriteBackLayout(m_editDragMode);
    // Cleared last, because the mode decides which values are written back.
    m_editDragMode = 0;
    return OVU_ERRCODE_SUCCESS;
}

// Changes the root's edit region, not necessarily this one. The rectangle holds the distance each
// edge moves: {5,0,5,0} shifts by 5 at the same size, {0,0,10,0} widens by 10, and {5,0,0,0} moves
// the left edge in by 5.
OVU_ERRCODE ovu_Region::EditModeModifyRegion(tagRECT delta)
{
    ovu_Region *region = g_ui ? g_ui->TheEditRegion() : nullptr;
    if (!region || !region->m_dim)
        return OVU_ERRCODE_SUCCESS;
    ovu_Dimension *dim = region->m_dim;
    if (delta.left || delta.top) {
        region->Offset(delta.left, delta.top);
        dim->SetHorizontalPosition(region->m_x);
        dim->SetVerticalPosition(region->m_y);
    }
    // The size changes only when opposite edges move by different amounts.
    if (delta.left != delta.right || delta.top != delta.bottom) {
        region->Resize(region->m_width + delta.right - delta.left,
                       region->m_height + delta.bottom - delta.top);
        dim->SetHorizontalSize(region->m_width);
        dim->SetVerticalSize(region->m_height);
    }
    g_ui->SetEditRegion(region);
    region->MarkParentForRedraw();
    if (ovu_Ldl::GetLdl())
        if (char *name = ovu_Ldl::GetBlock(region))
            ovu_Ldl::ModifyAttributes(name, dim);
    return OVU_ERRCODE_SUCCESS;
}

// ---- the handler slots of the edit dispatch ---------------------------------------------

#define OVU_EDIT_HANDLER(name, body)                    \
    OVU_ERRCODE ovu_Region::name(ovu_MouseEvent *event) \
    {                                                   \
        (void)event;                                    \
        return body;                                    \
    }

// All left-button variants share one handler, because a pulled edge can leave the mouse on either
// side of the region. The remaining slots do nothing.
OVU_EDIT_HANDLER(MouseLDragOverEdit, MouseLDragEditMode(event))
OVU_EDIT_HANDLER(MouseLDragAwayEdit, MouseLDragEditMode(event))
OVU_EDIT_HANDLER(MouseLDragInsideEdit, MouseLDragEditMode(event))
OVU_EDIT_HANDLER(MouseLDragOutsideEdit, MouseLDragEditMode(event))
OVU_EDIT_HANDLER(MouseLGrabInsideEdit, MouseLGrabEditMode(event))
OVU_EDIT_HANDLER(MouseLGrabOutsideEdit, MouseLGrabEditMode(event))
OVU_EDIT_HANDLER(MouseLDropInsideEdit, MouseLDropEditMode(event))
OVU_EDIT_HANDLER(MouseLDropOutsideEdit, MouseLDropEditMode(event))
OVU_EDIT_HANDLER(MouseMoveOverEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseMoveAwayEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseMoveInsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseMoveOutsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDragOverEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDragAwayEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDragInsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDragOutsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseLDoubleClickInsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseLDoubleClickOutsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDoubleClickInsideEdit, OVU_ERRCODE_SUCCESS)
OVU_EDIT_HANDLER(MouseRDoubleClickOutsideEdit, OVU_ERRCODE_SUCCESS)
#undef OVU_EDIT_HANDLER
