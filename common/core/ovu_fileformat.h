// ovu_FileFormat: the reader object for one kind of file (a picture, sound
// or movie format), handed out by a memory map for a file name's extension
// and given back to it when done. Used on the main thread.
#pragma once

#include "common/core/ovu_base.h"

class ovu_FileFormat : public ovu_Base {
public:
    ovu_FileFormat() = default;
    ~ovu_FileFormat() override = default;
};
