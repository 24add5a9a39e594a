/*
 * Checks the binary mesh format by building images in memory from a fixture model, reading them
 * back and comparing the trees, or damaging them and expecting a null result. Damage is done in
 * two ways: to the bytes of a finished image, or to the model before it is built. Byte edits meant
 * to reach the layout checks must go through Put_U32 and then Rechecksum, because otherwise a
 * stale checksum alone would cause the refusal. The last two tests go through real files in a
 * temporary directory.
 */
#include "util/binary_mesh.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "model_fixture.h"
#include "util/byte_writer.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"
#include "util/processor.h"

namespace binary_mesh_test {

namespace {

using namespace model_fixture;

// The comma expression runs init_rsqrt_table during static initialisation, so the table is set up
// before a test body runs.
const bool rsqrt_ready = (init_rsqrt_table(), true);

// The geometry block starts right behind the header. Its words at offsets 0, 4 and 8 are the
// checksum, the length and the node count.
const size_t GEOMETRY_AT = BINARY_MESH_HEADER_SIZE;
// First node: the geometry block's checksum, length and node count, the
// name "body", the kind and twelve doubles come before its child index.
const size_t FIRST_CHILD_AT = GEOMETRY_AT + 12 + 5 + 4 + 96;

// The top byte is widened to unsigned before the shift. As a plain int, a byte of 0x80 or more
// shifted by 24 would run into the sign bit. The caller must make sure that four bytes exist at
// the offset.
uint32_t Get_U32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

void Put_U32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}

// After an edit, both checksums again match, so only the layout is wrong.
void Rechecksum(std::vector<uint8_t> &b)
{
    // UINT32_MAX stands for a buffer too short to hold the block's length word. The length counts
    // from the length word itself, so the checksum covers that word too. A length that runs past
    // the buffer leaves the block's checksum as it is.
    const uint32_t length = b.size() >= GEOMETRY_AT + 8 ? Get_U32(b, GEOMETRY_AT + 4) : UINT32_MAX;
    if (length != UINT32_MAX && GEOMETRY_AT + 4 + length <= b.size())
        Put_U32(b, GEOMETRY_AT, dp_crc32(&b[GEOMETRY_AT + 4], int(length)));
    // This must come last: the file checksum covers everything after its own four bytes, including
    // the block checksum written just above.
    Put_U32(b, 0, dp_crc32(&b[4], int(b.size() - 4)));
}

HIERARCHY_MESH_GEOMETRY *Read(const std::vector<uint8_t> &b)
{
    return Read_Binary_Mesh_Image(b.data(), b.size());
}

class BinaryMeshTest : public ::testing::Test {
protected:
    // Each test gets its own model and image, so a test may edit the model. The image is not
    // rebuilt after such an edit; those tests call Build_Binary_Mesh again.
    void SetUp() override
    {
        model = Make_Model();
        image = Build_Binary_Mesh(model);
    }
    void TearDown() override { Delete_DirectX_Mesh(model); }
    HIERARCHY_MESH_GEOMETRY *model = nullptr;
    std::vector<uint8_t> image;
};

TEST_F(BinaryMeshTest, WrittenModelReadsBackTheSameTree)
{
    HIERARCHY_MESH_GEOMETRY *root = Read(image);
    ASSERT_NE(root, nullptr);
    Expect_Same_Tree(model, root);
    // Precomputed data is taken as written: sphere and the collision tree.
    EXPECT_DOUBLE_EQ(root->Geometry->bSphere.radius, model->Geometry->bSphere.radius);
    EXPECT_NE(root->Geometry->BSPTree, nullptr);
    EXPECT_EQ(root->Child->Sibling->Kind, HIERARCHY_COLLISION);
    // Two faces of one model share one material record.
    EXPECT_EQ(root->Geometry->Face->Material, root->Geometry->Face->Next->Material);
    Delete_DirectX_Mesh(root);
}

TEST_F(BinaryMeshTest, RenderFlagBitTwoBecomesBitZero)
{
    // Pairs of written and expected flags. 6 is binary 110 and comes back as 011: bit two moves to
    // bit zero and bit one stays. For 5, where bit zero is already set, only bit two goes away.
    const int cases[][2] = {{4, 1}, {5, 1}, {6, 3}, {2, 2}, {0, 0}};
    for (const auto &c : cases) {
        model->Geometry->Face->Material->Flags = c[0];
        HIERARCHY_MESH_GEOMETRY *root = Read(Build_Binary_Mesh(model));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Geometry->Face->Material->Flags, c[1]) << "flags " << c[0];
        Delete_DirectX_Mesh(root);
    }
}

TEST_F(BinaryMeshTest, XAxisRowIsRebuiltFromTheOthers)
{
    model->Child->Transform = Matrix_3D_Class(0.3, 0.2, 0.1, Vector_3D_Class(1, 2, 3));
    Matrix_3D_Class good = model->Child->Transform;
    // Two values of row 0 are spoiled after the good matrix was saved. If the reader copied the
    // row, 17 and -4 would come back instead of the saved values.
    model->Child->Transform.m[0][0] = 17;
    model->Child->Transform.m[0][2] = -4;
    HIERARCHY_MESH_GEOMETRY *root = Read(Build_Binary_Mesh(model));
    ASSERT_NE(root, nullptr);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(root->Child->Transform.m[r][k], good.m[r][k], 1e-4);
    Delete_DirectX_Mesh(root);
}

TEST_F(BinaryMeshTest, SingleNodeWithoutMeshOrMaterials)
{
    // A node with neither geometry nor links is the smallest tree tried here. Reading creates a
    // second tree, so both must be deleted.
    HIERARCHY_MESH_GEOMETRY *lone = Make_Node("root", 0, nullptr, {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *root = Read(Build_Binary_Mesh(lone));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "root");
    EXPECT_EQ(root->Geometry, nullptr);
    EXPECT_EQ(root->Child, nullptr);
    EXPECT_EQ(root->Sibling, nullptr);
    Delete_DirectX_Mesh(root);
    Delete_DirectX_Mesh(lone);
}

TEST_F(BinaryMeshTest, AnyFlippedByteIsRefused)
{
    // Steps of 7 keep the test short and still reach each of the four byte positions within a
    // 32-bit word.
    for (size_t at = 0; at < image.size(); at += 7) {
        std::vector<uint8_t> bad = image;
        // One flipped bit is enough, as a CRC detects any single-bit error. A flip inside a stored
        // checksum makes it disagree with the data instead.
        bad[at] ^= 0x20;
        EXPECT_EQ(Read(bad), nullptr) << "byte " << at;
    }
}

TEST_F(BinaryMeshTest, EveryTruncationIsRefused)
{
    for (size_t length = 0; length < image.size(); length += 5) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + length);
        EXPECT_EQ(Read(cut), nullptr) << "length " << length;
        // The size word fills bytes 4 to 7, so shorter cuts have no room for it. It counts what
        // follows the leading checksum, hence length - 4.
        if (length >= 8) {
            // The size word agrees with the shortened data: the layout itself
            // must stop the reader.
            Put_U32(cut, 4, uint32_t(length - 4));
            Rechecksum(cut);
            EXPECT_EQ(Read(cut), nullptr) << "length " << length;
        }
    }
}

TEST_F(BinaryMeshTest, BrokenLayoutsWithGoodChecksumsAreRefused)
{
    struct Edit {
        const char *what;
        size_t at;
        uint32_t value;
    };
    // Offset 8 is the header's material offset. As a signed number 0xFFFFFFF8 is -8, so it tries
    // the low side of the range and 0x7FFFFFF0 the high side. In the two loop cases the value 1
    // names the first node.
    const Edit edits[] = {
        {"node count 0", GEOMETRY_AT + 8, 0},
        {"node count past the data", GEOMETRY_AT + 8, 4000},
        {"node count over the limit", GEOMETRY_AT + 8, 5000},
        {"child index past the nodes", FIRST_CHILD_AT, 7},
        {"negative child index", FIRST_CHILD_AT, 0xFFFFFFFF},
        {"child is the node itself", FIRST_CHILD_AT, 1},
        {"sibling loops back to the root", FIRST_CHILD_AT + 4, 1},
        {"material offset past the end", 8, 0x7FFFFFF0},
        {"material offset into the header", 8, 0xFFFFFFF8},
        {"geometry length past the end", GEOMETRY_AT + 4, 0x10000000},
    };
    for (const Edit &e : edits) {
        std::vector<uint8_t> bad = image;
        Put_U32(bad, e.at, e.value);
        Rechecksum(bad);
        Log_Capture log;
        EXPECT_EQ(Read(bad), nullptr) << e.what;
    }
}

TEST_F(BinaryMeshTest, FacesNamingMissingVerticesOrMaterialsAreRefused)
{
    FACE *face = model->Child->Geometry->Face->Next;
    // The vertex index of corner c is at slot c * FACE_CORNER_VALUES, and the corner's other
    // indices follow it.
    const struct {
        int slot;
        unsigned short value;
    } cases[] = {{0, 8}, {1, 6}, {2, 4}, {3, 200}, {4, 7}};
    for (const auto &c : cases) {
        unsigned short old = face->Index[c.slot];
        face->Index[c.slot] = c.value;
        Log_Capture log;
        EXPECT_EQ(Read(Build_Binary_Mesh(model)), nullptr) << "slot " << c.slot;
        // Put back before the next case, or the earlier bad index would go on causing the refusal.
        face->Index[c.slot] = old;
    }
}

// Normal and texture index 0 of a mesh without normals or pairs is what the
// text readers write; a vertex 0 of a mesh without vertices is not there.
TEST_F(BinaryMeshTest, FacesOfAMeshWithoutVerticesAreRefused)
{
    SINGLE_MESH_GEOMETRY *mesh = model->Child->Geometry;
    std::vector<unsigned short> saved;
    for (FACE *f = mesh->Face; f; f = f->Next)
        for (int c = 0; c < f->Vertex_Count; c++) {
            // Indices are saved in the order of the walk, and the loop at the end walks the same
            // way to put them back.
            saved.push_back(f->Index[c * FACE_CORNER_VALUES]);
            f->Index[c * FACE_CORNER_VALUES] = 0;
        }
    const int vertices = mesh->Vertex_Count;
    // With a count of 0 even index 0 is out of range. Only the count changes; the vertex array
    // stays in place for the restore.
    mesh->Vertex_Count = 0;
    Log_Capture log;
    EXPECT_EQ(Read(Build_Binary_Mesh(model)), nullptr);
    EXPECT_TRUE(log.Contains("face index 0 out of range"));
    mesh->Vertex_Count = vertices;
    size_t i = 0;
    for (FACE *f = mesh->Face; f; f = f->Next)
        for (int c = 0; c < f->Vertex_Count; c++)
            f->Index[c * FACE_CORNER_VALUES] = saved[i++];
}

// An infinity or a NaN in any array of numbers makes the file damaged data.
TEST_F(BinaryMeshTest, NonFiniteNumbersAreRefused)
{
    SINGLE_MESH_GEOMETRY *mesh = model->Child->Geometry;
    // One number from each kind of array: vertices, normals, texture pairs and face planes.
    float *slots[] = {&mesh->Vertex[3].y, &mesh->Normal[1].z, &mesh->UV[0][2].u, &mesh->Face->Plane.d};
    for (float *slot : slots) {
        const float old = *slot;
        // NAN needs its own case because each ordered comparison with it is false, so a plain
        // range test could let it through.
        for (float bad : {INFINITY, -INFINITY, NAN}) {
            *slot = bad;
            Log_Capture log;
            EXPECT_EQ(Read(Build_Binary_Mesh(model)), nullptr) << bad;
        }
        *slot = old;
    }
    // The restored model must load again, which shows that the bad numbers alone caused the
    // refusals.
    HIERARCHY_MESH_GEOMETRY *root = Read(Build_Binary_Mesh(model));
    EXPECT_NE(root, nullptr);
    Delete_DirectX_Mesh(root);
}

TEST_F(BinaryMeshTest, CountLargerThanTheDataIsRefused)
{
    // The body's texture-pair count sits after its mesh header.
    const size_t body_mesh_at = FIRST_CHILD_AT + 12;
    const size_t uv_count_at = body_mesh_at + 5 + 4 + 32 + 12;
    // Guards the offset sums above: if the layout or the fixture changes, the test stops here
    // instead of editing some other field.
    ASSERT_EQ(Get_U32(image, uv_count_at), 4u);
    // 5 is one more than was written. 0x80000000 is negative as a signed int, and multiplied by an
    // even element size in 32 bits it wraps to 0, which would look as if it fits.
    for (uint32_t count : {5u, 100000u, 0x7FFFFFFFu, 0x80000000u}) {
        std::vector<uint8_t> bad = image;
        Put_U32(bad, uv_count_at, count);
        Rechecksum(bad);
        EXPECT_EQ(Read(bad), nullptr) << count;
    }
}

TEST(BinaryMeshFile, MissingFileShowsTheMessageBoxText)
{
    // Temp_Dir is declared before In_Directory and so is destroyed after it.
    Temp_Dir dir;
    In_Directory here(dir.path());
    char name[] = "absent.m";
    Log_Capture log;
    EXPECT_EQ(Load_Binary_Mesh(name), nullptr);
    EXPECT_TRUE(Logged(log, "absent.m not found."));
}

TEST(BinaryMeshFile, PlainFileIsReadByItsName)
{
    Temp_Dir dir;
    In_Directory here(dir.path());
    // The written and the loaded model are separate trees, each deleted on its own.
    HIERARCHY_MESH_GEOMETRY *model = Make_Model();
    ASSERT_TRUE(Save_Binary_Mesh("wdec2505.m", model));
    char name[] = "wdec2505.m";
    HIERARCHY_MESH_GEOMETRY *root = Load_Binary_Mesh(name);
    Expect_Same_Tree(model, root);
    Delete_DirectX_Mesh(root);
    Delete_DirectX_Mesh(model);
}

}  // namespace

}  // namespace binary_mesh_test
