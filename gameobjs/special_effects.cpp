/*
 * Turns the player's shadow detail option into the shadow module's visibility and low-detail
 * switches, and does nothing while no configuration exists.
 */
#include "gameobjs/special_effects.h"

#include "gameobjs/configuration.h"
#include "render/shadows.h"

namespace {

enum { SHADOWS_OFF = 0, SHADOWS_LOW = 2, SHADOWS_HIGH = 3 };

} // namespace

void ConfigureSpecialEffects()
{
    if (!Global_Config)
        return;
    switch (Global_Config->GetShadowDetail()) {
    // Only visibility changes here; the low-detail switch keeps its last value.
    case SHADOWS_OFF:
        shadow_SetShadowVisible(false);
        break;
    case SHADOWS_LOW:
        shadow_SetShadowVisible(true);
        shadow_SetShadowLowDetail(true);
        break;
    case SHADOWS_HIGH:
        shadow_SetShadowVisible(true);
        shadow_SetShadowLowDetail(false);
        break;
    default:
        break;
    }
}
