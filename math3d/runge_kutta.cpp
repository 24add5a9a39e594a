/*
 * Advances a system of differential equations by one step at a time, with a choice of three
 * methods that differ in how often they ask the subclass for the derivative. Evaluate calls
 * through the member pointer that Set_Accuracy stores. The methods share the scratch arrays, so
 * nothing in those survives from one step to the next, while State and Time carry the solution.
 */
#include "math3d/runge_kutta.h"

#include "host/mt7_log.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Six arrays of N doubles, with room to start them on a 32-byte boundary.
constexpr int ARRAY_COUNT = 6;
constexpr int BLOCK_ALIGN = 32;

}  // namespace

Runge_Kutta_Class::Runge_Kutta_Class(int n)
    : N(n), Time(0.0), State(nullptr), Temp(nullptr), K1(nullptr), K2(nullptr), K3(nullptr),
      K4(nullptr), Block(nullptr), Method(&Runge_Kutta_Class::Euler_Cauchy)
{
    long long size = static_cast<long long>(ARRAY_COUNT) * sizeof(double) * n + BLOCK_ALIGN;
    // A negative n skips the allocation and leaves Block null, so it ends in the same fatal branch
    // as a failed one. For n = 3 the size is 6 * 8 * 3 + 32 = 176 bytes.
    if (n >= 0)
        Block = new (std::nothrow) char[size];
    if (!Block) {
        mt7_log(MT7_LOG_FATAL, "Runge_Kutta_Class::Runge_Kutta_Class: out of memory");
        return;
    }
    std::memset(Block, 0, size);
    // Rounds up to the next multiple of 32, so 0x1010 becomes 0x1020. This skips at most 31 bytes,
    // which the extra BLOCK_ALIGN covers. The later arrays follow without gaps and share the
    // alignment only when n is a multiple of 4.
    uintptr_t start = (reinterpret_cast<uintptr_t>(Block) + BLOCK_ALIGN - 1) & ~uintptr_t(BLOCK_ALIGN - 1);
    double *arrays = reinterpret_cast<double *>(start);
    K1 = arrays;
    K2 = K1 + n;
    K3 = K2 + n;
    K4 = K3 + n;
    Temp = K4 + n;
    State = Temp + n;
    Set_Accuracy(ODE_EULER_CAUCHY);
}

Runge_Kutta_Class::~Runge_Kutta_Class()
{
    // The arrays all point into Block, and K1 may lie past its start, so Block is the pointer to
    // free.
    delete[] Block;
}

void Runge_Kutta_Class::Set_Accuracy(ODE_ACCURACY accuracy)
{
    switch (accuracy) {
    case ODE_EULER: Method = &Runge_Kutta_Class::Euler_Method; break;
    case ODE_RUNGE_KUTTA_4: Method = &Runge_Kutta_Class::Kutta_Order4; break;
    default: Method = &Runge_Kutta_Class::Euler_Cauchy; break;
    }
}

void Runge_Kutta_Class::Add_Scaled(double *out, const double *y, double k, const double *d)
{
    for (int i = 0; i < N; ++i)
        out[i] = y[i] + k * d[i];
}

void Runge_Kutta_Class::Euler_Method(double h)
{
    Derivative(Time, State, K1);
    Add_Scaled(State, State, h, K1);
    Time += h;
}

void Runge_Kutta_Class::Euler_Cauchy(double h)
{
    Derivative(Time, State, K1);
    Add_Scaled(Temp, State, h / 2.0, K1);
    // K1 can be overwritten with the midpoint slope because Temp already holds what the first
    // slope was needed for. For y' = y, y = 1 and h = 1, Temp is 1.5 and State becomes 2.5.
    Derivative(Time + h / 2.0, Temp, K1);
    Add_Scaled(State, State, h, K1);
    Time += h;
}

void Runge_Kutta_Class::Kutta_Order4(double h)
{
    double g = h * 0.5;
    Derivative(Time, State, K1);
    Add_Scaled(Temp, State, g, K1);
    Derivative(Time + g, Temp, K2);
    Add_Scaled(Temp, State, g, K2);
    Derivative(Time + g, Temp, K3);
    // Temp is rebuilt from the untouched State for every trial point; this last one spans the
    // whole step, not half of it.
    Add_Scaled(Temp, State, h, K3);
    Derivative(Time + h, Temp, K4);
    double sixth = h / 6.0;
    for (int i = 0; i < N; ++i)
        State[i] += (2.0 * (K2[i] + K3[i]) + K1[i] + K4[i]) * sixth;
    Time += h;
}
