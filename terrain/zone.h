// The terrain's zone: a square grid of 128 x 128 height-map clusters of
// 32 x 32 metres (4096 metres a side) plus one "outside" cluster that
// answers for every position off the grid. Each cluster holds a square of
// height samples whose density is its subdivision level (0 to 4), one
// 16-bit height (centimetres) and one 16-bit attribute word per sample, and
// one material for each of its four 16-metre quadrants.
//
// The zone holds one reference to each cluster, a cluster one to each of
// its materials. Built by the terrain's loader or DefaultMap; main thread.
#pragma once

#include "math3d/math3d.h"
#include "math3d/plane.h"
#include "render/bounds.h"
#include "util/metaclass.h"
#include "util/fifo.h"
#include "util/heaps.h"
#include "util/single_list.h"

#include <cstdint>

class Byte_Cursor;
class Camera_Class;
class CCollBullet;
class CCollElement;
class Hierarchy_Object_Class;
class FACE_MATERIAL;
struct SHORT_VECTOR_3D;

// Grid of the zone.
constexpr int ZONE_CLUSTER_SIDE = 128;
constexpr int ZONE_CLUSTER_COUNT = ZONE_CLUSTER_SIDE * ZONE_CLUSTER_SIDE;
constexpr int ZONE_OUTSIDE_INDEX = ZONE_CLUSTER_COUNT;   // the outside cluster's slot
constexpr int ZONE_CLUSTER_SIZE = 32;                    // metres a cluster side
constexpr int ZONE_SIZE = ZONE_CLUSTER_SIDE * ZONE_CLUSTER_SIZE;
constexpr int CLUSTER_MAX_LEVEL = 4;
// What the outside cluster and a default terrain stand at, in metres.
constexpr int ZONE_DEFAULT_HEIGHT = 10;

// Attribute word of a sample.
constexpr uint16_t ATTR_NORMAL_MASK = 0x00FF;        // index into the normal table
constexpr int ATTR_QUALITY_SHIFT = 8;
constexpr uint16_t ATTR_QUALITY_MASK = 0x0700;       // surface quality
constexpr int ATTR_SHAPE_SHIFT = 11;
constexpr uint16_t ATTR_SHAPE_MASK = 0x7800;         // tile shape of the cell this sample is the low corner of
constexpr uint16_t CLUSTER_DIAGONAL_FLAG = 0x8000;   // set: the cell splits from low corner to high corner
// Heights are stored in centimetres.
constexpr double CLUSTER_HEIGHT_UNIT = 0.01;
// The normal index of a position without attribute words.
constexpr int NO_NORMAL_INDEX = 256;

// The collision solver's per-cluster lists.
typedef Single_List_Class<CCollElement *> COLLISION_LIST;
typedef Heap_Class<CCollElement *, int> COLLISION_HEAP;
constexpr int CLUSTER_MAX_MOBILES = 32;   // moving elements a cluster takes per frame
constexpr int CLUSTER_MAX_BULLETS = 64;   // projectiles a cluster takes per frame

// Side count and increment of a level.
inline int Cluster_Side(int level) { return (1 << level) + 1; }
inline int Cluster_Increment(int level) { return ZONE_CLUSTER_SIZE >> level; }

class CCluster : public CMetaClass {
public:
    CCluster(long x, long z);
    ~CCluster() override;

    int GetMemoryTaken() override { return 0; }

    // The answers of a cluster without samples; CHeightMapCluster overrides.
    virtual float GetElevation(float x, float y, float z) { (void)x, (void)z; return y; }
    virtual void Subdivide(int) {}
    virtual int GetSurfaceQuality(float x, float z) = 0;
    virtual void SetSurfaceQuality(float x, float z, int quality) = 0;
    virtual void SwapSurfaceQuality(int from, int to) = 0;
    virtual int GetNormalIndex(float, float) { return NO_NORMAL_INDEX; }
    virtual void SetGlobalSurfaceQuality(float x, float z, int quality) = 0;
    virtual double FindFloor_Ex(double, double y, double, Plane_Class &) { return y; }
    virtual double FindFloor(double x, double y, double z);
    virtual void FindPlane(double, double, double, Vector_3D_Class &) {}
    virtual float Get_Water_Depth(float, float, float) { return 0.0f; }
    // The index of the sample at or below (x, z) inside this cluster.
    virtual int GetClusterOffset(float x, float z);
    // Draws what the cluster carries besides its ground (its registered
    // objects and the weather); 0.
    virtual int Build(Camera_Class &camera, int *scratch, long *counter, const uint32_t *colours,
                      SHORT_VECTOR_3D *normals);
    virtual void SetRelationship(CCluster *previousRow, CCluster *nextRow, CCluster *previousColumn,
                                 CCluster *nextColumn);
    // The 116-byte header of a cluster record; false when it is cut short.
    virtual bool Load(Byte_Cursor &in);
    virtual void Default(long) {}

    int GetClusterSizeX() const { return sizeX; }
    int GetClusterSizeZ() const { return sizeZ; }
    int GetSubdivision() const { return subdivision; }
    int GetIncrement() const { return increment; }
    // Quadrant of a position: 1 for the high-x half plus 2 for the high-z half.
    int Quadrant(float x, float z) const;
    // Texture orientation code of quadrant q (0 to 15).
    int TextureCode(int q) const;

    void ComputeBBox();
    void ToggleWireFrame() {}

    // Collision registration (terrain/collision_solver.cpp). Each list or
    // heap is made on first use and holds one reference per element.
    void AddCollisionElement(CCollElement *element);
    void AddBulletElement(CCollElement *element);
    // The projectiles of this frame, or null when there are none.
    COLLISION_HEAP *BulletsInArea();
    // Tests the moving elements of the frame against everything here.
    void CollisionSolver(double dt);
    // Tests one projectile against everything here; true on a hit.
    bool BulletCollisionSolver(double dt, CCollBullet *bullet);
    // Gives back the frame's moving elements and projectiles.
    void CleanUp();
    bool CleanUpCollision(CCollElement *element);
    bool CleanUpMobil();
    bool CleanUpBullet();
    void NotifyElements(class CBullet *) {}

    // Obstacle queries.
    bool CheckObjectCollision(BBOX box, bool skipMoving, bool skipFixed, Hierarchy_Object_Class *ignore);
    bool CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving, bool);
    CCollElement *CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float, bool onlyFixed,
                                       bool onlyMoving);
    bool GetCoverPoint(Vector_3D_Class *from, Vector_3D_Class *cover);
    Vector_3D_Class GetCollisionRepulsion(Vector_3D_Class *, BBOX) { return Vector_3D_Class(0, 0, 0); }

    // The editing interface of quadrant materials and texture orientation.
    FACE_MATERIAL *GetMaterial(float x, float z) { return materials[Quadrant(x, z)]; }
    void SetMaterial(float x, float z, FACE_MATERIAL *material);
    void SetAllMaterial(float x, float z, FACE_MATERIAL *material);
    void SetQuadrantMaterial(int q, FACE_MATERIAL *material);
    void TextureRotate(float x, float z);
    void TextureFlip(float x, float z);

    int32_t zMin, xMin, zMax, xMax;
    int32_t sizeX, sizeZ;
    int32_t subdivision;
    int32_t sampleCount;
    int32_t rowCount, columnCount;
    int32_t increment;
    float uvStep;
    uint32_t flipMaskA, flipMaskB;
    int8_t textureRotation[4];
    float oneOverIncrement;
    SPHERE sphere;
    BBOX bbox;
    FACE_MATERIAL *materials[4];
    CCluster *nextRow, *nextColumn;
    uint8_t hasWater;
    int32_t highestPoint;
    // The collision solver's members; null until it registers objects.
    COLLISION_LIST *collisionList;
    COLLISION_HEAP *bulletHeap, *mobileHeap;
    int32_t lastFrame;
    uint16_t *heights;
    uint16_t *attributes;

    // Height of sample `index` in metres.
    float Height(int index) const { return heights[index] / 100.0f; }
};

class CHeightMapCluster : public CCluster {
public:
    // A level-0 cluster at (x, z): four samples (heights unset, attributes
    // 0), or none when `noData`.
    CHeightMapCluster(long x, long z, bool noData);
    ~CHeightMapCluster() override;

    int GetMemoryTaken() override { return 216 + 52 * sampleCount; }
    float GetElevation(float x, float y, float z) override;
    void Subdivide(int) override;
    int GetSurfaceQuality(float x, float z) override;
    void SetSurfaceQuality(float x, float z, int quality) override;
    void SwapSurfaceQuality(int from, int to) override;
    int GetNormalIndex(float x, float z) override;
    void SetGlobalSurfaceQuality(float x, float z, int quality) override;
    double FindFloor_Ex(double x, double y, double z, Plane_Class &plane) override;
    double FindFloor(double x, double y, double z) override;
    void FindPlane(double x, double y, double z, Vector_3D_Class &normal) override;
    float Get_Water_Depth(float x, float y, float z) override;
    int Build(Camera_Class &camera, int *scratch, long *counter, const uint32_t *colours,
              SHORT_VECTOR_3D *normals) override;
    // A whole cluster record. `highestStart` is where the highest point
    // starts (0 for the plain file, the water level for the compressed one).
    bool Load(Byte_Cursor &in) override { return Load(in, 0); }
    bool Load(Byte_Cursor &in, int highestStart);
    void Default(long metres) override;

    // The plane of the floor triangle under (x, z); false without samples.
    bool Floor_Plane(double x, double z, Plane_Class &plane);

private:
    void Set_Level(int level);
    int Clamped_Offset(float x, float z);
    void Compute_Sphere();
};

class CZone : public CMetaClass {
public:
    CZone(long x, long z);
    ~CZone() override;

    int Save() override { return 1; }
    int GetMemoryTaken() override;
    // Fills the grid with fresh level-0 clusters, flat at 10 metres, or
    // without samples when `noData` (a space map).
    virtual void Empty(bool noData);
    // The projectile heap of the first cluster around (x, z) that has one
    // this frame, or null.
    virtual COLLISION_HEAP *BulletsInArea(float x, float z, float radius);
    virtual void DrawModeDisplay(Camera_Class &, float, float) {}

    // The zone header and every cluster record; false when the data is cut
    // short or inconsistent (the zone is then left without clusters).
    bool Load(Byte_Cursor &in, int highestStart);

    void AttachClusters();
    void ComputeBBox();
    void ReplaceCluster(float x, float z, CCluster *cluster);

    // Cluster lookup.
    int GetClusterOffset(float x, float z) const;
    static int GetCluster(float v);
    CCluster *GetClusterByOffset(long index) const;
    // The cluster of a position, the outside cluster off the grid.
    CCluster *Cluster_At(float x, float z) const { return clusters[GetClusterOffset(x, z)]; }
    bool OutsideWorld(double x, double z) const;
    int GetIncrement(float x, float z) const;

    int GetSurfaceQuality(float x, float z);
    void SetSurfaceQuality(float x, float z, int quality);
    void SetGlobalSurfaceQuality(float x, float z, int quality);
    void SwapSurfaceQuality(int from, int to);
    int GetNormalIndex(float x, float z);

    // Draws the clusters of the rectangle (metres: left, top, right, bottom
    // as x, z, x, z), nearest first; 0.
    int Build(Camera_Class &camera, const int rect[4], int *scratch, long *counter, const uint32_t *colours,
              SHORT_VECTOR_3D *normals);

    // Collision registration and the solver (terrain/collision_solver.cpp).
    // An element goes into every cluster of the rectangle under its box.
    void AddToCollisionList(CCollElement *element);
    // A projectile goes into the clusters along its path of this frame and is
    // tested there at once.
    void AddToBulletList(double dt, CCollBullet *bullet);
    void CollisionSolver(double dt);
    void CleanUp();

    bool CheckObjectCollision(float x, float z, BBOX box, bool skipMoving, bool skipFixed,
                              Hierarchy_Object_Class *ignore);
    bool CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving,
                              bool unused);
    CCollElement *CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float unused, bool onlyFixed,
                                       bool onlyMoving);
    COLLISION_LIST *GetCollisionList(float x, float z);
    COLLISION_LIST *GetCollisionList(long index);
    void GetCollisionElements(float x, float z, COLLISION_LIST *&list, COLLISION_HEAP *&heap);
    bool GetCoverPoint(float x, float z, Vector_3D_Class *from, Vector_3D_Class *cover);
    Vector_3D_Class GetCollisionRepulsion(float x, float z, Vector_3D_Class *v, BBOX box);

    // Editing operations the terrain keeps for its callers; they do nothing.
    void SetElevation() {}
    void SetGlobalElevation() {}
    void Subdivide(float, float) {}
    void Collapse(float, float) {}
    void SetDrawMode() {}
    void BuildDrawModeTable() {}
    void Fix_Cracks(int, int, int, int) {}

    int32_t zMin, zMax, xMin, xMax;
    int32_t outsideIndex;
    uint8_t drawModes[ZONE_CLUSTER_COUNT + 1];
    CCluster **clusters;
    // The clusters the collision solver touched this frame (marked 255 in
    // drawModes); null until the first registration.
    Fifo_Class<CCluster *> *touched;

private:
    // Marks and queues a cluster the solver touched.
    void Touch(int index);
    void Release_Clusters();
};
