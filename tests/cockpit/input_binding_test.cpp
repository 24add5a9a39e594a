// The bindings over fake controls: the device buffers and a fake joystick
// stand in for SDL, and bindings files are read from memory, as the front
// end writes them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "cockpit/input_system.h"
#include "tests/support/temp_dir.h"
#include "util/vesk_paths.h"

namespace {

// One fake joystick: 4 buttons, 3 axes, 1 hat.
struct Fake_Stick {
    // The defaults describe a stick at rest, so assigning a fresh Fake_Stick() clears whatever an
    // earlier test pushed.
    const char *name = "Test Stick";
    int16_t axes[3] = {0, 0, 0};
    uint8_t hat = SDL_HAT_CENTERED;
    uint8_t buttons[4] = {0, 0, 0, 0};
};
Fake_Stick fakeSticks[2];
int fakeStickCount = 0;

// The handle is simply the struct's own address in disguise, and Stick() casts it back. It may
// only travel through the fake call table: handing it to a real SDL function would make SDL read a
// Fake_Stick as its own joystick.
_SDL_Joystick *Fake_Handle(int index)
{
    return reinterpret_cast<_SDL_Joystick *>(&fakeSticks[index]);
}
Fake_Stick &Stick(_SDL_Joystick *j)
{
    return *reinterpret_cast<Fake_Stick *>(j);
}

// The entries are matched to the members of Input_Joystick_Calls by position, so their order
// matters. The fixed counts of 4 buttons, 3 axes and 1 hat must agree with the arrays in
// Fake_Stick, as the button and axis readers index them unchecked. The hat reader ignores its
// index because there is just one.
const Input_Joystick_Calls FAKE_JOYSTICK_CALLS = {
    [] { return fakeStickCount; },
    [](int i) { return fakeSticks[i].name; },
    Fake_Handle,
    [](_SDL_Joystick *) { return 4; },
    [](_SDL_Joystick *) { return 3; },
    [](_SDL_Joystick *) { return 1; },
    [](_SDL_Joystick *j, int i) { return Stick(j).buttons[i]; },
    [](_SDL_Joystick *j, int i) { return Stick(j).axes[i]; },
    [](_SDL_Joystick *j, int) { return Stick(j).hat; },
};

class InputBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Sticks, slots and call table are globals shared by the tests, so each test starts from
        // fresh ones. The fake table has to be in place before controls are created, because that
        // is when the joysticks are counted and opened.
        fakeSticks[0] = Fake_Stick();
        fakeSticks[1] = Fake_Stick();
        fakeSticks[1].name = "Second Stick";
        gInputJoystickCalls = FAKE_JOYSTICK_CALLS;
        for (CMyJoyStick &slot : g_MyJoyStick)
            slot.Reset();
        Hat = 0;
    }
    void TearDown() override
    {
        // Some tests have already destroyed their controls, and one ends with none of its own
        // making left, so this call must also work with nothing to destroy. It comes before the
        // real SDL calls return, while the fake handles still belong to the table in use.
        destroyGameControls();
        gInputJoystickCalls = INPUT_SDL_JOYSTICK_CALLS;
        for (CMyJoyStick &slot : g_MyJoyStick)
            slot.Reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The game controls with `sticks` fake joysticks and the given file.
    void Start(int sticks, const std::string &file)
    {
        // The count is set first because createGameControls() opens the sticks. A failed assertion
        // here returns from Start() only and the calling test carries on. The text goes in with
        // its size, so a zero byte inside it does not shorten what the loader is given.
        fakeStickCount = sticks;
        createGameControls();
        ASSERT_TRUE(gInputSystem->loadBindingsText(file.data(), file.size()));
    }
    // One frame with the device buffers as the test set them: the buffers
    // are filled after SDL's read, so update the bindings directly.
    static void Frame()
    {
        // Slots come first so that the bindings see this frame's buttons; a slot without a device
        // is skipped. Only the bindings in ALL_BINDINGS are updated, so one outside it, like "Save
        // Game", has to be updated by its test. The lookup is not checked, so each name in the
        // list must exist.
        for (CMyJoyStick &slot : g_MyJoyStick)
            if (slot.device)
                slot.UpdateButtons();
        for (const char *name : ALL_BINDINGS)
            gInputSystem->findBinding(name)->update();
    }
    static void Key(int sym, bool down) { gKeyboardState[sym] = down ? 1 : 0; }
    // The horizontal movement is a 32-bit integer in the first four bytes of the mouse buffer.
    // Copying the bytes avoids a cast that could break alignment or aliasing rules.
    static void Mouse_X(int32_t pixels) { memcpy(gMouseState, &pixels, sizeof pixels); }
    // The modifiers lead the list, so a binding linked to one, like "Jump Jets" to "CTRL", is
    // updated after it in the same frame.
    static constexpr const char *ALL_BINDINGS[] = {
        "CTRL",   "ALT",      "SHIFT",    "Forward",   "Backward",  "Weapon Fire", "Target ReticleX",
        "POV_UP", "POV_LEFT", "POV_DOWN", "POV_RIGHT", "Jump Jets", "Steer Left"};
};

// Before C++17 a static constexpr array needs this definition outside the class, because the range
// loops bind a reference to it.
constexpr const char *InputBindingTest::ALL_BINDINGS[];

TEST_F(InputBindingTest, ControlsOfKeyboardMouseAndJoysticksUnderTheirNames)
{
    Start(2, "");
    struct Case {
        const char *name;
        int type, code;
    };
    // Names are looked up without regard to case: "left ctrl" finds the same key that the bindings
    // file calls "Left Ctrl".
    const Case cases[] = {
        {"W", CONTROL_KEY, 'w'},
        {"left ctrl", CONTROL_KEY, SDLK_LCTRL},
        {"Mouse Button 1", CONTROL_MOUSE_BUTTON, 14},
        {"Mouse Y-Axis", CONTROL_MOUSE_AXIS, 4},
        {"Joystick0 Button 3", CONTROL_JOY_BUTTON, 3},
        {"Joystick1 Y-Axis", CONTROL_JOY_AXIS, 1},
        {"Joystick1 POV 0", CONTROL_JOY_HAT, 0},
    };
    for (const Case &c : cases) {
        CInputControl *control = gInputSystem->findControl(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->getType(), c.type) << c.name;
        EXPECT_EQ(control->getCode(), c.code) << c.name;
    }
    // Two sticks give the prefixes Joystick0 and Joystick1, so a third one must not be found.
    EXPECT_EQ(gInputSystem->findControl("Joystick2 Button 0"), nullptr);
    // With a type given, a piece of the name is enough. The type keeps "X-" from landing on a
    // joystick's X axis, and the result is the very same object as the lookup by full name.
    EXPECT_EQ(gInputSystem->findControl("X-", CONTROL_MOUSE_AXIS), gInputSystem->findControl("Mouse X-Axis"));
    EXPECT_EQ(g_MyJoyStick[0].index, 0);
    EXPECT_EQ(g_MyJoyStick[1].index, 1);
}

TEST_F(InputBindingTest, WithoutJoysticksNoJoystickControlAndItsLinesBindNothing)
{
    Start(0, "BINDINGS \"Weapon Fire\" CONTROL \"Joystick0 Button 0\"\n");
    // The line names a control that does not exist. Loading still succeeds, as Start() asserts,
    // and the binding just stays without a control. An index of -1 marks an empty slot.
    EXPECT_EQ(gInputSystem->findControl("Joystick0 Button 0"), nullptr);
    EXPECT_EQ(gamectrlWeaponFire->getControl(), nullptr);
    EXPECT_EQ(g_MyJoyStick[0].index, -1);
}

// A file as the front end writes it: the joystick header, sections,
// quoted names, a modifier link, inversion and sensitivity.
const char FRONT_END_FILE[] = "[CUSTOM]\n"
                              "Joystick0 = Test Stick\n\n"
                              "SYSTEM\n{\n\tBINDINGS \"CTRL\"\tCONTROL \"Left Ctrl\"\n}\n"
                              "MOVEMENT {\n"
                              "\tBINDINGS \"Forward\"\tCONTROL \"W\"\n"
                              "\tBINDINGS \"Backward\"\tCONTROL \"S\"\n"
                              "\tBINDINGS \"Target ReticleX\"\tCONTROL \"Mouse X-Axis\"\tSENSITIVITY 0.500000\n"
                              "\tBINDINGS \"Steer Left\"\tCONTROL \"Joystick0 X-Axis\"\tINVERTED\n"
                              "}\n"
                              "COMBAT {\n"
                              "\tBINDINGS \"Weapon Fire\"\tCONTROL \"Space\"\n"
                              "\tBINDINGS \"Jump Jets\"\tCONTROL \"J\"\tLINK \"CTRL\"\n"
                              "}\n";

TEST_F(InputBindingTest, HeldKeyReadsOneEachFrameAndPressReadsOnce)
{
    Start(1, FRONT_END_FILE);
    ASSERT_EQ(gamectrlForward->getControlType(), CONTROL_KEY);
    Key('w', true);
    // The code of the space key in SDL is the character itself, so ' ' presses the "Space" that
    // "Weapon Fire" is bound to.
    Key(' ', true);
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(gamectrlForward->getValue(), 1) << frame;
        EXPECT_EQ(gamectrlWeaponFire->getValue(), 1) << frame;   // a held control
    }
    Key('w', false);
    Frame();
    EXPECT_EQ(gamectrlForward->getValue(), 0);
    // "Backward" is the negative half of the pair.
    Key('s', true);
    Frame();
    // Forward reads 1 and Backward -1, so adding the two gives one signed movement value.
    EXPECT_EQ(gamectrlBackward->getValue(), -1);
}

TEST_F(InputBindingTest, PressBindingGivesOneFrameOfOnePerPress)
{
    Start(0, "BINDINGS \"Save Game\" CONTROL \"F5\"\n");
    CInputBinding *save = gamectrlSave;
    ASSERT_EQ(save->getControlType(), CONTROL_KEY);
    // Only the change from up to down counts. Frame 0 gives 1, frames 1 and 2 give 0 although the
    // key is still held, frame 3 lets go, and frame 4 is a new press and gives 1 again.
    const bool down[] = {true, true, true, false, true};
    const float expected[] = {1, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        Key(SDLK_F5, down[i]);
        save->update();
        EXPECT_EQ(save->getValue(), expected[i]) << "frame " << i;
    }
}

TEST_F(InputBindingTest, MouseAxisMovedThreeHundredPixelsReadsMinusOneAndAHalf)
{
    Start(0, "BINDINGS \"Target ReticleX\" CONTROL \"Mouse X-Axis\" SENSITIVITY 0.5\n");
    // The binding keeps twice the number in the file: 0.5 is held as 1.0.
    EXPECT_FLOAT_EQ(gamectrlTargetReticleX->getSensitivity(), 1.0f);
    CInputControl *axis = gInputSystem->findControl("Mouse X-Axis");
    // An axis reads the movement divided by 200 with its sign turned: 300 pixels give -1.5. At a
    // sensitivity of 1.0 the binding passes that on unchanged.
    Mouse_X(300);
    axis->update();
    EXPECT_FLOAT_EQ(axis->getValue(), -1.5f);   // no limit on a single control
    gamectrlTargetReticleX->update();
    EXPECT_FLOAT_EQ(gamectrlTargetReticleX->getValue(), -1.5f);
    // Chained with another control the sum is limited.
    axis->AddControl(gInputSystem->findControl("Mouse Y-Axis"));
    // The limit applies once the control has another one on its chain, so the same 300 pixels now
    // come out as -1.0.
    axis->update();
    EXPECT_FLOAT_EQ(axis->getValue(), -1.0f);
}

TEST_F(InputBindingTest, SensitivityBeforeControlIsDroppedAndAQuarterIsTheDefault)
{
    // SENSITIVITY works on the control already bound, so the 3 that stands before CONTROL finds
    // nothing to act on. ReticleX stays at 0.5, which is also what 0.25 in the file gives
    // ReticleY, so 0.25 is the default in the file's terms.
    Start(0, "BINDINGS \"Target ReticleX\" SENSITIVITY 3 CONTROL \"Mouse X-Axis\"\n"
             "BINDINGS \"Target ReticleY\" CONTROL \"Mouse Y-Axis\" SENSITIVITY 0.25\n");
    EXPECT_FLOAT_EQ(gamectrlTargetReticleX->getSensitivity(), 0.5f);
    EXPECT_FLOAT_EQ(gamectrlTargetReticleY->getSensitivity(), 0.5f);
}

TEST_F(InputBindingTest, CtrlLinkedKeyActsOnlyWithCtrlAndTheBareKeyIsSilencedByModifiers)
{
    // The same key now has two bindings: "Jump Jets" linked to CTRL and "Jump" with no link.
    Start(1, std::string(FRONT_END_FILE) + "BINDINGS \"Jump\" CONTROL \"J\"\n");
    ASSERT_EQ(gamectrlJumpJet->GetCombined(), gamectrlCtrl);
    struct Case {
        bool ctrl, j;
        float jumpJet, jump;
    };
    // J alone gives Jump, CTRL with J gives Jump Jets, and no row gives both. CTRL without J gives
    // nothing, so the link is a condition and not a second trigger.
    const Case cases[] = {
        {false, true, 0, 1},
        {true, true, 1, 0},
        {true, false, 0, 0},
        {false, false, 0, 0},
    };
    for (const Case &c : cases) {
        Key(SDLK_LCTRL, c.ctrl);
        Key('j', c.j);
        // The modifier is updated first, so that the two bindings on J are judged by this row's
        // CTRL and not the last one's.
        gamectrlCtrl->update();
        gamectrlJumpJet->update();
        gamectrlJump->update();
        EXPECT_EQ(gamectrlJumpJet->getValue(), c.jumpJet) << c.ctrl << c.j;
        EXPECT_EQ(gamectrlJump->getValue(), c.jump) << c.ctrl << c.j;
    }
}

TEST_F(InputBindingTest, WeaponFireOnAJoystickAxisBecomesAnAxisBinding)
{
    Start(1, "BINDINGS \"Weapon Fire\" CONTROL \"Joystick0 Z-Axis\"\n");
    // The type follows the control it was bound to: on a key "Weapon Fire" is a held control, on
    // an axis it has to carry the fractions in between.
    EXPECT_EQ(gamectrlWeaponFire->getType(), BINDING_AXIS);
    // Raw axis values are divided by 32768 and turned in sign: -16384 becomes 0.5.
    fakeSticks[0].axes[2] = -16384;
    gamectrlWeaponFire->update();
    EXPECT_FLOAT_EQ(gamectrlWeaponFire->getValue(), 0.5f);
}

TEST_F(InputBindingTest, SignedPairOnOneAxisSplitsItBySign)
{
    Start(1, "BINDINGS \"Forward\" CONTROL \"Joystick0 Y-Axis\"\n"
             "BINDINGS \"Backward\" CONTROL \"Joystick0 Y-Axis\"\n");
    struct Case {
        int16_t raw;
        float forward, backward;
    };
    // Forward keeps the positive half of the turned value and Backward the negative one. Raw 16384
    // turns into -0.5, so Forward gives 0 and Backward -0.5, and their sum is again the whole
    // axis. A centred stick gives 0 on both.
    const Case cases[] = {{-16384, 0.5f, 0}, {16384, 0, -0.5f}, {0, 0, 0}};
    for (const Case &c : cases) {
        fakeSticks[0].axes[1] = c.raw;
        gamectrlForward->update();
        gamectrlBackward->update();
        EXPECT_FLOAT_EQ(gamectrlForward->getValue(), c.forward) << c.raw;
        EXPECT_FLOAT_EQ(gamectrlBackward->getValue(), c.backward) << c.raw;
        EXPECT_FLOAT_EQ(gamectrlForward->getValue() + gamectrlBackward->getValue(), -c.raw / 32768.0f);
    }
}

TEST_F(InputBindingTest, HatBindingsTakeDirectionsInTurnAndReactToNeighbours)
{
    // The direction comes from the order of the lines, not from the binding's name. Each hat line
    // takes the next quarter of the circle, kept in the sensitivity: 0 up, 0.25 right, 0.5 down,
    // 0.75 left. A fifth line goes on to 1.0.
    Start(1, "BINDINGS \"POV_UP\" CONTROL \"Joystick0 POV 0\"\n"
             "BINDINGS \"POV_RIGHT\" CONTROL \"Joystick0 POV 0\"\n"
             "BINDINGS \"POV_DOWN\" CONTROL \"Joystick0 POV 0\"\n"
             "BINDINGS \"POV_LEFT\" CONTROL \"Joystick0 POV 0\"\n"
             "BINDINGS \"Weapon Fire\" CONTROL \"Joystick0 POV 0\"\n");
    CInputBinding *up = gamectrlHatUp, *right = gamectrlHatRight, *down = gamectrlHatDown, *left = gamectrlHatLeft,
                  *fifth = gamectrlWeaponFire;
    EXPECT_EQ(up->getType(), BINDING_HAT_HOLD);
    EXPECT_FLOAT_EQ(up->getSensitivity(), 0);
    EXPECT_FLOAT_EQ(right->getSensitivity(), 0.25f);
    EXPECT_FLOAT_EQ(down->getSensitivity(), 0.5f);
    EXPECT_FLOAT_EQ(left->getSensitivity(), 0.75f);
    EXPECT_FLOAT_EQ(fifth->getSensitivity(), 1.0f);
    struct Case {
        uint8_t hat;
        float up, right, down, left, fifth;
    };
    // A diagonal sets both its neighbours: RIGHTUP gives up and right. LEFTUP lies an eighth short
    // of the full circle, so it reaches left at 0.75, up at 0 and also the fifth at 1.0. Plain UP
    // counts as 0, which the fifth does not react to.
    const Case cases[] = {
        {SDL_HAT_CENTERED, 0, 0, 0, 0, 0}, {SDL_HAT_UP, 1, 0, 0, 0, 0},       {SDL_HAT_RIGHTUP, 1, 1, 0, 0, 0},
        {SDL_HAT_RIGHT, 0, 1, 0, 0, 0},    {SDL_HAT_LEFTDOWN, 0, 0, 1, 1, 0}, {SDL_HAT_LEFTUP, 1, 0, 0, 1, 1},
    };
    CInputControl *pov = gInputSystem->findControl("Joystick0 POV 0");
    for (const Case &c : cases) {
        fakeSticks[0].hat = c.hat;
        pov->update();
        // Centred needs a value outside the circle, because 0 already means up.
        if (c.hat == SDL_HAT_CENTERED) {
            EXPECT_EQ(pov->getValue(), -1.0f);
        }
        CInputBinding *all[] = {up, right, down, left, fifth};
        const float want[] = {c.up, c.right, c.down, c.left, c.fifth};
        for (int i = 0; i < 5; ++i) {
            all[i]->update();
            EXPECT_EQ(all[i]->getValue(), want[i]) << int(c.hat) << " binding " << i;
        }
    }
}

// The host keeps the simulation library loaded between missions: the next
// mission's controls hand out the hat's directions from "up" again, so a
// hat bound to "POV_UP" reacts to the hat pushed up in every mission.
TEST_F(InputBindingTest, EachMissionsHatBindingsStartFromUp)
{
    const std::string file = "BINDINGS \"POV_UP\" CONTROL \"Joystick0 POV 0\"\n"
                             "BINDINGS \"POV_RIGHT\" CONTROL \"Joystick0 POV 0\"\n";
    // The first round hands out 0 and 0.25. If the hand-out went on from there, the second round's
    // POV_UP would get 0.5 and react to the hat pushed down.
    for (int mission = 1; mission <= 2; ++mission) {
        Start(1, file);
        EXPECT_FLOAT_EQ(gamectrlHatUp->getSensitivity(), 0) << "mission " << mission;
        EXPECT_FLOAT_EQ(gamectrlHatRight->getSensitivity(), 0.25f) << "mission " << mission;
        fakeSticks[0].hat = SDL_HAT_UP;
        gInputSystem->findControl("Joystick0 POV 0")->update();
        gamectrlHatUp->update();
        gamectrlHatRight->update();
        EXPECT_EQ(gamectrlHatUp->getValue(), 1.0f) << "mission " << mission;
        EXPECT_EQ(gamectrlHatRight->getValue(), 0.0f) << "mission " << mission;
        // The fake stick is not part of the controls and keeps its state when they are destroyed,
        // so it is centred by hand for the next round.
        fakeSticks[0].hat = SDL_HAT_CENTERED;
        destroyGameControls();
    }
}

TEST_F(InputBindingTest, HatPressBindingFiresOnArrivalOnly)
{
    Start(1, "BINDINGS \"Save Game\" CONTROL \"Joystick0 POV 0\"\n");
    ASSERT_EQ(gamectrlSave->getType(), BINDING_HAT_PRESS);
    // As the first hat line this binding takes up. It fires when the hat arrives there, not while
    // it stays. Moving to the right gives 0 and arms it again, so the last frame fires once more.
    const uint8_t hats[] = {SDL_HAT_CENTERED, SDL_HAT_UP, SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_UP};
    const float expected[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        fakeSticks[0].hat = hats[i];
        gamectrlSave->update();
        EXPECT_EQ(gamectrlSave->getValue(), expected[i]) << "frame " << i;
    }
}

TEST_F(InputBindingTest, JoystickSlotsFollowPreferredNamesElseTakeTheFirstFree)
{
    fakeStickCount = 2;
    // Preferred names are compared without regard to case, so this finds "Second Stick", device 1,
    // although device 0 is free too.
    g_MyJoyStick[0].SetPreferredName("second stick");
    ASSERT_TRUE(g_MyJoyStick[0].CreateDevice());
    EXPECT_EQ(g_MyJoyStick[0].index, 1);
    g_MyJoyStick[1].SetPreferredName("Nothing Like It");
    // A preferred name that matches nothing leaves the slot empty instead of falling back to the
    // free device 0. Only when the name is taken away with nullptr does the slot take the first
    // device not yet used.
    EXPECT_FALSE(g_MyJoyStick[1].CreateDevice());
    g_MyJoyStick[1].SetPreferredName(nullptr);
    ASSERT_TRUE(g_MyJoyStick[1].CreateDevice());
    EXPECT_EQ(g_MyJoyStick[1].index, 0);
    // One joystick, default names: slot 0 takes it, slot 1 stays empty.
    for (CMyJoyStick &slot : g_MyJoyStick)
        slot.Reset();
    Start(1, "");
    EXPECT_EQ(g_MyJoyStick[0].index, 0);
    EXPECT_EQ(g_MyJoyStick[1].index, -1);
}

// The host keeps the simulation library loaded between missions, and SDL,
// shut down after each, closes the joysticks: each mission's controls open
// them afresh. A second stick unplugged after the first mission leaves the
// second slot empty in the next, with no controls of it.
TEST_F(InputBindingTest, EachMissionOpensTheJoysticksAfresh)
{
    Start(2, "");
    EXPECT_EQ(g_MyJoyStick[1].index, 1);
    EXPECT_NE(gInputSystem->findControl("Joystick1 Button 0"), nullptr);
    destroyGameControls();
    Start(1, "");
    EXPECT_EQ(g_MyJoyStick[0].index, 0);
    EXPECT_EQ(g_MyJoyStick[1].index, -1);
    // The device pointer has to be cleared along with the index, because Frame() goes by the
    // pointer to decide whether a slot is read.
    EXPECT_EQ(g_MyJoyStick[1].device, nullptr);
    EXPECT_EQ(gInputSystem->findControl("Joystick1 Button 0"), nullptr);
    EXPECT_NE(gInputSystem->findControl("Joystick0 Button 0"), nullptr);
}

TEST_F(InputBindingTest, UnknownBindingSilencesItsLinesAndGarbledFilesBindNothingWrong)
{
    struct Case {
        const char *what;
        std::string file;
    };
    // The first case carries a LINK to a binding that does exist, to show that nothing on a
    // silenced line reaches another binding. The zero byte is joined on as a character, so the
    // string's size still covers the text behind it and the loader itself has to stop there.
    const Case cases[] = {
        {"unknown binding", "BINDINGS \"No Such\" CONTROL \"W\" INVERTED SENSITIVITY 2 LINK \"CTRL\"\n"},
        {"unknown control", "BINDINGS \"Forward\" CONTROL \"No Such Key\"\n"},
        {"keyword at the end", "BINDINGS"},
        {"unterminated quote", "BINDINGS \"Forward"},
        {"braces and blanks", "}}{{ \n\t\"\" CONTROL"},
        {"zero byte hides the rest", std::string("junk") + '\0' + "BINDINGS \"Forward\" CONTROL \"W\""},
        {"long word", "BINDINGS \"" + std::string(600, 'x') + "\" CONTROL \"" + std::string(600, 'y') + "\""},
    };
    for (const Case &c : cases) {
        // Start() also asserts that loading reports success, so a garbled file is not an error: it
        // simply binds nothing.
        Start(0, c.file);
        for (const char *name : ALL_BINDINGS) {
            CInputBinding *b = gInputSystem->findBinding(name);
            EXPECT_EQ(b->getControl(), nullptr) << c.what << ": " << name;
            EXPECT_EQ(b->GetCombined(), nullptr) << c.what << ": " << name;
        }
        destroyGameControls();
    }
    createGameControls();
    // A null pointer counts as an empty file whatever the size says, so the 5 must not be read.
    EXPECT_TRUE(gInputSystem->loadBindingsText(nullptr, 5));
}

TEST_F(InputBindingTest, ListsHoldTheControlsAndBindingsNewestFirstAndFreeThemWithTheSystem)
{
    Start(0, "BINDINGS \"Weapon Fire\" CONTROL \"W\"\n");
    // Walked from the head, each list visits every node once, newest first.
    int controls = 0;
    // The back links are checked on the way, and the count must match the system's own, so a lost
    // or doubled node would show.
    for (CInputControl *c = gInputSystem->getFirstControl(); c; c = c->getNext(), ++controls) {
        if (c->getNext()) {
            EXPECT_EQ(c->getNext()->getPrev(), c);
        }
    }
    EXPECT_EQ(controls, gInputSystem->getControlCount());
    EXPECT_STREQ(gInputSystem->getFirstControl()->getName(), "Mouse Y-Axis");   // the last one made
    int bindings = 0;
    for (CInputBinding *b = gInputSystem->getFirstBinding(); b; b = b->getNext())
        ++bindings;
    EXPECT_EQ(bindings, GAME_BINDING_COUNT);
    EXPECT_EQ(gInputSystem->getBindingCount(), GAME_BINDING_COUNT);
    // The list's reference and the creator's it took over; the bound
    // control's third is its binding's.
    EXPECT_EQ(gamectrlForward->Get_Ref_Count(), 2);
    CInputControl *w = gInputSystem->findControl("W");
    EXPECT_EQ(w->Get_Ref_Count(), 3);
    // A control someone else still holds outlives the system, out of the
    // list; everything else is freed (the sanitizer build counts leaks).
    w->Add_Ref();
    destroyGameControls();
    EXPECT_EQ(w->Get_Ref_Count(), 1);
    EXPECT_EQ(w->getNext(), nullptr);
    EXPECT_EQ(w->getPrev(), nullptr);
    EXPECT_EQ(w->Release(), 0);
}

TEST_F(InputBindingTest, AControlBoundTwiceOrChainedBackIsRefusedAndSamplingEnds)
{
    // Before, either file looped a control's chain into itself: the first
    // frame's sampling recursed until the stack ran out.
    const char *files[] = {
        "BINDINGS \"Weapon Fire\" CONTROL \"W\" CONTROL \"W\"\n",
        "BINDINGS \"Weapon Fire\" CONTROL \"W\" CONTROL \"S\"\n"
        "BINDINGS \"Jump Jets\" CONTROL \"S\" CONTROL \"W\"\n",
    };
    for (const char *file : files) {
        Start(0, file);
        Key(SDLK_w, true);
        Frame();
        EXPECT_EQ(gamectrlWeaponFire->getValue(), 1) << file;
        // In the second file "Jump Jets" is bound to S. As W was refused on S's chain, pressing W
        // does not reach it, while "Weapon Fire" sees both keys.
        EXPECT_EQ(gamectrlJumpJet->getValue(), 0) << file;
        Key(SDLK_w, false);
        Key(SDLK_s, true);
        Frame();
        // S hangs on W's chain in the second file: both bindings see it.
        EXPECT_EQ(gamectrlJumpJet->getValue(), gamectrlJumpJet->getControl() ? 1 : 0) << file;
        Key(SDLK_s, false);
        // The refusal is reported by the return value, here for a control offered to itself.
        EXPECT_FALSE(gInputSystem->findControl("W")->AddControl(gInputSystem->findControl("W")));
        destroyGameControls();
    }
}

TEST_F(InputBindingTest, KeyPressedAndReleasedBetweenFramesReadsOnceThroughTheQueue)
{
    Start(0, "BINDINGS \"Forward\" CONTROL \"W\"\n");
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_w;
    // Only the event is queued. Pushing it does not change SDL's own record of held keys, so the 1
    // can come from the queue alone, and the next update, with the queue empty, reads 0.
    SDL_PushEvent(&e);
    gInputSystem->update();
    EXPECT_EQ(gamectrlForward->getValue(), 1);
    gInputSystem->update();
    EXPECT_EQ(gamectrlForward->getValue(), 0);
}

TEST_F(InputBindingTest, TheFileInThePreferenceFolderBindsAndNamesTheJoysticks)
{
    Temp_Dir home;
    // HOME has to point at the temporary folder before the paths are worked out from it, and the
    // file must be there before the controls are made.
    setenv("HOME", home.path().c_str(), 1);
    vesk_setgamename("mt7input");
    vesk_initpaths("mt7input");
    home.write(".vesk/mt7input/bindings.def", "[CUSTOM]\nJoystick0 = Second Stick\nJoystick1 = Test Stick\n\n"
                                              "MOVEMENT {\n\tBINDINGS \"Forward\"\tCONTROL \"W\"\n}\n");
    fakeStickCount = 2;
    // Start() is not used here because createGameControls() reads the file itself. The joystick
    // names in it must be known before the slots open their devices: slot 0 asks for "Second
    // Stick" and gets device 1, leaving device 0 to slot 1.
    EXPECT_TRUE(createGameControls());
    EXPECT_EQ(g_MyJoyStick[0].index, 1);   // the names win over SDL's order
    EXPECT_EQ(g_MyJoyStick[1].index, 0);
    EXPECT_EQ(gamectrlForward->getControlType(), CONTROL_KEY);
}

}   // namespace
