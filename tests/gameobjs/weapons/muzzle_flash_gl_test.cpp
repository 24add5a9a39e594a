// A muzzle flash drawn under OpenGL and read back: its colour where the
// shapes lie, the background elsewhere, and nothing in a second frame. A
// plain beam segment from the same muzzle: its chain of quads.
#include <gtest/gtest.h>

#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/muzzle_flash.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

namespace muzzle_flash_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

class Muzzle_Flash_Draw_Test : public Sdl_Video_Session {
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
        // The barrel (-z) along world -x.
        Muzzle.m[0][0] = 0, Muzzle.m[0][2] = -1;
        Muzzle.m[2][0] = 1, Muzzle.m[2][2] = 0;
        Material = new FACE_MATERIAL;   // untextured: the vertex colour shows
        Record.material = Material;
        Record.level = 200;
        Record.blue = 40;
        Record.blend = false;
        Record.uv = Muzzle_UV_Sets[0].uv;
        Record.length = 1.5f;
        Record.height = 0.5f;
        Record.setback = 0.5f;
    }

    void TearDown() override
    {
        Material->Release();
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Frame(CMuzzleFlash *flash)
    {
        Device->BlitFill(0, 0, 80);
        Camera->Begin_Scene();
        flash->Submit_Geometry(Muzzle, *Camera);
        Camera->End_Scene();
    }

    Rgb Pixel_At(const Vector_3D_Class &world)
    {
        Vector_3D_Class p;
        Camera->Get_Transform().Vector_Transform(&p, &world, 1);
        const double w = 1.0 / p.z;
        const int x = static_cast<int>(Camera->Xcenter - w * Camera->Xscale * p.x);
        const int y = static_cast<int>(Camera->Ycenter - w * Camera->Yscale * p.y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << ", " << y;
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    static void Expect_Flash(const Rgb &c, const char *where)
    {
        EXPECT_NEAR(c.r, 200, 8) << where;
        EXPECT_NEAR(c.g, 200, 8) << where;
        EXPECT_NEAR(c.b, 40, 8) << where;
    }
    static void Expect_Background(const Rgb &c, const char *where)
    {
        EXPECT_LT(c.r, 10) << where;
        EXPECT_NEAR(c.b, 80, 8) << where;
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    FACE_MATERIAL *Material = nullptr;
    Matrix_3D_Class Muzzle;
    MUZZLE Record{};
};

} // namespace

TEST_F(Muzzle_Flash_Draw_Test, TheAxialTriangleLiesAlongTheBarrel)
{
    Record.shapes = MUZZLE_AXIAL;
    CMuzzleFlash *flash = new CMuzzleFlash(const_cast<char *>("flash"), &Record);
    Frame(flash);
    Expect_Flash(Pixel_At(Vector_3D_Class(-1.0, 0, 0)), "half way along the barrel");
    Expect_Background(Pixel_At(Vector_3D_Class(1.0, 0, 0)), "behind the muzzle");
    Expect_Background(Pixel_At(Vector_3D_Class(-1.0, 0.9, 0)), "above the triangle");
    Frame(flash);
    Expect_Background(Pixel_At(Vector_3D_Class(-1.0, 0, 0)), "a dead flash draws nothing");
    flash->Release();
}

TEST_F(Muzzle_Flash_Draw_Test, TheDiamondsCrossAtTheMuzzle)
{
    Record.shapes = MUZZLE_DIAMOND_LEFT | MUZZLE_DIAMOND_RIGHT;
    CMuzzleFlash *flash = new CMuzzleFlash(const_cast<char *>("flash"), &Record);
    Frame(flash);
    Expect_Flash(Pixel_At(Vector_3D_Class(0, 0.3, 0)), "above the muzzle");
    Expect_Flash(Pixel_At(Vector_3D_Class(0, -0.3, 0)), "below the muzzle");
    Expect_Background(Pixel_At(Vector_3D_Class(-1.8, 0, 0)), "out along the barrel");
    Expect_Background(Pixel_At(Vector_3D_Class(0, 2.0, 0)), "well above");
    flash->Release();
}

TEST_F(Muzzle_Flash_Draw_Test, APlainBeamIsAChainOfRedQuadsAlongItsProbe)
{
    CLaser *beam = new CLaser(nullptr, nullptr, nullptr);
    beam->Movement.p[2] = -3.5;   // three whole quads
    ASSERT_EQ(beam->Quad_Count(), 3);
    Device->BlitFill(0, 0, 80);
    Camera->Begin_Scene();
    beam->Submit_Display_Geometry(Muzzle, *Camera);
    Camera->End_Scene();
    for (double x : {-0.5, -1.5, -2.5}) {
        const Rgb c = Pixel_At(Vector_3D_Class(x, 0, 0));
        EXPECT_GT(c.r, 40) << "on the beam at x " << x;
        EXPECT_LT(c.g, 10) << "on the beam at x " << x;
    }
    Expect_Background(Pixel_At(Vector_3D_Class(1.0, 0, 0)), "behind the muzzle");
    Expect_Background(Pixel_At(Vector_3D_Class(-1.5, 0.5, 0)), "beside the beam");
    Expect_Background(Pixel_At(Vector_3D_Class(-3.8, 0, 0)), "past its last whole quad");
    beam->Release();
}

} // namespace muzzle_flash_gl_test
