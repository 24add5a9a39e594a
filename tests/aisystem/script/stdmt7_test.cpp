/*
 * Runs script built-ins the way a script would and tests the helpers behind them. Most tests
 * assemble a small script text with a fixture, link it so that its imports are bound to rows of
 * the built-in table, trigger state 0, execute once, then read accumulator 0, the stack top and
 * whatever the call changed. The built-ins reach the game through globals such as the current
 * script, the current AI unit, the brain manager and the player, so a test sets the ones it needs
 * before the call and puts them back before their objects go away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/script/stdmt7.h"
#include "aisystem/squad/squad.h"
#include "aisystem/squad/squadmate.h"
#include "gameobjs/world/world.h"
#include "math3d/math3d.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/script/script_fixture.h"

using mt7script::BUILTIN_ROWS;
using mt7script::Get_U32;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_VECTOR;

namespace {

// A call of one built-in from a script: its arguments as constants, what
// accumulator 0 holds afterwards (type 0: untouched, still the int 77).
struct Builtin_Case {
    const char *name;
    int variant;
    const char *args;   // constants, blank-separated
    // An int, float or string takes 4 bytes and a vector 12, so "vector:1,2,3 float:2" is 16, and
    // the Teleport row is 4 + 12 + 3 * 4 = 28.
    int bytes;          // of the arguments
    uint32_t type;
    // A TYPE_INT or TYPE_FLOAT result is compared with x alone, a TYPE_VECTOR result with all
    // three.
    float x = 0, y = 0, z = 0;
};

const float PI = 3.14159265f;

// Units that can't be found, such as "nobody" or id 24, still give a result of the declared type:
// 0 for a flag or a distance, the zero vector for a position. The two VectorAng rows fix the sign
// and the zero: +z to +x is minus a quarter turn, and a vector against itself is 0.
const Builtin_Case BUILTIN_CASES[] = {
    {"mt_sin", 0, "float:0.5", 4, TYPE_FLOAT, 0.47942554f},
    {"mt_cos", 0, "float:0", 4, TYPE_FLOAT, 1},
    {"mt_tan", 0, "float:1", 4, TYPE_FLOAT, 1.5574077f},
    {"mt_atan", 0, "float:1", 4, TYPE_FLOAT, PI / 4},   // row 3: one argument
    {"VectorScale", 0, "vector:1,2,3 float:2", 16, TYPE_VECTOR, 2, 4, 6},
    {"VectorSum", 0, "vector:1,2,3", 12, TYPE_FLOAT, 6},
    {"VectorMag", 0, "vector:3,4,0", 12, TYPE_FLOAT, 5},
    {"VectorAng", 0, "vector:0,0,1 vector:1,0,0", 24, TYPE_FLOAT, -PI / 2},
    {"VectorAng", 0, "vector:1,2,3 vector:1,2,3", 24, TYPE_FLOAT, 0},
    {"GetVectorX", 0, "vector:1,2,3", 12, TYPE_FLOAT, 1},
    {"GetVectorY", 0, "vector:1,2,3", 12, TYPE_FLOAT, 2},
    {"GetVectorZ", 0, "vector:1,2,3", 12, TYPE_FLOAT, 3},
    {"SetVectorX", 0, "vector:1,2,3 float:9", 16, TYPE_VECTOR, 9, 2, 3},
    {"SetVectorY", 0, "vector:1,2,3 float:9", 16, TYPE_VECTOR, 1, 9, 3},
    {"SetVectorZ", 0, "vector:1,2,3 float:9", 16, TYPE_VECTOR, 1, 2, 9},
    {"GetTimeStep", 0, "", 0, TYPE_FLOAT, 0.25f},
    {"UserAlive", 0, "", 0, TYPE_INT, 0},
    {"IsAlive", 0, "int:24", 4, TYPE_INT, 0},
    {"IsAlive", 0, "int:1", 4, TYPE_INT, 0},
    {"IsAlive", 1, "string:\"nobody\"", 4, TYPE_INT, 0},
    {"IsPilotAlive", 0, "int:6", 4, TYPE_INT, 1},
    {"IsPilotAlive", 1, "string:\"Hale\"", 4, TYPE_INT, 1},
    {"GetUnitDistance", 0, "string:\"nobody\"", 4, TYPE_FLOAT, 0},
    {"GetUnitDistance", 1, "int:3", 4, TYPE_FLOAT, 0},
    {"GetUnitPosition", 0, "string:\"nobody\"", 4, TYPE_VECTOR, 0, 0, 0},
    {"GetUnitPosition", 1, "int:24", 4, TYPE_VECTOR, 0, 0, 0},
    // Rows without a result leave accumulator 0 alone; without a world or
    // a unit they do nothing.
    {"SetWaterLevel", 0, "float:3", 4, 0},
    {"BeginFade", 1, "int:1 float:2 int:4", 12, 0},
    {"WorldSignal", 0, "int:3", 4, 0},
    {"MissionSignal", 0, "int:70", 4, 0},
    {"UnitSignal", 0, "int:4 int:2", 8, 0},
    {"Kill", 1, "string:\"nobody\"", 4, 0},
    {"Teleport", 3, "int:0 vector:1,2,3 float:0 float:0 float:0", 28, 0},
    {"MissionOver", 1, "int:2 float:1", 8, 0},
    {"SetTeamDefcon", 0, "int:1 int:3", 8, 0},
    {"BestWeapon", 0, "", 0, 0},
};

TEST(Builtins, RowsCalledFromAScript)
{
    // 0.25 is exact in binary, and the GetTimeStep row expects to read this very value back.
    GlobalTimeStep = 0.25;
    for (const Builtin_Case &c : BUILTIN_CASES) {
        // A fresh fixture for each row keeps one call's accumulator, stack and broken flag from
        // leaking into the next.
        Script_Fixture fx;
        Script_Class *s = fx.Add("CALL.O", Script_Call_Program(c.name, c.variant, c.args, c.bytes));
        fx.Link();
        ASSERT_TRUE(s->IsLinked()) << c.name;
        s->TriggerState(0);
        s->Execute();
        EXPECT_FALSE(s->IsBroken()) << c.name;
        // A top of 0 means that the argument bytes pushed for the call were taken off again, so a
        // wrong byte count in a row shows up here.
        EXPECT_EQ(s->context->top, 0u) << c.name;
        const MT7_CONSTANT &a = s->context->acc[0];
        const std::string what = std::string(c.name) + " " + c.args;
        // The untouched accumulator must keep both its type and its value; a built-in that wrote
        // an int 0 would pass the first check and fail the second.
        if (c.type == 0) {
            EXPECT_EQ(a.type, uint32_t(TYPE_INT)) << what;
            EXPECT_EQ(a.Int(), 77) << what;
            continue;
        }
        // The type has to match before the value is read, since it decides which reader and how
        // many components are used below; a mismatch ends the test.
        ASSERT_EQ(a.type, c.type) << what;
        if (c.type == TYPE_INT)
            EXPECT_EQ(a.Int(), int(c.x)) << what;
        else
            for (int i = 0; i < (c.type == TYPE_VECTOR ? 3 : 1); ++i)
                EXPECT_NEAR(a.Component(i), (&c.x)[i], 1e-6) << what << " component " << i;
    }
    GlobalTimeStep = 0;
}

TEST(Builtins, TheFirstRowOfANameAndVariantIsBound)
{
    Base_Project_Class project;
    // The 32-bit value 4 bytes into the entry that lookup_XFUNC returns is the row number, which
    // tells rows of the same name apart: mt_atan variant 0 must give row 3.
    const uint8_t *atan = project.lookup_XFUNC("mt_atan", 0);
    ASSERT_NE(atan, nullptr);
    EXPECT_EQ(Get_U32(atan + 4), 3u);
    EXPECT_EQ(Get_U32(project.lookup_XFUNC("Teleport", 2) + 4), 56u);
    EXPECT_EQ(Get_U32(project.lookup_XFUNC("Cantarget", 1) + 4), 175u);
    // Names are matched exactly: "Cantarget" is found while "CanTarget" is not, and the blank at
    // the end of "AutoSet " belongs to the name.
    EXPECT_EQ(project.lookup_XFUNC("CanTarget", 1), nullptr);
    EXPECT_EQ(Get_U32(project.lookup_XFUNC("AutoSet ", 1) + 4), 221u);
    EXPECT_STREQ(BUILTIN_ROWS[229].name, "_out_message");
}

// mt_rand is the draw times 2^-31 and stays below 1 over the whole top of
// rand()'s range, where single precision would round up to 1.0.
TEST(Builtins, MtRandStaysBelowOne)
{
    // Just below 2^31 single-precision values are 128 apart. The draw 2147483583 is nearer to
    // 2147483520 and gives 1 - 2^-24, the largest float below 1. The next draw lies exactly
    // halfway, rounds to 2^31 and would give 1.0, so it and those above must be held at the value
    // below 1.
    const struct {
        int draw;
        float expected;
    } cases[] = {
        {0, 0.0f},
        {1 << 30, 0.5f},
        {(1 << 30) + (1 << 29), 0.75f},
        {2147483520, 2147483520 / 2147483648.0f},   // the last exact float below the top
        {2147483583, std::nextafter(1.0f, 0.0f)},
        {2147483584, std::nextafter(1.0f, 0.0f)},   // rounds to 1.0 in single precision
        {2147483647, std::nextafter(1.0f, 0.0f)},   // RAND_MAX
    };
    for (const auto &c : cases) {
        const float f = Script_Rand_Float(c.draw);
        EXPECT_EQ(f, c.expected) << c.draw;
        EXPECT_GE(f, 0.0f) << c.draw;
        EXPECT_LT(f, 1.0f) << c.draw;
    }
    // Only the top 64 draws would round up to 1.0, so 4096 covers that edge with a wide margin.
    // The assertion stops at the first failure instead of reporting thousands.
    for (int draw = 2147483647; draw > 2147483647 - 4096; --draw)
        ASSERT_LT(Script_Rand_Float(draw), 1.0f) << draw;
}

TEST(Builtins, MissionOutcomesMapToGameResults)
{
    // Each pair is the script's outcome, then the game result. Outcomes 1 and 2 swap places, 0
    // stays 0, and a value outside 0 to 2, negative ones included, gives 2 just as outcome 1 does.
    const int cases[][2] = {{0, 0}, {2, 1}, {1, 2}, {7, 2}, {-1, 2}, {3, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(Script_Mission_Result(c[0]), c[1]) << c[0];
}

TEST(Builtins, TeleportAnglesOfZeroGiveTheIdentity)
{
    const Matrix_3D_Class m = Script_Teleport_Frame(0, 0, 0, FVECTOR{1, 2, 3});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(m.m[r][c], r == c ? 1.0 : 0.0);
    // The loop above covers only the 3 by 3 rotation, so the position is checked apart from it.
    EXPECT_DOUBLE_EQ(m.Position().y, 2.0);
}

TEST(Builtins, AccessNamesAndArguments)
{
    ACCESS_NAME n;
    // A name is exactly 8 bytes with no terminator: longer text is cut, shorter text is filled up
    // with zeros. That is why the comparisons pass a length of 8.
    str2name("ABCDEFGHIJ", &n);
    EXPECT_EQ(std::string(n.name, 8), "ABCDEFGH");
    // The same buffer is used again on purpose: bytes left over from "ABCDEFGH" would show if the
    // tail weren't zeroed.
    str2name("AB", &n);
    EXPECT_EQ(std::string(n.name, 8), std::string("AB\0\0\0\0\0\0", 8));
    EXPECT_EQ(Find_ID_Unit(24), nullptr);
    EXPECT_EQ(Find_ID_Unit(-1), nullptr);

    // A string slot whose high 16 bits are set still names its low 16.
    Script_Fixture fx;
    // This script is never run; it only supplies an image whose string table holds "hello".
    Script_Class *s = fx.Add("ARGS.O", "string \"hello\"\ncode\n");
    uint8_t stack[12];
    mt7script::Put_U32(stack, 0x12340000u | s->context->image->strings[0]);
    mt7script::Put_U32(stack + 4, 0x40490fdb);
    // Eight of the twelve bytes are arguments. They are taken from the top down, so the float at
    // offset 4 comes off first and the string slot at offset 0 second, the reverse of the order in
    // which they were pushed.
    Script_Args args{stack, 8};
    float f;
    const char *text;
    Script_Class *outer = Current_Script;
    // grab_string is given no script, so the one whose strings the slot refers to must be current
    // while it runs; the previous one is put back straight after.
    Current_Script = s;
    grab_float(args, &f);
    grab_string(args, &text);
    Current_Script = outer;
    EXPECT_FLOAT_EQ(f, PI);
    EXPECT_STREQ(text, "hello");
    // Starting from 5 proves that the failed grab writes a zero and doesn't just leave the
    // variable alone.
    int missing = 5;
    grab_int(args, &missing);   // nothing left below: a zero, never a read below the stack
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(args.ok);
}

TEST(Builtins, StateRowsActOnTheCallingScript)
{
    Script_Fixture fx;
    // egosub takes the import's place in the list, so 0 is DisableState and 3 is mt_rand. State
    // ids 64 and -1 match no state here and must not break the script. The three ints pushed are
    // dropped together by stackop -12.
    Script_Class *s = fx.Add("STATES.O", R"(function "DisableState" 0 import
function "EnableState" 0 import
function "Terminate" 0 import
function "mt_rand" 0 import
state 0 S
state 2 T
code
S:
    qarg int:2
    egosub 0
    qarg int:64
    egosub 1
    qarg int:-1
    egosub 0
    stackop -12
    egosub 3
    egosub 2
    fret 0
T:
    fret 0
)");
    fx.Link();
    s->TriggerState(0);
    s->Execute();
    EXPECT_FALSE(s->IsBroken());
    // States are stored in the order they are declared, so T, whose id is 2, is at index 1.
    EXPECT_EQ(s->context->states[1].flags & mt7script::STATE_ENABLED, 0);
    EXPECT_TRUE(s->IsTerminated());
    EXPECT_GE(s->context->acc[0].Float(), 0.0f);
    EXPECT_LT(s->context->acc[0].Float(), 1.0f);
}

// The rows that act through the brain manager: side signals, a unit's
// persistent mark, order flags and move-avoid mark, the side's alert levels;
// the unit ids that read the current AI unit's contacts.
TEST(Builtins, RowsThroughTheBrainManager)
{
    Global_AI_Seed = 5;
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    // The caller and the guard share side 3 and the other unit is on side 4, so a signal sent to
    // one side can be told from a signal sent to both.
    Stub_Unit *self = new Stub_Unit(3), *guard = new Stub_Unit(3), *other = new Stub_Unit(4);
    char name[] = "GUARD";
    guard->Set_Access_Name(name);
    for (Stub_Unit *u : {self, guard, other})
        manager->AddEntity(u);
    // The name must be set before this call, which lets the script's "GUARD" find the unit.
    manager->AddNamed(guard);
    Script_Fixture fx;
    // The arguments stay on the stack until the end: fifteen slots of 4 bytes, dropped by stackop
    // -60. SetFlags names its unit by id 4, the current AI unit itself.
    Script_Class *s = fx.Add("BRAIN.O", R"(function "TeamSignal" 0 import
function "TeamSignal" 1 import
function "Persistent" 0 import
function "SetFlags" 0 import
function "SetMoveAvoid" 1 import
function "SetMinDefcon" 0 import
function "SetMaxDefcon" 0 import
function "SetTeamDefcon" 0 import
function "GetTeamDefcon" 0 import
state 0 S
code
S:
    qarg int:9
    egosub 0
    qarg int:4
    qarg int:10
    egosub 1
    qarg int:1
    egosub 2
    qarg int:4
    qarg int:48
    egosub 3
    qarg string:"GUARD"
    qarg int:1
    egosub 4
    qarg int:3
    qarg int:2
    egosub 5
    qarg int:3
    qarg int:9
    egosub 6
    qarg int:3
    qarg int:4
    egosub 7
    qarg int:3
    egosub 8
    stackop -60
    fret 0
)");
    fx.Link();
    // TeamSignal variant 0 and Persistent are given no unit or side and act for this one, so it
    // must be set before the script runs.
    Current_AI_Entity = self;
    s->TriggerState(0);
    s->Execute();
    Current_AI_Entity = nullptr;
    EXPECT_FALSE(s->IsBroken());
    EXPECT_EQ(s->context->top, 0u);
    CBrain_Class *mine = manager->Find_Brain(3), *theirs = manager->Find_Brain(4);
    // Both brains transfer their flags before the signals are looked up with StateActive.
    mine->TransferStateFlags();
    theirs->TransferStateFlags();
    EXPECT_EQ(mine->StateActive(9), 1) << "the calling unit's side";
    EXPECT_EQ(theirs->StateActive(9), 0);
    EXPECT_EQ(theirs->StateActive(10), 1) << "the side named";
    EXPECT_EQ(self->GetBrain()->flags & BRAIN_FLAG_PERSISTENT_SCRIPT, BRAIN_FLAG_PERSISTENT_SCRIPT);
    EXPECT_EQ(self->GetBrain()->script_order_flags, 48u);
    EXPECT_TRUE(guard->IsMoveAvoid());
    EXPECT_FALSE(self->IsMoveAvoid());
    EXPECT_EQ(mine->min_level, 2);
    EXPECT_EQ(mine->max_level, 5) << "a maximum above 5 is 5";
    EXPECT_EQ(manager->GetDefcon(3), 4u);
    // GetTeamDefcon is the last call in the script, so its result is what accumulator 0 still
    // holds.
    EXPECT_EQ(s->context->acc[0].type, uint32_t(TYPE_INT));
    EXPECT_EQ(s->context->acc[0].Int(), 4);

    // Ids 1, 2, 3 and 5 are the current AI unit's contacts; none without one.
    CBrainContext *c = self->GetBrain();
    c->nearest_enemy = other;
    c->nearest_friendly = guard;
    c->focus_unit = other;
    c->last_striker = guard;
    // Indexed by id, so entry 0 is only a filler; id 4 is the current unit and not one of its
    // contacts.
    const Entity_Class *expected[] = {nullptr, other, guard, other, self, guard};
    Current_AI_Entity = self;
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(Find_ID_Unit(id), expected[id]) << id;
    Current_AI_Entity = nullptr;
    for (int id : {1, 2, 3, 4, 5})
        EXPECT_EQ(Find_ID_Unit(id), nullptr) << id;
    // The contacts are cleared before the units are released, so the brain keeps no pointer to a
    // unit that is gone.
    c->nearest_enemy = c->nearest_friendly = c->focus_unit = c->last_striker = nullptr;

    Global_AI_Manager = nullptr;
    delete manager;
    for (Stub_Unit *u : {self, guard, other})
        u->Release();
    Global_AI_Seed = 0;
}

// Ids 7 to 17 are the player's squadmates by the voices' names, 18 to 23
// by their places in his squad; none without a player or a squad.
TEST(Builtins, SquadIdsNameThePlayersSquadmates)
{
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    ASSERT_NE(Global_Dialog_Manager, nullptr);
    Stub_Unit *player = new Stub_Unit(1), *first = new Stub_Unit(1), *second = new Stub_Unit(1),
              *third = new Stub_Unit(1);
    for (Stub_Unit *u : {player, first, second, third})
        manager->AddEntity(u);
    EXPECT_EQ(Find_ID_Unit(7), nullptr) << "no player";
    Global_User_Entity = player;
    EXPECT_EQ(Find_ID_Unit(18), nullptr) << "no squad";

    Squad_Class *squad = new Squad_Class(player);
    // Copies are taken because Add_To_Squad wants a writable char pointer.
    std::string voice2 = Global_Dialog_Manager->SquadMateName(2), voice0 = Global_Dialog_Manager->SquadMateName(0);
    char stranger[] = "Nobody";
    // Joining out of voice order keeps the two numberings apart: voice 2 joins first and answers
    // to 7 + 2 = 9 and to 18, voice 0 joins second and answers to 7 and 19. The stranger has no
    // voice id and is reached only by his place, 20.
    squad->Add_To_Squad(first, &voice2[0]);
    squad->Add_To_Squad(second, &voice0[0]);
    squad->Add_To_Squad(third, stranger);
    EXPECT_STREQ(Script_Squadmate_Name(9), voice2.c_str());
    // 6 and 18 are the ids just outside the voice range on either side.
    EXPECT_EQ(Script_Squadmate_Name(6), nullptr);
    EXPECT_EQ(Script_Squadmate_Name(18), nullptr);
    EXPECT_EQ(Find_ID_Unit(7), second);
    EXPECT_EQ(Find_ID_Unit(9), first);
    EXPECT_EQ(Find_ID_Unit(8), nullptr) << "no squadmate of that voice";
    // By squad id, in the order they joined: Alpha 0, Bravo 0, Alpha 1.
    EXPECT_EQ(Find_ID_Unit(18), first);
    EXPECT_EQ(Find_ID_Unit(19), second);
    EXPECT_EQ(Find_ID_Unit(20), third);
    EXPECT_EQ(Find_ID_Unit(21), nullptr);
    EXPECT_EQ(Find_ID_Unit(24), nullptr);

    // The squad goes first, while the manager and the units it refers to still exist.
    squad->Release();
    Global_User_Entity = nullptr;
    Global_AI_Manager = nullptr;
    delete manager;
    for (Stub_Unit *u : {player, first, second, third})
        u->Release();
}

}  // namespace
