/*
 * Names the file behind a module handle and answers property requests for an input device. The
 * running program is found through the /proc/self/exe link and other modules through the dynamic
 * linker's link map; both names go through Copy_Name.
 */
#include "host/win32_module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

#include "host/mt7_log.h"

namespace {

// The size must be at least 1, or size - 1 would wrap. With size 4, "/bin/x" becomes "/bi" and the
// answer is 3.
DWORD Copy_Name(const char *name, char *buffer, DWORD size)
{
    const size_t length = strnlen(name, size - 1);
    memcpy(buffer, name, length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetModuleFileName(HMODULE module, char *buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (!module) {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0) {
            buffer[0] = '\0';
            return 0;
        }
        // readlink adds no terminator; the byte held back in its size argument leaves room for
        // this one.
        path[length] = '\0';
        return Copy_Name(path, buffer, size);
    }
    struct link_map *map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
        buffer[0] = '\0';
        return 0;
    }
    return Copy_Name(map->l_name, buffer, size);
}

HRESULT DIRECTINPUTDEVICE::SetProperty(uintptr_t property, const DIPROPHEADER *header)
{
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize < sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    mt7_log(MT7_LOG_INFO, "input: device property %lu is not supported here",
            static_cast<unsigned long>(property));
    return DIERR_UNSUPPORTED;
}
