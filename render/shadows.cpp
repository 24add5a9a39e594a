/*
 * Rasterises the silhouette of an object's parts as plain alpha values into a shared temporary
 * buffer, then blurs that buffer and packs it with a fixed colour into texture pixels. A frame
 * runs in order: clear the current buffer, draw the parts, then finish with the filter passes, the
 * transfer and the blanked border. Triangles go through an edge scan that leaves one span per row
 * in two module tables, which the fill reads straight afterwards. The buffers, their selector and
 * the edge tables are module state, so one shadow has to be finished before the next begins. A
 * blob circle painter and tests against the unit square stand apart from that path.
 */
#include "render/shadows.h"

#include "host/mt7_assert.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

alignas(16) uint32_t tempBUFF[2][SHADOW_BUFFER_WORDS];
uint8_t currentBUFF = 0;
int32_t left[SHADOW_MAX_SIDE];
int32_t right[SHADOW_MAX_SIDE];
// Only the low 16 bits are meaningful, because clear_word repeats them in both halves of a word.
uint32_t CLEAR_COLOR = 0;
// The temporary buffers hold alpha as a small number in the low bits. The transfer shifts it to
// the top of the texel: 0x70 << 24 joined with 0x101010 gives 0x70101010.
uint32_t DRAW_ALPHA_32 = 0x70;
uint32_t DRAW_COLOR_32 = 0x70101010;
// The 16-bit counterpart has four bits of alpha: 7 << 12 joined with 0x111 gives 0x7111. The alpha
// digit inside DRAW_COLOR itself is masked off by the transfer.
uint16_t DRAW_ALPHA = 7;
uint16_t DRAW_COLOR = 0x7111;
// The blob circle is uploaded as 8-bit RGBA like every texture, so it is
// drawn with 32-bit pixels.
int32_t BPPixel = 32;

namespace {

const char *const SHADOWS_UNIT = "shadows";
constexpr uint32_t RGB_MASK_32 = 0xFFFFFF;
constexpr uint16_t RGB_MASK_16 = 0xFFF;
constexpr int ALPHA_SHIFT_32 = 24;
constexpr int ALPHA_SHIFT_16 = 12;

bool aligned4(const void *p)
{
    return (reinterpret_cast<uintptr_t>(p) & 3) == 0;
}

// Builds one 32-bit word that clears two 16-bit pixels at once, or one 32-bit pixel.
uint32_t clear_word()
{
    return (CLEAR_COLOR << 16) | CLEAR_COLOR;
}

// Truncation toward zero of a pixel coordinate. A value beyond the integer
// range (a vertex thrown far off by its matrix) answers -1, which lies
// outside every texture.
int32_t to_pixel(double v)
{
    // The test is written negated so that a NaN, which fails both comparisons, also answers -1
    // instead of reaching a cast with an undefined result.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return -1;
    return static_cast<int32_t>(v);
}

// Writes the edge's x for rows y0 to y1 - 1; row y1 is left to whatever edge starts there. Integer
// error stepping rounds the exact x up in both directions, so an edge gives the same columns
// whichever way it leans. The caller must pass y1 > y0 for a slanted edge, since the shallow case
// divides by dy.
void scanEdge(int32_t *edge, int x0, int y0, int x1, int y1)
{
    MT7_ASSERT_MSG(y0 >= 0 && y1 < SHADOW_MAX_SIDE, SHADOWS_UNIT, "y0>=0 && y1 < 128");
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0) {
        for (int y = y0; y < y1; ++y)
            edge[y] = x0;
        return;
    }
    const int step = dx > 0 ? 1 : -1;
    const int a = dx > 0 ? dx : -dx;
    int x = x0;
    // The starting error makes both directions round up. From (0,0) to (2,4) the rows get 0, 1, 1,
    // 2; from (2,0) to (0,4), starting at 1 - 4 = -3, they get 2, 2, 1, 1.
    int e = dx > 0 ? 0 : 1 - dy;
    if (a < dy) {
        for (int y = y0; y < y1; ++y) {
            edge[y] = x;
            e += a;
            if (e > 0) {
                e -= dy;
                x += step;
            }
        }
        return;
    }
    // A shallow edge moves at least one whole pixel per row, so the whole part q is added directly
    // and only the remainder r feeds the error. With dx = 7 and dy = 3, q is 2 and r is 1, giving
    // x = 0, 3, 5.
    const int q = a / dy, r = a % dy;
    for (int y = y0; y < y1; ++y) {
        edge[y] = x;
        x += step * q;
        e += r;
        if (e > 0) {
            e -= dy;
            x += step;
        }
    }
}

// Sorts three corners by y: top, middle, bottom.
void sort_corners(const TwoDPoint *v, int &top, int &mid, int &bot)
{
    top = 0;
    mid = 1;
    bot = 2;
    if (v[1].y < v[0].y) {
        top = 1;
        mid = 0;
    }
    if (v[2].y < v[top].y) {
        bot = top;
        top = 2;
    }
    if (v[bot].y < v[mid].y) {
        int t = mid;
        mid = bot;
        bot = t;
    }
    MT7_ASSERT_MSG(v[top].y <= v[mid].y && v[mid].y <= v[bot].y, SHADOWS_UNIT,
                   "(v[top].y<=v[mid].y) && (v[mid].y<=v[bot].y)");
}

// Adding a half before truncating rounds to the nearest pixel for positive values: 3.6 becomes 4.
// As truncation goes toward zero, values down to just above -1.5 still land on pixel 0.
TwoDPoint pixel_of(const SHORT_VECTOR_3D &p)
{
    return TwoDPoint{to_pixel(p.x + 0.5f), to_pixel(p.y + 0.5f)};
}

// Index i must lie inside the outer ring of the image, because the sum reads one pixel beyond it
// in each direction.
uint32_t sum3x3_32(const uint32_t *src, int w, int i)
{
    const uint32_t *up = src + i - w, *mid = src + i, *down = src + i + w;
    return up[-1] + up[0] + up[1] + mid[-1] + mid[0] + mid[1] + down[-1] + down[0] + down[1];
}

uint16_t sum3x3_16(const uint16_t *src, int w, int i)
{
    const uint16_t *up = src + i - w, *mid = src + i, *down = src + i + w;
    return static_cast<uint16_t>(up[-1] + up[0] + up[1] + mid[-1] + mid[0] + mid[1] + down[-1] + down[0] +
                                 down[1]);
}

// The index counts 32-bit words, not bytes. Copying through memcpy avoids writing to a byte buffer
// through a pointer of another type.
void put_word(unsigned char *texels, int i, uint32_t v)
{
    memcpy(texels + 4 * i, &v, 4);
}

}  // namespace

// Several callers discard the result and call this for its check that the picture fits a temporary
// buffer.
int Shadow_Geometry_Class::Pixel_Count() const
{
    const int count = currentbuffer->Width * currentbuffer->Height;
    // The temporary buffers hold at most 128 by 128 pixels.
    MT7_ASSERT(count >= 0 && count <= SHADOW_BUFFER_WORDS, SHADOWS_UNIT);
    return count;
}

// Takes the vertices to texture pixels in one step, then draws either bare vertices or the faces
// turned to the light. A part without geometry adds nothing. The buffer must already be cleared,
// and parts accumulate in it until Finish_Shadow_Texture.
void Shadow_Geometry_Class::Draw_Mesh(Object_Class *part, Matrix_3D_Class &partToWorld,
                                      Matrix_3D_Class &worldToTexture)
{
    const Matrix_3D_Class m = partToWorld * worldToTexture;
    SINGLE_MESH_GEOMETRY *geo = part->Get_Geometry();
    if (!geo)
        return;
    // The vertex count has to be checked before the transform, which fills a fixed array on the
    // stack.
    MT7_ASSERT_MSG(geo->Vertex_Count < SHADOW_MAX_VERTICES, SHADOWS_UNIT, "Geo->Vertex_Count < 4096");
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    SHORT_VECTOR_3D pixels[SHADOW_MAX_VERTICES];
    m.Vector_Transform(pixels, geo->Vertex, geo->Vertex_Count);
    // At low detail the faces and the light test are skipped; the filter passes are what spread
    // the single marked pixels.
    if (m_LOD_Index == SHADOW_LOW) {
        DrawShadowVertices(pixels, geo->Vertex_Count);
        return;
    }
    for (FACE *face = geo->Face; face; face = face->Next) {
        if (face->Vertex_Count < 3)
            continue;
        // Only the sign of the product with the light matters, so the rotated normal need not have
        // unit length.
        const Vector_3D_Class normal = m.Rotate_Vector(Vector_3D_Class(face->Plane.a, face->Plane.b, face->Plane.c));
        // Faces turned away from the light cast nothing; edge-on ones do.
        if (m_Light.Dot_Product(normal) < 0)
            continue;
        SHORT_VECTOR_3D &c0 = pixels[face->Index[0]];
        // Splits the polygon into a fan around its first corner. Corner k has its vertex number at
        // Index[3 * k], so a quad draws entries 0, 3, 6 and then 0, 6, 9.
        for (int k = 1; k + 1 < face->Vertex_Count; ++k)
            DrawShadowTriangle(c0, pixels[face->Index[3 * k]], pixels[face->Index[3 * (k + 1)]]);
    }
}

// A true result means nothing is left to fill: the triangle was dropped or already drawn as
// points. After false, the two edge tables are valid for rows yTop to yBottom - 1 until the next
// scan overwrites them.
bool Shadow_Geometry_Class::ScanTriangle(TwoDPoint *v, int &yTop, int &yBottom)
{
    MT7_ASSERT(m_LOD_Index == SHADOW_HIGH || m_LOD_Index == SHADOW_LOW, SHADOWS_UNIT);
    const int limit = (1 << m_LogSize[m_LOD_Index]) - 1;
    // A triangle with any corner outside is dropped whole, not clipped. This must come before the
    // area, whose products could overflow with far-off coordinates, and it is also what keeps
    // DrawSmallTriangle's writes inside the picture.
    for (int i = 0; i < 3; ++i)
        if (v[i].x < 0 || v[i].x > limit || v[i].y < 0 || v[i].y > limit)
            return true;
    // This is twice the signed area. Slivers of -1 to 1 might fill no pixel, so their corners are
    // marked instead; anything larger spans at least two different rows, which keeps the division
    // below from having a zero divisor.
    const int area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area <= 1 && area >= -1) {
        DrawSmallTriangle(v);
        return true;
    }
    int top, mid, bot;
    sort_corners(v, top, mid, bot);
    if (v[top].y == v[bot].y)
        return true;
    bool short_left;
    // With a flat top the long edge starts at the top corner and the short one at the middle
    // corner, so comparing their x decides the sides.
    if (v[mid].y == v[top].y) {
        short_left = v[mid].x < v[top].x;
    } else {
        // Finds the long edge's x on the middle corner's row. For top (10,0), middle (4,4) and
        // bottom (10,8) it is 10, which is right of 4, so the short edges go to the left table.
        // Integer division could misplace a corner lying within a pixel of the long edge.
        double xl = v[top].x + static_cast<double>(v[mid].y - v[top].y) * (v[bot].x - v[top].x) /
                                   (v[bot].y - v[top].y);
        short_left = xl > v[mid].x;
    }
    int32_t *short_edge = short_left ? left : right;
    int32_t *long_edge = short_left ? right : left;
    scanEdge(long_edge, v[top].x, v[top].y, v[bot].x, v[bot].y);
    // The two short edges share one table, the second continuing at the middle row where the first
    // stopped. A flat one is skipped because scanEdge cannot take zero height.
    if (v[top].y != v[mid].y)
        scanEdge(short_edge, v[top].x, v[top].y, v[mid].x, v[mid].y);
    if (v[mid].y != v[bot].y)
        scanEdge(short_edge, v[mid].x, v[mid].y, v[bot].x, v[bot].y);
    yTop = v[top].y;
    yBottom = v[bot].y;
    return false;
}

// Clears the current temporary buffer, not the texture's own pixels. A 16 by 16 picture takes 256
// words at 32 bits and 128 at 16 bits.
void Shadow_Geometry_Class::Clear_Shadow_Texture()
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    uint32_t *buf = Current_Temp_Buffer();
    MT7_ASSERT_MSG(aligned4(buf), SHADOWS_UNIT, "!((unsigned int)buf&0x00000003)");
    int words = Pixel_Count();
    if (m_Depth != 32)
        words /= 2;
    const uint32_t clear = clear_word();
    for (int i = 0; i < words; ++i)
        buf[i] = clear;
}

// Writes to the texture's own pixels, so it has to follow the transfer, which overwrites them all.
// At 16 bits each side word covers two pixels, so two columns are cleared on the left and right
// but one row at top and bottom.
void Shadow_Geometry_Class::ZeroEdges_Shadow_Texture()
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    unsigned char *buf = currentbuffer->Buffer;
    MT7_ASSERT_MSG(aligned4(buf), SHADOWS_UNIT, "!(((unsigned int)buf) & 3)");
    // Texels lie packed from the start of the buffer, whatever storage the
    // texture gives each pixel: one word per texel at 32 bits, two at 16.
    const int row_words = m_Depth == 32 ? currentbuffer->Width : currentbuffer->Width / 2;
    const int rows = currentbuffer->Height;
    if (row_words <= 0 || rows <= 0)
        return;
    const uint32_t clear = clear_word();
    for (int x = 0; x < row_words; ++x) {
        put_word(buf, x, clear);
        put_word(buf, (rows - 1) * row_words + x, clear);
    }
    for (int y = 0; y < rows; ++y) {
        put_word(buf, y * row_words, clear);
        put_word(buf, y * row_words + row_words - 1, clear);
    }
}

void Shadow_Geometry_Class::Finish_Shadow_Texture()
{
    for (int pass = 0; pass < m_FilterPasses; ++pass) {
        FilterShadowBuffer(tempBUFF[currentBUFF & 1], tempBUFF[(currentBUFF + 1) & 1], 0);
        // Flipping the selector makes the buffer just written the source of the next pass. Only
        // bit 0 is used, so wrapping from 255 to 0 keeps the alternation. With no passes the drawn
        // buffer is transferred as it is.
        ++currentBUFF;
    }
    TransferShadowBufferToTexture(tempBUFF[currentBUFF & 1]);
    ZeroEdges_Shadow_Texture();
}

// The 16-bit kind: two pixels per 32-bit word, low level of detail only.

void Shadow_Geometry_Class::DrawSmallTriangle(TwoDPoint *v)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    Pixel_Count();
    uint16_t *buf = reinterpret_cast<uint16_t *>(Current_Temp_Buffer());
    for (int i = 0; i < 3; ++i)
        buf[v[i].x + currentbuffer->Width * v[i].y] = DRAW_ALPHA;
}

void Shadow_Geometry_Class::DrawShadowVertices(SHORT_VECTOR_3D *vertices, int count)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT(currentbuffer->Width == 16, SHADOWS_UNIT);
    uint16_t *buf = reinterpret_cast<uint16_t *>(Current_Temp_Buffer());
    for (int i = count - 1; i >= 0; --i) {
        const uint32_t x = static_cast<uint32_t>(to_pixel(vertices[i].x));
        const uint32_t y = static_cast<uint32_t>(to_pixel(vertices[i].y));
        // The masks wrap any position into the 16 by 16 picture: 17 goes to 1, and the -1 of an
        // unusable coordinate goes to 15. The literal row length of 16 is why the width is
        // asserted.
        buf[(y & 15) * 16 + (x & 15)] = DRAW_ALPHA;
    }
}

void Shadow_Geometry_Class::DrawShadowTriangle(SHORT_VECTOR_3D &, SHORT_VECTOR_3D &, SHORT_VECTOR_3D &)
{
    // The 16-bit kind has no high level of detail.
    MT7_ASSERT_MSG(false, SHADOWS_UNIT, "0");
}

// Nine pixels are summed but divided by eight. A fully covered area keeps its level here, as 9 * 7
// = 63 and 63 >> 3 = 7.
void Shadow_Geometry_Class::FilterShadowBuffer(unsigned int *source, unsigned int *destination, unsigned int)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT_MSG(aligned4(source), SHADOWS_UNIT, "!((unsigned int)buf&0x00000003)");
    Pixel_Count();
    const uint16_t *src = reinterpret_cast<const uint16_t *>(source);
    uint16_t *dst = reinterpret_cast<uint16_t *>(destination);
    const int w = currentbuffer->Width, h = currentbuffer->Height;
    for (int y = 1; y < h - 1; ++y) {
        dst[y * w] = 0;
        for (int x = 1; x < w - 1; ++x)
            dst[y * w + x] = static_cast<uint16_t>(sum3x3_16(src, w, y * w + x) >> 3);
        dst[y * w + w - 1] = 0;
    }
}

void Shadow_Geometry_Class::TransferShadowBufferToTexture(unsigned int *source)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT_MSG(aligned4(source), SHADOWS_UNIT, "!((unsigned int)buf&0x00000003)");
    const uint16_t *src = reinterpret_cast<const uint16_t *>(source);
    unsigned char *texels = currentbuffer->Buffer;
    const int count = Pixel_Count();
    for (int i = 0; i < count; ++i) {
        // Only the low four bits of the alpha survive the narrowing to 16 bits.
        uint16_t texel = static_cast<uint16_t>((src[i] << ALPHA_SHIFT_16) | (DRAW_COLOR & RGB_MASK_16));
        memcpy(texels + 2 * i, &texel, 2);
    }
}

// The 32-bit kind.

void Shadow_Geometry_Class_32::DrawSmallTriangle(TwoDPoint *v)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    Pixel_Count();
    uint32_t *buf = Current_Temp_Buffer();
    for (int i = 0; i < 3; ++i)
        buf[v[i].x + currentbuffer->Width * v[i].y] = DRAW_ALPHA_32;
}

void Shadow_Geometry_Class_32::DrawShadowVertices(SHORT_VECTOR_3D *vertices, int count)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT(currentbuffer->Width == 16, SHADOWS_UNIT);
    uint32_t *buf = Current_Temp_Buffer();
    for (int i = count - 1; i >= 0; --i) {
        const uint32_t x = static_cast<uint32_t>(to_pixel(vertices[i].x));
        const uint32_t y = static_cast<uint32_t>(to_pixel(vertices[i].y));
        buf[(y & 15) * 16 + (x & 15)] = DRAW_ALPHA_32;
    }
}

void Shadow_Geometry_Class_32::DrawShadowTriangle(SHORT_VECTOR_3D &a, SHORT_VECTOR_3D &b, SHORT_VECTOR_3D &c)
{
    TwoDPoint v[3] = {pixel_of(a), pixel_of(b), pixel_of(c)};
    int yTop = 0, yBottom = 0;
    if (ScanTriangle(v, yTop, yBottom))
        return;
    MT7_ASSERT_MSG(yBottom - yTop > 0, SHADOWS_UNIT, "count>0");
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    Pixel_Count();
    uint32_t *buf = Current_Temp_Buffer();
    MT7_ASSERT(buf, SHADOWS_UNIT);
    const int w = currentbuffer->Width;
    for (int y = yTop; y < yBottom; ++y) {
        uint32_t *row = buf + w * y;
        // The right column is included while the bottom row is not. Pixels are set rather than
        // added to, so overlapping triangles do not darken each other.
        for (int x = left[y]; x <= right[y]; ++x)
            row[x] = DRAW_ALPHA_32;
    }
}

// Dividing nine pixels by eight raises a fully covered area with each pass: 0x70 is 112, then 126,
// then 141. The outer ring of the destination is not written; ZeroEdges_Shadow_Texture sets that
// ring in the texture afterwards.
void Shadow_Geometry_Class_32::FilterShadowBuffer(unsigned int *source, unsigned int *destination, unsigned int)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT_MSG(aligned4(source), SHADOWS_UNIT, "!((unsigned int)buf&0x00000003)");
    Pixel_Count();
    const int w = currentbuffer->Width, h = currentbuffer->Height;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            destination[y * w + x] = sum3x3_32(source, w, y * w + x) >> 3;
}

void Shadow_Geometry_Class_32::TransferShadowBufferToTexture(unsigned int *source)
{
    MT7_ASSERT(currentbuffer, SHADOWS_UNIT);
    MT7_ASSERT_MSG(aligned4(source), SHADOWS_UNIT, "!((unsigned int)buf&0x00000003)");
    unsigned char *texels = currentbuffer->Buffer;
    const uint32_t colour = DRAW_COLOR_32 & RGB_MASK_32;
    const int count = Pixel_Count();
    for (int i = 0; i < count; ++i)
        put_word(texels, i, (source[i] << ALPHA_SHIFT_32) | colour);
}

// Paints alpha as the height of a dome, opaque in the middle and fading to nothing at the radius,
// with slight noise. The loops follow the buffer's own sides while the centre follows size, so the
// two must agree. It draws from the shared rand() sequence.
void DrawAntialiasedCircleTheSlowWay(GRAPHIC_BUFFER *buffer, int size, int depth)
{
    MT7_ASSERT_MSG(depth == 32 || depth == 16, SHADOWS_UNIT, "0");
    MT7_ASSERT_MSG(aligned4(buffer->Buffer), SHADOWS_UNIT, "!((unsigned int)(currentbuffer->Buffer)&0x00000003)");
    const int m = size / 2;
    // The circle stops short of the border, leaving a transparent margin: size 32 gives a centre
    // of 16 and a radius of 12.5.
    const double radius = m - 3.5;
    constexpr double HALF_RAND = 1073741823.0;
    for (int j = 0; j < buffer->Height; ++j) {
        for (int k = 0; k < buffer->Width; ++k) {
            const double dx = k + 0.5 - m, dy = j + 0.5 - m;
            const double d = std::sqrt(dx * dx + dy * dy);
            double e = 0.0;
            if (d <= radius) {
                // At distance 7.5 of a 12.5 radius the dome gives sqrt(1 - 0.36) = 0.8, which
                // becomes alpha 89 of 112 before noise. Where RAND_MAX is 2147483647 the noise
                // spans about -0.02 to 0.02.
                e = std::sqrt(1.0 - (d / radius) * (d / radius)) +
                    0.01 * 2.0 * (rand() - HALF_RAND) / HALF_RAND;
                // The noise can push the value below zero near the rim, and a negative number must
                // not reach the unsigned cast.
                if (e < 0.0)
                    e = 0.0;
                if (e > 1.0)
                    e = 0.999999999;
            }
            const int i = j * buffer->Width + k;
            if (depth == 32) {
                uint32_t px = d > radius ? 0 : (static_cast<uint32_t>(e * 112) << ALPHA_SHIFT_32) | 0x101010;
                put_word(buffer->Buffer, i, px);
            } else {
                uint16_t px = d > radius ? 0 : static_cast<uint16_t>((static_cast<uint32_t>(e * 7) << 12) | 0x111);
                memcpy(buffer->Buffer + 2 * i, &px, 2);
            }
        }
    }
}

// Sets one bit for each side of the square the point lies beyond: (-0.2, 1.5) gives 1 + 8 = 9, and
// a point on the border gives 0. Narrowing to float first lets tiny overshoots of 1 count as
// inside.
int clip0to1Single(Vector_3D_Class &p)
{
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    return (x < 0.0f ? 1 : 0) | (x > 1.0f ? 2 : 0) | (y < 0.0f ? 4 : 0) | (y > 1.0f ? 8 : 0);
}

// Adds a fifth bit, 16, for points whose z exceeds 0.05.
void clip0to1Array(int *codes, Vector_3D_Class *points, int count)
{
    for (int i = 0; i < count; ++i)
        codes[i] = clip0to1Single(points[i]) | (static_cast<float>(points[i].z) > 0.05f ? 16 : 0);
}

// False means the three points share an outside bit, so the triangle cannot reach the square or
// lies wholly past the z limit. True is only a maybe: codes 1, 2 and 4 have no common bit, yet
// such a triangle can still miss the square.
bool clip0to1(Vector_3D_Class &a, Vector_3D_Class &b, Vector_3D_Class &c)
{
    int codes[3];
    Vector_3D_Class points[3] = {a, b, c};
    clip0to1Array(codes, points, 3);
    return (codes[0] & codes[1] & codes[2]) == 0;
}
