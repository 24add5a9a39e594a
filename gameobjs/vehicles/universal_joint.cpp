/*
 * Turns a joint node in a part tree toward a target by bounded pitch and yaw steps, and supplies
 * the tree-linking and rotation helpers shared with other joint nodes. The target setters only
 * store the goal and the Mode bits; the turning happens in PostSimulate, which has the target
 * expressed in the joint's frame and handed to Step_Toward. That moves Pitch and Yaw, clamps them
 * and rebuilds the rotation rows from them, so the two angles, not the matrix, are the lasting
 * state. Point tracking takes precedence over direction tracking.
 */
#include "gameobjs/vehicles/universal_joint.h"

#include <cmath>

#include "host/mt7_assert.h"
#include "util/processor.h"

namespace {

const char UNIVERSAL_JOINT_UNIT[] = "universal_joint";

// The constants as the joint has always used them, in single precision
// where it stores them.
constexpr double JOINT_PI = 3.1415927410125732;
constexpr double LIBRARY_PI = 3.14159265;
constexpr double FULL_TURN = 6.2831853;
constexpr float FIRST_PITCH_LIMIT = 0.7853980660438538f;
constexpr float PITCH_LIMIT = 1.4835296869277954f;
constexpr float YAW_LIMIT = 3.1415927410125732f;
// A target this close to straight ahead leaves the joint as it is.
constexpr double POINT_AHEAD = 0.00001;
// For a unit vector d.z is minus the cosine of the error, so d.z + 1 <= 0.0001 means within about
// 0.8 degrees; the point limit above gives about 0.26.
constexpr double DIRECTION_AHEAD = 0.0001;

// Returns at the first bound that is broken: with lo = 1 and hi = -1 an angle of 0 gives 1, where
// Clamp_In_Turn ends at -1.
float Clamp_Angle(float a, float lo, float hi)
{
    if (a < lo)
        return lo;
    if (a > hi)
        return hi;
    return a;
}

// The update's clamp: the lower bound, then the upper one, so that limits
// given out of order leave the angle at the maximum.
float Clamp_In_Turn(float a, float lo, float hi)
{
    if (a < lo)
        a = lo;
    if (a > hi)
        a = hi;
    return a;
}

}   // namespace

void Joint_Set_Rows(Matrix_3D_Class &m, const Matrix_3D_Class &rotation)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rotation.m[r][c];
}

Matrix_3D_Class Joint_Rotation_X(double t)
{
    Matrix_3D_Class r;
    r.m[1][1] = std::cos(t);
    r.m[1][2] = -std::sin(t);
    r.m[2][1] = std::sin(t);
    r.m[2][2] = std::cos(t);
    return r;
}

Matrix_3D_Class Joint_Rotation_Y(double t)
{
    Matrix_3D_Class r;
    r.m[0][0] = std::cos(t);
    r.m[0][2] = std::sin(t);
    r.m[2][0] = -std::sin(t);
    r.m[2][2] = std::cos(t);
    return r;
}

// The child's parent and sibling are read before they are overwritten. No counts change here: the
// link that held the child now holds the joint, and the joint's child link holds the child, so the
// caller must supply the joint's reference. With no parent the joint simply becomes the root.
void Joint_Insert_Above(Hierarchy_Object_Class *joint, Hierarchy_Object_Class *child)
{
    Hierarchy_Object_Class *parent = child->Get_Parent();
    joint->Set_Parent(parent);
    joint->Set_Sibling(child->Get_Sibling());
    joint->Set_Child(child);
    child->Set_Parent(joint);
    child->Set_Sibling(nullptr);
    if (!parent)
        return;
    if (parent->Get_Child() == child) {
        parent->Set_Child(joint);
        return;
    }
    for (Hierarchy_Object_Class *p = parent->Get_Child(); p; p = p->Get_Sibling())
        if (p->Get_Sibling() == child) {
            p->Set_Sibling(joint);
            return;
        }
}

void Part_Unlink(Hierarchy_Object_Class *part)
{
    Hierarchy_Object_Class *parent = part->Get_Parent();
    if (!parent)
        return;
    if (parent->Get_Child() == part) {
        parent->Set_Child(part->Get_Sibling());
    } else {
        Hierarchy_Object_Class *before = parent->Get_Child();
        while (before && before->Get_Sibling() != part)
            before = before->Get_Sibling();
        // The part names this parent but is not in its chain: nothing is changed.
        if (!before)
            return;
        before->Set_Sibling(part->Get_Sibling());
    }
    part->Set_Sibling(nullptr);
    part->Set_Parent(nullptr);
}

void Part_Hang_Under(Hierarchy_Object_Class *parent, Hierarchy_Object_Class *part)
{
    part->Add_Ref();
    part->Set_Parent(parent);
    part->Set_Sibling(nullptr);
    Hierarchy_Object_Class *last = parent->Get_Child();
    if (!last) {
        parent->Set_Child(part);
        return;
    }
    while (last->Get_Sibling())
        last = last->Get_Sibling();
    last->Set_Sibling(part);
}

Universal_Joint_Class::Universal_Joint_Class(char *name, Hierarchy_Object_Class *child, float pitchStep, float yawStep)
    : Hierarchy_Object_Class(name), Mode(JOINT_DIRECTION_TRACKING), PitchStep(pitchStep), YawStep(yawStep), Pitch(0),
      Yaw(0), TargetDirection(0, 0, -1), TargetPoint(0, 0, 0), TargetObject(nullptr)
{
    MT7_ASSERT_MSG(child != nullptr, UNIVERSAL_JOINT_UNIT, "child");
    Set_Constraints(-FIRST_PITCH_LIMIT, FIRST_PITCH_LIMIT, -YAW_LIMIT, YAW_LIMIT);
    Set_Constraints(-PITCH_LIMIT, PITCH_LIMIT, -YAW_LIMIT, YAW_LIMIT);
    // The tree's reference: parts release their child and sibling chains.
    Add_Ref();
    InsertInObjHierarchy(child);
}

Universal_Joint_Class::~Universal_Joint_Class()
{
    Drop_Target_Object();
}

void Universal_Joint_Class::InsertInObjHierarchy(Hierarchy_Object_Class *child)
{
    Joint_Insert_Above(this, child);
    // The joint adds no extent of its own, so it takes the child's sphere.
    bSphere = child->Get_bSphere();
}

void Universal_Joint_Class::Set_Constraints(float pitchMin, float pitchMax, float yawMin, float yawMax)
{
    PitchMin = pitchMin;
    PitchMax = pitchMax;
    YawMin = yawMin;
    YawMax = yawMax;
}

void Universal_Joint_Class::SetRate(float pitchStep, float yawStep)
{
    PitchStep = pitchStep;
    YawStep = yawStep;
}

void Universal_Joint_Class::Set_Target(double x, double y, double z)
{
    Set_Target(Vector_3D_Class(x, y, z));
}

void Universal_Joint_Class::Set_Target(Vector_3D_Class point)
{
    TargetPoint = point;
    Mode = (Mode | JOINT_POINT_TRACKING) & ~JOINT_DIRECTION_TRACKING;
    // An object left here would overwrite the point at the next PostSimulate.
    Drop_Target_Object();
}

void Universal_Joint_Class::Set_Target(Object_Class *object)
{
    if (object)
        Mode = (Mode | JOINT_POINT_TRACKING) & ~JOINT_DIRECTION_TRACKING;
    else
        Mode = (Mode & ~JOINT_POINT_TRACKING) | JOINT_DIRECTION_TRACKING;
    // The new reference first: the old and new object may be the same.
    if (object)
        object->Add_Ref();
    Drop_Target_Object();
    TargetObject = object;
}

void Universal_Joint_Class::Get_Target(double &x, double &y, double &z)
{
    x = TargetPoint.x;
    y = TargetPoint.y;
    z = TargetPoint.z;
}

// The stored point and object are kept as they are: after Disable_Tracking has dropped the object,
// the joint resumes on the last stored point.
void Universal_Joint_Class::Enable_Tracking()
{
    Mode = (Mode | JOINT_POINT_TRACKING) & ~JOINT_DIRECTION_TRACKING;
}

void Universal_Joint_Class::Disable_Tracking()
{
    Mode = (Mode & ~JOINT_POINT_TRACKING) | JOINT_DIRECTION_TRACKING;
    Drop_Target_Object();
}

void Universal_Joint_Class::Set_Orientation(float pitch, float yaw)
{
    Disable_Tracking();
    pitch = Clamp_Angle(pitch, PitchMin, PitchMax);
    yaw = Clamp_Angle(yaw, YawMin, YawMax);
    const double c = std::cos(pitch);
    // The half turn makes (0, 0) face -z: it gives about (0, 0, -1), and a yaw of pi / 2 gives
    // about (-1, 0, 0).
    TargetDirection = Vector_3D_Class(c * std::sin(yaw + JOINT_PI), std::sin(pitch), c * std::cos(yaw + JOINT_PI));
}

void Universal_Joint_Class::Get_Orientation(float &pitch, float &yaw)
{
    pitch = Pitch;
    yaw = Yaw;
}

void Universal_Joint_Class::Spin_Pitch(double a, double b)
{
    Joint_Set_Rows(Transform, Joint_Rotation_X(a * b) * Transform);
}

void Universal_Joint_Class::Spin_Yaw(double a, double b)
{
    Joint_Set_Rows(Transform, Joint_Rotation_Y(a * b) * Transform);
}

void Universal_Joint_Class::Drop_Target_Object()
{
    if (TargetObject)
        TargetObject->Release();
    TargetObject = nullptr;
}

// The pitch error is taken as d.y itself, the sine of the elevation, and the yaw error as the
// distance of atan2(x, z) from half a turn, which is about 0 when d is (0, 0, -1). For d = (1, 0,
// 0) and a yaw step of 0.1, h and r are both about 1.571, so yaw grows by 0.1 and the target is
// not reached. Reaching is judged on the errors, before the angles are clamped.
bool Universal_Joint_Class::Step_Toward(const Vector_3D_Class &d)
{
    const float x = static_cast<float>(d.x), y = static_cast<float>(d.y), z = static_cast<float>(d.z);
    const float ay = std::fabs(y);
    const float pitchStep = ay < PitchStep ? ay : PitchStep;
    const bool pitchReached = ay < PitchStep;
    const float dPitch = y > 0 ? -pitchStep : pitchStep;

    const float h = std::atan2(x, z);
    const float r = static_cast<float>(LIBRARY_PI) - std::fabs(h);
    const float yawStep = r < YawStep ? r : YawStep;
    const bool yawReached = r < YawStep;
    const float dYaw = h >= 0 ? yawStep : -yawStep;

    Pitch = static_cast<float>(Fmod(Pitch + dPitch, FULL_TURN));
    Yaw = static_cast<float>(Fmod(Yaw + dYaw, FULL_TURN));
    Pitch = Clamp_In_Turn(Pitch, PitchMin, PitchMax);
    Yaw = Clamp_In_Turn(Yaw, YawMin, YawMax);
    Rebuild_Rotation();
    return pitchReached && yawReached;
}

// Rows of R_x(pitch) . R_y(yaw); the position row is the joint's own.
void Universal_Joint_Class::Rebuild_Rotation()
{
    Joint_Set_Rows(Transform, Joint_Rotation_X(Pitch) * Joint_Rotation_Y(Yaw));
}

// Once a step covers the whole error the direction bit is cleared, so the joint then rests until a
// setter gives it a new goal.
void Universal_Joint_Class::Track_Direction()
{
    Mode &= ~JOINT_TARGET_LOCKED;
    const Vector_3D_Class d = Transform.Unrotate_Vector(TargetDirection);
    if (d.z + 1 <= DIRECTION_AHEAD)
        return;
    if (Step_Toward(d))
        Mode &= ~JOINT_DIRECTION_TRACKING;
}

void Universal_Joint_Class::PostSimulate(double dt)
{
    if (Mode & JOINT_POINT_TRACKING) {
        if (TargetObject) {
            if (!TargetObject->IsAlive()) {
                Mode = (Mode & ~JOINT_POINT_TRACKING) | JOINT_DIRECTION_TRACKING;
                Drop_Target_Object();
                return;
            }
            const SPHERE *s = TargetObject->GetWorldSphere();
            TargetPoint = Vector_3D_Class(s->x, s->y, s->z);
        }
        const Matrix_3D_Class inverse = Find_Parent_Transform(this, nullptr).Inverse();
        Vector_3D_Class d;
        inverse.Vector_Transform(&d, &TargetPoint, 1);
        // The ahead test and Step_Toward both need a unit vector. Within the ahead limit the
        // locked bit stays as the last step left it.
        d.Normalize();
        if (d.z + 1 > POINT_AHEAD) {
            Mode &= ~JOINT_TARGET_LOCKED;
            if (Step_Toward(d))
                Mode |= JOINT_TARGET_LOCKED;
        }
    } else if (Mode & JOINT_DIRECTION_TRACKING) {
        Track_Direction();
    }
    // The joint has turned by now, so the parts below are updated against its new rotation.
    if (Child)
        Child->PostSimulate(dt);
    if (Sibling)
        Sibling->PostSimulate(dt);
}
