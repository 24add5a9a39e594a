// The clipping passes every camera routine shares: outcodes, one
// Sutherland-Hodgman pass per plane or viewport edge, and the near/far and
// viewport clippers over either screen record (the second carries a second
// layer of texture coordinates). The base camera's routines leave a new
// vertex's specular colour 0; the OpenGL handlers interpolate it.
// Internal to the renderer; main thread only (the scratch pool is shared).
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "host/mt7_assert.h"
#include "render/camera.h"

namespace clip_passes {

enum { OUT_LEFT = 1, OUT_TOP = 2, OUT_RIGHT = 4, OUT_BOTTOM = 8, OUT_FAR = 1, OUT_NEAR = 2 };
enum Side { AT_OR_ABOVE, BELOW, AT_OR_BELOW, ABOVE };

template <class V> constexpr bool Two_Layers() { return std::is_same<V, _D3DTLVERTEX1>::value; }

inline bool Inside(float c, float v, Side s)
{
    switch (s) {
    case AT_OR_ABOVE: return c >= v;
    case BELOW: return c < v;
    case AT_OR_BELOW: return c <= v;
    default: return c > v;
    }
}

template <class V> float &Coordinate(V &v, int axis)
{
    return axis == 0 ? v.sx : axis == 1 ? v.sy : v.sz;
}

inline float Lerp(float a, float b, float f)
{
    return a + f * (b - a);
}

// The colour table's t for a point a fraction f along an edge: 255 f
// rounded to the nearest integer whatever the processor's rounding mode.
inline unsigned int Color_Step(float f)
{
    return static_cast<unsigned int>(std::floor(f * 255.0f + 0.5f));
}

struct Boundary {
    int axis;   // 0 sx, 1 sy, 2 sz
    float value;
    Side side;
};

// The new vertex where the edge P-C crosses the boundary: the cut
// coordinate exactly on it, the rest interpolated.
template <class V>
void Cut(Camera_Class &camera, const Boundary &b, const V &p, const V &c, V &out, bool keep_specular)
{
    V pv = p, cv = c;
    float pc = Coordinate(pv, b.axis), cc = Coordinate(cv, b.axis);
    float f = (b.value - pc) / (cc - pc);
    for (int axis = 0; axis < 3; ++axis)
        Coordinate(out, axis) = axis == b.axis ? b.value : Lerp(Coordinate(pv, axis), Coordinate(cv, axis), f);
    out.tu = Lerp(p.tu, c.tu, f);
    out.tv = Lerp(p.tv, c.tv, f);
    if constexpr (Two_Layers<V>()) {
        out.tu2 = Lerp(p.tu2, c.tu2, f);
        out.tv2 = Lerp(p.tv2, c.tv2, f);
    }
    unsigned int t = Color_Step(f);
    out.color = camera.Interpolate_Color_Quad(t, p.color, c.color);
    out.specular = keep_specular ? camera.Interpolate_Color_Quad(t, p.specular, c.specular) : 0;
}

// One pass from `in` into `out`, which holds up to `room` records; the
// number of vertices written.
template <class V>
int Pass(Camera_Class &camera, const Boundary &b, V *in, int count, V *out, int room, bool keep_specular)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        V &p = in[i == 0 ? count - 1 : i - 1];
        V &c = in[i];
        bool p_in = Inside(Coordinate(p, b.axis), b.value, b.side);
        bool c_in = Inside(Coordinate(c, b.axis), b.value, b.side);
        if (p_in != c_in) {
            MT7_ASSERT_MSG(n < room, "camera", "clipped polygon fits the scratch pool");
            Cut(camera, b, p, c, out[n++], keep_specular);
        }
        if (c_in) {
            MT7_ASSERT_MSG(n < room, "camera", "clipped polygon fits the scratch pool");
            memcpy(&out[n++], &c, sizeof c);
        }
    }
    return n;
}

// Clips a projected polygon to the viewport: poly itself when nothing needs
// clipping, the clipped polygon in the pool's 2D area, or null (count 0).
template <class V> V *Clip_2D(Camera_Class &camera, V *pool, V *poly, int &count, bool keep_specular)
{
    int n = count;
    count = 0;
    if (n <= 0)
        return nullptr;
    int all = ~0, any = 0;
    for (int i = 0; i < n; ++i) {
        int code = (poly[i].sx < camera.Vp_x0 ? OUT_LEFT : 0) | (poly[i].sy < camera.Vp_y0 ? OUT_TOP : 0) |
                   (poly[i].sx > camera.Vp_x1 ? OUT_RIGHT : 0) | (poly[i].sy > camera.Vp_y1 ? OUT_BOTTOM : 0);
        all &= code;
        any |= code;
    }
    if (all)
        return nullptr;
    if (!any) {
        count = n;
        return poly;
    }
    const Boundary edges[4] = {{0, camera.Vp_x0, AT_OR_ABOVE}, {1, camera.Vp_y0, AT_OR_ABOVE},
                               {0, camera.Vp_x1, BELOW}, {1, camera.Vp_y1, BELOW}};
    const int bits[4] = {OUT_LEFT, OUT_TOP, OUT_RIGHT, OUT_BOTTOM};
    V *in = poly;
    V *out = pool + CLIP_POOL_2D_START;
    V *end = pool + CLIP_POOL_RECORDS;
    for (int e = 0; e < 4; ++e) {
        if (!(any & bits[e]))
            continue;
        n = Pass(camera, edges[e], in, n, out, static_cast<int>(end - out), keep_specular);
        if (n == 0)
            return nullptr;
        in = out;
        out += n;
    }
    count = n;
    return in;
}

// The near and far passes; poly moves to the result (the pool, or the
// input itself when no pass was needed). 0 when nothing remains.
template <class V> int Clip_3D(Camera_Class &camera, V *pool, V *&poly, int count, bool keep_specular)
{
    if (count <= 0)
        return 0;
    float near_z = static_cast<float>(camera.Frustrum_Corners[0].z);
    float far_z = static_cast<float>(camera.Frustrum_Corners[4].z);
    int all = ~0, any = 0;
    for (int i = 0; i < count; ++i) {
        int code = (poly[i].sz < far_z ? OUT_FAR : 0) | (poly[i].sz > near_z ? OUT_NEAR : 0);
        all &= code;
        any |= code;
    }
    if (all)
        return 0;
    V *out = pool;
    V *limit = pool + CLIP_POOL_2D_START;
    if (any & OUT_NEAR) {
        count = Pass(camera, Boundary{2, near_z, AT_OR_BELOW}, poly, count, out, static_cast<int>(limit - out),
                     keep_specular);
        if (count == 0)
            return 0;
        poly = out;
        out += count;
    }
    if (any & OUT_FAR) {
        count = Pass(camera, Boundary{2, far_z, ABOVE}, poly, count, out, static_cast<int>(limit - out),
                     keep_specular);
        if (count == 0)
            return 0;
        poly = out;
    }
    return count;
}

}  // namespace clip_passes
