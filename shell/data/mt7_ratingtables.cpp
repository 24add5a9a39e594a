// Multiplier, rating and description tables.
#include "shell/data/mt7_ruletable_io.h"

// ---------------------------------------------------------------------------
// Multipliers

typedef mt7_MultiplierTable::MULTIPLIER_TOKEN MLT;
// The null entry carries token 0, the value on which the loops in Parse stop.
const Lexical_Token_Table<MLT> mt7_MultiplierTable::scm_MultiplierToken[] = {
    {"}", MLT(1)}, {"{", MLT(2)}, {"lower", MLT(3)}, {"upper", MLT(4)}, {",", MLT(5)}, {nullptr, MLT(0)},
};

namespace {
// A rating spans far fewer values; wider bounds are bad data.
constexpr int64_t kMaxMultiplierSpan = 4096;
// The bounds must differ, so a table for a single value is refused. The subtraction is done in 64
// bits because far-apart bounds, such as -2000000000 and 2000000000, would overflow 32. The widest
// span let through is 4095, which makes 4096 slots with both ends counted.
bool sane_bounds(int32_t lower, int32_t upper)
{
    return lower < upper && static_cast<int64_t>(upper) - lower < kMaxMultiplierSpan;
}
} // namespace

// Values fill the slots upward from low, and those that would land past high are dropped: with low
// 2, high 4 and five values, the first three go to 2, 3 and 4. With too few values, the remaining
// slots keep what Init gave them.
void mt7_MultiplierTable::Set(int low, int high, const std::vector<float> &values)
{
    lower = low;
    upper = high;
    m_values.Init(low, high);
    for (size_t i = 0; i < values.size() && low + static_cast<int>(i) <= high; ++i)
        m_values[low + static_cast<int>(i)] = values[i];
}

// A null buffer gives RULE_NO_DATA and an unknown envelope tag gives RULE_BAD_DATA, both before
// the table is touched.
int mt7_MultiplierTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_MultiplierTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// Both bounds have to be read before the "{", because the block's storage is sized from them. An
// error code stays in result even if a later block loads.
int mt7_MultiplierTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<MLT> lexer(scm_MultiplierToken);
    bool haveLower = false, haveUpper = false;
    int result = RULE_OK;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token == 3)
            haveLower = mt7_LineInt(&cursor, &lower) || haveLower;
        else if (token == 4)
            haveUpper = mt7_LineInt(&cursor, &upper) || haveUpper;
        else if (token == 2) {
            // After a refusal the outer loop runs on through the block's contents, where commas
            // and "}" match no branch, so its numbers are not stored.
            if (!haveLower || !haveUpper) {
                result = 2;
                continue;
            }
            // A table whose lower bound is not below its upper one cannot
            // hold its values: it is refused and stays empty.
            if (!sane_bounds(lower, upper)) {
                result = RULE_BAD_DATA;
                continue;
            }
            m_values.Init(lower, upper);
            int index = lower;
            float value = 0;
            if (mt7_InlineFloat(&cursor, &value))
                m_values[index] = value;
            // The commas, not the numbers, move the index. With lower 2 and upper 4, "{ 1.0, , 3.0
            // }" sets slot 2 to 1.0, leaves slot 3 as Init made it and sets slot 4 to 3.0. Once
            // the index is at upper, further commas store nothing.
            for (int t; (t = lexer.Get_Token(&cursor)) != 0 && t != 1;) {
                if (t == 5 && index < upper) {
                    ++index;
                    if (mt7_InlineFloat(&cursor, &value))
                        m_values[index] = value;
                }
            }
        }
    }
    return result;
}

int mt7_MultiplierTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    int32_t low = 0, high = 0;
    in.Read_I32(low);
    in.Read_I32(high);
    // The bounds are tested before the size is worked out from them, which keeps high - low + 1
    // positive and small. Bounds 2 and 4 need three floats, so 12 bytes must be left. Members
    // change only after this line, so a refused record leaves the previous table in place.
    if (in.Failed() || !sane_bounds(low, high) || in.Left() < static_cast<size_t>(high - low + 1) * 4)
        return RULE_BAD_DATA;
    lower = low;
    upper = high;
    m_values.Init(low, high);
    for (int i = low; i <= high; ++i)
        in.Read_F32(m_values[i]);
    // Extra bytes after the values are reported as 3, but the table has been loaded by then.
    return in.Left() == 0 ? RULE_OK : 3;
}

int mt7_MultiplierTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.I32(lower);
    out.I32(upper);
    // A table with no values writes just its two bounds.
    if (m_values.GetCount())
        for (int i = lower; i <= upper; ++i)
            out.F32(m_values[i]);
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// ---------------------------------------------------------------------------
// Rating ranges

typedef mt7_SimpleRatingTable::RATING_TOKEN RTT;
const Lexical_Token_Table<RTT> mt7_SimpleRatingTable::scm_SimpleRatingToken[] = {
    {"lower", RTT(1)}, {"upper", RTT(2)}, {nullptr, RTT(0)},
};

int mt7_SimpleRatingTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_SimpleRatingTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// The two keywords may come in either order, and equal bounds are accepted here, unlike in the
// multiplier table. The "|| haveLower" form keeps an earlier success when a repeated keyword has
// no number after it.
int mt7_SimpleRatingTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<RTT> lexer(scm_SimpleRatingToken);
    bool haveLower = false, haveUpper = false;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token == 1)
            haveLower = mt7_InlineInt(&cursor, &m_minimum) || haveLower;
        else if (token == 2)
            haveUpper = mt7_InlineInt(&cursor, &m_maximum) || haveUpper;
    }
    return (haveLower && haveUpper && m_minimum <= m_maximum) ? RULE_OK : RULE_BAD_DATA;
}

// A record is exactly two 32-bit words. A shorter one leaves both members alone, a longer one
// still fills them from its first 8 bytes, and both return 3.
int mt7_SimpleRatingTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    if (in.Left() >= 8) {
        in.Read_I32(m_minimum);
        in.Read_I32(m_maximum);
    }
    return len == 8 ? RULE_OK : 3;
}

int mt7_SimpleRatingTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.I32(m_minimum);
    out.I32(m_maximum);
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// ---------------------------------------------------------------------------
// Descriptions

typedef mt7_DescTable::DESC_TOKEN DST;
const Lexical_Token_Table<DST> mt7_DescTable::scm_DescToken[] = {
    {"{", DST(2)}, {"}", DST(1)}, {nullptr, DST(0)},
};

namespace {
// Limits what a count in the text can make Parse allocate; ReadBinary limits its count by the
// bytes left instead.
constexpr int32_t kMaxDescEntries = 1024;
}

int mt7_DescTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_DescTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// The text starts with the entry count, followed by one block per entry: a number, then its
// strings. The count fixes the table's size: with a count of 3 and two blocks, the third entry
// stays default, and a fourth block would be dropped.
int mt7_DescTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    int32_t count = 0;
    if (!mt7_InlineInt(&cursor, &count) || count < 1 || count > kMaxDescEntries)
        return RULE_BAD_DATA;
    m_entries.assign(static_cast<size_t>(count), desc());
    Lexical_Class<DST> lexer(scm_DescToken);
    char value[1024];
    size_t next = 0;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token != 2)
            continue;
        desc entry;
        mt7_InlineInt(&cursor, &entry.value);
        for (std::string &t : entry.texts) {
            lexer.Get_String(&cursor, value, sizeof value);
            t = value;
        }
        if (next < m_entries.size())
            m_entries[next++] = entry;
    }
    return RULE_OK;
}

int mt7_DescTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    uint32_t count = 0;
    // Each entry takes at least 16 bytes.
    if (!in.Read_U32(count) || count > in.Left() / 16)
        return RULE_BAD_DATA;
    // Entries are built aside and assigned only after every read has succeeded, so a damaged
    // record does not disturb the table. A count of 0 is valid here and empties the table, while
    // Parse requires at least 1.
    std::vector<desc> entries(count);
    for (desc &entry : entries) {
        in.Read_I32(entry.value);
        for (std::string &t : entry.texts)
            mt7_GetString(in, t);
    }
    if (in.Failed())
        return RULE_BAD_DATA;
    m_entries = entries;
    return in.Left() == 0 ? RULE_OK : 3;
}

int mt7_DescTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.U32(static_cast<uint32_t>(m_entries.size()));
    for (const desc &entry : m_entries) {
        out.I32(entry.value);
        for (const std::string &t : entry.texts)
            mt7_PutString(out, t);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// The first entry wins when a value occurs twice, and null means no match. The pointer leads into
// m_entries, so it must not be kept across a later Parse or successful ReadBinary, which replace
// the entries.
mt7_DescTable::desc *mt7_DescTable::GetDesc(int value)
{
    for (desc &entry : m_entries)
        if (entry.value == value)
            return &entry;
    return nullptr;
}
