// The terrain object: construction, the default and space maps, the terrain
// file (plain and compressed forms) and the 8-metre map.
#include "terrain/terrain.h"

#include "models/hierobj.h"
#include "host/mt7_log.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "terrain/material_bank.h"
#include "terrain/tile_triangulators.h"
#include "util/byte_cursor.h"
#include "util/fileio.h"
#include "util/lzb_decompress.h"
#include "util/virtual_mem_buffer.h"

#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

CTerrain *Terrain = nullptr;
FACE_MATERIAL *WaterMaterial = nullptr;
const char *const WATER_TEXTURE_NAME = "mt44sa1.bmp";
// Whether the compressed form's textures take their high-resolution
// variant (the digit before the extension made "0") when detail textures
// are on.
bool HiResTexture = true;

TERRAIN_UV CTerrain::UVTable[16];

namespace {

// The texture cache's folder is the base of the terrain's texture names.
void Point_Path_At_Textures()
{
    if (Texture_Cache && Texture_Cache->GetCachePath())
        Set_Path(Texture_Cache->GetCachePath());
}

// The whole file, appended to `out`. Its size is taken first, so that a map
// of some megabytes lands in one block instead of being copied over at each
// growth of the vector (what a world's load spent most of its reading on
// under the sanitizers); the reading goes on to the file's true end all the
// same, should it have changed meanwhile.
bool Read_File(const char *name, std::vector<uint8_t> &out)
{
    FILE *f = fopen(name, "rb");
    if (!f)
        return false;
    struct stat info;
    if (fstat(fileno(f), &info) == 0 && info.st_size > 0)
        out.reserve(out.size() + static_cast<size_t>(info.st_size));
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The high-resolution variant of a texture name: the character five places
// before the end ("x1.bmp" -> "x0.bmp").
void Use_HiRes_Name(char *name)
{
    const size_t n = strnlen(name, TERRAIN_NAME_FIELD);
    if (n >= 5)
        name[n - 5] = '0';
}

// A space map has no ground to fit: its grid is centred on the origin, so
// that what flies or stands on either side of it is registered in cells and
// found again there (a ground map's grid starts at the origin, as its file).
constexpr long SPACE_ZONE_CORNER = -ZONE_SIZE / 2;

}  // namespace

void Make_Water_Material(const char *name)
{
    if (WaterMaterial)
        WaterMaterial->Release();
    WaterMaterial = new FACE_MATERIAL;
    snprintf(WaterMaterial->Texture_Name, sizeof WaterMaterial->Texture_Name, "%s", name ? name : "");
}

CTerrain::CTerrain()
    : Object_Class("Terrain", 0),
      zone(nullptr),
      scratchBuffer(new Virtual_Mem_Buffer_Class(TERRAIN_SCRATCH_SIZE, 0)),
      scratchMemory(static_cast<char *>(scratchBuffer->Get_Buffer())),
      spareMaterial(new FACE_MATERIAL),
      wireFrame(0),
      showNormals(0),
      spaceTerrain(0),
      show8MeterMap(0),
      collisionLists{new COLLISION_LIST, new COLLISION_LIST, new COLLISION_LIST, new COLLISION_LIST},
      normalCount(0),
      normals{},
      normalColours{},
      materialBank(new CMaterialBank),
      map8{}
{
    Make_Water_Material(WATER_TEXTURE_NAME);
    SetWaterTextureOffset(0.0f);
    GenerateUVTable();
    Init_Tile_Triangulators();
}

CTerrain::~CTerrain()
{
    Clear_Loaded();
    Release_Collision_Lists();
    scratchBuffer->Release();
    materialBank->Release();
    spareMaterial->Release();
    if (WaterMaterial)
        WaterMaterial->Release();
    WaterMaterial = nullptr;
    if (Terrain == this)
        Terrain = nullptr;
}

void CTerrain::Clear_Loaded()
{
    if (zone)
        zone->Release();
    zone = nullptr;
    defaultMap = false;
}

void CTerrain::Clear_Materials()
{
    // A terrain read again starts from an empty bank, so that the file's
    // material numbers name its own textures.
    materialBank->Release();
    materialBank = new CMaterialBank;
}

int CTerrain::GetMemoryTaken()
{
    return (zone ? zone->GetMemoryTaken() : 0) + static_cast<int>(sizeof *this);
}

void CTerrain::Simulate(double dt)
{
    Water_Simulate(dt);
}

void CTerrain::DefaultMap(bool space)
{
    Clear_Loaded();
    spaceTerrain = space;
    zone = space ? new CZone(SPACE_ZONE_CORNER, SPACE_ZONE_CORNER) : new CZone(0, 0);
    zone->Empty(space);
    zone->ComputeBBox();
    defaultMap = true;
}

void CTerrain::EraseZone()
{
    spaceTerrain = false;
    Clear_Loaded();
}

void CTerrain::ComputeBBox()
{
    if (zone)
        zone->ComputeBBox();
}

void CTerrain::AttachClusters()
{
    if (zone)
        zone->AttachClusters();
}

void CTerrain::ReplaceCluster(float x, float z, CCluster *cluster)
{
    if (zone)
        zone->ReplaceCluster(x, z, cluster);
}

void CTerrain::ToggleWireFrame()
{
    wireFrame = ~wireFrame;
    if (zone)
        for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i)
            if (zone->clusters[i])
                zone->clusters[i]->ToggleWireFrame();
}

void CTerrain::SetElevation()
{
    if (CZone *z = Editable_Zone())
        z->SetElevation();
}

void CTerrain::SetGlobalElevation()
{
    if (CZone *z = Editable_Zone())
        z->SetGlobalElevation();
}

void CTerrain::Subdivide(float x, float z)
{
    if (CZone *zn = Editable_Zone())
        zn->Subdivide(x, z);
}

void CTerrain::Collapse(float x, float z)
{
    if (CZone *zn = Editable_Zone())
        zn->Collapse(x, z);
}

void CTerrain::SetDrawMode()
{
    if (CZone *z = Editable_Zone())
        z->SetDrawMode();
}

void CTerrain::BuildDrawModeTable()
{
    if (CZone *z = Editable_Zone())
        z->BuildDrawModeTable();
}

void CTerrain::DrawModeDisplay(Camera_Class &camera, float x, float z)
{
    if (CZone *zn = Editable_Zone())
        zn->DrawModeDisplay(camera, x, z);
}

void CTerrain::Fix_Cracks(int a, int b, int c, int d)
{
    if (CZone *z = Editable_Zone())
        z->Fix_Cracks(a, b, c, d);
}

// ------------------------------------------------------------ terrain file

int CTerrain::Load()
{
    Clear_Loaded();
    spaceTerrain = false;
    if (!Name || !Name[0])
        return false;
    const size_t n = strlen(Name);
    std::vector<char> compressed(Name, Name + n + 1);
    // The decompressor rewrites the name it is given; room for its forms.
    compressed.resize(n + 8, '\0');
    compressed[n - 1] = '~';
    if (LoadCompressed(compressed.data()))
        return true;

    // The plain form is named from the terrain's own name, not from what the
    // decompressor left in its buffer.
    std::vector<char> plain(Name, Name + n + 1);
    plain[n - 1] = 'm';
    std::vector<uint8_t> bytes;
    if (!Read_File(plain.data(), bytes))
        return false;
    Byte_Cursor in(bytes.data(), bytes.size());
    if (!Read_Terrain(in, false)) {
        mt7_log(MT7_LOG_ERROR, "terrain file %s is cut short or inconsistent", plain.data());
        return false;
    }
    return true;
}

bool CTerrain::LoadCompressed(char *name)
{
    std::unique_ptr<char[]> buffer(new char[TERRAIN_DECOMPRESSED_SIZE]);
    const int size = LZBDecompress(name, buffer.get(), TERRAIN_DECOMPRESSED_SIZE);
    if (size <= 0)
        return false;
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(buffer.get()), static_cast<size_t>(size));
    if (!Read_Terrain(in, true)) {
        mt7_log(MT7_LOG_ERROR, "terrain file %s is cut short or inconsistent", name);
        return false;
    }
    return true;
}

bool CTerrain::Read_Terrain(Byte_Cursor &in, bool compressed)
{
    Clear_Loaded();
    Clear_Materials();
    spaceTerrain = false;
    Point_Path_At_Textures();
    if (!Read_Materials(in, compressed, TERRAIN_MAX_MATERIALS))
        return false;
    zone = new CZone(0, 0);
    // The compressed form counts a cluster under water as reaching the
    // water level.
    const int highest_start = compressed ? static_cast<int>(GetWaterBaseLevel()) : 0;
    if (!zone->Load(in, highest_start) || !Read_Quadrant_Materials(in) || !Read_Normals(in)) {
        Clear_Loaded();
        return false;
    }
    zone->ComputeBBox();
    Build8meterMap();
    zone->BuildDrawModeTable();
    return true;
}

bool CTerrain::Import()
{
    Clear_Loaded();
    spaceTerrain = false;
    std::vector<uint8_t> bytes;
    if (!Name || !Read_File(Name, bytes))
        return false;
    Byte_Cursor in(bytes.data(), bytes.size());
    Clear_Materials();
    Point_Path_At_Textures();
    zone = new CZone(0, 0);
    // The older form: every name used, one material for a whole cluster.
    if (!Read_Materials(in, false, ~0u) || !zone->Load(in, 0) || !Read_Cluster_Materials(in) || !Read_Normals(in)) {
        mt7_log(MT7_LOG_ERROR, "terrain file %s is cut short or inconsistent", Name);
        Clear_Loaded();
        return false;
    }
    zone->ComputeBBox();
    return true;
}

bool CTerrain::Read_Cluster_Materials(Byte_Cursor &in)
{
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i) {
        CCluster *cluster = zone->clusters[i];
        uint32_t index = 0;
        if (!in.Read_U32(index))
            return false;
        if (index < static_cast<uint32_t>(materialBank->GetMaterialCount()))
            for (int q = 0; q < 4; ++q)
                cluster->SetQuadrantMaterial(q, materialBank->GetMaterialAtIndex(static_cast<int>(index)));
        if (cluster->GetSubdivision() == 0)
            cluster->Subdivide(0);
    }
    return true;
}

bool CTerrain::Read_Materials(Byte_Cursor &in, bool compressed, uint32_t limit)
{
    uint32_t count = 0;
    if (!in.Read_U32(count))
        return false;
    const uint32_t used = count < limit ? count : limit;
    for (uint32_t i = 0; i < used; ++i) {
        const uint8_t *field = in.Take(TERRAIN_NAME_FIELD);
        if (!field)
            return false;
        FACE_MATERIAL *material = new FACE_MATERIAL;
        memcpy(material->Texture_Name, field, TERRAIN_NAME_FIELD);
        material->Texture_Name[TERRAIN_NAME_FIELD - 1] = '\0';
        if (compressed && HiResTexture && DetailledTexturesEnable)
            Use_HiRes_Name(material->Texture_Name);
        materialBank->AddMaterial(material);
        if (compressed) {
            material->Get_Texture();
        } else {
            Texture_Class *texture = new Texture_Class(material->Texture_Name, false, 0, 3, true);
            material->Set_Texture(texture);
            texture->Release();
        }
        material->Release();
    }
    return true;
}

bool CTerrain::Read_Quadrant_Materials(Byte_Cursor &in)
{
    for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i) {
        CCluster *cluster = zone->clusters[i];
        for (int q = 0; q < 4; ++q) {
            uint32_t index = 0;
            if (!in.Read_U32(index))
                return false;
            // An index outside the bank leaves the quadrant untextured.
            if (index < static_cast<uint32_t>(materialBank->GetMaterialCount()))
                cluster->SetQuadrantMaterial(q, materialBank->GetMaterialAtIndex(static_cast<int>(index)));
            if (cluster->GetSubdivision() == 0)
                cluster->Subdivide(0);
        }
    }
    return true;
}

bool CTerrain::Read_Normals(Byte_Cursor &in)
{
    uint32_t count = 0;
    if (!in.Read_U32(count))
        return false;
    // A count beyond the table would make the lighting read past it.
    if (count > TERRAIN_MAX_NORMALS)
        return false;
    normalCount = static_cast<int32_t>(count);
    // The entries beyond the count are stored whatever they hold.
    for (int i = 0; i < TERRAIN_MAX_NORMALS; ++i)
        for (float &v : normals[i]) {
            if (i < normalCount ? !in.Read_F32(v) : !in.Skip(4))
                return false;
            if (i >= normalCount)
                v = 0.0f;
        }
    return true;
}

// ---------------------------------------------------------- 8-metre map

void CTerrain::Build8meterMap()
{
    for (int i = 0; i < MAP8_SIDE; ++i)
        for (int j = 0; j < MAP8_SIDE; ++j)
            map8[i * MAP8_SIDE + j] =
                static_cast<int16_t>(static_cast<long>(std::floor(::FindFloor(8.0 * i, 0.0, 8.0 * j) * 100.0)));
}

void CTerrain::Build8meterMap(float x, float z, float r)
{
    unsigned int i0, j0, i1, j1;
    Get8meterIndices(x - r, z - r, &i0, &j0);
    Get8meterIndices(x + r, z + r, &i1, &j1);
    for (unsigned int i = i0; i < i1 && i < MAP8_SIDE; ++i)
        for (unsigned int j = j0; j < j1 && j < MAP8_SIDE; ++j)
            map8[i * MAP8_SIDE + j] =
                static_cast<int16_t>(static_cast<long>(std::floor(::FindFloor(8.0 * i, 0.0, 8.0 * j) * 100.0)));
}

void CTerrain::Get8meterIndices(float x, float z, unsigned int *i, unsigned int *j)
{
    // Truncation toward zero, kept as unsigned: a position well below 0
    // wraps to a large index that the lookups refuse.
    auto index = [](float v) -> unsigned int {
        const float cell = (v + 0.5f) * 0.125f;
        if (!(cell > -2e9f && cell < 2e9f))
            return ~0u;
        return static_cast<unsigned int>(static_cast<int>(cell));
    };
    *i = index(x);
    *j = index(z);
}

float CTerrain::Get8meterValue(unsigned int i, unsigned int j) const
{
    if (i >= MAP8_SIDE || j >= MAP8_SIDE)
        return MAP8_NONE;
    return static_cast<uint16_t>(map8[i * MAP8_SIDE + j]) / 100.0f;
}

float CTerrain::Get8meterValue(float x, float z) const
{
    unsigned int i, j;
    Get8meterIndices(x, z, &i, &j);
    return Get8meterValue(i, j);
}
