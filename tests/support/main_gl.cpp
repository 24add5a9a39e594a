// Test main for programs that draw with OpenGL: they need the display that
// xvfb-run provides, so SDL's video driver is left to find it; sound stays
// silent.
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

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
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    Keep_GL_Driver_Loaded();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
