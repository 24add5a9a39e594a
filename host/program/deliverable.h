// One loaded deliverable (sim or shell): its library handle, the start-up
// functions of its own configuration copy, and its entry point.
#pragma once

#include "host/data_transfer.h"

struct Deliverable {
    const char *name = nullptr;
    void *handle = nullptr;
    Deliverable_Entry entry = nullptr;

    void (*setgamename)(const char *) = nullptr;
    void (*registeroption)(const char *, char, const char *) = nullptr;
    int (*parseargs)(int, char **, const char *) = nullptr;
    int (*initpaths)(const char *) = nullptr;
    int (*initconfig)() = nullptr;
    int (*getconfig_bool)(const char *) = nullptr;
    const char *(*getdatapath)() = nullptr;
    const char *(*getprefpath)() = nullptr;
    int (*joystick_initmapping)(const char *) = nullptr;   // optional
};

// Loads lib<name>.so from the program's own directory and binds its
// functions; false (with a message on standard error) when any is missing.
bool Load_Deliverable(Deliverable &d, const char *name, const char *entryName, const char *programDir);

// Runs the configuration start-up on the deliverable's own copy: game name,
// the host's options, the command line, the paths, the profile files and
// the joystick axis map.
void Start_Deliverable(Deliverable &d, int argc, char **argv);
