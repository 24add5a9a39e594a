// Units of a world file entering the running mission: the lists they join,
// the terrain's collision list, frames with the collision solver (without a
// window: nothing is drawn), and the references given back when the
// mission ends.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/ghost.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "util/processor.h"
#include "util/timers.h"

namespace {

// The player, a rock, a unit without collision, a ghost and two spawn
// points, on the space map the first header makes.
const char WORLD[] =
    "Sky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 10.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
    "  Object_World_State { Object_position: 30.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Object_NoColl mist.def No_Team }\n"
    "  Object_World_State { Object_position: 50.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Ghosts_Object smoke.def No_Team }\n"
    "  Object_World_State { Object_position: 70.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_3 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 90.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_SquadMate spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 95.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";

template <class List>
int Count(List *list)
{
    int n = 0;
    for (auto *item = list->Begin(); item; item = list->Next())
        ++n;
    return n;
}

bool Holds(Object_List *list, Object_Class *object)
{
    return list->Find(object) != nullptr;
}

Entity_Class *Unit(int n)
{
    Object_Class **slot = Global_Entity_List->Begin();
    for (int i = 0; i < n && slot; ++i)
        slot = Global_Entity_List->Next();
    return slot ? static_cast<Entity_Class *>(*slot) : nullptr;
}

class World_Units : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", WORLD);
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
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
        config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(World_Units, UnitsJoinTheirListsAndTheTerrainsCollisionList)
{
    // The player, the rock, the unit without collision and the ghost; the
    // spawn points are kept apart.
    ASSERT_EQ(Count(Global_Entity_List), 4);
    Entity_Class *player = Unit(0), *rock = Unit(1), *mist = Unit(2);
    ASSERT_EQ(world->GetUserEntity(), player);
    EXPECT_TRUE(player->IsMobil());
    EXPECT_TRUE(player->IsInWorld() && rock->IsInWorld() && mist->IsInWorld());
    for (Object_List *list : {Global_Dynamic_List, Global_Display_List, Global_Mobil_List})
        EXPECT_TRUE(Holds(list, player));
    EXPECT_EQ(rock->GetSide(), 2);
    ASSERT_NE(Terrain, nullptr);
    // The player moves with the solver; the rock is fixed in its clusters.
    CCollElement *moving = Terrain->FindInCollisionList(player);
    ASSERT_NE(moving, nullptr);
    EXPECT_TRUE(moving->IsItMoving());
    CCollElement *fixed = Terrain->FindInCollisionList(rock);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->IsItMoving());
    EXPECT_FALSE(Holds(Global_Display_List, rock));
    EXPECT_FALSE(Holds(Global_Mobil_List, rock));
    // Without collision a unit is drawn from the display list instead.
    EXPECT_EQ(Terrain->FindInCollisionList(mist), nullptr);
    EXPECT_TRUE(Holds(Global_Display_List, mist));

    ASSERT_EQ(Count(Global_Spawn_List), 1);
    EXPECT_EQ(static_cast<CSpawn_Class *>(*Global_Spawn_List->Begin())->spawnTeam, 3);
    ASSERT_EQ(Count(world->GetSquadmateSpawnList()), 1);
    EXPECT_DOUBLE_EQ((*world->GetSquadmateSpawnList()->Begin())->Get_Transform()->p[0], 95.0);
}

TEST_F(World_Units, ASpaceMissionHasNoTacticalMap)
{
    // The first header made the space map.
    EXPECT_EQ(SpaceMission, 1);
    EXPECT_FALSE(world->IsTacticalAllowed());
}

TEST_F(World_Units, FramesRunTheCollisionSolverAndAUnitEntersOnlyOnce)
{
    Entity_Class *player = Unit(0);
    for (int i = 0; i < 10; ++i) {
        Timer.Update_Timer_Uncapped();
        ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    EXPECT_EQ(world->GetGameFrames(), 10);
    // The moving player is registered in its clusters anew every frame;
    // the solver keeps its one element.
    EXPECT_EQ(Count(Terrain->GetCollisionList(CTerrain::MOVING_ELEMENTS)), 1);
    // The player and the rock (a ghost stays off the collision list).
    EXPECT_EQ(Count(Terrain->GetCollisionList(CTerrain::ALL_ELEMENTS)), 2);
    // Entering the world again (a respawn) replaces the unit's entries.
    world->PutObjectIntoWorld(player);
    EXPECT_EQ(Count(Terrain->GetCollisionList(CTerrain::ALL_ELEMENTS)), 2);
    EXPECT_EQ(Count(Global_Mobil_List), 1);
}

TEST_F(World_Units, TheEndOfTheMissionGivesEveryReferenceBack)
{
    Entity_Class *player = Unit(0), *rock = Unit(1);
    Object_Class *spawn = *Global_Spawn_List->Begin();
    for (Object_Class *o : {static_cast<Object_Class *>(player), static_cast<Object_Class *>(rock), spawn})
        o->Add_Ref();
    world->Destroy_Scene();
    delete world;
    world = nullptr;
    for (Object_Class *o : {static_cast<Object_Class *>(player), static_cast<Object_Class *>(rock), spawn})
        EXPECT_EQ(o->Release(), 0);
}

} // namespace

// A unit entering the world is switched on: its brain active, and, with a
// side and a unit class, on the AI radar list, whatever switched it off
// before (a spawner's unit used again, a world loaded over its units).
TEST_F(World_Units, AUnitEnteringTheWorldIsSwitchedOn)
{
    Entity_Class *rock = Unit(1);
    ASSERT_NE(rock->GetBrain(), nullptr);
    ASSERT_NE(rock->GetSide(), 0);
    rock->ActivateUnit(0);
    ASSERT_FALSE(rock->GetBrain()->active);
    ASSERT_EQ(Global_AI_Radar_List.Find(rock), nullptr);
    world->PutObjectIntoWorld(rock);
    EXPECT_TRUE(rock->GetBrain()->active);
    EXPECT_TRUE(rock->GetBrain()->auto_aim && rock->GetBrain()->auto_scan);
    EXPECT_NE(Global_AI_Radar_List.Find(rock), nullptr) << "other units' sensors see it";
}

// A unit brought back is switched on again, whatever switched it off (a
// pilot's death does); the player comes back unseen: every unit forgets
// what his side's sensors knew of it, and its target and warning marks.
TEST_F(World_Units, ARespawnSwitchesTheUnitOnAndThePlayerComesBackUnseen)
{
    Entity_Class *player = Unit(0), *rock = Unit(1);
    ASSERT_NE(rock->GetBrain(), nullptr);
    rock->ActivateUnit(0);
    ASSERT_FALSE(rock->GetBrain()->active);
    world->RespawnEntity(rock, 0, *Terrain);
    EXPECT_TRUE(rock->GetBrain()->active) << "the unit fights again";

    const int mine = player->GetSide();
    for (int side = 0; side < 3; ++side)
        Set_Detected_By(rock, side, true);
    Set_Detection_Counter(rock, 0, 9);
    Set_Detection_Counter(rock, 2, 15);
    *rock->GetGameFlags() |= UNIT_FLAG_TARGETED | UNIT_FLAG_MISSILE_WARNING;
    rock->Render_Flags |= DETECTION_ECM_ON;
    world->RespawnEntity(player, 0, *Terrain);
    struct Case {
        const char *what;
        bool now, expected;
    } cases[] = {
        {"the persistence counters", (rock->Render_Flags & DETECTION_COUNTERS_MASK) != 0, false},
        {"the target mark", (*rock->GetGameFlags() & UNIT_FLAG_TARGETED) != 0, false},
        {"the missile warning", (*rock->GetGameFlags() & UNIT_FLAG_MISSILE_WARNING) != 0, false},
        {"the player's side's detection", Detected_By(rock, mine), false},
        {"another side's detection", Detected_By(rock, mine == 0 ? 1 : 0), true},
        {"the ECM bit", (rock->Render_Flags & DETECTION_ECM_ON) != 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.now, c.expected) << c.what;
}
