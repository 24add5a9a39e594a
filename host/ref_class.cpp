/*
 * Keeps the reference count and the pool flag in one 32-bit word and destroys the object when the
 * count reaches zero. Release chooses between freeing the memory and only running the destructor,
 * by the flag or by a lookup in a mutex-guarded table of pool blocks. An object without the flag
 * therefore needs its block registered before its last Release.
 */
#include "host/ref_class.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr uint32_t POOL_FLAG = 1u;
// Counting in steps of 2 leaves the flag in bit 0 alone: 2 is one reference, 3 is one reference
// with the flag, 5 is two with it.
constexpr uint32_t ONE_REF = 2u;

std::mutex &pool_mutex()
{
    static std::mutex m;
    return m;
}

// Start address of every registered pool block, with its size.
std::map<const char *, std::size_t> &pool_blocks()
{
    static std::map<const char *, std::size_t> blocks;
    return blocks;
}

}  // namespace

Ref_Class::Ref_Class() : Count(ONE_REF), Alive(true) {}

Ref_Class::~Ref_Class() = default;

Ref_Class *Ref_Class::Add_Ref()
{
    __atomic_add_fetch(&Count, ONE_REF, __ATOMIC_ACQ_REL);
    return this;
}

int Ref_Class::Release()
{
    // The decision uses the value this subtraction returns, so of two threads releasing the last
    // two references only one sees zero. With the flag set the word goes from 3 to 1, and 1 >> 1
    // is 0.
    uint32_t word = __atomic_sub_fetch(&Count, ONE_REF, __ATOMIC_ACQ_REL);
    int remaining = static_cast<int>(word >> 1);
    if (remaining > 0)
        return remaining;
    if ((word & POOL_FLAG) || Is_In_Pool_Block(this)) {
        // The block is handed out again once its count bits read zero; the
        // destructor does not touch the count word.
        this->~Ref_Class();
    } else {
        delete this;
    }
    return 0;
}

void Ref_Class::Set_Allocate(bool pooled)
{
    if (pooled)
        __atomic_or_fetch(&Count, POOL_FLAG, __ATOMIC_ACQ_REL);
    else
        __atomic_and_fetch(&Count, ~POOL_FLAG, __ATOMIC_ACQ_REL);
}

uint32_t Ref_Class::Get_Count_Word() const
{
    return __atomic_load_n(&Count, __ATOMIC_ACQUIRE);
}

uint32_t Ref_Class::Get_Count_Word_At(const void *object)
{
    // Where the count word lies inside any Ref_Class, measured once on a live
    // object of our own.
    struct Probe : Ref_Class {
        static std::size_t offset()
        {
            Probe p;
            return static_cast<std::size_t>(reinterpret_cast<const char *>(&p.Count) -
                                            reinterpret_cast<const char *>(static_cast<Ref_Class *>(&p)));
        }
    };
    static const std::size_t offset = Probe::offset();
    uint32_t word;
    memcpy(&word, static_cast<const char *>(object) + offset, sizeof word);
    return word;
}

void Ref_Class::Register_Pool_Block(const void *block, std::size_t size)
{
    std::lock_guard<std::mutex> lock(pool_mutex());
    pool_blocks()[static_cast<const char *>(block)] = size;
}

void Ref_Class::Unregister_Pool_Block(const void *block)
{
    std::lock_guard<std::mutex> lock(pool_mutex());
    pool_blocks().erase(static_cast<const char *>(block));
}

bool Ref_Class::Is_In_Pool_Block(const void *address)
{
    const char *a = static_cast<const char *>(address);
    std::lock_guard<std::mutex> lock(pool_mutex());
    auto &blocks = pool_blocks();
    if (blocks.empty())
        return false;
    // upper_bound finds the first block that starts beyond the address, so the one before it is
    // the candidate. With a 64-byte block at 1000, address 1063 is inside and 1064 is not.
    auto it = blocks.upper_bound(a);
    if (it == blocks.begin())
        return false;
    --it;
    return a < it->first + it->second;
}
