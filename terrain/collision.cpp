// Collision elements, the contact record pool and the contact tests between
// elements, against the ground and water, and of segments.
#include "terrain/collision.h"

#include "gameobjs/weapons/damage.h"
#include "render/frame_counter.h"
#include "render/mesh.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ------------------------------------------------------------ record pool

namespace {

COLLISION_INFO CollisionTable[COLLISION_TABLE_SIZE];
Heap_Class<CCollElement *, double>::Node SortingTable[SORTING_HEAP_SIZE + 1];

// These stand in until the game installs its own hooks, so the tests below call through
// CollisionHooks without checking for null. A false from No_Floor_Point ends a loop over test
// points at once, and a null from No_User leaves part tests to space terrain.
bool No_Floor_Point(Hierarchy_Object_Class *, int, Vector_3D_Class &, Vector_3D_Class &) { return false; }
void No_Direction(Hierarchy_Object_Class *, const Vector_3D_Class &) {}
void No_Contacts(Hierarchy_Object_Class *, COLLISION_INFO *) {}
double No_Speed(Hierarchy_Object_Class *) { return 0.0; }
Hierarchy_Object_Class *No_User() { return nullptr; }
void No_Near_Miss(Hierarchy_Object_Class *, Hierarchy_Object_Class *) {}

// A COLLISION_PARAM as a new one starts: a segment test with fraction up to 1.
COLLISION_PARAM Mesh_Test(Object_Class *other, Matrix_3D_Class *matrix, Matrix_3D_Class *end,
                          const Vector_3D_Class &start, COLLISION_INFO *info)
{
    COLLISION_PARAM p{};
    p.other = other;
    p.matrix = matrix;
    p.endMatrix = end;
    p.start = start;
    p.meshTest = true;
    p.info = info;
    p.maxFraction = 1.0;
    return p;
}

Matrix_3D_Class At(const Vector_3D_Class &position)
{
    Matrix_3D_Class m;
    m.p[0] = position.x;
    m.p[1] = position.y;
    m.p[2] = position.z;
    return m;
}

// The contact normal of a unit against a struck part of a fixed structure:
// the outward normal (in world axes) of the part's face that the unit's
// centre lies furthest in front of, the way that parts them. The face a
// segment from the centre to one of the unit's parts happens to cross is no
// such direction: a centre just over a rail crosses the rail's top and would
// be held on it, not pushed off it; a centre under a deck's top crosses its
// underside. Keeps `fallback` when the part has no faces.
Vector_3D_Class Parting_Normal(Object_Class *part, const Matrix_3D_Class &matrix, const Vector_3D_Class &centre,
                               const Vector_3D_Class &fallback)
{
    // The face planes are in the part's own axes, so the centre is brought there with the inverse
    // matrix, and only the chosen normal is turned back to world axes.
    SINGLE_MESH_GEOMETRY *mesh = part->Get_BaseGeometry();
    if (!mesh)
        return fallback;
    Vector_3D_Class local;
    matrix.Inverse().Vector_Transform(&local, &centre, 1);
    const FACE *best = nullptr;
    double furthest = 0.0;
    for (const FACE *face = mesh->Face; face; face = face->Next) {
        if (face->Vertex_Count < 3)
            continue;
        const double d = face->Plane.a * local.x + face->Plane.b * local.y + face->Plane.c * local.z + face->Plane.d;
        // The largest signed distance wins, and a tie keeps the earlier face. With a side at x = 1
        // and a top at y = 1, a local centre of (3, 1.3, 0) gives 2 for the side and 0.3 for the
        // top, so the side is taken. For a centre inside a box every distance is negative and the
        // largest is the nearest face: -0.2 beats -3.
        if (!best || d > furthest) {
            best = face;
            furthest = d;
        }
    }
    if (!best)
        return fallback;
    return matrix.Rotate_Vector(Vector_3D_Class(best->Plane.a, best->Plane.b, best->Plane.c));
}

// To the nearest integer, ties to even, whatever the processor's rounding mode.
double Round_Half_Even(double x)
{
    // floor() leaves a rest from 0 up to 1 for negative numbers too. 2.5 has an even low of 2 and
    // stays 2; 3.5 has an odd low of 3 and becomes 4; -2.5 has a low of -3 and becomes -2.
    const double low = std::floor(x);
    const double rest = x - low;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(low, 2.0) != 0.0))
        return low + 1.0;
    return low;
}

}  // namespace

int CollisionTableAmount = 0;
Heap_Class<CCollElement *, double> SortingHeap(SORTING_HEAP_SIZE, 1e13, SortingTable);
COLLISION_HOOKS CollisionHooks = {No_Floor_Point, No_Direction, No_Contacts, No_Speed, No_User, No_Near_Miss};

void Reset_Collision_Hooks() { CollisionHooks = {No_Floor_Point, No_Direction, No_Contacts, No_Speed, No_User, No_Near_Miss}; }

// Hands out the first uncommitted record, wiped, without advancing the count. A test that misses
// simply leaves it, and the next call returns the same record. A hit must call
// ValidateCollisionInfo(1) before anything reserves again, or its contact is overwritten. Callers
// must handle null.
COLLISION_INFO *ReserveCollisionInfo()
{
    // A pass that finds more contacts than the pool holds drops the rest.
    if (CollisionTableAmount >= COLLISION_TABLE_SIZE)
        return nullptr;
    COLLISION_INFO *info = &CollisionTable[CollisionTableAmount];
    *info = COLLISION_INFO{};
    return info;
}

// Commits the last reserved record by moving the count past it; the count is held to the table
// size, so it never indexes beyond the pool.
void ValidateCollisionInfo(int n) { CollisionTableAmount = std::min(CollisionTableAmount + n, COLLISION_TABLE_SIZE); }

// Only the count goes back to zero. Contact lists still held by elements point into records that
// will now be handed out again, so they must not be walked after this.
void ResetCollisionTable() { CollisionTableAmount = 0; }

// ---------------------------------------------------------------- element

CCollElement::CCollElement()
    : velocityBox{},
      moving(0),
      invalidated(false),
      drawable(false),
      object(nullptr),
      timeStep(0.0),
      mass(0.1f),
      preMatrixTable(nullptr),
      ElementAmount(0),
      terrainFraction(100.0),
      centreIndex(0),
      firstCollision(nullptr),
      lastCollision(nullptr),
      frameStamp(0),
      tested{},
      testedCount(0),
      tableCapacity(0)
{
}

// The table has to be filled before the centre piece is looked up in it, and the box has to exist
// before the mass is derived from it. The object pointer is stored without adding a reference.
CCollElement::CCollElement(Hierarchy_Object_Class *o, bool isMoving, bool isDrawable, bool centre) : CCollElement()
{
    object = o;
    drawable = isDrawable;
    ElementAmount = object->Get_Part_Amount();
    // Room for twice the parts counted now, and at least one entry. Every refill passes this
    // capacity along with the table.
    tableCapacity = std::max(2 * ElementAmount, 1);
    preMatrixTable = new PREMATRIX[tableCapacity];
    ElementAmount = object->SetPreMatrixTable(preMatrixTable, Identity_Matrix, true, tableCapacity);

    auto centre_piece = [&] {
        if (!centre)
            return;
        // The object's own centre piece is searched for in the table; if it is not there,
        // centreIndex stays 0.
        if (Hierarchy_Object_Class *piece = object->GetCenterPiece()) {
            for (int i = 0; i < ElementAmount; ++i)
                if (preMatrixTable[i].Object == piece)
                    centreIndex = i;
        } else if (ElementAmount > 0) {
            // Without a centre piece the middle entry is chosen and told to the object: with 7
            // parts that is index 3.
            centreIndex = ElementAmount / 2;
            object->SetCenterPiece(preMatrixTable[centreIndex].Object);
        }
    };
    if (isMoving) {
        CreateMovingBox(0.0);
        centre_piece();
        moving = 1;
    } else {
        ElementAmount = object->SetPreMatrixTable(preMatrixTable, Identity_Matrix, true, tableCapacity);
        centre_piece();
        CreateStaticBox(0.0);
        moving = 0;
    }
    // The identity matrices served only the set-up; from here on the entries carry the object's
    // step in world axes.
    ElementAmount = object->SetPreMatrixTable(preMatrixTable, Collision_Step_In_World(object), true, tableCapacity);
    frameStamp = 0;
    const double volume = (velocityBox.x1 - velocityBox.x0) * (velocityBox.y1 - velocityBox.y0) *
                          (velocityBox.z1 - velocityBox.z0);
    // The box volume serves as mass, never below 0.1. A moving element's box is a padded sphere,
    // so a resting object of radius 2 gets 4 x 4 x 4 = 64, and one built while in motion gets
    // more.
    mass = std::max(static_cast<float>(volume), 0.1f);
}

CCollElement::~CCollElement()
{
    // Gives up the reference that came with the pointer, since the constructor added none. The
    // contact records belong to the pool, so only the links to them are dropped.
    if (object)
        object->Release();
    object = nullptr;
    delete[] preMatrixTable;
    firstCollision = lastCollision = nullptr;
}

// Bounds the object's bounding sphere over its step, counting only the movement along its own
// forward axis. A centre at x = 10 with radius 3 that moves 2 along +x spans x from 7 to 15. It
// also empties the contact and tested lists, so it has to run before a pass's tests, not between
// them.
void CCollElement::CreateMovingBox(double)
{
    const SPHERE s = object->Get_bSphere();
    const Matrix_3D_Class &t = *object->Get_Transform();
    const Vector_3D_Class c(s.x, s.y, s.z);
    Vector_3D_Class a;
    t.Vector_Transform(&a, &c, 1);
    const Vector_3D_Class b = a + object->Get_Movement()->p[2] * t.Row(2);
    velocityBox = {std::min(a.x, b.x) - s.radius, std::min(a.y, b.y) - s.radius, std::min(a.z, b.z) - s.radius,
                   std::max(a.x, b.x) + s.radius, std::max(a.y, b.y) + s.radius, std::max(a.z, b.z) + s.radius};
    firstCollision = lastCollision = nullptr;
    testedCount = 0;
}

void CCollElement::CreateStaticBox(double)
{
    Vector_3D_Class lo, hi;
    object->Get_bBox(lo, hi);
    // Pointers to the corners let one loop widen whichever axes are thin. A height from 10.0 to
    // 10.2 becomes 9.5 to 10.7.
    double *low[3] = {&lo.x, &lo.y, &lo.z};
    double *high[3] = {&hi.x, &hi.y, &hi.z};
    // A flat object still gets a box one metre thick.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(*high[k] - *low[k]) < 1.0) {
            *low[k] -= 0.5;
            *high[k] += 0.5;
        }
    SetVelocityBox({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
}

// Boxes that merely touch count as overlapping: one ending at x = 5 meets one starting at x = 5.
bool CCollElement::Collide(const BBOX &a, const BBOX &b)
{
    return !(a.x0 > b.x1 || a.x1 < b.x0 || a.y0 > b.y1 || a.y1 < b.y0 || a.z0 > b.z1 || a.z1 < b.z0);
}

bool CCollElement::CheckPoint(const Vector_3D_Class &p) const
{
    const BBOX &v = velocityBox;
    return p.x >= v.x0 && p.x <= v.x1 && p.y >= v.y0 && p.y <= v.y1 && p.z >= v.z0 && p.z <= v.z1;
}

int CCollElement::CheckBBox(const BBOX &box) const
{
    const double vmin[3] = {velocityBox.x0, velocityBox.y0, velocityBox.z0};
    const double vmax[3] = {velocityBox.x1, velocityBox.y1, velocityBox.z1};
    const double bmin[3] = {box.x0, box.y0, box.z0};
    const double bmax[3] = {box.x1, box.y1, box.z1};
    int bits = 0;
    for (int k = 0; k < 3; ++k) {
        if (bmin[k] > vmin[k] && bmin[k] < vmax[k])
            bits |= 1 << k;
        if (bmax[k] < vmax[k] && bmin[k] > vmin[k])
            bits |= 1 << (k + 3);
    }
    // All six bits are set only when the box lies strictly inside velocityBox on all three axes; a
    // shared face is enough to prevent a result of 1.
    return bits == 0 ? 0 : bits == 63 ? 1 : 2;
}

// The movement is given in the object's own axes. Reading left to right, a world point goes into
// the object's frame, takes the movement there and returns to the world. If the object's z axis
// points along world x, a shift of 2 along its own z becomes a shift of 2 along world x.
Matrix_3D_Class Collision_Step_In_World(Hierarchy_Object_Class *object)
{
    const Matrix_3D_Class &frame = *object->Get_Transform();
    return frame.Inverse() * *object->Get_Movement() * frame;
}

bool CCollElement::Was_Tested(const CCollElement *other) const
{
    return std::find(tested, tested + testedCount, other) != tested + testedCount;
}

void CCollElement::Refresh_Table()
{
    // Fixed objects without moving parts keep the table they were built with. The stamp stops a
    // second rebuild in the same frame, however many tests ask for one.
    if (!(moving || Has_Moving_Parts(object)) || frameStamp == FrameCounter)
        return;
    ElementAmount = object->SetPreMatrixTable(preMatrixTable, Collision_Step_In_World(object), true, tableCapacity);
    frameStamp = FrameCounter;
}

// Adds at the tail, so contacts stay in the order they were found. The links live in the record
// itself, so a record can be in one list only.
void CCollElement::Append_Contact(COLLISION_INFO *info)
{
    info->next = nullptr;
    info->prev = lastCollision;
    if (lastCollision)
        lastCollision->next = info;
    else
        firstCollision = info;
    lastCollision = info;
}

// ------------------------------------------------------------ contact tests

bool CCollElement::CheckCollision(CCollElement *other, double &t)
{
    // The parts of this element are the struck surfaces; `other` supplies the segments, first from
    // its floor test points and then from its centre to its parts. Contacts therefore go into the
    // list of `other`, not into this one. The result is true for either kind of contact, but
    // ramming damage needs a part contact.
    Hierarchy_Object_Class *user = CollisionHooks.UserEntity();
    Hierarchy_Object_Class *them = other->object;
    DAMAGE_TYPE dealt = Damage_From_Word(0);
    DAMAGE_TYPE received = Damage_From_Word(0);

    // A fixed element forgets its tested partners at its first test of a frame; a moving one does
    // so in CreateMovingBox.
    if (!moving && frameStamp != FrameCounter) {
        testedCount = 0;
        frameStamp = FrameCounter;
    }
    if (Was_Tested(other))
        return false;
    Refresh_Table();
    other->Refresh_Table();

    const bool space = Terrain && Terrain->IsSpaceTerrain();
    // Parts meet parts only in space or within 50 metres of the player's
    // unit (without one, only in space).
    bool part_tests = space;
    if (user && !part_tests) {
        const Vector_3D_Class d = them->Get_Transform()->Position() - user->Get_Transform()->Position();
        // Squared distance, so 2500 stands for 50 metres. It is measured from the player's unit to
        // `other`, not to this element.
        part_tests = d.Dot_Product(d) < 2500.0 || them == user;
    }
    bool found = false;
    bool part_contact = false;
    for (int i = 0; i < ElementAmount; ++i) {
        PREMATRIX &mine = preMatrixTable[i];
        if (!mine.Object)
            continue;
        Vector_3D_Class upper, lower;
        for (int j = 0; CollisionHooks.FloorCollisionVector(them, j, upper, lower); ++j) {
            dealt = mine.Object->GetContactDamage();
            COLLISION_INFO *info = ReserveCollisionInfo();
            if (!info)
                break;
            Matrix_3D_Class end = At(lower);
            COLLISION_PARAM p = Mesh_Test(them, &mine.Matrix, &end, upper, info);
            if (mine.Object->IsColliding(p, t)) {
                found = true;
                info->type = COLLISION_FLOOR;
                info->testPoint = j;
                info->part = mine.Object;
                ValidateCollisionInfo(1);
                other->Append_Contact(info);
            }
        }
        if (!part_tests)
            continue;
        // The centre index was found when the element was built, while a refill can change the
        // number of entries, so it is held to the last valid one.
        const int centre = std::min(other->centreIndex, std::max(other->ElementAmount - 1, 0));
        Hierarchy_Object_Class *centre_part = other->ElementAmount > 0 ? other->preMatrixTable[centre].Object : nullptr;
        if (!centre_part)
            continue;
        const SPHERE *sphere = centre_part->GetWorldSphere();
        const Vector_3D_Class start(sphere->x, sphere->y, sphere->z);
        for (int k = 0; k < other->ElementAmount; ++k) {
            PREMATRIX &theirs = other->preMatrixTable[k];
            if (!theirs.Object)
                continue;
            received = theirs.Object->GetContactDamage();
            // A cheap rejection before the mesh test: the segment is skipped unless one of its
            // ends lies in this element's box.
            if (!CheckPoint(theirs.Matrix.Position()) && !CheckPoint(start))
                continue;
            COLLISION_INFO *info = ReserveCollisionInfo();
            if (!info)
                break;
            COLLISION_PARAM p = Mesh_Test(theirs.Object, &mine.Matrix, &theirs.Matrix, start, info);
            if (!mine.Object->IsColliding(p, t))
                continue;
            // Only a fixed structure's parts (a bridge's deck and rails) are
            // big enough for the face the unit's centre lies furthest before
            // to part the two. Against another unit's limb, its centre stands
            // metres above a shin or a foot: that face is the limb's top or
            // bottom, and the two were pushed up or down into each other
            // instead of apart (the lighter gear was flung off and hurt
            // itself ramming the other).
            if (!moving)
                info->plane.Normal = Parting_Normal(mine.Object, mine.Matrix, start, info->plane.Normal);
            found = part_contact = true;
            ValidateCollisionInfo(1);
            other->Append_Contact(info);
            if (Damage_Is_Hit(dealt))
                them->TakeHit(dealt, theirs.Object->GetDamageMask(), true, nullptr);
            if (Damage_Is_Hit(received))
                object->TakeHit(received, mine.Object->GetDamageMask(), true, nullptr);
        }
    }

    if (moving && other->moving && part_contact) {
        // Each side is hurt by the other's mass times the scaled sum of both speeds, less its own
        // mass, and a tenth of that is dealt. With speeds adding up to 44 the scale is 2; masses
        // of 50 for this and 40 for the other give 0.1 * (100 - 40) = 6 to the other and 0.1 * (80
        // - 50) = 3 to this one. Results below 1 deal nothing.
        const float q = 1.0f / 22.0f;
        const double s = q * CollisionHooks.GroundSpeed(them) + q * CollisionHooks.GroundSpeed(object);
        const double to_other = Round_Half_Even(0.1 * (mass * s - other->mass));
        const double to_this = Round_Half_Even(0.1 * (other->mass * s - mass));
        auto ram = [](double amount) {
            const uint32_t a = static_cast<uint32_t>(std::min(amount, double(DAMAGE_MAX_AMOUNT)));
            return Damage_From_Word((a << DAMAGE_AMOUNT_SHIFT) | DAMAGE_RAMMING);
        };
        if (to_other >= 1)
            them->TakeHit(ram(to_other), 6, true, nullptr);
        if (to_this >= 1)
            object->TakeHit(ram(to_this), 6, true, nullptr);
    }
    // Remembered even after a miss, so the pair is not tested again in this pass. Once the list is
    // full, further partners are not remembered and may be tested again.
    if (testedCount < MAX_TESTED)
        tested[testedCount++] = other;
    return found;
}

bool CCollElement::CheckCollision(Vector_3D_Class &from, Vector_3D_Class &to)
{
    // Answers at the first part hit, in table order, so a true result says nothing about which
    // part is nearest.
    Refresh_Table();
    Matrix_3D_Class end = At(to);
    for (int i = 0; i < ElementAmount; ++i) {
        PREMATRIX &part = preMatrixTable[i];
        if (!part.Object)
            continue;
        // The record is only a scratch area: it is never committed.
        COLLISION_INFO *info = ReserveCollisionInfo();
        // Takes over when the pool is full, so a crowded pass cannot make this test report a clear
        // line.
        COLLISION_INFO scratch{};
        double t = 1.0;
        COLLISION_PARAM p = Mesh_Test(part.Object, &part.Matrix, &end, from, info ? info : &scratch);
        if (part.Object->IsColliding(p, t))
            return true;
    }
    return false;
}

// Samples each floor test point at its lower end, middle and upper end, against water and then
// ground. Only ground makes the result true; water contacts are recorded all the same. When the
// pool runs out, the answer is what was found so far.
bool CCollElement::TerrainCollide(double)
{
    if (Terrain && Terrain->IsSpaceTerrain())
        return false;
    const Vector_3D_Class position = object->Get_Transform()->Position();
    bool result = false;
    Vector_3D_Class upper, lower;
    for (int j = 0; CollisionHooks.FloorCollisionVector(object, j, upper, lower); ++j) {
        const Vector_3D_Class step = 0.5 * (upper - lower);
        const float w = GetWaterLevel();
        Vector_3D_Class p = lower;
        for (int k = 0; k < 3; ++k, p = p + step) {
            const Vector_3D_Class d = p - position;
            if (w > p.y) {
                COLLISION_INFO *info = ReserveCollisionInfo();
                if (!info)
                    return result;
                info->type = COLLISION_WATER;
                info->testPoint = j;
                info->plane.Normal = Vector_3D_Class(0, 1, 0);
                info->plane.D = -w;
                info->point = Vector_3D_Class(position.x, w, position.z);
                // The fraction of the way from the object's position to the sample at which the
                // water surface is crossed. Position at height 5, sample at -3 and water at 0 give
                // -5 / -8 = 0.625. A nearly level line would divide by almost zero and takes 0.
                const double f = std::fabs(d.y) < 1e-5 ? 0.0 : -(position.y - w) / d.y;
                info->fraction = f;
                terrainFraction = f;
                ValidateCollisionInfo(1);
                Append_Contact(info);
            }
            COLLISION_INFO *info = ReserveCollisionInfo();
            if (!info)
                return result;
            const double g = ::FindFloor_Ex(p.x, p.y, p.z, info->plane);
            // The sample is above the ground. The record, whose plane may already be filled, was
            // not committed and is wiped at the next reservation.
            if (g < p.y)
                continue;
            info->type = COLLISION_FLOOR;
            info->testPoint = j;
            info->point = Vector_3D_Class(position.x, g, position.z);
            const Vector_3D_Class &n = info->plane.Normal;
            const double den = n.Dot_Product(d);
            // The same crossing for a sloping plane: the position's signed distance divided by how
            // much that distance changes along the line to the sample.
            const double f = std::fabs(den) < 1e-5 ? 0.0 : -(n.Dot_Product(position) + info->plane.D) / den;
            if (f >= 0) {
                info->fraction = f;
                terrainFraction = f;
            } else {
                // A negative fraction puts the crossing behind the position. The contact is kept
                // with a tiny positive fraction, and terrainFraction keeps its earlier value.
                info->fraction = 1e-5;
            }
            ValidateCollisionInfo(1);
            Append_Contact(info);
            result = true;
            // The lowest sample in the ground settles this test point, so it yields one ground
            // contact at most, while up to three samples can each add a water contact.
            break;
        }
    }
    return result;
}

// ------------------------------------------------------------- projectile

CCollBullet::CCollBullet(Hierarchy_Object_Class *o, bool)
{
    object = o;
    terrainFraction = 100.0;
    // The table is a member array rather than a heap block, so making a projectile allocates none
    // here.
    preMatrixTable = table;
    tableCapacity = TABLE_SIZE;
    // A projectile's table is rebuilt at its first test of every frame.
    frameStamp = static_cast<uint16_t>(FrameCounter + 1);
    CreateMovingBox(0.0);
    moving = 1;
    // Parts past the third are not tested.
    ElementAmount = object->SetPreMatrixTable(preMatrixTable, *object->Get_Movement(), true, MAX_PARTS);
}

// The base destructor runs next and applies delete[] to this pointer; null makes that do nothing.
// The object is still released there.
CCollBullet::~CCollBullet()
{
    // The table is this object's own.
    preMatrixTable = nullptr;
}

void CCollElement::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    // Red while the element holds contacts, green otherwise. A rebuilt moving box has an empty
    // list, so drawing has to come after the tests to show their result.
    if (firstCollision)
        DrawBox(m, camera, velocityBox, 255, 0, 0, 64);
    else
        DrawBox(m, camera, velocityBox, 0, 128, 0, 64);
}
