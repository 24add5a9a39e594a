// A mission as the front end launches it: the player's gear and squad built
// from the transfer block in place of the world file's player, and the end
// of the mission writing the result and the pilots' status back.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "host/data_transfer.h"
#include "render/views.h"
#include "terrain/terrain.h"
#include "tests/support/log_capture.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/master_lists.h"
#include "tools/lib/weapon_definition.h"
#include "util/processor.h"
#include "util/timers.h"

namespace world_flow_test {

namespace {

const char WORLD[] = "World_Status { Fog_Max: 300.0; }\n"
                     "Sky_File { Geometry: dome.x }\n"
                     "User_Header { Object_definition_file { Regular_Object fileplayer.def Team_1 }\n"
                     "  Object_World_State { Object_position: 10.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
                     "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
                     "  Object_World_State { Object_position: 30.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 100.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_1 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 200.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 300.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 400.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";

void Fill_Pilot(dt_Pilot &pilot, const char *name, const char *chassis)
{
    pilot.name.Set(name);
    pilot.gear.chassis.Set(chassis);
    pilot.gear.chassisIndex = 1;
}

std::string Name_Of(Object_Class *object)
{
    const char *name = static_cast<Entity_Class *>(object)->GetObjectName();
    return name ? name : "";
}

int Count(Object_List *list)
{
    int n = 0;
    for (Object_Class **o = list->Begin(); o; o = list->Next())
        ++n;
    return n;
}

// A unit whose injury a test can set.
class Test_Gear : public Entity_Class {
public:
    Test_Gear() : Entity_Class(false) {}
    void Hurt() { injured = 1; }
};

class World_Flow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", WORLD);
        // The tactical map cannot open without its layout.
        dir.write("tactmap.txt", "PushButton { ID 100 Dimensions 10,54,150,18 Text \"Whole squad\" }\n");
        Timer.Set_Time_Mode(0.1);
        Timer.Reset();
        memset(block.get(), 0, sizeof(DataTransfer));
        SimData &sim = block->simData;
        sim.gameType = GAME_SINGLE_PLAYER;
        sim.world.Set("w.wld");
        for (int32_t &status : block->shellData.pilotStatus)
            status = 5;   // untouched
    }
    // The player "Ace" and squadmates "Bob", "Cat" and "Zed"; the mission
    // record's characters are "Dan", "BOB" and "cat" (Zed is none of them).
    void Fill_Campaign()
    {
        dt_SinglePlayer &single = block->simData.mission.singlePlayer;
        single.nPilots = 4;
        Fill_Pilot(single.pilots[0], "Ace", "ace.def");
        Fill_Pilot(single.pilots[1], "Bob", "bob.def");
        Fill_Pilot(single.pilots[2], "Cat", "cat.def");
        Fill_Pilot(single.pilots[3], "Zed", "zed.def");
        single.nMates = 3;
        const char *characters[3] = {"Dan", "BOB", "cat"};
        for (int i = 0; i < 3; ++i) {
            single.mates[i].name.Set(characters[i]);
            single.mates[i].status = 7;   // untouched
        }
    }
    // A binary world's gear master list of these records, with the
    // campaign's transfer block and the master lists read, as a launch from
    // the front end has them before its squad is built.
    void Open_Gear_List(const std::vector<Bytes> &records, int pilots = 4)
    {
        const Bytes gears = Master_List_Envelope(Gear_Master_List({}, records));
        dir.write("mstrgear.bin", std::string(gears.begin(), gears.end()));
        Fill_Campaign();
        block->simData.mission.singlePlayer.nPilots = pilots;
        config = new CConfiguration;
        ASSERT_TRUE(config->ProcessShellTransfer(&block->simData));
        config->SetBinaryFile(true);
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.ann", &drivers, block.get());
        World = world;
        ASSERT_TRUE(world->LoadGearMasterList());
        ASSERT_TRUE(world->LoadWeaponMasterList());
    }
    // A weapon master list of one gun, the geometry a variant's weapon of
    // file index 1 mounts.
    void Write_One_Gun_Weapon_List()
    {
        Weapon_Definition gun;
        gun.geometry = "wlc";
        gun.max_range = 200;
        Bytes weapon;
        std::string error;
        ASSERT_TRUE(Write_Weapon_Record(gun, &weapon, &error)) << error;
        const Bytes weapons = Master_List_Envelope(Weapon_Master_List({weapon}));
        dir.write("mstrwpns.bin", std::string(weapons.begin(), weapons.end()));
    }
    void Launch()
    {
        config = new CConfiguration;
        ASSERT_TRUE(config->ProcessShellTransfer(&block->simData));
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, block.get());
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        if (config)
            config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    Entity_Class *Unit_Named(const char *name)
    {
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            if (Name_Of(*o) == name)
                return static_cast<Entity_Class *>(*o);
        return nullptr;
    }

    Temp_Dir dir;
    char saved[4096];
    std::unique_ptr<DataTransfer> block{new DataTransfer};
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(World_Flow, ALaunchedMissionBuildsThePlayersGearAndSquadmates)
{
    Fill_Campaign();
    Launch();
    // The file's own player object gives way to the transfer block's gears.
    EXPECT_EQ(Count(Global_Entity_List), 5);
    EXPECT_EQ(Unit_Named("fileplayer.def"), nullptr);
    Entity_Class *player = world->GetUserEntity();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Name_Of(player), "ace.def");
    EXPECT_TRUE(player->IsUserControlled());
    EXPECT_EQ(player->GetSide(), 1);
    for (const char *mate : {"bob.def", "cat.def", "zed.def"}) {
        Entity_Class *unit = Unit_Named(mate);
        ASSERT_NE(unit, nullptr) << mate;
        EXPECT_EQ(unit->GetSide(), 1) << mate;
        EXPECT_FALSE(unit->isRemote()) << mate;
        EXPECT_FALSE(unit->IsUserControlled()) << mate;
        EXPECT_TRUE(unit->IsInWorld()) << mate;
    }
}

// A player killed in one mission left the camera outside (his gear's death
// turns it there), and the next mission in the same process started in the
// outside view.
TEST_F(World_Flow, AMissionAfterThePlayersDeathStartsInTheCockpit)
{
    OutsideView = true;
    Fill_Campaign();
    Launch();
    EXPECT_FALSE(OutsideView);
}

// A launched player used to start at the world's origin, under the ground,
// wherever the file put its player: he starts at team 1's spawn point, or
// where the file's player stands when there is none, squadmates beside him.
TEST_F(World_Flow, TheLaunchedPlayerStartsAtHisSpawnPointOrTheFilesPlayerPlace)
{
    struct Case {
        const char *what;
        bool spawnPoint;
        double x;
    } cases[] = {{"a team 1 spawn point", true, 200.0}, {"no spawn point", false, 10.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = WORLD;
        if (!c.spawnPoint)
            text = text.substr(0, text.find("Object_Header { Object_definition_file { Spawn_Team_2"));
        dir.write("w.wld", text);
        Fill_Campaign();
        Launch();
        Entity_Class *player = world->GetUserEntity();
        ASSERT_NE(player, nullptr);
        EXPECT_DOUBLE_EQ(player->Get_Transform()->p[0], c.x);
        EXPECT_DOUBLE_EQ(player->Get_Transform()->p[2], 10.0);
        for (const char *mate : {"bob.def", "cat.def", "zed.def"}) {
            // The squad's formation gathers round the player; this world is
            // in space, so it stands up around him as well as beside him.
            const double *at = Unit_Named(mate)->Get_Transform()->p;
            const double *own = player->Get_Transform()->p;
            const double dx = at[0] - own[0], dy = at[1] - own[1], dz = at[2] - own[2];
            const double away = std::sqrt(dx * dx + dy * dy + dz * dz);
            EXPECT_GT(away, 5.0) << mate;
            EXPECT_LT(away, 40.0) << mate;
        }
        world->Destroy_Scene();
        delete world;
        world = nullptr;
        World = nullptr;
        config->Release();
        config = nullptr;
    }
}

TEST_F(World_Flow, TheEndWritesTheResultAndEachPilotsStatus)
{
    Fill_Campaign();
    Launch();
    Entity_Class *bob = Unit_Named("bob.def");
    ASSERT_NE(bob, nullptr);
    bob->InstantDeath();
    world->Terminate(0.2f, GAME_RESULT_SUCCESS, false);
    // The result is in the block at once; the frame loop computes the
    // pilots' status once the end fade is over.
    EXPECT_EQ(block->shellData.gameResult, GAME_RESULT_SUCCESS);
    EXPECT_TRUE(world->IsEnding());
    world->ComputeFinalPilotStatus();
    const int32_t *slots = block->shellData.pilotStatus;
    EXPECT_EQ(slots[0], 5);   // the player is not among the squad's pilots
    EXPECT_EQ(slots[1], PILOT_STATUS_KILLED);
    EXPECT_EQ(slots[2], PILOT_STATUS_UNHURT);
    EXPECT_EQ(slots[3], PILOT_STATUS_UNHURT);   // Zed: the slot only
    EXPECT_EQ(slots[4], 5);
    const dt_Mate *mates = block->simData.mission.singlePlayer.mates;
    EXPECT_EQ(mates[0].status, 7);
    EXPECT_EQ(mates[1].status, PILOT_STATUS_KILLED);
    EXPECT_EQ(mates[2].status, PILOT_STATUS_UNHURT);
    // The scripts' question, by character name whatever its case.
    EXPECT_EQ(world->GetPilotStatus("Bob"), PILOT_STATUS_KILLED);
    EXPECT_EQ(world->GetPilotStatus("CAT"), PILOT_STATUS_UNHURT);
    EXPECT_EQ(world->GetPilotStatus("Zed"), 0);
    EXPECT_EQ(world->GetPilotStatus(nullptr), 0);
}

TEST_F(World_Flow, EachPilotIsJudgedOnItsOwnGear)
{
    Fill_Campaign();
    Launch();
    dt_SinglePlayer *record = &block->simData.mission.singlePlayer;
    // A world of our own test gears in slots 1 to 3: dead (flag only, still
    // an object), injured, healthy; and a null gear that is not listed.
    Test_Gear *gears[3] = {new Test_Gear, new Test_Gear, new Test_Gear};
    gears[0]->InstantDeath();
    gears[0]->BackToLife();   // alive as an object, but its dead flag stays
    gears[1]->Hurt();
    world->AddPilotStatus(nullptr, record, 4);
    for (int i = 0; i < 3; ++i)
        world->AddPilotStatus(gears[i], record, i + 1);
    for (Test_Gear *gear : gears)
        gear->Release();   // the list keeps its own reference
    world->ComputeFinalPilotStatus();
    const int32_t *slots = block->shellData.pilotStatus;
    EXPECT_EQ(slots[1], PILOT_STATUS_KILLED);
    EXPECT_EQ(slots[2], PILOT_STATUS_INJURED);
    EXPECT_EQ(slots[3], PILOT_STATUS_UNHURT);
    EXPECT_EQ(slots[4], 5);
}

TEST_F(World_Flow, MultiplayerAsksNoPilotStatus)
{
    Fill_Campaign();
    Launch();
    Unit_Named("bob.def")->InstantDeath();
    config->SetMultiPlayer(true);
    EXPECT_EQ(world->GetPilotStatus("bob"), 0);
    world->ComputeFinalPilotStatus();
    EXPECT_EQ(block->shellData.pilotStatus[1], 5);
    EXPECT_EQ(block->simData.mission.singlePlayer.mates[1].status, 7);
    config->SetMultiPlayer(false);
}

TEST_F(World_Flow, InstantActionKeepsAllOpponentsButPutsInOnlyTheLeader)
{
    block->simData.gameType = GAME_INSTANT_ACTION;
    dt_InstantAction &game = block->simData.mission.instantAction;
    game.nPilots = 2;
    Fill_Pilot(game.pilots[0], "Ace", "ace.def");
    Fill_Pilot(game.pilots[1], "Bob", "bob.def");
    game.nEnemies = 4;
    const char *enemies[4] = {"e1.def", "e2.def", "e3.def", "e4.def"};
    for (int i = 0; i < 4; ++i)
        Fill_Pilot(game.enemies[i], "Foe", enemies[i]);
    Launch();
    ASSERT_NE(world->GetInstantActionOpponents(), nullptr);
    EXPECT_EQ(Count(world->GetInstantActionOpponents()), 4);
    Entity_Class *leader = world->GetOpponentLeader();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(Name_Of(leader), "e1.def");
    EXPECT_EQ(leader->GetSide(), 2);
    EXPECT_TRUE(leader->IsInWorld());
    // The others are registered with the load but enter the world only at
    // the mission's start, each at a free spawn point of team 2.
    ASSERT_NE(Unit_Named("e2.def"), nullptr);
    EXPECT_EQ(Unit_Named("e2.def")->GetSide(), 2);
    for (const char *name : enemies) {
        Entity_Class *enemy = Unit_Named(name);
        ASSERT_NE(enemy, nullptr) << name;
        if (!enemy->IsInWorld())
            continue;
        const double x = enemy->Get_Transform()->p[0];
        EXPECT_TRUE(x == 100.0 || x == 300.0 || x == 400.0) << name << " at " << x;
        EXPECT_EQ(enemy->GetSpawnPoint() != 0, true) << name;
    }
    ASSERT_NE(Unit_Named("bob.def"), nullptr);
    EXPECT_EQ(Unit_Named("bob.def")->GetSide(), 1);
    // Instant action writes no pilot status.
    world->ComputeFinalPilotStatus();
    EXPECT_EQ(block->shellData.pilotStatus[1], 5);
}

// The front end hands over the player's own design (its name, weapons and
// figures) and the campaign and instant action fly text worlds: the chassis
// is built from its definition and the design laid over it, as a binary
// world builds it, without the bare hand. Before, a text world flew the
// chassis's stock weapons whatever the player had designed. A record
// naming no design (a squadmate of a mission launched without the front
// end's gear) keeps the chassis's.
TEST_F(World_Flow, ATextWorldFliesThePlayersDesignNotTheStockGear)
{
    ASSERT_NO_FATAL_FAILURE(Write_One_Gun_Weapon_List());
    block->simData.gameType = GAME_INSTANT_ACTION;
    dt_InstantAction &game = block->simData.mission.instantAction;
    game.nPilots = 2;
    Fill_Pilot(game.pilots[0], "Ace", "ace.def");
    Fill_Pilot(game.pilots[1], "Bob", "bob.def");
    dt_GearVariant &design = game.pilots[0].gear.variant;
    design.name.Set("Heavy Ace");
    // The front end hands the bare hand over too; no text world's gear
    // carries one.
    design.nWeapons = 2;
    design.activeWeapon = 1;
    design.weapons[0] = {181, {}, 1, 9, 9, 164, 0};
    design.weapons[1] = {193, {}, 0, 2, 2, 164, 0};
    design.armor = 18;
    game.nEnemies = 1;
    Fill_Pilot(game.enemies[0], "Foe", "e1.def");
    Launch();
    Entity_Class *player = world->GetUserEntity();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetWeaponAmount(), 1);
    ASSERT_NE(player->GetWeapon(0), nullptr);
    EXPECT_EQ(player->GetWeapon(0)->GetWeaponToken(), 181);
    EXPECT_EQ(player->GetWeapon(0)->GetAmmoLeft(), 9);
    EXPECT_EQ(player->GetArmor(), 180) << "the design's armour";
    Entity_Class *mate = Unit_Named("bob.def");
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(mate->GetWeaponAmount(), 0) << "no design named: the chassis's own";
}

// The racks a text world's chassis takes from the designs handed over: a
// chassis whose own rack is a grenade (read from its text file), and the
// master list's one gun. The stock design (the definition's weapons with
// the front end's bare hand) keeps the rack the definition built; another
// design is mounted without the hand, its selected weapon still the one
// the player chose; a design left with the hand alone flies with nothing
// else, not with the chassis's grenade. Weapons made later for a rack
// come from where the rack's came from.
TEST_F(World_Flow, ATextWorldsChassisTakesEachDesignsRack)
{
    Weapon_Definition grenade;
    grenade.type_keyword = "Grenade_Weapon";
    grenade.ammunition = 4;
    grenade.max_range = 150;
    dir.write("wnade", Write_Weapon_Text(grenade));
    Entity_Definition chassis;
    chassis.weapons = {{"GRE", "Grenade", "wnade", 0}};
    dir.write("ace.def", Write_Entity_Text(chassis));
    ASSERT_NO_FATAL_FAILURE(Write_One_Gun_Weapon_List());
    Launch();

    const dt_GearHardPoint hand = {193, {}, 0, 2, 2, 164, 0}, nade = {192, {}, 1, 4, 4, 172, 0},
                           gun = {181, {}, 1, 9, 9, 165, 0};
    struct Case {
        const char *what;
        std::vector<dt_GearHardPoint> design;
        int active;
        std::vector<int> rack;   // the tokens mounted, in rack order
        int selected;            // the rack's selected weapon, from 1
        bool textRack;           // the grenade read from its text file
    };
    const Case cases[] = {
        {"the stock design", {hand, nade}, 2, {192}, 1, true},
        {"another design", {hand, gun, nade}, 2, {181, 192}, 1, false},
        {"the same, its grenade chosen", {hand, gun, nade}, 3, {181, 192}, 2, false},
        {"the bare hand alone", {hand}, 1, {193}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dt_Gear record = {};
        record.chassis.Set("ace.def");
        record.variant.name.Set("Design");
        record.variant.armor = 3;
        record.variant.nWeapons = static_cast<int32_t>(c.design.size());
        record.variant.activeWeapon = c.active;
        for (size_t k = 0; k < c.design.size(); ++k)
            record.variant.weapons[k] = c.design[k];
        Entity_Class *gear = world->LoadShellGear(&record, false, nullptr, nullptr, nullptr);
        ASSERT_NE(gear, nullptr);
        std::vector<int> rack;
        for (int k = 0; k < gear->GetWeaponAmount(); ++k)
            rack.push_back(gear->GetWeapon(k) ? gear->GetWeapon(k)->GetWeaponToken() : 0);
        EXPECT_EQ(rack, c.rack);
        EXPECT_EQ(gear->GetActiveWeapon(), c.selected);
        if (c.textRack && gear->GetWeapon(0))
            EXPECT_FLOAT_EQ(gear->GetWeapon(0)->GetMaxRange(), 150) << "the definition's own grenade";
        // A weapon made later for a rack read from text files (one in a
        // weapon list from another machine) is read from its file too.
        EXPECT_EQ(gear->GetWeaponBuffer() == nullptr, c.textRack) << "the weapons' source";
        gear->Release();
    }
}

// Instant action with the player, one squadmate and two enemies.
class Instant_Action : public World_Flow {
protected:
    void Launch_With_Lives(int lives)
    {
        block->simData.gameType = GAME_INSTANT_ACTION;
        dt_InstantAction &game = block->simData.mission.instantAction;
        game.nPilots = 2;
        Fill_Pilot(game.pilots[0], "Ace", "ace.def");
        Fill_Pilot(game.pilots[1], "Bob", "bob.def");
        game.nEnemies = 2;
        Fill_Pilot(game.enemies[0], "Foe", "e1.def");
        Fill_Pilot(game.enemies[1], "Foe", "e2.def");
        game.nFireTeams = lives;
        Launch();
        e1 = Unit_Named("e1.def");
        e2 = Unit_Named("e2.def");
        ASSERT_TRUE(e1 && e2);
    }
    Entity_Class *e1 = nullptr, *e2 = nullptr;
};

TEST_F(Instant_Action, ThePlayersDeathLosesWhateverTheEnemiesDo)
{
    Launch_With_Lives(1);
    e1->InstantDeath();
    e2->InstantDeath();
    world->GetUserEntity()->InstantDeath();
    world->UpdateInstantAction(*Terrain, 0.1);
    EXPECT_TRUE(world->IsEnding());
    EXPECT_FLOAT_EQ(world->GetEndCountdown(), 4.0f);
    EXPECT_EQ(block->shellData.gameResult, GAME_RESULT_FAILED);
}

TEST_F(Instant_Action, TheGameIsWonOnlyWhenEveryEnemyIsOutOfLives)
{
    Launch_With_Lives(2);
    world->UpdateInstantAction(*Terrain, 0.1);
    EXPECT_FALSE(world->IsEnding());
    e1->InstantDeath();
    e1->SetLifeNumber(2);   // out of lives
    e2->InstantDeath();
    e2->SetLifeNumber(1);   // one left: it will come back
    world->UpdateInstantAction(*Terrain, 0.1);
    EXPECT_FALSE(world->IsEnding());
    EXPECT_GT(e2->GetRespawnScheduleTime(), 0.0);
    e2->SetLifeNumber(2);
    world->UpdateInstantAction(*Terrain, 0.1);
    EXPECT_TRUE(world->IsEnding());
    EXPECT_EQ(block->shellData.gameResult, GAME_RESULT_SUCCESS);
}

TEST_F(Instant_Action, WithoutALimitAnEnemyComesBackAtAFreePointOfItsSide)
{
    Launch_With_Lives(0);
    e1->InstantDeath();
    world->UpdateInstantAction(*Terrain, 0.1);
    const double due = e1->GetRespawnScheduleTime();
    EXPECT_GE(due, static_cast<double>(time(nullptr)) + 1.0);
    EXPECT_FALSE(e1->IsAlive());
    e1->SetRespawnScheduleTime(1.0);   // long past
    world->UpdateInstantAction(*Terrain, 0.1);
    EXPECT_TRUE(e1->IsAlive());
    EXPECT_FALSE(e1->IsDead());
    EXPECT_EQ(e1->GetRespawnScheduleTime(), 0.0);
    EXPECT_FALSE(world->IsEnding());
    // Side 2 has the points at 100, 300 and 400 (numbers 1 to 3).
    const unsigned short point = world->GetLastRandomSpawnPoint();
    ASSERT_GE(point, 1);
    ASSERT_LE(point, 3);
    EXPECT_EQ(e1->GetSpawnPoint(), point);
    const double xs[3] = {100.0, 300.0, 400.0};
    EXPECT_DOUBLE_EQ(e1->Get_Transform()->p[0], xs[point - 1]);
    EXPECT_NE(Global_Entity_List->Find(e1), nullptr);
}

// A point a living unit stands on is passed over while another is free:
// side 2's first point (x 100) holds the other enemy, its third (x 400) the
// player; the enemy comes back on the second (x 300) every time, though it
// came back there the time before.
TEST_F(Instant_Action, AnEnemyComesBackOnAPointNoOtherUnitStandsOn)
{
    Launch_With_Lives(0);
    Entity_Class *player = world->GetUserEntity();
    ASSERT_TRUE(player && player->IsMobil() && e2->IsMobil());
    Vector_3D_Class first(100.0, 0.0, 10.0), third(400.0, 0.0, 10.0);
    e2->Teleport(first);
    player->Teleport(third);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        e1->InstantDeath();
        e1->SetRespawnScheduleTime(1.0);   // long past
        world->UpdateInstantAction(*Terrain, 0.1);
        ASSERT_TRUE(e1->IsAlive());
        EXPECT_EQ(e1->GetSpawnPoint(), 2u);
        EXPECT_DOUBLE_EQ(e1->Get_Transform()->p[0], 300.0);
    }
    Matrix_3D_Class at;
    // The others on the first two: the player's own point is the one free
    // to him.
    EXPECT_EQ(world->Select_Free_Spawn_Point(at, 2, *Terrain, 1, player), 3u);
    // Every point stood on: the first unblocked one from where the walk
    // began.
    EXPECT_EQ(world->Select_Free_Spawn_Point(at, 2, *Terrain, 3, nullptr), 3u);
    EXPECT_DOUBLE_EQ(at.p[0], 400.0);
    EXPECT_EQ(world->Select_Free_Spawn_Point(at, 3, *Terrain, 1, e1), 0u) << "no point of side 3";
    // The world file's box test alone sees no unit on any of them.
    EXPECT_TRUE(world->Select_Spawn_Point(at, 2, 1, *Terrain));
}

TEST_F(World_Flow, SpawnPointsAreCountedWithinTheirTeam)
{
    Fill_Campaign();
    Launch();
    Matrix_3D_Class at;
    ASSERT_TRUE(world->Select_Spawn_Point(at, 2, 2, *Terrain));
    EXPECT_DOUBLE_EQ(at.p[0], 300.0);
    ASSERT_TRUE(world->Select_Spawn_Point(at, 0, 2, *Terrain));   // every team
    EXPECT_DOUBLE_EQ(at.p[0], 200.0);
    EXPECT_FALSE(world->Select_Spawn_Point(at, 2, 4, *Terrain));
    EXPECT_FALSE(world->Select_Spawn_Point(at, 3, 1, *Terrain));
    EXPECT_FALSE(world->Select_Spawn_Point(at, 2, 0, *Terrain));
    EXPECT_EQ(world->Select_Random_Spawn_Point(at, 3, *Terrain, 0), 0);
    // With every point free the draw starts below the last point and skips
    // the avoided one.
    for (int i = 0; i < 40; ++i) {
        unsigned short n = world->Select_Random_Spawn_Point(at, 2, *Terrain, 2);
        EXPECT_TRUE(n == 1 || n == 3) << n;
    }
}

// The player's keys, as the input system's bindings hold them.
class Views : public World_Flow {
protected:
    void SetUp() override
    {
        World_Flow::SetUp();
        for (CInputBinding **binding : Keys())
            *binding = new CInputBinding("test");
        Fill_Campaign();
        Launch();
        // The test world lies on the space map, which has no tactical map.
        world->EnableTacticalMap(true);
    }
    void TearDown() override
    {
        for (CInputBinding **binding : Keys()) {
            (*binding)->Release();
            *binding = nullptr;
        }
        World_Flow::TearDown();
    }
    static std::vector<CInputBinding **> Keys()
    {
        return {&gamectrlExternalTrack, &gamectrlAbort, &gameTacticalMap, &gamectrlGoals, &gamectrlStatsOnOff,
                &gamectrlGeneralChat, &gamectrlSave};
    }
    // One frame's read of the keys with this key held.
    void Press(CInputBinding *key)
    {
        key->setValue(1.0f);
        world->UpdateControl();
        key->setValue(0.0f);
    }
};

TEST_F(Views, ExternalTrackingSwitchesViewsEvenInCinematicScenes)
{
    View_Class *cockpit = world->GetCurrentView();
    world->SetUserControl(false);
    Press(gamectrlExternalTrack);
    EXPECT_TRUE(OutsideView);
    EXPECT_TRUE(OldOutSideView);
    View_Class *chase = world->GetCurrentView();
    EXPECT_NE(chase, cockpit);
    Press(gamectrlExternalTrack);
    EXPECT_FALSE(OutsideView);
    EXPECT_EQ(world->GetCurrentView(), cockpit);
    // The tactical key does nothing without user control.
    Press(gameTacticalMap);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_GAME);
}

// The save key writes nothing (the game has no binary-world writer) and
// says so on the message line instead of saying nothing.
TEST_F(Views, TheSaveKeySaysTheMissionWasNotSaved)
{
    Global_Console->SetMessageText("%s", "");
    Press(gamectrlSave);
    EXPECT_STREQ(Global_Console->GetMessageText(), CWorld::MISSION_NOT_SAVED);
}

TEST_F(Views, TheGoalsKeyTogglesTheObjectivesAndChatRemembersItsKey)
{
    ASSERT_NE(Global_Console, nullptr);
    const bool shown = Global_Console->objectivesDisplay;
    Press(gamectrlGoals);
    EXPECT_NE(Global_Console->objectivesDisplay, shown);
    Press(gamectrlGoals);
    EXPECT_EQ(Global_Console->objectivesDisplay, shown);
    Press(gamectrlGeneralChat);
    EXPECT_EQ(Global_Console->lineBinding, gamectrlGeneralChat);
    // Without user control neither key is read; the statistics key is read
    // in a network game only.
    world->SetUserControl(false);
    Press(gamectrlGoals);
    EXPECT_EQ(Global_Console->objectivesDisplay, shown);
    world->SetUserControl(true);
    Press(gamectrlStatsOnOff);
    EXPECT_FALSE(world->IsStatsShown());
}

TEST_F(Views, TakingTheControlsBackCancelsTheOrdersUnderWay)
{
    CBrainContext *brain = world->GetUserEntity()->GetBrain();
    ASSERT_NE(brain, nullptr);
    brain->flags |= 0x20;
    world->SetUserControl(false);
    EXPECT_NE(brain->flags & 0x20, 0);
    world->SetUserControl(true);
    EXPECT_EQ(brain->flags & 0x20, 0);
}

TEST_F(Views, TheDeathViewCountsAsOutside)
{
    world->Change_View(VIEW_DEATH);
    EXPECT_TRUE(world->IsDeathView());
    EXPECT_TRUE(OutsideView);
    EXPECT_DOUBLE_EQ(world->GetCurrentView()->GetZoom(), 20.0);
    EXPECT_FALSE(world->IsTacticalEnabled());
    Press(gamectrlExternalTrack);
    EXPECT_FALSE(world->IsDeathView());
    EXPECT_FALSE(OutsideView);
}

TEST_F(Views, ADuelRoundsWinnerIsShownFromBehindUntilTheRoundIsOver)
{
    View_Class *cockpit = world->GetCurrentView();
    world->GetUserEntity()->SetDuelistWinner(true);
    world->Game_Loop();
    View_Class *chase = world->GetCurrentView();
    EXPECT_NE(chase, cockpit);
    EXPECT_TRUE(OutsideView);
    // The frames after keep the chase view; the player may not leave it.
    world->Game_Loop();
    EXPECT_EQ(world->GetCurrentView(), chase);
    Press(gamectrlExternalTrack);
    world->Game_Loop();
    EXPECT_EQ(world->GetCurrentView(), chase);
    // A new round: the player's own choice of view holds again.
    world->GetUserEntity()->SetDuelistWinner(false);
    Press(gamectrlExternalTrack);
    world->Game_Loop();
    EXPECT_EQ(world->GetCurrentView(), cockpit);
}

TEST_F(Views, TheTacticalMapOpensOnlyWhenEverythingAllowsIt)
{
    world->SetCinematicControl(true);
    View_Class *before = world->GetCurrentView();
    world->Change_View(VIEW_TACTICAL);
    EXPECT_FALSE(world->IsTacticalView());
    EXPECT_EQ(world->GetCurrentView(), before);
    world->SetCinematicControl(false);
    EXPECT_FALSE(world->IsTacticalEnabled());   // until the next change of view
    world->Change_View(VIEW_COCKPIT);
    EXPECT_TRUE(world->IsTacticalEnabled());
    // The key opens it; "Abort" is ignored while it is open; the key closes it.
    Press(gameTacticalMap);
    EXPECT_TRUE(world->IsTacticalView());
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_TACTICAL);
    Press(gamectrlAbort);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_TACTICAL);
    Press(gameTacticalMap);
    EXPECT_FALSE(world->IsTacticalView());
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_GAME);
    // A dead player cannot open it.
    world->GetUserEntity()->InstantDeath();
    Press(gameTacticalMap);
    EXPECT_FALSE(world->IsTacticalView());
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_GAME);
}

// In a network game the fall of the player's side's last communications
// array closes the tactical map he has open and keeps it shut.
TEST_F(Views, TheSidesLastCommunicationsArrayTakesTheTacticalMapWithIt)
{
    Press(gameTacticalMap);
    ASSERT_TRUE(world->IsTacticalView());
    config->SetMultiPlayer(true);
    Comm_Array_Class *array = new Comm_Array_Class(nullptr, nullptr, nullptr);
    array->SetSide(world->GetUserEntity()->GetSide());
    array->Death();
    EXPECT_FALSE(world->IsTacticalAllowed());
    EXPECT_FALSE(CRadar::SharingRadar);
    EXPECT_STREQ(Global_Console->GetMessageText(), Comm_Array_Class::DESTROYED_MESSAGE);
    world->UpdateControl();
    EXPECT_FALSE(world->IsTacticalView());
    EXPECT_FALSE(GlobalTacticalView);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_GAME);
    Press(gameTacticalMap);
    EXPECT_FALSE(world->IsTacticalView());
    config->SetMultiPlayer(false);
    CRadar::SharingRadar = true;
    array->Release();
}

TEST_F(Views, AbortPausesAndResumes)
{
    Press(gamectrlAbort);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_PAUSE);
    EXPECT_FALSE(world->IsUserControl());
    Press(gamectrlAbort);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_GAME);
}

TEST_F(Views, ADeadPlayerRespawnsIntoTheCockpitAndTheLists)
{
    Entity_Class *player = world->GetUserEntity();
    player->InstantDeath();
    world->Change_View(VIEW_DEATH);
    // The lists let go of the dead unit, as the frame passes do.
    for (Object_List *list : {Global_Dynamic_List, Global_Display_List, Global_Mobil_List})
        if (list->Find(player)) {
            list->Extract(player);
            player->Release();
        }
    Matrix_3D_Class at;
    ASSERT_TRUE(world->Select_Spawn_Point(at, 1, 1, *Terrain));
    world->RespawnEntity(player, 0, *Terrain);
    EXPECT_TRUE(player->IsAlive());
    EXPECT_FALSE(player->IsDead());
    EXPECT_FALSE(world->IsDeathView());
    EXPECT_FALSE(OutsideView);
    EXPECT_NE(world->GetCurrentView(), nullptr);
    for (Object_List *list : {Global_Dynamic_List, Global_Entity_List, Global_Display_List, Global_Mobil_List})
        EXPECT_NE(list->Find(player), nullptr);
    EXPECT_NE(Terrain->FindInCollisionList(player), nullptr);
    // The instant-action rules then see a live player again.
    world->Change_View(VIEW_COCKPIT);
    EXPECT_TRUE(world->IsTacticalEnabled());
}

// The player's keys as the game reads them: the shipped bindings, presses
// queued on SDL's event queue (typed ones with their characters) and keys
// held in the input system's synthetic state, one frame at a time.
std::vector<std::string> chatLines;

void Team_Line(int, char *text)
{
    chatLines.push_back(std::string("team:") + (text ? text : ""));
}

void All_Line(int, char *text)
{
    chatLines.push_back(std::string("all:") + (text ? text : ""));
}

class Chat_Keys : public World_Flow {
protected:
    void SetUp() override
    {
        World_Flow::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        createGameControls();
        ASSERT_NE(gInputSystem, nullptr);
        std::string text;
        if (FILE *f = fopen((std::string(MT7_SOURCE_DIR) + "/data/settings/defaults.bnd").c_str(), "rb")) {
            char block[4096];
            for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
                text.append(block, n);
            fclose(f);
        }
        ASSERT_FALSE(text.empty());
        gInputSystem->loadBindingsText(text.data(), text.size());
        Fill_Campaign();
        Launch();
        ASSERT_NE(Global_Console, nullptr);
        // The network game's two chat words, as its command tree has them.
        Global_Console->AddAction("chat", All_Line);
        Global_Console->AddAction("friendchat", Team_Line);
        chatLines.clear();
    }
    void TearDown() override
    {
        if (Global_Console && Global_Console->IsActive())
            Global_Console->DeActivate();
        Synthetic_Input_Clear();
        World_Flow::TearDown();
        destroyGameControls();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void Hold(int key, bool down) { Synthetic_Input_Hold(CONTROL_KEY, key, down); }
    // One key-down event, carrying its character as SDL's Unicode
    // translation gives it while the console is open.
    static void Press(int key, char typed)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = static_cast<SDLKey>(key);
        e.key.keysym.unicode = static_cast<Uint16>(static_cast<unsigned char>(typed));
        SDL_PushEvent(&e);
    }
    void Frame()
    {
        gInputSystem->update();
        world->Game_Main_Loop();
    }
};

// Shift+Enter opens the team line, Enter alone the line to all; the Enter
// that sends either line closes the console and gives the keys back to the
// game, though the player still holds it in the next frame: "R" then
// targets, it is not typed into a new line.
TEST_F(Chat_Keys, TheEnterThatSendsAChatLineClosesItAndTheNextKeysPlayTheGame)
{
    for (bool team : {true, false}) {
        SCOPED_TRACE(team ? "team chat" : "chat to all");
        chatLines.clear();
        if (team)
            Hold(SDLK_LSHIFT, true);
        Hold(SDLK_RETURN, true);
        Press(SDLK_RETURN, '\r');
        Frame();
        ASSERT_TRUE(Global_Console->IsActive());
        EXPECT_EQ(Global_Console->lineBinding, team ? gamectrlTeamChat : gamectrlGeneralChat);
        Hold(SDLK_LSHIFT, false);
        Hold(SDLK_RETURN, false);
        Press(SDLK_g, 'g');
        Press(SDLK_g, 'g');
        Frame();
        EXPECT_STREQ(Global_Console->GetInputLine(), "gg");
        // The line goes out with Enter, held down over the next frames.
        Hold(SDLK_RETURN, true);
        Press(SDLK_RETURN, '\r');
        Frame();
        ASSERT_EQ(chatLines.size(), 1u);
        EXPECT_EQ(chatLines[0], team ? "team:gg" : "all:gg");
        EXPECT_FALSE(Global_Console->IsActive());
        Frame();
        Frame();
        EXPECT_FALSE(Global_Console->IsActive()) << "the held Enter opened a new line";
        Hold(SDLK_RETURN, false);
        Frame();
        // "R": the game's key for the nearest enemy, not a typed letter.
        Press(SDLK_r, 'r');
        gInputSystem->update();
        EXPECT_EQ(gamectrlNearEnemy->getValue(), 1.0f);
        world->Game_Main_Loop();
        EXPECT_FALSE(Global_Console->IsActive());
        EXPECT_STREQ(Global_Console->GetInputLine(), "");
        EXPECT_EQ(chatLines.size(), 1u);
        Frame();
    }
}

TEST_F(World_Flow, BinaryWorldGearsComeFromTheMasterListWithTheirSavedStates)
{
    Entity_Definition d;
    d.has_stats = true;
    d.armor = 3;
    Bytes record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    ASSERT_NO_FATAL_FAILURE(Open_Gear_List({record}, 3));
    dt_SinglePlayer &single = block->simData.mission.singlePlayer;

    Entity_Class *gear = world->LoadShellGear(&single.pilots[1].gear, false, nullptr, nullptr, nullptr);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(Name_Of(gear), "Biped");
    EXPECT_EQ(gear->GetSide(), 1);   // outside multiplayer every shell gear
    // Its saved state, twice: the player's and the first squadmate's.
    std::vector<char> state(4 + 2 * 4096);
    dt_GearVariant variant{};
    const int size = gear->SaveGame(&variant, state.data() + 4);
    ASSERT_GT(size, 0);
    ASSERT_LT(size, 4096);
    memcpy(state.data() + 4 + size, state.data() + 4, size);
    const uint32_t count = 2;
    memcpy(state.data(), &count, sizeof count);
    gear->Release();

    // A record naming no chassis of the list builds nothing.
    dt_Gear stray = single.pilots[1].gear;
    stray.chassisIndex = 7;
    EXPECT_EQ(world->LoadShellGear(&stray, false, nullptr, nullptr, nullptr), nullptr);

    // Three pilots, two saved states: the third is built from its record.
    Object_List registered;
    char *cursor = state.data();
    world->LoadShellSquad(&single, &registered, &cursor, state.data() + state.size());
    EXPECT_EQ(cursor - state.data(), 4 + 2 * size);
    EXPECT_EQ(Count(&registered), 3);
    ASSERT_NE(world->GetUserEntity(), nullptr);
    // The player's gear from the front end has its fighting cockpit, as a
    // gear the world file names has.
    EXPECT_NE(world->GetUserEntity()->GetFireControlPanel(), nullptr);
    EXPECT_NE(world->GetUserEntity()->GetSensorControlPanel(), nullptr);
    world->ComputeFinalPilotStatus();
    EXPECT_EQ(block->shellData.pilotStatus[1], PILOT_STATUS_UNHURT);
    EXPECT_EQ(block->shellData.pilotStatus[2], PILOT_STATUS_UNHURT);
    EXPECT_EQ(block->shellData.pilotStatus[3], 5);

    // States cut short by the end of the state block: the first is read, the
    // second is refused and its gear built from its record alone.
    Object_List cut;
    cursor = state.data();
    world->LoadShellSquad(&single, &cut, &cursor, state.data() + 4 + size + 10);
    EXPECT_EQ(cursor - state.data(), 4 + size);
    EXPECT_EQ(Count(&cut), 3);

    // States whose end is not known are not read at all: here one state
    // announced and eight bytes of it, in a block of exactly that size.
    std::vector<char> unbounded(state.begin(), state.begin() + 4 + 8);
    const uint32_t one = 1;
    memcpy(unbounded.data(), &one, sizeof one);
    Object_List blind;
    cursor = unbounded.data();
    Log_Capture log;
    world->LoadShellSquad(&single, &blind, &cursor, nullptr);
    EXPECT_EQ(cursor, unbounded.data());
    EXPECT_EQ(Count(&blind), 3);
    EXPECT_TRUE(log.Contains("saved states come without their end; not read"));
}

// The hand-over's chassis index is counted from 1 within the gear master
// list; any other builds nothing. A gear whose Hard_Point block fails its
// check takes its rack from the variant, built once.
TEST_F(World_Flow, HandedOverGearsNameAChassisOfTheListAndGetOneRack)
{
    Entity_Definition d;
    d.has_stats = true;
    d.armor = 3;
    d.weapons = {{"HP1", "LightMachineGun", "", 0}};
    Bytes record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    // The Hard_Point block: its token, CRC and size words, then its body.
    const int32_t token = Entity_Keyword_Token("Hard_Point");
    size_t at = 0;
    while (at + 4 <= record.size() && memcmp(&record[at], &token, 4) != 0)
        at += 4;
    ASSERT_LT(at + 16, record.size());
    record[at + 12] ^= 0xFF;
    ASSERT_NO_FATAL_FAILURE(Open_Gear_List({record}));

    dt_Gear gear = block->simData.mission.singlePlayer.pilots[1].gear;
    gear.variant.nWeapons = 1;
    gear.variant.activeWeapon = 1;
    gear.variant.weapons[0] = {181, {}, 1, 9, 9, 164, 0};
    for (int32_t chassis : {0, -1, 2, INT32_MIN, INT32_MAX}) {
        gear.chassisIndex = chassis;
        Log_Capture log;
        EXPECT_EQ(world->LoadShellGear(&gear, false, nullptr, nullptr, nullptr), nullptr) << chassis;
        EXPECT_TRUE(log.Contains("not in the gear master list")) << chassis;
    }
    gear.chassisIndex = 1;
    Entity_Class *unit = world->LoadShellGear(&gear, false, nullptr, nullptr, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetWeaponAmount(), 1);
    EXPECT_EQ(unit->GetArmor(), 0) << "the variant's figures";
    unit->Release();
}

// The player's gear as the front end hands it over, with one gun, and with
// or without the "Target_Designator" perk (bit 45 of the perks word: bit
// 13 of its second half). He holds "Laser Targeting" for a frame of his
// cockpit, lets go and presses "Fire Artillery Strike": with the perk the
// strike's checkpoint "ALPHA" stands on his compass where the designator
// pointed; without it nothing is designated and no strike is called.
TEST_F(World_Flow, TheDesignatorAPlayersGearCarriesCallsTheArtilleryStrikeWhereHeAims)
{
    Entity_Definition d;
    d.has_stats = true;
    d.armor = 3;
    d.weapons = {{"HP1", "LightMachineGun", "", 0}};
    Bytes record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    ASSERT_NO_FATAL_FAILURE(Write_One_Gun_Weapon_List());
    ASSERT_NO_FATAL_FAILURE(Open_Gear_List({record}, 1));
    CInputBinding laser("Laser Targeting"), strike("Fire Artillery Strike");
    gamectrlLaserTarget = &laser;
    gamectrlFireArtilleryStrike = &strike;
    for (const bool perk : {true, false}) {
        SCOPED_TRACE(perk ? "with the perk" : "without it");
        dt_SinglePlayer &single = block->simData.mission.singlePlayer;
        dt_GearVariant &variant = single.pilots[0].gear.variant;
        variant.nWeapons = 1;
        variant.activeWeapon = 1;
        variant.weapons[0] = {181, {}, 1, 9, 9, 164, 0};
        variant.flaws = perk ? PERK_TARGET_DESIGNATOR : 0;
        Object_List registered;
        world->LoadShellSquad(&single, &registered, nullptr, nullptr);
        Entity_Class *player = world->GetUserEntity();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->GetWeapon(0), nullptr);
        CFireControl *panel = player->GetFireControlPanel();
        ASSERT_NE(panel, nullptr);
        CBrainContext *cockpit = player->GetBrain();
        ASSERT_NE(cockpit, nullptr);
        World_Array_List *ring = Global_LaserTargetList;
        ring->start = ring->end = ring->count = 0;

        // A frame of the cockpit with "Laser Targeting" held.
        laser.setValue(1);
        Matrix_3D_Class at = *player->Get_Transform();
        cockpit->UpdateControl();
        cockpit->Simulate(at, 0.1);
        cockpit->PostSimulate(at, 0.1);
        laser.setValue(0);
        CLaserWeapon *beam = panel->GetReticleManager()->GetDesignatorBeam();
        EXPECT_EQ(beam != nullptr, perk) << "the designator is fitted";
        EXPECT_EQ(ring->count, perk ? 1 : 0) << "the aimed point is marked";

        strike.setValue(1);
        cockpit->UpdateControl();
        strike.setValue(0);
        const compass_checkpoint_struct *alpha = panel->GetCompass()->GetCheckPoint(16);
        EXPECT_EQ(alpha && alpha->used, perk) << "the strike's checkpoint";
        if (alpha && beam) {
            const Vector_3D_Class aimed = beam->Get_Transform()->Position();
            EXPECT_STREQ(alpha->name, "ALPHA");
            EXPECT_NEAR(alpha->position.x, aimed.x, 1e-6);
            EXPECT_NEAR(alpha->position.y, aimed.y, 1e-6);
            EXPECT_NEAR(alpha->position.z, aimed.z, 1e-6);
            const Vector_3D_Class from = player->Get_Transform()->Position();
            EXPECT_GT((aimed - from).Dot_Product(aimed - from), 1.0) << "ahead of him, not at his feet";
        }
    }
    gamectrlLaserTarget = nullptr;
    gamectrlFireArtilleryStrike = nullptr;
}

// A gear entering from the network is made before its record arrives, and
// so are its fire control and sensors; once the record is applied, the
// perks it names bring their instruments all the same: the designator, the
// sniper sight and the ECM.
TEST_F(World_Flow, AGearMadeBeforeItsRecordGetsThePerksInstrumentsOfIt)
{
    Entity_Definition d;
    d.has_stats = true;
    d.armor = 3;
    Bytes record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    ASSERT_NO_FATAL_FAILURE(Open_Gear_List({record}, 1));
    dt_Gear gear = block->simData.mission.singlePlayer.pilots[0].gear;
    const uint32_t ECM_LEVEL_2 = 2u << 10;
    gear.variant.perks = PERK_SNIPER_SIGHT | ECM_LEVEL_2;
    gear.variant.flaws = PERK_TARGET_DESIGNATOR;
    CGear *entering = new CGear(nullptr, false, nullptr, nullptr, nullptr);
    ASSERT_NE(entering->GetFireControlPanel(), nullptr);
    ASSERT_NE(entering->GetSensorControlPanel(), nullptr);
    EXPECT_EQ(entering->GetFireControlPanel()->GetReticleManager()->GetDesignatorBeam(), nullptr);
    EXPECT_EQ(entering->GetSensorControlPanel()->GetECM(), nullptr);
    ASSERT_EQ(world->LoadShellGear(&gear, false, entering, nullptr, nullptr), entering);
    CFireControl *panel = entering->GetFireControlPanel();
    EXPECT_NE(panel->GetReticleManager()->GetDesignatorBeam(), nullptr);
    EXPECT_NE(panel->GetSniperReticle(), nullptr);
    EXPECT_TRUE(panel->GetCapabilities() & FIRECONTROL_SNIPER);
    CSensorControl *sensors = entering->GetSensorControlPanel();
    ASSERT_NE(sensors->GetECM(), nullptr) << "its jamming, which the network switches on and off";
    EXPECT_FALSE(sensors->GetECM()->IsActivated());
    // Fitted once: the record applied again changes nothing.
    CSniperReticle *sight = panel->GetSniperReticle();
    CECM *ecm = sensors->GetECM();
    world->LoadShellGear(&gear, false, entering, nullptr, nullptr);
    EXPECT_EQ(panel->GetSniperReticle(), sight);
    EXPECT_EQ(sensors->GetECM(), ecm);
    entering->Release();
}

TEST_F(World_Flow, AnEmptySquadBuildsNoPlayer)
{
    Fill_Campaign();
    block->simData.mission.singlePlayer.nPilots = 0;
    block->simData.mission.singlePlayer.pilots[0].gear.chassis.Set("ace.def");
    Launch();
    EXPECT_EQ(world->GetUserEntity(), nullptr);
    EXPECT_EQ(Count(Global_Entity_List), 1);   // the rock
}

}   // namespace

}  // namespace world_flow_test
