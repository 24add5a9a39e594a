// Entry point of the front-end deliverable. Until the shell's screens exist
// it launches the demo mission once and, when called again after it, quits.
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "shell/transfer_block.h"

#include <cstdio>

namespace {
const char DEMO_WORLD[] = "world1.wld";
const int DEMO_SCREEN_WIDTH = 640, DEMO_SCREEN_HEIGHT = 480, DEMO_SCREEN_DEPTH = 32;
int g_calls = 0;

// What a launch writes for a mission without pilots: the simulation then
// plays the world's own player object.
void Launch_Demo(DataTransfer *transfer)
{
    ShellData *shell = mt7_GetShellDataTransfer(transfer);
    SimData *sim = mt7_GetSimDataTransfer(transfer);
    if (!shell || !sim)
        return;
    shell->inGame = 1;
    shell->gameType = GAME_SINGLE_PLAYER;
    shell->gameResult = GAME_RESULT_NONE;
    sim->gameType = GAME_SINGLE_PLAYER;
    sim->world.Set(DEMO_WORLD);
    sim->resumeSave = 0;
    sim->savePath.Clear();
    // The options a launch hands over: the screen mode the simulation opens.
    sim->screenWidth = DEMO_SCREEN_WIDTH;
    sim->screenHeight = DEMO_SCREEN_HEIGHT;
    sim->colorDepth = DEMO_SCREEN_DEPTH;
}
}

extern "C" int shell_main(char *cmdline, DataTransfer *transfer)
{
    mt7_log(MT7_LOG_INFO, "shell_main: started with \"%s\"", cmdline ? cmdline : "");
    if (g_calls++ == 0 && cmdline) {
        Launch_Demo(transfer);
        snprintf(cmdline, HOST_COMMAND_LINE_SIZE, "%s", DEMO_WORLD);
        return ENTRY_LAUNCH_SIM;
    }
    return ENTRY_QUIT;
}
