/*
 * Holds the one shared frame number, which starts at zero.
 */
#include "render/frame_counter.h"

uint16_t FrameCounter = 0;
