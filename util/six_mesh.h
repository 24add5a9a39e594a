// SIX mesh files: a text format of typed values ("byte", "word", "long",
// "float", "string") read in fixed-size requests, versions 3 to 5, holding
// a flat list of objects linked by index, materials and triangle meshes,
// with the animation sequences of meshes and materials, each set held by
// its SIX animation player. Main thread, or the loading thread under the
// rendering lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum {
    SIX_LINE_MAX = 255,
    SIX_MAX_OBJECTS = 4096,
    SIX_TEXTURE_NAME_MAX = 15,
    SIX_OBJECT_NAME_MAX = 31,
    SIX_OBJECT_SIZE = 80,
    SIX_VERTEX_SEQUENCES_FLAG = 4,  // header flag: sequences move vertices
};

// The text cursor of one file: the bytes in memory and the read position.
struct SIX_TEXT {
    const char *Here;
    const char *End;
};

// One request: reads whole lines and stores their values, in order, into
// out until at least `bytes` have been stored at the end of a line. Values
// past `bytes` + one line are dropped. The bytes stored, or -1 when the
// data ends first.
int Read_SIX_File(std::vector<uint8_t> &out, int bytes, SIX_TEXT &text);
