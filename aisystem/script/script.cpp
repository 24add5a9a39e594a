/*
 * Loads compiled mission scripts, keeps their run-time state and runs their state handlers. A
 * Script_Image holds the code and global data and is shared by the instances of a script, while
 * each Script_Context_Class has its own state flags, stack and static data. A script is loaded,
 * given its stack by Initialize_Stack and linked before Execute may run it. Triggers only mark
 * states as pending; Execute first resumes an unfinished thread and then runs the marked states.
 * An error goes through Refuse, which logs it and leaves the script broken.
 */
#include "aisystem/script/script.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script_check.h"
#include "host/mt7_log.h"

using mt7script::BASE_TYPE_SIZE;
using mt7script::BASE_USER_TYPE;
using mt7script::Get_F32;
using mt7script::Get_U32;
using mt7script::HEADER_SIZE;
using mt7script::INSTRUCTION_BUDGET;
using mt7script::MAX_BODY_SIZE;
using mt7script::Put_F32;
using mt7script::Put_U32;
using mt7script::STACK_SIZE;
using mt7script::STATE_ABORT;
using mt7script::STATE_BREAK;
using mt7script::STATE_ENABLED;
using mt7script::STATE_LIMIT;
using mt7script::STATE_LOADED;
using mt7script::STATE_PENDING;
using mt7script::STATICVAR_RECORD_SIZE;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_RECORD_SIZE;
using mt7script::TYPE_VECTOR;

// Both are set around a run, and current_context around linking as well; outside those calls
// current_context is null.
Script_Class *Current_Script = nullptr;
Script_Context_Class *current_context = nullptr;

// ---- values ---------------------------------------------------------------

int32_t MT7_CONSTANT::Int() const
{
    // The getters do not look at type: the caller must know what the bytes hold.
    return static_cast<int32_t>(Get_U32(data));
}
float MT7_CONSTANT::Float() const
{
    return Get_F32(data);
}
void MT7_CONSTANT::Set_Int(int32_t v)
{
    // Only the first four data bytes are written; the others keep what an earlier, wider value
    // left there.
    type = TYPE_INT;
    Put_U32(data, static_cast<uint32_t>(v));
}
void MT7_CONSTANT::Set_Float(float v)
{
    type = TYPE_FLOAT;
    Put_F32(data, v);
}
void MT7_CONSTANT::Set_Vector(float x, float y, float z)
{
    type = TYPE_VECTOR;
    Put_F32(data, x);
    Put_F32(data + 4, y);
    Put_F32(data + 8, z);
}
float MT7_CONSTANT::Component(int i) const
{
    // Component i starts at byte 4 * i, so 2 reads the z that Set_Vector put at byte 8. The index
    // must be 0 to 2.
    return Get_F32(data + 4 * i);
}

// ---- segments -------------------------------------------------------------

namespace {

// Handle n names script_segments[n - 1]; 12 bits leave 4095 live segments.
constexpr uint32_t SEGMENT_HANDLE_LIMIT = 4095;
// The table does not own the segments: a segment enters itself on construction and clears its slot
// on destruction.
std::vector<Memory_Segment_Class *> script_segments;

uint32_t Script_Segment_Register(Memory_Segment_Class *segment)
{
    // Freed slots are filled first, so a handle is good only as long as its segment lives. With
    // slots 1 and 3 taken, the next segment gets handle 2.
    for (size_t i = 0; i < script_segments.size(); ++i)
        if (!script_segments[i]) {
            script_segments[i] = segment;
            return static_cast<uint32_t>(i + 1);
        }
    // Handle 0 means the table is full; whoever creates a segment has to check for it.
    if (script_segments.size() >= SEGMENT_HANDLE_LIMIT)
        return 0;
    script_segments.push_back(segment);
    return static_cast<uint32_t>(script_segments.size());
}

}  // namespace

Memory_Segment_Class *Script_Segment(uint32_t handle)
{
    // Zero, a handle past the table and a freed slot all give null.
    return handle && handle <= script_segments.size() ? script_segments[handle - 1] : nullptr;
}

Memory_Segment_Class::Memory_Segment_Class(uint32_t n) : bytes(n, 0), size(n)
{
    handle = Script_Segment_Register(this);
}

Memory_Segment_Class::~Memory_Segment_Class()
{
    // The slot is emptied and not erased, since erasing would shift the handles of the segments
    // behind it.
    if (handle)
        script_segments[handle - 1] = nullptr;
}

int Memory_Segment_Class::Save(char *out) const
{
    // The caller provides size + 4 bytes: the length word comes first, then the contents.
    uint8_t *o = reinterpret_cast<uint8_t *>(out);
    Put_U32(o, size);
    if (size)
        memcpy(o + 4, bytes.data(), size);
    return static_cast<int>(size + 4);
}

int Memory_Segment_Class::Load(const char *in)
{
    // Saved data of another length is refused with 0 and the segment stays unchanged. A match
    // returns at least 4, even for an empty segment.
    if (Get_U32(reinterpret_cast<const uint8_t *>(in)) != size)
        return 0;
    if (size)
        memcpy(bytes.data(), in + 4, size);
    return static_cast<int>(size + 4);
}

void Memory_Segment_Class::Clear()
{
    memset(bytes.data(), 0, bytes.size());
}

// ---- image and context ----------------------------------------------------

Script_Image::~Script_Image()
{
    if (code)
        code->Release();
    if (data)
        data->Release();
}

uint32_t Script_Image::Record_Size(uint32_t type) const
{
    // A linear search through the type table in the code segment: the word at 4 is the type
    // number, the word at 8 its size. An unknown type gives 0.
    for (uint32_t i = 0; i < typeCount; ++i) {
        const uint8_t *r = &code->bytes[typeOffset + i * TYPE_RECORD_SIZE];
        if (Get_U32(r + 4) == type)
            return Get_U32(r + 8);
    }
    return 0;
}

Script_Context_Class::Script_Context_Class()
{
    // -1 marks a state number the script does not define; 0 would be a valid position.
    for (int &i : stateIndex)
        i = -1;
}

// The instance shares the master's image by reference but copies its states and static variable
// records. It gets no static data yet: Initialize_Stack creates that.
Script_Context_Class::Script_Context_Class(Script_Context_Class *master) : Script_Context_Class()
{
    image = master->image;
    if (image)
        image->Add_Ref();
    staticVars = master->staticVars;
    for (int n = 0; n < STATE_LIMIT; ++n)
        if (master->stateIndex[n] >= 0) {
            mt7_state_def_struct s = master->states[master->stateIndex[n]];
            // A state the master has pending was triggered for the master's
            // own unit: the new instance does not run it.
            s.flags = static_cast<uint8_t>((s.flags | STATE_LOADED | STATE_ENABLED) & ~STATE_PENDING);
            // States are packed in number order, so their positions can differ from the master's
            // and the index is built anew.
            stateIndex[n] = static_cast<int>(states.size());
            states.push_back(s);
        }
}

Script_Context_Class::~Script_Context_Class()
{
    if (sdata)
        sdata->Release();
    if (image)
        image->Release();
}

void Script_Context_Class::Set_Accumulator_Type(int i, uint32_t type)
{
    acc[i].type = type;
    if (type >= BASE_USER_TYPE) {
        // A user type does not fit the inline data, so its zeroed record lives in accRecord and
        // the data holds the accumulator's number, counted from 1.
        accRecord[i].assign(image ? image->Type_Size(type) : 0, 0);
        Put_U32(acc[i].data, static_cast<uint32_t>(i + 1));
    } else {
        accRecord[i].clear();
    }
}

uint8_t *Script_Context_Class::Accumulator_Bytes(int i)
{
    // The pointer lasts only until the accumulator's type is set again, as that can reallocate the
    // record.
    return acc[i].type >= BASE_USER_TYPE ? accRecord[i].data() : acc[i].data;
}

namespace {

const uint8_t SEGMENT_MARK[4] = {'X', 'x', 'X', 'x'};

int Save_Segment_Block(const Memory_Segment_Class *segment, char *out)
{
    // A missing segment is saved as a single zero word. A segment of 100 bytes takes 108: mark,
    // length and contents.
    if (!segment) {
        Put_U32(reinterpret_cast<uint8_t *>(out), 0);
        return 4;
    }
    memcpy(out, SEGMENT_MARK, 4);
    return 4 + segment->Save(out + 4);
}

// Bytes consumed, or -1 when the block does not fit the segment.
int Load_Segment_Block(Memory_Segment_Class *segment, const char *in, uint32_t available)
{
    if (available < 4)
        return -1;
    // A zero word is the block of a missing segment: four bytes are consumed and the segment keeps
    // its contents.
    if (Get_U32(reinterpret_cast<const uint8_t *>(in)) == 0)
        return 4;
    // The check for 8 must come before the subtraction, which would wrap round for a smaller
    // unsigned length.
    if (!segment || available < 8 || available - 8 < segment->size)
        return -1;
    const int n = segment->Load(in + 4);
    return n ? n + 4 : -1;
}

}  // namespace

int Script_Context_Class::SaveGlobalDataSegment(char *out) const
{
    return Save_Segment_Block(image ? image->data : nullptr, out);
}

int Script_Context_Class::LoadGlobalDataSegment(const char *in, uint32_t available)
{
    // The data belongs to the shared image, so loading it changes the globals of all instances
    // using that image.
    return Load_Segment_Block(image ? image->data : nullptr, in, available);
}

int Script_Context_Class::SaveStateFlags(char *out) const
{
    uint8_t *o = reinterpret_cast<uint8_t *>(out);
    Put_U32(o, static_cast<uint32_t>(states.size()));
    o += 4;
    for (const mt7_state_def_struct &s : states) {
        // byte0 takes the low byte, the flags the next and the number the upper half: 0, 3 and 5
        // give 0x00050300.
        Put_U32(o, s.byte0 | uint32_t(s.flags) << 8 | uint32_t(s.number) << 16);
        Put_U32(o + 4, s.code);
        Put_U32(o + 8, 0);
        o += 12;
    }
    return static_cast<int>(4 + 12 * states.size());
}

int Script_Context_Class::LoadStateFlags(const char *in, uint32_t available)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(in);
    if (available < 4)
        return -1;
    const uint32_t count = Get_U32(p);
    // Dividing the available length avoids the overflow that 12 * count could have with a huge
    // count.
    if (count > (available - 4) / 12)
        return -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = Get_U32(p + 4 + 12 * i);
        const uint32_t n = w >> 16;
        // Records are matched by state number, not by position, and unknown numbers are skipped.
        // Only the flags are taken, without the pending bit, so a loaded state waits for a new
        // trigger.
        if (n < STATE_LIMIT && stateIndex[n] >= 0)
            states[stateIndex[n]].flags = static_cast<uint8_t>((w >> 8) & ~STATE_PENDING);
    }
    return static_cast<int>(4 + 12 * count);
}

int Script_Context_Class::SaveStaticDataSegment(char *out) const
{
    const int n = SaveStateFlags(out);
    return n + Save_Segment_Block(sdata, out + n);
}

int Script_Context_Class::LoadStaticDataSegment(const char *in, uint32_t available)
{
    const int n = LoadStateFlags(in, available);
    if (n < 0)
        return -1;
    // The segment block starts where the state records end, so the length left shrinks by the
    // bytes already consumed.
    const int m = Load_Segment_Block(sdata, in + n, available - static_cast<uint32_t>(n));
    return m < 0 ? -1 : n + m;
}

void Script_Context_Class::ClearStaticDataSegment()
{
    if (sdata)
        sdata->Clear();
}

// ---- script ---------------------------------------------------------------

Script_Class::Script_Class(const char *name) : Script_Class(name, nullptr) {}

Script_Class::Script_Class(const char *name, Base_Project_Class *p) : CMetaClass(name), project(p)
{
    snprintf(scriptName, sizeof scriptName, "%s", name ? name : "");
    // The script owns this reference and gives it back in the destructor or when Load puts a
    // shared context in its place.
    context = new Script_Context_Class();
}

Script_Class::~Script_Class()
{
    if (context)
        context->Release();
}

bool Script_Class::Bind_Project()
{
    // A project given to the constructor wins; otherwise the manager's is taken at the first call
    // that finds one.
    if (!project && Global_AI_Manager)
        project = Global_AI_Manager->project;
    return project != nullptr;
}

void Script_Class::Refuse(const char *reason)
{
    mt7_log(MT7_LOG_ERROR, "script %s: %s", scriptName, reason);
    if (context) {
        // Clearing the thread as well keeps a failed run from being resumed.
        context->broken = true;
        context->terminated = true;
        context->thread = 0;
    }
}

bool Script_Class::IsBroken() const
{
    // A script without an image counts as broken, so a new one is broken until it is loaded. A
    // broken image breaks each script that shares it.
    return !context || context->broken || !context->image || context->image->broken;
}

int Script_Class::Load()
{
    // Names are compared in capitals; the script keeps the case it was given.
    if (!Bind_Project()) {
        Refuse("no script project");
        return 0;
    }
    if (Script_Class *master = project->Find_Master_Reference(scriptName)) {
        // A loaded master with the same name saves reading the file: only a new context on its
        // image is made. The script itself may be the master found, and then it must read the
        // file.
        if (master != this && master->context && master->context->image) {
            Script_Context_Class *shared = new Script_Context_Class(master->context);
            context->Release();
            context = shared;
            return IsBroken() ? 0 : 1;
        }
    }
    // Checked before the name becomes part of a path.
    if (!Script_Plain_Name(scriptName)) {
        Refuse("the name is not a plain file name");
        return 0;
    }
    FILE *f = fopen(project->Script_File_Name(scriptName), "rb");
    if (!f) {
        Refuse("cannot open the compiled file");
        return 0;
    }
    std::vector<uint8_t> file;
    uint8_t chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) {
        file.insert(file.end(), chunk, chunk + n);
        // Reading stops past the limit, so an oversized file takes at most one chunk more memory
        // than the largest allowed one.
        if (file.size() > HEADER_SIZE + MAX_BODY_SIZE)
            break;
    }
    fclose(f);
    return Load_Bytes(file.data(), file.size()) ? 1 : 0;
}

bool Script_Class::Load_Bytes(const uint8_t *file, size_t size)
{
    if (!Bind_Project()) {
        Refuse("no script project");
        return false;
    }
    const char *why = nullptr;
    Script_Image *image = Script_Check_And_Load(*project, file, size, why);
    if (!image) {
        Refuse(why);
        return false;
    }
    // The first word is read only after the check has accepted the file. The old image is released
    // at this point too, so a refused file does not replace it.
    headerWord0 = Get_U32(file);
    if (context->image)
        context->image->Release();
    context->image = image;
    context->broken = false;
    context->terminated = false;
    context->states = image->states;
    for (int &i : context->stateIndex)
        i = -1;
    for (size_t i = 0; i < context->states.size(); ++i) {
        mt7_state_def_struct &s = context->states[i];
        s.flags |= STATE_LOADED | STATE_ENABLED;
        // The number is used as an index directly and must be below STATE_LIMIT.
        context->stateIndex[s.number] = static_cast<int>(i);
    }
    context->staticVars.clear();
    if (image->staticVarCount) {
        const uint8_t *from = image->code->bytes.data() + image->staticVarOffset;
        context->staticVars.assign(from, from + image->staticVarCount * STATICVAR_RECORD_SIZE);
    }
    return true;
}

void Script_Class::Initialize_Stack()
{
    if (!context)
        return;
    context->stack.assign(STACK_SIZE, 0);
    context->top = context->frame = context->pending = 0;
    // The old static data goes first, which frees its handle for the new segment. Call this after
    // loading, as the size comes from the image.
    if (context->sdata) {
        context->sdata->Release();
        context->sdata = nullptr;
    }
    const uint32_t n = context->image ? context->image->staticSize : 0;
    if (!n)
        return;
    context->sdata = new Memory_Segment_Class(n);
    if (!context->sdata->handle) {
        Refuse("too many script segments");
        return;
    }
    // Each static variable's offset becomes an address in this instance's
    // own static data.
    for (size_t r = 0; r + STATICVAR_RECORD_SIZE <= context->staticVars.size(); r += STATICVAR_RECORD_SIZE) {
        // The mask keeps the low 20 bits, the offset. Records copied from a master may already
        // carry its handle, which is dropped before this instance's own is put in.
        uint8_t *word = &context->staticVars[r + 4];
        Put_U32(word, Script_Address(context->sdata->handle, Get_U32(word) & 0xfffff));
    }
}

void Script_Class::Link()
{
    // Linking is done once per image: when one instance has linked it, the others return here.
    if (!context || !context->image || context->image->linked || context->image->broken || !Bind_Project())
        return;
    current_context = context;
    const char *why = Script_Link_Image(*project, *context->image);
    current_context = nullptr;
    if (why) {
        context->image->broken = true;
        Refuse(why);
    }
}

void Script_Class::Terminate(bool on)
{
    // Only the flag changes; an unfinished thread and pending states are kept.
    if (context)
        context->terminated = on;
}

bool Script_Class::IsTerminated() const
{
    return context && context->terminated;
}

// A state number from compiled code or a caller: one of the 64 a script
// can have, or logged and refused.
bool Script_Class::Known_State_Number(int n) const
{
    if (n >= 0 && n < STATE_LIMIT)
        return true;
    mt7_log(MT7_LOG_ERROR, "script %s: state %d is not below 64", scriptName, n);
    return false;
}

void Script_Class::TriggerState(int n)
{
    if (!Known_State_Number(n))
        return;
    if (!context || context->stateIndex[n] < 0)
        return;
    mt7_state_def_struct &s = context->states[context->stateIndex[n]];
    // An abort state sets request 1 over whatever was there, while a break state sets 2 only if
    // nothing was requested, so abort wins in either order. Both also enable the state. An
    // ordinary state is marked only if it is enabled already.
    if (s.flags & STATE_ABORT) {
        context->request = 1;
        s.flags |= STATE_PENDING | STATE_ENABLED;
    } else if (s.flags & STATE_BREAK) {
        if (context->request == 0)
            context->request = 2;
        s.flags |= STATE_PENDING | STATE_ENABLED;
    } else if (s.flags & STATE_ENABLED) {
        s.flags |= STATE_PENDING;
    }
}

int Script_Class::UpdateStates(const int *signals)
{
    if (!context || !signals)
        return 0;
    // signals is indexed by state number and needs an entry for each number the script defines;
    // only the value 1 triggers.
    for (size_t i = 0; i < context->states.size(); ++i)
        if (signals[context->states[i].number] == 1)
            TriggerState(context->states[i].number);
    return context->request;
}

void Script_Class::Execute()
{
    if (IsBroken())
        return;
    if (!IsLinked()) {
        Refuse("run before it was linked");
        return;
    }
    // The outer script is put back on the way out, so one script may execute another.
    Script_Class *outer = Current_Script;
    Current_Script = this;
    context->request = 0;
    if (context->thread) {
        Run_Thread();
        // A thread still unfinished keeps the pending states waiting for a later call.
        if (context->thread) {
            Current_Script = outer;
            return;
        }
    }
    // States run in list order, and the loop ends as soon as one of them breaks the script.
    for (size_t i = 0; i < context->states.size() && !IsBroken(); ++i) {
        mt7_state_def_struct &s = context->states[i];
        if (s.flags & STATE_PENDING) {
            ExecuteState(s.number);
            // (ExecuteState may not move the state list: it runs code only.)
            context->states[i].flags &= static_cast<uint8_t>(~STATE_PENDING);
        }
    }
    Current_Script = outer;
}

void Script_Class::ExecuteState(int n)
{
    if (!Known_State_Number(n) || IsBroken() || !IsLinked())
        return;
    // A new thread starts only if none is under way. Its address joins the code segment's handle
    // with the state's offset in the code.
    if (!context->thread && context->stateIndex[n] >= 0) {
        if (!context->image->code->handle)
            return;
        context->thread = Script_Address(context->image->code->handle, context->states[context->stateIndex[n]].code);
    }
    Script_Class *outer = Current_Script;
    Current_Script = this;
    Run_Thread();
    Current_Script = outer;
}

void Script_Class::Run_Thread()
{
    if (!context->thread)
        return;
    current_context = context;
    // The budget limits the instructions of one run, so a script that loops cannot hold up the
    // game. A returned text is the reason of a failure.
    const char *why = Script_Run(*context, INSTRUCTION_BUDGET);
    current_context = nullptr;
    if (why)
        Refuse(why);
}

int Script_Class::SaveGlobalDataSegment(char *out) const
{
    return context ? context->SaveGlobalDataSegment(out) : 0;
}

int Script_Class::LoadGlobalDataSegment(const char *in, uint32_t available)
{
    const int n = context ? context->LoadGlobalDataSegment(in, available) : -1;
    if (n < 0)
        mt7_log(MT7_LOG_ERROR, "script %s: saved global data does not fit", scriptName);
    return n;
}

int Script_Class::SaveStaticDataSegment(char *out) const
{
    return context ? context->SaveStaticDataSegment(out) : 0;
}

int Script_Class::LoadStaticDataSegment(const char *in, uint32_t available)
{
    const int n = context ? context->LoadStaticDataSegment(in, available) : -1;
    if (n < 0)
        mt7_log(MT7_LOG_ERROR, "script %s: saved static data does not fit", scriptName);
    return n;
}

// Callers that hold no length: the block is read no further than what this
// script's own layout needs.
int Script_Class::LoadStaticDataSegment(char *block)
{
    if (!context || !block)
        return -1;
    // The count word, 12 bytes per state, mark and length, then the contents: 3 states and 100
    // bytes of static data need 4 + 36 + 8 + 100 = 148.
    const uint32_t need = 4 + 12 * static_cast<uint32_t>(context->states.size()) + 8 +
                          (context->sdata ? context->sdata->size : 0);
    return LoadStaticDataSegment(block, need);
}

void Script_Class::ClearStaticDataSegment()
{
    if (context)
        context->ClearStaticDataSegment();
}
