// The host program: loads the front end (shell) and the simulation (sim),
// runs the configuration start-up for each, and alternates their entry
// points until the player quits.
//
//   shell_main  2 -> run sim_main with the command line the shell left
//               0 -> quit
//              -1 -> report and quit with a failure status
//   sim_main    1 -> the mission ended: back to the shell
//               0 -> the player quit the game
//              -1 -> the mission could not start (its world did not load):
//                    back to the shell's main menu; alone (--simonly), a
//                    failure status
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/program/deliverable.h"
#include "host/program/display_hold.h"
#include "host/program/prefdir.h"
#include "host/sound_library.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char LOG_FILE[] = "mt7.log";

std::string program_directory(const char *argv0)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
    } else if (!realpath(argv0, self)) {
        return ".";
    }
    std::string path(self);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

int run_loop(Display_Hold &display, Deliverable &shell, Deliverable &sim, DataTransfer *transfer, char *cmdline,
             bool simOnly)
{
    if (simOnly) {
        display.Finish_Loading();
        int result = sim.entry(cmdline, transfer);
        mt7_log(MT7_LOG_INFO, "host: sim_main returned %d", result);
        if (result == ENTRY_MISSION_ENDED || result == ENTRY_QUIT)
            return EXIT_SUCCESS;
        fprintf(stderr, "mt7: the mission \"%s\" could not start (%d)\n", cmdline, result);
        return EXIT_FAILURE;
    }
    for (;;) {
        int result = shell.entry(cmdline, transfer);
        if (result == ENTRY_QUIT)
            return EXIT_SUCCESS;
        if (result != ENTRY_LAUNCH_SIM) {
            fprintf(stderr, "mt7: the front end could not start (%d)\n", result);
            return EXIT_FAILURE;
        }
        display.Finish_Loading();
        result = sim.entry(cmdline, transfer);
        mt7_log(MT7_LOG_INFO, "host: sim_main returned %d", result);
        if (result == ENTRY_QUIT)
            return EXIT_SUCCESS;   // the player quit from the pause menu
        if (result == ENTRY_FAILED) {
            // No mission was flown: nothing to debrief, the front end
            // comes back at its main menu.
            mt7_log(MT7_LOG_ERROR, "host: the mission \"%.*s\" could not start; back to the front end",
                    static_cast<int>(transfer->simData.world.length()), transfer->simData.world.c_str());
            transfer->shellData.inGame = 0;
            transfer->shellData.gameType = GAME_NONE;
        }
        // Anything else ends the mission: the shell debriefs.
        cmdline[0] = '\0';
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dir = program_directory(argv[0]);
    Deliverable shell, sim;
    if (!Load_Deliverable(shell, "shell", "shell_main", dir.c_str()) ||
        !Load_Deliverable(sim, "sim", "sim_main", dir.c_str()))
        return EXIT_FAILURE;

    Start_Deliverable(shell, argc, argv);
    Start_Deliverable(sim, argc, argv);
    bool simOnly = shell.getconfig_bool("simonly") != 0;

    // The first word left after the options: the world file with --simonly,
    // else the front end's launch file.
    char cmdline[HOST_COMMAND_LINE_SIZE] = "";
    if (optind > 0 && optind < argc)
        snprintf(cmdline, sizeof cmdline, "%s", argv[optind]);
    if (simOnly && cmdline[0] == '\0') {
        fprintf(stderr, "mt7: --simonly needs a world file\n");
        return EXIT_FAILURE;
    }

    const char *data = sim.getdatapath();
    const char *pref = sim.getprefpath();
    Prepare_Preference_Directory(pref, data);
    std::string logName = std::string(pref) + "/" + LOG_FILE;
    FILE *log = fopen(logName.c_str(), "w");
    mt7_log_set_file(log);
    Quiet_Sound_Library();

    // Many data files are opened relative to the data directory.
    if (chdir(data) != 0) {
        fprintf(stderr, "mt7: cannot enter the data directory %s\n", data);
        return EXIT_FAILURE;
    }

    auto transfer = std::make_unique<DataTransfer>();
    memset(transfer.get(), 0, sizeof(DataTransfer));
    snprintf(transfer->mediaPath, sizeof transfer->mediaPath, "%s", data);
    // Alone, the simulation is handed nothing: it runs on its mt7.cfg and
    // the world file of the command line.
    if (simOnly)
        transfer->simData.gameType = GAME_NONE;
    // The front end plays the title movie on its first entry of the run
    // (its own mt7shell.cfg can still switch the movie off).
    else
        transfer->shellData.playTitleMovie = shell.getconfig_bool("notitle") ? 0 : 1;

    // Held from before the first deliverable opens its window until the
    // last has closed its own.
    int status;
    {
        Display_Hold display;
        status = run_loop(display, shell, sim, transfer.get(), cmdline, simOnly);
    }
    mt7_log_set_file(nullptr);
    if (log)
        fclose(log);
    return status;
}
