// The front end's data-file envelope, its memory lexer, the save-file
// scrambler, the perks and flaws inventory and the gear variant record.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_scrambler.h"
#include "tests/shell/gamedata_support.h"
#include "util/dp_crc32.h"
#include "util/state_keywords.h"

namespace {

// W_END does double duty: it accompanies the null keyword that closes the table, and it is what
// Get_Token returns at the end of the text.
enum Word { W_END, W_CLOSE, W_OPEN, W_ALPHA, W_LONG };
const Lexical_Token_Table<Word> kWords[] = {
    {"}", W_CLOSE}, {"{", W_OPEN}, {"Alpha", W_ALPHA},
    {"K123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678"
     "901234567890123456",
     W_LONG},
    {nullptr, W_END},
};

// Words are split at white space, so a brace counts as a token only when it stands alone.
TEST(MemoryLexer, TokensIgnoreCaseBracesAndTheEnd)
{
    char text[] = " \t alpha {\nAlpha{ beta }";
    char *cursor = text;
    Lexical_Class<Word> lexer(kWords);
    EXPECT_EQ(lexer.Get_Token(&cursor), W_ALPHA);
    EXPECT_EQ(lexer.Get_Token(&cursor), W_OPEN);
    // "Alpha{" is one unknown word; "beta" is skipped.
    EXPECT_EQ(lexer.Get_Token(&cursor), W_CLOSE);
    EXPECT_EQ(lexer.Get_Token(&cursor), W_END);
    // Asking again at the end must leave the cursor on the terminator, so that a caller that keeps
    // reading cannot run past the text.
    char *end = cursor;
    EXPECT_EQ(lexer.Get_Token(&cursor), W_END);
    EXPECT_EQ(cursor, end);
    EXPECT_EQ(*cursor, '\0');
}

TEST(MemoryLexer, KeywordOf127Characters)
{
    std::string text = std::string(" ") + kWords[3].Keyword + "\n";
    ASSERT_EQ(strlen(kWords[3].Keyword), 127u);
    // Get_Token takes a pointer to a writable cursor, hence the copy; the range of a std::string
    // does not include the terminator, so it is added by hand.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    char *cursor = buffer.data();
    EXPECT_EQ(Lexical_Class<Word>(kWords).Get_Token(&cursor), W_LONG);
}

TEST(MemoryLexer, GetStringCases)
{
    struct Case {
        const char *text;
        const char *value;
        const char *rest;  // what the cursor stands on afterwards
    };
    // In order: a quoted value takes its closing quote with it; a closing brace ends a value even
    // inside quotes, and an unquoted one too; a character that cannot start a value gives an empty
    // string and does not move the cursor; a carriage return is dropped while a tab is kept; a
    // missing closing quote lets the value run to the end of the text; blanks alone are consumed
    // and give an empty string.
    const Case cases[] = {
        {"  \"a b\" x", "a b", " x"},
        {"\"ab}cd\"", "ab", "}cd\""},
        {"-12}", "-12", "}"},
        {"*x", "", "*x"},
        {"\"a\rb\tc\"", "ab\tc", ""},
        {"\"runs off", "runs off", ""},
        {"   ", "", ""},
    };
    Lexical_Class<Word> lexer(kWords);
    for (const Case &c : cases) {
        // The extra one in the length copies the terminator as well.
        std::vector<char> buffer(c.text, c.text + strlen(c.text) + 1);
        char *cursor = buffer.data();
        char out[64];
        lexer.Get_String(&cursor, out, sizeof out);
        EXPECT_STREQ(out, c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
    // A value longer than the buffer is cut, and the rest of it consumed.
    char text[] = "abcdefghij next";
    char *cursor = text;
    char out[5];
    // Five bytes hold four characters and the terminator, yet the cursor passes all ten letters,
    // so the next read does not start in the middle of a word.
    lexer.Get_String(&cursor, out, sizeof out);
    EXPECT_STREQ(out, "abcd");
    EXPECT_STREQ(cursor, " next");
}

TEST(MemoryLexer, TokenString)
{
    Lexical_Class<Word> lexer(kWords);
    EXPECT_STREQ(lexer.Token_String(W_ALPHA), "Alpha");
    // A token with no table entry gives null, so callers that print the result have to check it
    // first.
    EXPECT_EQ(lexer.Token_String(Word(42)), nullptr);
}

TEST(Scrambler, MaskAlignedToTheEnd)
{
    const char key[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Mask byte j is key[j] ^ key[13 - j]: 15, 13, 11, 9, 15, 13, 11 ... (j = 0..6)
    unsigned char mask[7];
    for (int j = 0; j < 7; ++j)
        mask[j] = static_cast<unsigned char>(key[j] ^ key[13 - j]);
    char one[1] = {0};
    morvat_buildkey(key);
    // The pass works in place and returns the buffer it was given.
    ASSERT_EQ(morvat_encrypt(one, 1), one);
    EXPECT_EQ(static_cast<unsigned char>(one[0]), mask[1]);

    char data[10] = {};
    // The pass above used up the key, so it has to be built again before this one.
    morvat_buildkey(key);
    morvat_encrypt(data, 10);
    // The expected index counts back from the end of the data: with ten bytes, k = 0 takes
    // mask[3], k = 3 takes mask[0] and k = 9 takes mask[1]. The single byte above follows the same
    // rule with mask[1].
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(static_cast<unsigned char>(data[k]), mask[(10 - k) % 7]) << k;
    // The key was consumed: a second pass without a new key changes nothing.
    char copy[10];
    memcpy(copy, data, 10);
    morvat_decrypt(data, 10);
    EXPECT_EQ(memcmp(copy, data, 10), 0);
    // Rebuilt, the same pass restores the plain bytes.
    morvat_buildkey(key);
    morvat_decrypt(data, 10);
    EXPECT_EQ(memcmp(data, "\0\0\0\0\0\0\0\0\0\0", 10), 0);
}

TEST(Scrambler, NothingToDoKeepsTheKey)
{
    const char key[14] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'};
    morvat_buildkey(key);
    char data[3] = {};
    // A null buffer or a zero length returns null before the key is touched, which is why the
    // third call can still change the data without a new key.
    EXPECT_EQ(morvat_encrypt(nullptr, 3), nullptr);
    EXPECT_EQ(morvat_encrypt(data, 0), nullptr);
    morvat_encrypt(data, 3);
    EXPECT_NE(memcmp(data, "\0\0\0", 3), 0);
    // A symmetric key (byte i equals byte 13 - i) has a zero mask.
    const char symmetric[14] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'g', 'f', 'e', 'd', 'c', 'b', 'a'};
    char plain[4] = {1, 2, 3, 4};
    morvat_buildkey(symmetric);
    morvat_encrypt(plain, 4);
    EXPECT_EQ(memcmp(plain, "\1\2\3\4", 4), 0);
}

// ---------------------------------------------------------------------------

std::string Perk_Text(bool all)
{
    // Builds the text body of an inventory, one line per key: keyword, short name, list name, the
    // number 2 and the notes. With all set to false, keys 3 and 40 are left out to stand for perks
    // that are not offered.
    std::string text = "{\n";
    for (int k = 0; k < mt7_PerksFlawsInventory::KEY_COUNT; ++k) {
        if (!all && (k == 3 || k == 40))
            continue;
        text += std::string(mt7_PerksFlawsInventory::KeyName(k)) + " \"S" + std::to_string(k) + "\" \"List " +
                std::to_string(k) + "\" 2 \"Notes of " + std::to_string(k) + "\"\n";
    }
    return text + "}\n";
}

mt7_PerksFlawsInventory Perk_Inventory(bool all)
{
    // The buffer lives only for this call, so the inventory must not keep pointers into it.
    mt7_PerksFlawsInventory inv;
    std::vector<char> body = Buffer_Of(Perk_Text(all));
    inv.Parse(body.data(), static_cast<unsigned int>(body.size()));
    return inv;
}

TEST(PerksFlawsInventory, VisibleListSkipsManipulatorArm)
{
    mt7_PerksFlawsInventory inv = Perk_Inventory(true);
    ASSERT_NE(inv.GetPF(16), nullptr);
    EXPECT_EQ(inv.GetPF(16)->listName, "List 16");
    EXPECT_EQ(inv.GetPF(44)->notes, "Notes of 44");
    // Key 16 has no place in the visible list, so from there on the offsets lag by one: offset 16
    // shows key 17, and key 17 maps back to 16. A list that starts at key 30 lies past the gap and
    // counts straight on; its offset 14 is key 44, the last one, and offset 15 gives -1.
    EXPECT_EQ(inv.GetVirtualPFKey(0, 16), 17);
    EXPECT_EQ(inv.GetVirtualPFOffset(0, 17), 16);
    EXPECT_EQ(inv.GetVirtualPFKey(30, 0), 30);
    EXPECT_EQ(inv.GetVirtualPFKey(30, 15), -1);
    EXPECT_EQ(inv.GetPF(45), nullptr);
    EXPECT_EQ(inv.GetPF(-1), nullptr);
    // Key 16 is left out because it has no visible offset to map back from.
    for (int k = 0; k <= 44; ++k) {
        if (k != 16) {
            EXPECT_EQ(inv.GetVirtualPFKey(0, inv.GetVirtualPFOffset(0, k)), k) << k;
        }
    }
}

TEST(PerksFlawsInventory, BinaryKeepsKeysNotOffered)
{
    mt7_PerksFlawsInventory inv = Perk_Inventory(false);
    const std::string stored = Stored_Form([&](FILE *f) { EXPECT_EQ(inv.Write(f, false), 0); });
    ASSERT_GT(stored.size(), 5u);
    EXPECT_EQ(stored[4], 'b');
    mt7_PerksFlawsInventory back;
    EXPECT_EQ(Read_From(back, stored), 0);
    // The absent keys stay absent and the later ones keep their numbers: key 41 must not slide
    // down to fill the gap at 40.
    EXPECT_EQ(back.GetPF(3), nullptr);
    EXPECT_EQ(back.GetPF(40), nullptr);
    ASSERT_NE(back.GetPF(41), nullptr);
    EXPECT_EQ(back.GetPF(41)->shortName, "S41");
    EXPECT_EQ(back.GetPF(41)->bits, 2);
}

// ---------------------------------------------------------------------------

mt7_GearInfo Sample_Gear()
{
    // The sample has holes on purpose: weapon slots 0 and 2 are used but not 1, and the key list
    // uses entries 0 and 3. The round-trip tests rely on them to show that stored records are
    // compacted.
    mt7_GearInfo g;
    g.chassis = "Warden";
    g.variant = "Test Pattern";
    g.weapons.amount = 2;
    g.weapons.mainWeapon = 1;
    mt7_GearInfo::WPN &a = g.weapons.slots[0];
    a.used = 1;
    a.hardPoint = 164;
    a.weaponCode = mt7_WeaponTable::CodeOf("MAC");
    a.weaponKind = 179;
    a.fileName = "wmacm";
    a.ammo = 40;
    mt7_GearInfo::WPN &b = g.weapons.slots[2];
    b.used = 1;
    b.hardPoint = 172;
    b.weaponCode = mt7_WeaponTable::CodeOf("HG");
    b.weaponKind = 192;
    b.fileName = "whgm";
    b.ammo = 4;
    for (int i = 0; i < 6; ++i)
        g.detection[i] = 0.5f + i;
    // The single negative value is there to prove that the sign survives; it reads back as
    // maneuverability.
    g.stats = {2, 1, 15, 6, -1, 5, 8};
    mt7_GearInfo::SetPFValue(&g.perksFlaws, 8, 3);   // ECM 3
    mt7_GearInfo::SetPFValue(&g.perksFlaws, 30, 2);  // DefActiveSens, across the word boundary
    // A perk is recorded twice, as a value in the mask and as an entry in the key list, and both
    // have to agree for the text form to be read back.
    g.perksFlaws.keys[0] = 8;
    g.perksFlaws.keys[3] = 30;  // a gap before it
    return g;
}

TEST(GearInfo, MaskFields)
{
    mt7_GearInfo::Perks_Flaws pf;
    // The value is cut to the width of its field: 9 is 1001 in binary and only the low 1 remains,
    // which sets bit 10 of the first word, 0x400. Setting key 30 afterwards must leave that word
    // as it is.
    mt7_GearInfo::SetPFValue(&pf, 8, 9);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&pf, 8), 1);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&pf, 45), -1);
    mt7_GearInfo::SetPFValue(&pf, 30, 3);
    EXPECT_EQ(pf.mask[0], 0x400u);
    EXPECT_EQ(pf.mask[1] & 0x18000u, 0x18000u);  // bits 47 and 48
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&pf, 30), 3);
}

TEST(GearInfo, CongruencyCorrections)
{
    mt7_GearInfo g;
    // The key list decides and the mask follows. A listed key without a value is given 1, and a
    // value whose key is not listed is cleared to 0. The result is 1 when something was corrected
    // and 0 once both agree.
    g.perksFlaws.keys[2] = 14;
    EXPECT_EQ(g.CheckPFCongruency(), 1);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&g.perksFlaws, 14), 1);
    mt7_GearInfo::SetPFValue(&g.perksFlaws, 20, 2);
    EXPECT_EQ(g.CheckPFCongruency(), 1);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&g.perksFlaws, 20), 0);
    EXPECT_EQ(g.CheckPFCongruency(), 0);
}

TEST(GearInfo, AvailabilityDropsKeysNotOffered)
{
    mt7_PerksFlawsInventory inv = Perk_Inventory(false);
    mt7_GearInfo g = Sample_Gear();
    // Key 40 is entered in both places, because the check has to free the list entry, which
    // becomes -1, and clear the mask value too, while the perk that is on offer keeps its 3.
    g.perksFlaws.keys[5] = 40;
    mt7_GearInfo::SetPFValue(&g.perksFlaws, 40, 1);
    EXPECT_EQ(g.CheckPFAvailability(&inv), 1);
    EXPECT_EQ(g.perksFlaws.keys[5], -1);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&g.perksFlaws, 40), 0);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&g.perksFlaws, 8), 3);
}

TEST(GearInfo, TextFormRoundTripsByteForByte)
{
    mt7_GearInfo g = Sample_Gear();
    const std::string text = Stored_Form([&](FILE *f) { EXPECT_EQ(g.Write(f, true), 0); });
    // In this text form four letters c fill the place of the CRC word, so the tag 'a' still sits
    // at index 4.
    EXPECT_EQ(text.substr(0, 6), "cccca\n") << text;
    // The high mask word is written first. ECM at 3 sets bits 10 and 11 of the low word, 0xC00;
    // DefActiveSens at 2 sets bit 48, which is bit 16 of the high word, 0x10000. The count and the
    // keywords of the listed perks follow.
    EXPECT_NE(text.find("PerksFlaws \"0X00010000\" \"0X00000C00\" \"2\" ECM DefActiveSens"), std::string::npos);
    EXPECT_NE(text.find("\tGRE HG Grenade whgm    4.000\n"), std::string::npos);

    mt7_GearInfo back;
    ASSERT_EQ(Read_From(back, text), 0);
    EXPECT_STREQ(back.chassis.string(), "Warden");
    EXPECT_STREQ(back.variant.string(), "Test Pattern");
    EXPECT_EQ(back.weapons.amount, 2);
    EXPECT_EQ(back.weapons.mainWeapon, 1);
    // The grenade entry was written from slot 2 and comes back in slot 1; likewise key 30 moves
    // from list entry 3 to entry 1.
    EXPECT_EQ(back.weapons.slots[1].weaponCode, mt7_WeaponTable::CodeOf("HG"));
    EXPECT_FLOAT_EQ(back.detection[5], 5.5f);
    EXPECT_EQ(back.stats.maneuverability, -1);
    EXPECT_EQ(back.perksFlaws.keys[1], 30);
    const std::string again = Stored_Form([&](FILE *f) { back.Write(f, true); });
    // The record compacts its weapon slots and its key list: the text of
    // the compacted record reads back to the same text.
    mt7_GearInfo third;
    ASSERT_EQ(Read_From(third, again), 0);
    EXPECT_EQ(Stored_Form([&](FILE *f) { third.Write(f, true); }), again);
    // The writer skips the holes itself, so the record with gaps and the compacted one give the
    // same text.
    EXPECT_EQ(again, text);
}

TEST(GearInfo, BinaryFormRoundTripsByteForByte)
{
    mt7_GearInfo g = Sample_Gear();
    const std::string stored = Stored_Form([&](FILE *f) { EXPECT_EQ(g.Write(f, false), 0); });
    // Nine bytes come before the record: the CRC word, the tag and a four-byte record length.
    ASSERT_GT(stored.size(), 9u);
    EXPECT_EQ(stored[4], 'b');
    // The CRC word is written over everything after it.
    uint32_t crc;
    memcpy(&crc, stored.data(), 4);
    EXPECT_EQ(crc, dp_crc32(reinterpret_cast<const unsigned char *>(stored.data()) + 4,
                            static_cast<int>(stored.size() - 4)));
    // The record is scrambled: the chassis name is not in the clear.
    EXPECT_EQ(stored.find("Warden"), std::string::npos);

    mt7_GearInfo back;
    ASSERT_EQ(Read_From(back, stored), 0);
    EXPECT_STREQ(back.chassis.string(), "Warden");
    EXPECT_EQ(back.weapons.amount, 2);
    // Slots 0 and 2 come back as 0 and 1; detection is not stored.
    EXPECT_EQ(back.weapons.slots[1].hardPoint, 172);
    EXPECT_STREQ(back.weapons.slots[1].fileName.string(), "whgm");
    EXPECT_EQ(back.detection[0], 0.0f);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&back.perksFlaws, 30), 2);
    // Moving the slots together and losing the detection values does not alter the stored bytes,
    // so a record can be read and written again without change.
    EXPECT_EQ(Stored_Form([&](FILE *f) { back.Write(f, false); }), stored);
}

TEST(GearInfo, CrcWordIsNotChecked)
{
    mt7_GearInfo g = Sample_Gear();
    std::string stored = Stored_Form([&](FILE *f) { g.Write(f, false); });
    // The exclusive or is sure to change the byte, so the CRC word no longer matches, yet the read
    // succeeds: the reader does not compare it.
    stored[0] = static_cast<char>(stored[0] ^ 0x5A);
    mt7_GearInfo back;
    EXPECT_EQ(Read_From(back, stored), 0);
    EXPECT_STREQ(back.variant.string(), "Test Pattern");
}

TEST(GearInfo, DamagedEnvelopes)
{
    mt7_GearInfo g = Sample_Gear();
    const std::string stored = Stored_Form([&](FILE *f) { g.Write(f, false); });
    mt7_GearInfo back;
    EXPECT_EQ(back.Read(nullptr, 10), mt7_GearInfo::NO_DATA);

    std::string unknownTag = stored;
    unknownTag[4] = 'z';
    EXPECT_EQ(Read_From(back, unknownTag), mt7_GearInfo::BAD_TAG);
    EXPECT_EQ(back.weapons.amount, 0);

    // Three bytes end before index 4, so there is no tag to look at and the answer is BAD_TAG, not
    // NO_DATA.
    EXPECT_EQ(Read_From(back, stored.substr(0, 3)), mt7_GearInfo::BAD_TAG);

    // A record length beyond the body, a body shorter than its fields, bytes
    // left over: each is refused and leaves the record empty.
    for (size_t cut : {size_t(9), stored.size() - 1, stored.size() - 30}) {
        // The cut at 9 keeps the whole header but no record byte; the other two end before the
        // length that the header promises.
        std::string shorter = stored.substr(0, cut);
        EXPECT_EQ(Read_From(back, shorter), mt7_GearInfo::NO_DATA) << cut;
        EXPECT_EQ(back.weapons.amount, 0) << cut;
        EXPECT_EQ(back.chassis.length(), 0u) << cut;
    }
    // The length word is rebuilt to match the 40 bytes that follow, so the length agrees with the
    // body and the refusal has to come from the fields running out.
    std::string body = stored.substr(0, 5);
    const std::string record = stored.substr(9, 40);  // fewer bytes than the fields need
    const uint32_t n = static_cast<uint32_t>(record.size());
    body.append(reinterpret_cast<const char *>(&n), 4);
    body += record;
    EXPECT_EQ(Read_From(back, body), mt7_GearInfo::NO_DATA);
    EXPECT_EQ(Read_From(back, stored + "xy"), mt7_GearInfo::NO_DATA);
    // Index 4 holds a valid 'b', and the next four letters q read as a length of 0x71717171, far
    // more than the body has.
    EXPECT_EQ(Read_From(back, std::string(5, 'b') + std::string(2000, 'q')), mt7_GearInfo::NO_DATA);
}

TEST(GearInfo, TextEdgeCases)
{
    mt7_GearInfo g;
    // Amount 0: no main weapon line, no slots.
    EXPECT_EQ(Read_From(g, "cccca\nHard_Point\n{\n\tAmount = 0\n}\nStats\n{\n\tArmor = 9\n}\n\n"), 0);
    EXPECT_EQ(g.weapons.amount, 0);
    EXPECT_EQ(g.stats.armor, 9);
    // Eight weapon lines fill seven slots.
    std::string text = "cccca\nHard_Point\n{\n\tAmount = 8\n\tMain_Weapon = 0\n";
    for (int i = 0; i < 8; ++i)
        text += "\tHP1 LMG LightMachineGun w" + std::to_string(i) + " 10.0\n";
    EXPECT_EQ(Read_From(g, text + "}\n\n"), 0);
    // The amount stays 8 as the text gives it, although the last slot is number 6 and "w7" finds
    // no place, so a loop over the slots needs a bound of its own.
    EXPECT_EQ(g.weapons.amount, 8);
    EXPECT_STREQ(g.weapons.slots[6].fileName.string(), "w6");
    // A perk listed without its value in the mask, a count above eleven, a
    // missing keyword: the record is refused.
    EXPECT_EQ(Read_From(g, "cccca\nPerksFlaws \"0x0\" \"0x0\" \"1\" ECM\n\n"), mt7_GearInfo::NO_DATA);
    EXPECT_EQ(Read_From(g, "cccca\nPerksFlaws \"0x0\" \"0x0\" \"12\" ECM\n\n"), mt7_GearInfo::NO_DATA);
    EXPECT_EQ(Read_From(g, "cccca\nPerksFlaws \"0x0\" \"0x400\" \"1\"\n\n"), mt7_GearInfo::NO_DATA);
    // The same mask passes once the keyword is there: 0x400 is a value of 1 for key 8, the count
    // is one and one keyword is listed. Case matters neither in the keyword nor in the hexadecimal
    // prefix.
    EXPECT_EQ(Read_From(g, "cccca\nPerksFlaws \"0x0\" \"0X400\" \"1\" ecm\n\n"), 0);
    EXPECT_EQ(g.perksFlaws.keys[0], 8);
}

TEST(Envelope, StandardWriterPatchesTheCrcEvenWithoutABody)
{
    mt7_MaximumSpeedTable table;
    // An empty table has no body to write and reports -1, but the envelope is complete by then:
    // four CRC bytes and the tag. The CRC therefore covers the single byte 'a'.
    const std::string stored = Stored_Form([&](FILE *f) { EXPECT_EQ(table.Write(f, true), -1); });
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[4], 'a');
    uint32_t crc;
    memcpy(&crc, stored.data(), 4);
    EXPECT_EQ(crc, dp_crc32(reinterpret_cast<const unsigned char *>("a"), 1));
    // Without a file to write to, the result is 1, which callers can tell apart from the -1 of a
    // missing body.
    EXPECT_EQ(table.Write(nullptr, false), 1);
}

} // namespace
