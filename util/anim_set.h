// Animation set files: one set per animation, holding one ANIMATION_DATA
// per animated part, read from DirectX text files ("AnimationSet" blocks)
// or from their checksummed binary image (type "xb"); and the text writers.
// A set is a singly linked list of HIERARCHY_ANIMATION_SET nodes, each
// holding one reference to its data; Delete_DirectX_Animation frees one.
// Main thread (or the loading thread under the rendering lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "math3d/animatn.h"

struct HIERARCHY_ANIMATION_SET {
    ANIMATION_DATA *animation;   // one reference; null in an empty set
    HIERARCHY_ANIMATION_SET *next;
};

enum {
    ANIMATION_SET_MAX_KEYS = 512,      // key counts must stay below this
    ANIMATION_SET_ARRAY_SIZE = 128,    // the sets one file may hold
    ANIMATION_SET_NAME_LENGTH = 63,    // a part name, terminator excluded
    ANIMATION_KEY_ROTATION = 0,
    ANIMATION_KEY_SCALE = 1,
    ANIMATION_KEY_TRANSLATION = 2,
    // The binary stream's tags (the token numbers of the text form).
    ANIMATION_XB_CLOSE = 1,
    ANIMATION_XB_ANIMATION = 13,
    ANIMATION_XB_KEY = 14,
    ANIMATION_XB_HEADER_SIZE = 12,     // checksum, size, set count
};

// Every set of the file at path (binary when its name ends in "xb" in any
// case) into sets[0..]; answers the count. A file that cannot be read, is
// malformed, fails its checksum or holds more than capacity sets gives 0,
// with nothing left allocated.
int Load_DirectX_Animation_Array(char *path, HIERARCHY_ANIMATION_SET **sets,
                                 int capacity = ANIMATION_SET_ARRAY_SIZE);

// The animations of one text set into node, the file positioned after the
// set's "{"; false when malformed (what was built stays on node's list for
// the caller to delete).
bool Recursive_Read_Animation_Set(FILE *file, HIERARCHY_ANIMATION_SET *node, ROTATION_KEY_FRAME *rotations,
                                  TRANSLATION_KEY_FRAME *translations);
// The same over a binary set within size bytes; answers the bytes used, or
// -1 when malformed (what was built stays on node's list, as above).
int Recursive_Read_Animation_Set(const uint8_t *data, size_t size, HIERARCHY_ANIMATION_SET *node,
                                 ROTATION_KEY_FRAME *rotations, TRANSLATION_KEY_FRAME *translations);

// The first set of a text file, or null.
HIERARCHY_ANIMATION_SET *Load_DirectX_Animation(char *path);
// One set from a text file positioned after the word "AnimationSet"; null
// when malformed.
HIERARCHY_ANIMATION_SET *Load_Animation_KeyFrames(FILE *file);
// Releases every node's data and frees the nodes; null does nothing.
void Delete_DirectX_Animation(HIERARCHY_ANIMATION_SET *set);

// Writers. With flag false a final key repeats the last key ten frames on.
bool Save_DirectX_Animation(char *name, HIERARCHY_ANIMATION_SET *set, bool flag);
void Save_Animation_KeyFrames(FILE *file, ANIMATION_DATA *animation);
void Save_Rotations(FILE *file, int count, ROTATION_KEY_FRAME_CLASS *keys, bool flag);
void Save_Translations(FILE *file, int count, TRANSLATION_KEY_FRAME_CLASS *keys, bool flag);

// The block name a data is saved under: "anim-" and the second word of its
// name split at '-', '_' and '.', or the whole name when it has none.
void Animation_Block_Name(const char *name, char *out, size_t size);
