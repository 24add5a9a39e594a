/*
 * Manages the memory of mesh faces and computes what a mesh derives from its vertices: boxes,
 * bounding sphere, face planes and collision tree. Each face is a single block on a linked list
 * owned by the mesh, and holds its own reference to its material, so every place that makes a face
 * takes a reference and Free_Face gives it back. The derived data is not kept up to date by
 * itself. After vertices change, the sphere and planes have to be set again, and the planes come
 * before the tree because setting them can add faces to the list.
 */
#include "render/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/mt7_assert.h"
#include "render/collision_bsp.h"
#include "render/face_material.h"

namespace {

const double EMPTY_BOX = 1e10;
// Widens the sphere by 5 percent beyond the farthest vertex.
const double SPHERE_MARGIN = 1.05;
// Keeps the half-extents of a flat or empty mesh above zero.
const float MIN_HALF_SIZE = 0.00001f;
const double MIN_NORMAL_LENGTH = 0.00001;
// Cosine of about 5.7 degrees: a fan triangle turned further from the face
// normal makes the face non-planar.
const double PLANAR_DOT = 0.995;

// The header plus three 16-bit values per corner, so a triangle takes 18 bytes after the header.
size_t Face_Bytes(int corners)
{
    return sizeof(FACE) + sizeof(unsigned short) * FACE_CORNER_VALUES * static_cast<size_t>(corners);
}

// The plane through a, b, c: normal (b - a) x (c - a), scaled to
// NORMALIZE_LENGTH unless it is (almost) zero.
void Plane_Through(const Vector_3D_Class &a, const Vector_3D_Class &b, const Vector_3D_Class &c,
                   Vector_3D_Class &normal, double &d)
{
    normal = (b - a) * (c - a);
    // Points p on the plane satisfy normal . p + d = 0. As d comes from the unscaled normal, it
    // must be scaled by the same k below.
    d = -normal.Dot_Product(a);
    double length = normal.Mag();
    if (length > MIN_NORMAL_LENGTH) {
        double k = NORMALIZE_LENGTH / length;
        normal.Scale(k);
        d *= k;
    }
}

FACE_PLANE To_Face_Plane(const Vector_3D_Class &n, double d)
{
    return FACE_PLANE{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), static_cast<float>(d)};
}

template <typename T> T *Mesh_Copy_Array(const T *source, int count)
{
    T *copy = new T[count > 0 ? count : 0];
    if (count > 0 && source)
        memcpy(copy, source, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

}  // namespace

FACE *Alloc_Face(int corners)
{
    if (corners < 0)
        return nullptr;
    void *block = ::operator new(Face_Bytes(corners));
    // Zeroing leaves Material and Next null, so a face can go to Free_Face before its fields are
    // filled.
    memset(block, 0, Face_Bytes(corners));
    FACE *face = static_cast<FACE *>(block);
    face->Vertex_Count = corners;
    // Index points into the face's own block: it is never freed separately, and a plain byte copy
    // of a FACE would still point at the old block's corners.
    face->Index = reinterpret_cast<unsigned short *>(face + 1);
    return face;
}

void Free_Face(FACE *face)
{
    if (!face)
        return;
    if (face->Material)
        face->Material->Release();
    ::operator delete(face);
}

SINGLE_MESH_GEOMETRY::SINGLE_MESH_GEOMETRY()
    : Flags(0), bSphere{0, 0, 0, 0}, Half_Size{0, 0, 0}, UV_Count(0), UV{nullptr, nullptr}, Vertex_Count(0),
      Vertex(nullptr), Normal_Count(0), Normal(nullptr), Face_Count(0), Face(nullptr), Animation(nullptr),
      BSPTree(nullptr)
{
    memset(Name, 0, sizeof Name);
}

SINGLE_MESH_GEOMETRY::~SINGLE_MESH_GEOMETRY()
{
    delete[] Vertex;
    delete[] Normal;
    delete[] UV[0];
    delete[] UV[1];
    if (Animation)
        Animation->Release();
    delete BSPTree;
    for (FACE *face = Face; face;) {
        // Next has to be read before the block holding it is freed.
        FACE *next = face->Next;
        Free_Face(face);
        face = next;
    }
}

void SINGLE_MESH_GEOMETRY::Box_Of(const SHORT_VECTOR_3D *points, Vector_3D_Class &min, Vector_3D_Class &max)
{
    min = Vector_3D_Class(EMPTY_BOX, EMPTY_BOX, EMPTY_BOX);
    max = Vector_3D_Class(-EMPTY_BOX, -EMPTY_BOX, -EMPTY_BOX);
    for (int i = 0; i < Vertex_Count; ++i) {
        const SHORT_VECTOR_3D &p = points[i];
        min = Vector_3D_Class(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
        max = Vector_3D_Class(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
    }
}

void SINGLE_MESH_GEOMETRY::bBox(Vector_3D_Class &min, Vector_3D_Class &max)
{
    Box_Of(Vertex, min, max);
}

void SINGLE_MESH_GEOMETRY::bBox(Vector_3D_Class &min, Vector_3D_Class &max, Matrix_3D_Class &m)
{
    MT7_ASSERT_MSG(Vertex_Count < MESH_MAX_VERTICES, "geometry", "Vertex_Count < 4096");
    SHORT_VECTOR_3D moved[MESH_MAX_VERTICES];
    m.Vector_Transform(moved, Vertex, Vertex_Count);
    Box_Of(moved, min, max);
}

// Centres the sphere on the box, not on the tightest fit. Vertices (0,0,0) and (2,0,0) give centre
// (1,0,0), radius 1.05 and half-extents 1, 0.00001, 0.00001. With no vertices the centre and
// radius are 0 and each half-extent is the minimum.
void SINGLE_MESH_GEOMETRY::Set_bSphere()
{
    Vector_3D_Class min, max;
    bBox(min, max);
    Vector_3D_Class centre((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
    // Holds squared distances, so only one square root is taken.
    double largest = 0;
    for (int i = 0; i < Vertex_Count; ++i) {
        Vector_3D_Class d = Vector_3D_Class(Vertex[i]) - centre;
        largest = std::fmax(largest, d.Dot_Product(d));
    }
    bSphere = SPHERE{centre.x, centre.y, centre.z, SPHERE_MARGIN * std::sqrt(largest)};
    const double half[3] = {max.x - centre.x, max.y - centre.y, max.z - centre.z};
    for (int k = 0; k < 3; ++k)
        Half_Size[k] = std::fmax(static_cast<float>(half[k]), MIN_HALF_SIZE);
}

// Corner 2, for example, reads its vertex number from Index[6]; the two values after it are the
// normal and texture indices.
Vector_3D_Class SINGLE_MESH_GEOMETRY::Corner(const FACE *face, int corner) const
{
    unsigned int vertex = face->Index[corner * FACE_CORNER_VALUES];
    MT7_ASSERT_MSG(vertex < static_cast<unsigned int>(Vertex_Count), "geometry", "face corner names a vertex of the mesh");
    return Vector_3D_Class(Vertex[vertex]);
}

// Compares the normal of each later fan triangle with that of the first, so a quad needs one test,
// of corners 0, 2, 3. A triangle of almost no area keeps its tiny unscaled normal, fails the test
// and makes the face count as non-planar.
bool SINGLE_MESH_GEOMETRY::Face_Is_Planar(FACE *face, const Vector_3D_Class &normal)
{
    Vector_3D_Class a = Corner(face, 0);
    for (int i = 3; i < face->Vertex_Count; ++i) {
        Vector_3D_Class n;
        double d;
        Plane_Through(a, Corner(face, i - 1), Corner(face, i), n, d);
        if (n.Dot_Product(normal) < PLANAR_DOT)
            return false;
    }
    return true;
}

// Cuts corners 3 .. n-1 off into new triangles (0, j-1, j); returns the
// chain of new faces, last made first. The face keeps its first three.
FACE *SINGLE_MESH_GEOMETRY::Cut_Into_Fan(FACE *face)
{
    FACE *chain = nullptr;
    for (int j = 3; j < face->Vertex_Count; ++j) {
        FACE *fan = Alloc_Face(3);
        fan->Id = face->Id;
        fan->Material = face->Material;
        // Each triangle is later freed on its own and releases the material, so each needs its own
        // reference.
        if (fan->Material)
            fan->Material->Add_Ref();
        const int corners[3] = {0, j - 1, j};
        // Copies whole corner triples, so normals and texture coordinates stay with their
        // vertices.
        for (int k = 0; k < 3; ++k)
            memcpy(&fan->Index[k * FACE_CORNER_VALUES], &face->Index[corners[k] * FACE_CORNER_VALUES],
                   sizeof(unsigned short) * FACE_CORNER_VALUES);
        Vector_3D_Class n;
        double d;
        Plane_Through(Corner(fan, 0), Corner(fan, 1), Corner(fan, 2), n, d);
        fan->Plane = To_Face_Plane(n, d);
        fan->Next = chain;
        chain = fan;
        ++Face_Count;
    }
    // Only the count shrinks; the block keeps its size. A five-corner face becomes 0, 1, 2 and
    // gains triangles 0, 2, 3 and 0, 3, 4, raising Face_Count by 2.
    face->Vertex_Count = 3;
    return chain;
}

void SINGLE_MESH_GEOMETRY::Set_Faces_Planes_Equations()
{
    for (FACE *face = Face; face; face = face->Next) {
        const unsigned short *index = face->Index;
        // Faces with too few corners, or whose first three corners share one vertex, have no
        // plane. They are emptied but stay in the list and in Face_Count.
        if (face->Vertex_Count <= 2 ||
            (index[0] == index[FACE_CORNER_VALUES] && index[0] == index[2 * FACE_CORNER_VALUES])) {
            face->Vertex_Count = 0;
            continue;
        }
        Vector_3D_Class n;
        double d;
        Plane_Through(Corner(face, 0), Corner(face, 1), Corner(face, 2), n, d);
        face->Plane = To_Face_Plane(n, d);
        if (face->Vertex_Count <= 3 || Face_Is_Planar(face, n))
            continue;
        FACE *chain = Cut_Into_Fan(face);
        FACE *last = chain;
        // The chain is never null here: only faces of four or more corners are cut, and those
        // yield at least one triangle.
        while (last->Next)
            last = last->Next;
        // Putting the chain at the head keeps the running loop from visiting it; its planes were
        // already set when it was cut.
        last->Next = Face;
        Face = chain;
    }
}

SINGLE_MESH_GEOMETRY *SINGLE_MESH_GEOMETRY::Duplicate()
{
    // The constructor leaves Animation and BSPTree null, and they are not copied, so the caller
    // must build a tree for the copy if it needs one.
    SINGLE_MESH_GEOMETRY *copy = new SINGLE_MESH_GEOMETRY;
    copy->Flags = Flags;
    copy->bSphere = bSphere;
    memcpy(copy->Half_Size, Half_Size, sizeof Half_Size);
    copy->UV_Count = UV_Count;
    copy->Vertex_Count = Vertex_Count;
    copy->Normal_Count = Normal_Count;
    copy->Face_Count = Face_Count;
    memcpy(copy->Name, Name, sizeof Name);
    if (UV[0]) {
        copy->UV[0] = Mesh_Copy_Array(UV[0], UV_Count);
        if (UV[1])
            copy->UV[1] = Mesh_Copy_Array(UV[1], UV_Count);
    }
    copy->Vertex = Mesh_Copy_Array(Vertex, Vertex_Count);
    copy->Normal = Mesh_Copy_Array(Normal, Normal_Count);
    for (FACE *face = Face; face; face = face->Next) {
        // Alloc_Face returns null for a negative count, so the size is clamped to 0 while the twin
        // still gets the original count.
        int corners = face->Vertex_Count > 0 ? face->Vertex_Count : 0;
        FACE *twin = Alloc_Face(corners);
        twin->Vertex_Count = face->Vertex_Count;
        twin->Id = face->Id;
        twin->Material = face->Material;
        if (twin->Material)
            twin->Material->Add_Ref();
        twin->Plane = face->Plane;
        // Copies the corners into the twin's own block; its Index pointer must stay as Alloc_Face
        // set it.
        memcpy(twin->Index, face->Index, sizeof(unsigned short) * FACE_CORNER_VALUES * static_cast<size_t>(corners));
        twin->Next = copy->Face;
        copy->Face = twin;
    }
    return copy;
}

void SINGLE_MESH_GEOMETRY::Set_BSPTree()
{
    // Deleting a null tree does nothing, so the first build and a rebuild take the same path.
    delete BSPTree;
    BSPTree = CreateCollisionBsp(this);
}
