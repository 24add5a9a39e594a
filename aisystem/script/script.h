// Mission scripts: a Script_Class is one instance of a compiled script (a
// mission's world script, a unit's script) whose numbered states run on
// signals; a Base_Project_Class holds what the scripts of a mission share:
// the master string table, the registries of functions and exported
// variables, the first script loaded for each compiled file (its master)
// and the loaded bodies. The brain manager owns the project; the project
// outlives the scripts that point into it. Main thread only.
//
// Loading checks a compiled file completely before anything of it is used;
// linking rewrites each instruction word into the index of its executor, so
// running is one table load and one call per instruction. Every word that
// would hold an address in memory holds a 32-bit handle instead: code
// addresses are a segment handle and an offset, names are master string
// numbers. A script that fails a check is logged as "script NAME: reason"
// and never runs; the mission goes on without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aisystem/script/builtin_rows.h"
#include "aisystem/script/script_format.h"
#include "util/metaclass.h"

// Script states the runtime and the units signal.
enum {
    SCRIPT_STATE_DEATH = 1,
    SCRIPT_STATE_DAMAGE_FIRST = 2,
    SCRIPT_STATE_DAMAGE_LAST = 4,
    SCRIPT_STATE_KILLED_BY_SPAWNER = 10,
    SCRIPT_STATE_COUNT = 64,
};

class Base_Project_Class;
class Script_Class;

// A typed script value; a record value keeps its bytes in a block named by
// the handle in the first word (see Script_Context_Class::Record_Block).
struct MT7_CONSTANT {
    uint32_t type = mt7script::TYPE_INT;
    uint8_t data[12] = {};

    int32_t Int() const;
    float Float() const;
    void Set_Int(int32_t v);
    void Set_Float(float v);
    void Set_Vector(float x, float y, float z);
    float Component(int i) const;
};

// A block of bytes with a 32-bit handle: code bodies, global and static
// data. Code segments also know where each instruction starts.
class Memory_Segment_Class : public Ref_Class {
public:
    explicit Memory_Segment_Class(uint32_t size);
    ~Memory_Segment_Class() override;

    // Writes u32 size then the bytes; returns size + 4.
    int Save(char *out) const;
    // Needs the stored size to equal this size; returns size + 4, or 0.
    int Load(const char *in);
    void Clear();
    // The end of the code counts: a thread that gets there ends.
    bool Is_Instruction_Start(uint32_t offset) const
    {
        return offset < starts.size() ? starts[offset] != 0 : offset == size && linked;
    }

    std::vector<uint8_t> bytes;
    uint32_t size;      // the used size (the code size of a body)
    uint32_t handle;    // 0 when the handle table was full
    bool linked = false;   // code rewritten into executor indices
    std::vector<uint8_t> starts;   // code: 1 at every instruction's first byte
};

// The segment of a handle, or null.
Memory_Segment_Class *Script_Segment(uint32_t handle);
// A 32-bit script address.
inline uint32_t Script_Address(uint32_t handle, uint32_t offset) { return handle << 20 | offset; }

struct mt7_state_def_struct {
    uint8_t byte0 = 0;
    uint8_t flags = 0;
    uint16_t number = 0;
    uint32_t code = 0;   // body offset of the first instruction
};

// What the instances of one compiled file share: the body, the global data,
// the local-to-master string numbers, where each table lies in the body.
struct Script_Image : public Ref_Class {
    ~Script_Image() override;

    Memory_Segment_Class *code = nullptr;
    Memory_Segment_Class *data = nullptr;
    std::vector<uint16_t> strings;   // master number of each local string
    std::vector<mt7_state_def_struct> states;   // in file order
    uint32_t staticSize = 0;
    uint32_t funcCount = 0, funcOffset = 0;
    uint32_t exportCount = 0, exportOffset = 0;
    uint32_t staticVarCount = 0, staticVarOffset = 0;
    uint32_t importCount = 0, importOffset = 0;
    uint32_t typeCount = 0, typeOffset = 0;
    bool linked = false;
    bool broken = false;   // refused at link: no instance runs

    uint8_t *Func(uint32_t i) const { return &code->bytes[funcOffset + i * mt7script::FUNC_RECORD_SIZE]; }
    uint8_t *Import(uint32_t i) const { return &code->bytes[importOffset + i * mt7script::IMPORT_RECORD_SIZE]; }
    uint8_t *Export(uint32_t i) const { return &code->bytes[exportOffset + i * mt7script::EXPORT_RECORD_SIZE]; }
    // Size of a value of the type, 0 for an unknown record type. Base types
    // are looked up inline: the interpreter asks for every operand.
    uint32_t Type_Size(uint32_t type) const
    {
        return type < mt7script::BASE_USER_TYPE ? mt7script::BASE_TYPE_SIZE[type] : Record_Size(type);
    }
    uint32_t Record_Size(uint32_t type) const;
};

class Script_Context_Class : public Ref_Class {
public:
    Script_Context_Class();
    // Shares the master's image; own states (in state-number order),
    // static data, stack and accumulators.
    explicit Script_Context_Class(Script_Context_Class *master);
    ~Script_Context_Class() override;

    void Terminate(bool on) { terminated = on; }
    bool IsTerminated() const { return terminated; }
    // Makes accumulator i of the type: a record type gets a zeroed block.
    void Set_Accumulator_Type(int i, uint32_t type);
    // The bytes of a value held in an accumulator (its block for a record).
    uint8_t *Accumulator_Bytes(int i);
    int SaveGlobalDataSegment(char *out) const;
    int LoadGlobalDataSegment(const char *in, uint32_t available);
    int SaveStateFlags(char *out) const;
    int LoadStateFlags(const char *in, uint32_t available);
    int SaveStaticDataSegment(char *out) const;
    int LoadStaticDataSegment(const char *in, uint32_t available);
    void ClearStaticDataSegment();

    bool terminated = false;
    bool broken = false;   // a run-time fault: never runs again
    int request = 0;
    Script_Image *image = nullptr;
    Memory_Segment_Class *sdata = nullptr;
    std::vector<uint8_t> staticVars;   // this instance's static variable records
    std::vector<uint8_t> stack;
    uint32_t top = 0, frame = 0, pending = 0;
    uint32_t thread = 0;   // script address of the next instruction, 0 for none
    MT7_CONSTANT switchStack[mt7script::SWITCH_DEPTH];
    int switchValue = -1;
    uint32_t switchDepth = 0;
    std::vector<mt7_state_def_struct> states;   // the run order
    int stateIndex[mt7script::STATE_LIMIT];     // -1 or an index into states
    MT7_CONSTANT acc[mt7script::ACCUMULATORS];
    std::vector<uint8_t> accRecord[mt7script::ACCUMULATORS];
};

class Script_Class : public CMetaClass {
public:
    // The script of the brain manager's project.
    explicit Script_Class(const char *name);
    Script_Class(const char *name, Base_Project_Class *project);
    ~Script_Class() override;

    // Reads and checks the compiled file (or shares a loaded master's).
    // 1 when the script can run, 0 when it was refused.
    int Load() override;
    // The same over a file's bytes in memory.
    bool Load_Bytes(const uint8_t *file, size_t size);
    void Initialize_Stack();
    void Link();
    // Triggers the state of each entry equal to 1; returns the request.
    int UpdateStates(const int *signals);
    void Execute();
    void ExecuteState(int n);
    // Starts the handler of state n (below 64) when the script has one.
    virtual void TriggerState(int n);
    void Terminate(bool on);
    bool IsTerminated() const;
    bool IsLinked() const { return context && context->image && context->image->linked; }
    // True when the script was refused or faulted; it does nothing.
    bool IsBroken() const;
    int SaveGlobalDataSegment(char *out) const;
    int LoadGlobalDataSegment(const char *in, uint32_t available);
    int SaveStaticDataSegment(char *out) const;
    int LoadStaticDataSegment(char *block);
    int LoadStaticDataSegment(const char *in, uint32_t available);
    void ClearStaticDataSegment();
    // Logs "script NAME: reason", marks the script broken and ends its thread.
    void Refuse(const char *reason);

    char scriptName[64];   // the world upper-cases it to compare names
    Script_Context_Class *context = nullptr;
    Base_Project_Class *project = nullptr;
    uint32_t headerWord0 = 0;

private:
    bool Bind_Project();
    void Run_Thread();
    bool Known_State_Number(int n) const;
};

// The script and context being executed or linked; null otherwise.
extern Script_Class *Current_Script;
extern Script_Context_Class *current_context;

class Base_Project_Class : public CMetaClass {
public:
    // The default project ("None", debug on).
    Base_Project_Class();
    explicit Base_Project_Class(const char *name);
    ~Base_Project_Class() override;
    // Reads the project file and loads its scripts; false when it cannot
    // be opened.
    int Load() override;
    void AddSourceFile(const char *baseName);
    // Lists the script (one reference) unless one of that name, compared
    // in capitals, is listed already.
    void Add_Master_Reference(Script_Class *script);
    Script_Class *Find_Master_Reference(const char *name);
    void Link_User_Scripts();

    uint16_t Add_String(const char *text);
    // The text of master string n; "" when there is none.
    const char *Lookup_String(uint32_t n) const;
    int String_Count() const { return static_cast<int>(masterStrings.size()); }
    void Add_XFUNC(uint8_t *record) { functions.push_back(record); }
    void Add_XDEF(uint8_t *record) { variables.push_back(record); }
    uint8_t *lookup_XFUNC(const char *name, uint8_t variant) const;
    uint8_t *lookup_XDEF(const char *name) const;
    void Keep_Image(Script_Image *image);

    // The working directory prefixes compiled script paths; the project
    // never changes the process's directory itself (no
    // ChangeToWorkingDirectory or ResetDirectory): the host changes into
    // the data directory once, before the simulation starts, and the
    // loading threads open their files relative to it, so a change from
    // here would move every other open under them. Their directory (the
    // "current directory") is never set anyway, and nothing calls them.
    // Nor is there a source path (the file's "Source_Path" is ignored, so
    // GetSourcePath would always answer null) or a file_exists test:
    // nothing asks for either, and a missing compiled script already
    // fails its own load with a log line.
    void SetWorkingDirectory(const char *dir);
    void SetTargetPath(const char *path);
    const char *GetTargetPath() const { return targetPath.empty() ? nullptr : targetPath.c_str(); }
    // The lower-cased path of a compiled script.
    const char *Script_File_Name(const char *name);

    int SaveGlobalDataSegments(char *out) const;
    int LoadGlobalDataSegments(char *block);
    int LoadGlobalDataSegments(const char *in, uint32_t available);

    std::vector<Script_Class *> scripts;   // masters, one reference each
    bool linking = false;
    int debug = 0;
    int fromFile = 0;
    std::vector<std::string> sourceFiles;

private:
    void Register_Builtins();

    std::vector<std::string> masterStrings;
    std::vector<uint8_t *> functions;
    std::vector<uint8_t *> variables;
    std::vector<Script_Image *> images;
    uint8_t builtinRecords[mt7script::BUILTIN_COUNT][mt7script::FUNC_RECORD_SIZE];
    std::string workingDirectory, targetPath, fileName;
};

// Script argument cursor of a built-in: reads the arguments from the last
// down to the first, never below the stack.
struct Script_Args {
    const uint8_t *stack;
    uint32_t at;   // bytes above the stack's start, just past the next argument
    bool ok = true;
};

// Built-in routine: its arguments and the result (accumulator 0).
using Builtin_Routine = void (*)(Script_Args &args, MT7_CONSTANT *result);
