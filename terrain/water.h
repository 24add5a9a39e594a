// The mission's water: one surface at one height over the whole map. The
// world file sets its base level, the rates of its tide and of its texture's
// drift, and its opacity; each frame the terrain's Simulate lets the surface
// bob 9 centimetres around the base level and drifts the texture. The values
// live as long as the program and are shared by every terrain. Main thread.
#pragma once

constexpr float WATER_DEFAULT_LEVEL = 9.0f;
constexpr float WATER_DEFAULT_TIDAL_RATE = 10.0f;
constexpr float WATER_DEFAULT_ANIM_RATE = 0.2f;
constexpr double WATER_TIDE_AMPLITUDE = 0.09;
constexpr int WATER_DEFAULT_ALPHA = 192;
// The coefficient of the two smoothing filters that carry the tide's phase
// and the texture drift.
constexpr double WATER_FILTER_COEFFICIENT = 0.1;

// Base level, rates: a negative value counts as 0. Alpha: the low 8 bits.
void SetWaterLevel(float level);
void SetWaterTidalRate(float rate);
void SetWaterAnimRate(float rate);
void SetWaterAlpha(int alpha);
// The current, tide-animated level.
float GetWaterLevel();
float GetWaterBaseLevel();
float GetWaterTidalRate();
float GetWaterAnimRate();
int GetWaterAlpha();
// Added to the water square's texture coordinates.
float GetWaterTextureOffset();
void SetWaterTextureOffset(float offset);

// One step of the tide and the drift (the terrain's Simulate).
void Water_Simulate(double dt);
// Program start-up: the current level to the base level, both filters
// cleared, every value at its default.
void Water_Initialize();
