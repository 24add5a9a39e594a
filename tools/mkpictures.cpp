// mkpictures CATALOGUE_DIR DATA_DIR OUT_DIR: the chassis pictures the front
// end's screens show, drawn by the engine from each chassis's own model.
//   OUT_DIR/<picture>.ppm   for every chassis of the catalogue, its model
//                           (DATA_DIR/objects/<file>.m, textures from
//                           DATA_DIR/textures) seen from ahead and to its
//                           right, a little from above, lit by a sun over
//                           the viewer's shoulder, on a dark hangar wall
//                           with a floor grid: 200 by 150 pixels, binary
//                           pixmap ("P6"), named after the chassis's
//                           picture without its extension
// The engine draws into the simulation's window, so the tool needs a
// display (a virtual one will do); each picture is drawn at twice its size
// and halved, which smooths its edges. mt7art packs the pictures into the
// front end's image archives.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "gameobjs/engine_links.h"
#include "models/hierobj.h"
#include "models/texture.h"
#include "render/opengl_camera.h"
#include "render/mesh.h"
#include "render/opengl_device.h"
#include "tools/lib/catalogue.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

namespace {

constexpr VIDEO_RESOLUTION WINDOW_MODE = 7;   // 640 x 480 x 32
constexpr int WINDOW_WIDTH = 640, WINDOW_HEIGHT = 480;
constexpr int PICTURE_WIDTH = 200, PICTURE_HEIGHT = 150, OVERSAMPLE = 2;
constexpr float NEAR_DISTANCE = 0.5f, FAR_DISTANCE = 500.0f, FIELD_OF_VIEW = 1.5707964f;
// The wall colour the window is cleared to (a magenta no lit model shows);
// every pixel still of it after drawing, give or take the clear's rounding,
// is wall, painted over with the hangar's backdrop.
constexpr unsigned char WALL[3] = {255, 0, 255};
constexpr int WALL_TOLERANCE = 3;
// Where the viewer stands, from the model's centre (the model faces -z),
// and how far, in radii of its bounding sphere.
constexpr double VIEW_X = 0.62, VIEW_Y = 0.32, VIEW_Z = -0.72, VIEW_RADII = 1.9;
constexpr double SUN_AMBIENT = 0.38, SUN_DIFFUSE = 0.75;

struct Vec {
    double x, y, z;
};

Vec Normalised(Vec v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The camera's frame: rows right, up and back (from the target towards the
// eye, the camera looking down its -z), placed at the eye.
Matrix_3D_Class Looking_At(Vec eye, Vec target)
{
    const Vec back = Normalised({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    const Vec right = Normalised(Cross({0, 1, 0}, back));
    const Vec up = Cross(back, right);
    Matrix_3D_Class m;
    const Vec rows[3] = {right, up, back};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    m.p[0] = eye.x;
    m.p[1] = eye.y;
    m.p[2] = eye.z;
    return m;
}

// The hangar behind the model: a dark wall shading to a lit floor line,
// with a faint grid on the floor.
void Backdrop(int x, int y, unsigned char *rgb)
{
    const double t = double(y) / (PICTURE_HEIGHT - 1);
    const double floor = 0.72;
    double r, g, b;
    if (t < floor) {
        r = 28 + 26 * t;
        g = 34 + 30 * t;
        b = 44 + 34 * t;
    } else {
        const double u = (t - floor) / (1 - floor);
        r = 62 - 26 * u;
        g = 66 - 24 * u;
        b = 70 - 20 * u;
        // Grid lines running away from the viewer and across.
        const double depth = 1.0 / (0.15 + u);
        const bool line = std::fmod((x - PICTURE_WIDTH / 2.0) / (14.0 * depth) + 100.0, 1.0) < 0.08 ||
                          std::fmod(depth * 2.0, 1.0) < 0.12;
        if (line) {
            r += 18;
            g += 20;
            b += 22;
        }
    }
    rgb[0] = static_cast<unsigned char>(std::min(255.0, r));
    rgb[1] = static_cast<unsigned char>(std::min(255.0, g));
    rgb[2] = static_cast<unsigned char>(std::min(255.0, b));
}

bool Read_File(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t block[65536];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        bytes->insert(bytes->end(), block, block + got);
    return fclose(file) == 0 && !bytes->empty();
}

// The window's last frame, rows from the top, RGB.
std::vector<uint8_t> Read_Window(OpenGLDevice &device)
{
    std::vector<uint8_t> bottomUp(WINDOW_WIDTH * WINDOW_HEIGHT * 3), rows(bottomUp.size());
    OpenGLDevice::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    OpenGLDevice::glReadBuffer(device.Presented_Buffer());
    OpenGLDevice::glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = WINDOW_WIDTH * 3;
    for (int y = 0; y < WINDOW_HEIGHT; ++y)
        std::copy_n(bottomUp.begin() + (WINDOW_HEIGHT - 1 - y) * row, row, rows.begin() + y * row);
    return rows;
}

// The picture from the middle of the window: each pixel the mean of its
// OVERSAMPLE x OVERSAMPLE block, the wall's pixels replaced by the
// backdrop's.
std::vector<uint8_t> Picture_From(const std::vector<uint8_t> &window)
{
    const int left = (WINDOW_WIDTH - PICTURE_WIDTH * OVERSAMPLE) / 2;
    const int top = (WINDOW_HEIGHT - PICTURE_HEIGHT * OVERSAMPLE) / 2;
    std::vector<uint8_t> picture;
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            unsigned char wall[3];
            Backdrop(x, y, wall);
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < OVERSAMPLE; ++dy)
                for (int dx = 0; dx < OVERSAMPLE; ++dx) {
                    const uint8_t *p =
                        &window[((top + y * OVERSAMPLE + dy) * WINDOW_WIDTH + left + x * OVERSAMPLE + dx) * 3];
                    bool isWall = true;
                    for (int c = 0; c < 3; ++c)
                        isWall = isWall && std::abs(p[c] - WALL[c]) <= WALL_TOLERANCE;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += isWall ? wall[c] : p[c];
                }
            for (int c = 0; c < 3; ++c)
                picture.push_back(static_cast<uint8_t>(sum[c] / (OVERSAMPLE * OVERSAMPLE)));
        }
    return picture;
}

bool Write_Pixmap(const std::string &path, const std::vector<uint8_t> &rgb)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fprintf(file, "P6\n%d %d\n255\n", PICTURE_WIDTH, PICTURE_HEIGHT) > 0 &&
                    fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return fclose(file) == 0 && ok;
}

// Draws the model of `objects`/`file`.m alone, framed by its bounding
// sphere, and writes its picture to `out`.
bool Draw_Model(OpenGLDevice &device, Camera_Class &camera, const std::string &model, const std::string &out)
{
    std::vector<uint8_t> image;
    HIERARCHY_MESH_GEOMETRY *mesh = Read_File(model, &image) ? Read_Binary_Mesh_Image(image.data(), image.size()) : nullptr;
    if (!mesh) {
        fprintf(stderr, "mkpictures: %s is not a model\n", model.c_str());
        return false;
    }
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("picture");
    root->Add_Object(mesh);
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int count = root->Get_Linear_Array(parts);
    // The box round every part, in the model's frame.
    Vec low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (int i = 0; i < count; ++i) {
        SINGLE_MESH_GEOMETRY *g = parts[i]->Get_Geometry();
        if (!g)
            continue;
        const Matrix_3D_Class at = root->Find_Parent_Transform(parts[i], nullptr);
        for (int v = 0; v < g->Vertex_Count; ++v) {
            const Vector_3D_Class local(g->Vertex[v].x, g->Vertex[v].y, g->Vertex[v].z);
            Vector_3D_Class p;
            at.Vector_Transform(&p, &local, 1);
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    const Vec centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const double radius = 0.5 * std::sqrt((high.x - low.x) * (high.x - low.x) + (high.y - low.y) * (high.y - low.y) +
                                          (high.z - low.z) * (high.z - low.z));
    const Vec view = Normalised({VIEW_X, VIEW_Y, VIEW_Z});
    const double distance = VIEW_RADII * radius;
    Matrix_3D_Class eye = Looking_At({centre.x + view.x * distance, centre.y + view.y * distance,
                                      centre.z + view.z * distance},
                                     centre);
    // The sun from over the viewer's right shoulder.
    const Vec sun = Normalised({view.x + 0.5, view.y + 0.6, view.z});
    device.BlitFill(WALL[0], WALL[1], WALL[2]);
    camera.Set_Directional_Light(SUN_AMBIENT, SUN_DIFFUSE, sun.x, sun.y, sun.z, 255, 250, 240);
    camera.Set_Transform(eye);
    camera.Begin_Scene();
    for (int i = 0; i < count; ++i) {
        Matrix_3D_Class world = root->Find_Parent_Transform(parts[i], nullptr);
        parts[i]->Submit_Display_Geometry(world, camera);
    }
    camera.End_Scene();
    const bool written = Write_Pixmap(out, Picture_From(Read_Window(device)));
    root->Release();
    Delete_DirectX_Mesh(mesh);
    if (!written)
        fprintf(stderr, "mkpictures: %s could not be written\n", out.c_str());
    return written;
}

// The picture's name without its extension ("warden.tga" -> "warden").
std::string Stem(const std::string &picture)
{
    const size_t dot = picture.rfind('.');
    return dot == std::string::npos ? picture : picture.substr(0, dot);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: mkpictures CATALOGUE_DIR DATA_DIR OUT_DIR\n");
        return 2;
    }
    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(argv[1], &catalogue, &error)) {
        fprintf(stderr, "mkpictures: %s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[3];
    // The models name their textures under the data tree's textures folder.
    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "mkpictures: no folder %s\n", argv[2]);
        return 1;
    }
    vesk_setgamename("mt7");
    vesk_initpaths(argv[0]);
    vesk_insertconfig("windowed", "1");
    vesk_insertconfig("nograb", "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "mkpictures: no display: %s\n", SDL_GetError());
        return 1;
    }
    OpenGLDevice *device = Create_Video_Device(true, WINDOW_MODE);
    if (!device) {
        fprintf(stderr, "mkpictures: could not open the OpenGL window\n");
        SDL_Quit();
        return 1;
    }
    init_rsqrt_table();
    Set_Path("");
    Install_Engine_Links();
    Texture_Cache = new Texture_Cache_Class;
    static char textures[] = "textures/";
    Texture_Cache->SetCachePath(textures);
    Camera_Class *camera =
        Create_Camera(device->Lock_Buffer(), NEAR_DISTANCE, FAR_DISTANCE, FIELD_OF_VIEW, 1.0f, 1.0f, 128, false);
    static_cast<OpenGLCamera *>(camera)->registerDevice(device);
    bool ok = true;
    int pictures = 0;
    for (const Cat_Chassis &c : catalogue.chassis) {
        if (c.picture.empty())
            continue;
        ok = Draw_Model(*device, *camera, "objects/" + c.file + ".m", out + "/" + Stem(c.picture) + ".ppm");
        if (!ok)
            break;
        ++pictures;
    }
    camera->Release();
    delete Texture_Cache;
    Texture_Cache = nullptr;
    device->Release();
    SDL_Quit();
    if (ok)
        printf("mkpictures: %d chassis pictures\n", pictures);
    return ok ? 0 : 1;
}
