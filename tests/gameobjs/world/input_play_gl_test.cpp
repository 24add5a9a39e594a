// The player's hands in a mission: the demo world flown as `mt7 --simonly
// demo.wld` does, with the front end's bindings.def in the preference
// folder, while the test acts as the player at the X server. Keys and mouse
// buttons go to the game's window as X events, so they reach the bindings
// through SDL's own event path: "Forward" (W) held reads 1 on every frame
// while held, "Weapon Fire" (mouse button 0) pressed once reads 1 once,
// "User Taunt 1" (F1 linked to CTRL) acts only with CTRL held, the mouse
// moved 300 pixels in a frame reads -1.5 on its axis control, and the
// console opens with its key (F2), takes a typed line and draws it in its
// box; a line typed with a command word the test registered runs that
// word, and the history, the notify line and an objective line show.
//
// The test acts from the simulation's clock: each reading of the clock
// (two a frame) takes the next step once the state it waits for holds,
// with a deadline in readings for each step. The units' AI sleeps: the
// pictures are about the console, not about where units walk and fight;
// and the picture without the console waits until the player's view has
// come to rest after the mouse turned his torso, so that the two pictures
// differ by the console alone.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cmath>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/input_system.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/x_player.h"

namespace input_play_gl_test {

using namespace sim_flight;

// What the player did and saw, step by step.
enum Step {
    WAIT_FOR_CONTROLS,
    WAIT_FOR_FORWARD,
    HOLD_FORWARD,
    WAIT_FOR_FORWARD_RELEASE,
    WATCH_FIRE,
    WATCH_F1_ALONE,
    WATCH_CTRL_F1,
    WAIT_FOR_MOUSE_STILL,
    WATCH_MOUSE,
    WAIT_FOR_VIEW_STILL,
    SHOOT_WITHOUT_CONSOLE,
    WAIT_FOR_CONSOLE,
    WAIT_FOR_TYPED_LINE,
    SHOOT_WITH_CONSOLE,
    WAIT_FOR_MARK,
    SHOOT_MARKED,
    DONE,
    TIMED_OUT,
};

constexpr int HELD_READINGS = 20;    // ten frames with W down
constexpr int FIRE_READINGS = 30;    // readings watched after the click
constexpr int STEP_DEADLINE = 100;   // readings any awaited state may take
constexpr int SETTLE_READINGS = 6;   // a few frames drawn before a screenshot
const char TYPED_LINE[] = "hello";
// The word the test registers, the line that runs it, and what it does.
const char MARK_WORD[] = "mark";
const char MARK_LINE[] = "mark ridge\r";
const char MARK_OBJECTIVE[] = "Hold the ridge";
constexpr int MARK_STATUS = 2;
// The pointer's two places, 300 pixels apart on one row.
constexpr int MOUSE_FROM_X = 170, MOUSE_TO_X = 470, MOUSE_Y = 240;
constexpr int STILL_READINGS = 4;   // readings of the axis at 0 before the move
// Readings of an unchanged view before the picture without the console.
constexpr int VIEW_STILL_READINGS = 6;

struct Play {
    X_Player player;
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
    int stillReadings = 0;       // readings of the mouse axis at 0 in a row
    float mouseMoved = 0;        // the mouse axis at its first reading after the move
    Matrix_3D_Class lastView;    // the camera's frame at the last reading
    int viewStill = 0;           // readings of that frame unchanged in a row
    bool wordAdded = false;
    std::vector<std::string> history;   // the console's history, last first, when marked
    std::string notify;                 // its notify line then
};

// What the registered word was given, each time it ran.
std::vector<std::string> Marks;

void Mark(int, char *text)
{
    Marks.push_back(text ? text : "(none)");
    Global_Console->SetNotifyText("MARKED %s", text ? text : "");
    Global_Console->SetUserObjective(0, MARK_OBJECTIVE, MARK_STATUS);
    Global_Console->DisplayUserObjectives(true);
}

Play *Current = nullptr;
DWORD Now = 0;

float Control(const char *name)
{
    CInputControl *c = gInputSystem ? gInputSystem->findControl(name) : nullptr;
    return c ? c->getValue() : -100.0f;
}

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

// Whether two camera frames show the same picture: the torso's turn after
// the aim dies out in a cycle of the last bits of the floats, so "the same"
// is within far less than a pixel's worth of turn or move.
bool Same_Frame(const Matrix_3D_Class &a, const Matrix_3D_Class &b)
{
    constexpr double TURN = 1e-6, MOVE = 1e-3;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > TURN)
                return false;
        if (std::fabs(a.p[r] - b.p[r]) > MOVE)
            return false;
    }
    return true;
}

void Type(X_Player &player, const char *text)
{
    for (const char *c = text; *c; ++c) {
        const char name[2] = {*c, 0};
        const KeySym sym = *c == ' ' ? XK_space : *c == '\r' ? XK_Return : XStringToKeysym(name);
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
            p.wordAdded = Global_Console->AddAction(MARK_WORD, Mark) >= 0;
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
            p.player.Button(Button1, true);
            p.player.Button(Button1, false);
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
            p.player.Move(MOUSE_FROM_X, MOUSE_Y);
            Next(p, WAIT_FOR_MOUSE_STILL);
        }
        break;
    case WAIT_FOR_MOUSE_STILL:
        // The first move's motion read and gone: the next is measured alone.
        p.stillReadings = Control("Mouse X-Axis") == 0.0f ? p.stillReadings + 1 : 0;
        if (p.stillReadings == STILL_READINGS) {
            p.player.Move(MOUSE_TO_X, MOUSE_Y);
            Next(p, WATCH_MOUSE);
        }
        break;
    case WATCH_MOUSE:
        if (Control("Mouse X-Axis") != 0.0f) {
            p.mouseMoved = Control("Mouse X-Axis");
            p.viewStill = 0;
            Next(p, WAIT_FOR_VIEW_STILL);
        }
        break;
    case WAIT_FOR_VIEW_STILL:
        // The reticle moved, the torso turns after it and the gear's last
        // steps die out: the picture waits for the view to stand.
        if (Global_Camera) {
            const Matrix_3D_Class &view = Global_Camera->Get_Transform();
            p.viewStill = Same_Frame(view, p.lastView) ? p.viewStill + 1 : 0;
            p.lastView = view;
        }
        if (p.viewStill == VIEW_STILL_READINGS) {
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
        if (p.since == 2 * SETTLE_READINGS) {
            // The typed line goes to the history; then the word's line.
            Type(p.player, "\r");
            Type(p.player, MARK_LINE);
            Next(p, WAIT_FOR_MARK);
        }
        break;
    case WAIT_FOR_MARK:
        if (!Marks.empty()) {
            for (int back = 0; Global_Console->GetHistory(back); ++back)
                p.history.push_back(Global_Console->GetHistory(back));
            p.notify = Global_Console->NotifyShown() ? Global_Console->GetNotifyText() : "";
            Next(p, SHOOT_MARKED);
        }
        break;
    case SHOOT_MARKED:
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
        Act_Then_End(*Current, Act, DONE, TIMED_OUT);
    return Now += 10;
}

// A box of the screen: columns fromX to toX, rows fromY to toY (top down).
struct Region {
    int fromX, toX, fromY, toY;
};

template <class Test>
int Pixels(const Screenshot &shot, const Region &r, Test test)
{
    int n = 0;
    for (int y = r.fromY; y < r.toY; ++y)
        for (int x = r.fromX; x < r.toX; ++x)
            n += test(shot.At(x, y));
    return n;
}

// The console's colours, unlike grass, sky and hulls: its typed line and
// title (pale yellow), its notify line (thin yellow letters on its dark
// panel), its history, objective text and brackets (green; the brackets
// full green, the text blended with the box under it).
bool Pale_Yellow(const Rgb &c)
{
    return c.r > 150 && c.g > 150 && c.b < c.r - 40;
}
bool Yellow_On_Panel(const Rgb &c)
{
    return c.r > 120 && c.g > 120 && c.b < 60;
}
bool Text_Green(const Rgb &c)
{
    return c.g > 160 && c.r < 120 && c.b < 120;
}
bool Full_Green(const Rgb &c)
{
    return c.g > 200 && c.r < 100 && c.b < 100;
}

// Pixels of a region that turned greener (green over red) from one picture
// to the next: the console's translucent green fill.
int Greener_Pixels(const Screenshot &from, const Screenshot &to, const Region &r)
{
    constexpr int TINT = 8;
    int n = 0;
    for (int y = r.fromY; y < r.toY; ++y)
        for (int x = r.fromX; x < r.toX; ++x) {
            const Rgb a = from.At(x, y), b = to.At(x, y);
            n += (b.g - b.r) - (a.g - a.r) > TINT;
        }
    return n;
}

int Area(const Region &r)
{
    return (r.toX - r.fromX) * (r.toY - r.fromY);
}

// At 640 x 480 the console's box spans columns 155 to 486 and rows 291 to
// 432. Its typed line stands at its foot: the prompt at x 160, the typed
// characters from x 166, in the rows 405 to 435; its title a hundred rows
// above; the history lines just above the typed line. The brackets' uprights
// run down its two sides. The notify line stands near the top of the
// screen, the objective lines at a third of its height, left of centre.
constexpr Region TYPED = {166, 260, 405, 435}, TITLE = {150, 260, 285, 310}, HISTORY = {166, 260, 380, 412};
constexpr Region LEFT_BRACKET = {150, 162, 300, 420}, RIGHT_BRACKET = {478, 490, 300, 420};
constexpr Region FILL = {180, 320, 330, 375}, LEFT_OF_BOX = {20, 140, 330, 375};
constexpr Region NOTIFY = {260, 380, 30, 50}, OBJECTIVE = {160, 260, 130, 150};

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
    vesk_insertconfig(SIM_FRAMES_SETTING, "700");
    Units_Asleep();
    Marks.clear();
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
    const Screenshot marked(Pref_File("mt7-002.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(after.Complete());
    ASSERT_TRUE(marked.Complete());
    EXPECT_EQ(Pixels(before, TYPED, Pale_Yellow), 0);
    EXPECT_EQ(Pixels(before, TITLE, Pale_Yellow), 0);
    // "hello" in the typed line; the title too.
    EXPECT_GT(Pixels(after, TYPED, Pale_Yellow), 25);
    EXPECT_GT(Pixels(after, TITLE, Pale_Yellow), 80);
    // The box: its fill tints the scene inside and nothing outside; a
    // bracket on each side.
    EXPECT_GT(Greener_Pixels(before, after, FILL), Area(FILL) * 9 / 10);
    EXPECT_LT(Greener_Pixels(before, after, LEFT_OF_BOX), Area(LEFT_OF_BOX) / 100);
    for (const Region &bracket : {LEFT_BRACKET, RIGHT_BRACKET}) {
        EXPECT_EQ(Pixels(before, bracket, Full_Green), 0);
        EXPECT_GT(Pixels(after, bracket, Full_Green), 200);
    }
    // After the word's line: two history lines, the notify line and the
    // objective the word set, none of them there before.
    for (const Screenshot *shot : {&before, &after})
        EXPECT_EQ(Pixels(*shot, HISTORY, Text_Green), 0);
    EXPECT_GT(Pixels(marked, HISTORY, Text_Green), 100);
    // The cockpit's HUD draws over part of the notify line.
    EXPECT_EQ(Pixels(before, NOTIFY, Yellow_On_Panel), 0);
    EXPECT_GT(Pixels(marked, NOTIFY, Yellow_On_Panel), 20);
    EXPECT_EQ(Pixels(before, OBJECTIVE, Text_Green), 0);
    EXPECT_GT(Pixels(marked, OBJECTIVE, Text_Green), 80);

    // The mouse: 300 pixels to the right in one frame.
    EXPECT_FLOAT_EQ(play.mouseMoved, -1.5f);
    // The registered word ran once with the rest of its line; both lines
    // went to the history.
    EXPECT_TRUE(play.wordAdded);
    EXPECT_EQ(Marks, std::vector<std::string>{"ridge"});
    EXPECT_EQ(play.history, (std::vector<std::string>{"mark ridge", TYPED_LINE}));
    EXPECT_EQ(play.notify, "MARKED ridge");
}

}  // namespace input_play_gl_test
