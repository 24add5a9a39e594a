/*
 * Wraps an SDL 1.2 surface in an object that knows its pixel format and hands out pixel addresses
 * under a short list of locked rectangles. Both constructors run InitCommon first, then attach the
 * SDL surface and read the format from its masks. Lock, Unlock and IsLocked go through
 * ManipulateLockList, which holds one mutex shared by all surfaces while it works on the list.
 * Buffer() gives the pixels without a lock until the last held lock is released, then null until
 * the next lock; ovu_SurfacePixels hides that difference from drawing code.
 */
#include "common/core/ovu_surface.h"

#include <cstring>

#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_uniqueid.h"
#include "host/mt7_log.h"

namespace {

// Red, green and blue masks in that order, the order MasksAre compares and MasksForDepth fills.
const Uint32 kMask555[3] = {0x7C00, 0x03E0, 0x001F};
const Uint32 kMask565[3] = {0xF800, 0x07E0, 0x001F};
const long kRowAlign = 4;
const long kMaxPitch = 0xFFFF;   // SDL 1.2 keeps the pitch in 16 bits

bool MasksAre(const SDL_PixelFormat *f, const Uint32 masks[3])
{
    return f->Rmask == masks[0] && f->Gmask == masks[1] && f->Bmask == masks[2];
}

// The masks a new surface of this depth gets: the primary surface's at its
// depth, 5-6-5 for 16 bits before there is a screen, none otherwise.
void MasksForDepth(long bpp, Uint32 masks[3])
{
    // Zero masks leave the layout to SDL. A 16-bit surface gets them too when the screen has
    // another depth, since 5-6-5 is assumed only while there is no primary surface.
    masks[0] = masks[1] = masks[2] = 0;
    ovu_Surface *primary = ovu_PrimarySurface();
    if (primary && primary->Pixmap() && primary->BitsPerPixel() == bpp) {
        const SDL_PixelFormat *f = primary->Pixmap()->format;
        masks[0] = f->Rmask;
        masks[1] = f->Gmask;
        masks[2] = f->Bmask;
    } else if (!primary && bpp == 16) {
        memcpy(masks, kMask565, sizeof kMask565);
    }
}

bool RectsOverlap(const tagRECT &a, const tagRECT &b)
{
    // Right and bottom edges are exclusive, so rectangles that only touch do not overlap:
    // {0,0,10,10} and {10,0,20,10} can be locked at the same time.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Holds the class-wide lock-list mutex for one scope.
class MutexHold {
public:
    explicit MutexHold(SDL_mutex *m) : m_(m) { if (m_) SDL_mutexP(m_); }
    ~MutexHold() { if (m_) SDL_mutexV(m_); }
private:
    SDL_mutex *m_;
};

} // namespace

SDL_mutex *ovu_Surface::m_lpcs = nullptr;
// Counts constructed surfaces, failed ones included, so that the destructor knows when the last
// one goes and the shared mutex can go with it.
long ovu_Surface::m_liveSurfaces = 0;
unsigned long ovu_Surface::m_surfaceClassId = ovu_UniqueId();

OVU_ERRCODE ovu_Surface::InitCommon(long width, long height, long bpp, int isPrimary)
{
    (void)width;
    (void)height;
    m_sdlSurface = nullptr;
    // A first assumption for 16 bits. SetFormatFromMasks replaces it when the masks match a known
    // layout and leaves it standing otherwise.
    m_pixelFormat = bpp == 16 ? OVU_PIXELFORMAT_565 : OVU_PIXELFORMAT_UNKNOWN;
    m_chromaKey = 0;
    m_isPrimary = isPrimary;
    m_saveBuffer = nullptr;
    m_buffer = nullptr;
    m_allocated = 0;
    m_freeLocks = MAX_LOCKS;
    m_alphaSurface = nullptr;
    memset(m_locks, 0, sizeof m_locks);
    // Counted before the mutex is made, so that the destructor's decrement balances even when this
    // method fails.
    ++m_liveSurfaces;
    if (!m_lpcs) {
        m_lpcs = SDL_CreateMutex();
        if (!m_lpcs)
            return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Surface::SetFormatFromMasks()
{
    const SDL_PixelFormat *f = m_sdlSurface->format;
    if (MasksAre(f, kMask555))
        m_pixelFormat = OVU_PIXELFORMAT_555;
    else if (MasksAre(f, kMask565))
        m_pixelFormat = OVU_PIXELFORMAT_565;
}

ovu_Surface::ovu_Surface(OVU_ERRCODE *err, long width, long height, long bpp, long pitch,
                         unsigned char *buffer, int isPrimary)
{
    // Comes before the argument check because the destructor reads these fields even when
    // construction reports an error.
    OVU_ERRCODE result = InitCommon(width, height, bpp, isPrimary);
    // Rounded up to whole bytes: 15 bits take 2, 24 bits take 3.
    const long bytesPerPixel = (bpp + 7) / 8;
    // A size SDL cannot hold, or a pitch shorter than a row, would let the
    // drawing code run outside the pixels.
    if (result == OVU_ERRCODE_SUCCESS &&
        (width < 0 || height < 0 || bpp <= 0 || bpp > 32 || pitch < 0 ||
         width * bytesPerPixel > kMaxPitch || height > 0xFFFF ||
         (buffer && pitch != 0 && pitch < width * bytesPerPixel) || pitch > kMaxPitch))
        result = OVU_ERRCODE_BADARGUMENT;
    if (result == OVU_ERRCODE_SUCCESS) {
        m_buffer = buffer;
        Uint32 masks[3];
        MasksForDepth(bpp, masks);
        if (!buffer) {
            m_sdlSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bpp,
                                                masks[0], masks[1], masks[2], 0);
            if (!m_sdlSurface) {
                result = OVU_ERRCODE_NOMEMORY;
            } else {
                m_allocated = 1;
                m_buffer = static_cast<unsigned char *>(m_sdlSurface->pixels);
            }
        } else {
            // Made without a size, so SDL allocates no pixels of its own; the caller's buffer and
            // the real dimensions are filled in below.
            m_sdlSurface = SDL_CreateRGBSurface(SDL_PREALLOC, 0, 0, bpp,
                                                masks[0], masks[1], masks[2], 0);
            if (!m_sdlSurface) {
                result = OVU_ERRCODE_NOMEMORY;
            } else {
                // A row of 5 pixels at 24 bits has 15 bytes, and (15 + 3) / 4 * 4 makes the pitch
                // 16.
                if (pitch == 0)
                    pitch = (bytesPerPixel * width + kRowAlign - 1) / kRowAlign * kRowAlign;
                // With this flag set SDL_FreeSurface leaves the pixels alone.
                m_sdlSurface->flags = SDL_PREALLOC;
                m_sdlSurface->pixels = buffer;
                m_sdlSurface->w = width;
                m_sdlSurface->h = height;
                m_sdlSurface->pitch = static_cast<Uint16>(pitch);
                // The clip rectangle still has the zero size the surface was made with, which
                // would cut away whatever SDL draws into it; null resets it to the full surface.
                SDL_SetClipRect(m_sdlSurface, nullptr);
            }
        }
    }
    if (m_sdlSurface) {
        m_saveBuffer = static_cast<unsigned char *>(m_sdlSurface->pixels);
        SetFormatFromMasks();
        m_bytewidth = BytesPerPixel() * width;
    }
    if (err)
        *err = result;
}

ovu_Surface::ovu_Surface(OVU_ERRCODE *err, SDL_Surface *surface, int isPrimary)
{
    OVU_ERRCODE result = surface
        ? InitCommon(surface->w, surface->h, surface->format->BitsPerPixel, isPrimary)
        : InitCommon(0, 0, 0, isPrimary);
    if (!surface && result == OVU_ERRCODE_SUCCESS)
        result = OVU_ERRCODE_BADARGUMENT;
    if (result == OVU_ERRCODE_SUCCESS) {
        m_sdlSurface = surface;
        m_bytewidth = surface->format->BytesPerPixel * surface->w;
        m_saveBuffer = static_cast<unsigned char *>(surface->pixels);
        // Locks on the screen hand out real pixel addresses too.
        m_buffer = m_saveBuffer;
        SetFormatFromMasks();
        // An unknown layout is only logged: the surface stays usable and the result stays a
        // success.
        if (!MasksAre(surface->format, kMask555) && !MasksAre(surface->format, kMask565))
            mt7_log(MT7_LOG_ERROR, "pixel format unrecognized");
    }
    if (err)
        *err = result;
}

ovu_Surface::~ovu_Surface()
{
    if (m_sdlSurface) {
        if (!m_allocated && m_buffer && m_sdlSurface->pixels == m_buffer &&
            (m_sdlSurface->flags & SDL_PREALLOC))
            m_sdlSurface->pixels = nullptr;   // the caller's pixels stay the caller's
        SDL_FreeSurface(m_sdlSurface);
    }
    // The next surface to be built makes a new mutex in InitCommon.
    if (--m_liveSurfaces == 0 && m_lpcs) {
        SDL_DestroyMutex(m_lpcs);
        m_lpcs = nullptr;
    }
}

int ovu_Surface::IsThisA(unsigned long id) { return id == m_surfaceClassId; }

int ovu_Surface::IsOK() { return m_buffer != nullptr; }

OVU_ERRCODE ovu_Surface::SetChromaKey(unsigned long key)
{
    m_chromaKey = key;
    return OVU_ERRCODE_SUCCESS;
}

bool ovu_Surface::PackColor(unsigned char r, unsigned char g, unsigned char b,
                            unsigned long *pixel) const
{
    // Writes *pixel only when it returns true. Depths other than 8, 16 and 24 are refused, and so
    // is a 16-bit surface whose format is neither 5-5-5 nor 5-6-5.
    switch (BitsPerPixel()) {
    case 8:
        if (m_pixelFormat == OVU_PIXELFORMAT_332)
            *pixel = (b >> 5) | ((g >> 5) << 3) | ((r >> 6) << 6);
        else
            *pixel = r;
        return true;
    case 16:
        // Each component keeps its top five bits. In 5-6-5 green goes in at bit 6, so bit 5 stays
        // 0: white (255, 255, 255) becomes 0xFFDF there and 0x7FFF in 5-5-5.
        if (m_pixelFormat == OVU_PIXELFORMAT_555)
            *pixel = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        else if (m_pixelFormat == OVU_PIXELFORMAT_565)
            *pixel = ((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3);
        else
            return false;
        return true;
    case 24:
        *pixel = r | (g << 8) | (static_cast<unsigned long>(b) << 16);
        return true;
    default:
        return false;
    }
}

OVU_ERRCODE ovu_Surface::SetChromaKey(unsigned char r, unsigned char g, unsigned char b)
{
    unsigned long key;
    // A refused colour leaves the old key in place.
    if (!PackColor(r, g, b, &key))
        return OVU_ERRCODE_REFUSED;
    return SetChromaKey(key);
}

bool ovu_Surface::OverlapsHeldLock(const tagRECT &rect) const
{
    for (const LockEntry &e : m_locks)
        if (e.pointer && RectsOverlap(e.rect, rect))
            return true;
    return false;
}

OVU_ERRCODE ovu_Surface::TakeLock(tagRECT *rect, void **pointer)
{
    // Tested before the rectangle is, so while the list is full even a bad rectangle gets this
    // result, and Lock goes on waiting.
    if (m_freeLocks == 0)
        return OVU_ERRCODE_LOCKLISTFULL;
    tagRECT whole = {0, 0, static_cast<int32_t>(Width()), static_cast<int32_t>(Height())};
    tagRECT r = rect ? *rect : whole;
    // A rectangle outside the pixels would hand out a pointer outside them.
    if (!m_buffer || r.left < 0 || r.top < 0 || r.right > whole.right ||
        r.bottom > whole.bottom || r.right < r.left || r.bottom < r.top)
        return OVU_ERRCODE_BADARGUMENT;
    if (OverlapsHeldLock(r))
        return OVU_ERRCODE_LOCKOVERLAP;
    // With a pitch of 1280 and 2 bytes per pixel, left 10 and top 2 give the offset 2 * 1280 + 10
    // * 2 = 2580.
    if (!*pointer)
        *pointer = m_buffer + r.top * Pitch() + r.left * BytesPerPixel();
    // A null pointer marks a free entry, and m_freeLocks counts those, so the test at the top
    // guarantees that this loop finds one.
    for (LockEntry &e : m_locks) {
        if (!e.pointer) {
            e.pointer = *pointer;
            e.rect = r;
            break;
        }
    }
    --m_freeLocks;
    m_saveBuffer = m_buffer;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Surface::ReleaseLock(void *pointer)
{
    // Null has to be refused here, since it would match the free entries.
    if (!pointer)
        return OVU_ERRCODE_BADARGUMENT;
    for (LockEntry &e : m_locks) {
        if (e.pointer == pointer) {
            e.pointer = nullptr;
            e.rect = tagRECT{0, 0, 0, 0};
            // Once no lock is left Buffer() returns null, and ovu_SurfacePixels then has to lock.
            // A pointer that is not in the list changes nothing and still counts as a success.
            if (++m_freeLocks == MAX_LOCKS)
                m_saveBuffer = nullptr;
            break;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Surface::QueryLock(tagRECT *rect, void **pointer)
{
    // A rectangle takes precedence over a pointer, and any overlap with a held lock is enough. The
    // pointer form needs the exact address that Lock handed out.
    if (rect)
        return OverlapsHeldLock(*rect) ? OVU_ERRCODE_LOCKED : OVU_ERRCODE_NOTLOCKED;
    if (!pointer || !*pointer)
        return OVU_ERRCODE_BADARGUMENT;
    for (const LockEntry &e : m_locks)
        if (e.pointer == *pointer)
            return OVU_ERRCODE_LOCKED;
    return OVU_ERRCODE_NOTLOCKED;
}

OVU_ERRCODE ovu_Surface::ManipulateLockList(tagRECT *rect, void **pointer, OVU_SURFACE_LOCKOP op)
{
    MutexHold hold(m_lpcs);
    switch (op) {
    case OVU_SURFACE_LOCKOP_LOCK:
        return TakeLock(rect, pointer);
    case OVU_SURFACE_LOCKOP_UNLOCK:
        return ReleaseLock(pointer ? *pointer : nullptr);
    default:
        return QueryLock(rect, pointer);
    }
}

OVU_ERRCODE ovu_Surface::Lock(tagRECT *rect, void **pointer, unsigned int)
{
    if (!pointer)
        return OVU_ERRCODE_BADARGUMENT;
    // The mutex is let go between tries, so another thread can unlock meanwhile. A thread must not
    // ask for a rectangle that overlaps one it holds itself, because this wait would not end. The
    // pointer is cleared each time since TakeLock computes an address only for a null one.
    for (;;) {
        *pointer = nullptr;
        OVU_ERRCODE r = ManipulateLockList(rect, pointer, OVU_SURFACE_LOCKOP_LOCK);
        // Only a lock another thread holds is worth waiting for.
        if (r != OVU_ERRCODE_LOCKOVERLAP && r != OVU_ERRCODE_LOCKLISTFULL)
            return r;
        SDL_Delay(1);
    }
}

OVU_ERRCODE ovu_Surface::Unlock(void *pointer, tagRECT *)
{
    // The pointer alone identifies the lock; the rectangle is ignored.
    return ManipulateLockList(nullptr, &pointer, OVU_SURFACE_LOCKOP_UNLOCK);
}

int ovu_Surface::IsLocked(tagRECT *rect)
{
    if (!rect)
        return 0;
    return ManipulateLockList(rect, nullptr, OVU_SURFACE_LOCKOP_QUERY) == OVU_ERRCODE_LOCKED;
}

int ovu_Surface::IsLocked(void *pointer)
{
    return ManipulateLockList(nullptr, &pointer, OVU_SURFACE_LOCKOP_QUERY) == OVU_ERRCODE_LOCKED;
}

ovu_SurfacePixels::ovu_SurfacePixels(ovu_Surface *surface, const tagRECT &rect)
    : m_surface(surface), m_origin(nullptr), m_pitch(surface->Pitch()), m_lockPointer(nullptr),
      m_rect(rect), m_error(OVU_ERRCODE_SUCCESS)
{
    // With direct access no lock is taken, and m_lockPointer stays null so that Release() has
    // nothing to undo.
    unsigned char *buffer = surface->Buffer();
    if (buffer) {
        m_origin = buffer + rect.top * m_pitch + rect.left * surface->BytesPerPixel();
        return;
    }
    if (surface->Lock(&m_rect, &m_lockPointer, 0) != OVU_ERRCODE_SUCCESS || !m_lockPointer) {
        m_lockPointer = nullptr;
        m_error = OVU_ERRCODE_LOCKFAILED;
        return;
    }
    m_origin = static_cast<unsigned char *>(m_lockPointer);
}

OVU_ERRCODE ovu_SurfacePixels::Release()
{
    if (!m_lockPointer)
        return OVU_ERRCODE_SUCCESS;
    // Cleared before unlocking, so that a second call, or the destructor after an explicit
    // Release(), does not unlock twice.
    void *p = m_lockPointer;
    m_lockPointer = nullptr;
    return m_surface->Unlock(p, &m_rect) == OVU_ERRCODE_SUCCESS ? OVU_ERRCODE_SUCCESS
                                                                 : OVU_ERRCODE_UNLOCKFAILED;
}

// The result is dropped here; code that must know whether the unlock worked calls Release()
// itself.
ovu_SurfacePixels::~ovu_SurfacePixels() { Release(); }
