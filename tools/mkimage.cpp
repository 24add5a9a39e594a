// mkimage: makes a texture image from a plain-text pixmap ("P3"):
//   mkimage INPUT.ppm OUTPUT.tga [rle]    24-bit Targa, raw or run-length
//   mkimage INPUT.ppm OUTPUT.bmp          24-bit bitmap
// The result is checked by reading it back with the game's reader.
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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "rle") != 0)) {
        fprintf(stderr, "usage: mkimage INPUT.ppm OUTPUT.tga|OUTPUT.bmp [rle]\n");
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
    const std::vector<uint8_t> bytes = targa ? Build_TGA_Image(width, height, 3, pixels.data(), argc == 4)
                                             : Build_BMP_Image(width, height, pixels.data());
    if (!Write_Bytes(argv[2], bytes) || !Read_Back(argv[2], targa, pixels, width, height)) {
        fprintf(stderr, "mkimage: %s could not be written\n", argv[2]);
        return 1;
    }
    printf("%s: %d x %d\n", argv[2], width, height);
    return 0;
}
