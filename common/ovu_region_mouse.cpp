// Mouse dispatch of ovu_Region: the walk through the children, the
// translation of state changes into handler calls, double clicks and rest,
// and the exclusive mouse holder of the current event.
#include "common/ovu_region.h"

#include "common/ovu_ui.h"

// Returns the earlier holder so that a caller can put it back. A blind region is turned down
// unless force is set, and the old holder then stays. Null passes the test and clears the holder.
ovu_Region *ovu_Region::SetWhichSeesMouse(ovu_Region *region, int force)
{
    ovu_Region *previous = m_whichSeesMouse;
    if (force || !region || !region->IsBlind())
        m_whichSeesMouse = region;
    return previous;
}

// Gives the event, in this region's coordinates, to each child front to back.
// Returns 1 when the walk had to stop because the tree changed under it.
int ovu_Region::PassToChildren(ovu_MouseEvent *event, int isTarget)
{
    // The shift is made on a copy because the caller goes on using its own event for this region's
    // dispatch. With the region at (100, 50), an event at (130, 70) reaches the children as (30,
    // 20).
    ovu_MouseEvent local = *event;
    local.x -= m_x;
    local.y -= m_y;
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Region *child = l->element;
        // A child that ignores events, and the children of a region that is no target, are still
        // walked with isTarget 0. They get no handler calls, but their inside state and last event
        // stay current.
        OVU_ERRCODE reaction = child->HandleMouseEvent(&local, isTarget && !child->IgnoringEvents());
        m_mouseReaction = ovu_MaxReaction(m_mouseReaction, reaction);
        // The child's handlers may have changed the list, so the walk leaves before it reads
        // l->next. The flag is cleared here so that the next event starts afresh.
        if (m_childListChanged) {
            m_childListChanged = 0;
            return 1;
        }
        // The same stop applies when the parent reports a changed hierarchy, or when this region
        // has no parent and is not the root.
        bool detached = m_parent ? m_parent->HasHeirarchyChanged() : this != g_ui;
        if (detached) {
            m_childListChanged = 0;
            return 1;
        }
    }
    return 0;
}

// Children come before the region's own dispatch, so a child in front can claim the mouse first.
// When PassToChildren stops early, the region skips its own dispatch and leaves the last event as
// it was; the next event is then compared with that older one.
OVU_ERRCODE ovu_Region::HandleMouseEvent(ovu_MouseEvent *event, int isTarget)
{
    m_mouseReaction = OVU_ERRCODE_UNHANDLED;
    if (isTarget)
        PreChildrenCallback(event);
    if (NumChildren() > 0 && PassToChildren(event, isTarget))
        return m_mouseReaction;
    if (isTarget)
        PostChildrenCallback(event);
    // Tested after the callbacks, so a state they change counts for this event. MouseDispatch
    // still runs without a target, to keep m_mouseInside up to date.
    if (IsHidden() || IsDisabled() || IgnoringEvents())
        isTarget = 0;
    MouseDispatch(event, isTarget);
    // Stored after MouseDispatch, which needs the previous event to find changes. The position is
    // stored too, so a region that moves under a still mouse counts as mouse motion.
    m_lastMouseEvent = *event;
    m_lastX = m_x;
    m_lastY = m_y;
    if (event->framecount == 0 && m_draw != 0)
        Draw(nullptr, 0, 0);
    return m_mouseReaction;
}

// Turns the difference between this event and the last one into handler calls. Handlers report
// through m_mouseReaction; their return values are not used here.
OVU_ERRCODE ovu_Region::MouseDispatch(ovu_MouseEvent *event, int isTarget)
{
    const ovu_MouseEvent last = m_lastMouseEvent;
    // The rest time stays while the events are quiet. After a move at 100 and quiet events at 110
    // and 120, the event at 110 sets m_restTime and then m_noChange, so the one at 120 leaves it
    // at 110.
    if (m_noChange)
        m_noChange = 0;
    else
        m_restTime = event->time;

    bool unmoved = event->x == last.x && event->y == last.y && m_x == m_lastX && m_y == m_lastY;
    if (unmoved) {
        if (!isTarget)
            return OVU_ERRCODE_SUCCESS;
        // The negations compare pressed with not pressed, so two different non-zero button values
        // count as the same state.
        bool leftSame = !event->lbutton == !last.lbutton;
        bool rightSame = !event->rbutton == !last.rbutton;
        DispatchPresses(event, last);
        DispatchReleases(event, last);
        if (leftSame && rightSame) {
            m_noChange = 1;
            MouseNoChange(event);
        }
        return OVU_ERRCODE_SUCCESS;
    }

    // The old value must be taken before the update, as DispatchMotion needs both to tell entering
    // from leaving. The update is made for non-targets as well.
    int wasInside = m_mouseInside;
    m_mouseInside = IsInside(event->x, event->y);
    if (!isTarget)
        return OVU_ERRCODE_SUCCESS;
    // Motion goes first and looks at the last buttons. An event that both moves and presses is
    // therefore reported as a plain move and then as a grab.
    DispatchMotion(event, last, wasInside);
    DispatchPresses(event, last);
    DispatchReleases(event, last);
    return OVU_ERRCODE_SUCCESS;
}

namespace {

// Handler sets by the kind of a move: Over, Inside, Away, Outside.
typedef OVU_ERRCODE (ovu_Region::*MouseHandler)(ovu_MouseEvent *);

enum MoveKind { kOver, kInside, kAway, kOutside };

// The result is an index into the handler tables: before 0 and now 1 gives kOver, which is entry
// 0.
MoveKind KindOf(int before, int now)
{
    if (now)
        return before ? kInside : kOver;
    return before ? kAway : kOutside;
}

// The entries of the three tables must stay in the order of MoveKind.
const MouseHandler kMoveHandlers[] = {&ovu_Region::MouseMoveOver, &ovu_Region::MouseMoveInside,
                                      &ovu_Region::MouseMoveAway, &ovu_Region::MouseMoveOutside};
const MouseHandler kLDragHandlers[] = {&ovu_Region::MouseLDragOver, &ovu_Region::MouseLDragInside,
                                       &ovu_Region::MouseLDragAway, &ovu_Region::MouseLDragOutside};
const MouseHandler kRDragHandlers[] = {&ovu_Region::MouseRDragOver, &ovu_Region::MouseRDragInside,
                                       &ovu_Region::MouseRDragAway, &ovu_Region::MouseRDragOutside};

}  // namespace

// With both buttons held, the left drag handler and then the right one are called for the same
// move.
void ovu_Region::DispatchMotion(ovu_MouseEvent *event, const ovu_MouseEvent &last, int wasInside)
{
    MoveKind kind = KindOf(wasInside, m_mouseInside);
    if (!last.lbutton && !last.rbutton) {
        (this->*kMoveHandlers[kind])(event);
        return;
    }
    if (last.lbutton)
        (this->*kLDragHandlers[kind])(event);
    if (last.rbutton)
        (this->*kRDragHandlers[kind])(event);
}

// A press is a double click when the last grab was on the same side of the region's edge and
// within the time-out. A double click does not renew the grab time: with a time-out of 500 and
// presses at 1000, 1200 and 1400, the second and the third are both double clicks. The side is
// shared by both buttons, the times are not.
void ovu_Region::DispatchPress(ovu_MouseEvent *event, uint32_t *lastGrabTime, int right)
{
    bool withinTimeOut = event->time - *lastGrabTime < m_doubleClickTimeOut;
    if (m_mouseInside) {
        if (m_lastGrabInside && withinTimeOut) {
            right ? MouseRDoubleClickInside(event) : MouseLDoubleClickInside(event);
            return;
        }
        m_lastGrabInside = 1;
        *lastGrabTime = event->time;
        right ? MouseRGrabInside(event) : MouseLGrabInside(event);
        return;
    }
    if (!m_lastGrabInside && withinTimeOut) {
        right ? MouseRDoubleClickOutside(event) : MouseLDoubleClickOutside(event);
        return;
    }
    m_lastGrabInside = 0;
    *lastGrabTime = event->time;
    right ? MouseRGrabOutside(event) : MouseLGrabOutside(event);
}

void ovu_Region::DispatchPresses(ovu_MouseEvent *event, const ovu_MouseEvent &last)
{
    if (event->lbutton && !last.lbutton)
        DispatchPress(event, &m_lastLGrabTime, 0);
    if (event->rbutton && !last.rbutton)
        DispatchPress(event, &m_lastRGrabTime, 1);
}

// The side is that of the release, not of the press, so a grab inside can end with a drop outside.
void ovu_Region::DispatchReleases(ovu_MouseEvent *event, const ovu_MouseEvent &last)
{
    if (!event->lbutton && last.lbutton)
        m_mouseInside ? MouseLDropInside(event) : MouseLDropOutside(event);
    if (!event->rbutton && last.rbutton)
        m_mouseInside ? MouseRDropInside(event) : MouseRDropOutside(event);
}

// ---- the region's own handlers: only who sees the mouse -------------------------

void ovu_Region::ClaimMouse()
{
    // The first claim stands; later regions in the same walk find the holder set and leave it.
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

// Handlers for a mouse inside the region claim it; those for a mouse that is away or outside do
// not.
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

OVU_ERRCODE ovu_Region::MouseNoChange(ovu_MouseEvent *)
{
    // A resting mouse calls no motion handler, so the claim is made here instead.
    if (m_mouseInside)
        ClaimMouse();
    return OVU_ERRCODE_SUCCESS;
}

// A region that does not handle double clicks sees a second press.
OVU_ERRCODE ovu_Region::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    // The call is virtual, so a derived class that overrides the grab also receives the double
    // click.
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
