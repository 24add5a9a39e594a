// Small helpers the scene effects share: uniform random values from the
// effects' own stream scaled by 2^-31, so that a seeded run repeats every
// bolt, raindrop and strike (each draw takes one Effect_Random(); the order
// of draws belongs to each algorithm), a single point through a transform,
// and the corner of a polygon handed to the camera.
// Main thread only (the stream has one state).
#pragma once

#include <cstdint>

#include "math3d/d3dtlvertex.h"
#include "math3d/math3d.h"
#include "util/sim_random.h"

// Effect_Random() / 2^31 as the effects write it.
constexpr float EFFECT_RAND_SCALE = 4.656613e-10f;

// A value in [0, 1).
inline float Effect_Random_Unit()
{
    return static_cast<float>(Effect_Random()) * EFFECT_RAND_SCALE;
}

// A value in [-1, 1).
inline float Effect_Random_Signed()
{
    return static_cast<float>((2.0 * Effect_Random() - 2147483647.0) * EFFECT_RAND_SCALE);
}

// v.R + p.
inline Vector_3D_Class Transformed_Point(const Matrix_3D_Class &m, const Vector_3D_Class &v)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &v, 1);
    return out;
}

// One corner at (x, y, z) (camera or screen space), with its colours and
// texture coordinates.
inline void Fill_Effect_Vertex(_D3DTLVERTEX &v, double x, double y, double z, uint32_t colour, uint32_t specular,
                               float u, float tv)
{
    v.sx = static_cast<float>(x);
    v.sy = static_cast<float>(y);
    v.sz = static_cast<float>(z);
    v.color = colour;
    v.specular = specular;
    v.tu = u;
    v.tv = tv;
    v.tw = 0;
    v.rhw = 1;
}
