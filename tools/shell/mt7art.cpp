// mt7art: paints the front end's pictures and makes its sounds.
//
//   mt7art ARCHIVEDIR SOUNDDIR [PICTUREDIR]
//
// Besides the menus' plates and backdrops it paints the pilots' portraits
// (face1.bmp ... face8.bmp) and the missions' briefing stills, and
// packs the pictures other tools of ours made into PICTUREDIR (binary
// pixmaps, NAME.ppm: the chassis rendered from their models).
// Writes ARCHIVEDIR/rim565.zfs and rim555.zfs (every picture as a 16-bit
// image record, for either screen format) and alp.zfs (the logo's alpha
// mask), and SOUNDDIR/accept.wav, menuloop.wav, brfloop.wav, shelhum3.wav and
// chaterr.wav (16-bit mono PCM). The layouts name a picture "NAME.bmp"; the
// archives hold it as "NAME.rim". Everything is painted here from shapes and
// gradients, then read back through the game's archive reader, image-record
// parser and WAV check.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_imagemap.h"
#include "common/core/ovu_soundformat.h"
#include "common/core/projectfile.h"
#include "common/core/zfs_writer.h"
#include "tools/lib/wav_writer.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The colour a picture leaves transparent: the backdrop shows through.
const Rgb KEY_COLOUR{255, 0, 255};

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t)};
}

Rgb Scale(Rgb c, double f)
{
    return {std::clamp(int(c.r * f), 0, 255), std::clamp(int(c.g * f), 0, 255), std::clamp(int(c.b * f), 0, 255)};
}

struct Picture {
    std::string name;  // without extension
    int width, height;
    std::function<Rgb(int x, int y)> paint;
    std::vector<uint8_t> alpha;  // width * height, or empty
};

// A bevelled plate: a vertical gradient inside a light top-left and dark
// bottom-right edge (swapped when pressed), with a thin outer rim.
std::function<Rgb(int, int)> Plate(int w, int h, Rgb top, Rgb bottom, Rgb rim, bool pressed)
{
    return [=](int x, int y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return rim;
        bool light = x == 1 || y == 1;
        bool dark = x == w - 2 || y == h - 2;
        if (pressed)
            std::swap(light, dark);
        Rgb base = Mix(top, bottom, double(y) / (h - 1));
        if (light)
            return Scale(base, 1.5);
        if (dark)
            return Scale(base, 0.5);
        return base;
    };
}

// A full-screen background: a gradient from `sky` to `ground` with a horizon
// glow behind a line of hills, faint diagonal hatching and a frame line near
// the edges.
std::function<Rgb(int, int)> Backdrop(Rgb sky, Rgb ground, Rgb glow)
{
    return [=](int x, int y) {
        double t = y / 479.0;
        Rgb c = Mix(sky, ground, t);
        double horizon = std::exp(-std::pow((y - 300) / 40.0, 2));
        c = Mix(c, glow, horizon * 0.6);
        double hills = 312 + 18 * std::sin(x / 41.0) + 9 * std::sin(x / 13.0 + 1.7) - 30 * std::exp(-std::pow((x - 470) / 60.0, 2));
        if (y > hills)
            c = Mix(Scale(ground, 0.45), Scale(ground, 0.8), (y - hills) / 160.0);
        if (((x + y) / 6) % 8 == 0)
            c = Scale(c, 1.12);
        if ((x == 12 || x == 627 || y == 12 || y == 467) && x >= 12 && x <= 627 && y >= 12 && y <= 467)
            c = Mix(c, glow, 0.5);
        return c;
    };
}

// A triangle pointing up or down on a plate.
std::function<Rgb(int, int)> Arrow(int w, int h, bool up)
{
    auto plate = Plate(w, h, {70, 78, 88}, {40, 44, 52}, {16, 18, 22}, false);
    return [=](int x, int y) {
        int row = up ? y - 3 : h - 4 - y;
        int half = row;
        if (row >= 0 && row < h - 6 && std::abs(x - w / 2) <= half)
            return Rgb{230, 200, 120};
        return plate(x, y);
    };
}

std::vector<Picture> Pictures()
{
    std::vector<Picture> p;
    p.push_back({"bg_main", 640, 480, Backdrop({18, 26, 44}, {52, 44, 36}, {200, 140, 60}), {}});
    p.push_back({"bg_single", 640, 480, Backdrop({20, 40, 30}, {50, 48, 32}, {170, 190, 90}), {}});
    p.push_back({"bg_game", 640, 480, Backdrop({34, 34, 38}, {60, 52, 44}, {150, 150, 160}), {}});
    p.push_back({"bg_ia", 640, 480, Backdrop({44, 18, 18}, {56, 40, 30}, {230, 110, 50}), {}});
    p.push_back({"bg_pilot", 640, 480, Backdrop({16, 38, 44}, {40, 50, 52}, {90, 190, 200}), {}});
    p.push_back({"loadscrn", 640, 480,
                 [](int x, int y) {
                     Rgb c = Mix({8, 12, 20}, {26, 30, 40}, y / 479.0);
                     if (x % 32 == 0 || y % 32 == 0)
                         c = Mix(c, {60, 90, 120}, 0.5);
                     return c;
                 },
                 {}});
    // Plates are drawn near the sizes the screens stretch them to, so that
    // their two-pixel bevel stays a few pixels wide on the screen: a small
    // plate stretched to a wide row or a large panel spread its bevel over
    // the text and the controls at its edges.
    p.push_back({"btn_up", 160, 40, Plate(160, 40, {86, 92, 104}, {44, 48, 58}, {12, 14, 18}, false), {}});
    p.push_back({"btn_over", 160, 40, Plate(160, 40, {120, 110, 84}, {66, 58, 40}, {200, 150, 60}, false), {}});
    p.push_back({"btn_down", 160, 40, Plate(160, 40, {40, 44, 52}, {74, 80, 92}, {200, 150, 60}, true), {}});
    p.push_back({"panel", 256, 256, Plate(256, 256, {36, 42, 54}, {22, 26, 34}, {110, 120, 140}, false), {}});
    p.push_back({"field", 64, 32, Plate(64, 32, {12, 14, 20}, {20, 24, 32}, {70, 78, 92}, true), {}});
    // A pop-up list's frame, drawn at about the size the lists take, so that
    // stretching leaves its rim a pixel or two wide: a small plate stretched
    // to a list of nine rows laid a rim six pixels deep over the first and
    // last names.
    p.push_back({"listframe", 256, 200, Plate(256, 200, {12, 14, 20}, {20, 24, 32}, {70, 78, 92}, true), {}});
    // A list's ground: one shade of the field's inside, without its rim. A
    // list lays its rows from its very corner, so a selected row's
    // highlight would cover any rim the list's picture had; and one shade
    // leaves every row that is not highlighted looking alike.
    p.push_back({"listbg", 16, 16, [](int, int) { return Rgb{16, 19, 26}; }, {}});
    p.push_back({"picture", 256, 192, Plate(256, 192, {50, 60, 72}, {30, 34, 40}, {110, 120, 140}, false), {}});
    p.push_back({"sw_off", 512, 64, Plate(512, 64, {56, 60, 68}, {34, 36, 42}, {12, 14, 18}, false), {}});
    p.push_back({"sw_on", 512, 64, Plate(512, 64, {150, 120, 60}, {96, 70, 30}, {230, 180, 80}, true), {}});
    p.push_back({"track", 64, 8, Plate(64, 8, {16, 18, 22}, {30, 34, 40}, {70, 78, 92}, true), {}});
    p.push_back({"thumb", 12, 18, Plate(12, 18, {210, 170, 90}, {140, 100, 40}, {30, 24, 12}, false), {}});
    p.push_back({"arrow_up", 32, 14, Arrow(32, 14, true), {}});
    p.push_back({"arrow_dn", 32, 14, Arrow(32, 14, false), {}});
    p.push_back({"item_sel", 64, 20, [](int, int y) { return Mix(Rgb{90, 70, 30}, Rgb{60, 46, 20}, y / 19.0); }, {}});
    // The blank slots of the bottom bar: the places of the row where a
    // screen has no button. No label and no action belongs there (they are
    // plain static windows, shown behind the buttons), so they draw nothing:
    // the whole picture is the key colour and the backdrop shows through. A
    // plate of their own, however dark, read as a button without a label
    // that did nothing when clicked.
    p.push_back({"blank", 160, 40, [](int, int) { return KEY_COLOUR; }, {}});
    p.push_back({"pilot_empty", 64, 64,
                 [](int x, int y) {
                     double head = std::hypot(x - 32, y - 22);
                     double body = std::hypot((x - 32) * 0.7, y - 64);
                     if (head < 11 || body < 26)
                         return Rgb{70, 80, 92};
                     return Mix(Rgb{24, 28, 34}, Rgb{40, 46, 54}, y / 63.0);
                 },
                 {}});
    // The lobby's windows: a small plate with a rivet in each corner, tiled.
    p.push_back({"lobbytile", 32, 32,
                 [](int x, int y) {
                     Rgb c = Mix(Rgb{34, 40, 50}, Rgb{26, 30, 38}, y / 31.0);
                     if (x == 0 || y == 0)
                         return Rgb{70, 78, 92};
                     if (std::hypot(x - 5, y - 5) < 2 || std::hypot(x - 26, y - 26) < 2)
                         return Rgb{120, 130, 146};
                     return c;
                 },
                 {}});
    // The lobby's flag icon: a light tick on the key colour.
    p.push_back({"true", 12, 12,
                 [](int x, int y) {
                     bool down = x >= 1 && x <= 4 && std::abs(y - (x + 5)) <= 1;
                     bool up = x >= 4 && x <= 10 && std::abs(y - (13 - x)) <= 1;
                     return down || up ? Rgb{120, 230, 110} : KEY_COLOUR;
                 },
                 {}});
    // The logo: three chevrons over a dark plate, with a soft-edged mask.
    Picture logo{"logo", 240, 90,
                 [](int x, int y) {
                     for (int k = 0; k < 3; ++k) {
                         int cx = 40 + k * 28;
                         int d = std::abs(y - 45);
                         int edge = cx + d / 2;
                         if (x >= edge && x < edge + 14 && d < 32)
                             return Mix(Rgb{250, 200, 90}, Rgb{190, 100, 40}, d / 32.0);
                     }
                     if (y > 30 && y < 60 && x > 140 && x < 228 && (x / 6 + y / 6) % 2 == 0)
                         return Rgb{150, 160, 176};
                     return Mix(Rgb{30, 36, 48}, Rgb{16, 18, 26}, y / 89.0);
                 },
                 {}};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 240; ++x) {
            int edge = std::min({x, y, 239 - x, 89 - y});
            logo.alpha.push_back(static_cast<uint8_t>(std::min(255, edge * 32)));
        }
    p.push_back(logo);
    return p;
}

// --- Portraits and stills ----------------------------------------------------

// A number from 0 to 1 for (x, y) and a seed: the grain of painted stills.
double Grain(int x, int y, int seed)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65536.0;
}

// A pilot's portrait, 64 by 64: head and shoulders in flight suit and
// helmet against a plain backdrop. The seed picks skin, suit, helmet and
// visor colours and whether the visor is up (the face shows) or down.
Picture Portrait(const std::string &name, int seed)
{
    static const Rgb skins[] = {{224, 182, 150}, {186, 134, 98}, {140, 96, 66}, {236, 200, 170}, {110, 76, 54}};
    static const Rgb suits[] = {{70, 84, 60}, {60, 70, 90}, {96, 80, 56}, {80, 60, 60}, {56, 64, 70}};
    static const Rgb helmets[] = {{180, 170, 140}, {140, 150, 160}, {200, 120, 50}, {110, 120, 90}, {170, 60, 50}};
    static const Rgb backs[] = {{40, 56, 72}, {56, 44, 40}, {44, 60, 50}, {60, 60, 66}};
    const Rgb skin = skins[seed % 5], suit = suits[(seed / 5) % 5], helmet = helmets[(seed * 3 + 1) % 5];
    const Rgb back = backs[seed % 4];
    const bool visorDown = seed % 3 == 2;
    return {name, 64, 64,
            [=](int x, int y) {
                const double dx = x - 32, head = std::hypot(dx / 13.0, (y - 27) / 16.0);
                const double shoulders = std::hypot(dx / 30.0, (y - 70) / 24.0);
                if (head < 1.0) {
                    // Helmet over the top and sides, the face or visor in front.
                    const bool face = y > 22 && std::abs(dx) < 9.5 && y < 41;
                    if (!face)
                        return Scale(helmet, 1.1 - 0.35 * head + 0.1 * (dx < 0));
                    if (visorDown)
                        return Mix(Rgb{30, 40, 60}, Rgb{110, 150, 190}, (41 - y) / 19.0 * (dx < 0 ? 1.0 : 0.6));
                    Rgb c = Scale(skin, 1.05 - 0.02 * std::abs(dx));
                    if ((y == 28 || y == 29) && (std::abs(dx + 4) < 2 || std::abs(dx - 4) < 2))
                        return Rgb{30, 26, 24};   // eyes
                    if (y == 36 && std::abs(dx) < 4)
                        return Scale(skin, 0.7);   // mouth
                    return c;
                }
                if (y > 40 && std::abs(dx) < 6)
                    return Scale(skin, 0.85);   // neck
                if (shoulders < 1.0) {
                    Rgb c = Scale(suit, 1.15 - 0.4 * shoulders);
                    if (std::abs(dx + 14) < 4 && y > 52 && y < 56)
                        c = Rgb{190, 160, 80};   // the shoulder badge
                    return c;
                }
                return Scale(back, 0.8 + 0.4 * (1 - y / 63.0) + 0.08 * Grain(x, y, seed));
            },
            {}};
}

// A briefing still, 300 by 184 (the briefing's video panel): a landscape
// at dusk or by day, its hills, a road or river, and gears standing on the
// skyline. Each theme is one mission's place.
struct Still_Theme {
    const char *name;
    Rgb sky, horizon, land;
    double hills, water;   // hill height (pixels) and how wide a river runs (0: a road)
    int gears, seed;
};

Picture Still(const Still_Theme &t)
{
    const int w = 300, h = 184;
    return {t.name, w, h,
            [=](int x, int y) {
                const double horizon = 104 - t.hills * (0.5 + 0.5 * std::sin(x / 37.0 + t.seed)) -
                                       0.3 * t.hills * std::sin(x / 13.0 + 2 * t.seed);
                // Gears on the skyline: dark silhouettes of legs, torso and arms.
                for (int g = 0; g < t.gears; ++g) {
                    const int gx = 60 + g * 70 + (t.seed * 17) % 30;
                    const double foot = 104 - t.hills * (0.5 + 0.5 * std::sin(gx / 37.0 + t.seed)) -
                                        0.3 * t.hills * std::sin(gx / 13.0 + 2 * t.seed) + 2;
                    const double scale = 1.0 - 0.15 * g;
                    const double lx = (x - gx) / scale, ly = (foot - y) / scale;
                    const bool legs = ly >= 0 && ly < 14 && (std::abs(lx + 4) < 2 || std::abs(lx - 4) < 2);
                    const bool torso = ly >= 13 && ly < 25 && std::abs(lx) < 8 - (ly - 13) * 0.1;
                    const bool arms = ly >= 15 && ly < 23 && std::abs(lx) >= 8 && std::abs(lx) < 11;
                    const bool head = ly >= 25 && ly < 28 && std::abs(lx) < 3;
                    if (legs || torso || arms || head)
                        return Mix(Rgb{20, 22, 26}, t.sky, 0.15 * g);
                }
                if (y < horizon) {
                    const Rgb c = Mix(t.sky, t.horizon, std::pow(y / horizon, 2.0));
                    return Scale(c, 0.97 + 0.06 * Grain(x / 4, y / 4, t.seed));
                }
                const double depth = (y - horizon) / (h - horizon);
                // A river or a road winding from the foreground to the hills.
                const double centre = w / 2 + 60 * std::sin(depth * 3 + t.seed) * (1 - depth * 0.5);
                const double half = (t.water > 0 ? t.water : 6) * (0.2 + depth * 1.8);
                if (std::abs(x - centre) < half)
                    return t.water > 0 ? Mix(t.horizon, Rgb{40, 60, 80}, depth)
                                       : Scale(Rgb{120, 110, 90}, 0.7 + 0.3 * depth);
                const Rgb ground = Scale(t.land, 0.55 + 0.55 * depth);
                return Scale(ground, 0.9 + 0.2 * Grain(x / 2, y / 2, t.seed + 1));
            },
            {}};
}

// The pilots' portraits (face1 ... face8, given out to the squad mates in
// turn) and the missions' briefing stills ("st_" and the place).
std::vector<Picture> Portraits_And_Stills()
{
    std::vector<Picture> p;
    for (int i = 1; i <= 8; ++i)
        p.push_back(Portrait("face" + std::to_string(i), i * 7 + 3));
    static const Still_Theme stills[] = {
        {"st_ridge", {60, 90, 140}, {220, 170, 120}, {70, 90, 50}, 34, 0, 2, 1},
        {"st_convoy", {90, 130, 180}, {200, 210, 210}, {120, 110, 70}, 14, 0, 3, 2},
        {"st_relay", {40, 50, 90}, {200, 110, 80}, {60, 70, 60}, 22, 10, 1, 3},
        {"st_bastn", {70, 70, 80}, {170, 150, 130}, {90, 80, 70}, 40, 0, 3, 4},
        {"st_basic", {100, 150, 200}, {210, 220, 230}, {80, 110, 60}, 10, 0, 1, 5},
        {"st_gunry", {110, 140, 170}, {230, 200, 160}, {110, 100, 60}, 18, 8, 2, 6},
        {"st_karst", {120, 150, 190}, {220, 215, 190}, {100, 110, 70}, 30, 14, 1, 7},
        {"st_ashfd", {90, 80, 90}, {210, 140, 90}, {110, 90, 60}, 12, 0, 2, 8},
    };
    for (const Still_Theme &t : stills)
        p.push_back(Still(t));
    return p;
}

// Pictures drawn by another tool of ours (the chassis, rendered from their
// models by mkpictures): every binary pixmap ("P6", 8 bits a channel) of
// `folder`, named by its file name without ".ppm". False, with a message,
// on a file that is not one.
bool Folder_Pictures(const std::string &folder, std::vector<Picture> &out)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        std::fprintf(stderr, "mt7art: no folder %s\n", folder.c_str());
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    const int kLargest = 1024;
    for (const std::string &name : names) {
        const std::string path = folder + "/" + name;
        FILE *file = std::fopen(path.c_str(), "rb");
        int width = 0, height = 0, depth = 0;
        const bool header = file && std::fscanf(file, "P6 %d %d %d", &width, &height, &depth) == 3 &&
                            std::fgetc(file) != EOF && depth == 255 && width > 0 && height > 0 &&
                            width <= kLargest && height <= kLargest;
        auto pixels = std::make_shared<std::vector<uint8_t>>(header ? size_t(width) * height * 3 : 0);
        const bool whole = header && std::fread(pixels->data(), 1, pixels->size(), file) == pixels->size();
        if (file)
            std::fclose(file);
        if (!whole) {
            std::fprintf(stderr, "mt7art: %s is not a binary pixmap of at most %d by %d\n", path.c_str(), kLargest,
                         kLargest);
            return false;
        }
        out.push_back({name.substr(0, name.size() - 4), width, height,
                       [pixels, width](int x, int y) {
                           const uint8_t *p = &(*pixels)[(size_t(y) * width + x) * 3];
                           return Rgb{p[0], p[1], p[2]};
                       },
                       {}});
    }
    return true;
}

void Put16(std::string &out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void Put32(std::string &out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

uint16_t Pack(Rgb c, bool is565)
{
    if (is565)
        return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    return uint16_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// An image record: "RIMF", version, width, height, pitch, flags, then rows of
// 16-bit little-endian pixels.
std::string RimRecord(const Picture &p, bool is565)
{
    std::string out = "RIMF";
    Put32(out, ovu_ImageMaps::RECORD_VERSION);
    Put16(out, uint16_t(p.width));
    Put16(out, uint16_t(p.height));
    Put16(out, uint16_t(p.width * 2));
    Put16(out, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            Put16(out, Pack(p.paint(x, y), is565));
    return out;
}

// An alpha record: "ALPH", version, two reserved words, one byte a pixel.
std::string AlphaRecord(const Picture &p)
{
    std::string out = "ALPH";
    Put32(out, ovu_ImageMaps::RECORD_VERSION);
    Put32(out, 0);
    Put32(out, 0);
    out.append(p.alpha.begin(), p.alpha.end());
    return out;
}

struct Sound {
    std::string name;
    double seconds;
    std::function<double(double t)> wave;  // -1 to 1
};

const int kRate = 22050;
const double kPi = 3.14159265358979323846;

std::vector<Sound> Sounds()
{
    return {
        // A short rising two-tone blip.
        {"accept", 0.12,
         [](double t) {
             double f = t < 0.05 ? 880 : 1320;
             return std::sin(2 * kPi * f * t) * std::exp(-t * 25) * 0.6;
         }},
        // A soft chord that loops cleanly over two seconds (whole cycles).
        {"menuloop", 2.0,
         [](double t) {
             return (std::sin(2 * kPi * 110 * t) + 0.6 * std::sin(2 * kPi * 165 * t) +
                     0.4 * std::sin(2 * kPi * 220 * t)) *
                    (0.12 + 0.04 * std::sin(2 * kPi * 0.5 * t));
         }},
        // The lobby's ambient hum: two close low tones beating slowly.
        {"shelhum3", 2.0,
         [](double t) { return (std::sin(2 * kPi * 55 * t) + std::sin(2 * kPi * 56 * t)) * 0.08; }},
        // A low hum with a slow pulse.
        {"brfloop", 2.0,
         [](double t) { return std::sin(2 * kPi * 60 * t) * (0.15 + 0.05 * std::sin(2 * kPi * 1.0 * t)); }},
        // The lobby chat's error line: two short falling buzzes.
        {"chaterr", 0.3,
         [](double t) {
             double f = t < 0.15 ? 440 : 330;
             double local = t < 0.15 ? t : t - 0.15;
             double square = std::sin(2 * kPi * f * t) > 0 ? 1.0 : -1.0;
             return square * std::exp(-local * 18) * 0.25;
         }},
    };
}

// Opens the archive as the game does and checks each record.
bool CheckArchive(const std::string &path, const std::vector<Picture> &pictures, bool alpha)
{
    ProjectFile archive;
    if (!archive.addPath(path.c_str(), 0))
        return false;
    for (const Picture &p : pictures) {
        if (alpha && p.alpha.empty())
            continue;
        long length = 0;
        std::string name = p.name + (alpha ? ".alp" : ".rim");
        void *data = archive.getData(name.c_str(), &length);
        if (!data)
            return false;
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        bool ok;
        if (alpha) {
            const unsigned char *mask = nullptr;
            ok = ovu_ImageMaps::ParseAlpha(bytes, (unsigned long)length, p.width, p.height, &mask);
        } else {
            ovu_RimHeader header;
            const unsigned char *pixels = nullptr;
            ok = ovu_ImageMaps::ParseRim(bytes, (unsigned long)length, &header, &pixels) &&
                 header.width == p.width && header.height == p.height;
        }
        archive.freeData(data);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s ARCHIVEDIR SOUNDDIR [PICTUREDIR]\n", argv[0]);
        return 2;
    }
    const std::string archives = argv[1], sounds = argv[2];
    std::vector<Picture> pictures = Pictures();
    const std::vector<Picture> painted = Portraits_And_Stills();
    pictures.insert(pictures.end(), painted.begin(), painted.end());
    if (argc == 4 && !Folder_Pictures(argv[3], pictures))
        return 1;
    for (const char *format : {"565", "555"}) {
        std::vector<ZfsRecord> records;
        for (const Picture &p : pictures)
            records.push_back({p.name + ".rim", RimRecord(p, format[1] == '6'), 0});
        std::string path = archives + "/rim" + format + ".zfs";
        if (!ZFS_WriteFile(path.c_str(), records) || !CheckArchive(path, pictures, false)) {
            std::fprintf(stderr, "%s: cannot write or read back %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    std::vector<ZfsRecord> masks;
    for (const Picture &p : pictures)
        if (!p.alpha.empty())
            masks.push_back({p.name + ".alp", AlphaRecord(p), 0});
    std::string alpPath = archives + "/alp.zfs";
    if (!ZFS_WriteFile(alpPath.c_str(), masks) || !CheckArchive(alpPath, pictures, true)) {
        std::fprintf(stderr, "%s: cannot write or read back %s\n", argv[0], alpPath.c_str());
        return 1;
    }
    for (const Sound &s : Sounds()) {
        std::string bytes = Wav_Write_Mono16(s.seconds, kRate, s.wave);
        std::string path = sounds + "/" + s.name + ".wav";
        if (!ovu_WavSoundFormat::IsWellFormedWav(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) ||
            !Wav_Write_File(path, bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
