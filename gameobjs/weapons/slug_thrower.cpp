// The slug throwers: the light autocannon, the light machine gun and the
// heavy machine gun, whose barrel must spin at full speed before a round
// leaves. Each round goes through the shared firing step. Main thread only.
#include "gameobjs/weapons/weapon.h"

#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/water.h"

namespace {

const char BARREL_PART[] = "zrt";
const char BARREL_NAME[] = "SPBarel";
constexpr double BARREL_FULL_SPEED = 600.0;   // degrees per second
constexpr float BARREL_SPIN_UP_TIME = 0.5f;
const float HEAVY_MUZZLE_LENGTH = 0.8f, HEAVY_MUZZLE_HEIGHT = 0.2f, HEAVY_MUZZLE_SETBACK = 0.3f;

} // namespace

// --- Slug thrower ----------------------------------------------------------------

CSlugThrower::CSlugThrower(char *name, Entity_Class *owner, char *buffer, bool)
    : CWeapon(name, owner, buffer, false)
{
    SetHitPoints(Damage_With_Kinds(GetHitPoints(), DAMAGE_SLUG));
}

void CSlugThrower::PostSimulate(double dt)
{
    firingMatrixValid = false;
    if (!IsRoundAvailable(dt) || !selected) {
        Pass_PostSimulate(dt);
        return;
    }
    if (!triggered) {
        // The sound is left to run out by itself; under water the mark
        // stays so that it is not started again.
        if (firingSoundPlaying && Transform.p[1] > GetWaterLevel())
            firingSoundPlaying = 0;
        Pass_PostSimulate(dt);
        return;
    }
    if (ammo <= 0) {
        Pass_PostSimulate(dt);
        if (firingSoundPlaying && firingSound) {
            if (JukeBox)
                JukeBox->Stop(firingSound);
            firingSoundPlaying = 0;
            if (emptySound && JukeBox)
                JukeBox->PlaySound(emptySound);
        }
        return;
    }
    DecAmmo();
    IncrementShotsStat();
    Matrix_3D_Class muzzle = GetFiringMatrix();
    CWeapon::PostSimulate(dt, muzzle, nullptr);
    if (!firingSound)
        return;
    firingSound->SetPosition(muzzle.Position());
    firingSound->AttachObject(nullptr, true);
    if (!firingSoundPlaying) {
        if (JukeBox)
            JukeBox->PlaySound(firingSound);
        firingSoundPlaying = 1;
    }
}

// --- Heavy machine gun ------------------------------------------------------------

CHeavyMachineGun::CHeavyMachineGun(char *name, Entity_Class *owner, char *buffer, bool flag)
    : CSlugThrower(name, owner, buffer, flag), barrel(nullptr), spinning{0, BARREL_FULL_SPEED, nullptr}
{
    muzzleFlash.shapes = MUZZLE_ALL_SHAPES;
    muzzleFlash.length = HEAVY_MUZZLE_LENGTH;
    muzzleFlash.height = HEAVY_MUZZLE_HEIGHT;
    muzzleFlash.setback = HEAVY_MUZZLE_SETBACK;
    barrel = Mount_Spinning_Barrel(spinning);
}

CHeavyMachineGun::~CHeavyMachineGun()
{
    if (barrel)
        barrel->Release();
}

CSpinningBarrel *CWeapon::Mount_Spinning_Barrel(SPINNING &spin)
{
    Hierarchy_Object_Class *node = FindBodyPart(BARREL_PART);
    if (!node)
        return nullptr;
    spin.node = node;
    char name[sizeof BARREL_NAME];
    snprintf(name, sizeof name, "%s", BARREL_NAME);
    CSpinningBarrel *barrel = new CSpinningBarrel(name, &spin);
    // The aiming joint and the firing node hang beside the barrel, so that
    // they do not turn with it.
    if (joint && joint != node->Get_Sibling() && node != joint->Get_Sibling()) {
        Part_Unlink(joint);
        joint->Set_Sibling(node->Get_Sibling());
        node->Set_Sibling(joint);
        joint->Set_Parent(node->Get_Parent());
    }
    // The muzzle lies on the barrel's axis.
    if (firingNode) {
        firingNode->Transform.p[0] = node->Transform.p[0];
        firingNode->Transform.p[1] = node->Transform.p[1];
    }
    return barrel;
}

void CHeavyMachineGun::Trigger(bool on)
{
    CWeapon::Trigger(on);
    if (barrel)
        barrel->SetSpinUp(on);
}

void CHeavyMachineGun::Simulate(double dt)
{
    if (barrel)
        barrel->Simulate(dt);
    // The burst pause advances only while the trigger is held; the parts
    // around the gun are simulated in any case.
    if (triggered)
        CWeapon::Simulate(dt);
    else
        Hierarchy_Object_Class::Simulate(dt);
}

void CHeavyMachineGun::PostSimulate(double dt)
{
    firingMatrixValid = false;
    if (barrel && spinning.speed >= spinning.maxSpeed) {
        CSlugThrower::PostSimulate(dt);
    } else {
        if (firingSoundPlaying) {
            if (firingSound && JukeBox)
                JukeBox->Stop(firingSound);
            firingSoundPlaying = 0;
        }
        Pass_PostSimulate(dt);
    }
    if (barrel)
        barrel->PostSimulate(dt);
}

float CHeavyMachineGun::FiringTime(int rounds)
{
    return CWeapon::FiringTime(rounds) + BARREL_SPIN_UP_TIME;
}
