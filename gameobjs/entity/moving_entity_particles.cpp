// Moving_Entity_Class: the effect at a rolling vehicle's wheels or tracks:
// dust in the colour of the surface driven on (or rain or snow spray in
// that weather) while it goes faster than a quarter of its top speed, and a
// wake while it drives through shallow water.
#include "gameobjs/entity/moving_entity.h"

#include <cmath>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "dynamics/particles.h"
#include "gameobjs/world/configuration.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

bool Global_Lava_Mission = false;

namespace {

// Dust effects by the surface's dust kind; other kinds raise no dust.
const char *const WHEEL_DUST[2] = {"WHEEL_DUST0", "WHEEL_DUST1"};
constexpr int NO_DUST_KIND = 2;
// Deeper than this under the water surface, a vehicle leaves no wake.
constexpr double WAKE_DEPTH = 5.0;
constexpr double DUST_DROP = 0.3;   // the emitter below the vehicle's origin

int Start(const char *name, const Vector_3D_Class &at, float size, Hierarchy_Object_Class *parent, unsigned int colour)
{
    char text[16];
    snprintf(text, sizeof text, "%s", name);
    return psCreateParticleEffect(text, at, size, parent, Matrix_3D_Class(), 1, colour);
}

}   // namespace

void Moving_Entity_Class::KillMovementParticles()
{
    if (movementParticles)
        psStopParticleEffect(movementParticles);
    movementParticles = 0;
    movementSurface = nullptr;
}

void Moving_Entity_Class::CreateMovementParticles()
{
    if (!b_PARTICLES_VISIBLE || (Terrain && Terrain->IsSpaceTerrain()))
        return;
    CBrainContext *b = GetBrain();
    const double speed = std::fabs(usePathSpeed && b && b->path ? b->path->max_speed : GetGroundSpeed());
    const double waterLevel = GetWaterLevel();
    const bool inWater = Transform.p[1] < waterLevel;
    if (speed <= maxSpeed * 0.25 && !(inWater && speed > maxSpeed * 0.1)) {
        KillMovementParticles();
        return;
    }
    const float radius = static_cast<float>(Get_bSphere().radius);
    if (inWater) {
        if (Global_Lava_Mission)
            return;
        if (movementParticles && !movementParticlesInWater) {
            psStopParticleEffect(movementParticles);
            movementParticles = 0;
        }
        if (waterLevel - Transform.p[1] > WAKE_DEPTH) {
            if (movementParticles)
                psStopParticleEffect(movementParticles);
            movementParticles = 0;
            return;
        }
        movementParticlesInWater = true;
        if (movementParticles)
            return;
        movementParticles = Start("WHEEL_WATER", Vector_3D_Class(0, 0, 0), radius / 3, this, psPARTICLE_WHITE);
        return;
    }

    TSurfaceInfo *surface = Get_Surface_Info(Transform.p[0], Transform.p[2]);
    if (!movementParticlesInWater && surface == movementSurface)
        return;
    if (movementParticles)
        psStopParticleEffect(movementParticles);
    movementParticles = 0;
    movementSurface = surface;
    movementParticlesInWater = false;
    const int dustKind = surface ? surface->dustIndex : NO_DUST_KIND;
    const unsigned int dustColour = surface ? surface->dustColorWord : 0;

    const Vector_3D_Class below(0, -DUST_DROP, 0);
    switch (Global_Config ? Global_Config->GetWeatherState() : WEATHER_NONE) {
    case WEATHER_NONE:
        if (dustKind == 0 || dustKind == 1)
            movementParticles = Start(WHEEL_DUST[dustKind], below, radius, this, dustColour);
        break;
    case WEATHER_RAIN: movementParticles = Start("WHEEL_RAIN", below, radius, this, psPARTICLE_WHITE); break;
    case WEATHER_SNOW: movementParticles = Start("WHEEL_SNOW", below, radius, this, psPARTICLE_WHITE); break;
    default: break;
    }
}
