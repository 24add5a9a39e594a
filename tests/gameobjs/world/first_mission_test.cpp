// The first campaign mission's world as the data tree holds it, with the
// script the build assembled: the objectives on the console, nav point
// Alpha on the compass, the scout screen weakened, and the two ends the
// script decides: victory when every unit of the screen is destroyed,
// defeat when the player is lost.
#include <gtest/gtest.h>

#include <string>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/script/stdmt7.h"
#include "cockpit/console.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "models/texture.h"
#include "render/texture_record.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"

namespace first_mission_test {

namespace {

const char *const SCREEN[] = {"Enemy1", "Enemy2", "Enemy3", "Enemy4", "Redoubt1", "Trooper1", "Trooper2"};
// The script looks twice a second; the end follows within a few frames.
const int END_FRAMES = 40;

class First_Mission : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open("c1ridge.wld"));
        ASSERT_EQ(world->Load_Scene(), 1);
        Fixed_Frame_Time();
        ASSERT_NE(Global_AI_Manager, nullptr);
        script = Global_AI_Manager->worldScript;
        ASSERT_NE(script, nullptr) << "the world names its script";
        ASSERT_TRUE(script->IsLinked());
        Frames(3);
        ASSERT_FALSE(script->IsBroken());
    }
    void TearDown() override
    {
        Data_World_Test::TearDown();
        // The player's death turns the view outside; the next test starts
        // in the cockpit.
        OutsideView = OldOutSideView = false;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n && !world->IsEnding(); ++i)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    static Entity_Class *Named(const char *name)
    {
        char text[16];
        snprintf(text, sizeof text, "%s", name);
        return Find_Named_Unit(text);
    }

    Script_Class *script = nullptr;
};

}   // namespace

TEST_F(First_Mission, ObjectivesAreOnTheConsoleAndTheScreenIsNamed)
{
    ASSERT_NE(Global_Console, nullptr);
    ASSERT_NE(Global_Console->GetUserObjectiveText(0), nullptr);
    EXPECT_STREQ(Global_Console->GetUserObjectiveText(0), "DESTROY THE SCOUT SCREEN ON THE RIDGE");
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 1);
    ASSERT_NE(Global_Console->GetUserObjectiveText(1), nullptr);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 1);
    for (const char *name : SCREEN) {
        Entity_Class *u = Named(name);
        ASSERT_NE(u, nullptr) << name;
        EXPECT_TRUE(u->IsAlive()) << name;
        EXPECT_NE(u->GetSide(), world->GetUserEntity()->GetSide()) << name << " is the enemy's";
    }
    Frames(END_FRAMES);
    EXPECT_FALSE(world->IsEnding()) << "nothing is decided while the screen stands";
}

TEST_F(First_Mission, DestroyingTheWholeScreenWinsTheMission)
{
    for (size_t i = 0; i < sizeof SCREEN / sizeof SCREEN[0]; ++i) {
        Frames(END_FRAMES);
        EXPECT_FALSE(world->IsEnding()) << "with " << SCREEN[i] << " still standing";
        Named(SCREEN[i])->InstantDeath();
    }
    Frames(END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_SUCCESS);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 2) << "the objective is met";
}

TEST_F(First_Mission, ThePlayersLossLosesTheMission)
{
    Named("Enemy1")->InstantDeath();
    world->GetUserEntity()->InstantDeath();
    Frames(END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_FAILED);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 3) << "the objective failed";
}

// The textures the fight first shows late are read with the scene: the
// water's (when water comes into view), the sparks' that the beams and
// flares share (at the first hit) and the weapons' muzzle flash (at the
// first shot). Not in the cache, a first show would read and upload the
// file in that frame.
class Scene_Textures : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_EQ(Texture_Cache, nullptr);
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath("textures/");
        // The shared spark material, as the game's start-up makes it.
        InitSmoke();
    }
    void TearDown() override
    {
        Data_World_Test::TearDown();
        ReleaseSmoke();
        delete Texture_Cache;
        Texture_Cache = nullptr;
    }
};

TEST_F(Scene_Textures, TheWaterSparkAndMuzzleTexturesAreInTheCacheOnceLoaded)
{
    ASSERT_TRUE(Open("c1ridge.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    for (const char *name : {"mt44sa1.bmp", "effect2c.tga", "smokmuzc.tga"}) {
        Texture_Class *texture = Texture_Cache->Find_Item(name);
        EXPECT_NE(texture, nullptr) << name << " waits for its first show";
        if (texture) {
            EXPECT_GT(texture->Get_Texture()->Width, 0) << name << " was read";
        }
    }
}

}   // namespace first_mission_test
