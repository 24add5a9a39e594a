#include "util/processor.h"

#include "host/mt7_assert.h"

#include <cstring>
#include <sys/time.h>
#include <xmmintrin.h>

namespace {

constexpr uint32_t SSE_ROUNDING_SHIFT = 13;   // MXCSR bits 13 and 14
constexpr uint32_t SSE_ROUNDING_MASK = 3u << SSE_ROUNDING_SHIFT;
constexpr uint32_t X87_ROUNDING_SHIFT = 10;
constexpr uint32_t SSE_DEFAULT = 0x1F80;      // all exceptions masked, nearest

uint16_t read_x87_control()
{
    uint16_t cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

void write_x87_control(uint16_t cw)
{
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
}

// Replaces the bits of mask in the x87 control word; returns the old word.
uint16_t replace_x87_field(int mode, uint16_t mask)
{
    uint16_t old = read_x87_control();
    write_x87_control(static_cast<uint16_t>((old & ~mask) | (mode & mask)));
    return old;
}

uint32_t upper_word(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return static_cast<uint32_t>(bits >> 32);
}

double from_upper_word(uint32_t upper)
{
    uint64_t bits = static_cast<uint64_t>(upper) << 32;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

int32_t float_bits(float f)
{
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

// Read by rsqrt; 256 entries of the top mantissa bits of 1 / sqrt.
unsigned char rsqrt_lookup[256];

extern "C" {

void InitFPU(void)
{
    __asm__ __volatile__("fninit");
    _mm_setcsr(SSE_DEFAULT);
}

int Set_Precision(int mode)
{
    replace_x87_field(mode, FPU_PRECISION_MASK);
    return 0;
}

int Set_Rounding(int mode)
{
    uint16_t old = replace_x87_field(mode, FPU_ROUNDING_MASK);
    uint32_t rounding = (static_cast<uint32_t>(mode) & FPU_ROUNDING_MASK) >> X87_ROUNDING_SHIFT;
    _mm_setcsr((_mm_getcsr() & ~SSE_ROUNDING_MASK) | (rounding << SSE_ROUNDING_SHIFT));
    return old;
}

int Set_Float_Exceptions_Mask(int mode)
{
    return replace_x87_field(mode, FPU_PRECISION_MASK);
}

uint16_t Get_FPU_Control_Word(void)
{
    return read_x87_control();
}

uint32_t Get_SSE_Control_Word(void)
{
    return _mm_getcsr();
}

void Fill_Cache_Lines(void *, int)
{
}

uint64_t Cpu_Time_Stamp(void)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

void init_rsqrt_table(void)
{
    constexpr uint32_t BASE = 0x3FE00000;   // upper word of 0.5
    constexpr uint32_t ROUND = 0x400;
    for (uint32_t i = 0; i < 256; ++i) {
        double r = 1.0 / __builtin_sqrt(from_upper_word(BASE | (i << 13)));
        rsqrt_lookup[i] = static_cast<unsigned char>(((upper_word(r) + ROUND) >> 12) & 0xFF);
    }
    rsqrt_lookup[128] = 0xFF;
}

int Mul_Div(int a, int b, int c)
{
    MT7_ASSERT(c != 0, "processor");
    int64_t q = static_cast<int64_t>(a) * b / c;
    MT7_ASSERT(q >= INT32_MIN && q <= INT32_MAX, "processor");
    return static_cast<int>(q);
}

int exp_2(int value)
{
    MT7_ASSERT(value >= 0, "processor");
    if (value == 0)
        return -1;
    return 31 - __builtin_clz(static_cast<unsigned>(value));
}

double Fmod(double x, double y)
{
    long double r = x;
    // One fprem1 step, as the game's code always did: exact whenever the
    // exponents of x and y lie less than 64 apart.
    __asm__("fprem1" : "+t"(r) : "u"(static_cast<long double>(y)));
    return static_cast<double>(r);
}

double Fmod1(double x, double y)
{
    double r = Fmod(x, y);
    return r < 0 ? r + y : r;
}

double fsign(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

namespace {

// A difference's sign bit, with a zero difference always counted as
// non-negative: the simulation runs rounding toward minus infinity, where
// x - x is -0, and the range's own ends would read as outside it (a
// callback window starting at phase 0 missed an animation started there).
int32_t difference_bits(float a, float b)
{
    const float d = a - b;
    return d == 0.0f ? 0 : float_bits(d);
}

}  // namespace

int32_t Circular_Range_Compare(float from, float to, float value)
{
    int32_t d1 = difference_bits(value, from);
    int32_t d2 = difference_bits(to, value);
    return to < from ? (d1 & d2) : (d1 | d2);
}

int Clip_Pane(PANE *pane, PANE *clip)
{
    if ((pane->right < clip->left && pane->left < clip->left) ||
        (pane->right > clip->right && pane->left > clip->right) ||
        (pane->bottom < clip->top && pane->top < clip->top) ||
        (pane->bottom > clip->bottom && pane->top > clip->bottom))
        return -1;
    if (pane->left >= clip->left && pane->top >= clip->top &&
        pane->right <= clip->right && pane->bottom <= clip->bottom)
        return 0;
    if (pane->left < clip->left)
        pane->left = clip->left;
    if (pane->top < clip->top)
        pane->top = clip->top;
    if (pane->right > clip->right)
        pane->right = clip->right;
    if (pane->bottom > clip->bottom)
        pane->bottom = clip->bottom;
    return 1;
}

#ifndef MT7_SHELL_BUILD
double rsqrt(double x)
{
    constexpr uint32_t EXPONENT_BIAS = 0xBFC;
    uint32_t h = upper_word(x);
    uint32_t upper = (((EXPONENT_BIAS - (h >> 20)) >> 1) << 20) |
                     (static_cast<uint32_t>(rsqrt_lookup[(h >> 13) & 0xFF]) << 12);
    double y = from_upper_word(upper);
    return y * 0.5 * (3.0 - x * y * y) * 1.00001;
}
#endif

}  // extern "C"
