// Camera_Class: the interface through which everything in the simulation
// is drawn. This unit holds the viewport and projection constants that the
// clipping and projection routines read, the colour table and scratch pool
// that all cameras share, and the routines that clip a polygon against the
// near and far planes and the viewport and project it to the screen.
// Main thread only: the shared table and pool have no lock.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/d3dtlvertex.h"
#include "math3d/vector3d.h"

// 1.5 * 2^52: added to a value, the low 32 bits of the double hold the value
// converted by the processor's rounding mode (toward minus infinity in the
// simulation, so the floor).
extern const double Float2Int;
// A sink for cache-warming reads of destination vertices.
extern int Warm_Cache;

// The integer Float2Int yields for x under the current rounding mode.
int Float_To_Int(double x);

enum {
    COLOR_TABLE_SIZE = 131072,
    CLIP_SCRATCH_SIZE = 12672,
    CLIP_POOL_ALIGN = 32,
    CLIP_POOL_RECORDS = 287,   // 44-byte records after alignment
    CLIP_POOL_2D_START = 34,   // the 2D passes write from this record on
    FRUSTUM_CORNERS = 8,
};

// The fog of a scene, as the world file gives it.
struct FOG {
    float Fog_Min;         // distance where fog begins
    float Fog_Max;         // distance where fog is complete
    float Fog_Intensity;   // strength at Fog_Max (1 opaque)
    float Fog_Slope;       // Fog_Intensity / (Fog_Max - Fog_Min), set by SetFog
    unsigned char Fog_Red, Fog_Green, Fog_Blue, Fog_Alpha;
};
static_assert(sizeof(FOG) == 20, "FOG is five 32-bit fields");

enum { FOG_TABLE_SIZE = 1024, FOG_TABLE_FILLED = 512 };
// Per-vertex fog factor by whole distance, in the top byte (255 no fog, 0
// full fog). Shared: the last SetFog of any camera wins.
extern uint32_t FogTable[FOG_TABLE_SIZE];

class Camera_Class : public Ref_Class {
public:
    Camera_Class();

    // Keeps the fog and fills the per-vertex fog table from it.
    virtual void SetFog(FOG *fog);
    virtual FOG GetFog() { return Fog; }

    // Builds the shared colour table and aligns the scratch pool; every
    // camera constructor runs it.
    static void Init_Clipping_Tables();

    // The colour t/256 of the way from c0 to c1, byte by byte.
    unsigned int Interpolate_Color_Quad(unsigned int t, unsigned int c0, unsigned int c1);
    // Clips a projected polygon to the viewport: poly itself when nothing
    // needs clipping, the clipped polygon in the pool, or null (count 0).
    _D3DTLVERTEX *Clip_2D_Poly(_D3DTLVERTEX *poly, int &count);
    // Clips a camera-space polygon in 3D, projects it, clips it in 2D and
    // writes the result over poly (which must have room for the grown
    // polygon); the vertex count, or 0 when nothing is to be drawn.
    int Clip_3D_Poly(_D3DTLVERTEX *poly, int count);
    // Copies an already projected polygon to dst in buffer coordinates.
    int Project_2D_Polygon(_D3DTLVERTEX *dst, _D3DTLVERTEX *src, int count);
    // Projects in place without clipping: every vertex must fall inside the
    // viewport and the depth range.
    int Project_3D_Polygon(_D3DTLVERTEX *poly, int count);

    int Xadd, Yadd;                     // pane origin added to projected x, y
    float Vp_x0, Vp_y0, Vp_x1, Vp_y1;   // 2D clip rectangle before Xadd/Yadd
    float Xcenter, Ycenter;             // projection centre
    float Xscale, Yscale;               // camera-to-screen scale factors
    float Zbias;
    float Zadd, Zscale;                 // depth = Zadd + Zscale * rhw
    float Max_Depth;                    // far distance as a camera-space z (negative)
    FOG Fog;
    // Near-plane corners, then far-plane corners, in camera space.
    Vector_3D_Class Frustrum_Corners[FRUSTUM_CORNERS];

    static int8_t Color_Table[COLOR_TABLE_SIZE];
    static unsigned char Clip_Scrach_Buffer[CLIP_SCRATCH_SIZE];
    static _D3DTLVERTEX *Clippoly_Pool;

private:
    int Clip_3D_Passes(_D3DTLVERTEX *&poly, int count);
    int Project_Into_Pool(const _D3DTLVERTEX *poly, int count);
};
