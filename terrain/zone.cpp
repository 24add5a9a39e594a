// The zone and its clusters: construction, subdivision, neighbours, bounds
// and the quadrant editing interface. Loading is in zone_file.cpp, the
// queries in zone_query.cpp, the drawing in zone_draw.cpp.
#include "terrain/zone.h"
#include "terrain/collision.h"

#include "render/face_material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double CLUSTER_HALF = ZONE_CLUSTER_SIZE / 2.0;

}  // namespace

// ---------------------------------------------------------------- CCluster

CCluster::CCluster(long x, long z)
    : CMetaClass("Cluster"),
      zMin(static_cast<int32_t>(z)),
      xMin(static_cast<int32_t>(x)),
      zMax(static_cast<int32_t>(z) + ZONE_CLUSTER_SIZE),
      xMax(static_cast<int32_t>(x) + ZONE_CLUSTER_SIZE),
      sizeX(1),
      sizeZ(1),
      subdivision(0),
      sampleCount(0),
      rowCount(0),
      columnCount(0),
      increment(ZONE_CLUSTER_SIZE),
      uvStep(0.0f),
      flipMaskA(0),
      flipMaskB(0),
      textureRotation{0, 0, 0, 0},
      oneOverIncrement(1.0f / ZONE_CLUSTER_SIZE),
      sphere{},
      bbox{},
      materials{nullptr, nullptr, nullptr, nullptr},
      nextRow(nullptr),
      nextColumn(nullptr),
      hasWater(0),
      highestPoint(0),
      collisionList(nullptr),
      bulletHeap(nullptr),
      mobileHeap(nullptr),
      lastFrame(-1),
      heights(nullptr),
      attributes(nullptr)
{
}

// Gives back the references held by the four quadrants and by the collision list's entries. The
// entries must be released before the list is deleted, since they are reached through it.
CCluster::~CCluster()
{
    for (FACE_MATERIAL *&m : materials) {
        if (m)
            m->Release();
        m = nullptr;
    }
    if (collisionList) {
        for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next())
            (*e)->Release();
        delete collisionList;
    }
    CleanUp();
    delete bulletHeap;
    delete mobileHeap;
}

double CCluster::FindFloor(double x, double y, double z)
{
    Plane_Class plane;
    return FindFloor_Ex(x, y, z, plane);
}

// Gives the index of the sample at the low corner of the cell around the point. With rowCount 5
// and increment 8, a point 9 along x and 17 along z falls in row 2, column 1, index 11. The range
// isn't checked, and floor gives a negative row or column for a point below the minimum. rowCount
// can serve as the row stride because Set_Level keeps the grid square.
int CCluster::GetClusterOffset(float x, float z)
{
    const int row = static_cast<int>(std::floor((z - zMin) * oneOverIncrement));
    const int column = static_cast<int>(std::floor((x - xMin) * oneOverIncrement));
    return row * rowCount + column;
}

// Only the following neighbours are kept; the two preceding ones are ignored. No reference is
// taken, so the links are valid only while those clusters live.
void CCluster::SetRelationship(CCluster *, CCluster *next_row, CCluster *, CCluster *next_column)
{
    nextRow = next_row;
    nextColumn = next_column;
}

// Bit 0 is set in the upper half of x, bit 1 in the upper half of z, and a point exactly on the
// middle line counts as upper. The result stays within 0 to 3 even for a point outside the
// cluster.
int CCluster::Quadrant(float x, float z) const
{
    return (x - xMin >= CLUSTER_HALF ? 1 : 0) + (z - zMin >= CLUSTER_HALF ? 2 : 0);
}

// Packs the quadrant's state into 0 to 15: rotation in the low two bits, flip A as 4, flip B as 8.
// Rotation 3 with only flip A set gives 7.
int CCluster::TextureCode(int q) const
{
    return (textureRotation[q] & 3) + ((flipMaskA >> q) & 1 ? 4 : 0) + ((flipMaskB >> q) & 1 ? 8 : 0);
}

// Starts again from the terrain's own extent each time, so an object that has left the list no
// longer stretches the box. highestPoint has to be up to date before the call.
void CCluster::ComputeBBox()
{
    bbox.x0 = xMin;
    bbox.x1 = xMax;
    bbox.z0 = zMin;
    bbox.z1 = zMax;
    bbox.y0 = 0.0;
    bbox.y1 = highestPoint + 1.0;
    // The objects registered here stretch it upward (and down): a tower or
    // a bridge whose foot is behind a crest keeps its cluster drawn while
    // its top shows over it.
    if (!collisionList)
        return;
    for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next()) {
        const BBOX *box = (*e)->GetVelocityBox();
        bbox.y0 = std::min(bbox.y0, box->y0);
        bbox.y1 = std::max(bbox.y1, box->y1);
    }
}

// The new material is referenced before the old one is released, so setting the same material
// again can't destroy it in between. Null empties the quadrant. q must be 0 to 3.
void CCluster::SetQuadrantMaterial(int q, FACE_MATERIAL *material)
{
    if (material)
        material->Add_Ref();
    if (materials[q])
        materials[q]->Release();
    materials[q] = material;
}

void CCluster::SetMaterial(float x, float z, FACE_MATERIAL *material)
{
    SetQuadrantMaterial(Quadrant(x, z), material);
}

void CCluster::SetAllMaterial(float, float, FACE_MATERIAL *material)
{
    // Every quadrant takes its own reference, matching the separate releases in the destructor.
    for (int q = 0; q < 4; ++q)
        SetQuadrantMaterial(q, material);
}

void CCluster::TextureRotate(float x, float z)
{
    const int q = Quadrant(x, z);
    // Wraps from 3 back to 0.
    textureRotation[q] = static_cast<int8_t>((textureRotation[q] + 1) & 3);
}

void CCluster::TextureFlip(float x, float z)
{
    // (A off, B off) -> (A) -> (A, B) -> (B) -> (off, off)
    const int q = Quadrant(x, z);
    // Each mask holds one bit per quadrant, so the other three quadrants keep their flips. Four
    // calls bring a quadrant back to where it started.
    const uint32_t bit = 1u << q;
    const bool a = flipMaskA & bit, b = flipMaskB & bit;
    if (!a && !b)
        flipMaskA |= bit;
    else if (a && !b)
        flipMaskB |= bit;
    else if (a && b)
        flipMaskA &= ~bit;
    else
        flipMaskB &= ~bit;
}

// ------------------------------------------------------- CHeightMapCluster

CHeightMapCluster::CHeightMapCluster(long x, long z, bool noData) : CCluster(x, z)
{
    // Has to come first, because it sets the sampleCount that sizes both arrays. The attributes
    // start at zero, but the heights are left unset until Default or other code fills them.
    Set_Level(0);
    if (!noData) {
        heights = new uint16_t[sampleCount];
        attributes = new uint16_t[sampleCount]();
    }
    sphere.x = x + CLUSTER_HALF;
    sphere.y = 0.0;
    sphere.z = z + CLUSTER_HALF;
    // The radius is a fixed number, not derived from CLUSTER_HALF, so a change of cluster size has
    // to be carried over here by hand.
    sphere.radius = std::sqrt(512.0);
}

CHeightMapCluster::~CHeightMapCluster()
{
    delete[] heights;
    delete[] attributes;
}

// Sets only the grid's measures; the caller must bring the arrays to the new sampleCount. uvStep
// lets the texture repeat twice across the cluster, once per quadrant: with 5 samples a side it is
// 0.5, and four cells add up to 2.
void CHeightMapCluster::Set_Level(int level)
{
    subdivision = level;
    rowCount = columnCount = Cluster_Side(level);
    sampleCount = rowCount * columnCount;
    increment = Cluster_Increment(level);
    uvStep = 1.0f / ((rowCount - 1) * 0.5f);
    oneOverIncrement = 1.0f / increment;
}

// Heights are 16-bit centimetres, so 655 metres is the highest whole value that fits; 656 would
// wrap round to 64 centimetres. A cluster made without data is left alone.
void CHeightMapCluster::Default(long metres)
{
    if (!heights)
        return;
    const uint16_t h = static_cast<uint16_t>(static_cast<long>(metres * 100));
    std::fill(heights, heights + sampleCount, h);
}

void CHeightMapCluster::Subdivide(int)
{
    if (subdivision >= CLUSTER_MAX_LEVEL)
        return;
    // The old side and samples must be saved before Set_Level overwrites rowCount.
    const int old_side = rowCount;
    uint16_t *old = heights;
    Set_Level(subdivision + 1);
    delete[] attributes;
    // The old attributes are dropped, not carried over: every cell of the finer grid starts with
    // zero.
    attributes = new uint16_t[sampleCount]();
    if (!old) {
        // A cluster without samples stays without them.
        delete[] attributes;
        attributes = nullptr;
        return;
    }
    uint16_t *h = new uint16_t[sampleCount];
    const int n = rowCount;
    // With at most two samples a side, the whole new grid takes the first old sample and nothing
    // is interpolated.
    if (old_side <= 2) {
        std::fill(h, h + sampleCount, old[0]);
    } else {
        for (int r = 0; r < old_side; ++r)
            for (int c = 0; c < old_side; ++c)
                h[2 * r * n + 2 * c] = old[r * old_side + c];
        // Each odd column of an even row takes the mean of the cell's
        // corners (of its two row neighbours on the last row); the odd row
        // below copies it into the three samples around, so every even
        // column of an odd row ends with the value of the cell to its right.
        for (int r = 0; r < n; r += 2) {
            // Columns must run from left to right, because each cell overwrites the left sample
            // that its neighbour has just written. The last column has no cell to its right and so
            // keeps the value from its left. The means read only samples copied from the old grid,
            // so values written here never feed into later ones.
            for (int c = 1; c < n; c += 2) {
                const bool last = r == n - 1;
                int a;
                if (last)
                    a = (h[r * n + c - 1] + h[r * n + c + 1]) / 2;
                else
                    a = (h[r * n + c - 1] + h[r * n + c + 1] + h[(r + 2) * n + c - 1] + h[(r + 2) * n + c + 1]) / 4;
                h[r * n + c] = static_cast<uint16_t>(a);
                if (!last) {
                    h[(r + 1) * n + c - 1] = static_cast<uint16_t>(a);
                    h[(r + 1) * n + c] = static_cast<uint16_t>(a);
                    h[(r + 1) * n + c + 1] = static_cast<uint16_t>(a);
                }
            }
        }
    }
    delete[] old;
    heights = h;
}

// ------------------------------------------------------------------- CZone

CZone::CZone(long x, long z)
    : CMetaClass("Zone"),
      zMin(static_cast<int32_t>(z)),
      zMax(static_cast<int32_t>(z) + ZONE_SIZE),
      xMin(static_cast<int32_t>(x)),
      xMax(static_cast<int32_t>(x) + ZONE_SIZE),
      outsideIndex(ZONE_OUTSIDE_INDEX),
      drawModes{},
      clusters(new CCluster *[ZONE_CLUSTER_COUNT + 1]()),
      touched(nullptr)
{
}

// The clusters must be released before the array that holds their pointers is deleted.
CZone::~CZone()
{
    delete touched;
    touched = nullptr;
    Release_Clusters();
    delete[] clusters;
}

void CZone::Release_Clusters()
{
    // The bound is inclusive because the array has one extra slot, for the outside cluster.
    // Clearing each slot makes a second call harmless.
    for (int i = 0; i <= ZONE_CLUSTER_COUNT; ++i) {
        if (clusters[i])
            clusters[i]->Release();
        clusters[i] = nullptr;
    }
}

int CZone::GetMemoryTaken()
{
    int total = 0;
    // Unlike Release_Clusters, this stops before the extra slot, so the outside cluster isn't
    // counted.
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i)
        if (clusters[i])
            total += clusters[i]->GetMemoryTaken();
    return total;
}

// Rebuilds the zone from new clusters, stored row by row along z with columns along x. The
// neighbours are linked last, once every slot is filled.
void CZone::Empty(bool noData)
{
    Release_Clusters();
    for (int r = 0; r < ZONE_CLUSTER_SIDE; ++r) {
        for (int c = 0; c < ZONE_CLUSTER_SIDE; ++c) {
            auto *cluster = new CHeightMapCluster(xMin + ZONE_CLUSTER_SIZE * c, zMin + ZONE_CLUSTER_SIZE * r, noData);
            if (!noData)
                cluster->Default(ZONE_DEFAULT_HEIGHT);
            clusters[r * ZONE_CLUSTER_SIDE + c] = cluster;
        }
    }
    auto *outside = new CHeightMapCluster(0, 0, noData);
    // Does nothing when noData is set, since Default returns at once without heights.
    outside->Default(ZONE_DEFAULT_HEIGHT);
    clusters[ZONE_OUTSIDE_INDEX] = outside;
    AttachClusters();
}

void CZone::AttachClusters()
{
    // Returns null past the edge of the grid, so clusters on the border get null neighbours. The
    // outside cluster isn't part of the grid and is never linked.
    auto at = [this](int r, int c) -> CCluster * {
        if (r < 0 || c < 0 || r >= ZONE_CLUSTER_SIDE || c >= ZONE_CLUSTER_SIDE)
            return nullptr;
        return clusters[r * ZONE_CLUSTER_SIDE + c];
    };
    for (int r = 0; r < ZONE_CLUSTER_SIDE; ++r)
        for (int c = 0; c < ZONE_CLUSTER_SIDE; ++c)
            if (CCluster *cluster = at(r, c))
                cluster->SetRelationship(at(r - 1, c), at(r + 1, c), at(r, c - 1), at(r, c + 1));
}

void CZone::ComputeBBox()
{
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i)
        if (clusters[i])
            clusters[i]->ComputeBBox();
}

// Puts the cluster in the slot for x, z and moves it there. x and z, cut to whole numbers, become
// its low corner. The cluster must not be null.
void CZone::ReplaceCluster(float x, float z, CCluster *cluster)
{
    const int index = GetClusterOffset(x, z);
    // The outside cluster is released too when it is replaced: the zone
    // holds one reference in every slot.
    cluster->Add_Ref();
    if (clusters[index])
        clusters[index]->Release();
    clusters[index] = cluster;
    const int32_t nx = static_cast<int32_t>(x), nz = static_cast<int32_t>(z);
    // The shift must be worked out before xMin and zMin are overwritten. The box is moved by it,
    // not rebuilt, so its height range stays: going from xMin 0 to 64 adds 64 to both x0 and x1.
    const double dx = nx - cluster->xMin, dz = nz - cluster->zMin;
    cluster->xMin = nx;
    cluster->xMax = nx + ZONE_CLUSTER_SIZE;
    cluster->zMin = nz;
    cluster->zMax = nz + ZONE_CLUSTER_SIZE;
    cluster->sphere.x = nx + CLUSTER_HALF;
    cluster->sphere.z = nz + CLUSTER_HALF;
    cluster->bbox.x0 += dx;
    cluster->bbox.x1 += dx;
    cluster->bbox.z0 += dz;
    cluster->bbox.z1 += dz;
}
