/*
 * Validates a compiled script held in memory and, once it passes, turns it into an image
 * registered with a project. Script_Check_And_Load runs Script_Check_File, which fills a
 * Script_Layout from the header and then checks tables, strings, code and records, each stage
 * leaning on what the earlier ones proved. Script_Decode reads a single instruction, and the code
 * stage walks the body with it. The checks return null for success or a reason text, which may sit
 * in a static buffer. The project is called only after the whole check has passed and the segments
 * have handles, so a refused file adds no strings or records to it.
 */
#include "aisystem/script/script_check.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aisystem/script/script.h"

using mt7script::ACCUMULATORS;
using mt7script::BASE_TYPE_SIZE;
using mt7script::BASE_USER_TYPE;
using mt7script::Constant_Value_Size;
using mt7script::EXPORT_RECORD_SIZE;
using mt7script::FUNC_RECORD_SIZE;
using mt7script::Get_U16;
using mt7script::Get_U32;
using mt7script::HDR_BODY_SIZE;
using mt7script::HDR_CODE_SIZE;
using mt7script::HDR_EXPORT_COUNT;
using mt7script::HDR_EXPORT_OFFSET;
using mt7script::HDR_FUNC_COUNT;
using mt7script::HDR_FUNC_OFFSET;
using mt7script::HDR_GLOBAL_SIZE;
using mt7script::HDR_IMPORT_COUNT;
using mt7script::HDR_IMPORT_OFFSET;
using mt7script::HDR_STATE_COUNT;
using mt7script::HDR_STATE_OFFSET;
using mt7script::HDR_STATICVAR_COUNT;
using mt7script::HDR_STATICVAR_OFFSET;
using mt7script::HDR_STATIC_SIZE;
using mt7script::HDR_STRING_COUNT;
using mt7script::HDR_STRING_OFFSET;
using mt7script::HDR_TYPE_COUNT;
using mt7script::HDR_TYPE_OFFSET;
using mt7script::HEADER_SIZE;
using mt7script::HEADER_WORDS;
using mt7script::IMPORT_RECORD_SIZE;
using mt7script::MAX_BODY_SIZE;
using mt7script::Member_Index;
using mt7script::Member_Store;
using mt7script::Member_Type;
using mt7script::OPCODES;
using mt7script::OPD_CONST;
using mt7script::OPD_END;
using mt7script::OPD_FLAGS;
using mt7script::OPD_FUNC;
using mt7script::OPD_MEMBER;
using mt7script::OPD_TARGET;
using mt7script::OPD_VALUE;
using mt7script::OP_CGOSUB;
using mt7script::OP_LAST;
using mt7script::Opcode_Info;
using mt7script::Operand;
using mt7script::Put_U32;
using mt7script::STACK_SIZE;
using mt7script::STATE_LIMIT;
using mt7script::STATE_RECORD_SIZE;
using mt7script::STATICVAR_RECORD_SIZE;
using mt7script::STORE_ACC;
using mt7script::STORE_GLOBAL;
using mt7script::STORE_IMPORT;
using mt7script::STORE_STATIC;
using mt7script::TYPE_NONE;
using mt7script::TYPE_RECORD_SIZE;
using mt7script::TYPE_STRING;
using mt7script::WORD_UNUSED_BITS;
using mt7script::Word_Flavour;
using mt7script::Word_Opcode;

namespace {

// Shared by every call of Script_Check_Fail, so a returned reason lasts only until the next
// failure. Copy the text if it must be kept longer.
char script_check_reason[160];

// Formats take at most two %u values. A format that uses fewer is fine, because printf ignores
// surplus arguments.
const char *Script_Check_Fail(const char *format, uint32_t a = 0, uint32_t b = 0)
{
    snprintf(script_check_reason, sizeof script_check_reason, format, a, b);
    return script_check_reason;
}

}  // namespace

// Refuses null, the empty string, either path separator and two dots in a row anywhere, so "a..b"
// fails as well as "../a".
bool Script_Plain_Name(const char *name)
{
    return name && name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

// Returns null and fills out on success. On failure out may be half filled and its length is still
// unset, so callers must not step on by it.
const char *Script_Decode(const uint8_t *code, uint32_t codeSize, uint32_t offset, Script_Instruction &out)
{
    out = Script_Instruction();
    // The first test must come first: with offset past codeSize the unsigned subtraction would
    // wrap to a huge number and pass.
    if (offset > codeSize || codeSize - offset < 4)
        return Script_Check_Fail("instruction at %u runs past the code", offset);
    const uint32_t word = Get_U32(code + offset);
    out.opcode = Word_Opcode(word);
    out.flavour = Word_Flavour(word);
    if (word & WORD_UNUSED_BITS)
        return Script_Check_Fail("instruction word at %u has unknown bits", offset);
    if (out.opcode >= OP_LAST)
        return Script_Check_Fail("opcode %u at %u is not known", out.opcode, offset);
    const Opcode_Info &info = OPCODES[out.opcode];
    // The flavours field is a bit mask: bit n set means flavour n is allowed for this opcode.
    if (!(info.flavours & (1u << out.flavour)))
        return Script_Check_Fail("opcode %u at %u has no such flavour", out.opcode, offset);
    uint32_t at = offset + 4;
    for (Operand kind : info.operands) {
        if (kind == OPD_END)
            break;
        // A value operand is settled here by the flavour, zero meaning a constant and anything
        // else a member, so callers never meet OPD_VALUE in the result.
        if (kind == OPD_VALUE)
            kind = out.flavour ? OPD_MEMBER : OPD_CONST;
        Script_Operand &o = out.operands[out.count++];
        o.kind = kind;
        o.at = at;
        // Cannot wrap: at moves on only by a length already compared with the bytes left, so it
        // never exceeds codeSize.
        const uint32_t left = codeSize - at;
        uint32_t length = 4;
        if (kind == OPD_FLAGS) {
            length = 1;
            if (left < 1)
                return Script_Check_Fail("operand at %u runs past the code", at);
            o.flags = code[at];
        } else {
            if (left < 4)
                return Script_Check_Fail("operand at %u runs past the code", at);
            o.word = Get_U32(code + at);
            // A member reference takes two words. The first packs storage class, index and type,
            // which Script_Check_Member takes apart.
            if (kind == OPD_MEMBER) {
                length = 8;
                if (left < 8)
                    return Script_Check_Fail("operand at %u runs past the code", at);
                o.word2 = Get_U32(code + at + 4);
            } else if (kind == OPD_CONST) {
                // Only base types can be constants; type 0 and record types are refused before
                // Constant_Value_Size is asked for a size.
                if (o.word == 0 || o.word >= BASE_USER_TYPE)
                    return Script_Check_Fail("constant at %u has type %u", at, o.word);
                // The length covers the type word and the value. A value of 12 bytes gives 16, and
                // the value itself starts at o.at + 4.
                length = 4 + Constant_Value_Size(o.word);
                if (left < length)
                    return Script_Check_Fail("operand at %u runs past the code", at);
            }
        }
        at += length;
    }
    // Counts the instruction word too. One flags byte and one jump target give 4 + 1 + 4 = 9, so
    // the next instruction need not start on a multiple of four.
    out.length = at - offset;
    return nullptr;
}

namespace {

// Here count and offset are indexes of header words, not the values themselves; the values are
// read through Script_Layout::h.
struct Table_Spec {
    int count;
    int offset;
    uint32_t recordSize;
    const char *name;
};

// The string table is not listed because its entries vary in length: its end is known only after
// Script_Check_Strings has walked it.
const Table_Spec SCRIPT_TABLES[] = {
    {HDR_STATE_COUNT, HDR_STATE_OFFSET, STATE_RECORD_SIZE, "state"},
    {HDR_FUNC_COUNT, HDR_FUNC_OFFSET, FUNC_RECORD_SIZE, "function"},
    {HDR_EXPORT_COUNT, HDR_EXPORT_OFFSET, EXPORT_RECORD_SIZE, "exported variable"},
    {HDR_STATICVAR_COUNT, HDR_STATICVAR_OFFSET, STATICVAR_RECORD_SIZE, "static variable"},
    {HDR_IMPORT_COUNT, HDR_IMPORT_OFFSET, IMPORT_RECORD_SIZE, "imported variable"},
    {HDR_TYPE_COUNT, HDR_TYPE_OFFSET, TYPE_RECORD_SIZE, "type"},
};

// Everything the checks need, read from the header once.
struct Script_Layout {
    uint32_t h[HEADER_WORDS];
    // Points into the caller's file buffer and owns nothing. The code begins at body offset 0, so
    // code offsets and body offsets are the same numbers.
    const uint8_t *body;
    uint32_t bodySize, codeSize;
    // Indexed by the file's string number. Its size is the limit for string references, so it must
    // be filled before names or string constants are checked.
    std::vector<uint32_t> stringAt;   // body offset of each string's text
};

// Holds the reasons that carry a name or a size_t, which the two numbers of Script_Check_Fail
// cannot. It is overwritten in the same way.
char table_reason[160];

const char *Script_Check_Tables(const Script_Layout &l)
{
    for (const Table_Spec &t : SCRIPT_TABLES) {
        // Computed in 64 bits because a large count would wrap in 32: offset 100 with 0x40000000
        // records of 8 bytes would seem to end at 100 again.
        const uint64_t end = uint64_t(l.h[t.offset]) + uint64_t(l.h[t.count]) * t.recordSize;
        // Tables lie after the code: loading rewrites their words, which
        // must never change an instruction.
        if (l.h[t.count] && (l.h[t.offset] < l.codeSize || end > l.bodySize)) {
            snprintf(table_reason, sizeof table_reason, "the %s table lies outside the body", t.name);
            return table_reason;
        }
    }
    return nullptr;
}

// Loading rewrites the words of every table in place: no two tables (nor a
// table and the strings) may share a byte.
const char *Script_Check_Overlaps(const Script_Layout &l, uint32_t stringsEnd)
{
    // Half-open range: to is the first byte after the table.
    struct Span {
        uint64_t from, to;
        const char *name;
    };
    std::vector<Span> spans;
    // An empty table takes no bytes and its offset was never checked, so it is left out.
    for (const Table_Spec &t : SCRIPT_TABLES)
        if (l.h[t.count])
            spans.push_back({l.h[t.offset], l.h[t.offset] + uint64_t(l.h[t.count]) * t.recordSize, t.name});
    if (l.h[HDR_STRING_COUNT])
        spans.push_back({l.h[HDR_STRING_OFFSET], stringsEnd, "string"});
    // Tables that merely touch are accepted: 100 to 120 and 120 to 140 do not overlap, since 120 <
    // 120 is false.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (spans[i].from < spans[j].to && spans[j].from < spans[i].to) {
                snprintf(table_reason, sizeof table_reason, "the %s table overlaps the %s table", spans[i].name,
                         spans[j].name);
                return table_reason;
            }
    return nullptr;
}

// Walks entries made of a length byte and that many bytes, the last being zero. "ab" is stored as
// 3, 'a', 'b', 0: with the length byte at 200, the text is recorded at 201 and the next entry
// starts at 204.
const char *Script_Check_Strings(Script_Layout &l)
{
    const uint32_t count = l.h[HDR_STRING_COUNT];
    if (count == 0)
        return nullptr;
    if (count > 0xffff)
        return "too many strings";
    uint32_t at = l.h[HDR_STRING_OFFSET];
    if (at < l.codeSize)
        return "the string table lies outside the body";
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= l.bodySize)
            return Script_Check_Fail("string %u lies outside the body", i);
        const uint32_t n = l.body[at];
        // A length of 0 has no room for the terminating zero. The subtraction cannot wrap, because
        // at was just found to be below bodySize.
        if (n == 0 || l.bodySize - at - 1 < n)
            return Script_Check_Fail("string %u runs past the body", i);
        if (l.body[at + n] != 0)
            return Script_Check_Fail("string %u has no terminating zero", i);
        l.stringAt.push_back(at + 1);
        at += n + 1;
    }
    // The overlap test waits until here because at is now the true end of the string table.
    return Script_Check_Overlaps(l, at);
}

const char *Script_Check_Name(const Script_Layout &l, uint32_t number, const char *what)
{
    if (number >= l.stringAt.size()) {
        snprintf(table_reason, sizeof table_reason, "a %s names string %u of %zu", what, number,
                 l.stringAt.size());
        return table_reason;
    }
    return nullptr;
}

// Gives 0 for an unknown number, which Script_Check_Member treats as an error. It runs before the
// type records are checked, and can do so because Script_Check_Tables has already bounded the
// table. If a number appears twice, the first record wins.
uint32_t Layout_Type_Size(const Script_Layout &l, uint32_t type)
{
    if (type < BASE_USER_TYPE)
        return BASE_TYPE_SIZE[type];
    for (uint32_t i = 0; i < l.h[HDR_TYPE_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_TYPE_OFFSET] + i * TYPE_RECORD_SIZE;
        if (Get_U32(r + 4) == type)
            return Get_U32(r + 8);
    }
    return 0;
}

// Tests the storage class, type and index. The second word, word2, takes no part, so passing here
// says nothing about its value.
const char *Script_Check_Member(const Script_Layout &l, const Script_Operand &o)
{
    const uint32_t store = Member_Store(o.word), index = Member_Index(o.word), type = Member_Type(o.word);
    // Relies on STORE_ACC being the highest storage class number.
    if (store > STORE_ACC)
        return Script_Check_Fail("operand at %u has storage class %u", o.at, store);
    if (type == TYPE_NONE || Layout_Type_Size(l, type) == 0)
        return Script_Check_Fail("operand at %u has unknown type %u", o.at, type);
    if (store == STORE_IMPORT && index >= l.h[HDR_IMPORT_COUNT])
        return Script_Check_Fail("operand at %u names imported variable %u", o.at, index);
    if (store == STORE_ACC && index >= ACCUMULATORS)
        return Script_Check_Fail("operand at %u names accumulator %u", o.at, index);
    if (store == STORE_GLOBAL && l.h[HDR_GLOBAL_SIZE] == 0)
        return Script_Check_Fail("operand at %u uses global data the script has not", o.at);
    if (store == STORE_STATIC && l.h[HDR_STATIC_SIZE] == 0)
        return Script_Check_Fail("operand at %u uses static data the script has not", o.at);
    return nullptr;
}

// Jump targets are checked once every instruction start is known.
const char *Script_Check_Operand(const Script_Layout &l, const Script_Operand &o)
{
    switch (o.kind) {
    case OPD_FUNC:
        if (o.word >= l.h[HDR_FUNC_COUNT])
            return Script_Check_Fail("call at %u names function %u", o.at, o.word);
        return nullptr;
    case OPD_CONST:
        // The decoder keeps only the type word of a constant, so the string number is read again
        // from the body, just after that word.
        if (o.word == TYPE_STRING && Get_U32(l.body + o.at + 4) >= l.stringAt.size())
            return Script_Check_Fail("string constant at %u names string %u", o.at, Get_U32(l.body + o.at + 4));
        return nullptr;
    case OPD_MEMBER:
        return Script_Check_Member(l, o);
    // Flags bytes pass unexamined, and jump targets are kept by Script_Check_Code for later.
    default:
        return nullptr;
    }
}

// An instruction start, or the end of the code.
bool Script_Lands(const Script_Layout &l, const std::vector<uint8_t> &starts, int64_t at)
{
    // The end of the code is compared before indexing, because starts has exactly codeSize entries
    // and none for the end itself.
    return at >= 0 && (at == int64_t(l.codeSize) || (at < int64_t(l.codeSize) && starts[size_t(at)]));
}

// Decodes every instruction, marks where each starts, then checks the
// operands that need the whole picture (jumps onto instruction starts).
const char *Script_Check_Code(const Script_Layout &l, std::vector<uint8_t> &starts)
{
    // One byte per code byte, 1 where an instruction starts. The loader later hands this map to
    // the code segment.
    starts.assign(l.codeSize, 0);
    std::vector<std::pair<uint32_t, int64_t>> jumps;   // operand offset, destination
    Script_Instruction ins;
    // A decoded instruction is at least 4 bytes long and ends within the code, so the loop always
    // advances and stops exactly at codeSize.
    for (uint32_t at = 0; at < l.codeSize; at += ins.length) {
        if (const char *why = Script_Decode(l.body, l.codeSize, at, ins))
            return why;
        starts[at] = 1;
        if (ins.opcode == OP_CGOSUB)
            return Script_Check_Fail("native call at %u in a compiled file", at);
        for (int i = 0; i < ins.count; ++i) {
            const Script_Operand &o = ins.operands[i];
            // Displacements count from the end of the instruction: at 20 with length 8, a word of
            // -28 leads to 0. The sum is signed and 64 bits wide, so a jump before the start shows
            // up as negative instead of wrapping.
            if (o.kind == OPD_TARGET)
                jumps.emplace_back(o.at, int64_t(at) + ins.length + int32_t(o.word));
            else if (const char *why = Script_Check_Operand(l, o))
                return why;
        }
    }
    // A jump may land on the end of the code, where the thread ends (as it
    // does when control runs out of code that ends in no return or jump).
    for (const auto &j : jumps)
        if (!Script_Lands(l, starts, j.second))
            return Script_Check_Fail("jump at %u does not land on an instruction", j.first);
    return nullptr;
}

// Must run after the string and code stages, since it needs stringAt and the finished starts map.
// The loader follows these records without testing them again.
const char *Script_Check_Records(const Script_Layout &l, const std::vector<uint8_t> &starts)
{
    bool seen[STATE_LIMIT] = {};
    for (uint32_t i = 0; i < l.h[HDR_STATE_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_STATE_OFFSET] + i * STATE_RECORD_SIZE;
        const uint32_t n = Get_U16(r + 2), at = Get_U32(r + 4);
        // Comes before seen is indexed, as the number is a 16-bit value from the file.
        if (n >= STATE_LIMIT)
            return Script_Check_Fail("state number %u is not below 64", n);
        if (seen[n])
            return Script_Check_Fail("state %u is given twice", n);
        seen[n] = true;
        if (!Script_Lands(l, starts, at))
            return Script_Check_Fail("state %u does not start on an instruction", n);
    }
    for (uint32_t i = 0; i < l.h[HDR_FUNC_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_FUNC_OFFSET] + i * FUNC_RECORD_SIZE;
        if (const char *why = Script_Check_Name(l, Get_U32(r), "function"))
            return why;
        if (r[10])
            return Script_Check_Fail("function %u is marked native in a compiled file", i);
        // Byte 8 marks a function as defined here. Without it the code offset is not checked, and
        // the loader does not use it either.
        if (r[8] && !Script_Lands(l, starts, Get_U32(r + 4)))
            return Script_Check_Fail("function %u does not start on an instruction", i);
    }
    for (uint32_t i = 0; i < l.h[HDR_EXPORT_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_EXPORT_OFFSET] + i * EXPORT_RECORD_SIZE;
        if (const char *why = Script_Check_Name(l, Get_U32(r), "exported variable"))
            return why;
        // With no global data this refuses any export, since every offset is >= 0. The loader
        // depends on that when it uses image->data for exports.
        if (Get_U32(r + 4) >= l.h[HDR_GLOBAL_SIZE])
            return Script_Check_Fail("exported variable %u lies outside the global data", i);
    }
    for (uint32_t i = 0; i < l.h[HDR_STATICVAR_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_STATICVAR_OFFSET] + i * STATICVAR_RECORD_SIZE;
        if (const char *why = Script_Check_Name(l, Get_U32(r), "static variable"))
            return why;
        if (Get_U32(r + 4) >= l.h[HDR_STATIC_SIZE])
            return Script_Check_Fail("static variable %u lies outside the static data", i);
    }
    for (uint32_t i = 0; i < l.h[HDR_IMPORT_COUNT]; ++i)
        if (const char *why = Script_Check_Name(l, Get_U32(l.body + l.h[HDR_IMPORT_OFFSET] + i * IMPORT_RECORD_SIZE),
                                         "imported variable"))
            return why;
    for (uint32_t i = 0; i < l.h[HDR_TYPE_COUNT]; ++i) {
        const uint8_t *r = l.body + l.h[HDR_TYPE_OFFSET] + i * TYPE_RECORD_SIZE;
        if (const char *why = Script_Check_Name(l, Get_U32(r), "type"))
            return why;
        // Numbers below BASE_USER_TYPE belong to the base types, whose sizes come from
        // BASE_TYPE_SIZE and not from this table.
        if (Get_U32(r + 4) < BASE_USER_TYPE || Get_U32(r + 4) > 0xfff)
            return Script_Check_Fail("type %u has number %u", i, Get_U32(r + 4));
        if (Get_U32(r + 8) < 4 || Get_U32(r + 8) > STACK_SIZE)
            return Script_Check_Fail("type %u has size %u", i, Get_U32(r + 8));
    }
    return nullptr;
}

// The order matters: sizes are bounded first, then table positions, then strings, and only then
// are code and records read through them.
const char *Script_Check_File(Script_Layout &l, const uint8_t *file, size_t size, std::vector<uint8_t> &starts)
{
    if (size < HEADER_SIZE)
        return "shorter than its header";
    for (uint32_t i = 0; i < HEADER_WORDS; ++i)
        l.h[i] = Get_U32(file + 4 * i);
    l.body = file + HEADER_SIZE;
    l.bodySize = l.h[HDR_BODY_SIZE];
    l.codeSize = l.h[HDR_CODE_SIZE];
    if (l.bodySize > MAX_BODY_SIZE)
        return "the body is too large";
    // The subtraction cannot wrap, as size was found to be at least HEADER_SIZE. Bytes after the
    // body are accepted and ignored.
    if (l.bodySize > size - HEADER_SIZE)
        return "the file is shorter than its body";
    if (l.codeSize > l.bodySize)
        return "the code is larger than the body";
    if (l.h[HDR_GLOBAL_SIZE] > MAX_BODY_SIZE || l.h[HDR_STATIC_SIZE] > MAX_BODY_SIZE)
        return "the data segments are too large";
    if (const char *why = Script_Check_Tables(l))
        return why;
    if (const char *why = Script_Check_Strings(l))
        return why;
    // Script_Check_Strings returns early when there are no strings, without comparing the other
    // tables, so that is done here.
    if (l.h[HDR_STRING_COUNT] == 0)
        if (const char *why = Script_Check_Overlaps(l, 0))
            return why;
    if (const char *why = Script_Check_Code(l, starts))
        return why;
    return Script_Check_Records(l, starts);
}

}  // namespace

// Returns the image, or null with the reason in why; on success why is null. The body is copied,
// so the image does not depend on the file buffer afterwards.
Script_Image *Script_Check_And_Load(Base_Project_Class &project, const uint8_t *file, size_t size, const char *&why)
{
    Script_Layout l;
    std::vector<uint8_t> starts;
    why = Script_Check_File(l, file, size, starts);
    if (why)
        return nullptr;
    Script_Image *image = new Script_Image();
    image->code = new Memory_Segment_Class(l.bodySize);
    if (l.h[HDR_GLOBAL_SIZE])
        image->data = new Memory_Segment_Class(l.h[HDR_GLOBAL_SIZE]);
    // A zero handle means the segment could not be registered. The image is released here because
    // the project has not been given it yet.
    if (!image->code->handle || (image->data && !image->data->handle)) {
        image->Release();
        why = "too many script segments";
        return nullptr;
    }
    // For an empty body data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (l.bodySize)
        memcpy(image->code->bytes.data(), l.body, l.bodySize);
    // The bytes hold the whole body, but size is set to the code alone, so the tables and strings
    // lie beyond it.
    image->code->size = l.codeSize;
    image->code->starts.swap(starts);
    uint8_t *body = image->code->bytes.data();
    // Pushed in file order, so image->strings[i] is the project's number for string i of the file.
    for (uint32_t at : l.stringAt)
        image->strings.push_back(project.Add_String(reinterpret_cast<const char *>(body + at)));
    image->staticSize = l.h[HDR_STATIC_SIZE];
    image->funcCount = l.h[HDR_FUNC_COUNT];
    image->funcOffset = l.h[HDR_FUNC_OFFSET];
    image->exportCount = l.h[HDR_EXPORT_COUNT];
    image->exportOffset = l.h[HDR_EXPORT_OFFSET];
    image->staticVarCount = l.h[HDR_STATICVAR_COUNT];
    image->staticVarOffset = l.h[HDR_STATICVAR_OFFSET];
    image->importCount = l.h[HDR_IMPORT_COUNT];
    image->importOffset = l.h[HDR_IMPORT_OFFSET];
    image->typeCount = l.h[HDR_TYPE_COUNT];
    image->typeOffset = l.h[HDR_TYPE_OFFSET];
    // Names become master string numbers; addresses become script addresses.
    auto rename = [&](uint32_t offset, uint32_t count, uint32_t recordSize) {
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t *r = body + offset + i * recordSize;
            // If file string 2 is number 57 in the project, a record naming 2 now names 57. This
            // must happen once per record: a second pass would take 57 for a file string number.
            Put_U32(r, image->strings[Get_U32(r)]);
        }
    };
    rename(image->typeOffset, image->typeCount, TYPE_RECORD_SIZE);
    rename(image->importOffset, image->importCount, IMPORT_RECORD_SIZE);
    rename(image->funcOffset, image->funcCount, FUNC_RECORD_SIZE);
    rename(image->exportOffset, image->exportCount, EXPORT_RECORD_SIZE);
    rename(image->staticVarOffset, image->staticVarCount, STATICVAR_RECORD_SIZE);
    for (uint32_t i = 0; i < image->funcCount; ++i) {
        uint8_t *r = image->Func(i);
        // By now the name is a project number. The code offset becomes a script address before the
        // record goes to the project; undefined functions are neither changed nor added.
        if (r[8]) {
            Put_U32(r + 4, Script_Address(image->code->handle, Get_U32(r + 4)));
            project.Add_XFUNC(r);
        }
    }
    for (uint32_t i = 0; i < image->exportCount; ++i) {
        uint8_t *r = image->Export(i);
        // The data segment exists whenever there is an export, because Script_Check_Records
        // refuses exports without global data.
        Put_U32(r + 4, Script_Address(image->data->handle, Get_U32(r + 4)));
        project.Add_XDEF(r);
    }
    for (uint32_t i = 0; i < l.h[HDR_STATE_COUNT]; ++i) {
        const uint8_t *r = body + l.h[HDR_STATE_OFFSET] + i * STATE_RECORD_SIZE;
        mt7_state_def_struct s;
        s.byte0 = r[0];
        s.flags = r[1];
        s.number = Get_U16(r + 2);
        // Stays a plain code offset, unlike function records, whose offsets are turned into script
        // addresses.
        s.code = Get_U32(r + 4);
        image->states.push_back(s);
    }
    // Comes last, so the project receives the image with its strings, tables and states filled in.
    project.Keep_Image(image);
    return image;
}
