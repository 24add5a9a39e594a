// The player's radar on the screen: the disc in the lower left with a red
// square for a known enemy ahead, and no square while an emitter jams it.
#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

namespace radar_draw_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;
constexpr double ENEMY_AHEAD = 150;   // metres: half the radar's 300 m range
constexpr uint32_t ECM_LEVEL_2 = 2u << 10;   // 250 m of jamming

struct Rgb {
    int r, g, b;
};

// A unit a test places on a side, with a brain of a given control class.
class Placed_Unit : public Entity_Class {
public:
    Placed_Unit(int side_, bool player, double z) : Entity_Class(player)
    {
        SetSide(side_);
        Transform = Matrix_3D_Class();
        Transform.p[2] = z;
        brain = new CBrainContext;
        brain->ai_control_class = 4;
    }
    ~Placed_Unit() override
    {
        delete brain;
        brain = nullptr;
    }
    void Set_Perks(uint32_t p) { perksFlaws[0] = p; }
};

class Radar_Draw_Test : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        InitRadar();
        Player = new Placed_Unit(1, true, 0);
        Enemy = new Placed_Unit(2, false, -ENEMY_AHEAD);
        Global_AI_Radar_List.Append(Enemy);
        Set_Detected_By(Enemy, 1, true);
        Set_Detection_Counter(Enemy, 1, 15);
        Set_Active_Radar(Player, true);   // contacts at full strength
        Sensors = new CSensorControl(Player, 0, nullptr, nullptr);
    }

    void TearDown() override
    {
        if (Sensors)
            Sensors->Release();
        delete Global_AI_Radar_List.Extract(Enemy);
        Enemy->Release();
        Player->Release();
        ECM_List_Destroy();
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Frame()
    {
        Matrix_3D_Class frame = Player->Transform;
        Sensors->Simulate(frame, 0.25);
        Sensors->PostSimulate(frame, 0.25);
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Sensors->Submit_Geometry(frame, *Camera);
        Camera->End_Scene();
    }

    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    // The disc's centre and the enemy's square, ahead of it.
    int Centre_X() const { return Sensors->GetRadar()->GetScreenX(); }
    int Centre_Y() const { return Sensors->GetRadar()->GetScreenY(); }
    int Contact_Y() const { return Centre_Y() - static_cast<int>(ENEMY_AHEAD * 70 / 300); }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    Placed_Unit *Player = nullptr, *Enemy = nullptr;
    CSensorControl *Sensors = nullptr;
};

} // namespace

TEST_F(Radar_Draw_Test, TheDiscSitsLowerLeftWithARedSquareForAKnownEnemy)
{
    Frame();
    ASSERT_EQ(Sensors->GetEnnemyList()->Get_Count(), 1);
    EXPECT_LT(Centre_X(), W / 4);
    EXPECT_GT(Centre_Y(), H * 3 / 4);
    const Rgb disc = Pixel(Centre_X() + 30, Centre_Y() + 10);
    EXPECT_GT(disc.g, disc.r) << "the disc's green";
    const Rgb contact = Pixel(Centre_X(), Contact_Y());
    EXPECT_GT(contact.r, 200);
    EXPECT_LT(contact.g, 80);
    EXPECT_LT(contact.b, 80);
}

TEST_F(Radar_Draw_Test, AJammedRadarShowsNoContact)
{
    ECM_List_Create(1024);
    Enemy->Set_Perks(ECM_LEVEL_2);
    CSensorControl *jammer = new CSensorControl(Enemy, 0, nullptr, nullptr);
    jammer->GetECM()->Activate();
    Matrix_3D_Class at = Enemy->Transform;
    jammer->Simulate(at, 0.25);
    Frame();
    EXPECT_TRUE(Sensors->IsRadarJammed());
    const Rgb contact = Pixel(Centre_X(), Contact_Y());
    EXPECT_LT(contact.r, 150) << "no red square";
    jammer->Release();
}

// The radar turns with the cockpit view, which shows the unit's first
// axis on its left: an enemy ahead on that side is drawn left of the
// disc's centre.
TEST_F(Radar_Draw_Test, AnEnemyAheadOnTheViewsLeftIsDrawnLeftOfTheCentre)
{
    constexpr double SIDE = 90;
    Enemy->Transform.p[0] = SIDE;
    Frame();
    const int offset = static_cast<int>(SIDE * 70 / 300);
    const Rgb left = Pixel(Centre_X() - offset, Contact_Y()), right = Pixel(Centre_X() + offset, Contact_Y());
    EXPECT_GT(left.r, 200) << "the red square on the left";
    EXPECT_LT(left.g, 80);
    EXPECT_LT(right.r, 150) << "none on the right";
}

// The bracket right of the mode and range lines reaches back toward them.
TEST_F(Radar_Draw_Test, TheBracketReachesBackTowardTheRangeLines)
{
    Frame();
    auto lit = [this](int x, int y) {
        const Rgb c = Pixel(x, y);
        return c.r + c.g + c.b > 150;
    };
    const int x = Centre_X() + 96, y = Centre_Y() + 44;
    EXPECT_TRUE(lit(x - 1, y) || lit(x - 2, y)) << "the arm reaches left";
    EXPECT_FALSE(lit(x + 1, y) || lit(x + 2, y));
}

} // namespace radar_draw_gl_test
