/*
 * Drives a button with mouse states and keys at times chosen by the test, then compares the
 * notices its callback recorded. The times passed in decide when a held button repeats, so the
 * expected counts follow from the numbers and not from a real clock. Action codes and their data
 * are kept in order, which lets a test check a whole press, repeat, slide and release sequence at
 * once.
 */
#include "common/widgets/ovu_button.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/common/widgets_fixture.h"

namespace {

using V = std::vector<unsigned long>;

// The button under test covers x 10 to 49 and y 10 to 29, so (20, 20) is inside it and (150, 80)
// outside.
class ButtonTest : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        OVU_ERRCODE err = -99;
        button.reset(new ovu_Button(&err, 7, 10, 10, 40, 20, &Record_Notice, nullptr));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(button.get());
        At(0, 0, false, 1000);  // the pointer starts outside the button
    }
    void TearDown() override
    {
        // The window must let go of the button before it is destroyed.
        window->RemoveControl(button->Id());
        button.reset();
        WidgetsFixture::TearDown();
    }
    std::unique_ptr<ovu_Button> button;
};

TEST_F(ButtonTest, HeldButtonRepeatsAfterTheDelayThenClicks)
{
    Hover(20, 20, 1000);
    At(20, 20, true, 1010);
    EXPECT_TRUE(button->IsDown());
    EXPECT_EQ(button->MouseReaction(), OVU_ERRCODE_TAKEN);
    // Mouse states while held: 10 ms apart for two seconds.
    for (uint32_t t = 1020; t <= 3010; t += 10)
        At(20, 20, true, t);
    At(20, 20, false, 3020);
    V actions = Actions(), data = Data();
    // Guards the front, back and size() - 2 uses below, which need at least the press and the
    // click.
    ASSERT_GE(actions.size(), 5u);
    EXPECT_EQ(actions.front(), OVU_BUTTON_ACTION_DOWN);
    EXPECT_EQ(data.front(), 0u);
    EXPECT_EQ(actions.back(), OVU_BUTTON_ACTION_CLICK);
    // Repeats count on 1, 2, 3 ...; first after more than 500 ms.
    size_t repeats = actions.size() - 2;
    for (size_t i = 1; i <= repeats; ++i) {
        EXPECT_EQ(actions[i], OVU_BUTTON_ACTION_DOWN);
        EXPECT_EQ(ovu_Button::ExtractRepeatCount(data[i]), i);
    }
    // 1010 + 500 -> first repeat at 1520, then every 60 ms (> 50); the
    // release state itself still passes the repeat check before the click.
    EXPECT_EQ(repeats, 1u + (3020 - 1520) / 60);
    EXPECT_FALSE(button->IsDown());
    EXPECT_FALSE(button->IsRepeating());
}

TEST_F(ButtonTest, SlidingOffAndReleasingOutsideGivesNoClick)
{
    Hover(20, 20, 1000);
    At(20, 20, true, 1010);
    // Leaving while held sends AWAY and lifts the button; the later release outside adds no
    // notice.
    At(150, 80, true, 1020);
    EXPECT_FALSE(button->IsDown());
    At(150, 80, false, 1030);
    EXPECT_EQ(Actions(), (V{OVU_BUTTON_ACTION_DOWN, OVU_BUTTON_ACTION_AWAY}));
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
}

TEST_F(ButtonTest, SlidingBackRepeatsFromTheCountReachedThenClicks)
{
    Hover(20, 20, 1000);
    At(20, 20, true, 1000);
    At(20, 21, true, 1600);  // repeat 1
    At(150, 80, true, 1610);
    At(20, 20, true, 1620);  // back: no code
    EXPECT_TRUE(button->IsDown());
    At(20, 21, true, 1700);  // repeat 2
    At(20, 21, false, 1710);
    // The codes are down, repeated down, away, repeated down, click.
    EXPECT_EQ(Actions(), (V{1, 1, 2, 1, 3}));
    // The count survives the slide: 1600 is 600 ms after the press and gives 1, and 1700 is 100 ms
    // after that and gives 2. The states at 1620 and 1710 come too soon for a repeat.
    EXPECT_EQ(Data(), (V{0, 1, 0, 2, 0}));
}

TEST_F(ButtonTest, ReleaseOverAButtonPressedElsewhereSendsNothing)
{
    At(150, 80, false, 1000);
    // The press starts outside, so dragging onto the button and releasing there must not count as
    // a click.
    At(150, 80, true, 1010);
    At(20, 20, true, 1020);
    At(20, 20, false, 1030);
    EXPECT_TRUE(Widget_Notices().empty());
    EXPECT_TRUE(button->IsActive());
}

TEST_F(ButtonTest, HeldReturnPressesOnceAndReleasesOnce)
{
    button->SetKeyboardFocus();
    // Five key-down events stand for the keyboard's own repeat; only the first may send a notice.
    for (uint32_t t = 0; t < 5; ++t)
        Key(button.get(), ovu_Button::kKeyReturn, true, 100 + t);
    EXPECT_TRUE(button->IsDown());
    Key(button.get(), ovu_Button::kKeyReturn, false, 200);
    Key(button.get(), ovu_Button::kKeyReturn, false, 210);
    EXPECT_EQ(Actions(), (V{OVU_BUTTON_ACTION_DOWN, OVU_BUTTON_ACTION_CLICK}));
    // Other keys do nothing.
    Key(button.get(), 'a', true, 300);
    Key(button.get(), 'a', false, 310);
    EXPECT_EQ(Actions().size(), 2u);
}

TEST_F(ButtonTest, SpaceWhileAnotherControlOwnsTheMouseIsIgnored)
{
    OVU_ERRCODE err = -99;
    // It has no callback, so its own press records nothing and the empty list below speaks for the
    // first button alone.
    ovu_Button other(&err, 8, 100, 10, 40, 20, nullptr, nullptr);
    window->AddControl(&other);
    At(120, 20, false, 1000);
    At(120, 20, true, 1010);
    ASSERT_EQ(ovu_Control::GetMouseOwnership(), &other);
    Key(button.get(), ovu_Button::kKeySpace, true, 1020);
    EXPECT_FALSE(button->IsDown());
    EXPECT_TRUE(Widget_Notices().empty());
    // The release gives up mouse ownership before this local button is removed and goes out of
    // scope.
    At(120, 20, false, 1030);
    window->RemoveControl(other.Id());
}

// A callback that hides the button it came from: the button's own
// bookkeeping for the click is done by then.
void Hide_On_Click(ovu_Control *control, unsigned long action, unsigned long, void *)
{
    if (action == OVU_BUTTON_ACTION_CLICK)
        control->Hide();
}

TEST_F(ButtonTest, CallbackMayHideTheButtonOnClick)
{
    OVU_ERRCODE err = -99;
    ovu_Button hidden(&err, 9, 60, 40, 20, 20, &Hide_On_Click, nullptr);
    window->AddControl(&hidden);
    Hover(70, 50, 1000);
    At(70, 50, true, 1010);
    At(70, 50, false, 1020);
    EXPECT_TRUE(hidden.IsHidden());
    EXPECT_FALSE(hidden.IsDown());
    EXPECT_FALSE(hidden.IsRepeating());
    // Ownership must be released even though the button was hidden from inside its own click
    // notice.
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
    window->RemoveControl(hidden.Id());
}

TEST_F(ButtonTest, DrawsTheDownPictureWhilePressed)
{
    std::string up = Picture("up.bmp", {255, 0, 0}, 40, 20);
    std::string down = Picture("down.bmp", {0, 0, 255}, 40, 20);
    Block("pushme")->AddAttribute("widthpix", 40);
    // Finds the block just made by name, so the remaining attributes join the width in the same
    // block.
    ldl_datablock *b = ovu_Ldl::GetLdl()->FindDataBlock(const_cast<char *>("pushme"), nullptr);
    b->AddAttribute("heightpix", 20);
    // At (10, 50) the picture button lies below the fixture's button, and the sampled point (15,
    // 55) is five pixels inside it.
    b->AddAttribute("xpix", 10);
    b->AddAttribute("ypix", 50);
    b->AddAttribute("image0", up.c_str());
    b->AddAttribute("image1", down.c_str());
    OVU_ERRCODE err = -99;
    char name[] = "pushme";
    ovu_Button pic(&err, 11, name, &Record_Notice, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(&pic);
    pic.Draw(nullptr, 0, 0);
    // Colours here hold red in the low byte: 0x0000FF is the red "up" picture, and 0xFF0000 below
    // is the blue "down" one.
    EXPECT_TRUE(IsColor(window->TheSurface(), 15, 55, 0x0000FF));
    Hover(15, 55, 2000);
    At(15, 55, true, 2010);
    // The test draws again itself, because it samples the window's surface directly.
    pic.Draw(nullptr, 0, 0);
    EXPECT_TRUE(IsColor(window->TheSurface(), 15, 55, 0xFF0000));
    window->RemoveControl(pic.Id());
}

TEST_F(ButtonTest, UnknownLayoutBlockIsRefused)
{
    OVU_ERRCODE err = -99;
    // A writable array, since the constructor takes a non-const char pointer.
    char name[] = "no.such.button";
    ovu_Button b(&err, 12, name, nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

}  // namespace
