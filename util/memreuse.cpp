#include "util/memreuse.h"

#include <cstring>
#include <new>

#include "host/mt7_assert.h"

MemReuse_Pool *UsedMemoryManager = nullptr;
MemReuse_Pool *UsedTrailManager = nullptr;
MemReuse_Pool *UsedSoundManager = nullptr;
MemReuse_Pool *BulletManager = nullptr;

namespace {

constexpr uint32_t POOL_FLAG = 1u;

// The object built in a block starts with its Ref_Class part.
Ref_Class *Object_In(char *buffer)
{
    return reinterpret_cast<Ref_Class *>(buffer);
}

void Kill_Pool(MemReuse_Pool *&pool)
{
    if (!pool)
        return;
    for (MemUsed **block = pool->Begin(); block; block = pool->Next())
        (*block)->Release();
    pool->Release();
    pool = nullptr;
}

}  // namespace

// The buffer comes from the plain ::operator new, the same allocator that
// Ref_Class's delete returns memory to, so an object whose block is handed
// back below can free it with its own last Release. It starts zeroed: a
// block reads as free until an object is built in it.
MemUsed::MemUsed(int32_t size) : Size(size), Buffer(nullptr)
{
    std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 1;
    Buffer = static_cast<char *>(::operator new(bytes));
    std::memset(Buffer, 0, bytes);
    Ref_Class::Register_Pool_Block(Buffer, bytes);
}

MemUsed::~MemUsed()
{
    if (!Buffer)
        return;
    Ref_Class::Unregister_Pool_Block(Buffer);
    uint32_t *word = Count_Word_In_Buffer();
    __atomic_and_fetch(word, ~POOL_FLAG, __ATOMIC_ACQ_REL);
    if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 0)
        Object_In(Buffer)->Release();
    else
        ::operator delete(Buffer);
    Buffer = nullptr;
}

bool MemUsed::Is_Free() const
{
    return (__atomic_load_n(Count_Word_In_Buffer(), __ATOMIC_ACQUIRE) & ~POOL_FLAG) == 0;
}

// The block's count word is read as memory, not through the object: the
// object in a free block has been destructed (or never built), and its
// Ref_Class part lies at the start of the block like this block record's own.
uint32_t *MemUsed::Count_Word_In_Buffer() const
{
    const char *self = reinterpret_cast<const char *>(static_cast<const Ref_Class *>(this));
    std::ptrdiff_t offset = reinterpret_cast<const char *>(&Count) - self;
    return reinterpret_cast<uint32_t *>(Buffer + offset);
}

void Init_MemReuse()
{
    UsedMemoryManager = new MemReuse_Pool;
    UsedTrailManager = new MemReuse_Pool;
    UsedSoundManager = new MemReuse_Pool;
    BulletManager = new MemReuse_Pool;
}

void Kill_MemReuse()
{
    Kill_Pool(UsedMemoryManager);
    Kill_Pool(UsedTrailManager);
    Kill_Pool(UsedSoundManager);
    Kill_Pool(BulletManager);
}

void *Reuse_Pool_Allocate(std::size_t size, MemReuse_Pool *pool)
{
    MT7_ASSERT_MSG(pool != nullptr, "memreuse", "List");
    for (MemUsed **entry = pool->Begin(); entry; entry = pool->Next()) {
        MemUsed *block = *entry;
        if (block->Is_Free() && static_cast<std::size_t>(block->Size) >= size)
            return block->Buffer;
    }
    MemUsed *block = new MemUsed(static_cast<int32_t>(size));
    pool->Append(block);
    return block->Buffer;
}

void *operator new(std::size_t size, MemReuse_Pool *pool)
{
    return Reuse_Pool_Allocate(size, pool);
}

// Only reached when a constructor fails: the block stays in its pool.
void operator delete(void *, MemReuse_Pool *) noexcept {}
