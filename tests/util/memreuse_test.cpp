/*
 * Checks the pools that hand the memory of released objects to later ones, together with the block
 * allocator and the virtual buffers. The fixture creates the pools before a test and destroys them
 * after it. Pooled objects report to a Lifetimes counter when they are built and destroyed, so a
 * test can compare addresses, block counts and destructions. One test calls Init_MemReuse and
 * Kill_MemReuse itself, because it looks at what remains once the pools are gone. The later tests
 * need no pool at all.
 */
#include "util/memreuse.h"

#include <cstdint>
#include <gtest/gtest.h>

#include "util/memory_allocator.h"
#include "util/virtual_mem_buffer.h"
#include "util/vrtlpool.h"
#include "host/win32_exception.h"

namespace {

// Counts constructions and destructions of pooled test objects.
struct Lifetimes {
    int built = 0;
    int destroyed = 0;
};

template <std::size_t SIZE>
class Pooled : public Ref_Class {
public:
    explicit Pooled(Lifetimes &life) : Life(life) { ++Life.built; }
    ~Pooled() override { ++Life.destroyed; }

private:
    Lifetimes &Life;
    // Fills the object up to SIZE bytes: the base class and the pointer-sized reference are taken
    // off first. SIZE must exceed their sum, and the assertion below catches padding that would
    // change the total.
    char Payload[SIZE - sizeof(Ref_Class) - sizeof(Lifetimes *)];
};

// Objects are a multiple of 8 bytes on this machine; 104 stands for 100.
typedef Pooled<104> Object100;
typedef Pooled<80> Object80;
typedef Pooled<120> Object120;
static_assert(sizeof(Object100) == 104 && sizeof(Object80) == 80 && sizeof(Object120) == 120,
              "test objects have the sizes the pool sees");

int Block_Count(MemReuse_Pool *pool)
{
    int count = 0;
    // Released blocks are counted along with busy ones, so the count grows only when a pool takes
    // new memory. The position of the walk is kept in the pool, as Next takes no argument.
    for (MemUsed **b = pool->Begin(); b; b = pool->Next())
        ++count;
    return count;
}

class MemReuseTest : public ::testing::Test {
protected:
    void SetUp() override { Init_MemReuse(); }
    void TearDown() override { Kill_MemReuse(); }
    // Pooled objects refer to this counter, which is still there when TearDown destroys what the
    // pools hold.
    Lifetimes life;
};

TEST_F(MemReuseTest, ReleasedBlocksAreHandedOutToObjectsThatFit)
{
    Object100 *a = new (UsedMemoryManager) Object100(life);
    Object100 *b = new (UsedMemoryManager) Object100(life);
    Object100 *c = new (UsedMemoryManager) Object100(life);
    EXPECT_EQ(Block_Count(UsedMemoryManager), 3);
    // Kept for the address comparison alone, since the object itself dies in the next step.
    void *first = a;
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(life.destroyed, 3);

    // Three free blocks of 104 bytes could hold these 80, and the one allocated first is taken.
    // The count stays at 3.
    Object80 *small = new (UsedMemoryManager) Object80(life);
    EXPECT_EQ(static_cast<void *>(small), first);
    EXPECT_EQ(Block_Count(UsedMemoryManager), 3);

    // The two blocks still free have 104 bytes each, too few for 120, so the pool has to add a
    // fourth.
    Object120 *big = new (UsedMemoryManager) Object120(life);
    EXPECT_EQ(Block_Count(UsedMemoryManager), 4);
    small->Release();
    big->Release();
}

TEST_F(MemReuseTest, HeldBlockIsNeverHandedOut)
{
    Object100 *held = new (UsedTrailManager) Object100(life);
    Object100 *other = new (UsedTrailManager) Object100(life);
    EXPECT_NE(static_cast<void *>(other), static_cast<void *>(held));
    other->Release();
    Object100 *again = new (UsedTrailManager) Object100(life);
    EXPECT_EQ(static_cast<void *>(again), static_cast<void *>(other));   // the freed one, not the held one
    again->Release();
    held->Release();
}

TEST_F(MemReuseTest, PoolFlagDoesNotKeepABlockBusy)
{
    Object100 *element = new (BulletManager) Object100(life);
    // The flag shares the count word with the references: one reference plus the flag reads 3, and
    // without the reference the flag alone would still read 1. Whether a block is busy must
    // therefore be judged by the references, not by the word being zero.
    element->Set_Allocate(true);
    void *place = element;
    element->Release();
    Object100 *next = new (BulletManager) Object100(life);
    EXPECT_EQ(static_cast<void *>(next), place);
    next->Release();
}

TEST_F(MemReuseTest, PoolsAreSeparate)
{
    Object100 *sound = new (UsedSoundManager) Object100(life);
    sound->Release();
    // The block freed in the sound pool has exactly the right size, so a different address shows
    // that the search stays inside the bullet pool.
    Object100 *bullet = new (BulletManager) Object100(life);
    EXPECT_NE(static_cast<void *>(bullet), static_cast<void *>(sound));
    EXPECT_EQ(Block_Count(UsedSoundManager), 1);
    EXPECT_EQ(Block_Count(BulletManager), 1);
    bullet->Release();
}

// Kill_MemReuse releases every pooled object exactly once: an object held
// once dies with the pools, one held twice survives them and is freed by its
// last holder (its memory came from the plain allocator, so that free is
// sound under the address checker), and a dead one is not destroyed again.
TEST(MemReuseKill, ReleasesEachObjectOnce)
{
    Lifetimes life;
    Init_MemReuse();
    Object100 *dead = new (UsedMemoryManager) Object100(life);
    dead->Release();
    new (UsedMemoryManager) Object100(life);   // held by its creator only
    Object100 *shared = new (UsedMemoryManager) Object100(life);
    shared->Add_Ref();
    // Two references and the flag make the word 5. Kill_MemReuse takes away one reference (2) and
    // the flag (1), which leaves the 2 expected below.
    Object100 *flagged = new (BulletManager) Object100(life);
    flagged->Set_Allocate(true);
    flagged->Add_Ref();
    ASSERT_EQ(life.destroyed, 1);

    Kill_MemReuse();
    EXPECT_EQ(UsedMemoryManager, nullptr);
    EXPECT_EQ(BulletManager, nullptr);
    // The dead object was counted before the pools went, and the one held by its creator alone is
    // the second. The shared and the flagged object still live.
    EXPECT_EQ(life.destroyed, 2);
    EXPECT_EQ(shared->Get_Ref_Count(), 1);
    EXPECT_EQ(flagged->Get_Count_Word(), 2u);   // one reference, pool flag cleared

    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(flagged->Release(), 0);
    EXPECT_EQ(life.destroyed, 4);
    EXPECT_EQ(life.built, 4);
}

// Placement with a plain address still builds the object there: only a
// pool pointer is taken as a pool.
TEST(MemReuseKill, PlainPlacementIsUntouchedByThePoolForm)
{
    Lifetimes life;
    // A char array has no alignment of its own to speak of, so the object's alignment is asked for
    // explicitly.
    alignas(Object100) char storage[sizeof(Object100)];
    Object100 *object = new (storage) Object100(life);
    EXPECT_EQ(static_cast<void *>(object), static_cast<void *>(storage));
    // The destructor is called directly because the storage is on the stack and must not be freed,
    // as a last Release would do.
    object->~Object100();
    EXPECT_EQ(life.destroyed, 1);
}

TEST(MemReuseKill, MissingPoolEndsTheProgram)
{
    // The call runs in a child process, and its death counts only if the error output contains the
    // given text.
    EXPECT_DEATH(Reuse_Pool_Allocate(16, nullptr), "List");
}

TEST(VirtualMemBuffer, HoldsAWritableBlock)
{
    Virtual_Mem_Buffer_Class *buffer = new Virtual_Mem_Buffer_Class(4096, 0);
    ASSERT_NE(buffer->Get_Buffer(), nullptr);
    static_cast<char *>(buffer->Get_Buffer())[4095] = 1;
    EXPECT_EQ(buffer->Release(), 0);
}

TEST(MemoryAllocator, HandsOutDistinctBlocksAndTakesThemBack)
{
    MemoryAllocator allocator(2, 3);   // smaller than a link: widened
    EXPECT_GE(allocator.Get_Block_Size(), sizeof(void *));
    EXPECT_EQ(allocator.Get_Chunk_Count(), 0u);
    // One chunk holds three blocks, which go out in ascending order and lie side by side.
    void *a = allocator.alloc();
    void *b = allocator.alloc();
    void *c = allocator.alloc();
    EXPECT_EQ(allocator.Get_Chunk_Count(), 1u);
    EXPECT_EQ(static_cast<char *>(b) - static_cast<char *>(a), allocator.Get_Block_Size());
    EXPECT_EQ(static_cast<char *>(c) - static_cast<char *>(b), allocator.Get_Block_Size());
    void *d = allocator.alloc();   // the first chunk is used up
    EXPECT_EQ(allocator.Get_Chunk_Count(), 2u);
    // The second chunk still has two unused blocks, yet the block given back last is the next to
    // go out.
    allocator.release(b);
    EXPECT_EQ(allocator.alloc(), b);
    (void)d;
}

TEST(MemoryAllocator, ChunkOfNoBlocksIsRefused)
{
    MemoryAllocator allocator(16, 0);
    EXPECT_EQ(allocator.more(), 0);
    EXPECT_EQ(allocator.alloc(), nullptr);
}

TEST(SpawnVirtualBuffer, IsAStubThatReservesNothing)
{
    // Capturing starts before the construction because the constructor writes the message.
    testing::internal::CaptureStderr();
    Spawn_Virtual_Buffer_Class *buffer = new Spawn_Virtual_Buffer_Class(1 << 20, 4096);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vesk-win32: Spawn_Virtual_Buffer_Class stubbed at vrtlpool:27\n");
    EXPECT_EQ(buffer->Get_Buffer(), nullptr);
    EXPECT_EQ(Spawn_Virtual_Buffer_Class::Total_Virtual_Memory_Used(), 0u);
    EXPECT_EQ(buffer->Release(), 0);
}

TEST(SpawnVirtualBuffer, FilterPassesOnWhatItDoesNotOwn)
{
    EXCEPTION_RECORD record = {};
    EXCEPTION_POINTERS pointers = {&record, nullptr};
    record.ExceptionCode = MT7_EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    // For an access violation the second parameter is the address that was touched; this one
    // belongs to no buffer.
    record.ExceptionInformation[1] = 0x1000;
    EXPECT_EQ(Virtual_Memory_Execption_Handler(&pointers), EXCEPTION_CONTINUE_SEARCH);
    record.ExceptionCode = 2;
    EXPECT_EQ(Virtual_Memory_Execption_Handler(&pointers), EXCEPTION_CONTINUE_SEARCH);
    record.ExceptionCode = MT7_EXCEPTION_ACCESS_VIOLATION;
    // The address is still in the record, but a count of 0 says that it must not be used.
    record.NumberParameters = 0;   // no address given
    EXPECT_EQ(Virtual_Memory_Execption_Handler(&pointers), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(Virtual_Memory_Execption_Handler(nullptr), EXCEPTION_CONTINUE_SEARCH);
}

}  // namespace
