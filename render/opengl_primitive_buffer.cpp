/*
 * A buffer starts empty, all its format pointers sharing one storage block, and releases any
 * material it still holds.
 */
#include "render/opengl_primitive_buffer.h"

#include "render/face_material.h"

OpenGLPrimitiveBuffer::OpenGLPrimitiveBuffer() : Vertex_Count(0), Index_Count(0), Material(nullptr)
{
    for (void *&pointer : Vertex_Pointer)
        pointer = Vertex_Storage;
}

OpenGLPrimitiveBuffer::~OpenGLPrimitiveBuffer()
{
    if (Material)
        Material->Release();
}
