// The muzzle flash: CMuzzleFlash is a part that draws a weapon's flash for
// exactly one frame, up to three flat textured shapes around the muzzle
// (two diamonds rolled +-45 degrees about the barrel, one triangle along
// it), each turned to face the camera, then marks itself dead so that its
// owner drops it. What it draws is a MUZZLE record that the weapon holds
// and that must outlive the flash. Main thread only.
#pragma once

#include <cstdint>

#include "models/hierobj.h"
#include "render/mesh.h"

class FACE_MATERIAL;
struct _D3DTLVERTEX;

// One set of the four texture-coordinate pairs a flash's shapes use.
struct MuzzleUV {
    UV_PAIR uv[4];
};
static_assert(sizeof(MuzzleUV) == 32, "a muzzle entry is 32 bytes");

// The four sets of the muzzle texture: one quarter of the image each.
enum { MUZZLE_UV_SETS = 4 };
extern MuzzleUV Muzzle_UV_Sets[MUZZLE_UV_SETS];

// Shape bits.
constexpr uint8_t MUZZLE_DIAMOND_LEFT = 0x1;    // rolled -45 degrees
constexpr uint8_t MUZZLE_DIAMOND_RIGHT = 0x2;   // rolled +45 degrees
constexpr uint8_t MUZZLE_AXIAL = 0x4;           // the triangle along the barrel
constexpr uint8_t MUZZLE_ALL_SHAPES = 0x7;

// Polygon modes of the flash's triangles.
constexpr unsigned int MUZZLE_MODE_BLEND = 21;
constexpr unsigned int MUZZLE_MODE_PLAIN = 20;

struct MUZZLE {
    FACE_MATERIAL *material;   // not owned by the record
    uint8_t blue;              // blue of the vertex colour
    uint8_t spare;
    uint8_t level;             // red and green of the vertex colour
    bool blend;
    uint8_t shapes;            // MUZZLE_* bits
    UV_PAIR *uv;               // four pairs
    float length;              // a: half length of the diamond
    float height;              // b: half height of the diamond
    float setback;             // c: how far the diamond's tips lie back
};

class CMuzzleFlash : public Hierarchy_Object_Class {
public:
    CMuzzleFlash(char *name, MUZZLE *record);
    ~CMuzzleFlash() override;

    // Draws the flash at the muzzle's world transform (its -z axis out of
    // the barrel), once: afterwards the flash is dead and draws nothing.
    void Submit_Geometry(Matrix_3D_Class &muzzle, Camera_Class &camera) override;

    // n vertices at `points` with the record's colour and uv[i].
    void PreparePoly(Vector_3D_Class *points, _D3DTLVERTEX *out, UV_PAIR *uv, long n);
    // The record's vertex colour in the screen vertex's layout (red in the
    // lowest byte, then green, blue, alpha).
    uint32_t Vertex_Colour() const;

    // Turns a frame about its x axis (y across the camera's line of sight,
    // z toward the camera as far as x allows) or about its z axis.
    static void Face_About_X(Matrix_3D_Class &f, const Vector_3D_Class &eye);
    static void Face_About_Z(Matrix_3D_Class &f, const Vector_3D_Class &eye);

private:
    void Draw_Triangle(Camera_Class &camera, const Matrix_3D_Class &frame, const Vector_3D_Class *points,
                       UV_PAIR *uv);
    void Draw_Diamond(Camera_Class &camera, const Matrix_3D_Class &muzzle, double roll);
    void Draw_Axial(Camera_Class &camera, const Matrix_3D_Class &muzzle);

    MUZZLE *record;
    uint32_t spare[2];
};
