// BOLT: one jagged electric arc between two points. A cubic Bezier curve
// with jittered control points is split recursively into short curves with
// a random kink at each split, sampled into a polyline, displaced once more
// by the owner's table of 64 random offsets and drawn as a chain of
// textured quads. A bolt lives a short random time; its owner then
// regenerates it, so the arc flickers. ROTATE_BOLT adds a slow spin of the
// whole curve about the owner's origin.
// Owners (lightning, the electric sphere, fences) hold bolts by value and
// set the class-wide render properties just before they submit them.
// Main thread only: the render properties and the split state are shared.
#pragma once

#include <cstdint>

#include "gameobjs/curves.h"
#include "math3d/math3d.h"

class Camera_Class;
class FACE_MATERIAL;

// Entries of an owner's offset table.
constexpr int BOLT_OFFSET_TABLE_SIZE = 64;
// Points of the polyline a bolt is drawn from.
constexpr int BOLT_MAX_RENDER_POINTS = 256;
// Deepest split a 256-point polyline can hold; deeper requests are cut.
constexpr int BOLT_MAX_SUBDIVISIONS = 8;

class BOLT {
public:
    BOLT();
    BOLT(const BOLT &) = delete;
    BOLT &operator=(const BOLT &) = delete;

    // A new arc along the straight line, its inner control points moved by
    // random amounts along axis * axisScale; alive for lifetime + U *
    // lifeVariation seconds.
    void GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                            float axisScale, float pointSpacing, float width, float splitJitter, int subdivisions,
                            float lifetime, float lifeVariation);
    // The same with the inner control points on the sphere of `radius`
    // about the owner's origin.
    void GenerateSphericalBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                               float radius, float pointSpacing, float width, float splitJitter, int subdivisions,
                               float lifetime, float lifeVariation);
    // Moves a live bolt onto a new line, keeping its kinks.
    void MoveLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis);
    void Simulate(double dt);
    // The polyline in camera space; its point count, 0 when nothing is to
    // be drawn. Each call draws fresh kinks and moves the offset window.
    int GenerateRenderVertices(Matrix_3D_Class &toCamera, Vector_3D_Class *out, int maxPoints);
    void Submit_Geometry(Matrix_3D_Class &toCamera, Camera_Class &camera);
    // The strip's half-width offset: along one of the screen diagonals.
    Vector_3D_Class GetRadiusVector(const Vector_3D_Class &direction, float radius);

    static void SetRenderProperties(float *offsets, FACE_MATERIAL *material, float u, float v, float du, float dv);
    // Fills a 64-entry table with values in [-scale, scale).
    static void RandomizeBoltData(float *table, float scale);

    uint8_t alive;
    float life;
    float age;
    BezierCurveFast curve;
    int32_t unused;
    Vector_3D_Class axis;
    float pointSpacing;
    float width;
    float splitJitter;
    int32_t subdivisions;
    uint8_t seed;

    static float *m_Offset;
    static uint32_t m_RenderColor;
    static FACE_MATERIAL *m_Material;
    static float m_uv[4];   // umin, vmin, umax, vmax

protected:
    void Start_Life(float pointSpacing, float width, float splitJitter, int subdivisions, float lifetime,
                    float lifeVariation);
};

// A bolt that spins about the owner's origin while it lives.
class ROTATE_BOLT : public BOLT {
public:
    ROTATE_BOLT();

    void GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                            float axisScale, float pointSpacing, float width, float splitJitter, int subdivisions,
                            float lifetime, float lifeVariation);
    void GenerateSphericalBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &axis,
                               float radius, float pointSpacing, float width, float splitJitter, int subdivisions,
                               float lifetime, float lifeVariation);
    // Ages the bolt and turns its control points by dt times the rates.
    void Simulate(Matrix_3D_Class &ownerTransform, double dt);
    using BOLT::Simulate;

    Vector_3D_Class start, end;
    float rotationRate[3];   // radians per second
};

// The splitter's work record.
struct BOLT_RECURSIVE_STRUCT {
    BezierCurveFast curve;
    Vector_3D_Class *out;
    int capacity;   // points that may still be written
    int32_t depth;
    float jitter;
};

// A random direction of length 0.9999999 (zero only when all three draws
// hit the middle).
Vector_3D_Class CreateRandomVector();
// A displacement axis in the owner's frame: across the bolt from a to b
// and across the line of sight of the scene camera.
Vector_3D_Class Electric_calcOrthoVec(const Vector_3D_Class &a, const Vector_3D_Class &b,
                                      const Matrix_3D_Class &ownerTransform);
int recursiveSplitter(BOLT_RECURSIVE_STRUCT &r);
int PlotCurve(BOLT_RECURSIVE_STRUCT &r);
