// Reuse pools: short-lived reference-counted objects (effects, trails, sounds,
// bullets) are built with `new (pool) T(...)` in blocks that the pool hands
// out again once nobody holds the object, so the frame loop does not allocate
// per shot. The last Release only destructs such an object; a pool keeps its
// blocks, grown to the most objects alive at once, until Kill_MemReuse.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ref_class.h"
#include "util/single_list.h"

// One block of a pool; the pool list holds its only reference.
class MemUsed : public Ref_Class {
public:
    explicit MemUsed(int32_t size);
    // Hands the object in the block back to ordinary reference counting:
    // a still-held object is released once (its last holder then frees the
    // whole block), a dead one has its block freed here.
    ~MemUsed() override;
    MemUsed(const MemUsed &) = delete;
    MemUsed &operator=(const MemUsed &) = delete;

    // True when no reference to the object in the block is held.
    bool Is_Free() const;

    int32_t Size;
    char *Buffer;

private:
    uint32_t *Count_Word_In_Buffer() const;
};

typedef Single_List_Class<MemUsed *> MemReuse_Pool;

extern MemReuse_Pool *UsedMemoryManager;
extern MemReuse_Pool *UsedTrailManager;
extern MemReuse_Pool *UsedSoundManager;
extern MemReuse_Pool *BulletManager;

// Creates the four pools, empty.
void Init_MemReuse();
// For each pool in the order above: releases every block, then the list.
void Kill_MemReuse();

// A block of at least `size` bytes from the pool: the first free one that
// is big enough, else a new one appended. A null pool ends the program.
void *Reuse_Pool_Allocate(std::size_t size, MemReuse_Pool *pool);

void *operator new(std::size_t size, MemReuse_Pool *pool);
void operator delete(void *block, MemReuse_Pool *pool) noexcept;
