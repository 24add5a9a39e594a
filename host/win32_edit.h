// Child windows of the host's window layer, enough for edit fields: windows
// are made by class name ("EDIT" is built in), carry a text, a style, a
// window procedure and, for edit windows, a caret, a selection and a length
// limit. Messages use the host layer's own numbers. The layer owns every
// window until DestroyWindow. UI thread only; the focus is a plain global.
#pragma once

#include <cstdint>

#include "host/win32.h"

typedef int (*WNDPROC)(HWND window, unsigned int message, unsigned short wParam, int lParam);

enum : unsigned int {
    WM_MOUSEMOVE_H = 0x06,
    WM_SETFOCUS_H = 0x07,
    WM_KILLFOCUS_H = 0x08,
    WM_LBUTTONDOWN_H = 0x09,
    WM_LBUTTONUP_H = 0x0A,
    WM_PRINTCLIENT_H = 0x0E,
    WM_CHAR_H = 0x0F,
    // Edit-window requests of our own layer: set/get the selection (wParam
    // start, lParam end; -1 for the end of the text), and the length limit.
    EM_SETSEL_H = 0x100,
    EM_GETSEL_H = 0x101,
    EM_LIMITTEXT_H = 0x102,
};
const int GWL_WNDPROC_H = -4;
const int GWL_STYLE_H = -16;
const long ES_MULTILINE_H = 0x20;

HWND CreateWindowEx(DWORD exStyle, const char *className, const char *text, long style, int x,
                    int y, int width, int height, HWND parent, void *menu, void *instance,
                    void *param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
int GetWindowText(HWND window, char *buffer, int size);
BOOL SetWindowText(HWND window, const char *text);
long GetWindowLong(HWND window, int index);
long SetWindowLong(HWND window, int index, long value);
// The window procedure slot holds a pointer; longs are 64-bit here.
int SendMessage(HWND window, unsigned int message, unsigned short wParam, int lParam);
int CallWindowProc(WNDPROC proc, HWND window, unsigned int message, unsigned short wParam,
                   int lParam);
int DefWindowProc(HWND window, unsigned int message, unsigned short wParam, int lParam);
HWND SetFocus(HWND window);
// GetFocus (declared with the window basics) answers the window SetFocus gave.
// The caret of an edit window as a character index; -1 for no window.
long Edit_GetCaret(HWND window);
