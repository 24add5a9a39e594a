// CInputSystem: the simulation's input, a list of physical controls and a
// list of the 87 game bindings, sampled once per frame before the world's
// frame. The one instance is gInputSystem, made by createGameControls at
// start-up right after the video device and released by
// destroyGameControls at shutdown; it owns the controls and the bindings.
// Main thread only.
// Bodies filled by the cockpit subsystem; until then no control is pressed and no bindings file is read.
#pragma once

#include <vector>

#include "cockpit/input_binding.h"

class CInputSystem : public Ref_Class {
public:
    CInputSystem();
    ~CInputSystem() override;

    // Hands each queued key-down event to the special keys and the game's
    // keys, reads the devices and updates every binding.
    void update();
    // The first control whose name equals `name`, any case; null if none.
    CInputControl *findControl(const char *name);
    // The first control whose name contains `pattern` and whose type is `type`.
    CInputControl *findControl(const char *pattern, int type);
    // The first binding named `name`, any case; null if none.
    CInputBinding *findBinding(const char *name);
    // A new binding at the head of the list (the list owns it).
    CInputBinding *createBinding(const char *name, int kind);
    CInputBinding *createSignedBinding(const char *name, int kind, bool positive);
    void enableControls() { enabled = true; }
    // Every binding reads 0 until enabled again.
    void disableControls();
    bool controlsEnabled() const { return enabled; }
    // True when the bindings file was read.
    bool loadBindings(bool);

    void setAltKey(CInputBinding *b) { altKey = b; }
    void setCtrlKey(CInputBinding *b) { ctrlKey = b; }
    void setShiftKey(CInputBinding *b) { shiftKey = b; }
    CInputBinding *getAltKey() { return altKey; }
    CInputBinding *getCtrlKey() { return ctrlKey; }
    CInputBinding *getShiftKey() { return shiftKey; }
    int getBindingCount() const { return static_cast<int>(bindings.size()); }

private:
    std::vector<CInputBinding *> bindings;   // head first: the reverse of creation
    std::vector<CInputControl *> controls;
    bool enabled;
    CInputBinding *altKey, *ctrlKey, *shiftKey;
};

extern CInputSystem *gInputSystem;

// The mouse pointer (pixels) and its left and right buttons, for the
// cockpit screens that work with the pointer; written by the frame's update.
extern int Global_Sys_MouseX, Global_Sys_MouseY;
extern bool Global_Sys_MouseL, Global_Sys_MouseR;

// The number of game bindings.
constexpr int GAME_BINDING_COUNT = 87;

// Makes gInputSystem with its 87 bindings and loads the bindings file;
// true when the file was read (start-up ignores it).
bool createGameControls();
// Releases gInputSystem. The binding globals keep their old values.
void destroyGameControls();
