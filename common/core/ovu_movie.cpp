/*
 * Plays MPEG streams through smpeg and passes each windowed frame from the decoder's video thread
 * to the UI thread. A movie takes its name, then Load makes the decoder, Open reads its size and
 * rate, and Play starts it; Stop undoes what Play set up. In windowed play the video thread lists
 * its surface and blocks on a semaphore, until Process takes the surface off the list and
 * ReleaseRefresh then posts the semaphore. Full-screen play installs no callback, so it bypasses
 * that gate and suspends the mouse instead. The lock, gate and list are shared by the whole class
 * and live from the first movie to the last.
 */
#include "common/core/ovu_movie.h"

#include <SDL/SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_movieformat.h"
#include "common/core/ovu_rect.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "host/mt7_log.h"

int ovu_Movie::s_liveMovies = 0;
ovu_Movie *ovu_Movie::s_onScreen = nullptr;
SDL_mutex *ovu_Movie::s_resultLock = nullptr;
SDL_sem *ovu_Movie::s_refreshGate = nullptr;
int ovu_Movie::s_refreshLocked = 0;
// While set, FrameReady does not wait, whichever movie its surface belongs to. Read and written
// under s_resultLock once the locks exist.
int ovu_Movie::s_suspendBlocking = 0;
SDL_Surface *ovu_Movie::s_waiting[ovu_Movie::kMaxWaiting] = {};
int ovu_Movie::s_waitingCount = 0;

namespace {

// This one includes the dot because it is searched for in the whole name; the replacement has none
// because it is written behind the dot already there.
const char kAviExtension[] = ".avi";
const char kMpgExtension[] = "mpg";
const int kFullScreenScale = 2;
// Open doubles the movie's size into the destination rectangle.
const int kRectScale = 2;
const int kMixerVolumeMax = 128;
const int kSmpegVolumeMax = 100;
const Uint32 kKeyAndQuitMask = SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP) | SDL_EVENTMASK(SDL_QUIT);
const Uint32 kKeyMask = SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP);
const Uint32 kButtonMask = SDL_EVENTMASK(SDL_MOUSEBUTTONDOWN) | SDL_EVENTMASK(SDL_MOUSEBUTTONUP);

// Without a mouse object: the buttons as SDL's queue reports them.
uint32_t g_sdlButtons = 0;

void SdlReference(ovu_MouseEvent *out)
{
    // Also seeds g_sdlButtons, from which SdlNext goes on: a button event tells of one button
    // only, so the others have to be remembered.
    int x = 0, y = 0;
    g_sdlButtons = SDL_GetMouseState(&x, &y);
    *out = ovu_MouseEvent{x, y, (g_sdlButtons & SDL_BUTTON_LMASK) != 0, (g_sdlButtons & SDL_BUTTON_RMASK) != 0,
                          SDL_GetTicks(), 0, 0};
}

bool SdlNext(ovu_MouseEvent *out)
{
    SDL_Event e;
    // Takes button events alone; motion, key and quit events stay in SDL's queue for their own
    // readers.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, kButtonMask) != 1)
        return false;
    const uint32_t bit = SDL_BUTTON(e.button.button);
    g_sdlButtons = e.type == SDL_MOUSEBUTTONDOWN ? g_sdlButtons | bit : g_sdlButtons & ~bit;
    *out = ovu_MouseEvent{e.button.x, e.button.y, (g_sdlButtons & SDL_BUTTON_LMASK) != 0,
                          (g_sdlButtons & SDL_BUTTON_RMASK) != 0, SDL_GetTicks(), 0, 0};
    return true;
}

// With the UI root's mouse: its own suspension and cursor, and the states
// its thread queued, handed out one by one.
ovu_MouseEvent g_taken[ovu_Mouse::kQueueSize];
// g_taken[g_takenNext] up to g_taken[g_takenCount - 1] are the states not yet handed out; equal
// indexes mean the batch is used up.
int g_takenCount = 0, g_takenNext = 0;

ovu_Mouse *TheMouse() { return g_ui ? g_ui->TheMouse() : nullptr; }

void MouseSuspend(int erase)
{
    if (ovu_Mouse *m = TheMouse())
        m->Suspend(erase);
}
void MouseResume()
{
    if (ovu_Mouse *m = TheMouse())
        m->Resume();
}
void MouseHide()
{
    if (ovu_Mouse *m = TheMouse())
        m->Hide();
}
void MouseShow()
{
    if (ovu_Mouse *m = TheMouse())
        m->Show();
}

void MouseReference(ovu_MouseEvent *out)
{
    ovu_Mouse *m = TheMouse();
    // Emptying the queue and setting both indexes to the count drops the whole batch, so MouseNext
    // hands out only states queued after this reference. With 5 states taken, both become 5 and
    // g_taken[4], the newest, is the answer.
    g_takenNext = g_takenCount = m ? m->ManipulateInputs(g_taken, 0) : 0;
    if (g_takenCount > 0)
        *out = g_taken[g_takenCount - 1];
    else
        SdlReference(out);
}

bool MouseNext(ovu_MouseEvent *out)
{
    ovu_Mouse *m = TheMouse();
    if (!m)
        return SdlNext(out);
    // The mouse's queue is asked again only when the batch is used up, since a new take overwrites
    // g_taken from the start.
    if (g_takenNext >= g_takenCount) {
        g_takenCount = m->ManipulateInputs(g_taken, 0);
        g_takenNext = 0;
    }
    if (g_takenNext >= g_takenCount)
        return false;
    *out = g_taken[g_takenNext++];
    return true;
}

const ovu_MovieMouseOps kDefaultMouseOps = {&MouseSuspend, &MouseResume, &MouseHide, &MouseShow,
                                            &MouseReference, &MouseNext};
const ovu_MovieMouseOps *g_mouseOps = &kDefaultMouseOps;

// Compares held or not held, so two different non-zero values count as equal. Position, middle
// button and wheel are left out: moving the mouse or turning the wheel does not interrupt a movie.
bool SameButtons(const ovu_MouseEvent &a, const ovu_MouseEvent &b)
{
    return (a.lbutton != 0) == (b.lbutton != 0) && (a.rbutton != 0) == (b.rbutton != 0);
}

ovu_SdlAudioManager *TheSdlAudioManager()
{
    return g_ui ? dynamic_cast<ovu_SdlAudioManager *>(g_ui->TheAudioManager()) : nullptr;
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use. Exchanging it during a full-screen
// or modal movie would split a suspend from its resume, or a hide from its show.
void ovu_SetMovieMouseOps(const ovu_MovieMouseOps *ops) { g_mouseOps = ops ? ops : &kDefaultMouseOps; }

// --- class-wide locks and the list of surfaces with a frame waiting ---

bool ovu_Movie::MakeLocks()
{
    s_resultLock = SDL_CreateMutex();
    // The gate starts closed: the UI thread holds it from the start.
    s_refreshGate = SDL_CreateSemaphore(0);
    s_refreshLocked = 0;
    s_suspendBlocking = 0;
    s_waitingCount = 0;
    if (s_resultLock && s_refreshGate)
        return true;
    // One of the two may have been made; DestroyLocks frees whichever exists and leaves both null,
    // the state in which the other methods skip the gate.
    DestroyLocks();
    return false;
}

void ovu_Movie::DestroyLocks()
{
    if (s_resultLock)
        SDL_DestroyMutex(s_resultLock);
    s_resultLock = nullptr;
    s_refreshLocked = 0;
    if (s_refreshGate)
        SDL_DestroySemaphore(s_refreshGate);
    s_refreshGate = nullptr;
}

// The caller holds s_resultLock, and the index is good only until it lets go. Entries are
// surfaces, not movies, so two movies on one surface share an entry.
int ovu_Movie::FindWaiting(SDL_Surface *surface)
{
    for (int i = 0; i < s_waitingCount; ++i)
        if (s_waiting[i] == surface)
            return i;
    return -1;
}

// Needs the lock and a valid index. Later entries move down to keep their order: removing index 0
// of A, B, C leaves B, C and a null third place.
void ovu_Movie::RemoveWaiting(int index)
{
    for (int i = index; i + 1 < s_waitingCount; ++i)
        s_waiting[i] = s_waiting[i + 1];
    s_waiting[--s_waitingCount] = nullptr;
}

int ovu_Movie::WaitingCount()
{
    if (!s_resultLock)
        return 0;
    SDL_mutexP(s_resultLock);
    const int n = s_waitingCount;
    SDL_mutexV(s_resultLock);
    return n;
}

void ovu_Movie::OpenGate()
{
    // One pass for each video thread waiting, none stored for a frame not
    // yet drawn; a thread whose frame is still untaken waits again.
    for (; s_refreshLocked > 0; --s_refreshLocked)
        SDL_SemPost(s_refreshGate);
}

void ovu_Movie::ReleaseRefresh()
{
    if (!s_resultLock)
        return;
    SDL_mutexP(s_resultLock);
    OpenGate();
    SDL_mutexV(s_resultLock);
}

// Runs on smpeg's video thread. A surface already listed is not added again, and when all 16
// places are taken the surface stays off the list, so the loop below is skipped and the decoder
// goes on without waiting.
void ovu_Movie::FrameReady(SDL_Surface *surface)
{
    if (!s_resultLock || !s_refreshGate)
        return;
    SDL_mutexP(s_resultLock);
    if (FindWaiting(surface) < 0 && s_waitingCount < kMaxWaiting)
        s_waiting[s_waitingCount++] = surface;
    // The thread counts itself before it gives up the lock. A release that comes between the
    // unlock and SDL_SemWait therefore still posts for it, and the semaphore keeps that post. The
    // lock must not be held during the wait, or the UI thread could neither take the frame nor
    // open the gate. After waking, the list is looked at again, because a pass may have been meant
    // for another movie's frame.
    while (FindWaiting(surface) >= 0 && !s_suspendBlocking) {
        ++s_refreshLocked;
        SDL_mutexV(s_resultLock);
        SDL_SemWait(s_refreshGate);
        SDL_mutexP(s_resultLock);
    }
    SDL_mutexV(s_resultLock);
}

void ovu_update_rectangle_with_mouse(SDL_Surface *surface, int, int, unsigned int, unsigned int)
{
    ovu_Movie::FrameReady(surface);
}

// 25 frames per second give 40 ms and 29.97 give 33. Rates below 1, infinities and NaN give 0,
// which Open takes as a sign to try the declared rate; a rate above 1000 also truncates to 0.
unsigned long ovu_Movie::TimePerFrameFor(double framesPerSecond)
{
    if (!std::isfinite(framesPerSecond) || framesPerSecond < 1.0)
        return 0;
    return static_cast<unsigned long>(1000.0 / framesPerSecond);
}

// --- life ---

ovu_Movie::ovu_Movie(OVU_ERRCODE *err, char *name)
    : m_format(nullptr), m_destSurface(nullptr), m_destRect{0, 0, 0, 0}, m_open(0), m_playing(0),
      m_finished(0), m_paused(0), m_openFlags(0), m_timePerFrame(0), m_decoder(nullptr), m_info(),
      m_fullScreen(0), m_volume(kFullVolume), m_audioHooked(0)
{
    m_filename[0] = 0;
    if (s_liveMovies++ == 0 && !s_resultLock && !MakeLocks())
        mt7_log(MT7_LOG_ERROR, "movie: no locks for the video thread");
    // SetFilename begins with Unload, which reads the format, the decoder and the open flag, so
    // the initialisers above must have cleared them.
    const OVU_ERRCODE result = SetFilename(name);
    if (err)
        *err = result;
}

ovu_Movie::~ovu_Movie()
{
    // Must come before the locks go: stopping a windowed movie lets its video thread out through
    // the gate and waits for it to end.
    Unload();
    if (--s_liveMovies == 0)
        DestroyLocks();
}

OVU_ERRCODE ovu_Movie::SetFilename(char *name)
{
    // The old name is cleared before the new one is read, so name must not point into m_filename.
    // After a failure the movie has neither decoder nor format.
    Unload();
    m_filename[0] = 0;
    if (!name)
        return OVU_ERRCODE_BADARGUMENT;
    // A longer name is refused rather than cut into the name of another file.
    const size_t length = std::strlen(name);
    // Exactly 260 characters still fit, as the buffer has one more place for the terminator.
    if (length > static_cast<size_t>(kMaxFilename))
        return OVU_ERRCODE_BADARGUMENT;
    std::memcpy(m_filename, name, length + 1);
    // The search for ".avi" is case-sensitive and finds it anywhere, while the replacement goes
    // behind the last dot: "intro.avi" becomes "intro.mpg", and "a.avi.x" becomes "a.avi.mpg".
    char *dot = std::strrchr(m_filename, '.');
    if (std::strstr(m_filename, kAviExtension) && dot) {
        // The three characters after the last dot; a shorter extension is
        // extended, within the name's room.
        const size_t at = static_cast<size_t>(dot - m_filename) + 1;
        // The bound keeps at + i at 259 or less, so the terminator written one further lands at
        // most on the buffer's last place, 260.
        for (size_t i = 0; i < 3 && at + i < static_cast<size_t>(kMaxFilename); ++i) {
            const bool atEnd = m_filename[at + i] == 0;
            m_filename[at + i] = kMpgExtension[i];
            if (atEnd)
                m_filename[at + i + 1] = 0;
        }
    }
    ovu_MemMap *memMap = ovu_TheMemMap();
    ovu_FileFormat *format = memMap ? memMap->GetFileFormat(m_filename) : nullptr;
    // The memory map may know the extension as some other kind of file; the cast then gives null
    // and the format is handed back at once.
    m_format = dynamic_cast<ovu_MpegMovieFormat *>(format);
    if (!m_format) {
        if (format)
            memMap->ReleaseFileFormat(format);
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Movie::DropDecoder()
{
    // The decoder must be stopped and its music hook removed before it is deleted, as the mixer's
    // callback holds a pointer to it.
    Close();
    if (m_decoder)
        SMPEG_delete(m_decoder);
    m_decoder = nullptr;
}

OVU_ERRCODE ovu_Movie::Load()
{
    if (!m_format)
        return OVU_ERRCODE_BADARGUMENT;
    // The format stays: only a decoder made before is dropped.
    DropDecoder();
    // Clears what the last stream reported, so that without a new decoder has_audio is 0 and the
    // size is zero.
    m_info = SMPEG_Info();
    // A stream the decoder would hang on gets no decoder; Open reports it.
    if (!ovu_MpegMovieFormat::LooksPlayable(m_filename)) {
        mt7_log(MT7_LOG_ERROR, "movie %s: missing or not an MPEG stream", m_filename);
        return OVU_ERRCODE_SUCCESS;
    }
    // Sound goes through the mixer's music hook, not smpeg's own output.
    m_decoder = SMPEG_new(m_filename, &m_info, 0);
    return m_decoder ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE ovu_Movie::Unload()
{
    DropDecoder();
    if (m_format) {
        // A format normally goes back to the memory map that gave it; with the map already gone,
        // the movie deletes it itself.
        if (ovu_MemMap *memMap = ovu_TheMemMap())
            memMap->ReleaseFileFormat(m_format);
        else
            delete m_format;
    }
    m_format = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

// --- destination ---

void ovu_Movie::ClipAndMove()
{
    if (!m_destSurface)
        return;
    tagRECT bounds{0, 0, static_cast<int32_t>(m_destSurface->Width()), static_cast<int32_t>(m_destSurface->Height())};
    Rectangle_Clip(&m_destRect, &bounds);
    if (m_decoder)
        SMPEG_move(m_decoder, m_destRect.left, m_destRect.top);
}

// The surface is borrowed and never deleted here. Change it only while the movie is not playing:
// smpeg goes on reporting the pixmap it got in Play, while Process looks for that of the current
// destination and would not find the frame.
ovu_Surface *ovu_Movie::SetDestSurface(ovu_Surface *surface)
{
    ovu_Surface *previous = m_destSurface;
    m_destSurface = surface;
    ClipAndMove();
    return previous;
}

void ovu_Movie::SetDestRect(long left, long top, long right, long bottom)
{
    m_destRect = tagRECT{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                         static_cast<int32_t>(bottom)};
    ClipAndMove();
}

void ovu_Movie::SetDestRect(tagRECT *rect)
{
    if (rect)
        SetDestRect(rect->left, rect->top, rect->right, rect->bottom);
    else
        SetDestRect(0, 0, 0, 0);
}

void ovu_Movie::GetDestRect(long *left, long *top, long *right, long *bottom) const
{
    if (left)
        *left = m_destRect.left;
    if (top)
        *top = m_destRect.top;
    if (right)
        *right = m_destRect.right;
    if (bottom)
        *bottom = m_destRect.bottom;
}

unsigned long ovu_Movie::SetTimePerFrame(unsigned long ms)
{
    // Open computes this value afresh, so a caller's own value has to be set after Open.
    const unsigned long old = m_timePerFrame;
    m_timePerFrame = static_cast<uint32_t>(ms);
    return old;
}

// --- playing ---

OVU_ERRCODE ovu_Movie::Open(unsigned long flags, ovu_Surface *surface, tagRECT *rect)
{
    // A second Open changes nothing, its flags included. Play relies on this: its own Open(0, ...)
    // keeps the flags of an earlier call, so modal play needs an explicit Open with kOpenModal
    // first.
    if (m_open)
        return OVU_ERRCODE_SUCCESS;
    m_openFlags = static_cast<uint32_t>(flags);
    if (surface)
        SetDestSurface(surface);
    if (rect)
        SetDestRect(rect);
    if (!m_decoder || SMPEG_error(m_decoder)) {
        mt7_log(MT7_LOG_ERROR, "movie %s: %s", m_filename,
                m_decoder ? SMPEG_error(m_decoder) : "not loaded");
        return OVU_ERRCODE_FAILED;
    }
    SMPEG_getinfo(m_decoder, &m_info);
    // smpeg measures its rate while playing; before that the stream's own
    // declaration stands in.
    m_timePerFrame = static_cast<uint32_t>(TimePerFrameFor(m_info.current_fps));
    if (m_timePerFrame == 0)
        m_timePerFrame = static_cast<uint32_t>(TimePerFrameFor(ovu_MpegMovieFormat::DeclaredPictureRate(m_filename)));
    // Replaces the right and bottom edges given by the caller; only left and top count. A 320 by
    // 240 stream at (10, 20) gets the rectangle (10, 20, 650, 500).
    m_destRect.right = m_destRect.left + kRectScale * m_info.width;
    m_destRect.bottom = m_destRect.top + kRectScale * m_info.height;
    m_open = 1;
    m_playing = 0;
    m_paused = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Movie::Close()
{
    if (m_open) {
        Stop();
        m_open = 0;
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Movie::SetUpAudio()
{
    ovu_SdlAudioManager *audio = TheSdlAudioManager();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // A stream without sound must not be hooked: smpeg's audio callback
    // has no decoder behind it then.
    if (!m_info.has_audio || !audio || audio->AssignChannel(nullptr) == -1 ||
        !Mix_QuerySpec(&frequency, &format, &channels)) {
        SMPEG_enableaudio(m_decoder, 0);
        return;
    }
    SDL_AudioSpec spec{};
    spec.freq = frequency;
    spec.format = format;
    spec.channels = static_cast<Uint8>(channels);
    // Tells smpeg the format the mixer already plays in, so that its samples fit the buffers the
    // hook is asked to fill.
    SMPEG_actualSpec(m_decoder, &spec);
    Mix_HookMusic(&SMPEG_playAudioSDL, m_decoder);
    m_audioHooked = 1;
    SMPEG_enableaudio(m_decoder, 1);
}

OVU_ERRCODE ovu_Movie::Play(int fullScreen, int, int)
{
    if (m_playing)
        return OVU_ERRCODE_SUCCESS;
    const OVU_ERRCODE opened = Open(0, nullptr, nullptr);
    if (opened != OVU_ERRCODE_SUCCESS)
        return opened;
    if (!m_destSurface)
        SetDestSurface(ovu_PrimarySurface());
    if (!m_destSurface || !m_destSurface->Pixmap()) {
        mt7_log(MT7_LOG_ERROR, "movie %s: no surface to play on", m_filename);
        return OVU_ERRCODE_BADARGUMENT;
    }
    m_fullScreen = fullScreen;
    // Only windowed play gets the callback that waits at the gate. A full-screen movie draws
    // freely, which is why Stop needs no release for it.
    SMPEG_setdisplay(m_decoder, m_destSurface->Pixmap(), nullptr,
                     fullScreen ? nullptr : &ovu_update_rectangle_with_mouse);
    SMPEG_scale(m_decoder, fullScreen ? kFullScreenScale : 1);
    // The display and the scale reset smpeg's output position.
    SMPEG_move(m_decoder, m_destRect.left, m_destRect.top);
    // Paired with the resume in Stop, which is chosen by m_fullScreen; the argument has the cursor
    // erased first.
    if (fullScreen)
        g_mouseOps->suspend(1);
    SetUpAudio();
    m_finished = 0;
    SMPEG_play(m_decoder);
    m_playing = 1;
    m_paused = 0;
    // Comes last because the modal loop runs only while m_playing is set. Play then returns after
    // the loop has ended.
    if (m_openFlags & kOpenModal)
        PlayOnScreenMovie();
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Movie::ForgetWaitingFrame()
{
    if (!s_resultLock)
        return;
    SDL_mutexP(s_resultLock);
    const int index = m_destSurface ? FindWaiting(m_destSurface->Pixmap()) : -1;
    if (index >= 0)
        RemoveWaiting(index);
    SDL_mutexV(s_resultLock);
}

// Taking the frame off, setting the flag and opening the gate happen under one lock, so the video
// thread cannot start a new wait in between. The flag has to stay set until the smpeg call that
// waits for the thread has returned; each call needs its EndReleaseVideoThread.
void ovu_Movie::ReleaseVideoThread()
{
    if (!s_resultLock)
        return;
    SDL_mutexP(s_resultLock);
    const int index = m_destSurface ? FindWaiting(m_destSurface->Pixmap()) : -1;
    if (index >= 0)
        RemoveWaiting(index);
    s_suspendBlocking = 1;
    OpenGate();
    SDL_mutexV(s_resultLock);
}

void ovu_Movie::EndReleaseVideoThread()
{
    if (!s_resultLock)
        return;
    SDL_mutexP(s_resultLock);
    s_suspendBlocking = 0;
    SDL_mutexV(s_resultLock);
}

OVU_ERRCODE ovu_Movie::Stop()
{
    if (!m_playing)
        return OVU_ERRCODE_SUCCESS;
    // smpeg's pause is a toggle, and a paused decoder never stops.
    if (m_paused)
        SMPEG_pause(m_decoder);
    if (m_fullScreen) {
        SMPEG_stop(m_decoder);
        g_mouseOps->resume();
    } else {
        ReleaseVideoThread();
        SMPEG_stop(m_decoder);
        // A frame the thread drew while it was let through is never taken
        // now: left on the list, it would hold a place there for good.
        ForgetWaitingFrame();
        EndReleaseVideoThread();
    }
    // Removed while the decoder still exists; afterwards the mixer's own music can play again.
    // m_finished is left alone, so it still tells whether the stream ran out.
    if (m_audioHooked) {
        Mix_HookMusic(nullptr, nullptr);
        m_audioHooked = 0;
    }
    m_playing = 0;
    m_paused = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Movie::Pause()
{
    if (m_playing && !m_paused) {
        m_paused = 1;
        // smpeg's pause waits for its video thread, which may stand at the
        // gate: it is let through for the while.
        ReleaseVideoThread();
        SMPEG_pause(m_decoder);
        EndReleaseVideoThread();
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Movie::Resume()
{
    if (m_playing && m_paused)
        m_paused = 0;
    return OVU_ERRCODE_SUCCESS;
}

// Does two jobs: it notices the end of the stream and takes a waiting frame. It does not open the
// gate. The caller does that afterwards with ReleaseRefresh; in the other order the video thread
// would find its surface still listed and wait again.
OVU_ERRCODE ovu_Movie::Process()
{
    if (!m_playing || m_paused)
        return OVU_ERRCODE_UNHANDLED;
    if (SMPEG_status(m_decoder) != SMPEG_PLAYING)
        m_finished = 1;
    if (!s_resultLock || !m_destSurface)
        return OVU_ERRCODE_UNHANDLED;
    SDL_mutexP(s_resultLock);
    const int index = FindWaiting(m_destSurface->Pixmap());
    if (index >= 0)
        RemoveWaiting(index);
    SDL_mutexV(s_resultLock);
    return index >= 0 ? OVU_ERRCODE_HANDLED : OVU_ERRCODE_UNHANDLED;
}

OVU_ERRCODE ovu_Movie::GetVolume(long *volume)
{
    if (volume)
        *volume = m_volume;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Movie::SetVolume(long volume)
{
    // A volume out of range changes neither the decoder nor the stored value. Within range, the
    // mixer's scale of 128 is brought to smpeg's 100: 64 becomes 64 * 100 / 128 = 50.
    if (volume > kFullVolume || volume < kSilent)
        return OVU_ERRCODE_REFUSED;
    // A stream without sound has no volume to set (smpeg would not return).
    if (m_decoder && m_info.has_audio)
        SMPEG_setvolume(m_decoder, ovu_SdlAudioManager::ConvertVolumeFromDb(static_cast<int>(volume)) *
                                       kSmpegVolumeMax / kMixerVolumeMax);
    m_volume = static_cast<int32_t>(volume);
    return OVU_ERRCODE_SUCCESS;
}

// --- modal play over the screen ---

void ovu_Movie::PlayOnScreenMovie()
{
    ovu_MouseEvent reference{}, event{};
    // Taken before the loop so that clicks already queued are dropped and buttons held now count
    // as the resting state. With none held, a press pauses the movie and the release, which
    // matches the reference again, stops it.
    g_mouseOps->reference(&reference);
    g_mouseOps->hide();
    // Put back after the loop, so a modal movie started from within another one does not clear the
    // outer one's mark.
    ovu_Movie *const outer = s_onScreen;
    s_onScreen = this;
    while (!m_finished && m_playing) {
        // SDL_PeepEvents does not gather input by itself; without this call no new key or quit
        // request would reach the looks at the queue below.
        SDL_PumpEvents();
        // This loop is what shows the movie: the frame is taken and the
        // video thread let go on.
        Process();
        ReleaseRefresh();
        bool stop = false;
        while (!stop && g_mouseOps->next(&event)) {
            if (!m_paused && !SameButtons(event, reference))
                Pause();
            else if (m_paused && SameButtons(event, reference))
                stop = true;
        }
        // Keys end the movie and are used up; a quit request stays queued
        // for the shell.
        SDL_Event e;
        while (ovu_Mouse::NextKeyEvent(kKeyMask, &e, nullptr, 1))
            stop = true;
        // Looks without taking. The loop above has removed the key events, so what ends the movie
        // here is normally a quit request.
        if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, kKeyAndQuitMask) == 1)
            stop = true;
        if (stop)
            Stop();
        else
            SDL_Delay(kModalPollMs);
    }
    // A stream that ran out leaves the loop with m_playing still set; the Stop within Close or
    // Unload then does the clearing up.
    s_onScreen = outer;
    g_mouseOps->show();
    // The movie drew over whatever the screen held.
    if (g_ui && g_ui->Primary())
        g_ui->AddDirtyRect(0, 0, g_ui->Primary()->Width(), g_ui->Primary()->Height());
}
