// Helpers shared by the layout reader's source files; not for other folders.
#pragma once

#include <cstddef>
#include <cstdio>

namespace ldl_local {

inline void CopyBounded(char *dst, const char *src, size_t size)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

// The final component of a path (after its last "/").
const char *FinalComponent(const char *path);

}  // namespace ldl_local
