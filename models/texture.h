// Texture_Class: an OpenGL texture with the pixel buffer it was made from.
// File textures are shared by name through the global Texture_Cache and
// free their pixels once uploaded; in-memory textures (the shadows) keep
// theirs and are uploaded again after each drawing. Materials hand the
// renderer only the texture's record. Main thread, or the multiplayer
// loading thread under the rendering lock.
#pragma once

#include <cstdint>

#include "render/graphbuf.h"
#include "render/texture_record.h"
#include "util/cacheclass.h"

enum {
    TEXTURE_ALPHA = 0x1,          // Properties bit: alpha test on when drawn
    TEXTURE_MAX_MIP_LEVELS = 3,
    TEXTURE_FALLBACK_SIZE = 32,   // the black texture of an unreadable file
    TEXTURE_LOADER_COUNT = 3,
};

// One row of the image loader table: the file extension and its readers.
struct TEXTURE_LOADER {
    const char *Extension;
    bool (*Size)(char *path, int &width, int &height, int &bytes_per_pixel);
    bool (*Load)(char *path, unsigned char *pixels, int pitch, int width, int height, void *);
};
extern const TEXTURE_LOADER Texture_Loaders[TEXTURE_LOADER_COUNT];

class Texture_Class : public Graphic_Buffer_Class {
public:
    // A texture from an image file; the second and third arguments have no
    // effect. A name ending exactly in ".ppm" is rewritten in place to
    // ".tga" and that file is read. Never fails: an unreadable file gives a
    // black 32 x 32 texture.
    explicit Texture_Class(char *name, bool unused = false, unsigned int unused2 = 0, int mip_levels = 0,
                           bool free_after_upload = true);
    // A zeroed texture of width x height pixels of `depth` bytes (3 when
    // depth is below 3), uploaded at once; the shadows draw into it.
    Texture_Class(int depth, char *name, int width, int height, bool alpha, unsigned int unused,
                  bool free_after_upload);
    ~Texture_Class() override;

    // Uploads the buffer (all mip levels); the arguments are not read.
    void Init_Texture(int = 0, int = 0, bool = false, unsigned int = 0);
    TEXTURE_RECORD *Get_Texture() { return &Texture_Record; }
    unsigned int getTextureID() const { return Texture_Record.Texture_Id; }
    unsigned char GetProperties() const { return Properties; }
    void SetProperties(unsigned char properties) { Properties = properties; }
    int GetMipMapLevel() const { return Mip_Levels + 1; }

    GRAPHIC_BUFFER *ShadowLock() { return Lock_Buffer(); }
    // Replaces level 0 of the existing texture with the buffer's pixels and
    // rebuilds the smaller mip levels from it.
    void ShadowUnlock();

    // Reads the named image into the existing buffer (no upload); false for
    // an extension outside the loader table or a buffer of another size.
    bool Load(char *name);
    // The loader row for the name's extension, or -1.
    static int Find_Extension(char *name);
    static int GetPixelFormatIndex(int) { return 0; }
    static int GetAlphaPixelFormatIndex(int) { return 0; }
    void Create_MipMap_Levels() {}
    void Debug(char *) {}

protected:
    TEXTURE_RECORD Texture_Record;
    int Mip_Levels;
    unsigned char Properties;   // bit 0: an alpha channel drawing must honour
    bool Free_After_Upload;

private:
    bool Load_File(char *name);
    void Make_Fallback();
};

// Textures are built from their file name on a cache miss.
template <>
struct Cache_Item_Factory<Texture_Class> {
    static Texture_Class *Make(char *name) { return new Texture_Class(name, false, 0, 0, true); }
};

typedef Cache_Class<Texture_Class, 128> Texture_Cache_Class;
// Created empty at start-up and destroyed at shutdown; null outside.
extern Texture_Cache_Class *Texture_Cache;

// Box-filter mip-map builders: one half-size level of a packed-RGB image
// (16-bit or 32-bit pixels) made with a 3 x 3 filter weighted 1 2 1 / 2 4 2 /
// 1 2 1 around the source pixel right and below each output pixel's corner;
// the last column and row drop the part of the window past the image. Each
// channel is summed with extra precision bits and divided by the weights'
// sum; bits outside the three masks (alpha) come out as 0. The caller owns
// both pixel buffers; no OpenGL, any thread.
struct MIPMAP_CONTEXT {
    int Width, Height;            // source size in pixels
    int Pitch;                    // source row length in bytes
    int Width_1, Height_1;        // width - 1 and height - 1, filled by the drivers
    uint32_t Mask[3];             // the three channels' bits
    int Shift[3];                 // right shift bringing each channel to bit 0
    int Precision[3];             // extra left shift kept while summing
    const void *Source;
    void *Destination;            // half the size; rows Pitch / 2 bytes apart
};

// One output pixel (column x, row y) of the half-size level.
uint16_t Filter_Pixel(const MIPMAP_CONTEXT &context, int x, int y);
uint16_t Filter_Right_Edge(const MIPMAP_CONTEXT &context, int x, int y);
uint16_t Filter_Lower_Edge(const MIPMAP_CONTEXT &context, int x, int y);
uint16_t Filter_Lower_Right_Pixel(const MIPMAP_CONTEXT &context, int x, int y);
uint32_t Filter_Pixel_32(const MIPMAP_CONTEXT &context, int x, int y);
uint32_t Filter_Right_Edge_32(const MIPMAP_CONTEXT &context, int x, int y);
uint32_t Filter_Lower_Edge_32(const MIPMAP_CONTEXT &context, int x, int y);
uint32_t Filter_Lower_Right_Pixel_32(const MIPMAP_CONTEXT &context, int x, int y);

// Write the whole half-size level into Destination, row by row: the interior
// filter then the right edge for each row but the last, the lower edge then
// the lower-right pixel for the last. A source under 2 x 2 makes nothing.
void Build_MipMap_Level(MIPMAP_CONTEXT &context);
void Build_MipMap_Level_32(MIPMAP_CONTEXT &context);
