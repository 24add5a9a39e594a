// MemoryAllocator: hands out blocks of one fixed size from chunks it
// allocates on demand, keeping free blocks on a list threaded through the
// blocks themselves. The allocator owns every chunk; the blocks die with it.
// One thread at a time.
#pragma once

#include <cstddef>

class MemoryAllocator {
public:
    MemoryAllocator(unsigned int blockSize, unsigned int blocksPerChunk);
    ~MemoryAllocator();
    MemoryAllocator(const MemoryAllocator &) = delete;
    MemoryAllocator &operator=(const MemoryAllocator &) = delete;

    // Adds a chunk whose blocks become the free list: 1, or 0 when memory
    // runs out (or a chunk would hold no block).
    int more();
    // A free block (a new chunk is added when none is left), or null.
    void *alloc();
    // Gives a block back to the free list.
    void release(void *block);

    unsigned int Get_Block_Size() const { return Block_Size; }
    unsigned int Get_Chunk_Count() const { return Chunk_Count; }

private:
    static void *Next_Of(void *block);
    static void Set_Next(void *block, void *next);

    unsigned int Requested_Size;
    unsigned int Block_Size;   // at least one pointer: a free block holds the next
    unsigned int Blocks_Per_Chunk;
    char **Chunks;
    unsigned int Chunk_Count;
    void *Free_List;
};
