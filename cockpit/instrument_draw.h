// Screen-polygon helpers shared by the instruments' drawing (the base's
// boxes and the radar's disc and contacts). Main thread only.
#pragma once

#include <cstdint>

class Camera_Class;
class Vector_3D_Class;
class FACE_MATERIAL;
class Matrix_3D_Class;
class SINGLE_MESH_GEOMETRY;
struct BBOX;
struct UV_PAIR;

// The depth of 2D drawing: the reciprocal of the camera's near depth.
float Instrument_Screen_Depth(Camera_Class &camera);
// Four screen corners, each with its colour (and texture pair when uv is
// given), as an indexed pair of triangles (0, 1, 2), (1, 2, 3) or as one
// polygon when the camera does not draw indexed.
void Instrument_Emit_Quad(Camera_Class &camera, const float xs[4], const float ys[4], float depth,
                          const uint32_t colors[4], const UV_PAIR *uv);
// A filled screen rectangle between the box's corners at the given depth,
// textured with the material and its UV pairs when a material is given.
void Instrument_Screen_Box(Camera_Class &camera, const BBOX &box, float depth, uint32_t color, FACE_MATERIAL *material,
                           const UV_PAIR *uv);
// A filled screen rectangle at the 2D depth that leaves the depth buffer
// as it is: a backing under an instrument's text, which hides nothing
// drawn after it.
void Instrument_Screen_Backing(Camera_Class &camera, const BBOX &box, uint32_t color);
// The dark panel under HUD text that must read over any scene (a bright
// sky, grass, the night): opaque, so that the letters drawn over it keep
// their contrast whatever lies behind.
constexpr uint32_t INSTRUMENT_PANEL_COLOR = 0xFF140C08u;
// A colour word at `eighths` eighths of its strength in each of its three
// colour bytes, opaque.
uint32_t Instrument_Dimmed(uint32_t color, uint32_t eighths);
// A bracket mark at (p.x, p.y) of length p.z: a bar one pixel wide down
// from the point, with a stub of `arm` pixels at its top and foot, towards
// +x, or -x when flipped.
void Instrument_Bracket(Camera_Class &camera, const Vector_3D_Class &p, double arm, float depth, uint32_t color,
                        bool flip);
// A mesh flattened on the screen: its vertices carried by m, each carried x
// and y taken as a screen position; every polygon of three or more corners
// with the mesh's texture pairs and its first polygon's material, in one
// colour, under the given render flags.
void Instrument_Flat_Mesh(Camera_Class &camera, SINGLE_MESH_GEOMETRY *mesh, const Matrix_3D_Class &m, uint32_t color,
                          unsigned flags);
