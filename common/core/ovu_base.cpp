#include "common/core/ovu_base.h"

#include <cstdlib>
#include <cstring>

std::atomic<int32_t> ovu_Base::m_baseRefCount{0};
void *ovu_Base::m_ovuHeap = nullptr;

namespace {
// Every byte of a name is mixed with this value before it is weighed.
constexpr uint8_t kHashMix = 0x65;
}  // namespace

void *ovu_Base::Allocate(std::size_t size)
{
    // calloc of a zero size may answer null; one byte keeps new's promise of
    // a distinct address.
    return std::calloc(1, size ? size : 1);
}

void ovu_Base::Free(void *pointer) { std::free(pointer); }

int32_t ovu_Base::CalculateHash(const char *name)
{
    if (!name || !*name)
        return 0;
    const std::size_t n = std::strlen(name);
    uint32_t sum = 0;  // unsigned so that the wrap is defined
    for (std::size_t i = 0; i < n; ++i) {
        const int8_t v = static_cast<int8_t>(static_cast<uint8_t>(name[i]) ^ kHashMix);
        sum += static_cast<uint32_t>(static_cast<int32_t>(v)) * static_cast<uint32_t>(n - i);
    }
    return static_cast<int32_t>(sum);
}

int CreateOvuHeap() { return 1; }

int DestroyOvuHeap()
{
    ovu_Base::m_ovuHeap = nullptr;
    return 1;
}
