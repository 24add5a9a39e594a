/*
 * Unlinks and releases address ranges, adds up their committed memory and, in the exception
 * filter, commits the next step of the range a fault lies in. All of this works on the chain that
 * starts at Root. The constructor here only prints a message and leaves the chain alone, so with
 * an empty chain the total is 0 and the filter passes each exception on.
 */
#include "util/vrtlpool.h"

#include <cinttypes>
#include <cstdio>

#include "host/win32.h"
#include "host/win32_exception.h"

Spawn_Virtual_Buffer_Class *Spawn_Virtual_Buffer_Class::Root = nullptr;

namespace {

const char *const STUB_NAME = "Spawn_Virtual_Buffer_Class";
const char *const STUB_UNIT = "vrtlpool";
const int STUB_LINE = 27;

std::size_t Committed_Size(const void *base)
{
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(base, &info, sizeof info) == 0)
        return 0;
    // VirtualQuery measures the run of pages from base that share one state and protection, so the
    // answer ends where the committed part does.
    return info.RegionSize;
}

}  // namespace

// Nothing is reserved and the instance joins no chain: Base stays null, so
// the destructor and the filter have nothing to act on.
Spawn_Virtual_Buffer_Class::Spawn_Virtual_Buffer_Class(int, int)
    : Reserved_Size(0), Commit_Step(0), Base(nullptr), Next_Instance(nullptr)
{
    std::fprintf(stderr, "vesk-win32: %s stubbed at %s:%d\n", STUB_NAME, STUB_UNIT, STUB_LINE);
}

Spawn_Virtual_Buffer_Class::~Spawn_Virtual_Buffer_Class()
{
    // Walking the links rather than the instances removes the first one, held by Root, the same
    // way as a later one.
    for (Spawn_Virtual_Buffer_Class **link = &Root; *link; link = &(*link)->Next_Instance) {
        if (*link == this) {
            *link = Next_Instance;
            break;
        }
    }
    if (Base)
        VirtualFree(Base, 0, MEM_RELEASE);
}

std::size_t Spawn_Virtual_Buffer_Class::Total_Virtual_Memory_Used()
{
    std::size_t total = 0;
    for (Spawn_Virtual_Buffer_Class *buffer = Root; buffer; buffer = buffer->Next_Instance)
        total += Committed_Size(buffer->Base);
    return total;
}

int Virtual_Memory_Execption_Handler(void *exceptionPointers)
{
    const EXCEPTION_POINTERS *pointers = static_cast<const EXCEPTION_POINTERS *>(exceptionPointers);
    if (!pointers || !pointers->ExceptionRecord)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD *record = pointers->ExceptionRecord;
    // For an access violation the second parameter is the address touched, so two have to be
    // present.
    if (record->ExceptionCode != MT7_EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    uintptr_t fault = record->ExceptionInformation[1];

    Spawn_Virtual_Buffer_Class *owner = Spawn_Virtual_Buffer_Class::Root;
    for (; owner; owner = owner->Next_Instance) {
        uintptr_t base = reinterpret_cast<uintptr_t>(owner->Base);
        if (owner->Base && fault >= base && fault < base + owner->Reserved_Size)
            break;
    }
    if (!owner)
        return EXCEPTION_CONTINUE_SEARCH;

    char *end = owner->Base + Committed_Size(owner->Base);
    // The step that would reach the end of the range is refused: with 64 KB reserved and steps of
    // 4 KB, committing stops at 60 KB.
    if (end + owner->Commit_Step < owner->Base + owner->Reserved_Size) {
        VirtualAlloc(end, owner->Commit_Step, MEM_COMMIT, PAGE_READWRITE);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Virtual Access Violation Error cr2=0x%" PRIuPTR,
                  reinterpret_cast<uintptr_t>(end));
    MessageBox(nullptr, text, "DEZ3i Error", MB_OKCANCEL);
    return EXCEPTION_CONTINUE_SEARCH;
}
