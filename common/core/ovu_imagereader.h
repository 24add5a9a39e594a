// Helpers shared by the BMP and TGA readers: the file's bytes from the UI's
// memory map, heap scratch buffers, the screen's depth and the flip of
// bottom-up pictures. Private to the picture readers; main thread only.
#pragma once

#include <cstdlib>

#include "common/core/ovu_base.h"

class Byte_Cursor;
class ovu_Image;
class ovu_ImageFormat;
class ovu_MemMap;
class ovu_Surface;

// What a reader does with a whole file's bytes.
typedef OVU_ERRCODE (*ovu_PictureReader)(const Byte_Cursor &file, ovu_Image *image);

// The steps every reader starts with: a file missing on disk is taken from
// the image maps; otherwise its bytes are fetched (-1 when they cannot be)
// and handed to read, and given back afterwards.
OVU_ERRCODE ovu_ReadPicture(ovu_ImageFormat *format, char *path, ovu_Image *image,
                            ovu_PictureReader read);

// Whether path names a file on disk (otherwise the image maps are asked).
bool ovu_FileOnDisk(const char *path);

// Depth of the UI's primary surface; 16 before there is one.
long ovu_ScreenDepth();

// Turns the picture upside down: 18 when it cannot be locked, 3 without
// memory for a row, 19 when it cannot be unlocked.
OVU_ERRCODE ovu_FlipSurface(ovu_Surface *surface);

// A whole file fetched through the UI's memory map, handed back on every
// path out.
class ovu_FileBits {
public:
    explicit ovu_FileBits(char *path);
    ~ovu_FileBits();
    ovu_FileBits(const ovu_FileBits &) = delete;
    ovu_FileBits &operator=(const ovu_FileBits &) = delete;

    const unsigned char *Data() const { return m_bits; }
    unsigned long Size() const { return m_size; }

private:
    ovu_MemMap *m_memMap;
    unsigned char *m_bits;
    unsigned long m_size;
};

// A scratch buffer from the heap; Data() is null when it could not be had.
class ovu_HeapBuffer {
public:
    explicit ovu_HeapBuffer(unsigned long size) : m_data(static_cast<unsigned char *>(malloc(size ? size : 1))) {}
    ~ovu_HeapBuffer() { free(m_data); }
    ovu_HeapBuffer(const ovu_HeapBuffer &) = delete;
    ovu_HeapBuffer &operator=(const ovu_HeapBuffer &) = delete;
    unsigned char *Data() const { return m_data; }

private:
    unsigned char *m_data;
};
