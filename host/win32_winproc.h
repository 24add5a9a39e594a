// Window-procedure messages and quit posting of the Win32-style layer. The
// host has no native message loop: PostQuitMessage records that a quit was
// asked for (with its exit code) until someone takes it, and the message
// numbers are the layer's own. DefWindowProc lives with the edit windows.
// Any thread; the posted quit is kept atomically.
#pragma once

#include "host/win32.h"

enum : UINT {
    // Nothing to do.
    WM_NULL_H = 0,
    // The window is being destroyed: the program ends.
    WM_DESTROY_H = 3,
    // The user closes the program: it ends after the current turn.
    WM_CLOSE_H = 25,
};

void PostQuitMessage(int exitCode);
// TRUE and the posted exit code when a quit is pending; the quit is taken.
BOOL TakeQuitMessage(int *exitCode);
