// A beam segment drawn under OpenGL and read back: the chain of quads along
// its probe in the plain beam colour, the background beside and behind it.
#include <gtest/gtest.h>

#include "gameobjs/weapons/bullet.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

namespace beam_gl_test {

namespace {

// Pixel_At bounds its coordinates by these and flips rows with H, so they must equal the size of
// the picture read back.
const int W = 640, H = 480;
typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

class Beam_Draw_Test : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Matrix_3D_Class eye;
        eye.p[2] = 6;
        Camera->Set_Transform(eye);
        // The beam's probe (-z) along world -x, from x = 1.
        Muzzle.m[0][0] = 0, Muzzle.m[0][2] = -1;
        // Row 2 is where local z goes, here world +x, so a probe of z -3.5 runs from x = 1 to x =
        // -2.5.
        Muzzle.m[2][0] = 1, Muzzle.m[2][2] = 0;
        Muzzle.p[0] = 1;
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, with Camera and perhaps Device null, hence
        // the checks.
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }
    // Submits the beam without simulating it first, so the probe length a test put in Movement is
    // the one drawn.
    void Frame(CLaser *beam)
    {
        // The blue fill tells background from beam: a pixel the beam misses keeps blue near 80 and
        // almost no red.
        Device->BlitFill(0, 0, 80);
        Camera->Begin_Scene();
        beam->Submit_Display_Geometry(Muzzle, *Camera);
        Camera->End_Scene();
    }
    Rgb Pixel_At(const Vector_3D_Class &world)
    {
        Vector_3D_Class p;
        Camera->Get_Transform().Vector_Transform(&p, &world, 1);
        // Points ahead of the eye have negative z, which the minus signs below cancel: world x 0.5
        // at z 0 gives p.z -6 and lands at Xcenter + Xscale / 12.
        const double w = 1.0 / p.z;
        const int x = static_cast<int>(Camera->Xcenter - w * Camera->Xscale * p.x);
        const int y = static_cast<int>(Camera->Ycenter - w * Camera->Yscale * p.y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << ", " << y;
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        // OpenGL counts rows from the bottom, y from the top, so y 0 reads row 479.
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    Matrix_3D_Class Muzzle;
};

} // namespace

TEST_F(Beam_Draw_Test, APlainBeamIsAChainOfRedQuadsAlongItsProbe)
{
    CLaser *beam = new CLaser(nullptr, nullptr, nullptr);
    beam->Movement.p[2] = -3.5;   // three whole quads
    ASSERT_EQ(beam->Quad_Count(), 3);
    Frame(beam);
    // The middles of the three quads, which span x 1 to 0, 0 to -1 and -1 to -2.
    for (double x : {0.5, -0.5, -1.5}) {
        const Rgb c = Pixel_At(Vector_3D_Class(x, 0, 0));
        EXPECT_GT(c.r, 40) << "on the beam at x " << x;
        EXPECT_LT(c.g, 10) << "on the beam at x " << x;
    }
    const Rgb behind = Pixel_At(Vector_3D_Class(2.0, 0, 0));
    EXPECT_LT(behind.r, 10) << "behind the muzzle";
    EXPECT_NEAR(behind.b, 80, 8);
    const Rgb beside = Pixel_At(Vector_3D_Class(-0.5, 0.5, 0));
    EXPECT_LT(beside.r, 10) << "beside the beam";
    const Rgb past = Pixel_At(Vector_3D_Class(-2.8, 0, 0));
    EXPECT_LT(past.r, 10) << "past its last whole quad";
    beam->Release();
}

} // namespace beam_gl_test
