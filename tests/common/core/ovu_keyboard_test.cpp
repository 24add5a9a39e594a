/*
 * Checks the keyboard's key list and the SDL key table it is filled from. The table is enumerated
 * by group through a callback, and the same names must serve for the list and for key events from
 * SDL's queue. The remaining tests cover copying the key state, acquiring the device and the count
 * of live objects. Only the test that pushes events starts SDL; the others work without it.
 */
#include "common/core/ovu_keyboard.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sdl_keynames.h"

#include "tests/common/key_list.h"

namespace {

// Compares the text, not the pointers. The name must not be null, since it is compared with a
// std::string.
bool Contains(const std::vector<std::string> &names, const char *name)
{
    for (const std::string &n : names)
        if (n == name)
            return true;
    return false;
}

TEST(SdlKeyboard, KeyListStartsWithTheControlKeysAndLeavesOutArrows)
{
    OVU_ERRCODE err = -99;
    ovu_SdlKeyboard keyboard(1, &err);
    ASSERT_EQ(err, 0);
    EXPECT_STREQ(keyboard.GetDeviceDescription(), "Keyboard");
    std::vector<std::string> names = KeyNames(keyboard);
    // An ASSERT, because the loop below indexes the first six names directly.
    ASSERT_GE(names.size(), 6u);
    // The first five are the whole control group; the space is the first key of the printable
    // group that follows it.
    const char *first[] = {sdl_GetDirectXKeyName(SDLK_BACKSPACE), sdl_GetDirectXKeyName(SDLK_TAB),
                           sdl_GetDirectXKeyName(SDLK_RETURN), sdl_GetDirectXKeyName(SDLK_PAUSE),
                           sdl_GetDirectXKeyName(SDLK_ESCAPE), sdl_GetDirectXKeyName(SDLK_SPACE)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(names[i], first[i]);
    for (int f = SDLK_F1; f <= SDLK_F12; ++f)
        EXPECT_TRUE(Contains(names, sdl_GetDirectXKeyName(f))) << f;
    for (int k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_F13, SDLK_WORLD_0, SDLK_HELP,
                  SDLK_RMETA})
        EXPECT_FALSE(Contains(names, sdl_GetDirectXKeyName(k))) << k;
    EXPECT_TRUE(Contains(names, sdl_GetDirectXKeyName(SDLK_LSHIFT)));
}

struct Seen {
    std::vector<int> keys;
};

// Called once for each enumerated key. The cast relies on the caller handing a Seen to
// sdl_EnumerateKeys as its data.
void Collect(SDLKey key, const char *, void *data)
{
    static_cast<Seen *>(data)->keys.push_back(key);
}

TEST(SdlKeyboard, EnumerationFollowsTheGroupTable)
{
    struct Case {
        // The mask names the groups to leave out, so the complement of one group enumerates that
        // group alone. The complement of "none" leaves out everything and gives 0 keys.
        int mask;
        size_t count;
        int first;
        int last;
    } cases[] = {
        {~SDL_KEYGROUP_CONTROL, 5, 8, 27},
        {~SDL_KEYGROUP_PRINTABLE, 1 + 1 + 14 + 1 + 1 + 3 + 27 + 1, 32, 127},
        {~SDL_KEYGROUP_INTERNATIONAL, 96, 160, 255},
        {~SDL_KEYGROUP_KEYPAD, 16, 256, 271},
        {~SDL_KEYGROUP_FUNCTION, 12, 282, 293},
        {~SDL_KEYGROUP_NONE, 0, 0, 0},
        {~SDL_KEYGROUP_MODIFIER, 12, 300, 313},
        {~SDL_KEYGROUP_SYSTEM, 7, 315, 321},
    };
    // The modifier row shows a gap: 300 to 313 spans 14 values but only 12 keys are expected,
    // because the two meta keys are skipped. The international row has none: 160 to 255 is 96
    // keys.
    for (const Case &c : cases) {
        Seen seen;
        sdl_EnumerateKeys(Collect, c.mask, &seen);
        ASSERT_EQ(seen.keys.size(), c.count) << std::hex << ~c.mask;
        // An empty vector has no front or back to read.
        if (c.count) {
            EXPECT_EQ(seen.keys.front(), c.first);
            EXPECT_EQ(seen.keys.back(), c.last);
        }
    }
    Seen modifiers;
    sdl_EnumerateKeys(Collect, ~SDL_KEYGROUP_MODIFIER, &modifiers);
    for (int meta : {SDLK_RMETA, SDLK_LMETA})
        for (int k : modifiers.keys)
            EXPECT_NE(k, meta);
}

TEST(SdlKeyboard, NullNameAddsNothing)
{
    OVU_ERRCODE err = -99;
    ovu_SdlKeyboard keyboard(1, &err);
    // The constructor has already filled the list, so only the difference from this count matters.
    uint32_t before = keyboard.GetKeyList()->GetCount();
    enumKeys(SDLK_UNKNOWN, nullptr, static_cast<ovu_Keyboard *>(&keyboard));
    EXPECT_EQ(keyboard.GetKeyList()->GetCount(), before);
    enumKeys(SDLK_UNKNOWN, "Extra", static_cast<ovu_Keyboard *>(&keyboard));
    EXPECT_EQ(keyboard.GetKeyList()->GetCount(), before + 1);
}

TEST(SdlKeyboard, KeyStateCopiesAndRefusesANullDestination)
{
    OVU_ERRCODE err = -99;
    ovu_SdlKeyboard keyboard(1, &err);
    EXPECT_EQ(keyboard.GetKeyboardState(nullptr), OVU_ERRCODE_BADARGUMENT);
    unsigned char state[256];
    // Filled with a non-zero pattern so that the 256 zeros found afterwards must have been written
    // by the call.
    std::memset(state, 0xAB, sizeof state);
    EXPECT_EQ(keyboard.GetKeyboardState(state), 0);
    for (unsigned char b : state)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(keyboard.GetInput(), 0);
}

TEST(SdlKeyboard, AcquireAndCount)
{
    // Compared with itself later instead of with 0, so other live objects do not disturb the test.
    int32_t before = ovu_Base::m_baseRefCount;
    {
        OVU_ERRCODE err = -99;
        ovu_SdlKeyboard *keyboard = new ovu_SdlKeyboard(1, &err);
        EXPECT_FALSE(keyboard->IsAcquired());
        keyboard->Acquire();
        EXPECT_TRUE(keyboard->IsAcquired());
        keyboard->Unacquire();
        EXPECT_FALSE(keyboard->IsAcquired());
        delete keyboard;
    }
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

// Key presses pushed through SDL's queue are named by the same table as the
// keyboard's key list.
TEST(SdlKeyboard, SyntheticKeyEventsAreNamedLikeTheKeyList)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 16, SDL_SWSURFACE), nullptr);
    SDL_Event drop;
    // Empties the queue of events left by opening the window, so that the loop below starts with
    // the pushed keys.
    while (SDL_PollEvent(&drop)) {
    }
    OVU_ERRCODE err = -99;
    ovu_SdlKeyboard keyboard(1, &err);
    std::vector<std::string> names = KeyNames(keyboard);
    // One key each from the printable, function and modifier groups.
    for (SDLKey key : {SDLK_a, SDLK_F5, SDLK_LCTRL}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    SDL_Event e;
    int seen = 0;
    while (SDL_PollEvent(&e)) {
        if (e.type != SDL_KEYDOWN)
            continue;
        ++seen;
        const char *name = sdl_GetDirectXKeyName(e.key.keysym.sym);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(Contains(names, name)) << name;
    }
    // Without this count the test would pass even if no key event ever came back from the queue.
    EXPECT_EQ(seen, 3);
    SDL_Quit();
}

}  // namespace
