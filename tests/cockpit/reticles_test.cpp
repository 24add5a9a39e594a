// The reticles: the targeting reticle's target tables, the locks of guided
// missiles and mortars, and the reticle manager's aiming and "LA" packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "cockpit/input_binding.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/aim_beam.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "math3d/vibration.h"
#include "render/graphbuf.h"
#include "render/mesh.h"
#include "tests/support/recording_camera.h"
#include "tests/support/test_folders.h"
#include "util/mesh_cache.h"

namespace reticles_test {

namespace {

// A unit with a rack of bare weapons; the first is selected.
class Gunner : public Entity_Class {
public:
    explicit Gunner(bool player) : Entity_Class(player) { weaponRack = new CWeapon *[WEAPON_RACK_SLOTS](); }
    ~Gunner() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    // Takes the rack's reference to the weapon and selects it.
    void Rack(CWeapon *w)
    {
        weaponRack[weaponAmount++] = w;
        activeWeapon = 1;
    }
    CWeapon *Arm(uint16_t reticle, float range)
    {
        char name[] = "fists";
        CWeapon *w = new CWeapon(name);
        w->reticleType = reticle;
        w->maxRange = range;
        weaponRack[weaponAmount++] = w;
        activeWeapon = 1;
        return w;
    }
    void SetManoeuvrability(int m) { manoeuvrability = m; }
    // The weapon below `mount`, then onto its own aiming joint there, as a
    // gear holds its hand weapon; the mount keeps the chain.
    void Hold(CWeapon *w, Hierarchy_Object_Class *mount)
    {
        Part_Hang_Under(mount, w);
        w->mountPart = mount;
        Hang_On_Join(w);
    }
};

// A unit at (x, y, z), detected by side 1, of the given side.
Entity_Class *Contact(int side, double x, double y, double z)
{
    Entity_Class *u = new Entity_Class(false);
    u->SetSide(side);
    u->Get_Transform()->p[0] = x;
    u->Get_Transform()->p[1] = y;
    u->Get_Transform()->p[2] = z;
    u->SetWorldSphere(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1);
    Set_Detected_By(u, 1, true);
    return u;
}

// Bindings pressed for one update each.
struct Controls {
    CInputBinding cycle{"Target Cycle"}, previous{"Previous Target"}, nearest{"Nearest Enemy"},
        friendly{"Target Friendly"};
    Controls()
    {
        gamectrlTargetCycle = &cycle;
        gamectrlPrevTarget = &previous;
        gamectrlNearEnemy = &nearest;
        gamectrlTargetFriend = &friendly;
    }
    ~Controls() { gamectrlTargetCycle = gamectrlPrevTarget = gamectrlNearEnemy = gamectrlTargetFriend = nullptr; }
    void Press(CTargetingReticle *r, CInputBinding &b)
    {
        b.setValue(1);
        r->UpdateControl();
        b.setValue(0);
    }
};

struct Targeting_Fixture : testing::Test {
    void SetUp() override
    {
        owner = new Entity_Class(true);
        owner->SetSide(1);
    }
    void TearDown() override
    {
        if (reticle)
            reticle->Release();
        for (Entity_Class *u : units)
            u->Release();
        owner->Release();
    }
    void Fill(RADAR_TARGET_HEAP &heap, std::vector<RADAR_TARGET> &records, int side, int n)
    {
        records.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            units.push_back(Contact(side, 10 * i, 0, -20));
            records[static_cast<size_t>(i)] = RADAR_TARGET{units.back(), 0, 0};
            heap.Push(&records[static_cast<size_t>(i)], 100.0 - i);   // array order is push order
        }
    }
    void Make()
    {
        reticle = new CTargetingReticle(nullptr, nullptr, owner, &friends, &enemies, &bits, 640, 480);
    }
    Entity_Class *owner = nullptr;
    RADAR_TARGET_HEAP friends{16, 1e30}, enemies{16, 1e30};
    std::vector<RADAR_TARGET> friendRecords, enemyRecords;
    std::vector<Entity_Class *> units;
    FIRECONTROL bits = 0x2F7F;
    CTargetingReticle *reticle = nullptr;
    Controls controls;
};

TEST_F(Targeting_Fixture, TargetCycleRunsDownTheListAndWraps)
{
    Fill(enemies, enemyRecords, 2, 3);
    Make();
    const int expected[] = {2, 1, 0, 2};
    for (int index : expected) {
        controls.Press(reticle, controls.cycle);
        EXPECT_EQ(reticle->GetIndex(), index);
        EXPECT_EQ(reticle->GetTargetEntity(), enemies.Data(index)->unit);
    }
    EXPECT_TRUE(reticle->GetTargetEntity()->Game_Flags & UNIT_FLAG_TARGETED);
    EXPECT_FALSE(enemies.Data(1)->unit->Game_Flags & UNIT_FLAG_TARGETED) << "dropped targets lose the mark";
}

TEST_F(Targeting_Fixture, PreviousTargetRunsUpTheList)
{
    Fill(enemies, enemyRecords, 2, 3);
    Make();
    for (int index : {1, 2, 0}) {
        controls.Press(reticle, controls.previous);
        EXPECT_EQ(reticle->GetIndex(), index);
    }
}

TEST_F(Targeting_Fixture, PreviousTargetWithOneEnemySelectsIt)
{
    Fill(enemies, enemyRecords, 2, 1);
    Make();
    controls.Press(reticle, controls.previous);
    EXPECT_EQ(reticle->GetIndex(), 0);
}

TEST_F(Targeting_Fixture, NearestEnemyAndFriendlySwitchLists)
{
    Fill(friends, friendRecords, 1, 2);
    Make();
    controls.Press(reticle, controls.nearest);
    EXPECT_EQ(reticle->GetTargetEntity(), nullptr) << "no fall-back to the friendly list";
    controls.Press(reticle, controls.friendly);
    EXPECT_EQ(reticle->GetTargetEntity(), friends.Data(0)->unit);
    EXPECT_FALSE(reticle->IsCyclingEnemies());
    EXPECT_EQ(reticle->Relation_Color(reticle->GetTargetEntity()), 0x00FF00u) << "a friend is green";
}

TEST_F(Targeting_Fixture, AJammedRadarDropsTheTarget)
{
    Fill(enemies, enemyRecords, 2, 2);
    Make();
    controls.Press(reticle, controls.nearest);
    ASSERT_NE(reticle->GetTargetEntity(), nullptr);
    owner->FitSensorControl(new CSensorControl(owner, 0, nullptr, nullptr));
    owner->GetSensorControlPanel()->SetRadar(nullptr);   // no radar reads as jammed
    reticle->UpdateControl();
    EXPECT_EQ(reticle->GetTargetEntity(), nullptr);
    EXPECT_EQ(reticle->GetIndex(), -1);
}

TEST_F(Targeting_Fixture, AnUndetectedTargetGivesWayToTheListsFirst)
{
    Fill(enemies, enemyRecords, 2, 2);
    Make();
    controls.Press(reticle, controls.cycle);
    Entity_Class *lost = reticle->GetTargetEntity();
    ASSERT_EQ(lost, enemies.Data(1)->unit);
    Set_Detected_By(lost, 1, false);
    Matrix_3D_Class frame;
    reticle->Simulate(frame, 0.1);
    EXPECT_EQ(reticle->GetTargetEntity(), enemies.Data(0)->unit);
    EXPECT_EQ(reticle->GetIndex(), 0);
    EXPECT_EQ(Detection_Counter(enemies.Data(0)->unit, 1), DETECTION_COUNTER_FULL);
    EXPECT_FALSE(lost->Game_Flags & UNIT_FLAG_TARGETED);
}

TEST(AimBeam, RecordsWhatItHitsAndIsFiredAgainByItsReticle)
{
    Entity_Class *owner = new Entity_Class(true);
    CReticle *reticle = new CReticle(nullptr, nullptr, owner);
    CAimBeam *beam = reticle->GetBeam();
    ASSERT_NE(beam, nullptr);
    EXPECT_FALSE(beam->IsAlive()) << "made dead: the first update fires it";
    Matrix_3D_Class aim;
    aim.p[0] = 3;
    reticle->Simulate(aim, 0.02);
    EXPECT_TRUE(beam->IsAlive());
    EXPECT_DOUBLE_EQ(beam->GetOrigin().x, 3);
    EXPECT_DOUBLE_EQ(beam->GetVelocity().z, -1000);
    EXPECT_DOUBLE_EQ(beam->Get_Movement()->p[2], -20) << "1000 m/s along the aim";

    Entity_Class *unit = new Entity_Class(false);
    beam->Collided(unit);
    EXPECT_FALSE(beam->IsAlive()) << "it dies where it hits";
    EXPECT_EQ(beam->GetHitObject(), unit);
    reticle->Simulate(aim, 0.02);
    EXPECT_TRUE(beam->IsAlive()) << "and flies again";
    EXPECT_EQ(beam->GetHitObject(), unit) << "the last hit stays named";
    beam->Collided(nullptr);
    EXPECT_EQ(beam->GetHitObject(), nullptr) << "the ground";

    reticle->Simulate(aim, 0.02);
    reticle->SetBeamActive(false);
    reticle->Simulate(aim, 0.02);
    EXPECT_FALSE(beam->IsAlive()) << "switched off";
    reticle->Release();
    unit->Release();
    owner->Release();
}

TEST_F(Targeting_Fixture, TargetAtReticleTakesTheUnitTheBeamHit)
{
    Make();
    CReticle *standard = new CReticle(nullptr, nullptr, owner);
    reticle->SetBeam(standard->GetBeam());
    Entity_Class *seen = Contact(2, 0, 0, -30);
    Set_Detected_By(seen, 1, false);
    Object_List world;
    world.Append(seen);
    Global_Entity_List = &world;
    CInputBinding at("Target At Reticle");
    gamectrlDropMarker = &at;
    at.setValue(1);
    reticle->UpdateControl();
    EXPECT_EQ(reticle->GetTargetEntity(), nullptr) << "the beam has hit nothing yet";
    Matrix_3D_Class aim;
    standard->Simulate(aim, 0.02);
    standard->GetBeam()->Collided(seen);
    reticle->UpdateControl();
    EXPECT_EQ(reticle->GetTargetEntity(), seen);
    EXPECT_TRUE(Detected_By(seen, 1));
    EXPECT_EQ(Detection_Counter(seen, 1), DETECTION_COUNTER_FULL);
    gamectrlDropMarker = nullptr;
    Global_Entity_List = nullptr;
    reticle->Release();
    reticle = nullptr;
    standard->Release();
    seen->Release();
}

// --- Locks -----------------------------------------------------------------------

struct Lock_Fixture : Targeting_Fixture {
    void SetUp() override
    {
        Targeting_Fixture::SetUp();
        Set_Active_Radar(owner, true);
        Make();
    }
    void TearDown() override
    {
        if (lock)
            lock->Release();
        Targeting_Fixture::TearDown();
    }
    // A target straight ahead, then seen at an angle whose cosine is c.
    Entity_Class *Target_At_Cosine(double c)
    {
        const double s = std::sqrt(1 - c * c);
        units.push_back(Contact(2, -100 * s, 0, -100 * c));
        reticle->SetTargetEntity(units.back());
        return units.back();
    }
    template <class Kind> void Build()
    {
        lock = new Kind(nullptr, nullptr, owner, &bits, 640, 480);
        lock->AttachTargeting(reticle);
    }
    CLockingReticle *lock = nullptr;
    Matrix_3D_Class aim;
};

TEST_F(Lock_Fixture, AMissileLockHoldsInsideTheConeAndIsLostOutside)
{
    Build<CLockingReticle>();
    Target_At_Cosine(0.9651);
    for (int i = 0; i < 200 && !lock->IsLocked(); ++i)
        lock->Simulate(aim, 0.05);
    EXPECT_TRUE(lock->IsLocked());
    EXPECT_TRUE(lock->IsTracking());
    Target_At_Cosine(0.9649);
    lock->Simulate(aim, 0.05);
    EXPECT_FALSE(lock->IsLocked()) << "a new target restarts, outside the cone it is lost";
    EXPECT_FALSE(lock->IsTracking());
}

TEST_F(Lock_Fixture, RadarOffDropsTheLock)
{
    Build<CLockingReticle>();
    Target_At_Cosine(1.0);
    for (int i = 0; i < 200 && !lock->IsLocked(); ++i)
        lock->Simulate(aim, 0.05);
    ASSERT_TRUE(lock->IsLocked());
    Set_Active_Radar(owner, false);
    lock->Simulate(aim, 0.05);
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_EQ(lock->GetTargetEntity(), nullptr);
}

TEST_F(Lock_Fixture, WithoutTheLockingAbilityNothingLocks)
{
    bits &= ~static_cast<uint32_t>(FIRECONTROL_LOCKING);
    Build<CLockingReticle>();
    Target_At_Cosine(1.0);
    for (int i = 0; i < 50; ++i)
        lock->Simulate(aim, 0.05);
    EXPECT_FALSE(lock->IsLocked());
}

TEST_F(Lock_Fixture, AMortarLocksOnTheFirstUpdatePastOneAndAHalfSeconds)
{
    Build<CMortarLockingReticle>();
    Target_At_Cosine(1.0);
    for (int i = 0; i < 3; ++i) {
        lock->Simulate(aim, 0.5);
        EXPECT_FALSE(lock->IsLocked()) << "update " << i;
    }
    EXPECT_DOUBLE_EQ(lock->GetTimer(), 1.5);
    lock->Simulate(aim, 0.5);
    EXPECT_TRUE(lock->IsLocked());
}

// No beam flies from a mortar's reticle: it stands on the aim where the
// selected mortar's range ends.
TEST(Mortar_Reticle, ItsBeamStandsOnTheAimAtTheWeaponsRange)
{
    Gunner *owner = new Gunner(true);
    owner->Arm(RETICLE_STANDARD, 250);
    uint32_t bits = FIRECONTROL_LOCKING;
    CMortarLockingReticle *mortar = new CMortarLockingReticle(nullptr, nullptr, owner, &bits, 640, 480);
    Matrix_3D_Class aim(0.0, 0.5, 0.0, Vector_3D_Class(5, 2, -3));
    mortar->Simulate(aim, 0.05);
    const Vector_3D_Class at = mortar->GetBeam()->Get_Transform()->Position();
    const Vector_3D_Class expected = aim.Position() - 250.0 * aim.Row(2);
    EXPECT_NEAR((at - expected).Mag(), 0.0, 1e-6) << "250 m ahead along the aim";
    EXPECT_FALSE(mortar->GetBeam()->IsAlive()) << "never fired";
    EXPECT_EQ(mortar->GetAimFrame().Position().x, 5.0);
    mortar->Release();
    owner->Release();
}

// What lies straight under the sight, where the aiming beam's flight ends.
enum Cover { UNIT, GROUND, NOTHING };

// Ends the beam's flight on `unit` (UNIT), on the ground `distance` ahead
// of a unit at the origin looking along minus z (GROUND), or past its
// reach (NOTHING).
void End_Flight(CAimBeam *beam, Cover cover, double distance, Entity_Class *unit)
{
    if (cover == GROUND)
        beam->Get_Transform()->p[2] = -distance;
    if (cover == NOTHING)
        beam->IsOutOfRange(0.05);
    else
        beam->Collided(unit);
}

// --- The reticle manager ---------------------------------------------------------------

struct Manager_Fixture : testing::Test {
    void SetUp() override
    {
        player = new Gunner(true);
        // Object id and network id differ: the aim names units by object id.
        player->SetNetworkId(0x0077);
        player->ForceObjectId(0x1234);
        weapon = player->Arm(RETICLE_STANDARD, 100);
    }
    void TearDown() override
    {
        gamectrlTargetReticleX = gamectrlTargetReticleY = gamectrlCenterTorso = nullptr;
        if (manager)
            manager->Release();
        player->Release();
    }
    void Make()
    {
        manager = new CReticleManager(player, nullptr, 640, 480, nullptr, false, &bits);
    }
    Gunner *player = nullptr;
    CWeapon *weapon = nullptr;
    FIRECONTROL bits = 0x2F7F;
    CReticleManager *manager = nullptr;
};

TEST_F(Manager_Fixture, MouseAimAccumulatesAndStopsAtTheEdges)
{
    Make();
    CInputBinding x("Target ReticleX"), y("Target ReticleY"), center("Center Torso");
    CInputControl *mouse = new CInputControl("Mouse X", 3, 0);
    x.bindControl(nullptr, mouse);
    mouse->Release();
    gamectrlTargetReticleX = &x;
    gamectrlTargetReticleY = &y;
    gamectrlCenterTorso = &center;
    x.setValue(0.4f);
    for (int i = 0; i < 4; ++i)
        manager->UpdateControl();
    EXPECT_FLOAT_EQ(manager->GetAimX(), 1.0f);
    float yaw = 0, pitch = 0;
    manager->GetCurrentReticle()->GetOffset(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 30.0f);
    center.setValue(1);
    manager->UpdateControl();
    EXPECT_FLOAT_EQ(manager->GetAimX(), 0.0f);
    EXPECT_FLOAT_EQ(manager->GetAimY(), 0.0f);
}

TEST_F(Manager_Fixture, JoystickAimFollowsTheCubeOfTheDifference)
{
    Make();
    CInputBinding x("Target ReticleX");
    CInputControl *stick = new CInputControl("Stick X", 5, 0);
    x.bindControl(nullptr, stick);
    stick->Release();
    x.setSensitivity(1);
    gamectrlTargetReticleX = &x;
    x.setValue(1);
    manager->UpdateControl();
    EXPECT_FLOAT_EQ(manager->GetAimX(), 1.0f) << "full deflection: 1 x 10^3 x 0.001";
    x.setValue(0.9f);
    manager->UpdateControl();
    EXPECT_NEAR(manager->GetAimX(), 1.0f - 0.001f, 1e-5f) << "(-0.1 x 10)^3 x 0.001";
}

// The laser designator: a green beam kept out of the world, drawn while
// "Laser Targeting" is held, its alpha following the saw pulse, its end at
// the aimed point, which joins the ring of laser target points.
TEST_F(Manager_Fixture, TheDesignatorMarksTheAimedPointWhileTheLaserIsHeld)
{
    Make();
    EXPECT_EQ(manager->GetDesignatorBeam(), nullptr) << "none fitted";
    manager->Release();
    manager = new CReticleManager(player, nullptr, 640, 480, nullptr, true, &bits);
    CLaserWeapon *beam = manager->GetDesignatorBeam();
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(beam->IsFackingDeath());
    const LASERPARAM *look = manager->GetDesignatorLook();
    EXPECT_FLOAT_EQ(look->width, 0.05f);
    EXPECT_EQ(look->colour[1], 128);
    EXPECT_EQ(look->colour[3], 0);
    CVibration *pulse = manager->GetDesignatorPulse(), *wobble = manager->GetDesignatorWobble();
    ASSERT_NE(pulse, nullptr);
    ASSERT_NE(wobble, nullptr);
    EXPECT_DOUBLE_EQ(pulse->GetPeriod(), 0.2);
    EXPECT_DOUBLE_EQ(pulse->GetCenter(), 200);
    EXPECT_DOUBLE_EQ(wobble->GetPeriod(), 5);
    EXPECT_DOUBLE_EQ(wobble->GetAmplitude(), 50);
    EXPECT_FALSE(pulse->Started());

    double points[4][3] = {};
    World_Array_List ring{0, 0, 4, false, 0, points};
    Global_LaserTargetList = &ring;
    CInputBinding laser("Laser Targeting");
    gamectrlLaserTarget = &laser;
    player->Get_Transform()->p[2] = 7;
    Matrix_3D_Class aim = *player->Get_Transform();
    manager->UpdateControl();
    manager->Simulate(aim, 0.05);
    manager->PostSimulate(aim, 0.05);
    EXPECT_FALSE(manager->IsLaserOn());
    EXPECT_EQ(ring.count, 0) << "nothing marked without the laser";
    EXPECT_EQ(look->colour[3], 0);

    laser.setValue(1);
    manager->UpdateControl();
    EXPECT_TRUE(manager->IsLaserOn());
    manager->Simulate(aim, 0.05);
    // The aiming beam meets the ground 40 m ahead.
    CAimBeam *probe = manager->GetCurrentReticle()->GetBeam();
    probe->Get_Transform()->p[2] = 7 - 40;
    probe->Collided(nullptr);
    manager->PostSimulate(aim, 0.05);
    EXPECT_TRUE(pulse->Started());
    EXPECT_EQ(look->colour[3], 168) << "the saw's first value: 200 - 32";
    EXPECT_NEAR(beam->Get_Transform()->p[2], -33.0, 1e-4) << "the designator ends where the aim meets the ground";
    EXPECT_EQ(ring.count, 1);
    EXPECT_NEAR(points[0][2], -33.0, 1e-4);
    manager->PostSimulate(aim, 0.05);
    EXPECT_GT(look->colour[3], 168) << "the pulse rises over its period";
    EXPECT_EQ(ring.count, 2);

    gamectrlLaserTarget = nullptr;
    Global_LaserTargetList = nullptr;
}

// The aimed point is what the aiming beam ends on: a unit or the ground
// within the weapon's reach is in range, beyond it not; with nothing under
// the aim the beam flies out to its own reach (500 m). The selected target
// plays no part, whether it lies farther along the aim but off it, or
// behind the unit, unless the sight lies on it or leads it: then it is
// the aimed point where the beam's last flight (fired a moment ago) struck
// no unit, whether it ended on the ground past it or short of it, or in
// the sky.
TEST_F(Manager_Fixture, TheAimedPointIsInRangeOnlyWithinTheWeaponsReach)
{
    Make();
    CTargetingReticle *targeting = new CTargetingReticle(nullptr, nullptr, player, nullptr, nullptr, &bits, 640, 480);
    manager->SetTargetingReticle(targeting);
    Matrix_3D_Class aim = *player->Get_Transform();
    // LED_AT_30: 2 m beside the aim at 30 m, as a sight leading it lies.
    enum Targeted { NONE, OFF_AIM_FARTHER, BEHIND, UNDER_SIGHT_AT_30, LED_AT_30 };
    struct {
        Cover cover;
        double distance;
        float range;
        Targeted targeted;
        bool inRange;
    } cases[] = {{UNIT, 30, 100, NONE, true},           {UNIT, 80, 50, NONE, false},
                 {GROUND, 40, 50, NONE, true},          {GROUND, 60, 50, NONE, false},
                 {NOTHING, 0, 100, NONE, false},        {NOTHING, 0, 600, NONE, true},
                 {GROUND, 40, 50, OFF_AIM_FARTHER, true}, {UNIT, 30, 50, OFF_AIM_FARTHER, true},
                 {NOTHING, 0, 100, BEHIND, false},      {GROUND, 60, 50, BEHIND, false},
                 {NOTHING, 0, 50, UNDER_SIGHT_AT_30, true}, {GROUND, 60, 50, UNDER_SIGHT_AT_30, true},
                 {GROUND, 20, 25, UNDER_SIGHT_AT_30, false}, {NOTHING, 0, 50, LED_AT_30, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "cover " << c.cover << " at " << c.distance << ", range " << c.range
                                        << ", target " << c.targeted);
        Entity_Class *target = c.targeted == OFF_AIM_FARTHER     ? Contact(2, 25, 0, -90)
                               : c.targeted == BEHIND            ? Contact(2, 0, 0, 30)
                               : c.targeted == UNDER_SIGHT_AT_30 ? Contact(2, 0, 0, -30)
                               : c.targeted == LED_AT_30         ? Contact(2, 2, 0, -30)
                                                                 : nullptr;
        targeting->SetTargetEntity(target);
        weapon->maxRange = c.range;
        manager->Simulate(aim, 0.05);
        CAimBeam *beam = manager->GetCurrentReticle()->GetBeam();
        Entity_Class *unit = c.cover == UNIT ? Contact(2, 0, 0, -c.distance) : nullptr;
        End_Flight(beam, c.cover, c.distance, unit);
        manager->PostSimulate(aim, 0.05);
        EXPECT_EQ(manager->IsInRange(), c.inRange);
        if (unit) {
            beam->Collided(nullptr);   // lets the unit go
            unit->Release();
        }
        targeting->SetTargetEntity(nullptr);
        if (target)
            target->Release();
    }
    targeting->Release();
}

// A gun mounted beside the unit's centre line: its firing node under its
// aiming joint, as a definition file mounts it, the unit at the origin
// looking along minus z.
class Side_Gun : public CWeapon {
public:
    explicit Side_Gun(double x) : CWeapon(Name())
    {
        maxRange = 100;
        Transform.p[0] = x;
        Transform.p[1] = 1;
        Hierarchy_Object_Class *node = new Hierarchy_Object_Class(this, "POF");
        Set_Child(node);
        SetPOFObject(node);
        Insert_Joint(10, 3.1415f);
    }
    // The unit's post pass: the joint turns toward what it tracks.
    void Turn(double dt) { joint->PostSimulate(dt); }
    // Whether the line the rounds leave along passes within `miss` of p.
    bool Fires_Through(const Vector_3D_Class &p, double miss)
    {
        const Matrix_3D_Class m = Find_Parent_Transform(GetPOF(), nullptr);
        const Vector_3D_Class from = m.Position();
        const Vector_3D_Class along(-m.m[2][0], -m.m[2][1], -m.m[2][2]);
        const Vector_3D_Class d(p.x - from.x, p.y - from.y, p.z - from.z);
        const double t = d.x * along.x + d.y * along.y + d.z * along.z;
        const Vector_3D_Class off(d.x - t * along.x, d.y - t * along.y, d.z - t * along.z);
        return t > 0 && std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z) < miss;
    }

private:
    static char *Name()
    {
        static char name[] = "side gun";
        return name;
    }
};

// The gun beside the view point fires through what the aiming beam ends
// on straight ahead, a unit or the ground, whatever its distance, and with
// nothing under the sight converges at its reach: its rounds go where the
// reticle points, not along the mounting, nor at a selected target the
// sight is not on (farther along the aim but off it, or behind the unit).
// A target the sight lies on is crossed on even where the beam's last
// flight went past it.
TEST_F(Manager_Fixture, AGunBesideTheCentreLineFiresThroughWhatTheReticleCovers)
{
    enum Targeted { NONE, THE_UNIT, OFF_AIM_FARTHER, BEHIND, UNDER_SIGHT_AT_30 };
    struct {
        double side;       // the gun's offset to the right
        Cover cover;       // straight ahead
        double distance;   // of what is covered
        Targeted targeted;
        bool inHand;       // held on the hand's aiming joint
    } cases[] = {{2.09, UNIT, 30, THE_UNIT, false},       {-2.09, UNIT, 30, THE_UNIT, false},
                 {2.09, UNIT, 80, THE_UNIT, false},       {2.09, NOTHING, 0, NONE, false},
                 {2.09, UNIT, 30, THE_UNIT, true},        {-2.09, NOTHING, 0, NONE, true},
                 {2.09, GROUND, 40, OFF_AIM_FARTHER, false}, {-2.09, UNIT, 30, OFF_AIM_FARTHER, true},
                 {2.09, NOTHING, 0, BEHIND, false},       {-2.09, GROUND, 40, BEHIND, true},
                 {2.09, NOTHING, 0, UNDER_SIGHT_AT_30, false}, {-2.09, GROUND, 60, UNDER_SIGHT_AT_30, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "gun at " << c.side << ", cover " << c.cover << " at " << c.distance
                                        << ", target " << c.targeted << (c.inHand ? ", in hand" : ""));
        Gunner *unit = new Gunner(true);
        // In hand the gun sits at the hand, the hand at the side.
        Side_Gun *gun = new Side_Gun(c.inHand ? 0 : c.side);
        unit->Rack(gun);
        Hierarchy_Object_Class *arm = nullptr;
        Universal_Joint_Class *hand = nullptr;
        if (c.inHand) {
            arm = new Hierarchy_Object_Class("arm");
            arm->Get_Transform()->p[0] = c.side;
            unit->Hold(gun, arm);
            hand = dynamic_cast<Universal_Joint_Class *>(gun->mountPart);
            ASSERT_NE(hand, nullptr);
        }
        CReticleManager *m = new CReticleManager(unit, nullptr, 640, 480, nullptr, false, &bits);
        CTargetingReticle *targeting =
            new CTargetingReticle(nullptr, nullptr, unit, nullptr, nullptr, &bits, 640, 480);
        m->SetTargetingReticle(targeting);
        Entity_Class *covered = c.cover == UNIT ? Contact(2, 0, 0, -c.distance) : nullptr;
        Entity_Class *target = c.targeted == THE_UNIT ? covered
                               : c.targeted == OFF_AIM_FARTHER ? Contact(2, 25, 0, -90)
                               : c.targeted == BEHIND ? Contact(2, 0, 0, 30)
                               : c.targeted == UNDER_SIGHT_AT_30 ? Contact(2, 0, 0, -30)
                                                      : nullptr;
        targeting->SetTargetEntity(target);
        Matrix_3D_Class aim = *unit->Get_Transform();
        // Frames as the world runs them: the instruments' simulate pass
        // (which fires the aiming beam), the beam's flight ending on what
        // lies under the sight, the unit's post pass, the instruments' post
        // pass.
        for (int frame = 0; frame < 4; ++frame) {
            m->Simulate(aim, 0.05);
            End_Flight(m->GetCurrentReticle()->GetBeam(), c.cover, c.distance, covered);
            if (hand)
                hand->PostSimulate(0.05);   // and the gun's joint below it
            else
                gun->Turn(0.05);
            m->PostSimulate(aim, 0.05);
        }
        const double crossing = c.targeted == UNDER_SIGHT_AT_30 ? 30.0 : c.cover == NOTHING ? 100.0 : c.distance;
        const Vector_3D_Class through(0, 0, -crossing);
        EXPECT_TRUE(gun->Fires_Through(through, 0.05));
        if (hand) {
            EXPECT_TRUE(hand->Get_Mode() & JOINT_POINT_TRACKING) << "the hand turns toward the aimed point";
            double x, y, z;
            hand->Get_Target(x, y, z);
            EXPECT_NEAR(x, through.x, 1e-4);
            EXPECT_NEAR(y, through.y, 1e-4);
            EXPECT_NEAR(z, through.z, 1e-4);
            float pitch, yaw;
            hand->Get_Orientation(pitch, yaw);
            EXPECT_NE(yaw, 0.0f) << "it turned within its half degree";
        }
        targeting->Release();
        m->Release();
        if (target && target != covered)
            target->Release();
        if (covered)
            covered->Release();
        unit->Release();
        if (arm)
            arm->Release();
    }
}

TEST(ReticleManager, SmoothingFollowsManoeuvrability)
{
    const double table[][2] = {{-4, 0.02}, {-1, 0.3}, {0, 0.4}, {3, 0.7}};
    for (const auto &row : table)
        EXPECT_DOUBLE_EQ(CReticleManager::Torso_Filter_Gain(static_cast<int>(row[0])), row[1]);
}

TEST_F(Manager_Fixture, TheLockingKindNeedsTheLockingAbility)
{
    bits &= ~static_cast<uint32_t>(FIRECONTROL_LOCKING);
    Make();
    EXPECT_EQ(manager->GetReticle(RETICLE_LOCKING), manager->GetReticle(RETICLE_STANDARD));
    EXPECT_EQ(manager->GetLockingReticle(), nullptr);
    manager->Release();
    bits |= FIRECONTROL_LOCKING;
    Make();
    EXPECT_NE(manager->GetLockingReticle(), nullptr);
    weapon->reticleType = RETICLE_LOCKING;
    manager->SwitchWeapon();
    EXPECT_EQ(manager->GetCurrentReticle(), manager->GetLockingReticle());
}

TEST_F(Manager_Fixture, TheAimPacketIsByteExact)
{
    Make();
    Entity_Class *target = new Entity_Class(false);
    target->SetNetworkId(0x0099);
    target->ForceObjectId(0xBEEF);
    CTargetingReticle *targeting =
        new CTargetingReticle(nullptr, nullptr, player, nullptr, nullptr, &bits, 640, 480);
    manager->SetTargetingReticle(targeting);
    weapon->reticleType = RETICLE_LOCKING;
    manager->SwitchWeapon();
    targeting->SetTargetEntity(target);
    manager->GetLockingReticle()->Simulate(*player->Get_Transform(), 0);   // takes the target
    Set_Active_Radar(player, true);
    manager->GetLockingReticle()->Simulate(*player->Get_Transform(), 0);
    manager->GetCurrentReticle()->SetOffset(12.5f, -3.0f);

    packet p;
    ASSERT_TRUE(manager->BuildAimPacket(p));
    uint8_t expected[244] = {};
    const uint8_t head[] = {0, 0, 'L', 'A', 0x34, 0x12, 1, 0, 0, 0, 3, 0, 0, 0,
                            0x00, 0x00, 0x48, 0x41,   // 12.5f
                            0x00, 0x00, 0x40, 0xC0,   // -3.0f
                            0xEF, 0xBE};
    memcpy(expected, head, sizeof head);
    EXPECT_EQ(p.length, 244);
    EXPECT_EQ(0, memcmp(p.data, expected, sizeof expected));

    // Applied to a remote copy of the unit.
    Gunner *remote = new Gunner(false);
    remote->SetNetworkId(0x0077);
    remote->ForceObjectId(0x1234);
    remote->Arm(RETICLE_STANDARD, 100);
    remote->Arm(RETICLE_STANDARD, 100);
    FIRECONTROL remoteBits = 0x2F7F;
    CReticleManager *copy = new CReticleManager(remote, nullptr, 640, 480, nullptr, false, &remoteBits);
    copy->NetworkProcessPacket(&p, true, false);
    EXPECT_EQ(copy->GetKind(), RETICLE_LOCKING);
    float yaw = 0, pitch = 0;
    copy->GetCurrentReticle()->GetOffset(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 12.5f);
    EXPECT_FLOAT_EQ(pitch, -3.0f);
    EXPECT_TRUE(copy->GetCurrentReticle()->IsLocked());

    packet other = p;
    Packet_Put_U16(other, la_packet::OBJECT, 0x9999);
    Packet_Put_Float(other, la_packet::YAW, 1.0f);
    copy->NetworkProcessPacket(&other, false, false);
    copy->GetCurrentReticle()->GetOffset(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 12.5f) << "another unit's packet is ignored";
    packet cut = p;
    cut.length = 20;
    copy->NetworkProcessPacket(&cut, false, false);
    EXPECT_TRUE(copy->GetCurrentReticle()->IsLocked()) << "a short packet is ignored";

    copy->Release();
    remote->Release();
    targeting->Release();
    target->Release();
}

// Another player's unit as this machine has it: a remote copy (object id
// 0x1234) with a weapon of each reticle given, in order, and its reticle
// manager holding a targeting reticle and a lead mark.
struct Remote_Copy {
    Remote_Copy(FIRECONTROL *bits, std::initializer_list<uint16_t> weaponReticles)
    {
        remote = new Gunner(false);
        remote->SetRemote();
        remote->ForceObjectId(0x1234);
        for (uint16_t reticle : weaponReticles)
            remote->Arm(reticle, 100);
        copy = new CReticleManager(remote, nullptr, 640, 480, nullptr, false, bits);
        targeting = new CTargetingReticle(nullptr, nullptr, remote, nullptr, nullptr, bits, 640, 480);
        lead = new CLeadingReticle(nullptr, nullptr, remote);
        copy->SetTargetingReticle(targeting);
        copy->AddLeadingReticle(lead);
    }
    ~Remote_Copy()
    {
        copy->Release();
        targeting->Release();
        lead->Release();
        remote->Release();
    }
    // One packet from the sender with his weapon (1-based) and its reticle
    // in use, naming `target`, then a frame of the copy.
    void Aim(unsigned weapon, unsigned reticle, Entity_Class *target, bool locked)
    {
        packet p;
        Packet_Put_U16(p, la_packet::KIND, la_packet::TYPE);
        Packet_Put_U16(p, la_packet::OBJECT, 0x1234);
        Packet_Put_U32(p, la_packet::WEAPON, weapon);
        Packet_Put_U32(p, la_packet::RETICLE, reticle);
        Packet_Put_U16(p, la_packet::TARGET, target ? static_cast<uint16_t>(target->GetObjectId()) : 0);
        p.length = la_packet::SIZE;
        copy->NetworkProcessPacket(&p, locked, false);
        Matrix_3D_Class frame = *remote->Get_Transform();
        copy->Simulate(frame, 0.05);
    }
    Gunner *remote;
    CReticleManager *copy;
    CTargetingReticle *targeting;
    CLeadingReticle *lead;
};

// A remote player's lock marks its unit "targeted" on this machine (the
// radar and the map show it white) only while he holds it: his next packet
// naming another unit or none clears the mark, whatever reticle it comes
// with, and so does the copy letting go of what it holds (its unit died,
// or its player left), unless this machine's player has the unit targeted
// himself.
TEST_F(Manager_Fixture, ARemoteLockMarksItsTargetOnlyWhileItHoldsIt)
{
    // Weapon 1, a missile's lock; weapon 2, a gun.
    Remote_Copy remote(&bits, {RETICLE_LOCKING, RETICLE_STANDARD});
    CReticleManager *copy = remote.copy;
    CTargetingReticle *targeting = remote.targeting;
    // This machine's player, with his own fire control.
    player->FitFireControl(new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr));
    CTargetingReticle *own = player->GetFireControlPanel()->GetTargetingReticle();
    ASSERT_NE(own, nullptr);
    Global_User_Entity = player;
    networkObjects = new Network_Object_List;
    Entity_Class *first = Contact(2, 0, 0, -40), *second = Contact(2, 10, 0, -40);
    for (Entity_Class *u : {first, second}) {
        u->Add_Ref();
        networkObjects->list.Append(u);
    }
    // One packet from the sender with his weapon 1 or 2 selected, then a
    // frame of the copy.
    auto aim = [&](unsigned weapon, Entity_Class *target) {
        remote.Aim(weapon, weapon == 1 ? RETICLE_LOCKING : RETICLE_STANDARD, target, target != nullptr);
    };
    auto marked = [](Entity_Class *u) { return (u->Game_Flags & UNIT_FLAG_TARGETED) != 0; };
    constexpr unsigned LET_GO = 0;
    struct {
        const char *what;
        unsigned weapon;
        Entity_Class *next;
        bool ownTarget;
    } cases[] = {{"the lock ends", 1, nullptr, false},
                 {"he turns to a weapon without a lock", 2, nullptr, false},
                 {"the lock moves to another unit", 1, second, false},
                 {"the lock ends on this player's own target", 1, nullptr, true},
                 {"the copy dies or its player leaves", LET_GO, nullptr, false},
                 {"the copy lets go of this player's own target", LET_GO, nullptr, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownTarget) {
            own->SetTargetEntity(first);
            first->Game_Flags |= UNIT_FLAG_TARGETED;
        }
        aim(1, first);
        EXPECT_TRUE(marked(first)) << "marked while locked";
        if (c.weapon == LET_GO)
            copy->ClearReferences();   // as its unit's death or a leave does
        else
            aim(c.weapon, c.next);
        EXPECT_EQ(marked(first), c.ownTarget);
        EXPECT_EQ(targeting->GetTargetEntity(), c.next);
        if (c.next) {
            EXPECT_TRUE(marked(c.next));
        }
        aim(1, nullptr);
        own->SetTargetEntity(nullptr);
        for (Entity_Class *u : {first, second})
            u->Game_Flags &= ~UNIT_FLAG_TARGETED;
    }
    Global_User_Entity = nullptr;
    networkObjects->Release();
    networkObjects = nullptr;
    first->Release();
    second->Release();
}

// Only a locking reticle's target reaches the copy's targeting reticle: a
// packet that names the unit the sender has merely selected, with a gun's
// standard reticle, marks nothing "targeted" here (the radar would show it
// white, as this player's own target), with the lock flag off or on; one
// from his locking or mortar reticle marks it.
TEST_F(Manager_Fixture, ARemoteSelectionMarksItsUnitOnlyThroughALockingReticle)
{
    // Weapon 1, a gun; weapon 2, a missile's lock; weapon 3, a guided
    // mortar's.
    Remote_Copy remote(&bits, {RETICLE_STANDARD, RETICLE_LOCKING, RETICLE_MORTAR});
    networkObjects = new Network_Object_List;
    Entity_Class *selected = Contact(2, 0, 0, -40);
    selected->Add_Ref();
    networkObjects->list.Append(selected);
    const struct {
        const char *what;
        unsigned weapon, reticle;
        bool locked, marked;
    } cases[] = {{"a gun's reticle, no lock", 1, RETICLE_STANDARD, false, false},
                 {"a gun's reticle with the lock flag", 1, RETICLE_STANDARD, true, false},
                 {"a missile's lock", 2, RETICLE_LOCKING, true, true},
                 {"a guided mortar's lock", 3, RETICLE_MORTAR, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        remote.Aim(c.weapon, c.reticle, selected, c.locked);
        EXPECT_EQ((selected->Game_Flags & UNIT_FLAG_TARGETED) != 0, c.marked);
        EXPECT_EQ(remote.copy->GetTargetEntity(), c.marked ? selected : nullptr);
        // The sender lets go: the next case starts from nothing.
        remote.Aim(c.weapon, c.reticle, nullptr, false);
        selected->Game_Flags &= ~UNIT_FLAG_TARGETED;
    }
    networkObjects->Release();
    networkObjects = nullptr;
    selected->Release();
}

// --- The torso follows the aim ---------------------------------------------------

// The player's gear with one torso part, "BDB" (so it gets its joints, "try"
// carrying "trx"), and one weapon, selected.
class Torso_Gear : public CGear {
public:
    explicit Torso_Gear(bool player = true) : CGear(Name(), player, nullptr, nullptr, nullptr)
    {
        Set_Child(new Hierarchy_Object_Class(this, "BDB"));
        Set_Walker_Physics();
        if (!weaponRack)
            weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        char gun[] = "fists";
        weaponRack[0] = new CWeapon(gun);
        weaponAmount = activeWeapon = 1;
    }
    static char *Name()
    {
        static char name[] = "torso";
        return name;
    }
    // Where the torso's nose points in the world (frames look along minus
    // their third row).
    Vector_3D_Class Nose()
    {
        Hierarchy_Object_Class *torso = FindBodyPart("BDB");
        const Matrix_3D_Class m = Find_Parent_Transform(torso, nullptr);
        Matrix_3D_Class ahead;
        ahead.p[2] = -1;
        return (ahead * m).Position() - m.Position();
    }
};

// The aim read from the mouse's two axes (pixels moved to the right read
// negative), frames of 50 ms: the cockpit reads the controls and aims, then
// the gear's part tree steps its joints.
struct Torso_Fixture : testing::Test {
    void SetUp() override
    {
        for (CInputBinding *b : {&x, &y}) {
            CInputControl *mouse = new CInputControl("Mouse", 3, 0);
            b->bindControl(nullptr, mouse);
            mouse->Release();
        }
        gamectrlTargetReticleX = &x;
        gamectrlTargetReticleY = &y;
        gamectrlCenterTorso = &center;
        gear = new Torso_Gear;
        yaw = gear->GetTorsoYawJoint();
        pitch = gear->GetTorsoPitchJoint();
        manager = new CReticleManager(gear, nullptr, 640, 480, nullptr, false, &bits);
        gain = CReticleManager::Torso_Filter_Gain(gear->GetManoeuvrability());
    }
    void TearDown() override
    {
        gamectrlTargetReticleX = gamectrlTargetReticleY = gamectrlCenterTorso = nullptr;
        manager->Release();
        gear->Release();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            manager->UpdateControl();
            Matrix_3D_Class aim = *gear->Get_Transform();
            manager->Simulate(aim, DT);
            yaw->Simulate(DT);
        }
    }
    static constexpr double DT = 0.05;
    static constexpr double DEG = 0.017453292519943295;
    // What a joint walks back toward its centre in one frame.
    static constexpr double WALK_BACK = 0.01745329052209854 * DT;
    CInputBinding x{"Target ReticleX"}, y{"Target ReticleY"}, center{"Center Torso"};
    FIRECONTROL bits = 0x2F7F;
    Torso_Gear *gear = nullptr;
    Revolute_Joint_Class *yaw = nullptr, *pitch = nullptr;
    CReticleManager *manager = nullptr;
    double gain = 0;
};

// The aim to the right (the pointer moved right reads negative) twists the
// torso to the right of the cockpit view (away from the gear's first axis,
// which the view shows on the left) by twice the smoothed aim, and holds it
// there; aim past the twist's limit is not wound up, so the hand coming
// back turns the torso back at once. The aim up and down pitches it by
// twice the smoothed aim, down stopping at its limit; "Center Torso" brings
// both back.
TEST_F(Torso_Fixture, TheTorsoJointsStandAtTheAimWithinTheirLimits)
{
    ASSERT_NE(yaw, nullptr);
    ASSERT_NE(pitch, nullptr);
    x.setValue(-0.1f);   // one motion of the pointer
    Frames(1);
    EXPECT_NEAR(yaw->Get_Orientation(), -2 * gain * 3 * DEG + WALK_BACK, 1e-5);
    x.setValue(0);
    Frames(80);
    EXPECT_NEAR(yaw->Get_Orientation(), -6 * DEG + WALK_BACK, 1e-4) << "twice the 3-degree aim, and no further";
    const Vector_3D_Class nose = gear->Nose();
    EXPECT_LT(nose.x, -0.05) << "turned to the right of the view";
    EXPECT_LT(nose.z, 0) << "still ahead";

    // A twist limit of 30 degrees: the pointer pushed far past it, then
    // back by a little.
    yaw->Set_Constraints(static_cast<float>(-30 * DEG), static_cast<float>(30 * DEG));
    x.setValue(-1);
    Frames(3);
    x.setValue(0);
    Frames(80);
    EXPECT_NEAR(yaw->Get_Orientation(), -30 * DEG + WALK_BACK, 1e-4) << "held at the limit";
    x.setValue(0.1f);
    Frames(1);
    x.setValue(0);
    Frames(80);
    EXPECT_NEAR(yaw->Get_Orientation(), -24 * DEG + WALK_BACK, 1e-4) << "the hand's way back turns it back";

    x.setValue(0);
    y.setValue(1);   // the pointer moved up
    Frames(80);
    EXPECT_NEAR(pitch->Get_Orientation(), -40 * DEG + WALK_BACK, 1e-4) << "twice the 20-degree aim";
    EXPECT_GT(gear->Nose().y, 0.5) << "pitched up";
    y.setValue(-1);
    Frames(2);   // from the highest aim to the lowest
    Frames(80);
    EXPECT_NEAR(pitch->Get_Orientation(), pitch->Get_Upper_Limit() - WALK_BACK, 1e-5) << "30 degrees at most";
    EXPECT_LT(gear->Nose().y, -0.4) << "pitched down";

    y.setValue(0);
    center.setValue(1);
    Frames(1);
    center.setValue(0);
    Frames(80);
    EXPECT_NEAR(pitch->Get_Orientation(), 0, 1e-3);
    EXPECT_NEAR(yaw->Get_Orientation(), 0, 1e-3) << "the twist back at the centre";
}

// The player's gear as another machine shows it: its aim comes in his
// state packets, a few frames apart (four at the fastest rate), and its
// torso turns frame by frame toward the last of them as his own does, so
// that the rounds it fires there go where his sight is.
TEST_F(Torso_Fixture, ARemoteCopysTorsoTurnsWithItsOwnersBetweenPackets)
{
    const int FRAMES_A_PACKET = 4;
    Torso_Gear *copy = new Torso_Gear(false);
    copy->SetRemote();
    gear->ForceObjectId(0x1234);
    copy->ForceObjectId(0x1234);
    CReticleManager *seen = new CReticleManager(copy, nullptr, 640, 480, nullptr, false, &bits);
    Revolute_Joint_Class *copyYaw = copy->GetTorsoYawJoint(), *copyPitch = copy->GetTorsoPitchJoint();
    ASSERT_NE(yaw, nullptr);
    ASSERT_NE(copyYaw, nullptr);
    ASSERT_NE(copyPitch, nullptr);
    x.setValue(-1);   // a sweep of the hand to the right and up
    y.setValue(0.5f);
    for (int frame = 0; frame < 3 * FRAMES_A_PACKET; ++frame) {
        Frames(1);
        x.setValue(0);
        y.setValue(0);
        packet p;
        if (frame % FRAMES_A_PACKET == 0 && manager->BuildAimPacket(p))
            seen->NetworkProcessPacket(&p, false, false);
        Matrix_3D_Class aim = *copy->Get_Transform();
        seen->Simulate(aim, DT);
        copyYaw->Simulate(DT);
    }
    EXPECT_LT(yaw->Get_Orientation(), -50 * DEG);
    EXPECT_NEAR(copyYaw->Get_Orientation(), yaw->Get_Orientation(), 1 * DEG);
    EXPECT_NEAR(copyPitch->Get_Orientation(), pitch->Get_Orientation(), 1 * DEG);
    seen->Release();
    copy->Release();
}

// A damaged torso control leaves the twist alone; the pitch still follows.
TEST_F(Torso_Fixture, ADamagedTorsoControlTurnsNoTwist)
{
    manager->Damaged(true);
    x.setValue(-1);
    y.setValue(1);
    Frames(80);
    EXPECT_EQ(yaw->Get_Orientation(), 0.0f);
    EXPECT_NEAR(pitch->Get_Orientation(), -40 * DEG + WALK_BACK, 1e-4);
}

// --- The marks' models -------------------------------------------------------------

// The HUD's models from the data tree, read by a mesh cache of the test's:
// each mission's start reads them afresh.
struct Models_Fixture : testing::Test {
    void SetUp() override { Fresh_Cache(); }
    void TearDown() override
    {
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        buffer->Release();
    }
    static void Fresh_Cache()
    {
        delete Mesh_Cache;
        Mesh_Cache = new Mesh_Cache_Class;
        Mesh_Cache->SetCachePath((std::string(MT7_COCKPIT_DATA_DIR) + "/objects/").c_str());
    }
    // The radius of a model as the cache holds it; 0 when it has none.
    static double Radius(const char *mesh)
    {
        SIX_Mesh_Class *item = Mesh_Cache->Use_Item(mesh);
        double r = 0;
        if (item && item->Mesh && item->Mesh->Geometry)
            r = item->Mesh->Geometry->bSphere.radius;
        if (item)
            item->Release();
        return r;
    }
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{buffer};
};

// Each mark's model is scaled by the first mark of its kind, never again by
// the next mark nor by drawing; a model read afresh (the next mission) is
// scaled once more.
TEST_F(Models_Fixture, EachMarksModelIsScaledOnceAMission)
{
    Entity_Class *owner = new Entity_Class(true);
    FIRECONTROL bits = 0x2F7F;
    struct Kind {
        const char *mesh;
        double factor;
        std::function<CInstrument *()> make;
    } kinds[] = {
        {"hret0005.m", 200, [&] { return new CReticle("hret0005.m", nullptr, owner); }},
        {"hre90005.m", 100, [&] { return new CCenterTorso("hre90005.m", nullptr, owner); }},
        {"hor10005.m", 200, [&] { return new CFiringRange("hor10005.m", nullptr, owner); }},
        {"hre70005.m", 40,
         [&] { return new CLockingReticle("hre70005.m", nullptr, owner, &bits, 640, 480); }},
        {"hre30005.m", 40, [&] { return new CSniperReticle("hre30005.m", nullptr, owner, nullptr, 16, 640, 480); }},
        {"hti20005.m", 80,
         [&] { return new CTargetingReticle("hti20005.m", nullptr, owner, nullptr, nullptr, &bits, 640, 480); }},
        {"hre40005.m", 400, [&] { return new CLeadingReticle("hre40005.m", nullptr, owner); }},
    };
    for (int mission = 0; mission < 2; ++mission) {
        Fresh_Cache();
        for (const Kind &k : kinds) {
            const double read = Radius(k.mesh);
            ASSERT_GT(read, 0) << k.mesh;
            for (int copy = 0; copy < 2; ++copy) {
                CInstrument *mark = k.make();
                Matrix_3D_Class frame = *owner->Get_Transform();
                for (int frameNo = 0; frameNo < 3; ++frameNo)
                    mark->Submit_Geometry(frame, camera);
                EXPECT_NEAR(mark->Get_Geometry()->bSphere.radius, read * k.factor, read * k.factor * 1e-6)
                    << k.mesh << ", mission " << mission << ", mark " << copy;
                mark->Release();
            }
        }
    }
    owner->Release();
}

// The radar's model too: scaled by the first radar to draw it, never
// again by a second radar or the next frames, once more when read afresh.
TEST_F(Models_Fixture, TheRadarsModelIsScaledOnceAMission)
{
    constexpr double RADAR_SCALE = 60;
    for (int mission = 0; mission < 2; ++mission) {
        Fresh_Cache();
        const double read = Radius("hrdr0005.m");
        ASSERT_GT(read, 0);
        for (int copy = 0; copy < 2; ++copy) {
            CRadar *radar = new CRadar(1.0f, nullptr, nullptr, nullptr, nullptr, "hrdr0005.m", nullptr, false, 640, 480, 0);
            Matrix_3D_Class frame;
            for (int frameNo = 0; frameNo < 3; ++frameNo)
                radar->Submit_Geometry(frame, camera);
            ASSERT_NE(radar->Get_Geometry(), nullptr);
            EXPECT_NEAR(radar->Get_Geometry()->bSphere.radius, read * RADAR_SCALE, read * RADAR_SCALE * 1e-6)
                << "mission " << mission << ", radar " << copy;
            radar->Release();
        }
    }
}

// The lead mark is drawn only where the lead point lies ahead of the
// camera: at the screen's centre for a target straight ahead, not at all
// for one behind or closer than the camera's half-metre.
TEST_F(Models_Fixture, ALeadPointBehindTheCameraIsNotDrawn)
{
    Entity_Class *owner = new Entity_Class(true), *target = new Entity_Class(false);
    CLeadingReticle *lead = new CLeadingReticle("hre40005.m", nullptr, owner);
    struct Case {
        double z;
        bool drawn;
    } cases[] = {{-30, true}, {-0.4, false}, {0, false}, {30, false}};
    for (const Case &c : cases) {
        target->Get_Transform()->p[2] = c.z;
        Matrix_3D_Class frame = *owner->Get_Transform();
        lead->Simulate(frame, 0.05, target);
        camera.Polygons.clear();
        lead->Submit_Geometry(frame, camera);
        EXPECT_EQ(!camera.Polygons.empty(), c.drawn) << "target at z " << c.z;
        if (c.z != -30 || camera.Polygons.empty())
            continue;
        double sx = 0, sy = 0;
        size_t n = 0;
        for (const Recording_Camera::Polygon &p : camera.Polygons)
            for (const _D3DTLVERTEX &v : p.vertices) {
                sx += v.sx;
                sy += v.sy;
                ++n;
            }
        EXPECT_NEAR(sx / n, camera.Xcenter, 20) << "about the centre";
        EXPECT_NEAR(sy / n, camera.Ycenter, 20);
    }
    EXPECT_NE(target->Game_Flags & UNIT_FLAG_TARGETED, 0u) << "the target is marked";
    lead->Release();
    target->Release();
    owner->Release();
}

}   // namespace

}   // namespace reticles_test
