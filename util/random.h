// The game's own pseudo-random generator: a 32-bit shift register that
// starts from a fixed state at load and again at each mission's start, so a
// run is reproducible. The state is a plain global meant for the
// simulation's main thread.
#pragma once

#include "math3d/vector3d.h"

#include <cstdint>

#ifndef MT7_SHELL_BUILD
// The generator's state; 0xACDC3494 at load and at each mission's start
// (the simulation puts it back there), never seeded otherwise.
extern uint32_t RND;

enum : uint32_t { RND_INITIAL_STATE = 0xACDC3494u };

int Random();           // -32768 .. 32767
int UnsignedRandom();   // 0 .. 32767
float RandomAngle();    // about -3.1417 .. 3.14159265
float PosRandomAngle(); // 0 .. 6.2831853
// Three successive Random() values as x, y and z, unscaled.
Vector_3D_Class RandomVector3D();
#endif
