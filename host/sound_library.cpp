#include "host/sound_library.h"

#include "host/mt7_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace {

const char SOUND_LIBRARY[] = "libasound.so.2";

std::atomic<bool> g_sound_library_spoke{false};

// The library's error handler type: where, the error number, then a printf
// format and its arguments.
typedef void (*Sound_Library_Handler)(const char *file, int line, const char *function, int error, const char *format,
                                      ...);

void Pass_First_Complaint(const char *, int, const char *function, int, const char *format, ...)
{
    if (g_sound_library_spoke.exchange(true))
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mt7_log(MT7_LOG_INFO, "host: the sound library says \"%s\" (in %s); its further messages are not shown", text,
            function ? function : "?");
}

}   // namespace

void Quiet_Sound_Library()
{
    // Kept loaded for the rest of the run: OpenAL and SDL open the same copy,
    // and unloading it would drop the handler.
    void *library = dlopen(SOUND_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    typedef int (*Set_Handler)(Sound_Library_Handler);
    if (auto set = reinterpret_cast<Set_Handler>(dlsym(library, "snd_lib_error_set_handler")))
        set(Pass_First_Complaint);
}
