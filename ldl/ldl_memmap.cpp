#include "ldl/ldl_memmap.h"

// Reading from disk is the memory map's own way; the layout provider keeps
// it, and exists so the reader can own a provider of its own.
unsigned char *ldl_MemMap::GetFileBits(char *path, unsigned long *size)
{
    return tech_MemMap::GetFileBits(path, size);
}

void ldl_MemMap::ReleaseFileBits(unsigned char *&bits)
{
    tech_MemMap::ReleaseFileBits(bits);
}
