// The fire control: what each rating builds, damage and repair by rating,
// the state array, the fire and weapon-cycle controls, and the damage
// indicator's alarm.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"

namespace fire_control_test {

namespace {

// A unit that counts the fire control's calls on it.
struct Counting_Unit : Entity_Class {
    explicit Counting_Unit(bool player) : Entity_Class(player) {}
    // Reports every shot as fired, so the fire control sees a working weapon without one being
    // mounted.
    bool FireWeapon() override
    {
        ++fired;
        return true;
    }
    void StopWeapon() override { ++stopped; }
    void CycleWeapon() override { ++cycled; }
    int fired = 0, stopped = 0, cycled = 0;
};

struct Rating_Case {
    int rating;
    // The whole value GetCapabilities must return, compared exactly, so a bit too many fails as
    // well as one missing.
    uint32_t bits;
    int instruments;   // written by GetStateInArray
};

TEST(FireControl, EachRatingBuildsItsInstrumentsAndBits)
{
    // Ratings below -5 are built as -5, while 4 lies above the table and builds nothing. More bits
    // need not mean more instruments: from -3 to -2 the bit 0x0100 is added and the count stays 6,
    // but from 1 to 2 the bit 0x0020 comes with a seventh instrument, the leading reticle.
    const Rating_Case cases[] = {
        {-6, 0x0050, 2},  {-5, 0x0050, 2},  {-4, 0x0053, 4},  {-3, 0x005F, 6},  {-2, 0x015F, 6},
        {-1, 0x035F, 6},  {0, 0x075F, 6},   {1, 0x0F5F, 6},   {2, 0x0F7F, 7},   {3, 0x2F7F, 7},
        {4, 0x0000, 0},
    };
    for (const Rating_Case &c : cases) {
        Counting_Unit *unit = new Counting_Unit(false);
        CFireControl *fc = new CFireControl(unit, c.rating, nullptr, nullptr, nullptr, nullptr);
        // Eight words are enough for the fullest set these tests build, the seven of rating 3 and
        // the sniper reticle.
        int words[8];
        EXPECT_EQ(fc->GetCapabilities(), c.bits) << "rating " << c.rating;
        EXPECT_EQ(fc->GetStateInArray(words), c.instruments) << "rating " << c.rating;
        // Only the low end is clamped: -6 reads back as -5, but 4 stays 4.
        EXPECT_EQ(fc->GetRating(), c.rating < -5 ? -5 : c.rating);
        EXPECT_EQ(fc->GetCompass() != nullptr, c.rating >= -4 && c.rating <= 3);
        EXPECT_EQ(fc->GetDamageIndicator() != nullptr, c.rating >= -3 && c.rating <= 3);
        EXPECT_EQ(fc->GetLeadingReticle() != nullptr, c.rating >= 2 && c.rating <= 3);
        EXPECT_EQ(fc->GetSniperReticle(), nullptr);
        // A rating may build no reticle manager. Where there is one, it must hold the same
        // targeting reticle object, not a second one.
        if (fc->GetReticleManager()) {
            EXPECT_EQ(fc->GetReticleManager()->GetTargetingReticle(), fc->GetTargetingReticle());
        }
        // The fire control goes first, so the unit it was built on is still there while it is torn
        // down.
        fc->Release();
        unit->Release();
    }
}

TEST(FireControl, TheSniperPerkAddsTheSniperReticle)
{
    Counting_Unit *unit = new Counting_Unit(false);
    // Set before the fire control is built, because the constructor decides which instruments to
    // make. The perk adds bit 0x0080 to rating 3's 0x2F7F, giving 0x2FFF, and an eighth
    // instrument.
    unit->GetPerks()[0] |= PERK_SNIPER_SIGHT;
    CFireControl *fc = new CFireControl(unit, 3, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fc->GetCapabilities(), 0x2FFFu);
    ASSERT_NE(fc->GetSniperReticle(), nullptr);
    EXPECT_EQ(fc->GetReticleManager()->GetSniperReticle(), fc->GetSniperReticle());
    int words[8];
    EXPECT_EQ(fc->GetStateInArray(words), 8);
    fc->Release();
    unit->Release();
}

TEST(FireControl, DamagedEndsEvenWhenEverythingIsDamagedAndResetKeepsTheBuiltBits)
{
    Counting_Unit *unit = new Counting_Unit(false);
    CFireControl *fc = new CFireControl(unit, 3, nullptr, nullptr, nullptr, nullptr);
    // A fixed seed makes the random hits fall the same way on each run with the same library.
    srand(45);
    // Far more hits than there are instruments to damage, so the later ones find nothing left to
    // pick. The loop finishes only if such a hit still returns.
    for (int hit = 0; hit < 200; ++hit)
        fc->Damaged(3);
    EXPECT_TRUE(fc->IsDamaged());
    int words[8];
    const int n = fc->GetStateInArray(words);
    ASSERT_EQ(n, 7);
    // A hit never reaches the damage indicator or the targeting reticle.
    const int expected[7] = {1, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(words[i], expected[i]) << "instrument " << i;
    // Looks only at the upper bits of 0x2F7F; what the hits do to the lower ones is not checked
    // here.
    EXPECT_EQ(fc->GetCapabilities() & 0x2F00u, 0u) << "every ability lost";

    // Brings back the bits the rating was built with, not those left after the hits.
    fc->Reset();
    EXPECT_FALSE(fc->IsDamaged());
    EXPECT_EQ(fc->GetCapabilities(), 0x2F7Fu);
    fc->Release();
    unit->Release();
}

TEST(FireControl, RepairFallsThroughFromTheRatingGiven)
{
    Counting_Unit *unit = new Counting_Unit(false);
    CFireControl *fc = new CFireControl(unit, 3, nullptr, nullptr, nullptr, nullptr);
    int all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Damages all seven instruments in one step, so that any 0 read back later must come from
    // Repair.
    fc->RestoreStateFromArray(all, 7);
    fc->Damaged(true);
    // Starts at the entry for -3 and runs on through the lower ratings. What only higher ratings
    // add, such as the leading reticle, stays damaged, and so do the damage indicator and the
    // targeting reticle.
    fc->Repair(-3);
    int words[8];
    ASSERT_EQ(fc->GetStateInArray(words), 7);
    // speedometer, compass, damage indicator, reticle manager, weapon display, leading, targeting
    const int expected[7] = {0, 0, 1, 0, 0, 1, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], expected[i]) << "instrument " << i;
    EXPECT_FALSE(fc->IsDamaged());
    fc->RestoreStateFromArray(all, 7);
    fc->Damaged(true);
    // No entry matches 9, so only the fire control's own damage is cleared.
    fc->Repair(9);
    EXPECT_FALSE(fc->IsDamaged()) << "any rating repairs the fire control itself";
    EXPECT_TRUE(fc->GetCompass()->IsDamaged()) << "but no instrument outside the table";
    fc->Release();
    unit->Release();
}

TEST(FireControl, TheStateArrayRoundTrips)
{
    Counting_Unit *unit = new Counting_Unit(false);
    CFireControl *fc = new CFireControl(unit, 0, nullptr, nullptr, nullptr, nullptr);
    // Alternating values, so a word that slips to a neighbouring instrument shows up. Rating 0 has
    // six instruments, with no leading reticle.
    int in[6] = {1, 0, 1, 0, 1, 0};
    fc->RestoreStateFromArray(in, 6);
    int out[8];
    ASSERT_EQ(fc->GetStateInArray(out), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], in[i]);
    // Ties the order to real instruments: word 0 is the speedometer, word 1 the compass, and 1
    // means damaged.
    EXPECT_TRUE(fc->GetSpeedometer()->IsDamaged());
    EXPECT_FALSE(fc->GetCompass()->IsDamaged());
    fc->Release();
    unit->Release();
}

TEST(FireControl, WeaponFireHeldFiresAndReleasedStops)
{
    Counting_Unit *unit = new Counting_Unit(true);
    CFireControl *fc = new CFireControl(unit, 0, nullptr, nullptr, nullptr, nullptr);
    CInputBinding fire("Weapon Fire"), cycle("Weapon Cycle");
    // The controls are read through global pointers, here aimed at bindings local to this test.
    gamectrlWeaponFire = &fire;
    gamectrlWeaponCycle = &cycle;
    fire.setValue(1);
    fc->UpdateControl();
    // Holding the control fires on every update, so two updates make two shots.
    fc->UpdateControl();
    EXPECT_EQ(unit->fired, 2);
    EXPECT_EQ(unit->stopped, 0);
    fire.setValue(0);
    cycle.setValue(1);
    fc->UpdateControl();
    EXPECT_EQ(unit->stopped, 1);
    EXPECT_EQ(unit->cycled, 1);
    // Has to happen before the local bindings go out of scope, or the globals would dangle. It
    // also sets up the last check, an update with no bindings.
    gamectrlWeaponFire = gamectrlWeaponCycle = nullptr;
    fc->UpdateControl();
    // The count rises again though nothing changed: the stop is sent on each update while fire is
    // not held, not just at the moment of release.
    EXPECT_EQ(unit->stopped, 2) << "no binding reads as released";
    fc->Release();
    unit->Release();
}

TEST(DamageIndicator, TheAlarmLastsTwoSecondsOfFrameTime)
{
    CDamageIndicator *gauge = new CDamageIndicator(nullptr, nullptr, nullptr, 640, 480);
    Matrix_3D_Class frame;
    gauge->TriggerAlarm();
    // Eight frames of 0.25 s make the two seconds exactly, as 0.25 has no rounding error in
    // binary. The time is checked before each step, so it must still be above 0 after 1.75 s.
    for (int i = 0; i < 8; ++i) {
        EXPECT_GT(gauge->alarmTime, 0) << "frame " << i;
        gauge->PostSimulate(frame, 0.25);
    }
    EXPECT_LE(gauge->alarmTime, 0);
    // One more frame shows that the time settles at exactly 0 instead of running on below it.
    gauge->PostSimulate(frame, 0.25);
    EXPECT_EQ(gauge->alarmTime, 0);
    gauge->TriggerAlarm();
    gauge->StopAlarm();
    EXPECT_EQ(gauge->alarmTime, 0);
    EXPECT_EQ(gauge->GetAlarmSound(), nullptr) << "no sounds without a player";
    gauge->Release();
}

}   // namespace

}   // namespace fire_control_test
