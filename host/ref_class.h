// Ref_Class: the reference-counted root of most long-lived objects.
//
// The creator holds the first reference; whoever stores a pointer takes one
// with Add_Ref and gives it back with Release. The last Release destroys the
// object: an object made with plain new is freed, an object built inside a
// reuse-pool block is only destructed and its memory stays in the block.
// Counting is atomic, so a second thread may add and drop references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class Ref_Class {
public:
    Ref_Class();
    virtual ~Ref_Class();

    // Slots 2 and 3 of the interface: the world's frame loop releases and
    // unlinks objects whose IsAlive answers false.
    virtual bool IsAlive() { return Alive; }
    virtual void InstantDeath() { Alive = false; }

    Ref_Class *Add_Ref();
    int Release();   // remaining references; 0 once the object is destroyed

    void BackToLife() { Alive = true; }
    // Bit 0 of the count word: the object lives in a reuse-pool block.
    void Set_Allocate(bool pooled);

    uint32_t Get_Count_Word() const;
    // The count word of the object built at this address, read from memory:
    // valid after the object's destructor has run, which is how a reuse pool
    // sees that a block is free again.
    static uint32_t Get_Count_Word_At(const void *object);
    int Get_Ref_Count() const { return static_cast<int>(Get_Count_Word() >> 1); }

    // Freed with the plain (unsized) delete, so that an object whose memory
    // came from a pool buffer can be freed by its last release too.
    static void operator delete(void *p) noexcept { ::operator delete(p); }
    static void *operator new(std::size_t size) { return ::operator new(size); }
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    static void operator delete(void *, void *) noexcept {}
    // `new (pool) T(...)` with a reuse pool of the foundation library takes
    // its block from the pool through Reuse_Pool_Allocate(size, pool), which
    // the pool's header declares. Without this form the void * one above
    // would accept the pool's pointer and build the object over the pool.
    template <class Pool,
              class = decltype(Reuse_Pool_Allocate(std::size_t(), static_cast<Pool *>(nullptr)))>
    static void *operator new(std::size_t size, Pool *pool)
    {
        return Reuse_Pool_Allocate(size, pool);
    }

    // Reuse pools announce their blocks here, so that the last Release of an
    // object built in one destructs it without freeing the memory.
    static void Register_Pool_Block(const void *block, std::size_t size);
    static void Unregister_Pool_Block(const void *block);
    static bool Is_In_Pool_Block(const void *address);

protected:
    uint32_t Count;   // bit 0 pool flag, bits 1 to 31 the reference count
    bool Alive;
};
