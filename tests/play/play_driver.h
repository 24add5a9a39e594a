// The play-through's driver: the built host program with both deliverables
// on the data tree the build made, driven on the virtual display by a script
// of steps (tests/play/*.play). Clicks and keys reach the game as the X
// server would deliver them; every wait watches a state (a window's pixels,
// the run's log, the save folder, the program's end) up to a deadline.
// Each drawing program of tests/play includes it once (the play-throughs
// and the missions fought to their ends).
//
// Script lines, one step each ('#' starts a comment):
//   start                  runs the game (again, on the same preferences)
//   click NAME             a left click in the middle of a layout block
//   click X Y              a left click at that point of the 640 by 480
//                          screen (the mission's own menus have no layout)
//   type TEXT              presses and releases the keys of TEXT
//   wait drawn NAME...     every named block drawn
//   wait log TEXT          the run's log holds TEXT (the rest of the line);
//                          "sim_main: the transfer block holds result N,"
//                          is the last mission's result, and another
//                          result fails the step at once
//   wait logged N TEXT     the run's log holds TEXT N times or more (the
//                          front end's start after the Nth mission, say)
//   wait ended STATUS      the game ended with that exit status
//   wait saves N           the preference directory's save folder holds N files
//   shot drawn NAME...     as wait drawn; the picture is kept
//   shot unlit NAME...     none of the named blocks holds words
//   shot moved NAME        the block's pixels differ from those of the
//                          last picture a step kept (a list scrolled by
//                          the step before)
//   shot words NAME...     as shot drawn, the words inside the blocks'
//                          rims: a lit plate's light bevel does not count
//   shot clear NAME...     nothing is drawn over the screen's backdrop at
//                          the named blocks: no words, nor a plate (a
//                          button's, say) whose rim stands out from the
//                          backdrop along the block's top or left edge
//   wait unlit NAME...     as shot unlit, waited for: the screen a click
//                          leaves is gone (where the next screen's blocks
//                          fall on words of the last, "wait drawn" alone
//                          would pass before it changes)
//   shot world             the mission drawn: sky above, grass at the foot
//   shot units             the units' hulls standing in the band of the horizon
//   shot sky               the mission drawn, its sky even from side to side
//                          (one picture, taken at once: a turning view is
//                          not waited on)
//   shot ground            as shot sky, of the whole window however large
//                          the mission's screen mode made it: its bottom
//                          fifth holds nothing of the player's own machine
//   shot hud               the world with the cockpit over it (the armour
//                          outline's light grey at the lower left)
//   shot nohud             the world with no cockpit over it (no armour
//                          outline at the lower left: the HUD hidden), in
//                          one picture taken at once
//   shot squad             the world seen from outside the player's unit:
//                          hulls standing on both sides of the screen's
//                          middle (the squad in formation around him)
//   shot effects           the world with a weapon's fire in its middle
//                          band (bright yellow to orange: muzzle, rounds,
//                          blasts); fire may show for two or three frames
//                          only, so every frame the game draws is looked at
//                          (the game is stopped while each picture is taken)
//   shot movie             a movie over the whole screen: its middle band
//                          (640 by 360) a picture of many colours, the
//                          bands above and below it black
//   shot message           the mission drawn with the console's message line
//                          lit (its yellow words across the middle of the
//                          whole window, at 0.35 of its height: "MISSION
//                          FAILED" at the end of an instant action, say)
//   cpu SECONDS            prints the share of a core the game took over that
//                          time (a benchmark figure: nothing is asserted)
//   events FILE            the next missions are played by the event file
//                          FILE of the script's folder or tests/play
//                          (keys and buttons at frame
//                          numbers), on a fixed seed and frame step, until
//                          their script ends them (at most MISSION_FRAMES)
//   wait file PATH TEXT    the file PATH of the preference directory holds
//                          TEXT (the rest of the line)
//   pick LIST ROW          a left click in the middle of row ROW (from 0)
//                          of a list block; rpick: a right click
//   scroll LIST N          N left clicks on the down arrow of the scroll bar
//                          of a list block (its "rangery"): the bar stands
//                          right of the list, and a drop-down's open list
//                          (DROPDOWN.window.listbox) keeps it inside its
//                          window, which opens below the drop-down as wide
//                          as the drop-down and its button
//   popup NAME             a left click on the block NAME of a pop-up
//                          window that opened at the last click (its
//                          corner there, kept on the screen)
//   key NAME               presses and releases one key by its X name
//                          (Return, BackSpace, Escape)
//   wait rows LIST N       the first N rows of a list block hold words (of
//                          any colour: the chat's kinds of lines differ)
//   shot rows LIST N       as wait rows; the picture is kept
//   wait|shot rows LIST N only   and row N is empty
//   wait|shot popped LIST N   the pop-up list LIST opened at the last click
//                          (its corner there, kept on the screen) with N
//                          rows: each holds words, and the first and the
//                          last sit on the frame's inside as the middle
//                          one does, clear of its rim (looked at past
//                          their names)
//   wait|shot popped LIST N at BLOCK   as popped, the list opened at the
//                          block BLOCK that opens it: at its left edge,
//                          below it, or above it where the screen has no
//                          room below
//   note TEXT              tells the other players of a run of several that
//                          this one got as far as TEXT
//   wait peer TEXT         another player noted TEXT (one failing ends the
//                          wait at once)
//   setting NAME = VALUE   the next runs take that setting (the player's
//                          profile file; the last line of a name counts)
//   census                 counts the display's clients and the game's
//                          mapped libraries: the first census of a run is
//                          the reference, and a later one may not count
//                          more (nothing left open by the switches between
//                          them); from the first census on, the display is
//                          watched every few milliseconds and must never be
//                          left without a connection of the game's (a
//                          display that resets when its last client goes
//                          would refuse the next one)
//   shot same LIST A B     the columns A to B (from 0) of a list block look
//                          the same on every player's screen: each keeps
//                          his and waits for the others'
// A step's deadline is moved on by as long as the machine kept this
// player's game, or another player's, waiting for the processor (a run
// among many others takes longer, not fails).
// A failing step is named with the mission the log last named and the last
// lines of the run's log, and the last picture the step looked at (else the
// screen at that moment) is kept (in MT7_PLAY_SHOTS, else the working
// directory) as SCRIPT-failed.ppm. A picture of the mission (shot world,
// sky, ground, units, hud, nohud, squad, effects) fails once the mission it
// waits on has ended without showing it.
// Set MT7_PLAY_SHOTS to a folder to keep each shot there as a PPM picture,
// MT7_PLAY_TIMES to print how long each step took, MT7_PLAY_SCRIPT to the
// path of a script of one's own (the benchmarks' scripts) that
// PlayThrough.ScriptNamedByTheEnvironment then plays. A run of several
// players plays each player's script in a process of its own on a display
// of its own; MT7_PLAY_HOME names the player's home (made by the caller)
// and MT7_PLAY_PEER the other players' (':' apart), whose notes it waits on.
// MT7_PLAY_SETTINGS holds settings lines ("NAME = VALUE", one a line) that
// every start takes after the script's own: the caller's say over them.
#pragma once

#include <gtest/gtest.h>

// Before Xlib, whose Status macro would rename the library's Status().
#include "shell/netshell/file_lists.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/win32_time.h"
#include "ldl/ldl.h"
#include "tests/support/netd_process.h"
#include "tests/support/process_census.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace {

// The folder of this program's scripts and event files: tests/play, or a
// folder under it its program names (MT7_PLAY_SUBDIR, no path of the clone).
std::string Play_Dir()
{
#ifdef MT7_PLAY_SUBDIR
    return std::string(MT7_PLAY_DIR) + "/" MT7_PLAY_SUBDIR;
#else
    return MT7_PLAY_DIR;
#endif
}

const uint32_t WAIT_MS = 30000;      // a menu step on a loaded machine
const uint32_t MISSION_MS = 600000;  // loading and flying a mission in software GL (under the
                                     // sanitizers on a loaded machine the defeat run's two-minute
                                     // mission took over 6 minutes)
const uint32_t PEER_MS = 90000;      // the other player's start and a few menu steps
const int SCREEN_W = 640, SCREEN_H = 480;
// The ground's shot: pixels of the bottom fifth that may be neither grass
// nor the cockpit's light marks (its gauges' dim panel: about a hundred at
// 800 by 600; the player's own arms drawn from inside took about 5000).
const long GROUND_OTHER = 400;
// How far a letter's soft edge may lie from the dark backing it stands on.
const int PANEL_EDGE = 3;
// The squad's shot: hull pixels each side needs, past this gap from the
// middle; the effects' shot: fire pixels it needs.
const int SQUAD_GAP = 40, SQUAD_HULL_PIXELS = 150, FIRE_PIXELS = 40;
// The message's shot: yellow pixels of its words it needs (a line of two
// words draws about 150 over the ground).
const long MESSAGE_PIXELS = 60;
// The sky's shot: how far (in red, green and blue summed) a row of the sky
// may differ from side to side.
const int SKY_SPREAD = 60;
// A mission played by an event file runs 20 frames a simulated second; its
// script ends it well before this many frames, which only guard the run.
const int MISSION_FRAMES = 4000;
const char PROFILE[] = "windowed = 1\nnosound = 1\nsoftware = 1\n";
const char EVENT_RUN_SETTINGS[] = "simseed = 52\nsimstep = 0.05\n";
const size_t LOG_TAIL_LINES = 60;
const useconds_t WATCH_US = 2000;   // the census's watch over the display
// How long the game runs between two pictures of a step that looks at every
// frame: well under the time it takes to draw one (about 12 ms of its run in
// software GL, three slices), so that no frame comes and goes unseen.
const useconds_t FRAME_SLICE_US = 4000;

// Writes the text as the whole file; appended with `append`.
void Write_Text(const std::string &path, const std::string &text, bool append = false)
{
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    out << text;
}

// The time, in milliseconds, that the process's main thread (the game's
// frames) has spent ready to run while the machine ran others
// (/proc/PID/schedstat: time on the processor, time waiting for it, in
// nanoseconds); -1 when it cannot be read.
inline long long Run_Queue_Wait_Ms(pid_t pid)
{
    if (pid <= 0)
        return -1;
    FILE *file = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (!file)
        return -1;
    unsigned long long ran = 0, waited = 0;
    const bool read = std::fscanf(file, "%llu %llu", &ran, &waited) == 2;
    std::fclose(file);
    return read ? static_cast<long long>(waited / 1000000) : -1;
}

// The time a game has been kept waiting for the processor since a mark:
// a wait that its own drawing or the other player's game stands behind
// takes that much longer on a loaded machine.
struct Starved_Game {
    pid_t pid = 0;
    long long mark = -1;
    void Mark(pid_t game)
    {
        pid = game;
        mark = Run_Queue_Wait_Ms(game);
    }
    uint32_t Since() const
    {
        const long long now = Run_Queue_Wait_Ms(pid);
        return mark >= 0 && now >= mark ? static_cast<uint32_t>(now - mark) : 0;
    }
};

struct Step {
    int line = 0;
    std::string verb, what, rest;
    std::vector<std::string> words;
};

// Splits a script into steps; false with the line of the first step it does
// not know.
bool ReadScript(const std::string &text, std::vector<Step> &steps, std::string &error)
{
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        Step s;
        s.line = n;
        if (!(words >> s.verb))
            continue;
        if (s.verb == "wait" || s.verb == "shot")
            words >> s.what;
        std::getline(words >> std::ws, s.rest);
        while (!s.rest.empty() && isspace(static_cast<unsigned char>(s.rest.back())))
            s.rest.pop_back();
        std::istringstream rest(s.rest);
        for (std::string w; rest >> w;)
            s.words.push_back(w);
        static const char *const known[] = {
            "start",       "click",       "type",       "wait drawn",  "wait log",    "wait ended",   "wait saves",
            "shot drawn",  "shot unlit",  "shot world", "shot units",  "shot hud",    "cpu",          "events",
            "wait file",   "pick",        "rpick",      "key",         "wait rows",   "shot rows",    "note",
            "wait peer",   "popup",       "setting",    "shot same",   "shot squad",  "shot effects", "wait unlit",
            "wait logged", "census",      "shot moved", "wait popped", "shot popped", "shot sky",     "shot nohud",
            "scroll",      "shot ground", "shot movie", "shot message", "shot clear",
            "shot words"};
        std::string key = s.what.empty() ? s.verb : s.verb + " " + s.what;
        bool ok = false;
        for (const char *k : known)
            ok = ok || key == k;
        const bool bare = s.what == "world" || s.what == "units" || s.what == "hud" || s.what == "squad" ||
                          s.what == "effects" || s.what == "sky" || s.what == "nohud" || s.what == "ground" ||
                          s.what == "movie" || s.what == "message";
        const bool counted =
            s.verb == "pick" || s.verb == "rpick" || s.verb == "scroll" || s.what == "rows" || s.what == "popped";
        const bool only = s.what == "rows" && s.words.size() == 3 && s.words[2] == "only";
        const bool anchored = s.what == "popped" && s.words.size() == 4 && s.words[2] == "at";
        const bool columns = s.what == "same" && s.words.size() == 3 && std::atoi(s.words[1].c_str()) >= 0 &&
                             std::atoi(s.words[2].c_str()) >= std::atoi(s.words[1].c_str());
        const bool setting = s.verb == "setting" && s.words.size() == 3 && s.words[1] == "=";
        const bool logged = s.what == "logged" && s.words.size() >= 2 && std::atoi(s.words[0].c_str()) > 0;
        const bool alone = s.verb == "start" || s.verb == "census";
        if (!ok || (!alone && !bare && s.words.empty()) || (s.what == "file" && s.words.size() < 2) ||
            (counted && (s.words.size() != (only ? 3u : anchored ? 4u : 2u) || std::atoi(s.words[1].c_str()) < 0)) ||
            (s.what == "same" && !columns) || (s.verb == "setting" && !setting) || (s.what == "logged" && !logged)) {
            error = "line " + std::to_string(n) + ": not a step: " + line;
            return false;
        }
        steps.push_back(s);
    }
    return true;
}

// A window read before it is mapped, or after it went, answers with an X
// error: the driver tries again instead of letting Xlib end it.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The game's viewable top-level windows with that title.
void FindTitled(Display *d, Window w, const char *title, std::vector<Window> &found)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            XWindowAttributes a;
            if (std::strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable)
                found.push_back(children[i]);
            XFree(name);
        }
        FindTitled(d, children[i], title, found);
    }
    if (children)
        XFree(children);
}

struct Rgb {
    int r, g, b;
};

// The game's screen as the X server holds it: its pixel words as they came,
// each colour read out of them where the server's masks put it (the waits
// grab the screen many times a second and mostly look at a few blocks).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t masks[3] = {0xff0000u, 0xff00u, 0xffu};
    int shifts[3] = {16, 8, 0};
    Rgb At(int x, int y) const
    {
        const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
        return {static_cast<int>((v & masks[0]) >> shifts[0]), static_cast<int>((v & masks[1]) >> shifts[1]),
                static_cast<int>((v & masks[2]) >> shifts[2])};
    }
    // A pixel added after the last, in the picture's layout.
    void Add(Rgb c)
    {
        pixels.push_back(static_cast<uint32_t>(c.r) << shifts[0] | static_cast<uint32_t>(c.g) << shifts[1] |
                         static_cast<uint32_t>(c.b) << shifts[2]);
    }
    // Pixels of the rectangle that pass the test; none for a rectangle
    // off the picture.
    template <class Test>
    long Count(int x, int y, int w, int h, Test test) const
    {
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
            return 0;
        long n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                n += test(At(i, j));
        return n;
    }
    // Light pixels of the rectangle: labels and texts.
    long Light(int x, int y, int w, int h) const
    {
        return Count(x, y, w, h, [](Rgb c) { return c.r > 150 && c.g > 150 && c.b > 60; });
    }
    // Bright pixels of any colour: words whatever their colour.
    long Inked(int x, int y, int w, int h) const
    {
        return Count(x, y, w, h, [](Rgb c) { return std::max({c.r, c.g, c.b}) > 150; });
    }
    // The units' hulls: orange-brown, unlike sky and grass.
    int Hulls(int fromX, int toX, int fromY, int toY) const
    {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x) {
                const Rgb c = At(x, y);
                n += c.r > c.g + 15 && c.g > c.b;
            }
        return n;
    }
    void Save(const std::string &path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        std::string bytes;
        bytes.reserve(pixels.size() * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb c = At(x, y);
                bytes += static_cast<char>(c.r);
                bytes += static_cast<char>(c.g);
                bytes += static_cast<char>(c.b);
            }
        out << bytes;
    }
};

// The host's line when the simulation returns, after every mission.
const char SIM_RETURNED[] = "host: sim_main returned ";

// How many times the text stands in the log.
size_t Count_In(const std::string &log, const std::string &text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

int g_files = 0;
int CountFile(const char *, const struct stat *, int flag, struct FTW *)
{
    g_files += flag == FTW_F;
    return 0;
}

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int tries = 0; tries < 100 && !display; ++tries) {
            display = XOpenDisplay(nullptr);
            if (!display)
                usleep(100000);
        }
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(IgnoreXError);
        // A data directory of our own (the built tree and our front-end
        // settings) and a home without preferences: a first run.
        data = dir.path() + "/data";
        const char *ownHome = getenv("MT7_PLAY_HOME");
        home = ownHome && *ownHome ? ownHome : dir.path() + "/home";
        mkdir(data.c_str(), 0700);
        mkdir(home.c_str(), 0700);
        mkdir((home + "/.vesk").c_str(), 0700);
        DIR *tree = opendir(MT7_BUILD_DATA_DIR);
        ASSERT_NE(tree, nullptr);
        while (dirent *e = readdir(tree)) {
            if (e->d_name[0] == '.' || std::strcmp(e->d_name, "mt7shell.cfg") == 0)
                continue;
            std::string from = std::string(MT7_BUILD_DATA_DIR) + "/" + e->d_name;
            ASSERT_EQ(symlink(from.c_str(), (data + "/" + e->d_name).c_str()), 0);
        }
        closedir(tree);
        dir.write("data/mt7shell.cfg", "hush true\nplaytitlemovie false\n");
        // The mission ends itself after a few hundred frames, in a window.
        Write_Text(home + "/.vesk/userprofile.txt", std::string("simframes = 300\n") + PROFILE);
        const char *peerHome = getenv("MT7_PLAY_PEER");
        peer = peerHome ? peerHome : "";

        std::string root = std::string(MT7_SHELL_LAYOUTS) + "/";
        layouts = std::make_unique<ldl>((root + "mt7shell.ldl").c_str(), root.c_str(), 1);
        const char *shots = getenv("MT7_PLAY_SHOTS");
        shotDir = shots ? shots : "";
    }
    void TearDown() override
    {
        Stop_Watch();
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        Drop_Shared_Image();
        if (display && shm.shmaddr) {
            XShmDetach(display, &shm);
            XSync(display, False);
        }
        if (shm.shmaddr)
            shmdt(shm.shmaddr);
        if (display)
            XCloseDisplay(display);
    }

    std::string Pref() const { return home + "/.vesk/mt7"; }
    // The run's log as it stands. The waits read it twenty times a second
    // while a mission runs: it is read into the same room each time (valid
    // until the next read).
    const std::string &Log() const
    {
        logText.clear();
        if (FILE *file = std::fopen((Pref() + "/mt7.log").c_str(), "rb")) {
            char buffer[16384];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                logText.append(buffer, n);
            std::fclose(file);
        }
        return logText;
    }
    // The last lines of the run's log.
    std::string LogTail() const
    {
        const std::string &log = Log();
        size_t at = log.size(), lines = 0;
        while (at > 0 && lines <= LOG_TAIL_LINES)
            lines += log[--at] == '\n';
        return at > 0 ? log.substr(at + 1) : log;
    }

    // The next runs' missions are played by the event file of tests/play:
    // a fixed seed and frame step, and room for the script to end them.
    std::string Events(const std::string &name)
    {
        if (name.find('/') != std::string::npos)
            return "an event file is named without a folder: " + name;
        // The script's own folder, else tests/play (the missions' runs
        // fly the first mission by its own victory run).
        std::string path = Play_Dir() + "/" + name;
        if (access(path.c_str(), R_OK) != 0)
            path = Play_Dir() + "/../" + name;
        if (access(path.c_str(), R_OK) != 0)
            return "no event file " + name + " in " + Play_Dir() + " or its parent";
        Write_Text(home + "/.vesk/userprofile.txt", "simframes = " + std::to_string(MISSION_FRAMES) + "\n" + PROFILE +
                                                        EVENT_RUN_SETTINGS + "simevents = " + path + "\n");
        return "";
    }

    void Start()
    {
        ASSERT_LE(child, 0) << "the game is still running";
        // The last line of a name counts: the caller's settings over the
        // script's.
        if (const char *settings = getenv("MT7_PLAY_SETTINGS"))
            Write_Text(home + "/.vesk/userprofile.txt", settings, true);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlives the test
            setenv("HOME", home.c_str(), 1);
            setenv("MT7_DATA", data.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            // Mesa's software driver is unloaded when the simulation closes
            // its display, and blocks it keeps till exit would be reported
            // with no module left to match the suppressions against (the
            // test programs keep the driver loaded; the game does not).
            const char *asan = getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            std::string program = std::string(MT7_BIN_DIR) + "/mt7";
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        Write_Text(home + "/play.game", std::to_string(child) + "\n");
    }

    // The game's window on the screen now; 0 while there is none, or while
    // the front end's and the simulation's are both up for a moment.
    Window GameWindow()
    {
        std::vector<Window> found;
        FindTitled(display, DefaultRootWindow(display), "Kestrovar 2", found);
        return found.size() == 1 ? found[0] : 0;
    }
    // The drawing window inside it, which SDL reads its input from.
    Window InputWindow(Window w)
    {
        Window root, parent, *children = nullptr, input = w;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n) && n > 0)
            input = children[0];
        if (children)
            XFree(children);
        return input;
    }
    // The top-left 640 by 480 of the game's window, where the front end
    // draws; `whole`: all of it, as large as the mission's screen mode made it.
    // The waits grab the screen twenty times a second for minutes: through
    // shared memory the server writes the pixels straight where they are
    // read (no copy through the socket, no fresh megabyte of image a grab).
    bool Grab(Picture &p, bool whole = false)
    {
        Window w = GameWindow();
        if (!w)
            return false;
        int width = SCREEN_W, height = SCREEN_H;
        XWindowAttributes a;
        if (whole) {
            if (!XGetWindowAttributes(display, w, &a) || a.width < SCREEN_W || a.height < SCREEN_H)
                return false;
            width = a.width;
            height = a.height;
        }
        XImage *image = Shared_Image(width, height);
        const bool shared = image && XShmGetImage(display, w, image, 0, 0, AllPlanes);
        if (!shared)
            image = XGetImage(display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
        if (!image)
            return false;
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<size_t>(width) * height);
        const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
        for (int c = 0; c < 3; ++c) {
            p.masks[c] = static_cast<uint32_t>(masks[c]);
            p.shifts[c] = masks[c] ? __builtin_ctzl(masks[c]) : 0;
        }
        // The server's own 32-bit pixels in this machine's byte order are
        // taken a row at a time; any other layout through Xlib, a pixel at a
        // time.
        const bool words = image->bits_per_pixel == 32 &&
                           image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
        for (int y = 0; y < height; ++y) {
            uint32_t *row = p.pixels.data() + static_cast<size_t>(y) * width;
            if (words) {
                std::memcpy(row, image->data + static_cast<size_t>(y) * image->bytes_per_line,
                            static_cast<size_t>(width) * 4);
                continue;
            }
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        }
        if (!shared)
            XDestroyImage(image);
        return true;
    }
    // An image of that size over the shared segment (made at the first
    // grab, as large as the screen); none where the server offers no shared
    // memory, or the segment cannot be made.
    XImage *Shared_Image(int width, int height)
    {
        if (!shm.shmaddr && !shmTried) {
            shmTried = true;
            Screen *screen = DefaultScreenOfDisplay(display);
            const size_t bytes = static_cast<size_t>(WidthOfScreen(screen)) * HeightOfScreen(screen) * 4;
            if (!XShmQueryExtension(display) || DefaultDepthOfScreen(screen) > 32)
                return nullptr;
            shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shm.shmid < 0)
                return nullptr;
            void *at = shmat(shm.shmid, nullptr, 0);
            shm.shmaddr = at == reinterpret_cast<void *>(-1) ? nullptr : static_cast<char *>(at);
            shm.readOnly = False;
            bool attached = shm.shmaddr && XShmAttach(display, &shm);
            XSync(display, False);
            // Gone with the last process that holds it, whatever ends this one.
            shmctl(shm.shmid, IPC_RMID, nullptr);
            // A server that could not attach it answers every grab with an
            // error: one pixel of the root window tells.
            if (attached) {
                XImage *probe = XShmCreateImage(display, DefaultVisualOfScreen(screen), DefaultDepthOfScreen(screen),
                                                ZPixmap, nullptr, &shm, 1, 1);
                if (probe)
                    probe->data = shm.shmaddr;
                attached = probe && XShmGetImage(display, RootWindowOfScreen(screen), probe, 0, 0, AllPlanes);
                if (probe) {
                    probe->data = nullptr;
                    XDestroyImage(probe);
                }
                if (!attached) {
                    XShmDetach(display, &shm);
                    XSync(display, False);
                }
            }
            if (!attached) {
                if (shm.shmaddr)
                    shmdt(shm.shmaddr);
                shm.shmaddr = nullptr;
                return nullptr;
            }
            shmBytes = bytes;
        }
        if (!shm.shmaddr)
            return nullptr;
        if (shmImage && shmImage->width == width && shmImage->height == height)
            return shmImage;
        Drop_Shared_Image();
        Screen *screen = DefaultScreenOfDisplay(display);
        shmImage = XShmCreateImage(display, DefaultVisualOfScreen(screen), DefaultDepthOfScreen(screen), ZPixmap,
                                   nullptr, &shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (shmImage && static_cast<size_t>(shmImage->bytes_per_line) * height > shmBytes) {
            Drop_Shared_Image();
            return nullptr;
        }
        if (shmImage)
            shmImage->data = shm.shmaddr;
        return shmImage;
    }
    void Drop_Shared_Image()
    {
        if (!shmImage)
            return;
        shmImage->data = nullptr;   // the segment's, not the image's to free
        XDestroyImage(shmImage);
        shmImage = nullptr;
    }

    // A layout block's place on the screen: its own offset added to those of
    // the blocks that hold it. False when the layout has no such block.
    // Two decimal numbers naming a point of the screen.
    static bool Point(const std::string &a, const std::string &b, int &x, int &y)
    {
        char *end = nullptr;
        x = static_cast<int>(std::strtol(a.c_str(), &end, 10));
        if (a.empty() || *end || x < 0 || x >= SCREEN_W)
            return false;
        y = static_cast<int>(std::strtol(b.c_str(), &end, 10));
        return !b.empty() && !*end && y >= 0 && y < SCREEN_H;
    }
    bool Place(const std::string &name, int &x, int &y, int &w, int &h)
    {
        ldl_datablock *b = layouts->FindDataBlock(name.c_str(), nullptr);
        if (!b)
            return false;
        w = b->GetInt("widthpix");
        h = b->GetInt("heightpix");
        x = y = 0;
        for (; b; b = b->Parent()) {
            x += b->GetInt("xpix");
            y += b->GetInt("ypix");
        }
        return w > 0 && h > 0;
    }

    // Polls the check until it holds, the deadline passes or the game ends,
    // `pause` apart. The deadline counts the time the games had the
    // machine: it moves on by as long as this player's game, or the other
    // player's (whose steps this one may wait on), was kept waiting for the
    // processor meanwhile, whichever was kept longer.
    bool Until(uint32_t ms, const std::function<bool()> &check, std::string &why, useconds_t pause = 50000)
    {
        const uint32_t begun = GetTickCount();
        Starved_Game own;
        own.Mark(child);
        std::vector<Starved_Game> others;
        for (pid_t game : Peer_Games()) {
            others.emplace_back();
            others.back().Mark(game);
        }
        for (;;) {
            if (check())
                return true;
            int status = 0;
            if (Ended(status)) {
                why = "the game ended early with status " + std::to_string(status);
                return false;
            }
            uint32_t kept = own.Since();
            for (const Starved_Game &other : others)
                kept = std::max(kept, other.Since());
            if (GetTickCount() - begun > ms + kept)
                return false;
            usleep(pause);
        }
    }
    // The other players' homes: MT7_PLAY_PEER names them, ':' apart.
    std::vector<std::string> Peers() const
    {
        std::vector<std::string> homes;
        for (size_t at = 0; at < peer.size();) {
            const size_t end = std::min(peer.find(':', at), peer.size());
            if (end > at)
                homes.push_back(peer.substr(at, end - at));
            at = end + 1;
        }
        return homes;
    }
    // Whether another player has failed (his notes say so).
    bool Peer_Failed() const
    {
        for (const std::string &other : Peers())
            if (Read_File(other + "/play.notes").find("failed\n") != std::string::npos)
                return true;
        return false;
    }
    // The other players' games (each one's process id, which his driver
    // keeps in his home while it runs; 0 for none).
    std::vector<pid_t> Peer_Games() const
    {
        std::vector<pid_t> games;
        for (const std::string &other : Peers())
            games.push_back(static_cast<pid_t>(std::atoi(Read_File(other + "/play.game").c_str())));
        return games;
    }
    // Stops the game and waits until every thread of it has stopped (or it
    // has ended: Ended still reaps it); what it drew stays on the screen.
    void Hold_Game()
    {
        if (child <= 0 || kill(child, SIGSTOP) != 0)
            return;
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    void Release_Game()
    {
        if (child > 0)
            kill(child, SIGCONT);
    }
    bool Ended(int &status)
    {
        int s = 0;
        if (child <= 0 || waitpid(child, &s, WNOHANG) != child)
            return false;
        child = 0;
        Write_Text(home + "/play.game", "0\n");
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -2;
        return true;
    }

    void Send(Window target, XEvent &e, long mask)
    {
        XSendEvent(display, target, True, mask, &e);
        XFlush(display);
    }
    void Click(int x, int y, unsigned int button = Button1)
    {
        lastX = x;
        lastY = y;
        Window input = InputWindow(GameWindow());
        for (int type : {MotionNotify, ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.type = type;
            e.xbutton.window = input;
            e.xbutton.root = DefaultRootWindow(display);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.same_screen = True;
            e.xbutton.button = button;
            e.xbutton.state = type == ButtonRelease ? (button == Button3 ? Button3Mask : Button1Mask) : 0;
            Send(input, e,
                 type == MotionNotify ? PointerMotionMask : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
            // The button held as a hand holds it: the front end sees the
            // move, the press and the release in states of their own.
            Pause_With_Game(type == ButtonPress ? 150 : 50);
        }
    }
    // Sleeps `ms`, and then as long again as the game was kept waiting for
    // the processor meanwhile. The game's main thread hands the window's
    // events on once a frame: on a loaded machine a frame can outlast the
    // pause, the move and the press then reach the mouse's thread together
    // and make one state, and a pop-up list whose opening button still
    // holds the pointer's view takes that press for one outside it.
    void Pause_With_Game(uint32_t ms)
    {
        Starved_Game own;
        own.Mark(child);
        usleep(ms * 1000);
        for (uint32_t granted = 0, kept; (kept = own.Since()) > granted && kept < WAIT_MS; granted = kept)
            usleep((kept - granted) * 1000);
    }
    void Type(const std::string &text)
    {
        for (char ch : text) {
            char name[2] = {static_cast<char>(tolower(static_cast<unsigned char>(ch))), 0};
            Key(ch == ' ' ? XK_space : XStringToKeysym(name), isupper(static_cast<unsigned char>(ch)) ? ShiftMask : 0);
        }
    }
    // One key pressed and released, with the modifiers of `state`.
    void Key(KeySym sym, unsigned int state = 0)
    {
        Window input = InputWindow(GameWindow());
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.type = type;
            e.xkey.window = input;
            e.xkey.root = DefaultRootWindow(display);
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(display, sym);
            e.xkey.state = state;
            Send(input, e, type == KeyPress ? KeyPressMask : KeyReleaseMask);
            usleep(30000);
        }
    }

    // Row `row` of a list block: the block's place cut to that row (rows
    // one item height apart from the list's top).
    bool RowPlace(const std::string &list, int row, int &x, int &y, int &w, int &h)
    {
        ldl_datablock *b = layouts->FindDataBlock(list.c_str(), nullptr);
        if (!b || !Place(list, x, y, w, h))
            return false;
        int step = b->GetInt("itemheight");
        if (step <= 0)
            if (ldl_datablock *item = layouts->FindDataBlock((list + ".item").c_str(), nullptr))
                step = item->GetInt("heightpix");
        if (step <= 0 || (row + 1) * step > h)
            return false;
        y += row * step;
        h = step;
        return true;
    }

    // The middle of the down arrow of a list block's scroll bar: the arrow
    // ends the bar at the list's foot, and the bar stands right of the
    // list (moved by the list's "rangeryoffsetx" and "rangeryoffsety"). A
    // drop-down's list lies in its own window, placed when it opens: below
    // the drop-down, as wide as the drop-down and its button, as high as
    // the window's block; the list narrows to keep the bar inside it.
    bool DownArrow(const std::string &list, int &x, int &y)
    {
        ldl_datablock *b = layouts->FindDataBlock(list.c_str(), nullptr);
        ldl_datablock *bar = layouts->FindDataBlock((list + ".rangery").c_str(), nullptr);
        ldl_datablock *arrow = layouts->FindDataBlock((list + ".rangery.incy").c_str(), nullptr);
        int w, h;
        if (!b || !bar || !arrow || !Place(list, x, y, w, h))
            return false;
        const int width = bar->GetInt("widthpix"), tall = arrow->GetInt("heightpix");
        int right = x + w + width, foot = y + h;
        const std::string opened = ".window.listbox";
        if (list.size() > opened.size() && list.compare(list.size() - opened.size(), opened.size(), opened) == 0) {
            const std::string dropDown = list.substr(0, list.size() - opened.size());
            ldl_datablock *button = layouts->FindDataBlock((dropDown + ".button").c_str(), nullptr);
            int dx, dy, dw, dh, wx, wy, ww, wh;
            if (!button || !Place(dropDown, dx, dy, dw, dh) || !Place(dropDown + ".window", wx, wy, ww, wh))
                return false;
            right = dx + dw + button->GetInt("widthpix");
            foot = dy + dh + wh;
        }
        x = right - width / 2 + b->GetInt("rangeryoffsetx");
        y = foot - tall / 2 + b->GetInt("rangeryoffsety");
        return width > 0 && tall > 0;
    }

    // A pop-up list of `rows` rows that opened at the last click, or at the
    // block `anchor` when one is named: the list
    // is as tall as its rows and its margins ("inflatey"), at most as wide
    // as its block, and kept on the screen; a name fills the first
    // kPoppedNameWidth pixels of its row or part of them. Each row must hold words; past its
    // name, the first and last rows' top and foot must show the frame's
    // inside as the middle row does: a rim reaching into them lies under
    // their words.
    static constexpr int kPoppedNameWidth = 100;
    bool Popped(const std::string &list, int rows, const std::string &anchor, const Picture &p, std::string &why)
    {
        ldl_datablock *b = layouts->FindDataBlock(list.c_str(), nullptr);
        int x, y, w, h;
        if (!b || !Place(list, x, y, w, h) || rows <= 0) {
            why = "the layout has no list " + list;
            return false;
        }
        const int step = b->GetInt("itemheight"), mx = b->GetInt("inflatex"), my = b->GetInt("inflatey");
        const int tall = rows * step + 2 * my;
        int cornerX = lastX, cornerY = lastY;
        if (!anchor.empty()) {
            int ax, ay, aw, ah;
            if (!Place(anchor, ax, ay, aw, ah)) {
                why = "the layout has no block " + anchor;
                return false;
            }
            cornerX = ax;
            cornerY = ay + ah + tall <= SCREEN_H ? ay + ah : ay - tall;
        }
        const int left = std::max(0, std::min(cornerX, SCREEN_W - w));
        const int top = std::max(0, std::min(cornerY, SCREEN_H - tall));
        for (int r = 0; r < rows; ++r)
            if (p.Inked(left + mx, top + my + r * step, std::min(w - 2 * mx, kPoppedNameWidth), step) < 20) {
                why = "row " + std::to_string(r) + " of the pop-up " + list + " is empty";
                return false;
            }
        const int edge = left + mx + kPoppedNameWidth + kPoppedNameWidth / 5;
        const Rgb inside = p.At(edge, top + my + (rows / 2) * step + step / 2);
        for (int at : {top + my + 1, top + my + rows * step - 2}) {
            const Rgb c = p.At(edge, at);
            if (std::abs(c.r - inside.r) + std::abs(c.g - inside.g) + std::abs(c.b - inside.b) > 40) {
                why = "the frame's rim lies under a row of the pop-up " + list + " at y " + std::to_string(at);
                return false;
            }
        }
        return true;
    }

    // Where columns `first` to `last` of a list lie, from its left edge: the
    // widths of its column titles when it has them, else its item width.
    bool Column_Span(const std::string &list, int first, int last, int &left, int &right)
    {
        std::vector<int> widths;
        for (int n = 0;; ++n) {
            const std::string name = list + ".header.switch" + std::to_string(n);
            ldl_datablock *title = layouts->FindDataBlock(name.c_str(), nullptr);
            if (!title)
                break;
            widths.push_back(title->GetInt("widthpix"));
        }
        if (widths.empty()) {
            ldl_datablock *b = layouts->FindDataBlock(list.c_str(), nullptr);
            const int column = b ? b->GetInt("itemwidth") : 0;
            if (column <= 0)
                return false;
            widths.assign(static_cast<size_t>(last) + 1, column);
        }
        if (first < 0 || first > last || last >= static_cast<int>(widths.size()))
            return false;
        left = right = 0;
        for (int n = 0; n <= last; ++n) {
            if (n == first)
                left = right;
            right += widths[static_cast<size_t>(n)];
        }
        return true;
    }

    // This player's notes, for the other player of a two-player run.
    std::string Notes() const { return home + "/play.notes"; }
    void Note(const std::string &text) { Write_Text(Notes(), text + "\n", true); }

    // Columns `first` to `last` of a list block, as this player's screen
    // shows them, match the other player's: each keeps his in his home and
    // waits for the other's.
    std::string Same(const std::string &list, int first, int last)
    {
        if (peer.empty())
            return "no other player to compare with (MT7_PLAY_PEER)";
        int x, y, w, h;
        if (!layouts->FindDataBlock(list.c_str(), nullptr) || !Place(list, x, y, w, h))
            return "the layout has no list " + list;
        int left = 0, right = 0;
        if (!Column_Span(list, first, last, left, right) || right > w)
            return "the list " + list + " has no columns " + std::to_string(first) + " to " + std::to_string(last);
        // Whole or not at all: the other player may read it at any time.
        const std::string name = "/same-" + list + ".ppm", kept = home + name;
        const auto Keep_Columns = [&]() -> bool {
            Picture p;
            if (!Grab(p))
                return false;
            Picture part;
            part.width = right - left;
            part.height = h;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < part.width; ++i)
                    part.Add(p.At(x + left + i, y + j));
            part.Save(kept + ".part");
            return rename((kept + ".part").c_str(), kept.c_str()) == 0;
        };
        if (!Keep_Columns())
            return "no picture of " + list + " kept in " + kept;
        // A list may be drawn a frame or more after the values that fill it
        // came (a loaded machine draws late): while the two pictures differ,
        // each player keeps his anew, until they match or the time is up.
        std::string why = "another player kept no picture of " + list;
        bool same = false;
        Until(
            PEER_MS,
            [&] {
                if (Peer_Failed()) {
                    why = "another player failed";
                    return true;
                }
                const std::string mine = Read_File(kept);
                for (const std::string &other : Peers()) {
                    if (access((other + name).c_str(), R_OK) != 0)
                        return false;
                    if (Read_File(other + name) != mine) {
                        why = "columns " + std::to_string(first) + " to " + std::to_string(last) + " of " + list +
                              " differ from another player's: see " + kept + " and " + other + name;
                        return !Keep_Columns();
                    }
                }
                same = true;
                return true;
            },
            why);
        if (!same)
            return why;
        return "";
    }

    // Every named block holds something drawn, `inset` pixels in from its
    // edges (a plate's rim and bevel lie within WORDS_INSET).
    static constexpr int WORDS_INSET = 3;
    bool Drawn(const std::vector<std::string> &names, Picture &p, std::string &why, int inset = 0)
    {
        if (!Grab(p)) {
            why = "no game window";
            return false;
        }
        for (const std::string &name : names) {
            int x, y, w, h;
            if (!Place(name, x, y, w, h)) {
                why = "the layout has no block " + name;
                return false;
            }
            // Its words: the menus' texts are light on dark faces and
            // backgrounds.
            if (p.Light(x + inset, y + inset, w - 2 * inset, h - 2 * inset) < 20) {
                why = name + (inset ? " holds no words" : " is not drawn");
                return false;
            }
        }
        return true;
    }
    // None of the named blocks holds words (what the screen must not show).
    bool Unlit(const std::vector<std::string> &names, const Picture &p, std::string &why)
    {
        for (const std::string &name : names) {
            int x, y, w, h;
            if (!Place(name, x, y, w, h) || p.Light(x, y, w, h) >= 20) {
                why = name + " is drawn";
                return false;
            }
        }
        return true;
    }
    // Nothing drawn at the named blocks. The backdrops' shading changes by a
    // step or two of the screen's colours from one pixel to the next; a
    // plate's rim is dark against them all along its edge. An edge counts
    // as drawn when a quarter of its pixels stand out from their neighbours
    // outside the block.
    bool Clear(const std::vector<std::string> &names, const Picture &p, std::string &why)
    {
        const auto apart = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
        for (const std::string &name : names) {
            int x, y, w, h;
            if (!Place(name, x, y, w, h) || x < 1 || y < 1 || x + w > p.width || y + h > p.height) {
                why = "the layout has no block " + name + " inside the screen";
                return false;
            }
            if (p.Light(x, y, w, h) >= 20) {
                why = name + " holds words";
                return false;
            }
            int top = 0, left = 0;
            for (int i = x; i < x + w; ++i)
                top += apart(p.At(i, y), p.At(i, y - 1)) >= 24;
            for (int j = y; j < y + h; ++j)
                left += apart(p.At(x, j), p.At(x - 1, j)) >= 24;
            if (4 * top >= w || 4 * left >= h) {
                why = name + ": a plate is drawn there (its rim stands out along " + std::to_string(top) + " of " +
                      std::to_string(w) + " pixels of its top edge, " + std::to_string(left) + " of " +
                      std::to_string(h) + " of its left edge)";
                return false;
            }
        }
        return true;
    }
    bool World(const Picture &p, std::string &why)
    {
        const Rgb zenith = p.At(320, 2);
        bool sky = zenith.b > zenith.r + 60 && zenith.b > zenith.g + 40;
        bool grass = true;
        for (int x : {40, 320, 600}) {
            const Rgb ground = p.At(x, 470);
            grass = grass && ground.g > ground.r && ground.g > ground.b;
        }
        why = std::string(sky ? "" : "no sky at the top; ") + (grass ? "" : "no grass at the foot");
        return sky && grass;
    }
    // The sky's picture is one column of colours from the zenith down: a row
    // of the sky, above anything standing on the ground and below the
    // compass, differs from side to side only as far as the dome's curve
    // takes it (a few steps of the picture's rows).
    bool Sky(const Picture &p, std::string &why)
    {
        for (int y : {40, 80}) {
            int low = 3 * 255, high = 0, at = 0;
            for (int x = 0; x < SCREEN_W; x += 8) {
                const Rgb c = p.At(x, y);
                const int sum = c.r + c.g + c.b;
                high = std::max(high, sum);
                if (sum < low) {
                    low = sum;
                    at = x;
                }
            }
            if (high - low > SKY_SPREAD) {
                why = "the sky darkens at x " + std::to_string(at) + ", y " + std::to_string(y) + " (" +
                      std::to_string(low) + " against " + std::to_string(high) + ")";
                return false;
            }
        }
        return true;
    }
    // The bottom fifth of the whole window, below the horizon, holds grass
    // and the cockpit's light marks: nothing of the player's own machine
    // drawn from inside it (once its arms stood there as grey blocks whose
    // light changed with the heading).
    bool Ground(const Picture &p, std::string &why)
    {
        // The instruments' opaque dark backing (the DETECTED alarm's and the
        // speed lines' stand here) is a cockpit mark too: 0xFF140C08, (8, 12,
        // 20) as drawn; so are the soft edges of the letters on it, each within
        // a few pixels of the backing.
        auto panel = [](Rgb c) { return std::abs(c.r - 8) <= 3 && std::abs(c.g - 12) <= 3 && std::abs(c.b - 20) <= 3; };
        const int top = p.height * 4 / 5;
        auto onPanel = [&](int x, int y) {
            for (int j = std::max(0, y - PANEL_EDGE); j <= std::min(p.height - 1, y + PANEL_EDGE); ++j)
                for (int i = std::max(0, x - PANEL_EDGE); i <= std::min(p.width - 1, x + PANEL_EDGE); ++i)
                    if (panel(p.At(i, j)))
                        return true;
            return false;
        };
        long other = 0;
        for (int y = top; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Rgb c = p.At(x, y);
                other += !(c.g > c.r && c.g > c.b) && std::max({c.r, c.g, c.b}) < 200 && !panel(c) && !onPanel(x, y);
            }
        why = std::to_string(other) + " pixels of neither grass nor the cockpit's marks in the bottom fifth";
        return other <= GROUND_OTHER;
    }
    bool Units(const Picture &p, std::string &why)
    {
        // Standing on the ground ahead; nothing of them high in the sky.
        int ahead = p.Hulls(0, SCREEN_W, 150, 350), sky = p.Hulls(0, SCREEN_W, 0, 100);
        why = std::to_string(ahead) + " hull pixels ahead, " + std::to_string(sky) + " in the sky";
        return ahead > 300 && sky == 0;
    }
    // From outside: units on the ground both left and right of the middle,
    // where the squad stands beside and behind the player's own hull.
    bool Squad(const Picture &p, std::string &why)
    {
        const int left = p.Hulls(0, SCREEN_W / 2 - SQUAD_GAP, 150, SCREEN_H),
                  right = p.Hulls(SCREEN_W / 2 + SQUAD_GAP, SCREEN_W, 150, SCREEN_H), sky = p.Hulls(0, SCREEN_W, 0, 100);
        why = std::to_string(left) + " hull pixels left of the middle, " + std::to_string(right) + " right, " +
              std::to_string(sky) + " in the sky";
        return left > SQUAD_HULL_PIXELS && right > SQUAD_HULL_PIXELS && sky == 0;
    }
    // A weapon's fire in the band between sky and cockpit.
    bool Effects(const Picture &p, std::string &why)
    {
        const long fire =
            p.Count(0, 100, SCREEN_W, 300, [](Rgb c) { return c.r > 240 && c.g > 170 && c.b < 170; });
        why = std::to_string(fire) + " pixels of fire";
        return fire > FIRE_PIXELS;
    }
    // The console's message line: yellow words centred across the window,
    // at 0.35 of its height, whatever the mission's screen mode.
    bool Message(const Picture &p, std::string &why)
    {
        const int line = p.height * 35 / 100;
        const long words = p.Count(p.width / 2 - 150, line - 10, 300, 20, [](Rgb c) {
            // Not the white and bright yellow of a fire behind them.
            return c.r > 150 && c.r < 235 && c.g > 150 && c.g < 235 && c.b < 90 && std::abs(c.r - c.g) < 50;
        });
        why = std::to_string(words) + " pixels of the message line's words";
        return words > MESSAGE_PIXELS;
    }
    // A movie played over the whole screen fills its middle band of 640 by
    // 360 (at twice the movie's size) on a cleared, black screen: no menu
    // stands above or below it, and the band holds a picture, not a plate.
    bool Movie(const Picture &p, std::string &why)
    {
        const int kBandTop = (SCREEN_H - 360) / 2, kBandBottom = kBandTop + 352;
        const auto lit_pixel = [](Rgb c) { return c.r + c.g + c.b > 30; };
        const long lit = p.Count(0, 0, SCREEN_W, kBandTop, lit_pixel) +
                         p.Count(0, kBandBottom, SCREEN_W, SCREEN_H - kBandBottom, lit_pixel);
        std::set<int> colours;
        for (int y = kBandTop + 8; y < kBandBottom - 8; y += 4)
            for (int x = 8; x < SCREEN_W - 8; x += 4) {
                const Rgb c = p.At(x, y);
                colours.insert(c.r << 16 | c.g << 8 | c.b);
            }
        why = std::to_string(lit) + " lit pixels outside the middle band, " + std::to_string(colours.size()) +
              " colours in it";
        return lit < 50 && colours.size() > 200;
    }
    // The cockpit's armour outline, light grey where the ground is green: no
    // world draws it without the player's fire control.
    bool Cockpit(const Picture &p, std::string &why)
    {
        int outline = 0;
        for (int y = 420; y < SCREEN_H; ++y)
            for (int x = 0; x < 170; ++x) {
                const Rgb c = p.At(x, y);
                const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
                outline += low > 100 && high - low < 40;
            }
        why = std::to_string(outline) + " pixels of the armour outline";
        return outline > 200;
    }
    int SaveFiles()
    {
        g_files = 0;
        nftw((Pref() + "/save").c_str(), CountFile, 8, FTW_PHYS);
        return g_files;
    }

    // The game's processor time so far, all its threads, in clock ticks.
    bool CpuTicks(long long &ticks)
    {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the name (which may hold blanks): state is the 3rd,
        // user and system time the 14th and 15th.
        size_t close = text.rfind(')');
        if (close == std::string::npos)
            return false;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long user = 0, system = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            if (n == 14)
                user = std::atoll(field.c_str());
            if (n == 15)
                system = std::atoll(field.c_str());
        }
        ticks = user + system;
        return true;
    }
    std::string Cpu(const std::string &script, int line, double seconds)
    {
        long long before = 0, after = 0;
        if (child <= 0 || !CpuTicks(before))
            return "the game is not running";
        const uint32_t begun = GetTickCount();
        usleep(static_cast<useconds_t>(seconds * 1e6));
        const uint32_t took = GetTickCount() - begun;
        if (!CpuTicks(after))
            return "the game ended";
        const double used = static_cast<double>(after - before) / sysconf(_SC_CLK_TCK);
        printf("play %s:%d cpu: %.3f s of processor time in %.3f s, %.1f%% of a core\n", script.c_str(), line,
               used, took / 1000.0, took ? 100.0 * used / (took / 1000.0) : 0.0);
        return "";
    }

    // Runs one step; an empty string when it passed, else what went wrong.
    std::string Run(const Step &s, const std::string &script, int &shots)
    {
        std::string why = "timed out";
        // One picture's room serves every step: a step starts with none taken.
        Picture &p = grabbed;
        p.width = p.height = 0;
        if (s.verb == "start") {
            Start();
            return "";
        }
        if (s.verb == "click") {
            int x, y, w, h;
            if (s.words.size() == 2 && Point(s.words[0], s.words[1], x, y)) {
                Click(x, y);
                return "";
            }
            if (!Place(s.rest, x, y, w, h))
                return "the layout has no block " + s.rest;
            Click(x + w / 2, y + h / 2);
            return "";
        }
        if (s.verb == "type") {
            Type(s.rest);
            return "";
        }
        if (s.verb == "pick" || s.verb == "rpick") {
            int x, y, w, h;
            if (!RowPlace(s.words[0], std::atoi(s.words[1].c_str()), x, y, w, h))
                return "the layout has no row " + s.words[1] + " of a list " + s.words[0];
            Click(x + w / 2, y + h / 2, s.verb == "pick" ? Button1 : Button3);
            return "";
        }
        if (s.verb == "scroll") {
            int x, y;
            if (!DownArrow(s.words[0], x, y))
                return "the layout has no scroll bar of a list " + s.words[0];
            for (int n = std::atoi(s.words[1].c_str()); n > 0; --n)
                Click(x, y);
            return "";
        }
        if (s.verb == "popup") {
            const std::string window = s.rest.substr(0, s.rest.find('.'));
            int x, y, w, h, wx, wy, ww, wh;
            if (!Place(s.rest, x, y, w, h) || !Place(window, wx, wy, ww, wh))
                return "the layout has no block " + s.rest;
            const int left = std::max(0, std::min(lastX, SCREEN_W - ww));
            const int top = std::max(0, std::min(lastY, SCREEN_H - wh));
            Click(left + x - wx + w / 2, top + y - wy + h / 2);
            return "";
        }
        if (s.verb == "key") {
            const KeySym sym = XStringToKeysym(s.rest.c_str());
            if (sym == NoSymbol)
                return "no key " + s.rest;
            Key(sym);
            return "";
        }
        if (s.verb == "note") {
            Note(s.rest);
            return "";
        }
        if (s.verb == "setting") {
            Write_Text(home + "/.vesk/userprofile.txt", s.rest + "\n", true);
            return "";
        }
        if (s.what == "same")
            return Same(s.words[0], std::atoi(s.words[1].c_str()), std::atoi(s.words[2].c_str()));
        if (s.verb == "cpu")
            return Cpu(script, s.line, std::atof(s.rest.c_str()));
        if (s.verb == "census")
            return Census(script, s.line);
        if (s.verb == "events")
            return Events(s.rest);
        bool ok = false;
        if (s.what == "drawn")
            ok = Until(WAIT_MS, [&] { return Drawn(s.words, p, why); }, why);
        else if (s.what == "words")
            ok = Until(WAIT_MS, [&] { return Drawn(s.words, p, why, WORDS_INSET); }, why);
        else if (s.what == "logged") {
            const int times = std::atoi(s.words[0].c_str());
            const std::string text = s.rest.substr(s.rest.find_first_not_of(" \t", s.words[0].size()));
            ok = Until(MISSION_MS, [&] {
                int found = 0;
                const std::string &log = Log();
                for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                    ++found;
                why = "logged " + std::to_string(found) + " times";
                return found >= times;
            }, why);
        } else if (s.what == "log") {
            // A result is the last mission's (the log's text since the
            // simulation last started): it is logged once, and another
            // result than the one waited for fails the step at once.
            const std::string result = "sim_main: the transfer block holds result ";
            const bool isResult = s.rest.compare(0, result.size(), result) == 0;
            bool other = false;
            ok = Until(MISSION_MS, [&] {
                const std::string &log = Log();
                size_t from = 0;
                if (isResult) {
                    const size_t started = log.rfind("sim_main: started");
                    from = started == std::string::npos ? 0 : started;
                }
                if (log.find(s.rest, from) != std::string::npos)
                    return true;
                const size_t at = isResult ? log.find(result, from) : std::string::npos;
                if (at != std::string::npos) {
                    why = "the mission ended otherwise: " + log.substr(at, log.find('\n', at) - at);
                    other = true;
                }
                return other;
            }, why) && !other;
        }
        else if (s.what == "file") {
            const std::string text = s.rest.substr(s.rest.find(s.words[1]));
            if (s.words[0].find("..") != std::string::npos)
                return "a file of the preference directory is named without \"..\"";
            ok = Until(MISSION_MS, [&] {
                return Read_File(Pref() + "/" + s.words[0]).find(text) != std::string::npos;
            }, why);
        }
        else if (s.what == "rows") {
            const int rows = std::atoi(s.words[1].c_str());
            ok = Until(WAIT_MS, [&] {
                if (!Grab(p))
                    return false;
                for (int r = 0; r < rows; ++r) {
                    int x, y, w, h;
                    if (!RowPlace(s.words[0], r, x, y, w, h)) {
                        why = "the layout has no row " + std::to_string(r) + " of a list " + s.words[0];
                        return false;
                    }
                    if (p.Inked(x, y, w, h) < 20) {
                        why = "row " + std::to_string(r) + " of " + s.words[0] + " is empty";
                        return false;
                    }
                }
                // "only": the row after them holds nothing (a line that must
                // not have come). Its top quarter is left out: a text box
                // sets its lines a few pixels into the box, so the last
                // line's foot reaches there.
                int x, y, w, h;
                if (s.words.size() == 3 && RowPlace(s.words[0], rows, x, y, w, h) &&
                    p.Inked(x, y + h / 4, w, h - h / 4) >= 20) {
                    why = "row " + std::to_string(rows) + " of " + s.words[0] + " holds something";
                    return false;
                }
                return true;
            }, why);
        } else if (s.what == "popped") {
            ok = Until(WAIT_MS, [&] { return Grab(p) && Popped(s.words[0], std::atoi(s.words[1].c_str()),
                                                             s.words.size() == 4 ? s.words[3] : "", p, why); },
                       why);
        } else if (s.what == "peer") {
            if (peer.empty())
                return "no other player to wait on (MT7_PLAY_PEER)";
            ok = Until(PEER_MS, [&] {
                if (Peer_Failed()) {
                    why = "another player failed";
                    return true;
                }
                for (const std::string &other : Peers())
                    if (Read_File(other + "/play.notes").find(s.rest + "\n") != std::string::npos)
                        return true;
                return false;
            }, why) && why != "another player failed";
        } else if (s.what == "ended") {
            int status = -1;
            uint32_t deadline = GetTickCount() + WAIT_MS;
            while (!(ok = Ended(status)) && GetTickCount() < deadline)
                usleep(50000);
            if (ok && status != std::atoi(s.rest.c_str()))
                return "the game ended with status " + std::to_string(status);
        } else if (s.what == "saves")
            ok = Until(WAIT_MS, [&] {
                why = std::to_string(SaveFiles()) + " saves";
                return SaveFiles() == std::atoi(s.rest.c_str());
            }, why);
        else if (s.what == "moved") {
            int x, y, w, h;
            if (!Place(s.rest, x, y, w, h))
                return "the layout has no block " + s.rest;
            if (!kept.width)
                return "no picture kept before";
            const Picture before = kept;
            ok = Until(WAIT_MS, [&] {
                if (!Grab(p))
                    return false;
                long differ = 0;
                for (int j = y; j < y + h; ++j)
                    for (int i = x; i < x + w; ++i) {
                        const Rgb a = p.At(i, j), b = before.At(i, j);
                        differ += a.r != b.r || a.g != b.g || a.b != b.b;
                    }
                why = s.rest + " looks as before";
                return differ >= 20;
            }, why);
        }
        else if (s.what == "unlit" && s.verb == "wait")
            ok = Until(WAIT_MS, [&] { return Grab(p) && Unlit(s.words, p, why); }, why);
        else if (s.what == "unlit")
            ok = Grab(p) && Unlit(s.words, p, why);
        else if (s.what == "clear")
            ok = Grab(p) && Clear(s.words, p, why);
        else if (s.what == "world")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why); }, p, why);
        else if (s.what == "sky")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why); }, p, why) && Sky(p, why);
        else if (s.what == "ground")
            ok = Mission_Shot([&] { return Grab(p, true) && World(p, why); }, p, why) && Ground(p, why);
        else if (s.what == "units")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why) && Units(p, why); }, p, why);
        else if (s.what == "hud")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why) && Cockpit(p, why); }, p, why);
        else if (s.what == "nohud")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why); }, p, why) && !Cockpit(p, why);
        else if (s.what == "squad")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why) && Squad(p, why); }, p, why);
        else if (s.what == "message")
            ok = Mission_Shot([&] { return Grab(p, true) && Message(p, why); }, p, why);
        else if (s.what == "movie")
            ok = Until(
                WAIT_MS, [&] { return Grab(p) && Movie(p, why); }, why);
        else if (s.what == "effects")
            ok = Mission_Shot([&] { return Grab(p) && World(p, why) && Effects(p, why); }, p, why, true);
        if (!ok && p.width)
            failedPicture = p;
        if (s.verb == "shot" && p.width)
            kept = p;
        if (s.verb == "shot" && !shotDir.empty() && p.width)
            p.Save(shotDir + "/" + script.substr(script.rfind('/') + 1) + "-" + std::to_string(++shots) + "-" + s.what +
                   ".ppm");
        return ok ? "" : why;
    }

    // A picture of the mission, waited for while a mission runs or is on its
    // way: once the simulation has returned since the step began (the
    // mission on the screen, or the next one, is over) it can no longer
    // come, and the step fails at once rather than at the mission's guard.
    // `p` is left holding the last picture grabbed while the mission ran.
    // `everyFrame`: what it waits for may show for a few frames only, and a
    // mission played by an event file draws its frames as fast as it can
    // (a 50 ms wait would pass over four of them; a loaded machine that
    // keeps the driver waiting, over more): the game is let run for a
    // slice shorter than a frame and stopped while its screen is looked at.
    bool Mission_Shot(const std::function<bool()> &seen, Picture &p, std::string &why, bool everyFrame = false)
    {
        const size_t returned = Count_In(Log(), SIM_RETURNED);
        Picture running;
        bool over = false;
        const std::function<bool()> look = [&] {
            if (seen())
                return true;
            if (Count_In(Log(), SIM_RETURNED) > returned) {
                why = "the mission ended before the screen showed it (" + why + ")";
                return over = true;
            }
            // The last picture of the world, past the mission's fade to
            // black at its end.
            // (Swapped, not copied: the next grab fills what was kept before.)
            std::string drawn;
            if (!running.width || World(p, drawn))
                std::swap(running, p);
            return false;
        };
        bool ok = false;
        if (everyFrame) {
            ok = Until(
                MISSION_MS,
                [&] {
                    Release_Game();
                    usleep(FRAME_SLICE_US);
                    Hold_Game();
                    return look();
                },
                why, 0);
            Release_Game();
        } else
            ok = Until(MISSION_MS, look, why);
        if (ok && !over)
            return true;
        if (running.width)
            p = running;
        return false;
    }

    // Takes a world out of this run's data tree: the missions folder becomes
    // a folder of its own holding every other world.
    void HideWorld(const std::string &world)
    {
        const std::string missions = data + "/missions", from = std::string(MT7_BUILD_DATA_DIR) + "/missions";
        ASSERT_EQ(unlink(missions.c_str()), 0);
        ASSERT_EQ(mkdir(missions.c_str(), 0700), 0);
        DIR *tree = opendir(from.c_str());
        ASSERT_NE(tree, nullptr);
        while (dirent *e = readdir(tree)) {
            if (e->d_name[0] != '.' && world != e->d_name) {
                ASSERT_EQ(symlink((from + "/" + e->d_name).c_str(), (missions + "/" + e->d_name).c_str()), 0);
            }
        }
        closedir(tree);
    }

    // Gives the first training mission a world script of this test's own
    // (named after the world's own, so it takes its place): at its first
    // frame the script ends the mission a second later as a success.
    void ScriptTraining()
    {
        const std::string from = std::string(MT7_BUILD_DATA_DIR) + "/missions";
        HideWorld("t1basics.wld");
        const char script[] = "function \"MissionOver\" 1 import\n"
                              "state 0 Start\n"
                              "code\n"
                              "Start:\n"
                              "    qarg int:1\n"
                              "    qarg float:1\n"
                              "    egosub 0\n"
                              "    stackop -8\n"
                              "    fret 0\n";
        // A scripts folder of this run's own: the built missions' scripts
        // and this one.
        const std::string scripts = data + "/scripts", built = std::string(MT7_BUILD_DATA_DIR) + "/scripts";
        unlink(scripts.c_str());
        ASSERT_EQ(mkdir(scripts.c_str(), 0700), 0) << "the data tree has its own scripts folder";
        if (DIR *tree = opendir(built.c_str())) {
            while (dirent *e = readdir(tree)) {
                if (e->d_name[0] != '.') {
                    EXPECT_EQ(symlink((built + "/" + e->d_name).c_str(), (scripts + "/" + e->d_name).c_str()), 0);
                }
            }
            closedir(tree);
        }
        dir.write("train.s", script);
        // Our assembler makes the compiled script, as for the game's data.
        const std::string source = dir.path() + "/train.s", compiled = data + "/scripts/train.o";
        const std::string assembler_program = std::string(MT7_BIN_DIR) + "/scriptasm";
        const pid_t assembler = fork();
        ASSERT_GE(assembler, 0);
        if (assembler == 0) {
            execl(assembler_program.c_str(), "scriptasm", source.c_str(), compiled.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(assembler, &status, 0), assembler);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "scriptasm failed";
        dir.write("data/scripts/train.prj", "Settings { Target_Path \"scripts\" }\n");
        dir.write("data/missions/t1basics.wld", Read_File(from + "/t1basics.wld") +
                                                    "Scripting { Script_Project { train.prj } Script_File { train.o } }\n");
    }

    // The screen when a step failed, kept for whoever reads the failure:
    // the last picture the step looked at, else the screen now.
    std::string KeepFailedScreen(const std::string &script)
    {
        Picture p = failedPicture;
        if (!p.width && !Grab(p))
            return "(no game window to keep)";
        std::string name = script.substr(script.rfind('/') + 1);
        const std::string path = (shotDir.empty() ? std::string(".") : shotDir) + "/" + name + "-failed.ppm";
        p.Save(path);
        return "the screen is kept in " + path;
    }

    // The world of the mission the log last named, or "no mission".
    std::string Last_Mission() const
    {
        const std::string &log = Log();
        const std::string named = "sim_main: game type ";
        const size_t at = log.rfind(named);
        if (at == std::string::npos)
            return "no mission";
        const size_t world = log.find("world ", at), end = log.find('\n', at);
        return world < end ? log.substr(world, end - world) : "no mission";
    }

    // Plays a script of tests/play, or one at a path of its own, up to its
    // first failing step: "" when every step passed, else the step, what
    // went wrong, the last mission, where its picture is kept and the log's
    // last lines.
    std::string Try_Play(const std::string &script)
    {
        std::vector<Step> steps;
        std::string error;
        const std::string path = script.find('/') == std::string::npos ? Play_Dir() + "/" + script : script;
        if (!ReadScript(Read_File(path), steps, error))
            return script + ": " + error;
        if (steps.empty())
            return script + ": no steps";
        int shots = 0;
        failedPicture = Picture();
        const bool times = getenv("MT7_PLAY_TIMES") != nullptr;
        // One player of two is killed when the pair's deadline passes:
        // his output goes out a line at a time and names each step as it
        // begins, so a step that never ended is the last one it shows.
        if (!peer.empty())
            setvbuf(stdout, nullptr, _IOLBF, 0);
        for (const Step &s : steps) {
            if (!peer.empty())
                printf("play %s:%d begins: %s %s %s\n", script.c_str(), s.line, s.verb.c_str(), s.what.c_str(),
                       s.rest.c_str());
            uint32_t begun = GetTickCount();
            const std::string failed = Run(s, script, shots);
            if (times)
                printf("play %s:%d %s %s: %u ms\n", script.c_str(), s.line, s.verb.c_str(), s.what.c_str(),
                       GetTickCount() - begun);
            if (!failed.empty()) {
                Note("failed");
                return script + ":" + std::to_string(s.line) + ": " + s.verb + " " + s.what + " " + s.rest + "\n" +
                       failed + "\nthe last mission: " + Last_Mission() + "\n" + KeepFailedScreen(script) +
                       "\n--- the log's last lines ---\n" + LogTail();
            }
        }
        return "";
    }
    void Play(const std::string &script)
    {
        const std::string failed = Try_Play(script);
        ASSERT_TRUE(failed.empty()) << failed;
    }

    // The census: the first one's counts, and the display's watch (the
    // fewest clients it had since the last census).
    std::string Census(const std::string &script, int line)
    {
        const int clients = Census_Display_Clients(), libraries = Census_Mapped_Libraries(child);
        if (clients < 0 || libraries < 0)
            return "the display's clients or the game's libraries cannot be counted";
        const int fewest = watchFewest.exchange(clients);
        printf("play %s:%d census %d: %d display clients (fewest since the last: %d), %d libraries mapped\n",
               script.c_str(), line, ++censuses, clients, watching ? fewest : clients, libraries);
        if (!watching) {
            firstClients = clients;
            firstLibraries = libraries;
            watching = true;
            watch = std::thread([this] {
                while (watching) {
                    const int now = Census_Display_Clients();
                    int low = watchFewest;
                    while (now >= 0 && now < low && !watchFewest.compare_exchange_weak(low, now)) {
                    }
                    usleep(WATCH_US);
                }
            });
            return "";
        }
        // This program holds one connection of its own.
        if (fewest <= 1)
            return "the game was left without a connection to the display since the last census";
        if (clients > firstClients || libraries > firstLibraries)
            return "the display has " + std::to_string(clients) + " clients and the game " + std::to_string(libraries) +
                   " libraries, where the first census counted " + std::to_string(firstClients) + " and " +
                   std::to_string(firstLibraries);
        return "";
    }
    void Stop_Watch()
    {
        watching = false;
        if (watch.joinable())
            watch.join();
    }

    Display *display = nullptr;
    Temp_Dir dir;
    std::string data, home, shotDir, peer;
    std::thread watch;
    std::atomic<bool> watching{false};
    std::atomic<int> watchFewest{0};
    int censuses = 0, firstClients = 0, firstLibraries = 0;
    std::unique_ptr<ldl> layouts;
    pid_t child = 0;
    int lastX = 0, lastY = 0;
    Picture kept;   // the last picture a "shot" step took
    Picture grabbed;   // the step's picture (its pixels kept from step to step)
    mutable std::string logText;   // the log as Log() last read it
    XShmSegmentInfo shm{};   // the grabs' shared segment, when the server offers one
    XImage *shmImage = nullptr;
    size_t shmBytes = 0;
    bool shmTried = false;
    Picture failedPicture;   // the last picture a failing step looked at
};

// One player of a two-player run: his script in a process of its own on a
// display of its own (the test program again, under own_display.sh),
// his home and the other's named for the notes they wait on, and settings
// of the test's over his script's. Its output (the failing step, the log's
// last lines) goes to `output`.
inline pid_t Start_Player(const std::string &script, const std::string &home, const std::string &peer,
                   const std::string &settings, const std::string &output)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);   // the run, its display and its game end together
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // The player's run is one test of its own, not a share of the suite.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    setenv("MT7_PLAY_SCRIPT", script.c_str(), 1);
    setenv("MT7_PLAY_HOME", home.c_str(), 1);
    setenv("MT7_PLAY_PEER", peer.c_str(), 1);
    if (!settings.empty())
        setenv("MT7_PLAY_SETTINGS", settings.c_str(), 1);
    const std::string display = std::string(MT7_PLAY_DIR) + "/../support/own_display.sh";
    execl(display.c_str(), display.c_str(), self,
          "--gtest_filter=PlayThrough.ScriptNamedByTheEnvironment", "--gtest_brief=1", static_cast<char *>(nullptr));
    _exit(127);
}

// The names of the profiles saved in a player's preference directory.
inline std::vector<std::string> Saved_Profiles(const std::string &pref)
{
    std::vector<std::string> names;
    FILE *file = std::fopen((pref + "/players.cfg").c_str(), "rb");
    if (!file)
        return names;
    nf_PlayerSetup profile;
    while (ns_ReadFileRecord(file, profile))
        names.push_back(profile.GetName());
    std::fclose(file);
    return names;
}

// A saved profile of that name, on the first gear the lobby offers (the
// light gear), in a player's preference directory as the lobby's profile
// list writes it.
inline void Save_Profile(const std::string &pref, const char *name)
{
    nf_PlayerSetup profile;
    profile.SetName(name);
    profile.SetChassisName("Hornet");
    profile.SetVariantName("Hornet Raider");
    ns_KeySequence keys;
    keys.Reset();
    profile.SetKey(keys.Current());
    FILE *file = std::fopen((pref + "/players.cfg").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(ns_WriteFileRecord(file, profile));
    std::fclose(file);
}

// Players' scripts at the same time on our server (accounts named after
// them, each with the name and "pw" as his password: ada, bo, cy), each in a
// game of his own with his own home; `prepare` readies their preference
// directories. Each step of theirs has its deadline; a failing one is
// reported with that player's output. Through relays, each player reaches
// the server through a relay of his own that delays datagrams by its seed;
// through lossy ones, that also loses (10 %), doubles (5 %) and reorders
// (5 %) them. `settings` go to every game over its script's.
enum class Link { Direct, Relayed, Lossy };
inline void Play_Group(const Temp_Dir &dir, const std::vector<std::pair<std::string, std::string>> &players,
                       const std::function<void(const std::vector<std::string> &prefs)> &prepare,
                       Link link = Link::Direct, const std::string &settings = "")
{
    const std::string accounts = dir.file("accounts");
    for (const auto &player : players)
        ASSERT_TRUE(Program_Add_User(accounts, player.first.c_str(), (player.first + "pw").c_str()));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    ASSERT_NE(netd.Port, 0);
    std::vector<std::string> homes, prefs;
    for (const auto &player : players) {
        const std::string home = dir.path() + "/" + player.first;
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/.vesk").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/.vesk/mt7").c_str(), 0700), 0);
        homes.push_back(home);
        prefs.push_back(home + "/.vesk/mt7");
    }
    ASSERT_NO_FATAL_FAILURE(prepare(prefs));
    std::vector<std::unique_ptr<Chaos_Relay>> relays(players.size());
    if (link != Link::Direct)
        for (size_t i = 0; i < players.size(); ++i) {
            const int loss = link == Link::Lossy ? 10 : 0, doubled = link == Link::Lossy ? 5 : 0;
            relays[i].reset(new Chaos_Relay(netd.Port, static_cast<int>(54 + i), loss, doubled, doubled));
            ASSERT_NE(relays[i]->Port, 0) << "relay " << i;
        }
    struct Run {
        std::string script, home, peers, output;
        pid_t pid;
        int status;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < players.size(); ++i) {
        std::string peers;
        for (size_t j = 0; j < players.size(); ++j)
            if (j != i)
                peers += (peers.empty() ? "" : ":") + homes[j];
        runs.push_back({players[i].second, homes[i], peers, dir.path() + "/" + players[i].first + ".out", 0, -1});
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const uint16_t port = relays[i] ? relays[i]->Port : netd.Port;
        setenv("MT7_LOBBY_SERVERS", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        runs[i].pid = Start_Player(runs[i].script, runs[i].home, runs[i].peers, settings, runs[i].output);
        ASSERT_GT(runs[i].pid, 0);
    }
    unsetenv("MT7_LOBBY_SERVERS");
    // This deadline only guards the test. Once one player's script has
    // failed, the others' would only wait out their steps' deadlines for a
    // peer that no longer plays: they are ended, and their output kept
    // beside the failure's.
    const uint32_t deadline = GetTickCount() + 600000;
    bool failed = false;
    for (size_t left = runs.size(); left > 0 && !failed && GetTickCount() < deadline;) {
        for (Run &run : runs) {
            int s = 0;
            if (run.pid > 0 && waitpid(run.pid, &s, WNOHANG) == run.pid) {
                run.pid = 0;
                run.status = WIFEXITED(s) ? WEXITSTATUS(s) : -2;
                failed = failed || run.status != 0;
                --left;
            }
        }
        if (left > 0 && !failed)
            usleep(100000);
    }
    for (Run &run : runs) {
        if (run.pid > 0) {
            kill(-run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
        }
        if (run.pid > 0 && failed) {
            printf("%s was ended when another player's script had failed:\n%s\n", run.script.c_str(),
                   Read_File(run.output).c_str());
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.script
                                 << (run.status == -1 ? " was still running at the deadline"
                                                      : " ended with " + std::to_string(run.status))
                                 << ":\n"
                                 << Read_File(run.output);
        if (run.status == 0 && getenv("MT7_PLAY_TIMES"))
            printf("%s", Read_File(run.output).c_str());
    }
    EXPECT_EQ(netd.Stop(), 0);
}

// Two players, ada and bo.
inline void Play_Pair(const Temp_Dir &dir, const char *adaScript, const char *boScript,
                      const std::function<void(const std::string &ada, const std::string &bo)> &prepare,
                      Link link = Link::Direct, const std::string &settings = "")
{
    Play_Group(dir, {{"ada", adaScript}, {"bo", boScript}},
               [&](const std::vector<std::string> &prefs) { prepare(prefs[0], prefs[1]); }, link, settings);
}

// The benchmarks' scripts (bench/shell/*.play) through the same driver, and
// each player's script of a two-player run (Start_Player).
TEST_F(PlayThrough, ScriptNamedByTheEnvironment)
{
    const char *script = getenv("MT7_PLAY_SCRIPT");
    if (!script || !*script)
        GTEST_SKIP() << "MT7_PLAY_SCRIPT names no script";
    Play(script);
}

}  // namespace
