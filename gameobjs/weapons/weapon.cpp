#include "gameobjs/weapons/weapon.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "aisystem/brain/ailib.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "render/face_material.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/mesh_cache.h"

namespace {

const char MUZZLE_TEXTURE[] = "smokmuzc.tga";
const char JOINT_NAME[] = "join";
const char FIRING_NODE[] = "POF";
const char FIRING_NODE_LOWER[] = "pof";

// Defaults of a fresh weapon.
const int DEFAULT_AMMO = 999;
const int DEFAULT_AUTO_BURST = 3;
const float DEFAULT_MAX_RANGE = 1000.0f;
const float DEFAULT_MORTAR_ANGLE = -15.0f;
const double DEFAULT_LIFETIME = 40.0;
const char DEFAULT_NAME[] = "WPN";
const float MUZZLE_LENGTH = 1.5f, MUZZLE_HEIGHT = 0.5f, MUZZLE_SETBACK = 0.5f;
const uint8_t MUZZLE_FULL = 255;

// Sound channels of a carried weapon: the player's, and a weapon lying in
// the world.
const int USER_SOUND_CHANNEL = 4;
const int DROPPED_SOUND_CHANNEL = 6;

// --- Announced record buffers ---------------------------------------------

struct Record_Region {
    const char *begin;
    size_t size;
};

std::vector<Record_Region> &Regions()
{
    static std::vector<Record_Region> regions;
    return regions;
}

}   // namespace

void Weapon_Records_Add(const char *begin, size_t size)
{
    if (!begin || size == 0)
        return;
    // A buffer freed without notice may have been reused: a new one
    // replaces whatever it overlaps.
    std::vector<Record_Region> &r = Regions();
    for (auto it = r.begin(); it != r.end();)
        if (it->begin < begin + size && begin < it->begin + it->size)
            it = r.erase(it);
        else
            ++it;
    r.push_back({begin, size});
}

void Weapon_Records_Remove(const char *begin, size_t size)
{
    std::vector<Record_Region> &r = Regions();
    for (auto it = r.begin(); it != r.end();)
        if (it->begin >= begin && it->begin < begin + size)
            it = r.erase(it);
        else
            ++it;
}

size_t Weapon_Record_Room(const char *record)
{
    for (const Record_Region &r : Regions())
        if (record >= r.begin && record < r.begin + r.size)
            return r.size - static_cast<size_t>(record - r.begin);
    return 0;
}

// --- Construction ----------------------------------------------------------

CWeapon::CWeapon(char *name, Entity_Class *owner_, char *buffer, bool flag) : CWeapon(name)
{
    owner = owner_;
    constructionFlag = flag;
    Initialize();
    if (buffer)
        Load(buffer);
    else
        Load();
    lru = 0;
    trackingTime = 0;
    shots = 0;
    firingMatrixValid = false;
    triggered = netTriggered = 0;
}

CWeapon::CWeapon(char *name)
    : Hierarchy_Object_Class(name), owner(nullptr), ownerObjectId(0), serial(0), weaponType(0), definitionNumber(0),
      hardPoint(0), ammo(0), maxAmmo(0), damaged(0), kind(WEAPON_KIND_RANGED), targetPoint(0, 0, 0), selected(0),
      triggered(0), netTriggered(0), holdTrigger(0), lifetime(0), mountPart(nullptr), burstAmount(0), burst(0),
      burstPause(false), burstInterval(0), burstPauseTimer(0), autoBurst(0), roundsInBurst(0), timeBetweenRounds(0),
      trackingTime(0), maxRange(0), minRange(0), rangeMargin(0), firingSoundPlaying(0), firingSound(nullptr),
      bulletSound(nullptr), emptySound(nullptr), damagedSound(nullptr), speed(0), collateralRadius(0), mortarAngle(0),
      trailEffect(-1), flashEffect(-1), reticleType(0), hold(false), sinceLastRound(0), activeTarget(nullptr),
      bulletGeometry{}, pofName{}, weaponName{}, soundNames{}, constructionFlag(false), definitionValid(false), lru(0),
      shots(0), targetFlags(0), firingMatrixValid(false), firingNode(nullptr), joint(nullptr),
      muzzleMaterial(nullptr), muzzleFlash{}, scriptName(nullptr), weaponOffset(0), sweep(false)
{
    // The flag word's first byte starts at 1.
    targetFlags = 0;
    reinterpret_cast<uint8_t *>(&targetFlags)[0] = 1;
}

void CWeapon::Initialize()
{
    bulletGeometry[0] = pofName[0] = 0;
    timeBetweenRounds = 0;
    sinceLastRound = 0;
    burstPause = false;
    speed = 0;
    burst = 1;
    burstAmount = 0;
    autoBurst = DEFAULT_AUTO_BURST;
    burstInterval = burstPauseTimer = 0;
    maxRange = DEFAULT_MAX_RANGE;
    minRange = 0;
    collateralRadius = 0;
    lru = 0;
    ammo = maxAmmo = DEFAULT_AMMO;
    snprintf(weaponName, sizeof weaponName, "%s", DEFAULT_NAME);
    shots = 0;
    firingSoundPlaying = 0;
    firingMatrix = Matrix_3D_Class();
    selected = 0;
    kind = WEAPON_KIND_RANGED;
    damaged = 0;
    mortarAngle = DEFAULT_MORTAR_ANGLE;
    trackingTime = 0;
    trailEffect = flashEffect = -1;
    reticleType = 0;
    lifetime = DEFAULT_LIFETIME;
    if (muzzleMaterial)
        muzzleMaterial->Release();
    muzzleMaterial = new FACE_MATERIAL;
    snprintf(muzzleMaterial->Name, sizeof muzzleMaterial->Name, "%s", MUZZLE_TEXTURE);
    snprintf(muzzleMaterial->Texture_Name, sizeof muzzleMaterial->Texture_Name, "%s", MUZZLE_TEXTURE);
    // Read with the unit (the cache keeps one for every weapon), not in the
    // frame of the first shot.
    muzzleMaterial->Get_Texture();
    muzzleFlash.material = muzzleMaterial;
    muzzleFlash.blue = muzzleFlash.spare = muzzleFlash.level = MUZZLE_FULL;
    muzzleFlash.blend = true;
    muzzleFlash.shapes = MUZZLE_ALL_SHAPES;
    muzzleFlash.uv = Muzzle_UV_Sets[0].uv;
    muzzleFlash.length = MUZZLE_LENGTH;
    muzzleFlash.height = MUZZLE_HEIGHT;
    muzzleFlash.setback = MUZZLE_SETBACK;
    firingNode = nullptr;
    joint = nullptr;
    activeTarget = nullptr;
    weaponOffset = 0;
    scriptName = nullptr;   // a name set before is not ours to free here
}

void CWeapon::Drop_Sounds()
{
    for (C3DNoise **s : {&firingSound, &bulletSound, &emptySound, &damagedSound}) {
        if (*s)
            (*s)->Release();
        *s = nullptr;
    }
}

CWeapon::~CWeapon()
{
    if (activeTarget)
        activeTarget->Release();
    if (firingSoundPlaying && firingSound && JukeBox)
        JukeBox->Stop(firingSound);
    firingSoundPlaying = 0;
    Drop_Sounds();
    if (muzzleMaterial)
        muzzleMaterial->Release();
    free(scriptName);
    if (joint)
        joint->Release();
}

// --- Mounting --------------------------------------------------------------

bool CWeapon::Needs_Firing_Node() const
{
    return kind != WEAPON_KIND_MELEE && kind != WEAPON_KIND_GRENADE && kind != WEAPON_KIND_REMOTE_GRENADE;
}

void CWeapon::Mount_Firing_Node()
{
    if (!Needs_Firing_Node())
        return;
    firingNode = FindBodyPart(FIRING_NODE);
    if (!firingNode)
        firingNode = FindBodyPart(FIRING_NODE_LOWER);
}

void CWeapon::Reserve_Sounds()
{
    Drop_Sounds();
    if (!JukeBox)
        return;
    const bool user = owner && owner->IsUserControlled();
    C3DNoise **slots[4] = {&firingSound, &bulletSound, &emptySound, &damagedSound};
    for (int i = 0; i < 4; ++i)
        if (soundNames[i][0])
            *slots[i] = JukeBox->ReserveSound(soundNames[i], i == 1 ? false : user);
}

void CWeapon::Insert_Joint(float step, float limit)
{
    if (!firingNode)
        return;
    // The creator's reference is the weapon's hold; the joint takes the
    // tree's itself.
    joint = new Universal_Joint_Class(const_cast<char *>(JOINT_NAME), firingNode, step, step);
    // The joint stands where the node stood; the node hangs under it
    // unrotated.
    joint->Transform = firingNode->Transform;
    firingNode->Transform = Matrix_3D_Class();
    joint->Set_Constraints(-limit, limit, -limit, limit);
}

void CWeapon::Mount(float step, float limit)
{
    Mount_Firing_Node();
    Reserve_Sounds();
    Insert_Joint(step, limit);
}

void CWeapon::Add_Geometry(const char *model, int level)
{
    if (!Mesh_Cache || !model[0] || !Mesh_Cache_Class::Name_Fits(model))
        return;
    SIX_Mesh_Class *mesh = Mesh_Cache->Use_Item(model);
    if (!mesh)
        return;
    if (mesh->Mesh) {
        if (level <= 1)
            Add_Object(mesh->Mesh);
        else
            Add_Alternate_Geometry(mesh->Mesh, static_cast<unsigned char>(level));
    }
    mesh->Release();
}

void CWeapon::Cache_Bullet_Geometry()
{
    // Loaded once and released so that the model stays resident in the
    // cache for the rounds.
    if (!Mesh_Cache || !bulletGeometry[0] || !Mesh_Cache_Class::Name_Fits(bulletGeometry))
        return;
    if (SIX_Mesh_Class *mesh = Mesh_Cache->Use_Item(bulletGeometry))
        mesh->Release();
}

// --- Aiming ----------------------------------------------------------------

void CWeapon::Set_Constraints(float pitchMin, float pitchMax, float yawMin, float yawMax)
{
    if (joint)
        joint->Set_Constraints(pitchMin, pitchMax, yawMin, yawMax);
}

void CWeapon::SetActiveTarget(Network_Object_Class *target)
{
    if (target != activeTarget)
        trackingTime = 0;
    // The weapon keeps its own reference; the owner's ClearReferences drops
    // it when either unit leaves, so that two units aiming at each other do
    // not hold each other alive.
    if (target)
        target->Add_Ref();
    if (activeTarget)
        activeTarget->Release();
    activeTarget = target;
    if (joint)
        joint->Set_Target(static_cast<Object_Class *>(target));
}

void CWeapon::SetActiveTarget(Vector_3D_Class point)
{
    targetPoint = point;
    if (joint)
        joint->Set_Target(point);
    trackingTime = 0;
}

void CWeapon::SetActiveTarget(Matrix_3D_Class &m)
{
    targetPoint = m.Position();
    if (joint)
        joint->Set_Target(targetPoint);
}

void CWeapon::Select()
{
    selected = 1;
    Trigger(false);
}

void CWeapon::UnSelect()
{
    selected = 0;
    Trigger(false);
    if (joint)
        joint->Disable_Tracking();
}

void CWeapon::Trigger(bool on)
{
    triggered = on ? 1 : 0;
    netTriggered = triggered;
}

bool CWeapon::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    // m is the world matrix of the drawing pass: stored in Transform, a
    // weapon hung in its unit's tree would add its unit's place to itself
    // at every frame it is drawn, and fire from ever further away.
    displayTransform = m;
    return Hierarchy_Object_Class::Submit_Display_Geometry(m, camera);
}

void CWeapon::GetParticlesParentMatrix(Matrix_3D_Class &out)
{
    out = GetFiringMatrix();
}

// --- Ownership, sounds, accessors ------------------------------------------

void CWeapon::SetOwner(Entity_Class *owner_)
{
    owner = owner_;
    if (!owner || !owner->IsUserControlled())
        return;
    for (C3DNoise *s : {firingSound, emptySound, damagedSound})
        if (s)
            s->Set_Channel(USER_SOUND_CHANNEL);
}

void CWeapon::DropWeapon()
{
    owner = nullptr;
    for (C3DNoise *s : {firingSound, emptySound, damagedSound})
        if (s)
            s->Set_Channel(DROPPED_SOUND_CHANNEL);
}

void CWeapon::ShutTheFuckUp()
{
    if (!firingSoundPlaying)
        return;
    if (firingSound && JukeBox)
        JukeBox->Stop(firingSound);
    firingSoundPlaying = 0;
}

void CWeapon::SetScriptName(const char *name)
{
    free(scriptName);
    scriptName = name ? strdup(name) : nullptr;
}

void CWeapon::SetPOFName(const char *name)
{
    snprintf(pofName, sizeof pofName, "%s", name ? name : "");
}

void CWeapon::IncrementShotsStat()
{
    ++shots;
    // Once a network game has ended here its hits no longer count (nor
    // hurt), and the others have its tallies of the end: a round fired in
    // the closing seconds is no part of the game either, or the player's
    // own tally would count rounds that no table of the game shows.
    const bool over = World && World->IsEnding() && Global_Config && Global_Config->IsMultiPlayer();
    if (Global_Stats && owner && owner->IsUserControlled() && !over)
        ++Global_Stats->shots;
}
