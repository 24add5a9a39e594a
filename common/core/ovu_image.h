// ovu_Image: a named picture whose pixels are loaded into a surface in the
// screen's 16-bit format, with an optional 8-bit alpha plane attached to it.
// The resource cache builds images by name and loads each once; the reader
// is the format object the UI's memory map gives for the name's extension.
// While any image lives the image maps (packed archives of ready-converted
// pictures and their masks) stay open. ovu_Cursor adds a hotspot.
// Main thread only.
#pragma once

#include "common/core/ovu_base.h"

class ovu_ImageFormat;
class ovu_Surface;

class ovu_Image : public ovu_Base {
public:
    enum { MAX_FILENAME = 260 };

    ovu_Image(OVU_ERRCODE *err, char *filename);
    ~ovu_Image() override;
    ovu_Image(const ovu_Image &) = delete;
    ovu_Image &operator=(const ovu_Image &) = delete;

    // Unloads, stores the name (up to 260 characters) and takes the format
    // for its extension: 4 for no name, 3 when there is no format, else 0.
    OVU_ERRCODE SetFilename(char *filename);
    // 4 without a format; 0 at once when pixels are there; else the format's
    // result (a failed load keeps no pixels).
    OVU_ERRCODE Load();
    // Gives the format back and destroys the surfaces; 0.
    OVU_ERRCODE Unload();

    // A new surface with its own memory.
    virtual OVU_ERRCODE LoadEmpty(long width, long height, long bpp);
    // A new 8-bit alpha plane over data (rows of width bytes), or with its
    // own memory when data is null, attached to the surface.
    virtual OVU_ERRCODE LoadEmptyAlpha(long width, long height, unsigned char *data);
    // A surface over the caller's pixels, used in place.
    OVU_ERRCODE LoadFileMapped(long width, long height, long bpp, long pitch, unsigned char *data);

    ovu_Surface *TheSurface() const { return m_surface; }
    ovu_Surface *TheAlphaSurface() const { return m_alphaSurface; }
    const char *GetFilename() const { return m_filename; }

    // Open and close the image maps as the first and last image do.
    static OVU_ERRCODE InitializeImageMaps();
    static OVU_ERRCODE UnInitializeImageMaps();

protected:
    OVU_ERRCODE InitCommon(char *filename);
    OVU_ERRCODE ReplaceSurface(ovu_Surface *surface, OVU_ERRCODE err);
    void DropSurfaces();

private:
    char m_filename[MAX_FILENAME + 1];
    ovu_ImageFormat *m_format;
    ovu_Surface *m_surface;
    ovu_Surface *m_alphaSurface;

    static long m_liveImages;
};

class ovu_Cursor : public ovu_Image {
public:
    ovu_Cursor(OVU_ERRCODE *err, char *filename);
    OVU_ERRCODE LoadEmpty(long width, long height, long bpp) override;
    // Either pointer may be null; 0.
    OVU_ERRCODE GetHotspot(long *x, long *y) const;
    void SetHotspot(long x, long y);

private:
    long m_hotspotX;
    long m_hotspotY;
};
