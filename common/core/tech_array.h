// tech_Array: a bounded array over a chosen index range low..high. An index
// outside the range reads a spare default element, and a write there changes
// only the spare, so out-of-range use never touches memory it does not own.
// The array owns its storage. One owner, one thread at a time.
#pragma once

#include <cstdint>
#include <new>

template <class T>
class tech_Array {
public:
    tech_Array() = default;
    explicit tech_Array(uint32_t count) { Init(count); }
    tech_Array(int32_t low, int32_t high) { Init(low, high); }
    tech_Array(const tech_Array &other) { CopyFrom(other); }
    tech_Array &operator=(const tech_Array &other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    virtual ~tech_Array() { Reset(); }

    // Indices 0..count-1; count 0 leaves the array empty.
    void Init(uint32_t count)
    {
        Reset();
        if (count)
            Make(0, static_cast<int32_t>(count - 1), count);
    }
    // Indices low..high; only when low < high, else the array stays empty.
    void Init(int32_t low, int32_t high)
    {
        Reset();
        const int64_t count = static_cast<int64_t>(high) - low + 1;
        if (low < high && count <= static_cast<int64_t>(UINT32_MAX))
            Make(low, high, static_cast<uint32_t>(count));
    }

    T &operator[](int32_t index) { return InRange(index) ? m_elements[Offset(index)] : m_spare; }
    const T &operator[](int32_t index) const { return InRange(index) ? m_elements[Offset(index)] : m_spare; }

    uint32_t GetCount() const { return m_count; }
    int32_t GetLow() const { return m_low; }
    int32_t GetHigh() const { return m_high; }

private:
    bool InRange(int32_t index) const { return m_elements && index >= m_low && index <= m_high; }
    uint32_t Offset(int32_t index) const { return static_cast<uint32_t>(static_cast<int64_t>(index) - m_low); }

    void Reset()
    {
        delete[] m_elements;  // destroys last to first
        m_elements = nullptr;
        m_count = 0;
        m_low = m_high = 0;
    }

    // Storage that cannot be had leaves the array empty.
    void Make(int32_t low, int32_t high, uint32_t count)
    {
        m_elements = new (std::nothrow) T[count];
        if (!m_elements)
            return;
        m_count = count;
        m_low = low;
        m_high = high;
    }

    void CopyFrom(const tech_Array &other)
    {
        Reset();
        if (!other.m_elements)
            return;
        Make(other.m_low, other.m_high, other.m_count);
        for (uint32_t i = 0; m_elements && i < m_count; ++i)
            m_elements[i] = other.m_elements[i];
    }

    T *m_elements = nullptr;
    uint32_t m_count = 0;
    int32_t m_low = 0;
    int32_t m_high = 0;
    T m_spare{};
};
