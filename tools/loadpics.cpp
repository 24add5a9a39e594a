// loadpics: draws the loading screen's two 256 by 256 pictures as
// plain-text pixmaps ("P3") for mkimage:
//   loadpics OUTPUT_DIR     writes OUTPUT_DIR/sbkloadg.ppm (the background:
//                           a dark panel with a frame and an empty gauge)
//                           and OUTPUT_DIR/sloadng2.ppm (the progress
//                           picture: the same panel with the gauge lit, a
//                           warm ramp from left to right)
// The progress picture is uncovered from the left as loading advances, so
// its left half must read as half a gauge on its own.
#include <cstdio>
#include <string>

namespace {

constexpr int SIZE = 256;
constexpr int FRAME = 6;
constexpr int GAUGE_TOP = 112, GAUGE_BOTTOM = 144, GAUGE_LEFT = 16, GAUGE_RIGHT = 240;

struct Rgb {
    int r, g, b;
};

bool In_Gauge(int x, int y)
{
    return x >= GAUGE_LEFT && x < GAUGE_RIGHT && y >= GAUGE_TOP && y < GAUGE_BOTTOM;
}

Rgb Panel(int x, int y)
{
    const bool frame = x < FRAME || y < FRAME || x >= SIZE - FRAME || y >= SIZE - FRAME;
    if (frame)
        return {90, 110, 130};
    // A faint grid, every 32 pixels.
    if (x % 32 == 0 || y % 32 == 0)
        return {28, 34, 44};
    return {16, 20, 28};
}

Rgb Background(int x, int y)
{
    if (In_Gauge(x, y))
        return {40, 44, 52};
    return Panel(x, y);
}

Rgb Progress(int x, int y)
{
    if (!In_Gauge(x, y))
        return Panel(x, y);
    const int t = (x - GAUGE_LEFT) * 255 / (GAUGE_RIGHT - GAUGE_LEFT - 1);
    // Stripes every 16 pixels show the steps.
    const int dim = (x % 16) < 2 ? 60 : 0;
    return {255 - dim, 120 + t / 2 - dim, 20};
}

bool Write(const std::string &path, Rgb (*pixel)(int, int))
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "P3\n%d %d\n255\n", SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const Rgb c = pixel(x, y);
            fprintf(f, "%d %d %d\n", c.r, c.g, c.b);
        }
    }
    return fclose(f) == 0;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: loadpics OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!Write(dir + "/sbkloadg.ppm", Background) || !Write(dir + "/sloadng2.ppm", Progress)) {
        fprintf(stderr, "loadpics: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
