// ovu_Blitter: every pixel transfer of the front end (images into window
// surfaces, windows onto the screen, tiles, stretches, bevels and fills).
// Each operation has a front end that validates and clips its rectangles and
// tells the mouse about changes to the screen, and one kernel per depth: the
// 8- and 16-bit kernels work, the 24-bit ones refuse. The UI root owns the
// one blitter; it is called on the main thread and by the mouse thread.
#pragma once

#include "common/core/ovu_base.h"
#include "host/win32_rect.h"

class ovu_Surface;

enum {
    OVU_BLTFLAG_COPY = 0x1,
    OVU_BLTFLAG_CHROMAKEY = 0x2,
    OVU_BLTFLAG_BLEND = 0x4,
    OVU_BLTFLAG_ALPHA = 0x10,
    OVU_BLTFLAG_RAISED = 0x10000,
    OVU_BLTFLAG_SUNKEN = 0x20000,
};

class ovu_Blitter : public ovu_Base {
public:
    explicit ovu_Blitter(OVU_ERRCODE *err);
    ~ovu_Blitter() override;

    // Copies srcRect of src so that its top-left lands on (x, y) of dest.
    virtual OVU_ERRCODE Blt(ovu_Surface *dest, long x, long y, ovu_Surface *src, tagRECT *srcRect,
                            unsigned long flags);
    // Fills destRect with repeats of srcRect, the pattern starting at
    // destRect's top-left corner (the offsets do not move it).
    virtual OVU_ERRCODE TileBlt(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                                tagRECT *srcRect, long xOffset, long yOffset, unsigned long flags);
    // Shades a frame of `thickness` pixels inside bevelRect, raised or sunken.
    virtual OVU_ERRCODE BevelBlt(ovu_Surface *dest, tagRECT *clipRect, tagRECT *bevelRect,
                                 long thickness, long, long, unsigned long flags);
    // Fills rect with a colour given as 0x00BBGGRR.
    virtual OVU_ERRCODE ColorBlt(ovu_Surface *dest, tagRECT *rect, unsigned int color,
                                 unsigned long flags);
    // Nearest-neighbour scaling of srcRect onto destRect.
    virtual OVU_ERRCODE StretchBlt(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                                   tagRECT *srcRect, unsigned long flags);

protected:
    // Kernels: their rectangles are already clipped to their surfaces and
    // the two of a copy have the same size (a tile's source may be smaller).
    virtual OVU_ERRCODE Blt8To8(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *, unsigned long);
    virtual OVU_ERRCODE Blt16To16(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *, unsigned long);
    virtual OVU_ERRCODE Blt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *, unsigned long);
    virtual OVU_ERRCODE TileBlt8To8(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *, unsigned long);
    virtual OVU_ERRCODE TileBlt16To16(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                      unsigned long);
    virtual OVU_ERRCODE TileBlt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                      unsigned long);
    // bevelRect is whole; clipRect is the part of it within the surface.
    virtual OVU_ERRCODE BevelBlt8(ovu_Surface *, tagRECT *clipRect, tagRECT *bevelRect, long,
                                  unsigned long);
    virtual OVU_ERRCODE BevelBlt16(ovu_Surface *, tagRECT *clipRect, tagRECT *bevelRect, long,
                                   unsigned long);
    virtual OVU_ERRCODE BevelBlt24(ovu_Surface *, tagRECT *clipRect, tagRECT *bevelRect, long,
                                   unsigned long);
    virtual OVU_ERRCODE ColorBlt8(ovu_Surface *, tagRECT *, unsigned long pixel, unsigned long);
    virtual OVU_ERRCODE ColorBlt16(ovu_Surface *, tagRECT *, unsigned long pixel, unsigned long);
    virtual OVU_ERRCODE ColorBlt24(ovu_Surface *, tagRECT *, unsigned long pixel, unsigned long);
    virtual OVU_ERRCODE StretchBlt8To8(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                       unsigned long);
    virtual OVU_ERRCODE StretchBlt16To16(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                         unsigned long);
    virtual OVU_ERRCODE StretchBlt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                         unsigned long);
};
