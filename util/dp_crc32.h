// The 32-bit checksum of data files and saved game data (CRC-32/BZIP2:
// polynomial 0x04C11DB7 taken most significant bit first, initial value and
// final exclusive-or 0xFFFFFFFF). Both deliverables carry the same code.
// The table is built once, thread-safely, on first use; any thread may call.
#pragma once

#include <cstdint>
#include <cstdio>

// The checksum of `length` bytes; 0 when length is 0 or negative.
uint32_t dp_crc32(const unsigned char *data, int length);
// The checksum of the file's bytes from its current position to its end.
uint32_t dp_fil_crc32(FILE *file);
