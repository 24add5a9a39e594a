// CBezierMissile: the swarming rocket launcher's rocket. Instead of flying
// straight it follows a chain of cubic Bezier segments laid out in its
// launch frame: each segment advances a random length along the frame's -z
// axis while its lateral control points step across a 3 x 3 grid of
// offsets, and the launch frame rolls slowly about its z axis, so that a
// salvo spreads into weaving, corkscrewing paths. Past its range it falls
// and it explodes like any missile. The lateral patterns come from a table
// of paths (three grid points in a line) built once per scene.
// Ownership as for every missile; the path table is a class static set up
// by InitBezierMissile. Main thread only.
#pragma once

#include "gameobjs/curves.h"
#include "gameobjs/weapons/missile.h"

// The nominal segment length, lateral scale and roll (degrees per second
// at the nominal length).
extern int MY_MAX_DISTANCE;
extern float MY_MAX_AXIS_OFFSET;
extern float MY_MAX_ROTATION;
// A cruise speed at or above this breaks the segment timing (a segment
// must last longer than 0.01 s); launchers refuse such a speed at load.
constexpr double SWARM_MAX_SPEED = 6000.0;
// Seconds a segment of length L lasts at a cruise velocity of z component
// `cruiseZ`.
float Swarm_Travel_Time(float L, double cruiseZ);

class CBezierMissile : public CMissile {
public:
    // A path: the grid points start, start + offset, start + 2 x offset.
    struct PATH {
        int start;
        int offset;
    };
    enum { GRID_POINTS = 9, CENTRE_CELL = 4 };

    CBezierMissile(char *mesh_name, FLARE *flare, float blast_radius, Vector_3D_Class &aim, Entity_Class *owner,
                   unsigned int swarm_index);
    ~CBezierMissile() override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    // Full speed at once; lays out the first two segments.
    void SetVelocity(Vector_3D_Class &v) override;
    using CMissile::SetVelocity;
    void CollidedWithObject(Object_Class *o) override;
    void CollidedWithTerrain() override;

    static void InitTables();
    static void ReleaseTables();
    static int GeneratePathIndex();
    static int FindRequestedPathIndex(int cell);
    // The three points of a path (request -1: any) scaled; its index.
    static int GenerateNewPoints(int request, float scale, Vector_3D_Class &first, Vector_3D_Class &middle,
                                 Vector_3D_Class &last);
    float Zoffset_0() const { return 0.0f; }
    float Zoffset_1() const { return -0.3f * length; }
    float Zoffset_2() const { return -0.7f * length; }
    float Zoffset_3() const { return -length; }
    int ReNormalizeParameter();
    void CreatePath(int request);

    static Vector_3D_Class ControlPointVectorTable[GRID_POINTS];
    static PATH *PathTable;
    static int PathTableCount;
    static bool PathTableDynamic;
    static PATH DecoyValue;

    // State, for the tests.
    const BezierCurveFast &GetPath() const { return path; }
    float GetRollRate() const { return rollRate; }
    int GetSegmentCount() const { return segmentCount; }
    float GetSegmentLength() const { return length; }
    float GetSegmentStart() const { return z0; }
    float GetParameter() const { return t; }
    float GetTravelTime() const { return travelTime; }
    unsigned int GetSwarmIndex() const { return swarmIndex; }
    const Matrix_3D_Class &GetLaunchFrame() const { return launchFrame; }
    void Set_Segment(float L, float rate, float parameter)
    {
        length = L;
        parameterRate = rate;
        t = parameter;
    }

private:
    BezierCurveFast path;
    bool launchFrameSet;
    Matrix_3D_Class launchFrame;
    float rollRate;
    int segmentCount;
    int pathIndex;
    float length;
    float z0;
    float lateralScale;
    Vector_3D_Class nextPoint;
    Vector_3D_Class aim;
    float travelTime;
    float t;
    float parameterRate;
    unsigned int swarmIndex;
};
