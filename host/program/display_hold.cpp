#include "host/program/display_hold.h"

#include <cstdlib>
#include <dlfcn.h>

#include "host/mt7_log.h"

namespace {

const char XLIB[] = "libX11.so.6";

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
    Open openDisplay = reinterpret_cast<Open>(dlsym(library, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<int (*)(void *)>(dlsym(library, "XCloseDisplay"));
    if (openDisplay && closeDisplay)
        display = openDisplay(nullptr);
    // The deliverables report a display they cannot open in their own
    // words; the host goes on without its hold.
    if (!display)
        mt7_log(MT7_LOG_ERROR, "host: the display %s could not be held open", name);
}

Display_Hold::~Display_Hold()
{
    if (display)
        closeDisplay(display);
    if (library)
        dlclose(library);
}
