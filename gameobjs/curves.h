// Cubic curves: the mission's named paths, electric bolts, particle streams
// and swarm missiles bend, split and sample cubic Bezier curves. Curves are
// reference counted; joined curves hold a reference on each other (forward
// and backward) until one side is unjoined, and joining moves the next
// curve's first points (or the previous one's last) to give the joint its
// continuity. A path file holds a curve as a text block or a binary record.
// Main thread only (BezierCurveFast draws on glibc's rand).
#pragma once

#include "math3d/vector3d.h"
#include "util/metaclass.h"

#include <cstdio>

// Continuity of a joint.
enum {
    CURVE_G0 = 0,   // same point
    CURVE_G1 = 1,   // same tangent direction
    CURVE_C1 = 2,   // same first derivative
    CURVE_C2 = 3,   // same second derivative
};

// Tags of the binary curve record: a name (then the zero-terminated text), a
// control point (then three little-endian floats), and the record's end (the
// count of closing braces, which the binary path writer adds).
enum {
    CURVE_TAG_END = 1,
    CURVE_TAG_NAME = 204,
    CURVE_TAG_CONTROL_POINT = 206,
};

class CubicPolynomialCurve : public CMetaClass {
public:
    explicit CubicPolynomialCurve(const char *name);
    // Releases both links and clears both continuities.
    ~CubicPolynomialCurve() override;
    CubicPolynomialCurve(const CubicPolynomialCurve &) = delete;
    CubicPolynomialCurve &operator=(const CubicPolynomialCurve &) = delete;

    using CMetaClass::Load;
    using CMetaClass::Save;

    virtual void Set_End_Points(const Vector_3D_Class &a, const Vector_3D_Class &b) = 0;
    virtual int Size() = 0;
    virtual Vector_3D_Class &Px(int i) = 0;
    virtual Vector_3D_Class Q(double t) = 0;
    virtual void Join(CubicPolynomialCurve *next, int type) = 0;
    virtual void RecomputeDown() = 0;
    virtual void RecomputeUp() = 0;
    virtual void Recompute() = 0;
    // The text block; false for a null file.
    virtual bool Save(FILE *f) = 0;
    // The text block from just after its "Bezier" keyword; true once a
    // well-formed block has been read up to its "}".
    virtual bool Load(FILE *f) = 0;
    // The same, writing the binary record into out (out_size bytes); the
    // bytes written, 0 for a null file, a malformed block or a full buffer.
    virtual int Load(FILE *f, char *out, int out_size) = 0;
    // The binary record (up to its end tag) from length bytes; the bytes
    // read, end tag included, or 0 for a null or malformed record, which
    // then changes nothing.
    virtual int Load(const char *buffer, int length) = 0;
    virtual void ConformToPoint(const Vector_3D_Class &p) = 0;
    virtual void UnjoinNext();
    virtual void UnjoinPrev();

    CubicPolynomialCurve *Prev() const { return m_Prev; }
    CubicPolynomialCurve *Next() const { return m_Next; }
    int PrevContinuity() const { return m_PrevContinuity; }
    int NextContinuity() const { return m_NextContinuity; }
    // Release the current link and keep the given curve, whose reference
    // the caller hands over.
    void Prev(CubicPolynomialCurve *curve);
    void Next(CubicPolynomialCurve *curve);
    void PrevContinuity(int continuity) { m_PrevContinuity = continuity; }
    void NextContinuity(int continuity) { m_NextContinuity = continuity; }

    Vector_3D_Class PointAtTimeT(double t) { return Q(t); }

    int m_PrevContinuity;
    CubicPolynomialCurve *m_Prev;
    int m_NextContinuity;
    CubicPolynomialCurve *m_Next;
};

class BezierCurve : public CubicPolynomialCurve {
public:
    enum { POINTS = 4 };

    explicit BezierCurve(const char *name);

    using CubicPolynomialCurve::Load;
    using CubicPolynomialCurve::Save;

    // A straight line from a to b.
    void Set_End_Points(const Vector_3D_Class &a, const Vector_3D_Class &b) override;
    int Size() override { return POINTS; }
    // Control point i, 0 to 3; any other index is a broken invariant.
    Vector_3D_Class &Px(int i) override;
    Vector_3D_Class Q(double t) override;
    // Links `next` after this curve and moves its first points to give the
    // joint the continuity `type`; nothing happens for a null or short next
    // curve, when this one has a next curve already, or for a type above 3.
    // A negative type links without moving anything.
    void Join(CubicPolynomialCurve *next, int type) override;
    // Carries each joint's rule to the end of the chain (or round a closed
    // chain once).
    void RecomputeDown() override;
    // The same towards the start.
    void RecomputeUp() override;
    void Recompute() override;
    bool Save(FILE *f) override;
    // True for a well-formed block, false for a damaged one or no file: the
    // world's path reader goes on either way, and a tool can tell them apart.
    bool Load(FILE *f) override;
    int Load(FILE *f, char *out, int out_size) override;
    int Load(const char *buffer, int length) override;
    // Moves the whole curve so that P0 lands on p.
    void ConformToPoint(const Vector_3D_Class &p) override;

    // The Bernstein sum of one coordinate.
    static double Qt_c(double t, double k0, double k1, double k2, double k3);

    Vector_3D_Class m_Points[POINTS];
};

// A Bezier curve evaluated by repeated interpolation, whose straight
// segments get a random bend, and which can be split.
class BezierCurveFast : public BezierCurve {
public:
    explicit BezierCurveFast(const char *name);
    BezierCurveFast();

    // The straight line from a to b with its inner points displaced along
    // BezierJitterAxis by random amounts between -1 and 1 times its length.
    void Set_End_Points(const Vector_3D_Class &a, const Vector_3D_Class &b) override;
    Vector_3D_Class Q(double t) override;

    // Splits at t: left runs from P0 to Q(t), right from Q(t) to P3.
    void Subdivide(double t, BezierCurveFast &left, BezierCurveFast &right);
    void BinarySubdivide(BezierCurveFast &left, BezierCurveFast &right);
    // The length of the control polygon.
    double HullMag();
    void Set_MidpointOffset(float offset) { m_MidpointOffset = offset; }

    float m_MidpointOffset;
};

// Direction and size of the random bend BezierCurveFast::Set_End_Points
// gives; its users set it before each call. Zero at start.
extern Vector_3D_Class BezierJitterAxis;
