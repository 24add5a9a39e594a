/*
 * Turns a part toward a target by multiplying small rotations onto its transform, with no angle
 * stored. PostSimulate refreshes the target point, carries it into the node's own frame and asks
 * the subclass for a turn through Turn_Toward, which Rotation makes into a matrix about that
 * subclass's axis. As the direction is measured in the frame already turned, the result is the
 * error still left, and the motion settles as it reaches zero. A held object overrides a stored
 * point.
 */
#include "gameobjs/vehicles/rotator.h"

#include <cmath>

#include "gameobjs/vehicles/universal_joint.h"
#include "host/mt7_assert.h"

namespace {

const char ROTATOR_UNIT[] = "rotator";

// Single-precision constants widened to double.
constexpr float ROT_ROTATOR_LIMIT = 0.0548311285674572f;
constexpr float ROT_MIN_RATE = 9.999999747378752e-06f;
constexpr float ROT_MAX_RATE = 1.0f;

float ROT_Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The step s unless it would overshoot the error e, then e itself.
double ROT_Step_Or_Rest(float s, float e) { return std::fabs(s) > std::fabs(e) ? e : s; }

}   // namespace

Rotator_Class::Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate)
    : Hierarchy_Object_Class(name), Flags(0), Rate(rate), Lower(-ROT_ROTATOR_LIMIT), Upper(ROT_ROTATOR_LIMIT),
      TargetPoint(0.0, 0.0, 0.0), TargetObject(nullptr)
{
    MT7_ASSERT_MSG(child != nullptr, ROTATOR_UNIT, "child");
    Add_Ref();   // the tree's reference
    Joint_Insert_Above(this, child);
    bSphere = child->Get_bSphere();
}

Rotator_Class::~Rotator_Class() { Drop_Target_Object(); }

void Rotator_Class::Drop_Target_Object()
{
    if (TargetObject)
        TargetObject->Release();
    TargetObject = nullptr;
}

// The lower bound is above zero, so a rate of 0 or less becomes a very slow turn, not a stop or a
// reversal.
void Rotator_Class::Set_Rate(float r)
{
    if (r > ROT_MAX_RATE)
        Rate = ROT_MAX_RATE;
    else if (r < ROT_MIN_RATE)
        Rate = ROT_MIN_RATE;
    else
        Rate = r;
}

void Rotator_Class::Set_Target(double x, double y, double z) { Set_Target(Vector_3D_Class(x, y, z)); }

void Rotator_Class::Set_Target(Vector_3D_Class p)
{
    TargetPoint = p;
    Flags |= ROTATOR_TRACKING;
    Drop_Target_Object();
}

void Rotator_Class::Set_Target(Object_Class *object)
{
    MT7_ASSERT_MSG(object != nullptr, ROTATOR_UNIT, "target");
    Flags |= ROTATOR_TRACKING;
    // Comes before the release of the old target, which may be the same object.
    object->Add_Ref();
    Drop_Target_Object();
    TargetObject = object;
}

void Rotator_Class::Disable_Tracking()
{
    Flags &= ~ROTATOR_TRACKING;
    Drop_Target_Object();
}

// With tracking still on, the next update turns from this orientation toward the last target
// point.
void Rotator_Class::Set_Orientation(float a)
{
    Transform = Rotation(a);
    Drop_Target_Object();
}

void Rotator_Class::Set_Constraints(float a, float b)
{
    Lower = std::fmin(a, b);
    Upper = std::fmax(a, b);
}

void Rotator_Class::Spin(double a, double b) { Joint_Set_Rows(Transform, Rotation(a * b) * Transform); }

Vector_3D_Class Rotator_Class::Object_Point(Object_Class *object) const
{
    const SPHERE *s = object->GetWorldSphere();
    return Vector_3D_Class(s->x, s->y, s->z);
}

void Rotator_Class::PostSimulate(double dt)
{
    if (Flags & ROTATOR_TRACKING) {
        Flags &= ~ROTATOR_UPDATED;
        if (TargetObject) {
            if (!TargetObject->IsAlive()) {
                Flags &= ~ROTATOR_TRACKING;
                Drop_Target_Object();
                return;
            }
            TargetPoint = Object_Point(TargetObject);
        }
        // The offset goes into a copy, so it doesn't pile up in TargetPoint from frame to frame.
        const Vector_3D_Class p = TargetPoint + Target_Offset();
        const Matrix_3D_Class inverse = Find_Parent_Transform(this, nullptr).Inverse();
        Vector_3D_Class d;
        inverse.Vector_Transform(&d, &p, 1);
        // Pitch needs a unit vector here, because it takes the square root of 1 - y * y.
        d.Normalize();
        Joint_Set_Rows(Transform, Rotation(Turn_Toward(d, dt)) * Transform);
    }
    if (Child)
        Child->PostSimulate(dt);
    if (Sibling)
        Sibling->PostSimulate(dt);
}

Pitch_Rotator_Class::Pitch_Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate)
    : Rotator_Class(name, child, rate), TargetOffset(0.0, 0.0, 0.0)
{}

void Pitch_Rotator_Class::Set_Target(Object_Class *object)
{
    // Goes first because its assertion checks the pointer that the next line reads.
    Rotator_Class::Set_Target(object);
    TargetOffset = Vector_3D_Class(0.0, object->Get_bSphere().radius, 0.0);
}

Matrix_3D_Class Pitch_Rotator_Class::Rotation(double a) const { return Joint_Rotation_X(a); }

// The elevation e of the target; the turn brings it into the xz plane.
double Pitch_Rotator_Class::Turn_Toward(const Vector_3D_Class &d, double dt) const
{
    const float y = static_cast<float>(d.y);
    // With d.y 0.5, e is about 0.524; Rate 1 and dt 0.1 then give a turn of -0.1, while dt 1 would
    // overshoot and gives -0.524 instead.
    const float e = std::atan2(y, std::sqrt(1.0f - y * y));
    const float s = ROT_Sign(-e) * static_cast<float>(dt) * Rate;
    return ROT_Step_Or_Rest(s, -e);
}

Yaw_Rotator_Class::Yaw_Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate)
    : Rotator_Class(name, child, rate)
{}

Matrix_3D_Class Yaw_Rotator_Class::Rotation(double a) const { return Joint_Rotation_Y(a); }

double Yaw_Rotator_Class::Turn_Toward(const Vector_3D_Class &d, double dt) const
{
    // Height is ignored, and the signed result picks the shorter way round: d = (1, 0, 0) gives
    // about -1.571, so Rate 0.5 and dt 0.1 turn by -0.05.
    const float e = std::atan2(static_cast<float>(-d.x), static_cast<float>(d.z));
    const float s = static_cast<float>(ROT_Sign(e) * dt * Rate);
    return ROT_Step_Or_Rest(s, e);
}
