// The rotators, the revolute joints and the target tracker: their motion
// per update, limits, rates and the drop of a dead target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/rotator.h"
#include "gameobjs/vehicles/track_target.h"

namespace joints_test {

namespace {

constexpr double PI = 3.14159265358979323846;

// A part that counts the updates reaching it.
class Counting_Part : public Hierarchy_Object_Class {
public:
    Counting_Part(Hierarchy_Object_Class *parent, const char *name) : Hierarchy_Object_Class(parent, name) {}
    void Simulate(double dt) override
    {
        ++Simulated;
        // Goes on to the base method after counting, so the part still behaves as an ordinary node
        // for the rest of the update.
        Hierarchy_Object_Class::Simulate(dt);
    }
    void PostSimulate(double dt) override
    {
        ++PostSimulated;
        Hierarchy_Object_Class::PostSimulate(dt);
    }
    int Simulated = 0, PostSimulated = 0;
};

// root -> arm (wrapped by the joint under test), leg (the arm's sibling).
template <class Joint>
struct Rig {
    template <class... Args>
    explicit Rig(Args &&...args)
    {
        // The order matters: root, arm and leg are linked first, because the joint's constructor
        // splices itself in above the arm. The chain root -> arm, leg becomes root -> joint, leg
        // with the arm under the joint. An update given to the joint therefore reaches both
        // counters, the arm as its child and the leg as its sibling.
        Root = new Hierarchy_Object_Class("root");
        Arm = new Counting_Part(Root, "arm");
        Leg = new Counting_Part(Root, "leg");
        Root->Set_Child(Arm);
        Arm->Set_Sibling(Leg);
        // Set before the joint exists, so a radius of 4 read back from the joint can only have
        // come from the arm.
        Arm->Set_bSphere(1, 2, 3, 4);
        char name[] = "joint";
        J = new Joint(name, Arm, args...);
    }
    ~Rig()
    {
        J->Release();
        Root->Release();
    }
    Hierarchy_Object_Class *Root;
    Counting_Part *Arm, *Leg;
    Joint *J;
};

Vector_3D_Class Y_AXIS(0, 1, 0);
// The reference direction: the joint turns about the first vector and brings this one round to the
// target's bearing.
Vector_3D_Class MINUS_Z(0, 0, -1);

// The joint's turn about y, read from its rotation rows.
double Shown_Yaw(const Matrix_3D_Class &m) { return std::atan2(m.m[0][2], m.m[0][0]); }

}  // namespace

TEST(RevoluteJoint, BuildsAboveItsChildWithDefaultLimits)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 1.0f);
    EXPECT_EQ(r.Root->Get_Child(), r.J);
    EXPECT_EQ(r.J->Get_Child(), r.Arm);
    EXPECT_EQ(r.J->Get_Sibling(), r.Leg);
    // The arm's old sibling link must move up to the joint; if it stayed on the arm as well, the
    // leg would hang in the tree twice.
    EXPECT_EQ(r.Arm->Get_Sibling(), nullptr);
    EXPECT_EQ(r.J->Get_bSphere().radius, 4.0f);
    EXPECT_EQ(r.J->Get_Lower_Limit(), -0.7853980660438538f);
    EXPECT_EQ(r.J->Get_Upper_Limit(), 0.7853980660438538f);
    EXPECT_EQ(r.J->Get_Mode(), 0);
}

TEST(RevoluteJoint, OrientationShownAtOnceThenWalksBackToZero)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 1.0f);
    // Widened because the default upper limit of about 0.785 would cut the orientation of 1 below.
    r.J->Set_Constraints(-2, 2);
    r.J->Set_Orientation(1.0f);
    // At 1 radian per second a step of 0.25 s takes off 0.25, so the angle set to 1 reads 0.75
    // after the first update and reaches zero on the fourth.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (float e : expected) {
        r.J->Simulate(0.25);
        EXPECT_NEAR(r.J->Get_Orientation(), e, 1e-6);
        EXPECT_NEAR(std::fabs(Shown_Yaw(r.J->Transform)), e, 1e-5);
    }
    // A fifth step has nothing left to take off: the angle must stay at exactly zero and not swing
    // on to -0.25, while the update still reaches the parts.
    r.J->Simulate(0.25);
    EXPECT_EQ(r.J->Get_Orientation(), 0.0f);
    EXPECT_EQ(r.Arm->Simulated, 5);
    EXPECT_EQ(r.Leg->Simulated, 5);
}

TEST(RevoluteJoint, NearZeroOrientationKeepsTheLastShownRotation)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 1.0f);
    r.J->Set_Orientation(0.5f);
    r.J->Simulate(0.25);
    // Copied by value, since the next update works on the joint's own matrix.
    const Matrix_3D_Class shown = r.J->Transform;
    r.J->Set_Orientation(0.00005f);
    r.J->Simulate(0.25);
    // Compares the bytes of the whole matrix, so even a rebuild that differed by rounding would
    // show. The orientation mode stays set although nothing new is drawn from the tiny angle.
    EXPECT_EQ(std::memcmp(&shown, &r.J->Transform, sizeof shown), 0);
    EXPECT_NE(r.J->Get_Mode() & REVOLUTE_ORIENTATION_MODE, 0);
}

TEST(RevoluteJoint, AddOrientationStopsAtTheLimits)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 1.0f);
    r.J->Add_Orientation(0.5f);
    // The sum would be 1.0, so the second call is the one that meets the upper limit.
    r.J->Add_Orientation(0.5f);
    EXPECT_EQ(r.J->Get_Orientation(), 0.7853980660438538f);
    r.J->Set_Constraints(1.0f, -1.0f);   // out of order: lower first, the upper wins
    // 0.3 is below the lower limit and is raised to 1, which is above the upper limit and is
    // brought down to -1.
    r.J->Set_Orientation(0.3f);
    EXPECT_EQ(r.J->Get_Orientation(), -1.0f);
}

TEST(RevoluteJoint, PointTrackingTurnsTheReferenceToTheTargetsBearing)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 10.0f);
    r.J->Set_Constraints(-3, 3);
    // 30 degrees off -z, toward +x or -x, whichever the axis turns it to.
    r.J->Set_Target(std::sin(PI / 6) * 10, 0, -std::cos(PI / 6) * 10);
    // One update may turn 10 * 0.1 = 1 radian, more than the 0.52 needed, so the remaining updates
    // check that the joint holds its aim without swinging past it.
    for (int i = 0; i < 10; ++i)
        r.J->Simulate(0.1);
    const Vector_3D_Class ref = r.J->Transform.Rotate_Vector(Vector_3D_Class(0, 0, -1));
    EXPECT_NEAR(ref.x, std::sin(PI / 6), 1e-4);
    EXPECT_NEAR(ref.z, -std::cos(PI / 6), 1e-4);
    // Only the size is checked, as the sign depends on which way the axis counts as positive.
    EXPECT_NEAR(std::fabs(r.J->Get_Orientation()), PI / 6, 1e-3);
}

TEST(RevoluteJoint, DeadTargetIsDroppedAndTheTreeMissesOneUpdate)
{
    Rig<Revolute_Joint_Class> r(Y_AXIS, MINUS_Z, 1.0f);
    auto *target = new Hierarchy_Object_Class("target");
    r.J->Set_Target(target);
    // One reference belongs to the test and one to the joint. The test's own keeps the object
    // valid for the count read after the joint lets go.
    EXPECT_EQ(target->Get_Ref_Count(), 2);
    target->InstantDeath();
    // The update that finds the target dead spends itself on dropping the reference and the
    // tracking mode, and returns without passing on to the arm.
    r.J->Simulate(0.1);
    EXPECT_EQ(r.Arm->Simulated, 0);
    EXPECT_EQ(r.J->Get_Mode() & REVOLUTE_POINT_TRACKING, 0);
    EXPECT_EQ(target->Get_Ref_Count(), 1);
    r.J->Simulate(0.1);
    EXPECT_EQ(r.Arm->Simulated, 1);
    target->Release();
}

TEST(TRevoluteJoint, KeepsItsAngleAndNeverTurns)
{
    Vector_3D_Class unused(1, 0, 0);
    Rig<TRevolute_Joint_Class> r(unused, 3.0f);
    EXPECT_EQ(r.J->Get_Child(), r.Arm);
    r.J->Set_Orientation(2.0f);
    EXPECT_EQ(r.J->Get_Orientation(), 0.7853980660438538f);
    EXPECT_TRUE(r.J->IsOrientationPending());
    r.J->Add_Orientation(-1.0f);
    // Adding starts from the clamped angle, not from the 2.0 that was asked for, giving about
    // -0.215.
    EXPECT_EQ(r.J->Get_Orientation(), 0.7853980660438538f - 1.0f);
    auto *target = new Hierarchy_Object_Class("target");
    target->Transform.p[0] = 7;
    r.J->Set_Target(target);
    EXPECT_TRUE(r.J->IsTracking());
    // Tracking and a pending orientation exclude each other: setting a target cancels the waiting
    // angle.
    EXPECT_FALSE(r.J->IsOrientationPending());
    r.J->Simulate(0.1);
    // The update refreshes the target point from the object's position, yet the matrix below keeps
    // its unturned first element.
    EXPECT_EQ(r.J->Get_Target_Point().x, 7.0);
    EXPECT_EQ(r.J->Transform.m[0][0], 1.0);
    target->InstantDeath();
    r.J->Simulate(0.1);
    EXPECT_FALSE(r.J->IsTracking());
    // Still 1 after two updates: the first went through, the second was used up by the dead
    // target.
    EXPECT_EQ(r.Arm->Simulated, 1);
    target->Release();
}

TEST(Rotator, RateIsClampedBySetRateButNotByTheConstructor)
{
    Rig<Yaw_Rotator_Class> r(7.0f);
    // The constructor stores 7 as given, while the setter below holds rates between about 0.00001
    // and 1, so a rate of zero never stops the rotator entirely.
    EXPECT_EQ(r.J->Get_Rate(), 7.0f);
    r.J->Set_Rate(5);
    EXPECT_EQ(r.J->Get_Rate(), 1.0f);
    r.J->Set_Rate(0);
    EXPECT_EQ(r.J->Get_Rate(), 9.999999747378752e-06f);
    EXPECT_EQ(r.J->Get_Lower_Limit(), -0.0548311285674572f);
    // Limits given out of order are swapped here, unlike in the revolute joint, where the upper
    // one wins.
    r.J->Set_Constraints(0.5f, -0.25f);
    EXPECT_EQ(r.J->Get_Lower_Limit(), -0.25f);
    EXPECT_EQ(r.J->Get_Upper_Limit(), 0.5f);
}

TEST(Rotator, YawTurnsAtItsRateAndLandsOnTheTarget)
{
    Rig<Yaw_Rotator_Class> r(1.0f);
    r.J->Set_Target(10, 0, 10);   // 45 degrees to +x of +z
    // Rotators turn in PostSimulate. The target is 0.785 radians away, so the first half second
    // covers 0.5 and the second needs only the remaining 0.285 and must not overshoot.
    r.J->PostSimulate(0.5);
    EXPECT_NEAR(std::fabs(Shown_Yaw(r.J->Transform)), 0.5, 1e-6);
    r.J->PostSimulate(0.5);
    // Row 2 is the node's z axis as seen from its parent; pointing at 45 degrees, it has equal x
    // and z parts.
    const Vector_3D_Class z = r.J->Transform.Row(2);
    EXPECT_NEAR(z.x, std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(z.z, std::sqrt(0.5), 1e-5);
    EXPECT_EQ(r.Arm->PostSimulated, 2);
    EXPECT_EQ(r.Leg->PostSimulated, 2);
}

TEST(Rotator, PitchKeepsTheOffsetOfAnEarlierObjectTarget)
{
    Rig<Pitch_Rotator_Class> r(1.0f);
    auto *target = new Hierarchy_Object_Class("target");
    target->Set_bSphere(0, 0, 0, 3);
    r.J->Set_Target(target);
    // An object target is aimed at above its origin, by the radius of its bounding sphere.
    EXPECT_EQ(r.J->Get_Target_Offset().y, 3.0);
    r.J->Set_Target(0, 0, 10);
    EXPECT_EQ(target->Get_Ref_Count(), 1);
    // Switching to a point releases the object but leaves the offset, so the points that follow
    // are also aimed at 3 units higher.
    EXPECT_EQ(r.J->Get_Target_Offset().y, 3.0);
    // The point plus the offset lies 3 up at 10 ahead (along -z): one
    // update at a rate above the elevation brings it into the node's xz
    // plane.
    r.J->Set_Target(0, 0, -10);
    r.J->PostSimulate(1.0);
    Vector_3D_Class seen;
    const Vector_3D_Class aimed(0, 3, -10);
    // Takes the aimed point into the node's own space, where a y of zero means the pitch is right.
    r.J->Transform.Inverse().Vector_Transform(&seen, &aimed, 1);
    EXPECT_NEAR(seen.y, 0.0, 1e-5);
    // The elevation is atan(3 / 10), about 0.29 radians, well within the 1 radian this update
    // allows.
    EXPECT_NEAR(std::fabs(std::asin(r.J->Transform.m[2][1])), std::atan(0.3), 1e-5);
    target->Release();
}

TEST(Rotator, DeadObjectEndsTrackingAndSkipsOneUpdate)
{
    Rig<Yaw_Rotator_Class> r(1.0f);
    auto *target = new Hierarchy_Object_Class("target");
    r.J->Set_Target(target);
    target->InstantDeath();
    r.J->PostSimulate(0.1);
    EXPECT_EQ(r.Arm->PostSimulated, 0);
    EXPECT_EQ(r.J->Get_Flags() & ROTATOR_TRACKING, 0);
    r.J->PostSimulate(0.1);
    EXPECT_EQ(r.Arm->PostSimulated, 1);
    target->Release();
}

TEST(Rotator, SetOrientationIsAPureRotation)
{
    Rig<Pitch_Rotator_Class> r(1.0f);
    // A position put in by hand, to show that setting the orientation rebuilds the matrix and
    // clears it.
    r.J->Transform.p[1] = 5;
    r.J->Set_Orientation(0.25f);
    EXPECT_EQ(r.J->Transform.p[1], 0.0);
    EXPECT_NEAR(r.J->Transform.m[2][1], std::sin(0.25f), 1e-7);
    r.J->Spin(0.5, 0.5);
    EXPECT_NEAR(r.J->Transform.m[2][1], std::sin(0.5), 1e-6);
}

// The tracker turns the frame's z axis by an angle kept between the rates.
TEST(TrackTarget, TurnAngleIsHeldBetweenTheRates)
{
    struct Case {
        double degrees, expected;
    } cases[] = {
        {30, 0.20943946838378906},   // the maximum
        {5, 0.17453290224075317},    // the minimum
        {120, 0.20943946838378906},  // seen as 60 degrees
        {1, 0.0},                    // within 1.8 degrees: identity
        {180, 0.0},                  // straight behind: identity
    };
    for (const Case &c : cases) {
        auto *target = new Hierarchy_Object_Class("target");
        // Measured from +z towards +x, the target lying 10 units away in the xz plane.
        const double a = c.degrees * PI / 180;
        target->Transform.p[0] = 10 * std::sin(a);
        target->Transform.p[2] = 10 * std::cos(a);
        CTrackTarget tracker(target);
        Matrix_3D_Class frame;
        Matrix_3D_Class &aim = tracker.GetAimMat(frame, 0.1);
        if (c.expected == 0.0) {
            EXPECT_EQ(aim.m[0][0], 1.0) << c.degrees;
            EXPECT_EQ(aim.m[2][2], 1.0) << c.degrees;
        } else {
            // With a step of 0.1 s the turn is held between 10 and 12 degrees: 30 is cut to 12,
            // while 5 is raised to 10 and so turns past the target.
            EXPECT_DOUBLE_EQ(tracker.Get_Turn_Angle(), c.expected) << c.degrees;
            EXPECT_NEAR(aim.m[2][2], std::cos(c.expected), 1e-9) << c.degrees;
        }
        // Gives up only the test's reference; the tracker, destroyed at the end of the pass, still
        // has its own.
        target->Release();
    }
}

TEST(TrackTarget, ConstraintsAndDeadTargets)
{
    auto *target = new Hierarchy_Object_Class("target");
    target->Transform.p[0] = 10;
    CTrackTarget tracker(target);
    // The signs are dropped and the smaller size becomes the minimum, so -3 and 1 give rates from
    // 1 to 3.
    tracker.Set_Constraints(-3, 1);
    EXPECT_EQ(tracker.Get_Min_Rate(), 1.0);
    EXPECT_EQ(tracker.Get_Max_Rate(), 3.0);
    EXPECT_EQ(target->Get_Ref_Count(), 2);
    Matrix_3D_Class frame;
    tracker.GetAimMat(frame, 0.1);
    // The target is 90 degrees off, so the maximum applies: 3 * 0.1 = 0.3.
    EXPECT_DOUBLE_EQ(tracker.Get_Turn_Angle(), 0.3);
    target->InstantDeath();
    // The previous call left a turned matrix, so the identity found below shows that losing the
    // target resets the aim.
    Matrix_3D_Class &aim = tracker.GetAimMat(frame, 0.1);
    EXPECT_FALSE(tracker.IsTracking());
    EXPECT_EQ(target->Get_Ref_Count(), 1);
    EXPECT_EQ(aim.m[0][2], 0.0);
    EXPECT_EQ(aim.m[0][0], 1.0);
    target->Release();
}

}  // namespace joints_test
