/*
 * Assembles small scripts from text, links and runs them, and compares what they leave behind with
 * values worked out by hand. Script_Fixture holds the project: a test adds its scripts, links
 * once, triggers a state and calls Execute, which is one frame. A nonzero context->thread
 * afterwards means the script was suspended and goes on in the next call. Results are read from
 * accumulators, global or static bytes, state flags and the captured log. Linking has to come
 * before the first trigger, since imports are resolved there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "aisystem/script/script.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/support/log_capture.h"

using mt7script::Put_U32;
using mt7script::STATE_ENABLED;
using mt7script::STATE_PENDING;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_VECTOR;

namespace {

// Runs the script once per frame until its thread ends (at most `frames`
// frames), state 0 triggered first unless a thread runs; returns the frames
// it took.
int Run_To_End(Script_Class *s, int frames)
{
    // A script already suspended is only carried on; triggering state 0 here would queue a second
    // run, which in the loop test would set the counter back to 0.
    if (!s->context->thread)
        s->TriggerState(0);
    for (int f = 1; f <= frames; ++f) {
        s->Execute();
        if (!s->context->thread)
            return f;
    }
    return -1;
}

// One operation on a value set up in global data; its result lands in an
// accumulator (or in the member) and is read back as a value.
struct Operator_Case {
    // Besides labelling failures, this text selects the special check for the logical and of a
    // vector, so renaming that row means changing the test body too.
    const char *what;
    const char *setup;   // lines before the operation
    const char *op;
    uint32_t type;       // expected type of accumulator 0
    // The test reaches y and z by indexing from the address of x, so the three stay adjacent, of
    // one type and in this order.
    float x = 0, y = 0, z = 0;   // expected value (an int is compared as x)
};

// Worked examples: float:-2.9 becomes -2 before the add, so 7 + -2 = 5. With a0c the constant is
// the left operand, 10 - 3 = 7, and 10.9 is first cut to 10. Division rounds toward zero, -7 / 2 =
// -3, and the remainder keeps the sign of the left side, -7 mod 3 = -1. A shift count of 33 acts
// as 1, so -8 becomes -4. The float 1.4e-45 has the bit pattern of the integer 1. Rows with nop
// have done their work in the setup.
const Operator_Case OPERATOR_CASES[] = {
    {"int add", "asgn g0+0:int int:7", "add a0 g0+0:int int:5", TYPE_INT, 12},
    {"int add of a float truncates it", "asgn g0+0:int int:7", "add a0 g0+0:int float:-2.9", TYPE_INT, 5},
    {"float add of an int converts it", "asgn g0+0:float float:0.5", "add a0 g0+0:float int:2", TYPE_FLOAT, 2.5f},
    {"sub with the constant on the left", "asgn g0+0:int int:3", "sub a0c g0+0:int int:10", TYPE_INT, 7},
    {"a float constant on the left of an int is truncated", "asgn g0+0:int int:3", "sub a0c g0+0:int float:10.9",
     TYPE_INT, 7},
    {"an int constant on the left of a float is converted", "asgn g0+0:float float:2", "div a0c g0+0:float int:3",
     TYPE_FLOAT, 1.5f},
    {"int div", "asgn g0+0:int int:-7", "div a0 g0+0:int int:2", TYPE_INT, -3},
    {"int mod", "asgn g0+0:int int:-7", "mod a0 g0+0:int int:3", TYPE_INT, -1},
    {"shift right is arithmetic", "asgn g0+0:int int:-8", "shr a0 g0+0:int int:33", TYPE_INT, -4},
    {"shift left", "asgn g0+0:int int:3", "shl a0 g0+0:int int:4", TYPE_INT, 48},
    {"bitwise", "asgn g0+0:int int:12", "bxor a0 g0+0:int int:10", TYPE_INT, 6},
    {"int compare", "asgn g0+0:int int:3", "lt a0 g0+0:int int:4", TYPE_INT, 1},
    {"float compare gives 1.0", "asgn g0+0:float float:3", "ge a0 g0+0:float float:3", TYPE_FLOAT, 1},
    {"vector multiply", "asgn g0+0:vector vector:1,2,3", "mul a0 g0+0:vector vector:2,0.5,-1", TYPE_VECTOR, 2, 1,
     -3},
    {"vector compare per component", "asgn g0+0:vector vector:1,2,3", "lt a0 g0+0:vector vector:2,2,4", TYPE_VECTOR,
     1, 0, 1},
    {"vector with an int operand writes nothing", "asgn g0+0:vector vector:1,2,3",
     "add a0 g0+0:vector int:1", TYPE_VECTOR, 0, 0, 0},
    {"logical and of a vector", "asgn g0+0:vector vector:0,0,1", "land a0 g0+0:vector int:2", TYPE_VECTOR, 1.4e-45f},
    {"logical or of zeros", "asgn g0+0:float float:0", "lor a0 g0+0:float float:0", TYPE_FLOAT, 0},
    {"assign float to int truncates", "asgn g0+0:int float:-2.7\n    add a0 g0+0:int int:0", "nop", TYPE_INT, -2},
    {"assign int to float converts", "asgn g0+0:float int:3\n    add a0 g0+0:float int:0", "nop", TYPE_FLOAT, 3},
    {"result into the member", "asgn g0+0:int int:4\n    mul a0m g0+0:int int:5", "add a0 g0+0:int int:0",
     TYPE_INT, 20},
    {"fpost copies accumulator 0", "asgn g0+0:float float:1.5\n    add a0 g0+0:float float:1\n    fpost a5",
     "add a0 a5+0:float float:0", TYPE_FLOAT, 2.5f},
};

TEST(ScriptRun, OperatorsAndConversions)
{
    for (const Operator_Case &c : OPERATOR_CASES) {
        // A fixture per row gives fresh accumulators; the row that writes nothing depends on this,
        // as it expects zeros.
        Script_Fixture fx;
        Script_Class *s = fx.Add("OPS.O", std::string("global 16\nstate 0 S\ncode\nS:\n    ") + c.setup + "\n    " +
                                              c.op + "\n    fret 0\n");
        fx.Link();
        ASSERT_EQ(Run_To_End(s, 1), 1) << c.what;
        const MT7_CONSTANT &a = s->context->acc[0];
        EXPECT_EQ(a.type, c.type) << c.what;
        if (c.type == TYPE_INT)
            EXPECT_EQ(a.Int(), int32_t(c.x)) << c.what;
        else if (c.what == std::string("logical and of a vector"))
            EXPECT_EQ(a.Int(), 1) << c.what;   // the int 1 in a vector-typed accumulator
        else
            for (int i = 0; i < (c.type == TYPE_VECTOR ? 3 : 1); ++i)
                EXPECT_FLOAT_EQ(a.Component(i), (&c.x)[i]) << c.what << " component " << i;
    }
}

TEST(ScriptRun, ALongLoopCarriesOverFramesAtTheInstructionBudget)
{
    Script_Fixture fx;
    Script_Class *s = fx.Add("LOOP.O", R"(global 4
state 0 S
code
S:
    asgn g0+0:int int:0
Loop:
    add a0m g0+0:int int:1
    lt a1 g0+0:int int:15000
    jnz Loop a1+0:int
    fretacc 0 g0+0:int
)");
    fx.Link();
    s->TriggerState(0);
    s->Execute();
    ASSERT_NE(s->context->thread, 0u);
    // 20 000 instructions: the first and 6 666 rounds of three, and one more add.
    EXPECT_EQ(Script_Fixture::Global_Int(s, 0), 6667);
    // The suspended thread is picked up without a new trigger. The script needs a little over 45
    // 000 instructions, three for each of 15 000 rounds. About 25 000 remain after the first
    // frame: 20 000 go in the next one and the rest in the one after, hence 2.
    EXPECT_EQ(Run_To_End(s, 5), 2);
    EXPECT_EQ(s->context->acc[0].Int(), 15000);
}

TEST(ScriptRun, CallsIntoAnotherScriptsExportAndItsVariables)
{
    Script_Fixture fx;
    // The exported variable sits at byte 4, away from offset 0, so a write that ignored the
    // export's offset would show.
    Script_Class *lib = fx.Add("LIB.O", R"(global 8
function "Twice" 0 defined Twice
export "Shared" 4
code
Twice:
    mul a0 f4+0:int int:2
    fret 0
)");
    // egosub 0 calls entry 0 of this script's function list, and i0 is the first imported
    // variable. The caller removes its own argument: qarg pushes four bytes, and stackop -4 takes
    // them off after the call.
    Script_Class *user = fx.Add("USER.O", R"(global 4
function "Twice" 0 import
import "Shared"
state 0 Go
code
Go:
    qarg int:21
    egosub 0
    stackop -4
    asgn i0+0:int int:7
    fretacc 0 a0+0:int
)");
    fx.Link();
    ASSERT_FALSE(user->IsBroken());
    EXPECT_EQ(Run_To_End(user, 1), 1);
    EXPECT_EQ(user->context->acc[0].Int(), 42);
    EXPECT_EQ(Script_Fixture::Global_Int(lib, 4), 7);
    EXPECT_EQ(user->context->top, 0u);
}

// Int operations on global, static and accumulator operands take the
// linked fast path; the same operations on stack operands take the general
// executors. Both must agree, for every operator and both operand kinds.
TEST(ScriptRun, IntFastPathsAgreeWithTheGeneralExecutors)
{
    const char *ops[] = {"mul", "div", "mod", "add", "sub", "shl", "shr", "lt",
                         "gt", "le", "ge", "ne", "eq", "band", "bxor", "bor"};
    // The second pair has a negative dividend; the third has a quotient, 2147483648, that does not
    // fit in 32 bits; the last has a shift count above 31. No right operand is zero, as div and
    // mod would then stop the script.
    const int pairs[][2] = {{7, 3}, {-9, 2}, {INT32_MIN, -1}, {5, 33}};
    for (const char *op : ops) {
        for (const auto &p : pairs) {
            const std::string a = std::to_string(p[0]), b = std::to_string(p[1]), o = op;
            Script_Fixture fx;
            // Accumulators 2, 3 and 5 and g4 take the linked path; 4 and 6 and t8 repeat the work
            // on the general one. a5 is computed from a3, and a6 from a4, so these apply the
            // operator twice. The a0m on t8 comes after a4 has read t8, because it overwrites it.
            // The stack result is copied to s0 before stackop -8 gives the room back.
            Script_Class *s = fx.Add("FAST.O", "global 8\nstatic 8\nstate 0 S\ncode\nS:\n"
                                               "    asgn g0+0:int int:" + a + "\n"
                                               "    asgn s4+0:int int:" + b + "\n"
                                               "    " + o + " a2 g0+0:int s4+0:int\n"
                                               "    " + o + " a3 g0+0:int int:" + b + "\n"
                                               "    asgn g4+0:int g0+0:int\n"
                                               "    " + o + " a0m g4+0:int s4+0:int\n"
                                               "    " + o + " a5 a3+0:int s4+0:int\n"
                                               "    stackop 8\n"
                                               "    asgn t8+0:int int:" + a + "\n"
                                               "    asgn t4+0:int int:" + b + "\n"
                                               "    " + o + " a4 t8+0:int t4+0:int\n"
                                               "    " + o + " a0m t8+0:int t4+0:int\n"
                                               "    " + o + " a6 a4+0:int t4+0:int\n"
                                               "    asgn s0+0:int t8+0:int\n"
                                               "    stackop -8\n"
                                               "    fret 0\n");
            fx.Link();
            const std::string what = o + " " + a + " " + b;
            ASSERT_EQ(Run_To_End(s, 1), 1) << what;
            const Script_Context_Class &c = *s->context;
            EXPECT_EQ(c.acc[2].type, TYPE_INT) << what;
            // Only agreement is tested, so a change that altered both paths alike would pass here;
            // the operator table pins some actual values.
            EXPECT_EQ(c.acc[2].Int(), c.acc[4].Int()) << what;
            EXPECT_EQ(c.acc[3].Int(), c.acc[4].Int()) << what;
            EXPECT_EQ(c.acc[5].Int(), c.acc[6].Int()) << what;
            int32_t viaStack;
            memcpy(&viaStack, &c.sdata->bytes[0], 4);
            EXPECT_EQ(Script_Fixture::Global_Int(s, 4), viaStack) << what;
        }
    }
}

// A member whose place lies beyond what the fast path's operand word holds
// (64 KiB from its storage's base) runs on the general executors, whole.
TEST(ScriptRun, FarGlobalsRunOnTheGeneralPath)
{
    Script_Fixture fx;
    // 65532 alone is still below 65536; it is the sum with the offset 1000, 66532, that goes past
    // it, while staying within the 70000 bytes declared.
    Script_Class *s = fx.Add("FAR.O", "global 70000\nstate 0 S\ncode\nS:\n"
                                      "    asgn g65532+1000:int int:41\n"
                                      "    add a0m g65532+1000:int int:1\n"
                                      "    fretacc 0 g65532+1000:int\n");
    fx.Link();
    ASSERT_EQ(Run_To_End(s, 1), 1);
    EXPECT_EQ(s->context->acc[0].Int(), 42);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 66532), 42);
}

// The linked fast path of a script's own code checked its operands against
// its own data; run by another script's instance (a call into an export),
// the same code is checked again against that instance's data.
TEST(ScriptRun, AnExportRunByAnotherInstanceIsCheckedAgainstItsData)
{
    Script_Fixture fx;
    Log_Capture log;
    fx.Add("BIG.O", R"(global 64
function "Poke" 0 defined Poke
code
Poke:
    asgn g60+0:int int:5
    fret 0
)");
    // The write to g60 covers bytes 60 to 63 and just fits the other script's 64. While Poke runs
    // for this one, g60 means byte 60 of a storage that has only 4.
    Script_Class *user = fx.Add("SMALL.O", R"(global 4
function "Poke" 0 import
state 0 Go
code
Go:
    egosub 0
    fret 0
)");
    fx.Link();
    ASSERT_TRUE(user->IsLinked());
    user->TriggerState(0);
    user->Execute();
    EXPECT_TRUE(user->IsBroken());
    // The log names the script whose instance was running, not the one the code came from.
    EXPECT_TRUE(log.Has("script SMALL.O: an operand outside its storage"));
}

TEST(ScriptRun, SwitchMatchesIntAndStringLabelsOnly)
{
    Script_Fixture fx;
    // A case that does not match jumps to its label, where the next case stands; a match falls
    // through to the lines below it. With g0 = 2 the switch passes int:1, passes float:2 although
    // the numbers are equal, and stops at int:2. The branches meet at End, so deswitch runs
    // whichever was taken.
    Script_Class *s = fx.Add("SW.O", R"(global 8
state 0 S
code
S:
    asgn g0+0:int int:2
    switch g0+0:int
    case N1 int:1
    asgn g4+0:int int:10
    jmp End
N1:
    case N2 float:2
    asgn g4+0:int int:15
    jmp End
N2:
    case N3 int:2
    asgn g4+0:int int:20
    jmp End
N3:
    asgn g4+0:int int:99
End:
    deswitch
    fretacc 0 g4+0:int
)");
    fx.Link();
    EXPECT_EQ(Run_To_End(s, 1), 1);
    EXPECT_EQ(s->context->acc[0].Int(), 20);
    EXPECT_EQ(s->context->switchDepth, 0u);
}

TEST(ScriptRun, RecordsTravelThroughAccumulators)
{
    Script_Fixture fx;
    // Type number 6 is an 8-byte record, and the 24 global bytes hold three of them. Get returns
    // the first in accumulator 0; fpost copies it to accumulator 3, and both copies are then
    // stored, at 16 and at 8.
    Script_Class *s = fx.Add("REC.O", R"(global 24
type "Pair" 6 8
state 0 S
code
S:
    asgn g0+0:int int:11
    asgn g4+0:int int:22
    gosub Get
    fpost a3
    asgn g8+0:6 a3+0:6
    asgn g16+0:6 a0+0:6
    fret 0
Get:
    fretacc 0 g0+0:6
)");
    fx.Link();
    EXPECT_EQ(Run_To_End(s, 1), 1);
    EXPECT_EQ(s->context->acc[0].type, 6u);
    for (uint32_t at : {8u, 16u}) {
        EXPECT_EQ(Script_Fixture::Global_Int(s, at), 11);
        EXPECT_EQ(Script_Fixture::Global_Int(s, at + 4), 22);
    }
}

TEST(ScriptRun, RunTimeFaultsStopTheScriptWithTheirReason)
{
    // The int at g2 needs bytes 2 to 5 of a 4-byte storage. The three looping entries run into a
    // limit within the first Execute: qarg pushes 12 bytes a round, gosub nests without returning,
    // and switch opens a level without a deswitch. The last entry leaves the number 12345 on the
    // stack when fret runs, and that leads to no instruction.
    const struct {
        const char *code;
        const char *reason;
    } cases[] = {
        {"    div a0 g0+0:int int:0\n", "a division by zero"},
        {"    mod a0 g0+0:int int:0\n", "a division by zero"},
        {"    asgn g0+0:int f0+2000:int\n", "a stack operand outside the stack"},
        {"    asgn g2+0:int int:1\n", "an operand outside its storage"},
        {"L:\n    qarg vector:1,2,3\n    jmp L\n", "call arguments overflow the stack"},
        {"L:\n    gosub L\n", "the stack overflows"},
        {"    stackop -4\n", "the stack top moves outside the stack"},
        {"L:\n    switch g0+0:int\n    jmp L\n", "switch statements nested more than 16 deep"},
        {"    stackop 8\n    asgn t8+0:int int:12345\n    fret 0\n",
         "a return or call to no instruction"},
    };
    for (const auto &c : cases) {
        Script_Fixture fx;
        Log_Capture log;
        Script_Class *s = fx.Add("FAULT.O", std::string("global 4\nstate 0 S\ncode\nS:\n") + c.code + "    fret 0\n");
        fx.Link();
        ASSERT_TRUE(s->IsLinked()) << c.code;
        s->TriggerState(0);
        s->Execute();
        EXPECT_TRUE(s->IsBroken()) << c.code;
        EXPECT_TRUE(log.Has(std::string("script FAULT.O: ") + c.reason)) << c.code;
        s->TriggerState(0);
        s->Execute();   // never again
    }
}

TEST(ScriptRun, TriggersRequestsAndDisabledStates)
{
    Script_Fixture fx;
    // Flag 0x08 marks a break state and 0x10 an abort state. Each state counts its runs in an int
    // of its own, so the checks below can tell which ran and how often.
    Script_Class *s = fx.Add("ST.O", R"(global 16
state 1 One
state 2 Two flags 0x08
state 3 Three flags 0x10
state 4 Four flags 0x10
code
One:
    add a0m g0+0:int int:1
    fret 0
Two:
    add a0m g4+0:int int:1
    fret 0
Three:
    add a0m g8+0:int int:1
    fret 0
Four:
    add a0m g12+0:int int:1
    fret 0
)");
    fx.Link();
    int signals[64] = {};
    signals[1] = 2;   // no signal
    signals[2] = 1;
    // UpdateStates returns 2 when only a break state was signalled and 1 when an abort state was
    // too. State 2 is signalled in both calls here, yet runs once in the Execute that follows.
    EXPECT_EQ(s->UpdateStates(signals), 2);   // a break alone
    signals[3] = signals[4] = 1;
    EXPECT_EQ(s->UpdateStates(signals), 1);   // aborts win
    s->Execute();
    EXPECT_EQ(s->context->request, 0);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 0), 0);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 4), 1);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 8), 1);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 12), 1);
    // A disabled state ignores triggers; break and abort states still run.
    for (int n : {1, 2, 3})
        s->context->states[s->context->stateIndex[n]].flags &= ~STATE_ENABLED;
    for (int n : {1, 2, 3})
        s->TriggerState(n);
    s->Execute();
    EXPECT_EQ(Script_Fixture::Global_Int(s, 0), 0);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 4), 2);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 8), 2);
    // A state number past the 64 a script can have is refused and logged,
    // whether it is triggered or run.
    Log_Capture log;
    s->TriggerState(64);
    EXPECT_TRUE(log.Contains("script ST.O: state 64 is not below 64"));
    s->ExecuteState(-1);
    EXPECT_TRUE(log.Contains("script ST.O: state -1 is not below 64"));
    EXPECT_EQ(s->context->thread, 0u);
}

TEST(ScriptRun, AStateTriggeredDuringALongThreadRunsAfterIt)
{
    Script_Fixture fx;
    // 9 000 rounds of three instructions need 27 000, more than one frame's 20 000 but less than
    // two. After copies the counter, so 9000 in g4 proves it did not start before the loop was
    // done.
    Script_Class *s = fx.Add("WAIT.O", R"(global 8
state 0 Long
state 1 After
code
Long:
    asgn g0+0:int int:0
Loop:
    add a0m g0+0:int int:1
    lt a1 g0+0:int int:9000
    jnz Loop a1+0:int
    fret 0
After:
    asgn g4+0:int g0+0:int
    fret 0
)");
    fx.Link();
    s->TriggerState(0);
    s->Execute();
    s->TriggerState(1);
    EXPECT_EQ(Script_Fixture::Global_Int(s, 4), 0);
    s->Execute();   // the long thread ends in this call, then state 1 runs
    EXPECT_EQ(Script_Fixture::Global_Int(s, 4), 9000);
    EXPECT_EQ(s->context->thread, 0u);
}

TEST(ScriptRun, AnInstanceSharesItsMastersCodeAndGlobals)
{
    Script_Fixture fx;
    // State 5 is declared before state 1 so that the sorted order of an instance differs from the
    // declared order of its master.
    const char *text = R"(global 4
static 4
staticvar "Mine" 0
state 5 Five
state 1 One
code
One:
    add a0m g0+0:int int:1
    add a0m s0+0:int int:1
    fret 0
Five:
    fret 0
)";
    Script_Class *master = fx.Add("SHARED.O", text);
    // The name differs from the master's in case only, and the master is found all the same. This
    // object bypasses fx.Add, so loading, stack set-up and the entry in the fixture's list are
    // done by hand, before Link.
    Script_Class *copy = new Script_Class("shared.o", fx.project);
    EXPECT_EQ(copy->Load(), 1);   // no file is opened: the master is listed
    copy->Initialize_Stack();
    fx.own.push_back(copy);
    fx.Link();
    EXPECT_TRUE(copy->IsLinked());
    EXPECT_EQ(copy->context->states[0].number, 1);   // the copies run in state-number order
    EXPECT_EQ(master->context->states[0].number, 5);
    for (Script_Class *s : {master, copy}) {
        s->TriggerState(1);
        s->Execute();
    }
    EXPECT_EQ(Script_Fixture::Global_Int(master, 0), 2);
    EXPECT_EQ(master->context->sdata->bytes[0], 1);
    EXPECT_EQ(copy->context->sdata->bytes[0], 1);
}

TEST(ScriptRun, SavedBlocksRoundTripAndAWrongSizeIsRefused)
{
    Script_Fixture fx;
    Script_Class *s = fx.Add("SAVE.O", "global 8\nstatic 4\nstate 2 S flags 0x08\ncode\nS:\n    fret 0\n");
    fx.Link();
    s->context->image->data->bytes[3] = 9;
    s->context->sdata->bytes[1] = 7;
    s->context->states[0].flags &= ~STATE_ENABLED;
    char global[64], local[64];
    const int g = s->SaveGlobalDataSegment(global);
    const int l = s->SaveStaticDataSegment(local);
    // 16 bytes: the four-byte mark, the stored size and the 8 data bytes.
    EXPECT_EQ(g, 4 + 4 + 8);
    EXPECT_EQ(l, 4 + 12 + 4 + 4 + 4);
    EXPECT_EQ(memcmp(global, "XxXx", 4), 0);
    // What was saved is wiped or set to the opposite first, so the values found after loading can
    // only come from the blocks.
    s->context->image->data->Clear();
    s->ClearStaticDataSegment();
    s->context->states[0].flags |= STATE_ENABLED | STATE_PENDING;
    EXPECT_EQ(s->LoadGlobalDataSegment(global, g), g);
    EXPECT_EQ(s->LoadStaticDataSegment(local, l), l);
    EXPECT_EQ(s->context->image->data->bytes[3], 9);
    EXPECT_EQ(s->context->sdata->bytes[1], 7);
    EXPECT_EQ(s->context->states[0].flags & (STATE_ENABLED | STATE_PENDING), 0);
    Put_U32(reinterpret_cast<uint8_t *>(global) + 4, 4);   // a stored size of 4
    Log_Capture log;
    EXPECT_LT(s->LoadGlobalDataSegment(global, g), 0);
    EXPECT_TRUE(log.Has("script SAVE.O: saved global data does not fit"));
    // The project's block of all masters.
    char all[128];
    const int n = fx.project->SaveGlobalDataSegments(all);
    EXPECT_EQ(fx.project->LoadGlobalDataSegments(all, uint32_t(n)), n);
    // The length passed in bounds the read: one byte less than was saved is refused.
    EXPECT_LT(fx.project->LoadGlobalDataSegments(all, uint32_t(n - 1)), 0);
}

}  // namespace
