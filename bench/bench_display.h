// The window the drawing benchmarks draw in: SDL's video on the display
// (run them under tests/support/own_display.sh or another X server) and the
// OpenGL device in a window, sound silent and the input not grabbed.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "render/opengl_device.h"
#include "util/vesk_config.h"

// The device, or null with the benchmark skipped (SDL then stopped again).
// The caller releases the device and calls SDL_Quit.
inline OpenGLDevice *Open_Bench_Display(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vesk_insertconfig("nograb", "1");
    vesk_insertconfig("windowed", "1");
    // A busy virtual display may refuse a connection for a moment.
    int started = -1;
    for (int tries = 0; tries < 20 && started != 0; ++tries) {
        started = SDL_Init(SDL_INIT_VIDEO);
        if (started != 0)
            SDL_Delay(100);
    }
    if (started != 0) {
        state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
        return nullptr;
    }
    OpenGLDevice *device = Create_Video_Device(true, 7);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        SDL_Quit();
    }
    return device;
}
