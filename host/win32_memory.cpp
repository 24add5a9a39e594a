// Reserved and committed address ranges over mmap. Each reservation is
// remembered, so that VirtualFree can release it whole and VirtualQuery can
// answer which pages of it are committed.
#include "host/win32.h"

#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The size is a whole number of pages, so the flag at index i covers the page at base + i * page
// size and the flags end exactly where the range does.
struct Reservation {
    std::size_t size;
    std::vector<bool> committed;   // one flag per page
};

// Guards g_reservations. The helpers find_reservation and reserve take no lock themselves, so
// their callers must already hold it.
std::mutex g_mutex;
// Keyed by base address, since find_reservation relies on the ordering to find the range around an
// inner address.
std::map<char *, Reservation> g_reservations;

std::size_t page_size()
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// With 4096-byte pages, 1 gives 4096, 4096 stays 4096 and 4097 gives 8192.
std::size_t round_up(std::size_t n)
{
    std::size_t p = page_size();
    return (n + p - 1) / p * p;
}

// A protection other than the two listed makes the pages inaccessible.
int prot_of(DWORD protect)
{
    switch (protect) {
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    default: return PROT_NONE;
    }
}

// The reservation that holds the address, or end().
std::map<char *, Reservation>::iterator find_reservation(const char *a)
{
    // upper_bound gives the first base above the address, so the entry before it is the sole
    // candidate. With bases 0x10000 and 0x50000, address 0x12000 lands on the second and steps
    // back to the first. If no base lies at or below the address, there is nothing to step back
    // to.
    auto it = g_reservations.upper_bound(const_cast<char *>(a));
    if (it == g_reservations.begin())
        return g_reservations.end();
    --it;
    // The address may still lie in the gap after that reservation; its end is exclusive.
    if (a >= it->first + it->second.size)
        return g_reservations.end();
    return it;
}

LPVOID reserve(std::size_t size, bool commit, DWORD protect)
{
    std::size_t total = round_up(size);
    int prot = commit ? prot_of(protect) : PROT_NONE;
    // Uncommitted pages start without access until VirtualAlloc opens them with mprotect.
    // MAP_NORESERVE lets a large range be reserved without setting swap space aside for it.
    void *p = mmap(nullptr, total, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    Reservation r{total, std::vector<bool>(total / page_size(), commit)};
    g_reservations[static_cast<char *>(p)] = std::move(r);
    return p;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect)
{
    if (size == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    bool commit = (allocationType & MEM_COMMIT) != 0;
    if (!address)
        return reserve(size, commit, protect);
    if (!commit)
        return nullptr;   // reserving at a chosen address is not offered

    // Commit pages inside an existing reservation.
    char *a = static_cast<char *>(address);
    auto it = find_reservation(a);
    if (it == g_reservations.end())
        return nullptr;
    std::size_t p = page_size();
    // The start is rounded down to its page while the end stays exact, so every page the request
    // touches is included. With 4096-byte pages, offset 5000 and size 4000 give first at 4096, end
    // at 9000 and len = round_up(4904) = 8192, which is pages 1 and 2.
    char *first = it->first + (a - it->first) / p * p;
    char *end = a + size;
    char *limit = it->first + it->second.size;
    if (end > limit)
        return nullptr;
    // The limit is a page boundary counted from the base, so rounding up an end that passed the
    // check above cannot go beyond the reservation.
    std::size_t len = round_up(static_cast<std::size_t>(end - first));
    if (mprotect(first, len, prot_of(protect)) != 0)
        return nullptr;
    // The flags change after mprotect has succeeded, so a refused commit leaves the record as it
    // was.
    std::size_t page0 = static_cast<std::size_t>(first - it->first) / p;
    for (std::size_t i = 0; i < len / p; ++i)
        it->second.committed[page0 + i] = true;
    return first;
}

// MEM_RELEASE is tested first and wins when both flags are given. Release needs the exact base,
// while decommit accepts an address anywhere inside a reservation.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    char *a = static_cast<char *>(address);
    if (freeType & MEM_RELEASE) {
        // Only a whole reservation, named by its base with size 0.
        auto it = g_reservations.find(a);
        if (it == g_reservations.end() || size != 0)
            return FALSE;
        munmap(it->first, it->second.size);
        g_reservations.erase(it);
        return TRUE;
    }
    if (freeType & MEM_DECOMMIT) {
        auto it = find_reservation(a);
        if (it == g_reservations.end())
            return FALSE;
        std::size_t p = page_size();
        char *first = it->first + (a - it->first) / p * p;
        char *limit = it->first + it->second.size;
        // Size 0 decommits from the page of the address to the end of the reservation, not
        // necessarily the whole of it.
        char *end = size == 0 ? limit : a + size;
        if (end > limit)
            return FALSE;
        std::size_t len = round_up(static_cast<std::size_t>(end - first));
        // Mapping fresh inaccessible pages over the old ones drops their contents but keeps the
        // addresses occupied, so no other mapping can take them. Pages committed again later read
        // as zero.
        mmap(first, len, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        std::size_t page0 = static_cast<std::size_t>(first - it->first) / p;
        for (std::size_t i = 0; i < len / p; ++i)
            it->second.committed[page0 + i] = false;
        return TRUE;
    }
    return FALSE;
}

SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION *info, SIZE_T length)
{
    if (!info || length < sizeof(MEMORY_BASIC_INFORMATION))
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    const char *a = static_cast<const char *>(address);
    std::size_t p = page_size();
    *info = MEMORY_BASIC_INFORMATION{};
    auto it = find_reservation(a);
    if (it == g_reservations.end()) {
        // An address outside the reservations is answered as one free page, without searching for
        // where the next reservation begins.
        info->BaseAddress = reinterpret_cast<LPVOID>(reinterpret_cast<uintptr_t>(a) / p * p);
        info->RegionSize = p;
        info->State = MEM_FREE;
        info->Protect = PAGE_NOACCESS;
        return sizeof(MEMORY_BASIC_INFORMATION);
    }
    const Reservation &r = it->second;
    std::size_t page = static_cast<std::size_t>(a - it->first) / p;
    bool state = r.committed[page];
    // The region runs forward from the queried page while the flag stays the same; earlier pages
    // are not counted. With flags 1, 1, 0, 0, a query in page 0 gives two pages and one in page 1
    // gives one page.
    std::size_t last = page;
    while (last < r.committed.size() && r.committed[last] == state)
        ++last;
    info->BaseAddress = it->first + page * p;
    info->AllocationBase = it->first;
    info->AllocationProtect = PAGE_READWRITE;
    info->RegionSize = (last - page) * p;
    info->State = state ? MEM_COMMIT : MEM_RESERVE;
    info->Protect = state ? PAGE_READWRITE : PAGE_NOACCESS;
    return sizeof(MEMORY_BASIC_INFORMATION);
}
