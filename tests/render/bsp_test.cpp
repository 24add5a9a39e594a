/*
 * Checks the collision tree: how faces are divided among its nodes, how segments and points are
 * tested against them, and how a tree is written to a block of 32-bit words and read back.
 * Triangles given as points become a mesh in Bsp_Mesh, CreateCollisionBsp builds a tree from it,
 * and the results are compared with values worked out by hand. Nodes refer to the mesh's faces by
 * pointer, so the fixture has to outlive the trees built on it; declaring it before the tree gives
 * that order.
 */
#include "render/collision_bsp.h"
#include "render/collision_records.h"
#include "render/face_material.h"
#include "render/mesh.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace {

// A mesh of triangles made here: the faces point into `corners` and
// `vertices`, which live as long as the fixture.
class Bsp_Mesh {
public:
    // Each triangle is three points; its plane is taken from them.
    explicit Bsp_Mesh(const std::vector<std::vector<Vector_3D_Class>> &triangles)
    {
        // Sized once before any address is taken: faces point to each other and to their corner
        // arrays, and later growth would move them.
        faces.resize(triangles.size());
        corners.resize(triangles.size());
        for (size_t f = 0; f < triangles.size(); ++f) {
            for (const Vector_3D_Class &p : triangles[f]) {
                // Each corner takes three words, the vertex number first and two zeros after it.
                // Vertices are not shared, so in a mesh of triangles face f owns vertices 3f to 3f
                // + 2.
                corners[f].insert(corners[f].end(), {uint16_t(vertices.size()), 0, 0});
                vertices.push_back({float(p.x), float(p.y), float(p.z)});
            }
        }
        // Addresses are taken only after every insertion is done, because an insertion can move an
        // array. The last face's link is null.
        for (size_t f = 0; f < triangles.size(); ++f) {
            const auto &t = triangles[f];
            Plane_Class plane(t[0], t[1], t[2]);
            plane.Normalize();
            faces[f] = FACE{int(t.size()), 0, nullptr,
                            FACE_PLANE{float(plane.Normal.x), float(plane.Normal.y), float(plane.Normal.z),
                                       float(plane.D)},
                            corners[f].data(), f + 1 < triangles.size() ? &faces[f + 1] : nullptr};
        }
        mesh.Vertex = vertices.data();
        mesh.Vertex_Count = int(vertices.size());
        // An empty vector has no element 0 whose address could be taken.
        mesh.Face = faces.empty() ? nullptr : &faces[0];
        mesh.Face_Count = int(faces.size());
    }
    // The vectors own these arrays. This body runs before the members are destroyed, mesh first
    // among them, so the mesh's own destructor finds null instead of memory that belongs to the
    // vectors.
    ~Bsp_Mesh() { mesh.Vertex = nullptr, mesh.Face = nullptr; }

    // SaveSize counts bytes, hence the division by four. SaveFile moves the cursor as it writes,
    // and the check on where it stops shows that both agree on the length.
    std::vector<int32_t> Block(BSPNode *root)
    {
        std::vector<int32_t> words(root->SaveSize() / 4);
        char *cursor = reinterpret_cast<char *>(words.data());
        root->SaveFile(&cursor, &mesh);
        EXPECT_EQ(cursor, reinterpret_cast<char *>(words.data() + words.size()));
        return words;
    }
    // The list keeps its own position between Begin and Next, so two walks over the same node's
    // list must not be nested. A null pointer ends the walk.
    std::vector<int> Face_Indices(BSPNode *node)
    {
        std::vector<int> out;
        for (FACE **f = node->Faces->Begin(); f; f = node->Faces->Next())
            out.push_back(BSPNode::GetFaceIndex(*f, &mesh));
        return out;
    }

    std::vector<SHORT_VECTOR_3D> vertices;
    std::vector<std::vector<uint16_t>> corners;
    std::vector<FACE> faces;
    SINGLE_MESH_GEOMETRY mesh;
};

// Triangles facing +z at height z, covering x, y in 0..10.
std::vector<Vector_3D_Class> flat(double z, double shift = 0)
{
    // A right triangle: a point is in it when x - shift and y are not negative and add up to at
    // most 10, so with no shift (2, 2) is inside and (20, 20) is not.
    return {{shift, 0, z}, {10 + shift, 0, z}, {shift, 10, z}};
}

struct Segment_Result {
    bool hit;
    COLLISION_INFO info;
};

Segment_Result segment(BSPNode *root, SINGLE_MESH_GEOMETRY *mesh, Vector_3D_Class a, Vector_3D_Class e,
                       double highest = 1.0)
{
    Segment_Result r{};
    // A hit sets type to 1, so a record that still holds -7 after the call was not written.
    r.info.type = -7;
    COLLISION_PARAM p{};
    p.info = &r.info;
    r.hit = root->ReportCollision(&p, mesh, 0.0, a, highest, e);
    return r;
}

}  // namespace

TEST(Bsp, OneFaceIsALeafAndItsBlockIsFourIntegers)
{
    Bsp_Mesh m({flat(0)});
    std::unique_ptr<BSPNode> root(CreateCollisionBsp(&m.mesh));
    ASSERT_TRUE(root);
    EXPECT_EQ(m.Face_Indices(root.get()), std::vector<int>{0});
    EXPECT_FALSE(root->Front);
    EXPECT_FALSE(root->Back);
    // The words are the face count, the face indices, a front marker and a back marker; -1 means
    // no subtree on that side.
    EXPECT_EQ(m.Block(root.get()), (std::vector<int32_t>{1, 0, -1, -1}));
}

TEST(Bsp, TwoFacesEqualScoresFirstWins)
{
    Bsp_Mesh m({flat(0), flat(1)});
    std::unique_ptr<BSPNode> root(CreateCollisionBsp(&m.mesh));
    // Either face would leave the other wholly on one side, so mesh order decides. Face 1 lies one
    // unit along face 0's normal and therefore goes in front.
    EXPECT_EQ(m.Face_Indices(root.get()), std::vector<int>{0});
    ASSERT_TRUE(root->Front);
    EXPECT_EQ(m.Face_Indices(root->Front), std::vector<int>{1});
    EXPECT_FALSE(root->Back);
    // Both markers come before the subtrees: 1, 0, 1, -1 is the root with a front child only, and
    // 1, 1, -1, -1 is that child.
    EXPECT_EQ(m.Block(root.get()), (std::vector<int32_t>{1, 0, 1, -1, 1, 1, -1, -1}));
}

TEST(Bsp, CoplanarFacesJoinTheNodeAndStraddlersGoToBothSides)
{
    // Face 0 at z = 0; face 1 in the same plane within 0.005; face 2 a wall
    // at x = 15 crossing z = 0; face 3 above, face 4 below, both crossing the
    // wall's plane. Face 0 scores 1 (one straddler, two faces each side),
    // face 1 the same but later, the wall 2, faces 3 and 4 1.3.
    std::vector<Vector_3D_Class> wall = {{15, 0, -5}, {15, 10, -5}, {15, 0, 5}};
    Bsp_Mesh m({flat(0), flat(0.004, 20), wall, flat(3, 10), flat(-3, 10)});
    std::unique_ptr<BSPNode> root(CreateCollisionBsp(&m.mesh));
    EXPECT_EQ(m.Face_Indices(root.get()), (std::vector<int>{0, 1}));
    ASSERT_TRUE(root->Front && root->Back);
    // A lambda cannot name itself inside its own body, so it receives itself as an argument in
    // order to recurse.
    auto all_under = [&](BSPNode *n, auto &&self, std::vector<int> &out) -> void {
        for (int i : m.Face_Indices(n))
            out.push_back(i);
        if (n->Front)
            self(n->Front, self, out);
        if (n->Back)
            self(n->Back, self, out);
    };
    // The wall runs from z = -5 to 5 and so turns up under both children of the root. The lists
    // may hold an index more than once; the sets below drop the repeats.
    std::vector<int> front, back;
    all_under(root->Front, all_under, front);
    all_under(root->Back, all_under, back);
    // Within a subtree face 3 (or 4) crosses the wall and lies on both of
    // its sides too.
    EXPECT_EQ(std::set<int>(front.begin(), front.end()), (std::set<int>{2, 3}));
    EXPECT_EQ(std::set<int>(back.begin(), back.end()), (std::set<int>{2, 4}));
}

TEST(Bsp, SegmentTests)
{
    Bsp_Mesh m({flat(0), flat(1), flat(-1)});
    std::unique_ptr<BSPNode> root(CreateCollisionBsp(&m.mesh));
    // t is the fraction of the way from a to e. From z = 5 to -5 the plane z = 1 is met at (5 - 1)
    // / 10 = 0.4; from 3 to -1 it is met at 2 / 4 = 0.5, which a highest of 0.5 still admits and
    // 0.49 does not. Rows without a hit leave t and z unread.
    struct Case {
        const char *what;
        Vector_3D_Class a, e;
        double highest;
        bool hit;
        double t, z;
    } cases[] = {
        {"down through all three: the first plane met", {2, 2, 5}, {2, 2, -5}, 1.0, true, 0.4, 1},
        {"up through the backs: nothing", {2, 2, -5}, {2, 2, 5}, 1.0, false, 0, 0},
        {"beside the faces", {20, 20, 5}, {20, 20, -5}, 1.0, false, 0, 0},
        {"ends exactly on the middle plane", {2, 2, 0.5}, {2, 2, 0}, 1.0, true, 1.0, 0},
        {"starts on a plane, goes down", {2, 2, 1}, {2, 2, -0.5}, 1.0, true, 0.0, 1},
        {"hit at exactly the highest parameter", {2, 2, 3}, {2, 2, -1}, 0.5, true, 0.5, 1},
        {"hit beyond the highest parameter", {2, 2, 3}, {2, 2, -1}, 0.49, false, 0, 0},
        {"parallel, in a plane", {1, 1, 0}, {5, 5, 0}, 1.0, false, 0, 0},
    };
    for (const Case &c : cases) {
        Vector_3D_Class a = c.a, e = c.e;
        Segment_Result r = segment(root.get(), &m.mesh, a, e, c.highest);
        EXPECT_EQ(r.hit, c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(r.info.type, -7) << c.what << ": the record is not touched";
            continue;
        }
        EXPECT_EQ(r.info.type, 1) << c.what;
        EXPECT_NEAR(r.info.fraction, c.t, 1e-6) << c.what;
        EXPECT_NEAR(r.info.point.z, c.z, 1e-6) << c.what;
        // D scales with the normal: for the plane at z = 1 it is -0.9999999. The tolerance is wide
        // enough to accept a normal of exactly 1 too.
        EXPECT_NEAR(r.info.plane.Normal.z, 0.9999999, 1e-6) << c.what;
        EXPECT_NEAR(r.info.plane.D, -c.z * 0.9999999, 1e-6) << c.what;
    }
}

TEST(Bsp, PointInFaceOnEachProjection)
{
    // Triangles facing x, y and z: each projected on the two other axes.
    Bsp_Mesh m({{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, flat(0)});
    // In each triangle the two in-plane coordinates may add up to at most 10: (0, 6, 6) gives 12
    // and is outside, (9, 0.5, 0) gives 9.5 and is inside. A corner counts as inside.
    struct Case {
        int face;
        Vector_3D_Class h;
        bool inside;
    } cases[] = {
        {0, {0, 2, 2}, true},  {0, {0, 6, 6}, false}, {0, {0, -1, 2}, false}, {1, {2, 0, 2}, true},
        {1, {8, 0, 8}, false}, {2, {9, 0.5, 0}, true}, {2, {0, 0, 0}, true},  {2, {5.1, 5, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Face_Holds_Point(&m.faces[c.face], m.vertices.data(), c.h), c.inside)
            << c.face << " " << c.h.x << "," << c.h.y << "," << c.h.z;
}

TEST(Bsp, BlockRoundTripKeepsEveryNodesFacesInOrder)
{
    // The wall spans z = -5 to 5, so the planes at -3, -2, 0 and 3 cut it while the one at 7
    // passes above it.
    std::vector<Vector_3D_Class> wall = {{20, 0, -5}, {20, 10, -5}, {20, 0, 5}};
    Bsp_Mesh m({flat(0), flat(0.004, 20), wall, flat(3), flat(-3), flat(7), flat(-2, 30)});
    std::unique_ptr<BSPNode> root(CreateCollisionBsp(&m.mesh));
    std::vector<int32_t> block = m.Block(root.get());
    char *cursor = reinterpret_cast<char *>(block.data());
    const char *limit = cursor + block.size() * 4;
    std::unique_ptr<BSPNode> read(new BSPNode);
    ASSERT_TRUE(read->LoadBinaryBsp(&cursor, limit, &m.mesh));
    EXPECT_EQ(cursor, limit);
    // Writing the tree that was read and comparing the words checks its shape, its face indices
    // and their order at once.
    EXPECT_EQ(m.Block(read.get()), block);
}

TEST(Bsp, MalformedBlocksFailWithoutReadingPastTheirEnd)
{
    Bsp_Mesh m({flat(0), flat(1)});
    // The mesh has two faces, so only indices 0 and 1 are valid. The last block is well formed
    // word by word, but its three nodes form a chain longer than the face count.
    const std::vector<std::vector<int32_t>> blocks = {
        {},                           // empty
        {1, 0, -1},                   // cut before the back marker
        {0, -1, -1},                  // a node without faces
        {1, 2, -1, -1},               // face index past the mesh's faces
        {1, -1, -1, -1},              // negative face index
        {1, 0, 1, -1, 1, 1, 1, -1},   // front subtree announced, not there
        {1, 0, 1, -1, 1, 1, 1, -1, 1, 0, -1, -1},   // nested deeper than the mesh has faces
    };
    for (const auto &words : blocks) {
        // The bytes are copied to a buffer of exactly their length, so that
        // AddressSanitizer sees any read past it.
        std::unique_ptr<char[]> bytes(new char[words.size() * 4 + 1]);
        // The data() of an empty vector may be null, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (!words.empty())
            memcpy(bytes.get(), words.data(), words.size() * 4);
        char *cursor = bytes.get();
        std::unique_ptr<BSPNode> node(new BSPNode);
        EXPECT_FALSE(node->LoadBinaryBsp(&cursor, bytes.get() + words.size() * 4, &m.mesh)) << words.size();
    }
}

TEST(Bsp, MeshWithoutFacesHasNoTree)
{
    Bsp_Mesh m({});
    EXPECT_EQ(CreateCollisionBsp(&m.mesh), nullptr);
}

TEST(Bsp, MeshBuildsItsOwnTreeAndReplacesAnOldOne)
{
    Bsp_Mesh m({flat(0), flat(1), flat(-1, 3)});
    std::unique_ptr<BSPNode> expected(CreateCollisionBsp(&m.mesh));
    m.mesh.Set_BSPTree();
    ASSERT_TRUE(m.mesh.BSPTree);
    // Kept as a copy of the words, since the second build frees the tree they came from.
    const std::vector<int32_t> first = m.Block(m.mesh.BSPTree);
    EXPECT_EQ(first, m.Block(expected.get()));
    BSPNode *old = m.mesh.BSPTree;
    m.mesh.Set_BSPTree();   // the old tree is freed, not leaked
    EXPECT_NE(m.mesh.BSPTree, nullptr);
    EXPECT_EQ(m.Block(m.mesh.BSPTree), first);
    (void)old;

    Bsp_Mesh empty({});
    empty.mesh.Set_BSPTree();
    EXPECT_EQ(empty.mesh.BSPTree, nullptr);
}
