/*
 * Computes the rotation that swings a frame's z axis toward a counted target by a rate-limited
 * angle. While tracking, GetAimMat runs AimTowardObjectTarget, which measures the angle into
 * TurnAngle, has LimitAngle bound it for the time step and builds AimMatrix from the result. When
 * the target is found dead or tracking is disabled, the reference is dropped and AimMatrix goes
 * back to the identity.
 */
#include "gameobjs/vehicles/track_target.h"

#include <cmath>

#include "util/processor.h"

namespace {

// Single-precision 100 and 120 degrees a second, widened.
constexpr double TRACK_DEFAULT_MIN_RATE = 1.7453290224075317;
constexpr double TRACK_DEFAULT_MAX_RATE = 2.0943946838378906;
// Just under 1, so that the arcsine of a sine stays defined.
constexpr double TRACK_UNDER_ONE = 0.9999999;
// Below this squared sine the target counts as straight ahead (about 1.8 degrees).
constexpr double TRACK_AHEAD_SINE2 = 0.001;

void TRACK_Scale_To(Vector_3D_Class &v, double length)
{
    const double m = v.Mag();
    if (m > 0.0) {
        const double k = length / m;
        v = Vector_3D_Class(v.x * k, v.y * k, v.z * k);
    }
}

}   // namespace

CTrackTarget::CTrackTarget(Hierarchy_Object_Class *target)
    : Flags(0), MinRate(0.0), MaxRate(0.0), Target(nullptr), TurnAngle(0.0)
{
    Set_Constraints(TRACK_DEFAULT_MIN_RATE, TRACK_DEFAULT_MAX_RATE);
    if (target) {
        Flags |= TRACKING;
        target->Add_Ref();
        Target = target;
    }
}

CTrackTarget::~CTrackTarget() { Drop_Target(); }

void CTrackTarget::Drop_Target()
{
    if (Target)
        Target->Release();
    Target = nullptr;
}

void CTrackTarget::Set_Constraints(double a, double b)
{
    MinRate = std::fmin(std::fabs(a), std::fabs(b));
    MaxRate = std::fmax(std::fabs(a), std::fabs(b));
}

void CTrackTarget::Disable_Tracking()
{
    Flags &= ~TRACKING;
    Drop_Target();
    AimMatrix = Matrix_3D_Class();
}

Matrix_3D_Class &CTrackTarget::GetAimMat(Matrix_3D_Class &frame, double dt)
{
    if ((Flags & TRACKING) && Target)
        AimTowardObjectTarget(frame, dt);
    return AimMatrix;
}

// With dt = 0.1 and the default rates the bounds are about 0.1745 and 0.2094 radians: 0.5 is cut
// to 0.2094, 0.18 stays, and 0.05 is raised to 0.1745.
void CTrackTarget::LimitAngle(double dt)
{
    const double a = std::fabs(TurnAngle);
    if (a < dt * MinRate)
        TurnAngle = fsign(TurnAngle) * dt * MinRate;
    else if (a > dt * MaxRate)
        TurnAngle = fsign(TurnAngle) * dt * MaxRate;
}

void CTrackTarget::AimTowardObjectTarget(Matrix_3D_Class &frame, double dt)
{
    if (!Target->IsAlive()) {
        Disable_Tracking();
        return;
    }
    const Vector_3D_Class f = frame.Row(2);
    Vector_3D_Class d = Target->Get_Transform()->Position() - frame.Position();
    TRACK_Scale_To(d, TRACK_UNDER_ONE);
    // The length of this cross product is the sine of the angle between the axis and the line to
    // the target; its direction is the axis to turn about.
    Vector_3D_Class a = f * d;
    const double s2 = a.Dot_Product(a);
    if (s2 <= TRACK_AHEAD_SINE2) {
        AimMatrix = Matrix_3D_Class();
        return;
    }
    const double s = std::sqrt(s2);
    TurnAngle = std::atan2(s, std::sqrt(1.0 - s2));
    LimitAngle(dt);
    TRACK_Scale_To(a, TRACK_UNDER_ONE);
    AimMatrix = Matrix_3D_Class(TurnAngle, a.x, a.y, a.z);
}
