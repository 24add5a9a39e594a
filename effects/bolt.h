// BOLT: an electric bolt between two points, made of jagged segments, that
// lives for a given time; and the settings record its drawing reads. So far
// a bolt keeps its end points, its jagged middle points and its life; it
// is not drawn yet. Main thread only.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"

class Camera_Class;
struct FACE_MATERIAL;

struct BOLT_SETTINGS {
    float jaggies = 0;   // the randomised share of a segment's sideways offset
    FACE_MATERIAL *material = nullptr;
    float alpha = 0, start = 0, fade = 0, width = 0;
};

class BOLT {
public:
    static constexpr int MAX_POINTS = 64;

    // A new bolt from start to end, bending along `across` (normalised) by
    // up to `deviation` of its length; `spacing` metres per segment at most
    // (before `subdivisions` halvings), alive for lifetime +- variation
    // seconds. The bolt becomes active.
    void GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &across,
                            float deviation, float spacing, float radius, float subVariation, int subdivisions,
                            float lifetime, float lifeVariation);
    // Ages the bolt; it ends when its life runs out.
    void Simulate(double dt);
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera);
    void Kill() { active = false; }

    static void RandomizeBoltData(BOLT_SETTINGS &settings, float jaggies);
    static void SetRenderProperties(BOLT_SETTINGS &settings, FACE_MATERIAL *material, float alpha, float start,
                                    float fade, float width);

    bool active = false;
    float lifeLeft = 0;
    float renderRadius = 0;
    int pointCount = 0;
    Vector_3D_Class points[MAX_POINTS];
};
