// Trees drawn under OpenGL and read back: instances of one model in two of
// its shared variants, each drawn where it stands and turned as its variant
// says; a felled tree is not drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gameobjs/entity/tree_object.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/renderdemo_scene.h"
#include "tests/support/sdl_video_session.h"

namespace tree_object_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;
const float CROWN_COLOUR[3] = {0.05f, 0.5f, 0.05f};
const float TRUNK_COLOUR[3] = {0.35f, 0.2f, 0.1f};

struct Rgb {
    int r, g, b;
};

// The scene's camera, counting the drawing states asked of it.
class Counting_Camera : public OpenGLCamera {
public:
    using OpenGLCamera::OpenGLCamera;
    using OpenGLCamera::Reserve_Polygon;
    void *Reserve_Polygon(FACE_MATERIAL *material, unsigned int flags) override
    {
        ++states;
        return OpenGLCamera::Reserve_Polygon(material, flags);
    }
    int states = 0;
};

class Tree_Draw_Test : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = new Counting_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Scene = new renderdemo::Scene;
        using namespace renderdemo;
        // The model: a trunk with its crown hung 0.6 m to the model's side,
        // so that the crown shows which way a variant turns the tree.
        Model = new Tree_Object_Class(nullptr, nullptr, nullptr);
        Hierarchy_Object_Class *trunk =
            Box_Part(Model, "trunk", 0.15f, 0.8f, 0.15f, TRUNK_COLOUR, Vector_3D_Class(0, 0.8, 0));
        Hierarchy_Object_Class *crown =
            Box_Part(Model, "crown", 0.45f, 0.45f, 0.45f, CROWN_COLOUR, Vector_3D_Class(0.6, 1.9, 0));
        Model->Set_Child(trunk);
        trunk->Set_Sibling(crown);
        trunk->Set_bSphere();
        crown->Set_bSphere();
        Model->Set_bSphere(0, 1.3f, 0, 1.6f);
        Model->SetLifePoints(3);
        Model->Build_Variant_Tables();
    }

    void TearDown() override
    {
        if (Model)
            Model->Release();
        delete Scene;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Frame()
    {
        using namespace renderdemo;
        Device->BlitFill(SKY[0], SKY[1], SKY[2]);
        const Vector_3D_Class sun = Sun();
        Camera->Set_Directional_Light(SUN_AMBIENT, SUN_DIFFUSE, sun.x, sun.y, sun.z, 255, 255, 255);
        Scene->View->Update_Camera(*Camera, *Scene->Walker, *Scene->Walker, Scene->Ground_Terrain);
        Camera->Begin_Scene();
        Matrix_3D_Class placed;
        Scene->Ground->Submit_Geometry(placed, *Camera);
        static_cast<Counting_Camera *>(Camera)->states = 0;
        Model->Submit_Geometry(placed, *Camera);
        treeStates = static_cast<Counting_Camera *>(Camera)->states;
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

    // Where the crown of `tree` stands: its variant's crown matrix moved to
    // the tree.
    Vector_3D_Class Crown_Of(Single_Tree_Class *tree)
    {
        const PREMATRIX *table = Model->GetVariantTable(tree->treeVariant);
        for (int i = 0; i < Model->GetPartCount(); ++i)
            if (table[i].Object && strcmp(table[i].Object->Name, "crown") == 0)
                return table[i].Matrix.Position() + tree->Get_Transform()->Position();
        ADD_FAILURE() << "no crown";
        return Vector_3D_Class(0, 0, 0);
    }

    // The crown's green has as much red as blue, lit or in shade; the
    // grass has more red than blue, the sky far more blue.
    static bool Is_Crown(const Rgb &c) { return std::abs(c.r - c.b) <= 6 && c.g >= c.r + 20; }

    Single_Tree_Class *Plant(double dx, double dz, double heading)
    {
        Vector_3D_Class at(renderdemo::STAND_X + dx, 0.0, renderdemo::STAND_Z + dz);
        return Model->Load_Tree(nullptr, at, heading);
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    renderdemo::Scene *Scene = nullptr;
    Tree_Object_Class *Model = nullptr;
    int treeStates = 0;   // drawing states the trees asked for in the last frame
};

}   // namespace

TEST_F(Tree_Draw_Test, InstancesShareTheirVariantsAndFelledOnesVanish)
{
    Single_Tree_Class *left = Plant(-1.8, 0.0, 0.1);     // variant 0
    Single_Tree_Class *right = Plant(1.8, 0.0, 3.2);     // variant 3
    Single_Tree_Class *middle = Plant(0.0, -1.0, 3.3);   // variant 3 too
    ASSERT_EQ(left->treeVariant, 0);
    ASSERT_EQ(right->treeVariant, 3);
    Frame();
    EXPECT_EQ(Model->GetDrawnCount(), 3);
    for (Single_Tree_Class *tree : {left, right, middle}) {
        const Rgb crown = Pixel_At(Crown_Of(tree));
        EXPECT_TRUE(Is_Crown(crown)) << crown.r << " " << crown.g << " " << crown.b;
    }
    // The two variants turn the crown to nearly opposite sides of the trunk.
    const Vector_3D_Class turned0 = Crown_Of(left) - left->Get_Transform()->Position();
    const Vector_3D_Class turned3 = Crown_Of(right) - right->Get_Transform()->Position();
    EXPECT_LT(turned0.x * turned3.x + turned0.z * turned3.z, -0.3);

    middle->InstantDeath();
    Frame();
    EXPECT_EQ(Model->GetDrawnCount(), 2);
    const Rgb gone = Pixel_At(Crown_Of(middle));
    EXPECT_FALSE(Is_Crown(gone)) << gone.r << " " << gone.g << " " << gone.b;
    EXPECT_TRUE(Is_Crown(Pixel_At(Crown_Of(right))));
}

// A grove of one variant is drawn part by part: each part of the model
// asks the camera for its drawing state once for the trees wholly in view
// and once for those crossing its edges, however many trees stand there.
TEST_F(Tree_Draw_Test, AGroveOfOneVariantSharesEachPartsDrawing)
{
    Single_Tree_Class *grove[8];
    for (int i = 0; i < 8; ++i)
        grove[i] = Plant(-2.1 + 0.6 * i, -1.5 - 0.4 * (i % 2), 0.1);
    Frame();
    EXPECT_EQ(Model->GetDrawnCount(), 8);
    EXPECT_LE(treeStates, 2 * 2) << "two parts, two lists";
    EXPECT_TRUE(Is_Crown(Pixel_At(Crown_Of(grove[3]))));
    EXPECT_TRUE(Is_Crown(Pixel_At(Crown_Of(grove[4]))));
}

}   // namespace tree_object_gl_test
