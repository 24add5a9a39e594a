/*
 * Pins down the rectangle functions first and then the dirty list, which keeps rectangles in order
 * and cuts or merges them. Rectangles run left, top, right, bottom, and the right and bottom edges
 * lie outside the area. Many tests walk a table of cases and check both the returned code and the
 * rectangle written, because the two can tell different stories. The dirty list is copied into a
 * vector for comparison, so the order of its entries is tested too.
 */
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_rect.h"

#include <gtest/gtest.h>

#include <vector>

// Found by argument lookup, so they live beside tagRECT in the global namespace.
static bool operator==(const tagRECT &a, const tagRECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream &operator<<(std::ostream &os, const tagRECT &r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

TEST(Rectangle, Clip)
{
    struct Case { tagRECT rect; int result; tagRECT clipped; };
    const tagRECT screen{0, 0, 640, 480};
    // A result of 0 still leaves a clamped rectangle behind: 700 to 710 becomes 640 to 640. A
    // result of 1 does not promise any area either, as -10 to 0 is accepted and ends up with width
    // 0.
    const Case cases[] = {
        {{-5, -5, 5, 5}, 1, {0, 0, 5, 5}},
        {{700, 0, 710, 10}, 0, {640, 0, 640, 10}},
        {{-20, 0, -10, 10}, 0, {0, 0, 0, 10}},
        {{-10, 0, 0, 10}, 1, {0, 0, 0, 10}},        // touching the left edge stays
        {{0, 500, 10, 510}, 0, {0, 480, 10, 480}},  // below: ends at once
        {{10, 10, 20, 20}, 1, {10, 10, 20, 20}},
    };
    for (const Case &c : cases) {
        // Clipping works in place, so a copy is clipped and c.rect stays intact for the failure
        // message.
        tagRECT r = c.rect;
        EXPECT_EQ(Rectangle_Clip(&r, &screen), c.result) << c.rect;
        EXPECT_EQ(r, c.clipped) << c.rect;
    }
    tagRECT r{0, 0, 1, 1};
    EXPECT_EQ(Rectangle_Clip(nullptr, &screen), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(Rectangle_Clip(&r, nullptr), OVU_ERRCODE_REFUSED);
}

std::vector<tagRECT> Subtract(tagRECT a, tagRECT b)
{
    // Four is the most that can remain: a band above, a piece to the left, one to the right and a
    // band below.
    tagRECT out[4];
    const int n = Rectangle_Subtract(&a, &b, out);
    // The negative error code must not reach out + n, so it becomes an empty vector. Tests that
    // care about the code call Rectangle_Subtract directly.
    return n < 0 ? std::vector<tagRECT>{} : std::vector<tagRECT>(out, out + n);
}

TEST(Rectangle, Subtract)
{
    const tagRECT a{0, 0, 10, 10};
    // The bands above and below take the full width of a, while the left and right pieces cover
    // only the rows of b, here 2 to 5, so no two pieces overlap.
    EXPECT_EQ(Subtract(a, {2, 2, 5, 5}),
              (std::vector<tagRECT>{{0, 0, 10, 2}, {0, 2, 2, 5}, {5, 2, 10, 5}, {0, 5, 10, 10}}));
    EXPECT_EQ(Subtract(a, {5, 0, 10, 10}), (std::vector<tagRECT>{{0, 0, 5, 10}}));
    EXPECT_EQ(Subtract(a, {0, 0, 10, 10}), (std::vector<tagRECT>{}));
    // Sharing the edge x = 10 is no overlap, so a comes back whole.
    EXPECT_EQ(Subtract(a, {10, 0, 20, 10}), (std::vector<tagRECT>{a}));
    EXPECT_EQ(Subtract(a, {3, 3, 3, 8}), (std::vector<tagRECT>{a}));  // empty b
    // b sticking out above: no band of negative height comes back.
    EXPECT_EQ(Subtract(a, {5, -5, 15, 5}), (std::vector<tagRECT>{{0, 0, 5, 5}, {0, 5, 10, 10}}));
}

TEST(Rectangle, SubtractNullArguments)
{
    tagRECT a{0, 0, 10, 10}, b{2, 2, 5, 5}, empty{1, 1, 1, 5}, out[4];
    EXPECT_EQ(Rectangle_Subtract(nullptr, &b, out), -1);
    // An empty first rectangle is answered with 0 before the other pointers matter.
    EXPECT_EQ(Rectangle_Subtract(&empty, nullptr, nullptr), 0);
    EXPECT_EQ(Rectangle_Subtract(&a, nullptr, out), -1);
    EXPECT_EQ(Rectangle_Subtract(&a, &b, nullptr), -1);
    tagRECT far{20, 20, 30, 30};
    // Nothing is cut away, but a itself would have to be written to out, so a null out is an error
    // here.
    EXPECT_EQ(Rectangle_Subtract(&a, &far, nullptr), -1);
    EXPECT_EQ(Rectangle_Subtract(&b, &a, nullptr), 0);  // covered: out not needed
}

TEST(Rectangle, Consolidate)
{
    tagRECT out{};
    tagRECT a{0, 0, 10, 10}, b{20, 20, 30, 30}, empty{5, 5, 5, 9};
    // 1 means that both rectangles had area and out is their bounding box. With one of them empty
    // the result is 0, yet out still receives the other.
    EXPECT_EQ(Rectangle_Consolidate(&out, &a, &b), 1);
    EXPECT_EQ(out, (tagRECT{0, 0, 30, 30}));
    EXPECT_EQ(Rectangle_Consolidate(&out, &empty, &b), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(Rectangle_Consolidate(&out, &a, &empty), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(Rectangle_Consolidate(nullptr, &a, &b), -1);
}

TEST(Rectangle, SmartConsolidate)
{
    struct Case { tagRECT a, b; int result; tagRECT out; };
    // No case produces these values, so finding them afterwards proves that out was not written.
    const tagRECT untouched{-1, -1, -1, -1};
    // The result decides whether to merge, not out. The overlapping pair gets its bounding box
    // written but returns 0: the box has an area of 225, while the two cover only 175. Neighbours
    // with equal edges, or one rectangle inside the other, fill their box exactly and return 1.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 1, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {0, 10, 10, 30}, 1, {0, 0, 10, 30}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, 0, untouched},
        {{0, 0, 10, 10}, {10, 0, 20, 11}, 0, untouched},  // edges of unequal extent
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 0, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {2, 2, 8, 8}, 1, {0, 0, 10, 10}},
    };
    for (const Case &c : cases) {
        tagRECT out = untouched;
        EXPECT_EQ(Rectangle_SmartConsolidate(&out, &c.a, &c.b), c.result) << c.a << c.b;
        EXPECT_EQ(out, c.out) << c.a << c.b;
    }
}

TEST(Rectangle, Erasers)
{
    struct Case { long dx, dy; tagRECT first, second; };
    const long x = 100, y = 200;
    // The position 100, 200 is the new one and the old one is that minus dx, dy. For 2, -4 the old
    // place is 98, 204 to 162, 268: the first eraser takes the strip 98 to 100, and the second
    // takes rows 264 to 268 from column 100 on, so they do not overlap. A move along one axis
    // leaves one eraser without area.
    const Case cases[] = {
        {3, 0, {97, 200, 100, 264}, {100, 264, 161, 264}},
        {-3, 0, {164, 200, 167, 264}, {103, 264, 164, 264}},
        {0, 4, {164, 196, 164, 260}, {100, 196, 164, 200}},
        {2, -4, {98, 204, 100, 268}, {100, 264, 162, 268}},
        {64, 0, {36, 200, 100, 264}, {0, 0, 0, 0}},  // no overlap: the whole old place
    };
    for (const Case &c : cases) {
        tagRECT first, second;
        EXPECT_EQ(Rectangle_GetErasers(&first, &second, x, y, c.dx, c.dy, 64, 64), 1);
        EXPECT_EQ(first, c.first) << c.dx << "," << c.dy;
        EXPECT_EQ(second, c.second) << c.dx << "," << c.dy;
    }
}

std::vector<tagRECT> Entries(const ovu_DirtyList &list)
{
    std::vector<tagRECT> out;
    for (auto *link = list.GetHead(); link; link = link->next)
        out.push_back(*link->element);
    return out;
}

TEST(DirtyList, AddIgnoresEmptyAndRejectsNull)
{
    ovu_DirtyList list;
    EXPECT_EQ(list.AddRect(0, 0, 10, 10), OVU_ERRCODE_SUCCESS);
    // An empty rectangle counts as success although nothing is stored; a null pointer is an error.
    EXPECT_EQ(list.AddRect(5, 5, 5, 10), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(list.AddRect(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(Entries(list), (std::vector<tagRECT>{{0, 0, 10, 10}}));
}

TEST(DirtyList, SubtractCutsRemovesAndKeepsOrder)
{
    ovu_DirtyList list;
    list.AddRect(0, 0, 10, 10);
    list.AddRect(2, 2, 4, 4);
    list.AddRect(50, 50, 60, 60);
    // The first entry is replaced in its place by its four pieces, the second lies wholly inside
    // the cut and vanishes, and the third is untouched.
    EXPECT_EQ(list.SubtractRect(2, 2, 5, 5), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(Entries(list), (std::vector<tagRECT>{
                                 {0, 0, 10, 2}, {0, 2, 2, 5}, {5, 2, 10, 5}, {0, 5, 10, 10}, {50, 50, 60, 60}}));
    // Removing a covered entry alone does not count as a cut.
    EXPECT_EQ(list.SubtractRect(45, 45, 65, 65), OVU_ERRCODE_UNHANDLED);
    // The entry at 50, 50 did go, leaving four of five, so the returned code does not tell whether
    // the list changed.
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.SubtractRect(nullptr), OVU_ERRCODE_UNHANDLED);
    EXPECT_EQ(list.SubtractRect(1, 1, 1, 9), OVU_ERRCODE_UNHANDLED);
}

TEST(DirtyList, MinimizeMergesWorthwhilePairs)
{
    ovu_DirtyList list;
    list.AddRect(0, 0, 10, 10);
    list.AddRect(100, 100, 110, 110);
    // Merges with the first entry although an unrelated one lies between them, and the merged
    // rectangle takes the first one's place.
    list.AddRect(10, 0, 20, 10);
    EXPECT_EQ(list.Minimize(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Entries(list), (std::vector<tagRECT>{{0, 0, 20, 10}, {100, 100, 110, 110}}));
}

TEST(DirtyList, FlushReusesPoolAndObjectsAreCounted)
{
    // Compared with the count at the start, not with zero, since other counted objects may be
    // alive.
    const int32_t before = ovu_Base::m_baseRefCount;
    ovu_DirtyList *list = new ovu_DirtyList;
    for (int i = 0; i < 30; ++i)
        list->AddRect(i, 0, i + 1, 1);
    list->Flush();
    EXPECT_EQ(list->GetCount(), 0u);
    list->AddRect(0, 0, 1, 1);
    delete list;
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

}  // namespace
