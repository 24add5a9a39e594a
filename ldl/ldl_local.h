// Helpers shared by the layout reader's source files; not for other folders.
#pragma once

#include <cstddef>
#include <cstring>

namespace ldl_local {

// Copies at most size - 1 characters and always terminates: names longer
// than their field are cut, as the layout format keeps fixed-size names.
inline void CopyBounded(char *dst, const char *src, size_t size)
{
    if (size == 0)
        return;
    const size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// The final component of a path (after its last "/").
const char *FinalComponent(const char *path);

}  // namespace ldl_local
