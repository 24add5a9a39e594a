// mpegmake: writes a small MPEG-1 video stream of intra pictures of flat
// colours, one picture per colour given, for movie tests and placeholders.
// (The game's movies are drawn by the engine: mkpictures --movies.)
//
//   mpegmake out.mpg width height rate-code RRGGBB...
//
// width and height are multiples of 16; rate-code is the sequence header's
// picture-rate code (1 to 8; 3 is 25 pictures a second).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/lib/mpeg1_writer.h"

namespace {

bool ParseColour(const char *text, mpeg1::Yuv *out)
{
    char *end = nullptr;
    const unsigned long rgb = std::strtoul(text, &end, 16);
    if (!*text || *end || rgb > 0xFFFFFF)
        return false;
    *out = mpeg1::RgbToYuv(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: mpegmake out.mpg width height rate-code RRGGBB...\n");
        return 2;
    }
    mpeg1::StreamSpec spec;
    spec.width = std::atoi(argv[2]);
    spec.height = std::atoi(argv[3]);
    spec.rate = static_cast<mpeg1::PictureRate>(std::atoi(argv[4]));
    std::vector<mpeg1::Picture> pictures;
    for (int i = 5; i < argc; ++i) {
        mpeg1::Yuv colour;
        if (!ParseColour(argv[i], &colour)) {
            std::fprintf(stderr, "mpegmake: not a colour: %s\n", argv[i]);
            return 2;
        }
        pictures.push_back(mpeg1::FlatPicture(spec, colour));
    }
    const std::vector<uint8_t> stream = mpeg1::WriteStream(spec, pictures);
    if (stream.empty()) {
        std::fprintf(stderr, "mpegmake: size or rate not accepted\n");
        return 2;
    }
    FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(stream.data(), 1, stream.size(), out) != stream.size()) {
        std::fprintf(stderr, "mpegmake: cannot write %s\n", argv[1]);
        if (out)
            std::fclose(out);
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
