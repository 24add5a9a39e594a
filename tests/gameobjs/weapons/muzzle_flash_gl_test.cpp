// A muzzle flash drawn under OpenGL and read back: its colour where the
// shapes lie, the background elsewhere, and nothing in a second frame. A
// plain beam segment from the same muzzle: its chain of quads. A laser
// cannon's beam drawn by the frame's beam pass: from its muzzle to the
// point it struck, and no further; the particle accelerator's charge: its
// bolts and tube at the muzzle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/laser_canon.h"
#include "gameobjs/weapons/muzzle_flash.h"
#include "gameobjs/weapons/particle_accelerator.h"
#include "gameobjs/world/world.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/gameobjs/weapons/armed_unit.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/weapon_definition.h"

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

namespace {

// An AI unit's light laser on the world's beam list, turned like the
// muzzle above (its barrel along world -x), with the model of a gun of the
// build's data tree.
class Beam_Draw_Test : public Muzzle_Flash_Draw_Test, protected Weapon_World_State {
protected:
    void SetUp() override
    {
        Muzzle_Flash_Draw_Test::SetUp();
        Enter();
        folder.reset(new Weapon_Model_Folder);
        unit = new Armed_Unit(false);
        unit->Transform = Muzzle;
        laser = Arm<CLaserCanon>("laser.wpn", 0.25f, 1000);
    }
    // A weapon of class W on the unit, its definition naming the gun model.
    template <class W>
    W *Arm(const char *file, float roundTime, int burst)
    {
        Weapon_Definition d;
        d.geometry = "gun.m";
        d.pof = "POF";
        d.next_round_time = roundTime;
        d.burst = burst;
        d.damages = 5;
        const std::string path = folder->Dir.write(file, Write_Weapon_Text(d));
        W *w = unit->Arm(new W(const_cast<char *>(path.c_str()), unit, nullptr));
        w->SetAmmo(100);
        return w;
    }
    void TearDown() override
    {
        if (unit)
            unit->Release();
        Leave();
        folder.reset();
        Muzzle_Flash_Draw_Test::TearDown();
    }
    // One frame of a weapon (the laser unless named), the trigger held or not.
    void Step(bool trigger, CWeapon *w = nullptr)
    {
        w = w ? w : laser;
        w->Trigger(trigger);
        w->Simulate(1.0 / 64);
        w->PostSimulate(1.0 / 64);
    }
    // Pixels of the last picture unlike the background, within `reach`
    // (world units, on screen) of the world point `at`.
    int Lit_Around(const Vector_3D_Class &at, double reach)
    {
        std::vector<unsigned char> rgb(W * H * 3);
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        Vector_3D_Class p;
        Camera->Get_Transform().Vector_Transform(&p, &at, 1);
        const double w = 1.0 / p.z;
        const double cx = Camera->Xcenter - w * Camera->Xscale * p.x, cy = Camera->Ycenter - w * Camera->Yscale * p.y;
        const double r = std::fabs(w * Camera->Xscale * reach);
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (std::fabs(x - cx) > r || std::fabs(y - cy) > r)
                    continue;
                const unsigned char *c = &rgb[3 * ((H - 1 - y) * W + x)];
                n += c[0] > 30 || c[1] > 30 || std::abs(c[2] - 80) > 30;
            }
        return n;
    }
    // The frame's beam pass.
    void Draw()
    {
        Device->BlitFill(0, 0, 80);
        Camera->Begin_Scene();
        RenderBeamWeapons(Camera);
        Camera->End_Scene();
    }
    static bool Red(const Rgb &c) { return c.r > 60 && c.r > 2 * c.g; }

    std::unique_ptr<Weapon_Model_Folder> folder;
    Armed_Unit *unit = nullptr;
    CLaserCanon *laser = nullptr;
};

} // namespace

TEST_F(Beam_Draw_Test, TheBeamRunsFromTheMuzzleToWhereItStruck)
{
    Target_Unit *target = new Target_Unit;
    const int hits[] = {1, 2};
    for (int frame : hits) {
        // The weapon revives its beam at the muzzle; then, as the frame's
        // collisions would, the probe meets a target 3 units past it.
        Step(true);
        ASSERT_TRUE(laser->GetBeam()->IsOn()) << frame;
        const Vector_3D_Class muzzle = laser->GetFiringMatrix().Position();
        ASSERT_LT(muzzle.x, -0.5) << "the muzzle lies out along the barrel";
        CLaserWeapon *beam = laser->GetBeam();
        beam->Transform.p[0] = muzzle.x - 3;
        beam->Transform.p[1] = muzzle.y;
        beam->Transform.p[2] = muzzle.z;
        beam->Collided(target);
        Draw();
        for (double along : {0.5, 1.5, 2.5}) {
            const Rgb c = Pixel_At(Vector_3D_Class(muzzle.x - along, muzzle.y, muzzle.z));
            EXPECT_TRUE(Red(c)) << "frame " << frame << ", " << along << " past the muzzle: " << c.r << ", " << c.g
                                << ", " << c.b;
        }
        Expect_Background(Pixel_At(Vector_3D_Class(muzzle.x - 3.8, muzzle.y, muzzle.z)), "past the target");
        Expect_Background(Pixel_At(Vector_3D_Class(muzzle.x - 1.5, muzzle.y + 0.8, muzzle.z)), "beside the beam");
        Expect_Background(Pixel_At(Vector_3D_Class(muzzle.x + 1.0, muzzle.y, muzzle.z)), "behind the muzzle");
    }
    // Released, the beam goes out and the next pass draws nothing.
    const Vector_3D_Class muzzle = laser->GetFiringMatrix().Position();
    Step(false);
    Draw();
    Expect_Background(Pixel_At(Vector_3D_Class(muzzle.x - 1.5, muzzle.y, muzzle.z)), "after release");
    target->Release();
}

TEST_F(Beam_Draw_Test, TheAcceleratorsChargeShowsItsBoltsAndTubeAtTheMuzzle)
{
    CParticleAccelerator *accelerator = Arm<CParticleAccelerator>("accel.wpn", 0.0f, 5);
    Step(true, accelerator);
    Step(true, accelerator);
    ASSERT_EQ(accelerator->GetChargeState(), CParticleAccelerator::CHARGE_CHARGING);
    const Vector_3D_Class muzzle = accelerator->GetFiringMatrix().Position();
    Draw();
    EXPECT_GT(Lit_Around(muzzle, 1.0), 40) << "the charge's bolts and tube at the muzzle";
    const Vector_3D_Class far(muzzle.x - 4.5, muzzle.y, muzzle.z);
    EXPECT_EQ(Lit_Around(far, 0.5), 0) << "nothing of the charge well ahead of the muzzle";
    // Released before the discharge: the charge is lost and nothing shows.
    Step(false, accelerator);
    Draw();
    EXPECT_EQ(Lit_Around(muzzle, 1.0), 0);
}

// Over a long charge (eight steps) the sphere grows: its bolts reach out
// along their curves and its tube brightens with the charge, so the lit
// patch at the muzzle widens from a quarter charge to a half and to full.
TEST_F(Beam_Draw_Test, TheChargingSphereGrowsWithTheCharge)
{
    std::srand(7);
    CParticleAccelerator *accelerator = Arm<CParticleAccelerator>("accel.wpn", 0.0f, 9);
    const int steps[] = {1, 2, 4};   // charge fractions 0.25, 0.5, 1
    std::vector<int> lit;
    int done = 0;
    for (int count : steps) {
        for (; done < count; ++done)
            Step(true, accelerator);
        ASSERT_EQ(accelerator->GetChargeState(), CParticleAccelerator::CHARGE_CHARGING) << count;
        const Vector_3D_Class muzzle = accelerator->GetFiringMatrix().Position();
        Draw();
        lit.push_back(Lit_Around(muzzle, 1.5));
    }
    SCOPED_TRACE(testing::Message() << "lit at a quarter, a half and full: " << lit[0] << ", " << lit[1] << ", "
                                    << lit[2]);
    EXPECT_GT(lit[1], lit[0] + lit[0] / 4) << "a half charge shows more than a quarter";
    EXPECT_GT(lit[2], lit[1] + lit[1] / 4) << "the full charge more than a half";
}

} // namespace muzzle_flash_gl_test

namespace muzzle_flash_gl_test {

// A weapon hangs in its unit's part tree; drawing the unit hands it the
// world matrix, which it keeps apart: its own transform stays the one below
// the unit, and its muzzle stays at the unit however often it is drawn.
TEST_F(Beam_Draw_Test, DrawingAUnitLeavesItsWeaponInPlace)
{
    unit->Transform.p[0] = 40;
    unit->Transform.p[2] = -30;
    Step(false);
    const Matrix_3D_Class below = laser->Transform;
    const Vector_3D_Class muzzle = laser->GetFiringMatrix().Position();
    for (int frame = 0; frame < 3; ++frame) {
        Step(false);
        Device->BlitFill(0, 0, 80);
        Camera->Begin_Scene();
        unit->Submit_Geometry(unit->Transform, *Camera);
        Camera->End_Scene();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(laser->Transform.p[i], below.p[i]) << "coordinate " << i;
    Step(false);
    const Vector_3D_Class now = laser->GetFiringMatrix().Position();
    EXPECT_NEAR(now.x, muzzle.x, 1e-9);
    EXPECT_NEAR(now.z, muzzle.z, 1e-9);
    EXPECT_NEAR(now.x, 40, 5) << "at the unit";
}

} // namespace muzzle_flash_gl_test
