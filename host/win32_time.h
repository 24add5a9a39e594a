// Tick count of the Win32-style layer: the millisecond clock that key records,
// joystick polls and animation periods of the front end are stamped with.
// Any thread may call it.
#pragma once

#include "host/win32.h"

// Milliseconds from an arbitrary start, wrapping at 2^32 (the same clock as
// timeGetTime).
DWORD GetTickCount();
