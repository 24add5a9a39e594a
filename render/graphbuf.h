// GRAPHIC_BUFFER: the plain record of a pixel buffer (size, bytes per pixel
// and pixels, rows top first) through which textures and the screen are
// drawn into. Owned by the buffer that describes itself with it.
#pragma once

struct GRAPHIC_BUFFER {
    int Width;
    int Height;
    int Bpp;                 // bytes per pixel
    unsigned char *Buffer;   // rows of Width * Bpp bytes
};
