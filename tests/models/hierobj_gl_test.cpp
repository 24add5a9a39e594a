// A small articulated model drawn through the OpenGL camera: a body with an
// arm that a key-frame player lifts. Two frames are drawn and read back; the
// arm shows where its key frames put it, the body stays. A canopy ("win"
// in its name) is drawn with its glass pass over its own texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "models/animation.h"
#include "models/hierobj.h"
#include "models/image_write.h"
#include "models/texture.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/temp_dir.h"
#include "tests/util/model_fixture.h"
#include "util/byte_writer.h"

using model_fixture::Make_Box;
using model_fixture::Make_Material;
using model_fixture::Make_Node;

namespace {

const int H = 480;
const VIDEO_RESOLUTION MODE_640_480_32 = 7;
const float FPS = 30;
// The arm rises from y = 0 at frame 0 to y = 3 at frame 30, 3 along x.
const double ARM_X = 3, ARM_RISE = 3;
const int LAST_KEY = 30;

typedef OpenGLDevice GL;

class PartTreeGlTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, MODE_640_480_32);
        ASSERT_NE(Device, nullptr);
        Camera = static_cast<OpenGLCamera *>(
            Create_Camera(Device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
        Camera->registerDevice(Device);
        Matrix_3D_Class eye(0.0, 0.0, 0.0, Vector_3D_Class(0, 0, 20));
        Camera->Set_Transform(eye);
        Build_Model();
    }

    void TearDown() override
    {
        if (Root)
            Root->Release();
        if (Lift)
            Lift->Release();
        Delete_DirectX_Mesh(Model);
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Build_Model()
    {
        FACE_MATERIAL *grey = Make_Material("Grey", 1, 1, 1);
        Model = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("body", 1.0f, grey, false), {0, 0, 0});
        Model->Child = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("arm", 0.5f, grey, false), {ARM_X, 0, 0});
        grey->Release();
        Root = new Hierarchy_Object_Class("body");
        Root->Add_Object(Model);
        // The sphere around the arm's whole path keeps the tree in view.
        Root->Set_bSphere(1.5f, 1.5f, 0, 4);
        Root->ApplyLight(false);
        Root->Get_Child()->ApplyLight(false);

        std::vector<ROTATION_KEY_FRAME> r = {{0, 1, 0, 0, 0}, {LAST_KEY, 1, 0, 0, 0}};
        std::vector<TRANSLATION_KEY_FRAME> t = {{0, float(ARM_X), 0, 0}, {LAST_KEY, float(ARM_X), float(ARM_RISE), 0}};
        char name[] = "arm";
        Lift = new ANIMATION_DATA(name, 2, r.data(), 2, t.data(), false, 1, 1, 1);
        Root->Get_Child()->Set_Animation(Lift);
        Root->Get_Child()->Get_Animation()->Set_Frame_Rate(FPS);
    }

    // One frame: the world advances by dt, then the tree is drawn.
    void Frame(double dt)
    {
        Root->Simulate(dt);
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Root->Submit_Geometry(Root->Transform, *Camera);
        Camera->Flush_Translucent();
    }

    // The brightness of the pixel where a world point projects.
    int Brightness(const Vector_3D_Class &world)
    {
        Vector_3D_Class c;
        Camera->Get_Transform().Vector_Transform(&c, &world, 1);
        const float x = static_cast<float>(Camera->Xcenter - Camera->Xscale * c.x / c.z);
        const float y = static_cast<float>(Camera->Ycenter - Camera->Yscale * c.y / c.z);
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(static_cast<int>(x), H - 1 - static_cast<int>(y), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return (rgb[0] + rgb[1] + rgb[2]) / 3;
    }

    // The arm's front face centre at a frame of its animation.
    static Vector_3D_Class Arm_At(int frame)
    {
        return Vector_3D_Class(ARM_X, ARM_RISE * frame / LAST_KEY, 0.5);
    }

    OpenGLDevice *Device = nullptr;
    OpenGLCamera *Camera = nullptr;
    HIERARCHY_MESH_GEOMETRY *Model = nullptr;
    Hierarchy_Object_Class *Root = nullptr;
    ANIMATION_DATA *Lift = nullptr;
};

const int LIT = 200, DARK = 20;

TEST_F(PartTreeGlTest, ArmMovesBetweenFramesAsItsKeysSay)
{
    const Vector_3D_Class body(0, 0, 1);
    Frame(0);
    EXPECT_GT(Brightness(body), LIT);
    EXPECT_GT(Brightness(Arm_At(0)), LIT);
    EXPECT_LT(Brightness(Arm_At(20)), DARK);

    Frame(20 / FPS);   // twenty frames on: two thirds of the way up
    EXPECT_NEAR(Root->Get_Child()->Transform.p[1], 2.0, 1e-3);
    EXPECT_GT(Brightness(body), LIT);
    EXPECT_LT(Brightness(Arm_At(0)), DARK);
    EXPECT_GT(Brightness(Arm_At(20)), LIT);
    // Nothing between the body and the arm.
    EXPECT_LT(Brightness(Vector_3D_Class(1.75, 0, 0.5)), DARK);
}

TEST_F(PartTreeGlTest, TreeOutOfViewLeavesTheFrameEmpty)
{
    Root->Transform.p[2] = 60;   // behind the camera
    Frame(0);
    Root->Transform.p[2] = 0;
    EXPECT_LT(Brightness(Vector_3D_Class(0, 0, 1)), DARK);
    EXPECT_LT(Brightness(Arm_At(0)), DARK);
}

// The glass of a canopy as the player sees it, with detailed textures on:
// a textured canopy lit from above, its face to the viewer in shade, is
// drawn once with the glass pass its name gives it and once with that pass
// taken away. The glass, its texture drawn white and blended over the
// shaded first pass, brightens the whole face.
TEST_F(PartTreeGlTest, ACanopyIsDrawnWithItsGlassPass)
{
    Temp_Dir dir;
    model_fixture::In_Directory here(dir.path());
    const int side = 4;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < side * side; ++i)
        pixels.insert(pixels.end(), {150, 150, 150, 170});
    ASSERT_TRUE(Write_Bytes("glass.tga", Build_TGA_Image(side, side, 4, pixels.data(), false)));
    Texture_Cache = new Texture_Cache_Class;
    Texture_Cache->SetCachePath("./");
    const bool detailed = DetailledTexturesEnable;
    DetailledTexturesEnable = true;

    FACE_MATERIAL *glass = Make_Material("Glass", 1, 1, 1);
    strcpy(glass->Texture_Name, "glass.tga");
    HIERARCHY_MESH_GEOMETRY *node =
        Make_Node("canopywin", HIERARCHY_DISPLAY, Make_Box("canopy", 1.0f, glass, false), {0, 0, 0});
    glass->Release();
    Hierarchy_Object_Class *canopy = new Hierarchy_Object_Class("canopy");
    canopy->Add_Object(node);
    Camera->Set_Directional_Light(0.25, 0.75, 0.0, 1.0, 0.0, 255, 255, 255);
    const auto draw = [&] {
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        canopy->Submit_Geometry(canopy->Transform, *Camera);
        Camera->Flush_Translucent();
    };
    // The face's middle, away from its edges.
    const auto face = [&] {
        int sum = 0;
        for (double x : {-0.4, 0.0, 0.4})
            for (double y : {-0.4, 0.0, 0.4})
                sum += Brightness(Vector_3D_Class(x, y, 1.0));
        return sum / 9;
    };

    FACE_MATERIAL *first = canopy->Get_BaseGeometry()->Face->Material;
    FACE_MATERIAL *pass = first->Next_Pass;
    ASSERT_NE(pass, nullptr) << "the canopy keeps its glass pass";
    EXPECT_EQ(pass->Pass_State & 0x20Du, 0x0Du) << "blended, white, wrapped, not alpha-tested";
    EXPECT_EQ(pass->Pass_Texture, pass->Get_Texture());
    EXPECT_NE(pass->Pass_Texture, nullptr);
    draw();
    const int with_glass = face();
    canopy->RemoveMaterial(pass);
    pass->Release();
    draw();
    const int without = face();
    EXPECT_GT(without, 10) << "the textured face shows in shade";
    EXPECT_GT(with_glass, without + 30) << with_glass << " " << without;

    canopy->Release();
    Delete_DirectX_Mesh(node);
    DetailledTexturesEnable = detailed;
    delete Texture_Cache;
    Texture_Cache = nullptr;
}

} // namespace
