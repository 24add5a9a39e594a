// The launchers' frame and their missiles; the mortars' aim above the
// target. Main thread only.
#include "gameobjs/weapons/launcher.h"

#include <cmath>

#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/bezier_missile.h"
#include "gameobjs/weapons/mortar.h"
#include "host/mt7_log.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/memreuse.h"

namespace {

constexpr float GUIDED_LAUNCHER_STEP = 0.007000000216066837f;
constexpr float GUIDED_LAUNCHER_LIMIT = 0.3490658104419708f;
constexpr uint16_t GUIDED_LAUNCHER_RETICLE = 3;
constexpr uint16_t GUIDED_MORTAR_LAUNCHER_RETICLE = 4;
// Becomes the missile's turnRate. Missile_Turn multiplies it by the sideways part of the line of
// sight and by dt, so a part of 0.4 over 0.05 s turns the missile 2.5 x 0.4 x 0.05 = 0.05 radians.
constexpr double GUIDED_MISSILE_TURN_RATE = 2.5;
constexpr double GUIDED_SHELL_GUIDANCE = 3.0;
constexpr double GUIDED_SHELL_SPARE = 0.5;

// Builds a T in the effect-object pool when there is one, otherwise on the heap. The arguments are
// taken by value, so the missile's constructor sees copies of the launcher's fields and not the
// fields themselves.
template <class T, class... Args>
CMissile *Pooled_Missile(Args... args)
{
    if (UsedMemoryManager)
        return new (UsedMemoryManager) T(args...);
    return new T(args...);
}

} // namespace

// The low arc that carries a shell `distance` on flat ground: the range of a
// throw at speed v and elevation theta is v^2 sin(2 theta) / g, so theta is
// half the arcsine of r g / v^2. Out of reach the shell goes as far as it
// can, at 45 degrees.
double Mortar_Elevation(double distance, double speed)
{
    // Also keeps a zero distance at zero speed from becoming 0 / 0 below.
    if (distance <= 0)
        return 0;
    // y is the sine of twice the elevation. With y = 0.5 the root is 0.866, the arctangent 30
    // degrees and the result 15 degrees.
    double y = distance * PHYSICS_GRAVITATIONAL_CONSTANT / (speed * speed);
    // Beyond 1 the root below would be taken of a negative number and give NaN. At 1 the
    // arctangent is pi/2 and the result pi/4; a zero speed with a positive distance ends here too.
    if (y > 1)
        y = 1;
    return 0.5 * std::atan2(y, std::sqrt(1 - y * y));
}

// --- Plain launcher ----------------------------------------------------------------------

CMissileLauncher::CMissileLauncher(char *name, Entity_Class *owner_, char *buffer, bool flag)
    : CWeapon(name, owner_, buffer, flag), mortar(flag)
{
    // PostSimulate casts this field to unsigned, where -1 would turn into the largest code.
    if (trailEffect == -1)
        trailEffect = 0;
}

CMissileLauncher::CMissileLauncher(char *name) : CWeapon(name) {}

CMissile *CMissileLauncher::CreateMissile()
{
    return Pooled_Missile<CMissile>(Geometry(), static_cast<FLARE *>(nullptr), collateralRadius, owner);
}

void CMissileLauncher::PostSimulate(double dt)
{
    // Cleared before the early returns, so that a matrix marked valid in an earlier step is not
    // taken for this step's.
    firingMatrixValid = false;
    // IsRoundAvailable stands first in the test so that it gets dt on each step, even while the
    // launcher is not selected or triggered.
    if (!IsRoundAvailable(dt) || !selected || !triggered) {
        Pass_PostSimulate(dt);
        return;
    }
    // Reached when a shot is asked for and a round is due, so the empty sound answers a pull of
    // the trigger and does not run while idle.
    if (ammo <= 0) {
        if (emptySound && JukeBox)
            JukeBox->PlaySound(emptySound);
        Pass_PostSimulate(dt);
        return;
    }
    // The round is spent before the missile is made, and CreateMissile can rely on it: with 4
    // rounds loaded, a swarm rocket is built with 3 in ammo.
    DecAmmo();
    IncrementShotsStat();
    Matrix_3D_Class muzzle = GetFiringMatrix();
    CMissile *m = CreateMissile();
    if (!m)
        return;
    m->SetExplosion(static_cast<unsigned int>(trailEffect));
    m->AssignScript(scriptName);
    if (bulletSound) {
        // The added reference goes with the sound to the missile; the launcher keeps its own for
        // the next round.
        bulletSound->Add_Ref();
        m->SetSound(bulletSound);
    }
    if (firingSound) {
        firingSound->SetPosition(muzzle.Position());
        firingSound->AttachObject(nullptr, true);
    }
    CWeapon::PostSimulate(dt, muzzle, m);
    if (firingSound && JukeBox)
        JukeBox->PlaySound(firingSound);
}

// --- Swarm and guided launchers ------------------------------------------------------------

CSwarmingRocketLauncher::CSwarmingRocketLauncher(char *name, Entity_Class *owner_, char *buffer, bool)
    : CMissileLauncher(name, owner_, buffer, false)
{
    // Written so that a speed that is not a number is refused too.
    if (!(std::fabs(speed) < SWARM_MAX_SPEED)) {
        mt7_log(MT7_LOG_ERROR, "weapon %s: a swarm launcher's bullet velocity must stay below %g", name ? name : "",
                SWARM_MAX_SPEED);
        // The constructor still finishes; this flag is what marks the weapon as unusable.
        definitionValid = false;
    }
}

CMissile *CSwarmingRocketLauncher::CreateMissile()
{
    return Pooled_Missile<CBezierMissile>(Geometry(), static_cast<FLARE *>(nullptr), collateralRadius, targetPoint,
                                          owner, static_cast<unsigned int>(ammo));
}

CGuidedMissileLauncher::CGuidedMissileLauncher(char *name, Entity_Class *owner_, char *buffer, bool)
    : CMissileLauncher(name, owner_, buffer, false)
{
    // Without a joint there is no swing to limit, and the reticle stays as the base class left it.
    if (!joint)
        return;
    joint->SetRate(GUIDED_LAUNCHER_STEP, GUIDED_LAUNCHER_STEP);
    joint->Set_Constraints(-GUIDED_LAUNCHER_LIMIT, GUIDED_LAUNCHER_LIMIT, -GUIDED_LAUNCHER_LIMIT,
                           GUIDED_LAUNCHER_LIMIT);
    reticleType = GUIDED_LAUNCHER_RETICLE;
}

CMissile *CGuidedMissileLauncher::CreateMissile()
{
    if (!activeTarget)
        return CMissileLauncher::CreateMissile();
    return Pooled_Missile<CGuidedMissile>(Geometry(), static_cast<FLARE *>(nullptr), collateralRadius, owner,
                                          static_cast<Hierarchy_Object_Class *>(activeTarget),
                                          GUIDED_MISSILE_TURN_RATE);
}

// --- Mortars -----------------------------------------------------------------------------------

CMortarLauncher::CMortarLauncher(char *name, Entity_Class *owner_, char *buffer, bool flag, double countdown)
    : CMissileLauncher(name, owner_, buffer, flag), range(countdown)
{}

CMissile *CMortarLauncher::CreateMissile()
{
    // Despite its name, range is the countdown given to the constructor, not a distance.
    return Pooled_Missile<CMortarMissile>(Geometry(), static_cast<FLARE *>(nullptr), collateralRadius, owner, range);
}

void CMortarLauncher::SetActiveTarget(Vector_3D_Class point)
{
    trackingTime = 0;
    const Matrix_3D_Class o = owner ? *owner->Get_Transform() : Matrix_3D_Class();
    const Vector_3D_Class d = point - o.Position();
    const double theta = Mortar_Elevation(d.Mag(), speed);
    // The line to the target is taken into the owner's frame, pitched up by theta there and then
    // put back into the world. Its length does not change: for a target 100 straight ahead and
    // theta of 15 degrees, the aim point lies about 97 ahead and 26 up.
    Vector_3D_Class p = Matrix_3D_Class(0, -theta, 0, Vector_3D_Class(0, 0, 0)).Rotate_Vector(o.Unrotate_Vector(d));
    o.Vector_Transform(&p, &p, 1);
    targetPoint = p;
    // The joint turns to the raised point, not to the target itself.
    if (joint)
        joint->Set_Target(p);
}

void CMortarLauncher::SetActiveTarget(Matrix_3D_Class &m)
{
    trackingTime = 0;
    const Matrix_3D_Class o = owner ? *owner->Get_Transform() : Matrix_3D_Class();
    const Vector_3D_Class d = m.Position() - o.Position();
    const double theta = Mortar_Elevation(d.Mag(), speed);
    // Here the frame is m's own: the part of the line along m's z axis is kept, any sideways part
    // is dropped, and the raised vector is carried out through m.
    const double z = m.Unrotate_Vector(d).z;
    Vector_3D_Class p = Matrix_3D_Class(0, -theta, 0, Vector_3D_Class(0, 0, 0)).Rotate_Vector(Vector_3D_Class(0, 0, z));
    m.Vector_Transform(&p, &p, 1);
    targetPoint = p;
    if (joint)
        joint->Set_Target(p);
}

CGuidedMortarLauncher::CGuidedMortarLauncher(char *name, Entity_Class *owner_, char *buffer, bool flag,
                                             double countdown)
    : CMortarLauncher(name, owner_, buffer, flag, countdown)
{
    reticleType = GUIDED_MORTAR_LAUNCHER_RETICLE;
}

CMissile *CGuidedMortarLauncher::CreateMissile()
{
    // Falls back to the mortar's plain shell, which still gets the countdown; the guided shell
    // below is built without it.
    if (!activeTarget)
        return CMortarLauncher::CreateMissile();
    return Pooled_Missile<CGuidedMortarMissile>(Geometry(), static_cast<FLARE *>(nullptr), collateralRadius, owner,
                                                static_cast<Hierarchy_Object_Class *>(activeTarget),
                                                GUIDED_SHELL_GUIDANCE, GUIDED_SHELL_SPARE);
}
