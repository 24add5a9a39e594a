/*
 * Opens and closes the simulation's video device and checks the outcome through the global
 * oglDevice and SDL's current surface. Config entries go in before Open_Video_Device, because the
 * choice between window and full screen follows from them. The fixture closes the device after
 * each test.
 */
#include "gameobjs/world/sim_video.h"

#include "gameobjs/world/special_keys.h"

#include <gtest/gtest.h>

#include "tests/support/sdl_video_session.h"

namespace {

class SimVideoTest : public Sdl_Video_Session {
protected:
    void TearDown() override
    {
        // Runs a second time after CloseForgetsTheDevice, so closing must cope with oglDevice
        // already null.
        Close_Video_Device();
        Sdl_Video_Session::TearDown();
    }

    bool Full_Screen()
    {
        SDL_Surface *screen = SDL_GetVideoSurface();
        // A missing surface also gives false, so a windowed check needs the device asserted first.
        return screen && (screen->flags & SDL_FULLSCREEN);
    }
};

TEST_F(SimVideoTest, WindowedFlagOpensAWindow)
{
    vesk_insertconfig("windowed", "1");
    Open_Video_Device(800, 600, 16);
    ASSERT_NE(oglDevice, nullptr);
    EXPECT_EQ(oglDevice->getWidth(), 800u);
    EXPECT_EQ(oglDevice->getBpp(), 16u);
    EXPECT_FALSE(Full_Screen());
}

TEST_F(SimVideoTest, WithoutTheWindowedFlagTheScreenIsFull)
{
    Open_Video_Device(640, 480, 32);
    ASSERT_NE(oglDevice, nullptr);
    EXPECT_TRUE(Full_Screen());
}

TEST_F(SimVideoTest, FullscreenFlagWinsOverWindowed)
{
    vesk_insertconfig("windowed", "1");
    vesk_insertconfig("fullscreen", "1");
    Open_Video_Device(640, 480, 32);
    ASSERT_NE(oglDevice, nullptr);
    EXPECT_TRUE(Full_Screen());
}

TEST_F(SimVideoTest, CloseForgetsTheDevice)
{
    vesk_insertconfig("windowed", "1");
    Open_Video_Device(640, 480, 16);
    Close_Video_Device();
    EXPECT_EQ(oglDevice, nullptr);
}

TEST_F(SimVideoTest, PrintScreenKeyWritesTheNextScreenshot)
{
    vesk_insertconfig("windowed", "1");
    Open_Video_Device(640, 480, 32);
    ASSERT_NE(oglDevice, nullptr);
    oglDevice->BlitFill(0, 0, 0);
    oglDevice->swapBuffers();
    SDL_keysym key{};
    key.sym = static_cast<SDLKey>(PRINT_SCREEN_KEY);
    EXPECT_TRUE(HandleSpecialKeys(&key));
    // The second press must take the next number, 001, not overwrite 000.
    EXPECT_TRUE(HandleSpecialKeys(&key));
    std::string dir = std::string(vesk_getprefpath()) + "/";
    // Three bytes per pixel despite the 32-bit mode, plus the 18-byte TGA header: 921618 bytes.
    EXPECT_EQ(Read_File(dir + "mt7-000.tga").size(), 640u * 480u * 3u + 18u);
    EXPECT_EQ(Read_File(dir + "mt7-001.tga").size(), 640u * 480u * 3u + 18u);
}

}  // namespace
