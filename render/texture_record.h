// TEXTURE_RECORD: all the renderer knows of a texture, the record a
// material hands to the camera. Textures (a higher layer) fill it in when
// they upload their pixels. Plain data; main thread only.
#pragma once

struct TEXTURE_RECORD {
    int Width;
    int Height;
    int Bpp;                  // bytes per pixel of the uploaded pixels
    unsigned char *Buffer;    // pixels at upload time, null once freed
    unsigned int Texture_Id;  // the OpenGL texture name
};
