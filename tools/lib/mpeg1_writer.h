// A small MPEG-1 video elementary-stream writer: every picture is an intra
// picture. A picture is either flat-coloured 16 by 16 macroblocks, coded by
// their DC coefficients only (test fixtures: known colours at known places),
// or full pixels, coded by each 8 by 8 block's quantised DCT coefficients
// (our rendered movies). No motion prediction: not a general encoder. Pure
// functions, any thread.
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
// ((width / 16) * (height / 16) entries); or, when `rgb` holds the stream's
// width * height * 3 bytes (rows top down, red, green, blue), its pixels.
struct Picture {
    std::vector<Yuv> macroblocks;
    std::vector<uint8_t> rgb;
};

// Largest width or height written (slice numbers end at 175 rows of 16).
constexpr int kMacroblockSize = 16;
constexpr int kMaxSize = 2800;

// A picture of one colour at the stream's size.
Picture FlatPicture(const StreamSpec &spec, const Yuv &colour);
// A picture of full pixels (see Picture::rgb); empty when they do not fit.
Picture PixelPicture(const StreamSpec &spec, std::vector<uint8_t> rgb);

// The whole stream: sequence header, one group of pictures, the pictures and
// the sequence end code. Empty when the stream's size or a picture does not fit.
// Decoders commonly show an intra picture only when the next one begins, so
// a caller that needs its last picture seen adds one more after it.
std::vector<uint8_t> WriteStream(const StreamSpec &spec, const std::vector<Picture> &pictures);

}  // namespace mpeg1
