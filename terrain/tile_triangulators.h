// The tile triangulators: each terrain cell is drawn by one of 36 small
// routines chosen by path (0: camera-space polygons that the camera clips;
// 1: indexed triangles over vertices the cluster already projected, for
// clusters wholly in view), diagonal (bit 15 of the low corner's attribute
// word) and tile shape (bits 11-14). A shape names the cell edges that carry
// an extra vertex at their midpoint, so that the cell meets a finer
// neighbour without a crack. Back-facing triangles are skipped; a far, flat
// cell goes out as one quadrilateral. Tables filled by the terrain's
// constructor; main thread.
#pragma once

#include "math3d/d3dtlvertex.h"
#include "math3d/vector3d.h"

#include <cstdint>

class Camera_Class;
class CHeightMapCluster;

// Tile shapes: which edges are split (top z_hi, right x_hi, bottom z_lo, left x_lo).
enum {
    TILE_PLAIN = 0,
    TILE_LEFT_BOTTOM = 1,
    TILE_RIGHT_BOTTOM = 2,
    TILE_TOP_RIGHT = 3,
    TILE_TOP_LEFT = 4,
    TILE_LEFT = 5,
    TILE_BOTTOM = 6,
    TILE_RIGHT = 7,
    TILE_TOP = 8,
    TILE_SHAPES = 9,
};

// A triangle is drawn when its facing value reaches this.
constexpr float TILE_FACING_LIMIT = -250.0f;
// A flat cell farther ahead than this (camera z) goes out as one quadrilateral.
constexpr float TILE_MERGE_DEPTH = -100.0f;
constexpr double TILE_FLAT_LIMIT = 0.001;

struct DRAW_PARAM {
    int32_t cornerB, cornerC, cornerD, cornerA;   // pool indices: (x_lo, z_hi), (x_hi, z_hi), (x_hi, z_lo), (x_lo, z_lo)
    Camera_Class *camera;
    _D3DTLVERTEX *pool;
    Vector_3D_Class view;                         // (eye x - x_lo, eye y, eye z - z_hi)
    int32_t count;                                // the cluster's vertices in the pool
    CHeightMapCluster *cluster;
    float screen[4];                              // camera-to-screen constants (path 1)

    DRAW_PARAM() = default;
    DRAW_PARAM(const DRAW_PARAM &) = default;
};

typedef void (*DRAW_LEGO)(DRAW_PARAM);
extern DRAW_LEGO DrawFunction[2][16];
extern DRAW_LEGO DrawIndexedFunction[2][16];

void Init_Tile_Triangulators();

// The facing values of the upper and lower triangles of a cell.
void Tile_Facing(const DRAW_PARAM &p, int diagonal, float &upper, float &lower);

// The 36 members: path, diagonal, shape.
#define MT7_DECLARE_LEGO(p, d, s) void Draw_Lego_##p##_##d##_##s(DRAW_PARAM param);
#define MT7_DECLARE_LEGO_ROW(p, d)                                                                            \
    MT7_DECLARE_LEGO(p, d, 0) MT7_DECLARE_LEGO(p, d, 1) MT7_DECLARE_LEGO(p, d, 2) MT7_DECLARE_LEGO(p, d, 3) \
    MT7_DECLARE_LEGO(p, d, 4) MT7_DECLARE_LEGO(p, d, 5) MT7_DECLARE_LEGO(p, d, 6) MT7_DECLARE_LEGO(p, d, 7) \
    MT7_DECLARE_LEGO(p, d, 8)
MT7_DECLARE_LEGO_ROW(0, 0)
MT7_DECLARE_LEGO_ROW(0, 1)
MT7_DECLARE_LEGO_ROW(1, 0)
MT7_DECLARE_LEGO_ROW(1, 1)
