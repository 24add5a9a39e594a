/*
 * Shows a dragged control in a window of its own and runs the drag from start to drop.
 * Construction stores the item and launch pad and makes the whole window draggable. StartDragging
 * then claims the mouse, and MouseLDropOutside gives it up again. In between, drawing renders the
 * live item into this window instead of keeping a copy, so the item must stay valid while it is
 * set.
 */
#include "common/core/ovu_dragdropwindow.h"

#include "common/core/ovu_control.h"
#include "common/core/ovu_uniqueid.h"

namespace {
const long kPrimaryDepth = 0;
}  // namespace

ovu_DragDropWindow::ovu_DragDropWindow(OVU_ERRCODE *err, ovu_Control *item, ovu_Region *launchPad,
                                       long x, long y, long width, long height)
    : ovu_Window(err, ovu_UniqueId(), x, y, width, height, kPrimaryDepth,
                 OVU_WINDOW_TYPE_DRAGDROP)
{
    // Set before the error check so that both pointers are defined even when the base window
    // failed.
    m_dragDropItem = nullptr;
    m_launchPad = nullptr;
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon(item, launchPad);
    if (err)
        *err = result;
}

OVU_ERRCODE ovu_DragDropWindow::InitCommon(ovu_Control *item, ovu_Region *launchPad)
{
    m_dragDropItem = item;
    m_launchPad = launchPad;
    SetDynamic(1);
    SetTransparent(1, 0);
    SetDraggable(1);
    // The grab region covers the full window, so the grab point may lie anywhere in it.
    m_grabRegion->Move(0, 0);
    m_grabRegion->Resize(m_width, m_height);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_DragDropWindow::StartDragging(long x, long y)
{
    SetWhichSeesMouse(this, 0);
    StartDrag(x, y);
    if (ovu_Control *focus = ovu_Control::GetKeyboardFocus())
        focus->ReleaseKeyboardFocus();
}

OVU_ERRCODE ovu_DragDropWindow::DrawThis(ovu_Surface *surface, long, long, tagRECT *)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    if (!surface)
        surface = m_surface;
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    FillBackground(surface);
    if (m_dragDropItem) {
        // The item's position is converted to its window's coordinates and negated as the draw
        // offset: an item at (120, 45) is drawn at (-120, -45) and lands in this window's corner.
        tagPOINT p = {static_cast<int32_t>(m_dragDropItem->X()),
                      static_cast<int32_t>(m_dragDropItem->Y())};
        m_dragDropItem->ToWindow(&p);
        // A hidden item is shown just for this draw, then hidden again.
        int wasHidden = m_dragDropItem->IsHidden();
        m_dragDropItem->Show();
        m_dragDropItem->Draw(surface, -p.x, -p.y);
        if (wasHidden)
            m_dragDropItem->Hide();
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DragDropWindow::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE ovu_DragDropWindow::DrawThisOnlyText(ovu_Surface *, long, long)
{
    // DrawThisNotText already runs the full DrawThis, so no separate text pass is made.
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DragDropWindow::MouseLDropOutside(ovu_MouseEvent *event)
{
    // The base class finishes the drop while this window still has the mouse.
    ovu_Window::MouseLDropOutside(event);
    SetWhichSeesMouse(nullptr, 0);
    return OVU_ERRCODE_SUCCESS;
}
