// The player's controls: CInputControl is one physical control (a key, a
// mouse button or axis, a joystick button, axis or hat) sampled once per
// frame; CInputBinding is one named game action ("Forward", "Weapon Fire")
// with the controls attached to it, read by game code through the global
// pointers below. The input system (cockpit/input_system.h) owns both in
// its two lists, whose nodes they are: each list holds the creator's
// reference and one of its own on every node. A binding holds one on each
// control it has attached, a control one on the next of its chain; the
// globals hold no reference and are null until the game controls exist, a
// null binding reading as idle. The device state buffers and the joystick
// slots the controls sample are here too: the input system fills them once
// per frame. Main thread only.
#pragma once

#include <cstdint>

#include "util/dllist.h"

struct _SDL_Joystick;
class CInputSystem;

// Control types.
enum {
    CONTROL_KEY = 1,
    CONTROL_MOUSE_BUTTON = 2,
    CONTROL_MOUSE_AXIS = 3,
    CONTROL_JOY_BUTTON = 4,
    CONTROL_JOY_AXIS = 5,
    CONTROL_JOY_HAT = 6,
};

// Binding kinds.
enum {
    BINDING_PRESS = 1,   // one frame of 1 when pressed
    BINDING_HOLD = 2,    // 1 while held
    BINDING_AXIS = 3,    // -1 .. 1
    BINDING_HAT_HOLD = 4,
    BINDING_HAT_PRESS = 5,
};

constexpr int INPUT_NAME_SIZE = 32;

// Device state, refreshed by CInputSystem::update. The mouse block: relative
// X and Y motion (signed 32-bit at bytes 0 and 4), Z (bytes 8-11, always 0),
// then one byte per button: 12 left, 13 middle, 14 right, 15 and 16 the
// fourth and fifth (the wheel).
constexpr int MOUSE_STATE_SIZE = 20;
constexpr int MOUSE_BUTTON_OFFSET = 12;
constexpr int KEYBOARD_STATE_SIZE = 322;
extern uint8_t gMouseState[MOUSE_STATE_SIZE];
extern uint8_t gKeyboardState[KEYBOARD_STATE_SIZE];
// The scale of the mouse axes: one pixel reads -0.005.
extern float gMouseSensitivity;

// The SDL joystick calls the input system makes, as function pointers that
// tests fill with fake devices; SDL's own by default.
struct Input_Joystick_Calls {
    int (*count)();
    const char *(*name)(int index);
    _SDL_Joystick *(*open)(int index);
    int (*buttons)(_SDL_Joystick *joystick);
    int (*axes)(_SDL_Joystick *joystick);
    int (*hats)(_SDL_Joystick *joystick);
    uint8_t (*button)(_SDL_Joystick *joystick, int index);
    int16_t (*axis)(_SDL_Joystick *joystick, int index);
    uint8_t (*hat)(_SDL_Joystick *joystick, int index);
};
extern Input_Joystick_Calls gInputJoystickCalls;
// SDL's own calls, to put back after a test.
extern const Input_Joystick_Calls INPUT_SDL_JOYSTICK_CALLS;

constexpr int JOYSTICK_SLOT_COUNT = 2;
constexpr int JOYSTICK_NAME_SIZE = 260;
constexpr int JOYSTICK_BUTTON_COUNT = 32;

// One joystick slot: the name it looks for and the SDL joystick it opened.
// The input system never closes a joystick it opened.
class CMyJoyStick {
public:
    CMyJoyStick();
    ~CMyJoyStick();

    // Back to no joystick, no name, no buttons.
    void Reset();
    // Copies at most 259 characters; null clears.
    void SetPreferredName(const char *name);
    const char *GetPreferredName() const { return preferredName; }
    // Opens the first joystick no slot holds whose name matches the
    // preferred one (any, when empty); true when a joystick is open.
    bool CreateDevice();
    // Reads every button into the button states.
    void UpdateButtons();
    // Clears the preferred name only.
    void FreeDevice();

    _SDL_Joystick *device;
    int index;   // SDL device index, -1 when none
    int buttons[JOYSTICK_BUTTON_COUNT];
    int buttonCount;

private:
    char preferredName[JOYSTICK_NAME_SIZE];
};

extern CMyJoyStick g_MyJoyStick[JOYSTICK_SLOT_COUNT];

class CInputControl : public clsDNode<CInputControl> {
public:
    CInputControl(const char *name, int type, int code, CMyJoyStick *device = nullptr);
    ~CInputControl() override;

    // Samples the device into the value, the chained controls first.
    void update();
    // The value; with chained controls, the sum limited to -1 .. 1.
    float getValue() const;
    int getType() const { return type; }
    int getCode() const { return code; }
    const char *getName() const { return controlName; }
    CInputControl *getChainNext() { return chainNext; }
    // Appends a control at the end of the chain (one reference). A control
    // that the chain already reaches, or whose own chain reaches back into
    // this one, is refused (false): the chain would loop, and sampling it
    // would never end.
    bool AddControl(CInputControl *next);

private:
    float Sample() const;

    char controlName[INPUT_NAME_SIZE];
    int type;
    int code;
    float value;
    CMyJoyStick *device;
    CInputControl *chainNext;
};

// The hat direction the next hat binding takes: 0 up, 0.25 right, 0.5
// down, 0.75 left; grows by 0.25 with every hat control bound.
extern float Hat;

class CInputBinding : public clsDNode<CInputBinding> {
public:
    explicit CInputBinding(const char *name, int kind = BINDING_HOLD);
    ~CInputBinding() override;

    virtual float getValue() { return value; }
    virtual float getInvertedValue() { return inverted ? -value : value; }
    virtual void setInverted(bool on) { inverted = on; }

    // The frame's step: the attached controls' values become the binding's.
    void update();
    // Attaches a control (the kind adapts to it); null does nothing.
    void bindControl(CInputSystem *system, CInputControl *control);
    void bindControl(CInputSystem *system, const char *controlName);
    // Chains `other` behind this binding (this one owns it).
    void link(CInputBinding *other);
    // Takes what the attached controls read now as already seen: a control
    // held at this moment makes no press until it is let go and pressed again.
    void settle();

    const char *getName() const { return description; }
    const char *getDescription() const { return description; }
    void setValue(float v) { value = v; }
    int getType() const { return kind; }
    bool getBool() { return getValue() > 0.75f; }
    CInputControl *getControl() { return control; }
    // The type of the first attached control, 0 when unbound.
    int getControlType() const { return control ? control->getType() : 0; }
    // The scale of a mouse axis (a hat binding's direction).
    float getSensitivity() const { return sensitivity; }
    void setSensitivity(float s) { sensitivity = s; }
    int getLinkNum() const { return linkNum; }
    void setLinkNum(int n) { linkNum = n; }
    CInputBinding *getLinkNext() { return linkNext; }
    CInputBinding *getLinkPrev() { return linkPrev; }
    // A binding that must be active for this one to act (a modifier).
    void setCombinedBinding(CInputBinding *b) { combined = b; }
    CInputBinding *GetCombined() { return combined; }
    // Silenced while ALT, CTRL or SHIFT is held.
    void SetStandAlone(bool on) { standAlone = on; }
    bool IsStandAlone() const { return standAlone; }

protected:
    CInputControl *control;
    float prevValue;
    float value;
    int kind;
    bool inverted;

private:
    void Attach(CInputControl *c);
    void Set_Idle();

    char description[INPUT_NAME_SIZE];
    CInputBinding *linkNext;   // owned
    CInputBinding *linkPrev;
    int linkNum;
    float sensitivity;
    CInputBinding *combined;
    bool standAlone;
};

// A binding that reports one half of an axis or one sign of a button.
class CSignedInputBinding : public CInputBinding {
public:
    CSignedInputBinding(const char *name, int kind, bool positive) : CInputBinding(name, kind), positive(positive) {}
    float getValue() override;
    float getInvertedValue() override;
    void setInverted(bool on) override;
    bool isPositive() const { return positive; }

private:
    bool positive;
};

// The bindings the simulation reads, one per game action.
extern CInputBinding *gamectrlCtrl, *gamectrlAlt, *gamectrlShift;
extern CInputBinding *gamectrlForward, *gamectrlBackward, *gamectrlSteerLeft, *gamectrlSteerRight;
extern CInputBinding *gamectrlSideStepLeft, *gamectrlSideStepRight, *gamectrlRollLeft, *gamectrlRollRight;
extern CInputBinding *gamectrlIncThrottle, *gamectrlDecThrottle, *gamectrlReverse;
extern CInputBinding *gamectrlOneThirdThrottle, *gamectrlTwoThirdThrottle, *gamectrlFullThrottle, *gamectrlFullStop;
extern CInputBinding *gamectrlCenterTorso, *gamectrlWeaponFire, *gamectrlWeaponCycle;
extern CInputBinding *gamectrlTargetReticleX, *gamectrlTargetReticleY;
extern CInputBinding *gamectrlChangeWeapon, *gamectrlPickUpWeapon, *gamectrlChangeGrenade, *gamectrlThrowGrenade;
extern CInputBinding *gamectrlFireArtilleryStrike, *gamectrlClearArtilleryTarget;
extern CInputBinding *gamectrlTargetCycle, *gamectrlPrevTarget, *gamectrlNearEnemy, *gamectrlTargetFriend;
extern CInputBinding *gamectrlTargetOnOff, *gamectrlDropMarker, *gamectrlLaserTarget, *gamectrlRadarZoom;
extern CInputBinding *gamectrlActiveRadarSystem, *gamectrlImagingSelect, *gameTacticalMap, *gamectrlArtillery;
extern CInputBinding *gamectrlNavPointSelect, *gamectrlGoals, *gamectrlHudOnOff, *gamectrlConsoleOnOff;
extern CInputBinding *gamectrlStatsOnOff, *gamectrlHudColor, *gamectrlECM, *gamectrlJumpJet, *gamectrlJump;
extern CInputBinding *gamectrlCrouch, *gamectrlStandUp, *gamectrlWheels;
extern CInputBinding *gamectrlZoomIn, *gamectrlZoomOut, *gamectrlResetZoom, *gamectrlExternalTrack;
extern CInputBinding *gamectrlCameraLeft, *gamectrlCameraRight, *gamectrlCameraUp, *gamectrlCameraDown;
extern CInputBinding *gamectrlOptions, *gamectrlSnapShoot, *gamectrlPause, *gamectrlAbort;
extern CInputBinding *gamectrlGeneralChat, *gamectrlTeamChat;
extern CInputBinding *gamectrlUserTaunt1, *gamectrlUserTaunt2, *gamectrlUserTaunt3, *gamectrlUserTaunt4;
extern CInputBinding *gamectrlUserTaunt5, *gamectrlUserTaunt6, *gamectrlUserTaunt7, *gamectrlUserTaunt8;
extern CInputBinding *gamectrlCommandingGroup, *gamectrlSquadFireAtWill, *gamectrlSquadRegroup;
extern CInputBinding *gamectrlSquadHoldGround, *gamectrlSquadDefendMyTarget, *gamectrlSquadAttackMyTarget;
extern CInputBinding *gamectrlSquadGotoCheckpoint;
extern CInputBinding *gamectrlHatUp, *gamectrlHatLeft, *gamectrlHatDown, *gamectrlHatRight;
extern CInputBinding *gamectrlSave;

// True when the binding exists and is pressed (any value but 0).
inline bool Control_Pressed(CInputBinding *control)
{
    return control != nullptr && control->getValue() != 0;
}
