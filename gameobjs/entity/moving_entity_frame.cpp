// A vehicle moved outside its physics: teleports (local and on the
// network's word) and position locks reset its rigid body and its ground
// with it; the inherent path it carries, the pull back onto a followed
// path, and the escape from a collision it is stuck in.
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/world/userpath.h"
#include "terrain/terrain.h"

namespace {

const Vector_3D_Class MOVING_ENTITY_FRAME_ZERO(0.0, 0.0, 0.0);
// A path error longer than this pulls at this length.
constexpr double MAX_PATH_PULL = 2.0;
constexpr double NO_DIRECTION = 1e-5;
constexpr double PI = 3.14159265;

// With no configuration loaded the game counts as single player.
bool Single_Player() { return !(Global_Config && Global_Config->IsMultiPlayer()); }

}

// Stores the transform together with its inverse so that the two agree, and takes the origin
// itself as the ground point and height without asking the terrain.
void Moving_Entity_Class::Reset_Body(const Matrix_3D_Class &transform)
{
    Physics_Core.velocity = MOVING_ENTITY_FRAME_ZERO;
    Physics_Core.transform = transform;
    Physics_Core.inverseTransform = transform.Inverse();
    groundHeight = transform.p[1];
    groundPoint = transform.Position();
    vehicleValue = 0.0;
    Render_Flags |= RENDER_FLAG_MOVED;
}

// Keeps the present orientation and changes only the position, so the collision test points are
// not set again.
void Moving_Entity_Class::Teleport(Vector_3D_Class &p)
{
    Matrix_3D_Class m = Transform;
    m.p[0] = p.x;
    m.p[1] = p.y;
    m.p[2] = p.z;
    Teleport_To(m, false);
}

void Moving_Entity_Class::Teleport(Matrix_3D_Class &M) { Teleport_To(M, true); }

// A dead or injured vehicle stays where it is in single player, but in a network game it is still
// moved.
void Moving_Entity_Class::Teleport_To(const Matrix_3D_Class &M, bool whole)
{
    if (Single_Player() && (dead || injured))
        return;
    Transform = M;
    Vector_3D_Class p = M.Position();
    Reset_Body(Transform);
    sleeping = 0;
    sleepCheckTimer = 0;
    lockedPosition = p;
    ResetWorldSphere();
    if (Single_Player()) {
        Plane_Class plane;
        // The height above the floor at the new place becomes the altitude to hold: put at 30 over
        // a floor at 10, it holds 20.
        SetDesiredAltitude(p.y - FindFloor_Ex(p.x, p.y, p.z, plane));
    }
    if (brain)
        brain->ResetOrigin(lockedPosition);
    if (whole) {
        ResetWorldSphere();
        SetCollisionTestPoints();
    }
}

// Resets only the transform, the body and the sleep state; unlike Teleport_To it leaves the locked
// position, the desired altitude and the brain's origin as they were.
void Moving_Entity_Class::NetworkTeleport(Matrix_3D_Class &M)
{
    if (Single_Player() && (dead || injured))
        return;
    Transform = M;
    Reset_Body(M);
    sleepCheckTimer = 0;
    sleeping = 0;
}

void Moving_Entity_Class::LockPosition(Vector_3D_Class &p)
{
    Entity_Class::LockPosition(p);
    Transform.p[0] = p.x;
    Transform.p[1] = p.y;
    Transform.p[2] = p.z;
    Physics_Core.velocity = MOVING_ENTITY_FRAME_ZERO;
    Physics_Core.transform.p[0] = p.x;
    Physics_Core.transform.p[1] = p.y;
    Physics_Core.transform.p[2] = p.z;
    // Only the translation was overwritten, so the rotation stays; the inverse must be taken after
    // all three coordinates are in.
    Physics_Core.inverseTransform = Physics_Core.transform.Inverse();
    groundHeight = p.y;
    groundPoint = p;
}

void Moving_Entity_Class::UnLockPosition()
{
    // A vehicle that was not locked keeps its speed through this call.
    if (positionLocked)
        Physics_Core.velocity = MOVING_ENTITY_FRAME_ZERO;
    positionLocked = 0;
}

// Copies the points into an array the vehicle owns. A null path keeps the old copy, while an empty
// one drops it.
void Moving_Entity_Class::SetInherentPath(UserPath *u)
{
    if (!u)
        return;
    Point_List &points = u->GetAbsolutePointsList();
    int count = 0;
    for (Vector_3D_Class **p = points.Begin(); p; p = points.Next())
        ++count;
    delete[] ownedArray;
    ownedArray = nullptr;
    ownedArrayWord = count;
    if (count <= 0)
        return;
    ownedArray = new Vector_3D_Class[count];
    int i = 0;
    for (Vector_3D_Class **p = points.Begin(); p && i < count; p = points.Next())
        ownedArray[i++] = **p;
}

// On false the outputs are left untouched. The array handed out stays the vehicle's and dies at
// the next SetInherentPath with a path.
bool Moving_Entity_Class::GetInherentPath(Vector_3D_Class *&points, int &count)
{
    if (!ownedArray)
        return false;
    points = ownedArray;
    count = ownedArrayWord;
    return true;
}

// Pulls against the horizontal path error. An error of (3, 9, 4) loses its height, measures 5 and
// gives about (-1.2, 0, -1.6); one of (0.3, 0, 0.4) is below the limit and gives (-0.3, 0, -0.4).
void Moving_Entity_Class::CalculatePathForce()
{
    CPath *path = brain ? brain->path : nullptr;
    if (!path || path->status != PATH_FOLLOWING) {
        Physics_Core.carriedVelocity = MOVING_ENTITY_FRAME_ZERO;
        return;
    }
    Vector_3D_Class e = path->GetPathError();
    e.y = 0;
    if (e.Mag() > MAX_PATH_PULL) {
        e.Fast_Normalize();
        Physics_Core.carriedVelocity = -MAX_PATH_PULL * e;
    } else {
        Physics_Core.carriedVelocity = -1.0 * e;
    }
}

// A negative escape_time means no escape is under way. The step that takes it below zero calls
// Compute_Movement(0, 0) once, and later calls return at the top.
void Moving_Entity_Class::EscapeCollision(double dt)
{
    if (!brain || brain->escape_time < 0)
        return;
    brain->escape_time -= static_cast<float>(dt);
    if (brain->escape_time < 0) {
        Compute_Movement(0, 0);
        return;
    }
    // The random direction is stored in the member, so the following steps keep heading the same
    // way instead of drawing a new one.
    if (collisionDirection.Mag() < NO_DIRECTION)
        collisionDirection = AILIB_random_vector(1.0, -PI, PI);
    Vector_3D_Class point = Transform.Position() + collisionDirection;
    QuickMove3(point, brain->GetStick(), true);
}
