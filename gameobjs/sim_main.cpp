// Entry point of the simulation deliverable. For now it starts, logs the
// mission it was given and ends the mission at once; the mission runtime
// fills it in.
#include "gameobjs/engine_links.h"
#include "gameobjs/shell_transfer.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"

extern "C" int sim_main(char *cmdline, DataTransfer *transfer)
{
    mt7_log_set_level(0);
    Install_Engine_Links();
    mt7_log(MT7_LOG_INFO, "sim_main: started with \"%s\"", cmdline ? cmdline : "");
    if (const SimData *sim = Transfer_SimData(transfer))
        mt7_log(MT7_LOG_INFO, "sim_main: game type %d, world \"%.*s\"", static_cast<int>(sim->gameType),
                static_cast<int>(sim->world.length()), sim->world.c_str());
    mt7_log(MT7_LOG_INFO, "sim_main: mission ended");
    return ENTRY_MISSION_ENDED;   // back to the shell
}
