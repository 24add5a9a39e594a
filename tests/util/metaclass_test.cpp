/*
 * Checks the name buffer, the alive state and the count word of CMetaClass. Set_Name writes into
 * the existing buffer when the new text is no longer than the current one, and ignores null, while
 * Initialize with null drops the name. The alive state and the pool flag change without touching
 * the references.
 */
#include "util/metaclass.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(MetaClass, ShorterNameIsWrittenIntoTheExistingBuffer)
{
    CMetaClass object("sixchr");
    char *buffer = object.Name;
    object.Set_Name("ab");
    EXPECT_EQ(object.Name, buffer);
    EXPECT_STREQ(object.Name, "ab");

    // The buffer still holds seven bytes, but the text now counts two: an
    // eight-character name needs a new one.
    object.Set_Name("eightchr");
    EXPECT_STREQ(object.Name, "eightchr");
    object.Set_Name("eightchr");   // same length: reused in place
    EXPECT_STREQ(object.Name, "eightchr");
}

TEST(MetaClass, NullNamesLeaveTheObjectAsItWas)
{
    CMetaClass unnamed(nullptr);
    EXPECT_EQ(unnamed.Name, nullptr);
    unnamed.Set_Name(nullptr);
    EXPECT_EQ(unnamed.Name, nullptr);

    CMetaClass named("tank");
    named.Set_Name(nullptr);
    EXPECT_STREQ(named.Name, "tank");
    named.Initialize(nullptr);   // drops the name without leaking it
    EXPECT_EQ(named.Name, nullptr);
}

TEST(MetaClass, SetNameWithItsOwnText)
{
    CMetaClass object("walker");
    object.Set_Name(object.Name);
    EXPECT_STREQ(object.Name, "walker");
    // Source and target overlap here: the four characters of "lker" move two places down within
    // the same buffer, so the copy has to cope with overlap and must not free the old text first.
    object.Set_Name(object.Name + 2);
    EXPECT_STREQ(object.Name, "lker");
}

TEST(MetaClass, PersistenceHooksAnswerOne)
{
    struct Plain : CMetaClass {
        Plain() : CMetaClass("plain") {}
    };
    Plain object;
    CMetaClass &base = object;
    EXPECT_EQ(base.Save(), 1);
    EXPECT_EQ(base.Load(), 1);
    EXPECT_EQ(base.GetMemoryTaken(), 1);
}

TEST(MetaClass, DeathAndLifeLeaveTheReferencesAlone)
{
    CMetaClass *object = new CMetaClass("unit");
    object->Add_Ref();
    object->InstantDeath();
    EXPECT_FALSE(object->IsAlive());
    // One reference from the construction and one from Add_Ref; being dead does not release
    // either.
    EXPECT_EQ(object->Get_Ref_Count(), 2);
    object->BackToLife();
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->Get_Ref_Count(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(object->Release(), 0);
}

TEST(MetaClass, PoolFlagLeavesTheCountBitsAlone)
{
    CMetaClass *object = new CMetaClass("bullet");
    object->Add_Ref();
    uint32_t before = object->Get_Count_Word();
    object->Set_Allocate(true);
    // The flag is the lowest bit and the references are counted above it, so two of them read 4,
    // or 5 with the flag.
    EXPECT_EQ(object->Get_Count_Word(), before | 1u);
    object->Set_Allocate(false);
    EXPECT_EQ(object->Get_Count_Word(), before);
    EXPECT_EQ(object->Get_Count_Word() & 1u, 0u);
    object->Release();
    object->Release();
}

}  // namespace
