/*
 * Checks three animation players, for texture coordinates, transforms and mesh vertices, by
 * building small sequence lists on the heap and stepping a player over them with update. A player
 * writes its result into a target owned by the caller. It also holds its own reference to the
 * list, so the tests release theirs right after construction. The fixture sets the shared Timer to
 * a fixed step, because the texture-coordinate player moves only once in a timer frame.
 */
#include "models/six_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/face_material.h"
#include "render/mesh.h"
#include "util/timers.h"

namespace {

// A list of one texture-coordinate sequence from `start` to `end` whose
// keys move c1 with the time (c1 = time) and hold the rest.
CAnimSequenceList *Uv_List(std::vector<float> times, float start, float end, long flags)
{
    // No times means a null key array and a count of 0, the input for the test of a sequence
    // without keys.
    CAnimKeyUV *keys = times.empty() ? nullptr : new CAnimKeyUV[times.size()];
    // The four values are 1, 2, 3 and 4 times the key's time, so a key at 2 holds 2, 4, 6, 8 and a
    // mixed-up channel shows.
    for (size_t i = 0; i < times.size(); i++)
        keys[i] = CAnimKeyUV{times[i], times[i], times[i] * 2, times[i] * 3, times[i] * 4};
    CAnimSequence **sequences = new CAnimSequence *[1];
    sequences[0] = new CAnimSequenceUV(static_cast<long>(times.size()), keys, start, end, flags);
    return new CAnimSequenceList(1, sequences);
}

// A transform sequence from 0 to 10: a quarter turn about y, scale 1 to 3,
// translation (0, 0, 0) to (10, 20, 30).
CAnimSequenceList *Srt_List(long flags = 0)
{
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5). The
    // first key (0, 0, 0, 1) is no rotation, so the fields run time, x, y, z, w.
    const float s = std::sqrt(0.5f);
    CAnimKeyQuaternion *r = new CAnimKeyQuaternion[2]{{0, 0, 0, 0, 1}, {10, 0, s, 0, s}};
    CAnimKeyVector *scale = new CAnimKeyVector[2]{{0, 1, 1, 1}, {10, 3, 3, 3}};
    CAnimKeyVector *t = new CAnimKeyVector[2]{{0, 0, 0, 0}, {10, 10, 20, 30}};
    CAnimSequence **sequences = new CAnimSequence *[2];
    sequences[0] = new CAnimSequenceSRT(2, r, 2, scale, 2, t, 0, 10, flags);
    sequences[1] = nullptr;   // a dropped sequence
    return new CAnimSequenceList(2, sequences);
}

// One triangle in the xy plane whose first corner moves from x 0 to x 2.
CAnimSequenceList *Vertex_List(long flags, int vertices_per_key = 3)
{
    CAnimKeyVertex *keys = new CAnimKeyVertex[2];
    for (int k = 0; k < 2; k++) {
        keys[k].Time = k * 10.0f;
        // The count is set apart from the mesh's own, so a test can pass 0 for keys without
        // positions or 8 for more than the mesh has; extra positions repeat (5, 0, 0).
        keys[k].Count = vertices_per_key;
        keys[k].Vertices = new SHORT_VECTOR_3D[vertices_per_key];
        for (int v = 0; v < vertices_per_key; v++)
            keys[k].Vertices[v] = SHORT_VECTOR_3D{v == 0 ? 2.0f * k : 5.0f, v == 1 ? 1.0f : 0.0f, 0};
    }
    CAnimSequence **sequences = new CAnimSequence *[1];
    sequences[0] = new CAnimSequenceVertex(2, keys, 0, 10, flags);
    return new CAnimSequenceList(1, sequences);
}

// A mesh of one triangle (0 0 0), (5 1 0), (5 0 0) with one normal per corner.
SINGLE_MESH_GEOMETRY *Triangle()
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    mesh->Vertex_Count = mesh->Normal_Count = 3;
    mesh->Vertex = new SHORT_VECTOR_3D[3]{{0, 0, 0}, {5, 1, 0}, {5, 0, 0}};
    // No unit normal has a component of 9, so a normal that was never recomputed stands out.
    mesh->Normal = new SHORT_VECTOR_3D[3]{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    FACE *face = Alloc_Face(3);
    face->Vertex_Count = 3;
    for (int c = 0; c < 3; c++) {
        // Each corner takes FACE_CORNER_VALUES slots: the first is the vertex index, the second
        // the normal index.
        face->Index[c * FACE_CORNER_VALUES] = static_cast<unsigned short>(c);
        face->Index[c * FACE_CORNER_VALUES + 1] = static_cast<unsigned short>(c);
    }
    mesh->Face = face;
    mesh->Face_Count = 1;
    return mesh;
}

// A texture-coordinate player over Uv_List(times, 0, 10, flags) writing
// into its own target.
struct Uv_Rig {
    Uv_Rig(std::vector<float> times, long flags, CAnimKeyUV start = {})
        : Target(start), List(Uv_List(times, 0, 10, flags)), Player(List, &Target)
    {
        List->Release();
    }
    // Members are built in the order declared here. Player needs the address of Target and the
    // value of List, so both must stay above it. After the constructor's Release, List is kept
    // alive by Player's reference.
    CAnimKeyUV Target;
    CAnimSequenceList *List;
    CAnimUV Player;
};

class SixAnimTest : public ::testing::Test {
protected:
    void SetUp() override { Timer.Set_Time_Mode(0.01); }
    // Timer is shared between tests, so the fixed step must not outlast this one.
    void TearDown() override { Timer.Set_Time_Mode(); }
    // A UV player stepped once in a new frame of the timer (one fixed step,
    // taken at once: not paced to the clock as the game's frames).
    static void Frame(CAnim *player, float dt)
    {
        // The timer has to advance first: a second update in the same frame is ignored by the
        // texture-coordinate player.
        Timer.Update_Timer_Uncapped();
        player->update(dt);
    }
};

TEST_F(SixAnimTest, ForwardEndLoopAndPingPong)
{
    // Three steps of 4 over a length of 10 reach 4, 8 and then 12. Without flags the time stays at
    // 12 while the value is clamped to the last key; a loop wraps to 12 - 10 = 2; ping-pong stops
    // at 10 and turns round.
    const struct {
        long flags;
        float third_time;
        long third_flags;   // besides bit 4
        float c1;
    } cases[] = {
        {0, 12, ANIM_STOPPED, 10},
        {ANIM_LOOP, 2, ANIM_LOOP, 2},
        {ANIM_PING_PONG, 10, ANIM_PING_PONG | ANIM_BACKWARDS, 10},
    };
    for (const auto &c : cases) {
        Uv_Rig rig({0, 10}, c.flags);
        EXPECT_EQ(rig.Player.getFlags(), c.flags);
        Frame(&rig.Player, 4);
        EXPECT_FLOAT_EQ(rig.Player.getTime(), 4);
        EXPECT_FLOAT_EQ(rig.Target.c1, 4);
        Frame(&rig.Player, 4);
        EXPECT_FLOAT_EQ(rig.Player.getTime(), 8);
        EXPECT_EQ(rig.Player.getFlags() & ANIM_END_REACHED, 0);
        Frame(&rig.Player, 4);
        EXPECT_FLOAT_EQ(rig.Player.getTime(), c.third_time) << c.flags;
        EXPECT_EQ(rig.Player.getFlags(), c.third_flags | ANIM_END_REACHED) << c.flags;
        EXPECT_FLOAT_EQ(rig.Target.c1, c.c1) << c.flags;
        // The target's Time follows the player's time, so in the stopped case it reads 12 although
        // c1 is held at 10.
        EXPECT_FLOAT_EQ(rig.Target.Time, c.third_time);
    }
}

TEST_F(SixAnimTest, StoppedPlayerNoLongerMoves)
{
    Uv_Rig rig({0, 10}, 0);
    for (int i = 0; i < 3; i++)
        Frame(&rig.Player, 4);
    // A fourth step would reach 16 if the stopped flag did not block it.
    Frame(&rig.Player, 4);
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 12);
    EXPECT_FLOAT_EQ(rig.Target.c1, 10);
}

TEST_F(SixAnimTest, PingPongTurnsForwardAgainPastTheStart)
{
    Uv_Rig rig({0, 5, 10}, ANIM_PING_PONG);
    for (float step : {4.0f, 4.0f, 4.0f, 4.0f, 4.0f})
        Frame(&rig.Player, step);
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 2);   // 10, then back by 4 twice
    EXPECT_NE(rig.Player.getFlags() & ANIM_BACKWARDS, 0);
    EXPECT_FLOAT_EQ(rig.Target.c1, 2);
    Frame(&rig.Player, 3);   // to -1
    // At the start the overshoot is mirrored, -1 becoming 1, whereas at the far end 12 was cut to
    // 10 and not mirrored to 8.
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 1);
    EXPECT_EQ(rig.Player.getFlags() & ANIM_BACKWARDS, 0);
    EXPECT_NE(rig.Player.getFlags() & ANIM_END_REACHED, 0);
}

TEST_F(SixAnimTest, UvPlayerStepsOncePerFrame)
{
    Uv_Rig rig({0, 10}, ANIM_LOOP);
    Frame(&rig.Player, 1);
    // Called directly, without a new timer frame, so this step must not count.
    rig.Player.update(1);
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 1);
    Frame(&rig.Player, 1);
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 2);
}

TEST_F(SixAnimTest, HoldBitsKeepValuesAtTheCurrentKey)
{
    // At time 2, between keys at 0 and 10, the free values interpolate to 2, 4, 6, 8. A held one
    // keeps the value of the key at 0, which is 0.
    const struct {
        long flags;
        float c[4];
    } cases[] = {
        {ANIM_HOLD_C1 | ANIM_HOLD_C2, {0, 0, 6, 8}},
        {ANIM_HOLD_ALL, {0, 0, 0, 0}},
        {0, {2, 4, 6, 8}},
    };
    for (const auto &c : cases) {
        Uv_Rig rig({0, 10}, c.flags);
        Frame(&rig.Player, 2);
        const float got[4] = {rig.Target.c1, rig.Target.c2, rig.Target.c3, rig.Target.c4};
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(got[i], c.c[i]) << c.flags << " value " << i;
    }
}

TEST_F(SixAnimTest, SequenceWithoutKeysIsPassedOver)
{
    Uv_Rig rig({}, 0, {7, 7, 7, 7, 7});
    Frame(&rig.Player, 4);
    // Without keys even the time stands still, though the sequence spans 0 to 10, and the target
    // keeps its starting 7s.
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 0);
    EXPECT_FLOAT_EQ(rig.Target.c1, 7);
}

TEST_F(SixAnimTest, BackwardsStartsAtTheEndAndFollowsTheKeysDown)
{
    // The time runs 10, 7, 2 and then past 0. The step from 7 to 2 crosses the key at 4, so the
    // player has to move down to the earlier pair of keys before it interpolates.
    Uv_Rig rig({0, 4, 10}, ANIM_BACKWARDS);
    EXPECT_FLOAT_EQ(rig.Player.getTime(), 10);
    Frame(&rig.Player, 3);
    EXPECT_FLOAT_EQ(rig.Target.c1, 7);
    Frame(&rig.Player, 5);
    EXPECT_FLOAT_EQ(rig.Target.c1, 2);
    Frame(&rig.Player, 5);   // past the start: stopped on the first key
    EXPECT_EQ(rig.Player.getFlags() & (ANIM_STOPPED | ANIM_END_REACHED), ANIM_STOPPED | ANIM_END_REACHED);
    EXPECT_FLOAT_EQ(rig.Target.c1, 0);
}

TEST_F(SixAnimTest, SrtRateAndPose)
{
    CAnimSequenceList *list = Srt_List();
    Matrix_3D_Class target;
    CAnimSRT player(list, &target);
    list->Release();
    EXPECT_EQ(player.getType(), 1);
    // This player advances at two thirds of the given step: 7.5 becomes 5, and the later 3 becomes
    // 2.
    player.update(7.5f);   // 5 time units: halfway
    EXPECT_FLOAT_EQ(player.getTime(), 5);
    // Halfway through a quarter turn about y, scaled by 2.
    const double c = 2 * std::cos(M_PI / 4), s = 2 * std::sin(M_PI / 4);
    EXPECT_NEAR(target.m[0][0], c, 1e-5);
    // Only the size is checked; the sign of this term depends on the matrix's rotation convention.
    EXPECT_NEAR(std::fabs(target.m[0][2]), s, 1e-5);
    EXPECT_NEAR(target.m[1][1], 2, 1e-5);
    EXPECT_NEAR(target.p[0], 5, 1e-5);
    EXPECT_NEAR(target.p[1], 10, 1e-5);
    EXPECT_NEAR(target.p[2], 15, 1e-5);
    player.update(3);
    EXPECT_FLOAT_EQ(player.getTime(), 7);
}

TEST_F(SixAnimTest, SrtWithoutTargetStepsAndWritesNothing)
{
    CAnimSequenceList *list = Srt_List();
    CAnimSRT player(list, nullptr);
    list->Release();
    player.update(3);
    EXPECT_FLOAT_EQ(player.getTime(), 2);
}

TEST_F(SixAnimTest, DroppedSequenceSlotDoesNothing)
{
    CAnimSequenceList *list = Srt_List();
    Matrix_3D_Class target(0.5, 0, 0, Vector_3D_Class(1, 2, 3));
    // The first update writes a pose into target, so the copy is needed to put the old matrix back
    // before the empty slot is stepped.
    const Matrix_3D_Class before = target;
    CAnimSRT player(list, &target);
    list->Release();
    player.update(3);
    player.setSequence(1, 0);
    EXPECT_EQ(player.getSequenceIndex(), 1);
    // The update before left the time at 2, so 0 shows that changing the sequence resets it.
    EXPECT_FLOAT_EQ(player.getTime(), 0);
    target = before;
    player.update(3);
    EXPECT_FLOAT_EQ(player.getTime(), 0);
    EXPECT_EQ(target.p[0], 1);
    EXPECT_EQ(target.m[0][0], before.m[0][0]);
}

TEST_F(SixAnimTest, SetSequenceTakesTheSequencesOwnFlags)
{
    CAnimSequenceList *list = Srt_List(ANIM_LOOP | ANIM_BACKWARDS);
    CAnimSRT player(list, nullptr);
    list->Release();
    EXPECT_EQ(player.getFlags(), 0);   // CAnimSRT starts with flags 0
    // Construction ignores the flags stored in the sequence; this value asks for them. Being
    // backwards, the sequence then starts at its end time, 10.
    player.setSequence(0, ANIM_SEQUENCE_FLAGS);
    EXPECT_EQ(player.getFlags(), ANIM_LOOP | ANIM_BACKWARDS);
    EXPECT_FLOAT_EQ(player.getTime(), 10);
}

TEST_F(SixAnimTest, VertexRateInterpolationAndCopy)
{
    // The vertex player runs at half the given step, so 15 gives 7.5. Interpolated, x is 2 * 7.5 /
    // 10 = 1.5; otherwise the earlier key's 0 is kept, though 7.5 lies closer to the later key.
    const struct {
        long flags;
        float x;
    } cases[] = {{ANIM_INTERPOLATE_VERTICES, 1.5f}, {0, 0}};
    for (const auto &c : cases) {
        SINGLE_MESH_GEOMETRY *mesh = Triangle();
        CAnimSequenceList *list = Vertex_List(c.flags);
        CAnimVertex player(list, mesh);
        list->Release();
        EXPECT_EQ(player.getType(), 3);
        player.update(15);   // 7.5 time units
        EXPECT_FLOAT_EQ(player.getTime(), 7.5f);
        EXPECT_FLOAT_EQ(mesh->Vertex[0].x, c.x) << c.flags;
        // The face's plane and the normals follow: the triangle faces -z.
        EXPECT_NEAR(mesh->Face->Plane.c, -0.9999999f, 1e-6);
        EXPECT_NEAR(mesh->Face->Plane.d, 0, 1e-6);
        for (int n = 0; n < 3; n++)
            EXPECT_NEAR(mesh->Normal[n].z, -0.9999999f, 1e-6);
        mesh->Release();
    }
}

TEST_F(SixAnimTest, SharedNormalsAreAveragedToUnitLength)
{
    // Two faces at right angles (facing +z and +y) share normal 0.
    SINGLE_MESH_GEOMETRY *mesh = Triangle();
    delete[] mesh->Vertex;
    mesh->Vertex = new SHORT_VECTOR_3D[4]{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 5}};
    mesh->Vertex_Count = 4;
    FACE *second = Alloc_Face(3);
    second->Vertex_Count = 3;
    // Pairs of vertex and normal index. The second face runs through vertices 0, 3, 1, and (0, 0,
    // 5) x (5, 0, 0) points along +y; both faces name normal 0 at vertex 0.
    const unsigned short corners[3][2] = {{0, 0}, {3, 1}, {1, 2}};
    for (int c = 0; c < 3; c++) {
        second->Index[c * FACE_CORNER_VALUES] = corners[c][0];
        second->Index[c * FACE_CORNER_VALUES + 1] = corners[c][1];
    }
    mesh->Face->Next = second;
    CAnimSequenceList *list = Vertex_List(0, 0);   // keys without positions
    CAnimVertex player(list, mesh);
    list->Release();
    player.update(1);
    const SHORT_VECTOR_3D &n = mesh->Normal[0];
    // The table counts the faces that use a normal. Adding (0, 0, 1) and (0, 1, 0) and scaling to
    // unit length gives sqrt(0.5) in y and z.
    EXPECT_FLOAT_EQ(gNormalSharingTable[0], 2);
    EXPECT_NEAR(n.x, 0, 1e-6);
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-6);
    mesh->Release();
}

TEST_F(SixAnimTest, VertexKeysAndFacesBeyondTheMeshStayInside)
{
    // Keys of 8 positions for a mesh of 3; a degenerate face and a collinear
    // one; a normal index past the mesh's normals.
    SINGLE_MESH_GEOMETRY *mesh = Triangle();
    // The first face still names normal 2 at its third corner, which now lies past the count.
    mesh->Normal_Count = 2;
    FACE *same = Alloc_Face(3);
    same->Vertex_Count = 3;
    FACE *line = Alloc_Face(3);
    line->Vertex_Count = 3;
    // Corners two and three share vertex 1, so the face has two distinct points and no area.
    line->Index[FACE_CORNER_VALUES] = 1;
    line->Index[2 * FACE_CORNER_VALUES] = 1;
    line->Index[2 * FACE_CORNER_VALUES + 1] = 1;
    mesh->Face->Next = same;
    same->Next = line;
    CAnimSequenceList *list = Vertex_List(ANIM_INTERPOLATE_VERTICES, 8);
    CAnimVertex player(list, mesh);
    list->Release();
    player.update(4);
    // A face with all corners on one vertex is emptied. One with two distinct points is kept, and
    // its zero-length cross product must not turn into NaN through a division by zero.
    EXPECT_EQ(same->Vertex_Count, 0);
    EXPECT_EQ(line->Vertex_Count, 3);
    EXPECT_FALSE(std::isnan(line->Plane.a) || std::isnan(line->Plane.d));
    EXPECT_FALSE(std::isnan(mesh->Normal[0].x));
    mesh->Release();
}

TEST_F(SixAnimTest, VertexPlayerWithoutTargetOnlySteps)
{
    CAnimSequenceList *list = Vertex_List(0);
    CAnimVertex player(list, nullptr);
    list->Release();
    player.update(3);
    EXPECT_FLOAT_EQ(player.getTime(), 1.5f);
}

TEST_F(SixAnimTest, PlayerKeepsItsListAlive)
{
    CAnimSequenceList *list = Srt_List();
    CAnimSRT *player = new CAnimSRT(list, nullptr);
    // One reference is the test's, the other the player's; after the Release below only the player
    // keeps the list alive.
    EXPECT_EQ(list->Get_Ref_Count(), 2);
    list->Release();
    EXPECT_EQ(player->getSequenceList()->getNumSequences(), 2);
    // Reading a slot outside the list gives null, while selecting one with setSequence is fatal.
    EXPECT_EQ(player->getSequenceList()->getSequence(5), nullptr);
    player->Release();
}

TEST(SixAnimDeathTest, SequenceIndexOutsideTheListIsFatal)
{
    CAnimSequenceList *list = Srt_List();
    CAnimSRT player(list, nullptr);
    list->Release();
    // The list has slots 0 and 1, so 2 is the first bad index. EXPECT_DEATH runs the call in a
    // child process and matches the pattern against its error output.
    EXPECT_DEATH(player.setSequence(2, 0), "0");
}

}  // namespace
