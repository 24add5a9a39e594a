/*
 * Checks that list headers, their switches, help buttons and layout strings take the right values
 * from layout blocks, and how they answer bad input. The fixture writes a small green bitmap and
 * starts the widgets on a layout that names it; each test then builds its objects by block name or
 * from plain geometry. Constructors report through an error code passed by pointer, which the
 * tests check before they use the object. Drawing is judged by the pixels left on the fixture's
 * surface.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/netshell/lobby_widgets.h"
#include "tests/common/test_images.h"
#include "tests/shell/widget_fixture.h"

namespace {

// The position matters little here: the tests that look at pixels pass their own geometry to the
// constructor.
#define LW_BOX " int xpix 0\n int ypix 0\n int widthpix 40\n int heightpix 20\n"

class LobbyWidgetsTest : public ShellWidgetFixture {
protected:
    void SetUp() override
    {
        // Six rows of six pure green pixels, so a count of green on the surface tells whether the
        // icon was drawn.
        std::vector<std::vector<test_images::Rgb>> rows(6, std::vector<test_images::Rgb>(6, {0, 255, 0}));
        // The bitmap has to be written first, because the layout text below contains its path.
        icon = dir.write("icon.bmp", test_images::Bmp24(6, 6, rows));
        // The header has switch0, switch1 and switch3 but no switch2, so the numbering breaks
        // after two. The last three blocks separate a text, an empty text and no text at all.
        std::string layout =
            "hdr {\n" LW_BOX
            " switch0 {\n" LW_BOX " int numstates 2\n }\n"
            " switch1 {\n" LW_BOX " string icon \"" + icon + "\"\n }\n"
            " switch3 {\n" LW_BOX "}\n"
            "}\n"
            "help {\n" LW_BOX " string helpfile \"lobby.hlp\"\n int contextid 42\n}\n"
            "nohelp {\n" LW_BOX "}\n"
            "label {\n string text \"Ping n/a\"\n}\n"
            "emptylabel {\n string text \"\"\n}\n"
            "notext {\n int value 1\n}\n";
        StartWidgets(layout);
    }
    std::string icon;
};

TEST_F(LobbyWidgetsTest, HeaderTakesConsecutiveSwitchBlocksWithThreeStatesEach)
{
    // Starts at -99 so that the success check depends on the constructor having written the code.
    OVU_ERRCODE err = -99;
    ns_Header header(&err, 20, Name("hdr"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(header.ChildList()->GetCount(), 2u);   // switch3 is past the gap
    long column = 0;
    for (auto *l = header.ChildList()->GetHead(); l; l = l->next, ++column) {
        auto *sw = dynamic_cast<ns_HeaderSwitch *>(l->element);
        ASSERT_NE(sw, nullptr);
        // Holds for switch0 too, whose block says numstates 2: a header switch has three states
        // whatever its block asks for.
        EXPECT_EQ(sw->GetNumStates(), 3);
        auto *sort = dynamic_cast<ovu_HeaderSwitchAction *>(sw->GetAction());
        ASSERT_NE(sort, nullptr);
        // The action carries the switch's place in the header, 0 for the first and 1 for the
        // second.
        EXPECT_EQ(sort->Column(), column);
    }
    // The count asserted above guarantees a second element; it comes from switch1, the block with
    // the icon line.
    auto *second = dynamic_cast<ns_HeaderSwitch *>(header.ChildList()->GetHead()->next->element);
    EXPECT_NE(second->GetIcon(), nullptr);
}

TEST_F(LobbyWidgetsTest, HeaderFromGeometryAndBadBlocks)
{
    OVU_ERRCODE err = -99;
    ns_Header plain(&err, 21, 0, 0, 100, 0);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(plain.ChildList()->GetCount(), 0u);
    // err still holds the success of the header above, so the next check also proves that a
    // failing constructor overwrites it.
    ns_HeaderSwitch missing(&err, 22, Name("nosuchblock"), nullptr, nullptr);
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
}

TEST_F(LobbyWidgetsTest, HeaderSwitchDrawsItsIconAtItsCorner)
{
    OVU_ERRCODE err = -99;
    char *iconName = const_cast<char *>(icon.c_str());
    auto *sw = Show(new ns_HeaderSwitch(&err, 23, 10, 10, 40, 20, Name("Name"), iconName, nullptr,
                                        nullptr, 0, 2));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(sw->GetNumStates(), 3);
    EXPECT_GT(Drawn(sw, kGreen), 0);
    // The 6 by 6 icon starts at the switch's corner 10, 10 and so covers 10 to 15 both ways: 15,
    // 15 is its last pixel and 17, 17 lies outside.
    EXPECT_TRUE(IsColorOn(surface.get(), 10, 10, kGreen));
    EXPECT_TRUE(IsColorOn(surface.get(), 15, 15, kGreen));
    EXPECT_FALSE(IsColorOn(surface.get(), 17, 17, kGreen));
    // A null name and a file that does not load give different codes, so a caller can tell them
    // apart.
    EXPECT_EQ(sw->SetIcon(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(sw->SetIcon(Name("missing.bmp")), OVU_ERRCODE_FAILED);
    EXPECT_NE(sw->GetIcon(), nullptr);   // a failed load keeps the icon
    sw->Hide();
    EXPECT_EQ(Drawn(sw, kGreen), 0);
}

// Our icons stand on magenta, the key colour of our pictures: only the mark
// itself reaches the screen (the list rows load their icons the same way).
TEST_F(LobbyWidgetsTest, AnIconsMagentaGroundIsLeftOut)
{
    // Columns 0 and 1 of each row turn green and the other four stay magenta; with the icon at 10,
    // 10, the point 11, 12 checked below is column 1 of row 2.
    std::vector<std::vector<test_images::Rgb>> rows(6, std::vector<test_images::Rgb>(6, {255, 0, 255}));
    for (auto &row : rows)
        row[0] = row[1] = {0, 255, 0};
    std::string keyed = dir.write("keyed.bmp", test_images::Bmp24(6, 6, rows));
    OVU_ERRCODE err = -99;
    auto *sw = Show(new ns_HeaderSwitch(&err, 24, 10, 10, 40, 20, Name("Name"), &keyed[0], nullptr, nullptr, 0, 2));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Drawn(sw, 0xFF00FF), 0);
    EXPECT_TRUE(IsColorOn(surface.get(), 11, 12, kGreen));
}

TEST_F(LobbyWidgetsTest, HelpButtonReadsItsFileAndContextAndCutsLongNames)
{
    OVU_ERRCODE err = -99;
    ns_HelpButton help(&err, 24, Name("help"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(help.GetHelpFile(), "lobby.hlp");
    EXPECT_EQ(help.GetContextId(), 42);
    EXPECT_NE(help.GetAction(), nullptr);
    ns_HelpButton bare(&err, 25, Name("nohelp"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(bare.GetHelpFile(), "");
    EXPECT_EQ(bare.GetContextId(), 0);
    // Compared through the class's own limit, so the test follows a change of kHelpFileMax as long
    // as it stays below the 300 characters given here.
    std::string longName(300, 'h');
    bare.SetHelpFile(longName.c_str());
    EXPECT_EQ(std::string(bare.GetHelpFile()), longName.substr(0, ns_HelpButton::kHelpFileMax));
    // The host has no help viewer: the UI takes the screen straight back.
    bare.GetAction()->Execute(&bare, 3, 0);
    // Nothing is checked after these two calls; they have to return and leave the button usable.
    bare.GetAction()->Execute(&bare, 1, 0);
    ns_HelpButton missing(&err, 26, Name("nosuchblock"), nullptr, nullptr);
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
}

TEST_F(LobbyWidgetsTest, StringsFromLayoutBlocks)
{
    struct Case {
        const char *block;
        const char *text;   // null: no text
    };
    const Case cases[] = {
        {"label", "Ping n/a"}, {"emptylabel", ""}, {"notext", nullptr}, {"nosuchblock", nullptr},
    };
    for (const Case &c : cases) {
        ns_String s(c.block);
        // An empty text and no text are different results: emptylabel gives a string of length
        // zero, while a block without a text line and an unknown block both give null.
        if (c.text)
            EXPECT_STREQ(s.GetString(), c.text) << c.block;
        else
            EXPECT_EQ(s.GetString(), nullptr) << c.block;
    }
}

}  // namespace
