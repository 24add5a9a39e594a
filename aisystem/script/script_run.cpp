// Linking and the threaded interpreter. Linking rewrites every instruction
// word into the index of its executor in SCRIPT_EXECUTORS; running is a
// loop of one table load and one call per instruction, each executor
// reading its own operands and returning the offset of the next
// instruction. Int arithmetic, tests and jumps on global, static and
// accumulator operands (the bulk of a mission script) get fast paths whose
// addresses linking checks once, run by a threaded loop of their own.
// Every other address a script makes at run time (stack, data,
// accumulators, return addresses) is checked before use.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aisystem/script/script.h"
#include "aisystem/script/script_check.h"
#include "aisystem/script/stdmt7.h"

using mt7script::ACCUMULATORS;
using mt7script::BASE_USER_TYPE;
using mt7script::Constant_Value_Size;
using mt7script::FLAGS_ACC_MASK;
using mt7script::FLAGS_CONST_LEFT;
using mt7script::FLAGS_TO_MEMBER;
using mt7script::FUNC_RECORD_SIZE;
using mt7script::Get_F32;
using mt7script::Get_U32;
using mt7script::Member_Index;
using mt7script::Member_Offset;
using mt7script::Member_Store;
using mt7script::Member_Type;
using mt7script::OPD_CONST;
using mt7script::OPD_MEMBER;
using mt7script::OP_ADD;
using mt7script::OP_ASGN;
using mt7script::OP_BAND;
using mt7script::OP_BOR;
using mt7script::OP_BXOR;
using mt7script::OP_CGOSUB;
using mt7script::OP_DIV;
using mt7script::OP_EGOSUB;
using mt7script::OP_EQ;
using mt7script::OP_GE;
using mt7script::OP_GT;
using mt7script::OP_JNZ;
using mt7script::OP_JZ;
using mt7script::OP_LAND;
using mt7script::OP_LAST;
using mt7script::OP_LE;
using mt7script::OP_LOR;
using mt7script::OP_LT;
using mt7script::OP_MOD;
using mt7script::OP_MUL;
using mt7script::OP_NE;
using mt7script::OP_SHL;
using mt7script::OP_SHR;
using mt7script::OP_SUB;
using mt7script::Put_F32;
using mt7script::Put_U32;
using mt7script::STACK_SIZE;
using mt7script::STORE_ACC;
using mt7script::STORE_FRAME;
using mt7script::STORE_GLOBAL;
using mt7script::STORE_IMPORT;
using mt7script::STORE_STATIC;
using mt7script::STORE_TOP;
using mt7script::SWITCH_DEPTH;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_NONE;
using mt7script::TYPE_STRING;
using mt7script::TYPE_VECTOR;

namespace {

constexpr uint32_t RUN_STOP = 0xffffffffu;

struct Script_Run_State {
    Script_Context_Class &c;
    Memory_Segment_Class *segment;
    uint8_t *code;
    const char *fault;
    // Whether the int fast paths may run: linking checked their addresses
    // against the data of the code's own image, which are this context's
    // only while the code running is the context's own.
    bool home = false;
};

// Sets `home`: the context's own code runs, and its static data has the
// size linking checked against.
void Script_Check_Home(Script_Run_State &r)
{
    const Script_Image &image = *r.c.image;
    Memory_Segment_Class *statics = r.c.sdata;
    r.home = r.segment == image.code && (statics ? statics->bytes.size() : 0) >= image.staticSize;
}

uint32_t Script_Run_Fault(Script_Run_State &r, const char *why)
{
    r.fault = why;
    return RUN_STOP;
}

// A value read out of its storage: base types whole, records by their
// first twelve bytes (all that the operators read of them).
struct Script_Value {
    uint32_t type = TYPE_NONE;
    uint8_t b[12] = {};
    int32_t I() const { return static_cast<int32_t>(Get_U32(b)); }
    float F(int i = 0) const { return Get_F32(b + 4 * i); }
};

bool Script_Truth(const Script_Value &v)
{
    switch (v.type) {
    case TYPE_INT: return v.I() != 0;
    case TYPE_FLOAT: return v.F() != 0.0f;
    case TYPE_VECTOR: return v.F(0) != 0.0f || v.F(1) != 0.0f || v.F(2) != 0.0f;
    default: return true;
    }
}

int32_t Script_Truncate(float f)
{
    if (!(f > -2147483904.0f && f < 2147483648.0f))
        return f > 0 ? INT_MAX : INT_MIN;
    return static_cast<int32_t>(f);
}

// Storage of the member reference at `at`: its address and type; null when
// it does not lie wholly inside its storage.
uint8_t *Script_Member_At(Script_Run_State &r, uint32_t at, uint32_t &type)
{
    Script_Context_Class &c = r.c;
    const uint32_t a = Get_U32(r.code + at), b = Get_U32(r.code + at + 4);
    type = Member_Type(a);
    const uint32_t size = c.image->Type_Size(type);
    const uint32_t index = Member_Index(a);
    const int64_t offset = Member_Offset(b);
    if (size == 0) {
        r.fault = "a value of an unknown type";
        return nullptr;
    }
    Memory_Segment_Class *segment = nullptr;
    int64_t where = 0;
    switch (Member_Store(a)) {
    case STORE_IMPORT: {
        if (index >= c.image->importCount)
            break;
        const uint32_t address = Get_U32(c.image->Import(index) + 8);
        segment = Script_Segment(address >> 20);
        where = int64_t(address & 0xfffff) + offset;
        break;
    }
    case STORE_GLOBAL: segment = c.image->data; where = int64_t(index) + offset; break;
    case STORE_STATIC: segment = c.sdata; where = int64_t(index) + offset; break;
    case STORE_FRAME:
    case STORE_TOP: {
        where = int64_t(Member_Store(a) == STORE_FRAME ? c.frame : c.top) - index + offset;
        if (where >= 0 && where + size <= int64_t(c.stack.size()))
            return c.stack.data() + where;
        r.fault = "a stack operand outside the stack";
        return nullptr;
    }
    case STORE_ACC: {
        if (index >= ACCUMULATORS)
            break;
        if (type < BASE_USER_TYPE)
            return c.acc[index].data;
        if (c.acc[index].type == type && c.accRecord[index].size() >= size)
            return c.accRecord[index].data();
        r.fault = "a record operand in an accumulator of another type";
        return nullptr;
    }
    default: break;
    }
    if (segment && where >= 0 && where + size <= int64_t(segment->bytes.size()))
        return segment->bytes.data() + where;
    r.fault = "an operand outside its storage";
    return nullptr;
}

// Reads a constant (flavour 0) or a member (flavour 1) into a value;
// returns the offset past it, or RUN_STOP.
uint32_t Script_Read_Value(Script_Run_State &r, uint32_t at, bool member, Script_Value &v, uint8_t **address = nullptr)
{
    if (member) {
        uint8_t *p = Script_Member_At(r, at, v.type);
        if (!p)
            return RUN_STOP;
        memcpy(v.b, p, std::min<uint32_t>(12, r.c.image->Type_Size(v.type)));
        if (address)
            *address = p;
        return at + 8;
    }
    v.type = Get_U32(r.code + at);
    const uint32_t n = Constant_Value_Size(v.type);
    memcpy(v.b, r.code + at + 4, n);
    if (address)
        *address = r.code + at + 4;
    return at + 4 + n;
}

bool Script_Push(Script_Context_Class &c, uint32_t word)
{
    if (c.top > STACK_SIZE - 4)
        return false;
    Put_U32(c.stack.data() + c.top, word);
    c.top += 4;
    return true;
}

uint32_t Script_Pop(Script_Context_Class &c)
{
    if (c.top < 4)
        return 0;
    c.top -= 4;
    return Get_U32(c.stack.data() + c.top);
}

bool Script_Adjust_Top(Script_Context_Class &c, int64_t by)
{
    const int64_t top = int64_t(c.top) + by;
    if (top < 0 || top > int64_t(STACK_SIZE))
        return false;
    c.top = static_cast<uint32_t>(top);
    return true;
}

// Continues at a script address: a linked instruction start.
uint32_t Script_Jump_To(Script_Run_State &r, uint32_t address)
{
    Memory_Segment_Class *segment = Script_Segment(address >> 20);
    const uint32_t at = address & 0xfffff;
    if (!segment || !segment->linked || !segment->Is_Instruction_Start(at))
        return Script_Run_Fault(r, "a return or call to no instruction");
    r.segment = segment;
    r.code = segment->bytes.data();
    Script_Check_Home(r);
    return at;
}

uint32_t Script_Relative(Script_Run_State &r, uint32_t at, uint32_t next)
{
    return static_cast<uint32_t>(int64_t(next) + int32_t(Get_U32(r.code + at)));
}

// ---- executors: each takes the offset of its first operand ----------------

uint32_t X_Nop(Script_Run_State &, uint32_t at) { return at; }
uint32_t X_Word(Script_Run_State &, uint32_t at) { return at + 4; }

uint32_t Script_Call_Enter(Script_Run_State &r, uint32_t returnAt)
{
    Script_Context_Class &c = r.c;
    if (!Script_Adjust_Top(c, c.pending))
        return Script_Run_Fault(r, "call arguments overflow the stack");
    c.pending = 0;
    const uint32_t frame = c.top;
    if (!Script_Push(c, Script_Address(r.segment->handle, returnAt)) || !Script_Push(c, c.frame))
        return Script_Run_Fault(r, "the stack overflows");
    c.frame = frame;
    return 0;
}

uint32_t X_Gosub(Script_Run_State &r, uint32_t at)
{
    if (Script_Call_Enter(r, at + 4) == RUN_STOP)
        return RUN_STOP;
    return Script_Relative(r, at, at + 4);
}

uint32_t X_Egosub(Script_Run_State &r, uint32_t at)
{
    const uint32_t target = Get_U32(r.code + at);
    if (Script_Call_Enter(r, at + 4) == RUN_STOP)
        return RUN_STOP;
    return Script_Jump_To(r, target);
}

uint32_t X_Cgosub(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    if (!Script_Adjust_Top(c, c.pending))
        return Script_Run_Fault(r, "call arguments overflow the stack");
    c.pending = 0;
    Script_Args args{c.stack.data(), c.top};
    Builtin_Call(Get_U32(r.code + at), args, &c.acc[0]);
    // A built-in may have remade this instance's static data.
    Script_Check_Home(r);
    return at + 4;
}

uint32_t Script_Return(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    if (!Script_Adjust_Top(c, int32_t(Get_U32(r.code + at))))
        return Script_Run_Fault(r, "a return moves the stack outside it");
    c.frame = Script_Pop(c);
    const uint32_t to = Script_Pop(c);
    return to ? Script_Jump_To(r, to) : RUN_STOP;
}

uint32_t X_Fret(Script_Run_State &r, uint32_t at) { return Script_Return(r, at); }

template <bool MEMBER>
uint32_t X_Fretacc(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    uint8_t *from = nullptr;
    Script_Value v;
    if (Script_Read_Value(r, at + 4, MEMBER, v, &from) == RUN_STOP)
        return RUN_STOP;
    const uint32_t size = c.image->Type_Size(v.type);
    std::vector<uint8_t> record(from, from + (v.type >= BASE_USER_TYPE ? size : 0));
    c.Set_Accumulator_Type(0, v.type);
    if (v.type >= BASE_USER_TYPE)
        c.accRecord[0] = record;
    else
        memcpy(c.acc[0].data, v.b, 12);
    return Script_Return(r, at);
}

uint32_t X_Fpost(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    const int to = r.code[at] & FLAGS_ACC_MASK;
    if (to != 0) {
        c.acc[to] = c.acc[0];
        c.accRecord[to] = c.accRecord[0];
        if (c.acc[0].type >= BASE_USER_TYPE)
            Put_U32(c.acc[to].data, static_cast<uint32_t>(to + 1));
    }
    return at + 1;
}

template <bool MEMBER>
uint32_t X_Qarg(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    uint8_t *from = nullptr;
    Script_Value v;
    const uint32_t next = Script_Read_Value(r, at, MEMBER, v, &from);
    if (next == RUN_STOP)
        return RUN_STOP;
    const uint32_t size = c.image->Type_Size(v.type);
    const uint64_t end = uint64_t(c.top) + c.pending + size;
    if (end > STACK_SIZE)
        return Script_Run_Fault(r, "call arguments overflow the stack");
    memmove(c.stack.data() + c.top + c.pending, from, size);
    c.pending += size;
    return next;
}

uint32_t X_Stackop(Script_Run_State &r, uint32_t at)
{
    if (!Script_Adjust_Top(r.c, int32_t(Get_U32(r.code + at))))
        return Script_Run_Fault(r, "the stack top moves outside the stack");
    return at + 4;
}

template <bool MEMBER, bool WHEN>
uint32_t X_Jump_If(Script_Run_State &r, uint32_t at)
{
    Script_Value v;
    const uint32_t next = Script_Read_Value(r, at + 4, MEMBER, v);
    if (next == RUN_STOP)
        return RUN_STOP;
    return Script_Truth(v) == WHEN ? Script_Relative(r, at, next) : next;
}

uint32_t X_Jmp(Script_Run_State &r, uint32_t at) { return Script_Relative(r, at, at + 4); }

uint32_t X_Switch(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    Script_Value v;
    uint8_t *from = nullptr;
    if (Script_Read_Value(r, at, true, v, &from) == RUN_STOP)
        return RUN_STOP;
    if (c.switchDepth >= SWITCH_DEPTH)
        return Script_Run_Fault(r, "switch statements nested more than 16 deep");
    if (c.image->Type_Size(v.type) > 12)
        return Script_Run_Fault(r, "a switch on a record of more than 12 bytes");
    MT7_CONSTANT &e = c.switchStack[c.switchDepth];
    e.type = v.type;
    memcpy(e.data, v.b, 12);
    c.switchValue = static_cast<int>(c.switchDepth++);
    return at + 8;
}

template <bool MEMBER>
uint32_t X_Case(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    Script_Value v;
    const uint32_t next = Script_Read_Value(r, at + 4, MEMBER, v);
    if (next == RUN_STOP)
        return RUN_STOP;
    // Only int and string labels can match.
    const bool label = v.type == TYPE_INT || v.type == TYPE_STRING;
    const bool equal = label && c.switchValue >= 0 && Get_U32(c.switchStack[c.switchValue].data) == Get_U32(v.b);
    return equal ? next : Script_Relative(r, at, next);
}

uint32_t X_Deswitch(Script_Run_State &r, uint32_t at)
{
    if (r.c.switchDepth > 0)
        --r.c.switchDepth;
    return at;
}

// Converts v to type t where the operators allow; false when they do not.
bool Script_Convert(Script_Value &v, uint32_t t)
{
    if (t == TYPE_INT) {
        if (v.type == TYPE_FLOAT)
            Put_U32(v.b, static_cast<uint32_t>(Script_Truncate(v.F())));
        else if (v.type != TYPE_INT)
            return false;
    } else if (t == TYPE_FLOAT) {
        if (v.type == TYPE_INT)
            Put_F32(v.b, static_cast<float>(v.I()));
        else if (v.type != TYPE_FLOAT)
            return false;
    } else if (t == TYPE_VECTOR) {
        if (v.type != TYPE_VECTOR)
            return false;
    } else {
        return false;
    }
    v.type = t;
    return true;
}

float Script_Float_Op(uint32_t op, float l, float r)
{
    switch (op) {
    case OP_MUL: return l * r;
    case OP_DIV: return l / r;
    case OP_ADD: return l + r;
    case OP_SUB: return l - r;
    case OP_LT: return l < r ? 1.0f : 0.0f;
    case OP_GT: return l > r ? 1.0f : 0.0f;
    case OP_LE: return l <= r ? 1.0f : 0.0f;
    case OP_GE: return l >= r ? 1.0f : 0.0f;
    case OP_NE: return l != r ? 1.0f : 0.0f;
    default: return l == r ? 1.0f : 0.0f;
    }
}

// Integer arithmetic wraps; false on a division by zero.
bool Script_Int_Op(uint32_t op, int32_t l, int32_t r, int32_t &out)
{
    const uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    switch (op) {
    case OP_MUL: out = static_cast<int32_t>(ul * ur); return true;
    case OP_ADD: out = static_cast<int32_t>(ul + ur); return true;
    case OP_SUB: out = static_cast<int32_t>(ul - ur); return true;
    case OP_DIV:
    case OP_MOD:
        if (r == 0)
            return false;
        if (l == INT_MIN && r == -1)
            out = op == OP_DIV ? INT_MIN : 0;
        else
            out = op == OP_DIV ? l / r : l % r;
        return true;
    case OP_SHL: out = static_cast<int32_t>(ul << (ur & 31)); return true;
    case OP_SHR: out = l >> (r & 31); return true;
    case OP_LT: out = l < r; return true;
    case OP_GT: out = l > r; return true;
    case OP_LE: out = l <= r; return true;
    case OP_GE: out = l >= r; return true;
    case OP_NE: out = l != r; return true;
    case OP_EQ: out = l == r; return true;
    case OP_BAND: out = l & r; return true;
    case OP_BXOR: out = l ^ r; return true;
    default: out = l | r; return true;
    }
}

template <uint32_t OP, bool MEMBER>
uint32_t X_Binary(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    const uint8_t flags = r.code[at];
    Script_Value m, o;
    uint8_t *first = nullptr;
    if (Script_Read_Value(r, at + 1, true, m, &first) == RUN_STOP)
        return RUN_STOP;
    const uint32_t next = Script_Read_Value(r, at + 9, MEMBER, o);
    if (next == RUN_STOP)
        return RUN_STOP;
    const uint32_t t = m.type;
    const bool constLeft = !MEMBER && (flags & FLAGS_CONST_LEFT);
    Script_Value result;
    bool write = true;
    if (OP == OP_LAND || OP == OP_LOR) {
        const Script_Value &l = constLeft ? o : m, &rr = constLeft ? m : o;
        const bool lt = Script_Truth(l);
        Put_U32(result.b, OP == OP_LAND ? (lt && Script_Truth(rr)) : (lt || Script_Truth(rr)));
    } else if (OP == OP_MOD || OP == OP_SHL || OP == OP_SHR || OP == OP_BAND || OP == OP_BXOR || OP == OP_BOR) {
        const Script_Value &l = constLeft ? o : m, &rr = constLeft ? m : o;
        int32_t v = 0;
        if (!Script_Int_Op(OP, l.I(), rr.I(), v))
            return Script_Run_Fault(r, "a division by zero");
        Put_U32(result.b, static_cast<uint32_t>(v));
    } else {
        // The second operand is the one converted to the member's type T,
        // on whichever side it stands: with the constant on the left, the
        // member on the right already has type T, and an int operation on
        // an unconverted float constant would compute with its bits.
        write = Script_Convert(o, t);
        const Script_Value &l = constLeft ? o : m, &rr = constLeft ? m : o;
        if (write && t == TYPE_INT) {
            int32_t v = 0;
            if (!Script_Int_Op(OP, l.I(), rr.I(), v))
                return Script_Run_Fault(r, "a division by zero");
            Put_U32(result.b, static_cast<uint32_t>(v));
        } else if (write) {
            for (int i = 0; i < (t == TYPE_VECTOR ? 3 : 1); ++i)
                Put_F32(result.b + 4 * i, Script_Float_Op(OP, l.F(i), rr.F(i)));
        }
    }
    const bool wordResult = OP >= OP_MOD && OP != OP_ADD && OP != OP_SUB && !(OP >= OP_LT && OP <= OP_EQ);
    const uint32_t bytes = wordResult ? 4 : std::min<uint32_t>(12, c.image->Type_Size(t));
    uint8_t *to = first;
    if (!(flags & FLAGS_TO_MEMBER)) {
        const int i = flags & FLAGS_ACC_MASK;
        if (c.acc[i].type != t)
            c.Set_Accumulator_Type(i, t);
        to = c.Accumulator_Bytes(i);
        if (c.accRecord[i].size() < bytes && t >= BASE_USER_TYPE)
            return Script_Run_Fault(r, "a record of an unknown size");
    }
    if (write)
        memcpy(to, result.b, bytes);
    return next;
}

template <bool MEMBER>
uint32_t X_Asgn(Script_Run_State &r, uint32_t at)
{
    Script_Context_Class &c = r.c;
    uint32_t t = 0;
    uint8_t *to = Script_Member_At(r, at, t);
    if (!to)
        return RUN_STOP;
    Script_Value v;
    uint8_t *from = nullptr;
    const uint32_t next = Script_Read_Value(r, at + 8, MEMBER, v, &from);
    if (next == RUN_STOP)
        return RUN_STOP;
    if (t == TYPE_INT || t == TYPE_FLOAT) {
        if (Script_Convert(v, t))
            memcpy(to, v.b, 4);
        return next;
    }
    // Vectors, strings, opaque words and records copy their bytes; a
    // shorter source fills the rest with zeros.
    const uint32_t size = c.image->Type_Size(t), have = c.image->Type_Size(v.type);
    memmove(to, from, std::min(size, have));
    if (have < size)
        memset(to + have, 0, size - have);
    return next;
}

// ---- int fast paths ---------------------------------------------------------
// Most of a mission script's instructions count, compare and branch on ints
// held in global data, static data or accumulators. Linking gives those
// instructions the executors below when every operand is such an int, and
// checks then, once, that each address lies inside its storage (neither
// changes size while the script lives). Running one is then a load, the
// operation and a store. In another script's code (a call into an export)
// the addresses would be the other image's, so there they run the general
// executor.

inline int32_t Script_Fast_Int(const uint8_t *p) { return static_cast<int32_t>(Get_U32(p)); }

// Where the fast paths look their operands up: the code, and the base of
// each storage class. Kept apart from the run state so that the optimiser
// knows a script's stores never change them.
struct Script_Fast_Frame {
    const uint8_t *code;
    uint8_t *base[8];
    MT7_CONSTANT *acc;
    Script_Context_Class *context;
};

// A fast member operand's place from its storage's base: linking writes it
// into the high half of the operand's second word, whose low half (the
// member offset, all the general executors read of it) stays.
constexpr uint32_t FAST_PLACE_SHIFT = 16;
constexpr uint32_t FAST_PLACE_LIMIT = 1u << 16;

// The int a fast member operand at `at` names.
inline uint8_t *Script_Fast_Slot(const Script_Fast_Frame &f, uint32_t at)
{
    return f.base[Member_Store(Get_U32(f.code + at))] + (Get_U32(f.code + at + 4) >> FAST_PLACE_SHIFT);
}

// Stores an int result as the flags byte says, as the general executor does.
inline void Script_Fast_Store(const Script_Fast_Frame &f, uint8_t flags, uint8_t *member, int32_t v)
{
    if (flags & FLAGS_TO_MEMBER) {
        Put_U32(member, static_cast<uint32_t>(v));
        return;
    }
    const int i = flags & FLAGS_ACC_MASK;
    if (f.acc[i].type != TYPE_INT)
        f.context->Set_Accumulator_Type(i, TYPE_INT);
    Put_U32(f.acc[i].data, static_cast<uint32_t>(v));
}

using Script_Executor = uint32_t (*)(Script_Run_State &, uint32_t);

// The binary operators with int fast paths, in opcode order, mul to bor.
#define MT7_FAST_OPERATORS(X) \
    X(OP_MUL) X(OP_DIV) X(OP_MOD) X(OP_ADD) X(OP_SUB) X(OP_SHL) X(OP_SHR) X(OP_LT) \
    X(OP_GT) X(OP_LE) X(OP_GE) X(OP_NE) X(OP_EQ) X(OP_BAND) X(OP_BXOR) X(OP_BOR)

// Where the fast paths lie in the executor table.
constexpr uint32_t FAST_EXECUTORS = OP_LAST * 2;
constexpr uint32_t FAST_JUMP = FAST_EXECUTORS + (OP_BOR - OP_MUL + 1) * 2;
constexpr uint32_t FAST_ASGN = FAST_JUMP + 2;

// Indexed by opcode x 2 + flavour, then the fast paths; null where linking
// never writes it.
#define MT7_BINARY_EXECUTORS(op) X_Binary<op, false>, X_Binary<op, true>
#define MT7_BINARY_EXECUTORS_LISTED(op) MT7_BINARY_EXECUTORS(op),
const Script_Executor SCRIPT_EXECUTORS[] = {
    X_Nop, nullptr,                       // nop
    X_Gosub, nullptr,                     // gosub
    X_Egosub, nullptr,                    // egosub
    X_Cgosub, nullptr,                    // cgosub
    X_Fretacc<false>, X_Fretacc<true>,    // fretacc
    X_Fret, nullptr,                      // fret
    X_Fpost, nullptr,                     // fpost
    X_Nop, nullptr,                       // lock
    X_Qarg<false>, X_Qarg<true>,          // qarg
    X_Stackop, nullptr,                   // stackop
    X_Jump_If<false, false>, X_Jump_If<true, false>,   // jz
    nullptr, nullptr,                     // jne
    X_Jump_If<false, true>, X_Jump_If<true, true>,     // jnz
    X_Jmp, nullptr,                       // jmp
    nullptr, nullptr,                     // exit
    nullptr, X_Switch,                    // switch
    X_Case<false>, X_Case<true>,          // case
    X_Deswitch, nullptr,                  // deswitch
    MT7_BINARY_EXECUTORS(OP_MUL), MT7_BINARY_EXECUTORS(OP_DIV), MT7_BINARY_EXECUTORS(OP_MOD),
    MT7_BINARY_EXECUTORS(OP_ADD), MT7_BINARY_EXECUTORS(OP_SUB), MT7_BINARY_EXECUTORS(OP_SHL),
    MT7_BINARY_EXECUTORS(OP_SHR), MT7_BINARY_EXECUTORS(OP_LT), MT7_BINARY_EXECUTORS(OP_GT),
    MT7_BINARY_EXECUTORS(OP_LE), MT7_BINARY_EXECUTORS(OP_GE), MT7_BINARY_EXECUTORS(OP_NE),
    MT7_BINARY_EXECUTORS(OP_EQ), MT7_BINARY_EXECUTORS(OP_BAND), MT7_BINARY_EXECUTORS(OP_BXOR),
    MT7_BINARY_EXECUTORS(OP_BOR), MT7_BINARY_EXECUTORS(OP_LAND), MT7_BINARY_EXECUTORS(OP_LOR),
    X_Asgn<false>, X_Asgn<true>,          // asgn
    X_Word, nullptr,                      // lineno
    // The int fast paths, from FAST_EXECUTORS on: the binary operators mul
    // to bor by opcode and flavour, then jz, jnz, then asgn by flavour. The
    // fast loop runs them in the context's own code; elsewhere (a call
    // into another script's export) these general executors do.
    MT7_FAST_OPERATORS(MT7_BINARY_EXECUTORS_LISTED)
    X_Jump_If<true, false>, X_Jump_If<true, true>,
    X_Asgn<false>, X_Asgn<true>,
};
#undef MT7_BINARY_EXECUTORS_LISTED
#undef MT7_BINARY_EXECUTORS
static_assert(sizeof SCRIPT_EXECUTORS / sizeof SCRIPT_EXECUTORS[0] == FAST_ASGN + 2, "one executor per fast path");

// Runs int fast paths from `pc` while they follow one another and the
// budget lasts; returns where the general loop goes on (an instruction of
// another kind, or RUN_STOP after a fault). This is threaded code proper:
// each handler jumps straight to the next instruction's handler, with the
// code, the program counter and the budget kept in registers.
uint32_t Script_Run_Fast(Script_Run_State &r, uint32_t pc, uint32_t &budget)
{
#define MT7_FAST_BINARY_LABELS(op) &&binary_##op##_0, &&binary_##op##_1,
    static const void *const HANDLERS[] = {
        MT7_FAST_OPERATORS(MT7_FAST_BINARY_LABELS)
        &&jump_0, &&jump_1, &&asgn_0, &&asgn_1,
    };
#undef MT7_FAST_BINARY_LABELS
    static_assert(sizeof HANDLERS / sizeof HANDLERS[0] == FAST_ASGN + 2 - FAST_EXECUTORS, "a handler per fast path");
    Script_Fast_Frame f{r.code, {}, r.c.acc, &r.c};
    f.base[STORE_GLOBAL] = r.c.image->data ? r.c.image->data->bytes.data() : nullptr;
    f.base[STORE_STATIC] = r.c.sdata ? r.c.sdata->bytes.data() : nullptr;
    f.base[STORE_ACC] = r.c.acc[0].data;
    const uint8_t *const code = r.code;
    const uint32_t end = r.segment->size;
    uint32_t left = budget, at = 0;
    uint8_t *slot = nullptr;
    int32_t v = 0;

#define MT7_FAST_NEXT                                          \
    {                                                          \
        if (pc >= end)                                         \
            goto done;                                         \
        const uint32_t word = Get_U32(code + pc);              \
        if (word < FAST_EXECUTORS || left == 0)                \
            goto done;                                         \
        --left;                                                \
        at = pc + 4;                                           \
        goto *HANDLERS[word - FAST_EXECUTORS];                 \
    }
#define MT7_FAST_BINARY(op, member)                                                          \
    binary_##op##_##member:                                                                  \
    slot = Script_Fast_Slot(f, at + 1);                                                      \
    if (!Script_Int_Op(op, Script_Fast_Int(slot),                                            \
                       Script_Fast_Int(member ? Script_Fast_Slot(f, at + 9) : code + at + 13), v)) { \
        pc = Script_Run_Fault(r, "a division by zero");                                      \
        goto done;                                                                           \
    }                                                                                        \
    Script_Fast_Store(f, code[at], slot, v);                                                 \
    pc = at + 17;                                                                            \
    MT7_FAST_NEXT
#define MT7_FAST_BINARY_PAIR(op) MT7_FAST_BINARY(op, 0) MT7_FAST_BINARY(op, 1)

    MT7_FAST_NEXT
    MT7_FAST_OPERATORS(MT7_FAST_BINARY_PAIR)
jump_0:
    pc = Script_Fast_Int(Script_Fast_Slot(f, at + 4)) == 0 ? Script_Relative(r, at, at + 12) : at + 12;
    MT7_FAST_NEXT
jump_1:
    pc = Script_Fast_Int(Script_Fast_Slot(f, at + 4)) != 0 ? Script_Relative(r, at, at + 12) : at + 12;
    MT7_FAST_NEXT
asgn_0:
    Put_U32(Script_Fast_Slot(f, at), Get_U32(code + at + 12));
    pc = at + 16;
    MT7_FAST_NEXT
asgn_1:
    Put_U32(Script_Fast_Slot(f, at), Get_U32(Script_Fast_Slot(f, at + 8)));
    pc = at + 16;
    MT7_FAST_NEXT
#undef MT7_FAST_BINARY_PAIR
#undef MT7_FAST_BINARY
#undef MT7_FAST_NEXT
done:
    budget = left;
    return pc;
}

char link_reason[200];

const char *Script_Link_Fail(const char *format, const char *name, unsigned variant = 0)
{
    snprintf(link_reason, sizeof link_reason, format, name, variant);
    return link_reason;
}

const char *Script_Link_Records(Base_Project_Class &project, Script_Image &image)
{
    for (uint32_t i = 0; i < image.importCount; ++i) {
        uint8_t *r = image.Import(i);
        const char *name = project.Lookup_String(Get_U32(r));
        const uint8_t *found = project.lookup_XDEF(name);
        if (!found)
            return Script_Link_Fail("imported variable %s is exported by no script", name);
        Put_U32(r + 8, Get_U32(found + 4));
    }
    for (uint32_t i = 0; i < image.funcCount; ++i) {
        uint8_t *r = image.Func(i);
        if (r[8] || r[9] != 1)
            continue;
        const char *name = project.Lookup_String(Get_U32(r));
        const uint8_t *found = project.lookup_XFUNC(name, r[11]);
        if (!found)
            return Script_Link_Fail("function %s variant %u is defined nowhere", name, r[11]);
        memcpy(r, found, FUNC_RECORD_SIZE);
    }
    return nullptr;
}

// A fast member operand's place from its storage's base (see
// Script_Fast_Slot), or FAST_PLACE_LIMIT when it has none: a member operand
// must be an int inside the image's global or static data or an
// accumulator.
uint32_t Script_Fast_Place(const Script_Image &image, const Script_Operand &o)
{
    if (Member_Type(o.word) != TYPE_INT)
        return FAST_PLACE_LIMIT;
    const uint32_t index = Member_Index(o.word), offset = Member_Offset(o.word2);
    const uint64_t end = uint64_t(index) + offset + 4;
    uint64_t place = FAST_PLACE_LIMIT;
    switch (Member_Store(o.word)) {
    case STORE_GLOBAL:
        if (image.data && end <= image.data->bytes.size())
            place = index + offset;
        break;
    case STORE_STATIC:
        if (end <= image.staticSize)
            place = index + offset;
        break;
    case STORE_ACC:
        if (index < ACCUMULATORS && offset == 0)
            place = index * sizeof(MT7_CONSTANT);
        break;
    default: break;
    }
    return place < FAST_PLACE_LIMIT ? static_cast<uint32_t>(place) : FAST_PLACE_LIMIT;
}

// Whether linking may give an instruction an int fast path: its constants
// ints, its members with a place.
bool Script_Fast_Operand(const Script_Image &image, const Script_Operand &o)
{
    if (o.kind == OPD_CONST)
        return o.word == TYPE_INT;
    return o.kind == OPD_MEMBER && Script_Fast_Place(image, o) < FAST_PLACE_LIMIT;
}

// Writes the places of an instruction's member operands for its fast path.
void Script_Fast_Places(const Script_Image &image, uint8_t *code, const Script_Instruction &ins)
{
    for (int i = 0; i < ins.count; ++i) {
        const Script_Operand &o = ins.operands[i];
        if (o.kind == OPD_MEMBER)
            Put_U32(code + o.at + 4, Member_Offset(o.word2) | Script_Fast_Place(image, o) << FAST_PLACE_SHIFT);
    }
}

// The fast executor of a decoded instruction, or 0 when it has none.
uint32_t Script_Fast_Executor(const Script_Image &image, const uint8_t *code, const Script_Instruction &ins)
{
    for (int i = 0; i < ins.count; ++i) {
        const Script_Operand &o = ins.operands[i];
        if ((o.kind == OPD_CONST || o.kind == OPD_MEMBER) && !Script_Fast_Operand(image, o))
            return 0;
    }
    const uint32_t op = ins.opcode, flavour = ins.flavour;
    if (op >= OP_MUL && op <= OP_BOR) {
        // The constant-left order keeps the general path.
        if (code[ins.operands[0].at] & FLAGS_CONST_LEFT)
            return 0;
        return FAST_EXECUTORS + (op - OP_MUL) * 2 + flavour;
    }
    if ((op == OP_JZ || op == OP_JNZ) && flavour == 1)
        return FAST_JUMP + (op == OP_JNZ ? 1 : 0);
    if (op == OP_ASGN)
        return FAST_ASGN + flavour;
    return 0;
}

#undef MT7_FAST_OPERATORS

}  // namespace

uint32_t Script_Executor_Index(uint32_t opcode, uint32_t flavour)
{
    return opcode * 2 + flavour;
}

const char *Script_Link_Image(Base_Project_Class &project, Script_Image &image)
{
    if (image.linked)
        return nullptr;
    if (const char *why = Script_Link_Records(project, image))
        return why;
    uint8_t *code = image.code->bytes.data();
    Script_Instruction ins;
    for (uint32_t at = 0; at < image.code->size; at += ins.length) {
        // The code was checked whole at load: this decodes.
        if (const char *why = Script_Decode(code, image.code->size, at, ins))
            return why;
        uint32_t opcode = ins.opcode;
        if (opcode == OP_EGOSUB) {
            const uint8_t *f = image.Func(Get_U32(code + at + 4));
            if (f[10] == 1)
                opcode = OP_CGOSUB;
            else if (!f[8])
                return Script_Link_Fail("a call through function %s, which is not resolved",
                                 project.Lookup_String(Get_U32(f)));
            Put_U32(code + at + 4, Get_U32(f + 4));
        }
        for (int i = 0; i < ins.count; ++i) {
            const Script_Operand &o = ins.operands[i];
            if (o.kind == OPD_CONST && o.word == TYPE_STRING && project.linking)
                Put_U32(code + o.at + 4, image.strings[Get_U32(code + o.at + 4)]);
        }
        const uint32_t fast = opcode == ins.opcode ? Script_Fast_Executor(image, code, ins) : 0;
        if (fast)
            Script_Fast_Places(image, code, ins);
        Put_U32(code + at, fast ? fast : Script_Executor_Index(opcode, ins.flavour));
    }
    image.linked = true;
    image.code->linked = true;
    return nullptr;
}

const char *Script_Run(Script_Context_Class &c, uint32_t budget)
{
    if (c.stack.size() != STACK_SIZE)
        return "run before its stack was made";
    Memory_Segment_Class *segment = Script_Segment(c.thread >> 20);
    Script_Run_State r{c, segment, nullptr, nullptr};
    uint32_t pc = Script_Jump_To(r, c.thread);
    while (pc != RUN_STOP && budget > 0) {
        // Code that does not end in a return or a jump ends its thread
        // where it runs out.
        if (pc >= r.segment->size) {
            pc = RUN_STOP;
            break;
        }
        const uint32_t word = Get_U32(r.code + pc);
        if (word >= FAST_EXECUTORS && r.home) {
            pc = Script_Run_Fast(r, pc, budget);
            continue;
        }
        --budget;
        pc = SCRIPT_EXECUTORS[word](r, pc + 4);
    }
    if (r.fault) {
        c.thread = 0;
        return r.fault;
    }
    c.thread = pc == RUN_STOP ? 0 : Script_Address(r.segment->handle, pc);
    return nullptr;
}
