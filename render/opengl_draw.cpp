// Render states and drawing of the OpenGL camera.
#include <SDL.h>
#include <cmath>
#include <type_traits>

#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/texture_record.h"

int Trilinear = 1;

namespace {

typedef OpenGLDevice GL;

const uint32_t OPENGL_DRAW_WHITE = 0xFFFFFFFF;
// Pulls an extra pass in front of the first one in the depth test.
const GLfloat PASS_OFFSET_FACTOR = -5.0f, PASS_OFFSET_UNITS = -5.0f;
// Byte offsets of the vertex record's fields that OpenGL reads.
const size_t COLOR_OFFSET = 12, TEXCOORD_OFFSET = 20;
const GLsizei VERTEX_STRIDE = sizeof(_D3DTLVERTEX);

// glPolygonOffset is not among the device's entry points; it is bound the
// same way, once, when an extra pass is first drawn.
decltype(&::glPolygonOffset) Polygon_Offset()
{
    static decltype(&::glPolygonOffset) offset =
        reinterpret_cast<decltype(&::glPolygonOffset)>(SDL_GL_GetProcAddress("glPolygonOffset"));
    return offset;
}

// draw()'s triangles from client arrays (below).
void Draw_Arrays(const unsigned char *base, const OpenGLPrimitiveBuffer *b);

void Enable_If(GLenum capability, bool on)
{
    if (on)
        GL::glEnable(capability);
    else
        GL::glDisable(capability);
}

}  // namespace

void OpenGLCamera::SetFog(FOG *fog)
{
    const float byte_scale = 1.0f / 256;
    Fog_Color[0] = fog->Fog_Red * byte_scale;
    Fog_Color[1] = fog->Fog_Green * byte_scale;
    Fog_Color[2] = fog->Fog_Blue * byte_scale;
    Fog_Color[3] = fog->Fog_Alpha * byte_scale;
    GL::glFogi(GL_FOG_MODE, GL_LINEAR);
    GL::glFogfv(GL_FOG_COLOR, Fog_Color);
    if (VertexFog) {
        Camera_Class::SetFog(fog);
    } else if (WFog) {
        GL::glFogf(GL_FOG_START, fog->Fog_Min);
        GL::glFogf(GL_FOG_END, fog->Fog_Max);
        GL::glFogf(GL_FOG_DENSITY, fog->Fog_Intensity);
    } else {
        // Distances mapped into the top of the depth range, where the
        // projection puts everything beyond a few units.
        const float k = 0.998f;
        float far_distance = std::fabs(Max_Depth);
        Fog_Start = k + (1 - k) * fog->Fog_Min / far_distance;
        Fog_End = k + (1 - k) * fog->Fog_Max / far_distance;
        GL::glFogf(GL_FOG_START, Fog_Start);
        GL::glFogf(GL_FOG_END, Fog_End);
        GL::glFogf(GL_FOG_DENSITY, fog->Fog_Intensity);
    }
    GLenum error = GL::glGetError();
    if (error != GL_NO_ERROR)
        mt7_log(MT7_LOG_ERROR, "GL error in OpenGLCamera::SetFog(): %d", static_cast<int>(error));
}

void OpenGLCamera::Log_GL_Errors(const char *format)
{
    for (GLenum error = GL::glGetError(); error != GL_NO_ERROR; error = GL::glGetError())
        mt7_log(MT7_LOG_ERROR, format, static_cast<int>(error));
}

void OpenGLCamera::Set_Blending(uint32_t state)
{
    Enable_If(GL_BLEND, state & STATE_BLEND);
    Enable_If(GL_DITHER, !(state & STATE_BLEND));
    GL::glBlendFunc(GL_SRC_ALPHA, (state & STATE_ADDITIVE) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void OpenGLCamera::setState(RENDER_STATE key)
{
    Current_Texture = key.Texture;
    Current_State = key.State;
    uint32_t state = key.State;
    GL::glBindTexture(GL_TEXTURE_2D, key.Texture ? key.Texture->Texture_Id : 0);
    GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    GL::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Enable_If(GL_ALPHA_TEST, state & STATE_ALPHA_TEST);
    Set_Blending(state);
    GLint wrap = (state & STATE_WRAP) ? GL_REPEAT : GL_CLAMP;
    GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GL::glDepthMask((state & STATE_NO_DEPTH_WRITE) ? GL_FALSE : GL_TRUE);
    // The background lies at the far end of the range: only pixels that
    // nothing has covered yet pass the depth test there.
    GL::glDepthRange((state & STATE_FAR_LAYER) ? 1.0 : 0.0, 1.0);
    Enable_If(GL_DEPTH_TEST, !(state & STATE_NO_DEPTH_TEST));
    if (state & STATE_NO_FOG) {
        GL::glDisable(GL_FOG);
    } else {
        if (VertexFog) {
            // The fog factor in each vertex's alpha fades the polygon.
            GL::glEnable(GL_BLEND);
            GL::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (!Fog_Disabled)
            GL::glEnable(GL_FOG);
    }
    GLenum error = GL::glGetError();
    if (error != GL_NO_ERROR)
        mt7_log(MT7_LOG_ERROR, "OpenGLCamera::setState(): GL error: %d", static_cast<int>(error));
}

void OpenGLCamera::drawPrimitives(RENDER_STATE key, OpenGLPrimitiveBuffer *b)
{
    MT7_ASSERT_MSG(Device, "opengl_camera", "a device is registered before drawing");
    Device->lockRendering();
    uint32_t passes = (key.State >> STATE_PASSES_SHIFT) & STATE_PASSES_MASK;
    setState(key);
    if (passes == 0) {
        draw(DRAW_SINGLE, b);
    } else {
        draw(DRAW_FIRST_PASS, b);
        Draw_Extra_Passes(passes, b);
    }
    b->Vertex_Count = 0;
    b->Index_Count = 0;
    if (b->Material) {
        b->Material->Release();
        b->Material = nullptr;
    }
    Device->unlockRendering();
}

// Bit k of `passes` draws the (k + 1)-th material after the buffer's own
// along its chain; a missing link stops the walk in place.
void OpenGLCamera::Draw_Extra_Passes(uint32_t passes, OpenGLPrimitiveBuffer *b)
{
    FACE_MATERIAL *m = b->Material;
    for (uint32_t bit = 1; bit <= passes; bit <<= 1) {
        if (!m || !m->Next_Pass)
            continue;
        m = m->Next_Pass;
        if (!(passes & bit))
            continue;
        RENDER_STATE pass{m->Pass_Texture, m->Pass_State};
        if (m->Pass_State & STATE_WHITE_PASS) {
            _D3DTLVERTEX *v = b->Vertices();
            for (unsigned int i = 0; i < b->Vertex_Count; ++i)
                v[i].color = OPENGL_DRAW_WHITE;
            pass.Texture = Current_Texture;
        }
        setState(pass);
        draw(DRAW_EXTRA_PASS, b);
    }
}

void OpenGLCamera::draw(unsigned int type, OpenGLPrimitiveBuffer *b)
{
    Log_GL_Errors("Entering OpenGLCamera::draw(): GL error: %d");
    if (b->Index_Count == 0)
        return;
    fixUVZZ(type, b);
    decltype(&::glPolygonOffset) offset = type == DRAW_EXTRA_PASS ? Polygon_Offset() : nullptr;
    if (offset) {
        GL::glEnable(GL_POLYGON_OFFSET_FILL);
        offset(PASS_OFFSET_FACTOR, PASS_OFFSET_UNITS);
    }
    unsigned char *base = static_cast<unsigned char *>(type == DRAW_SINGLE ? b->Vertex_Pointer[0] : b->Vertex_Pointer[1]);
    if (OpenGLDevice::useCVAs) {
        GL::glColorPointer(4, GL_UNSIGNED_BYTE, VERTEX_STRIDE, base + COLOR_OFFSET);
        GL::glTexCoordPointer(4, GL_FLOAT, VERTEX_STRIDE, base + TEXCOORD_OFFSET);
        GL::glVertexPointer(3, GL_FLOAT, VERTEX_STRIDE, base);
        if (GL::glLockArraysEXT)
            GL::glLockArraysEXT(0, static_cast<GLsizei>(b->Vertex_Count));
        GL::glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b->Index_Count), GL_UNSIGNED_INT, b->Indices);
        if (GL::glUnlockArraysEXT)
            GL::glUnlockArraysEXT();
    } else {
        Draw_Arrays(base, b);
    }
    if (offset)
        GL::glDisable(GL_POLYGON_OFFSET_FILL);
    Log_GL_Errors("Leaving OpenGLCamera::draw(): GL error: %d");
}

namespace {

// A vertex as OpenGL takes it from an array: position, colour and the four
// texture coordinates, all floats.
struct Array_Vertex {
    GLfloat xyz[3];
    GLfloat rgba[4];
    GLfloat strq[4];
};

// Byte b stands for b / 255 rounded once, the value glColor4ubv gives the
// driver. A colour array of bytes is scaled by a rounded 1 / 255 instead:
// a last-place difference that moves some blended pixels a level.
struct Byte_Fractions {
    GLfloat of[256];
    Byte_Fractions()
    {
        for (int i = 0; i < 256; ++i)
            of[i] = static_cast<GLfloat>(i) / 255.0f;
    }
};

// Filled anew for each draw; the rendering lock keeps draws one at a time.
Array_Vertex Array_Vertices[PRIMITIVE_MAX_RECORDS];

// The buffer's vertices (at base, 44 bytes apart) as one array, its
// triangles drawn from its indices: the same triangles in the same order
// with the same values as a glBegin / glEnd pair of one call per attribute
// and vertex, which cost three calls a vertex and shaded a shared vertex
// once for each of its triangles.
void Draw_Arrays(const unsigned char *base, const OpenGLPrimitiveBuffer *b)
{
    static const Byte_Fractions fraction;
    const unsigned int count = b->Vertex_Count;
    MT7_ASSERT_MSG(count <= PRIMITIVE_MAX_RECORDS, "opengl_camera", "vertices fit the buffer");
    for (unsigned int i = 0; i < count; ++i) {
        const _D3DTLVERTEX *v = reinterpret_cast<const _D3DTLVERTEX *>(base + static_cast<size_t>(i) * VERTEX_STRIDE);
        Array_Vertex &a = Array_Vertices[i];
        a.xyz[0] = v->sx;
        a.xyz[1] = v->sy;
        a.xyz[2] = v->sz;
        const uint32_t c = v->color;
        a.rgba[0] = fraction.of[c & 0xFF];
        a.rgba[1] = fraction.of[(c >> 8) & 0xFF];
        a.rgba[2] = fraction.of[(c >> 16) & 0xFF];
        a.rgba[3] = fraction.of[c >> 24];
        a.strq[0] = v->tu;
        a.strq[1] = v->tv;
        a.strq[2] = v->tw;
        a.strq[3] = v->rhw;
    }
    GL::glEnableClientState(GL_VERTEX_ARRAY);
    GL::glEnableClientState(GL_COLOR_ARRAY);
    GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    GL::glVertexPointer(3, GL_FLOAT, sizeof(Array_Vertex), Array_Vertices[0].xyz);
    GL::glColorPointer(4, GL_FLOAT, sizeof(Array_Vertex), Array_Vertices[0].rgba);
    GL::glTexCoordPointer(4, GL_FLOAT, sizeof(Array_Vertex), Array_Vertices[0].strq);
    GL::glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b->Index_Count), GL_UNSIGNED_INT, b->Indices);
}

// Depth negated for the orthographic projection, texture coordinates
// multiplied by rhw (OpenGL divides them back by the fourth coordinate).
template <typename Vertex> void Fix_Vertices(Vertex *v, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        v[i].sz = -v[i].sz;
        v[i].tu *= v[i].rhw;
        v[i].tv *= v[i].rhw;
        v[i].tw = 0;
        if constexpr (std::is_same<Vertex, _D3DTLVERTEX1>::value) {
            v[i].tu2 *= v[i].rhw;
            v[i].tv2 *= v[i].rhw;
        }
    }
}

}  // namespace

void OpenGLCamera::fixUVZZ(unsigned int type, OpenGLPrimitiveBuffer *b)
{
    if (type == DRAW_SINGLE)
        Fix_Vertices(b->Vertices(), b->Vertex_Count);
    else if (type == DRAW_FIRST_PASS)
        Fix_Vertices(b->Vertices1(), b->Vertex_Count);
}
