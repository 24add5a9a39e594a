// The hard-point tables: the arc of each hard point and its text, per
// vehicle class.
#include "shell/data/mt7_ruletable_io.h"

// ---------------------------------------------------------------------------
// Arcs

typedef mt7_HardPointsDescTable::HP_DESC_TOKEN HDT;
// The numbers matter as well as the names: Parse stores a class's arcs at token - 1, so "Wheeled"
// (7) fills m_arcs[6], and stores an arc as token - 10, so "FF" (10) becomes 0 and "T" (11)
// becomes 1. The null entry closes the table.
const Lexical_Token_Table<HDT> mt7_HardPointsDescTable::scm_HPDescToken[] = {
    {"Gear", HDT(1)},  {"SmallGear", HDT(2)}, {"LargeGear", HDT(3)}, {"Strider", HDT(4)},
    {"Frame", HDT(5)}, {"Mount", HDT(6)},     {"Wheeled", HDT(7)},   {"Hover", HDT(8)},
    {"Vtol", HDT(9)},  {"FF", HDT(10)},       {"T", HDT(11)},        {nullptr, HDT(0)},
};

namespace {
// Limits the count given in the text form; a larger count is dropped to 0, not clipped to 64.
constexpr int32_t kMaxHardPoints = 64;
}

int mt7_HardPointsDescTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_HardPointsDescTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

int mt7_HardPointsDescTable::Parse(char *body, unsigned int len)
{
    // The cursor walks inside this vector, so it has to outlive the whole loop.
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<HDT> lexer(scm_HPDescToken);
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        // Arcs beyond the declared count end up here and are skipped: in "Gear 2 FF T T" the last
        // T belongs to no slot.
        if (token < 1 || token > 9)
            continue;
        std::vector<int32_t> &arcs = m_arcs[token - 1];
        int32_t n = 0;
        if (!mt7_InlineInt(&cursor, &n) || n < 0 || n > kMaxHardPoints)
            n = 0;
        // Replaces the whole list, so when a class occurs twice the later entry wins.
        arcs.assign(static_cast<size_t>(n), ARC_FF);
        // Arcs missing at the end of the text stay "FF".
        for (int32_t i = 0; i < n; ++i) {
            const int t = lexer.Get_Token(&cursor);
            if (t == 0)
                break;
            // A token that is neither arc still uses up its slot, which keeps "FF".
            if (t == 10 || t == 11)
                arcs[static_cast<size_t>(i)] = t - 10;
        }
    }
    return RULE_OK;
}

int mt7_HardPointsDescTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (int c = 0; c < VC_COUNT; ++c) {
        uint32_t n = 0;
        // Checks the count against the bytes left before allocating: with 10 bytes left, at most 2
        // arcs are accepted. It also ensures the reads below have their four bytes each.
        if (!in.Read_U32(n) || n > in.Left() / 4)
            return RULE_BAD_DATA;
        m_arcs[c].assign(n, ARC_FF);
        for (int32_t &arc : m_arcs[c])
            in.Read_I32(arc);
    }
    // Leftover bytes give 2, but by then the arcs have been stored.
    return in.Left() == 0 ? RULE_OK : 2;
}

// Classes carry no tag here, only their position, so an empty class must still write its 0 count
// for ReadBinary to stay in step.
int mt7_HardPointsDescTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (const std::vector<int32_t> &arcs : m_arcs) {
        out.U32(static_cast<uint32_t>(arcs.size()));
        for (int32_t arc : arcs)
            out.I32(arc);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// ---------------------------------------------------------------------------
// Texts

typedef mt7_HpDesc::HP_DESC_TOKEN HPT;
// The classes start at 3, after the two braces, so Parse subtracts 3: "wheel" (9) fills
// m_texts[6].
const Lexical_Token_Table<HPT> mt7_HpDesc::scm_HpDescToken[] = {
    {"}", HPT(1)},     {"{", HPT(2)},     {"gear", HPT(3)},  {"smallgear", HPT(4)}, {"largegear", HPT(5)},
    {"strider", HPT(6)}, {"frame", HPT(7)}, {"mount", HPT(8)}, {"wheel", HPT(9)},    {"hover", HPT(10)},
    {"vtol", HPT(11)}, {nullptr, HPT(0)},
};

int mt7_HpDesc::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, NO_DATA);
}

int mt7_HpDesc::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, NO_DATA);
}

// Two lexers share one cursor: the outer one finds a class, then the entity lexer reads its hard
// points until its token 1 or the end of the text. Hard points that a section doesn't mention keep
// their earlier text.
int mt7_HpDesc::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<HPT> lexer(scm_HpDescToken);
    Lexical_Class<STATE_FILE_TOKEN> entity(Entity_State_File_Keywords);
    char value[64];
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token < 3 || token > 11)
            continue;
        std::string *texts = m_texts[token - 3];
        for (int t; (t = entity.Get_Token(&cursor)) != 0 && t != 1;) {
            if (t < HARD_POINT_FIRST || t > HARD_POINT_LAST)
                continue;
            entity.Get_String(&cursor, value, sizeof value);
            texts[t - HARD_POINT_FIRST] = value;
        }
    }
    return RULE_OK;
}

int mt7_HpDesc::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    uint32_t sections = 0;
    in.Read_U32(sections);
    for (uint32_t s = 0; s < sections && !in.Failed(); ++s) {
        uint32_t cls = 0;
        // A section is read in full before it is copied, so a truncated one leaves the stored
        // texts of its class untouched.
        std::string texts[HARD_POINT_COUNT];
        in.Read_U32(cls);
        for (std::string &t : texts)
            mt7_GetString(in, t);
        if (in.Failed())
            return RULE_BAD_DATA;
        // A section with an unknown class is ignored, but its strings have been consumed, so the
        // next section still lines up.
        if (cls < VC_COUNT)
            for (int i = 0; i < HARD_POINT_COUNT; ++i)
                m_texts[cls][i] = texts[i];
    }
    return in.Failed() ? RULE_BAD_DATA : RULE_OK;
}

// Each section starts with its class index, which ReadBinary uses to place the texts.
int mt7_HpDesc::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.U32(VC_COUNT);
    for (uint32_t c = 0; c < VC_COUNT; ++c) {
        out.U32(c);
        for (const std::string &t : m_texts[c])
            mt7_PutString(out, t);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// Returns null both for arguments out of range and for a hard point without a text. The pointer
// leads into m_texts and lasts only while that string is unchanged.
const char *mt7_HpDesc::GetHpDesc(int cls, int token) const
{
    if (cls < 0 || cls >= VC_COUNT || token < HARD_POINT_FIRST || token > HARD_POINT_LAST)
        return nullptr;
    const std::string &t = m_texts[cls][token - HARD_POINT_FIRST];
    return t.empty() ? nullptr : t.c_str();
}

// The reverse of GetHpDesc, by exact, case-sensitive comparison; if two hard points share a text,
// the lower token is returned.
int mt7_HpDesc::GetHpToken(int cls, const char *text) const
{
    if (!text || cls < 0 || cls >= VC_COUNT)
        return -1;
    for (int i = 0; i < HARD_POINT_COUNT; ++i)
        if (m_texts[cls][i] == text)
            return HARD_POINT_FIRST + i;
    return -1;
}
