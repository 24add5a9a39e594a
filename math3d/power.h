// Power: a float raised to a float, by repeated squaring for whole
// exponents and through the base-2 logarithm otherwise. Any thread.
#pragma once

// 0 for a zero base and a positive exponent; not a number for a negative
// base and a fractional exponent.
float Power(float a, float b);
