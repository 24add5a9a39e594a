/*
 * Runs a software mouse cursor on a thread of its own. A pass of the thread takes SDL events into
 * m_data, redraws the cursor if it moved, and queues the state, which the UI collects through
 * ManipulateInputs. The cursor is drawn over a saved copy of the screen, so the drawing pass
 * writes to the screen through functions here that keep that copy right. m_lpcs guards the state
 * and queues, m_drawMutex the drawing, m_dirtyMutex the update rectangles; m_countMutex is taken
 * before m_drawMutex. Suspend and Resume refuse until Start has made the thread.
 */
#include "common/core/ovu_mouse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_rect.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_window.h"
#include "host/win32_cursor.h"
#include "host/win32_time.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

// Shared by the mouse objects: made with the first one, destroyed with the last. Besides the event
// queue it guards m_data and the key bookkeeping below.
SDL_mutex *ovu_Mouse::m_lpcs = nullptr;
uint32_t ovu_Mouse::m_inputsTaken = 0;
// For key events still waiting in SDL's queue that a taken mouse event has overtaken, oldest
// first: how many mouse events had been taken before the key. m_keysPassedCount says how many
// entries are in use.
uint32_t ovu_Mouse::m_keysPassed[ovu_Mouse::kSdlQueueSize];
int32_t ovu_Mouse::m_keysPassedCount = 0;
int32_t ovu_Mouse::m_mouseRefCount = 0;

namespace {

const int kKeyNameSize = 32;
const char *const kSdlMouseKeys[] = {"X-Axis",   "Y-Axis",   "Button 0", "Button 1",
                                     "Button 2", "Button 3", "Button 4"};

// The mouse that hears of every blit to the screen.
std::atomic<ovu_Mouse *> g_screenMouse{nullptr};

// Runs on whichever thread made the blit, hence the atomic pointer; with no mouse registered the
// change is dropped.
void ScreenChanged(tagRECT *rect)
{
    if (ovu_Mouse *mouse = g_screenMouse.load())
        mouse->AddDirtyRect(rect);
}

// Locks for the length of a scope, so an early return cannot leave a mutex held. A null mutex is
// accepted and locks nothing.
class Hold {
public:
    explicit Hold(SDL_mutex *mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            SDL_mutexP(m_mutex);
    }
    ~Hold()
    {
        if (m_mutex)
            SDL_mutexV(m_mutex);
    }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    SDL_mutex *m_mutex;
};

tagRECT Moved(const tagRECT &r, long dx, long dy)
{
    tagRECT out = r;
    OffsetRect(&out, static_cast<int>(dx), static_cast<int>(dy));
    return out;
}

tagRECT Clipped(const tagRECT &r, const tagRECT &clip)
{
    tagRECT out = r;
    // Without an overlap the result is given zero width, which callers test with
    // Rectangle_IsEmpty.
    if (Rectangle_Clip(&out, &clip) != 1)
        out.right = out.left;
    return out;
}

ovu_Blitter *Blitter()
{
    return g_ui ? g_ui->TheBlitter() : nullptr;
}

bool Failed(OVU_ERRCODE code)
{
    return code != OVU_ERRCODE_SUCCESS;
}

long LongAbs(long v)
{
    return v < 0 ? -v : v;
}

// SDL's video surface when the screen is it; an off-screen primary has no
// display to update.
SDL_Surface *DisplaySurface()
{
    SDL_Surface *screen = ovu_PrimarySurface() ? ovu_PrimarySurface()->Pixmap() : nullptr;
    return screen && screen == SDL_GetVideoSurface() ? screen : nullptr;
}

// Beside the position and the two buttons, the middle button and the
// wheel: a turn of the wheel is one state with its flag on, between states
// without it at the same place. Were the flags left out, a turn queued
// behind two resting states would read as a run of three, and the state
// after it would take its place: the turn would never reach a list or a
// binding.
bool SameState(const ovu_MouseEvent &a, const ovu_MouseEvent &b)
{
    return a.x == b.x && a.y == b.y && a.lbutton == b.lbutton && a.rbutton == b.rbutton &&
           a.mbutton == b.mbutton && a.wheelUp == b.wheelUp && a.wheelDown == b.wheelDown;
}

}  // namespace

// ---- construction -------------------------------------------------------------

ovu_Mouse::ovu_Mouse(int, OVU_ERRCODE *err, char *ldlBlock)
{
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (err)
        *err = result;
}

ovu_Mouse::ovu_Mouse(int)
{
    InitCommon();
}

ovu_Mouse::~ovu_Mouse()
{
    // The thread uses the buffers, cursors and locks released below, so it has to be gone first.
    if (m_thread)
        End();
    // The exchange clears the hook only if this mouse is still the registered one; a mouse created
    // later keeps its place. A local copy is needed because a failed exchange overwrites it.
    ovu_Mouse *self = this;
    if (g_screenMouse.compare_exchange_strong(self, nullptr))
        ovu_SetScreenChangeHook(nullptr);
    for (ovu_Cursor *&cursor : m_cursors) {
        if (cursor && g_ui)
            g_ui->UnloadCursor(cursor);
        cursor = nullptr;
    }
    DestroyPrivateBuffers();
    if (m_lpcs && --m_mouseRefCount == 0) {
        SDL_DestroyMutex(m_lpcs);
        m_lpcs = nullptr;
    }
    delete m_lastTopLeft;
    for (SDL_mutex *mutex : {m_drawMutex, m_countMutex, m_dirtyMutex})
        if (mutex)
            SDL_DestroyMutex(mutex);
}

OVU_ERRCODE ovu_Mouse::InitCommon()
{
    m_data = ovu_MouseEvent{};
    tagPOINT pointer = {0, 0};
    GetCursorPos(&pointer);
    m_data.x = pointer.x;
    m_data.y = pointer.y;
    m_sensitivity = 1.0;
    for (ovu_MouseEvent &queued : m_inputQueue)
        queued = ovu_MouseEvent{};
    m_queueCount = 0;
    m_composeBuffer = m_underBuffer = m_oldUnderBuffer = nullptr;
    // Before there is a UI or a primary surface both sizes are 0, and the clip stays empty until
    // SetClip is called.
    m_clip = {0, 0, static_cast<int32_t>(ScreenWidth()), static_cast<int32_t>(ScreenHeight())};
    for (ovu_Cursor *&cursor : m_cursors)
        cursor = nullptr;
    m_curIndex = 0;
    m_firstIndex = m_lastIndex = 0;
    m_animDelay = kDefaultAnimDelay;
    m_lastAnimTime = 0;
    m_suspendCount = 0;
    m_showCount = 0;
    // A set m_reset means that no cursor is on the screen: the next draw has no old place to
    // restore and Erase has nothing to put back.
    m_reset = 1;
    m_lastX = m_lastY = 0;
    m_lastTopLeft = nullptr;
    m_thread = nullptr;
    m_erased = 0;
    m_eraseWhenFree = 0;
    m_terminate = 1;
    m_numDirtyRects = 0;
    m_drawMutex = SDL_CreateMutex();
    m_countMutex = SDL_CreateMutex();
    m_dirtyMutex = SDL_CreateMutex();
    if (m_mouseRefCount == 0)
        m_lpcs = SDL_CreateMutex();
    if (!m_lpcs || !m_drawMutex || !m_countMutex || !m_dirtyMutex)
        return OVU_ERRCODE_NOMEMORY;
    ++m_mouseRefCount;
    {
        // Idle states of this mouse say how far the threads before it took.
        Hold queue(m_lpcs);
        m_data.inputs = m_inputsTaken;
    }
    SetScreenHook(true);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::InitCommonLdl(char *ldlBlock)
{
    OVU_ERRCODE result = InitCommon();
    if (result != OVU_ERRCODE_SUCCESS || !ldlBlock)
        return result;
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    char key[kKeyNameSize];
    long count = block->GetInt("numcursors");
    // Without a positive numcursors the entries are counted up to the first gap: with cursor0,
    // cursor1 and cursor3 present the count is 2.
    if (count <= 0)
        for (count = 0; count < kMaxCursors; ++count) {
            std::snprintf(key, sizeof key, "cursor%ld", count);
            if (block->GetAttributeType(key) == LDL_ATTRIBUTE_NONE)
                break;
        }
    if (count > kMaxCursors)
        count = kMaxCursors;
    for (long i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "cursor%ld", i);
        char *file = block->GetString(key);
        if (!file)
            continue;
        ovu_Cursor *cursor = g_ui ? g_ui->LoadCursor(file) : nullptr;
        if (!cursor || !cursor->TheSurface())
            return OVU_ERRCODE_FAILED;
        // The private buffers are kCursorSize square, so a larger picture is refused and handed
        // back to the UI.
        if (cursor->TheSurface()->Width() > kCursorSize ||
            cursor->TheSurface()->Height() > kCursorSize) {
            g_ui->UnloadCursor(cursor);
            return OVU_ERRCODE_OUTOFRANGE;
        }
        m_cursors[i] = cursor;
        char keyY[kKeyNameSize];
        std::snprintf(key, sizeof key, "hotspotx%ld", i);
        std::snprintf(keyY, sizeof keyY, "hotspoty%ld", i);
        cursor->SetHotspot(block->GetInt(key), block->GetInt(keyY));
    }
    long delay = block->GetInt("animdelay");
    SetAnimDelay(delay > 0 ? static_cast<unsigned long>(delay) : kDefaultAnimDelay);
    SetAnimIndexes(block->GetInt("firstindex"), block->GetInt("lastindex"));
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Mouse::SetScreenHook(bool on)
{
    if (on) {
        g_screenMouse = this;
        ovu_SetScreenChangeHook(&ScreenChanged);
    }
}

long ovu_Mouse::ScreenWidth() const
{
    if (g_ui)
        return g_ui->Width();
    return ovu_PrimarySurface() ? ovu_PrimarySurface()->Width() : 0;
}

long ovu_Mouse::ScreenHeight() const
{
    if (g_ui)
        return g_ui->Height();
    return ovu_PrimarySurface() ? ovu_PrimarySurface()->Height() : 0;
}

OVU_ERRCODE ovu_Mouse::CreatePrivateBuffers()
{
    DestroyPrivateBuffers();
    ovu_Surface *primary = ovu_PrimarySurface();
    // The buffers take the screen's depth, as pixels go back and forth between them and the
    // screen; 16 is used before there is one.
    long bpp = primary ? primary->BitsPerPixel() : 16;
    ovu_Surface **buffers[] = {&m_composeBuffer, &m_underBuffer, &m_oldUnderBuffer};
    for (ovu_Surface **buffer : buffers) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        *buffer = new ovu_Surface(&err, kCursorSize, kCursorSize, bpp, 0, nullptr, 0);
        if (!*buffer || err != OVU_ERRCODE_SUCCESS) {
            DestroyPrivateBuffers();
            return *buffer ? err : OVU_ERRCODE_NOMEMORY;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Mouse::DestroyPrivateBuffers()
{
    delete m_composeBuffer;
    delete m_underBuffer;
    delete m_oldUnderBuffer;
    m_composeBuffer = m_underBuffer = m_oldUnderBuffer = nullptr;
}

// ---- thread -------------------------------------------------------------------------

OVU_ERRCODE ovu_Mouse::Start()
{
    if (m_thread)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE result = CreatePrivateBuffers();
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    m_curIndex = m_firstIndex;
    if (!m_drawMutex)
        m_drawMutex = SDL_CreateMutex();
    if (!m_countMutex)
        m_countMutex = SDL_CreateMutex();
    if (!m_dirtyMutex)
        m_dirtyMutex = SDL_CreateMutex();
    {
        Hold hold(m_drawMutex);
        // The buffers are new and hold no save; without this the first draw would restore the old
        // place from them.
        m_reset = 1;
    }
    {
        // What an earlier thread noted of the keys may be stale: whatever
        // ran while no thread did (the simulation) may have taken them.
        Hold queue(m_lpcs);
        m_keysPassedCount = 0;
    }
    m_terminate = 0;
    m_thread = SDL_CreateThread(&ovu_Mouse::MouseThreadProc, this);
    if (!m_thread) {
        m_terminate = 1;
        return OVU_ERRCODE_NOTHREAD;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::End()
{
    if (!m_thread)
        return OVU_ERRCODE_SUCCESS;
    m_terminate = 1;
    // Resume refuses once m_thread is null, so it comes before the pointer is cleared. It gives
    // back one level of suspension; deeper ones are dealt with below.
    Resume();
    SDL_WaitThread(m_thread, nullptr);
    m_thread = nullptr;
    Erase();
    // A suspension still counted (the shell suspends a second time as it
    // quits) holds the drawing lock, which no thread is left to wait on:
    // it is let go, or the mouse would be destroyed with it locked.
    if (m_suspendCount.load() > 0) {
        m_suspendCount = 0;
        m_erased = 0;
        SDL_mutexV(m_drawMutex);
    }
    return OVU_ERRCODE_SUCCESS;
}

// Input is read before drawing and queueing, so the cursor and the queued state both follow the
// newest events. GetInput is virtual, so a derived mouse such as ovu_SdlMouse supplies its own.
// The stop flag is tested once a pass, so End may wait for the rest of the current one.
int ovu_Mouse::MouseThreadProc(void *pointer)
{
    ovu_Mouse *mouse = static_cast<ovu_Mouse *>(pointer);
    while (!mouse->m_terminate.load()) {
        SDL_Delay(kTickMs);
        mouse->HandleAnim();
        mouse->GetInput();
        mouse->ReactToInput();
        mouse->ManipulateInputs(&mouse->m_data, 1);
        ++mouse->m_threadPasses;
    }
    return 0;
}

// ---- suspension and visibility -----------------------------------------------------------

// The suspending thread (the main one) holds the drawing lock from the
// first Suspend to the last Resume. The count is an atomic that only that
// thread changes: a nested call must not take m_countMutex while holding the
// drawing lock, the reverse of the order the cursor thread takes them in.
OVU_ERRCODE ovu_Mouse::Suspend(int erase)
{
    if (!m_thread)
        return OVU_ERRCODE_NOTHREAD;
    // For Suspend(0), Suspend(1), Resume, Resume, the second call raises the count to 2 and erases
    // the cursor that the first left up; the first Resume lowers the count to 1 and the last one
    // unlocks.
    if (m_suspendCount.load() > 0) {
        ++m_suspendCount;
        if (erase && !m_erased) {
            Erase();
            m_erased = 1;
        }
        return OVU_ERRCODE_SUCCESS;
    }
    Hold count(m_countMutex);
    // Waits for a draw in progress to finish. The count lock is held meanwhile, so the cursor
    // thread cannot start another in between.
    SDL_mutexP(m_drawMutex);
    if (erase) {
        Erase();
        m_erased = 1;
    }
    m_suspendCount = 1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::Resume()
{
    if (!m_thread)
        return OVU_ERRCODE_NOTHREAD;
    int32_t count = m_suspendCount.load();
    if (count == 1) {
        m_suspendCount = 0;
        m_erased = 0;
        SDL_mutexV(m_drawMutex);
    } else if (count > 1) {
        --m_suspendCount;
    }
    return OVU_ERRCODE_SUCCESS;
}

int ovu_Mouse::IsSuspended()
{
    return m_suspendCount.load() > 0;
}

OVU_ERRCODE ovu_Mouse::Hide()
{
    bool running = m_thread != nullptr;
    // Without a thread the cursor is off the screen already, as End erases it, and the count alone
    // changes.
    if (running)
        Suspend(1);
    --m_showCount;
    if (running)
        Resume();
    return OVU_ERRCODE_SUCCESS;
}

// Hides from the cursor thread. Suspend would make that thread hold the drawing lock under a count
// that belongs to the main thread, so the erasure is requested here and done as soon as no
// suspension is running.
OVU_ERRCODE ovu_Mouse::HideOnThread()
{
    --m_showCount;
    m_eraseWhenFree = 1;
    EraseIfPending();
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Mouse::EraseIfPending()
{
    if (!m_eraseWhenFree.load())
        return;
    {
        Hold count(m_countMutex);
        // The request stays set during a suspension; ReactToInput asks again on the next pass.
        if (m_suspendCount > 0)
            return;
        SDL_mutexP(m_drawMutex);
    }
    m_eraseWhenFree = 0;
    Erase();
    SDL_mutexV(m_drawMutex);
}

OVU_ERRCODE ovu_Mouse::Show()
{
    // Nothing is drawn here: the erasure left m_reset set, so once the count allows it the next
    // pass of the thread draws the cursor, even if the pointer has not moved.
    ++m_showCount;
    return OVU_ERRCODE_SUCCESS;
}

// ---- state ---------------------------------------------------------------------------

void ovu_Mouse::SetDataPosition(long x, long y)
{
    Hold queue(m_lpcs);
    m_data.x = static_cast<int32_t>(x);
    m_data.y = static_cast<int32_t>(y);
}

void ovu_Mouse::SetDataButton(int right, uint32_t held)
{
    Hold queue(m_lpcs);
    (right ? m_data.rbutton : m_data.lbutton) = held;
}

void ovu_Mouse::SetDataOtherButton(uint32_t ovu_MouseEvent::*button, uint32_t held)
{
    Hold queue(m_lpcs);
    m_data.*button = held;
}

void ovu_Mouse::StampDataTime(uint32_t time)
{
    Hold queue(m_lpcs);
    m_data.time = time;
}

ovu_MouseEvent ovu_Mouse::GetLatestMouseEvent()
{
    Hold queue(m_lpcs);
    return m_data;
}

// X and Y fetch a copy of the state apiece, so a move can fall between the two calls; take one
// GetLatestMouseEvent when both values must belong together.
long ovu_Mouse::X()
{
    return GetLatestMouseEvent().x;
}

long ovu_Mouse::Y()
{
    return GetLatestMouseEvent().y;
}

OVU_ERRCODE ovu_Mouse::SetPosition(long x, long y)
{
    // The right and bottom edges lie outside the clip: with a clip from 0 to 640 an x of 700
    // becomes 639.
    if (x < m_clip.left)
        x = m_clip.left;
    if (x > m_clip.right - 1)
        x = m_clip.right - 1;
    if (y < m_clip.top)
        y = m_clip.top;
    if (y > m_clip.bottom - 1)
        y = m_clip.bottom - 1;
    // The position is stored even without a thread; the return code just says that no cursor
    // follows it.
    if (!m_thread) {
        SetDataPosition(x, y);
        return OVU_ERRCODE_NOTHREAD;
    }
    // Suspended without erasing, so that no draw is under way while the position changes; the
    // thread redraws at the new place afterwards.
    Suspend(0);
    SetDataPosition(x, y);
    Resume();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::SetPosition(tagPOINT *point)
{
    if (!point)
        return OVU_ERRCODE_BADARGUMENT;
    return SetPosition(point->x, point->y);
}

OVU_ERRCODE ovu_Mouse::SetClip(tagRECT *rect)
{
    tagRECT screen = {0, 0, static_cast<int32_t>(ScreenWidth()),
                      static_cast<int32_t>(ScreenHeight())};
    tagRECT clip = rect ? Clipped(*rect, screen) : screen;
    bool running = m_thread != nullptr;
    // Erase works out from m_clip which part of the save was filled, so the cursor has to come off
    // before the clip changes.
    if (running)
        Suspend(1);
    m_clip = clip;
    if (running)
        Resume();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::SetClip(long left, long top, long right, long bottom)
{
    tagRECT rect = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    return SetClip(&rect);
}

// ---- cursors ----------------------------------------------------------------------------

OVU_ERRCODE ovu_Mouse::SetCursor(long index, char *file)
{
    if (index < 0 || index >= kMaxCursors)
        return OVU_ERRCODE_OUTOFRANGE;
    ovu_Cursor *cursor = nullptr;
    // A null file empties the slot. The new cursor is loaded and checked before the slot is
    // touched, so a refusal leaves the old one in use.
    if (file) {
        cursor = g_ui ? g_ui->LoadCursor(file) : nullptr;
        if (!cursor || !cursor->TheSurface()) {
            if (cursor)
                g_ui->UnloadCursor(cursor);
            return OVU_ERRCODE_FAILED;
        }
        if (cursor->TheSurface()->Width() > kCursorSize ||
            cursor->TheSurface()->Height() > kCursorSize) {
            g_ui->UnloadCursor(cursor);
            return OVU_ERRCODE_OUTOFRANGE;
        }
    }
    bool running = m_thread != nullptr;
    if (running)
        Suspend(1);
    ovu_Cursor *old = m_cursors[index];
    m_cursors[index] = cursor;
    if (running)
        Resume();
    // Released after the swap: until then a draw could still be reading its surface.
    if (old && g_ui)
        g_ui->UnloadCursor(old);
    return OVU_ERRCODE_SUCCESS;
}

ovu_Cursor *ovu_Mouse::GetCursor(long index) const
{
    return index >= 0 && index < kMaxCursors ? m_cursors[index] : nullptr;
}

ovu_Cursor *ovu_Mouse::CurrentCursor() const
{
    return GetCursor(m_curIndex.load());
}

OVU_ERRCODE ovu_Mouse::SetCurrentCursor(long index)
{
    Hold count(m_countMutex);
    if (index < 0 || index >= kMaxCursors || index < m_firstIndex || index > m_lastIndex)
        return OVU_ERRCODE_OUTOFRANGE;
    m_curIndex = static_cast<int32_t>(index);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::SetAnimDelay(unsigned long ms)
{
    Hold count(m_countMutex);
    m_animDelay = static_cast<uint32_t>(ms);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::SetAnimIndexes(long first, long last)
{
    if (first < 0 || last < first)
        return OVU_ERRCODE_BADARGUMENT;
    Hold count(m_countMutex);
    m_firstIndex = static_cast<int32_t>(first);
    m_lastIndex = static_cast<int32_t>(last);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::GetAnimIndexes(long *first, long *last) const
{
    if (first)
        *first = m_firstIndex;
    if (last)
        *last = m_lastIndex;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::GetHotspot(long *x, long *y, long index) const
{
    if (index < 0 || index >= kMaxCursors)
        return OVU_ERRCODE_BADARGUMENT;
    // An empty slot counts as success and leaves x and y untouched, so callers should preset them.
    return m_cursors[index] ? m_cursors[index]->GetHotspot(x, y) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::SetHotspot(long x, long y, long index)
{
    if (index < 0 || index >= kMaxCursors)
        return OVU_ERRCODE_BADARGUMENT;
    if (m_cursors[index])
        m_cursors[index]->SetHotspot(x, y);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::HandleAnim()
{
    Hold count(m_countMutex);
    uint32_t now = GetTickCount();
    if (m_firstIndex >= m_lastIndex || now - m_lastAnimTime <= m_animDelay)
        return OVU_ERRCODE_UNHANDLED;
    int32_t current = m_curIndex.load();
    // With a range of 2 to 4 the index runs 2, 3, 4, 2; one left outside by a changed range goes
    // back to 2.
    m_curIndex = current >= m_lastIndex || current < m_firstIndex ? m_firstIndex : current + 1;
    m_lastAnimTime = now;
    return OVU_ERRCODE_HANDLED;
}

// ---- input queue --------------------------------------------------------------------------

int ovu_Mouse::ManipulateInputs(ovu_MouseEvent *events, int add)
{
    if (!events)
        return 0;
    Hold queue(m_lpcs);
    if (!add) {
        int taken = m_queueCount;
        // Taking copies the whole queue, so events must have room for kQueueSize entries.
        std::memcpy(events, m_inputQueue, sizeof(ovu_MouseEvent) * static_cast<size_t>(taken));
        m_queueCount = 0;
        return taken;
    }
    // Copied under the lock, as the cursor thread passes the address of m_data itself, which the
    // main thread may be changing.
    ovu_MouseEvent state = *events;
    // A run of equal states keeps its first and its newest entry: with A, A queued, a third A
    // replaces the second one, bringing its later time and input count. A resting mouse thus does
    // not fill the queue.
    if (m_queueCount > 1 && SameState(m_inputQueue[m_queueCount - 1], state) &&
        SameState(m_inputQueue[m_queueCount - 2], state))
        --m_queueCount;
    // A full queue turns the state away; the newest position is still in m_data and goes in with a
    // later pass.
    if (m_queueCount >= kQueueSize)
        return 0;
    m_inputQueue[m_queueCount++] = state;
    return 1;
}

// ---- the order of mouse and key events -------------------------------------------------------

namespace {

bool EventInMask(const SDL_Event &event, Uint32 mask)
{
    return (SDL_EVENTMASK(event.type) & mask) != 0;
}

}  // namespace

// Takes the first event of mask and notes which keys it overtook. Say five events have been taken
// and the queue holds a key, then a motion: keys is 1, so m_keysPassed[0] becomes 5, the motion is
// removed and m_inputsTaken becomes 6. NextKeyEvent later reports 5 for the key, though the motion
// has left the queue.
int ovu_Mouse::TakeInputEvent(SDL_Event *event, Uint32 mask)
{
    Hold queue(m_lpcs);
    SDL_Event queued[kSdlQueueSize];
    const int count = SDL_PeepEvents(queued, kSdlQueueSize, SDL_PEEKEVENT, mask | kKeyEventMask);
    int keys = 0;
    int at = 0;
    for (; at < count && !EventInMask(queued[at], mask); ++at)
        ++keys;
    if (at >= count)
        return 0;
    // Keys in front of this event came before it, and after every event
    // taken so far; those noted already were passed by an earlier one.
    for (; m_keysPassedCount < keys; ++m_keysPassedCount)
        m_keysPassed[m_keysPassedCount] = m_inputsTaken;
    if (SDL_PeepEvents(event, 1, SDL_GETEVENT, mask) != 1)
        return 0;
    // The state carries the new count, so that a reader of the mouse queue can tell which keys
    // came before it.
    m_data.inputs = ++m_inputsTaken;
    return 1;
}

// Finds the first event of mask and, in mouseBefore, how many mouse events preceded it. For a key
// behind one waiting motion, with five events taken and no key passed, that is 5 + 1 = 6. With
// take 0 the event stays in the queue.
int ovu_Mouse::NextKeyEvent(Uint32 mask, SDL_Event *event, uint32_t *mouseBefore, int take)
{
    if (!event)
        return 0;
    Hold queue(m_lpcs);
    SDL_Event queued[kSdlQueueSize];
    const int count =
        SDL_PeepEvents(queued, kSdlQueueSize, SDL_PEEKEVENT, kInputEventMask | kKeyEventMask);
    int keys = 0, inputs = 0, at = 0;
    for (; at < count && !EventInMask(queued[at], mask); ++at) {
        if (EventInMask(queued[at], kKeyEventMask))
            ++keys;
        else
            ++inputs;
    }
    if (at >= count)
        return 0;
    // Not passed yet: every event the thread took came before it.
    const bool passed = keys < m_keysPassedCount;
    if (mouseBefore)
        *mouseBefore = passed ? m_keysPassed[keys] : m_inputsTaken + static_cast<uint32_t>(inputs);
    *event = queued[at];
    if (!take)
        return 1;
    // Only this thread takes keys: the first of `mask` is the one looked at.
    if (SDL_PeepEvents(event, 1, SDL_GETEVENT, mask) != 1)
        return 0;
    // A key that leaves SDL's queue takes its note along, and later notes move down: with three
    // notes and keys at 1, one entry moves from 2 to 1. Otherwise the remaining keys would read
    // their neighbours' counts.
    if (passed) {
        std::memmove(m_keysPassed + keys, m_keysPassed + keys + 1,
                     sizeof m_keysPassed[0] * static_cast<size_t>(m_keysPassedCount - keys - 1));
        --m_keysPassedCount;
    }
    return 1;
}

uint32_t ovu_Mouse::InputsTaken()
{
    Hold queue(m_lpcs);
    return m_inputsTaken;
}

// ---- screen update rectangles ---------------------------------------------------------------

OVU_ERRCODE ovu_Mouse::AddDirtyRect(tagRECT *rect)
{
    if (!rect)
        return OVU_ERRCODE_BADARGUMENT;
    Hold dirty(m_dirtyMutex);
    SDL_Surface *screen = DisplaySurface();
    // A full list is shown at once and started again, so no rectangle is lost; without a display
    // surface the list is just emptied.
    if (m_numDirtyRects == kMaxDirtyRects) {
        if (screen)
            SDL_UpdateRects(screen, m_numDirtyRects, m_dirtyRects);
        m_numDirtyRects = 0;
    }
    SDL_Rect &r = m_dirtyRects[m_numDirtyRects++];
    r.x = static_cast<Sint16>(rect->left);
    r.y = static_cast<Sint16>(rect->top);
    r.w = static_cast<Uint16>(rect->right - rect->left);
    r.h = static_cast<Uint16>(rect->bottom - rect->top);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Mouse::FlushDirtyRects()
{
    Hold dirty(m_dirtyMutex);
    SDL_Surface *screen = DisplaySurface();
    if (screen && m_numDirtyRects > 0)
        SDL_UpdateRects(screen, m_numDirtyRects, m_dirtyRects);
    m_numDirtyRects = 0;
    return OVU_ERRCODE_SUCCESS;
}

// ---- cursor drawing ---------------------------------------------------------------------------

OVU_ERRCODE ovu_Mouse::ReactToInput()
{
    // Comes before the hidden test, since HideOnThread has already lowered the count while its
    // erasure may still be waiting.
    EraseIfPending();
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    {
        Hold count(m_countMutex);
        // The pass gives up instead of waiting, so input goes on being read and queued throughout
        // a suspension.
        if (m_suspendCount > 0)
            return OVU_ERRCODE_SUCCESS;
        SDL_mutexP(m_drawMutex);
    }
    ovu_MouseEvent now = GetLatestMouseEvent();
    if (CurrentCursor() && ovu_PrimarySurface() && m_oldUnderBuffer && Blitter() &&
        (m_reset || now.x != m_lastX || now.y != m_lastY))
        DrawCursorAt(now.x, now.y);
    SDL_mutexV(m_drawMutex);
    return OVU_ERRCODE_SUCCESS;
}

// Save-under drawing: the screen under the new place is saved (taking the
// part the old cursor still covers from the old save), the cursor is
// composed over it and written, and the strips of the old place that the new
// one does not cover are restored. Holds the drawing lock.
void ovu_Mouse::DrawCursorAt(long x, long y)
{
    ovu_Blitter *blitter = Blitter();
    ovu_Surface *screen = ovu_PrimarySurface();
    ovu_Cursor *cursor = CurrentCursor();
    long hotX = 0, hotY = 0;
    cursor->GetHotspot(&hotX, &hotY);
    m_lastX = static_cast<int32_t>(x);
    m_lastY = static_cast<int32_t>(y);
    tagPOINT topLeft = {static_cast<int32_t>(x - hotX), static_cast<int32_t>(y - hotY)};
    if (!m_lastTopLeft)
        m_lastTopLeft = new tagPOINT(topLeft);
    bool fresh = m_reset != 0;
    if (fresh)
        *m_lastTopLeft = topLeft;
    tagPOINT oldTopLeft = *m_lastTopLeft;
    long dx = topLeft.x - oldTopLeft.x;
    long dy = topLeft.y - oldTopLeft.y;
    *m_lastTopLeft = topLeft;

    tagRECT cursorRect = {topLeft.x, topLeft.y, static_cast<int32_t>(topLeft.x + kCursorSize),
                          static_cast<int32_t>(topLeft.y + kCursorSize)};
    tagRECT visible = Clipped(cursorRect, m_clip);
    // The same area in buffer coordinates: with the cursor at x = -3 and a clip starting at 0, the
    // visible part begins at column 3 of the buffers.
    tagRECT inBuffer = Moved(visible, -topLeft.x, -topLeft.y);
    bool shows = !Rectangle_IsEmpty(visible);
    // Saved before the cursor is drawn here. Where the old cursor overlaps, its pixels are saved
    // as well; the next step replaces them.
    if (shows)
        blitter->Blt(m_underBuffer, inBuffer.left, inBuffer.top, screen, &visible, OVU_BLTFLAG_COPY);
    m_reset = 0;
    // The overlap is taken from the old save, which holds the screen without the cursor. For dx =
    // 5 the old columns from 5 on go to column 0; for dx = -5 the old columns from 0 on go to
    // column 5, five fewer than kCursorSize of them.
    if (!fresh && LongAbs(dx) < kCursorSize && LongAbs(dy) < kCursorSize) {
        tagRECT src = {static_cast<int32_t>(dx > 0 ? dx : 0), static_cast<int32_t>(dy > 0 ? dy : 0),
                       static_cast<int32_t>(kCursorSize + (dx < 0 ? dx : 0)),
                       static_cast<int32_t>(kCursorSize + (dy < 0 ? dy : 0))};
        blitter->Blt(m_underBuffer, dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, m_oldUnderBuffer, &src,
                     OVU_BLTFLAG_COPY);
    }
    // Background and cursor are put together off screen and written in one copy, so the place does
    // not flash empty.
    if (shows) {
        blitter->Blt(m_composeBuffer, inBuffer.left, inBuffer.top, m_underBuffer, &inBuffer,
                     OVU_BLTFLAG_COPY);
        if (ovu_Surface *image = cursor->TheSurface())
            blitter->Blt(m_composeBuffer, inBuffer.left, inBuffer.top, image, &inBuffer,
                         OVU_BLTFLAG_CHROMAKEY);
        blitter->Blt(screen, visible.left, visible.top, m_composeBuffer, &inBuffer,
                     OVU_BLTFLAG_COPY);
    }
    // Has to run before the swap below, as it reads the old save.
    if (!fresh)
        RestoreOldPlace(oldTopLeft, dx, dy, cursorRect);
    // The save just made becomes m_oldUnderBuffer, where Erase, WritePiece and the next draw look
    // for it; the other buffer is free for the next save.
    ovu_Surface *swap = m_underBuffer;
    m_underBuffer = m_oldUnderBuffer;
    m_oldUnderBuffer = swap;
    FlushDirtyRects();
}

// The strips of the old cursor place that the new place leaves uncovered get
// the screen back from the old save.
void ovu_Mouse::RestoreOldPlace(const tagPOINT &oldTopLeft, long dx, long dy, const tagRECT &newRect)
{
    tagRECT strips[2];
    Rectangle_GetErasers(&strips[0], &strips[1], newRect.left, newRect.top, dx, dy, kCursorSize,
                         kCursorSize);
    for (const tagRECT &strip : strips) {
        tagRECT part = Clipped(strip, m_clip);
        if (Rectangle_IsEmpty(part))
            continue;
        tagRECT src = Moved(part, -oldTopLeft.x, -oldTopLeft.y);
        Blitter()->Blt(ovu_PrimarySurface(), part.left, part.top, m_oldUnderBuffer, &src,
                       OVU_BLTFLAG_COPY);
    }
}

OVU_ERRCODE ovu_Mouse::Erase()
{
    if (!m_oldUnderBuffer)
        return OVU_ERRCODE_SUCCESS;
    // With the cursor already off the screen the save is stale: nothing to restore.
    if (!m_reset && m_lastTopLeft && Blitter() && ovu_PrimarySurface()) {
        // Uses the corner stored when the cursor was drawn, since the current cursor may by now be
        // another with a different hotspot.
        tagRECT cursorRect = {m_lastTopLeft->x, m_lastTopLeft->y,
                              static_cast<int32_t>(m_lastTopLeft->x + kCursorSize),
                              static_cast<int32_t>(m_lastTopLeft->y + kCursorSize)};
        tagRECT visible = Clipped(cursorRect, m_clip);
        if (!Rectangle_IsEmpty(visible)) {
            tagRECT src = Moved(visible, -m_lastTopLeft->x, -m_lastTopLeft->y);
            Blitter()->Blt(ovu_PrimarySurface(), visible.left, visible.top, m_oldUnderBuffer, &src,
                           OVU_BLTFLAG_COPY);
        }
    }
    FlushDirtyRects();
    // Marks the cursor as gone, so a second call restores nothing and the next pass draws afresh.
    m_reset = 1;
    return OVU_ERRCODE_SUCCESS;
}

// ---- screen writes of the drawing pass ------------------------------------------------------

ovu_Mouse::CursorPlace ovu_Mouse::PlaceFor(const tagRECT &piece) const
{
    CursorPlace place = {};
    ovu_Cursor *cursor = CurrentCursor();
    long hotX = 0, hotY = 0;
    if (cursor)
        cursor->GetHotspot(&hotX, &hotY);
    place.topLeft = {static_cast<int32_t>(m_lastX - hotX), static_cast<int32_t>(m_lastY - hotY)};
    tagRECT cursorRect = {place.topLeft.x, place.topLeft.y,
                          static_cast<int32_t>(place.topLeft.x + kCursorSize),
                          static_cast<int32_t>(place.topLeft.y + kCursorSize)};
    // Cut to the clip and to the piece: of a cursor starting at column 100, a piece starting at
    // column 110 takes the part from buffer column 10 on.
    place.visible = Clipped(Clipped(cursorRect, m_clip), piece);
    place.inBuffer = Moved(place.visible, -place.topLeft.x, -place.topLeft.y);
    place.image = cursor ? cursor->TheSurface() : nullptr;
    // False after an erasure, so inside a suspension that erased the cursor the pieces are written
    // without it.
    place.onScreen = !m_reset && !IsHidden() && place.image && m_oldUnderBuffer;
    return place;
}

// One piece of a surface onto the screen with the cursor composed in: the
// save under the cursor takes the new pixels, the cursor is drawn into the
// source for the copy and the source is put back.
OVU_ERRCODE ovu_Mouse::WritePiece(ovu_Surface *src, long srcX, long srcY, const tagRECT &piece)
{
    ovu_Blitter *blitter = Blitter();
    ovu_Surface *screen = ovu_PrimarySurface();
    if (!blitter || !screen)
        return OVU_ERRCODE_DEVICEFAILED;
    CursorPlace place = PlaceFor(piece);
    bool covered = m_oldUnderBuffer && !Rectangle_IsEmpty(place.visible);
    // Screen to source coordinates. For a window at 50 and a rectangle at 10 in it, piece.left is
    // 60 and the shift is -50, so a cursor at screen column 70 lies at source column 20.
    tagRECT srcUnder = Moved(place.visible, srcX - piece.left, srcY - piece.top);
    if (covered) {
        // The new pixels go into the save first: the next Erase or move then uncovers the new
        // picture, and the source can be put back from it afterwards.
        if (Failed(blitter->Blt(m_oldUnderBuffer, place.inBuffer.left, place.inBuffer.top, src,
                                &srcUnder, OVU_BLTFLAG_COPY)))
            return OVU_ERRCODE_DEVICEFAILED;
        if (place.onScreen &&
            Failed(blitter->Blt(src, srcUnder.left, srcUnder.top, place.image, &place.inBuffer,
                                OVU_BLTFLAG_CHROMAKEY)))
            return OVU_ERRCODE_DEVICEFAILED;
    }
    tagRECT whole = {static_cast<int32_t>(srcX), static_cast<int32_t>(srcY),
                     static_cast<int32_t>(srcX + piece.right - piece.left),
                     static_cast<int32_t>(srcY + piece.bottom - piece.top)};
    OVU_ERRCODE copied = blitter->Blt(screen, piece.left, piece.top, src, &whole, OVU_BLTFLAG_COPY);
    // Put back even after a failed copy; otherwise the cursor would stay in the window's own
    // picture.
    if (covered && Failed(blitter->Blt(src, srcUnder.left, srcUnder.top, m_oldUnderBuffer,
                                       &place.inBuffer, OVU_BLTFLAG_COPY)))
        return OVU_ERRCODE_DEVICEFAILED;
    return Failed(copied) ? OVU_ERRCODE_DEVICEFAILED : OVU_ERRCODE_SUCCESS;
}

// Takes no drawing lock of its own although it reads and writes the cursor's save, so the main
// thread has to be inside Suspend. The cursor may stay up, as WritePiece composes it in.
OVU_ERRCODE ovu_Mouse::BltDirtyRectInfoToPrimary()
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    ovu_UI::DirtyRectInfoList *list = g_ui ? g_ui->GetDirtyRectInfoList() : nullptr;
    for (auto *l = list ? list->GetHead() : nullptr; l; l = l->next) {
        ovu_UI::DirtyRectInfo *info = l->element;
        ovu_Surface *src = info->window->TheSurface();
        if (!src)
            continue;
        tagRECT piece = Moved(info->rect, info->window->X(), info->window->Y());
        result = WritePiece(src, info->rect.left, info->rect.top, piece);
        if (result != OVU_ERRCODE_SUCCESS)
            break;
    }
    FlushDirtyRects();
    return result;
}

OVU_ERRCODE ovu_Mouse::BltWindowToPrimary(ovu_Window *window)
{
    if (!window || !window->TheSurface())
        return OVU_ERRCODE_BADARGUMENT;
    // The erasure sets m_reset, so WritePiece copies the pieces without a cursor, and the thread
    // draws it again after the last Resume. With no thread Suspend refuses and the copy goes on
    // regardless.
    Suspend(1);
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    for (auto *l = window->GetDirtyList()->GetHead(); l; l = l->next) {
        tagRECT piece = Moved(*l->element, window->X(), window->Y());
        result = WritePiece(window->TheSurface(), l->element->left, l->element->top, piece);
        if (result != OVU_ERRCODE_SUCCESS)
            break;
    }
    FlushDirtyRects();
    Resume();
    return result;
}

// The background of screen rectangle `screen` into dest at (x, y).
OVU_ERRCODE ovu_Mouse::FillFromBackground(ovu_Surface *dest, long x, long y, const tagRECT &screen,
                                          unsigned int color, ovu_Surface *image,
                                          const tagRECT *imageRect)
{
    ovu_Blitter *blitter = Blitter();
    if (!blitter)
        return OVU_ERRCODE_DEVICEFAILED;
    if (image) {
        // The rectangle says where the image sits on the screen: with its left edge at 100, screen
        // column 130 comes from image column 30.
        tagRECT src = Moved(screen, -imageRect->left, -imageRect->top);
        return blitter->Blt(dest, x, y, image, &src, OVU_BLTFLAG_COPY);
    }
    tagRECT fill = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                    static_cast<int32_t>(x + screen.right - screen.left),
                    static_cast<int32_t>(y + screen.bottom - screen.top)};
    return blitter->ColorBlt(dest, &fill, color, 0);
}

OVU_ERRCODE ovu_Mouse::WriteBackgroundPiece(const tagRECT &piece, unsigned int color,
                                            ovu_Surface *image, const tagRECT *imageRect, bool *cursorFailed)
{
    CursorPlace place = PlaceFor(piece);
    // The three private buffers are made and released together, so testing one covers them all.
    if (m_composeBuffer && !Rectangle_IsEmpty(place.visible)) {
        const tagRECT &s = place.inBuffer;
        // The save gets the bare background for a later restore, and the compose buffer gets the
        // same background to draw the cursor on.
        FillFromBackground(m_oldUnderBuffer, s.left, s.top, place.visible, color, image, imageRect);
        FillFromBackground(m_composeBuffer, s.left, s.top, place.visible, color, image, imageRect);
        if (place.onScreen)
            Blitter()->Blt(m_composeBuffer, s.left, s.top, place.image, &place.inBuffer,
                           OVU_BLTFLAG_CHROMAKEY);
        if (Failed(Blitter()->Blt(ovu_PrimarySurface(), place.visible.left, place.visible.top,
                                  m_composeBuffer, &place.inBuffer, OVU_BLTFLAG_COPY))) {
            *cursorFailed = true;
            return OVU_ERRCODE_DEVICEFAILED;
        }
    } else {
        // An empty rectangle, so that the subtraction leaves the piece whole.
        place.visible = {0, 0, 0, 0};
    }
    tagRECT pieces[4];
    // What is left of the piece around the cursor is written straight to the screen, in up to four
    // parts, without touching the cursor's place.
    int count = Rectangle_Subtract(&piece, &place.visible, pieces);
    if (count < 0)
        return OVU_ERRCODE_BADARGUMENT;
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    for (int i = 0; i < count; ++i)
        if (Failed(FillFromBackground(ovu_PrimarySurface(), pieces[i].left, pieces[i].top,
                                      pieces[i], color, image, imageRect)))
            result = OVU_ERRCODE_DEVICEFAILED;
    return result;
}

// A failed piece beside the cursor is noted and the walk goes on; a failed
// piece under it, or a refused subtraction, ends the walk.
OVU_ERRCODE ovu_Mouse::WriteBackground(ovu_DirtyList *list, unsigned int color, ovu_Surface *image,
                                       const tagRECT *imageRect)
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    for (auto *l = list->GetHead(); l; l = l->next) {
        bool cursorFailed = false;
        OVU_ERRCODE code = WriteBackgroundPiece(*l->element, color, image, imageRect, &cursorFailed);
        if (code == OVU_ERRCODE_BADARGUMENT)
            return code;
        if (code != OVU_ERRCODE_SUCCESS)
            result = code;
        if (cursorFailed)
            break;
    }
    FlushDirtyRects();
    return result;
}

OVU_ERRCODE ovu_Mouse::BltBackgroundColorToPrimary(unsigned int color, ovu_DirtyList *list)
{
    if (!list || !Blitter() || !ovu_PrimarySurface())
        return OVU_ERRCODE_DEVICEFAILED;
    return WriteBackground(list, color, nullptr, nullptr);
}

OVU_ERRCODE ovu_Mouse::BltBackgroundImageToPrimary(ovu_Image *image, tagRECT *imageRect,
                                                   ovu_DirtyList *list)
{
    if (!list || !image || !image->TheSurface() || !imageRect || !Blitter() ||
        !ovu_PrimarySurface())
        return OVU_ERRCODE_DEVICEFAILED;
    return WriteBackground(list, 0, image->TheSurface(), imageRect);
}

// ---- SDL --------------------------------------------------------------------------------------

ovu_SdlMouse::ovu_SdlMouse(int mostDerived, OVU_ERRCODE *err, char *ldlBlock, int)
    : ovu_Mouse(mostDerived, err, ldlBlock), m_lostFocus(0)
{
    if (!GetKeyList())
        MakeKeyList();
    for (const char *name : kSdlMouseKeys)
        AddKey(astring(name));
    if (SDL_GetAppState() & SDL_APPMOUSEFOCUS) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        SetDataPosition(x, y);
    } else {
        // With the pointer outside the window the cursor starts hidden and m_lostFocus is set, so
        // that the Show on regaining focus balances this Hide.
        Hide();
        m_lostFocus = 1;
    }
}

OVU_ERRCODE ovu_SdlMouse::GetInput()
{
    // The time is set even when no event waits, so resting states carry the time of their pass.
    StampDataTime(GetTickCount());
    for (int i = 0; i < kMaxEventsPerTick; ++i) {
        SDL_Event event;
        if (!TakeInputEvent(&event, kEventMask))
            break;
        switch (event.type) {
        case SDL_ACTIVEEVENT:
            if (!(event.active.state & SDL_APPMOUSEFOCUS))
                break;
            // m_lostFocus pairs one Show with one hiding, so a repeated event of the same kind
            // cannot upset the count.
            if (event.active.gain && m_lostFocus) {
                Show();
                m_lostFocus = 0;
            } else if (!event.active.gain && !m_lostFocus) {
                HideOnThread();
                m_lostFocus = 1;
            }
            break;
        case SDL_MOUSEMOTION:
            SetDataPosition(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            SetDataPosition(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT)
                SetDataButton(0, event.button.state == SDL_PRESSED);
            else if (event.button.button == SDL_BUTTON_RIGHT)
                SetDataButton(1, event.button.state == SDL_PRESSED);
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                SetDataOtherButton(&ovu_MouseEvent::mbutton, event.button.state == SDL_PRESSED);
            else if (event.button.button == SDL_BUTTON_WHEELUP)
                SetDataOtherButton(&ovu_MouseEvent::wheelUp, event.button.state == SDL_PRESSED);
            else if (event.button.button == SDL_BUTTON_WHEELDOWN)
                SetDataOtherButton(&ovu_MouseEvent::wheelDown, event.button.state == SDL_PRESSED);
            // Ends this pass's reading so that a press or release gets a queued state of its own;
            // a press and its release taken in one pass would leave just the released state.
            // Motions have no such need, and several may merge into one.
            return OVU_ERRCODE_SUCCESS;
        default:
            break;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_SdlMouse::ReactToInput()
{
    return ovu_Mouse::ReactToInput();
}
