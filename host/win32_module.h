// Modules and input-device properties of the Win32-style layer.
//
// A module handle is what dlopen answered (or null for the program
// itself); GetModuleFileName gives the file the module was loaded from.
// DIRECTINPUTDEVICE stands for an input device whose properties a caller
// may set: SDL 1.2 exposes no device properties, so every request is
// answered "unsupported" and nothing changes. Any thread.
#pragma once

#include <cstdint>

#include "host/win32.h"

typedef void *HMODULE;
typedef int32_t HRESULT;

// Copies the module's file name (null: the running program) into buffer,
// cut to size - 1 characters and terminated; answers the length copied,
// 0 when the name cannot be found or there is no room.
DWORD GetModuleFileName(HMODULE module, char *buffer, DWORD size);

// The header every property record starts with: its whole size, the
// header's size, the object the property is for and how that object is
// named.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

// A property whose value is one 32-bit word.
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

static_assert(sizeof(DIPROPHEADER) == 16, "the header part of a property record");
static_assert(sizeof(DIPROPDWORD) == 20, "a 32-bit property record");

const HRESULT DI_OK = 0;
const HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
const HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);

class DIRECTINPUTDEVICE {
public:
    // DIERR_INVALIDPARAM for a missing or malformed record (sizes that do
    // not match its kind), else DIERR_UNSUPPORTED.
    HRESULT SetProperty(uintptr_t property, const DIPROPHEADER *header);
};
