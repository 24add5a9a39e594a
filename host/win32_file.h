// Path and file-attribute calls of the Win32-style layer: full path names,
// the writable flag before a file is rewritten, and the "Windows directory",
// which here is the game's data directory (its "fonts" folder holds the
// fonts). Any thread; the data-directory setting is made once at start-up.
#pragma once

#include "host/win32.h"

enum {
    FILE_ATTRIBUTE_READONLY = 0x1,
    FILE_ATTRIBUTE_HIDDEN = 0x2,
    FILE_ATTRIBUTE_SYSTEM = 0x4,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};

// The absolute form of `name` (relative names are taken from the working
// directory; "." and ".." parts are folded; the file need not exist) into
// `buffer` of `size` bytes, and in *filePart (when given) the address of its
// final component inside the buffer. Returns the length written, the length
// needed (terminator included) when the buffer is too small, 0 on failure.
DWORD GetFullPathName(const char *name, DWORD size, char *buffer, char **filePart);

// Makes the file writable by its owner unless the read-only flag is asked;
// the other flags have no meaning here. FALSE when the file is not there.
BOOL SetFileAttributes(const char *name, DWORD attributes);

// The data directory (as set below, else the working directory, which the
// host program makes the data directory) into `buffer`; its length, the
// length needed when the buffer is too small, 0 on failure.
UINT GetWindowsDirectory(char *buffer, UINT size);
// Sets the directory GetWindowsDirectory answers; null or "" restores the
// working directory.
void mt7_SetWindowsDirectory(const char *path);
