// A unit drawn under OpenGL and read back, as the display pass draws it:
// its body where the camera sees it and its shadow darkening the ground
// where the light carries it; dead it casts none, asleep it draws nothing.
// A weapon hung in the unit's tree keeps its place through the drawings,
// and a still unit's shadow is the same picture from frame to frame.
#include <gtest/gtest.h>

#include <vector>

#include "cockpit/displays.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/shadows.h"
#include "tests/support/renderdemo_scene.h"
#include "tests/support/sdl_video_session.h"

namespace entity_draw_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class Entity_Draw_Test : public Sdl_Video_Session {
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
        // The unit: a root with one box body, standing where the demo's
        // walker stands.
        using namespace renderdemo;
        Unit = new Entity_Class(false);
        Hierarchy_Object_Class *body =
            Box_Part(Unit, "body", 1.0f, 0.6f, 0.7f, BODY_COLOUR, Vector_3D_Class(0, 0, 0));
        Unit->Set_Child(body);
        body->Set_bSphere();
        Unit->Transform = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(STAND_X, BODY_HEIGHT, STAND_Z));
        Unit->Set_bSphere(0, 0, 0, 1.5f);
        Unit->CreateShadow(SHADOW_DIST_GEAR);
    }

    void TearDown() override
    {
        Unit->Release();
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
        using namespace renderdemo;
        Device->BlitFill(SKY[0], SKY[1], SKY[2]);
        const Vector_3D_Class sun = Sun();
        Camera->Set_Directional_Light(SUN_AMBIENT, SUN_DIFFUSE, sun.x, sun.y, sun.z, 255, 255, 255);
        Scene->View->Update_Camera(*Camera, *Unit, *Unit, Scene->Ground_Terrain);
        Camera->Begin_Scene();
        Matrix_3D_Class placed;
        Scene->Ground->Submit_Geometry(placed, *Camera);
        Unit->Submit_Geometry(Unit->Transform, *Camera);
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

    static Vector_3D_Class On_Ground_Below(const Vector_3D_Class &p)
    {
        const Vector_3D_Class sun = renderdemo::Sun();
        return p - (p.y / sun.y) * sun;
    }

    Vector_3D_Class Top() const
    {
        return Vector_3D_Class(renderdemo::STAND_X, renderdemo::BODY_HEIGHT + 0.6, renderdemo::STAND_Z);
    }
    Vector_3D_Class Shadow_Spot() const
    {
        return On_Ground_Below(Vector_3D_Class(renderdemo::STAND_X, renderdemo::BODY_HEIGHT, renderdemo::STAND_Z));
    }
    Vector_3D_Class Bare_Ground() const
    {
        return Vector_3D_Class(renderdemo::STAND_X - 3.0, 0.0, renderdemo::STAND_Z + 1.0);
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    renderdemo::Scene *Scene = nullptr;
    Entity_Class *Unit = nullptr;
};

} // namespace

TEST_F(Entity_Draw_Test, UnitAndItsShadow)
{
    Frame();
    const Rgb top = Pixel_At(Top());
    EXPECT_GT(top.r, 200);
    EXPECT_GT(top.r, top.g + 40) << "the body's orange";
    const Rgb ground = Pixel_At(Bare_Ground());
    const Rgb shade = Pixel_At(Shadow_Spot());
    EXPECT_LT(shade.Sum(), ground.Sum() * 3 / 4);
    EXPECT_GT(shade.g, shade.r) << "darkened ground, not recoloured";
}

TEST_F(Entity_Draw_Test, DeadUnitCastsNoShadowAndASleepingOneDrawsNothing)
{
    Unit->InstantDeath();
    Frame();
    const Rgb ground = Pixel_At(Bare_Ground());
    const Rgb spot = Pixel_At(Shadow_Spot());
    EXPECT_NEAR(spot.Sum(), ground.Sum(), 18) << "no shadow";
    EXPECT_GT(Pixel_At(Top()).r, 200) << "the body is still drawn";

    Unit->Sleep(true);
    ASSERT_TRUE(Unit->IsSleeping());
    Frame();
    const Rgb where = Pixel_At(Top());
    EXPECT_LT(where.r, 150) << "nothing of the body";
}

namespace {

struct Map_Case {
    const char *what;
    int unitSide;
    int detectedBy;   // -1: no side
    bool shown;
};

}   // namespace

// The player (side 1) opens the tactical map: the unit's body shows where
// his side detects it, or where it is his own; another side's detection
// shows him nothing.
TEST_F(Entity_Draw_Test, TheTacticalMapShowsWhatThePlayersSideDetected)
{
    Entity_Class *player = new Entity_Class(true);
    player->SetSide(1);
    Global_User_Entity = player;
    GlobalTacticalView = true;
    const Map_Case cases[] = {
        {"an enemy his side detected", 2, 1, true}, {"an enemy only its own side detected", 2, 2, false},
        {"an enemy side 0 detected", 2, 0, false},  {"an enemy nobody detected", 2, -1, false},
        {"a unit of his own side", 1, -1, true},
    };
    for (const Map_Case &c : cases) {
        Unit->SetSide(c.unitSide);
        for (int s = 0; s < DETECTION_SIDE_COUNT; ++s)
            Set_Detected_By(Unit, s, s == c.detectedBy);
        Frame();
        const Rgb top = Pixel_At(Top());
        if (c.shown)
            EXPECT_GT(top.r, 200) << c.what << ": the body is drawn";
        else
            EXPECT_LT(top.r, 150) << c.what << ": nothing of the body";
    }
    GlobalTacticalView = false;
    Global_User_Entity = nullptr;
    player->Release();
}

namespace {

// A weapon whose drawn matrix the test reads.
class Test_Gun : public CWeapon {
public:
    using CWeapon::CWeapon;
    using CWeapon::displayTransform;
};

// The bytes of the shadow's high-detail texture as last drawn.
std::vector<unsigned char> Shadow_Texels(Entity_Class &unit)
{
    GRAPHIC_BUFFER *b = unit.GetShadow()->m_Materials[SHADOW_HIGH]->Texture->ShadowLock();
    return std::vector<unsigned char>(b->Buffer, b->Buffer + 4 * b->Width * b->Height);
}

}   // namespace

// The drawing hands each part its world matrix; a weapon keeps it aside,
// not in its own transform, which is its place under its mount (were it
// kept there, the next drawing would take it as that place, and the gun
// would climb away frame after frame, its shadow with it).
TEST_F(Entity_Draw_Test, AWeaponInTheTreeKeepsItsPlaceAndTheShadowStaysTheSame)
{
    using namespace renderdemo;
    char name[] = "gun";
    Test_Gun *gun = new Test_Gun(name);
    FACE_MATERIAL *material = Colour_Material(LEG_COLOUR);
    SINGLE_MESH_GEOMETRY *mesh = Box_Mesh(0.1f, 0.1f, 0.6f, material);
    material->Release();
    gun->Attach_Geometry(mesh, 1);
    mesh->Release();
    gun->Set_bSphere();
    const Matrix_3D_Class mount(0.0, 0.0, 0.0, Vector_3D_Class(1.2, 0.2, 0.0));
    gun->Transform = mount;
    Hierarchy_Object_Class *body = Unit->Get_Child();
    ASSERT_NE(body, nullptr);
    gun->Set_Parent(body);
    body->Set_Child(gun);   // the tree keeps the weapon's reference

    std::vector<std::vector<unsigned char>> shadows;
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        shadows.push_back(Shadow_Texels(*Unit));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_DOUBLE_EQ(gun->Transform.m[r][c], mount.m[r][c]) << frame;
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(gun->Transform.p[c], mount.p[c]) << frame;
        // It was drawn where its mount puts it in the world.
        const Vector_3D_Class drawn = gun->displayTransform.Position();
        EXPECT_NEAR(drawn.x, STAND_X + 1.2, 1e-9) << frame;
        EXPECT_NEAR(drawn.y, BODY_HEIGHT + 0.2, 1e-9) << frame;
        EXPECT_NEAR(drawn.z, STAND_Z, 1e-9) << frame;
    }
    EXPECT_TRUE(shadows[1] == shadows[0]);
    EXPECT_TRUE(shadows[2] == shadows[1]);
}

namespace {

// A player's unit whose visibility filters a test sets, with its own
// sensor panel.
class Radar_Unit : public Entity_Class {
public:
    Radar_Unit() : Entity_Class(true) { sensorControlPanel = new CSensorControl(this, 0, nullptr, nullptr); }
    void Set_Filters(double seen, double hidden)
    {
        stealthPosFilter.Set_Memories(seen, seen);
        stealthNegFilter.Set_Memories(hidden, hidden);
    }
    CRadar *Radar() { return sensorControlPanel->GetRadar(); }
    // One sensor update of the radar: a frame longer than its 0.2 s period
    // (the drawing tests round toward zero).
    void Update_Radar() { sensorControlPanel->PostSimulate(Transform, 0.25); }
};

struct Radar_Case {
    double seen, hidden;
    bool updated;
    float first, second;   // the readings after the unit is drawn
};

} // namespace

TEST_F(Entity_Draw_Test, DrawingTheUsersUnitFeedsItsRadar)
{
    // Readings start at (0, 1); the filters hold seen and hidden; the radar
    // takes them only after a sensor update.
    const Radar_Case cases[] = {
        {0.25, 0.75, true, 0.25f, 0.75f},
        {1.75, -0.5, true, 1.0f, 0.0f},     // clamped into 0 .. 1
        {0.25, 0.75, false, 0.0f, 1.0f},    // no update: kept
    };
    for (const Radar_Case &c : cases) {
        Radar_Unit *unit = new Radar_Unit;
        unit->Set_Filters(c.seen, c.hidden);
        if (c.updated)
            unit->Update_Radar();
        Camera->Begin_Scene();
        unit->Submit_Geometry(unit->Transform, *Camera);
        Camera->End_Scene();
        EXPECT_FLOAT_EQ(unit->Radar()->GetStealthPos(), c.first);
        EXPECT_FLOAT_EQ(unit->Radar()->GetStealthNeg(), c.second);
        EXPECT_FALSE(unit->Radar()->IsUpdated()) << "the update is answered";
        unit->Release();
    }
}

}  // namespace entity_draw_gl_test
