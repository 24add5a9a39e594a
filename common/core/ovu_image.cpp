/*
 * Ties a picture's name, its reader and its surfaces into one lifetime. Setting a name picks the
 * reader; Load then hands the image itself to that reader, which fills in the surfaces by calling
 * back methods such as LoadFileMapped and LoadEmptyAlpha. Picture and alpha plane may arrive in
 * either order, since whichever comes second is joined to the first. A static count shared by the
 * images opens the image maps for the first one and closes them with the last.
 */
#include "common/core/ovu_image.h"

#include <cstdio>
#include <cstring>

#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_imagemap.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"

namespace {

const long kAlphaDepth = 8;

} // namespace

long ovu_Image::m_liveImages = 0;

OVU_ERRCODE ovu_ImageFormat::Load(char *, ovu_Image *) { return OVU_ERRCODE_SUCCESS; }

ovu_Image::ovu_Image(OVU_ERRCODE *err, char *filename)
    : m_filename(), m_format(nullptr), m_surface(nullptr), m_alphaSurface(nullptr)
{
    // The old value is tested, so only the step from 0 to 1 opens the maps. This happens even if
    // the name is then refused, which keeps the destructor's count balanced.
    if (m_liveImages++ == 0)
        InitializeImageMaps();
    OVU_ERRCODE result = InitCommon(filename);
    if (err)
        *err = result;
}

ovu_Image::~ovu_Image()
{
    if (--m_liveImages == 0)
        UnInitializeImageMaps();
    Unload();
}

OVU_ERRCODE ovu_Image::InitCommon(char *filename)
{
    m_surface = nullptr;
    m_alphaSurface = nullptr;
    m_format = nullptr;
    return SetFilename(filename);
}

OVU_ERRCODE ovu_Image::SetFilename(char *filename)
{
    // A new name drops the old pixels and reader first, so the next Load reads the new file.
    Unload();
    m_filename[0] = '\0';
    if (!filename)
        return OVU_ERRCODE_BADARGUMENT;
    snprintf(m_filename, sizeof m_filename, "%s", filename);
    ovu_MemMap *memMap = ovu_TheMemMap();
    ovu_FileFormat *format = memMap ? memMap->GetFileFormat(m_filename) : nullptr;
    m_format = dynamic_cast<ovu_ImageFormat *>(format);
    // Without a picture reader the name stays stored, but Load then answers 4.
    if (!m_format) {
        if (format)
            memMap->ReleaseFileFormat(format);   // a sound or movie reader is no use here
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Image::Load()
{
    if (!m_format)
        return OVU_ERRCODE_BADARGUMENT;
    // Either surface counts as loaded, so repeated calls read nothing again.
    if (m_surface || m_alphaSurface)
        return OVU_ERRCODE_SUCCESS;
    const OVU_ERRCODE r = m_format->Load(m_filename, this);
    if (r != OVU_ERRCODE_SUCCESS)
        DropSurfaces();   // a half-made picture must not pass for a loaded one later
    return r;
}

void ovu_Image::DropSurfaces()
{
    delete m_surface;
    m_surface = nullptr;
    delete m_alphaSurface;
    m_alphaSurface = nullptr;
}

OVU_ERRCODE ovu_Image::Unload()
{
    // The reader goes too, so after this Load answers 4 until SetFilename picks one again. With no
    // memory map to take it back, the reader is deleted here.
    if (m_format) {
        if (ovu_MemMap *memMap = ovu_TheMemMap())
            memMap->ReleaseFileFormat(m_format);
        else
            delete m_format;
        m_format = nullptr;
    }
    DropSurfaces();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Image::ReplaceSurface(ovu_Surface *surface, OVU_ERRCODE err)
{
    delete m_surface;
    m_surface = surface;
    // The alpha plane is held by the image and outlives the replaced surface, so the new surface
    // has to be told of it.
    if (m_surface && m_alphaSurface)
        m_surface->SetAlphaSurface(m_alphaSurface);
    return err;
}

OVU_ERRCODE ovu_Image::LoadEmpty(long width, long height, long bpp)
{
    OVU_ERRCODE err = OVU_ERRCODE_NOMEMORY;
    ovu_Surface *s = new ovu_Surface(&err, width, height, bpp, 0, nullptr, 0);
    return ReplaceSurface(s, s ? err : OVU_ERRCODE_NOMEMORY);
}

OVU_ERRCODE ovu_Image::LoadFileMapped(long width, long height, long bpp, long pitch,
                                      unsigned char *data)
{
    if (!data)
        return OVU_ERRCODE_BADARGUMENT;
    OVU_ERRCODE err = OVU_ERRCODE_NOMEMORY;
    ovu_Surface *s = new ovu_Surface(&err, width, height, bpp, pitch, data, 0);
    return ReplaceSurface(s, s ? err : OVU_ERRCODE_NOMEMORY);
}

OVU_ERRCODE ovu_Image::LoadEmptyAlpha(long width, long height, unsigned char *data)
{
    OVU_ERRCODE err = OVU_ERRCODE_NOMEMORY;
    // Rows of exactly width bytes, as the masks are stored.
    ovu_Surface *a = new ovu_Surface(&err, width, height, kAlphaDepth, data ? width : 0, data, 0);
    delete m_alphaSurface;
    m_alphaSurface = a;
    // The old plane has just been deleted, so the surface must be pointed at the new one.
    if (m_surface)
        m_surface->SetAlphaSurface(a);
    return a ? err : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE ovu_Image::InitializeImageMaps() { return ovu_ImageMaps::Open(); }
OVU_ERRCODE ovu_Image::UnInitializeImageMaps() { return ovu_ImageMaps::Close(); }

ovu_Cursor::ovu_Cursor(OVU_ERRCODE *err, char *filename)
    : ovu_Image(err, filename), m_hotspotX(0), m_hotspotY(0)
{
}

OVU_ERRCODE ovu_Cursor::LoadEmpty(long width, long height, long bpp)
{
    return ovu_Image::LoadEmpty(width, height, bpp);
}

OVU_ERRCODE ovu_Cursor::GetHotspot(long *x, long *y) const
{
    if (x)
        *x = m_hotspotX;
    if (y)
        *y = m_hotspotY;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Cursor::SetHotspot(long x, long y)
{
    m_hotspotX = x;
    m_hotspotY = y;
}
