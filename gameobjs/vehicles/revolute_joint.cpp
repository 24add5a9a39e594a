/*
 * Turns a part about one axis by keeping a single angle and rebuilding the node's rotation from
 * it. Commands leave Transform alone; the turn happens in Simulate, which steps the angle toward
 * the bearing from Target_Angle or back to zero, then has Show_Angle write the result. Tracking
 * and orientation mode exclude each other, since switching one on clears the other's bit. The
 * second class keeps similar target and angle state, but its Simulate just refreshes the target
 * point and passes the update on.
 */
#include "gameobjs/vehicles/revolute_joint.h"

#include <algorithm>
#include <cmath>

#include "gameobjs/vehicles/universal_joint.h"
#include "host/mt7_assert.h"
#include "util/processor.h"

namespace {

const char REVOLUTE_JOINT_UNIT[] = "revolute_joint";

// The joints' constants as they have always been stored, in single
// precision widened to double.
constexpr float REV_BUILD_LIMIT = 3.141582727432251f;
constexpr float REV_DEFAULT_LIMIT = 0.7853980660438538f;
constexpr double REV_FULL_TURN = 6.2831853;
constexpr double REV_TABLE_ANGLES[4] = {0.0, 1.5707961, 3.1415922, 4.7123883};
constexpr double REV_QUARTERS_PER_RADIAN = 0.6366197730950255;
constexpr double REV_QUARTER_TURN = 1.5707963705062866;
constexpr double REV_QUARTERS_PER_RADIAN_F = 0.6366197466850281;
// An angle error this small counts as reached.
constexpr float REV_ANGLE_REACHED = 0.0001f;
constexpr double REV_TINY_LENGTH = 1e-9;

const Quaternion_Class REV_IDENTITY_ROTATION(1.0, 0.0, 0.0, 0.0);

// The upper bound is tested last and so wins over reversed limits: with lower 1 and upper -1, an
// input of 0 rises to 1 and ends at -1.
float REV_Clamp_Lower_First(float a, float lower, float upper)
{
    if (a < lower)
        a = lower;
    if (a > upper)
        a = upper;
    return a;
}

float REV_Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

Vector_3D_Class REV_Unit(const Vector_3D_Class &v)
{
    const double m = v.Mag();
    return m > REV_TINY_LENGTH ? (1.0 / m) * v : v;
}

// z along `forward`, x = up x z, y = z x x, each of unit length (the
// frame constructor's quick normalisation is too rough to measure angles).
Matrix_3D_Class REV_Axis_Frame(const Vector_3D_Class &forward, const Vector_3D_Class &up)
{
    const Vector_3D_Class z = REV_Unit(forward);
    const Vector_3D_Class x = REV_Unit(up * z);
    const Vector_3D_Class y = REV_Unit(z * x);
    Matrix_3D_Class m;
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = c == 0 ? x.x : c == 1 ? x.y : x.z;
        m.m[1][c] = c == 0 ? y.x : c == 1 ? y.y : y.z;
        m.m[2][c] = c == 0 ? z.x : c == 1 ? z.y : z.z;
    }
    return m;
}

Vector_3D_Class REV_Target_Of(Object_Class *object) { return object->Get_Transform()->Position(); }

}   // namespace

Revolute_Joint_Class::Revolute_Joint_Class(char *name, Hierarchy_Object_Class *child, Vector_3D_Class &axis,
                                           Vector_3D_Class &reference, float rate)
    : Hierarchy_Object_Class(name), Mode(0), Angle(0.0f), Rate(rate), Lower(-REV_BUILD_LIMIT), Upper(REV_BUILD_LIMIT),
      Axis(0.0, 1.0, 0.0), TargetPoint(0.0, 0.0, 0.0), TargetObject(nullptr),
      Table{REV_IDENTITY_ROTATION, REV_IDENTITY_ROTATION, REV_IDENTITY_ROTATION, REV_IDENTITY_ROTATION, REV_IDENTITY_ROTATION}
{
    MT7_ASSERT_MSG(child != nullptr, REVOLUTE_JOINT_UNIT, "child");
    Add_Ref();   // the tree's reference
    // Must come before the world frame is read below, which depends on the node's place in the
    // tree.
    Joint_Insert_Above(this, child);
    bSphere = child->Get_bSphere();
    // Both arguments are world directions, carried into the joint's frame.
    const Matrix_3D_Class world = Find_Parent_Transform(this, nullptr);
    Axis = world.Unrotate_Vector(axis);
    const Vector_3D_Class ref = world.Unrotate_Vector(reference);
    // The inverse carries joint vectors into the axis frame, where the reference direction lies
    // along +z, so atan2(x, z) in Target_Angle gives 0 for it.
    Reference = REV_Axis_Frame(ref, Axis).Inverse();
    for (int k = 0; k < 4; ++k)
        Table[k] = Quaternion_Class(Axis, REV_TABLE_ANGLES[k]);
    // Closes the circle, so that the last quarter has an end to blend to. For a unit axis the
    // fourth entry and this copy of the first have a dot product of about -0.707, so the loop
    // below negates the copy, which still stands for the same rotation.
    Table[4] = Table[0];
    // Neighbours on the same side, so that each slerp takes the short way.
    for (int k = 0; k < 4; ++k)
        if (Table[k].Dot_Product(Table[k + 1]) < 0.0) {
            Quaternion_Class &q = Table[k + 1];
            q = Quaternion_Class(-q.w, -q.x, -q.y, -q.z);
        }
    Lower = -REV_DEFAULT_LIMIT;
    Upper = REV_DEFAULT_LIMIT;
}

Revolute_Joint_Class::~Revolute_Joint_Class() { Drop_Target_Object(); }

void Revolute_Joint_Class::Drop_Target_Object()
{
    if (TargetObject)
        TargetObject->Release();
    TargetObject = nullptr;
}

// The next Simulate already takes one step toward zero before showing the angle: with Rate 1 and
// dt 0.1, a command of 0.5 first appears as 0.4.
void Revolute_Joint_Class::Set_Orientation(float a)
{
    Mode &= ~REVOLUTE_POINT_TRACKING;
    Drop_Target_Object();
    Angle = REV_Clamp_Lower_First(a, Lower, Upper);
    Mode |= REVOLUTE_ORIENTATION_MODE;
}

// Adds to the angle as it stands after its return toward zero so far, not to the last commanded
// value.
void Revolute_Joint_Class::Add_Orientation(float a) { Set_Orientation(Angle + a); }

// The current angle isn't clamped here; new limits act at the next orientation command or tracking
// step.
void Revolute_Joint_Class::Set_Constraints(float lower, float upper)
{
    Lower = lower;
    Upper = upper;
}

void Revolute_Joint_Class::Enable_Tracking()
{
    Mode = (Mode | REVOLUTE_POINT_TRACKING) & ~REVOLUTE_ORIENTATION_MODE;
}

void Revolute_Joint_Class::Disable_Tracking()
{
    Mode &= ~REVOLUTE_POINT_TRACKING;
    Drop_Target_Object();
}

void Revolute_Joint_Class::Set_Target(double x, double y, double z) { Set_Target(Vector_3D_Class(x, y, z)); }

void Revolute_Joint_Class::Set_Target(Vector_3D_Class p)
{
    TargetPoint = p;
    Enable_Tracking();
    // A held object would overwrite the new point at the next Simulate.
    Drop_Target_Object();
}

// Null still switches tracking on, toward the last stored point.
void Revolute_Joint_Class::Set_Target(Object_Class *object)
{
    Enable_Tracking();
    // The new reference first: the old and new object may be the same.
    if (object)
        object->Add_Ref();
    Drop_Target_Object();
    TargetObject = object;
}

bool Revolute_Joint_Class::Refresh_Target_Point()
{
    if (!TargetObject)
        return true;
    if (!TargetObject->IsAlive()) {
        Mode &= ~REVOLUTE_POINT_TRACKING;
        Drop_Target_Object();
        return false;
    }
    TargetPoint = REV_Target_Of(TargetObject);
    return true;
}

// The target seen from the joint's frame at angle 0 (its parent's frame at
// its place), across the axis, in the axis frame: the angle that turns the
// reference direction onto the target's bearing. The rotation's sense is
// checked against the table's own rotation rather than assumed.
float Revolute_Joint_Class::Target_Angle()
{
    // Takes the position of Transform but not its rotation, so the bearing doesn't shift with the
    // angle already shown and can be compared with Angle.
    Matrix_3D_Class rest;
    for (int i = 0; i < 3; ++i)
        rest.p[i] = Transform.p[i];
    if (Parent)
        rest = rest * Find_Parent_Transform(Parent, nullptr);
    const Vector_3D_Class toTarget = rest.Unrotate_Vector(TargetPoint - rest.Position());
    // Dividing by the squared length keeps the projection right for an axis that isn't of unit
    // length; the lower bound avoids a division by zero.
    const double along = toTarget.Dot_Product(Axis) / std::max(Axis.Dot_Product(Axis), REV_TINY_LENGTH);
    const Vector_3D_Class across = toTarget - along * Axis;
    // A target on the axis has no bearing, so the present angle is returned, wrapped, and asks for
    // no turn.
    if (across.Mag() < REV_TINY_LENGTH)
        return static_cast<float>(Fmod1(Angle, REV_FULL_TURN));
    const Vector_3D_Class v = Reference.Rotate_Vector(across);
    double t = std::atan2(v.x, v.z);
    const Matrix_3D_Class turned = Quaternion_Class(Axis, t).Get_Matrix();
    const Matrix_3D_Class back = Quaternion_Class(Axis, -t).Get_Matrix();
    // Undoing the inverse gives back the axis frame, whose third row is the reference direction.
    // It is turned both ways, and the way that lands closer to the target decides the sign: a t of
    // 1.5708 found to be reversed becomes -1.5708, returned as about 4.7124.
    const Vector_3D_Class ref = Reference.Inverse().Row(2);
    if (turned.Rotate_Vector(ref).Dot_Product(across) < back.Rotate_Vector(ref).Dot_Product(across))
        t = -t;
    return static_cast<float>(Fmod1(t, REV_FULL_TURN));
}

// Blends between the two table entries around the angle. For example, -0.5 wraps to about 5.783,
// or 3.68 quarters, so k is 3 and f about 0.68. The clamp on k keeps a quotient rounded up to 4
// from reading past the table's end.
void Revolute_Joint_Class::Show_Angle()
{
    const double qa = Fmod1(Angle, REV_FULL_TURN);
    const int k = std::clamp(static_cast<int>(qa * REV_QUARTERS_PER_RADIAN), 0, 3);
    const double f = (qa - k * REV_QUARTER_TURN) * REV_QUARTERS_PER_RADIAN_F;
    Transform = Table[k].Slerp(Table[k + 1], f).Get_Matrix();
    Transform.p[0] = Transform.p[1] = Transform.p[2] = 0.0;
}

void Revolute_Joint_Class::Simulate(double dt)
{
    if (Mode & REVOLUTE_POINT_TRACKING) {
        // Child and sibling miss this one update; tracking is off by then, so the next call
        // reaches them again.
        if (!Refresh_Target_Point())
            return;
        const float T = Target_Angle();
        const float err = static_cast<float>(Fmod(T - Angle, REV_FULL_TURN));
        if (std::fabs(err) > REV_ANGLE_REACHED) {
            const float s = static_cast<float>(dt) * Rate;
            // The smaller of rate times dt and the error is used, so the angle can't overshoot:
            // from 0.2 toward 0.5 with Rate 1 and dt 0.1 it goes to 0.3. The clamp holds the joint
            // at a limit when the bearing lies beyond it.
            Angle = REV_Clamp_Lower_First(Angle + REV_Sign(err) * std::min(s, std::fabs(err)), Lower, Upper);
            Show_Angle();
        }
    } else if ((Mode & REVOLUTE_ORIENTATION_MODE) && std::fabs(Angle) > REV_ANGLE_REACHED) {
        const double s = dt * Rate;
        const double step = REV_Sign(Angle) * std::min(s, static_cast<double>(std::fabs(Angle)));
        // Such a step lands exactly on zero, so the return is over. The test needs the old Angle
        // and must stay ahead of the subtraction.
        if (s > std::fabs(Angle))
            Mode &= ~REVOLUTE_ORIENTATION_MODE;
        Angle = static_cast<float>(Angle - step);
        Show_Angle();
    }
    if (Child)
        Child->Simulate(dt);
    if (Sibling)
        Sibling->Simulate(dt);
}

TRevolute_Joint_Class::TRevolute_Joint_Class(char *name, Hierarchy_Object_Class *child, Vector_3D_Class &, float)
    : Hierarchy_Object_Class(name), Tracking(0), OrientationPending(0), Angle(0.0f), Lower(-REV_DEFAULT_LIMIT),
      Upper(REV_DEFAULT_LIMIT), Axis(0.0, 1.0, 0.0), TargetPoint(0.0, 0.0, 0.0), TargetObject(nullptr)
{
    MT7_ASSERT_MSG(child != nullptr, REVOLUTE_JOINT_UNIT, "child");
    Add_Ref();
    Joint_Insert_Above(this, child);
}

TRevolute_Joint_Class::~TRevolute_Joint_Class() { Drop_Target_Object(); }

void TRevolute_Joint_Class::Drop_Target_Object()
{
    if (TargetObject)
        TargetObject->Release();
    TargetObject = nullptr;
}

// After construction, this is the one place that clears a pending orientation.
void TRevolute_Joint_Class::Enable_Tracking()
{
    Tracking = 1;
    OrientationPending = 0;
}

void TRevolute_Joint_Class::Disable_Tracking()
{
    Tracking = 0;
    Drop_Target_Object();
}

void TRevolute_Joint_Class::Set_Target(double x, double y, double z) { Set_Target(Vector_3D_Class(x, y, z)); }

void TRevolute_Joint_Class::Set_Target(Vector_3D_Class p)
{
    TargetPoint = p;
    Enable_Tracking();
    Drop_Target_Object();
}

void TRevolute_Joint_Class::Set_Target(Object_Class *object)
{
    Enable_Tracking();
    // Taken before the old reference is released, as both may be the same object.
    if (object)
        object->Add_Ref();
    Drop_Target_Object();
    TargetObject = object;
}

// Simulate reads neither the angle nor the pending mark, so they serve callers through the
// getters.
void TRevolute_Joint_Class::Set_Orientation(float a)
{
    Disable_Tracking();
    Angle = REV_Clamp_Lower_First(a, Lower, Upper);
    OrientationPending = 1;
}

void TRevolute_Joint_Class::Add_Orientation(float a) { Set_Orientation(Angle + a); }

void TRevolute_Joint_Class::Set_Constraints(float lower, float upper)
{
    Lower = lower;
    Upper = upper;
}

void TRevolute_Joint_Class::Simulate(double dt)
{
    if (Tracking && TargetObject) {
        if (!TargetObject->IsAlive()) {
            Tracking = 0;
            Drop_Target_Object();
            return;
        }
        TargetPoint = REV_Target_Of(TargetObject);
    }
    if (Child)
        Child->Simulate(dt);
    if (Sibling)
        Sibling->Simulate(dt);
}
