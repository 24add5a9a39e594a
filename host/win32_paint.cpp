/*
 * Keeps one pending update per window in a map under one lock. InvalidateRect creates or widens
 * the entry, BeginPaint copies it out without clearing it, and EndPaint erases it.
 */
#include "host/win32_paint.h"

#include <climits>
#include <map>
#include <mutex>

namespace {

struct Update {
    bool any = false;
    bool erase = false;
    tagRECT rect = {0, 0, 0, 0};
};

std::mutex g_lock;
std::map<HWND, Update> g_updates;
const tagRECT kEverything = {0, 0, INT_MAX, INT_MAX};

void Grow(tagRECT *to, const tagRECT &add)
{
    to->left = add.left < to->left ? add.left : to->left;
    to->top = add.top < to->top ? add.top : to->top;
    to->right = add.right > to->right ? add.right : to->right;
    to->bottom = add.bottom > to->bottom ? add.bottom : to->bottom;
}

}  // namespace

BOOL InvalidateRect(HWND window, const tagRECT *rect, BOOL erase)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Update &update = g_updates[window];
    const tagRECT &add = rect ? *rect : kEverything;
    // The first rectangle replaces the zero one instead of growing it, or {10, 10, 20, 20} would
    // become {0, 0, 20, 20}.
    if (update.any)
        Grow(&update.rect, add);
    else
        update.rect = add;
    update.any = true;
    // One request to erase holds until EndPaint, even if later calls do not ask for it.
    update.erase = update.erase || erase;
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT *paint)
{
    if (!paint)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    Update &update = g_updates[window];
    // The context handed out is the window handle itself, so there is nothing to release.
    paint->hdc = window;
    paint->fErase = update.erase;
    paint->rcPaint = update.any ? update.rect : tagRECT{0, 0, 0, 0};
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    if (!paint)
        return FALSE;
    std::lock_guard<std::mutex> hold(g_lock);
    g_updates.erase(window);
    return TRUE;
}
