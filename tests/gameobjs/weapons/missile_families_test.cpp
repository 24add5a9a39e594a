// Swarm rockets, mortar shells, the launchers and the artillery strike:
// the path table and segment timing, the mortars' aim and fall, the guided
// shell's apex, the launchers' missiles and the strike's timing and spread.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "gameobjs/weapons/artillery.h"
#include "gameobjs/weapons/bezier_missile.h"
#include "gameobjs/weapons/launcher.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/weapons/mortar.h"
#include "render/object_flags.h"
#include "tests/gameobjs/weapons/armed_unit.h"

namespace missile_families_test {

namespace {

class Missiles : public Weapon_World {
protected:
    void SetUp() override
    {
        Weapon_World::SetUp();
        CBezierMissile::InitTables();
    }
    void TearDown() override
    {
        CBezierMissile::ReleaseTables();
        Weapon_World::TearDown();
    }
    // A swarm rocket launched along -z at `speed` from the origin.
    CBezierMissile *Rocket(unsigned int index, double speed)
    {
        Vector_3D_Class aim(0, 0, -100);
        CBezierMissile *m = new CBezierMissile(nullptr, nullptr, 5, aim, nullptr, index);
        Vector_3D_Class v(0, 0, -speed);
        m->SetVelocity(v);
        return m;
    }
};

} // namespace

TEST_F(Missiles, ThePathTableHoldsTwentyFiveLines)
{
    ASSERT_EQ(CBezierMissile::PathTableCount, 25);
    EXPECT_EQ(CBezierMissile::PathTable[0].start, 0);
    EXPECT_EQ(CBezierMissile::PathTable[0].offset, 0);
    bool diagonal = false;
    for (int i = 0; i < CBezierMissile::PathTableCount; ++i) {
        const CBezierMissile::PATH &p = CBezierMissile::PathTable[i];
        diagonal |= p.start == 0 && p.offset == 4;
        EXPECT_GE(p.start + 2 * p.offset, 0);
        EXPECT_LT(p.start + 2 * p.offset, 9);
    }
    EXPECT_TRUE(diagonal) << "(-1, 1), (0, 0), (1, -1)";
    for (int k = 0; k < 20; ++k) {
        const int i = CBezierMissile::FindRequestedPathIndex(CBezierMissile::CENTRE_CELL);
        EXPECT_EQ(CBezierMissile::PathTable[i].start + CBezierMissile::PathTable[i].offset, 4);
    }
    CBezierMissile::ReleaseTables();
    EXPECT_EQ(CBezierMissile::PathTableCount, 1);
    Vector_3D_Class a, b, c;
    CBezierMissile::GenerateNewPoints(-1, 3, a, b, c);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(c.y, 0.0) << "only the centre once released";
}

TEST_F(Missiles, ConsecutiveSwarmIndicesRollOppositeWays)
{
    CBezierMissile *even = Rocket(4, 100), *odd = Rocket(5, 100);
    EXPECT_LT(even->GetRollRate(), 0);
    EXPECT_GT(odd->GetRollRate(), 0);
    EXPECT_EQ(even->GetSwarmIndex(), 5u);
    EXPECT_EQ(even->GetSegmentCount(), 2);
    EXPECT_GE(even->GetSegmentLength(), 50.0f);
    EXPECT_LT(even->GetSegmentLength(), 100.0f);
    EXPECT_FLOAT_EQ(even->GetTravelTime(), Swarm_Travel_Time(even->GetSegmentLength(), -100));
    even->Release();
    odd->Release();
}

TEST_F(Missiles, ASegmentOfEightyAtAHundredLastsNinetySixHundredths)
{
    EXPECT_FLOAT_EQ(Swarm_Travel_Time(80, -100), 0.96f);
}

TEST_F(Missiles, ALongPassBuildsOneSegmentAndRenormalisesTheParameter)
{
    CBezierMissile *m = Rocket(0, 100);
    m->Set_Segment(10.0f, 1.0f, 0.9f);
    const int segments = m->GetSegmentCount();
    const float z0 = m->GetSegmentStart();
    m->Simulate(1.4);
    EXPECT_NEAR(m->GetParameter(), 0.3f, 1e-5);
    EXPECT_NEAR(m->GetSegmentStart(), z0 - 20.0f, 1e-4);
    EXPECT_EQ(m->GetSegmentCount(), segments + 1);
    m->Release();
}

// A swarm rocket meets a unit by the box of the step ahead of its place on
// its path: it bursts where that step passes the unit's middle, not where
// the step begins, and the step is spent.
TEST_F(Missiles, ASwarmRocketBurstsWhereItsStepPassesTheUnit)
{
    CBezierMissile *m = Rocket(0, 200);
    m->Simulate(0.05);   // at its path's start, the step 10 ahead along -z
    const Vector_3D_Class start = m->Transform.Position();
    Target_Unit *unit = new Target_Unit;
    unit->SetWorldSphere(static_cast<float>(start.x), static_cast<float>(start.y), static_cast<float>(start.z - 7), 3);
    const size_t before = Projectiles<CExplosion>().size();
    m->CollidedWithObject(unit);
    const std::vector<CExplosion *> blasts = Projectiles<CExplosion>();
    ASSERT_EQ(blasts.size(), before + 1);
    EXPECT_NEAR(blasts.back()->Transform.p[2], start.z - 7, 1e-4);
    EXPECT_EQ(m->Movement.Position().Mag(), 0.0);
    m->Release();
    unit->Release();
}

// A pass of no time that carries a swarm rocket past its range starts the
// fall with the velocity it had: no division by the zero step.
TEST_F(Missiles, ASwarmRocketPastItsRangeInAPassOfNoTimeKeepsItsVelocity)
{
    CBezierMissile *m = Rocket(0, 100);
    m->Simulate(0.05);
    m->SetMaxDistance(0);
    m->Simulate(0.0);
    EXPECT_TRUE(m->IsFalling());
    const Vector_3D_Class v = m->GetVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_GT(v.Mag(), 0.0) << "the fall goes on with its motion";
    m->Release();
}

// --- Mortars ---------------------------------------------------------------------------------

TEST(MortarAim, OutOfReachTheElevationIsTheLongestArcAndAtTheOwnerNone)
{
    EXPECT_DOUBLE_EQ(Mortar_Elevation(1000, 10), M_PI / 4);
    EXPECT_EQ(Mortar_Elevation(0, 100), 0.0);
    // The low arc: v^2 sin(2 theta) / g = r, so 15 degrees where r g = v^2 / 2.
    EXPECT_NEAR(Mortar_Elevation(250, 100), M_PI / 12, 1e-12);
}

// A shell fired from the owner's feet toward the launcher's aim point, at
// the launcher's speed, stepped as the world steps it (at the range's step
// of 0.05 s), comes down on its target: at close, middle and long range,
// and out of reach as far as the launcher can throw (v^2 / g, 980 m at
// 140 u/s).
TEST_F(Missiles, AShellFiredAtTheAimPointComesDownOnItsTarget)
{
    const double speed = 140, reach = speed * speed / 20;
    const struct {
        double range, lands;
    } cases[] = {{30, 30}, {60, 60}, {200, 200}, {600, 600}, {1500, reach}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        Armed_Unit *unit = new Armed_Unit(false);
        const Vector_3D_Class feet(1000, 0, 1800);
        unit->Transform.p[0] = feet.x, unit->Transform.p[2] = feet.z;
        CMortarLauncher *w =
            unit->Arm(new CMortarLauncher(const_cast<char *>("no-such.wpn"), unit, nullptr, true, 0.5));
        w->speed = -speed;
        w->SetActiveTarget(feet + Vector_3D_Class(0, 0, -c.range));
        // The shell leaves along its -z toward the aim point, pitched up.
        const Vector_3D_Class aim = w->GetTargetVector() - feet;
        ASSERT_NEAR(aim.x, 0, 1e-9);
        CMortarMissile *shell = new CMortarMissile(nullptr, nullptr, 10, nullptr, 0.5);
        shell->Transform = Matrix_3D_Class(0, -std::atan2(aim.y, -aim.z), 0, feet);
        Vector_3D_Class v(0, 0, -speed);
        shell->SetVelocity(v);
        const double dt = 0.05;   // the range's step
        Vector_3D_Class was = feet, is = feet;
        for (int step = 0; step < 10000 && shell->IsAlive() && (step == 0 || is.y > 0); ++step) {
            was = is;
            shell->Simulate(dt);
            shell->PostSimulate(dt);
            is = shell->Transform.Position();
        }
        ASSERT_TRUE(shell->IsAlive());
        ASSERT_LE(is.y, 0) << "it came down";
        const Vector_3D_Class ground = was + (was.y / (was.y - is.y)) * (is - was);
        // Within half a metre: the line between the last two steps cuts
        // under a shallow arc a little early.
        EXPECT_NEAR(feet.z - ground.z, c.lands, 0.5);
        EXPECT_NEAR(ground.x, feet.x, 1e-6);
        shell->Release();
        unit->Release();
    }
}

TEST_F(Missiles, AMortarAimedAtItsOwnersPositionAimsThere)
{
    Armed_Unit *unit = new Armed_Unit(false);
    unit->Transform.p[0] = 5;
    CMortarLauncher *w = unit->Arm(new CMortarLauncher(const_cast<char *>("no-such.wpn"), unit, nullptr, true, 0.5));
    w->speed = -100;
    w->SetActiveTarget(Vector_3D_Class(5, 0, 0));
    EXPECT_NEAR(w->GetTargetVector().x, 5, 1e-12);
    EXPECT_NEAR(w->GetTargetVector().z, 0, 1e-12);
    unit->Release();
}

TEST_F(Missiles, AShellFallsFromEightyInTwoRootTwoSeconds)
{
    CMortarMissile *shell = new CMortarMissile(nullptr, nullptr, 10, nullptr, 1.0);
    Vector_3D_Class still(0, 0, 0);
    shell->SetVelocity(still);
    EXPECT_NEAR(shell->ComputeTimeToFall(80), 2 * std::sqrt(2.0), 1e-12);
    shell->IsOutOfRange(0.01);
    EXPECT_TRUE(shell->IsAlive()) << "past its range a shell flies on";
    shell->Simulate(0.5);
    EXPECT_NEAR(shell->GetVelocity().y, -10.0, 1e-12);
    EXPECT_NEAR(shell->GetFlightTime(), 0.5, 1e-12);
    shell->Release();
}

TEST_F(Missiles, AGuidedShellSteersOnlyPastTheTopOfItsArc)
{
    Armed_Unit *owner = new Armed_Unit(false);
    Target_Unit *target = new Target_Unit;
    target->Transform.p[2] = -100;
    CGuidedMortarMissile *shell = new CGuidedMortarMissile(nullptr, nullptr, 10, owner, target, 3, 0.5);
    Vector_3D_Class up(0, 30, 0);
    shell->SetVelocity(up);
    shell->Simulate(0.01);
    EXPECT_EQ(shell->GetGuidanceTime(), 3.0) << "still climbing at 29.8";
    Vector_3D_Class level(0, 0, -10);
    shell->SetVelocity(level);
    shell->Simulate(0.01);
    EXPECT_NEAR(shell->GetGuidanceTime(), 2.99, 1e-12);
    EXPECT_EQ(shell->GetVelocity().z, -50.0);
    EXPECT_EQ(shell->GetTarget(), target);
    shell->Release();
    target->Release();
    owner->Release();
}

// A guided shell keeps its target's lock warning up in every guided step,
// the target lying ahead or not, as each frame's step of the target lowers
// it; the warning goes with the guidance. A shell past its launcher's range
// steers on (a shell ignores its range), and so keeps the warning up too.
TEST_F(Missiles, AGuidedShellHoldsTheWarningWhileItIsGuided)
{
    for (const bool pastRange : {false, true}) {
        SCOPED_TRACE(pastRange ? "past the range" : "within the range");
        Armed_Unit *owner = new Armed_Unit(false);
        Target_Unit *target = new Target_Unit;
        target->Transform.p[2] = -100;
        target->SetWorldSphere(0, 0, -100, 2);
        CGuidedMortarMissile *shell = new CGuidedMortarMissile(nullptr, nullptr, 10, owner, target, 0.045, 0.5);
        if (pastRange) {
            shell->SetOrigin(Vector_3D_Class(0, 0, 50));
            shell->SetMaxDistance(10 * 10);
        }
        Vector_3D_Class level(0, 0, -10);
        shell->SetVelocity(level);
        auto warned = [target] { return (target->Game_Flags & UNIT_FLAG_MISSILE_WARNING) != 0; };
        for (int frame = 0; frame < 4; ++frame) {
            target->Simulate(0.01);
            shell->Simulate(0.01);
            EXPECT_TRUE(warned()) << "frame " << frame;
        }
        EXPECT_TRUE(shell->IsAhead());
        EXPECT_EQ(shell->IsFalling(), pastRange);
        target->Simulate(0.01);
        shell->Simulate(0.01);
        EXPECT_EQ(shell->GetTarget(), nullptr) << "the guidance is over";
        EXPECT_FALSE(warned());
        shell->Release();
        target->Release();
        owner->Release();
    }
}

// The world may let go of a killed target while a guided shell flies at
// it: the shell keeps it in being, reads it dead, forgets it and falls.
TEST_F(Missiles, AGuidedShellKeepsItsTargetReadableOnceTheWorldLetsItGo)
{
    Armed_Unit *owner = new Armed_Unit(false);
    Target_Unit *target = new Target_Unit;
    target->Transform.p[2] = -100;
    CGuidedMortarMissile *shell = new CGuidedMortarMissile(nullptr, nullptr, 10, owner, target, 3, 0.5);
    Vector_3D_Class level(0, 0, -10);
    shell->SetVelocity(level);
    target->InstantDeath();
    ASSERT_EQ(target->Release(), 1) << "the shell's reference is left";
    shell->Simulate(0.01);
    EXPECT_EQ(shell->GetTarget(), nullptr) << "a dead target is forgotten";
    EXPECT_EQ(shell->GetGuidanceTime(), 3.0) << "and the shell is not guided";
    shell->Release();
    owner->Release();
}

// A rocket without a model, plain or guided, meets a unit by its box while
// it still stands where its step began: it bursts where the step passes
// closest to the unit's middle, or at the step's end when the middle lies
// beyond it. A guided one spends its step after the burst.
TEST_F(Missiles, ARocketWithoutAModelBurstsWhereItsStepPassesTheUnit)
{
    const struct {
        double middleZ, burstZ;
    } cases[] = {{4, 4}, {-5, 1}, {12, 10}};
    for (bool guided : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (guided ? "guided " : "plain ") << c.middleZ);
            Target_Unit *unit = new Target_Unit;
            unit->SetWorldSphere(0, 10, static_cast<float>(c.middleZ), 3);
            CMissile *m = guided ? new CGuidedMissile(nullptr, nullptr, 3, nullptr, unit, 2.0)
                                 : new CMissile(nullptr, nullptr, 3, nullptr);
            m->Transform.p[1] = 10;
            m->Transform.p[2] = 10;
            m->Movement.p[2] = -9;   // this frame's step, along its -z
            const size_t before = Projectiles<CExplosion>().size();
            m->CollidedWithObject(unit);
            const std::vector<CExplosion *> blasts = Projectiles<CExplosion>();
            ASSERT_EQ(blasts.size(), before + 1);
            EXPECT_NEAR(blasts.back()->Transform.p[0], 0, 1e-9);
            EXPECT_NEAR(blasts.back()->Transform.p[2], c.burstZ, 1e-9);
            if (guided) {
                EXPECT_EQ(m->Movement.p[2], 0.0) << "the step is spent";
            }
            m->Release();
            unit->Release();
        }
}

// --- Launchers ---------------------------------------------------------------------------------

TEST_F(Missiles, ALauncherWithoutATrailTrailsWithCodeZero)
{
    Armed_Unit *unit = new Armed_Unit(false);
    CMissileLauncher *w = unit->Arm(new CMissileLauncher(const_cast<char *>("no-such.wpn"), unit, nullptr, false));
    EXPECT_EQ(w->GetTrailIndex(), 0);
    unit->Release();
}

TEST_F(Missiles, AGuidedLauncherWithoutATargetFiresPlainMissiles)
{
    Armed_Unit *unit = new Armed_Unit(false);
    CGuidedMissileLauncher *w = unit->Arm(new CGuidedMissileLauncher(const_cast<char *>("no-such.wpn"), unit, nullptr));
    CMissile *m = w->CreateMissile();
    EXPECT_EQ(typeid(*m), typeid(CMissile));
    m->Release();
    Target_Unit *target = new Target_Unit;
    w->SetActiveTarget(static_cast<Network_Object_Class *>(target));
    m = w->CreateMissile();
    EXPECT_EQ(typeid(*m), typeid(CGuidedMissile));
    m->Release();
    w->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
    target->Release();
    unit->Release();
}

TEST_F(Missiles, ALauncherFiresOneMissilePerRound)
{
    Armed_Unit *unit = new Armed_Unit(false);
    CMortarLauncher *w = unit->Arm(new CMortarLauncher(const_cast<char *>("no-such.wpn"), unit, nullptr, true, 0.5));
    w->SetAmmo(2);
    w->burst = 100;
    for (int f = 0; f < 5; ++f) {
        w->Trigger(true);
        w->PostSimulate(0.01);
    }
    EXPECT_EQ(w->GetAmmoLeft(), 0);
    EXPECT_EQ(Projectiles<CMortarMissile>().size(), 2u);
    unit->Release();
}

// --- Artillery strike -------------------------------------------------------------------------------

TEST_F(Missiles, AStrikeOfThreeShellsAfterTwoSecondsFiresEveryHalfSecond)
{
    CArtilleryStrike *strike =
        new CArtilleryStrike(const_cast<char *>("Strike"), Vector_3D_Class(100, 10, 200), 2.0f, 3, true);
    std::vector<double> times;
    double t = 0;
    const double dt = 0.01;
    int passes = 0;
    while (strike->IsAlive() && passes < 1000) {
        strike->Simulate(dt);
        t += dt;
        const int before = strike->GetFired();
        strike->PostSimulate(dt);
        ++passes;
        if (strike->GetFired() > before)
            times.push_back(t);
    }
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 2.5, 0.06);
    EXPECT_NEAR(times[1], 3.0, 0.06);
    EXPECT_NEAR(times[2], 3.5, 0.06);
    EXPECT_LT(t - times[2], 0.6) << "ends once its last shell is out";
    EXPECT_EQ(Projectiles<CMortarMissile>().size(), 3u);
    strike->Release();

    CArtilleryStrike *none = new CArtilleryStrike(const_cast<char *>("None"), Vector_3D_Class(0, 0, 0), 2.0f, 0, true);
    none->PostSimulate(dt);
    EXPECT_FALSE(none->IsAlive());
    none->Release();
}

TEST_F(Missiles, EveryShellStartsAboveTheSquareAroundTheTarget)
{
    CArtilleryStrike *strike =
        new CArtilleryStrike(const_cast<char *>("Strike"), Vector_3D_Class(100, 10, 200), 0.0f, 20, true);
    for (int i = 0; i < 20; ++i) {
        CMortarMissile *shell = strike->FireStrike();
        ASSERT_NE(shell, nullptr);
        const Vector_3D_Class p = shell->Transform.Position();
        EXPECT_GE(p.x, 85.0);
        EXPECT_LT(p.x, 115.0);
        EXPECT_GE(p.z, 185.0);
        EXPECT_LT(p.z, 215.0);
        EXPECT_EQ(p.y, 160.0);
        EXPECT_EQ(Damage_Word(shell->GetHitPoints()), ARTILLERY_SHELL_DAMAGE);
        EXPECT_EQ(shell->GetTrailCode(), ARTILLERY_TRAIL_CODE);
    }
    EXPECT_NEAR(strike->GetDelay(), 4.0f, 1e-4);
    strike->Release();
}

} // namespace missile_families_test
