/*
 * Turns raw key, mouse and joystick state into one value per game action, in two stages. A control
 * samples its device and adds the readings of the controls chained behind it; a binding then
 * updates its control and shapes the reading by its kind. The raw reading is kept as well, since
 * the next frame needs it to tell a new press from a held one. Device state must be refreshed
 * before the bindings update, because sampling buttons only reads the stored bytes. Hat directions
 * come from one shared counter, so the order of binding matters.
 */
#include "cockpit/input_binding.h"

#include "cockpit/input_system.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

uint8_t gMouseState[MOUSE_STATE_SIZE];
uint8_t gKeyboardState[KEYBOARD_STATE_SIZE];
float gMouseSensitivity = 0.005f;
float Hat = 0;

namespace {

// CInputBinding::getBool tests against the same 0.75 as a literal, so the two must change
// together.
constexpr float PRESSED = 0.75f;
constexpr float HAT_STEP = 0.25f;
// The raw axis is negated first, so -32768 reads exactly 1 and 32767 just short of -1.
constexpr float JOYSTICK_AXIS_SCALE = 1.0f / 32768.0f;

void Binding_Copy_Name(char *out, const char *name)
{
    snprintf(out, INPUT_NAME_SIZE, "%s", name ? name : "");
}

float Limit(float v)
{
    return v < -1 ? -1 : (v > 1 ? 1 : v);
}

// The buffer is plain bytes, hence the memcpy. Four bytes must remain from offset on; Sample
// checks this before calling.
int32_t Mouse_Motion(int offset)
{
    int32_t motion;
    memcpy(&motion, gMouseState + offset, sizeof motion);
    return motion;
}

// The hat's position clockwise from up (1 up .. 8 up-left), scaled to
// 0 .. 0.875; -1 when centred or unknown.
float Hat_Direction(uint8_t bits)
{
    int position;
    switch (bits) {
    case SDL_HAT_UP: position = 1; break;
    case SDL_HAT_RIGHTUP: position = 2; break;
    case SDL_HAT_RIGHT: position = 3; break;
    case SDL_HAT_RIGHTDOWN: position = 4; break;
    case SDL_HAT_DOWN: position = 5; break;
    case SDL_HAT_LEFTDOWN: position = 6; break;
    case SDL_HAT_LEFT: position = 7; break;
    case SDL_HAT_LEFTUP: position = 8; break;
    default: return -1.0f;
    }
    // Right is position 3 and gives 0.25. Eighths are exact in a float, so BINDING_HAT_PRESS can
    // compare with ==.
    return (position - 1) * 0.125f;
}

bool Is_Button(int type)
{
    return type == CONTROL_KEY || type == CONTROL_MOUSE_BUTTON || type == CONTROL_JOY_BUTTON;
}

bool Is_Axis(int type)
{
    return type == CONTROL_MOUSE_AXIS || type == CONTROL_JOY_AXIS;
}

// Reads what the modifier bindings held after their last update; it doesn't update them.
bool Modifier_Held()
{
    if (!gInputSystem)
        return false;
    for (CInputBinding *m : {gInputSystem->getAltKey(), gInputSystem->getShiftKey(), gInputSystem->getCtrlKey()})
        if (m && m->getValue() != 0)
            return true;
    return false;
}

}   // namespace

CInputControl::CInputControl(const char *name, int type_, int code_, CMyJoyStick *device_)
    : clsDNode<CInputControl>(name), type(type_), code(code_), value(0), device(device_), chainNext(nullptr)
{
    Binding_Copy_Name(controlName, name);
}

CInputControl::~CInputControl()
{
    if (chainNext)
        chainNext->Release();
}

// An out-of-range code or a missing joystick reads as idle, which is 0 for all but a hat. A hat
// idles at -1 because 0 means up.
float CInputControl::Sample() const
{
    switch (type) {
    case CONTROL_KEY: return code >= 0 && code < KEYBOARD_STATE_SIZE && gKeyboardState[code] ? 1.0f : 0.0f;
    case CONTROL_MOUSE_BUTTON:
        return code >= MOUSE_BUTTON_OFFSET && code < MOUSE_STATE_SIZE && gMouseState[code] ? 1.0f : 0.0f;
    case CONTROL_MOUSE_AXIS:
        return code >= 0 && code <= MOUSE_STATE_SIZE - 4 ? -Mouse_Motion(code) * gMouseSensitivity : 0.0f;
    case CONTROL_JOY_BUTTON:
        return device && code >= 0 && code < JOYSTICK_BUTTON_COUNT && device->buttons[code] ? 1.0f : 0.0f;
    case CONTROL_JOY_AXIS:
        return device && device->device ? -gInputJoystickCalls.axis(device->device, code) * JOYSTICK_AXIS_SCALE : 0.0f;
    case CONTROL_JOY_HAT:
        return device && device->device ? Hat_Direction(gInputJoystickCalls.hat(device->device, code)) : -1.0f;
    default: return value;
    }
}

void CInputControl::update()
{
    if (chainNext)
        chainNext->update();
    value = Sample();
}

// The limit applies at each link from the tail up, not once to the total: readings 1, -1, -1 give
// 1 + Limit(-2) = 0, where a plain sum would be -1.
float CInputControl::getValue() const
{
    return chainNext ? Limit(value + chainNext->getValue()) : value;
}

// Compares each node of this chain with each node of the other, so a shared node anywhere refuses
// the call before a reference is taken. The walk also leaves the tail in last. next must not be
// null.
bool CInputControl::AddControl(CInputControl *next)
{
    CInputControl *last = this;
    for (CInputControl *mine = this; mine; mine = mine->chainNext) {
        for (CInputControl *theirs = next; theirs; theirs = theirs->chainNext)
            if (mine == theirs)
                return false;
        last = mine;
    }
    next->Add_Ref();
    last->chainNext = next;
    return true;
}

CInputBinding::CInputBinding(const char *name, int kind_)
    : clsDNode<CInputBinding>(name), control(nullptr), prevValue(0), value(0), kind(kind_), inverted(false), linkNext(nullptr),
      linkPrev(nullptr), linkNum(0), sensitivity(0.5f), combined(nullptr), standAlone(false)
{
    Binding_Copy_Name(description, name);
}

CInputBinding::~CInputBinding()
{
    if (linkNext)
        linkNext->Release();
    if (control)
        control->Release();
}

// Takes over the caller's reference to other, which the destructor releases. linkNum counts from
// the head: 0, 1, 2. bindControl uses its odd values to spot the second of a pair.
void CInputBinding::link(CInputBinding *other)
{
    CInputBinding *last = this;
    while (last->linkNext)
        last = last->linkNext;
    last->linkNext = other;
    other->linkPrev = last;
    other->linkNum = last->linkNum + 1;
}

// Later controls are chained to the first control rather than kept here, so another binding
// attached to that first control reads them too.
void CInputBinding::Attach(CInputControl *c)
{
    if (!control) {
        c->Add_Ref();
        control = c;
    } else {
        control->AddControl(c);
    }
}

void CInputBinding::bindControl(CInputSystem *system, const char *controlName)
{
    if (system && controlName)
        bindControl(system, system->findControl(controlName));
}

void CInputBinding::bindControl(CInputSystem *system, CInputControl *c)
{
    if (!c)
        return;
    // The kind changes for good before the switch, so a binding made for a key can take a stick or
    // a hat. Controls bound later meet the new kind.
    const int type = c->getType();
    if ((kind == BINDING_PRESS || kind == BINDING_HOLD) && type == CONTROL_JOY_HAT)
        kind = kind == BINDING_PRESS ? BINDING_HAT_PRESS : BINDING_HAT_HOLD;
    else if ((kind == BINDING_PRESS || kind == BINDING_HOLD) && Is_Axis(type))
        kind = BINDING_AXIS;
    else if (kind == BINDING_AXIS && type == CONTROL_JOY_HAT)
        kind = BINDING_HAT_HOLD;

    switch (kind) {
    case BINDING_PRESS:
    case BINDING_HOLD:
        if (Is_Button(type))
            Attach(c);
        break;
    case BINDING_AXIS:
        if (type == CONTROL_JOY_HAT)
            break;
        // The second binding of a pair hands an axis to the first, which then covers both
        // directions.
        if (Is_Axis(type) && (linkNum & 1) && linkPrev)
            linkPrev->bindControl(system, c);
        else
            Attach(c);
        break;
    case BINDING_HAT_HOLD:
    case BINDING_HAT_PRESS:
        // The sensitivity field holds the direction for hat kinds. Starting from Hat 0, four
        // unlinked bindings take 0, 0.25, 0.5 and 0.75; nothing here resets Hat, so a new set
        // needs it put back to 0 first.
        sensitivity = Hat;
        Hat += HAT_STEP;
        if (linkPrev && ((type == CONTROL_JOY_HAT && linkNum != 0) || (Is_Axis(type) && (linkNum & 1)))) {
            linkPrev->bindControl(system, c);
        } else {
            Attach(c);
            linkPrev = nullptr;
        }
        break;
    default: break;
    }
}

// After two idle frames prevValue is 0 as well, so a key still held when the silence ends counts
// as a new press.
void CInputBinding::Set_Idle()
{
    prevValue = value;
    value = 0;
}

void CInputBinding::settle()
{
    if (!control)
        return;
    control->update();
    prevValue = control->getValue();
}

// Run once per frame: a second call finds prevValue already caught up and turns a press back to 0.
void CInputBinding::update()
{
    if (!control)
        return;
    if (combined) {
        // Updated here so that its state is current whatever the order of the bindings. With a
        // combined binding set, standAlone isn't consulted.
        combined->update();
        if (combined->getValue() == 0) {
            Set_Idle();
            return;
        }
    } else if (standAlone && control->getType() == CONTROL_KEY && Modifier_Held()) {
        Set_Idle();
        return;
    }
    control->update();
    float v = control->getValue();
    switch (kind) {
    case BINDING_PRESS: value = v > PRESSED && prevValue < PRESSED ? 1.0f : 0.0f; break;
    case BINDING_HOLD: value = v > PRESSED ? 1.0f : 0.0f; break;
    case BINDING_AXIS:
        if (control->getType() == CONTROL_MOUSE_AXIS) {
            value = v * sensitivity;
        } else if (control->getType() == CONTROL_JOY_AXIS) {
            value = v;
        } else {
            if (linkNext && linkNext->control) {
                // For keys and buttons the linked binding is the opposite direction: this one
                // alone gives 1, the other alone -1, both 0.
                linkNext->control->update();
                v -= linkNext->control->getValue();
            }
            value = v;
        }
        break;
    case BINDING_HAT_HOLD:
        // Must come first: a centred hat reads -1, which the test for up would accept as below
        // 0.25.
        if (v < 0)
            value = 0;
        else if (sensitivity == 0)
            value = v > PRESSED || v < HAT_STEP ? 1.0f : 0.0f;
        else
            value = v > sensitivity - HAT_STEP && v < sensitivity + HAT_STEP ? 1.0f : 0.0f;
        break;
    // Exact match only: diagonals don't count, and rolling off a direction and back makes a new
    // press.
    case BINDING_HAT_PRESS: value = v == sensitivity && prevValue != sensitivity ? 1.0f : 0.0f; break;
    default: break;
    }
    prevValue = v;
}

// On a joystick axis at -0.4 the positive half reads 0 and the negative half -0.4. Mouse input
// passes unchanged.
float CSignedInputBinding::getValue()
{
    if (!control)
        return 0;
    switch (control->getType()) {
    case CONTROL_KEY:
    case CONTROL_JOY_BUTTON: return positive ? value : -value;
    case CONTROL_JOY_AXIS: return (positive ? value >= 0 : value <= 0) ? value : 0.0f;
    default: return value;
    }
}

// Relies on setInverted having swapped the half: a positive binding at 0.4 stores -0.4, which the
// swapped test lets through. The stored value itself changes, so a second call before the next
// update starts from the flipped one.
float CSignedInputBinding::getInvertedValue()
{
    if (inverted)
        value = -value;
    return getValue();
}

void CSignedInputBinding::setInverted(bool on)
{
    inverted = on;
    if (on)
        positive = !positive;
}

// Static storage starts these as null, so code calling through one directly needs the null test
// that Control_Pressed makes.
CInputBinding *gamectrlCtrl, *gamectrlAlt, *gamectrlShift;
CInputBinding *gamectrlForward, *gamectrlBackward, *gamectrlSteerLeft, *gamectrlSteerRight;
CInputBinding *gamectrlSideStepLeft, *gamectrlSideStepRight, *gamectrlRollLeft, *gamectrlRollRight;
CInputBinding *gamectrlIncThrottle, *gamectrlDecThrottle, *gamectrlReverse;
CInputBinding *gamectrlOneThirdThrottle, *gamectrlTwoThirdThrottle, *gamectrlFullThrottle, *gamectrlFullStop;
CInputBinding *gamectrlCenterTorso, *gamectrlWeaponFire, *gamectrlWeaponCycle;
CInputBinding *gamectrlTargetReticleX, *gamectrlTargetReticleY;
CInputBinding *gamectrlChangeWeapon, *gamectrlPickUpWeapon, *gamectrlChangeGrenade, *gamectrlThrowGrenade;
CInputBinding *gamectrlFireArtilleryStrike, *gamectrlClearArtilleryTarget;
CInputBinding *gamectrlTargetCycle, *gamectrlPrevTarget, *gamectrlNearEnemy, *gamectrlTargetFriend;
CInputBinding *gamectrlTargetOnOff, *gamectrlDropMarker, *gamectrlLaserTarget, *gamectrlRadarZoom;
CInputBinding *gamectrlActiveRadarSystem, *gamectrlImagingSelect, *gameTacticalMap, *gamectrlArtillery;
CInputBinding *gamectrlNavPointSelect, *gamectrlGoals, *gamectrlHudOnOff, *gamectrlConsoleOnOff;
CInputBinding *gamectrlStatsOnOff, *gamectrlHudColor, *gamectrlECM, *gamectrlJumpJet, *gamectrlJump;
CInputBinding *gamectrlCrouch, *gamectrlStandUp, *gamectrlWheels;
CInputBinding *gamectrlZoomIn, *gamectrlZoomOut, *gamectrlResetZoom, *gamectrlExternalTrack;
CInputBinding *gamectrlCameraLeft, *gamectrlCameraRight, *gamectrlCameraUp, *gamectrlCameraDown;
CInputBinding *gamectrlOptions, *gamectrlSnapShoot, *gamectrlPause, *gamectrlAbort;
CInputBinding *gamectrlGeneralChat, *gamectrlTeamChat;
CInputBinding *gamectrlUserTaunt1, *gamectrlUserTaunt2, *gamectrlUserTaunt3, *gamectrlUserTaunt4;
CInputBinding *gamectrlUserTaunt5, *gamectrlUserTaunt6, *gamectrlUserTaunt7, *gamectrlUserTaunt8;
CInputBinding *gamectrlCommandingGroup, *gamectrlSquadFireAtWill, *gamectrlSquadRegroup;
CInputBinding *gamectrlSquadHoldGround, *gamectrlSquadDefendMyTarget, *gamectrlSquadAttackMyTarget;
CInputBinding *gamectrlSquadGotoCheckpoint;
CInputBinding *gamectrlHatUp, *gamectrlHatLeft, *gamectrlHatDown, *gamectrlHatRight;
CInputBinding *gamectrlSave;
