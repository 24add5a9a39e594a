/*
 * Checks the camera's geometry: its limits on depth, zoom and light count, the viewport and
 * clipping rectangle, the frustum with its projection constants, the sphere and box visibility
 * tests, and the occlusion map. Most tests set a viewport, zoom, clipping distance or transform
 * and then read the derived fields, because those setters rebuild scales, corners and planes
 * together. The camera looks down its negative z axis, so depths are stored as negative numbers.
 * The static switches and the ShowOcclusionMap global outlive a camera, so the tests that change
 * them set them back.
 */
#include "render/camera.h"
#include "render/graphbuf.h"
#include "render/light.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the reference that comes with a new buffer and drops it at scope end. Declared ahead of a
// camera, it is destroyed after it.
struct Buffer_Ref {
    explicit Buffer_Ref(int w = 640, int h = 480) : buffer(new Graphic_Buffer_Class(w, h, 4)) {}
    ~Buffer_Ref() { buffer->Release(); }
    Graphic_Buffer_Class *buffer;
};

class Camera_Test : public ::testing::Test {
protected:
    // Undoes the Set_Rounding calls of the occlusion tests.
    void TearDown() override { InitFPU(); }
    // Has to stay above the camera, which is constructed from it and must be destroyed first.
    Buffer_Ref screen;
    Recording_Camera camera{screen.buffer};
};

SPHERE sphere(double x, double y, double z, double r)
{
    return SPHERE{x, y, z, r};
}

}  // namespace

TEST(Camera_Construction, ClampsAndProjectionOfTheSceneCamera)
{
    Buffer_Ref screen;
    struct Two_K : Recording_Camera {
        // Asks for a depth of 2000 and gets the limit of 1000, stored as -1000.
        explicit Two_K(Graphic_Buffer_Class *b) : Recording_Camera(b, 2000.0f) {}
    } camera(screen.buffer);
    EXPECT_FLOAT_EQ(camera.Min_Depth, -0.2f);
    EXPECT_FLOAT_EQ(camera.Max_Depth, -1000.0f);
    EXPECT_FLOAT_EQ(camera.Tan_Half_Fov, std::tan(1.5707964f * 0.5f));
    EXPECT_EQ(camera.Max_Lights, 512);
    EXPECT_FLOAT_EQ(camera.Xcenter, 320.0f);
    EXPECT_FLOAT_EQ(camera.Ycenter, 240.0f);
    // Half the width over the tangent of half the field of view: 320 / tan(45 degrees) = 320. The
    // sign is negative, so camera +x lands on the left of the screen.
    EXPECT_NEAR(camera.Xscale, -320.0f, 0.001f);
    EXPECT_NEAR(camera.Yscale, -320.0f, 0.001f);
    EXPECT_EQ(camera.Viewport_Mode, 1);
    EXPECT_EQ(camera.Xadd, 0);
    // The last pixel, 639, plus 0.55.
    EXPECT_FLOAT_EQ(camera.Vp_x1, 639.55f);
    // The occlusion map has half the screen's resolution: 640 pixels span 320 map columns.
    EXPECT_FLOAT_EQ(camera.Occlusion_Xscale, 0.5f);
    EXPECT_FLOAT_EQ(camera.Occlusion_Yscale, 0.5f);
    EXPECT_EQ(camera.Get_Width(), 640);
    EXPECT_EQ(camera.Get_Height(), 480);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Camera_Class::Clippoly_Pool) % 32, 0u);
    const unsigned char *pool = reinterpret_cast<const unsigned char *>(Camera_Class::Clippoly_Pool);
    // The pool is moved up to the next multiple of 32 by at least one byte. A scratch buffer that
    // is already aligned is therefore moved by the full 32, and needs that much spare room.
    EXPECT_GE(pool, Camera_Class::Clip_Scrach_Buffer + 1);
    EXPECT_LE(pool, Camera_Class::Clip_Scrach_Buffer + 32);
}

TEST(Camera_Construction, LightCapacityIsClamped)
{
    Buffer_Ref screen;
    struct Case {
        // The light count is held between 128 and 1024: 2000 and 10 go to the nearest limit, 300
        // passes unchanged.
        int asked, got;
    } cases[] = {{2000, 1024}, {10, 128}, {300, 300}};
    for (const Case &c : cases) {
        struct Sized : Camera_Class {
            // Leaves only the light count open; the drawing calls below are empty stubs because
            // nothing is drawn.
            Sized(Graphic_Buffer_Class *b, int n) : Camera_Class(b, 0.1f, 500, 1.6f, 1, 1, n, false) {}
            void *Get_Vertex_Pool() override { return nullptr; }
            void Begin_Scene() override {}
            void End_Scene() override {}
            void Flush_Buffers() override {}
            void Flush_Translucent() override {}
            void Check_In_Polygon(int, int, unsigned) override {}
            void *Reserve_Polygon() override { return nullptr; }
            void *Reserve_Polygon(FACE_MATERIAL *, unsigned) override { return nullptr; }
        } camera(screen.buffer, c.asked);
        EXPECT_EQ(camera.Max_Lights, c.got);
    }
}

TEST(Camera_Construction, ColourTableIsTheFlooredProductLowByte)
{
    Buffer_Ref screen;
    Recording_Camera camera(screen.buffer);
    struct Case {
        int d, t;
    } cases[] = {{0, 200}, {1, 255}, {255, 255}, {-1, 1}, {-255, 255}, {100, 128}, {-100, 128}, {-3, 100}};
    for (const Case &c : cases) {
        // Must round down, not toward zero: -3 * 100 / 256 = -1.17 gives -2, stored as 0xFE, where
        // truncation would give -1. In the index, each difference d has a row of 256 entries and
        // is offset by 256 so that negative ones fit.
        int v = static_cast<int>(std::floor(c.d * c.t / 256.0));
        EXPECT_EQ(static_cast<uint8_t>(Camera_Class::Color_Table[(c.d + 256) * 256 + c.t]), static_cast<uint8_t>(v))
            << c.d << " " << c.t;
    }
    // The first row belongs to d = -256 and holds zeros instead of the product.
    for (int t = 0; t < 256; ++t)
        EXPECT_EQ(Camera_Class::Color_Table[t], 0);
}

TEST_F(Camera_Test, ViewportCornersAreOrderedAndOutsideChangesNothing)
{
    // The corners come in reverse and are sorted to (100, 100) and (500, 400). Viewport
    // coordinates then start at 0, with Xadd and Yadd holding the shift to the screen.
    EXPECT_GE(camera.Set_Viewport(500, 400, 100, 100), 0);
    EXPECT_EQ(camera.Xadd, 100);
    EXPECT_EQ(camera.Yadd, 100);
    // 500 - 100 = 400, plus 0.55. The centre counts both edge columns: 401 / 2 = 200.5.
    EXPECT_FLOAT_EQ(camera.Vp_x1, 400.55f);
    EXPECT_FLOAT_EQ(camera.Vp_y1, 300.55f);
    EXPECT_FLOAT_EQ(camera.Xcenter, 200.5f);
    EXPECT_FLOAT_EQ(camera.Ycenter, 150.5f);
    PANE pane = screen.buffer->Get_Pane();
    EXPECT_EQ(pane.left, 100);
    EXPECT_EQ(pane.bottom, 400);

    // Saved to show that a rejected rectangle leaves the projection as it was, not half updated.
    const float xscale = camera.Xscale, xc = camera.Xcenter, vp = camera.Vp_x1;
    // Wholly past the 640 x 480 screen, so there is nothing left after clipping and the call
    // reports failure with a negative value.
    EXPECT_LT(camera.Set_Viewport(700, 500, 900, 600), 0);
    EXPECT_LT(camera.Set_Clipping_Rect(-50, -50, -10, -10), 0);
    EXPECT_EQ(camera.Xscale, xscale);
    EXPECT_EQ(camera.Xcenter, xc);
    EXPECT_EQ(camera.Vp_x1, vp);
    EXPECT_EQ(camera.Viewport_Mode, 1);
}

TEST_F(Camera_Test, ClippingRectKeepsTheScreenCentre)
{
    // Unlike Set_Viewport, this only limits where drawing may land: the centre, scale and origin
    // stay those of the full screen, and Viewport_Mode records which of the two is in force.
    EXPECT_GE(camera.Set_Clipping_Rect(600, 400, 100, 50), 0);
    EXPECT_EQ(camera.Viewport_Mode, 0);
    EXPECT_EQ(camera.Xadd, 0);
    EXPECT_FLOAT_EQ(camera.Xcenter, 320.0f);
    EXPECT_FLOAT_EQ(camera.Ycenter, 240.0f);
    EXPECT_FLOAT_EQ(camera.Vp_x0, 100.0f);
    EXPECT_FLOAT_EQ(camera.Vp_y0, 50.0f);
    EXPECT_FLOAT_EQ(camera.Vp_x1, 600.55f);
    EXPECT_NEAR(camera.Xscale, -320.0f, 0.001f);
}

TEST_F(Camera_Test, FrustumPlanesFaceInAndDepthMapsNearAndFar)
{
    const float zooms[] = {0.5f, 1.0f, 3.0f};
    for (float zoom : zooms) {
        camera.Set_Zoom(zoom);
        // Corners 0 to 3 belong to the near plane, 4 to 7 to the far one.
        const Vector_3D_Class *q = camera.Frustrum_Corners + 4;
        // The mean of the four far corners and the eye at the origin, a point that lies inside the
        // pyramid whatever the zoom. Each plane must give it a value of zero or more, since the
        // normals point inward.
        Vector_3D_Class m = 0.2 * (q[0] + q[1] + q[2] + q[3] + Vector_3D_Class(0, 0, 0));
        for (const Plane_Class &p : camera.Frustrum_Planes) {
            EXPECT_GE(p.Evalue(m), 0.0);
            EXPECT_NEAR(p.Normal.Mag(), 0.9999999, 1e-9);
        }
        // Depth keeps a margin of 1 / 16384 at both ends: the near distance maps to e and the far
        // one to 1 - e.
        const double e = 1.0 / 16384.0;
        // The far distance grows with the zoom but stops at 1000: zoom 0.5 gives 500, while 1 and
        // 3 both give 1000.
        const double n = -camera.Min_Depth, f = std::min(1000.0, -camera.Max_Depth * double(zoom));
        EXPECT_NEAR(camera.Zadd + camera.Zscale / n, e, 1e-6) << zoom;
        EXPECT_NEAR(camera.Zadd + camera.Zscale / f, 1.0 - e, 1e-4) << zoom;
        EXPECT_EQ(camera.Zbias, 0.0f);
    }
}

TEST_F(Camera_Test, FarCornersProjectOntoTheViewportEdges)
{
    camera.Set_Viewport(100, 100, 500, 400);
    float xc, xs, yc, ys;
    camera.Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    for (int i = 0; i < 8; ++i) {
        const Vector_3D_Class &c = camera.Frustrum_Corners[i];
        // Visible points have a negative z, so the minus makes the reciprocal positive.
        const double rhw = -1.0 / c.z;
        // The result is relative to the viewport's own corner: columns 100 to 500 appear as 0 to
        // 400.
        const double x = xc + xs * c.x * rhw;
        // Every corner lands on the left (0) or right (400) edge.
        EXPECT_TRUE(std::fabs(x - 0.0) < 1e-3 || std::fabs(x - 400.0) < 1e-3) << i << " " << x;
        const double y = yc + ys * c.y * rhw;
        EXPECT_TRUE(std::fabs(y - 1.0) < 1e-3 || std::fabs(y - 301.0) < 1e-3) << i << " " << y;
    }
}

// Results are 0 for wholly inside, 1 for crossing a plane and -1 for wholly outside. Sphere_Test
// and Sphere_Test2 must agree on every case, since callers may use either.
TEST_F(Camera_Test, SphereTests)
{
    const double far = -camera.Max_Depth;   // 1000
    const double side = std::tan(1.5707964 / 2);
    struct Case {
        const char *what;
        SPHERE s;
        int result;
    } cases[] = {
        {"in the middle", sphere(0, 0, -50, 1), 0},
        {"just beyond the far plane by less than its radius", sphere(0, 0, -far - 0.5, 1), 1},
        {"beyond the far plane by more than its radius", sphere(0, 0, -far - 2, 1), -1},
        {"behind the eye", sphere(0, 0, 10, 1), -1},
        {"across the near plane", sphere(0, 0, -0.1, 0.5), 1},
        // The plane through the eye and the far edge at camera +x (the
        // screen's left column, an exact 320 pixels from the centre) meets
        // z = -100 at x = 100 tan(fov / 2); along x a distance d from it is
        // d / sqrt(2) across it. 1.05 radii outside: the 1.1 factor still
        // lets the sphere cross.
        {"side, within 1.1 radii", sphere(100 * side + 1.05 * std::sqrt(2.0), 0, -100, 1), 1},
        {"side, beyond 1.1 radii", sphere(100 * side + 1.2 * std::sqrt(2.0), 0, -100, 1), -1},
        {"side, inside by more than 1.1 radii", sphere(100 * side - 1.2 * std::sqrt(2.0), 0, -100, 1), 0},
    };
    for (Case &c : cases) {
        EXPECT_EQ(camera.Sphere_Test(c.s), c.result) << c.what;
        Vector_3D_Class centre(c.s.x, c.s.y, c.s.z), out;
        EXPECT_EQ(camera.Sphere_Test2(centre, c.s.radius, out), c.result) << c.what;
        // Sphere_Test2 also returns the centre in camera space; the view has not been moved here,
        // so z is unchanged.
        EXPECT_NEAR(out.z, c.s.z, 1e-9);
    }
}

TEST_F(Camera_Test, TransformMovesTheEyeAndThePyramid)
{
    Matrix_3D_Class m(0.0, 0.0, 0.0, Vector_3D_Class(10, 20, 30));
    camera.Set_Transform(m);
    EXPECT_DOUBLE_EQ(camera.Get_Eyepoint().x, 10);
    // Entry 1 of the pyramid is far corner 4 carried into the world. Without rotation it only
    // moves by the eye's 30 along z.
    EXPECT_DOUBLE_EQ(camera.Get_View_Pyramid()[1].z, camera.Frustrum_Corners[4].z + 30);
    // With the eye at z = 30 looking toward smaller z, -20 is 50 units ahead and 40 is 10 units
    // behind.
    SPHERE ahead = sphere(10, 20, -20, 1), behind = sphere(10, 20, 40, 1);
    EXPECT_EQ(camera.Sphere_Test(ahead), 0);
    EXPECT_EQ(camera.Sphere_Test(behind), -1);
}

TEST_F(Camera_Test, BoxOcclusionReadsTheMap)
{
    Set_Rounding(0x700);
    // At z = -10 the near face spans 320 +- 32 by 240 +- 32 pixels, which is columns 144 to 176
    // and rows 104 to 136 on the half-size map.
    BBOX box{-1, -1, -10, 1, 1, -12};
    EXPECT_EQ(camera.Box_Occlude_Test(box), 0);
    // Cover the middle of the map, where the box falls.
    for (int y = 80; y < 160; ++y)
        for (int w = 3; w < 7; ++w)
            camera.Occlusion_Map->Bits[y][w] = 0xFFFFFFFFu;
    EXPECT_EQ(camera.Box_Occlude_Test(box), 1);
    camera.ResetOcclusionMap();
    EXPECT_EQ(camera.Box_Occlude_Test(box), 0);
    // A box wholly below row 238 after clamping: empty, occluded.
    BBOX low{-1, -200, -10, 1, -190, -10};
    EXPECT_EQ(camera.Box_Occlude_Test(low), 1);
}

TEST_F(Camera_Test, BoxReachingTheEyeIsNeverHiddenBoxBesideTheMapIsEmpty)
{
    Set_Rounding(0x700);
    // With every bit set, any rectangle that is looked up counts as hidden, so the 0 below shows
    // that the box crossing the eye was not looked up.
    for (auto &row : camera.Occlusion_Map->Bits)
        for (auto &w : row)
            w = 0xFFFFFFFFu;
    // From behind the eye to in front of it: no screen rectangle.
    BBOX across{-1, -1, 5, 1, 1, -12};
    EXPECT_EQ(camera.Box_Occlude_Test(across), 0);
    // Wholly left of the map: empty after clamping, read nowhere.
    BBOX left{-200, -1, -10, -190, 1, -12};
    EXPECT_EQ(camera.Box_Occlude_Test(left), 1);
}

TEST_F(Camera_Test, ShownOcclusionRectanglesAreDrawn)
{
    Set_Rounding(0x700);
    ShowOcclusionMap = true;
    BBOX box{-1, -1, -10, 1, 1, -12};
    camera.Box_Occlude_Test(box);
    // A global, cleared at once so that later box tests do not draw.
    ShowOcclusionMap = false;
    ASSERT_EQ(camera.Polygons.size(), 1u);
    const auto &p = camera.Polygons[0];
    EXPECT_EQ(p.flags, 8u);
    EXPECT_EQ(p.material, nullptr);
    EXPECT_EQ(p.clip_mode, 1);
    ASSERT_EQ(p.vertices.size(), 4u);
    EXPECT_EQ(p.vertices[0].color, 0xFFF00005u);
    EXPECT_FLOAT_EQ(p.vertices[0].sz, -0.999001f);
    // Holds only if the width is a multiple of two pixels, because one map column is drawn two
    // pixels wide.
    EXPECT_FLOAT_EQ(p.vertices[1].sx - p.vertices[0].sx, 2.0f * std::round((p.vertices[1].sx - p.vertices[0].sx) / 2));
}

TEST_F(Camera_Test, OcclusionSwitchNeedsAuthorisation)
{
    camera.SetOcclusionTest(true);
    EXPECT_TRUE(camera.IsOcclusionTestOn());
    // Withdrawn permission makes a later request to switch on leave the test off. The flag is
    // static and is granted again at the end.
    Camera_Class::AutorizeOcclusionUsage(false);
    camera.SetOcclusionTest(true);
    EXPECT_FALSE(camera.IsOcclusionTestOn());
    Camera_Class::AutorizeOcclusionUsage(true);
}

TEST_F(Camera_Test, ClippingDistanceRebuildsWithoutFlippingTheScale)
{
    const float xs = camera.Xscale;
    camera.Set_Clipping(300);
    EXPECT_FLOAT_EQ(camera.Get_Max_Depth(), -300.0f);
    // The scale is already negative; a rebuild that negated it again would mirror the picture.
    EXPECT_EQ(camera.Xscale, xs);
    EXPECT_NEAR(camera.Frustrum_Corners[4].z, -300.0, 1e-9);
    // Distances below 100 are raised to 100, so the sphere at 150 now lies beyond the far plane.
    camera.Set_Clipping(50);
    EXPECT_FLOAT_EQ(camera.Get_Max_Depth(), -100.0f);
    SPHERE s = sphere(0, 0, -150, 1);
    EXPECT_EQ(camera.Sphere_Test(s), -1);
}

TEST_F(Camera_Test, ZoomKeepsTheViewportInPlace)
{
    camera.Set_Viewport(100, 100, 500, 400);
    const float xscale = camera.Xscale;
    // Doubles the scale but has to reapply the current viewport, not fall back to the full screen.
    camera.Set_Zoom(2.0f);
    EXPECT_EQ(camera.Xadd, 100);
    EXPECT_EQ(camera.Yadd, 100);
    EXPECT_FLOAT_EQ(camera.Vp_x1, 400.55f);
    EXPECT_FLOAT_EQ(camera.Xscale, 2.0f * xscale);
    camera.Set_Clipping_Rect(100, 50, 600, 400);
    // The same with a clipping rectangle in force: the zoom must reapply it as one, with mode 0,
    // and not turn it into a viewport.
    camera.Set_Zoom(1.0f);
    EXPECT_EQ(camera.Viewport_Mode, 0);
    EXPECT_FLOAT_EQ(camera.Vp_x0, 100.0f);
    EXPECT_FLOAT_EQ(camera.Vp_x1, 600.55f);
}

TEST_F(Camera_Test, ZoomIsClampedAndPolyCountIsReadOnce)
{
    // Zoom is held between 0.5 and 16.
    camera.Set_Zoom(40.0f);
    EXPECT_FLOAT_EQ(camera.Get_Zoom(), 16.0f);
    camera.Set_Zoom(0.1f);
    EXPECT_FLOAT_EQ(camera.Get_Zoom(), 0.5f);
    camera.Poly_Count = 42;
    // Reading the count also resets it, so a second reader in the same frame sees 0.
    EXPECT_EQ(camera.Get_Poly_Count(), 42);
    EXPECT_EQ(camera.Get_Poly_Count(), 0);
}
