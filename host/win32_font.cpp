/*
 * Stores the requested font parameters in a heap record whose address is the handle; nothing is
 * loaded or measured. DeleteObject serves both fonts and bitmaps, so it consults the bitmap layer
 * before treating a handle as a font.
 */
#include "host/win32_font.h"

#include "host/win32_gdi.h"

#include <cstdio>
#include <new>

namespace {

const int kFaceSize = 32;  // LF_FACESIZE

}  // namespace

// CreateFont fills these members by position, so a change of order here must be made there too.
struct HFONT__ {
    int height, width, escapement, orientation, weight;
    DWORD italic, underline, strikeOut, charSet, outputPrecision, clipPrecision, quality, pitchAndFamily;
    char faceName[kFaceSize];
};

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char *faceName)
{
    HFONT font = new (std::nothrow) HFONT__{height,   width,     escapement,      orientation,   weight,
                                            italic,   underline, strikeOut,       charSet,       outputPrecision,
                                            clipPrecision, quality, pitchAndFamily, {}};
    if (font)
        std::snprintf(font->faceName, sizeof font->faceName, "%s", faceName ? faceName : "");
    return font;
}

// Bitmaps are asked first; every other object is a font.
BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // The answer has three cases: 1 means a bitmap was freed, -1 that it is still selected and was
    // kept, which gives FALSE, and 0 that this is no bitmap.
    if (int bitmap = mt7_DeleteGdiBitmap(object))
        return bitmap > 0;
    delete static_cast<HFONT>(object);
    return TRUE;
}

BOOL mt7_GetFontFace(HFONT font, char *faceName, int size, int *height)
{
    if (!font)
        return FALSE;
    if (faceName && size > 0)
        std::snprintf(faceName, size_t(size), "%s", font->faceName);
    if (height)
        *height = font->height;
    return TRUE;
}
