// FrameCounter: the number of the frame being drawn (0 to 16383, stepped by
// the terrain's drawing). Drawn objects and clusters keep the frame they
// were last drawn in, so that an object registered in several clusters is
// drawn once a frame. Main thread.
#pragma once

#include <cstdint>

constexpr uint16_t FRAME_COUNTER_WRAP = 0x3FFF;

extern uint16_t FrameCounter;
