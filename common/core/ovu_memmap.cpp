/*
 * Loads whole files into heap buffers and picks a reader object by file extension. GetFileFormat
 * takes the extension from GetFileExtension and looks it up in a table of factory functions; what
 * it makes goes back through ReleaseFileFormat, as the bytes go back through ReleaseFileBits.
 */
#include "common/core/ovu_memmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_movieformat.h"
#include "common/core/ovu_soundformat.h"

namespace {

// Longest extension looked at, and how many of its characters decide.
const unsigned long kMaxExtension = 7;
const size_t kComparedCharacters = 3;

struct FormatEntry {
    const char *extension;
    ovu_FileFormat *(*make)();
};

// Gives the constructors of different classes a common function type, so that the table can hold
// them.
template <class T> ovu_FileFormat *MakeFormat()
{
    return new T;
}

const FormatEntry kFormats[] = {
    {"bmp", &MakeFormat<ovu_BmpImageFormat>},
    {"tga", &MakeFormat<ovu_TgaImageFormat>},
    {"wav", &MakeFormat<ovu_WavSoundFormat>},
    {"mpg", &MakeFormat<ovu_MpegMovieFormat>},
    {"avi", &MakeFormat<ovu_MpegMovieFormat>},
};

} // namespace

unsigned char *tech_MemMap::GetFileBits(char *path, unsigned long *size)
{
    if (size)
        *size = 0;
    if (!path)
        return nullptr;
    FILE *f = fopen(path, "rb");
    if (!f)
        return nullptr;
    unsigned char *bits = nullptr;
    long length = -1;
    // Only a regular file has a length to read; a folder opens but has none.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && fseek(f, 0, SEEK_END) == 0 && (length = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        // One byte more than the file, so that an empty file still gives a buffer.
        bits = static_cast<unsigned char *>(malloc(static_cast<size_t>(length) + 1));
        // A short read counts as failure: the partial buffer is freed, and size keeps the 0 set at
        // the start.
        if (bits && fread(bits, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            free(bits);
            bits = nullptr;
        }
    }
    fclose(f);
    if (bits && size)
        *size = static_cast<unsigned long>(length);
    return bits;
}

void tech_MemMap::ReleaseFileBits(unsigned char *&bits)
{
    // Pairs with the malloc in GetFileBits; a subclass that gets its bytes another way has to
    // override both.
    free(bits);
    bits = nullptr;
}

int tech_MemMap::GetFileExtension(const char *name, char *out, unsigned long maxOut)
{
    if (!name || !out || maxOut == 0)
        return 0;
    const char *dot = strrchr(name, '.');
    if (!dot)
        return 0;
    snprintf(out, maxOut, "%s", dot + 1);
    return 1;
}

ovu_FileFormat *ovu_MemMap::GetFileFormat(const char *name)
{
    char extension[kMaxExtension + 1];
    if (!GetFileExtension(name, extension, sizeof extension))
        return nullptr;
    // Three characters decide, so "tga2" finds the "tga" entry, while "mpeg" finds nothing because
    // "mpe" is not "mpg".
    for (const FormatEntry &e : kFormats)
        if (strncasecmp(extension, e.extension, kComparedCharacters) == 0)
            return e.make();
    return nullptr;
}

void ovu_MemMap::ReleaseFileFormat(ovu_FileFormat *format) { delete format; }
