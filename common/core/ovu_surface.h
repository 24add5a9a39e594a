// ovu_Surface: the UI library's pixel store (the screen, window surfaces,
// images, alpha planes). Wraps an SDL 1.2 surface, knows its pixel format
// and colour key, and keeps up to four locked rectangles so that the main
// thread and the mouse thread stay off each other's pixels. The lock list of
// every surface is guarded by one class-wide mutex; everything else belongs
// to the thread that draws on the surface.
#pragma once

#include <SDL.h>

#include "common/core/ovu_base.h"
#include "host/win32_rect.h"

enum OVU_PIXELFORMAT {
    OVU_PIXELFORMAT_UNKNOWN = 0,
    OVU_PIXELFORMAT_332 = 1,
    OVU_PIXELFORMAT_555 = 2,
    OVU_PIXELFORMAT_565 = 3,
};

enum OVU_SURFACE_LOCKOP {
    OVU_SURFACE_LOCKOP_QUERY = 0,
    OVU_SURFACE_LOCKOP_LOCK = 1,
    OVU_SURFACE_LOCKOP_UNLOCK = 2,
};

class ovu_Surface : public ovu_Base {
public:
    enum { MAX_LOCKS = 4 };

    // Own memory when buffer is null, else the caller's pixels used in place
    // (pitch 0: the row length rounded up to 4 bytes).
    ovu_Surface(OVU_ERRCODE *err, long width, long height, long bpp, long pitch,
                unsigned char *buffer, int isPrimary);
    // Wraps an existing SDL surface (the screen); the SDL surface is freed
    // with this object.
    ovu_Surface(OVU_ERRCODE *err, SDL_Surface *surface, int isPrimary);
    ~ovu_Surface() override;
    ovu_Surface(const ovu_Surface &) = delete;
    ovu_Surface &operator=(const ovu_Surface &) = delete;

    virtual int IsThisA(unsigned long id);
    virtual OVU_ERRCODE SetChromaKey(unsigned long key);
    // Waits until the rectangle (null: the whole surface) can be locked; the
    // pointer handed back addresses its top-left pixel.
    virtual OVU_ERRCODE Lock(tagRECT *rect, void **pointer, unsigned int flags);
    virtual OVU_ERRCODE Unlock(void *pointer, tagRECT *rect);
    virtual int IsOK();

    OVU_ERRCODE SetChromaKey(unsigned char r, unsigned char g, unsigned char b);
    unsigned long GetChromaKey() const { return m_chromaKey; }

    // The pixel value of a colour (0x00BBGGRR) or of separate components in
    // this surface's format; false when the format cannot encode colours.
    bool PackColor(unsigned char r, unsigned char g, unsigned char b, unsigned long *pixel) const;

    int IsLocked(tagRECT *rect);
    int IsLocked(void *pointer);

    SDL_Surface *Pixmap() const { return m_sdlSurface; }
    long Width() const { return m_sdlSurface ? m_sdlSurface->w : 0; }
    long Height() const { return m_sdlSurface ? m_sdlSurface->h : 0; }
    long Pitch() const { return m_sdlSurface ? m_sdlSurface->pitch : 0; }
    long BitsPerPixel() const { return m_sdlSurface ? m_sdlSurface->format->BitsPerPixel : 0; }
    long BytesPerPixel() const { return m_sdlSurface ? m_sdlSurface->format->BytesPerPixel : 0; }
    long Bytewidth() const { return m_bytewidth; }
    long Size() const { return Pitch() * Height(); }
    unsigned char *Buffer() const { return m_saveBuffer; }
    long PixelFormat() const { return m_pixelFormat; }
    int IsPrimary() const { return m_isPrimary; }

    ovu_Surface *GetAlphaSurface() const { return m_alphaSurface; }
    void SetAlphaSurface(ovu_Surface *alpha) { m_alphaSurface = alpha; }

    static SDL_mutex *LPCS() { return m_lpcs; }
    static unsigned long m_surfaceClassId;

private:
    struct LockEntry {
        void *pointer;
        tagRECT rect;
    };

    OVU_ERRCODE InitCommon(long width, long height, long bpp, int isPrimary);
    OVU_ERRCODE ManipulateLockList(tagRECT *rect, void **pointer, OVU_SURFACE_LOCKOP op);
    OVU_ERRCODE TakeLock(tagRECT *rect, void **pointer);
    OVU_ERRCODE ReleaseLock(void *pointer);
    OVU_ERRCODE QueryLock(tagRECT *rect, void **pointer);
    bool OverlapsHeldLock(const tagRECT &rect) const;
    void SetFormatFromMasks();

    SDL_Surface *m_sdlSurface;
    long m_bytewidth;
    unsigned char *m_saveBuffer;
    long m_pixelFormat;
    unsigned long m_chromaKey;
    int m_isPrimary;
    int m_allocated;
    unsigned char *m_buffer;
    LockEntry m_locks[MAX_LOCKS];
    long m_freeLocks;
    ovu_Surface *m_alphaSurface;

    static SDL_mutex *m_lpcs;
    static long m_liveSurfaces;
};

// The pixels of one rectangle of a surface for the length of a drawing
// operation: through Buffer() when the surface has it, else by locking the
// rectangle. Release() unlocks; the
// destructor releases too. The rectangle must lie within the surface.
class ovu_SurfacePixels {
public:
    ovu_SurfacePixels(ovu_Surface *surface, const tagRECT &rect);
    ~ovu_SurfacePixels();
    ovu_SurfacePixels(const ovu_SurfacePixels &) = delete;
    ovu_SurfacePixels &operator=(const ovu_SurfacePixels &) = delete;

    OVU_ERRCODE Error() const { return m_error; }
    // Row y of the rectangle (0 is its top row), at its left pixel.
    unsigned char *Row(long y) const { return m_origin + y * m_pitch; }
    OVU_ERRCODE Release();

private:
    ovu_Surface *m_surface;
    unsigned char *m_origin;
    long m_pitch;
    void *m_lockPointer;
    tagRECT m_rect;
    OVU_ERRCODE m_error;
};
