#include "gameobjs/vehicles/vehicle_walker.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/terrain.h"

namespace {

constexpr uint16_t GEAR_STRAFE_BITS = 0x30;
constexpr int WALKER_UNIT_KIND = 2;

}

Biped_Gear_Class::Biped_Gear_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Set_Walker_Physics();
}

Biped_Gear_Class::~Biped_Gear_Class() = default;

void Biped_Gear_Class::Initialize(char *name, char *definition, char **weapons)
{
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Set_Walker_Physics();
}

void Biped_Gear_Class::Set_Walker_Physics()
{
    animationFlags = 0;
    strafeAngle = 0.0f;
    strafeCode = 0;
    torsoPitch = torsoYaw = 0.0f;
    SetMobil(true);
    SetMaxStick(1.0, 1.0);
    SetSlopeTolerance(30.0);
    if (brain)
        brain->ai_control_class = WALKER_UNIT_KIND;
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    const double mass = 100.0 * r * r * r;
    weight = mass * 9.8;
    inverseMass = 1.0 / mass;
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);

    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    turnAcceleration = 2.0 * M + 25.0;
    forwardAcceleration = M + 20.0;
    mechanicalDrag = M + 20.0;
    sideslipDrag = 30.0 * M + 400.0;
    yawDamping = 40.0;
    traction = 2.0;
    stabilizing = 100.0;
    angularDamping = Vector_3D_Class(5.0, 10.0, 5.0);
    aerodynamicDrag = 20.0;
    stickTurn = stickThrottle = 0.0;
    turnInput = throttleInput = 0.0f;
    Reset_Body();
}

void Biped_Gear_Class::Reset_Body()
{
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void Biped_Gear_Class::Simulate(double dt)
{
    Moving_Entity_Class::Simulate(dt);
    if (IsSleeping() || dead)
        return;
    Vehicle_Body_Follow(Physics_Core, Transform);
    if (Terrain && Terrain->Is_Space())
        SpacePhysicsLoop(dt);
    else
        MainPhysicsLoop(dt);
    CalculatePathForce();
    if (positionLocked)
        Vehicle_Body_Pin(Physics_Core, Transform, lockedPosition);
}

void Biped_Gear_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    Reset_Body();
}

void Biped_Gear_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Reset_Body();
}

uint16_t Biped_Gear_Class::Packet_Flags()
{
    return static_cast<uint16_t>((smoking * 2) & VEHICLE_SMOKE_BITS);
}

void Biped_Gear_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Packet_Put_U16(*p, 2, userControlled ? PACKET_USER_GEAR_STATE : PACKET_GEAR_STATE);
    Packet_Put_U16(*p, DATA_FLAGS, Packet_Flags());
    Packet_Put_U8(*p, GEAR_ANIMATION_FLAGS, animationFlags);
    Put_Packet_Frame(*p, GEAR_TRANSFORM, Transform);
    Put_Packet_Frame(*p, GEAR_MOVEMENT, Movement);
    Put_Packet_Vector(*p, GEAR_ANGULAR_VELOCITY, Physics_Core.angularVelocity);
    Put_Packet_Vector(*p, GEAR_VELOCITY, Physics_Core.velocity);
    Packet_Put_U32(*p, GEAR_MOVEMENT1, static_cast<uint32_t>(movement1));
    Packet_Put_U32(*p, GEAR_MOVEMENT2, static_cast<uint32_t>(movement2));
    Packet_Put_Float(*p, GEAR_ROLL_THRUSTER_Z, static_cast<float>(rollThruster.z));
    Packet_Put_Float(*p, GEAR_THRUSTER_X, static_cast<float>(thruster.x));
    Packet_Put_Float(*p, GEAR_THRUSTER_Z, static_cast<float>(thruster.z));
    Packet_Put_Float(*p, GEAR_STEERING, static_cast<float>(stickTurn));
    Packet_Put_Float(*p, GEAR_THROTTLE, static_cast<float>(stickThrottle));
    float fps = 0.0f;
    First_Animation_Rate(*this, fps);
    Packet_Put_Float(*p, GEAR_ANIMATION_FRAME, fps);
    CWeapon *first = GetWeapon(0);
    Packet_Put_U16(*p, GEAR_FIRST_WEAPON_ID, first ? first->serial : 0);
    Packet_Put_U16(*p, GEAR_FIRST_WEAPON_CREATOR, first ? static_cast<uint16_t>(first->ownerObjectId) : 0);
    Packet_Put_U32(*p, GEAR_TARGET, Selected_Weapon_Target(*this));
    Packet_Put_U32(*p, GEAR_ACTIVE_WEAPON, static_cast<uint32_t>(weaponAmount > 0 ? activeWeapon : 0));
    if (!userControlled) {
        Packet_Put_Float(*p, GEAR_TORSO_PITCH, torsoPitch);
        Packet_Put_Float(*p, GEAR_TORSO_YAW, torsoYaw);
        if (weaponAmount > 0)
            Packet_Put_U16(*p, GEAR_AIMER, static_cast<uint16_t>(objectId));
    }
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

void Biped_Gear_Class::CreateEntryPacket(packet *p)
{
    if (!p)
        return;
    Packet_Put_U8(*p, ENTRY_KIND, 0);
    Packet_Put_U32(*p, ENTRY_SUBCLASS_WORD, static_cast<uint32_t>(lastAnimation));
    Network_Object_Class::CreateEntryPacket(p);
}

CGear::CGear(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{
    Apply_Variant(variant, weapons);
}

CGear::~CGear() = default;

void CGear::Apply_Variant(dt_GearVariant *variant, char **weapons)
{
    if (!variant)
        return;
    Load(variant, weapons);
    Set_Walker_Physics();
}

void CGear::SpawnEntity(char *name, CTerrain &, char *definition, char **weapons, dt_GearVariant *variant)
{
    Initialize(name, definition, weapons);
    Apply_Variant(variant, weapons);
}

void CGear::NetworkLockPlayer()
{
    networkLocked = true;
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
}

void CGear::NetworkUnlockPlayer()
{
    networkLocked = false;
    UnLockPosition();
}

uint16_t CGear::Packet_Flags()
{
    return static_cast<uint16_t>(Biped_Gear_Class::Packet_Flags() | ((strafeCode << 4) & GEAR_STRAFE_BITS));
}

CFrame::CFrame(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant)
    : CGear(name, userControlled, definition, weapons, variant), hover(false)
{}

CInfantery::CInfantery(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{}

CMount::CMount(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{}

ChickenWalkerClass::ChickenWalkerClass(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{}

void Biped_Gear_Class::Aim(Entity_Class *target)
{
    if (target)
        leadingVector = AILIB_leading_vector(this, target);
}
