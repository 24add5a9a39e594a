/*
 * Each draw advances the shared RND by sixteen one-bit steps and takes its low 15 or 16 bits, so a
 * call to any function here shifts what the others return next.
 */
#include "util/random.h"

#ifndef MT7_SHELL_BUILD

uint32_t RND = RND_INITIAL_STATE;

namespace {

constexpr int STEPS_PER_VALUE = 16;

// Sixteen steps of the register: shift left, feeding in bit 30 XOR bit 29.
uint32_t next_value()
{
    for (int i = 0; i < STEPS_PER_VALUE; ++i)
        RND = (RND << 1) | (((RND >> 30) ^ (RND >> 29)) & 1u);
    return RND;
}

}  // namespace

int Random()
{
    return static_cast<int16_t>(next_value() & 0xFFFF);
}

int UnsignedRandom()
{
    return static_cast<int>(next_value() & 0x7FFF);
}

float RandomAngle()
{
    return static_cast<float>(static_cast<int16_t>(next_value() & 0xFFFF) / 32767.0 * 3.14159265);
}

Vector_3D_Class RandomVector3D()
{
    // Separate statements fix the order of the draws; as constructor arguments it would be
    // unspecified.
    double x = Random();
    double y = Random();
    double z = Random();
    return Vector_3D_Class(x, y, z);
}

float PosRandomAngle()
{
    return static_cast<float>((next_value() & 0x7FFF) / 32767.0 * 6.2831853);
}

#endif
