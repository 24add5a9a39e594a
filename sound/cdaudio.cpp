/*
 * Serves the juke box its CD calls through a pointer, which starts at the SDL table and can be
 * switched to another table and back.
 */
#include "sound/cdaudio.h"

namespace {

int Cd_Sdl_Init()
{
    return SDL_InitSubSystem(SDL_INIT_CDROM);
}

int Cd_Sdl_Status(SDL_CD *cd)
{
    return int(SDL_CDStatus(cd));
}

const Cd_Drive_Calls CD_SDL_CALLS = {Cd_Sdl_Init, SDL_CDNumDrives, SDL_CDName, SDL_CDOpen,  Cd_Sdl_Status,
                                     SDL_CDPlayTracks, SDL_CDStop, SDL_CDPause, SDL_CDClose};
const Cd_Drive_Calls *Cd_Current = &CD_SDL_CALLS;

}  // namespace

const Cd_Drive_Calls &Cd_Calls()
{
    return *Cd_Current;
}

void Cd_Set_Calls(const Cd_Drive_Calls *calls)
{
    // Only the pointer is kept, so a replacing table must outlive its use.
    Cd_Current = calls ? calls : &CD_SDL_CALLS;
}
