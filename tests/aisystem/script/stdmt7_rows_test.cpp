/*
 * Calls the functions scripts can import, one row at a time, and checks what each does to units,
 * squads, the compass, the console or the log. Script_Rows sets up a brain manager with three
 * units; its Call wraps a single function call in a small program, runs it with a chosen current
 * AI unit and returns accumulator 0. Passing no unit plays the part of the world's own script. The
 * tests change a good many globals, so the order in which these are set, restored and their
 * objects deleted has to be kept.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/script.h"
#include "aisystem/script/script_handles.h"
#include "aisystem/script/script_log.h"
#include "aisystem/script/stdmt7.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/instruments.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "render/graphbuf.h"
#include "render/light.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"

using mt7script::TYPE_INT;

namespace {

// The map marks the checkpoint rows made.
struct Map_Mark {
    // The compass slot plus 8 in these tests: slot 2 gives entry 10 and slot 1 gives 9.
    unsigned entry;
    std::string name;
};
// Both lists live outside the fixture because the hooks that fill them are lambdas without
// captures. They outlast a test, hence the clearing in SetUp.
std::vector<Map_Mark> Map_Marks;
std::vector<unsigned> Map_Removed;

// Units of sides 3 and 4 under a brain manager of their own; the current
// AI unit is `self` while a call runs.
class Script_Rows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Global_AI_Seed = 5;
        manager = new CBrain_Manager_Class;
        Global_AI_Manager = manager;
        self = new Stub_Unit(3);
        guard = new Stub_Unit(3);
        enemy = new Stub_Unit(4);
        char name[] = "GUARD";
        guard->Set_Access_Name(name);
        for (Stub_Unit *u : {self, guard, enemy})
            manager->AddEntity(u);
        // Besides being added as an entity, the guard is registered by name, which is how the
        // script string GUARD finds it.
        manager->AddNamed(guard);
        saved_map = Script_Map;
        Script_Map.add = [](const Vector_3D_Class &, unsigned entry, const char *n) {
            Map_Marks.push_back(Map_Mark{entry, n ? n : ""});
        };
        Script_Map.remove = [](unsigned entry) { Map_Removed.push_back(entry); };
        Map_Marks.clear();
        Map_Removed.clear();
    }
    void TearDown() override
    {
        Script_Map = saved_map;
        Current_AI_Entity = nullptr;
        Global_User_Entity = nullptr;
        // The global goes first, then the manager, and only then the test's references to the
        // units the manager held.
        Global_AI_Manager = nullptr;
        delete manager;
        for (Stub_Unit *u : {self, guard, enemy})
            u->Release();
        Global_AI_Seed = 0;
    }

    // Runs the call with `as` as the current AI unit; accumulator 0 after it.
    MT7_CONSTANT Call(const char *name, int variant, const std::string &args, int bytes, Entity_Class *as,
                      const std::string &declarations = "")
    {
        // A new name for each call is needed: a second script of the same name would be tied to
        // the first one's code, as instances share a listed master.
        const std::string script = "CALL" + std::to_string(++calls) + ".O";
        Script_Class *s = fx.Add(script.c_str(), Script_Call_Program(name, variant, args, bytes, declarations));
        fx.Link();
        EXPECT_TRUE(s->IsLinked()) << name;
        Current_AI_Entity = as;
        s->TriggerState(0);
        s->Execute();
        Current_AI_Entity = nullptr;
        EXPECT_FALSE(s->IsBroken()) << name;
        // A call has to leave the stack as it found it, so the arguments must be gone by now.
        EXPECT_EQ(s->context->top, 0u) << name << " " << args;
        // Tests that need more than accumulator 0, such as state flags or a returned record, look
        // into this script afterwards.
        last = s;
        return s->context->acc[0];
    }

    Script_Fixture fx;
    CBrain_Manager_Class *manager = nullptr;
    Stub_Unit *self = nullptr, *guard = nullptr, *enemy = nullptr;
    Script_Class *last = nullptr;
    int calls = 0;
    Script_Map_Marks saved_map{};
};

TEST_F(Script_Rows, PointOrdersPurgeTheQueueAndCarryTheUnitsExtraFlags)
{
    // This order is there to be purged, so that a queue length of 1 afterwards means the new order
    // replaced it.
    Issue_Order(self, ORDER_NOP, 0, 5.0, nullptr, nullptr, nullptr);
    self->GetBrain()->script_order_flags = 0x0008;
    Call("FollowPath", 0, "vector:1,2,3 float:9", 16, self);
    ASSERT_EQ(self->Queued(), 1) << "the earlier order is purged";
    const Given_Order &o = self->given.back();
    EXPECT_EQ(o.type, ORDER_MOVETO);
    // 0x0241 comes from the row, 0x0008 from the unit's own script_order_flags; together 0x0249.
    EXPECT_EQ(o.flags, 0x0241u | 0x0008u);
    EXPECT_DOUBLE_EQ(o.point.z, 3.0);
    EXPECT_DOUBLE_EQ(self->GetBrain()->home.y, 2.0) << "the goal point";

    // By id and by name; a path name the world does not have gives nothing.
    Call("FollowPath", 2, "string:\"GUARD\" vector:4,0,4 float:0", 20, nullptr);
    ASSERT_EQ(guard->given.size(), 1u);
    EXPECT_EQ(guard->given[0].flags, 0x0241u);
    Call("FollowPath", 4, "int:4 string:\"NOROAD\" float:0", 12, self);
    EXPECT_EQ(self->Queued(), 1) << "orders left as they were";
    Call("FollowPath", 0, "vector:1,2,3 float:9", 16, nullptr);
    // The given list keeps purged orders too: the first order and the move make 2, while the queue
    // holds 1.
    EXPECT_EQ(self->given.size(), 2u) << "the world's script has no unit of its own";

    // A space move keeps the goal point and orders the living unit only.
    self->GetBrain()->home = Vector_3D_Class(0, 0, 0);
    // The goal point was set to the origin just above, so one written by this row would show as 5
    // instead of 0.
    Call("FlyTo", 0, "int:4 vector:5,6,7", 16, self);
    EXPECT_EQ(self->given.back().type, ORDER_SPACE_MOVETO);
    EXPECT_EQ(self->given.back().flags, 0x0249u);
    EXPECT_DOUBLE_EQ(self->GetBrain()->home.x, 0.0);
}

TEST_F(Script_Rows, PathOrdersFollowTheWorldsNamedPath)
{
    // The world replaces the global brain manager, so the units join that one for the test, and
    // the fixture's manager is put back at the end for TearDown to delete.
    CWorld *world = new CWorld("rows.wld", nullptr, nullptr);
    World = world;
    // The world made a brain manager of its own: the units join it.
    CBrain_Manager_Class *ours = Global_AI_Manager;
    for (Stub_Unit *u : {self, guard})
        ours->AddEntity(u);
    ours->AddNamed(guard);
    UserPath *road = new UserPath("ROAD");
    for (double x : {0.0, 10.0, 20.0})
        road->AddControlPoint(new Vector_3D_Class(x, 0, 5));
    road->BuildAlternateLists();
    Global_Paths_List->Append(road);

    Issue_Order(self, ORDER_NOP, 0, 5.0, nullptr, nullptr, nullptr);
    Call("FollowPath", 3, "string:\"ROAD\" float:1", 8, self);
    ASSERT_EQ(self->Queued(), 1);
    EXPECT_EQ(self->given.back().type, ORDER_FOLLOW_PATH);
    // Path orders carry 0x0240, without the bit 0x0001 that the orders to a point have.
    EXPECT_EQ(self->given.back().flags, 0x0240u);
    EXPECT_DOUBLE_EQ(self->GetBrain()->home.x, 20.0) << "the path's last point";
    Call("FlyTo", 3, "string:\"GUARD\" string:\"ROAD\"", 8, nullptr);
    ASSERT_FALSE(guard->given.empty());
    EXPECT_EQ(guard->given.back().type, ORDER_SPACE_PATH);
    EXPECT_EQ(guard->given.back().flags, 0x0240u);

    // A camera path the world lacks: abort state 12 is raised at once, 70
    // is none.
    const std::string camera_args = "float:2 string:\"NOCAM\" int:5 int:";
    // The fourth argument is the state to raise, which is why the shared text stops right before
    // its number. With 12 appended the signal is up as soon as the call returns; 70 is outside the
    // 64 states, and the loop below shows that nothing but 12 was raised.
    Call("ControlCamera", 1, camera_args + "12 float:0", 20, nullptr);
    EXPECT_EQ(ours->StatePending(12), 1);
    Call("ControlCamera", 1, camera_args + "70 float:0", 20, nullptr);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(ours->StatePending(n), n == 12 ? 1 : 0) << n;

    World = nullptr;
    delete world;
    Global_AI_Manager = manager;
}

TEST_F(Script_Rows, PositionAndModeRowsFollowTheModeTable)
{
    struct Mode_Case {
        const char *row;
        int mode;
        unsigned char posture;   // from 0x50
    };
    // The byte has two halves. SetMovementMode changes the upper one, 0x50 to 0x40 for mode 2, and
    // SetStandingMode the lower one, 0x50 to 0x51. Position can set both at once: mode 2 gives
    // 0x41 and mode 0 gives 0x32. Rows that expect 0x50 end on the starting value.
    const Mode_Case cases[] = {
        {"Position", 0, 0x32}, {"Position", 4, 0x32},        {"Position", 1, 0x50},
        {"Position", 2, 0x41}, {"Position", 3, 0x60},        {"Position", 5, 0x50},
        {"Position", -1, 0x50}, {"SetStandingMode", 1, 0x50}, {"SetStandingMode", 3, 0x50},
        {"SetStandingMode", 2, 0x51}, {"SetMovementMode", 2, 0x40}, {"SetMovementMode", 0, 0x30},
    };
    for (const Mode_Case &c : cases) {
        // Reset before each row, because the result can depend on the half the row does not touch.
        self->GetBrain()->posture = 0x50;
        Call(c.row, 0, "int:4 int:" + std::to_string(c.mode), 8, self);
        EXPECT_EQ(self->GetBrain()->posture, c.posture) << c.row << " " << c.mode;
    }
    guard->GetBrain()->posture = 0x50;
    Call("SetMovementMode", 1, "string:\"GUARD\" int:2", 8, nullptr);
    EXPECT_EQ(guard->GetBrain()->posture, 0x40);
}

TEST_F(Script_Rows, SpeedFactorsFromKilometresPerHour)
{
    self->Top_Speed(20.0f);
    Call("SetSpeed", 0, "float:36", 4, self);
    // 36 * 0.278 = 10.008 metres per second, and divided by the top speed of 20 this gives 0.5004.
    EXPECT_FLOAT_EQ(self->GetBrain()->speed_factor, 0.5004f);
    Call("SetSpeed", 0, "float:-500", 4, self);
    // -500 km/h works out at -6.95, and the factor stops at -1.
    EXPECT_FLOAT_EQ(self->GetBrain()->speed_factor, -1.0f);
    Call("SetSpeed", 2, "float:10 int:4", 8, self);   // the unit comes last
    EXPECT_FLOAT_EQ(self->GetBrain()->speed_factor, 10 * 0.278f / 20);
    guard->Top_Speed(0.0f);
    Call("SetSpeed", 1, "string:\"GUARD\" float:50", 8, nullptr);
    // A top speed of 0 gives a factor of 0, not an infinite one.
    EXPECT_FLOAT_EQ(guard->GetBrain()->speed_factor, 0.0f) << "no top speed";
}

TEST_F(Script_Rows, AutoPilotHandsTheUnitToItsOwnAi)
{
    CBrainContext *c = self->GetBrain();
    Issue_Order(self, ORDER_NOP, 0, 5.0, nullptr, nullptr, nullptr);
    // Three flags go in and only the persistent one must survive; aim, scan and cinematic start at
    // the opposite of what the row sets.
    c->flags = BRAIN_FLAG_HAS_SCRIPT | BRAIN_FLAG_COMMANDED | BRAIN_FLAG_PERSISTENT_SCRIPT;
    c->auto_aim = c->auto_scan = 0;
    c->cinematic = 1;
    Call("AutoPilot", 0, "", 0, nullptr);
    EXPECT_EQ(self->Queued(), 1) << "the world's script changes nothing";
    Call("AutoPilot", 0, "", 0, self);
    EXPECT_EQ(self->Queued(), 0);
    EXPECT_EQ(c->flags, BRAIN_FLAG_PERSISTENT_SCRIPT);
    EXPECT_EQ(c->auto_aim, 1);
    EXPECT_EQ(c->auto_scan, 1);
    EXPECT_EQ(c->cinematic, 0);
}

TEST_F(Script_Rows, BreakAndAbortFlagsOfTheRunningScriptsStates)
{
    const struct {
        const char *row;
        int state;
        uint8_t expected;   // of state 2's break and abort bits, from none
    } cases[] = {
        {"AutoAbort", 2, 0x10}, {"AutoBreak", 2, 0x08}, {"AutoBreak", 64, 0}, {"AutoAbort", -1, 0},
        {"AutoAbort", 5, 0},
    };
    // The rows act on the script that calls them, so the flags are read from that script after the
    // call. State 5, which it does not have, and numbers outside 0 to 63 leave state 2 as it was.
    for (const auto &c : cases) {
        Call(c.row, 0, "int:" + std::to_string(c.state), 4, nullptr);
        Script_Context_Class *ctx = last->context;
        EXPECT_EQ(ctx->states[ctx->stateIndex[2]].flags & 0x18, c.expected) << c.row << " " << c.state;
    }
    // AutoIgnore clears both.
    Script_Class *s = fx.Add("IGNORE.O", R"(function "AutoBreak" 0 import
function "AutoAbort" 0 import
function "AutoIgnore" 0 import
state 0 S
state 2 T
code
S:
    qarg int:2
    egosub 0
    qarg int:2
    egosub 1
    qarg int:2
    egosub 2
    stackop -12
    fret 0
T:
    fret 0
)");
    fx.Link();
    s->TriggerState(0);
    s->Execute();
    // Both bits were set by the first two calls, so 0 here is the work of the third. The three
    // arguments stay on the stack until stackop -12 removes them together.
    EXPECT_EQ(s->context->states[s->context->stateIndex[2]].flags & 0x18, 0);
}

TEST_F(Script_Rows, HitPointsRangesAndTargets)
{
    // With neither a player nor a current unit the id has nothing to refer to; the call must still
    // return without breaking the script, which Call checks.
    Call("SetHitpoints", 0, "int:6 int:100", 8, nullptr);
    // Id 6 means the player's unit, so the guard takes that part from here on.
    Global_User_Entity = guard;
    Call("SetHitpoints", 0, "int:6 int:100", 8, nullptr);
    EXPECT_EQ(Damage_Word(guard->GetHitPoints()), 0u) << "the id form needs a current AI unit";
    Call("SetHitpoints", 1, "string:\"GUARD\" int:100", 8, nullptr);
    // The word holds the points multiplied by 16384: 100 * 16384 = 1638400.
    EXPECT_EQ(Damage_Word(guard->GetHitPoints()), 1638400u);
    Call("SetEnemyNotifyRange", 0, "float:75", 4, self);
    EXPECT_FLOAT_EQ(self->GetBrain()->enemy_notify_range, 75.0f);
    Call("SetVisibilityRange", 1, "string:\"GUARD\" float:33", 8, nullptr);
    EXPECT_FLOAT_EQ(guard->GetBrain()->visibility_range, 33.0f);
    Call("CanTarget", 0, "int:6 int:0", 8, nullptr);
    EXPECT_FALSE(guard->CanTarget());
    // Variant 1 goes by this spelling, and function names are matched with case, so the lower-case
    // t has to stay.
    Call("Cantarget", 1, "string:\"GUARD\" int:5", 8, nullptr);
    EXPECT_TRUE(guard->CanTarget());
    Call("SetInvincible", 1, "string:\"GUARD\" int:1", 8, nullptr);
    EXPECT_NE(*guard->GetGameFlags() & (1u << 15), 0u);

    // Focus: the flag is the squad's exactly for id 6.
    MT7_CONSTANT r = Call("SetUnitFocus", 1, "int:6", 4, self);
    EXPECT_EQ(r.Int(), 1);
    EXPECT_EQ(self->GetBrain()->focus_unit, guard);
    EXPECT_EQ(self->GetBrain()->focus_by_squad, 1);
    r = Call("SetUnitFocus", 0, "string:\"NOBODY\"", 4, self);
    EXPECT_EQ(r.type, uint32_t(TYPE_INT));
    EXPECT_EQ(r.Int(), 0);
    r = Call("BestTactic", 1, "string:\"X\"", 4, self);
    EXPECT_EQ(r.Int(), 0);
    Call("ActivateFreeRange", 0, "int:4 float:120 int:0", 12, self);
    // The last argument switches the range on; with 0 the radius becomes 2 and the 120 is ignored.
    EXPECT_FLOAT_EQ(self->GetBrain()->free_range_radius, 2.0f);
    Call("ActivateFreeRange", 0, "int:4 float:120 int:1", 12, self);
    EXPECT_FLOAT_EQ(self->GetBrain()->free_range_radius, 120.0f);
}

// A unit waiting out its death delay, or lying downed, is no longer alive
// to the mission's script; nor is a building's wreck (no mark: its hit
// points below zero).
TEST_F(Script_Rows, AUnitDyingOrDownedIsNotAliveToTheScript)
{
    EXPECT_EQ(Call("IsAlive", 1, "string:\"GUARD\"", 4, nullptr).Int(), 1);
    guard->SetLifePoints(-1);
    EXPECT_EQ(Call("IsAlive", 1, "string:\"GUARD\"", 4, nullptr).Int(), 0) << "a wreck";
    guard->SetLifePoints(0);
    EXPECT_EQ(Call("IsAlive", 1, "string:\"GUARD\"", 4, nullptr).Int(), 1) << "at 0 hit points still standing";
    guard->Start_Dying();
    EXPECT_EQ(Call("IsAlive", 1, "string:\"GUARD\"", 4, nullptr).Int(), 0) << "dying";
    // Cleared so that the next answer is caused by being downed and not by the death delay still
    // running.
    guard->dying = false;
    guard->Down();
    EXPECT_EQ(Call("IsAlive", 1, "string:\"GUARD\"", 4, nullptr).Int(), 0) << "downed";

    // The player's own gear is another matter: the mission holds him alive
    // until his gear has blown up, not while it falls.
    Global_User_Entity = self;
    // IsAlive answers 0 for a dying unit, UserAlive still answers 1; the two must not be merged.
    self->Start_Dying();
    EXPECT_EQ(Call("UserAlive", 0, "", 0, nullptr).Int(), 1) << "falling";
    self->InstantDeath();
    EXPECT_EQ(Call("UserAlive", 0, "", 0, nullptr).Int(), 0) << "dead";
}

TEST_F(Script_Rows, CheckpointsGoOnTheCompassAndTheMap)
{
    Stub_Unit *player = new Stub_Unit(3, true);
    CFireControl *panel = new CFireControl(player, 3, nullptr, nullptr, nullptr, nullptr);
    player->FitFireControl(panel);
    // The panel exists and is fitted, but Global_User_Entity is still null, and that is what
    // decides.
    Call("SetUserCheckpoint", 0, "int:2 vector:10,0,20 float:30 int:5 string:\"ALPHA\"", 28, self);
    EXPECT_TRUE(Map_Marks.empty()) << "no player: nothing";
    Global_User_Entity = player;
    Call("SetUserCheckpoint", 0, "int:2 vector:10,0,20 float:30 int:5 string:\"ALPHA\"", 28, self);
    CCompass *compass = panel->GetCompass();
    ASSERT_NE(compass, nullptr);
    const compass_checkpoint_struct *slot = compass->GetCheckPoint(2);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->used);
    EXPECT_STREQ(slot->name, "ALPHA");
    EXPECT_EQ(slot->color, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(slot->radius, 30.0f);
    EXPECT_EQ(slot->state, 5);
    EXPECT_DOUBLE_EQ(slot->position.z, 20.0);
    ASSERT_EQ(Map_Marks.size(), 1u);
    EXPECT_EQ(Map_Marks[0].entry, 10u);
    EXPECT_EQ(Map_Marks[0].name, "ALPHA");

    // A text number the world does not know: the compass's own name.
    Call("SetUserCheckpoint", 3, "int:1 vector:0,0,0 float:8 int:0 int:99", 24, nullptr);
    ASSERT_NE(compass->GetCheckPoint(1), nullptr);
    EXPECT_STREQ(compass->GetCheckPoint(1)->name, "Check 1");
    EXPECT_EQ(Map_Marks.back().entry, 9u);

    Call("KillCheckpoint", 0, "int:2", 4, nullptr);
    EXPECT_FALSE(compass->GetCheckPoint(2)->used);
    ASSERT_EQ(Map_Removed.size(), 1u);
    EXPECT_EQ(Map_Removed[0], 10u);
    Global_User_Entity = nullptr;
    player->Release();
}

TEST_F(Script_Rows, SquadsTravelAsCheckedHandles)
{
    MT7_CONSTANT r = Call("FormSquad", 0, "", 0, nullptr);
    EXPECT_EQ(r.Int(), 0) << "no current unit";
    r = Call("FormSquad", 0, "", 0, self);
    // To the script the squad is a plain int, which Script_Squad_Of turns back into a pointer or
    // refuses with null.
    const int handle = r.Int();
    ASSERT_NE(handle, 0);
    Squad_Class *squad = Script_Squad_Of(handle);
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetLeader(), self);

    // A forged handle (the next slot, another kind, a plain number) is
    // refused and nothing happens.
    for (int forged : {handle + 1, handle ^ (3 << 20), 12345, -1}) {
        Call("AddToSquad", 0, "int:" + std::to_string(forged) + " string:\"GUARD\"", 8, nullptr);
        Call("ActivateSquad", 0, "int:" + std::to_string(forged), 4, nullptr);
        EXPECT_EQ(Script_Squad_Of(forged), nullptr) << forged;
    }
    CBrain_Class *side = manager->Find_Brain(3);
    // Side 3's manager must not have activated the squad, nor may the guard have joined it, after
    // the four forged attempts.
    EXPECT_EQ(side->squadManager->active_squads.Find(squad), nullptr);
    EXPECT_EQ(guard->GetBrain()->squad, nullptr);

    Call("AddToSquad", 0, "int:" + std::to_string(handle) + " string:\"GUARD\"", 8, nullptr);
    EXPECT_EQ(guard->GetBrain()->squad, squad);
    Call("ActivateSquad", 0, "int:" + std::to_string(handle), 4, nullptr);
    EXPECT_NE(side->squadManager->active_squads.Find(squad), nullptr);
    Script_Handles_Clear();
    EXPECT_EQ(Script_Squad_Of(handle), nullptr) << "gone with the table";
}

// An effect or light-bearing object reaches a script only as a handle the
// engine made: ActivateFX puts it on the display and dynamic lists with a
// reference each, AttachLight lights it from the camera, ReleaseFX lets the
// script's reference and its handle go; anything else is refused.
TEST_F(Script_Rows, EffectsAndLightsTravelAsCheckedHandles)
{
    // Local lists and a recording camera take the place of the globals, which are saved here and
    // put back before the locals go away.
    Object_List display, dynamic;
    Object_List *saved_display = Global_Display_List, *saved_dynamic = Global_Dynamic_List;
    Camera_Class *saved_camera = Global_Camera;
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        // The inner block makes the camera go out of scope before the buffer it was built on is
        // released.
        Recording_Camera camera{buffer};
        Global_Display_List = &display;
        Global_Dynamic_List = &dynamic;
        Global_Camera = &camera;
        Stub_Unit *effect = new Stub_Unit(0);
        const int handle = Script_Handle_Object(effect);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(effect->Get_Ref_Count(), 2) << "ours and the handle's";
        // A new light goes to the end of the array, so this count is also the index of the one
        // attached below.
        const int lights = camera.GetTotalLights();

        for (int forged : {handle + 1, handle ^ (3 << 20), 12345, 0}) {
            const std::string arg = "int:" + std::to_string(forged);
            Call("ActivateFX", 0, arg, 4, nullptr);
            Call("AttachLight", 0, arg + " float:5", 8, nullptr);
            Call("ReleaseFX", 0, arg, 4, nullptr);
        }
        EXPECT_EQ(display.Find(effect), nullptr);
        EXPECT_EQ(camera.GetTotalLights(), lights);
        EXPECT_EQ(effect->Get_Ref_Count(), 2);

        const std::string arg = "int:" + std::to_string(handle);
        Call("ActivateFX", 0, arg, 4, nullptr);
        EXPECT_NE(display.Find(effect), nullptr);
        EXPECT_NE(dynamic.Find(effect), nullptr);
        // The count so far: the test 1, the handle 1, the two lists 1 each. AttachLight adds a
        // fifth and ReleaseFX takes the handle's away, which leaves 4.
        EXPECT_EQ(effect->Get_Ref_Count(), 4);
        Call("AttachLight", 0, arg + " float:5", 8, nullptr);
        ASSERT_EQ(camera.GetTotalLights(), lights + 1);
        CLight_Class *light = camera.GetLightArray()[lights];
        EXPECT_EQ(light->Get_Ref_Count(), 1) << "the camera's";
        EXPECT_EQ(effect->Get_Ref_Count(), 5) << "and the light's";
        Call("ReleaseFX", 0, arg, 4, nullptr);
        EXPECT_EQ(effect->Get_Ref_Count(), 4);
        EXPECT_EQ(Script_Object_Of(handle), nullptr) << "released with its reference";
        Call("ReleaseFX", 0, arg, 4, nullptr);
        EXPECT_EQ(effect->Get_Ref_Count(), 4) << "a second release is refused";

        camera.Remove_Light(light);
        // Purge empties a list without dropping the references taken for it, so the test releases
        // one for each list. With the light gone as well, only the test's own is left.
        for (Object_List *list : {&display, &dynamic}) {
            list->Purge();
            effect->Release();
        }
        EXPECT_EQ(effect->Get_Ref_Count(), 1);
        effect->Release();
        Global_Camera = saved_camera;
    }
    buffer->Release();
    Global_Display_List = saved_display;
    Global_Dynamic_List = saved_dynamic;
    Script_Handles_Clear();
}

TEST_F(Script_Rows, DebugLogWritesItsFormatsToABareFileInTheLogsFolder)
{
    Temp_Dir dir;
    const std::string folder = dir.path() + "/logs";
    Script_Log_Set_Folder(folder.c_str());
    // Names with a slash, with a leading dot or with nothing in them are refused; a bare file name
    // opens.
    for (const char *bad : {"../escape.log", "a/b.log", ".hidden", ""})
        EXPECT_FALSE(Script_Log_Open(bad)) << bad;
    Call("BeginLog", 0, "string:\"run.log\"", 4, nullptr);
    ASSERT_TRUE(Script_Log_Is_Open());
    Call("DebugLog", 0, "int:-7", 4, nullptr);
    Call("DebugLog", 1, "float:1", 4, nullptr);
    Call("DebugLog", 2, "vector:1,2,3", 12, nullptr);
    Call("DebugLog", 3, "string:\"done\"", 4, nullptr);
    Call("EndLog", 0, "", 0, nullptr);
    EXPECT_FALSE(Script_Log_Is_Open());
    Call("DebugLog", 0, "int:8", 4, nullptr);   // nothing open: nothing written
    // Read only after EndLog has closed the file; an open one might still hold text in its buffer.
    std::ifstream in(folder + "/run.log");
    std::stringstream text;
    text << in.rdbuf();
    // Ints, floats and vectors end their line; a string does not and has to bring its own newline.
    EXPECT_EQ(text.str(), "-7\n1.000\nVEC<1.000,2.000,3.000>\ndone");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The folder was not there before; it is created with access for its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Script_Log_Set_Folder(nullptr);
}

// A script's notify text is shown as written: a per cent in it is text,
// never a format reading arguments that nobody passed.
TEST_F(Script_Rows, NotifyTextsAreShownAsWritten)
{
    CConsole_Class console(320, 380, nullptr);
    Global_Console = &console;
    Call("RegisterString", 0, "string:\"100%,%s%d\"", 4, nullptr);
    EXPECT_STREQ(console.GetNotifyText(), "100%,%s%d");
    // The console is a local, so the global must not outlive it.
    Global_Console = nullptr;
}

TEST_F(Script_Rows, UnitStatusFillsTheScriptsUnitInfoRecord)
{
    MT7_CONSTANT r = Call("GetUnitStatus", 0, "int:24", 4, self, "type \"UNIT_INFO\" 6 24\n");
    ASSERT_EQ(r.type, 6u);
    // The record belongs to the script of the call just made; the next Call makes another script,
    // so it is checked before that.
    std::vector<uint8_t> &record = last->context->accRecord[0];
    ASSERT_EQ(record.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), std::vector<uint8_t>(24, 0)) << "no unit";
    // Switched on as the player's key switches it, outside the brain's cycle.
    Set_Active_Radar(self, true);
    Call("GetUnitStatus", 0, "int:4", 4, self, "type \"UNIT_INFO\" 6 24\n");
    int32_t words[6];
    memcpy(words, last->context->accRecord[0].data(), sizeof words);
    EXPECT_EQ(words[1], 1) << "the position from the animation";
    EXPECT_EQ(words[2], 1) << "the active sensors";
    // A script without the record type gets an int.
    r = Call("GetUnitStatus", 1, "string:\"GUARD\"", 4, self, "type \"OTHER\" 7 24\n");
    EXPECT_EQ(r.type, uint32_t(TYPE_INT));
}

TEST_F(Script_Rows, EmptyRowsChangeNothing)
{
    const struct {
        const char *name;
        int variant;
        const char *args;
        int bytes;
    } rows[] = {
        {"Order", 0, "int:1 int:2", 8},     {"Defend", 2, "int:4", 4}, {"SquadFormation", 0, "", 0},
        {"SetTactic", 2, "string:\"X\" int:1", 8}, {"_out_message", 0, "", 0},
    };
    for (const auto &r : rows) {
        const MT7_CONSTANT a = Call(r.name, r.variant, r.args, r.bytes, self);
        EXPECT_EQ(a.type, uint32_t(TYPE_INT)) << r.name;
        // 77 is what accumulator 0 held before the call, so finding it there means the row wrote
        // no result.
        EXPECT_EQ(a.Int(), 77) << r.name;
        EXPECT_EQ(self->Queued(), 0) << r.name;
    }
}

}  // namespace
