// mpegmake: writes a small MPEG-1 video stream of intra pictures: flat
// colours, one picture per colour given, for movie tests and placeholders;
// or a flight along a ridge at dusk, drawn here picture by picture.
//
//   mpegmake out.mpg width height rate-code RRGGBB...
//   mpegmake --ridge out.mpg width height rate-code PICTURES
//
// width and height are multiples of 16; rate-code is the sequence header's
// picture-rate code (1 to 8; 3 is 25 pictures a second).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Colour of one macroblock of the ridge flight: a sky darkening upwards
// with a low sun, far hills and a near ridge line whose heights roll past
// (the near one faster), and the valley floor below them.
mpeg1::Yuv RidgeBlock(int column, int row, int columns, int rows, int picture)
{
    const double x = column + 0.5, y = row + 0.5;
    const double t = picture;
    const double far = rows * (0.42 + 0.10 * std::sin((x + t * 0.25) * 0.55) + 0.05 * std::sin((x + t * 0.25) * 1.7));
    const double near = rows * (0.62 + 0.12 * std::sin((x + t * 0.6) * 0.35) + 0.06 * std::cos((x + t * 0.6) * 1.3));
    auto rgb = [](int r, int g, int b) {
        return mpeg1::RgbToYuv(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    };
    if (y > near) {
        const double depth = (y - near) / rows;
        return rgb(int(58 - 30 * depth), int(70 - 30 * depth), int(40 - 20 * depth));
    }
    if (y > far)
        return rgb(70, 84, 92);
    const double sunX = columns * 0.7 - t * 0.05, sunY = rows * 0.3;
    if (std::hypot(x - sunX, (y - sunY) * 1.2) < 1.3)
        return rgb(250, 210, 130);
    const double h = y / rows;
    return rgb(int(40 + 180 * h), int(50 + 110 * h), int(90 + 40 * h));
}

bool RidgeFlight(const mpeg1::StreamSpec &spec, int count, std::vector<mpeg1::Picture> *pictures)
{
    if (count <= 0 || spec.width <= 0 || spec.height <= 0)
        return false;
    const int columns = spec.width / mpeg1::kMacroblockSize, rows = spec.height / mpeg1::kMacroblockSize;
    for (int p = 0; p < count; ++p) {
        mpeg1::Picture picture;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                picture.macroblocks.push_back(RidgeBlock(c, r, columns, rows, p));
        pictures->push_back(picture);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool ridge = argc > 1 && std::strcmp(argv[1], "--ridge") == 0;
    if (ridge) {
        ++argv;
        --argc;
    }
    if (argc < 6 || (ridge && argc != 6)) {
        std::fprintf(stderr, "usage: mpegmake out.mpg width height rate-code RRGGBB...\n"
                             "       mpegmake --ridge out.mpg width height rate-code PICTURES\n");
        return 2;
    }
    mpeg1::StreamSpec spec;
    spec.width = std::atoi(argv[2]);
    spec.height = std::atoi(argv[3]);
    spec.rate = static_cast<mpeg1::PictureRate>(std::atoi(argv[4]));
    std::vector<mpeg1::Picture> pictures;
    if (ridge && !RidgeFlight(spec, std::atoi(argv[5]), &pictures)) {
        std::fprintf(stderr, "mpegmake: not a picture count: %s\n", argv[5]);
        return 2;
    }
    for (int i = 5; !ridge && i < argc; ++i) {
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
