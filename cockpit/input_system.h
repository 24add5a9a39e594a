// CInputSystem: the simulation's input, a list of physical controls and a
// list of the 87 game bindings, sampled once per frame before the world's
// frame. The one instance is gInputSystem, made by createGameControls at
// start-up right after the video device and released by
// destroyGameControls at shutdown; it owns the controls and the bindings.
// Main thread only.
#pragma once

#include <cstddef>

#include "cockpit/input_binding.h"
#include "host/win32_module.h"

class CInputSystem : public Ref_Class {
public:
    CInputSystem();
    ~CInputSystem() override;

    // Hands each queued key-down event to the special keys and the game's
    // keys, reads the devices and updates every binding.
    void update();
    // A new control at the head of the list (the list owns it).
    CInputControl *createControl(const char *name, int type, int code, CMyJoyStick *device = nullptr);
    // The first control whose name equals `name`, any case; null if none.
    CInputControl *findControl(const char *name);
    // The first control whose name contains `pattern` and whose type is `type`.
    CInputControl *findControl(const char *pattern, int type);
    // The first binding, or member of its chain, named `name`, any case;
    // null if none.
    CInputBinding *findBinding(const char *name);
    // A new binding at the head of the list (the list owns it).
    CInputBinding *createBinding(const char *name, int kind);
    CInputBinding *createSignedBinding(const char *name, int kind, bool positive);
    // A chain of two axis bindings (kind BINDING_AXIS only) or of four hat
    // bindings (BINDING_HAT_HOLD only); the first joins the list. Null for
    // another kind.
    CInputBinding *createBinding(const char *name1, const char *name2, int kind);
    CInputBinding *createBinding(const char *name1, const char *name2, const char *name3, const char *name4, int kind);
    // Every binding whose first control is `control` and which has no
    // modifier is silenced while a modifier is held.
    void SetBindingStandAlone(CInputControl *control);
    // The bindings act again; a key still down at this moment (the Enter
    // that sent a chat line) counts as held, not as a new press.
    void enableControls();
    // Every binding reads 0 until enabled again.
    void disableControls();
    bool controlsEnabled() const { return enabled; }
    // Reads bindings.def from the preference directory; true when the file
    // was read.
    bool loadBindings(bool);
    // Applies the lines of a bindings file held in memory (any bytes; the
    // text ends at the first zero byte or at `length`). Always true.
    bool loadBindingsText(const char *bytes, size_t length);
    // Dumps the bound bindings to "bindings.usr" and the controls to
    // "controls.usr" in the current directory; false when the file cannot
    // be made.
    bool saveBindings();
    bool saveControls();

    void setAltKey(CInputBinding *b) { altKey = b; }
    void setCtrlKey(CInputBinding *b) { ctrlKey = b; }
    void setShiftKey(CInputBinding *b) { shiftKey = b; }
    CInputBinding *getAltKey() { return altKey; }
    CInputBinding *getCtrlKey() { return ctrlKey; }
    CInputBinding *getShiftKey() { return shiftKey; }
    int getBindingCount() const { return bindings.getCount(); }
    int getControlCount() const { return controls.getCount(); }
    // The lists, head first: the reverse of creation.
    CInputBinding *getFirstBinding() const { return bindings.getHead(); }
    CInputControl *getFirstControl() const { return controls.getHead(); }

private:
    void Create_Keyboard_Controls();
    void Create_Mouse_Controls();
    void Open_Joysticks();
    void Create_Joystick_Controls(int slot);
    void Read_Devices();
    void Take_Queued_Presses();

    // Both lists insert at the head. The bindings are declared last so that
    // they go first: they hold references on the controls.
    clsDLList<CInputControl> controls;
    clsDLList<CInputBinding> bindings;
    bool enabled;
    CInputBinding *altKey, *ctrlKey, *shiftKey;
};

extern CInputSystem *gInputSystem;

// The mouse pointer (pixels) and its left and right buttons, for the
// cockpit screens that work with the pointer; written by the frame's update.
extern int Global_Sys_MouseX, Global_Sys_MouseY;
extern bool Global_Sys_MouseL, Global_Sys_MouseR;

// Where the bindings file lives: "<preference directory>/bindings.def".
void GetDefaultBindingsPathFileName(char *buffer, size_t size);

// Force feedback: the joysticks SDL gives us have none, so effects are
// neither made nor played.
void CreateFFEffects(CMyJoyStick *joystick);
void StartFFEffect(void *effect);
void StopFFEffect(void *effect);

// The folder of a module's file (null module: the buffer's own text),
// the last '/' or '\\' kept; answers the folder's length, 0 for no buffer.
DWORD GetModulePathName(HMODULE module, char *buffer, DWORD size);

// Sets a 32-bit property of an input device (a 20-byte record: the 16-byte
// header, then the value); answers what the device says.
HRESULT SetDIDwordProperty(DIRECTINPUTDEVICE *device, uintptr_t property, DWORD object, DWORD how, DWORD value);

// The number of game bindings.
constexpr int GAME_BINDING_COUNT = 87;

// Makes gInputSystem with its 87 bindings and loads the bindings file;
// true when the file was read (start-up ignores it).
bool createGameControls();
// Releases gInputSystem. The binding globals keep their old values.
void destroyGameControls();

// --- Synthetic input ---------------------------------------------------------
// Keys and mouse buttons held, and a mouse motion, that a development event
// file (gameobjs/world/event_script.h) adds to what the devices report, so
// that a scripted run holds a key over frames as a player does. A key code
// below KEYBOARD_STATE_SIZE (CONTROL_KEY) or a mouse state offset from
// MOUSE_BUTTON_OFFSET below MOUSE_STATE_SIZE (CONTROL_MOUSE_BUTTON); any
// other is ignored. The motion is added once, to the next reading.
void Synthetic_Input_Hold(int type, int code, bool down);
void Synthetic_Input_Motion(int dx, int dy);
// Nothing held, no motion (a mission's end).
void Synthetic_Input_Clear();
// --- End of synthetic input --------------------------------------------------
