// Mortar shells: the ballistic arc, and the guided shell's steering once
// past the top of its arc. Main thread only.
#include "gameobjs/weapons/mortar.h"

#include <cmath>

#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "host/mt7_assert.h"
#include "terrain/terrain.h"

namespace {

constexpr double GUIDED_MORTAR_FLIGHT_TIME = 0.5;
constexpr double GUIDED_MORTAR_TURN_RATE = 31.415922;
constexpr double GUIDED_MORTAR_SPEED = -50.0;
// The shell steers once its world vertical speed has dropped below this.
constexpr double GUIDED_MORTAR_APEX_SPEED = 4.0;
constexpr double GUIDED_MORTAR_DRAG = 0.1;

bool Mortar_In_Space()
{
    return Terrain && Terrain->IsSpaceTerrain();
}

} // namespace

CMortarMissile::CMortarMissile(char *mesh_name, FLARE *flare_, float blast_radius, Entity_Class *owner_,
                               double flight_time)
    : CMissile(mesh_name, flare_, blast_radius, owner_), flightTime(flight_time)
{}

CMortarMissile::~CMortarMissile() = default;

void CMortarMissile::SetVelocity(Vector_3D_Class &v)
{
    CMissile::SetVelocity(v);
    velocity = v;
}

// The step moves the shell by its mean velocity over the step, half the
// pass's gravity added before the move and half after: the shell follows
// the thrown arc (y = v t sin(theta) - g t^2 / 2) whatever the step. Moving
// it by the velocity after the whole pass's gravity would drop it g dt^2 / 2
// too far each pass: a low arc would come down a step's travel short.
void CMortarMissile::Simulate(double dt)
{
    const double fall = Mortar_In_Space() ? 0.0 : -0.5 * PHYSICS_GRAVITATIONAL_CONSTANT * dt;
    const Vector_3D_Class half = Transform.Unrotate_Vector(Vector_3D_Class(0, fall, 0));
    velocity = velocity + half;
    CBullet::Simulate(dt);
    velocity = velocity + half;
    flightTime -= dt;
}

void CMortarMissile::CollidedWithTerrain()
{
    CMissile::CollidedWithTerrain();
}

void CMortarMissile::IsOutOfRange(double)
{
    falling = true;
}

double CMortarMissile::ComputeTimeToFall(double height)
{
    const double vy = velocity.y;
    const double b = -0.5 * PHYSICS_GRAVITATIONAL_CONSTANT;
    const double c = std::sqrt(vy * vy - 4 * b * height);
    const double t1 = (c - vy) / (2 * b), t2 = (-vy - c) / (2 * b);
    MT7_ASSERT(t1 * t2 < 0, "t1*t2 < 0");
    return t1 > 0 ? t1 : t2;
}

// --- Guided shell -----------------------------------------------------------------------

CGuidedMortarMissile::CGuidedMortarMissile(char *mesh_name, FLARE *flare_, float blast_radius, Entity_Class *owner_,
                                           Hierarchy_Object_Class *target_, double guidance_time, double)
    : CMortarMissile(mesh_name, flare_, blast_radius, owner_, GUIDED_MORTAR_FLIGHT_TIME), guidanceTime(guidance_time),
      target(target_), ahead(false), turnRate(GUIDED_MORTAR_TURN_RATE), unused(false)
{
    // The target may be killed and let go by the world while the shell
    // flies: the shell keeps it in being until it reads it dead.
    if (target)
        target->Add_Ref();
}

CGuidedMortarMissile::~CGuidedMortarMissile()
{
    Missile_Let_Go_Lock(this);
    if (target)
        target->Release();
}

void CGuidedMortarMissile::Forget_Target()
{
    Missile_Let_Go_Lock(this);
    if (target)
        target->Release();
    target = nullptr;
    Movement = Matrix_3D_Class();
}

void CGuidedMortarMissile::Guide(double dt)
{
    guidanceTime -= dt;
    const bool lock = guidanceTime > 0 && owner && !owner->IsRadarJammed() && !target->StillRespawing();
    if (!lock) {
        Forget_Target();
        return;
    }
    velocity = Vector_3D_Class(0, 0, GUIDED_MORTAR_SPEED);
    const Vector_3D_Class l = Missile_Line_Of_Sight(Transform, target);
    // The warning is raised in every locked step, as the guided missile's:
    // the frame's own step lowers it, and the ahead mark that the shell
    // keeps once the target lies in front must not drop it then.
    if (!ahead && l.z < 0)
        ahead = true;
    Missile_Hold_Lock(this, target);
    Movement = Missile_Turn(l, turnRate, velocity, dt);
}

void CGuidedMortarMissile::Simulate(double dt)
{
    if (target && !target->IsAlive())
        Forget_Target();
    if (!Mortar_In_Space()) {
        Vector_3D_Class w = Transform.Rotate_Vector(velocity);
        w.y -= dt * PHYSICS_GRAVITATIONAL_CONSTANT;
        velocity = Transform.Unrotate_Vector(w);
        velocity.x -= dt * GUIDED_MORTAR_DRAG * velocity.x;
        velocity.y -= dt * GUIDED_MORTAR_DRAG * velocity.y;
        if (target && w.y < GUIDED_MORTAR_APEX_SPEED)
            Guide(dt);
    }
    CBullet::Simulate(dt);
}

void CGuidedMortarMissile::CollidedWithObject(Object_Class *o)
{
    Missile_Let_Go_Lock(this);
    CMissile::CollidedWithObject(o);
}

void CGuidedMortarMissile::CollidedWithTerrain()
{
    Missile_Let_Go_Lock(this);
    CMortarMissile::CollidedWithTerrain();
}

void CGuidedMortarMissile::AutoDestruction()
{
    Missile_Let_Go_Lock(this);
    CMissile::AutoDestruction();
}

// Past its range the shell falls as a missile does, but its flight is no
// missile's: it steers on while guided (Guide holds the target's warning,
// Forget_Target lowers it), so the range lets go of nothing. Letting go
// here would lower the warning in the very step that raised it.
void CGuidedMortarMissile::IsOutOfRange(double dt)
{
    Fall_Past_Range(dt);
}
