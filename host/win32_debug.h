// The debugger calls of the Win32-style layer: text handed to
// OutputDebugString goes to the host's log as an information line (one
// trailing line feed dropped); DebugBreak stops the calling thread with a
// breakpoint trap (a debugger takes it; without one the program ends, as a
// breakpoint does). Any thread.
#pragma once

void OutputDebugString(const char *text);
void DebugBreak();
