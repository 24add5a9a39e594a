#include "host/program/display_hold.h"

#include <cstdlib>
#include <dlfcn.h>

#include "host/mt7_log.h"

namespace {

const char XLIB[] = "libX11.so.6";
// The library SDL loads when the configuration names none.
const char OPENGL[] = "libGL.so.1";

}   // namespace

Display_Hold::Display_Hold()
{
    const char *name = getenv("DISPLAY");
    if (!name || !name[0])
        return;
    library = dlopen(XLIB, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        mt7_log(MT7_LOG_ERROR, "host: %s could not be loaded to hold the display: %s", XLIB, dlerror());
        return;
    }
    typedef void *(*Open)(const char *);
    typedef int (*Init_Threads)();
    Open openDisplay = reinterpret_cast<Open>(dlsym(library, "XOpenDisplay"));
    Init_Threads initThreads = reinterpret_cast<Init_Threads>(dlsym(library, "XInitThreads"));
    // Xlib is made safe for threads before its first call: the loader below
    // works on the held connection while the front end opens its own.
    bool threads = initThreads && initThreads();
    if (openDisplay)
        display = openDisplay(nullptr);
    // The deliverables report a display they cannot open in their own
    // words; the host goes on without its hold.
    if (!display) {
        mt7_log(MT7_LOG_ERROR, "host: the display %s could not be held open", name);
        return;
    }
    if (threads)
        loader = std::thread(&Display_Hold::Load_OpenGL, this);
}

// The first query of a screen's GLX extensions makes the library set up
// the screen, which loads its driver; the driver stays loaded while this
// connection is open.
void Display_Hold::Load_OpenGL()
{
    opengl = dlopen(OPENGL, RTLD_NOW | RTLD_LOCAL);
    if (!opengl)
        return;   // the simulation reports a missing library itself
    typedef const char *(*Query)(void *, int);
    typedef int (*Screen)(void *);
    Query query = reinterpret_cast<Query>(dlsym(opengl, "glXQueryExtensionsString"));
    Screen screen = reinterpret_cast<Screen>(dlsym(library, "XDefaultScreen"));
    if (query && screen)
        query(display, screen(display));
}

void Display_Hold::Finish_Loading()
{
    if (loader.joinable())
        loader.join();
}

Display_Hold::~Display_Hold()
{
    Finish_Loading();
    // The connection, the OpenGL library and the driver stay to the end of
    // the process. Closing the connection makes the OpenGL library free the
    // screen it set up and unload the driver, whose own few allocations
    // left behind then belong to no module: a leak checker can no longer
    // tell them from ours.
}
