/*
 * Plays a requested movie from start to finish inside a single idle step. SetMovie stores the name
 * and rectangle, raises the request flag and registers the window with the shell; Idle later
 * consumes that request, and the abort and quiet flags steer what it does. The shell keeps a plain
 * pointer to this window as its active movie, so both Idle and the destructor take that pointer
 * back.
 */
#include "shell/screens/mt7_moviewindow.h"

#include <cstring>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_movie.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_ui.h"
#include "shell/screens/mt7_shellbase.h"

// Indexed by the saved master volume level, 0 to 5, and rising to 0 for full volume: level 3 plays
// at -400.
const long mt7_MovieWindow::kMovieVolume[kVolumeLevels] = {-10000, -1100, -700, -400, -150, 0};

mt7_MovieWindow::mt7_MovieWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                                 OVU_WINDOW_TYPE type)
    : ovu_Window(err, id, ldlBlock, bpp, type)
{
}

mt7_MovieWindow::~mt7_MovieWindow()
{
    // Clears the registration only when it is this window's own, so another window that has become
    // the active movie keeps its place.
    if (m_shell && m_shell->GetActiveMovie() == this)
        m_shell->SetActiveMovie(nullptr);
}

void mt7_MovieWindow::SetMovie(const char *name, long left, long top, long right, long bottom)
{
    m_name = name;
    m_rect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
              static_cast<int>(bottom)};
    // A new request also wipes an earlier abort, so AbortMovie counts only when called after
    // SetMovie.
    m_playRequested = 1;
    m_aborted = 0;
    // Without a shell object there is nobody to tell the movie plays.
    if (m_shell)
        m_shell->SetActiveMovie(this);
}

bool mt7_MovieWindow::SetQuiet(bool quiet)
{
    bool previous = m_quiet;
    m_quiet = quiet;
    return previous;
}

// Edits the caller's buffer in place, which works because "mpg" is as long as "avi": "intro.avi"
// becomes "intro.mpg". The ".avi" test is case-sensitive, and the length test keeps the three
// copied bytes inside the string.
void mt7_MovieWindow::FixMovieName(char *name)
{
    if (!std::strstr(name, ".avi"))
        return;
    char *dot = std::strrchr(name, '.');
    if (dot && std::strlen(dot) >= 4)
        std::memcpy(dot + 1, "mpg", 3);
}

OVU_ERRCODE mt7_MovieWindow::Idle()
{
    if (!m_playRequested)
        return ovu_Window::Idle();
    // -1 means no menu sound was detached, so none is attached again at the end.
    int ambientKey = -1;
    if (m_quiet && m_shell && m_shell->GetAmbientSoundKey() != -1) {
        ambientKey = m_shell->GetAmbientSoundKey();
        m_shell->DetachAmbientSound();
    }
    ovu_AudioManager *audio = g_ui ? g_ui->TheAudioManager() : nullptr;
    long saved = -1;
    if (audio) {
        // The level is read before the silencing; the movie's own volume and the later restore
        // both depend on it.
        saved = audio->GetMasterVolume1();
        audio->SetVolumeForAll(0);
    }
    std::string name = m_name.string() ? m_name.string() : "";
    FixMovieName(&name[0]);
    ovu_MovieManager *manager = g_ui ? g_ui->TheMovieManager() : nullptr;
    ovu_Movie *movie = manager && !name.empty() ? manager->Load(&name[0]) : nullptr;
    if (movie) {
        OVU_ERRCODE opened = movie->Open(kOpenOnScreen, nullptr, &m_rect);
        // Without a saved level (no audio manager) the movie plays at full volume.
        movie->SetVolume(saved >= 0 && saved < kVolumeLevels ? kMovieVolume[saved] : 0);
        // An abort skips the playing alone: the movie is still unloaded, the window hidden and the
        // sounds restored.
        if (!m_aborted && opened == OVU_ERRCODE_SUCCESS)
            movie->Play(1, -1, -1);
        manager->Unload(movie);
    }
    // Hidden also when the movie could not be loaded: a strongly modal window
    // left up would take every click from the screen below.
    Hide();
    m_playRequested = 0;
    if (m_shell)
        m_shell->SetActiveMovie(nullptr);
    if (audio)
        audio->SetVolumeForAll(saved);
    if (ambientKey != -1)
        m_shell->AttachAmbientSound(ambientKey, 1);
    return OVU_ERRCODE_SUCCESS;
}
