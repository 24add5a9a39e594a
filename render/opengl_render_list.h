// OpenGLRenderList: the primitive buffers of a frame, shared by every OpenGL
// camera, with the heap of buffers in use keyed by render state and the
// heap of full translucent buffers parked for the translucent pass. Its
// memory block is the vertex pool callers use as scratch between a
// reservation and its hand-back. Reference counted; owns its buffers.
// Main thread only.
#pragma once

#include "render/opengl_primitive_buffer.h"
#include "util/heaps.h"
#include "util/virtual_mem_buffer.h"

// One heap entry: a buffer and the render state it collects. The key rides
// along so that a search of the heap in array order can see it.
struct RENDER_ENTRY {
    OpenGLPrimitiveBuffer *Buffer;
    RENDER_STATE Key;
};

typedef Heap_Class<RENDER_ENTRY, RENDER_STATE> Render_Heap;

enum {
    RENDER_LIST_MAX_BUFFERS = 96,
    RENDER_HEAP_CAPACITY = 97,
    RENDER_VERTEX_POOL_BYTES = 45056,
};

class OpenGLRenderList : public Virtual_Mem_Buffer_Class {
public:
    OpenGLRenderList();
    ~OpenGLRenderList() override;

    // A new empty buffer in the next slot; null when all slots are made.
    OpenGLPrimitiveBuffer *addPrimitiveBuffer();
    // The next unused buffer of this frame, made when needed; null when all
    // the slots are in use.
    OpenGLPrimitiveBuffer *getPrimitiveBuffer();
    bool Has_Free_Buffer() const { return Next_Buffer < RENDER_LIST_MAX_BUFFERS; }
    // Every buffer unused again, both heaps empty.
    void flushHeap();
    Render_Heap *getHeap() { return &Heap; }
    Render_Heap *getHeapStack() { return &Heap_Stack; }
    void *getVertexPool() { return Get_Buffer(); }

    int Next_Buffer;
    int Buffer_Count;
    OpenGLPrimitiveBuffer *Buffers[RENDER_LIST_MAX_BUFFERS];
    Render_Heap Heap;
    Render_Heap Heap_Stack;
    // Set once a frame has had to draw everything early for want of a free
    // buffer, so that the log names a scene near the limit once.
    bool Drain_Logged;
};
