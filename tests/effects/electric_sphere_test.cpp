// The electric sphere holds the unit it crackles around: the reference the
// caller added goes back when the sphere goes. Its bolt count, its tuning
// handlers, and its end when the unit dies or no bolt is left.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/electric_sphere.h"
#include "gameobjs/entity/entity.h"
#include "util/sim_random.h"

namespace {

class ElectricSphereTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effect_Random_Seed(39);
        unit = new Entity_Class(false);
    }
    void TearDown() override
    {
        ELECSPHERE_MAX_BOLTS = 8;
        ELECSPHERE_SUBDIVISIONS = 3;
        unit->Release();
    }
    ElectricSphere *Make(float lifetime, int count)
    {
        unit->Add_Ref();   // the sphere's
        return new ElectricSphere(unit, 5.0f, lifetime, count);
    }
    Entity_Class *unit = nullptr;
};

TEST_F(ElectricSphereTest, ReleasesTheUnitItWasHandedWhenItGoes)
{
    ElectricSphere *sphere = Make(1.0f, -1);
    EXPECT_EQ(unit->Get_Ref_Count(), 2);
    sphere->Release();
    EXPECT_EQ(unit->Get_Ref_Count(), 1);
}

TEST_F(ElectricSphereTest, BoltCounts)
{
    struct Case {
        int maximum, count, bolts;
    } cases[] = {{8, 0, 1}, {8, -1, 8}, {8, 9, 8}, {8, 5, 5}, {40, -1, 32}, {40, 33, 32}};
    for (const Case &c : cases) {
        ELECSPHERE_MAX_BOLTS = c.maximum;
        ElectricSphere *sphere = Make(1.0f, c.count);
        EXPECT_EQ(sphere->BoltCount(), c.bolts) << c.maximum << " " << c.count;
        EXPECT_LE(ELECSPHERE_MAX_BOLTS, 32);
        sphere->Release();
    }
}

// Dead bolts are replaced while the sphere is young; then they die out and
// the sphere goes with the last.
TEST_F(ElectricSphereTest, BoltsSpawnThenDieOut)
{
    ElectricSphere *sphere = Make(0.5f, 4);
    sphere->Simulate(0.01);
    for (int i = 0; i < 4; ++i) {
        const ROTATE_BOLT &b = sphere->Bolt(i);
        EXPECT_EQ(b.alive, 1) << i;
        EXPECT_GE(b.width, 0.2f * 0.14f - 1e-6f);
        EXPECT_LE(b.width, 0.14f + 1e-6f);
        // Inner control points on the sphere of 1.5 x the radius.
        EXPECT_NEAR(b.curve.m_Points[1].Mag(), 7.5, 1e-6);
        EXPECT_NEAR(b.curve.m_Points[0].Mag(), 1.5, 1e-6) << "the ends at 0.3 of the radius";
    }
    int frames = 0;
    while (sphere->IsAlive() && frames < 1000) {
        sphere->Simulate(0.05);
        ++frames;
    }
    EXPECT_FALSE(sphere->IsAlive());
    // Bolt lives are at most 1.2 s past the spawning half second.
    EXPECT_LE(frames * 0.05, 0.5 + 1.2 + 0.1);
    EXPECT_EQ(unit->Get_Ref_Count(), 1) << "released at death";
    sphere->Release();
}

TEST_F(ElectricSphereTest, GoesWhenTheUnitDies)
{
    ElectricSphere *sphere = Make(5.0f, 2);
    sphere->Simulate(0.01);
    unit->InstantDeath();
    sphere->Simulate(0.01);
    EXPECT_FALSE(sphere->IsAlive());
    EXPECT_EQ(unit->Get_Ref_Count(), 1);
    sphere->Release();
}

TEST_F(ElectricSphereTest, TuningHandlersNudgeAndTruncate)
{
    char half[] = "0.5", four[] = " 4";
    ElecSphere_SUBDIVISIONS(0, half);
    EXPECT_EQ(ELECSPHERE_SUBDIVISIONS, 0);
    ElecSphere_MAX_BOLTS(0, four);
    EXPECT_EQ(ELECSPHERE_MAX_BOLTS, 4);
    const float saved = ELECSPHERE_JAGGIES;
    ElecSphere_JAGGIES(0, half);
    EXPECT_FLOAT_EQ(ELECSPHERE_JAGGIES, 0.500001f);
    ELECSPHERE_JAGGIES = saved;
}

}   // namespace
