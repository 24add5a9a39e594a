/*
 * Turns a gear variant record into text or a scrambled binary record and back, and keeps its perks
 * and flaws consistent. Read empties the record, opens the envelope and lets the tag choose
 * ParseGearInformation or ReadBinary; Write makes the same choice from its text flag. Both readers
 * finish with CheckPFCongruency and treat a needed correction as bad data, emptying the record
 * through Refuse. Perk and flaw values are reached through one table of bit positions, and the
 * statistics through one fixed order. The readers and writers must therefore change together.
 */
#include "shell/data/mt7_gearinfo.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/core/memreader.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_scrambler.h"
#include "util/state_keywords.h"

const char *mt7_GearInfo::ASSET_TYPE = "VAR";

// The text writer takes the keywords by row, 0 for the chassis and 1 for the variant, so the order
// of the rows matters as well as their tokens. The last row's GI_END is what ends the search for
// names in ParseGearInformation.
const Lexical_Token_Table<mt7_GearInfo::GEAR_INFO_TOKEN> mt7_GearInfo::scm_GearInfoToken[] = {
    {"chassis", GI_CHASSIS},
    {"variant", GI_VARIANT},
    {nullptr, GI_END},
};

namespace {

typedef mt7_PerksFlawsInventory::PF_TOKEN PFT;
typedef mt7_WeaponTable::WEAPON_TOKEN WPT;

// Where each key's value lies in the 64-bit mask; by key.
struct Field {
    int bit;
    int width;
};
// The fields cover all 64 bits without overlap, so there is no spare bit for another key or a
// wider value. Positions do not rise with the key: key 23 sits at bit 30 and key 27 at bit 1. No
// field crosses bit 32, where the second mask word starts. Moving an entry changes the meaning of
// stored masks.
const Field kFields[mt7_PerksFlawsInventory::KEY_COUNT] = {
    {0, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 2},  {8, 1},  {9, 1},  {10, 3}, {13, 3}, // 0-9
    {16, 1}, {17, 1}, {18, 4}, {22, 2}, {24, 2}, {26, 1}, {27, 2}, {32, 2}, {34, 2}, {36, 2}, // 10-19
    {38, 2}, {40, 1}, {41, 1}, {30, 1}, {31, 1}, {29, 1}, {42, 3}, {1, 1},  {45, 1}, {46, 1}, // 20-29
    {47, 2}, {49, 2}, {51, 1}, {52, 1}, {53, 1}, {54, 1}, {55, 1}, {56, 1}, {57, 1}, {58, 1}, // 30-39
    {59, 1}, {60, 1}, {61, 1}, {62, 1}, {63, 1},                                              // 40-44
};

// These run without a gap from 137 to 142 because the parser finds the place in detection as token
// minus 137. The statistics tokens below follow the same rule from 144.
const STATE_FILE_TOKEN kDetectionTokens[6] = {STATE_FILE_TOKEN(137), STATE_FILE_TOKEN(138), STATE_FILE_TOKEN(139),
                                              STATE_FILE_TOKEN(140), STATE_FILE_TOKEN(141), STATE_FILE_TOKEN(142)};
const STATE_FILE_TOKEN kStatTokens[7] = {STATE_FILE_TOKEN(144), STATE_FILE_TOKEN(145), STATE_FILE_TOKEN(146),
                                         STATE_FILE_TOKEN(147), STATE_FILE_TOKEN(148), STATE_FILE_TOKEN(149),
                                         STATE_FILE_TOKEN(150)};
enum {
    TOKEN_DETECTION = 136,
    TOKEN_STATS = 143,
    TOKEN_PERKS_FLAWS = 155,
    TOKEN_HARD_POINT = 162,
};

// Gives the statistics one numbered order, shared by the text writer and parser and both binary
// routines. Reordering the array would change the file formats. The index is not checked, so
// callers must keep it within 0 to 6.
int32_t *stat_field(mt7_GearInfo::Stats &s, int i)
{
    int32_t *fields[7] = {&s.sensors, &s.fireControl, &s.armor, &s.size, &s.maneuverability, &s.movement1,
                          &s.movement2};
    return fields[i];
}

const char *entity_word(int token)
{
    const char *word = Lexical_Class<STATE_FILE_TOKEN>(Entity_State_File_Keywords).Token_String(STATE_FILE_TOKEN(token));
    // The result goes straight to a %s in fprintf, where a null pointer is not allowed, so a token
    // without a word prints as nothing.
    return word ? word : "";
}

uint64_t mask64(const mt7_GearInfo::Perks_Flaws &pf)
{
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Bit 32
    // of the result is the lowest bit of mask[1], so key 17 lies wholly in that word.
    return static_cast<uint64_t>(pf.mask[1]) << 32 | pf.mask[0];
}

} // namespace

void mt7_GearInfo::ClearInfo()
{
    weapons.amount = 0;
    weapons.mainWeapon = 0;
    for (WPN &slot : weapons.slots) {
        slot.used = 0;
        slot.hardPoint = 0;
        slot.weaponCode = 0;
        slot.weaponKind = 0;
        slot.fileName = "";
        slot.ammo = 0;
    }
    for (float &d : detection)
        d = 0;
    stats = Stats();
    // A fresh Perks_Flaws sets the key places to -1, not 0, since 0 is itself a valid key.
    perksFlaws = Perks_Flaws();
}

int mt7_GearInfo::GetPFValue(const Perks_Flaws *pf, int key)
{
    if (!pf || key < 0 || key >= mt7_PerksFlawsInventory::KEY_COUNT)
        return -1;
    const Field f = kFields[key];
    // Shifts the field down to bit 0 and cuts off its neighbours. Key 12 has four bits from bit
    // 18, so a low word of 0x00140000 gives 5. A result of 0 means the perk or flaw is absent.
    return static_cast<int>((mask64(*pf) >> f.bit) & ((1u << f.width) - 1));
}

void mt7_GearInfo::SetPFValue(Perks_Flaws *pf, int key, int value)
{
    if (!pf || key < 0 || key >= mt7_PerksFlawsInventory::KEY_COUNT)
        return;
    const Field f = kFields[key];
    const uint64_t bits = (uint64_t(1) << f.width) - 1;
    uint64_t m = mask64(*pf);
    // Clears the old field before putting in the new value; without that, old and new bits would
    // mix. Key 5 has two bits from bit 6: a value of 5 is cut to 1 and stored as 0x40, while a
    // value of 4 is cut to 0 and so reads as absent.
    m = (m & ~(bits << f.bit)) | ((static_cast<uint64_t>(value) & bits) << f.bit);
    pf->mask[0] = static_cast<uint32_t>(m);
    pf->mask[1] = static_cast<uint32_t>(m >> 32);
}

int mt7_GearInfo::GetPFWidth(int key)
{
    return key >= 0 && key < mt7_PerksFlawsInventory::KEY_COUNT ? kFields[key].width : 0;
}

// The key list decides what is present and the mask only how much. A listed key with value 0 is
// raised to 1, and a value whose key is not listed is cleared; the list itself is not altered.
// With key 5 listed at value 0 and key 8 set but unlisted, the result is 2 corrections: key 5
// becomes 1 and key 8 becomes 0. Keys outside the valid range are passed over, so callers must
// check for those themselves.
int mt7_GearInfo::CheckPFCongruency()
{
    int corrections = 0;
    for (int key : perksFlaws.keys) {
        if (key >= 0 && key < mt7_PerksFlawsInventory::KEY_COUNT && GetPFValue(&perksFlaws, key) == 0) {
            SetPFValue(&perksFlaws, key, 1);
            ++corrections;
        }
    }
    for (int key = 0; key < mt7_PerksFlawsInventory::KEY_COUNT; ++key) {
        if (GetPFValue(&perksFlaws, key) <= 0)
            continue;
        bool listed = false;
        for (int k : perksFlaws.keys)
            listed = listed || k == key;
        if (!listed) {
            SetPFValue(&perksFlaws, key, 0);
            ++corrections;
        }
    }
    return corrections;
}

int mt7_GearInfo::CheckPFAvailability(mt7_PerksFlawsInventory *inventory)
{
    int removed = 0;
    for (int32_t &key : perksFlaws.keys) {
        // Places already empty are left alone. With a null inventory nothing counts as on offer,
        // so every listed key is dropped.
        if (key == -1 || (inventory && inventory->GetPF(key)))
            continue;
        // The mask must be cleared while the key is still known, before its place is set to -1.
        // Places are not closed up, so the list can have gaps afterwards.
        SetPFValue(&perksFlaws, key, 0);
        key = -1;
        ++removed;
    }
    // Also clears mask values that had no key in the list. These corrections are not part of the
    // returned count.
    CheckPFCongruency();
    return removed;
}

mt7_GearInfo::ERRCODE mt7_GearInfo::Write(FILE *file, bool text)
{
    if (!file)
        return NO_FILE;
    if (text) {
        mt7_WriteTextHeader(file);
        return WriteInTextFormat(file);
    }
    return ERRCODE(mt7_WriteEnvelope(file, false, [this](FILE *f) { return int(WriteInBinaryFormat(f)); }));
}

mt7_GearInfo::ERRCODE mt7_GearInfo::Read(char *buf, unsigned int len)
{
    // ClearInfo leaves the names alone, so they are emptied here. A null buffer or unknown tag
    // thus leaves an empty record instead of the previous variant.
    chassis = "";
    variant = "";
    ClearInfo();
    if (!buf)
        return NO_DATA;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return ParseGearInformation(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return BAD_TAG;
}

mt7_GearInfo::ERRCODE mt7_GearInfo::WriteInTextFormat(FILE *file)
{
    Lexical_Class<WPT> weaponWords(mt7_WeaponTable::scm_WeaponToken);
    if (chassis.length())
        fprintf(file, "\n%s \"%s\"\n", scm_GearInfoToken[0].Keyword, chassis.string());
    if (variant.length())
        fprintf(file, "\n%s \"%s\"\n", scm_GearInfoToken[1].Keyword, variant.string());
    fprintf(file, "\n%s\n", entity_word(TOKEN_HARD_POINT));
    fprintf(file, "%s\n", "{");
    // The parser takes as many weapon lines as this number says, up to seven, while the loop below
    // prints one line for each used slot. The amount must therefore equal the number of used
    // slots.
    fprintf(file, "\tAmount = %i\n", weapons.amount);
    fprintf(file, "\tMain_Weapon = %i\n", weapons.mainWeapon);
    for (const WPN &slot : weapons.slots) {
        if (!slot.used)
            continue;
        // Weapon codes are stored counting from 0 at WT_FIRST_CODE. The offset is added here for
        // the look-up and taken off again in ParseGearInformation.
        const char *code = weaponWords.Token_String(WPT(slot.weaponCode + mt7_WeaponTable::WT_FIRST_CODE));
        fprintf(file, "\t%s %s %s %s %8.3f\n", entity_word(slot.hardPoint), code ? code : "",
                entity_word(slot.weaponKind), mt7_Text(slot.fileName), slot.ammo);
    }
    fprintf(file, "%s\n", "}");
    fprintf(file, "\n%s\n%s\n", entity_word(TOKEN_DETECTION), "{");
    for (int i = 0; i < 6; ++i)
        fprintf(file, "\t%s = %1.1f\n", entity_word(kDetectionTokens[i]), detection[i]);
    fprintf(file, "%s\n", "}");
    fprintf(file, "\n%s\n%s\n", entity_word(TOKEN_STATS), "{");
    for (int i = 0; i < 7; ++i)
        fprintf(file, "\t%s = %i\n", entity_word(kStatTokens[i]), *stat_field(stats, i));
    fprintf(file, "%s\n", "}");
    int count = 0;
    for (int key : perksFlaws.keys)
        count += key >= 0 && key < mt7_PerksFlawsInventory::KEY_COUNT;
    // The high word goes first, and the key count comes before the keys because the parser needs
    // it to know how many to read. Empty places are left out of both: a list of 5, -1, 12 writes a
    // count of 2 and two names.
    fprintf(file, "\n%s \"0X%08X\" \"0X%08X\" \"%d\"", entity_word(TOKEN_PERKS_FLAWS), perksFlaws.mask[1],
            perksFlaws.mask[0], count);
    for (int key : perksFlaws.keys)
        if (key >= 0 && key < mt7_PerksFlawsInventory::KEY_COUNT)
            fprintf(file, " %s", mt7_PerksFlawsInventory::KeyName(key));
    fprintf(file, "\n\n\n");
    return OK;
}

mt7_GearInfo::ERRCODE mt7_GearInfo::ParseGearInformation(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char value[256];

    // The names have their own keyword table, so they are collected in a first pass, and the
    // cursor goes back to the start for the entity keywords. The pass stops once both names are
    // found or the keywords run out; a missing name keeps the value it had before the call.
    char *cursor = text.data();
    Lexical_Class<GEAR_INFO_TOKEN> names(scm_GearInfoToken);
    bool haveChassis = false, haveVariant = false;
    while (!(haveChassis && haveVariant)) {
        const int token = names.Get_Token(&cursor);
        if (token == GI_END)
            break;
        names.Get_String(&cursor, value, sizeof value);
        (token == GI_CHASSIS ? chassis : variant) = value;
        (token == GI_CHASSIS ? haveChassis : haveVariant) = true;
    }

    bool sound = true;
    cursor = text.data();
    Lexical_Class<STATE_FILE_TOKEN> lexer(Entity_State_File_Keywords);
    Lexical_Class<WPT> weaponWords(mt7_WeaponTable::scm_WeaponToken);
    Lexical_Class<PFT> pfWords(mt7_PerksFlawsInventory::scm_PFTokens);
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token == TOKEN_DETECTION || token == TOKEN_STATS) {
            // Runs to the closing brace or the end of the text. Other keywords inside the block
            // are passed over, and a value that is not listed stays as it was.
            for (int t; (t = lexer.Get_Token(&cursor)) != 0 && t != STATE_FILE_CLOSE_BRACE;) {
                if (token == TOKEN_DETECTION && t >= 137 && t <= 142)
                    cfscanf(&cursor, " = %f", &detection[t - 137]);
                else if (token == TOKEN_STATS && t >= 144 && t <= 150)
                    cfscanf(&cursor, " = %i", stat_field(stats, t - 144));
            }
        } else if (token == TOKEN_HARD_POINT) {
            lexer.Get_Token(&cursor);  // "{"
            // The word before the equals sign is skipped without being compared, so the amount
            // must come first and the main weapon second, as the writer puts them.
            cfscanf(&cursor, "%*s = %i", &weapons.amount);
            if (weapons.amount == 0)
                continue;
            cfscanf(&cursor, "%*s = %i", &weapons.mainWeapon);
            // The second test keeps an amount above seven from writing past the slots.
            for (unsigned int i = 0; i < static_cast<unsigned int>(weapons.amount) && i < WEAPON_SLOTS; ++i) {
                WPN &slot = weapons.slots[i];
                slot.hardPoint = lexer.Get_Token(&cursor);
                slot.weaponCode = weaponWords.Get_Token(&cursor) - mt7_WeaponTable::WT_FIRST_CODE;
                slot.weaponKind = lexer.Get_Token(&cursor);
                weaponWords.Get_String(&cursor, value, sizeof value);
                slot.fileName = value;
                cfscanf(&cursor, "%f", &slot.ammo);
                slot.used = 1;
            }
        } else if (token == TOKEN_PERKS_FLAWS) {
            unsigned int word = 0;
            lexer.Get_String(&cursor, value, sizeof value);
            if (sscanf(value, "%x", &word) == 1)
                perksFlaws.mask[1] = word;
            lexer.Get_String(&cursor, value, sizeof value);
            word = 0;
            if (sscanf(value, "%x", &word) == 1)
                perksFlaws.mask[0] = word;
            pfWords.Get_String(&cursor, value, sizeof value);
            const long count = strtol(value, nullptr, 10);
            // The count is checked before it is used to index the eleven key places. The break
            // here ends the whole parse, while the one for a bad key below leaves just the key
            // loop; either way the record is refused at the end.
            if (count < 0 || count > PF_PLACES) {
                sound = false;
                break;
            }
            for (long i = 0; i < count; ++i) {
                const int t = pfWords.Get_Token(&cursor);
                if (t < mt7_PerksFlawsInventory::PF_FIRST_KEY || t > mt7_PerksFlawsInventory::PF_LAST_KEY) {
                    sound = false;
                    break;
                }
                perksFlaws.keys[i] = t - mt7_PerksFlawsInventory::PF_FIRST_KEY;
            }
        }
    }
    // A record whose perks and flaws disagree with their mask, or that ran
    // out where a keyword was due, is not used.
    if (!sound || CheckPFCongruency() != 0) {
        Refuse();
        return NO_DATA;
    }
    return OK;
}

mt7_GearInfo::ERRCODE mt7_GearInfo::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer record;
    mt7_PutString(record, chassis);
    mt7_PutString(record, variant);
    record.I32(weapons.amount);
    record.I32(weapons.mainWeapon);
    int written = 0;
    for (const WPN &slot : weapons.slots) {
        // Used slots are packed to the front, and no more than the stated amount are written.
        if (!slot.used || written >= weapons.amount)
            continue;
        record.U8(1);
        record.I32(slot.hardPoint);
        record.I32(slot.weaponCode);
        record.I32(slot.weaponKind);
        mt7_PutString(record, slot.fileName);
        record.F32(slot.ammo);
        ++written;
    }
    // Pads the record to seven slots, since ReadBinary reads seven whatever the amount says: three
    // weapons are followed by four fillers. The 32-bit zero stands where the file name would be
    // and must read back as an empty string.
    for (; written < WEAPON_SLOTS; ++written) {
        record.U8(0);
        record.I32(-1);
        record.I32(-1);
        record.I32(0);
        record.U32(0);
        record.F32(-1.0f);
    }
    for (int i = 0; i < 7; ++i)
        record.I32(*stat_field(stats, i));
    // The low word comes first here, the reverse of the text form.
    record.U32(perksFlaws.mask[0]);
    record.U32(perksFlaws.mask[1]);
    for (int32_t key : perksFlaws.keys)
        record.I32(key);
    // The record must fit the readers' scratch buffer whole; a longer one
    // (names of hundreds of characters) is refused rather than cut.
    if (record.Bytes.size() > SCRATCH_SIZE - 4)
        return NO_DATA;
    const int length = static_cast<int>(record.Bytes.size());
    // The cipher call takes no key of its own, so the key must be set up just before it.
    // ReadBinary does the same.
    morvat_buildkey(kGearVariantKey);
    morvat_encrypt(reinterpret_cast<char *>(record.Bytes.data()), length);
    Byte_Writer out;
    // The length stays outside the scrambled part because the reader needs it before it can
    // unscramble anything.
    out.U32(static_cast<uint32_t>(length));
    out.Raw(record.Bytes.data(), record.Bytes.size());
    fwrite(out.Bytes.data(), 1, out.Bytes.size(), file);
    return OK;
}

mt7_GearInfo::ERRCODE mt7_GearInfo::ReadBinary(char *body, unsigned int len)
{
    if (!body || len > SCRATCH_SIZE) {
        Refuse();
        return NO_DATA;
    }
    // Unscrambling works in place, so it is done on a copy, leaving the caller's buffer as it was.
    // The size test above keeps the copy within the scratch space.
    std::vector<char> scratch(SCRATCH_SIZE, 0);
    std::memcpy(scratch.data(), body, len);
    Byte_Cursor head(reinterpret_cast<const uint8_t *>(scratch.data()), len);
    uint32_t length = 0;
    // What is left is counted after the four length bytes: in a body of 100 bytes, a length of 97
    // is refused because 96 remain.
    if (!head.Read_U32(length) || length > head.Left()) {
        Refuse();
        return NO_DATA;
    }
    char *recordBytes = scratch.data() + 4;
    morvat_buildkey(kGearVariantKey);
    morvat_decrypt(recordBytes, static_cast<int>(length));

    Byte_Cursor in(reinterpret_cast<const uint8_t *>(recordBytes), length);
    mt7_GetString(in, chassis);
    mt7_GetString(in, variant);
    in.Read_I32(weapons.amount);
    in.Read_I32(weapons.mainWeapon);
    for (WPN &slot : weapons.slots) {
        in.Read_U8(slot.used);
        in.Read_I32(slot.hardPoint);
        in.Read_I32(slot.weaponCode);
        in.Read_I32(slot.weaponKind);
        mt7_GetString(in, slot.fileName);
        in.Read_F32(slot.ammo);
    }
    for (int i = 0; i < 7; ++i)
        in.Read_I32(*stat_field(stats, i));
    in.Read_U32(perksFlaws.mask[0]);
    in.Read_U32(perksFlaws.mask[1]);
    for (int32_t &key : perksFlaws.keys) {
        in.Read_I32(key);
        // -1 is an empty place. Any other value outside the range needs its own mark, because
        // CheckPFCongruency passes over such keys and would let the record through.
        if (key < -1 || key >= mt7_PerksFlawsInventory::KEY_COUNT)
            key = -2;  // marks the record unsound below
    }
    bool sound = !in.Failed();
    for (int32_t key : perksFlaws.keys)
        sound = sound && key != -2;
    if (!sound || CheckPFCongruency() != 0) {
        Refuse();
        return NO_DATA;
    }
    // The used flags decide the amount, replacing the number read from the record.
    weapons.amount = 0;
    for (const WPN &slot : weapons.slots)
        weapons.amount += slot.used != 0;
    // The length word and the fields must account for the whole body: fields of 300 bytes need a
    // body of exactly 304. Left-over bytes mean another layout, and the record is refused.
    if (4 + in.Position() != len) {
        Refuse();
        return NO_DATA;
    }
    return OK;
}

void mt7_GearInfo::Refuse()
{
    chassis = "";
    variant = "";
    ClearInfo();
}
