// The main of a fuzz program: its targets registered themselves; the
// program's time budget comes from the build (MT7_FUZZ_DEFAULT_SECONDS).
#include <cfenv>
#include <cstdlib>

#include "tests/fuzz/fuzz_driver.h"

int main(int argc, char **argv)
{
    // Headless, whatever the caller's environment holds.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    fesetenv(FE_DFL_ENV);
    return Fuzz_Main(argc, argv, MT7_FUZZ_DEFAULT_SECONDS);
}
