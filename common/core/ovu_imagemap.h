// The image maps: packed archives of pictures already converted to the
// screen's format ("rim555.zfs" or "rim565.zfs", RIMF records) and their
// alpha masks ("alp.zfs", ALPH records), opened with the first image and
// closed with the last. Records are used in place, so the archives stay open
// while any image lives. Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"

class ProjectFile;

// The image maps' archive set while any image lives, else null.
extern ProjectFile *g_ImageMapPF;

// One RIMF record's header, read field by field from its 16 bytes.
struct ovu_RimHeader {
    int16_t width;
    int16_t height;
    int16_t pitch;
    uint16_t flags;
};

class ovu_ImageMaps {
public:
    enum { RECORD_HEADER_SIZE = 16, RECORD_VERSION = 1 };

    static OVU_ERRCODE Open();
    static OVU_ERRCODE Close();
    static bool IsOpen();

    // The bytes of the named record (inside the archive's mapping) and their
    // count, or null.
    static const unsigned char *Find(const char *name, unsigned long *size);

    // Checks a RIMF record: magic, version 1, a positive size, a pitch that
    // holds a row of 16-bit pixels and pitch x height pixel bytes after the
    // header. On success *pixels points at them.
    static bool ParseRim(const unsigned char *record, unsigned long size, ovu_RimHeader *header,
                         const unsigned char **pixels);
    // Checks an ALPH record for a picture of width x height: magic, version
    // 1 and width x height mask bytes after the header.
    static bool ParseAlpha(const unsigned char *record, unsigned long size, long width, long height,
                           const unsigned char **mask);
};
