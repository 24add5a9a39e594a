// SINGLE_MESH_GEOMETRY: one mesh: vertices, normals, up to two layers of
// texture coordinates and a list of polygonal faces, each face one block
// with its corner triples and a reference to its material; with bounding
// sphere, box half-extents, an optional animation player and an optional
// collision tree. Mesh readers fill it; scene objects, lights and the
// camera read it. Reference counted; main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "math3d/plane.h"
#include "math3d/vector3d.h"
#include "render/bounds.h"

class FACE_MATERIAL;
struct BSPNode;

struct UV_PAIR {
    float u, v;
};

enum { MESH_NAME_SIZE = 32, MESH_MAX_VERTICES = 4096 };

// Mesh flag bits.
enum { MESH_SINGLE_MATERIAL = 0x1, MESH_TWO_SIDED = 0x2 };

// One polygon; allocated with Alloc_Face as one block holding the header
// and then, at Index, three unsigned 16-bit values per corner: vertex,
// normal (also the corner's lighting record) and texture-coordinate index.
struct FACE {
    int Vertex_Count;          // corners; 2 or fewer is skipped by every user
    int Id;                    // the mesh file's own face number, or 0
    FACE_MATERIAL *Material;   // one reference held
    FACE_PLANE Plane;
    unsigned short *Index;
    FACE *Next;
};

enum { FACE_CORNER_VALUES = 3 };

// A face block with room for `corners` corners (zeroed), or null for a
// negative count. The caller sets the fields.
FACE *Alloc_Face(int corners);
// Releases the face's material and frees the block.
void Free_Face(FACE *face);

class SINGLE_MESH_GEOMETRY : public Ref_Class {
public:
    SINGLE_MESH_GEOMETRY();
    ~SINGLE_MESH_GEOMETRY() override;

    // The box of the vertices, (1e10 ...) / (-1e10 ...) when there are none.
    void bBox(Vector_3D_Class &min, Vector_3D_Class &max);
    // The same for the vertices transformed by m.
    void bBox(Vector_3D_Class &min, Vector_3D_Class &max, Matrix_3D_Class &m);
    void Set_bSphere();
    // Face planes from each face's first three corners; faces that are not
    // planar are cut into a fan of triangles put at the head of the list.
    void Set_Faces_Planes_Equations();
    // A copy with one reference: no animation player or collision tree, and
    // the faces in reverse order.
    SINGLE_MESH_GEOMETRY *Duplicate();
    // Builds the collision tree from the current faces (after their planes),
    // replacing any tree the mesh had.
    void Set_BSPTree();

    int Flags;
    SPHERE bSphere;
    float Half_Size[3];
    int UV_Count;
    UV_PAIR *UV[2];            // layer 0 from the file, layer 1 the detail layer
    int Vertex_Count;
    SHORT_VECTOR_3D *Vertex;
    int Normal_Count;
    SHORT_VECTOR_3D *Normal;
    int Face_Count;
    FACE *Face;
    char Name[MESH_NAME_SIZE];
    Ref_Class *Animation;      // the SIX animation player (CAnim), one reference held
    BSPNode *BSPTree;          // owned

private:
    void Box_Of(const SHORT_VECTOR_3D *points, Vector_3D_Class &min, Vector_3D_Class &max);
    bool Face_Is_Planar(FACE *face, const Vector_3D_Class &normal);
    FACE *Cut_Into_Fan(FACE *face);
    Vector_3D_Class Corner(const FACE *face, int corner) const;
};
