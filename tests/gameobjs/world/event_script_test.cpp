// The development event file: its lines read strictly (any bad line refuses
// the whole file), and its events reaching the input system at their frames
// whatever the time between frames: held keys stay down until let go, a
// press reads as down for its frame only, motion is spent once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "gameobjs/world/event_script.h"
#include "tests/support/temp_dir.h"
#include "util/vesk_config.h"

namespace {

// Two keys and the left mouse button, as the input system names them.
bool Test_Control(const std::string &name, int &type, int &code)
{
    if (name == "W" || name == "Left Shift") {
        type = CONTROL_KEY;
        code = name == "W" ? SDLK_w : SDLK_LSHIFT;
        return true;
    }
    if (name == "Mouse Button 0") {
        type = CONTROL_MOUSE_BUTTON;
        code = MOUSE_BUTTON_OFFSET;
        return true;
    }
    return false;
}

TEST(SimEvents, LinesReadInFrameOrder)
{
    std::vector<Sim_Event> events;
    std::string error;
    ASSERT_TRUE(Sim_Events_Parse("# walk, then fire\n"
                                 "0 down W\n"
                                 "\n"
                                 "12   press   Mouse   Button 0   # fire once\r\n"
                                 "12 mouse -40 7\n"
                                 "300 up W\n"
                                 "300 aim 1500\n"
                                 "300 fight 2400\n"
                                 "400 fight 90 35",
                                 Test_Control, events, error))
        << error;
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, SIM_EVENT_DOWN);
    EXPECT_EQ(events[0].code, SDLK_w);
    EXPECT_EQ(events[1].frame, 12u);
    EXPECT_EQ(events[1].kind, SIM_EVENT_PRESS);
    EXPECT_EQ(events[1].controlType, CONTROL_MOUSE_BUTTON);
    EXPECT_EQ(events[1].name, "Mouse Button 0");
    EXPECT_EQ(events[2].kind, SIM_EVENT_MOUSE);
    EXPECT_EQ(events[2].dx, -40);
    EXPECT_EQ(events[2].dy, 7);
    EXPECT_EQ(events[3].frame, 300u);
    EXPECT_EQ(events[3].kind, SIM_EVENT_UP);
    EXPECT_EQ(events[4].kind, SIM_EVENT_AIM);
    EXPECT_EQ(events[4].span, 1500u);
    EXPECT_EQ(events[5].kind, SIM_EVENT_FIGHT);
    EXPECT_EQ(events[5].span, 2400u);
    EXPECT_EQ(events[5].stray, 0);
    EXPECT_EQ(events[6].kind, SIM_EVENT_FIGHT);
    EXPECT_EQ(events[6].span, 90u);
    EXPECT_EQ(events[6].stray, 35);
    EXPECT_TRUE(Sim_Events_Parse("", Test_Control, events, error));
    EXPECT_TRUE(events.empty());
}

TEST(SimEvents, ABadLineRefusesTheWholeFile)
{
    struct Case {
        const char *what, *line, *reason;
    } cases[] = {
        {"unknown verb", "5 hold W", "not a verb"},
        {"unknown key", "5 down Hyper", "no key or mouse button"},
        {"an axis is no button", "5 press Mouse X-Axis", "no key or mouse button"},
        {"no name", "5 down", "no key or mouse button"},
        {"no frame", "down W", "not a frame number"},
        {"negative frame", "-1 down W", "not a frame number"},
        {"frame past the limit", "10000001 down W", "not a frame number"},
        {"frame with letters", "5x down W", "not a frame number"},
        {"frame going back", "3 up W", "comes after frame 4"},
        {"motion too large", "5 mouse 1001 0", "mouse takes"},
        {"motion missing", "5 mouse 3", "mouse takes"},
        {"motion with more words", "5 mouse 3 4 5", "mouse takes"},
        {"aim without its frames", "5 aim", "aim takes"},
        {"aim of no frames", "5 aim 0", "aim takes"},
        {"aim too long", "5 aim 100001", "aim takes"},
        {"aim with more words", "5 aim 10 W", "aim takes"},
        {"aim with a stray", "5 aim 10 5", "aim takes"},
        {"fight with more words", "5 fight 10 5 5", "fight takes"},
        {"fight of no stray", "5 fight 10 0", "stray is from 1 to 600"},
        {"fight's stray too large", "5 fight 10 601", "stray is from 1 to 600"},
        {"fight's stray in words", "5 fight 10 W", "stray is from 1 to 600"},
        {"line too long", "5 down W #", "longer than 128"},
        {"zero byte", "5 down W", "a zero byte"},
    };
    for (const Case &c : cases) {
        std::string line = c.line;
        if (std::string(c.what) == "line too long")
            line += std::string(SIM_EVENT_LINE_LIMIT, 'x');
        if (std::string(c.what) == "zero byte")
            line += std::string(1, '\0');
        std::vector<Sim_Event> events;
        std::string error;
        EXPECT_FALSE(Sim_Events_Parse("4 down W\n" + line + "\n9 up W\n", Test_Control, events, error)) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_EQ(error.find("line 2: "), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string many;
    for (size_t i = 0; i <= SIM_EVENT_COUNT_LIMIT; ++i)
        many += "# nothing\n";
    std::vector<Sim_Event> events;
    std::string error;
    EXPECT_FALSE(Sim_Events_Parse(many, Test_Control, events, error));
    EXPECT_NE(error.find("more than 4096 lines"), std::string::npos) << error;
}

// The hand's motion for a target where the player looks from the origin
// along -z, his right +x, the default mouse (0.005 a pixel, sensitivity 0.5).
Sim_Aim_View Aim_View(double x, double y, double z)
{
    Sim_Aim_View v{{0, 0, 0}, {0, 0, -5}, {1, 0, 0}, {x, y, z}};
    v.perPixelX = v.perPixelY = 0.0025f;
    return v;
}

TEST(SimEvents, TheAimMovesTheMouseTowardTheTarget)
{
    struct Case {
        const char *what;
        Sim_Aim_View view;
        int dx, dy;
        double right, down;
    } cases[] = {
        {"straight ahead", Aim_View(0, 0, -40), 0, 0, 0, 0},
        // Half of 45 degrees at 60 degrees a full axis, 0.0025 a pixel.
        {"to the right", Aim_View(10, 0, -10), 150, 0, 45, 0},
        {"to the left", Aim_View(-10, 0, -10), -150, 0, -45, 0},
        {"behind", Aim_View(10, 0, 10), 450, 0, 135, 0},
        // Half of 45 degrees at 40 degrees a full axis.
        {"below", Aim_View(0, -10, -10), 0, 225, 0, 45},
        {"above", Aim_View(0, 10, -10), 0, -225, 0, -45},
        {"above and to the left", Aim_View(-10, 10 * std::sqrt(2.0), -10), -150, -225, -45, -45},
        // An unsteady hand aims at a point beside the target: straight
        // ahead, it means to aim 45 degrees to its right and 45 below.
        {"strayed right", Aim_View(0, 0, -40), 150, 0, 45, 0},
        {"strayed down", Aim_View(0, 0, -40), 0, 225, 0, 45},
        {"strayed onto the target", Aim_View(10, 0, -10), 0, 0, 0, 0},
    };
    cases[7].view.strayRight = 45;
    cases[8].view.strayDown = 45;
    cases[9].view.strayRight = -45;
    for (const Case &c : cases) {
        int dx = 9, dy = 9;
        double right = 9, down = 9;
        Sim_Aim_Motion(c.view, dx, dy, right, down);
        EXPECT_EQ(dx, c.dx) << c.what;
        EXPECT_EQ(dy, c.dy) << c.what;
        EXPECT_NEAR(right, c.right, 1e-6) << c.what;
        EXPECT_NEAR(down, c.down, 1e-6) << c.what;
    }
    // A motion never past the file's own bound; no mouse, no motion; a
    // view with no direction moves nothing.
    Sim_Aim_View fine = Aim_View(0, -10, -10);
    fine.perPixelY = 1e-30f;
    int dx = 0, dy = 0;
    double right = 0, down = 0;
    Sim_Aim_Motion(fine, dx, dy, right, down);
    EXPECT_EQ(dy, SIM_EVENT_MOTION_LIMIT);
    Sim_Aim_View none = Aim_View(10, -10, -10);
    none.perPixelX = none.perPixelY = 0;
    Sim_Aim_Motion(none, dx, dy, right, down);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    Sim_Aim_View flat = Aim_View(10, 0, -10);
    flat.mark[2] = 0;
    Sim_Aim_Motion(flat, dx, dy, right, down);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// The fighting hand: it steers toward a target the sight cannot reach until
// the aim is nearly on it, and fires only while the aim's line passes
// within the target's radius and the target is within the guns' reach.
TEST(SimEvents, TheFightSteersTowardTheTargetAndFiresWhenTheSightIsOn)
{
    struct Case {
        const char *what;
        Sim_Aim_View view;
        double right, down;
        int steerBefore;
        int steer;
        bool fire;
    } cases[] = {
        {"behind, to the right", Aim_View(10, 0, 10), 75, 0, 0, 1, false},
        {"behind, to the left", Aim_View(-10, 0, 10), -75, 0, 0, -1, false},
        {"within the sight's reach", Aim_View(10, 0, -100), 8, 0, 0, 0, false},
        {"still turning toward it", Aim_View(10, 0, -100), 8, 0, 1, 1, false},
        {"turned far enough", Aim_View(1, 0, -100), 1, 0, 1, 0, true},
        {"on it, near", Aim_View(0, 0, -40), 0.5, 0.5, 0, 0, true},
        {"on it, beyond the guns' reach", Aim_View(0, 0, -900), 0, 0, 0, 0, false},
        {"just off a small target", Aim_View(0, 0, -200), 0, 1.5, 0, 0, false},
    };
    for (Case &c : cases) {
        c.view.radius = 3;
        Sim_Fight_Hand before;
        before.steer = c.steerBefore;
        const Sim_Fight_Hand hand = Sim_Fight_Step(c.view, c.right, c.down, before);
        EXPECT_EQ(hand.steer, c.steer) << c.what;
        EXPECT_EQ(hand.fire, c.fire) << c.what;
    }
}

class SimEventPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        createGameControls();
    }
    void TearDown() override
    {
        Synthetic_Input_Clear();
        destroyGameControls();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        vesk_insertconfig(SIM_EVENTS_SETTING, "");
    }
    // One frame of the main loop: the events of the frame, then the input.
    void Frame(Sim_Event_Player &player, uint32_t frame)
    {
        player.Play(frame);
        gInputSystem->update();
    }
    static int32_t MotionX()
    {
        int32_t x;
        memcpy(&x, gMouseState, sizeof x);
        return x;
    }
};

TEST_F(SimEventPlay, HeldKeysPressesAndMotionReachTheInputAtTheirFrames)
{
    Temp_Dir dir;
    dir.write("events.txt", "1 down W\n2 press Mouse Button 0\n2 mouse 25 0\n4 up W\n");
    vesk_insertconfig(SIM_EVENTS_SETTING, (dir.path() + "/events.txt").c_str());
    Sim_Event_Player *player = Sim_Events_Open();
    ASSERT_NE(player, nullptr);
    // Frame 0: nothing yet.
    Frame(*player, 0);
    EXPECT_EQ(gKeyboardState[SDLK_w], 0);
    // The held key stays down over the frames between its down and up.
    Frame(*player, 1);
    EXPECT_EQ(gKeyboardState[SDLK_w], 1);
    EXPECT_EQ(gMouseState[MOUSE_BUTTON_OFFSET], 0);
    Frame(*player, 2);
    EXPECT_EQ(gKeyboardState[SDLK_w], 1);
    EXPECT_EQ(gMouseState[MOUSE_BUTTON_OFFSET], 1) << "the press is down in its frame";
    EXPECT_EQ(MotionX(), 25);
    Frame(*player, 3);
    EXPECT_EQ(gKeyboardState[SDLK_w], 1);
    EXPECT_EQ(gMouseState[MOUSE_BUTTON_OFFSET], 0) << "and up in the next";
    EXPECT_EQ(MotionX(), 0) << "motion is spent once";
    EXPECT_FALSE(player->Done());
    Frame(*player, 4);
    EXPECT_EQ(gKeyboardState[SDLK_w], 0);
    EXPECT_TRUE(player->Done());
    delete player;
}

// Frames skipped (a loaded machine never skips one, but a player called late
// must not lose events): every event up to the frame is posted, and a key
// both pressed and let go before the frame reads as one press, like a
// device's press between two frames.
TEST_F(SimEventPlay, ALateFramePostsEveryEventBeforeIt)
{
    std::vector<Sim_Event> events;
    std::string error;
    ASSERT_TRUE(Sim_Events_Parse("1 down Left Shift\n2 down W\n3 up Left Shift\n", Test_Control, events, error));
    Sim_Event_Player player(events);
    Frame(player, 10);
    EXPECT_EQ(gKeyboardState[SDLK_w], 1);
    EXPECT_EQ(gKeyboardState[SDLK_LSHIFT], 1) << "its press";
    EXPECT_TRUE(player.Done());
    Frame(player, 11);
    EXPECT_EQ(gKeyboardState[SDLK_w], 1);
    EXPECT_EQ(gKeyboardState[SDLK_LSHIFT], 0) << "let go";
}

// The aim follows the target for its frames only, and moves nothing in a
// frame without one.
TEST_F(SimEventPlay, TheAimFollowsTheTargetForItsFrames)
{
    std::vector<Sim_Event> events;
    std::string error;
    ASSERT_TRUE(Sim_Events_Parse("2 aim 3\n", Test_Control, events, error)) << error;
    bool targeted = true;
    Sim_Event_Player player(events, [&](Sim_Aim_View &view) {
        view = Aim_View(10, 0, -10);
        return targeted;
    });
    const int32_t expected[] = {0, 0, 150, 0, 150, 0, 0};
    for (uint32_t frame = 0; frame < 7; ++frame) {
        targeted = frame != 3;
        Frame(player, frame);
        EXPECT_EQ(MotionX(), expected[frame]) << "frame " << frame;
    }
    EXPECT_TRUE(player.Done());
}

// A fight holds the steering key and the fire button that the bindings
// name, as the target asks, targets the nearest enemy with its key, passes
// over a harmless building with the target cycle key, cycles a dry weapon,
// and lets go of everything when its frames end.
TEST_F(SimEventPlay, TheFightHoldsTheBoundKeysForItsFrames)
{
    std::vector<Sim_Event> events;
    std::string error;
    ASSERT_TRUE(Sim_Events_Parse("1 fight 3\n", Test_Control, events, error)) << error;
    // The keys a player binds to what the fight presses and holds.
    const std::pair<CInputBinding *, const char *> keys[] = {
        {gamectrlSteerLeft, "A"},   {gamectrlSteerRight, "D"},
        {gamectrlNearEnemy, "R"},   {gamectrlWeaponFire, "Mouse Button 0"},
        {gamectrlTargetCycle, "T"}, {gamectrlWeaponCycle, "C"}};
    for (const auto &key : keys)
        key.first->bindControl(gInputSystem, key.second);
    Sim_Aim_View seen = Aim_View(10, 0, 10);
    seen.radius = 3;
    Sim_Event_Player player(events, [&](Sim_Aim_View &view) {
        view = seen;
        return true;
    });
    const auto held = [](CInputBinding *binding) {
        CInputControl *c = binding->getControl();
        EXPECT_NE(c, nullptr) << binding->getName();
        if (!c)
            return false;
        if (c->getType() == CONTROL_MOUSE_BUTTON)
            return gMouseState[c->getCode()] != 0;
        return gKeyboardState[c->getCode()] != 0;
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    Frame(player, 0);
    EXPECT_FALSE(held(gamectrlSteerRight));
    // Its first frame: the press that targets the nearest enemy is queued.
    player.Play(1);
    int presses = 0;
    while (SDL_PollEvent(&event))
        presses += event.type == SDL_KEYDOWN &&
                   event.key.keysym.sym == static_cast<SDLKey>(gamectrlNearEnemy->getControl()->getCode());
    EXPECT_EQ(presses, 1) << "the nearest enemy targeted";
    gInputSystem->update();
    EXPECT_TRUE(held(gamectrlSteerRight)) << "the target is behind, to the right";
    EXPECT_FALSE(held(gamectrlSteerLeft));
    EXPECT_FALSE(held(gamectrlWeaponFire));
    seen = Aim_View(0, 0, -40);
    seen.radius = 3;
    Frame(player, 2);
    EXPECT_FALSE(held(gamectrlSteerRight));
    EXPECT_TRUE(held(gamectrlWeaponFire)) << "the sight is on it";
    // A building: no fire, the next target taken; a dry gun: the next gun.
    const auto pressed = [&](CInputBinding *binding) {
        int count = 0;
        while (SDL_PollEvent(&event))
            count += event.type == SDL_KEYDOWN &&
                     event.key.keysym.sym == static_cast<SDLKey>(binding->getControl()->getCode());
        return count;
    };
    seen.harmless = true;
    player.Play(3);
    EXPECT_EQ(pressed(gamectrlTargetCycle), 1) << "past the building";
    gInputSystem->update();
    EXPECT_FALSE(held(gamectrlWeaponFire)) << "no fire at a building";
    Frame(player, 4);
    EXPECT_FALSE(held(gamectrlWeaponFire)) << "the fight is over";
    EXPECT_TRUE(player.Done());
    std::vector<Sim_Event> dry;
    ASSERT_TRUE(Sim_Events_Parse("0 fight 2\n", Test_Control, dry, error)) << error;
    Sim_Event_Player empty(dry, [&](Sim_Aim_View &view) {
        view = Aim_View(0, 0, -40);
        view.dry = true;
        return true;
    });
    empty.Play(0);
    EXPECT_EQ(pressed(gamectrlWeaponCycle), 1) << "the next weapon";
}

TEST_F(SimEventPlay, NoSettingMissingFileOrBadFileGivesNoPlayer)
{
    vesk_insertconfig(SIM_EVENTS_SETTING, "");
    EXPECT_EQ(Sim_Events_Open(), nullptr);
    Temp_Dir dir;
    vesk_insertconfig(SIM_EVENTS_SETTING, (dir.path() + "/none.txt").c_str());
    EXPECT_EQ(Sim_Events_Open(), nullptr);
    dir.write("bad.txt", "1 down W\n2 run W\n");
    vesk_insertconfig(SIM_EVENTS_SETTING, (dir.path() + "/bad.txt").c_str());
    EXPECT_EQ(Sim_Events_Open(), nullptr);
    // The real input system's names: keys and buttons as the bindings say.
    dir.write("good.txt", "1 down Left Shift\n1 press F9\n2 down Mouse Button 0\n");
    vesk_insertconfig(SIM_EVENTS_SETTING, (dir.path() + "/good.txt").c_str());
    Sim_Event_Player *player = Sim_Events_Open();
    EXPECT_NE(player, nullptr);
    delete player;
}

}  // namespace
