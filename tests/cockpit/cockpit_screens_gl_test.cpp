// The cockpit's full-screen displays on the screen at 640 x 480 with the
// data tree's pictures and layouts: the loading screen uncovers the
// progress picture from the left; the pause menu ("pausemode.txt") shows
// its buttons and answers SDL mouse clicks: Resume leaves pause mode, Abort
// ends the mission with result 0. At 640 x 480, 800 x 600 and 1024 x 768
// over a bright sky, the menu stands in the middle of the screen, its
// captions read on their boxes and each button clicks where it is drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "cockpit/displays.h"
#include "cockpit/input_system.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/interface.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/screen_contrast.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/test_folders.h"
#include "tests/support/wait_until.h"
#include "util/fileio.h"
#include "util/timers.h"

namespace cockpit_screens_gl_test {

namespace {

typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

struct Region {
    int fromX, toX, fromY, toY;
};

struct Screen_Mode {
    int mode, width, height;
};

class Cockpit_Screens_Test : public Sdl_Video_Session {
protected:
    virtual Screen_Mode Mode() const { return {7, 640, 480}; }
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, static_cast<VIDEO_RESOLUTION>(Mode().mode));
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Global_Camera = Camera;
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath((std::string(MT7_COCKPIT_DATA_DIR) + "/textures/").c_str());
        Set_Path((std::string(MT7_COCKPIT_DATA_DIR) + "/text/").c_str());
    }
    void TearDown() override
    {
        Set_Path("");
        delete Texture_Cache;
        Texture_Cache = nullptr;
        Global_Camera = nullptr;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }
    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, Mode().height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }
    // The most green of a box's pixels.
    int Most_Green(const BBOX &d)
    {
        int most = 0;
        for (int y = static_cast<int>(d.y0); y < static_cast<int>(d.y0 + d.y1); y += 2)
            for (int x = static_cast<int>(d.x0); x < static_cast<int>(d.x0 + d.x1); ++x)
                most = std::max(most, Pixel(x, y).g);
        return most;
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
};

bool Lit_Gauge(const Rgb &c)
{
    return c.r > 200 && c.g > 100 && c.b < 80;
}

TEST_F(Cockpit_Screens_Test, TheLoadingScreenAtHalfShowsTheLeftHalfOfTheProgressPicture)
{
    CLoadScreen *screen = new CLoadScreen(nullptr, 320, 240);
    // The gauge of the pictures runs across x 16 to 240 at y 112 to 144 of
    // the 256-pixel picture placed from (192, 112).
    const int row = 112 + 128, left = 192 + 40, right = 192 + 200;
    struct Case {
        int done;
        bool leftLit, rightLit;
    };
    for (const Case &c : {Case{0, false, false}, Case{50, true, false}, Case{100, true, true}}) {
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        screen->Submit_Geometry(*screen->Get_Transform(), *Camera, 100, c.done);
        Camera->End_Scene();
        EXPECT_EQ(Lit_Gauge(Pixel(left, row)), c.leftLit) << c.done;
        EXPECT_EQ(Lit_Gauge(Pixel(right, row)), c.rightLit) << c.done;
        const Rgb frame = Pixel(192 + 2, 112 + 2);
        EXPECT_GT(frame.b, 100) << "the background's frame, " << c.done;
    }
    // Unstretched: the gauge lights up to just left of the middle.
    Device->BlitFill(0, 0, 0);
    Camera->Begin_Scene();
    screen->Submit_Geometry(*screen->Get_Transform(), *Camera, 100, 50);
    Camera->End_Scene();
    EXPECT_TRUE(Lit_Gauge(Pixel(320 - 4, row)));
    EXPECT_FALSE(Lit_Gauge(Pixel(320 + 4, row)));
    screen->Release();
}

class Pause_Menu_Test : public Cockpit_Screens_Test {
protected:
    void SetUp() override
    {
        Cockpit_Screens_Test::SetUp();
        createGameControls();
        Timer.Set_Time_Mode(0.05);
        config = new CConfiguration;
        memset(block.get(), 0, sizeof(DataTransfer));
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, block.get());
        World = world;
        Global_Camera = Camera;
        Set_Path((std::string(MT7_COCKPIT_DATA_DIR) + "/text/").c_str());
        menu = new CPauseMode(world, Device, nullptr, "pausemode.txt");
        world->SetMainLoopMode(MAINLOOP_PAUSE);
    }
    void TearDown() override
    {
        menu->Release();
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        config->Release();
        Timer.Set_Time_Mode();
        destroyGameControls();
        Cockpit_Screens_Test::TearDown();
    }
    // One pause frame with the mouse moved to (x, y), the left button
    // pressed in it when `click`.
    void Frame(int x, int y, bool click)
    {
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
        EXPECT_TRUE(Wait_Until([&] {
            SDL_PumpEvents();
            int mx = -1, my = -1;
            SDL_GetMouseState(&mx, &my);
            return mx == x && my == y;
        }));
        if (click) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&e);
        }
        gInputSystem->update();
        Timer.Update_Timer_Uncapped();
        menu->GameLoop(nullptr);
    }
    Base_Interface_Class *Button(unsigned id)
    {
        for (Base_Interface_Class *c : menu->Controls())
            if (c->CtlID() == id)
                return c;
        return nullptr;
    }
    void Press(unsigned id)
    {
        Base_Interface_Class *b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        const BBOX &d = *b->GetDimensions();
        const int x = static_cast<int>(d.x0 + d.x1 / 2), y = static_cast<int>(d.y0 + d.y1 / 2);
        Frame(x, y, false);
        Frame(x, y, true);
    }

    std::unique_ptr<DataTransfer> block = std::make_unique<DataTransfer>();
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CPauseMode *menu = nullptr;
};

TEST_F(Pause_Menu_Test, TheMenuShowsItsButtonsWithTheirCaptions)
{
    ASSERT_EQ(menu->Controls().size(), 5u);
    Frame(600, 400, false);
    // Each button's box carries its green caption; the space between the
    // buttons and the corners stay dark.
    for (unsigned id : {3u, 1u, 2u}) {
        const BBOX &d = *Button(id)->GetDimensions();
        EXPECT_GT(Most_Green(d), 120) << id;
        EXPECT_GT(Pixel(static_cast<int>(d.x0 + 3), static_cast<int>(d.y0 + d.y1 - 3)).g, 10) << "the box, " << id;
    }
    EXPECT_LT(Pixel(20, 20).g, 20);
    EXPECT_LT(Pixel(320, 400).g, 20);
    EXPECT_EQ(world->GetMainLoopMode(), MAINLOOP_PAUSE);
    // The mouse pointer, an arrow with its tip at the mouse: lit just under
    // the tip (a letter's cell is empty in its top rows) and down its
    // shaft, dark to the right of the tip and at the cell's far corner.
    auto lit = [&](int x, int y) {
        const auto p = Pixel(x, y);
        return std::max({p.r, p.g, p.b});
    };
    EXPECT_GT(lit(600, 402), 100);
    EXPECT_GT(lit(601, 408), 100);
    EXPECT_LT(lit(610, 401), 30);
    EXPECT_LT(lit(614, 414), 30);
}

TEST_F(Pause_Menu_Test, ResumeLeavesPauseMode)
{
    Press(3);
    EXPECT_NE(world->GetMainLoopMode(), MAINLOOP_PAUSE);
    EXPECT_FALSE(world->IsEnding());
}

TEST_F(Pause_Menu_Test, AbortEndsTheMissionWithResultZero)
{
    Press(1);
    EXPECT_NE(world->GetMainLoopMode(), MAINLOOP_PAUSE);
    EXPECT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), 0);
}

// A sky behind the menu: the whole screen in one bright colour, drawn with
// the scene as the world's sky is, in the opaque pass.
class Bright_Sky : public Hierarchy_Object_Class {
public:
    Bright_Sky() : Hierarchy_Object_Class("bright sky") {}
    using Hierarchy_Object_Class::Submit_Geometry;
    void Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera) override
    {
        const float w = static_cast<float>(camera.Get_Width()), h = static_cast<float>(camera.Get_Height());
        const float xs[4] = {0, 0, w, w}, ys[4] = {0, h, 0, h};
        const uint32_t colors[4] = {SKY_COLOR, SKY_COLOR, SKY_COLOR, SKY_COLOR};
        camera.Reserve_Polygon(nullptr, MATERIAL_NO_FOG);
        Instrument_Emit_Quad(camera, xs, ys, Instrument_Screen_Depth(camera), colors, nullptr);
    }
    static constexpr uint32_t SKY_COLOR = 0xFFF5F0EBu;   // (235, 240, 245)
};

class Pause_Menu_Sizes_Test : public Pause_Menu_Test, public ::testing::WithParamInterface<Screen_Mode> {
protected:
    Screen_Mode Mode() const override { return GetParam(); }
    void SetUp() override
    {
        Pause_Menu_Test::SetUp();
        Global_Display_List->Append(new Bright_Sky);
    }
    // A control's box as the layout places it, scaled to the screen.
    Region Scaled(unsigned id)
    {
        Base_Interface_Class *control = Button(id);
        EXPECT_NE(control, nullptr) << id;
        if (!control)
            return {0, 0, 0, 0};
        const BBOX &d = *control->GetDimensions();
        const double mx = Mode().width / 640.0, my = Mode().height / 480.0;
        return {static_cast<int>(std::ceil(d.x0 * mx)), static_cast<int>((d.x0 + d.x1) * mx),
                static_cast<int>(std::ceil(d.y0 * my)), static_cast<int>((d.y0 + d.y1) * my)};
    }
    // The first and last pixel of row y that pass `test`, from the left and
    // from the right; -1 for none.
    template <class Test>
    std::pair<int, int> Extent(int y, Test test)
    {
        int first = -1, last = -1;
        for (int x = 0; x < Mode().width; ++x)
            if (test(Pixel(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        return {first, last};
    }
    void Click(int x, int y)
    {
        Frame(x, y, false);
        Frame(x, y, true);
    }
};

bool Near(const Rgb &a, const Rgb &b)
{
    return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

// Plain reading: a caption's letters stand from their box at 4.5 to 1.
constexpr double READABLE = 4.5;
// Letter pixels that make a caption seen at all (the shortest, "RESUME",
// shows some sixty at 640 x 480).
constexpr int CAPTION_PIXELS = 30;

TEST_P(Pause_Menu_Sizes_Test, TheMenuStandsMidScreenWithCaptionsThatReadOverABrightSky)
{
    const Screen_Mode mode = GetParam();
    Frame(mode.width - 20, mode.height - 20, false);
    const Rgb sky{235, 240, 245};
    ASSERT_TRUE(Near(Pixel(10, 10), sky)) << "the sky behind the menu";
    for (unsigned id : {0u, 3u, 1u, 2u}) {
        const Region box = Scaled(id);
        // The menu (its panel) and the control's box are centred on the
        // screen's middle, on the row just under the box's top edge.
        const int row = box.fromY + 1;
        const auto menu = Extent(row, [&](const Rgb &c) { return !Near(c, sky); });
        ASSERT_GE(menu.first, 0) << id;
        EXPECT_NEAR((menu.first + menu.second + 1) / 2.0, mode.width / 2.0, 2) << "the menu, control " << id;
        const Rgb fill = Pixel(box.fromX + 1, row);
        const auto drawn = Extent(row, [&](const Rgb &c) { return Near(c, fill); });
        EXPECT_NEAR((drawn.first + drawn.second + 1) / 2.0, mode.width / 2.0, 2) << "the box, control " << id;
        EXPECT_NEAR(drawn.second + 1 - drawn.first, box.toX - box.fromX, 2) << "the box's width, control " << id;
        // The caption's letters read on the box.
        int letters = 0;
        for (int y = box.fromY; y < box.toY; ++y)
            for (int x = box.fromX; x < box.toX; ++x)
                letters += Screen_Contrast(Pixel(x, y), fill) >= READABLE;
        EXPECT_GE(letters, CAPTION_PIXELS) << "caption pixels standing from the box, control " << id;
    }
}

TEST_P(Pause_Menu_Sizes_Test, EachButtonClicksWhereItIsDrawn)
{
    struct Case {
        unsigned id;
        bool ending;
    };
    for (const Case &c : {Case{3, false}, Case{1, true}}) {
        world->SetMainLoopMode(MAINLOOP_PAUSE);
        Frame(GetParam().width - 20, GetParam().height - 20, false);
        // The middle of the box as drawn: where its fill runs on its middle row.
        const Region box = Scaled(c.id);
        const int row = (box.fromY + box.toY) / 2;
        const Rgb fill = Pixel(box.fromX + 1, row);
        const auto drawn = Extent(row, [&](const Rgb &p) { return Near(p, fill); });
        ASSERT_GE(drawn.first, 0) << c.id;
        Click((drawn.first + drawn.second) / 2, row);
        EXPECT_NE(world->GetMainLoopMode(), MAINLOOP_PAUSE) << c.id;
        EXPECT_EQ(world->IsEnding(), c.ending) << c.id;
    }
    EXPECT_EQ(world->GetResult(), 0);
}

std::string Mode_Name(const ::testing::TestParamInfo<Screen_Mode> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, Pause_Menu_Sizes_Test,
                         ::testing::Values(Screen_Mode{7, 640, 480}, Screen_Mode{8, 800, 600},
                                           Screen_Mode{9, 1024, 768}),
                         Mode_Name);

}   // namespace

}   // namespace cockpit_screens_gl_test
