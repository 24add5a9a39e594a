// ovu_DragDropWindow: the see-through window that follows the mouse while an
// item is dragged out of a region: it shows a picture of the dragged control
// and remembers the region the drag started from (the launch pad). It owns
// neither. Built and destroyed by the launch pad's region; main thread only.
#pragma once

#include "common/core/ovu_window.h"

class ovu_Control;

class ovu_DragDropWindow : public ovu_Window {
public:
    ovu_DragDropWindow(OVU_ERRCODE *err, ovu_Control *item, ovu_Region *launchPad, long x, long y,
                       long width, long height);

    OVU_ERRCODE InitCommon(ovu_Control *item, ovu_Region *launchPad);
    // The window takes the mouse and starts its drag with grab point (x, y).
    void StartDragging(long x, long y);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

    ovu_Control *GetDragDropItem() const { return m_dragDropItem; }
    void SetDragDropItem(ovu_Control *item) { m_dragDropItem = item; }
    ovu_Region *GetLaunchPad() const { return m_launchPad; }
    void SetLaunchPad(ovu_Region *launchPad) { m_launchPad = launchPad; }

private:
    ovu_Control *m_dragDropItem;
    ovu_Region *m_launchPad;
};
