// Threads and events of the Win32-style layer: a thread runs a routine with
// one argument; an event is a flag that threads set, reset and wait on
// (manual or automatic reset). Handles of both are closed with CloseHandle;
// closing a running thread's handle detaches it. TerminateThread cancels the
// thread at its next cancellation point (a sleep or a wait) and waits for it:
// only for threads that hold no lock while they sleep. Any thread may call.
#pragma once

#include "host/win32.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID);

enum : DWORD {
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
    INFINITE = 0xFFFFFFFFu,
};

enum {
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
};

// Security attributes and stack size are ignored; flags must be 0 (the
// thread starts at once). Null when the thread cannot start.
HANDLE CreateThread(void *security, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID arg,
                    DWORD flags, DWORD *threadId);
// Accepted and ignored: the threads share the host's scheduling.
BOOL SetThreadPriority(HANDLE thread, int priority);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode);

HANDLE CreateEvent(void *security, BOOL manualReset, BOOL initialState, const char *name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// For a thread: its end; for an event: its being set (an automatic-reset
// event is reset by the wait that sees it). Milliseconds, or INFINITE.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL CloseHandle(HANDLE object);
