/*
 * Runs a load screen as a begin, update, end cycle drawn directly on the primary surface.
 * BeginLoadScreen resets the run state, starts the animation thread if asked, wipes the screen and
 * draws a first frame without the bar. UpdateLoadProgress then stores the value and either draws a
 * frame itself or leaves that to the thread. EndLoadScreen stops the thread, wipes the screen and
 * gives the mouse back. The bar's values and the frame count are shared with the thread under
 * m_drawLock.
 */
#include "shell/screens/mt7_loadscrn.h"

#include <unistd.h>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "host/win32_thread.h"
#include "ldl/ldl.h"
#include "shell/screens/mt7_ldlattr.h"

namespace {
const long kScreenW = 640, kScreenH = 480;

ovu_Mouse *Mouse()
{
    return g_ui ? g_ui->TheMouse() : nullptr;
}
}  // namespace

mt7_LoadScrn::mt7_LoadScrn(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr), mt7_ProgressBar(err, id, ldlBlock)
{
    ClearRunState();
    m_barRect = {0, 0, static_cast<int>(Width()), static_cast<int>(Height())};
    m_textRect = m_barRect;
    if (*err == OVU_ERRCODE_SUCCESS)
        ReadLayout(ldlBlock);
}

mt7_LoadScrn::mt7_LoadScrn(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                           long height, char *picture, char *text)
    : ovu_ImageBase(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase(text ? text : "", 0),
      mt7_ProgressBar(err, id, x, y, width, height)
{
    ClearRunState();
    m_barRect = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    m_textRect = m_barRect;
    if (*err == OVU_ERRCODE_SUCCESS && picture)
        SetImage(picture, 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
}

mt7_LoadScrn::~mt7_LoadScrn()
{
    // The animation thread works through this object, so it has to be stopped before the members
    // go.
    EndLoadScreen();
}

void mt7_LoadScrn::ReadLayout(char *ldlBlock)
{
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    if (!block)
        return;
    // The bar is placed relative to the control: offset 20 and width 200 give 20 to 220, which
    // DrawFrameLocked shifts to 120 to 320 for a control at x 100.
    long x = block->GetInt("baroffsetx"), y = block->GetInt("baroffsety");
    m_barRect = {static_cast<int>(x), static_cast<int>(y),
                 static_cast<int>(x + block->GetInt("barwidth")),
                 static_cast<int>(y + block->GetInt("barheight"))};
    m_textRect = m_barRect;
    // The text gets its own area only when "abstextx" is present; that area is used on the surface
    // as given, without the shift the bar gets.
    if (block->GetAttributeType("abstextx") != LDL_ATTRIBUTE_NONE) {
        long tx = block->GetInt("abstextx"), ty = block->GetInt("abstexty");
        m_textRect = {static_cast<int>(tx), static_cast<int>(ty),
                      static_cast<int>(tx + block->GetInt("textareawidth")),
                      static_cast<int>(ty + block->GetInt("textareaheight"))};
    }
}

void mt7_LoadScrn::ClearRunState()
{
    // m_threaded and m_frames are left alone: the callers set the first, and the second counts
    // across runs.
    m_thread = nullptr;
    m_threadId = 0;
    m_stopEvent = m_endEvent = nullptr;
    m_progress = 0;
    m_maximum = 0;
    m_active = false;
}

unsigned long mt7_LoadScrn::FramesDrawn() const
{
    std::lock_guard<std::mutex> hold(m_drawLock);
    return m_frames;
}

void mt7_LoadScrn::FillScreen()
{
    ovu_Surface *primary = g_ui ? g_ui->Primary() : nullptr;
    if (!primary || !g_ui->TheBlitter())
        return;
    tagRECT all = {0, 0, kScreenW, kScreenH};
    g_ui->TheBlitter()->ColorBlt(primary, &all, 0, 0);
}

void mt7_LoadScrn::ShowScreen()
{
    ovu_Surface *primary = g_ui ? g_ui->Primary() : nullptr;
    if (primary && primary->Pixmap())
        SDL_UpdateRect(primary->Pixmap(), 0, 0, kScreenW, kScreenH);
}

// Picture, text and (for a frame) the bar, then the whole screen shown.
void mt7_LoadScrn::DrawFrameLocked(bool withBar)
{
    // The caller must already hold m_drawLock; std::mutex is not recursive, so it must not be
    // locked again here.
    ovu_Surface *primary = g_ui ? g_ui->Primary() : nullptr;
    if (!primary)
        return;
    tagRECT picture = {static_cast<int>(X()), static_cast<int>(Y()),
                       static_cast<int>(X() + Width()), static_cast<int>(Y() + Height())};
    DrawThisStateImage(0, primary, &picture, nullptr);
    tagRECT text = m_textRect;
    DrawThisText(primary, &text);
    if (withBar) {
        tagRECT bar = m_barRect;
        OffsetRect(&bar, static_cast<int>(X()), static_cast<int>(Y()));
        DrawBar(primary, &bar);
    }
    ShowScreen();
    ++m_frames;
}

void mt7_LoadScrn::LoadScreenAnimation()
{
    std::lock_guard<std::mutex> hold(m_drawLock);
    DrawFrameLocked(true);
}

DWORD mt7_LoadScrn::AnimationThread(LPVOID self)
{
    auto *screen = static_cast<mt7_LoadScrn *>(self);
    for (;;) {
        if (screen->RequestTerminateThread())
            return 0;
        // The sleep is outside the lock, which leaves the main thread time to report progress
        // between frames.
        usleep(kFrameMicroseconds);
        screen->LoadScreenAnimation();
    }
}

int mt7_LoadScrn::RequestTerminateThread()
{
    // A zero timeout only polls. A stop event seen without the end event is consumed, and the
    // thread carries on.
    if (WaitForSingleObject(m_stopEvent, 0) != WAIT_OBJECT_0)
        return 0;
    ResetEvent(m_stopEvent);
    if (WaitForSingleObject(m_endEvent, 0) != WAIT_OBJECT_0)
        return 0;
    ResetEvent(m_endEvent);
    return 1;
}

int mt7_LoadScrn::BeginLoadScreen(int maximum, bool threaded)
{
    ClearRunState();
    m_threaded = threaded;
    // A refused start leaves m_active false, so later progress reports change nothing.
    if (maximum < 0)
        return 0;
    m_maximum = maximum;
    {
        std::lock_guard<std::mutex> hold(m_drawLock);
        SetCurValue(0);
        // The bar refuses a maximum of 0; it keeps its last one then.
        SetMaxValue(maximum);
    }
    if (threaded) {
        // Both events exist before the thread can look at them.
        m_stopEvent = CreateEvent(nullptr, 1, 0, nullptr);
        m_endEvent = CreateEvent(nullptr, 1, 0, nullptr);
        m_thread = CreateThread(nullptr, 0, &AnimationThread, this, 0, &m_threadId);
        if (m_thread)
            SetThreadPriority(m_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    }
    if (ovu_Mouse *mouse = Mouse())
        mouse->Suspend(1);
    // One lock spans the wipe and the first frame, so an animation frame cannot land between them.
    std::lock_guard<std::mutex> hold(m_drawLock);
    FillScreen();
    ShowScreen();
    DrawFrameLocked(false);
    m_active = true;
    return 1;
}

int mt7_LoadScrn::UpdateLoadProgress(int value)
{
    int previous = m_progress;
    if (!m_active)
        return previous;
    std::lock_guard<std::mutex> hold(m_drawLock);
    m_progress = value;
    SetCurValue(value);
    // A value above the maximum is stored but not drawn here: with a maximum of 10, reporting 11
    // leaves the last frame up.
    if (value <= m_maximum && !m_threaded)
        DrawFrameLocked(true);
    return previous;
}

int mt7_LoadScrn::EndLoadScreen()
{
    if (m_threaded && m_thread) {
        if (m_stopEvent && m_endEvent) {
            // The end event goes first: the thread tests the stop event first, and if it found
            // that one alone it would reset it and miss the request.
            SetEvent(m_endEvent);
            SetEvent(m_stopEvent);
            // The wait is made without m_drawLock, because the thread may need it to finish a
            // frame before it looks at the events again.
            if (WaitForSingleObject(m_thread, kStopWaitMs) != WAIT_OBJECT_0)
                TerminateThread(m_thread, 1);
        } else {
            TerminateThread(m_thread, 1);
        }
        CloseHandle(m_thread);
        if (m_stopEvent)
            CloseHandle(m_stopEvent);
        if (m_endEvent)
            CloseHandle(m_endEvent);
    }
    {
        std::lock_guard<std::mutex> hold(m_drawLock);
        SetCurValue(0);
        ClearRunState();
        m_threaded = false;
        FillScreen();
        ShowScreen();
    }
    if (ovu_Mouse *mouse = Mouse())
        mouse->Resume();
    return 1;
}
