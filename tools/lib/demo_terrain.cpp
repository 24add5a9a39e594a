#include "tools/lib/demo_terrain.h"

#include <algorithm>
#include <cmath>

namespace demo_terrain {

using namespace terrain_file;

const char *const TEXTURES[MATERIALS] = {"grass1.bmp", "rock1.bmp", "sand1.bmp", "mud1.bmp"};

double Hash(int x, int z, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise with a lattice of `cell` metres, 0 to 1.
double Noise(double x, double z, double cell, int seed, int period)
{
    const double fx = x / cell, fz = z / cell;
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const double tx = Smooth(fx - ix), tz = Smooth(fz - iz);
    const auto at = [period, seed](int i, int k) {
        if (period > 0) {
            i = (i % period + period) % period;
            k = (k % period + period) % period;
        }
        return Hash(i, k, seed);
    };
    const double a = at(ix, iz), b = at(ix + 1, iz);
    const double c = at(ix, iz + 1), d = at(ix + 1, iz + 1);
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

bool Out_Of_Bounds(int cluster)
{
    const int column = cluster % CLUSTER_SIDE_COUNT, row = cluster / CLUSTER_SIDE_COUNT;
    return row == 0 || column == 0 || row == CLUSTER_SIDE_COUNT - 1 || column == CLUSTER_SIDE_COUNT - 1;
}

int Surface_Quality(int cluster, Material m)
{
    return Out_Of_Bounds(cluster) ? OUT_OF_BOUNDS_QUALITY : m + 1;
}

void Set_Materials(terrain_file::Terrain &t)
{
    for (int i = 0; i < CLUSTER_COUNT; ++i) {
        Cluster &c = t.clusters[i];
        const double x0 = (i % CLUSTER_SIDE_COUNT) * CLUSTER_METRES, z0 = (i / CLUSTER_SIDE_COUNT) * CLUSTER_METRES;
        for (int q = 0; q < 4; ++q) {
            const Material m = Material_At(x0 + (q & 1 ? 24 : 8), z0 + (q & 2 ? 24 : 8));
            c.materials[q] = m;
            // Unturned: the textures' coarse shading runs on from one
            // quarter into the next only when both lie the same way round;
            // a turned quarter shows a hard edge in the ground's shading.
            c.rotation[q] = 0;
        }
        // The surface quality of each sample follows the material under it.
        int quality[4];
        for (int q = 0; q < 4; ++q)
            quality[q] = Surface_Quality(i, static_cast<Material>(c.materials[q]));
        const int side = Side(c.level), increment = CLUSTER_METRES >> c.level;
        for (int r = 0; r < side; ++r)
            for (int col = 0; col < side; ++col) {
                uint16_t &a = c.attributes[r * side + col];
                const int q = (col * increment >= 16 ? 1 : 0) + (r * increment >= 16 ? 2 : 0);
                a = static_cast<uint16_t>((a & ~(7 << QUALITY_SHIFT)) | (quality[q] << QUALITY_SHIFT));
            }
    }
}

terrain_file::Terrain Make_Demo_Terrain(std::vector<int> &levels)
{
    levels.assign(CLUSTER_COUNT, 0);
    // The reader makes a level-0 cluster level 1 with blank attribute words,
    // its surface quality 0: only the rim, out of bounds, may be level 0.
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        levels[i] = Out_Of_Bounds(i) ? Level_For(i) : std::max(1, Level_For(i));
    Balance_Levels(levels);
    Terrain t;
    for (const char *texture : TEXTURES)
        t.textures.push_back(texture);
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        Sample_Cluster(t, i, levels[i], Demo_Height);
    Set_Normals(t, Demo_Height);
    Set_Materials(t);
    Stitch_Levels(t);
    return t;
}

}  // namespace demo_terrain
