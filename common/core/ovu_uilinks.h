// What the surfaces, the blitter and the images need of the UI root: its
// primary surface (whose pixel format every picture is converted to), its
// memory map (file bytes and format objects), its blitter and image cache,
// and the mouse's list of changed screen rectangles. The memory map is the
// one registered with g_ui; the others are set here as the root makes its
// screen, caches and devices, and cleared when it goes. Set on the main thread
// before drawing starts.
#pragma once

#include "host/win32_rect.h"

class ovu_Blitter;
class ovu_Image;
class ovu_MemMap;
class ovu_Surface;
template <class T> class ovu_Resource;

// Called with every destination rectangle the blitter writes on the primary
// surface, so that the mouse can keep its cursor above it.
typedef void (*ovu_ScreenChangeHook)(tagRECT *rect);

ovu_Surface *ovu_PrimarySurface();
void ovu_SetPrimarySurface(ovu_Surface *primary);

// g_ui's memory map, or null without a root or a map.
ovu_MemMap *ovu_TheMemMap();

void ovu_SetScreenChangeHook(ovu_ScreenChangeHook hook);
void ovu_ScreenChanged(tagRECT *rect);

ovu_Blitter *ovu_TheBlitter();
void ovu_SetBlitter(ovu_Blitter *blitter);

// The cache through which control pictures are loaded and shared.
ovu_Resource<ovu_Image> *ovu_ImageCache();
void ovu_SetImageCache(ovu_Resource<ovu_Image> *cache);
