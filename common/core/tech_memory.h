// tech_Memory: a pool of fixed-size slots of T, taken from blocks of a set
// number of elements with a bit map per block marking the slots in use. Slots
// are reused first-fit in block order; blocks are freed only when the pool
// goes. The pool default-constructs every slot when its block is made and
// never constructs or destroys one in New/Delete: a slot keeps its old value
// until reused. One owner, one thread at a time.
#pragma once

#include <cstdint>
#include <new>

template <class T>
class tech_Memory {
public:
    static constexpr uint32_t kDefaultBlockSize = 20;
    static constexpr uint32_t kBitsPerWord = 32;

    class Block {
    public:
        // A block of `size` slots, or null when memory runs out.
        static Block *Make(uint32_t size);
        virtual ~Block()
        {
            delete[] elements;
            delete[] useMap;
        }
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;

        // Slot index of the address, or elementCount when it lies outside.
        uint32_t IndexOf(const T *address) const;
        // Marks the lowest free slot used and returns it; null when full.
        T *Take();

        Block *next = nullptr;
        uint32_t wordCount = 0;
        uint32_t *useMap = nullptr;
        uint32_t elementCount = 0;
        T *elements = nullptr;

    private:
        Block() = default;
    };

    explicit tech_Memory(uint32_t blockSize = kDefaultBlockSize)
        : m_blockSize(blockSize ? blockSize : kDefaultBlockSize) {}
    virtual ~tech_Memory() { Clear(); }
    tech_Memory(const tech_Memory &) = delete;
    tech_Memory &operator=(const tech_Memory &) = delete;

    // A free slot marked used; null when a new block cannot be made.
    T *New();
    // Marks the slot holding the address free; null or foreign addresses are
    // ignored. No destructor runs.
    void Delete(T *address);

    uint32_t BlockSize() const { return m_blockSize; }
    Block *FirstBlock() const { return m_first; }
    Block *LastBlock() const { return m_last; }

private:
    void Clear();

    uint32_t m_blockSize;
    Block *m_first = nullptr;
    Block *m_last = nullptr;
};

template <class T>
typename tech_Memory<T>::Block *tech_Memory<T>::Block::Make(uint32_t size)
{
    Block *block = new (std::nothrow) Block;
    if (!block)
        return nullptr;
    block->elementCount = size;
    block->wordCount = size / kBitsPerWord + (size % kBitsPerWord ? 1 : 0);
    block->useMap = new (std::nothrow) uint32_t[block->wordCount]();
    block->elements = new (std::nothrow) T[size];
    if (!block->useMap || !block->elements) {
        delete block;
        return nullptr;
    }
    // Bits beyond the last slot are set so that they never look free.
    if (size % kBitsPerWord)
        block->useMap[block->wordCount - 1] = ~0u << (size % kBitsPerWord);
    return block;
}

template <class T>
uint32_t tech_Memory<T>::Block::IndexOf(const T *address) const
{
    const uintptr_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(elements);
    const uintptr_t index = offset / sizeof(T);
    return index < elementCount ? static_cast<uint32_t>(index) : elementCount;
}

template <class T>
T *tech_Memory<T>::Block::Take()
{
    for (uint32_t w = 0; w < wordCount; ++w) {
        if (useMap[w] == ~0u)
            continue;
        uint32_t bit = 0;
        while (useMap[w] & (1u << bit))
            ++bit;
        useMap[w] |= 1u << bit;
        return &elements[w * kBitsPerWord + bit];
    }
    return nullptr;
}

template <class T>
T *tech_Memory<T>::New()
{
    for (Block *block = m_first; block; block = block->next) {
        if (T *slot = block->Take())
            return slot;
    }
    Block *block = Block::Make(m_blockSize);
    if (!block)
        return nullptr;
    if (m_last)
        m_last->next = block;
    else
        m_first = block;
    m_last = block;
    return block->Take();
}

template <class T>
void tech_Memory<T>::Delete(T *address)
{
    if (!address)
        return;
    for (Block *block = m_first; block; block = block->next) {
        const uint32_t index = block->IndexOf(address);
        if (index < block->elementCount) {
            block->useMap[index / kBitsPerWord] &= ~(1u << (index % kBitsPerWord));
            return;
        }
    }
}

template <class T>
void tech_Memory<T>::Clear()
{
    while (m_first) {
        Block *next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
}
