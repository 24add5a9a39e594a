/*
 * Clears transparent windows to the key colour in place of a background, and closes weakly modal
 * pop-ups on a press outside. Both partial draws are split so that the clearing belongs to the
 * pass without text.
 */
#include "shell/screens/mt7_window.h"

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_ui.h"

mt7_Window::mt7_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                       OVU_WINDOW_TYPE type, int clearEveryDraw)
    : ovu_Window(err, id, ldlBlock, bpp, type), m_clearEveryDraw(clearEveryDraw)
{
}

OVU_ERRCODE mt7_Window::DrawThis(ovu_Surface *, long, long, tagRECT *rect)
{
    // With m_clearEveryDraw at 0 the first clearing is also the last; otherwise m_cleared does not
    // hold back later ones.
    if (!IsTransparent() || !TheSurface() || (m_cleared && !m_clearEveryDraw))
        return OVU_ERRCODE_SUCCESS;
    ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
    if (!blitter)
        return OVU_ERRCODE_SUCCESS;
    tagRECT all = {0, 0, static_cast<int32_t>(Width()), static_cast<int32_t>(Height())};
    blitter->ColorBlt(TheSurface(), rect ? rect : &all, kKeyColor, 0);
    // Set only after the blit, so a draw that found no blitter leaves the clearing to a later one.
    m_cleared = 1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_Window::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE mt7_Window::DrawThisOnlyText(ovu_Surface *, long, long)
{
    return OVU_ERRCODE_SUCCESS;
}

mt7_popupWindow::mt7_popupWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                                 OVU_WINDOW_TYPE type, int clearEveryDraw)
    : mt7_Window(err, id, ldlBlock, bpp, type, clearEveryDraw)
{
}

OVU_ERRCODE mt7_popupWindow::PressOutside()
{
    if (!IsWeaklyModal())
        return OVU_ERRCODE_SUCCESS;
    Hide();
    // Only an unhandled reaction is raised, so a result already set by other handling is kept.
    if (m_mouseReaction == OVU_ERRCODE_UNHANDLED)
        m_mouseReaction = OVU_ERRCODE_HANDLED;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_popupWindow::MouseLGrabOutside(ovu_MouseEvent *)
{
    return PressOutside();
}

OVU_ERRCODE mt7_popupWindow::MouseRGrabOutside(ovu_MouseEvent *)
{
    return PressOutside();
}
