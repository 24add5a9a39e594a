// Writer of terrain files: the plain form (every field little-endian, laid
// out as the game's reader takes it) and the gzip-compressed form of the
// same bytes, which must expand into the game's 3,000,000-byte buffer. Also
// the finishing steps our terrains need: the tile shape of every cell that
// meets a finer neighbour (its split edges), the edge samples of the finer
// cluster made the means of the coarser one's (so the two meet without a
// crack), and the table of surface normals. Used by the terrain tool, the
// tests and the benchmark. Pure functions, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace terrain_file {

constexpr int CLUSTER_SIDE_COUNT = 128;
constexpr int CLUSTER_COUNT = CLUSTER_SIDE_COUNT * CLUSTER_SIDE_COUNT;
constexpr int CLUSTER_METRES = 32;
constexpr int MAX_LEVEL = 4;
constexpr int HEADER_BYTES = 116;
constexpr int NAME_FIELD = 128;
constexpr int NORMALS = 256;
constexpr size_t DECOMPRESSED_CAP = 3000000;

constexpr uint16_t DIAGONAL_BIT = 0x8000;
constexpr int SHAPE_SHIFT = 11;
constexpr int QUALITY_SHIFT = 8;

inline int Side(int level) { return (1 << level) + 1; }

struct Cluster {
    int level = 0;
    std::vector<uint16_t> heights;      // Side(level)^2, row by row (rows along z), centimetres
    std::vector<uint16_t> attributes;   // the same count
    uint32_t materials[4] = {0, 0, 0, 0};
    uint32_t flipMaskA = 0, flipMaskB = 0;
    int8_t rotation[4] = {0, 0, 0, 0};
};

struct Terrain {
    std::vector<std::string> textures;
    std::vector<Cluster> clusters = std::vector<Cluster>(CLUSTER_COUNT);   // row R (z), column C (x): R * 128 + C
    std::vector<std::array<float, 3>> normals;                             // at most 256
};

// A height field in metres over world x and z, and a per-position surface
// quality (0 to 7) and normal index.
using Height_Function = std::function<double(double x, double z)>;

// Fills cluster `index` at `level` from the height function: heights in
// centimetres (clamped to 0 .. 655.35 m), attribute words 0, and each
// cell's diagonal along the pair of opposite corners nearer in height.
void Sample_Cluster(Terrain &t, int index, int level, const Height_Function &height);

// The shared normal table: 256 directions over the upper hemisphere (16
// around by 16 up); Normal_Index gives the nearest entry of a direction.
std::vector<std::array<float, 3>> Hemisphere_Normals();
int Normal_Index(double nx, double ny, double nz);

// Sets every sample's normal index from the height function's slope.
void Set_Normals(Terrain &t, const Height_Function &height);

// Raises levels until no two neighbouring clusters differ by more than one
// (level 0 counts as 1, which the reader makes it).
void Balance_Levels(std::vector<int> &levels);

// Makes the levels of detail meet: a cell on an edge shared with a finer
// neighbour gets the tile shape that splits that edge, and the finer
// cluster's samples along it at odd positions become the mean of their two
// neighbours (what the coarser cell draws there). Levels must be balanced.
void Stitch_Levels(Terrain &t);

// The plain file's bytes.
std::vector<uint8_t> Terrain_Bytes(const Terrain &t);
// Writes the plain form; false when the file cannot be written.
bool Write_Plain(const std::string &path, const std::vector<uint8_t> &bytes);
// Writes the gzip form; false when the bytes would not fit the reader's
// buffer (`why` says so) or the file cannot be written.
bool Write_Gzip(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why);

}  // namespace terrain_file
