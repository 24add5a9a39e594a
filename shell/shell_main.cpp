// Entry point of the front-end deliverable. Until the shell's screens exist
// it launches the demo mission once and, when called again after it, quits.
#include "host/data_transfer.h"
#include "host/mt7_log.h"

#include <cstdio>

namespace {
const char DEMO_WORLD[] = "world1.wld";
int g_calls = 0;
}

extern "C" int shell_main(char *cmdline, DataTransfer *transfer)
{
    mt7_log(MT7_LOG_INFO, "shell_main: started with \"%s\"", cmdline ? cmdline : "");
    (void)transfer;
    if (g_calls++ == 0 && cmdline) {
        snprintf(cmdline, HOST_COMMAND_LINE_SIZE, "%s", DEMO_WORLD);
        return 2;   // launch the simulation
    }
    return 0;   // leave the game
}
