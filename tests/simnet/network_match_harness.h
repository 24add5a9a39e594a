// The two-process network match: our server, and two `mt7 --simonly` runs,
// each with a home and a virtual display of its own, joining by launch
// files the server's program wrote. Alice's run makes the game and hosts
// it, Bob's joins. Keys and mouse buttons reach a game as X events on its
// window; what is judged is what each run logs and shows; every wait has
// a deadline.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/netd_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace network_match_harness {

const int SCREEN_W = 640, SCREEN_H = 480;
const char WINDOW_TITLE[] = "Kestrovar 2";
const std::string BIN = MT7_BIN_DIR;
const std::string DISPLAY_SCRIPT = std::string(MT7_SOURCE_DIR) + "/tests/support/own_display.sh";
// Starting a run on a loaded machine (its display, the world in software
// GL) and a whole match each get this long: a match's frames come slower
// than its fixed step under the sanitizers with every core busy, so its
// limit of game time can take a few minutes of wall time there.
const int START_MS = 60000;
const int MATCH_MS = 240000;
// The game's time limit, in seconds of each run's own clock (a fixed step
// of 0.05 s a frame, counted from the timer's first 256 frames: the clock
// reads 12.8 s at the run's first frame).
const int TIME_LIMIT = 30;

// The arena of our multiplayer worlds, cut down to the two sides' spawn
// points 30 m apart and facing each other (a gear turned by 0 faces -z),
// with the local player's gear standing at its side's point: a machine
// takes its player's start from its own world, not from the host.
const char *const SPAWN_1 = "        Object_position: 1440.0; 12.0; 2030.0;\n"
                            "        Object_Rotation: 0.0; 0.0; 0.0;\n";
const char *const SPAWN_2 = "        Object_position: 1440.0; 12.0; 2000.0;\n"
                            "        Object_Rotation: 180.0; 0.0; 0.0;\n";

// `spawn1` and `spawn2` place the two sides' points (and the local gear at
// its side's); `more` is added to the world as it is.
inline std::string Match_World(const char *gear, int side, const char *spawn1 = SPAWN_1,
                               const char *spawn2 = SPAWN_2, const std::string &more = "")
{
    return std::string("World_Status\n{\n"
                       "    Fog_Min: 250.0;\n    Fog_Max: 700.0;\n    Fog_Intensity: 0.7;\n"
                       "    Fog_Red: 160; Fog_Green: 170; Fog_Blue: 190; Fog_Alpha: 255;\n"
                       "    Clipping: 800;\n    Light_Ambiant: 0.4;\n    Light_Diffuse: 0.6;\n"
                       "    Light_X: -1.0; Light_Y: 1.0; Light_Z: 0.5;\n"
                       "    Light_Red: 255; Light_Green: 245; Light_Blue: 230;\n}\n"
                       "Terrain_File { demo.lzm }\n"
                       "Sky_File\n{\n    Geometry: skydome.x\n    Texture: sky1.bmp\n}\n"
                       "Team_Config\n{\n    Team_1\n    Offensive\n}\n"
                       "Team_Config\n{\n    Team_2\n    Offensive\n}\n"
                       "User_Header\n{\n"
                       "    Object_definition_file { Bipeded_Object ") +
           gear + " Team_" + std::to_string(side) + " }\n    Object_World_State\n    {\n" +
           (side == 1 ? spawn1 : spawn2) +
           "    }\n"
           "    Object_Name: Player\n}\n"
           "Object_Header\n{\n"
           "    Object_definition_file { Spawn_Team_1 spawn No_Team }\n"
           "    Object_World_State\n    {\n" +
           spawn1 +
           "    }\n}\n"
           "Object_Header\n{\n"
           "    Object_definition_file { Spawn_Team_2 spawn No_Team }\n"
           "    Object_World_State\n    {\n" +
           spawn2 + "    }\n}\n" + more;
}

// A side of a team battle with no building left and no living player has
// lost: each side keeps a house, far off the field.
const std::string TEAM_HOUSES = "Object_Header\n{\n"
                                "    Object_definition_file { Building_Object house Team_1 }\n"
                                "    Object_World_State\n    {\n"
                                "        Object_position: 1300.0; 12.0; 2150.0;\n"
                                "        Object_Rotation: 0.0; 0.0; 0.0;\n    }\n}\n"
                                "Object_Header\n{\n"
                                "    Object_definition_file { Building_Object house Team_2 }\n"
                                "    Object_World_State\n    {\n"
                                "        Object_position: 1580.0; 12.0; 1880.0;\n"
                                "        Object_Rotation: 0.0; 0.0; 0.0;\n    }\n}\n";

struct Rgb {
    int r, g, b;
};

struct Picture {
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * SCREEN_W + x]; }
    // Sky at the top of the screen: the world is drawn.
    bool Sky() const
    {
        const Rgb zenith = At(SCREEN_W / 2, 2);
        return zenith.b > zenith.r + 30 && zenith.b > zenith.g + 20;
    }
    // Grass below the horizon, between the radar and the gauges.
    bool Ground() const
    {
        const Rgb grass = At(SCREEN_W / 2, SCREEN_H - 40);
        return grass.g > grass.r + 20 && grass.g > grass.b + 20;
    }
    // The world lit and the fade-in over: sky above, grass below.
    bool World() const { return Sky() && Ground(); }
    // The share of a box's pixels that are neither sky nor grass.
    double Not_Scenery(int x0, int y0, int w, int h) const
    {
        int seen = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgb c = At(x, y);
                const bool grass = c.g > c.r + 20 && c.g > c.b + 20;
                const bool sky = c.b > c.r + 30 && c.b > c.g + 20;
                seen += !grass && !sky;
            }
        return static_cast<double>(seen) / (w * h);
    }
    // The other player's gear, 30 m ahead, stands in the middle of the
    // picture from the horizon down: its metal fills a good part of the box
    // below the reticle, while the same box to either side shows only the
    // empty field.
    bool Gear_Ahead() const
    {
        const int w = 60, h = 50, x = SCREEN_W / 2 - w / 2, y = SCREEN_H / 2 + 10;
        return Not_Scenery(x, y, w, h) > 0.2 && Not_Scenery(x - 2 * w, y, w, h) < 0.01 &&
               Not_Scenery(x + 2 * w, y, w, h) < 0.01;
    }
    // The share of a box's pixels that burn: the yellow and orange of a
    // blast.
    double Burning(int x0, int y0, int w, int h) const
    {
        int burning = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgb c = At(x, y);
                burning += c.r > 180 && c.g > 100 && c.b < 120 && c.r > c.b + 60;
            }
        return static_cast<double>(burning) / (w * h);
    }
    // The score board's text is white, thin and smoothed, over the scene
    // seen through the board's green, which the sky's light changes: a
    // pixel of text is one whose darkest channel stands well above the
    // middle of the boxes' (where the backdrop lies, the text being sparse).
    static int Darkest(const Rgb &c) { return std::min(c.r, std::min(c.g, c.b)); }
    int Text_Threshold(const std::vector<std::pair<int, int>> &corners, int w, int h) const
    {
        std::vector<int> levels;
        for (const auto &corner : corners)
            for (int y = corner.second; y < corner.second + h; ++y)
                for (int x = corner.first; x < corner.first + w; ++x)
                    levels.push_back(Darkest(At(x, y)));
        std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
        return levels[levels.size() / 2] + 50;
    }
    // The score board's opaque green brackets down the sides of its box
    // (from x 135.8 to 499.2 about the screen's centre line 320).
    bool Score_Board() const
    {
        const Rgb left = At(136, 200), right = At(498, 200);
        return left.g > 200 && left.r < 60 && right.g > 200 && right.r < 60;
    }
    // A blast behind the board, whose light reads as text.
    bool Score_Board_Burns() const { return Burning(137, 84, 361, 240) > 0.001; }
    // Row k of the board's deathmatch table stands on y = 84 + (5 + k) a,
    // a = 12 (the height of "X" at 0.8): names from x 145, kills from 220.
    static int Score_Row_Top(int k) { return 84 + (4 + k) * 12 + 1; }
    static constexpr int SCORE_ROW_H = 11;
    bool Score_Name(int k) const
    {
        const int x = 145, y = Score_Row_Top(k), w = 70;
        const int threshold = Text_Threshold({{x, y}}, w, SCORE_ROW_H);
        int text = 0;
        for (int j = y; j < y + SCORE_ROW_H; ++j)
            for (int i = x; i < x + w; ++i)
                text += Darkest(At(i, j)) > threshold;
        return text > 5;
    }
    // The pixels of text in row 0's kills that row 1's do not share, and
    // the other way round: their counts differ (a digit's worth is some
    // twenty pixels).
    int Score_Kills_Differ() const
    {
        const int x = 220, w = 30, top0 = Score_Row_Top(0), top1 = Score_Row_Top(1);
        const int threshold = Text_Threshold({{x, top0}, {x, top1}}, w, SCORE_ROW_H);
        int n = 0;
        for (int y = 0; y < SCORE_ROW_H; ++y)
            for (int i = x; i < x + w; ++i)
                n += (Darkest(At(i, top0 + y)) > threshold) != (Darkest(At(i, top1 + y)) > threshold);
        return n;
    }
    void Save(const std::string &path) const
    {
        FILE *out = fopen(path.c_str(), "wb");
        if (!out)
            return;
        fprintf(out, "P6\n%d %d\n255\n", SCREEN_W, SCREEN_H);
        for (const Rgb &c : pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                          static_cast<unsigned char>(c.b)};
            fwrite(rgb, 1, 3, out);
        }
        fclose(out);
    }
};

// Keeps the picture in MT7_MATCH_SHOTS, when set, for a look by hand.
inline void Keep(const Picture &p, const std::string &name)
{
    if (const char *folder = getenv("MT7_MATCH_SHOTS"))
        p.Save(std::string(folder) + "/" + name + ".ppm");
}

inline int Ignore_X_Error(Display *, XErrorEvent *)
{
    return 0;
}

inline bool Until(int ms, const std::function<bool()> &done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// One player's run of the game: its home, its display and its window.
class Player_Run {
public:
    Player_Run(const std::string &name_, const std::string &root) : name(name_), home(root + "/" + name_)
    {
        mkdir(home.c_str(), 0700);
        mkdir((home + "/.vesk").c_str(), 0700);
        mkdir((home + "/.vesk/mt7").c_str(), 0700);
    }
    ~Player_Run()
    {
        End();
        Free_Shared();
    }

    void Settings(const std::string &text)
    {
        FILE *f = fopen((home + "/.vesk/mt7/userprofile.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    // The run on a display of its own, in a process group of its own (the
    // display script, its X server and the game).
    void Start(const std::string &data, const std::string &world)
    {
        ASSERT_NO_FATAL_FAILURE(Open_Display(data, world));
        ASSERT_NO_FATAL_FAILURE(Go());
    }
    // The display comes up and waits with the game unstarted until Go():
    // a second player's display starts while the first player's game loads
    // and draws, instead of after it.
    void Open_Display(const std::string &data, const std::string &world)
    {
        const std::string where = home + "/display.txt";
        start = home + "/start";
        ASSERT_EQ(mkfifo(start.c_str(), 0600), 0);
        launcher = fork();
        ASSERT_GE(launcher, 0);
        if (launcher == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("HOME", home.c_str(), 1);
            setenv("MT7_DATA", data.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            const char *asan = getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            const std::string say = "printf '%s\\n%s\\n%s\\n' \"$$\" \"$DISPLAY\" \"$XAUTHORITY\" > '" + where +
                                    ".part' && mv '" + where + ".part' '" + where + "' && read go < '" + start +
                                    "' && exec \"$0\" \"$@\"";
            const std::string program = BIN + "/mt7";
            execl(DISPLAY_SCRIPT.c_str(), DISPLAY_SCRIPT.c_str(), "/bin/sh", "-c", say.c_str(), program.c_str(),
                  "--simonly", world.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        setpgid(launcher, launcher);
        ASSERT_TRUE(Until(START_MS, [&] { return access(where.c_str(), R_OK) == 0; })) << name << ": no display";
        const std::string text = Read_File(where);
        char display_name[64] = {}, authority[512] = {};
        int pid = 0;
        ASSERT_EQ(sscanf(text.c_str(), "%d\n%63s\n%511s", &pid, display_name, authority), 3) << text;
        game = pid;
        displayName = display_name;
        authority_ = authority;
        ASSERT_TRUE(Until(START_MS,
                          [&] {
                              Open();
                              const bool open = display != nullptr;
                              Close();
                              return open;
                          }))
            << name << ": display " << displayName;
    }
    // The game starts on the display opened for it.
    void Go()
    {
        int fd = -1;
        // The script opens its end once it has said where its display is.
        ASSERT_TRUE(Until(START_MS, [&] { return (fd = open(start.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
            << name << ": the display script does not wait for its start";
        EXPECT_EQ(write(fd, "go\n", 3), 3);
        close(fd);
    }
    // Ends what is left of the run; the exit status of the display script
    // (the game's), or -1 when it had to be stopped.
    int End()
    {
        if (launcher <= 0)
            return status;
        kill(-launcher, SIGCONT);
        kill(-launcher, SIGTERM);
        int s = 0;
        waitpid(launcher, &s, 0);
        launcher = 0;
        return status = -1;
    }
    // True once the run ended by itself; its status is kept.
    bool Ended()
    {
        if (launcher <= 0)
            return true;
        int s = 0;
        if (waitpid(launcher, &s, WNOHANG) != launcher)
            return false;
        launcher = 0;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return true;
    }
    void Hold(bool stopped) { kill(game, stopped ? SIGSTOP : SIGCONT); }
    // True once every thread of the game has stopped after Hold(true): each
    // thread stops as it next runs.
    bool Held() const
    {
        const std::string tasks = "/proc/" + std::to_string(game) + "/task";
        DIR *folder = opendir(tasks.c_str());
        if (!folder)
            return false;
        bool held = true;
        while (dirent *e = readdir(folder)) {
            if (e->d_name[0] == '.')
                continue;
            // "tid (name) state ...": the name may hold spaces and brackets.
            const std::string stat = Read_File(tasks + "/" + e->d_name + "/stat");
            const size_t at = stat.rfind(')');
            held = held && at != std::string::npos && at + 2 < stat.size() &&
                   (stat[at + 2] == 'T' || stat[at + 2] == 't');
        }
        closedir(folder);
        return held;
    }
    // The processor time the game has had, its threads together, in clock
    // ticks (fields 14 and 15 of its stat, after the name).
    long Processor_Ticks() const
    {
        const std::string stat = Read_File("/proc/" + std::to_string(game) + "/stat");
        const size_t at = stat.rfind(')');
        if (at == std::string::npos)
            return -1;
        long user = 0, system = 0;
        return sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
                      &system) == 2
                   ? user + system
                   : -1;
    }

    std::string Log() const { return Read_File(home + "/.vesk/mt7/mt7.log"); }
    bool Logged(const std::string &text) const { return Log().find(text) != std::string::npos; }
    size_t Count(const std::string &text) const
    {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    std::string Tail() const
    {
        const std::string log = Log();
        return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
    }

    // The window's picture. The tests look many times a second while both
    // games draw: the picture comes through a block of memory shared with
    // the display, kept for the run, rather than as a reply the size of the
    // screen that is allocated, copied and freed for each look.
    bool Grab(Picture &p)
    {
        Connection held(*this);
        const Window w = display ? Game_Window() : 0;
        if (!w)
            return false;
        if (Grab_Shared(w, p))
            return true;
        XImage *image = XGetImage(display, w, 0, 0, SCREEN_W, SCREEN_H, AllPlanes, ZPixmap);
        if (!image)
            return false;
        Read_Pixels(image, p);
        XDestroyImage(image);
        return true;
    }
    // Waits until the window shows what `seen` looks for; the last picture
    // is kept for the report.
    bool Shows(int ms, const std::function<bool(const Picture &)> &seen, Picture &p)
    {
        return Until(ms, [&] { return Grab(p) && seen(p); });
    }

    void Key(KeySym sym, bool down)
    {
        Connection held(*this);
        if (!display)
            return;
        const Window input = Input_Window();
        XEvent e{};
        e.type = down ? KeyPress : KeyRelease;
        e.xkey.window = input;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.same_screen = True;
        e.xkey.time = Next_Time();
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        XSendEvent(display, input, True, down ? KeyPressMask : KeyReleaseMask, &e);
        XFlush(display);
    }
    // A key pressed and let go. The game takes every press queued since
    // its last frame, so the two need not be a frame apart; each event has
    // a time of its own, later than the last, as a keyboard's have (a
    // release and a press of the same key at one time read as the key held
    // down, and the second press would be lost).
    void Press(KeySym sym)
    {
        Key(sym, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Key(sym, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A mouse button pressed and let go, as Press does a key.
    void Click(unsigned int button)
    {
        Button(true, button);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Button(false, button);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void Type(const std::string &text)
    {
        for (char c : text) {
            const char key[2] = {c, 0};
            Press(c == ' ' ? XK_space : XStringToKeysym(key));
        }
    }
    // A mouse button (the left one, the trigger, unless named) pressed or
    // let go over the middle of the window.
    void Button(bool down, unsigned int button = Button1)
    {
        Connection held(*this);
        if (!display)
            return;
        const Window input = Input_Window();
        XEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.window = input;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = SCREEN_W / 2;
        e.xbutton.y = SCREEN_H / 2;
        e.xbutton.same_screen = True;
        e.xbutton.time = Next_Time();
        e.xbutton.button = button;
        // A release is sent with its own button still down, as X reports it.
        e.xbutton.state = down ? 0 : Button1Mask << (button - Button1);
        XSendEvent(display, input, True, down ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush(display);
    }

    const std::string name, home;
    int status = -1;

private:
    // The display is opened for each look or key and closed at once: a
    // connection held while the run ends (and its display with it) would
    // end this program.
    struct Connection {
        explicit Connection(Player_Run &r) : run(r) { run.Open(); }
        ~Connection() { run.Close(); }
        Player_Run &run;
    };
    void Open()
    {
        // The display admits holders of its run's cookie only.
        const char *own = getenv("XAUTHORITY");
        const std::string kept = own ? own : "";
        setenv("XAUTHORITY", authority_.c_str(), 1);
        display = XOpenDisplay(displayName.c_str());
        if (own)
            setenv("XAUTHORITY", kept.c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }
    void Close()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
    Window Game_Window()
    {
        std::vector<Window> found;
        Find_Titled(DefaultRootWindow(display), found);
        return found.size() == 1 ? found[0] : 0;
    }
    Window Input_Window()
    {
        const Window w = Game_Window();
        Window root, parent, *children = nullptr, input = w;
        unsigned int n = 0;
        if (w && XQueryTree(display, w, &root, &parent, &children, &n) && n > 0)
            input = children[0];
        if (children)
            XFree(children);
        return input;
    }
    void Find_Titled(Window w, std::vector<Window> &found)
    {
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i) {
            char *title = nullptr;
            if (XFetchName(display, children[i], &title) && title) {
                XWindowAttributes a;
                if (strcmp(title, WINDOW_TITLE) == 0 && XGetWindowAttributes(display, children[i], &a) &&
                    a.map_state == IsViewable)
                    found.push_back(children[i]);
                XFree(title);
            }
            Find_Titled(children[i], found);
        }
        if (children)
            XFree(children);
    }

    // The events' times, in milliseconds, 10 apart.
    static Time Next_Time()
    {
        static Time last = 0;
        return last += 10;
    }
    static void Read_Pixels(XImage *image, Picture &p)
    {
        p.pixels.resize(static_cast<size_t>(SCREEN_W) * SCREEN_H);
        const int red = __builtin_ctzl(image->red_mask), green = __builtin_ctzl(image->green_mask),
                  blue = __builtin_ctzl(image->blue_mask);
        // Four bytes a pixel in this machine's order: read as words.
        const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < SCREEN_H; ++y) {
            const char *row = image->data + static_cast<size_t>(y) * image->bytes_per_line;
            for (int x = 0; x < SCREEN_W; ++x) {
                unsigned long v;
                if (words) {
                    uint32_t word;
                    memcpy(&word, row + 4 * x, 4);
                    v = word;
                } else {
                    v = XGetPixel(image, x, y);
                }
                p.pixels[static_cast<size_t>(y) * SCREEN_W + x] = {static_cast<int>((v & image->red_mask) >> red),
                                                                   static_cast<int>((v & image->green_mask) >> green),
                                                                   static_cast<int>((v & image->blue_mask) >> blue)};
            }
        }
    }
    // The picture through the shared memory extension; false when the
    // display has none (the caller then asks for it the usual way).
    bool Grab_Shared(Window w, Picture &p)
    {
        if (!XShmQueryExtension(display))
            return false;
        const int screen = DefaultScreen(display);
        XShmSegmentInfo info{};
        XImage *image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                        ZPixmap, nullptr, &info, SCREEN_W, SCREEN_H);
        if (!image)
            return false;
        const size_t size = static_cast<size_t>(image->bytes_per_line) * image->height;
        if (shared.id < 0 || shared.size < size) {
            Free_Shared();
            shared.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            void *at = shared.id < 0 ? reinterpret_cast<void *>(-1) : shmat(shared.id, nullptr, 0);
            if (at == reinterpret_cast<void *>(-1)) {
                Free_Shared();
                XDestroyImage(image);
                return false;
            }
            shared.at = static_cast<char *>(at);
            shared.size = size;
            // Gone with the last detach, even when this program is killed;
            // the display may still attach it until then.
            shmctl(shared.id, IPC_RMID, nullptr);
        }
        info.shmid = shared.id;
        info.shmaddr = image->data = shared.at;
        info.readOnly = False;
        bool got = false;
        if (XShmAttach(display, &info)) {
            got = XShmGetImage(display, w, image, 0, 0, AllPlanes);
            XShmDetach(display, &info);
            XSync(display, False);
        }
        if (got)
            Read_Pixels(image, p);
        image->data = nullptr;
        XDestroyImage(image);
        return got;
    }
    void Free_Shared()
    {
        if (shared.at)
            shmdt(shared.at);
        else if (shared.id >= 0)
            shmctl(shared.id, IPC_RMID, nullptr);
        shared = Shared_Block();
    }

    pid_t launcher = 0;
    pid_t game = 0;
    std::string start, displayName, authority_;
    Display *display = nullptr;
    // The block the display writes the pictures into.
    struct Shared_Block {
        int id = -1;
        char *at = nullptr;
        size_t size = 0;
    } shared;
};

// Bob's entry request goes out just after he logs where he starts.
inline bool Entry_On_Its_Way(const Player_Run &joiner)
{
    return joiner.Logged("network: the player starts at spawn point") ||
           joiner.Logged("network: no free spawn point for the player");
}

// The host, held still, stays so until the joiner's entry request is on its
// way. The server gives up a player who answers nothing for 15 s, and on a
// loaded machine the joiner's start takes longer: until then the host gets
// a breath every few seconds (a fifth of a second of the processor), the
// joiner held still meanwhile so that his entry cannot go out while the
// host runs.
inline void Hold_Host_Until_Entry(Player_Run &host, Player_Run &joiner)
{
    const int BREATH_EVERY_MS = 4000;
    const long BREATH_TICKS = sysconf(_SC_CLK_TCK) / 5;
    ASSERT_TRUE(Until(START_MS, [&] { return host.Held(); })) << host.name << " was not held";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
    while (!Until(BREATH_EVERY_MS, [&] { return Entry_On_Its_Way(joiner); })) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << joiner.name << " never made his entry";
        joiner.Hold(true);
        ASSERT_TRUE(Until(START_MS, [&] { return joiner.Held(); })) << joiner.name << " was not held";
        if (Entry_On_Its_Way(joiner))
            break;
        const long before = host.Processor_Ticks();
        host.Hold(false);
        ASSERT_TRUE(Until(START_MS, [&] { return host.Processor_Ticks() >= before + BREATH_TICKS; }))
            << host.name << " did not run";
        host.Hold(true);
        ASSERT_TRUE(Until(START_MS, [&] { return host.Held(); })) << host.name << " was not held";
        joiner.Hold(false);
    }
    joiner.Hold(false);
}

class Match_Harness : public ::testing::Test {
protected:
    void SetUp() override
    {
        XSetErrorHandler(Ignore_X_Error);
        // The build's data tree with a missions folder of the test's own.
        data = dir.path() + "/data";
        mkdir(data.c_str(), 0700);
        DIR *tree = opendir(MT7_BUILD_DATA_DIR);
        ASSERT_NE(tree, nullptr);
        while (dirent *e = readdir(tree)) {
            const std::string entry = e->d_name;
            if (entry == "." || entry == ".." || entry == "missions")
                continue;
            ASSERT_EQ(symlink((std::string(MT7_BUILD_DATA_DIR) + "/" + entry).c_str(), (data + "/" + entry).c_str()),
                      0);
        }
        closedir(tree);
        dir.write("data/missions/matcha.wld", Match_World("warden", 1));
        dir.write("data/missions/matchb.wld", Match_World("warden", 2));
        accounts = dir.file("accounts");
        netd.reset(new Netd_Process(accounts));
        ASSERT_NE(netd->Port, 0);
        port = netd->Port;
    }
    void TearDown() override
    {
        for (Player_Run *run : {alice.get(), bob.get()})
            if (run && HasFailure())
                printf("---- %s's log, last lines:\n%s\n", run->name.c_str(), run->Tail().c_str());
        alice.reset();
        bob.reset();
        if (chaos > 0) {
            kill(chaos, SIGTERM);
            waitpid(chaos, nullptr, 0);
        }
        netd.reset();
    }

    // A relay with that loss (and duplication and reordering) between the
    // players and the server; the players connect to it instead.
    void Through_Chaos(double loss, double duplicate, double reorder)
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        chaos = fork();
        ASSERT_GE(chaos, 0);
        if (chaos == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string program = BIN + "/netchaos";
            execl(program.c_str(), "netchaos", "--server-port", std::to_string(port).c_str(), "--seed", "54", "--loss",
                  std::to_string(loss).c_str(), "--duplicate", std::to_string(duplicate).c_str(), "--reorder",
                  std::to_string(reorder).c_str(), "--delay", "5", "--jitter", "10", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE *lines = fdopen(out[0], "r");
        unsigned relay = 0;
        ASSERT_TRUE(lines && fscanf(lines, "port %u", &relay) == 1);
        fclose(lines);
        port = static_cast<uint16_t>(relay);
    }

    // A one-time launch file for the player, naming the game. Its ticket
    // takes the test servers' few key rounds: the server's default makes a
    // sanitizer build's login take most of the join's time.
    std::string Launch_File(const std::string &user)
    {
        const std::string path = dir.file(user + ".launch");
        const std::string command = "'" + BIN + "/mt7netd' --accounts '" + accounts + "' --launch-file '" + path +
                                    "' --user " + user + " --game Arena --server 127.0.0.1 --port " +
                                    std::to_string(port) + " --iterations 64 > /dev/null";
        EXPECT_EQ(system(command.c_str()), 0);
        return path;
    }

    // Alice hosts and Bob joins: the settings of both runs; `aliceMore` is
    // added to Alice's as it is.
    void Prepare(int killLimit, int timeLimit, const std::string &aliceMore = "")
    {
        const std::string common = "windowed = 1\nnosound = 1\nsoftware = 1\nsimseed = 54\nsimstep = 0.05\n"
                                   "simframes = 20000\nsimkills = " +
                                   std::to_string(killLimit) + "\nsimtimelimit = " + std::to_string(timeLimit) + "\n";
        alice.reset(new Player_Run("alice", dir.path()));
        bob.reset(new Player_Run("bob", dir.path()));
        alice->Settings(common + "simnet = " + Launch_File("alice") + "\nsimnethost = 2\nsimteam = 1\n" + aliceMore);
        bob->Settings(common + "simnet = " + Launch_File("bob") + "\nsimteam = 2\n");
    }

    // Alice's run makes the game; Bob's joins it once it is there. Both
    // displays come up together first.
    void Start_Both()
    {
        ASSERT_NO_FATAL_FAILURE(alice->Open_Display(data, "matcha.wld"));
        ASSERT_NO_FATAL_FAILURE(bob->Open_Display(data, "matchb.wld"));
        ASSERT_NO_FATAL_FAILURE(alice->Go());
        ASSERT_TRUE(Until(START_MS, [&] { return alice->Logged("network: alice made game Arena"); }))
            << "alice made no game";
        ASSERT_NO_FATAL_FAILURE(bob->Go());
    }

    // Each sees the other's gear come into the world.
    void Both_In()
    {
        ASSERT_TRUE(Until(START_MS, [&] {
            return alice->Logged("the gear of bob is in the world") && bob->Logged("the gear of alice is in the world");
        })) << "the players did not meet";
    }

    // Both runs end by themselves, with the results and the tallies logged.
    void Both_End()
    {
        ASSERT_TRUE(Until(START_MS, [&] { return alice->Ended() && bob->Ended(); })) << "a run did not end";
        EXPECT_EQ(alice->status, 0);
        EXPECT_EQ(bob->status, 0);
    }
    // Both players' kills and deaths as the run last had them: Alice's
    // kills are Bob's deaths.
    void Expect_Tallies(Player_Run &run, int kills, int deaths)
    {
        SCOPED_TRACE(run.name);
        EXPECT_TRUE(run.Logged("network: alice has " + std::to_string(kills) + " kills and " + std::to_string(deaths) +
                               " deaths"));
        EXPECT_TRUE(run.Logged("network: bob has " + std::to_string(deaths) + " kills and " + std::to_string(kills) +
                               " deaths"));
    }

    // Each player's picture shows the other's gear where it stands.
    void Each_Sees_The_Other()
    {
        Picture p;
        for (Player_Run *run : {alice.get(), bob.get()}) {
            EXPECT_TRUE(run->Shows(
                START_MS, [](const Picture &q) { return q.World() && q.Gear_Ahead(); }, p))
                << run->name << " does not see the other's gear ahead";
            Keep(p, run->name + "-sights");
        }
    }

    // Alice fires on Bob, who stands in her sights, until the game ends on
    // both: her kills reach the kill limit, Bob coming back at his point
    // after each death before it. Each machine tells of each of his deaths
    // once, both end with her win and his loss and agree on the tallies.
    void Alice_Kills_Bob(int kills, const std::function<void()> &afterTheFirst = nullptr)
    {
        alice->Button(true);
        // She holds her fire while the first kill is looked at.
        if (afterTheFirst) {
            const bool first = Until(MATCH_MS, [&] { return alice->Count("network: bob was destroyed by alice.") > 0; });
            alice->Button(false);
            ASSERT_TRUE(first) << "alice fired, and bob was not destroyed";
            afterTheFirst();
            alice->Button(true);
        }
        const bool over =
            Until(MATCH_MS, [&] { return alice->Logged("the game ended here") && bob->Logged("the game ended here"); });
        alice->Button(false);
        ASSERT_TRUE(over) << "alice fired, and the game did not end on both";
        const size_t deaths = static_cast<size_t>(kills);
        EXPECT_EQ(alice->Count("network: bob was destroyed by alice."), deaths);
        EXPECT_EQ(bob->Count("network: bob killed by alice."), deaths);
        EXPECT_EQ(bob->Count("network: the local unit is back"), deaths - 1);
        EXPECT_TRUE(alice->Logged("network: the game ended here with result 2"));
        EXPECT_TRUE(bob->Logged("network: the game ended here with result 0"));
        ASSERT_NO_FATAL_FAILURE(Both_End());
        Expect_Tallies(*alice, kills, 0);
        Expect_Tallies(*bob, kills, 0);
    }

    Temp_Dir dir;
    std::string data, accounts;
    std::unique_ptr<Netd_Process> netd;
    uint16_t port = 0;
    pid_t chaos = 0;
    std::unique_ptr<Player_Run> alice, bob;
};

}   // namespace network_match_harness
