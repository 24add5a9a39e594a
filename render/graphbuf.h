// Graphic_Buffer_Class: a raw pixel buffer (rows top first) with a drawing
// rectangle. It either owns its pixels or describes memory that belongs to
// someone else (the screen of the video device, a texture's upload buffer).
// Textures derive from it; cameras clip their viewports against its pane.
// Main thread only.
#pragma once

#include "host/ref_class.h"
#include "util/processor.h"

// The plain description of a pixel buffer, as handed between the buffer,
// the video device and textures.
struct GRAPHIC_BUFFER {
    int Width;
    int Height;
    int Bpp;                 // bytes per pixel
    unsigned char *Buffer;   // rows of Width * Bpp bytes, top row first
};

class Graphic_Buffer_Class : public Ref_Class {
public:
    Graphic_Buffer_Class();
    // With a descriptor (a GRAPHIC_BUFFER *) the size and pixels are taken
    // from it and not owned; the three size arguments then only serve the
    // validity check. Without one the buffer allocates zeroed pixels.
    Graphic_Buffer_Class(int width, int height, int bpp, void *descriptor = nullptr);
    ~Graphic_Buffer_Class() override;

    // Allocates zeroed pixels of its own; the last argument is not read.
    bool Init_Graphic_Buffer(int width, int height, int bpp, int unused = 0);
    // Fills every pixel: 3 bytes r, g, b; 4 bytes r, g, b, 255.
    void Clear(unsigned char r, unsigned char g, unsigned char b);
    // -1 outside (pane unchanged), 0 inside, 1 clipped to the buffer.
    int Set_Pane(int x0, int y0, int x1, int y1);
    PANE Get_Pane() const { return Pane; }
    int Get_Width() const { return Own.Width; }
    int Get_Height() const { return Own.Height; }

    GRAPHIC_BUFFER *Lock_Buffer() { return &Own; }
    void Unlock_Buffer() {}
    // Frees owned pixels, then draws into the given ones without owning them.
    void Set_Buffer(unsigned char *pixels);
    void Free_Buffer();
    void Line(int, int, int, int, int) {}

protected:
    bool Owns_Pixels;
    GRAPHIC_BUFFER *Descriptor;   // what the buffer was built over
    GRAPHIC_BUFFER Own;           // Width, Height, Bpp, Buffer
    PANE Pane;

private:
    void Make_Empty();
    bool Allocate(int width, int height, int bpp);
    void Full_Pane();
    GRAPHIC_BUFFER Own_Descriptor;   // the descriptor when none was given
};
