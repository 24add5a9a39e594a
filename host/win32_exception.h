// The Win32-style structured-exception records that an exception filter
// receives: the record with its code and information words, and the pair of
// pointers handed to the filter. The host raises none yet; filters written
// against these records can be built and tested.
#pragma once

#include "host/win32.h"

typedef uintptr_t ULONG_PTR;

enum { EXCEPTION_MAXIMUM_PARAMETERS = 15 };

// The host's own numbering of exception codes.
enum { MT7_EXCEPTION_ACCESS_VIOLATION = 1 };

// What a filter answers.
enum {
    EXCEPTION_CONTINUE_EXECUTION = -1,
    EXCEPTION_CONTINUE_SEARCH = 0,
};

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD *ExceptionRecord;
    LPVOID ExceptionAddress;
    DWORD NumberParameters;
    // For an access violation: [0] 0 read / 1 write, [1] the faulting address.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD *ExceptionRecord;
    LPVOID ContextRecord;
};
