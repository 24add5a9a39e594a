// OpenGLCamera: the camera that draws with OpenGL. Polygons are reserved
// under a material and render flags in primitive buffers of the shared
// render list (one buffer per render state), clipped, projected and
// triangulated in place by the handlers when handed back, and drawn by
// render state under the device's rendering lock, translucent ones last.
// Every OpenGL call goes through the device's fetched entry points. The
// camera holds one reference to the render list. Main thread only.
#pragma once

#include "render/camera.h"
#include "render/opengl_primitive_buffer.h"
#include "render/opengl_render_list.h"

class OpenGLDevice;
class OpenGLCamera;

typedef int (OpenGLCamera::*OpenGL_Poly_Handler)(OpenGLPrimitiveBuffer *, int);

enum {
    CAMERA_VERTEX_SETS = 2,
    CAMERA_RESERVATION_KINDS = 2,
    CAMERA_CLIP_MODES = 4,
    // A buffer is full at this many records (set 1; set 2 has 100 fewer)
    // or past this many indices.
    BUFFER_FULL_RECORDS = 470,
    BUFFER_FULL_RECORDS_STEP = 100,
    BUFFER_MAX_KEPT_INDICES = 857,
    BUFFER_MAX_KEPT_RECORDS = 469,
};

// Makes an OpenGL camera with these construction values.
Camera_Class *Create_Camera(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov,
                            float aspect, float zoom, int max_lights, bool light_option);

// Minification filter choice, read at every state change: trilinear when
// non-zero (the default). The mission's start-up sets it from the player's
// trilinear-filtering option.
extern int Trilinear;

// Drawing types of draw() and fixUVZZ().
enum { DRAW_SINGLE = 0, DRAW_FIRST_PASS = 1, DRAW_EXTRA_PASS = 2 };

class OpenGLCamera : public Camera_Class {
public:
    // Binds no texture, blending off, smooth shading, and the client arrays
    // on when the device draws with compiled vertex arrays. The device must
    // be open.
    explicit OpenGLCamera(OpenGLDevice *device);
    // The camera of Create_Camera: the device it draws through is given by
    // registerDevice. Without an OpenGL context it sets no OpenGL state
    // (its geometry can then be used alone).
    OpenGLCamera(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov, float aspect,
                 float zoom, int max_lights, bool light_option);
    ~OpenGLCamera() override;
    void registerDevice(OpenGLDevice *device);

    void Clear(unsigned char r, unsigned char g, unsigned char b) override;
    int Apply_Lights(void *vertices, void *normals, void *indices, unsigned short count, SPHERE bounds,
                     int value) override;
    using Camera_Class::Apply_Lights;
    void *Get_Vertex_Pool() override;
    void Begin_Scene() override;
    void End_Scene() override;
    void Flush_Buffers() override;
    void Flush_Translucent() override;
    void Set_Primitive_Mode(PRIMITIVE_MODE mode) override;
    PRIMITIVE_MODE Get_Primitive_Mode() override { return Primitive_Mode; }
    void Check_In_Polygon(int count, int clip_mode, unsigned int vertex_set) override;
    void *Reserve_Polygon() override;
    void *Reserve_Polygon(FACE_MATERIAL *material, unsigned int flags) override;
    void *Reserve_Indexed_Poly(int vertices, int triangles, int flags) override;
    void Check_Indexed_Polygon(int a, int b, int c) override;
    void Set_Far_Layer(bool on) override { Far_Layer = on; }

    // The state word of a reservation's flags, counter bits clear, and the
    // depth bias the flags ask.
    static uint32_t State_Word(unsigned int flags);
    static float Flags_Zbias(unsigned int flags);

    // Handlers of vertex set 1 (the suffix 1: set 2); see Poly_Handlers.
    int Clip_3D_Indexed_Poly(OpenGLPrimitiveBuffer *b, int count);
    int Clip_2D_Indexed_Poly(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Indexed_Polygon(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Indexed_Vertex(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Indexed_Polygon(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Indexed_Vertex(OpenGLPrimitiveBuffer *b, int count);
    int Clip_3D_Poly(OpenGLPrimitiveBuffer *b, int count);
    int Clip_2D_Poly(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Polygon(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Polygon(OpenGLPrimitiveBuffer *b, int count);
    int Clip_3D_Indexed_Poly1(OpenGLPrimitiveBuffer *b, int count);
    int Clip_2D_Indexed_Poly1(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Indexed_Polygon1(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Indexed_Vertex1(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Indexed_Polygon1(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Indexed_Vertex1(OpenGLPrimitiveBuffer *b, int count);
    int Clip_3D_Poly1(OpenGLPrimitiveBuffer *b, int count);
    int Clip_2D_Poly1(OpenGLPrimitiveBuffer *b, int count);
    int Project_3D_Polygon1(OpenGLPrimitiveBuffer *b, int count);
    int Project_2D_Polygon1(OpenGLPrimitiveBuffer *b, int count);
    // The viewport clipping of the handlers: as the base's, with the
    // specular colour (and set 2's second layer) interpolated too.
    _D3DTLVERTEX *Clip_2D_Poly(_D3DTLVERTEX *poly, int &count);
    _D3DTLVERTEX1 *Clip_2D_Poly1(_D3DTLVERTEX1 *poly, int &count);
    int Break_to_Triangle(_D3DTLVERTEX *dst, _D3DTLVERTEX *src, int count);
    int Break_to_Triangle1(_D3DTLVERTEX1 *dst, _D3DTLVERTEX1 *src, int count);
    void Break_to_Indexed_Triangle(OpenGLPrimitiveBuffer *b, int count);
    void Break_to_Indexed_Triangle1(OpenGLPrimitiveBuffer *b, int count);

    // OpenGL's linear fog over the depth range (or over world distances
    // under WFog), or the per-vertex fog table under VertexFog.
    void SetFog(FOG *fog) override;
    void setState(RENDER_STATE key);
    // Draws the buffer with all its passes and empties it.
    void drawPrimitives(RENDER_STATE key, OpenGLPrimitiveBuffer *b);
    void draw(unsigned int type, OpenGLPrimitiveBuffer *b);
    void fixUVZZ(unsigned int type, OpenGLPrimitiveBuffer *b);

    OpenGLDevice *Device;           // not owned
    OpenGL_Poly_Handler Poly_Handlers[CAMERA_VERTEX_SETS][CAMERA_RESERVATION_KINDS][CAMERA_CLIP_MODES];
    PRIMITIVE_MODE Primitive_Mode;
    TEXTURE_RECORD *Current_Texture;
    uint32_t Current_State;
    int Sequence;                   // recency counter of new render-state keys
    bool Indexed_Reserve;
    bool Far_Layer;                 // reservations are the background (Set_Far_Layer)
    bool Fog_Disabled;              // while set, setState never enables fog
    float Fog_Color[4];
    float Fog_Start, Fog_End;

    static OpenGLRenderList *renderList;   // shared; one reference per camera
    static _D3DTLVERTEX1 *Clippoly_Pool1;  // the same memory as Clippoly_Pool

private:
    void Attach_Render_List();
    void Set_OpenGL_Defaults();
    void Buffer_Full();
    RENDER_ENTRY &Top();
    OpenGLPrimitiveBuffer *Fresh_Buffer();
    void Renumber_States();
    void Draw_Translucent(Render_Heap &heap, bool only_filled);
    void Set_Blending(uint32_t state);
    void Draw_Extra_Passes(uint32_t passes, OpenGLPrimitiveBuffer *b);
    void Log_GL_Errors(const char *format);
};
