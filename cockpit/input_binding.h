// The player's controls: CInputControl is one physical control (a key, a
// mouse button or axis, a joystick button, axis or hat) sampled once per
// frame; CInputBinding is one named game action ("Forward", "Weapon Fire")
// with the controls attached to it, read by game code through the global
// pointers below. The input system (cockpit/input_system.h) owns both; the
// globals hold no reference and are null until the game controls exist, a
// null binding reading as idle. Main thread only.
// Bodies filled by the cockpit subsystem; until then no control is pressed and every binding reads 0.
#pragma once

#include "util/metaclass.h"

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

class CInputControl : public CMetaClass {
public:
    CInputControl(const char *name, int type, int code);

    // Samples the device into the value.
    void update();
    float getValue() const { return value; }
    int getType() const { return type; }
    int getCode() const { return code; }
    const char *getName() const { return controlName; }
    CInputControl *getChainNext() { return chainNext; }

private:
    char controlName[INPUT_NAME_SIZE];
    int type;
    int code;
    float value;
    CInputControl *chainNext;
};

class CInputBinding : public CMetaClass {
public:
    explicit CInputBinding(const char *name, int kind = BINDING_HOLD);

    virtual float getValue() { return value; }
    virtual float getInvertedValue() { return inverted ? -value : value; }
    virtual void setInverted(bool on) { inverted = on; }

    // The frame's step: the attached controls' values become the binding's.
    void update();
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

private:
    CInputControl *control;
    float prevValue;
    float value;
    int kind;
    char description[INPUT_NAME_SIZE];
    bool inverted;
    float sensitivity;
};

// A binding that reports one half of an axis or one sign of a button.
class CSignedInputBinding : public CInputBinding {
public:
    CSignedInputBinding(const char *name, int kind, bool positive) : CInputBinding(name, kind), positive(positive) {}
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
