/*
 * Checks how joystick states become input events, without needing a real device. Tests add made-up
 * nodes to the joystick list and pass whole state snapshots to Report, which compares them with
 * the node's lastState. When something counts as changed, the result is read through
 * GetLatestJoystickEvent, as a control number and a name. SDL has to be running before the
 * joystick object is made and until after it is deleted.
 */
#include "common/core/ovu_joystick.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/key_list.h"

namespace {

class JoystickTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The joystick pointer
    // starts as null so that the delete there is harmless in that case.
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        joystick = new ovu_SdlJoystick(1, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override
    {
        // Deleted before SDL_Quit, while the SDL joystick subsystem it was built on is still up.
        delete joystick;
        SDL_Quit();
    }

    // A stand-in for a device this machine does not have.
    ovu_SdlJoystick::JoystickNode *Pad(const char *name)
    {
        // The null handle stands for the absent device; 6 and 4 are the numbers of axes and
        // buttons, as the key names below confirm.
        return joystick->AddJoystick(nullptr, name, 6, 4);
    }

    OVU_ERRCODE Poll(ovu_SdlJoystick::JoystickNode *node, const ovu_JoystickEvent &state)
    {
        // Report takes a pointer to a state it may change, so it gets a copy and callers can go on
        // using theirs.
        ovu_JoystickEvent now = state;
        return joystick->Report(node, &now);
    }

    // The odd start value shows whether the constructor writes the code at all: left untouched it
    // would fail the check for 0.
    OVU_ERRCODE err = -99;
    ovu_SdlJoystick *joystick = nullptr;
};

TEST_F(JoystickTest, WithoutAJoystickThereIsNoInputAndNoKeyNames)
{
    // Holds only on a machine with no joystick attached; the expectations below depend on it.
    ASSERT_EQ(SDL_NumJoysticks(), 0);
    EXPECT_EQ(joystick->GetJoystickCount(), 0);
    EXPECT_EQ(joystick->GetInput(), OVU_ERRCODE_NODEVICE);
    // Asked twice to show that the first failure does not change the next answer.
    EXPECT_EQ(joystick->GetInput(), OVU_ERRCODE_NODEVICE);
    EXPECT_EQ(joystick->GetKeyList()->GetCount(), 0u);
    EXPECT_EQ(joystick->FindByIndex(1), nullptr);
    EXPECT_EQ(joystick->GetLatestJoystickEvent()->changed, 0u);
}

TEST_F(JoystickTest, NodesNameTheirAxesAndButtons)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->index, 1u);
    EXPECT_EQ(joystick->FindByIndex(1), pad);
    // The first three axes have letters and later ones a number, so the fourth is "Axis 3". Axes
    // come before buttons, and hats have no entry in the list.
    EXPECT_EQ(KeyNames(*joystick), (std::vector<std::string>{"X-Axis", "Y-Axis", "Z-Axis", "Axis 3", "Axis 4",
                                                              "Axis 5", "Button 0", "Button 1", "Button 2",
                                                              "Button 3"}));
}

TEST_F(JoystickTest, PollsVisitTheJoysticksInTurn)
{
    Pad("First");
    Pad("Second");
    std::vector<uint32_t> visited;
    // Three polls over two joysticks show the wrap: 1, 2, then 1 again. The return code is
    // ignored, because the event names the visited joystick even when nothing has changed.
    for (int i = 0; i < 3; ++i) {
        joystick->GetInput();
        visited.push_back(joystick->GetLatestJoystickEvent()->joystick);
    }
    EXPECT_EQ(visited, (std::vector<uint32_t>{1, 2, 1}));
}

TEST_F(JoystickTest, AxisThresholdsDependOnTheAxis)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    struct Case {
        int axis;
        int32_t value;
        OVU_ERRCODE result;
    } cases[] = {{0, 8192, OVU_ERRCODE_NODEVICE}, {0, 8193, 0},  {1, 8193, 0},
                 {2, -8193, 0},                   {3, 8193, OVU_ERRCODE_NODEVICE},
                 {3, 16384, OVU_ERRCODE_NODEVICE}, {3, 16385, 0}, {5, -16385, 0}};
    for (const Case &c : cases) {
        // The poll measures the distance from lastState, so it is cleared to make the distance
        // equal to the value in the table.
        pad->lastState = ovu_JoystickEvent{};
        ovu_JoystickEvent state{};
        state.axes[c.axis] = c.value;
        EXPECT_EQ(Poll(pad, state), c.result) << c.axis << " " << c.value;
        if (c.result == 0) {
            EXPECT_EQ(joystick->GetLatestJoystickEvent()->control, uint32_t(c.axis));
            EXPECT_EQ(pad->lastState.axes[c.axis], c.value);
        }
    }
}

TEST_F(JoystickTest, TheHighestChangedAxisIsReported)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    ovu_JoystickEvent state{};
    // Axis 0, axis 2 and a button change in the same poll. One event comes out, for axis 2, and
    // changed is a flag of 1 rather than a count of 3.
    state.axes[0] = 20000;
    state.axes[2] = -20000;
    state.buttons[0] = 1;
    ASSERT_EQ(Poll(pad, state), 0);
    ovu_JoystickEvent *e = joystick->GetLatestJoystickEvent();
    EXPECT_EQ(e->control, 2u);
    EXPECT_STREQ(e->name, "Z-Axis");
    EXPECT_EQ(e->changed, 1u);
    EXPECT_EQ(e->buttons[0], 1);  // the whole state is taken over
}

TEST_F(JoystickTest, SlowDriftAddsUpUntilItCounts)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    ovu_JoystickEvent state{};
    // Neither value is more than 8192 away from 0, so lastState stays at 0. That is what lets 9000
    // count afterwards: the last step is only 1000, but the distance from the kept state is 9000.
    for (int32_t value : {4000, 8000}) {
        state.axes[1] = value;
        EXPECT_EQ(Poll(pad, state), OVU_ERRCODE_NODEVICE);
        EXPECT_EQ(pad->lastState.axes[1], 0);
    }
    state.axes[1] = 9000;
    EXPECT_EQ(Poll(pad, state), 0);
    EXPECT_STREQ(joystick->GetLatestJoystickEvent()->name, "Y-Axis");
}

TEST_F(JoystickTest, HatDirectionsAndButtons)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    // The control number follows the direction (up 8, right 9, down 10, left 11), while the name
    // follows the hat's index. A later test pushes hat 0 to the left and gets 11 as well.
    struct Case {
        int hat;
        int32_t value;
        uint32_t control;
    } hats[] = {{0, SDL_HAT_UP, 8}, {1, SDL_HAT_RIGHT, 9}, {2, SDL_HAT_DOWN, 10}, {3, SDL_HAT_LEFT, 11}};
    for (const Case &c : hats) {
        pad->lastState = ovu_JoystickEvent{};
        ovu_JoystickEvent state{};
        state.hats[c.hat] = c.value;
        ASSERT_EQ(Poll(pad, state), 0);
        EXPECT_EQ(joystick->GetLatestJoystickEvent()->control, c.control);
        EXPECT_EQ(std::string(joystick->GetLatestJoystickEvent()->name), "POV " + std::to_string(c.hat));
    }
    // A hat back at its centre is no event.
    ovu_JoystickEvent centred{};
    EXPECT_EQ(Poll(pad, centred), OVU_ERRCODE_NODEVICE);

    ovu_JoystickEvent pressed{};
    // Button controls start at 12, so button 7 is 12 + 7 = 19. The node was made with 4 buttons,
    // yet the state's button 7 is still reported.
    pressed.buttons[7] = 1;
    ASSERT_EQ(Poll(pad, pressed), 0);
    EXPECT_EQ(joystick->GetLatestJoystickEvent()->control, 19u);
    EXPECT_STREQ(joystick->GetLatestJoystickEvent()->name, "Button 7");
}

TEST_F(JoystickTest, PressAndReleaseBetweenPollsIsNoEvent)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    ovu_JoystickEvent state{};
    // A poll compares two snapshots only, so a state equal to the last one carries no trace of
    // what happened in between.
    EXPECT_EQ(Poll(pad, state), OVU_ERRCODE_NODEVICE);  // pressed and released since
    EXPECT_EQ(joystick->GetLatestJoystickEvent()->changed, 0u);
}

// States built from joystick events pushed through SDL's queue, as a device
// would deliver them.
TEST_F(JoystickTest, SyntheticSdlJoystickEventsDriveThePoll)
{
    ovu_SdlJoystick::JoystickNode *pad = Pad("Pad");
    SDL_Event events[3] = {};
    events[0].type = SDL_JOYAXISMOTION;
    events[0].jaxis.axis = 4;
    events[0].jaxis.value = 30000;
    events[1].type = SDL_JOYBUTTONDOWN;
    events[1].jbutton.button = 2;
    events[1].jbutton.state = SDL_PRESSED;
    events[2].type = SDL_JOYHATMOTION;
    events[2].jhat.hat = 0;
    events[2].jhat.value = SDL_HAT_LEFT;
    for (SDL_Event &e : events)
        ASSERT_EQ(SDL_PushEvent(&e), 0);

    ovu_JoystickEvent state{};
    std::vector<uint32_t> controls;
    SDL_Event e;
    // The state is kept across events, as a device's would be. Each reported poll moves lastState
    // on, so axis 4, still at 30000, is not reported again in place of the button or the hat.
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_JOYAXISMOTION)
            state.axes[e.jaxis.axis] = e.jaxis.value;
        else if (e.type == SDL_JOYBUTTONDOWN)
            state.buttons[e.jbutton.button] = 1;
        else if (e.type == SDL_JOYHATMOTION)
            state.hats[e.jhat.hat] = e.jhat.value;
        else
            continue;
        if (Poll(pad, state) == 0)
            controls.push_back(joystick->GetLatestJoystickEvent()->control);
    }
    // Axis 4 is control 4, button 2 is 12 + 2 = 14 and a hat pushed left is 11.
    EXPECT_EQ(controls, (std::vector<uint32_t>{4, 14, 11}));
}

TEST_F(JoystickTest, UnfinishedLookupsSayStubAndFindNothing)
{
    ovu_SdlJoystick::JoystickList list;
    char name[] = "Pad";
    testing::internal::CaptureStdout();
    EXPECT_EQ(list.FindByDeviceName(name), nullptr);
    EXPECT_EQ(list.FindByDeviceDescription(name), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "STUB: ovu_SdlJoystick::JoystickList::FindByDeviceName()\n"
              "STUB: ovu_SdlJoystick::JoystickList::FindByDeviceDescription()\n");
    // A list without nodes has no next joystick to offer.
    EXPECT_EQ(list.NextJoystick(), nullptr);
}

}  // namespace
