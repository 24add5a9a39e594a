/*
 * Both blocks begin with an entry count and share one segment encoding.
 */
#include "tools/lib/script_state_writer.h"

#include "util/byte_writer.h"

namespace {

// "XxXx", the size and the bytes; a lone 0 for no segment.
void Script_Write_Segment(Byte_Writer &w, const Script_Saved_Segment &s)
{
    // A segment that is present but empty still gets its tag and a size of 0, so it differs from
    // an absent one.
    if (!s.present) {
        w.U32(0);
        return;
    }
    w.Raw("XxXx", 4);
    w.U32(static_cast<uint32_t>(s.bytes.size()));
    w.Raw(s.bytes.data(), s.bytes.size());
}

}  // namespace

std::vector<uint8_t> Script_Write_Global_Block(const std::vector<Script_Saved_Master> &masters)
{
    Byte_Writer w;
    w.U32(static_cast<uint32_t>(masters.size()));
    for (const Script_Saved_Master &m : masters) {
        // The size counts the closing zero: "MAIN.O" is written as 7.
        w.U32(static_cast<uint32_t>(m.name.size() + 1));
        w.Raw(m.name.c_str(), m.name.size() + 1);
        Script_Write_Segment(w, m.global);
    }
    return w.Bytes;
}

std::vector<uint8_t> Script_Write_Static_Block(const std::vector<Script_Saved_State> &states,
                                               const Script_Saved_Segment &data)
{
    Byte_Writer w;
    w.U32(static_cast<uint32_t>(states.size()));
    for (const Script_Saved_State &s : states) {
        // Flags take bits 8 to 15 and the number bits 16 to 31: number 3 with flags 2 gives
        // 0x00030200.
        w.U32(uint32_t(s.flags) << 8 | uint32_t(s.number) << 16);
        w.U32(s.code);
        w.U32(0);
    }
    Script_Write_Segment(w, data);
    return w.Bytes;
}
