/*
 * Checks a header that builds its headings from the numbered switch blocks of a layout block, sets
 * them side by side and takes its height from the tallest. Heading writes those blocks before a
 * header is built, since the constructor reads them. For sorting, the header becomes a child of
 * Sorting_Control, which records the requests that the headings' state changes cause.
 */
#include "common/widgets/ovu_header.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/common/widgets_fixture.h"

namespace {

// A stand-in for the list box above a header: records the sort requests.
class Sorting_Control : public ovu_Control, public ovu_ColumnSorter {
public:
    explicit Sorting_Control(OVU_ERRCODE *err)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0), ovu_Control(1, err, 77, 0, 40, 200, 50, nullptr, nullptr)
    {
    }
    OVU_ERRCODE SortByColumn(long column, int ascending) override
    {
        // Recorded in order of arrival, so that a test can compare the whole sequence of requests.
        sorts.push_back({column, ascending});
        return OVU_ERRCODE_SUCCESS;
    }
    std::vector<std::pair<long, int>> sorts;
};

class HeaderTest : public WidgetsFixture {
protected:
    void Heading(const char *name, int32_t width, int32_t height, int32_t numStates = 2)
    {
        ldl_datablock *b = Block(name);
        b->AddAttribute("widthpix", width);
        b->AddAttribute("heightpix", height);
        b->AddAttribute("numstates", numStates);
    }
};

TEST_F(HeaderTest, SwitchBlocksAreReadUpToTheFirstGap)
{
    Block("hdr")->AddAttribute("xpix", 0);
    Heading("hdr.switch0", 60, 20);
    Heading("hdr.switch1", 30, 30);
    // Number 2 is left out: reading stops there, so this block gives no third child.
    Heading("hdr.switch3", 30, 20);
    OVU_ERRCODE err = -99;
    ovu_Header header(&err, 5, const_cast<char *>("hdr"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(header.NumChildren(), 2);
    // The block names no width, and the headings' 60 + 30 are not added up in its place.
    EXPECT_EQ(header.Width(), 0);
    EXPECT_EQ(header.Height(), 30);
    ovu_Region *first = header.GetChildByIndex(0);
    ovu_Region *second = header.GetChildByIndex(1);
    // The first heading is 20 high in a header 30 high, so it starts at 30 - 20 = 10. The second
    // begins where the first one's 60 pixels end.
    EXPECT_EQ(first->X(), 0);
    EXPECT_EQ(first->Y(), 10);  // bottom-aligned
    EXPECT_EQ(second->X(), 60);
    EXPECT_EQ(second->Y(), 0);
    // Hidden headings still count for the height.
    first->Hide();
    second->Hide();
    header.CalculateDimensions();
    EXPECT_EQ(header.Height(), 30);
}

TEST_F(HeaderTest, EmptyHeaderHasNoHeightAndUnknownBlocksAreRefused)
{
    OVU_ERRCODE err = -99;
    ovu_Header empty(&err, 5, 0, 0, 100, 0);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(empty.Height(), 0);
    ovu_Header missing(&err, 6, const_cast<char *>("no.header"));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(HeaderTest, HeadingsAskTheListAboveToSort)
{
    Block("cols")->AddAttribute("xpix", 0);
    Heading("cols.switch0", 50, 20, 3);
    Heading("cols.switch1", 50, 20, 2);
    OVU_ERRCODE err = -99;
    Sorting_Control list(&err);
    ovu_Header header(&err, 5, const_cast<char *>("cols"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    list.AddChild(&header);
    auto *three = dynamic_cast<ovu_Switch *>(header.GetChildByIndex(0));
    auto *two = dynamic_cast<ovu_Switch *>(header.GetChildByIndex(1));
    ASSERT_NE(three, nullptr);
    three->SetState(1);  // ascending
    three->SetState(2);  // descending
    three->SetState(0);  // nothing
    two->SetState(1);    // ascending
    // Four state changes give three requests, as state 0 asks for nothing. Each pair is the
    // heading's index and 1 for ascending or 0 for descending.
    EXPECT_EQ(list.sorts, (std::vector<std::pair<long, int>>{{0, 1}, {0, 0}, {1, 1}}));
    // Declared after the list, the header is destroyed first, so the list has to let go of it
    // here.
    list.RemoveChild(header.Id());
}

}  // namespace
