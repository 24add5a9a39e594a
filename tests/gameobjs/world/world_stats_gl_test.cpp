// The multiplayer statistics table and the score board on the screen: one
// row per player whose statistics the host's list holds, most kills first,
// under a heading row; read back from a screenshot, row band by row band.
// The board's rows read over a bright sky.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/instrument_draw.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_video.h"
#include "host/network_api.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/opengl_device.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/screen_contrast.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/test_folders.h"

namespace world_stats_gl_test {

// Where the table puts its rows: the heading's baseline at y = 100, each
// player's 16 pixels further down (the text stands above its baseline);
// names from x = 152, numbers from x = 227.
const int HEADING_Y = 100, ROW_STEP = 16, NAME_X = 152, NUMBERS_X = 227;

// The band of pixels of the row whose baseline is at y.
int Band_Top(int baseline)
{
    return baseline - ROW_STEP + 2;
}

class WorldStatsGlTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        ASSERT_EQ(getcwd(Saved_Dir, sizeof Saved_Dir), Saved_Dir);
        for (const char *name : {"font.tga", "font.met"})
            Data.write(name, Read_File(std::string(MT7_BUILD_DATA_DIR) + "/textures/" + name));
        Data.write("mp.wld", "World_Status { Clipping: 500; }\nSky_File { Geometry: skydome.x }\n");
        Write_Empty_Master_Lists(Data);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        if (!Texture_Cache) {
            Texture_Cache = new Texture_Cache_Class;
            Own_Cache = true;
        }
        Texture_Cache->SetCachePath("./");
        vesk_insertconfig("windowed", "1");
        Open_Video_Device(640, 480, 32);
        ASSERT_NE(oglDevice, nullptr);
        config = new CConfiguration;
        config->SetWorldFileName("mp.wld");
        config->SetMultiPlayer(true);
        config->SetMpGameType(1);   // deathmatch
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_MULTI_PLAYER;
        handle = Register_Network_API(&api);
        block->simData.netAPI = handle;
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        Unregister_Network_API(handle);
        config->Release();
        Close_Video_Device();
        if (Own_Cache) {
            delete Texture_Cache;
            Texture_Cache = nullptr;
        }
        EXPECT_EQ(chdir(Saved_Dir), 0);
        Sdl_Video_Session::TearDown();
    }
    void Add_Player(uint16_t id, const char *name, int side, int kills, bool received = true)
    {
        api.AddPlayer(id, name, side);
        dt_Stats s{};
        s.kills = kills;
        s.deaths = 2;
        s.shots = 40;
        s.hits = 10;
        s.score = kills * 10;
        if (received)
            api.SetPlayerStats(id, s);
    }
    // Draws the table over a cleared screen and takes the player's
    // screenshot of it (24-bit TGA, rows from the foot of the screen).
    void Draw_Table()
    {
        Draw([this](Camera_Class &camera) { world->Display_Multiplayer_Stats(camera); });
    }
    // The score board shown for a frame.
    void Draw_Score_Board()
    {
        Draw([](Camera_Class &camera) {
            ASSERT_NE(Global_Score_Display, nullptr);
            Global_Score_Display->Toggle();
            Global_Score_Display->Simulate(0.1);
            Global_Score_Display->Submit_Geometry(&camera);
        });
    }
    void Draw(const std::function<void(Camera_Class &)> &draw)
    {
        MT7DRIVERS drivers = {oglDevice, nullptr, config};
        world = new CWorld("world1.wld", &drivers, block.get());
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        Camera_Class *camera = world->GetMainCamera();
        ASSERT_NE(camera, nullptr);
        camera->Begin_Scene();
        draw(*camera);
        camera->End_Scene();
        oglDevice->screenShot();
        Picture = Read_File(Pref_File("mt7-000.tga"));
        ASSERT_GE(Picture.size(), 18u + 640u * 480u * 3u);
    }
    // The colour of one pixel (x from the left, y from the top).
    void Pixel(int x, int y, int rgb[3]) const
    {
        const size_t at = 18 + (static_cast<size_t>(479 - y) * 640 + x) * 3;
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>(Picture[at + 2 - c]);
    }
    // Bright pixels in a box (x from the left, y from the top).
    int Lit(int x0, int x1, int y0, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t at = 18 + (static_cast<size_t>(479 - y) * 640 + x) * 3;
                n += static_cast<unsigned char>(Picture[at]) > 100 && static_cast<unsigned char>(Picture[at + 1]) > 100 &&
                     static_cast<unsigned char>(Picture[at + 2]) > 100;
            }
        return n;
    }
    int Name_Pixels(int row) const
    {
        const int y = Band_Top(HEADING_Y + (row + 1) * ROW_STEP);
        return Lit(NAME_X, NUMBERS_X - 6, y, y + ROW_STEP);
    }
    int Number_Pixels(int row) const
    {
        const int y = Band_Top(HEADING_Y + (row + 1) * ROW_STEP);
        return Lit(NUMBERS_X, 400, y, y + ROW_STEP);
    }

    Temp_Dir Data;
    char Saved_Dir[4096];
    bool Own_Cache = false;
    Network_API api;
    Network_API_Handle handle = 0;
    std::unique_ptr<DataTransfer> block = std::make_unique<DataTransfer>();
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    std::string Picture;
};

TEST_F(WorldStatsGlTest, PlayersAreListedByKillsUnderTheHeadingAndAnUnreadableOneIsLeftOut)
{
    Add_Player(1, "JI", 1, 1);
    Add_Player(2, "WWWWW", 2, 9);
    Add_Player(3, "XXXXXXX", 1, 20, false);   // no statistics received yet
    Add_Player(4, "MMM", 1, 5);
    Draw_Table();
    EXPECT_GT(Lit(NUMBERS_X, 400, Band_Top(HEADING_Y), Band_Top(HEADING_Y) + ROW_STEP), 20);
    EXPECT_EQ(Lit(NAME_X, NUMBERS_X - 6, Band_Top(HEADING_Y), Band_Top(HEADING_Y) + ROW_STEP), 0);
    // Most kills first: the widest name on top, the narrowest last.
    EXPECT_GT(Name_Pixels(0), Name_Pixels(1));
    EXPECT_GT(Name_Pixels(1), Name_Pixels(2));
    EXPECT_GT(Name_Pixels(2), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(Number_Pixels(row), 20) << row;
    EXPECT_EQ(Name_Pixels(3) + Number_Pixels(3), 0);
    // Team totals: sides 1 and 2.
    EXPECT_EQ(world->GetTeamScore(1), 60);
    EXPECT_EQ(world->GetTeamScore(2), 90);
}

TEST_F(WorldStatsGlTest, AtMostTenPlayersAreListed)
{
    for (int i = 0; i < 12; ++i) {
        char name[16];
        snprintf(name, sizeof name, "P%02d", i);
        Add_Player(static_cast<uint16_t>(10 + i), name, 1, 20 - i);
    }
    Draw_Table();
    for (int row = 0; row < 10; ++row)
        EXPECT_GT(Name_Pixels(row), 0) << row;
    EXPECT_EQ(Name_Pixels(10) + Number_Pixels(10), 0);
}

TEST_F(WorldStatsGlTest, TheScoreBoardListsEveryPlayersKillsOverItsGreenBox)
{
    Add_Player(1, "JI", 1, 1);
    Add_Player(2, "WWWWW", 2, 9);
    Draw_Score_Board();
    // The box from (135.8, 84) to (499.2, 325): translucent green inside,
    // an opaque green bracket down each side, black outside.
    int rgb[3];
    Pixel(480, 300, rgb);
    EXPECT_GT(rgb[1], 10);
    EXPECT_GT(rgb[1], 2 * rgb[0]);
    EXPECT_GT(rgb[1], 2 * rgb[2]);
    Pixel(136, 200, rgb);
    EXPECT_GT(rgb[1], 200);
    EXPECT_LT(rgb[0], 60);
    Pixel(498, 200, rgb);
    EXPECT_GT(rgb[1], 200);
    Pixel(520, 200, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    // The deathmatch table: the title at the top, then under the headers
    // and their line one row per player, most kills first. The text x is
    // 140; names at +5, kills at +80. Text stands on its y.
    const int a = static_cast<int>(GlobalFont->GetTextSizeY("X", 0.8f));
    ASSERT_GT(a, 4);
    const int titleY = 84, firstRow = 84 + 5 * a, secondRow = 84 + 6 * a;
    auto Name_Lit = [&](int y) { return Lit(145, 215, y - a, y); };
    auto Kills_Lit = [&](int y) { return Lit(220, 270, y - a, y); };
    EXPECT_GT(Name_Lit(titleY), 10);
    EXPECT_GT(Name_Lit(firstRow), Name_Lit(secondRow));   // WWWWW's nine kills above JI's one
    EXPECT_GT(Name_Lit(secondRow), 5);
    EXPECT_GT(Kills_Lit(firstRow), 5);
    EXPECT_GT(Kills_Lit(secondRow), 5);
    EXPECT_EQ(Name_Lit(secondRow + a) + Kills_Lit(secondRow + a), 0);
}

TEST_F(WorldStatsGlTest, ANameWiderThanItsColumnStopsShortOfTheKills)
{
    // Sixteen of the widest letter reach twice past the kills column (at
    // x 220; the one digit of 9 stands at 226): the name shows the letters
    // that end before it, and the shorter name below it shows whole.
    Add_Player(1, "WWWWWWWWWWWWWWWW", 1, 9);
    Add_Player(2, "JI", 2, 1);
    Draw_Score_Board();
    const int a = static_cast<int>(GlobalFont->GetTextSizeY("X", 0.8f));
    ASSERT_GT(a, 4);
    // The first row's band starts under the headers' line.
    const int firstRow = 84 + 5 * a, secondRow = 84 + 6 * a, top = firstRow - a + 1;
    EXPECT_GT(Lit(145, 200, top, firstRow), 20);
    EXPECT_GT(Lit(200, 214, top, firstRow), 0) << "the name stops well short of its column's end";
    EXPECT_EQ(Lit(215, 225, top, firstRow), 0) << "the name runs into the kills column";
    EXPECT_GT(Lit(225, 235, top, firstRow), 0) << "no kills";
    EXPECT_GT(Lit(145, 215, secondRow - a, secondRow), 5);
    EXPECT_EQ(Lit(215, 225, secondRow - a, secondRow), 0);
}

// Over a bright sky drawn with the scene, the first player's row on the
// board: its letters (the pixels half way or more from what lies round them to
// white) stand from it at 3 to 1, as thin HUD letters read.
TEST_F(WorldStatsGlTest, TheScoreBoardsRowsReadOverABrightSky)
{
    struct Rgb {
        int r, g, b;
    };
    constexpr uint32_t SKY = 0xFFF5F0EBu;   // (235, 240, 245)
    Add_Player(1, "JI", 1, 1);
    Add_Player(2, "WWWWW", 2, 9);
    Draw([](Camera_Class &camera) {
        const float w = static_cast<float>(camera.Get_Width()), h = static_cast<float>(camera.Get_Height());
        const float xs[4] = {0, 0, w, w}, ys[4] = {0, h, 0, h};
        const uint32_t colors[4] = {SKY, SKY, SKY, SKY};
        camera.Reserve_Polygon(nullptr, MATERIAL_NO_FOG);
        Instrument_Emit_Quad(camera, xs, ys, Instrument_Screen_Depth(camera), colors, nullptr);
        ASSERT_NE(Global_Score_Display, nullptr);
        Global_Score_Display->Toggle();
        Global_Score_Display->Simulate(0.1);
        Global_Score_Display->Submit_Geometry(&camera);
    });
    int rgb[3];
    Pixel(10, 10, rgb);
    ASSERT_GT(rgb[0] + rgb[1] + rgb[2], 600) << "the sky round the board";
    const int a = static_cast<int>(GlobalFont->GetTextSizeY("X", 0.8f));
    {
        const int row = 84 + 5 * a;   // the first player's (WWWWW's)
        // What lies round the letters: the box inside its left edge.
        Pixel(138, row - a / 2, rgb);
        const Rgb behind{rgb[0], rgb[1], rgb[2]};
        std::vector<double> contrasts;
        for (int y = row - a; y < row; ++y)
            for (int x = 145; x < 270; ++x) {   // the name and the kills
                Pixel(x, y, rgb);
                const Rgb c{rgb[0], rgb[1], rgb[2]};
                if (2 * (c.r + c.g + c.b - behind.r - behind.g - behind.b) >= 3 * 255 - behind.r - behind.g - behind.b)
                    contrasts.push_back(Screen_Contrast(c, behind));
            }
        ASSERT_GT(contrasts.size(), 5u) << "the row at " << row;
        std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
        EXPECT_GE(contrasts[contrasts.size() / 2], 3.0) << "the row at " << row;
    }
}

TEST_F(WorldStatsGlTest, AClosedScoreBoardDrawsNothing)
{
    Add_Player(1, "JI", 1, 1);
    Draw([](Camera_Class &camera) {
        ASSERT_NE(Global_Score_Display, nullptr);
        Global_Score_Display->Simulate(0.1);
        Global_Score_Display->Submit_Geometry(&camera);
    });
    EXPECT_EQ(Lit(0, 640, 0, 480), 0);
    int rgb[3];
    Pixel(480, 300, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
}

}   // namespace world_stats_gl_test
