/*
 * Turns an animation script, compiled or text, into state-machine transitions and the records
 * their actions read. Both readers fill an ANIMATION_SCRIPT and hand it to Build, which checks
 * limits, loads the animation sets and then adds the transitions one by one. Each transition's
 * kinds and flags pick a configurator from a shared table, which links its chain through fresh
 * internal states. The record number passed to the configurator ties a chain to its entry in
 * Parameters. The table must be filled before Build runs, and nothing is stored in the handler
 * until the checks and the loading have succeeded.
 */
#include "models/animation_fsm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "models/animation_script_text.h"
#include "util/anim_set.h"
#include "util/byte_cursor.h"
#include "util/data_item.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"

namespace {

const char COMPILED_TYPE[] = "ecy";

bool Is_Compiled_Name(const char *name)
{
    // The length test keeps the pointer from starting before the name. Case is ignored and the dot
    // is not required.
    const size_t n = std::strlen(name);
    return n >= 3 && stricmp(name + n - 3, COMPILED_TYPE) == 0;
}

// The fraction is dropped before the test: 0.9 counts as unset, 1.0 and -1.5 as set.
bool Flag_Set(double value) { return std::trunc(value) != 0; }

// The caller owns the nodes; no cycles give null. Cycles A, B, C come out as C, B, A. An overlay's
// exit and entry phases are stored as zero whatever the script says.
ANIMATION_CYCLE *Make_Cycle_List(const ANIMATION_SCRIPT_TRANSITION &t)
{
    // Each cycle goes in front of those before it: the last one heads the list.
    ANIMATION_CYCLE *head = nullptr;
    const bool overlay = t.Target_Kind == ANIMATION_KIND_OVERLAY;
    for (const ANIMATION_SCRIPT_CYCLE &c : t.Cycles) {
        head = new ANIMATION_CYCLE{c.Animation, overlay ? 0.0f : c.Exit_Phase, overlay ? 0.0f : c.Entry_Phase,
                                   head};
    }
    return head;
}

int Count_Transitions(const ANIMATION_SCRIPT &script)
{
    int count = 0;
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        count += static_cast<int>(s.Transitions.size());
    return count;
}

} // namespace

// Tests only that the bytes can be fetched, from file first and then from the cache. The checksum
// and contents are not looked at, so a script found here may still be refused when read.
bool Animation_Script_Found(const char *name, const char *directory)
{
    if (!Is_Compiled_Name(name))
        return true;
    const std::string path = directory ? Make_File_Name(directory, name) : Make_File_Name(name);
    Data_Item item;
    return item.From_File(path.c_str()) == Data_Item::FILE_OK || item.From_Cache(path.c_str(), COMPILED_TYPE);
}

Animation_Event_Handler_Class::Animation_Event_Handler_Class(char *name)
    : Virtual_Event_Handler_Class(ANIMATION_FSM_MAX_TRANSITIONS, ANIMATION_FSM_CALLBACKS), Animations_Count(0),
      Animation_Sets(nullptr), Initial_State(0), Initial_Animation(0),
      Next_Internal_State(ANIMATION_FIRST_INTERNAL_STATE), Parameters(nullptr), Parameters_Count(0)
{
    // Must come before either reader: Build looks up configurators in this table without checking
    // that it is filled.
    Fill_Configurators();
    if (Is_Compiled_Name(name)) {
        // The result is not needed: a failed read leaves both counts at zero and the arrays null,
        // which the destructor accepts.
        Read_Compiled(name);
        return;
    }
    // A refused script leaves the handler empty: no transitions, no
    // animations (the reader has said why).
    ANIMATION_SCRIPT script;
    if (Read_Text_Animation_Script(Make_File_Name(name), script))
        Build(name, script);
}

Animation_Event_Handler_Class::~Animation_Event_Handler_Class()
{
    // Nodes are freed through Cycle_List alone, since Selected_Cycle starts as a second pointer to
    // the same list. Each link is read before its node is deleted.
    for (int i = 0; i < Parameters_Count; ++i) {
        for (ANIMATION_CYCLE *c = Parameters[i].Cycle_List; c;) {
            ANIMATION_CYCLE *next = c->Next;
            delete c;
            c = next;
        }
    }
    for (int i = 0; i < Animations_Count; ++i)
        Animation_Sets[i]->Release();
    delete[] Animation_Sets;
    delete[] Parameters;
}

int Animation_Event_Handler_Class::compare_values3(char const *a, char const *b)
{
    return std::strcmp(a, b);
}

bool Animation_Event_Handler_Class::Read_Compiled(char *name)
{
    const std::string path = Make_File_Name(name);
    Data_Item item;
    if (item.From_File(path.c_str()) != Data_Item::FILE_OK && !item.From_Cache(path.c_str(), COMPILED_TYPE)) {
        Animation_Script_Refuse(name, "buffer");
        return false;
    }
    Next_Internal_State = ANIMATION_FIRST_INTERNAL_STATE;
    Byte_Cursor head(item.Data(), item.Size());
    // The data starts with a checksum and a size, four bytes each. The size counts from its own
    // field: with 104, the checksum covers bytes 4 to 107 and the script is the 100 bytes from
    // byte 8. Reading both fields first proves there are eight bytes, so Size() - 4 cannot go
    // below zero, and the minimum of 4 does the same for size - 4.
    uint32_t checksum, size;
    // A size the data cannot hold fails the checksum like any damage.
    if (!head.Read_U32(checksum) || !head.Read_U32(size) || size < 4 || size > item.Size() - 4 ||
        dp_crc32(item.Data() + 4, static_cast<int>(size)) != checksum)
        return false;
    ANIMATION_SCRIPT script;
    if (!Parse_Compiled_Animation_Script(item.Data() + 8, size - 4, script)) {
        mt7_log(MT7_LOG_ERROR, "animation script %s is damaged", name);
        return false;
    }
    // Build works from script, so the raw bytes are let go before the animations are loaded.
    item.Release();
    if (script.Initial_Token != ANIMATION_SCRIPT_INITIAL_TOKEN) {
        Animation_Script_Refuse(name, "Token == _INITIAL_STATE");
        return false;
    }
    return Build(name, script);
}

// Packs the choice into one table index; both kinds must lie in 0 to 3 or they would spill into
// each other's places. Concatenate and frame rate set, target kind 1 and source kind 2 give 32 +
// 16 + 4 + 2 = 54. Overlays ignore both flags, so they use only the first 16 entries.
int Animation_Event_Handler_Class::Configurator_Index(int source_kind, const ANIMATION_SCRIPT_TRANSITION &t)
{
    const bool overlay = t.Target_Kind == ANIMATION_KIND_OVERLAY;
    const int concatenate = !overlay && Flag_Set(t.Concatenate) ? 1 : 0;
    const int frame_rate = !overlay && Flag_Set(t.Frame_Rate) ? 1 : 0;
    return concatenate * 32 + frame_rate * 16 + t.Target_Kind * 4 + source_kind;
}

bool Animation_Event_Handler_Class::Playable(int source_kind, const ANIMATION_SCRIPT_TRANSITION &t)
{
    // This is static and may be asked before any handler exists, so it fills the table itself; an
    // empty first entry stands for an unfilled table.
    if (Configure_State[0] == nullptr)
        Fill_Configurators();
    return Configure_State[Configurator_Index(source_kind, t)] != &Animation_Event_Handler_Class::Invalid_Configuration;
}

// Whether every chain fits the machine's transition table: a script the
// table cannot hold is refused rather than let the table overflow.
bool Animation_Event_Handler_Class::Fits(const ANIMATION_SCRIPT &script) const
{
    // Starts from the transitions already in the machine, then adds the links of each chain, since
    // one scripted transition can take several. A table filled exactly to the limit is accepted.
    int links = Get_Transition_Count();
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
            links += Chain_Links(Configure_State[Configurator_Index(s.Kind, t)]);
    return links <= ANIMATION_FSM_MAX_TRANSITIONS;
}

// Checks the script whole before anything of it is built, and loads its
// animations first: a refused script leaves the handler empty.
bool Animation_Event_Handler_Class::Build(const char *name, const ANIMATION_SCRIPT &script)
{
    if (!Fits(script)) {
        mt7_log(MT7_LOG_ERROR, "animation script %s has too many transitions", name);
        return false;
    }
    // A separate limit from the one above: this counts scripted transitions, one record each, not
    // the links of their chains.
    if (Count_Transitions(script) > ANIMATION_SCRIPT_MAX_TRANSITIONS) {
        Animation_Script_Refuse(name, "Parameters_Count < 4096");
        return false;
    }
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
            if (t.Target_State == s.State) {
                Animation_Script_Refuse(name, "TargetState != SourceState");
                return false;
            }
    // Load_Animations takes a writable char pointer, so it gets a copy of the name rather than the
    // script's own string.
    std::string file = script.Animation_File;
    if (!Load_Animations(&file[0], script.Animation_Count)) {
        Animation_Script_Refuse(name, "Animations_Count == Count");
        return false;
    }
    Initial_State = script.Initial_State;
    Initial_Animation = script.Initial_Animation;
    Next_Internal_State = ANIMATION_FIRST_INTERNAL_STATE;
    const int total = Count_Transitions(script);
    // The extra record stays zeroed as the end mark and is not counted in Parameters_Count.
    Parameters = new ANIMATION_PARAMETERS[total + 1]();
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources) {
        for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions) {
            // Kept, as the machine always did, but said: the control
            // would otherwise be dropped without a word whenever it comes.
            if (!Playable(s.Kind, t))
                mt7_log(MT7_LOG_ERROR, "animation script %s: state %d has no way to state %d on control %d", name,
                        s.State, t.Target_State, t.Control);
            // Parameters_Count is the index of the record being filled and goes up only
            // afterwards, so records are numbered from 0 in script order.
            Add_Scripted_Transition(s.State, s.Kind, t, Parameters_Count);
            ++Parameters_Count;
        }
    }
    Init_Handler_Array();
    return true;
}

void Animation_Event_Handler_Class::Add_Scripted_Transition(int source, int source_kind,
                                                            const ANIMATION_SCRIPT_TRANSITION &t, int record)
{
    ANIMATION_PARAMETERS &p = Parameters[record];
    p.Target_State = t.Target_State;
    // A stopped target is marked as looping too, so Loop alone does not tell the two kinds apart.
    p.Loop = t.Target_Kind == ANIMATION_KIND_LOOP || t.Target_Kind == ANIMATION_KIND_STOPPED;
    p.Rate = t.Rate;
    p.Cycle_List = p.Selected_Cycle = Make_Cycle_List(t);
    // A fixed field of part-code characters, not always terminated.
    std::memset(p.Body_Part, 0, sizeof p.Body_Part);
    // Copies at most the field's four bytes: a two-letter code is padded with zeros, while one of
    // four or more fills the field and has no terminator. Readers must limit themselves to the
    // field's size.
    std::memcpy(p.Body_Part, t.Part_Code.data(), std::min(t.Part_Code.size(), sizeof p.Body_Part));
    const int index = Configurator_Index(source_kind, t);
    // The configurator answers how many internal states its chain used, and the counter moves past
    // them so that chains never share one. Starting at 257, a chain using two leaves 259 for the
    // next.
    Next_Internal_State += (this->*Configure_State[index])(source, t.Control, record, Parameters);
}

bool Animation_Event_Handler_Class::Load_Animations(char *file, int count)
{
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    const int loaded = Load_DirectX_Animation_Array(Make_File_Name(file), sets, ANIMATION_SET_ARRAY_SIZE);
    // The script's count must match exactly. On a mismatch the sets already loaded have no owner
    // yet, so they are deleted here and the members stay untouched.
    if (loaded != count) {
        for (int i = 0; i < loaded; ++i)
            Delete_DirectX_Animation(sets[i]);
        return false;
    }
    Animations_Count = loaded;
    // One slot more than the count, for the closing null.
    Animation_Sets = new Animation_Set_Class *[Animations_Count + 1];
    // Each wrapper takes over its list, which is freed when the handler's destructor releases the
    // wrapper and its last reference goes.
    for (int i = 0; i < Animations_Count; ++i)
        Animation_Sets[i] = new Animation_Set_Class(sets[i]);
    Animation_Sets[Animations_Count] = nullptr;
    return true;
}
