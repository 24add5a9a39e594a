// The OpenGL camera's render list and handlers without a display: keys,
// reservations, and what the handlers leave in a primitive buffer.
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "render/face_material.h"
#include "render/occlusion_map.h"
#include "render/opengl_camera.h"
#include "tests/support/log_capture.h"

namespace {

// Runs the camera on a plain 640 x 480 buffer with no device registered. The tests write into
// reservations, check them in and then inspect the buffer at the head of the render list.
class OpenGLCameraGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        Buffer = new Graphic_Buffer_Class(640, 480, 32);
        Camera = new OpenGLCamera(Buffer, 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        Camera->Begin_Scene();
    }
    void TearDown() override
    {
        // The camera goes first because it was built on the buffer.
        Camera->Release();
        Buffer->Release();
    }

    // A reservation moves its state to the head of the heap, so this is the buffer of the latest
    // reservation. Call it only after one has been made, and fetch it again after a change of
    // state.
    OpenGLPrimitiveBuffer *Top() { return OpenGLCamera::renderList->Heap[0].Buffer; }
    uint32_t Top_State() { return OpenGLCamera::renderList->Heap[0].Key.State; }

    // Reserves and writes a polygon of camera-space or pane points.
    void Put(const std::vector<std::array<float, 3>> &points, unsigned int flags = 0)
    {
        // Reserving only hands back the place to write to; the records count once Check_In_Polygon
        // is called. A reservation that is not checked in is overwritten by the next one in the
        // same state.
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(Camera->Reserve_Polygon(nullptr, flags));
        for (size_t i = 0; i < points.size(); ++i) {
            v[i] = _D3DTLVERTEX{};
            v[i].sx = points[i][0];
            v[i].sy = points[i][1];
            v[i].sz = points[i][2];
            v[i].color = 0xFF0000FFu;
            v[i].tu = 0.25f * i;
            v[i].tv = 0.5f;
        }
    }

    // A camera-space point that projects to pane point (x, y) at depth z.
    std::array<float, 3> At(float x, float y, float z)
    {
        // Inverts the projection x * Xscale * r + Xcenter. The view looks along negative z, so z =
        // -10 gives r = 0.1; z must not be 0.
        float r = -1.0f / z;
        return {(x - Camera->Xcenter) / (Camera->Xscale * r), (y - Camera->Ycenter) / (Camera->Yscale * r), z};
    }

    Graphic_Buffer_Class *Buffer = nullptr;
    OpenGLCamera *Camera = nullptr;
};

TEST(OpenGLCameraKeys, StateWordFromFlags)
{
    // Flag bits are not copied one for one. 0x400 with 0x800 gives the white pass alone, without
    // the additive state; 0x60000 is read as the number 3; and with 0x200000 set, 0x400000 or
    // 0x800000 selects format 2 or 3.
    struct Case {
        unsigned int flags;
        uint32_t state;
    } cases[] = {
        {0x4, STATE_BLEND},
        {0x400, STATE_ADDITIVE},
        {0x400 | 0x800, STATE_WHITE_PASS},
        {0x2, STATE_WRAP},
        {0x10 | 0x200 | 0x20 | 0x1, STATE_NO_DEPTH_WRITE | STATE_NO_DEPTH_TEST | STATE_NO_FOG | STATE_ALPHA_TEST},
        {0x60000, 3u << STATE_PASSES_SHIFT},
        {0x200000 | 0x400000, 2u << STATE_FORMAT_SHIFT},
        {0x800000 | 0x200000, 3u << STATE_FORMAT_SHIFT},
        {0x40, STATE_OWN_BUFFER},
        {0x3000 | 0x80 | 0x100 | 0xFF000000, 0},   // bias and ignored bits stay out
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenGLCamera::State_Word(c.flags), c.state) << std::hex << c.flags;
}

TEST(OpenGLCameraKeys, DepthBiasFromFlags)
{
    // The four bits from bit 12 form a number n, and the bias is (n - 4) / 4096: 3 gives -1 / 4096
    // and 15 gives 11 / 4096. Zero is an exception and means no bias, not -4 / 4096.
    EXPECT_FLOAT_EQ(OpenGLCamera::Flags_Zbias(0x3000), -1.0f / 4096);
    EXPECT_FLOAT_EQ(OpenGLCamera::Flags_Zbias(0x0000), 0.0f);
    EXPECT_FLOAT_EQ(OpenGLCamera::Flags_Zbias(0x4000), 0.0f);
    EXPECT_FLOAT_EQ(OpenGLCamera::Flags_Zbias(0xF000), 11.0f / 4096);
}

TEST(OpenGLCameraKeys, OrderedByStateWordThenTexture)
{
    // Made-up addresses: only their order matters, and nothing may read through them.
    TEXTURE_RECORD *low = reinterpret_cast<TEXTURE_RECORD *>(0x1000);
    TEXTURE_RECORD *high = reinterpret_cast<TEXTURE_RECORD *>(0x2000);
    EXPECT_LT((RENDER_STATE{high, 1}), (RENDER_STATE{low, 2}));
    EXPECT_LT((RENDER_STATE{low, 2}), (RENDER_STATE{high, 2}));
    // The values 7 and 9 from bit 16 upward differ, yet the states are the same, because that part
    // of the word holds the counter. The texture still has to match.
    EXPECT_TRUE(Same_State(RENDER_STATE{low, 5 | (7u << 16)}, RENDER_STATE{low, 5 | (9u << 16)}));
    EXPECT_FALSE(Same_State(RENDER_STATE{low, 5}, RENDER_STATE{high, 5}));
}

TEST_F(OpenGLCameraGeometry, SameStateKeepsTheBufferAndTheCounter)
{
    FACE_MATERIAL *a = new FACE_MATERIAL;
    Camera->Reserve_Polygon(a, 0);
    OpenGLPrimitiveBuffer *first = Top();
    int sequence = Camera->Sequence;
    Camera->Reserve_Polygon(a, 0);
    EXPECT_EQ(Top(), first);
    EXPECT_EQ(Camera->Sequence, sequence);

    Camera->Reserve_Polygon(a, 0x4);
    EXPECT_NE(Top(), first);
    // Read before the reservation, since the key is stamped with the value the counter holds at
    // that moment. Returning to an earlier state finds its old buffer and gives it this newer
    // stamp, which brings it back to the head.
    uint32_t counter_before = Camera->Sequence;
    Camera->Reserve_Polygon(a, 0);
    EXPECT_EQ(Top(), first);
    EXPECT_EQ(Top_State() >> STATE_COUNTER_SHIFT, counter_before);
    EXPECT_EQ(OpenGLCamera::renderList->Heap.Get_Count(), 2);
    a->Release();
}

TEST_F(OpenGLCameraGeometry, TheFarLayerMarksOnlyOpaqueReservationsAndKeepsThemApart)
{
    // Under the far layer an opaque state is a state of its own; a
    // translucent one is left as it is (it keeps its depth for the
    // translucent pass), and so is everything once the layer is off.
    const struct {
        bool far_layer;
        unsigned int flags;
        bool marked;
    } cases[] = {{true, 0x30, true}, {true, 0x25, false}, {false, 0x30, false}};
    // 0x25 contains the blend bit 0x4, so it stays unmarked even under the layer. 0x30 has no
    // blend bit and appears with the layer on and off, to show that the two are kept apart.
    for (const auto &c : cases) {
        Camera->Set_Far_Layer(c.far_layer);
        Camera->Reserve_Polygon(nullptr, c.flags);
        EXPECT_EQ((Top_State() & STATE_FAR_LAYER) != 0, c.marked) << c.far_layer << " " << c.flags;
    }
    Camera->Set_Far_Layer(false);
    // The same flags with and without the layer: two buffers.
    EXPECT_EQ(OpenGLCamera::renderList->Heap.Get_Count(), 3);
}

TEST_F(OpenGLCameraGeometry, AReservationLandsInItsOwnStateAfterTheCounterRunsOut)
{
    // Two states taken in turn, past the counter's 15 bits within one
    // frame: every reservation must still write into its own state's
    // buffer, the one that draws with its texture.
    const unsigned int flags[2] = {0x0, 0x2};
    // With 15 bits this is 2 * 32768 + 3 = 65539 reservations. The state changes every time, so
    // the counter is used up on the way and the keys have to be renumbered or reused without
    // mixing the buffers.
    const int turns = 2 * (STATE_COUNTER_MASK + 1) + 3;
    OpenGLPrimitiveBuffer *buffer[2] = {nullptr, nullptr};
    for (int i = 0; i < turns; ++i) {
        const int which = i & 1;
        void *at = Camera->Reserve_Polygon(nullptr, flags[which]);
        // The counter is masked out so that only the state itself is compared. ASSERT stops at the
        // first mismatch instead of reporting thousands.
        ASSERT_EQ(Top_State() & ~(uint32_t(STATE_COUNTER_MASK) << STATE_COUNTER_SHIFT),
                  OpenGLCamera::State_Word(flags[which]))
            << "reservation " << i;
        if (!buffer[which])
            buffer[which] = Top();
        ASSERT_EQ(Top(), buffer[which]) << "reservation " << i;
        // Nothing is checked in, so the write position of each buffer stays where it was and the
        // returned pointer must equal it.
        ASSERT_EQ(at, buffer[which]->Vertex_Pointer[0]) << "reservation " << i;
    }
    EXPECT_EQ(OpenGLCamera::renderList->Heap.Get_Count(), 2);
}

TEST_F(OpenGLCameraGeometry, ExtraPassesHoldTheMaterial)
{
    FACE_MATERIAL *a = new FACE_MATERIAL;
    // State_Word reads 0x20000 as a pass count of 1. Only then is the material expected in the
    // buffer; the later reservation with flags 0 must find the field null.
    Camera->Reserve_Polygon(a, 0x20000);
    EXPECT_EQ(Top()->Material, a);
    Camera->Flush_Translucent();   // nothing drawn: the buffer is empty
    Camera->Begin_Scene();
    Camera->Reserve_Polygon(a, 0);
    EXPECT_EQ(Top()->Material, nullptr);   // a reused buffer starts clean
    a->Release();
}

TEST_F(OpenGLCameraGeometry, TriangleInsideIsProjectedAndIndexed)
{
    // This reservation is abandoned. Put reserves the same state again and writes over it, so the
    // buffer ends with 3 records and not 6.
    Camera->Reserve_Polygon(nullptr, 0x3000);
    Put({At(100, 100, -10), At(200, 100, -10), At(150, 200, -20)}, 0x3000);
    Camera->Check_In_Polygon(3, 0, 1);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 3u);
    ASSERT_EQ(b->Index_Count, 3u);
    EXPECT_EQ(b->Indices[0], 0u);
    EXPECT_EQ(b->Indices[2], 2u);
    _D3DTLVERTEX *v = b->Vertices();
    EXPECT_NEAR(v[0].sx, 100, 1e-3);
    EXPECT_NEAR(v[2].sy, 200, 1e-3);
    EXPECT_FLOAT_EQ(v[2].rhw, 1.0f / 20);
    // Depth is Zadd plus the bias plus Zscale times rhw. The flags 0x3000 give a bias of -1 /
    // 4096, and z = -20 gives rhw = 1 / 20.
    EXPECT_FLOAT_EQ(v[2].sz, Camera->Zadd - 1.0f / 4096 + Camera->Zscale / 20);
    EXPECT_NEAR(v[1].tu, 0.25f, 1e-6);
    EXPECT_NEAR(v[1].tv, 0.5f, 1e-6);
}

TEST_F(OpenGLCameraGeometry, NearPlaneCutsAQuadIntoFiveRecords)
{
    float near_z = static_cast<float>(Camera->Frustrum_Corners[0].z);
    // Half of near_z lies between the eye and the near plane, so only the last corner is cut off.
    // Its two edges each leave a new point on the plane: 4 - 1 + 2 = 5 records, and a fan of 3
    // triangles makes 9 indices.
    Put({{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {0, 0.2f, 0.5f * near_z}});
    Camera->Check_In_Polygon(4, 0, 1);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 5u);
    EXPECT_EQ(b->Index_Count, 9u);
    int on_near = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(b->Vertices()[i].rhw, 0.0f);   // nothing behind the eye
        // rhw is -1 / z, so a record on the near plane has rhw = -1 / near_z and the sum is close
        // to 0.
        if (std::fabs(b->Vertices()[i].rhw + 1.0f / near_z) < 1e-5)
            ++on_near;
    }
    EXPECT_EQ(on_near, 2);
}

TEST_F(OpenGLCameraGeometry, PolygonsUnderOneSquarePixelAreDropped)
{
    // Doubled area 3 is kept; 1.5 is dropped.
    Put({At(10, 10, -10), At(13, 10, -10), At(10, 11, -10)});
    Camera->Check_In_Polygon(3, 2, 1);
    EXPECT_EQ(Top()->Vertex_Count, 3u);
    Put({At(10, 10, -10), At(11.5f, 10, -10), At(10, 11, -10)});
    // The count stays at 3 here and after the next check-in: a dropped polygon leaves no records
    // behind, whether its second argument is 2 or 0.
    Camera->Check_In_Polygon(3, 2, 1);
    EXPECT_EQ(Top()->Vertex_Count, 3u);
    Put({At(10, 10, -10), At(11.5f, 10, -10), At(10, 11, -10)});
    Camera->Check_In_Polygon(3, 0, 1);
    EXPECT_EQ(Top()->Vertex_Count, 3u);
}

TEST_F(OpenGLCameraGeometry, WhollyOutsideIsDropped)
{
    Put({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}});   // behind the eye
    Camera->Check_In_Polygon(3, 0, 1);
    Put({At(-50, 10, -10), At(-20, 10, -10), At(-30, 40, -10)});   // left of the viewport
    Camera->Check_In_Polygon(3, 0, 1);
    // Both counts must stay at 0, since indices without their records would point at whatever is
    // written there next.
    EXPECT_EQ(Top()->Vertex_Count, 0u);
    EXPECT_EQ(Top()->Index_Count, 0u);
}

TEST_F(OpenGLCameraGeometry, ViewportEdgeClipsInTwoDimensions)
{
    // These points are already in pane coordinates. The two corners at x = 700 are cut away and
    // two new ones appear on the right edge, so the count is again 4.
    Put({{10, 10, -0.5f}, {700, 10, -0.5f}, {700, 100, -0.5f}, {10, 100, -0.5f}}, 0);
    Camera->Check_In_Polygon(4, 1, 1);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(b->Vertices()[i].sx, Camera->Vp_x1);
}

TEST_F(OpenGLCameraGeometry, ProjectedPentagonGetsAFan)
{
    Put({{10, 10, -0.5f}, {50, 10, -0.5f}, {60, 40, -0.5f}, {30, 60, -0.5f}, {5, 40, -0.5f}});
    // Cleared first, so that the value compared below can only come from this check-in.
    Warm_Cache = 0;
    Camera->Check_In_Polygon(5, 3, 1);
    // Each record was touched before it was written: the last one read is
    // the last record's first word, its x as it was handed back.
    const float last_x = 5.0f;
    int last_word;
    // Copying the bytes gives the bit pattern of the float as an int; a cast would convert 5.0 to
    // 5.
    memcpy(&last_word, &last_x, sizeof last_word);
    EXPECT_EQ(Warm_Cache, last_word);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 5u);
    // The triangles fan out from corner 0, so n corners give n - 2 triangles: 5 corners, 3
    // triangles, 9 indices.
    const unsigned int expected[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    ASSERT_EQ(b->Index_Count, 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b->Indices[i], expected[i]);
    // For points already projected, the third value carries rhw with its sign reversed: -0.5 gives
    // 0.5, where a camera-space z of -0.5 would give 2.
    EXPECT_FLOAT_EQ(b->Vertices()[0].rhw, 0.5f);
}

TEST_F(OpenGLCameraGeometry, ListModeWritesWholeTriangles)
{
    // In this mode the fan is written out as separate triangles with no indices, so 5 corners
    // become 3 * 3 = 9 records. Indexed reservations have no place in it and return null, which
    // callers have to check for.
    Camera->Set_Primitive_Mode(1);
    EXPECT_EQ(Camera->Reserve_Indexed_Poly(3, 1, 2), nullptr);
    Put({{10, 10, -0.5f}, {50, 10, -0.5f}, {60, 40, -0.5f}, {30, 60, -0.5f}, {5, 40, -0.5f}});
    Camera->Check_In_Polygon(5, 3, 1);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 9u);
    EXPECT_EQ(b->Index_Count, 0u);
    // The triangles are (0, 1, 2), (0, 2, 3) and (0, 3, 4): each starts at the corner with x = 10
    // and ends at 60, 30 and 5 in turn.
    const float first_x[3] = {10, 10, 10}, last_x[3] = {60, 30, 5};
    for (int t = 0; t < 3; ++t) {
        EXPECT_FLOAT_EQ(b->Vertices()[3 * t].sx, first_x[t]);
        EXPECT_FLOAT_EQ(b->Vertices()[3 * t + 2].sx, last_x[t]);
    }
    // Two corners make no triangle, so the count must not move.
    Put({{10, 10, -0.5f}, {50, 10, -0.5f}});
    Camera->Check_In_Polygon(2, 3, 1);
    EXPECT_EQ(b->Vertex_Count, 9u);
}

TEST_F(OpenGLCameraGeometry, SecondVertexSetCarriesTheSecondLayer)
{
    // The flag 0x200000 selects the larger record with a second texture coordinate pair. The
    // pointer must be of that type and the check-in must pass 2 as its last argument, or the
    // stride would not match the buffer.
    _D3DTLVERTEX1 *v = static_cast<_D3DTLVERTEX1 *>(Camera->Reserve_Polygon(nullptr, 0x200000));
    const float near_z = static_cast<float>(Camera->Frustrum_Corners[0].z);
    // Only corner 2 is in front of the near plane, so the cut leaves 3 - 1 + 2 = 4 records. Its
    // tu2 is 1 and the others have 0, so a correctly interpolated value lies between the two.
    const float z[3] = {-5, -5, 0.5f * near_z};
    for (int i = 0; i < 3; ++i) {
        v[i] = _D3DTLVERTEX1{};
        v[i].sx = i == 1 ? 1.0f : -1.0f;
        v[i].sy = i == 2 ? 1.0f : -1.0f;
        v[i].sz = z[i];
        v[i].tu2 = i == 2 ? 1.0f : 0.0f;
    }
    Camera->Check_In_Polygon(3, 0, 2);
    OpenGLPrimitiveBuffer *b = Top();
    ASSERT_EQ(b->Vertex_Count, 4u);
    for (unsigned int i = 0; i < b->Vertex_Count; ++i) {
        EXPECT_GE(b->Vertices1()[i].tu2, 0.0f);
        EXPECT_LE(b->Vertices1()[i].tu2, 1.0f);
        EXPECT_GE(b->Vertices1()[i].sz, 0.0f);
    }
}

TEST_F(OpenGLCameraGeometry, IndexedReservationKeepsTheMeshTriangles)
{
    // Selects the state and its buffer; the indexed reservation that follows then writes into that
    // buffer.
    Camera->Reserve_Polygon(nullptr, 2);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(Camera->Reserve_Indexed_Poly(4, 2, 2));
    const std::array<float, 3> p[4] = {At(10, 10, -10), At(60, 10, -10), At(60, 60, -10), At(10, 60, -10)};
    for (int i = 0; i < 4; ++i) {
        v[i] = _D3DTLVERTEX{};
        v[i].sx = p[i][0];
        v[i].sy = p[i][1];
        v[i].sz = p[i][2];
    }
    // The triangles are given while the reservation is open, by corner numbers within it. The
    // check-in of the 4 corners then closes it and must not add a fan of its own, which would make
    // 12 indices instead of 6.
    Camera->Check_Indexed_Polygon(0, 1, 2);
    Camera->Check_Indexed_Polygon(0, 2, 3);
    Camera->Check_In_Polygon(4, 2, 1);
    OpenGLPrimitiveBuffer *b = Top();
    EXPECT_EQ(b->Vertex_Count, 4u);
    EXPECT_EQ(b->Index_Count, 6u);
    // Left set, the flag would make the next plain polygon pass for part of a mesh.
    EXPECT_FALSE(Camera->Indexed_Reserve);
}

// Each of 97 render states takes a buffer of its own: the 97th finds all 96
// in use and has everything drawn first, which the log says the first time.
TEST_F(OpenGLCameraGeometry, RunningOutOfBuffersIsLoggedOnce)
{
    const unsigned int state_bits[] = {0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x200};
    // Each bit of i switches one state flag, so 5 gives 0x1 | 0x4. Seven flags allow 128 different
    // states, more than the 97 needed.
    auto flags_of = [&](int i) {
        unsigned int flags = 0;
        for (int b = 0; b < 7; ++b)
            if (i & (1 << b))
                flags |= state_bits[b];
        return flags;
    };
    Log_Capture log;
    auto logged = [&log] {
        int n = 0;
        for (const std::string &line : log.Lines)
            n += line.find("primitive buffers in use") != std::string::npos;
        return n;
    };
    // The first round expects no message before the overflow and one after it. The second
    // overflows again and must still find just that one.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < RENDER_LIST_MAX_BUFFERS; ++i)
            Camera->Reserve_Polygon(nullptr, flags_of(i));
        EXPECT_FALSE(OpenGLCamera::renderList->Has_Free_Buffer());
        EXPECT_EQ(logged(), round);
        Camera->Reserve_Polygon(nullptr, flags_of(RENDER_LIST_MAX_BUFFERS));
        // Drawing everything empties the list, so only the 97th state is left in it.
        EXPECT_EQ(OpenGLCamera::renderList->Heap.Get_Count(), 1);
        EXPECT_EQ(logged(), 1);
        // Empties the list so that the next round starts with all the buffers free.
        Camera->Flush_Translucent();
    }
}

TEST_F(OpenGLCameraGeometry, FullTranslucentBufferWaitsWhileStored)
{
    Camera_Class::SetStoreBuffers(true);
    OpenGLPrimitiveBuffer *first = nullptr;
    // Each quad is checked in as 4 records with the blend flag, and 118 * 4 = 472.
    for (int i = 0; i < 118; ++i) {   // 472 records: full after the 118th
        Put({{10, 10, -0.5f}, {50, 10, -0.5f}, {50, 50, -0.5f}, {10, 50, -0.5f}}, 0x4);
        if (!first)
            first = Top();
        Camera->Check_In_Polygon(4, 3, 1);
    }
    // Switched off before the assertions: the setting belongs to the class, and a failing ASSERT
    // would leave the test with it still on.
    Camera_Class::SetStoreBuffers(false);
    ASSERT_EQ(OpenGLCamera::renderList->Heap_Stack.Get_Count(), 1);
    // The full buffer is set aside with its records instead of being drawn, and an empty one takes
    // its place at the head for the same state.
    EXPECT_EQ(OpenGLCamera::renderList->Heap_Stack[0].Buffer, first);
    EXPECT_NE(Top(), first);
    EXPECT_EQ(Top()->Vertex_Count, 0u);
}

}  // namespace

// With the occlusion test on, a drawn polygon of up to 11 corners is entered
// into the occlusion map; one of 12 corners is drawn but not entered.
TEST_F(OpenGLCameraGeometry, OcclusionTakesPolygonsOfAtMostElevenCorners)
{
    Camera->Occlusion_Test = true;
    for (int corners : {11, 12}) {
        // The map and the list both start again for each ring; otherwise the bits of the first
        // would be counted for the second, and its records added to the vertex count.
        Camera->ResetOcclusionMap();
        Camera->Begin_Scene();
        std::vector<std::array<float, 3>> ring;
        for (int i = 0; i < corners; ++i) {
            float a = 2.0f * float(M_PI) * i / corners;
            // The ring spans 170 to 470 across and 90 to 390 down, well inside the pane. Nothing
            // is clipped, so the number of corners reaching the map is exactly the number put in.
            ring.push_back(At(320 + 150 * std::cos(a), 240 + 150 * std::sin(a), -10));
        }
        Put(ring);
        Camera->Check_In_Polygon(corners, 0, 1);
        EXPECT_EQ(Top()->Vertex_Count, unsigned(corners)) << "drawn";
        int bits = 0;
        for (const auto &row : Camera->Occlusion_Map->Bits)
            for (uint32_t word : row)
                bits += __builtin_popcount(word);
        if (corners == 11)
            EXPECT_GT(bits, 1000) << "entered";
        else
            EXPECT_EQ(bits, 0) << "not entered";
    }
    Camera->Occlusion_Test = false;
}
