/*
 * Exercises a ranger, a track with an optional thumb and arrow buttons, through its setters and
 * through simulated mouse input. Make builds one at (20, 20) and puts it into the window, so a
 * mouse x of 20 + n means n pixels along the track. The mouse helpers take their own time stamps,
 * which lets a test reach the repeat delay without waiting. Changes reach the recording callback,
 * and Changes() counts them, so tests clear the record just before the step they measure. Expected
 * thumb sizes and places are rounded to whole pixels, with the sums beside them.
 */
#include "common/widgets/ovu_ranger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/widgets/ovu_button.h"
#include "tests/common/widgets_fixture.h"

namespace {

class RangerTest : public WidgetsFixture {
protected:
    void TearDown() override
    {
        // Some tests never put their ranger into the window, and only one with a parent may be
        // removed. Removal comes before the reset, because the window holds a raw pointer, and
        // before the base class takes the window down.
        if (ranger && ranger->GetParent())
            window->RemoveControl(ranger->Id());
        ranger.reset();
        WidgetsFixture::TearDown();
    }
    // A ranger at (20, 20) of the window, shown in it.
    ovu_Ranger *Make(long w, long h, OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation)
    {
        OVU_ERRCODE err = -99;
        // This destroys a ranger left from an earlier call. A test that calls Make again has to
        // remove the old one from the window first.
        ranger.reset(new ovu_Ranger(&err, 30, 20, 20, w, h, type, orientation, &Record_Notice,
                                    nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(ranger.get());
        At(190, 95, false, 100);  // settle the walk after the tree changed
        // Drops what construction and insertion reported, so that Changes() starts from 0.
        Widget_Notices().clear();
        return ranger.get();
    }
    // Counts the recorded notices with action 1 that came from this ranger; those of its buttons
    // and thumb have another control and are left out.
    size_t Changes() const
    {
        size_t n = 0;
        for (auto &note : Widget_Notices())
            n += note.control == ranger.get() && note.action == 1;
        return n;
    }
    std::unique_ptr<ovu_Ranger> ranger;
};

TEST_F(RangerTest, LayoutDefaultsGiveThumbAndAllFourButtons)
{
    Block("bar")->AddAttribute("widthpix", 100);
    ldl_datablock *b = ovu_Ldl::GetLdl()->FindDataBlock(const_cast<char *>("bar"), nullptr);
    b->AddAttribute("heightpix", 20);
    b->AddAttribute("maxxval", "not a number");  // only int attributes count
    // The size of one arrow button is given in a child block, and GetButtonSize reports it for the
    // ranger.
    Block("bar.incx")->AddAttribute("widthpix", 14);
    OVU_ERRCODE err = -99;
    ranger.reset(new ovu_Ranger(&err, 3, const_cast<char *>("bar"), nullptr, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->GetType(), OVU_RANGER_TYPE_SCROLLER);
    EXPECT_EQ(ranger->GetOrientation(), OVU_RANGER_ORIENTATION_BOTH);
    EXPECT_NE(ranger->GetThumb(), nullptr);
    for (ovu_Button *button : {ranger->GetIncrementXButton(), ranger->GetDecrementXButton(),
                               ranger->GetIncrementYButton(), ranger->GetDecrementYButton()})
        EXPECT_NE(button, nullptr);
    EXPECT_EQ(ranger->GetMaximumX(), 100);
    EXPECT_EQ(ranger->GetPageY(), 10);
    EXPECT_FALSE(ranger->UsingResizableThumb());
    EXPECT_EQ(ranger->GetButtonSize(), 14);
    // Button positions are relative to the ranger and lie outside its track: the increment button
    // starts at the track's width of 100, the decrement buttons one button size before 0.
    EXPECT_EQ(ranger->GetIncrementXButton()->X(), 100);  // right of the track
    EXPECT_EQ(ranger->GetDecrementXButton()->X(), -14);
    EXPECT_EQ(ranger->GetDecrementYButton()->Y(), -14);

    ovu_Ranger missing(&err, 4, const_cast<char *>("no.ranger"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(RangerTest, SpinnerHasNoThumbButStillNotifies)
{
    // A vertical spinner has buttons for y only. Without a thumb there is no position to convert,
    // so the three conversions report that they do not apply.
    Make(40, 20, OVU_RANGER_TYPE_SPINNER, OVU_RANGER_ORIENTATION_VERTICAL);
    EXPECT_EQ(ranger->GetThumb(), nullptr);
    EXPECT_EQ(ranger->GetIncrementXButton(), nullptr);
    EXPECT_NE(ranger->GetIncrementYButton(), nullptr);
    long x = 5, y = 5;
    EXPECT_EQ(ranger->ValueToPosition(&x, &y), OVU_ERRCODE_NOTAPPLICABLE);
    EXPECT_EQ(ranger->PositionToValue(&x, &y), OVU_ERRCODE_NOTAPPLICABLE);
    EXPECT_EQ(ranger->CenterPositionToValue(&x, &y), OVU_ERRCODE_NOTAPPLICABLE);
    // There is no thumb to move, yet the request to notify is still honoured with one change
    // notice.
    ranger->RepositionThumb(1);
    EXPECT_EQ(Changes(), 1u);
    // Its track ignores the mouse.
    Hover(30, 30, 1000);
    At(30, 30, true, 1001);
    At(30, 30, false, 1002);
    EXPECT_EQ(ranger->GetValueY(), 0);
}

TEST_F(RangerTest, ResizableThumbFollowsPageAndRange)
{
    Make(100, 10, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_HORIZONTAL);
    // The width is (page + 1) * track / (range + page + 1). With a page of 10 and a range of 100
    // that is the 9.9 worked out here, rounded up to 10.
    EXPECT_EQ(ranger->GetThumb()->Width(), 10);  // 11 * 100 / 111 = 9.9
    // With a range of 0 the same sum becomes 11 * 100 / 11, the whole track.
    ranger->SetMaximum(0, 100);
    EXPECT_EQ(ranger->GetThumb()->Width(), 100);  // a zero-width range: the whole track
    EXPECT_EQ(ranger->GetThumb()->X(), 0);
    ranger->SetMaximum(100, 100);
    ranger->SetValue(50, 0);
    EXPECT_EQ(ranger->GetThumb()->X(), 45);  // (100 - 10) * 50 / 100
    // A rigid thumb takes the minimum size instead of a share of the track.
    ranger->UseRigidThumb(1);
    ranger->SetMinThumbSize(20);
    EXPECT_EQ(ranger->GetThumb()->Width(), 20);
}

// A layout whose range and page add up to nothing or less: the resizable
// thumb fills the track instead of dividing by that sum.
TEST_F(RangerTest, ResizableThumbOfAnEmptyRangeAndPageFillsTheTrack)
{
    // The divisor is max - min + page + 1. These cases give 0 - 0 - 1 + 1 = 0, then 5 - 5 - 3 + 1
    // = -2 and 0 - 10 + 2 + 1 = -7, so both zero and negative divisors are covered.
    struct Case {
        long minX, maxX, pageX;
    } const cases[] = {{0, 0, -1}, {5, 5, -3}, {10, 0, 2}};
    for (const Case &c : cases) {
        // The index in the name gives each case a block of its own; otherwise a later case could
        // read the attributes of an earlier one.
        const std::string name = "bar" + std::to_string(&c - cases);
        ldl_datablock *b = Block(name.c_str());
        b->AddAttribute("widthpix", 100);
        b->AddAttribute("heightpix", 10);
        b->AddAttribute("type", "slider");
        b->AddAttribute("orientation", "horizontal");
        b->AddAttribute("resizablethumb", true);
        // The cast stores a 32-bit int attribute, the kind the ranger accepts for its limits.
        b->AddAttribute("minxval", int32_t(c.minX));
        b->AddAttribute("maxxval", int32_t(c.maxX));
        b->AddAttribute("pagexval", int32_t(c.pageX));
        OVU_ERRCODE err = -99;
        ovu_Ranger r(&err, 3, const_cast<char *>(name.c_str()), nullptr, nullptr);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ASSERT_NE(r.GetThumb(), nullptr);
        EXPECT_EQ(r.GetThumb()->Width(), 100) << name;
    }
}

// The increment may not exceed the page, so the order of calls matters: to raise both, set the
// page first; to lower both, set the increment first. A refused call changes nothing and sends no
// notice.
TEST_F(RangerTest, SettersKeepTheOrderOfLimitsAndNotify)
{
    Make(100, 100, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_BOTH);
    EXPECT_EQ(ranger->SetIncrement(20, 20), OVU_ERRCODE_OUTOFRANGE);  // above the page
    EXPECT_EQ(ranger->SetPage(20, 20), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->SetIncrement(20, 20), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->SetPage(5, 5), OVU_ERRCODE_OUTOFRANGE);  // below the increment
    EXPECT_EQ(ranger->SetIncrement(5, 5), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->SetPage(5, 5), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->SetValue(101, 0), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_EQ(ranger->SetMinimum(101, 0), OVU_ERRCODE_OUTOFRANGE);
    ranger->SetValue(80, 10);
    // Narrowing the limits pulls the value along: the new maximum takes x from 80 to 60, and the
    // new minimum below takes y from 10 to 20. Each of these calls still sends a single notice.
    EXPECT_EQ(ranger->SetMaximum(60, 100), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->GetValueX(), 60);
    EXPECT_EQ(ranger->SetMinimum(20, 20), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ranger->GetValueY(), 20);
    EXPECT_EQ(Changes(), 7u);  // every accepted setter told the callback
    // The page and the increment are both 5 by now, so x goes from 60 to 55 and y from 20 to 25.
    ranger->PageDownX();
    EXPECT_EQ(ranger->GetValueX(), 55);
    ranger->IncrementUpY();
    EXPECT_EQ(ranger->GetValueY(), 25);
}

TEST_F(RangerTest, TrackClicksPageTowardsThePointerAndRepeat)
{
    Make(100, 10, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_HORIZONTAL);
    ranger->SetValue(50, 0);  // thumb at x 45 .. 55
    Widget_Notices().clear();
    Hover(20 + 90, 25, 1000);
    // The press lands right of the thumb, so the value goes up by one page of 10 at once. Holding
    // the button keeps the ranger paging until the release.
    At(20 + 90, 25, true, 1001);
    EXPECT_EQ(ranger->GetValueX(), 60);
    EXPECT_TRUE(ranger->IsPaging());
    At(20 + 91, 25, true, 1600);  // repeat after the delay
    EXPECT_EQ(ranger->GetValueX(), 70);
    At(20 + 91, 25, false, 1610);
    EXPECT_FALSE(ranger->IsPaging());
    // Left of the thumb pages down.
    At(20 + 2, 25, false, 2000);
    // At a value of 70 the thumb stands at x 63, so a press at 2 pages down to 60.
    At(20 + 2, 25, true, 2001);
    EXPECT_EQ(ranger->GetValueX(), 60);
    At(20 + 2, 25, false, 2002);
}

// A layout's page is stored as given: the most negative one still pages a
// track click into the range.
TEST_F(RangerTest, ATrackClickWithTheMostNegativeLayoutPageStaysInRange)
{
    ldl_datablock *b = Block("odd");
    b->AddAttribute("xpix", 20);
    b->AddAttribute("ypix", 20);
    b->AddAttribute("widthpix", 100);
    b->AddAttribute("heightpix", 10);
    b->AddAttribute("type", "slider");
    b->AddAttribute("orientation", "horizontal");
    // SetPage refuses a page below the increment, so a page like this can only come from a layout.
    // Taking it from 100 gives 2147483748, which is more than 32 bits hold; the sum must be
    // limited without overflowing.
    b->AddAttribute("pagexval", INT32_MIN);
    OVU_ERRCODE err = -99;
    ranger.reset(new ovu_Ranger(&err, 31, const_cast<char *>("odd"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(ranger.get());
    // Make is not used here, so the same settling mouse move is needed after the ranger joins the
    // window.
    At(190, 95, false, 100);
    ranger->SetValue(100, 0);  // the thumb at the track's right end
    Hover(20 + 50, 25, 1000);
    At(20 + 50, 25, true, 1001);  // left of the thumb
    EXPECT_TRUE(ranger->IsPaging());
    EXPECT_EQ(ranger->GetValueX(), 100);  // a page of -2^31 down, held at the maximum
    At(20 + 50, 25, false, 1002);
}

TEST_F(RangerTest, ClickLevelWithTheThumbStepsNothingYetNotifies)
{
    Make(100, 100, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_BOTH);
    // Resizing by page and range is switched off first, so that the thumb keeps the 10 x 10 set on
    // the next line.
    ranger->UseResizableThumb(0);
    ranger->GetThumb()->Resize(10, 10);
    ranger->SetValue(50, 50);  // thumb at 45 .. 55 on both axes
    ranger->GetThumb()->Hide();  // the click reaches the track
    Widget_Notices().clear();
    Hover(20 + 50, 20 + 50, 1000);
    // Hovering may leave notices of its own, so the record is cleared again and only the press is
    // counted.
    Widget_Notices().clear();
    At(20 + 50, 20 + 50, true, 1001);
    EXPECT_EQ(ranger->GetValueX(), 50);
    EXPECT_EQ(ranger->GetValueY(), 50);
    EXPECT_GE(Changes(), 1u);
    At(20 + 50, 20 + 50, false, 1002);
}

TEST_F(RangerTest, DraggedThumbCarriesTheValue)
{
    Make(110, 10, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_HORIZONTAL);
    // Snapping does not disturb the numbers below: a value of 49 belongs at 99 * 49 / 100 = 48.5,
    // which rounds to the 49 the mouse gave.
    ranger->UseQuantizedDragging(1);
    ranger->SetMaximum(100, 0);  // no y range: the thumb is as high as the track
    ovu_Thumb *thumb = ranger->GetThumb();
    ASSERT_EQ(thumb->Height(), 10);
    ASSERT_EQ(thumb->Width(), 11);  // 11 * 110 / 111 = 10.9
    Hover(20 + 5, 25, 1000);
    At(20 + 5, 25, true, 1001);
    EXPECT_EQ(thumb->GrabOffsetX(), 5);
    // The thumb keeps the distance at which it was grabbed, so the pointer at 54 puts its left
    // edge at 54 - 5 = 49.
    At(20 + 54, 25, true, 1010);
    EXPECT_EQ(thumb->X(), 49);
    EXPECT_EQ(ranger->GetValueX(), 49);  // 100 * 49 / 99 = 49.49, rounded
    At(20 + 300, 25, true, 1020);        // far right: held at the end of the track
    EXPECT_EQ(thumb->X(), 99);
    EXPECT_EQ(ranger->GetValueX(), 100);
    At(20 + 300, 25, false, 1030);
    EXPECT_EQ(thumb->GrabOffsetX(), 0);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
}

// Without quantized dragging the thumb stays where the mouse put it and only
// the values follow; with it the thumb snaps to its value's place. Its
// release snaps it in both cases and leaves the mouse to no one.
TEST_F(RangerTest, AThumbSnapsToItsValueWhenQuantizedOrWhenReleased)
{
    for (int quantized : {0, 1}) {
        Make(110, 10, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_HORIZONTAL);
        ranger->UseQuantizedDragging(quantized);
        ranger->SetMaximum(10, 0);
        ovu_Thumb *thumb = ranger->GetThumb();
        ASSERT_EQ(thumb->Width(), 58);  // 11 * 110 / 21 = 57.6
        Hover(20 + 5, 25, 1000);
        At(20 + 5, 25, true, 1001);
        // While the button is down the thumb owns the mouse, which keeps a drag going when the
        // pointer leaves it.
        EXPECT_EQ(ovu_Control::GetMouseOwnership(), thumb);
        Widget_Notices().clear();
        At(20 + 25, 25, true, 1010);  // the thumb to 20: 10 * 20 / 52 = 3.8
        EXPECT_EQ(ranger->GetValueX(), 4) << quantized;
        EXPECT_EQ(thumb->X(), quantized ? 21 : 20) << quantized;  // 52 * 4 / 10 = 20.8
        // A drag step sends one notice in both modes; the snap adds none of its own.
        EXPECT_EQ(Changes(), 1u) << quantized;
        At(20 + 25, 25, false, 1020);  // released over the thumb
        EXPECT_EQ(thumb->X(), 21) << quantized;
        EXPECT_EQ(ranger->GetValueX(), 4) << quantized;
        EXPECT_EQ(thumb->GrabOffsetX(), 0);
        EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
        EXPECT_FALSE(ranger->IsPaging());
        // The next round's Make destroys this ranger, so it must leave the window now. After the
        // last round TearDown finds no parent and only frees it.
        window->RemoveControl(ranger->Id());
    }
}

TEST_F(RangerTest, ThumbLargerThanTheRangerStaysButReports)
{
    Make(100, 10, OVU_RANGER_TYPE_SLIDER, OVU_RANGER_ORIENTATION_HORIZONTAL);
    ranger->UseResizableThumb(0);
    ovu_Thumb *thumb = ranger->GetThumb();
    thumb->Resize(120, 10);
    // No position keeps a 120 pixel thumb inside a 100 pixel track, so even a small move is
    // refused.
    EXPECT_EQ(thumb->Reposition(5, 0), OVU_ERRCODE_OUTOFRANGE);
    Hover(20 + 5, 25, 1000);
    At(20 + 5, 25, true, 1001);
    long x = thumb->X();
    Widget_Notices().clear();
    // The drag fails for the same reason and the thumb stays put, but the callback still gets its
    // notice.
    At(20 + 40, 25, true, 1010);
    EXPECT_EQ(thumb->X(), x);
    EXPECT_EQ(Changes(), 1u);
    At(20 + 40, 25, false, 1020);
}

TEST_F(RangerTest, ArrowButtonsStepByTheIncrement)
{
    Make(100, 20, OVU_RANGER_TYPE_SCROLLER, OVU_RANGER_ORIENTATION_HORIZONTAL);
    ranger->SetValue(10, 0);
    // The increment button stands right of the track: x 120 .. 130 in the window.
    Hover(125, 25, 1000);
    At(125, 25, true, 1001);
    At(125, 25, false, 1002);
    EXPECT_EQ(ranger->GetValueX(), 11);
    // The decrement button stands left of the track, at x 10 to 20 in the window, and takes back
    // the single step the other button added.
    Hover(15, 25, 2000);
    At(15, 25, true, 2001);
    At(15, 25, false, 2002);
    EXPECT_EQ(ranger->GetValueX(), 10);
}

}  // namespace
