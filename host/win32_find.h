// Directory listing of the Win32-style layer: FindFirstFile / FindNextFile /
// FindClose over a pattern "dir/name-pattern" ('*' and '?' wildcards in the
// last part, matched without regard to case; the folder is taken as it is
// written). Entries come back sorted by name, "." and ".." included as
// the system lists them; the last-write time holds Unix seconds. A failed
// FindFirstFile answers INVALID_HANDLE_VALUE. A handle belongs to one thread.
#pragma once

#include <cstdint>

#include "host/win32.h"
#include "host/win32_file.h"   // the read-only and normal attribute flags

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#endif

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;  // Unix seconds, low and high words
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

HANDLE FindFirstFile(const char *pattern, WIN32_FIND_DATA *data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA *data);
BOOL FindClose(HANDLE find);
