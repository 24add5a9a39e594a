// The local player's controls of a piloted gear: the stick from the four
// movement bindings, the stepped throttle, wheels, jumps, jet jumps,
// crouching and the weapon buttons, turned into the walker's steer and
// throttle and the gear's animation events.
#include <cmath>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "models/anim_manager.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"

namespace {

constexpr float GEAR_STICK_DEADBAND = 0.05f;   // turning on the spot walks at this throttle
constexpr float GEAR_BACKWARD_LIMIT = -0.5f;
constexpr float GEAR_THROTTLE_STEP = 0.05f;
// The skating sound's pitch: km/h (3.6 in single precision) scaled
// by 27.5 / 66 over a base of 75, in hundredths; 10000 plays as recorded.
constexpr float GEAR_KMH_PER_MS = 3.5999999f;
constexpr double GEAR_SKATE_PITCH_SLOPE = 27.5;
constexpr float GEAR_SKATE_PITCH_SCALE = 0.0151515156f;
constexpr double GEAR_SKATE_PITCH_BASE = 75.0;
constexpr double GEAR_SKATE_PITCH_UNITS = 100.0;
constexpr float GEAR_SKATE_PITCH_ONE = 10000.0f;
constexpr float GEAR_ONE_THIRD = 0.33329999446868896f;
constexpr float GEAR_TWO_THIRDS = 0.6665999889373779f;
constexpr float GEAR_PRESSED = 0.5f;
constexpr double GEAR_MAGNETIC_RELEASE = 2.0;
constexpr double GEAR_MOVING_SHARE = 0.01;   // of the maximum speed
constexpr double GEAR_STRAFE_REST = 0.00001;
constexpr double GEAR_AIR_SIDE_THRUST = 2.0;   // sideways thrust of a side step in the air
// The HUD colours the "HUD Color" control steps through.
constexpr int GEAR_HUD_COLORS = 7;
constexpr int GEAR_TAUNTS = 8;
// The message line's answer to "Change Weapon" with an empty back pack.
constexpr const char *GEAR_NOTHING_TO_SWAP = "NO OTHER WEAPON TO CHANGE TO";

float Gear_Axis(CInputBinding *b)
{
    return b ? b->getInvertedValue() : 0.0f;
}

bool Gear_Pressed(CInputBinding *b)
{
    return b && b->getValue() > GEAR_PRESSED;
}

bool Gear_Active(CInputBinding *b)
{
    return b && b->getValue() != 0.0f;
}

CInputBinding **const GEAR_TAUNT_CONTROLS[GEAR_TAUNTS] = {
    &gamectrlUserTaunt1, &gamectrlUserTaunt2, &gamectrlUserTaunt3, &gamectrlUserTaunt4,
    &gamectrlUserTaunt5, &gamectrlUserTaunt6, &gamectrlUserTaunt7, &gamectrlUserTaunt8};

// The states whose posture walks or stands, where side steps strafe.
bool Gear_Strafe_State(int s)
{
    const int p = Gear_Posture(s);
    return s == GEAR_ANIM_STATE_IDLE || p == GEAR_ANIM_STATE_STAND || p == GEAR_ANIM_STATE_WALK ||
           p == GEAR_ANIM_STATE_RUN;
}

}  // namespace

void CGear::Gear_Stick(float left, float right, float forward, float backward, float &steer, float &throttle)
{
    // "Steer Left" reads positive, and a positive steer turns the gear
    // toward its first axis, which the cockpit view shows on the left.
    steer = left + right;
    throttle = forward + backward;
    if (std::fabs(steer) > GEAR_STICK_DEADBAND && std::fabs(throttle) < GEAR_STICK_DEADBAND)
        throttle = GEAR_STICK_DEADBAND;
    if (throttle < GEAR_BACKWARD_LIMIT)
        throttle = GEAR_BACKWARD_LIMIT;
}

void CGear::Step_Throttle(bool increase, bool decrease, bool reverse, bool third, bool twoThirds, bool full,
                          bool stop)
{
    if (lockForwardStick) {
        throttleSetting = 0.0f;
        return;
    }
    if (increase) {
        if (throttleSetting < 1.0f)
            throttleSetting += GEAR_THROTTLE_STEP;
    } else if (decrease) {
        if (throttleSetting > GEAR_THROTTLE_STEP)
            throttleSetting -= GEAR_THROTTLE_STEP;
    }
    if (reverse)
        throttleToggle = !throttleToggle;
    if (third)
        throttleSetting = GEAR_ONE_THIRD;
    if (twoThirds)
        throttleSetting = GEAR_TWO_THIRDS;
    if (full)
        throttleSetting = 1.0f;
    if (stop) {
        throttleSetting = 0.0f;
        throttleToggle = true;
    }
}

float CGear::Apply_Throttle_Setting(float throttle) const
{
    if (throttleToggle)
        return throttle >= 0.0f && throttle < throttleSetting ? throttleSetting : throttle;
    return throttle - 0.5f * throttleSetting;
}

bool CGear::Wheel_Request_Brakes()
{
    if (!wheelRequest)
        return false;
    if (GetGroundSpeed() > 0.25 * maxSpeed)
        return true;
    wheelRequest = false;
    idleQueued = false;
    Queue_Gear_Event(GEAR_CONTROL_WALK_TO_SKATE, false);
    return false;
}

uint16_t CGear::Skating_Pitch(double speed)
{
    const double kmh = speed * static_cast<double>(GEAR_KMH_PER_MS);
    const double value = (kmh * GEAR_SKATE_PITCH_SLOPE * static_cast<double>(GEAR_SKATE_PITCH_SCALE) +
                          GEAR_SKATE_PITCH_BASE) * GEAR_SKATE_PITCH_UNITS;
    return static_cast<uint16_t>(static_cast<long long>(std::nearbyint(value)) & 0xFFFF);
}

void CGear::Skating_Sound(bool skating)
{
    if (!wheelsSound || !JukeBox)
        return;
    if (!skating) {
        if (skatingSoundPlaying)
            JukeBox->Stop(wheelsSound);
        skatingSoundPlaying = false;
        return;
    }
    if (!skatingSoundPlaying) {
        JukeBox->PlaySound(wheelsSound);
        skatingSoundPlaying = true;
    }
    if (wheelsSound->IsItPlaying())
        wheelsSound->Set_Pitch_Factor(Skating_Pitch(Get_Instant_Velocity().Mag()) / GEAR_SKATE_PITCH_ONE);
}

// Surface quality 0 is the ground out of bounds: there the gear is pulled
// back toward where it last stood in bounds, harder the longer it stays out
// (the clock starts on the way out); any other quality lets it go.
void CGear::Update_Push_Back(CTerrain &terrain)
{
    if (terrain.GetSurfaceQuality(static_cast<float>(Transform.p[0]), static_cast<float>(Transform.p[2])) != 0) {
        pushBackActive = false;
        return;
    }
    if (!pushBackActive)
        pushBackTime = 0.0f;
    pushBackActive = true;
}

void CGear::UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt)
{
    if (networkLocked)
        StopWeapon();
    // While a commanded order runs (a script drives the gear) the pilot's
    // controls are not read, as for a gear another machine holds.
    if (networkLocked || (brain && (brain->flags & BRAIN_FLAG_COMMANDED))) {
        // The squad's command menu runs with these controls: its flag up
        // would keep the world leaving Escape to a menu that never sees the
        // key, and the game could not be paused. Lowered, it closes the
        // menu too, so that the menu does not come back with the controls
        // under a lowered flag (the squad's keys acting while it shows).
        Global_Hud_Tactical_Active = false;
        return;
    }
    if (!lockForwardStick)
        UnLockPosition();
    float steer, throttle;
    Gear_Stick(Gear_Axis(gamectrlSteerLeft), Gear_Axis(gamectrlSteerRight), Gear_Axis(gamectrlForward),
               Gear_Axis(gamectrlBackward), steer, throttle);
    Update_Push_Back(terrain);
    const bool space = terrain.Is_Space();
    if (!space && Gear_Pressed(gamectrlWheels) && movement2 > 0)
        wheelRequest = true;
    const int state = animationManager ? animationManager->Get_Current_State() : GEAR_ANIM_STATE_IDLE;
    if (Gear_Posture(state) == GEAR_ANIM_STATE_SKATE) {
        WheelMode(true);
        SetMaxSpeed(movement2);
        Skating_Sound(true);
    } else {
        WheelMode(false);
        Skating_Sound(false);
    }
    if (Wheel_Request_Brakes())
        throttle = 0.0f;
    // On the tactical map the stick drives and nothing else is read.
    if (GlobalTacticalView) {
        Compute_Movement(steer, throttle);
        return;
    }
    if (Gear_Active(gamectrlHudOnOff) && !OutsideView)
        Step_Hud_Level();
    if (Gear_Active(gamectrlHudColor))
        Step_Hud_Color();

    // With nothing in the back pack the swap has nothing to take: the
    // message line says so instead of the key doing nothing unseen. Only a
    // change of weapon needs one in the back pack to change to: the grenade
    // belt and a pick-up work with an empty one.
    if (Gear_Pressed(gamectrlChangeWeapon)) {
        if (backPackAmount > 0)
            Queue_Gear_Action(GEAR_CONTROL_CHANGE_WEAPON, true);
        else if (Global_Console)
            Global_Console->SetMessageText("%s", GEAR_NOTHING_TO_SWAP);
    }
    if (Gear_Pressed(gamectrlChangeGrenade))
        ChangeGrenade();
    if (Gear_Pressed(gamectrlThrowGrenade))
        Queue_Gear_Action(GEAR_CONTROL_THROW_GRENADE, false);
    if (Gear_Pressed(gamectrlPickUpWeapon))
        Queue_Gear_Action(GEAR_CONTROL_PICK_UP_WEAPON, false);
    if (!lockForwardStick && jetBurnTime <= 0.0 && groundContact) {
        if (Gear_Pressed(gamectrlJumpJet) && jumpJetCharged && JumpJetLevel() > 0) {
            SetMagneticReleaseTime(GEAR_MAGNETIC_RELEASE);
            Queue_Gear_Event(GEAR_CONTROL_JET_JUMP, false);
        }
        if (Gear_Pressed(gamectrlJump)) {
            SetMagneticReleaseTime(GEAR_MAGNETIC_RELEASE);
            Queue_Gear_Event(GEAR_CONTROL_JUMP, false);
        }
    }
    if (!space) {
        if (Gear_Pressed(gamectrlCrouch) && fallState == 0)
            Queue_Gear_Event(GEAR_CONTROL_CROUCH, true);
        if (Gear_Pressed(gamectrlStandUp))
            Queue_Gear_Event(GEAR_CONTROL_STAND_UP, true);
    }
    const bool increase = Gear_Pressed(gamectrlIncThrottle), decrease = Gear_Pressed(gamectrlDecThrottle);
    // In space the throttle buttons push the thrusters; on the ground they
    // step the setting.
    Step_Throttle(increase && !space, decrease && !space, Gear_Pressed(gamectrlReverse),
                  Gear_Pressed(gamectrlOneThirdThrottle), Gear_Pressed(gamectrlTwoThirdThrottle),
                  Gear_Pressed(gamectrlFullThrottle), Gear_Pressed(gamectrlFullStop));
    if (space && !lockForwardStick) {
        thruster.z = increase ? 1.0 : (decrease ? -1.0 : 0.0);
        thruster.z += throttleToggle ? throttleSetting : -throttleSetting;
    }
    if (Gear_Pressed(gamectrlRollLeft))
        rollThruster.z = -1.0;
    else
        rollThruster.z = Gear_Axis(gamectrlRollRight) < -GEAR_PRESSED ? 1.0 : 0.0;
    if (Global_Config && Global_Config->IsMultiPlayer() && Global_Network)
        for (int n = 0; n < GEAR_TAUNTS; ++n)
            if (Gear_Active(*GEAR_TAUNT_CONTROLS[n]))
                Global_Network->SendTaunt(n);

    // Side steps: strafing on the ground where the posture allows it.
    int16_t code = 0;
    const bool left = Gear_Axis(gamectrlSideStepLeft) > GEAR_PRESSED;
    const bool right = Gear_Axis(gamectrlSideStepRight) < -GEAR_PRESSED;
    if (!lockForwardStick && Gear_Strafe_State(state)) {
        // Walking backward, each side step goes the other way.
        const bool ahead = stickThrottle >= 0.0;
        if (left)
            code |= ahead ? 2 : 1;
        if (right)
            code |= ahead ? 1 : 2;
    }
    strafeCode = code;
    if (!groundContact) {
        strafeCode = 0;
        thruster.x = left ? -GEAR_AIR_SIDE_THRUST : (right ? GEAR_AIR_SIDE_THRUST : 0.0);
        Queue_Airborne_Gait();
    } else if (!wheelRequest) {
        Queue_Ground_Gait(std::fabs(throttle) > GEAR_STICK_DEADBAND);
    }
    if (!space)
        throttle = Apply_Throttle_Setting(throttle);
    Compute_Movement(steer, throttle);
    // The cockpit's panels read their own controls ("Weapon Fire" through
    // the fire control), then the selected weapon its own.
    if (brain)
        brain->UpdateControl();
    if (CWeapon *weapon = GetWeapon(activeWeapon - 1))
        weapon->UpdateWeaponControls(camera, terrain, dt);
}

void CGear::Step_Hud_Level()
{
    CCompass *compass = fireControlPanel ? fireControlPanel->GetCompass() : nullptr;
    switch (HudLevel) {
    case 0:   // the compass and the sensors go first
        if (compass)
            compass->DeActivate();
        if (sensorControlPanel)
            sensorControlPanel->DeActivate();
        HudLevel = 1;
        break;
    case 1:   // then the whole HUD
        if (fireControlPanel)
            fireControlPanel->DeActivate();
        if (sensorControlPanel)
            sensorControlPanel->DeActivate();
        HudLevel = 2;
        break;
    default:
        if (fireControlPanel)
            fireControlPanel->Activate();
        if (sensorControlPanel)
            sensorControlPanel->Activate();
        HudLevel = 0;
        break;
    }
}

void CGear::Step_Hud_Color()
{
    HudColor = (HudColor + 1) % GEAR_HUD_COLORS;
    Apply_Hud_Color();
}

void CGear::Apply_Hud_Color()
{
    const int entry = HudColor >= 0 && HudColor < HUD_COLOR_COUNT ? HudColor : HUD_COLOR_DEFAULT;
    const unsigned char *c = Hud[entry];
    if (fireControlPanel)
        fireControlPanel->SetInstrumentColor(c[0], c[1], c[2], c[3]);
    if (sensorControlPanel)
        sensorControlPanel->SetInstrumentColor(c[0], c[1], c[2], c[3]);
}

void CGear::NetworkUpdateControls(Camera_Class &, CTerrain &, double)
{
    if (CWeapon *weapon = GetWeapon(activeWeapon - 1))
        if (weapon->holdTrigger > 0 && --weapon->holdTrigger == 0)
            weapon->Trigger(true);
    const int state = animationManager ? animationManager->Get_Current_State() : GEAR_ANIM_STATE_IDLE;
    if (Gear_Posture(state) == GEAR_ANIM_STATE_SKATE) {
        animationFlags |= GEAR_FLAG_WHEELS;
        SetMaxSpeed(movement2);
    }
    if (Wheel_Request_Brakes())
        Compute_Movement(steerValue, 0.0f);
    if (!groundContact)
        Queue_Airborne_Gait();
    else if (!wheelRequest && !wheelMode && !(animationFlags & (GEAR_FLAG_ON_BACK | GEAR_FLAG_ON_FRONT)))
        Queue_Ground_Gait(false);
    Compute_Movement(steerValue, throttleValue);
}

void CGear::Queue_Gear_Action(int event, bool pending)
{
    Queue_Gear_Event(event, pending);
    idleQueued = false;
}

void CGear::Queue_Airborne_Gait()
{
    strafeCode = 0;
    idleQueued = false;
    Queue_Gear_Event(GEAR_CONTROL_WALK, false);
}

void CGear::Queue_Ground_Gait(bool throttled)
{
    const double v = std::fabs(GetGroundSpeed());
    const bool moving =
        throttled || v > maxSpeed * GEAR_MOVING_SHARE || strafeCode != 0 || std::fabs(strafeAngle) > GEAR_STRAFE_REST;
    if (moving) {
        idleQueued = false;
        Queue_Gear_Event(v > walkSpeed ? GEAR_CONTROL_RUN : GEAR_CONTROL_WALK, false);
        if (!wheelMode)
            SetMaxSpeed(movement1);
    } else if (!idleQueued) {
        // Standing: the idle animation is asked for once.
        idleQueued = true;
        Queue_Gear_Event(GEAR_CONTROL_IDLE, true);
    }
}
