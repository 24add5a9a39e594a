/*
 * An unsupported 24-bit mode must end the process with a failure code and message.
 */
#include "gameobjs/world/sim_video.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(SimVideoDeathTest, ModeOutsideTheTableEndsTheStartUp)
{
    EXPECT_EXIT(Open_Video_Device(640, 480, 24), ::testing::ExitedWithCode(EXIT_FAILURE),
                "unknown resolution mode: -1");
}

}  // namespace
