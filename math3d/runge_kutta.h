// Runge_Kutta_Class: integrator base for systems of ordinary differential
// equations, used by the rigid-body dynamics. A subclass supplies the
// derivative; the base owns one aligned block holding the state, a scratch
// state and the four derivative evaluations of a step. Reference counted;
// each integrator belongs to the thread that steps it.
#pragma once

#include "host/ref_class.h"

class Matrix_3D_Class;

// Step method: 0 Euler, 2 classical fourth-order Runge-Kutta, any other
// value the Euler-Cauchy midpoint method.
typedef int ODE_ACCURACY;
enum { ODE_EULER = 0, ODE_EULER_CAUCHY = 1, ODE_RUNGE_KUTTA_4 = 2 };

class Runge_Kutta_Class : public Ref_Class {
public:
    // n state values, all 0; Time must be set before the first step. Ends
    // the program with a level-2 log line when the block cannot be had.
    explicit Runge_Kutta_Class(int n);
    ~Runge_Kutta_Class() override;
    Runge_Kutta_Class(const Runge_Kutta_Class &) = delete;
    Runge_Kutta_Class &operator=(const Runge_Kutta_Class &) = delete;

    // dy/dt for the state y at time t, written into dydt (N values).
    virtual void Derivative(double t, double *y, double *dydt) = 0;
    // The subclass's own advance of its body; the base never calls it.
    virtual void Simulate(Matrix_3D_Class &, Matrix_3D_Class &, double) = 0;

    void Set_Accuracy(ODE_ACCURACY accuracy);
    // One step of size h with the selected method; State and Time advance.
    void Evaluate(double h) { (this->*Method)(h); }
    void Euler_Method(double h);
    void Euler_Cauchy(double h);
    void Kutta_Order4(double h);

    double &operator[](int i) { return State[i]; }
    double *Get_State() { return State; }

    int N;
    double Time;
    double *State;
    double *Temp;
    double *K1, *K2, *K3, *K4;
    char *Block;
    void (Runge_Kutta_Class::*Method)(double h);

private:
    // out = y + k * d over the N values
    void Add_Scaled(double *out, const double *y, double k, const double *d);
};
