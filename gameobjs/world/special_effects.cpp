/*
 * Copies the particle and shadow switches during static initialization, so that a reset can write
 * those values back later, and maps the two configured detail numbers onto the same switches. Some
 * detail values write only part of the switches, so the outcome also depends on what a reset or an
 * earlier call left in them.
 */
#include "gameobjs/world/special_effects.h"

#include "gameobjs/world/configuration.h"
#include "dynamics/particles.h"
#include "render/shadows.h"

namespace {

enum { SHADOWS_OFF = 0, SHADOWS_LOW = 2, SHADOWS_HIGH = 3 };
enum { PARTICLES_LOW = 0, PARTICLES_MEDIUM = 2 };
// Trail lengths of the low and medium particle details.
const float TRAIL_SCALE_LOW = 1000.0f;
const float TRAIL_SCALE_MEDIUM = 50.0f;
// The switches as the library was loaded with them (the modules give them
// as constants, set before any of this is read).
const unsigned char LOADED_PARTICLES_VISIBLE = b_PARTICLES_VISIBLE;
const float LOADED_TRAIL_SCALE = psPARTICLE::TRAIL_SCALE;
const bool LOADED_SHADOWS_VISIBLE = b_SHADOWS_VISIBLE;
const bool LOADED_SHADOWS_LOW_DETAIL = b_SHADOWS_LOW_DETAIL;

} // namespace

void Reset_Special_Effects()
{
    b_PARTICLES_VISIBLE = LOADED_PARTICLES_VISIBLE;
    psPARTICLE::TRAIL_SCALE = LOADED_TRAIL_SCALE;
    shadow_SetShadowVisible(LOADED_SHADOWS_VISIBLE);
    shadow_SetShadowLowDetail(LOADED_SHADOWS_LOW_DETAIL);
}

void ConfigureSpecialEffects()
{
    // Without a configuration every switch keeps its current value.
    if (!Global_Config)
        return;
    switch (Global_Config->GetParticleDetail()) {
    case PARTICLES_LOW:
        b_PARTICLES_VISIBLE = false;
        psPARTICLE::TRAIL_SCALE = TRAIL_SCALE_LOW;
        break;
    case PARTICLES_MEDIUM:
        b_PARTICLES_VISIBLE = true;
        psPARTICLE::TRAIL_SCALE = TRAIL_SCALE_MEDIUM;
        break;
    default:
        // The trail scale is not written here: after a reset it is the loaded one, but straight
        // after detail 2 it would still be 50.
        b_PARTICLES_VISIBLE = true;
        break;
    }
    switch (Global_Config->GetShadowDetail()) {
    case SHADOWS_OFF:
        // The low-detail switch keeps its former value; both cases that show shadows set it
        // themselves.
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
