/*
 * Keeps the state of the one water surface and moves its tide and texture drift on by a time step.
 * The setters change the base level and the rates, and Water_Simulate turns them into the current
 * level and texture offset that the getters return. A new base level therefore shows in
 * GetWaterLevel only after the next step.
 */
#include "terrain/water.h"

#include "math3d/iir_filter.h"

#include <cmath>

namespace {

struct Water_State {
    float baseLevel = WATER_DEFAULT_LEVEL;
    float currentLevel = WATER_DEFAULT_LEVEL;
    float tidalRate = WATER_DEFAULT_TIDAL_RATE;
    float animRate = WATER_DEFAULT_ANIM_RATE;
    unsigned char alpha = WATER_DEFAULT_ALPHA;
    float textureOffset = 0.0f;
    LP_Filter_Class Water_Height_Level{WATER_FILTER_COEFFICIENT};
    LP_Filter_Class Water_UV_Anim{WATER_FILTER_COEFFICIENT};
};

Water_State Water;

float not_negative(float v) { return v < 0.0f ? 0.0f : v; }

}  // namespace

void SetWaterLevel(float level) { Water.baseLevel = not_negative(level); }
void SetWaterTidalRate(float rate) { Water.tidalRate = not_negative(rate); }
void SetWaterAnimRate(float rate) { Water.animRate = not_negative(rate); }
void SetWaterAlpha(int alpha) { Water.alpha = static_cast<unsigned char>(alpha & 0xFF); }
float GetWaterLevel() { return Water.currentLevel; }
float GetWaterBaseLevel() { return Water.baseLevel; }
float GetWaterTidalRate() { return Water.tidalRate; }
float GetWaterAnimRate() { return Water.animRate; }
int GetWaterAlpha() { return Water.alpha; }
float GetWaterTextureOffset() { return Water.textureOffset; }
void SetWaterTextureOffset(float offset) { Water.textureOffset = offset; }

void Water_Simulate(double dt)
{
    // Each filter is fed its own last output plus rate times dt, so it serves as a running phase.
    Water.Water_UV_Anim.Update(Water.Water_UV_Anim.Value() + Water.animRate * dt);
    Water.Water_Height_Level.Update(Water.Water_Height_Level.Value() + Water.tidalRate * dt);
    Water.textureOffset = static_cast<float>(Water.Water_UV_Anim.Value());
    // The phase is in radians: at a quarter turn with base level 9 the surface stands at 9.09.
    Water.currentLevel =
        Water.baseLevel + static_cast<float>(WATER_TIDE_AMPLITUDE * std::sin(Water.Water_Height_Level.Value()));
}

void Water_Initialize()
{
    // Replacing the whole struct also resets any field added later with a default initialiser.
    Water = Water_State();
}
