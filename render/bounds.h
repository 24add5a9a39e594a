// Bounding volumes that scene objects hand to the camera's visibility tests:
// a sphere (centre and radius) and a box given by two opposite corners.
// Plain values.
#pragma once

struct SPHERE {
    double x, y, z;
    double radius;
};

// One corner's x, y, z, then the opposite corner's (any pair of opposite
// corners).
struct BBOX {
    double x0, y0, z0;
    double x1, y1, z1;
};
