/*
 * Encodes pictures as an MPEG-1 video stream of intra pictures, each decodable without the others.
 * WriteStream checks the whole input, then sends the headers, the pictures and the end code
 * through one BitWriter, which holds the finished bytes and the pending bits. A picture is cut
 * into one slice per row of macroblocks. Flat macroblocks are written by their DC terms alone;
 * pixel macroblocks go through colour conversion, transform, quantiser and run and level codes.
 * The order and width of the fields are fixed by the format, so one wrong length garbles what
 * follows it.
 */
#include "tools/lib/mpeg1_writer.h"

#include <algorithm>
#include <cmath>

namespace mpeg1 {

namespace {

// Start codes (the byte after 00 00 01).
const uint8_t kPictureStart = 0x00;
const uint8_t kFirstSliceStart = 0x01;
const uint8_t kSequenceHeader = 0xB3;
const uint8_t kSequenceEnd = 0xB7;
const uint8_t kGroupStart = 0xB8;

const unsigned kSquarePixels = 1;        // pel aspect ratio code
const unsigned kVariableBitRate = 0x3FFFF;
const unsigned kVbvBufferSize = 20;      // units of 16 kbit
const unsigned kVbvDelayUnknown = 0xFFFF;
const unsigned kIntraPicture = 1;
const unsigned kSliceQuantiser = 8;      // any of 1..31; DC-only blocks ignore it
const int kBlockSize = 8;
const int kCoefficients = kBlockSize * kBlockSize;
const int kLargestLevel = 255;           // an escaped level's range
const unsigned kTemporalReferenceMask = 0x3FF;
const int kBlocksPerMacroblock = 6;      // four luminance, Cb, Cr
const int kDcPredictorReset = 128;       // 1024 in coefficient units of 8

// `bits` is right-aligned and `length` supplies the leading zeros: {0x5, 3} is 101 and {0x1, 6} is
// 000001.
struct Code {
    unsigned bits;
    int length;
};

// dct_dc_size_luminance and dct_dc_size_chrominance, by size 0..8.
const Code kLumaDcSize[9] = {{0x4, 3}, {0x0, 2}, {0x1, 2}, {0x5, 3}, {0x6, 3},
                             {0xE, 4}, {0x1E, 5}, {0x3E, 6}, {0x7E, 7}};
const Code kChromaDcSize[9] = {{0x0, 2}, {0x1, 2}, {0x2, 2}, {0x6, 3}, {0xE, 4},
                               {0x1E, 5}, {0x3E, 6}, {0x7E, 7}, {0xFE, 8}};
const Code kAddressIncrementOne = {0x1, 1};
const Code kIntraMacroblock = {0x1, 1};
const Code kEndOfBlock = {0x2, 2};
const Code kEscape = {0x1, 6};

// The commonest run and level pairs of dct_coeff_next, each followed by the
// level's sign bit; every other pair is escaped.
struct ShortCode {
    int run, level;
    Code code;
};
const ShortCode kShortCodes[] = {
    {0, 1, {0x3, 2}},   // 11s
    {1, 1, {0x3, 3}},   // 011s
    {0, 2, {0x4, 4}},   // 0100s
    {2, 1, {0x5, 4}},   // 0101s
};

// The default intra quantiser matrix, in natural (row by row) order.
const int kIntraMatrix[kCoefficients] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// The zigzag scan: the natural index of each coefficient in coded order.
const int kZigzag[kCoefficients] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Gathers bits into bytes, most significant bit first. Between calls `m_used` stays within 0 to 7,
// because PutBit flushes a byte as soon as it is full.
class BitWriter {
public:
    void Put(unsigned value, int length)
    {
        // Bits of `value` above `length` are dropped silently, so the caller has to keep the value
        // within its field.
        for (int i = length - 1; i >= 0; --i)
            PutBit((value >> i) & 1u);
    }
    void Put(const Code &c) { Put(c.bits, c.length); }
    void PutBit(unsigned bit)
    {
        m_current = static_cast<uint8_t>((m_current << 1) | bit);
        if (++m_used == 8)
            Flush();
    }
    // Zero bits up to the next byte boundary.
    void Align()
    {
        while (m_used != 0)
            PutBit(0);
    }
    void StartCode(uint8_t code)
    {
        // A start code has to begin on a byte boundary, so a partly filled byte is padded with
        // zeros first.
        Align();
        Put(0x000001, 24);
        Put(code, 8);
    }
    void Stuff(std::size_t bytes)
    {
        // The zeros go straight into the byte vector, past the pending byte, so that byte has to
        // be completed first or it would land behind them.
        Align();
        m_bytes.insert(m_bytes.end(), bytes, 0);
    }
    // Pending bits are not counted; align first to get the true length.
    std::size_t Bytes() const { return m_bytes.size(); }
    std::vector<uint8_t> Take()
    {
        // Completes the last byte, then gives the buffer away, so this is the last call on a
        // writer.
        Align();
        return std::move(m_bytes);
    }

private:
    void Flush()
    {
        m_bytes.push_back(m_current);
        m_current = 0;
        m_used = 0;
    }
    std::vector<uint8_t> m_bytes;
    uint8_t m_current = 0;
    int m_used = 0;
};

uint8_t Clamp(double v)
{
    // Rounds first and limits afterwards. Pure red has a Cr of 255.5, which rounds to 256 and must
    // come down to 255 to fit the byte.
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::floor(v + 0.5))));
}

int SizeOf(int magnitude)
{
    // Counts the bits the magnitude needs: 0 gives 0, 5 gives 3 and 255 gives 8.
    int size = 0;
    while (magnitude > 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// dct_dc_size and dct_dc_differential of one intra block.
void PutDc(BitWriter &w, const Code *sizes, int difference)
{
    // The size tables end at 8, so the difference must lie within -255 to 255. The callers ensure
    // it by subtracting two values that are each 0 to 255.
    const int size = SizeOf(difference < 0 ? -difference : difference);
    w.Put(sizes[size]);
    if (size == 0)
        return;
    // A negative difference is shifted so that its top bit is 0, which is how the decoder tells
    // the sign. With size 3, 5 is sent as 101 and -5 as -5 + 7 = 2, or 010.
    const int coded = difference > 0 ? difference : difference + (1 << size) - 1;
    w.Put(static_cast<unsigned>(coded), size);
}

bool SpecFits(const StreamSpec &spec)
{
    // Sizes must be whole macroblocks, since the counts below divide without a remainder and no
    // code writes a partial one.
    return spec.width > 0 && spec.height > 0 && spec.width % kMacroblockSize == 0 &&
           spec.height % kMacroblockSize == 0 && spec.width <= kMaxSize && spec.height <= kMaxSize &&
           spec.rate >= kRate23_976 && spec.rate <= kRate60;
}

size_t MacroblockCount(const StreamSpec &spec)
{
    return static_cast<size_t>(spec.width / kMacroblockSize) * static_cast<size_t>(spec.height / kMacroblockSize);
}

size_t PixelBytes(const StreamSpec &spec)
{
    return static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 3;
}

void PutSequenceHeader(BitWriter &w, const StreamSpec &spec)
{
    w.StartCode(kSequenceHeader);
    w.Put(static_cast<unsigned>(spec.width), 12);
    w.Put(static_cast<unsigned>(spec.height), 12);
    w.Put(kSquarePixels, 4);
    w.Put(spec.rate, 4);
    w.Put(kVariableBitRate, 18);
    w.PutBit(1);  // marker
    w.Put(kVbvBufferSize, 10);
    w.PutBit(0);  // constrained parameters
    // A zero bit tells the decoder to use its default matrix. kIntraMatrix has to stay equal to
    // that default, or PutBlock would quantise with other weights than the decoder multiplies by.
    w.PutBit(0);  // default intra quantiser matrix
    w.PutBit(0);  // default non-intra quantiser matrix
}

void PutGroupHeader(BitWriter &w)
{
    w.StartCode(kGroupStart);
    w.PutBit(0);      // drop frame
    // The time code stays at zero because this one group, at the start of the stream, holds all
    // the pictures.
    w.Put(0, 5);      // hours
    w.Put(0, 6);      // minutes
    w.PutBit(1);      // marker
    w.Put(0, 6);      // seconds
    w.Put(0, 6);      // pictures
    w.PutBit(1);      // closed: intra pictures only
    w.PutBit(0);      // broken link
}

void PutPictureHeader(BitWriter &w, size_t index)
{
    w.StartCode(kPictureStart);
    // The field has ten bits, so the number wraps: picture 1024 is written as 0 again.
    w.Put(static_cast<unsigned>(index) & kTemporalReferenceMask, 10);
    w.Put(kIntraPicture, 3);
    w.Put(kVbvDelayUnknown, 16);
    w.PutBit(0);  // no extra information
}

// One intra macroblock of a flat colour; the predictors carry across the
// slice as the decoder keeps them.
void PutMacroblock(BitWriter &w, const Yuv &c, int predictor[3])
{
    w.Put(kAddressIncrementOne);
    w.Put(kIntraMacroblock);
    for (int block = 0; block < kBlocksPerMacroblock; ++block) {
        // Blocks 0 to 3 are component 0, block 4 is 1 and block 5 is 2. The four luminance blocks
        // share a predictor, so in a flat macroblock only the first of them can have a difference
        // other than zero.
        const int component = block < 4 ? 0 : block - 3;
        const int level = component == 0 ? c.y : component == 1 ? c.cb : c.cr;
        PutDc(w, component == 0 ? kLumaDcSize : kChromaDcSize, level - predictor[component]);
        predictor[component] = level;
        w.Put(kEndOfBlock);
    }
}

// The two-dimensional DCT of one block of samples, with the scaling whose
// DC term is eight times the block's mean (the decoder's inverse).
struct DctBasis {
    DctBasis()
    {
        // Each row is half a cosine, the row for u = 0 scaled by a further sqrt(0.5). Over both
        // passes a flat block of 100 comes to 64 * 100 / 8 = 800, eight times its mean.
        for (int u = 0; u < kBlockSize; ++u)
            for (int x = 0; x < kBlockSize; ++x)
                m[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * u * M_PI / 16.0) / 2.0;
    }
    double m[kBlockSize][kBlockSize];
};

void ForwardDct(const double samples[kCoefficients], double out[kCoefficients])
{
    // Computed on the first call and shared by the later ones.
    static const DctBasis kBasis;
    const auto &basis = kBasis.m;
    double rows[kCoefficients];
    // The transform splits into two passes, rows first and then columns over their result, which
    // takes 2 x 512 multiplications instead of 4096.
    for (int y = 0; y < kBlockSize; ++y)
        for (int u = 0; u < kBlockSize; ++u) {
            double sum = 0;
            for (int x = 0; x < kBlockSize; ++x)
                sum += basis[u][x] * samples[y * kBlockSize + x];
            rows[y * kBlockSize + u] = sum;
        }
    for (int v = 0; v < kBlockSize; ++v)
        for (int u = 0; u < kBlockSize; ++u) {
            double sum = 0;
            for (int y = 0; y < kBlockSize; ++y)
                sum += basis[v][y] * rows[y * kBlockSize + u];
            out[v * kBlockSize + u] = sum;
        }
}

// One coefficient's run of zeros before it and its level.
void PutCoefficient(BitWriter &w, int run, int level)
{
    // The short codes are matched by magnitude, with the sign sent as a bit of its own; an escaped
    // level carries its sign itself. `level` must not be 0, as zeros are counted in `run`.
    const int magnitude = level < 0 ? -level : level;
    for (const ShortCode &c : kShortCodes)
        if (c.run == run && c.level == magnitude) {
            w.Put(c.code);
            w.PutBit(level < 0 ? 1u : 0u);
            return;
        }
    w.Put(kEscape);
    // At most 62 zeros can come before a level among the 63 AC terms, so six bits are enough.
    w.Put(static_cast<unsigned>(run), 6);
    // One byte carries -127 to 127. A first byte of 00 or 80 announces a second one, so 200 is
    // sent as 00 C8 and -200 as 80 38.
    if (magnitude < 128) {
        w.Put(static_cast<unsigned>(level) & 0xFFu, 8);
    } else {
        w.Put(level < 0 ? 0x80u : 0x00u, 8);
        w.Put(static_cast<unsigned>(level) & 0xFFu, 8);
    }
}

// One intra block of samples: its DC difference and quantised AC terms.
void PutBlock(BitWriter &w, const double samples[kCoefficients], const Code *sizes, int &predictor)
{
    double coefficients[kCoefficients];
    ForwardDct(samples, coefficients);
    // Dividing by 8 gives the block's mean, the unit the predictors are kept in. The limits keep
    // rounding errors from pushing the difference past the size tables.
    const int dc = std::min(255, std::max(0, static_cast<int>(std::lround(coefficients[0] / 8.0))));
    PutDc(w, sizes, dc - predictor);
    predictor = dc;
    int run = 0;
    for (int i = 1; i < kCoefficients; ++i) {
        const int at = kZigzag[i];
        // The decoder rebuilds level * quantiser * weight / 8.
        const double exact = 8.0 * coefficients[at] / (kSliceQuantiser * kIntraMatrix[at]);
        // A coefficient of 50 with weight 16 gives 8 * 50 / (8 * 16) = 3.125, so level 3. The
        // limit is the largest level an escape can hold.
        const int level = std::min(kLargestLevel, std::max(-kLargestLevel, static_cast<int>(std::lround(exact))));
        if (level == 0) {
            ++run;
            continue;
        }
        PutCoefficient(w, run, level);
        run = 0;
    }
    // Zeros after the last level are not written: the `run` left over from the loop is dropped,
    // and this code stands for them.
    w.Put(kEndOfBlock);
}

// One intra macroblock of pixels: four luminance blocks, then the two
// colour-difference blocks sampled at half the resolution.
void PutPixelMacroblock(BitWriter &w, const StreamSpec &spec, const std::vector<uint8_t> &rgb, int column,
                        int row, int predictor[3])
{
    // `cb` and `cr` start at zero because four pixels add a quarter each to an entry; an entry of
    // `y` is assigned exactly once.
    double y[4][kCoefficients], cb[kCoefficients] = {}, cr[kCoefficients] = {};
    for (int py = 0; py < kMacroblockSize; ++py)
        for (int px = 0; px < kMacroblockSize; ++px) {
            const size_t at = (static_cast<size_t>(row * kMacroblockSize + py) * static_cast<size_t>(spec.width) +
                               static_cast<size_t>(column * kMacroblockSize + px)) * 3;
            const double r = rgb[at], g = rgb[at + 1], b = rgb[at + 2];
            // The pixel at px 9, py 3 falls in block 1 at entry 3 * 8 + 1 = 25, and in entry 1 * 8
            // + 4 = 12 of the colour-difference blocks.
            const int block = (py / kBlockSize) * 2 + px / kBlockSize;
            y[block][(py % kBlockSize) * kBlockSize + px % kBlockSize] = 0.299 * r + 0.587 * g + 0.114 * b;
            const int half = (py / 2) * kBlockSize + px / 2;
            cb[half] += (128 - 0.168736 * r - 0.331264 * g + 0.5 * b) / 4.0;
            cr[half] += (128 + 0.5 * r - 0.418688 * g - 0.081312 * b) / 4.0;
        }
    w.Put(kAddressIncrementOne);
    w.Put(kIntraMacroblock);
    for (int block = 0; block < 4; ++block)
        PutBlock(w, y[block], kLumaDcSize, predictor[0]);
    PutBlock(w, cb, kChromaDcSize, predictor[1]);
    PutBlock(w, cr, kChromaDcSize, predictor[2]);
}

void PutPicture(BitWriter &w, const StreamSpec &spec, const Picture &picture, size_t index)
{
    PutPictureHeader(w, index);
    const int columns = spec.width / kMacroblockSize, rows = spec.height / kMacroblockSize;
    for (int row = 0; row < rows; ++row) {
        // The start code carries the slice's row, counted from 1.
        w.StartCode(static_cast<uint8_t>(kFirstSliceStart + row));
        w.Put(kSliceQuantiser, 5);
        w.PutBit(0);  // no extra slice information
        // Set anew for each row because the decoder resets its predictors at a slice start. Values
        // carried over from the row above would shift the colours of the whole slice.
        int predictor[3] = {kDcPredictorReset, kDcPredictorReset, kDcPredictorReset};
        for (int column = 0; column < columns; ++column) {
            // Pixels win if a picture holds both forms. WriteStream makes the same choice when it
            // checks sizes, so the index into `macroblocks` stays in range.
            if (!picture.rgb.empty())
                PutPixelMacroblock(w, spec, picture.rgb, column, row, predictor);
            else
                PutMacroblock(w, picture.macroblocks[static_cast<size_t>(row * columns + column)], predictor);
        }
    }
}

}  // namespace

Yuv RgbToYuv(uint8_t r, uint8_t g, uint8_t b)
{
    return {Clamp(0.299 * r + 0.587 * g + 0.114 * b), Clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            Clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

void YuvToRgb(const Yuv &c, uint8_t *r, uint8_t *g, uint8_t *b)
{
    // Both are centred on 128, so a grey has zero in each and comes out with r, g and b equal to
    // y.
    const double cb = c.cb - 128.0, cr = c.cr - 128.0;
    *r = Clamp(c.y + 1.402 * cr);
    *g = Clamp(c.y - 0.344136 * cb - 0.714136 * cr);
    *b = Clamp(c.y + 1.772 * cb);
}

Picture FlatPicture(const StreamSpec &spec, const Yuv &colour)
{
    Picture p;
    // A refused spec leaves the picture empty, and WriteStream then returns no stream for it.
    if (SpecFits(spec))
        p.macroblocks.assign(MacroblockCount(spec), colour);
    return p;
}

Picture PixelPicture(const StreamSpec &spec, std::vector<uint8_t> rgb)
{
    Picture p;
    // Pixels of the wrong length are dropped, not cut or padded; the empty picture makes
    // WriteStream return nothing.
    if (SpecFits(spec) && rgb.size() == PixelBytes(spec))
        p.rgb = std::move(rgb);
    return p;
}

std::vector<uint8_t> WriteStream(const StreamSpec &spec, const std::vector<Picture> &pictures)
{
    if (!SpecFits(spec) || pictures.empty())
        return {};
    // Sizes are checked for all pictures before anything is written, so one bad picture gives an
    // empty result and never half a stream.
    for (const Picture &p : pictures)
        if (p.rgb.empty() ? p.macroblocks.size() != MacroblockCount(spec) : p.rgb.size() != PixelBytes(spec))
            return {};
    BitWriter w;
    PutSequenceHeader(w, spec);
    PutGroupHeader(w);
    for (size_t i = 0; i < pictures.size(); ++i)
        PutPicture(w, spec, pictures[i], i);
    const std::size_t endCodeBytes = 4;
    // Adds no bytes but aligns, so that Bytes() below counts the last bits of the last picture.
    w.Stuff(0);
    // With 1000 bytes written and a minimum of 5000, 3996 zeros are added and the end code makes
    // it 5000. The test comes before the subtraction, which would wrap for a stream already long
    // enough; such a stream gets no stuffing.
    if (w.Bytes() + endCodeBytes < spec.minimumBytes)
        w.Stuff(spec.minimumBytes - endCodeBytes - w.Bytes());
    w.StartCode(kSequenceEnd);
    return w.Take();
}

}  // namespace mpeg1
