/*
 * Checks the names given to key numbers, the gaps that have none, and that two millisecond clocks
 * agree.
 */
#include "host/sdl_keynames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/win32_time.h"

namespace {

TEST(SdlKeyNames, NamesTheKeysAndNothingElse)
{
    struct Case {
        int key;
        const char *name;
    } cases[] = {{8, "Backspace"}, {27, "Escape"}, {32, "Space"}, {48, "0"},   {97, "A"},
                 {122, "Z"},       {160, "World 0"}, {255, "World 95"}, {256, "Num 0"},
                 {271, "Num Enter"}, {273, "Up"}, {282, "F1"}, {293, "F12"}, {296, "F15"},
                 {304, "Left Shift"}, {322, "Undo"}};
    for (const Case &c : cases)
        EXPECT_STREQ(sdl_GetDirectXKeyName(c.key), c.name) << c.key;
    // Most of these lie just outside a named range, such as 159 before "World 0" and 297 after
    // "F15".
    for (int key : {-1, 0, 1, 7, 128, 159, 297, 299, 323, 100000})
        EXPECT_EQ(sdl_GetDirectXKeyName(key), nullptr) << key;
}

TEST(SdlKeyNames, EveryNameIsUniqueAndStable)
{
    std::set<std::string> seen;
    for (int key = 0; key < 400; ++key) {
        const char *name = sdl_GetDirectXKeyName(key);
        if (!name)
            continue;
        EXPECT_TRUE(seen.insert(name).second) << name;
        // Compares the pointers, not the text, so a name must stay at one address between calls.
        EXPECT_EQ(name, sdl_GetDirectXKeyName(key));
    }
}

TEST(Win32Time, TickCountFollowsTheMillisecondClock)
{
    DWORD a = GetTickCount();
    DWORD b = timeGetTime();
    DWORD c = GetTickCount();
    // The difference is unsigned, so a clock running slightly behind the other would give a huge
    // number and fail.
    EXPECT_LE(b - a, 1000u);
    EXPECT_LE(c - b, 1000u);
}

}  // namespace
