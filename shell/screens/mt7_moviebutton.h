// mt7_MovieButton: a movie button that plays its movie inside its window on
// request (SetPlayState(1, delay)): it shows its "loading" text at once,
// silences the shell's sounds, starts the movie after the delay and, when the
// movie ends or is stopped, hands it back to the movie manager, shows its
// "instruct" text and restores the sound level. The UI's idle step drives it
// and releases the movie thread's refresh gate after each frame, so a playing
// button must be idled every step. UI thread only.
#pragma once

#include "common/core/ovu_moviebutton.h"
#include "shell/astring.h"

class mt7_MovieButton : public ovu_MovieButton {
public:
    static const long kVolumeLevels = 6;
    static const long kMovieVolume[kVolumeLevels];

    mt7_MovieButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                    ovu_ControlCallback callback, void *cookie);
    mt7_MovieButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                    char *movieName, ovu_ControlCallback callback, void *cookie);

    // A button taken down while it holds the shell's sound level gives it back.
    ~mt7_MovieButton() override;
    OVU_ERRCODE HideThis() override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE Idle() override;

    // The previous play state; a negative delay takes the layout's "delay".
    int SetPlayState(int state, long delay);
    int GetPlayState() const { return m_playState; }
    unsigned long GetMovieFlags() const { return m_movieFlags; }
    unsigned long SetMovieFlags(unsigned long flags);
    OVU_ERRCODE SetupMovie();
    long GetDelay() const { return m_delay; }
    const char *GetInstructText() const { return m_instruct.string(); }
    const char *GetLoadingText() const { return m_loading.string(); }
    static long SavedVolumeLevel() { return s_savedLevel; }

private:
    void InitDefaults();
    void ReadLayout(char *ldlBlock);
    void PlayStep();
    void StopStep();
    void RedrawNow();
    void MuteShell();
    void RestoreShell();
    static long VolumeFor(long level);

    unsigned long m_movieFlags = 0;
    int m_playState = 0;
    long m_delay = 0;
    bool m_lastFrame = false;
    astring m_instruct;
    astring m_loading;
    uint32_t m_startTime = 0;
    bool m_muted = false;   // this button saved the shell's sound level
    long m_currentDelay = 0;

    static long s_savedLevel;
};
