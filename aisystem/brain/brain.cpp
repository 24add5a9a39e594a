/*
 * Runs the battle AI frame by frame. The manager's Simulate runs the world script, then the timers
 * and one path request, then the side brains, then the running tactics. A side other than 0 takes
 * its units through sensors, targets and orders before tactics, scripts, squads and its alert
 * level; side 0 gets its scripts alone. What one unit knows sits in its CBrainContext, which the
 * brains fill and the tests and scripts read. Signals are double-buffered: a triggered state waits
 * in a pending array until the end of the frame. Dead units and bullets are queued and leave the
 * lists after the passes, while the manager keeps a reference to each unit until Reset.
 */
#include "aisystem/brain/brain.h"
#include "aisystem/brain/ai_debug.h"
#include "aisystem/script/script_handles.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/squad.h"
#include "aisystem/squad/squadmate.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "util/sim_random.h"

CBrain_Manager_Class *Global_AI_Manager = nullptr;
Tactical_Manager_Class *Global_Tactical_Manager = nullptr;
Single_List_Class<Entity_Class *> Global_AI_Radar_List;
// Points at the unit whose orders or script are being run, and goes back to null after each pass,
// so it must not be read outside of one.
Entity_Class *Current_AI_Entity = nullptr;
CBullet *Current_AI_Bullet = nullptr;
uint32_t Global_AI_Seed = 0;
// While this is false, units still cycle their sensors and carry out the orders they have, but
// they get no new weapons targets, no context updates and no squad simulation.
bool Global_AI_Awake = false;
unsigned char AICMD_Do_Paths = 0;

namespace {

// The frame time of the latest context Simulate, shared by every PostSimulate.
double Context_Frame_Time = 0;

// The spread of a burst around the row's mean, and of the wait.
constexpr double BURST_SPREAD = 3.0;
constexpr float MIN_BURST = 1.0f;
// Seconds of engagement grace for a squadmate facing the player's side, and for others.
constexpr float ENGAGE_TIME_SQUADMATE = 2, ENGAGE_TIME_OTHER = 6;
// Points decay by this much a second; events add half their points to the hold time.
constexpr float DEFCON_DECAY_RATE = 0.5f;
constexpr float DEFCON_HOLD_SHARE = 0.5f;

// Indexed by event number, so the entries must stay in the order of those numbers.
// Defcon_Event_Points gives 0 for a number past the end.
constexpr float EVENT_POINTS[DEFCON_EVENT_COUNT] = {1, 10, 25, 5, 25, 100, 50};

// True on the host and on the clients alike; code that must run on the host alone also asks
// AmIHost.
bool Network_Game() { return Global_Network != nullptr; }

// What a shot tells of its shooter: added to the shooter's detection level
// after a near miss and after a hit.
constexpr float SHOOTER_GIVEN_AWAY = 0.25f;
constexpr float STRIKER_GIVEN_AWAY = 0.85f;

bool In_List(Single_List_Class<Entity_Class *> &list, Entity_Class *unit) { return list.Find(unit) != nullptr; }

void Append_Once(Single_List_Class<Entity_Class *> &list, Entity_Class *unit)
{
    if (!In_List(list, unit))
        list.Append(unit);
}

void Remove(Single_List_Class<Entity_Class *> &list, Entity_Class *unit)
{
    list.Extract(unit);   // the list frees the link
}

// A list's units at this moment, for passes whose steps may change the list.
std::vector<Entity_Class *> Snapshot(Single_List_Class<Entity_Class *> &list)
{
    std::vector<Entity_Class *> units;
    // Begin and Next take no cursor, so the list itself keeps the place of the walk. A nested walk
    // of the same list would disturb the outer one, which is one more reason to loop over a copy.
    for (Entity_Class **u = list.Begin(); u; u = list.Next())
        units.push_back(*u);
    return units;
}


} // namespace

double AI_Random()
{
    // The divisor is 2 to the power 31, so a 31-bit draw lands between 0 and just under 1.
    return Sim_Random() / 2147483648.0;
}

float Defcon_Event_Points(unsigned event)
{
    return event < DEFCON_EVENT_COUNT ? EVENT_POINTS[event] : 0.0f;
}

// Decides whether a unit may open fire on its current target. The first test needs a visible
// target, an alert row and no hold-fire order, and it never passes for a user-controlled unit.
// After that the first reason found wins: shot at or hit within the row's memory time, a pending
// hit signal, the enemy within engage range, or long enough in sight. With the row for level 1
// (range 64, sight 8), an enemy at 50 is engaged at once, while one at 100 needs a sight time of
// 8.
bool EngagementTest1(Entity_Class *unit, CBrainContext *c)
{
    if (!unit || !c || unit->IsUserControlled() || !c->weapons_target || !c->target_visible || c->hold_fire ||
        !c->defcon)
        return false;
    const defcon_status_struct &row = *c->defcon;
    if (c->last_shooter && row.memory_time > c->time_since_shot)
        return true;
    if (c->last_striker && row.memory_time > c->time_since_struck)
        return true;
    if (c->hit_signal_pending)
        return true;
    if (row.engage_range >= c->enemy_distance)
        return true;
    // A defensive unit answers fire and close enemies through the tests above, but seeing a
    // distant enemy for long enough doesn't make it attack.
    if (c->defensive)
        return false;
    return row.sighting_time <= c->sight_time;
}

bool AI_Out_Of_Action(Entity_Class *unit)
{
    // Covers units that may still count as alive but can no longer act, so the callers here test
    // IsAlive as well. The unit must not be null.
    return unit->IsDead() || unit->IsInjured() || unit->IsDying();
}

// ---------------------------------------------------------------------------
// Unit brain context

CBrainContext::CBrainContext()
{
    // The divisor is 2 to the power 30, so a 31-bit draw gives 0 to 2. Units created together
    // start with different values and don't all recheck their sight in the same frame.
    sight_recheck_timer = static_cast<float>(Sim_Random() / 1073741824.0);
}

CBrainContext::~CBrainContext()
{
    RemoveAllInstrument();
    Hold_Squad(nullptr);
    Hold_Path(nullptr);
}

void CBrainContext::Hold_Squad(Squad_Class *to)
{
    // The new reference is taken before the old one is dropped. If the same squad is passed again,
    // its count can't touch zero in between. Passing null just lets go of the current squad.
    if (to)
        to->Add_Ref();
    if (squad)
        squad->Release();
    squad = to;
}

void CBrainContext::Hold_Path(CPath *to)
{
    // Keeps the same order as Hold_Squad, for the same reason.
    if (to)
        to->Add_Ref();
    if (path)
        path->Release();
    path = to;
}

void CBrainContext::Simulate(Matrix_3D_Class &frame, double dt)
{
    // Without an alert row, the memory time is DEFCON_NEVER, so attackers are not forgotten after
    // a normal row's few seconds.
    const float memory = defcon ? defcon->memory_time : DEFCON_NEVER;
    // In a network game the striker is not aged here, so it stays remembered until something else
    // changes it.
    if (last_striker && !Network_Game()) {
        time_since_struck += static_cast<float>(dt);
        if (time_since_struck > memory)
            last_striker = nullptr;
    }
    if (last_shooter) {
        time_since_shot += static_cast<float>(dt);
        if (time_since_shot > memory)
            last_shooter = nullptr;
    }
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->Simulate(frame, dt);
    Context_Frame_Time = dt;
}

void CBrainContext::PostSimulate(Matrix_3D_Class &frame, double)
{
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->PostSimulate(frame, Context_Frame_Time);
}

void CBrainContext::Submit_Geometry(Matrix_3D_Class &eye, Camera_Class &camera)
{
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->Submit_Geometry(eye, camera);
}

void CBrainContext::UpdateControl()
{
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->UpdateControl();
}

void CBrainContext::NetworkSendPacket(Entity_Class *unit)
{
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->NetworkSendPacket(unit);
}

void CBrainContext::NetworkProcessPacket(packet *p)
{
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        if ((*i)->IsAlive())
            (*i)->NetworkProcessPacket(p);
}

void CBrainContext::Respawn()
{
    // The other passes skip instruments that are not alive, but this one must reach them too,
    // since dead instruments are the ones that need to come back.
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        (*i)->RespawnInstrument();
}

void CBrainContext::AddFireControl(CInstrumentManager *manager)
{
    if (!manager)
        return;
    // The list takes over the caller's reference, because RemoveAllInstrument releases each listed
    // manager once. The fire_control pointer then takes a reference of its own. A manager that is
    // replaced as fire control stays in the list and goes on being simulated.
    instruments.Append(manager);
    if (fire_control)
        fire_control->Release();
    manager->Add_Ref();
    fire_control = manager;
}

void CBrainContext::AddSensorControl(CInstrumentManager *manager)
{
    if (!manager)
        return;
    instruments.Append(manager);
    if (sensor_control)
        sensor_control->Release();
    manager->Add_Ref();
    sensor_control = manager;
    // The radar belongs to the sensor control, so the old one is dropped along with it. If the new
    // manager is not a CSensorControl or has no radar, the pointer stays null, and the code that
    // scales the radar tests for that.
    if (radar)
        radar->Release();
    radar = nullptr;
    if (CSensorControl *sensors = dynamic_cast<CSensorControl *>(manager))
        if ((radar = sensors->GetRadar()))
            radar->Add_Ref();
}

void CBrainContext::RemoveAllInstrument()
{
    // These releases give back the list's references; the loop below gives back the separate ones
    // held by the fire control, sensor control and radar pointers. Those pointers end up null, so
    // a second call finds nothing left to release.
    for (CInstrumentManager **i = instruments.Begin(); i; i = instruments.Next())
        (*i)->Release();
    instruments.Purge();
    for (CInstrument **held : {reinterpret_cast<CInstrument **>(&fire_control),
                               reinterpret_cast<CInstrument **>(&sensor_control),
                               reinterpret_cast<CInstrument **>(&radar)}) {
        if (*held)
            (*held)->Release();
        *held = nullptr;
    }
}

float CBrainContext::EngageTime(Entity_Class *unit)
{
    if (!unit)
        return 0;
    // The flag alone is not enough: a squadmate on another side than the player's, or one without
    // a player unit in the world, gets the longer time.
    if ((flags & BRAIN_FLAG_SQUADMATE) && Global_User_Entity && unit->GetSide() == Global_User_Entity->GetSide())
        return ENGAGE_TIME_SQUADMATE;
    return ENGAGE_TIME_OTHER;
}

float CBrainContext::GetStick()
{
    // The modes 0, 1 and 2 are the same ones by which AssignTactic picks the non-combat, combat
    // and post-combat tactic. A mode outside them, or a missing row, gives a stick of 0.
    if (!defcon || engagement_mode < 0 || engagement_mode > 2)
        return 0;
    return defcon->stick[engagement_mode];
}

float CBrainContext::GetFireWaitTime()
{
    if (!defcon)
        return 0;
    // The wait varies by half a second either way, so a row value of 2.7 gives 2.2 to 3.2. Nothing
    // clamps it: the first row's 0.1 can come out below zero.
    return static_cast<float>(defcon->fire_wait_time + (AI_Random() - 0.5));
}

float CBrainContext::GetBurstAmount()
{
    if (!defcon)
        return MIN_BURST;
    // The draw moves the mean by up to 1.5 either way. Level 1 has a mean of 1 and so draws from
    // -0.5 to 2.5; the floor below turns the low draws into a burst of 1.
    const float amount = static_cast<float>(defcon->burst_amount + (AI_Random() - 0.5) * BURST_SPREAD);
    return std::max(amount, MIN_BURST);
}

void CBrainContext::Change_Defcon(unsigned level, defcon_status_struct *row)
{
    // AddEntity of the side brain sets this flag, so a context that never joined a side ignores
    // changes of the alert level.
    if (!defcon_driven)
        return;
    defcon = row;
    // The level is packed into three bits of the status byte. The mask keeps the other bits, such
    // as the killed flag and the path outcome, which SendSignals still has to report.
    status_bits = static_cast<unsigned char>((status_bits & ~BRAIN_STATUS_LEVEL_MASK) |
                                             ((level & 7u) << BRAIN_STATUS_LEVEL_SHIFT));
    // The radar reaches as far as the alert row says (it keeps 50 .. 400).
    if (radar && row)
        radar->SetScale(row->sensor_range);
    // Restarts the current on or off phase of the sensors, so that its full length is measured
    // against the new row.
    sensor_timer = 0;
}

void CBrainContext::Submit_Defcon_Event(unsigned int event, Entity_Class *unit)
{
    if (unit && brain)
        brain->Submit_Defcon_Event(event, unit);
}

void CBrainContext::SetLastShooting(CBullet *bullet, Entity_Class *)
{
    if (!bullet || Network_Game())
        return;
    shot_at = 1;
    last_shooter = bullet->owner;
    time_since_shot = 0;
    // Near misses reach the squad through its leader alone, whereas SetLastStriking tells the
    // squad about a hit on any member.
    if ((flags & BRAIN_FLAG_SQUAD_LEADER) && squad)
        squad->SetLastShooting(bullet);
    // A near miss gives the shooter away a little.
    if (last_shooter)
        last_shooter->AddStealthPos(SHOOTER_GIVEN_AWAY);
}

void CBrainContext::SetLastStriking(CBullet *bullet, Entity_Class *unit)
{
    if (!bullet)
        return;
    // This is stored even when the bullet has no owner, so such a hit erases the earlier striker.
    // The steps further down need an owner and are skipped then.
    last_striker = bullet->owner;
    time_since_struck = 0;
    if (squad && !Network_Game())
        squad->SetLastStriking(bullet);
    if (!last_striker)
        return;
    if (last_striker->IsUserControlled())
        hit_by_player = 1;
    // A hit gives the striker away far more than a miss.
    last_striker->AddStealthPos(STRIKER_GIVEN_AWAY);
    if (unit && brain)
        brain->Submit_Defcon_Event(DEFCON_EVENT_HIT, unit);
}

void CBrainContext::SetFocusUnit(Entity_Class *unit, bool by_squad)
{
    focus_unit = unit;
    focus_by_squad = by_squad ? 1 : 0;
}

void CBrainContext::AbortTactic()
{
    // Changes the context alone: orders already given to the unit stay in place, and the tactical
    // manager is not told here.
    tactic = nullptr;
    flags &= static_cast<unsigned char>(~BRAIN_FLAG_TACTIC_RUNNING);
}

void CBrainContext::ResetOrigin(Vector_3D_Class &point)
{
    target_point = origin = home = point;
}

void CBrainContext::SetKilledByFountain(Entity_Class *unit)
{
    if (unit && unit->GetScript())
        unit->GetScript()->TriggerState(SCRIPT_STATE_KILLED_BY_SPAWNER);
}

bool CBrainContext::CheckTargetLine(Entity_Class *unit, CWeapon *weapon)
{
    if (!unit || !weapon)
        return false;
    // A unit that belongs to no side has no friends to look for, so its line of fire counts as
    // clear.
    if (!brain)
        return true;
    // The search goes 5 past the target, so friends standing just behind it also block the shot.
    // Without a target, DEFCON_NEVER serves as a length without a practical limit.
    const float range = weapons_target ? target_distance + 5 : DEFCON_NEVER;
    return brain->Friendlies_Clear_In_Target_Line(unit, weapon, range);
}

// ---------------------------------------------------------------------------
// Side brain

CBrain_Class::CBrain_Class(CBrain_Manager_Class *owner) : manager(owner)
{
    // A new brain starts on the row of level 1. Without a manager it has no row, and then alert
    // events are ignored.
    row = manager ? manager->Get_Defcon_Data(1) : nullptr;
    hold_time = row ? row->hold_time : DEFCON_NEVER;
    // State 0 is on for the brain's first frame. The first TransferStateFlags overwrites it, and
    // it stays off afterwards unless somebody triggers it.
    states[0] = 1;
    squadManager = new Squad_Manager_Class;
}

CBrain_Class::~CBrain_Class()
{
    Reset();
    if (squadManager)
        squadManager->Release();
}

void CBrain_Class::Reset()
{
    active = 1;
    // Clears all state flags but leaves state 0 on, just as for a new brain. The unit lists below
    // are emptied without releasing anything, because the references are held by the manager's own
    // list of units.
    ResetStateFlags(1);
    units.Purge();
    simulated_units.Purge();
    scripted_units.Purge();
    available_units.Purge();
    dead_units.Purge();
    for (auto &list : class_lists)
        list.Purge();
}

Single_List_Class<Entity_Class *> *CBrain_Class::LookupTacticalList(unsigned control_class)
{
    // The lists cover a closed range of control classes. A negative class becomes a huge number in
    // the caller's cast and also gets null, which AddEntity takes to mean that the unit has no
    // class list.
    if (control_class < CLASS_LIST_FIRST || control_class > CLASS_LIST_LAST)
        return nullptr;
    return &class_lists[control_class - CLASS_LIST_FIRST];
}

void CBrain_Class::AddEntity(Entity_Class *unit)
{
    MT7_ASSERT_MSG(unit != nullptr, "brain.cpp", "entity!=__null");
    CBrainContext *c = unit->GetBrain();
    if (!c)
        return;
    // From here on the context follows the side's alert level. Row and level are copied in
    // directly because Change_Defcon informs units only when the level changes, and a late joiner
    // would miss that.
    c->defcon_driven = 1;
    c->defcon = row;
    c->status_bits = static_cast<unsigned char>((c->status_bits & ~BRAIN_STATUS_LEVEL_MASK) |
                                                ((level & 7u) << BRAIN_STATUS_LEVEL_SHIFT));
    if (!unit->IsUserControlled()) {
        if (c->radar && row)
            c->radar->SetScale(row->sensor_range);
        c->sensor_timer = 0;
    }
    c->brain = this;
    Vector_3D_Class position = unit->Transform.Position();
    c->target_point = c->origin = c->home = position;
    c->targeting_mode = default_targeting_mode;
    // The radar starts out at the unit's own visibility range and keeps it until Change_Defcon
    // sets the range of an alert row.
    if (!unit->IsUserControlled() && c->radar)
        c->radar->SetScale(c->visibility_range);
    const bool scripted = unit->GetScript() != nullptr;
    if (scripted) {
        Append_Once(scripted_units, unit);
        c->flags |= BRAIN_FLAG_HAS_SCRIPT;
    }
    Append_Once(units, unit);
    Single_List_Class<Entity_Class *> *class_list = LookupTacticalList(static_cast<unsigned>(c->ai_control_class));
    if (class_list)
        Append_Once(*class_list, unit);
    // Simulate walks this list alone. A unit with neither a script nor a class list stays among
    // the side's units but gets no sensors, targets or orders from the brain.
    if (scripted || class_list)
        Append_Once(simulated_units, unit);
    if (unit->IsWeaponsTarget()) {
        c->near_miss_alert = Network_Game() ? 0 : 1;
        // This list is shared by all sides. The manager's CleanDeadList takes dead units out of
        // it.
        Append_Once(Global_AI_Radar_List, unit);
    }
}

void CBrain_Class::MarkDead(Entity_Class *unit)
{
    // Nothing is removed at this point, because callers may be in the middle of a pass. The unit
    // is queued twice, with the manager and with this side, and each clears its own lists at the
    // end of the frame. Simulate may mark the same unit twice in one frame; the side's queue keeps
    // it once.
    if (unit->GetScript())
        unit->GetScript()->TriggerState(AI_STATE_DEAD);
    if (manager)
        manager->QueueDead(unit);
    Append_Once(dead_units, unit);
}

void CBrain_Class::QueueDeadEntity(Entity_Class *unit)
{
    if (unit)
        MarkDead(unit);
}

void CBrain_Class::AvailableUnit(Entity_Class *unit)
{
    MT7_ASSERT_MSG(unit != nullptr, "brain.cpp", "entity");
    available_units.Append(unit);
}

void CBrain_Class::Auto_Set(bool on)
{
    active = on;
    if (on)
        return;
    // An inactive side returns early from Simulate, so no later order would halt its units. They
    // are stopped here once.
    for (Entity_Class **u = units.Begin(); u; u = units.Next()) {
        (*u)->Compute_Movement(0, 0);
        (*u)->StopAllWeapons();
    }
}

void CBrain_Class::TriggerState(unsigned long state)
{
    MT7_ASSERT_MSG(state < 64, "brain.cpp", "state_no<64");
    // Goes into the pending array, so StateActive does not see the state until TransferStateFlags
    // has run.
    if (state < 64)
        pending_states[state] = 1;
}

int CBrain_Class::StateActive(unsigned long state)
{
    MT7_ASSERT_MSG(state < 64, "brain.cpp", "state_no<64");
    return state < 64 ? states[state] : 0;
}

void CBrain_Class::TransferStateFlags()
{
    // Makes the states of the past frame current and empties the pending array. A state triggered
    // once is therefore seen for one frame: triggered in frame 5, it is active in frame 6 and gone
    // in frame 7.
    for (int i = 0; i < 64; ++i) {
        states[i] = pending_states[i];
        pending_states[i] = 0;
    }
}

void CBrain_Class::ResetStateFlags(int value)
{
    std::fill(std::begin(states), std::end(states), 0);
    std::fill(std::begin(pending_states), std::end(pending_states), 0);
    states[0] = value;
}

void CBrain_Class::give_order(Entity_Class *unit, int type, unsigned flags, double time, order_param_union *p1,
                              order_param_union *p2, order_param_union *p3)
{
    Issue_Order(unit, type, flags, time, p1, p2, p3);
}

void CBrain_Class::Simulate(CTerrain &terrain, double dt)
{
    frame_time = static_cast<float>(dt);
    // An inactive side skips everything below, so its dead list, state flags and alert level also
    // stand still.
    if (!active)
        return;
    sight_checks = 0;
    // Orders may add units to the side (spawners), so the pass walks a copy.
    for (Entity_Class *unit : Snapshot(simulated_units)) {
        CBrainContext *c = unit->GetBrain();
        // Units run by another machine and sleeping units are passed over entirely, including the
        // death check at the end of the loop.
        if (!c || unit->isRemote() || unit->IsSleeping())
            continue;
        Current_AI_Entity = unit;
        SimulateSensors(unit, c, dt);
        if (Global_AI_Awake) {
            AssignWeaponsTarget(unit, dt);
            UpdateContext(unit, terrain, dt);
        }
        // Units under automatic control are collected here, and AssignTactics gives them a tactic
        // after the loop. The list is emptied there, so a unit has to qualify again in each frame.
        if (c->control_mode == CONTROL_USER && !unit->IsAlive())
            MarkDead(unit);
        else if (c->control_mode == CONTROL_AUTO && c->active)
            available_units.Append(unit);
        // Getting out of a collision takes the place of the unit's orders for as long as escape
        // time is left, except for a unit under command, which keeps obeying.
        if (c->escape_time > 0 && !(c->flags & BRAIN_FLAG_COMMANDED))
            unit->EscapeCollision(dt);
        else
            unit->ExecuteOrders(terrain, dt);
        // Tested after the orders, because carrying them out may be what put the unit out of
        // action.
        if (!unit->IsAlive() || AI_Out_Of_Action(unit))
            MarkDead(unit);
    }
    Current_AI_Entity = nullptr;
    AssignTactics();
    // The time matters only to side 0, whose context is updated inside ExecuteScripts. The units
    // of this side had their update in the loop above, so zero is enough.
    ExecuteScripts(0);
    // Squads sleep with the AI: asleep, the squadmates stay where they stand.
    if (squadManager && Global_AI_Awake)
        squadManager->Simulate(dt);
    CleanDeadList();
    // Must come after the scripts. They read the current states, and an earlier transfer would
    // overwrite this frame's signals before any script had seen them.
    TransferStateFlags();
    SimulateDefcon(dt);
}

void CBrain_Class::SimulateSensors(Entity_Class *unit, CBrainContext *c, double dt)
{
    if (!sensor_cycling || unit->IsUserControlled() || side == 0 || !c->defcon)
        return;
    // The radar alternates between the row's on time and off time; level 2 gives 1.5 seconds on
    // and 2 off. At the top level the off time is 0 and the on time is DEFCON_NEVER, so a silent
    // radar comes on at the next check and stays on. New_Brain turns this cycle off for sides 0
    // and 1.
    const float limit = c->sensors_active ? c->defcon->sensor_on_time : c->defcon->sensor_off_time;
    if (c->sensor_timer >= limit) {
        c->sensor_timer = 0;
        c->sensors_active = !c->sensors_active;
        Set_Active_Radar(unit, c->sensors_active != 0);
    } else {
        c->sensor_timer += static_cast<float>(dt);
    }
}

// A dead unit stays among the scripted units: `ExecuteScripts` lets its
// script go unless it is persistent, which runs on after the death (the
// manager keeps every unit it registered until its reset).
void CBrain_Class::CleanDeadList()
{
    // This clears the side's own lists. The radar list shared by the sides and the manager's lists
    // are handled in the manager's CleanDeadList.
    for (Entity_Class *unit : Snapshot(dead_units)) {
        Remove(units, unit);
        Remove(simulated_units, unit);
        Remove(available_units, unit);
        for (auto &list : class_lists)
            Remove(list, unit);
    }
    dead_units.Purge();
}

void CBrain_Class::AssignTactic(Entity_Class *unit, CBrainContext *c)
{
    if (!unit || !c || side == 0 || c->ai_control_class == 1 || unit->IsUserControlled())
        return;
    // A leader with a squad gets no tactic of its own here.
    if ((c->flags & BRAIN_FLAG_SQUAD_LEADER) && c->squad)
        return;
    Base_Tactical_Class *preferred[3] = {c->non_combat_tactic, c->combat_tactic, c->post_combat_tactic};
    const int mode = c->engagement_mode;
    Base_Tactical_Class *tactic = mode >= 0 && mode <= 2 ? preferred[mode] : nullptr;
    // A preferred tactic that is not legal for the unit right now is dropped, and the tactical
    // manager then looks for the best one, as it does when no preference is set.
    if (tactic && !tactic->IsLegal(unit))
        tactic = nullptr;
    Tactical_Manager_Class *tactics = manager ? manager->tactical_manager : nullptr;
    if (!tactic && tactics)
        tactic = tactics->Best_Unit_Tactic(unit, c->ai_control_class, mode);
    // The tactic runs inside the tactical manager, so without one even a legal preferred tactic
    // can't be started.
    if (!tactic || !tactics)
        return;
    tactics->Submit_Tactical_Unit(unit, tactic, TACTIC_HOLD_TIME);
    c->tactic = tactic;
}

void CBrain_Class::AssignTactics()
{
    for (Entity_Class *unit : Snapshot(available_units))
        AssignTactic(unit, unit->GetBrain());
    available_units.Purge();
}

void CBrain_Class::ExecuteScripts(double dt)
{
    // In a network game scripts run on the host alone.
    if (Network_Game() && !Global_Network->AmIHost())
        return;
    std::vector<Entity_Class *> dropped;
    for (Entity_Class *unit : Snapshot(scripted_units)) {
        if (unit->isRemote())
            continue;
        Script_Class *script = unit->GetScript();
        CBrainContext *c = unit->GetBrain();
        if (!script || !c) {
            // Units are collected here and taken out after the loop. This one has lost its script
            // or its context, so nothing is left to run or release.
            dropped.push_back(unit);
            continue;
        }
        Current_AI_Entity = unit;
        // Simulate is not called for side 0, so its units get their context update here, before
        // their signals are read from it.
        if (side == 0 && Terrain && Global_AI_Awake)
            UpdateContext(unit, *Terrain, dt);
        SendSignals(unit, c);
        Run_Unit_Script(unit, c, script);
        const bool gone = !unit->IsAlive() || AI_Out_Of_Action(unit);
        // A persistent script outlives its unit, but not on a spawner. A script that has
        // terminated is let go in either case.
        const bool keeps = (c->flags & BRAIN_FLAG_PERSISTENT_SCRIPT) && !c->spawner;
        if (script->IsTerminated() || (gone && !keeps)) {
            // A spawner's script is only detached, not released here. For other units this gives
            // up the unit's reference, so the script pointer must be cleared right after.
            if (!c->spawner)
                script->Release();
            unit->Lend_Script(nullptr);
            dropped.push_back(unit);
        }
    }
    for (Entity_Class *unit : dropped)
        Remove(scripted_units, unit);
    Current_AI_Entity = nullptr;
}

// The side's signals reach the unit's script, which then runs its pending
// states. A break or abort state takes a unit that is not yet under its
// script away from its tactic (an abort also from its orders).
void CBrain_Class::Run_Unit_Script(Entity_Class *unit, CBrainContext *c, Script_Class *script)
{
    // Called even for a unit that is not under its script, since this is how a signal can bring it
    // there. A result of 1 is an abort and also purges the orders; another non-zero result is a
    // break and leaves them. Either one sets the flag tested below, so the script already runs in
    // this same frame.
    const int request = script->UpdateStates(states);
    if (request != 0 && !(c->flags & BRAIN_FLAG_HAS_SCRIPT)) {
        if (request == 1)
            unit->PurgeOrders();
        c->flags = static_cast<unsigned char>((c->flags | BRAIN_FLAG_HAS_SCRIPT) & ~BRAIN_FLAG_TACTIC_RUNNING);
        c->tactic = nullptr;
    }
    if (!(c->flags & BRAIN_FLAG_HAS_SCRIPT))
        return;
    // The script may give its unit's script away while it runs.
    script->Add_Ref();
    script->Execute();
    script->Release();
}

namespace {

// Raises `rise` or `fall` when the bit differs from the was-bit.
void Edge_Signal(Script_Class *script, unsigned char bits, unsigned char now, unsigned char before, int rise, int fall)
{
    // Nothing is raised while the two bits agree, so a lasting contact signals once when it starts
    // and once when it ends.
    const bool is = (bits & now) != 0, was = (bits & before) != 0;
    if (is != was)
        script->TriggerState(is ? rise : fall);
}

} // namespace

void CBrain_Class::SendSignals(Entity_Class *unit, CBrainContext *c)
{
    // Turns what the context recorded into script states, so it has to run before the script
    // executes. One-shot facts (killed, shot at, path outcome) are cleared once reported; the
    // others are left for the code that keeps them.
    Script_Class *script = unit->GetScript();
    if (!script)
        return;
    script->TriggerState(AI_STATE_EVERY_FRAME);
    if (c->unit_flag && !c->unit_flag_previous)
        script->TriggerState(AI_STATE_UNIT_FLAG);
    Edge_Signal(script, c->friendly_bits, CONTACT_VISIBLE, CONTACT_WAS_VISIBLE, 20, 22);
    // An enemy that was not visible before and is now raises 16, and one that drops out of sight
    // raises 18. The enemy bits use their own mask for the earlier visibility.
    Edge_Signal(script, c->enemy_bits, CONTACT_VISIBLE, CONTACT_ENEMY_WAS_VISIBLE, 16, 18);
    Edge_Signal(script, c->focus_bits, CONTACT_VISIBLE, CONTACT_WAS_VISIBLE, 24, 26);
    Edge_Signal(script, c->friendly_bits, CONTACT_IN_RANGE, CONTACT_WAS_IN_RANGE, 19, 21);
    Edge_Signal(script, c->enemy_bits, CONTACT_IN_RANGE, CONTACT_WAS_IN_RANGE, 15, 17);
    Edge_Signal(script, c->focus_bits, CONTACT_IN_RANGE, CONTACT_WAS_IN_RANGE, 23, 25);
    // The field holds a state number, with zero for no hit. The script gets that particular state
    // as well as the general hit state.
    if (c->hit_signal) {
        script->TriggerState(c->hit_signal);
        script->TriggerState(AI_STATE_HIT);
    }
    if (c->status_bits & BRAIN_STATUS_KILLED) {
        script->TriggerState(AI_STATE_DEAD);
        c->status_bits &= static_cast<unsigned char>(~BRAIN_STATUS_KILLED);
    }
    Edge_Signal(script, c->engaged, ENGAGED_THIS_FRAME, ENGAGED_LAST_FRAME, AI_STATE_ENGAGED, AI_STATE_DISENGAGED);
    if (c->shot_at) {
        script->TriggerState(AI_STATE_SHOT_AT);
        c->shot_at = 0;
    }
    if (c->hit_by_player_latched)
        script->TriggerState(AI_STATE_HIT_BY_PLAYER);
    // The outcome is a small number packed into the status byte: 1 for reached, 2 for failed. It
    // is cleared after the report, or the script would be told again in each frame.
    const int outcome = (c->status_bits & BRAIN_STATUS_PATH_MASK) >> BRAIN_STATUS_PATH_SHIFT;
    if (outcome == 1 || outcome == 2) {
        script->TriggerState(outcome == 1 ? AI_STATE_PATH_REACHED : AI_STATE_PATH_FAILED);
        c->status_bits &= static_cast<unsigned char>(~BRAIN_STATUS_PATH_MASK);
    }
}

// ---------------------------------------------------------------------------
// Alert level

void CBrain_Class::Change_Defcon(unsigned wanted)
{
    // The upper bound is applied first and the lower one second, so the minimum wins if the two
    // ever cross.
    if (wanted >= max_level)
        wanted = max_level;
    if (wanted <= min_level)
        wanted = min_level;
    // This part runs even when the level stays the same. A side already at its minimum whose hold
    // time runs out thus gets a fresh hold time and loses its points.
    points = 0;
    row = manager ? manager->Get_Defcon_Data(wanted) : row;
    hold_time = row ? row->hold_time : DEFCON_NEVER;
    if (!defcon_enabled || wanted == level)
        return;
    level = wanted;
    for (Entity_Class *unit : Snapshot(simulated_units)) {
        CBrainContext *c = unit->GetBrain();
        if (c && !unit->IsUserControlled())
            c->Change_Defcon(level, row);
    }
}

void CBrain_Class::Submit_Defcon_Event(unsigned event, Entity_Class *)
{
    if (!defcon_enabled || !row)
        return;
    const float p = Defcon_Event_Points(event);
    points += p;
    // Half of the points are added as seconds of hold time, capped at the row's own value. At
    // level 2 (hold 20), an event of 25 points lifts 5 seconds to 17.5, while 10 seconds would
    // become 22.5 and is cut to 20.
    hold_time = std::min(hold_time + p * DEFCON_HOLD_SHARE, row->hold_time);
    // The points must exceed the threshold, so exactly 100 is not enough at level 1. The level
    // rises by one step per event, and points beyond the threshold are lost because Change_Defcon
    // sets them to zero.
    if (row->rise_points < points)
        Change_Defcon(level + 1);
}

void CBrain_Class::SimulateDefcon(double dt)
{
    const float step = static_cast<float>(dt);
    // The alert level falls by one step when the hold time runs out. Points fade by half a point a
    // second, so 100 points last 200 seconds without new events.
    hold_time -= step;
    points = std::max(points - step * DEFCON_DECAY_RATE, 0.0f);
    if (hold_time < 0)
        Change_Defcon(level - 1);
}

// ---------------------------------------------------------------------------
// Brain manager

CBrain_Manager_Class::CBrain_Manager_Class()
{
    tactical_manager = new Tactical_Manager_Class;
    // Other code reaches the tactics through this global. The destructor clears it only if it
    // still points at this manager's own object.
    Global_Tactical_Manager = tactical_manager;
    // The squadmates' voices live as long as the brain manager.
    if (Global_Dialog_Manager)
        Global_Dialog_Manager->Release();
    Global_Dialog_Manager = new SquadMate_Dialog_Manager;
    Clear_Formation_Library();
    if (!PathFinder)
        PathFinder = new AStar_Pathfinder;
    BuildDefconTable();
    // A seed of zero takes the clock, so each run differs; any other value makes the random draws
    // repeat.
    Sim_Random_Seed(Global_AI_Seed ? Global_AI_Seed : static_cast<uint32_t>(time(nullptr)));
    Global_AI_Radar_List.Purge();
    states[0] = 1;
    // Scripts named by a world before, or without, a project of its own
    // join this one and are linked with it.
    project = new Base_Project_Class;
    Current_AI_Entity = nullptr;
    Current_AI_Bullet = nullptr;
}

CBrain_Manager_Class::~CBrain_Manager_Class()
{
    // The scripts' squads and objects, and the unit the debug tools
    // watch, go with the mission's AI.
    Script_Handles_Clear();
    AI_Debug_Set_Current_Unit(nullptr);
    if (project)
        project->Release();
    project = nullptr;
    if (worldScript)
        worldScript->Release();
    worldScript = nullptr;
    Clear_Formation_Library();
    // Must come before the tactical manager is deleted, because Reset first aborts the tactics
    // running in it.
    Reset();
    if (Global_Tactical_Manager == tactical_manager)
        Global_Tactical_Manager = nullptr;
    delete tactical_manager;
    if (Global_Dialog_Manager) {
        Global_Dialog_Manager->Release();
        Global_Dialog_Manager = nullptr;
    }
    if (PathFinder) {
        PathFinder->Release();
        PathFinder = nullptr;
    }
}

void CBrain_Manager_Class::BuildDefconTable()
{
    // DEFCON_NEVER switches a change off. Level 0 neither rises by points nor falls by time, level
    // 1 has no timed fall, and level 5 can't rise but falls after 15 quiet seconds. Levels 2 to 4
    // move both ways; level 3, for example, rises above 100 points and falls after 40 seconds.
    const float N = DEFCON_NEVER;
    // range, on, off, engage, sight, burst, wait, memory, 8, 9, post, stick x3, hold, rise
    const defcon_status_struct rows[DEFCON_ROWS] = {
        {400, 1, 3, 48, 0, 8, 0.1f, 8, 64, 0.25f, 10, {1.5f, 1.5f, 1.5f}, N, N, EngagementTest1},
        {100, 1, 2, 64, 8, 1, 3, 5, 64, 0.05f, 10, {0.3f, 0.85f, 0.3f}, N, 100, EngagementTest1},
        {150, 1.5f, 2, 80, 5, 8, 2.7f, 5, 120, 0.25f, 10, {0.4f, 0.85f, 0.5f}, 20, 150, EngagementTest1},
        {250, 2, 1, 120, 2, 15, 2, 10, 180, 0.5f, 10, {0.5f, 0.85f, 0.6f}, 40, 100, EngagementTest1},
        {300, 3, 0.5f, 250, 1, 20, 1, 10, 256, 2, 10, {0.6f, 0.9f, 0.8f}, 30, 100, EngagementTest1},
        {400, N, 0, 300, 0.5f, 30, 0.5f, 20, N, 0.95f, 20, {0.8f, 1, 0.9f}, 15, N, EngagementTest1},
    };
    std::copy(std::begin(rows), std::end(rows), defcon_table);
}

defcon_status_struct *CBrain_Manager_Class::Get_Defcon_Data(unsigned level)
{
    // The pointer leads into the manager's own table, which brains and contexts share, so it is
    // valid only as long as the manager lives. Levels above the maximum get the row of the
    // maximum.
    return &defcon_table[std::min(level, DEFCON_MAX_LEVEL)];
}

void CBrain_Manager_Class::Reset()
{
    // The runs point at units that the release below may destroy.
    if (tactical_manager)
        tactical_manager->Abort_All();
    std::fill(std::begin(states), std::end(states), 0);
    std::fill(std::begin(pending_states), std::end(pending_states), 0);
    states[0] = 1;
    // Each waiting timer holds a reference to its script, taken in AddTimer, which has to be given
    // back.
    for (brain_timer_struct &t : timers)
        if (t.script)
            t.script->Release();
    timers.clear();
    for (CBullet *b : bullets)
        b->Release();
    bullets.clear();
    // The dead queue has references of its own, apart from those in the list above, so a bullet
    // that is in both gets released twice.
    for (CBullet *b : dead_bullets)
        b->Release();
    dead_bullets.clear();
    // Brains are deleted before the units are released, since their lists and squads may still
    // point at those units.
    for (CBrain_Class *brain : brains)
        delete brain;
    brains.clear();
    for (CPath *p : path_queue)
        p->Release();
    for (CPath *p : priority_path_queue)
        p->Release();
    path_queue.clear();
    priority_path_queue.clear();
    Global_AI_Radar_List.Purge();
    Current_AI_Entity = nullptr;
    Current_AI_Bullet = nullptr;
    // These are the only unit references the manager holds; the other unit lists contain plain
    // pointers and are just emptied. ClearReferences has to come first, because Release may
    // destroy the unit.
    for (Entity_Class *unit : units) {
        unit->ClearReferences();
        unit->Release();
    }
    units.clear();
    all_units.clear();
    named_units.clear();
    dead_units.clear();
}

void CBrain_Manager_Class::ResetStates(int value)
{
    for (CBrain_Class *brain : brains)
        brain->ResetStateFlags(value);
    std::fill(std::begin(states), std::end(states), 0);
    std::fill(std::begin(pending_states), std::end(pending_states), 0);
    states[0] = value;
}

void CBrain_Manager_Class::Auto_Set(bool on)
{
    active = on;
    if (on)
        return;
    for (Entity_Class *unit : all_units) {
        unit->Compute_Movement(0, 0);
        unit->StopAllWeapons();
    }
}

void CBrain_Manager_Class::Auto_Set(int side, bool on)
{
    if (CBrain_Class *brain = Find_Brain(side))
        brain->Auto_Set(on);
}

void CBrain_Manager_Class::ConfigureAuto(ai_team_config_struct *config)
{
    if (!config)
        return;
    // No brain is created here, so a setting for a side that has none yet is dropped without
    // notice.
    CBrain_Class *brain = Find_Brain(static_cast<int>(config->team));
    if (!brain)
        return;
    brain->team_setting[0] = static_cast<int32_t>(config->team);
    brain->team_setting[1] = static_cast<int32_t>(config->mode);
    brain->team_setting[2] = config->autoSquad ? 1 : 0;
}

CBrain_Class *CBrain_Manager_Class::Find_Brain(int side)
{
    for (CBrain_Class *brain : brains)
        if (brain->GetSide() == side)
            return brain;
    return nullptr;
}

CBrain_Class *CBrain_Manager_Class::New_Brain(int side)
{
    if (CBrain_Class *brain = Find_Brain(side))
        return brain;
    CBrain_Class *brain = new CBrain_Class(this);
    brain->SetSide(side);
    // Side 0 (the neutral world) and side 1 (the player's) keep a fixed level.
    if (side == 0 || side == 1) {
        // With equal bounds, Change_Defcon clamps each request back to this level until
        // SetMinDefcon or SetMaxDefcon moves a bound.
        const uint16_t fixed = side == 0 ? 1 : 0;
        brain->min_level = brain->max_level = fixed;
        brain->level = fixed;
        brain->sensor_cycling = 0;
    }
    if (Global_Vededera_Mission)
        brain->max_target_vis = 1;
    brains.push_back(brain);
    return brain;
}

void CBrain_Manager_Class::AddEntity(Entity_Class *unit)
{
    if (!unit)
        return;
    if (CBrainContext *c = unit->GetBrain()) {
        // The starting place is noted here for later use. The brain's AddEntity sets origin and
        // home again, but the full frame is kept only by this line.
        c->home_frame = unit->Transform;
        c->origin = c->home = unit->Transform.Position();
        if (unit->GetScript())
            c->flags |= BRAIN_FLAG_HAS_SCRIPT;
    }
    CBrain_Class *brain = New_Brain(unit->GetSide());
    if (std::find(all_units.begin(), all_units.end(), unit) == all_units.end())
        all_units.push_back(unit);
    // This list holds the reference and keeps dead units until Reset, so pointers to a unit stay
    // usable after its death. The all_units list above loses the unit in CleanDeadList.
    if (std::find(units.begin(), units.end(), unit) == units.end()) {
        unit->Add_Ref();
        units.push_back(unit);
    }
    brain->AddEntity(unit);
}

void CBrain_Manager_Class::AddNamed(Entity_Class *unit)
{
    MT7_ASSERT_MSG(unit != nullptr, "brain.cpp", "entity!=__null");
    if (!unit)
        return;
    const int32_t *name = unit->Get_Access_Name();
    // A name whose low byte is zero counts as empty, and such a unit can't be looked up.
    if (!(name[0] & 0xFF))
        return;
    // The first unit with a name keeps it, and later ones are ignored while it is listed. The
    // whole record is compared, so bytes behind the visible text count too.
    for (Entity_Class *named : named_units)
        if (!memcmp(named->Get_Access_Name(), name, sizeof(ACCESS_NAME)))
            return;
    named_units.push_back(unit);
}

Entity_Class *CBrain_Manager_Class::FindNamed(ACCESS_NAME *name)
{
    MT7_ASSERT_MSG(name != nullptr, "brain.cpp", "name!=__null");
    if (!name)
        return nullptr;
    for (Entity_Class *named : named_units)
        if (!memcmp(named->Get_Access_Name(), name->name, sizeof(ACCESS_NAME)))
            return named;
    return nullptr;
}

void CBrain_Manager_Class::QueueDead(Entity_Class *unit)
{
    if (unit)
        dead_units.push_back(unit);
}

void CBrain_Manager_Class::QueueDead(CBullet *bullet)
{
    if (!bullet)
        return;
    // The queue's own reference keeps the bullet in existence until CleanDeadList has taken it off
    // the live list.
    bullet->Add_Ref();
    dead_bullets.push_back(bullet);
}

void CBrain_Manager_Class::AddBullet(CBullet *bullet)
{
    MT7_ASSERT_MSG(bullet != nullptr, "brain.cpp", "bullet!=__null");
    // Bullets without an owner are not tracked.
    if (!bullet || !bullet->owner)
        return;
    bullet->Add_Ref();
    bullets.push_back(bullet);
}

void CBrain_Manager_Class::SetDefcon(unsigned side, unsigned level)
{
    CBrain_Class *brain = Find_Brain(static_cast<int>(side));
    // Change_Defcon clears the points and restarts the hold time even at the same level, so a
    // script that asks again and again for the current level would otherwise keep it from ever
    // falling.
    if (brain && brain->GetDefcon() != level)
        brain->Change_Defcon(level);
}

unsigned CBrain_Manager_Class::GetDefcon(unsigned side)
{
    CBrain_Class *brain = Find_Brain(static_cast<int>(side));
    return brain ? brain->GetDefcon() : DEFCON_NO_BRAIN;
}

void CBrain_Manager_Class::SetMinDefcon(unsigned side, unsigned level)
{
    CBrain_Class *brain = Find_Brain(static_cast<int>(side));
    if (!brain)
        return;
    brain->min_level = static_cast<uint16_t>(std::min(level, DEFCON_MAX_LEVEL));
    // Raising the minimum lifts the side at once. Lowering it changes nothing right away; the
    // level then comes down when its hold time runs out.
    if (brain->GetDefcon() < brain->min_level)
        brain->Change_Defcon(brain->min_level);
}

void CBrain_Manager_Class::SetMaxDefcon(unsigned side, unsigned level)
{
    CBrain_Class *brain = Find_Brain(static_cast<int>(side));
    if (!brain)
        return;
    brain->max_level = static_cast<uint16_t>(std::min(level, DEFCON_MAX_LEVEL));
    // Mirrors SetMinDefcon: a lower maximum pulls the side down at once, and a higher one only
    // gives it room to rise.
    if (brain->GetDefcon() > brain->max_level)
        brain->Change_Defcon(brain->max_level);
}

void CBrain_Manager_Class::TriggerState(unsigned long state, bool manager_only)
{
    // Negative states reach here wrapped to huge numbers and do nothing.
    if (static_cast<long>(state) < 0)
        return;
    MT7_ASSERT_MSG(state < STATE_COUNT, "brain.cpp", "state_id<64");
    if (state >= STATE_COUNT)
        return;
    pending_states[state] = 1;
    // Each brain has its own state arrays, and the unit scripts read those. With manager_only set,
    // the state reaches just the manager's array, which feeds the world script.
    if (!manager_only)
        for (CBrain_Class *brain : brains)
            brain->TriggerState(state);
}

void CBrain_Manager_Class::AddTimer(Script_Class *script, float seconds, int state)
{
    if (!script || seconds <= 0)
        return;
    // The byte holds the state in its upper six bits and the kind of timer in its lower two: 0 for
    // seconds, 1 for frames. State 10 gives 40 here and 41 in the frame version. States beyond 63
    // lose their high bits.
    brain_timer_struct t{static_cast<unsigned char>((state & 0x3F) << 2), script, {}};
    t.count.seconds = seconds;
    // Keeps the script in existence until the timer fires or Reset drops it.
    script->Add_Ref();
    timers.push_back(t);
}

void CBrain_Manager_Class::AddTimer(Script_Class *script, int frames, int state)
{
    if (!script || !script->IsAlive() || frames <= 0)
        return;
    brain_timer_struct t{static_cast<unsigned char>(((state & 0x3F) << 2) | 1), script, {}};
    t.count.frames = frames;
    script->Add_Ref();
    timers.push_back(t);
}

void CBrain_Manager_Class::UpdateTimers(double dt)
{
    std::vector<brain_timer_struct> kept;
    for (brain_timer_struct &t : timers) {
        bool fires;
        if (t.kind_state & 3) {
            // Counts down before testing, so a timer of 3 frames fires on the third update and one
            // of 1 frame on the next.
            fires = --t.count.frames <= 0;
        } else {
            t.count.seconds -= static_cast<float>(dt);
            fires = t.count.seconds <= 0;
        }
        if (!fires) {
            kept.push_back(t);
            continue;
        }
        // The script gets the state first and loses the timer's reference after, since that may be
        // the last one.
        t.script->TriggerState(t.kind_state >> 2);
        t.script->Release();
    }
    timers.swap(kept);
}

void CBrain_Manager_Class::SubmitPathRequest(CPath *path, bool urgent)
{
    if (!path)
        return;
    path->Add_Ref();
    (urgent ? priority_path_queue : path_queue).push_back(path);
}

CPath *CBrain_Manager_Class::PathAtHead()
{
    if (!priority_path_queue.empty())
        return priority_path_queue.front();
    return path_queue.empty() ? nullptr : path_queue.front();
}

void CBrain_Manager_Class::UpdatePaths()
{
    // Works on one request per frame, and urgent ones come first. An urgent request can therefore
    // cut in on a normal path that is half done; that path keeps its place and goes on once the
    // urgent queue is empty.
    std::deque<CPath *> &queue = priority_path_queue.empty() ? path_queue : priority_path_queue;
    if (queue.empty())
        return;
    CPath *path = queue.front();
    // A path is simulated for as long as it is waiting. Once its status has changed, the next call
    // that finds it at the head removes it and gives back the queue's reference, and the path
    // behind it starts one call later.
    if (path->status == PATH_WAITING) {
        path->Simulate();
        return;
    }
    queue.pop_front();
    path->Release();
}

void CBrain_Manager_Class::CleanDeadList()
{
    for (Entity_Class *unit : dead_units) {
        // A unit may be queued more than once in a frame; the second erase then finds nothing. The
        // units list is left alone on purpose, as it keeps the reference until Reset.
        all_units.erase(std::remove(all_units.begin(), all_units.end(), unit), all_units.end());
        named_units.erase(std::remove(named_units.begin(), named_units.end(), unit), named_units.end());
        Global_AI_Radar_List.Extract(unit);
    }
    dead_units.clear();
    for (CBullet *b : dead_bullets) {
        // A bullet on the live list holds two references, one from AddBullet and one from
        // QueueDead, and both are given back. If it was never tracked or has already been taken
        // off, only the queue's reference goes.
        auto found = std::find(bullets.begin(), bullets.end(), b);
        if (found != bullets.end()) {
            bullets.erase(found);
            b->Release();
        }
        b->Release();
    }
    dead_bullets.clear();
}

void CBrain_Manager_Class::TransferStates()
{
    for (int i = 0; i < STATE_COUNT; ++i) {
        states[i] = pending_states[i];
        pending_states[i] = 0;
    }
}

void CBrain_Manager_Class::Simulate(CTerrain &terrain, double dt)
{
    if (!active)
        return;
    const bool scripts_run = !Global_Network || Global_Network->AmIHost();
    // A finished world script is let go in the frame after it ends, instead of being executed
    // again.
    if (worldScript && scripts_run && worldScript->IsTerminated()) {
        worldScript->Release();
        worldScript = nullptr;
    } else if (worldScript && scripts_run) {
        // The mission's signals of this frame reach the world script.
        Script_Class *script = worldScript;
        // The script may cause worldScript to be replaced or released while it runs, so the local
        // pointer holds a reference of its own.
        script->Add_Ref();
        script->UpdateStates(states);
        script->Execute();
        script->Release();
    }
    // Timers come before the brains, so a state raised by a timer is already with its script when
    // the brain runs it in this frame.
    UpdateTimers(dt);
    UpdatePaths();
    for (CBrain_Class *brain : brains) {
        if (brain->GetSide() == 0) {
            brain->ExecuteScripts(dt);
            brain->TransferStateFlags();
        } else {
            brain->Simulate(terrain, dt);
        }
    }
    // Follows the brains, so that a tactic they have just submitted gets its first step in the
    // same frame.
    if (tactical_manager)
        tactical_manager->Simulate(dt);
    Current_AI_Entity = nullptr;
    Current_AI_Bullet = nullptr;
    CleanDeadList();
    // Comes last because the world script reads these states at the start of the frame; what was
    // triggered during this frame is there for the next.
    TransferStates();
}

