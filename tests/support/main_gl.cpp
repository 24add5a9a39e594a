// Test main for programs that draw with OpenGL: they need the display that
// xvfb-run provides, so SDL's video driver is left to find it; sound stays
// silent.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
