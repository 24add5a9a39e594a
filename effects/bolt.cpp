#include "effects/bolt.h"

#include <cmath>
#include <cstdlib>

namespace {

// Uniform in -1 .. 1.
float Signed_Random()
{
    return static_cast<float>(rand()) / RAND_MAX * 2.0f - 1.0f;
}

}   // namespace

void BOLT::GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &across,
                              float deviation, float spacing, float radius, float subVariation, int subdivisions,
                              float lifetime, float lifeVariation)
{
    const Vector_3D_Class span = end - start;
    const double length = std::sqrt(span.Dot_Product(span));
    int segments = spacing > 0 ? static_cast<int>(length / spacing) + 1 : 1;
    for (int i = 0; i < subdivisions && segments * 2 < MAX_POINTS; ++i)
        segments *= 2;
    if (segments >= MAX_POINTS)
        segments = MAX_POINTS - 1;
    pointCount = segments + 1;
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments;
        Vector_3D_Class p = start + t * span;
        if (i > 0 && i < segments) {
            const double bend = (deviation + subVariation) * length / segments * Signed_Random();
            p = p + bend * across;
        }
        points[i] = p;
    }
    renderRadius = radius;
    lifeLeft = lifetime + lifeVariation * Signed_Random();
    active = lifeLeft > 0;
}

void BOLT::Simulate(double dt)
{
    if (!active)
        return;
    lifeLeft -= static_cast<float>(dt);
    if (lifeLeft <= 0)
        active = false;
}

void BOLT::Submit_Geometry(Matrix_3D_Class &, Camera_Class &) {}

void BOLT::RandomizeBoltData(BOLT_SETTINGS &settings, float jaggies)
{
    settings.jaggies = jaggies * (0.5f + 0.5f * (Signed_Random() + 1.0f) * 0.5f);
}

void BOLT::SetRenderProperties(BOLT_SETTINGS &settings, FACE_MATERIAL *material, float alpha, float start, float fade,
                               float width)
{
    settings.material = material;
    settings.alpha = alpha;
    settings.start = start;
    settings.fade = fade;
    settings.width = width;
}

void BOLT::GenerateSphericalBolt(const Vector_3D_Class &, const Vector_3D_Class &, const Vector_3D_Class &, float,
                                 float, float, float, int, float, float)
{}
void BOLT::RandomizeBoltData(float *, float) {}
void BOLT::SetRenderProperties(float *, FACE_MATERIAL *, float, float, float, float) {}

void ROTATE_BOLT::GenerateLinearBolt(const Vector_3D_Class &, const Vector_3D_Class &, const Vector_3D_Class &, float,
                                     float, float, float, int, float, float)
{}
void ROTATE_BOLT::GenerateSphericalBolt(const Vector_3D_Class &, const Vector_3D_Class &, const Vector_3D_Class &,
                                        float, float, float, float, int, float, float)
{}
void ROTATE_BOLT::Simulate(Matrix_3D_Class &, double) {}

Vector_3D_Class CreateRandomVector()
{
    return Vector_3D_Class(0, 0, 0);
}
