// The foot soldier: its set-up, hits, dying and death, its blown state and
// the events of its movement modes.
#include "gameobjs/vehicles/vehicle_infantry.h"

#include <cmath>

#include "aisystem/brain/brain.h"
#include "dynamics/particles.h"
#include "gameobjs/entity/debris.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/world.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "render/shadows.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/sim_random.h"

// Models a foot soldier on top of the walking gear class, replacing its set-up, damage, death and
// some of its forces. The constructor and Initialize both end in Infantry_Setup, which resets the
// state and prepares death animations and cries. TakeHit either kills at once or marks the soldier
// dying, and MainPhysicsLoop then counts down to Death. ApplyImpactForce marks him blown, a flag
// the force overrides at the end read to drop his own control and damping. The movement mode
// methods turn the brain's posture byte into a posture request and an animation event.
int32_t (*Infantery_Draw)() = Sim_Random;

namespace {

const Vector_3D_Class INFANTRY_ZERO(0.0, 0.0, 0.0);
constexpr int INFANTRY_UNIT_KIND = 3;
// Death animations: the sets 14 and 15, the callback over most of each.
constexpr int INFANTRY_DEATH_SET_A = 14, INFANTRY_DEATH_SET_B = 15;
constexpr float INFANTRY_DEATH_FROM = 0.6f, INFANTRY_DEATH_TO = 0.99f;
constexpr int INFANTRY_DEATH_SLOT_A = 0, INFANTRY_DEATH_SLOT_B = 1;
// The order matters to Cry, which counts from 1: the first goes with an outright kill, the second
// and third with the two dying animations.
const char *const INFANTRY_CRIES[3] = {"peodeth4.wav", "peodeth6.wav", "peodeth7.wav"};
constexpr int INFANTRY_HAYWIRE_POINTS = -10;
// Life points must fall below this for an outright kill: 50 points less a hit of 150 gives -100
// and a slow death, while 151 gives an instant one.
constexpr int INFANTRY_OVERKILL = -100;
constexpr double INFANTRY_DYING_BASE = 2.0;
// Brings a draw of up to 2147483647 into the range from 0 to 1.
constexpr double INFANTRY_PER_DRAW = 1.0 / 2147483647.0;
constexpr int INFANTRY_EVENT_DIE_A = 11, INFANTRY_EVENT_DIE_B = 12;
constexpr int INFANTRY_EVENT_STAND = 13, INFANTRY_EVENT_WALK = 14, INFANTRY_EVENT_RUN = 15;
constexpr int INFANTRY_EVENT_CROUCH_STILL = 16, INFANTRY_EVENT_PRONE_STILL = 17;
constexpr int INFANTRY_EVENT_CROUCH_MOVE = 18, INFANTRY_EVENT_CRAWL = 19;
constexpr double INFANTRY_RUNNING_SHARE = 0.8;
constexpr unsigned int INFANTRY_SHADOW_CLASS = 4;
// A soldier's shadow is a 32-texel square, half a gear's.
constexpr int INFANTRY_SHADOW_SIDE = 32;
// The debris chunk: no push for a dying soldier, a small one otherwise.
constexpr float INFANTRY_CHUNK_FORCE = 0.12f, INFANTRY_CHUNK_STREAM = 0.75f;
constexpr int INFANTRY_CHUNK_LIFE = 120, INFANTRY_CHUNK_SMOKE = 4;
char INFANTRY_BLOOD[] = "BLOOD";

// State 0x7FFF counts as standing still just like 0, so it does not set stepping.
bool Infantry_Idle(int state) { return state == 0 || state == 0x7FFF; }
bool Infantry_Moving(int state) { return state == 1 || state == 2 || state == 5 || state == 6; }

}   // namespace

// Does nothing when called; Infantry_Setup hangs it on both death animations.
void Infantery_Death_CallBack(void *) {}

CInfantery::CInfantery(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(name, userControlled, definition, weapons)
{
    particlesNode = FindBodyPart("TST");
    Infantry_Setup();
}

CInfantery::~CInfantery() { Release_Death_Cries(); }

// The node lookup and the set-up are repeated after the base class has initialized, so
// Infantry_Setup must bear running more than once on the same soldier.
void CInfantery::Initialize(char *name, char *definition, char **weapons)
{
    Biped_Gear_Class::Initialize(name, definition, weapons);
    particlesNode = FindBodyPart("TST");
    Infantry_Setup();
}

void CInfantery::Infantry_Setup()
{
    const double M = manoeuvrability;
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    // inverseMass must not be zero here. The same mass serves as inertia about all three axes.
    const double mass = 1.0 / inverseMass;
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Vehicle_Body_Rest(Physics_Core, Transform);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    dyingTime = 0.0f;
    dying = false;
    blown = false;
    // Both accelerations grow with manoeuvrability: a value of 10 gives 60 for turning and 50 for
    // forward, and the two drags set with the latter get 50 as well.
    turnAcceleration = 3.0 * M + 30.0;
    forwardAcceleration = mechanicalDrag = sideslipDrag = 3.0 * M + 20.0;
    yawDamping = 30.0;
    aerodynamicDrag = 30.0;
    traction = 2.0;
    stabilizing = 100.0;
    angularDamping = Vector_3D_Class(5.0, 5.0, 5.0);
    landingSeverity = 0.0;
    safeLandingSpeed = 2.0 * G;
    fatalLandingSpeed = 4.0 * G;
    collisionCount = 0;
    floorPointCount = 0;
    Vehicle_Fit_Fire_Control(*this);
    // Soldiers are drawn without specular highlights.
    Game_Flags &= ~OBJ_FLAG_SPECULAR;
    if (brain)
        brain->ai_control_class = INFANTRY_UNIT_KIND;
    // Made only once, so a repeated set-up does not leak the earlier shadow.
    if (!shadow)
        shadow = new Shadow_Geometry_Class_32(static_cast<float>(Get_bSphere().radius), INFANTRY_SHADOW_SIDE, false,
                                              INFANTRY_SHADOW_CLASS, nullptr);
    // The death animations, each with its callback and a reference kept.
    const int sets[2] = {INFANTRY_DEATH_SET_A, INFANTRY_DEATH_SET_B};
    const int slots[2] = {INFANTRY_DEATH_SLOT_A, INFANTRY_DEATH_SLOT_B};
    for (int i = 0; i < 2; ++i) {
        if (!animationManager)
            break;
        // The key frames can only be reached through the animation the torso is playing, so each
        // death set has to be selected first. A set without data is skipped and the other is still
        // tried.
        Select_Animation(sets[i], false);
        Hierarchy_Object_Class *torso = FindBodyPart("BDB");
        Animation_Class *playing = torso ? torso->Get_Animation() : nullptr;
        ANIMATION_DATA *data = playing ? playing->Get_Key_Frames_Data() : nullptr;
        if (!data)
            continue;
        data->Set_Callback(Infantery_Death_CallBack, INFANTRY_DEATH_FROM, INFANTRY_DEATH_TO);
        Keep_Animation(slots[i], data);
    }
    // Hanging the callbacks left the second death animation on the body:
    // the soldier stands in his script's initial animation again.
    if (animationManager)
        animationManager->Set_Initial_State(this);
    // Safe to repeat, as the earlier cries are released before new ones are reserved.
    Reserve_Death_Cries();
}

// Without a JukeBox the entries stay null after the release, and Cry checks for that.
void CInfantery::Reserve_Death_Cries()
{
    Release_Death_Cries();
    if (!JukeBox)
        return;
    for (int i = 0; i < 3; ++i) {
        deathCries[i] = JukeBox->ReserveSound(INFANTRY_CRIES[i], false);
        if (deathCries[i])
            deathCries[i]->AttachObject(this, false);
    }
}

void CInfantery::Release_Death_Cries()
{
    // The loop takes each entry by reference so that clearing it reaches the array; a second call
    // then finds nulls and releases nothing twice.
    for (C3DNoise *&cry : deathCries) {
        if (cry)
            cry->Release();
        cry = nullptr;
    }
}

// Expects 1 to 3, as the array index is one lower. The number is recorded even when no sound can
// be played.
void CInfantery::Cry(int i)
{
    lastCry = i;
    if (JukeBox && deathCries[i - 1])
        JukeBox->PlaySound(deathCries[i - 1]);
}

// Records the event even without an animation manager. TakeHit queues its death events itself
// because it passes true as the last argument, not false.
void CInfantery::Queue(int event)
{
    lastEvent = event;
    if (animationManager)
        animationManager->Queue_Event(event, this, false);
}

// --- Hits and death -------------------------------------------------------------

void CInfantery::TakeHit(DAMAGE_TYPE word, int, bool sound, CBullet *bullet)
{
    const uint32_t amount = Damage_Amount(word);
    const uint32_t kinds = Damage_Word(word);
    // Hits without an amount, or on a soldier who can no longer be hurt, leave before any score,
    // blood or sound.
    if (amount == 0 || dead || (Game_Flags & OBJ_FLAG_NO_DAMAGE) || Hits_Are_Over())
        return;
    // Drops the life points below zero before the amount is subtracted, so the hit is fatal
    // whatever he had. An amount of 5 leads to -15 and a slow death, 91 to -101 and an outright
    // one.
    if (kinds & DAMAGE_HAYWIRE)
        LifePoints = INFANTRY_HAYWIRE_POINTS;
    // Comes before the remote check, so a remote soldier still credits the shooter and bleeds,
    // though the subtraction below is skipped for him.
    if (bullet) {
        if (brain)
            brain->SetLastStriking(bullet, nullptr);
        if (Entity_Class *shooter = bullet->owner) {
            shooter->SuccessfulDamage(bullet, this);
            if (shooter->IsUserControlled() && shooter->GetSide() != GetSide() && World)
                if (dt_Stats *stats = World->GetStats())
                    ++stats->hits;
        }
        psCreateParticleEffect(INFANTRY_BLOOD, INFANTRY_ZERO, 1.0f, particlesNode ? particlesNode : this,
                               Matrix_3D_Class(), 1, psPARTICLE_WHITE);
    }
    if (remote)
        return;
    if (sound && damageSound && JukeBox)
        JukeBox->PlaySound(damageSound);
    // How hard the hit was for the AI, against the hit points before it.
    const uint16_t severity = amount > static_cast<uint32_t>(LifePoints >> 2)   ? 4
                              : amount > static_cast<uint32_t>(LifePoints >> 3) ? 3
                                                                                : 2;
    if (brain)
        brain->hit_signal_pending = severity;
    // Widening keeps the arithmetic signed; an int less an unsigned amount would be computed as
    // unsigned.
    LifePoints = static_cast<int>(static_cast<long long>(LifePoints) - amount);
    if (LifePoints > 0)
        return;
    if ((kinds & DAMAGE_RAMMING) || LifePoints < INFANTRY_OVERKILL) {
        Cry(1);
        Death();
        LifePoints = -1;
        if (brain)
            brain->status_bits |= BRAIN_STATUS_KILLED;
        return;
    }
    // The low bit of this draw picks the animation and its matching cry together. A second draw
    // sets the time, from 2.0 to 3.0, so a half-range draw gives 2.5.
    const int32_t r = Infantery_Draw();
    dying = true;
    dyingTime = static_cast<float>(Infantery_Draw() * INFANTRY_PER_DRAW + INFANTRY_DYING_BASE);
    lastEvent = (r & 1) ? INFANTRY_EVENT_DIE_A : INFANTRY_EVENT_DIE_B;
    if (animationManager)
        animationManager->Queue_Event(lastEvent, this, true);
    Cry((r & 1) ? 2 : 3);
}

// Replaces any earlier impact instead of adding to it. The position lock is lifted so that the
// force can move him, and he stays blown until Infantry_Setup clears the flag.
void CInfantery::ApplyImpactForce(Vector_3D_Class force)
{
    impactForce = force;
    impactCount = 1;
    UnLockPosition();
    blown = true;
}

// The dead flag is set first, so a repeated call does nothing. The explosion must come before
// dying is cleared, because it reads that flag to choose the chunk's force.
void CInfantery::Death()
{
    if (dead)
        return;
    dead = 1;
    GeneralExplosion(6);
    dying = false;
    Entity_Class::Death();
}

void CInfantery::GeneralExplosion(int)
{
    // A soldier who was already dying gets a force of 0, one killed outright gets 0.12.
    CChunkObject *chunk = new CChunkObject(this, dying ? 0.0f : INFANTRY_CHUNK_FORCE, INFANTRY_CHUNK_STREAM,
                                           INFANTRY_CHUNK_LIFE, true, INFANTRY_CHUNK_SMOKE, 0, 1);
    dying = false;
    // Gives up the reference this method holds from creating the chunk.
    chunk->Release();
}

// --- Movement modes ---------------------------------------------------------------

int CInfantery::Movement_Event(int style, int state, double speed, int &posture) const
{
    switch (style) {
    case 3: posture = 2; return INFANTRY_EVENT_CRAWL;
    case 4: posture = 1; return INFANTRY_EVENT_CROUCH_MOVE;
    case 5:
        // Only style 5 looks at the speed. With a maxSpeed of 10 in state 1 or 2, a speed of 9
        // runs, while exactly 8 still walks.
        posture = 0;
        return (state == 1 || state == 2) && speed > INFANTRY_RUNNING_SHARE * maxSpeed ? INFANTRY_EVENT_RUN
                                                                                      : INFANTRY_EVENT_WALK;
    case 6: posture = 0; return INFANTRY_EVENT_RUN;
    // An unlisted style returns -1 for both values, which EnterMovementMode takes as leaving
    // posture and animation as they are.
    default: posture = -1; return -1;
    }
}

bool CInfantery::EnterMovementMode()
{
    const int state = animationManager ? animationManager->Get_Current_State() : 0;
    // The high four bits hold the moving style and the low four the posture at rest: 0x52 means
    // style 5 when moving and posture 2 when still.
    const int style = brain ? (brain->posture >> 4) & 0x0F : 0;
    int posture = -1;
    const int event = Movement_Event(style, state, GetGroundSpeed(), posture);
    if (posture >= 0)
        Request_Posture(posture);
    if (event >= 0)
        Queue(event);
    return true;
}

bool CInfantery::EnterStaticMode()
{
    if (animationManager)
        animationManager->Get_Current_State();
    const int posture = brain ? brain->posture & 0x0F : 0;
    Request_Posture(posture);
    // Postures 1 and 2 have events of their own; any other value stands.
    Queue(posture == 1 ? INFANTRY_EVENT_CROUCH_STILL : posture == 2 ? INFANTRY_EVENT_PRONE_STILL : INFANTRY_EVENT_STAND);
    return true;
}

// --- Physics ---------------------------------------------------------------------

void CInfantery::MainPhysicsLoop(double dt)
{
    // The time is tested before it is reduced, so Death comes a call after it turns negative: 0.25
    // with a dt of 0.25 goes to 0, then -0.25, and the third call kills.
    if (dying) {
        if (dyingTime < 0.0f)
            Death();
        else
            dyingTime = static_cast<float>(dyingTime - dt);
    }
    if (blown) {
        // Nothing of its own holds or steers a blown soldier.
        sideslipDrag = 0.0;
        // Both dampings stay at zero until Infantry_Setup restores them, so clearing blown alone
        // would not bring them back.
        yawDamping = 0.0;
    }
    Biped_Gear_Class::MainPhysicsLoop(dt);
}

Vector_3D_Class CInfantery::ComputeAnimationTranslationDelta(double dt)
{
    const int state = animationManager ? animationManager->Get_Current_State() : 0;
    stepping = !Infantry_Idle(state);
    // The world velocity is turned into the body's frame for the animation step, and the resulting
    // move is turned back into the world's.
    const Vector_3D_Class V = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
    return Transform.Rotate_Vector(Legged_Animation_Step(*this, dt, Infantry_Moving(state), GetGroundSpeed(), V));
}

void CInfantery::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                        double throttle, double dt)
{
    // Assigning zero, not just skipping the base class, also clears whatever the caller had in
    // both vectors. The overrides below rely on the same pattern.
    if (blown)
        force = torque = INFANTRY_ZERO;
    else
        Biped_Gear_Class::CalculateControlForces(force, torque, steer, throttle, dt);
}

void CInfantery::CalculateAngularDampingForces(Vector_3D_Class &torque)
{
    if (blown)
        torque = INFANTRY_ZERO;
    else
        Biped_Gear_Class::CalculateAngularDampingForces(torque);
}

void CInfantery::CalculateMechanicalDragForce(Vector_3D_Class &force, double dt)
{
    if (blown)
        force = INFANTRY_ZERO;
    else
        Biped_Gear_Class::CalculateMechanicalDragForce(force, dt);
}

void CInfantery::CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque)
{
    // Only the torque is cleared here; the force passes through unchanged, so a blown soldier's
    // horizontal force is not limited by this step.
    if (blown)
        torque = INFANTRY_ZERO;
    else
        Biped_Gear_Class::CalculateMaxHorizontalForce(force, torque);
}

void CInfantery::CalculateAerodynamicForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    if (blown)
        force = torque = INFANTRY_ZERO;
    else
        Biped_Gear_Class::CalculateAerodynamicForces(force, torque, dt);
}
