// The compiled mission-script format: the 100-byte header, the table
// records of the body, the value types and the opcode table with the
// operand layout of every opcode and flavour. Shared by the game's loader,
// linker and interpreter and by the assembler and disassembler tools, so
// the layout is written down once. All fields are little-endian and read
// field by field; nothing here depends on the host's pointer size.
#pragma once

#include <cstdint>
#include <cstring>

namespace mt7script {

constexpr uint32_t HEADER_SIZE = 100;
constexpr uint32_t HEADER_WORDS = 25;

// Word indices of the header.
enum Header_Word {
    HDR_WORD0 = 0,
    HDR_BODY_SIZE = 2,
    HDR_CODE_SIZE = 3,
    HDR_STATE_COUNT = 5,
    HDR_STATE_OFFSET = 6,
    HDR_GLOBAL_SIZE = 7,
    HDR_STATIC_SIZE = 8,
    HDR_FUNC_COUNT = 9,
    HDR_FUNC_OFFSET = 10,
    HDR_EXPORT_COUNT = 11,
    HDR_EXPORT_OFFSET = 12,
    HDR_STATICVAR_COUNT = 13,
    HDR_STATICVAR_OFFSET = 14,
    HDR_IMPORT_COUNT = 15,
    HDR_IMPORT_OFFSET = 16,
    HDR_TYPE_COUNT = 17,
    HDR_TYPE_OFFSET = 18,
    HDR_STRING_COUNT = 19,
    HDR_STRING_OFFSET = 20,
};

// Record sizes of the body's tables.
constexpr uint32_t STATE_RECORD_SIZE = 12;
constexpr uint32_t FUNC_RECORD_SIZE = 16;
constexpr uint32_t EXPORT_RECORD_SIZE = 12;
constexpr uint32_t STATICVAR_RECORD_SIZE = 12;
constexpr uint32_t IMPORT_RECORD_SIZE = 12;
constexpr uint32_t TYPE_RECORD_SIZE = 12;

// Code addresses are 32-bit: a segment handle in the high bits and a byte
// offset in the low ones, so a body may not exceed this size.
constexpr uint32_t MAX_BODY_SIZE = 1u << 20;

constexpr int STATE_LIMIT = 64;

// State flags (byte 1 of a state record).
enum : uint8_t {
    STATE_LOADED = 0x01,
    STATE_PENDING = 0x02,
    STATE_ENABLED = 0x04,
    STATE_BREAK = 0x08,
    STATE_ABORT = 0x10,
};

// Value types.
enum : uint32_t {
    TYPE_NONE = 0,
    TYPE_INT = 1,
    TYPE_FLOAT = 2,
    TYPE_VECTOR = 3,
    TYPE_STRING = 4,
    TYPE_OPAQUE = 5,
    BASE_USER_TYPE = 6,
};
constexpr uint32_t BASE_TYPE_SIZE[BASE_USER_TYPE] = {0, 4, 4, 12, 4, 4};
constexpr const char *BASE_TYPE_NAME[BASE_USER_TYPE] = {"none", "int", "float", "vector", "string", "opaque"};

// Storage classes of a member reference.
enum : uint32_t {
    STORE_IMPORT = 0,
    STORE_GLOBAL = 1,
    STORE_STATIC = 2,
    STORE_FRAME = 3,
    STORE_TOP = 4,
    STORE_ACC = 5,
};
constexpr char STORE_LETTER[] = "igsfta";   // by storage class

constexpr int ACCUMULATORS = 16;
constexpr uint32_t STACK_SIZE = 1024;
constexpr uint32_t SWITCH_DEPTH = 16;
constexpr uint32_t INSTRUCTION_BUDGET = 20000;

// Opcodes, in the order of their numbers.
enum Opcode : uint32_t {
    OP_NOP, OP_GOSUB, OP_EGOSUB, OP_CGOSUB, OP_FRETACC, OP_FRET, OP_FPOST, OP_LOCK, OP_QARG, OP_STACKOP,
    OP_JZ, OP_JNE, OP_JNZ, OP_JMP, OP_EXIT, OP_SWITCH, OP_CASE, OP_DESWITCH,
    OP_MUL, OP_DIV, OP_MOD, OP_ADD, OP_SUB, OP_SHL, OP_SHR, OP_LT, OP_GT, OP_LE, OP_GE, OP_NE, OP_EQ,
    OP_BAND, OP_BXOR, OP_BOR, OP_LAND, OP_LOR, OP_ASGN, OP_LINENO,
    OP_LAST
};

// Operand kinds, in code order.
enum Operand : uint8_t {
    OPD_END = 0,
    OPD_TARGET,    // signed word added to the address past the instruction
    OPD_ADJUST,    // signed word added to the stack top
    OPD_WORD,      // a plain word (line number)
    OPD_FUNC,      // index of a function link record (egosub)
    OPD_NATIVE,    // a built-in row (cgosub, made by linking)
    OPD_FLAGS,     // one byte: result accumulator and operand order
    OPD_CONST,     // u32 type, then the value
    OPD_MEMBER,    // two words: class, index, type; offset
    OPD_VALUE,     // OPD_CONST in flavour 0, OPD_MEMBER in flavour 1
};

// Flags byte of the binary operators and fpost.
constexpr uint8_t FLAGS_ACC_MASK = 0x0f;
constexpr uint8_t FLAGS_TO_MEMBER = 0x10;
constexpr uint8_t FLAGS_CONST_LEFT = 0x20;

struct Opcode_Info {
    const char *name;
    uint8_t flavours;   // bit f set: flavour f exists
    Operand operands[4];
};

// flavours: 1 = flavour 0 only, 2 = flavour 1 only, 3 = both, 0 = none.
constexpr Opcode_Info OPCODES[OP_LAST] = {
    {"nop", 1, {}},
    {"gosub", 1, {OPD_TARGET}},
    {"egosub", 1, {OPD_FUNC}},
    {"cgosub", 1, {OPD_NATIVE}},
    {"fretacc", 3, {OPD_ADJUST, OPD_VALUE}},
    {"fret", 1, {OPD_ADJUST}},
    {"fpost", 1, {OPD_FLAGS}},
    {"lock", 1, {}},
    {"qarg", 3, {OPD_VALUE}},
    {"stackop", 1, {OPD_ADJUST}},
    {"jz", 3, {OPD_TARGET, OPD_VALUE}},
    {"jne", 0, {}},
    {"jnz", 3, {OPD_TARGET, OPD_VALUE}},
    {"jmp", 1, {OPD_TARGET}},
    {"exit", 0, {}},
    {"switch", 2, {OPD_MEMBER}},
    {"case", 3, {OPD_TARGET, OPD_VALUE}},
    {"deswitch", 1, {}},
    {"mul", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"div", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"mod", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"add", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"sub", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"shl", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"shr", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"lt", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"gt", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"le", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"ge", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"ne", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"eq", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"band", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"bxor", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"bor", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"land", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"lor", 3, {OPD_FLAGS, OPD_MEMBER, OPD_VALUE}},
    {"asgn", 3, {OPD_MEMBER, OPD_VALUE}},
    {"lineno", 1, {OPD_WORD}},
};

// Instruction word: bits 0-1 flavour, bits 2-8 opcode, the rest 0.
constexpr uint32_t Instruction_Word(uint32_t opcode, uint32_t flavour) { return (opcode << 2) | flavour; }
constexpr uint32_t Word_Opcode(uint32_t word) { return (word >> 2) & 0x7f; }
constexpr uint32_t Word_Flavour(uint32_t word) { return word & 3; }
constexpr uint32_t WORD_UNUSED_BITS = ~0x1ffu;

// Member reference word A: bits 0-15 index, 16-27 type, 28-30 class.
constexpr uint32_t Member_Word(uint32_t store, uint32_t index, uint32_t type)
{
    return (index & 0xffff) | ((type & 0xfff) << 16) | ((store & 7) << 28);
}
constexpr uint32_t Member_Index(uint32_t a) { return a & 0xffff; }
constexpr uint32_t Member_Type(uint32_t a) { return (a >> 16) & 0xfff; }
constexpr uint32_t Member_Store(uint32_t a) { return (a >> 28) & 7; }
constexpr uint32_t Member_Offset(uint32_t b) { return b & 0xffff; }

inline uint32_t Get_U32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Put_U32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint16_t Get_U16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline void Put_U16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline float Get_F32(const uint8_t *p)
{
    uint32_t bits = Get_U32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
inline void Put_F32(uint8_t *p, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    Put_U32(p, bits);
}

// Size in bytes of a constant of the type after its type word (0 when the
// type cannot be a constant).
constexpr uint32_t Constant_Value_Size(uint32_t type)
{
    return type >= 1 && type < BASE_USER_TYPE ? BASE_TYPE_SIZE[type] : 0;
}

}  // namespace mt7script
