// Decoding of run-length-encoded TGA scan lines, shared by the simulation's
// texture reader and the front end's picture reader. Plain functions over
// caller buffers; any thread.
#pragma once

#include <cstdint>

// Decodes one scan line of `width` pixels from *cursor into dst and leaves
// *cursor after the last byte read. Each packet starts with a header byte:
// bit 7 set, a run of (header & 0x7F) + 1 copies of the one pixel that
// follows; clear, header + 1 literal pixels. Returns the bytes written
// (width x bytesPerPixel), or -1 when a packet would run past the end of the
// line (its header is tested before its pixels are read) or, with an end
// given, past `end` of the input. dst must hold width x bytesPerPixel bytes.
int32_t TgaDecodeScanLine(unsigned char *dst, unsigned short width, unsigned short bytesPerPixel,
                          unsigned char **cursor, const unsigned char *end);

// The form without an input end, for callers whose input buffer is known to
// hold the whole line. The result is that of the form above as 16 bits.
short TgaDecodeScanLine(unsigned char *dst, unsigned short width, unsigned short bytesPerPixel,
                        unsigned char **cursor);
