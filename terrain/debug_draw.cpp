/*
 * Turns boxes, arrows, axes and thick lines into short corner tables with lists of faces, and
 * sends each face to the camera as a polygon of one colour. World shapes go through Draw_Faces,
 * which moves the corners into camera space once and then submits the faces one by one. Draw2DBox
 * bypasses that path and writes screen coordinates straight into the camera's vertex room. On both
 * paths the render state is selected first; after that, room is reserved, filled and checked in
 * for one polygon at a time.
 */
#include "terrain/debug_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/camera.h"

namespace {

// Render states of the camera's polygon interface: world polygons, and the
// screen-space rectangle drawn over everything.
const unsigned int WORLD_POLYGON_STATE = 20;
const unsigned int SCREEN_BOX_STATE = 53;
const int SCREEN_BOX_CLIP = 3;

// Hands one polygon of camera-space vertices to the camera.
void Submit(Camera_Class &camera, const _D3DTLVERTEX *corners, const int *order, int count)
{
    // When no room is given, this polygon is dropped and nothing is checked in for it; the caller
    // goes on with its next face.
    void *room = camera.Reserve_Polygon();
    if (!room)
        return;
    _D3DTLVERTEX *out = static_cast<_D3DTLVERTEX *>(room);
    for (int i = 0; i < count; ++i)
        out[i] = corners[order[i]];
    camera.Check_In_Polygon(count, 0, 1);
}

// The corners in world coordinates carried into camera space with a flat
// colour.
void To_Camera(Camera_Class &camera, const Vector_3D_Class *world, int count, unsigned long colour,
               _D3DTLVERTEX *out)
{
    // Cleared first, so that vertex fields set neither by the transform nor by the loop hold zero
    // instead of stack contents.
    memset(out, 0, sizeof(_D3DTLVERTEX) * count);
    camera.Get_Transform().Vector_Transform(out, world, count);
    for (int i = 0; i < count; ++i) {
        out[i].color = static_cast<uint32_t>(colour);
        out[i].specular = 0;
        out[i].tu = out[i].tv = 0;
    }
}

// `corners` must not exceed 8, the size of the vertex array. Each row of `faces` lists corner
// numbers in drawing order, and just the first faceSize of them are used.
void Draw_Faces(Camera_Class &camera, const Vector_3D_Class *world, int corners, const int (*faces)[4], int faceCount,
                int faceSize, unsigned long colour)
{
    _D3DTLVERTEX v[8];
    To_Camera(camera, world, corners, colour, v);
    camera.Reserve_Polygon(nullptr, WORLD_POLYGON_STATE);
    for (int f = 0; f < faceCount; ++f)
        Submit(camera, v, faces[f], faceSize);
}

// The larger of the x and z differences, with height ignored: (0, 0, 0) and (3, 50, 4) are 4
// apart.
double Quick_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.z - b.z));
}

} // namespace

void DrawBox2(Matrix_3D_Class &, Camera_Class &camera, BBOX b, unsigned long colour)
{
    // Corners 0 to 3 go round the box at z0, and 4 to 7 repeat them at z1, so corner n + 4 lies
    // opposite corner n. The face list depends on this numbering.
    const Vector_3D_Class c[8] = {
        {b.x0, b.y0, b.z0}, {b.x1, b.y0, b.z0}, {b.x1, b.y1, b.z0}, {b.x0, b.y1, b.z0},
        {b.x0, b.y0, b.z1}, {b.x1, b.y0, b.z1}, {b.x1, b.y1, b.z1}, {b.x0, b.y1, b.z1},
    };
    static const int faces[6][4] = {{0, 1, 2, 3}, {0, 3, 7, 4}, {4, 5, 6, 7}, {4, 5, 1, 0}, {5, 1, 2, 6}, {3, 2, 6, 7}};
    Draw_Faces(camera, c, 8, faces, 6, 4, colour);
}

void DrawBox(Matrix_3D_Class &m, Camera_Class &camera, BBOX box, unsigned char c0, unsigned char c1, unsigned char c2,
             unsigned char c3)
{
    // The top byte is widened before its shift because 0xFF << 24 does not fit a signed int. Bytes
    // 0x12, 0x34, 0x56, 0xFF give 0xFF563412.
    unsigned long colour = c0 | (c1 << 8) | (c2 << 16) | (static_cast<unsigned long>(c3) << 24);
    DrawBox2(m, camera, box, colour);
}

void Draw2DBox(Camera_Class &camera, BBOX b, unsigned long colour)
{
    camera.Reserve_Polygon(nullptr, SCREEN_BOX_STATE);
    void *room = camera.Reserve_Polygon();
    if (!room)
        return;
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(room);
    // Read in pairs, the two arrays walk round the outline; another order could make the edges
    // cross.
    const float xs[4] = {float(b.x0), float(b.x1), float(b.x1), float(b.x0)};
    const float ys[4] = {float(b.y0), float(b.y0), float(b.y1), float(b.y1)};
    for (int i = 0; i < 4; ++i) {
        memset(&v[i], 0, sizeof v[i]);
        v[i].sx = xs[i];
        v[i].sy = ys[i];
        v[i].sz = float(b.z0);
        v[i].color = static_cast<uint32_t>(colour);
        v[i].specular = 0xFF000000u;
    }
    camera.Check_In_Polygon(4, SCREEN_BOX_CLIP, 1);
}

void DrawScaledVector(Vector_3D_Class &origin, Vector_3D_Class &direction, Vector_3D_Class &up, float length,
                      Camera_Class &camera, unsigned long colour)
{
    // Zero and negative lengths are raised as well, which keeps the tip ahead of the base.
    if (length < 1.0f)
        length = 1.0f;
    const Matrix_3D_Class m(origin, direction, up);
    const Vector_3D_Class x = m.Row(0), y = m.Row(1), z = m.Row(2);
    const Vector_3D_Class c[5] = {
        origin - 0.25 * x,
        origin - 0.25 * x + 0.25 * y,
        origin + 0.25 * x + 0.25 * y,
        origin + 0.25 * x,
        origin + double(length) * z,
    };
    // The sides meet at corner 4, the tip, and the base stays open. The last 0 of each row is
    // filler, since the face size is 3.
    static const int faces[4][4] = {{0, 4, 1, 0}, {1, 4, 2, 0}, {2, 4, 3, 0}, {0, 4, 3, 0}};
    Draw_Faces(camera, c, 5, faces, 4, 3, colour);
}

void DrawVector(Vector_3D_Class &origin, Vector_3D_Class &direction, Vector_3D_Class &up, Camera_Class &camera,
                unsigned long colour)
{
    DrawScaledVector(origin, direction, up, DEBUG_ARROW_LENGTH, camera, colour);
}

void DrawScaledTransform(Matrix_3D_Class &m, float lengthZ, float lengthX, float lengthY, Camera_Class &camera,
                         unsigned long colour)
{
    Vector_3D_Class origin = m.Position();
    Vector_3D_Class x = m.Row(0), y = m.Row(1), z = m.Row(2);
    DrawScaledVector(origin, z, y, lengthZ, camera, DEBUG_FORWARD_COLOUR);
    DrawScaledVector(origin, x, y, lengthX, camera, DEBUG_SIDE_COLOUR);
    // An axis cannot serve as its own up vector, so z stands in for y here.
    DrawScaledVector(origin, y, z, lengthY, camera, colour);
}

void DrawTransform(Matrix_3D_Class &m, Camera_Class &camera, unsigned long colour)
{
    DrawScaledTransform(m, DEBUG_ARROW_LENGTH, DEBUG_ARROW_LENGTH, DEBUG_ARROW_LENGTH, camera, colour);
}

void DrawLine(Camera_Class &camera, Vector_3D_Class from, Vector_3D_Class to, unsigned long colour, float width)
{
    // This also keeps a zero span away from Normalize.
    if (Quick_Distance(from, to) < 1.0)
        return;
    const Vector_3D_Class span = to - from;
    Vector_3D_Class d = span;
    d.Normalize();
    // The up vector is at right angles to d for any d, as the products cancel: d = (1, 0, 0) gives
    // (0, -1, -1).
    const Matrix_3D_Class m(from, d, Vector_3D_Class(d.y + d.z, -d.x, -d.x));
    const Vector_3D_Class u = double(width) * m.Row(0), e = double(width) * m.Row(1);
    // The section runs from -u to +u but from 0 to +e, so `from` lies in the middle of one side,
    // not in the centre of the tube.
    const Vector_3D_Class c[8] = {
        from - u, from - u + span, from - u + span + e, from - u + e,
        from + u, from + u + span, from + u + span + e, from + u + e,
    };
    // The fourth long side closes the tube.
    static const int faces[4][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {3, 2, 6, 7}};
    Draw_Faces(camera, c, 8, faces, 4, 4, colour);
}
