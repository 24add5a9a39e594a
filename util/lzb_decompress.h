// Decompressors of the terrain's height data: the block format LZB (a data
// file "x.lzb" is stored compressed as "x.lz~") and gzip ("x.gz"). Both
// decompress into the caller's buffer and leave a copy of the result in
// "terrain/test.lzb" under the preference directory. Every read is checked
// against the file and every write against the buffer: corrupt data gives 0.
// Any thread, though the copy file is shared.
#pragma once

enum {
    LZB_HEADER_SIZE = 3,           // kind byte, signed 16-bit block length
    LZB_MAX_BLOCK = 65535,         // the read buffer of one block
    GZ_MAX_TERRAIN = 3000000,      // the gzip route reads at most this much
};

enum { LZB_STORED = 0, LZB_COMPRESSED = 1, LZB_NOT_LZB = 0x80 };

// Decompresses the compressed form of the terrain data file `file` into out
// (outSize bytes) and returns the bytes written; 0 when there is no
// compressed form, it cannot be read, it is corrupt, or it does not fit.
// `file` is changed in place: its last character becomes "~" and its file
// name (not the folders before it) is lower-cased; failing that file, the
// gzip form ("x.gz") is tried.
int LZBDecompress(char *file, char *out, int outSize);
// The gzip route alone, on `file` with its last character removed and the
// two before it made "gz" ("x.lzb" becomes "x.gz"). Bytes read, 0 on failure.
int GZDecompress(char *file, char *out, int outSize);
// Decodes one block (header included, `available` bytes at block) into out
// and returns the bytes written: 0 for a kind other than stored or
// compressed, and for a block that is cut short, corrupt or does not fit.
int decode(const char *block, int available, char *out, int outSize);
