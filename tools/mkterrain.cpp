// mkterrain: builds the demo terrain. A height map made of rolling noise,
// a ridge, a plateau and a lake basin in the middle of the map (flat ground
// around it), a material map (grass, rock on the slopes, sand by the water,
// mud in the basin), each cluster at the level of detail its roughness
// needs, stitched so neighbouring levels meet, and the terrain textures.
//
//   mkterrain TERRAIN_DIR TEXTURE_DIR [NAME]
//
// writes TERRAIN_DIR/NAME.lzm (plain) and TERRAIN_DIR/NAME.gz (gzip; NAME
// defaults to "demo", which a world file names as "demo.lzb"), and the BMP
// textures into TEXTURE_DIR. Both files are read back with the game's own
// reader before the tool succeeds.
#include "models/image_write.h"
#include "terrain/terrain.h"
#include "tools/lib/terrain_writer.h"
#include "util/byte_cursor.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace terrain_file;

constexpr double BASE_HEIGHT = 12.0;    // the flat ground around the detailed region
constexpr double WATER_LEVEL = 9.0;     // the default water level of a mission
constexpr int REGION_FIRST = 48, REGION_CLUSTERS = 32;   // clusters of the detailed square
constexpr double REGION_FROM = REGION_FIRST * CLUSTER_METRES;
constexpr double REGION_SIZE = REGION_CLUSTERS * CLUSTER_METRES;
constexpr int TEXTURE_SIDE = 64;

enum Material { GRASS, ROCK, SAND, MUD, MATERIALS };
const char *const TEXTURES[MATERIALS] = {"grass1.bmp", "rock1.bmp", "sand1.bmp", "mud1.bmp"};
const uint8_t TEXTURE_COLOURS[MATERIALS][3] = {{70, 120, 50}, {120, 115, 110}, {200, 185, 130}, {95, 75, 55}};
const uint8_t WATER_COLOUR[3] = {40, 90, 160};

double Hash(int x, int z, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise with a lattice of `cell` metres, 0 to 1.
double Noise(double x, double z, double cell, int seed)
{
    const double fx = x / cell, fz = z / cell;
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const double tx = Smooth(fx - ix), tz = Smooth(fz - iz);
    const double a = Hash(ix, iz, seed), b = Hash(ix + 1, iz, seed);
    const double c = Hash(ix, iz + 1, seed), d = Hash(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

// How much of the relief shows: 1 well inside the region, 0 at and beyond
// its edge, so the ground around it is exactly flat.
double Blend(double x, double z)
{
    const double margin = 96.0;
    const double dx = std::min(x - REGION_FROM, REGION_FROM + REGION_SIZE - x);
    const double dz = std::min(z - REGION_FROM, REGION_FROM + REGION_SIZE - z);
    const double d = std::min(dx, dz);
    if (d <= 0)
        return 0;
    return d >= margin ? 1 : Smooth(d / margin);
}

double Demo_Height(double x, double z)
{
    const double w = Blend(x, z);
    if (w <= 0)
        return BASE_HEIGHT;
    const double cx = REGION_FROM + REGION_SIZE / 2, cz = REGION_FROM + REGION_SIZE / 2;
    double h = 4.0 * Noise(x, z, 96, 1) + 1.5 * Noise(x, z, 24, 2) - 2.5;
    // A ridge running north-east across the west half.
    const double along = (x - cx + 250) * 0.7071 - (z - cz) * 0.7071;
    h += 22.0 * std::exp(-along * along / (2 * 40.0 * 40.0)) * Smooth(std::min(1.0, std::max(0.0, (cx - x) / 200)));
    // A plateau in the north-east with steep sides.
    const double px = x - (cx + 220), pz = z - (cz + 200);
    const double pr = std::sqrt(px * px + pz * pz);
    h += 15.0 * (1 - Smooth(std::min(1.0, std::max(0.0, (pr - 90) / 30))));
    // A lake basin in the south-east, its floor below the water level.
    const double lx = x - (cx + 180), lz = z - (cz - 200);
    const double lr2 = (lx * lx + lz * lz) / (130.0 * 130.0);
    if (lr2 < 1)
        h -= 9.0 * (1 - lr2) * (1 - lr2);
    return BASE_HEIGHT + w * h;
}

double Slope(double x, double z)
{
    const double gx = (Demo_Height(x + 1, z) - Demo_Height(x - 1, z)) / 2;
    const double gz = (Demo_Height(x, z + 1) - Demo_Height(x, z - 1)) / 2;
    return std::sqrt(gx * gx + gz * gz);
}

Material Material_At(double x, double z)
{
    const double h = Demo_Height(x, z);
    if (h < WATER_LEVEL - 0.5)
        return MUD;
    if (h < WATER_LEVEL + 1.0)
        return SAND;
    return Slope(x, z) > 0.45 ? ROCK : GRASS;
}

int Level_For(int index)
{
    const double x0 = (index % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (index / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
    double lo = 1e9, hi = -1e9, error = 0;
    for (int r = 0; r <= 16; ++r)
        for (int c = 0; c <= 16; ++c) {
            const double h = Demo_Height(x0 + 2 * c, z0 + 2 * r);
            lo = std::min(lo, h), hi = std::max(hi, h);
        }
    if (hi - lo < 0.005)
        return 0;
    // The coarsest level whose bilinear cells stay within 15 cm of the relief.
    for (int level = 1; level < MAX_LEVEL; ++level) {
        const int step = CLUSTER_METRES >> level;
        error = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const double x = x0 + 2 * c + 1, z = z0 + 2 * r + 1;
                const double gx = x0 + std::floor((x - x0) / step) * step, gz = z0 + std::floor((z - z0) / step) * step;
                const double tx = (x - gx) / step, tz = (z - gz) / step;
                const double a = Demo_Height(gx, gz), b = Demo_Height(gx + step, gz);
                const double c2 = Demo_Height(gx, gz + step), d = Demo_Height(gx + step, gz + step);
                const double bilinear = (a + (b - a) * tx) * (1 - tz) + (c2 + (d - c2) * tx) * tz;
                error = std::max(error, std::fabs(bilinear - Demo_Height(x, z)));
            }
        if (error < 0.15)
            return level;
    }
    return MAX_LEVEL;
}

void Set_Materials(terrain_file::Terrain &t)
{
    for (int i = 0; i < CLUSTER_COUNT; ++i) {
        Cluster &c = t.clusters[i];
        const double x0 = (i % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (i / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
        for (int q = 0; q < 4; ++q) {
            const Material m = Material_At(x0 + (q & 1 ? 24 : 8), z0 + (q & 2 ? 24 : 8));
            c.materials[q] = m;
            c.rotation[q] = static_cast<int8_t>(static_cast<int>(Hash(i, q, 7) * 4) & 3);
        }
        // The surface quality of each sample follows the material under it.
        const int side = Side(c.level), increment = CLUSTER_METRES >> c.level;
        for (int r = 0; r < side; ++r)
            for (int col = 0; col < side; ++col) {
                uint16_t &a = c.attributes[r * side + col];
                const int q = (col * increment >= 16 ? 1 : 0) + (r * increment >= 16 ? 2 : 0);
                a = static_cast<uint16_t>((a & ~(7 << QUALITY_SHIFT)) | (c.materials[q] << QUALITY_SHIFT));
            }
    }
}

bool Write_Texture(const std::string &path, const uint8_t colour[3], int seed)
{
    std::vector<uint8_t> pixels(TEXTURE_SIDE * TEXTURE_SIDE * 3);
    for (int y = 0; y < TEXTURE_SIDE; ++y)
        for (int x = 0; x < TEXTURE_SIDE; ++x) {
            const double n = 0.8 + 0.4 * (0.6 * Noise(x, y, 8, seed) + 0.4 * Hash(x, y, seed));
            for (int k = 0; k < 3; ++k)
                pixels[(y * TEXTURE_SIDE + x) * 3 + k] = static_cast<uint8_t>(std::min(255.0, colour[k] * n));
        }
    const std::vector<uint8_t> bmp = Build_BMP_Image(TEXTURE_SIDE, TEXTURE_SIDE, pixels.data());
    return Write_Plain(path, bmp);
}

// The high-resolution variant of a name: the digit before the extension made 0.
std::string HiRes(std::string name)
{
    name[name.size() - 5] = '0';
    return name;
}

bool Check_Reads(const std::vector<uint8_t> &bytes, const std::string &gz_path)
{
    Byte_Cursor in(bytes.data(), bytes.size());
    uint32_t count = 0;
    in.Read_U32(count);
    in.Skip(static_cast<size_t>(count) * NAME_FIELD);
    CZone zone(0, 0);
    if (!zone.Load(in, 0)) {
        fprintf(stderr, "mkterrain: the game's reader refuses the zone\n");
        return false;
    }
    std::vector<uint8_t> back(bytes.size() + 1);
    gzFile f = gzopen(gz_path.c_str(), "rb");
    const int n = f ? gzread(f, back.data(), static_cast<unsigned>(back.size())) : -1;
    if (f)
        gzclose(f);
    if (n != static_cast<int>(bytes.size()) || !std::equal(bytes.begin(), bytes.end(), back.begin())) {
        fprintf(stderr, "mkterrain: %s does not expand to the plain form\n", gz_path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: mkterrain TERRAIN_DIR TEXTURE_DIR [NAME]\n");
        return 2;
    }
    const std::string terrain_dir = argv[1], texture_dir = argv[2], name = argc == 4 ? argv[3] : "demo";

    std::vector<int> levels(CLUSTER_COUNT);
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        levels[i] = Level_For(i);
    Balance_Levels(levels);
    terrain_file::Terrain t;
    for (const char *texture : TEXTURES)
        t.textures.push_back(texture);
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        Sample_Cluster(t, i, levels[i], Demo_Height);
    Set_Normals(t, Demo_Height);
    Set_Materials(t);
    Stitch_Levels(t);

    const std::vector<uint8_t> bytes = Terrain_Bytes(t);
    const std::string plain = terrain_dir + "/" + name + ".lzm", gz = terrain_dir + "/" + name + ".gz";
    std::string why;
    if (!Write_Plain(plain, bytes)) {
        fprintf(stderr, "mkterrain: cannot write %s\n", plain.c_str());
        return 1;
    }
    if (!Write_Gzip(gz, bytes, why)) {
        fprintf(stderr, "mkterrain: %s\n", why.c_str());
        return 1;
    }
    for (int m = 0; m < MATERIALS; ++m) {
        if (!Write_Texture(texture_dir + "/" + TEXTURES[m], TEXTURE_COLOURS[m], m + 10) ||
            !Write_Texture(texture_dir + "/" + HiRes(TEXTURES[m]), TEXTURE_COLOURS[m], m + 20)) {
            fprintf(stderr, "mkterrain: cannot write the textures into %s\n", texture_dir.c_str());
            return 1;
        }
    }
    if (!Write_Texture(texture_dir + "/" + WATER_TEXTURE_NAME, WATER_COLOUR, 30)) {
        fprintf(stderr, "mkterrain: cannot write the water texture into %s\n", texture_dir.c_str());
        return 1;
    }
    if (!Check_Reads(bytes, gz))
        return 1;
    int per_level[MAX_LEVEL + 1] = {};
    for (int l : levels)
        ++per_level[l];
    printf("mkterrain: %s, %zu bytes; clusters by level 0-4: %d %d %d %d %d\n", plain.c_str(), bytes.size(),
           per_level[0], per_level[1], per_level[2], per_level[3], per_level[4]);
    return 0;
}
