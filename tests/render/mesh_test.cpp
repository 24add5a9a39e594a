/*
 * Builds small meshes by hand and checks the geometry worked out from them: boxes, bounding
 * spheres, face planes and deep copies. Make_Mesh returns a mesh holding one reference, and
 * releasing it also frees its faces and their material references. Computing the planes can also
 * change the face list, emptying degenerate faces and splitting folded ones, so the tests call it
 * before they read planes, corners or counts.
 */
#include "render/mesh.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include "render/face_material.h"

namespace {

// A mesh over the given points with one face per corner list, all faces
// sharing one material; faces are linked in the given order.
SINGLE_MESH_GEOMETRY *Make_Mesh(std::initializer_list<SHORT_VECTOR_3D> points,
                                std::initializer_list<std::vector<int>> faces, FACE_MATERIAL *material = nullptr)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY;
    mesh->Vertex_Count = static_cast<int>(points.size());
    mesh->Vertex = new SHORT_VECTOR_3D[points.size()];
    int i = 0;
    for (const SHORT_VECTOR_3D &p : points)
        mesh->Vertex[i++] = p;
    // The tail pointer addresses the link to fill next, first the mesh's own and then that of the
    // last face, so appending needs no special case for an empty list.
    FACE **tail = &mesh->Face;
    int id = 1;
    for (const std::vector<int> &corners : faces) {
        FACE *face = Alloc_Face(static_cast<int>(corners.size()));
        // Ids count from 1 in list order, which lets a test recognise faces after the list is
        // reordered or split.
        face->Id = id++;
        face->Material = material;
        // Each face counts as one holder of the material; the caller keeps its own reference and
        // releases it separately.
        if (material)
            material->Add_Ref();
        for (size_t k = 0; k < corners.size(); ++k)
            face->Index[k * FACE_CORNER_VALUES] = static_cast<unsigned short>(corners[k]);
        *tail = face;
        tail = &face->Next;
        ++mesh->Face_Count;
    }
    return mesh;
}

std::vector<int> Ids(const SINGLE_MESH_GEOMETRY *mesh)
{
    std::vector<int> ids;
    for (FACE *f = mesh->Face; f; f = f->Next)
        ids.push_back(f->Id);
    return ids;
}

std::vector<int> Corners(const FACE *face)
{
    std::vector<int> corners;
    for (int k = 0; k < face->Vertex_Count; ++k)
        corners.push_back(face->Index[k * FACE_CORNER_VALUES]);
    return corners;
}

TEST(Mesh, BoxOfAnEmptyMeshIsInsideOut)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY;
    Vector_3D_Class min, max;
    mesh->bBox(min, max);
    // The bounds start reversed so that a first vertex would replace both. With no vertices they
    // stay that way, so min > max means an empty box.
    EXPECT_EQ(min.x, 1e10);
    EXPECT_EQ(max.z, -1e10);
    mesh->Release();
}

TEST(Mesh, BoxThroughATransform)
{
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{1, 2, 3}, {-1, 0, 5}}, {});
    Vector_3D_Class min, max;
    mesh->bBox(min, max);
    EXPECT_EQ(min.x, -1);
    EXPECT_EQ(max.z, 5);
    Matrix_3D_Class moved;   // identity moved by (10, 0, 0)
    moved = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(10, 0, 0));
    // The same min and max go in again, still holding the old box. The call must start afresh:
    // otherwise min.x would stay at -1 instead of becoming -1 + 10 = 9.
    mesh->bBox(min, max, moved);
    EXPECT_NEAR(min.x, 9, 1e-6);
    EXPECT_NEAR(max.x, 11, 1e-6);
    EXPECT_NEAR(max.y, 2, 1e-6);
    mesh->Release();
}

TEST(Mesh, SphereOfOneVertexHasZeroRadiusAndMinimalHalfSizes)
{
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{1, 2, 3}}, {});
    mesh->Set_bSphere();
    EXPECT_EQ(mesh->bSphere.x, 1);
    EXPECT_EQ(mesh->bSphere.z, 3);
    EXPECT_EQ(mesh->bSphere.radius, 0);
    // A single point has no extent, but the half sizes have a floor of 0.00001, so none of them is
    // zero.
    for (float h : mesh->Half_Size)
        EXPECT_FLOAT_EQ(h, 0.00001f);
    mesh->Release();
}

TEST(Mesh, SphereCoversTheBoxWithAMargin)
{
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{-2, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {});
    mesh->Set_bSphere();
    EXPECT_DOUBLE_EQ(mesh->bSphere.y, 0.5);
    // The box is 4 by 1 by 0, so half its diagonal is sqrt(2² + 0.5²) = sqrt(4.25), about 2.06;
    // the 5 % margin makes it about 2.16.
    EXPECT_NEAR(mesh->bSphere.radius, 1.05 * std::sqrt(4.25), 1e-9);
    EXPECT_FLOAT_EQ(mesh->Half_Size[0], 2);
    EXPECT_FLOAT_EQ(mesh->Half_Size[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->Half_Size[2], 0.00001f);
    mesh->Release();
}

TEST(Mesh, FacePlaneHasNearlyUnitNormalAndPositiveFront)
{
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}});
    mesh->Set_Faces_Planes_Equations();
    FACE_PLANE p = mesh->Face->Plane;
    EXPECT_FLOAT_EQ(p.c, 0.9999999f);
    // d is minus the normal times a corner, here with z = 1. A point at z = 2 gives about 2 - 1 =
    // +1, so the front side is positive.
    EXPECT_FLOAT_EQ(p.d, -0.9999999f);
    EXPECT_FLOAT_EQ(p.a, 0);
    mesh->Release();
}

TEST(Mesh, DegenerateFacesAreSkippedAndCollinearOnesKeepAZeroNormal)
{
    SINGLE_MESH_GEOMETRY *mesh =
        Make_Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 1, 1}, {0, 1}, {0, 1, 2}});
    mesh->Set_Faces_Planes_Equations();
    FACE *f = mesh->Face;
    // A face with one repeated vertex and a face with two corners stay linked with their count set
    // to 0, so code walking the list must accept faces without corners.
    EXPECT_EQ(f->Vertex_Count, 0);
    EXPECT_EQ(f->Next->Vertex_Count, 0);
    FACE *collinear = f->Next->Next;
    EXPECT_EQ(collinear->Vertex_Count, 3);
    // Three distinct points in a line have edges whose cross product is zero; the plane keeps that
    // zero normal, not the result of dividing by a zero length.
    EXPECT_EQ(collinear->Plane.a, 0);
    EXPECT_EQ(collinear->Plane.b, 0);
    EXPECT_EQ(collinear->Plane.c, 0);
    mesh->Release();
}

TEST(Mesh, SlightlyBentQuadStaysOneFace)
{
    // Fourth corner 1 % out of the plane.
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.01f}}, {{0, 1, 2, 3}});
    mesh->Set_Faces_Planes_Equations();
    // The tolerance for a unit quad thus lies above an offset of 0.01 and, as the next test shows,
    // below 1.
    EXPECT_EQ(mesh->Face_Count, 1);
    EXPECT_EQ(mesh->Face->Vertex_Count, 4);
    mesh->Release();
}

TEST(Mesh, FoldedQuadBecomesTwoTrianglesWithTheNewOneFirst)
{
    FACE_MATERIAL *material = new FACE_MATERIAL;
    SINGLE_MESH_GEOMETRY *mesh =
        Make_Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {5, 5, 5}}, {{0, 1, 2, 3}, {0, 1, 4}}, material);
    mesh->Set_Faces_Planes_Equations();
    ASSERT_EQ(mesh->Face_Count, 3);
    FACE *fan = mesh->Face;
    EXPECT_EQ(fan->Id, 1);
    // The original face is cut down to its first three corners, and the rest goes to a new face
    // linked ahead of it, with the same id and one more reference to the material.
    EXPECT_EQ(Corners(fan), std::vector<int>({0, 2, 3}));
    EXPECT_EQ(fan->Material, material);
    // This triangle lies in z = 0 with c near 1, while the new one's normal is (1, -1, 1) /
    // sqrt(3), c about 0.58, so the 0.1 asked for below is well exceeded.
    FACE *cut = fan->Next;
    EXPECT_EQ(Corners(cut), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(cut->Next->Id, 2);
    EXPECT_EQ(material->Get_Ref_Count(), 4);   // ours and three faces'
    // The new face has a plane of its own: (0,0,0), (1,1,0), (0,1,1).
    EXPECT_GT(std::fabs(fan->Plane.c - cut->Plane.c), 0.1f);
    mesh->Release();
    EXPECT_EQ(material->Get_Ref_Count(), 1);
    material->Release();
}

TEST(Mesh, FanOfAFoldedPentagonKeepsOrder)
{
    SINGLE_MESH_GEOMETRY *mesh =
        Make_Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {-1, 0, 2}}, {{0, 1, 2, 3, 4}});
    mesh->Set_Faces_Planes_Equations();
    // Five corners make three triangles around corner 0. Each new one goes to the head of the
    // list, so the last of the fan comes first and the original face ends up last.
    ASSERT_EQ(mesh->Face_Count, 3);
    EXPECT_EQ(Corners(mesh->Face), std::vector<int>({0, 3, 4}));
    EXPECT_EQ(Corners(mesh->Face->Next), std::vector<int>({0, 2, 3}));
    EXPECT_EQ(Corners(mesh->Face->Next->Next), std::vector<int>({0, 1, 2}));
    mesh->Release();
}

TEST(Mesh, DuplicateCopiesDataAndReversesFaces)
{
    FACE_MATERIAL *material = new FACE_MATERIAL;
    SINGLE_MESH_GEOMETRY *mesh =
        Make_Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}}, material);
    mesh->Flags = MESH_TWO_SIDED;
    // The coordinate count is independent of the vertex count: two pairs here against three
    // vertices.
    mesh->UV_Count = 2;
    mesh->UV[0] = new UV_PAIR[2]{{0.5f, 0.25f}, {1, 1}};
    mesh->UV[1] = new UV_PAIR[2]{{9, 9}, {8, 8}};
    strcpy(mesh->Name, "hull");
    mesh->Set_Faces_Planes_Equations();
    SINGLE_MESH_GEOMETRY *copy = mesh->Duplicate();
    // The order is reversed, as when each copied face is pushed on the head of the new list. Code
    // that goes by the first face, such as single-material drawing, therefore sees the former last
    // one.
    EXPECT_EQ(Ids(copy), std::vector<int>({3, 2, 1}));
    EXPECT_EQ(copy->Face_Count, 3);
    EXPECT_EQ(copy->Flags, MESH_TWO_SIDED);
    EXPECT_STREQ(copy->Name, "hull");
    ASSERT_NE(copy->UV[1], nullptr);
    EXPECT_EQ(copy->UV[1][1].u, 8);
    EXPECT_NE(copy->Vertex, mesh->Vertex);
    EXPECT_EQ(copy->Vertex[1].x, 1);
    EXPECT_EQ(copy->Normal_Count, 0);
    EXPECT_NE(copy->Normal, nullptr);   // an array of the count, also when 0
    // Because of the reversal, the copy's first face is compared with the third of the source.
    EXPECT_EQ(copy->Face->Plane.c, mesh->Face->Next->Next->Plane.c);
    EXPECT_EQ(copy->Animation, nullptr);
    EXPECT_EQ(copy->BSPTree, nullptr);
    // One reference is the test's, three belong to the source's faces and three to the copy's.
    EXPECT_EQ(material->Get_Ref_Count(), 7);
    // The source goes first, and the copy must still release cleanly from arrays of its own.
    mesh->Release();
    copy->Release();
    EXPECT_EQ(material->Get_Ref_Count(), 1);
    material->Release();
}

TEST(Mesh, DetailLayerIsCopiedOnlyWithTheFirstLayer)
{
    SINGLE_MESH_GEOMETRY *mesh = Make_Mesh({{0, 0, 0}}, {});
    mesh->UV_Count = 1;
    mesh->UV[1] = new UV_PAIR[1]{{1, 2}};
    SINGLE_MESH_GEOMETRY *copy = mesh->Duplicate();
    // A missing first layer is enough to leave out the second, although UV_Count is 1 and the
    // second is filled.
    EXPECT_EQ(copy->UV[0], nullptr);
    EXPECT_EQ(copy->UV[1], nullptr);
    copy->Release();
    mesh->Release();
}

TEST(MeshDeathTest, BoxThroughATransformRefusesTooManyVertices)
{
    SINGLE_MESH_GEOMETRY mesh;
    // The limit itself is refused, so 4095 is the largest count allowed. There is no vertex array
    // behind this number; the check has to stop the call before it reads one.
    mesh.Vertex_Count = MESH_MAX_VERTICES;
    Matrix_3D_Class m;
    Vector_3D_Class a, b;
    EXPECT_DEATH(mesh.bBox(a, b, m), "Vertex_Count < 4096");
    // The death happens in a child process, so this mesh is still destroyed here and must not
    // claim vertices it does not have.
    mesh.Vertex_Count = 0;
}

}  // namespace
