// The debugger output stream of the Win32-style layer: text handed to
// OutputDebugString goes to the host's log as an information line (one
// trailing line feed dropped). Any thread.
#pragma once

void OutputDebugString(const char *text);
