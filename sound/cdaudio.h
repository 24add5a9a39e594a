// The CD drive seam of the juke box's music: the SDL CD-ROM calls it makes,
// gathered in one table so that tests (no drive in CI) put in a fake drive.
// The default table calls SDL. Main thread only.
#pragma once

#include <SDL/SDL.h>

struct Cd_Drive_Calls {
    int (*Init)();                     // SDL_Init of the CD-ROM part; 0 on success
    int (*NumDrives)();
    const char *(*Name)(int drive);
    SDL_CD *(*Open)(int drive);
    int (*Status)(SDL_CD *cd);         // above 0 with a disc
    int (*PlayTracks)(SDL_CD *cd, int track, int frame, int tracks, int frames);
    int (*Stop)(SDL_CD *cd);
    int (*Pause)(SDL_CD *cd);
    void (*Close)(SDL_CD *cd);
};

// The calls in use (SDL's unless replaced).
const Cd_Drive_Calls &Cd_Calls();
// Replaces them (null: SDL's again).
void Cd_Set_Calls(const Cd_Drive_Calls *calls);
