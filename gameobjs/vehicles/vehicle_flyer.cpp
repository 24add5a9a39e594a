#include "gameobjs/vehicles/vehicle_flyer.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/world/world.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"

namespace {

constexpr int AIRCRAFT_UNIT_KIND = 7;
constexpr int SPACE_CRAFT_EXPLOSION = 4;
constexpr float SPACE_CRAFT_SCAN_RATE = 1.5707963705062866f;
constexpr float SPACE_CRAFT_SCAN_FIRST_WAIT = 5.0f;

}

Plane_No_Collision::~Plane_No_Collision() = default;

SpaceCraft_Class::SpaceCraft_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Build_Space_Craft();
}

void SpaceCraft_Class::Build_Space_Craft()
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double mass = 100.0 * r * r * r;
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    if (brain)
        brain->ai_control_class = AIRCRAFT_UNIT_KIND;
    // What the aircraft has besides: the figures repair restores to, the
    // sensors its brain perceives through, its motor.
    BackupEntityStats();
    Vehicle_Fit_Sensors(*this, sensors);
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
    Vehicle_Body_Rest(Physics_Core, Transform);
    Find_Turret_Pairs();
    scan.Reset(SPACE_CRAFT_SCAN_RATE, SPACE_CRAFT_SCAN_FIRST_WAIT);
}

void SpaceCraft_Class::Compute_Movement(float turn, float throttle)
{
    const double s = std::clamp(static_cast<double>(turn), -1.0, 1.0);
    const double u = std::clamp(static_cast<double>(throttle), -1.0, 1.0);
    stickTurn = s;
    stickThrottle = u;
    turnInput = static_cast<float>(-s * steering);
    commanded = Matrix_3D_Class(turnInput, 0.0, 0.0, Vector_3D_Class(0.0, 0.0, -u * maxSpeed));
}

// The speed along its facing and the view from its first weapon, as the
// aircraft's.
double SpaceCraft_Class::GetGroundSpeed()
{
    groundSpeed = Vehicle_Forward_Speed(Physics_Core);
    return groundSpeed;
}

Matrix_3D_Class SpaceCraft_Class::GetEyePoint() { return Vehicle_Gun_Eye(*this); }

void SpaceCraft_Class::Simulate(double dt)
{
    // No force acts on the craft: its orders set the frame's movement.
    Moving_Entity_Class::Simulate(dt);
}

void SpaceCraft_Class::PostSimulate(double dt)
{
    if (!IsSleeping() && !dead) {
        // The move is a speed: a frame carries dt of it; the turn is taken
        // whole, once a frame.
        Movement = commanded;
        for (double &c : Movement.p)
            c *= dt;
        Transform = Movement * Transform;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
    Vehicle_PostSimulate(*this, dt);
    // The AI's aim: the turret pairs and weapons onto the brain's target.
    if (!IsSleeping() && !userControlled && !remote && brain && brain->auto_aim)
        Aim();
}

void SpaceCraft_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_VEHICLE_STATE, *this, &leadingVector);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

void SpaceCraft_Class::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void SpaceCraft_Class::Aim(Entity_Class *target)
{
    if (!target || weaponAmount == 0 || hardPointAmount == 0)
        return;
    leadingVector = AILIB_leading_vector(this, target);
    Aim(leadingVector);
}

void SpaceCraft_Class::Aim(Vector_3D_Class &point)
{
    for (Space_Turret_Pair *pair : turrets)
        if (pair) {
            pair->elevation->Set_Target(point);
            pair->azimuth->Set_Target(point);
        }
    if (weaponAmount != 0 && weaponRack)
        Vehicle_Aim_Weapons(*this, point);
}

void SpaceCraft_Class::NetworkAim(double x, double y, double z)
{
    Vector_3D_Class point(x, y, z);
    Aim(point);
}

void SpaceCraft_Class::Death()
{
    if (dead)
        return;
    dead = 1;
    GeneralExplosion(SPACE_CRAFT_EXPLOSION);
    Entity_Class::Death();
}
