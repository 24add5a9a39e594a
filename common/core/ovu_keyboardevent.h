// One key press or release as the UI hands it to the control holding the
// keyboard focus: the key code (13 Return, 32 Space, the SDL key codes
// otherwise), whether the key went down, and the time in ms. A plain record;
// whoever holds one owns it.
#pragma once

#include <cstdint>

struct ovu_KeyboardEvent {
    uint32_t key;
    uint32_t keydown;  // non-zero for a press
    uint32_t time;
};
