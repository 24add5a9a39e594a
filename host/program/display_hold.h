// One connection to the X display that the host program keeps for its whole
// run. The front end closes its display as it hands over to the simulation,
// which opens its own a moment later (and the other way round): without a
// connection of the program's own in between, the display may have no
// client left, and an X server that resets then (as Xvfb and others do by
// default) refuses the next connection for that moment. The deliverable
// that met it could not start SDL or OpenGL ("Couldn't open X11 display",
// "No dynamic GL support in video driver", a front end that could not
// start). Xlib is reached by name: the program links none of the window
// system, and without a display (DISPLAY unset, a headless run) nothing is
// held.
//
// Over the same connection the OpenGL library and the display's driver are
// loaded once, on a thread of their own while the front end runs, and kept
// until the process ends (the connection is never closed): loading and relocating a software driver takes a quarter
// of a second, which every launch of a mission paid again (the simulation's
// display took the driver with it as it closed).
#pragma once

#include <thread>

class Display_Hold {
public:
    Display_Hold();
    ~Display_Hold();
    Display_Hold(const Display_Hold &) = delete;
    Display_Hold &operator=(const Display_Hold &) = delete;

    bool Held() const { return display != nullptr; }

    // Waits until the driver is loaded. The simulation writes the
    // environment (its OpenGL settings) as it opens its window, while the
    // driver reads it as it loads: the two must not overlap.
    void Finish_Loading();

private:
    void Load_OpenGL();

    void *library = nullptr;
    void *display = nullptr;
    void *opengl = nullptr;
    std::thread loader;
};
