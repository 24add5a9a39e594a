// ovu_Movie: one MPEG movie played through an smpeg decoder onto a surface,
// either modally over the screen or inside a control while the menus run.
// Its sound goes through SDL_mixer's music hook. Two threads meet here: the
// UI thread makes every call, and smpeg's video thread runs the display
// callback after each frame and then waits at a refresh gate until the UI
// thread has taken the frame (Process answers 51, then ReleaseRefresh). A
// class-wide result lock guards the list of surfaces with a frame waiting.
// Movies are shared through the movie manager's cache.
#pragma once

#include <SDL.h>
#include <smpeg.h>

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_mouseevent.h"
#include "host/win32_rect.h"

class ovu_MpegMovieFormat;
class ovu_Surface;

// What a movie needs of the mouse while it plays over the screen. By default
// it is the UI root's mouse (its queued states); without one the buttons come
// from SDL's event queue and the cursor is left alone. Tests install theirs.
struct ovu_MovieMouseOps {
    void (*suspend)(int erase);
    void (*resume)();
    void (*hide)();
    void (*show)();
    // The newest queued state, or the current one when none is queued.
    void (*reference)(ovu_MouseEvent *out);
    // The next state queued since the last call; false when none is left.
    bool (*next)(ovu_MouseEvent *out);
};
// Null restores the operations over SDL's queue.
void ovu_SetMovieMouseOps(const ovu_MovieMouseOps *ops);

// The display callback that smpeg's video thread runs after each frame of a
// windowed movie.
void ovu_update_rectangle_with_mouse(SDL_Surface *surface, int x, int y, unsigned int w, unsigned int h);

class ovu_Movie : public ovu_Base {
public:
    static const int kMaxFilename = 260;
    // Surfaces that can have a frame waiting at once.
    static const int kMaxWaiting = 16;
    // Open flag: play modally over the screen until a click or a key.
    static const unsigned long kOpenModal = 0x2;
    // Volumes are hundredths of a decibel.
    static const long kSilent = -10000;
    static const long kFullVolume = 0;
    // How long the modal loop sleeps between looks at the input.
    static const uint32_t kModalPollMs = 100;

    // Sets the file name; its result goes to *err.
    ovu_Movie(OVU_ERRCODE *err, char *name);
    ~ovu_Movie() override;
    ovu_Movie(const ovu_Movie &) = delete;
    ovu_Movie &operator=(const ovu_Movie &) = delete;

    // 0 when already open; 1 when there is no decoder or it reports an error.
    virtual OVU_ERRCODE Open(unsigned long flags, ovu_Surface *surface, tagRECT *rect);
    virtual OVU_ERRCODE Close();
    // Starts the decoder on the destination (the screen when none is set);
    // 4 without a surface to play on, 1 when the movie cannot be opened.
    virtual OVU_ERRCODE Play(int fullScreen, int unused1, int unused2);
    virtual OVU_ERRCODE Stop();
    virtual OVU_ERRCODE Pause();
    virtual OVU_ERRCODE Resume();
    // 51 when a new frame is on the destination and must be redrawn, else 50.
    virtual OVU_ERRCODE Process();
    virtual OVU_ERRCODE GetVolume(long *volume);
    // -1 for a volume outside -10000..0.
    virtual OVU_ERRCODE SetVolume(long volume);

    // Unloads, then takes the name (".avi" names are played from the ".mpg"
    // file) and the memory map's movie format for it: 4 for a null or
    // over-long name, 3 when the extension has no movie format.
    OVU_ERRCODE SetFilename(char *name);
    // Makes the decoder for the file: 4 without a format, 3 when none can be
    // made. A missing file or one that is no MPEG stream gets no decoder, so
    // that Open answers 1.
    OVU_ERRCODE Load();
    // Closes, deletes the decoder and gives the format back; 0.
    OVU_ERRCODE Unload();

    ovu_Surface *SetDestSurface(ovu_Surface *surface);
    void SetDestRect(long left, long top, long right, long bottom);
    void SetDestRect(tagRECT *rect);
    void GetDestRect(long *left, long *top, long *right, long *bottom) const;
    tagRECT GetDestRect() const { return m_destRect; }
    ovu_Surface *GetDestSurface() const { return m_destSurface; }
    const char *GetFilename() const { return m_filename; }
    unsigned long GetTimePerFrame() const { return m_timePerFrame; }
    unsigned long SetTimePerFrame(unsigned long ms);
    int IsOpen() const { return m_open; }
    int IsPlaying() const { return m_playing; }
    int IsFinished() const { return m_finished; }
    int IsPaused() const { return m_paused; }
    const SMPEG_Info &Information() const { return m_info; }

    // Lets a video thread waiting at the refresh gate go on to its next
    // frame; called by whoever shows the movie after Process answered 51.
    static void ReleaseRefresh();
    // Milliseconds per frame for a rate, truncated; 0 for no usable rate.
    static unsigned long TimePerFrameFor(double framesPerSecond);
    static int LiveMovies() { return s_liveMovies; }
    // The movie that plays over the whole screen in its own loop, null while
    // none does: other movie players wait meanwhile.
    static ovu_Movie *OnScreenMovie() { return s_onScreen; }
    static int WaitingCount();

private:
    friend void ovu_update_rectangle_with_mouse(SDL_Surface *, int, int, unsigned int, unsigned int);

    void ClipAndMove();
    void DropDecoder();
    void SetUpAudio();
    void ReleaseVideoThread();
    static void EndReleaseVideoThread();
    // Takes this movie's surface off the waiting list.
    void ForgetWaitingFrame();
    void PlayOnScreenMovie();
    static bool MakeLocks();
    static void DestroyLocks();
    static int FindWaiting(SDL_Surface *surface);
    static void RemoveWaiting(int index);
    static void FrameReady(SDL_Surface *surface);
    static void OpenGate();

    char m_filename[kMaxFilename + 1];
    ovu_MpegMovieFormat *m_format;
    ovu_Surface *m_destSurface;
    tagRECT m_destRect;
    int32_t m_open;
    int32_t m_playing;
    int32_t m_finished;
    int32_t m_paused;
    uint32_t m_openFlags;
    uint32_t m_timePerFrame;
    SMPEG *m_decoder;
    SMPEG_Info m_info;
    int32_t m_fullScreen;
    int32_t m_volume;
    int32_t m_audioHooked;

    static int s_liveMovies;
    static ovu_Movie *s_onScreen;
    static SDL_mutex *s_resultLock;
    static SDL_sem *s_refreshGate;
    // Video threads waiting at the gate.
    static int s_refreshLocked;
    static int s_suspendBlocking;
    static SDL_Surface *s_waiting[kMaxWaiting];
    static int s_waitingCount;
};
