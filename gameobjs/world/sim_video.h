// The simulation's video device: the global oglDevice that the start-up
// opens in the configured screen mode and keeps until shutdown. Main thread
// only, after SDL_Init(SDL_INIT_VIDEO).
#pragma once

#include "render/opengl_device.h"

extern OpenGLDevice *oglDevice;

// Checks the mode against the resolution table and opens the window:
// windowed when the configuration flag "windowed" is set and "fullscreen"
// is not. A mode outside the table, or a window that cannot be opened, is a
// start-up failure (logged at level 2, which ends the run).
void Open_Video_Device(unsigned int width, unsigned int height, unsigned int bpp);
// Releases the device at shutdown; oglDevice becomes null.
void Close_Video_Device();
