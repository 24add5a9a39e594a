#include "host/win32_winproc.h"

#include <atomic>

namespace {

std::atomic<bool> g_quitPosted{false};
std::atomic<int> g_quitCode{0};

}  // namespace

void PostQuitMessage(int exitCode)
{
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
