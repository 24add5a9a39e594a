#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "tests/support/box_mesh.h"

namespace building_test {

namespace {

DAMAGE_TYPE Hit(uint32_t amount)
{
    return Damage_From_Word(amount << DAMAGE_AMOUNT_SHIFT);
}

// A unit whose statistics the test sets, as the player's unit at a
// service building.
class Served_Unit : public Entity_Class {
public:
    Served_Unit() : Entity_Class(static_cast<char *>(nullptr), false) {}
    void Stats(int armour, int move1) { armor = armour, movement1 = move1; }
    void Backup(int armour, int move1)
    {
        statsBackup = new int32_t[ENTITY_STATS]();
        statsBackup[0] = sensors;
        statsBackup[1] = fireControl;
        statsBackup[2] = armour;
        statsBackup[5] = move1;
        statsBackup[6] = movement2;
        perksBackup[0] = perksFlaws[0];
        perksBackup[1] = perksFlaws[1];
    }
    void Perks(uint32_t p) { perksFlaws[0] = p; }
    void Smoke(int level) { smoking = level; }
    CWeapon *Arm(int slot, int ammo, int maxAmmo)
    {
        if (!weaponRack)
            weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        CWeapon *w = new CWeapon(nullptr, this, nullptr, false);
        w->ammo = ammo;
        w->maxAmmo = maxAmmo;
        w->damaged = 1;
        weaponRack[slot] = w;
        weaponAmount = slot + 1 > weaponAmount ? slot + 1 : weaponAmount;
        return w;
    }
};

class Building_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        whole = model_fixture::Make_Box("whole", 4, material);
        ruin = model_fixture::Make_Box("ruin", 1, material);
    }
    void TearDown() override
    {
        Global_User_Entity = nullptr;
        whole->Release();
        ruin->Release();
        material->Release();
    }
    // A building of `kind` with 20 life points, its model whole and, when
    // `wreck`, a damaged level.
    Building_Class *Make(int kind, bool wreck)
    {
        Building_Class *b = new Building_Class(nullptr, kind, nullptr, nullptr);
        b->Attach_Geometry(whole, 1);
        if (wreck)
            b->Attach_Geometry(ruin, 2);
        b->SetLODPointer(1);
        b->SetLifePoints(20);
        return b;
    }
    // A service building of the given class with its point "HP1" 5 m ahead.
    template <class Service> Service *Make_Service()
    {
        Service *s = new Service(nullptr, nullptr, nullptr);
        Hierarchy_Object_Class *point = new Hierarchy_Object_Class(s, "HP1");
        point->Get_Transform()->p[2] = 5;
        s->Set_Child(point);
        return s;
    }
    FACE_MATERIAL *material;
    SINGLE_MESH_GEOMETRY *whole, *ruin;
};

}   // namespace

// Hits wear a building down; the hit that destroys it leaves the damaged
// model standing in the world, or takes a building without one away.
TEST_F(Building_Test, HitsTurnABuildingIntoAWreck)
{
    for (int kind : {0, 3}) {
        Building_Class *b = Make(kind, true);
        b->TakeHit(Hit(5), 0, false, nullptr);
        EXPECT_EQ(b->GetLifePoints(), 15);
        EXPECT_EQ(b->Get_Geometry(), whole);
        b->TakeHit(Hit(40), 0, false, nullptr);
        EXPECT_TRUE(b->IsAlive()) << "kind " << kind;
        EXPECT_EQ(b->Get_Geometry(), ruin) << "kind " << kind;
        // Dying again changes nothing.
        b->Death();
        EXPECT_TRUE(b->IsAlive());
        b->Release();
    }
    Building_Class *gone = Make(1, false);
    gone->TakeHit(Hit(40), 0, false, nullptr);
    EXPECT_FALSE(gone->IsAlive());
    gone->Release();
}

TEST_F(Building_Test, PlainSideMakesTheBuildingAnAIBuilding)
{
    Building_Class *b = Make(3, false);
    b->SetSide(2);
    EXPECT_EQ(b->GetSide(), 2);
    ASSERT_NE(b->GetBrain(), nullptr);
    EXPECT_EQ(b->GetBrain()->ai_control_class, 14);
    b->Release();
}

// Role buildings count per side; the last one of a side going is what
// their rules look for, and a building is counted off once.
TEST_F(Building_Test, RoleBuildingsAreCountedPerSide)
{
    Gear_Storage_Class *a = new Gear_Storage_Class(nullptr, nullptr, nullptr);
    Gear_Storage_Class *b = new Gear_Storage_Class(nullptr, nullptr, nullptr);
    Gear_Storage_Class *neutral = new Gear_Storage_Class(nullptr, nullptr, nullptr);
    const int before = Gear_Storage_Class::NumberOfInstances.Get(1);
    a->SetSide(1);
    b->SetSide(1);
    neutral->SetSide(0);
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(1), before + 2);
    a->InstantDeath();
    a->InstantDeath();
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(1), before + 1);
    b->Release();   // a storage that goes with the mission is counted off too
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(1), before);
    a->Release();
    neutral->Release();

    Building_Side_Count count;
    EXPECT_FALSE(count.Increment(0));
    EXPECT_TRUE(count.Increment(2));
    EXPECT_TRUE(count.Increment(2));
    EXPECT_FALSE(count.Decrement(2));
    EXPECT_TRUE(count.Decrement(2));
    EXPECT_FALSE(count.Decrement(2));   // never below zero
}

// In the network games whose buildings all stand neutral, a role building
// is counted for the side it was given and then stands on none; when the
// mission ends it is counted off that side, or the count would carry into
// the next mission and a side's last array, storage or headquarters would
// never be its last.
TEST_F(Building_Test, ANeutralRoleBuildingIsCountedOffItsGivenSideWhenItGoes)
{
    const int before[3] = {Comm_Array_Class::NumberOfInstances.Get(2), Gear_Storage_Class::NumberOfInstances.Get(2),
                           Headquarters_Class::NumberOfInstances.Get(2)};
    Building_Class *role[3] = {new Comm_Array_Class(nullptr, nullptr, nullptr),
                               new Gear_Storage_Class(nullptr, nullptr, nullptr),
                               new Headquarters_Class(nullptr, nullptr, nullptr)};
    // Made before: units made in a network game join the session's list.
    CConfiguration *saved = Global_Config;
    CConfiguration *config = new CConfiguration;
    config->SetMultiPlayer(true);
    config->SetMpGameType(1);
    Global_Config = config;
    for (Building_Class *b : role) {
        b->SetSide(2);
        EXPECT_EQ(b->GetSide(), 0);
    }
    EXPECT_EQ(Comm_Array_Class::NumberOfInstances.Get(2), before[0] + 1);
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(2), before[1] + 1);
    EXPECT_EQ(Headquarters_Class::NumberOfInstances.Get(2), before[2] + 1);
    role[1]->InstantDeath();   // a neutral building has no role to lose
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(2), before[1] + 1);
    for (Building_Class *b : role)
        b->Release();
    EXPECT_EQ(Comm_Array_Class::NumberOfInstances.Get(2), before[0]);
    EXPECT_EQ(Gear_Storage_Class::NumberOfInstances.Get(2), before[1]);
    EXPECT_EQ(Headquarters_Class::NumberOfInstances.Get(2), before[2]);
    Global_Config = saved;
    config->Release();
}

// The repair bay mends one point per half second, armour first, then
// movement, then the smoke; a unit with perk bit 8 is served twice as fast.
TEST_F(Building_Test, RepairBayMendsOneStepAtATime)
{
    for (bool fast : {false, true}) {
        Repair_Bay_Class *bay = Make_Service<Repair_Bay_Class>();
        Served_Unit *unit = new Served_Unit();
        if (fast)
            unit->Perks(1u << 8);
        unit->Backup(12, 4);   // the perk is the unit's own, not a damage
        unit->Stats(10, 3);
        unit->Smoke(2);
        CWeapon *gun = unit->Arm(0, 0, 10);
        *unit->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(1, 0, 6));
        Global_User_Entity = unit;

        const double step = fast ? 0.25 : 0.5;
        bay->Simulate(0.01);   // finds its point and takes the unit
        ASSERT_TRUE(bay->Has_Repair_Point());
        ASSERT_EQ(bay->Get_Target(), unit);
        bay->Simulate(step * 0.9);
        EXPECT_EQ(unit->GetArmor(), 10);
        bay->Simulate(step * 0.2);
        EXPECT_EQ(unit->GetArmor(), 11);
        EXPECT_FALSE(gun->IsDamaged());
        bay->Simulate(step);
        EXPECT_EQ(unit->GetArmor(), 12);
        EXPECT_EQ(unit->GetMovement1(), 3);
        bay->Simulate(step);
        EXPECT_EQ(unit->GetMovement1(), 4);
        EXPECT_EQ(unit->GetSmoking(), 2);
        bay->Simulate(step);
        EXPECT_EQ(unit->GetSmoking(), 0);
        bay->Release();
        Global_User_Entity = nullptr;
        unit->Release();
    }
}

// Taken only strictly inside the range, kept while at most at it, dropped
// beyond it.
TEST_F(Building_Test, ServiceRangeTakesKeepsAndDrops)
{
    Ammo_Dump_Class *dump = Make_Service<Ammo_Dump_Class>();
    Served_Unit *unit = new Served_Unit();
    CWeapon *gun = unit->Arm(0, 0, 12);
    CWeapon *full = unit->Arm(1, 4, 4);
    Global_User_Entity = unit;
    auto place = [&](double dx) { *unit->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(dx, 0, 5)); };

    place(3.0);
    dump->Simulate(0.01);
    EXPECT_EQ(dump->Get_Target(), nullptr);
    place(2.0);
    dump->Simulate(0.01);
    ASSERT_EQ(dump->Get_Target(), unit);
    place(3.0);
    dump->Simulate(0.2);
    EXPECT_EQ(dump->Get_Target(), unit);
    EXPECT_EQ(gun->ammo, 5);
    dump->Simulate(0.2);
    dump->Simulate(0.2);
    EXPECT_EQ(gun->ammo, 12);   // capped at the maximum
    EXPECT_EQ(full->ammo, 4);
    place(3.5);
    dump->Simulate(0.01);
    EXPECT_EQ(dump->Get_Target(), nullptr);
    dump->Release();
    Global_User_Entity = nullptr;
    unit->Release();
}

// A building of the other side serves nobody; one without a service point
// never serves.
TEST_F(Building_Test, ServiceNeedsItsPointAndAFriendlySide)
{
    Served_Unit *unit = new Served_Unit();
    unit->SetSide(1);
    *unit->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, 0, 5));
    Global_User_Entity = unit;
    Repair_Bay_Class *enemy = Make_Service<Repair_Bay_Class>();
    enemy->SetSide(2);
    enemy->Simulate(0.01);
    EXPECT_EQ(enemy->Get_Target(), nullptr);
    Repair_Bay_Class *bare = new Repair_Bay_Class(nullptr, nullptr, nullptr);
    bare->Simulate(0.01);
    EXPECT_FALSE(bare->Has_Repair_Point());
    EXPECT_EQ(bare->Get_Target(), nullptr);
    enemy->Release();
    bare->Release();
    Global_User_Entity = nullptr;
    unit->Release();
}

// In a network game the local side's last communications array takes the
// shared radar with it.
TEST_F(Building_Test, TheLastCommunicationsArrayEndsRadarSharing)
{
    Served_Unit *player = new Served_Unit();
    player->SetSide(1);
    Global_User_Entity = player;
    CRadar::SharingRadar = true;
    Comm_Array_Class *first = new Comm_Array_Class(nullptr, nullptr, nullptr);
    Comm_Array_Class *second = new Comm_Array_Class(nullptr, nullptr, nullptr);
    first->SetSide(1);
    second->SetSide(1);
    // Made before: units made in a network game join the session's list.
    CConfiguration *saved = Global_Config;
    CConfiguration *config = new CConfiguration;
    config->SetMultiPlayer(true);
    Global_Config = config;
    first->InstantDeath();
    EXPECT_TRUE(CRadar::SharingRadar);
    second->InstantDeath();
    EXPECT_FALSE(CRadar::SharingRadar);
    Global_Config = saved;
    config->Release();
    first->Release();
    second->Release();
    Global_User_Entity = nullptr;
    player->Release();
}

// A service building or a tower that falls does no more work, also where
// its model leaves it standing as a wreck: the bay lets its unit go and
// takes it no more, the tower's sensors and brain stay off.
TEST_F(Building_Test, AFallenServiceBuildingOrTowerDoesNoMoreWork)
{
    for (bool wreck : {true, false}) {
        SCOPED_TRACE(wreck ? "a wreck" : "gone");
        Repair_Bay_Class *bay = Make_Service<Repair_Bay_Class>();
        bay->Attach_Geometry(whole, 1);
        if (wreck)
            bay->Attach_Geometry(ruin, 2);
        bay->SetLODPointer(1);
        bay->SetLifePoints(20);
        Served_Unit *unit = new Served_Unit();
        unit->Backup(12, 4);
        unit->Stats(10, 4);
        *unit->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(1, 0, 6));
        Global_User_Entity = unit;
        bay->Simulate(0.01);
        ASSERT_EQ(bay->Get_Target(), unit);
        bay->TakeHit(Hit(40), 0, false, nullptr);
        EXPECT_EQ(bay->IsAlive(), wreck);
        EXPECT_EQ(bay->Get_Target(), nullptr);
        for (int frame = 0; frame < 4; ++frame)
            bay->Simulate(0.5);
        EXPECT_EQ(bay->Get_Target(), nullptr);
        EXPECT_EQ(unit->GetArmor(), 10);

        Guard_Tower_Class *tower = new Guard_Tower_Class(nullptr, nullptr, nullptr);
        tower->Attach_Geometry(whole, 1);
        if (wreck)
            tower->Attach_Geometry(ruin, 2);
        tower->SetLODPointer(1);
        tower->SetLifePoints(20);
        tower->Simulate(0.05);
        ASSERT_TRUE(tower->SensorsOn());
        tower->TakeHit(Hit(40), 0, false, nullptr);
        EXPECT_EQ(tower->IsAlive(), wreck);
        tower->Simulate(0.05);
        EXPECT_FALSE(tower->SensorsOn());
        EXPECT_EQ(tower->GetBrain()->active, 0);
        tower->Release();
        bay->Release();
        Global_User_Entity = nullptr;
        unit->Release();
    }
}

// An unmanned tower keeps its sensors on and its brain running, frame
// after frame.
TEST_F(Building_Test, AGuardTowerWatchesEveryFrame)
{
    Guard_Tower_Class *tower = new Guard_Tower_Class(nullptr, nullptr, nullptr);
    ASSERT_NE(tower->GetBrain(), nullptr);
    tower->GetBrain()->active = 0;
    EXPECT_FALSE(tower->SensorsOn());
    tower->Simulate(0.05);
    EXPECT_TRUE(tower->SensorsOn());
    EXPECT_EQ(tower->GetBrain()->active, 1);
    EXPECT_NE(tower->GetBrain()->sensor_control, nullptr);
    tower->Release();
}

}   // namespace building_test
