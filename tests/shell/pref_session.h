// A preference directory of the test's own: HOME points at a fresh folder
// while the object lives, so every file the shell saves lands there.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"
#include "util/vesk_paths.h"

class Pref_Session {
public:
    Pref_Session()
    {
        const char *home = getenv("HOME");
        saved_ = home ? home : "";
        setenv("HOME", home_.path().c_str(), 1);
        vesk_setgamename("mt7");
        vesk_initpaths("/bin/sh");
    }
    ~Pref_Session()
    {
        setenv("HOME", saved_.c_str(), 1);
        vesk_initpaths("/bin/sh");
    }
    Pref_Session(const Pref_Session &) = delete;
    Pref_Session &operator=(const Pref_Session &) = delete;

    std::string File(const std::string &name) const { return std::string(vesk_getprefpath()) + "/" + name; }

private:
    Temp_Dir home_;
    std::string saved_;
};
