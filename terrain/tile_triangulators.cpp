/*
 * Draws one terrain cell per call, through a routine picked from DrawFunction or
 * DrawIndexedFunction by diagonal and shape. Init_Tile_Triangulators must fill both tables before
 * the first call through them, because they start out null. Each routine is a thin wrapper that
 * fixes path, diagonal and shape and hands its DRAW_PARAM to Draw_Camera_Space or Draw_Projected.
 * Both of these ask Tile_Facing which halves of the cell to draw, read the pieces of those halves
 * from PIECES as letters, and turn the letters into vertices through Slot. Apart from the tables,
 * nothing is kept here between calls.
 */
#include "terrain/tile_triangulators.h"

#include "render/camera.h"
#include "terrain/zone.h"

#include <cstring>

DRAW_LEGO DrawFunction[2][16];
DRAW_LEGO DrawIndexedFunction[2][16];

namespace {

constexpr int TILE_TRIANGULATORS_CLIP_3D = 0;     // Check_In_Polygon: clip and project
constexpr int TILE_TRIANGULATORS_PROJECTED = 3;   // Check_In_Polygon: already projected
constexpr unsigned int VERTEX_SET = 1;
constexpr int INDEXED_FLAGS = 3;

// Pieces of a cell, one string per triangle (or four-vertex piece) over
// the corners B, C, D, A and the midpoints t (top), r (right), b (bottom),
// l (left). Upper and lower triangle of each diagonal and shape.
struct Tile_Pieces {
    const char *upper;
    const char *lower;
};

// Indexed by diagonal, then by TILE_* shape, so the rows must keep the order of that enum. The
// halves meet along B-D in diagonal 0 and along A-C in diagonal 1. A split edge appears as its
// midpoint in the half that owns the edge: with diagonal 0 and TILE_LEFT the lower triangle BDA
// becomes BDl and lDA.
const Tile_Pieces PIECES[2][TILE_SHAPES] = {
    {
        {"BCD", "BDA"},
        {"BCD", "BDb Bbl lbA"},
        {"BCrD", "BDbA"},
        {"Btr BrD tCr", "BDA"},
        {"BtD tCD", "BDl DAl"},
        {"BCD", "BDl lDA"},
        {"BCD", "BDb bAB"},
        {"BCr BrD", "BDA"},
        {"BtD tCD", "BDA"},
    },
    {
        {"CAB", "CDA"},
        {"ClB CAl", "CDb CbA"},
        {"CAB", "Crb CbA rDb"},
        {"CAt BtA", "CrA rDA"},
        {"Btl CAt tAl", "CDA"},
        {"ClB lCA", "CDA"},
        {"BCA", "CDb bCA"},
        {"BCA", "CrA rDA"},
        {"BtA tCA", "CDA"},
    },
};

// Slots of a cell's vertices: the four corners, then the midpoints.
enum { SLOT_B, SLOT_C, SLOT_D, SLOT_A, SLOT_T, SLOT_R, SLOT_BOTTOM, SLOT_L, SLOT_COUNT };

// Any letter without a case of its own falls through to the left midpoint, so a mistyped letter in
// PIECES raises no error and draws a wrong piece.
int Slot(char c)
{
    switch (c) {
    case 'B': return SLOT_B;
    case 'C': return SLOT_C;
    case 'D': return SLOT_D;
    case 'A': return SLOT_A;
    case 't': return SLOT_T;
    case 'r': return SLOT_R;
    case 'b': return SLOT_BOTTOM;
    default: return SLOT_L;
    }
}

// The two ends of each midpoint.
const int MIDPOINT_ENDS[4][2] = {{SLOT_B, SLOT_C}, {SLOT_C, SLOT_D}, {SLOT_D, SLOT_A}, {SLOT_A, SLOT_B}};

// Averages each byte by itself so that no carry runs into the next channel. The half is rounded
// down: 0xFF and 0x02 give 257 / 2 = 128.
uint32_t Mean_Bytes(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

_D3DTLVERTEX Mean(const _D3DTLVERTEX &a, const _D3DTLVERTEX &b)
{
    // Starting from a copy of a means that a field not averaged below keeps the value it has in a.
    _D3DTLVERTEX m = a;
    m.sx = (a.sx + b.sx) * 0.5f;
    m.sy = (a.sy + b.sy) * 0.5f;
    m.sz = (a.sz + b.sz) * 0.5f;
    m.tu = (a.tu + b.tu) * 0.5f;
    m.tv = (a.tv + b.tv) * 0.5f;
    m.color = Mean_Bytes(a.color, b.color);
    m.specular = Mean_Bytes(a.specular, b.specular);
    return m;
}

struct Cell {
    // Held by reference, so a Cell must not outlive the DRAW_PARAM it was made from.
    const DRAW_PARAM &p;
    int corner[4];
    float hA, hB, hC, hD;   // centimetres
};

Cell Make_Cell(const DRAW_PARAM &p)
{
    const uint16_t *h = p.cluster->heights;
    return Cell{p,
                {p.cornerB, p.cornerC, p.cornerD, p.cornerA},
                float(h[p.cornerA]),
                float(h[p.cornerB]),
                float(h[p.cornerC]),
                float(h[p.cornerD])};
}

// Whether the two triangles of the cell lie in one plane.
bool Is_Flat(const Cell &c, int diagonal, float k)
{
    const double dA = c.hA, dB = c.hB, dC = c.hC, dD = c.hD, k2 = double(k) * k;
    double q;
    if (diagonal == 0) {
        const double s1 = (dD - dC) - (dA - dB), s2 = (dC - dB) - (dD - dA);
        const double t = (dA - dB) * (dD - dC) + (dD - dA) * (dC - dB);
        q = (s1 * s1 + s2 * s2) * k2 + t * t;
    } else {
        const double s1 = (dD - dC) - (dA - dB), s2 = (dB - dC) - (dA - dD);
        const double t = (dD - dC) * (dA - dB) + (dA - dD) * (dB - dC);
        q = (s1 * s1 + s2 * s2) * k2 + t * t;
    }
    return q < TILE_FLAT_LIMIT;
}

// Path 0: each piece copied into a reserved polygon in camera space.
void Draw_Camera_Space(const DRAW_PARAM &p, int diagonal, int shape)
{
    const Cell c = Make_Cell(p);
    float upper, lower;
    Tile_Facing(p, diagonal, upper, lower);
    const _D3DTLVERTEX *pool = p.pool;
    // One quadrilateral replaces the two halves only when no edge is split, the cell is far enough
    // ahead (camera z falls with distance) and Is_Flat passes. The facing test is stricter here, 0
    // instead of TILE_FACING_LIMIT, and the upper half's value answers for both.
    if (shape == TILE_PLAIN && pool[p.cornerB].sz < TILE_MERGE_DEPTH && upper >= 0.0f &&
        Is_Flat(c, diagonal, float(p.cluster->increment * 100))) {
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(p.camera->Reserve_Polygon());
        if (!v)
            return;
        v[0] = pool[p.cornerB];
        v[1] = pool[p.cornerC];
        v[2] = pool[p.cornerD];
        v[3] = pool[p.cornerA];
        p.camera->Check_In_Polygon(4, TILE_TRIANGULATORS_CLIP_3D, VERTEX_SET);
        return;
    }
    _D3DTLVERTEX cell[SLOT_COUNT];
    for (int s = 0; s < 4; ++s)
        cell[s] = pool[c.corner[s]];
    // Relies on the rows of MIDPOINT_ENDS having the same order as the slots t, r, b, l. All four
    // midpoints are made, whether or not the shape uses them.
    for (int m = 0; m < 4; ++m)
        cell[SLOT_T + m] = Mean(cell[MIDPOINT_ENDS[m][0]], cell[MIDPOINT_ENDS[m][1]]);
    const Tile_Pieces &pieces = PIECES[diagonal][shape];
    const char *lists[2] = {pieces.upper, pieces.lower};
    // The limit lies below zero, so a half is still drawn when the eye is slightly behind it: at
    // increment 8 the eye may be 250 / 8 = 31.25 centimetres under the plane.
    const bool facing[2] = {upper >= TILE_FACING_LIMIT, lower >= TILE_FACING_LIMIT};
    for (int t = 0; t < 2; ++t) {
        if (!facing[t])
            continue;
        for (const char *s = lists[t]; *s;) {
            int n = 0;
            _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(p.camera->Reserve_Polygon());
            // The letters are read even when no polygon could be reserved. Otherwise s would stand
            // still and the outer loop would never end.
            for (; *s && *s != ' '; ++s, ++n)
                if (v)
                    v[n] = cell[Slot(*s)];
            if (*s == ' ')
                ++s;
            if (v)
                p.camera->Check_In_Polygon(n, TILE_TRIANGULATORS_CLIP_3D, VERTEX_SET);
        }
    }
}

// Path 1: one indexed block per cell over the projected corners and the
// midpoints the cell needs, each midpoint projected from its ends' camera
// space copies.
void Draw_Projected(const DRAW_PARAM &p, int diagonal, int shape)
{
    float upper, lower;
    Tile_Facing(p, diagonal, upper, lower);
    const bool facing[2] = {upper >= TILE_FACING_LIMIT, lower >= TILE_FACING_LIMIT};
    // Leaves before anything is reserved, so a hidden cell doesn't take up a block without
    // triangles.
    if (!facing[0] && !facing[1])
        return;
    const Tile_Pieces &pieces = PIECES[diagonal][shape];
    const char *lists[2] = {pieces.upper, pieces.lower};
    // Which midpoints are used, and the block slot of each.
    int block_slot[SLOT_COUNT] = {0, 1, 2, 3, -1, -1, -1, -1};
    int vertices = 4, triangles = 0;
    for (int t = 0; t < 2; ++t) {
        for (const char *s = lists[t]; *s; ++s) {
            if (*s == ' ')
                continue;
            const int slot = Slot(*s);
            // A midpoint gets the next free place when its letter first appears, so the block has
            // no gaps. With diagonal 0 and TILE_TOP_RIGHT, "Btr" gives t place 4 and r place 5,
            // six vertices in all. Halves that won't be drawn are counted as well.
            if (block_slot[slot] < 0)
                block_slot[slot] = vertices++;
        }
        if (facing[t]) {
            int n = 0;
            for (const char *s = lists[t];; ++s) {
                // The end of the string closes the last piece just as a space closes the others. A
                // piece of n letters fans into n - 2 triangles, so BCrD counts as two.
                if (*s == ' ' || !*s) {
                    triangles += n - 2;
                    n = 0;
                    if (!*s)
                        break;
                } else {
                    ++n;
                }
            }
        }
    }
    // Both counts are fixed here, so the loops above must agree with the vertices and triangles
    // written below.
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(p.camera->Reserve_Indexed_Poly(vertices, triangles, INDEXED_FLAGS));
    if (!v)
        return;
    const int corners[4] = {p.cornerB, p.cornerC, p.cornerD, p.cornerA};
    for (int s = 0; s < 4; ++s)
        v[s] = p.pool[corners[s]];
    for (int m = 0; m < 4; ++m) {
        const int slot = block_slot[SLOT_T + m];
        if (slot < 0)
            continue;
        const int a = corners[MIDPOINT_ENDS[m][0]], b = corners[MIDPOINT_ENDS[m][1]];
        // Only the texture coordinates and colours of this mean survive; the position is replaced
        // below.
        _D3DTLVERTEX mid = Mean(p.pool[a], p.pool[b]);
        // The pool holds the camera-space copy of vertex i at p.count + i, behind the projected
        // ones.
        const _D3DTLVERTEX &ca = p.pool[p.count + a], &cb = p.pool[p.count + b];
        // The mean is taken before projection because the perspective divide isn't linear. For
        // ends with x 0, z -10 and x 10, z -30, the true midpoint has x / z = 5 / -20 = -0.25,
        // while averaging the two projected ratios would give about -0.17.
        const float x = (ca.sx + cb.sx) * 0.5f, y = (ca.sy + cb.sy) * 0.5f, z = (ca.sz + cb.sz) * 0.5f;
        // z must not be zero here, since nothing checks it.
        const float w = 1.0f / z;
        mid.sz = w;
        mid.sx = p.screen[0] - p.screen[1] * x * w;
        mid.sy = p.screen[2] - p.screen[3] * y * w;
        v[slot] = mid;
    }
    for (int t = 0; t < 2; ++t) {
        if (!facing[t])
            continue;
        // Every piece as a fan of triangles from its first vertex.
        const char *s = lists[t];
        while (*s) {
            int piece[4], n = 0;
            for (; *s && *s != ' '; ++s)
                piece[n++] = block_slot[Slot(*s)];
            if (*s == ' ')
                ++s;
            // BCrD gives the triangles B C r and B r D, which keep the winding of the piece.
            for (int i = 1; i + 1 < n; ++i)
                p.camera->Check_Indexed_Polygon(piece[0], piece[i], piece[i + 1]);
        }
    }
    p.camera->Check_In_Polygon(vertices, TILE_TRIANGULATORS_PROJECTED, VERTEX_SET);
}

}  // namespace

// Each value is the eye's height in centimetres above the plane of that triangle, times the
// increment, which avoids a division by the cell size. For a level cell at height 500 with
// increment 8 and the eye at 10, k is 800 and both values are 800 * (10 - 5) = 4000, that is 500 *
// 8. A negative value means the eye is under the plane.
void Tile_Facing(const DRAW_PARAM &p, int diagonal, float &upper, float &lower)
{
    const Cell c = Make_Cell(p);
    const float k = float(p.cluster->increment * 100);
    const float Vx = float(p.view.x), Vy = float(p.view.y), Vz = float(p.view.z);
    if (diagonal == 0) {
        const float g = k * (Vy - c.hB / 100.0f);
        upper = -(c.hC - c.hB) * Vx + g + (c.hD - c.hC) * Vz;
        lower = -(c.hD - c.hA) * Vx + g + (c.hA - c.hB) * Vz;
    } else {
        // Both halves contain corner C in this diagonal, so C is the reference point, and the
        // eye's x has to be measured from x_hi instead of x_lo.
        const float Wx = Vx - float(p.cluster->increment);
        const float g = k * (Vy - c.hC / 100.0f);
        upper = (c.hB - c.hC) * Wx + g + (c.hA - c.hB) * Vz;
        lower = (c.hA - c.hD) * Wx + g + (c.hD - c.hC) * Vz;
    }
}

// The arguments are literal digits, pasted into the function's name and used as values, so the
// path test is settled separately for each routine.
#define MT7_DEFINE_LEGO(p, d, s)                                                        \
    void Draw_Lego_##p##_##d##_##s(DRAW_PARAM param)                                   \
    {                                                                                  \
        if (p == 0)                                                                    \
            Draw_Camera_Space(param, d, s);                                            \
        else                                                                           \
            Draw_Projected(param, d, s);                                               \
    }
#define MT7_DEFINE_LEGO_ROW(p, d)                                                                       \
    MT7_DEFINE_LEGO(p, d, 0) MT7_DEFINE_LEGO(p, d, 1) MT7_DEFINE_LEGO(p, d, 2) MT7_DEFINE_LEGO(p, d, 3) \
    MT7_DEFINE_LEGO(p, d, 4) MT7_DEFINE_LEGO(p, d, 5) MT7_DEFINE_LEGO(p, d, 6) MT7_DEFINE_LEGO(p, d, 7) \
    MT7_DEFINE_LEGO(p, d, 8)
MT7_DEFINE_LEGO_ROW(0, 0)
MT7_DEFINE_LEGO_ROW(0, 1)
MT7_DEFINE_LEGO_ROW(1, 0)
MT7_DEFINE_LEGO_ROW(1, 1)
#undef MT7_DEFINE_LEGO_ROW
#undef MT7_DEFINE_LEGO

void Init_Tile_Triangulators()
{
    // The digits in each name are path, diagonal and shape, and must match the entry's position,
    // because nothing else ties a routine to its index.
    const DRAW_LEGO plain[2][TILE_SHAPES] = {
        {Draw_Lego_0_0_0, Draw_Lego_0_0_1, Draw_Lego_0_0_2, Draw_Lego_0_0_3, Draw_Lego_0_0_4, Draw_Lego_0_0_5,
         Draw_Lego_0_0_6, Draw_Lego_0_0_7, Draw_Lego_0_0_8},
        {Draw_Lego_0_1_0, Draw_Lego_0_1_1, Draw_Lego_0_1_2, Draw_Lego_0_1_3, Draw_Lego_0_1_4, Draw_Lego_0_1_5,
         Draw_Lego_0_1_6, Draw_Lego_0_1_7, Draw_Lego_0_1_8}};
    const DRAW_LEGO indexed[2][TILE_SHAPES] = {
        {Draw_Lego_1_0_0, Draw_Lego_1_0_1, Draw_Lego_1_0_2, Draw_Lego_1_0_3, Draw_Lego_1_0_4, Draw_Lego_1_0_5,
         Draw_Lego_1_0_6, Draw_Lego_1_0_7, Draw_Lego_1_0_8},
        {Draw_Lego_1_1_0, Draw_Lego_1_1_1, Draw_Lego_1_1_2, Draw_Lego_1_1_3, Draw_Lego_1_1_4, Draw_Lego_1_1_5,
         Draw_Lego_1_1_6, Draw_Lego_1_1_7, Draw_Lego_1_1_8}};
    // All 16 columns are filled so that any four-bit shape leads to a valid routine.
    for (int d = 0; d < 2; ++d) {
        for (int s = 0; s < 16; ++s) {
            // Shapes 9 to 15 draw as the plain cell.
            DrawFunction[d][s] = plain[d][s < TILE_SHAPES ? s : 0];
            DrawIndexedFunction[d][s] = indexed[d][s < TILE_SHAPES ? s : 0];
        }
    }
}
