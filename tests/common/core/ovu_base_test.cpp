/*
 * Checks what the common base of the UI objects supplies: a name hash, zero-filled allocation, a
 * count of live objects and the error numbers. Small derived types are created with plain new, so
 * they pass through the base's own allocation, and the tests compare the count before and after.
 * Comparing with a saved count keeps the tests independent of other live objects.
 */
#include "common/core/ovu_base.h"

#include <gtest/gtest.h>

#include <cstddef>

// The sanitizer build stops at a failed allocation unless the allocator may
// answer null; this program checks what the UI objects' allocator answers.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

struct Probe : ovu_Base {
    int a;
    char b[40];
};

// Each byte is XORed with 0x65, taken as signed, and weighted by its distance from the end. For
// abc the values are 4, 7 and 6, so 4 * 3 + 7 * 2 + 6 * 1 = 32; 0xE5 gives 0x80, which is -128.
TEST(OvuBase, HashOfKnownNames)
{
    struct Case { const char *name; int32_t hash; };
    const Case cases[] = {
        {"abc", 32}, {"a", 4}, {"ab", 15}, {"", 0}, {"\xE5", -128},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ovu_Base::CalculateHash(c.name), c.hash) << c.name;
    EXPECT_EQ(ovu_Base::CalculateHash(nullptr), 0);
}

TEST(OvuBase, HashIsCaseSensitive)
{
    EXPECT_NE(ovu_Base::CalculateHash("Button"), ovu_Base::CalculateHash("button"));
}

TEST(OvuBase, HashWrapsInThirtyTwoBits)
{
    // 0x9A ^ 0x65 = 0xFF -> -1 for every byte: sum of -(n - i) = -n(n+1)/2.
    std::string name(100000, '\x9A');
    // The exact sum is -5000050000, too large for 32 bits, so it is kept in 64 and then cut down
    // through an unsigned type.
    const int64_t exact = -static_cast<int64_t>(100000) * 100001 / 2;
    EXPECT_EQ(ovu_Base::CalculateHash(name.c_str()), static_cast<int32_t>(static_cast<uint32_t>(exact)));
}

TEST(OvuBase, ObjectsAreZeroFilledAndCounted)
{
    const int32_t before = ovu_Base::m_baseRefCount;
    Probe *p = new Probe;
    EXPECT_EQ(ovu_Base::m_baseRefCount, before + 1);
    // Probe initializes nothing itself, so these zeros come from the base's allocation.
    EXPECT_EQ(p->a, 0);
    for (char c : p->b)
        EXPECT_EQ(c, 0);
    delete p;
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

// Larger than any address space: its allocation always fails.
struct Vast : ovu_Base {
    Vast() { ++built; }
    static int built;
    char bytes[std::size_t(1) << 50];
};
int Vast::built = 0;

TEST(OvuBase, AFailedAllocationAnswersNullWithoutBuildingTheObject)
{
    const int32_t before = ovu_Base::m_baseRefCount;
    // A new expression checks for null and skips the constructor only if the class's operator new
    // is declared not to throw. If that were lost, the constructor would run on a null pointer.
    Vast *vast = new Vast;
    EXPECT_EQ(vast, nullptr);
    EXPECT_EQ(Vast::built, 0);
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
    delete vast;
}

TEST(OvuBase, AllocateGivesZeroedMemory)
{
    auto *bytes = static_cast<unsigned char *>(ovu_Base::Allocate(64));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0);
    // Memory from Allocate goes back through Free, not through delete or free.
    ovu_Base::Free(bytes);
}

TEST(OvuBase, HeapCallsAnswerOne)
{
    EXPECT_EQ(CreateOvuHeap(), 1);
    EXPECT_EQ(DestroyOvuHeap(), 1);
    EXPECT_EQ(ovu_Base::m_ovuHeap, nullptr);
}

TEST(OvuBase, ErrorCodeNumbers)
{
    EXPECT_EQ(OVU_ERRCODE_REFUSED, -1);
    EXPECT_EQ(OVU_ERRCODE_NOMEMORY, 3);
    EXPECT_EQ(OVU_ERRCODE_UNHANDLED, 50);
    EXPECT_EQ(OVU_ERRCODE_TAKEN, 52);
    EXPECT_EQ(OVU_ERRCODE_NOSOUND, 60);
}

}  // namespace
