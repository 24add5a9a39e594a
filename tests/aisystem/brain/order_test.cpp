#include <gtest/gtest.h>

#include <cstdint>

#include "aisystem/brain/order.h"

namespace {

// The builders' flag words reach the executors whole: the spawner's
// commanded bit, the squads' may-cheat bit and the frame bit lie above the
// low byte.
TEST(Order, TheFlagWordIsKeptWhole)
{
    const uint32_t words[] = {
        0x0200,   // the spawner's move to a node
        0x4209,   // a squad move
        0x8008,   // a tactic's frame-given space move
        0xFFFFFFFF,
    };
    for (uint32_t flags : words) {
        COrder *order = new COrder(ORDER_MOVETO, flags, nullptr, nullptr, nullptr);
        EXPECT_EQ(order->flags, flags);
        order->Release();
    }
    EXPECT_EQ(ORDER_FLAG_COMMANDED, 0x0200u);
    EXPECT_EQ(ORDER_FLAG_MAY_CHEAT, 0x4000u);
}

// A parameter slot carries a whole goal frame.
TEST(Order, AFrameParameterIsCopiedWhole)
{
    order_param_union goal;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            goal.frame.m[r][c] = r * 3 + c + 1;
    goal.frame.p[0] = 10;
    goal.frame.p[1] = 11;
    goal.frame.p[2] = 12;
    COrder *order = new COrder(ORDER_SPACE_MOVETO, ORDER_FLAG_FRAME, &goal, nullptr, nullptr);
    EXPECT_EQ(order->params[0].frame.m[2][2], 9);
    EXPECT_EQ(order->params[0].frame.p[2], 12);
    order->Release();
}

} // namespace
