#include "math3d/fft.h"

#include <cmath>
#include <utility>

namespace {

// The transform's own value of 2 pi.
constexpr float FFT_TWO_PI = 6.283184f;

bool is_power_of_two(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Element k of a line of n values that starts at `first` and steps by
// `stride` elements.
struct Line {
    COMPLEX *first;
    int stride;
    COMPLEX &operator[](int k) const { return first[static_cast<long>(k) * stride]; }
};

void bit_reverse(const Line &line, int n)
{
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (j > i)
            std::swap(line[i], line[j]);
        int bit = n >> 1;
        while (bit >= 1 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

// Danielson-Lanczos butterflies, combining transforms of length half into
// transforms of length 2 * half, with the twiddle factor by recurrence.
void butterflies(const Line &line, int n)
{
    for (int half = 1; half < n; half *= 2) {
        int m = half * 2;
        float theta = -FFT_TWO_PI / static_cast<float>(m);
        float wtemp = std::sin(0.5f * theta);
        float wpr = -2.0f * wtemp * wtemp;
        float wpi = std::sin(theta);
        float wr = 1.0f;
        float wi = 0.0f;
        for (int k = 0; k < half; ++k) {
            for (int i = k; i < n; i += m) {
                COMPLEX &a = line[i];
                COMPLEX &b = line[i + half];
                float tr = wr * b.real - wi * b.imag;
                float ti = wr * b.imag + wi * b.real;
                b.real = a.real - tr;
                b.imag = a.imag - ti;
                a.real += tr;
                a.imag += ti;
            }
            wtemp = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
    }
}

void transform_line(const Line &line, int n)
{
    bit_reverse(line, n);
    butterflies(line, n);
}

// Along the last index (within each row) first, then along the first
// (down each column).
void transform_2d(COMPLEX *data, int rows, int columns)
{
    for (int r = 0; r < rows; ++r)
        transform_line(Line{data + static_cast<long>(r) * columns, 1}, columns);
    for (int c = 0; c < columns; ++c)
        transform_line(Line{data + c, columns}, rows);
}

}  // namespace

void fft(COMPLEX *data, int n)
{
    if (!data || !is_power_of_two(n))
        return;
    transform_line(Line{data, 1}, n);
}

void invfft(COMPLEX *data, int n)
{
    if (!data || !is_power_of_two(n))
        return;
    transform_line(Line{data, 1}, n);
    float scale = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        data[i].real *= scale;
        data[i].imag *= scale;
    }
}

void fft2d(COMPLEX *data, int rows, int columns)
{
    if (!data || !is_power_of_two(rows) || !is_power_of_two(columns))
        return;
    transform_2d(data, rows, columns);
}

void invfft2d(COMPLEX *data, int rows, int columns)
{
    if (!data || !is_power_of_two(rows) || !is_power_of_two(columns))
        return;
    transform_2d(data, rows, columns);
}
