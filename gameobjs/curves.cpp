/*
 * Evaluates, links, splits and stores cubic Bezier curves of four control points. Join makes both
 * links and shapes one joint; the Recompute walks then carry each joint's stored continuity along
 * the chain through apply_forward and apply_backward. Both text loaders share read_text_block,
 * which fills the curve as it reads and can copy each item into a Record_Writer, while the binary
 * loader checks a whole record before it touches the curve. Saved points are relative to P0, so a
 * curve's place must be restored separately, for instance with ConformToPoint.
 */
#include "gameobjs/curves.h"

#include "host/mt7_assert.h"
#include "util/lexical.h"
#include "util/mem_read.h"
#include "util/state_keywords.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Vector_3D_Class BezierJitterAxis(0.0, 0.0, 0.0);

namespace {

// The single-precision values of 1/3 and 2/3 that place a straight curve's
// inner points.
constexpr double ONE_THIRD = 0.3333333432674408;
constexpr double TWO_THIRDS = 0.6666666865348816;
// rand() - RAND_CENTRE scaled by RAND_SCALE lies between -1 and 1.
constexpr int RAND_CENTRE = 1073741824;
// With glibc's rand, 0 gives -1, 1073741824 gives 0 and the largest value, 2147483647, gives just
// under 1.
constexpr double RAND_SCALE = 1.0 / 1073741824.0;
// Also limits the text of a control point's three numbers, not just a name.
constexpr int NAME_BUFFER_SIZE = 128;
constexpr int TAG_SIZE = 4;
constexpr int POINT_SIZE = 3 * 4;

// Keywords of the text block (numbered as in the path keyword table).
const char KEYWORD_BEZIER[] = "Bezier";
const char KEYWORD_NAME[] = "Name:";
const char KEYWORD_CONTROL_POINT[] = "Control_Point:";
const char KEYWORD_OPEN[] = "{";
const char KEYWORD_CLOSE[] = "}";

// A direction scaled to the normalised length, zero staying zero.
Vector_3D_Class direction(const Vector_3D_Class &v)
{
    Vector_3D_Class u = v;
    u.Normalize();
    return u;
}

// Moves B's first points after A's last ones (A before B).
void apply_forward(CubicPolynomialCurve &a, CubicPolynomialCurve &b, int type)
{
    // A negative type passes through Join as a bare link, so it must leave the points alone here.
    if (type < CURVE_G0 || type > CURVE_C2)
        return;
    // Measured before P0 moves, because G1 turns B's first handle to A's direction but keeps the
    // handle's own length.
    double handle = (b.Px(1) - b.Px(0)).Mag();
    b.Px(0) = a.Px(3);
    if (type == CURVE_G1)
        b.Px(1) = b.Px(0) + handle * direction(a.Px(3) - a.Px(2));
    if (type >= CURVE_C1)
        b.Px(1) = b.Px(0) + (a.Px(3) - a.Px(2));
    // Equal second differences at the joint give this formula, the shared point cancelling out. On
    // one axis, A = 0, 1, 3, 6 gives B's P0 = 6, P1 = 6 + 3 = 9 and P2 = 18 + 1 - 6 = 13; both
    // sides then have a second difference of 1. It needs the P1 set just above.
    if (type == CURVE_C2)
        b.Px(2) = 2.0 * b.Px(1) + a.Px(1) - 2.0 * a.Px(2);
}

// Moves A's last points before B's first ones (A before B).
void apply_backward(CubicPolynomialCurve &a, CubicPolynomialCurve &b, int type)
{
    if (type < CURVE_G0 || type > CURVE_C2)
        return;
    // As in apply_forward, the handle's length is taken before its end point moves.
    double handle = (a.Px(3) - a.Px(2)).Mag();
    a.Px(3) = b.Px(0);
    if (type == CURVE_G1)
        a.Px(2) = a.Px(3) - handle * direction(b.Px(1) - b.Px(0));
    if (type >= CURVE_C1)
        a.Px(2) = a.Px(3) - (b.Px(1) - b.Px(0));
    // The mirror of the forward rule: B = 6, 9, 13 gives A's P3 = 6, P2 = 3 and P1 = 6 + 13 - 18 =
    // 1. P2 must be set first.
    if (type == CURVE_C2)
        a.Px(1) = 2.0 * a.Px(2) + b.Px(2) - 2.0 * b.Px(1);
}

Vector_3D_Class lerp(const Vector_3D_Class &a, const Vector_3D_Class &b, double t)
{
    return a + t * (b - a);
}

Vector_3D_Class midpoint(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return 0.5 * (a + b);
}

// The points of de Casteljau's construction at one parameter, built with
// the given interpolation between two points.
struct Casteljau {
    // Members are initialised in this order, and each level is mixed from the one before, so m1 to
    // m3 must stay ahead of n1 and n2, and those ahead of q.
    Vector_3D_Class p0, m1, m2, m3, n1, n2, q, p3;

    // Mixes neighbours three times until one point is left. Halving 0, 2, 4, 10 gives 1, 3, 7,
    // then 2, 5, then q = 3.5, which is the curve's value at t = 0.5.
    template <class Mix>
    Casteljau(const Vector_3D_Class *p, Mix mix)
        : p0(p[0]), m1(mix(p[0], p[1])), m2(mix(p[1], p[2])), m3(mix(p[2], p[3])), n1(mix(m1, m2)),
          n2(mix(m2, m3)), q(mix(n1, n2)), p3(p[3])
    {
    }

    // left runs from P0 to Q, right from Q to P3 (either may be the curve
    // that was split: every point is already copied).
    void split(BezierCurve &left, BezierCurve &right) const
    {
        const Vector_3D_Class l[] = {p0, m1, n1, q};
        const Vector_3D_Class r[] = {q, n2, m3, p3};
        for (int i = 0; i < BezierCurve::POINTS; ++i) {
            left.m_Points[i] = l[i];
            right.m_Points[i] = r[i];
        }
    }
};

// The binary record being written: every item must fit, or the whole
// record fails.
struct Record_Writer {
    char *out;
    int size;
    int used;
    // Set by the first item that does not fit and never cleared, so a shorter item later on cannot
    // slip in after a gap.
    bool full;

    // Must be asked for a whole item, tag included, before any of it is written, since the put
    // functions check nothing. A null buffer counts as full.
    bool room(int n)
    {
        if (!out || full || n > size - used) {
            full = true;
            return false;
        }
        return true;
    }
    void put_u32(uint32_t v)
    {
        // The lowest byte goes first whatever the machine's byte order: 206 is written as 206, 0,
        // 0, 0.
        for (int i = 0; i < 4; ++i)
            out[used++] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void put_float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        put_u32(bits);
    }
    void name(const char *text)
    {
        // The terminating zero is stored too, because the binary loader looks for it. The name
        // "abc" takes 4 + 4 = 8 bytes with its tag.
        int length = static_cast<int>(std::strlen(text)) + 1;
        if (!room(TAG_SIZE + length))
            return;
        put_u32(CURVE_TAG_NAME);
        std::memcpy(out + used, text, length);
        used += length;
    }
    void point(float x, float y, float z)
    {
        if (!room(TAG_SIZE + POINT_SIZE))
            return;
        put_u32(CURVE_TAG_CONTROL_POINT);
        put_float(x);
        put_float(y);
        put_float(z);
    }
};

bool Finite_Point(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

int token_of(const char *keyword)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    const STATE_FILE_KEYWORD *entry = nullptr;
    MT7_ASSERT(lexer.Is_A_Match(keyword, &entry), "curves");
    return entry->Token;
}

// Reads a text block up to its "}" into the curve, and into the record when
// one is given. False when the file ends first or a control point is not
// three numbers.
bool read_text_block(FILE *f, BezierCurve &curve, Record_Writer *record)
{
    // The three token numbers are looked up on the first call only and kept for later blocks.
    static const int name_token = token_of(KEYWORD_NAME);
    static const int point_token = token_of(KEYWORD_CONTROL_POINT);
    static const int close_token = token_of(KEYWORD_CLOSE);
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    int stored = 0;
    bool well_formed = true;
    for (;;) {
        int token = lexer.Get_Token(f);
        if (token == STATE_FILE_END)
            return false;
        if (token == close_token)
            return well_formed;
        if (token == name_token) {
            char name[NAME_BUFFER_SIZE];
            lexer.Get_String(f, name, sizeof name);
            // The curve changes as the block is read, so a block that turns out malformed or cut
            // short can leave a new name and some new points behind.
            curve.Set_Name(name);
            if (record)
                record->name(name);
        } else if (token == point_token && stored < BezierCurve::POINTS) {
            char value[NAME_BUFFER_SIZE];
            lexer.Get_String(f, value, sizeof value);
            float x, y, z;
            // An infinity or a NaN is no place on a path: such a point is
            // malformed like one that is not three numbers.
            if (std::sscanf(value, "%f,%f,%f\n", &x, &y, &z) != 3 || !Finite_Point(x, y, z)) {
                // Reading goes on to the closing brace, so the file is left after the damaged
                // block. The bad point takes no slot; the next good one is stored in its place.
                well_formed = false;
                continue;
            }
            curve.m_Points[stored++] = Vector_3D_Class(x, y, z);
            if (record)
                record->point(x, y, z);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CubicPolynomialCurve::CubicPolynomialCurve(const char *name)
    : CMetaClass(name), m_PrevContinuity(0), m_Prev(nullptr), m_NextContinuity(0), m_Next(nullptr)
{
}

CubicPolynomialCurve::~CubicPolynomialCurve()
{
    Prev(nullptr);
    Next(nullptr);
    m_PrevContinuity = 0;
    m_NextContinuity = 0;
}

void CubicPolynomialCurve::Prev(CubicPolynomialCurve *curve)
{
    // The new link is in place before the old curve is released, since that release may destroy
    // the old curve and run its destructor, which releases links of its own.
    CubicPolynomialCurve *old = m_Prev;
    m_Prev = curve;
    if (old)
        old->Release();
}

void CubicPolynomialCurve::Next(CubicPolynomialCurve *curve)
{
    CubicPolynomialCurve *old = m_Next;
    m_Next = curve;
    if (old)
        old->Release();
}

// Drops this side only: the next curve keeps its back link, and its reference to this curve, until
// it is unjoined or destroyed itself. The link goes last because releasing the neighbour can in
// turn release this curve.
void CubicPolynomialCurve::UnjoinNext()
{
    NextContinuity(0);
    Next(nullptr);
}

void CubicPolynomialCurve::UnjoinPrev()
{
    PrevContinuity(0);
    Prev(nullptr);
}

// ---------------------------------------------------------------------------

BezierCurve::BezierCurve(const char *name) : CubicPolynomialCurve(name)
{
    for (Vector_3D_Class &p : m_Points)
        p = Vector_3D_Class(0.0, 0.0, 0.0);
}

// Inner points at the thirds make the curve run evenly: from 0 to 9 they lie at about 3 and 6, and
// Q(0.5) is about 4.5.
void BezierCurve::Set_End_Points(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    m_Points[0] = a;
    m_Points[1] = a + ONE_THIRD * (b - a);
    m_Points[2] = a + TWO_THIRDS * (b - a);
    m_Points[3] = b;
}

Vector_3D_Class &BezierCurve::Px(int iPx)
{
    MT7_ASSERT((iPx >= 0) && (iPx < 4 ), "curves");
    return m_Points[iPx];
}

double BezierCurve::Qt_c(double t, double k0, double k1, double k2, double k3)
{
    // The four weights add up to 1 for any t; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At t = 0
    // and t = 1 only k0 or k3 counts.
    double s = 1.0 - t;
    return s * s * s * k0 + 3.0 * t * s * s * k1 + 3.0 * t * t * s * k2 + t * t * t * k3;
}

Vector_3D_Class BezierCurve::Q(double t)
{
    const Vector_3D_Class *p = m_Points;
    return Vector_3D_Class(Qt_c(t, p[0].x, p[1].x, p[2].x, p[3].x), Qt_c(t, p[0].y, p[1].y, p[2].y, p[3].y),
                           Qt_c(t, p[0].z, p[1].z, p[2].z, p[3].z));
}

void BezierCurve::Join(CubicPolynomialCurve *next, int type)
{
    if (!next || next->Size() < POINTS || m_Next || type > CURVE_C2)
        return;
    m_NextContinuity = type;
    // Each side takes its own reference, which the link setters keep without adding another. If
    // the next curve already had a previous one, its Prev setter releases that link.
    m_Next = static_cast<CubicPolynomialCurve *>(next->Add_Ref());
    next->PrevContinuity(type);
    next->Prev(static_cast<CubicPolynomialCurve *>(Add_Ref()));
    // Only the next curve's points move. Curves further along keep theirs until RecomputeDown is
    // called.
    apply_forward(*this, *next, type);
}

void BezierCurve::RecomputeDown()
{
    // A closed chain comes back to this curve: the walk stops there.
    for (CubicPolynomialCurve *a = this; a->Next(); a = a->Next()) {
        // Each step starts from points the step before may have moved, so the walk must follow the
        // chain's order. In a closed chain the last step moves this curve's own first points.
        apply_forward(*a, *a->Next(), a->NextContinuity());
        if (a->Next() == this)
            break;
    }
}

void BezierCurve::RecomputeUp()
{
    for (CubicPolynomialCurve *b = this; b->Prev(); b = b->Prev()) {
        apply_backward(*b->Prev(), *b, b->PrevContinuity());
        if (b->Prev() == this)
            break;
    }
}

void BezierCurve::Recompute()
{
    // In an open chain this curve itself stays put: the first walk moves only the curves after it
    // and the second only those before it.
    RecomputeDown();
    RecomputeUp();
}

void BezierCurve::ConformToPoint(const Vector_3D_Class &p)
{
    // Taken as a value before any point moves, so p may be one of this curve's own points. Joined
    // neighbours are not moved along.
    Vector_3D_Class shift = p - m_Points[0];
    for (int i = POINTS - 1; i >= 0; --i)
        m_Points[i] += shift;
}

bool BezierCurve::Save(FILE *f)
{
    if (!f)
        return false;
    fprintf(f, "\t%s\n\t%s\n", KEYWORD_BEZIER, KEYWORD_OPEN);
    // An unnamed curve writes no name line rather than an empty value that
    // would swallow the next keyword when read back.
    if (Name)
        fprintf(f, "\t\t%s\t%s\n", KEYWORD_NAME, Name);
    for (const Vector_3D_Class &p : m_Points) {
        // The first point is therefore written as zeros and the curve's position is lost: P0 =
        // (10, 0, 5) and P1 = (12, 0, 5) are saved as 0,0,0 and 2,0,0.
        Vector_3D_Class r = p - m_Points[0];
        fprintf(f, "\t\t%s\t%6.6f,%6.6f,%6.6f\n", KEYWORD_CONTROL_POINT, r.x, r.y, r.z);
    }
    fprintf(f, "\t%s\n\n", KEYWORD_CLOSE);
    return true;
}

bool BezierCurve::Load(FILE *f)
{
    if (!f)
        return false;
    return read_text_block(f, *this, nullptr);
}

int BezierCurve::Load(FILE *f, char *out, int out_size)
{
    if (!f)
        return 0;
    Record_Writer record{out, out_size, 0, false};
    bool well_formed = read_text_block(f, *this, &record);
    // The count covers names and points but no end tag, which the caller must append before the
    // buffer loader will accept the record. A three-letter name and four points make 8 + 4 * 16 =
    // 72 bytes. On a result of 0 the curve may already have changed.
    return well_formed && !record.full ? record.used : 0;
}

int BezierCurve::Load(const char *buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    // First walk the record with every read checked, then apply it.
    char *cursor = const_cast<char *>(buffer);
    const char *end = buffer + length;
    const char *name = nullptr;
    Vector_3D_Class points[POINTS];
    int stored = 0;
    for (;;) {
        // Running out of bytes before an end tag rejects the record, so a cut-off record never
        // counts as complete.
        if (end - cursor < TAG_SIZE)
            return 0;
        int tag = ReadInt(&cursor);
        if (tag == CURVE_TAG_END)
            break;
        if (tag == CURVE_TAG_NAME) {
            // The terminator must lie inside the buffer before ReadString runs, or the read could
            // go past its end.
            if (!std::memchr(cursor, '\0', end - cursor))
                return 0;
            name = ReadString(&cursor);
        } else if (tag == CURVE_TAG_CONTROL_POINT && stored < POINTS) {
            if (end - cursor < POINT_SIZE)
                return 0;
            float x = ReadFloat(&cursor);
            float y = ReadFloat(&cursor);
            float z = ReadFloat(&cursor);
            if (!Finite_Point(x, y, z))
                return 0;
            points[stored++] = Vector_3D_Class(x, y, z);
        }
    }
    // Reached only through the end tag, so a rejected record has changed nothing. With fewer than
    // four points stored, the remaining ones keep their old values.
    if (name)
        Set_Name(name);
    for (int i = 0; i < stored; ++i)
        m_Points[i] = points[i];
    return static_cast<int>(cursor - buffer);
}

// ---------------------------------------------------------------------------

BezierCurveFast::BezierCurveFast(const char *name) : BezierCurve(name), m_MidpointOffset(0.0f) {}

BezierCurveFast::BezierCurveFast() : BezierCurve(nullptr), m_MidpointOffset(0.0f) {}

void BezierCurveFast::Set_End_Points(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    // Each inner point gets its own draw, so the segment can bend in an S. The end points stay
    // exact, so adjoining segments still meet.
    double r1 = (rand() - RAND_CENTRE) * RAND_SCALE;
    double r2 = (rand() - RAND_CENTRE) * RAND_SCALE;
    m_Points[0] = a;
    m_Points[1] = a + ONE_THIRD * (b - a) + r1 * BezierJitterAxis;
    m_Points[2] = a + TWO_THIRDS * (b - a) + r2 * BezierJitterAxis;
    m_Points[3] = b;
}

Vector_3D_Class BezierCurveFast::Q(double t)
{
    return Casteljau(m_Points, [t](const Vector_3D_Class &a, const Vector_3D_Class &b) { return lerp(a, b, t); }).q;
}

void BezierCurveFast::Subdivide(double t, BezierCurveFast &left, BezierCurveFast &right)
{
    Casteljau c(m_Points, [t](const Vector_3D_Class &a, const Vector_3D_Class &b) { return lerp(a, b, t); });
    c.split(left, right);
}

void BezierCurveFast::BinarySubdivide(BezierCurveFast &left, BezierCurveFast &right)
{
    // Gives the same split as Subdivide at 0.5, using plain averages.
    Casteljau c(m_Points, midpoint);
    c.split(left, right);
}

double BezierCurveFast::HullMag()
{
    const Vector_3D_Class *p = m_Points;
    // Never shorter than the curve itself, and equal to it for evenly spaced points on a line: 0,
    // 3, 6, 9 gives 9.
    return (p[1] - p[0]).Mag() + (p[2] - p[1]).Mag() + (p[3] - p[2]).Mag();
}
