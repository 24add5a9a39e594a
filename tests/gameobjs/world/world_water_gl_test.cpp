// A world's water drawn with the texture its water block names, in either
// form of the world file: the water's square over a basin, read back from
// a screenshot, takes that texture's colour, also when the ground is the
// default one the scene makes after the load; a world that names none
// keeps the terrain's own water texture.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_video.h"
#include "models/image_write.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "terrain/terrain.h"
#include "terrain/zone.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/sdl_video_session.h"
#include "tools/lib/ann_writer.h"
#include "tools/lib/terrain_writer.h"

namespace world_water_gl_test {

namespace {

const int WIDTH = 640, HEIGHT = 480;
// The water's texture of the test: a plain red, unlike anything else drawn.
const uint8_t POOL_RGB[3] = {220, 30, 30};
const int POOL_SIDE = 4;
// The basin's clusters (rows and columns of the zone) and a point of the
// water square over them, below the camera's eye.
const int FIRST_CLUSTER = 31, LAST_CLUSTER = 33;
const int BASIN_DETAIL = 3;
const Vector_3D_Class EYE(1040, 60, 980), LOOK_AT(1040, 5, 1040), ON_THE_WATER(1040, 9, 1040);

// A world with water, naming its texture or not; with a terrain block or
// without one (the scene then makes the default ground after the load).
std::string World_Text(const char *texture, bool terrain)
{
    // The terrain file is missing: the world keeps an empty terrain, which
    // the test makes flat ground.
    std::string text = std::string("World_Status { Clipping: 500; }\n") +
                       (terrain ? "Terrain_File { flat.lzm }\n" : "") +
                       "Water_File { Water_Level: 9.0; Water_Alpha: 255;";
    if (texture)
        text += std::string(" Texture: ") + texture;
    return text + " }\nSky_File { Geometry: skydome.x }\n";
}

struct Rgb {
    int r, g, b;
};

class WorldWaterTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        ASSERT_EQ(getcwd(Saved_Dir, sizeof Saved_Dir), Saved_Dir);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < POOL_SIDE * POOL_SIDE; ++i)
            pixels.insert(pixels.end(), POOL_RGB, POOL_RGB + 3);
        const std::vector<uint8_t> tga = Build_TGA_Image(POOL_SIDE, POOL_SIDE, 3, pixels.data(), false);
        Data.write("pool.tga", std::string(tga.begin(), tga.end()));
        Write_Empty_Master_Lists(Data);
        for (const char *name : {"pool", "plain", "bare"}) {
            const std::string world = Data.path() + "/" + name + ".wld";
            const bool plain = name == std::string("plain"), bare = name == std::string("bare");
            Data.write(std::string(name) + ".wld", World_Text(plain ? nullptr : "pool.tga", !bare));
            Ann_Bytes bytes;
            std::string error;
            ASSERT_TRUE(Write_Ann_World(world, Ann_Input(), &bytes, &error)) << error;
            Data.write(std::string(name) + ".ann", std::string(bytes.begin(), bytes.end()));
        }
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        // Textures come from the test's folder, as the program's cache
        // finds them in the data's.
        ASSERT_EQ(Texture_Cache, nullptr);
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath("./");
        vesk_insertconfig("windowed", "1");
        Open_Video_Device(WIDTH, HEIGHT, 32);
        ASSERT_NE(oglDevice, nullptr);
    }
    void TearDown() override
    {
        Close_World();
        delete Texture_Cache;
        Texture_Cache = nullptr;
        Close_Video_Device();
        EXPECT_EQ(chdir(Saved_Dir), 0);
        Sdl_Video_Session::TearDown();
    }

    // The world file `name` loaded as a mission loads it, with textures
    // read from the test's folder.
    void Open_World(const char *name)
    {
        Close_World();
        config = new CConfiguration;
        config->SetWorldFileName(name);
        MT7DRIVERS drivers = {oglDevice, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
    }
    void Close_World()
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        world = nullptr;
        World = nullptr;
        if (config)
            config->Release();
        config = nullptr;
    }

    // The basin: its clusters get samples (flat ground at 0) and water.
    void Flood_The_Basin()
    {
        ASSERT_NE(Terrain, nullptr);
        Terrain->DefaultMap(false);
        const uint16_t up = static_cast<uint16_t>(terrain_file::Normal_Index(0, 1, 0));
        for (int row = FIRST_CLUSTER; row <= LAST_CLUSTER; ++row)
            for (int column = FIRST_CLUSTER; column <= LAST_CLUSTER; ++column) {
                auto &cluster =
                    static_cast<CHeightMapCluster &>(*Terrain->zone->clusters[row * ZONE_CLUSTER_SIDE + column]);
                while (cluster.GetSubdivision() < BASIN_DETAIL)
                    cluster.Subdivide(0);
                const int samples = cluster.rowCount * cluster.columnCount;
                for (int i = 0; i < samples; ++i) {
                    cluster.heights[i] = 0;
                    cluster.attributes[i] = up;
                }
                cluster.ComputeBBox();
                cluster.hasWater = 1;
            }
    }

    // One frame of the terrain seen from above the basin by a camera of
    // the test's (no fog, plain light), and the colour of the screenshot's
    // pixels around the water's point.
    Rgb Water_Colour()
    {
        Camera_Class *camera =
            Create_Camera(oglDevice->Lock_Buffer(), 0.5f, 1000.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        oglDevice->Unlock_Buffer();
        static_cast<OpenGLCamera *>(camera)->registerDevice(oglDevice);
        camera->Set_Directional_Light(0.5, 0.5, 0.0, 1.0, 0.0, 255, 255, 255);
        Matrix_3D_Class frame(EYE, EYE - LOOK_AT, Vector_3D_Class(0, 1, 0));
        camera->Set_Transform(frame);
        oglDevice->BlitFill(0, 0, 0);
        camera->Begin_Scene();
        Matrix_3D_Class placed;
        Terrain->Submit_Geometry(placed, *camera);
        camera->End_Scene();
        char name[32];
        snprintf(name, sizeof name, "mt7-%03d.tga", Shots++);
        oglDevice->screenShot();
        const std::string shot = Read_File(Pref_File(name));
        Vector_3D_Class p;
        camera->Get_Transform().Vector_Transform(&p, &ON_THE_WATER, 1);
        const int x = static_cast<int>(camera->Xcenter - camera->Xscale * p.x / p.z);
        const int y = static_cast<int>(camera->Ycenter - camera->Yscale * p.y / p.z);
        EXPECT_TRUE(x > 2 && x < WIDTH - 2 && y > 2 && y < HEIGHT - 2) << x << ", " << y;
        // A region of 5 by 5 pixels; rows from the foot of the screen,
        // blue, green, red.
        Rgb sum{0, 0, 0};
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const size_t at = 18 + (static_cast<size_t>(HEIGHT - 1 - (y + dy)) * WIDTH + (x + dx)) * 3;
                if (at + 2 >= shot.size())
                    continue;
                sum.b += static_cast<unsigned char>(shot[at]);
                sum.g += static_cast<unsigned char>(shot[at + 1]);
                sum.r += static_cast<unsigned char>(shot[at + 2]);
                ++n;
            }
        EXPECT_EQ(n, 25);
        camera->Release();
        return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : sum;
    }

    int Shots = 0;
    Temp_Dir Data;
    char Saved_Dir[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(WorldWaterTest, TheWaterIsDrawnWithTheTextureItsBlockNames)
{
    for (const char *name : {"pool.wld", "pool.ann", "bare.wld", "bare.ann"}) {
        SCOPED_TRACE(name);
        Open_World(name);
        ASSERT_NE(WaterMaterial, nullptr);
        EXPECT_STREQ(WaterMaterial->Texture_Name, "pool.tga");
        Flood_The_Basin();
        const Rgb water = Water_Colour();
        EXPECT_GT(water.r, 150);
        EXPECT_LT(water.g, 80);
        EXPECT_LT(water.b, 80);
    }
}

TEST_F(WorldWaterTest, AWaterBlockWithoutTextureKeepsTheTerrainsOwn)
{
    for (const char *name : {"plain.wld", "plain.ann"}) {
        SCOPED_TRACE(name);
        Open_World(name);
        ASSERT_NE(WaterMaterial, nullptr);
        EXPECT_STREQ(WaterMaterial->Texture_Name, "mt44sa1.bmp");
        Flood_The_Basin();
        // That texture is not in the test's folder; whatever the square is
        // drawn with, it is not the pool's red.
        const Rgb water = Water_Colour();
        EXPECT_LT(water.r, 100);
    }
}

}   // namespace

}   // namespace world_water_gl_test
