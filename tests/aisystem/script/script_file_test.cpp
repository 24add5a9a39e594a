/*
 * Checks the binary script format from both ends: what the assembler writes and what the loader
 * and linker accept or refuse. One rich script is laid out by hand as bytes and compared with the
 * assembler's output, then taken through the disassembler and back. A much smaller script is
 * assembled afresh for each damage case, loaded, and expected to be refused with an exact log
 * message. The remaining tests follow whole scripts through load, link, trigger and execute, then
 * cover string sharing, project source lists and file paths. A Log_Capture has to be alive before
 * the call whose message it checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aisystem/script/script.h"
#include "aisystem/script/script_asm.h"
#include "aisystem/script/script_format.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using mt7script::HEADER_SIZE;
using mt7script::Instruction_Word;
using mt7script::Member_Word;
using mt7script::OP_ADD;
using mt7script::OP_ASGN;
using mt7script::OP_CASE;
using mt7script::OP_DESWITCH;
using mt7script::OP_EGOSUB;
using mt7script::OP_FPOST;
using mt7script::OP_FRET;
using mt7script::OP_FRETACC;
using mt7script::OP_GOSUB;
using mt7script::OP_JNE;
using mt7script::OP_JZ;
using mt7script::OP_LINENO;
using mt7script::OP_LOR;
using mt7script::OP_MUL;
using mt7script::OP_QARG;
using mt7script::OP_STACKOP;
using mt7script::OP_SUB;
using mt7script::OP_SWITCH;
using mt7script::Put_U32;
using mt7script::STORE_ACC;
using mt7script::STORE_FRAME;
using mt7script::STORE_GLOBAL;
using mt7script::STORE_IMPORT;
using mt7script::STORE_STATIC;
using mt7script::STORE_TOP;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_OPAQUE;
using mt7script::TYPE_STRING;
using mt7script::TYPE_VECTOR;

namespace {

// A script with one of everything our text form writes.
const char RICH_SCRIPT[] = R"(; a bit of everything
header0 0x00010203
word 4 77
global 16
static 8
string "Score"
string "Score"
type "Pair" 6 8
import "Other"
export "Score" 4 tag 3
staticvar "Count" 4
function "Helper" 2 defined Helper
function "mt_sin" 0 import
function "Unused" 1
state 3 Start flags 0x08
state 0 Helper byte0 5
code
Start:
    lineno 12
    qarg float:1.5
    egosub 1
    stackop -4
    fpost a2
    add a1 g4+0:int int:-5
    sub a0mc s4+0:float float:0.25
    mul a3 f8+0:vector vector:1,2.5,-3
    asgn t4+0:string string:#1
    asgn i0+2:opaque opaque:0x10
    jz Start a1+0:int
    switch g0+0:int
    case Helper string:"Score"
    deswitch
    gosub Helper
    fret 0
Helper:
    lor =0x47 g8+0:6 a0+0:6
    fretacc -8 floatbits:0x7fc00001
)";

// The same file laid out by hand, field by field.
std::vector<uint8_t> Rich_Script_By_Hand()
{
    // The code is built on its own first because its size and the label offsets go into the header
    // and the tables. The body then starts as a copy of it and the tables are appended.
    std::vector<uint8_t> code, body, file;
    // Appends a word with its low byte first, so 0x00010203 becomes 03 02 01 00 whatever the
    // host's byte order.
    auto w = [](std::vector<uint8_t> &v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    // Copies the float's bits through memcpy, so the exact pattern is stored and no conversion to
    // an integer takes place.
    auto f = [&](std::vector<uint8_t> &v, float x) {
        uint32_t bits;
        memcpy(&bits, &x, 4);
        w(v, bits);
    };
    auto ins = [&](uint32_t op, uint32_t flavour) { w(code, Instruction_Word(op, flavour)); };
    // A member operand takes 8 bytes: one word packing storage class, index and type, then the
    // offset. So `i0+2:opaque` is STORE_IMPORT, index 0, offset 2.
    auto member = [&](uint32_t store, uint32_t index, uint32_t offset, uint32_t type) {
        w(code, Member_Word(store, index, type));
        w(code, offset);
    };
    // Start (0)
    ins(OP_LINENO, 0); w(code, 12);                                         // 0..8
    ins(OP_QARG, 0); w(code, TYPE_FLOAT); f(code, 1.5f);                    // 8..20
    ins(OP_EGOSUB, 0); w(code, 1);                                          // 20..28
    ins(OP_STACKOP, 0); w(code, uint32_t(-4));                              // 28..36
    // The result operand is a single byte, so fpost takes 5 bytes and the instructions after it
    // are not word aligned. Nothing pads the code.
    ins(OP_FPOST, 0); code.push_back(2);                                    // 36..41
    // 4 bytes of instruction, 1 of result, 8 of member, 4 of constant type and 4 of value make 21,
    // so this add covers 41..62.
    ins(OP_ADD, 0); code.push_back(1); member(STORE_GLOBAL, 4, 0, TYPE_INT); w(code, TYPE_INT); w(code, uint32_t(-5));
    // `a0mc` is accumulator 0 with both suffixes. The number fills the low four bits of the byte
    // and the m and c flags are the two bits above, which gives 0x30.
    ins(OP_SUB, 0); code.push_back(0x30); member(STORE_STATIC, 4, 0, TYPE_FLOAT); w(code, TYPE_FLOAT); f(code, 0.25f);
    ins(OP_MUL, 0); code.push_back(3); member(STORE_FRAME, 8, 0, TYPE_VECTOR); w(code, TYPE_VECTOR);
    f(code, 1); f(code, 2.5f); f(code, -3);
    // `string:#1` picks a string by number, the only way to reach the second "Score". The quoted
    // form in the case below resolves to the first, number 0.
    ins(OP_ASGN, 0); member(STORE_TOP, 4, 0, TYPE_STRING); w(code, TYPE_STRING); w(code, 1);
    ins(OP_ASGN, 0); member(STORE_IMPORT, 0, 2, TYPE_OPAQUE); w(code, TYPE_OPAQUE); w(code, 0x10);
    const uint32_t jz = uint32_t(code.size());
    // Displacements count from the end of the instruction. The jz starts at 152 and is 16 bytes
    // long, so reaching Start at 0 takes -168.
    ins(OP_JZ, 1); w(code, uint32_t(-int32_t(jz + 16))); member(STORE_ACC, 1, 0, TYPE_INT);
    ins(OP_SWITCH, 1); member(STORE_GLOBAL, 0, 0, TYPE_INT);
    const uint32_t caseAt = uint32_t(code.size());
    // Helper lies further on and its offset is not known yet, so a zero word holds the place and
    // its position is kept for patch. The gosub below does the same.
    ins(OP_CASE, 0); const size_t caseTarget = code.size(); w(code, 0); w(code, TYPE_STRING); w(code, 0);
    ins(OP_DESWITCH, 0);
    ins(OP_GOSUB, 0); const size_t gosubTarget = code.size(); w(code, 0);
    ins(OP_FRET, 0); w(code, 0);
    const uint32_t helper = uint32_t(code.size());
    // `=0x47` gives the result byte raw instead of as aN[m][c]. Type 6 is the number the script
    // declares for "Pair", and flavour 1 here takes a member as second operand where the
    // arithmetic above takes a constant.
    ins(OP_LOR, 1); code.push_back(0x47); member(STORE_GLOBAL, 8, 0, 6); member(STORE_ACC, 0, 0, 6);
    // 0x7fc00001 is a NaN with a payload bit set. It is written as a plain word so that the
    // comparison covers every bit of it.
    ins(OP_FRETACC, 0); w(code, uint32_t(-8)); w(code, TYPE_FLOAT); w(code, 0x7fc00001);
    auto patch = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            code[at + i] = uint8_t(v >> (8 * i));
    };
    // Helper is at 216. The case ends at 196 and gets 20; the gosub ends at 208 and gets 8.
    patch(caseTarget, helper - (caseAt + 16));
    patch(gosubTarget, helper - uint32_t(gosubTarget + 4));
    // Must follow the patches, since this is a copy. Table offsets in the header count from the
    // start of the body, which is also code offset 0.
    body = code;
    // The 25 header words make 100 bytes. Most tables have a pair of words here, the count and
    // then the offset, and each offset is read from body.size() just before its records are
    // appended, so the order of these statements is the layout.
    uint32_t h[25] = {};
    h[0] = 0x00010203;
    h[4] = 77;
    h[3] = uint32_t(code.size());
    h[7] = 16;
    h[8] = 8;
    h[5] = 2; h[6] = uint32_t(body.size());
    // A state record is 12 bytes. Its first word holds byte0, then the flags, then the state
    // number in the third byte; the second word is the code offset where the state starts.
    w(body, (0x08u << 8) | (3u << 16)); w(body, 0); w(body, 0);
    w(body, 5u | (0u << 16)); w(body, helper); w(body, 0);
    h[9] = 3; h[10] = uint32_t(body.size());
    // strings: 0 "Score", 1 "Score", 2 "Pair", 3 "Other", 4 "Count", 5 "Helper", 6 "mt_sin", 7 "Unused"
    w(body, 5); w(body, helper); w(body, 1u | 2u << 24); w(body, 0);
    // A function record is 16 bytes: name, code offset, flags and a zero word. In the flags word
    // the low byte is 1 for a defined function, the next byte is 1 for an import and the top byte
    // is the variant, so "Helper" 2 gives 1 | 2 << 24.
    w(body, 6); w(body, 0); w(body, 1u << 8); w(body, 0);
    w(body, 7); w(body, 0); w(body, 1u << 24); w(body, 0);
    h[11] = 1; h[12] = uint32_t(body.size());
    // The export's name is string 0: it reuses the "Score" already in the table, while two
    // `string` lines with equal text keep separate entries.
    w(body, 0); w(body, 4); w(body, 3);
    h[13] = 1; h[14] = uint32_t(body.size());
    w(body, 4); w(body, 4); w(body, 0);
    h[15] = 1; h[16] = uint32_t(body.size());
    w(body, 3); w(body, 0); w(body, 0);
    h[17] = 1; h[18] = uint32_t(body.size());
    w(body, 2); w(body, 6); w(body, 8);
    const char *strings[] = {"Score", "Score", "Pair", "Other", "Count", "Helper", "mt_sin", "Unused"};
    h[19] = 8; h[20] = uint32_t(body.size());
    for (const char *s : strings) {
        // The length byte counts the terminating zero, so "Score" is stored as 6 followed by six
        // bytes.
        body.push_back(uint8_t(strlen(s) + 1));
        body.insert(body.end(), s, s + strlen(s) + 1);
    }
    // The body size is known only once the strings, the last table, are in. It does not include
    // the header.
    h[2] = uint32_t(body.size());
    for (uint32_t x : h)
        w(file, x);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The sizes are compared first so that the loop cannot read past the shorter file. It stops at the
// first difference: a byte number below 100 lies in the header, and a higher one, less 100, is the
// body offset.
TEST(ScriptFile, AFileWrittenByHandEqualsTheAssemblersOutput)
{
    const std::vector<uint8_t> assembled = Script_Fixture::Assemble(RICH_SCRIPT);
    const std::vector<uint8_t> byHand = Rich_Script_By_Hand();
    ASSERT_EQ(assembled.size(), byHand.size());
    for (size_t i = 0; i < byHand.size(); ++i)
        ASSERT_EQ(assembled[i], byHand[i]) << "byte " << i;
}

// Equal bytes show that the text form loses nothing, including the raw result byte and the NaN.
// Equal texts show that the disassembler's own output is stable when it is assembled and
// disassembled again.
TEST(ScriptFile, DisassemblyAssemblesToTheSameBytes)
{
    const std::vector<uint8_t> first = Script_Fixture::Assemble(RICH_SCRIPT);
    std::string text, error;
    ASSERT_TRUE(Script_Disassemble(first.data(), first.size(), text, error)) << error;
    const std::vector<uint8_t> second = Script_Fixture::Assemble(text);
    EXPECT_EQ(first, second) << text;
    std::string again;
    ASSERT_TRUE(Script_Disassemble(second.data(), second.size(), again, error));
    EXPECT_EQ(text, again);
}

// Lines count from 1. A missing label is reported at the jump that uses it, a repeated one at its
// second appearance. Accumulators run from a0 to a15, so a16 is the first one refused.
TEST(ScriptFile, AssemblerErrorsNameTheLine)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"code\n  jmp Nowhere\n", "line 2: no label Nowhere"},
        {"code\n  frob\n", "line 2: unknown opcode frob"},
        {"code\n  jne\n", "line 2: jne cannot be written"},
        {"global x\n", "line 1: not understood: global"},
        {"code\n  add a16 g0+0:int int:1\n", "line 2: a result is aN[m][c], not a16"},
        {"code\nA:\nA:\n  nop\n", "line 3: label A: given twice"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(Script_Assemble(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// A small valid script whose bytes the malformed cases damage: code at
// file offset 100.
const char SMALL_SCRIPT[] = R"(global 4
string "x"
state 1 Go
code
Go:
    asgn g0+0:int int:1
    jmp Go
)";
// The asgn is 4 + 8 + 8 = 20 bytes, the jmp 8; the state record at 128.
constexpr size_t CODE_AT = 100, STATE_AT = 128, STRING_AT = 140;

// `at` is a file offset, not a code offset, and the four bytes from it must already exist in the
// file. Header word n is at 4 * n, so 12 is the code size and 24 the state table's offset.
void Put(std::vector<uint8_t> &f, size_t at, uint32_t v)
{
    Put_U32(&f[at], v);
}

// Each case changes one thing in a valid file, so the reason logged belongs to that change. The
// huge count is picked for its product: 0x40000000 records of 12 bytes wrap to 0 in 32 bits. The
// jmp ends at 28 and its displacement is at 24, so -24 lands at 4, inside the asgn, and 4 lands at
// 32, beyond the 28 bytes of code.
TEST(ScriptFile, MalformedFilesAreRefusedWithTheirReason)
{
    const struct {
        const char *what;
        void (*damage)(std::vector<uint8_t> &);
        const char *reason;
    } cases[] = {
        {"short header", [](std::vector<uint8_t> &f) { f.resize(60); }, "shorter than its header"},
        {"short body", [](std::vector<uint8_t> &f) { f.resize(f.size() - 1); }, "the file is shorter than its body"},
        {"code past body", [](std::vector<uint8_t> &f) { Put(f, 12, 10000); }, "the code is larger than the body"},
        {"huge body", [](std::vector<uint8_t> &f) { Put(f, 8, 0x7fffffff); }, "the body is too large"},
        {"state table outside", [](std::vector<uint8_t> &f) { Put(f, 24, 1000); },
         "the state table lies outside the body"},
        {"table over the code", [](std::vector<uint8_t> &f) { Put(f, 24, 4); },
         "the state table lies outside the body"},
        {"huge count", [](std::vector<uint8_t> &f) { Put(f, 20, 0x40000000); },
         "the state table lies outside the body"},
        {"string past body", [](std::vector<uint8_t> &f) { f[STRING_AT] = 200; }, "string 0 runs past the body"},
        {"string unterminated", [](std::vector<uint8_t> &f) { f[STRING_AT + 2] = 'y'; },
         "string 0 has no terminating zero"},
        {"empty string record", [](std::vector<uint8_t> &f) { f[STRING_AT] = 0; }, "string 0 runs past the body"},
        {"state 64", [](std::vector<uint8_t> &f) { f[STATE_AT + 2] = 64; }, "state number 64 is not below 64"},
        {"state mid-instruction", [](std::vector<uint8_t> &f) { Put(f, STATE_AT + 4, 4); },
         "state 1 does not start on an instruction"},
        {"unknown opcode", [](std::vector<uint8_t> &f) { Put(f, CODE_AT, 40u << 2); }, "opcode 40 at 0 is not known"},
        {"jne", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 20, OP_JNE << 2); },
         "opcode 11 at 20 has no such flavour"},
        {"switch flavour 0", [](std::vector<uint8_t> &f) { Put(f, CODE_AT, OP_SWITCH << 2); },
         "opcode 15 at 0 has no such flavour"},
        {"unknown bits", [](std::vector<uint8_t> &f) { Put(f, CODE_AT, (OP_ASGN << 2) | 0x1000); },
         "instruction word at 0 has unknown bits"},
        {"constant type 0", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 12, 0); }, "constant at 12 has type 0"},
        {"constant type 7", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 12, 7); }, "constant at 12 has type 7"},
        {"storage class 6", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 4, Member_Word(6, 0, 1)); },
         "operand at 4 has storage class 6"},
        {"unknown member type", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 4, Member_Word(1, 0, 9)); },
         "operand at 4 has unknown type 9"},
        {"accumulator 16", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 4, Member_Word(5, 16, 1)); },
         "operand at 4 names accumulator 16"},
        {"jump mid-instruction", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 24, uint32_t(-24)); },
         "jump at 24 does not land on an instruction"},
        {"jump past code", [](std::vector<uint8_t> &f) { Put(f, CODE_AT + 24, 4); },
         "jump at 24 does not land on an instruction"},
        {"instruction past code", [](std::vector<uint8_t> &f) { Put(f, 12, 22); },
         "instruction at 20 runs past the code"},
    };
    for (const auto &c : cases) {
        // Assembled anew for each case, since the damage is done in place and would otherwise add
        // up.
        std::vector<uint8_t> file = Script_Fixture::Assemble(SMALL_SCRIPT);
        c.damage(file);
        Script_Fixture fx;
        Log_Capture log;
        Script_Class *s = fx.Load("BAD.O", file);
        EXPECT_TRUE(s->IsBroken()) << c.what;
        EXPECT_TRUE(log.Has(std::string("script BAD.O: ") + c.reason)) << c.what << ": "
                                                                        << (log.Lines.empty() ? "" : log.Lines[0]);
        // A refused script stays in the project, so linking has to pass over it without marking it
        // linked.
        fx.Link();
        EXPECT_FALSE(s->IsLinked()) << c.what;
        s->TriggerState(1);
        s->Execute();   // refused scripts never run
    }
}

// Every layout the assembler writes loads, links and runs: tables present
// or not, code that runs out without a return, jumps, states and functions
// at the end of the code, strings of every length.
TEST(ScriptFile, TheLoaderTakesEveryLayoutTheAssemblerWrites)
{
    // 254 characters and the terminating zero make 255, the largest length the string record's
    // single byte can hold.
    const std::string longest(254, 'z');
    const struct {
        const char *what;
        std::string text;
        int32_t global0;   // global word 0 after state 0 ran
    } cases[] = {
        {"nothing at all", "", 0},
        {"code without a state", "code\n    fret 0\n", 0},
        {"the code runs out", "global 4\nstate 0 S\ncode\nS:\n    asgn g0+0:int int:5\n", 5},
        {"a jump to the end", "global 4\nstate 0 S\ncode\nS:\n    asgn g0+0:int int:6\n    jmp E\n"
                              "    asgn g0+0:int int:9\nE:\n", 6},
        {"a state at the end", "global 4\nstate 0 E\ncode\n    fret 0\nE:\n", 0},
        {"a call returning to the end",
         "global 4\nfunction \"F\" 0 defined F\nstate 0 S\ncode\nF:\n    add a0 g0+0:int int:1\n"
         "    asgn g0+0:int a0+0:int\n    fret 0\nS:\n    gosub F\n", 1},
        {"a function at the end", "function \"F\" 0 defined F\ncode\n    fret 0\nF:\n", 0},
        {"every table", "global 8\nstatic 4\nstring \"\"\nstring \"" + longest +
                            "\"\ntype \"Pair\" 6 8\nexport \"Shared\" 4 tag 2\nstaticvar \"Own\" 0\n"
                            "function \"mt_sin\" 0 import\nstate 0 S\nstate 63 S\ncode\nS:\n"
                            "    asgn g0+0:int int:7\n    fret 0\n", 7},
    };
    for (const auto &c : cases) {
        Script_Fixture fx;
        Log_Capture log;
        Script_Class *s = fx.Add("LAYOUT.O", c.text);
        EXPECT_FALSE(s->IsBroken()) << c.what << ": " << (log.Lines.empty() ? "" : log.Lines[0]);
        fx.Link();
        EXPECT_TRUE(s->IsLinked()) << c.what;
        s->TriggerState(0);
        s->Execute();
        // The second Execute must not start state 0 again: in the case with the call, global word
        // 0 would then be 2 instead of 1.
        s->Execute();
        EXPECT_FALSE(s->IsBroken()) << c.what << ": " << (log.Lines.empty() ? "" : log.Lines[0]);
        // A script without globals may have no data block, in which case there is no word to read
        // and its expected 0 goes unchecked.
        if (s->context->image && s->context->image->data) {
            EXPECT_EQ(Script_Fixture::Global_Int(s, 0), c.global0) << c.what;
        }
    }
}

// Loading succeeds because names are resolved only when the project links. A built-in must match
// in variant as well as name: mt_sin 0 links in the layouts above, mt_sin 3 does not. "Loose" is
// neither defined nor imported, and it is the egosub to it that gets the script refused.
TEST(ScriptFile, UnresolvedImportsAreRefusedAtLink)
{
    const struct {
        const char *text;
        const char *reason;
    } cases[] = {
        {"import \"Nobody\"\ncode\n  fret 0\n", "imported variable Nobody is exported by no script"},
        {"function \"Nobody\" 0 import\ncode\n  fret 0\n", "function Nobody variant 0 is defined nowhere"},
        {"function \"mt_sin\" 3 import\ncode\n  fret 0\n", "function mt_sin variant 3 is defined nowhere"},
        {"function \"Loose\" 0\ncode\n  egosub 0\n  fret 0\n", "a call through function Loose, which is not resolved"},
    };
    for (const auto &c : cases) {
        Script_Fixture fx;
        Log_Capture log;
        Script_Class *s = fx.Add("LINK.O", c.text);
        EXPECT_FALSE(s->IsBroken());
        fx.Link();
        EXPECT_TRUE(s->IsBroken());
        EXPECT_TRUE(log.Has(std::string("script LINK.O: ") + c.reason)) << c.text;
    }
}

TEST(ScriptFile, AScriptOfNoTablesLoadsLinksAndNeverRuns)
{
    Script_Fixture fx;
    // With each count and size zero, the header alone is a complete file with an empty body.
    // Triggering a state it does not have must leave the script unbroken.
    std::vector<uint8_t> file(HEADER_SIZE, 0);
    Script_Class *s = fx.Load("EMPTY.O", file);
    EXPECT_FALSE(s->IsBroken());
    fx.Link();
    EXPECT_TRUE(s->IsLinked());
    s->TriggerState(0);
    s->Execute();
    EXPECT_FALSE(s->IsBroken());
}

TEST(ScriptFile, EqualTextsShareAMasterStringNumber)
{
    Script_Fixture fx;
    Script_Class *a = fx.Add("A.O", "string \"same\"\nstring \"\"\ncode\n");
    Script_Class *b = fx.Add("B.O", "string \"other\"\nstring \"same\"\ncode\n");
    // The image's strings array turns a script's own string number into the project's. "same" is
    // number 0 in A.O and 1 in B.O, yet both entries hold the same project number.
    EXPECT_EQ(a->context->image->strings[0], b->context->image->strings[1]);
    EXPECT_STREQ(fx.project->Lookup_String(a->context->image->strings[1]), "");
}

// A project file names its sources with either separator and any
// extension; the scripts are the base names with ".O".
TEST(ScriptFile, ProjectSourcesSplitOnEitherSeparator)
{
    Temp_Dir dir;
    dir.write("m.prj", "Source_Files { \"src\\\\guard.s\" \"src/deep/patrol.s\" "
                       "\"plain.s\" \"C:\\\\missions\\\\one\" }\n");
    // Has to be in place before project->Load(), because it makes the temporary folder the
    // scripts' folder where m.prj is looked for.
    Script_Folder_Config config(dir.path());
    Base_Project_Class *project = new Base_Project_Class("m.prj");
    Log_Capture log;   // the compiled files are not there
    project->Load();
    EXPECT_EQ(project->sourceFiles, std::vector<std::string>({"guard", "patrol", "plain", "one"}));
    // A script object is made for each source even though none of the compiled files can be read.
    // Its name is the upper-cased base name.
    ASSERT_EQ(project->scripts.size(), 4u);
    EXPECT_STREQ(project->scripts[0]->scriptName, "GUARD.O");
    project->Release();
}

TEST(ScriptFile, ScriptNamesAndPathsStayInsideTheirFolders)
{
    Script_Fixture fx;
    Log_Capture log;
    // Load() goes through the file name, unlike the fixture's Load, which hands over bytes. A name
    // with a folder in it is turned down with 0. The fixture does not own this script, so the test
    // releases it.
    Script_Class *s = new Script_Class("../escape.o", fx.project);
    EXPECT_EQ(s->Load(), 0);
    EXPECT_TRUE(log.Has("script ../escape.o: the name is not a plain file name"));
    s->Release();
    fx.project->SetTargetPath("Scripts");
    fx.project->SetWorkingDirectory("/Data");
    // The target path and the script name come out in lower case, while the working directory
    // keeps its own: "/Data", "Scripts" and "MAIN.O" give "/Data/scripts/main.o".
    EXPECT_STREQ(fx.project->Script_File_Name("MAIN.O"), "/Data/scripts/main.o");
}

}  // namespace
