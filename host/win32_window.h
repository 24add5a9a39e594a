// Window classes, window placement and the cursor clip of the Win32-style
// layer. The host has no native windows: a class is a registered name with
// its procedure, a window's placement and shown state are records kept per
// handle, and the clip is a rectangle the layer keeps for whoever asks.
// UI thread only; plain globals.
#pragma once

#include "host/win32.h"
#include "host/win32_edit.h"
#include "host/win32_rect.h"

typedef uint16_t ATOM;

struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    void *hInstance;
    void *hIcon;
    void *hCursor;
    void *hbrBackground;
    const char *lpszMenuName;
    const char *lpszClassName;
    void *hIconSm;
};

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// The class's atom (from 0xC000 up); 0 for a null record or name, or a name
// already registered (names compare ignoring case).
ATOM RegisterClassEx(const WNDCLASSEX *windowClass);
BOOL UnregisterClass(const char *className, void *instance);
// The registered class's procedure; null when no such class.
WNDPROC mt7_ClassProcedure(const char *className);

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The placement last given by MoveWindow; FALSE (the rectangle empty) for none.
BOOL GetWindowRect(HWND window, tagRECT *rect);
BOOL UpdateWindow(HWND window);
// Answers whether the window was shown before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
// Forgets a window's records (DestroyWindow calls it).
void mt7_ForgetWindow(HWND window);

// Null releases the clip.
BOOL ClipCursor(const tagRECT *rect);
// The clip in force; all zeros when there is none.
BOOL GetClipCursor(tagRECT *rect);
// Whether a clip is in force (tests and diagnostics).
BOOL mt7_IsCursorClipped();
