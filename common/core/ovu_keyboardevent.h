// One key press or release as the UI hands it to the control holding the
// keyboard focus: the key code (13 Return, 32 Space, the SDL key codes
// otherwise), whether the key went down, the time in ms, the character the
// key types (0 for none: shift, arrows, function keys) and the key's name as
// the bindings know it. A plain record; whoever holds one owns it.
#pragma once

#include <cstdint>

struct ovu_KeyboardEvent {
    static constexpr int kNameSize = 256;

    uint32_t key;
    uint32_t keydown;  // non-zero for a press
    uint32_t time;
    uint32_t character;
    char name[kNameSize];
};
