/*
 * Sets up, clears and frees a block of pixels that is either allocated here or supplied by the
 * caller. The constructor with a size and Init_Graphic_Buffer both start from the empty state,
 * check the size and only then fill Own, which the drawing methods read. Owns_Pixels decides
 * whether Free_Buffer deletes the pixels, so it has to change together with Own.Buffer. A failed
 * set-up leaves zero sizes and a null pixel pointer.
 */
#include "render/graphbuf.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/mt7_assert.h"
#include "host/mt7_log.h"

namespace {

// Two negative sides would pass a plain product test and give a buffer of
// negative width; a zero or negative depth gives no pixels at all.
bool Valid_Size(int width, int height, int bpp)
{
    return width > 0 && height > 0 && bpp > 0;
}

}  // namespace

Graphic_Buffer_Class::Graphic_Buffer_Class()
{
    Make_Empty();
}

Graphic_Buffer_Class::Graphic_Buffer_Class(int width, int height, int bpp, void *descriptor)
{
    Make_Empty();
    if (!Valid_Size(width, height, bpp)) {
        mt7_log(MT7_LOG_ERROR, "invalid width or height in graphbuf.cpp");
        return;
    }
    if (descriptor) {
        Descriptor = static_cast<GRAPHIC_BUFFER *>(descriptor);
        // The description is copied, so later changes to the caller's descriptor do not reach this
        // buffer.
        Own = *Descriptor;
    } else {
        Descriptor = &Own_Descriptor;
        if (!Allocate(width, height, bpp))
            return;
        Own_Descriptor = Own;
    }
    Full_Pane();
}

Graphic_Buffer_Class::~Graphic_Buffer_Class()
{
    Free_Buffer();
}

// Overwrites the pixel pointer without freeing it, so Init_Graphic_Buffer calls Free_Buffer first.
void Graphic_Buffer_Class::Make_Empty()
{
    Owns_Pixels = false;
    Descriptor = nullptr;
    Own = GRAPHIC_BUFFER{0, 0, 0, nullptr};
    Own_Descriptor = Own;
    Pane = PANE{0, 0, 0, 0};
}

bool Graphic_Buffer_Class::Allocate(int width, int height, int bpp)
{
    // The product is formed in 64 bits because 40000 * 40000 * 4 would already overflow an int.
    long long bytes = static_cast<long long>(width) * height * bpp;
    unsigned char *pixels = bytes > 0 ? new (std::nothrow) unsigned char[bytes] : nullptr;
    if (!pixels) {
        mt7_log(MT7_LOG_FATAL, "out of memory in Init_Graphic_Buffer");
        return false;
    }
    memset(pixels, 0, static_cast<size_t>(bytes));
    Own = GRAPHIC_BUFFER{width, height, bpp, pixels};
    Owns_Pixels = true;
    return true;
}

void Graphic_Buffer_Class::Full_Pane()
{
    // Pane corners are inclusive: a 640 by 480 buffer gets 0, 0, 639, 479.
    Pane = PANE{0, 0, Own.Width - 1, Own.Height - 1};
}

bool Graphic_Buffer_Class::Init_Graphic_Buffer(int width, int height, int bpp, int)
{
    Free_Buffer();
    Make_Empty();
    if (!Valid_Size(width, height, bpp)) {
        mt7_log(MT7_LOG_ERROR, "invalid width or height in graphbuf.cpp(2)");
        return false;
    }
    if (!Allocate(width, height, bpp))
        return false;
    Own_Descriptor = Own;
    Descriptor = &Own_Descriptor;
    Full_Pane();
    return true;
}

void Graphic_Buffer_Class::Clear(unsigned char r, unsigned char g, unsigned char b)
{
    MT7_ASSERT_MSG(Own.Buffer, "graphbuf", "buffer");
    MT7_ASSERT_MSG(Own.Width, "graphbuf", "width");
    MT7_ASSERT_MSG(Own.Height, "graphbuf", "height");
    MT7_ASSERT_MSG(Own.Bpp, "graphbuf", "bpp");
    if (Own.Bpp != 3 && Own.Bpp != 4) {
        mt7_log(MT7_LOG_ERROR, "bpp = %d in Graphic_Buffer_Class::Clear()", Own.Bpp);
        return;
    }
    const unsigned char pixel[4] = {r, g, b, 255};
    size_t count = static_cast<size_t>(Own.Width) * Own.Height;
    unsigned char *p = Own.Buffer;
    for (size_t i = 0; i < count; ++i, p += Own.Bpp)
        memcpy(p, pixel, static_cast<size_t>(Own.Bpp));
}

int Graphic_Buffer_Class::Set_Pane(int x0, int y0, int x1, int y1)
{
    // The corners may come in any order; (9, 8) and (1, 2) become the pane 1, 2, 9, 8.
    PANE pane{x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
    PANE whole{0, 0, Own.Width - 1, Own.Height - 1};
    int result = Clip_Pane(&pane, &whole);
    if (result >= 0)
        Pane = pane;
    return result;
}

// Width, height and pixel size stay as they were, so the given memory must be large enough for
// them.
void Graphic_Buffer_Class::Set_Buffer(unsigned char *pixels)
{
    Free_Buffer();
    Own.Buffer = pixels;
}

void Graphic_Buffer_Class::Free_Buffer()
{
    if (!Owns_Pixels)
        return;
    delete[] Own.Buffer;
    Own.Buffer = nullptr;
    // With the flag cleared, a later call, such as the destructor's, does not delete the block
    // twice.
    Owns_Pixels = false;
}
