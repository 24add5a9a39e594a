// The terrain's zone as the projected shadows see it: a table of 128 by 128
// height-map clusters of 32 by 32 world units, each a regular grid of point
// heights with the attribute words that choose each cell's diagonal, linked
// to its neighbours towards +x and +z. The terrain subsystem loads the zone
// and owns its clusters; the table only points at them. Main thread only.
#pragma once

#include <cstdint>

// Cluster table: 128 columns along x by 128 rows along z.
constexpr int ZONE_CLUSTER_SIDE = 128;
constexpr int ZONE_CLUSTER_COUNT = ZONE_CLUSTER_SIDE * ZONE_CLUSTER_SIDE;
// World units covered by one cluster along x and along z.
constexpr int ZONE_CLUSTER_SIZE = 32;
// Attribute bit of a grid point: the diagonal of the cell whose first corner
// it is runs from (x, z) to (x + spacing, z + spacing); clear: from
// (x, z + spacing) to (x + spacing, z).
constexpr uint16_t CLUSTER_DIAGONAL_FLAG = 0x8000;
// Heights are stored in centimetres.
constexpr double CLUSTER_HEIGHT_UNIT = 0.01;

class CHeightMapCluster {
public:
    int First_X = 0, Last_X = 0;     // world x of the first and last point of a row
    int First_Z = 0, Last_Z = 0;     // world z of the first and last row
    int Spacing = 1;                 // world units between neighbouring points
    int Row_Points = 0;              // points per row (along x)
    int Row_Count = 0;               // rows (along z)
    int Point_Count = 0;             // Row_Points * Row_Count
    uint16_t *Heights = nullptr;     // row by row, centimetres
    uint16_t *Attributes = nullptr;  // row by row
    CHeightMapCluster *Next_X = nullptr;   // neighbour towards +x, null at the edge
    CHeightMapCluster *Next_Z = nullptr;   // neighbour towards +z, null at the edge

    // The world height of grid point `index`.
    double Height(int index) const { return Heights[index] * CLUSTER_HEIGHT_UNIT; }
};

class CZone {
public:
    CZone();

    // The index (column + 128 * row) of the cluster holding the world point
    // (x, z); a point outside the zone gives ZONE_CLUSTER_COUNT, the zone's
    // default cluster, which holds no height map.
    int GetClusterOffset(float x, float z) const;
    // The cluster at `index`; null for the default cluster, an index out of
    // the table or an empty slot.
    CHeightMapCluster *Get_Cluster(int index) const;
    void Set_Cluster(int index, CHeightMapCluster *cluster);

private:
    CHeightMapCluster *Clusters[ZONE_CLUSTER_COUNT];
};
