/*
 * Turns a readable text form of a compiled script into the file's bytes, and such bytes back into
 * text. Assembling splits the text into lines, feeds the directives ahead of the word "code" into
 * the header and table buffers, then goes over the instructions twice, first to place the labels
 * and then to write the code; the tables and strings follow the code, and the header goes in
 * front. Disassembling first puts the bytes through the loader's checks, so the printer can follow
 * counts, offsets and string numbers untested. Both directions share the opcode table and one
 * syntax, which must change on both sides together.
 */
#include "aisystem/script/script_asm.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "aisystem/script/script.h"
#include "aisystem/script/script_check.h"

using mt7script::BASE_TYPE_NAME;
using mt7script::BASE_USER_TYPE;
using mt7script::EXPORT_RECORD_SIZE;
using mt7script::FLAGS_ACC_MASK;
using mt7script::FLAGS_CONST_LEFT;
using mt7script::FLAGS_TO_MEMBER;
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
using mt7script::HDR_WORD0;
using mt7script::HEADER_SIZE;
using mt7script::HEADER_WORDS;
using mt7script::IMPORT_RECORD_SIZE;
using mt7script::Instruction_Word;
using mt7script::Member_Index;
using mt7script::Member_Offset;
using mt7script::Member_Store;
using mt7script::Member_Type;
using mt7script::Member_Word;
using mt7script::OPCODES;
using mt7script::OPD_ADJUST;
using mt7script::OPD_CONST;
using mt7script::OPD_END;
using mt7script::OPD_FLAGS;
using mt7script::OPD_FUNC;
using mt7script::OPD_MEMBER;
using mt7script::OPD_NATIVE;
using mt7script::OPD_TARGET;
using mt7script::OPD_VALUE;
using mt7script::OPD_WORD;
using mt7script::OP_LAST;
using mt7script::Opcode_Info;
using mt7script::Operand;
using mt7script::Put_F32;
using mt7script::Put_U32;
using mt7script::STATE_RECORD_SIZE;
using mt7script::STATICVAR_RECORD_SIZE;
using mt7script::STORE_LETTER;
using mt7script::TYPE_FLOAT;
using mt7script::TYPE_INT;
using mt7script::TYPE_OPAQUE;
using mt7script::TYPE_RECORD_SIZE;
using mt7script::TYPE_STRING;
using mt7script::TYPE_VECTOR;

namespace {

// ---- assembling --------------------------------------------------------------

struct Asm_Line {
    // Counted from 1 over all source lines, blank ones included, so that messages point at the
    // right line of the text.
    int number;
    // Never empty once Run has kept the line, so the first word can be read without a test.
    std::vector<std::string> words;
};

// Splits a line into words; a quoted text (with \" \\ \n \xHH) stays one
// word with its quotes; ";" outside quotes ends the line.
bool Asm_Split(const std::string &line, std::vector<std::string> &words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == ';')
            break;
        std::string word;
        bool quoted = false;
        // Quotes may open in the middle of a word: string:"a b; c" is one word, which string
        // constants rely on.
        while (i < line.size() && (quoted || (!isspace(static_cast<unsigned char>(line[i])) && line[i] != ';'))) {
            if (line[i] == '"')
                quoted = !quoted;
            // The backslash is taken together with the character after it, so \" does not close
            // the quoted part. Both stay in the word for Asm_Unquote to decode.
            if (quoted && line[i] == '\\' && i + 1 < line.size())
                word += line[i++];
            word += line[i++];
        }
        if (quoted)
            return false;
        words.push_back(word);
    }
    return true;
}

// Decodes a quoted word; false when the quotes are missing. An escaped character other than n, or
// x with two more characters, stands for itself, which covers \" and \\.
bool Asm_Unquote(const std::string &w, std::string &text)
{
    if (w.size() < 2 || w.front() != '"' || w.back() != '"')
        return false;
    text.clear();
    for (size_t i = 1; i + 1 < w.size(); ++i) {
        if (w[i] != '\\') {
            text += w[i];
            continue;
        }
        const char c = w[++i];
        if (c == 'n')
            text += '\n';
        else if (c == 'x' && i + 2 < w.size()) {
            // Exactly two digits are taken, so \x0a1 is a newline followed by the character 1.
            text += static_cast<char>(strtol(w.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            text += c;
    }
    return true;
}

// The whole word must be a number. Base 0 makes 0x10 sixteen and 010 eight, and a minus sign is
// accepted. An empty word is refused first, because strtoll would stop at its terminator and that
// would look like success.
bool Asm_Number(const std::string &w, int64_t &v)
{
    if (w.empty())
        return false;
    char *end = nullptr;
    v = strtoll(w.c_str(), &end, 0);
    return *end == 0;
}

// Holds the state of one assembly. Strings, tables and labels pile up and Run resets only the
// code, so each text needs a fresh object. Helpers leave their message in the member error, which
// Run copies to its caller.
class Script_Assembler {
public:
    bool Run(const std::string &text, std::vector<uint8_t> &out, std::string &error);

private:
    bool Fail(const Asm_Line &l, const std::string &why)
    {
        error = "line " + std::to_string(l.number) + ": " + why;
        return false;
    }
    bool Name(const Asm_Line &l, const std::string &w, uint32_t &n);
    bool Directive(const Asm_Line &l);
    bool Instruction(const Asm_Line &l, bool emit);
    bool Operand_Bytes(const Asm_Line &l, Operand kind, const std::string &w, uint32_t next, bool emit);
    bool Member(const Asm_Line &l, const std::string &w);
    bool Constant(const Asm_Line &l, const std::string &w);
    void Word(uint32_t v)
    {
        uint8_t b[4];
        Put_U32(b, v);
        code.insert(code.end(), b, b + 4);
    }
    uint32_t Type_Number(const std::string &w, bool &ok);

    std::string error;
    uint32_t header[HEADER_WORDS] = {};
    std::vector<std::string> strings;
    // Raw table bytes in file form, kept apart until the code is finished and Run can place them
    // behind it.
    std::vector<uint8_t> states, functions, exports, statics, imports, types, code;
    std::vector<std::pair<size_t, std::string>> labelFixups;   // record word offset in table, label
    // Table words still waiting for a label: the buffer, the byte offset of the word in it, and
    // the label. An offset is kept rather than a pointer because the buffers go on growing.
    std::vector<std::pair<std::vector<uint8_t> *, std::pair<size_t, std::string>>> tableLabels;
    // Byte offsets in the code. The code opens the body, so these are also the body offsets that
    // the function and state records need.
    std::map<std::string, uint32_t> labels;
};

// Finds the string number of a name. A quoted text takes the first equal string or is appended, so
// a name needs no string directive of its own. #N gives the number outright, which is how a later
// string with the same text is reached.
bool Script_Assembler::Name(const Asm_Line &l, const std::string &w, uint32_t &n)
{
    int64_t v;
    if (w.size() > 1 && w[0] == '#' && Asm_Number(w.substr(1), v) && v >= 0) {
        n = static_cast<uint32_t>(v);
        return true;
    }
    std::string text;
    if (!Asm_Unquote(w, text))
        return Fail(l, "a name is \"TEXT\" or #N, not " + w);
    // The length byte in the file counts the closing NUL as well: 254 characters are stored as
    // 255, the largest value a byte holds.
    if (text.size() > 254)
        return Fail(l, "a string is longer than 254 characters");
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i] == text) {
            n = static_cast<uint32_t>(i);
            return true;
        }
    strings.push_back(text);
    n = static_cast<uint32_t>(strings.size() - 1);
    return true;
}

void Asm_Record(std::vector<uint8_t> &table, std::initializer_list<uint32_t> words)
{
    for (uint32_t w : words) {
        uint8_t b[4];
        Put_U32(b, w);
        table.insert(table.end(), b, b + 4);
    }
}

// Handles one line ahead of the code. Each branch tests its word count and numbers as part of its
// condition, so a known key with a missing or malformed number falls through to the last else and
// is reported as not understood.
bool Script_Assembler::Directive(const Asm_Line &l)
{
    const std::vector<std::string> &w = l.words;
    const std::string &key = w[0];
    int64_t a = 0, b = 0;
    uint32_t name = 0;
    auto need = [&](size_t n) { return w.size() >= n; };
    if (key == "header0" && need(2) && Asm_Number(w[1], a)) {
        header[HDR_WORD0] = static_cast<uint32_t>(a);
    } else if (key == "word" && need(3) && Asm_Number(w[1], a) && Asm_Number(w[2], b) &&
               (a == 1 || a == 4 || (a >= 21 && a <= 24))) {
        // The indices let through are the ones the disassembler prints as word lines.
        header[a] = static_cast<uint32_t>(b);
    } else if ((key == "global" || key == "static") && need(2) && Asm_Number(w[1], a) && a >= 0) {
        header[key == "global" ? HDR_GLOBAL_SIZE : HDR_STATIC_SIZE] = static_cast<uint32_t>(a);
    } else if (key == "string" && need(2)) {
        std::string text;
        if (!Asm_Unquote(w[1], text) || text.size() > 254)
            return Fail(l, "string needs a quoted text of at most 254 characters");
        // There is no search for an equal string here: each directive takes the next number, so a
        // listing with duplicate strings keeps its numbering.
        strings.push_back(text);
    } else if (key == "type" && need(4) && Asm_Number(w[2], a) && Asm_Number(w[3], b)) {
        if (!Name(l, w[1], name))
            return false;
        Asm_Record(types, {name, static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
    } else if (key == "import" && need(2)) {
        if (!Name(l, w[1], name))
            return false;
        Asm_Record(imports, {name, 0, 0});
    } else if (key == "export" && need(3) && Asm_Number(w[2], a)) {
        if (!Name(l, w[1], name))
            return false;
        // The condition itself stores the tag in b; without a tag b is still 0.
        if (w.size() >= 5 && w[3] == "tag" && Asm_Number(w[4], b))
            ;
        else if (w.size() != 3)
            return Fail(l, "export NAME OFFSET [tag N]");
        Asm_Record(exports, {name, static_cast<uint32_t>(a), static_cast<uint32_t>(b & 0xffff)});
    } else if (key == "staticvar" && need(3) && Asm_Number(w[2], a)) {
        if (!Name(l, w[1], name))
            return false;
        Asm_Record(statics, {name, static_cast<uint32_t>(a), 0});
    } else if (key == "function" && need(3) && Asm_Number(w[2], a) && a >= 0 && a < 256) {
        if (!Name(l, w[1], name))
            return false;
        const bool defined = w.size() == 5 && w[3] == "defined";
        const bool imported = w.size() == 4 && w[3] == "import";
        if (!defined && !imported && w.size() != 3)
            return Fail(l, "function NAME VARIANT [defined LABEL | import]");
        // The record is not in the buffer yet, so size() + 4 will be the offset of its second
        // word, the code offset, which stays 0 until Run fills it in.
        if (defined)
            tableLabels.push_back({&functions, {functions.size() + 4, w[4]}});
        // The third word packs single bytes: defined is byte 8 of the record, imported byte 9 and
        // the variant byte 11. A defined function of variant 2 gives 0x02000001.
        Asm_Record(functions, {name, 0, (defined ? 1u : 0u) | (imported ? 1u << 8 : 0u) | uint32_t(a) << 24, 0});
    } else if (key == "state" && need(3) && Asm_Number(w[1], a)) {
        int64_t flags = 0, byte0 = 0;
        for (size_t i = 3; i + 1 < w.size(); i += 2) {
            if (w[i] == "flags" && Asm_Number(w[i + 1], flags))
                continue;
            if (w[i] == "byte0" && Asm_Number(w[i + 1], byte0))
                continue;
            return Fail(l, "state NUMBER LABEL [flags N] [byte0 N]");
        }
        tableLabels.push_back({&states, {states.size() + 4, w[2]}});
        // From the low end: byte0, flags, then the state number in the upper half. State 10 with
        // flags 2 and byte0 1 packs to 0x000a0201. Wider values are cut by the masks, not refused.
        Asm_Record(states, {uint32_t(byte0 & 0xff) | uint32_t(flags & 0xff) << 8 | uint32_t(a & 0xffff) << 16, 0, 0});
    } else {
        return Fail(l, "not understood: " + key);
    }
    return true;
}

// The name of a base type gives its index; any other word must be a number up to 0xfff. ok is
// written only on the numeric path, so the caller has to start it as true.
uint32_t Script_Assembler::Type_Number(const std::string &w, bool &ok)
{
    for (uint32_t t = 0; t < BASE_USER_TYPE; ++t)
        if (w == BASE_TYPE_NAME[t])
            return t;
    int64_t v = 0;
    ok = Asm_Number(w, v) && v >= 0 && v <= 0xfff;
    return static_cast<uint32_t>(v);
}

bool Script_Assembler::Member(const Asm_Line &l, const std::string &w)
{
    // strchr also matches the terminator, so an empty word would count as found; the test of w[0]
    // below catches that. The letter's position in STORE_LETTER becomes the store number.
    const char *at = strchr(STORE_LETTER, w.empty() ? 0 : w[0]);
    const size_t colon = w.find(':'), plus = w.find('+');
    if (!at || !w[0] || colon == std::string::npos || plus == std::string::npos || plus > colon)
        return Fail(l, "a member is CLASS INDEX+OFFSET:TYPE, not " + w);
    int64_t index, offset;
    bool ok = true;
    const uint32_t type = Type_Number(w.substr(colon + 1), ok);
    // For a store letter followed by 12+8:int, plus is 3 and colon is 5: the index is the two
    // characters from 1, and the offset the one character from 4.
    if (!Asm_Number(w.substr(1, plus - 1), index) || !Asm_Number(w.substr(plus + 1, colon - plus - 1), offset) ||
        !ok || index < 0 || index > 0xffff || offset < 0 || offset > 0xffff)
        return Fail(l, "a member is CLASS INDEX+OFFSET:TYPE, not " + w);
    Word(Member_Word(static_cast<uint32_t>(at - STORE_LETTER), static_cast<uint32_t>(index), type));
    Word(static_cast<uint32_t>(offset));
    return true;
}

// Writes a type word and then the value, 8 bytes in all or 16 for a vector. The length is the same
// in every pass, which the placing of labels relies on.
bool Script_Assembler::Constant(const Asm_Line &l, const std::string &w)
{
    const size_t colon = w.find(':');
    if (colon == std::string::npos)
        return Fail(l, "a constant is TYPE:VALUE, not " + w);
    const std::string kind = w.substr(0, colon), value = w.substr(colon + 1);
    int64_t v = 0;
    if (kind == "int" || kind == "opaque") {
        if (!Asm_Number(value, v))
            return Fail(l, "not a number: " + value);
        Word(kind == "int" ? TYPE_INT : TYPE_OPAQUE);
        // The low 32 bits are kept, so int:-1 is stored as 0xffffffff.
        Word(static_cast<uint32_t>(v));
    } else if (kind == "float" || kind == "floatbits") {
        Word(TYPE_FLOAT);
        char *end = nullptr;
        // The bits form takes the raw pattern, for values that Dis_Float cannot write exactly as a
        // decimal.
        if (kind == "floatbits") {
            Word(static_cast<uint32_t>(strtoul(value.c_str(), &end, 0)));
        } else {
            uint8_t b[4];
            Put_F32(b, strtof(value.c_str(), &end));
            code.insert(code.end(), b, b + 4);
        }
        if (*end)
            return Fail(l, "not a number: " + value);
    } else if (kind == "vector" || kind == "vectorbits") {
        Word(TYPE_VECTOR);
        const char *p = value.c_str();
        for (int i = 0; i < 3; ++i) {
            char *end = nullptr;
            uint8_t b[4];
            if (kind == "vector")
                Put_F32(b, strtof(p, &end));
            else
                Put_U32(b, static_cast<uint32_t>(strtoul(p, &end, 0)));
            // end == p catches a missing component. The first two must be followed by a comma and
            // the third by the end of the word, so a fourth value is refused.
            if (end == p || (i < 2 ? *end != ',' : *end != 0))
                return Fail(l, "a vector is X,Y,Z: " + value);
            code.insert(code.end(), b, b + 4);
            p = end + 1;
        }
    } else if (kind == "string") {
        uint32_t n;
        if (!Name(l, value, n))
            return false;
        Word(TYPE_STRING);
        Word(n);
    } else {
        return Fail(l, "unknown constant type " + kind);
    }
    return true;
}

// Appends the bytes of one operand. next is the offset just past the whole instruction and matters
// only to jump targets. With emit false the labels may not be known yet, so a target takes a zero
// word of the same size.
bool Script_Assembler::Operand_Bytes(const Asm_Line &l, Operand kind, const std::string &w, uint32_t next, bool emit)
{
    int64_t v = 0;
    switch (kind) {
    case OPD_TARGET: {
        auto it = labels.find(w);
        if (emit && it == labels.end())
            return Fail(l, "no label " + w);
        // Jumps are stored relative to the end of their instruction: a target at 40 from an
        // instruction ending at 64 is -24, kept as a two's complement word.
        Word(emit ? static_cast<uint32_t>(int64_t(it->second) - next) : 0);
        return true;
    }
    case OPD_ADJUST:
    case OPD_WORD:
    case OPD_FUNC:
    case OPD_NATIVE:
        if (!Asm_Number(w, v))
            return Fail(l, "not a number: " + w);
        Word(static_cast<uint32_t>(v));
        return true;
    case OPD_FLAGS: {
        uint32_t flags = 0;
        // The = form sets the byte as a whole, for bits that have no letter in the aN[m][c] form.
        if (w.size() > 3 && w[0] == '=' && Asm_Number(w.substr(1), v)) {
            flags = static_cast<uint32_t>(v);
        } else {
            size_t i = 1;
            if (w.empty() || w[0] != 'a')
                return Fail(l, "a result is aN[m][c], not " + w);
            while (i < w.size() && isdigit(static_cast<unsigned char>(w[i])))
                flags = flags * 10 + static_cast<uint32_t>(w[i++] - '0');
            // i is still 1 when no digit followed the letter.
            if (i == 1 || flags > 15)
                return Fail(l, "a result is aN[m][c], not " + w);
            for (; i < w.size(); ++i) {
                if (w[i] == 'm')
                    flags |= FLAGS_TO_MEMBER;
                else if (w[i] == 'c')
                    flags |= FLAGS_CONST_LEFT;
                else
                    return Fail(l, "a result is aN[m][c], not " + w);
            }
        }
        code.push_back(static_cast<uint8_t>(flags));
        return true;
    }
    case OPD_MEMBER: return Member(l, w);
    default: return Constant(l, w);
    }
}

// A value operand is a member when it starts with a storage letter and a
// digit; otherwise a constant.
bool Asm_Is_Member(const std::string &w)
{
    return w.size() > 1 && strchr(STORE_LETTER, w[0]) && isdigit(static_cast<unsigned char>(w[1]));
}

// Writes the instruction word, then the operands. The flavour says how value operands are stored,
// 0 as constants and 1 as members; bit 0 and bit 1 of info.flavours say which of the two the
// opcode allows.
bool Script_Assembler::Instruction(const Asm_Line &l, bool emit)
{
    const std::vector<std::string> &w = l.words;
    uint32_t op = 0;
    while (op < OP_LAST && w[0] != OPCODES[op].name)
        ++op;
    if (op == OP_LAST)
        return Fail(l, "unknown opcode " + w[0]);
    const Opcode_Info &info = OPCODES[op];
    size_t count = 0;
    // A mask of 2 allows members only, so the flavour starts at 1 even when no operand asks for
    // it. With a mask of 1, a member operand sets flavour 1, and 1 & 2 is 0, which leads to the
    // refusal below.
    uint32_t flavour = info.flavours == 2 ? 1 : 0;
    while (count < 4 && info.operands[count] != OPD_END)
        ++count;
    if (w.size() != count + 1)
        return Fail(l, w[0] + " takes " + std::to_string(count) + " operands");
    for (size_t i = 0; i < count; ++i)
        if (info.operands[i] == OPD_VALUE && Asm_Is_Member(w[i + 1]))
            flavour = 1;
    if (!(info.flavours & (1u << flavour)))
        return Fail(l, w[0] + " cannot be written");
    const size_t start = code.size();
    Word(Instruction_Word(op, flavour));
    // Instruction size first (targets are relative to the end).
    std::vector<uint8_t> saved;
    // The first round only measures: saved then holds the whole instruction and its size gives
    // next for the second round, the only one that looks up labels. The resize drops the operands
    // of the round before but keeps the instruction word.
    for (int pass = 0; pass < 2; ++pass) {
        code.resize(start + 4);
        const uint32_t next = static_cast<uint32_t>(start + saved.size());
        for (size_t i = 0; i < count; ++i) {
            Operand kind = info.operands[i];
            // One flavour covers the whole instruction, so a constant standing beside a member is
            // parsed as a member and refused.
            if (kind == OPD_VALUE)
                kind = flavour ? OPD_MEMBER : OPD_CONST;
            if (!Operand_Bytes(l, kind, w[i + 1], next, emit && pass == 1))
                return false;
        }
        saved.assign(code.begin() + long(start), code.end());
    }
    return true;
}

// out is written only at the very end, so a failed run leaves the caller's buffer as it was and
// sets err.
bool Script_Assembler::Run(const std::string &text, std::vector<uint8_t> &out, std::string &err)
{
    std::vector<Asm_Line> lines, codeLines;
    size_t from = 0;
    // The <= lets a last line without a newline through, and an empty text as one blank line; from
    // then becomes size + 1 and the loop ends.
    for (int number = 1; from <= text.size(); ++number) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        Asm_Line l{number, {}};
        if (!Asm_Split(text.substr(from, end - from), l.words)) {
            err = "line " + std::to_string(number) + ": a quoted text is not closed";
            return false;
        }
        if (!l.words.empty())
            lines.push_back(l);
        from = end + 1;
    }
    bool inCode = false;
    for (const Asm_Line &l : lines) {
        // The lone word code is used up here. From then on each line is taken as a label or an
        // instruction, and directives are no longer recognised.
        if (!inCode && l.words[0] == "code" && l.words.size() == 1)
            inCode = true;
        else if (!inCode && !Directive(l)) {
            err = error;
            return false;
        } else if (inCode)
            codeLines.push_back(l);
    }
    // Pass 1 places the labels; pass 2 writes the code.
    for (int pass = 0; pass < 2; ++pass) {
        // Instructions have the same length in both passes, so the offsets noted from code.size()
        // in the first still hold in the second.
        code.clear();
        for (const Asm_Line &l : codeLines) {
            const std::string &w = l.words[0];
            if (w.size() > 1 && w.back() == ':' && l.words.size() == 1) {
                // Only the first pass adds labels. In the second they are all in the map already,
                // and emplace would report each one as a duplicate.
                if (pass == 0 && !labels.emplace(w.substr(0, w.size() - 1), uint32_t(code.size())).second) {
                    err = "line " + std::to_string(l.number) + ": label " + w + " given twice";
                    return false;
                }
                continue;
            }
            if (!Instruction(l, pass == 1)) {
                err = error;
                return false;
            }
        }
    }
    // Must come after the passes, when the labels are complete, and before place copies the tables
    // into the body. No line number was kept with these entries, so the message has none.
    for (auto &t : tableLabels) {
        auto it = labels.find(t.second.second);
        if (it == labels.end()) {
            err = "no label " + t.second.second;
            return false;
        }
        Put_U32(t.first->data() + t.second.first, it->second);
    }
    std::vector<uint8_t> body = code;
    // Appends a table and notes its count and body offset in the header. With 40 bytes of code and
    // two states of three words, the states start at 40 and the functions at 64. An empty table
    // still gets the current offset, with count 0.
    auto place = [&](const std::vector<uint8_t> &table, uint32_t recordSize, int countWord, int offsetWord) {
        header[countWord] = static_cast<uint32_t>(table.size() / recordSize);
        header[offsetWord] = static_cast<uint32_t>(body.size());
        body.insert(body.end(), table.begin(), table.end());
    };
    header[HDR_CODE_SIZE] = static_cast<uint32_t>(code.size());
    place(states, STATE_RECORD_SIZE, HDR_STATE_COUNT, HDR_STATE_OFFSET);
    place(functions, FUNC_RECORD_SIZE, HDR_FUNC_COUNT, HDR_FUNC_OFFSET);
    place(exports, EXPORT_RECORD_SIZE, HDR_EXPORT_COUNT, HDR_EXPORT_OFFSET);
    place(statics, STATICVAR_RECORD_SIZE, HDR_STATICVAR_COUNT, HDR_STATICVAR_OFFSET);
    place(imports, IMPORT_RECORD_SIZE, HDR_IMPORT_COUNT, HDR_IMPORT_OFFSET);
    place(types, TYPE_RECORD_SIZE, HDR_TYPE_COUNT, HDR_TYPE_OFFSET);
    header[HDR_STRING_COUNT] = static_cast<uint32_t>(strings.size());
    header[HDR_STRING_OFFSET] = static_cast<uint32_t>(body.size());
    for (const std::string &s : strings) {
        // The text abc becomes the bytes 4, a, b, c, 0.
        body.push_back(static_cast<uint8_t>(s.size() + 1));
        body.insert(body.end(), s.begin(), s.end());
        body.push_back(0);
    }
    header[HDR_BODY_SIZE] = static_cast<uint32_t>(body.size());
    out.assign(HEADER_SIZE, 0);
    for (uint32_t i = 0; i < HEADER_WORDS; ++i)
        Put_U32(&out[4 * i], header[i]);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

// ---- disassembling ----------------------------------------------------------

std::string Dis_Quote(const char *text)
{
    std::string q = "\"";
    for (const char *c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '"' || *c == '\\')
            q += std::string("\\") + *c;
        else if (*c == '\n')
            q += "\\n";
        else if (u < 32 || u >= 127) {
            char hex[8];
            // Two digits every time, as Asm_Unquote expects, so a digit that follows in the text
            // is not taken for part of the escape.
            snprintf(hex, sizeof hex, "\\x%02x", u);
            q += hex;
        } else
            q += *c;
    }
    return q + "\"";
}

// Nine significant digits are enough to bring a finite float back, and the text is parsed again
// and compared bit for bit to be sure. Otherwise exact is false and the text is the raw pattern,
// so the caller must pick the bits keyword: 0x3f800000 gives 1, while infinity stays 0x7f800000.
std::string Dis_Float(uint32_t bits, bool &exact)
{
    float f;
    memcpy(&f, &bits, 4);
    char text[32];
    snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    uint8_t back[4];
    Put_F32(back, strtof(text, nullptr));
    exact = std::isfinite(f) && Get_U32(back) == bits;
    if (!exact)
        snprintf(text, sizeof text, "0x%08x", bits);
    return text;
}

struct Script_Printer {
    // h and body point into the caller's bytes, which must outlive the printer.
    const uint8_t *h;
    const uint8_t *body;
    std::vector<std::string> strings;
    std::map<uint32_t, std::string> labels;
    std::string out;

    uint32_t H(int i) const { return Get_U32(h + 4 * i); }
    // A text leads the assembler to the first equal string, so a later duplicate has to be printed
    // by number: with the strings a, b, a, number 2 gives #2. n must be below the string count.
    std::string Name(uint32_t n) const
    {
        for (uint32_t i = 0; i < n; ++i)
            if (strings[i] == strings[n])
                return "#" + std::to_string(n);
        return Dis_Quote(strings[n].c_str());
    }
    // Names the offset on first use and remembers it. The map thus also records which offsets were
    // referred to, and must be filled before the code is printed.
    std::string Label(uint32_t at)
    {
        auto it = labels.find(at);
        if (it != labels.end())
            return it->second;
        return labels[at] = "L" + std::to_string(at);
    }
    void Line(const std::string &s) { out += s + "\n"; }
    std::string Operand_Text(const Script_Operand &o);
};

std::string Script_Printer::Operand_Text(const Script_Operand &o)
{
    char text[64];
    switch (o.kind) {
    case OPD_TARGET: return Label(o.word);   // made absolute by the caller
    case OPD_ADJUST: return std::to_string(int32_t(o.word));
    case OPD_WORD:
    case OPD_FUNC:
    case OPD_NATIVE: return std::to_string(o.word);
    case OPD_FLAGS: {
        if (o.flags & 0xc0) {
            snprintf(text, sizeof text, "=0x%02x", o.flags);
            return text;
        }
        std::string f = "a" + std::to_string(o.flags & FLAGS_ACC_MASK);
        if (o.flags & FLAGS_TO_MEMBER)
            f += "m";
        if (o.flags & FLAGS_CONST_LEFT)
            f += "c";
        return f;
    }
    case OPD_MEMBER: {
        // Types beyond the base ones are printed as numbers, which Type_Number reads back.
        const uint32_t t = Member_Type(o.word);
        snprintf(text, sizeof text, "%c%u+%u:", STORE_LETTER[Member_Store(o.word)], Member_Index(o.word),
                 Member_Offset(o.word2));
        return text + (t < BASE_USER_TYPE ? std::string(BASE_TYPE_NAME[t]) : std::to_string(t));
    }
    default: {
        // o.at is where the constant's type word lies; the value starts 4 bytes further on.
        const uint8_t *v = body + o.at + 4;
        bool exact = true;
        switch (o.word) {
        case TYPE_INT: return "int:" + std::to_string(int32_t(Get_U32(v)));
        case TYPE_FLOAT: {
            const std::string f = Dis_Float(Get_U32(v), exact);
            return (exact ? "float:" : "floatbits:") + f;
        }
        case TYPE_VECTOR: {
            std::string parts[3];
            bool all = true;
            for (int i = 0; i < 3; ++i) {
                parts[i] = Dis_Float(Get_U32(v + 4 * i), exact);
                all = all && exact;
            }
            // One keyword covers all three components, so a single inexact one turns them all into
            // bits: 1, infinity, 2 prints as vectorbits:0x3f800000,0x7f800000,0x40000000.
            if (!all)
                for (int i = 0; i < 3; ++i) {
                    snprintf(text, sizeof text, "0x%08x", Get_U32(v + 4 * i));
                    parts[i] = text;
                }
            return (all ? "vector:" : "vectorbits:") + parts[0] + "," + parts[1] + "," + parts[2];
        }
        case TYPE_STRING: return "string:" + Name(Get_U32(v));
        default: snprintf(text, sizeof text, "opaque:0x%x", Get_U32(v)); return text;
        }
    }
    }
}

}  // namespace

bool Script_Assemble(const std::string &text, std::vector<uint8_t> &out, std::string &error)
{
    Script_Assembler assembler;
    return assembler.Run(text, out, error);
}

bool Script_Disassemble(const uint8_t *file, size_t size, std::string &out, std::string &error)
{
    {
        // The loader's own checks, on a project of the disassembler's own.
        Base_Project_Class project;
        const char *why = nullptr;
        Script_Image *image = Script_Check_And_Load(project, file, size, why);
        if (!image) {
            error = why;
            return false;
        }
        // Only the verdict was wanted, since printing works from the file's bytes. The image is
        // released while the project it was loaded into still exists; the block ends right after.
        image->Release();
    }
    Script_Printer p{file, file + HEADER_SIZE, {}, {}, {}};
    const uint32_t codeSize = p.H(HDR_CODE_SIZE);
    uint32_t at = p.H(HDR_STRING_OFFSET);
    // The length byte counts the text and its NUL but not itself, so a length of 4 moves at on by
    // 5.
    for (uint32_t i = 0; i < p.H(HDR_STRING_COUNT); ++i) {
        p.strings.emplace_back(reinterpret_cast<const char *>(p.body + at + 1));
        at += p.body[at] + 1u;
    }
    char line[160];
    snprintf(line, sizeof line, "header0 0x%08x", p.H(HDR_WORD0));
    p.Line(line);
    for (int w : {1, 4, 21, 22, 23, 24})
        if (p.H(w)) {
            snprintf(line, sizeof line, "word %d 0x%08x", w, p.H(w));
            p.Line(line);
        }
    p.Line("global " + std::to_string(p.H(HDR_GLOBAL_SIZE)));
    p.Line("static " + std::to_string(p.H(HDR_STATIC_SIZE)));
    // All strings come before the records that name them. Read back, each takes its old number,
    // and the names that follow find it instead of appending a new string.
    for (const std::string &s : p.strings)
        p.Line("string " + Dis_Quote(s.c_str()));
    auto record = [&](int offsetWord, uint32_t size, uint32_t i) { return p.body + p.H(offsetWord) + i * size; };
    for (uint32_t i = 0; i < p.H(HDR_TYPE_COUNT); ++i) {
        const uint8_t *r = record(HDR_TYPE_OFFSET, TYPE_RECORD_SIZE, i);
        p.Line("type " + p.Name(Get_U32(r)) + " " + std::to_string(Get_U32(r + 4)) + " " +
               std::to_string(Get_U32(r + 8)));
    }
    for (uint32_t i = 0; i < p.H(HDR_IMPORT_COUNT); ++i)
        p.Line("import " + p.Name(Get_U32(record(HDR_IMPORT_OFFSET, IMPORT_RECORD_SIZE, i))));
    for (uint32_t i = 0; i < p.H(HDR_EXPORT_COUNT); ++i) {
        const uint8_t *r = record(HDR_EXPORT_OFFSET, EXPORT_RECORD_SIZE, i);
        p.Line("export " + p.Name(Get_U32(r)) + " " + std::to_string(Get_U32(r + 4)) + " tag " +
               std::to_string(Get_U16(r + 8)));
    }
    for (uint32_t i = 0; i < p.H(HDR_STATICVAR_COUNT); ++i) {
        const uint8_t *r = record(HDR_STATICVAR_OFFSET, STATICVAR_RECORD_SIZE, i);
        p.Line("staticvar " + p.Name(Get_U32(r)) + " " + std::to_string(Get_U32(r + 4)));
    }
    for (uint32_t i = 0; i < p.H(HDR_FUNC_COUNT); ++i) {
        const uint8_t *r = record(HDR_FUNC_OFFSET, FUNC_RECORD_SIZE, i);
        std::string f = "function " + p.Name(Get_U32(r)) + " " + std::to_string(r[11]);
        // Asking for the label here also records the function's entry, so that the code listing
        // below can mark it.
        if (r[8])
            f += " defined " + p.Label(Get_U32(r + 4));
        else if (r[9])
            f += " import";
        p.Line(f);
    }
    for (uint32_t i = 0; i < p.H(HDR_STATE_COUNT); ++i) {
        const uint8_t *r = record(HDR_STATE_OFFSET, STATE_RECORD_SIZE, i);
        snprintf(line, sizeof line, " flags 0x%02x byte0 %u", r[1], r[0]);
        p.Line("state " + std::to_string(Get_U16(r + 2)) + " " + p.Label(Get_U32(r + 4)) + line);
    }
    p.Line("code");
    // The text is collected before any of it is printed: a backward jump names an offset already
    // passed, and its label is known only once the jump has been decoded.
    std::vector<std::pair<uint32_t, std::string>> code;
    Script_Instruction ins;
    // The length of each instruction gives the start of the next. Nothing is tested here because
    // the loader's checks have already accepted the code.
    for (uint32_t pc = 0; pc < codeSize; pc += ins.length) {
        Script_Decode(p.body, codeSize, pc, ins);
        std::string text = std::string("    ") + OPCODES[ins.opcode].name;
        for (int i = 0; i < ins.count; ++i) {
            Script_Operand o = ins.operands[i];
            // Turns the relative jump into the body offset that Operand_Text expects: at pc 48
            // with length 16, a word of -24 gives 40 and prints as L40. The operand is a copy, so
            // ins stays as decoded.
            if (o.kind == OPD_TARGET)
                o.word = static_cast<uint32_t>(int64_t(pc) + ins.length + int32_t(o.word));
            text += " " + p.Operand_Text(o);
        }
        code.emplace_back(pc, text);
    }
    for (const auto &c : code) {
        if (p.labels.count(c.first))
            p.Line(p.labels[c.first] + ":");
        p.Line(c.second);
    }
    out = p.out;
    return true;
}
