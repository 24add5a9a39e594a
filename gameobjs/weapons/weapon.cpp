#include "gameobjs/weapons/weapon.h"

#include "aisystem/brain/ailib.h"
#include "gameobjs/entity/netobject.h"

CWeapon::CWeapon(char *name, Entity_Class *owner_, char *buffer, bool)
    : Hierarchy_Object_Class(name), owner(owner_), ownerObjectId(0), serial(0), weaponType(0), definitionNumber(0),
      hardPoint(0), ammo(0), maxAmmo(0), damaged(0), kind(WEAPON_KIND_RANGED), targetPoint(0, 0, 0), selected(0),
      triggered(0), lifetime(0), mountPart(nullptr), burstAmount(0), autoBurst(0), roundsInBurst(0),
      timeBetweenRounds(0), trackingTime(0), maxRange(0), minRange(0), rangeMargin(0), firingSoundPlaying(0),
      firingSound(nullptr), sounds{}, muzzle(nullptr), slugSetting(0), slugValues{}, speed(0), collateralRadius(0), hold(false), sinceLastRound(0),
      activeTarget(nullptr)
{
    if (buffer)
        Load(buffer);
}

CWeapon::~CWeapon()
{
    if (activeTarget)
        activeTarget->Release();
}

bool CWeapon::Load(char *)
{
    return false;
}

void CWeapon::SetActiveTarget(Network_Object_Class *target)
{
    // The weapon keeps its own reference; the owner's ClearReferences drops
    // it when either unit leaves, so that two units aiming at each other do
    // not hold each other alive.
    if (target)
        target->Add_Ref();
    if (activeTarget)
        activeTarget->Release();
    activeTarget = target;
}

bool CWeapon::IsRoundAvailable(double dt)
{
    if (damaged || hold)
        return false;
    if (sinceLastRound >= timeBetweenRounds)
        return true;
    sinceLastRound += dt;
    return false;
}

bool CWeapon::CheckTargetingError(double radius, Vector_3D_Class &point)
{
    Matrix_3D_Class firing = GetFiringMatrix();
    Vector_3D_Class muzzle = firing.Position();
    if (AILIB_quick_distance3D(muzzle, point) > maxRange)
        return false;
    return AILIB_will_intersect(firing, point, radius);
}

Matrix_3D_Class CWeapon::GetFiringMatrix()
{
    return Find_Parent_Transform(this, nullptr);
}

void CWeapon::Set_Constraints(float, float, float, float) {}

void CWeapon::AddAmmo(int n)
{
    burstAmount = 0;
    ammo += n;
    if (ammo > maxAmmo)
        ammo = maxAmmo;
}
