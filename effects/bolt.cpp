/*
 * Generates, ages and draws flickering electric arcs. Generating a bolt fixes its curve, lifetime
 * and seed; simulating it ages it until alive drops to 0. Submit_Geometry takes the curve to
 * camera space, lets recursiveSplitter and PlotCurve turn it into points, and draws a quad between
 * neighbouring points. The render properties, split axis, point density and point buffer are
 * shared by all bolts, so one bolt's drawing must finish before the next begins.
 */
#include "effects/bolt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/effect_util.h"
#include "effects/electric_sphere.h"
#include "gameobjs/world/world.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "util/sim_random.h"

float *BOLT::m_Offset = nullptr;
uint32_t BOLT::m_RenderColor = 0xffffffff;
FACE_MATERIAL *BOLT::m_Material = nullptr;
float BOLT::m_uv[4] = {0, 0, 0, 0};

namespace {

constexpr uint32_t BOLT_SPECULAR = 0xff000000;
constexpr unsigned BOLT_RENDER_FLAGS = 1045;
constexpr double BOLT_DIAGONAL = 0.707;
// Effect_Random() around its middle, for directions and spin rates.
constexpr double BOLT_RAND_MIDDLE = 1073741823.0;
constexpr double BOLT_HALF_RAND_RANGE = 1073741824.0;   // 2^30
constexpr double BOLT_TWO_PI = 6.283185307179586;

// The split axis and the points per unit of the bolt being drawn.
Vector_3D_Class Split_Axis(0, 0, 0);
float Points_Per_Unit = 1.0f;

// The polyline of the bolt being drawn.
Vector_3D_Class Render_Points[BOLT_MAX_RENDER_POINTS];

// v at the given length; a zero vector stays zero.
Vector_3D_Class Scaled_To(const Vector_3D_Class &v, double length)
{
    const double mag = v.Mag();
    return mag > 0 ? (length / mag) * v : v;
}

// Maps one draw to -range up to just under range before the final scale: a draw of 0 gives -range,
// 2^30 gives 0.
float Spin_Rate(double range)
{
    return static_cast<float>((Effect_Random() - BOLT_HALF_RAND_RANGE) * range / BOLT_HALF_RAND_RANGE * ELECSPHERE_ROTATION_SCALE);
}

}   // namespace

BOLT::BOLT()
    : alive(0), life(-1.0f), age(0), unused(0), axis(0, 0, 0), pointSpacing(0), width(0), splitJitter(0),
      subdivisions(0), seed(0)
{}

// The lifetime takes its random draw before the seed; swapping them would give a seeded run
// different bolts.
void BOLT::Start_Life(float spacing, float stripWidth, float jitter, int depth, float lifetime, float lifeVariation)
{
    alive = 1;
    life = lifetime + Effect_Random_Unit() * lifeVariation;
    age = 0;
    pointSpacing = spacing;
    width = stripWidth;
    splitJitter = jitter;
    subdivisions = depth;
    seed = static_cast<uint8_t>(Effect_Random() & 0xff);
    unused = 0;
}

void BOLT::GenerateLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end,
                              const Vector_3D_Class &newAxis, float axisScale, float spacing, float stripWidth,
                              float jitter, int depth, float lifetime, float lifeVariation)
{
    Start_Life(spacing, stripWidth, jitter, depth, lifetime, lifeVariation);
    axis = newAxis;
    BezierJitterAxis = static_cast<double>(axisScale) * newAxis;
    curve.Set_End_Points(start, end);
}

void BOLT::GenerateSphericalBolt(const Vector_3D_Class &start, const Vector_3D_Class &end,
                                 const Vector_3D_Class &newAxis, float radius, float spacing, float stripWidth,
                                 float jitter, int depth, float lifetime, float lifeVariation)
{
    Start_Life(spacing, stripWidth, jitter, depth, lifetime, lifeVariation);
    axis = newAxis;
    const Vector_3D_Class d = end - start;
    curve.m_Points[0] = start;
    // The push by newAxis picks the side the arc bulges to. From (2, 0, 0) to (-2, 0, 0) with axis
    // (0, 1, 0) and radius 2, the first inner point is (1, 1, 0), scaled to about (1.41, 1.41, 0).
    // Without the push both inner points would stay on the straight line.
    curve.m_Points[1] = Scaled_To(start + 0.25 * d + newAxis, radius);
    curve.m_Points[2] = Scaled_To(start + 0.75 * d + newAxis, radius);
    curve.m_Points[3] = end;
}

void BOLT::MoveLinearBolt(const Vector_3D_Class &start, const Vector_3D_Class &end, const Vector_3D_Class &newAxis)
{
    Vector_3D_Class *p = curve.m_Points;
    // Measured against the old axis, so this must come before axis is replaced. With unit axes, an
    // inner point 2 units out along the old axis lands 2 units out along the new one.
    const double k1 = (p[1] - p[0]).Dot_Product(axis);
    const double k2 = (p[2] - p[0]).Dot_Product(axis);
    axis = newAxis;
    const Vector_3D_Class line = end - start;
    p[0] = start;
    p[1] = start + (1.0 / 3.0) * line + k1 * newAxis;
    p[2] = start + (2.0 / 3.0) * line + k2 * newAxis;
    p[3] = end;
}

void BOLT::Simulate(double dt)
{
    age += static_cast<float>(dt);
    if (age > life)
        alive = 0;
}

int BOLT::GenerateRenderVertices(Matrix_3D_Class &toCamera, Vector_3D_Class *out, int maxPoints)
{
    Points_Per_Unit = 1.0f / pointSpacing;
    BOLT_RECURSIVE_STRUCT r;
    for (int i = 0; i < BezierCurve::POINTS; ++i)
        r.curve.m_Points[i] = Transformed_Point(toCamera, curve.m_Points[i]);
    Split_Axis = axis;
    r.out = out;
    r.capacity = maxPoints;
    // Every leaf writes at least one point while the room halves at each
    // level: deeper splits than the polyline holds would write past it.
    r.depth = std::min<int32_t>(subdivisions, BOLT_MAX_SUBDIVISIONS);
    r.jitter = splitJitter;
    const int n = recursiveSplitter(r);
    if (n < 1 || n > maxPoints)
        return 0;
    if (m_Offset)
        for (int k = 1; k <= n - 2; ++k)
            out[k] += static_cast<double>(m_Offset[(seed + k) & (BOLT_OFFSET_TABLE_SIZE - 1)]) * axis;
    // The byte wraps from 254 to 0 without a jump in the window, because 256 is a multiple of the
    // table's 64 entries.
    seed = static_cast<uint8_t>(seed + 2);
    return n;
}

Vector_3D_Class BOLT::GetRadiusVector(const Vector_3D_Class &direction, float radius)
{
    // Picks the diagonal lying more across the bolt: direction (1, 1) gets (-0.707, 0.707) and (1,
    // -1) gets (0.707, 0.707), times radius. A level or upright bolt has product 0 and takes the
    // first.
    if (direction.x * direction.y >= 0)
        return Vector_3D_Class(-BOLT_DIAGONAL * radius, BOLT_DIAGONAL * radius, 0);
    return Vector_3D_Class(BOLT_DIAGONAL * radius, BOLT_DIAGONAL * radius, 0);
}

void BOLT::Submit_Geometry(Matrix_3D_Class &toCamera, Camera_Class &camera)
{
    const uint32_t colour = m_RenderColor;
    const Vector_3D_Class dir = Transformed_Point(toCamera, curve.m_Points[3]) - Transformed_Point(toCamera, curve.m_Points[0]);
    const Vector_3D_Class o = GetRadiusVector(dir, width);
    const int n = GenerateRenderVertices(toCamera, Render_Points, BOLT_MAX_RENDER_POINTS);
    camera.Reserve_Polygon(m_Material, BOLT_RENDER_FLAGS);
    // Neighbouring quads share the corners at their common point, so the strip has no gaps. Fewer
    // than two points draw nothing.
    for (int k = 0; k + 1 < n; ++k) {
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
        if (!v)
            return;
        const Vector_3D_Class corners[4] = {Render_Points[k] + o, Render_Points[k] - o, Render_Points[k + 1] - o,
                                            Render_Points[k + 1] + o};
        const float u[4] = {m_uv[0], m_uv[2], m_uv[2], m_uv[0]};
        const float tv[4] = {m_uv[1], m_uv[1], m_uv[3], m_uv[3]};
        for (int i = 0; i < 4; ++i)
            Fill_Effect_Vertex(v[i], corners[i].x, corners[i].y, corners[i].z, colour, BOLT_SPECULAR, u[i], tv[i]);
        camera.Check_In_Polygon(4, 0, 1);
    }
}

void BOLT::SetRenderProperties(float *offsets, FACE_MATERIAL *material, float u, float v, float du, float dv)
{
    // Only the pointers are kept, so table and material must outlive the drawing that uses them. A
    // null table leaves the polyline undisplaced.
    m_Offset = offsets;
    m_RenderColor = 0xffffffff;
    m_Material = material;
    m_uv[0] = u;
    m_uv[1] = v;
    m_uv[2] = u + du;
    m_uv[3] = v + dv;
}

void BOLT::RandomizeBoltData(float *table, float scale)
{
    for (int i = 0; i < BOLT_OFFSET_TABLE_SIZE; ++i)
        table[i] = Effect_Random_Signed() * scale;
}

ROTATE_BOLT::ROTATE_BOLT() : start(0, 0, 0), end(0, 0, 0), rotationRate{0, 0, 0} {}

void ROTATE_BOLT::GenerateLinearBolt(const Vector_3D_Class &from, const Vector_3D_Class &to,
                                     const Vector_3D_Class &newAxis, float axisScale, float spacing,
                                     float stripWidth, float jitter, int depth, float lifetime, float lifeVariation)
{
    BOLT::GenerateLinearBolt(from, to, newAxis, axisScale, spacing, stripWidth, jitter, depth, lifetime,
                             lifeVariation);
    start = from;
    end = to;
    for (float &rate : rotationRate)
        rate = Spin_Rate(1.0);
}

void ROTATE_BOLT::GenerateSphericalBolt(const Vector_3D_Class &from, const Vector_3D_Class &to,
                                        const Vector_3D_Class &newAxis, float radius, float spacing,
                                        float stripWidth, float jitter, int depth, float lifetime,
                                        float lifeVariation)
{
    BOLT::GenerateSphericalBolt(from, to, newAxis, radius, spacing, stripWidth, jitter, depth, lifetime,
                                lifeVariation);
    start = from;
    end = to;
    for (float &rate : rotationRate)
        rate = Spin_Rate(BOLT_TWO_PI);
}

void ROTATE_BOLT::Simulate(Matrix_3D_Class &, double dt)
{
    BOLT::Simulate(dt);
    // The matrix takes yaw, pitch and roll in that order, so rate 1 (y) precedes rate 0 (x). The
    // curve's ends turn too, while start and end keep the generated positions.
    const Matrix_3D_Class spin(dt * rotationRate[1], dt * rotationRate[0], dt * rotationRate[2],
                               Vector_3D_Class(0, 0, 0));
    for (Vector_3D_Class &p : curve.m_Points)
        p = spin.Rotate_Vector(p);
}

Vector_3D_Class CreateRandomVector()
{
    // Separate statements fix the order of the draws; as arguments of one constructor call their
    // order would be unspecified in C++.
    const double x = Effect_Random() - BOLT_RAND_MIDDLE;
    const double y = Effect_Random() - BOLT_RAND_MIDDLE;
    const double z = Effect_Random() - BOLT_RAND_MIDDLE;
    Vector_3D_Class v(x, y, z);
    v.Normalize();
    return v;
}

Vector_3D_Class Electric_calcOrthoVec(const Vector_3D_Class &a, const Vector_3D_Class &b,
                                      const Matrix_3D_Class &ownerTransform)
{
    const Vector_3D_Class d = ownerTransform.Rotate_Vector(b - a);
    const Vector_3D_Class forward(0, 0, -1);
    // Without a scene camera (tools, tests) the view is the identity.
    const Vector_3D_Class view = Global_Camera ? Global_Camera->Get_Transform().Unrotate_Vector(forward) : forward;
    // Here * is the cross product: a bolt along (1, 0, 0) viewed along (0, 0, -1) gives (0, 1, 0).
    // A bolt that is very short or points almost at the viewer leaves too little to normalize, so
    // world up is used.
    Vector_3D_Class n = d * view;
    if (n.Mag() > 0.01)
        n.Normalize();
    else
        n = Vector_3D_Class(0, 1, 0);
    return ownerTransform.Unrotate_Vector(n);
}

int PlotCurve(BOLT_RECURSIVE_STRUCT &r)
{
    if (r.capacity < 1)
        return 0;
    const double segs = r.curve.HullMag() * Points_Per_Unit;
    // The comparison in double comes before the cast, so a huge length takes the capacity instead
    // of overflowing int. A hull length of 3 at 2 points per unit gives count 7.
    int count = segs + 1 < r.capacity ? static_cast<int>(segs) + 1 : r.capacity;
    r.out[0] = r.curve.m_Points[0];
    if (count < 2)
        return 1;
    // The curve's end is left for the next curve to write as its first point, which avoids a
    // doubled joint. Count 7 gives points at t = 0 and j / 6.0001 for j = 1 to 5, and returns 6.
    const double step = 1.0 / (count - 0.9999);
    for (int j = 1; j <= count - 2; ++j)
        r.out[j] = r.curve.Q(j * step);
    return count - 1;
}

int recursiveSplitter(BOLT_RECURSIVE_STRUCT &r)
{
    if (r.depth == 0)
        return PlotCurve(r);
    if (r.depth < 0)
        return 0;
    BOLT_RECURSIVE_STRUCT left, right;
    r.curve.BinarySubdivide(left.curve, right.curve);
    // k is -1, 0 or 1 with odds 1 : 2 : 1, so about half the splits add no kink. The two control
    // points move in opposite directions, which keeps their midpoint in place.
    const int k = (Effect_Random() & 1) + (Effect_Random() & 1) - 1;
    const Vector_3D_Class d = static_cast<double>(k * r.jitter) * Split_Axis;
    left.curve.m_Points[2] += d;
    right.curve.m_Points[1] = right.curve.m_Points[1] - d;

    left.out = r.out;
    // The left part may use half the room; the right part gets whatever is left, directly after
    // the left's points. From 256 points, eight levels leave the leftmost leaf room for exactly
    // one.
    left.capacity = r.capacity / 2;
    left.depth = r.depth - 1;
    left.jitter = r.jitter * 0.9f;
    const int nL = recursiveSplitter(left);
    if (nL < 0)
        return 0;
    right.out = r.out + nL;
    right.capacity = r.capacity - nL;
    right.depth = r.depth - 1;
    right.jitter = r.jitter * 0.9f;
    return nL + recursiveSplitter(right);
}
