// The box-splitting colour quantiser: the caller fills a Histogram_Class's
// counts (one per cell of Bits bits per channel), and Quantize_Vectors picks
// up to N colours by splitting, again and again, the box of largest variance
// at the cut that leaves the least total variance. Vector_Space_Class is one
// box with its statistics. The histogram owns its counts and palette. One
// thread at a time.
#pragma once

#include <cstdint>

#include "util/act_palette.h"

class Histogram_Class {
public:
    explicit Histogram_Class(int bits);
    ~Histogram_Class();
    Histogram_Class(const Histogram_Class &) = delete;
    Histogram_Class &operator=(const Histogram_Class &) = delete;

    // Makes Palette with room for count entries and answers the colours
    // found (at most count); 0 for an empty histogram or a count below 1.
    int Quantize_Vectors(int count);

    uint32_t &Count(int i, int j, int k) { return Counts[(i << Double_Bits) + (j << Bits) + k]; }

    int Bits;
    int Shift;
    int Double_Bits;
    uint32_t *Counts;
    RGB *Palette;
};

class Vector_Space_Class {
public:
    // The box of those bounds, shrunk to its occupied cells, with its
    // statistics; all zero when it holds no count.
    Vector_Space_Class(Histogram_Class &histogram, int min0, int min1, int min2, int max0, int max1, int max2);

    void Statistics(Histogram_Class &histogram);
    // Two new boxes, split at the cut of least total variance.
    void Splite(Histogram_Class &histogram, Vector_Space_Class **low, Vector_Space_Class **high);
    int64_t Get_Variance() const;

    int64_t Meanv0, Meanv1, Meanv2;
    int64_t Sum;
    int64_t Ex2;
    int Min0, Min1, Min2, Max0, Max1, Max2;

private:
    Vector_Space_Class() : Meanv0(0), Meanv1(0), Meanv2(0), Sum(0), Ex2(0),
                           Min0(0), Min1(0), Min2(0), Max0(0), Max1(0), Max2(0) {}
    bool Shrink(Histogram_Class &histogram);
    bool Best_Cut(Histogram_Class &histogram, int axis, int &cut, int64_t &cost) const;
    int &Min(int axis) { return axis == 0 ? Min0 : axis == 1 ? Min1 : Min2; }
    int &Max(int axis) { return axis == 0 ? Max0 : axis == 1 ? Max1 : Max2; }
    int Min(int axis) const { return axis == 0 ? Min0 : axis == 1 ? Min1 : Min2; }
    int Max(int axis) const { return axis == 0 ? Max0 : axis == 1 ? Max1 : Max2; }
};
