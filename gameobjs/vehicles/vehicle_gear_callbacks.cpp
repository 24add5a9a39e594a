// What a piloted gear does at moments inside its animations (a grenade
// leaving the hand, feet touching ground after a fall, the jets firing, the
// skates folding out): the callbacks hung on its animation data, grenade
// throwing and remote detonation, the AI's movement and static modes, and
// the weapon and instrument operations that sound or switch as a group.
#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/grenade.h"
#include "gameobjs/weapons/melee.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"

#include <cstdio>
#include <type_traits>

namespace {

constexpr float GEAR_GRENADE_BLAST = 15.0f;
constexpr float GEAR_REMOTE_GRENADE_BLAST = 50.0f;
constexpr float GEAR_THROW_UP = 10.0f;        // m/s in the grenade's frame
constexpr float GEAR_THROW_AHEAD = -20.0f;    // m/s along its -z
constexpr uint32_t GEAR_GRENADE_KIND = 0x80;  // the collateral kind bit
// Grenade weapon types: 3 and 4 hand grenades, 7 the remote grenade; any
// other (the haywire kinds) a haywire grenade.
constexpr int GEAR_HAND_GRENADE_A = 3, GEAR_HAND_GRENADE_B = 4, GEAR_REMOTE_GRENADE = 7;

// The brain's movement byte: mode in the high four bits, posture in the low.
int Gear_Mode(const CBrainContext *b) { return b ? (b->posture >> 4) & 0x0F : 0; }
int Gear_Posture_Of(const CBrainContext *b) { return b ? b->posture & 0x0F : 0; }
void Gear_Set_Mode(CBrainContext *b, int mode)
{
    if (b)
        b->posture = static_cast<unsigned char>((mode << 4) | (b->posture & 0x0F));
}

// A network game in which this machine's throws are announced.
bool Gear_Networked()
{
    return Global_Config && Global_Config->IsMultiPlayer() && Global_Network;
}

CGear *Gear_Of(void *part)
{
    return dynamic_cast<CGear *>(static_cast<Hierarchy_Object_Class *>(Get_Root_Object(part)));
}

// The window of each callback, by animation set (the first of each row
// names the callback; the sets of a row share it).
struct Gear_Callback_Row {
    ANIMATION_DATA::Frame_Callback callback;
    const char *part;
    float from, to;
    int sets[6];
    int count;
};

}  // namespace

// --- Callbacks ---------------------------------------------------------------

void Grenade_CallBack(void *part)
{
    CGear *gear = Gear_Of(part);
    if (!gear || !gear->Take_Grenade_Release())
        return;
    if (!gear->Detonate_Outstanding_Grenade())
        gear->ThrowGrenade(static_cast<Hierarchy_Object_Class *>(part));
    gear->Play_Servo(CGear::SERVO_GRENADE);
}

void Death_CallBack(void *) {}

void GetUp_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part)) {
        gear->SetFallState(0);
        gear->Play_Servo(CGear::SERVO_STAND_UP);
    }
}

void StandUp_CallBack(void *part) { GetUp_CallBack(part); }

void JumpJet_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->Jump();
}

void WalkToSkate_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part)) {
        Gear_Set_Mode(gear->GetBrain(), 6);
        gear->Set_Wheel_Change_Time(0);
        gear->SetAnimationFlags(gear->GetAnimationFlags() | 0x01);
    }
}

void SkateToWalk_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part)) {
        Gear_Set_Mode(gear->GetBrain(), 5);
        gear->Set_Wheel_Change_Time(0);
        gear->SetAnimationFlags(gear->GetAnimationFlags() & ~0x01);
    }
}

void Crouch_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->Play_Servo(CGear::SERVO_CROUCH);
}

void Kneel_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->Play_Servo(CGear::SERVO_KNEEL);
}

void Jump_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->Play_Servo(CGear::SERVO_JUMP);
}

void FallBack_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->SetFallState(1);
}

void FallFront_CallBack(void *part)
{
    if (CGear *gear = Gear_Of(part))
        gear->SetFallState(2);
}

// The melee weapons queue their strikes by number: the gear's script plays
// them as its attacks.
static_assert(int(MELEE_EVENT_LEFT) == int(GEAR_CONTROL_ATTACK_LEFT) &&
                  int(MELEE_EVENT_RIGHT) == int(GEAR_CONTROL_ATTACK_RIGHT) &&
                  int(MELEE_EVENT_HEAVY) == int(GEAR_CONTROL_ATTACK_HEAVY),
              "the melee strikes are the gear's attack controls");

void CGear::Hang_Animation_Callbacks()
{
    Release_Animation_Callbacks();
    if (!animationManager)
        return;
    // The striking frames of the attacks arm the melee weapon's contact.
    static const Gear_Callback_Row ROWS[] = {
        {SwitchWeapon_CallBack, "BDB", 0.45f, 0.55f, {21, 52}, 2},
        {PickupWeapon_CallBack, "BDB", 0.25f, 0.35f, {20, 51}, 2},
        {Death_CallBack, "BDB", 0.7f, 0.99f, {29, 30, 60, 61}, 4},
        {GetUp_CallBack, "BDB", 0.5f, 0.6f, {26, 28, 57, 59, 6, 37}, 6},
        {JumpJet_CallBack, "LLB", 0.0f, 0.2f, {18, 49}, 2},
        {Grenade_CallBack, "LAD", 0.5f, 0.6f, {22, 53}, 2},
        {Sweep_Callback, "LAD", 0.2f, 0.25f, {GEAR_ANIMATION_ATTACK_LEFT}, 1},
        {Sweep_Callback, "RAD", 0.2f, 0.25f, {GEAR_ANIMATION_ATTACK_RIGHT, 80}, 2},
        {Sweep_Callback, "RAD", 0.6f, 0.7f, {GEAR_ANIMATION_ATTACK_HEAVY, 70, 71}, 3},
        {SkateToWalk_CallBack, "BDB", 0.1f, 0.99f, {10, 41, 66, 76}, 4},
        {WalkToSkate_CallBack, "BDB", 0.1f, 0.99f, {9, 40, 65, 75}, 4},
        {Kneel_CallBack, "BDB", 0.1f, 0.99f, {3, 34}, 2},
        {Crouch_CallBack, "BDB", 0.1f, 0.99f, {5, 36}, 2},
        {Jump_CallBack, "BDB", 0.1f, 0.99f, {15, 46}, 2},
        {StandUp_CallBack, "BDB", 0.1f, 0.99f, {4, 35}, 2},
        {FallBack_CallBack, "BDB", 0.1f, 0.99f, {25, 56}, 2},
        {FallFront_CallBack, "BDB", 0.1f, 0.99f, {27, 58}, 2},
    };
    int slot = 0;
    for (const Gear_Callback_Row &row : ROWS) {
        for (int i = 0; i < row.count && slot < GEAR_CALLBACK_SLOTS; ++i) {
            Select_Animation(row.sets[i], false);
            char name[8];
            snprintf(name, sizeof name, "%s", row.part);
            Hierarchy_Object_Class *part = FindBodyPart(name);
            Animation_Class *playing = part ? part->Get_Animation() : nullptr;
            ANIMATION_DATA *data = playing ? playing->Get_Key_Frames_Data() : nullptr;
            if (!data)
                continue;
            data->Set_Callback(row.callback, row.from, row.to);
            data->Add_Ref();
            callbackData[slot++] = data;
        }
    }
}

void CGear::Release_Animation_Callbacks()
{
    for (ANIMATION_DATA *&data : callbackData) {
        if (data)
            data->Release();
        data = nullptr;
    }
}

// --- Grenades ------------------------------------------------------------------

bool CGear::Detonate_Outstanding_Grenade()
{
    if (!remoteGrenade)
        return false;
    if (remoteGrenade->IsAlive()) {
        if (Gear_Networked() && !remote)
            Global_Network->SendGrenadeDetonatePacket(this);
        remoteGrenade->RemoteDetonate();
    }
    remoteGrenade->Release();
    remoteGrenade = nullptr;
    return true;
}

void CGear::DetonateRemoteGrenade()
{
    if (!remoteGrenade || !remoteGrenade->IsAlive())
        return;
    remoteGrenade->RemoteDetonate();
    remoteGrenade->Release();
    remoteGrenade = nullptr;
}

bool CGear::Take_Grenade_Release()
{
    if (grenadeReleased)
        return false;
    grenadeReleased = true;
    return true;
}

CGrenade *CGear::ThrowGrenade(Hierarchy_Object_Class *hand)
{
    if (grenadeAmount <= 0 || !weaponRack)
        return nullptr;
    // The grenades follow the hard-point weapons in the rack (the back-pack
    // weapons follow them): counted from the whole rack, the slot would lie
    // past the grenades.
    const int slot = hardPointAmount + activeGrenade - 1;
    CWeapon *weapon = slot >= 0 && slot < WEAPON_RACK_SLOTS ? weaponRack[slot] : nullptr;
    if (!weapon || weapon->GetAmmoLeft() < 1)
        return nullptr;
    char meshName[64];
    snprintf(meshName, sizeof meshName, "%s", weapon->GetBulletGeometry());
    char *mesh = meshName[0] ? meshName : nullptr;
    const int type = weapon->GetWeaponType();
    CGrenade *grenade;
    auto make = [&](auto *tag, float radius) -> CGrenade * {
        using T = std::remove_pointer_t<decltype(tag)>;
        return UsedMemoryManager ? new (UsedMemoryManager) T(mesh, this, radius) : new T(mesh, this, radius);
    };
    if (type == GEAR_HAND_GRENADE_A || type == GEAR_HAND_GRENADE_B) {
        grenade = make(static_cast<CGrenade *>(nullptr), GEAR_GRENADE_BLAST);
    } else if (type == GEAR_REMOTE_GRENADE) {
        CRemoteGrenade *remoteOne = static_cast<CRemoteGrenade *>(
            make(static_cast<CRemoteGrenade *>(nullptr), GEAR_REMOTE_GRENADE_BLAST));
        if (remoteGrenade)
            remoteGrenade->Release();
        remoteOne->Add_Ref();
        remoteGrenade = remoteOne;
        grenade = remoteOne;
    } else {
        grenade = make(static_cast<CHayWireGrenade *>(nullptr), GEAR_GRENADE_BLAST);
    }
    if (Gear_Networked() && !remote)
        Global_Network->SendGrenadePacket(this);
    Entity_Class *owner = weapon->GetOwner();
    if (!owner || !owner->isRemote())
        weapon->SetSavedAmmo(weapon->GetAmmoLeft() - 1);
    Matrix_3D_Class placement = povNode ? povNode->Get_World_Transform() : Transform;
    const Vector_3D_Class from = hand ? hand->Get_World_Transform().Position() : Transform.Position();
    placement.p[0] = from.x;
    placement.p[1] = from.y;
    placement.p[2] = from.z;
    grenade->Transform = placement;
    grenade->SetOrigin(from);
    const SPHERE local = grenade->Get_bSphere();
    Vector_3D_Class centre(local.x, local.y, local.z), world;
    placement.Vector_Transform(&world, &centre, 1);
    grenade->SetWorldSphere(static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z),
                            static_cast<float>(local.radius));
    grenade->SetVelocity(0.0f, GEAR_THROW_UP, GEAR_THROW_AHEAD);
    grenade->SetHitPoints(Damage_With_Kinds(weapon->GetHitPoints(), GEAR_GRENADE_KIND));
    if (Global_Display_List) {
        grenade->Add_Ref();
        Global_Display_List->Append(grenade);
    }
    if (Terrain) {
        grenade->Add_Ref();
        Terrain->AddToBulletList(grenade, true, false);
    }
    grenade->Release();
    return grenade;
}

// --- Servos, weapons, instruments -----------------------------------------------

void CGear::Play_Servo(Servo which)
{
    C3DNoise *sounds[] = {kneelServoSound, crouchServoSound, standUpServoSound, jumpServoSound, grenadeServoSound};
    Play_Gear_Sound(sounds[which]);
}

void CGear::ChangeWeapon(bool force, int slot)
{
    Play_Gear_Sound(weaponSwitchSound);
    Entity_Class::ChangeWeapon(force, slot);
}

void CGear::AddWeapon()
{
    Play_Gear_Sound(pickUpSound);
    Entity_Class::AddWeapon();
}

void CGear::EnableInstrument()
{
    if (fireControlPanel)
        fireControlPanel->Activate();
    if (sensorControlPanel)
        sensorControlPanel->Activate();
}

// Called by the views that look from outside the cockpit: the sensors'
// panel is hidden, not switched off, so the radar keeps its contacts (a
// switched-off radar drops them); the HUD key switches it off for good.
void CGear::DisableInstrument()
{
    if (fireControlPanel)
        fireControlPanel->DeActivate();
    if (sensorControlPanel)
        sensorControlPanel->Show(false);
}

void CGear::InstantDeath()
{
    Biped_Gear_Class::InstantDeath();
    if (!JukeBox)
        return;
    for (C3DNoise *sound : {jumpJetSound, drowningSound, drowningSound2})
        if (sound)
            JukeBox->Stop(sound);
    if (GetFlag())
        DropFlag(true);
}

// --- The AI's modes ---------------------------------------------------------------

namespace {

// While the world plays a cinematic its gears keep their feet: one on
// wheels is not sent skating by the AI's movement modes.
bool Gear_World_Holds_Wheels() { return World && World->IsCinematicControl(); }

}   // namespace

bool CGear::EnterMovementMode()
{
    CBrainContext *b = brain;
    if (wheelMode && !Gear_World_Holds_Wheels())
        Gear_Set_Mode(b, 6);
    if (Terrain && Terrain->Is_Space() && !groundContact) {
        WheelMode(false);
        Queue_Gear_Event(GEAR_CONTROL_SPACE_FLOAT, false);
        return true;
    }
    switch (Gear_Mode(b)) {
    case 4:
        WheelMode(false);
        SetMaxSpeed(movement1);
        Request_Posture(1);
        Queue_Gear_Event(GEAR_CONTROL_CROUCH_MOVE, false);
        break;
    case 5: {
        WheelMode(false);
        const int p = animationManager ? Gear_Posture(animationManager->Get_Current_State()) : -1;
        const bool running = p == GEAR_ANIM_STATE_WALK || p == GEAR_ANIM_STATE_RUN;
        Queue_Gear_Event(running && GetGroundSpeed() > walkSpeed ? GEAR_CONTROL_ON_FOOT_FAST : GEAR_CONTROL_ON_FOOT,
                         false);
        SetMaxSpeed(movement1);
        Request_Posture(0);
        break;
    }
    case 6:
        if (movement1 < 2) {
            WheelMode(false);
            SetMaxSpeed(movement1);
            Queue_Gear_Event(GEAR_CONTROL_ON_FOOT, false);
        } else {
            SetMaxSpeed(movement2);
            WheelMode(true);
            Queue_Gear_Event(GEAR_CONTROL_SKATE, false);
        }
        Request_Posture(0);
        break;
    case 3:
        WheelMode(false);
        SetMaxSpeed(movement1);
        Request_Posture(2);
        Queue_Gear_Event(GEAR_CONTROL_KNEEL_MOVE, false);
        break;
    default:
        Queue_Gear_Event(GEAR_CONTROL_NONE, false);
        break;
    }
    return true;
}

bool CGear::EnterStaticMode()
{
    if (Terrain && Terrain->Is_Space() && !groundContact) {
        Queue_Gear_Event(GEAR_CONTROL_SPACE_FLOAT, false);
        return true;
    }
    const int posture = Gear_Posture_Of(brain);
    if (posture == 1) {
        Queue_Gear_Event(GEAR_CONTROL_CROUCH_STILL, false);
    } else if (posture == 2) {
        Queue_Gear_Event(GEAR_CONTROL_KNEEL_STILL, false);
    } else if (posture == 0 && Gear_Mode(brain) == 6 && !Gear_World_Holds_Wheels()) {
        Queue_Gear_Event(GEAR_CONTROL_SKATE, false);
    } else if (posture == 0) {
        WheelMode(false);
        Queue_Gear_Event(GEAR_CONTROL_STAND, false);
    }
    Request_Posture(posture);
    return true;
}
