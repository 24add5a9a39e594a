/*
 * Drives a progress bar on a fake clock and checks what it reports, what it draws and how it moves
 * with time. The tick source is a static setting of the widget, so the fixture installs Test_Ticks
 * before a test and takes it away afterwards. Bars come from a layout block through FromBlock or
 * from a plain size through Geometry. In the movement tests the first Idle only gives the starting
 * tick and later ones move the bar. The drawing tests put the bar into the window, draw it, probe
 * single pixels and take it out again.
 */
#include "common/widgets/ovu_progressbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "tests/common/widgets_fixture.h"

namespace {

// Milliseconds shown by the fake clock. It is a global because the tick source is a bare function
// pointer, which can carry no object.
uint32_t g_now = 0;
uint32_t Test_Ticks() { return g_now; }

class ProgressBarTest : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        // The clock outlives a test, so it is set back here; otherwise a test would start at the
        // tick the one before it left.
        g_now = 5000;
        ovu_ProgressBar::SetTickSource(&Test_Ticks);
    }
    void TearDown() override
    {
        // The static setting must not outlast the test, or bars in later suites would run on this
        // standing clock.
        ovu_ProgressBar::SetTickSource(nullptr);
        WidgetsFixture::TearDown();
    }
    std::unique_ptr<ovu_ProgressBar> FromBlock(const char *name)
    {
        // The start value is no success code, so the check below passes only if the constructor
        // itself writes err.
        OVU_ERRCODE err = -99;
        auto bar = std::make_unique<ovu_ProgressBar>(&err, 9, const_cast<char *>(name));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return bar;
    }
    std::unique_ptr<ovu_ProgressBar> Geometry(long w = 100, long h = 10)
    {
        OVU_ERRCODE err = -99;
        auto bar = std::make_unique<ovu_ProgressBar>(&err, 9, 0, 0, w, h);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return bar;
    }
    // Runs Idle with the clock advanced to `at`.
    static void IdleAt(ovu_ProgressBar *bar, uint32_t at)
    {
        g_now = at;
        bar->Idle();
    }
};

// A layout's maximum is kept only when it lies above the starting value: with a value of 30, a
// maximum of 20 gives way to 100, while 60 stays.
TEST_F(ProgressBarTest, MaximumNotAboveTheCurrentValueBecomesAHundred)
{
    Block("low")->AddAttribute("curvalue", 30);
    ovu_Ldl::GetLdl()->FindDataBlock(const_cast<char *>("low"), nullptr)->AddAttribute("maxvalue", 20);
    ldl_datablock *high = Block("high");
    high->AddAttribute("curvalue", 30);
    high->AddAttribute("maxvalue", 60);
    EXPECT_EQ(FromBlock("low")->GetMaxValue(), 100);
    auto bar = FromBlock("high");
    EXPECT_EQ(bar->GetMaxValue(), 60);
    EXPECT_EQ(bar->GetCurValue(), 30);
}

// A damaged layout with a value and a maximum below 0: the bar starts at 0
// with the default maximum and a moving bar keeps within it.
TEST_F(ProgressBarTest, ANegativeLayoutValueStartsAtZero)
{
    ldl_datablock *b = Block("damaged");
    b->AddAttribute("curvalue", -2);
    b->AddAttribute("maxvalue", -1);
    b->AddAttribute("type", "spin");
    auto bar = FromBlock("damaged");
    EXPECT_EQ(bar->GetCurValue(), 0);
    EXPECT_EQ(bar->GetMaxValue(), 100);
    IdleAt(bar.get(), 10000);
    // One second at the default 50 values per second gives exactly 50, so the 5000 ms between
    // SetUp and the first Idle did not count.
    IdleAt(bar.get(), 11000);
    EXPECT_EQ(bar->GetCurValue(), 50);

    // The most negative rate a layout holds turns without overflowing.
    ldl_datablock *fast = Block("fastest");
    fast->AddAttribute("valuespersecond", INT32_MIN);
    fast->AddAttribute("type", "backandforth");
    auto turning = FromBlock("fastest");
    // Restarts the timing, so that the ticks spent on the first bar do not count for this one.
    ovu_ProgressBar::SetTickSource(&Test_Ticks);
    IdleAt(turning.get(), 20000);
    // One millisecond at this rate is over two million values down, far past 0, so the bar must
    // turn. Negating -2147483648 would give 2147483648, one more than 32 bits hold, hence the
    // expected INT32_MAX.
    IdleAt(turning.get(), 20001);
    EXPECT_EQ(turning->GetValuesPerSecond(), INT32_MAX);
    EXPECT_GE(turning->GetCurValue(), 0);
    EXPECT_LE(turning->GetCurValue(), 100);
}

TEST_F(ProgressBarTest, LayoutKeysAndTheirDefaults)
{
    ldl_datablock *b = Block("busy");
    // Keywords are matched without regard to case: this one is all capitals and the next one
    // mixed.
    b->AddAttribute("orientation", "VERTICAL");
    b->AddAttribute("type", "BackAndForth");
    // One colour key is enough to replace the default colour as a whole. Red sits in the lowest
    // byte, so green 10 becomes 10 * 256.
    b->AddAttribute("barcolorgreen", 10);
    b->AddAttribute("valuespersecond", 7);
    auto bar = FromBlock("busy");
    EXPECT_EQ(bar->GetOrientation(), OVU_PROGRESSBAR_ORIENTATION_VERTICAL);
    EXPECT_EQ(bar->GetProgressType(), OVU_PROGRESSBAR_TYPE_BACKANDFORTH);
    EXPECT_EQ(bar->GetBarColor(), 10u * 256);  // the missing red and blue read as 0
    EXPECT_EQ(bar->GetValuesPerSecond(), 7);

    Block("plain")->AddAttribute("type", "spin");
    auto plain = FromBlock("plain");
    EXPECT_EQ(plain->GetOrientation(), OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(plain->GetProgressType(), OVU_PROGRESSBAR_TYPE_CYCLING);
    EXPECT_EQ(plain->GetBarColor(), ovu_ProgressBar::kDefaultBarColor);
    EXPECT_EQ(plain->GetValuesPerSecond(), 50);

    OVU_ERRCODE err = -99;
    ovu_ProgressBar missing(&err, 3, const_cast<char *>("no.bar"));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(ProgressBarTest, SettersRefuseValuesOutOfRange)
{
    auto bar = Geometry();
    // An accepted setter returns the value it replaced, here the initial 0; a refused one returns
    // an error code and changes nothing.
    EXPECT_EQ(bar->SetCurValue(40), 0);
    EXPECT_EQ(bar->SetCurValue(101), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(bar->SetCurValue(-1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(bar->GetCurValue(), 40);
    // The maximum may not drop below the current value of 40, but 50 is accepted and the old
    // maximum of 100 comes back.
    EXPECT_EQ(bar->SetMaxValue(39), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(bar->SetMaxValue(50), 100);
    EXPECT_EQ(bar->GetMaxValue(), 50);
    // A maximum of 0 leaves the fractions undefined: refused.
    bar->SetCurValue(0);
    EXPECT_EQ(bar->SetMaxValue(0), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(bar->GetMaxValue(), 50);
}

TEST_F(ProgressBarTest, IntervalsFollowTheTwoCurves)
{
    auto bar = Geometry();
    // Expected fractions at the values 0, 25, 50, 75 and 100. The two curves mirror each other: an
    // end is 1 minus the start at the opposite value, for example 1 - 0.7875 = 0.2125 at 25. The
    // covered part is widest at 50, with 0.55, and shrinks to nothing at 0 and 100.
    const double starts[] = {0, 0.0625, 0.225, 0.7875, 1};
    const double ends[] = {0, 0.2125, 0.775, 0.9375, 1};
    for (int i = 0; i <= 4; ++i) {
        bar->SetCurValue(25 * i);
        double s = -1, e = -1;
        bar->CalculateIntervals(&s, &e);
        EXPECT_DOUBLE_EQ(s, starts[i]) << i;
        EXPECT_DOUBLE_EQ(e, ends[i]) << i;
    }
}

TEST_F(ProgressBarTest, HalfwayBarCoversTheMiddleInItsColour)
{
    auto bar = Geometry(100, 10);
    bar->Move(20, 30);
    bar->SetBarColor(0x0000FF);
    bar->SetCurValue(50);
    window->AddControl(bar.get());
    bar->Draw(nullptr, 0, 0);
    ovu_Surface *s = window->TheSurface();
    // 22.5 % to 77.5 % of 100 pixels: x 23 to 78 (rounded half up).
    EXPECT_FALSE(IsColor(s, 20 + 22, 35, 0x0000FF));
    EXPECT_TRUE(IsColor(s, 20 + 23, 35, 0x0000FF));
    EXPECT_TRUE(IsColor(s, 20 + 77, 30, 0x0000FF));
    EXPECT_FALSE(IsColor(s, 20 + 78, 35, 0x0000FF));
    // The window was given only a raw pointer, so the bar has to leave it before the unique_ptr
    // destroys the bar at the end of the test.
    window->RemoveControl(bar->Id());
}

// No colour is set, so the default one is drawn. Since y runs downwards, the fractions are
// measured from the lower edge: the start at 0.225 gives the bottom of the covered part and the
// end at 0.775 its top.
TEST_F(ProgressBarTest, DefaultColourAndVerticalGrowthFromTheBottom)
{
    auto bar = Geometry(10, 100);
    bar->SetOrientation(OVU_PROGRESSBAR_ORIENTATION_VERTICAL);
    bar->SetCurValue(50);
    window->AddControl(bar.get());
    bar->Draw(nullptr, 0, 0);
    ovu_Surface *s = window->TheSurface();
    // Covers y from 100 - 78 = 22 to 100 - 23 = 77, in grey 192.
    EXPECT_TRUE(IsColor(s, 5, 22, 0xC0C0C0));
    EXPECT_TRUE(IsColor(s, 5, 76, 0xC0C0C0));
    EXPECT_FALSE(IsColor(s, 5, 77, 0xC0C0C0));
    EXPECT_FALSE(IsColor(s, 5, 21, 0xC0C0C0));
    window->RemoveControl(bar->Id());
}

TEST_F(ProgressBarTest, FullBarCoversNothing)
{
    auto bar = Geometry(100, 10);
    bar->SetBarColor(0x00FF00);
    // At the maximum both fractions are 1, so the covered part has no width and the colour appears
    // nowhere.
    bar->SetCurValue(100);
    window->AddControl(bar.get());
    bar->Draw(nullptr, 0, 0);
    for (int x = 0; x < 100; x += 10)
        EXPECT_FALSE(IsColor(window->TheSurface(), x, 5, 0x00FF00)) << x;
    window->RemoveControl(bar->Id());
}

TEST_F(ProgressBarTest, BarPictureColumnsFollowTheFractions)
{
    std::string pic = Picture("bar.bmp", {255, 0, 0}, 100, 10);
    auto bar = Geometry(100, 10);
    // Both SetBarImage calls return null, although this one loads a picture and the later one
    // fails. Success therefore has to be read from GetBarImage.
    EXPECT_EQ(bar->SetBarImage(const_cast<char *>(pic.c_str())), nullptr);
    ASSERT_NE(bar->GetBarImage(), nullptr);
    std::string missing = dir.path() + "/none.bmp";
    EXPECT_EQ(bar->SetBarImage(const_cast<char *>(missing.c_str())), nullptr);
    EXPECT_NE(bar->GetBarImage(), nullptr);  // kept
    bar->SetCurValue(50);
    window->AddControl(bar.get());
    bar->Draw(nullptr, 0, 0);
    // The red picture is as wide as the bar and shows only between the fractions for 50, that is
    // from x 23 up to but not including 78.
    EXPECT_TRUE(IsColor(window->TheSurface(), 23, 5, 0x0000FF));
    EXPECT_FALSE(IsColor(window->TheSurface(), 80, 5, 0x0000FF));
    window->RemoveControl(bar->Id());
}

TEST_F(ProgressBarTest, IdleWrapsAndTurns)
{
    // The range 0 to 100 has 101 values, and a wrap adds or takes off 101. In the first case 120
    // ms at 50 per second are 6 values: 98 + 6 = 104, less 101 is 3. A cycling bar stays there; a
    // turning one is mirrored to 100 - 3 = 97 and its rate changes sign.
    struct Case {
        OVU_PROGRESSBAR_TYPE type;
        long rate, from;
        uint32_t ms;
        long to, rateAfter;
    } cases[] = {
        {OVU_PROGRESSBAR_TYPE_BACKANDFORTH, 50, 98, 120, 97, -50},  // 104 -> 3 -> 97
        {OVU_PROGRESSBAR_TYPE_BACKANDFORTH, -50, 2, 100, 2, 50},    // -3 -> 98 -> 2
        {OVU_PROGRESSBAR_TYPE_CYCLING, 50, 98, 120, 3, 50},
        {OVU_PROGRESSBAR_TYPE_STILL, 50, 98, 120, 98, 50},
    };
    for (const Case &c : cases) {
        auto bar = Geometry();
        bar->SetProgressType(c.type);
        bar->SetValuesPerSecond(c.rate);
        bar->SetCurValue(c.from);
        ovu_ProgressBar::SetTickSource(&Test_Ticks);  // a fresh tick base
        IdleAt(bar.get(), 10000);
        IdleAt(bar.get(), 10000 + c.ms);
        EXPECT_EQ(bar->GetCurValue(), c.to) << c.type << " " << c.from;
        EXPECT_EQ(bar->GetValuesPerSecond(), c.rateAfter);
    }
}

TEST_F(ProgressBarTest, TimeAccumulatesUntilAStepIsDue)
{
    auto bar = Geometry();
    bar->SetProgressType(OVU_PROGRESSBAR_TYPE_CYCLING);
    IdleAt(bar.get(), 1000);
    // At 50 values per second one step takes 20 ms. These 10 ms move nothing but must be carried
    // over to the next call; if Idle dropped them, a bar polled every 10 ms would never move.
    IdleAt(bar.get(), 1010);
    EXPECT_EQ(bar->GetCurValue(), 0);
    IdleAt(bar.get(), 1020);
    EXPECT_EQ(bar->GetCurValue(), 1);
    IdleAt(bar.get(), 1030);
    EXPECT_EQ(bar->GetCurValue(), 1);
    IdleAt(bar.get(), 1040);
    EXPECT_EQ(bar->GetCurValue(), 2);
}

}  // namespace
