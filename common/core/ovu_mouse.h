// ovu_Mouse: the front end's software mouse cursor and its thread. Every
// 10 ms the thread reads the mouse input, animates the cursor, redraws it on
// the screen with a save-under scheme that leaves no trace, and queues the
// mouse state for the UI pass. Because the cursor lives on the screen, the
// mouse is also the one writer of the screen: the UI root suspends the
// thread and has the mouse copy window and background pieces to the screen
// with the cursor composed in. Locks, outermost first: m_countMutex,
// m_drawMutex (held by whoever suspended the mouse), m_dirtyMutex, the
// surfaces' lock mutex; the class-wide queue mutex (which also guards the
// current state m_data and the notes on the order of the mouse's and the
// keyboard's events) is only ever taken alone, with SDL's own queue lock
// inside it. ovu_SdlMouse reads SDL's
// mouse events. Built, started and ended on the main thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_input.h"
#include "common/core/ovu_mouseevent.h"
#include "host/win32_rect.h"

class ovu_Cursor;
class ovu_DirtyList;
class ovu_Image;
class ovu_Surface;
class ovu_Window;

class ovu_Mouse : public ovu_Base, public virtual ovu_Input {
public:
    static constexpr int kQueueSize = 48;
    static constexpr int kMaxCursors = 64;
    static constexpr long kCursorSize = 64;  // the private buffers' width and height
    static constexpr int kMaxDirtyRects = 32;
    static constexpr uint32_t kTickMs = 10;
    static constexpr uint32_t kDefaultAnimDelay = 100;
    // The thread's events in SDL's queue (focus, motion, buttons), and the
    // main thread's (keys and quit).
    static constexpr Uint32 kInputEventMask =
        SDL_ACTIVEEVENTMASK | SDL_MOUSEMOTIONMASK | SDL_MOUSEBUTTONDOWNMASK | SDL_MOUSEBUTTONUPMASK;
    static constexpr Uint32 kKeyEventMask = SDL_KEYDOWNMASK | SDL_KEYUPMASK | SDL_QUITMASK;
    // SDL's queue holds fewer events than this.
    static constexpr int kSdlQueueSize = 128;

    ovu_Mouse(int mostDerived, OVU_ERRCODE *err, char *ldlBlock);
    explicit ovu_Mouse(int mostDerived);
    ~ovu_Mouse() override;

    OVU_ERRCODE InitCommon();
    // -1 when the layout data has no block of that name; 1 for a cursor that
    // cannot be loaded, 5 for one larger than 64 by 64.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);

    // Draws the cursor where the pointer is (mouse thread).
    OVU_ERRCODE ReactToInput() override;
    // Restores the screen under the cursor; the next draw starts afresh.
    virtual OVU_ERRCODE Erase();

    OVU_ERRCODE Start();
    OVU_ERRCODE End();
    // How many times the thread has gone round (taken input, drawn, queued
    // the state): a caller that posted events waits on it to know they were
    // handled.
    uint32_t ThreadPasses() const { return m_threadPasses.load(); }
    // Both 46 without a running thread.
    OVU_ERRCODE Suspend(int erase);
    OVU_ERRCODE Resume();
    int IsSuspended();
    OVU_ERRCODE Hide();
    OVU_ERRCODE Show();
    int IsHidden() const { return m_showCount.load() < 0; }

    // Clamped into the clip rectangle; 46 without a thread (stored anyway).
    OVU_ERRCODE SetPosition(long x, long y);
    OVU_ERRCODE SetPosition(tagPOINT *point);
    // Limited to the screen; null means the whole screen.
    OVU_ERRCODE SetClip(tagRECT *rect);
    OVU_ERRCODE SetClip(long left, long top, long right, long bottom);
    tagRECT GetClip() const { return m_clip; }

    OVU_ERRCODE SetCursor(long index, char *file);
    ovu_Cursor *GetCursor(long index) const;
    OVU_ERRCODE SetCurrentCursor(long index);
    long GetCurrentCursor() const { return m_curIndex.load(); }
    OVU_ERRCODE SetAnimDelay(unsigned long ms);
    unsigned long GetAnimDelay() const { return m_animDelay; }
    OVU_ERRCODE SetAnimIndexes(long first, long last);
    OVU_ERRCODE GetAnimIndexes(long *first, long *last) const;
    OVU_ERRCODE GetHotspot(long *x, long *y, long index) const;
    OVU_ERRCODE SetHotspot(long x, long y, long index);

    // Add (non-zero): queues a copy of *events; 1 when queued. Take (0):
    // moves every queued state into events (room for 48); their number.
    int ManipulateInputs(ovu_MouseEvent *events, int add);

    // The order of the mouse's and the keyboard's events. Both come through
    // SDL's one queue, but two threads take them, each passing over the
    // other's: the order in which they came would be lost, and a key typed
    // after a click could reach the control that had the focus before it.
    // So the thread notes, as it takes a mouse event, every key still in
    // front of it (that key came before it), and each state it queues says
    // how many events it had taken (`inputs`). Key and quit events are taken
    // through NextKeyEvent, which tells how many of the thread's events came
    // before each.
    //
    // NextKeyEvent: the first event of `mask` (key or quit events) in SDL's
    // queue, looked at (take 0) or taken; *mouseBefore, when given, receives
    // the number of the thread's events that came before it. 0 when the
    // queue holds none.
    static int NextKeyEvent(Uint32 mask, SDL_Event *event, uint32_t *mouseBefore, int take);
    // How many events the mouse threads have taken from SDL's queue.
    static uint32_t InputsTaken();

    // Screen rectangles written since the last SDL_UpdateRects.
    OVU_ERRCODE AddDirtyRect(tagRECT *rect);
    OVU_ERRCODE FlushDirtyRects();

    // The screen writes of the drawing pass: 0, 10 when a blit failed, 4
    // when a rectangle subtraction was refused.
    OVU_ERRCODE BltWindowToPrimary(ovu_Window *window);
    OVU_ERRCODE BltDirtyRectInfoToPrimary();
    OVU_ERRCODE BltBackgroundColorToPrimary(unsigned int color, ovu_DirtyList *list);
    OVU_ERRCODE BltBackgroundImageToPrimary(ovu_Image *image, tagRECT *imageRect,
                                            ovu_DirtyList *list);

    // 50 when no frame is due, 51 when the next frame was chosen.
    OVU_ERRCODE HandleAnim();
    static int MouseThreadProc(void *mouse);

    ovu_MouseEvent GetLatestMouseEvent();
    long X();
    long Y();
    double Sensitivity() const { return m_sensitivity; }
    int ShouldTerminateThread() const { return m_terminate.load(); }
    int IsRunning() const { return m_thread != nullptr; }
    static SDL_mutex *LPCS() { return m_lpcs; }

protected:
    // Hide() for the mouse thread itself. The cursor counts as hidden at
    // once; it is taken off the screen now when the mouse is free, else at
    // the thread's first pass that finds it free: the thread never waits on
    // a suspended mouse, whose suspender may hold the drawing lock for long
    // (a quit, a full-screen movie) while the thread must go on reading
    // input and see its own end.
    OVU_ERRCODE HideOnThread();
    // On the mouse thread: the erase a hiding left pending, when the mouse
    // is not suspended.
    void EraseIfPending();
    // Stores the pointer position into the current state (any thread).
    void SetDataPosition(long x, long y);
    void SetDataButton(int right, uint32_t held);
    // The middle button or a wheel turn (a member of the state).
    void SetDataOtherButton(uint32_t ovu_MouseEvent::*button, uint32_t held);
    void StampDataTime(uint32_t time);
    // The thread's read of SDL's queue: the first event of `mask` (the
    // thread's own kinds), counted into the current state, with the keys in
    // front of it noted; 0 when the queue holds none.
    int TakeInputEvent(SDL_Event *event, Uint32 mask);

    ovu_MouseEvent m_data;
    double m_sensitivity;

private:
    // What one screen write needs of the cursor: its place T, the part V of
    // it that lies on the screen within the piece, and the cursor image.
    struct CursorPlace {
        tagPOINT topLeft;
        tagRECT visible;   // screen coordinates
        tagRECT inBuffer;  // visible, moved into the cursor buffers
        ovu_Surface *image;
        bool onScreen;
    };

    OVU_ERRCODE CreatePrivateBuffers();
    void DestroyPrivateBuffers();
    ovu_Cursor *CurrentCursor() const;
    CursorPlace PlaceFor(const tagRECT &piece) const;
    void DrawCursorAt(long x, long y);
    void RestoreOldPlace(const tagPOINT &oldTopLeft, long dx, long dy, const tagRECT &newRect);
    OVU_ERRCODE WritePiece(ovu_Surface *src, long srcX, long srcY, const tagRECT &piece);
    // One rectangle of the background to the screen; *cursorFailed is set
    // when the piece under the cursor could not be written.
    OVU_ERRCODE WriteBackgroundPiece(const tagRECT &piece, unsigned int color, ovu_Surface *image,
                                     const tagRECT *imageRect, bool *cursorFailed);
    // Every rectangle of the list, as the two background writers do it.
    OVU_ERRCODE WriteBackground(ovu_DirtyList *list, unsigned int color, ovu_Surface *image,
                                const tagRECT *imageRect);
    OVU_ERRCODE FillFromBackground(ovu_Surface *dest, long x, long y, const tagRECT &screen,
                                   unsigned int color, ovu_Surface *image, const tagRECT *imageRect);
    void SetScreenHook(bool on);
    long ScreenWidth() const;
    long ScreenHeight() const;

    ovu_MouseEvent m_inputQueue[kQueueSize];
    int32_t m_queueCount;
    ovu_Surface *m_composeBuffer;
    ovu_Surface *m_underBuffer;
    ovu_Surface *m_oldUnderBuffer;
    tagRECT m_clip;
    ovu_Cursor *m_cursors[kMaxCursors];
    std::atomic<int32_t> m_curIndex;
    int32_t m_firstIndex;
    int32_t m_lastIndex;
    uint32_t m_animDelay;
    uint32_t m_lastAnimTime;
    std::atomic<int32_t> m_suspendCount;
    std::atomic<int32_t> m_showCount;
    int32_t m_reset;
    int32_t m_lastX;
    int32_t m_lastY;
    tagPOINT *m_lastTopLeft;
    SDL_Thread *m_thread;
    SDL_mutex *m_drawMutex;
    SDL_mutex *m_countMutex;
    SDL_mutex *m_dirtyMutex;
    int32_t m_erased;
    std::atomic<int32_t> m_eraseWhenFree{0};
    std::atomic<int32_t> m_terminate;
    std::atomic<uint32_t> m_threadPasses{0};
    int32_t m_numDirtyRects;
    SDL_Rect m_dirtyRects[kMaxDirtyRects];

    static SDL_mutex *m_lpcs;
    static int32_t m_mouseRefCount;
    // Under m_lpcs: the events the threads took; and, for the first key or
    // quit events of SDL's queue that an event taken after them passed, how
    // many of the thread's events came before each.
    static uint32_t m_inputsTaken;
    static uint32_t m_keysPassed[kSdlQueueSize];
    static int32_t m_keysPassedCount;
};

class ovu_SdlMouse : public ovu_Mouse {
public:
    static constexpr int kMaxEventsPerTick = 200;
    static constexpr Uint32 kEventMask = kInputEventMask;

    ovu_SdlMouse(int mostDerived, OVU_ERRCODE *err, char *ldlBlock, int);
    // Takes SDL's mouse events; at most one button change per call.
    OVU_ERRCODE GetInput() override;
    OVU_ERRCODE ReactToInput() override;
    int LostFocus() const { return m_lostFocus; }

private:
    int32_t m_lostFocus;
};
