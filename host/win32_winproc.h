// Window-procedure messages, posted messages and quit posting of the
// Win32-style layer. The host has no native message loop: PostMessage keeps
// a message for the application's window until the shell's message pump
// takes it (TakePostedMessage) and hands it to its window procedure;
// PostQuitMessage records that a quit was asked for (with its exit code)
// until someone takes it. The message numbers are the layer's own.
// DefWindowProc lives with the edit windows. Any thread; the posted
// messages are kept under a lock, the posted quit atomically.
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

// A message posted to a window, as the pump takes it.
struct PostedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// At most this many posted messages wait; PostMessage refuses (FALSE) one
// more, as a full queue does.
constexpr int POSTED_MESSAGES_MAX = 64;
// TRUE and the oldest posted message, taken; FALSE when none waits.
BOOL TakePostedMessage(PostedMessage *out);

void PostQuitMessage(int exitCode);
// TRUE and the posted exit code when a quit is pending; the quit is taken.
BOOL TakeQuitMessage(int *exitCode);
