/*
 * Checks when a Frame_Rate_Class recomputes its figures and how many rows of text it draws. The
 * fixture fixes the clock step and supplies a camera that records the polygons, so the expected
 * values are plain arithmetic. The first two tests pass no font and read the getters after counted
 * calls to Show; the last builds a font on disk and counts the rows drawn.
 */
#include "gameobjs/world/frame_rate.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cockpit/font.h"
#include "gameobjs/world/configuration.h"
#include "models/texture.h"
#include "render/graphbuf.h"
#include "simnet/network.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/util/model_fixture.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"
#include "util/timers.h"

namespace {

// A camera whose video memory in use the test sets.
class Memory_Camera : public Recording_Camera {
public:
    explicit Memory_Camera(Graphic_Buffer_Class *buffer) : Recording_Camera(buffer) {}
    int Video_Memory_Used() override { return Memory; }
    int Memory = 0;
};

struct Frame_Rate_Test : ::testing::Test {
    Frame_Rate_Test() : buffer(new Graphic_Buffer_Class(640, 480, 4)), camera(buffer)
    {
        // A fixed 0.1 s per frame makes the rates independent of the machine; the destructor puts
        // the shared Timer back in its default mode.
        Timer.Set_Time_Mode(0.1);
    }
    ~Frame_Rate_Test() override
    {
        Timer.Set_Time_Mode();
        buffer->Release();
    }
    // Declared before camera, because members are initialised in this order and the camera is
    // built from the buffer.
    Graphic_Buffer_Class *buffer;
    Memory_Camera camera;
};

TEST_F(Frame_Rate_Test, FirstShowReportsAtOnceThenEveryInterval)
{
    Frame_Rate_Class *display = new Frame_Rate_Class(nullptr, nullptr, 2.0f);
    display->Show(&camera, 500);
    // One frame over the starting 100 s and its step.
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 1 / 100.1, 1e-6);
    EXPECT_FLOAT_EQ(display->Get_Triangles_Per_Frame(), 500.0f);
    for (int i = 0; i < 19; ++i)
        display->Show(&camera, 100);
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 1 / 100.1, 1e-6);   // not yet 2 s
    display->Show(&camera, 300);
    // The twentieth frame since the first report completes the interval: 20 frames in 2 s give 10
    // a second, and (19 * 100 + 300) / 20 gives 110 triangles. The first frame's 500 are not
    // carried over.
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 10.0f, 1e-3);
    EXPECT_NEAR(display->Get_Milliseconds(), 100.0f, 1e-2);
    EXPECT_FLOAT_EQ(display->Get_Triangles_Per_Frame(), 110.0f);
    display->Release();
}

TEST_F(Frame_Rate_Test, VideoMemoryChangeForcesAReport)
{
    Frame_Rate_Class *display = new Frame_Rate_Class(nullptr, nullptr, 2.0f);
    display->Show(&camera, 0);
    display->Show(&camera, 0);
    camera.Memory = 8000000;
    // Only 0.2 s have passed since the first report, so without the memory change the rate would
    // still be about 0.01; the forced report counts 2 frames in 0.2 s.
    display->Show(&camera, 0);
    EXPECT_FLOAT_EQ(display->Get_Video_Megabytes(), 8.0f);
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 10.0f, 1e-3);
    display->Release();
}

// The lines drawn: the frame figures and "Entities", the particle system's
// two lines, and in a network game the packet and latency lines; every
// line 20 pixels below the last.
TEST_F(Frame_Rate_Test, TheParticleLinesAndInANetworkGameThePacketLines)
{
    Temp_Dir files;
    model_fixture::In_Directory here{files.path()};
    std::vector<float> metrics;
    for (unsigned code = 0; code < 256; ++code) {
        // Codes fill a 16 by 16 grid row by row: code 65 gets column 1 and row 4, so 0.0625 and
        // 0.25.
        const float col = static_cast<float>(code % 16) / 16, row = static_cast<float>(code / 16) / 16;
        const float record[7] = {1, 16, 10.0f, col, row, col + 0.0625f, row + 0.0625f};
        metrics.insert(metrics.end(), record, record + 7);
    }
    ASSERT_TRUE(Write_Bytes((files.path() + "/font.met").c_str(), Build_Font_Metrics(metrics)));
    Texture_Cache = new Texture_Cache_Class;
    Texture_Cache->SetCachePath("./");
    char name[] = "font.tga";
    CFont *font = new CFont(name, 16, 16, 256);
    Frame_Rate_Class *display = new Frame_Rate_Class(nullptr, font, 2.0f);
    CConfiguration config;
    Global_Config = &config;
    Network_Class *network = new Network_Class(nullptr, nullptr, nullptr);
    Global_Network = network;
    struct Case {
        bool multiplayer;
        size_t lines;
    } cases[] = {{false, 7}, {true, 9}};
    for (const Case &c : cases) {
        config.SetMultiPlayer(c.multiplayer);
        camera.Polygons.clear();
        display->Show(&camera, 0);
        std::set<float> rows;
        for (const auto &p : camera.Polygons)
            rows.insert(p.vertices[0].sy);
        // The set merges glyphs of equal height into one row. A fatal check, since an empty set
        // could not be dereferenced below.
        ASSERT_EQ(rows.size(), c.lines) << c.multiplayer;
        EXPECT_FLOAT_EQ(*rows.rbegin() - *rows.begin(), 20.0f * static_cast<float>(c.lines - 1)) << c.multiplayer;
    }
    // Each global is cleared before the object it points to goes away.
    Global_Network = nullptr;
    network->Release();
    Global_Config = nullptr;
    display->Release();
    font->Release();
    delete Texture_Cache;
    Texture_Cache = nullptr;
}

} // namespace
