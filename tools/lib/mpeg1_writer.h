// A small MPEG-1 video elementary-stream writer for test fixtures: every
// picture is an intra picture whose 16 by 16 macroblocks are each one flat
// colour, coded by their DC coefficients only. Enough for a decoder to show
// known colours at known places; not a general encoder. Pure functions, any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mpeg1 {

// One colour in full-range YCbCr (0..255, chroma centred on 128), the range
// the software overlay of SDL converts from.
struct Yuv {
    uint8_t y, cb, cr;
};

// Full-range conversions between RGB and YCbCr (JFIF coefficients).
Yuv RgbToYuv(uint8_t r, uint8_t g, uint8_t b);
void YuvToRgb(const Yuv &c, uint8_t *r, uint8_t *g, uint8_t *b);

// The picture-rate codes of the sequence header.
enum PictureRate : uint8_t {
    kRate23_976 = 1,
    kRate24 = 2,
    kRate25 = 3,
    kRate29_97 = 4,
    kRate30 = 5,
    kRate50 = 6,
    kRate59_94 = 7,
    kRate60 = 8,
};

struct StreamSpec {
    int width = 0;    // pixels, a multiple of 16, at most kMaxSize
    int height = 0;   // pixels, a multiple of 16, at most kMaxSize
    PictureRate rate = kRate25;
    // Zero stuffing before the sequence end code brings the stream up to
    // this many bytes: some decoders read in blocks and ignore a shorter one.
    std::size_t minimumBytes = 0;
};

// One picture: the colour of each macroblock, row by row
// ((width / 16) * (height / 16) entries).
struct Picture {
    std::vector<Yuv> macroblocks;
};

// Largest width or height written (slice numbers end at 175 rows of 16).
constexpr int kMacroblockSize = 16;
constexpr int kMaxSize = 2800;

// A picture of one colour at the stream's size.
Picture FlatPicture(const StreamSpec &spec, const Yuv &colour);

// The whole stream: sequence header, one group of pictures, the pictures and
// the sequence end code. Empty when the stream's size or a picture does not fit.
// Decoders commonly show an intra picture only when the next one begins, so
// a caller that needs its last picture seen adds one more after it.
std::vector<uint8_t> WriteStream(const StreamSpec &spec, const std::vector<Picture> &pictures);

}  // namespace mpeg1
