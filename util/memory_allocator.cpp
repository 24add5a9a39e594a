/*
 * Serves blocks from a last-in, first-out free list: alloc takes the head and calls more when the
 * list is empty, and release puts a block back at the head, so the block released last is the next
 * one handed out. Chunks stay allocated until the destructor runs.
 */
#include "util/memory_allocator.h"

#include <cstdint>
#include <cstring>
#include <new>

MemoryAllocator::MemoryAllocator(unsigned int blockSize, unsigned int blocksPerChunk)
    : Requested_Size(blockSize),
      Block_Size(blockSize < sizeof(void *) ? static_cast<unsigned int>(sizeof(void *)) : blockSize),
      Blocks_Per_Chunk(blocksPerChunk), Chunks(nullptr), Chunk_Count(0), Free_List(nullptr)
{
}

MemoryAllocator::~MemoryAllocator()
{
    for (unsigned int i = 0; i < Chunk_Count; ++i)
        delete[] Chunks[i];
    delete[] Chunks;
}

// Blocks need not be aligned for a pointer, so the link is copied bytewise.
void *MemoryAllocator::Next_Of(void *block)
{
    void *next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void MemoryAllocator::Set_Next(void *block, void *next)
{
    std::memcpy(block, &next, sizeof next);
}

int MemoryAllocator::more()
{
    // Zero blocks would wrap the "- 1" in the link step below; dividing tests the chunk size
    // without the product overflowing.
    if (Blocks_Per_Chunk == 0 || Block_Size > SIZE_MAX / Blocks_Per_Chunk)
        return 0;
    std::size_t bytes = static_cast<std::size_t>(Block_Size) * Blocks_Per_Chunk;
    char *chunk = new (std::nothrow) char[bytes];
    char **chunks = new (std::nothrow) char *[Chunk_Count + 1];
    // Either allocation may have failed; delete[] accepts null, and the old chunk list is still
    // untouched.
    if (!chunk || !chunks) {
        delete[] chunk;
        delete[] chunks;
        return 0;
    }
    for (unsigned int i = 0; i < Chunk_Count; ++i)
        chunks[i] = Chunks[i];
    delete[] Chunks;
    Chunks = chunks;
    Chunks[Chunk_Count++] = chunk;

    // The new chunk's blocks in address order become the whole free list.
    for (unsigned int i = 0; i + 1 < Blocks_Per_Chunk; ++i)
        Set_Next(chunk + i * Block_Size, chunk + (i + 1) * Block_Size);
    Set_Next(chunk + (Blocks_Per_Chunk - 1) * Block_Size, nullptr);
    Free_List = chunk;
    return 1;
}

void *MemoryAllocator::alloc()
{
    if (!Free_List && !more())
        return nullptr;
    void *block = Free_List;
    Free_List = Next_Of(block);
    return block;
}

void MemoryAllocator::release(void *block)
{
    if (!block)
        return;
    Set_Next(block, Free_List);
    Free_List = block;
}
