// mt7_MovieWindow: the one window that plays a movie full screen. The shell
// object's PlayMovie asks for a movie (SetMovie); the next idle step silences
// the shell's sounds (and the menu sound when quiet), plays the movie to its
// end or until the player stops it, hides the window and restores the
// sounds. AbortMovie before that step skips the playing. UI thread only.
#pragma once

#include "common/core/ovu_window.h"
#include "shell/astring.h"

class mt7_ShellBase;

class mt7_MovieWindow : public ovu_Window {
public:
    static const long kVolumeLevels = 6;
    static const long kMovieVolume[kVolumeLevels];
    static const unsigned long kOpenOnScreen = 2;

    mt7_MovieWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                    OVU_WINDOW_TYPE type);
    ~mt7_MovieWindow() override;

    OVU_ERRCODE Idle() override;

    void SetShellBase(mt7_ShellBase *shell) { m_shell = shell; }
    void SetMovie(const char *name, long left, long top, long right, long bottom);
    bool SetQuiet(bool quiet);
    void AbortMovie() { m_aborted = 1; }
    bool IsPlayRequested() const { return m_playRequested != 0; }
    const char *MovieName() const { return m_name.string(); }
    tagRECT MovieRect() const { return m_rect; }

    // ".avi" names play the file of the same name ending in "mpg".
    static void FixMovieName(char *name);

private:
    astring m_name;
    tagRECT m_rect = {0, 0, 0, 0};
    uint8_t m_playRequested = 0;
    uint8_t m_aborted = 0;
    mt7_ShellBase *m_shell = nullptr;
    bool m_quiet = false;
};
