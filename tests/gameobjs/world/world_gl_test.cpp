// The world's frame drawn in a window: the display pass and the fade over
// it, read back from the screen.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_video.h"
#include "host/data_transfer.h"
#include "render/camera.h"
#include "render/object.h"
#include "render/opengl_device.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/sdl_video_session.h"
#include "util/timers.h"

namespace {

// Covers the screen in white, as a scene would.
class White_Screen : public Object_Class {
public:
    White_Screen() : Object_Class("white", 0) {}
    void Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera) override
    {
        Draw2DBox(camera, BBOX{0, 0, 1.0 / camera.Get_Min_Depth(), 640, 480, 0}, 0xFFFFFFFF);
    }
};

class WorldDrawTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        ASSERT_EQ(getcwd(Saved_Dir, sizeof Saved_Dir), Saved_Dir);
        Data.write("demo.wld", "World_Status { Clipping: 500; }\nSky_File { Geometry: skydome.x }\n");
        Write_Empty_Master_Lists(Data);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        vesk_insertconfig("windowed", "1");
        Open_Video_Device(640, 480, 32);
        ASSERT_NE(oglDevice, nullptr);
        config = new CConfiguration;
        config->SetWorldFileName("demo.wld");
        MT7DRIVERS drivers = {oglDevice, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        White_Screen *white = new White_Screen;
        world->RegisterObject(white);
        white->Release();
        Timer.Set_Time_Mode(0.1);
        Timer.Reset();
    }
    void TearDown() override
    {
        Timer.Set_Time_Mode();
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        config->Release();
        Close_Video_Device();
        EXPECT_EQ(chdir(Saved_Dir), 0);
        Sdl_Video_Session::TearDown();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Timer.Update_Timer_Uncapped();
            world->Game_Main_Loop();
        }
    }
    // The grey level at the centre of the last frame shown, from a
    // screenshot as the player takes it (24-bit TGA, 18-byte header).
    int Centre()
    {
        char name[32];
        snprintf(name, sizeof name, "mt7-%03d.tga", Shots++);
        oglDevice->screenShot();
        std::string file = Read_File(Pref_File(name));
        const size_t at = 18 + (240u * 640u + 320u) * 3u + 1u;
        return file.size() > at ? static_cast<unsigned char>(file[at]) : -1;
    }

    int Shots = 0;
    Temp_Dir Data;
    char Saved_Dir[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(WorldDrawTest, TheSceneFadesInFromBlackOverASecond)
{
    ASSERT_NE(world->GetMainCamera(), nullptr);
    EXPECT_EQ(Global_Camera, world->GetMainCamera());
    // A world file without a terrain still gets the default one.
    ASSERT_NE(Terrain, nullptr);
    EXPECT_FALSE(Terrain->Is_Space());
    Frames(1);
    EXPECT_LE(Centre(), 2);
    // The fifth frame draws the overlay at 255 - 4 x 25.5.
    Frames(4);
    EXPECT_NEAR(Centre(), 102, 4);
    Frames(8);
    EXPECT_GE(Centre(), 250);
}

TEST_F(WorldDrawTest, TheEndFadeGoesToBlack)
{
    Frames(12);
    world->Terminate(0.0f, GAME_RESULT_FAILED, false);
    Frames(2);
    EXPECT_GT(Centre(), 100);   // the end fade has just begun
    Frames(6);
    EXPECT_LE(Centre(), 2);
}

} // namespace
