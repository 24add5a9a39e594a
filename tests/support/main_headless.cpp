// Test main for programs that need no display: SDL's dummy drivers and
// OpenAL's null backend, whatever the caller's environment holds.
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/float_environment.h"

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ::testing::InitGoogleTest(&argc, argv);
    Default_Float_Environment::Install();
    return RUN_ALL_TESTS();
}
