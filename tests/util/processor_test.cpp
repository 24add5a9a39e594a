/*
 * Checks low-level numeric helpers: floating-point control words, reciprocal square root, integer
 * and remainder functions, pane clipping and shift-register random numbers. The rounding mode and
 * RND are state that outlives a test, so Fpu_Test calls InitFPU after each of its tests, and the
 * random tests load RND before drawing. A test outside that fixture must put back the mode it
 * changes.
 */
#include "util/processor.h"
#include "util/random.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Restores both control words whatever a test leaves behind.
class Fpu_Test : public ::testing::Test {
protected:
    void TearDown() override { InitFPU(); }
};

// Adds 1.5 * 2^52 and takes the low 32 bits: the conversion the renderer
// uses, rounded by the SSE unit's current mode.
int32_t magic_convert(double value)
{
    // At this size neighbouring doubles are 1 apart, so the addition itself rounds to an integer,
    // and the extra half of 2^52 lets negative values borrow without changing the exponent. 2.7
    // gives low bits 3 under round-to-nearest and 2 under rounding down.
    volatile double sum = value + 6755399441055744.0;
    double d = sum;
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return static_cast<int32_t>(bits & 0xFFFFFFFFu);
}

// frndint obeys the x87 control word alone, so this and magic_convert watch the two units
// separately.
long double x87_rint(long double value)
{
    __asm__("frndint" : "+t"(value));
    return value;
}

}  // namespace

TEST_F(Fpu_Test, InitResetsBothUnits)
{
    Set_Rounding(FPU_ROUND_ZERO);
    InitFPU();
    EXPECT_EQ(Get_FPU_Control_Word(), 0x37F);
    // The mask drops the low six bits, the SSE exception flags, which earlier arithmetic may have
    // left set.
    EXPECT_EQ(Get_SSE_Control_Word() & 0xFFC0u, 0x1F80u);
}

TEST_F(Fpu_Test, RoundingSetsX87AndSse)
{
    struct Case {
        int mode;
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {0x700, 2.7, 2},   {0x700, -2.2, -3}, {FPU_ROUND_NEAREST, 2.5, 2},
        {FPU_ROUND_UP, 2.1, 3}, {FPU_ROUND_ZERO, 2.7, 2},
    };
    for (const Case &c : cases) {
        InitFPU();
        Set_Rounding(c.mode);
        EXPECT_EQ(Get_FPU_Control_Word() & FPU_ROUNDING_MASK, static_cast<unsigned>(c.mode & FPU_ROUNDING_MASK));
        // Both units encode the mode in two bits with the same values, at bit 10 in the x87 word
        // and bit 13 in the SSE one. 0x700 reads as 1, rounding down, in each.
        EXPECT_EQ((Get_SSE_Control_Word() >> 13) & 3u, static_cast<unsigned>((c.mode & FPU_ROUNDING_MASK) >> 10));
        EXPECT_EQ(magic_convert(c.value), c.expected) << "mode " << c.mode << " value " << c.value;
        EXPECT_EQ(static_cast<int32_t>(x87_rint(c.value)), c.expected) << "x87, mode " << c.mode;
    }
}

TEST_F(Fpu_Test, RoundingReturnsPreviousWordForRestore)
{
    uint16_t before = Get_FPU_Control_Word();
    int old = Set_Rounding(0x700);
    EXPECT_EQ(old, before);
    Set_Rounding(old);
    EXPECT_EQ(Get_FPU_Control_Word(), before);
    EXPECT_EQ(magic_convert(2.7), 3);
}

TEST_F(Fpu_Test, PrecisionTouchesOnlyItsField)
{
    // Counts on entering with 0x37F, the word InitFPU leaves behind. The result 0 is not the
    // previous word, unlike what Set_Rounding returns.
    EXPECT_EQ(Set_Precision(0x0000), 0);
    EXPECT_EQ(Get_FPU_Control_Word(), 0x37F & ~FPU_PRECISION_MASK);
    // Returns the previous word and writes the precision field alone: 0x200 is stored, the
    // rounding bits 0x0C00 are ignored, and 0x07F becomes 0x27F.
    int old = Set_Float_Exceptions_Mask(0x0200 | 0x0C00);
    EXPECT_EQ(old, 0x37F & ~FPU_PRECISION_MASK);
    EXPECT_EQ(Get_FPU_Control_Word(), (0x37F & ~FPU_PRECISION_MASK) | 0x200);
}

TEST(Processor, Rsqrt)
{
    init_rsqrt_table();
    EXPECT_NEAR(rsqrt(1.0), 1.0, 0.00002);
    EXPECT_NEAR(rsqrt(4.0), 0.5, 0.00001);
    // Multiplying by the true root makes the error relative; at 1e6 the result is near 0.001,
    // where a fixed difference of 0.0002 would be a loose test.
    for (double x : {0.001, 0.3, 2.0, 3.0, 17.5, 1e6, 12345.678})
        EXPECT_NEAR(rsqrt(x) * std::sqrt(x), 1.0, 0.0002) << x;
}

TEST(Processor, IntegerHelpers)
{
    // The product 10^10 overflows 32 bits, so it must be held wider before the division.
    EXPECT_EQ(Mul_Div(100000, 100000, 1000), 10000000);
    EXPECT_EQ(Mul_Div(-7, 3, 2), -10);
    EXPECT_EQ(exp_2(1), 0);
    EXPECT_EQ(exp_2(1024), 10);
    // Zero has no highest set bit and answers -1; the other inputs give that bit's index, so
    // 0x7FFFFFFF rounds down to 30.
    EXPECT_EQ(exp_2(0), -1);
    EXPECT_EQ(exp_2(0x7FFFFFFF), 30);
}

TEST(Processor, Remainders)
{
    // 5 / 3 is nearest to 2, and 5 - 2 * 3 is -1; Fmod1 takes the lower quotient, 1, and leaves 2.
    EXPECT_EQ(Fmod(5.0, 3.0), -1.0);
    EXPECT_EQ(Fmod1(5.0, 3.0), 2.0);
    EXPECT_EQ(Fmod(4.5, 3.0), -1.5);
    EXPECT_EQ(Fmod(7.5, 3.0), 1.5);   // ties go to the even quotient
    EXPECT_EQ(Fmod1(-1.0, 360.0), 359.0);
    EXPECT_EQ(fsign(0.0), 1.0);
    EXPECT_EQ(fsign(-0.0), 1.0);
    EXPECT_EQ(fsign(NAN), 1.0);
    EXPECT_EQ(fsign(-1e-30), -1.0);
}

TEST(Processor, CircularRange)
{
    // A start above the end means the range wraps: 350 to 10 holds 5 but not 180. Zero or more
    // means inside.
    EXPECT_GE(Circular_Range_Compare(350, 10, 5), 0);
    EXPECT_LT(Circular_Range_Compare(350, 10, 180), 0);
    EXPECT_GE(Circular_Range_Compare(10, 20, 15), 0);
    EXPECT_LT(Circular_Range_Compare(10, 20, 25), 0);
    EXPECT_LT(Circular_Range_Compare(10, 20, 5), 0);
}

// The simulation rounds toward minus infinity, where 0 - 0 is -0: the
// ends of a range are still inside it (an animation's callback window that
// starts at phase 0 takes the animation's first position).
TEST(Processor, CircularRangeHoldsItsEndsUnderTheSimulationsRounding)
{
    const int saved = Set_Rounding(0x700);
    struct Case {
        float from, to, value;
        bool inside;
    } const cases[] = {
        {0.0f, 0.2f, 0.0f, true},   {0.0f, 0.2f, 0.2f, true},    {0.1f, 0.99f, 0.1f, true},
        {0.9f, 0.1f, 0.9f, true},   {0.9f, 0.1f, 0.1f, true},    {0.9f, 0.1f, 0.0f, true},
        {0.0f, 0.2f, -0.01f, false}, {0.0f, 0.2f, 0.21f, false}, {0.9f, 0.1f, 0.5f, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Circular_Range_Compare(c.from, c.to, c.value) >= 0, c.inside)
            << c.from << ".." << c.to << " at " << c.value;
    // No fixture resets the mode here, so the checks above must stay non-fatal: a failed ASSERT
    // would return with the mode still changed.
    Set_Rounding(saved);
}

TEST(Processor, ClipPane)
{
    struct Case {
        PANE pane;
        int result;
        PANE after;
    };
    const PANE clip = {10, 10, 49, 49};
    // Bounds are inclusive: a pane ending at x 9 misses a clip starting at 10. Result 1 is a
    // trimmed pane, 0 one already inside, and -1 no overlap, with the pane left as it was.
    const Case cases[] = {
        {{0, 0, 99, 99}, 1, {10, 10, 49, 49}},
        {{60, 60, 70, 70}, -1, {60, 60, 70, 70}},
        {{20, 20, 30, 30}, 0, {20, 20, 30, 30}},
        {{10, 10, 49, 49}, 0, {10, 10, 49, 49}},
        {{40, 0, 60, 20}, 1, {40, 10, 49, 20}},
        {{0, 20, 9, 30}, -1, {0, 20, 9, 30}},
    };
    for (const Case &c : cases) {
        PANE pane = c.pane;
        PANE cl = clip;
        EXPECT_EQ(Clip_Pane(&pane, &cl), c.result);
        EXPECT_EQ(memcmp(&pane, &c.after, sizeof pane), 0);
    }
}

TEST(Processor, TimeStampGrows)
{
    uint64_t a = Cpu_Time_Stamp();
    uint64_t b = Cpu_Time_Stamp();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0u);
}

TEST(Random, SequenceIsReproducibleFromLoadState)
{
    RND = RND_INITIAL_STATE;
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(Random());
    RND = RND_INITIAL_STATE;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Random(), first[i]);

    // One value is sixteen register steps.
    uint32_t state = RND_INITIAL_STATE;
    for (int i = 0; i < 16; ++i)
        state = (state << 1) | (((state >> 30) ^ (state >> 29)) & 1u);
    // Sixteen shifts replace the low half completely, so the value is the sixteen newest bits read
    // as signed.
    EXPECT_EQ(first[0], static_cast<int16_t>(state & 0xFFFF));
}

TEST(Random, Ranges)
{
    RND = RND_INITIAL_STATE;
    for (int i = 0; i < 2000; ++i) {
        int r = Random();
        int u = UnsignedRandom();
        float a = RandomAngle();
        float p = PosRandomAngle();
        EXPECT_TRUE(r >= -32768 && r <= 32767) << r;
        EXPECT_TRUE(u >= 0 && u <= 32767) << u;
        EXPECT_TRUE(a >= -3.1418f && a <= 3.14159265f) << a;
        EXPECT_TRUE(p >= 0.0f && p <= 6.2831853f) << p;
    }
}

TEST(Random, VectorTakesThreeSuccessiveValues)
{
    RND = RND_INITIAL_STATE;
    int a = Random(), b = Random(), c = Random();
    RND = RND_INITIAL_STATE;
    Vector_3D_Class v = RandomVector3D();
    EXPECT_EQ(v.x, a);
    EXPECT_EQ(v.y, b);
    EXPECT_EQ(v.z, c);
}
