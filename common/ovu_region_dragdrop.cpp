// Drag and drop launched from a region. The drag window itself belongs with
// the tool-tip windows; until that class is part of the library no drag
// window can be built, so a request fails the way a failed build does.
#include "common/ovu_region.h"

ovu_DragDropWindow *ovu_Region::CreateDragDropWindow(ovu_Control *)
{
    return nullptr;
}

void ovu_Region::DestroyDragDropWindow(ovu_DragDropWindow *)
{
}
