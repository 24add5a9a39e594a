// What the surfaces, the blitter and the images need of the UI root: its
// primary surface (whose pixel format every picture is converted to), its
// memory map (file bytes and format objects) and the mouse's list of changed
// screen rectangles. The UI root sets these as it makes its screen and
// registers its devices, and clears them when it goes; until then there is
// none of them. Set on the main thread before drawing starts.
#pragma once

#include "host/win32_rect.h"

class ovu_Surface;
class ovu_MemMap;

// Called with every destination rectangle the blitter writes on the primary
// surface, so that the mouse can keep its cursor above it.
typedef void (*ovu_ScreenChangeHook)(tagRECT *rect);

ovu_Surface *ovu_PrimarySurface();
void ovu_SetPrimarySurface(ovu_Surface *primary);

ovu_MemMap *ovu_TheMemMap();
void ovu_SetMemMap(ovu_MemMap *memMap);

void ovu_SetScreenChangeHook(ovu_ScreenChangeHook hook);
void ovu_ScreenChanged(tagRECT *rect);
