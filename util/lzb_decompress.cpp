#include "util/lzb_decompress.h"

#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "util/byte_cursor.h"
#include "util/vesk_paths.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *const COPY_FILE = "%s/terrain/test.lzb";

// Code classes of a compressed block: the first byte k of a code.
const int LITERAL_LAST = 0x3F;
const int SHORT_FILL_LAST = 0x4F;
const int LONG_LITERAL_LAST = 0x57;
const int LONG_FILL_LAST = 0x5F;
const int LONG_MATCH_LAST = 0x7F;
const int SHORT_FILL_BIAS = 61;
const int LONG_LITERAL_BIAS = 0x4FBF;
const int LONG_FILL_BIAS = 0x57ED;
const int LONG_MATCH_MIN = 4;
const int SHORT_MATCH_BIAS = 13;

// The output of a whole decompression: matches may reach back into the
// blocks before the current one, never before `start`.
struct Output {
    uint8_t *start;
    size_t size;
    size_t at;

    bool room(size_t n) const { return n <= size - at; }
};

// The body of one compressed block, read byte by byte within its end.
struct Body {
    const uint8_t *data;
    size_t size;
    size_t at;

    bool has(size_t n) const { return n <= size - at; }
    uint8_t next() { return data[at++]; }
};

bool copy_literal(Body &body, Output &out, size_t n)
{
    if (!body.has(n) || !out.room(n))
        return false;
    memcpy(out.start + out.at, body.data + body.at, n);
    body.at += n;
    out.at += n;
    return true;
}

bool fill(Body &body, Output &out, size_t n)
{
    if (!body.has(1) || !out.room(n))
        return false;
    memset(out.start + out.at, body.next(), n);
    out.at += n;
    return true;
}

// Byte by byte: a match may overlap the bytes it writes.
bool copy_match(Output &out, size_t distance, size_t length)
{
    if (distance > out.at || !out.room(length))
        return false;
    uint8_t *to = out.start + out.at;
    for (size_t i = 0; i < length; ++i)
        to[i] = to[i - distance];
    out.at += length;
    return true;
}

bool decode_code(Body &body, Output &out)
{
    int k = body.next();
    if (k <= LITERAL_LAST)
        return copy_literal(body, out, k + 1);
    if (k <= SHORT_FILL_LAST)
        return fill(body, out, k - SHORT_FILL_BIAS);
    if (!body.has(1))
        return false;
    int d = body.next();
    if (k <= LONG_LITERAL_LAST)
        return copy_literal(body, out, (k * 256 + d) - LONG_LITERAL_BIAS);
    if (k <= LONG_FILL_LAST)
        return fill(body, out, (k * 256 + d) - LONG_FILL_BIAS);
    if (k <= LONG_MATCH_LAST) {
        if (!body.has(1))
            return false;
        return copy_match(out, (k & 0x1F) * 256 + d + 1, body.next() + LONG_MATCH_MIN);
    }
    return copy_match(out, (k & 7) * 256 + d + 1, (k >> 3) - SHORT_MATCH_BIAS);
}

// The signed 16-bit length after the kind byte; the caller holds the header.
int block_length(const uint8_t *header)
{
    int16_t length = 0;
    Byte_Cursor(header + 1, sizeof length).Read_I16(length);
    return length;
}

// Decodes one block's body of the given kind at out.at. False when the
// body is corrupt or does not fit; an unknown kind writes nothing.
bool decode_body(int kind, const uint8_t *data, size_t size, Output &out)
{
    Body body{data, size, 0};
    if (kind == LZB_STORED)
        return copy_literal(body, out, size);
    if (kind != LZB_COMPRESSED)
        return true;
    while (body.has(1)) {
        if (!decode_code(body, out))
            return false;
    }
    return true;
}

bool write_copy(const uint8_t *data, size_t size, FILE *copy)
{
    return fwrite(data, 1, size, copy) == size;
}

FILE *open_copy()
{
    char name[VESK_PATH_SIZE + 32];
    snprintf(name, sizeof name, COPY_FILE, vesk_getprefpath());
    return fopen(name, "wb");
}

long file_length(FILE *file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(file);
    return fseek(file, 0, SEEK_SET) == 0 ? length : -1;
}

// Reads every block of an open LZB file into out. -1 when the first block
// says the file is not LZB data, 0 when corrupt, else 1.
int read_blocks(FILE *in, const char *name, Output &out)
{
    long length = file_length(in);
    std::vector<uint8_t> block(LZB_MAX_BLOCK);
    for (long done = 0; done < length;) {
        if (length - done < LZB_HEADER_SIZE || fread(block.data(), 1, LZB_HEADER_SIZE, in) != LZB_HEADER_SIZE)
            break;
        if (done == 0 && block[0] == LZB_NOT_LZB)
            return -1;
        int size = block_length(block.data());
        if (size < LZB_HEADER_SIZE || size > length - done)
            break;
        size_t bodySize = size - LZB_HEADER_SIZE;
        if (fread(block.data() + LZB_HEADER_SIZE, 1, bodySize, in) != bodySize ||
            !decode_body(block[0], block.data() + LZB_HEADER_SIZE, bodySize, out))
            break;
        done += size;
        if (done == length)
            return 1;
    }
    if (length == 0)
        return 1;
    mt7_log(MT7_LOG_ERROR, "terrain data %s is corrupt or too large", name);
    return 0;
}

int lzb_route(FILE *in, const char *name, char *out, int outSize)
{
    Output output{reinterpret_cast<uint8_t *>(out), static_cast<size_t>(outSize), 0};
    int result = read_blocks(in, name, output);
    fclose(in);
    if (result <= 0)
        return 0;
    FILE *copy = open_copy();
    if (!copy) {
        mt7_log(MT7_LOG_FATAL, "could not write terrain/test.lzb");
        return 0;
    }
    write_copy(output.start, output.at, copy);
    fclose(copy);
    return static_cast<int>(output.at);
}

int gz_route(const char *name, char *out, int outSize)
{
    gzFile in = gzopen(name, "rb");
    if (!in)
        return 0;
    FILE *copy = open_copy();
    if (!copy) {
        gzclose(in);
        return 0;
    }
    unsigned limit = static_cast<unsigned>(outSize < GZ_MAX_TERRAIN ? outSize : int(GZ_MAX_TERRAIN));
    int count = gzread(in, out, limit);
    // A caller's buffer smaller than the route's limit must hold all the data.
    char more;
    bool overflow = count >= 0 && unsigned(count) == limit && limit < GZ_MAX_TERRAIN && gzread(in, &more, 1) == 1;
    if (count < 0 || overflow) {
        mt7_log(MT7_LOG_ERROR, "terrain data %s is corrupt or too large", name);
        count = 0;
    }
    write_copy(reinterpret_cast<uint8_t *>(out), count, copy);
    fclose(copy);
    gzclose(in);
    return count;
}

// "x.lz~" or "x.lzb" (after cutting its last character) becomes "x.gz".
bool make_gz_name(char *file)
{
    size_t length = strlen(file);
    if (length < 3)
        return false;
    file[length - 3] = 'g';
    file[length - 2] = 'z';
    file[length - 1] = '\0';
    return true;
}

} // namespace

int LZBDecompress(char *file, char *out, int outSize)
{
    if (!file || !out || outSize < 0 || file[0] == '\0')
        return 0;
    file[strlen(file) - 1] = '~';
    // Files on disk are lower case; the folders on the way are the
    // machine's and are kept as they are.
    char *base = strrchr(file, '/');
    strlwr(base ? base + 1 : file);
    if (FILE *in = fopen(file, "rb"))
        return lzb_route(in, file, out, outSize);
    return make_gz_name(file) ? gz_route(file, out, outSize) : 0;
}

int GZDecompress(char *file, char *out, int outSize)
{
    if (!file || !out || outSize < 0 || !make_gz_name(file))
        return 0;
    return gz_route(file, out, outSize);
}

int decode(const char *block, int available, char *out, int outSize)
{
    if (!block || !out || available < LZB_HEADER_SIZE || outSize < 0)
        return 0;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(block);
    int size = block_length(bytes);
    if (size < LZB_HEADER_SIZE || size > available)
        return 0;
    Output output{reinterpret_cast<uint8_t *>(out), static_cast<size_t>(outSize), 0};
    if (!decode_body(bytes[0], bytes + LZB_HEADER_SIZE, size - LZB_HEADER_SIZE, output))
        return 0;
    return static_cast<int>(output.at);
}
