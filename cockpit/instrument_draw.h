// Screen-polygon helpers shared by the instruments' drawing (the base's
// boxes and the radar's disc and contacts). Main thread only.
#pragma once

#include <cstdint>

class Camera_Class;
struct UV_PAIR;

// The depth of 2D drawing: the reciprocal of the camera's near depth.
float Instrument_Screen_Depth(Camera_Class &camera);
// Four screen corners, each with its colour (and texture pair when uv is
// given), as an indexed pair of triangles (0, 1, 2), (1, 2, 3) or as one
// polygon when the camera does not draw indexed.
void Instrument_Emit_Quad(Camera_Class &camera, const float xs[4], const float ys[4], float depth,
                          const uint32_t colors[4], const UV_PAIR *uv);
