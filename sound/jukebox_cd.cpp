// The juke box's CD music: the drive is opened with the juke box and
// closed with it; a channel-5 sound starts its track.
#include <cstring>

#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "sound/cdaudio.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/vesk_paths.h"

namespace {

const unsigned int CD_MOUNT_POINT_SIZE = 4096;

// A drive qualifies with no configured path, or when its device is
// mounted exactly there.
bool Cd_Drive_Qualifies(int drive, const char *path)
{
    if (!path || !*path)
        return true;
    const char *device = Cd_Calls().Name(drive);
    char mount[CD_MOUNT_POINT_SIZE] = {};
    return device && vesk_getmountpoint(device, mount, sizeof mount) == 1 && std::strcmp(mount, path) == 0;
}

}  // namespace

bool EarJukeBox::CDInit()
{
    if (CDOff)
        return false;
    const Cd_Drive_Calls &cd = Cd_Calls();
    if (cd.Init() != 0)
        mt7_log(MT7_LOG_ERROR, "couldn't initialize CD subsystem");
    const char *path = vesk_getcdrompath();
    const int drives = cd.NumDrives();
    for (int i = 0; i < drives && !Drive; ++i) {
        if (Cd_Drive_Qualifies(i, path))
            Drive = cd.Open(i);
    }
    return Drive != nullptr;
}

bool EarJukeBox::CDPlay(int track)
{
    if (CDOff || !Drive || Cd_Calls().Status(Drive) <= 0)
        return true;
    const bool ok = Cd_Calls().PlayTracks(Drive, track, 0, 0, 0) == 0;
    CurrentTrack = track;
    return ok;
}

bool EarJukeBox::CDStop(int)
{
    if (CDOff || !Drive || Cd_Calls().Status(Drive) <= 0)
        return true;
    return Cd_Calls().Stop(Drive) == 0;
}

bool EarJukeBox::CDPause(int)
{
    if (CDOff || !Drive || Cd_Calls().Status(Drive) <= 0)
        return true;
    return Cd_Calls().Pause(Drive) == 0;
}

bool EarJukeBox::CDExit()
{
    SDL_CD *drive = Drive;
    Drive = nullptr;
    if (!drive)
        return true;
    bool ok = true;
    if (!CDOff && Cd_Calls().Status(drive) > 0)
        ok = Cd_Calls().Stop(drive) == 0;
    // An open handle is closed whatever the disc says.
    Cd_Calls().Close(drive);
    return ok;
}

void Stop_CD(int, char *text)
{
    if (!JukeBox || !text)
        return;
    if (stricmp(text, "off") == 0) {
        // Stopped before the flag is set: an off drive takes no calls.
        JukeBox->CDStop(0);
        JukeBox->SetCDOff(true);
        return;
    }
    JukeBox->SetCDOff(false);
    // Nothing to resume before a first track.
    if (JukeBox->GetCurrentTrack() >= 0)
        JukeBox->CDPlay(JukeBox->GetCurrentTrack());
}
