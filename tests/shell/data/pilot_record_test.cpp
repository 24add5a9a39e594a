/*
 * Checks how a pilot's record and the pilot list are written and read back, in a text and a binary
 * form. Objects become strings through Stored or Stored_Form, while damaged or unusual input is
 * built by hand with Body or a Byte_Writer. Read_From then parses the string into an object whose
 * fields are compared. Further cases look a squad mate up in the mission history, edit the list,
 * and write to streams that refuse the data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/data/mt7_characterinfo.h"
#include "shell/data/mt7_datafile.h"
#include "tests/shell/gamedata_support.h"
#include "util/byte_writer.h"

namespace {

// A null string pointer becomes a visible marker, so a text that was never set and one set to ""
// compare as different.
std::string PilotText(const astring &s)
{
    return s.string() ? s.string() : "<absent>";
}

// The two lists pair up by position: {"Ada", "Bo"} with {0, 2} gives Bo, in slot 1, a suspension
// of 2. The count comes from the names alone, and no length is checked here, so neither list may
// exceed the entry's five slots.
mt7_CharacterInfo::History Entry(const char *mission, int situation, std::initializer_list<const char *> pilots,
                                 std::initializer_list<int> suspension)
{
    mt7_CharacterInfo::History h;
    h.mission = mission;
    h.msnsituation = situation;
    int i = 0;
    for (const char *p : pilots) {
        h.pilots[i] = p;
        h.chassis[i] = "chassis";
        h.variant[i] = "variant";
        ++i;
    }
    h.npilots = i;
    i = 0;
    for (int s : suspension)
        h.suspension[i++] = s;
    return h;
}

mt7_CharacterInfo Sample()
{
    mt7_CharacterInfo c;
    c.name = "Ada";
    c.stats.kills = 7;
    c.stats.accuracy = 42.5f;
    // The inner quotes must not upset the reading of the other fields in the text form.
    // Expect_Same does not compare the biography itself.
    c.biography = "Flew \"everything\" once";
    c.picture = "ada.tga";
    c.gearChassis = "Hunter";
    c.gearVariant = "Stock";
    c.savecount = 3;
    c.branchcount = 2;
    c.lastsave = "00000002";
    c.history.push_back(Entry("First", 2, {"Ada", "Bo"}, {0, 2}));
    c.history.push_back(Entry("Second", 0, {"Ada"}, {0}));
    return c;
}

void Expect_Same(const mt7_CharacterInfo &a, const mt7_CharacterInfo &b)
{
    EXPECT_EQ(PilotText(a.name), PilotText(b.name));
    EXPECT_EQ(a.stats.kills, b.stats.kills);
    EXPECT_FLOAT_EQ(a.stats.accuracy, b.stats.accuracy);
    EXPECT_EQ(PilotText(a.sayname), PilotText(b.sayname));
    EXPECT_EQ(PilotText(a.picture), PilotText(b.picture));
    EXPECT_EQ(PilotText(a.gearChassis), PilotText(b.gearChassis));
    EXPECT_EQ(PilotText(a.gearVariant), PilotText(b.gearVariant));
    EXPECT_EQ(a.savecount, b.savecount);
    EXPECT_EQ(a.branchcount, b.branchcount);
    EXPECT_EQ(PilotText(a.lastsave), PilotText(b.lastsave));
    // Fatal, so that the loop below cannot index past the end of a shorter history. It leaves this
    // helper only; the calling test carries on.
    ASSERT_EQ(a.history.size(), b.history.size());
    for (size_t i = 0; i < a.history.size(); ++i) {
        EXPECT_EQ(PilotText(a.history[i].mission), PilotText(b.history[i].mission));
        EXPECT_EQ(a.history[i].msnsituation, b.history[i].msnsituation);
        EXPECT_EQ(a.history[i].npilots, b.history[i].npilots);
        for (int j = 0; j < a.history[i].npilots; ++j) {
            EXPECT_EQ(PilotText(a.history[i].pilots[j]), PilotText(b.history[i].pilots[j]));
            EXPECT_EQ(a.history[i].suspension[j], b.history[i].suspension[j]);
        }
    }
}

std::string Stored(mt7_CharacterInfo &c, bool text)
{
    return Stored_Form([&](FILE *f) { c.Write(f, text); });
}

TEST(PilotRecord, RoundTripsInBothForms)
{
    mt7_CharacterInfo fresh;
    mt7_CharacterInfo freshBack;
    ASSERT_EQ(0, Read_From(freshBack, Stored(fresh, false)));
    Expect_Same(fresh, freshBack);
    EXPECT_EQ("", PilotText(freshBack.sayname));   // present and empty
    EXPECT_EQ("<absent>", PilotText(freshBack.name));

    mt7_CharacterInfo sample = Sample();
    for (bool text : {false, true}) {
        // Declared inside the loop so that values read from the binary form cannot satisfy the
        // checks on the text form.
        mt7_CharacterInfo back;
        ASSERT_EQ(0, Read_From(back, Stored(sample, text))) << text;
        Expect_Same(sample, back);
    }
    const std::string text = Stored(sample, true);
    // The fifth byte tells the forms apart: 'a' for text here, 'b' in the binary record that
    // DamagedBinaryRecords puts together.
    EXPECT_EQ('a', text[4]);
    EXPECT_NE(std::string::npos, text.find("\tdfltgear \"Hunter\" \"Stock\"\n"));
    EXPECT_NE(std::string::npos, text.find("\t\tpilots \"Ada\" \"Bo\" \n"));
    EXPECT_NE(std::string::npos, text.find("\tsavecount \"3\"\n"));
}

// Four bytes and the letter 'a' stand where a stored record has its first five, so the reader
// takes what follows as the text form.
std::string Body(const std::string &text) { return std::string("cccca") + text + "\n"; }

TEST(PilotRecord, TextNumbersAndHistoryRules)
{
    mt7_CharacterInfo hex;
    // Numbers follow the C prefixes: 0x10 is hexadecimal 16 and 010 is octal 8.
    Read_From(hex, Body("{ kills 0x10 killed 010 }"));
    EXPECT_EQ(16, hex.stats.kills);
    EXPECT_EQ(8, hex.stats.killed);

    mt7_CharacterInfo history;
    // The word return reads as situation 2. The second block names neither mission nor situation
    // and so takes both from the first, while the suspensions 2 and 1 given in the first end up as
    // 0.
    Read_From(history, Body("{ history { mission \"x\" msnsituation return npilots 2 pilots \"A\" \"B\" "
                            "suspension 2 1 mission \"x\" } history { npilots 2 } }"));
    ASSERT_EQ(2u, history.history.size());
    EXPECT_EQ(0, history.history[0].suspension[0]);
    EXPECT_EQ(0, history.history[0].suspension[1]);
    EXPECT_EQ("x", PilotText(history.history[1].mission));   // kept from the block before
    EXPECT_EQ(2, history.history[1].msnsituation);

    // More than five pilots: the record keeps five.
    mt7_CharacterInfo many;
    Read_From(many, Body("{ history { npilots 7 pilots a b c d e f g suspension 1 1 1 1 1 1 1 } }"));
    ASSERT_EQ(1u, many.history.size());
    EXPECT_EQ(5, many.history[0].npilots);
    EXPECT_EQ("e", PilotText(many.history[0].pilots[4]));
}

// A count no record can hold stops at the end of the text instead of
// reading past it two thousand million times; the entry keeps five slots.
TEST(PilotRecord, AHistoryCountPastTheTextStopsAtItsEnd)
{
    // The largest 32-bit int and a count just one past the five slots stand beside the huge one,
    // to cover both edges.
    for (const char *count : {"2000000000", "2147483647", "6"}) {
        mt7_CharacterInfo c;
        Read_From(c, Body(std::string("{ history { npilots ") + count + " pilots \"A\" \"B\" suspension 1 2"));
        ASSERT_EQ(0u, c.history.size()) << "the entry never closed";
        mt7_CharacterInfo closed;
        // With the braces in place, a single name for a count of six or more still lets the entry
        // close. It is kept, its count cut to five.
        Read_From(closed, Body(std::string("{ history { mission \"m\" npilots ") + count + " pilots \"A\" } }"));
        ASSERT_EQ(1u, closed.history.size()) << count;
        EXPECT_EQ(5, closed.history[0].npilots) << count;
        EXPECT_EQ("A", PilotText(closed.history[0].pilots[0]));
    }
}

TEST(PilotRecord, StatusOfSquadMates)
{
    mt7_CharacterInfo c;
    c.history.push_back(Entry("m1", 2, {"Me", "Held"}, {0, 2}));
    mt7_CharacterInfo::History out;
    EXPECT_EQ(1, c.PilotStatusInHistory("Me", out));   // slot 0 never matches
    EXPECT_EQ(0, c.PilotStatusInHistory("Held", out));
    EXPECT_EQ("m1", PilotText(out.mission));
    c.history.push_back(Entry("m2", 0, {"Me"}, {0}));
    c.history.push_back(Entry("m3", 1, {"Me"}, {0}));
    // For a suspended mate the result tells how far back his entry lies: 0 while m1 is the newest,
    // 2 once m2 and m3 follow it. A name that is not found gives 1, as does the pilot in slot 0.
    EXPECT_EQ(2, c.PilotStatusInHistory("Held", out));   // two entries back
    EXPECT_EQ(1, c.PilotStatusInHistory("Nobody", out));
}

TEST(PilotRecord, DamagedBinaryRecords)
{
    mt7_CharacterInfo sample = Sample();
    const std::string bytes = Stored(sample, false);
    mt7_CharacterInfo extra;
    // One byte too many makes the read return 1, whereas a record cut nine bytes short still
    // returns 0 and keeps the fields read before the cut.
    EXPECT_EQ(1, Read_From(extra, bytes + "x"));
    mt7_CharacterInfo cut;
    EXPECT_EQ(0, Read_From(cut, bytes.substr(0, bytes.size() - 9)));
    EXPECT_EQ("Ada", PilotText(cut.name));

    // A history entry claiming eight pilots is refused, not written past.
    Byte_Writer out;
    // The fields are laid down in the order the reader takes them, with 0 for an absent string. A
    // value left out here would shift the eight away from the pilot count.
    out.U32(0);   // no name
    for (int i = 0; i < 7; ++i)
        out.I32(0);
    for (int i = 0; i < 5; ++i)
        out.U32(0);
    for (int i = 0; i < 3; ++i)
        out.I32(0);
    out.U32(0);
    out.U32(1);      // one entry
    out.U32(0);      // mission
    out.I32(2);      // return
    out.I32(8);      // eight pilots
    std::string body(out.Bytes.begin(), out.Bytes.end());
    mt7_CharacterInfo many;
    // The explicit length of 5 keeps the leading zero bytes, at which a plain C string would end.
    EXPECT_EQ(1, Read_From(many, std::string("\0\0\0\0b", 5) + body));
    EXPECT_TRUE(many.history.empty());
    mt7_CharacterInfo none;
    EXPECT_EQ(2, none.Read(nullptr, 0));
    EXPECT_EQ(2, none.Write(nullptr, true));
}

TEST(PilotInventory, ReadOnlyNodesCounterAndEdits)
{
    mt7_CharacterInventory inventory;
    // A '~' in front of the file name marks the pilot read-only. It is stripped from the stored
    // name and put back on writing. The counter 0X0000001A is 26.
    Read_From(inventory, Body("0X0000001A\n\n{\n\t+ \"Ada\"\t\"~0000000a\"\n\t+ \"Bo\"\t\"0000000b\"\n}\n"));
    EXPECT_EQ(26u, inventory.m_counter);
    ASSERT_NE(nullptr, inventory.FindCharacter("Ada"));
    EXPECT_TRUE(inventory.FindCharacter("Ada")->readOnly);
    EXPECT_EQ("0000000a", PilotText(inventory.FindCharacter("Ada")->file));
    EXPECT_FALSE(inventory.FindCharacter("Bo")->readOnly);
    EXPECT_EQ(nullptr, inventory.FindCharacter("ada"));

    const std::string text = Stored_Form([&](FILE *f) { inventory.Write(f, true); });
    EXPECT_NE(std::string::npos, text.find("0X0000001A\n"));
    EXPECT_NE(std::string::npos, text.find("\t+ \"Ada\"\t\"~0000000a\"\n"));

    inventory.AddCharacter("Bo", "0000000c", false);
    EXPECT_TRUE(inventory.m_dirty);
    // Adding a name twice keeps both nodes, and the lookup returns the older one, with file
    // 0000000b. RemoveCharacter takes out that same node, so its index is -1 afterwards and the
    // added node is the one found.
    mt7_CharacterInventory::CharacterNode *second = inventory.FindCharacter("Bo");
    EXPECT_EQ(0, inventory.RemoveCharacter("Bo"));
    EXPECT_EQ("0000000c", PilotText(inventory.FindCharacter("Bo")->file));   // the first one went
    EXPECT_EQ(-1, inventory.FindCharacterIndex(second));
    EXPECT_EQ(3, inventory.RemoveCharacter("Nobody"));
    EXPECT_EQ(2, inventory.RemoveCharacter(nullptr));

    const std::string binary = Stored_Form([&](FILE *f) { inventory.Write(f, false); });
    // A successful write clears the changed flag that AddCharacter set.
    EXPECT_FALSE(inventory.m_dirty);
    mt7_CharacterInventory back;
    EXPECT_EQ(0, Read_From(back, binary));
    EXPECT_EQ(26u, back.m_counter);
    EXPECT_EQ(2u, back.Nodes().GetCount());
    EXPECT_TRUE(back.FindCharacter("Ada")->readOnly);
}

} // namespace

namespace {

// A pilot's record and the pilot list report a stream that did not take
// them (here one open only for reading), in both forms, instead of success;
// the list stays marked changed.
TEST(PilotFiles, AWriteTheStreamRefusesIsReported)
{
    mt7_CharacterInfo pilot = Sample();
    mt7_CharacterInventory list;
    list.AddCharacter("Ada", "0000000a", false);
    for (bool text : {true, false}) {
        // Opening for reading gives a valid stream whose writes fail, so the refusal comes from
        // the stream and not from a null pointer.
        FILE *refusing = fopen("/dev/null", "r");
        ASSERT_NE(refusing, nullptr);
        EXPECT_NE(mt7_CharacterInfo::OK, pilot.Write(refusing, text)) << text;
        EXPECT_NE(0, list.Write(refusing, text)) << text;
        EXPECT_TRUE(list.m_dirty) << text;
        fclose(refusing);
        FILE *scratch = tmpfile();
        ASSERT_NE(scratch, nullptr);
        EXPECT_EQ(mt7_CharacterInfo::OK, pilot.Write(scratch, text)) << text;
        EXPECT_EQ(0, list.Write(scratch, text)) << text;
        EXPECT_FALSE(list.m_dirty) << text;
        // The good write cleared the flag. It is set again so that the refused write of the next
        // pass has a mark to preserve.
        list.m_dirty = true;
        fclose(scratch);
    }
}

} // namespace
