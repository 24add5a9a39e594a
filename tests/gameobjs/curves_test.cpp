/*
 * Checks Bezier curves in two groups: the geometry and links between curves, then their text and
 * binary forms. The helpers build a known curve, a temporary file or a little-endian byte record,
 * and the tests compare results point by point. Joined curves hold references on each other, so a
 * test that joins must unjoin both sides before its Owned holders release their own. The jitter
 * axis is a global shared by the tests and has to be put back to zero after use.
 */
#include "gameobjs/curves.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// With eps 0 the components must be equal, since EXPECT_NEAR accepts a difference up to and
// including its bound.
void expect_vec(const Vector_3D_Class &v, const Vector_3D_Class &e, double eps = 1e-12)
{
    EXPECT_NEAR(v.x, e.x, eps);
    EXPECT_NEAR(v.y, e.y, eps);
    EXPECT_NEAR(v.z, e.z, eps);
}

void set_points(BezierCurve &c, Vector_3D_Class p0, Vector_3D_Class p1, Vector_3D_Class p2, Vector_3D_Class p3)
{
    c.m_Points[0] = p0;
    c.m_Points[1] = p1;
    c.m_Points[2] = p2;
    c.m_Points[3] = p3;
}

// A file holding the given text, read from its start.
FILE *text_file(const std::string &text)
{
    // The temporary file disappears when the test closes it.
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    return f;
}

// Leaves the position at the end of the file, so a test has to rewind before loading from it.
std::string whole(FILE *f)
{
    rewind(f);
    std::string s;
    for (int c; (c = fgetc(f)) != EOF;)
        s += char(c);
    return s;
}

// Low byte first: 0x3F800000 is stored as 00 00 80 3F.
void put_u32(std::vector<char> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

// Copies the bit pattern rather than converting the value, so 1.0f goes in as 0x3F800000.
void put_float(std::vector<char> &b, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(b, bits);
}

// A curve made with new, released at the end of the test.
struct Owned {
    explicit Owned(BezierCurveFast *c) : curve(c) {}
    // Gives back the one reference that came with new; references taken by Join are the test's to
    // undo.
    ~Owned() { curve->Release(); }
    BezierCurveFast *operator->() const { return curve; }
    BezierCurveFast &operator*() const { return *curve; }
    BezierCurveFast *curve;
};

// The first point is away from the origin, which lets the saving tests tell relative points from
// absolute ones.
Owned sample(const char *name = "ridge")
{
    Owned c(new BezierCurveFast(name));
    set_points(*c, {1, 2, 3}, {4, 6, 3}, {7, 5, -1}, {10, 0, 2});
    return c;
}

}  // namespace

TEST(Curves, BothEvaluationsAgreeAndHitTheEnds)
{
    Owned c = sample();
    // The last two values lie outside 0..1, where both evaluations must still agree.
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0, 1.5, -0.5}) {
        Vector_3D_Class fast = c->Q(t);
        // The qualified name selects the base class's evaluation, to set against the fast one.
        Vector_3D_Class plain = c->BezierCurve::Q(t);
        expect_vec(fast, plain, 1e-12);
        expect_vec(c->PointAtTimeT(t), fast, 0);
    }
    expect_vec(c->Q(0), c->m_Points[0]);
    expect_vec(c->Q(1), c->m_Points[3]);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so 0, 8, 8, 0 gives 3 + 3 = 6.
    EXPECT_DOUBLE_EQ(BezierCurve::Qt_c(0.5, 0, 8, 8, 0), 6.0);
    EXPECT_EQ(c->Size(), 4);
}

TEST(Curves, StraightEndPointsAndTheirJitter)
{
    Owned c = sample();
    Vector_3D_Class a(0, 0, 0), b(3, 0, 6);
    // The base class's version adds no jitter and puts the inner points at one and two thirds of
    // the line.
    c->BezierCurve::Set_End_Points(a, b);
    // These are 1/3 and 2/3 rounded to single precision and widened again; the exact comparison
    // fails if the code divides in double.
    expect_vec(c->m_Points[1], Vector_3D_Class(3 * 0.3333333432674408, 0, 6 * 0.3333333432674408), 0);
    expect_vec(c->m_Points[2], Vector_3D_Class(3 * 0.6666666865348816, 0, 6 * 0.6666666865348816), 0);
    EXPECT_NEAR(c->HullMag(), (b - a).Mag(), 1e-12);

    Owned f(new BezierCurveFast());
    // With a zero axis the jittered version must match the plain one exactly.
    BezierJitterAxis = Vector_3D_Class(0, 0, 0);
    f->Set_End_Points(a, b);
    for (int i = 0; i < 4; ++i)
        expect_vec(f->m_Points[i], c->m_Points[i], 0);

    // Only y may move, by up to 2 either way; x has to stay as in the straight curve.
    BezierJitterAxis = Vector_3D_Class(0, 2, 0);
    f->Set_End_Points(a, b);
    BezierJitterAxis = Vector_3D_Class(0, 0, 0);
    for (int i : {1, 2}) {
        EXPECT_EQ(f->m_Points[i].x, c->m_Points[i].x);
        EXPECT_LE(std::fabs(f->m_Points[i].y), 2.0);
    }
    // A bent control polygon cannot be shorter than the straight line between its ends.
    EXPECT_GE(f->HullMag(), (b - a).Mag());
}

TEST(Curves, SubdivisionKeepsTheCurve)
{
    Owned c = sample();
    for (double t : {0.5, 0.3, 0.9}) {
        Owned left(new BezierCurveFast()), right(new BezierCurveFast());
        // The left half covers 0..t and the right half t..1. For t = 0.3 and s = 0.2, the left is
        // compared with c at 0.06 and the right with c at 0.3 + 0.2 * 0.7 = 0.44.
        c->Subdivide(t, *left, *right);
        expect_vec(left->m_Points[3], c->Q(t));
        expect_vec(right->m_Points[0], c->Q(t));
        for (double s : {0.0, 0.2, 0.7, 1.0}) {
            expect_vec(left->Q(s), c->Q(s * t), 1e-12);
            expect_vec(right->Q(s), c->Q(t + s * (1 - t)), 1e-12);
        }
        // The halves meet with the same tangent direction.
        Vector_3D_Class out = left->m_Points[3] - left->m_Points[2];
        Vector_3D_Class in = right->m_Points[1] - right->m_Points[0];
        // `*` between two vectors is the cross product, which is zero when they are parallel.
        EXPECT_NEAR((out * in).Mag(), 0.0, 1e-9);
        // Subdividing cuts corners off the control polygon, so the halves together are never
        // longer than the whole.
        EXPECT_LE(left->HullMag() + right->HullMag(), c->HullMag() + 1e-12);
    }
    Owned l1(new BezierCurveFast()), r1(new BezierCurveFast()), l2(new BezierCurveFast()), r2(new BezierCurveFast());
    c->Subdivide(0.5, *l1, *r1);
    c->BinarySubdivide(*l2, *r2);
    for (int i = 0; i < 4; ++i) {
        expect_vec(l1->m_Points[i], l2->m_Points[i], 1e-12);
        expect_vec(r1->m_Points[i], r2->m_Points[i], 1e-12);
    }
    // A curve may be split into itself.
    Vector_3D_Class mid = c->Q(0.5);
    c->BinarySubdivide(*c, *r1);
    expect_vec(c->m_Points[3], mid, 1e-12);
}

// The joint after Join has the continuity asked for.
TEST(Curves, JoinGivesEachContinuity)
{
    // Relies on the continuity constants being consecutive, and below on C2 coming after C1, since
    // C2 must meet the C1 condition too.
    for (int type = CURVE_G0; type <= CURVE_C2; ++type) {
        SCOPED_TRACE(type);
        Owned a = sample("a");
        Owned b(new BezierCurveFast("b"));
        set_points(*b, {20, 20, 20}, {20, 23, 24}, {25, 25, 25}, {30, 30, 30});
        // The handle is (0, 3, 4), hence length 5.
        double handle = 5.0;   // |b.P1 - b.P0| before the join
        a->Join(b.curve, type);
        const Vector_3D_Class *A = a->m_Points, *B = b->m_Points;
        // The second curve gives way: its start moves to the first one's end, (10, 0, 2).
        expect_vec(B[0], A[3]);
        Vector_3D_Class out = A[3] - A[2], in = B[1] - B[0];
        if (type == CURVE_G0)
            expect_vec(B[1], Vector_3D_Class(20, 23, 24));
        if (type == CURVE_G1) {
            // A zero cross product allows opposite directions as well, so the dot product must
            // also be positive.
            EXPECT_NEAR((out * in).Mag(), 0.0, 1e-9);
            EXPECT_GT(out.Dot_Product(in), 0.0);
            // G1 turns the handle but keeps its length, apart from a factor of 0.9999999: 5
            // becomes 4.9999995.
            EXPECT_NEAR(in.Mag(), handle * 0.9999999, 1e-9);
        }
        if (type >= CURVE_C1)
            expect_vec(in, out);
        // Equal second differences. Here a's is (0, -4, 7); with B[0] = (10, 0, 2) and B[1] = (13,
        // -5, 5), B[2] must become (16, -14, 15).
        if (type == CURVE_C2)
            expect_vec(B[0] - 2.0 * B[1] + B[2], A[3] - 2.0 * A[2] + A[1]);
        EXPECT_EQ(a->Next(), b.curve);
        EXPECT_EQ(b->Prev(), a.curve);
        EXPECT_EQ(a->NextContinuity(), type);
        EXPECT_EQ(b->PrevContinuity(), type);
        // One reference is the test's own, the other is held by the neighbour.
        EXPECT_EQ(a->Get_Ref_Count(), 2);
        EXPECT_EQ(b->Get_Ref_Count(), 2);
        // Each call drops only its own side of the link, so both are needed to bring the counts
        // back to 1.
        a->UnjoinNext();
        b->UnjoinPrev();
        EXPECT_EQ(a->Get_Ref_Count(), 1);
        EXPECT_EQ(b->Get_Ref_Count(), 1);
        EXPECT_EQ(a->NextContinuity(), 0);
    }
}

TEST(Curves, JoinsThatChangeNothing)
{
    Owned a = sample("a"), b = sample("b"), c = sample("c");
    // A start far from a's end, so that any move made by a join would show.
    b->m_Points[0] = Vector_3D_Class(-9, -9, -9);
    // A continuity past the last one and a null curve are both refused without linking.
    a->Join(b.curve, 4);
    a->Join(nullptr, 0);
    EXPECT_EQ(a->Next(), nullptr);
    EXPECT_EQ(b->m_Points[0].x, -9.0);

    a->Join(b.curve, -1);   // linked, nothing moved
    EXPECT_EQ(a->Next(), b.curve);
    EXPECT_EQ(b->m_Points[0].x, -9.0);
    a->Join(c.curve, 0);    // already has a next curve
    EXPECT_EQ(a->Next(), b.curve);
    EXPECT_EQ(c->Prev(), nullptr);
    a->UnjoinNext();
    b->UnjoinPrev();
}

TEST(Curves, RecomputeCarriesChangesAlongTheChain)
{
    Owned a = sample("a"), b = sample("b"), c = sample("c");
    a->Join(b.curve, CURVE_C1);
    b->Join(c.curve, CURVE_C2);
    // The end handle is now (1, -1, 0), so under C1 b's second point must land on (51, -1, 0).
    a->m_Points[3] = Vector_3D_Class(50, 0, 0);
    a->m_Points[2] = Vector_3D_Class(49, 1, 0);
    a->RecomputeDown();
    expect_vec(b->m_Points[0], a->m_Points[3]);
    expect_vec(b->m_Points[1] - b->m_Points[0], a->m_Points[3] - a->m_Points[2]);
    expect_vec(c->m_Points[0], b->m_Points[3]);

    c->m_Points[0] = Vector_3D_Class(-5, -5, -5);
    // Upwards the later curve leads: b's end and end handle are fitted to c's start.
    c->RecomputeUp();
    expect_vec(b->m_Points[3], c->m_Points[0]);
    expect_vec(b->m_Points[3] - b->m_Points[2], c->m_Points[1] - c->m_Points[0]);

    // A closed chain: the walk goes round once and stops.
    c->Join(a.curve, CURVE_G0);

    c->Recompute();
    expect_vec(a->m_Points[0], c->m_Points[3]);
    // In the closed chain each curve is held by both neighbours, so each must drop both links or
    // the ring would keep itself alive.
    for (BezierCurveFast *x : {a.curve, b.curve, c.curve}) {
        x->UnjoinNext();
        x->UnjoinPrev();
    }
    EXPECT_EQ(a->Get_Ref_Count(), 1);
    EXPECT_EQ(b->Get_Ref_Count(), 1);
    EXPECT_EQ(c->Get_Ref_Count(), 1);
}

TEST(Curves, DestructionReleasesTheLinks)
{
    // Plain pointers, because a has to be destroyed in the middle of the test.
    BezierCurveFast *a = new BezierCurveFast("a");
    BezierCurveFast *b = new BezierCurveFast("b");
    a->Join(b, CURVE_G0);
    b->UnjoinPrev();          // b gives its reference on a back
    // Release returns the references left; 0 means the curve was destroyed.
    EXPECT_EQ(a->Release(), 0);   // a goes, and with it its reference on b
    EXPECT_EQ(b->Get_Ref_Count(), 1);
    b->Release();
}

TEST(CurvesDeathTest, ControlPointIndexOutOfRange)
{
    Owned c = sample();
    // The pattern is a regular expression, hence the escaped brackets. The call runs in a child
    // process, so c stays usable here.
    EXPECT_DEATH(c->Px(4), "\\(iPx >= 0\\) && \\(iPx < 4 \\)");
    EXPECT_DEATH(c->Px(-1), "curves");
}

TEST(CurveFiles, TextBlockRoundTrip)
{
    Owned c = sample("ridge");
    EXPECT_FALSE(c->Save(nullptr));
    FILE *f = tmpfile();
    ASSERT_TRUE(c->Save(f));
    // Points are written relative to the first one: (4, 6, 3) less (1, 2, 3) is saved as 3, 4, 0.
    EXPECT_EQ(whole(f), "\tBezier\n\t{\n\t\tName:\tridge\n"
                        "\t\tControl_Point:\t0.000000,0.000000,0.000000\n"
                        "\t\tControl_Point:\t3.000000,4.000000,0.000000\n"
                        "\t\tControl_Point:\t6.000000,3.000000,-4.000000\n"
                        "\t\tControl_Point:\t9.000000,-2.000000,-1.000000\n\t}\n\n");
    rewind(f);
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    // Load expects the opening brace next, so the block's keyword has to be consumed first.
    EXPECT_EQ(lexer.Get_Token(f), STATE_FILE_TOKEN(209));   // "Bezier"
    Owned back(new BezierCurveFast());
    EXPECT_TRUE(back->Load(f));
    fclose(f);
    EXPECT_STREQ(back->Name, "ridge");
    expect_vec(back->m_Points[0], Vector_3D_Class(0, 0, 0), 0);
    // Shifts the whole curve so that its first point is the given one, which restores the position
    // that saving drops.
    back->ConformToPoint(c->m_Points[0]);
    for (int i = 0; i < 4; ++i)
        expect_vec(back->m_Points[i], c->m_Points[i], 1e-6);
}

TEST(CurveFiles, SavedValuesHaveSixDecimalsAndLoadAsFloats)
{
    Owned c = sample();
    set_points(*c, {0, 0, 0}, {0.1234567, 0, 0}, {0, 0, 0}, {0, 0, 0});
    FILE *f = tmpfile();
    c->Save(f);
    EXPECT_NE(whole(f).find("0.123457,"), std::string::npos);
    rewind(f);
    Owned back(new BezierCurveFast());
    back->Load(f);
    fclose(f);
    // The text is read in single precision, so the exact match is with 0.123457f widened, not with
    // the double 0.123457.
    EXPECT_EQ(back->m_Points[1].x, double(0.123457f));
}

TEST(CurveFiles, FifthControlPointIsSkippedAndTheRecordMatches)
{
    const char *text = "{\n Name: arc\n"
                       " Control_Point: 0,0,0\n Control_Point: 1,2,3\n Control_Point: 4,5,6\n"
                       " Control_Point: 7,8,9\n Control_Point: 10,11,12\n}\n";
    FILE *f = text_file(text);
    Owned c(new BezierCurveFast());
    char out[256];
    // This form also writes the binary record and returns its length: 4 + 4 bytes for the tag and
    // "arc" with its zero, then 4 * 16 for the points, 72 in all.
    int n = c->Load(f, out, sizeof out);
    fclose(f);
    expect_vec(c->m_Points[3], Vector_3D_Class(7, 8, 9), 0);

    std::vector<char> expected;
    put_u32(expected, CURVE_TAG_NAME);
    for (const char *p = "arc"; *p; ++p)
        expected.push_back(*p);
    expected.push_back('\0');
    const float pts[4][3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (const auto &p : pts) {
        put_u32(expected, CURVE_TAG_CONTROL_POINT);
        for (float v : p)
            put_float(expected, v);
    }
    ASSERT_EQ(n, int(expected.size()));
    EXPECT_EQ(std::memcmp(out, expected.data(), n), 0);

    // The record, closed by the end tag, loads back.
    put_u32(expected, CURVE_TAG_END);
    put_u32(expected, 0xDEADBEEF);   // past the end: not read
    Owned d(new BezierCurveFast());
    // The count includes the end tag but not the word after it: 76 of the 80 bytes.
    EXPECT_EQ(d->Load(expected.data(), int(expected.size())), n + 4);
    EXPECT_STREQ(d->Name, "arc");
    for (int i = 0; i < 4; ++i)
        expect_vec(d->m_Points[i], c->m_Points[i], 0);
}

TEST(CurveFiles, BinaryRecordPassesOverUnknownTagsAndExtraPoints)
{
    std::vector<char> b;
    // A tag the loader does not know is passed over by its own four bytes only, with no payload
    // skipped.
    put_u32(b, 77);
    for (int i = 0; i < 5; ++i) {
        put_u32(b, CURVE_TAG_CONTROL_POINT);
        put_float(b, float(i));
        put_float(b, 0);
        put_float(b, 0);
    }
    put_u32(b, CURVE_TAG_END);
    Owned c(new BezierCurveFast("keep"));
    // The fifth point's tag is read; its floats are then read as tags.
    int n = c->Load(b.data(), int(b.size()));
    EXPECT_EQ(n, int(b.size()));
    EXPECT_EQ(c->m_Points[3].x, 3.0);
    EXPECT_STREQ(c->Name, "keep");
}

TEST(CurveFiles, MalformedTextBlocksFail)
{
    struct Case {
        const char *what, *text;
    } cases[] = {
        {"no closing brace", "{ Name: a Control_Point: 1,2,3 "},
        {"empty file", ""},
        {"point with two values", "{ Control_Point: 1,2 }"},
        {"point that is a word", "{ Control_Point: up }"},
        {"point at infinity", "{ Control_Point: inf,2,3 }"},
        {"point that is not a number", "{ Control_Point: 1,nan,3 }"},
        {"point beyond single precision", "{ Control_Point: 1,2,-1e308 }"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Owned curve(new BezierCurveFast());
        FILE *f = text_file(c.text);
        EXPECT_FALSE(curve->Load(f));
        // The first load has moved the file position, and the second form must see the same text.
        rewind(f);
        char out[256];
        EXPECT_EQ(curve->Load(f, out, sizeof out), 0);
        fclose(f);
    }
    Owned curve(new BezierCurveFast());
    char out[8];
    EXPECT_FALSE(curve->Load(static_cast<FILE *>(nullptr)));
    EXPECT_EQ(curve->Load(nullptr, out, sizeof out), 0);

    // A record that does not fit the caller's buffer fails without writing past it.
    FILE *f = text_file("{ Name: a-rather-long-name Control_Point: 1,2,3 }");
    // The name alone needs 4 + 19 bytes with its tag and zero, so it cannot fit in 12.
    char small[12];
    EXPECT_EQ(curve->Load(f, small, sizeof small), 0);
    fclose(f);
}

TEST(CurveFiles, MalformedBinaryRecordsFailAndChangeNothing)
{
    auto record = [](std::initializer_list<uint32_t> words) {
        std::vector<char> b;
        for (uint32_t w : words)
            put_u32(b, w);
        return b;
    };
    std::vector<char> unterminated = record({CURVE_TAG_NAME});
    unterminated.push_back('a');
    unterminated.push_back('b');
    std::vector<char> short_point = record({CURVE_TAG_CONTROL_POINT, 0, 0});
    std::vector<char> no_end = record({CURVE_TAG_CONTROL_POINT, 0x3F800000, 0, 0});
    // 0x7F800000 is positive infinity in single precision, and 0xFFC00000 below is a NaN.
    std::vector<char> infinite = record({CURVE_TAG_CONTROL_POINT, 0x7F800000, 0, 0, CURVE_TAG_END});
    std::vector<char> not_a_number = record({CURVE_TAG_CONTROL_POINT, 0, 0, 0xFFC00000, CURVE_TAG_END});
    std::vector<char> half_tag = record({CURVE_TAG_CONTROL_POINT, 0x3F800000, 0, 0});
    put_u32(half_tag, CURVE_TAG_END);
    // Leaves three of the end tag's four bytes.
    half_tag.pop_back();
    struct Case {
        const char *what;
        const std::vector<char> &bytes;
    } cases[] = {
        {"name without its terminator", unterminated},
        {"point cut short", short_point},
        {"no end tag", no_end},
        {"end tag cut short", half_tag},
        {"point at infinity", infinite},
        {"point that is not a number", not_a_number},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Owned curve = sample("old");
        // An exact-size copy, so that any read past it is caught.
        std::vector<char> exact(c.bytes);
        exact.shrink_to_fit();
        char *heap = new char[exact.size()];
        std::memcpy(heap, exact.data(), exact.size());
        EXPECT_EQ(curve->Load(heap, int(exact.size())), 0);
        delete[] heap;
        // A failed load must not leave a partly read record behind: neither the name "ab" nor a
        // point may have replaced the old values.
        EXPECT_STREQ(curve->Name, "old");
        expect_vec(curve->m_Points[1], Vector_3D_Class(4, 6, 3), 0);
    }
    Owned curve = sample();
    EXPECT_EQ(curve->Load(static_cast<const char *>(nullptr), 16), 0);
    char one[4] = {1, 0, 0, 0};
    EXPECT_EQ(curve->Load(one, 0), 0);
    // The tag 1 on its own is a complete record of four bytes, while a length of 0 is refused even
    // with a valid pointer.
    EXPECT_EQ(curve->Load(one, 4), 4);
}

TEST(CurveFiles, UnnamedCurveSavesNoNameLine)
{
    Owned c(new BezierCurveFast());
    FILE *f = tmpfile();
    c->Save(f);
    EXPECT_EQ(whole(f).find("Name:"), std::string::npos);
    rewind(f);
    Owned back(new BezierCurveFast("kept"));
    EXPECT_TRUE(back->Load(f));
    fclose(f);
    // Without a name line in the block, the curve keeps the name it had before loading.
    EXPECT_STREQ(back->Name, "kept");
}
