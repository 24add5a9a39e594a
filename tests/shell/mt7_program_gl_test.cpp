// The game as a player starts it: the host program on the virtual display,
// its front end reading "mt7shell.cfg", the main menu read back from the X
// server, and a click on Exit (or closing the window) ending the program; and
// a web-launch file from its command line whose game cannot be reached
// ending it by itself.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/win32_time.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace {

// A window read before it is mapped answers with an X error: the test waits
// and tries again instead of letting Xlib end it.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

bool Viewable(Display *d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Finds the top-level window with that title below root; 0 when none.
Window FindTitled(Display *d, Window root, const char *title)
{
    Window parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = FindTitled(d, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

class Mt7Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(IgnoreXError);
        // A data directory of our own: the built data tree plus our settings.
        data = dir.path() + "/data";
        mkdir(data.c_str(), 0700);
        mkdir((dir.path() + "/home").c_str(), 0700);
        DIR *tree = opendir(MT7_BUILD_DATA_DIR);
        ASSERT_NE(tree, nullptr);
        while (dirent *e = readdir(tree)) {
            if (e->d_name[0] == '.')
                continue;
            std::string from = std::string(MT7_BUILD_DATA_DIR) + "/" + e->d_name;
            ASSERT_EQ(symlink(from.c_str(), (data + "/" + e->d_name).c_str()), 0);
        }
        closedir(tree);
        dir.write("data/mt7shell.cfg", "hush true\nplaytitlemovie false\n");
    }
    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (display)
            XCloseDisplay(display);
    }
    // With no argument the program starts at its main menu.
    void Launch(const char *argument = nullptr)
    {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlives the test
            setenv("HOME", (dir.path() + "/home").c_str(), 1);
            setenv("MT7_DATA", data.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            std::string program = std::string(MT7_BIN_DIR) + "/mt7";
            execl(program.c_str(), program.c_str(), argument, static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    // The program's exit status once it ended, -1 at the deadline.
    int Ended(uint32_t ms)
    {
        uint32_t deadline = GetTickCount() + ms;
        while (GetTickCount() < deadline) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            usleep(10000);
        }
        return -1;
    }
    // Pixels of the window inside the rectangle that differ from its first one.
    long Busy(Window w, int x, int y, int width, int height)
    {
        if (!Viewable(display, w))
            return 0;
        XImage *image = XGetImage(display, w, x, y, width, height, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        long n = 0;
        unsigned long first = XGetPixel(image, 0, 0);
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                n += XGetPixel(image, i, j) != first;
        XDestroyImage(image);
        return n;
    }

    // Starts the program and waits for its main menu: its window titled,
    // mapped, with the five buttons drawn (read back from the X server).
    Window StartAtMainMenu()
    {
        Launch();
        Window w = 0;
        // Long: a sanitizer build on a loaded machine starts slowly.
        uint32_t deadline = GetTickCount() + 45000;
        while (!w && GetTickCount() < deadline) {
            w = FindTitled(display, DefaultRootWindow(display), "Kestrovar 2");
            if (!w)
                usleep(20000);
        }
        if (!w)
            return 0;
        // Our sheet places the main-menu buttons on the right: Campaign,
        // Multiplayer, Options and Credits, and Exit at the bottom.
        const int buttons[][4] = {{400, 168, 220, 40}, {400, 264, 220, 40}, {400, 312, 220, 40},
                                  {400, 360, 220, 40}, {520, 436, 110, 36}};
        bool all = false;
        while (!all && GetTickCount() < deadline) {
            all = true;
            for (auto &b : buttons)
                all = all && Busy(w, b[0] + 4, b[1] + 4, b[2] - 8, b[3] - 8) > 50;
            if (!all)
                usleep(50000);
        }
        return all ? w : 0;
    }
    // A left click at a point of the window, as the X server would report
    // it to SDL's drawing window (the titled window's child).
    void Click(Window w, int x, int y)
    {
        Window root, parent, *children = nullptr, input = w;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n) && n > 0)
            input = children[0];
        if (children)
            XFree(children);
        for (int type : {MotionNotify, ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.type = type;
            e.xbutton.window = input;
            e.xbutton.root = DefaultRootWindow(display);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.same_screen = True;
            e.xbutton.button = Button1;
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            long mask = type == MotionNotify ? PointerMotionMask
                        : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
            XSendEvent(display, input, True, mask, &e);
            XFlush(display);
            usleep(50000);
        }
    }
    std::string Log() { return Read_File(dir.path() + "/home/.vesk/mt7/mt7.log"); }

    Display *display = nullptr;
    Temp_Dir dir;
    std::string data;
    pid_t child = 0;
};

TEST_F(Mt7Program, ShowsTheMainMenuAndLeavesByItsExitButton)
{
    Window w = StartAtMainMenu();
    ASSERT_NE(w, 0u) << "the main menu did not come up";
    int status = -1;
    for (int tries = 0; tries < 10 && status == -1; ++tries) {
        Click(w, 575, 454);
        status = Ended(1000);
    }
    // Leaving (the front end's and the host's shutdown, the sanitizer's
    // leak check) can take long on a loaded machine: the click was taken
    // once the program is on its way out.
    if (status == -1)
        status = Ended(30000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Log().find("sim_main"), std::string::npos) << Log();
}

// No server answers for the launch file's game: the lobby asks the front end
// to close, and the program ends without a game started.
TEST_F(Mt7Program, AWebLaunchWhoseGameCannotBeReachedEndsTheProgram)
{
    Launch("game.zelk517");
    // Long: a sanitizer build on a loaded machine starts and leaves slowly.
    EXPECT_EQ(Ended(60000), 0);
    std::string log = Log();
    EXPECT_NE(log.find("shell_main: started with \"game.zelk517\""), std::string::npos) << log;
    EXPECT_NE(log.find("the web launch cannot reach its game"), std::string::npos) << log;
    EXPECT_EQ(log.find("sim_main"), std::string::npos) << log;
}

TEST_F(Mt7Program, LeavesWhenItsWindowIsClosed)
{
    Window w = StartAtMainMenu();
    ASSERT_NE(w, 0u) << "the main menu did not come up";
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int status = -1;
    for (int tries = 0; tries < 10 && status == -1; ++tries) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(close);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XFlush(display);
        status = Ended(1000);
    }
    // As after the Exit click: the program may still be on its way out.
    if (status == -1)
        status = Ended(30000);
    EXPECT_EQ(status, 0);
}

}  // namespace
