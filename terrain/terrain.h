// CTerrain: the mission's ground, the global `Terrain`. It holds one zone of
// 128 x 128 height-map clusters (terrain/zone.h), the material bank of the
// terrain textures, a table of up to 256 shared surface normals with their
// lit colour of the frame, the coarse 8-metre height map, and forwards the
// water settings (terrain/water.h). The world makes it, names it after the
// terrain file and calls Load (or DefaultMap for a map without a file, and
// for space), and releases it with the scene. Main thread only.
#pragma once

#include "render/object.h"
#include "terrain/water.h"
#include "terrain/zone.h"

#include <cstdint>

class CCollElement;
class CMaterialBank;
class Virtual_Mem_Buffer_Class;
class FACE_MATERIAL;
struct RECT;

constexpr int TERRAIN_MAX_NORMALS = 256;
constexpr int TERRAIN_MAX_MATERIALS = 56;           // a terrain file names at most this many textures
constexpr int TERRAIN_NAME_FIELD = 128;             // bytes of a texture name in the file
constexpr int TERRAIN_SCRATCH_SIZE = 8000;
constexpr int TERRAIN_DECOMPRESSED_SIZE = 3000000;  // the compressed form expands into this much
constexpr int MAP8_SIDE = 512;                      // cells a side of the 8-metre map
constexpr float MAP8_NONE = 1e30f;                  // the 8-metre map's answer off the map
extern const char *const WATER_TEXTURE_NAME;

// The texture corners and step signs of one orientation code.
struct TERRAIN_UV {
    float u[4], v[4];          // low corner, (x_hi, z_lo), (x_hi, z_hi), (x_lo, z_hi)
    int duColumn, duRow, dvRow, dvColumn;
};

class CTerrain : public Object_Class {
public:
    CTerrain();
    ~CTerrain() override;

    int Save() override { return 1; }
    // Reads the terrain file named by the object's name: the compressed
    // forms first (last character "~", then gzip "*.gz"), else the plain
    // form (last character "m"). False when none can be read or the data is
    // cut short or inconsistent; the terrain then has no zone.
    int Load() override;
    // The compressed form of `name` (changed in place by the decompressor).
    bool LoadCompressed(char *name);
    // The older form, named exactly by the object's name: every texture
    // name it holds, one material for each whole cluster; no 8-metre map.
    bool Import();
    int GetMemoryTaken() override;
    // One step of the water's tide and texture drift.
    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    void DefaultMap(bool space);
    // True while the zone is DefaultMap's flat stand-in, not a terrain file's.
    bool IsDefaultMap() const { return defaultMap; }
    void EraseZone();
    bool IsSpaceTerrain() const { return spaceTerrain; }
    bool Is_Space() const { return spaceTerrain; }
    CZone *Get_Zone() const { return zone; }
    CMaterialBank *Get_Material_Bank() const { return materialBank; }

    void ComputeBBox();
    void AttachClusters();
    void ReplaceCluster(float x, float z, CCluster *cluster);
    void ToggleWireFrame();
    void Set_Show_Normals(bool on) { showNormals = on; }
    void Set_Show_8MeterMap(bool on) { show8MeterMap = on; }
    void CreateCrater(int, Vector_3D_Class) {}
    // The zone's editing and draw-mode operations, for their callers; a
    // space terrain has no ground to edit and passes none on.
    void SetElevation();
    void SetGlobalElevation();
    void Subdivide(float x, float z);
    void Collapse(float x, float z);
    void SetDrawMode();
    void BuildDrawModeTable();
    void DrawModeDisplay(Camera_Class &camera, float x, float z);
    void Fix_Cracks(int a, int b, int c, int d);

    // Cluster lookup (the outside index 16384 off the grid).
    int GetClusterOffset(float x, float z);
    CCluster *GetClusterByOffset(long index);
    CCluster *Get_Cluster(double x, double z);
    int GetPositionOffset(float x, float z);
    bool OutsideWorld(double x, double z);
    int GetIncrement(float x, float z);

    // Floor and heights; see terrain/zone_query.cpp for the special answers
    // of a space terrain, a terrain without a zone and a position off the grid.
    virtual double FindFloor_Ex(double x, double y, double z, Plane_Class &plane);
    double FindFloor(double x, double y, double z);
    void FindPlane(double x, double y, double z, Vector_3D_Class &normal);
    float GetElevation(float x, float y, float z);
    float Get_Water_Depth(float x, float y, float z);
    int GetHighestPoint(double x, double z);
    bool IsBelowGround(double x, double y, double z);

    int GetSurfaceQuality(float x, float z);
    void SetSurfaceQuality(float x, float z, int quality);
    void SetGlobalSurfaceQuality(float x, float z, int quality);
    void SwapSurfaceQuality(int from, int to);
    Vector_3D_Class Lookup_Normal(float x, float z);

    FACE_MATERIAL *GetMaterial(float x, float z);
    void SetMaterial(float x, float z, FACE_MATERIAL *material);
    void TextureRotate(float x, float z);
    void TextureFlip(float x, float z);

    // Collision registration and the per-frame solver
    // (terrain/collision_solver.cpp). The caller of the Add forms hands over
    // one reference of the object.
    void AddToCollisionList(Hierarchy_Object_Class *object, bool moving, bool drawable, bool centre);
    void AddToBulletList(Hierarchy_Object_Class *object, bool moving, bool flag);
    // The object with one added reference that the caller gives back, or
    // null when it is not registered.
    Hierarchy_Object_Class *RemoveFromCollisionList(Hierarchy_Object_Class *object);
    Hierarchy_Object_Class *RemoveFromBulletList(Hierarchy_Object_Class *object);
    CCollElement *FindInCollisionList(Hierarchy_Object_Class *object);
    void CollisionSolver(double dt);
    void CleanUpZoneList();
    COLLISION_LIST *GetCollisionList() { return collisionLists[ALL_ELEMENTS]; }
    COLLISION_LIST *GetCollisionList(int which) { return collisionLists[which]; }
    // The collision elements of the cluster at (x, z); null off the map or
    // in a cluster without any.
    COLLISION_LIST *GetCollisionList(float x, float z);

    bool CheckObjectCollision(float x, float z, BBOX box, bool skipMoving, bool skipFixed,
                              Hierarchy_Object_Class *ignore);
    bool CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving,
                              bool unused);
    CCollElement *CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float unused, bool onlyFixed,
                                       bool onlyMoving);
    bool GetCoverPoint(float x, float z, Vector_3D_Class *from, Vector_3D_Class *cover);
    Vector_3D_Class GetCollisionRepulsion(float x, float z, Vector_3D_Class *v, BBOX box);
    COLLISION_HEAP *BulletsInArea(float x, float z, float radius);

    // The four element lists.
    enum { ALL_ELEMENTS, MOVING_ELEMENTS, PROJECTILE_ELEMENTS, ANIMATED_ELEMENTS, COLLISION_LIST_COUNT };

    // The 8-metre map.
    void Build8meterMap();
    void Build8meterMap(float x, float z, float r);
    static void Get8meterIndices(float x, float z, unsigned int *i, unsigned int *j);
    float Get8meterValue(unsigned int i, unsigned int j) const;
    float Get8meterValue(float x, float z) const;

    // Water (program-wide values, terrain/water.h).
    void SetWaterLevel(float level) { ::SetWaterLevel(level); }
    void SetWaterTidalRate(float rate) { ::SetWaterTidalRate(rate); }
    void SetWaterAnimRate(float rate) { ::SetWaterAnimRate(rate); }
    void SetWaterAlpha(int alpha) { ::SetWaterAlpha(alpha); }
    float GetWaterLevel() const { return GetWaterBaseLevel(); }
    float GetWaterTidalRate() const { return ::GetWaterTidalRate(); }
    float GetWaterAnimRate() const { return ::GetWaterAnimRate(); }
    int GetWaterAlpha() const { return ::GetWaterAlpha(); }

    // Drawing.
    void Compute_Diffuse_Intensity(Camera_Class &camera);
    bool Compute_Bounding_Rectangle(int rect[4], Camera_Class *camera);
    static void GenerateUVTable();
    static const TERRAIN_UV &UV_Table(int code) { return UVTable[code & 15]; }

    CZone *zone;
    // The drawing's scratch block: handed to every cluster's build, which
    // takes it for its callers' sake and writes nothing into it.
    Virtual_Mem_Buffer_Class *scratchBuffer;
    char *scratchMemory;   // scratchBuffer's memory
    FACE_MATERIAL *spareMaterial;
    int32_t wireFrame;
    uint8_t showNormals, spaceTerrain, show8MeterMap;
    // Floor lookups of the AI's aiming are skipped while set (a debug switch).
    uint8_t noFloor = 0;
    bool defaultMap = false;
    COLLISION_LIST *collisionLists[COLLISION_LIST_COUNT];
    int32_t normalCount;
    float normals[TERRAIN_MAX_NORMALS][3];
    uint32_t normalColours[TERRAIN_MAX_NORMALS];
    CMaterialBank *materialBank;
    int16_t map8[MAP8_SIDE * MAP8_SIDE];

private:
    bool Read_Terrain(Byte_Cursor &in, bool compressed);
    // At most `limit` of the file's texture names are read.
    bool Read_Materials(Byte_Cursor &in, bool compressed, uint32_t limit);
    bool Read_Cluster_Materials(Byte_Cursor &in);
    bool Read_Quadrant_Materials(Byte_Cursor &in);
    bool Read_Normals(Byte_Cursor &in);
    void Clear_Loaded();
    // The zone the editing operations reach: none on a space terrain.
    CZone *Editable_Zone() const { return spaceTerrain ? nullptr : zone; }
    void Clear_Materials();
    void Release_Collision_Lists();

    static TERRAIN_UV UVTable[16];
};

// The mission's terrain; null outside a mission.
extern CTerrain *Terrain;
// Debug view: the terrain draws the boxes of its registered elements.
extern bool Draw_Boxes;
// The water square's material (texture "mt44sa1.bmp"), made by every
// terrain and released by its destructor; a world file may name another
// texture (Make_Water_Material).
extern FACE_MATERIAL *WaterMaterial;
// Replaces the water material by a new one that draws the texture `name`.
void Make_Water_Material(const char *name);

// Queries over the global Terrain; 0 when there is none.
double FindFloor_Ex(double x, double y, double z, Plane_Class &plane);
double FindFloor(double x, double y, double z);
double GetElevation(double x, double y, double z);
float Get_Water_Depth(float x, float y, float z);
// The normalised plane through three vertices' positions, normal (b - a) x (c - a).
Plane_Class Terrain_Plane_Equation(const Vector_3D_Class &a, const Vector_3D_Class &b, const Vector_3D_Class &c);
