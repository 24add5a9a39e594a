// A walking gear's eye point and its respawn reset.
#include <gtest/gtest.h>

#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "util/processor.h"

namespace walker_lifecycle_test {

namespace {

// A gear whose model is a hull with the pilot's eye 2 m above it, 1 m back.
class Eye_Gear : public CGear {
public:
    explicit Eye_Gear(bool withEye) : CGear(Name(), false, nullptr, nullptr, nullptr)
    {
        // The tests here have no fixture to fill this table, so the constructor does it before the
        // model and physics are set up.
        init_rsqrt_table();
        Hierarchy_Object_Class *hull = new Hierarchy_Object_Class(this, "hull");
        Set_Child(hull);
        if (withEye) {
            eye = new Hierarchy_Object_Class(hull, "pov");
            eye->Get_Transform()->p[1] = 2.0;
            eye->Get_Transform()->p[2] = 1.0;
            hull->Set_Child(eye);
        }
        // Both values go in before Set_Walker_Physics, which works the gear's speeds out from
        // them; 6 gives a top speed of 10.008 m/s.
        manoeuvrability = 0;
        movement1 = 6;
        Set_Walker_Physics();
    }
    static char *Name()
    {
        // A writable array, because the base constructor takes a plain char pointer; static, so it
        // outlives the call.
        static char name[] = "eye";
        return name;
    }
    // Writes the Transform alone and leaves the copy held in Physics_Core as it was.
    void Place(double x, double y, double z)
    {
        Transform.p[0] = x;
        Transform.p[1] = y;
        Transform.p[2] = z;
    }
    bool Locked() const { return positionLocked != 0; }
    double Stick_Throttle() const { return stickThrottle; }
    void Set_Speed(float v) { maxSpeed = v; }

    Hierarchy_Object_Class *eye = nullptr;
};

// Gears are given up through Release, not delete, and this also happens when a failed ASSERT
// leaves the test early.
struct Gear_Deleter {
    void operator()(Eye_Gear *g) const { g->Release(); }
};
using Gear_Ptr = std::unique_ptr<Eye_Gear, Gear_Deleter>;

}  // namespace

TEST(WalkerLifecycle, TheEyePointIsThePovNodesWorldFrameKeptUntilTheNextStep)
{
    Gear_Ptr gear(new Eye_Gear(true));
    ASSERT_EQ(gear->GetPOVNode(), gear->eye);
    gear->Place(10.0, 0.0, 5.0);
    Vector_3D_Class at = gear->GetEyePoint().Position();
    EXPECT_DOUBLE_EQ(at.x, 10.0);
    EXPECT_DOUBLE_EQ(at.y, 2.0);
    // The gear's z of 5 plus the eye's 1 m back.
    EXPECT_DOUBLE_EQ(at.z, 6.0);
    // Worked out once: a moved gear keeps its eye until its next step.
    gear->Place(20.0, 0.0, 5.0);
    EXPECT_DOUBLE_EQ(gear->GetEyePoint().Position().x, 10.0);
    gear->Simulate(0.01);
    // Measured against the transform after the step, not against 20, since the step may itself
    // move the gear.
    EXPECT_NEAR(gear->GetEyePoint().Position().x, gear->Get_Transform()->p[0], 1e-9);
    EXPECT_NEAR(gear->GetEyePoint().Position().y, gear->Get_Transform()->p[1] + 2.0, 1e-9);
}

TEST(WalkerLifecycle, WithoutAnEyeTheGearsOwnFrame)
{
    Gear_Ptr gear(new Eye_Gear(false));
    EXPECT_EQ(gear->GetPOVNode(), nullptr);
    gear->Place(3.0, 4.0, 5.0);
    const Vector_3D_Class at = gear->GetEyePoint().Position();
    EXPECT_DOUBLE_EQ(at.x, 3.0);
    EXPECT_DOUBLE_EQ(at.y, 4.0);
    EXPECT_DOUBLE_EQ(at.z, 5.0);
}

TEST(WalkerLifecycle, ResetStopsUnlocksAndRestoresTheGear)
{
    Gear_Ptr gear(new Eye_Gear(false));
    Vector_3D_Class here(1.0, 0.0, 1.0);
    gear->LockPosition(here);
    gear->Compute_Movement(1.0f, 1.0f);
    gear->SetAnimationFlags(0x25);
    // Unlike the 10.008 that movement1 gives, so the last check can tell a restored speed from an
    // untouched one.
    gear->Set_Speed(1.0f);
    // Without a lock in place first, the unlocked check after the reset would prove nothing.
    ASSERT_TRUE(gear->Locked());
    gear->ResetEntity();
    EXPECT_FALSE(gear->Locked());
    EXPECT_EQ(gear->Stick_Throttle(), 0.0);
    EXPECT_EQ(gear->GetAnimationFlags(), 0);
    EXPECT_FLOAT_EQ(gear->GetMaxSpeed(), static_cast<float>(6 * MOVEMENT_TO_SPEED));
}

}  // namespace walker_lifecycle_test
