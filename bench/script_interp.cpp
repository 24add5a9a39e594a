// One script state of exactly 20 000 instructions (a counting loop: add,
// compare, conditional jump) run two ways over the same compiled code: by
// the game's threaded interpreter, whose linked words are executor indices,
// and by a plain switch interpreter that decodes every instruction word and
// its operands each time it meets them. Goal: the threaded run at least
// 1.5 times as fast. The switch interpreter here checks nothing and knows
// only int values; the game's loop runs the int fast paths, whose
// addresses linking checked once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "aisystem/script/script.h"
#include "aisystem/script/script_asm.h"

namespace {

using namespace mt7script;

// 1 + 3 x 6 666 + 1 = 20 000 instructions: the whole budget of one run.
const char LOOP[] = R"(global 4
state 0 S
code
S:
    asgn g0+0:int int:0
Loop:
    add a0m g0+0:int int:1
    lt a1 g0+0:int int:6666
    jnz Loop a1+0:int
    fretacc 0 g0+0:int
)";

// The loop's script, loaded into a project of its own; `raw` keeps the
// body as it was before linking rewrote it.
struct Loop_Script {
    Loop_Script() : project(new Base_Project_Class())
    {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!Script_Assemble(LOOP, bytes, error))
            return;
        script = new Script_Class("LOOP.O", project);
        script->Load_Bytes(bytes.data(), bytes.size());
        project->Add_Master_Reference(script);
        script->Initialize_Stack();
        raw = script->context->image->code->bytes;
        start = script->context->states[0].code;
        project->Link_User_Scripts();
    }
    ~Loop_Script()
    {
        if (script)
            script->Release();
        project->Release();
    }
    Loop_Script(const Loop_Script &) = delete;
    Loop_Script &operator=(const Loop_Script &) = delete;

    Base_Project_Class *project;
    Script_Class *script = nullptr;
    std::vector<uint8_t> raw;
    uint32_t start = 0;
};

// The plain interpreter: global data and accumulators, int values only, the
// opcodes of the loop.
struct Switch_Machine {
    const uint8_t *code;
    uint8_t global[4] = {};
    MT7_CONSTANT acc[ACCUMULATORS];

    uint8_t *Member(uint32_t &pc, uint32_t *type)
    {
        const uint32_t a = Get_U32(code + pc), b = Get_U32(code + pc + 4);
        pc += 8;
        *type = Member_Type(a);
        if (Member_Store(a) == 5)
            return acc[Member_Index(a)].data;
        return global + Member_Index(a) + Member_Offset(b);
    }
    int32_t Value(uint32_t &pc, uint32_t flavour)
    {
        int32_t v;
        if (flavour == 0) {
            const uint32_t type = Get_U32(code + pc);
            memcpy(&v, code + pc + 4, 4);
            pc += 4 + Constant_Value_Size(type);
        } else {
            uint32_t type;
            memcpy(&v, Member(pc, &type), 4);
        }
        return v;
    }
    void Store(uint8_t flags, uint8_t *member, int32_t v)
    {
        if (flags & FLAGS_TO_MEMBER) {
            memcpy(member, &v, 4);
            return;
        }
        acc[flags & FLAGS_ACC_MASK].Set_Int(v);
    }
    // Runs from `pc` until the thread ends; the number of instructions.
    int Run(uint32_t pc)
    {
        for (int count = 1;; ++count) {
            const uint32_t word = Get_U32(code + pc);
            pc += 4;
            const uint32_t flavour = Word_Flavour(word);
            switch (Word_Opcode(word)) {
            case OP_ASGN: {
                uint32_t type;
                uint8_t *to = Member(pc, &type);
                const int32_t v = Value(pc, flavour);
                memcpy(to, &v, 4);
                break;
            }
            case OP_ADD:
            case OP_LT: {
                const uint8_t flags = code[pc++];
                uint32_t type;
                uint8_t *left = Member(pc, &type);
                int32_t l;
                memcpy(&l, left, 4);
                const int32_t r = Value(pc, flavour);
                Store(flags, left, Word_Opcode(word) == OP_ADD ? l + r : (l < r ? 1 : 0));
                break;
            }
            case OP_JNZ: {
                int32_t target;
                memcpy(&target, code + pc, 4);
                pc += 4;
                if (Value(pc, flavour) != 0)
                    pc = static_cast<uint32_t>(static_cast<int32_t>(pc) + target);
                break;
            }
            case OP_FRETACC: {
                pc += 4;
                acc[0].Set_Int(Value(pc, flavour));
                return count;   // the empty stack ends the thread
            }
            default: return count;
            }
        }
    }
};

void BM_Threaded(benchmark::State &state)
{
    Loop_Script loop;
    if (!loop.script || !loop.script->IsLinked()) {
        state.SkipWithError("the loop script did not load");
        return;
    }
    for (auto _ : state) {
        loop.script->TriggerState(0);
        loop.script->Execute();
        benchmark::DoNotOptimize(loop.script->context->acc[0].Int());
    }
    if (loop.script->context->acc[0].Int() != 6666)
        state.SkipWithError("the loop did not finish in one run");
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_Threaded);

void BM_Switch(benchmark::State &state)
{
    Loop_Script loop;
    if (loop.raw.empty()) {
        state.SkipWithError("the loop script did not load");
        return;
    }
    Switch_Machine machine;
    machine.code = loop.raw.data();
    int count = 0;
    for (auto _ : state) {
        count = machine.Run(loop.start);
        benchmark::DoNotOptimize(machine.acc[0].Int());
    }
    if (count != 20000 || machine.acc[0].Int() != 6666)
        state.SkipWithError("the switch interpreter ran another count");
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_Switch);

}  // namespace
