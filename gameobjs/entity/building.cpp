/*
 * Runs the life of mission buildings: the side they are given, their smoke and lights, their fall,
 * and the service or role they provide until then. Death plays the explosion and, for a model with
 * a damaged form, ends in Fall, as InstantDeath begins with it; Fall calls the virtual Leave_Role
 * and then takes the building off the session's count. The counted classes share one static
 * counter per class, entered in SetSide and left in Leave_Role or the destructor, whichever comes
 * first. The service buildings work frame by frame from Simulate, which finds the service point,
 * picks a target, and calls Repair_Target when the timer runs out.
 */
#include "gameobjs/entity/building.h"

#include <cstdio>
#include <cstdlib>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/shell_transfer.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

// Pairs a model part with the effect started at its position; a part the model lacks is skipped.
struct Smoke_Stack {
    const char *part;
    const char *effect;
};

// Smoke stacks, in the order they are started.
const Smoke_Stack SMOKE_STACKS[] = {
    {"SM1", "SMOKE_STACK"},     {"SM2", "SMOKE_STACK2"},    {"SM3", "SMOKE_STACK"},
    {"SM4", "SMOKE_STACK2"},    {"SM5", "SMOKE_STACK"},     {"SM6", "SMOKE_STACKBLAH"},
    {"SM7", "SMOKE_STACKBLAH"}, {"SM8", "SMOKE_STACKBLAH"}, {"SM9", "SMOKE_STACKBLAH"},
};

const float SMOKE_SCALE = 2.0f;
const float LIGHT_SCALE = 1.0f;
const float LIGHT_WARM_UP = 2.0f;   // seconds a light runs ahead so it shows lit at once

// The AI's control class of buildings.
const int16_t AI_BUILDING_CLASS = 14;

// Multiplayer games in which every building stands neutral.
bool Neutral_Buildings_Game()
{
    // Without a configuration the game counts as single player, so buildings keep the side they
    // are given.
    if (!Global_Config || !Global_Config->IsMultiPlayer())
        return false;
    const int type = Global_Config->GetMpGameType();
    return type == 1 || type == 2;
}

bool Multiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

// Returns the effect's handle; the callers take 0 to mean that nothing was started. The name is
// copied into a local array, which cuts it at 31 characters.
int Start_Effect(const char *name, const Vector_3D_Class &where, float scale)
{
    char effect[32];
    snprintf(effect, sizeof effect, "%s", name);
    Matrix_3D_Class identity;
    return psCreateParticleEffect(effect, where, scale, nullptr, identity, 1, psPARTICLE_WHITE);
}

// The level of a model's damaged form, or 0 when it has none.
unsigned char Damaged_Level(Object_Class *model)
{
    // The level count itself serves as the index of the damaged form: a model reporting 3 is
    // switched to level 3 when it dies, while one reporting 1 or 4 leaves no wreck.
    const int levels = model->GetLODLevel();
    return levels == 2 || levels == 3 ? static_cast<unsigned char>(levels) : 0;
}

}   // namespace

// These counters are static and outlive the buildings, so every building counted in must also be
// counted off, or the next mission would start with a wrong count.
Building_Side_Count Comm_Array_Class::NumberOfInstances;
Building_Side_Count Gear_Storage_Class::NumberOfInstances;
Building_Side_Count Headquarters_Class::NumberOfInstances;

bool Building_Side_Count::Increment(int side)
{
    if (side != 1 && side != 2)
        return false;
    ++count[side - 1];
    return true;
}

// True only on the step from 1 to 0. A count already at 0 stays there and gives false, so a side's
// last building is not reported lost twice.
bool Building_Side_Count::Decrement(int side)
{
    if ((side != 1 && side != 2) || count[side - 1] <= 0)
        return false;
    return --count[side - 1] == 0;
}

// Side 0 leaves `held` at 0, so a later real side can still be counted. After SetSide(1), a call
// of SetSide(2) changes nothing here: the building stays counted for side 1.
void Building_Side_Count::Count_In(int side, int &held)
{
    if (held == 0 && Increment(side))
        held = side;
}

bool Building_Side_Count::Count_Out(int &held)
{
    // `held` is cleared before the decrement, so a second call passes side 0 and gets false. That
    // lets a destructor call this after Leave_Role has already done so.
    const int side = held;
    held = 0;
    return Decrement(side);
}

// ---------------------------------------------------------------------------
// Building_Class

Building_Class::Building_Class(char *name, int kind, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), smokeCount(0), smokeEffects(nullptr), lightEffects(0),
      explosionKind(kind)
{
    // Registered buildings are simulated every frame (the role buildings
    // run their service and sensors there).
    SetMovingUnit(true);
    // The motor sound starts only at the top sound level.
    if (JukeBox && JukeBox->GetSoundLevel() == JUKEBOX_TOP_LEVEL && motorSound)
        JukeBox->PlaySound(motorSound);
}

Building_Class::~Building_Class()
{
    if (motorSound && JukeBox)
        JukeBox->Stop(motorSound);
    delete[] smokeEffects;
}

// May be called repeatedly: the handles and counts are reset, so a second call finds nothing to
// stop. Only the first smokeCount entries hold started effects.
void Building_Class::KillParticleEffects()
{
    if (smokeEffects)
        for (int i = 0; i < smokeCount; ++i)
            psStopParticleEffect(smokeEffects[i]);
    delete[] smokeEffects;
    smokeEffects = nullptr;
    smokeCount = 0;
    if (lightEffects)
        psStopParticles(lightEffects);
    lightEffects = 0;
}

void Building_Class::InitializeParticleEffects(bool)
{
    // Kind 1 leaves before anything is allocated, so it has no effects to stop when it dies.
    if (explosionKind == 1)
        return;
    // Old effects go first, so calling this again restarts the set instead of doubling it. With
    // particles switched off the building is left with none.
    KillParticleEffects();
    if (!b_PARTICLES_VISIBLE)
        return;
    smokeEffects = new int32_t[MAX_SMOKES];
    for (int i = 0; i < MAX_SMOKES; ++i)
        smokeEffects[i] = -1;
    for (const Smoke_Stack &stack : SMOKE_STACKS) {
        if (smokeCount >= MAX_SMOKES)
            break;
        Hierarchy_Object_Class *part = FindBodyPart(stack.part);
        if (!part)
            continue;
        const int handle = Start_Effect(stack.effect, Find_Parent_Transform(part, nullptr).Position(), SMOKE_SCALE);
        // Failed starts are not stored, which keeps the handles packed at the front for
        // KillParticleEffects.
        if (handle != 0)
            smokeEffects[smokeCount++] = handle;
    }
    // Lights LT0..LT9 take the effect "LT0", LT10..LT19 "LT1", and so on.
    for (char tens = '0'; tens <= '3'; ++tens)
        for (char units = '0'; units <= '9'; ++units) {
            char part_name[8];
            // The first ten parts have a single digit: \"LT7\", not \"LT07\". Part \"LT25\" takes
            // the effect \"LT2\".
            if (tens == '0')
                snprintf(part_name, sizeof part_name, "LT%c", units);
            else
                snprintf(part_name, sizeof part_name, "LT%c%c", tens, units);
            Hierarchy_Object_Class *part = FindBodyPart(part_name);
            if (!part)
                continue;
            char effect[8];
            snprintf(effect, sizeof effect, "LT%c", tens);
            const int handle = Start_Effect(effect, Find_Parent_Transform(part, nullptr).Position(), LIGHT_SCALE);
            if (handle == 0 || !psMT7_ParticleSystem.IsReady())
                continue;
            psMT7_ParticleSystem.psSimulateEmitters(handle, LIGHT_WARM_UP);
            // The first light's handle becomes the identifier of the whole group and later lights
            // are renamed to it, so one psStopParticles call puts them all out.
            if (lightEffects == 0)
                lightEffects = handle;
            else
                psMT7_ParticleSystem.psChangeParticleIdentifier(handle, lightEffects);
        }
}

void Building_Class::SetSide(int s)
{
    if (Multiplayer() && Global_Network && (s == 1 || s == 2))
        Global_Network->IncrementBuildingCount(s);
    // In these games the entity stands on side 0 whatever side was asked for, and its brain's
    // control class is left alone. Code that needs the given side must use the argument, as the
    // counted classes do.
    if (Neutral_Buildings_Game()) {
        Entity_Class::SetSide(0);
        return;
    }
    Entity_Class::SetSide(s);
    if (s != 0 && brain)
        brain->ai_control_class = AI_BUILDING_CLASS;
}

// Fall runs before the entity's own removal, while the side and role are still in place. For a
// wreck it is the second Fall, which finds the counts already given up.
void Building_Class::InstantDeath()
{
    Fall();
    Entity_Class::InstantDeath();
}

void Building_Class::Fall()
{
    // The flag is what stops the tower and the service buildings from working on as wrecks, since
    // their Simulate tests it first. Leave_Role may run more than once and must tolerate that.
    fallen = true;
    Leave_Role();
    Count_Out_Of_Session();
}

void Building_Class::Count_Out_Of_Session()
{
    // A building on side 0 is not taken off the session's count, and countedOut keeps a wreck's
    // later removal from lowering it again.
    if (countedOut || !Multiplayer() || !Global_Network || side == 0)
        return;
    countedOut = true;
    Global_Network->DecrementBuildingCount(side);
}

// Runs once per building, however often it is called. It records the killer, tells the network,
// plays the explosion for its kind, and then either leaves a wreck or hands over to the entity's
// death.
void Building_Class::Death()
{
    if (deathStarted)
        return;
    deathStarted = true;
    // The last unit that struck it, or nobody.
    Entity_Class *striker = brain ? brain->last_striker : nullptr;
    killer = striker;
    if (Multiplayer() && Global_Config->GetMpGameType() == 5 && striker && striker->GetSide() != side &&
        striker->IsUserControlled() && Global_Transfer)
        ++Transfer_Stats(Global_Transfer)->flagsCaptured;   // enemy buildings destroyed, in strategic games
    // A death that came in by packet is not sent out again.
    if (Multiplayer() && Global_Network && !GotDeathPacket())
        Global_Network->SendBuildingDeathPacket(this);
    switch (explosionKind) {
    case 0:
        KillParticleEffects();
        GeneralExplosion(7);
        break;
    case 1: GeneralExplosion(8); break;
    case 2: GeneralExplosion(75); break;
    case 3: GeneralExplosion(76); break;
    default: break;
    }
    // A model with a damaged form stays in the world as a wreck. It is
    // destroyed all the same: its role and the session's count of its side
    // go now (a team game whose buildings all leave wrecks could otherwise
    // never end, and a wrecked array would go on sharing its side's radar),
    // and its removal later counts nothing out again.
    if (const unsigned char level = Damaged_Level(this)) {
        // The wreck skips Entity_Class::Death, so Fall has to be called here to give up the role
        // and the session's count.
        SetLODPointer(level);
        Fall();
        return;
    }
    Entity_Class::Death();
}

// ---------------------------------------------------------------------------
// The counted role buildings

Comm_Array_Class::~Comm_Array_Class()
{
    // Covers a building removed without giving up its count, for example when Leave_Role returned
    // early. Only the count is corrected; the effects of losing the last array belong to
    // Leave_Role.
    NumberOfInstances.Count_Out(countedSide);
}

void Comm_Array_Class::SetSide(int s)
{
    // Counts the side asked for, since Building_Class::SetSide may put the entity on side 0.
    NumberOfInstances.Count_In(s, countedSide);
    Building_Class::SetSide(s);
}

void Comm_Array_Class::Leave_Role()
{
    // Returning here leaves countedSide set, and the destructor counts the array off later.
    if (side == 0 || !Multiplayer() || !countedSide)
        return;
    // Kept in a local because Count_Out clears countedSide.
    const int lost = countedSide;
    // Count_Out stands first so that the count drops whichever side the local player is on. With
    // two arrays on side 1, the first loss takes 2 to 1 and ends here; the second reaches 0 and,
    // for a player of side 1, goes on to switch off radar sharing and the map.
    if (!NumberOfInstances.Count_Out(countedSide) || !Global_User_Entity || Global_User_Entity->GetSide() != lost)
        return;
    CRadar::SharingRadar = false;
    if (World)
        World->EnableTacticalMap(false);
    // A player looking at the tactical map is sent back to the cockpit, as the map has just been
    // disabled.
    if (GlobalTacticalView && World)
        World->Change_View(VIEW_COCKPIT);
    if (Global_Console)
        Global_Console->SetMessageText("%s", DESTROYED_MESSAGE);
}

Gear_Storage_Class::~Gear_Storage_Class()
{
    NumberOfInstances.Count_Out(countedSide);
}

void Gear_Storage_Class::SetSide(int s)
{
    NumberOfInstances.Count_In(s, countedSide);
    Building_Class::SetSide(s);
    // A living storage sets its side's respawn interval to 4.0; Leave_Role sets 17.0 once the
    // side's last one has fallen, so losing one of two changes nothing.
    if (s != 0 && IsAlive() && Global_Network)
        Global_Network->SetRespawnInterval(s, 4.0, false);
}

void Gear_Storage_Class::Leave_Role()
{
    if (side == 0 || !countedSide)
        return;
    const int lost = countedSide;
    if (NumberOfInstances.Count_Out(countedSide) && Global_Network)
        Global_Network->SetRespawnInterval(lost, 17.0, true);
}

Headquarters_Class::~Headquarters_Class()
{
    NumberOfInstances.Count_Out(countedSide);
}

void Headquarters_Class::SetSide(int s)
{
    NumberOfInstances.Count_In(s, countedSide);
    Building_Class::SetSide(s);
}

void Headquarters_Class::Leave_Role()
{
    if (side == 0 || !countedSide)
        return;
    const int lost = countedSide;
    // While the side has another headquarters standing, its units are left as they are.
    if (!NumberOfInstances.Count_Out(countedSide) || !Global_AI_Manager)
        return;
    // Begin and Next return a pointer to a list entry, null at the end; the entry itself may also
    // be null, hence the second test.
    if (CBrain_Class *side_brain = Global_AI_Manager->Find_Brain(lost))
        for (Entity_Class **unit = side_brain->units.Begin(); unit; unit = side_brain->units.Next())
            if (*unit)
                (*unit)->ActivateUnit(0);
}

// ---------------------------------------------------------------------------
// Guard tower

Guard_Tower_Class::Guard_Tower_Class(char *name, char *buffer, char **buffers)
    : Building_Class(name, 0, buffer, buffers)
{
    CSensorControl *sensors = new CSensorControl(this, -1, nullptr, GlobalFont);
    sensorControlPanel = sensors;
    if (brain) {
        // The brain and the entity both hold the control, so the brain's hold gets a reference of
        // its own.
        sensors->Add_Ref();
        brain->AddSensorControl(sensors);
    }
}

// The entity releases the sensor control.
Guard_Tower_Class::~Guard_Tower_Class() = default;

void Guard_Tower_Class::Leave_Role()
{
    sensorsOn = false;
    ActivateUnit(0);
}

void Guard_Tower_Class::Simulate(double dt)
{
    // Without this test a wreck would switch itself on again the frame after Leave_Role turned it
    // off.
    if (HasFallen())
        return;
    ActivateUnit(1);
    if (sensorControlPanel)
        sensorControlPanel->Activate();
    sensorsOn = true;
    if (brain)
        brain->Simulate(Transform, dt);
}

// ---------------------------------------------------------------------------
// Service buildings

Repair_Class::Repair_Class(char *name, char *buffer, char **buffers)
    : Building_Class(name, 0, buffer, buffers), notifySound(nullptr), repairPointState(0), repairPoint(0, 0, 0),
      repairRadius(0), repairInterval(0.9), repairTimer(0), target(nullptr)
{
    SetInitializing(false);
}

Repair_Class::~Repair_Class()
{
    Set_Target(nullptr);
    if (notifySound)
        notifySound->Release();
}

// A null or dead unit just clears the target. A new one starts with a full interval, so the first
// service step comes only after it has waited that long.
void Repair_Class::Set_Target(Entity_Class *unit)
{
    if (target)
        target->Release();
    target = nullptr;
    if (unit && unit->IsAlive()) {
        repairTimer = repairInterval;
        unit->Add_Ref();
        target = unit;
    }
}

void Repair_Class::Compute_Repair_Point()
{
    // Marked before the search, so a model without \"HP1\" is searched once and the building then
    // stays idle.
    repairPointState |= POINT_LOOKED_FOR;
    if (Hierarchy_Object_Class *part = FindBodyPart("HP1")) {
        repairPoint = Find_Parent_Transform(part, nullptr).Position();
        // Replaces a radius given earlier through Set_Repair_Radius, so that call takes effect
        // only after the point has been found.
        repairRadius = 3.0;
        repairPointState |= POINT_EXISTS;
    } else {
        repairPointState &= static_cast<uint8_t>(~POINT_EXISTS);
    }
}

// Does at most one thing a frame: take a target, drop it, or advance its timer. A unit taken in
// this frame is therefore first timed in the next.
void Repair_Class::Simulate(double dt)
{
    if (HasFallen())
        return;
    if (!(repairPointState & POINT_LOOKED_FOR))
        Compute_Repair_Point();
    if (!Has_Repair_Point())
        return;
    if (!target) {
        Check_For_New_Target();
        return;
    }
    if (!target->IsAlive()) {
        Set_Target(nullptr);
        return;
    }
    Vector_3D_Class where = target->Get_Transform()->Position();
    // Leaving needs a distance above the radius and arriving one below it, so a unit exactly on
    // the edge keeps its present state.
    if (AILIB_quick_distance(repairPoint, where) > repairRadius)
        Set_Target(nullptr);
    else if (Update_Timer(dt))
        Repair_Target();
}

void Repair_Class::Check_For_New_Target()
{
    Entity_Class *user = Global_User_Entity;
    // A building on side 0 serves the local player whatever side that player is on.
    if (!user || (side != 0 && side != user->GetSide()))
        return;
    Vector_3D_Class where = user->Get_Transform()->Position();
    if (AILIB_quick_distance(repairPoint, where) < repairRadius)
        Set_Target(user);
}

// With an interval of 0.5 and dt of 0.1, perk bit 8 takes the timer through 0.3 and 0.1 to -0.1,
// so a step is due on the third frame.
bool Repair_Class::Update_Timer(double dt)
{
    if (!target || !target->IsAlive())
        return false;
    // Perk bit 8 doubles the service rate.
    repairTimer -= (target->GetPerks()[0] & (1u << 8)) ? 2 * dt : dt;
    if (repairTimer > 0)
        return false;
    // The overshoot is dropped, so a long frame yields one step and not several.
    repairTimer = repairInterval;
    return true;
}

void Repair_Class::Play_Sound_Here()
{
    // The derived constructors leave the sound null when there is no JukeBox.
    if (!notifySound)
        return;
    notifySound->Set_Position(Transform.Position());
    notifySound->AttachObject(nullptr, true);
    if (JukeBox)
        JukeBox->PlaySound(notifySound);
}

Repair_Bay_Class::Repair_Bay_Class(char *name, char *buffer, char **buffers) : Repair_Class(name, buffer, buffers)
{
    notifySound = JukeBox ? JukeBox->ReserveSound("misweld1.wav", false) : nullptr;
    // Replaces the 0.9 set by the base constructor; Set_Target reads it when a unit arrives.
    repairInterval = 0.5;
}

Repair_Bay_Class::~Repair_Bay_Class() = default;

// One step of repair: the weapons mended, then the first statistic below
// its value at the last backup raised by one, else the damage smoke and
// limp taken away.
void Repair_Bay_Class::Repair_Target()
{
    if (!Has_Repair_Point() || !target)
        return;
    Entity_Class &unit = *target;
    for (int slot = 0; slot < WEAPON_RACK_SLOTS; ++slot)
        if (CWeapon *weapon = unit.GetWeapon(slot))
            weapon->Repair();
    // Backup words: 0 sensors, 1 fire control, 2 armour, 5 movement 1, 6 movement 2.
    const int32_t *backup = unit.GetStatsBackup();
    uint32_t perks[2];
    unit.GetMaxPerks(perks);
    // The chain makes one change a step, in a fixed order. Armour at 7 with a backup of 10 takes
    // three steps, 1.5 seconds at the bay's interval, before movement is looked at. Without a
    // backup the statistics are passed over.
    if (backup && unit.GetArmor() < backup[2])
        unit.SetArmor(unit.GetArmor() + 1);
    else if (backup && unit.GetMovement1Speed() < backup[5])
        unit.SetMovement1Speed(unit.GetMovement1Speed() + 1);
    else if (backup && unit.GetMovement2Speed() < backup[6])
        unit.SetMovement2Speed(unit.GetMovement2Speed() + 1);
    else if (backup && unit.GetFireControl() < backup[1])
        unit.RepairFireControl();
    else if (backup && unit.GetSensors() < backup[0])
        unit.RepairSensorsPackage();
    else if (unit.GetPerks()[0] != perks[0] || unit.GetPerks()[1] != perks[1]) {
        // Both perk words come back in a single step, once no statistic is below its backup.
        unit.GetPerks()[0] = perks[0];
        unit.GetPerks()[1] = perks[1];
    } else {
        unit.StopLimping();
        unit.SetSmoking(0);   // which stops the damage particles
    }
    // Plays on every step, also when nothing was left to mend.
    PlayNotifySound();
}

Ammo_Dump_Class::Ammo_Dump_Class(char *name, char *buffer, char **buffers) : Repair_Class(name, buffer, buffers)
{
    notifySound = JukeBox ? JukeBox->ReserveSound("misrlod1.wav", false) : nullptr;
    repairInterval = 0.2;
}

Ammo_Dump_Class::~Ammo_Dump_Class() = default;

void Ammo_Dump_Class::Repair_Target()
{
    if (!Has_Repair_Point() || !target)
        return;
    bool refilled = false;
    for (int slot = 0; slot < WEAPON_RACK_SLOTS; ++slot) {
        CWeapon *weapon = target->GetWeapon(slot);
        // Every slot below its maximum is topped up in the same step, so several weapons refill
        // side by side and a full one is passed over.
        if (weapon && weapon->ammo < weapon->maxAmmo) {
            weapon->AddAmmo(5);
            refilled = true;
        }
    }
    // A fully stocked unit may stay at the point without the sound repeating.
    if (refilled)
        PlayNotifySound();
}
