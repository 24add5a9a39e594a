/*
 * Checks how ovu_Region turns a stream of mouse states into handler calls: which handler runs, in
 * what order, and for which region of a tree. States are queued in an SdlMouseFeed and sent
 * through a tree of Recorder regions by Dispatch, or copied, altered and handed to
 * HandleMouseEvent directly. The Recorders append to one shared log, so calls from parent and
 * child come out in the order they ran. Calls() returns that log and empties it, which lets a test
 * throw away what its setup produced before the step it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/ovu_region.h"
#include "tests/common/sdl_mouse_feed.h"
#include "tests/common/ui_fixture.h"

namespace {

std::vector<std::string> g_calls;

// A region that logs every handler call as "<id>:<handler>" and then lets the
// region's own handler run.
class Recorder : public ovu_Region {
public:
    Recorder(unsigned long id, long x, long y, long w, long h) : ovu_Region(&err, id, x, y, w, h) {}
    OVU_ERRCODE err = -99;
    OVU_ERRCODE reaction = OVU_ERRCODE_UNHANDLED;  // raised by handlers when set
    bool removeSelfOnGrab = false;

// Logs before the base handler runs, so a handler that the base one calls in turn is listed after
// it. MouseLGrabInside is left out of the list below because it is written by hand.
#define RECORD(name)                                        \
    OVU_ERRCODE name(ovu_MouseEvent *e) override            \
    {                                                       \
        Log(#name);                                         \
        return ovu_Region::name(e);                         \
    }
    RECORD(MouseMoveOver)
    RECORD(MouseMoveAway)
    RECORD(MouseMoveInside)
    RECORD(MouseMoveOutside)
    RECORD(MouseLDragOver)
    RECORD(MouseLDragAway)
    RECORD(MouseLDragInside)
    RECORD(MouseLDragOutside)
    RECORD(MouseRDragOver)
    RECORD(MouseRDragAway)
    RECORD(MouseRDragInside)
    RECORD(MouseRDragOutside)
    RECORD(MouseLGrabOutside)
    RECORD(MouseLDropInside)
    RECORD(MouseLDropOutside)
    RECORD(MouseRGrabInside)
    RECORD(MouseRGrabOutside)
    RECORD(MouseRDropInside)
    RECORD(MouseRDropOutside)
    RECORD(MouseLDoubleClickInside)
    RECORD(MouseLDoubleClickOutside)
    RECORD(MouseNoChange)
#undef RECORD

    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *e) override
    {
        Log("MouseLGrabInside");
        // Keeps the larger of the two, so a reaction already raised is not lowered.
        m_mouseReaction = ovu_MaxReaction(m_mouseReaction, reaction);
        // Runs before the base handler, so the region is already detached while its own event is
        // still being handled. A Recorder outside any tree has no parent and skips the removal.
        if (removeSelfOnGrab && GetParent())
            GetParent()->RemoveChild(Id());
        return ovu_Region::MouseLGrabInside(e);
    }

    void Log(const char *name) { g_calls.push_back(std::to_string(Id()) + ":" + name); }
};

class RegionMouseTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        g_calls.clear();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a feed that
        // is not ok.
        ASSERT_TRUE(feed.ok) << SDL_GetError();
    }

    // Dispatches every fed state through the tree the way the UI root does:
    // the holder is cleared before each event and the root's own change flag
    // after it.
    OVU_ERRCODE Dispatch(ovu_Region *window)
    {
        OVU_ERRCODE result = OVU_ERRCODE_UNHANDLED;
        // The result is overwritten on each turn: the caller gets the reaction to the last state,
        // or OVU_ERRCODE_UNHANDLED when the feed held none.
        for (ovu_MouseEvent e : feed.Take()) {
            ovu_Region::SetWhichSeesMouse(nullptr, 0);
            result = window->HandleMouseEvent(&e, !window->IgnoringEvents());
            ui->ResetHeirarchyChanged();
        }
        return result;
    }

    std::vector<std::string> Calls(const char *prefix = "")
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test: "2:" keeps the calls of region 2. The clear below also drops the
        // entries that did not match.
        for (const std::string &c : g_calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        g_calls.clear();
        return out;
    }

    SdlMouseFeed feed;
};

// Expected logs with several entries stand in extra parentheses, since the preprocessor would
// otherwise split the braced list at its commas into separate macro arguments.
typedef std::vector<std::string> Log;

TEST_F(RegionMouseTest, MovesGiveOverInsideAwayOutside)
{
    Recorder r(1, 100, 100, 50, 50);
    // A new region takes the mouse to have been outside, so the first state is MouseMoveOutside
    // and not MouseMoveAway. The region covers 100 to 149 on both axes: x = 110 enters, 120 stays
    // in, 300 leaves and 310 stays out.
    feed.Move(10, 10, 1);
    feed.Move(110, 110, 2);
    feed.Move(120, 110, 3);
    feed.Move(300, 110, 4);
    feed.Move(310, 110, 5);
    Dispatch(&r);
    EXPECT_EQ(Calls(), (Log{"1:MouseMoveOutside", "1:MouseMoveOver", "1:MouseMoveInside",
                            "1:MouseMoveAway", "1:MouseMoveOutside"}));
}

TEST_F(RegionMouseTest, EnteringWithTheLeftButtonHeldIsADragNotAMove)
{
    Recorder r(1, 100, 100, 50, 50);
    // This one state gives two calls. Its motion is still a move, because the button was up before
    // it, and the grab follows. The next state finds the button already held, so entering becomes
    // MouseLDragOver.
    feed.Press(SDL_BUTTON_LEFT, 10, 10, 1);
    feed.Move(110, 110, 2);
    Dispatch(&r);
    EXPECT_EQ(Calls(), (Log{"1:MouseMoveOutside", "1:MouseLGrabOutside", "1:MouseLDragOver"}));
}

TEST_F(RegionMouseTest, OrderIsMotionThenPressThenRelease)
{
    Recorder r(1, 0, 0, 200, 200);
    feed.Press(SDL_BUTTON_LEFT, 10, 10, 1);
    Dispatch(&r);
    Calls();
    // One state: moved inside, left released, right pressed.
    ovu_MouseEvent e = feed.current;
    // The motion is named by the buttons of the previous state. The left button was down there, so
    // this is MouseLDragInside even though the same state releases it.
    e.x = 20;
    e.lbutton = 0;
    e.rbutton = 1;
    e.time = 500;
    r.HandleMouseEvent(&e, 1);
    EXPECT_EQ(Calls(), (Log{"1:MouseLDragInside", "1:MouseRGrabInside", "1:MouseLDropInside"}));
}

TEST_F(RegionMouseTest, DoubleClicksDoNotRenewThePressTime)
{
    Recorder r(1, 0, 0, 100, 100);
    feed.Move(10, 10, 0);
    // If a double click renewed the press time, 1300 would be 150 ms after 1150 and count as
    // another one. Measured from the grab at 1000 it is 300 ms away, so it is a plain grab. A
    // double click is also followed by a grab call, hence the pairs in the expected log.
    uint32_t presses[] = {1000, 1100, 1150, 1300};
    for (uint32_t t : presses) {
        feed.Press(SDL_BUTTON_LEFT, 10, 10, t);
        feed.Release(SDL_BUTTON_LEFT, 10, 10, t + 1);
    }
    Dispatch(&r);
    Log grabs;
    for (const std::string &c : Calls())
        if (c.find("Grab") != std::string::npos || c.find("Double") != std::string::npos)
            grabs.push_back(c);
    // 1100 and 1150 are within 200 ms of the grab at 1000; 1300 is not.
    EXPECT_EQ(grabs, (Log{"1:MouseLGrabInside", "1:MouseLDoubleClickInside", "1:MouseLGrabInside",
                          "1:MouseLDoubleClickInside", "1:MouseLGrabInside", "1:MouseLGrabInside"}));
}

TEST_F(RegionMouseTest, PressesOnDifferentSidesAreTwoGrabs)
{
    Recorder r(1, 100, 100, 50, 50);
    feed.Press(SDL_BUTTON_LEFT, 10, 10, 1000);
    feed.Release(SDL_BUTTON_LEFT, 10, 10, 1010);
    feed.Move(110, 110, 1020);
    // Only 50 ms after the press at 1000, well within the default 200 ms, but that press was
    // outside the region and this one is inside, so they do not pair up.
    feed.Press(SDL_BUTTON_LEFT, 110, 110, 1050);
    Dispatch(&r);
    Log grabs;
    for (const std::string &c : Calls())
        if (c.find("Grab") != std::string::npos || c.find("Double") != std::string::npos)
            grabs.push_back(c);
    EXPECT_EQ(grabs, (Log{"1:MouseLGrabOutside", "1:MouseLGrabInside"}));
}

TEST_F(RegionMouseTest, ZeroTimeOutNeverReportsADoubleClick)
{
    Recorder r(1, 0, 0, 100, 100);
    r.SetDoubleClickTimeOut(0);
    feed.Move(10, 10, 0);
    // The first two presses share the time 1000, so their distance is 0. Even that must not count
    // as within a timeout of 0.
    for (uint32_t t : {1000u, 1000u, 1001u}) {
        feed.Press(SDL_BUTTON_LEFT, 10, 10, t);
        feed.Release(SDL_BUTTON_LEFT, 10, 10, t);
    }
    Dispatch(&r);
    for (const std::string &c : Calls())
        EXPECT_EQ(c.find("Double"), std::string::npos) << c;
}

TEST_F(RegionMouseTest, RestingProducesNoChangeAndKeepsTheFirstRestTime)
{
    Recorder r(1, 0, 0, 100, 100);
    feed.Move(10, 10, 100);
    Dispatch(&r);
    Calls();
    // Only the time differs from the state before, so nothing moved or was pressed. The rest
    // begins with the first such state, at 200, and the ones at 300 and 400 must not push it
    // forward.
    for (uint32_t t : {200u, 300u, 400u}) {
        ovu_MouseEvent e = feed.current;
        e.time = t;
        r.HandleMouseEvent(&e, 1);
    }
    EXPECT_EQ(Calls(), (Log{"1:MouseNoChange", "1:MouseNoChange", "1:MouseNoChange"}));
    EXPECT_EQ(r.RestTime(), 200u);
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), &r);
}

TEST_F(RegionMouseTest, ChildrenFirstAndInTheirParentsCoordinates)
{
    Recorder window(1, 100, 100, 300, 300), child(2, 10, 10, 20, 20);
    window.AddChild(&child);
    ui->AddChild(&window);
    window.ResetHeirarchyChanged();
    // In the window's coordinates this is 115 - 100 = 15, which lies in the child's span of 10 to
    // 29. The child keeps 15 as its last x: the position is relative to its parent, not to its own
    // corner.
    feed.Move(115, 115, 1);
    Dispatch(&window);
    EXPECT_EQ(Calls(), (Log{"2:MouseMoveOver", "1:MouseMoveOver"}));
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), &child);
    EXPECT_EQ(child.LastMouseEvent().x, 15);
    // The window is a local and the fixture's ui outlives it, so it is taken out of the tree
    // before it is destroyed.
    ui->RemoveChild(1);
}

TEST_F(RegionMouseTest, BlindChildLeavesTheMouseToItsParent)
{
    Recorder window(1, 0, 0, 300, 300), child(2, 10, 10, 20, 20);
    window.AddChild(&child);
    ui->AddChild(&window);
    window.ResetHeirarchyChanged();
    child.SetBlindness(1);
    feed.Move(15, 15, 1);
    Dispatch(&window);
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), &window);
    // With 1 as the second argument the holder is replaced even by a blind region. The call
    // returns the previous holder.
    EXPECT_EQ(ovu_Region::SetWhichSeesMouse(&child, 1), &window);
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), &child);
    ui->RemoveChild(1);
}

TEST_F(RegionMouseTest, ReactionIsTheLargestOfTheSubtree)
{
    Recorder window(1, 0, 0, 300, 300), child(2, 10, 10, 20, 20);
    child.reaction = OVU_ERRCODE_TAKEN;
    window.AddChild(&child);
    ui->AddChild(&window);
    window.ResetHeirarchyChanged();
    feed.Move(15, 15, 1000);
    // Dispatch returns the reaction to the last state, so the press has to come last. The child
    // raises OVU_ERRCODE_TAKEN in its grab, and the window must pass that up.
    feed.Press(SDL_BUTTON_LEFT, 15, 15, 2000);
    EXPECT_EQ(Dispatch(&window), OVU_ERRCODE_TAKEN);
    ui->RemoveChild(1);
}

TEST_F(RegionMouseTest, IgnoringRegionPassesEventsButItsChildrenAreNoTargets)
{
    Recorder window(1, 0, 0, 300, 300), child(2, 10, 10, 20, 20);
    window.AddChild(&child);
    ui->AddChild(&window);
    // Dispatch hands the negated value of this to HandleMouseEvent, which silences the child's
    // handlers as well as the window's.
    window.IgnoreEvents(1);
    feed.Move(15, 15, 1);
    Dispatch(&window);
    EXPECT_EQ(Calls(), Log{});
    EXPECT_EQ(child.MouseInside(), 1);  // it still follows the mouse
    ui->RemoveChild(1);
}

TEST_F(RegionMouseTest, HiddenOrDisabledRegionFollowsButDoesNotReact)
{
    Recorder hidden(1, 0, 0, 100, 100), disabled(2, 0, 0, 100, 100);
    hidden.HideThis();
    disabled.Enable(0, 0);
    feed.Move(15, 15, 1);
    std::vector<ovu_MouseEvent> states = feed.Take();
    // Both regions stand alone and are told to react (the 1), so the silence comes from their own
    // hidden or disabled state.
    for (ovu_MouseEvent e : states) {
        hidden.HandleMouseEvent(&e, 1);
        disabled.HandleMouseEvent(&e, 1);
    }
    EXPECT_EQ(Calls(), Log{});
    EXPECT_EQ(hidden.MouseInside(), 1);
    EXPECT_EQ(disabled.MouseInside(), 1);
}

TEST_F(RegionMouseTest, AChildRemovingItselfStopsTheWalkOverItsSiblings)
{
    Recorder window(1, 0, 0, 300, 300), first(2, 0, 0, 50, 50), second(3, 0, 0, 50, 50);
    window.AddChild(&first);
    window.AddChild(&second);
    ui->AddChild(&window);
    window.ResetHeirarchyChanged();
    first.removeSelfOnGrab = true;
    // Puts the mouse inside all three regions beforehand, so the later press at the same spot adds
    // no motion calls to the log.
    feed.Move(10, 10, 1000);
    Dispatch(&window);
    Calls();
    feed.Press(SDL_BUTTON_LEFT, 10, 10, 2000);
    Dispatch(&window);
    // Both children lie under the mouse, but neither the second child nor the window gets the
    // press once the first has removed itself.
    EXPECT_EQ(Calls(), (Log{"2:MouseLGrabInside"}));
    ui->RemoveChild(1);
}

// A region added while the left button is held starts from an empty last
// state, so the held button is a press of its own and its release a drop on
// it: a list's drag-and-drop carrier, made on a press, lives by this.
TEST_F(RegionMouseTest, ARegionAddedWhileTheButtonIsHeldTakesThePress)
{
    Recorder window(1, 0, 0, 300, 300), added(2, 0, 0, 50, 50);
    ui->AddChild(&window);
    feed.Press(SDL_BUTTON_LEFT, 10, 10, 1000);
    Dispatch(&window);
    window.AddChild(&added);
    window.ResetHeirarchyChanged();
    Calls();
    // The new region sees the button held while its own last state has it up. The motion is
    // therefore MouseMoveOver rather than a drag, and the press follows in the same state.
    feed.Move(12, 12, 1100);
    feed.Release(SDL_BUTTON_LEFT, 12, 12, 1200);
    Dispatch(&window);
    EXPECT_EQ(Calls("2:"), (Log{"2:MouseMoveOver", "2:MouseLGrabInside", "2:MouseLDropInside"}));
    window.RemoveChild(2);
    ui->RemoveChild(1);
}

}  // namespace
