// ovu_Redbook: background music from the audio tracks of a CD, through SDL's
// CD-ROM calls. Init opens the first drive that opens, unless the
// configuration flag "nocdrom" turns CD access off; every request then needs
// a disc in the drive. The CD's volume is not controlled. Main thread only.
//
// The SDL calls go through a table that tests may replace (SetCdCalls).
#pragma once

#include <SDL/SDL_cdrom.h>

#include "common/core/ovu_music.h"

struct ovu_CdCalls {
    int (*numDrives)();
    SDL_CD *(*open)(int drive);
    CDstatus (*status)(SDL_CD *cd);
    int (*playTracks)(SDL_CD *cd, int startTrack, int startFrame, int tracks, int frames);
    int (*pause)(SDL_CD *cd);
    int (*resume)(SDL_CD *cd);
    int (*stop)(SDL_CD *cd);
    void (*close)(SDL_CD *cd);
};

class ovu_Redbook : public ovu_Music {
public:
    ovu_Redbook() = default;
    ~ovu_Redbook() override;

    // 1 (OVU_ERRCODE_FAILED) when CD access is off or no drive opens.
    OVU_ERRCODE Init() override;
    OVU_ERRCODE Close() override;
    // Each: 0 done, 10 (OVU_ERRCODE_DEVICEFAILED) when off, without a disc,
    // or when SDL fails.
    OVU_ERRCODE Pause() override;
    OVU_ERRCODE Resume() override;
    OVU_ERRCODE Stop() override;
    OVU_ERRCODE Play() override { return Play(0); }
    OVU_ERRCODE Play(long track) override;
    OVU_ERRCODE SetVolume(unsigned char) override { return OVU_ERRCODE_SUCCESS; }
    int Status() override;

    OVU_ERRCODE CDDone();
    OVU_ERRCODE CDInitVolume() { return OVU_ERRCODE_SUCCESS; }
    int GetCDIndex() { return 0; }

    bool IsEnabled() const { return m_enabled != 0; }
    SDL_CD *GetCD() const { return m_cd; }

    // Null restores SDL's own calls.
    static void SetCdCalls(const ovu_CdCalls *calls);

private:
    bool DiscIn() const;
    OVU_ERRCODE Request(int (*call)(SDL_CD *));
    void CloseDrive();

    SDL_CD *m_cd = nullptr;
    int32_t m_enabled = 1;
};
