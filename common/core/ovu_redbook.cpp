/*
 * Plays CD audio through SDL's CD functions, called by way of a table that SetCdCalls can replace.
 * Init must open a drive first; playing, pausing, resuming and stopping then go through DiscIn and
 * fail with OVU_ERRCODE_DEVICEFAILED without a disc. The table is shared by all objects, so
 * swapping it while a drive is open would pass that handle to the other table's functions.
 */
#include "common/core/ovu_redbook.h"

#include "util/vesk_config.h"

namespace {

const ovu_CdCalls kSdlCalls = {SDL_CDNumDrives, SDL_CDOpen, SDL_CDStatus, SDL_CDPlayTracks,
                               SDL_CDPause,     SDL_CDResume, SDL_CDStop, SDL_CDClose};
const ovu_CdCalls *g_calls = &kSdlCalls;

// SDL's status values and what Status() answers for them.
int MapStatus(CDstatus status)
{
    switch (status) {
    case CD_TRAYEMPTY:
        return 0;
    case CD_STOPPED:
        return 3;
    case CD_PLAYING:
        return 2;
    case CD_PAUSED:
        return 1;
    default:
        return -1;
    }
}

}  // namespace

void ovu_Redbook::SetCdCalls(const ovu_CdCalls *calls) { g_calls = calls ? calls : &kSdlCalls; }

ovu_Redbook::~ovu_Redbook()
{
    CloseDrive();
    m_enabled = 1;
}

OVU_ERRCODE ovu_Redbook::Init()
{
    m_enabled = vesk_getconfig_bool("nocdrom") ? 0 : 1;
    if (!m_enabled)
        return OVU_ERRCODE_FAILED;
    const int drives = g_calls->numDrives();
    // The first drive that opens is kept. The loop also ends at once if m_cd is already set, so a
    // second Init does not replace an open handle.
    for (int drive = 0; drive < drives && !m_cd; ++drive)
        m_cd = g_calls->open(drive);
    return m_cd ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_FAILED;
}

// SDL numbers an empty tray 0 and an error -1, so this one comparison turns down both.
bool ovu_Redbook::DiscIn() const { return m_enabled && m_cd && g_calls->status(m_cd) > CD_TRAYEMPTY; }

OVU_ERRCODE ovu_Redbook::Request(int (*call)(SDL_CD *))
{
    if (!DiscIn())
        return OVU_ERRCODE_DEVICEFAILED;
    return call(m_cd) == 0 ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_DEVICEFAILED;
}

OVU_ERRCODE ovu_Redbook::Play(long track)
{
    if (!DiscIn())
        return OVU_ERRCODE_DEVICEFAILED;
    // Zero tracks and zero frames make SDL play from the start of that track to the end of the
    // disc.
    const int result = g_calls->playTracks(m_cd, static_cast<int>(track), 0, 0, 0);
    return result == 0 ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_DEVICEFAILED;
}

OVU_ERRCODE ovu_Redbook::Pause() { return Request(g_calls->pause); }
OVU_ERRCODE ovu_Redbook::Resume() { return Request(g_calls->resume); }
OVU_ERRCODE ovu_Redbook::Stop() { return Request(g_calls->stop); }

int ovu_Redbook::Status()
{
    if (!m_enabled)
        return -1;
    // Having no open drive counts as CD_ERROR, which maps to -1.
    return MapStatus(m_cd ? g_calls->status(m_cd) : CD_ERROR);
}

OVU_ERRCODE ovu_Redbook::Close()
{
    // Stop needs the handle, so it comes before CDDone; its failure, as with no disc in, does not
    // keep the drive from being closed.
    Stop();
    return CDDone();
}

OVU_ERRCODE ovu_Redbook::CDDone()
{
    CloseDrive();
    return OVU_ERRCODE_SUCCESS;
}

// The drive is closed once, whether or not a disc is in, so that neither a
// handle is left open nor one closed twice.
void ovu_Redbook::CloseDrive()
{
    if (m_cd)
        g_calls->close(m_cd);
    m_cd = nullptr;
}
