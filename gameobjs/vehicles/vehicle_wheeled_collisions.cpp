// The wheeled vehicle meets the world: one vertical test segment per wheel
// finds the ground under it (terrain, or a bridge deck or roof above it),
// the body's contacts go into the contact list for the next physics step,
// and a stuck vehicle backs away from what it ran into.
#include <cmath>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"

namespace {

// Test-segment slots: the corner wheels first, the middle ones last.
const int WHEELED_SLOT_WHEEL[VEHICLE_WHEELS] = {WHEEL_FR, WHEEL_FL, WHEEL_BR, WHEEL_BL, WHEEL_MR, WHEEL_ML};
constexpr int WHEELED_CORNER_SLOTS = 4;
constexpr int WHEELED_MAX_CONTACTS = 19;
constexpr double WHEELED_CONTACT_SPRING = 30.0, WHEELED_CONTACT_DAMPING = 30.0;
constexpr double WHEELED_LOW_POINT = -1000.0;
constexpr double WHEELED_NO_DIRECTION = 1e-5;
constexpr float WHEELED_ESCAPE_THROTTLE = -0.6f;

}   // namespace

void Wheel_Vehicle_Class::SetCollisionTestPoints()
{
    const double h = Get_bSphere().radius / 2.0;
    const Vector_3D_Class up(0.0, h, 0.0), down(0.0, 5.0 * h, 0.0);
    const Vector_3D_Class position = Physics_Core.transform.Position();
    for (int slot = 0; slot < VEHICLE_WHEELS; ++slot) {
        const Vector_3D_Class P = position + Physics_Core.transform.Rotate_Vector(wheels[WHEELED_SLOT_WHEEL[slot]].attachPoint);
        SetFloorCollisionVector(slot, P + up, P - down);
    }
    floorPointCount = wheelNodes[WHEEL_MR] && wheelNodes[WHEEL_ML] ? VEHICLE_WHEELS : WHEELED_CORNER_SLOTS;
}

void Wheel_Vehicle_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    collisionCount = 0;
    const Vector_3D_Class low(0.0, WHEELED_LOW_POINT, 0.0);
    for (int i : {WHEEL_FR, WHEEL_FL, WHEEL_MR, WHEEL_ML, WHEEL_BR, WHEEL_BL}) {
        if ((i == WHEEL_MR || i == WHEEL_ML) && !wheelNodes[i])
            continue;
        tagWheelSuspensionClass &w = wheels[i];
        Vector_3D_Class P;
        Transform.Vector_Transform(&P, &w.attachPoint, 1);
        const double y = FindFloor_Ex(P.x, P.y, P.z, w.groundPlane);
        w.groundPoint = Vector_3D_Class(P.x, y, P.z);
    }
    surfaceContact = false;
    collisionFlag = 0;
    for (COLLISION_INFO *c = list; c && collisionCount < WHEELED_MAX_CONTACTS; c = c->next) {
        Vector_3D_Class body;
        Physics_Core.inverseTransform.Vector_Transform(&body, &c->point, 1);
        if (c->type == COLLISION_MESH && c->fraction > 0.0 && c->fraction < 1.0) {
            collisionFlag = 1;
            Vehicle_Set_Contact(collision_point[collisionCount++], body,
                                Physics_Core.inverseTransform.Rotate_Vector(c->plane.Normal), 1.0 - c->fraction,
                                WHEELED_CONTACT_SPRING, WHEELED_CONTACT_DAMPING);
        } else if (c->type == COLLISION_FLOOR && c->testPoint >= 0 && c->testPoint < VEHICLE_WHEELS) {
            // A deck or roof above the terrain carries the wheel; a hit
            // below the terrain's floor does not.
            tagWheelSuspensionClass &w = wheels[WHEELED_SLOT_WHEEL[c->testPoint]];
            if (w.groundPoint.y < c->point.y) {
                w.groundPoint = c->point;
                w.groundPlane = c->plane;
                surfaceContact = true;
            }
        }
    }
    Physics_Core.transform.Vector_Transform(&groundPoint, &low, 1);
    groundHeight = groundPoint.y;
    groundPlane = Plane_Class();
}

void Wheel_Vehicle_Class::EscapeCollision(double dt)
{
    if (!brain || brain->escape_time < 0.0f)
        return;
    brain->escape_time -= static_cast<float>(dt);
    if (collisionDirection.Mag() < WHEELED_NO_DIRECTION || brain->escape_time < 0.0f) {
        Compute_Movement(0.0f, 0.0f);
        return;
    }
    Vector_3D_Class point = Transform.Position() + collisionDirection;
    QuickMove1(point, WHEELED_ESCAPE_THROTTLE, true);
}
