/*
 * Checks that each uninstall stub reports itself on standard error, in call order.
 */
#include "installer/uninstall.h"

#include <gtest/gtest.h>

#include <string>

TEST(Uninstall, StubsAnnounceThemselves)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(uninstall_open(), 0);
    EXPECT_EQ(uninstall_append(), 0);
    const int written = uninstall_close();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text,
              "vesk-win32: uninstall_open stubbed at ../installer/stubs:8\n"
              "vesk-win32: uninstall_append stubbed at ../installer/stubs:14\n"
              "vesk-win32: uninstall_close stubbed at ../installer/stubs:20\n");
    // The close stub answers the number of characters in its own message, newline included, while
    // the other two answer zero.
    EXPECT_EQ(written, static_cast<int>(std::string("vesk-win32: uninstall_close stubbed at ../installer/stubs:20\n").size()));
}
