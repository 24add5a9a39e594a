// Picture readers: ovu_ImageFormat turns one picture file into an image's
// surface (in the screen's 16-bit format) and optional alpha plane. The BMP
// and TGA readers read files on disk through the UI's memory map; a file
// that is not on disk is taken from the image maps (LoadRIM). Format objects
// come from the memory map by file extension. Main thread only.
#pragma once

#include "common/core/ovu_fileformat.h"

class ovu_Image;

class ovu_ImageFormat : public ovu_FileFormat {
public:
    // The base reads nothing and answers 0.
    virtual OVU_ERRCODE Load(char *path, ovu_Image *image);
    // Loads the picture of path's base name from the image maps: 0 on
    // success, 1 otherwise.
    virtual OVU_ERRCODE LoadRIM(char *path, ovu_Image *image);
};

class ovu_BmpImageFormat : public ovu_ImageFormat {
public:
    OVU_ERRCODE Load(char *path, ovu_Image *image) override;
};

class ovu_TgaImageFormat : public ovu_ImageFormat {
public:
    OVU_ERRCODE Load(char *path, ovu_Image *image) override;
};
