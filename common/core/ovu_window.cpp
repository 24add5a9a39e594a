/*
 * Implements a region that draws into its own surface and notes changed areas, in window
 * coordinates, in a dirty list. Both constructors share InitCommon; the layout block variant then
 * applies the block's attributes through the ordinary setters. Surfaces are made on demand when
 * the window is shown, drawn or made see-through, and the main one must exist before the alpha and
 * mixing surfaces, which copy its size. Moving, showing and hiding report screen rectangles to the
 * UI root instead. The mouse handlers share the drag flag and grab point: a press inside starts a
 * drag, drag events shift the window, and a drop ends it.
 */
#include "common/core/ovu_window.h"

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_rect.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_uniqueid.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const unsigned int kBackgroundColor = 0;
const long kWindowFallbackBpp = 16;

// Returns either a working surface that the caller owns or null, so the result can go straight
// into a member. err must not be null.
ovu_Surface *MakeSurface(OVU_ERRCODE *err, long width, long height, long bpp)
{
    *err = OVU_ERRCODE_SUCCESS;
    ovu_Surface *surface = new ovu_Surface(err, width, height, bpp, 0, nullptr, 0);
    if (!surface) {
        *err = OVU_ERRCODE_NOMEMORY;
        return nullptr;
    }
    if (*err != OVU_ERRCODE_SUCCESS) {
        delete surface;
        return nullptr;
    }
    return surface;
}

// Leaves *value alone when the key is not a boolean attribute, so the caller's default survives.
// The result lets InitCommonLdl tell an explicit false, which still reaches the setter, from a
// missing key.
bool ReadBool(ldl_datablock *block, const char *key, bool *value)
{
    if (block->GetAttributeType(key) != LDL_ATTRIBUTE_BOOL)
        return false;
    *value = block->GetBool(key);
    return true;
}

void AddScreenDirtyRect(tagRECT *rect)
{
    if (g_ui)
        g_ui->AddDirtyRect(rect);
}

}  // namespace

// ---- construction -------------------------------------------------------------

ovu_Window::ovu_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                       OVU_WINDOW_TYPE type)
    : ovu_Region(err, id, ldlBlock)
{
    // The base constructor has already had its chance to write *err, so a failure there skips the
    // window's own set-up. A null err counts as success.
    OVU_ERRCODE result = err ? *err : OVU_ERRCODE_SUCCESS;
    if (result == OVU_ERRCODE_SUCCESS)
        result = InitCommon(bpp, type);
    // Has to follow InitCommon: the setters it calls create surfaces of depth m_bpp and add to
    // m_dirtyList.
    if (result == OVU_ERRCODE_SUCCESS)
        result = InitCommonLdl(ldlBlock);
    if (err)
        *err = result;
}

ovu_Window::ovu_Window(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       long bpp, OVU_WINDOW_TYPE type)
    : ovu_Region(err, id, x, y, width, height)
{
    OVU_ERRCODE result = err ? *err : OVU_ERRCODE_SUCCESS;
    if (result == OVU_ERRCODE_SUCCESS)
        result = InitCommon(bpp, type);
    if (err)
        *err = result;
}

ovu_Window::~ovu_Window()
{
    // The mouse holder must not point to a window that is gone.
    if (m_whichSeesMouse == this)
        m_whichSeesMouse = nullptr;
    delete m_grabRegion;
    DestroySurfaces();
    delete m_dirtyList;
}

OVU_ERRCODE ovu_Window::InitCommon(long bpp, OVU_WINDOW_TYPE type)
{
    m_surface = nullptr;
    m_alphaSurface = nullptr;
    m_mixingSurface = nullptr;
    // A depth of 0 asks for that of the primary surface, or 16 bits when there is none yet.
    if (bpp == 0)
        bpp = ovu_PrimarySurface() ? ovu_PrimarySurface()->BitsPerPixel() : kWindowFallbackBpp;
    m_bpp = static_cast<int32_t>(bpp);
    m_type = type;
    m_dragging = 0;
    m_opaqueControls = 0;
    m_dirtyList = new ovu_DirtyList();
    if (!m_dirtyList)
        return OVU_ERRCODE_NOMEMORY;
    m_grabX = 0;
    m_grabY = 0;
    OVU_ERRCODE grabErr = OVU_ERRCODE_SUCCESS;
    // The grab region is the part of the window that starts a drag. It is in window coordinates
    // and begins as the whole window; an error in making it becomes the result of the set-up.
    m_grabRegion = new ovu_Region(&grabErr, ovu_UniqueId(), 0, 0, m_width, m_height);
    if (!m_grabRegion)
        return OVU_ERRCODE_NOMEMORY;
    return grabErr;
}

OVU_ERRCODE ovu_Window::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    // Read before the other attributes, because each see-through setter below stores it in
    // m_opaqueControls.
    bool opaque = false;
    ReadBool(block, "opaquecontrols", &opaque);
    unsigned char red = 0, green = 0, blue = 0;
    // The colour key counts only when all three parts are integers; with one missing it stays 0,
    // 0, 0. Each part is cut to a byte, so 256 would become 0.
    if (block->GetAttributeType("chromared") == LDL_ATTRIBUTE_INT &&
        block->GetAttributeType("chromagreen") == LDL_ATTRIBUTE_INT &&
        block->GetAttributeType("chromablue") == LDL_ATTRIBUTE_INT) {
        red = static_cast<unsigned char>(block->GetInt("chromared"));
        green = static_cast<unsigned char>(block->GetInt("chromagreen"));
        blue = static_cast<unsigned char>(block->GetInt("chromablue"));
    }
    bool value = false;
    if (ReadBool(block, "alphachannel", &value))
        SetAlpha(value, opaque);
    if (ReadBool(block, "translucent", &value))
        SetTranslucent(value, opaque);
    if (ReadBool(block, "transparent", &value)) {
        SetTransparent(value, opaque);
        // The key is set after SetTransparent, since that call is what normally creates the
        // surfaces. They can still be null if creation failed, hence the tests.
        if (IsTransparent()) {
            if (m_surface)
                m_surface->SetChromaKey(red, green, blue);
            if (m_mixingSurface)
                m_mixingSurface->SetChromaKey(red, green, blue);
        }
    }
    if (ReadBool(block, "blindness", &value))
        SetBlindness(value);
    if (ReadBool(block, "draggable", &value))
        SetDraggable(value);
    return OVU_ERRCODE_SUCCESS;
}

// ---- surfaces -------------------------------------------------------------------

OVU_ERRCODE ovu_Window::CreateSurface()
{
    if (m_surface)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err;
    m_surface = MakeSurface(&err, m_width, m_height, m_bpp);
    return err;
}

OVU_ERRCODE ovu_Window::CreateAlphaSurface()
{
    // The alpha surface takes its size from the main one, so that has to exist first.
    if (!m_surface)
        return OVU_ERRCODE_BADARGUMENT;
    if (m_alphaSurface)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err;
    m_alphaSurface = MakeSurface(&err, m_surface->Width(), m_surface->Height(), kAlphaBpp);
    return err;
}

OVU_ERRCODE ovu_Window::CreateMixingSurface()
{
    if (!m_surface)
        return OVU_ERRCODE_BADARGUMENT;
    if (m_mixingSurface)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err;
    m_mixingSurface =
        MakeSurface(&err, m_surface->Width(), m_surface->Height(), m_surface->BitsPerPixel());
    return err;
}

void ovu_Window::MakeSureSurfaceIsValid()
{
    // The main surface comes first because the other two refuse to be made without it. Errors are
    // dropped here, so code that follows must still test m_surface, as FillBackground does.
    if (!m_surface)
        CreateSurface();
    if (IsAlpha())
        CreateAlphaSurface();
    if (!m_mixingSurface && !IsOpaque())
        CreateMixingSurface();
}

void ovu_Window::DestroyMixingSurface()
{
    delete m_mixingSurface;
    m_mixingSurface = nullptr;
}

void ovu_Window::DestroyAlphaSurface()
{
    // The main surface is made to let go of the alpha surface before that is deleted, or it would
    // keep a dangling pointer.
    if (m_surface && m_surface->GetAlphaSurface() == m_alphaSurface)
        m_surface->SetAlphaSurface(nullptr);
    delete m_alphaSurface;
    m_alphaSurface = nullptr;
}

void ovu_Window::DestroySurfaces()
{
    // The alpha surface goes first, while the main surface is still there to be detached from it.
    DestroyAlphaSurface();
    DestroyMixingSurface();
    delete m_surface;
    m_surface = nullptr;
}

void ovu_Window::DeleteSurfaceIfDynamic()
{
    // A dynamic window holds no surfaces while hidden; ShowThis makes them again.
    if (IsDynamic() && m_surface)
        DestroySurfaces();
}

// ---- dirty rectangles -------------------------------------------------------------

OVU_ERRCODE ovu_Window::Invalidate(tagRECT *rect)
{
    // Nothing is recorded for a hidden window; ShowThis empties the list and reports the whole
    // window anyway.
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    if (rect) {
        m_dirtyList->AddRect(rect);
    } else {
        // The whole window covers every smaller rectangle already listed, so those are thrown away
        // first.
        m_dirtyList->Flush();
        m_dirtyList->AddRect(0, 0, m_width, m_height);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::AddDirtyRect(long left, long top, long right, long bottom)
{
    tagRECT rect = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    return AddDirtyRect(&rect);
}

OVU_ERRCODE ovu_Window::AddDirtyRect(tagRECT *rect)
{
    // Null means the whole window. Other rectangles are cut to it: in a window 100 wide and 50
    // high, -10, 20, 30, 80 becomes 0, 20, 30, 50. What is left empty is not recorded, and the
    // call still reports success.
    tagRECT whole = {0, 0, m_width, m_height};
    tagRECT clipped = rect ? *rect : whole;
    Rectangle_Clip(&clipped, &whole);
    if (!Rectangle_IsEmpty(clipped))
        m_dirtyList->AddRect(&clipped);
    return OVU_ERRCODE_SUCCESS;
}

int ovu_Window::IsDirty() const
{
    return m_dirtyList->GetCount() > 0;
}

// ---- see-through modes, dynamic surfaces, modality ---------------------------------

uint32_t ovu_Window::SetSeeThrough(uint32_t bit, int on, int opaqueControls)
{
    // The setters return the complete former attribute word, not just the bit they change.
    uint32_t before = m_attributes;
    if (on) {
        m_attributes |= bit;
        // A hidden dynamic window waits for its surfaces until it is shown.
        if (!m_mixingSurface && !(IsDynamic() && IsHidden())) {
            CreateSurface();
            CreateMixingSurface();
        }
    } else {
        m_attributes &= ~bit;
        // Tested after the bit is cleared, so the mixing surface stays as long as another
        // see-through mode still needs it.
        if (IsOpaque())
            DestroyMixingSurface();
    }
    m_opaqueControls = opaqueControls;
    AddDirtyRect(nullptr);
    return before;
}

uint32_t ovu_Window::SetTransparent(int on, int opaqueControls)
{
    return SetSeeThrough(OVU_WINDOW_TRANSPARENT, on, opaqueControls);
}

uint32_t ovu_Window::SetTranslucent(int on, int opaqueControls)
{
    return SetSeeThrough(OVU_WINDOW_TRANSLUCENT, on, opaqueControls);
}

uint32_t ovu_Window::SetAlpha(int on, int opaqueControls)
{
    uint32_t before = m_attributes;
    if (on) {
        if (!m_surface)
            MakeSureSurfaceIsValid();
        m_attributes |= OVU_WINDOW_ALPHA;
        if (!m_mixingSurface && !(IsDynamic() && IsHidden())) {
            CreateSurface();
            CreateAlphaSurface();
            CreateMixingSurface();
            if (m_surface)
                m_surface->SetAlphaSurface(m_alphaSurface);
        }
    } else {
        m_attributes &= ~OVU_WINDOW_ALPHA;
        // Detached at once, so that the main surface stops using it even when the window stays
        // see-through in another way and the alpha surface is kept.
        if (m_surface)
            m_surface->SetAlphaSurface(nullptr);
        if (IsOpaque()) {
            DestroyAlphaSurface();
            DestroyMixingSurface();
        }
    }
    m_opaqueControls = opaqueControls;
    AddDirtyRect(nullptr);
    return before;
}

uint32_t ovu_Window::SetDynamic(int on)
{
    uint32_t before = m_attributes;
    if (on) {
        m_attributes |= OVU_WINDOW_DYNAMIC;
        // A window that is already hidden gives up its surfaces now, since no further HideThis may
        // come to do it.
        if (IsHidden() && m_surface)
            DestroySurfaces();
    } else {
        m_attributes &= ~OVU_WINDOW_DYNAMIC;
        // Without the dynamic flag the surfaces are kept even while hidden, so missing ones are
        // made here. The main surface comes first, as the others need its size.
        if (!m_surface) {
            CreateSurface();
            if (IsAlpha())
                CreateAlphaSurface();
            if (!m_mixingSurface && !IsOpaque())
                CreateMixingSurface();
        }
    }
    return before;
}

uint32_t ovu_Window::SetStronglyModal(int on)
{
    uint32_t before = m_attributes;
    // Strong and weak modality exclude each other, so setting one clears the other. Switching one
    // off does not bring the other back.
    if (on)
        m_attributes = (m_attributes | OVU_WINDOW_STRONGLYMODAL) & ~OVU_WINDOW_WEAKLYMODAL;
    else
        m_attributes &= ~OVU_WINDOW_STRONGLYMODAL;
    return before;
}

uint32_t ovu_Window::SetWeaklyModal(int on)
{
    uint32_t before = m_attributes;
    if (on)
        m_attributes = (m_attributes | OVU_WINDOW_WEAKLYMODAL) & ~OVU_WINDOW_STRONGLYMODAL;
    else
        m_attributes &= ~OVU_WINDOW_WEAKLYMODAL;
    return before;
}

uint32_t ovu_Window::SetDraggable(int on)
{
    uint32_t before = m_attributes;
    if (on)
        m_attributes |= OVU_WINDOW_DRAGGABLE;
    else
        m_attributes &= ~OVU_WINDOW_DRAGGABLE;
    return before;
}

// ---- geometry ---------------------------------------------------------------------

// The screen area the window left and the one it covers now: one rectangle
// when they merge well, else both.
void ovu_Window::ReportMove(const tagRECT &oldRect)
{
    // Read after the move, so the caller must have taken oldRect before it.
    tagRECT newRect = ScreenRect();
    tagRECT merged;
    if (Rectangle_SmartConsolidate(&merged, &oldRect, &newRect) == 1) {
        AddScreenDirtyRect(&merged);
    } else {
        tagRECT old = oldRect;
        AddScreenDirtyRect(&old);
        AddScreenDirtyRect(&newRect);
    }
}

OVU_ERRCODE ovu_Window::Move(long x, long y)
{
    // Taken before the base class changes the position; afterwards the area to be uncovered could
    // no longer be worked out. A refused move reports nothing.
    tagRECT old = ScreenRect();
    OVU_ERRCODE result = ovu_Region::Move(x, y);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    ReportMove(old);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::Offset(long dx, long dy)
{
    tagRECT old = ScreenRect();
    OVU_ERRCODE result = ovu_Region::Offset(dx, dy);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    ReportMove(old);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::Resize(long width, long height)
{
    bool destroyed = false;
    // Only growth beyond the surface frees it. With a surface of 200 by 100, a resize to 150 by
    // 100 keeps it, while 201 by 50 frees all surfaces.
    if (m_surface && (width > m_surface->Width() || height > m_surface->Height())) {
        DestroySurfaces();
        destroyed = true;
    }
    tagRECT old = ScreenRect();
    OVU_ERRCODE result = ovu_Region::Resize(width, height);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    ReportMove(old);
    // Waits until the base class has stored the new size, because CreateSurface uses m_width and
    // m_height.
    if (destroyed)
        MakeSureSurfaceIsValid();
    // The listed rectangles belong to the old size, and the full draw that follows replaces them.
    m_dirtyList->Flush();
    Draw(nullptr, 0, 0);
    return OVU_ERRCODE_SUCCESS;
}

// ---- showing and drawing ----------------------------------------------------------

OVU_ERRCODE ovu_Window::ShowThis()
{
    MakeSureSurfaceIsValid();
    m_dirtyList->Flush();
    tagRECT screen = ScreenRect();
    AddScreenDirtyRect(&screen);
    return ovu_Region::ShowThis();
}

OVU_ERRCODE ovu_Window::HideThis()
{
    DeleteSurfaceIfDynamic();
    m_dirtyList->Flush();
    // Only a window directly under the root reports its screen area here.
    if (g_ui && m_parent == g_ui) {
        tagRECT screen = ScreenRect();
        AddScreenDirtyRect(&screen);
    }
    return ovu_Region::HideThis();
}

OVU_ERRCODE ovu_Window::Draw(ovu_Surface *surface, long x, long y)
{
    // The surface may be missing because a dynamic window was hidden or because an earlier
    // creation failed, so drawing tries again.
    if (!m_surface)
        MakeSureSurfaceIsValid();
    return ovu_Region::Draw(surface, x, y);
}

OVU_ERRCODE ovu_Window::DrawNotText(ovu_Surface *surface, long x, long y)
{
    if (!m_surface)
        MakeSureSurfaceIsValid();
    return ovu_Region::DrawNotText(surface, x, y);
}

OVU_ERRCODE ovu_Window::DrawOnlyText(ovu_Surface *surface, long x, long y)
{
    if (!m_surface)
        MakeSureSurfaceIsValid();
    return ovu_Region::DrawOnlyText(surface, x, y);
}

OVU_ERRCODE ovu_Window::FillBackground(ovu_Surface *surface, const tagRECT *area)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    // A null target means the window's own surface, which may itself be null if it could not be
    // created; then there is nothing to fill.
    if (!surface)
        surface = m_surface;
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagRECT whole = {0, 0, m_width, m_height};
    // A control that renews the ground beneath itself names its own
    // rectangle: the others keep what they drew.
    if (area && (!Rectangle_Clip(&whole, area) || Rectangle_IsEmpty(whole)))
        return OVU_ERRCODE_SUCCESS;
    if (ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr)
        blitter->ColorBlt(surface, &whole, kBackgroundColor, 0);
    // The dirty list describes the window's own surface, so filling another target leaves it
    // alone.
    if (surface == m_surface)
        AddDirtyRect(&whole);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::DrawThis(ovu_Surface *surface, long, long, tagRECT *rect)
{
    return FillBackground(surface, rect);
}

OVU_ERRCODE ovu_Window::DrawThisNotText(ovu_Surface *surface, long, long, tagRECT *rect)
{
    return FillBackground(surface, rect);
}

OVU_ERRCODE ovu_Window::DrawThisOnlyText(ovu_Surface *surface, long, long)
{
    // No rectangle is given here, so the whole window is filled.
    return FillBackground(surface);
}

// ---- children ---------------------------------------------------------------------

OVU_ERRCODE ovu_Window::AddChild(ovu_Region *child)
{
    OVU_ERRCODE result = ovu_Region::AddChild(child);
    // A control learns its window only once the base class has accepted it as a child.
    if (result == OVU_ERRCODE_SUCCESS)
        if (ovu_Control *control = dynamic_cast<ovu_Control *>(child))
            control->SetParentWindow(this);
    return result;
}

OVU_ERRCODE ovu_Window::RemoveChild(unsigned long id)
{
    // Unlinks the first child with this id without deleting it. An unknown id changes nothing and
    // still reports success.
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        if (l->element->Id() != id)
            continue;
        ovu_Region *child = l->element;
        ovu_Control *control = dynamic_cast<ovu_Control *>(child);
        // The keyboard focus is given up while the control still has its parent and window.
        if (control)
            control->ReleaseKeyboardFocus();
        child->SetParent(nullptr);
        if (control)
            control->SetParentWindow(nullptr);
        m_childList->DeleteAt(l);
        m_childListChanged = 1;
        // While the window is closing, removing its children one by one does not redraw it.
        if (!m_closing)
            Draw(nullptr, 0, 0);
        break;
    }
    return OVU_ERRCODE_SUCCESS;
}

// ---- mouse ------------------------------------------------------------------------

int ovu_Window::AnotherSeesMouse() const
{
    ovu_Region *holder = GetWhichSeesMouse();
    return holder && holder != this;
}

void ovu_Window::MarkHandled()
{
    // Raises only an unhandled reaction, so a stronger OVU_ERRCODE_TAKEN is not lowered.
    if (m_mouseReaction == OVU_ERRCODE_UNHANDLED)
        m_mouseReaction = OVU_ERRCODE_HANDLED;
}

void ovu_Window::StartDrag(long grabX, long grabY)
{
    m_dragging = 1;
    m_grabX = static_cast<int32_t>(grabX);
    m_grabY = static_cast<int32_t>(grabY);
}

OVU_ERRCODE ovu_Window::PostChildrenCallback(ovu_MouseEvent *)
{
    // Runs after the children have had the event: if none claimed the mouse, a strongly modal
    // window claims it, so that it does not stay free.
    if (IsStronglyModal() && !GetWhichSeesMouse())
        SetWhichSeesMouse(this, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::MouseLGrabInside(ovu_MouseEvent *event)
{
    // A child, or some other region, already has the mouse. The window then starts no drag and
    // only comes to the top if the holder is one of its descendants.
    if (AnotherSeesMouse()) {
        if (IsDescendent(GetWhichSeesMouse()) && m_type > 0 && g_ui)
            g_ui->BringWindowToTop(this);
        return OVU_ERRCODE_SUCCESS;
    }
    SetWhichSeesMouse(this, 0);
    if (m_type > 0 && g_ui)
        g_ui->BringWindowToTop(this);
    // Screen coordinates become window coordinates, which both the grab region and the stored grab
    // point use.
    long x = event->x - m_x;
    long y = event->y - m_y;
    if (IsDraggable() && m_grabRegion->IsInside(static_cast<int>(x), static_cast<int>(y)))
        StartDrag(x, y);
    ovu_Control *focus = ovu_Control::GetKeyboardFocus();
    // Focus stays with a control found in this window; one held elsewhere is released by the
    // press.
    if (focus && !GetChild(focus->Id()))
        focus->ReleaseKeyboardFocus();
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::MouseLGrabOutside(ovu_MouseEvent *)
{
    // A press outside dismisses a weakly modal window by taking it off the root.
    if (IsWeaklyModal() && g_ui && g_ui->RemoveChild(m_id) == OVU_ERRCODE_SUCCESS)
        MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::MouseLDragAway(ovu_MouseEvent *event)
{
    if (!m_dragging)
        return OVU_ERRCODE_SUCCESS;
    // Keeps the grabbed point under the pointer. A window at x 100 pressed at 130 has m_grabX 30;
    // with the pointer at 150, newX is 120 and dx is 20. The difference must be taken before
    // Offset changes m_x.
    long newX = event->x - m_grabX;
    long newY = event->y - m_grabY;
    long dx = newX - m_x;
    long dy = newY - m_y;
    Offset(dx, dy);
    if (g_ui) {
        // The strips uncovered by the move are also reported, cut to the screen so that nothing
        // beyond its edges is listed.
        tagRECT erasers[2];
        Rectangle_GetErasers(&erasers[0], &erasers[1], newX, newY, dx, dy, m_width, m_height);
        tagRECT screen = {0, 0, static_cast<int32_t>(g_ui->Width()),
                          static_cast<int32_t>(g_ui->Height())};
        for (tagRECT &r : erasers)
            if (Rectangle_Clip(&r, &screen) && !Rectangle_IsEmpty(r))
                g_ui->AddDirtyRect(&r);
    }
    // What shows through a see-through window changes with its place, so all of it must be
    // composed again.
    if (!IsOpaque() && !IsHidden())
        Invalidate(nullptr);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::MouseLDragOver(ovu_MouseEvent *event)
{
    if (!GetWhichSeesMouse())
        SetWhichSeesMouse(this, 0);
    return MouseLDragAway(event);
}

OVU_ERRCODE ovu_Window::MouseLDragInside(ovu_MouseEvent *event)
{
    if (!GetWhichSeesMouse())
        SetWhichSeesMouse(this, 0);
    return MouseLDragAway(event);
}

OVU_ERRCODE ovu_Window::MouseLDragOutside(ovu_MouseEvent *event)
{
    // Does not claim the mouse, but carries the drag on when a fast pointer has left the window.
    return MouseLDragAway(event);
}

OVU_ERRCODE ovu_Window::MouseLDropOutside(ovu_MouseEvent *)
{
    // Ends the drag wherever the button is released, since MouseLDropInside comes here too;
    // without a drag the reaction is left as it was.
    if (m_dragging) {
        m_dragging = 0;
        m_grabX = 0;
        m_grabY = 0;
        MarkHandled();
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Window::MouseLDropInside(ovu_MouseEvent *event)
{
    if (!GetWhichSeesMouse())
        SetWhichSeesMouse(this, 0);
    return MouseLDropOutside(event);
}
