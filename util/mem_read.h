// Readers that take one value from a memory cursor and move the cursor past
// it: little-endian, no alignment needed. They check nothing: the caller has
// made sure the bytes are there (a reader of a file checks its length first).
#pragma once

#include <cstdint>

int32_t ReadInt(char **cursor);
float ReadFloat(char **cursor);
double ReadDouble(char **cursor);
// The zero-terminated string at the cursor (not a copy); the cursor moves
// past its terminator.
char *ReadString(char **cursor);
