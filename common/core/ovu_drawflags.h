// Draw-flag bits that widgets raise with ShouldDraw: one bit per mouse
// handler in the region's slot order, plus the keyboard's. Which of them a
// region redraws for is decided by its draw mask. Constants only.
#pragma once

#include <cstdint>

enum : uint32_t {
    OVU_DRAWFLAG_UPDATE = 0x1,
    OVU_DRAWFLAG_MOVEOVER = 0x2,
    OVU_DRAWFLAG_MOVEAWAY = 0x4,
    OVU_DRAWFLAG_LDRAGOVER = 0x20,
    OVU_DRAWFLAG_LDRAGAWAY = 0x40,
    OVU_DRAWFLAG_LGRABINSIDE = 0x2000,
    OVU_DRAWFLAG_LDROPINSIDE = 0x8000,
    OVU_DRAWFLAG_LDROPOUTSIDE = 0x10000,
    OVU_DRAWFLAG_KEYBOARD = 0x4000000,
};
