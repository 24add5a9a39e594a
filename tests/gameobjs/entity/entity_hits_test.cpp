// Units in combat: a hit's damage, smoke, heat, sounds of the brain and the
// player's statistics; explosions by kind; death and kill counting in
// single and multiplayer games; repair and the respawn's reset; weapon
// selection, firing, range and targeting; the order queue; and the small
// accessors the brain and the displays use. Units are plain entities with
// racks of inert weapons, in a world built from a transfer block (for the
// statistics) without a scene.
#include "gameobjs/entity/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "aisystem/brain/access_name.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "util/processor.h"
#include "tests/support/box_mesh.h"

namespace {

// Packs a damage word: the amount goes above DAMAGE_AMOUNT_SHIFT and the kind bits are ORed in as
// they are. Nothing masks them, so `kinds` must stay below the shift or it would change the
// amount.
uint32_t Hit_Of(uint32_t amount, uint32_t kinds = 0)
{
    return kinds | (amount << DAMAGE_AMOUNT_SHIFT);
}

// A unit of the tests, on a side, with 100 hit points and a rack of inert
// weapons when asked.
struct Unit : Entity_Class {
    // The fixture counts on these 100 points: the smoke, death and repair cases all reckon from a
    // full unit. The cast gives the null name the type char *, so that the constructor taking a
    // name is chosen.
    explicit Unit(int side_, bool user = false) : Entity_Class(static_cast<char *>(nullptr), user)
    {
        side = side_;
        SetLifePoints(100);
        SetMaxLifePoints(100);
        Set_bSphere(0, 0, 0, 2.0f);
    }
    // `hard` hard-point weapons, then `grenades` and `back` back-pack ones,
    // each with 10 rounds of 7 and a range of 10 to 100 metres.
    void Give_Rack(int hard, int grenades = 0, int back = 0)
    {
        // The trailing parentheses null every slot, so those beyond `total` read as empty. Call
        // this once per unit and with a total that fits WEAPON_RACK_SLOTS; neither is checked
        // here.
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        const int total = hard + grenades + back;
        for (int slot = 0; slot < total; ++slot) {
            char name[] = "gun";
            CWeapon *w = new CWeapon(name, this, nullptr, false);
            w->ammo = w->maxAmmo = 10;
            w->minRange = 10;
            w->maxRange = 100;
            // InWeaponsRange adds this margin to the range and TargetInRange with a point does
            // not: with a maximum of 100, a unit at 104 still passes the first while a point at
            // 100.001 fails the second.
            w->rangeMargin = 5;
            w->serial = static_cast<uint16_t>(slot + 1);
            w->SetHitPoints(Damage_From_Word(Hit_Of(7, DAMAGE_LASER)));
            weaponRack[slot] = w;
        }
        // Slots are filled in the order hard points, grenades, back pack, and the three counts
        // describe that layout. They have to agree with it, since weapon cycling stops at the
        // hard-point count.
        weaponAmount = total;
        hardPointAmount = hard;
        grenadeAmount = grenades;
        backPackAmount = back;
        // Active weapon numbers start at 1 and 0 means none, so slot 0 is weapon 1. The first
        // weapon is also selected below, to keep its own flag in step with the number.
        activeWeapon = total > 0 ? 1 : 0;
        activeGrenade = grenades > 0 ? 1 : 0;
        if (total > 0)
            weaponRack[0]->Select();
    }
    void Place(double x, double y, double z) { Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z)); }
    void Set_Remote() { SetRemote(); }
    void Set_Injured() { injured = 1; }
    void Set_Died_With_Flag(bool on) { diedWithFlag = on; }
    bool Died_With_Flag() const { return diedWithFlag; }
    int Armor() const { return armor; }
    // Lowers only the current statistics. A backup taken earlier keeps the old values, which gives
    // repair and reset a gap to close.
    void Lower(int armour, int move1)
    {
        armor -= armour;
        movement1 -= move1;
    }
    void Set_Perks(uint32_t perks, uint32_t flaws)
    {
        perksFlaws[0] = perks;
        perksFlaws[1] = flaws;
    }
    // The brain's flags, read by the order test: bit 5 must be set once a commanded order has been
    // accepted.
    uint8_t Order_Flags() { return GetBrain()->flags; }
};

// A projectile of the tests fired by `owner`.
CBullet *Shot_By(Entity_Class *owner)
{
    // The caller gets the new bullet's reference and has to release it, as Hit does. `owner` may
    // be null for a shot that nobody fired.
    char name[] = "shot";
    return new CBullet(name, owner);
}

// Stands in for the debris effect. The fixture installs Throw in the Entity_Throw_Debris hook, so
// an explosion adds a record here instead. The unit pointers are plain ones without a reference,
// good only while the fixture keeps the unit.
struct Debris_Log {
    static std::vector<std::pair<Entity_Class *, Entity_Debris>> thrown;
    static void Throw(Entity_Class *unit, const Entity_Debris &d) { thrown.push_back({unit, d}); }
};
// One log serves all tests, so SetUp empties it, and the explosion test empties it again before
// each case.
std::vector<std::pair<Entity_Class *, Entity_Debris>> Debris_Log::thrown;

// Gives each test a fresh world, configuration and statistics block. Units made through Make
// belong to the fixture, which releases them before it takes down the world they lived in.
class Entity_Combat : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = new CConfiguration;
        transfer = new DataTransfer();
        // Only the configuration is supplied; the two other driver pointers stay null, as the
        // tests need neither.
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("t", &drivers, transfer);
        World = world;
        // Points into the transfer block handed to the world, so a test reads the very counters
        // the game code writes. It is valid until TearDown deletes the block.
        stats = &transfer->shellData.stats;
        Debris_Log::thrown.clear();
        Entity_Throw_Debris = Debris_Log::Throw;
    }
    void TearDown() override
    {
        // Unhooked first, so that nothing released below can still write to the log.
        Entity_Throw_Debris = nullptr;
        for (Unit *u : units) {
            // Weapons hold references to their targets, so two units aiming at each other would
            // keep each other alive. Dropping those references first lets Release free both.
            u->ClearReferences();
            u->Release();
        }
        // A test may have pointed this global at one of the units just released; left set, it
        // would dangle into the next test.
        Global_User_Entity = nullptr;
        // Units made in a multiplayer game joined the network objects.
        if (networkObjects)
            networkObjects->Release();
        // Cleared so that the next test's teardown does not release the same list a second time.
        networkObjects = nullptr;
        // The world goes before the configuration and the transfer block it was built from, since
        // both must outlive it.
        delete world;
        World = nullptr;
        Global_Config = nullptr;
        config->Release();
        delete transfer;
    }
    // The fixture keeps the unit's first reference, so a test must not release it. A test that
    // hands the unit to a list with its own claim adds a reference for that list.
    Unit *Make(int side, bool user = false)
    {
        Unit *u = new Unit(side, user);
        units.push_back(u);
        return u;
    }
    // `victim` takes `word` from a shot of `shooter` (or of nobody).
    void Hit(Unit *victim, uint32_t word, Entity_Class *shooter = nullptr, bool sound = true)
    {
        // The shooter reaches the victim only as this bullet's owner. The bullet lives for the one
        // call, and nothing flies or collides here.
        CBullet *b = Shot_By(shooter);
        victim->TakeHit(Damage_From_Word(word), 0, sound, b);
        b->Release();
    }

    CConfiguration *config = nullptr;
    DataTransfer *transfer = nullptr;
    CWorld *world = nullptr;
    dt_Stats *stats = nullptr;
    std::vector<Unit *> units;
};

}   // namespace

// ------------------------------------------------------------------ hits

TEST_F(Entity_Combat, AHitSmokesByItsShareOfTheHitPointsAndTellsTheBrain)
{
    // With 100 hit points the bands are: above a quarter (26) smoke 1 and signal 4; above an
    // eighth up to and including a quarter (13 and 25) smoke 2 and signal 3; below that (12) no
    // smoke and signal 2.
    struct Case {
        uint32_t amount;
        int smoking;
        uint16_t reaction;
    } cases[] = {{26, 1, 4}, {25, 2, 3}, {13, 2, 3}, {12, 0, 2}};
    for (const Case &c : cases) {
        // A fresh unit for each case, so that the share is taken of full hit points and no smoke
        // or signal is left from the case before.
        Unit *u = Make(1);
        Hit(u, Hit_Of(c.amount));
        EXPECT_EQ(u->GetLifePoints(), 100 - static_cast<int>(c.amount)) << c.amount;
        EXPECT_EQ(u->GetSmoking(), c.smoking) << c.amount;
        EXPECT_EQ(u->GetBrain()->hit_signal_pending, c.reaction) << c.amount;
        EXPECT_TRUE(u->IsAlive());
    }
}

TEST_F(Entity_Combat, NoAmountOrANoDamageUnitChangesNothingNotEvenTheHeat)
{
    Unit *u = Make(1);
    // Sets low bits of the word but leaves its amount at zero. The hit must end before it touches
    // hit points, heat or the brain's signal.
    Hit(u, 0x3FFF);
    EXPECT_EQ(u->GetLifePoints(), 100);
    EXPECT_EQ(u->GetHeatAccumulator(), 0.0f);
    EXPECT_EQ(u->GetBrain()->hit_signal_pending, 0);

    // The heat of 5 is not simply the amount carried over: a haywire hit of 30 also leaves 5 in
    // the friendly-fire test. The ordinary damage is taken besides.
    Hit(u, Hit_Of(5, DAMAGE_HAYWIRE));
    EXPECT_EQ(u->GetHeatAccumulator(), 5.0f);
    EXPECT_EQ(u->GetLifePoints(), 95);

    // The flag is set on a unit already hurt and heated, so the checks show that both values stand
    // still rather than fall back to their start.
    u->Game_Flags |= OBJ_FLAG_NO_DAMAGE;
    Hit(u, Hit_Of(50, DAMAGE_HAYWIRE));
    EXPECT_EQ(u->GetLifePoints(), 95);
    EXPECT_EQ(u->GetHeatAccumulator(), 5.0f);
}

TEST_F(Entity_Combat, HitPointsAtExactlyZeroLiveAndBelowZeroDie)
{
    Unit *shooter = Make(2);
    Unit *u = Make(1);
    // Takes exactly all 100 points. Death needs a value below zero, so at 0 the unit still lives
    // and the single point below is what kills it.
    Hit(u, Hit_Of(100), shooter);
    EXPECT_EQ(u->GetLifePoints(), 0);
    EXPECT_TRUE(u->IsAlive());
    EXPECT_FALSE(u->IsDead());

    Hit(u, Hit_Of(1), shooter);
    EXPECT_EQ(u->GetLifePoints(), -1);
    EXPECT_FALSE(u->IsAlive());
    EXPECT_TRUE(u->IsDead());
    EXPECT_EQ(u->WhoKilledMe(), shooter);
    // The death is also marked in bit 0 of the brain's status bits, apart from the unit's own dead
    // state.
    EXPECT_EQ(u->GetBrain()->status_bits & 1, 1);
}

TEST_F(Entity_Combat, TheShootersAccountsAndThePlayersHits)
{
    Unit *player = Make(2, true);
    Unit *u = Make(1);
    // The attempted damage is set by hand because no weapon fires here. The hit of 10 then gives a
    // ratio of 10 / 40 = 0.25.
    player->GetBrain()->damage_attempted = 40;
    Hit(u, Hit_Of(10), player);
    EXPECT_EQ(player->GetBrain()->damage_achieved, 10.0f);
    EXPECT_FLOAT_EQ(player->GetBrain()->hit_ratio, 0.25f);
    EXPECT_EQ(u->GetBrain()->last_striker, player);
    EXPECT_EQ(stats->hits, 1);

    // A unit of side 0 leaves the shooter's accounts alone; a hit on one's
    // own side is no hit of the player's.
    Unit *neutral = Make(0);
    Hit(neutral, Hit_Of(10), player);
    EXPECT_EQ(player->GetBrain()->damage_achieved, 10.0f);
    Unit *mate = Make(2);
    Hit(mate, Hit_Of(10), player);
    // Three shots have landed but two count: the one at the enemy and the one at the neutral unit.
    // The mate's is left out, although outside a multiplayer game it still costs that unit 10
    // points.
    EXPECT_EQ(stats->hits, 2);
    EXPECT_EQ(mate->GetLifePoints(), 90);
}

TEST_F(Entity_Combat, WithoutFriendlyFireATeamMatesHitChangesNothing)
{
    // A new configuration has friendly fire off, which the first half of the test relies on. The
    // rule applies in multiplayer games only.
    config->SetMultiPlayer(true);
    Unit *shooter = Make(1, true);
    Unit *mate = Make(1);
    Hit(mate, Hit_Of(30, DAMAGE_HAYWIRE), shooter);
    EXPECT_EQ(mate->GetLifePoints(), 100);
    EXPECT_EQ(shooter->GetBrain()->damage_achieved, 0.0f);
    EXPECT_EQ(mate->GetBrain()->last_striker, nullptr);
    // The heat comes before the shooter is looked at.
    EXPECT_EQ(mate->GetHeatAccumulator(), 5.0f);

    // The same pair with the setting on: now the 30 points come off the mate's untouched 100.
    config->SetFriendlyFire(true);
    Hit(mate, Hit_Of(30), shooter);
    EXPECT_EQ(mate->GetLifePoints(), 70);
}

TEST_F(Entity_Combat, ARemoteUnitsHitCountsButItsOwnerAppliesTheDamage)
{
    Unit *player = Make(2, true);
    Unit *u = Make(1);
    // On a local unit 60 points would leave 40 and heavy smoke. Here the hit points and smoke stay
    // as they were, while the striker and the player's hit are still recorded on this machine.
    u->Set_Remote();
    Hit(u, Hit_Of(60), player);
    EXPECT_EQ(u->GetLifePoints(), 100);
    EXPECT_EQ(u->GetSmoking(), 0);
    EXPECT_EQ(u->GetBrain()->last_striker, player);
    EXPECT_EQ(stats->hits, 1);
}

// ------------------------------------------------------- death and kills

TEST_F(Entity_Combat, KillsCountForTheUnitTypesThatCount)
{
    struct Case {
        int type;
        bool counts;
    } cases[] = {{2, true}, {3, true}, {4, false}, {5, true}, {7, false}, {10, true}, {1, false}};
    for (const Case &c : cases) {
        Unit *player = Make(2, true);
        Unit *u = Make(1);
        // The rack is needed for the type to decide: an unarmed unit is not counted whatever its
        // type, as the last part shows.
        u->Give_Rack(1);
        u->SetAIControlClass(static_cast<unsigned>(c.type));
        // The statistics run on through the loop, so each case compares with the count just before
        // its own hit.
        const int before = stats->kills;
        Hit(u, Hit_Of(200), player);
        EXPECT_FALSE(u->IsAlive());
        EXPECT_EQ(stats->kills - before, c.counts ? 1 : 0) << c.type;
    }
    // A unit without weapons is no kill.
    Unit *player = Make(2, true);
    Unit *unarmed = Make(1);
    // Type 2 counts in the table above, so the missing weapons are the only reason left for no
    // kill.
    unarmed->SetAIControlClass(2);
    const int before = stats->kills;
    Hit(unarmed, Hit_Of(200), player);
    EXPECT_EQ(stats->kills, before);
}

TEST_F(Entity_Combat, AKillerNamedBeforeTheDeathStandsWhenItsBrainSawNoStrike)
{
    // As the network names the killer of another machine's unit.
    Unit *player = Make(2, true);
    Unit *u = Make(1);
    u->Give_Rack(1);
    u->SetAIControlClass(2);
    const int before = stats->kills;
    // No hit is dealt, so the brain has no last striker that could name the killer. Death must
    // then keep the one set here and credit the player.
    u->SetKiller(player);
    u->Death();
    EXPECT_EQ(stats->kills - before, 1);
}

TEST_F(Entity_Combat, ThePlayersDeathIsCountedAndItsTargetsAreDropped)
{
    Unit *enemy = Make(2);
    Unit *player = Make(1, true);
    player->Give_Rack(2);
    player->SetWeaponTarget(enemy);
    // Taken with the target already set, so the expected fall by one is the reference that the
    // player's aim held.
    const int held = enemy->Get_Ref_Count();
    Hit(player, Hit_Of(150), enemy);
    EXPECT_EQ(stats->deaths, 1);
    // The player was the victim, so the death must not show up as a kill as well.
    EXPECT_EQ(stats->kills, 0);
    EXPECT_EQ(player->GetWeapon(0)->GetActiveTarget(), nullptr);
    EXPECT_EQ(enemy->Get_Ref_Count(), held - 1);
}

namespace {

// The kinds that refine the hit with their own TakeHit: a vehicle and a
// gear, worn down through their armour, and a foot soldier.
struct Mover : Moving_Entity_Class {
    // Enough armour for a hit of 40 to wear it down without killing the vehicle, so that the same
    // unit can be struck again after the game's end.
    Mover() : Moving_Entity_Class(false) { armor = 160; }
    int Armor() const { return armor; }
};
struct Walker : CGear {
    Walker() : CGear(Name(), false, nullptr, nullptr, nullptr)
    {
        init_rsqrt_table();
        Set_Child(new Hierarchy_Object_Class(this, "hull"));
        armor = 100;
    }
    // The constructors want a writable char *, so a literal will not do. Being static, the
    // function can be called while the base class is still being built, and the array outlives
    // every unit named from it. Soldier uses it too.
    static char *Name()
    {
        static char name[] = "gear";
        return name;
    }
    int Armor() const { return armor; }
};
struct Soldier : CInfantery {
    // A foot soldier is measured by hit points and not by armour, so these are what the test sets
    // and reads.
    Soldier() : CInfantery(Walker::Name(), false, nullptr, nullptr) { SetLifePoints(100); }
};
// Lets unique_ptr hold a reference-counted unit: it is released, not deleted, and drops its
// references first as in the fixture's teardown. It runs when the test body ends, while the world
// still exists.
struct Releaser {
    void operator()(Entity_Class *u) const
    {
        u->ClearReferences();
        u->Release();
    }
};

}   // namespace

// The others read this machine's tallies at its game's end: from then on
// nothing here is hurt or dies of a hit, of whatever kind (a world script's
// strikes still fall). A mission of one player ending counts its hits.
TEST_F(Entity_Combat, OnceANetworkGameHasEndedHereNoHitHurts)
{
    config->SetMultiPlayer(true);
    Unit *player = Make(1, true), *building = Make(2);
    std::unique_ptr<Mover, Releaser> mover(new Mover);
    std::unique_ptr<Walker, Releaser> gear(new Walker);
    std::unique_ptr<Soldier, Releaser> soldier(new Soldier);
    // Pairs each unit with a function that reads whichever value wears down on it: hit points for
    // the entities and the soldier, armour for the vehicle and the gear. One loop can then check
    // them all.
    const struct {
        const char *name;
        Entity_Class *unit;
        std::function<int()> wear;
    } kinds[] = {
        {"the player", player, [&] { return player->GetLifePoints(); }},
        {"an entity", building, [&] { return building->GetLifePoints(); }},
        {"a moving entity", mover.get(), [&] { return mover->Armor(); }},
        {"a gear", gear.get(), [&] { return gear->Armor(); }},
        {"a soldier", soldier.get(), [&] { return soldier->GetLifePoints(); }},
    };
    for (const auto &k : kinds) {
        const int before = k.wear();
        // TakeHit is called directly because Hit accepts only the tests' own Unit. There is no
        // bullet, so no shooter is involved. This pass proves that each kind can be hurt at all;
        // without it the check after the end would prove nothing.
        k.unit->TakeHit(Damage_From_Word(Hit_Of(40)), 0, false, nullptr);
        EXPECT_LT(k.wear(), before) << k.name << " while the game lasts";
    }
    world->Terminate(3.0f, static_cast<GAME_RESULT>(3), true);
    for (const auto &k : kinds) {
        const int before = k.wear();
        // Far more than any of them has left, so a single kind that missed the check would lose
        // points or die here.
        k.unit->TakeHit(Damage_From_Word(Hit_Of(1000)), 0, false, nullptr);
        EXPECT_EQ(k.wear(), before) << k.name;
        EXPECT_TRUE(k.unit->IsAlive()) << k.name;
    }
    EXPECT_EQ(stats->deaths, 0);
    // The world stays ended and only the multiplayer setting changes. The same hit now kills,
    // which shows that both conditions together stop the damage.
    config->SetMultiPlayer(false);
    Hit(player, Hit_Of(1000));
    EXPECT_FALSE(player->IsAlive());
    EXPECT_EQ(stats->deaths, 1);
}

// The player's rounds count while a network game lasts and stop with it, as
// its hits do: the tally the game ends with is the one the others read. A
// mission of one player counts them to its last frame; a computer unit's
// rounds are never the player's.
TEST_F(Entity_Combat, OnceANetworkGameHasEndedHereThePlayersRoundsNoLongerCount)
{
    Unit *player = Make(1, true), *other = Make(2);
    player->Give_Rack(1);
    other->Give_Rack(1);
    CWeapon *gun = player->GetWeapon(0), *theirs = other->GetWeapon(0);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(theirs, nullptr);
    config->SetMultiPlayer(true);
    // Two rounds of the player and one of the computer unit: the count of 2 shows that the third
    // was ignored.
    gun->IncrementShotsStat();
    gun->IncrementShotsStat();
    theirs->IncrementShotsStat();
    EXPECT_EQ(stats->shots, 2);
    world->Terminate(3.0f, static_cast<GAME_RESULT>(2), true);
    gun->IncrementShotsStat();
    EXPECT_EQ(stats->shots, 2) << "a round of the closing seconds";
    // Again only the setting changes while the world stays ended, and the count moves on from 2 to
    // 3.
    config->SetMultiPlayer(false);
    gun->IncrementShotsStat();
    EXPECT_EQ(stats->shots, 3) << "a mission of one player";
}

TEST_F(Entity_Combat, FlagGamesScoreTheKillAndTheFlag)
{
    config->SetMultiPlayer(true);
    // In game type 3 a kill is worth 1 point and a carrier 10 more, so 11 for both player and
    // team; when a mate does it, only the team gets the 11. In type 2 a carrier brings the player
    // 10 and the team nothing.
    struct Case {
        const char *what;
        int game;
        bool playerKills;
        bool victimHadFlag;
        int kills, score, teamScore, carrierVictims;
    } cases[] = {
        {"capture the flag, plain kill", 3, true, false, 1, 1, 1, 0},
        {"capture the flag, carrier killed", 3, true, true, 1, 11, 11, 1},
        {"capture the flag, a mate kills a carrier", 3, false, true, 0, 0, 11, 0},
        {"steal the beacon, carrier killed", 2, true, true, 1, 10, 0, 1},
        {"steal the beacon, a mate kills a carrier", 2, false, true, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        *stats = dt_Stats();
        config->SetMpGameType(c.game);
        Unit *player = Make(1, true);
        // Units of earlier cases are still held by the fixture, so the global has to name the
        // player of this case before the kill is scored.
        Global_User_Entity = player;
        Unit *killer = c.playerKills ? player : Make(1);
        Unit *victim = Make(2);
        // Armed and of type 2, so that the death qualifies as a kill and only the killer and the
        // flag differ between cases.
        victim->Give_Rack(1);
        victim->SetAIControlClass(2);
        victim->Set_Died_With_Flag(c.victimHadFlag);
        Hit(victim, Hit_Of(200), killer);
        EXPECT_EQ(stats->kills, c.kills) << c.what;
        EXPECT_EQ(stats->score, c.score) << c.what;
        EXPECT_EQ(stats->teamScore, c.teamScore) << c.what;
        EXPECT_EQ(stats->flagCarrierVictims, c.carrierVictims) << c.what;
        // Death uses up the mark, so the flag cannot be scored a second time from the same unit.
        EXPECT_FALSE(victim->Died_With_Flag()) << c.what;
    }
}

// ------------------------------------------------------------ explosions

TEST_F(Entity_Combat, ExplosionsThrowDebrisByKindAndBlastWithTheUnitsDamageKinds)
{
    CTerrain *terrain = new CTerrain;
    terrain->DefaultMap(false);
    Terrain = terrain;   // the world releases it
    COLLISION_LIST *projectiles = terrain->GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
    // Counts all projectile elements, not just blasts, and for that reason each case compares
    // before and after. Begin and Next keep their place in the list itself, so two walks of one
    // list must not be nested.
    auto blasts = [&]() {
        int n = 0;
        for (CCollElement **e = projectiles->Begin(); e; e = projectiles->Next())
            ++n;
        return n;
    };

    // `first`, `lifetime` and the two types are the debris record expected for a kind, and `blast`
    // tells whether an explosion object must join the projectiles. Kind 7 stands here twice
    // because its lifetime depends on the game: 0 alone, 20 in multiplayer.
    struct Case {
        int kind;
        bool multiplayer;
        float first;
        int lifetime, type1, type2;
        bool blast;
    } cases[] = {
        {1, false, 20.0f, 240, 3, 1, false}, {3, false, 10.0f, 30, 3, 1, true},  {5, false, 15.0f, 240, 3, 1, true},
        {7, false, 1.5f, 0, 2, 4, false},    {7, true, 1.5f, 20, 2, 4, false},   {8, false, 5.0f, 0, 3, 4, true},
        {76, true, 1.5f, 20, 4, 4, false},   {42, false, 1.3f, 240, 3, 1, true},
    };
    for (const Case &c : cases) {
        config->SetMultiPlayer(c.multiplayer);
        Unit *u = Make(1);
        u->Place(100, 12, 100);
        // This is the damage the unit deals, not its life. The blast must take over the two kind
        // bits but replace the amount of 3 by its own, as the word compared below shows.
        u->SetHitPoints(Damage_From_Word(Hit_Of(3, DAMAGE_LASER | DAMAGE_HAYWIRE)));
        Debris_Log::thrown.clear();
        const int before = blasts();
        u->GeneralExplosion(c.kind);
        // An assertion and not an expectation, because the next lines read the first record and
        // would run past an empty log.
        ASSERT_EQ(Debris_Log::thrown.size(), 1u) << c.kind;
        const Entity_Debris &d = Debris_Log::thrown[0].second;
        EXPECT_EQ(Debris_Log::thrown[0].first, u);
        EXPECT_EQ(d.first, c.first) << c.kind;
        EXPECT_EQ(d.lifetime, c.lifetime) << c.kind;
        EXPECT_EQ(d.type1, c.type1) << c.kind;
        EXPECT_EQ(d.type2, c.type2) << c.kind;
        EXPECT_EQ(blasts() - before, c.blast ? 1 : 0) << c.kind;
        if (c.blast) {
            // A new blast is added at the end of the list, so the walk simply keeps the last
            // element it meets.
            CCollElement *e = nullptr;
            for (CCollElement **p = projectiles->Begin(); p; p = projectiles->Next())
                e = *p;
            auto *blast = dynamic_cast<CExplosion *>(e->GetObject());
            ASSERT_NE(blast, nullptr);
            EXPECT_EQ(Damage_Word(blast->GetHitPoints()), DAMAGE_LASER | DAMAGE_HAYWIRE | 0x28000u);
            EXPECT_FLOAT_EQ(blast->Get_bSphere().radius, 18.0f);
            EXPECT_EQ(blast->Transform.Position().x, 100.0);
        }
    }
}

// ------------------------------------------------------- repair and reset

TEST_F(Entity_Combat, RepairMendsOneStepTowardsTheBackup)
{
    Unit *u = Make(1);
    u->Give_Rack(2);
    u->Set_Perks(0x11, 0x22);
    // The backup must come before the damage, since repair works towards the values stored at this
    // moment.
    u->BackupEntityStats();
    const int armour = u->Armor();
    const int move1 = u->GetMovement1Speed();
    u->Lower(3, 2);
    u->Set_Perks(0, 0);
    u->GetWeapon(1)->damaged = 1;
    u->SetSmoking(1);
    // One call gives back one point of each lowered statistic: armour goes from 3 below to 2
    // below, movement from 2 below to 1 below. Weapon damage, perks, flaws and smoke are put right
    // at once.
    u->RepairEntity();
    EXPECT_EQ(u->Armor(), armour - 2);
    EXPECT_EQ(u->GetMovement1Speed(), move1 - 1);
    EXPECT_FALSE(u->GetWeapon(1)->IsDamaged());
    EXPECT_EQ(u->GetPerks()[0], 0x11u);
    EXPECT_EQ(u->GetPerks()[1], 0x22u);
    EXPECT_EQ(u->GetSmoking(), 0);
    EXPECT_TRUE(u->IsTacticalEnabled());
    // Two more calls close the remaining gap of 2, and the armour ends exactly at the stored
    // value.
    u->RepairEntity();
    u->RepairEntity();
    EXPECT_EQ(u->Armor(), armour);
    EXPECT_EQ(u->GetMaxArmor(), armour);

    // Without a backup the statistics stay as they are.
    Unit *plain = Make(1);
    const int plainArmour = plain->Armor();
    // With no stored values there is nothing to step towards, so the 3 points stay lost.
    plain->Lower(3, 0);
    plain->RepairEntity();
    EXPECT_EQ(plain->Armor(), plainArmour - 3);
}

TEST_F(Entity_Combat, AResetBringsADeadUnitBackWhole)
{
    Unit *enemy = Make(2);
    Unit *u = Make(1);
    u->Give_Rack(2);
    u->BackupEntityStats();
    const int armour = u->Armor();
    u->Lower(5, 3);
    u->GetWeapon(0)->ammo = 2;
    u->GetWeapon(1)->SetActiveTarget(enemy);
    // Takes a slot counted from 0, so this is the second weapon. The checks after the reset expect
    // this choice to survive it.
    u->Select_Weapon(1);
    u->Game_Flags |= UNIT_FLAG_MISSILE_WARNING;
    // The first hit leaves heat and smoke for the reset to clear while the unit still lives; the
    // second takes it below zero.
    Hit(u, Hit_Of(30, DAMAGE_HAYWIRE), enemy);
    Hit(u, Hit_Of(130), enemy);
    // The rest has meaning only for a dead unit, so the test stops here if it survived.
    ASSERT_FALSE(u->IsAlive());

    u->ResetEntity();
    EXPECT_TRUE(u->IsAlive());
    EXPECT_FALSE(u->IsDead());
    EXPECT_EQ(u->GetLifePoints(), 100);
    EXPECT_EQ(u->WhoKilledMe(), nullptr);
    EXPECT_EQ(u->GetBrain()->killer, nullptr);
    EXPECT_EQ(u->GetHeatAccumulator(), 0.0f);
    EXPECT_EQ(u->Armor(), armour);
    EXPECT_EQ(u->GetSmoking(), 0);
    // The rounds come back from the weapon's own maximum, 2 up to 10.
    EXPECT_EQ(u->GetWeapon(0)->ammo, 10);
    EXPECT_EQ(u->GetWeapon(1)->GetActiveTarget(), nullptr);
    EXPECT_FALSE(u->GetWeapon(0)->selected);
    EXPECT_TRUE(u->GetWeapon(1)->selected);
    // The top speed follows from the restored movement value: times 6, then times 0.278 to turn
    // km/h into m/s. A movement of 8 would give 13.344.
    EXPECT_NEAR(u->GetMaxSpeed(), u->GetMovement1Speed() * 6 * 0.278, 1e-4);
    EXPECT_EQ(u->Game_Flags & UNIT_FLAG_MISSILE_WARNING, 0u);
}

// ------------------------------------------------------------ weapon use

TEST_F(Entity_Combat, CyclingStaysAmongTheHardPointWeapons)
{
    Unit *u = Make(1);
    // Four weapons, of which the last is a back-pack one. Cycling starts at weapon 1 and must wrap
    // after 3 without reaching it.
    u->Give_Rack(3, 0, 1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        u->CycleWeapon();
        seen.push_back(u->GetActiveWeapon());
        // The active number counts from 1 and GetWeapon from 0, hence the subtraction.
        EXPECT_TRUE(u->GetWeapon(u->GetActiveWeapon() - 1)->selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    EXPECT_FALSE(u->GetWeapon(0)->selected);

    // No weapon lies in that slot, so the call refuses. Slot 3 is accepted next: direct selection
    // does reach the back-pack weapon that cycling passes over.
    EXPECT_FALSE(u->Select_Weapon(7));
    EXPECT_TRUE(u->Select_Weapon(3));
    EXPECT_EQ(u->GetActiveWeapon(), 4);

    Unit *grenadier = Make(1);
    // Grenades are numbered among themselves from 1, not by rack slot, so the two alternate
    // between 2 and 1 although they lie behind a hard-point weapon.
    grenadier->Give_Rack(1, 2);
    grenadier->ChangeGrenade();
    EXPECT_EQ(grenadier->GetActiveGrenade(), 2);
    grenadier->ChangeGrenade();
    EXPECT_EQ(grenadier->GetActiveGrenade(), 1);
}

TEST_F(Entity_Combat, FiringObeysTheWeaponLockAndStoppingReleasesEverything)
{
    Unit *enemy = Make(2);
    Unit *u = Make(1);
    u->Give_Rack(2);
    u->LockWeapons(true);
    EXPECT_FALSE(u->FireWeapon());
    EXPECT_FALSE(u->IsFiringWeapon());
    u->LockWeapons(false);
    // The argument becomes the burst length of the active weapon.
    EXPECT_TRUE(u->FireWeapon(4));
    EXPECT_EQ(u->GetWeapon(0)->burstAmount, 4);

    // Triggered by hand, as no simulation step runs here to do it. NetIsFiringWeapon can then be
    // seen to answer yes before the stop and no after it.
    u->GetWeapon(0)->Trigger(true);
    EXPECT_TRUE(u->NetIsFiringWeapon());
    u->SetWeaponTarget(enemy);
    EXPECT_EQ(u->GetWeapon(0)->GetActiveTarget(), enemy);
    u->StopAllWeapons();
    EXPECT_FALSE(u->IsFiringWeapon());
    EXPECT_FALSE(u->NetIsFiringWeapon());
    EXPECT_EQ(u->GetWeapon(0)->GetActiveTarget(), nullptr);

    // The sum over loaded weapons, 7 + 7. Emptying one takes its 7 away, and the unit is out of
    // ammunition only once both are empty.
    EXPECT_EQ(u->GetWeaponThreat(), 14u);
    EXPECT_FALSE(u->OutOfAmmo());
    u->GetWeapon(0)->ammo = 0;
    EXPECT_EQ(u->GetWeaponThreat(), 7u);
    u->GetWeapon(1)->ammo = 0;
    EXPECT_TRUE(u->OutOfAmmo());
}

TEST_F(Entity_Combat, RangeTestsAgainstTheSelectedWeapon)
{
    Unit *u = Make(1);
    u->Place(0, 0, 0);
    Vector_3D_Class none(50, 0, 0);
    EXPECT_FALSE(u->TargetInRange(none)) << "no weapons";
    u->Give_Rack(1);
    struct Case {
        // Both ends of the 10 to 100 range belong to it; a point nearer than the minimum is
        // refused just like one too far away.
        double x;
        bool in;
    } cases[] = {{5, false}, {10, true}, {50, true}, {100, true}, {100.001, false}};
    for (const Case &c : cases) {
        Vector_3D_Class p(c.x, 0, 0);
        EXPECT_EQ(u->TargetInRange(p), c.in) << c.x;
    }
    Unit *other = Make(2);
    other->Place(0, 0, 104);
    EXPECT_TRUE(u->InWeaponsRange(other));
    other->Place(0, 0, 106);
    EXPECT_FALSE(u->InWeaponsRange(other));
    other->Place(0, 0, 60);
    // TargetInRange without an argument tests the locked target. At 60 metres it passes, and after
    // the target's death it fails though the distance is unchanged.
    u->LockTarget(other);
    EXPECT_TRUE(u->TargetInRange());
    other->InstantDeath();
    EXPECT_FALSE(u->TargetInRange());
}

TEST_F(Entity_Combat, TheBrainIsToldWhereToLookAndWhomToEngage)
{
    Unit *u = Make(1);
    Unit *other = Make(2);
    other->Place(5, 0, 7);
    CBrainContext *b = u->GetBrain();
    // Looking sets the target and the time before another may be chosen, and switches scanning off
    // and aiming on. It does not lock; only LockTarget does.
    u->LookAt(other, 2.5f);
    EXPECT_EQ(b->weapons_target, other);
    EXPECT_EQ(b->retarget_timer, 2.5f);
    EXPECT_EQ(b->auto_scan, 0);
    EXPECT_EQ(b->auto_aim, 1);
    u->LockTarget(other);
    EXPECT_EQ(b->target_locked, 1);
    // A null target is the way to unlock, and it also switches the scanning back on.
    u->LockTarget(nullptr);
    EXPECT_EQ(b->target_locked, 0);
    EXPECT_EQ(b->auto_scan, 1);

    // A unit cannot be made to engage itself: the call is ignored and the mode stays at none.
    u->ForceEngagement(u);
    EXPECT_EQ(b->engagement_mode, ENGAGEMENT_NONE);
    u->ForceEngagement(other);
    EXPECT_EQ(b->engagement_mode, ENGAGEMENT_COMBAT);
    EXPECT_NE(b->engaged & ENGAGED_THIS_FRAME, 0);
    EXPECT_EQ(b->target_point.z, 7.0);
    EXPECT_EQ(b->combat_time, 0.5f);
    // Moving on to the phase after combat undoes this frame's engaged mark and the lock, and
    // starts a longer time of 6 in place of the 0.5.
    u->ForcePostEngagement(other);
    EXPECT_EQ(b->engagement_mode, ENGAGEMENT_POST_COMBAT);
    EXPECT_EQ(b->engaged & ENGAGED_THIS_FRAME, 0);
    EXPECT_EQ(b->target_locked, 0);
    EXPECT_EQ(b->post_combat_time, 6.0f);

    u->SetAIControlClass(5);
    // 14 is not accepted and the earlier 5 stands. 0 is accepted further down and takes the unit
    // out of the weapons' targets.
    u->SetAIControlClass(14);
    EXPECT_EQ(b->ai_control_class, 5);
    EXPECT_TRUE(u->IsWeaponsTarget());
    u->SetAIControlClass(0);
    EXPECT_FALSE(u->IsWeaponsTarget());
}

TEST_F(Entity_Combat, TheAiTurnRateFollowsTheManoeuvrability)
{
    // The rate is (m + 5) * pi / 8, held between pi / 8 and pi. So 0 gives 5 pi / 8 and 3 just
    // reaches pi; -10 and 9 fall outside and take the nearest limit.
    struct Case {
        int m;
        double rate;
    } cases[] = {{-10, M_PI / 8}, {-4, M_PI / 8}, {0, 5 * M_PI / 8}, {3, M_PI}, {9, M_PI}};
    Unit *u = Make(1);
    for (const Case &c : cases) {
        u->SetManoeuvrability(c.m);
        u->SetAISteering();
        EXPECT_NEAR(u->GetAISteering(), c.rate, 1e-6) << c.m;
        EXPECT_EQ(u->GetMaxTurnStep(), 0.0f);
    }
}

TEST_F(Entity_Combat, RadarColoursOfOtherUnits)
{
    Unit *u = Make(1);
    Unit *mate = Make(1), *neutral = Make(0), *enemy = Make(2), *reticled = Make(2), *marked = Make(2);
    Unit *injured = Make(2);
    // A unit of type 1 is neutral whatever its side.
    for (Unit *o : {mate, neutral, enemy, reticled, marked, injured})
        o->SetAIControlClass(2);
    Unit *typeOne = Make(2);
    // This unit and the next two are on the enemy side, so their colours show that the flags and
    // the injury are looked at before the side.
    reticled->Game_Flags |= UNIT_FLAG_TARGETED;
    marked->Render_Flags |= 1u << 13;
    injured->Set_Injured();
    struct Case {
        const char *what;
        Entity_Class *other;
        unsigned char r, g, b;
    } cases[] = {
        {"nobody", nullptr, 128, 128, 128},  {"neutral", neutral, 128, 128, 128},  {"mate", mate, 0, 255, 0},
        {"enemy", enemy, 0, 0, 255},         {"reticle", reticled, 255, 255, 255}, {"marked", marked, 255, 0, 0},
        {"injured", injured, 128, 128, 128}, {"type 1", typeOne, 128, 128, 128},
    };
    for (const Case &c : cases) {
        // No expected colour contains a 1, so a channel the call left unwritten would be noticed.
        unsigned char r = 1, g = 1, b = 1;
        u->TacticalColoring(c.other, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.what;
        EXPECT_EQ(g, c.g) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
    }
}

// ---------------------------------------------------------------- orders

TEST_F(Entity_Combat, OrdersAreQueuedByWhoSteersTheUnit)
{
    auto order = [](unsigned flags) { return new COrder(1, flags, nullptr, nullptr, nullptr); };
    Unit *player = Make(1, true);
    // The test holds one reference to each order and a queue takes its own. That lets the order
    // refused here be used again for the remote unit, and one order stand in two queues.
    COrder *plain = order(0), *urgent = order(ORDER_FLAG_COMMANDED);
    player->AddOrder(plain);
    EXPECT_EQ(player->GetOrders()->head, nullptr);
    // The unit bit is no command: the player's unit refuses it too.
    COrder *onUnit = order(ORDER_FLAG_UNIT);
    player->AddOrder(onUnit);
    EXPECT_EQ(player->GetOrders()->head, nullptr);
    onUnit->Release();
    EXPECT_EQ(player->IsExecuting_Orders(), 0);
    // The commanded bit gets an order past the player's control. As the first in the queue it
    // becomes head and cursor at once, and the unit counts as executing.
    player->AddOrder(urgent);
    ASSERT_NE(player->GetOrders()->head, nullptr);
    EXPECT_EQ(player->GetOrders()->head->order, urgent);
    EXPECT_EQ(player->GetOrders()->cursor, player->GetOrders()->head);
    EXPECT_EQ(player->IsExecuting_Orders(), 1);
    EXPECT_NE(player->Order_Flags() & (1 << 5), 0);

    // A remote unit in single play queues its orders here.
    Unit *remote = Make(1);
    // This unit is not steered by a user, so it takes the plain order as well as the commanded one
    // and keeps them in the order given.
    remote->Set_Remote();
    remote->AddOrder(plain);
    remote->AddOrder(urgent);
    ASSERT_NE(remote->GetOrders()->head, nullptr);
    EXPECT_EQ(remote->GetOrders()->head->next->order, urgent);
    EXPECT_EQ(remote->GetOrders()->tail->order, urgent);
    plain->Release();
    urgent->Release();
}

TEST_F(Entity_Combat, AWaitFinishesAfterItsTimeCountingFromTheNextFrame)
{
    Unit *u = Make(1);
    COrder *o = new COrder(1, 0, nullptr, nullptr, nullptr);
    o->status = ORDER_STATUS_NEW;
    // The first call only starts the wait and takes no time off. The next three leave 0.3, 0.1 and
    // -0.1, so the fourth frame is the first to report 3, and a finished order stays finished.
    o->time = 0.5;
    std::vector<int> states;
    for (int frame = 0; frame < 5; ++frame) {
        u->Nop(o, 0.2);
        states.push_back(o->status);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 3, 3}));

    CTerrain ground;
    o->status = ORDER_STATUS_NEW;
    // A plain entity's ExecuteOrder finishes this order in a single call; the waiting belongs to
    // Nop.
    u->ExecuteOrder(o, ground, 0.1);
    EXPECT_EQ(o->status, ORDER_STATUS_DONE);
    o->Release();
}

// ------------------------------------------------------------- accessors

TEST_F(Entity_Combat, AccessorsClampAndConvert)
{
    Unit *u = Make(1);
    // The accuracy is held between 0.05 and 1, so even the worst setting leaves something above
    // zero.
    u->SetAimingAccuracy(0);
    EXPECT_EQ(u->GetAimingAccuracy(), 0.05f);
    u->SetAimingAccuracy(3);
    EXPECT_EQ(u->GetAimingAccuracy(), 1.0f);
    // Given in degrees and kept as a cosine: cos 20 is 0.9397, so a larger tolerance reads back as
    // a smaller number.
    u->SetSlopeTolerance(20);
    EXPECT_NEAR(u->GetSlopeTolerance(), 0.9397, 1e-4);
    // Converted on the way in: 8 * 6 * 0.278 = 13.344, which is what the getter returns.
    u->SetMaxSpeed(8);
    EXPECT_NEAR(u->GetMaxSpeed(), 13.344, 1e-4);

    char name[] = "Alpha1";
    u->Set_Access_Name(name);
    ACCESS_NAME expected;
    str2name(expected, "Alpha1");
    EXPECT_EQ(memcmp(u->Get_Access_Name(), expected.name, 8), 0);
    // A name that starts with a digit is refused and so is a null one; the check after both finds
    // the earlier name unchanged.
    char digit[] = "9lives";
    u->Set_Access_Name(digit);
    u->Set_Access_Name(static_cast<char *>(nullptr));
    EXPECT_EQ(memcmp(u->Get_Access_Name(), expected.name, 8), 0);
    ACCESS_NAME full;
    // Eight letters fill the field with no room for a terminator, so names have to be compared by
    // their 8 bytes and never as strings.
    memcpy(full.name, "BRAVOXYZ", 8);
    u->Set_Access_Name(&full);
    EXPECT_EQ(memcmp(u->Get_Access_Name(), "BRAVOXYZ", 8), 0);

    EXPECT_EQ(u->GetEyePoint().Position().x, u->Transform.p[0]);
    EXPECT_TRUE(u->EnterMovementMode());
    EXPECT_EQ(u->GetJumpJetCharge(), 1.0f);
}

TEST_F(Entity_Combat, MaximaComeFromTheBackupOnceThereIsOne)
{
    Unit *u = Make(1);
    // Until a backup exists the maximum is simply the current value and would sink with it. After
    // BackupEntityStats it stays put while the current value falls.
    EXPECT_EQ(u->GetMaxArmor(), u->Armor());
    EXPECT_EQ(u->GetMaxMovement1Speed(), u->GetMovement1Speed());
    u->BackupEntityStats();
    const int armour = u->Armor();
    u->Lower(4, 1);
    EXPECT_EQ(u->GetMaxArmor(), armour);
    EXPECT_EQ(u->GetMaxMovement1Speed(), u->GetMovement1Speed() + 1);
    EXPECT_EQ(u->GetMaxSensorsPackage(), u->GetSensorsPackage());
}

TEST_F(Entity_Combat, StealthRatingAndDetection)
{
    Unit *u = Make(1);
    // These flaw bits raise the rating, and the result is held at 1. GetEntityPose still returns
    // the 0.95 that was set, so the change is made on reading and not stored.
    u->Set_Perks(0, 3u << 10);
    u->SetStealthRating(0.95f);
    EXPECT_EQ(u->GetStealthRating(), 1.0f);
    EXPECT_EQ(u->GetEntityPose(), 0.95f);
    // This bit works the other way: 0.1 is lowered and held at 0.
    u->Set_Perks(0, 1u << 25);
    u->SetStealthRating(0.1f);
    EXPECT_EQ(u->GetStealthRating(), 0.0f);
    u->Set_Perks(0, 0);
    u->SetStealthRating(0.5f);
    // An active radar halves the rating, 0.5 to 0.25, for as long as the flag is set.
    u->Game_Flags |= UNIT_FLAG_ACTIVE_RADAR;
    EXPECT_EQ(u->GetStealthRating(), 0.25f);

    // The smoothed visibility is detected once it reaches the rating.
    u->Game_Flags &= ~UNIT_FLAG_ACTIVE_RADAR;
    u->SetStealthRating(0.0f);
    EXPECT_TRUE(u->DetectedByEnemy()) << "equal counts as detected";
    u->SetStealthRating(0.5f);
    EXPECT_FALSE(u->DetectedByEnemy());
    // A single sample would be damped by the smoothing. Repeating it brings the smoothed value up
    // past the rating of 0.5.
    for (int i = 0; i < 40; ++i)
        u->SetStealthPos(1.0f);
    EXPECT_TRUE(u->DetectedByEnemy());
}

// ------------------------------------------------- shots through the pass

TEST_F(Entity_Combat, ThePlayersShotsWearAUnitDownUntilItDies)
{
    CTerrain *terrain = new CTerrain;
    terrain->DefaultMap(false);
    Terrain = terrain;   // the world releases it
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    // The mesh's creating reference is dropped after attaching, so each object alone keeps its
    // box. The material is shared by all boxes and released at the end of the test.
    auto give_box = [&](Hierarchy_Object_Class *o, float half) {
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("box", half, material);
        o->Attach_Geometry(mesh, 1);
        mesh->Release();
    };

    Unit *player = Make(1, true);
    Unit *enemy = Make(2);
    enemy->Give_Rack(1);
    enemy->SetAIControlClass(2);
    give_box(enemy, 1.0f);
    enemy->Place(100, 12, 90);
    // The added reference is for the collision list; the fixture's own stays untouched, so the
    // enemy can still be examined after its death.
    enemy->Add_Ref();
    terrain->AddToCollisionList(enemy, false, true, false);

    // Four shots of 30 against 100 points. The last would leave 10 - 30 = -20, yet -1 is expected:
    // a unit that dies has its points set to -1, however hard the blow.
    const int expected[] = {70, 40, 10, -1};
    for (int life : expected) {
        char name[] = "shot";
        CBullet *shot = new CBullet(name, player);
        give_box(shot, 0.05f);
        shot->Set_bSphere(0, 0, 0, 0.1f);
        shot->Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(100, 12, 100));
        shot->SetHitPoints(Damage_From_Word(Hit_Of(30, DAMAGE_LASER)));
        Matrix_3D_Class step;
        // The step carries the shot from z 100 to 70, right through the enemy's box between 89 and
        // 91. It has to match the velocity: 600 a second for 0.05 s is 30.
        step.p[2] = -30;
        shot->Set_Movement(step);
        shot->SetVelocity(0.0f, 0.0f, -600.0f);   // the step of a 0.05 s pass
        terrain->AddToBulletList(shot, true, true);
        // The counter moves on before each solver pass, so that every shot is handled in a frame
        // of its own.
        ++FrameCounter;
        terrain->CollisionSolver(0.05);
        shot->InstantDeath();   // spent on impact
        EXPECT_EQ(enemy->GetLifePoints(), life);
    }
    EXPECT_EQ(stats->hits, 4);
    EXPECT_EQ(stats->kills, 1);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(enemy->WhoKilledMe(), player);
    // One more frame runs after the kill, with the enemy already dead and the last shot spent.
    ++FrameCounter;
    terrain->CollisionSolver(0.05);
    material->Release();
}

TEST_F(Entity_Combat, UnitsAimingAtEachOtherAreFreedWhenTheSceneCloses)
{
    Unit *a = Make(1), *b = Make(2);
    a->Give_Rack(1);
    b->Give_Rack(1);
    a->SetWeaponTarget(b);
    b->SetWeaponTarget(a);
    // The entity list gets its own reference to each unit, which closing the scene gives back. The
    // fixture's reference keeps both units readable after that.
    for (Unit *u : {a, b}) {
        u->Add_Ref();
        Global_Entity_List->Append(u);
    }
    // At this point `a` is held by the fixture, the list and b's weapon. Closing the scene must
    // drop the last two; if the weapons kept their targets, the pair would hold each other for
    // good.
    const int held = a->Get_Ref_Count();
    world->Destroy_Scene();
    EXPECT_EQ(a->Get_Ref_Count(), held - 2) << "the list's and b's weapon's";
    EXPECT_EQ(b->GetWeapon(0)->GetActiveTarget(), nullptr);
}
