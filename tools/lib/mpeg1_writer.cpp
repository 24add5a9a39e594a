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
const unsigned kTemporalReferenceMask = 0x3FF;
const int kBlocksPerMacroblock = 6;      // four luminance, Cb, Cr
const int kDcPredictorReset = 128;       // 1024 in coefficient units of 8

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

class BitWriter {
public:
    void Put(unsigned value, int length)
    {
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
        Align();
        Put(0x000001, 24);
        Put(code, 8);
    }
    void Stuff(std::size_t bytes)
    {
        Align();
        m_bytes.insert(m_bytes.end(), bytes, 0);
    }
    std::size_t Bytes() const { return m_bytes.size(); }
    std::vector<uint8_t> Take()
    {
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
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::floor(v + 0.5))));
}

int SizeOf(int magnitude)
{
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
    const int size = SizeOf(difference < 0 ? -difference : difference);
    w.Put(sizes[size]);
    if (size == 0)
        return;
    const int coded = difference > 0 ? difference : difference + (1 << size) - 1;
    w.Put(static_cast<unsigned>(coded), size);
}

bool SpecFits(const StreamSpec &spec)
{
    return spec.width > 0 && spec.height > 0 && spec.width % kMacroblockSize == 0 &&
           spec.height % kMacroblockSize == 0 && spec.width <= kMaxSize && spec.height <= kMaxSize &&
           spec.rate >= kRate23_976 && spec.rate <= kRate60;
}

size_t MacroblockCount(const StreamSpec &spec)
{
    return static_cast<size_t>(spec.width / kMacroblockSize) * static_cast<size_t>(spec.height / kMacroblockSize);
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
    w.PutBit(0);  // default intra quantiser matrix
    w.PutBit(0);  // default non-intra quantiser matrix
}

void PutGroupHeader(BitWriter &w)
{
    w.StartCode(kGroupStart);
    w.PutBit(0);      // drop frame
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
        const int component = block < 4 ? 0 : block - 3;
        const int level = component == 0 ? c.y : component == 1 ? c.cb : c.cr;
        PutDc(w, component == 0 ? kLumaDcSize : kChromaDcSize, level - predictor[component]);
        predictor[component] = level;
        w.Put(kEndOfBlock);
    }
}

void PutPicture(BitWriter &w, const StreamSpec &spec, const Picture &picture, size_t index)
{
    PutPictureHeader(w, index);
    const int columns = spec.width / kMacroblockSize, rows = spec.height / kMacroblockSize;
    for (int row = 0; row < rows; ++row) {
        w.StartCode(static_cast<uint8_t>(kFirstSliceStart + row));
        w.Put(kSliceQuantiser, 5);
        w.PutBit(0);  // no extra slice information
        int predictor[3] = {kDcPredictorReset, kDcPredictorReset, kDcPredictorReset};
        for (int column = 0; column < columns; ++column)
            PutMacroblock(w, picture.macroblocks[static_cast<size_t>(row * columns + column)], predictor);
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
    const double cb = c.cb - 128.0, cr = c.cr - 128.0;
    *r = Clamp(c.y + 1.402 * cr);
    *g = Clamp(c.y - 0.344136 * cb - 0.714136 * cr);
    *b = Clamp(c.y + 1.772 * cb);
}

Picture FlatPicture(const StreamSpec &spec, const Yuv &colour)
{
    Picture p;
    if (SpecFits(spec))
        p.macroblocks.assign(MacroblockCount(spec), colour);
    return p;
}

std::vector<uint8_t> WriteStream(const StreamSpec &spec, const std::vector<Picture> &pictures)
{
    if (!SpecFits(spec) || pictures.empty())
        return {};
    for (const Picture &p : pictures)
        if (p.macroblocks.size() != MacroblockCount(spec))
            return {};
    BitWriter w;
    PutSequenceHeader(w, spec);
    PutGroupHeader(w);
    for (size_t i = 0; i < pictures.size(); ++i)
        PutPicture(w, spec, pictures[i], i);
    const std::size_t endCodeBytes = 4;
    w.Stuff(0);
    if (w.Bytes() + endCodeBytes < spec.minimumBytes)
        w.Stuff(spec.minimumBytes - endCodeBytes - w.Bytes());
    w.StartCode(kSequenceEnd);
    return w.Take();
}

}  // namespace mpeg1
