/*
 * Keeps the pointer position under a mutex, so a reader gets x and y from the same move, and the
 * display count in a separate atomic.
 */
#include "host/win32_cursor.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_positionLock;
tagPOINT g_position = {0, 0};
std::atomic<int> g_displayCount{0};
}  // namespace

BOOL GetCursorPos(tagPOINT *point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> hold(g_positionLock);
    *point = g_position;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    std::lock_guard<std::mutex> hold(g_positionLock);
    g_position = {x, y};
    return TRUE;
}

int ShowCursor(BOOL show)
{
    return show ? ++g_displayCount : --g_displayCount;
}
