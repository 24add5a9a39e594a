/*
 * Reduces a histogram of colours to a small palette by cutting up the colour cube.
 * Quantize_Vectors starts with one box shrunk around all the counts, repeatedly takes the box of
 * greatest variance from a heap and lets Splite cut it in two where the halves' variances add up
 * to least. The mean of each final box becomes a palette entry. Boxes read the counts only through
 * the histogram passed to them, so the counts must be complete before quantizing starts.
 */
#include "models/histogram.h"

#include <cstring>
#include <limits>

#include "host/mt7_assert.h"
#include "util/heaps.h"

namespace {

const int MIN_BITS = 5;
const int MAX_BITS = 7;

// Statistics of part of a box: the sums a variance is made of.
struct Moments {
    // 64 bits are needed: with 7 bits an index reaches 127, so one sample adds up to 48387 to Ex2,
    // and some 89,000 such samples overflow 32 bits.
    int64_t M0 = 0, M1 = 0, M2 = 0, Sum = 0, Ex2 = 0;

    void Add(const Vector_Space_Class &box)
    {
        M0 += box.Meanv0;
        M1 += box.Meanv1;
        M2 += box.Meanv2;
        Sum += box.Sum;
        Ex2 += box.Ex2;
    }
    // The total squared distance from the mean, not divided by the number of samples. One sample
    // at 2 and one at 4 give Ex2 = 20, M0 = 6 and 20 - 36 / 2 = 2. The division rounds down, so
    // the result can only err upwards and stays non-negative.
    int64_t Variance() const
    {
        if (Sum == 0)
            return 0;
        const int64_t v = Ex2 - (M0 * M0 + M1 * M1 + M2 * M2) / Sum;
        MT7_ASSERT_MSG(v >= 0, "histogram", "Var>=0.0");
        return v;
    }
};

} // namespace

// Bits per channel are forced into 5 to 7: 3 becomes 5 and 8 becomes 7. Five bits give 32768 cells
// and a Shift of 3, seven give 2097152 cells and a Shift of 1.
Histogram_Class::Histogram_Class(int bits)
{
    if (bits > MAX_BITS)
        bits = MAX_BITS;
    if (bits <= 4)
        bits = MIN_BITS;
    Bits = bits;
    Shift = 8 - bits;
    Double_Bits = 2 * bits;
    const size_t cells = static_cast<size_t>(1) << (3 * bits);
    Counts = new uint32_t[cells];
    std::memset(Counts, 0, cells * sizeof *Counts);
    Palette = nullptr;
}

Histogram_Class::~Histogram_Class()
{
    delete[] Palette;
    delete[] Counts;
}

int Histogram_Class::Quantize_Vectors(int count)
{
    // Palette pointers obtained before this call become invalid. The member is cleared at once so
    // that the early return leaves no dangling pointer.
    delete[] Palette;
    Palette = nullptr;
    if (count < 1)
        return 0;
    // Zeroed, so entries beyond the returned number stay black.
    Palette = new RGB[count]();
    const int top = (1 << Bits) - 1;
    Vector_Space_Class *first = new Vector_Space_Class(*this, 0, 0, 0, top, top, top);
    if (first->Sum == 0) {
        // No colour at all: no variance to split by.
        delete first;
        return 0;
    }
    Heap_Class<Vector_Space_Class *, long long> heap(count, std::numeric_limits<long long>::max());
    heap.Push(first, first->Get_Variance());
    int boxes = 1;
    while (boxes < count) {
        Vector_Space_Class *box = heap.Data(0);
        // The top box has the greatest variance, so zero here means every box is down to a single
        // cell and nothing can be cut. Asking for 16 colours with three occupied cells returns 3.
        if (box->Get_Variance() == 0)
            break;
        Vector_Space_Class *low, *high;
        box->Splite(*this, &low, &high);
        delete box;
        // The pop must precede the pushes, or it could remove one of the new halves. It also keeps
        // the heap within its `count` places.
        heap.Pop();
        heap.Push(low, low->Get_Variance());
        heap.Push(high, high->Get_Variance());
        ++boxes;
    }
    for (int m = 0; heap.Get_Count() > 0; ++m) {
        Vector_Space_Class *box = heap.Data(0);
        heap.Pop();
        const int64_t scale = int64_t(1) << Shift;
        // Scaling before the division keeps the fraction of the mean: with Shift 3, a Meanv0 of 31
        // over 2 samples gives 248 / 2 = 124, where dividing first would give 120. Sum is not zero
        // here, as each box holds counts.
        Palette[m].red = static_cast<uint8_t>(scale * box->Meanv0 / box->Sum);
        Palette[m].green = static_cast<uint8_t>(scale * box->Meanv1 / box->Sum);
        Palette[m].blue = static_cast<uint8_t>(scale * box->Meanv2 / box->Sum);
        delete box;
    }
    return boxes;
}

Vector_Space_Class::Vector_Space_Class(Histogram_Class &histogram, int min0, int min1, int min2, int max0,
                                       int max1, int max2)
    : Vector_Space_Class()
{
    Min0 = min0;
    Min1 = min1;
    Min2 = min2;
    Max0 = max0;
    Max1 = max1;
    Max2 = max2;
    // A range without counts collapses to cell 0 and skips Statistics.
    if (!Shrink(histogram)) {
        Min0 = Min1 = Min2 = Max0 = Max1 = Max2 = 0;
        return;
    }
    Statistics(histogram);
}

// Because this is a total, a box with many samples is cut before one of equal spread with few.
int64_t Vector_Space_Class::Get_Variance() const
{
    if (Sum == 0)
        return 0;
    return Ex2 - (Meanv0 * Meanv0 + Meanv1 * Meanv1 + Meanv2 * Meanv2) / Sum;
}

// Whether the plane of index `at` on `axis` within the other bounds holds a
// count.
static bool Plane_Occupied(Histogram_Class &h, const int lo[3], const int hi[3], int axis, int at)
{
    int a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = lo[k];
        b[k] = hi[k];
    }
    // Pinning both bounds of one axis reduces the triple loop to a single plane.
    a[axis] = b[axis] = at;
    for (int i = a[0]; i <= b[0]; ++i)
        for (int j = a[1]; j <= b[1]; ++j)
            for (int k = a[2]; k <= b[2]; ++k)
                if (h.Count(i, j, k))
                    return true;
    return false;
}

bool Vector_Space_Class::Shrink(Histogram_Class &histogram)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Read again for each axis, so later axes scan only within the bounds already tightened.
        int lo[3] = {Min0, Min1, Min2};
        int hi[3] = {Max0, Max1, Max2};
        while (Min(axis) <= Max(axis) && !Plane_Occupied(histogram, lo, hi, axis, Min(axis)))
            lo[axis] = ++Min(axis);
        if (Min(axis) > Max(axis))
            return false;
        // Needs no test against Min: that plane is known to hold a count, so the loop stops there
        // at the latest.
        while (!Plane_Occupied(histogram, lo, hi, axis, Max(axis)))
            hi[axis] = --Max(axis);
    }
    return true;
}

void Vector_Space_Class::Statistics(Histogram_Class &histogram)
{
    // Sums are in cell indices, not 8-bit colour values; Quantize_Vectors scales them back.
    Meanv0 = Meanv1 = Meanv2 = Sum = Ex2 = 0;
    for (int i = Min0; i <= Max0; ++i) {
        for (int j = Min1; j <= Max1; ++j) {
            for (int k = Min2; k <= Max2; ++k) {
                const int64_t c = histogram.Count(i, j, k);
                Meanv0 += i * c;
                Meanv1 += j * c;
                Meanv2 += k * c;
                Sum += c;
                Ex2 += (int64_t(i) * i + int64_t(j) * j + int64_t(k) * k) * c;
            }
        }
    }
    MT7_ASSERT_MSG(Sum == 0 || Get_Variance() >= 0, "histogram",
                   "(Ex2 - (Meanv0 * Meanv0 + Meanv1 * Meanv1 + Meanv2 * Meanv2) / Sum) >= 0");
}

// The best cut along one axis: slices are accumulated from the low end, the
// high part is the box less the low part. False when the axis is one cell.
bool Vector_Space_Class::Best_Cut(Histogram_Class &histogram, int axis, int &cut, int64_t &cost) const
{
    if (Min(axis) == Max(axis))
        return false;
    Moments whole;
    whole.Add(*this);
    Moments low;
    bool found = false;
    // Stops short of Max so that the high part keeps at least one plane. As Shrink left counts in
    // both end planes, neither part is empty.
    for (int x = Min(axis); x < Max(axis); ++x) {
        Vector_Space_Class slice;
        slice.Min0 = Min0; slice.Min1 = Min1; slice.Min2 = Min2;
        slice.Max0 = Max0; slice.Max1 = Max1; slice.Max2 = Max2;
        slice.Min(axis) = slice.Max(axis) = x;
        slice.Statistics(histogram);
        low.Add(slice);
        Moments high;
        high.M0 = whole.M0 - low.M0;
        high.M1 = whole.M1 - low.M1;
        high.M2 = whole.M2 - low.M2;
        high.Sum = whole.Sum - low.Sum;
        high.Ex2 = whole.Ex2 - low.Ex2;
        const int64_t c = low.Variance() + high.Variance();
        // Ties keep the lowest cut. Single samples at 0, 1 and 9 cost 32 when cut after 0 and 1
        // when cut after any of 1 to 8, so the cut is 1.
        if (!found || c < cost) {
            found = true;
            cost = c;
            cut = x;
        }
    }
    return true;
}

void Vector_Space_Class::Splite(Histogram_Class &histogram, Vector_Space_Class **low, Vector_Space_Class **high)
{
    int best_axis = -1, best_cut = 0;
    int64_t best_cost = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int cut;
        int64_t cost;
        // `cut` and `cost` are set only when Best_Cut returns true, so its call must stay first in
        // the condition.
        if (Best_Cut(histogram, axis, cut, cost) && (best_axis < 0 || cost < best_cost)) {
            best_axis = axis;
            best_cut = cut;
            best_cost = cost;
        }
    }
    MT7_ASSERT(best_axis >= 0, "histogram");   // a box of non-zero variance spans an axis
    int lo_max[3] = {Max0, Max1, Max2};
    int hi_min[3] = {Min0, Min1, Min2};
    lo_max[best_axis] = best_cut;
    // The halves share no cell: cutting 0 to 9 at 1 gives 0 to 1 and 2 to 9, which the constructor
    // then shrinks to their counts. The caller owns both new boxes.
    hi_min[best_axis] = best_cut + 1;
    *low = new Vector_Space_Class(histogram, Min0, Min1, Min2, lo_max[0], lo_max[1], lo_max[2]);
    *high = new Vector_Space_Class(histogram, hi_min[0], hi_min[1], hi_min[2], Max0, Max1, Max2);
}
