/*
 * Runs one strike from its top down to the floor. The constructor finds the floor, builds the main
 * bolt in coordinates relative to the strike point and sets off the fog flash. Simulate then keeps
 * the bolts going and grows the branches out of the main bolt's curve, so bolt 0 has to be handled
 * before the others. Submit_Geometry draws the flash and the live bolts, fading the flash by the
 * strike's age.
 */
#include "effects/lightning.h"

#include <cmath>

#include "effects/effect_material.h"
#include "effects/effect_util.h"
#include "effects/fog_fx.h"
#include "gameobjs/world/world.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "terrain/terrain.h"

float PUSH_OUT = -0.7f;
float SHORTEN = 0.7f;

namespace {

constexpr double STRIKE_BOLT_HEIGHT = 80.0;
constexpr double STRIKE_SHORTEST_DURATION = 0.1;
constexpr double STRIKE_FALLBACK_DURATION = 1.0;
constexpr float STRIKE_OFFSET_SCALE = 0.3f;
// The main bolt: axis scale, point spacing, width, split jitter, depth,
// life and its variation.
constexpr float STRIKE_MAIN_AXIS_SCALE = 35.0f, STRIKE_MAIN_WIDTH = 0.6f, STRIKE_MAIN_JITTER = 5.0f;
constexpr float STRIKE_BRANCH_AXIS_SCALE = 17.5f, STRIKE_BRANCH_JITTER = 2.5f, STRIKE_BRANCH_WIDTH_SHARE = 0.9f;
constexpr float STRIKE_POINT_SPACING = 0.8f;
constexpr int STRIKE_SUBDIVISIONS = 3;
constexpr float STRIKE_BOLT_LIFE = 0.1f, STRIKE_BOLT_LIFE_VARIATION = 0.3f;
constexpr float STRIKE_BOLT_UV[4] = {0.75f, 0.0f, 0.25f, 0.06f};   // u, v, du, dv
// The flash at the top of the bolt.
constexpr unsigned STRIKE_FLASH_RENDER_FLAGS = 84;
constexpr double STRIKE_FLASH_SIZE = 5.0;
constexpr uint32_t STRIKE_FLASH_COLOUR = 0xffdcff;
constexpr uint32_t STRIKE_FLASH_SPECULAR = 0xff000000;
// The fog flash: white from 1 unit on, in 0.05 s and back in 0.15 s.
constexpr float STRIKE_FLASH_FOG_START = 1.0f, STRIKE_FLASH_FOG_END = 300.0f;
constexpr double STRIKE_FLASH_ATTACK = 0.05, STRIKE_FLASH_DECAY = 0.15;

}   // namespace

LightningBolt::LightningBolt(Vector_3D_Class position, Vector_3D_Class direction, double duration_)
    : Hierarchy_Object_Class("LTNGBLT"), start(0, 0, 0), end(0, 0, 0), axis(0, 0, 0), duration(duration_), age(0),
      material(nullptr)
{
    Plane_Class floor;
    // The floor height replaces the given y, so the strike point lies on the ground whatever
    // height the caller passed.
    position.y = FindFloor_Ex(position.x, position.y, position.z, floor);
    bSphere.x = bSphere.y = bSphere.z = 0;
    Transform.p[0] = position.x;
    Transform.p[1] = position.y;
    Transform.p[2] = position.z;
    // This also keeps the duration above zero, which the division by it in Submit_Geometry relies
    // on.
    if (duration < STRIKE_SHORTEST_DURATION)
        duration = STRIKE_FALLBACK_DURATION;
    const double length = direction.Mag();
    // Only the direction counts, not its length: (0, 2, 0) is scaled by 40 to (0, 80, 0). A zero
    // direction is left alone to avoid dividing by zero.
    start = length > 0 ? (STRIKE_BOLT_HEIGHT / length) * direction : direction;
    // Needs Transform and start in place, and must itself come before Generate_Main_Bolt, which
    // uses the axis.
    axis = Electric_calcOrthoVec(start, end, Transform);
    BOLT::RandomizeBoltData(offsets, STRIKE_OFFSET_SCALE);
    Generate_Main_Bolt();
    material = Make_Effect_Material(EFFECT_TEXTURE);
    CreateFlashEffect(false);
}

LightningBolt::~LightningBolt()
{
    if (material)
        material->Release();
}

void LightningBolt::Generate_Main_Bolt()
{
    bolts[0].GenerateLinearBolt(start, end, axis, STRIKE_MAIN_AXIS_SCALE, STRIKE_POINT_SPACING, STRIKE_MAIN_WIDTH, STRIKE_MAIN_JITTER,
                                STRIKE_SUBDIVISIONS, STRIKE_BOLT_LIFE, STRIKE_BOLT_LIFE_VARIATION);
}

// Valid for i from 1 to 3: branch i leaves the main curve at parameter 0.25, 0.5 or 0.75 and
// follows the step between control points i - 1 and i.
void LightningBolt::Generate_Branch(int i)
{
    BOLT &main = bolts[0];
    const Vector_3D_Class s = main.curve.Q(i * 0.25);
    const Vector_3D_Class delta = main.curve.m_Points[i] - main.curve.m_Points[i - 1];
    // With the default factors a step of (10, -20, 4) becomes (-7, -14, -2.8): the branch leaves
    // to the opposite side but keeps the vertical direction.
    const Vector_3D_Class e = s + Vector_3D_Class(delta.x * PUSH_OUT, delta.y * SHORTEN, delta.z * PUSH_OUT);
    const Vector_3D_Class branchAxis = Electric_calcOrthoVec(s, e, Transform);
    // The width grows with i: 0.135, 0.27 and 0.405 against 0.6 for the main bolt.
    bolts[i].GenerateLinearBolt(s, e, branchAxis, STRIKE_BRANCH_AXIS_SCALE, STRIKE_POINT_SPACING,
                                i * 0.25f * STRIKE_BRANCH_WIDTH_SHARE * STRIKE_MAIN_WIDTH, STRIKE_BRANCH_JITTER, STRIKE_SUBDIVISIONS, STRIKE_BOLT_LIFE,
                                STRIKE_BOLT_LIFE_VARIATION);
    // Replaces the branch's own random life with the main bolt's, since the branch belongs to that
    // bolt's present curve.
    bolts[i].life = main.life;
}

void LightningBolt::CreateFlashEffect(bool useDepth)
{
    if (!FogBlast)
        return;
    float depthEnd = STRIKE_FLASH_FOG_END;
    if (useDepth && Global_Camera) {
        // The depth is the strike's z in camera space; its sign is dropped because the fog end is
        // a distance.
        const Vector_3D_Class k = Transformed_Point(Global_Camera->Get_Transform(), Transform.Position());
        depthEnd = static_cast<float>(std::fabs(k.z));
    }
    FOG white = {STRIKE_FLASH_FOG_START, depthEnd, 1.0f, 0, 255, 255, 255, 255};
    FogBlast->FogBurst(&white, STRIKE_FLASH_ATTACK, STRIKE_FLASH_DECAY, 1);
}

void LightningBolt::Simulate(double dt)
{
    if (!IsAlive())
        return;
    age += dt;
    if (age > duration) {
        InstantDeath();
        return;
    }
    // Index 0 goes first, so a branch made in this pass reads the main curve as it now stands.
    for (int i = 0; i < LIGHTNING_BOLTS; ++i) {
        BOLT &bolt = bolts[i];
        if (bolt.alive) {
            bolt.Simulate(dt);
        } else if (i == 0) {
            Generate_Main_Bolt();
        } else {
            // The branches are not built in the constructor; a dead one is made here and stepped
            // at once.
            Generate_Branch(i);
            bolt.Simulate(dt);
        }
    }
}

void LightningBolt::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    BOLT::SetRenderProperties(offsets, material, STRIKE_BOLT_UV[0], STRIKE_BOLT_UV[1], STRIKE_BOLT_UV[2], STRIKE_BOLT_UV[3]);
    Matrix_3D_Class toCamera = m * camera.Get_Transform();
    const Vector_3D_Class k = Transformed_Point(toCamera, start);
    // Squaring makes size and opacity drop quickly at first: halfway through, f is 0.5, the
    // half-size 1.25 and the alpha 63.
    const double f = 1.0 - age / duration;
    const double s = STRIKE_FLASH_SIZE * f * f;
    const uint32_t alpha = static_cast<uint32_t>(255 * f * f);
    camera.Reserve_Polygon(material, STRIKE_FLASH_RENDER_FLAGS);
    // Without room for the flash only the flash is left out; the bolts below are still submitted.
    if (_D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon())) {
        const double dx[4] = {s, -s, -s, s}, dz[4] = {s, s, -s, -s};
        const float u[4] = {0.5f, 0.75f, 0.75f, 0.5f}, tv[4] = {0.75f, 0.75f, 1.0f, 1.0f};
        // The flash colour has an empty top byte, so adding the shifted alpha cannot carry into
        // it.
        for (int i = 0; i < 4; ++i)
            Fill_Effect_Vertex(v[i], k.x + dx[i], k.y, k.z + dz[i], (alpha << 24) + STRIKE_FLASH_COLOUR,
                               STRIKE_FLASH_SPECULAR, u[i], tv[i]);
        camera.Check_In_Polygon(4, 0, 1);
    }
    for (BOLT &bolt : bolts)
        if (bolt.alive)
            bolt.Submit_Geometry(toCamera, camera);
}
