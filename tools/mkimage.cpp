// mkimage: makes a texture image from a plain-text pixmap ("P3"):
//   mkimage INPUT.ppm OUTPUT.tga [rle]    24-bit Targa, raw or run-length
//   mkimage INPUT.ppm OUTPUT.tga alpha    32-bit Targa whose alpha is each
//                                         pixel's brightness (sprites drawn
//                                         on black: smoke, dust, sparks)
//   mkimage INPUT.ppm OUTPUT.bmp          24-bit bitmap
// The result is checked by reading it back with the game's reader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/crt_helpers.h"
#include "models/image_files.h"
#include "models/image_write.h"
#include "util/byte_writer.h"

namespace {

bool Read_Back(char *path, bool targa, const std::vector<uint8_t> &expected, int width, int height)
{
    std::vector<uint8_t> out(expected.size());
    const bool loaded = targa ? Load_TGA_File(path, out.data(), width, width, height, nullptr)
                              : Load_BMP_File(path, out.data(), width, width, height, nullptr);
    return loaded && out == expected;
}

// Alpha from brightness: the brightest channel is the coverage, and the
// colour is brought back to full strength under it, so that the sprite
// blended by its alpha shows the hue of the drawing without its black, and
// added by its alpha gives the drawing's own colours.
std::vector<uint8_t> With_Brightness_Alpha(const std::vector<uint8_t> &rgb)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(rgb.size() / 3 * 4);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int alpha = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
        for (int c = 0; c < 3; ++c)
            rgba.push_back(static_cast<uint8_t>(alpha ? rgb[i + c] * 255 / alpha : 0));
        rgba.push_back(static_cast<uint8_t>(alpha));
    }
    return rgba;
}

} // namespace

int main(int argc, char **argv)
{
    const char *option = argc == 4 ? argv[3] : "";
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(option, "rle") != 0 && std::strcmp(option, "alpha") != 0)) {
        fprintf(stderr, "usage: mkimage INPUT.ppm OUTPUT.tga|OUTPUT.bmp [rle|alpha]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    int width, height;
    std::vector<uint8_t> pixels;
    if (!in || !Parse_Text_Pixmap(text.str(), width, height, pixels)) {
        fprintf(stderr, "mkimage: %s is not a plain-text pixmap\n", argv[1]);
        return 1;
    }
    const size_t n = std::strlen(argv[2]);
    const bool targa = n > 4 && stricmp(argv[2] + n - 4, ".tga") == 0;
    const bool bitmap = n > 4 && stricmp(argv[2] + n - 4, ".bmp") == 0;
    if (!targa && !bitmap) {
        fprintf(stderr, "mkimage: %s: the output must end in .tga or .bmp\n", argv[2]);
        return 2;
    }
    const bool alpha = std::strcmp(option, "alpha") == 0;
    if (alpha && !targa) {
        fprintf(stderr, "mkimage: %s: only a Targa carries alpha\n", argv[2]);
        return 2;
    }
    if (alpha)
        pixels = With_Brightness_Alpha(pixels);
    const std::vector<uint8_t> bytes = targa ? Build_TGA_Image(width, height, alpha ? 4 : 3, pixels.data(),
                                                               std::strcmp(option, "rle") == 0)
                                             : Build_BMP_Image(width, height, pixels.data());
    if (!Write_Bytes(argv[2], bytes) || !Read_Back(argv[2], targa, pixels, width, height)) {
        fprintf(stderr, "mkimage: %s could not be written\n", argv[2]);
        return 1;
    }
    printf("%s: %d x %d\n", argv[2], width, height);
    return 0;
}
