// The perks and flaws cost table: one postfix cost formula per perk and flaw,
// evaluated over the caller's parameters.
#include <cstdarg>
#include <cstring>

#include "host/crt_helpers.h"
#include "shell/data/mt7_ruletable_io.h"

typedef mt7_PerksFlawsTable::PERKS_FLAWS_TOKEN PFC;
// Tokens 6 to 18 are the formula parameters and must stay consecutive and in the order of
// kParameters, because GetCost finds a value by subtracting 6 from the token. Tokens 20 to 24 and
// 28 are the operators it carries out; other keywords of this table leave its stack alone.
const Lexical_Token_Table<PFC> mt7_PerksFlawsTable::scm_PerksFlawsToken[] = {
    {"}", PFC(1)}, {"{", PFC(2)}, {"Perk", PFC(3)}, {"Flaw", PFC(4)}, {"AUX", PFC(5)}, {"R", PFC(6)},
    {"R_Range", PFC(7)}, {"H_Range", PFC(8)}, {"D_Arc", PFC(9)}, {"O_Arc", PFC(10)}, {"WpnLink", PFC(11)},
    {"WpnCount", PFC(12)}, {"ArmCount", PFC(13)}, {"Size", PFC(14)}, {"Crew", PFC(15)}, {"Passenger", PFC(16)},
    {"Limited", PFC(17)}, {"Full", PFC(18)}, {"Defun", PFC(19)}, {"RndDown", PFC(20)}, {"RndUp", PFC(21)},
    {"+", PFC(22)}, {"*", PFC(23)}, {"-", PFC(24)}, {"(", PFC(25)}, {")", PFC(26)}, {",", PFC(27)},
    {"if", PFC(28)},
    {"Airdroppable", PFC(29)}, {"Ammo_Fuel_Containment_System", PFC(30)}, {"Amphibious", PFC(31)},
    {"Backup_Communication_System", PFC(32)}, {"Backup_Fire_Control", PFC(33)},
    {"Backup_Life_Support", PFC(34)}, {"Backup_Sensors", PFC(35)}, {"Battle_Arm", PFC(36)},
    {"Easy_To_Modify", PFC(37)}, {"Ejection_System", PFC(38)}, {"ECM", PFC(39)}, {"ECCM", PFC(40)},
    {"Emergency_Medical", PFC(41)}, {"Fire_Resistant", PFC(42)}, {"Haywire_Resistant", PFC(43)},
    {"Heat_Resistant_Armor", PFC(44)}, {"HEP_Desert", PFC(45)}, {"HEP_Extreme_Heat", PFC(46)},
    {"HEP_Extreme_Cold", PFC(47)}, {"HEP_Underwater", PFC(48)}, {"Improved_Rear_Defense", PFC(49)},
    {"Jump_Jets", PFC(50)}, {"Life_Support", PFC(51)}, {"Manipulator_Arm", PFC(52)},
    {"Reinforced_Armor", PFC(53)}, {"Reinforced_Chassis", PFC(54)}, {"Reinforced_Crew_Compartment", PFC(55)},
    {"Rugged_Movement_System", PFC(56)}, {"Satellite_Uplink", PFC(57)}, {"Shielded_Weapons", PFC(58)},
    {"Sniper_Systems", PFC(59)}, {"Stealth", PFC(60)}, {"Target_Designator", PFC(61)},
    {"Weapon_Link", PFC(62)}, {"Zero_G_Movement", PFC(63)}, {"Defective_Active_Sensors", PFC(64)},
    {"Defective_Fire_Control", PFC(65)}, {"Exposed_Auxiliary_Systems", PFC(66)},
    {"Exposed_Crew_Compartment", PFC(67)}, {"Exposed_Fire_Control_Systems", PFC(68)},
    {"Exposed_Movement_System", PFC(69)}, {"Extreme_Overheating", PFC(70)}, {"Fragile_Chassis", PFC(71)},
    {"Hazardous_Ammo_Fuel_Storage", PFC(72)}, {"Highly_Flammable", PFC(73)},
    {"Large_Sensors_Profile", PFC(74)}, {"No_Sensors", PFC(75)}, {"Overheating", PFC(76)},
    {"Random_Shutdown", PFC(77)}, {"Sensor_Dependent", PFC(78)}, {"Vulnerable_To_Haywire_Effects", PFC(79)},
    {"Weak_Facing", PFC(80)}, {"Weak_Point", PFC(81)}, {";", PFC(82)}, {":", PFC(83)},
    {"entry_count", PFC(84)}, {nullptr, PFC(0)},
};

const char *mt7_PerksFlawsTable::EntryName(int position)
{
    if (position < 0 || position >= ENTRY_COUNT)
        return nullptr;
    return Lexical_Class<PFC>(scm_PerksFlawsToken).Token_String(PFC(position + PFT_FIRST_ENTRY));
}

int mt7_PerksFlawsTable::Read(char *buf, unsigned int len)
{
    return mt7_RuleRead(*this, buf, len, RULE_NO_DATA);
}

int mt7_PerksFlawsTable::Write(FILE *file, bool text)
{
    return mt7_RuleWrite(*this, file, text, RULE_NO_DATA);
}

// Fills m_entries by order in the text, not by keyword: the first keyword goes into entry 0, the
// next into entry 1. GetCost looks an entry up by index, so the text must follow the order of
// MT_PERK_FLAW. Entries the text does not reach keep what they held.
int mt7_PerksFlawsTable::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<PFC> lexer(scm_PerksFlawsToken);
    char formula[64];
    int position = 0;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        // Every keyword starts the entry at the current position.
        lexer.Get_String(&cursor, formula, sizeof formula);
        if (position < ENTRY_COUNT) {
            PerksFlaws &entry = m_entries[position];
            entry.key = token - PFT_FIRST_ENTRY;
            entry.cost = formula;
            entry.name = lexer.Token_String(PFC(token));
        }
        ++position;
    }
    return RULE_OK;
}

int mt7_PerksFlawsTable::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    // The body carries no count: ENTRY_COUNT records of key, name and cost are expected, in the
    // order WriteInBinaryFormat puts them out. Each is read into a local first, so a record cut
    // short leaves its own entry alone, while those before it have already been replaced.
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        PerksFlaws entry;
        in.Read_I32(entry.key);
        mt7_GetString(in, entry.name);
        mt7_GetString(in, entry.cost);
        if (in.Failed())
            return RULE_BAD_DATA;
        // 63 characters and a terminator fill the 64-byte formula buffers of Parse and GetCost, so
        // both forms hold a formula to the same length.
        if (entry.cost.size() > 63)
            entry.cost.resize(63);
        m_entries[i] = entry;
    }
    return in.Left() == 0 ? RULE_OK : 2;
}

int mt7_PerksFlawsTable::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        out.I32(m_entries[i].key);
        mt7_PutString(out, m_entries[i].name);
        mt7_PutString(out, m_entries[i].cost);
    }
    mt7_WriteBytes(file, out);
    return RULE_OK;
}

namespace {

// The thirteen formula parameters: the letter of the argument format and
// the token of the formula keyword.
struct Parameter {
    char letter;
    int token;
};
const Parameter kParameters[] = {
    {'R', 6}, {'r', 7}, {'h', 8}, {'D', 9}, {'O', 10}, {'l', 11}, {'w', 12},
    {'a', 13}, {'S', 14}, {'C', 15}, {'P', 16}, {'L', 17}, {'F', 18},
};
constexpr int kParameterCount = sizeof kParameters / sizeof kParameters[0];

} // namespace

// Works in two steps: the format string sorts the arguments into values, then the entry's postfix
// formula runs on a small stack whose top is the cost. With "%S" and 7, the formula "Size 2 *"
// pushes 7 and 2 and leaves 14. An empty formula, a full stack or an operator short of operands
// gives 0. pf serves directly as the index, so it must lie inside the table.
float mt7_PerksFlawsTable::GetCost(MT_PERK_FLAW pf, const char *params, ...)
{
    int values[kParameterCount] = {};
    va_list args;
    va_start(args, params);
    for (const char *p = params; p && *p; ++p) {
        if (*p != '%' || !p[1])
            continue;
        ++p;
        for (int i = 0; i < kParameterCount; ++i) {
            if (kParameters[i].letter != *p)
                continue;
            // An argument is taken just for a letter found in kParameters; an unknown letter takes
            // none. The caller must therefore pass one int for each known letter, in the same
            // order.
            const int v = va_arg(args, int);
            // The two flags count by their low byte and become 0 or 1, so 256 reads as 0.
            values[i] = (*p == 'L' || *p == 'F') ? ((v & 0xFF) != 0) : v;
            break;
        }
    }
    va_end(args);

    const PerksFlaws &entry = m_entries[pf];
    if (entry.cost.empty())
        return 0;
    char formula[64];
    // strtok_r writes terminators into the text it splits, so it gets a copy and the stored
    // formula stays whole for the next call.
    strncpy(formula, entry.cost.c_str(), sizeof formula - 1);
    formula[sizeof formula - 1] = '\0';

    Lexical_Class<PFC> lexer(scm_PerksFlawsToken);
    float stack[STACK_SIZE] = {};
    int depth = 0;
    char *state = nullptr;
    for (char *word = strtok_r(formula, " ,\t", &state); word; word = strtok_r(nullptr, " ,\t", &state)) {
        const Lexical_Token_Table<PFC> *match = nullptr;
        const int token = lexer.Is_A_Match(word, &match) ? match->Token : 0;
        if (token >= 6 && token <= 18) {
            if (depth == STACK_SIZE)
                return 0;
            stack[depth++] = static_cast<float>(values[token - 6]);
        } else if (token == 20 || token == 21) {
            if (depth < 1)
                return 0;
            float &x = stack[depth - 1];
            // RndDown cuts toward zero, 2.75 to 2; RndUp adds 1 before the cut, 2.25 to 3.
            x = static_cast<float>(static_cast<int>(token == 21 ? x + 1.0f : x));
        } else if (token == 22 || token == 23 || token == 24) {
            if (depth < 2)
                return 0;
            // The right operand is on top and comes off first: "Size 3 -" is Size minus 3.
            const float b = stack[--depth];
            const float a = stack[--depth];
            stack[depth++] = token == 22 ? a + b : token == 23 ? a * b : a - b;
        } else if (token == 28) {
            if (depth < 3)
                return 0;
            // Popped in reverse: "Limited 5 10 if" gives 5 when Limited is set and 10 when it is
            // not.
            const float c = stack[--depth];
            const float b = stack[--depth];
            const float a = stack[--depth];
            stack[depth++] = a != 0 ? b : c;
        } else if (token == 0) {
            if (depth == STACK_SIZE)
                return 0;
            // A word that does not scan still takes its slot as it stands.
            sscanf(word, "%f", &stack[depth]);
            ++depth;
        }
    }
    return depth > 0 ? stack[depth - 1] : 0;
}
