/*
 * Checks how a dimension turns stored positions and sizes into pixels and back, mostly against a
 * parent of 640 by 480. Each axis has an anchor and a pixel or percent mode. The Raw setters store
 * a number as it is, while the plain setters take pixels and convert them to the current mode, so
 * anchor, mode and size have to be set first.
 */
#include "common/core/ovu_dimension.h"

#include <gtest/gtest.h>

#include "common/core/ovu_region.h"

namespace {

class DimensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OVU_ERRCODE err;
        parent = new ovu_Region(&err, 1, 0, 0, 640, 480);
        ASSERT_EQ(err, 0);
        dim = new ovu_Dimension(parent);
    }
    void TearDown() override
    {
        // The dimension holds a pointer to the parent but does not own it, so it goes first.
        delete dim;
        delete parent;
    }
    ovu_Region *parent = nullptr;
    ovu_Dimension *dim = nullptr;
};

TEST_F(DimensionTest, NewDimensionIsPixelsAtOrigin)
{
    EXPECT_EQ(dim->Flags(), 0);
    EXPECT_EQ(dim->CalculateX(), 0);
    EXPECT_EQ(dim->CalculateWidth(), 0);
}

TEST_F(DimensionTest, RightAnchoredPercentStepsAreRoundedBeforeMultiplying)
{
    dim->AnchorRight();
    dim->AbsoluteHorizontalPosition(0);
    dim->SetHorizontalPositionRaw(10);
    dim->SetHorizontalSizeRaw(100);
    // One percent of 640 is 6.4, rounded to 6 before it is multiplied by 10, which gives an offset
    // of 60 and x = 480. Rounding only at the end would give 64 and 476.
    EXPECT_EQ(dim->CalculateX(), 640 - 100 - 60);
}

TEST_F(DimensionTest, LeftPercentRoundTrips)
{
    dim->AbsoluteHorizontalPosition(0);
    dim->SetHorizontalPositionRaw(50);
    // From the left the step is not rounded first: 50 times 6 would be 300, not 320.
    EXPECT_EQ(dim->CalculateX(), 320);
    dim->SetHorizontalPosition(320);
    EXPECT_EQ(dim->HorizontalPosition(), 50);
}

TEST_F(DimensionTest, CentredRegionIgnoresItsPosition)
{
    dim->AnchorHorizontalCenter();
    dim->AnchorVerticalCenter();
    dim->SetHorizontalSizeRaw(101);
    dim->SetVerticalSizeRaw(80);
    for (long x : {0L, 17L, -300L}) {
        dim->SetHorizontalPosition(x);
        dim->SetVerticalPosition(x);
        // The odd remainder is cut off: 539 / 2 gives 269.
        EXPECT_EQ(dim->CalculateX(), (640 - 101) / 2);
        EXPECT_EQ(dim->CalculateY(), 200);
    }
}

TEST_F(DimensionTest, PercentSizesRoundHalfUp)
{
    dim->AbsoluteHorizontalSize(0);
    dim->AbsoluteVerticalSize(0);
    dim->SetHorizontalSizeRaw(33);   // 211.2
    dim->SetVerticalSizeRaw(25);     // 120
    EXPECT_EQ(dim->CalculateWidth(), 211);
    EXPECT_EQ(dim->CalculateHeight(), 120);
    dim->SetHorizontalSize(320);
    EXPECT_EQ(dim->HorizontalSize(), 50);
}

TEST_F(DimensionTest, BottomAnchorInPixelsAndBack)
{
    dim->AnchorBottom();
    dim->SetVerticalSizeRaw(40);
    dim->SetVerticalPositionRaw(10);
    EXPECT_EQ(dim->CalculateY(), 480 - 40 - 10);
    // The offset is counted from the bottom edge and depends on the size set above: 480 - 40 - 400
    // = 40.
    dim->SetVerticalPosition(400);
    EXPECT_EQ(dim->VerticalPosition(), 40);
    EXPECT_EQ(dim->CalculateY(), 400);
}

TEST_F(DimensionTest, RightAnchorPercentSetFromPixels)
{
    dim->AnchorRight();
    dim->AbsoluteHorizontalPosition(0);
    dim->SetHorizontalSizeRaw(100);
    // The way back does not use the rounded step, so 476 is stored as 10 although 10 is calculated
    // as x = 480 in the earlier test.
    dim->SetHorizontalPosition(476);  // offset 64 = 10 percent
    EXPECT_EQ(dim->HorizontalPosition(), 10);
}

TEST_F(DimensionTest, NoParentReportsStoredValuesWhateverTheModes)
{
    // Without a parent there is nothing to anchor to or take a percentage of, so setters and
    // CalculateAll pass the numbers through unchanged.
    dim->SetParent(nullptr);
    dim->AnchorRight();
    dim->AnchorVerticalCenter();
    dim->AbsoluteHorizontalPosition(0);
    dim->AbsoluteHorizontalSize(0);
    dim->SetHorizontalPosition(12);
    dim->SetVerticalPosition(34);
    dim->SetHorizontalSize(56);
    dim->SetVerticalSize(78);
    long x, y, w, h;
    dim->CalculateAll(&x, &y, &w, &h);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(w, 56);
    EXPECT_EQ(h, 78);
}

TEST_F(DimensionTest, PercentOfAnEmptyParentIsZeroNotADivision)
{
    // A parent of size 0 would be the divisor when pixels become percent, so the setters store 0
    // instead.
    parent->Resize(0, 0);
    dim->AbsoluteHorizontalPosition(0);
    dim->AbsoluteHorizontalSize(0);
    dim->SetHorizontalPosition(50);
    dim->SetHorizontalSize(50);
    EXPECT_EQ(dim->HorizontalPosition(), 0);
    EXPECT_EQ(dim->HorizontalSize(), 0);
}

TEST_F(DimensionTest, ModeSettersDoNotConvert)
{
    dim->SetHorizontalPositionRaw(50);
    // Only the meaning changes: the stored 50 was pixels and now counts as percent. Callers that
    // want the same place must set the position again.
    dim->AbsoluteHorizontalPosition(0);
    EXPECT_EQ(dim->HorizontalPosition(), 50);
    EXPECT_EQ(dim->Flags(), ovu_Dimension::HPOS_PERCENT);
    dim->AbsoluteHorizontalPosition(1);
    EXPECT_EQ(dim->Flags(), 0);
}

}  // namespace
