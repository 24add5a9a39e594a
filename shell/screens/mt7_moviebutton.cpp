/*
 * Plays a movie inside a window as a small state machine stepped by Idle. SetPlayState(1, delay)
 * arms it; successive steps then show the loading text, mute the shell, wait out the delay, open
 * the movie and process its frames. The end of the movie, a failed open, HideThis or another
 * SetPlayState value moves the state off 1, and a later idle step closes and drops the movie and
 * restores the sound. The level saved while muting is static, so the buttons of this class share
 * it.
 */
#include "shell/screens/mt7_moviebutton.h"

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_movie.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "host/win32_time.h"
#include "shell/screens/mt7_ldlattr.h"

// Indexed by the shell's sound level: 0 gives -10000, 3 gives -1000 and 5 gives 0; VolumeFor also
// gives 0 for a level outside 0 to 5.
const long mt7_MovieButton::kMovieVolume[kVolumeLevels] = {-10000, -2500, -1800, -1000, -400, 0};
// -1 marks that no level is saved; any other value is what RestoreShell has to give back.
long mt7_MovieButton::s_savedLevel = -1;

mt7_MovieButton::mt7_MovieButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                 ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_MovieButton(err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // Defaults come first, as InitDefaults would wipe the delay and last-frame setting read from
    // the layout.
    InitDefaults();
    ReadLayout(ldlBlock);
}

mt7_MovieButton::mt7_MovieButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height, char *movieName, ovu_ControlCallback callback,
                                 void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      ovu_MovieButton(err, id, x, y, width, height, movieName, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        InitDefaults();
}

void mt7_MovieButton::InitDefaults()
{
    m_movieFlags = 0;
    m_playState = 0;
    m_delay = 0;
    m_lastFrame = false;
    m_startTime = 0;
    m_currentDelay = 0;
}

void mt7_MovieButton::ReadLayout(char *ldlBlock)
{
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    m_delay = mt7_LdlInt(block, "delay", 0);
    m_lastFrame = mt7_LdlBool(block, "lastmovieframe", false);
    if (const char *text = mt7_LdlString(block, "instruct"))
        m_instruct = text;
    if (const char *text = mt7_LdlString(block, "loading"))
        m_loading = text;
    if (m_instruct.length())
        ovu_TextBase::SetText(m_instruct.string(), static_cast<unsigned long>(-1));
}

int mt7_MovieButton::SetPlayState(int state, long delay)
{
    int previous = m_playState;
    // Zero makes the next PlayStep start the clock anew, so the delay counts from that step and
    // not from this call.
    m_startTime = 0;
    m_currentDelay = 0;
    m_playState = state;
    m_currentDelay = delay >= 0 ? delay : m_delay;
    return previous;
}

unsigned long mt7_MovieButton::SetMovieFlags(unsigned long flags)
{
    unsigned long previous = m_movieFlags;
    m_movieFlags = flags;
    return previous;
}

OVU_ERRCODE mt7_MovieButton::SetupMovie()
{
    ovu_Movie *movie = GetMovie();
    if (!movie)
        return OVU_ERRCODE_SUCCESS;
    if (!movie->GetDestSurface() && m_parentWindow)
        movie->SetDestSurface(m_parentWindow->TheSurface());
    // An already open movie counts as a failed open here; the idle step
    // plays an open movie on.
    if (movie->IsOpen() || movie->Open(m_movieFlags, nullptr, nullptr) != OVU_ERRCODE_SUCCESS)
        m_playState = 0;
    return OVU_ERRCODE_SUCCESS;
}

long mt7_MovieButton::VolumeFor(long level)
{
    // Without a saved level (no audio manager) the movie plays at full volume.
    if (level < 0 || level >= kVolumeLevels)
        return 0;
    return kMovieVolume[level];
}

mt7_MovieButton::~mt7_MovieButton()
{
    // A movie stopped as the menus close (a launch) never reaches the idle
    // step that gives the level back: the next shell must not inherit it.
    if (m_muted) {
        RestoreShell();
        // RestoreShell keeps the saved level when there is no audio manager, so it is dropped
        // here.
        s_savedLevel = -1;
    }
}

void mt7_MovieButton::MuteShell()
{
    ovu_AudioManager *audio = g_ui ? g_ui->TheAudioManager() : nullptr;
    // A level is saved only while none is held: a second save would read back the muted 0 and lose
    // the real level.
    if (audio && s_savedLevel == -1) {
        s_savedLevel = audio->GetMasterVolume1();
        audio->SetVolumeForAll(0);
        m_muted = true;
    }
}

void mt7_MovieButton::RestoreShell()
{
    ovu_AudioManager *audio = g_ui ? g_ui->TheAudioManager() : nullptr;
    if (audio && s_savedLevel != -1) {
        audio->SetVolumeForAll(s_savedLevel);
        s_savedLevel = -1;
    }
    m_muted = false;
}

void mt7_MovieButton::RedrawNow()
{
    if (m_parentWindow && m_parentWindow->TheSurface()) {
        tagRECT r = {0, 0, 0, 0};
        ToWindow(&r);
        DrawThis(m_parentWindow->TheSurface(), r.left, r.top, nullptr);
    }
}

OVU_ERRCODE mt7_MovieButton::Idle()
{
    // A movie over the whole screen has the screen and the decoder's gate.
    if (!GetMovie() || ovu_Movie::OnScreenMovie())
        return OVU_ERRCODE_SUCCESS;
    if (m_playState == 1)
        PlayStep();
    else
        StopStep();
    return OVU_ERRCODE_SUCCESS;
}

void mt7_MovieButton::PlayStep()
{
    if (m_startTime == 0)
        m_startTime = GetTickCount();
    // The down bit toggles the loading text: one step shows it, the next
    // goes on with the movie.
    if (!IsDown()) {
        SetFlags(OVU_CONTROL_DOWN, true);
        if (m_loading.length())
            ovu_TextBase::SetText(m_loading.string(), static_cast<unsigned long>(-1));
        RedrawNow();
        return;
    }
    // Muting comes before the open, since the movie's volume is taken from the level saved here.
    MuteShell();
    // Equality still waits: with a delay of 500 the movie is held at 500 ms elapsed and can start
    // from 501.
    if (static_cast<long>(GetTickCount() - m_startTime) <= m_currentDelay)
        return;
    ovu_Movie *movie = GetMovie();
    if (!movie->GetDestSurface() && m_parentWindow)
        movie->SetDestSurface(m_parentWindow->TheSurface());
    if (!movie->IsOpen()) {
        if (movie->Open(m_movieFlags, nullptr, nullptr) != OVU_ERRCODE_SUCCESS) {
            m_playState = 0;
            return;
        }
        movie->SetVolume(VolumeFor(s_savedLevel));
    }
    if (!movie->IsPlaying())
        movie->Play(0, -1, -1);
    if (movie->IsFinished()) {
        m_playState = 0;
        return;
    }
    if (movie->Process() == OVU_ERRCODE_HANDLED && m_parentWindow) {
        tagRECT r = movie->GetDestRect();
        m_parentWindow->AddDirtyRect(&r);
    }
    ovu_Movie::ReleaseRefresh();
}

void mt7_MovieButton::StopStep()
{
    ovu_Movie *movie = GetMovie();
    // The movie is stopped before the redraw below, because DrawThis paints nothing while it
    // plays.
    if (movie->IsPlaying())
        movie->Stop();
    if (movie->IsOpen())
        movie->Close();
    // With the movie dropped, Idle returns early, so this clean-up is not repeated at each step.
    SetMovie(nullptr);
    m_startTime = 0;
    m_currentDelay = 0;
    // A cleared down bit makes the next run show its loading text first again.
    SetFlags(OVU_CONTROL_DOWN, false);
    // With "lastmovieframe" set, no text is drawn over the picture the movie left.
    if (!m_lastFrame && m_instruct.length()) {
        ovu_TextBase::SetText(m_instruct.string(), static_cast<unsigned long>(-1));
        RedrawNow();
    }
    RestoreShell();
}

OVU_ERRCODE mt7_MovieButton::HideThis()
{
    m_playState = 0;
    return ovu_MovieButton::HideThis();
}

OVU_ERRCODE mt7_MovieButton::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // Returning success without painting keeps the button's own image off the movie's frames.
    if (GetMovie() && GetMovie()->IsPlaying())
        return OVU_ERRCODE_SUCCESS;
    return ovu_Button::DrawThis(surface, x, y, rect);
}

OVU_ERRCODE mt7_MovieButton::DrawThisNotText(ovu_Surface *, long, long, tagRECT *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_MovieButton::DrawThisOnlyText(ovu_Surface *, long, long)
{
    return OVU_ERRCODE_SUCCESS;
}
