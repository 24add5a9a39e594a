// UserPath: a named route a mission designer lays out: an anchor, the
// control points in world coordinates, two lists derived from them without
// the points that lie on top of each other (absolute, and relative to the
// anchor), and a chain of cubic curves that give the route its shape. The
// world loaders build paths and keep them in the world's path list; path
// objects, moving units, the pathfinder and the camera built-ins only read
// them. Reference counted; built on the main thread, read anywhere after.
#pragma once

#include <cstdint>

#include "math3d/quat.h"
#include "math3d/vector3d.h"
#include "util/metaclass.h"
#include "util/single_list.h"

class ANIMATION_DATA;
class CubicPolynomialCurve;

typedef Single_List_Class<Vector_3D_Class *> Point_List;

// Points further apart than this (largest coordinate difference) are
// distinct.
constexpr double USER_PATH_DISTINCT = 0.05;
// The flattened path of an animation holds at most this many points.
constexpr int USER_PATH_MAX_POINTS = 2048;

class UserPath : public CMetaClass {
public:
    explicit UserPath(const char *name = nullptr);
    ~UserPath() override;

    void Initialize();
    // Frees every point and drops the path's reference to every curve.
    void ClearPointsLists(int = 1);
    // Reads the point file named after the path from the text folder: a
    // count, then that many "x,y,z" points. False (keeping what was read)
    // when the file is missing or ends early.
    int Load() override;

    // The path takes `point` over.
    void AddControlPoint(Vector_3D_Class *point);
    // Unlinks and frees `point`, a point of this path.
    void RemoveControlPoint(Vector_3D_Class *point);
    // The path takes over a reference the caller has added.
    void AddCurve(CubicPolynomialCurve *curve);
    // The two derived lists, rebuilt from the control points.
    void BuildAlternateLists();

    Point_List &GetAbsolutePointsList() { return absolutePoints; }
    Point_List &GetRelativePointsList() { return relativePoints; }
    Point_List &GetControlPointsList() { return controlPoints; }
    Single_List_Class<CubicPolynomialCurve *> &GetCurves() { return curves; }
    int GetNumDistinctPoints() const { return numDistinctPoints; }
    int GetNumControlPoints() const { return numControlPoints; }
    int GetNumCurves() const { return numCurves; }
    int GetNumSegments() const { return numCurves; }

    Vector_3D_Class &GetAnchorPoint() { return anchor; }
    void SetAnchorPoint(const Vector_3D_Class &point) { anchor = point; }
    void UpdateAnchorPointFromFirstPoint();
    void MakeControlPointsRelativeToAnchor();
    void ConformControlPointsToAnchor();
    // Moves the whole path with its anchor to `point`.
    void ConformControlPointsToAnchor(Vector_3D_Class &point);

    void SetJointContinuity(int continuity) { jointContinuity = continuity; }
    int GetJointContinuity() const { return jointContinuity; }
    void SetPathType(int type) { pathType = type; }
    int GetPathType() const { return pathType; }
    void UpdateAllControlPointsFromCurves() {}

    // A key-frame animation named `name` along the curves, the rotation
    // going from `q` to a half turn about y; the caller owns it. Null when
    // the path makes no playable animation (no length at all).
    ANIMATION_DATA *Create_Animation_From_Path(char *name, Quaternion_Class q);

private:
    int32_t numDistinctPoints = 0;
    int32_t numControlPoints = 0;
    Vector_3D_Class anchor{0, 0, 0};
    Point_List absolutePoints;
    Point_List relativePoints;
    Point_List controlPoints;
    int32_t numCurves = 0;
    Single_List_Class<CubicPolynomialCurve *> curves;
    int32_t jointContinuity = 0;
    int32_t pathType = 0;
};

// Flattens one cubic Bezier segment into `out` (room for `capacity`
// points) from index `count` on, advancing `count`; points beyond the room
// are dropped.
void Splite_Curve(Vector_3D_Class ctrl[4], int &count, Vector_3D_Class *out, int capacity = USER_PATH_MAX_POINTS);
