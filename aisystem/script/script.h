// Mission scripts: a Script_Class is one compiled script (a mission's world
// script, a unit's script) whose state handlers run on signals; a
// Base_Project_Class holds the scripts of a mission, one reference each,
// listed once per name. The world owns the project. Main thread only.
// Bodies filled by the mission-script subsystem; until then no script file is read and no handler runs.
#pragma once

#include <vector>

#include "util/metaclass.h"

// Script states the runtime and the units signal.
enum {
    SCRIPT_STATE_DEATH = 1,
    SCRIPT_STATE_DAMAGE_FIRST = 2,
    SCRIPT_STATE_DAMAGE_LAST = 4,
    SCRIPT_STATE_KILLED_BY_SPAWNER = 10,
    SCRIPT_STATE_COUNT = 64,
};

class Script_Class : public CMetaClass {
public:
    explicit Script_Class(const char *name);
    int Load() override;
    void Initialize_Stack();
    void Link();
    // Starts the handler of state n (below 64) when the script has one.
    virtual void TriggerState(int n);
    void Terminate(bool on) { terminated = on; }
    bool IsTerminated() const { return terminated; }
    void ClearStaticDataSegment();
    void LoadStaticDataSegment(char *block);

    char scriptName[64];   // the world upper-cases it to compare names

private:
    bool terminated;
};

class Base_Project_Class : public CMetaClass {
public:
    explicit Base_Project_Class(const char *name);
    ~Base_Project_Class() override;
    int Load() override;
    // Lists the script (one reference) unless one of that name, compared
    // in capitals, is listed already.
    void Add_Master_Reference(Script_Class *script);
    void LoadGlobalDataSegments(char *block);

    std::vector<Script_Class *> scripts;
    bool linking;
};
