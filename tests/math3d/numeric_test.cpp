/*
 * Checks the numeric helpers: integration steps, recursive filters, powers, the reciprocal table
 * and the Fourier transforms. The integrator is abstract in use, so two small subclasses supply
 * the derivative, and Evaluate calls back into them while it advances State and Time. Filters
 * carry their past outputs from one Update to the next, which makes the order of calls part of
 * each expectation. The transforms work in place, so the tests keep a copy of the input and
 * compare with sums taken from the definition.
 */
#include "math3d/fft.h"
#include "math3d/iir_filter.h"
#include "math3d/power.h"
#include "math3d/reciproc.h"
#include "math3d/runge_kutta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// dy/dt = k.y + c, one state value.
class Linear_Ode : public Runge_Kutta_Class {
public:
    Linear_Ode(double k, double c) : Runge_Kutta_Class(1), K(k), C(c) {}
    void Derivative(double, double *y, double *dydt) override { dydt[0] = K * y[0] + C; }
    void Simulate(Matrix_3D_Class &, Matrix_3D_Class &, double) override {}
    double K, C;
};

// An integrator of n values whose derivative is 0.
class Linear_Ode_Sized : public Runge_Kutta_Class {
public:
    // Hands n on unchecked, which lets a test pass a size the base constructor cannot allocate.
    explicit Linear_Ode_Sized(int n) : Runge_Kutta_Class(n) {}
    void Derivative(double, double *, double *dydt) override
    {
        for (int i = 0; i < N; ++i)
            dydt[i] = 0;
    }
    void Simulate(Matrix_3D_Class &, Matrix_3D_Class &, double) override {}
};

}  // namespace

TEST(RungeKutta, OneStepOfEachMethod)
{
    struct Case {
        const char *what;
        ODE_ACCURACY accuracy;
        // For y' = y from 1 with h = 0.1, Euler gives 1 + h = 1.1. The midpoint method adds h^2 /
        // 2 for 1.105, and fourth order also adds h^3 / 6 + h^4 / 24 for 1.10517083.
        double k, c, h, expected;
    } cases[] = {
        {"constant slope, Euler", 0, 0, 1, 0.5, 0.5},
        {"constant slope, midpoint", 1, 0, 1, 0.5, 0.5},
        {"constant slope, fourth order", 2, 0, 1, 0.5, 0.5},
        {"growth, Euler", 0, 1, 0, 0.1, 1.1},
        {"growth, midpoint", 1, 1, 0, 0.1, 1.105},
        {"growth, fourth order", 2, 1, 0, 0.1, 1.1051708333333333},
        {"unknown method is the midpoint one", 5, 1, 0, 0.1, 1.105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Linear_Ode ode(c.k, c.c);
        ode.Time = 0;
        // Constant-slope cases start at 0, so the result is c * h. Growth needs a start other than
        // 0, or it would never leave it.
        ode[0] = c.c != 0 ? 0.0 : 1.0;
        ode.Set_Accuracy(c.accuracy);
        ode.Evaluate(c.h);
        EXPECT_NEAR(ode.Get_State()[0], c.expected, 1e-15);
        EXPECT_DOUBLE_EQ(ode.Time, c.h);
    }
}

TEST(RungeKutta, ArraysAreAlignedAndZeroed)
{
    Linear_Ode ode(1, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ode.K1) % 32, 0u);
    // With one state value, State lies five elements after K1, so the work arrays and the state
    // share a block.
    EXPECT_EQ(ode.State, ode.K1 + 5);
    EXPECT_EQ(ode.State[0], 0.0);
    EXPECT_EQ(ode.Get_Ref_Count(), 1);
}

TEST(RungeKuttaDeathTest, BlockThatCannotBeHadEndsTheProgram)
{
    // The constructor ends the process with a message instead of throwing, so the check runs in a
    // child process.
    EXPECT_EXIT(Linear_Ode_Sized(-1), testing::ExitedWithCode(EXIT_FAILURE),
                "Runge_Kutta_Class::Runge_Kutta_Class: out of memory");
}

TEST(Filters, ExponentialSmoothing)
{
    LP_Filter_Class f(0.25);
    // Update moves the value a quarter of the way to the input: 0.25, then 0.25 + 0.25 * 0.75 =
    // 0.4375, then 0.4375 + 0.25 * 0.5625 = 0.578125.
    const double expected[] = {0.25, 0.4375, 0.578125};
    for (double e : expected)
        EXPECT_DOUBLE_EQ(f.Update(1.0), e);
    EXPECT_DOUBLE_EQ(f.Value(), 0.578125);
    f.Set_Memories(2, 3);
    EXPECT_EQ(f.Y1, 2.0);
    EXPECT_EQ(f.Y2, 3.0);

    // Arguments are the input gain and the weights of the last two outputs, which are subtracted.
    IIR_2_Filter_Class g(2.0, 0.5, 0.25);
    EXPECT_EQ(g.Update(1.0), 2.0);
    EXPECT_EQ(g.Update(0.0), -1.0);      // -0.5 * 2
    EXPECT_EQ(g.Update(0.0), 0.0);       // -0.5 * -1 - 0.25 * 2
}

TEST(Filters, SecondOrderLowPassClampsAndSettlesAtOne)
{
    LP2_Filter_Class slow(0.0, 10);
    // A2 is the pole radius squared and A1 is -2 * radius * cos(2 pi / period). A first argument
    // of 0 gives a radius of 0.995, below 1, so the filter still dies away.
    EXPECT_NEAR(slow.A2, 0.995 * 0.995, 1e-15);
    EXPECT_NEAR(slow.A1, -2 * 0.995 * std::cos(6.2831853 / 10), 1e-15);
    EXPECT_EQ(slow.Y1, 0.0);
    EXPECT_EQ(slow.Y2, 0.0);

    LP2_Filter_Class fast(0.5, 2);
    // A1 = 0 means the cosine is 0, which is a period of 4 samples and not the 2 asked for. A
    // period of 2 would give 1.4 with the radius of 0.7.
    EXPECT_NEAR(fast.A1, 0.0, 1e-7);
    EXPECT_NEAR(fast.A2, 0.49, 1e-15);
    double y = 0;
    // The start-up error shrinks by about 0.7 per sample, so after 200 samples what remains is the
    // gain for a steady input, which must be 1.
    for (int i = 0; i < 200; ++i)
        y = fast.Update(1.0);
    EXPECT_NEAR(y, 1.0, 1e-12);
}

TEST(Power, WholeAndFractionalExponents)
{
    // Whole exponents keep the sign of a negative base, as in (-2)^3 = -8, and 0^0 is 1. Overflow
    // yields infinity, and a fractional power of a negative base yields NaN.
    struct Case {
        float a, b, expected;
    } cases[] = {
        {2, 10, 1024}, {2, -2, 0.25f}, {0, 3, 0}, {0, 0, 1}, {4, 0.5f, 2}, {3, 1, 3}, {-2, 3, -8},
        {10, 1e30f, INFINITY},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(Power(c.a, c.b), c.expected) << c.a << "^" << c.b;
    EXPECT_TRUE(std::isnan(Power(-2, 0.5f)));
}

TEST(ReciprocTable, FilledAtLoad)
{
    EXPECT_EQ(__One_Integer__, 0x3F800000u);
    EXPECT_EQ(__Two_Integer__, 0x7F000000u);
    EXPECT_EQ(Reciproc_Look_Up[0], 0u);
    float half = 1.0f / 1.5f;
    uint32_t bits;
    std::memcpy(&bits, &half, sizeof bits);
    // Only the 23 mantissa bits are compared, because table entries such as those below have their
    // top nine bits set. Entry 8192 matches the mantissa of 1 / 1.5.
    EXPECT_EQ(Reciproc_Look_Up[8192] & 0x7FFFFF, bits & 0x7FFFFF);
    for (int i : {1, 100, 16383})
        EXPECT_EQ(Reciproc_Look_Up[i] & 0xFF800000u, 0xFF800000u);
}

namespace {

std::vector<COMPLEX> ramp(int n)
{
    std::vector<COMPLEX> v(n);
    // The sequence has no mirror symmetry, so a reversed or shifted result can't pass for the
    // right one.
    for (int i = 0; i < n; ++i)
        v[i] = COMPLEX{float(i * i % 7) - 2.5f, float(i % 3)};
    return v;
}

// exp(-2 pi i jk/n), straight from the definition.
std::complex<double> dft_term(int j, int k, int n)
{
    return std::polar(1.0, -2.0 * M_PI * j * k / n);
}

}  // namespace

TEST(Fft, MatchesTheDefinition)
{
    const int n = 16;
    std::vector<COMPLEX> data = ramp(n), input = data;
    fft(data.data(), n);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (int j = 0; j < n; ++j)
            sum += std::complex<double>(input[j].real, input[j].imag) * dft_term(j, k, n);
        EXPECT_NEAR(data[k].real, sum.real(), 1e-4) << k;
        EXPECT_NEAR(data[k].imag, sum.imag(), 1e-4) << k;
    }
}

TEST(Fft, InverseWithTheSameSignReversesTheSequence)
{
    const int n = 8;
    std::vector<COMPLEX> data = ramp(n), input = data;
    fft(data.data(), n);
    invfft(data.data(), n);
    for (int k = 0; k < n; ++k) {
        // Both directions use the same sign in the exponent, so going there and back sends element
        // k to (n - k) % n: input 1 ends up at 7, and 0 stays. The division by n has been done.
        EXPECT_NEAR(data[k].real, input[(n - k) % n].real, 1e-5) << k;
        EXPECT_NEAR(data[k].imag, input[(n - k) % n].imag, 1e-5) << k;
    }
}

TEST(Fft, TwoDimensionsMatchTheDefinitionAndTheInverseDoesNotScale)
{
    const int rows = 4, columns = 8;
    std::vector<COMPLEX> data = ramp(rows * columns), input = data;
    fft2d(data.data(), rows, columns);
    for (int u = 0; u < rows; ++u)
        for (int v = 0; v < columns; ++v) {
            std::complex<double> sum = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const COMPLEX &x = input[r * columns + c];
                    // The two-dimensional kernel is the product of a row term and a column term,
                    // with rows stored one after another.
                    sum += std::complex<double>(x.real, x.imag) * dft_term(r, u, rows) * dft_term(c, v, columns);
                }
            EXPECT_NEAR(data[u * columns + v].real, sum.real(), 1e-4);
            EXPECT_NEAR(data[u * columns + v].imag, sum.imag(), 1e-4);
        }
    invfft2d(data.data(), rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const COMPLEX &x = input[((rows - r) % rows) * columns + (columns - c) % columns];
            // Reversed along both axes, and 4 * 8 = 32 times the input, since no division takes
            // place here.
            EXPECT_NEAR(data[r * columns + c].real, x.real * rows * columns, 1e-3);
        }
}

TEST(Fft, LengthsThatAreNotPowersOfTwoChangeNothing)
{
    std::vector<COMPLEX> data = ramp(12), input = data;
    fft(data.data(), 12);
    invfft(data.data(), 0);
    // Four columns would be a valid length, but three rows are not, so both sizes must be checked
    // before any data is touched.
    fft2d(data.data(), 3, 4);
    invfft2d(data.data(), 4, -4);
    EXPECT_EQ(std::memcmp(data.data(), input.data(), data.size() * sizeof(COMPLEX)), 0);
}
