// Two armed gears standing in each other on the demo's terrain, as two
// teammates sent to one spawn point stand: the player's warden and a
// second one made on his very spot, either left to the physics that push
// the two apart or held there as a network copy is, by the packets, frame
// after frame. Standing in each other hurts neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/temp_dir.h"

namespace gear_overlap_test {

namespace {

// Both wardens carry a machine gun and a rocket pod.
std::string Shared_Spot_World()
{
    const std::string gear = "    Object_definition_file { Bipeded_Object warden Team_1 }\n"
                             "    Object_World_State\n    {\n"
                             "        Object_position: 1435.0; 12.0; 2000.0;\n"
                             "        Object_Rotation: 180.0; 0.0; 0.0;\n    }\n";
    return "World_Status\n{\n    Fog_Min: 250.0;\n    Fog_Max: 700.0;\n    Clipping: 800;\n}\n"
           "Terrain_File { demo.lzm }\n"
           "Sky_File\n{\n    Geometry: skydome.x\n    Texture: sky1.bmp\n}\n"
           "Team_Config\n{\n    Team_1\n    Offensive\n}\n"
           "User_Header\n{\n" +
           gear + "    Object_Name: Player\n}\n" + "Object_Header\n{\n" + gear + "}\n";
}

// The world is the test's own, in a folder of its own: the data tree's
// configuration is copied there with that folder as its missions folder.
class Gear_Overlap : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        Fixed_Frame_Time();
        dir.write(name, Shared_Spot_World());
        std::string cfg = Read_File("mt7.cfg");
        const std::string missions = "Missions missions/";
        const size_t at = cfg.find(missions);
        ASSERT_NE(at, std::string::npos) << "the data's configuration names no missions folder";
        cfg.replace(at, missions.size(), "Missions " + dir.path() + "/");
        configFile = dir.write("mt7.cfg", cfg);
    }
    bool Open_Shared_Spot() { return Open(name, nullptr, nullptr, configFile); }

    Temp_Dir dir;
    const std::string name = "overlap.wld";
    std::string configFile;
};

}   // namespace

TEST_F(Gear_Overlap, TwoGearsOnOneSpotBothLiveUnharmed)
{
    const int FRAMES = 100;   // five seconds
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the second gear held on the spot" : "the second gear free to move");
        ASSERT_TRUE(Open_Shared_Spot());
        ASSERT_EQ(world->Load_Scene(), 1);
        Entity_Class *player = world->GetUserEntity();
        ASSERT_NE(player, nullptr);
        std::vector<Entity_Class *> gears;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            if (Entity_Class *unit = dynamic_cast<Entity_Class *>(*o))
                gears.push_back(unit);
        ASSERT_EQ(gears.size(), 2u);
        Entity_Class *second = gears[0] == player ? gears[1] : gears[0];
        Matrix_3D_Class spot = *second->Get_Transform();
        const int armor[2] = {player->GetArmor(), second->GetArmor()};
        for (int i = 0; i < FRAMES; ++i) {
            Timer.Update_Timer_Uncapped();
            ASSERT_EQ(world->Game_Main_Loop(), 1) << "frame " << i;
            // Where the packets put a copy each frame.
            if (held)
                second->NetworkTeleport(spot);
        }
        EXPECT_TRUE(player->IsAlive());
        EXPECT_TRUE(second->IsAlive());
        EXPECT_EQ(player->GetArmor(), armor[0]);
        EXPECT_EQ(second->GetArmor(), armor[1]);
    }
}

}   // namespace gear_overlap_test
