// A piloted gear's set-up over the walker's (its tuning, jump-jet recharge,
// accuracy and sounds), its respawn reset, its accessors and its frame step:
// the death delay of a dying gear and the jump jets' recharge.
#include <cmath>
#include <cstdio>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/grenade.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/sim_main.h"
#include "models/anim_manager.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/mesh_cache.h"

namespace {

constexpr double GEAR_SIDESLIP_YAW_GAIN = 30.0;
constexpr double GEAR_FRICTION_FACTOR = 2.0;
constexpr double GEAR_AERODYNAMIC_DRAG = 10.0;
constexpr double GEAR_STABILIZING = 25.0;
constexpr double GEAR_JET_THRUST = 3.5;
// With 586 this gives the recharge time worked out at the end of Gear_Setup: level 2 takes 10 - 2
// x 1.5 = 7 seconds. From level 7 the result is negative, so Simulate finds the jets charged on
// its first frame.
constexpr float GEAR_FULL_RECHARGE = 10.0f;      // seconds at jump-jet level 0
constexpr float GEAR_RECHARGE_PER_LEVEL = 1.5f;  // seconds less for each level

constexpr unsigned GEAR_SHADOW_CLASS = 0;
const char GEAR_TST_PART[] = "TST";

const char GEAR_JETS_SOUND[] = "gerjets1.wav";
const char GEAR_SERVO_KNEEL_SOUND[] = "gersrvk1.wav";
const char GEAR_SERVO_JUMP_SOUND[] = "gersrvj1.wav";
const char GEAR_SERVO_GRENADE_SOUND[] = "gersrvg1.wav";
const char GEAR_SWITCH_SOUND[] = "wpnswch1.wav";
const char GEAR_FALL_SOUND[] = "gerfall1.wav";
const char GEAR_PICK_UP_SOUND[] = "mispick1.wav";
const char GEAR_DROWNING_SOUND[] = "gerdrwn1.wav";
const char GEAR_CRITICAL_SOUND[] = "hithvy01.wav";
const char GEAR_LIGHT_SOUND[] = "hitlgt01.wav";
const char GEAR_HEAVY_SOUND[] = "hitmed01.wav";
const char GEAR_RICOCHET_SOUND[] = "hitrico1.wav";

// The seasonal hat: its part, model and place on the head (turned half
// round, 0.1 to the side), and the footsteps that go with it.
const char GEAR_HAT_PART[] = "Xmashat";
const char GEAR_HAT_MESH[] = "wdec2505.m";
constexpr double GEAR_HAT_TURN = 3.1415922;
constexpr double GEAR_HAT_OFFSET = 0.1;
const char GEAR_HAT_STEPS_SOUND[] = "Sleigh.wav";

}  // namespace

CGear::CGear(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{
    // The variant goes in before the setup because Gear_Setup derives the body's mass, the drag
    // and turning figures, the first stance and the recharge time from whatever the definition and
    // variant have left in the fields.
    Apply_Variant(variant, weapons);
    Gear_Setup();
}

CGear::~CGear()
{
    Release_Animation_Callbacks();
    Release_Gear_Sounds();
    if (remoteGrenade)
        remoteGrenade->Release();
}

// A null variant leaves the gear as its definition made it. Otherwise the walker's physics are set
// again after the load, so that they follow the variant's figures; Gear_Setup has to run after
// this, since it lays the gear's own values over them.
void CGear::Apply_Variant(dt_GearVariant *variant, char **weapons)
{
    if (!variant)
        return;
    Load(variant, weapons);
    Set_Walker_Physics();
}

void CGear::Initialize(char *name, char *definition, char **weapons)
{
    Biped_Gear_Class::Initialize(name, definition, weapons);
    Gear_Setup();
}

// Does the constructor's work on an existing object: base data, variant, then setup. Unlike
// Initialize it takes a variant; the terrain is not used.
void CGear::SpawnEntity(char *name, CTerrain &, char *definition, char **weapons, dt_GearVariant *variant)
{
    Biped_Gear_Class::Initialize(name, definition, weapons);
    Apply_Variant(variant, weapons);
    Gear_Setup();
}

// Runs again on the same object through Initialize and SpawnEntity, so each thing it acquires must
// either be kept if present (shadow, hat) or released before it is replaced (sounds, remote
// grenade). It reads the weapons, inverseMass, manoeuvrability and jump-jet level, which must be
// loaded by then.
void CGear::Gear_Setup()
{
    if (!shadow)
        CreateShadow(GEAR_SHADOW_CLASS);
    // Its instruments by the ratings the definition and variant gave. The
    // player's own come from the vehicle factory once his cockpit is his.
    if (!IsUserControlled())
        Vehicle_Fit_Fire_Control(*this);
    gaitBlend = 0.0f;
    deathDelay = 0.0f;
    wheelRequest = false;
    idleQueued = false;
    WheelMode(false);
    skatingSoundPlaying = false;
    dying = false;

    Hang_Animation_Callbacks();
    // The starting stance of the first weapon's type.
    if (animationManager) {
        CWeapon *first = weaponAmount > 0 ? GetWeapon(0) : nullptr;
        const int type = first ? first->GetWeaponType() : -1;
        // Weapon types 0 to 2 map onto three consecutive hold events starting at
        // GEAR_CONTROL_HOLD_ONE_HAND, so those event values must stay adjacent and in weapon-type
        // order. No weapon counts as type -1 and, like a type above 2, gives the unarmed hold.
        const int event = type >= 0 && type <= 2 ? GEAR_CONTROL_HOLD_ONE_HAND + type : GEAR_CONTROL_HOLD_UNARMED;
        animationManager->Queue_Event(event, this, false);
        animationManager->Set_Initial_State(this);
    }

    // The body: upright by the stabilising torque rather than by locks.
    const double mass = 1.0 / inverseMass;
    // Taken from inverseMass, which must not be zero. The inertia is the same number about all
    // three axes, so the gear resists pitch, yaw and roll equally.
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    // A more manoeuvrable gear turns and accelerates harder but also meets more drag. With M = 5:
    // turning 40, forward 30, mechanical drag 30, sideslip drag 550.
    const double M = manoeuvrability;
    turnAcceleration = 4.0 * M + 20.0;
    forwardAcceleration = 2.0 * M + 20.0;
    mechanicalDrag = 2.0 * M + 20.0;
    sideslipDrag = 30.0 * M + 400.0;
    yawDamping = GEAR_SIDESLIP_YAW_GAIN;
    traction = GEAR_FRICTION_FACTOR;
    aerodynamicDrag = GEAR_AERODYNAMIC_DRAG;
    stabilizing = GEAR_STABILIZING;
    angularDamping = Vector_3D_Class(5.0, 10.0, 5.0);
    thruster = rollThruster = Vector_3D_Class(0.0, 0.0, 0.0);
    jetThrust = GEAR_JET_THRUST;
    jetBurnTime = 0.0;
    landingSeverity = 0.0;
    // Falls up to the safe speed do no harm and those above the fatal speed count in full. In
    // between, CFrame's ground contact scales linearly: a fall at 3 times the constant gives (3 -
    // 2) / (4 - 2) = 0.5. The two speeds must differ, as their difference is the divisor.
    safeLandingSpeed = 2.0 * PHYSICS_GRAVITATIONAL_CONSTANT;
    fatalLandingSpeed = 4.0 * PHYSICS_GRAVITATIONAL_CONSTANT;
    for (IIR_2_Filter_Class &f : gearFilters)
        f = IIR_2_Filter_Class(2.0, 1.0, 0.0);
    gaitFirst = sliding = false;
    stepping = true;
    fallState = 0;
    tstPart = FindBodyPart(GEAR_TST_PART);
    if (userControlled)
        Apply_Hud_Color();

    Reserve_Gear_Sounds();
    Recompute_Accuracy();
    Wear_Seasonal_Hat();

    if (remoteGrenade)
        remoteGrenade->Release();
    // Cleared after the release so that neither a later setup nor the destructor releases the same
    // grenade twice.
    remoteGrenade = nullptr;
    jumpJetCharge = 0.0f;
    jumpJetCharged = false;
    throttleSetting = 0.0f;
    throttleToggle = true;
    gearTargeted = false;
    drowningPlaying = drowning2Playing = false;
    jumpJetRechargeTime = GEAR_FULL_RECHARGE - GEAR_RECHARGE_PER_LEVEL * JumpJetLevel();
}

void CGear::Wear_Seasonal_Hat()
{
    if (!ChristmasHat || !headPart)
        return;
    // Setup can run more than once on a gear; looking for the part first keeps a second hat off
    // the same head. The footstep sound below is replaced either way.
    if (!FindBodyPart(GEAR_HAT_PART)) {
        Hierarchy_Object_Class *hat = new Hierarchy_Object_Class(headPart, GEAR_HAT_PART);
        if (Mesh_Cache) {
            // Use_Item is handed a writable copy rather than the constant name; the buffer is
            // sized from the name, so nothing is cut off.
            char mesh[sizeof GEAR_HAT_MESH];
            snprintf(mesh, sizeof mesh, "%s", GEAR_HAT_MESH);
            if (SIX_Mesh_Class *item = Mesh_Cache->Use_Item(mesh)) {
                if (item->Mesh)
                    hat->Add_Object(item->Mesh);
                item->Release();
            }
        }
        hat->Transform = Matrix_3D_Class(0, GEAR_HAT_TURN, 0, Vector_3D_Class(GEAR_HAT_OFFSET, 0, 0));
        // The head's first child; the tree keeps it.
        hat->Set_Sibling(headPart->Get_Child());
        // The head's former first child has to be made the hat's sibling before this line. The
        // other way round, Get_Child would return the hat itself, and the head's other children
        // would drop out of the tree.
        headPart->Set_Child(hat);
    }
    if (!JukeBox)
        return;
    if (stepsSound)
        stepsSound->Release();
    stepsSound = JukeBox->ReserveSound(GEAR_HAT_STEPS_SOUND, false);
    if (stepsSound)
        stepsSound->AttachObject(this, false);
}

// Works through the addresses of the fields so that each one is nulled after its release, which
// makes a second call harmless. The footstep sound is not in the list.
void CGear::Release_Gear_Sounds()
{
    C3DNoise **sounds[] = {&jumpJetSound,      &weaponSwitchSound, &gearFallSound,    &pickUpSound,
                           &drowningSound,     &drowningSound2,    &criticalHitSound, &lightHitSound,
                           &heavyHitSound,     &ricochetSound,     &kneelServoSound,  &crouchServoSound,
                           &standUpServoSound, &jumpServoSound,    &grenadeServoSound};
    for (C3DNoise **sound : sounds) {
        if (*sound)
            (*sound)->Release();
        *sound = nullptr;
    }
}

void CGear::Reserve_Gear_Sounds()
{
    // Old reservations go first, so a repeated setup does not pile them up. Without a jukebox the
    // fields then stay null, which Play_Gear_Sound accepts.
    Release_Gear_Sounds();
    if (!JukeBox)
        return;
    const bool own = userControlled;
    jumpJetSound = JukeBox->ReserveSound(GEAR_JETS_SOUND, own);
    kneelServoSound = JukeBox->ReserveSound(GEAR_SERVO_KNEEL_SOUND, own);
    crouchServoSound = JukeBox->ReserveSound(GEAR_SERVO_KNEEL_SOUND, own);
    standUpServoSound = JukeBox->ReserveSound(GEAR_SERVO_KNEEL_SOUND, own);
    jumpServoSound = JukeBox->ReserveSound(GEAR_SERVO_JUMP_SOUND, own);
    grenadeServoSound = JukeBox->ReserveSound(GEAR_SERVO_GRENADE_SOUND, own);
    criticalHitSound = JukeBox->ReserveSound(GEAR_CRITICAL_SOUND, own);
    lightHitSound = JukeBox->ReserveSound(GEAR_LIGHT_SOUND, own);
    heavyHitSound = JukeBox->ReserveSound(GEAR_HEAVY_SOUND, own);
    ricochetSound = JukeBox->ReserveSound(GEAR_RICOCHET_SOUND, own);
    // These five are reserved for the player's own gear alone and stay null on every other gear,
    // so users must allow for null.
    if (own) {
        weaponSwitchSound = JukeBox->ReserveSound(GEAR_SWITCH_SOUND, true);
        gearFallSound = JukeBox->ReserveSound(GEAR_FALL_SOUND, true);
        pickUpSound = JukeBox->ReserveSound(GEAR_PICK_UP_SOUND, true);
        drowningSound = JukeBox->ReserveSound(GEAR_DROWNING_SOUND, true);
        drowningSound2 = JukeBox->ReserveSound(GEAR_DROWNING_SOUND, true);
        return;
    }
    // Another gear's hits and servos sound where it stands.
    for (C3DNoise *sound : {criticalHitSound, lightHitSound, heavyHitSound, ricochetSound, kneelServoSound,
                            crouchServoSound, standUpServoSound, jumpServoSound, grenadeServoSound})
        if (sound)
            sound->AttachObject(this, false);
}

void CGear::Play_Gear_Sound(C3DNoise *sound)
{
    if (sound && JukeBox)
        JukeBox->PlaySound(sound);
}

void CGear::Queue_Gear_Event(int event, bool pending)
{
    if (animationManager)
        animationManager->Queue_Event(event, this, pending);
}

// The base reset comes first, then the gear's own state over it: off its wheels, top speed back to
// the movement1 figure, throttle at zero, no fall or pending death. Clearing dying also stops
// Simulate's countdown to Death.
void CGear::ResetEntity()
{
    Biped_Gear_Class::ResetEntity();
    wheelRequest = false;
    WheelMode(false);
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    throttleSetting = 0.0f;
    fallState = 0;
    dying = false;
    // A gear a script held when it went down takes its pilot's controls
    // again when it comes back.
    if (brain)
        brain->flags &= static_cast<unsigned char>(~BRAIN_FLAG_COMMANDED);
    if (fireControlPanel)
        if (CDamageIndicator *indicator = fireControlPanel->GetDamageIndicator())
            indicator->alarmTime = 0.0;
    NetworkUnlockPlayer();
}

// Pins the gear to where it stands at the moment of the call; ResetEntity lifts the lock again
// through NetworkUnlockPlayer.
void CGear::NetworkLockPlayer()
{
    networkLocked = true;
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
}

void CGear::NetworkUnlockPlayer()
{
    networkLocked = false;
    UnLockPosition();
}

// Only magnitudes are kept, so -0.5 and 0.5 set the same limit.
void CGear::SetMaxStick(double a, double b)
{
    maxStick[0] = std::fabs(a);
    maxStick[1] = std::fabs(b);
}

void CGear::WheelMode(bool on)
{
    wheelMode = on;
    if (fireControlPanel)
        fireControlPanel->SetWheelMode(on);
}

// Spends the charge and nothing more: no thrust is applied and the charged flag is not tested
// here. Simulate then needs the full jumpJetRechargeTime to set the flag again.
void CGear::Jump()
{
    jumpJetCharge = 0.0f;
    jumpJetCharged = false;
}

int CGear::GetPositionFromAnimation()
{
    if (wheelMode)
        return 3;
    // Wheels win over any stance. The comparisons are exact, so stanceFactor must have been set
    // from the very values 0.4f and 0.25f; one a hair off falls through to 1.
    if (stanceFactor == 0.4f)
        return 0;
    return stanceFactor == 0.25f ? 2 : 1;
}

void CGear::Simulate(double dt)
{
    // The delay is tested before it is reduced, so Death comes one frame after it drops below
    // zero. With 0.5 s left and frames of 0.25 s it runs 0.25, 0, -0.25, and the fourth frame
    // calls Death. The jets do not recharge meanwhile, but the base step below still runs.
    if (dying) {
        if (deathDelay < 0.0f)
            Death();
        else
            deathDelay -= static_cast<float>(dt);
    } else {
        // The frame that fills the charge still leaves the flag false; the next one sets it. The
        // charge therefore stops growing just past the recharge time.
        if (jumpJetCharge < jumpJetRechargeTime) {
            jumpJetCharge += static_cast<float>(dt);
            jumpJetCharged = false;
        } else {
            jumpJetCharged = true;
        }
        if (drowningPlaying && !headUnderWater && drowningSound && JukeBox) {
            JukeBox->Stop(drowningSound);
            drowningPlaying = false;
        }
    }
    // Out of the throw, the next throw may release its grenade.
    if (animationManager && Gear_Posture(animationManager->Get_Current_State()) != GEAR_ANIM_STATE_THROW)
        grenadeReleased = false;
    Biped_Gear_Class::Simulate(dt);
}

void CGear::PostSimulate(double dt)
{
    // Queued anew on each call for as long as injured stays set, and ahead of the base class's
    // frame step.
    if (injured)
        Queue_Gear_Event(GEAR_CONTROL_KNOCKED_FRONT, true);
    Biped_Gear_Class::PostSimulate(dt);
}
