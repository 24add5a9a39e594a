/*
 * Checks pixel by pixel how shadows are drawn in software, with no display. The fixture binds a
 * plain array as the shadow's target and clears the scratch buffer; triangles, vertices or a mesh
 * are then drawn into that scratch buffer, and finishing the texture filters it into the array.
 * Drawing tests therefore read the scratch buffer, while filter tests read the array. The scratch
 * buffer is reached through a static call and outlives a single draw, so a test must start afresh
 * before it counts pixels again. Separate tests cover construction, outcodes against the unit
 * square and the soft blob circle.
 */
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"
#include "render/shadows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A shadow of the 32-bit kind drawing into a texture of side `side`.
class Raster_Test : public ::testing::Test {
protected:
    void Start(int side, int lod = SHADOW_HIGH)
    {
        // The fill is neither zero nor a finished shadow texel, so a texel that finishing fails to
        // write shows up in the comparisons. The assignment may move the storage, which is why the
        // record takes its pointer afterwards.
        texels.assign(side * side, 0xDEADBEEF);
        record = GRAPHIC_BUFFER{side, side, 4, reinterpret_cast<unsigned char *>(texels.data())};
        shadow.m_LOD_Index = lod;
        shadow.currentbuffer = &record;
        shadow.Clear_Shadow_Texture();
    }
    // Looks at the unfiltered scratch buffer, whose rows are packed record.Width apart, not at
    // texels.
    uint32_t Pixel(int x, int y) const { return Shadow_Geometry_Class::Current_Temp_Buffer()[x + record.Width * y]; }
    // Counts nonzero pixels, so a pixel drawn twice by neighbouring triangles counts once.
    int Covered() const
    {
        int n = 0;
        for (int i = 0; i < record.Width * record.Height; ++i)
            n += Shadow_Geometry_Class::Current_Temp_Buffer()[i] != 0;
        return n;
    }
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2)
    {
        SHORT_VECTOR_3D a{x0, y0, 0}, b{x1, y1, 0}, c{x2, y2, 0};
        shadow.DrawShadowTriangle(a, b, c);
    }

    Shadow_Geometry_Class_32 shadow{1.0f, 32, false, SHADOW_DIST_GEAR, nullptr};
    std::vector<uint32_t> texels;
    GRAPHIC_BUFFER record{};
};

}  // namespace

TEST(Shadow_Construction, SideLogSizesAndFlags)
{
    // The log is that of the side actually used: 48 and 0 fall back to 32, hence 5. Drawing once
    // adds 2 to the flags, and the distances 7 and 9 fall back to class 0.
    struct Case {
        int dimension;
        bool once;
        unsigned distance;
        int side;
        uint8_t log;
        uint32_t flags;
        unsigned distance_class;
    } cases[] = {
        {16, true, 0, 16, 4, 3, 0},   {32, false, 1, 32, 5, 1, 1}, {64, false, 6, 64, 6, 1, 6},
        {128, true, 2, 128, 7, 3, 2}, {48, false, 9, 32, 5, 1, 0}, {0, false, 7, 32, 5, 1, 0},
    };
    for (const Case &c : cases) {
        Shadow_Geometry_Class_32 s(2.0f, c.dimension, c.once, c.distance, nullptr);
        EXPECT_EQ(s.m_Dimension, c.side) << c.dimension;
        EXPECT_EQ(s.m_LogSize[SHADOW_HIGH], c.log);
        EXPECT_EQ(s.m_LogSize[SHADOW_LOW], 4);
        EXPECT_EQ(s.m_Flags, c.flags);
        EXPECT_EQ(s.m_DistanceClass, c.distance_class);
        EXPECT_EQ(s.m_LOD_Index, SHADOW_NONE);
        EXPECT_EQ(s.m_Depth, 32);
        // 1.5 times the size of 2.0 passed in, whatever the texture's side.
        EXPECT_DOUBLE_EQ(s.m_HalfSize, 3.0);
    }
}

TEST(Shadow_Construction, SideAbove128IsFatal)
{
    // The table above accepts 128 itself, so the limit is inclusive.
    EXPECT_DEATH(Shadow_Geometry_Class_32(1.0f, 256, false, 0, nullptr), "Dimension <= 128");
}

TEST_F(Raster_Test, FilledTriangleLeavesItsBottomRowAndFillsBothEdgesInclusive)
{
    Start(32);
    Triangle(2, 2, 12, 2, 2, 12);   // right angle at (2, 2)
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Rows 2..11; the long edge runs from x 12 at row 2 to x 2 at row 12.
            bool inside = y >= 2 && y <= 11 && x >= 2 && x <= 12 - (y - 2);
            // Row 2 holds x 2 to 12 and row 11 holds x 2 and 3; row 12, with the lowest corner,
            // stays empty.
            EXPECT_EQ(Pixel(x, y), inside ? DRAW_ALPHA_32 : 0u) << x << "," << y;
        }
}

TEST_F(Raster_Test, SmallAndDegenerateTriangles)
{
    struct Case {
        float x0, y0, x1, y1, x2, y2;
        int covered;
    } cases[] = {
        {5.1f, 5.2f, 5.3f, 5.4f, 5.2f, 5.1f, 1},   // one pixel: its three corners are the same pixel
        {5, 5, 6, 5, 5, 6, 3},                     // doubled area 1: the three corner pixels
        {5, 5, 20, 5, 9, 5, 3},                    // horizontal: all in one row, area 0, corners plotted
        {5, 5, 25, 5, 10, 5.2f, 3},                // still one row after rounding
        {5, 5, 32, 5, 10, 20, 0},                  // a corner at x = side is outside: nothing
        {-1.6f, 5, 10, 5, 10, 20, 0},              // a corner at pixel -1: nothing
    };
    for (const Case &c : cases) {
        Start(32);
        Triangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Covered(), c.covered) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " " << c.x2 << ","
                                        << c.y2;
    }
}

TEST_F(Raster_Test, FarOffVertexIsNotDrawnRatherThanOverflowing)
{
    Start(32);
    // Neither 1e20 nor NaN fits an int, and converting such a float is undefined in C++, so the
    // range has to be tested while the value is still a float. NaN fails every ordered comparison,
    // so the test must be one that NaN cannot slip through.
    Triangle(1e20f, 5, 10, 5, 10, 20);
    Triangle(5, 5, 10, 5, std::numeric_limits<float>::quiet_NaN(), 20);
    EXPECT_EQ(Covered(), 0);
}

TEST_F(Raster_Test, ScanEdgesMatchBothOrientations)
{
    // A steep and a shallow triangle, each drawn with its corners in every
    // order, cover the same pixels.
    const float tris[][6] = {{3, 1, 9, 30, 1, 17}, {0, 4, 31, 9, 14, 12}, {20, 0, 21, 31, 0, 15}};
    for (const auto &t : tris) {
        // The six orders include both windings of the triangle.
        const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        std::vector<uint32_t> first;
        for (const auto &o : orders) {
            Start(32);
            // Corner k sits at t[2k] and t[2k + 1]: order {1, 2, 0} draws the first triangle as
            // (9, 30), (1, 17), (3, 1).
            Triangle(t[2 * o[0]], t[2 * o[0] + 1], t[2 * o[1]], t[2 * o[1] + 1], t[2 * o[2]], t[2 * o[2] + 1]);
            // A copy is needed because the next Start clears the shared buffer.
            std::vector<uint32_t> now(Shadow_Geometry_Class::Current_Temp_Buffer(),
                                      Shadow_Geometry_Class::Current_Temp_Buffer() + 32 * 32);
            if (first.empty())
                first = now;
            EXPECT_EQ(now, first);
        }
        // Without this, six empty pictures would also count as equal.
        EXPECT_GT(std::count(first.begin(), first.end(), DRAW_ALPHA_32), 20);
    }
}

TEST_F(Raster_Test, LowDetailVerticesWrapIntoTheSixteenSquare)
{
    Start(16, SHADOW_LOW);
    // Fractions are dropped and coordinates wrap modulo 16: 17 becomes 1, -1 becomes 15, and 3.9
    // becomes 3.
    SHORT_VECTOR_3D v[] = {{17, -1, 0}, {3.9f, 2.2f, 0}};
    shadow.DrawShadowVertices(v, 2);
    EXPECT_EQ(Pixel(1, 15), DRAW_ALPHA_32);
    EXPECT_EQ(Pixel(3, 2), DRAW_ALPHA_32);
    EXPECT_EQ(Covered(), 2);
}

TEST_F(Raster_Test, LowDetailNeedsASixteenPixelTexture)
{
    Start(32, SHADOW_LOW);
    SHORT_VECTOR_3D v{1, 1, 0};
    EXPECT_DEATH(shadow.DrawShadowVertices(&v, 1), "Width == 16");
}

TEST_F(Raster_Test, FilterSpreadsOnePixelIntoAPatchOf14AndTheRingIsZero)
{
    Start(32);
    shadow.m_FilterPasses = 1;
    // Set directly, so that the result depends on the filter alone and not on the triangle code.
    Shadow_Geometry_Class::Current_Temp_Buffer()[10 + 32 * 10] = DRAW_ALPHA_32;
    shadow.Finish_Shadow_Texture();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // One covered pixel gives 14 to itself and its eight neighbours. Texels inside the
            // ring keep the colour 0x101010 even at alpha 0; on the ring the whole texel is zero.
            uint32_t alpha = (x >= 9 && x <= 11 && y >= 9 && y <= 11) ? 14 : 0;
            bool ring = x == 0 || y == 0 || x == 31 || y == 31;
            EXPECT_EQ(texels[x + 32 * y], ring ? 0u : (alpha << 24) | 0x101010u) << x << "," << y;
        }
}

TEST_F(Raster_Test, CoveredAreaReaches126InsideAndTheBorderIsCleared)
{
    Start(32);
    shadow.m_FilterPasses = 1;
    Triangle(0, 0, 31, 0, 0, 31);
    // Completes the square along the diagonal x + y = 31. Both triangles include that edge, and
    // the overlap must not add up.
    Triangle(31, 0, 31, 31, 0, 31);
    shadow.Finish_Shadow_Texture();
    // All nine pixels around (16, 16) are covered: 9 x 14 = 126.
    EXPECT_EQ(texels[16 + 32 * 16] >> 24, 126u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(texels[i], 0u);
        EXPECT_EQ(texels[31 * 32 + i], 0u);
        EXPECT_EQ(texels[i * 32], 0u);
        EXPECT_EQ(texels[i * 32 + 31], 0u);
    }
}

TEST(Shadow_Outcodes, AgainstTheUnitSquare)
{
    // Bits: 1 for x below 0, 2 for x above 1, 4 for y below 0, 8 for y above 1. Bit 16 is for z,
    // set at 0.06 but not at 0.
    struct Case {
        Vector_3D_Class p;
        int code;
    } cases[] = {{{0.5, 0.5, 0}, 0}, {{-0.1, 0.5, 0}, 1}, {{1.1, 0.5, 0}, 2}, {{0.5, -1, 0}, 4},
                 {{0.5, 2, 0}, 8},   {{-1, -1, 1}, 5 | 16}, {{2, 2, 0.06}, 10 | 16}};
    for (Case &c : cases) {
        int code;
        clip0to1Array(&code, &c.p, 1);
        EXPECT_EQ(code, c.code);
    }
    Vector_3D_Class a(-1, 0.5, 0), b(2, 0.5, 0), c(0.5, 0.5, 0), d(-1, -1, 0);
    // The codes 1, 2 and 0 share no bit, so the triangle may cross the square. In the next call 1,
    // 5 and 1 share the bit for x below 0: it lies wholly beyond one side.
    EXPECT_TRUE(clip0to1(a, b, c));
    EXPECT_FALSE(clip0to1(a, d, a));
}

TEST(Shadow_Circle, BlobIsSoftInsideAndEmptyOutside)
{
    // Starts as all ones, so the zero corners prove that the empty outside is written too.
    std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFF);
    GRAPHIC_BUFFER record{32, 32, 4, reinterpret_cast<unsigned char *>(pixels.data())};
    DrawAntialiasedCircleTheSlowWay(&record, 32, 32);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[31 * 32 + 31], 0u);
    uint32_t centre = pixels[16 * 32 + 16];
    EXPECT_EQ(centre & 0xFFFFFF, 0x101010u);
    EXPECT_GE(centre >> 24, 109u);   // sqrt(1 - small) plus at most 0.02 of noise, times 112
    EXPECT_LE(centre >> 24, 111u);
}

namespace {

// A part whose mesh is one quad in the texture's pixel space, facing +z.
struct Quad_Part {
    Quad_Part()
    {
        vertices = {{2, 2, 0}, {12, 2, 0}, {12, 12, 0}, {2, 12, 0}};
        // Three numbers per corner, the first being the index into vertices.
        corners = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
        face = FACE{4, 0, nullptr, FACE_PLANE{0, 0, 1, 0}, corners.data(), nullptr};
        mesh = new SINGLE_MESH_GEOMETRY;
        // The mesh only borrows the vertices and the face, which belong to this struct.
        mesh->Vertex = vertices.data();
        mesh->Vertex_Count = 4;
        mesh->Face = &face;
        mesh->Face_Count = 1;
        part.Attach_Geometry(mesh, 1);
    }
    ~Quad_Part()
    {
        part.Release_Geometry();
        // The borrowed pointers are taken out before the release, so that the mesh cannot free
        // storage it does not own.
        mesh->Vertex = nullptr;
        mesh->Face = nullptr;
        mesh->Release();
    }
    std::vector<SHORT_VECTOR_3D> vertices;
    std::vector<uint16_t> corners;
    FACE face;
    SINGLE_MESH_GEOMETRY *mesh;
    Object_Class part{"part", 0};
};

}  // namespace

TEST_F(Raster_Test, MeshFacesTowardsTheLightOrEdgeOnAreDrawn)
{
    struct Case {
        Vector_3D_Class light;
        // 10 rows of 11 pixels make 110, the shared diagonal counted once. The light's dot
        // products with the face normal are 1, 0 and -1; zero still draws.
        int covered;
    } cases[] = {{{0, 0, 1}, 110}, {{1, 0, 0}, 110}, {{0, 0, -1}, 0}};
    for (const Case &c : cases) {
        Start(32);
        Quad_Part q;
        shadow.m_Light = c.light;
        Matrix_3D_Class identity;
        shadow.Draw_Mesh(&q.part, identity, identity);
        // The fan's two triangles fill rows 2..11, columns 2..12 each.
        EXPECT_EQ(Covered(), c.covered) << c.light.x << "," << c.light.z;
    }
}

TEST_F(Raster_Test, LowDetailMeshPlotsItsVertices)
{
    Start(16, SHADOW_LOW);
    Quad_Part q;
    Matrix_3D_Class identity;
    shadow.Draw_Mesh(&q.part, identity, identity);
    // Just the four corners, where the filled quad would cover 110 pixels.
    EXPECT_EQ(Covered(), 4);
    EXPECT_EQ(Pixel(12, 12), DRAW_ALPHA_32);
}
