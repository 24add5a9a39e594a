// BOLT: an electric bolt between two points, made of jagged segments, that
// lives for a given time; and the settings record its drawing reads. So far
// a bolt keeps its end points, its jagged middle points and its life; it
// is not drawn yet. ROTATE_BOLT is a bolt that turns while it lives (the
// electric sphere's). Main thread only.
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
    // The same on a curve around a sphere: `deviation` is its radius.
    void GenerateSphericalBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                               float radius, float spacing, float renderRadius, float subVariation, int subdivisions,
                               float lifetime, float lifeVariation);
    // Ages the bolt; it ends when its life runs out.
    void Simulate(double dt);
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera);
    void Kill() { active = false; }

    static void RandomizeBoltData(BOLT_SETTINGS &settings, float jaggies);
    static void SetRenderProperties(BOLT_SETTINGS &settings, FACE_MATERIAL *material, float alpha, float start,
                                    float fade, float width);
    // The class-wide drawing settings every owner sets before it submits its
    // bolts: its table of 64 jitter offsets, material and texture rectangle.
    static void RandomizeBoltData(float *table, float scale);
    static void SetRenderProperties(float *table, FACE_MATERIAL *material, float u, float v, float du, float dv);

    bool active = false;
    float lifeLeft = 0;
    float renderRadius = 0;
    int pointCount = 0;
    Vector_3D_Class points[MAX_POINTS];
};

// A bolt that turns about three axes while it lives; its rates and end
// points are open to the holder.
class ROTATE_BOLT : public BOLT {
public:
    void GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                            float deviation, float spacing, float radius, float subVariation, int subdivisions,
                            float lifetime, float lifeVariation);
    void GenerateSphericalBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                               float radius, float spacing, float renderRadius, float subVariation, int subdivisions,
                               float lifetime, float lifeVariation);
    // Ages and turns the bolt in the holder's frame.
    void Simulate(Matrix_3D_Class &m, double dt);
    using BOLT::Simulate;

    Vector_3D_Class start{0, 0, 0}, end{0, 0, 0};
    float rotationRate[3] = {0, 0, 0};   // radians per second
};

// A random unit vector.
Vector_3D_Class CreateRandomVector();
