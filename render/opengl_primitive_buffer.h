// OpenGLPrimitiveBuffer: the vertices and triangle indices of one render
// state, gathered during a frame and drawn in one go; and RENDER_STATE, the
// key a buffer is drawn under. The render list owns the buffers; a buffer
// holds a reference to the material whose extra passes it draws. Main
// thread only.
#pragma once

#include <cstdint>

#include "math3d/d3dtlvertex.h"

class FACE_MATERIAL;
struct TEXTURE_RECORD;

// The texture drawn with and the state word (bits of the camera's render
// state). A pointer does not fit beside the state word in 64 bits, so the
// key is a pair rather than one integer.
struct RENDER_STATE {
    TEXTURE_RECORD *Texture;
    uint32_t State;
};

// Keys order by state word (whose counter bits make the most recent state
// the largest), then by texture address.
inline bool operator<(const RENDER_STATE &a, const RENDER_STATE &b)
{
    return a.State != b.State ? a.State < b.State : a.Texture < b.Texture;
}
inline bool operator>(const RENDER_STATE &a, const RENDER_STATE &b) { return b < a; }
inline bool operator<=(const RENDER_STATE &a, const RENDER_STATE &b) { return !(b < a); }
inline bool operator>=(const RENDER_STATE &a, const RENDER_STATE &b) { return !(a < b); }

// State-word bits that the drawing acts on.
enum {
    STATE_BLEND = 0x1,
    STATE_ADDITIVE = 0x2,
    STATE_WHITE_PASS = 0x4,
    STATE_WRAP = 0x8,
    STATE_FAR_LAYER = 0x10,
    STATE_NO_DEPTH_WRITE = 0x40,
    STATE_NO_DEPTH_TEST = 0x80,
    STATE_NO_FOG = 0x100,
    STATE_ALPHA_TEST = 0x200,
    STATE_PASSES_SHIFT = 10,
    STATE_PASSES_MASK = 0x7,
    STATE_FORMAT_SHIFT = 13,
    STATE_FORMAT_MASK = 0x3,
    STATE_OWN_BUFFER = 0x8000,
    STATE_COUNTER_SHIFT = 16,
    STATE_COUNTER_MASK = 0x7FFF,
};

// The same render state: equal but for the recency counter.
inline bool Same_State(const RENDER_STATE &a, const RENDER_STATE &b)
{
    const uint32_t counter = uint32_t(STATE_COUNTER_MASK) << STATE_COUNTER_SHIFT;
    return a.Texture == b.Texture && (a.State & ~counter) == (b.State & ~counter);
}

enum {
    PRIMITIVE_VERTEX_BYTES = 22528,
    PRIMITIVE_MAX_INDICES = 900,
    VERTEX_FORMATS = 4,
    PRIMITIVE_RECORD_BYTES = 44,   // vertex formats 0 and 1
    PRIMITIVE_MAX_RECORDS = PRIMITIVE_VERTEX_BYTES / PRIMITIVE_RECORD_BYTES,
};

class OpenGLPrimitiveBuffer {
public:
    OpenGLPrimitiveBuffer();
    ~OpenGLPrimitiveBuffer();
    OpenGLPrimitiveBuffer(const OpenGLPrimitiveBuffer &) = delete;
    OpenGLPrimitiveBuffer &operator=(const OpenGLPrimitiveBuffer &) = delete;

    _D3DTLVERTEX *Vertices() { return static_cast<_D3DTLVERTEX *>(Vertex_Pointer[0]); }
    _D3DTLVERTEX1 *Vertices1() { return static_cast<_D3DTLVERTEX1 *>(Vertex_Pointer[1]); }

    unsigned int Vertex_Count;
    unsigned int Index_Count;
    FACE_MATERIAL *Material;   // one reference held, or null
    alignas(16) unsigned char Vertex_Storage[PRIMITIVE_VERTEX_BYTES];
    void *Vertex_Pointer[VERTEX_FORMATS];   // each at the start of the storage
    uint32_t Indices[PRIMITIVE_MAX_INDICES];
};
