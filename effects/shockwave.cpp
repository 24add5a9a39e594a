/*
 * Grows flat rings outwards from a point, draws them as strips of quads and tests objects against
 * them. PostSimulate counts down each ring's delay, grows the rings that are due and picks their
 * level of detail. Submit_Geometry then has SetRings rebuild the points and Draw_Ring turn them
 * into polygons. Growth waits for the first Submit_Geometry call, which drawCount records. The
 * points array is scratch space: it holds local positions after SetRings and camera positions
 * after Draw_Ring.
 */
#include "effects/shockwave.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_material.h"
#include "effects/effect_util.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "terrain/terrain.h"

tag_ring_specs DefaultShockWave = {};

namespace {

constexpr int RING_LODS = 3;
constexpr int RING_CIRCLE_SIZE[RING_LODS] = {8, 16, 32};
constexpr double RING_LOD_RADII[RING_LODS - 1] = {8.0, 16.0};
constexpr double RING_MIN_RADIUS = 0.01;
constexpr double RING_LONGEST_STEP = 0.11;
constexpr double RING_GIVE_UP_DELAY = -60.0;
// Spin faster than a quarter turn a second is damped.
constexpr double RING_DAMPED_SPIN = 0.7853981625;
constexpr unsigned RING_PLAIN_FLAGS = 20;
constexpr uint32_t RING_SPECULAR = 0xff000000;
constexpr double RING_TWO_PI = 6.283185307179586;

// Each circle of N points (cos, 0, sin), stored twice in a row so that the
// inner circle reads the same table on.
struct Circle_Tables {
    Vector_3D_Class points[RING_LODS][2 * 32];
    Circle_Tables()
    {
        for (int lod = 0; lod < RING_LODS; ++lod) {
            const int n = RING_CIRCLE_SIZE[lod];
            for (int i = 0; i < 2 * n; ++i) {
                const double a = RING_TWO_PI * (i % n) / n;
                points[lod][i] = Vector_3D_Class(std::cos(a), 0, std::sin(a));
            }
        }
    }
};

const Circle_Tables &Circles()
{
    // Built on the first call and shared by all shockwaves from then on.
    static const Circle_Tables tables;
    return tables;
}

// Looks at the radius only, so a ring still waiting out its delay counts as active and keeps the
// shockwave alive.
bool Ring_Active(const tag_ring_specs &r)
{
    return r.radius > RING_MIN_RADIUS && r.radius <= r.maxRadius;
}

bool Ring_Growing(const tag_ring_specs &r)
{
    return r.radius >= RING_MIN_RADIUS && r.radius <= r.maxRadius;
}

int Circle_Size(const tag_ring_specs &r)
{
    // The clamp keeps a level copied in from a caller's specs inside the tables.
    return RING_CIRCLE_SIZE[std::min(std::max(r.lod, 0), RING_LODS - 1)];
}

}   // namespace

void InitShockwave()
{
    tag_ring_specs &r = DefaultShockWave;
    tag_ring_specs fresh{};
    for (Vector_3D_Class &p : fresh.points)   // the vector leaves itself uninitialised
        p = Vector_3D_Class(0, 0, 0);
    r = fresh;
    r.lod = 0;
    r.radius = 1.0;
    r.width = 2.0;
    r.endWidth = 8.0;
    r.startWidth = 2.0;
    r.speed = 50.0;
    r.startSpeed = 50.0;
    r.endSpeed = 12.0;
    r.maxRadius = 60.0;
    r.startHeight = 1.2;
    r.endHeight = 0.2;
    r.textureName = EFFECT_TEXTURE;
    // This reference belongs to the default ring until ReleaseShockwave. A second call here would
    // overwrite the pointer without releasing it, so pair the two.
    r.material = Make_Effect_Material(EFFECT_TEXTURE);
    r.renderFlags = 1045;
    r.u = 0.0f;
    r.v = 0.875f;
    r.du = 0.5f;
    r.dv = 0.125f;
    r.unusedSize[0] = 64.0f;
    r.unusedSize[1] = 16.0f;
    r.red = r.green = r.blue = 20;
    r.alpha = 80;
    r.unusedByte = 80;
    r.alphaSteps = 0;
    r.conformToFloor = 1;
    r.fade = 1;
    r.clearInnerEdge = 0;
}

void ReleaseShockwave()
{
    if (DefaultShockWave.material)
        DefaultShockWave.material->Release();
    DefaultShockWave.material = nullptr;
}

// The source must hold at least as many rings as are kept: count, limited to 0 through
// SHOCKWAVE_MAX_RINGS.
CShockwave::CShockwave(char *name, Matrix_3D_Class transform, int count, tag_ring_specs *source)
    : Hierarchy_Object_Class(name), ringCount(std::min(std::max(count, 0), SHOCKWAVE_MAX_RINGS)), drawCount(0),
      rings{}
{
    Transform = transform;
    for (int i = 0; i < ringCount; ++i) {
        rings[i] = source[i];
        // The copied pointer carries no reference for this object, so the ring gets a material of
        // its own, or null for plain drawing when it has no texture name.
        rings[i].material = rings[i].textureName ? Make_Effect_Material(rings[i].textureName) : nullptr;
    }
    SetLods();
}

CShockwave::CShockwave(char *name, Matrix_3D_Class transform)
    : Hierarchy_Object_Class(name), ringCount(1), drawCount(0), rings{}
{
    Transform = transform;
    rings[0] = DefaultShockWave;
    // The material is shared with the default ring; the extra reference balances the release in
    // the destructor.
    if (rings[0].material)
        rings[0].material->Add_Ref();
    SetLods();
}

CShockwave::~CShockwave()
{
    for (int i = 0; i < ringCount; ++i)
        if (rings[i].material)
            rings[i].material->Release();
}

void CShockwave::SetLods()
{
    for (int i = 0; i < ringCount; ++i) {
        int lod = 0;
        // Adds one for each limit the radius has passed: 8 gives level 0, 16 gives level 1 and 20
        // gives level 2, which is 32 points.
        for (double r : RING_LOD_RADII)
            lod += r < rings[i].radius;
        rings[i].lod = lod;
    }
}

// Callers check Ring_Growing first, which guarantees a maxRadius above zero for the division.
void CShockwave::Grow_Ring(tag_ring_specs &r, double dt)
{
    r.radius += r.speed * dt;
    // Width and next speed follow the share of the way covered. For the default ring at radius 30
    // of 60 this is 0.5, so the width is 5 and the speed 31.
    const double f = r.radius / r.maxRadius;
    r.spinAngle[0] += r.spinRate[0] * dt;
    r.spinAngle[1] += r.spinRate[1] * dt;
    r.width = r.startWidth + (r.endWidth - r.startWidth) * f;
    r.spinAngle[2] += r.spinRate[2] * dt;
    r.speed = r.startSpeed + (r.endSpeed - r.startSpeed) * f;
    for (int a = 0; a < 3; ++a)
        if (r.spinRate[a] > RING_DAMPED_SPIN)
            r.spinRate[a] = r.spinDamping[a] * dt * r.spinRate[a];
}

void CShockwave::PostSimulate(double dt)
{
    // Limits the jump after a long frame: the default ring at speed 50 moves at most 5.5 units in
    // one step.
    dt = std::min(dt, RING_LONGEST_STEP);
    if (!IsAlive())
        return;
    bool active = false;
    for (int i = 0; i < ringCount; ++i)
        active = active || Ring_Active(rings[i]);
    if (!active) {
        InstantDeath();
        return;
    }
    for (int i = 0; i < ringCount; ++i) {
        tag_ring_specs &r = rings[i];
        // Delays run down even before the first draw, so a ring may be due by the time growth is
        // allowed.
        r.delay -= dt;
        // Ends a shockwave that was never submitted, whose rings would otherwise stay small and
        // active for good. One ring this far past its start ends them all.
        if (r.delay < RING_GIVE_UP_DELAY) {
            InstantDeath();
            return;
        }
        if (r.delay <= 0 && drawCount > 0 && Ring_Growing(r))
            Grow_Ring(r, dt);
    }
    // Runs after the growth so that the next SetRings and Draw_Ring agree on a point count that
    // fits the new radius.
    SetLods();
}

// Writes the outer circle to the first n points and the inner circle to the next n. It starts from
// the unit circle each time because Draw_Ring overwrites the points.
void CShockwave::SetRings()
{
    const Circle_Tables &circles = Circles();
    for (int i = 0; i < ringCount; ++i) {
        tag_ring_specs &r = rings[i];
        const int n = Circle_Size(r);
        const Vector_3D_Class *circle = circles.points[std::min(std::max(r.lod, 0), RING_LODS - 1)];
        // The inner edge's height moves from startHeight to endHeight as the ring grows: the
        // default ring at half its radius has 0.2 + 1.0 * 0.5 = 0.7.
        const double h = r.endHeight + (r.startHeight - r.endHeight) * (1.0 - r.radius / r.maxRadius);
        for (int k = 0; k < 2 * n; ++k)
            r.points[k] = (k < n ? r.radius : r.radius - r.width) * circle[k];
        if (r.conformToFloor == 1) {
            for (int k = 0; k < n; ++k) {
                const Vector_3D_Class world = Transformed_Point(Transform, r.points[k]);
                Plane_Class plane;
                // The floor is looked up under the outer point only and made relative to the
                // centre's height; the matching inner point reuses it and adds h.
                r.points[k].y = FindFloor_Ex(world.x, world.y, world.z, plane) - Transform.p[1];
                r.points[n + k].y = h + r.points[k].y;
            }
        } else {
            const Matrix_3D_Class spin(r.spinAngle[1], r.spinAngle[0], r.spinAngle[2], Vector_3D_Class(0, 0, 0));
            for (int k = 0; k < 2 * n; ++k) {
                // The inner edge is raised before the rotation, so the raised edge tilts with the
                // ring.
                if (k >= n)
                    r.points[k].y += h;
                r.points[k] = spin.Rotate_Vector(r.points[k]);
            }
        }
    }
}

void CShockwave::Draw_Ring(tag_ring_specs &r, const Matrix_3D_Class &toCamera, Camera_Class &camera)
{
    const int n = Circle_Size(r);
    // Transforms in place, so a ring can be drawn only once per SetRings call.
    toCamera.Vector_Transform(r.points, r.points, 2 * n);
    const double fade = r.fade ? 1.0 - r.radius / r.maxRadius : 1.0;
    const int a0 = static_cast<int>(r.alpha * fade);
    // With 32 points, alphaSteps 4 and a0 80, the step is 80 / 8 = 10 per quad. The inner maximum
    // prevents a division by zero when alphaSteps exceeds the point count.
    const int step = r.alphaSteps < 1 ? 0 : a0 / std::max(1, n / r.alphaSteps);
    const uint32_t red = r.fade ? static_cast<uint32_t>(r.red * fade) : r.red;
    const uint32_t green = r.fade ? static_cast<uint32_t>(r.green * fade) : r.green;
    const uint32_t blue = r.fade ? static_cast<uint32_t>(r.blue * fade) : r.blue;
    const bool textured = r.material != nullptr;
    const float tu[4] = {r.u, r.u + r.du, r.u + r.du, r.u};
    const float tv[4] = {r.v, r.v, r.v + r.dv, r.v + r.dv};
    const float plain_u[4] = {0, 1, 1, 0}, plain_v[4] = {0, 0, 1, 1};
    int alpha = a0;
    for (int k = 0; k < n; ++k) {
        alpha = std::min(alpha, a0);
        const int i = n + k;
        // Two outer corners, then two inner ones in reverse order. The last quad closes the
        // circle: with n = 8 and k = 7 it uses points 7, 0, 8 and 15.
        const Vector_3D_Class corners[4] = {r.points[k], r.points[(k + 1) % n], r.points[k + 1 < n ? i + 1 : n],
                                            r.points[i]};
        const uint32_t outer = (static_cast<uint32_t>(alpha & 0xff) << 24) | (blue << 16) | (green << 8) | red;
        const uint32_t inner = r.clearInnerEdge ? 0 : outer;
        camera.Reserve_Polygon(r.material, textured ? r.renderFlags : RING_PLAIN_FLAGS);
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
        if (!v)
            return;
        for (int c = 0; c < 4; ++c)
            Fill_Effect_Vertex(v[c], corners[c].x, corners[c].y, corners[c].z, c < 2 ? outer : inner, RING_SPECULAR,
                               textured ? tu[c] : plain_u[c], textured ? tv[c] : plain_v[c]);
        camera.Check_In_Polygon(4, 0, 1);
        // Going below zero wraps in the byte: 0 - 10 becomes 246, which the minimum at the top of
        // the loop cuts back to a0, so the fade starts over around the ring.
        alpha = static_cast<uint8_t>(alpha - step);
    }
}

void CShockwave::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    SetRings();
    // Counted before the visibility test, so an off-screen shockwave grows as well once it has
    // been submitted.
    ++drawCount;
    double largest = 0;
    for (int i = 0; i < ringCount; ++i) {
        const tag_ring_specs &r = rings[i];
        if (r.delay <= 0 && r.radius > 0 && r.radius <= r.maxRadius)
            largest = std::max(largest, r.radius);
    }
    // The test uses a world-space sphere as large as the widest ring that is due, or of radius 0
    // when none is.
    bSphere = SPHERE{Transform.p[0], Transform.p[1], Transform.p[2], largest};
    if (camera.Sphere_Test(bSphere) < 0) {
        bSphere.x = bSphere.y = bSphere.z = 0;
        return;
    }
    const Matrix_3D_Class toCamera = m * camera.Get_Transform();
    for (int i = 0; i < ringCount; ++i)
        if (rings[i].delay <= 0 && Ring_Growing(rings[i]))
            Draw_Ring(rings[i], toCamera, camera);
}

bool CShockwave::IsColliding(Hierarchy_Object_Class *object, double &, bool)
{
    const double r = object->Get_bSphere().radius;
    const Vector_3D_Class d = object->Get_Transform()->Position() - Transform.Position();
    const double dd = d.Dot_Product(d);
    for (int i = 0; i < ringCount; ++i) {
        // Compares squares to avoid a root. A ring of radius 10 and width 4 against an object of
        // radius 2 hits for squared distances from 36 + 4 = 40 to 100 + 4 = 104.
        const double inner = rings[i].radius - rings[i].width;
        if (inner * inner + r * r <= dd && dd <= rings[i].radius * rings[i].radius + r * r)
            return true;
    }
    return false;
}
