// OpenGLCamera: the camera that draws with OpenGL. This unit turns a render
// state into OpenGL state and draws a primitive buffer in its passes, under
// the device's rendering lock. Every call goes through the device's fetched
// entry points. Main thread only.
#pragma once

#include "render/camera.h"
#include "render/opengl_primitive_buffer.h"

class OpenGLDevice;

// Minification filter choice, set by the mission runtime from the player's
// options: trilinear when non-zero.
extern int Trilinear;
// Per-vertex fog (the fog factor in each vertex's alpha), and world-distance
// OpenGL fog; both off until the configuration asks.
extern bool VertexFog;
extern bool WFog;

// Drawing types of draw() and fixUVZZ().
enum { DRAW_SINGLE = 0, DRAW_FIRST_PASS = 1, DRAW_EXTRA_PASS = 2 };

class OpenGLCamera : public Camera_Class {
public:
    // Binds no texture, blending off, smooth shading, and the client arrays
    // on when the device draws with compiled vertex arrays. The device must
    // be open.
    explicit OpenGLCamera(OpenGLDevice *device);

    // OpenGL's linear fog over the depth range (or over world distances
    // under WFog), or the per-vertex fog table under VertexFog.
    void SetFog(FOG *fog) override;
    void setState(RENDER_STATE key);
    // Draws the buffer with all its passes and empties it.
    void drawPrimitives(RENDER_STATE key, OpenGLPrimitiveBuffer *b);
    void draw(unsigned int type, OpenGLPrimitiveBuffer *b);
    void fixUVZZ(unsigned int type, OpenGLPrimitiveBuffer *b);

    OpenGLDevice *Device;           // not owned
    TEXTURE_RECORD *Current_Texture;
    uint32_t Current_State;
    bool Fog_Disabled;              // while set, setState never enables fog
    float Fog_Color[4];
    float Fog_Start, Fog_End;

private:
    void Set_Blending(uint32_t state);
    void Draw_Extra_Passes(uint32_t passes, OpenGLPrimitiveBuffer *b);
    void Log_GL_Errors(const char *format);
};
