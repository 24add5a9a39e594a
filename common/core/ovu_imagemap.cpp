/*
 * Looks up ready-converted pictures by name in packed archives, checks their records and lays
 * surfaces straight over the bytes. LoadRIM drives this: it cuts the path down to a base name,
 * finds and checks the picture record, then tries the mask record of the same name. The open
 * archive set is one global pointer, and Find answers null while it is unset, so Open has to come
 * first. As no pixels are copied, the surfaces depend on the archives staying mapped.
 */
#include "common/core/ovu_imagemap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/core/ovu_image.h"
#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/projectfile.h"
#include "util/byte_cursor.h"

namespace {

const char kRimMagic[] = "RIMF";
const char kAlphaMagic[] = "ALPH";
const char kRimExtension[] = "rim";
const char kAlphaExtension[] = "alp";
const size_t kMaxMapName = 255;
const size_t kExtensionLength = 3;
const long kRimDepth = 16;
const char kRim555Archive[] = "rim555.zfs";
const char kRim565Archive[] = "rim565.zfs";
const char kAlphaArchive[] = "alp.zfs";

// Both kinds of record start alike: four letters of magic, then the version at byte 4.
bool CheckMagicAndVersion(const Byte_Cursor &bytes, const char *magic)
{
    uint32_t version;
    return bytes.Looking_At(magic) && bytes.At(4).Read_U32(version) &&
           version == ovu_ImageMaps::RECORD_VERSION;
}

// The part of path after its last backslash, else after its last slash,
// else the whole path; false when it has 2 characters or fewer.
bool MapName(const char *path, char *out, size_t outSize)
{
    const char *name = strrchr(path, '\\');
    if (!name)
        name = strrchr(path, '/');
    name = name ? name + 1 : path;
    snprintf(out, outSize, "%s", name);
    // ReplaceExtension overwrites the last 3 characters, so a shorter name would make it write
    // before the buffer.
    return strlen(out) > 2;
}

void ReplaceExtension(char *name, const char *extension)
{
    // The length does not change, so the final zero stays where it is: button.bmp becomes
    // button.rim. The dot is not looked for; the extension is taken to have three letters.
    memcpy(name + strlen(name) - kExtensionLength, extension, kExtensionLength);
}

} // namespace

bool ovu_ImageMaps::ParseRim(const unsigned char *record, unsigned long size, ovu_RimHeader *header,
                             const unsigned char **pixels)
{
    // A null record counts as zero bytes long, so the checks below have nothing to read.
    const Byte_Cursor bytes(record, record ? size : 0);
    ovu_RimHeader h;
    if (!CheckMagicAndVersion(bytes, kRimMagic) || !bytes.At(8).Read_I16(h.width) ||
        !bytes.At(10).Read_I16(h.height) || !bytes.At(12).Read_I16(h.pitch) || !bytes.At(14).Read_U16(h.flags))
        return false;
    // The fields are signed, so they must be known to be positive before they are multiplied as
    // unsigned values. A row of 100 pixels needs a pitch of at least 200.
    if (h.width <= 0 || h.height <= 0 || h.pitch < 2 * static_cast<long>(h.width))
        return false;
    // A picture 50 rows high with a pitch of 200 needs 10000 bytes from byte 16 on, so a record of
    // at least 10016. The outputs are written only after this, so a failed check leaves the
    // caller's values alone.
    const unsigned char *p =
        bytes.At(RECORD_HEADER_SIZE).Take(static_cast<unsigned long>(h.pitch) * h.height);
    if (!p)
        return false;
    *header = h;
    *pixels = p;
    return true;
}

bool ovu_ImageMaps::ParseAlpha(const unsigned char *record, unsigned long size, long width,
                               long height, const unsigned char **mask)
{
    const Byte_Cursor bytes(record, record ? size : 0);
    if (width <= 0 || height <= 0 || !CheckMagicAndVersion(bytes, kAlphaMagic))
        return false;
    // Mask rows have no padding: 100 x 50 takes 5000 bytes. The size is the picture's, since no
    // size is read from the mask record.
    const unsigned char *p =
        bytes.At(RECORD_HEADER_SIZE).Take(static_cast<unsigned long>(width) * height);
    if (!p)
        return false;
    *mask = p;
    return true;
}

OVU_ERRCODE ovu_ImageFormat::LoadRIM(char *path, ovu_Image *image)
{
    char name[kMaxMapName + 1];
    if (!path || !image || !MapName(path, name, sizeof name))
        return OVU_ERRCODE_FAILED;

    ReplaceExtension(name, kRimExtension);
    unsigned long size = 0;
    const unsigned char *record = ovu_ImageMaps::Find(name, &size);
    ovu_RimHeader h;
    const unsigned char *pixels;
    if (!record || !ovu_ImageMaps::ParseRim(record, size, &h, &pixels))
        return OVU_ERRCODE_FAILED;
    // The archive is read-only; the surface over it is only read from.
    if (image->LoadFileMapped(h.width, h.height, kRimDepth, h.pitch,
                              const_cast<unsigned char *>(pixels)) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_FAILED;

    ReplaceExtension(name, kAlphaExtension);
    // The mask is optional: when it is missing or fails its check, the picture simply has no alpha
    // plane and the load still succeeds.
    const unsigned char *maskRecord = ovu_ImageMaps::Find(name, &size);
    const unsigned char *mask;
    if (maskRecord && ovu_ImageMaps::ParseAlpha(maskRecord, size, h.width, h.height, &mask))
        image->LoadEmptyAlpha(h.width, h.height, const_cast<unsigned char *>(mask));
    return OVU_ERRCODE_SUCCESS;
}

// ---- The archives ------------------------------------------------------------

ProjectFile *g_ImageMapPF = nullptr;

OVU_ERRCODE ovu_ImageMaps::Open()
{
    if (g_ImageMapPF)
        return OVU_ERRCODE_SUCCESS;
    g_ImageMapPF = new (std::nothrow) ProjectFile;
    if (!g_ImageMapPF)
        return OVU_ERRCODE_NOMEMORY;
    ovu_Surface *primary = ovu_PrimarySurface();
    // The screen format is looked at only when the maps open, so the primary surface should exist
    // before the first image does. Without one the 565 archive is used.
    const bool is555 = primary && primary->PixelFormat() == OVU_PIXELFORMAT_555;
    // Mapped, so that records are used in place; a missing archive only
    // means that no picture comes from it.
    g_ImageMapPF->addPath(is555 ? kRim555Archive : kRim565Archive, 1);
    g_ImageMapPF->addPath(kAlphaArchive, 1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ImageMaps::Close()
{
    // Deleting null does nothing, so a second Close is harmless. The null left behind is what lets
    // a later Open start afresh.
    delete g_ImageMapPF;
    g_ImageMapPF = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

bool ovu_ImageMaps::IsOpen() { return g_ImageMapPF != nullptr; }

const unsigned char *ovu_ImageMaps::Find(const char *name, unsigned long *size)
{
    *size = 0;
    long length = 0;
    void *data = g_ImageMapPF ? g_ImageMapPF->getData(name, &length) : nullptr;
    // A negative length would turn into a huge unsigned size, so it counts as not found and the
    // size stays 0.
    if (!data || length < 0)
        return nullptr;
    *size = static_cast<unsigned long>(length);
    return static_cast<const unsigned char *>(data);
}
