/*
 * Allocates the block with malloc, at least one byte, and frees it on destruction.
 */
#include "util/virtual_mem_buffer.h"

#include <cstdlib>

Virtual_Mem_Buffer_Class::Virtual_Mem_Buffer_Class(unsigned int size, unsigned int)
    : Buffer(std::malloc(size ? size : 1)), Buffer_Start(Buffer)
{
}

Virtual_Mem_Buffer_Class::~Virtual_Mem_Buffer_Class()
{
    std::free(Buffer);
}
