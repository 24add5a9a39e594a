// The rule tables: their text readers with the cases that matter, and
// binary round trips through the writers our data tool uses.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/data/mt7_ruletables.h"
#include "tests/shell/gamedata_support.h"

namespace {

// A text item: the envelope's "cccc", the tag, the body ended by the newline
// the reader gives up.
std::string Text_Item(const std::string &body)
{
    // The tag is fixed to 'a' here, so a test that needs an unknown tag has to build its string by
    // hand, as the hard point test does.
    return "cccca" + body + "\n";
}

// Works for any table with a Write(FILE *, bool) that returns 0. The check inside is an EXPECT, so
// a failing writer is reported and the bytes written so far are still returned to the caller.
template <class Table>
std::string Binary(Table &table)
{
    return Stored_Form([&](FILE *f) { EXPECT_EQ(table.Write(f, false), 0); });
}

TEST(MaximumSpeedTable, BandsAndLookups)
{
    mt7_MaximumSpeedTable t;
    // A table that has read nothing holds no bands and answers 0 instead of failing.
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 3), 0);
    // Numbers follow the C notation: 0x10 is 16 and 010 is octal, 8. Walker announces two bands
    // but gives three. Ground puts one band before its count and closes another on the same line
    // as its value.
    const std::string text = "Walker {\n entry_count 2\n"
                             " { lower_size 1\n upper_size 4\n maximum_mp 0x10\n }\n"
                             " { lower_size 4\n upper_size 8\n maximum_mp 010\n }\n"
                             " { lower_size 9\n upper_size 12\n maximum_mp 3\n }\n}\n"
                             "Ground {\n { lower_size 1\n upper_size 9\n maximum_mp 7\n }\n entry_count 1\n"
                             " { lower_size 1\n upper_size 5\n maximum_mp 20 }\n upper_size 9\n }\n";
    EXPECT_EQ(Read_From(t, Text_Item(text)), 0);
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 1), 16);
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 4), 16);  // overlapping: the first band
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 8), 8);
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 10), 0);  // the third band was dropped
    // The band before "entry_count" is dropped; the brace after 20 was
    // swallowed, so "upper_size 9" still belongs to that band.
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_GROUND, 9), 20);
    // No block named this system, so it has no bands. The next value, 7, lies outside the five
    // systems the table stores, and it too must give 0 instead of reading past them.
    EXPECT_EQ(t.GetMaxMP(mt7_VehicleMovementSystem::MS_HOVER, 2), 0);
    EXPECT_EQ(t.GetMaxMP(MT_VEHICLE_MOVEMENT_SYSTEM(7), 2), 0);
    // One movement point is 6 km/h. The way back is a whole-number division that cuts towards
    // zero: 17 / 6 = 2, 5 / 6 = 0, and -7 / 6 = -1 where rounding down would give -2.
    EXPECT_EQ(t.MP_to_KPH(3), 18);
    EXPECT_EQ(t.KPH_to_MP(17), 2);
    EXPECT_EQ(t.KPH_to_MP(5), 0);
    EXPECT_EQ(t.KPH_to_MP(-7), -1);

    const std::string stored = Binary(t);
    mt7_MaximumSpeedTable back;
    EXPECT_EQ(Read_From(back, stored), 0);
    EXPECT_EQ(Binary(back), stored);
    // A single byte left over after the last system is an error, even though the data before it is
    // complete.
    EXPECT_EQ(Read_From(back, stored + "x"), 2);
    // A text ending inside a block stops there.
    mt7_MaximumSpeedTable open;
    EXPECT_EQ(Read_From(open, Text_Item("Walker {\n entry_count 1\n { lower_size 1\n")), 0);
    // A null buffer is refused with its own code, 1, whatever length comes with it.
    EXPECT_EQ(open.Read(nullptr, 4), 1);
}

// A binary table's band count is checked against the bytes left before
// anything is sized from it.
TEST(MaximumSpeedTable, BinaryCountsBeyondTheRecordAreRefused)
{
    mt7_MaximumSpeedTable t;
    ASSERT_EQ(Read_From(t, Text_Item("Walker {\n entry_count 1\n { lower_size 1\n upper_size 4\n maximum_mp 6\n }\n}\n")),
              0);
    // With one band in the whole table, the record ends in five four-byte counts and one
    // twelve-byte band. The first count therefore lies 5 * 4 + 12 = 32 bytes before the end.
    const std::string stored = Binary(t);
    // The first count is the largest signed number, the second is -1 when taken as signed, and 3
    // is a believable count that still does not fit: three bands need 36 bytes and only 28 follow
    // the count.
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 3u}) {
        std::string damaged = stored;
        // The first system's count follows the envelope's header.
        const size_t at = damaged.size() - 5 * 4 - 12;
        // The old count is read back before it is overwritten. If the layout changes, the test
        // stops here instead of damaging some other field and passing for the wrong reason.
        uint32_t one = 0;
        memcpy(&one, &damaged[at], 4);
        ASSERT_EQ(one, 1u);
        memcpy(&damaged[at], &count, 4);
        mt7_MaximumSpeedTable back;
        EXPECT_EQ(Read_From(back, damaged), 2) << count;
    }
}

TEST(ArmorWeaponAmmunitionTables, TextAndBinary)
{
    mt7_ArmorRatingTable armor;
    EXPECT_EQ(armor.m_maximum[0], 0);
    EXPECT_EQ(mt7_ArmorRatingTable::MINIMUM_ARMOR_RATING, 1);
    // Rows are found by class name, so classes may be left out: Gear is entry 0 and Vtol entry 8.
    // The value 0x0A is accepted as 10, unlike in the weapon table's threat column.
    EXPECT_EQ(Read_From(armor, Text_Item("max_rating\nGear 18\nVtol 0x0A\n")), 0);
    EXPECT_EQ(armor.m_maximum[0], 18);
    EXPECT_EQ(armor.m_maximum[8], 10);
    mt7_ArmorRatingTable armorBack;
    EXPECT_EQ(Read_From(armorBack, Binary(armor)), 0);
    EXPECT_EQ(armorBack.m_maximum[8], 10);

    mt7_WeaponTable weapons;
    EXPECT_EQ(Read_From(weapons, Text_Item("entry_count 2\nMAC \"Medium Gun\" 14 0.1 3\nVS \"Blade\" 0x10 0 1\n")), 0);
    EXPECT_EQ(weapons[mt7_WeaponTable::CodeOf("MAC")].name, "Medium Gun");
    EXPECT_FLOAT_EQ(weapons[mt7_WeaponTable::CodeOf("MAC")].ammo_threat, 0.1f);
    EXPECT_EQ(weapons[89].threat, 0);  // "0x10" does not convert as decimal
    // No row was read for indexes 0 and 90. They still give an entry to look at, and its code of
    // -1 tells the caller that no weapon stands there.
    EXPECT_EQ(weapons[0].code, -1);
    EXPECT_EQ(weapons[90].code, -1);
    EXPECT_EQ(mt7_WeaponTable::CodeName(89), std::string("VS"));
    mt7_WeaponTable weaponsBack;
    const std::string stored = Binary(weapons);
    EXPECT_EQ(Read_From(weaponsBack, stored), 0);
    EXPECT_EQ(Binary(weaponsBack), stored);
    // The two kinds of damage give different codes: bytes after a complete table give 3, a table
    // cut in half gives RULE_BAD_DATA.
    EXPECT_EQ(Read_From(weaponsBack, stored + "zz"), 3);
    EXPECT_EQ(Read_From(weaponsBack, stored.substr(0, stored.size() / 2)), RULE_BAD_DATA);

    mt7_AmmunitionLoadTable ammo;
    // The block comes before both counts, so there is no row size to read it with, and the result
    // is 2. The same object then reads a good text, so a failed read does not spoil it.
    EXPECT_EQ(Read_From(ammo, Text_Item("{ * 1 ;\n}\n")), 2);
    // With three columns announced, the 99 in the first row is dropped, and the colon before 12
    // does not keep that value from being read as the third.
    EXPECT_EQ(Read_From(ammo, Text_Item("entry_count 2\nincrease_count 3\n{\n * 4 * 8 : 12 * 99 ;\n * 2 * 4 * 6 ;\n}\n")),
              0);
    // The second argument is the row, counted from one, and the first selects the column. In row
    // 2, which holds 2, 4 and 6, a first argument of 2 gives the first column, while 1 falls
    // before it and gives 0.
    EXPECT_EQ(ammo.GetMaxAmmunitionLoad(7, 2), 6);
    EXPECT_EQ(ammo.GetMaxAmmunitionLoad(9, 1), 12);
    EXPECT_EQ(ammo.GetMaxAmmunitionLoad(2, 2), 2);
    EXPECT_EQ(ammo.GetMaxAmmunitionLoad(1, 2), 0);
    EXPECT_EQ(ammo.GetMaxAmmunitionLoad(9, 5), 6);  // size beyond the rows: the last row
    mt7_AmmunitionLoadTable single;
    // Line breaks do not matter inside the block: a whole table may stand on one line.
    EXPECT_EQ(Read_From(single, Text_Item("entry_count 1\nincrease_count 1\n{ * 5 ; }\n")), 0);
    EXPECT_EQ(single.GetMaxAmmunitionLoad(3, 1), 5);
    mt7_AmmunitionLoadTable ammoBack;
    EXPECT_EQ(Read_From(ammoBack, Binary(ammo)), 0);
    EXPECT_EQ(ammoBack.GetMaxAmmunitionLoad(7, 2), 6);
}

// Count lines after the data block change no row: the table keeps the rows
// it read, its counts say so, and no lookup reads past a row.
TEST(ArmorWeaponAmmunitionTables, CountsAfterTheBlockDescribeTheRowsHeld)
{
    // The counts expected are those of the rows really read, whatever the lines after the block
    // claim, so they can differ from the last numbers in the text.
    struct Case {
        const char *text;
        int32_t entries, increases;
    } cases[] = {
        {"entry_count 2\nincrease_count 3\n{\n * 4 * 8 * 12 ;\n * 2 * 4 * 6 ;\n}\nincrease_count 200\n", 2, 3},
        {"entry_count 2\nincrease_count 3\n{\n * 4 * 8 * 12 ;\n * 2 * 4 * 6 ;\n}\nentry_count 9\n"
         "increase_count 40\n",
         2, 3},
        {"entry_count 2\nincrease_count 3\n", 0, 0},   // no block: no rows
    };
    for (const Case &c : cases) {
        // Adds the text of the case to any failure message, since all cases share the same checks.
        SCOPED_TRACE(c.text);
        mt7_AmmunitionLoadTable ammo;
        EXPECT_EQ(Read_From(ammo, Text_Item(c.text)), 0);
        EXPECT_EQ(ammo.entry_count, c.entries);
        EXPECT_EQ(ammo.increase_count, c.increases);
        // Both lookups are past the edges and so fall on the last column of the last row: the 6 in
        // 2, 4, 6. With no rows there is nothing to fall back on and the answer is 0.
        int wanted = c.entries ? 6 : 0;
        EXPECT_EQ(ammo.GetMaxAmmunitionLoad(150, 2), wanted);   // past the last column
        EXPECT_EQ(ammo.GetMaxAmmunitionLoad(150, 8), wanted);   // past the last row
        mt7_AmmunitionLoadTable back;
        // The writer relies on the counts matching the rows. A count of 200 or 40 kept from the
        // text would describe a body that was never written.
        EXPECT_EQ(Read_From(back, Binary(ammo)), 0);
        EXPECT_EQ(back.GetMaxAmmunitionLoad(150, 2), wanted);
    }
    // Counts set by hand past the rows read no further than the rows.
    mt7_AmmunitionLoadTable hand;
    ASSERT_EQ(Read_From(hand, Text_Item("entry_count 1\nincrease_count 2\n{ * 3 * 5 ; }\n")), 0);
    hand.increase_count = 50;
    EXPECT_EQ(hand.GetMaxAmmunitionLoad(40, 1), 5);
}

TEST(PerksFlawsTable, Formulas)
{
    mt7_PerksFlawsTable t;
    std::string text;
    // Each entry gets its own index as its formula, so a cost read back shows which entry was
    // used: entry 52 must cost 52.
    for (int i = 0; i < mt7_PerksFlawsTable::ENTRY_COUNT; ++i)
        text += std::string(mt7_PerksFlawsTable::EntryName(i)) + " \"" + std::to_string(i) + "\"\n";
    ASSERT_EQ(Read_From(t, Text_Item(text)), 0);
    EXPECT_EQ(t[52].name, "Weak_Point");
    EXPECT_FLOAT_EQ(t.GetCost(52, nullptr), 52.0f);

    // The letters in params say, in order, which variable each argument fills: with "%h%S", a is
    // H_Range and b is Size, so "H_Range Size -" gives 2 - 6 = -4.
    struct Case {
        const char *formula;
        const char *params;
        int a, b;
        float cost;
    };
    // Formulas are postfix. RndUp goes to the next whole number even from a whole one, so 3 gives
    // 4 and 2.5 gives 3, while RndDown cuts -1.5 to -1. "if" takes condition, value if true, value
    // if false. Names ignore case, commas separate like blanks, and an unknown word, too few
    // values or too many give 0.
    const Case cases[] = {
        {"R", nullptr, 0, 0, 0},
        {"R", "", 5, 0, 0},
        {"Crew Passenger +", "%C%P", 1, 0, 1},
        {"size", "%S", 7, 0, 7},
        {"SIZE 2 *", "%S", 3, 0, 6},
        {"-1.5 RndDown", nullptr, 0, 0, -1},
        {"3 RndUp", nullptr, 0, 0, 4},
        {"2.5 RndUp", nullptr, 0, 0, 3},
        {"0 5 7 if", nullptr, 0, 0, 7},
        {"1 5 7 if", nullptr, 0, 0, 5},
        {"R,2,*", "%R", 4, 0, 8},
        {"R 2 * 1 +", "%R", 3, 0, 7},
        {"Limited 4 9 if", "%L", 0x100, 0, 9},  // only the low byte counts
        {"H_Range Size -", "%h%S", 2, 6, -4},
        {"WpnCount", "%x%w", 3, 0, 3},  // an unknown letter takes no argument
        {"bogus", nullptr, 0, 0, 0},
        {"+", nullptr, 0, 0, 0},  // pops more than it pushed
        {"1 1 1 1 1 1 1 1 1 1 1", nullptr, 0, 0, 0},  // more than ten values
        {"R", "%", 9, 0, 0},
    };
    for (const Case &c : cases) {
        // Each case overwrites the formula of the same entry, so after the loop entry 10 holds the
        // last one, "R". That is what the binary round trip is checked against.
        t[10].cost = c.formula;
        EXPECT_FLOAT_EQ(t.GetCost(10, c.params, c.a, c.b), c.cost) << c.formula;
    }
    // Entry 53 was given no formula by the loop above, which would have made it cost 53, so it
    // lies past the table and costs 0.
    EXPECT_FLOAT_EQ(t.GetCost(53, nullptr), 0.0f);
    const std::string stored = Binary(t);
    mt7_PerksFlawsTable back;
    EXPECT_EQ(Read_From(back, stored), 0);
    EXPECT_EQ(back[10].cost, "R");
    EXPECT_EQ(Binary(back), stored);
}

TEST(MultiplierRatingDescTables, TextAndBinary)
{
    mt7_MultiplierTable m;
    // The values mean nothing until the bounds are known, so a block without them is refused with
    // 2.
    EXPECT_EQ(Read_From(m, Text_Item("{ 1.0 }\n")), 2);
    // Bounds 1 to 4 leave room for four values, so the fifth, 9.0, is dropped. The index is the
    // rating itself: m[1] is the first value and m[4] the last, and ratings on either side give 0.
    EXPECT_EQ(Read_From(m, Text_Item("lower 1\nupper 4\n{ 0.5, 1.0, 1.5, 2.0, 9.0 }\n")), 0);
    EXPECT_FLOAT_EQ(m[1], 0.5f);
    EXPECT_FLOAT_EQ(m[4], 2.0f);
    EXPECT_FLOAT_EQ(m[0], 0.0f);
    EXPECT_FLOAT_EQ(m[5], 0.0f);
    mt7_MultiplierTable mBack;
    const std::string stored = Binary(m);
    EXPECT_EQ(Read_From(mBack, stored), 0);
    EXPECT_FLOAT_EQ(mBack[3], 1.5f);
    EXPECT_EQ(Binary(mBack), stored);
    mt7_MultiplierTable flat;
    // A range of a single rating is refused, even though the one value it needs is there.
    EXPECT_EQ(Read_From(flat, Text_Item("lower 2\nupper 2\n{ 1.0 }\n")), RULE_BAD_DATA);

    mt7_SimpleRatingTable r;
    // The two bounds may come in either order, and on one line.
    EXPECT_EQ(Read_From(r, Text_Item("upper 3 lower -2")), 0);
    EXPECT_EQ(r.m_minimum, -2);
    EXPECT_EQ(r.m_maximum, 3);
    mt7_SimpleRatingTable bad;
    EXPECT_EQ(Read_From(bad, Text_Item("lower 3 upper 1")), RULE_BAD_DATA);
    // One bound alone is as bad as a reversed pair: the table needs both ends in order.
    EXPECT_EQ(Read_From(bad, Text_Item("lower 3")), RULE_BAD_DATA);

    mt7_DescTable d;
    EXPECT_EQ(Read_From(d, Text_Item("0\n{ 1 \"a\" \"b\" \"c\" }")), RULE_BAD_DATA);
    // The count of 2 decides what is kept, so the third block is dropped. The second repeats key 1
    // and is stored all the same, but a lookup stops at the first match. A quoted text may run
    // over a line break.
    EXPECT_EQ(Read_From(d, Text_Item("2\n{ 1 \"one\" \"x\" \"line\nbreak\" }\n{ 1 \"again\" \"y\" \"z\" }\n"
                                     "{ 2 \"dropped\" \"\" \"\" }\n")),
              0);
    ASSERT_NE(d.GetDesc(1), nullptr);
    EXPECT_EQ(d.GetDesc(1)->texts[0], "one");
    EXPECT_EQ(d.GetDesc(1)->texts[2], "line\nbreak");
    EXPECT_EQ(d.GetDesc(2), nullptr);
    mt7_DescTable dBack;
    EXPECT_EQ(Read_From(dBack, Binary(d)), 0);
    EXPECT_EQ(dBack.m_entries.size(), 2u);
    // The hidden second entry survives the round trip too: the entries are stored one by one, not
    // looked up by key.
    EXPECT_EQ(dBack.m_entries[1].texts[0], "again");
}

TEST(HardPointTables, TextsAndArcs)
{
    mt7_HpDesc texts;
    EXPECT_EQ(texts.Read(nullptr, 3), 2);
    // Gear is class 0 and wheel class 6. Two hard points share one text here, and the wheel's text
    // stands without quotes, which is accepted for a single word.
    EXPECT_EQ(Read_From(texts, Text_Item("gear {\n HP1 \"Right Hand\"\n HP2 \"Right Hand\"\n GRE \"Belt\"\n}\n"
                                         "wheel {\n HP1 Turret\n}\n")),
              0);
    EXPECT_STREQ(texts.GetHpDesc(0, 164), "Right Hand");
    // A point without a text, a class without a block and a number before the first hard point all
    // give null, so callers must check before using the text.
    EXPECT_EQ(texts.GetHpDesc(0, 166), nullptr);
    EXPECT_EQ(texts.GetHpDesc(9, 164), nullptr);
    EXPECT_EQ(texts.GetHpDesc(0, 163), nullptr);
    EXPECT_EQ(texts.GetHpToken(0, "Belt"), 172);
    // Two points carry this text, and the first, 164, wins. The search respects case, unlike the
    // name lookups of the inventories, so "right hand" gives -1.
    EXPECT_EQ(texts.GetHpToken(0, "Right Hand"), 164);
    EXPECT_EQ(texts.GetHpToken(0, "right hand"), -1);
    EXPECT_EQ(texts.GetHpToken(6, "Turret"), 164);
    mt7_HpDesc textsBack;
    EXPECT_EQ(Read_From(textsBack, Binary(texts)), 0);
    EXPECT_EQ(textsBack.GetHpToken(6, "Turret"), 164);

    mt7_HardPointsDescTable arcs;
    // The unknown word takes no place in the row: the three arcs are FF, T, FF, which puts T at
    // index 1.
    EXPECT_EQ(Read_From(arcs, Text_Item("Gear 3 FF junk T FF\nVtol 2 T")), 0);
    ASSERT_EQ(arcs.m_arcs[0].size(), 3u);
    EXPECT_EQ(arcs.m_arcs[0][1], mt7_HardPointsDescTable::ARC_T);
    ASSERT_EQ(arcs.m_arcs[8].size(), 2u);
    EXPECT_EQ(arcs.m_arcs[8][0], mt7_HardPointsDescTable::ARC_T);
    EXPECT_EQ(arcs.m_arcs[8][1], mt7_HardPointsDescTable::ARC_FF);  // missing at the end
    mt7_HardPointsDescTable arcsBack;
    const std::string stored = Binary(arcs);
    EXPECT_EQ(Read_From(arcsBack, stored), 0);
    EXPECT_EQ(Binary(arcsBack), stored);
    // The body is a good binary table and only the tag is changed to 'z', so the refusal can come
    // from nothing else.
    EXPECT_EQ(Read_From(arcsBack, "cccc" + std::string("z") + stored.substr(5)), RULE_BAD_DATA);
}

} // namespace
