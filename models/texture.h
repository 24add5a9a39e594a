// Texture_Class: an OpenGL texture with the pixel buffer it was made from,
// shared by name through the global Texture_Cache. Materials hand the
// renderer only the texture's record. For now a texture is only described:
// image loading and uploading come with the image-file readers. Main
// thread, or the multiplayer loading thread under the rendering lock.
#pragma once

#include "render/graphbuf.h"
#include "render/texture_record.h"
#include "util/cacheclass.h"

class Texture_Class : public Graphic_Buffer_Class {
public:
    // A texture from an image file; the second and third arguments have no
    // effect. Until the image readers exist no file format is known, so the
    // texture stays empty and says so in the log.
    explicit Texture_Class(char *name, bool unused = false, unsigned int unused2 = 0, int mip_levels = 0,
                           bool free_after_upload = true);

    TEXTURE_RECORD *Get_Texture() { return &Texture_Record; }
    unsigned int getTextureID() const { return Texture_Record.Texture_Id; }

protected:
    TEXTURE_RECORD Texture_Record;
    int Mip_Levels;
    unsigned char Properties;   // bit 0: an alpha channel drawing must honour
    bool Free_After_Upload;
};

// Textures are built from their file name on a cache miss.
template <>
struct Cache_Item_Factory<Texture_Class> {
    static Texture_Class *Make(char *name) { return new Texture_Class(name, false, 0, 0, true); }
};

typedef Cache_Class<Texture_Class, 128> Texture_Cache_Class;
// Created empty at start-up and destroyed at shutdown; null outside.
extern Texture_Cache_Class *Texture_Cache;
