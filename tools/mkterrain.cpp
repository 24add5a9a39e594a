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
#include "tools/lib/demo_terrain.h"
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
using namespace demo_terrain;

constexpr int TEXTURE_SIDE = 64;
// The texture's coarse shading, in pixels a lattice cell; it wraps at the
// texture's side, as the ground repeats the texture from cluster to cluster.
constexpr int TEXTURE_NOISE_CELL = 8;
const uint8_t TEXTURE_COLOURS[MATERIALS][3] = {{70, 120, 50}, {120, 115, 110}, {200, 185, 130}, {95, 75, 55}};
const uint8_t WATER_COLOUR[3] = {40, 90, 160};

bool Write_Texture(const std::string &path, const uint8_t colour[3], int seed)
{
    std::vector<uint8_t> pixels(TEXTURE_SIDE * TEXTURE_SIDE * 3);
    for (int y = 0; y < TEXTURE_SIDE; ++y)
        for (int x = 0; x < TEXTURE_SIDE; ++x) {
            const double coarse = Noise(x, y, TEXTURE_NOISE_CELL, seed, TEXTURE_SIDE / TEXTURE_NOISE_CELL);
            const double n = 0.8 + 0.4 * (0.6 * coarse + 0.4 * Hash(x, y, seed));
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

    std::vector<int> levels;
    const terrain_file::Terrain t = Make_Demo_Terrain(levels);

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
