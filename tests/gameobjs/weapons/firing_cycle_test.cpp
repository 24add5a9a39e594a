// The firing cycle as a unit drives it: FireWeapon(), then the unit's
// simulate and post passes at a fixed step. Round and burst timing, burst
// 0, ammunition (also of a remote copy), the round's damage by fire
// control, the lists that hold a round until both let go, one muzzle flash
// per round, the heavy machine gun's spinning barrel, and the targeting
// checks of the reticles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "sound/c3dnoise.h"
#include "terrain/terrain.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/weapon_definition.h"
#include "util/memreuse.h"

namespace firing_cycle_test {

namespace {

// A player's unit with a rack whose weapons hang in its part tree.
class Gunner : public Entity_Class {
public:
    Gunner() : Entity_Class(true) { weaponRack = new CWeapon *[WEAPON_RACK_SLOTS](); }
    ~Gunner() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    // Takes the caller's reference into the rack; the tree takes its own.
    template <class W>
    W *Arm(W *w)
    {
        w->selected = 1;
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        activeWeapon = 1;
        w->Add_Ref();
        w->Set_Sibling(Child);
        Child = w;
        w->Set_Parent(this);
        return w;
    }
    void Frame(double dt)
    {
        Simulate(dt);
        PostSimulate(dt);
    }
    void SetFireControl(int level) { fireControl = level; }
};

class Firing_Cycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDisplay = Global_Display_List;
        Global_Display_List = &display;
        savedTerrain = Terrain;
        Terrain = terrain = new CTerrain;
        terrain->DefaultMap(false);
        if (!UsedMemoryManager) {
            Init_MemReuse();
            ownPools = true;
        }
        unit = new Gunner;
    }
    void TearDown() override
    {
        unit->Release();
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            (*o)->Release();
        display.Purge();
        Global_Display_List = savedDisplay;
        terrain->Release();
        Terrain = savedTerrain;
        if (ownPools)
            Kill_MemReuse();
    }

    // A slug thrower with the given timing; no definition file.
    CLightAutoCanon *Autocannon(float roundTime, int burst, float burstTime)
    {
        CLightAutoCanon *w = new CLightAutoCanon(const_cast<char *>("no-such.wpn"), unit, nullptr, false);
        w->timeBetweenRounds = roundTime;
        w->burst = burst;
        w->burstInterval = burstTime;
        w->SetHitPoints(Damage_Set_Amount(w->GetHitPoints(), 100u));
        return unit->Arm(w);
    }

    // Frames (1-based) in which the weapon fired, over `frames` frames.
    std::vector<int> Fire_For(CWeapon *w, int frames, double dt)
    {
        std::vector<int> fired;
        unit->FireWeapon();
        for (int f = 1; f <= frames; ++f) {
            const int before = w->GetBulletCount();
            unit->Frame(dt);
            for (int n = w->GetBulletCount(); n > before; --n)
                fired.push_back(f);
        }
        return fired;
    }

    int Rounds_Listed()
    {
        int n = 0;
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            n += dynamic_cast<CBullet *>(*o) != nullptr;
        return n;
    }
    int Flashes_Listed()
    {
        int n = 0;
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            n += dynamic_cast<CMuzzleFlash *>(*o) != nullptr;
        return n;
    }

    Object_List display;
    Object_List *savedDisplay = nullptr;
    CTerrain *terrain = nullptr, *savedTerrain = nullptr;
    bool ownPools = false;
    Gunner *unit = nullptr;
};

// 1/64 s is exact in binary: the timers' sums carry no rounding.
constexpr double STEP = 1.0 / 64;

} // namespace

TEST_F(Firing_Cycle, ABurstOfThreeThenAPauseWhoseExcessCarries)
{
    CWeapon *w = Autocannon(0.1f, 3, 1.0f);
    // A round once the timer has reached 0.1 (7 steps of 1/64 s, the 8th
    // frame fires); the pause ends once it exceeds 1.0 (65 steps), 1/64
    // carrying into the next pause, which then ends a step sooner.
    const std::vector<int> expected = {8, 16, 24, 96, 104, 112, 183, 191, 199};
    EXPECT_EQ(Fire_For(w, 200, STEP), expected);
    EXPECT_EQ(w->GetAmmoLeft(), 999 - 9);
    EXPECT_FLOAT_EQ(w->FiringTime(4), 3 * 1.0f + 4 * 0.1f);
}

TEST_F(Firing_Cycle, BurstZeroPausesAfterEveryRound)
{
    CWeapon *w = Autocannon(0.1f, 0, 0.5f);
    // Each round completes its burst: 8 frames to the round, then the
    // pause of 33 steps and 7 more before the timer reaches the interval.
    const std::vector<int> fired = Fire_For(w, 100, STEP);
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[0], 8);
    EXPECT_EQ(fired[1] - fired[0], 33 + 7);
    EXPECT_EQ(w->FiringTime(5), 0.0f);
}

TEST_F(Firing_Cycle, NoTriggerNoRound)
{
    CWeapon *w = Autocannon(0.1f, 3, 1.0f);
    for (int f = 0; f < 40; ++f)
        unit->Frame(STEP);
    EXPECT_EQ(w->GetBulletCount(), 0);
    w->Damage();
    EXPECT_TRUE(Fire_For(w, 40, STEP).empty()) << "a damaged weapon has no round";
    w->Repair();
    EXPECT_FALSE(Fire_For(w, 40, STEP).empty());
}

TEST_F(Firing_Cycle, AddAmmoFillsUpToTheMaximumAndResetsTheBurst)
{
    CWeapon *w = Autocannon(0.1f, 3, 1.0f);
    struct Case {
        int before, add, after;
        bool room;
    } cases[] = {{995, 10, 999, false}, {900, 10, 910, true}, {989, 10, 999, false}};
    for (const Case &c : cases) {
        w->SetSavedAmmo(c.before);
        w->burstAmount = 2;
        EXPECT_EQ(w->AddAmmo(c.add), c.room) << c.before;
        EXPECT_EQ(w->GetAmmoLeft(), c.after) << c.before;
        EXPECT_EQ(w->GetBurstAmount(), 0) << c.before;
    }
}

TEST_F(Firing_Cycle, ARemoteCopyFiresWithoutUsingAmmunition)
{
    CWeapon *w = Autocannon(0.1f, 100, 1.0f);
    unit->SetRemote();
    EXPECT_EQ(Fire_For(w, 40, STEP).size(), 5u);
    EXPECT_EQ(w->GetAmmoLeft(), 999);
    w->DecAmmo();
    EXPECT_EQ(w->GetAmmoLeft(), 999);
    unit->SetLocal();
    w->DecAmmo();
    EXPECT_EQ(w->GetAmmoLeft(), 998);
}

TEST_F(Firing_Cycle, NoAmmunitionNoRound)
{
    CWeapon *w = Autocannon(0.1f, 100, 1.0f);
    w->SetSavedAmmo(2);
    EXPECT_EQ(Fire_For(w, 60, STEP).size(), 2u);
    EXPECT_EQ(w->GetAmmoLeft(), 0);
}

TEST_F(Firing_Cycle, TheFiringSoundIsMarkedOnWhileRoundsLeaveAndOffWhenTheyRunOut)
{
    CWeapon *w = Autocannon(0.1f, 100, 1.0f);
    w->firingSound = new C3DNoise("gun.wav", nullptr);
    w->SetSavedAmmo(1);
    EXPECT_EQ(Fire_For(w, 8, STEP).size(), 1u);
    EXPECT_TRUE(w->IsSoundPlaying());
    EXPECT_EQ(w->GetFiringSound()->GetPosition().z, w->GetFiringMatrix().p[2]) << "placed at the muzzle";
    EXPECT_TRUE(Fire_For(w, 8, STEP).empty());
    EXPECT_FALSE(w->IsSoundPlaying()) << "stopped once the rounds ran out";
}

TEST_F(Firing_Cycle, TheRoundCarriesTheDamageOfTheOwnersFireControl)
{
    struct Case {
        int level;
        uint32_t amount;
    } cases[] = {{0, 100}, {-3, 50}, {-5, 20}, {-6, 20}, {4, 300}, {7, 300}, {1, 150}};
    CWeapon *w = Autocannon(0.0f, 100, 1.0f);
    w->SetHitPoints(Damage_With_Kinds(w->GetHitPoints(), DAMAGE_LASER));
    w->speed = -300;
    w->maxRange = 400;
    for (const Case &c : cases) {
        unit->SetFireControl(c.level);
        unit->FireWeapon();
        unit->Frame(STEP);
        CBullet *round = nullptr;
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            if (CBullet *b = dynamic_cast<CBullet *>(*o))
                round = b;
        ASSERT_NE(round, nullptr);
        const DAMAGE_TYPE d = round->GetHitPoints();
        EXPECT_EQ(Damage_Amount(d), c.amount) << c.level;
        EXPECT_EQ(Damage_Kinds(d), DAMAGE_LASER | DAMAGE_SLUG) << c.level;
        EXPECT_EQ(round->GetDontHitMe(), unit);
        EXPECT_EQ(round->GetMaxDistance(), 160000u);
        EXPECT_EQ(round->GetVelocity().z, -300.0);
    }
}

TEST_F(Firing_Cycle, BothListsHoldARoundItEndsWhenBothLetGo)
{
    CWeapon *w = Autocannon(0.1f, 100, 1.0f);
    EXPECT_EQ(Fire_For(w, 8, STEP).size(), 1u);
    EXPECT_EQ(Rounds_Listed(), 1);
    EXPECT_EQ(Flashes_Listed(), 1) << "one muzzle flash per round";
    CBullet *round = nullptr;
    for (Object_Class **o = display.Begin(); o; o = display.Next())
        if (CBullet *b = dynamic_cast<CBullet *>(*o))
            round = b;
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->Get_Ref_Count(), 2);
    EXPECT_TRUE(Ref_Class::Is_In_Pool_Block(round)) << "rounds come from the reuse pool";
    display.Extract(round);
    EXPECT_EQ(round->Release(), 1);
    // The terrain's list lets go last: the round ends, its block stays in
    // the pool for the next one.
    ASSERT_EQ(terrain->RemoveFromBulletList(round), round);
    EXPECT_EQ(round->Get_Ref_Count(), 1) << "the caller's own reference";
    EXPECT_EQ(round->Release(), 0);
    EXPECT_EQ(Ref_Class::Get_Count_Word_At(round) >> 1, 0u);
}

TEST_F(Firing_Cycle, AWeaponWithoutMuzzleShapesShowsNoFlash)
{
    CWeapon *w = Autocannon(0.1f, 100, 1.0f);
    w->GetMuzzleFlash().shapes = 0;
    EXPECT_EQ(Fire_For(w, 16, STEP).size(), 2u);
    EXPECT_EQ(Flashes_Listed(), 0);
    EXPECT_EQ(Rounds_Listed(), 2);
}

// --- Heavy machine gun ---------------------------------------------------------------

class Heavy_Gun : public Firing_Cycle {
protected:
    void SetUp() override
    {
        Firing_Cycle::SetUp();
        folder.reset(new Weapon_Model_Folder);
        const std::string hmg = Weapon_Model_Folder::Read("objects/whmgm.m");
        ASSERT_FALSE(hmg.empty()) << "the build's data tree has no heavy machine gun";
        folder->Dir.write("hmg.m", hmg);
    }
    void TearDown() override
    {
        Firing_Cycle::TearDown();
        folder.reset();
    }
    CHeavyMachineGun *Gun(const char *model)
    {
        Weapon_Definition d;
        d.geometry = model;
        d.pof = "POF";
        d.next_round_time = 0;
        d.burst = 1000;
        d.damages = 5;
        const std::string path = folder->Dir.write("hmg.wpn", Write_Weapon_Text(d));
        CHeavyMachineGun *w = new CHeavyMachineGun(const_cast<char *>(path.c_str()), unit, nullptr, false);
        EXPECT_TRUE(w->IsDefinitionValid());
        return unit->Arm(w);
    }
    std::unique_ptr<Weapon_Model_Folder> folder;
};

TEST_F(Heavy_Gun, FiresOnlyOnceTheBarrelSpinsAtFullSpeed)
{
    CHeavyMachineGun *w = Gun("hmg.m");
    ASSERT_NE(w->GetBarrel(), nullptr) << "the model has its \"zrt\" barrel";
    const double dt = 0.001;
    const std::vector<int> fired = Fire_For(w, 120, dt);
    ASSERT_FALSE(fired.empty());
    // From idle (50 degrees per second) at 7200 per second squared: 600
    // after (600 - 50) / 7200 = 0.0764 s, in the 77th frame.
    EXPECT_EQ(fired.front(), 77);
    EXPECT_GE(fired.front() * dt, 0.076);
    EXPECT_EQ(w->GetSpinning().speed, 600.0);
    EXPECT_FLOAT_EQ(w->FiringTime(0), w->CWeapon::FiringTime(0) + 0.5f);

    // Released, it spins down at 300 per second squared to the idle speed.
    unit->StopWeapon();
    const int before = w->GetBulletCount();
    for (int f = 0; f < 100; ++f)
        unit->Frame(0.01);
    EXPECT_EQ(w->GetBulletCount(), before);
    EXPECT_NEAR(w->GetSpinning().speed, 300.0, 1e-6);
    for (int f = 0; f < 200; ++f)
        unit->Frame(0.01);
    EXPECT_EQ(w->GetSpinning().speed, 50.0);
}

TEST_F(Heavy_Gun, AModelWithoutItsBarrelNeverFires)
{
    CHeavyMachineGun *w = Gun("gun.m");
    EXPECT_EQ(w->GetBarrel(), nullptr);
    EXPECT_TRUE(Fire_For(w, 200, 0.01).empty());
}

// --- Aiming quality ------------------------------------------------------------------

TEST_F(Firing_Cycle, LockingReticlesReportASolutionAfterAQuarterSecondOfTracking)
{
    CWeapon *w = Autocannon(0.1f, 3, 1.0f);
    Vector_3D_Class point(0, 0, -10);
    struct Case {
        uint16_t reticle;
        bool target;
        float tracked;
        bool solution;
    } cases[] = {{2, false, 0, true},   {3, false, 1, false}, {3, true, 0.2f, false},
                 {3, true, 0.25f, true}, {4, true, 0.3f, true}, {4, false, 0.3f, false}};
    Entity_Class *target = new Entity_Class(false);
    for (const Case &c : cases) {
        w->reticleType = c.reticle;
        w->SetActiveTarget(c.target ? static_cast<Network_Object_Class *>(target) : nullptr);
        for (float t = 0; t < c.tracked - 1e-4f; t += 0.05f)
            w->UpdateTrackingTime(0.05f);
        EXPECT_EQ(w->CheckTargetingError(1.0, point), c.solution) << c.reticle << " " << c.tracked;
        w->SetActiveTarget(nullptr);
    }
    // Without a target a locking reticle's time restarts; others count on.
    w->reticleType = 3;
    w->UpdateTrackingTime(0.5f);
    EXPECT_EQ(w->GetTrackingTime(), 0.0f);
    w->reticleType = 0;
    w->UpdateTrackingTime(0.5f);
    EXPECT_EQ(w->GetTrackingTime(), 0.5f);
    target->Release();
}

TEST_F(Firing_Cycle, ADroppedWeaponsLifetimeRunsOut)
{
    CWeapon *w = Autocannon(0.1f, 3, 1.0f);
    w->SetLifeTime(1.0);
    EXPECT_TRUE(w->DecLifeTime(0.5));
    EXPECT_TRUE(w->DecLifeTime(0.5));
    EXPECT_FALSE(w->DecLifeTime(0.01));
}

}  // namespace firing_cycle_test
