// Test main for programs that draw with OpenGL: they need an X display (CTest
// gives each run a virtual one of its own through own_display.sh). SDL is held
// to its X11 driver: a refused connection must fail (and be retried), not fall
// back to a terminal driver without OpenGL. Sound stays silent.
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/float_environment.h"

namespace {

// Mesa unloads its software driver when SDL closes the display; blocks the
// driver keeps until exit would then be reported by the leak checker with
// no module to match the suppressions against. Keeping the driver mapped
// lets "leak:swrast_dri.so" apply.
void Keep_GL_Driver_Loaded()
{
    const char *dir = getenv("LIBGL_DRIVERS_PATH");
    std::string path = std::string(dir && *dir ? dir : "/usr/lib/x86_64-linux-gnu/dri") + "/swrast_dri.so";
    dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // llvmpipe's rasteriser threads can still be winding down when the leak
    // checker stops the world at exit, which crashes its tracer; drawing on
    // the calling thread keeps the runs steady (and the pixels the same).
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    Keep_GL_Driver_Loaded();
    ::testing::InitGoogleTest(&argc, argv);
    Default_Float_Environment::Install();
    return RUN_ALL_TESTS();
}
