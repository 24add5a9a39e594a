// The laser cannons' firing: a beam shown while the trigger is held, one
// hit per round, the pulse of the beam's colour and the muzzle flare; the
// gatling laser's barrel. Main thread only.
#include "gameobjs/weapons/laser_canon.h"

#include <cstdio>

#include "dynamics/particles.h"
#include "effects/effect_material.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/world.h"
#include "math3d/vibration.h"
#include "render/face_material.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"

namespace {

const char LASER_TEXTURE[] = "effect2c.tga";
const float LASER_UV[8] = {0.76f, 0.17f, 0.76f, 0.18f, 0.99f, 0.18f, 0.99f, 0.17f};
constexpr float LASER_WIDTH = 0.3f, NARROW_LASER_WIDTH = 0.2f;
constexpr double LASER_WIDTH_PER_RADIUS = 0.3;
constexpr int LASER_FLASH_EFFECT = 4;   // "FLARE_SMA"
constexpr int BEAM_RING_SIZE = 128;
// The pulse swings the colour's fourth byte about 200 by 32 every 0.2 s;
// the wobble is handed to the beam.
const vibration_t LASER_PULSE = {32, 0, 0.2, 200, -1};
const vibration_t LASER_WOBBLE = {50, 0, 5, 0, -1};
// The player's hit round lives three passes and starts 10 units behind the
// eye; it stops 0.05 short of the aim point.
constexpr double TELEPORT_SETBACK = 10.0;
constexpr double TELEPORT_SHORT_OF_AIM = 0.05;
constexpr double GATLING_FULL_SPEED = 1080.0;   // degrees per second
constexpr float GATLING_SPIN_UP_TIME = 0.5f;

// Takes the object from the pool when there is one, otherwise from the heap.
template <class T, class... Args>
T *Pooled(Args... args)
{
    if (UsedMemoryManager)
        return new (UsedMemoryManager) T(args...);
    return new T(args...);
}

// An oscillator reset, run one step of 0 and left stopped.
template <class V>
V *Idle_Oscillator(const vibration_t &params)
{
    V *v = new V(&params);
    v->Reset();
    v->Start();
    v->Simulate(0);
    v->Stop();
    return v;
}

void Register_With_Terrain(CBullet *round)
{
    if (!Terrain)
        return;
    // This reference belongs to the terrain's bullet list; the caller keeps its own and may
    // release it, as Teleported_Hit does.
    round->Add_Ref();
    Terrain->AddToBulletList(round, true, false);
}

} // namespace

bool Queue_Beam_Weapon(CWeapon *weapon)
{
    if (!BeamWeapon)
        return false;
    int queued = 0;
    for (Object_Class **slot = BeamWeapon->Begin(); slot; slot = BeamWeapon->Next())
        ++queued;
    // The test comes before Add_Ref, so a refused weapon gains no reference that nobody would
    // drop.
    if (queued >= BEAM_RING_SIZE)
        return false;
    weapon->Add_Ref();
    BeamWeapon->Append(weapon);
    return true;
}

// --- Construction -------------------------------------------------------------------

CLaserCanon::CLaserCanon(char *name, Entity_Class *owner_, char *buffer, bool)
    : CWeapon(name, owner_, buffer, false), beam(nullptr), description{}, beamMaterial(nullptr), pulse(nullptr),
      wobble(nullptr), flashNeeded(true), flashParticle(nullptr), flashParticleId(0)
{
    // The beam keeps a pointer to the description, not a copy. Later changes by Set_Look,
    // including those in derived constructors, and by Pulse_Step therefore reach it without
    // another call.
    beamMaterial = Make_Effect_Material(LASER_TEXTURE);
    description.material = beamMaterial;
    description.uv = LASER_UV;
    Set_Look(LASER_WIDTH, 230, 0, 0, 200);
    wobble = Idle_Oscillator<CSinVibration>(LASER_WOBBLE);
    pulse = Idle_Oscillator<CSawVibration>(LASER_PULSE);
    char *geometry = bulletGeometry[0] ? bulletGeometry : nullptr;
    beam = Pooled<CLaserWeapon>(geometry, owner, &description, static_cast<CVibration *>(wobble));
    Vector_3D_Class probe(0, 0, speed);
    beam->SetVelocity(probe);
    beam->SetFakeDeath();
    SetHitPoints(Damage_With_Kinds(GetHitPoints(), DAMAGE_LASER));
    beam->SetHitPoints(GetHitPoints());
    // The beam starts out dead, so the first Revive takes the branch that resets it and registers
    // it with the terrain.
    beam->InstantDeath();
    flashEffect = LASER_FLASH_EFFECT;
}

CLaserCanon::~CLaserCanon()
{
    KillParticleFlash();
    if (beam)
        beam->Release();
    if (beamMaterial)
        beamMaterial->Release();
    delete pulse;
    delete wobble;
}

void CLaserCanon::Set_Look(float width, uint8_t b, uint8_t g, uint8_t r, uint8_t fourth)
{
    // The width scales with the weapon's bounding radius: 0.3 on a weapon of radius 2 gives 0.3 *
    // 0.3 * 2 = 0.18.
    description.width = static_cast<float>(width * LASER_WIDTH_PER_RADIUS * Get_bSphere().radius);
    description.colour[0] = b;
    description.colour[1] = g;
    description.colour[2] = r;
    description.colour[3] = fourth;
}

CHeavyLaserCanon::CHeavyLaserCanon(char *name, Entity_Class *owner, char *buffer, bool)
    : CLaserCanon(name, owner, buffer)
{
    // Replaces the look the base constructor has just set. The fourth byte holds only until the
    // first Pulse_Step, which overwrites it.
    Set_Look(LASER_WIDTH, 0, 0, 230, 255);
}

CSniperLaserCanon::CSniperLaserCanon(char *name, Entity_Class *owner, char *buffer, bool)
    : CLaserCanon(name, owner, buffer)
{
    Set_Look(NARROW_LASER_WIDTH, 230, 0, 0, 255);
}

// --- Rounds ---------------------------------------------------------------------------

bool CLaserCanon::IsRoundAvailable(double dt)
{
    if (damaged) {
        // No round; the trigger stays as the owner left it.
        if (damagedSound && JukeBox)
            JukeBox->PlaySound(damagedSound);
        return false;
    }
    if (!burstPause) {
        // The timer is tested before it advances. With 0.5 between rounds and 0.4 elapsed, a step
        // of 0.1 still yields no round but brings the timer to the limit for the next call.
        if (sinceLastRound >= timeBetweenRounds) {
            flashNeeded = true;
            return true;
        }
        sinceLastRound += dt;
    }
    triggered = 0;
    return false;
}

bool CLaserCanon::Hits_By_Aim() const
{
    return owner && (owner->IsUserControlled() || owner->isRemote());
}

DAMAGE_TYPE CLaserCanon::Beam_Damage()
{
    return Damage_With_Kinds(Round_Damage(), DAMAGE_LASER);
}

// Both Deliver_Hit and DisplayBeam ask here, so the drawn beam ends at the point the hits are
// aimed at.
Vector_3D_Class CLaserCanon::Aim_Point()
{
    if (!joint)
        return targetPoint;
    Vector_3D_Class p(0, 0, 0);
    joint->Get_Target(p.x, p.y, p.z);
    return p;
}

void CLaserCanon::Use_Round()
{
    DecAmmo();
    IncrementShotsStat();
}

void CLaserCanon::Count_Round()
{
    sinceLastRound = 0;
    // With a burst of 3 the third round sets the pause, and IsRoundAvailable then refuses until
    // PostSimulate lifts it. A burst of 0 or 1 pauses after every round.
    if (++burstAmount >= burst)
        burstPause = true;
}

void CLaserCanon::Teleported_Hit(const Vector_3D_Class &aim)
{
    char *geometry = bulletGeometry[0] ? bulletGeometry : nullptr;
    CTeleportedBullet *round = Pooled<CTeleportedBullet>(geometry, owner);
    const Matrix_3D_Class eye = owner ? owner->GetEyePoint() : GetFiringMatrix();
    round->Transform = eye;
    // The movement is expressed in the eye's frame, because the round takes the eye's transform.
    // An aim point at (0, 0, -50) there gives d.z = -50, lengthened to -60 by the setback.
    Vector_3D_Class d = eye.Unrotate_Vector(aim - eye.Position());
    d.z -= TELEPORT_SETBACK;
    round->Movement.p[0] = d.x;
    round->Movement.p[1] = d.y;
    round->Movement.p[2] = d.z;
    Vector_3D_Class back = aim - eye.Position();
    back.Normalize();
    // The hit point is pulled back towards the eye: for an aim point 50 units away it lies at
    // 49.95.
    round->SetHitPoint(aim - TELEPORT_SHORT_OF_AIM * back);
    Use_Round();
    round->SetOrigin(eye.Position());
    round->SetVelocity(0, 0, 0);
    DAMAGE_TYPE word = Beam_Damage();
    round->SetHitPoints(word);
    if (owner)
        owner->AttemptDamage(word);
    const Vector_3D_Class p = eye.Position();
    round->SetWorldSphere(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                          static_cast<float>(round->Get_bSphere().radius));
    Register_With_Terrain(round);
    // Drops the creator's reference; from here on the one taken by Register_With_Terrain keeps the
    // round alive.
    round->Release();
}

void CLaserCanon::Revive(CLaser *segment)
{
    if (!segment)
        return;
    if (segment->IsAlive()) {
        // A segment that struck nothing last frame starts again at the
        // muzzle: drawing moves it along its probe, and left there it
        // would fly on and strike nothing more while the trigger is held.
        // Nor may it stay stopped: a stopped segment probes nothing.
        segment->Transform = GetFiringMatrix();
        segment->ResetDeath();
        return;
    }
    // Only a dead segment is registered again. A living one has returned above, so it does not
    // enter the bullet list twice.
    segment->BackToLife();
    segment->Reset();
    segment->Transform = GetFiringMatrix();
    Register_With_Terrain(segment);
}

// Spends one round by one of two routes: a separate short-lived round at the aim point, or the
// beam itself. On the second route the beam gets its damage word before Revive, so it is already
// armed when it goes on the bullet list.
void CLaserCanon::Deliver_Hit()
{
    if (Hits_By_Aim()) {
        Teleported_Hit(Aim_Point());
    } else {
        DAMAGE_TYPE word = Beam_Damage();
        if (owner)
            owner->AttemptDamage(word);
        beam->SetHitPoints(word);
        Use_Round();
        Revive(beam);
    }
    Count_Round();
}

// --- Sounds and flare ---------------------------------------------------------------------

void CLaserCanon::Start_Firing_Sound()
{
    // Fire calls this in each firing frame; the flag lets the sound start once and keeps it from
    // restarting until Stop_Firing_Sound clears it.
    if (firingSoundPlaying || !firingSound)
        return;
    firingSound->SetPosition(GetFiringMatrix().Position());
    firingSound->AttachObject(nullptr, true);
    if (JukeBox)
        JukeBox->PlaySound(firingSound);
    firingSoundPlaying = 1;
}

void CLaserCanon::Stop_Firing_Sound()
{
    if (!firingSoundPlaying)
        return;
    if (firingSound && JukeBox)
        JukeBox->Stop(firingSound);
    firingSoundPlaying = 0;
}

void CLaserCanon::Pulse_Step(double dt)
{
    // Cease stops the oscillator, so a new spell of firing begins the pulse from its reset state.
    // The output is read before the step, which means the first frame shows that starting value.
    if (!pulse->Started()) {
        pulse->Reset();
        pulse->Start();
    }
    description.colour[3] = static_cast<uint8_t>(static_cast<int>(pulse->Output()));
    pulse->Simulate(dt);
}

void CLaserCanon::CreateParticleFlash(Matrix_3D_Class &)
{
    // Only one flare is tracked, so the previous one must go before its pointer is overwritten.
    KillParticleFlash();
    if (flashEffect < 0 || flashEffect >= WEAPON_FLASH_EFFECTS || !psMT7_ParticleSystem.IsReady())
        return;
    char name[32];
    snprintf(name, sizeof name, "%s", FlashTable[flashEffect]);
    psPARTICLE *p = psMT7_ParticleSystem.psCreateParticle(psMT7_ParticleSystem._FindParticleData(name));
    if (!p)
        return;
    p->psSetBaseColor(Laser_Colour(description.colour, 0) & 0x00FFFFFFu);
    p->psSetScale(1);
    p->position = GetFiringMatrix().Position();
    p->velocity = Vector_3D_Class(0, 0, 0);
    p->psSetEmitter(nullptr);
    p->psSetPreviousParticle(nullptr);
    flashParticle = p;
    // The handle is kept beside the pointer to tell whether the particle there is still this
    // cannon's flare; on a mismatch the pointer is forgotten and the particle is left alone.
    flashParticleId = p->handle;
}

void CLaserCanon::UpdateParticleFlash()
{
    if (flashParticle && flashParticle->handle == flashParticleId)
        flashParticle->position = GetFiringMatrix().Position();
    else
        KillParticleFlash();
}

void CLaserCanon::KillParticleFlash()
{
    if (flashParticle && flashParticle->handle == flashParticleId && psMT7_ParticleSystem.IsReady())
        psMT7_ParticleSystem.psDestroyParticle(flashParticle);
    flashParticle = nullptr;
    flashParticleId = 0;
}

// --- The frame ---------------------------------------------------------------------------

void CLaserCanon::Fire(double dt)
{
    // IsRoundAvailable raises flashNeeded further down, after this test, so the flare for a later
    // round appears in the next firing frame. The first flare of a burst comes from the flag Cease
    // left set.
    if (flashNeeded && firingNode) {
        Matrix_3D_Class m = GetFiringMatrix();
        CreateParticleFlash(m);
        flashNeeded = false;
    }
    Pulse_Step(dt);
    beam->On();
    Start_Firing_Sound();
    if (IsRoundAvailable(dt)) {
        Deliver_Hit();
    } else {
        // Between rounds the beam's word is built from the damage kinds alone, with the laser kind
        // added; the full word from Beam_Damage is set only when a round is delivered.
        beam->SetHitPoints(Damage_From_Word(Damage_Kinds(GetHitPoints()) | DAMAGE_LASER));
        if (!Hits_By_Aim())
            Revive(beam);
    }
    // The result is ignored on purpose of drawing alone: with a full ring this frame's beam is not
    // shown, but the hit above has already been dealt with.
    Queue_Beam_Weapon(this);
}

void CLaserCanon::Cease(double dt)
{
    flashNeeded = true;
    // The beam is switched off below, so the first idle frame still steps the pulse and the next
    // one stops it.
    if (beam->IsOn())
        Pulse_Step(dt);
    else if (pulse->Started())
        pulse->Stop();
    Stop_Firing_Sound();
    beam->Off();
    beam->InstantDeath();
    KillParticleFlash();
}

void CLaserCanon::Simulate(double dt)
{
    // Drops the cached matrix so that GetFiringMatrix works from the current pose; PostSimulate
    // does the same for its own pass.
    firingMatrixValid = false;
    Hierarchy_Object_Class::Simulate(dt);
    if (!selected || damaged) {
        KillParticleFlash();
        return;
    }
    if (triggered && !burstPause && ammo > 0)
        Fire(dt);
    else
        Cease(dt);
    // The trigger lasts one step: the owner has to set it again before the next one for firing to
    // continue.
    triggered = 0;
}

void CLaserCanon::PostSimulate(double dt)
{
    firingMatrixValid = false;
    Pass_PostSimulate(dt);
    if (!selected)
        return;
    if (burstPause) {
        burstPauseTimer += static_cast<float>(dt);
        if (burstPauseTimer > burstInterval) {
            burstAmount = 0;
            burstPause = false;
            // The overshoot is carried into the next pause. With an interval of 0.5, a timer at
            // 0.48 and a step of 0.04 reach 0.52, which ends this pause and leaves 0.02.
            burstPauseTimer -= burstInterval;
        }
    }
    UpdateParticleFlash();
}

void CLaserCanon::UnSelect()
{
    selected = 0;
    Trigger(false);
    if (joint)
        joint->Disable_Tracking();
    // An unselected weapon returns early from Simulate and never gets to Cease, so the sound has
    // to be stopped here.
    Stop_Firing_Sound();
}

void CLaserCanon::DisplayBeam(Camera_Class &camera)
{
    if (!beam->IsOn())
        return;
    // With hits by aim the beam object does not fly, so its position is set to the aim point by
    // hand. Otherwise a living beam is advanced by its own movement before it is drawn from the
    // muzzle.
    if (Hits_By_Aim()) {
        const Vector_3D_Class aim = Aim_Point();
        beam->Transform.p[0] = aim.x;
        beam->Transform.p[1] = aim.y;
        beam->Transform.p[2] = aim.z;
    } else if (beam->IsAlive()) {
        beam->Transform = beam->Movement * beam->Transform;
    }
    Matrix_3D_Class muzzle = GetFiringMatrix();
    beam->Submit_Display_Geometry(muzzle, camera);
    if (firingSound) {
        firingSound->SetPosition(muzzle.Position());
        firingSound->AttachObject(nullptr, true);
    }
}

// --- Gatling laser -------------------------------------------------------------------------

CGatlingLaser::CGatlingLaser(char *name, Entity_Class *owner, char *buffer, bool)
    : CLaserCanon(name, owner, buffer), barrel(nullptr), spinning{0, GATLING_FULL_SPEED, nullptr}
{
    Set_Look(NARROW_LASER_WIDTH, 0, 230, 0, 255);
    muzzleFlash.shapes = 0;
    // The barrel works on this same spinning record, which is how Simulate can read the speed the
    // barrel has reached.
    barrel = Mount_Spinning_Barrel(spinning);
}

CGatlingLaser::~CGatlingLaser()
{
    if (barrel)
        barrel->Release();
}

void CGatlingLaser::Trigger(bool on)
{
    // netTriggered keeps the request as given, while Simulate may clear triggered until the barrel
    // is fast enough.
    triggered = netTriggered = on ? 1 : 0;
    if (barrel)
        barrel->SetSpinUp(on);
}

void CGatlingLaser::Simulate(double dt)
{
    if (barrel) {
        // The barrel steps first, so the test sees this frame's speed: at 1079 degrees per second
        // the trigger is dropped and the base class ceases fire, at 1080 it passes.
        barrel->Simulate(dt);
        if (triggered)
            triggered = spinning.speed >= spinning.maxSpeed;
    }
    CLaserCanon::Simulate(dt);
}

void CGatlingLaser::PostSimulate(double dt)
{
    if (barrel)
        barrel->PostSimulate(dt);
    CLaserCanon::PostSimulate(dt);
}

float CGatlingLaser::FiringTime(int rounds)
{
    // Adds the spin-up to the base estimate: 2 seconds of firing become 2.5 with a barrel and stay
    // 2 without one.
    return CWeapon::FiringTime(rounds) + (barrel ? GATLING_SPIN_UP_TIME : 0.0f);
}
