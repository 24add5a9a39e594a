// CConfiguration: what the simulation is told before a mission starts (the
// configuration file, the shell's hand-over block, the command line). The
// one instance is Global_Config, null until the start-up makes it. So far
// it holds the two settings the animation managers read. Main thread
// writes it at start-up; any thread reads it afterwards.
#pragma once

#include "util/metaclass.h"

class CConfiguration : public CMetaClass {
public:
    CConfiguration();
    ~CConfiguration() override;

    // A network game (the hand-over block or the multiplayer option).
    bool IsMultiPlayer() const { return multiplayer; }
    void SetMultiPlayer(bool on) { multiplayer = on; }
    // The directory of object files ("Objects" of the path block); null
    // when the configuration gives none.
    char *GetObjectsPath() const { return objectsPath; }
    void SetObjectsPath(const char *path);

private:
    bool multiplayer;
    char *objectsPath;
};

extern CConfiguration *Global_Config;
