// The particle accelerator's charge cycle, its haywire discharge and the
// drawing of its bolts, tube and sparks. Main thread only.
#include "gameobjs/weapons/particle_accelerator.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "effects/effect_material.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/contact.h"
#include "gameobjs/weapons/damage.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/sim_random.h"

// The SPHERE values shape the bolts of the charging ball, their plain counterparts the bolts of
// the discharge. The two JAGGIES values are read only while an accelerator is constructed, so a
// later change waits for the next construction; the bolt values are read whenever bolts are
// generated.
float PARTACCEL_JAGGIES = 0.1f;
float PARTACCEL_SPHERE_JAGGIES = 0.01f;
float PARTACCEL_MAX_AXIS_DEVIATION = 0.0f;
float PARTACCEL_POINT_SPACING = 1.0f;
float PARTACCEL_MAX_RENDER_RADIUS = 0.015f;
float PARTACCEL_SUB_VARIATION = 0.0f;
int PARTACCEL_SUBDIVISIONS = 4;
float PARTACCEL_LIFETIME = 0.6f;
float PARTACCEL_LIFEVARIATION = 0.0f;
float PARTACCEL_BOLT_LENGTH = 100.0f;
float PARTACCEL_MAX_FLARE = 0.5f;
float PARTACCEL_RENDER_SCALE = 1.0f;
float PARTACCEL_SPARK_SCALE = 0.05f;
float PARTACCEL_SPHERE_MAX_AXIS_DEVIATION = 1.5f;
float PARTACCEL_SPHERE_POINT_SPACING = 0.05f;
float PARTACCEL_SPHERE_MAX_RENDER_RADIUS = 0.033f;
float PARTACCEL_SPHERE_SUB_VARIATION = 0.1f;
int PARTACCEL_SPHERE_SUBDIVISIONS = 3;
float PARTACCEL_SPHERE_MAX_FLARE = 0.8f;
float PARTACCEL_SPHERE_LIFETIME = 4.0f;
float PARTACCEL_SPHERE_LIFEVARIATION = 6.0f;

// Shared by all accelerators: each construction fills both tables anew, also for those that
// already exist.
float CParticleAccelerator::m_jaggiesBeam[BOLT_OFFSET_TABLE_SIZE];
float CParticleAccelerator::m_jaggiesSphere[BOLT_OFFSET_TABLE_SIZE];

namespace {

const char PARTACCEL_TEXTURE[] = "effect2c.tga";
const char PARTACCEL_FIRING_NODE[] = "POF";
constexpr unsigned int PARTACCEL_RENDER_FLAGS = 1045;
constexpr double PARTACCEL_BEAM_LIMIT = -300.0;
constexpr double PARTACCEL_POINT_RADIUS = 0.5;
constexpr float PARTACCEL_SPHERE_SHARE = 0.66666f;
constexpr float PARTACCEL_SPHERE_SPIN = 1.1f;
constexpr int PARTACCEL_SPHERE_GROUP = 4;
constexpr double PARTACCEL_AXIS_SCALE = 1e6, PARTACCEL_DISCHARGE_AXIS_SCALE = 1e5;
constexpr float PARTACCEL_TUBE_UV_MIN = 0.06f, PARTACCEL_TUBE_UV_MAX = 0.19f;
constexpr float PARTACCEL_CHARGE_ALPHA = 200.0f;
constexpr uint8_t PARTACCEL_CHARGE_RED = 65;
constexpr float PARTACCEL_CHARGE_TUBE_SIZE = 1.6f;
constexpr uint32_t PARTACCEL_SPARK_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t PARTACCEL_SPARK_SPECULAR = 0xFF000000u;
const float PARTACCEL_SPARK_U[4] = {0, 0.25f, 0.5f, 0.75f};
constexpr float PARTACCEL_SPARK_V0 = 0.25f, PARTACCEL_SPARK_V1 = 0.5f;
constexpr int PARTACCEL_MAX_SPARKS = 16;
// A sphere bolt wider than this share of the largest render radius narrows
// as the charge completes; a thinner one widens with it.
constexpr float PARTACCEL_SPHERE_WIDE = 0.9f;

// A draw between -1 and 1.
double Signed_Draw()
{
    // A draw of 0 gives -1, half of SIM_RANDOM_MAX gives 0 and SIM_RANDOM_MAX itself gives 1. The
    // leading 2.0 keeps the division in floating point.
    return 2.0 * Sim_Random() / SIM_RANDOM_MAX - 1.0;
}

Vector_3D_Class Scaled_Unit(Vector_3D_Class v, double scale)
{
    // The scale cancels out in the normalisation: the result is a direction of unit length, not a
    // vector of length `scale`.
    v = scale * v;
    v.Normalize();
    return v;
}

// The frame-persistent spark counter.
int Spark_Counter = 0;

} // namespace

void utilityCreateFacer(Matrix_3D_Class &m, _D3DTLVERTEX v[4], Vector_3D_Class p, UV_PAIR uv[2], float h, long colour,
                        long specular)
{
    // The corners are spread after the transform, along the axes of the space that m leads to, so
    // with a matrix that ends in camera space the square faces the viewer whatever the muzzle's
    // attitude. A centre at (2, 3) with h = 0.5 gives corners from (1.5, 2.5) to (2.5, 3.5); uv[0]
    // belongs to the first corner and uv[1] to the one opposite.
    m.Vector_Transform(&p, &p, 1);
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
    const float corners[4][2] = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    const float us[4] = {uv[0].u, uv[1].u, uv[1].u, uv[0].u};
    const float vs[4] = {uv[0].v, uv[0].v, uv[1].v, uv[1].v};
    for (int i = 0; i < 4; ++i) {
        v[i].sx = corners[i][0];
        v[i].sy = corners[i][1];
        v[i].sz = z;
        v[i].color = static_cast<uint32_t>(colour);
        v[i].specular = static_cast<uint32_t>(specular);
        v[i].tu = us[i];
        v[i].tv = vs[i];
        v[i].tw = 0;
        v[i].rhw = 1;
    }
}

void utilityRenderFacer(Camera_Class &camera, _D3DTLVERTEX v[4], int)
{
    // The caller must already have chosen material and mode with the other Reserve_Polygon; the
    // last parameter is not used for it. A null reservation drops the square.
    _D3DTLVERTEX *out = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!out)
        return;
    for (int i = 0; i < 4; ++i)
        out[i] = v[i];
    camera.Check_In_Polygon(4, 0, 1);
}

// --- Construction ----------------------------------------------------------------------------

CParticleAccelerator::CParticleAccelerator(char *name, Entity_Class *owner_, char *buffer, bool)
    : CLaserCanon(name, owner_, buffer), aiBeam(nullptr), beamEnd(0, 0, 0), tubeToggle(true),
      chargeState(CHARGE_IDLE), beamLength(0), boltMaterial(nullptr)
{
    // Taken before the bolts are set up, since their curves start out collapsed onto the muzzle's
    // position.
    tubeMatrix = GetFiringMatrix();
    muzzleFlash.shapes = 0;
    BOLT::RandomizeBoltData(m_jaggiesBeam, PARTACCEL_JAGGIES);
    BOLT::RandomizeBoltData(m_jaggiesSphere, PARTACCEL_SPHERE_JAGGIES);
    boltMaterial = Make_Effect_Material(PARTACCEL_TEXTURE);
    for (ROTATE_BOLT &b : bolts)
        for (Vector_3D_Class &p : b.curve.m_Points)
            p = tubeMatrix.Position();
    // What follows builds only the beam, so a weapon that hits by its aim, or one without an
    // owner, leaves here with aiBeam null. Every later use of the beam tests for that.
    if (Hits_By_Aim() || !owner)
        return;
    char *geometry = bulletGeometry[0] ? bulletGeometry : nullptr;
    aiBeam = UsedMemoryManager ? new (UsedMemoryManager) CLaser(geometry, owner, &description)
                               : new CLaser(geometry, owner, &description);
    aiBeam->SetVelocity(0, 0, -1000.0f);
    // The beam waits dead, kept in being by this weapon's reference, until SimulateBeam revives it
    // for a charge.
    aiBeam->InstantDeath();
}

CParticleAccelerator::~CParticleAccelerator()
{
    if (boltMaterial)
        boltMaterial->Release();
    if (aiBeam) {
        // Release gives up only this weapon's reference, so the beam is marked dead first in case
        // something else still holds it.
        aiBeam->InstantDeath();
        aiBeam->Release();
    }
}

void CParticleAccelerator::SetActiveTarget(Vector_3D_Class point)
{
    CWeapon::SetActiveTarget(point);
}

float CParticleAccelerator::ChargeTime() const
{
    // A burst of one round has no charge steps: it is charged from the start.
    if (burst <= 1)
        return 1.0f;
    // With a burst of 5 the steps 0 to 4 give 0, 0.25, 0.5, 0.75 and 1. After the discharge
    // burstAmount equals burst and the result passes 1, here 1.25, so callers must clamp it.
    return static_cast<float>(burstAmount) / static_cast<float>(burst - 1);
}

// --- The charge cycle ------------------------------------------------------------------------

bool CParticleAccelerator::IsRoundAvailable(double dt)
{
    // A burst is one shot: its first burst - 1 steps only charge and answer false, and the last
    // one fires and answers true. With a burst of 5, four steps charge and the fifth fires. A
    // damaged weapon plays its sound and does neither.
    if (damaged) {
        if (damagedSound && JukeBox)
            JukeBox->PlaySound(damagedSound);
        return false;
    }
    if (burstPause)
        return false;
    if (burstAmount >= burst) {
        // The burst is spent. This method only sets the pause and does not clear it, so no new
        // charge starts here until it is lifted elsewhere.
        burstPause = true;
        return false;
    }
    chargeState = CHARGE_CHARGING;
    // A charge step leaves sinceLastRound alone, so once the wait is over the charge advances by
    // one step a call. Only the firing step starts the wait again.
    if (sinceLastRound < timeBetweenRounds) {
        sinceLastRound += dt;
        return false;
    }
    if (burstAmount == burst - 1) {
        sinceLastRound = 0;
        chargeState = CHARGE_DISCHARGED;
        ChargeAccelerator(false);
        ++burstAmount;
        return true;
    }
    ChargeAccelerator(true);
    ++burstAmount;
    return false;
}

void CParticleAccelerator::ChargeAccelerator(bool charging)
{
    if (!charging) {
        // Overwrites these bolts even if they are still alive from the charge. They run along z in
        // the muzzle's frame to beamLength, which PostSimulate must have worked out before. The
        // bend axis has no z part, so it is square to the beam.
        for (int i = 0; i < DISCHARGE_BOLTS; ++i) {
            Vector_3D_Class axis(Signed_Draw(), Signed_Draw(), 0);
            axis = Scaled_Unit(axis, PARTACCEL_DISCHARGE_AXIS_SCALE);
            bolts[i].GenerateLinearBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 0, beamLength), axis,
                                        PARTACCEL_MAX_AXIS_DEVIATION, PARTACCEL_POINT_SPACING,
                                        PARTACCEL_MAX_RENDER_RADIUS, PARTACCEL_SUB_VARIATION, PARTACCEL_SUBDIVISIONS,
                                        PARTACCEL_LIFETIME, PARTACCEL_LIFEVARIATION);
            bolts[i].rotationRate[0] = bolts[i].rotationRate[1] = bolts[i].rotationRate[2] = 0;
        }
        return;
    }
    const float R = PARTACCEL_SPHERE_MAX_RENDER_RADIUS * PARTACCEL_SPHERE_SHARE;
    const Vector_3D_Class centre(0, 0, 1), pole(0, 0, -1);
    int generated = 0;
    // Only dead bolts are made anew; live ones keep their curve and spin, so repeated charge steps
    // refill the ball without making it jump.
    for (ROTATE_BOLT &b : bolts) {
        if (b.alive)
            continue;
        const Vector_3D_Class axis = Scaled_Unit(CreateRandomVector() * pole, PARTACCEL_AXIS_SCALE);
        // R is about 0.022, so the bolts come in groups of four with a radius of 0.011, then
        // 0.033, then 0.011 again. The count runs over the bolts made in this call, not over their
        // places in the array.
        const float r = (generated / PARTACCEL_SPHERE_GROUP) % 2 ? 1.5f * R : 0.5f * R;
        b.GenerateSphericalBolt(centre, pole, axis, PARTACCEL_SPHERE_MAX_AXIS_DEVIATION,
                                PARTACCEL_SPHERE_POINT_SPACING, r, PARTACCEL_SPHERE_SUB_VARIATION,
                                PARTACCEL_SPHERE_SUBDIVISIONS, PARTACCEL_SPHERE_LIFETIME,
                                PARTACCEL_SPHERE_LIFEVARIATION);
        b.rotationRate[0] = b.rotationRate[1] = 0;
        // Neighbours in the count turn opposite ways about z.
        b.rotationRate[2] = generated % 2 ? -PARTACCEL_SPHERE_SPIN : PARTACCEL_SPHERE_SPIN;
        ++generated;
    }
}

// --- The frame -------------------------------------------------------------------------------

void CParticleAccelerator::Simulate(double dt)
{
    // Damage freezes everything here: the base weapon's step, the beam and the bolts.
    if (damaged)
        return;
    CWeapon::Simulate(dt);
    SimulateBeam(dt);
    Matrix_3D_Class muzzle = GetFiringMatrix();
    for (int i = BOLTS - 1; i >= 0; --i) {
        ROTATE_BOLT &b = bolts[i];
        if (b.alive) {
            b.Simulate(muzzle, dt);
        } else {
            // Collapses a dead bolt's curve to its first point, so that no old shape is left in
            // it.
            for (int k = 1; k < 4; ++k)
                b.curve.m_Points[k] = b.curve.m_Points[0];
        }
    }
}

void CParticleAccelerator::Discharge_Point()
{
    CHaywirePoint *point = UsedMemoryManager ? new (UsedMemoryManager) CHaywirePoint(nullptr, owner, PARTACCEL_POINT_RADIUS)
                                             : new CHaywirePoint(nullptr, owner, PARTACCEL_POINT_RADIUS);
    // The place the beam reaches with its pending movement becomes the target. This must come
    // before Aim_Point is read, or the point would be set at the previous target.
    if (aiBeam)
        SetActiveTarget((aiBeam->Movement * aiBeam->Transform).Position());
    // Kept as a world position: PostSimulate turns it into the beam's length in the muzzle's
    // frame.
    beamEnd = Aim_Point();
    point->Transform.p[0] = beamEnd.x;
    point->Transform.p[1] = beamEnd.y;
    point->Transform.p[2] = beamEnd.z;
    point->SetWorldSphere(static_cast<float>(beamEnd.x), static_cast<float>(beamEnd.y), static_cast<float>(beamEnd.z),
                          static_cast<float>(PARTACCEL_POINT_RADIUS));
    // One damage word serves both the point and the owner's damage attempt, so the two agree.
    DAMAGE_TYPE word = Round_Damage();
    point->SetHitPoints(word);
    if (owner)
        owner->AttemptDamage(word);
    if (Terrain) {
        // The added reference is for the terrain's list, and the Release below drops the local
        // one. Without a terrain the point is simply given up.
        point->Add_Ref();
        Terrain->AddToBulletList(point, true, false);
    }
    point->Release();
    // Marks the wait as over, so the next IsRoundAvailable goes straight to the firing step of
    // this burst and the drawn discharge follows the damage done here.
    sinceLastRound = timeBetweenRounds;
}

void CParticleAccelerator::SimulateBeam(double)
{
    // Letting go of the trigger ends the beam and keeps the weapon out of the beam queue.
    if (!triggered) {
        if (aiBeam)
            aiBeam->InstantDeath();
        return;
    }
    if (aiBeam && aiBeam->IsAlive())
        aiBeam->Transform = GetFiringMatrix();
    // The last step of the burst strikes; in the earlier ones the beam is kept alive so that it
    // can supply the target when that step comes. A burst of 1 strikes at burstAmount 0, with no
    // charge before it.
    if (burstAmount == burst - 1)
        Discharge_Point();
    else if (aiBeam)
        Revive(aiBeam);
    Queue_Beam_Weapon(this);
}

void CParticleAccelerator::PostSimulate(double dt)
{
    // Drops the cached matrix first, so that the tube, the beam length and the sound's position
    // all rest on a fresh one.
    firingMatrixValid = false;
    tubeMatrix = GetFiringMatrix();
    const Vector_3D_Class d = tubeMatrix.Unrotate_Vector(beamEnd - tubeMatrix.Position());
    // The beam runs along -z, so its length is negative: a point 120 ahead gives -120, and one 450
    // ahead is cut to -300.
    beamLength = static_cast<float>(d.z < PARTACCEL_BEAM_LIMIT ? PARTACCEL_BEAM_LIMIT : d.z);
    Pass_PostSimulate(dt);
    if (triggered && ammo <= 0) {
        // The empty sound is tied to the firing sound having been on, and the mark is cleared
        // below, so it is not repeated in each step with the trigger held.
        if (firingSoundPlaying && firingSound && JukeBox) {
            JukeBox->Stop(firingSound);
            if (emptySound)
                JukeBox->PlaySound(emptySound);
        }
        firingSoundPlaying = 0;
        burstAmount = 0;
        return;
    }
    if (triggered && selected) {
        // While charging this leaves burstAmount as it is, so the charge builds up from call to
        // call.
        if (!IsRoundAvailable(dt))
            return;
        DecAmmo();
        IncrementShotsStat();
        if (firingSound) {
            firingSound->SetPosition(tubeMatrix.Position());
            firingSound->AttachObject(nullptr, true);
            if (!firingSoundPlaying && JukeBox)
                JukeBox->PlaySound(firingSound);
            firingSoundPlaying = 1;
        }
        return;
    }
    firingSoundPlaying = 0;
    // Reached when the weapon is not triggered or not selected: the charge gathered so far is
    // lost.
    burstAmount = 0;
}

// --- Drawing ----------------------------------------------------------------------------------

void CParticleAccelerator::DisplayBeam(Camera_Class &camera)
{
    // The trigger holds for one display only and must be set again for the next. It is cleared
    // before the node test, so a weapon without a firing node does not stay triggered.
    triggered = 0;
    firingSoundPlaying = 0;
    if (!firingNode) {
        mt7_log(MT7_LOG_ERROR, "partaccel: the weapon has no firing node \"%s\"", PARTACCEL_FIRING_NODE);
        return;
    }
    // Bolts, tube and sparks are all given in the muzzle's frame; this matrix takes them straight
    // to the camera's.
    Matrix_3D_Class m = GetFiringMatrix() * camera.Get_Transform();
    const bool charging = chargeState == CHARGE_CHARGING;
    const int count = charging ? BOLTS : DISCHARGE_BOLTS;
    BOLT::SetRenderProperties(charging ? m_jaggiesSphere : m_jaggiesBeam, boltMaterial, 0.75f, 0, 0.25f, 0.06f);
    Vector_3D_Class tips[PARTACCEL_MAX_SPARKS];
    int drawn = 0, sparks = 0;
    // While charging, the sphere grows with the charge: each bolt is drawn
    // only up to the charge fraction of its curve.
    const float charge = 2.0f * ChargeTime();
    // The charge counts to 2: c fills in the first half and the complement empties in the second.
    // With a burst of 5, step 1 gives c = 0.5 and complement 1, step 3 gives 1 and 0.5, and step 4
    // gives 1 and 0.
    const float c = std::min(charge, 1.0f), complement = std::min(2.0f - charge, 1.0f);
    for (int i = 0; i < count; ++i) {
        if (!bolts[i].alive)
            continue;
        ++drawn;
        if (!charging) {
            bolts[i].Submit_Geometry(m, camera);
            continue;
        }
        const Vector_3D_Class tip = Submit_Charging_Bolt(bolts[i], c, complement, m, camera);
        if (sparks < PARTACCEL_MAX_SPARKS)
            tips[sparks++] = tip;
    }
    if (drawn)
        RenderTube(m, camera);
    else
        chargeState = CHARGE_IDLE;
    // Uses the state read at the start, because the state itself may just have been set to idle.
    if (charging)
        RenderTipSparks(tips, sparks, m, camera);
}

// A sphere bolt cut at the charge fraction c of its curve and flared: the
// thin bolts widen with the charge, the wide ones (past 0.9 of the largest
// render radius) narrow as it completes (by the complement). Answers the
// cut tip, where its spark goes.
Vector_3D_Class CParticleAccelerator::Submit_Charging_Bolt(ROTATE_BOLT &bolt, float c, float complement,
                                                          Matrix_3D_Class &m, Camera_Class &camera)
{
    Vector_3D_Class whole[BezierCurve::POINTS];
    // The bolt is cut and widened in place, so its curve and width are saved and put back.
    // Otherwise the cuts would add up from draw to draw: two cuts at 0.5 would leave a quarter of
    // the curve.
    std::copy(std::begin(bolt.curve.m_Points), std::end(bolt.curve.m_Points), whole);
    const float width = bolt.width;
    BezierCurveFast left, right;
    bolt.curve.Subdivide(c, left, right);
    std::copy(std::begin(left.m_Points), std::end(left.m_Points), bolt.curve.m_Points);
    const float flare = width > PARTACCEL_SPHERE_WIDE * PARTACCEL_SPHERE_MAX_RENDER_RADIUS ? complement : c;
    // At full flare a bolt is 1.8 times its own width: 0.011 becomes 0.0198.
    bolt.width = width * (1.0f + PARTACCEL_SPHERE_MAX_FLARE * flare);
    bolt.Submit_Geometry(m, camera);
    // Must be read before the whole curve is put back, when point 3 is the far end of the full
    // bolt again.
    const Vector_3D_Class tip = bolt.curve.m_Points[3];
    std::copy(std::begin(whole), std::end(whole), bolt.curve.m_Points);
    bolt.width = width;
    return tip;
}

void CParticleAccelerator::RenderTube(Matrix_3D_Class &m, Camera_Class &camera)
{
    const bool discharged = chargeState == CHARGE_DISCHARGED;
    float charge = 2 * ChargeTime();
    if (charge > 1)
        charge = 1;
    // Squaring keeps the glow faint early in the charge: a charge of 0.5 gives alpha 50, a full
    // one 200.
    const uint8_t alpha = discharged ? description.colour[3]
                                     : static_cast<uint8_t>(charge * charge * PARTACCEL_CHARGE_ALPHA);
    uint8_t colour[4] = {description.colour[0], description.colour[1], description.colour[2], alpha};
    if (!discharged)
        colour[0] = PARTACCEL_CHARGE_RED;
    const float half = discharged ? PARTACCEL_MAX_FLARE : PARTACCEL_SPHERE_MAX_FLARE * PARTACCEL_CHARGE_TUBE_SIZE;
    const double start = discharged ? 0.0 : -PARTACCEL_SPHERE_MAX_FLARE;
    // A charging tube has no length, so its span is zero and the count below comes to a single
    // square, 0.8 in front of the muzzle.
    const double length = discharged ? beamLength : 0.0;
    Vector_3D_Class ends[2] = {Vector_3D_Class(0, 0, start), Vector_3D_Class(0, 0, start + length)};
    Vector_3D_Class projected[2] = {ends[0], ends[1]};
    m.Vector_Transform(projected, projected, 2);
    const Vector_3D_Class span = projected[1] - projected[0];
    // A quarter of the depth is added so that a beam seen end on, with hardly any extent across
    // the screen, still gets several squares.
    const double screen = std::sqrt(span.x * span.x + span.y * span.y) + 0.25 * std::fabs(span.z);
    // Squares are spaced about half their half size's double apart at most: an extent of 10 with a
    // half size of 0.5 gives 41. The added 1 keeps the divisions below from dividing by zero.
    int quads = static_cast<int>(2 * screen / (half * PARTACCEL_RENDER_SCALE)) + 1;
    double offset = 0;
    // Every other draw of a long tube uses twice the squares and shifts them along the beam: 10
    // become 20, moved by 5. A single square is never doubled or shifted.
    if (quads > 1 && tubeToggle) {
        quads *= 2;
        offset = PARTACCEL_BOLT_LENGTH / quads;
    }
    tubeToggle = !tubeToggle;
    UV_PAIR uv[2] = {{PARTACCEL_TUBE_UV_MIN, PARTACCEL_TUBE_UV_MIN}, {PARTACCEL_TUBE_UV_MAX, PARTACCEL_TUBE_UV_MAX}};
    const double step = length / quads;
    const double shift = length < 0 ? -offset : offset;
    for (int i = 0; i < quads; ++i) {
        _D3DTLVERTEX v[4];
        const Vector_3D_Class p(0, 0, start + shift + i * step);
        utilityCreateFacer(m, v, p, uv, half, static_cast<long>(Laser_Colour(colour, alpha)),
                           static_cast<long>(PARTACCEL_SPARK_SPECULAR));
        camera.Reserve_Polygon(boltMaterial, PARTACCEL_RENDER_FLAGS);
        utilityRenderFacer(camera, v, PARTACCEL_RENDER_FLAGS);
    }
}

void CParticleAccelerator::RenderTipSparks(Vector_3D_Class *points, int n, Matrix_3D_Class &m, Camera_Class &camera)
{
    for (int i = 0; i < n; ++i) {
        // The counter runs on across draws and is shared by all accelerators, so a tip has no
        // fixed picture of its own.
        const float u = PARTACCEL_SPARK_U[Spark_Counter++ % 4];
        UV_PAIR uv[2] = {{u, PARTACCEL_SPARK_V0}, {u + 0.25f, PARTACCEL_SPARK_V1}};
        _D3DTLVERTEX v[4];
        utilityCreateFacer(m, v, points[i], uv, PARTACCEL_SPARK_SCALE, static_cast<long>(PARTACCEL_SPARK_COLOUR),
                           static_cast<long>(PARTACCEL_SPARK_SPECULAR));
        camera.Reserve_Polygon(boltMaterial, PARTACCEL_RENDER_FLAGS);
        utilityRenderFacer(camera, v, PARTACCEL_RENDER_FLAGS);
    }
    // One extra step a draw, so that with four tips, which use up exactly one round of the four
    // pictures, each tip still moves on to the next picture.
    ++Spark_Counter;
}
