// Display names of joystick axes 0 to 31, read from the mapping file that
// the host loads at start-up (Joystick_InitMapping); the input systems name
// axis controls with Joystick_MapAxis. Process-wide; the host sets it up
// before the deliverables run, and only the main thread reads it after.
#pragma once

extern "C" {

enum { JOYSTICK_AXES = 32 };

// Reads the mapping file: lines "word axis = name"; empty lines and lines
// starting with "#" are skipped, and so are axes outside 0 to 31. Always 0.
int Joystick_InitMapping(const char *file);
// The name of the axis: the mapped one, else "X-Axis", "Y-Axis", "Z-Axis"
// for 0 to 2 and "Axis n" for the others, kept for later calls. Null for an
// axis outside 0 to 31.
const char *Joystick_MapAxis(int axis);
// Frees every name.
void Joystick_QuitMapping(void);
}
