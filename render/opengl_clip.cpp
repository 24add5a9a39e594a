// The OpenGL camera's handlers of handed-back polygons: clipping against
// the near and far planes and the viewport, projection to buffer
// coordinates and depth, and triangulation, as fan indices (primitive mode
// 0) or whole triangles (mode 1). One template serves both vertex sets;
// the second set carries a second layer of texture coordinates.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "host/mt7_assert.h"
#include "render/clip_passes.h"
#include "render/opengl_camera.h"

namespace {

typedef OpenGLCamera Cam;

// Selects the scratch pool that matches the vertex type, so one template body can serve both sets.
// The pools are static and shared, so a polygon left in one lasts only until the next handler
// writes there.
template <class V> V *Pool();
template <> _D3DTLVERTEX *Pool<_D3DTLVERTEX>() { return Camera_Class::Clippoly_Pool; }
template <> _D3DTLVERTEX1 *Pool<_D3DTLVERTEX1>() { return OpenGLCamera::Clippoly_Pool1; }

template <class V> int Set_Index()
{
    return clip_passes::Two_Layers<V>() ? 1 : 0;
}

// The first record after those already counted in the buffer. The handlers find the incoming
// polygon here and leave their result here too. None of them advances Vertex_Count; they return
// the number of records, and calling this twice within one handler gives the same address.
template <class V> V *Write_Position(OpenGLPrimitiveBuffer *b)
{
    return static_cast<V *>(b->Vertex_Pointer[Set_Index<V>()]) + b->Vertex_Count;
}

// Counts from Vertex_Count, like Write_Position, so it covers a result that replaces the incoming
// polygon. Clipping can add corners, which is why handlers repeat the check whenever the count may
// have grown.
template <class V> void Check_Room(OpenGLPrimitiveBuffer *b, int records)
{
    MT7_ASSERT_MSG(b->Vertex_Count + static_cast<unsigned int>(records) <= PRIMITIVE_MAX_RECORDS, "opengl_clip",
                   "the polygon fits its buffer");
}

// Touches a destination before it is written, so that its cache line is
// on its way while the record is computed; the value read is not used.
template <class T> T &Warm(T &destination)
{
    int word;
    memcpy(&word, &destination, sizeof word);
    Warm_Cache = word;
    return destination;
}

// Used in pairs around viewport clipping: multiplied by r before it, by 1/r after it. With z = -4,
// r is 0.25, so u = 0.8 is clipped as 0.2 and then multiplied by 4 to give 0.8 again.
template <class V> void Scale_UV(V &v, float k)
{
    v.tu *= k;
    v.tv *= k;
    if constexpr (clip_passes::Two_Layers<V>()) {
        v.tu2 *= k;
        v.tv2 *= k;
    }
}

template <class V> void Copy_UV(V &dst, const V &src)
{
    dst.tu = src.tu;
    dst.tv = src.tv;
    if constexpr (clip_passes::Two_Layers<V>()) {
        dst.tu2 = src.tu2;
        dst.tv2 = src.tv2;
    }
}

// The handlers keep the specular colour of new vertices.
template <class V> V *Clip_2D(Cam &camera, V *poly, int &count)
{
    // The count goes in as the corners supplied and comes back as the corners kept. Callers treat
    // a null result as nothing left, and otherwise must use the returned pointer, which need not
    // be the one passed in.
    return clip_passes::Clip_2D(camera, Pool<V>(), poly, count, true);
}

template <class V> int Clip_3D(Cam &camera, V *&poly, int count)
{
    // The polygon pointer is passed by reference because the clipped corners may end up somewhere
    // other than the caller's array. A return of 0 means nothing remains.
    return clip_passes::Clip_3D(camera, Pool<V>(), poly, count, true);
}

const float OPENGL_CLIP_MIN_DOUBLE_AREA_SQUARED = 4.0f;
const float DEPTH_MIN = 1.0f / 65536;
const float DEPTH_MAX = 65535.0f / 65536;
// The mode-1 depth bias scales with the first vertex's depth term when it
// is small, else with this.
const float BIAS_SCALE_LIMIT = 0.1f;
const float BIAS_SCALE_FAR = 0.04f;
// Projection without clipping needs points at least this far from the eye.
const float MIN_PROJECT_DEPTH = 0.0001f;

// The sum is twice the signed area, and squaring it makes the winding irrelevant. Polygons below
// one square pixel are rejected: (0,0), (1,0), (0,1) gives s = -1, and 1 < 4, while (0,0), (2,0),
// (0,2) gives s = -4, and 16 is kept. One or two points always sum to zero for finite coordinates,
// so they are rejected as well. m must be at least 1, as v[m - 1] is read.
template <class V> bool Too_Small(const V *v, int m)
{
    float s = (v[0].sx - v[m - 1].sx) * (v[0].sy + v[m - 1].sy);
    for (int i = 1; i < m; ++i)
        s += (v[i].sx - v[i - 1].sx) * (v[i].sy + v[i - 1].sy);
    return s * s < OPENGL_CLIP_MIN_DOUBLE_AREA_SQUARED;
}

// Camera space to pane coordinates, sz keeping r = -1/z and the texture
// coordinates multiplied by r, from src[i] into dst[i] (which may be the
// same record, or an earlier one of the same array).
template <class V> void Project_Keep_R(Cam &camera, V *dst, const V *src, int m)
{
    for (int i = 0; i < m; ++i) {
        // A full copy is taken first because dst[i] may be this very record, and sz is overwritten
        // while later lines still need the old values. Running upwards also keeps the source
        // intact when dst lies earlier in the same array.
        V v = src[i];
        float r = -1.0f / v.sz;
        V &d = Warm(dst[i]);
        d.sx = camera.Xcenter + camera.Xscale * v.sx * r;
        d.sy = camera.Ycenter + camera.Yscale * v.sy * r;
        d.sz = r;
        d.color = v.color;
        d.specular = v.specular;
        Copy_UV(d, v);
        // Texture coordinates are not linear across the screen, but their products with r are, as
        // is r itself. Viewport clipping can therefore interpolate them along an edge without
        // bending the texture.
        Scale_UV(d, r);
    }
}

float Clamp_Depth(float z)
{
    return z < DEPTH_MIN ? DEPTH_MIN : z > DEPTH_MAX ? DEPTH_MAX : z;
}

// Differs from Clamp_Depth at the near end: it lets 0 through, where Clamp_Depth stops at 1/65536.
// Both stop just short of 1.
float Clamp_Unit_Depth(float z)
{
    return z < 0.0f ? 0.0f : z > DEPTH_MAX ? DEPTH_MAX : z;
}

void Occlude(Cam &camera, const _D3DTLVERTEX *w, int m)
{
    // A polygon with too many corners is left out of the occlusion map but is still drawn, since
    // the callers go on regardless.
    if (!camera.Occlusion_Test || !camera.Occlusion_Map || m > OCCLUSION_MAX_CORNERS || m <= 0)
        return;
    OCC_POLY poly;
    poly.Corner_Count = m;
    for (int i = 0; i < m; ++i) {
        poly.Corner[i].x = w[i].sx * camera.Occlusion_Xscale;
        poly.Corner[i].y = w[i].sy * camera.Occlusion_Yscale;
    }
    camera.Occlusion_Map->Scan_Poly(&poly);
}

// Overload resolution prefers the plain function above for the first vertex set, so this template
// handles the second set and forwards to it without calling itself.
template <class V> void Occlude(Cam &camera, const V *w, int m)
{
    // Both records place sx and sy alike.
    static_assert(sizeof(V) == sizeof(_D3DTLVERTEX), "screen records share one layout");
    Occlude(camera, reinterpret_cast<const _D3DTLVERTEX *>(w), m);
}

// Indices are absolute, counted from Vertex_Count, so this must run before the caller adds the
// polygon's records to that count. With 10 records present and m = 5 it writes 10 11 12, 10 12 13,
// 10 13 14: 3 * (5 - 2) = 9 indices. Index_Count is advanced here, unlike Vertex_Count.
void Fan(OpenGLPrimitiveBuffer *b, int m)
{
    if (m < 3)
        return;
    MT7_ASSERT_MSG(b->Index_Count + 3u * static_cast<unsigned int>(m - 2) <= PRIMITIVE_MAX_INDICES, "opengl_clip",
                   "the polygon's triangles fit the buffer");
    const unsigned int v = b->Vertex_Count;
    Warm(b->Indices[b->Index_Count]);
    for (int j = 2; j < m; ++j) {
        b->Indices[b->Index_Count++] = v;
        b->Indices[b->Index_Count++] = v + static_cast<unsigned int>(j - 1);
        b->Indices[b->Index_Count++] = v + static_cast<unsigned int>(j);
    }
}

// The same fan as above, but with copied records: m = 4 gives corners 0 1 2 0 2 3 and returns 6.
// dst must not overlap src, because output runs ahead of input; in place, the fourth write would
// destroy corner 3 before it is read. The list handlers therefore build the polygon in the pool
// first.
template <class V> int Triangles(V *dst, const V *src, int m)
{
    if (m < 3)
        return 0;
    int k = 0;
    for (int i = 2; i < m; ++i) {
        Warm(dst[k]);
        dst[k++] = src[0];
        dst[k++] = src[i - 1];
        dst[k++] = src[i];
    }
    return k;
}

template <class V> int Triangles_Into_Buffer(OpenGLPrimitiveBuffer *b, const V *src, int m)
{
    if (m < 3)
        return 0;
    Check_Room<V>(b, 3 * (m - 2));
    return Triangles(Write_Position<V>(b), src, m);
}

// ---- primitive mode 0 ----

template <class V> int Clip_3D_Indexed(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    V *w = Write_Position<V>(b);
    // src starts at the buffer, and Clip_3D may redirect it. Projection then writes to w in either
    // case, which brings the polygon back into the buffer.
    V *src = w;
    int m = Clip_3D(camera, src, n);
    if (m == 0)
        return 0;
    Check_Room<V>(b, m);
    Project_Keep_R(camera, w, src, m);
    // The area is tested on the projected polygon before the viewport cuts it, so a large polygon
    // with just a sliver on screen is still drawn.
    if (Too_Small(w, m))
        return 0;
    V *clipped = Clip_2D(camera, w, m);
    if (!clipped)
        return 0;
    // The viewport can add corners, so the earlier check no longer covers m.
    Check_Room<V>(b, m);
    for (int i = 0; i < m; ++i) {
        V v = clipped[i];
        float r = v.sz;
        V &d = Warm(w[i]);
        d.rhw = r;
        // Xadd and Yadd go on after clipping, because the clip works in pane coordinates.
        d.sx = camera.Xadd + v.sx;
        d.sy = camera.Yadd + v.sy;
        d.sz = (camera.Zadd + camera.Zbias) + camera.Zscale * r;
        if (clip_passes::Two_Layers<V>())
            d.sz = Clamp_Unit_Depth(d.sz);
        d.color = v.color;
        d.specular = v.specular;
        Copy_UV(d, v);
        Scale_UV(d, 1.0f / r);
    }
    Occlude(camera, w, m);
    Fan(b, m);
    return m;
}

template <class V> int Project_3D_Indexed_Vertex(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    if (n <= 0)
        return 0;
    V *w = Write_Position<V>(b);
    for (int i = 0; i < n; ++i) {
        V &v = Warm(w[i]);
        // Works in place, so r is taken from sz before sz is replaced by the buffer depth. Texture
        // coordinates stay untouched: no edge is cut here, and rhw carries r for the perspective.
        float r = -1.0f / v.sz;
        v.sx = (camera.Xadd + camera.Xcenter) + r * camera.Xscale * v.sx;
        v.sy = (camera.Yadd + camera.Ycenter) + r * camera.Yscale * v.sy;
        v.rhw = r;
        v.sz = (camera.Zadd + camera.Zbias) + r * camera.Zscale;
        if (clip_passes::Two_Layers<V>() && i > 0)
            v.sz = Clamp_Unit_Depth(v.sz);
    }
    // The records have been projected already when a tiny polygon is refused; a result of 0 tells
    // the caller not to count them.
    return Too_Small(w, n) ? 0 : n;
}

template <class V> int Project_3D_Indexed_Polygon(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    int m = Project_3D_Indexed_Vertex<V>(camera, b, n);
    if (m == 0)
        return 0;
    Occlude(camera, Write_Position<V>(b), m);
    Fan(b, m);
    return m;
}

template <class V> int Project_2D_Indexed_Vertex(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    if (n <= 0)
        return n;
    V *w = Write_Position<V>(b);
    for (int i = 0; i < n; ++i) {
        V &v = Warm(w[i]);
        v.sx += camera.Xadd;
        v.sy += camera.Yadd;
        // Here sz arrives as minus r rather than as a camera-space z, so it is negated instead of
        // inverted: -0.25 gives r = 0.25.
        float r = -v.sz;
        v.rhw = r;
        v.sz = (camera.Zadd + camera.Zbias) + r * camera.Zscale;
    }
    return n;
}

template <class V> int Project_2D_Indexed_Polygon(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    // The occlusion map gets the corners as they stand before Xadd and Yadd are added, so moving
    // this call below the projection would change what it scans. Fan needs just the count and
    // Vertex_Count, so it can run before the coordinates are final.
    Occlude(camera, Write_Position<V>(b), n);
    Fan(b, n);
    return Project_2D_Indexed_Vertex<V>(camera, b, n);
}

// Clips the n records at W to the viewport and puts the result back at W;
// the count kept, 0 when nothing remains.
template <class V> int Clip_2D_In_Place(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    V *w = Write_Position<V>(b);
    int m = n;
    V *p = Clip_2D(camera, w, m);
    if (!p)
        return 0;
    // When the clip returns the buffer itself the records are already in place, and memcpy must
    // not be given overlapping ranges.
    if (p != w) {
        Check_Room<V>(b, m);
        Warm(*w);
        memcpy(w, p, sizeof(V) * static_cast<size_t>(m));
    }
    return m;
}

template <class V> int Clip_2D_Indexed(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    int m = Clip_2D_In_Place<V>(camera, b, n);
    return m == 0 ? 0 : Project_2D_Indexed_Polygon<V>(camera, b, m);
}

// ---- primitive mode 1 ----

template <class V> int Clip_3D_List(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    V *src = Write_Position<V>(b);
    int m = Clip_3D(camera, src, n);
    if (m == 0)
        return 0;
    // The projected polygon occupies the start of the pool while the 2D clip writes its output
    // further up. More corners than this would run into that output.
    MT7_ASSERT_MSG(m <= CLIP_POOL_2D_START, "opengl_clip", "the projected polygon fits below the 2D output");
    V *pool = Pool<V>();
    Project_Keep_R(camera, pool, src, m);
    V *clipped = Clip_2D(camera, pool, m);
    if (!clipped)
        return 0;
    // Read before the loop, which overwrites sz. The first corner sets one bias for the whole
    // polygon: r0 = 0.05 scales Zbias by 0.0025, and r0 = 0.5 by 0.04.
    float r0 = clipped[0].sz;
    float depth = camera.Zadd + camera.Zbias * (r0 < BIAS_SCALE_LIMIT ? r0 * r0 : BIAS_SCALE_FAR);
    for (int i = 0; i < m; ++i) {
        V &v = Warm(clipped[i]);
        float r = v.sz;
        v.sx += camera.Xadd;
        v.sy += camera.Yadd;
        v.rhw = r;
        v.sz = Clamp_Depth(depth + camera.Zscale * r);
        Scale_UV(v, 1.0f / r);
    }
    return Triangles_Into_Buffer(b, clipped, m);
}

template <class V> int Project_3D_List(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    if (n < 3)
        return 0;
    MT7_ASSERT_MSG(n <= CLIP_POOL_2D_START, "opengl_clip", "the projected polygon fits the scratch pool");
    V *w = Write_Position<V>(b);
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(w[i].sz) >= MIN_PROJECT_DEPTH))
            return 0;   // at the eye: no projection exists
    float z0 = w[0].sz;
    float depth = camera.Zadd + camera.Zbias * (z0 < BIAS_SCALE_LIMIT ? 1.0f / (z0 * z0) : BIAS_SCALE_FAR);
    V *pool = Pool<V>();
    for (int i = 0; i < n; ++i) {
        // The source stays in the buffer and the projection goes to the pool, since the triangles
        // are then written over the source.
        const V &v = w[i];
        V &d = Warm(pool[i]);
        float r = -1.0f / v.sz;
        d.sx = (camera.Xadd + camera.Xcenter) + r * camera.Xscale * v.sx;
        d.sy = (camera.Yadd + camera.Ycenter) + r * camera.Yscale * v.sy;
        d.rhw = r;
        d.sz = Clamp_Depth(depth + camera.Zscale * r);
        d.color = v.color;
        d.specular = v.specular;
        Copy_UV(d, v);
    }
    return Triangles_Into_Buffer(b, pool, n);
}

template <class V> int Project_2D_List(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    if (n < 3)
        return 0;
    MT7_ASSERT_MSG(n <= CLIP_POOL_2D_START, "opengl_clip", "the polygon fits the scratch pool");
    V *w = Write_Position<V>(b);
    V *pool = Pool<V>();
    for (int i = 0; i < n; ++i) {
        const V &v = w[i];
        V &d = Warm(pool[i]);
        d.sx = v.sx + camera.Xadd;
        d.sy = v.sy + camera.Yadd;
        // Depth is the negated sz as it stands, without Zadd, Zscale or a clamp, and rhw = 1 makes
        // the texture mapping affine.
        d.sz = -v.sz;
        d.rhw = 1.0f;
        d.color = v.color;
        d.specular = v.specular;
        Copy_UV(d, v);
    }
    return Triangles_Into_Buffer(b, pool, n);
}

template <class V> int Clip_2D_List(Cam &camera, OpenGLPrimitiveBuffer *b, int n)
{
    int m = Clip_2D_In_Place<V>(camera, b, n);
    return m == 0 ? 0 : Project_2D_List<V>(camera, b, m);
}

}  // namespace

// Each use defines two members, the second with a 1 appended to its name, which differ in the
// vertex type they read from the buffer.
#define MT7_HANDLER_PAIR(name, impl)                                                                            \
    int OpenGLCamera::name(OpenGLPrimitiveBuffer *b, int count) { return impl<_D3DTLVERTEX>(*this, b, count); } \
    int OpenGLCamera::name##1(OpenGLPrimitiveBuffer *b, int count) { return impl<_D3DTLVERTEX1>(*this, b, count); }

// Where a member and its template share a name, the leading :: is required; inside the member, the
// plain name would find the member itself.
MT7_HANDLER_PAIR(Clip_3D_Indexed_Poly, Clip_3D_Indexed)
MT7_HANDLER_PAIR(Clip_2D_Indexed_Poly, Clip_2D_Indexed)
MT7_HANDLER_PAIR(Project_3D_Indexed_Polygon, ::Project_3D_Indexed_Polygon)
MT7_HANDLER_PAIR(Project_3D_Indexed_Vertex, ::Project_3D_Indexed_Vertex)
MT7_HANDLER_PAIR(Project_2D_Indexed_Polygon, ::Project_2D_Indexed_Polygon)
MT7_HANDLER_PAIR(Project_2D_Indexed_Vertex, ::Project_2D_Indexed_Vertex)
MT7_HANDLER_PAIR(Clip_3D_Poly, Clip_3D_List)
MT7_HANDLER_PAIR(Project_3D_Polygon, Project_3D_List)
MT7_HANDLER_PAIR(Project_2D_Polygon, Project_2D_List)
#undef MT7_HANDLER_PAIR

int OpenGLCamera::Clip_2D_Poly(OpenGLPrimitiveBuffer *b, int count)
{
    return Clip_2D_List<_D3DTLVERTEX>(*this, b, count);
}

int OpenGLCamera::Clip_2D_Poly1(OpenGLPrimitiveBuffer *b, int count)
{
    return Clip_2D_List<_D3DTLVERTEX1>(*this, b, count);
}

// Clips a loose array instead of a buffer. The result can lie in the shared pool, so it has to be
// used before the next clip.
_D3DTLVERTEX *OpenGLCamera::Clip_2D_Poly(_D3DTLVERTEX *poly, int &count)
{
    return Clip_2D(*this, poly, count);
}

_D3DTLVERTEX1 *OpenGLCamera::Clip_2D_Poly1(_D3DTLVERTEX1 *poly, int &count)
{
    return Clip_2D(*this, poly, count);
}

// dst needs room for 3 * (count - 2) records and must not overlap src; neither is checked here.
int OpenGLCamera::Break_to_Triangle(_D3DTLVERTEX *dst, _D3DTLVERTEX *src, int count)
{
    return Triangles(dst, src, count);
}

int OpenGLCamera::Break_to_Triangle1(_D3DTLVERTEX1 *dst, _D3DTLVERTEX1 *src, int count)
{
    return Triangles(dst, src, count);
}

// For polygons whose records are already final in the buffer: it adds indices and leaves the
// vertices alone.
void OpenGLCamera::Break_to_Indexed_Triangle(OpenGLPrimitiveBuffer *b, int count)
{
    Occlude(*this, Write_Position<_D3DTLVERTEX>(b), count);
    Fan(b, count);
}

void OpenGLCamera::Break_to_Indexed_Triangle1(OpenGLPrimitiveBuffer *b, int count)
{
    Occlude(*this, Write_Position<_D3DTLVERTEX1>(b), count);
    Fan(b, count);
}
