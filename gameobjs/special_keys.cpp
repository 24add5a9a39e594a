/*
 * Takes a screenshot on Print Screen and reports that key as handled even without a device.
 */
#include "gameobjs/special_keys.h"

#include "gameobjs/sim_video.h"

bool HandleSpecialKeys(SDL_keysym *key)
{
    if (!key || key->sym != PRINT_SCREEN_KEY)
        return false;
    if (oglDevice)
        oglDevice->screenShot();
    return true;
}
