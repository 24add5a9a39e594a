/*
 * Checks the ovu_Ldl registry and the data blocks of the reader it hands out: lookup by dotted
 * name, typed attribute reads, bindings between objects and names, and a dimension's values
 * written into a block. Blocks are put into the reader directly, without a layout file. The
 * registry's calls are static, so they reach the one made in SetUp without being handed it, and
 * once it is deleted they answer with an error, null or false.
 */
#include "ldl/ovu_ldl.h"

#include <gtest/gtest.h>

#include "common/core/ovu_dimension.h"
#include "ldl/ldl.h"

namespace {

class LdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value other than success, so the check below passes only if the constructor sets the
        // code itself.
        OVU_ERRCODE err = -99;
        registry = new ovu_Ldl(&err, nullptr);
        ASSERT_EQ(err, 0);
        reader = ovu_Ldl::GetLdl();
        ASSERT_NE(reader, nullptr);
    }
    // The reader is not deleted here, since it was obtained from the registry. Deleting a null
    // registry does nothing, which the test that removes it early relies on.
    void TearDown() override { delete registry; }

    // Constructing a block also enters it in the reader, so tests can find it by name without
    // adding it.
    ldl_datablock *Block(const char *name) { return new ldl_datablock(reader, name, nullptr, nullptr); }

    ovu_Ldl *registry = nullptr;
    ldl *reader = nullptr;
};

TEST_F(LdlTest, FullNamesAreFoundWithoutRegardToCase)
{
    ldl_datablock *b = Block("Escape.Bkgnd.Sound");
    EXPECT_EQ(reader->FindDataBlock("escape.bkgnd.sound", nullptr), b);
    EXPECT_STREQ(b->ShortName(), "Sound");
    // Only the full dotted name was created, yet the outer blocks "Escape" and "Escape.Bkgnd"
    // exist too.
    ldl_datablock *outer = reader->FindDataBlock("ESCAPE", nullptr);
    ASSERT_NE(outer, nullptr);
    // With an outer block given, the name is looked up relative to it. The stored spelling is kept
    // although the search ignores case.
    ldl_datablock *mid = reader->FindDataBlock("bkgnd", outer);
    ASSERT_NE(mid, nullptr);
    EXPECT_STREQ(mid->FullName(), "Escape.Bkgnd");
    EXPECT_EQ(reader->FindDataBlock("sound", mid), b);
    EXPECT_EQ(reader->FindDataBlock("missing", nullptr), nullptr);
    char valid[] = "escape.BKGND", invalid[] = "escape.none";
    EXPECT_TRUE(ovu_Ldl::IsValid(valid));
    EXPECT_FALSE(ovu_Ldl::IsValid(invalid));
}

TEST_F(LdlTest, TypedReadsFollowTheAttributeType)
{
    ldl_datablock *b = Block("typed");
    b->AddAttribute("i", 7);
    b->AddAttribute("half", 2.5);
    b->AddAttribute("neghalf", -2.5);
    b->AddAttribute("flag", true);
    b->AddAttribute("text", "hello");
    EXPECT_EQ(b->GetAttributeType("I"), LDL_ATTRIBUTE_INT);
    EXPECT_EQ(b->GetAttributeType("half"), LDL_ATTRIBUTE_DOUBLE);
    EXPECT_EQ(b->GetAttributeType("TEXT"), LDL_ATTRIBUTE_STRING);
    EXPECT_EQ(b->GetAttributeType("flag"), LDL_ATTRIBUTE_BOOL);
    EXPECT_EQ(b->GetAttributeType("nothing"), LDL_ATTRIBUTE_NONE);
    EXPECT_EQ(b->GetInt("i"), 7);
    // Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2, as rounding down x +
    // 0.5 does.
    EXPECT_EQ(b->GetInt("half"), 3);
    EXPECT_EQ(b->GetInt("neghalf"), -2);
    // Kinds are not converted here: a true flag reads as 0, the same answer as for text or a
    // missing name, so GetAttributeType is needed to tell them apart.
    EXPECT_EQ(b->GetInt("flag"), 0);
    EXPECT_EQ(b->GetInt("text"), 0);
    EXPECT_EQ(b->GetInt("nothing"), 0);
    EXPECT_STREQ(b->GetString("Text"), "hello");
    EXPECT_EQ(b->GetString("i"), nullptr);
    EXPECT_TRUE(b->GetBool("flag"));
    EXPECT_FALSE(b->GetBool("i"));
    EXPECT_FALSE(b->GetBool("nothing"));
}

TEST_F(LdlTest, AddingAnAttributeOfAnotherTypeKeepsTheOldValue)
{
    ldl_datablock *b = Block("clash");
    b->AddAttribute("x", 2.0);
    // The int 5 is refused because x holds a double; a second double, 4.0, is accepted and
    // replaces the first.
    EXPECT_EQ(b->AddAttribute("x", 5), 0);
    EXPECT_EQ(b->GetAttributeType("x"), LDL_ATTRIBUTE_DOUBLE);
    EXPECT_EQ(b->AddAttribute("x", 4.0), 1);
    EXPECT_EQ(b->GetDouble("x"), 4.0);
    EXPECT_EQ(b->SetValue("absent", 1), 0);
}

TEST_F(LdlTest, BindingsAnswerByObjectAndByName)
{
    int a = 0, b = 0;
    char name[] = "win.ok", other[] = "win.cancel";
    EXPECT_EQ(ovu_Ldl::GetObject(name), nullptr);
    EXPECT_EQ(ovu_Ldl::Associate(&a, name), 0);
    EXPECT_EQ(ovu_Ldl::Associate(&a, name), 0);  // adds nothing
    EXPECT_EQ(ovu_Ldl::Associate(&b, name), 0);
    // Two objects share the name, and the one bound first answers. Removing it lets the next one
    // answer.
    EXPECT_EQ(ovu_Ldl::GetObject(name), &a);
    EXPECT_STREQ(ovu_Ldl::GetBlock(&b), "win.ok");
    EXPECT_EQ(ovu_Ldl::GetObject(other), nullptr);
    EXPECT_EQ(ovu_Ldl::Associate(nullptr, name), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Ldl::Associate(&a, nullptr), OVU_ERRCODE_BADARGUMENT);

    EXPECT_EQ(ovu_Ldl::Remove(&a), 0);
    EXPECT_EQ(ovu_Ldl::GetObject(name), &b);
    EXPECT_EQ(ovu_Ldl::GetBlock(&a), nullptr);
    // a has no binding left, so a second removal is refused. Without a registry the same call
    // gives a bad argument instead.
    EXPECT_EQ(ovu_Ldl::Remove(&a), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(ovu_Ldl::Remove(&b), 0);
    EXPECT_EQ(ovu_Ldl::GetObject(name), nullptr);
}

TEST_F(LdlTest, RemoveWithoutARegistryIsBadArgument)
{
    delete registry;
    // Cleared so that TearDown doesn't delete the registry a second time.
    registry = nullptr;
    int a = 0;
    EXPECT_EQ(ovu_Ldl::Remove(&a), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Ldl::GetLdl(), nullptr);
    char name[] = "x";
    EXPECT_EQ(ovu_Ldl::GetObject(name), nullptr);
    EXPECT_FALSE(ovu_Ldl::IsValid(name));
}

TEST_F(LdlTest, ModifyAttributesWritesUnderTheKeysOfTheCurrentModes)
{
    ldl_datablock *b = Block("edit");
    b->AddAttribute("xpix", 11);
    b->AddAttribute("ypix", 22);
    ovu_Dimension *dim = new ovu_Dimension(nullptr);
    // Horizontal position and vertical size are made relative and so go to the "pct" keys; the
    // other two keep their default mode and go to the "pix" keys.
    dim->AbsoluteHorizontalPosition(0);
    dim->SetHorizontalPositionRaw(25);
    dim->SetVerticalPositionRaw(40);
    dim->AbsoluteVerticalSize(0);
    dim->SetHorizontalSizeRaw(100);
    dim->SetVerticalSizeRaw(50);
    char name[] = "edit", missing[] = "nope";
    EXPECT_EQ(ovu_Ldl::ModifyAttributes(name, dim), 1);
    EXPECT_EQ(b->GetInt("xpct"), 25);
    EXPECT_EQ(b->GetInt("xpix"), 11);   // the other unit's key stays
    EXPECT_EQ(b->GetInt("ypix"), 40);   // replaced
    // The block had no size keys before, so missing keys are added, not only existing ones
    // replaced.
    EXPECT_EQ(b->GetInt("widthpix"), 100);
    EXPECT_EQ(b->GetInt("heightpct"), 50);
    EXPECT_EQ(ovu_Ldl::ModifyAttributes(missing, dim), 0);
    // The dimension still belongs to the caller after ModifyAttributes.
    delete dim;
}

}  // namespace
