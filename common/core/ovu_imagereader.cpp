/*
 * Shared groundwork for the picture readers: it chooses where a picture comes from and passes the
 * file's bytes to the format's own read function. ovu_ReadPicture holds those bytes only for the
 * length of the call, so that function must copy whatever the image keeps.
 */
#include "common/core/ovu_imagereader.h"

#include <cstring>
#include <sys/stat.h>

#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "util/byte_cursor.h"

namespace {

const long kDefaultScreenDepth = 16;

} // namespace

bool ovu_FileOnDisk(const char *path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

long ovu_ScreenDepth()
{
    ovu_Surface *primary = ovu_PrimarySurface();
    return primary ? primary->BitsPerPixel() : kDefaultScreenDepth;
}

OVU_ERRCODE ovu_FlipSurface(ovu_Surface *surface)
{
    const long height = surface->Height(), pitch = surface->Pitch();
    tagRECT whole = {0, 0, static_cast<int32_t>(surface->Width()), static_cast<int32_t>(height)};
    ovu_SurfacePixels pixels(surface, whole);
    if (pixels.Error() != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_LOCKFAILED;
    ovu_HeapBuffer row(static_cast<unsigned long>(pitch));
    if (!row.Data())
        return OVU_ERRCODE_NOMEMORY;
    // Half the height, rounded down: of 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays.
    for (long i = 0; i < height / 2; ++i) {
        unsigned char *top = pixels.Row(i), *bottom = pixels.Row(height - 1 - i);
        memcpy(row.Data(), top, static_cast<size_t>(pitch));
        memcpy(top, bottom, static_cast<size_t>(pitch));
        memcpy(bottom, row.Data(), static_cast<size_t>(pitch));
    }
    return pixels.Release();
}

ovu_FileBits::ovu_FileBits(char *path) : m_memMap(ovu_TheMemMap()), m_bits(nullptr), m_size(0)
{
    if (m_memMap)
        m_bits = m_memMap->GetFileBits(path, &m_size);
    if (!m_bits)
        m_size = 0;
}

ovu_FileBits::~ovu_FileBits()
{
    // Bits can only have come from a memory map, so the pointer needs no check of its own.
    if (m_bits)
        m_memMap->ReleaseFileBits(m_bits);
}

OVU_ERRCODE ovu_ReadPicture(ovu_ImageFormat *format, char *path, ovu_Image *image,
                            ovu_PictureReader read)
{
    if (!image)
        return OVU_ERRCODE_BADARGUMENT;
    // Only a picture that is not on disk goes to the image maps; one that is there but yields no
    // bytes fails with -1.
    if (!ovu_FileOnDisk(path))
        return format->LoadRIM(path, image);
    ovu_FileBits bits(path);
    if (!bits.Data())
        return OVU_ERRCODE_REFUSED;
    return read(Byte_Cursor(bits.Data(), bits.Size()), image);
}
