#include "cockpit/input_binding.h"
#include "render/graphbuf.h"
#include "render/object.h"
#include "render/views.h"
#include "terrain/terrain.h"
#include "tests/render/recording_camera.h"
#include "util/processor.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The world's chase view and the tactical map's.
Chase_View_Class World_Chase()
{
    return Chase_View_Class(-0.5235987, 1.3962632, 0.043633225, 628.31844, 0.043633225, 8, 0.25);
}

// The six camera controls, installed for one test and removed after it.
struct Controls {
    CInputBinding left{"Camera Left"}, right{"Camera Right"}, up{"Camera Up"}, down{"Camera Down"},
        in{"Zoom In"}, out{"Zoom Out"};
    Controls()
    {
        gamectrlCameraLeft = &left;
        gamectrlCameraRight = &right;
        gamectrlCameraUp = &up;
        gamectrlCameraDown = &down;
        gamectrlZoomIn = &in;
        gamectrlZoomOut = &out;
    }
    ~Controls()
    {
        gamectrlCameraLeft = gamectrlCameraRight = gamectrlCameraUp = gamectrlCameraDown = nullptr;
        gamectrlZoomIn = gamectrlZoomOut = nullptr;
    }
};

// A ridge across z: the floor is `height` for z between z0 and z1, 0 elsewhere.
class Ridge_Terrain : public CTerrain {
public:
    Ridge_Terrain(double z0, double z1, double height) : Z0(z0), Z1(z1), Height(height) {}
    double FindFloor_Ex(double, double y, double z, Plane_Class &plane) override
    {
        plane = Plane_Class(Vector_3D_Class(0, 1, 0));
        if (Is_Space())
            return y;
        return z >= Z0 && z <= Z1 ? Height : 0.0;
    }

private:
    double Z0, Z1, Height;
};

class Views_Test : public ::testing::Test {
protected:
    Views_Test() : screen(new Graphic_Buffer_Class(640, 480, 4)), camera(screen), unit("unit", 0), other("o", 0)
    {
        unit.Set_bSphere(0, 1, 0, 5);
        *unit.Get_Transform() = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(100, 0, 50));
    }
    ~Views_Test() override
    {
        screen->Release();
        InitFPU();
    }
    Vector_3D_Class Eye() { return camera.Get_Transform().Inverse().Position(); }
    Matrix_3D_Class World() { return camera.Get_Transform().Inverse(); }

    Graphic_Buffer_Class *screen;
    Recording_Camera camera;
    Object_Class unit, other;
    CTerrain flat;
};

}  // namespace

TEST(Chase_View, ConstructorHoldsZoomStepAndMaximumInRange)
{
    struct Case {
        double maxZoom, zoomStep, wantMax, wantStep;
    } cases[] = {
        {8, 0.25, 8, 0.25}, {8, 5, 8, 1}, {500, 0.25, 200, 0.25}, {1, 0.01, 2, 0.05},
    };
    for (const Case &c : cases) {
        Chase_View_Class v(-0.5, 1.0, 0.04, 628.31844, 0.04, c.maxZoom, c.zoomStep);
        EXPECT_DOUBLE_EQ(v.GetMaxZoom(), c.wantMax) << c.maxZoom;
        EXPECT_DOUBLE_EQ(v.GetZoomStep(), c.wantStep) << c.zoomStep;
        EXPECT_DOUBLE_EQ(v.GetZoom(), 2.0);
        EXPECT_DOUBLE_EQ(v.GetPitch(), 0.0);
    }
}

TEST(Chase_View, HeldControlsStopAtTheirLimits)
{
    struct Case {
        const char *what;
        CInputBinding Controls::*control;
        double pitch, zoom;
    } cases[] = {
        {"Camera Down", &Controls::down, -0.5235987, 5.1},
        {"Camera Up", &Controls::up, 1.3962632, 5.1},
        {"Zoom In", &Controls::in, 0, 2},
        {"Zoom Out", &Controls::out, 0, 8},
    };
    for (const Case &c : cases) {
        Controls controls;
        Chase_View_Class v = World_Chase();
        v.SetZoom(5.1);
        (controls.*c.control).setValue(1);
        for (int i = 0; i < 200; i++)
            v.Update_Controls();
        EXPECT_DOUBLE_EQ(v.GetPitch(), c.pitch) << c.what;
        EXPECT_DOUBLE_EQ(v.GetZoom(), c.zoom) << c.what;
        EXPECT_DOUBLE_EQ(v.GetHeading(), 0.0) << c.what;
    }
}

TEST(Chase_View, IdleOrMissingControlsChangeNothing)
{
    Chase_View_Class v = World_Chase();
    v.Update_Controls();   // no controls created yet
    Controls controls;
    v.Update_Controls();
    EXPECT_EQ(v.GetPitch(), 0.0);
    EXPECT_EQ(v.GetZoom(), 2.0);
    EXPECT_EQ(v.GetHeading(), 0.0);
}

TEST(Chase_View, HeadingWrapsAtHalfTheRange)
{
    for (int sign : {1, -1}) {
        Controls controls;
        Chase_View_Class v = World_Chase();
        (sign > 0 ? controls.right : controls.left).setValue(1);
        double previous = 0.0;
        int steps = 0;
        // Steps until the heading jumps to the other side.
        while (sign * v.GetHeading() >= sign * previous && steps < 10000) {
            previous = v.GetHeading();
            v.Update_Controls();
            steps++;
        }
        ASSERT_LT(steps, 10000);
        EXPECT_LE(std::fabs(previous), 314.15922);
        EXPECT_NEAR(previous + sign * 0.043633225 - sign * 628.31844, v.GetHeading(), 1e-6);
        EXPECT_LT(sign * v.GetHeading(), -314.0);
    }
}

TEST_F(Views_Test, ChaseCameraOrbitsTheCentreLookingAtIt)
{
    flat.DefaultMap(true);   // no line-of-sight test
    struct Case {
        double yaw, pitch, heading;
    } cases[] = {{0, 0, 0}, {0, 0.5, 0}, {0, 0.3, 1.0}, {0.7, 0.2, -2.0}};
    for (const Case &c : cases) {
        *unit.Get_Transform() = Matrix_3D_Class(c.yaw, 0.0, 0.0, Vector_3D_Class(100, 0, 50));
        Chase_View_Class v = World_Chase();
        v.SetPitch(c.pitch);
        // The filters trail by 0.9; after 400 frames they have settled.
        Controls controls;
        int heading_steps = static_cast<int>(std::lround(c.heading / 0.043633225));
        controls.right.setValue(heading_steps > 0);
        controls.left.setValue(heading_steps < 0);
        for (int i = 0; i < std::abs(heading_steps); i++)
            v.Update_Controls();
        for (int i = 0; i < 400; i++)
            EXPECT_TRUE(v.Update_Camera(camera, unit, other, flat));
        double h = v.GetHeading(), p = c.pitch, d = 2 * 5.0;
        Vector_3D_Class local(-d * std::cos(p) * std::sin(h), d * std::sin(p), d * std::cos(p) * std::cos(h));
        Vector_3D_Class want = Vector_3D_Class(100, 1, 50) + unit.Get_Transform()->Rotate_Vector(local);
        Vector_3D_Class eye = Eye();
        EXPECT_NEAR(eye.x, want.x, 1e-6);
        EXPECT_NEAR(eye.y, want.y, 1e-6);
        EXPECT_NEAR(eye.z, want.z, 1e-6);
        // The camera looks along its -z axis, at the centre.
        Vector_3D_Class toward = Vector_3D_Class(100, 1, 50) - eye;
        Vector_3D_Class back = World().Row(2);
        EXPECT_NEAR(back.Dot_Product(toward), -d, 1e-6);
        EXPECT_EQ(View_Class::Get_Camera(), &camera);
        EXPECT_EQ(View_Class::Get_Object(), &unit);
    }
}

TEST_F(Views_Test, ZoomTrailsTheSetValueAndRestoresAtOnce)
{
    flat.DefaultMap(true);
    Chase_View_Class v = World_Chase();
    v.SaveZoom();
    v.SetZoom(4);
    v.Update_Camera(camera, unit, other, flat);
    EXPECT_NEAR(Eye().z - 50, 2.2 * 5, 1e-9);
    v.Update_Camera(camera, unit, other, flat);
    EXPECT_NEAR(Eye().z - 50, (0.4 + 0.9 * 2.2) * 5, 1e-9);
    v.RestoreZoom();
    EXPECT_DOUBLE_EQ(v.GetZoom(), 2.0);
    v.Update_Camera(camera, unit, other, flat);
    EXPECT_NEAR(Eye().z - 50, 2 * 5, 1e-9);
}

TEST_F(Views_Test, ChaseCameraIsTurnedUpOverAHill)
{
    // Level with the centre, behind the unit (+z) a ridge 4 high stands
    // between the unit and the camera.
    Ridge_Terrain ridge(53, 57, 4);
    Chase_View_Class v = World_Chase();
    v.SetZoom(3);
    v.RestoreZoom();   // saved zoom is 2; distance 10
    for (int i = 0; i < 5; i++) {
        v.Update_Camera(camera, unit, other, ridge);
        Vector_3D_Class eye = Eye();
        Vector_3D_Class centre(100, 1, 50);
        EXPECT_NEAR((eye - centre).Mag(), 10.0, 1e-6);
        EXPECT_GT(eye.y, 1.0 + 1e-3) << i;
        EXPECT_GE(v.GetPitch(), 0.0) << i;
    }
    // On a space map nothing is tested: the camera stays level.
    ridge.DefaultMap(true);
    Chase_View_Class level = World_Chase();
    level.Update_Camera(camera, unit, other, ridge);
    EXPECT_NEAR(Eye().y, 1.0, 1e-9);
}

TEST_F(Views_Test, LineOfSightOverFlatGroundOrFromTheCentreIsFree)
{
    Chase_View_Class v = World_Chase();
    Vector_3D_Class centre(100, 1, 50);
    Matrix_3D_Class f, t(0.0, 0.0, 0.0, Vector_3D_Class(100, 1, 60));
    EXPECT_TRUE(v.Is_LineofSight_Free(f, t, centre, camera, flat));
    Matrix_3D_Class on_centre(0.0, 0.0, 0.0, centre);
    Ridge_Terrain wall(-1000, 1000, 50);
    EXPECT_TRUE(v.Is_LineofSight_Free(f, on_centre, centre, camera, wall));
    EXPECT_FALSE(v.Is_LineofSight_Free(f, t, centre, camera, wall));
}

TEST_F(Views_Test, OnBoardViewRidesItsPart)
{
    OnBoard_View_Class none(nullptr);
    Matrix_3D_Class before = camera.Get_Transform();
    EXPECT_FALSE(none.Update_Camera(camera, unit, other, flat));
    EXPECT_EQ(std::memcmp(&before, &camera.Get_Transform(), sizeof before), 0);

    Object_Class part("gun", 0);
    *part.Get_Transform() = Matrix_3D_Class(0.4, 0.1, 0.0, Vector_3D_Class(3, 4, 5));
    {
        OnBoard_View_Class view(&part);
        EXPECT_EQ(part.Get_Ref_Count(), 2);
        EXPECT_TRUE(view.Update_Camera(camera, unit, other, flat));
        EXPECT_EQ(View_Class::Get_Object(), &part);
        EXPECT_EQ(camera.Get_Ref_Count(), 2);
        Matrix_3D_Class w = World();
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(w.m[r][c], part.Get_Transform()->m[r][c], 1e-9);
        EXPECT_NEAR(w.p[2], 5, 1e-9);
    }
    // The view's destructor gave back the part and the shared references.
    EXPECT_EQ(part.Get_Ref_Count(), 1);
    EXPECT_EQ(camera.Get_Ref_Count(), 1);
    EXPECT_EQ(View_Class::Get_Camera(), nullptr);
}
