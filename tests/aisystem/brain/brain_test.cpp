// The brain manager, the side brains and the unit brain contexts on stub
// units: the alert table and its rise and decay by hand values, the script
// timers, the path queues, signals seen a frame later, the order protocol
// run through a side brain, sensor cycling and the context's draws.
#include <gtest/gtest.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/entity/entity.h"
#include "terrain/terrain.h"
#include "util/sim_random.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/script/script_fixture.h"

namespace {

// A script that records the states raised in it.
class Recording_Script : public Script_Class {
public:
    Recording_Script() : Script_Class("probe") {}
    void TriggerState(int n) override { raised.push_back(n); }
    std::vector<int> raised;
};

// A path that finishes its search after a given number of steps.
class Counted_Path : public CPath {
public:
    // Queued paths wait on their search (status 0), as after BeginPath.
    explicit Counted_Path(int steps_) : steps(steps_) { status = PATH_WAITING; }
    void Simulate() override
    {
        ++searched;
        if (--steps <= 0)
            status = PATH_FOLLOWING;
    }
    int steps;
    int searched = 0;
};

struct Brain_Fixture : testing::Test {
    void SetUp() override
    {
        Global_AI_Seed = 11;
        manager = new CBrain_Manager_Class;
    }
    void TearDown() override
    {
        delete manager;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
    }
    Stub_Unit *Unit(int side, bool user = false)
    {
        Stub_Unit *u = new Stub_Unit(side, user);
        units.push_back(u);
        manager->AddEntity(u);
        return u;
    }
    CBrain_Manager_Class *manager = nullptr;
    std::vector<Stub_Unit *> units;
    CTerrain terrain;
};

// The alert table row by row against its hand values.
TEST_F(Brain_Fixture, TheAlertTableHoldsItsSixRows)
{
    const float N = 1e30f;
    const float rows[6][16] = {
        {400, 1, 3, 48, 0, 8, 0.1f, 8, 64, 0.25f, 10, 1.5f, 1.5f, 1.5f, N, N},
        {100, 1, 2, 64, 8, 1, 3, 5, 64, 0.05f, 10, 0.3f, 0.85f, 0.3f, N, 100},
        {150, 1.5f, 2, 80, 5, 8, 2.7f, 5, 120, 0.25f, 10, 0.4f, 0.85f, 0.5f, 20, 150},
        {250, 2, 1, 120, 2, 15, 2, 10, 180, 0.5f, 10, 0.5f, 0.85f, 0.6f, 40, 100},
        {300, 3, 0.5f, 250, 1, 20, 1, 10, 256, 2, 10, 0.6f, 0.9f, 0.8f, 30, 100},
        {400, N, 0, 300, 0.5f, 30, 0.5f, 20, N, 0.95f, 20, 0.8f, 1, 0.9f, 15, N},
    };
    for (unsigned level = 0; level < 6; ++level) {
        defcon_status_struct *r = manager->Get_Defcon_Data(level);
        const float got[16] = {r->sensor_range, r->sensor_on_time, r->sensor_off_time, r->engage_range,
                               r->sighting_time, r->burst_amount, r->fire_wait_time, r->memory_time,
                               r->column8, r->column9, r->post_combat_time, r->stick[0], r->stick[1],
                               r->stick[2], r->hold_time, r->rise_points};
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(got[c], rows[level][c]) << "level " << level << " column " << c;
        EXPECT_EQ(r->test, &EngagementTest1);
    }
    EXPECT_EQ(manager->Get_Defcon_Data(9), manager->Get_Defcon_Data(5));
}

TEST_F(Brain_Fixture, SidesWithoutABrainAndTheBoundsOfTheLevel)
{
    EXPECT_EQ(manager->GetDefcon(4), 6u);
    CBrain_Class *brain = manager->New_Brain(4);
    EXPECT_EQ(manager->New_Brain(4), brain);
    EXPECT_EQ(manager->Find_Brain(4), brain);
    EXPECT_EQ(manager->GetDefcon(4), 1u);
    brain->Change_Defcon(9);
    EXPECT_EQ(brain->GetDefcon(), 5u);
    brain->Change_Defcon(0);
    EXPECT_EQ(brain->GetDefcon(), 1u);
    manager->SetMinDefcon(4, 9);
    EXPECT_EQ(brain->min_level, 5u);
    EXPECT_EQ(brain->GetDefcon(), 5u);
    // Side 0 and side 1 keep their fixed levels.
    EXPECT_EQ(manager->GetDefcon(manager->New_Brain(0)->GetSide()), 1u);
    EXPECT_EQ(manager->GetDefcon(manager->New_Brain(1)->GetSide()), 0u);
    manager->SetDefcon(1, 4);
    EXPECT_EQ(manager->GetDefcon(1), 0u);
}

// Level 2: two hits and a lost gear reach 150, which does not rise; a near
// miss then raises the level to 3 with its points and hold time restarted.
TEST_F(Brain_Fixture, AlertRisesPastItsPointsAndDecaysAfterItsHoldTime)
{
    CBrain_Class *brain = manager->New_Brain(3);
    brain->Change_Defcon(2);
    ASSERT_EQ(brain->GetDefcon(), 2u);
    Stub_Unit *u = Unit(3);
    brain->Submit_Defcon_Event(DEFCON_EVENT_HIT, u);
    brain->Submit_Defcon_Event(DEFCON_EVENT_HIT, u);
    brain->Submit_Defcon_Event(DEFCON_EVENT_GEAR_LOST, u);
    EXPECT_EQ(brain->GetDefcon(), 2u);
    EXPECT_EQ(brain->GetDefconPoints(), 150.0f);
    EXPECT_EQ(brain->GetHoldTime(), 20.0f) << "the hold time is capped at the row's";
    brain->Submit_Defcon_Event(DEFCON_EVENT_NEAR_MISS, u);
    EXPECT_EQ(brain->GetDefcon(), 3u);
    EXPECT_EQ(brain->GetDefconPoints(), 0.0f);
    EXPECT_EQ(brain->GetHoldTime(), 40.0f);
    // The unit follows its side: its row and level bits.
    EXPECT_EQ(u->GetBrain()->defcon, manager->Get_Defcon_Data(3));
    EXPECT_EQ(u->GetBrain()->AlertLevel(), 3u);

    // Points decay at half a point a second, never below 0.
    brain->Submit_Defcon_Event(DEFCON_EVENT_NEAR_MISS, u);
    brain->SimulateDefcon(4.0);
    EXPECT_EQ(brain->GetDefconPoints(), 3.0f);
    brain->SimulateDefcon(10.0);
    EXPECT_EQ(brain->GetDefconPoints(), 0.0f);

    // Level 2 falls to 1 after 20 s of calm; level 1 stays.
    brain->Change_Defcon(2);
    for (int i = 0; i < 19; ++i)
        brain->SimulateDefcon(1.0);
    EXPECT_EQ(brain->GetDefcon(), 2u);
    brain->SimulateDefcon(1.5);
    EXPECT_EQ(brain->GetDefcon(), 1u);
    for (int i = 0; i < 100; ++i)
        brain->SimulateDefcon(10.0);
    EXPECT_EQ(brain->GetDefcon(), 1u);
}

TEST_F(Brain_Fixture, AContextNotFollowingItsSideKeepsItsRow)
{
    CBrain_Class *brain = manager->New_Brain(3);
    Stub_Unit *u = Unit(3);
    u->GetBrain()->defcon_driven = 0;
    defcon_status_struct *before = u->GetBrain()->defcon;
    brain->Change_Defcon(4);
    EXPECT_EQ(u->GetBrain()->defcon, before);
    EXPECT_EQ(u->GetBrain()->AlertLevel(), 1u);
}

// A seconds timer of 0.5 s with 0.2 s frames fires on the third frame; a
// frames timer of 1 on the first.
TEST_F(Brain_Fixture, ScriptTimersFireOnTheirFrame)
{
    Recording_Script *script = new Recording_Script;
    manager->AddTimer(script, 0.5f, 7);
    manager->AddTimer(script, 1, 9);
    manager->AddTimer(script, 0.0f, 3);   // nothing: no time
    EXPECT_EQ(manager->TimerCount(), 2u);
    manager->UpdateTimers(0.2);
    EXPECT_EQ(script->raised, std::vector<int>{9});
    manager->UpdateTimers(0.2);
    EXPECT_EQ(script->raised, std::vector<int>{9});
    manager->UpdateTimers(0.2);
    EXPECT_EQ(script->raised, (std::vector<int>{9, 7}));
    EXPECT_EQ(manager->TimerCount(), 0u);
    script->Release();
}

// One search a frame, urgent requests first; a finished path leaves its
// queue on the next frame, which searches nothing else.
TEST_F(Brain_Fixture, PathRequestsAreSearchedOneAFrameUrgentFirst)
{
    manager->UpdatePaths();   // empty queues: nothing
    Counted_Path *normal = new Counted_Path(1);
    Counted_Path *urgent = new Counted_Path(2);
    manager->SubmitPathRequest(normal, false);
    manager->SubmitPathRequest(urgent, true);
    manager->UpdatePaths();
    manager->UpdatePaths();
    EXPECT_EQ(urgent->searched, 2);
    EXPECT_EQ(normal->searched, 0);
    manager->UpdatePaths();   // the urgent path leaves its queue
    EXPECT_EQ(normal->searched, 0);
    EXPECT_EQ(manager->PathAtHead(), normal);
    manager->UpdatePaths();
    EXPECT_EQ(normal->searched, 1);
    manager->UpdatePaths();
    EXPECT_EQ(manager->PathAtHead(), nullptr);
    normal->Release();
    urgent->Release();
}

TEST_F(Brain_Fixture, AStateRaisedInAFrameIsSeenFromTheNextFrame)
{
    CBrain_Class *brain = manager->New_Brain(3);
    manager->TriggerState(6);
    EXPECT_EQ(manager->StateActive(6), 0);
    EXPECT_EQ(manager->StatePending(6), 1);
    EXPECT_EQ(brain->StateActive(6), 0);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(manager->StateActive(6), 1);
    EXPECT_EQ(brain->StateActive(6), 1);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(manager->StateActive(6), 0);
    manager->TriggerState(static_cast<unsigned long>(-1));   // nothing
    manager->TriggerState(8, true);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(manager->StateActive(8), 1);
    EXPECT_EQ(brain->StateActive(8), 0);
    manager->ResetStates(4);
    EXPECT_EQ(manager->StateActive(0), 4);
    EXPECT_EQ(brain->StateActive(0), 4);
}

// The order protocol as the side brain runs it: a 2.5 s NOP ends on its
// third 1 s turn, the next order starts a frame later, an aborted order
// ends without being carried out.
TEST_F(Brain_Fixture, TheSideBrainRunsOneOrderAFrame)
{
    Stub_Unit *u = Unit(3);
    // Under direct control: the side brain runs its orders but hands it no tactic.
    u->GetBrain()->active = 0;
    CBrain_Class *brain = manager->Find_Brain(3);
    brain->give_order(u, ORDER_NOP, 0, 2.5, nullptr, nullptr, nullptr);
    brain->give_order(u, ORDER_STAND, 0, 0, nullptr, nullptr, nullptr);
    manager->Simulate(terrain, 1.0);
    manager->Simulate(terrain, 1.0);
    EXPECT_EQ(u->Queued(), 2);
    manager->Simulate(terrain, 1.0);
    EXPECT_EQ(u->Queued(), 1) << "the NOP ends on its third turn";
    EXPECT_EQ(u->turns, (std::vector<int>{ORDER_NOP, ORDER_NOP, ORDER_NOP}));
    manager->Simulate(terrain, 1.0);
    EXPECT_EQ(u->Queued(), 0);
    EXPECT_EQ(u->turns.back(), ORDER_STAND);

    // Aborted: removed on its first turn, its executor never called.
    COrder *o = new COrder(ORDER_STAND, 0, nullptr, nullptr, nullptr);
    o->status = ORDER_STATUS_NEW;
    o->abort = 1;
    u->AddOrder(o);
    o->Release();
    const size_t before = u->turns.size();
    manager->Simulate(terrain, 1.0);
    EXPECT_EQ(u->Queued(), 0);
    EXPECT_EQ(u->turns.size(), before);
}

// A unit downed or waiting out its death delay is let go by its side: its
// orders run no more after the frame it is found so.
TEST_F(Brain_Fixture, ADownedOrDyingUnitsOrdersRunNoMore)
{
    for (bool downed : {true, false}) {
        Stub_Unit *u = Unit(3);
        u->GetBrain()->active = 0;
        manager->Find_Brain(3)->give_order(u, ORDER_NOP, 0, 10.0, nullptr, nullptr, nullptr);
        manager->Simulate(terrain, 1.0);
        if (downed)
            u->Down();
        else
            u->Start_Dying();
        manager->Simulate(terrain, 1.0);
        manager->Simulate(terrain, 1.0);
        EXPECT_EQ(u->turns.size(), 2u) << downed;
    }
}

// A unit under the player's control refuses orders that are not commanded.
TEST_F(Brain_Fixture, APlayersUnitTakesOnlyCommandedOrders)
{
    Stub_Unit *u = Unit(1, true);
    CBrain_Class *brain = manager->Find_Brain(1);
    brain->give_order(u, ORDER_STAND, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(u->Queued(), 0);
    brain->give_order(u, ORDER_STAND, ORDER_FLAG_COMMANDED, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(u->Queued(), 1);
    EXPECT_NE(u->GetBrain()->flags & BRAIN_FLAG_COMMANDED, 0);
}

// A unit of AI control class 1 without a script is not run by its brain.
TEST_F(Brain_Fixture, AClassOneUnitWithoutAScriptIsNotRun)
{
    Stub_Unit *u = new Stub_Unit(3);
    units.push_back(u);
    u->GetBrain()->ai_control_class = 1;
    manager->AddEntity(u);
    manager->Find_Brain(3)->give_order(u, ORDER_STAND, 0, 0, nullptr, nullptr, nullptr);
    manager->Simulate(terrain, 0.1);
    EXPECT_TRUE(u->turns.empty());
}

// Level 2 cycles active sensors 1.5 s on, 2 s off.
TEST_F(Brain_Fixture, SensorsCycleByTheRowsTimes)
{
    CBrain_Class *brain = manager->New_Brain(3);
    brain->Change_Defcon(2);
    Stub_Unit *u = Unit(3);
    CBrainContext *c = u->GetBrain();
    c->sensors_active = 1;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        brain->SimulateSensors(u, c, 0.5);
        seen.push_back(c->sensors_active);
    }
    // On through 1.5 s (the switch comes on the frame after the limit is reached), then 2 s off.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(Brain_Fixture, ScriptsHearEveryFrameAndTheirUnitsEdges)
{
    Stub_Unit *u = new Stub_Unit(3);
    units.push_back(u);
    Recording_Script *script = new Recording_Script;
    u->Lend_Script(script);
    manager->AddEntity(u);
    CBrainContext *c = u->GetBrain();
    c->enemy_bits = CONTACT_VISIBLE | CONTACT_IN_RANGE;
    c->shot_at = 1;
    c->status_bits |= 1 << BRAIN_STATUS_PATH_SHIFT;
    manager->Find_Brain(3)->SendSignals(u, c);
    EXPECT_EQ(script->raised, (std::vector<int>{31, 16, 15, 11, 13}));
    EXPECT_EQ(c->shot_at, 0);
    EXPECT_EQ(c->status_bits & BRAIN_STATUS_PATH_MASK, 0);
    u->Lend_Script(nullptr);
    script->Release();
}

// The world script hears the mission's signals a frame after they are
// raised, its timers' states on the frame after they fire, and is let go
// once it has ended itself.
TEST_F(Brain_Fixture, TheWorldScriptRunsOnTheMissionsSignalsAndTimers)
{
    Script_Fixture fx;
    Script_Class *world = fx.Add("WORLD.O", R"(global 12
function "Terminate" 0 import
state 0 Start
state 5 Timer
state 6 Signal
state 7 End
code
Start:
    add a0m g0+0:int int:1
    fret 0
Timer:
    add a0m g4+0:int int:1
    fret 0
Signal:
    add a0m g8+0:int int:1
    fret 0
End:
    egosub 0
    fret 0
)");
    fx.Link();
    ASSERT_TRUE(world->IsLinked());
    world->Add_Ref();
    manager->worldScript = world;
    manager->AddTimer(world, 2, 5);
    auto counts = [&] {
        return std::vector<int>{Script_Fixture::Global_Int(world, 0), Script_Fixture::Global_Int(world, 4),
                                Script_Fixture::Global_Int(world, 8)};
    };
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0})) << "state 0 is active on the first frame only";
    manager->TriggerState(6);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
    manager->TriggerState(7);
    manager->Simulate(terrain, 0.1);
    manager->Simulate(terrain, 0.1);
    EXPECT_TRUE(world->IsTerminated());
    EXPECT_EQ(manager->worldScript, world) << "let go on the frame after it ended";
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(manager->worldScript, nullptr);
}

// A unit's script runs every frame while its unit is under it; a unit taken
// from it waits for a break state (its orders kept) or an abort state (its
// orders purged).
TEST_F(Brain_Fixture, AUnitsScriptRunsWhileItsUnitIsUnderIt)
{
    Script_Fixture fx;
    const std::string text = R"(global 8
state 31 Frame
state 7 Take flags 0x08
state 8 Seize flags 0x10
code
Frame:
    add a0m g0+0:int int:1
    fret 0
Take:
    add a0m g4+0:int int:1
    fret 0
Seize:
    add a0m g4+0:int int:10
    fret 0
)";
    Script_Class *first = fx.Add("GUARD.O", text);
    Script_Class *second = new Script_Class("GUARD.O", fx.project);
    second->Load();
    second->Initialize_Stack();
    fx.own.push_back(second);
    fx.Link();
    Stub_Unit *a = new Stub_Unit(3), *b = new Stub_Unit(3);
    for (Stub_Unit *u : {a, b}) {
        units.push_back(u);
        u->Lend_Script(u == a ? first : second);
        manager->AddEntity(u);
        u->GetBrain()->flags = BRAIN_FLAG_TACTIC_RUNNING;   // not under its script
    }
    CBrain_Class *brain = manager->Find_Brain(3);
    ASSERT_NE(brain, nullptr);
    brain->give_order(a, ORDER_NOP, 0, 100.0, nullptr, nullptr, nullptr);
    brain->give_order(b, ORDER_NOP, 0, 100.0, nullptr, nullptr, nullptr);
    manager->Simulate(terrain, 0.1);
    // Both copies share the global data.
    EXPECT_EQ(Script_Fixture::Global_Int(first, 0), 0) << "a unit under its tactic does not run its script";
    first->TriggerState(7);
    second->TriggerState(8);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(Script_Fixture::Global_Int(first, 4), 1 + 10) << "the break ran in one, the abort in the other";
    EXPECT_EQ(Script_Fixture::Global_Int(first, 0), 2);
    EXPECT_EQ(a->Queued(), 1) << "a break keeps the orders";
    EXPECT_EQ(b->Queued(), 0) << "an abort purges them";
    for (Stub_Unit *u : {a, b}) {
        EXPECT_EQ(u->GetBrain()->flags & (BRAIN_FLAG_HAS_SCRIPT | BRAIN_FLAG_TACTIC_RUNNING), BRAIN_FLAG_HAS_SCRIPT);
        EXPECT_EQ(u->GetBrain()->tactic, nullptr);
    }
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(Script_Fixture::Global_Int(first, 0), 4);
    for (Stub_Unit *u : {a, b})
        u->Lend_Script(nullptr);
}

// A persistent script runs on after its unit's death, frame after frame;
// any other script is let go with its dead unit.
TEST_F(Brain_Fixture, APersistentScriptOutlivesItsUnit)
{
    for (bool persistent : {true, false}) {
        SCOPED_TRACE(persistent ? "persistent" : "not persistent");
        Script_Fixture fx;
        Script_Class *script = fx.Add("WATCH.O", "global 4\nstate 31 Frame\ncode\nFrame:\n"
                                                 "    add a0m g0+0:int int:1\n    fret 0\n");
        fx.Link();
        Stub_Unit *u = new Stub_Unit(3);
        units.push_back(u);
        script->Add_Ref();   // the unit's own
        u->Lend_Script(script);
        manager->AddEntity(u);
        if (persistent)
            u->GetBrain()->flags |= BRAIN_FLAG_PERSISTENT_SCRIPT;
        manager->Simulate(terrain, 0.1);
        ASSERT_EQ(Script_Fixture::Global_Int(script, 0), 1) << "the script runs while its unit lives";
        u->Start_Dying();
        for (int frame = 0; frame < 3; ++frame)
            manager->Simulate(terrain, 0.1);
        // The frame of the death runs the script once more either way.
        EXPECT_EQ(Script_Fixture::Global_Int(script, 0), persistent ? 4 : 2);
        EXPECT_EQ(u->GetScript() != nullptr, persistent);
        if (Script_Class *kept = u->GetScript()) {
            u->Lend_Script(nullptr);
            kept->Release();
        }
    }
}

// The manager makes the default script project, so that scripts named
// without a project of the world's have one; its end frees the formations.
// GoToObject sends a unit to where it reaches the object: a move to the
// point short of it by 1.5 times its radius, given once both are alive.
TEST_F(Brain_Fixture, GoToObjectMovesTheUnitShortOfTheObject)
{
    Stub_Unit *u = Unit(3);
    Stub_Unit *object = Unit(3);
    u->Place(0.0, 0.0, 0.0);
    object->Place(0.0, 0.0, 100.0);
    object->Set_bSphere(0.0f, 0.0f, 0.0f, 4.0f);
    manager->GoToObject(u, object);
    ASSERT_EQ(u->given.size(), 1u);
    EXPECT_EQ(u->given[0].type, ORDER_MOVETO);
    EXPECT_EQ(u->given[0].flags, ORDER_FLAG_POINT);
    EXPECT_EQ(u->given[0].time, 0.0);
    EXPECT_NEAR(u->given[0].point.z, 100.0 - 1.5 * 4.0, 1e-9);
    EXPECT_EQ(u->Queued(), 1);
    // A dead object, or a dead unit, gets nothing.
    object->InstantDeath();
    manager->GoToObject(u, object);
    manager->GoToObject(object, u);
    manager->GoToObject(u, nullptr);
    EXPECT_EQ(u->given.size(), 1u);
    EXPECT_TRUE(object->given.empty());
}

TEST(Brain_Manager, MakesTheDefaultProjectAndFreesTheFormationsAtItsEnd)
{
    {
        CBrain_Manager_Class manager;
        ASSERT_NE(manager.project, nullptr);
        EXPECT_STREQ(manager.project->Name, "None");
        EXPECT_EQ(manager.project->debug, 1);
        EXPECT_EQ(Current_AI_Bullet, nullptr);
        Squad_Manager_Class *squads = new Squad_Manager_Class;
        EXPECT_NE(Squad_Formation_Library[SQUAD_DEFAULT_FORMATION], nullptr);
        squads->Release();
    }
    for (unsigned int i = 0; i < MAX_LIBRARY_ELEMENTS; ++i) {
        EXPECT_EQ(Team_Formation_Library[i], nullptr) << i;
        EXPECT_EQ(Squad_Formation_Library[i], nullptr) << i;
    }
}

// The context's path is its own reference: it stays readable when the
// vehicle that made it lets it go first, and goes with the context.
TEST(Brain_Context, HoldsItsPathCounted)
{
    CPath *path = new CPath;
    CBrainContext *context = new CBrainContext;
    context->Hold_Path(path);
    EXPECT_EQ(path->Get_Ref_Count(), 2);
    context->Hold_Path(path);
    EXPECT_EQ(path->Get_Ref_Count(), 2) << "held once";
    path->Release();   // the vehicle's own reference
    EXPECT_EQ(context->path->Get_Ref_Count(), 1);
    context->path->status = PATH_PURGED;
    CPath *other = new CPath;
    context->Hold_Path(other);
    EXPECT_EQ(other->Get_Ref_Count(), 2);
    delete context;
    EXPECT_EQ(other->Get_Ref_Count(), 1);
    other->Release();
}

TEST(Brain_Context, DrawsAndMemoryFollowTheRow)
{
    CBrain_Manager_Class manager;
    CBrainContext c;
    c.defcon = manager.Get_Defcon_Data(1);
    Sim_Random_Seed(3);
    bool exactlyOne = false;
    for (int i = 0; i < 200; ++i) {
        const float burst = c.GetBurstAmount();
        EXPECT_GE(burst, 1.0f);
        exactlyOne = exactlyOne || burst == 1.0f;
    }
    EXPECT_TRUE(exactlyOne);
    c.defcon = manager.Get_Defcon_Data(0);
    float lowest = 1;
    for (int i = 0; i < 200; ++i)
        lowest = std::min(lowest, c.GetFireWaitTime());
    EXPECT_LT(lowest, 0.0f);
    EXPECT_GE(lowest, -0.4f - 1e-6f);

    // Row 1 remembers a shooter for 5 s.
    c.defcon = manager.Get_Defcon_Data(1);
    Stub_Unit shooter(2);
    c.last_shooter = &shooter;
    c.time_since_shot = 4.9f;
    Matrix_3D_Class frame;
    c.Simulate(frame, 0.2);
    EXPECT_EQ(c.last_shooter, nullptr);

    c.engagement_mode = ENGAGEMENT_COMBAT;
    EXPECT_EQ(c.GetStick(), 0.85f);
    c.engagement_mode = ENGAGEMENT_POST_COMBAT;
    EXPECT_EQ(c.GetStick(), 0.3f);
    EXPECT_EQ(c.EngageTime(nullptr), 0.0f);
    EXPECT_EQ(c.EngageTime(&shooter), 6.0f);
}

// The engagement test: sight time against the row's sighting time.
TEST(Brain_Context, EngagementFollowsTheSightTimeOfTheRow)
{
    CBrain_Manager_Class manager;
    Stub_Unit unit(3), enemy(2);
    CBrainContext *c = unit.GetBrain();
    c->weapons_target = &enemy;
    c->target_visible = 1;
    c->sight_time = 2.0f;
    c->defcon = manager.Get_Defcon_Data(3);
    EXPECT_TRUE(EngagementTest1(&unit, c));
    c->defcon = manager.Get_Defcon_Data(2);
    EXPECT_FALSE(EngagementTest1(&unit, c));
    c->enemy_distance = 80;   // at engage range
    EXPECT_TRUE(EngagementTest1(&unit, c));
    c->hold_fire = 1;
    EXPECT_FALSE(EngagementTest1(&unit, c));
}

} // namespace
