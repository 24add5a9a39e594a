// Clipping against the near and far planes and the viewport, projection,
// and the colour interpolation every clipping routine uses for new vertices.
#include <cmath>
#include <cstring>

#include "host/mt7_assert.h"
#include "render/camera.h"
#include "render/clip_passes.h"

const double Float2Int = 6755399441055744.0;
int Warm_Cache = 0;

int8_t Camera_Class::Color_Table[COLOR_TABLE_SIZE];
unsigned char Camera_Class::Clip_Scrach_Buffer[CLIP_SCRATCH_SIZE];
_D3DTLVERTEX *Camera_Class::Clippoly_Pool = nullptr;

namespace {

const int COLOR_STEPS = 256;
const int COLOR_DELTA_OFFSET = 256;
// A polygon smaller than one square pixel (doubled area squared) is dropped.
const float MIN_DOUBLE_AREA_SQUARED = 4.0f;
// The 3D passes write from record 0 up to the 2D area: near output then far
// output, each at most one vertex more than its input.
const int CLIP_3D_MAX_VERTICES = (CLIP_POOL_2D_START - 3) / 2;

}  // namespace

int Float_To_Int(double x)
{
    double shifted = x + Float2Int;
    uint64_t bits;
    memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

void Camera_Class::Init_Clipping_Tables()
{
    // Row 0 (d = -256) stays zero; entry (d + 256) * 256 + t = floor(d t / 256),
    // kept modulo 256: only the low byte of a + entry is ever used.
    memset(Color_Table, 0, COLOR_STEPS);
    for (int d = -255; d <= 255; ++d)
        for (int t = 0; t < COLOR_STEPS; ++t) {
            int value = static_cast<int>(std::floor(d * t / 256.0));
            Color_Table[(d + COLOR_DELTA_OFFSET) * COLOR_STEPS + t] = static_cast<int8_t>(value);
        }
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(Clip_Scrach_Buffer) + CLIP_POOL_ALIGN) & ~uintptr_t(CLIP_POOL_ALIGN - 1);
    Clippoly_Pool = reinterpret_cast<_D3DTLVERTEX *>(aligned);
}

unsigned int Camera_Class::Interpolate_Color_Quad(unsigned int t, unsigned int c0, unsigned int c1)
{
    unsigned int result = 0;
    for (int k = 0; k < 4; ++k) {
        int a = static_cast<int>((c0 >> (8 * k)) & 0xFF);
        int d = static_cast<int>((c1 >> (8 * k)) & 0xFF) - a;
        int step = Color_Table[(d + COLOR_DELTA_OFFSET) * COLOR_STEPS + static_cast<int>(t & 0xFF)];
        result |= static_cast<unsigned int>((a + step) & 0xFF) << (8 * k);
    }
    return result;
}

// The base camera's new vertices carry no specular colour.
_D3DTLVERTEX *Camera_Class::Clip_2D_Poly(_D3DTLVERTEX *poly, int &count)
{
    return clip_passes::Clip_2D(*this, Clippoly_Pool, poly, count, false);
}

int Camera_Class::Clip_3D_Passes(_D3DTLVERTEX *&poly, int count)
{
    return clip_passes::Clip_3D(*this, Clippoly_Pool, poly, count, false);
}

// Projects into the pool from record 0; sz keeps r = -1/z for the write-back.
// The count, or 0 when the polygon covers less than a square pixel.
int Camera_Class::Project_Into_Pool(const _D3DTLVERTEX *poly, int count)
{
    _D3DTLVERTEX *out = Clippoly_Pool;
    for (int i = 0; i < count; ++i) {
        _D3DTLVERTEX v = poly[i];
        float r = -1.0f / v.sz;
        out[i].sx = Xcenter + Xscale * v.sx * r;
        out[i].sy = Ycenter + Yscale * v.sy * r;
        out[i].sz = r;
        out[i].tu = v.tu * r;
        out[i].tv = v.tv * r;
        out[i].color = v.color;
        out[i].specular = 0;
    }
    float doubled_area = (out[0].sx - out[count - 1].sx) * (out[0].sy + out[count - 1].sy);
    for (int i = 1; i < count; ++i)
        doubled_area += (out[i].sx - out[i - 1].sx) * (out[i].sy + out[i - 1].sy);
    return doubled_area * doubled_area < MIN_DOUBLE_AREA_SQUARED ? 0 : count;
}

int Camera_Class::Clip_3D_Poly(_D3DTLVERTEX *poly, int count)
{
    if (count <= 0)
        return 0;
    MT7_ASSERT(count <= CLIP_3D_MAX_VERTICES, "camera");
    _D3DTLVERTEX *source = poly;
    int n = Clip_3D_Passes(source, count);
    if (n == 0 || Project_Into_Pool(source, n) == 0)
        return 0;
    _D3DTLVERTEX *clipped = Clip_2D_Poly(Clippoly_Pool, n);
    if (!clipped)
        return 0;
    for (int i = 0; i < n; ++i) {
        const _D3DTLVERTEX &v = clipped[i];
        float r = v.sz;
        poly[i].sx = Xadd + v.sx;
        poly[i].sy = Yadd + v.sy;
        poly[i].rhw = r;
        poly[i].sz = r * Zscale + Zadd;
        poly[i].color = v.color;
        poly[i].specular = 0;
        poly[i].tu = v.tu;
        poly[i].tv = v.tv;
    }
    return n;
}

int Camera_Class::Project_2D_Polygon(_D3DTLVERTEX *dst, _D3DTLVERTEX *src, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i].sx = src[i].sx + Xadd;
        dst[i].sy = src[i].sy + Yadd;
        dst[i].sz = src[i].sz * Zscale;
        dst[i].rhw = 1.0f;
        dst[i].color = src[i].color;
        dst[i].specular = 0;
        dst[i].tu = src[i].tu;
        dst[i].tv = src[i].tv;
    }
    return count;
}

int Camera_Class::Project_3D_Polygon(_D3DTLVERTEX *poly, int count)
{
    for (int i = 0; i < count; ++i) {
        _D3DTLVERTEX &v = poly[i];
        float r = -1.0f / v.sz;
        v.sx = Xadd + Xcenter + r * Xscale * v.sx;
        v.sy = Yadd + Ycenter + r * Yscale * v.sy;
        v.rhw = r;
        v.sz = r * Zscale + Zadd;
        v.tu *= r;
        v.tv *= r;
    }
    return count;
}
