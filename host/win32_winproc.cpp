/*
 * Keeps a pending quit as an atomic flag with its exit code, and posted messages as a locked
 * first-in, first-out queue; a take with nothing waiting returns FALSE at once.
 */
#include "host/win32_winproc.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::atomic<bool> g_quitPosted{false};
std::atomic<int> g_quitCode{0};

std::mutex g_postedLock;
std::deque<PostedMessage> g_posted;

}  // namespace

void PostQuitMessage(int exitCode)
{
    // Stored before the flag goes up, so a taker that sees the flag finds the code already there.
    g_quitCode = exitCode;
    g_quitPosted = true;
}

BOOL TakeQuitMessage(int *exitCode)
{
    if (!g_quitPosted.exchange(false))
        return FALSE;
    if (exitCode)
        *exitCode = g_quitCode;
    return TRUE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> hold(g_postedLock);
    if (g_posted.size() >= static_cast<size_t>(POSTED_MESSAGES_MAX))
        return FALSE;
    g_posted.push_back(PostedMessage{window, message, wParam, lParam});
    return TRUE;
}

BOOL TakePostedMessage(PostedMessage *out)
{
    std::lock_guard<std::mutex> hold(g_postedLock);
    if (g_posted.empty())
        return FALSE;
    if (out)
        *out = g_posted.front();
    g_posted.pop_front();
    return TRUE;
}
