// The first campaign mission's world as the data tree holds it, with the
// script the build assembled: the objectives on the console, nav point
// Alpha on the compass, the scout screen weakened, and the ends the script
// decides: victory when every unit of the screen is destroyed and the
// player himself has come to nav point Alpha, a partial success when he has
// not come there 45 seconds after the screen fell, defeat when the player
// is lost or when the screen still stands after three minutes. Each step
// and each end is told on the message line and the objectives, the line
// held until the mission ends; the line warns before a limit runs out, and
// the briefing names the three minutes. The
// screen's leader is the player's to fight: the squad never targets him,
// and his target box names him as the briefing does. A gear of the screen
// that walks off the ridge walks back to it.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/script/stdmt7.h"
#include "cockpit/console.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "gameobjs/world/frame_rate.h"
#include "host/data_transfer.h"
#include "models/texture.h"
#include "render/texture_record.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/gameobjs/world/mission_end_line.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace first_mission_test {

namespace {

const char *const SCREEN[] = {"Enemy1", "Enemy2"};
const char LEADER[] = "Enemy1";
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
    // Every unit of the screen destroyed one after the other (nothing
    // ends while one stands), then two seconds: the mission waits for the
    // player at nav point Alpha.
    void Destroy_The_Screen()
    {
        for (const char *name : SCREEN) {
            Frames(END_FRAMES);
            EXPECT_FALSE(world->IsEnding()) << "with " << name << " still standing";
            Named(name)->InstantDeath();
        }
        Frames(END_FRAMES);
        EXPECT_FALSE(world->IsEnding()) << "the player has not come to nav point Alpha";
    }
    // The player at nav point Alpha, then the frames the script takes to
    // see him there.
    void Come_To_Alpha()
    {
        Entity_Class *player = world->GetUserEntity();
        Matrix_3D_Class at = *player->Get_Transform();
        at.p[0] = 1300.0;
        at.p[2] = 1662.0;
        player->Set_Transform(at);
        Frames(END_FRAMES);
    }
    // The mission's last line on the message line starts with `words`.
    static void Expect_Said(const char *words)
    {
        const std::string said = Global_Console->GetNotifyText();
        EXPECT_EQ(said.compare(0, strlen(words), words), 0) << "the message line reads: " << said;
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
        EXPECT_EQ(u->CanTarget(), strcmp(name, LEADER) != 0) << name << ": only the leader is the player's alone";
    }
    Frames(END_FRAMES);
    EXPECT_FALSE(world->IsEnding()) << "nothing is decided while the screen stands";
}

// The leader's target box names him as the briefing does, and no other unit
// of the world bears his name: cycling through the targets, the player
// knows which one is his.
TEST_F(First_Mission, TheLeadersTargetNameIsHisAloneAndTheBriefingsName)
{
    const char *name = Named(LEADER)->Get_Targeting_ID();
    ASSERT_NE(name, nullptr);
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*o);
        if (unit && unit != Named(LEADER) && unit->Get_Targeting_ID())
            EXPECT_STRCASENE(unit->Get_Targeting_ID(), name) << "another unit is named as the leader";
    }
    // The box shows the name in capitals.
    const auto lower = [](std::string text) {
        for (char &c : text)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string record = Read_File(std::string(MT7_MISSION_SOURCES) + "/c1ridge.msn");
    const std::string brief = lower(record.substr(0, record.find("dbrf_success")));
    EXPECT_NE(brief.find("its leader in a " + lower(name)), std::string::npos)
        << "the briefing names the leader otherwise than his target box (" << name << ")";
}

// The whole screen destroyed, the mission waits for the player at nav
// point Alpha: coming there he wins it.
// The screen once broken is marked so at once, and the message line says
// what is next.
TEST_F(First_Mission, DestroyingTheWholeScreenWinsTheMissionOnceThePlayerReachesAlpha)
{
    Destroy_The_Screen();
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 2) << "the broken screen is marked met";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 1);
    Expect_Said("The scout screen is broken. Come down to nav point Alpha within 45 seconds.");
    Come_To_Alpha();
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_SUCCESS);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 2) << "the objective is met";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 2) << "nav point Alpha is reached";
    Expect_The_Last_Line_Held_To_The_End(world, 0.05, "The ridge is clear and the report is made.");
}

// Nav point Alpha reached first: it is marked met and the message line names
// the screen as what is left; the screen broken then wins at once, and the
// message line says so last.
TEST_F(First_Mission, AlphaReachedFirstIsMarkedAndTheScreenIsWhatIsLeft)
{
    Come_To_Alpha();
    EXPECT_FALSE(world->IsEnding());
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 2) << "nav point Alpha is reached";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 1);
    Expect_Said("Nav point Alpha reached. Now break the scout screen on the ridge.");
    for (const char *name : SCREEN)
        Named(name)->InstantDeath();
    Frames(END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_SUCCESS);
    Frames(END_FRAMES);
    Expect_Said("The ridge is clear and the report is made.");
}

// The player who never comes to nav point Alpha 45 seconds after the screen
// fell, his squad's work done or not, has broken the screen but not made the
// report: a partial success, told as such.
// The message line warns him fifteen seconds before.
TEST_F(First_Mission, APlayerWhoNeverComesToAlphaWinsTheMissionOnlyInPart)
{
    Destroy_The_Screen();   // 2 s of it already gone
    Frames(27 * 20);
    Expect_Said("The scout screen is broken.");
    Frames(2 * 20);
    Expect_Said("Fifteen seconds left to come down to nav point Alpha and make the report.");
    Frames(11 * 20);
    EXPECT_FALSE(world->IsEnding()) << "45 seconds not yet over";
    Frames(5 * 20 + END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_PARTIAL_SUCCESS);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 2) << "the screen is broken";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 3) << "nav point Alpha is missed";
    Expect_The_Last_Line_Held_To_The_End(world, 0.05, "No report from nav point Alpha");
}

// A screen that still stands after three minutes slips back over the
// ridge: the mission is lost, whatever the squad has done meanwhile. The
// briefing says so, and the message line warns a minute and twenty seconds
// before.
TEST_F(First_Mission, AScreenStillStandingAfterThreeMinutesLosesTheMission)
{
    const std::string record = Read_File(std::string(MT7_MISSION_SOURCES) + "/c1ridge.msn");
    const std::string brief = record.substr(0, record.find("dbrf_success"));
    EXPECT_NE(brief.find("The screen slips back over the ridge three minutes after you arrive"), std::string::npos)
        << brief;
    Named("Enemy2")->InstantDeath();
    Frames(119 * 20);
    EXPECT_EQ(std::string(Global_Console->GetNotifyText()).find(" left "), std::string::npos)
        << "warned early: " << Global_Console->GetNotifyText();
    Frames(1 * 20 + 10);
    Expect_Said("One minute left before the scout screen slips back over the ridge.");
    Frames(40 * 20);
    Expect_Said("Twenty seconds left before the scout screen slips back over the ridge.");
    Frames(15 * 20);
    EXPECT_FALSE(world->IsEnding()) << "three minutes not yet over";
    Frames(5 * 20 + END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_FAILED);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 3) << "the objective failed";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 3) << "nav point Alpha was never reached";
    Expect_The_Last_Line_Held_To_The_End(world, 0.05, "The scout screen has slipped back over the ridge.");
}

// A screen broken late is no longer on the clock: the player has his 45
// seconds to come to nav point Alpha, past the three minutes.
TEST_F(First_Mission, AScreenBrokenLateNoLongerSlipsBack)
{
    Frames(170 * 20);
    Destroy_The_Screen();   // 6 s more
    Frames(10 * 20);
    EXPECT_FALSE(world->IsEnding()) << "the broken screen slipped back at three minutes";
    Come_To_Alpha();
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_SUCCESS);
}

// A screen's gear that has walked off the ridge, out of the reach of the
// player's radar, walks back to it: the fight stays within his reach.
TEST_F(First_Mission, AGearThatWalksOffTheRidgeComesBack)
{
    for (const char *name : SCREEN) {
        Entity_Class *gear = Named(name);
        Matrix_3D_Class at = *gear->Get_Transform();
        at.p[2] -= 320.0;
        gear->Set_Transform(at);
    }
    Frames(90 * 20);
    for (const char *name : SCREEN) {
        const Vector_3D_Class at = Named(name)->Get_Transform()->Position();
        EXPECT_LT(std::hypot(at.x - 1310.0, at.z - 1610.0), 200.0) << name << " stays away";
    }
}

TEST_F(First_Mission, ThePlayersLossLosesTheMission)
{
    Named("Enemy1")->InstantDeath();
    world->GetUserEntity()->InstantDeath();
    Frames(END_FRAMES);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), GAME_RESULT_FAILED);
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), 3) << "the objective failed";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), 3) << "nav point Alpha was never reached";
    Expect_The_Last_Line_Held_To_The_End(world, 0.05, "Your gear is down. The ridge patrol has failed.");
}

// Under the options screen nothing moves, but the view stays on the
// player's unit wherever it stands and the frame-rate display keeps its
// count.
TEST_F(First_Mission, UnderTheOptionsTheViewStaysOnThePlayerAndTheFrameRateCounts)
{
    // The views keep their own references to the camera they drive.
    Camera_Class *camera = new Camera_Class;
    Global_Camera = camera;
    ShowFrameDebugging = true;
    // A bare camera has no picture to draw the scene into: the scene waits
    // aside while the options are up.
    std::vector<Object_Class *> scene;
    while (Object_Class **o = Global_Display_List->Begin()) {
        scene.push_back(*o);
        Global_Display_List->Extract(*o);
    }
    Entity_Class *player = world->GetUserEntity();
    ASSERT_NE(player, nullptr);
    world->SetMainLoopMode(MAINLOOP_OPTIONS);
    Matrix_3D_Class at = *player->Get_Transform();
    at.p[0] += 50.0;
    player->Set_Transform(at);
    Frames(60);   // three seconds: the display renews its figures every two
    const Vector_3D_Class eye = camera->Get_Transform().Inverse().Position();
    const Vector_3D_Class unit = player->Get_Transform()->Position();
    EXPECT_LT(std::hypot(eye.x - unit.x, eye.z - unit.z), 10.0) << "the view looks from the unit";
    ASSERT_NE(world->GetFrameRate(), nullptr);
    EXPECT_GT(world->GetFrameRate()->Get_Frames_Per_Second(), 0.0f);
    ShowFrameDebugging = false;
    world->SetMainLoopMode(MAINLOOP_GAME);
    Global_Camera = nullptr;
    camera->Release();
    for (Object_Class *o : scene)
        Global_Display_List->Append(o);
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
