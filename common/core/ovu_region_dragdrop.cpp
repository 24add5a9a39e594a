// Drag and drop launched from a region: the drag window shows the item
// being dragged and sits on the UI root until the launch pad destroys it.
#include "common/core/ovu_dragdropwindow.h"
#include "common/core/ovu_region.h"
#include "common/core/ovu_ui.h"

ovu_DragDropWindow *ovu_Region::CreateDragDropWindow(ovu_Control *item)
{
    if (!IsDragDrop())
        return nullptr;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_DragDropWindow *window = new ovu_DragDropWindow(&err, item, this, 0, 0, m_width, m_height);
    if (!window)
        return nullptr;
    if (err != OVU_ERRCODE_SUCCESS || !g_ui) {
        delete window;
        return nullptr;
    }
    g_ui->AddChild(window);
    return window;
}

void ovu_Region::DestroyDragDropWindow(ovu_DragDropWindow *window)
{
    if (!IsDragDrop() || !window)
        return;
    if (g_ui)
        g_ui->RemoveChild(window->Id());
    delete window;
}
