// Reading the zone and its cluster records from a terrain file held in
// memory. Every size the file gives is checked against the grid of the
// cluster's level and against the bytes left before anything is read.
#include "terrain/terrain.h"
#include "terrain/zone.h"

#include "host/mt7_log.h"
#include "util/byte_cursor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CLUSTER_RESERVED_WORDS = 4;   // after sizeZ

}  // namespace

bool CCluster::Load(Byte_Cursor &in)
{
    uint32_t reserved;
    int8_t rotation;
    bool ok = in.Read_I32(zMin) && in.Read_I32(xMin) && in.Read_I32(zMax) && in.Read_I32(xMax) &&
              in.Read_I32(sizeX) && in.Read_I32(sizeZ);
    for (int i = 0; ok && i < CLUSTER_RESERVED_WORDS; ++i)
        ok = in.Read_U32(reserved);
    // The texture step, the reciprocal and the sphere's centre y and radius
    // are computed again below: their stored bits are passed over unread.
    ok = ok && in.Read_I32(subdivision) && in.Read_I32(sampleCount) && in.Read_I32(rowCount) &&
         in.Read_I32(columnCount) && in.Read_U32(reserved) && in.Read_I32(increment) && in.Skip(4) &&
         in.Read_U32(flipMaskA) && in.Read_U32(flipMaskB);
    for (int q = 0; ok && q < 4; ++q) {
        ok = in.Read_U8(reinterpret_cast<uint8_t &>(rotation));
        textureRotation[q] = rotation;
    }
    ok = ok && in.Skip(4) && in.Read_F64(sphere.x) && in.Skip(8) && in.Read_F64(sphere.z) && in.Skip(8);
    if (!ok)
        return false;
    // A cluster lies inside its zone (at the origin): any other corner is a
    // damaged file, and its extent could not even be computed.
    if (xMin < 0 || xMin > ZONE_SIZE - ZONE_CLUSTER_SIZE || zMin < 0 || zMin > ZONE_SIZE - ZONE_CLUSTER_SIZE) {
        mt7_log(MT7_LOG_ERROR, "terrain: a cluster at %d, %d lies outside its zone", xMin, zMin);
        return false;
    }
    // The grid must be the one of its level: every later index is taken
    // from these counts.
    if (subdivision < 0 || subdivision > CLUSTER_MAX_LEVEL)
        return false;
    const int side = Cluster_Side(subdivision);
    if (rowCount != side || columnCount != side || sampleCount != side * side ||
        increment != Cluster_Increment(subdivision) || xMax != xMin + ZONE_CLUSTER_SIZE ||
        zMax != zMin + ZONE_CLUSTER_SIZE)
        return false;
    // A level-0 header has no usable step; its Subdivide gives one.
    const int half = (rowCount - 1) >> 1;
    uvStep = half ? 1.0f / half : 0.0f;
    oneOverIncrement = 1.0f / increment;
    return true;
}

bool CHeightMapCluster::Load(Byte_Cursor &in, int highestStart)
{
    if (!CCluster::Load(in))
        return false;
    delete[] heights;
    delete[] attributes;
    heights = attributes = nullptr;
    const size_t bytes = static_cast<size_t>(sampleCount) * 2;
    if (in.Left() < 2 * bytes)
        return false;
    heights = new uint16_t[sampleCount];
    attributes = new uint16_t[sampleCount];
    for (int i = 0; i < sampleCount; ++i)
        in.Read_U16(heights[i]);
    for (int i = 0; i < sampleCount; ++i)
        in.Read_U16(attributes[i]);
    highestPoint = highestStart;
    hasWater = 0;
    Compute_Sphere();
    return true;
}

void CHeightMapCluster::Compute_Sphere()
{
    const float water = GetWaterBaseLevel();
    long sum = 0;
    for (int i = 0; i < sampleCount; ++i) {
        const int m = heights[i] / 100;
        if (m < water)
            hasWater = 1;
        highestPoint = std::max(highestPoint, m);
        sum += m;
    }
    sphere.y = static_cast<double>(sum) / sampleCount;
    const double cx = (xMin + xMax) >> 1, cz = (zMin + zMax) >> 1;
    double radius = 0.0;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const double dx = xMin + c * increment - cx, dz = zMin + r * increment - cz;
            const double dy = heights[r * columnCount + c] / 100.0 - sphere.y;
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
    sphere.radius = radius;
}

bool CZone::Load(Byte_Cursor &in, int highestStart)
{
    if (!(in.Read_I32(zMin) && in.Read_I32(zMax) && in.Read_I32(xMin) && in.Read_I32(xMax)))
        return false;
    // Every lookup of this system assumes the zone at the origin.
    if (zMin != 0 || xMin != 0 || zMax != ZONE_SIZE || xMax != ZONE_SIZE)
        return false;
    Release_Clusters();
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i) {
        auto *cluster = new CHeightMapCluster(0, 0, false);
        clusters[i] = cluster;
        const int row = i / ZONE_CLUSTER_SIDE, column = i % ZONE_CLUSTER_SIDE;
        // A cluster must lie at its own place in the grid: the queries find
        // it by position and then index its samples from its own extent.
        if (!cluster->Load(in, highestStart) || cluster->xMin != xMin + ZONE_CLUSTER_SIZE * column ||
            cluster->zMin != zMin + ZONE_CLUSTER_SIZE * row) {
            Release_Clusters();
            return false;
        }
    }
    auto *outside = new CHeightMapCluster(0, 0, false);
    outside->Default(ZONE_DEFAULT_HEIGHT);
    clusters[ZONE_OUTSIDE_INDEX] = outside;
    outsideIndex = ZONE_OUTSIDE_INDEX;
    AttachClusters();
    return true;
}
