// System information, time and message boxes of the Win32-style layer.
#include "host/win32.h"
#include "host/mt7_log.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

void GetSystemInfo(SYSTEM_INFO *info)
{
    if (!info)
        return;
    *info = SYSTEM_INFO{};
    long page = sysconf(_SC_PAGESIZE);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    // sysconf answers -1 on failure, so both values fall back to a usable number.
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    // One bit per processor: 4 gives 15. From 64 on the mask is all ones, because shifting a
    // 64-bit value by its full width is undefined.
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64
        ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = 586;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

DWORD timeGetTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and then cut to the low 32, so 2 s and 500000000 ns give 2500. Across a
    // wrap, unsigned subtraction of two stamps still gives the elapsed time.
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

// Writes the text to stderr and the log and answers IDOK at once, without waiting for a user.
int MessageBox(HWND, const char *text, const char *caption, UINT)
{
    const char *title = caption ? caption : "Message";
    const char *body = text ? text : "";
    fprintf(stderr, "[%s] %s\n", title, body);
    mt7_log(MT7_LOG_INFO, "message box [%s]: %s", title, body);
    return IDOK;
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

BOOL WinHelp(HWND, const char *, UINT, DWORD_PTR)
{
    return FALSE;
}

