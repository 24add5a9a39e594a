// Capture flags of a multiplayer flag game read from a world file: picked up
// by walking into them, carried, dropped, brought home and captured, with
// the scores of the player's statistics.
#include "gameobjs/world/capture_flag.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "simnet/network.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/processor.h"
#include "util/timers.h"

namespace capture_flag_test {

namespace {

// The player of side 1 between the side-1 flag at the origin and the side-2
// flag 100 m away.
const char WORLD[] =
    "World_Status { Fog_Max: 300.0; }\n"
    "Sky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 50.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Flag_Object flag.def Team_1 }\n"
    "  Object_World_State { Object_position: 0.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Flag_Object flag.def Team_2 }\n"
    "  Object_World_State { Object_position: 100.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";

class Capture_Flags : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", WORLD);
        Timer.Set_Time_Mode(0.1);
        Timer.Reset();
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_NONE;
    }
    void Launch(int gameType)
    {
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        config->SetMultiPlayer(true);
        config->SetMpGameType(gameType);
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, block.get());
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        player = world->GetUserEntity();
        ASSERT_NE(player, nullptr);
        player->SetUserControl(true);   // the player steers it
        for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next())
            flags[static_cast<CFlag_Class *>(*slot)->GetSide() - 1] = static_cast<CFlag_Class *>(*slot);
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
    void Move_Player(double x)
    {
        Matrix_3D_Class at;
        at.p[0] = x;
        *player->Get_Transform() = at;
    }
    int Flag_Count()
    {
        int n = 0;
        for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next())
            ++n;
        return n;
    }
    const dt_Stats &Stats() const { return block->shellData.stats; }

    Temp_Dir dir;
    char saved[4096];
    std::unique_ptr<DataTransfer> block{new DataTransfer};
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    Entity_Class *player = nullptr;
    CFlag_Class *flags[2] = {};
};

TEST_F(Capture_Flags, FlagsRememberTheirBasesAndLabels)
{
    Launch(3);
    ASSERT_EQ(Flag_Count(), 2);
    ASSERT_TRUE(flags[0] && flags[1]);
    EXPECT_STREQ(flags[0]->GetLabel(), "Team 1 Flag");
    EXPECT_STREQ(flags[1]->GetLabel(), "Team 2 Flag");
    EXPECT_NE(flags[0]->Render_Flags & RENDER_FLAG_SPINNING, 0u) << "object flag bit 60";
    for (CFlag_Class *flag : flags) {
        ASSERT_NE(flag->GetBrain(), nullptr);
        EXPECT_FALSE(flag->CanTarget()) << "units carry flags, they do not aim at them";
    }
    EXPECT_DOUBLE_EQ(CFlag_Class::Origin[1].p[0], 100.0);
    EXPECT_TRUE(flags[1]->IsInBase());
    // Squared distance 50 from the base still counts as in it.
    Matrix_3D_Class edge = CFlag_Class::Origin[1];
    edge.p[0] += 5.0;
    edge.p[2] += 5.0;
    *flags[1]->Get_Transform() = edge;
    EXPECT_TRUE(flags[1]->IsInBase());
    edge.p[2] += 0.01;
    *flags[1]->Get_Transform() = edge;
    EXPECT_FALSE(flags[1]->IsInBase());
}

TEST_F(Capture_Flags, FreeFlagsInRangeOfTheKillAccounting)
{
    Launch(3);
    Move_Player(7.0);   // 49 < 50
    EXPECT_TRUE(player->CheckForFlagInRange());
    Move_Player(7.1);
    EXPECT_FALSE(player->CheckForFlagInRange());
}

TEST_F(Capture_Flags, TheEnemyFlagTakenFromItsBaseAndCarriedHomeIsCaptured)
{
    Launch(3);
    // The own flag stays at its base.
    Move_Player(0.5);
    player->CheckForFlag();
    EXPECT_FALSE(player->HasFlag());
    // The enemy flag from its base: 25 once, at pick-up.
    Move_Player(100.5);
    player->CheckForFlag();
    ASSERT_EQ(player->GetFlag(), flags[1]);
    EXPECT_EQ(flags[1]->GetOwner(), player);
    EXPECT_EQ(Stats().score, 25);
    EXPECT_EQ(Stats().teamScore, 25);
    EXPECT_EQ(Global_Display_List->Find(flags[1]), nullptr);
    // Carried to the own base while the own flag stands there.
    Move_Player(3.0);
    flags[1]->Simulate(0.1);
    EXPECT_EQ(Stats().score, 100);
    EXPECT_EQ(Stats().teamScore, 100);
    EXPECT_EQ(Stats().flagsCaptured, 1);
    EXPECT_FALSE(player->HasFlag());
    EXPECT_EQ(flags[1]->GetOwner(), nullptr);
    EXPECT_DOUBLE_EQ(flags[1]->Get_Transform()->p[0], 100.0);   // home again
}

TEST_F(Capture_Flags, ADroppedFlagLiesWhereItsCarrierStood)
{
    Launch(3);
    Move_Player(100.5);
    player->CheckForFlag();
    ASSERT_TRUE(player->HasFlag());
    Move_Player(60.0);
    flags[1]->Simulate(0.1);   // not a capture: the carrier is far from its base
    EXPECT_TRUE(player->HasFlag());
    player->DropFlag(false);
    EXPECT_FALSE(player->HasFlag());
    EXPECT_EQ(flags[1]->GetOwner(), nullptr);
    EXPECT_NE(Global_Display_List->Find(flags[1]), nullptr);
    EXPECT_DOUBLE_EQ(flags[1]->Get_Transform()->p[0], 60.0);
    EXPECT_FALSE(flags[1]->IsInBase());
    // Lying elsewhere, the own flag can be taken too; the enemy flag
    // taken away from its base scores nothing more.
    Move_Player(60.5);
    player->CheckForFlag();
    EXPECT_EQ(player->GetFlag(), flags[1]);
    EXPECT_EQ(Stats().score, 25);
}

TEST_F(Capture_Flags, FlagsOutsideTheFlagGamesNeverEnterTheWorld)
{
    Launch(1);
    EXPECT_EQ(Flag_Count(), 0);
}

// What the players read on the message line in the two flag games, from the
// message file the game ships: the player (side 1) watches a teammate and
// an enemy take and carry the flags.
class Flag_Messages : public Capture_Flags {
protected:
    void Launch_With_Messages(int gameType)
    {
        Launch(gameType);
        config->SetObjectsPath((std::string(MT7_BUILD_DATA_DIR) + "/objects/").c_str());
        net = new Network_Class(&Timer, nullptr, nullptr);
        Global_Network = net;
        ASSERT_TRUE(net->MessagesLoaded());
        ASSERT_NE(Global_Console, nullptr);
    }
    void TearDown() override
    {
        for (Entity_Class *unit : units) {
            if (unit->HasFlag())
                unit->DropFlag(false);
            unit->Release();
        }
        Global_Network = nullptr;
        delete net;
        Capture_Flags::TearDown();
    }
    // A unit of that side steered by a player, walking into the free flags.
    Entity_Class *Unit_On(int side)
    {
        Entity_Class *unit = new Entity_Class(true);
        unit->SetSide(side);
        units.push_back(unit);
        return unit;
    }
    static void Move(Entity_Class *unit, double x)
    {
        Matrix_3D_Class at;
        at.p[0] = x;
        *unit->Get_Transform() = at;
    }
    // The text the event put on the message line ("" for none).
    template <typename Event> std::string Line(Event event)
    {
        Global_Console->SetMessageText("%s", "");
        event();
        return Global_Console->GetMessageText();
    }
    Network_Class *net = nullptr;
    std::vector<Entity_Class *> units;
};

TEST_F(Flag_Messages, CaptureTheFlagSpeaksOfFlagsToEachSideAsItsOwn)
{
    Launch_With_Messages(MP_CAPTURE_THE_FLAG);
    Entity_Class *mate = Unit_On(1), *foe = Unit_On(2);
    EXPECT_EQ(Line([&] {
                  Move(mate, 100.5);
                  mate->CheckForFlag();
              }),
              "We have taken the enemy flag!");
    EXPECT_EQ(Line([&] {
                  Move(mate, 3.0);
                  flags[1]->Simulate(0.1);
              }),
              "We have captured the enemy flag!");
    EXPECT_EQ(Line([&] {
                  Move(foe, 0.5);
                  foe->CheckForFlag();
              }),
              "The enemy has taken our flag!");
    EXPECT_EQ(Line([&] {
                  Move(foe, 99.0);
                  flags[0]->Simulate(0.1);
              }),
              "The enemy has captured our flag!");
    // Taken again, dropped half-way and brought home by the teammate.
    Move(foe, 0.5);
    foe->CheckForFlag();
    ASSERT_EQ(flags[0]->GetOwner(), foe);
    Move(foe, 50.0);
    foe->DropFlag(false);
    Move(mate, 50.5);
    mate->CheckForFlag();
    ASSERT_EQ(flags[0]->GetOwner(), mate);
    EXPECT_EQ(Line([&] {
                  Move(mate, 2.0);
                  flags[0]->Simulate(0.1);
              }),
              "Our flag is back at our base.");
}

TEST_F(Flag_Messages, StealTheBeaconSpeaksOfTheBeaconAndOfNoCapture)
{
    // A base of side 2 left over from an earlier capture-the-flag game.
    Matrix_3D_Class old;
    old.p[0] = 70.0;
    CFlag_Class::Origin[1] = old;
    Launch_With_Messages(MP_STEAL_THE_BEACON);
    CFlag_Class *beacon = static_cast<CFlag_Class *>(*Global_Flag_List->Begin());
    ASSERT_EQ(beacon->GetSide(), 1);
    const double base = CFlag_Class::Origin[0].p[0];
    Entity_Class *mate = Unit_On(1), *foe = Unit_On(2);
    EXPECT_EQ(Line([&] {
                  Move(foe, beacon->Get_Transform()->p[0] + 0.5);
                  foe->CheckForFlag();
              }),
              "The beacon has been taken.");
    ASSERT_EQ(beacon->GetOwner(), foe);
    // Its carrier's machine reports it lying where that old base was.
    EXPECT_EQ(Line([&] { beacon->DropFlag(old); }), "");
    EXPECT_EQ(beacon->GetOwner(), nullptr);
    Move(mate, 70.5);
    mate->CheckForFlag();
    ASSERT_EQ(beacon->GetOwner(), mate);
    Matrix_3D_Class home = CFlag_Class::Origin[0];
    EXPECT_EQ(Line([&] { beacon->DropFlag(home); }), "The beacon is back at its base.");
    EXPECT_DOUBLE_EQ(beacon->Get_Transform()->p[0], base);
}

} // namespace

}  // namespace capture_flag_test
