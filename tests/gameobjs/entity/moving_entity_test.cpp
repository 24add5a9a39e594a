#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gameobjs/entity/moving_entity.h"
#include "render/collision_records.h"
#include "terrain/collision.h"
#include "util/timers.h"

namespace moving_entity_test {

namespace {

const Vector_3D_Class ZERO(0.0, 0.0, 0.0);
constexpr double GROUND = 10.0;   // above the water's base level

// A plain vehicle of the tests: a ten-tonne box with simple coefficients.
class Test_Mover : public Moving_Entity_Class {
public:
    Test_Mover() : Moving_Entity_Class(false)
    {
        Physics_Core.mass = 10.0;
        Physics_Core.inertia = Vector_3D_Class(10.0, 10.0, 10.0);
        Physics_Core.lockPitch = Physics_Core.lockRoll = true;
        maxSpeed = 10.0f;
        steering = 1.0f;
        forwardAcceleration = 5.0;
        turnAcceleration = 2.0;
        mechanicalDrag = 1.0;
        sideslipDrag = 5.0;
        yawDamping = 1.0;
        traction = 1.0;
    }
    void Place(double x, double y, double z)
    {
        Transform = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(x, y, z));
        Physics_Core.transform = Transform;
        Physics_Core.inverseTransform = Transform.Inverse();
        SetCollisionTestPoints();
    }
    vehicle_new_physics_struct &Core() { return Physics_Core; }
    double Height() const { return Transform.p[1]; }
    double &Traction() { return traction; }
    double &YawDamping() { return yawDamping; }
    bool &GroundContact() { return groundContact; }
    Vector_3D_Class &GroundPointRef() { return groundPoint; }
    Plane_Class &GroundPlaneRef() { return groundPlane; }
    bool IsColliding() const { return collisionFlag != 0; }
    const Vector_3D_Class &Direction() const { return collisionDirection; }
    const Entity_Contact &Contact(int i) const { return collision_point[i]; }
};

// The floor contact the solver would report for the mover's floor segment
// over flat ground at GROUND; false when the segment does not reach it.
bool Floor_Contact(Entity_Class *unit, COLLISION_INFO &info)
{
    Vector_3D_Class start, end;
    if (!unit->GetFloorCollisionVector(0, start, end) || start.y < GROUND || end.y > GROUND)
        return false;
    std::memset(static_cast<void *>(&info), 0, sizeof info);
    double t = (start.y - GROUND) / (start.y - end.y);
    info.type = COLLISION_FLOOR;
    info.point = start + t * (end - start);
    info.fraction = t;
    info.testPoint = 0;
    info.plane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    info.plane.D = -GROUND;
    return true;
}

// One frame as the world runs it: the vehicle's physics step, then the
// collision pass hands it its contacts.
void Frame(Test_Mover *mover, double dt)
{
    mover->MainPhysicsLoop(dt);
    COLLISION_INFO floor;
    mover->ProcessCollisionList(Floor_Contact(mover, floor) ? &floor : nullptr);
}

struct Mover_Fixture : testing::Test {
    void SetUp() override { M = new Test_Mover(); }
    void TearDown() override
    {
        M->Release();
        Timers_Set_Clock(nullptr);
        Timer.Set_Time_Mode();
        Timer.Reset();
    }
    Test_Mover *M;
};

// A millisecond clock that moves on by one at every reading.
DWORD Steady_Now;
DWORD Steady_Clock() { return ++Steady_Now; }

// A moving entity is a moving unit: the world puts it on the list it
// simulates every frame.
TEST_F(Mover_Fixture, IsAMovingUnit)
{
    EXPECT_TRUE(M->IsMovingUnit());
}

TEST_F(Mover_Fixture, FallsOntoTheGroundAndComesToRest)
{
    // Fixed steps of 1/30 s, whatever the clock says.
    Timers_Set_Clock(Steady_Clock);
    Timer.Set_Time_Mode(1.0 / 30.0);
    Timer.Reset();
    M->Place(5.0, GROUND + 20.0, -3.0);
    double lastHeight = 0.0;
    for (int frame = 0; frame < 240; ++frame) {
        Timer.Update_Timer();
        Frame(M, Timer.Time_Step());
        if (frame == 20) {
            EXPECT_FALSE(M->Get_GroundContact()) << "still falling";
        }
        if (frame == 229)
            lastHeight = M->Height();
    }
    EXPECT_TRUE(M->Get_GroundContact());
    EXPECT_TRUE(M->Get_SurfaceContact());
    // It stands on the ground (each step's pull of gravity sinks it by at
    // most g dt^2 before the contact lifts it back) and no longer moves.
    EXPECT_NEAR(M->Height(), GROUND, PHYSICS_GRAVITATIONAL_CONSTANT / 900.0 + 1e-9);
    EXPECT_EQ(M->Height(), lastHeight);
    EXPECT_NEAR(M->Get_Transform()->p[0], 5.0, 1e-12);
    EXPECT_NEAR(M->Get_Transform()->p[2], -3.0, 1e-12);
    EXPECT_EQ(M->Core().velocity.x, 0.0);
    EXPECT_EQ(M->Core().velocity.z, 0.0);
    EXPECT_NEAR(M->Get_GroundPoint().y, GROUND, 1e-9);
    // Upright still.
    EXPECT_NEAR(M->Get_Transform()->m[1][1], 1.0, 1e-12);
}

// A millisecond clock that moves on unevenly at every reading.
DWORD Clock_Now;
int Clock_Reads;
DWORD Uneven_Clock()
{
    static const DWORD steps[] = {16, 33, 7, 50, 21, 250, 12};
    Clock_Now += steps[Clock_Reads++ % 7];
    return Clock_Now;
}

vehicle_new_physics_struct Drive_Run(int frames)
{
    Clock_Now = 1000;
    Clock_Reads = 0;
    Timers_Set_Clock(Uneven_Clock);
    Timer.Set_Time_Mode();
    Timer.Reset();
    Test_Mover *mover = new Test_Mover();
    mover->Place(0.0, GROUND + 2.0, 0.0);
    for (int frame = 0; frame < frames; ++frame) {
        Timer.Update_Timer();
        mover->Compute_Movement(frame < frames / 2 ? 0.5f : -0.3f, 1.0f);
        Frame(mover, Timer.Time_Step());
    }
    vehicle_new_physics_struct state = mover->Core();
    mover->Release();
    return state;
}

TEST_F(Mover_Fixture, SameFrameTimesGiveTheSameState)
{
    vehicle_new_physics_struct a = Drive_Run(90);
    vehicle_new_physics_struct b = Drive_Run(90);
    EXPECT_EQ(std::memcmp(&a.transform, &b.transform, sizeof a.transform), 0);
    EXPECT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0);
    EXPECT_EQ(std::memcmp(&a.angularVelocity, &b.angularVelocity, sizeof a.angularVelocity), 0);
    // It drove off and turned.
    EXPECT_GT(a.transform.Position().Mag(), 5.0);
    EXPECT_LT(std::fabs(a.transform.m[2][2]), 0.999);
}

TEST_F(Mover_Fixture, ThrottleDrivesForwardOnlyWithTraction)
{
    struct Case {
        double traction;
        bool onGround;
        bool moves;
    } cases[] = {{1.0, true, true}, {0.0, true, false}, {1.0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "traction " << c.traction << " ground " << c.onGround);
        Test_Mover *mover = new Test_Mover();
        mover->Place(0.0, c.onGround ? GROUND : GROUND + 100.0, 0.0);
        mover->Traction() = c.traction;
        COLLISION_INFO floor;
        mover->ProcessCollisionList(Floor_Contact(mover, floor) ? &floor : nullptr);
        mover->GroundContact() = c.onGround;
        mover->Compute_Movement(0.0f, 1.0f);
        mover->MainPhysicsLoop(0.05);
        if (c.moves) {
            // Forward is -z: 5 m/s^2 for 0.05 s.
            EXPECT_NEAR(mover->Core().velocity.z, -0.25, 1e-9);
        } else {
            EXPECT_EQ(mover->Core().velocity.z, 0.0);
        }
        EXPECT_EQ(mover->Core().velocity.x, 0.0);
        mover->Release();
    }
}

TEST_F(Mover_Fixture, LongFramesAreCutToATenthOfASecond)
{
    M->Place(0.0, GROUND + 100.0, 0.0);
    M->MainPhysicsLoop(0.25);
    EXPECT_NEAR(M->Core().velocity.y, -PHYSICS_GRAVITATIONAL_CONSTANT * 0.1, 1e-12);
}

TEST_F(Mover_Fixture, CentredStickDampsTheYaw)
{
    M->Place(0.0, GROUND + 100.0, 0.0);
    M->YawDamping() = 3.0;
    M->Core().angularVelocity = Vector_3D_Class(0.0, 2.0, 0.0);
    M->MainPhysicsLoop(0.05);
    EXPECT_NEAR(M->Core().angularVelocity.y, -0.1 * 3.0 * 0.05 * 2.0, 1e-12);
}

TEST_F(Mover_Fixture, SlowSpeedsStopDead)
{
    M->Place(0.0, GROUND + 100.0, 0.0);
    M->Core().velocity = Vector_3D_Class(0.0, 0.0, 0.0);
    // Gravity for a hundredth of a second gives 0.2 m/s: kept; a thousandth
    // gives 0.02: stopped.
    M->MainPhysicsLoop(0.001);
    EXPECT_EQ(M->Core().velocity.y, 0.0);
    M->MainPhysicsLoop(0.01);
    EXPECT_NEAR(M->Core().velocity.y, -0.2, 1e-12);
}

TEST_F(Mover_Fixture, GroundContactHoldsUpToHalfAMetre)
{
    for (double height : {0.3, 0.6}) {
        M->Place(0.0, GROUND + height, 0.0);
        M->GroundPointRef() = Vector_3D_Class(0.0, GROUND, 0.0);
        M->GroundPlaneRef() = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
        M->GroundContact() = true;
        Vector_3D_Class f;
        M->CalculateGroundContactForces(f);
        EXPECT_EQ(M->Get_GroundContact(), height < 0.5) << height;
    }
}

TEST_F(Mover_Fixture, SteepGroundPullsDownhill)
{
    M->Place(0.0, GROUND, 0.0);
    M->GroundPointRef() = Vector_3D_Class(0.0, GROUND, 0.0);
    // A 45-degree slope falling towards +x.
    M->GroundPlaneRef() = Plane_Class(Vector_3D_Class(std::sqrt(0.5), std::sqrt(0.5), 0.0));
    Vector_3D_Class f;
    M->CalculateGroundContactForces(f);
    // The slope factor 2 / 0.5 = 4 times the weight times 0.5.
    EXPECT_NEAR(f.x, 10.0 * PHYSICS_GRAVITATIONAL_CONSTANT * 4.0 * 0.5, 1e-9);
    EXPECT_EQ(f.z, 0.0);
}

TEST_F(Mover_Fixture, BodyContactPushesOutAndStopsTheDriveIntoIt)
{
    M->Place(0.0, GROUND, 0.0);
    M->GroundContact() = true;
    M->Core().velocity = Vector_3D_Class(3.0, 0.0, 1.0);   // towards a wall on +x
    COLLISION_INFO wall;
    std::memset(static_cast<void *>(&wall), 0, sizeof wall);
    wall.type = COLLISION_MESH;
    wall.point = Vector_3D_Class(1.0, GROUND + 1.0, 0.0);
    wall.plane = Plane_Class(Vector_3D_Class(-1.0, 0.0, 0.0));
    wall.fraction = 0.7;
    M->ProcessCollisionList(&wall);
    EXPECT_TRUE(M->IsColliding());
    EXPECT_EQ(M->GetCollisionCount(), 1);
    Vector_3D_Class f, t;
    M->CalculateCollisionForces(f, t, 0.05);
    // depth 1 - 0.7 = 0.3, stiffness 30, mass 10: 90 back along the normal.
    EXPECT_NEAR(f.x, -90.0, 1e-9);
    EXPECT_EQ(t.x, 0.0);
    // The velocity into the wall is gone, the slide along it kept.
    EXPECT_NEAR(M->Core().velocity.x, 0.0, 1e-12);
    EXPECT_NEAR(M->Core().velocity.z, 1.0, 1e-12);
    EXPECT_EQ(M->GetCollisionCount(), 0);
}

// Among many contacts the vehicle keeps the first 19 as its push-outs;
// the ones beyond fall on the spare record and are not used.
TEST_F(Mover_Fixture, ManyContactsKeepTheFirstNineteen)
{
    M->Place(0.0, GROUND, 0.0);
    constexpr int CONTACTS = 25, KEPT = 19;
    std::vector<COLLISION_INFO> walls(CONTACTS);
    for (int i = 0; i < CONTACTS; ++i) {
        COLLISION_INFO &wall = walls[i];
        std::memset(static_cast<void *>(&wall), 0, sizeof wall);
        wall.type = COLLISION_MESH;
        wall.point = Vector_3D_Class(1.0, GROUND + 1.0, 0.1 * i);
        wall.plane = Plane_Class(Vector_3D_Class(-1.0, 0.0, 0.0));
        wall.fraction = 0.7;
        wall.next = i + 1 < CONTACTS ? &walls[i + 1] : nullptr;
    }
    M->ProcessCollisionList(&walls[0]);
    ASSERT_EQ(M->GetCollisionCount(), KEPT);
    for (int i = 0; i < KEPT; ++i)
        EXPECT_NEAR(M->Contact(i).point.z, 0.1 * i, 1e-9) << "contact " << i;
}

TEST_F(Mover_Fixture, WallsAreNoFloor)
{
    M->Place(0.0, GROUND + 1.0, 0.0);
    COLLISION_INFO wall;
    std::memset(static_cast<void *>(&wall), 0, sizeof wall);
    wall.type = COLLISION_FLOOR;
    wall.point = Vector_3D_Class(1.0, GROUND, 0.0);
    wall.plane = Plane_Class(Vector_3D_Class(0.98, 0.17, 0.0));   // about 80 degrees
    M->ProcessCollisionList(&wall);
    EXPECT_FALSE(M->Get_SurfaceContact());
    // The ground is taken as far below.
    EXPECT_NEAR(M->Get_GroundPoint().y, GROUND + 1.0 - 100.0, 1e-9);
}

TEST_F(Mover_Fixture, TheCollisionSolverAsksTheEntity)
{
    Install_Entity_Collision_Hooks();
    M->Place(2.0, GROUND + 1.0, 0.0);
    Vector_3D_Class upper, lower;
    ASSERT_TRUE(CollisionHooks.FloorCollisionVector(M, 0, upper, lower));
    // Beside the body's origin, from 3 above to 15 below.
    EXPECT_NEAR(upper.x, 3.0, 1e-12);
    EXPECT_NEAR(upper.y, GROUND + 4.0, 1e-12);
    EXPECT_NEAR(lower.y, GROUND - 14.0, 1e-12);
    EXPECT_FALSE(CollisionHooks.FloorCollisionVector(M, 1, upper, lower));

    COLLISION_INFO floor;
    ASSERT_TRUE(Floor_Contact(M, floor));
    CollisionHooks.ProcessCollisionList(M, &floor);
    EXPECT_TRUE(M->Get_SurfaceContact());

    M->GroundContact() = true;
    M->Core().velocity = Vector_3D_Class(0.0, 0.0, -4.0);
    EXPECT_NEAR(CollisionHooks.GroundSpeed(M), 4.0, 1e-12);

    CollisionHooks.SetCollisionDirection(M, Vector_3D_Class(1.0, 0.0, 0.0));
    CollisionHooks.SetCollisionDirection(M, Vector_3D_Class(0.0, 0.0, 2.0));
    EXPECT_NEAR(M->Direction().x, 1.0, 1e-12);
    EXPECT_NEAR(M->Direction().z, 2.0, 1e-12);
    Reset_Collision_Hooks();
}

TEST_F(Mover_Fixture, AirborneGroundSpeedDecays)
{
    M->GroundContact() = true;
    M->Core().velocity = Vector_3D_Class(0.0, 0.0, -10.0);
    EXPECT_NEAR(M->GetGroundSpeed(), 10.0, 1e-12);
    M->GroundContact() = false;
    EXPECT_NEAR(M->GetGroundSpeed(), 9.5, 1e-12);
    EXPECT_NEAR(M->GetGroundSpeed(), 9.025, 1e-12);
}

}

}  // namespace moving_entity_test
