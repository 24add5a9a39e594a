/*
 * Keeps four file-local pointers that plain setters store and getters hand back, with no ownership
 * or locking, so each is null until set. Screen changes are forwarded to the stored hook, if there
 * is one, and the memory map is looked up through g_ui on every call.
 */
#include "common/core/ovu_uilinks.h"

#include "common/core/ovu_ui.h"

namespace {
ovu_Surface *g_primary = nullptr;
ovu_ScreenChangeHook g_screenChangeHook = nullptr;
ovu_Blitter *g_blitter = nullptr;
ovu_Resource<ovu_Image> *g_imageCache = nullptr;
}

ovu_Surface *ovu_PrimarySurface() { return g_primary; }
void ovu_SetPrimarySurface(ovu_Surface *primary) { g_primary = primary; }

ovu_MemMap *ovu_TheMemMap() { return g_ui ? g_ui->TheMemMap() : nullptr; }

void ovu_SetScreenChangeHook(ovu_ScreenChangeHook hook) { g_screenChangeHook = hook; }

void ovu_ScreenChanged(tagRECT *rect)
{
    if (g_screenChangeHook)
        g_screenChangeHook(rect);
}

ovu_Blitter *ovu_TheBlitter() { return g_blitter; }
void ovu_SetBlitter(ovu_Blitter *blitter) { g_blitter = blitter; }

ovu_Resource<ovu_Image> *ovu_ImageCache() { return g_imageCache; }
void ovu_SetImageCache(ovu_Resource<ovu_Image> *cache) { g_imageCache = cache; }
