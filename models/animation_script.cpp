/*
 * Converts animation scripts between the compiled byte form and the plain records, and logs
 * refusals. Reading goes from the top down: the header, then the sources, their transitions and
 * the candidate cycles, with counts checked before a vector is sized from them. A failed read is
 * remembered by the cursor, so a run of reads is tested once at its end. The builder writes the
 * same fields in the same order, so a change on one side needs the same change on the other.
 */
#include "models/animation_script.h"

#include "host/mt7_log.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"

void Animation_Script_Refuse(const char *script, const char *condition)
{
    // Printing a null pointer with %s is undefined, so a missing name or condition becomes empty
    // text.
    mt7_log(MT7_LOG_ERROR, "animation script %s refused: %s, unit animation_fsm", script ? script : "",
            condition ? condition : "");
}

namespace {

// The limit itself is outside the range. Negative numbers need their own test because the file
// stores signed words.
bool In_Range(int32_t value, int32_t limit) { return value >= 0 && value < limit; }

bool Read_Cycle(Byte_Cursor &c, const ANIMATION_SCRIPT &script, ANIMATION_SCRIPT_CYCLE &cycle)
{
    c.Read_I32(cycle.Animation);
    c.Read_F32(cycle.Exit_Phase);
    c.Read_F32(cycle.Entry_Phase);
    // The index is checked against this script's own count, so Animation_Count must be read and
    // checked before any cycle.
    return !c.Failed() && In_Range(cycle.Animation, script.Animation_Count);
}

bool Read_Transition(Byte_Cursor &c, const ANIMATION_SCRIPT &script, ANIMATION_SCRIPT_TRANSITION &t)
{
    char code[ANIMATION_SCRIPT_PART_CODE_LENGTH + 1];
    int32_t cycles;
    c.Read_I32(t.Target_State);
    c.Read_String(code, ANIMATION_SCRIPT_PART_CODE_LENGTH);
    c.Read_I32(t.Target_Kind);
    c.Read_I32(t.Control);
    c.Read_F64(t.Concatenate);
    c.Read_F64(t.Frame_Rate);
    c.Read_F32(t.Rate);
    c.Read_I32(cycles);
    if (c.Failed() || !In_Range(t.Target_State, ANIMATION_SCRIPT_MAX_STATES) ||
        !In_Range(t.Control, ANIMATION_SCRIPT_MAX_CONTROLS))
        return false;
    // Every transition needs a candidate; each cycle takes 12 bytes.
    if (cycles < 1 || static_cast<size_t>(cycles) > c.Left() / 12)
        return false;
    t.Part_Code = code;
    // Kinds are masked, not refused: a stored 5 becomes 1, a loop. The result fits the two bits a
    // kind has in the configurator index.
    t.Target_Kind &= ANIMATION_KIND_MASK;
    t.Cycles.resize(static_cast<size_t>(cycles));
    for (ANIMATION_SCRIPT_CYCLE &cycle : t.Cycles) {
        if (!Read_Cycle(c, script, cycle))
            return false;
    }
    return true;
}

bool Read_Source(Byte_Cursor &c, const ANIMATION_SCRIPT &script, ANIMATION_SCRIPT_SOURCE &s)
{
    int32_t count;
    c.Read_I32(s.State);
    c.Read_I32(s.Kind);
    c.Read_I32(count);
    // A loose bound, as a transition takes far more than one byte, but it keeps a damaged count
    // from asking for a huge allocation.
    if (c.Failed() || !In_Range(s.State, ANIMATION_SCRIPT_MAX_STATES) || count < 0 ||
        static_cast<size_t>(count) > c.Left())
        return false;
    s.Kind &= ANIMATION_KIND_MASK;
    s.Transitions.resize(static_cast<size_t>(count));
    for (ANIMATION_SCRIPT_TRANSITION &t : s.Transitions) {
        if (!Read_Transition(c, script, t))
            return false;
    }
    return true;
}

} // namespace

// When this returns false the records may be partly filled, so the caller must not use them.
bool Parse_Compiled_Animation_Script(const uint8_t *body, size_t size, ANIMATION_SCRIPT &script)
{
    Byte_Cursor c(body, size);
    char file[ANIMATION_SCRIPT_FILE_LENGTH + 1];
    uint32_t sources;
    c.Read_I32(script.Animation_Count);
    c.Read_String(file, ANIMATION_SCRIPT_FILE_LENGTH);
    c.Read_I32(script.Initial_Token);
    c.Read_I32(script.Initial_State);
    c.Read_I32(script.Initial_Animation);
    c.Read_U32(sources);
    // Subtracting one turns the test into 1 to 127: a count of 0 gives -1 and fails, 127 gives 126
    // and passes, 128 fails. The initial animation is compared with the count only after the count
    // has passed.
    if (c.Failed() || !In_Range(script.Animation_Count - 1, ANIMATION_SCRIPT_MAX_ANIMATIONS) ||
        !In_Range(script.Initial_State, ANIMATION_SCRIPT_MAX_STATES) ||
        !In_Range(script.Initial_Animation, script.Animation_Count) || sources > c.Left())
        return false;
    script.Animation_File = file;
    script.Sources.resize(sources);
    for (ANIMATION_SCRIPT_SOURCE &s : script.Sources) {
        if (!Read_Source(c, script, s))
            return false;
    }
    return true;
}

// Writes the records as they are. Values outside the parser's limits give a file that the parser
// refuses.
std::vector<uint8_t> Build_Compiled_Animation_Script(const ANIMATION_SCRIPT &script)
{
    Byte_Writer out;
    out.I32(script.Animation_Count);
    out.String(script.Animation_File.c_str());
    out.I32(script.Initial_Token);
    out.I32(script.Initial_State);
    out.I32(script.Initial_Animation);
    out.U32(static_cast<uint32_t>(script.Sources.size()));
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources) {
        out.I32(s.State);
        out.I32(s.Kind);
        out.I32(static_cast<int32_t>(s.Transitions.size()));
        for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions) {
            // The field order and widths must match Read_Transition: the flags are 64-bit, the
            // rate 32-bit.
            out.I32(t.Target_State);
            out.String(t.Part_Code.c_str());
            out.I32(t.Target_Kind);
            out.I32(t.Control);
            out.F64(t.Concatenate);
            out.F64(t.Frame_Rate);
            out.F32(t.Rate);
            out.I32(static_cast<int32_t>(t.Cycles.size()));
            for (const ANIMATION_SCRIPT_CYCLE &cycle : t.Cycles) {
                out.I32(cycle.Animation);
                out.F32(cycle.Exit_Phase);
                out.F32(cycle.Entry_Phase);
            }
        }
    }
    return Wrap_Checksummed(out.Bytes);
}
