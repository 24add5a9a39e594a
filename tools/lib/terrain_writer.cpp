/*
 * Samples a height function into a grid of clusters, fits clusters of different detail together
 * and serialises the result. Balance_Levels works on a plain list of levels, so it comes before
 * Sample_Cluster, which sets a cluster's level and clears its attribute words. Set_Normals and
 * Stitch_Levels then fill separate bits of those words and need sampled clusters, in either order.
 * Terrain_Bytes lays out the finished Terrain for Write_Plain or Write_Gzip.
 */
#include "tools/lib/terrain_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace terrain_file {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int AROUND = 16, UP = 16;
// Tile shapes by split edges (top, right, bottom, left).
constexpr int EDGE_TOP = 1, EDGE_RIGHT = 2, EDGE_BOTTOM = 4, EDGE_LEFT = 8;

// Two split edges have a shape when they meet at a corner (1 to 4), a single one gives 5 to 8;
// other combinations give 0, as an unsplit cell does.
int Shape_Of(int edges)
{
    switch (edges) {
    case EDGE_LEFT | EDGE_BOTTOM: return 1;
    case EDGE_RIGHT | EDGE_BOTTOM: return 2;
    case EDGE_TOP | EDGE_RIGHT: return 3;
    case EDGE_TOP | EDGE_LEFT: return 4;
    case EDGE_LEFT: return 5;
    case EDGE_BOTTOM: return 6;
    case EDGE_RIGHT: return 7;
    case EDGE_TOP: return 8;
    default: return 0;
    }
}

int Effective(int level) { return level < 1 ? 1 : level; }

void Put_U32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put_I32(std::vector<uint8_t> &out, int32_t v) { Put_U32(out, static_cast<uint32_t>(v)); }
void Put_F32(std::vector<uint8_t> &out, float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    Put_U32(out, u);
}
void Put_F64(std::vector<uint8_t> &out, double v)
{
    uint64_t u;
    memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void Put_U16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// 1.234 m scales to 61.7, rounds to 62 and is stored as 124. The upper limit is 65534 so that a
// clamped height stays even too.
uint16_t Centimetres(double metres)
{
    // Even centimetres, so the mean of two samples is whole: the stitched
    // edge samples then lie exactly on the coarser cell's edge.
    double cm = std::round(metres * 50.0) * 2.0;
    return static_cast<uint16_t>(std::max(0.0, std::min(65534.0, cm)));
}

}  // namespace

void Sample_Cluster(Terrain &t, int index, int level, const Height_Function &height)
{
    Cluster &c = t.clusters[index];
    // Level 2 gives 5 by 5 samples 8 m apart. The last row and column lie on the next cluster's
    // first. Index 130 is row 1, column 2, starting at x 64, z 32.
    const int side = Side(level), increment = CLUSTER_METRES >> level;
    const double x0 = (index % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (index / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
    c.level = level;
    c.heights.assign(side * side, 0);
    c.attributes.assign(side * side, 0);
    for (int r = 0; r < side; ++r)
        for (int col = 0; col < side; ++col)
            c.heights[r * side + col] = Centimetres(height(x0 + col * increment, z0 + r * increment));
    for (int r = 0; r + 1 < side; ++r) {
        for (int col = 0; col + 1 < side; ++col) {
            const int a = r * side + col;
            // A and C are one diagonal, B and D the other. With A 100, C 102, B 100, D 140 the
            // differences are 2 and 40, so the bit is set; a tie leaves it clear.
            const int A = c.heights[a], D = c.heights[a + 1], B = c.heights[a + side], C = c.heights[a + side + 1];
            // Split along the corners that agree best: the triangles then
            // follow a ridge or a valley instead of cutting across it.
            if (std::abs(A - C) < std::abs(B - D))
                c.attributes[a] |= DIAGONAL_BIT;
        }
    }
}

std::vector<std::array<float, 3>> Hemisphere_Normals()
{
    std::vector<std::array<float, 3>> out;
    // u stops at 15, so the lowest ring tilts 84.375 degrees. The 16 entries of ring 0 all point
    // straight up, which keeps the index a plain u * 16 + a.
    for (int u = 0; u < UP; ++u) {
        // Elevation from straight up (u = 0) to nearly horizontal.
        const double tilt = (PI / 2) * u / UP;
        for (int a = 0; a < AROUND; ++a) {
            const double around = 2 * PI * a / AROUND;
            out.push_back({float(std::sin(tilt) * std::cos(around)), float(std::cos(tilt)),
                           float(std::sin(tilt) * std::sin(around))});
        }
    }
    return out;
}

int Normal_Index(double nx, double ny, double nz)
{
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len <= 0)
        return 0;
    const double tilt = std::acos(std::max(-1.0, std::min(1.0, ny / len)));
    int u = static_cast<int>(std::lround(tilt / (PI / 2) * UP));
    // Horizontal rounds to ring 16 and directions pointing down go further; both land in the last
    // ring, 15.
    u = std::max(0, std::min(UP - 1, u));
    double around = std::atan2(nz, nx);
    if (around < 0)
        around += 2 * PI;
    // The remainder closes the circle: 359 degrees gives 15.96, rounds to 16 and becomes 0.
    const int a = static_cast<int>(std::lround(around / (2 * PI) * AROUND)) % AROUND;
    return u * AROUND + a;
}

void Set_Normals(Terrain &t, const Height_Function &height)
{
    t.normals = Hemisphere_Normals();
    for (int index = 0; index < CLUSTER_COUNT; ++index) {
        Cluster &c = t.clusters[index];
        const int side = Side(c.level), increment = CLUSTER_METRES >> c.level;
        const double x0 = (index % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (index / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
        // Slopes are central differences over half the sample spacing, at least 1 m. At the border
        // this asks the height function for positions up to 16 m outside 0 to 4096, so it must
        // answer there.
        const double d = std::max(1.0, increment * 0.5);
        for (int r = 0; r < side; ++r) {
            for (int col = 0; col < side; ++col) {
                const double x = x0 + col * increment, z = z0 + r * increment;
                const double gx = (height(x + d, z) - height(x - d, z)) / (2 * d);
                const double gz = (height(x, z + d) - height(x, z - d)) / (2 * d);
                uint16_t &a = c.attributes[r * side + col];
                // A slope of 1 along x gives the normal (-1, 1, 0): ring 8, step 8, index 136. The
                // index fits the low byte, so the diagonal and shape in the high byte survive.
                a = static_cast<uint16_t>((a & 0xFF00) | Normal_Index(-gx, 1.0, -gz));
            }
        }
    }
}

void Balance_Levels(std::vector<int> &levels)
{
    // A raise can unsettle a cluster already passed, so the sweep repeats: along a row, 0, 0, 4
    // becomes 0, 3, 4 and then 2, 3, 4. It ends because levels only rise and never pass the
    // highest one given.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < CLUSTER_COUNT; ++i) {
            const int r = i / CLUSTER_SIDE_COUNT, c = i % CLUSTER_SIDE_COUNT;
            const int neighbours[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto &n : neighbours) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= CLUSTER_SIDE_COUNT || n[1] >= CLUSTER_SIDE_COUNT)
                    continue;
                const int other = levels[n[0] * CLUSTER_SIDE_COUNT + n[1]];
                // A level-0 cluster is read as level 1 without tile shapes: its
                // neighbours must not be finer than level 1.
                if (Effective(other) > Effective(levels[i]) + 1 || (levels[i] == 0 && other >= 2)) {
                    levels[i] = std::max(1, Effective(other) - 1);
                    changed = true;
                }
            }
        }
    }
}

void Stitch_Levels(Terrain &t)
{
    for (int i = 0; i < CLUSTER_COUNT; ++i) {
        Cluster &c = t.clusters[i];
        if (c.level == 0)
            continue;
        const int r = i / CLUSTER_SIDE_COUNT, col = i % CLUSTER_SIDE_COUNT;
        const int side = Side(c.level), cells = side - 1;
        // The top edge is the one towards larger z: this cluster's last row of cells meets row 0
        // of that neighbour.
        struct Edge {
            int row, column, flag;
        } edges[4] = {{r + 1, col, EDGE_TOP}, {r, col + 1, EDGE_RIGHT}, {r - 1, col, EDGE_BOTTOM}, {r, col - 1, EDGE_LEFT}};
        // Flags from all four edges are gathered before a shape is chosen, because a corner cell
        // can be split by two neighbours.
        std::vector<int> split(side * side, 0);
        for (const Edge &e : edges) {
            if (e.row < 0 || e.column < 0 || e.row >= CLUSTER_SIDE_COUNT || e.column >= CLUSTER_SIDE_COUNT)
                continue;
            Cluster &fine = t.clusters[e.row * CLUSTER_SIDE_COUNT + e.column];
            // Only a neighbour exactly one level finer is stitched, as it halves each edge once;
            // this is why levels must be balanced first.
            if (Effective(fine.level) != c.level + 1)
                continue;
            const int fs = Side(fine.level);
            // The finer cluster's samples along the shared edge: odd ones
            // become the mean of their neighbours.
            for (int k = 1; k + 1 < fs; k += 2) {
                int at, before, after;
                switch (e.flag) {
                case EDGE_TOP: at = k, before = k - 1, after = k + 1; break;                   // its row 0
                case EDGE_BOTTOM: at = (fs - 1) * fs + k, before = at - 1, after = at + 1; break;   // its last row
                case EDGE_RIGHT: at = k * fs, before = at - fs, after = at + fs; break;        // its column 0
                default: at = k * fs + fs - 1, before = at - fs, after = at + fs; break;       // its last column
                }
                // Even positions are also samples of the coarser cluster and stay unchanged, so
                // the order of edges does not matter. Between 100 and 104 the sample becomes 102.
                fine.heights[at] = static_cast<uint16_t>((fine.heights[before] + fine.heights[after]) / 2);
            }
            for (int k = 0; k < cells; ++k) {
                switch (e.flag) {
                case EDGE_TOP: split[(cells - 1) * side + k] |= EDGE_TOP; break;
                case EDGE_BOTTOM: split[k] |= EDGE_BOTTOM; break;
                case EDGE_RIGHT: split[k * side + cells - 1] |= EDGE_RIGHT; break;
                default: split[k * side] |= EDGE_LEFT; break;
                }
            }
        }
        // The shape sits in bits 11 to 14; the diagonal bit above and the normal index below are
        // kept. Split at top and right gives shape 3, stored as 0x1800.
        for (int s = 0; s < side * side; ++s)
            c.attributes[s] = static_cast<uint16_t>((c.attributes[s] & ~(0xF << SHAPE_SHIFT)) |
                                                    (Shape_Of(split[s]) << SHAPE_SHIFT));
    }
}

std::vector<uint8_t> Terrain_Bytes(const Terrain &t)
{
    std::vector<uint8_t> out;
    Put_U32(out, static_cast<uint32_t>(t.textures.size()));
    for (const std::string &name : t.textures) {
        char field[NAME_FIELD] = {};
        snprintf(field, sizeof field, "%s", name.c_str());
        out.insert(out.end(), field, field + NAME_FIELD);
    }
    Put_I32(out, 0);
    Put_I32(out, CLUSTER_SIDE_COUNT * CLUSTER_METRES);
    Put_I32(out, 0);
    Put_I32(out, CLUSTER_SIDE_COUNT * CLUSTER_METRES);
    for (int i = 0; i < CLUSTER_COUNT; ++i) {
        const Cluster &c = t.clusters[i];
        const int side = Side(c.level), increment = CLUSTER_METRES >> c.level;
        const int x0 = (i % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (i / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
        // The fields from here to the heights take HEADER_BYTES, 116. Heights and attributes must
        // each hold the side * side entries announced here.
        Put_I32(out, z0);
        Put_I32(out, x0);
        Put_I32(out, z0 + CLUSTER_METRES);
        Put_I32(out, x0 + CLUSTER_METRES);
        Put_I32(out, 1);
        Put_I32(out, 1);
        for (int k = 0; k < 4; ++k)
            Put_U32(out, 0);
        Put_I32(out, c.level);
        Put_I32(out, side * side);
        Put_I32(out, side);
        Put_I32(out, side);
        Put_U32(out, 0);
        Put_I32(out, increment);
        // Integer halving: level 2 has 4 cells a side and gives 1 / 2. Level 0 would halve 1 to 0
        // and divide by zero, so 0 is stored.
        Put_F32(out, c.level ? 1.0f / ((side - 1) / 2) : 0.0f);
        Put_U32(out, c.flipMaskA);
        Put_U32(out, c.flipMaskB);
        for (int8_t rot : c.rotation)
            out.push_back(static_cast<uint8_t>(rot));
        Put_F32(out, 1.0f / increment);
        Put_F64(out, x0 + CLUSTER_METRES / 2.0);
        Put_F64(out, 0.0);
        Put_F64(out, z0 + CLUSTER_METRES / 2.0);
        Put_F64(out, 0.0);
        for (uint16_t h : c.heights)
            Put_U16(out, h);
        for (uint16_t a : c.attributes)
            Put_U16(out, a);
    }
    for (const Cluster &c : t.clusters)
        for (uint32_t m : c.materials)
            Put_U32(out, m);
    // The count covers the normals given, but the table always takes 256 entries, 3072 bytes,
    // padded with zeros.
    Put_U32(out, static_cast<uint32_t>(std::min<size_t>(t.normals.size(), NORMALS)));
    for (int i = 0; i < NORMALS; ++i)
        for (int k = 0; k < 3; ++k)
            Put_F32(out, i < static_cast<int>(t.normals.size()) ? t.normals[i][k] : 0.0f);
    return out;
}

bool Write_Plain(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; buffered bytes may fail
    // only at this point.
    return fclose(f) == 0 && ok;
}

bool Write_Gzip(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why)
{
    // Checked before opening, so an existing file is left alone. With materials, all clusters at
    // level 1 take 16384 * 168 = 2,752,512 bytes; at level 2, 16384 * 232 = 3,801,088, which is
    // refused.
    if (bytes.size() > DECOMPRESSED_CAP) {
        why = "the terrain is " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(DECOMPRESSED_CAP) + " the compressed form may expand to";
        return false;
    }
    gzFile f = gzopen(path.c_str(), "wb9");
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    const bool ok = bytes.empty() ||
                    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
    // gzclose writes out the last compressed data, so its result counts too, and it runs even when
    // gzwrite failed.
    if (gzclose(f) != Z_OK || !ok) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace terrain_file
