// ovu_Window: a top-level region of the front end. Every window has its own
// off-screen surface into which its controls draw and a dirty list of the
// parts still to be copied to the screen; the UI root keeps the windows in
// stacking order and composes their surfaces onto the screen. A window can
// be dragged, be strongly or weakly modal, and be transparent, translucent
// or alpha-blended, which gives it a mixing (and an alpha) surface. It owns
// its surfaces, dirty list and grab region, not its controls. Main thread;
// the mouse thread reads its surface only under the mouse's drawing lock.
#pragma once

#include <cstdint>

#include "common/core/ovu_region.h"

class ovu_DirtyList;

typedef uint32_t OVU_WINDOW_TYPE;
enum : uint32_t {
    OVU_WINDOW_TYPE_NORMAL = 0,
    OVU_WINDOW_TYPE_DRAGDROP = 3,
    OVU_WINDOW_TYPE_TIP = 6,
};

class ovu_Window : public ovu_Region {
public:
    // Bits of the region's flag word used by windows.
    enum : uint32_t {
        OVU_WINDOW_TRANSPARENT = 0x8,
        OVU_WINDOW_TRANSLUCENT = 0x10,
        OVU_WINDOW_STRONGLYMODAL = 0x20,
        OVU_WINDOW_WEAKLYMODAL = 0x40,
        OVU_WINDOW_DRAGGABLE = 0x80,
        OVU_WINDOW_DYNAMIC = 0x100,
        OVU_WINDOW_ALPHA = 0x200,
    };
    static const long kAlphaBpp = 8;

    ovu_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp, OVU_WINDOW_TYPE type);
    ovu_Window(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height, long bpp,
               OVU_WINDOW_TYPE type);
    ~ovu_Window() override;

    OVU_ERRCODE InitCommon(long bpp, OVU_WINDOW_TYPE type);
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);

    // ---- region slots ----
    OVU_ERRCODE Move(long x, long y) override;
    OVU_ERRCODE Offset(long dx, long dy) override;
    OVU_ERRCODE Resize(long width, long height) override;
    OVU_ERRCODE ShowThis() override;
    OVU_ERRCODE HideThis() override;
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawNotText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE AddChild(ovu_Region *child) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

    // ---- window slots: each returns the surface's construction code ----
    virtual OVU_ERRCODE CreateSurface();
    virtual OVU_ERRCODE CreateAlphaSurface();
    virtual OVU_ERRCODE CreateMixingSurface();

    void MakeSureSurfaceIsValid();
    void DeleteSurfaceIfDynamic();

    OVU_ERRCODE AddControl(ovu_Region *control) { return AddChild(control); }
    OVU_ERRCODE RemoveControl(unsigned long id) { return RemoveChild(id); }
    ovu_Region *GetControl(unsigned long id) const { return GetChild(id); }

    OVU_ERRCODE Invalidate(tagRECT *rect);
    // Clipped to the window; null means the whole window.
    OVU_ERRCODE AddDirtyRect(tagRECT *rect);
    OVU_ERRCODE AddDirtyRect(long left, long top, long right, long bottom);

    // Each returns the flag word as it was before.
    uint32_t SetTransparent(int on, int opaqueControls);
    uint32_t SetTranslucent(int on, int opaqueControls);
    uint32_t SetAlpha(int on, int opaqueControls);
    uint32_t SetDynamic(int on);
    uint32_t SetStronglyModal(int on);
    uint32_t SetWeaklyModal(int on);
    uint32_t SetDraggable(int on);

    ovu_Surface *TheSurface() const { return m_surface; }
    ovu_Surface *AlphaSurface() const { return m_alphaSurface; }
    ovu_Surface *MixingSurface() const { return m_mixingSurface; }
    int AreControlsOpaque() const { return m_opaqueControls; }
    OVU_WINDOW_TYPE Type() const { return m_type; }
    long Bpp() const { return m_bpp; }
    ovu_DirtyList *GetDirtyList() const { return m_dirtyList; }
    ovu_Region *GrabRegion() const { return m_grabRegion; }
    int IsDirty() const;
    int IsOpaque() const { return (m_attributes & kSeeThrough) == 0; }
    int IsTransparent() const { return (m_attributes & OVU_WINDOW_TRANSPARENT) != 0; }
    int IsTranslucent() const { return (m_attributes & OVU_WINDOW_TRANSLUCENT) != 0; }
    int IsModal() const { return IsStronglyModal() || IsWeaklyModal(); }
    int IsStronglyModal() const { return (m_attributes & OVU_WINDOW_STRONGLYMODAL) != 0; }
    int IsWeaklyModal() const { return (m_attributes & OVU_WINDOW_WEAKLYMODAL) != 0; }
    int IsDraggable() const { return (m_attributes & OVU_WINDOW_DRAGGABLE) != 0; }
    int IsDynamic() const { return (m_attributes & OVU_WINDOW_DYNAMIC) != 0; }
    int IsAlpha() const { return (m_attributes & OVU_WINDOW_ALPHA) != 0; }
    int IsDragging() const { return m_dragging; }
    tagRECT ScreenRect() const { return {m_x, m_y, m_x + m_width, m_y + m_height}; }

protected:
    static const uint32_t kSeeThrough =
        OVU_WINDOW_TRANSPARENT | OVU_WINDOW_TRANSLUCENT | OVU_WINDOW_ALPHA;

    void DestroySurfaces();
    void DestroyMixingSurface();
    void DestroyAlphaSurface();
    // Sets or clears a see-through bit as SetTransparent does.
    uint32_t SetSeeThrough(uint32_t bit, int on, int opaqueControls);
    void ReportMove(const tagRECT &oldRect);
    void StartDrag(long grabX, long grabY);
    void MarkHandled();
    int AnotherSeesMouse() const;
    // Fills the window with the background colour (the surface's colour key
    // for see-through windows): the whole of it, or only the part of `area`
    // (window coordinates) that lies in it; null means the own surface.
    OVU_ERRCODE FillBackground(ovu_Surface *surface, const tagRECT *area = nullptr);

    // Set while a derived window's destructor takes its controls out: a
    // window on its way out is not drawn again for each control it loses.
    int32_t m_closing = 0;
    ovu_Surface *m_surface;
    ovu_Surface *m_alphaSurface;
    ovu_Surface *m_mixingSurface;
    int32_t m_opaqueControls;
    int32_t m_bpp;
    OVU_WINDOW_TYPE m_type;
    ovu_DirtyList *m_dirtyList;
    int32_t m_dragging;
    int32_t m_grabX;
    int32_t m_grabY;
    ovu_Region *m_grabRegion;
};
