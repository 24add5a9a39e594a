/*
 * Makes primitive buffers on demand and keeps them for reuse until the destructor.
 * getPrimitiveBuffer hands out slots in order through Next_Buffer, and flushHeap rewinds that
 * index so the next frame takes the same buffers again.
 */
#include "render/opengl_render_list.h"

#include "host/mt7_log.h"
#include "render/face_material.h"

namespace {

// Above every real key: the heap's sentinel.
const RENDER_STATE SENTINEL_KEY{reinterpret_cast<TEXTURE_RECORD *>(~uintptr_t(0)), 0xFFFFFFFFu};

}  // namespace

OpenGLRenderList::OpenGLRenderList()
    : Virtual_Mem_Buffer_Class(RENDER_VERTEX_POOL_BYTES, 0), Next_Buffer(0), Buffer_Count(0), Buffers{},
      Heap(RENDER_HEAP_CAPACITY, SENTINEL_KEY), Heap_Stack(RENDER_HEAP_CAPACITY, SENTINEL_KEY),
      Drain_Logged(false)
{
}

OpenGLRenderList::~OpenGLRenderList()
{
    for (int i = 0; i < Buffer_Count; ++i)
        delete Buffers[i];
}

OpenGLPrimitiveBuffer *OpenGLRenderList::addPrimitiveBuffer()
{
    if (Buffer_Count >= RENDER_LIST_MAX_BUFFERS) {
        mt7_log(MT7_LOG_ERROR, "OpenGLRenderList: all %d primitive buffers in use", RENDER_LIST_MAX_BUFFERS);
        return nullptr;
    }
    OpenGLPrimitiveBuffer *b = new OpenGLPrimitiveBuffer;
    Buffers[Buffer_Count++] = b;
    return b;
}

OpenGLPrimitiveBuffer *OpenGLRenderList::getPrimitiveBuffer()
{
    // With 3 buffers made and 3 taken, addPrimitiveBuffer fills slot 3, which is then handed out.
    if (Next_Buffer >= Buffer_Count && !addPrimitiveBuffer())
        return nullptr;
    // A buffer left with polygons from a frame that was never flushed
    // starts empty.
    OpenGLPrimitiveBuffer *b = Buffers[Next_Buffer++];
    b->Vertex_Count = 0;
    b->Index_Count = 0;
    if (b->Material) {
        b->Material->Release();
        b->Material = nullptr;
    }
    return b;
}

void OpenGLRenderList::flushHeap()
{
    // The heaps empty together with the rewind, or an old entry could name a buffer already handed
    // out again under another state.
    Next_Buffer = 0;
    Heap.Flush();
    Heap_Stack.Flush();
}
