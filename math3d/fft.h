// In-place radix-2 Fourier transforms of single-precision complex arrays,
// one- and two-dimensional (row-major, the second index fastest). Both
// directions use the kernel exp(-2 pi i jk/n); invfft scales by 1/n and
// invfft2d does not scale. Lengths must be powers of two: any other length
// leaves the data unchanged. Any thread, on its own data.
#pragma once

struct COMPLEX {
    float real;
    float imag;
};
static_assert(sizeof(COMPLEX) == 8, "COMPLEX is two floats");

void fft(COMPLEX *data, int n);
void invfft(COMPLEX *data, int n);
void fft2d(COMPLEX *data, int rows, int columns);
void invfft2d(COMPLEX *data, int rows, int columns);
