#include <gtest/gtest.h>

#include <cmath>

#include "gameobjs/vehicles/universal_joint.h"

namespace {

// A recording part: counts the updates that reach it.
class Counting_Part : public Hierarchy_Object_Class {
public:
    Counting_Part(Hierarchy_Object_Class *parent, const char *name) : Hierarchy_Object_Class(parent, name) {}
    void PostSimulate(double dt) override
    {
        ++Updates;
        Hierarchy_Object_Class::PostSimulate(dt);
    }
    int Updates = 0;
};

// root -> gun (wrapped by the joint), sensor (the gun's sibling).
struct Turret {
    Turret(float pitchStep = 1, float yawStep = 10)
    {
        Root = new Hierarchy_Object_Class("root");
        Gun = new Counting_Part(Root, "gun");
        Sensor = new Counting_Part(Root, "sensor");
        Root->Set_Child(Gun);
        Gun->Set_Sibling(Sensor);
        Gun->Set_bSphere(1, 2, 3, 4);
        char name[] = "joint";
        Joint = new Universal_Joint_Class(name, Gun, pitchStep, yawStep);
    }
    ~Turret()
    {
        Joint->Release();
        Root->Release();
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Joint->PostSimulate(0.05);
    }
    // Where the joint's -z axis points, in world axes.
    Vector_3D_Class Facing() const
    {
        return Vector_3D_Class(-Joint->Transform.m[2][0], -Joint->Transform.m[2][1], -Joint->Transform.m[2][2]);
    }
    float Pitch() const
    {
        float p, y;
        Joint->Get_Orientation(p, y);
        return p;
    }
    float Yaw() const
    {
        float p, y;
        Joint->Get_Orientation(p, y);
        return y;
    }
    Hierarchy_Object_Class *Root;
    Counting_Part *Gun, *Sensor;
    Universal_Joint_Class *Joint;
};

TEST(UniversalJoint, TakesThePlaceOfItsChildInTheTree)
{
    Turret t;
    EXPECT_EQ(t.Root->Get_Child(), t.Joint);
    EXPECT_EQ(t.Joint->Get_Parent(), t.Root);
    EXPECT_EQ(t.Joint->Get_Child(), t.Gun);
    EXPECT_EQ(t.Joint->Get_Sibling(), t.Sensor);
    EXPECT_EQ(t.Gun->Get_Parent(), t.Joint);
    EXPECT_EQ(t.Gun->Get_Sibling(), nullptr);
    EXPECT_EQ(t.Joint->Get_bSphere().radius, 4);
    EXPECT_EQ(t.Joint->Get_Ref_Count(), 2);   // the tree's and ours
    EXPECT_EQ(t.Joint->Get_Mode(), JOINT_DIRECTION_TRACKING);
}

TEST(UniversalJoint, SecondChildOfTheChainIsReplacedInPlace)
{
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("root");
    Hierarchy_Object_Class *a = new Hierarchy_Object_Class(root, "a");
    Hierarchy_Object_Class *b = new Hierarchy_Object_Class(root, "b");
    root->Set_Child(a);
    a->Set_Sibling(b);
    char name[] = "j";
    Universal_Joint_Class *j = new Universal_Joint_Class(name, b, 1, 1);
    EXPECT_EQ(a->Get_Sibling(), j);
    EXPECT_EQ(j->Get_Child(), b);
    EXPECT_EQ(j->Get_Sibling(), nullptr);
    j->Release();
    root->Release();
}

struct Limit_Case {
    const char *what;
    Vector_3D_Class target;
    float limits[4];    // pitch min, max, yaw min, max
    float pitch, yaw;   // where the joint comes to rest
};

TEST(UniversalJoint, PointTrackingComesToRestWithinItsLimits)
{
    const float PI_F = 3.1415927f;
    const Limit_Case cases[] = {
        {"to the right", {10, 0, 0}, {-1.4835297f, 1.4835297f, -PI_F, PI_F}, 0, 1.5707963f},
        {"above", {0, 10, -10}, {-1.4835297f, 1.4835297f, -PI_F, PI_F}, -0.7853982f, 0},
        {"right, yaw limited", {10, 0, 0}, {-1, 1, -0.5f, 0.5f}, 0, 0.5f},
        {"above, pitch limited", {0, 10, -1}, {-0.2f, 0.2f, -PI_F, PI_F}, -0.2f, 0},
        // Limits out of order: the angle ends at the maximum.
        {"limits reversed", {-10, 0, 0}, {-1, 1, 0.5f, -0.5f}, 0, -0.5f},
    };
    for (const Limit_Case &c : cases) {
        Turret t(1, 10);
        t.Joint->Set_Constraints(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
        t.Joint->Set_Target(c.target);
        t.Run(40);
        EXPECT_NEAR(t.Pitch(), c.pitch, 2e-3) << c.what;
        EXPECT_NEAR(t.Yaw(), c.yaw, 2e-3) << c.what;
    }
}

TEST(UniversalJoint, FacesAReachableTargetAndLocksOnIt)
{
    Turret t(1, 10);
    t.Joint->Set_Target(Vector_3D_Class(3, 4, -12));
    t.Run(30);
    EXPECT_TRUE(t.Joint->IsTargetLocked());
    const Vector_3D_Class f = t.Facing();
    EXPECT_NEAR(f.x, 3.0 / 13, 2e-3);
    EXPECT_NEAR(f.y, 4.0 / 13, 2e-3);
    EXPECT_NEAR(f.z, -12.0 / 13, 2e-3);
    // A target beyond the yaw limit never reads as locked (with a yaw step
    // below the remaining error).
    t.Joint->SetRate(1, 0.2f);
    t.Joint->Set_Constraints(-1, 1, -0.1f, 0.1f);
    t.Joint->Set_Target(Vector_3D_Class(10, 0, 0));
    t.Run(30);
    EXPECT_FALSE(t.Joint->IsTargetLocked());
}

TEST(UniversalJoint, TargetStraightAheadChangesNothing)
{
    Turret t;
    t.Joint->Set_Target(Vector_3D_Class(0, 0, -50));
    const Matrix_3D_Class before = t.Joint->Transform;
    t.Run(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.Joint->Transform.m[r][c], before.m[r][c]);
    EXPECT_FALSE(t.Joint->IsTargetLocked());
}

TEST(UniversalJoint, TargetBehindTurnsOneYawStepPerUpdate)
{
    Turret t(1, 0.25f);
    t.Joint->Set_Target(Vector_3D_Class(0, 0, 50));
    t.Run(1);
    EXPECT_NEAR(std::fabs(t.Yaw()), 0.25, 1e-6);
    t.Run(1);
    EXPECT_NEAR(std::fabs(t.Yaw()), 0.5, 1e-6);
}

TEST(UniversalJoint, YawWrapsThroughHalfTurn)
{
    Turret t(1, 0.1f);
    t.Joint->Set_Orientation(0, -3.1f);   // comes to rest at yaw 3.1
    t.Run(60);
    ASSERT_NEAR(t.Yaw(), 3.1f, 1e-4);
    // A target a little past the half turn: the yaw steps on through pi.
    t.Joint->Set_Target(Vector_3D_Class(std::sin(-3.0), 0, -std::cos(-3.0)));
    t.Run(1);
    EXPECT_NEAR(t.Yaw(), -3.0831853, 1e-4);
}

TEST(UniversalJoint, SetOrientationRestsAtTheNegatedClampedAngles)
{
    // Direction tracking stops once both errors fit in a step, and the pitch
    // error is a sine: small steps bring the joint to the angles themselves.
    Turret t(0.05f, 10);
    t.Joint->Set_Orientation(0.3f, 0.5f);
    t.Run(40);
    EXPECT_NEAR(t.Pitch(), -0.3, 1e-3);
    EXPECT_NEAR(t.Yaw(), -0.5, 1e-3);
    EXPECT_EQ(t.Joint->Get_Mode() & JOINT_DIRECTION_TRACKING, 0);   // idle once there
    // Clamped to the pitch limit first.
    t.Joint->Set_Orientation(2.0f, 0);
    t.Run(80);
    EXPECT_NEAR(t.Pitch(), -1.4835297, 1e-3);
    // Set_Target(null) returns to the stored direction.
    t.Joint->Set_Target(Vector_3D_Class(10, 0, 0));
    t.Run(80);
    t.Joint->Set_Target(static_cast<Object_Class *>(nullptr));
    t.Run(80);
    EXPECT_NEAR(t.Pitch(), -1.4835297, 1e-3);
    EXPECT_NEAR(t.Yaw(), 0, 1e-3);
}

TEST(UniversalJoint, DeadTargetIsDroppedAndTheUpdateStopsThere)
{
    Turret t;
    Hierarchy_Object_Class *enemy = new Hierarchy_Object_Class("enemy");
    enemy->SetWorldSphere(10, 0, 0, 1);
    t.Joint->Set_Target(enemy);
    EXPECT_EQ(enemy->Get_Ref_Count(), 2);
    t.Run(20);
    EXPECT_NEAR(t.Yaw(), 1.5707963, 2e-3);
    const int gunUpdates = t.Gun->Updates, sensorUpdates = t.Sensor->Updates;
    EXPECT_EQ(gunUpdates, 20);
    enemy->InstantDeath();
    t.Run(1);
    EXPECT_EQ(enemy->Get_Ref_Count(), 1);
    EXPECT_EQ(t.Joint->Get_Target(), nullptr);
    EXPECT_EQ(t.Gun->Updates, gunUpdates);
    EXPECT_EQ(t.Sensor->Updates, sensorUpdates);
    // From the next frame the joint turns back to straight ahead.
    t.Run(20);
    EXPECT_EQ(t.Gun->Updates, gunUpdates + 20);
    EXPECT_NEAR(t.Yaw(), 0, 1e-3);
    enemy->Release();
}

TEST(UniversalJoint, SpinsAreUndoneByTheNextUpdate)
{
    Turret t;
    t.Joint->Set_Target(Vector_3D_Class(10, 0, -10));
    t.Run(20);
    const Matrix_3D_Class settled = t.Joint->Transform;
    t.Joint->Spin_Yaw(0.5, 0.4);
    t.Joint->Spin_Pitch(1.0, 0.1);
    EXPECT_GT(std::fabs(t.Joint->Transform.m[2][0] - settled.m[2][0]), 0.01);
    EXPECT_EQ(t.Joint->Transform.p[0], settled.p[0]);
    // The update rebuilds the rotation from the stored angles, R_x(pitch) R_y(yaw).
    t.Run(1);
    const double a = t.Pitch(), b = t.Yaw();
    const double expected[3][3] = {{std::cos(b), 0, std::sin(b)},
                                   {std::sin(b) * std::sin(a), std::cos(a), -std::cos(b) * std::sin(a)},
                                   {-std::sin(b) * std::cos(a), std::sin(a), std::cos(b) * std::cos(a)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.Joint->Transform.m[r][c], expected[r][c], 1e-6);
    t.Run(5);
    EXPECT_NEAR(t.Joint->Transform.m[2][0], settled.m[2][0], 2e-3);
}

}   // namespace
