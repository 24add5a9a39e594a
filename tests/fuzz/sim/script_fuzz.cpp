// The mission-script loader, linker and interpreter over damaged compiled
// files: each input is loaded beside an undamaged library script that
// exports a function and a variable, the project is linked, every state is
// triggered and the script runs a few frames. A refused or faulting script
// is logged and stops; nothing may crash or read outside its storage.
#include <cstring>
#include <string>
#include <vector>

#include "aisystem/script/script.h"
#include "aisystem/script/script_asm.h"
#include "tests/fuzz/fuzz_driver.h"

namespace {

const char SCRIPT_FUZZ_LIBRARY[] = R"(global 8
function "Twice" 0 defined Twice
export "Shared" 4
code
Twice:
    mul a0 f4+0:int int:2
    fret 0
)";

const char *const SCRIPT_FUZZ_SEEDS[] = {
    R"(global 16
static 8
type "Pair" 6 8
function "Twice" 0 import
function "VectorScale" 0 import
import "Shared"
state 0 Go
state 1 Rec flags 0x08
code
Go:
    qarg int:21
    egosub 0
    stackop -4
    asgn i0+0:int a0+0:int
    qarg vector:1,2,3
    qarg float:2
    egosub 1
    stackop -16
    asgn s0+0:int int:0
Loop:
    add a0m s0+0:int int:1
    lt a1 s0+0:int int:30000
    jnz Loop a1+0:int
    fret 0
Rec:
    gosub Get
    fpost a3
    asgn g8+0:6 a3+0:6
    switch g0+0:int
    case Out string:"x"
    div a2 g0+0:int int:0
Out:
    deswitch
    fret 0
Get:
    fretacc 0 g0+0:6
)",
    R"(global 4
state 3 S flags 0x10
code
S:
    shr a0 g0+0:int int:-1
    mod a1 g0+0:int int:3
    fretacc 4 float:2.5
)",
};

Script_Class *Script_Fuzz_Add(Base_Project_Class *project, const char *name, const Fuzz_Bytes &bytes)
{
    Script_Class *s = new Script_Class(name, project);
    s->Load_Bytes(bytes.data(), bytes.size());
    project->Add_Master_Reference(s);
    s->Initialize_Stack();
    s->Release();
    return s;
}

std::vector<Fuzz_Bytes> Script_Fuzz_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const char *text : SCRIPT_FUZZ_SEEDS) {
        Fuzz_Bytes bytes;
        std::string error;
        if (Script_Assemble(text, bytes, error))
            seeds.push_back(bytes);
    }
    return seeds;
}

void Script_Fuzz_Run(const Fuzz_Bytes &input)
{
    static Fuzz_Bytes library;
    std::string error;
    if (library.empty())
        Script_Assemble(SCRIPT_FUZZ_LIBRARY, library, error);
    Base_Project_Class *project = new Base_Project_Class();
    Script_Fuzz_Add(project, "LIB.O", library);
    Script_Class *s = Script_Fuzz_Add(project, "FUZZ.O", input);
    project->Link_User_Scripts();
    int signals[64];
    for (int &v : signals)
        v = 1;
    s->UpdateStates(signals);
    for (int frame = 0; frame < 3; ++frame)
        s->Execute();
    char saved[4096];
    if (s->context && s->context->image && s->context->image->data && s->context->image->data->size < 2048)
        s->SaveGlobalDataSegment(saved);
    project->Release();
}

// The assembler over damaged script texts: what it accepts it disassembles
// again, as the script tools do.
std::vector<Fuzz_Bytes> Assembler_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const char *text : SCRIPT_FUZZ_SEEDS)
        seeds.push_back(Fuzz_Bytes(text, text + strlen(text)));
    seeds.push_back(Fuzz_Bytes(SCRIPT_FUZZ_LIBRARY, SCRIPT_FUZZ_LIBRARY + strlen(SCRIPT_FUZZ_LIBRARY)));
    return seeds;
}

void Assemble(const Fuzz_Bytes &input)
{
    Fuzz_Bytes compiled;
    std::string error, text;
    if (Script_Assemble(std::string(input.begin(), input.end()), compiled, error))
        Script_Disassemble(compiled.data(), compiled.size(), text, error);
}

// A project of the library and every seed script, linked, as a mission
// holds its scripts.
Base_Project_Class *State_Project()
{
    std::string error;
    Base_Project_Class *project = new Base_Project_Class();
    Fuzz_Bytes library;
    Script_Assemble(SCRIPT_FUZZ_LIBRARY, library, error);
    Script_Fuzz_Add(project, "LIB.O", library);
    int n = 0;
    for (const Fuzz_Bytes &bytes : Script_Fuzz_Seeds())
        Script_Fuzz_Add(project, ("FUZZ" + std::to_string(n++) + ".O").c_str(), bytes);
    project->Link_User_Scripts();
    return project;
}

void Run_Frames(Base_Project_Class *project, int frames)
{
    int signals[64];
    for (int &v : signals)
        v = 1;
    for (Script_Class *s : project->scripts) {
        s->UpdateStates(signals);
        for (int frame = 0; frame < frames; ++frame)
            s->Execute();
    }
}

// The project's saved global data after a frame: what a saved game holds.
std::vector<Fuzz_Bytes> State_Seeds()
{
    Base_Project_Class *project = State_Project();
    Run_Frames(project, 1);
    std::vector<char> saved(1 << 16);
    const int size = project->SaveGlobalDataSegments(saved.data());
    project->Release();
    return {Fuzz_Bytes(saved.begin(), saved.begin() + size)};
}

// A damaged saved state is loaded into a fresh project, which then runs.
void Load_State(const Fuzz_Bytes &input)
{
    Base_Project_Class *project = State_Project();
    if (project->LoadGlobalDataSegments(reinterpret_cast<const char *>(input.data()),
                                        static_cast<uint32_t>(input.size())) >= 0)
        Run_Frames(project, 3);
    project->Release();
}

}  // namespace

MT7_FUZZ_TARGET(mission_script, Script_Fuzz_Seeds, Script_Fuzz_Run);
MT7_FUZZ_TARGET(script_assembler, Assembler_Seeds, Assemble);
MT7_FUZZ_TARGET(script_state, State_Seeds, Load_State);
