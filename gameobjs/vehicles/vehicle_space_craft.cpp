// The space craft's turret pairs (found on its model, aimed with its
// weapons, swept while idle) and its orders. The craft moves only by the
// movement its orders set for the frame: no force acts on it.
#include <cstdio>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_state.h"

namespace {

constexpr float SPACE_TURRET_STEP = 10.0f;
// The gun tilts from 3 degrees down to straight up and does not turn; the
// base turns all the way round and tilts 3 degrees at most.
constexpr float SPACE_ELEVATION_LOW = -0.052359871566295624f, SPACE_ELEVATION_HIGH = 1.5707961320877075f;
constexpr float SPACE_AZIMUTH_TILT = 0.052359871566295624f, SPACE_AZIMUTH_TURN = 3.141592264175415f;
constexpr int SPACE_PART_NAME = 8;

Universal_Joint_Class *Space_Turret_Joint(const char *name, Hierarchy_Object_Class *part, float pitchLow,
                                          float pitchHigh, float yawLow, float yawHigh)
{
    auto *joint = new Universal_Joint_Class(const_cast<char *>(name), part, SPACE_TURRET_STEP, SPACE_TURRET_STEP);
    joint->Set_Constraints(pitchLow, pitchHigh, yawLow, yawHigh);
    return joint;
}

}   // namespace

SpaceCraft_Class::~SpaceCraft_Class()
{
    Release_Turret_Pairs();
    KillMovementParticles();
    Flyer_Release_Path(*this, orderPath);
}

void SpaceCraft_Class::Initialize(char *name, char *definition, char **weapons)
{
    // The model is read again: the pairs on the old one go.
    Release_Turret_Pairs();
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Build_Space_Craft();
}

void SpaceCraft_Class::Release_Turret_Pairs()
{
    for (Space_Turret_Pair *&pair : turrets) {
        if (!pair)
            continue;
        pair->elevation->Release();
        pair->azimuth->Release();
        delete pair;
        pair = nullptr;
    }
}

void SpaceCraft_Class::Find_Turret_Pairs()
{
    Release_Turret_Pairs();
    for (int k = 0; k < SPACE_TURRET_SLOTS; ++k) {
        char x[SPACE_PART_NAME] = "xa", y[SPACE_PART_NAME] = "ya";
        if (k > 0) {
            snprintf(x, sizeof x, "xa%d", k + 1);
            snprintf(y, sizeof y, "ya%d", k + 1);
        }
        Hierarchy_Object_Class *gun = FindBodyPart(x);
        Hierarchy_Object_Class *base = FindBodyPart(y);
        if (!gun || !base)
            continue;
        // The joints' own names match no part search.
        turrets[k] = new Space_Turret_Pair{
            Space_Turret_Joint("elevation", gun, SPACE_ELEVATION_LOW, SPACE_ELEVATION_HIGH, 0.0f, 0.0f),
            Space_Turret_Joint("azimuth", base, -SPACE_AZIMUTH_TILT, SPACE_AZIMUTH_TILT, -SPACE_AZIMUTH_TURN,
                               SPACE_AZIMUTH_TURN)};
    }
}

void SpaceCraft_Class::ExecutePointTurn(double a) { Flyer_Point_Turn(*this, Physics_Core, a); }

// --- Orders --------------------------------------------------------------------

void SpaceCraft_Class::ExecuteOrder(COrder *order, CTerrain &, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP: Vehicle_Order_Wait(order, dt); break;
    case ORDER_STAND: Flyer_Full_Stop(*this, order); break;
    case ORDER_MOVETO: Flyer_Move_To(*this, order, dt); break;
    case ORDER_FOLLOW_PATH: FollowPath(order, dt); break;
    case ORDER_TURNTO: TurnTo(order, dt); break;
    // Unlike the aircraft it keeps looking at the unit when the time is up.
    case ORDER_TRACK: Flyer_Track(*this, order, dt, false); break;
    case ORDER_FIREWPN_V: Flyer_Fire_Track(*this, order, dt); break;
    default: order->status = ORDER_STATUS_DONE; break;
    }
}

// Its steering turns the other way round from the aircraft's: the order
// ends with the point ahead.
void SpaceCraft_Class::TurnTo(COrder *order, double) { Flyer_Turn_To(*this, order, false); }

void SpaceCraft_Class::FollowPath(COrder *order, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        Flyer_Begin_Recorded_Path(*this, order, orderPath);
        return;
    }
    if (brain && brain->path && brain->path->CheckPause(dt)) {
        Vector_3D_Class here = Transform.Position();
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        return;
    }
    Vector_3D_Class to;
    if (!Flyer_Path_Step(*this, order, dt, true, to))
        return;
    // No altitude to hold and no lock on the way: the craft is where the
    // path put it.
    Transform.p[0] = to.x;
    Transform.p[1] = to.y;
    Transform.p[2] = to.z;
}

void SpaceCraft_Class::Scan(double dt)
{
    Space_Turret_Pair *pair = nullptr;
    for (Space_Turret_Pair *p : turrets)
        if (p && !pair)
            pair = p;
    if (!pair || remote || !brain || brain->IsEngaged() || brain->weapons_target || !brain->auto_scan)
        return;
    if (!scan.Step(dt))
        return;
    // The target and current yaw of the sweep are the azimuth's, its pitch
    // the elevation's.
    pair->elevation->Set_Orientation(scan.pitch, 0.0f);
    pair->azimuth->Set_Orientation(0.0f, scan.yaw);
}
