// The AI debug overlay on the screen: its page's text drawn with the HUD
// font from (300, 300), read back from the frame; nothing while it is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/brain/ai_debug.h"
#include "aisystem/brain/brain.h"
#include "cockpit/font.h"
#include "models/texture.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_font.h"
#include "tests/util/model_fixture.h"
#include "util/processor.h"

namespace {

// Renders the overlay through a real device and camera and judges it by counting bright pixels in
// regions of the frame. SetUp builds the device, camera, font and brain manager and publishes the
// font and manager through globals; Frame draws once and fills Pixels, which Lit and Lit_In then
// read. A count therefore describes the latest Frame call.
const int W = 640, H = 480;
const VIDEO_RESOLUTION MODE_640_480_32 = 7;
const int CELL = 16;
const int TEXT_X = 300, TEXT_Y = 300;

typedef OpenGLDevice GL;

class Ai_Debug_Overlay : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        init_rsqrt_table();
        // Comes before the font and texture cache are set up, because both are reached by relative
        // names, "font.tga" and "./".
        Here = new model_fixture::In_Directory(Files.path());
        std::string error;
        ASSERT_TRUE(Write_Test_Font(CELL, 12, Atlas, error)) << error;
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath("./");
        Device = Create_Video_Device(true, MODE_640_480_32);
        ASSERT_NE(Device, nullptr);
        Camera = static_cast<OpenGLCamera *>(
            Create_Camera(Device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
        Camera->registerDevice(Device);
        char font_name[] = "font.tga";
        Font = new CFont(font_name, CELL, CELL, static_cast<unsigned>(Atlas.size));
        GlobalFont = Font;
        Manager = new CBrain_Manager_Class;
        Global_AI_Manager = Manager;
    }

    // A failed assertion in SetUp can leave later members null, hence the checks. The globals are
    // cleared along with their objects, and the device goes after the font, camera and cache that
    // were set up on it.
    void TearDown() override
    {
        Global_AI_Manager = nullptr;
        delete Manager;
        GlobalFont = nullptr;
        if (Font)
            Font->Release();
        if (Camera)
            Camera->Release();
        delete Texture_Cache;
        Texture_Cache = nullptr;
        if (Device)
            Device->Release();
        delete Here;
        Sdl_Video_Session::TearDown();
    }

    // One game frame's overlay over black, read back whole (rows from the top).
    void Frame()
    {
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Manager->Submit_Geometry(Camera);
        Camera->Flush_Translucent();
        Pixels.assign(W * H * 3, 0);
        // Rows without padding, W * 3 = 1920 bytes each, are what the index in Lit counts on.
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, Pixels.data());
    }
    bool Lit(int x, int y) const
    {
        // OpenGL returns the bottom row first, so y is flipped: the pixel (300, 300) is in row 179
        // and starts at byte 3 * (179 * 640 + 300) = 344580.
        const uint8_t *p = &Pixels[3 * ((H - 1 - y) * W + x)];
        return p[0] > 150 && p[1] > 150 && p[2] > 150;
    }
    // The far bounds are exclusive, and the rectangle must lie within the frame because Lit checks
    // no range.
    int Lit_In(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Lit(x, y);
        return n;
    }

    Temp_Dir Files;
    model_fixture::In_Directory *Here = nullptr;
    Font_Atlas Atlas;
    OpenGLDevice *Device = nullptr;
    OpenGLCamera *Camera = nullptr;
    CFont *Font = nullptr;
    CBrain_Manager_Class *Manager = nullptr;
    std::vector<uint8_t> Pixels;
};

TEST_F(Ai_Debug_Overlay, ThePageTextIsDrawnFromItsCornerInWhiteOnlyWhileOn)
{
    // A page is chosen but not switched on, so a blank frame shows that the switch decides.
    Manager->SetDebugData(9);
    Frame();
    EXPECT_EQ(Lit_In(0, 0, W, H), 0) << "the overlay is off";

    char page[] = "9";
    set_ai_debug(1, page);
    Frame();
    // Covers rows 284 to 331, one cell above the text's corner to two below it.
    const int text = Lit_In(TEXT_X, TEXT_Y - CELL, W, TEXT_Y + 2 * CELL);
    EXPECT_GT(text, 40) << "\"Team\" no information available.";
    EXPECT_EQ(Lit_In(0, 0, TEXT_X - 2, H), 0) << "nothing left of the text's corner";
    EXPECT_EQ(Lit_In(0, 0, W, TEXT_Y - CELL - 4), 0) << "nothing above it";
    EXPECT_EQ(Manager->GetDebugString(), "") << "the text is emptied once drawn";

    // A longer page draws more of the screen; switched off, nothing again.
    Manager->SetDebugData(10);
    Frame();
    EXPECT_GT(Lit_In(TEXT_X, TEXT_Y - CELL, W, H), text) << "five lines of path finder counts";
    char none[] = "";
    set_ai_debug(0, none);
    Frame();
    EXPECT_EQ(Lit_In(0, 0, W, H), 0);
}

}  // namespace
