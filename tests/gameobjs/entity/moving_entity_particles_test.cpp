// The wheel and water effects of a rolling vehicle: what the speed, the
// water and its depth start or stop (the particle engine is not running,
// so the effect's own state is what shows).
#include "gameobjs/entity/moving_entity.h"

#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "dynamics/particles.h"
#include "terrain/water.h"

namespace {

class Wheel_Effects : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        water = GetWaterLevel();
        vehicle = new Moving_Entity_Class(static_cast<char *>(nullptr), false);
        vehicle->SetMaxSpeed(10);   // 16.68 m/s
        vehicle->UsePathSpeed(true);
        path = new CPath;
        vehicle->GetBrain()->Hold_Path(path);
    }
    void TearDown() override
    {
        vehicle->GetBrain()->Hold_Path(nullptr);
        path->Release();
        vehicle->Release();
        Global_Lava_Mission = false;
    }
    // At `share` of the top speed, `height` metres above the water's
    // surface (5 metres: land one metre above it).
    void Drive(double share, double height)
    {
        path->max_speed = static_cast<float>(share * vehicle->GetMaxSpeed());
        vehicle->Transform.p[1] = water + height - 5.0;
        vehicle->CreateMovementParticles();
    }

    Moving_Entity_Class *vehicle = nullptr;
    CPath *path = nullptr;
    double water = 0;
};

}   // namespace

TEST_F(Wheel_Effects, TheWakeNeedsShallowWaterAndSomeSpeed)
{
    struct Case {
        const char *what;
        double share, height;
        bool wake;
    } cases[] = {
        {"slow in water", 0.05, 4.0, false},
        {"a fifth of top speed in water", 0.2, 4.0, true},
        {"a fifth of top speed on land", 0.2, 6.0, false},
        {"sunk more than 5 under the surface", 0.5, -1.0, false},
    };
    for (const Case &c : cases) {
        Drive(0.5, 6.0);   // on land, fast: the dust of the ground
        Drive(c.share, c.height);
        EXPECT_EQ(vehicle->AreMovementParticlesInWater(), c.wake) << c.what;
    }
}

TEST_F(Wheel_Effects, LavaLeavesNoWakeAndLandingLeavesTheWater)
{
    Global_Lava_Mission = true;
    Drive(0.5, 4.0);
    EXPECT_FALSE(vehicle->AreMovementParticlesInWater());
    Global_Lava_Mission = false;
    Drive(0.5, 4.0);
    EXPECT_TRUE(vehicle->AreMovementParticlesInWater());
    Drive(0.5, 6.0);
    EXPECT_FALSE(vehicle->AreMovementParticlesInWater());
    EXPECT_EQ(vehicle->GetMovementSurface(), nullptr);
    EXPECT_EQ(vehicle->GetMovementParticles(), 0);
}

TEST_F(Wheel_Effects, HiddenParticlesChangeNothing)
{
    b_PARTICLES_VISIBLE = 0;
    Drive(0.5, 4.0);
    b_PARTICLES_VISIBLE = 1;
    EXPECT_FALSE(vehicle->AreMovementParticlesInWater());
}
