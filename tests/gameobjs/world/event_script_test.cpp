// The development event file: its lines read strictly (any bad line refuses
// the whole file), and its events reaching the input system at their frames
// whatever the time between frames: held keys stay down until let go, a
// press reads as down for its frame only, motion is spent once.
#include <gtest/gtest.h>

#include <SDL.h>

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
                                 "300 up W",
                                 Test_Control, events, error))
        << error;
    ASSERT_EQ(events.size(), 4u);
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
