// The terrain drawn under OpenGL and read back by pixels: a ridge lit from
// one side is darker on its shaded side, water covers a basin, fog thickens
// towards the far plane, and a terrain of mixed levels of detail written by
// our writer shows no background through the seams between its clusters.
// A tower whose foot stands behind a crest still shows its top above it.
#include "models/hierobj.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"
#include "tests/support/sdl_video_session.h"
#include "tools/lib/terrain_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unistd.h>

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;
// The background: a colour no lit ground takes.
const unsigned char SKY[3] = {255, 0, 255};
namespace tf = terrain_file;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
    bool Is_Sky() const { return r > 200 && g < 60 && b > 200; }
};

class Terrain_Draw_Test : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 1000.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Water_Initialize();
        saved = Terrain;
        Terrain = &terrain;
        terrain.DefaultMap(false);
        // Light from the west (-x) and above.
        Vector_3D_Class sun(-0.8, 0.6, 0.0);
        Camera->Set_Directional_Light(0.25, 0.75, sun.x, sun.y, sun.z, 255, 255, 255);
    }

    void TearDown() override
    {
        Terrain = saved;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Look(const Vector_3D_Class &eye, const Vector_3D_Class &at)
    {
        Matrix_3D_Class frame(eye, eye - at, Vector_3D_Class(0, 1, 0));
        Camera->Set_Transform(frame);
    }

    void Frame()
    {
        Device->BlitFill(SKY[0], SKY[1], SKY[2]);
        Camera->Begin_Scene();
        Matrix_3D_Class placed;
        terrain.Submit_Geometry(placed, *Camera);
        Camera->End_Scene();
    }

    void Screen_Of(const Vector_3D_Class &world, int &x, int &y)
    {
        Vector_3D_Class p;
        Camera->Get_Transform().Vector_Transform(&p, &world, 1);
        const double w = 1.0 / p.z;
        x = static_cast<int>(Camera->Xcenter - w * Camera->Xscale * p.x);
        y = static_cast<int>(Camera->Ycenter - w * Camera->Yscale * p.y);
    }

    std::vector<unsigned char> Screen()
    {
        std::vector<unsigned char> rgb(W * H * 3);
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    Rgb Pixel_At(const Vector_3D_Class &world)
    {
        int x, y;
        Screen_Of(world, x, y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << ", " << y;
        return Pixel(x, y);
    }

    // Gives the cluster at (row, column) the surface at `level`, with each
    // sample's normal indexed into the terrain's table.
    void Shape(int row, int column, int level, const std::function<double(double, double)> &f)
    {
        auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[row * ZONE_CLUSTER_SIDE + column]);
        while (c.GetSubdivision() < level)
            c.Subdivide(0);
        for (int r = 0; r < c.rowCount; ++r)
            for (int k = 0; k < c.columnCount; ++k) {
                const double x = c.xMin + k * c.increment, z = c.zMin + r * c.increment;
                c.heights[r * c.columnCount + k] = static_cast<uint16_t>(std::lround(f(x, z) * 100));
                const double gx = (f(x + 0.5, z) - f(x - 0.5, z)), gz = (f(x, z + 0.5) - f(x, z - 0.5));
                c.attributes[r * c.columnCount + k] = static_cast<uint16_t>(tf::Normal_Index(-gx, 1, -gz));
            }
        c.ComputeBBox();
    }

    void Use_Hemisphere_Normals()
    {
        const auto normals = tf::Hemisphere_Normals();
        terrain.normalCount = static_cast<int>(normals.size());
        for (size_t i = 0; i < normals.size(); ++i)
            for (int k = 0; k < 3; ++k)
                terrain.normals[i][k] = normals[i][k];
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    CTerrain terrain;
    CTerrain *saved = nullptr;
};

// A ridge along z at x = 1040: rising 1 in 2 from the west, falling on the east.
double Ridge(double x, double)
{
    return 10.0 + std::max(0.0, 16.0 - std::fabs(x - 1040) * 0.5);
}

}  // namespace

TEST_F(Terrain_Draw_Test, LitSlopeIsDarkerOnItsShadedSide)
{
    Use_Hemisphere_Normals();
    for (int row = 30; row <= 34; ++row)
        for (int column = 31; column <= 33; ++column)
            Shape(row, column, 3, Ridge);
    Look(Vector_3D_Class(1040, 40, 980), Vector_3D_Class(1040, 18, 1040));
    Frame();
    const Rgb west = Pixel_At(Vector_3D_Class(1030, Ridge(1030, 0), 1040));
    const Rgb east = Pixel_At(Vector_3D_Class(1050, Ridge(1050, 0), 1040));
    EXPECT_FALSE(west.Is_Sky());
    EXPECT_FALSE(east.Is_Sky());
    EXPECT_GT(west.Sum(), east.Sum() + 120) << west.Sum() << " " << east.Sum();
}

// A crest 20 m high 50 m ahead of a viewer standing 5 m above the plain,
// and a tower 100 m tall on the plain 300 m away: the crest hides its foot
// and the clusters round it, not the top 60 m of it. Before the tower
// stands there, the same spot shows the sky.
TEST_F(Terrain_Draw_Test, ATowerBehindACrestShowsItsTop)
{
    Use_Hemisphere_Normals();
    const auto crest = [](double, double z) {
        return 10.0 + 10.0 * std::clamp(1.0 - std::fabs(z - 1008) / 12.0, 0.0, 1.0);
    };
    for (int column = 28; column <= 36; ++column)
        Shape(31, column, 3, crest);
    terrain.ComputeBBox();
    const Vector_3D_Class eye(1040, 15, 960), top(1040, 95, 1300), foot(1040, 15, 1300);
    Look(eye, Vector_3D_Class(1040, 25, 1100));
    Frame();
    EXPECT_TRUE(Pixel_At(top).Is_Sky()) << "no tower yet";
    EXPECT_FALSE(Pixel_At(foot).Is_Sky()) << "the crest";

    FACE_MATERIAL *stone = model_fixture::Make_Material("tower", 1.0f, 0.55f, 0.1f);
    SINGLE_MESH_GEOMETRY *block = model_fixture::Make_Block("tower", 6.0f, 50.0f, 6.0f, stone);
    stone->Release();
    Hierarchy_Object_Class *tower = new Hierarchy_Object_Class("tower");
    tower->Attach_Geometry(block, 1);
    block->Release();
    tower->Transform = Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(1040, 60, 1300));
    tower->Set_bSphere();
    terrain.AddToCollisionList(tower, false, true, true);   // the list keeps the reference
    terrain.ComputeBBox();
    Frame();
    EXPECT_FALSE(Pixel_At(top).Is_Sky()) << "the tower's top over the crest";
}

TEST_F(Terrain_Draw_Test, WaterCoversTheBasin)
{
    Use_Hemisphere_Normals();
    const auto basin = [](double x, double z) {
        const double r2 = ((x - 1040) * (x - 1040) + (z - 1040) * (z - 1040)) / (40.0 * 40.0);
        return r2 < 1 ? 10.0 - 6.0 * (1 - r2) : 10.0;
    };
    for (int row = 31; row <= 33; ++row)
        for (int column = 31; column <= 33; ++column)
            Shape(row, column, 3, basin);
    Look(Vector_3D_Class(1040, 60, 980), Vector_3D_Class(1040, 5, 1040));
    const Vector_3D_Class bottom(1040, 4, 1040), shore(1040, 10, 1090);
    Frame();
    const Rgb dry = Pixel_At(bottom), dry_shore = Pixel_At(shore);
    // The basin's clusters have water (ground below the 9 m level).
    for (int row = 31; row <= 33; ++row)
        for (int column = 31; column <= 33; ++column)
            terrain.zone->clusters[row * ZONE_CLUSTER_SIDE + column]->hasWater = 1;
    SetWaterAlpha(200);
    Frame();
    const Rgb wet = Pixel_At(bottom), wet_shore = Pixel_At(shore);
    // The translucent water square (white, untextured here) brightens the
    // basin's floor; the shore above the water keeps its colour.
    EXPECT_GT(wet.Sum(), dry.Sum() + 90) << wet.Sum() << " " << dry.Sum();
    EXPECT_NEAR(wet_shore.Sum(), dry_shore.Sum(), 12);
}

TEST_F(Terrain_Draw_Test, FogThickensTowardsTheFarPlane)
{
    Use_Hemisphere_Normals();
    // A camera made while the configuration asks for OpenGL fog.
    vesk_insertconfig("fog", "1");
    Camera->Release();
    Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 1000.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
    static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
    vesk_insertconfig("fog", "0");
    Camera->Set_Directional_Light(0.25, 0.75, -0.8, 0.6, 0.0, 255, 255, 255);
    FOG fog{};
    fog.Fog_Min = 50;
    fog.Fog_Max = 600;
    fog.Fog_Intensity = 1;
    fog.Fog_Red = fog.Fog_Green = fog.Fog_Blue = 255;
    fog.Fog_Alpha = 255;
    Camera->SetFog(&fog);
    // A flat plain: the ground colour near the eye, fog colour far away.
    Look(Vector_3D_Class(2000, 30, 2000), Vector_3D_Class(2000, 10, 2100));
    Frame();
    const Rgb near = Pixel_At(Vector_3D_Class(2000, 10, 2060));
    const Rgb far = Pixel_At(Vector_3D_Class(2000, 10, 2900));
    EXPECT_FALSE(near.Is_Sky());
    EXPECT_GT(far.Sum(), near.Sum() + 150) << far.Sum() << " " << near.Sum();
    EXPECT_GT(far.r, 200);
    EXPECT_GT(far.g, 200);
}

namespace {

// Rough hills over a square of clusters at levels 1 to 4, flat around.
double Hills(double x, double z)
{
    const double d = std::max(std::fabs(x - 1056), std::fabs(z - 1056));
    const double w = d < 160 ? 1.0 : d < 192 ? (192 - d) / 32 : 0.0;
    return 20.0 + w * (8.0 * std::sin(x * 0.09) * std::cos(z * 0.07) + 5.0 * std::sin(x * 0.31 + z * 0.23));
}

tf::Terrain Hill_Terrain(bool stitched)
{
    tf::Terrain t;
    std::vector<int> levels(tf::CLUSTER_COUNT, 0);
    for (int r = 26; r <= 39; ++r)
        for (int c = 26; c <= 39; ++c)
            levels[r * 128 + c] = 1 + (r * 7 + c * 3) % 4;
    tf::Balance_Levels(levels);
    for (int i = 0; i < tf::CLUSTER_COUNT; ++i)
        tf::Sample_Cluster(t, i, levels[i], Hills);
    tf::Set_Normals(t, Hills);
    if (stitched)
        tf::Stitch_Levels(t);
    return t;
}

}  // namespace

TEST_F(Terrain_Draw_Test, NeighbouringLevelsOfDetailMeetWithoutCracks)
{
    Temp_Dir dir;
    char saved_dir[4096];
    ASSERT_TRUE(getcwd(saved_dir, sizeof saved_dir));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The background pixels below the horizon, where the ground covers all.
    auto holes = [this](bool stitched) {
        EXPECT_TRUE(tf::Write_Plain("hills.lzm", tf::Terrain_Bytes(Hill_Terrain(stitched))));
        terrain.Set_Name("hills.lzb");
        EXPECT_TRUE(terrain.Load());
        int count = 0;
        const Vector_3D_Class views[][2] = {
            {{980, 45, 950}, {1060, 15, 1060}},
            {{1150, 35, 1100}, {1050, 20, 1040}},
            {{1056, 80, 1056}, {1040, 20, 1100}},
        };
        for (const auto &v : views) {
            Look(v[0], v[1]);
            Frame();
            const std::vector<unsigned char> rgb = Screen();
            // Rows of the lower half of the screen (the image is bottom-up).
            for (int y = 0; y < H / 2; ++y)
                for (int x = 0; x < W; ++x) {
                    const unsigned char *p = &rgb[(y * W + x) * 3];
                    count += p[0] > 200 && p[1] < 60 && p[2] > 200;
                }
        }
        return count;
    };
    const int stitched = holes(true);
    EXPECT_EQ(stitched, 0);
    // The same terrain without its tile shapes and stitched edges shows the
    // background through the seams: the check sees cracks when they exist.
    const int raw = holes(false);
    EXPECT_GT(raw, 0);
    EXPECT_EQ(chdir(saved_dir), 0);
}
