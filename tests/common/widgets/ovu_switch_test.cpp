/*
 * Checks switches, radios and groups of them through simulated clicks, direct state changes,
 * drawing and a layout file. Make places 20 x 20 switches in slots 30 pixels apart, and Click aims
 * at a slot, so one slot number serves for both. The callback records notices, from which the
 * tests read the order of actions and the state sent along. In the group tests the group sits at
 * the window's origin, which keeps the slot positions valid, and switches have to be removed from
 * the group before they are destroyed.
 */
#include "common/widgets/ovu_switch.h"

#include <gtest/gtest.h>

#include <memory>

#include "ldl/ldl_memmap.h"
#include "tests/common/widgets_fixture.h"

namespace {

using V = std::vector<unsigned long>;

class SwitchTest : public WidgetsFixture {
protected:
    // A switch of 20 x 20 at (10 + 30 * slot, 10) in the window.
    std::unique_ptr<ovu_Switch> Make(unsigned long id, long slot, long state, long numStates,
                                     bool radio = false)
    {
        OVU_ERRCODE err = -99;
        long x = 10 + 30 * slot;
        // Both arms yield a switch pointer, since a radio is a kind of switch; callers therefore
        // handle the two alike.
        ovu_Switch *s = radio ? new ovu_Radio(&err, id, x, 10, 20, 20, &Record_Notice, nullptr,
                                              state, numStates)
                              : new ovu_Switch(&err, id, x, 10, 20, 20, &Record_Notice, nullptr,
                                               state, numStates);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return std::unique_ptr<ovu_Switch>(s);
    }
    // A full click on window slot `slot`.
    void Click(long slot, uint32_t time)
    {
        // Five pixels inside the slot's left edge: slot 2 starts at x 70 and is clicked at 75.
        int x = int(15 + 30 * slot);
        Hover(x, 15, time);
        At(x, 15, true, time + 1);
        At(x, 15, false, time + 2);
    }
};

TEST_F(SwitchTest, LayoutSwitchWithoutNumStatesTogglesBetweenTwoStates)
{
    ldl_datablock *b = Block("toggle");
    b->AddAttribute("xpix", 10);
    b->AddAttribute("ypix", 10);
    b->AddAttribute("widthpix", 20);
    b->AddAttribute("heightpix", 20);
    OVU_ERRCODE err = -99;
    char name[] = "toggle";
    ovu_Switch sw(&err, 5, name, &Record_Notice, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(sw.GetNumStates(), 2);
    EXPECT_EQ(Actions(), (V{OVU_SWITCH_ACTION_OFF}));  // the initial state is announced
    window->AddControl(&sw);
    Click(0, 1000);
    EXPECT_EQ(sw.GetState(), 1);
    EXPECT_TRUE(sw.IsSelected());
    Click(0, 2000);
    EXPECT_EQ(sw.GetState(), 0);
    // Only the second click's notices are expected here; those of construction and of the first
    // click are no longer in the record.
    EXPECT_EQ(Actions(), (V{OVU_SWITCH_ACTION_DOWN, OVU_SWITCH_ACTION_OFF}));
    window->RemoveControl(sw.Id());
}

TEST_F(SwitchTest, ThreeStatesCycleOneTwoZero)
{
    auto sw = Make(5, 0, 0, 3);
    window->AddControl(sw.get());
    std::vector<long> seen;
    for (int i = 0; i < 3; ++i) {
        Click(0, 1000 + 1000 * i);
        seen.push_back(sw->GetState());
    }
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 0}));
    window->RemoveControl(sw->Id());
}

TEST_F(SwitchTest, SetStateWrapsAndAnnounces)
{
    // The state is the value modulo the number of states, brought up to 0 or more: 5 of 4 gives 1,
    // and -7 of 5 leaves -2, which becomes 3. The action follows the resulting state, so 3 of 3
    // reports OFF.
    struct Case {
        long numStates, value, state, action;
    } cases[] = {
        {4, 5, 1, OVU_SWITCH_ACTION_ON},  {4, -1, 3, OVU_SWITCH_ACTION_ON},
        {2, 7, 1, OVU_SWITCH_ACTION_ON},  {3, 3, 0, OVU_SWITCH_ACTION_OFF},
        {3, 0, 0, OVU_SWITCH_ACTION_OFF}, {5, -7, 3, OVU_SWITCH_ACTION_ON},
    };
    for (const Case &c : cases) {
        auto sw = Make(5, 0, 0, c.numStates);
        Widget_Notices().clear();
        // SetState returns the state it replaced, which is 0 for a new switch.
        EXPECT_EQ(sw->SetState(c.value), 0);
        EXPECT_EQ(sw->GetState(), c.state) << c.numStates << " " << c.value;
        // One notice is sent even if the state stays 0. The assertion stops the test before an
        // empty list would be indexed below.
        ASSERT_EQ(Widget_Notices().size(), 1u);
        EXPECT_EQ(Widget_Notices()[0].action, (unsigned long)c.action);
        EXPECT_EQ(Widget_Notices()[0].data, (unsigned long)c.state);
    }
    // SetState(3) of three states: state 0, yet the on bit stays set.
    auto sw = Make(5, 0, 0, 3);
    sw->SetState(3);
    EXPECT_TRUE(sw->IsOn());
    // The old count of 3 is returned, and the requested 1 is raised to 2, the fewest states a
    // switch has.
    EXPECT_EQ(sw->SetNumStates(1), 3);
    EXPECT_EQ(sw->GetNumStates(), 2);
}

// A plain switch with two states would go back to 0 on the second click; a radio stays at 1.
TEST_F(SwitchTest, RadioClickedRepeatedlyStaysOn)
{
    auto radio = Make(5, 0, 0, 2, true);
    window->AddControl(radio.get());
    for (int i = 0; i < 3; ++i) {
        Click(0, 1000 + 1000 * i);
        EXPECT_EQ(radio->GetState(), 1);
    }
    window->RemoveControl(radio->Id());
}

TEST_F(SwitchTest, PressLeaveComeBackRelease)
{
    auto sw = Make(5, 0, 0, 2);
    window->AddControl(sw.get());
    Hover(15, 15, 1000);
    At(15, 15, true, 1001);
    At(150, 80, true, 1002);
    At(15, 15, true, 1003);
    At(15, 15, false, 1004);
    // Pressing sends 1, leaving with the button held sends 2, coming back sends 1 again, and the
    // release over the switch sends 3, the ON action. Leaving thus does not cancel the press.
    EXPECT_EQ(Actions(), (V{1, 2, 1, 3}));
    window->RemoveControl(sw->Id());
}

// The button goes down outside the switch and is dragged onto it. Releasing there must not count
// as a click, so the state stays 1 and is sent along with the release.
TEST_F(SwitchTest, ReleaseOnASwitchNotPressedSendsReleaseOnly)
{
    auto sw = Make(5, 0, 1, 3);
    window->AddControl(sw.get());
    Hover(150, 80, 1000);
    At(150, 80, true, 1001);
    At(15, 15, true, 1002);
    Widget_Notices().clear();  // the drag onto it
    At(15, 15, false, 1003);
    EXPECT_EQ(Actions(), (V{OVU_SWITCH_ACTION_RELEASE}));
    EXPECT_EQ(Data(), (V{1}));
    EXPECT_EQ(sw->GetState(), 1);
    window->RemoveControl(sw->Id());
}

class SwitchGroupTest : public SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        OVU_ERRCODE err = -99;
        group.reset(new ovu_SwitchGroup(&err, 50, 0, 0, 200, 100));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(group.get());
    }
    void TearDown() override
    {
        // The group leaves the window before it is destroyed. The switches of a test are its local
        // variables and are gone by now, which is why the tests remove them from the group
        // themselves.
        window->RemoveControl(group->Id());
        group.reset();
        SwitchTest::TearDown();
    }
    std::unique_ptr<ovu_SwitchGroup> group;
};

TEST_F(SwitchGroupTest, ClickingTheThirdRadioTurnsTheSecondOff)
{
    auto a = Make(1, 0, 0, 2, true), b = Make(2, 1, 1, 2, true), c = Make(3, 2, 0, 2, true);
    group->AddSwitch(a.get());
    group->AddSwitch(b.get());
    group->AddSwitch(c.get());
    // The result is the id of the switch, not its place in the group. The second radio was already
    // on when it was added, so it counts as selected.
    EXPECT_EQ(group->WhichIsSelected(), 2u);
    Click(2, 1000);
    EXPECT_EQ(c->GetState(), 1);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(group->WhichIsSelected(), 3u);
    // c's ON comes before b's OFF.
    std::vector<std::pair<unsigned long, unsigned long>> order;
    // Press notices are left out, so that only the order of the state changes is compared.
    for (auto &n : Widget_Notices())
        if (n.action == OVU_SWITCH_ACTION_ON || n.action == OVU_SWITCH_ACTION_OFF)
            order.push_back({n.control->Id(), n.action});
    EXPECT_EQ(order, (std::vector<std::pair<unsigned long, unsigned long>>{{3, 3}, {2, 4}}));
    for (auto *s : {a.get(), b.get(), c.get()})
        group->RemoveSwitch(s->Id());
}

TEST_F(SwitchGroupTest, AddingASecondSwitchThatIsOnKeepsTheEarlierOne)
{
    auto a = Make(1, 0, 1, 2), b = Make(2, 1, 1, 2);
    group->AddSwitch(a.get());
    Widget_Notices().clear();
    group->AddSwitch(b.get());
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(group->WhichIsSelected(), 1u);
    // Adding the second switch announces it as on, and then an OFF follows as the group lets the
    // earlier selection win.
    EXPECT_EQ(Actions(), (V{OVU_SWITCH_ACTION_ON, OVU_SWITCH_ACTION_OFF}));
    group->RemoveSwitch(1);
    // An id of 0 means that nothing is selected. The remaining switch does not take over the
    // selection.
    EXPECT_EQ(group->WhichIsSelected(), 0u);
    EXPECT_EQ(group->GetSwitch(2), b.get());
    group->RemoveSwitch(2);
}

// Plain switches in a group can be clicked off again. The group still reports the id of the last
// one selected, so WhichIsSelected does not prove that this switch is on.
TEST_F(SwitchGroupTest, TurningTheSelectedSwitchOffKeepsItsId)
{
    auto a = Make(1, 0, 0, 2), b = Make(2, 1, 0, 2);
    group->AddSwitch(a.get());
    group->AddSwitch(b.get());
    Click(0, 1000);
    EXPECT_EQ(group->WhichIsSelected(), 1u);
    Click(0, 2000);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(group->WhichIsSelected(), 1u);
    group->RemoveSwitch(1);
    group->RemoveSwitch(2);
}

TEST_F(SwitchTest, UnknownBlockIsRefused)
{
    OVU_ERRCODE err = -99;
    char name[] = "missing.switch";
    ovu_Radio r(&err, 5, name, nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
    ovu_SwitchGroup g(&err, 6, name);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(SwitchTest, DrawsThePictureOfItsState)
{
    auto sw = Make(5, 0, 0, 3);
    // The pictures are given as red, green and blue, whereas the colours compared below hold red
    // in the lowest byte; pure red is 0x0000FF there.
    std::string p0 = Picture("s0.bmp", {255, 0, 0}, 20, 20);
    std::string p1 = Picture("s1.bmp", {0, 255, 0}, 20, 20);
    std::string p2 = Picture("s2.bmp", {0, 0, 255}, 20, 20);
    sw->SetImage(const_cast<char *>(p0.c_str()), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    sw->SetImage(const_cast<char *>(p1.c_str()), 1, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    sw->SetImage(const_cast<char *>(p2.c_str()), 2, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    window->AddControl(sw.get());
    const unsigned int colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (long s = 0; s < 3; ++s) {
        sw->SetState(s);
        sw->Draw(nullptr, 0, 0);
        // The point (12, 12) lies inside the switch, which starts at (10, 10), and the picture
        // covers all of it.
        EXPECT_TRUE(IsColor(window->TheSurface(), 12, 12, colors[s])) << s;
    }
    window->RemoveControl(sw->Id());
}

}  // namespace

namespace {

// A group of radios read from a layout file of our own.
TEST_F(SwitchGroupTest, RadiosFromALayoutFile)
{
    // The blocks pick.a and pick.b describe the two radios. The group itself is the one from
    // SetUp, which has the same size as the pick block.
    std::string file = dir.write("radios.ldl",
                                 "pick {\n int xpix 0\n int ypix 0\n int widthpix 200\n"
                                 " int heightpix 100\n}\n"
                                 "pick.a {\n int xpix 10\n int ypix 10\n int widthpix 20\n"
                                 " int heightpix 20\n}\n"
                                 "pick.b {\n int xpix 40\n int ypix 10\n int widthpix 20\n"
                                 " int heightpix 20\n int state 1\n int numstates 3\n}\n");
    ldl_MemMap disk;
    ldl *reader = ovu_Ldl::GetLdl();
    // The reader gets file access for this one read. The call returns the map it replaces, which
    // is put back right afterwards, because disk is a local object and the reader outlives it.
    tech_MemMap *previous = reader->RegisterMemMap(&disk);
    ASSERT_EQ(reader->ReadData(file.c_str()), 1);
    reader->RegisterMemMap(previous);
    OVU_ERRCODE err = -99;
    ovu_Radio a(&err, 1, const_cast<char *>("pick.a"), &Record_Notice, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ovu_Radio b(&err, 2, const_cast<char *>("pick.b"), &Record_Notice, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(b.GetNumStates(), 3);
    // Both values come from the file: pick.b starts in state 1 of 3, so it is the selected one
    // once it joins the group.
    EXPECT_EQ(b.GetState(), 1);
    group->AddSwitch(&a);
    group->AddSwitch(&b);
    EXPECT_EQ(group->WhichIsSelected(), 2u);
    // Moves the pointer to a spot outside both radios, so that the click starts by entering the
    // first one.
    Hover(150, 90, 900);
    Click(0, 1000);  // slot 0 is x 10 .. 30: radio a
    EXPECT_EQ(a.GetState(), 1);
    EXPECT_EQ(b.GetState(), 0);
    EXPECT_EQ(group->WhichIsSelected(), 1u);
    // The radios are local objects, so they leave the group before the test ends and destroys
    // them.
    group->RemoveSwitch(1);
    group->RemoveSwitch(2);
}

}  // namespace
