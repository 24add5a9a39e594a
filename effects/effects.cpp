/*
 * Serves several scene effects: the spark material and its record, a colour overlay on the screen,
 * a visibility check, the rail gun's particle beams and two console toggles. InitSmoke must run
 * before the spark record is used, and ReleaseSmoke gives its material back. The overlay is
 * requested through a global record, which CheckAndRenderScreenColorOverlay draws and clears. Both
 * beam builders look up the RAILGUN record, divide the beam into equal steps and lay particles
 * along it, each linked to the one before.
 */
#include "effects/effects.h"

#include <algorithm>

#include "dynamics/particles.h"
#include "effects/effect_material.h"
#include "effects/effect_util.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "util/sim_random.h"

tagpsPE_DATA *DamageSmokeEffect[2] = {nullptr, nullptr};
ScreenColorOverlayStruct psEffects_GlobalScreenColorOverlay = {};
SPARK_PARAM DefaultSparkParam = {};
FACE_MATERIAL *SparkMaterial = nullptr;

namespace {

// The four spark frames along the middle row of the effect sheet.
SPARK_UV Spark_Frames[] = {{0.0f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}};
constexpr uint32_t SPARK_RENDER_FLAGS = 21;
constexpr float SPARK_FRAME_SIZE = 0.25f;

constexpr int OVERLAY_MATERIAL_FLAGS = 5;
constexpr unsigned OVERLAY_PLAIN_FLAGS = 0x15;
constexpr uint32_t OVERLAY_SPECULAR = 0xff000000;
constexpr int OVERLAY_CLIP_2D = 1;

char RAILGUN_PARTICLE[] = "RAILGUN";
constexpr double BEAM_SHORTEST = 1.0;
constexpr float SPIRAL_START_AGE = 0.3f;
constexpr float SPIRAL_AGE_STEP = 0.001f;

// A particle made in a beam keeps its predecessor while that one lives.
struct Beam_Link {
    psPARTICLE *particle = nullptr;
    int32_t handle = 0;
    // A changed handle means this is no longer the particle that was laid, so it must not be
    // linked.
    psPARTICLE *Still_Alive() const { return particle && particle->handle == handle ? particle : nullptr; }
};

// The beam along m's negative z axis; its point count (0: nothing to lay).
int Beam_Points(const Matrix_3D_Class &m, float length, float density, Vector_3D_Class &step)
{
    // Row 2 is the z axis, negated because forward is -z. Length 10 at density 2.5 gives 25 points
    // 0.4 apart, the last at 9.6, one step short of the end. A beam shorter than 1 returns 0 and
    // leaves step untouched.
    const Vector_3D_Class beam = -static_cast<double>(length) * m.Row(2);
    const double beamLength = beam.Mag();
    if (beamLength < BEAM_SHORTEST)
        return 0;
    const int n = static_cast<int>(beamLength * density);
    if (n > 0)
        step = (1.0 / n) * beam;
    return n;
}

// The spiral's random spread about its radial direction: an entry of the
// engine's table of random directions, as emitters draw theirs.
Vector_3D_Class Beam_Random_Vector()
{
    return Vector_3D_Class(psRandomVectorTable[Effect_Random() & PS_RANDOM_VECTOR_MASK]);
}

// The record both beams lay; null when the engine cannot make them.
tagpsPARTICLE_DATA *Railgun_Record()
{
    if (!psMT7_ParticleSystem.IsReady())
        return nullptr;
    return psMT7_ParticleSystem._FindParticleData(RAILGUN_PARTICLE);
}

void Lay_Beam_Particle(psPARTICLE *p, const Vector_3D_Class &at, const Vector_3D_Class &velocity, float age,
                       Beam_Link &previous)
{
    p->psSetScale(1.0f);
    p->position = at;
    p->psSetVelocity(velocity);
    p->psSetEmitter(nullptr);
    // The particle's rate converts the age to its own whole count: 0.3 at a rate of 100 becomes
    // 30.
    p->age = static_cast<uint32_t>(age * p->rate);
    if (psPARTICLE *before = previous.Still_Alive())
        p->psSetPreviousParticle(before);
    previous.particle = p;
    previous.handle = p->handle;
}

}   // namespace

// ---------------------------------------------------------------------------
// Sparks

void InitSmoke()
{
    // Releasing first keeps a repeated call from leaking the earlier material.
    ReleaseSmoke();
    SparkMaterial = Make_Effect_Material(EFFECT_TEXTURE);
    SparkMaterial->Add_Ref();   // the record's
    DefaultSparkParam = SPARK_PARAM{1.4,
                                    0.1,
                                    {255, 255, 255, 255},
                                    {0, 0, 0, 255},
                                    SPARK_RENDER_FLAGS,
                                    SparkMaterial,
                                    static_cast<int32_t>(sizeof Spark_Frames / sizeof Spark_Frames[0]),
                                    Spark_Frames,
                                    SPARK_FRAME_SIZE,
                                    -SPARK_FRAME_SIZE};
}

// Gives back the two references InitSmoke took, the record's and the global's. Both pointers
// become null, so a second call does nothing.
void ReleaseSmoke()
{
    if (DefaultSparkParam.material)
        DefaultSparkParam.material->Release();
    DefaultSparkParam.material = nullptr;
    if (SparkMaterial)
        SparkMaterial->Release();
    SparkMaterial = nullptr;
}

// ---------------------------------------------------------------------------
// The screen colour overlay

void ScreenColorOverlay(ScreenColorOverlayStruct *overlay)
{
    Camera_Class *camera = Global_Camera;
    if (!camera || !overlay)
        return;
    const unsigned flags = overlay->material ? static_cast<unsigned>(overlay->material->Flags | OVERLAY_MATERIAL_FLAGS)
                                             : OVERLAY_PLAIN_FLAGS;
    camera->Reserve_Polygon(overlay->material, flags);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera->Reserve_Polygon());
    if (!v)
        return;
    // Each channel keeps its low eight bits, so 256 becomes 0 instead of spilling into the next
    // channel.
    const uint32_t colour = (static_cast<uint32_t>(overlay->alpha & 0xff) << 24) |
                            (static_cast<uint32_t>(overlay->blue & 0xff) << 16) |
                            (static_cast<uint32_t>(overlay->green & 0xff) << 8) | (overlay->red & 0xff);
    const float depth = camera->Get_Min_Depth() != 0 ? 1.0f / camera->Get_Min_Depth() : 0.0f;
    // Corners run bottom left, top left, top right, bottom right; v is 1 at the bottom, so the
    // texture's v = 0 edge lies along the top.
    const double xs[4] = {overlay->left, overlay->left, overlay->right, overlay->right};
    const double ys[4] = {overlay->bottom, overlay->top, overlay->top, overlay->bottom};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        Fill_Effect_Vertex(v[i], xs[i], ys[i], depth, colour, OVERLAY_SPECULAR, us[i], vs[i]);
    camera->Check_In_Polygon(4, OVERLAY_CLIP_2D, 1);
}

void CheckAndRenderScreenColorOverlay()
{
    ScreenColorOverlayStruct &overlay = psEffects_GlobalScreenColorOverlay;
    if (overlay.active && !OutsideView)
        ScreenColorOverlay(&overlay);
    // Cleared even when the outside view kept the overlay from being drawn, so it must be
    // requested again for each frame it is to show.
    overlay.active = 0;
    overlay.enabled = 0;
}

// ---------------------------------------------------------------------------
// Visibility and the rail gun's beams

bool IsEffectVisible(bool enabled, SPHERE &sphere, Vector_3D_Class &position, Camera_Class &camera, int maximum)
{
    if (!enabled)
        return false;
    // Moves a copy, so the caller's sphere keeps its own centre.
    SPHERE placed = sphere;
    placed.x = position.x;
    placed.y = position.y;
    placed.z = position.z;
    if (camera.Sphere_Test(placed) < 0)
        return false;
    const Vector_3D_Class d = position - camera.Get_Eyepoint();
    // maximum is a squared distance: 10000 reaches 100 units, and a position exactly at the limit
    // is not visible.
    return maximum > d.Dot_Product(d);
}

void CreateParticleEffectSpiral(Matrix_3D_Class m, float length, float density, float twist, float radius,
                                float radialSpeed)
{
    tagpsPARTICLE_DATA *record = Railgun_Record();
    if (!record)
        return;
    Vector_3D_Class step(0, 0, 0);
    const int n = Beam_Points(m, length, density, step);
    // The turn from one point to the next, with twist in radians per unit of length: twist 3 at
    // density 2 gives 1.5 radians.
    const Matrix_3D_Class turn(0, 0, twist / density, Vector_3D_Class(0, 0, 0));
    Vector_3D_Class point = m.Position(), radial(1, 0, 0);
    float t = SPIRAL_START_AGE;
    Beam_Link previous;
    for (int i = 0; i < n; ++i) {
        // When no particle can be made, the point, direction and age still advance, so later
        // particles keep their places and link back across the gap if the last one laid still
        // lives.
        if (psPARTICLE *p = psMT7_ParticleSystem.psCreateParticle(record)) {
            const Vector_3D_Class velocity =
                static_cast<double>(radialSpeed) * m.Rotate_Vector(radial + Beam_Random_Vector());
            const Vector_3D_Class at = point + static_cast<double>(radius) * m.Rotate_Vector(radial);
            Lay_Beam_Particle(p, at, velocity, t, previous);
        }
        point += step;
        radial = turn.Unrotate_Vector(radial);
        // Falls from 0.3 to 0 over about 300 points, so the particles at the beam's start are laid
        // oldest. The floor matters because the age is later converted to an unsigned count.
        t = std::max(0.0f, t - SPIRAL_AGE_STEP);
    }
}

// The spiral's walk without its turn: particles lie on the axis itself, at rest and at age 0.
void CreateParticleEffectTrail(Matrix_3D_Class m, float length, float density)
{
    tagpsPARTICLE_DATA *record = Railgun_Record();
    if (!record)
        return;
    Vector_3D_Class step(0, 0, 0);
    const int n = Beam_Points(m, length, density, step);
    Vector_3D_Class point = m.Position();
    Beam_Link previous;
    for (int i = 0; i < n; ++i) {
        if (psPARTICLE *p = psMT7_ParticleSystem.psCreateParticle(record))
            Lay_Beam_Particle(p, point, Vector_3D_Class(0, 0, 0), 0.0f, previous);
        point += step;
    }
}

void psRenderBeam(Camera_Class &, Matrix_3D_Class, float, float, int, int, int, int) {}

// ---------------------------------------------------------------------------
// Console toggles

void psEffects_SetParticlesVisible(int, char *)
{
    // Any nonzero value counts as on and becomes 0; both toggles ignore their arguments.
    b_PARTICLES_VISIBLE = b_PARTICLES_VISIBLE ? 0 : 1;
}

void SetScreenShakeVibration(int, char *)
{
    ApplyCameraVibration = !ApplyCameraVibration;
}
