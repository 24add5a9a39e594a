// The render demo's scene drawn under OpenGL and read back: the lit walker
// where the camera sees it, its shadow darkening the ground where the light
// carries it, the bare ground and the sky elsewhere; and the screenshot the
// demo saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/shadows.h"
#include "tests/support/renderdemo_scene.h"
#include "tests/support/sdl_video_session.h"

namespace renderdemo_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class RenderDemoTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        InitShadow();
        Scene = new renderdemo::Scene;
    }

    void TearDown() override
    {
        delete Scene;
        ReleaseShadow();
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Frame()
    {
        Device->BlitFill(renderdemo::SKY[0], renderdemo::SKY[1], renderdemo::SKY[2]);
        Scene->Draw(*Camera);
        Camera->End_Scene();
    }

    // Where the camera puts a world point on the screen (top-left origin).
    void Screen_Of(const Vector_3D_Class &world, int &x, int &y)
    {
        Vector_3D_Class p;
        Camera->Get_Transform().Vector_Transform(&p, &world, 1);
        const double w = 1.0 / p.z;
        x = static_cast<int>(Camera->Xcenter - w * Camera->Xscale * p.x);
        y = static_cast<int>(Camera->Ycenter - w * Camera->Yscale * p.y);
    }

    Rgb Pixel_At(const Vector_3D_Class &world)
    {
        int x, y;
        Screen_Of(world, x, y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << ", " << y;
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    // Ground points carried by the light from points of the walker.
    static Vector_3D_Class On_Ground_Below(const Vector_3D_Class &p)
    {
        const Vector_3D_Class sun = renderdemo::Sun();
        return p - (p.y / sun.y) * sun;
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    renderdemo::Scene *Scene = nullptr;
};

void Expect_Near(const Rgb &got, const Rgb &want, int tolerance)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

}  // namespace

TEST_F(RenderDemoTest, LitWalkerItsShadowTheGroundAndTheSky)
{
    using namespace renderdemo;
    Frame();
    // The top of the body faces the sun: its orange, lit.
    const Rgb top = Pixel_At(Vector_3D_Class(STAND_X, BODY_HEIGHT + 0.6, STAND_Z));
    EXPECT_GT(top.r, 200);
    EXPECT_GT(top.r, top.g + 40);
    EXPECT_GT(top.g, top.b + 40);

    // Bare ground, beside the walker on the side of the sun.
    const Rgb ground = Pixel_At(Vector_3D_Class(STAND_X - 3.0, 0.0, STAND_Z + 1.0));
    // Where the light carries the body's centre and each leg's middle.
    const Vector_3D_Class shaded[] = {
        On_Ground_Below(Vector_3D_Class(STAND_X, BODY_HEIGHT, STAND_Z)),
        On_Ground_Below(Vector_3D_Class(STAND_X - LEG_OFFSET_X, BODY_HEIGHT + LEG_OFFSET_Y, STAND_Z)),
        On_Ground_Below(Vector_3D_Class(STAND_X + LEG_OFFSET_X, BODY_HEIGHT + LEG_OFFSET_Y, STAND_Z)),
    };
    // Under the body the texture is fully covered: alpha 126 of 255 over
    // the ground, with the texels' own colour 0x10.
    const Rgb core = Pixel_At(shaded[0]);
    const double a = 126.0 / 255.0;
    Expect_Near(core, Rgb{int(ground.r * (1 - a) + 16 * a), int(ground.g * (1 - a) + 16 * a),
                          int(ground.b * (1 - a) + 16 * a)}, 6);
    for (const Vector_3D_Class &p : shaded) {
        const Rgb dark = Pixel_At(p);
        EXPECT_LT(dark.Sum(), ground.Sum() * 3 / 4) << p.x << " " << p.z;
        // Darkened, not recoloured: still the ground's hue.
        EXPECT_GT(dark.g, dark.r);
        EXPECT_GT(dark.g, dark.b);
    }
    // The mirror images of the shadow, across the walker, stay bare ground;
    // so does ground just beyond the shadow's square.
    const Vector_3D_Class bare[] = {
        Vector_3D_Class(2 * STAND_X - shaded[0].x, 0.0, shaded[0].z),
        Vector_3D_Class(shaded[0].x, 0.0, 2 * STAND_Z - shaded[0].z),
        Vector_3D_Class(STAND_X + 6.0, 0.0, STAND_Z + 3.0),
    };
    for (const Vector_3D_Class &p : bare)
        Expect_Near(Pixel_At(p), ground, 6);

    // Sky above the horizon.
    unsigned char rgb[3] = {};
    GL::glReadPixels(W / 2, H - 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    Expect_Near(Rgb{rgb[0], rgb[1], rgb[2]}, Rgb{SKY[0], SKY[1], SKY[2]}, 2);
}

TEST_F(RenderDemoTest, ShadowsSwitchedOffLeaveTheGroundBare)
{
    using namespace renderdemo;
    shadow_SetShadowVisible(false);
    Frame();
    shadow_SetShadowVisible(true);
    const Rgb ground = Pixel_At(Vector_3D_Class(STAND_X - 3.0, 0.0, STAND_Z + 1.0));
    Expect_Near(Pixel_At(On_Ground_Below(Vector_3D_Class(STAND_X, BODY_HEIGHT, STAND_Z))), ground, 6);
}

TEST_F(RenderDemoTest, ScreenshotHoldsTheFrame)
{
    Frame();
    Device->screenShot();
    const std::string file = Read_File(Pref_File("mt7-000.tga"));
    ASSERT_EQ(file.size(), 18u + W * H * 3);
    // Somewhere in the picture: the sky's colour (blue, green, red order).
    const size_t top = 18 + static_cast<size_t>(H - 5) * W * 3 + (W / 2) * 3;
    EXPECT_NEAR(static_cast<unsigned char>(file[top]), renderdemo::SKY[2], 2);
    EXPECT_NEAR(static_cast<unsigned char>(file[top + 2]), renderdemo::SKY[0], 2);
}

}  // namespace renderdemo_gl_test
