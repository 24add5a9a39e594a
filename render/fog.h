// FOG: the fog setting a camera holds (distances, strength, colour), and the
// shared per-distance fog table that the last SetFog of any camera fills.
// Main thread.
#pragma once

#include <cstdint>

struct FOG {
    float Fog_Min;         // distance where fog begins
    float Fog_Max;         // distance where fog is complete
    float Fog_Intensity;   // strength at Fog_Max (1 = opaque)
    float Fog_Slope;       // Fog_Intensity / (Fog_Max - Fog_Min), written by SetFog
    uint8_t Fog_Red, Fog_Green, Fog_Blue, Fog_Alpha;
};
static_assert(sizeof(FOG) == 20, "the fog record is 20 bytes");

constexpr int FOG_TABLE_SIZE = 1024;
// Entries SetFog fills; the rest keep their values.
constexpr int FOG_TABLE_FILLED = 512;

// Top byte of entry i: the fog factor for distance i (255 none, 0 full).
extern uint32_t FogTable[FOG_TABLE_SIZE];
// Per-vertex fog (the fog factor in each vertex's alpha, from the "vertex"
// flag), and world-distance OpenGL fog; both off until the configuration
// asks.
extern bool VertexFog;
extern bool WFog;
