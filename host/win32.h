// The Win32-style layer of the host: the types, constants and calls that the
// game's code was written against, implemented over Linux and glibc.
//
// Every message number, flag value and handle constant the game uses is
// defined here with the value the game's code passes. Later additions
// (files, profiles, threads and events, text fields) join this header.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef unsigned int UINT;
typedef void *HANDLE;
typedef void *HWND;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef std::size_t SIZE_T;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- System information --------------------------------------------------

enum { PROCESSOR_ARCHITECTURE_INTEL = 0 };

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;   // 0: x86 (the x86-64 build answers 0 too)
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};

void GetSystemInfo(SYSTEM_INFO *info);

// Milliseconds from an arbitrary start, wrapping at 2^32.
DWORD timeGetTime();

// ---- Message boxes ---------------------------------------------------------
// There is no blocking dialog: the box is written to standard error and to
// the log, and answered as if its first button (OK) had been pressed.

enum {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum { IDOK = 1, IDCANCEL = 2 };

int MessageBox(HWND owner, const char *text, const char *caption, UINT type);
BOOL MessageBeep(UINT type);
HWND GetFocus();
// Posts a message to a window's queue: the shell's message pump hands it to
// the window procedure on its next pass (host/win32_winproc.h). FALSE when
// the queue is full.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the help viewer on a help file. There is no viewer yet: nothing is
// shown and the answer is FALSE, as when the viewer cannot be started.
BOOL WinHelp(HWND window, const char *helpFile, UINT command, DWORD_PTR data);

// ---- Virtual memory --------------------------------------------------------
// Address ranges reserved and committed over mmap. The values are the ones
// the game passes: VirtualAlloc(address, size, 1, 2) commits read-write,
// VirtualFree(base, 0, 2) releases a whole reservation.

enum {
    MEM_COMMIT = 0x1,
    MEM_RESERVE = 0x4,
    MEM_DECOMMIT = 0x8,
};
enum { MEM_RELEASE = 0x2 };
enum { MEM_FREE = 0x10000 };
enum {
    PAGE_NOACCESS = 0x0,
    PAGE_READONLY = 0x1,
    PAGE_READWRITE = 0x2,
};

struct MEMORY_BASIC_INFORMATION {
    LPVOID BaseAddress;      // the page the queried address lies in
    LPVOID AllocationBase;   // the reservation's start
    DWORD AllocationProtect;
    SIZE_T RegionSize;       // bytes from BaseAddress in the same state
    DWORD State;             // MEM_COMMIT, MEM_RESERVE or MEM_FREE
    DWORD Protect;
    DWORD Type;
};

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION *info, SIZE_T length);
