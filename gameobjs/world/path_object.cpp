/*
 * Moves an object along an array of world positions by giving it a small translation each frame.
 * SetInherentPath builds the track, Run picks the next point and how many to visit, Simulate puts
 * the frame's step into the movement matrix, and PostSimulate applies that matrix to the
 * transform, so it must come second. CElevator wraps the same pair: it collects the objects
 * reported to Collided, holding a reference to each, and applies the movement to their transforms
 * as well.
 */
#include "gameobjs/world/path_object.h"

#include <cmath>

#include "aisystem/brain/brain.h"
#include "gameobjs/world/userpath.h"
#include "render/object.h"
#include "sound/jukebox.h"

namespace {

// The brain's path outcome (bits 1 and 2 of its status) when a movement
// reached its goal.
constexpr unsigned char PATH_OUTCOME_MASK = 0x06;
constexpr unsigned char PATH_OUTCOME_REACHED = 1 << 1;
constexpr float ELEVATOR_MAX_SPEED = 2.0f;
// An elevator's frame is never longer than this, so that riders keep up.
constexpr double ELEVATOR_MAX_STEP = 0.06;
// Riders are forgotten every sixth frame unless they touch it again.
constexpr int RIDER_FRAMES = 5;

double Path_Quick_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
}

} // namespace

CPathObject::CPathObject(char *name, bool, char *buffer, char **buffers, dt_GearVariant *)
    : Entity_Class(name, false, buffer, buffers)
{
    Setup();
}

CPathObject::CPathObject(bool userControlled) : Entity_Class(userControlled)
{
    Setup();
}

void CPathObject::Setup()
{
    mobile = 1;
    Game_Flags |= OBJ_FLAG_OBSTACLE;   // an obstacle
    Render_Flags |= RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING;
    lastPoint = 0;
    runDirection = 0;
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
}

CPathObject::~CPathObject() = default;

// Point 0 counts as reached from the start, so the first Forward heads for point 1. The old track
// goes before the new count is known: a path without points leaves no track, and Run then does
// nothing.
void CPathObject::SetInherentPath(UserPath *path)
{
    if (!path)
        return;
    delete[] ownedArray;
    ownedArray = nullptr;
    ownedArrayWord = 0;
    const int count = path->GetNumDistinctPoints();
    if (count <= 0)
        return;
    ownedArray = new Vector_3D_Class[count];
    const Vector_3D_Class here = Get_Transform()->Position();
    Point_List &points = path->GetRelativePointsList();
    int n = 0;
    for (Vector_3D_Class **p = points.Begin(); p && n < count; p = points.Next())
        if (*p)
            ownedArray[n++] = Vector_3D_Class((*p)->x + here.x, (*p)->y + here.y, (*p)->z + here.z);
    // A list shorter than its count leaves the rest where the object stands.
    for (; n < count; ++n)
        ownedArray[n] = here;
    ownedArrayWord = count;
    lastPoint = nextPoint = 0;
    targetPoint = ownedArray[0];
    runDirection = 0;
    pointsLeft = 0;
}

// Counts from the last point reached and keeps the target inside the track: with 4 points, Forward
// at point 3 targets point 3 again. An n of 0 or less still visits one point, since the count is
// tested only after an arrival.
void CPathObject::Run(int direction, int n)
{
    if (!ownedArray || ownedArrayWord <= 0)
        return;
    runDirection = direction;
    pointsLeft = n;
    nextPoint = lastPoint + direction;
    if (nextPoint >= ownedArrayWord)
        nextPoint = lastPoint;
    if (nextPoint < 0)
        nextPoint = 0;
    targetPoint = ownedArray[nextPoint];
}

void CPathObject::Forward(int n)
{
    Run(1, n);
}

void CPathObject::Backward(int n)
{
    Run(-1, n);
}

void CPathObject::Simulate(double dt)
{
    *Get_Movement() = Matrix_3D_Class();
    Hierarchy_Object_Class::Simulate(dt);
    if (runDirection == 0)
        return;
    const double ratio = brain ? brain->speed_factor : 0.8;
    double step = ratio * maxSpeed * dt;
    const Vector_3D_Class here = Get_Transform()->Position();
    const double d = Path_Quick_Distance(targetPoint, here);
    // Taken before the arrival code moves targetPoint on, so the frame's step still leads to the
    // point just reached.
    Vector_3D_Class offset(targetPoint.x - here.x, targetPoint.y - here.y, targetPoint.z - here.z);
    // The arrival takes the whole offset: the distance that decides it is
    // the largest axis's, which on a diagonal is shorter than the offset,
    // and scaling the last step to it would stop the object short.
    const bool arrives = d <= step;
    if (arrives) {
        // Forward(2) from point 0 reaches 1 with one left, goes on to 2 and stops. A larger count
        // stops at the track's end; nextPoint is then out of range, but Run computes it anew from
        // lastPoint.
        --pointsLeft;
        lastPoint = nextPoint;
        if (pointsLeft > 0) {
            nextPoint += runDirection;
            if (nextPoint >= 0 && nextPoint < ownedArrayWord)
                targetPoint = ownedArray[nextPoint];
            else
                pointsLeft = 0;
        }
        if (pointsLeft <= 0) {
            runDirection = 0;
            if (brain)
                brain->status_bits = static_cast<unsigned char>((brain->status_bits & ~PATH_OUTCOME_MASK) |
                                                                PATH_OUTCOME_REACHED);
        }
    }
    if (!arrives && step > 0.00001) {
        // An offset of (3, 4, 0) with a step of 1 has length 5, so the scale is 0.2 and the move
        // is (0.6, 0.8, 0).
        const double length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        if (length > 0) {
            const double scale = step / length;
            offset = Vector_3D_Class(offset.x * scale, offset.y * scale, offset.z * scale);
        }
    }
    // PostSimulate multiplies the movement in front of the transform, whose rotation turns it
    // again, so the world offset is first taken back into the object's own axes.
    const Vector_3D_Class local = Get_Transform()->Unrotate_Vector(offset);
    Matrix_3D_Class &movement = *Get_Movement();
    movement.p[0] = local.x;
    movement.p[1] = local.y;
    movement.p[2] = local.z;
}

void CPathObject::PostSimulate(double)
{
    *Get_Transform() = *Get_Movement() * *Get_Transform();
}

CElevator::CElevator(char *name, bool player, char *buffer, char **buffers, dt_GearVariant *variant)
    : CPathObject(name, player, buffer, buffers, variant)
{
    Setup();
}

CElevator::CElevator(bool userControlled) : CPathObject(userControlled)
{
    Setup();
}

// The base constructor has already run its own Setup, so this undoes its mobile and obstacle
// settings.
void CElevator::Setup()
{
    mobile = 0;
    Game_Flags &= ~OBJ_FLAG_OBSTACLE;
    maxSpeed = ELEVATOR_MAX_SPEED;
    riderCount = 0;
    riderFrames = 0;
}

CElevator::~CElevator()
{
    Release_Riders();
}

void CElevator::Release_Riders()
{
    for (int i = 0; i < riderCount; ++i) {
        riders[i]->Release();
        riders[i] = nullptr;
    }
    riderCount = 0;
}

void CElevator::Simulate(double dt)
{
    if (++riderFrames > RIDER_FRAMES) {
        Release_Riders();
        riderFrames = 0;
    }
    // A frame of 0.1 counts as 0.06: without a brain, at the speed set in Setup, the step is 0.8 *
    // 2 * 0.06 = 0.096.
    CPathObject::Simulate(dt < ELEVATOR_MAX_STEP ? dt : ELEVATOR_MAX_STEP);
}

// The search keeps each object in the list once; a second entry would be moved twice in one frame.
// When the list is full, further objects are not carried.
void CElevator::Collided(Object_Class *other)
{
    if (!other || other == this || riderCount >= RIDER_CAPACITY)
        return;
    for (int i = 0; i < riderCount; ++i)
        if (riders[i] == other)
            return;
    other->Add_Ref();
    riders[riderCount++] = other;
}

void CElevator::PostSimulate(double dt)
{
    Matrix_3D_Class &movement = *Get_Movement();
    if (movement.p[0] != 0 || movement.p[1] != 0 || movement.p[2] != 0)
        for (int i = 0; i < riderCount; ++i) {
            Matrix_3D_Class *rider = riders[i]->Get_Transform();
            *rider = movement * *rider;
        }
    CPathObject::PostSimulate(dt);
}
