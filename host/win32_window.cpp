/*
 * Keeps window classes, window state and the cursor's clip rectangle as plain records.
 * RegisterClassEx files a procedure under its class name and mt7_ClassProcedure finds it again.
 * MoveWindow and ShowWindow create a window's record on first use, the queries look it up without
 * creating one, and mt7_ForgetWindow drops it. Nothing here takes a lock, so callers must not run
 * these functions at the same time.
 */
#include "host/win32_window.h"

#include <map>
#include <string>
#include <strings.h>

namespace {

const ATOM kFirstAtom = 0xC000;

struct Window_Record {
    tagRECT placement = {0, 0, 0, 0};
    // Tells a window that was moved from one that was merely shown: ShowWindow also creates a
    // record, and GetWindowRect must still answer FALSE for it.
    bool placed = false;
    bool shown = false;
};

struct Class_Record {
    ATOM atom;
    WNDPROC procedure;
};

// Orders names ignoring case, so "Main" and "MAIN" are one key for registering, finding and
// removing.
struct NoCase {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// Built on first use, so a call made while other files' globals are still being initialised finds
// a ready map.
std::map<std::string, Class_Record, NoCase> &Classes()
{
    static std::map<std::string, Class_Record, NoCase> classes;
    return classes;
}
std::map<HWND, Window_Record> &Windows()
{
    static std::map<HWND, Window_Record> windows;
    return windows;
}

ATOM g_nextAtom = kFirstAtom;
tagRECT g_clip = {0, 0, 0, 0};
bool g_clipped = false;

}  // namespace

ATOM RegisterClassEx(const WNDCLASSEX *windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName)
        return 0;
    auto &classes = Classes();
    // A name already taken keeps its first procedure; it must be unregistered before it can be
    // registered anew.
    if (classes.count(windowClass->lpszClassName))
        return 0;
    // The counter moves on with each registration, so a class registered again gets a new atom.
    ATOM atom = g_nextAtom++;
    classes[windowClass->lpszClassName] = {atom, windowClass->lpfnWndProc};
    return atom;
}

BOOL UnregisterClass(const char *className, void *)
{
    return className && Classes().erase(className) ? TRUE : FALSE;
}

WNDPROC mt7_ClassProcedure(const char *className)
{
    if (!className)
        return nullptr;
    auto it = Classes().find(className);
    return it == Classes().end() ? nullptr : it->second.procedure;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    if (!window)
        return FALSE;
    Window_Record &w = Windows()[window];
    // Stored as edges: position (10, 20) with size 100 x 50 becomes {10, 20, 110, 70}.
    w.placement = {x, y, x + width, y + height};
    w.placed = true;
    return TRUE;
}

BOOL GetWindowRect(HWND window, tagRECT *rect)
{
    if (!rect)
        return FALSE;
    *rect = {0, 0, 0, 0};
    auto it = Windows().find(window);
    if (it == Windows().end() || !it->second.placed)
        return FALSE;
    *rect = it->second.placement;
    return TRUE;
}

BOOL UpdateWindow(HWND window) { return window ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int command)
{
    if (!window)
        return FALSE;
    Window_Record &w = Windows()[window];
    // The answer is the visibility before this call, so it is read before the change.
    BOOL was = w.shown;
    w.shown = command != SW_HIDE;
    return was;
}

BOOL IsWindowVisible(HWND window)
{
    auto it = Windows().find(window);
    return it != Windows().end() && it->second.shown;
}

void mt7_ForgetWindow(HWND window) { Windows().erase(window); }

BOOL ClipCursor(const tagRECT *rect)
{
    // Kept apart from the rectangle, because an all-zero rectangle may be a real request as well
    // as the sign of no clipping.
    g_clipped = rect != nullptr;
    g_clip = rect ? *rect : tagRECT{0, 0, 0, 0};
    return TRUE;
}

BOOL GetClipCursor(tagRECT *rect)
{
    if (!rect)
        return FALSE;
    *rect = g_clip;
    return TRUE;
}

BOOL mt7_IsCursorClipped() { return g_clipped; }
