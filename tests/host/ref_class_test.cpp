/*
 * Follows a reference-counted object from its first reference to its destruction, with the count
 * read back at each stage. Counted raises a counter outside itself when it dies, so a test can
 * still see the death once the object is gone. The count shares a word with a flag in bit 0, and
 * memory registered as a pool block outlives the last Release.
 */
#include "host/ref_class.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct Counted : Ref_Class {
    explicit Counted(int *deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int *deaths_;
};

TEST(RefClass, StartsAliveWithTheCreatorsReference)
{
    int deaths = 0;
    Counted *c = new Counted(&deaths);
    EXPECT_TRUE(c->IsAlive());
    EXPECT_EQ(c->Get_Ref_Count(), 1);
    // Add_Ref hands back the object itself, and Release answers the count that remains.
    EXPECT_EQ(c->Add_Ref(), c);
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(RefClass, DeathAndLifeDoNotTouchTheCount)
{
    int deaths = 0;
    Counted *c = new Counted(&deaths);
    c->InstantDeath();
    EXPECT_FALSE(c->IsAlive());
    c->BackToLife();
    EXPECT_TRUE(c->IsAlive());
    EXPECT_EQ(c->Get_Ref_Count(), 1);
    c->Release();
}

TEST(RefClass, PoolFlagLeavesTheCountBits)
{
    int deaths = 0;
    Counted *c = new Counted(&deaths);
    c->Add_Ref();
    uint32_t before = c->Get_Count_Word();
    c->Set_Allocate(true);
    // The count sits above bit 0, so switching the flag must leave every other bit as it was.
    EXPECT_EQ(c->Get_Count_Word(), before | 1u);
    c->Set_Allocate(false);
    EXPECT_EQ(c->Get_Count_Word(), before & ~1u);
    c->Release();
    c->Release();
}

TEST(RefClass, LastReleaseInAPoolBlockDestructsButKeepsTheMemory)
{
    int deaths = 0;
    void *block = ::operator new(sizeof(Counted));
    // Registered before the last Release, which would otherwise free the block that is read
    // afterwards.
    Ref_Class::Register_Pool_Block(block, sizeof(Counted));
    Counted *c = new (block) Counted(&deaths);
    EXPECT_TRUE(Ref_Class::Is_In_Pool_Block(c));
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 1);
    // The count bits read zero, so a pool may hand the block out again.
    EXPECT_EQ(Ref_Class::Get_Count_Word_At(block) >> 1, 0u);

    // Built again in the same block, and after the pool lets go of the block
    // its last release frees it like any other object.
    c = new (block) Counted(&deaths);
    Ref_Class::Unregister_Pool_Block(block);
    EXPECT_FALSE(Ref_Class::Is_In_Pool_Block(c));
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 2);
}

TEST(RefClass, CountsStayExactAcrossThreads)
{
    int deaths = 0;
    Counted *c = new Counted(&deaths);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([c] {
            // The creator's reference is held throughout, so the count cannot reach zero between
            // the threads' pairs.
            for (int i = 0; i < 10000; ++i) {
                c->Add_Ref();
                c->Release();
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(c->Get_Ref_Count(), 1);
    EXPECT_EQ(deaths, 0);
    c->Release();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
