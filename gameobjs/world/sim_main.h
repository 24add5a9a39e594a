// The simulation's entry point and the functions that end its run. sim_main
// builds everything a mission needs, runs frames until a quit event, tears
// everything down and returns its exit code to the host. Main thread only.
#pragma once

#include <SDL.h>
#include <ctime>

struct DataTransfer;

extern "C" int sim_main(char *cmdline, DataTransfer *transfer);

// Push a quit event; the run then returns 1 (the mission ended) or 0 (the
// player quit the game).
void TerminateSimulation();
void TerminateGame();

// sim_main's result: 1 after TerminateSimulation, 0 after TerminateGame;
// kept between runs.
extern int gExitCode;
// Seasonal extras: the gears wear a hat.
extern bool ChristmasHat;
extern bool HalloweenHat;

// Sets the hats for the local date and one random draw: the Christmas hat
// from December 21 to 26 when bit 2 of the draw is set, the Halloween hat
// on October 31. `date` may be null (no date known: no hat).
void Choose_Seasonal_Hats(const struct tm *date, int draw);

// The development setting that ends a run after that many frames, as the
// end of a mission does (0 or missing: no limit). Read from the host's
// settings at start-up.
extern const char SIM_FRAMES_SETTING[];
