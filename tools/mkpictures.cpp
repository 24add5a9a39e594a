// mkpictures: the pictures and movies the front end shows, drawn by the
// engine.
//
//   mkpictures CATALOGUE_DIR DATA_DIR OUT_DIR
//     OUT_DIR/<picture>.ppm for every chassis of the catalogue: its model
//     (DATA_DIR/objects/<file>.m, textures from DATA_DIR/textures) with the
//     weapons of its first stock variant on their hard points, seen from
//     ahead and to its right, a little from above, lit by a sun over the
//     viewer's shoulder, on a dark hangar wall with a floor grid: 200 by 150
//     pixels, binary pixmap ("P6"), named after the chassis's picture
//     without its extension. Each picture is drawn at twice its size and
//     halved, which smooths its edges. mt7art packs the pictures into the
//     front end's image archives.
//
//   mkpictures --movies DATA_DIR FLIGHTS OUT_DIR
//     OUT_DIR/<movie> for every flight of the FLIGHTS file: the world's
//     mission run by the simulation as the game runs it, its units asleep,
//     while a path camera flies in a straight line over it looking at the
//     player's gear; each frame is read back from the window and the movie
//     written as MPEG-1 pictures of full pixels. A flight line:
//       MOVIE WORLD WIDTH HEIGHT PICTURES FROM_X FROM_Y FROM_Z TO_X TO_Y TO_Z
//     ("#" starts a comment line). A movie smaller than the window is cut
//     from its middle at the largest whole multiple of its size that fits
//     and shrunk by that factor.
//
// The engine draws into the simulation's window, so the tool needs a
// display (a virtual one will do).
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "gameobjs/engine_links.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/sim_video.h"
#include "gameobjs/world/world.h"
#include "math3d/animatn.h"
#include "models/hierobj.h"
#include "models/texture.h"
#include "render/mesh.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/views.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/mpeg1_writer.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"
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

// The window's last frame into `window` (kept from call to call, so that a
// movie's frames need no new room each): RGB, rows from the window's foot
// up, as OpenGL reads them.
void Read_Window(OpenGLDevice &device, std::vector<uint8_t> *window)
{
    window->resize(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
    OpenGLDevice::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    OpenGLDevice::glReadBuffer(device.Presented_Buffer());
    OpenGLDevice::glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, window->data());
}

// A picture of `width` by `height` (rows from the top) cut from the middle
// of the window Read_Window read, each pixel the mean of its `factor` x
// `factor` block; with `hangar`, pixels of the wall's colour count as the
// hangar backdrop's.
std::vector<uint8_t> Cut_Out(const std::vector<uint8_t> &window, int width, int height, int factor, bool hangar)
{
    const int left = (WINDOW_WIDTH - width * factor) / 2;
    const int top = (WINDOW_HEIGHT - height * factor) / 2;
    std::vector<uint8_t> picture(size_t(width) * height * 3);
    uint8_t *out = picture.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char wall[3];
            if (hangar)
                Backdrop(x, y, wall);
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const int row = WINDOW_HEIGHT - 1 - (top + y * factor + dy);
                const uint8_t *p = window.data() + (size_t(row) * WINDOW_WIDTH + left + x * factor) * 3;
                for (int dx = 0; dx < factor; ++dx, p += 3) {
                    bool isWall = hangar;
                    for (int c = 0; c < 3; ++c)
                        isWall = isWall && std::abs(p[c] - WALL[c]) <= WALL_TOLERANCE;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += isWall ? wall[c] : p[c];
                }
            }
            for (int c = 0; c < 3; ++c)
                *out++ = static_cast<uint8_t>(sum[c] / (factor * factor));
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

// A model file read into a part tree of its own (named `name`): its root
// part, or null, with a message, when the file is no model. `mesh` keeps
// the geometry the tree draws, for Delete_DirectX_Mesh once the tree is
// released.
Hierarchy_Object_Class *Read_Model(const std::string &model, const char *name, HIERARCHY_MESH_GEOMETRY **mesh)
{
    std::vector<uint8_t> image;
    *mesh = Read_File(model, &image) ? Read_Binary_Mesh_Image(image.data(), image.size()) : nullptr;
    if (!*mesh) {
        fprintf(stderr, "mkpictures: %s is not a model\n", model.c_str());
        return nullptr;
    }
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class(name);
    root->Add_Object(*mesh);
    return root;
}

// Draws the model of `objects`/`file`.m with its weapons, framed by its
// bounding sphere, and writes its picture to `out`.
bool Draw_Model(OpenGLDevice &device, Camera_Class &camera, const std::string &model,
                const std::vector<Cat_Shown_Weapon> &weapons, const std::string &out)
{
    std::vector<HIERARCHY_MESH_GEOMETRY *> meshes(1 + weapons.size(), nullptr);
    Hierarchy_Object_Class *root = Read_Model(model, "picture", &meshes[0]);
    bool hung = root != nullptr;
    for (size_t i = 0; hung && i < weapons.size(); ++i) {
        Hierarchy_Object_Class *part = root->Find_Object(weapons[i].hard_point.c_str());
        Hierarchy_Object_Class *weapon =
            part ? Read_Model("objects/" + weapons[i].file + ".m", "weapon", &meshes[i + 1]) : nullptr;
        if (!part)
            fprintf(stderr, "mkpictures: %s has no part %s\n", model.c_str(), weapons[i].hard_point.c_str());
        hung = weapon != nullptr;
        if (weapon) {
            // The tree takes its own reference.
            Part_Hang_Under(part, weapon);
            weapon->Release();
        }
    }
    if (!hung) {
        if (root)
            root->Release();
        for (HIERARCHY_MESH_GEOMETRY *mesh : meshes)
            if (mesh)
                Delete_DirectX_Mesh(mesh);
        return false;
    }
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
    std::vector<uint8_t> window;
    Read_Window(device, &window);
    const bool written = Write_Pixmap(out, Cut_Out(window, PICTURE_WIDTH, PICTURE_HEIGHT, OVERSAMPLE, true));
    root->Release();
    for (HIERARCHY_MESH_GEOMETRY *mesh : meshes)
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

// ---- Movies --------------------------------------------------------------

// A movie's flight: the camera goes in a straight line from `from` to `to`
// over the world's mission, looking at the player's gear.
struct Flight {
    std::string movie, world;
    int width = 0, height = 0, pictures = 0;
    Vec from{}, to{};
};

// The simulation's frames while a movie is made: warm-up frames of a
// longer step first, so that the mission's opening fade has passed and the
// units stand, then one frame a picture at the movie's rate.
constexpr int WARM_UP_FRAMES = 6;
constexpr double WARM_UP_STEP = 0.2;
constexpr double PICTURE_STEP = 0.04;   // 25 pictures a second
constexpr mpeg1::PictureRate PICTURE_RATE = mpeg1::kRate25;
constexpr int MOST_PICTURES = 750;
// The path view that looks at an object while its camera flies.
constexpr int LOOKING_PATH_VIEW = 2;   // view type 4
constexpr int PATH_END_MARGIN = 3;
// The simulation's draws are seeded: a movie comes out the same each build.
constexpr char MOVIE_SEED[] = "43";

// A name of the data tree or of the output folder: letters, digits, "_",
// "-" and ".", not starting with "." or "-" (no folder, no option).
bool Plain_Name(const std::string &name)
{
    if (name.empty() || name[0] == '.' || name[0] == '-')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

// The flights of the file; false, with a message naming the line, on one
// that is not a flight.
bool Read_Flights(const std::string &path, std::vector<Flight> *out)
{
    FILE *file = fopen(path.c_str(), "r");
    if (!file) {
        fprintf(stderr, "mkpictures: cannot open %s\n", path.c_str());
        return false;
    }
    char line[512];
    bool ok = true;
    for (int number = 1; ok && fgets(line, sizeof line, file); ++number) {
        char movie[64] = "", world[64] = "";
        Flight f;
        const size_t used = strspn(line, " \t\r\n");
        if (line[used] == '#' || line[used] == '\0')
            continue;
        const int got = sscanf(line, "%63s %63s %d %d %d %lf %lf %lf %lf %lf %lf", movie, world, &f.width, &f.height,
                               &f.pictures, &f.from.x, &f.from.y, &f.from.z, &f.to.x, &f.to.y, &f.to.z);
        f.movie = movie;
        f.world = world;
        ok = got == 11 && Plain_Name(f.movie) && Plain_Name(f.world) && f.width > 0 && f.height > 0 &&
             f.width % mpeg1::kMacroblockSize == 0 && f.height % mpeg1::kMacroblockSize == 0 &&
             f.width <= WINDOW_WIDTH && f.height <= WINDOW_HEIGHT && f.pictures > 0 && f.pictures <= MOST_PICTURES &&
             std::hypot(f.to.x - f.from.x, f.to.z - f.from.z) > 1.0;
        if (!ok)
            fprintf(stderr,
                    "mkpictures: %s:%d: not MOVIE WORLD WIDTH HEIGHT PICTURES FROM_X FROM_Y FROM_Z TO_X TO_Y TO_Z "
                    "(sizes multiples of 16 within %d by %d, 1 to %d pictures, a flight across the ground)\n",
                    path.c_str(), number, WINDOW_WIDTH, WINDOW_HEIGHT, MOST_PICTURES);
        else
            out->push_back(f);
    }
    fclose(file);
    return ok;
}

// The movie being made: the simulation's clock calls in at the start of
// every frame, when the frame before it stands in the window.
struct Recording {
    const Flight *flight = nullptr;
    int32_t lastFrame = 0;
    int frames = 0;   // frames begun
    bool flying = false;
    std::vector<uint8_t> window;
    std::vector<std::vector<uint8_t>> pictures;
};
Recording *Active = nullptr;

// The camera's path: a key at each end of the flight, played so that it
// takes one frame a picture.
bool Start_Flight(const Flight &f)
{
    auto *view = World ? dynamic_cast<Follow_Path_Class *>(World->GetPathView(LOOKING_PATH_VIEW)) : nullptr;
    Entity_Class *gear = World ? World->GetUserEntity() : nullptr;
    if (!view || !gear)
        return false;
    // The view lets go of the camera a step or two before the path's end:
    // the path runs a few frames past the last picture.
    const int32_t frames = f.pictures + PATH_END_MARGIN;
    ROTATION_KEY_FRAME turns[2] = {{0, 1, 0, 0, 0}, {frames, 1, 0, 0, 0}};
    TRANSLATION_KEY_FRAME keys[2] = {{0, float(f.from.x), float(f.from.y), float(f.from.z)},
                                     {frames, float(f.to.x), float(f.to.y), float(f.to.z)}};
    static char name[] = "flight";
    ANIMATION_DATA *path = new ANIMATION_DATA(name, 2, turns, 2, keys, false, 1, 1, 1);
    // The view's speed is along the ground, per second.
    const Vector_3D_Class step = path->Meters_Per_Frame;
    const float speed = static_cast<float>(std::hypot(step.x, step.z) / PICTURE_STEP);
    view->Set_Path(speed, path, 0.0f, nullptr, gear, -1, -1, 0.0f);
    path->Release();
    World->Change_View(VIEW_PATH_FIRST + LOOKING_PATH_VIEW);
    return true;
}

// The clock the simulation's timer reads: the host's, and at each new
// frame a step of the recording.
DWORD Recording_Clock()
{
    Recording *r = Active;
    if (!r || !World || !World->GetMainCamera() || Timer.Get_Frame_Count() == r->lastFrame)
        return timeGetTime();
    r->lastFrame = Timer.Get_Frame_Count();
    const int frame = r->frames++;
    if (frame < WARM_UP_FRAMES) {
        Timer.Set_Time_Mode(WARM_UP_STEP);
    } else if (frame == WARM_UP_FRAMES) {
        Timer.Set_Time_Mode(PICTURE_STEP);
        r->flying = Start_Flight(*r->flight);
        if (!r->flying)
            TerminateSimulation();
    } else if (r->flying) {
        const Flight &f = *r->flight;
        const int factor = std::min(WINDOW_WIDTH / f.width, WINDOW_HEIGHT / f.height);
        Read_Window(*oglDevice, &r->window);
        r->pictures.push_back(Cut_Out(r->window, f.width, f.height, factor, false));
        if (static_cast<int>(r->pictures.size()) == f.pictures)
            TerminateSimulation();
    }
    return timeGetTime();
}

// The movie of the frames (which it takes over).
bool Write_Movie(const Flight &f, std::vector<std::vector<uint8_t>> &frames, const std::string &path)
{
    mpeg1::StreamSpec spec;
    spec.width = f.width;
    spec.height = f.height;
    spec.rate = PICTURE_RATE;
    std::vector<mpeg1::Picture> pictures;
    for (std::vector<uint8_t> &rgb : frames)
        pictures.push_back(mpeg1::PixelPicture(spec, std::move(rgb)));
    // A decoder shows a picture when the next one begins: the last is given twice.
    pictures.push_back(pictures.back());
    const std::vector<uint8_t> stream = mpeg1::WriteStream(spec, pictures);
    FILE *file = stream.empty() ? nullptr : fopen(path.c_str(), "wb");
    const bool ok = file && fwrite(stream.data(), 1, stream.size(), file) == stream.size();
    if (file && fclose(file) != 0)
        return false;
    return ok;
}

// One movie: the world's mission run as the game runs it, its units asleep
// and the sound off, on the recording clock.
bool Make_Movie(const Flight &f, const std::string &out)
{
    Recording recording;
    recording.flight = &f;
    recording.lastFrame = Timer.Get_Frame_Count();
    Active = &recording;
    vesk_insertconfig(SIM_STEP_SETTING, std::to_string(PICTURE_STEP).c_str());
    vesk_insertconfig(SIM_SEED_SETTING, MOVIE_SEED);
    vesk_insertconfig(SIM_AI_SETTING, "0");
    // A bound on the run should the flight never end it.
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(WARM_UP_FRAMES + f.pictures + 2).c_str());
    Timers_Set_Clock(Recording_Clock);
    std::string line = f.world;
    const int result = sim_main(&line[0], nullptr);
    Timers_Set_Clock(nullptr);
    Active = nullptr;
    if (result != 1 || static_cast<int>(recording.pictures.size()) != f.pictures) {
        fprintf(stderr, "mkpictures: %s: the mission of %s gave %d of %d pictures\n", f.movie.c_str(), f.world.c_str(),
                static_cast<int>(recording.pictures.size()), f.pictures);
        return false;
    }
    if (!Write_Movie(f, recording.pictures, out + "/" + f.movie)) {
        fprintf(stderr, "mkpictures: %s/%s could not be written\n", out.c_str(), f.movie.c_str());
        return false;
    }
    return true;
}

// The preference folder the engine makes at start and the simulation writes
// its log into, in a home of the tool's own, with the key bindings a first
// start gets; removed after. A build touches nothing outside its own tree,
// the building user's home included.
class Scratch_Home {
public:
    Scratch_Home()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mkpictures.XXXXXX";
        if (const char *made = mkdtemp(&pattern[0]))
            Path = made;
    }
    ~Scratch_Home()
    {
        std::error_code ignored;
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    Scratch_Home(const Scratch_Home &) = delete;
    Scratch_Home &operator=(const Scratch_Home &) = delete;
    // HOME set to it; false when it could not be made.
    bool Enter()
    {
        std::error_code error;
        const std::filesystem::path prefs = std::filesystem::path(Path) / ".vesk" / "mt7";
        if (Path.empty() || !std::filesystem::create_directories(prefs, error))
            return false;
        std::filesystem::copy_file("bindings.def", prefs / "bindings.def", error);
        return setenv("HOME", Path.c_str(), 1) == 0;
    }

private:
    std::string Path;
};

int Movies(const std::string &data, const std::string &flights, const std::string &out)
{
    std::vector<Flight> list;
    if (!Read_Flights(flights, &list))
        return 1;
    // The simulation opens its files from the data tree.
    if (chdir(data.c_str()) != 0) {
        fprintf(stderr, "mkpictures: no folder %s\n", data.c_str());
        return 1;
    }
    Scratch_Home home;
    if (!home.Enter()) {
        fprintf(stderr, "mkpictures: no scratch home folder\n");
        return 1;
    }
    vesk_setgamename("mt7");
    vesk_initpaths("mkpictures");
    vesk_insertconfig("windowed", "1");
    vesk_insertconfig("nograb", "1");
    vesk_insertconfig("nosound", "1");
    for (const Flight &f : list)
        if (!Make_Movie(f, out))
            return 1;
    printf("mkpictures: %d movies\n", static_cast<int>(list.size()));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--movies")
        return Movies(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        fprintf(stderr, "usage: mkpictures CATALOGUE_DIR DATA_DIR OUT_DIR\n"
                        "       mkpictures --movies DATA_DIR FLIGHTS OUT_DIR\n");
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
    Scratch_Home home;
    if (!home.Enter()) {
        fprintf(stderr, "mkpictures: no scratch home folder\n");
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
        std::vector<Cat_Shown_Weapon> weapons;
        ok = Cat_Shown_Weapons(catalogue, c, &weapons, &error);
        if (!ok)
            fprintf(stderr, "mkpictures: %s\n", error.c_str());
        ok = ok &&
             Draw_Model(*device, *camera, "objects/" + c.file + ".m", weapons, out + "/" + Stem(c.picture) + ".ppm");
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
