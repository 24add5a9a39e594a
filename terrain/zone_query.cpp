// Queries of the ground: cluster lookup, floor height and plane, elevation,
// water depth, surface quality and normals, on the three levels (cluster,
// zone, terrain) and as free functions over the global Terrain.
//
// The floor splits each cell into the same two triangles as the drawing:
// the low corner's attribute word chooses the diagonal.
#include "terrain/terrain.h"
#include "terrain/zone.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers what the ground is like at a position by narrowing it down level by level. The free
// queries forward to the global Terrain, the terrain settles the cases with no ground to read and
// asks its zone for a cluster index, and the cluster reads its samples. Positions outside are
// caught at zone level, before a cluster is indexed; within a cluster they are clamped. Floor
// queries work on a triangle's plane, while elevation, quality and normal index come from a single
// sample.
const Vector_3D_Class UP(0.0, 1.0, 0.0);

// floor(v) as an index, kept within [0, last]: positions on a cluster's far
// edge (or a hair beyond it after rounding) use the last cell.
int Cell_Index(double v, int last)
{
    const double f = std::floor(v);
    // Negated so that NaN, which fails the comparison, gives 0 as negatives do.
    if (!(f > 0.0))
        return 0;
    // The bound is checked before the cast, since converting a double too large for int is
    // undefined.
    return f >= last ? last : static_cast<int>(f);
}

}  // namespace

// The order of the points decides which way the normal faces, so callers have to keep to one
// winding.
Plane_Class Terrain_Plane_Equation(const Vector_3D_Class &a, const Vector_3D_Class &b, const Vector_3D_Class &c)
{
    Plane_Class plane(a, b, c);
    plane.Normalize();
    return plane;
}

// ------------------------------------------------------------- cluster

bool CHeightMapCluster::Floor_Plane(double x, double z, Plane_Class &plane)
{
    if (!heights)
        return false;
    // A cell needs a sample on both sides, so the last one is columnCount - 2: 17 columns make
    // cells 0 to 15.
    const int i = Cell_Index((x - xMin) * oneOverIncrement, columnCount - 2);
    const int j = Cell_Index((z - zMin) * oneOverIncrement, rowCount - 2);
    const double x_lo = xMin + i * increment, x_hi = x_lo + increment;
    const double z_lo = zMin + j * increment, z_hi = z_lo + increment;
    const int k = j * columnCount + i;
    const Vector_3D_Class A(x_lo, Height(k), z_lo);
    const Vector_3D_Class D(x_hi, Height(k + 1), z_lo);
    const Vector_3D_Class B(x_lo, Height(k + columnCount), z_hi);
    const Vector_3D_Class C(x_hi, Height(k + columnCount + 1), z_hi);
    // Distance in x and z alone, because the heights must not sway the choice of triangle.
    auto dist2 = [x, z](const Vector_3D_Class &p) { return (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z); };
    const bool diagonal_ac = attributes && (attributes[k] & CLUSTER_DIAGONAL_FLAG);
    // Without the flag the diagonal joins B and D, and as cells are square, the nearer of A and C
    // tells the side. In a cell from (0, 0) to (2, 2), the point (0.5, 0.5) has squared distances
    // 0.5 to A and 4.5 to C, so B, D, A is used. All four point orders share one winding, which
    // keeps the normals facing the same way.
    if (!diagonal_ac)
        plane = dist2(A) < dist2(C) ? Terrain_Plane_Equation(B, D, A) : Terrain_Plane_Equation(D, B, C);
    else
        plane = dist2(D) < dist2(B) ? Terrain_Plane_Equation(D, A, C) : Terrain_Plane_Equation(A, B, C);
    return true;
}

// Solves the plane equation for y: a level triangle at height 5 has normal (0, 1, 0) and D = -5,
// which gives 5. The y passed in matters just for a cluster without heights, where it is returned
// and plane is left untouched.
double CHeightMapCluster::FindFloor_Ex(double x, double y, double z, Plane_Class &plane)
{
    if (!Floor_Plane(x, z, plane))
        return y;
    const Vector_3D_Class &n = plane.Normal;
    return -(n.x * x + n.z * z + plane.D) / n.y;
}

double CHeightMapCluster::FindFloor(double x, double y, double z)
{
    Plane_Class plane;
    return FindFloor_Ex(x, y, z, plane);
}

void CHeightMapCluster::FindPlane(double x, double, double z, Vector_3D_Class &normal)
{
    Plane_Class plane;
    if (Floor_Plane(x, z, plane))
        normal = plane.Normal;
}

// Returns the sample at the cell's low corner without interpolating, so on a slope it can differ
// from FindFloor.
float CHeightMapCluster::GetElevation(float x, float y, float z)
{
    if (!heights)
        return y;
    return Height(Clamped_Offset(x, z));
}

float CHeightMapCluster::Get_Water_Depth(float x, float y, float z)
{
    if (!hasWater)
        return 0.0f;
    const float floor = static_cast<float>(FindFloor(x, 0.0, z));
    // Depth counts just for something at ground level: with the floor at 3 and the water at 5, y =
    // 3.05 gives 2 but y = 3.2 gives 0.
    if (y - floor > 0.1f)
        return 0.0f;
    return std::max(0.0f, GetWaterLevel() - floor);
}

// Samples run to columnCount - 1, one further than the cells of Floor_Plane, so the far edge has
// indices of its own.
int CHeightMapCluster::Clamped_Offset(float x, float z)
{
    const int column = Cell_Index((x - xMin) * oneOverIncrement, columnCount - 1);
    const int row = Cell_Index((z - zMin) * oneOverIncrement, rowCount - 1);
    return row * columnCount + column;
}

int CHeightMapCluster::GetSurfaceQuality(float x, float z)
{
    if (!attributes)
        return 0;
    return (attributes[Clamped_Offset(x, z)] & ATTR_QUALITY_MASK) >> ATTR_QUALITY_SHIFT;
}

void CHeightMapCluster::SetSurfaceQuality(float x, float z, int quality)
{
    if (!attributes)
        return;
    uint16_t &a = attributes[Clamped_Offset(x, z)];
    // quality is cut to three bits, so 9 is stored as 1. The rest of the word must survive, as it
    // also carries the diagonal and the normal index.
    a = static_cast<uint16_t>((a & ~ATTR_QUALITY_MASK) | ((quality & 7) << ATTR_QUALITY_SHIFT));
}

// Fills the whole cluster whatever the position, far edges included, by visiting one sample per
// step.
void CHeightMapCluster::SetGlobalSurfaceQuality(float, float, int quality)
{
    for (int z = zMin; z <= zMax; z += increment)
        for (int x = xMin; x <= xMax; x += increment)
            SetSurfaceQuality(static_cast<float>(x), static_cast<float>(z), quality);
}

void CHeightMapCluster::SwapSurfaceQuality(int from, int to)
{
    if (!attributes)
        return;
    for (int i = 0; i < sampleCount; ++i) {
        uint16_t &a = attributes[i];
        if (((a & ATTR_QUALITY_MASK) >> ATTR_QUALITY_SHIFT) == from)
            a = static_cast<uint16_t>((a & ~ATTR_QUALITY_MASK) | ((to & 7) << ATTR_QUALITY_SHIFT));
    }
}

int CHeightMapCluster::GetNormalIndex(float x, float z)
{
    if (!attributes)
        return NO_NORMAL_INDEX;
    return attributes[Clamped_Offset(x, z)] & ATTR_NORMAL_MASK;
}

// ---------------------------------------------------------------- zone

int CZone::GetClusterOffset(float x, float z) const
{
    // In units of 2 metres from the zone's corner, 16 to a cluster.
    const double cx = std::floor((x - static_cast<double>(xMin)) * 0.5);
    const double cz = std::floor((z - static_cast<double>(zMin)) * 0.5);
    // The limit is in the same 2 metre steps, and is tested on doubles because a far-off
    // coordinate would overflow the casts below.
    const double limit = ZONE_CLUSTER_SIDE * 16;
    // Written so that a NaN coordinate also lands outside.
    if (!(cx >= 0 && cz >= 0 && cx < limit && cz < limit))
        return outsideIndex;
    // 74 m along x is step 37, column 2; 40 m along z is step 20, row 1; the index is then 2 +
    // ZONE_CLUSTER_SIDE.
    return (static_cast<int>(cx) >> 4) + (static_cast<int>(cz) >> 4) * ZONE_CLUSTER_SIDE;
}

int CZone::GetCluster(float v)
{
    const double c = std::floor(v * 0.5);
    // Keeps huge values and NaN from the cast: large positive ones give ZONE_CLUSTER_SIDE and the
    // others -1, both off the zone.
    if (!(c > -1e9 && c < 1e9))
        return c > 0 ? ZONE_CLUSTER_SIDE : -1;
    return static_cast<int>(c) >> 4;
}

CCluster *CZone::GetClusterByOffset(long index) const
{
    if (index < 0 || index >= ZONE_CLUSTER_COUNT)
        return nullptr;
    return clusters[index];
}

bool CZone::OutsideWorld(double x, double z) const
{
    return GetClusterOffset(static_cast<float>(x), static_cast<float>(z)) == outsideIndex;
}

int CZone::GetIncrement(float x, float z) const
{
    const int index = GetClusterOffset(x, z);
    // 0 means there is no grid here, either outside the zone or in an empty slot, so callers must
    // not divide by it unchecked.
    return index == outsideIndex || !clusters[index] ? 0 : clusters[index]->increment;
}

int CZone::GetSurfaceQuality(float x, float z)
{
    const int index = GetClusterOffset(x, z);
    return index == outsideIndex ? 0 : clusters[index]->GetSurfaceQuality(x, z);
}

void CZone::SetSurfaceQuality(float x, float z, int quality)
{
    const int index = GetClusterOffset(x, z);
    if (index != outsideIndex)
        clusters[index]->SetSurfaceQuality(x, z, quality);
}

void CZone::SetGlobalSurfaceQuality(float x, float z, int quality)
{
    const int index = GetClusterOffset(x, z);
    if (index != outsideIndex)
        clusters[index]->SetGlobalSurfaceQuality(x, z, quality);
}

void CZone::SwapSurfaceQuality(int from, int to)
{
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i)
        if (clusters[i])
            clusters[i]->SwapSurfaceQuality(from, to);
}

int CZone::GetNormalIndex(float x, float z)
{
    const int index = GetClusterOffset(x, z);
    return index == outsideIndex ? NO_NORMAL_INDEX : clusters[index]->GetNormalIndex(x, z);
}

// ------------------------------------------------------------- terrain

int CTerrain::GetClusterOffset(float x, float z)
{
    return zone ? zone->GetClusterOffset(x, z) : ZONE_OUTSIDE_INDEX;
}

CCluster *CTerrain::GetClusterByOffset(long index)
{
    return zone ? zone->GetClusterByOffset(index) : nullptr;
}

CCluster *CTerrain::Get_Cluster(double x, double z)
{
    return GetClusterByOffset(GetClusterOffset(static_cast<float>(x), static_cast<float>(z)));
}

int CTerrain::GetPositionOffset(float x, float z)
{
    CCluster *cluster = Get_Cluster(x, z);
    return cluster ? cluster->GetClusterOffset(x, z) : 0;
}

bool CTerrain::OutsideWorld(double x, double z)
{
    return !zone || zone->OutsideWorld(x, z);
}

int CTerrain::GetIncrement(float x, float z)
{
    return zone ? zone->GetIncrement(x, z) : 0;
}

// Three cases are settled before a cluster is read: in space y comes back and plane stays
// untouched, without a zone the floor is level at 0, and outside the zone it is level at
// ZONE_DEFAULT_HEIGHT.
double CTerrain::FindFloor_Ex(double x, double y, double z, Plane_Class &plane)
{
    if (spaceTerrain)
        return y;
    if (!zone) {
        plane = Plane_Class(UP);
        return 0.0;
    }
    const int index = zone->GetClusterOffset(static_cast<float>(x), static_cast<float>(z));
    if (index == zone->outsideIndex) {
        plane = Plane_Class(UP);
        // On a level plane y = -D, so this makes plane agree with the height returned.
        plane.D = -ZONE_DEFAULT_HEIGHT;
        return ZONE_DEFAULT_HEIGHT;
    }
    return zone->clusters[index]->FindFloor_Ex(x, y, z, plane);
}

double CTerrain::FindFloor(double x, double y, double z)
{
    Plane_Class plane;
    return FindFloor_Ex(x, y, z, plane);
}

void CTerrain::FindPlane(double x, double y, double z, Vector_3D_Class &normal)
{
    if (spaceTerrain || !zone)
        return;
    const int index = zone->GetClusterOffset(static_cast<float>(x), static_cast<float>(z));
    if (index != zone->outsideIndex)
        zone->clusters[index]->FindPlane(x, y, z, normal);
}

float CTerrain::GetElevation(float x, float y, float z)
{
    // A terrain whose file failed to load stands at 0, as its floor does.
    if (!zone)
        return 0.0f;
    const int index = zone->GetClusterOffset(x, z);
    return index == zone->outsideIndex ? 0.0f : zone->clusters[index]->GetElevation(x, y, z);
}

float CTerrain::Get_Water_Depth(float x, float y, float z)
{
    if (spaceTerrain || !zone)
        return 0.0f;
    const int index = zone->GetClusterOffset(x, z);
    return index == zone->outsideIndex ? 0.0f : zone->clusters[index]->Get_Water_Depth(x, y, z);
}

int CTerrain::GetHighestPoint(double x, double z)
{
    if (!zone)
        return 0;
    const int index = zone->GetClusterOffset(static_cast<float>(x), static_cast<float>(z));
    return index == zone->outsideIndex ? ZONE_DEFAULT_HEIGHT : zone->clusters[index]->highestPoint;
}

// Compares with the single sample of GetElevation, not with the sloped triangle, and a y equal to
// it is not below. Outside the zone, any height counts as below ground.
bool CTerrain::IsBelowGround(double x, double y, double z)
{
    if (!zone)
        return y < 0.0;
    const int index = zone->GetClusterOffset(static_cast<float>(x), static_cast<float>(z));
    if (index == zone->outsideIndex)
        return true;
    return y < zone->clusters[index]->GetElevation(static_cast<float>(x), static_cast<float>(y),
                                                   static_cast<float>(z));
}

int CTerrain::GetSurfaceQuality(float x, float z)
{
    return spaceTerrain || !zone ? 0 : zone->GetSurfaceQuality(x, z);
}

void CTerrain::SetSurfaceQuality(float x, float z, int quality)
{
    if (!spaceTerrain && zone)
        zone->SetSurfaceQuality(x, z, quality);
}

void CTerrain::SetGlobalSurfaceQuality(float x, float z, int quality)
{
    if (!spaceTerrain && zone)
        zone->SetGlobalSurfaceQuality(x, z, quality);
}

void CTerrain::SwapSurfaceQuality(int from, int to)
{
    if (!spaceTerrain && zone)
        zone->SwapSurfaceQuality(from, to);
}

Vector_3D_Class CTerrain::Lookup_Normal(float x, float z)
{
    if (spaceTerrain)
        return UP;
    const int index = zone ? zone->GetNormalIndex(x, z) : NO_NORMAL_INDEX;
    // The index has to lie within both normalCount and the table's size; otherwise the fallback is
    // the x axis, not UP.
    if (index < normalCount && index < TERRAIN_MAX_NORMALS)
        return Vector_3D_Class(normals[index][0], normals[index][1], normals[index][2]);
    return Vector_3D_Class(1.0, 0.0, 0.0);
}

FACE_MATERIAL *CTerrain::GetMaterial(float x, float z)
{
    return zone ? zone->Cluster_At(x, z)->GetMaterial(x, z) : nullptr;
}

void CTerrain::SetMaterial(float x, float z, FACE_MATERIAL *material)
{
    if (zone)
        zone->Cluster_At(x, z)->SetMaterial(x, z, material);
}

void CTerrain::TextureRotate(float x, float z)
{
    if (zone)
        zone->Cluster_At(x, z)->TextureRotate(x, z);
}

void CTerrain::TextureFlip(float x, float z)
{
    if (zone)
        zone->Cluster_At(x, z)->TextureFlip(x, z);
}

// ------------------------------------------------------- free functions

double FindFloor_Ex(double x, double y, double z, Plane_Class &plane)
{
    // Without a Terrain the height is 0 and plane keeps what the caller put in it.
    return Terrain ? Terrain->FindFloor_Ex(x, y, z, plane) : 0.0;
}

double FindFloor(double x, double y, double z)
{
    return Terrain ? Terrain->FindFloor(x, y, z) : 0.0;
}

double GetElevation(double x, double y, double z)
{
    return Terrain ? Terrain->GetElevation(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))
                   : 0.0;
}

float Get_Water_Depth(float x, float y, float z)
{
    return Terrain ? Terrain->Get_Water_Depth(x, y, z) : 0.0f;
}
