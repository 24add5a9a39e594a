// Beam weapons: the beam segments' probes and hits, the screen-space
// width, the laser cannons' rounds, pulse and queueing, the player's hits
// by teleported rounds, the gatling laser's barrel, the particle
// accelerator's charge cycle and the rail gun's shots and spiral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gameobjs/weapons/contact.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/laser_canon.h"
#include "gameobjs/weapons/particle_accelerator.h"
#include "gameobjs/weapons/rail_gun.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "tests/gameobjs/weapons/armed_unit.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/weapon_definition.h"
#include "util/random.h"

namespace beam_weapons_test {

namespace {

constexpr double STEP = 1.0 / 64;

class Beams : public Weapon_World {
protected:
    void TearDown() override
    {
        if (unit)
            unit->Release();
        Weapon_World::TearDown();
    }
    // A weapon of class W without a definition file, for a unit of the
    // player (user) or of the AI.
    template <class W>
    W *Make(bool user, float roundTime, int burst, int ammo)
    {
        unit = new Armed_Unit(user);
        W *w = new W(const_cast<char *>("no-such.wpn"), unit, nullptr);
        w->timeBetweenRounds = roundTime;
        w->burst = burst;
        w->burstInterval = 0.5f;
        w->SetAmmo(ammo);
        w->SetHitPoints(Damage_Set_Amount(w->GetHitPoints(), 100u));
        return unit->Arm(w);
    }
    // One frame of a weapon whose owner pulls (or not) the trigger.
    static void Step(CWeapon *w, bool trigger, double dt = STEP)
    {
        w->Trigger(trigger);
        w->Simulate(dt);
        w->PostSimulate(dt);
    }

    Armed_Unit *unit = nullptr;
};

} // namespace

// --- Segments ---------------------------------------------------------------------------

TEST(LaserSegments, TheBeamProbeIsClampedIntoThreeHundredAhead)
{
    const struct {
        double z, probe;
    } cases[] = {{10, 0}, {-450, -300}, {-120, -120}};
    for (const auto &c : cases) {
        CLaserWeapon *beam = new CLaserWeapon(nullptr, nullptr, nullptr, nullptr);
        beam->SetVelocity(0, 0, static_cast<float>(c.z));
        beam->Simulate(0.01);
        EXPECT_EQ(beam->Movement.p[2], c.probe) << c.z;
        beam->SetFakeDeath();
        beam->Simulate(0.01);
        EXPECT_EQ(beam->Movement.p[2], 0.0) << "a stopped beam probes nothing";
        beam->Release();
    }
}

TEST(LaserSegments, AHitEndsTheSegmentAndResetClearsItWithoutRevivingIt)
{
    CLaser *laser = new CLaser(nullptr, nullptr, nullptr);
    laser->Movement.p[2] = -0.5;
    EXPECT_EQ(laser->Quad_Count(), 0) << "shorter than a unit: nothing drawn";
    laser->Simulate(0.01);
    EXPECT_EQ(laser->Quad_Count(), 300);
    Entity_Class *struck = new Entity_Class(false);
    laser->Collided(struck);
    EXPECT_FALSE(laser->IsAlive());
    EXPECT_TRUE(laser->IsFackingDeath());
    EXPECT_EQ(laser->GetLastCollided(), struck);
    laser->Reset();
    EXPECT_FALSE(laser->IsFackingDeath());
    EXPECT_EQ(laser->GetLastCollided(), nullptr);
    EXPECT_FALSE(laser->IsAlive());
    struck->Release();
    laser->Release();
}

TEST(LaserSegments, TheScreenWidthCoversAtLeastTheMinimum)
{
    EXPECT_FLOAT_EQ(CalcLaserScreenSpace(500.0f, 100.0f, 1.0f, 1.0f), 1.0f) << "already wide enough";
    EXPECT_FLOAT_EQ(CalcLaserScreenSpace(500.0f, 100.0f, 0.1f, 1.0f), 0.2f);
    const uint8_t colour[4] = {1, 2, 3, 4};
    EXPECT_EQ(Laser_Colour(colour, 0xBE), 0xBE030201u);
}

// --- Laser cannons ---------------------------------------------------------------------------

// A beam reaching from behind the eye to 100 ahead, as drawn: the player's
// own in the cockpit is drawn as it is; seen from outside, like anyone
// else's, it is cut at the eye's plane and its far end widened to a pixel.
TEST(LaserSegments, ThePlayersBeamSeenFromOutsideIsCutAtTheEyeAndWidened)
{
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    Entity_Class *player = new Entity_Class(false), *other = new Entity_Class(false);
    Entity_Class *savedUser = Global_User_Entity;
    const bool savedOutside = OutsideView;
    Global_User_Entity = player;
    LASERPARAM look = {0.001f, nullptr, nullptr, {255, 0, 0, 255}};
    const struct {
        Entity_Class *owner;
        bool outside, cut;
    } cases[] = {{player, false, false}, {player, true, true}, {other, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.owner == player ? "player" : "other") << " outside " << c.outside);
        OutsideView = c.outside;
        Recording_Camera camera{buffer};
        CLaserWeapon *beam = new CLaserWeapon(nullptr, c.owner, &look, nullptr);
        beam->Movement.p[2] = -110.0;
        Matrix_3D_Class at;
        at.p[0] = 1.0;
        at.p[2] = 10.0;   // 10 behind the eye, which looks along -z
        beam->Submit_Display_Geometry(at, camera);
        ASSERT_EQ(camera.Polygons.size(), 1u);
        const std::vector<_D3DTLVERTEX> &v = camera.Polygons[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0].sz, c.cut ? 0.0f : 10.0f, 1e-4) << "the near end";
        EXPECT_NEAR(v[2].sz, -100.0f, 1e-4) << "the far end";
        const float farWidth = std::hypot(v[2].sx - v[3].sx, v[2].sy - v[3].sy);
        if (c.cut)
            EXPECT_GT(farWidth * std::fabs(camera.Xscale) / 100.0f, 1.5f) << "at least a pixel each side";
        else
            EXPECT_NEAR(farWidth, 0.002f, 1e-5) << "the beam's own width";
        beam->Release();
    }
    OutsideView = savedOutside;
    Global_User_Entity = savedUser;
    player->Release();
    other->Release();
    buffer->Release();
}

TEST_F(Beams, AnEmptyLaserNeverSwitchesItsBeamOnNorQueuesItself)
{
    CLaserCanon *w = Make<CLaserCanon>(false, 0.1f, 100, 0);
    for (int f = 0; f < 20; ++f)
        Step(w, true);
    EXPECT_FALSE(w->GetBeam()->IsOn());
    EXPECT_EQ(Count(beams), 0);
}

TEST_F(Beams, BetweenRoundsTheBeamIsOnButCarriesNoDamage)
{
    CLaserCanon *w = Make<CLaserCanon>(false, 0.25f, 1000, 50);
    EXPECT_NE(Damage_Kinds(w->GetHitPoints()) & DAMAGE_LASER, 0u);
    int rounds = 0, empty = 0;
    for (int f = 0; f < 64; ++f) {
        Step(w, true);
        EXPECT_TRUE(w->GetBeam()->IsOn());
        const DAMAGE_TYPE word = w->GetBeam()->GetHitPoints();
        EXPECT_NE(Damage_Kinds(word) & DAMAGE_LASER, 0u);
        if (Damage_Amount(word) == 0)
            ++empty;
        else
            ++rounds;
        // Each frame's damage word is set anew: clear it to see the next.
        w->GetBeam()->SetHitPoints(Damage_From_Word(0));
    }
    // A round every 17 steps of 1/64 s (the timer counts to 0.25 first).
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(empty, 61);
    EXPECT_EQ(w->GetAmmoLeft(), 47);
    EXPECT_EQ(Count(beams), 64) << "queued for drawing in every firing frame";
    EXPECT_TRUE(w->GetBeam()->IsAlive()) << "an AI's beam carries the hits itself";
    Step(w, false);
    EXPECT_FALSE(w->GetBeam()->IsOn());
    EXPECT_FALSE(w->GetBeam()->IsAlive());
}

TEST_F(Beams, AnAIBeamThatStruckNothingStartsAgainAtTheMuzzle)
{
    CLaserCanon *w = Make<CLaserCanon>(false, 0.25f, 1000, 50);
    Step(w, true);
    CLaserWeapon *beam = w->GetBeam();
    ASSERT_TRUE(beam->IsAlive());
    const Vector_3D_Class muzzle = w->GetFiringMatrix().Position();
    // Drawing moves a living beam along its probe; it struck nothing.
    beam->Transform.p[2] = muzzle.z - 900;
    for (int f = 0; f < 20; ++f) {
        Step(w, true);
        ASSERT_TRUE(beam->IsAlive());
        EXPECT_NEAR((beam->Transform.Position() - muzzle).Mag(), 0.0, 1e-9) << "frame " << f;
        beam->Transform.p[2] -= 300;
    }
}

TEST_F(Beams, AnAIBeamThatStruckAndThenMissedStillProbesAhead)
{
    CLaserCanon *w = Make<CLaserCanon>(false, 0.25f, 1000, 50);
    Step(w, true);
    CLaserWeapon *beam = w->GetBeam();
    ASSERT_TRUE(beam->IsAlive());
    beam->SetVelocity(0, 0, static_cast<float>(-LASER_PROBE_LENGTH));
    // A strike: the part test flags the contact, the solver ends the segment.
    Entity_Class *struck = new Entity_Class(false);
    beam->Collided_Flag = 1;
    beam->Collided(struck);
    ASSERT_FALSE(beam->IsAlive());
    // The frames after it: revived at the muzzle, the beam sweeps past
    // everything (the torso still turning onto the target).
    for (int f = 0; f < 5; ++f) {
        Step(w, true);
        ASSERT_TRUE(beam->IsAlive()) << "frame " << f;
        beam->Simulate(STEP);
        EXPECT_EQ(beam->Movement.p[2], -LASER_PROBE_LENGTH) << "frame " << f;
        beam->PostSimulate(STEP);
        EXPECT_FALSE(beam->IsFackingDeath()) << "frame " << f;
    }
    struck->Release();
}

TEST_F(Beams, APlayersHitIsATeleportedRoundAtTheAimPoint)
{
    CLaserCanon *w = Make<CLaserCanon>(true, 0.0f, 1000, 10);
    w->SetActiveTarget(Vector_3D_Class(0, 0, -50));
    Step(w, true);
    const std::vector<CTeleportedBullet *> rounds = Projectiles<CTeleportedBullet>();
    ASSERT_EQ(rounds.size(), 1u);
    const Vector_3D_Class hit = rounds[0]->GetHitPoint();
    EXPECT_NEAR(hit.z, -49.95, 1e-6);
    EXPECT_NEAR(rounds[0]->Movement.p[2], -60.0, 1e-9) << "10 units behind the eye";
    EXPECT_NE(Damage_Kinds(rounds[0]->GetHitPoints()) & DAMAGE_LASER, 0u);
    EXPECT_EQ(w->GetAmmoLeft(), 9);
    EXPECT_FALSE(w->GetBeam()->IsAlive()) << "the drawn beam hits nothing";
}

TEST_F(Beams, ThePulseSwingsTheFourthColourByteOverAFifthOfASecond)
{
    CLaserCanon *w = Make<CLaserCanon>(false, 1.0f, 1000, 50);
    std::vector<int> bytes;
    for (int f = 0; f < 80; ++f) {
        Step(w, true, 0.005);
        bytes.push_back(w->GetBeamDescription().colour[3]);
    }
    EXPECT_GE(*std::min_element(bytes.begin(), bytes.end()), 168);
    EXPECT_LE(*std::max_element(bytes.begin(), bytes.end()), 232);
    EXPECT_GT(*std::max_element(bytes.begin(), bytes.end()) - *std::min_element(bytes.begin(), bytes.end()), 50);
    for (int f = 0; f + 40 < 80; ++f)
        EXPECT_NEAR(bytes[f], bytes[f + 40], 1) << "period 0.2 s at frame " << f;
}

TEST_F(Beams, TheWidthsAndColoursOfTheCannons)
{
    CHeavyLaserCanon *heavy = Make<CHeavyLaserCanon>(false, 1, 1, 1);
    EXPECT_EQ(heavy->GetBeamDescription().colour[2], 230);
    EXPECT_EQ(heavy->GetBeamDescription().colour[3], 255);
    EXPECT_EQ(heavy->GetFlashIndex(), 4);
    CSniperLaserCanon *sniper = unit->Arm(new CSniperLaserCanon(const_cast<char *>("no-such.wpn"), unit, nullptr));
    EXPECT_EQ(sniper->GetBeamDescription().colour[0], 230);
    EXPECT_FLOAT_EQ(sniper->GetBeamDescription().width, heavy->GetBeamDescription().width * 2 / 3);
}

namespace {

class Gatling : public Beams {
protected:
    void SetUp() override
    {
        Beams::SetUp();
        folder.reset(new Weapon_Model_Folder);
        // The gatling laser's own model, with its "zrt" barrel.
        const std::string model = Weapon_Model_Folder::Read("objects/wglcm.m");
        ASSERT_FALSE(model.empty()) << "the build's data tree has no gatling laser model";
        folder->Dir.write("barrel.m", model);
    }
    void TearDown() override
    {
        Beams::TearDown();
        folder.reset();
    }
    std::unique_ptr<Weapon_Model_Folder> folder;
};

} // namespace

TEST_F(Gatling, FiresOnlyOnceItsBarrelSpinsAtFullSpeed)
{
    Weapon_Definition d;
    d.geometry = "barrel.m";
    d.pof = "POF";
    d.next_round_time = 0;
    d.burst = 1000;
    d.damages = 5;
    const std::string path = folder->Dir.write("gatling.wpn", Write_Weapon_Text(d));
    unit = new Armed_Unit(true);
    CGatlingLaser *w = unit->Arm(new CGatlingLaser(const_cast<char *>(path.c_str()), unit, nullptr));
    ASSERT_NE(w->GetBarrel(), nullptr);
    w->SetAmmo(1000);
    int first = 0;
    for (int f = 1; f <= 200 && !first; ++f) {
        Step(w, true, 0.001);
        if (w->GetBulletCount() > 0)
            first = f;
    }
    // From idle (50 degrees per second) at 7200 per second squared: 1080
    // after (1080 - 50) / 7200 = 0.143 s.
    EXPECT_EQ(first, 144);
    EXPECT_EQ(w->GetSpinning().speed, 1080.0);
    EXPECT_FLOAT_EQ(w->FiringTime(0), w->CWeapon::FiringTime(0) + 0.5f);
}

// --- Particle accelerator ------------------------------------------------------------------------

TEST_F(Beams, TheAcceleratorHitsOnceAndUsesOneRoundPerBurst)
{
    CParticleAccelerator *w = Make<CParticleAccelerator>(false, 0.0f, 5, 10);
    w->SetBurstAmount(3);
    EXPECT_EQ(w->GetBurstAmount(), 0) << "the charge count is not set from outside";
    for (int f = 0; f < 4; ++f) {
        Step(w, true);
        EXPECT_TRUE(Projectiles<CHaywirePoint>().empty()) << "charging, step " << f;
        EXPECT_EQ(w->GetChargeState(), CParticleAccelerator::CHARGE_CHARGING);
    }
    EXPECT_FLOAT_EQ(w->ChargeTime(), 1.0f);
    Step(w, true);
    EXPECT_EQ(Projectiles<CHaywirePoint>().size(), 1u);
    EXPECT_EQ(w->GetAmmoLeft(), 9);
    EXPECT_EQ(w->GetChargeState(), CParticleAccelerator::CHARGE_DISCHARGED);
    // The pause, then a second burst.
    for (int f = 0; f < 80; ++f)
        Step(w, true);
    EXPECT_EQ(w->GetAmmoLeft(), 10 - static_cast<int>(Projectiles<CHaywirePoint>().size()));
    EXPECT_GE(w->GetBeamLength(), -300.0f);
}

// A burst of one round has nothing to charge: the accelerator's charge
// (which its sphere and tube are drawn by) is full in every frame, never a
// division by nothing, and each round is a hit.
TEST_F(Beams, AnAcceleratorWithABurstOfOneIsChargedFromTheStart)
{
    CParticleAccelerator *w = Make<CParticleAccelerator>(false, 4 * STEP, 1, 10);
    ASSERT_FLOAT_EQ(w->ChargeTime(), 1.0f);
    for (int f = 0; f < 120; ++f) {
        Step(w, true);
        ASSERT_FLOAT_EQ(w->ChargeTime(), 1.0f) << "frame " << f;
    }
    EXPECT_GE(Projectiles<CHaywirePoint>().size(), 2u);
    EXPECT_EQ(w->GetAmmoLeft(), 10 - static_cast<int>(Projectiles<CHaywirePoint>().size()));
}

// While it charges, the sphere's bolts are drawn only up to the charge:
// each is cut at that fraction of its curve (its tip, where its spark
// goes, is the curve's point there), so the sphere grows out of the
// muzzle; the bolt itself stays whole for the next frame.
TEST_F(Beams, TheChargingSpheresBoltsAreDrawnUpToTheCharge)
{
    CParticleAccelerator *w = Make<CParticleAccelerator>(false, 0.0f, 5, 10);
    for (int f = 0; f < 4; ++f)
        Step(w, true);
    ASSERT_EQ(w->GetChargeState(), CParticleAccelerator::CHARGE_CHARGING);
    int live = -1;
    for (int i = 0; i < CParticleAccelerator::BOLTS && live < 0; ++i)
        if (w->GetBolt(i).alive)
            live = i;
    ASSERT_GE(live, 0) << "the charge made the sphere's bolts";
    ROTATE_BOLT &bolt = const_cast<ROTATE_BOLT &>(w->GetBolt(live));
    BezierCurveFast whole;
    std::copy(std::begin(bolt.curve.m_Points), std::end(bolt.curve.m_Points), whole.m_Points);
    Camera_Class camera;
    Matrix_3D_Class m;
    for (float c : {0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(c);
        const Vector_3D_Class tip = w->Submit_Charging_Bolt(bolt, c, 1.0f - c, m, camera);
        EXPECT_NEAR((tip - whole.Q(c)).Mag(), 0.0, 1e-9);
        for (int k = 0; k < BezierCurve::POINTS; ++k)
            EXPECT_EQ((bolt.curve.m_Points[k] - whole.m_Points[k]).Mag(), 0.0) << k;
    }
    EXPECT_GT((whole.m_Points[3] - whole.m_Points[0]).Mag(), 0.0) << "a bolt of some length";
}

TEST_F(Beams, ReleasingTheTriggerAFrameEarlyLosesTheCharge)
{
    CParticleAccelerator *w = Make<CParticleAccelerator>(false, 0.0f, 5, 10);
    for (int f = 0; f < 4; ++f)
        Step(w, true);
    Step(w, false);
    EXPECT_TRUE(Projectiles<CHaywirePoint>().empty());
    EXPECT_EQ(w->GetAmmoLeft(), 10);
    EXPECT_EQ(w->GetBurstAmount(), 0);
    Step(w, true);
    EXPECT_EQ(w->GetBurstAmount(), 1) << "the next pull starts from nothing";
}

// --- Rail gun -----------------------------------------------------------------------------------------

TEST(RailSpiral, TheSpiralRunsFromOneToTwoHundred)
{
    EXPECT_EQ(Rail_Spiral_Length(Vector_3D_Class(0, 0, -500)), 200.0f);
    EXPECT_EQ(Rail_Spiral_Length(Vector_3D_Class(0, 0, 5)), 1.0f);
    EXPECT_EQ(Rail_Spiral_Length(Vector_3D_Class(0, 0, -80)), 80.0f);
}

TEST_F(Beams, AnAIRailGunNeverRunsOutAndAPlayersLosesARoundPerShot)
{
    CRailGun *ai = Make<CRailGun>(false, 0.0f, 1000, 3);
    ASSERT_NE(ai->GetAIShot(), nullptr);
    ai->SetActiveTarget(Vector_3D_Class(0, 0, -500));
    for (int f = 0; f < 10; ++f)
        Step(ai, true);
    EXPECT_EQ(ai->GetAmmoLeft(), 3);
    EXPECT_EQ(ai->GetBulletCount(), 10);
    EXPECT_EQ(ai->GetBeamEnd().z, -500.0) << "the AI's shot ends at its aim point";
    unit->Release();
    unit = nullptr;
    Empty(beams);

    CRailGun *player = Make<CRailGun>(true, 0.0f, 1000, 3);
    EXPECT_EQ(player->GetAIShot(), nullptr);
    for (int f = 0; f < 10; ++f)
        Step(player, true);
    EXPECT_EQ(player->GetAmmoLeft(), 0);
    EXPECT_EQ(Projectiles<CTeleportedBullet>().size(), 3u);
    EXPECT_EQ(Count(beams), 3) << "queued only in the frames it shot";
}

// The rail gun's flash is the axial triangle alone, in the muzzle texture's
// third or fourth quarter as one draw of the game's generator falls (bit 15
// set: the third).
TEST_F(Beams, ARailGunsFlashIsTheAxialTriangleInOneOfTwoTextureSets)
{
    const uint32_t saved = RND;
    bool seen[2] = {false, false};
    for (uint32_t k = 1; k < 40 && !(seen[0] && seen[1]); ++k) {
        const uint32_t state = k * 2654435761u;
        RND = state;
        const bool third = (static_cast<unsigned>(Random()) & 0x8000u) != 0;
        RND = state;
        Armed_Unit *owner = new Armed_Unit(false);
        CRailGun *gun = new CRailGun(const_cast<char *>("no-such.wpn"), owner, nullptr);
        EXPECT_EQ(gun->GetMuzzleFlash().shapes, MUZZLE_AXIAL);
        EXPECT_EQ(gun->GetMuzzleFlash().uv, Muzzle_UV_Sets[third ? 2 : 3].uv) << state;
        seen[third] = true;
        gun->Release();
        owner->Release();
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    RND = saved;
}

TEST_F(Beams, ARailGunFiresOnlyWhenARoundIsReady)
{
    CRailGun *w = Make<CRailGun>(true, 0.25f, 1000, 10);
    for (int f = 0; f < 64; ++f)
        Step(w, true);
    EXPECT_EQ(w->GetAmmoLeft(), 7);
    EXPECT_EQ(Count(beams), 3);
}

} // namespace beam_weapons_test
