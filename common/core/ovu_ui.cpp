/*
 * Runs the root of the region tree: it owns the screen surface, keeps the windows in front-to-back
 * order, passes input to them and copies what changed to the screen. Process is one pass: idle
 * work, mouse, keys, joystick, queued actions, pending drawing, then Draw. Dirty rectangles
 * collect in the root's list and in each window's; ClipAndConsolidate cuts them against the
 * windows above and leaves a sorted list of pieces to copy. Input devices and managers are
 * registered from outside and are not deleted here. m_childListChanged tells a running walk that
 * the window list is no longer the one it started on.
 */
#include "common/core/ovu_ui.h"

#include <cstring>
#include <new>
#include <unistd.h>

#include "common/core/ovu_action.h"
#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_blitter.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboard.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_rect.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/win32_cursor.h"
#include "host/win32_paint.h"
#include "ldl/ovu_ldl.h"

ovu_UI *g_ui = nullptr;

namespace {

// The root and its own dimension.
const int32_t kRootObjectCount = 2;
char kRootLayoutName[] = "";
const long kDefaultBpp = 16;
// In microseconds: one second.
const useconds_t kNoScreenPause = 1000000;

ovu_Window *AsWindow(ovu_Region *region)
{
    // Null for a child that is not a window, so callers must test the result.
    return dynamic_cast<ovu_Window *>(region);
}

uint32_t TypeOf(ovu_Region *region)
{
    ovu_Window *window = AsWindow(region);
    // A region that is not a window counts as type 0 and so sorts behind windows of higher types.
    return window ? window->Type() : 0;
}

tagRECT UiMoved(const tagRECT &r, long dx, long dy)
{
    tagRECT out = r;
    OffsetRect(&out, static_cast<int>(dx), static_cast<int>(dy));
    return out;
}

bool UiOverlap(tagRECT *out, const tagRECT &a, const tagRECT &b)
{
    *out = a;
    // The output is overwritten even when the answer is false, so it may be used only after true.
    return Rectangle_Clip(out, &b) == 1 && !Rectangle_IsEmpty(*out);
}

}  // namespace

// ---- construction ---------------------------------------------------------------

ovu_UI::ovu_UI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height, long bpp,
               char *ldlFile)
    : ovu_Region(err, 0, 0, 0, width, height)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    // The global is set only when this root and its dimension are the only counted objects;
    // otherwise it becomes null.
    g_ui = m_baseRefCount == kRootObjectCount ? this : nullptr;
    OVU_ERRCODE result = InitCommon(hinstance, hwnd, bpp, ldlFile);
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateScreen();
    if (err)
        *err = result;
}

ovu_UI::~ovu_UI()
{
    if (m_editMode)
        SetEditMode(0);
    // The records point at regions of this interface.
    PurgeUndoList();
    // The shared links are cleared only while they still point at this root's objects, since
    // another root may have put its own there.
    if (ovu_PrimarySurface() == m_primary)
        ovu_SetPrimarySurface(nullptr);
    delete m_primary;
    // The blitter came in through RegisterObject and is not deleted; only the link to it is
    // dropped.
    if (ovu_TheBlitter() == m_blitter)
        ovu_SetBlitter(nullptr);
    if (ovu_ImageCache() == m_imageResource)
        ovu_SetImageCache(nullptr);
    delete m_colorAreaList;
    delete m_imageAreaList;
    delete m_imageResource;
    delete m_cursorResource;
    delete m_dirtyList;
    delete m_actionList;
    delete m_childWinList;
    // The entries go back to m_dirtyRectInfoMemory, so this must come before that pool is deleted.
    FlushDirtyRectInfoList();
    delete m_dirtyRectInfoList;
    delete m_dirtyRectInfoMemory;
    delete m_ldl;
    // Last: the controls destroyed above hand their fonts back to it.
    delete m_bitmapFontResource;
    m_bitmapFontResource = nullptr;
    if (g_ui == this)
        g_ui = nullptr;
}

OVU_ERRCODE ovu_UI::InitCommon(void *hinstance, void *hwnd, long bpp, char *ldlFile)
{
    m_hinstance = hinstance;
    m_hwnd = hwnd;
    m_editMode = 0;
    m_bpp = static_cast<int32_t>(bpp ? bpp : kDefaultBpp);
    m_backgroundColor = kNoBackgroundColor;
    m_backgroundImage = nullptr;
    m_backgroundImageRect = {0, 0, 0, 0};
    m_imageResource = new (std::nothrow) ovu_Resource<ovu_Image>();
    m_cursorResource = new (std::nothrow) ovu_Resource<ovu_Cursor>();
    m_bitmapFontResource = new (std::nothrow) ovu_Resource<ovu_BitmapFont>();
    m_dirtyList = new ovu_DirtyList();
    m_actionList = new (std::nothrow) tech_WLList<ovu_Action *>(kBlockSize);
    m_childWinList = new (std::nothrow) tech_WLList<void *>(kBlockSize);
    m_dirtyRectInfoList = new (std::nothrow) DirtyRectInfoList(kBlockSize);
    m_dirtyRectInfoMemory = new (std::nothrow) tech_Memory<DirtyRectInfo>(kBlockSize);
    if (!m_imageResource || !m_cursorResource || !m_bitmapFontResource || !m_dirtyList || !m_actionList || !m_childWinList ||
        !m_dirtyRectInfoList || !m_dirtyRectInfoMemory)
        return OVU_ERRCODE_NOMEMORY;
    // The whole screen starts out dirty, so that the first Draw paints all of it.
    m_dirtyList->AddRect(0, 0, m_width, m_height);
    ovu_SetImageCache(m_imageResource);
    OVU_ERRCODE ldlErr = OVU_ERRCODE_SUCCESS;
    m_ldl = new ovu_Ldl(&ldlErr, ldlFile);
    if (!m_ldl || ldlErr != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    if (ovu_Ldl::Associate(this, kRootLayoutName) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::CreateScreen()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // No buffer is passed, so the surface allocates its own pixels. It takes its masks from the
    // primary surface of that moment, or 5-6-5 at 16 bits when there is none.
    ovu_Surface *screen = new ovu_Surface(&err, m_width, m_height, m_bpp, 0, nullptr, 1);
    if (!screen || err != OVU_ERRCODE_SUCCESS) {
        delete screen;
        return OVU_ERRCODE_NOMEMORY;
    }
    ReplacePrimary(screen);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_UI::ReplacePrimary(ovu_Surface *surface)
{
    // Without this test, passing the current screen again would delete the surface that is about
    // to be used.
    if (surface == m_primary)
        return;
    // The shared link is cleared before the delete, so that it never points at a freed surface.
    // This root then owns the new one; with null there is no screen, and Draw only pauses.
    if (ovu_PrimarySurface() == m_primary)
        ovu_SetPrimarySurface(nullptr);
    delete m_primary;
    m_primary = surface;
    if (surface)
        ovu_SetPrimarySurface(surface);
}

// ---- devices ---------------------------------------------------------------------

void ovu_UI::RegisterObject(ovu_Blitter *blitter)
{
    if (!blitter)
        return;
    m_blitter = blitter;
    ovu_SetBlitter(blitter);
}

// The memory map is also what surfaces, images and sounds read files through.
void ovu_UI::RegisterObject(ovu_MemMap *memMap)
{
    if (memMap)
        m_memMap = memMap;
}

void ovu_UI::RegisterObject(ovu_Mouse *mouse)
{
    if (!mouse)
        return;
    m_mouse = mouse;
    // Keeps the pointer inside the root's area.
    mouse->SetClip(0, 0, m_width, m_height);
    // Events taken before this mouse came are no state of this root's.
    m_mouseHandled = ovu_Mouse::InputsTaken();
}

void ovu_UI::ForgetMouse(ovu_Mouse *mouse)
{
    // Only the registered mouse is forgotten. After that Draw copies through the blitter, and
    // HandleMouseEvents has no source to take events from.
    if (mouse && m_mouse == mouse)
        m_mouse = nullptr;
}

void ovu_UI::RegisterObject(ovu_Keyboard *keyboard)
{
    if (keyboard)
        m_keyboard = keyboard;
}

void ovu_UI::RegisterObject(ovu_Joystick *joystick)
{
    if (joystick)
        m_joystick = joystick;
}

void ovu_UI::RegisterObject(ovu_AudioManager *audioManager)
{
    if (audioManager)
        m_audioManager = audioManager;
}

void ovu_UI::RegisterObject(ovu_MovieManager *movieManager)
{
    if (movieManager)
        m_movieManager = movieManager;
}

// ---- windows ---------------------------------------------------------------------

// Windows stand in descending order of type; a new window goes in front of
// the windows of its own type.
OVU_ERRCODE ovu_UI::AddChild(ovu_Region *window)
{
    if (!window)
        return OVU_ERRCODE_BADARGUMENT;
    if (!GetChild(window->Id())) {
        uint32_t type = TypeOf(window);
        // The walk passes windows of higher type and stops at the first of equal or lower type.
        // With types 6, 3, 3, 1 in the list, a new window of type 3 goes in right after the 6.
        ChildListLink *before = m_childList->GetHead();
        while (before && TypeOf(before->element) > type)
            before = before->next;
        if (before)
            m_childList->InsertBefore(before, window);
        else
            m_childList->AddTail(window);
    }
    // Tells the walks in Idle and HandleMouseEvents to stop after the current window. It is set
    // even when the id was already in the list and nothing was inserted.
    m_childListChanged = 1;
    window->SetParent(this);
    window->Draw(nullptr, 0, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::RemoveChild(unsigned long id)
{
    for (ChildListLink *l = m_childList->GetHead(); l; l = l->next) {
        if (l->element->Id() != id)
            continue;
        ovu_Region *child = l->element;
        ovu_Window *window = AsWindow(child);
        // A dynamic window's surfaces exist only while it is shown, so they go when it leaves the
        // root.
        if (window)
            window->DeleteSurfaceIfDynamic();
        child->Reset();
        // Tips are windows of their own, so one that belongs to a control in this window would
        // stay on the screen after it.
        for (ChildListLink *c = child->ChildList()->GetHead(); c; c = c->next)
            if (ovu_Control *control = dynamic_cast<ovu_Control *>(c->element))
                control->HideTipWindow();
        child->SetParent(nullptr);
        m_childList->DeleteAt(l);
        tagRECT rect = {static_cast<int32_t>(child->X()), static_cast<int32_t>(child->Y()),
                        static_cast<int32_t>(child->X() + child->Width()),
                        static_cast<int32_t>(child->Y() + child->Height())};
        // The vacated area is marked so that the next Draw shows what lay beneath.
        AddDirtyRect(&rect);
        m_childListChanged = 1;
        // The link has just been deleted, so the loop must not step on from it. An id that is not
        // found is still a success.
        break;
    }
    return OVU_ERRCODE_SUCCESS;
}

ovu_Window *ovu_UI::GetWindow(unsigned long id) const
{
    return AsWindow(GetChild(id));
}

ovu_Window *ovu_UI::TopWindow() const
{
    // The head of the list is the front, so a tip is returned here when one is showing.
    ChildListLink *head = m_childList->GetHead();
    return head ? AsWindow(head->element) : nullptr;
}

OVU_ERRCODE ovu_UI::ShowWindow(unsigned long id)
{
    if (ovu_Region *window = GetChild(id))
        window->Show();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::HideWindow(unsigned long id)
{
    if (ovu_Region *window = GetChild(id))
        window->Hide();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::BringWindowToTop(ovu_Window *window)
{
    m_childListChanged = 1;
    if (!window)
        return OVU_ERRCODE_SUCCESS;
    ChildListLink *own = nullptr;
    for (ChildListLink *l = m_childList->GetHead(); l; l = l->next)
        if (l->element == window)
            own = l;
    if (!own)
        return OVU_ERRCODE_SUCCESS;
    // The window moves to the front of its own type only. With T of type 6 and then A, B and C of
    // type 3, raising C gives T, C, A, B. If its own link comes up first it is already in front,
    // and nothing is marked dirty.
    for (ChildListLink *l = m_childList->GetHead(); l; l = l->next) {
        if (l == own)
            return OVU_ERRCODE_SUCCESS;
        if (TypeOf(l->element) == window->Type()) {
            m_childList->InsertBefore(l, window);
            m_childList->DeleteAt(own);
            tagRECT rect = window->ScreenRect();
            AddDirtyRect(&rect);
            return OVU_ERRCODE_SUCCESS;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::BringWindowToTop(unsigned long id)
{
    return BringWindowToTop(GetWindow(id));
}

// ---- dirty rectangles -------------------------------------------------------------

OVU_ERRCODE ovu_UI::AddDirtyRect(long left, long top, long right, long bottom)
{
    tagRECT rect = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    tagRECT screen = ScreenRect();
    // A rectangle wholly outside the screen is dropped, and one partly outside is cut to it.
    if (Rectangle_Clip(&rect, &screen) == 1)
        m_dirtyList->AddRect(&rect);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::AddDirtyRect(tagRECT *rect)
{
    if (!rect)
        return AddDirtyRect(0, 0, m_width, m_height);
    return AddDirtyRect(rect->left, rect->top, rect->right, rect->bottom);
}

OVU_ERRCODE ovu_UI::Invalidate(tagRECT *rect)
{
    if (rect)
        return AddDirtyRect(rect);
    // A full redraw makes the smaller rectangles pointless, so they go first. ClipAndConsolidate
    // later passes the whole-screen rectangle on to each visible window.
    FlushDirtyList();
    return AddDirtyRect(nullptr);
}

void ovu_UI::FlushDirtyList()
{
    m_dirtyList->Flush();
    for (ChildListLink *l = m_childList->GetHead(); l; l = l->next)
        if (ovu_Window *window = AsWindow(l->element))
            window->GetDirtyList()->Flush();
}

void ovu_UI::FlushDirtyRectInfoList()
{
    // The destructor calls this too, and the list can be missing when InitCommon ran out of
    // memory.
    if (!m_dirtyRectInfoList)
        return;
    // The list holds only pointers; the entries belong to the pool and must go back there before
    // the links are deleted.
    for (DirtyRectInfoList::Link *l = m_dirtyRectInfoList->GetHead(); l; l = l->next)
        m_dirtyRectInfoMemory->Delete(l->element);
    m_dirtyRectInfoList->DeleteAll();
}

// Entries are kept in the order of their screen position, top first, then left.
OVU_ERRCODE ovu_UI::InsertDirtyRectInfo(tagRECT *rect, ovu_Window *window)
{
    // The rectangle is relative to the window. An empty one is skipped without counting as an
    // error.
    if (!rect || !window || Rectangle_IsEmpty(*rect))
        return OVU_ERRCODE_SUCCESS;
    DirtyRectInfo *info = m_dirtyRectInfoMemory->New();
    if (!info)
        return OVU_ERRCODE_NOMEMORY;
    info->rect = *rect;
    info->window = window;
    // Sorting needs screen positions: top 10 in a window at y 50 counts as 60.
    long top = rect->top + window->Y();
    long left = rect->left + window->X();
    DirtyRectInfoList::Link *l = m_dirtyRectInfoList->GetHead();
    for (; l; l = l->next) {
        long otherTop = l->element->rect.top + l->element->window->Y();
        long otherLeft = l->element->rect.left + l->element->window->X();
        if (otherTop > top || (otherTop == top && otherLeft >= left))
            break;
    }
    DirtyRectInfoList::Link *added =
        l ? m_dirtyRectInfoList->InsertBefore(l, info) : m_dirtyRectInfoList->AddTail(info);
    // Without a link nothing would ever hand the entry back to the pool.
    if (!added) {
        m_dirtyRectInfoMemory->Delete(info);
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

unsigned int ovu_UI::SetBackgroundColor(unsigned int color)
{
    unsigned int old = m_backgroundColor;
    m_backgroundColor = color;
    // The area list exists only while a colour is set, and other methods take its presence as the
    // sign that there is colour to paint.
    if (color == kNoBackgroundColor) {
        delete m_colorAreaList;
        m_colorAreaList = nullptr;
    } else if (!m_colorAreaList) {
        m_colorAreaList = new ovu_DirtyList();
    }
    return old;
}

ovu_Image *ovu_UI::SetBackgroundImage(ovu_Image *image, long x, long y)
{
    ovu_Image *old = m_backgroundImage;
    m_backgroundImage = image;
    // An image without a surface gets an empty rectangle, so no area is ever found for it.
    ovu_Surface *pixels = image ? image->TheSurface() : nullptr;
    long width = pixels ? pixels->Width() : 0;
    long height = pixels ? pixels->Height() : 0;
    m_backgroundImageRect = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                             static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)};
    if (image && !m_imageAreaList) {
        m_imageAreaList = new ovu_DirtyList();
    } else if (!image) {
        delete m_imageAreaList;
        m_imageAreaList = nullptr;
    }
    // The previous image is handed back, not deleted; it stays the caller's concern.
    return old;
}

// ---- composition --------------------------------------------------------------------

void ovu_UI::ComposeBackgroundAreas()
{
    if (m_colorAreaList)
        m_colorAreaList->Flush();
    if (m_imageAreaList)
        m_imageAreaList->Flush();
    // Both lists start from the screen's dirty rectangles, the image's cut to where the image
    // lies.
    for (auto *l = m_dirtyList->GetHead(); l; l = l->next) {
        if (m_colorAreaList)
            m_colorAreaList->AddRect(l->element);
        tagRECT clipped = *l->element;
        if (m_imageAreaList && Rectangle_Clip(&clipped, &m_backgroundImageRect) == 1)
            m_imageAreaList->AddRect(&clipped);
    }
    for (ChildListLink *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Window *window = AsWindow(l->element);
        if (!window || window->IsHidden())
            continue;
        // Even see-through windows are taken out, because RecomposeSeeThrough paints the
        // background into their own surface.
        tagRECT rect = window->ScreenRect();
        if (m_colorAreaList)
            m_colorAreaList->SubtractRect(&rect);
        if (m_imageAreaList)
            m_imageAreaList->SubtractRect(&rect);
    }
    if (m_imageAreaList) {
        // The image covers the colour, so the colour is not painted where the image lies.
        if (m_colorAreaList)
            m_colorAreaList->SubtractRect(&m_backgroundImageRect);
        m_imageAreaList->Minimize();
    }
    if (m_colorAreaList)
        m_colorAreaList->Minimize();
}

// What shows through a see-through window where no window lies beneath it.
void ovu_UI::PaintBackgroundInto(ovu_Window *window, ovu_Surface *mixing)
{
    ovu_Surface *image = m_backgroundImage ? m_backgroundImage->TheSurface() : nullptr;
    // By now the dirty list holds only the parts that no lower window covered. Its rectangles are
    // relative to the window, as the mixing surface is.
    for (auto *l = window->GetDirtyList()->GetHead(); l; l = l->next) {
        tagRECT rect = *l->element;
        if (m_backgroundColor != kNoBackgroundColor)
            m_blitter->ColorBlt(mixing, &rect, m_backgroundColor, 0);
        tagRECT onScreen = UiMoved(rect, window->X(), window->Y());
        tagRECT part;
        if (image && UiOverlap(&part, onScreen, m_backgroundImageRect)) {
            // For a window at (100, 50), dirty {0,0,20,20} is {100,50,120,70} on the screen. With
            // a large enough image at (90, 40) the source is {10,10,30,30}, and it lands at (0, 0)
            // in the mixing surface.
            tagRECT src = UiMoved(part, -m_backgroundImageRect.left, -m_backgroundImageRect.top);
            m_blitter->Blt(mixing, part.left - window->X(), part.top - window->Y(), image, &src,
                           OVU_BLTFLAG_COPY);
        }
    }
}

void ovu_UI::RecomposeSeeThrough(ovu_Window *window)
{
    bool background = m_backgroundColor != kNoBackgroundColor || m_backgroundImage;
    // The own surface still holds the last blended result, so the window draws itself afresh
    // before it is mixed again.
    window->DrawNotText(nullptr, 0, 0);
    if (window->RegionIsText())
        window->DrawOnlyText(nullptr, 0, 0);
    // From here the dirty list serves as a record of what no window beneath has covered. It begins
    // as the whole window.
    window->Invalidate(nullptr);
    ovu_Surface *mixing = window->MixingSurface();
    ovu_Surface *own = window->TheSurface();
    // Without a mixing surface, an own surface or a blitter the window stays as just drawn,
    // unblended.
    if (!mixing || !own || !m_blitter)
        return;
    tagRECT windowRect = window->ScreenRect();
    // From the back forward, so that nearer windows overwrite farther ones. These windows had
    // their turn in ClipAndConsolidate before this one, so their surfaces are already up to date.
    for (ChildListLink *l = m_childList->GetTail(); l && l->element != window; l = l->prev) {
        ovu_Window *below = AsWindow(l->element);
        if (!below || below->IsHidden() || !below->TheSurface())
            continue;
        tagRECT overlap;
        if (!UiOverlap(&overlap, below->ScreenRect(), windowRect))
            continue;
        tagRECT src = UiMoved(overlap, -below->X(), -below->Y());
        tagRECT dst = UiMoved(overlap, -window->X(), -window->Y());
        m_blitter->Blt(mixing, dst.left, dst.top, below->TheSurface(), &src, OVU_BLTFLAG_COPY);
        // What a lower window covers needs no background, so it leaves the record.
        if (background)
            window->GetDirtyList()->SubtractRect(&dst);
    }
    if (background)
        PaintBackgroundInto(window, mixing);
    unsigned long flags = 0;
    if (window->IsTranslucent())
        flags |= OVU_BLTFLAG_BLEND;
    if (window->IsTransparent())
        flags |= OVU_BLTFLAG_CHROMAKEY;
    if (window->IsAlpha())
        flags |= OVU_BLTFLAG_ALPHA;
    tagRECT whole = {0, 0, static_cast<int32_t>(window->Width()),
                     static_cast<int32_t>(window->Height())};
    // The window is laid over what is beneath it, and the result is copied back, because the later
    // copy to the screen reads the own surface.
    m_blitter->Blt(mixing, 0, 0, own, &whole, flags);
    m_blitter->Blt(own, 0, 0, mixing, &whole, OVU_BLTFLAG_COPY);
    // Drawn after the blend, so that opaque controls, or text that is not part of the region, do
    // not mix with what lies beneath.
    if (window->AreControlsOpaque())
        window->DrawChildren(nullptr, 0, 0);
    else if (!window->RegionIsText())
        window->DrawOnlyText(nullptr, 0, 0);
    // The record was cut up above, so the whole window is marked dirty again and gets copied in
    // full.
    window->Invalidate(nullptr);
}

OVU_ERRCODE ovu_UI::ClipAndConsolidate()
{
    m_dirtyList->Minimize();
    if (m_backgroundColor != kNoBackgroundColor || m_backgroundImage)
        ComposeBackgroundAreas();
    // Walks from the back to the front. A see-through window marked dirty by a change beneath it
    // is therefore still ahead in the walk and gets recomposed in this same pass.
    for (ChildListLink *l = m_childList->GetTail(); l; l = l->prev) {
        ovu_Window *window = AsWindow(l->element);
        if (!window || window->IsHidden())
            continue;
        ovu_DirtyList *dirty = window->GetDirtyList();
        for (auto *r = m_dirtyList->GetHead(); r; r = r->next) {
            // Screen rectangles become window rectangles: {110,60,130,80} in a window at (100, 50)
            // is {10,10,30,30}.
            tagRECT moved = UiMoved(*r->element, -window->X(), -window->Y());
            window->AddDirtyRect(&moved);
        }
        // An opaque window needs nothing from beneath, and an unchanged see-through one still
        // holds its last blend.
        if (window->IsOpaque() || !window->IsDirty())
            dirty->Minimize();
        else
            RecomposeSeeThrough(window);
        // The links toward the head are the windows in front. What they cover is cut away here, so
        // it is not copied from this window.
        for (ChildListLink *u = l->prev; u; u = u->prev) {
            ovu_Window *upper = AsWindow(u->element);
            if (!upper || upper->IsHidden())
                continue;
            tagRECT cover = UiMoved(upper->ScreenRect(), -window->X(), -window->Y());
            // A see-through window that covered part of the change shows it through, so it has to
            // be mixed anew.
            if (dirty->SubtractRect(&cover) == OVU_ERRCODE_HANDLED && !upper->IsOpaque())
                upper->Invalidate(nullptr);
        }
        // What is left is visible and goes to the sorted list that the copy works from.
        for (auto *r = dirty->GetHead(); r; r = r->next)
            InsertDirtyRectInfo(r->element, window);
    }
    return OVU_ERRCODE_SUCCESS;
}

// Without a mouse nothing else writes the screen, so the pieces go straight there.
void ovu_UI::CopyPiecesWithoutMouse()
{
    if (!m_blitter)
        return;
    // Colour first, then image, then windows; the lists were cut against each other beforehand.
    if (m_colorAreaList)
        for (auto *l = m_colorAreaList->GetHead(); l; l = l->next)
            m_blitter->ColorBlt(m_primary, l->element, m_backgroundColor, 0);
    ovu_Surface *image = m_backgroundImage ? m_backgroundImage->TheSurface() : nullptr;
    if (m_imageAreaList && image)
        for (auto *l = m_imageAreaList->GetHead(); l; l = l->next) {
            tagRECT src = UiMoved(*l->element, -m_backgroundImageRect.left, -m_backgroundImageRect.top);
            m_blitter->Blt(m_primary, l->element->left, l->element->top, image, &src,
                           OVU_BLTFLAG_COPY);
        }
    for (DirtyRectInfoList::Link *l = m_dirtyRectInfoList->GetHead(); l; l = l->next) {
        DirtyRectInfo *info = l->element;
        if (ovu_Surface *src = info->window->TheSurface())
            m_blitter->Blt(m_primary, info->rect.left + info->window->X(),
                           info->rect.top + info->window->Y(), src, &info->rect, OVU_BLTFLAG_COPY);
    }
}

OVU_ERRCODE ovu_UI::Draw()
{
    if (!m_primary) {
        // Pausing keeps a loop that calls this over and over from spinning while there is no
        // screen. The dirty lists are kept for when there is one.
        usleep(kNoScreenPause);
        return OVU_ERRCODE_SUCCESS;
    }
    ClipAndConsolidate();
    if (m_mouse) {
        // Writes to the screen stand between Suspend and Resume, and the edit-mode frame goes on
        // last, above the copied pieces.
        m_mouse->Suspend(0);
        if (m_colorAreaList)
            m_mouse->BltBackgroundColorToPrimary(m_backgroundColor, m_colorAreaList);
        if (m_imageAreaList && m_backgroundImage)
            m_mouse->BltBackgroundImageToPrimary(m_backgroundImage, &m_backgroundImageRect,
                                                 m_imageAreaList);
        m_mouse->BltDirtyRectInfoToPrimary();
        if (m_editMode)
            ShowSelectedRegion(m_editRegion);
        m_mouse->Resume();
    } else {
        CopyPiecesWithoutMouse();
        if (m_editMode)
            ShowSelectedRegion(m_editRegion);
    }
    // Emptied only after the copy, which works from these lists.
    FlushDirtyList();
    FlushDirtyRectInfoList();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::DrawOne(ovu_Window *window)
{
    if (!window)
        return OVU_ERRCODE_BADARGUMENT;
    // Prepares all the windows, not just this one, because lower windows show through and upper
    // ones cover it. Only this window's pieces are copied and flushed.
    ClipAndConsolidate();
    if (m_mouse) {
        m_mouse->Suspend(0);
        m_mouse->BltWindowToPrimary(window);
        m_mouse->Resume();
    } else if (m_blitter && window->TheSurface()) {
        for (auto *l = window->GetDirtyList()->GetHead(); l; l = l->next)
            m_blitter->Blt(m_primary, l->element->left + window->X(),
                           l->element->top + window->Y(), window->TheSurface(), l->element,
                           OVU_BLTFLAG_COPY);
    }
    window->GetDirtyList()->Flush();
    return OVU_ERRCODE_SUCCESS;
}

// ---- events -------------------------------------------------------------------------

OVU_ERRCODE ovu_UI::Idle(ovu_Region *region)
{
    // For a region the whole subtree idles, each parent before its children.
    if (region) {
        region->Idle();
        for (ChildListLink *l = region->ChildList()->GetHead(); l; l = l->next)
            Idle(l->element);
        return OVU_ERRCODE_SUCCESS;
    }
    // Only a change made while the windows idle stops the walk.
    m_childListChanged = 0;
    for (ChildListLink *l = m_childList->GetTail(); l; l = l->prev) {
        ovu_Region *window = l->element;
        window->Idle();
        for (ChildListLink *c = window->ChildList()->GetHead(); c; c = c->next)
            Idle(c->element);
        // A window added or removed during the idle calls can leave the current link invalid, so
        // the walk ends here and starts from the back again in the next pass.
        if (m_childListChanged) {
            m_childListChanged = 0;
            break;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_UI::TagMouseEvents(long count, ovu_MouseEvent *events)
{
    if (!events)
        return;
    // Runs backwards because each count builds on the next state. framecount is how many states
    // follow; movecount is how many of those directly following have the same buttons. Left-button
    // states 0, 0, 1, 1 get framecounts 3, 2, 1, 0 and movecounts 1, 0, 1, 0.
    for (long i = count - 1; i >= 0; --i) {
        events[i].framecount = static_cast<uint32_t>(count - 1 - i);
        bool sameAsNext = i + 1 < count && events[i + 1].lbutton == events[i].lbutton &&
                          events[i + 1].rbutton == events[i].rbutton;
        events[i].movecount = sameAsNext ? events[i + 1].movecount + 1 : 0;
    }
}

OVU_ERRCODE ovu_UI::HandleMouseEvents(long count, ovu_MouseEvent *events)
{
    // Room for a full batch held over from the last pass plus a fresh one.
    ovu_MouseEvent batch[2 * kMouseBatch];
    // Count 0 with a null pointer means the events come from the mouse; otherwise the caller's
    // array is handled, and key order and held states play no part.
    const bool taken = count == 0 && !events;
    if (taken) {
        if (!m_mouse)
            return OVU_ERRCODE_UNHANDLED;
        // The held states are older, so they go in front of the new ones.
        std::memcpy(batch, m_heldMouse, sizeof(ovu_MouseEvent) * static_cast<size_t>(m_heldMouseCount));
        count = m_heldMouseCount + m_mouse->ManipulateInputs(batch + m_heldMouseCount, 0);
        m_heldMouseCount = 0;
        events = batch;
    }
    if (!events)
        return OVU_ERRCODE_BADARGUMENT;
    TagMouseEvents(count, events);
    OVU_ERRCODE result = OVU_ERRCODE_UNHANDLED;
    for (long i = 0; i < count; ++i) {
        // The keys typed before this state's events go first, so that they
        // reach the control that the states before them gave the focus.
        const uint32_t inputs = events[i].inputs;
        // With 5 handled so far and a state numbered 7, the keys up to 6 are taken first. A held
        // state already counted does not take keys again.
        if (taken && inputs > m_mouseHandled) {
            if (m_keyboard)
                m_keyboard->TakeKeys(inputs - 1);
            m_mouseHandled = inputs;
        }
        // Cleared for each state, so that the windows determine anew which region the mouse is
        // over.
        SetWhichSeesMouse(nullptr, 0);
        // A window added or removed before this state is no change under it.
        m_childListChanged = 0;
        for (ChildListLink *l = m_childList->GetHead(); l; l = l->next) {
            ovu_Region *window = l->element;
            // Tips take no mouse events, so they do not get in the way of the window beneath.
            if (window->IsHidden() || TypeOf(window) == OVU_WINDOW_TYPE_TIP)
                continue;
            // Each window gets the state, front to back, even after one has handled it. The second
            // argument is false for a window that ignores events. The method's result is that of
            // the last window called.
            result = window->HandleMouseEvent(&events[i], !window->IgnoringEvents());
            if (m_childListChanged) {
                m_childListChanged = 0;
                // The walk stops with the window list changed under it; the
                // states after this one are the next pass's (dropped, a
                // press made while the pass was slow, the drop-down's list
                // closing before it, say, would be lost with no trace).
                if (taken)
                    HoldMouseStates(events + i + 1, count - i - 1);
                return result;
            }
        }
    }
    return result;
}

// At most a batch is held: past that the newest states go, as they go from
// the mouse's own full queue.
void ovu_UI::HoldMouseStates(const ovu_MouseEvent *states, long count)
{
    // The oldest states are kept: of 70 with a batch of 64, the last 6 would go. Zero or less
    // keeps none.
    const long kept = count <= 0 ? 0 : count > kMouseBatch ? kMouseBatch : count;
    if (kept)
        std::memcpy(m_heldMouse, states, sizeof(ovu_MouseEvent) * static_cast<size_t>(kept));
    m_heldMouseCount = kept;
}

OVU_ERRCODE ovu_UI::HandleKeyboardEvents()
{
    if (!m_keyboard)
        return OVU_ERRCODE_SUCCESS;
    // Collects the new keys; TakeKeys then hands on those that are due.
    const OVU_ERRCODE result = m_keyboard->GetInput();
    m_keyboard->TakeKeys(KeysDueThrough());
    return result;
}

uint32_t ovu_UI::KeysDueThrough() const
{
    // While the mouse runs, keys typed after the last handled mouse state wait for the next one,
    // so that a click and the typing after it keep their order. Without a running mouse there is
    // nothing to wait for.
    return m_mouse && m_mouse->IsRunning() ? m_mouseHandled : kEveryKey;
}

OVU_ERRCODE ovu_UI::HandleJoystickEvents()
{
    ovu_Control *focus = ovu_Control::GetKeyboardFocus();
    if (!m_joystick || !focus)
        return OVU_ERRCODE_UNHANDLED;
    return focus->HandleJoystickEvent(m_joystick->GetLatestJoystickEvent());
}

OVU_ERRCODE ovu_UI::Process()
{
    // The steps run in this order so that whatever idle work, input and actions change is drawn in
    // the same pass.
    Idle(nullptr);
    HandleMouseEvents(0, nullptr);
    HandleKeyboardEvents();
    if (m_joystick) {
        // Polled even when no control has the focus, so that the state is current once one gets
        // it.
        m_joystick->GetInput();
        if (ovu_Control *focus = ovu_Control::GetKeyboardFocus())
            focus->HandleJoystickEvent(m_joystick->GetLatestJoystickEvent());
        m_childListChanged = 0;
    }
    HandleActions();
    // A mouse event draws the regions it passes that wait for drawing, but a
    // still pointer sends none for many passes: a change that came from
    // elsewhere (a chat line from the network under a dialog) would wait for
    // the pointer's next move. Tips are left out, as the dispatch leaves them.
    for (ChildListLink *l = m_childList->GetTail(); l; l = l->prev)
        if (TypeOf(l->element) != OVU_WINDOW_TYPE_TIP)
            l->element->DrawPending();
    Draw();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::HandleWindowsMessage(void *hwnd, unsigned int message, unsigned short wParam,
                                         int lParam)
{
    // Messages for other host windows are left alone, and the focused control does not see them
    // either.
    if (hwnd != m_hwnd)
        return OVU_ERRCODE_UNHANDLED;
    ovu_Control *focus = ovu_Control::GetKeyboardFocus();
    // The control sees the message first, but its answer does not stop the handling below.
    if (focus && !focus->IsHidden() && !focus->IsDisabled() && !focus->IgnoringEvents())
        focus->ReceiveWindowsMessage(message, wParam, lParam);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        // Only marks the area; the pixels are copied by the next Draw.
        AddDirtyRect(&paint.rcPaint);
        EndPaint(hwnd, &paint);
        return OVU_ERRCODE_HANDLED;
    }
    if (message == WM_SYNCCURSOR) {
        // ShowCursor changes a counter, and the system cursor shows while that is 0 or more. From
        // -2 the first loop calls twice and stops at 0; from 1 the second calls twice and stops at
        // -1. The system cursor is shown only while the library's own mouse is suspended.
        if (m_mouse && m_mouse->IsSuspended()) {
            while (ShowCursor(TRUE) < 0) {
            }
        } else {
            while (ShowCursor(FALSE) >= 0) {
            }
        }
        return OVU_ERRCODE_HANDLED;
    }
    return OVU_ERRCODE_UNHANDLED;
}

OVU_ERRCODE ovu_UI::AltTabOut()
{
    // Paired with the Resume in AltTabIn.
    if (m_mouse)
        m_mouse->Suspend(0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::AltTabIn()
{
    if (m_mouse)
        m_mouse->Resume();
    // Rectangles gathered while away are dropped, not painted.
    FlushDirtyList();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::MinimizeOnAltTabOut(int)
{
    return OVU_ERRCODE_SUCCESS;
}

ovu_Control *ovu_UI::GrabKeyboard(ovu_Control *control)
{
    // Null ends the grab. The return value is the control just passed in, not the previous holder.
    m_keyboardGrab = control;
    return control;
}

ovu_Control *ovu_UI::IsKeyboardGrabbed()
{
    return m_keyboardGrab;
}

OVU_ERRCODE ovu_UI::AddAction(ovu_Action *action)
{
    // The queue takes over the action: HandleActions deletes it after it has run. Null is ignored.
    if (action)
        m_actionList->AddTail(action);
    return OVU_ERRCODE_SUCCESS;
}

// Only the actions queued before the pass started run in it.
OVU_ERRCODE ovu_UI::HandleActions()
{
    // The count is taken once, so an action that queues another cannot keep the pass going for
    // ever. The second test covers an action that itself empties the queue.
    for (uint32_t n = m_actionList->GetCount(); n > 0 && m_actionList->GetCount() > 0; --n) {
        // Off the queue before it runs, so that a pass started from inside Execute does not run it
        // again.
        ovu_Action *action = m_actionList->RemoveHead();
        if (!action)
            continue;
        action->Execute(nullptr, 0, 0);
        delete action;
    }
    return OVU_ERRCODE_SUCCESS;
}

// ---- resources -------------------------------------------------------------------------

ovu_Image *ovu_UI::LoadImage(char *name)
{
    // Images, cursors and fonts come from this root's own resource objects, which exist once
    // construction has succeeded.
    return m_imageResource->Load(name);
}

OVU_ERRCODE ovu_UI::UnloadImage(ovu_Image *image)
{
    return m_imageResource->Unload(image);
}

OVU_ERRCODE ovu_UI::UnloadImage(char *name)
{
    return m_imageResource->Unload(name);
}

OVU_ERRCODE ovu_UI::AddImageSearchPath(char *path)
{
    // The search paths are static members of the resource class, so they are shared by all roots.
    return ovu_Resource<ovu_Image>::AddSearchPath(path);
}

OVU_ERRCODE ovu_UI::RemoveImageSearchPath(char *path)
{
    return ovu_Resource<ovu_Image>::RemoveSearchPath(path);
}

ovu_Cursor *ovu_UI::LoadCursor(char *name)
{
    return m_cursorResource->Load(name);
}

OVU_ERRCODE ovu_UI::UnloadCursor(ovu_Cursor *cursor)
{
    return m_cursorResource->Unload(cursor);
}

OVU_ERRCODE ovu_UI::UnloadCursor(char *name)
{
    return m_cursorResource->Unload(name);
}

OVU_ERRCODE ovu_UI::AddCursorSearchPath(char *path)
{
    return ovu_Resource<ovu_Cursor>::AddSearchPath(path);
}

OVU_ERRCODE ovu_UI::RemoveCursorSearchPath(char *path)
{
    return ovu_Resource<ovu_Cursor>::RemoveSearchPath(path);
}

ovu_BitmapFont *ovu_UI::LoadBitmapFont(char *name)
{
    return m_bitmapFontResource->Load(name);
}

OVU_ERRCODE ovu_UI::UnloadBitmapFont(ovu_BitmapFont *font)
{
    return m_bitmapFontResource->Unload(font);
}

OVU_ERRCODE ovu_UI::UnloadBitmapFont(char *name)
{
    return m_bitmapFontResource->Unload(name);
}

OVU_ERRCODE ovu_UI::AddBitmapFontSearchPath(char *path)
{
    return ovu_Resource<ovu_BitmapFont>::AddSearchPath(path);
}

OVU_ERRCODE ovu_UI::RemoveBitmapFontSearchPath(char *path)
{
    return ovu_Resource<ovu_BitmapFont>::RemoveSearchPath(path);
}

ovu_Sound *ovu_UI::LoadSound(char *name)
{
    // Sounds belong to the registered audio manager. Without one, loading gives null and the other
    // sound calls are refused.
    return m_audioManager ? m_audioManager->Load(name) : nullptr;
}

OVU_ERRCODE ovu_UI::UnloadSound(ovu_Sound *sound)
{
    return m_audioManager ? m_audioManager->Unload(sound) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::UnloadSound(char *name)
{
    return m_audioManager ? m_audioManager->Unload(name) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::AddSoundSearchPath(char *path)
{
    return m_audioManager ? m_audioManager->AddSearchPath(path) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::RemoveSoundSearchPath(char *path)
{
    return m_audioManager ? m_audioManager->RemoveSearchPath(path) : OVU_ERRCODE_REFUSED;
}

ovu_Movie *ovu_UI::LoadMovie(char *name)
{
    // Works like the sounds: null or a refusal until a movie manager is registered.
    return m_movieManager ? m_movieManager->Load(name) : nullptr;
}

OVU_ERRCODE ovu_UI::UnloadMovie(ovu_Movie *movie)
{
    return m_movieManager ? m_movieManager->Unload(movie) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::UnloadMovie(char *name)
{
    return m_movieManager ? m_movieManager->Unload(name) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::AddMovieSearchPath(char *path)
{
    return m_movieManager ? m_movieManager->AddSearchPath(path) : OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_UI::RemoveMovieSearchPath(char *path)
{
    return m_movieManager ? m_movieManager->RemoveSearchPath(path) : OVU_ERRCODE_REFUSED;
}

// ---- host child windows -------------------------------------------------------------------

OVU_ERRCODE ovu_UI::AddWin(void *handle)
{
    // A handle is listed at most once, so a single RemoveWin is enough to drop it. The handle
    // itself is neither closed nor owned.
    if (!IsChildWin(handle))
        m_childWinList->AddTail(handle);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::RemoveWin(void *handle)
{
    if (tech_WLList<void *>::Link *l = IsChildWin(handle))
        m_childWinList->DeleteAt(l);
    return OVU_ERRCODE_SUCCESS;
}

tech_WLList<void *>::Link *ovu_UI::IsChildWin(void *handle) const
{
    // Returns the link, not just yes or no, so that RemoveWin can delete it without a second
    // search; null means the handle is not listed.
    return m_childWinList->Find(handle);
}
