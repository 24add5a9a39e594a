/*
 * Draws a weapon's flash as flat textured triangles and then kills the part, so that one flash
 * lasts one draw. Submit_Geometry picks the shapes from the record's bits. The diamond and axial
 * methods each build a frame from the muzzle's matrix, turn it toward the eye and hand their
 * triangles to Draw_Triangle, which takes them through world space into the camera's and fills the
 * reserved vertices through PreparePoly. These methods read the record unchecked and rely on
 * Submit_Geometry having tested it.
 */
#include "gameobjs/weapons/muzzle_flash.h"

#include "math3d/d3dtlvertex.h"
#include "render/camera.h"

namespace {

// A roll of 45 degrees about the barrel, and the quarter turn that lays the
// axial triangle along it, as single-precision constants.
constexpr double DIAMOND_ROLL = 0.78539805;
constexpr double AXIAL_PITCH = -1.5707961;
// The axial triangle reaches this far beyond the diamond's half length.
constexpr double AXIAL_REACH = 0.5;

}   // namespace

// Each set is one quarter of the muzzle texture: its four corners in the
// order the shapes use them (tip, two sides, far tip).
MuzzleUV Muzzle_UV_Sets[MUZZLE_UV_SETS] = {
    {{{0.0f, 0.25f}, {0.25f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.25f}}},
    {{{0.5f, 0.25f}, {0.75f, 0.0f}, {0.75f, 0.5f}, {1.0f, 0.25f}}},
    {{{0.0f, 0.75f}, {0.25f, 0.5f}, {0.25f, 1.0f}, {0.5f, 0.75f}}},
    {{{0.5f, 0.75f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.75f}}},
};

CMuzzleFlash::CMuzzleFlash(char *name, MUZZLE *record_) : Hierarchy_Object_Class(name), record(record_), spare{0, 0}
{
    // Made with new: the last release deletes it.
    Set_Allocate(false);
}

CMuzzleFlash::~CMuzzleFlash() = default;

uint32_t CMuzzleFlash::Vertex_Colour() const
{
    // Without a record the colour is opaque black. Level 0x80 with blue 0xFF gives 0xFFFF8080.
    const uint32_t level = record ? record->level : 0, blue = record ? record->blue : 0;
    return 0xFF000000u | blue << 16 | level << 8 | level;
}

void CMuzzleFlash::PreparePoly(Vector_3D_Class *points, _D3DTLVERTEX *out, UV_PAIR *uv, long n)
{
    const uint32_t colour = Vertex_Colour();
    for (long i = 0; i < n; ++i) {
        out[i].sx = static_cast<float>(points[i].x);
        out[i].sy = static_cast<float>(points[i].y);
        out[i].sz = static_cast<float>(points[i].z);
        out[i].color = colour;
        out[i].specular = 0;
        out[i].tu = uv[i].u;
        out[i].tv = uv[i].v;
        out[i].tw = 0;
        out[i].rhw = 1;
    }
}

namespace {

void Set_Row(Matrix_3D_Class &f, int r, const Vector_3D_Class &v)
{
    f.m[r][0] = v.x;
    f.m[r][1] = v.y;
    f.m[r][2] = v.z;
}

}   // namespace

void CMuzzleFlash::Face_About_X(Matrix_3D_Class &f, const Vector_3D_Class &eye)
{
    const Vector_3D_Class d = eye - f.Position();
    const Vector_3D_Class x = f.Row(0);
    // y comes out square to both x and the direction d to the eye, and y crossed with x is then
    // the part of d square to x. With x = (1, 0, 0) and d = (0, 3, 4), y is (0, -0.8, 0.6) and z
    // is (0, 0.6, 0.8).
    Vector_3D_Class y = x * d;
    y.Normalize();   // a zero cross product stays zero
    Set_Row(f, 1, y);
    Set_Row(f, 2, y * x);
}

void CMuzzleFlash::Face_About_Z(Matrix_3D_Class &f, const Vector_3D_Class &eye)
{
    const Vector_3D_Class d = eye - f.Position();
    const Vector_3D_Class z = f.Row(2);
    Vector_3D_Class x = z * d;
    x.Normalize();
    Set_Row(f, 0, x);
    // The part of d square to z: here y, not z, is the axis that points to the eye.
    Set_Row(f, 1, x * z);
}

void CMuzzleFlash::Draw_Triangle(Camera_Class &camera, const Matrix_3D_Class &frame, const Vector_3D_Class *points,
                                 UV_PAIR *uv)
{
    Vector_3D_Class placed[3];
    frame.Vector_Transform(placed, points, 3);
    camera.Get_Transform().Vector_Transform(placed, placed, 3);
    // Material and mode are set before the vertices are reserved; a null reservation drops the
    // triangle.
    camera.Reserve_Polygon(record->material, record->blend ? MUZZLE_MODE_BLEND : MUZZLE_MODE_PLAIN);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    PreparePoly(placed, v, uv, 3);
    camera.Check_In_Polygon(3, 0, 1);
}

void CMuzzleFlash::Draw_Diamond(Camera_Class &camera, const Matrix_3D_Class &muzzle, double roll)
{
    const double a = record->length, b = record->height, c = record->setback;
    const Vector_3D_Class one[3] = {{-a, 0, -c}, {0, -b, 0}, {0, b, 0}};
    // Both halves share the edge between the sides, so this one starts one texture pair later, at
    // uv[1].
    const Vector_3D_Class two[3] = {{0, -b, 0}, {0, b, 0}, {a, 0, -c}};
    Matrix_3D_Class f = Matrix_3D_Class(0, 0, roll, Vector_3D_Class(0, 0, 0)) * muzzle;
    Face_About_X(f, camera.Get_Transform().Inverse().Position());
    Draw_Triangle(camera, f, one, &record->uv[0]);
    Draw_Triangle(camera, f, two, &record->uv[1]);
}

void CMuzzleFlash::Draw_Axial(Camera_Class &camera, const Matrix_3D_Class &muzzle)
{
    const double a = record->length, b = record->height;
    const Vector_3D_Class points[3] = {{0, -(a + AXIAL_REACH), 0}, {-2 * b, 0, 0}, {2 * b, 0, 0}};
    Matrix_3D_Class f = muzzle;
    Face_About_Z(f, camera.Get_Transform().Inverse().Position());
    // Done after the facing, which needs z still along the barrel; the turn brings the triangle's
    // flat side round to face y. With length 1 and height 0.25 it reaches 1.5 and is 1 wide.
    f = Matrix_3D_Class(0, AXIAL_PITCH, 0, Vector_3D_Class(0, 0, 0)) * f;
    Draw_Triangle(camera, f, points, &record->uv[0]);
}

void CMuzzleFlash::Submit_Geometry(Matrix_3D_Class &muzzle, Camera_Class &camera)
{
    if (!IsAlive() || !record)
        return;
    if (record->uv) {
        if (record->shapes & MUZZLE_DIAMOND_RIGHT)
            Draw_Diamond(camera, muzzle, DIAMOND_ROLL);
        if (record->shapes & MUZZLE_DIAMOND_LEFT)
            Draw_Diamond(camera, muzzle, -DIAMOND_ROLL);
        if (record->shapes & MUZZLE_AXIAL)
            Draw_Axial(camera, muzzle);
    }
    // Reached even when the record has no texture coordinates, so such a flash dies undrawn.
    InstantDeath();
}
