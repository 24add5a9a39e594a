#include "gameobjs/world/special_keys.h"

#include "cockpit/console.h"
#include "gameobjs/world/sim_video.h"

bool HandleSpecialKeys(SDL_keysym *key)
{
    if (!key || key->sym != PRINT_SCREEN_KEY)
        return false;
    if (oglDevice)
        oglDevice->screenShot();
    return true;
}

bool HandleGameKey(SDL_keysym *key)
{
    // While the console's line is open, each character typed goes into it
    // (no terminating zero is written); a full line takes no more.
    if (!key || !console_active || key->unicode == 0 || console_index >= CONSOLE_BUFFER_SIZE)
        return false;
    console_buffer[console_index++] = static_cast<char>(key->unicode & 0xFF);
    return true;
}
