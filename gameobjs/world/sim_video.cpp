/*
 * Turns the configured screen size and depth into a mode index, opens the device in that mode and
 * holds it in one global until it is released.
 */
#include "gameobjs/world/sim_video.h"

#include "host/mt7_log.h"
#include "util/vesk_config.h"

OpenGLDevice *oglDevice = nullptr;

void Open_Video_Device(unsigned int width, unsigned int height, unsigned int bpp)
{
    int mode = GetResolutionIndex(width, height, bpp);
    if (mode < 0)
        mt7_log(MT7_LOG_FATAL, "unknown resolution mode: %d", mode);
    // An explicit "fullscreen" wins over "windowed" when both are given.
    bool windowed = vesk_getconfig_bool("windowed") && !vesk_getconfig_bool("fullscreen");
    oglDevice = Create_Video_Device(windowed, mode);
    if (!oglDevice)
        mt7_log(MT7_LOG_FATAL, "could not open the video device (%ux%u, %u bits)", width, height, bpp);
}

// Clearing the pointer makes a second call, or one before any opening, do nothing.
void Close_Video_Device()
{
    if (oglDevice)
        oglDevice->Release();
    oglDevice = nullptr;
}
