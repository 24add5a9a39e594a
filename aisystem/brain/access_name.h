// ACCESS_NAME: a unit's access name as the AI and the scripts look units up
// by it: 8 bytes, zero-padded, not necessarily terminated. Plain values.
#pragma once

#include <cstring>

struct ACCESS_NAME {
    char name[8];
};
static_assert(sizeof(ACCESS_NAME) == 8, "an access name is 8 bytes");

// Copies up to 8 characters of `text` into `out`, padding with zeros.
inline void str2name(ACCESS_NAME &out, const char *text)
{
    memset(out.name, 0, sizeof out.name);
    if (text)
        memcpy(out.name, text, strnlen(text, sizeof out.name));
}
