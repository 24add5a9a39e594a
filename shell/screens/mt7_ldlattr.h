// Small readers of layout attributes for the shell's widgets: an attribute is
// taken only when it has the expected type, otherwise the caller's default
// stays. Text colours live in sub-blocks ("%s.color0" and its siblings) as
// three integer attributes packed red | green << 8 | blue << 16.
#pragma once

#include <cstddef>

#include "common/core/ovu_errcode.h"

class ldl_datablock;

// The block of that name, or null when it is not a valid, readable block.
ldl_datablock *mt7_LdlBlock(const char *name);
// "%s.%s" of a block name and a word, into `out` (cut at `size`).
void mt7_SubBlockName(char *out, size_t size, const char *block, const char *word);
// Whether "%s.%s" of `block` and `word` is a valid layout block.
bool mt7_HasSubBlock(const char *block, const char *word);

long mt7_LdlInt(const ldl_datablock *block, const char *key, long fallback);
bool mt7_LdlBool(const ldl_datablock *block, const char *key, bool fallback);
// Null when absent or not a string.
const char *mt7_LdlString(const ldl_datablock *block, const char *key);

// Reads the colour sub-block "<block><suffix>": -1 when it is not a valid
// block name, 55 when it cannot be read, else 0 with *color set.
OVU_ERRCODE mt7_ReadTextColor(const char *block, const char *suffix, unsigned int *color);
