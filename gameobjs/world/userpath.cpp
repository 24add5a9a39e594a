#include "gameobjs/world/userpath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/curves.h"
#include "host/mt7_log.h"
#include "math3d/animatn.h"
#include "util/fileio.h"

namespace {

// Segments flatter than this (squared distances of the inner points from
// the chord, times the squared chord) are drawn straight.
const double FLATNESS = 10.0;
// Key times count tenths of a metre along the path.
const double KEYS_PER_METRE = 10.0;

void Free_Points(Point_List &list)
{
    for (Vector_3D_Class **p = list.Begin(); p; p = list.Next())
        delete *p;
    list.Purge();
}

double Largest_Difference(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

double Length_Squared(const Vector_3D_Class &v)
{
    return v.Dot_Product(v);
}

} // namespace

UserPath::UserPath(const char *name) : CMetaClass(name)
{
    Initialize();
}

UserPath::~UserPath()
{
    ClearPointsLists(1);
}

void UserPath::Initialize()
{
    ClearPointsLists(1);
    numDistinctPoints = numControlPoints = numCurves = jointContinuity = 0;
    anchor = Vector_3D_Class(0, 0, 0);
}

void UserPath::ClearPointsLists(int)
{
    Free_Points(controlPoints);
    numControlPoints = 0;
    Free_Points(absolutePoints);
    Free_Points(relativePoints);
    numDistinctPoints = 0;
    for (CubicPolynomialCurve **c = curves.Begin(); c; c = curves.Next())
        (*c)->Release();
    curves.Purge();
    numCurves = 0;
}

int UserPath::Load()
{
    if (Global_Config && Global_Config->GetAsciiPath())
        Set_Path(Global_Config->GetAsciiPath());
    FILE *file = Name ? fopen(Make_File_Name(Name), "rt") : nullptr;
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "path %s: no point file", Name ? Name : "(unnamed)");
        return 0;
    }
    int count = 0;
    if (fscanf(file, "%d", &count) != 1 || count < 0)
        count = 0;
    numControlPoints = count;
    // A value that does not parse keeps the previous point's.
    double xyz[3] = {0, 0, 0};
    int read = 0;
    for (; read < count; ++read) {
        if (fscanf(file, "%lf,%lf,%lf", &xyz[0], &xyz[1], &xyz[2]) == EOF)
            break;
        controlPoints.Append(new Vector_3D_Class(xyz[0], xyz[1], xyz[2]));
    }
    fclose(file);
    if (read < count) {
        // The count follows the list, so that the two always agree.
        numControlPoints = read;
        mt7_log(MT7_LOG_ERROR, "path %s: the point file ends after %d of its %d points", Name, read, count);
        return 0;
    }
    return 1;
}

void UserPath::AddControlPoint(Vector_3D_Class *point)
{
    controlPoints.Append(point);
    ++numControlPoints;
}

void UserPath::RemoveControlPoint(Vector_3D_Class *point)
{
    if (controlPoints.Find(point))
        controlPoints.Extract(point);
    delete point;
    --numControlPoints;
}

void UserPath::AddCurve(CubicPolynomialCurve *curve)
{
    curves.Append(curve);
    ++numCurves;
}

void UserPath::BuildAlternateLists()
{
    // Built afresh each time, so that a second call does not double them.
    Free_Points(absolutePoints);
    Free_Points(relativePoints);
    numDistinctPoints = 0;
    const Vector_3D_Class *previous = nullptr;
    for (Vector_3D_Class **p = controlPoints.Begin(); p; p = controlPoints.Next()) {
        const Vector_3D_Class &c = **p;
        if (!previous || Largest_Difference(c, *previous) > USER_PATH_DISTINCT) {
            relativePoints.Append(new Vector_3D_Class(c - anchor));
            absolutePoints.Append(new Vector_3D_Class(c));
            ++numDistinctPoints;
        }
        previous = &c;
    }
}

void UserPath::UpdateAnchorPointFromFirstPoint()
{
    Vector_3D_Class **first = controlPoints.Begin();
    anchor = first ? **first : Vector_3D_Class(0, 0, 0);
}

void UserPath::MakeControlPointsRelativeToAnchor()
{
    for (Vector_3D_Class **p = controlPoints.Begin(); p; p = controlPoints.Next())
        **p = **p - anchor;
}

void UserPath::ConformControlPointsToAnchor()
{
    for (Vector_3D_Class **p = controlPoints.Begin(); p; p = controlPoints.Next())
        **p = **p + anchor;
}

void UserPath::ConformControlPointsToAnchor(Vector_3D_Class &point)
{
    MakeControlPointsRelativeToAnchor();
    anchor = point;
    ConformControlPointsToAnchor();
}

void Splite_Curve(Vector_3D_Class ctrl[4], int &count, Vector_3D_Class *out, int capacity)
{
    const Vector_3D_Class d = ctrl[3] - ctrl[0];
    const double f = Length_Squared((ctrl[0] - ctrl[1]) * d) + Length_Squared((ctrl[0] - ctrl[2]) * d);
    if (f <= FLATNESS) {
        if (count < capacity)
            out[count++] = ctrl[0];
        return;
    }
    if (count >= capacity)
        return;   // full: the rest of the curve is dropped
    const Vector_3D_Class q1 = 0.5 * (ctrl[0] + ctrl[1]), q2 = 0.5 * (ctrl[1] + ctrl[2]), q3 = 0.5 * (ctrl[2] + ctrl[3]);
    const Vector_3D_Class r1 = 0.5 * (q1 + q2), r2 = 0.5 * (q2 + q3), m = 0.5 * (r1 + r2);
    Vector_3D_Class left[4] = {ctrl[0], q1, r1, m};
    Vector_3D_Class right[4] = {m, r2, q3, ctrl[3]};
    Splite_Curve(left, count, out, capacity);
    Splite_Curve(right, count, out, capacity);
}

ANIMATION_DATA *UserPath::Create_Animation_From_Path(char *name, Quaternion_Class q)
{
    std::vector<Vector_3D_Class> points(USER_PATH_MAX_POINTS);
    int count = 0;
    Vector_3D_Class base = anchor;
    for (CubicPolynomialCurve **c = curves.Begin(); c; c = curves.Next()) {
        Vector_3D_Class ctrl[4];
        for (int i = 0; i < 4; ++i)
            ctrl[i] = base + (*c)->Px(i);
        base = ctrl[3];
        // Room is kept for the end point.
        Splite_Curve(ctrl, count, points.data(), USER_PATH_MAX_POINTS - 1);
    }
    if (count >= USER_PATH_MAX_POINTS - 1)
        mt7_log(MT7_LOG_ERROR, "path %s: cut at %d points", Name ? Name : "(unnamed)", USER_PATH_MAX_POINTS);
    points[count++] = base;

    std::vector<TRANSLATION_KEY_FRAME> keys;
    keys.reserve(count);
    double s = 0;
    for (int i = 0; i < count; ++i) {
        const TRANSLATION_KEY_FRAME key{static_cast<int32_t>(s), float(points[i].x), float(points[i].y),
                                        float(points[i].z)};
        // Keys are a tenth of a metre apart at least: a point closer to the
        // one before shares its key, and the path's end takes the place of
        // the key it falls on.
        if (keys.empty() || key.Frame > keys.back().Frame)
            keys.push_back(key);
        else if (i + 1 == count)
            keys.back() = TRANSLATION_KEY_FRAME{keys.back().Frame, key.x, key.y, key.z};
        if (i + 1 < count) {
            const Vector_3D_Class step = points[i + 1] - points[i];
            s += KEYS_PER_METRE * static_cast<float>(std::sqrt(step.Dot_Product(step)));
        }
    }
    // A path with one key (no curves, or no length) holds its point: the
    // closing turn comes one key later, since the keys must run forward.
    const int32_t end = std::max<int32_t>(static_cast<int32_t>(s), 1);
    ROTATION_KEY_FRAME turns[2] = {
        {0, float(q.w), float(q.x), float(q.y), float(q.z)},
        {end, 0, 0, 1, 0},
    };
    count = static_cast<int>(keys.size());
    if (!ANIMATION_DATA::Keys_Acceptable(2, turns, count, keys.data())) {
        mt7_log(MT7_LOG_ERROR, "path %s: no animation can be made of it", Name ? Name : "(unnamed)");
        return nullptr;
    }
    return new ANIMATION_DATA(name, 2, turns, count, keys.data(), false, 1, 1, 1);
}
