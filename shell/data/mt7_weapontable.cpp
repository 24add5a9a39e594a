// The armour, weapon and ammunition-load tables.
#include <algorithm>
#include <cstdlib>

#include "shell/data/mt7_ruletable_io.h"

// ---------------------------------------------------------------------------
// Armour maxima

typedef mt7_ArmorRatingTable::ARMOR_RATING_TOKEN ART;
// Parse subtracts 3 from the tokens 3 to 11 to get a slot in m_maximum, so the vehicle words must
// keep their order and stay contiguous. "Gear" gives slot 0 and "Vtol" slot 8. The null row ends
// the table.
const Lexical_Token_Table<ART> mt7_ArmorRatingTable::scm_ArmorRatingToken[] = {
    {"}", ART(1)},        {"{", ART(2)},     {"Gear", ART(3)},  {"SmallGear", ART(4)},
    {"LargeGear", ART(5)}, {"Strider", ART(6)}, {"Frame", ART(7)}, {"Mount", ART(8)},
    {"Wheeled", ART(9)},  {"Hover", ART(10)}, {"Vtol", ART(11)}, {"max_rating", ART(12)},
    {nullptr, ART(0)},
};

int mt7_ArmorRatingTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_ArmorRatingTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// Fills only the slots whose words occur in the text; the others keep their former values. A
// "Strider" line has token 6 and so sets m_maximum[3].
int mt7_ArmorRatingTable::Parse(char *body, unsigned int len)
{
    // The cursor runs through this local copy, so the vector has to live as long as the loop does.
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<ART> lexer(scm_ArmorRatingToken);
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        // Braces and "max_rating" are known words but carry no slot. Without this test a brace
        // would give the subscript -2 or -1.
        if (token >= 3 && token <= 11)
            mt7_LineInt(&cursor, &m_maximum[token - 3]);
    }
    return RULE_OK;
}

// The body is bare 32-bit numbers with no count. Slots are stored as they are read, so a body of
// the wrong length returns 2 but may already have changed the table.
int mt7_ArmorRatingTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (int c = 0; c < VC_COUNT && in.Left() >= 4; ++c)
        in.Read_I32(m_maximum[c]);
    // The length test is needed as well: a body of 8 bytes fills two slots and leaves nothing
    // over, yet it is too short.
    return in.Left() == 0 && len == 4 * VC_COUNT ? RULE_OK : 2;
}

int mt7_ArmorRatingTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (int32_t m : m_maximum)
        out.I32(m);
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// ---------------------------------------------------------------------------
// Weapon records by code

typedef mt7_WeaponTable::WEAPON_TOKEN WPT;
// Position matters here as well as the token. CodeName takes row 5 + code, while Parse and CodeOf
// subtract WT_FIRST_CODE from the token, so both must run in step. Putting a weapon in the middle
// shifts the codes of the rows after it, and with them the slots of their records.
const Lexical_Token_Table<WPT> mt7_WeaponTable::scm_WeaponToken[] = {
    {"}", WPT(1)},       {"{", WPT(2)},        {"*", WPT(3)},        {";", WPT(4)},
    {"entry_count", WPT(5)},
    {"AAM", WPT(6)},     {"ABM", WPT(7)},      {"AGM", WPT(8)},      {"AGM2", WPT(9)},
    {"APGL", WPT(10)},   {"APM", WPT(11)},     {"ATM", WPT(12)},     {"CS", WPT(13)},
    {"DPG", WPT(14)},    {"FGC", WPT(15)},     {"HAAC", WPT(16)},    {"HAC", WPT(17)},
    {"HAG", WPT(18)},    {"HATM", WPT(19)},    {"HBZK", WPT(20)},    {"HFG", WPT(21)},
    {"HFL", WPT(22)},    {"HFM", WPT(23)},     {"HG", WPT(24)},      {"HGL", WPT(25)},
    {"HGLC", WPT(26)},   {"HGM", WPT(27)},     {"HHG", WPT(28)},     {"HIRP24", WPT(29)},
    {"HIRP48", WPT(30)}, {"HLC", WPT(31)},     {"HMG", WPT(32)},     {"HPA", WPT(33)},
    {"HPLC", WPT(34)},   {"HPZ", WPT(35)},     {"HRF", WPT(36)},     {"HRG", WPT(37)},
    {"HRP24", WPT(38)},  {"HRP48", WPT(39)},   {"HWG", WPT(40)},     {"HWP", WPT(41)},
    {"IRP10", WPT(42)},  {"IRP20", WPT(43)},   {"IRP30", WPT(44)},   {"LAAC", WPT(45)},
    {"LAC", WPT(46)},    {"LAG", WPT(47)},     {"LBZK", WPT(48)},    {"LFG", WPT(49)},
    {"LFL", WPT(50)},    {"LFM", WPT(51)},     {"LGL", WPT(52)},     {"LGM", WPT(53)},
    {"LLC", WPT(54)},    {"LMG", WPT(55)},     {"LPA", WPT(56)},     {"LPLC", WPT(57)},
    {"LPZ", WPT(58)},    {"LRF", WPT(59)},     {"LRG", WPT(60)},     {"LRP16", WPT(61)},
    {"LRP24", WPT(62)},  {"LRP32", WPT(63)},   {"LRP8", WPT(64)},    {"MAAC", WPT(65)},
    {"MAC", WPT(66)},    {"MAG", WPT(67)},     {"MBZK", WPT(68)},    {"MFL", WPT(69)},
    {"MFM", WPT(70)},    {"MPA", WPT(71)},     {"MPZ", WPT(72)},     {"MRF", WPT(73)},
    {"MRG", WPT(74)},    {"MRP18", WPT(75)},   {"MRP36", WPT(76)},   {"MRP9", WPT(77)},
    {"RFB", WPT(78)},    {"SC", WPT(79)},      {"SDG", WPT(80)},     {"SLC", WPT(81)},
    {"VA", WPT(82)},     {"VB", WPT(83)},      {"VHAC", WPT(84)},    {"VHAG", WPT(85)},
    {"VHFG", WPT(86)},   {"VLAC", WPT(87)},    {"VLFG", WPT(88)},    {"VLMG", WPT(89)},
    {"VLRF", WPT(90)},   {"VLRP128", WPT(91)}, {"VLRP32", WPT(92)},  {"VLRP8", WPT(93)},
    {"VR", WPT(94)},     {"VS", WPT(95)},      {nullptr, WPT(0)},
};

const char *mt7_WeaponTable::CodeName(int code)
{
    if (code < 0 || code >= WEAPON_COUNT)
        return nullptr;
    // Skips the four marks and "entry_count" that come before the weapons: code 0 gives "AAM" and
    // code 3 gives "AGM2". The result points into the static table and must not be freed.
    return scm_WeaponToken[5 + code].Keyword;
}

int mt7_WeaponTable::CodeOf(const char *keyword)
{
    const Lexical_Token_Table<WPT> *entry = nullptr;
    // A null keyword is turned away before the lexer sees it. Marks and "entry_count" do match the
    // table, but their tokens lie below the first code, so they give -1 too.
    if (keyword && Lexical_Class<WPT>(scm_WeaponToken).Is_A_Match(keyword, &entry) && entry->Token >= WT_FIRST_CODE)
        return entry->Token - WT_FIRST_CODE;
    return -1;
}

int mt7_WeaponTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_WeaponTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// Each weapon word is followed by four values in fixed order: name, threat, ammunition threat,
// size. The word picks the slot, so the order of weapons in the text is free and a repeated weapon
// overwrites the earlier one. The bits field is not part of this form and keeps its value.
int mt7_WeaponTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<WPT> lexer(scm_WeaponToken);
    char value[64];
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token < WT_FIRST_CODE || token > WT_LAST_CODE)
            continue;
        WeaponRecord &record = m_records[token - WT_FIRST_CODE];
        record.code = token - WT_FIRST_CODE;
        lexer.Get_String(&cursor, value, sizeof value);
        record.name = value;
        lexer.Get_String(&cursor, value, sizeof value);
        record.threat = static_cast<int32_t>(strtol(value, nullptr, 10));
        lexer.Get_String(&cursor, value, sizeof value);
        // Text that is not a number leaves the old ammo_threat in place, whereas strtol turns such
        // text into 0 for threat and size.
        sscanf(value, "%f", &record.ammo_threat);
        lexer.Get_String(&cursor, value, sizeof value);
        record.size = static_cast<int32_t>(strtol(value, nullptr, 10));
    }
    return RULE_OK;
}

// Expects exactly WEAPON_COUNT records, stored by position and not by their code field. Bytes left
// over give 3, though the whole table has been loaded by then.
int mt7_WeaponTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        WeaponRecord record;
        in.Read_I32(record.code);
        mt7_GetString(in, record.name);
        in.Read_I32(record.threat);
        in.Read_F32(record.ammo_threat);
        in.Read_I32(record.size);
        in.Read_U32(record.bits);
        // One check covers the six reads above. The record goes into the table only after it, so a
        // cut-off body leaves this slot alone, but the slots before it are already replaced.
        if (in.Failed())
            return RULE_BAD_DATA;
        m_records[i] = record;
    }
    return in.Left() == 0 ? RULE_OK : 3;
}

// Writes every slot, filled or not, because ReadBinary has no count to go by. The field order must
// match the reads there.
int mt7_WeaponTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        const WeaponRecord &record = m_records[i];
        out.I32(record.code);
        mt7_PutString(out, record.name);
        out.I32(record.threat);
        out.F32(record.ammo_threat);
        out.I32(record.size);
        out.U32(record.bits);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// ---------------------------------------------------------------------------
// Ammunition loads

typedef mt7_AmmunitionLoadTable::AMMUNITION_LOAD_TOKEN ALT;
const Lexical_Token_Table<ALT> mt7_AmmunitionLoadTable::scm_AmmunitionLoadToken[] = {
    {"}", ALT(1)}, {"{", ALT(2)}, {"*", ALT(3)}, {";", ALT(4)}, {":", ALT(5)},
    {"entry_count", ALT(6)}, {"increase_count", ALT(7)}, {nullptr, ALT(0)},
};

namespace {
// Counts past this are bad data, not tables.
constexpr int32_t kMaxAmmoRows = 256;
// Admits 0 and 256, refuses -1 and 257. With both counts held to this, a table takes at most 256 *
// 256 * 4 = 262144 bytes, so the size sum in ReadBinary cannot overflow.
bool sane_count(int32_t n) { return n >= 0 && n <= kMaxAmmoRows; }
} // namespace

// Drops the old rows and makes zeroed ones of equal width. Both counts must already be checked,
// since a negative one would turn into a huge size_t.
void mt7_AmmunitionLoadTable::MakeRows()
{
    m_rows.assign(static_cast<size_t>(entry_count), std::vector<int32_t>(static_cast<size_t>(increase_count), 0));
}

int mt7_AmmunitionLoadTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_AmmunitionLoadTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// Needs both counts before the block. With entry_count 2 and increase_count 3, the block { * 10 :
// 12 : 14 ; * 20 : 22 : 24 ; } gives the rows 10 12 14 and 20 22 24.
int mt7_AmmunitionLoadTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<ALT> lexer(scm_AmmunitionLoadToken);
    bool haveEntries = false, haveIncreases = false;
    int result = RULE_OK;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token == 6 || token == 7) {
            int32_t n = 0;
            // A count outside the limits is passed over and its flag stays as it was, so a block
            // with no good count before it is refused below.
            if (mt7_LineInt(&cursor, &n) && sane_count(n)) {
                (token == 6 ? entry_count : increase_count) = n;
                (token == 6 ? haveEntries : haveIncreases) = true;
            }
        } else if (token == 2) {
            if (!haveEntries || !haveIncreases) {
                // The error stays even if a later block is read well. The words of the refused
                // block then run through the outer loop.
                result = 2;
                continue;
            }
            // Starts afresh for each block, so the last accepted one wins.
            MakeRows();
            int row = 1, column = 0;
            for (int t; (t = lexer.Get_Token(&cursor)) != 0 && t != 1;) {
                if (t == 4) {
                    ++row;
                    column = 0;
                } else if ((t == 3 || t == 5) && row <= entry_count && column < increase_count) {
                    // The row number starts at 1 and the vector at 0. Values past either count
                    // never get here, and the column moves on whatever the read returned, so later
                    // values keep their places.
                    mt7_InlineInt(&cursor, &m_rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column)]);
                    ++column;
                }
            }
        }
    }
    // A count line after the last block must not describe rows that were
    // never made: the counts tell the rows the table holds.
    entry_count = static_cast<int32_t>(m_rows.size());
    // The first row can speak for all because MakeRows gives them one width; the empty test guards
    // front().
    increase_count = m_rows.empty() ? 0 : static_cast<int32_t>(m_rows.front().size());
    return result;
}

int mt7_AmmunitionLoadTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    int32_t rows = 0, columns = 0;
    in.Read_I32(rows);
    in.Read_I32(columns);
    // The counts are checked before they are multiplied and before rows are made, so a refused
    // body leaves the table unchanged. Ten rows of eight need 320 bytes after the counts.
    if (in.Failed() || !sane_count(rows) || !sane_count(columns) ||
        in.Left() < static_cast<size_t>(rows) * static_cast<size_t>(columns) * 4)
        return RULE_BAD_DATA;
    entry_count = rows;
    increase_count = columns;
    MakeRows();
    for (std::vector<int32_t> &row : m_rows)
        for (int32_t &value : row)
            in.Read_I32(value);
    return in.Left() == 0 ? RULE_OK : 3;
}

int mt7_AmmunitionLoadTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.I32(entry_count);
    out.I32(increase_count);
    for (const std::vector<int32_t> &row : m_rows)
        for (int32_t value : row)
            out.I32(value);
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

// Row is the size, held to the last row; column is how far the load exceeds the size, held to the
// last column. With 5 rows and 4 columns, load 9 and size 7 give row 5, column index 2; load 12
// and size 3 give row 3, column index 3.
int mt7_AmmunitionLoadTable::GetMaxAmmunitionLoad(int load, int size) const
{
    const int d = load - size;
    if (d < 0 || increase_count < 1)
        return 0;
    const int row = size < entry_count ? size : entry_count;
    // Catches a size of 0 or less, an empty table, and an entry_count larger than the rows held.
    if (row < 1 || static_cast<size_t>(row) > m_rows.size())
        return 0;
    // Bounded by the row itself too: the counts are open fields.
    const std::vector<int32_t> &loads = m_rows[static_cast<size_t>(row - 1)];
    // Takes the smaller width: an increase_count of 4 over a row of 3 values makes index 2 the
    // last.
    const int last = std::min(increase_count, static_cast<int32_t>(loads.size())) - 1;
    if (last < 0)
        return 0;
    return loads[static_cast<size_t>(d < last ? d : last)];
}
