/*
 * Opens a shared library, looks up its functions by name into a Deliverable, then runs the
 * configuration start-up through those pointers. Start_Deliverable calls them without a null test,
 * apart from the joystick one, so it may run only after Load_Deliverable has returned true. main
 * loads both libraries before it starts either.
 */
#include "host/program/deliverable.h"

#include <cstdio>
#include <dlfcn.h>
#include <getopt.h>
#include <string>

namespace {

const char GAME_NAME[] = "mt7";
const char JOYSTICK_MAP[] = "joystick.map";
const char USAGE_TAIL[] =
    "\n  mt7 [options]                 start the front end\n"
    "  mt7 --simonly [options] WORLD  run the simulation on one world file\n";

template <typename F>
bool bind(void *handle, const char *library, const char *symbol, F &out, bool required = true)
{
    out = reinterpret_cast<F>(dlsym(handle, symbol));
    if (!out && required)
        fprintf(stderr, "mt7: %s has no %s\n", library, symbol);
    return out || !required;
}

}  // namespace

bool Load_Deliverable(Deliverable &d, const char *name, const char *entryName, const char *programDir)
{
    d.name = name;
    // The slash in the path makes dlopen open exactly this file instead of searching the system's
    // library directories; a programDir of "." gives ./libsim.so for sim.
    std::string path = std::string(programDir) + "/lib" + name + ".so";
    // Each deliverable keeps its own copy of the foundation library and its
    // state, so their symbols must not be shared.
    d.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!d.handle) {
        fprintf(stderr, "mt7: cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    const char *lib = path.c_str();
    bool ok = bind(d.handle, lib, entryName, d.entry);
    // bind stands before && ok so that it runs even after an earlier failure: one start then names
    // every missing function.
    ok = bind(d.handle, lib, "vesk_setgamename", d.setgamename) && ok;
    ok = bind(d.handle, lib, "vesk_registeroption", d.registeroption) && ok;
    ok = bind(d.handle, lib, "vesk_parseargs", d.parseargs) && ok;
    ok = bind(d.handle, lib, "vesk_initpaths", d.initpaths) && ok;
    ok = bind(d.handle, lib, "vesk_initconfig", d.initconfig) && ok;
    ok = bind(d.handle, lib, "vesk_getconfig_bool", d.getconfig_bool) && ok;
    ok = bind(d.handle, lib, "vesk_getdatapath", d.getdatapath) && ok;
    ok = bind(d.handle, lib, "vesk_getprefpath", d.getprefpath) && ok;
    // The result is dropped because this function may be absent; its pointer is then null, which
    // Start_Deliverable tests.
    bind(d.handle, lib, "Joystick_InitMapping", d.joystick_initmapping, false);
    return ok;
}

void Start_Deliverable(Deliverable &d, int argc, char **argv)
{
    d.setgamename(GAME_NAME);
    d.registeroption("simonly", 'm', "Run the simulation alone on the world file named after the options");
    d.registeroption("notitle", 0, "Start on the main menu without the title movie");
    // Both deliverables parse the same command line with glibc's parser,
    // whose position is global: start it afresh for each.
    optind = 0;
    // main reads optind after the last of these parses to find the world file.
    d.parseargs(argc, argv, USAGE_TAIL);
    d.initpaths(argv[0]);
    d.initconfig();
    if (d.joystick_initmapping) {
        std::string map = std::string(d.getprefpath()) + "/" + JOYSTICK_MAP;
        d.joystick_initmapping(map.c_str());
    }
}
