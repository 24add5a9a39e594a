// Second-order recursive filter y = Gain.x - A1.y1 - A2.y2, and its two
// low-pass forms: exponential smoothing (LP_Filter_Class) and a resonant
// second-order low-pass with unit gain at zero frequency (LP2_Filter_Class).
// Used to smooth control inputs, camera motion, instruments and network
// values. Plain values owned by their user; one thread each.
#pragma once

class IIR_2_Filter_Class {
public:
    // Gain first, then the two feedback coefficients; memories 0.
    IIR_2_Filter_Class(double gain, double a1, double a2)
        : A1(a1), A2(a2), Gain(gain), Y1(0.0), Y2(0.0) {}

    double Update(double x)
    {
        double y = Gain * x - A1 * Y1 - A2 * Y2;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
    double Value() const { return Y1; }
    void Set_Memories(double y1, double y2)
    {
        Y1 = y1;
        Y2 = y2;
    }

    double A1, A2;
    double Gain;
    double Y1, Y2;
};

// y = k.x + (1 - k).y1
class LP_Filter_Class : public IIR_2_Filter_Class {
public:
    explicit LP_Filter_Class(double k) : IIR_2_Filter_Class(k, k - 1.0, 0.0) {}
};

class LP2_Filter_Class : public IIR_2_Filter_Class {
public:
    // a: damping (pole radius 1 - a, held within 0.7 to 0.995); period: of
    // the resonance, in steps (at least 4).
    LP2_Filter_Class(double a, double period);
    // Recomputes the coefficients; the settling run starts from the current
    // memories, which are cleared afterwards.
    void Set(double a, double period);
};
