// Video_Device_Class: the abstract video device that owns the simulation's
// window: screen size and depth, the screen's graphic buffer and the three
// drawing operations (clear depth, clear to a colour, present). The table of
// screen modes the simulation accepts lives here too. Built and used on the
// main thread; OpenGLDevice is the one concrete device.
#pragma once

#include "host/ref_class.h"
#include "render/graphbuf.h"

// An index 0 to 10 into the resolution table.
typedef int VIDEO_RESOLUTION;

struct VIDEO_RESOLUTION_ROW {
    int32_t Mode;       // equals the row index
    int32_t Reserved;   // 0
    int32_t Width;
    int32_t Height;
    int32_t Bpp;        // bits per pixel
};

enum { RESOLUTION_COUNT = 11 };
extern const VIDEO_RESOLUTION_ROW ResolutionTable[RESOLUTION_COUNT];

// The first row with this size and depth, or -1.
int GetResolutionIndex(unsigned int width, unsigned int height, unsigned int bpp);
// The row whose mode is the argument, or null; the field getters answer 0
// for a mode that has no row.
const VIDEO_RESOLUTION_ROW *GetResolutionMode(VIDEO_RESOLUTION mode);
int GetResolutionWidth(VIDEO_RESOLUTION mode);
int GetResolutionHeight(VIDEO_RESOLUTION mode);
int GetResolutionBpp(VIDEO_RESOLUTION mode);

// Scale factors from the 640 by 480 layout of the screens drawn over the
// scene (tactical map, menus) to the screen; 1.0 until the cockpit sets them
// for the screen size.
extern float Global_scr_x_multiplier;
extern float Global_scr_y_multiplier;

class Video_Device_Class : public Ref_Class {
public:
    // Sets the processor's rounding toward minus infinity for the main
    // thread (the renderer's float-to-int conversions take the floor) and
    // builds the reciprocal-square-root table.
    Video_Device_Class(unsigned int width, unsigned int height, unsigned int bpp);
    // Gives the rounding field back as it was before construction.
    ~Video_Device_Class() override;

    virtual unsigned int getWidth() { return Width; }
    virtual unsigned int getHeight() { return Height; }
    virtual unsigned int getBpp() { return Bpp; }
    virtual Graphic_Buffer_Class *Lock_Buffer() { return Screen_Buffer; }
    virtual void Unlock_Buffer() {}
    virtual unsigned int Buffer_Width() { return Width; }
    virtual unsigned int Buffer_Height() { return Height; }
    // Clears the depth buffer only.
    virtual bool Blit() = 0;
    // Clears colour and depth, the colour to (r, g, b) / 256.
    virtual bool BlitFill(unsigned char r, unsigned char g, unsigned char b) = 0;
    virtual void swapBuffers() = 0;

    void setWidth(unsigned int width) { Width = width; }
    void setHeight(unsigned int height) { Height = height; }
    void setBpp(unsigned int bpp) { Bpp = bpp; }

protected:
    Graphic_Buffer_Class *Screen_Buffer;   // one reference held
    uint32_t Width;
    uint32_t Height;
    uint32_t Bpp;                          // bits per pixel
    int32_t Saved_Control_Word;            // from Set_Rounding at construction
};

