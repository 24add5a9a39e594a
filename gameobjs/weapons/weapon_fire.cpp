// The firing cycle every weapon family shares: the trigger, the round and
// burst timers, ammunition, the firing of one round with its damage, the
// muzzle and trail effects, the firing matrices, the aiming quality and the
// spinning barrel. The families decide in their post pass when a round
// leaves. Main thread only.
#include "gameobjs/weapons/weapon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aisystem/brain/ailib.h"
#include "dynamics/particles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "sound/c3dnoise.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/memreuse.h"

namespace {

// Right angle and half of it, a little more than pi/2 and pi/4.
constexpr double FLASH_RIGHT_ANGLE = 1.5725;
constexpr double FLASH_HALF_ANGLE = 0.78625;
constexpr float FLASH_SIZE_FACTOR = 0.2f;
constexpr float FLASH_SIDE_FACTOR = 0.33333f;
constexpr int FLASH_WITH_SIDES = 1;
constexpr int FLASH_EFFECTS = 10;

// Locking reticles track a target before they report a solution.
constexpr uint16_t RETICLE_ALWAYS = 2;
constexpr uint16_t RETICLE_LOCK_A = 3;
constexpr uint16_t RETICLE_LOCK_B = 4;
constexpr float LOCK_TRACKING_TIME = 0.25f;

// The spinning barrel's rates, degrees per second (and per second squared).
constexpr double BARREL_START_SPEED = 1.1;
constexpr double BARREL_IDLE_SPEED = 50.0;
constexpr double BARREL_SPIN_UP = 7200.0;
constexpr double BARREL_SPIN_DOWN = 300.0;
constexpr double DEGREES_TO_RADIANS = 0.01745329;


bool Is_Locking_Reticle(uint16_t reticle)
{
    return reticle == RETICLE_LOCK_A || reticle == RETICLE_LOCK_B;
}

} // namespace

// Indexed by level minus FIRE_CONTROL_LOWEST, so the entries must stay in level order and match
// the range the two limits span.
const float FireControlBonus[FIRE_CONTROL_HIGHEST - FIRE_CONTROL_LOWEST + 1] = {0.2f, 0.3f, 0.5f, 0.7f, 0.8f,
                                                                                 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};

const char *const FlashTable[FLASH_EFFECTS] = {"MUZZLE_FLASH", "MUZZLE_FLASH", "MUZZLE_FLASH", "MUZZLE_FLASH",
                                               "FLARE_SMA",    "FLARE_LAR",    "MUZZLE_FLASH", "MUZZLE_FLASH",
                                               "MUZZLE_FLASH", "MUZZLE_FLASH"};

// The plain flash gets one right-angle turn. The other four tilt by half of that and differ by a
// right angle each in their third angle, which spreads the side flashes evenly around the axis.
Matrix_3D_Class yTOz(0, FLASH_RIGHT_ANGLE, 0, Vector_3D_Class(0, 0, 0));
Matrix_3D_Class yTOz_1(0, FLASH_HALF_ANGLE, 0, Vector_3D_Class(0, 0, 0));
Matrix_3D_Class yTOz_2(0, FLASH_HALF_ANGLE, FLASH_RIGHT_ANGLE, Vector_3D_Class(0, 0, 0));
Matrix_3D_Class yTOz_3(0, FLASH_HALF_ANGLE, 2 * FLASH_RIGHT_ANGLE, Vector_3D_Class(0, 0, 0));
Matrix_3D_Class yTOz_4(0, FLASH_HALF_ANGLE, 3 * FLASH_RIGHT_ANGLE, Vector_3D_Class(0, 0, 0));

float Fire_Control_Factor(int level)
{
    // Damage can push a unit's fire control below the table: it fires at
    // the lowest factor then.
    if (level < FIRE_CONTROL_LOWEST)
        level = FIRE_CONTROL_LOWEST;
    if (level > FIRE_CONTROL_HIGHEST)
        level = FIRE_CONTROL_HIGHEST;
    return FireControlBonus[level - FIRE_CONTROL_LOWEST];
}

// --- Trigger and timers ------------------------------------------------------

float CWeapon::FiringTime(int rounds)
{
    if (burst == 0)
        return 0;
    return static_cast<float>(burst) * burstInterval + static_cast<float>(rounds) * timeBetweenRounds;
}

// Advances the round timer as well as testing it, so a second call in the same step would shorten
// the wait. The call that completes the wait still returns false: with timeBetweenRounds 0.5 and
// dt 0.25, the calls after a shot return false, false, then true. The timer stands still during a
// burst pause, and each refusal but the damaged one clears the trigger and the sound flag.
bool CWeapon::IsRoundAvailable(double dt)
{
    if (damaged)
        return false;
    if (burstPause) {
        triggered = 0;
        firingSoundPlaying = 0;
        return false;
    }
    if (sinceLastRound >= timeBetweenRounds)
        return true;
    sinceLastRound += dt;
    triggered = 0;
    firingSoundPlaying = 0;
    return false;
}

// The same conditions as IsRoundAvailable without moving the timer or touching the trigger, so it
// can be asked any number of times.
bool CWeapon::HasRoundReady() const
{
    return !damaged && !burstPause && sinceLastRound >= timeBetweenRounds;
}

// Returns true only while there is still room. With maxAmmo 10, adding 2 to 8 fills the weapon and
// returns false although both rounds went in. The burst count restarts, but a pause already
// running goes on.
bool CWeapon::AddAmmo(int n)
{
    burstAmount = 0;
    ammo += n;
    if (ammo >= maxAmmo) {
        ammo = maxAmmo;
        return false;
    }
    return true;
}

bool CWeapon::Owner_Is_Remote() const
{
    return owner && owner->isRemote();
}

// The count of a remote owner's weapon is left alone here.
void CWeapon::DecAmmo()
{
    if (!Owner_Is_Remote())
        --ammo;
}

void CWeapon::Simulate(double dt)
{
    firingMatrixValid = false;
    if (burstPause) {
        burstPauseTimer += static_cast<float>(dt);
        if (burstInterval < burstPauseTimer) {
            // The excess is carried into the next pause: with an interval of 2.0 and a timer at
            // 2.1, 0.1 remains. Only one interval is taken off per step.
            burstPauseTimer -= burstInterval;
            burstAmount = 0;
            burstPause = false;
        }
    }
    Hierarchy_Object_Class::Simulate(dt);
    // The weapon holds a reference on its target. It is given back once the target is dead, and
    // the cleared pointer makes UpdateTrackingTime restart the lock.
    if (activeTarget && !activeTarget->IsAlive()) {
        activeTarget->Release();
        activeTarget = nullptr;
    }
}

// --- Firing one round ----------------------------------------------------------

void CWeapon::Pass_PostSimulate(double dt)
{
    if (Sibling)
        Sibling->PostSimulate(dt);
    if (Child)
        Child->PostSimulate(dt);
}

// The caller owns the reference of the new round. An empty geometry name is passed on as null.
CBullet *CWeapon::New_Round()
{
    char *name = bulletGeometry[0] ? bulletGeometry : nullptr;
    if (UsedMemoryManager)
        return new (UsedMemoryManager) CBullet(name, owner);
    return new CBullet(name, owner);
}

// Takes the amount out of the hit point word, scales it and packs it back into a copy of the word:
// an amount of 10 at factor 1.5 leaves as 15. The weapon's own hit points stay unscaled, so the
// factor doesn't build up from shot to shot.
DAMAGE_TYPE CWeapon::Round_Damage()
{
    const int level = owner ? owner->GetFireControl() : 0;
    const double amount = static_cast<double>(Damage_Amount(GetHitPoints())) * Fire_Control_Factor(level);
    return Damage_Set_Amount(GetHitPoints(), amount);
}

// Consumes the caller's reference. Each list gets one of its own first; with neither list present,
// the release here could destroy the round, so a caller that still needs it must hold another.
void CWeapon::Register_Round(CBullet *round)
{
    if (Global_Display_List) {
        round->Add_Ref();
        Global_Display_List->Append(round);
    }
    if (Terrain) {
        round->Add_Ref();
        Terrain->AddToBulletList(round, true, false);
    }
    round->Release();
}

void CWeapon::Show_Muzzle(const Matrix_3D_Class &firingMatrix)
{
    // One flash per round, drawn once where the round left.
    if (!muzzleFlash.shapes || !Global_Display_List)
        return;
    char name[] = "MuzzleFlash";
    CMuzzleFlash *flash = UsedMemoryManager ? new (UsedMemoryManager) CMuzzleFlash(name, &muzzleFlash)
                                            : new CMuzzleFlash(name, &muzzleFlash);
    flash->Transform = firingMatrix;
    // No Add_Ref here, unlike Register_Round: the reference from creation passes to the display
    // list.
    Global_Display_List->Append(flash);
}

// Fires one round along the given matrix. The caller may pass a prepared round, whose reference is
// used up here, or null to have one built. Ammunition is not counted down here; that is left to
// DecAmmo.
void CWeapon::PostSimulate(double dt, Matrix_3D_Class &firing, CBullet *round)
{
    Pass_PostSimulate(dt);
    firingMatrixValid = false;
    if (!round)
        round = New_Round();
    if (bulletSound) {
        bulletSound->Add_Ref();
        round->SetSound(bulletSound);
    }
    // The round's existing transform comes first in the product, so an offset set on a prepared
    // round is kept relative to the muzzle.
    round->Transform = round->Transform * firing;
    const Vector_3D_Class start = round->Transform.Position();
    round->SetOrigin(start);
    const SPHERE local = round->Get_bSphere();
    // The sphere's centre is local to the round, so it is rotated and then moved to the start.
    // Without rotation, a centre of (0,0,1) and a start of (10,0,0) give (10,0,1).
    const Vector_3D_Class centre = round->Transform.Rotate_Vector(Vector_3D_Class(local.x, local.y, local.z)) + start;
    round->SetWorldSphere(static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z),
                          local.radius);
    Vector_3D_Class velocity(0, 0, speed);
    round->SetVelocity(velocity);

    DAMAGE_TYPE word = Round_Damage();
    round->SetHitPoints(word);
    if (owner)
        owner->AttemptDamage(word);
    // The distance limit is handed over squared: a range of 500 becomes 250000. The square has to
    // fit an unsigned int, which with 32 bits means a range below 65536.
    const double range2 = static_cast<double>(maxRange) * maxRange;
    round->SetMaxDistance(static_cast<unsigned int>(range2));

    // The effects need the round alive: the lists hold it from here.
    round->Add_Ref();
    Register_Round(round);
    sinceLastRound = 0;
    // With a burst of 3 the third round starts the pause; a burst of 0 or 1 pauses after every
    // round. Simulate clears the count when the pause ends.
    if (++burstAmount >= burst)
        burstPause = true;
    if (flashEffect != -1)
        CreateParticleFlash(firing);
    if (trailEffect != -1)
        CreateParticleTrail(round);
    Show_Muzzle(firing);
    // Gives back the extra reference taken before Register_Round. The round may be gone after
    // this, so nothing below may use it.
    round->Release();
}

// --- Effects -------------------------------------------------------------------

void CWeapon::CreateParticleFlash(Matrix_3D_Class &)
{
    // Guards the table index; a code outside the table draws nothing.
    if (flashEffect < 0 || flashEffect >= FLASH_EFFECTS)
        return;
    const float size = static_cast<float>(Get_bSphere().radius) * FLASH_SIZE_FACTOR;
    const Vector_3D_Class origin(0, 0, 0);
    char name[32];
    snprintf(name, sizeof name, "%s", FlashTable[flashEffect]);
    psCreateParticleEffect(name, origin, size, this, yTOz, 1, psPARTICLE_WHITE);
    if (flashEffect != FLASH_WITH_SIDES)
        return;
    snprintf(name, sizeof name, "%s", FlashTable[0]);
    // Four smaller flashes around the main one. For a weapon of radius 10 the main flash has size
    // 2 and each side flash about 0.67.
    for (const Matrix_3D_Class *side : {&yTOz_1, &yTOz_2, &yTOz_3, &yTOz_4})
        psCreateParticleEffect(name, origin, size * FLASH_SIDE_FACTOR, this, *side, 1, psPARTICLE_WHITE);
}

tagpsPE_DATA *CWeapon::GetTrailEffect(unsigned int &colour)
{
    const unsigned int code = static_cast<unsigned int>(trailEffect);
    if (!Trail_Code_Valid(code)) {
        // A definition error: the weapon flies without a trail.
        mt7_log(MT7_LOG_ERROR, "weapon %s: trail effect %d is not in the trail table", Name ? Name : "",
                trailEffect);
        return nullptr;
    }
    return ::GetTrailEffect(code, colour);
}

void CWeapon::CreateParticleTrail(CBullet *round)
{
    Matrix_3D_Class along;
    // Swaps the y and z axes, so an effect that extends along y runs along the round's z axis, the
    // direction it flies in.
    along.m[1][1] = 0, along.m[1][2] = 1;
    along.m[2][1] = 1, along.m[2][2] = 0;
    const Vector_3D_Class origin(0, 0, 0);
    int handle = 0;
    if (Terrain && Terrain->IsSpaceTerrain()) {
        char name[] = "MT_SPACE";
        handle = psCreateParticleEffect(name, origin, 1, round, along, 1, psPARTICLE_WHITE);
    } else if (round->Transform.p[1] < GetWaterLevel()) {
        char name[] = "MT_WATER";
        handle = psCreateParticleEffect(name, origin, 1, round, along, 1, psPARTICLE_WHITE);
    } else {
        unsigned int colour = 0;
        tagpsPE_DATA *effect = GetTrailEffect(colour);
        if (effect && psMT7_ParticleSystem.IsReady())
            handle = psPlayParticleEffect(effect, origin, 1, round, along, 1, colour);
    }
    // The handle stays 0 when no effect could be played, and the round is told that too.
    round->SetParticleTrailID(handle);
}

// --- Firing matrices and aiming ------------------------------------------------------

Matrix_3D_Class CWeapon::GetFiringMatrix()
{
    // The matrix is worked out at most once between invalidations; Simulate and PostSimulate clear
    // the flag. Code that moves the firing node in between gets the old matrix. The source is the
    // firing node, else the owner's eye point, else the weapon itself.
    if (firingMatrixValid)
        return firingMatrix;
    firingMatrixValid = true;
    if (firingNode)
        firingMatrix = Find_Parent_Transform(firingNode, nullptr);
    else if (owner)
        firingMatrix = owner->GetEyePoint();
    else
        firingMatrix = Find_Parent_Transform(this, nullptr);
    return firingMatrix;
}

// Follows the weapon's own node even when there is a firing node, and is computed afresh on each
// call.
Matrix_3D_Class CWeapon::GetAlignedFiringMatrix()
{
    if (!firingNode && owner)
        return owner->GetEyePoint();
    return Find_Parent_Transform(this, nullptr);
}

void CWeapon::UpdateTrackingTime(float dt)
{
    // Only the loss of the target resets a locking reticle's time; a direct change from one target
    // to another keeps it running.
    if (Is_Locking_Reticle(reticleType) && !activeTarget)
        trackingTime = 0;
    else
        trackingTime += dt;
}

// True means the shot is good. Locking reticles ignore the point and radius and need a target held
// for 0.25: steps of 0.1 succeed on the third. Other reticles need the point within range and the
// firing line passing within the radius.
bool CWeapon::CheckTargetingError(double radius, Vector_3D_Class &point)
{
    if (reticleType == RETICLE_ALWAYS)
        return true;
    if (Is_Locking_Reticle(reticleType))
        return activeTarget && trackingTime >= LOCK_TRACKING_TIME;
    Matrix_3D_Class firing = GetFiringMatrix();
    Vector_3D_Class muzzle = firing.Position();
    if (maxRange < AILIB_quick_distance3D(muzzle, point))
        return false;
    return AILIB_will_intersect(firing, point, radius);
}

void CWeapon::SetTargetingError(Vector_3D_Class &error)
{
    // The error is added to the stored point itself, so repeated calls add up until targetPoint is
    // set anew.
    targetPoint = targetPoint + error;
    if (joint)
        joint->Set_Target(targetPoint);
}

// --- Spinning barrel -------------------------------------------------------------

CSpinningBarrel::CSpinningBarrel(char *name, SPINNING *spin_) : CMetaClass(name), spin(spin_), spinUp(false), spare{0, 0}
{
    spin->speed = BARREL_START_SPEED;
    Hierarchy_Object_Class *node = spin->node;
    Hierarchy_Object_Class *child = node ? node->Get_Child() : nullptr;
    // The child's transform is folded into the node and the child reset to identity, so the spin,
    // which turns only the node, carries the child with no offset of its own.
    if (child) {
        node->Transform = node->Transform * child->Transform;
        child->Transform = Matrix_3D_Class();
    }
}

void CSpinningBarrel::Simulate(double dt)
{
    if (spinUp) {
        if (spin->speed < spin->maxSpeed) {
            // Spinning up starts from at least the idle speed: from 1.1 with dt 0.05 the barrel
            // reaches 50 + 360 = 410, or maxSpeed if that is lower.
            spin->speed = std::max(spin->speed, BARREL_IDLE_SPEED) + BARREL_SPIN_UP * dt;
            spin->speed = std::min(spin->speed, spin->maxSpeed);
        }
        return;
    }
    // Slows by 300 per second but never below idle, so a barrel that has not fired yet also rises
    // to 50 on its first idle step.
    spin->speed = std::max(spin->speed - BARREL_SPIN_DOWN * dt, BARREL_IDLE_SPEED);
}

void CSpinningBarrel::PostSimulate(double dt)
{
    if (spin->speed <= 0 || !spin->node)
        return;
    Matrix_3D_Class &t = spin->node->Transform;
    const Vector_3D_Class keep = t.Position();
    // Speed times dt is in degrees: 50 for 0.05 s turns the barrel 2.5 degrees, about 0.044
    // radians. The position is saved and written back so that only the orientation changes.
    const Matrix_3D_Class turn(0, 0, spin->speed * dt * DEGREES_TO_RADIANS, Vector_3D_Class(0, 0, 0));
    t = turn * t;
    t.p[0] = keep.x, t.p[1] = keep.y, t.p[2] = keep.z;
}
