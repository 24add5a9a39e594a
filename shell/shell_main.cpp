// Entry point of the front-end deliverable: one visit to the menus per call.
// Brings up SDL, builds the shell object on its stack, reads the command
// line, the transfer block and "mt7shell.cfg", opens the screen and runs the
// menu loop until an action asks for shut-down. 2: launch the simulation
// (its command line is in the host's buffer), 0: leave the game, -1: the
// front end could not start (no shell object, or a screen that could not be
// opened; the log says which).
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "common/core/debug_output.h"
#include "common/core/ovu_base.h"
#include "common/core/ovu_shellui.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_shellbase.h"
#include "util/vesk_config.h"

namespace {

const int kErrorTextSize = 160;

// X errors are reported and survived: the shell goes on after them.
int ReportXError(Display *display, XErrorEvent *event)
{
    char text[kErrorTextSize] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    mt7_log(MT7_LOG_ERROR, "error code %s", text);
    return 0;
}

}  // namespace

extern "C" int shell_main(char *cmdline, DataTransfer *transfer)
{
    mt7_log(MT7_LOG_INFO, "shell_main: started with \"%s\"", cmdline ? cmdline : "");
    XSetErrorHandler(ReportXError);
    // No event thread of SDL's: it pumps the window system a thousand times
    // a second, a tenth of a core at an idle menu. The menu loop pumps once
    // a frame, and the mouse thread reads what that queued.
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    if (!vesk_getconfig_bool("nosound"))
        systems |= SDL_INIT_AUDIO;
    if (SDL_Init(systems) < 0)
        mt7_log(MT7_LOG_ERROR, "could not initialize SDL: %s", SDL_GetError());
    SDL_JoystickEventState(SDL_IGNORE);
    CreateOvuHeap();
    DEBUG_setOutputMethod(0);

    mt7_uimAction::ForgetLastRun();
    int result = -1;
    {
        SHELL_ERRCODE err = SHELL_ERRCODE_SUCCESS;
        mt7_ShellBase shell(&err, nullptr, nullptr, mt7_ShellBase::kTitle, mt7_ShellBase::kWidth,
                            mt7_ShellBase::kHeight, mt7_ShellBase::kBpp, transfer);
        g_shellbase = &shell;
        if (err == SHELL_ERRCODE_SUCCESS) {
            shell.InitializeAtts();
            shell.ProcessCommandLine(cmdline);
            shell.ProcessDataTransfer();
            shell.LoadConfig("mt7shell.cfg");
            // A front end that cannot open its screen is a failed start,
            // not a player leaving the game.
            const bool started = shell.Init() == SHELL_ERRCODE_SUCCESS;
            if (started)
                shell.Start();
            shell.Shutdown();
            result = !started ? ENTRY_FAILED : shell.GoLaunch() == 1 ? ENTRY_LAUNCH_SIM : ENTRY_QUIT;
            if (result == 2) {
                shell.WriteSimCommandLine(cmdline, HOST_COMMAND_LINE_SIZE);
                shell.WriteDataTransfer();
            }
        }
        // The shell object goes before the heap its objects came from.
    }
    g_shellbase = nullptr;
    DestroyOvuHeap();
    SDL_Quit();
    return result;
}

// The window procedure under its exported name, for a host that hands the
// shell's window messages in by symbol.
extern "C" int ShellWindowProc(SDL_Surface *surface, unsigned int message, unsigned short wParam, int lParam)
{
    return ovu_ShellUi::ShellUiWindowProc(surface, message, wParam, lParam);
}

extern "C" int DllMain(void *, unsigned int, void *)
{
    return 1;
}

// Writes the option fields of the transfer block to "mt7opt.cfg" for the
// developers: 0 when the file cannot be opened, else what fclose answers.
extern "C" int DebugOptions(mt7_ShellBase *shell)
{
    SimData *sim = shell ? shell->GetSimDataTransfer() : nullptr;
    if (!sim)
        return 0;
    FILE *f = std::fopen("mt7opt.cfg", "w");
    if (!f)
        return 0;
    std::fprintf(f, "particles %d\n", sim->particles);
    std::fprintf(f, "shadows %d\n", sim->shadows);
    std::fprintf(f, "specular lighting %d\n", sim->specularLighting);
    std::fprintf(f, "detail texture %d\n", sim->detailTexture);
    std::fprintf(f, "sound effects %d\n", sim->soundEffectsVolume);
    std::fprintf(f, "voice over %d\n", sim->voiceVolume);
    std::fprintf(f, "music %d\n", sim->musicVolume);
    std::fprintf(f, "sound quality %d\n", sim->soundQuality);
    std::fprintf(f, "nVideo card %d\n", sim->videoCardSelected);
    std::fprintf(f, "trilinear filtering %d\n", sim->trilinearFiltering);
    std::fprintf(f, "color depth %d\n", sim->colorDepth);
    std::fprintf(f, "display width %d\n", sim->screenWidth);
    std::fprintf(f, "display height %d\n", sim->screenHeight);
    // The profiler text as it is, but never past its field.
    std::fprintf(f, "%.*s", static_cast<int>(sim->videoCardName.length()), sim->videoCardName.c_str());
    return std::fclose(f);
}
