#include "common/core/ovu_action.h"
#include "common/core/ovu_animate.h"
#include "common/core/ovu_uniqueid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    double t;
    int32_t x, y;
};

void ExpectCurve(const tagPOINT *points, int count, std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        tagPOINT out{-99, -99};
        ovu_Animate::Hermite(&out, c.t, points, count);
        EXPECT_EQ(out.x, c.x) << "t=" << c.t;
        EXPECT_EQ(out.y, c.y) << "t=" << c.t;
    }
}

TEST(OvuAnimate, TwoPointsEaseIn)
{
    const tagPOINT points[] = {{0, 0}, {100, 200}};
    ExpectCurve(points, 2, {{0.0, 0, 0}, {0.5, 13, 25}, {1.0, 100, 200}});
}

TEST(OvuAnimate, ThreePointsPassThroughEveryPoint)
{
    const tagPOINT points[] = {{0, 0}, {10, 10}, {20, 0}};
    // Between points: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125 at u = 0.5,
    // with tangents (10,10) and (10,0): x = 5 + 1.25 - 1.25 = 5, y = 5 + 1.25.
    ExpectCurve(points, 3, {{0.0, 0, 0}, {1.0, 10, 10}, {2.0, 20, 0}, {0.5, 5, 6}});
}

TEST(OvuAnimate, FourPointsUseCentredTangentsInside)
{
    const tagPOINT points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    // Evenly spaced points on a line stay on it, at the even spacing.
    ExpectCurve(points, 4, {{1.5, 15, 0}, {2.5, 25, 0}, {3.0, 30, 0}});
}

TEST(OvuAnimate, ParameterOutsideTheCurveIsHeldToItsEnds)
{
    const tagPOINT points[] = {{0, 0}, {10, 10}, {20, 0}};
    ExpectCurve(points, 3, {{-1.0, 0, 0}, {7.0, 20, 0}, {NAN, 0, 0}});
    const tagPOINT one[] = {{4, 5}};
    ExpectCurve(one, 1, {{0.3, 4, 5}});
    tagPOINT out{1, 2};
    ovu_Animate::Hermite(&out, 0.5, points, 0);
    ovu_Animate::Hermite(&out, 0.5, nullptr, 3);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
}

TEST(OvuUniqueId, CountsDownFromTheTop)
{
    // Ids count down from the top of the range, whichever test asks first.
    const uint32_t first = ovu_UniqueId();
    const uint32_t second = ovu_UniqueId();
    EXPECT_EQ(second, first - 1);
    EXPECT_GE(first, 0xFFF00000u);   // far above any id a layout names
}

TEST(OvuAction, BaseDoesNothingAndIsCounted)
{
    const int32_t before = ovu_Base::m_baseRefCount;
    ovu_Action *action = new ovu_Action;
    action->Execute(nullptr, 0, 0);
    delete action;
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

}  // namespace
