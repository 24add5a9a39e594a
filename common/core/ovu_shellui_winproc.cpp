// The shell's window procedure for the host's window layer: window messages
// reach the active shell UI's hooks and its UI root, and the destroy and
// close messages end the program.
#include "common/core/ovu_shellui.h"

#include "host/win32_edit.h"
#include "host/win32_winproc.h"

namespace {

const int kExitCode = 0;

}  // namespace

int ovu_ShellUi::ShellUiWindowProc(void *window, unsigned int message, unsigned short wParam, int lParam)
{
    ovu_ShellUi *active = activeShellUi;
    if (active && !active->IsShutdown()) {
        if (active->HijackEvent(active->m_sdlSurface, message, wParam, nullptr) == OVU_ERRCODE_HANDLED)
            return 0;
        if (active->m_ui)
            active->m_ui->HandleWindowsMessage(window, message, wParam, lParam);
        switch (message) {
        case WM_NULL_H:
            break;
        case WM_DESTROY_H:
            PostQuitMessage(kExitCode);
            break;
        case WM_CLOSE_H:
            PostQuitMessage(kExitCode);
            active->RequestShutdown();
            active->SuspendMouseForQuit();
            break;
        default:
            active->HandleEvent(active->m_sdlSurface, message, wParam, nullptr);
            break;
        }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int ShellWindowProc(void *window, unsigned int message, unsigned short wParam, int lParam)
{
    return ovu_ShellUi::ShellUiWindowProc(window, message, wParam, lParam);
}
