/*
 * Checks a table of strings that is filled from a layout block or built empty with a given count.
 * The fixture creates the layout registry first, because Block enters its blocks there and the
 * table looks them up by name. The tests cover how the count is found, what an absent entry
 * returns, and how storage behaves when strings or the count change.
 */
#include "common/widgets/ovu_stringtable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OVU_ERRCODE err = -99;
        registry = new ovu_Ldl(&err, nullptr);
        ASSERT_EQ(err, 0);
    }
    // This also runs when the assertion in SetUp fails; the pointer starts as null, so the delete
    // does no harm.
    void TearDown() override { delete registry; }
    ldl_datablock *Block(const char *name) { return new ldl_datablock(ovu_Ldl::GetLdl(), name, nullptr, nullptr); }
    ovu_Ldl *registry = nullptr;
};

TEST_F(StringTableTest, CountGivenLeavesGapsNull)
{
    ldl_datablock *b = Block("msgs");
    b->AddAttribute("numstrings", int32_t(3));
    b->AddAttribute("string0", "zero");
    b->AddAttribute("string2", "two");
    OVU_ERRCODE err = -99;
    char name[] = "msgs";
    ovu_StringTable t(&err, name);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(t.GetNumStrings(), 3);
    EXPECT_STREQ(t.GetString(0), "zero");
    // A gap and an index outside the table both return null, so a caller has to compare with
    // GetNumStrings to tell them apart.
    EXPECT_EQ(t.GetString(1), nullptr);
    EXPECT_STREQ(t.GetString(2), "two");
    EXPECT_EQ(t.GetString(-1), nullptr);
    EXPECT_EQ(t.GetString(3), nullptr);
}

// Without a count the entries are numbered until one is missing: string2 is absent, so string3 is
// not reached and the count is 2. A count stored as text is ignored in the same way, which leaves
// 1 instead of 9.
TEST_F(StringTableTest, WithoutIntCountTheUnbrokenRunCounts)
{
    ldl_datablock *b = Block("run");
    b->AddAttribute("string0", "a");
    b->AddAttribute("string1", "b");
    b->AddAttribute("string3", "d");
    ldl_datablock *c = Block("textcount");
    c->AddAttribute("numstrings", "9");
    c->AddAttribute("string0", "only");
    OVU_ERRCODE err = -99;
    char run[] = "run", textcount[] = "textcount";
    ovu_StringTable t(&err, run);
    EXPECT_EQ(t.GetNumStrings(), 2);
    ovu_StringTable u(&err, textcount);
    EXPECT_EQ(u.GetNumStrings(), 1);
}

TEST_F(StringTableTest, MissingBlockAndHugeCount)
{
    // Starts as success, so the refusal must really be written.
    OVU_ERRCODE err = 0;
    char missing[] = "missing";
    ovu_StringTable t(&err, missing);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
    EXPECT_EQ(t.GetNumStrings(), 0);
    ldl_datablock *b = Block("huge");
    b->AddAttribute("numstrings", int32_t(2000000000));
    char huge[] = "huge";
    ovu_StringTable u(&err, huge);
    EXPECT_EQ(err, OVU_ERRCODE_NOMEMORY);
    EXPECT_EQ(u.GetNumStrings(), 0);
}

TEST_F(StringTableTest, SetStringReusesOrReplacesStorage)
{
    OVU_ERRCODE err = -99;
    // The long literal selects the constructor that takes a count.
    ovu_StringTable t(&err, 2L);
    EXPECT_EQ(err, 0);
    char longText[] = "a longer text", shortText[] = "short", longer[] = "a much much longer text";
    EXPECT_EQ(t.SetString(longText, 0), 0);
    char *storage = t.GetString(0);
    EXPECT_EQ(t.SetString(shortText, 0), 0);
    // The shorter text is written into the storage already there, so a pointer fetched earlier now
    // shows the new text. A longer text may move, and such a pointer must then be fetched again.
    EXPECT_EQ(t.GetString(0), storage);
    EXPECT_STREQ(t.GetString(0), "short");
    EXPECT_EQ(t.SetString(longer, 0), 0);
    EXPECT_STREQ(t.GetString(0), "a much much longer text");
    EXPECT_EQ(t.SetString(nullptr, 0), 0);
    EXPECT_EQ(t.GetString(0), nullptr);
    EXPECT_EQ(t.SetString(shortText, 2), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(t.SetString(shortText, -1), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(StringTableTest, ResizingKeepsTheFirstEntries)
{
    OVU_ERRCODE err = -99;
    ovu_StringTable t(&err, 3L);
    char a[] = "a", b[] = "b", c[] = "c";
    t.SetString(a, 0);
    t.SetString(b, 1);
    t.SetString(c, 2);
    EXPECT_EQ(t.SetNumStrings(-1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(t.GetNumStrings(), 3);
    // The return value is the count before the call. Shrinking drops the entries at the end, and
    // growing adds null ones.
    EXPECT_EQ(t.SetNumStrings(2), 3);
    EXPECT_STREQ(t.GetString(1), "b");
    EXPECT_EQ(t.GetString(2), nullptr);
    EXPECT_EQ(t.SetNumStrings(4), 2);
    EXPECT_STREQ(t.GetString(0), "a");
    EXPECT_EQ(t.GetString(3), nullptr);
    EXPECT_EQ(t.SetNumStrings(0), 4);
    EXPECT_EQ(t.GetString(0), nullptr);
}

}  // namespace
