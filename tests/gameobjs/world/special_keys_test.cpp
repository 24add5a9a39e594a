/*
 * Checks that HandleSpecialKeys claims the print-screen key and leaves the other keys tried, and a
 * null pointer, unclaimed.
 */
#include "gameobjs/world/special_keys.h"

#include <gtest/gtest.h>

#include "gameobjs/world/sim_video.h"

namespace {

SDL_keysym Key(int sym)
{
    // Zeroed, so only sym differs between cases.
    SDL_keysym key{};
    key.sym = static_cast<SDLKey>(sym);
    return key;
}

TEST(SpecialKeysTest, PrintScreenIsTakenEvenWithoutADevice)
{
    ASSERT_EQ(oglDevice, nullptr);
    SDL_keysym key = Key(PRINT_SCREEN_KEY);
    EXPECT_TRUE(HandleSpecialKeys(&key));
}

TEST(SpecialKeysTest, OtherKeysAreLeftToTheGame)
{
    // Both neighbours of PRINT_SCREEN_KEY are tried, so a loose range comparison would fail.
    for (int sym : {int(SDLK_ESCAPE), int(SDLK_p), int(SDLK_F12), PRINT_SCREEN_KEY - 1, PRINT_SCREEN_KEY + 1}) {
        SDL_keysym key = Key(sym);
        EXPECT_FALSE(HandleSpecialKeys(&key)) << sym;
    }
    EXPECT_FALSE(HandleSpecialKeys(nullptr));
}

}  // namespace
