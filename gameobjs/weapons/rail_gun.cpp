// The rail gun's shots and spiral. Main thread only.
#include "gameobjs/weapons/rail_gun.h"

#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/memreuse.h"
#include "util/random.h"

namespace {

constexpr float RAIL_BEAM_WIDTH = 0.25f;
// Negative because forward is -z in the muzzle's frame.
constexpr double RAIL_SHOT_SPEED = -1000.0;
constexpr float RAIL_MIN_LENGTH = 1.0f;
constexpr unsigned RAIL_MUZZLE_SET_BIT = 0x8000;

} // namespace

float max_range = 200.0f;
float dn_dz = 3.0f;
float dphi_dz = 0.4f;
float rad = 0.0f;
float Vr = 5.0f;

// Only the distance along -z counts; sideways offset is ignored. A d.z of -350 gives 350, cut to
// 200; a point behind the muzzle, d.z = 5, gives -5, raised to 1.
float Rail_Spiral_Length(const Vector_3D_Class &d)
{
    float length = static_cast<float>(-d.z);
    if (length > max_range)
        length = max_range;
    if (length < RAIL_MIN_LENGTH)
        length = RAIL_MIN_LENGTH;
    return length;
}

CRailGun::CRailGun(char *name, Entity_Class *owner_, char *buffer, bool)
    : CLaserCanon(name, owner_, buffer), aiShot(nullptr), beamEnd(0, 0, 0), spiralLength(0)
{
    description.width = RAIL_BEAM_WIDTH;
    description.colour[0] = 19;
    description.colour[1] = 160;
    description.colour[2] = 241;
    description.colour[3] = 100;
    // Its flash is the axial triangle only, in one of two texture sets
    // picked once by the weapon.
    muzzleFlash.shapes = MUZZLE_AXIAL;
    muzzleFlash.uv = Muzzle_UV_Sets[(static_cast<unsigned>(Random()) & RAIL_MUZZLE_SET_BIT) ? 2 : 3].uv;
    // Without an AI shot aiShot stays null, so every later use tests it first.
    if (Hits_By_Aim() || !owner)
        return;
    char *geometry = bulletGeometry[0] ? bulletGeometry : nullptr;
    aiShot = UsedMemoryManager ? new (UsedMemoryManager) CLaser(geometry, owner, &description)
                               : new CLaser(geometry, owner, &description);
    aiShot->SetVelocity(0, 0, static_cast<float>(RAIL_SHOT_SPEED));
    // The shot starts dead, because Shoot only revives one that is not alive.
    aiShot->InstantDeath();
}

CRailGun::~CRailGun()
{
    if (aiShot) {
        aiShot->InstantDeath();
        aiShot->Release();
    }
}

void CRailGun::SetActiveTarget(Vector_3D_Class point)
{
    CWeapon::SetActiveTarget(point);
}

// Fires one round. beamEnd is set before the gun is queued, since DisplayBeam measures the spiral
// from it.
void CRailGun::Shoot()
{
    if (aiShot)
        aiShot->On();
    // With no ammo an AI shot may still be revived, but nothing is queued, counted or sounded.
    if (ammo <= 0) {
        if (aiShot && !aiShot->IsAlive()) {
            aiShot->SetHitPoints(Damage_From_Word(Damage_Kinds(GetHitPoints()) | DAMAGE_LASER));
            Revive(aiShot);
        }
        return;
    }
    if (Hits_By_Aim()) {
        beamEnd = Aim_Point();
        Teleported_Hit(beamEnd);
    } else {
        // The AI's shot ends at its aim point too, so that its spiral has
        // the shot's length.
        beamEnd = Aim_Point();
        DAMAGE_TYPE word = Beam_Damage();
        if (owner)
            owner->AttemptDamage(word);
        IncrementShotsStat();
        // A shot still in flight is left alone; the round's damage, sound and count go ahead
        // regardless.
        if (aiShot && !aiShot->IsAlive()) {
            aiShot->SetHitPoints(word);
            Revive(aiShot);
        }
    }
    Start_Firing_Sound();
    Queue_Beam_Weapon(this);
    Count_Round();
}

// Runs on each selected, undamaged step that fires no round.
void CRailGun::Hold()
{
    flashNeeded = true;
    if (aiShot) {
        // IsOn must be read before Off: the first Hold after a shot finds it on and keeps the
        // sound mark, and the next one clears it.
        if (!aiShot->IsOn())
            firingSoundPlaying = 0;
        aiShot->Off();
        aiShot->InstantDeath();
        KillParticleFlash();
    } else if (firingSound) {
        firingSoundPlaying = 0;
    }
}

// Calls the hierarchy's Simulate directly, bypassing the laser cannon's own step.
void CRailGun::Simulate(double dt)
{
    firingMatrixValid = false;
    Hierarchy_Object_Class::Simulate(dt);
    if (!selected || damaged) {
        KillParticleFlash();
        return;
    }
    // The order matters: IsRoundAvailable gets its dt even with the trigger up, but is not called
    // during a burst pause.
    if (!burstPause && IsRoundAvailable(dt) && triggered)
        Shoot();
    else
        Hold();
    // The trigger lasts one step and must be set again for the next.
    triggered = 0;
}

void CRailGun::DisplayBeam(Camera_Class &camera)
{
    const Matrix_3D_Class muzzle = GetFiringMatrix();
    // World aim point turned into the muzzle's frame, as Rail_Spiral_Length expects.
    const Vector_3D_Class d = muzzle.Unrotate_Vector(beamEnd - muzzle.Position());
    spiralLength = Rail_Spiral_Length(d);
    CreateParticleEffectSpiral(muzzle, spiralLength, dn_dz, dphi_dz, rad, Vr);
    CLaserCanon::DisplayBeam(camera);
}
