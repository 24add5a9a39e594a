// The game controls as the runtime starts them: the 87 bindings under their
// file names and globals, all idle, and the queued presses taken off SDL's
// queue each frame while other events stay for the main loop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>

#include "cockpit/input_system.h"
#include "gameobjs/world/special_keys.h"

namespace {

// Checks the game's control bindings and two device helpers against a real SDL 1.2 event queue.
// Each fixture test starts with SDL video up and a new set of controls, reached through
// gInputSystem and the gamectrl globals, and both are taken down afterwards. Pushed events go
// through SDL's queue to gInputSystem->update(), and the test then looks at what is left there.
// The helper tests at the end use no fixture and call their functions directly.
class InputSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL 1.2 runs its event queue with the video subsystem, so Push_Key depends on this. A
        // failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EXPECT_FALSE(createGameControls());   // no bindings file is read
    }
    void TearDown() override
    {
        // Also runs after the test that has already destroyed the controls, so a second call in a
        // row must do no harm.
        destroyGameControls();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void Push_Key(int sym)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = static_cast<SDLKey>(sym);
        SDL_PushEvent(&e);
    }
};

TEST_F(InputSystemTest, EightySevenBindingsUnderTheirNamesAndGlobals)
{
    ASSERT_NE(gInputSystem, nullptr);
    EXPECT_EQ(gInputSystem->getBindingCount(), GAME_BINDING_COUNT);
    struct Case {
        const char *name;
        CInputBinding *global;
        int kind;
    };
    const Case cases[] = {
        {"forward", gamectrlForward, BINDING_AXIS},       {"Weapon Fire", gamectrlWeaponFire, BINDING_HOLD},
        {"Tactical Map", gameTacticalMap, BINDING_PRESS}, {"USER TAUNT 8", gamectrlUserTaunt8, BINDING_PRESS},
        {"Save Game", gamectrlSave, BINDING_PRESS},       {"1/3 Throttle", gamectrlOneThirdThrottle, BINDING_PRESS},
    };
    for (const Case &c : cases) {
        // A failed lookup and an unset global are both null and would compare equal here; the null
        // check below rules that out.
        EXPECT_EQ(gInputSystem->findBinding(c.name), c.global) << c.name;
        ASSERT_NE(c.global, nullptr) << c.name;
        EXPECT_EQ(c.global->getType(), c.kind) << c.name;
        EXPECT_EQ(c.global->getControlType(), 0) << c.name;   // unbound
    }
    EXPECT_EQ(gInputSystem->findBinding("Nonexistent"), nullptr);
    EXPECT_EQ(gInputSystem->getCtrlKey(), gamectrlCtrl);
    EXPECT_EQ(gInputSystem->getShiftKey(), gamectrlShift);
    // Eight distinct taunts.
    std::set<CInputBinding *> taunts = {gamectrlUserTaunt1, gamectrlUserTaunt2, gamectrlUserTaunt3, gamectrlUserTaunt4,
                                        gamectrlUserTaunt5, gamectrlUserTaunt6, gamectrlUserTaunt7, gamectrlUserTaunt8};
    // Two globals sharing one binding would collapse in the set and give 7.
    EXPECT_EQ(taunts.size(), 8u);
    EXPECT_STREQ(gamectrlUserTaunt3->getName(), "User Taunt 3");
}

TEST_F(InputSystemTest, DestroyingTheControlsClearsTheirGlobals)
{
    ASSERT_NE(gamectrlForward, nullptr);
    destroyGameControls();
    EXPECT_EQ(gInputSystem, nullptr);
    // The list copies the pointers when the loop starts, after the destroy, so it sees what that
    // call left in the globals.
    for (CInputBinding *global : {gamectrlForward, gamectrlSteerLeft, gamectrlWeaponFire, gamectrlAlt, gamectrlSave})
        EXPECT_EQ(global, nullptr);
}

TEST_F(InputSystemTest, QueuedPressesAreTakenAndNothingReadsAsPressed)
{
    Push_Key(PRINT_SCREEN_KEY);
    Push_Key(SDLK_w);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);

    gInputSystem->update();

    SDL_Event left[8];
    // Peeking copies events without removing them. The array has room for all four pushed, so a
    // press that update() left behind would raise the count above 1.
    const int n = SDL_PeepEvents(left, 8, SDL_PEEKEVENT, SDL_ALLEVENTS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(left[0].type, SDL_USEREVENT);
    for (CInputBinding *b : {gamectrlForward, gamectrlWeaponFire, gamectrlSave, gamectrlAlt})
        EXPECT_FALSE(Control_Pressed(b)) << b->getName();
}

TEST_F(InputSystemTest, DisabledControlsReadZeroUntilEnabled)
{
    // Set before disabling, so the 0 read below can't come from an idle binding.
    gamectrlWeaponFire->setValue(1);
    gInputSystem->disableControls();
    EXPECT_FALSE(gInputSystem->controlsEnabled());
    EXPECT_EQ(gamectrlWeaponFire->getValue(), 0);
    gInputSystem->enableControls();
    EXPECT_TRUE(gInputSystem->controlsEnabled());
}

// The device helpers nothing in the game calls yet: a module's folder and a
// 32-bit device property.
TEST(InputDeviceHelpers, ModuleFolderKeepsItsLastSeparator)
{
    EXPECT_EQ(GetModulePathName(nullptr, nullptr, 16), 0u);

    char windows[64] = "C:\\games\\mt7\\mt7.exe";
    // With a null module the path is the buffer's own text, cut in place. "C:\" is 3 characters,
    // "games\" 6 and "mt7\" 4: 13, without the terminating null.
    EXPECT_EQ(GetModulePathName(nullptr, windows, sizeof windows), 13u);
    EXPECT_STREQ(windows, "C:\\games\\mt7\\");
    char bare[16] = "mt7";
    EXPECT_EQ(GetModulePathName(nullptr, bare, sizeof bare), 3u) << "no folder: the text stays";

    // RTLD_NOLOAD gives a handle only if the library is already in the process. It still counts as
    // a reference, which the dlclose below returns.
    void *sdl = dlopen("libSDL-1.2.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(sdl, nullptr) << "the test links SDL";
    char file[512], folder[512];
    ASSERT_GT(GetModuleFileName(sdl, file, sizeof file), 0u);
    const DWORD length = GetModulePathName(sdl, folder, sizeof folder);
    dlclose(sdl);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(folder[length - 1], '/');
    // The folder must be a prefix of the full file name, so its length is also the offset where
    // the bare file name begins.
    EXPECT_EQ(strncmp(file, folder, length), 0) << file;
    EXPECT_NE(strstr(file + length, "libSDL"), nullptr) << file;
}

TEST(InputDeviceHelpers, DwordPropertyReachesTheDeviceAsOneRecord)
{
    EXPECT_EQ(SetDIDwordProperty(nullptr, 1, 0, 0, 5), DIERR_INVALIDPARAM);
    DIRECTINPUTDEVICE device;
    EXPECT_EQ(SetDIDwordProperty(&device, 1, 0, 0, 5), DIERR_UNSUPPORTED) << "SDL 1.2 sets no device property";
    // The header's four 32-bit fields take 16 bytes, so a header size of 12 is wrong although 20
    // fits a record with one DWORD. The error must differ from the "unsupported" that a
    // well-formed record gets.
    DIPROPHEADER bad{20, 12, 0, 0};
    EXPECT_EQ(device.SetProperty(1, &bad), DIERR_INVALIDPARAM);
}

}   // namespace
