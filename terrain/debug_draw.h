// Flat-coloured boxes, arrows, axes and thick lines drawn through a camera,
// without material or lighting: the debug views of units, spawners and
// collisions, and the screen boxes of the fade and the interface screens.
// Colour words are passed through unchanged (red in the lowest byte, alpha
// in the highest). Main thread only (the camera's polygon interface).
#pragma once

#include "math3d/math3d.h"
#include "render/bounds.h"

class Camera_Class;

// The matrix helpers' colours of the forward and side arrows.
constexpr unsigned long DEBUG_FORWARD_COLOUR = 0xFF0000FF;
constexpr unsigned long DEBUG_SIDE_COLOUR = 0xFF00FF00;
// The arrow of DrawVector.
constexpr float DEBUG_ARROW_LENGTH = 10.0f;

// The six faces of `box` in world coordinates (the matrix is not used).
void DrawBox2(Matrix_3D_Class &, Camera_Class &camera, BBOX box, unsigned long colour);
// The same with the colour c0 | c1 << 8 | c2 << 16 | c3 << 24.
void DrawBox(Matrix_3D_Class &m, Camera_Class &camera, BBOX box, unsigned char c0, unsigned char c1, unsigned char c2,
             unsigned char c3);
// One rectangle in screen coordinates from (x0, y0) to (x1, y1), at the
// depth z0; drawn over the scene.
void Draw2DBox(Camera_Class &camera, BBOX box, unsigned long colour);
// An arrow from `origin` along `direction`, `up` choosing its flat side:
// 10 units long, or `length` (at least 1).
void DrawVector(Vector_3D_Class &origin, Vector_3D_Class &direction, Vector_3D_Class &up, Camera_Class &camera,
                unsigned long colour);
void DrawScaledVector(Vector_3D_Class &origin, Vector_3D_Class &direction, Vector_3D_Class &up, float length,
                      Camera_Class &camera, unsigned long colour);
// The three axes of `m` from its position: the third row in the forward
// colour, the first in the side colour, the second in `colour`.
void DrawTransform(Matrix_3D_Class &m, Camera_Class &camera, unsigned long colour);
void DrawScaledTransform(Matrix_3D_Class &m, float lengthZ, float lengthX, float lengthY, Camera_Class &camera,
                         unsigned long colour);
// A four-sided tube `width` thick from `from` to `to`; nothing for points
// less than 1 apart (largest ground-plane difference).
void DrawLine(Camera_Class &camera, Vector_3D_Class from, Vector_3D_Class to, unsigned long colour, float width);
