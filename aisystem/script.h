// Script_Class: a compiled mission script. Only what the world calls of it
// is here: a state of the script is started by number (the fade's end, the
// death of a unit). Reference counted; main thread only.
#pragma once

#include "util/metaclass.h"

// The states a script may define are numbered below this.
constexpr int SCRIPT_STATE_COUNT = 64;

class Script_Class : public CMetaClass {
public:
    explicit Script_Class(const char *name) : CMetaClass(name) {}
    // Starts the script's handler of `state` when it defines one.
    virtual void TriggerState(int) {}
};
