// The screens of the player interface that the frame loop hands whole
// frames to (the tactical map and the pause menu) and the in-game console.
// Only what the world calls of them is here: the base classes draw and do
// nothing, so that a mission runs before the interface is built. Reference
// counted; main thread only.
#pragma once

#include "host/ref_class.h"

class Camera_Class;
class Entity_Class;

class CConsole_Class : public Ref_Class {
public:
    virtual void Simulate(double) {}
    virtual void Submit_Geometry(Camera_Class *) {}
    virtual void SetDimensions(Camera_Class &) {}
};

class CTacticalMap : public Ref_Class {
public:
    // One frame of the map mode: the map is drawn in place of the scene.
    virtual void GameLoop() {}
    bool Shown = false;
};

class CPauseMode : public Ref_Class {
public:
    // One frame of the pause menu over the frozen scene; `unit` is the
    // unit the cameras follow (null when there is none).
    virtual void GameLoop(Entity_Class *) {}
};

extern CConsole_Class *Global_Console;
extern bool GlobalTacticalView;

// The console's typing line: typing is on, characters typed so far, and
// the characters (no terminating zero is written).
constexpr int CONSOLE_LINE_SIZE = 64;
extern bool console_active;
extern int console_index;
extern char console_buffer[CONSOLE_LINE_SIZE];
