// Missions flown through the simulation's entry point as `mt7 --simonly
// <world file>` does, in a window, on a clock of the test's that may press
// the player's screenshot key; the screenshots read back; and the demo
// world of the build's data tree with what the player's cockpit shows at
// its start.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_main.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/timers.h"

namespace sim_flight {

// A key the player presses, taken by the game's next frame.
inline void Press_Key(SDLKey sym)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = sym;
    SDL_PushEvent(&key);
}

// The player's screenshot key.
inline void Press_Print_Screen()
{
    Press_Key(static_cast<SDLKey>(316));
}

// Links every entry of the folder `from` into the folder `to`, but those
// named in `own`: each of them a real folder in `to` holding links to its
// entries, for the test to write its files into. So a test flies in a data
// tree of its own: tests that run side by side never write into the
// build's tree, nor take each other's files away.
inline void Link_Data_Tree(const std::string &from, const std::string &to, std::initializer_list<std::string> own)
{
    DIR *dir = opendir(from.c_str());
    ASSERT_NE(dir, nullptr) << from;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (std::find(own.begin(), own.end(), name) == own.end()) {
            EXPECT_EQ(symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()), 0) << name;
            continue;
        }
        ASSERT_EQ(mkdir((to + "/" + name).c_str(), 0700), 0) << name;
        Link_Data_Tree(from + "/" + name, to + "/" + name, {});
    }
    closedir(dir);
}

// The rounds a unit has left in all its weapons.
inline int Rounds_Left(Entity_Class *unit)
{
    int n = 0;
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = unit->GetWeapon(i))
            n += w->GetAmmoLeft();
    return n;
}

// A clock that moves 10 ms per reading; at the given reading it presses
// Print Screen, as the player would.
inline DWORD Fake_Now = 0;
inline int Readings = 0;
inline int Screenshot_At = -1;

inline DWORD Fake_Clock()
{
    if (++Readings == Screenshot_At)
        Press_Print_Screen();
    return Fake_Now += 10;
}

// One reading's turn of a played test: `act` moves the play on, and once
// its step reaches `done` or `timedOut` the mission ends at the next frame
// rather than running on to its frame limit, frames no check looks at.
template <class Play, class Step, class Act>
void Act_Then_End(Play &play, Act act, Step done, Step timedOut)
{
    const Step before = play.step;
    act(play);
    if (play.step != before && (play.step == done || play.step == timedOut))
        TerminateSimulation();
}

// Frames no check looks at need not be rasterised. Under the sanitizers
// Mesa's software renderer takes about half of a drawing test's processor
// time: for each batch of triangles it makes, clears and frees blocks too
// large for the sanitizer's allocator to keep, so every frame maps and
// unmaps memory. While frames go unseen the simulation's clears and
// triangle draws (all of them through glDrawElements, from client arrays)
// go nowhere; the rest of its frame, its own drawing code
// (culling, transforms, batching) included, runs as ever, and nothing it
// reads back from OpenGL (errors, state, textures) changes: the mission
// plays the same. The screenshot key pressed at a reading writes what the
// frame of the reading before drew, so a test shows at least that frame.
// Main thread only (from the test's clock); a device opened later fetches
// its own entry points, whatever was left here.
class Unseen_Frames {
public:
    static void Show(bool shown)
    {
        using GL = OpenGLDevice;
        if (!GL::glDrawElements || (GL::glDrawElements == No_Elements) == !shown)
            return;   // no device yet (or any more), or already so
        if (shown) {
            GL::glClear = clear, GL::glDrawElements = elements;
            return;
        }
        clear = GL::glClear, elements = GL::glDrawElements;
        GL::glClear = [](GLbitfield) {};
        GL::glDrawElements = No_Elements;
    }

private:
    static void No_Elements(GLenum, GLsizei, GLenum, const void *) {}
    static inline decltype(OpenGLDevice::glClear) clear;
    static inline decltype(OpenGLDevice::glDrawElements) elements;
};

// Whether the frame begun at this reading may be the one a screenshot
// pressed at one of the readings `shots` writes: the key writes the frame
// drawn before the press, which began within the few readings before it
// (a frame takes one reading or two).
inline bool Frame_For_Shot(std::initializer_list<int> shots)
{
    return std::any_of(shots.begin(), shots.end(), [](int at) { return Readings >= at - 4 && Readings < at; });
}

// The fake clock, drawing only the frame of the picture at Screenshot_At.
inline DWORD Picture_Clock()
{
    const DWORD now = Fake_Clock();
    Unseen_Frames::Show(Frame_For_Shot({Screenshot_At}));
    return now;
}

// The fake clock for a mission whose pictures no check reads.
inline DWORD Unseen_Clock()
{
    Unseen_Frames::Show(false);
    return Fake_Clock();
}

struct Rgb {
    int r, g, b;
};

// A 24-bit screenshot (18-byte header, rows from the foot of the screen).
class Screenshot {
public:
    // Read in blocks: a character at a time through a stream iterator took
    // a few seconds of a sanitized test's picture checks.
    explicit Screenshot(const std::string &path) : bytes(Read_File(path)) {}
    bool Complete() const { return bytes.size() >= 18 + WIDTH * HEIGHT * 3; }
    // x from the left, y from the top.
    Rgb At(int x, int y) const
    {
        const size_t at = 18 + (static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 3;
        return {static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
                static_cast<unsigned char>(bytes[at])};
    }
    // Pixels of the units' hulls (orange-brown, unlike sky and grass) in a
    // band of columns.
    int Hull_Pixels(int fromX, int toX, int fromY, int toY) const
    {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x) {
                const Rgb c = At(x, y);
                n += c.r > c.g + 15 && c.g > c.b;
            }
        return n;
    }
    static constexpr int WIDTH = 640, HEIGHT = 480;

private:
    std::string bytes;
};

// The window's settings; the clock, the frame count and the folder put
// back after the test.
class Sim_Flight : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        ASSERT_EQ(getcwd(Saved_Dir, sizeof Saved_Dir), Saved_Dir);
        vesk_insertconfig("windowed", "1");
        vesk_insertconfig("nosound", "1");
    }
    void TearDown() override
    {
        Unseen_Frames::Show(true);
        Timers_Set_Clock(nullptr);
        vesk_insertconfig(SIM_FRAMES_SETTING, "0");
        vesk_insertconfig(SIM_SEED_SETTING, "");
        vesk_insertconfig(SIM_STEP_SETTING, "");
        vesk_insertconfig(SIM_AI_SETTING, "");
        EXPECT_EQ(chdir(Saved_Dir), 0);
        Sdl_Video_Session::TearDown();
    }
    // The mission on the command line, run to its last frame; sim_main's
    // result.
    static int Fly(const char *commandLine)
    {
        std::string line = commandLine;
        return sim_main(&line[0], nullptr);
    }

    char Saved_Dir[4096];
};

// The demo world of the data tree, either form, on the clock above.
class Demo_World_Flight : public Sim_Flight {
protected:
    void SetUp() override
    {
        Sim_Flight::SetUp();
        // Mesa's software renderer draws the binary world's loading screen
        // slowly.
        vesk_insertconfig("software", "1");
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
        // As the host seeds a first start's preference folder: the key
        // bindings the front end's writer made from the defaults.
        const std::string bindings = Read_File(std::string(MT7_BUILD_DATA_DIR) + "/bindings.def");
        ASSERT_FALSE(bindings.empty());
        Home.write(".vesk/mt7/bindings.def", bindings);
        // The units fight as in the game: their draws seeded, every run of
        // a scene plays the same.
        vesk_insertconfig(SIM_SEED_SETTING, "40");
        Fake_Now = 0;
        Readings = 0;
        Screenshot_At = -1;
    }
    void TearDown() override
    {
        vesk_insertconfig("software", "0");
        Sim_Flight::TearDown();
    }
    // The scene as placed, for pictures of the world that are not about its
    // units: their AI asleep ("simai = 0"), they stand where they land
    // instead of patrolling and fighting.
    static void Units_Asleep() { vesk_insertconfig(SIM_AI_SETTING, "0"); }
    // 150 frames of two clock readings each on the fake clock: the picture
    // is taken well after the second of the fade-in.
    static void Start_Fake_Clock()
    {
        vesk_insertconfig(SIM_FRAMES_SETTING, "150");
        Timers_Set_Clock(Picture_Clock);
        Screenshot_At = 280;
    }
    // The player's picture of the demo world's start.
    static constexpr int FOREGROUND_FROM_X = 170, FOREGROUND_TO_X = 530;
    static void Expect_Sky_Terrain_And_Units_Ahead(const Screenshot &shot)
    {
        // The sky dome: blue at the top of the screen, paler towards the
        // horizon.
        const Rgb zenith = shot.At(320, 2), horizon = shot.At(320, 200);
        EXPECT_GT(zenith.b, zenith.r + 80);
        EXPECT_GT(zenith.b, zenith.g + 60);
        EXPECT_GT(horizon.r, zenith.r + 40);
        // The ground at the foot of the screen: grass.
        for (int x : {40, 320, 600}) {
            const Rgb ground = shot.At(x, 470);
            EXPECT_GT(ground.g, ground.r) << x;
            EXPECT_GT(ground.g, ground.b) << x;
        }
        // The wingman stands ahead on one side and the enemy further off on
        // the other, both on the ground (their hulls above the horizon's
        // band). The wingman starts 5 m above the terrain: by the picture
        // he has fallen, landed and stands.
        EXPECT_GT(shot.Hull_Pixels(160, 320, 200, 300), 300);
        EXPECT_GT(shot.Hull_Pixels(320, 480, 200, 300), 1000);
        // Nothing of their hulls high in the sky or low in the foreground
        // (between the cockpit's radar on the left and its gauges on the
        // right, whose marks may take any colour).
        EXPECT_EQ(shot.Hull_Pixels(0, 640, 0, 150), 0);
        EXPECT_EQ(shot.Hull_Pixels(FOREGROUND_FROM_X, FOREGROUND_TO_X, 350, 480), 0);
    }
};

}   // namespace sim_flight
