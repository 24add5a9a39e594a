// The root of every UI object of the front end. It gives them one class
// allocator that hands out zero-filled memory (so a constructor may rely on
// every field it does not set being 0), a count of live UI objects, and the
// name hash used by the layout registry and the resource caches.
// Objects are built and destroyed on the main thread; the count is atomic
// because the mouse thread's objects are counted too.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/core/ovu_errcode.h"

class ovu_Base {
public:
    ovu_Base() { ++m_baseRefCount; }
    ovu_Base(const ovu_Base &) { ++m_baseRefCount; }
    ovu_Base &operator=(const ovu_Base &) = default;
    virtual ~ovu_Base() { --m_baseRefCount; }

    // noexcept: a failed allocation makes `new` answer null without running
    // the constructor, so the callers' checks of the result can fire.
    static void *operator new(std::size_t size) noexcept { return Allocate(size); }
    static void operator delete(void *pointer) { Free(pointer); }

    // Zero-filled memory from the general heap; null when none can be had.
    static void *Allocate(std::size_t size);
    static void Free(void *pointer);

    // Hash of a name: the sum of ((signed char)(b[i] ^ 0x65)) * (n - i),
    // wrapping in 32 bits; 0 for a null or empty name. Case-sensitive.
    static int32_t CalculateHash(const char *name);

    // Number of live UI objects.
    static std::atomic<int32_t> m_baseRefCount;
    // Heap handle of the library: never set to a heap, cleared on destroy.
    static void *m_ovuHeap;
};

// Called by the front end's entry before the first UI object is built and
// after the last one is gone; both answer 1.
int CreateOvuHeap();
int DestroyOvuHeap();
