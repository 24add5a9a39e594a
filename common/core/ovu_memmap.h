// Memory maps: the UI library's providers of file contents and of the
// reader object for a file. tech_MemMap reads whole files from disk;
// ovu_MemMap adds the table from file extensions to format objects. The UI
// root holds one; the shell installs a subclass that fetches bytes through
// the item cache. Main thread only.
#pragma once

#include "common/core/ovu_base.h"

class ovu_FileFormat;

class tech_MemMap {
public:
    virtual ~tech_MemMap() = default;
    // The whole file in a new buffer owned by the caller until
    // ReleaseFileBits, and its size in *size (0 on failure); null when the
    // file cannot be read. An empty file gives a buffer and a size of 0.
    virtual unsigned char *GetFileBits(char *path, unsigned long *size);
    // Frees the bytes and clears the caller's pointer.
    virtual void ReleaseFileBits(unsigned char *&bits);

    // The characters after the last dot of name into out; 0 when either
    // pointer is null or there is no dot, else 1. out holds at least
    // maxOut bytes; a longer extension is cut to maxOut - 1 characters.
    static int GetFileExtension(const char *name, char *out, unsigned long maxOut);
};

class ovu_MemMap : public tech_MemMap, public ovu_Base {
public:
    ovu_MemMap() = default;
    ~ovu_MemMap() override = default;
    // A new format object for the name's extension (its first three
    // characters, compared without case), or null.
    virtual ovu_FileFormat *GetFileFormat(const char *name);
    // Destroys a format object; null is ignored.
    virtual void ReleaseFileFormat(ovu_FileFormat *format);
};
