/*
 * Helpers that vehicles share, taking the unit or its physics body as an argument and keeping no
 * state of their own. Some fit panels, load the unit or lend its brain a path; others aim the
 * weapons or answer whether the unit may fire. The packet functions write and read vectors and
 * frames at fixed offsets, and the state packet is built from them. The suspension functions pass
 * data along: compressing a leg stores its travel for the push and yields the penetration that
 * landing takes out.
 */
#include "gameobjs/vehicles/vehicle_state.h"

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "dynamics/wheel_suspension.h"
#include "gameobjs/weapons/weapon.h"
#include "math3d/quat.h"
#include "models/animation.h"

#include <algorithm>
#include <cmath>

namespace {

// The steepest slope a vehicle's path may climb, as its cosine (30 degrees).
constexpr float VEHICLE_PATH_SLOPE = 0.866f;
// Reticles that lock on a unit rather than a point.
constexpr uint16_t VEHICLE_LOCKING_RETICLE = 3, VEHICLE_MORTAR_RETICLE = 4;
constexpr double SUSPENSION_RATE_STEP = 1e-5;
// The damper's force is capped at this share of m |rate| / h.
constexpr double SUSPENSION_DAMPING_CAP = 0.05;

}

// The radius is at least 1, even for a unit with an empty sphere: 0.4 gives 1, 6 stays 6.
double Vehicle_Body_Radius(const Object_Class &unit)
{
    return std::max(unit.Get_bSphere().radius, 1.0);
}

void Vehicle_Fit_Sensors(Entity_Class &unit, int level)
{
    if (!unit.GetSensorControlPanel())
        unit.FitSensorControl(new CSensorControl(&unit, level, nullptr, GlobalFont));
}

// The fire control shares the friendly and enemy lists of the sensor panel, so the sensors have to
// be fitted first. A unit that already has a fire control is left as it is.
void Vehicle_Fit_Fire_Control(Entity_Class &unit)
{
    if (unit.GetFireControlPanel())
        return;
    Vehicle_Fit_Sensors(unit, unit.GetSensors());
    CSensorControl *sensors = unit.GetSensorControlPanel();
    CFont *font = GlobalFont;
    if (font)
        font->Add_Ref();
    unit.FitFireControl(new CFireControl(&unit, unit.GetFireControl(), sensors->GetFriendlyList(),
                                         sensors->GetEnnemyList(), nullptr, font));
}

// Puts the body at the transform with all its motion cleared, whereas Vehicle_Body_Follow moves it
// and keeps its velocities.
void Vehicle_Body_Rest(vehicle_new_physics_struct &body, const Matrix_3D_Class &transform)
{
    const Vector_3D_Class zero(0.0, 0.0, 0.0);
    body.transform = transform;
    body.inverseTransform = transform.Inverse();
    body.deltaTransform = Matrix_3D_Class();
    body.velocity = body.angularVelocity = body.groundVelocity = body.carriedVelocity = zero;
}

void Vehicle_Reinitialize(Entity_Class &unit, char *name, char *definition, char **weapons)
{
    // The qualified call runs the base's own Initialize. An override such as the space craft's
    // calls this function, so going through it would recurse.
    unit.Entity_Class::Initialize(name, nullptr, nullptr);
    if (!name)
        return;
    if (definition || weapons)
        unit.Load(definition, weapons);
    else
        unit.Load();
}

void Vehicle_PostSimulate(Entity_Class &unit, double dt)
{
    if (unit.IsSleeping())
        return;
    // The hierarchy goes first, so the brain is handed the transform as that step left it. A
    // sleeping unit skips both.
    unit.Hierarchy_Object_Class::PostSimulate(dt);
    if (CBrainContext *brain = unit.GetBrain())
        brain->PostSimulate(*unit.Get_Transform(), dt);
}

// Returns the brain's path, emptied and ready for a new route, or null without a brain. A path the
// brain already has is reused; otherwise the vehicle's own is created on first need, kept in
// `owned` for later orders and lent to the brain.
CPath *Vehicle_Order_Path(Entity_Class &unit, CPath *&owned, float maxSpeed)
{
    CBrainContext *brain = unit.GetBrain();
    if (!brain)
        return nullptr;
    if (brain->path) {
        brain->path->Reset();
    } else {
        if (!owned)
            owned = new CPath(VEHICLE_PATH_SLOPE);
        brain->Hold_Path(owned);
    }
    CPath *path = brain->path;
    path->max_speed = maxSpeed;
    // A top speed of 20 gives 0.05; a speed of zero gives 0 instead of a division by zero.
    path->inv_max_speed = maxSpeed > 0.0f ? 1.0f / maxSpeed : 0.0f;
    return path;
}

Vector_3D_Class Vehicle_Aim_Point(Entity_Class &unit, Entity_Class *target)
{
    const CBrainContext *brain = unit.GetBrain();
    return brain && brain->aim_to_miss ? AILIB_missing_vector(&unit, target) : AILIB_leading_vector(&unit, target);
}

namespace {

float Vehicle_Key(CInputBinding *binding) { return binding ? binding->getValue() : 0.0f; }

}

bool Vehicle_May_Fire(Entity_Class &unit)
{
    const CBrainContext *brain = unit.GetBrain();
    return brain && !brain->hold_fire;
}

bool Vehicle_Fires_On_The_Way(Entity_Class &unit, uint32_t orderFlags)
{
    CBrainContext *brain = unit.GetBrain();
    return (orderFlags & ORDER_FLAG_FIRE_ENGAGED) && brain && brain->IsEngaged() && !brain->hold_fire;
}

// Falls back in steps: the unit's own frame without a first weapon, the weapon's parent transform
// when it has no POF, else its firing matrix. The result is a copy and does not follow the gun
// afterwards.
Matrix_3D_Class Vehicle_Gun_Eye(Entity_Class &unit)
{
    CWeapon *first = unit.GetWeaponAmount() > 0 ? unit.GetWeapon(0) : nullptr;
    if (!first)
        return *unit.Get_Transform();
    if (!first->GetPOF())
        return first->Find_Parent_Transform(first, nullptr);
    return first->GetFiringMatrix();
}

void Vehicle_Aim_Weapons(Entity_Class &unit, const Vector_3D_Class &point)
{
    CBrainContext *brain = unit.GetBrain();
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i) {
        CWeapon *weapon = unit.GetWeapon(i);
        // An empty slot is skipped and does not end the loop, as later slots may still hold
        // weapons.
        if (!weapon)
            continue;
        const uint16_t reticle = weapon->GetReticleType();
        // The cast picks the overload that takes a unit, also when there is no brain or no target
        // and the pointer is null.
        if (reticle == VEHICLE_LOCKING_RETICLE || reticle == VEHICLE_MORTAR_RETICLE)
            weapon->SetActiveTarget(static_cast<Network_Object_Class *>(brain ? brain->weapons_target : nullptr));
        else
            weapon->SetActiveTarget(point);
    }
}

// An unbound key counts as 0. The two values are added, so opposite keys cancel only if their
// bindings report opposite signs.
float Vehicle_Steer_Keys() { return Vehicle_Key(gamectrlSteerLeft) + Vehicle_Key(gamectrlSteerRight); }

float Vehicle_Throttle_Keys() { return Vehicle_Key(gamectrlForward) + Vehicle_Key(gamectrlBackward); }

// An order with 0.1 left and a dt of 0.04 ends on the third call, at -0.02; one with no time left
// ends on the first.
void Vehicle_Order_Wait(COrder *order, double dt)
{
    order->time -= dt;
    if (order->time <= 0.0)
        order->status = ORDER_STATUS_DONE;
}

// The drag grows with the square of q and takes its sign; coasting adds a part linear in q. With
// mass 1000, coefficient 0.01 and q 20, k is 10 and the drag 4000, or 4400 when coasting.
double Vehicle_Speed_Drag(double mass, double coefficient, double v, double q, bool coasting, double h)
{
    const double k = mass * coefficient;
    double drag = k * q * std::fabs(q);
    if (coasting)
        drag += 2.0 * k * q;
    // The limit is the force that would bring v to zero within one step, so drag cannot reverse
    // the motion. Mass 1000, v 0.2 and h 0.1 allow 2000. Without a positive h there is no limit.
    const double limit = h > 0.0 ? mass * std::fabs(v) / h : std::fabs(drag);
    if (std::fabs(drag) > limit)
        drag = drag > 0.0 ? limit : -limit;
    return drag;
}

void Vehicle_Set_Contact(Entity_Contact &c, const Vector_3D_Class &point, const Vector_3D_Class &normal, double depth,
                         double spring, double damping)
{
    c.point = point;
    c.normal = normal;
    c.depth = depth;
    c.stiffness = spring;
    c.damping = damping;
    c.valid = true;
}

void Vehicle_Body_Follow(vehicle_new_physics_struct &body, const Matrix_3D_Class &transform)
{
    body.transform = transform;
    body.inverseTransform = transform.Inverse();
}

// Moves the body and the caller's transform to the point, keeping the rotation. Only the linear
// velocity is cleared; any spin stays.
void Vehicle_Body_Pin(vehicle_new_physics_struct &body, Matrix_3D_Class &transform, const Vector_3D_Class &where)
{
    transform.p[0] = where.x;
    transform.p[1] = where.y;
    transform.p[2] = where.z;
    body.velocity = Vector_3D_Class(0.0, 0.0, 0.0);
    Vehicle_Body_Follow(body, transform);
}

bool Put_Packet_Vector(packet &p, int offset, const Vector_3D_Class &v)
{
    return Packet_Put_Double(p, offset, v.x) && Packet_Put_Double(p, offset + 8, v.y) &&
           Packet_Put_Double(p, offset + 16, v.z);
}

bool Get_Packet_Vector(const packet &p, int offset, Vector_3D_Class &v)
{
    // The whole length is checked before the first read, so a short packet leaves v untouched.
    if (!Packet_Has(p, offset, 24))
        return false;
    Packet_Get_Double(p, offset, v.x);
    Packet_Get_Double(p, offset + 8, v.y);
    Packet_Get_Double(p, offset + 16, v.z);
    return true;
}

// Takes 56 bytes: the quaternion as x, y, z, w in the first 32, then the position in 24.
// Get_Packet_Frame relies on the same layout.
bool Put_Packet_Frame(packet &p, int offset, const Matrix_3D_Class &m)
{
    const Quaternion_Class q = m.Get_Quaternion();
    return Packet_Put_Double(p, offset, q.x) && Packet_Put_Double(p, offset + 8, q.y) &&
           Packet_Put_Double(p, offset + 16, q.z) && Packet_Put_Double(p, offset + 24, q.w) &&
           Put_Packet_Vector(p, offset + 32, m.Position());
}

bool Get_Packet_Frame(const packet &p, int offset, Matrix_3D_Class &m)
{
    if (!Packet_Has(p, offset, 56))
        return false;
    double q[4];
    for (int i = 0; i < 4; ++i)
        Packet_Get_Double(p, offset + 8 * i, q[i]);
    Vector_3D_Class position;
    Get_Packet_Vector(p, offset + 32, position);
    // The constructor takes w first while the packet stores it last. The position is set
    // afterwards because this assignment replaces the whole matrix.
    m = Quaternion_Class(q[3], q[0], q[1], q[2]).Get_Matrix();
    m.p[0] = position.x;
    m.p[1] = position.y;
    m.p[2] = position.z;
    return true;
}

// The active weapon counts from 1 and the rack from 0, so weapon 2 is read from slot 1. The answer
// is 0 for no valid weapon or no target.
uint32_t Selected_Weapon_Target(Entity_Class &unit)
{
    const int active = unit.GetActiveWeapon();
    if (unit.GetWeaponAmount() <= 0 || active < 1 || active > unit.GetWeaponAmount())
        return 0;
    CWeapon *weapon = unit.GetWeapon(active - 1);
    Network_Object_Class *target = weapon ? weapon->GetActiveTarget() : nullptr;
    return target ? static_cast<uint32_t>(target->GetObjectId()) : 0;
}

bool First_Animation_Rate(Hierarchy_Object_Class &unit, float &fps)
{
    // Depth first, a part before its children, as the part list runs.
    if (Animation_Class *animation = unit.Get_Animation()) {
        fps = animation->Get_Frame_Rate();
        return true;
    }
    for (Hierarchy_Object_Class *c = unit.Get_Child(); c; c = c->Get_Sibling())
        if (First_Animation_Rate(*c, fps))
            return true;
    return false;
}

// Searches the flattened part list and takes the first animated part. `frame` keeps its value when
// there is none.
bool First_Animation_Frame(Hierarchy_Object_Class &unit, float &frame)
{
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int n = unit.Get_Linear_Array(parts, nullptr, HIERARCHY_LINEAR_ARRAY_SLOTS);
    for (int i = 0; i < n; ++i)
        if (Animation_Class *animation = parts[i]->Get_Animation()) {
            frame = animation->Get_Current_Frame();
            return true;
        }
    return false;
}

void Put_Vehicle_State(packet &p, uint16_t type, Entity_Class &unit, const Vector_3D_Class *aim)
{
    Packet_Put_U16(p, 2, type);
    // The smoke level is shifted into its bits and masked, so a level too large for them cannot
    // spill into other flags.
    Packet_Put_U16(p, DATA_FLAGS, static_cast<uint16_t>((unit.GetSmoking() * (1 << DATA_SMOKE_SHIFT)) & DATA_FLAG_SMOKE));
    // Without an animated part the receiver keeps its rate: 0 says so.
    float fps = 0.0f;
    First_Animation_Rate(unit, fps);
    Packet_Put_Float(p, VEHICLE_FRAME_RATE, fps);
    Packet_Put_U32(p, VEHICLE_TARGET, Selected_Weapon_Target(unit));
    const int active = unit.GetActiveWeapon();
    Packet_Put_U32(p, VEHICLE_ACTIVE_WEAPON,
                   static_cast<uint32_t>(active >= 1 && active <= unit.GetWeaponAmount() ? active : 0));
    Put_Packet_Frame(p, VEHICLE_TRANSFORM, *unit.Get_Transform());
    Put_Packet_Frame(p, VEHICLE_MOVEMENT, *unit.Get_Movement());
    // Without an aim point this field is not written at all.
    if (aim)
        Put_Packet_Vector(p, VEHICLE_AIM_POINT, *aim);
}

void Suspension_Compress(tagWheelSuspensionClass &leg, const Matrix_3D_Class &frame, double &penetration)
{
    Vector_3D_Class P;
    frame.Vector_Transform(&P, &leg.attachPoint, 1);
    // The height of the attach point over the ground, measured straight up. Below zero the leg is
    // fully compressed and the depth counts as penetration; beyond the travel length the leg hangs
    // free.
    double d = P.y - leg.groundPoint.y;
    leg.groundContact = true;
    if (d < 0.0) {
        penetration = std::max(penetration, -d);
        d = 0.0;
    } else {
        penetration = 0.0;
    }
    if (d > leg.travelLength) {
        leg.groundContact = false;
        d = leg.travelLength;
    }
    // The old travel is saved before the new one is set, as Suspension_Push takes the rate from
    // their difference; a second call in the same step would lose it. With a travel length of 0.5,
    // a height of 0.2 gives a travel of 0.6.
    leg.previousTravel = leg.travel;
    leg.travel = leg.travelLength > 0.0 ? std::clamp(1.0 - d / leg.travelLength, 0.0, 1.0) : 1.0;
}

Vector_3D_Class Suspension_Push(const tagWheelSuspensionClass &leg, double mass, double h)
{
    const double spring = leg.travel * leg.springStiffness;
    // A step too short to divide by gives no rate, which leaves the spring alone.
    const double rate = h > SUSPENSION_RATE_STEP ? (leg.travel - leg.previousTravel) / h : 0.0;
    double damper = rate * leg.damping * leg.travelLength;
    if (h > SUSPENSION_RATE_STEP) {
        // With mass 1000, a rate of 10 and h 0.01 the cap is 50000; a stronger damper is cut to
        // that and keeps its sign.
        const double limit = SUSPENSION_DAMPING_CAP * mass * std::fabs(rate) / h;
        if (std::fabs(damper) > limit)
            damper = damper > 0.0 ? limit : -limit;
    }
    return (spring + damper) * leg.groundPlane.Normal;
}

// Lifts the body out of the ground and stops its fall. A body that is not falling keeps its
// velocity, and `severity` is then left unchanged.
void Suspension_Land(Matrix_3D_Class &transform, Vector_3D_Class &velocity, double penetration, double &severity)
{
    transform.p[1] += penetration;
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    double &vy = velocity.y;
    if (vy >= 0.0)
        return;
    if (vy >= -2.0 * G)
        severity = 0.0;
    else if (vy < -4.0 * G)
        severity = 1.0;
    else
        severity = (std::fabs(vy) - 2.0 * G) / (4.0 * G - 2.0 * G);
    vy = 0.0;
}
