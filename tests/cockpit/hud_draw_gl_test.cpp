// The fighting head-up display on the screen at 640 x 480 and 1024 x 768:
// the compass tape's tall tick for north mid-tape when facing north, and the
// armour bar's length and colour by the armour left, both placed by the
// screen size.
#include <gtest/gtest.h>

#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

namespace hud_draw_gl_test {

namespace {

typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

struct Screen_Mode {
    int mode, width, height;
};

class Hud_Draw_Test : public Sdl_Video_Session, public ::testing::WithParamInterface<Screen_Mode> {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, static_cast<VIDEO_RESOLUTION>(GetParam().mode));
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Global_Camera = Camera;
        Player = new Entity_Class(true);
        Player->SetArmor(100);
        Player->BackupEntityStats();
        Control = new CFireControl(Player, 3, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (Control)
            Control->Release();
        if (Player)
            Player->Release();
        Global_Camera = nullptr;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }
    void Frame()
    {
        Matrix_3D_Class frame = *Player->Get_Transform();
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Control->Submit_Geometry(frame, *Camera);
        Camera->End_Scene();
    }
    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, GetParam().height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }
    bool Lit(const Rgb &c) const { return c.r + c.g + c.b > 150; }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    Entity_Class *Player = nullptr;
    CFireControl *Control = nullptr;
};

TEST_P(Hud_Draw_Test, NorthHasItsTallTickMidTape)
{
    Frame();
    const int w = GetParam().width;
    const double perDegree = (w - 20) / 180.0;
    // North is the tape's 91st mark; 350 and 10 degrees get short ticks.
    const int north = static_cast<int>(10 + 90 * perDegree);
    const bool tall = Lit(Pixel(north - 1, 15)) || Lit(Pixel(north, 15));
    EXPECT_TRUE(tall) << "x " << north;
    const int tenDegrees = static_cast<int>(10 + 100 * perDegree);
    EXPECT_FALSE(Lit(Pixel(tenDegrees - 1, 15)) || Lit(Pixel(tenDegrees, 15))) << "a short tick stops lower";
    EXPECT_TRUE(Lit(Pixel(tenDegrees - 1, 11)) || Lit(Pixel(tenDegrees, 11)));
}

TEST_P(Hud_Draw_Test, TheArmourBarShrinksAndTurnsYellowThenRed)
{
    const int x = GetParam().width - 100, y = GetParam().height - 100;
    const int row = y + 43;
    Frame();
    const Rgb full = Pixel(x + 86, row);
    EXPECT_GT(full.r, 200);
    EXPECT_GT(full.g, 200);
    EXPECT_GT(full.b, 200) << "full armour: the instrument's white, 88 pixels";

    Player->SetArmor(40);
    Frame();
    const Rgb yellow = Pixel(x + 30, row);
    EXPECT_GT(yellow.r, 200);
    EXPECT_GT(yellow.g, 200);
    EXPECT_LT(yellow.b, 60);
    const Rgb past = Pixel(x + 40, row);
    EXPECT_FALSE(Lit(past)) << "35.2 pixels long";

    Player->SetArmor(39);
    Frame();
    const Rgb red = Pixel(x + 30, row);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, Hud_Draw_Test,
                         ::testing::Values(Screen_Mode{7, 640, 480}, Screen_Mode{9, 1024, 768}));

}   // namespace

}   // namespace hud_draw_gl_test
