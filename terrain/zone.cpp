#include "terrain/zone.h"

#include <cmath>

CZone::CZone() : Clusters{} {}

int CZone::GetClusterOffset(float x, float z) const
{
    const double column = std::floor(static_cast<double>(x) / ZONE_CLUSTER_SIZE);
    const double row = std::floor(static_cast<double>(z) / ZONE_CLUSTER_SIZE);
    // Written so that a NaN coordinate also lands outside.
    if (!(column >= 0 && column < ZONE_CLUSTER_SIDE && row >= 0 && row < ZONE_CLUSTER_SIDE))
        return ZONE_CLUSTER_COUNT;
    return static_cast<int>(column) + ZONE_CLUSTER_SIDE * static_cast<int>(row);
}

CHeightMapCluster *CZone::Get_Cluster(int index) const
{
    if (index < 0 || index >= ZONE_CLUSTER_COUNT)
        return nullptr;
    return Clusters[index];
}

void CZone::Set_Cluster(int index, CHeightMapCluster *cluster)
{
    if (index >= 0 && index < ZONE_CLUSTER_COUNT)
        Clusters[index] = cluster;
}
