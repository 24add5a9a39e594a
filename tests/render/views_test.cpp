/*
 * Drives the chase, on-board and path-following camera views frame by frame with a recording
 * camera and compares where the camera ends up with geometry worked out in the tests. One fixture
 * supplies the camera, a unit to look at and flat ground; a second one builds on it and fixes the
 * frame time, so that a number of updates stands for a known number of seconds. The views share
 * static state, namely the last camera, the last object and a flag for a finished path, and they
 * read the controls through global pointers. Tests therefore clear or reset these where a later
 * step depends on them.
 */
#include "cockpit/input_binding.h"
#include "gameobjs/engine_links.h"
#include "models/hierobj.h"
#include "render/graphbuf.h"
#include "models/animation.h"
#include "render/views.h"
#include "terrain/terrain.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"
#include "util/timers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The world's chase view and the tactical map's.
Chase_View_Class World_Chase()
{
    // Pitch runs from about -30 to 80 degrees, held in radians, and the turning steps are about
    // 2.5 degrees. The heading range of 628.31844 makes the heading wrap at 314.15922 on either
    // side. Zoom goes up to 8 in steps of 0.25.
    return Chase_View_Class(-0.5235987, 1.3962632, 0.043633225, 628.31844, 0.043633225, 8, 0.25);
}

// The six camera controls, installed for one test and removed after it; the
// views read them through the game's hooks.
struct Controls {
    CInputBinding left{"Camera Left"}, right{"Camera Right"}, up{"Camera Up"}, down{"Camera Down"},
        in{"Zoom In"}, out{"Zoom Out"};
    Controls()
    {
        Install_Engine_Links();
        gamectrlCameraLeft = &left;
        gamectrlCameraRight = &right;
        gamectrlCameraUp = &up;
        gamectrlCameraDown = &down;
        gamectrlZoomIn = &in;
        gamectrlZoomOut = &out;
    }
    ~Controls()
    {
        // The pointers lead into this object, so they must be cleared before it goes away, or the
        // next view to read its controls would follow a dangling pointer. Null is a state the
        // views accept.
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
        // The normal points straight up everywhere, even at the edges of the ridge, so only the
        // height can block a view. On a space map the floor is the height asked about.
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
    Views_Test() : screen(new Graphic_Buffer_Class(640, 480, 4)), camera(screen), unit("unit"), other("o")
    {
        Install_Engine_Links();
        // The sphere's centre is given in the unit's own frame. With the unit at (100, 0, 50) the
        // centre lies at (100, 1, 50) in the world, and the radius of 5 turns a zoom of 2 into a
        // distance of 10.
        unit.Set_bSphere(0, 1, 0, 5);
        *unit.Get_Transform() = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(100, 0, 50));
    }
    ~Views_Test() override
    {
        screen->Release();
        InitFPU();
    }
    // The camera's transform leads from the world into the view, so its inverse is the camera's
    // own placement in the world and the position of that is the eye.
    Vector_3D_Class Eye() { return camera.Get_Transform().Inverse().Position(); }
    Matrix_3D_Class World() { return camera.Get_Transform().Inverse(); }

    // Must stay declared before the camera: members are built in declaration order, and the
    // camera's constructor is given this buffer.
    Graphic_Buffer_Class *screen;
    Recording_Camera camera;
    Hierarchy_Object_Class unit, other;
    CTerrain flat;
};

}  // namespace

TEST(Chase_View, ConstructorHoldsZoomStepAndMaximumInRange)
{
    // The maximum zoom is held between 2 and 200 and the step between 0.05 and 1, so a maximum of
    // 500 becomes 200 and a step of 0.01 becomes 0.05. Zoom starts at 2, the smallest maximum
    // allowed, and so is in range whatever was asked for.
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
        // A pointer to member lets the table name a control before any Controls object exists;
        // each row then gets a fresh set.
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
        // 5.1 is no whole number of 0.25 steps away from 2 or 8, so ending exactly on either shows
        // that the value is held at the limit and not just met by chance.
        v.SetZoom(5.1);
        (controls.*c.control).setValue(1);
        // More than enough updates: at about 0.0436 a step, the upper pitch limit of 1.396 is 32
        // steps from level.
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
    // Right raises the heading and left lowers it. Multiplying by the sign lets one loop and one
    // set of checks serve both directions.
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
        // The edge is about 7200 steps away, so reaching 10000 means that the heading never
        // wrapped.
        ASSERT_LT(steps, 10000);
        EXPECT_LE(std::fabs(previous), 314.15922);
        // 7200 steps land almost exactly on 314.15922, so accumulated rounding decides which step
        // is the first one over. The expected value is therefore built from the last heading
        // before the jump: one more step, less the whole range.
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
        // The heading is reached by holding a control, so only whole steps are possible: 1.0
        // becomes 23 steps, or about 1.0036. That is why the expected position below uses the
        // view's own heading and not the one in the table.
        int heading_steps = static_cast<int>(std::lround(c.heading / 0.043633225));
        controls.right.setValue(heading_steps > 0);
        controls.left.setValue(heading_steps < 0);
        for (int i = 0; i < std::abs(heading_steps); i++)
            v.Update_Controls();
        // Each frame leaves 0.9 of the remaining gap, and 0.9 to the power of 400 is about 5e-19,
        // far below the tolerance of 1e-6.
        for (int i = 0; i < 400; i++)
            EXPECT_TRUE(v.Update_Camera(camera, unit, other, flat));
        double h = v.GetHeading(), p = c.pitch, d = 2 * 5.0;
        // The offset is in the unit's frame, so the orbit turns with the unit. Heading 0 and pitch
        // 0 give (0, 0, 10), straight behind on +z; pitch 0.5 gives about (0, 4.79, 8.78), higher
        // and nearer over the ground.
        Vector_3D_Class local(-d * std::cos(p) * std::sin(h), d * std::sin(p), d * std::cos(p) * std::cos(h));
        Vector_3D_Class want = Vector_3D_Class(100, 1, 50) + unit.Get_Transform()->Rotate_Vector(local);
        Vector_3D_Class eye = Eye();
        EXPECT_NEAR(eye.x, want.x, 1e-6);
        EXPECT_NEAR(eye.y, want.y, 1e-6);
        EXPECT_NEAR(eye.z, want.z, 1e-6);
        // The camera looks along its -z axis, at the centre.
        Vector_3D_Class toward = Vector_3D_Class(100, 1, 50) - eye;
        Vector_3D_Class back = World().Row(2);
        // The axis has length 1 and the vector to the centre length d, so the product is -d only
        // when the two point in exactly opposite directions.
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
    // The zoom in use keeps 0.9 of its old value and takes 0.1 of the new: 0.9 * 2 + 0.1 * 4 =
    // 2.2. The next frame gives 0.4 + 0.9 * 2.2 = 2.38.
    EXPECT_NEAR(Eye().z - 50, 2.2 * 5, 1e-9);
    v.Update_Camera(camera, unit, other, flat);
    EXPECT_NEAR(Eye().z - 50, (0.4 + 0.9 * 2.2) * 5, 1e-9);
    v.RestoreZoom();
    EXPECT_DOUBLE_EQ(v.GetZoom(), 2.0);
    v.Update_Camera(camera, unit, other, flat);
    // RestoreZoom must reset the trailing value along with the set one, or this frame would still
    // be on its way down from 2.38.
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
        // The camera is swung up around the centre and not pulled closer, so its distance stays at
        // zoom 2 times radius 5.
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
    // This wall covers the centre as well as the camera. With the camera on the centre there is no
    // line to test and the answer is free; from 10 units away the same wall blocks the view.
    Ridge_Terrain wall(-1000, 1000, 50);
    EXPECT_TRUE(v.Is_LineofSight_Free(f, on_centre, centre, camera, wall));
    EXPECT_FALSE(v.Is_LineofSight_Free(f, t, centre, camera, wall));
}

TEST_F(Views_Test, ChaseCameraFollowsTheWholePartTree)
{
    // A part's orbit is turned by its parents as well as by its own frame.
    flat.DefaultMap(true);
    Hierarchy_Object_Class *hull = new Hierarchy_Object_Class("hull");
    Hierarchy_Object_Class *turret = new Hierarchy_Object_Class(hull, "turret");
    hull->Set_Child(turret);
    *hull->Get_Transform() = Matrix_3D_Class(1.5707963267948966, 0.0, 0.0, Vector_3D_Class(0, 0, 0));
    turret->Set_bSphere(0, 0, 0, 5);
    Chase_View_Class v = World_Chase();
    v.Update_Camera(camera, *turret, other, flat);
    // Zoom 2 of radius 5 behind the turret along its z axis, which the
    // hull's quarter turn points at -x.
    Vector_3D_Class eye = Eye();
    EXPECT_NEAR(eye.x, -10, 1e-6);
    EXPECT_NEAR(eye.y, 0, 1e-6);
    EXPECT_NEAR(eye.z, 0, 1e-6);
    EXPECT_EQ(View_Class::Get_Object(), turret);
    // The shared last object still names the turret, so it is cleared before the tree is given
    // back through the hull.
    View_Class::Set_Object(nullptr);
    hull->Release();
}

TEST_F(Views_Test, OnBoardViewRidesItsPart)
{
    OnBoard_View_Class none(nullptr);
    Matrix_3D_Class before = camera.Get_Transform();
    EXPECT_FALSE(none.Update_Camera(camera, unit, other, flat));
    // A view without a part reports false and must leave the camera's transform untouched, down to
    // the last byte.
    EXPECT_EQ(std::memcmp(&before, &camera.Get_Transform(), sizeof before), 0);

    Hierarchy_Object_Class *hull = new Hierarchy_Object_Class("hull");
    Hierarchy_Object_Class *gun = new Hierarchy_Object_Class(hull, "gun");
    hull->Set_Child(gun);
    *hull->Get_Transform() = Matrix_3D_Class(0.3, 0.0, 0.0, Vector_3D_Class(10, 0, 20));
    *gun->Get_Transform() = Matrix_3D_Class(0.4, 0.1, 0.0, Vector_3D_Class(3, 4, 5));
    // The part's own transform comes first and its parent's second, which carries a point from the
    // gun's frame to the hull's and then to the world. The other order would give a different
    // place.
    Matrix_3D_Class want = *gun->Get_Transform() * *hull->Get_Transform();
    {
        OnBoard_View_Class view(gun);
        // One reference from creation and one from the view. The view holds the parent as well as
        // the part, since the part's place in the world depends on it.
        EXPECT_EQ(gun->Get_Ref_Count(), 2);
        EXPECT_EQ(hull->Get_Ref_Count(), 2);
        // The owner lets the vehicle go; the view keeps the chain alive.
        hull->Release();
        EXPECT_TRUE(view.Update_Camera(camera, unit, other, flat));
        EXPECT_EQ(View_Class::Get_Object(), gun);
        // The shared last camera counts as a reference too, on top of the one the fixture's camera
        // starts with.
        EXPECT_EQ(camera.Get_Ref_Count(), 2);
        Matrix_3D_Class w = World();
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(w.m[r][c], want.m[r][c], 1e-9);
            EXPECT_NEAR(w.p[r], want.p[r], 1e-9);
        }
        // Detaching a part that is not the attached one gives back nothing.
        view.Detach(&unit);
        EXPECT_EQ(view.Get_Part(), gun);
        // Clearing the shared object first leaves only the references of the test and of the view
        // to be counted.
        View_Class::Set_Object(nullptr);
        EXPECT_EQ(gun->Get_Ref_Count(), 2);
        EXPECT_EQ(hull->Get_Ref_Count(), 1);
        // By now only the view holds the hull. The test takes a reference again so that the tree
        // outlives the view and the counts can still be read after its destructor has run.
        hull->Add_Ref();
    }
    // The view's destructor gave back the chain and the shared references.
    EXPECT_EQ(gun->Get_Ref_Count(), 1);
    EXPECT_EQ(hull->Get_Ref_Count(), 1);
    EXPECT_EQ(camera.Get_Ref_Count(), 1);
    EXPECT_EQ(View_Class::Get_Camera(), nullptr);
    hull->Release();
}

namespace {

constexpr double QUARTER_TURN = 1.5707963267948966;
constexpr float FRAME = 0.1f;   // seconds per frame in the path tests

struct Path_Key {
    int frame;
    Vector_3D_Class at;
    double yaw;   // about y
};

// A camera path through the keys; it turns only when `turns` is set.
ANIMATION_DATA *Make_Path(const std::vector<Path_Key> &keys, bool turns = false)
{
    static char name[] = "campath";
    std::vector<TRANSLATION_KEY_FRAME> t;
    std::vector<ROTATION_KEY_FRAME> r;
    for (const Path_Key &k : keys) {
        t.push_back({k.frame, float(k.at.x), float(k.at.y), float(k.at.z)});
        // A turn about y is the quaternion (cos(yaw / 2), 0, sin(yaw / 2), 0) with the scalar part
        // first, so a quarter turn is stored as about (0.707, 0, 0.707, 0).
        r.push_back({k.frame, float(std::cos(k.yaw / 2)), 0.0f, float(std::sin(k.yaw / 2)), 0.0f});
    }
    // Without `turns` the number of rotation keys is 0 and the yaws in the keys have no effect.
    // The caller owns the returned reference and must release it.
    return new ANIMATION_DATA(name, turns ? int(r.size()) : 0, r.data(), int(t.size()), t.data(), false, 1, 1, 1);
}

Matrix_3D_Class Yaw_Rotation(double yaw)
{
    return Quaternion_Class(std::cos(yaw / 2), 0.0, std::sin(yaw / 2), 0.0).Get_Matrix();
}

void Expect_Rotation(const Matrix_3D_Class &got, const Matrix_3D_Class &want, double tolerance, const char *what)
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << what << " row " << r << " column " << c;
}

void Expect_Orthonormal(const Matrix_3D_Class &m, const char *what)
{
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(m.Row(r).Mag(), 1.0, 1e-3) << what << " row " << r;
        // Taking each row with the next, and the last with the first, covers the pairs 0-1, 1-2
        // and 2-0.
        EXPECT_NEAR(m.Row(r).Dot_Product(m.Row((r + 1) % 3)), 0.0, 1e-3) << what << " row " << r;
    }
}

// An object that says when it is destroyed.
class Watched_Object : public Object_Class {
public:
    // Keeps a reference to the caller's flag, which must outlive the object because the destructor
    // writes to it.
    explicit Watched_Object(bool &gone) : Object_Class("target", 0), Gone(gone) {}
    ~Watched_Object() override { Gone = true; }

private:
    bool &Gone;
};

class Path_Views_Test : public Views_Test {
protected:
    Path_Views_Test()
    {
        // No video device is created here to fill the reciprocal square root table, so the fixture
        // does it before a view runs.
        init_rsqrt_table();
        Timer.Set_Time_Mode(FRAME);
    }
    // The timer is global, so the fixed frame time has to be undone for the tests that follow.
    ~Path_Views_Test() override { Timer.Set_Time_Mode(); }

    // Frames of `view` until its operation completes (at most `limit`).
    int Run(View_Class &view, int limit)
    {
        int frames = 0;
        // The limit turns a view that never completes into a wrong count instead of an endless
        // loop. A view that is already complete counts 0 frames.
        while (!view.Operation_Complete() && frames < limit) {
            EXPECT_TRUE(view.Update_Camera(camera, unit, other, flat));
            frames++;
        }
        return frames;
    }
};

// One of each path view kind.
std::vector<std::pair<const char *, std::function<Follow_Path_Class *()>>> Path_Kinds()
{
    // These are factories and not finished views because constructing a view also clears the
    // shared end flag, so each case has to make its own.
    return {
        {"constant view", [] { return new Follow_Path_Constant_View_Vector_Class; }},
        {"with orientation", [] { return new Follow_Path_With_Orientation_Class; }},
        {"target path", [] { return new Follow_Path_Target_Path_Class; }},
        {"target object", [] { return new Follow_Path_Target_Object_Class; }},
    };
}

}  // namespace

TEST_F(Path_Views_Test, PathIsPacedByItsGroundSpeed)
{
    // Height does not count towards the speed. The level path climbs 7 while covering 50 along the
    // ground; with the climb included its rate would be about 1.98, outside the tolerance of 0.002
    // around 2.
    struct Case {
        const char *what;
        std::vector<Path_Key> keys;
        float speed, fps;
    } cases[] = {
        // 5 units per frame along the ground: 10 units per second is 2 frames.
        {"level", {{0, {0, 0, 0}, 0}, {10, {30, 7, 40}, 0}}, 10, 2},
        // Standing still on the ground: ten frames per second per unit of speed.
        {"vertical", {{0, {0, 0, 0}, 0}, {10, {0, 50, 0}, 0}}, 2, 20},
        {"zero-length segments", {{0, {1, 2, 3}, 0}, {5, {1, 2, 3}, 0}, {10, {1, 2, 3}, 0}}, 1, 10},
        {"not a number", {{0, {0, 0, 0}, 0}, {10, {30, 0, 40}, 0}}, std::nanf(""), 0},
    };
    for (const Case &c : cases) {
        ANIMATION_DATA *path = Make_Path(c.keys);
        Follow_Path_With_Orientation_Class view;
        // The arguments are the camera path's speed and data, the target path's speed and data,
        // the target object, the states for completion and abortion, and the duration, where 0
        // means that none is given.
        view.Set_Path(c.speed, path, 0, nullptr, nullptr, 3, 4, 0);
        path->Release();
        // The tolerance scales with the expected rate, so a speed that is not a number must give a
        // rate of exactly 0.
        EXPECT_NEAR(view.Get_Path_Animation()->Get_Frame_Rate(), c.fps, c.fps * 1e-3) << c.what;
        EXPECT_EQ(view.Get_Completion_State(), 3);
        EXPECT_EQ(view.Get_Abortion_State(), 4);
    }
}

TEST_F(Path_Views_Test, ConstantViewMovesAlongThePathKeepingItsStartOrientation)
{
    // A level path of 5 units per frame turning a quarter, at 2 frames per
    // second: after 25 frames of 0.1 s it is at frame 5, half way.
    ANIMATION_DATA *path = Make_Path({{0, {0, 3, 0}, 0}, {10, {30, 3, 40}, QUARTER_TURN}}, true);
    Follow_Path_Constant_View_Vector_Class fixed;
    Follow_Path_With_Orientation_Class turning;
    // Both views share the path's data but each keeps its own place in it, so the second one also
    // starts at frame 0 when its turn comes.
    fixed.Set_Path(10, path, 0, nullptr, nullptr, -1, -1, 0);
    turning.Set_Path(10, path, 0, nullptr, nullptr, -1, -1, 0);
    path->Release();
    struct Case {
        Follow_Path_Class *view;
        Matrix_3D_Class rotation;
    } cases[] = {{&fixed, Yaw_Rotation(0)}, {&turning, Yaw_Rotation(QUARTER_TURN / 2)}};
    for (const Case &c : cases) {
        for (int i = 0; i < 25; i++)
            EXPECT_TRUE(c.view->Update_Camera(camera, unit, other, flat));
        EXPECT_FALSE(c.view->Operation_Complete());
        Vector_3D_Class eye = Eye();
        EXPECT_NEAR(eye.x, 15, 1e-3);
        EXPECT_NEAR(eye.y, 3, 1e-3);
        EXPECT_NEAR(eye.z, 20, 1e-3);
        Expect_Rotation(World(), c.rotation, 1e-4, "rotation");
        EXPECT_EQ(View_Class::Get_Camera(), &camera);
        EXPECT_EQ(View_Class::Get_Object(), &unit);
    }
}

TEST_F(Path_Views_Test, PathEndsWithinTwoStepsOfItsLastKeyAndStaysThere)
{
    ANIMATION_DATA *path = Make_Path({{0, {0, 0, 0}, 0}, {10, {30, 0, 40}, 0}});
    Follow_Path_With_Orientation_Class view;
    view.Set_Path(10, path, 0, nullptr, nullptr, -1, -1, 0);
    path->Release();
    // 0.2 frames per update; the end is declared within 0.4 frames of 10.
    int frames = Run(view, 1000);
    // 10 frames at 0.2 per update take 50 updates, and the end may be declared from frame 9.6 on,
    // which is update 48. The upper bound leaves one update for rounding.
    EXPECT_GE(frames, 48);
    EXPECT_LE(frames, 51);
    EXPECT_TRUE(Follow_Path_Class::Path_Completed());
    Vector_3D_Class end = Eye();
    EXPECT_LT((end - Vector_3D_Class(30, 0, 40)).Mag(), 0.4 * 5 + 1e-3);
    EXPECT_LT(end.Mag(), 50.0);   // it never went round to the start
    // Time past the end: the camera stays, the operation stays complete.
    for (int i = 0; i < 100; i++)
        EXPECT_TRUE(view.Update_Camera(camera, unit, other, flat));
    EXPECT_NEAR((Eye() - end).Mag(), 0.0, 1e-9);
    EXPECT_TRUE(view.Operation_Complete());
    // Replaying the path, whose data only the view's player still holds,
    // starts a new operation from the path's start.
    view.Set_Path(10, view.Get_Path_Animation()->Get_Key_Frames_Data(), 0, nullptr, nullptr, -1, -1, 0);
    EXPECT_FALSE(Follow_Path_Class::Path_Completed());
    EXPECT_FALSE(view.Operation_Complete());
    EXPECT_EQ(view.Get_Path_Animation()->Get_Key_Frames_Data()->Get_Ref_Count(), 1);
    view.Update_Camera(camera, unit, other, flat);
    // One update covers 0.2 frames of (3, 0, 4) each, which is (0.6, 0, 0.8).
    EXPECT_NEAR((Eye() - Vector_3D_Class(0.6, 0, 0.8)).Mag(), 0.0, 1e-3);
}

TEST_F(Path_Views_Test, DurationDecidesCompletionWhenGiven)
{
    struct Case {
        float duration;
        int frames;   // until complete
    } cases[] = {
        {0.35f, 4},    // before the path ends
        {8.0f, 80},    // long after it
        {0.0f, 50},    // none: the path's end (within a frame of the count)
    };
    for (const Case &c : cases) {
        ANIMATION_DATA *path = Make_Path({{0, {0, 0, 0}, 0}, {10, {30, 0, 40}, 0}});
        Follow_Path_Constant_View_Vector_Class view;
        view.Set_Path(10, path, 0, nullptr, nullptr, -1, -1, c.duration);
        path->Release();
        // A given duration must be met to the exact update: 0.35 s is passed on the fourth, at 0.4
        // s. Without one, the two updates of slack cover the early end of the path.
        EXPECT_NEAR(Run(view, 1000), c.frames, c.duration > 0 ? 0 : 2) << c.duration;
    }
}

TEST_F(Path_Views_Test, MissingOrEmptyPathsEndTheOperationAtOnce)
{
    static char name[] = "empty";
    ANIMATION_DATA *empty = new ANIMATION_DATA(name);
    ANIMATION_DATA *good = Make_Path({{0, {0, 0, 0}, 0}, {10, {30, 0, 40}, 0}});
    bool gone = false;
    Watched_Object *target = new Watched_Object(gone);
    // Both rows have a valid target path and target, so the camera path is the only thing that can
    // end the operation.
    struct Case {
        const char *what;
        ANIMATION_DATA *path, *target_path;
        Object_Class *target;
    } cases[] = {
        {"no path", nullptr, good, target},
        {"empty path", empty, good, target},
    };
    for (const Case &c : cases) {
        for (auto &kind : Path_Kinds()) {
            // Views are reference counted, so the pointer gives them back with Release and not
            // with delete.
            std::unique_ptr<Follow_Path_Class, void (*)(Follow_Path_Class *)> view(
                kind.second(), [](Follow_Path_Class *v) { v->Release(); });
            EXPECT_FALSE(Follow_Path_Class::Path_Completed());
            view->Set_Path(10, c.path, 10, c.target_path, c.target, -1, -1, 0);
            Matrix_3D_Class before = camera.Get_Transform();
            // The update still reports true although there is no path to place the camera on; the
            // end shows only in Operation_Complete.
            EXPECT_TRUE(view->Update_Camera(camera, unit, other, flat)) << c.what << ", " << kind.first;
            EXPECT_TRUE(view->Operation_Complete()) << c.what << ", " << kind.first;
            EXPECT_EQ(std::memcmp(&before, &camera.Get_Transform(), sizeof before), 0) << c.what << ", "
                                                                                       << kind.first;
        }
    }
    // The two views that need a second thing to look at end without it.
    Follow_Path_Target_Path_Class no_target_path;
    no_target_path.Set_Path(10, good, 10, nullptr, nullptr, -1, -1, 0);
    no_target_path.Update_Camera(camera, unit, other, flat);
    EXPECT_TRUE(no_target_path.Operation_Complete());
    Follow_Path_Target_Object_Class no_target;
    no_target.Set_Path(10, good, 0, nullptr, nullptr, -1, -1, 0);
    no_target.Update_Camera(camera, unit, other, flat);
    EXPECT_TRUE(no_target.Operation_Complete());

    empty->Release();
    good->Release();
    // The target is still alive here, and the test's own Release then destroys it, which shows
    // that no view has kept a reference.
    EXPECT_FALSE(gone);
    target->Release();
    EXPECT_TRUE(gone);
}

TEST_F(Path_Views_Test, TargetObjectViewLooksAtTheCentreAndHoldsTheTargetUntilTheEnd)
{
    bool gone = false;
    Watched_Object *target = new Watched_Object(gone);
    // The centre to look at is (0, 1, 0) moved by the target's position, which is (0, 1, 10) in
    // the world.
    target->Set_bSphere(0, 1, 0, 2);
    *target->Get_Transform() = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(0, 0, 10));
    ANIMATION_DATA *path = Make_Path({{0, {-20, 4, 0}, 0}, {10, {20, 4, 0}, 0}});
    Follow_Path_Target_Object_Class view;
    view.Set_Path(10, path, 0, nullptr, target, -1, -1, 0);
    path->Release();
    EXPECT_EQ(target->Get_Ref_Count(), 2);
    target->Release();   // the owner lets it go; the view keeps it
    int frames = 0;
    while (!view.Operation_Complete() && frames < 1000) {
        view.Update_Camera(camera, unit, other, flat);
        frames++;
        // The update that completes the operation also gives up the target, here its last
        // reference, so the checks that need it alive stop before that frame.
        if (view.Operation_Complete())
            break;
        EXPECT_FALSE(gone);
        Matrix_3D_Class w = World();
        Vector_3D_Class toward = Vector_3D_Class(0, 1, 10) - Eye();
        toward.Normalize();
        // The camera looks along -z, level across: x stays horizontal.
        EXPECT_NEAR(w.Row(2).Dot_Product(toward), -1.0, 1e-3) << frames;
        EXPECT_NEAR(w.Row(0).y, 0.0, 1e-3) << frames;
        // A level x axis alone would also allow a camera hanging upside down; the y axis pointing
        // up rules that out.
        EXPECT_GT(w.Row(1).y, 0.0) << frames;
        Expect_Orthonormal(w, "view");
    }
    EXPECT_TRUE(Follow_Path_Class::Path_Completed());
    EXPECT_TRUE(gone);
    EXPECT_EQ(view.Get_Target(), nullptr);
}

TEST_F(Path_Views_Test, TargetObjectOnTheCameraOrStraightBelowKeepsAUsableOrientation)
{
    // Paths held at their start (speed 0) for half a second.
    struct Case {
        const char *what;
        Vector_3D_Class start;
        bool looks;   // at the centre; else keeps the path's start orientation
    } cases[] = {
        {"on the centre", {0, 1, 10}, false},
        {"straight above", {0, 6, 10}, true},
    };
    for (const Case &c : cases) {
        Object_Class *target = new Object_Class("target", 0);
        target->Set_bSphere(0, 1, 0, 2);
        *target->Get_Transform() = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(0, 0, 10));
        ANIMATION_DATA *path = Make_Path({{0, c.start, 0}, {10, c.start + Vector_3D_Class(20, 0, 0), 0}});
        Follow_Path_Target_Object_Class view;
        // At speed 0 the path never reaches its end, so the duration of 0.5 s, or 5 updates, is
        // what completes the operation.
        view.Set_Path(0, path, 0, nullptr, target, -1, -1, 0.5f);
        path->Release();
        target->Release();
        EXPECT_EQ(Run(view, 1000), 5) << c.what;
        Matrix_3D_Class w = World();
        Expect_Orthonormal(w, c.what);
        EXPECT_NEAR((Eye() - c.start).Mag(), 0.0, 1e-3) << c.what;
        // Looking straight down means that the camera's z axis points straight up. The path has no
        // rotation keys, so the orientation it starts with is the identity.
        if (c.looks)
            EXPECT_NEAR(w.Row(2).Dot_Product(Vector_3D_Class(0, 1, 0)), 1.0, 1e-3) << c.what;
        else
            Expect_Rotation(w, Matrix_3D_Class(), 1e-9, c.what);
    }
}

TEST_F(Path_Views_Test, TargetPathViewHoldsTheEndedPathUntilBothHaveEnded)
{
    // The camera path takes 1 s (10 frames at 10 per second), the target's
    // 4 s (4 units per frame at 2.5 frames per second).
    ANIMATION_DATA *path = Make_Path({{0, {0, 5, 0}, 0}, {10, {10, 5, 0}, 0}});
    ANIMATION_DATA *target_path = Make_Path({{0, {0, 0, 20}, 0}, {10, {40, 0, 20}, 0}});
    Follow_Path_Target_Path_Class view;
    view.Set_Path(10, path, 10, target_path, nullptr, -1, -1, 0);
    path->Release();
    target_path->Release();
    for (int i = 0; i < 15; i++)
        view.Update_Camera(camera, unit, other, flat);
    // The camera path stops within two of its steps (1 unit each) of its end.
    Vector_3D_Class held = Eye();
    EXPECT_GE(held.x, 8 - 1e-3);
    EXPECT_LE(held.x, 10 + 1e-3);
    EXPECT_NEAR(held.y, 5, 1e-3);
    // At 2 s the target path is at frame 5.
    for (int i = 15; i < 20; i++)
        view.Update_Camera(camera, unit, other, flat);
    EXPECT_FALSE(view.Operation_Complete());
    // The finished camera path keeps its place while the target path runs on and goes on turning
    // the view.
    EXPECT_NEAR((Eye() - held).Mag(), 0.0, 1e-3);
    // At frame 5 of 10 the target is halfway from (0, 0, 20) to (40, 0, 20).
    Vector_3D_Class toward = Vector_3D_Class(20, 0, 20) - held;
    toward.Normalize();
    EXPECT_NEAR(World().Row(2).Dot_Product(toward), -1.0, 1e-3);
    EXPECT_NEAR(World().Row(0).y, 0.0, 1e-3);
    // The target path ends within two steps of its 4 s.
    int frames = 20 + Run(view, 1000);
    // 4 s are 40 updates, and the end may be declared up to two updates early.
    EXPECT_GE(frames, 38);
    EXPECT_LE(frames, 41);
}

TEST_F(Path_Views_Test, ConstructionClearsTheSharedEndFlag)
{
    ANIMATION_DATA *path = Make_Path({{0, {0, 0, 0}, 0}, {10, {1, 0, 0}, 0}});
    Follow_Path_Constant_View_Vector_Class view;
    view.Set_Path(10, path, 0, nullptr, nullptr, -1, -1, 0);
    path->Release();
    Run(view, 1000);
    EXPECT_TRUE(Follow_Path_Class::Path_Completed());
    // The flag belongs to all path views together, so making a new view wipes out the end that the
    // first one reported. Code that still needs that answer must read it before constructing
    // another view.
    Follow_Path_Target_Object_Class next;
    EXPECT_FALSE(Follow_Path_Class::Path_Completed());
    EXPECT_FALSE(next.Operation_Complete());
}
