// The host's pointer calls of the Win32-style layer: the pointer position
// the host keeps (the front end reads it once when its mouse starts and
// moves it through SetCursorPos) and the display count of the system cursor.
// Any thread.
#pragma once

#include "host/win32.h"
#include "host/win32_rect.h"

// FALSE, changing nothing, for a null point.
BOOL GetCursorPos(tagPOINT *point);
BOOL SetCursorPos(int x, int y);
// Adds one to the display count (show non-zero) or takes one away; the
// system cursor is shown while the count is 0 or more. The new count.
int ShowCursor(BOOL show);
