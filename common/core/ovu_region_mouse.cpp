// Mouse dispatch of ovu_Region: the walk through the children, the
// translation of state changes into handler calls, double clicks and rest,
// and the exclusive mouse holder of the current event.
#include "common/core/ovu_region.h"

#include "common/core/ovu_regionguard.h"
#include "common/core/ovu_ui.h"

// Returns the holder from before the call, whether or not it changed. A blind region is refused
// unless forced, while null always clears the holder.
ovu_Region *ovu_Region::SetWhichSeesMouse(ovu_Region *region, int force)
{
    ovu_Region *previous = m_whichSeesMouse;
    if (force || !region || !region->IsBlind())
        m_whichSeesMouse = region;
    return previous;
}

namespace {

// What a dispatch answers for a region that a handler destroyed: the event
// did something.
const OVU_ERRCODE kReactionGone = OVU_ERRCODE_HANDLED;

// The values index the rows of the dispatch tables, so their order must match the order of the
// handlers there.
enum MoveKind { kOver, kInside, kAway, kOutside };
enum Side { kIn, kOut };

// Coming in is kOver, staying in kInside, leaving kAway and staying out kOutside.
MoveKind KindOf(int before, int now)
{
    if (now)
        return before ? kInside : kOver;
    return before ? kAway : kOutside;
}

}  // namespace

// Gives the event, in this region's coordinates, to each child front to back.
// The walk stops when the tree changes under it; a change made before this
// event (a child added between passes) is not one, so the flag starts clear.
ovu_Region::WalkResult ovu_Region::PassToChildren(ovu_MouseEvent *event, int isTarget,
                                                  const ovu_RegionGuard &guard)
{
    // A copy, because the region's own dispatch after the walk still needs the event in the
    // parent's coordinates. An x of 115 becomes 15 for the children of a region at 100.
    ovu_MouseEvent local = *event;
    local.x -= m_x;
    local.y -= m_y;
    m_childListChanged = 0;
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Region *child = l->element;
        // A child that is no target still gets the event, so its inside state and last event stay
        // current.
        OVU_ERRCODE reaction = child->HandleMouseEvent(&local, isTarget && !child->IgnoringEvents());
        // Must come before any member is used: the handler may have destroyed this region, and its
        // child list with it.
        if (!guard.Alive())
            return kWalkGone;
        m_mouseReaction = ovu_MaxReaction(m_mouseReaction, reaction);
        // The current link may be gone after a change to the list, so its successor must not be
        // read.
        if (m_childListChanged) {
            m_childListChanged = 0;
            return kWalkStopped;
        }
        // The region itself may have been taken out of the tree. Without a parent, only the root
        // still belongs there.
        bool detached = m_parent ? m_parent->HasHeirarchyChanged() : this != g_ui;
        if (detached) {
            m_childListChanged = 0;
            return kWalkStopped;
        }
    }
    return kWalkDone;
}

// Children come before the region's own dispatch, so the deepest region reacts first. The guard is
// asked after each step that can run a handler, before members are touched again.
OVU_ERRCODE ovu_Region::HandleMouseEvent(ovu_MouseEvent *event, int isTarget)
{
    ovu_RegionGuard guard(this);
    m_mouseReaction = OVU_ERRCODE_UNHANDLED;
    if (isTarget) {
        PreChildrenCallback(event);
        if (!guard.Alive())
            return kReactionGone;
    }
    if (NumChildren() > 0) {
        WalkResult walk = PassToChildren(event, isTarget, guard);
        if (walk == kWalkGone)
            return kReactionGone;
        // The region's own dispatch is skipped and the last event is not stored, so the next event
        // is compared with an older one.
        if (walk == kWalkStopped)
            return m_mouseReaction;
    }
    if (isTarget) {
        PostChildrenCallback(event);
        if (!guard.Alive())
            return kReactionGone;
    }
    // Cleared only after the children were served. The dispatch still runs, to keep track of where
    // the mouse is.
    if (IsHidden() || IsDisabled() || IgnoringEvents())
        isTarget = 0;
    if (g_ui && g_ui->GetEditMode())
        MouseDispatchEdit(event, isTarget);
    else
        MouseDispatch(event, isTarget);
    if (!guard.Alive())
        return kReactionGone;
    // Stored after the dispatch, which needs the previous values to find out what changed. The
    // region's position is kept too, since a region moving under a still mouse counts as motion.
    m_lastMouseEvent = *event;
    m_lastX = m_x;
    m_lastY = m_y;
    if (event->framecount == 0 && m_draw != 0)
        Draw(nullptr, 0, 0);
    return m_mouseReaction;
}

// Entries stand in the order of MoveKind, or of Side for rows of two.
const ovu_Region::DispatchTable ovu_Region::kNormalTable = {
    {&ovu_Region::MouseMoveOver, &ovu_Region::MouseMoveInside, &ovu_Region::MouseMoveAway,
     &ovu_Region::MouseMoveOutside},
    {&ovu_Region::MouseLDragOver, &ovu_Region::MouseLDragInside, &ovu_Region::MouseLDragAway,
     &ovu_Region::MouseLDragOutside},
    {&ovu_Region::MouseRDragOver, &ovu_Region::MouseRDragInside, &ovu_Region::MouseRDragAway,
     &ovu_Region::MouseRDragOutside},
    {&ovu_Region::MouseLGrabInside, &ovu_Region::MouseLGrabOutside},
    {&ovu_Region::MouseRGrabInside, &ovu_Region::MouseRGrabOutside},
    {&ovu_Region::MouseLDoubleClickInside, &ovu_Region::MouseLDoubleClickOutside},
    {&ovu_Region::MouseRDoubleClickInside, &ovu_Region::MouseRDoubleClickOutside},
    {&ovu_Region::MouseLDropInside, &ovu_Region::MouseLDropOutside},
    {&ovu_Region::MouseRDropInside, &ovu_Region::MouseRDropOutside},
};

// Edit mode: no moves and no right drags; a double click calls nothing.
const ovu_Region::DispatchTable ovu_Region::kEditTable = {
    {nullptr, nullptr, nullptr, nullptr},
    {&ovu_Region::MouseLDragOverEdit, &ovu_Region::MouseLDragInsideEdit,
     &ovu_Region::MouseLDragAwayEdit, &ovu_Region::MouseLDragOutsideEdit},
    {nullptr, nullptr, nullptr, nullptr},
    {&ovu_Region::MouseLGrabInsideEdit, &ovu_Region::MouseLGrabOutsideEdit},
    {&ovu_Region::MouseRGrabInsideEdit, &ovu_Region::MouseRGrabOutsideEdit},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {&ovu_Region::MouseLDropInsideEdit, &ovu_Region::MouseLDropOutsideEdit},
    {&ovu_Region::MouseRDropInsideEdit, &ovu_Region::MouseRDropOutsideEdit},
};

OVU_ERRCODE ovu_Region::MouseDispatch(ovu_MouseEvent *event, int isTarget)
{
    // The flag was set by the previous event if that one changed nothing, and serves once. With
    // motion at 10 and unchanged events at 20 and 30, the rest time becomes 20 and stays there.
    if (m_noChange)
        m_noChange = 0;
    else
        m_restTime = event->time;
    Compare(event, isTarget, kNormalTable);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::MouseDispatchEdit(ovu_MouseEvent *event, int isTarget)
{
    Compare(event, isTarget, kEditTable);
    return OVU_ERRCODE_SUCCESS;
}

// An empty slot calls nothing. The handler's own result is dropped; what counts is whether the
// region survived, and false tells the callers to stop at once.
bool ovu_Region::Call(MouseHandler handler, ovu_MouseEvent *event, const ovu_RegionGuard &guard)
{
    if (handler)
        (this->*handler)(event);
    return guard.Alive();
}

// Turns the difference between this state and the last one into handler
// calls: motion, then presses, then releases.
void ovu_Region::Compare(ovu_MouseEvent *event, int isTarget, const DispatchTable &table)
{
    ovu_RegionGuard guard(this);
    // A copy, so the handlers cannot change the state being compared against.
    const ovu_MouseEvent last = m_lastMouseEvent;
    bool unmoved = event->x == last.x && event->y == last.y && m_x == m_lastX && m_y == m_lastY;
    if (unmoved) {
        if (!isTarget)
            return;
        // The negations reduce the button values to pressed or not, so two different non-zero
        // values count as equal.
        bool buttonsSame = !event->lbutton == !last.lbutton && !event->rbutton == !last.rbutton;
        // A button can change without motion. The inside state needs no update then.
        if (!DispatchPresses(event, last, table, guard) || !DispatchReleases(event, last, table, guard))
            return;
        if (buttonsSame) {
            m_noChange = 1;
            MouseNoChange(event);
        }
        return;
    }
    int wasInside = m_mouseInside;
    // Updated even for a region that is no target, so it does not report a stale entry or exit
    // when it becomes one again.
    m_mouseInside = IsInside(event->x, event->y);
    if (!isTarget)
        return;
    if (DispatchMotion(event, last, wasInside, table, guard) && DispatchPresses(event, last, table, guard))
        DispatchReleases(event, last, table, guard);
}

bool ovu_Region::DispatchMotion(ovu_MouseEvent *event, const ovu_MouseEvent &last, int wasInside,
                                const DispatchTable &table, const ovu_RegionGuard &guard)
{
    MoveKind kind = KindOf(wasInside, m_mouseInside);
    // The buttons of the last event decide. Motion arriving together with a press is a plain move
    // followed by the press, and motion with a release is a drag followed by the drop.
    if (!last.lbutton && !last.rbutton)
        return Call(table.move[kind], event, guard);
    if (last.lbutton && !Call(table.lDrag[kind], event, guard))
        return false;
    return !last.rbutton || Call(table.rDrag[kind], event, guard);
}

// Each button has its own time, but both share the side of the last press.
bool ovu_Region::IsDoubleClick(uint32_t time, uint32_t *lastGrabTime)
{
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    bool withinTimeOut = time - *lastGrabTime < m_doubleClickTimeOut;
    bool sameSide = m_mouseInside ? m_lastGrabInside : !m_lastGrabInside;
    // The stored time is kept, so further presses are measured from the first. With a timeout of
    // 500 and presses at 1000, 1200, 1400 and 1600, the second and third count as double and the
    // fourth starts anew.
    if (sameSide && withinTimeOut)
        return true;
    m_lastGrabInside = m_mouseInside ? 1 : 0;
    *lastGrabTime = time;
    return false;
}

bool ovu_Region::DispatchPresses(ovu_MouseEvent *event, const ovu_MouseEvent &last,
                                 const DispatchTable &table, const ovu_RegionGuard &guard)
{
    Side side = m_mouseInside ? kIn : kOut;
    if (event->lbutton && !last.lbutton) {
        bool twice = IsDoubleClick(event->time, &m_lastLGrabTime);
        if (!Call(twice ? table.lDouble[side] : table.lGrab[side], event, guard))
            return false;
    }
    if (event->rbutton && !last.rbutton) {
        // Read again, because the left button's handler may have changed it.
        side = m_mouseInside ? kIn : kOut;
        bool twice = IsDoubleClick(event->time, &m_lastRGrabTime);
        return Call(twice ? table.rDouble[side] : table.rGrab[side], event, guard);
    }
    return true;
}

bool ovu_Region::DispatchReleases(ovu_MouseEvent *event, const ovu_MouseEvent &last,
                                  const DispatchTable &table, const ovu_RegionGuard &guard)
{
    // Both buttons can be released in one event; the right one follows only if the region outlives
    // the left handler.
    if (!event->lbutton && last.lbutton &&
        !Call(table.lDrop[m_mouseInside ? kIn : kOut], event, guard))
        return false;
    if (!event->rbutton && last.rbutton)
        return Call(table.rDrop[m_mouseInside ? kIn : kOut], event, guard);
    return true;
}

// ---- the region's own handlers: only who sees the mouse -------------------------

void ovu_Region::ClaimMouse()
{
    // The first region to claim keeps the mouse, which favours children over parents and front
    // over back. A blind region does not get it, leaving it to one dispatched later.
    if (!m_whichSeesMouse)
        SetWhichSeesMouse(this, 0);
}

#define OVU_CLAIMING_HANDLER(name)                      \
    OVU_ERRCODE ovu_Region::name(ovu_MouseEvent *)      \
    {                                                   \
        ClaimMouse();                                   \
        return OVU_ERRCODE_SUCCESS;                     \
    }
#define OVU_EMPTY_HANDLER(name)                         \
    OVU_ERRCODE ovu_Region::name(ovu_MouseEvent *)      \
    {                                                   \
        return OVU_ERRCODE_SUCCESS;                     \
    }

// Handlers for a mouse inside the region claim it; those for a mouse outside do nothing.
OVU_CLAIMING_HANDLER(MouseMoveOver)
OVU_CLAIMING_HANDLER(MouseMoveInside)
OVU_CLAIMING_HANDLER(MouseLDragOver)
OVU_CLAIMING_HANDLER(MouseLDragInside)
OVU_CLAIMING_HANDLER(MouseRDragOver)
OVU_CLAIMING_HANDLER(MouseRDragInside)
OVU_CLAIMING_HANDLER(MouseLGrabInside)
OVU_CLAIMING_HANDLER(MouseLDropInside)
OVU_CLAIMING_HANDLER(MouseRGrabInside)
OVU_CLAIMING_HANDLER(MouseRDropInside)
OVU_EMPTY_HANDLER(PreChildrenCallback)
OVU_EMPTY_HANDLER(PostChildrenCallback)
OVU_EMPTY_HANDLER(MouseMoveAway)
OVU_EMPTY_HANDLER(MouseMoveOutside)
OVU_EMPTY_HANDLER(MouseLDragAway)
OVU_EMPTY_HANDLER(MouseLDragOutside)
OVU_EMPTY_HANDLER(MouseRDragAway)
OVU_EMPTY_HANDLER(MouseRDragOutside)
OVU_EMPTY_HANDLER(MouseLGrabOutside)
OVU_EMPTY_HANDLER(MouseLDropOutside)
OVU_EMPTY_HANDLER(MouseRGrabOutside)
OVU_EMPTY_HANDLER(MouseRDropOutside)
#undef OVU_EMPTY_HANDLER
#undef OVU_CLAIMING_HANDLER

OVU_ERRCODE ovu_Region::MouseNoChange(ovu_MouseEvent *)
{
    // No motion handler runs for an unchanged event, so a resting mouse is claimed here.
    if (m_mouseInside)
        ClaimMouse();
    return OVU_ERRCODE_SUCCESS;
}

// A region that does not handle double clicks sees a second press.
OVU_ERRCODE ovu_Region::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    return MouseLGrabInside(event);
}

OVU_ERRCODE ovu_Region::MouseLDoubleClickOutside(ovu_MouseEvent *event)
{
    return MouseLGrabOutside(event);
}

OVU_ERRCODE ovu_Region::MouseRDoubleClickInside(ovu_MouseEvent *event)
{
    return MouseRGrabInside(event);
}

OVU_ERRCODE ovu_Region::MouseRDoubleClickOutside(ovu_MouseEvent *event)
{
    return MouseRGrabOutside(event);
}
