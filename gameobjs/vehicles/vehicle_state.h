// What the vehicle classes share: their body size and speed rules, and
// their state packets. Each vehicle writes its packet type at bytes 2-3
// and its own state from byte 21, then lets the entity layer fill the
// common header (object ids, time, death count, flag bits), which turns
// the packet into a death packet when the vehicle is dead. Frames travel
// as a quaternion (x, y, z, w) and a position, all doubles.
#pragma once

#include <cstdint>

#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "host/net_packet.h"

class COrder;
class CPath;
class tagWheelSuspensionClass;

// The radius a vehicle's mass and inertia are sized by: its bounding
// sphere's, but at least 1, so that a unit whose model is missing still
// has a body that falls and drives.
double Vehicle_Body_Radius(const Object_Class &unit);
// The unit's sensor control at the sensor rating `level` (no name, the HUD
// font), kept by the unit and driven by its brain; built once: a unit that
// has one keeps it.
void Vehicle_Fit_Sensors(Entity_Class &unit, int level);
// The fire control by the unit's fire-control rating, fed by its sensor
// control's two target heaps (the sensor control by the unit's rating is
// built first when missing); built once.
void Vehicle_Fit_Fire_Control(Entity_Class &unit);
// The body's speed along its facing (its -z axis).
inline double Vehicle_Forward_Speed(const vehicle_new_physics_struct &body)
{
    return -body.velocity.Dot_Product(body.transform.Row(2));
}
// The body at rest at `transform`: its transform and inverse, no motion.
void Vehicle_Body_Rest(vehicle_new_physics_struct &body, const Matrix_3D_Class &transform);
// The body takes up a transform set from outside (the factory, a loader)
// before a physics step moves it.
void Vehicle_Body_Follow(vehicle_new_physics_struct &body, const Matrix_3D_Class &transform);
// A locked position after the step: the unit back on `where`, at rest.
void Vehicle_Body_Pin(vehicle_new_physics_struct &body, Matrix_3D_Class &transform, const Vector_3D_Class &where);
// A full reset of a live vehicle before its class sets it up again: the
// entity's own reset, then the definition read again, from the buffers
// when given, else from the file of `name`.
void Vehicle_Reinitialize(Entity_Class &unit, char *name, char *definition, char **weapons);
// The post-collision pass of a vehicle: its parts' and its brain's. The
// physics step has moved it already, so its movement is not applied again.
void Vehicle_PostSimulate(Entity_Class &unit, double dt);
// The path a vehicle's move order drives by: the brain's own, reset, or
// else `owned` (made on first use, kept by the vehicle and lent to the
// brain); its speeds set from `maxSpeed`. Null for a unit without a brain.
CPath *Vehicle_Order_Path(Entity_Class &unit, CPath *&owned, float maxSpeed);
// The order to wait: its time counts down and it is done when none is left.
void Vehicle_Order_Wait(COrder *order, double dt);
// Where an AI unit aims at `target`: led for its rounds' flight, or beside
// it when its brain says to miss.
Vector_3D_Class Vehicle_Aim_Point(Entity_Class &unit, Entity_Class *target);
// The drag along a flying or floating body's axis at forward speed `v`
// (q = v / top speed): coefficient x mass x q |q|, twice as much again
// while coasting, never more than stops the body within the step h.
double Vehicle_Speed_Drag(double mass, double coefficient, double v, double q, bool coasting, double h);
// One contact of the collision pass, in body axes, made active.
void Vehicle_Set_Contact(Entity_Contact &c, const Vector_3D_Class &point, const Vector_3D_Class &normal, double depth,
                         double spring, double damping);
// The player's stick from the movement bindings' signed pairs: "Steer Left"
// and "Forward" read positive, "Steer Right" and "Backward" negative.
float Vehicle_Steer_Keys();
float Vehicle_Throttle_Keys();
// The one rule by which a unit fires under its orders, whatever it is
// (walker, mount, hover tank, jeep, aircraft, turret). On the way: a move,
// turn or track whose order asks for fire (ORDER_FLAG_FIRE_ENGAGED) raises
// the firing flag only while the brain fights, that is while its side's
// brain keeps it engaged in combat, and it does not hold its fire. A firing
// order, which only a fight gives, raises it unless the brain holds its
// fire. Whether a round leaves is the entity's firing solution each frame
// (a clear line, the aim on the target, its bursts), as for every unit.
bool Vehicle_Fires_On_The_Way(Entity_Class &unit, uint32_t orderFlags);
bool Vehicle_May_Fire(Entity_Class &unit);
// The frame a unit aims and sees by through its first gun: the gun's
// muzzle, or the gun's own place in the part tree when its model has no
// muzzle node (its firing matrix would then ask the unit's eye, which asks
// the gun: a frame left over from before), or the unit's own without a gun.
Matrix_3D_Class Vehicle_Gun_Eye(Entity_Class &unit);
// Every weapon of the unit's rack takes `point` as its target, but for a
// locking reticle (types 3 and 4), which follows the brain's target unit.
void Vehicle_Aim_Weapons(Entity_Class &unit, const Vector_3D_Class &point);
// Sprung legs and wheels (tagWheelSuspensionClass records used as data):
// the compression (travel, 0 extended or off the ground .. 1 home) of
// one from the height of its attachment point, placed by `frame`, over
// the ground point under it. A sunk attachment point raises `penetration`
// to its depth; one above the ground clears it, so that the depth left
// after a pass is the deepest sinking after the last support above the
// ground. A support without stroke counts as home.
void Suspension_Compress(tagWheelSuspensionClass &leg, const Matrix_3D_Class &frame, double &penetration);
// The push of one support along its ground normal after Suspension_Compress:
// spring plus damper, the damper capped at 0.05 x mass x |rate| / h (and
// none for a step of 0.00001 s or less).
Vector_3D_Class Suspension_Push(const tagWheelSuspensionClass &leg, double mass, double h);
// A body sunk into the ground by `penetration` is lifted out; a fall is
// stopped and rated: 0 up to twice g, 1 beyond four times g, linear
// between. Leaves `severity` alone when the body was not falling.
void Suspension_Land(Matrix_3D_Class &transform, Vector_3D_Class &velocity, double penetration, double &severity);
// Metres per second of one point of a definition's Movement1.
constexpr double MOVEMENT_TO_SPEED = 6.0 * 0.278;
// The turn-radius coefficient of a manoeuvrability rating.
inline float Vehicle_Steering(int manoeuvrability) { return manoeuvrability * 0.01f + 0.08f; }

enum : uint16_t {
    PACKET_USER_GEAR_STATE = 0x4C44,   // "DL": the user's walking gear
    PACKET_GEAR_STATE = 0x4742,        // "BG": every other walking gear
    PACKET_VEHICLE_STATE = 0x4448,     // "HD": hover tank, aircraft, space craft
    PACKET_JEEP_STATE = 0x444A,        // "JD"
    PACKET_TURRET_STATE = 0x4454,      // "TD"
};

// Offsets of the shared vehicle layout ("HD" and "JD").
enum {
    VEHICLE_TRANSFORM = 21,
    VEHICLE_MOVEMENT = 77,
    VEHICLE_FRAME_RATE = 133,
    VEHICLE_TARGET = 137,
    VEHICLE_ACTIVE_WEAPON = 141,
    VEHICLE_AIM_POINT = 145,
    VEHICLE_STATE_END = 169,
};

// Offsets of the walking gears' layout ("DL" and "BG").
enum {
    GEAR_ANIMATION_FLAGS = 21,
    GEAR_TRANSFORM = 22,
    GEAR_MOVEMENT = 78,
    GEAR_ANGULAR_VELOCITY = 134,
    GEAR_VELOCITY = 158,
    GEAR_MOVEMENT1 = 182,
    GEAR_MOVEMENT2 = 186,
    GEAR_ROLL_THRUSTER_Z = 190,
    GEAR_THRUSTER_X = 194,
    GEAR_THRUSTER_Z = 198,
    GEAR_STEERING = 202,
    GEAR_THROTTLE = 206,
    GEAR_ANIMATION_FRAME = 210,
    GEAR_FLAG_SIDE = 214,   // the side of the flag carried, 0 for none
    GEAR_LIVES = 215,       // the sender's three lives counters
    GEAR_FIRST_WEAPON_ID = 218,
    GEAR_FIRST_WEAPON_CREATOR = 220,
    GEAR_TARGET = 222,
    GEAR_ACTIVE_WEAPON = 226,
    GEAR_TORSO_PITCH = 230,
    GEAR_TORSO_YAW = 234,
    GEAR_AIMER = 238,
    GEAR_STATE_END = 240,
};

// Offsets of the turret's layout ("TD").
enum {
    TURRET_PITCH = 21,
    TURRET_YAW = 29,
    TURRET_STATE_END = 37,
};

// A frame as its rotation quaternion then its position: 56 bytes.
bool Put_Packet_Frame(packet &p, int offset, const Matrix_3D_Class &m);
// Reads what Put_Packet_Frame wrote; false (m untouched) past the packet's end.
bool Get_Packet_Frame(const packet &p, int offset, Matrix_3D_Class &m);
bool Put_Packet_Vector(packet &p, int offset, const Vector_3D_Class &v);
bool Get_Packet_Vector(const packet &p, int offset, Vector_3D_Class &v);

// The network object number of the target of the unit's selected weapon,
// 0 when it has none.
uint32_t Selected_Weapon_Target(Entity_Class &unit);
// The frame rate of the first animated part of the unit's tree; false when
// no part has an animation.
bool First_Animation_Rate(Hierarchy_Object_Class &unit, float &fps);
// The current frame of the first animated part in the unit's part list
// (at most HIERARCHY_LINEAR_ARRAY_SLOTS parts looked at); false when none.
bool First_Animation_Frame(Hierarchy_Object_Class &unit, float &frame);

// Writes the shared vehicle state ("HD" or "JD", by `type`) of `unit`:
// its type, smoke bits, transform, movement, animation rate, target,
// selected weapon and aim point. The caller then runs the entity layer's
// CreateDataPacket.
// The jeep's "JD" carries no aim point: `aim` null leaves it out.
void Put_Vehicle_State(packet &p, uint16_t type, Entity_Class &unit, const Vector_3D_Class *aim);
