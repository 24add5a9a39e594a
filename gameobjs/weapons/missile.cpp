/*
 * Flies plain and guided missiles from launch to blast, and sets up and releases the effects,
 * flare material and sounds they share. A plain missile speeds up in Simulate until it cruises,
 * and falls once past its range. Impacts and self-destruction meet in Blow_Up, which builds an
 * explosion and passes it through ProcessExplosion to the terrain's projectile list. A guided
 * missile steers at its target step by step and enters itself in a shared list of lock holds, so
 * that the target's warning stays up while another missile still holds it.
 */
#include "gameobjs/weapons/missile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dynamics/particles.h"
#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/lock_warning.h"
#include "gameobjs/world/world.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/flare.h"
#include "render/object_flags.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"

namespace {

// Negative because a missile flies along its own -z axis; speeds along the flight are read as
// -velocity.z.
constexpr double MISSILE_START_SPEED = -0.005;
constexpr double GUIDED_SPEED = -50.0;
constexpr double MISSILE_DRAG = 0.991;
constexpr double CRUISE_REACHED_AT = 4.0;   // 4 v^2 / range: cruise speed after an eighth of the range
constexpr float MISSILE_LIGHT_RADIUS = 16.0f;
constexpr double STEER_MIN = 0.00001;
constexpr double STEER_DEADBAND = 0.1;
constexpr float FLARE_HALF_SIZE = 0.4f;
constexpr float FLARE_UV_END = 0.25f;
constexpr unsigned int FLARE_MODE = 21;
constexpr uint32_t FLARE_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t FLARE_SPECULAR = 0xFF000000u;

const char FLARE_TEXTURE[] = "effect2c.tga";
const char BLAST_SOUND[] = "expdyna2.wav";
const char CRACKLE_SOUND[] = "envfirea.wav";

tagpsPE_DATA *Missile_Effect(const char *name)
{
    // Effects looked up before the particle system is ready come out null and stay so until
    // InitMissileParticles runs again.
    if (!name || !psMT7_ParticleSystem.IsReady())
        return nullptr;
    // Names longer than 31 characters are cut.
    char copy[32];
    snprintf(copy, sizeof copy, "%s", name);
    return psMT7_ParticleSystem._FindParticleEffectData(copy);
}

bool In_Space_Terrain()
{
    return Terrain && Terrain->IsSpaceTerrain();
}

// The guided missiles and shells whose lock holds a unit's warning up now
// (each raised it in its last step).
struct Lock_Hold {
    // Neither pointer holds a reference. The holder is compared and never dereferenced here; the
    // target stays in being because a guided missile lets go of its lock before it releases its
    // target.
    const CMissile *holder;
    Hierarchy_Object_Class *target;
};

std::vector<Lock_Hold> &Lock_Holds()
{
    // Holds at most one entry per holder, which Missile_Hold_Lock sees to.
    static std::vector<Lock_Hold> holds;
    return holds;
}

// A steering component between the deadband's edges is raised to it.
double Steer_Deadband(double c)
{
    // 0.03 becomes 0.1 and -0.03 becomes -0.1, while 0.3 and 0.000005 pass unchanged. A small
    // error is thus still corrected at a steady rate instead of ever more slowly, and a missile
    // that is practically on line is left alone.
    const double a = std::fabs(c);
    if (a > STEER_MIN && a < STEER_DEADBAND)
        return c < 0 ? -STEER_DEADBAND : STEER_DEADBAND;
    return c;
}

} // namespace

// A row is picked by the tens of a trail code. Its style numbers index TrailStyle and ExplodeStyle
// without a further check, so they must stay inside those arrays.
const TRAIL_TABLE_ENTRY TrailTable[MISSILE_TRAIL_ROWS] = {
    {0x000000, 0, 0, {0, 0}}, {0xFFFFFF, 1, 1, {0, 0}}, {0x969696, 3, 1, {0, 0}}, {0x000000, 4, 2, {0, 0}},
    {0x323232, 4, 3, {0, 0}}, {0xFFFFFF, 5, 1, {0, 0}}, {0x323232, 1, 4, {0, 0}}, {0x000000, 2, 1, {0, 0}},
};
structTRAIL_STYLE_DATA TrailStyle[MISSILE_TRAIL_STYLES];
structEXPLODE_STYLE_DATA ExplodeStyle[MISSILE_EXPLODE_STYLES];
FACE_MATERIAL *FlareMaterial = nullptr;
C3DNoise *ExplodingMissileSound = nullptr;
C3DNoise *FireCrackleSound = nullptr;
bool bExplodingMissileSound = false;

structTRAIL_STYLE_DATA::structTRAIL_STYLE_DATA(const char *small, const char *medium, const char *large)
    : size{Missile_Effect(small), Missile_Effect(medium), Missile_Effect(large)}
{}

structEXPLODE_STYLE_DATA::structEXPLODE_STYLE_DATA(const char *ground_, const char *object_)
    : ground(Missile_Effect(ground_)), object(Missile_Effect(object_))
{}

bool Trail_Code_Valid(unsigned int code)
{
    return code / 10 < MISSILE_TRAIL_ROWS && code % 10 < MISSILE_TRAIL_SIZES;
}

tagpsPE_DATA *GetTrailEffect(unsigned int code, unsigned int &colour)
{
    if (!Trail_Code_Valid(code)) {
        // The colour is written on this path too, so the caller never reads it unset.
        colour = 0;
        return nullptr;
    }
    // Code 21 is row 2, size 1: the medium effect of that row's trail style.
    const TRAIL_TABLE_ENTRY &row = TrailTable[code / 10];
    colour = row.colour;
    return TrailStyle[row.trailStyle].size[code % 10];
}

structEXPLODE_STYLE_DATA *Explode_Style_Of(unsigned int code, unsigned char &size)
{
    // The last digit is passed on even when the code is refused: 47 gives 7. A caller can't take
    // it to be below MISSILE_TRAIL_SIZES.
    size = static_cast<unsigned char>(code % 10);
    if (!Trail_Code_Valid(code))
        return &ExplodeStyle[0];
    return &ExplodeStyle[TrailTable[code / 10].blastStyle];
}

void InitMissileParticles()
{
    // Style 0 has no effects, so a trail code of row 0 draws no trail. The names are resolved here
    // once, which needs the particle system to be ready.
    TrailStyle[0] = structTRAIL_STYLE_DATA();
    TrailStyle[1] = structTRAIL_STYLE_DATA("MTMIS", "MTMIM", "MTMIL");
    TrailStyle[2] = structTRAIL_STYLE_DATA("MTMIM", "MTMIL", "MTMIL");
    TrailStyle[3] = structTRAIL_STYLE_DATA("MTBAS", "MTBAM", "MTBAL");
    TrailStyle[4] = structTRAIL_STYLE_DATA("MTMOS", "MTMOM", "MTMOL");
    TrailStyle[5] = structTRAIL_STYLE_DATA("MTPAS", "MTPAM", "MTPAL");
    ExplodeStyle[0] = structEXPLODE_STYLE_DATA("MEMIG", "MEMIO");
    ExplodeStyle[1] = structEXPLODE_STYLE_DATA("MEMIG", "MEMIO");
    ExplodeStyle[2] = structEXPLODE_STYLE_DATA("MEMOG", "MEMOO");
    ExplodeStyle[3] = structEXPLODE_STYLE_DATA("MEGRG", "MEGRO");
    ExplodeStyle[4] = structEXPLODE_STYLE_DATA("MEING", "MEINO");
}

void InitExplodingMissileSound()
{
    // Without a JukeBox the flag stays clear, so the constructor of a later missile tries again.
    if (bExplodingMissileSound || !JukeBox)
        return;
    ExplodingMissileSound = JukeBox->ReserveSound(BLAST_SOUND, false);
    FireCrackleSound = JukeBox->ReserveSound(CRACKLE_SOUND, false);
    // Set even if a sound could not be reserved; users therefore test the pointers, not this flag.
    bExplodingMissileSound = true;
}


void InitMissile()
{
    // A second call keeps the material that is already there.
    if (!FlareMaterial) {
        FlareMaterial = new FACE_MATERIAL;
        snprintf(FlareMaterial->Name, sizeof FlareMaterial->Name, "%s", FLARE_TEXTURE);
        snprintf(FlareMaterial->Texture_Name, sizeof FlareMaterial->Texture_Name, "%s", FLARE_TEXTURE);
    }
    InitBezierMissile();
    InitExplodingMissileSound();
    InitMissileParticles();
}

void ReleaseMissile()
{
    // Missiles still in flight hold their own reference to the blast sound. Clearing the pointers
    // and the flag lets InitMissile set everything up anew.
    for (C3DNoise **s : {&ExplodingMissileSound, &FireCrackleSound}) {
        if (*s)
            (*s)->Release();
        *s = nullptr;
    }
    bExplodingMissileSound = false;
    if (FlareMaterial)
        FlareMaterial->Release();
    FlareMaterial = nullptr;
    ReleaseBezierMissile();
}

// --- Missile -----------------------------------------------------------------------

CMissile::CMissile(char *mesh_name, FLARE *, float blast_radius, Entity_Class *owner)
    : CBullet(mesh_name, owner), cruise(0, 0, 0), blastSound(nullptr), blastRadius(blast_radius), falling(false),
      acceleration(-1), trailCode(0), flare(nullptr)
{
    // The missile starts almost at rest: SetVelocity fills cruise, not velocity, and Simulate
    // works up to it. The acceleration of -1 set above means that it has not been worked out yet.
    velocity = Vector_3D_Class(0, 0, MISSILE_START_SPEED);
    if (!bExplodingMissileSound)
        InitExplodingMissileSound();
    if (ExplodingMissileSound) {
        ExplodingMissileSound->Add_Ref();
        blastSound = ExplodingMissileSound;
    }
}

CMissile::~CMissile()
{
    // Also clears the flare's pointer back to this missile, which would otherwise outlive it.
    SetFlare(nullptr);
    if (blastSound)
        blastSound->Release();
}

void CMissile::SetFlare(FLARE *f)
{
    // Taken before the old flare is released, so that setting the same flare again can't free it
    // in between.
    if (f)
        f->Add_Ref();
    if (flare) {
        flare->owner = nullptr;
        flare->Release();
    }
    flare = f;
    if (flare)
        flare->owner = this;
}

void CMissile::SetVelocity(Vector_3D_Class &v)
{
    // Sets the speed to reach, not the present one; of its components Simulate reads z alone.
    cruise = v;
    Light_Up(this, "MslLight", MISSILE_LIGHT_RADIUS);
}

void CMissile::SetVelocity(float x, float y, float z)
{
    cruise = Vector_3D_Class(x, y, z);
}

void CMissile::Simulate(double dt)
{
    if (!falling) {
        // Both are positive in flight. A missile already at or above its cruise speed is not
        // slowed down.
        const double cruiseSpeed = -cruise.z, speed = -velocity.z;
        if (cruiseSpeed > speed) {
            // Worked out once, on the first step that needs it, as the range must be known by
            // then. maxDistance2 is the range squared: cruising at 200 over a range of 1600 gives
            // 4 x 40000 / 1600 = 100, so cruise is reached after 2 s and 200 of distance, an
            // eighth of the range.
            if (acceleration < 0)
                acceleration = static_cast<float>(CRUISE_REACHED_AT * cruise.z * cruise.z /
                                                  std::sqrt(static_cast<double>(maxDistance2)));
            const double faster = speed + dt * acceleration;
            // The lesser of the two keeps the last step from overshooting the cruise speed.
            velocity.z = -std::min(cruiseSpeed, faster);
        }
    }
    CBullet::Simulate(dt);
}

void CMissile::IsOutOfRange(double dt)
{
    Fall_Past_Range(dt);
    // Falling, a guided missile no longer flies at its target.
    Missile_Let_Go_Lock(this);
}

void CMissile::Fall_Past_Range(double dt)
{
    // Clearing the id keeps later calls, made while the missile falls, from stopping the trail
    // again.
    if (trailId) {
        psStopParticleEffect(trailId);
        trailId = 0;
    }
    // With no ground to fall to, the missile bursts where it is.
    if (In_Space_Terrain()) {
        AutoDestruction();
        return;
    }
    falling = true;
    // Velocity is kept in the missile's own frame, so the world's downward pull is turned into
    // that frame before it is added.
    velocity = velocity + Transform.Unrotate_Vector(Vector_3D_Class(0, -PHYSICS_GRAVITATIONAL_CONSTANT * dt, 0));
    // Applied per call and not scaled by dt: by drag alone, 100 calls leave about 40 percent of
    // the speed.
    velocity = MISSILE_DRAG * velocity;
}

// However it ends (a burst, off the map), it no longer flies at its target.
void CMissile::InstantDeath()
{
    Missile_Let_Go_Lock(this);
    CBullet::InstantDeath();
}

structEXPLODE_STYLE_DATA *CMissile::GetParticleExplosion(unsigned char &size)
{
    return Explode_Style_Of(trailCode, size);
}

void Set_Off_Blast(CExplosion *blast, DAMAGE_TYPE word, C3DNoise *sound)
{
    // Takes over the caller's reference, which the Release at the end drops; the caller must not
    // use the blast afterwards. The terrain's list gets a reference of its own.
    if (!blast)
        return;
    blast->SetHitPoints(word);
    if (Terrain) {
        blast->Add_Ref();
        Terrain->AddToBulletList(blast, true, false);
    }
    if (sound) {
        // The sound object is shared between missiles, so it is moved to this blast and detached
        // from any object before it plays.
        sound->SetPosition(blast->Transform.Position());
        sound->AttachObject(nullptr, true);
        if (JukeBox)
            JukeBox->PlaySound(sound);
    }
    blast->Release();
}

void CMissile::ProcessExplosion(CExplosion *blast)
{
    Set_Off_Blast(blast, GetHitPoints(), blastSound);
}

void CMissile::Blow_Up(bool onObject, bool withOwner)
{
    // onObject picks the effect for a struck object or for the ground. Without withOwner the
    // explosion is built with no owner, as for a missile that destroys itself.
    unsigned char size = 0;
    structEXPLODE_STYLE_DATA *style = GetParticleExplosion(size);
    tagpsPE_DATA *effect = onObject ? style->object : style->ground;
    const Vector_3D_Class centre = Transform.Position();
    CExplosion *blast = UsedMemoryManager
                            ? new (UsedMemoryManager) CExplosion(nullptr, withOwner ? owner : nullptr, effect, centre,
                                                                 1.0f, blastRadius)
                            : new CExplosion(nullptr, withOwner ? owner : nullptr, effect, centre, 1.0f, blastRadius);
    ProcessExplosion(blast);
}

void CMissile::CollidedWithObject(Object_Class *o)
{
    Collided_Flag = 1;
    // A model may sit on the missile itself or on its child; the burst point is moved when neither
    // has one. This must come before Blow_Up, which takes the blast's centre from Transform.
    if (o && !Get_Geometry() && !(Get_Child() && Get_Child()->Get_Geometry()))
        Burst_Beside(*o);
    Blow_Up(true, true);
}

// A missile without a model meets a unit by the box its whole step
// overlaps, while it still stands where the step began: left there, its
// blast goes off short of the unit by up to a step (9 m for a rocket at a
// 20th of a second), beyond the reach of a small blast. It bursts instead
// where its step passes closest to the unit's middle.
void CMissile::Burst_Beside(Object_Class &o)
{
    const Vector_3D_Class start = Transform.Position();
    // Movement is in the missile's frame, so the step is turned into the world before it is
    // compared with the unit's position.
    const Vector_3D_Class step = Transform.Rotate_Vector(Movement.Position());
    const double length2 = step.Dot_Product(step);
    // Without a step there is no path to search, and the division below would be by zero.
    if (length2 <= 0)
        return;
    const SPHERE *sphere = o.GetWorldSphere();
    // A radius of zero is taken as a sphere that is not set, and the object's own position serves
    // instead.
    const Vector_3D_Class middle =
        sphere->radius > 0 ? Vector_3D_Class(sphere->x, sphere->y, sphere->z) : o.Transform.Position();
    // Projects the unit's middle onto the step. For a step of 9 and a middle 6 along it and 2
    // aside, f is 54 / 81 = 0.67 and the burst lies 6 along. The clamp keeps it between the step's
    // two ends.
    const double f = std::clamp((middle - start).Dot_Product(step) / length2, 0.0, 1.0);
    const Vector_3D_Class at = start + f * step;
    Transform.p[0] = at.x;
    Transform.p[1] = at.y;
    Transform.p[2] = at.z;
}

void CMissile::CollidedWithTerrain()
{
    Blow_Up(false, true);
}

void CMissile::AutoDestruction()
{
    // Uses the object effect although nothing was struck, and then ends the missile, which the
    // collision handlers do not do themselves.
    Blow_Up(true, false);
    InstantDeath();
}

bool CMissile::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    return Hierarchy_Object_Class::Submit_Display_Geometry(m, camera);
}

void CMissile::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Submit_Display_Geometry(m, camera);
    const float r = static_cast<float>(Get_bSphere().radius);
    // The flight is along -z, so adding one radius along the missile's z axis puts the flare at
    // its tail.
    Vector_3D_Class centre = Transform.Position() + static_cast<double>(r) * Transform.Row(2);
    // The corners are laid out after the centre is in the camera's frame, so the square faces the
    // viewer however the missile is turned.
    camera.Get_Transform().Vector_Transform(&centre, &centre, 1);
    const double h = FLARE_HALF_SIZE * r;
    const Vector_3D_Class corners[4] = {{centre.x - h, centre.y - h, centre.z},
                                        {centre.x + h, centre.y - h, centre.z},
                                        {centre.x + h, centre.y + h, centre.z},
                                        {centre.x - h, centre.y + h, centre.z}};
    // Covers the first quarter of the texture in both directions, one sixteenth of its area.
    const float uv[4][2] = {{0, 0}, {FLARE_UV_END, 0}, {FLARE_UV_END, FLARE_UV_END}, {0, FLARE_UV_END}};
    camera.Reserve_Polygon(FlareMaterial, FLARE_MODE);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    // No vertices were granted, so the flare is left out for this frame.
    if (!v)
        return;
    for (int i = 0; i < 4; ++i) {
        v[i].sx = static_cast<float>(corners[i].x);
        v[i].sy = static_cast<float>(corners[i].y);
        v[i].sz = static_cast<float>(corners[i].z);
        v[i].rhw = 1;
        v[i].color = FLARE_COLOUR;
        v[i].specular = FLARE_SPECULAR;
        v[i].tu = uv[i][0];
        v[i].tv = uv[i][1];
        v[i].tw = 0;
    }
    camera.Check_In_Polygon(4, 0, 1);
}

// --- Guided missile ------------------------------------------------------------------

void Missile_Hold_Lock(const CMissile *holder, Hierarchy_Object_Class *target)
{
    if (!target)
        return;
    // Set ahead of the early return below, so a missile that already holds the lock raises the
    // flag again if it was cleared in the meantime.
    target->Game_Flags |= UNIT_FLAG_MISSILE_WARNING;
    std::vector<Lock_Hold> &holds = Lock_Holds();
    for (const Lock_Hold &h : holds)
        if (h.holder == holder && h.target == target)
            return;
    // A holder that changes targets gives up the old one first, which keeps it to one entry. The
    // new target's flag is not touched, since a hold on that same target would have returned
    // above.
    Missile_Let_Go_Lock(holder);
    holds.push_back(Lock_Hold{holder, target});
}

void Missile_Let_Go_Lock(const CMissile *holder)
{
    std::vector<Lock_Hold> &holds = Lock_Holds();
    auto held = std::find_if(holds.begin(), holds.end(), [holder](const Lock_Hold &h) { return h.holder == holder; });
    // Finding no hold is normal: several paths let go one after another as a missile ends, and the
    // later calls stop here.
    if (held == holds.end())
        return;
    Hierarchy_Object_Class *target = held->target;
    holds.erase(held);
    // Counted after this holder's entry is gone. Of two missiles on one unit, the first to end
    // leaves the warning up and the second may clear it.
    const bool heldUp =
        std::any_of(holds.begin(), holds.end(), [target](const Lock_Hold &h) { return h.target == target; });
    // The same flag also serves a lock by an enemy player, so it stays up while there is one.
    if (!heldUp && !Enemy_Player_Locks_On(target))
        target->Game_Flags &= ~UNIT_FLAG_MISSILE_WARNING;
}

Vector_3D_Class Missile_Line_Of_Sight(const Matrix_3D_Class &transform, Hierarchy_Object_Class *target)
{
    // Aims at the centre piece where the target has one, otherwise at the target as a whole. The
    // target must not be null.
    Hierarchy_Object_Class *piece = target->GetCenterPiece() ? target->GetCenterPiece() : target;
    const SPHERE *s = piece->GetWorldSphere();
    Vector_3D_Class l = Vector_3D_Class(s->x, s->y, s->z) - transform.Position();
    l.Normalize();
    // The result is a unit vector in the missile's frame: a target dead ahead gives (0, 0, -1),
    // and a positive z means it lies behind.
    return transform.Unrotate_Vector(l);
}

Matrix_3D_Class Missile_Turn(Vector_3D_Class l, double turnRate, const Vector_3D_Class &velocity, double dt)
{
    l.y = Steer_Deadband(l.y);
    l.x = Steer_Deadband(l.x);
    // The turn and the step forward go into one matrix. With turnRate 2.5, an x of 0.04 is raised
    // to 0.1 and turns the missile 2.5 x 0.1 x 0.05 = 0.0125 radians in a 20th of a second.
    return Matrix_3D_Class(turnRate * l.x * dt, -turnRate * l.y * dt, 0, dt * velocity);
}

CGuidedMissile::CGuidedMissile(char *mesh_name, FLARE *flare_, float blast_radius, Entity_Class *owner_,
                               Hierarchy_Object_Class *target_, double turn_rate)
    : CMissile(mesh_name, flare_, blast_radius, owner_), target(target_), ahead(false), turnRate(turn_rate)
{
    // The target may be killed and let go by the world while the missile
    // flies: the missile keeps it in being (it reads it dead, not freed).
    if (target)
        target->Add_Ref();
}

CGuidedMissile::~CGuidedMissile()
{
    // Must come before the target is released, as it may still clear the warning flag on it.
    Missile_Let_Go_Lock(this);
    if (target)
        target->Release();
}

void CGuidedMissile::Simulate(double dt)
{
    // While the target lives the test for having passed it starts afresh each step, so a missile
    // that overshoots turns back. Once the target is dead, ahead keeps its value and passing the
    // spot sets the missile off.
    if (target && target->IsAlive())
        ahead = false;
    // A falling missile keeps the velocity built up by Fall_Past_Range; going on would replace it
    // with the guided speed.
    if (falling) {
        Missile_Let_Go_Lock(this);
        CBullet::Simulate(dt);
        return;
    }
    // A missile already spent (gone off the map in its last move) is still
    // stepped once before the collision pass lets it go: it holds no lock.
    const bool locked = IsAlive() && owner && !owner->IsRadarJammed() && target && !target->StillRespawing();
    // Guided flight has a constant speed and calls CBullet::Simulate directly, so the build-up to
    // cruise in CMissile::Simulate is not used.
    velocity = Vector_3D_Class(0, 0, GUIDED_SPEED);
    if (!locked) {
        // Clears the last turn, so that a missile that loses its lock does not go on circling with
        // it.
        Movement = Matrix_3D_Class();
        Missile_Let_Go_Lock(this);
        CBullet::Simulate(dt);
        return;
    }
    const Vector_3D_Class l = Missile_Line_Of_Sight(Transform, target);
    // Until the target has been seen in front, one that lies behind does not set the missile off:
    // it was launched facing away and must be given time to come round.
    if (!ahead) {
        if (l.z < 0)
            ahead = true;
        Missile_Hold_Lock(this, target);
    } else if (l.z > 0) {
        AutoDestruction();
    }
    Movement = Missile_Turn(l, turnRate, velocity, dt);
    CBullet::Simulate(dt);
}

// The step is spent after the burst: a missile without a model bursts
// where that step passes closest to what it struck.
void CGuidedMissile::CollidedWithObject(Object_Class *o)
{
    Missile_Let_Go_Lock(this);
    CMissile::CollidedWithObject(o);
    Movement.p[0] = Movement.p[1] = Movement.p[2] = 0;
}

void CGuidedMissile::CollidedWithTerrain()
{
    Missile_Let_Go_Lock(this);
    // The burst on terrain takes its place from Transform alone, so the step can be dropped before
    // it, unlike in a hit on an object.
    Movement.p[0] = Movement.p[1] = Movement.p[2] = 0;
    CMissile::CollidedWithTerrain();
}

void CGuidedMissile::AutoDestruction()
{
    // InstantDeath lets go again later and then finds no hold; doing it here takes the warning
    // down before the blast is set off.
    Missile_Let_Go_Lock(this);
    CMissile::AutoDestruction();
}
