// The rule-table plumbing and the two movement tables.
#include "shell/data/mt7_ruletable_io.h"

#include "common/core/memreader.h"
#include "host/mt7_log.h"

// Scans numbers out of rule text, and loads, stores and looks up two tables kept per movement
// system: size bands with the movement points each allows, and lower and upper scores. Read and
// Write go through the envelope templates, which pick the text or binary form and call back into
// the table. In text, an outer loop finds a system's keyword and passes its cursor to a block
// reader, which moves it past the closing brace so that the loop can go on. The binary form names
// no systems, so reader and writer depend on the same fixed order.
const char *const MT7_RULE_ASSET_TYPE = "TXT";

bool mt7_LineInt(char **cursor, int32_t *out)
{
    // With "%i" the prefix decides the base: "0x10" gives 16 and "010" gives 8, so padding a
    // decimal with zeros changes its value.
    int value = 0;
    if (cfscanf(cursor, "%i", &value) != 1)
        return false;
    *out = value;
    return true;
}

// Digits are taken as hexadecimal with or without a 0x prefix, so "10" gives 16.
bool mt7_LineHex(char **cursor, uint32_t *out)
{
    unsigned int value = 0;
    if (cfscanf(cursor, "%X", &value) != 1)
        return false;
    *out = value;
    return true;
}

bool mt7_InlineInt(char **cursor, int32_t *out)
{
    // "%n" stores how many characters were used, leading blanks included, and does not add to
    // sscanf's result, hence the test against 1. For "  42," used is 4 and the cursor stops at the
    // comma. The text must end in a null character, and a failed scan leaves the cursor where it
    // was.
    int value = 0, used = 0;
    if (sscanf(*cursor, "%i%n", &value, &used) != 1)
        return false;
    *out = value;
    *cursor += used;
    return true;
}

// Works as mt7_InlineInt does. Stopping right after the number matters to the multiplier table,
// whose parser needs the following comma as a token.
bool mt7_InlineFloat(char **cursor, float *out)
{
    float value = 0;
    int used = 0;
    if (sscanf(*cursor, "%f%n", &value, &used) != 1)
        return false;
    *out = value;
    *cursor += used;
    return true;
}

// ---------------------------------------------------------------------------
// Maximum movement points

typedef mt7_MaximumSpeedTable::MAXIMUM_SPEED_TOKEN MST;
// Tokens 3 to 7 must stay in the order of the movement systems, since Parse subtracts 3 to get the
// system: "Hover" is 5 and becomes system 2. ParseArray likewise relies on the three band fields
// being 9 to 11.
const Lexical_Token_Table<MST> mt7_MaximumSpeedTable::scm_MaximumSpeedToken[] = {
    {"}", MST(1)},         {"{", MST(2)},          {"Walker", MST(3)},     {"Ground", MST(4)},
    {"Hover", MST(5)},     {"Naval", MST(6)},      {"Submarine", MST(7)},  {"entry_count", MST(8)},
    {"lower_size", MST(9)}, {"upper_size", MST(10)}, {"maximum_mp", MST(11)}, {nullptr, MST(0)},
};

int mt7_MaximumSpeedTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_MaximumSpeedTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

int mt7_MaximumSpeedTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<MST> lexer(scm_MaximumSpeedToken);
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token >= 3 && token <= 7) {
            // ParseArray takes a "{" as the start of a band, so the outer one has to be consumed
            // first.
            lexer.Get_Token(&cursor);  // the block's "{"
            ParseArray(&cursor, len, MT_VEHICLE_MOVEMENT_SYSTEM(token - 3));
        }
    }
    return RULE_OK;
}

// entry_count has to precede the bands, because it sizes the list and restarts the counter. With a
// count of 2, a third band is read but not stored. The system is marked present even if it ends up
// with no bands.
int mt7_MaximumSpeedTable::ParseArray(char **cursor, unsigned int, MT_VEHICLE_MOVEMENT_SYSTEM system)
{
    Lexical_Class<MST> lexer(scm_MaximumSpeedToken);
    std::vector<Size_to_MP> &bands = m_bands[system];
    bands.clear();
    m_has[system] = true;
    int counter = 0, count = 0;
    for (int token; (token = lexer.Get_Token(cursor)) != 0 && token != 1;) {
        if (token == 8) {
            int32_t n = 0;
            mt7_LineInt(cursor, &n);
            // A count beyond what any table needs is bad data: no bands.
            count = (n > 0 && n <= 1024) ? n : 0;
            bands.assign(static_cast<size_t>(count), Size_to_MP());
            counter = 0;
        } else if (token == 2) {
            for (int t; (t = lexer.Get_Token(cursor)) != 0 && t != 1;) {
                if (t < 9 || t > 11)
                    continue;
                int32_t value = 0;
                // The line is read before the counter is tested, so the cursor also gets past the
                // numbers of a surplus band.
                const bool scanned = mt7_LineInt(cursor, &value);
                if (!scanned || counter >= count)
                    continue;
                Size_to_MP &band = bands[static_cast<size_t>(counter)];
                (t == 9 ? band.lower_size : t == 10 ? band.upper_size : band.maximum_mp) = value;
            }
            ++counter;
        }
    }
    return RULE_OK;
}

// Each system is a count followed by that many bands; a count of 3 needs 36 bytes. A count that is
// 0 or cannot be read leaves the system as it was. Systems are stored one by one, so a refusal at
// a later one keeps those already read.
int mt7_MaximumSpeedTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (int s = 0; s < MS_COUNT; ++s) {
        uint32_t n = 0;
        if (!in.Read_U32(n) || n == 0)
            continue;
        // Three words a band: a count the bytes left cannot hold is a
        // damaged table, refused before anything is sized from it.
        if (!in.Has(n, 12)) {
            mt7_log(MT7_LOG_ERROR, "maximum speed table: %u bands do not fit in the record", n);
            return 2;
        }
        std::vector<Size_to_MP> bands(n);
        for (size_t i = 0; i < n; ++i) {
            in.Read_I32(bands[i].lower_size);
            in.Read_I32(bands[i].upper_size);
            in.Read_I32(bands[i].maximum_mp);
        }
        m_bands[s] = bands;
        m_has[s] = true;
    }
    return in.Left() == 0 ? RULE_OK : 2;
}

int mt7_MaximumSpeedTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (int s = 0; s < MS_COUNT; ++s) {
        // The count must match the bands written after it, which holds because the code that fills
        // m_bands also sets m_has. A system with two bands takes 4 + 24 = 28 bytes. One that is
        // present but empty writes 0, just like an absent one.
        out.U32(m_has[s] ? static_cast<uint32_t>(m_bands[s].size()) : 0);
        for (const Size_to_MP &band : m_bands[s]) {
            out.I32(band.lower_size);
            out.I32(band.upper_size);
            out.I32(band.maximum_mp);
        }
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// Both ends of a band are inclusive and the first match wins: with bands 1-5 giving 6 and 5-9
// giving 4, size 5 gives 6. The result is 0 for an invalid or absent system as well as for a size
// outside its bands.
int mt7_MaximumSpeedTable::GetMaxMP(MT_VEHICLE_MOVEMENT_SYSTEM system, int size) const
{
    if (system < 0 || system >= MS_COUNT || !m_has[system])
        return 0;
    for (const Size_to_MP &band : m_bands[system]) {
        if (band.lower_size <= size && size <= band.upper_size)
            return band.maximum_mp;
    }
    return 0;
}

// Null means the system is absent, whereas a present system without bands gives an empty list. The
// pointer is to the table's own list, so later loads show through it.
const std::vector<mt7_MaximumSpeedTable::Size_to_MP> *mt7_MaximumSpeedTable::Bands(int system) const
{
    return (system >= 0 && system < MS_COUNT && m_has[system]) ? &m_bands[system] : nullptr;
}

// An empty list still marks the system present; a system out of range is ignored.
void mt7_MaximumSpeedTable::SetBands(int system, const std::vector<Size_to_MP> &bands)
{
    if (system < 0 || system >= MS_COUNT)
        return;
    m_bands[system] = bands;
    m_has[system] = true;
}

// ---------------------------------------------------------------------------
// Maneuver score ranges

typedef mt7_ManeuverScoreTable::MANEUVER_SCORE_TOKEN MNT;
const Lexical_Token_Table<MNT> mt7_ManeuverScoreTable::scm_ManeuverScoreToken[] = {
    {"}", MNT(1)},     {"{", MNT(2)},     {"Walker", MNT(3)}, {"Ground", MNT(4)},    {"Hover", MNT(5)},
    {"Naval", MNT(6)}, {"Submarine", MNT(7)}, {"lower", MNT(8)}, {"upper", MNT(9)}, {nullptr, MNT(0)},
};

int mt7_ManeuverScoreTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_ManeuverScoreTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// The block's "{" is not consumed here as it is for the speed table, because ParseBlock has no use
// for token 2 and passes over it.
int mt7_ManeuverScoreTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<MNT> lexer(scm_ManeuverScoreToken);
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token >= 3 && token <= 7)
            ParseBlock(&cursor, len, MT_VEHICLE_MOVEMENT_SYSTEM(token - 3));
    }
    return RULE_OK;
}

// Reads up to the first "}". A bound that is missing or does not scan keeps its earlier value.
int mt7_ManeuverScoreTable::ParseBlock(char **cursor, unsigned int, MT_VEHICLE_MOVEMENT_SYSTEM system)
{
    Lexical_Class<MNT> lexer(scm_ManeuverScoreToken);
    for (int token; (token = lexer.Get_Token(cursor)) != 0 && token != 1;) {
        if (token == 8)
            mt7_LineInt(cursor, &m_range[system].lower);
        else if (token == 9)
            mt7_LineInt(cursor, &m_range[system].upper);
    }
    return RULE_OK;
}

int mt7_ManeuverScoreTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (int s = 0; s < MS_COUNT && in.Left() >= 8; ++s) {
        in.Read_I32(m_range[s].lower);
        in.Read_I32(m_range[s].upper);
    }
    // The full record is 40 bytes, five systems of two words each. A shorter one still fills the
    // ranges it holds, so 24 bytes set the first three, but the result is 2.
    return in.Left() == 0 && len == 40 ? RULE_OK : 2;
}

int mt7_ManeuverScoreTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    // No count or presence mark is written, so a system the text never named goes out with
    // whatever range it holds.
    for (const Range &r : m_range) {
        out.I32(r.lower);
        out.I32(r.upper);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}
