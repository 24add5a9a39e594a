// The player's hands in a mission: the demo world flown as `mt7 --simonly
// demo.wld` does, with the front end's bindings.def in the preference
// folder, while the test acts as the player at the X server. Keys and mouse
// buttons go to the game's window as X events, so they reach the bindings
// through SDL's own event path: "Forward" (W) held reads 1 on every frame
// while held, "Weapon Fire" (mouse button 0) pressed once reads 1 once,
// "User Taunt 1" (F1 linked to CTRL) acts only with CTRL held, and the
// console opens with its key (F2), takes a typed line and draws it.
//
// The test acts from the simulation's clock: each reading of the clock
// (two a frame) takes the next step once the state it waits for holds,
// with a deadline in readings for each step.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <SDL_syswm.h>

#include <string>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/input_system.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace input_play_gl_test {

using namespace sim_flight;

// The player at the X server: a connection of its own that sends events to
// the game's window.
class Player {
public:
    bool Open()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWMInfo(&info) != 1)
            return false;
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        window = info.info.x11.window;
        return window != 0;
    }
    void Close()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
    bool Opened() const { return display != nullptr; }

    void Key(KeySym sym, bool down, unsigned int state = 0)
    {
        XEvent e{};
        e.type = down ? KeyPress : KeyRelease;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.state = state;
        e.xkey.time = Next_Time();
        Send(e, down ? KeyPressMask : KeyReleaseMask);
    }
    void Button(bool down)
    {
        XEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = 320;
        e.xbutton.y = 240;
        e.xbutton.same_screen = True;
        e.xbutton.button = Button1;
        e.xbutton.state = down ? 0 : Button1Mask;
        e.xbutton.time = Next_Time();
        Send(e, down ? ButtonPressMask : ButtonReleaseMask);
    }

private:
    // Event times apart: SDL takes a release followed by a press of the
    // same key at the same time for the key's auto-repeat, as the X server
    // reports it, and drops the second press of a doubled letter.
    Time Next_Time() { return eventTime += 50; }
    // Synced: the server has queued the event for the game's connection
    // when this returns.
    void Send(XEvent &e, long mask)
    {
        XSendEvent(display, window, True, mask, &e);
        XSync(display, False);
    }

    Display *display = nullptr;
    Window window = 0;
    Time eventTime = 0;
};

// What the player did and saw, step by step.
enum Step {
    WAIT_FOR_CONTROLS,
    WAIT_FOR_FORWARD,
    HOLD_FORWARD,
    WAIT_FOR_FORWARD_RELEASE,
    WATCH_FIRE,
    WATCH_F1_ALONE,
    WATCH_CTRL_F1,
    SHOOT_WITHOUT_CONSOLE,
    WAIT_FOR_CONSOLE,
    WAIT_FOR_TYPED_LINE,
    SHOOT_WITH_CONSOLE,
    DONE,
    TIMED_OUT,
};

constexpr int HELD_READINGS = 20;    // ten frames with W down
constexpr int FIRE_READINGS = 30;    // readings watched after the click
constexpr int STEP_DEADLINE = 100;   // readings any awaited state may take
constexpr int SETTLE_READINGS = 6;   // a few frames drawn before a screenshot
const char TYPED_LINE[] = "hello";

struct Play {
    Player player;
    Step step = WAIT_FOR_CONTROLS;
    Step timedOutAt = DONE;
    int since = 0;               // readings spent in the step
    int heldReadings = 0;        // readings of "Forward" with W held
    std::vector<float> forward;  // "Forward" at each reading while held
    int fireRises = 0;           // times "Weapon Fire" went from 0 to 1
    float lastFire = 0;
    int tauntAlone = 0;          // readings of "User Taunt 1" at 1 after F1 alone
    int tauntRises = 0;          // times it went from 0 to 1 after CTRL+F1
    float lastTaunt = 0;
};

Play *Current = nullptr;
DWORD Now = 0;

float Value(const char *name)
{
    CInputBinding *b = gInputSystem ? gInputSystem->findBinding(name) : nullptr;
    return b ? b->getValue() : -1.0f;
}

// Whether the binding went from another value to 1 since the last reading,
// kept in `last`.
bool Rose(const char *name, float &last)
{
    const float now = Value(name);
    const bool rose = last != 1.0f && now == 1.0f;
    last = now;
    return rose;
}

void Next(Play &p, Step step)
{
    p.step = step;
    p.since = 0;
}

void Type(Player &player, const char *text)
{
    for (const char *c = text; *c; ++c) {
        const char name[2] = {*c, 0};
        const KeySym sym = XStringToKeysym(name);
        player.Key(sym, true);
        player.Key(sym, false);
    }
}

void Act(Play &p)
{
    if (p.step != DONE && p.step != TIMED_OUT && p.step != WAIT_FOR_CONTROLS && ++p.since > STEP_DEADLINE) {
        p.timedOutAt = p.step;
        Next(p, TIMED_OUT);
    }
    switch (p.step) {
    case WAIT_FOR_CONTROLS:
        // After the fade-in, with the world running and the controls on.
        if (Readings > 120 && gInputSystem && gInputSystem->controlsEnabled() && Global_Console) {
            if (!p.player.Opened() && !p.player.Open()) {
                Next(p, TIMED_OUT);
                return;
            }
            p.player.Key(XK_w, true);
            Next(p, WAIT_FOR_FORWARD);
        }
        break;
    case WAIT_FOR_FORWARD:
        if (Value("Forward") == 1.0f)
            Next(p, HOLD_FORWARD);
        break;
    case HOLD_FORWARD:
        p.forward.push_back(Value("Forward"));
        if (++p.heldReadings == HELD_READINGS) {
            p.player.Key(XK_w, false);
            Next(p, WAIT_FOR_FORWARD_RELEASE);
        }
        break;
    case WAIT_FOR_FORWARD_RELEASE:
        if (Value("Forward") == 0.0f) {
            p.lastFire = Value("Weapon Fire");
            p.player.Button(true);
            p.player.Button(false);
            Next(p, WATCH_FIRE);
        }
        break;
    case WATCH_FIRE:
        p.fireRises += Rose("Weapon Fire", p.lastFire);
        if (p.since == FIRE_READINGS) {
            // "User Taunt 1" is F1 linked to CTRL: F1 alone does not act.
            p.player.Key(XK_F1, true);
            p.player.Key(XK_F1, false);
            Next(p, WATCH_F1_ALONE);
        }
        break;
    case WATCH_F1_ALONE:
        p.tauntAlone += Value("User Taunt 1") == 1.0f;
        if (p.since == FIRE_READINGS) {
            p.lastTaunt = Value("User Taunt 1");
            p.player.Key(XK_Control_L, true);
            p.player.Key(XK_F1, true, ControlMask);
            p.player.Key(XK_F1, false, ControlMask);
            Next(p, WATCH_CTRL_F1);
        }
        break;
    case WATCH_CTRL_F1:
        p.tauntRises += Rose("User Taunt 1", p.lastTaunt);
        if (p.since == FIRE_READINGS) {
            p.player.Key(XK_Control_L, false, ControlMask);
            Screenshot_At = Readings + 1;
            Next(p, SHOOT_WITHOUT_CONSOLE);
        }
        break;
    case SHOOT_WITHOUT_CONSOLE:
        if (p.since == SETTLE_READINGS) {
            p.player.Key(XK_F2, true);
            p.player.Key(XK_F2, false);
            Next(p, WAIT_FOR_CONSOLE);
        }
        break;
    case WAIT_FOR_CONSOLE:
        if (Global_Console && Global_Console->IsActive()) {
            Type(p.player, TYPED_LINE);
            Next(p, WAIT_FOR_TYPED_LINE);
        }
        break;
    case WAIT_FOR_TYPED_LINE:
        if (Global_Console && std::string(Global_Console->GetInputLine()) == TYPED_LINE)
            Next(p, SHOOT_WITH_CONSOLE);
        break;
    case SHOOT_WITH_CONSOLE:
        if (p.since == SETTLE_READINGS)
            Screenshot_At = Readings + 1;
        if (p.since == 2 * SETTLE_READINGS)
            Next(p, DONE);
        break;
    case DONE:
    case TIMED_OUT:
        break;
    }
}

DWORD Player_Clock()
{
    if (++Readings == Screenshot_At)
        Press_Print_Screen();
    if (Current)
        Act(*Current);
    return Now += 10;
}

// Pixels of the console's text colour (pale yellow, unlike grass, sky and
// hulls) in a box of the screen.
int Console_Text_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r > 150 && c.g > 150 && c.b < c.r - 40;
        }
    return n;
}

// At 640 x 480 the console's typed line stands at the foot of its box, near
// the bottom left of the screen: the prompt at x 160, the typed characters
// from x 166, in the rows 405 to 435; its title a hundred rows above.
constexpr int TYPED_FROM_X = 166, TYPED_TO_X = 260, TYPED_FROM_Y = 405, TYPED_TO_Y = 435;
constexpr int TITLE_FROM_X = 150, TITLE_TO_X = 260, TITLE_FROM_Y = 285, TITLE_TO_Y = 310;

class InputPlayTest : public Demo_World_Flight {
protected:
    void TearDown() override
    {
        Current = nullptr;
        play.player.Close();
        Demo_World_Flight::TearDown();
    }
    Play play;
};

TEST_F(InputPlayTest, HeldKeyClickAndConsoleTypingReachTheGameThroughTheWindow)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "500");
    Now = 0;
    Current = &play;
    Timers_Set_Clock(Player_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    Current = nullptr;

    ASSERT_EQ(play.step, DONE) << "timed out waiting in step " << play.timedOutAt;
    // "Forward" read 1 at every reading while W was held (and 0 after its
    // release, or the test would have stopped there).
    ASSERT_EQ(play.forward.size(), static_cast<size_t>(HELD_READINGS));
    for (size_t i = 0; i < play.forward.size(); ++i)
        EXPECT_EQ(play.forward[i], 1.0f) << i;
    // One click: "Weapon Fire" read 1 once.
    EXPECT_EQ(play.fireRises, 1);
    // The CTRL-linked key: nothing without CTRL, one press with it.
    EXPECT_EQ(play.tauntAlone, 0);
    EXPECT_EQ(play.tauntRises, 1);
    // The console's line shows what was typed: its text stands in the
    // console's place, where the picture before held none of it.
    const Screenshot before(Pref_File("mt7-000.tga")), after(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(after.Complete());
    EXPECT_EQ(Console_Text_Pixels(before, TYPED_FROM_X, TYPED_TO_X, TYPED_FROM_Y, TYPED_TO_Y), 0);
    EXPECT_EQ(Console_Text_Pixels(before, TITLE_FROM_X, TITLE_TO_X, TITLE_FROM_Y, TITLE_TO_Y), 0);
    // "hello" in the typed line; the title too.
    EXPECT_GT(Console_Text_Pixels(after, TYPED_FROM_X, TYPED_TO_X, TYPED_FROM_Y, TYPED_TO_Y), 25);
    EXPECT_GT(Console_Text_Pixels(after, TITLE_FROM_X, TITLE_TO_X, TITLE_FROM_Y, TITLE_TO_Y), 80);
}

}  // namespace input_play_gl_test
