// The layout reader's default file provider: each file read whole from disk
// into a new byte array that the reader gives back with ReleaseFileBits. The
// reader that made it owns it. UI thread only.
#pragma once

#include "common/core/ovu_memmap.h"

class ldl_MemMap : public tech_MemMap {
public:
    ~ldl_MemMap() override = default;
    // The file's bytes, null when it cannot be opened or read whole.
    unsigned char *GetFileBits(char *path, unsigned long *size) override;
    void ReleaseFileBits(unsigned char *&bits) override;
};
