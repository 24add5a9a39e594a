// The swarm rocket's path: Bezier segments across a grid of lateral
// offsets, laid out in a rolling launch frame. Main thread only.
#include "gameobjs/weapons/bezier_missile.h"

#include <cmath>
#include <new>

#include "host/mt7_assert.h"
#include "sound/jukebox.h"
#include "util/sim_random.h"

namespace {

constexpr double SWARM_ROLL_PER_DEGREE = 0.01745329;
constexpr double SWARM_TIME_PER_LENGTH = 1.2;
constexpr double SWARM_MIN_TRAVEL_TIME = 0.01;
constexpr int SWARM_ALL_PATHS = -1;

// A half draw: the stream's draw halved, over its maximum.
double Half_Draw()
{
    return static_cast<double>(Sim_Random() >> 1) / SIM_RANDOM_MAX;
}

Vector_3D_Class At_Depth(const Vector_3D_Class &p, float z)
{
    return Vector_3D_Class(p.x, p.y, z);
}

} // namespace

// The absolute value is needed because the rocket flies along minus z. L = 50 at cruiseZ = -300
// lasts 1.2 * 50 / 300 = 0.2 s; at 6000 it would last 0.01 s, which fails the assert in
// SetVelocity.
float Swarm_Travel_Time(float L, double cruiseZ)
{
    return static_cast<float>(std::fabs(SWARM_TIME_PER_LENGTH * L / cruiseZ));
}

int MY_MAX_DISTANCE = 100;
float MY_MAX_AXIS_OFFSET = 3.0f;
float MY_MAX_ROTATION = 60.0f;

Vector_3D_Class CBezierMissile::ControlPointVectorTable[GRID_POINTS] = {
    {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}};
// A path that stays on the centre point. It stands in while no table is built, so the count is not
// zero and the draws can take a remainder by it.
CBezierMissile::PATH CBezierMissile::DecoyValue = {CENTRE_CELL, 0};
CBezierMissile::PATH *CBezierMissile::PathTable = &CBezierMissile::DecoyValue;
int CBezierMissile::PathTableCount = 1;
bool CBezierMissile::PathTableDynamic = false;

void InitBezierMissile()
{
    CBezierMissile::InitTables();
}

void ReleaseBezierMissile()
{
    CBezierMissile::ReleaseTables();
}

// Tries nine steps from each of the nine grid points and keeps the 25 paths whose end is still on
// the grid; the middle then is too. Releasing first lets it be called again without leaking the
// old table.
void CBezierMissile::InitTables()
{
    ReleaseTables();
    PATH found[81];
    int n = 0;
    for (int y0 = 1; y0 >= -1; --y0)
        for (int x0 = -1; x0 <= 1; ++x0)
            for (int dy = 1; dy >= -1; --dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x2 = x0 + 2 * dx, y2 = y0 + 2 * dy;
                    if (x2 < -1 || x2 > 1 || y2 < -1 || y2 > 1)
                        continue;
                    // A point (x, y) sits at index 4 - 3y + x. From (-1, 1) with dx = 1 and dy =
                    // -1 this gives start 0 and offset 4, the diagonal through points 0, 4 and 8.
                    found[n++] = PATH{4 - 3 * y0 + x0, dx - 3 * dy};
                }
    PATH *table = new (std::nothrow) PATH[n];
    if (!table)
        return;   // the centre point alone: the rockets fly straight
    for (int i = 0; i < n; ++i)
        table[i] = found[i];
    PathTable = table;
    PathTableCount = n;
    PathTableDynamic = true;
}

void CBezierMissile::ReleaseTables()
{
    if (PathTableDynamic)
        delete[] PathTable;
    PathTable = &DecoyValue;
    PathTableCount = 1;
    PathTableDynamic = false;
}

int CBezierMissile::GeneratePathIndex()
{
    return Sim_Random() % PathTableCount;
}

// Looks for a path whose middle point is the cell, scanning from a random entry and wrapping round
// so that the draw decides between several matches. Where none matches, as for a corner cell while
// the centre path is the whole table, a second draw picks the path.
int CBezierMissile::FindRequestedPathIndex(int cell)
{
    const int first = Sim_Random() % PathTableCount;
    for (int k = 0; k < PathTableCount; ++k) {
        const int i = (first + k) % PathTableCount;
        if (PathTable[i].start + PathTable[i].offset == cell % GRID_POINTS)
            return i;
    }
    return Sim_Random() % PathTableCount;
}

int CBezierMissile::GenerateNewPoints(int request, float scale, Vector_3D_Class &first, Vector_3D_Class &middle,
                                      Vector_3D_Class &last)
{
    const int index = request == SWARM_ALL_PATHS ? GeneratePathIndex() : FindRequestedPathIndex(request);
    MT7_ASSERT(index >= 0 && index < PathTableCount, "index >=0 && index < PathTableCount");
    const PATH &p = PathTable[index];
    first = static_cast<double>(scale) * ControlPointVectorTable[p.start];
    middle = static_cast<double>(scale) * ControlPointVectorTable[p.start + p.offset];
    last = static_cast<double>(scale) * ControlPointVectorTable[p.start + 2 * p.offset];
    return index;
}

CBezierMissile::CBezierMissile(char *mesh_name, FLARE *flare_, float blast_radius, Vector_3D_Class &aim_,
                               Entity_Class *owner_, unsigned int swarm_index)
    : CMissile(mesh_name, flare_, blast_radius, owner_), launchFrameSet(false), rollRate(0), segmentCount(0),
      pathIndex(0), length(0), z0(0), lateralScale(0), nextPoint(0, 0, 0), aim(aim_), travelTime(0), t(0),
      parameterRate(0), swarmIndex(swarm_index)
{
    // CreatePath starts a segment from the last point of the one before, so the points have to be
    // zero before its first call.
    for (Vector_3D_Class &p : path.m_Points)
        p = Vector_3D_Class(0, 0, 0);
    Movement = Matrix_3D_Class();
}

CBezierMissile::~CBezierMissile() = default;

// Joins a new segment to the last: it starts where that one ended, and its second point is the
// point left over from the old path. A path's three points are evenly spaced on a line and the z
// steps beside a joint are both 0.3 of the length, so the curve passes it without a kink.
void CBezierMissile::CreatePath(int request)
{
    Vector_3D_Class first, middle, last;
    pathIndex = GenerateNewPoints(request, lateralScale, first, middle, last);
    path.m_Points[0] = At_Depth(path.m_Points[3], z0);
    path.m_Points[1] = At_Depth(nextPoint, z0 + Zoffset_1());
    path.m_Points[2] = At_Depth(first, z0 + Zoffset_2());
    path.m_Points[3] = At_Depth(middle, z0 + Zoffset_3());
    nextPoint = last;
    ++segmentCount;
}

// Moves whole segments from the parameter into the start depth: t = 1.25 with z0 = 0 and length 60
// becomes t = 0.25 and z0 = -60. It has to run before CreatePath, which lays out its points from
// z0.
int CBezierMissile::ReNormalizeParameter()
{
    const int n = static_cast<int>(t);
    t -= static_cast<float>(n);
    z0 -= static_cast<float>(n) * length;
    return n;
}

void CBezierMissile::SetVelocity(Vector_3D_Class &v)
{
    CMissile::SetVelocity(v);
    velocity = v;
    const double side = swarmIndex % 2 ? 1.0 : -1.0;
    ++swarmIndex;
    const double d = MY_MAX_DISTANCE, a = MY_MAX_AXIS_OFFSET;
    // With the default settings and half draws of 0 to 0.5, the length falls between 50 and 100
    // and the lateral scale between 1.5 and 3.
    length = static_cast<float>(d * Half_Draw() + 0.5 * d);
    lateralScale = static_cast<float>(0.5 * a + a * Half_Draw());
    rollRate = static_cast<float>(length / (d + 0.001) * MY_MAX_ROTATION * SWARM_ROLL_PER_DEGREE * side);
    travelTime = Swarm_Travel_Time(length, cruise.z);
    MT7_ASSERT(travelTime > SWARM_MIN_TRAVEL_TIME, "EstimatedTravellingTime > 0.01");
    parameterRate = 1.0f / travelTime;
    // This segment is overwritten by the next call and not flown. It leaves an end point on the
    // axis and sets nextPoint, so the flown segment starts at the launch point.
    CreatePath(CENTRE_CELL);
    CreatePath(SWARM_ALL_PATHS);
    // Transform must already hold the launch position and heading, as the whole path hangs from
    // this copy.
    launchFrame = Transform;
    launchFrameSet = true;
}

// Unlike CBullet, it moves Transform itself, onto the curve, and leaves in Movement a straight
// step ahead for the collision pass; PostSimulate clears that step without applying it.
void CBezierMissile::Simulate(double dt)
{
    const Vector_3D_Class before = Transform.Position();
    Movement.p[0] = velocity.x * dt;
    Movement.p[1] = velocity.y * dt;
    Movement.p[2] = velocity.z * dt;
    if (falling) {
        // The velocity is read in the rocket's own axes, which is why the code at the end of the
        // range stores it unrotated.
        const Vector_3D_Class p = (Movement * Transform).Position();
        Transform.p[0] = p.x, Transform.p[1] = p.y, Transform.p[2] = p.z;
        IsOutOfRange(dt);
        return;
    }
    const Vector_3D_Class local = path.Q(t);
    const Vector_3D_Class p = launchFrame.Rotate_Vector(local) + launchFrame.Position();
    Transform.p[0] = p.x, Transform.p[1] = p.y, Transform.p[2] = p.z;
    // Applied on the left, the roll turns the frame about its own z axis and leaves its position
    // alone.
    launchFrame = Matrix_3D_Class(0, 0, rollRate * dt, Vector_3D_Class(0, 0, 0)) * launchFrame;
    t += static_cast<float>(dt) * parameterRate;
    if (t > 1) {
        ReNormalizeParameter();
        CreatePath(SWARM_ALL_PATHS);
    }
    MT7_ASSERT(t >= 0 && t <= 1, "Parameter >= 0 && Parameter <= 1");
    const Vector_3D_Class d = p - origin;
    if (d.Dot_Product(d) > static_cast<double>(maxDistance2)) {
        IsOutOfRange(dt);
        // The fall goes on with the last pass's motion; a pass of no time
        // has none, and the velocity stays what it was.
        if (dt > 0)
            velocity = Transform.Unrotate_Vector((1.0 / dt) * (p - before));
    }
}

void CBezierMissile::PostSimulate(double)
{
    if (IsAlive() && Off_Map(Transform.Position()))
        InstantDeath();
    if (sound && !soundPlaying && JukeBox) {
        JukeBox->PlaySound(sound);
        soundPlaying = true;
    }
    Movement.p[0] = Movement.p[1] = Movement.p[2] = 0;
}

// The rocket meets a unit by the box of the step ahead of its place on the
// path: it bursts where that step passes closest to the unit (as a missile
// without a model does), not at the step's start, up to a step short of
// the unit and out of its small blast's reach. The step is spent after.
void CBezierMissile::CollidedWithObject(Object_Class *o)
{
    CMissile::CollidedWithObject(o);
    Movement.p[0] = Movement.p[1] = Movement.p[2] = 0;
}

void CBezierMissile::CollidedWithTerrain()
{
    // Cleared before the base call, unlike for a unit, so that an impact point taken as Movement *
    // Transform is the rocket's present place.
    Movement.p[0] = Movement.p[1] = Movement.p[2] = 0;
    CMissile::CollidedWithTerrain();
}
