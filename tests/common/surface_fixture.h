// Test helpers for surfaces: a screen of a chosen 16-bit format installed as
// the UI's primary surface, new surfaces, and pixel access by coordinates.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"

// A 5-5-5 or 5-6-5 screen as the primary surface for the life of the
// object, so that new 16-bit surfaces take its masks.
class Test_Screen {
public:
    Test_Screen(bool is555, int width = 64, int height = 48)
    {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16,
                                              is555 ? 0x7C00 : 0xF800, is555 ? 0x03E0 : 0x07E0,
                                              0x001F, 0);
        OVU_ERRCODE err = -99;
        surface_.reset(new ovu_Surface(&err, s, 1));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        ovu_SetPrimarySurface(surface_.get());
    }
    ~Test_Screen() { ovu_SetPrimarySurface(nullptr); }
    ovu_Surface *get() const { return surface_.get(); }

private:
    std::unique_ptr<ovu_Surface> surface_;
};

inline std::unique_ptr<ovu_Surface> Make_Surface(long width, long height, long bpp = 16)
{
    OVU_ERRCODE err = -99;
    std::unique_ptr<ovu_Surface> s(new ovu_Surface(&err, width, height, bpp, 0, nullptr, 0));
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    return s;
}

// Pixel access that does not go through the lock list; the surfaces in the
// tests have their own memory.
inline unsigned char *Pixel_Address(ovu_Surface *s, long x, long y)
{
    return static_cast<unsigned char *>(s->Pixmap()->pixels) + y * s->Pitch() +
           x * s->BytesPerPixel();
}

inline uint16_t Get16(ovu_Surface *s, long x, long y)
{
    uint16_t v;
    memcpy(&v, Pixel_Address(s, x, y), 2);
    return v;
}

inline void Set16(ovu_Surface *s, long x, long y, uint16_t v)
{
    memcpy(Pixel_Address(s, x, y), &v, 2);
}

inline uint8_t Get8(ovu_Surface *s, long x, long y) { return *Pixel_Address(s, x, y); }
inline void Set8(ovu_Surface *s, long x, long y, uint8_t v) { *Pixel_Address(s, x, y) = v; }

// Every pixel of a 16-bit surface set to f(x, y).
template <typename F>
void Fill16(ovu_Surface *s, F f)
{
    for (long y = 0; y < s->Height(); ++y)
        for (long x = 0; x < s->Width(); ++x)
            Set16(s, x, y, static_cast<uint16_t>(f(x, y)));
}
