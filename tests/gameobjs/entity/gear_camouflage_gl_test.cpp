// A gear in a network game wears its team's camouflage on its frame: the
// camouflage's first letter names the plate texture its parts load. Two
// gears of our data tree's chassis, one in each of two of our camouflages,
// drawn under OpenGL and read back, show different plates; each loaded the
// plate its letter names, and a gear without a camouflage keeps the plain one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "models/hierobj.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/log_capture.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/test_folders.h"
#include "util/mesh_cache.h"

namespace gear_camouflage_gl_test {

namespace {

const int W = 640, H = 480;
typedef OpenGLDevice GL;
// A chassis of our catalogue; its model and textures come from our tools.
const char CHASSIS_MODEL[] = "warden.m";

// The textured materials that the camouflage put over the parts of a tree.
void Worn(Hierarchy_Object_Class *part, std::vector<FACE_MATERIAL *> &worn)
{
    for (; part; part = part->Get_Sibling()) {
        if (part->Override_Material && part->Override_Material->Texture_Name[0])
            worn.push_back(part->Override_Material);
        Worn(part->Get_Child(), worn);
    }
}

// Every part drawn in its own colours, so that the plates' texels decide
// what the camera reads.
void Unlit(Hierarchy_Object_Class *part)
{
    for (; part; part = part->Get_Sibling()) {
        part->ApplyLight(false);
        Unlit(part->Get_Child());
    }
}

class Gear_Camouflage_Test : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, 7);
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        const std::string data = MT7_BUILD_DATA_DIR;
        Mesh_Cache = new Mesh_Cache_Class;
        Mesh_Cache->SetCachePath((data + "/objects/").c_str());
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath((data + "/textures/").c_str());
    }

    void TearDown() override
    {
        for (Hierarchy_Object_Class *gear : Gears)
            gear->Release();
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        delete Texture_Cache;
        Texture_Cache = nullptr;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    // The chassis's model wearing `camouflage` (none when empty), as the
    // world puts a shell's gear record on it.
    Hierarchy_Object_Class *Gear(const char *camouflage)
    {
        SIX_Mesh_Class *mesh = Mesh_Cache->Use_Item(CHASSIS_MODEL);
        EXPECT_TRUE(mesh && mesh->Mesh) << CHASSIS_MODEL;
        if (!mesh || !mesh->Mesh)
            return nullptr;
        Hierarchy_Object_Class *gear = new Hierarchy_Object_Class("gear");
        gear->Add_Object(mesh->Mesh);
        mesh->Release();
        gear->Set_bSphere();
        Unlit(gear);
        if (*camouflage)
            gear->ChangeMaterial(camouflage);
        Gears.push_back(gear);
        return gear;
    }

    // The gear drawn alone, its front filling the view, read back.
    std::vector<unsigned char> Drawn(Hierarchy_Object_Class *gear)
    {
        const Vector_3D_Class centre = gear->Get_Geometric_Center();
        const double radius = gear->Get_Radius(centre);
        Matrix_3D_Class eye(0.0, 0.0, 0.0, Vector_3D_Class(centre.x, centre.y, centre.z + 2.0 * radius));
        Camera->Set_Transform(eye);
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Matrix_3D_Class placed;
        gear->Submit_Geometry(placed, *Camera);
        Camera->End_Scene();
        std::vector<unsigned char> rgb(3 * W * H);
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    std::vector<Hierarchy_Object_Class *> Gears;
};

// The plate's pixels: those of the gear's frame parts, which are neither the
// black around the gear nor the plain white of its untextured parts.
std::vector<size_t> Plate_Pixels(const std::vector<unsigned char> &plain)
{
    std::vector<size_t> plate;
    for (size_t p = 0; p + 2 < plain.size(); p += 3) {
        const int sum = plain[p] + plain[p + 1] + plain[p + 2];
        if (sum > 0 && sum < 3 * 255)
            plate.push_back(p);
    }
    return plate;
}

// How many of the plate's pixels two pictures show apart by more than a shade.
long Apart(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, const std::vector<size_t> &plate)
{
    long n = 0;
    for (size_t p : plate)
        n += std::abs(a[p] - b[p]) + std::abs(a[p + 1] - b[p + 1]) + std::abs(a[p + 2] - b[p + 2]) > 24;
    return n;
}

// The mean of each channel over the plate's pixels.
std::vector<double> Mean(const std::vector<unsigned char> &picture, const std::vector<size_t> &plate)
{
    std::vector<double> mean(3, 0.0);
    for (size_t p : plate)
        for (int c = 0; c < 3; ++c)
            mean[c] += picture[p + c];
    for (double &m : mean)
        m /= plate.empty() ? 1 : plate.size();
    return mean;
}

}   // namespace

TEST_F(Gear_Camouflage_Test, EachCamouflageWearsThePlateItsLetterNames)
{
    Log_Capture log;
    struct Case {
        const char *camouflage, *plate;
    };
    const Case cases[] = {{"forest.tga", "mt7plafe.bmp"}, {"snow.tga", "mt7plase.bmp"}, {"", "mt7plate.bmp"}};
    std::vector<std::vector<unsigned char>> pictures;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.camouflage);
        Hierarchy_Object_Class *gear = Gear(c.camouflage);
        ASSERT_NE(gear, nullptr);
        std::vector<FACE_MATERIAL *> worn;
        Worn(gear, worn);
        EXPECT_EQ(worn.empty(), !*c.camouflage) << worn.size() << " parts wear a camouflage";
        pictures.push_back(Drawn(gear));
        // The texture the cache holds under the plate's name (read from the
        // file our tools made) is the one each part was given.
        Texture_Class *loaded = Texture_Cache->Find_Item(c.plate);
        ASSERT_NE(loaded, nullptr) << c.plate << " was never asked for";
        for (FACE_MATERIAL *material : worn) {
            EXPECT_STREQ(material->Texture_Name, c.plate);
            EXPECT_EQ(material->Texture, loaded);
        }
    }
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("mt7pla"), std::string::npos) << line;

    // Forest, snow and the plain plate are told apart over most of the
    // plate; forest shows green, snow brighter than forest.
    const std::vector<size_t> plate = Plate_Pixels(pictures[2]);
    ASSERT_GT(plate.size(), size_t(W * H / 200)) << "the gear's plates are in view";
    for (auto pair : {std::make_pair(0, 1), std::make_pair(0, 2), std::make_pair(1, 2)})
        EXPECT_GT(Apart(pictures[pair.first], pictures[pair.second], plate), long(plate.size() / 2))
            << cases[pair.first].plate << " against " << cases[pair.second].plate;
    const std::vector<double> forest = Mean(pictures[0], plate), snow = Mean(pictures[1], plate);
    EXPECT_GT(forest[1], forest[0]);
    EXPECT_GT(forest[1], forest[2]);
    EXPECT_GT(snow[0] + snow[1] + snow[2], 1.5 * (forest[0] + forest[1] + forest[2]));
}

}   // namespace gear_camouflage_gl_test
