/*
 * Rounds a double to a 32-bit integer by reading the low bits of a biased sum.
 */
#include "render/float2int.h"

#include <cstring>

double Float2Int = 6755399441055744.0;

int32_t Float2Int_Convert(double value)
{
    volatile double sum = value + Float2Int;
    double held = sum;
    uint64_t bits;
    memcpy(&bits, &held, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
}
