// Vector_3D_Class: the three-double point or direction of every subsystem,
// and the two plain records (doubles and floats) that files, packets and
// vertex arrays store points in.
//
// Points and directions are row vectors; y is up and z forward. Values are
// plain copies with no owner; any thread may use its own.
#pragma once

struct LONG_VECTOR_3D {
    double x, y, z;
};
static_assert(sizeof(LONG_VECTOR_3D) == 24, "LONG_VECTOR_3D is 24 bytes in files");

struct SHORT_VECTOR_3D {
    float x, y, z;
};
static_assert(sizeof(SHORT_VECTOR_3D) == 12, "SHORT_VECTOR_3D is 12 bytes in files");

// The length Normalize gives: just short of 1, so that a normalised vector
// never reads as longer than a unit one after rounding.
constexpr double NORMALIZE_LENGTH = 0.9999999;

class Vector_3D_Class {
public:
    double x, y, z;

    Vector_3D_Class() {}   // left uninitialised: vertex arrays are filled at once
    constexpr Vector_3D_Class(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
    Vector_3D_Class(const Vector_3D_Class &) = default;
    Vector_3D_Class &operator=(const Vector_3D_Class &) = default;
    Vector_3D_Class(const SHORT_VECTOR_3D &v) : x(v.x), y(v.y), z(v.z) {}
    Vector_3D_Class(const LONG_VECTOR_3D &v) : x(v.x), y(v.y), z(v.z) {}

    // Adds in place; the result comes back as a copy.
    Vector_3D_Class operator+=(const Vector_3D_Class &v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }

    double Dot_Product(const Vector_3D_Class &v) const { return x * v.x + y * v.y + z * v.z; }
    Vector_3D_Class &Scale(double k)
    {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
    double Mag() const;
    // Scales to NORMALIZE_LENGTH; a zero vector stays as it is.
    void Normalize();
#ifndef MT7_SHELL_BUILD
    // Scales by the fast reciprocal square root: length about 1. The vector
    // must not be zero. (The shell carries no fast square root.)
    void Fast_Normalize();
#endif
};

inline Vector_3D_Class operator+(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return Vector_3D_Class(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline Vector_3D_Class operator-(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return Vector_3D_Class(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline Vector_3D_Class operator*(double k, const Vector_3D_Class &v)
{
    return Vector_3D_Class(k * v.x, k * v.y, k * v.z);
}

// The cross product a x b; the dot product is Dot_Product.
inline Vector_3D_Class operator*(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return Vector_3D_Class(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
