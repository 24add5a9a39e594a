// fontmet: makes the simulation's bitmap font from a TrueType font:
//   fontmet [--cell N] [--size PX] FONT.ttf OUTPUT_DIR
// writes OUTPUT_DIR/font.tga (16 by 16 cells of N pixels, 16 by default,
// white with the coverage in alpha) and OUTPUT_DIR/font.met (the placement
// of each character code 0 to 255, Latin-1), the glyphs rendered PX pixels
// high (12 by default). Both are checked by reading them back with the
// game's own readers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/font.h"
#include "models/image_files.h"
#include "models/image_write.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"

namespace {

constexpr int DEFAULT_CELL = 16;
constexpr int DEFAULT_SIZE = 12;
constexpr int MAX_CELL = 64;

int Usage()
{
    fprintf(stderr, "usage: fontmet [--cell N] [--size PX] FONT.ttf OUTPUT_DIR\n");
    return 2;
}

bool Read_Back_Image(const std::string &path, const Font_Atlas &atlas)
{
    std::vector<uint8_t> out(atlas.rgba.size());
    std::string name = path;
    return Load_TGA_File(&name[0], out.data(), atlas.size, atlas.size, atlas.size, nullptr) && out == atlas.rgba;
}

bool Read_Back_Metrics(const std::string &path, const Font_Atlas &atlas)
{
    static character_metrics_struct read[FONT_CHARACTERS];
    uint32_t count = 0;
    if (!Read_Font_Metrics(path.c_str(), read, count) || count != FONT_CHARACTERS)
        return false;
    for (unsigned code = 0; code < FONT_CHARACTERS; ++code) {
        character_metrics_struct expected;
        memcpy(&expected, &atlas.metrics[code * FONT_ATLAS_METRICS], sizeof expected);
        CFont::PreProcessMetric(&expected, code);
        if (memcmp(&expected, &read[code], sizeof expected) != 0)
            return false;
    }
    return true;
}

}   // namespace

int main(int argc, char **argv)
{
    int cell = DEFAULT_CELL, size = DEFAULT_SIZE;
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (strcmp(argv[i], "--cell") == 0)
            cell = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--size") == 0)
            size = atoi(argv[i + 1]);
        else
            return Usage();
    }
    if (argc - i != 2 || cell < 1 || cell > MAX_CELL || (cell & (cell - 1)) != 0 || size < 1 || size > cell)
        return Usage();
    Font_Atlas atlas;
    std::string error;
    if (!Render_Font_Atlas(argv[i], cell, size, atlas, error)) {
        fprintf(stderr, "fontmet: %s\n", error.c_str());
        return 1;
    }
    const std::string dir = argv[i + 1];
    const std::string image = dir + "/font.tga", metrics = dir + "/font.met";
    if (!Write_Bytes(image.c_str(), Build_TGA_Image(atlas.size, atlas.size, 4, atlas.rgba.data(), false)) ||
        !Read_Back_Image(image, atlas)) {
        fprintf(stderr, "fontmet: %s could not be written\n", image.c_str());
        return 1;
    }
    if (!Write_Bytes(metrics.c_str(), Build_Font_Metrics(atlas.metrics)) || !Read_Back_Metrics(metrics, atlas)) {
        fprintf(stderr, "fontmet: %s could not be written\n", metrics.c_str());
        return 1;
    }
    printf("%s, %s: %d x %d cells of %d pixels\n", image.c_str(), metrics.c_str(), FONT_ATLAS_GRID, FONT_ATLAS_GRID,
           cell);
    return 0;
}
