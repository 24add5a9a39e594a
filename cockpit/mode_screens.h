// The screens of the player interface that the frame loop hands whole
// frames to (the tactical map and the pause menu) and the in-game console.
// The classes are the cockpit's own; this header gathers what the frame
// loop calls. Main thread only.
#pragma once

#include "cockpit/console.h"
#include "cockpit/displays.h"

// The console's typing line holds this many characters (no terminating
// zero is written).
constexpr int CONSOLE_LINE_SIZE = CONSOLE_BUFFER_SIZE;
