#include "gameobjs/entity/entity.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/script.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "render/shadows.h"
#include "gameobjs/engine_links.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "models/anim_links.h"
#include "models/anim_manager.h"
#include "models/animation_fsm.h"
#include "models/animation.h"
#include "models/part_list.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

const char *const ENTITY_UNIT = "entity";
// The part trees the frame-rate pass accepts.
const int MAX_TREE_PARTS = 4096;
const float ENTITY_KMH_TO_MS = 0.278f;
const char *const HIT_SOUNDS[4] = {"laserhit.wav", "gerhand1.wav", "wpnmele1.wav", "wpnmele1.wav"};

bool EntityMultiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

void Release_Sound(C3DNoise *&sound)
{
    if (sound)
        sound->Release();
    sound = nullptr;
}

// Every part from `part` on, its siblings and their children, stops its
// animation.
void Drop_Part_Animations(Hierarchy_Object_Class *part)
{
    for (; part; part = part->Get_Sibling()) {
        part->Set_Animation(nullptr);
        Drop_Part_Animations(part->Get_Child());
    }
}

} // namespace

void Entity_Class::Set_Class_Defaults()
{
    orderList = nullptr;
    ordersRunning = 0;
    autoSet = 1;
    targetingId = nullptr;
    targetingIdIndex = -1;
    animationManager = nullptr;
    velocityMagnitude = 0;
    turnInput = throttleInput = 0;
    usePathSpeed = 0;
    leadingVector = Vector_3D_Class(0, 0, 0);
    sleepRequested = sleeping = 0;
    neverSleeps = EntityMultiplayer() ? 1 : 0;
    sleepCheckTimer = 2.0f + 0.5f * static_cast<float>(rand()) / (static_cast<float>(RAND_MAX) + 1.0f);
    ownedArray = nullptr;
    ownedArrayWord = 0;
    aiSteering = static_cast<float>(M_PI / 2);
    maxTurnStep = 0;
    movementState1 = movementState2 = 0;
    slopeTolerance = static_cast<float>(cos(20.0 * M_PI / 180.0));
    movementLimit = 100000;
    for (Entity_Moving_Part *&part : movingParts)
        part = nullptr;
    hasMovingParts = 0;
    for (int i = 0; i < ENTITY_FLOOR_POINTS; ++i)
        floorStart[i] = floorEnd[i] = Vector_3D_Class(0, 0, 0);
    floorPointCount = 1;
    memset(static_cast<void *>(collision_point), 0, sizeof collision_point);
    collisionCount = 0;
    speedFilter = IIR_2_Filter_Class(0.1, -0.9, 0.0);
    impactForce = Vector_3D_Class(0, 0, 0);
    impactCount = 0;
    collisionFlag = 0;
    accessName[0] = accessName[1] = 0;
    weaponAmount = hardPointAmount = grenadeAmount = backPackAmount = 0;
    activeWeapon = activeGrenade = 0;
    weaponRack = nullptr;
    weaponBuffers = nullptr;
    textWeaponCount = 0;
    aimingAccuracy = 1.0f;
    controlVector = rotation = Vector_3D_Class(0, 0, 0);
    mobile = firing = airBorne = 0;
    maxLifePoints = 0;
    statsBackup = nullptr;
    perksBackup[0] = perksBackup[1] = 0;
    smoking = 0;
    sensors = 3;
    // The level of a unit whose file gives none (every unit but the
    // catalogue's chassis): it fires at twice the damage of level 0. Kept:
    // the same level rates its aim ((2 + 5) / 8) and its fire control, and
    // our missions' fights are measured on it; a unit that should fire at
    // the factor 1.0 says FireControl 0 in its file.
    fireControl = 2;
    armor = 16;
    size = 7;
    manoeuvrability = 1;
    movement1 = 8;
    movement2 = 15;
    maxSpeed = movement1 * 6 * ENTITY_KMH_TO_MS;
    steering = manoeuvrability * 0.01f + 0.08f;
    maxWalkSpeed = maxRunSpeed = 0;
    // The walking units' foot phases when their definition names none: one
    // foot falls at the start of the walk and the other half-way through.
    // Two equal phases would find a step on every call after the first, and
    // a step right after a step is silent.
    leftFootSound = 0;
    rightFootSound = 0.5f;
    dead = injured = limping = 0;
    tacticalEnabled = 1;
    irUv = radarLevel = heat = ultraSonic = motion = magnetic = 10000;
    stealthRating = 0.15f;
    perksFlaws[0] = perksFlaws[1] = 0;
    stealthPosFilter = IIR_2_Filter_Class(0.25, -0.75, 0.0);
    stealthNegFilter = IIR_2_Filter_Class(0.25, -0.75, 0.0);
    entityPose = 0.15f;
    heatAccumulator = 0;
    fireControlPanel = nullptr;
    sensorControlPanel = nullptr;
    shadow = nullptr;
    collisionDirectionSet = 0;
    collisionDirection = Vector_3D_Class(0, 0, 0);
    flagDropTransform = Matrix_3D_Class();
    flagDropRadius2 = 0;
    lockForwardStick = lockWeapons = positionLocked = 0;
    lockedPosition = Vector_3D_Class(0, 0, 0);
    offset = index = 0;
    nextWeaponNumber = 0;
    enemyTargetingCost[0] = enemyTargetingCost[1] = 0;
    enemyTargetingSaturated = 0;
    respawnTimer = 0;
    motorSound = stepsSound = damageSound = destructionSound = wheelsSound = nullptr;
    laserHitSound = handHitSound = meleeHitSound = meleeHitSound2 = nullptr;
    particleEffect = damageParticles = 0;
    lastSpeedSetting = -1.0f;
    brain = nullptr;
    script = nullptr;
    targeted = false;
    brainFlag = false;
    movingUnit = false;
}

Entity_Class::Entity_Class(char *name, bool userControlled_, char *buffer, char **buffers)
{
    Set_Class_Defaults();
    userControlled = userControlled_;
    Initialize(name, nullptr, nullptr);
    ownedArray = nullptr;
    enemyTargetingCost[0] = enemyTargetingCost[1] = 0;
    if (name) {
        if (buffer || buffers)
            Load(buffer, buffers);
        else
            Load();
    }
    usePathSpeed = 0;
    InitializeMovingParts();
    damageParticles = 0;
}

Entity_Class::Entity_Class(Hierarchy_Object_Class *source, bool userControlled_)
{
    Set_Class_Defaults();
    userControlled = userControlled_;
    SetSlopeTolerance(20.0);
    Initialize(source ? source->Name : nullptr, nullptr, nullptr);
    if (source) {
        Transform = source->Find_Parent_Transform(source, nullptr);
        int levels = source->GetLODLevel();
        for (int level = 1; level <= levels; ++level) {
            source->SetLODPointer(static_cast<unsigned char>(level));
            if (SINGLE_MESH_GEOMETRY *g = source->Get_Geometry())
                Attach_Geometry(g, static_cast<unsigned char>(level));
        }
        if (levels > 0)
            SetLODPointer(1);
        if (Runge_Kutta_Class *d = source->Get_Dynamics())
            Attach_Dynamics(d);
        SPHERE s = source->Get_bSphere();
        Set_bSphere(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z),
                    static_cast<float>(s.radius));
    }
    aiSteering = static_cast<float>(M_PI / 2);
    maxTurnStep = 0;
    aimingAccuracy = 1.0f;
    collisionCount = 0;
    collisionFlag = 0;
    InitializeMovingParts();
    particleEffect = damageParticles = 0;
}

Entity_Class::Entity_Class(bool userControlled_)
{
    Set_Class_Defaults();
    aiSteering = static_cast<float>(M_PI / 2);
    userControlled = userControlled_;
    enemyTargetingCost[0] = enemyTargetingCost[1] = 0;
    lockForwardStick = lockWeapons = positionLocked = 0;
    InitializeMovingParts();
    particleEffect = damageParticles = 0;
}

void Entity_Class::Initialize(char *name, char *, char **)
{
    // A live unit (its order queue exists once it has been initialised)
    // goes back to the state after construction: what it holds is given
    // back and every field takes its first value again.
    if (orderList)
        Reset_Live_Unit();
    targetingId = strdup("Unit");
    targetingIdIndex = -1;
    Network_Object_Class::Initialize(name);
    neverSleeps = EntityMultiplayer() ? 1 : 0;
    UnLockPosition();
    orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};
    brain = new CBrainContext;
    if (JukeBox) {
        C3DNoise **hits[4] = {&laserHitSound, &handHitSound, &meleeHitSound, &meleeHitSound2};
        for (int i = 0; i < 4; ++i)
            *hits[i] = JukeBox->ReserveSound(HIT_SOUNDS[i], userControlled);
    }
    SetLifePoints(10);
    SetAISteering(aiSteering);
}

void Entity_Class::Reset_Live_Unit()
{
    KillDamageParticles();
    Release_Sounds();
    delete brain;
    free(targetingId);
    for (Entity_Order_Node *n = orderList->head; n;) {
        Entity_Order_Node *next = n->next;
        if (n->order)
            n->order->Release();
        delete n;
        n = next;
    }
    delete orderList;
    Dismantle_Rack();
    delete[] ownedArray;
    delete[] statsBackup;
    for (Entity_Moving_Part *part : movingParts)
        delete part;
    for (Ref_Class *held : {static_cast<Ref_Class *>(script), static_cast<Ref_Class *>(fireControlPanel),
                            static_cast<Ref_Class *>(sensorControlPanel), static_cast<Ref_Class *>(animationManager),
                            static_cast<Ref_Class *>(shadow)})
        if (held)
            held->Release();
    // Whether the world steps the unit every frame is its class's, not its
    // life's.
    const bool moving = movingUnit;
    Set_Class_Defaults();
    movingUnit = moving;
}

void Entity_Class::Release_Sounds()
{
    for (C3DNoise **s : {&motorSound, &stepsSound, &damageSound, &destructionSound, &wheelsSound, &laserHitSound,
                         &handHitSound, &meleeHitSound, &meleeHitSound2})
        Release_Sound(*s);
}

Entity_Class::~Entity_Class()
{
    // The unit's orders go first, and with them what they keep running
    // (weapons triggered, a path followed).
    PurgeOrders();
    delete orderList;
    // A carried flag stays in the mission, on the ground where the unit was.
    if (flag) {
        static_cast<CFlag_Class *>(flag)->Forget_Owner(this);
        Put_Flag_Down(true);
    }
    delete[] ownedArray;
    ownedArray = nullptr;
    delete brain;
    free(targetingId);
    if (script)
        script->Release();
    script = nullptr;
    if (weaponRack) {
        for (int slot = 0; slot < WEAPON_RACK_SLOTS; ++slot)
            if (weaponRack[slot])
                Take_Out_Of_Slot(slot);
        delete[] weaponRack;
    }
    Release_Sounds();
    if (fireControlPanel)
        fireControlPanel->Release();
    if (sensorControlPanel)
        sensorControlPanel->Release();
    if (animationManager)
        animationManager->Release();
    if (shadow)
        shadow->Release();
    delete[] statsBackup;
    for (Entity_Moving_Part *part : movingParts)
        delete part;
    // The unit's light effects and its damage smoke end with it.
    if (particleEffect)
        psStopParticleEffect(particleEffect);
    particleEffect = 0;
    KillDamageParticles();
}

void Entity_Class::SetSlopeTolerance(double degrees)
{
    slopeTolerance = static_cast<float>(cos(degrees * M_PI / 180.0));
}

void Entity_Class::Set_Targeting_ID(const char *label)
{
    free(targetingId);
    targetingId = label ? strdup(label) : nullptr;
    for (char *c = targetingId; c && *c; ++c)
        *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
}

int Entity_Class::GetSignature(int n) const
{
    const int32_t values[6] = {irUv, radarLevel, heat, ultraSonic, motion, magnetic};
    return n >= 0 && n < 6 ? values[n] : 0;
}

void Entity_Class::Finish_Definition()
{
    int m = manoeuvrability < -4 ? -4 : (manoeuvrability > 3 ? 3 : manoeuvrability);
    aiSteering = static_cast<float>((m + 5) * 0.125 * M_PI);
    maxTurnStep = 0;
    float accuracy = (fireControl + 5) / 8.0f;
    aimingAccuracy = accuracy < 0.05f ? 0.05f : (accuracy > 1.0f ? 1.0f : accuracy);
}

// A unit's death stops its running sounds; hits and death are in
// entity_hits.cpp, the frame cycle in entity_frame.cpp.
void Entity_Class::InstantDeath()
{
    dead = 1;
    Network_Object_Class::InstantDeath();
    // A unit still being built has started no sound.
    if (initializing || !JukeBox)
        return;
    for (C3DNoise *sound : {motorSound, stepsSound, wheelsSound})
        if (sound)
            JukeBox->Stop(sound);
}

void Entity_Class::ApplyImpactForce(Vector_3D_Class force)
{
    impactForce = impactForce + force;
    ++impactCount;
}

void Entity_Class::SetFloorCollisionVector(int i, Vector_3D_Class start, Vector_3D_Class end)
{
    if (i < 0 || i >= ENTITY_FLOOR_POINTS)
        return;
    floorStart[i] = start;
    floorEnd[i] = end;
}

bool Entity_Class::GetFloorCollisionVector(int i, Vector_3D_Class &start, Vector_3D_Class &end)
{
    if (i < 0 || i >= floorPointCount || i >= ENTITY_FLOOR_POINTS)
        return false;
    start = floorStart[i];
    end = floorEnd[i];
    return true;
}

void Entity_Class::SetCollisionDirection(Vector_3D_Class v)
{
    collisionDirection = collisionDirectionSet ? collisionDirection + v : v;
    collisionDirectionSet = 1;
}

void Entity_Class::Create_Animation_Manager(char *name)
{
    // The script's name comes from a definition file: one the cache cannot
    // hold leaves the unit without animations.
    if (!Animation_Data_Cache_Class::Name_Fits(name)) {
        mt7_log(MT7_LOG_ERROR, "%s: the animation script's name is too long; no animations", Name ? Name : "");
        return;
    }
    // The manager's actions reach the entity through the animation hooks,
    // which also say where the scripts lie.
    if (!Anim_LinksSet())
        Install_Animation_Links();
    // Nor has a unit whose script is not in the data (a definition may name
    // any file).
    if (!Animation_Script_Found(name, Anim_GetLinks().Objects_Path())) {
        mt7_log(MT7_LOG_ERROR, "%s: no animation script %s; no animations", Name ? Name : "", name);
        return;
    }
    if (animationManager)
        animationManager->Release();
    animationManager = new Animation_Manager_Class(name);
}

Animation_Class *Entity_Class::Get_Animation_Head()
{
    // Depth first: a part, then its children, then its next sibling; the
    // stack holds the siblings still to visit.
    Hierarchy_Object_Class *pending[HIERARCHY_MAX_PENDING];
    int waiting = 0;
    int count = 0;
    Hierarchy_Object_Class *p = this;
    while (p) {
        ++count;
        MT7_ASSERT_MSG(count < HIERARCHY_MAX_PENDING, ENTITY_UNIT, "Count < 4096");
        if (Animation_Class *a = p->Get_Animation())
            return a;
        Hierarchy_Object_Class *next = p->Get_Child();
        if (p != this && p->Get_Sibling()) {
            if (next)
                pending[waiting++] = p->Get_Sibling();
            else
                next = p->Get_Sibling();
        }
        if (!next && waiting > 0)
            next = pending[--waiting];
        p = next;
    }
    return nullptr;
}

int Entity_Class::Animation_Play_Direction()
{
    return Get_Animation_Head() ? 1 : 0;
}

void Entity_Class::Set_Animation_fps(float fps)
{
    MT7_ASSERT_MSG(!std::isnan(fps), ENTITY_UNIT, "!isnan( fps )");
    MT7_ASSERT_MSG(Count_Parts(this) < MAX_TREE_PARTS, ENTITY_UNIT, "Obj_Count < 4096");
    For_Each_Part(this, [fps](Hierarchy_Object_Class *part) {
        if (Animation_Class *a = part->Get_Animation())
            a->Set_Frame_Rate(fps);
    });
}

void Entity_Class::Set_Animation_Frame(float phase, bool write)
{
    For_Each_Part(this, [phase, write](Hierarchy_Object_Class *part) {
        Animation_Class *a = part->Get_Animation();
        if (!a)
            return;
        if (write)
            a->Set_Frame(part->Transform, phase);
        else
            a->Set_Frame(phase);
    });
}

void Entity_Class::Select_Animation(int number, bool loop)
{
    if (!animationManager)
        return;
    // The unit classes select their own sets by number while they are
    // built (deaths, the frames their callbacks watch); a damaged unit
    // record can give a class another kind's animation script, with fewer
    // sets. Such a unit goes without animations, as one whose script is
    // missing: what its script plays never comes here out of range (the
    // script's reader checks its numbers), so the manager is not in use.
    if (!animationManager->Has_Animation(number)) {
        mt7_log(MT7_LOG_ERROR, "unit %s: animation set %d is not in its animation script; no animations",
                Name && Name[0] ? Name : "(unnamed)", number);
        animationManager->Release();
        animationManager = nullptr;
        Set_Animation(nullptr);
        Drop_Part_Animations(Get_Child());
        return;
    }
    animationManager->Select_Animation(this, number, 0.0f, loop);
}

int Entity_Class::Get_Animation_Last_Active_Control()
{
    return animationManager ? animationManager->Last_Active_Signal() : -1;
}
