// mt7art: paints the front end's pictures and makes its sounds.
//
//   mt7art ARCHIVEDIR SOUNDDIR
//
// Writes ARCHIVEDIR/rim565.zfs and rim555.zfs (every picture as a 16-bit
// image record, for either screen format) and alp.zfs (the logo's alpha
// mask), and SOUNDDIR/accept.wav, menuloop.wav, brfloop.wav, shelhum3.wav and
// chaterr.wav (16-bit mono PCM). The layouts name a picture "NAME.bmp"; the
// archives hold it as "NAME.rim". Everything is painted here from shapes and
// gradients, then read back through the game's archive reader, image-record
// parser and WAV check.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/ovu_imagemap.h"
#include "common/ovu_soundformat.h"
#include "common/projectfile.h"
#include "common/zfs_writer.h"
#include "tools/lib/wav_writer.h"

namespace {

struct Rgb {
    int r, g, b;
};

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
    p.push_back({"btn_up", 64, 24, Plate(64, 24, {86, 92, 104}, {44, 48, 58}, {12, 14, 18}, false), {}});
    p.push_back({"btn_over", 64, 24, Plate(64, 24, {120, 110, 84}, {66, 58, 40}, {200, 150, 60}, false), {}});
    p.push_back({"btn_down", 64, 24, Plate(64, 24, {40, 44, 52}, {74, 80, 92}, {200, 150, 60}, true), {}});
    p.push_back({"panel", 64, 64, Plate(64, 64, {36, 42, 54}, {22, 26, 34}, {110, 120, 140}, false), {}});
    p.push_back({"field", 64, 32, Plate(64, 32, {12, 14, 20}, {20, 24, 32}, {70, 78, 92}, true), {}});
    p.push_back({"picture", 64, 48, Plate(64, 48, {50, 60, 72}, {30, 34, 40}, {110, 120, 140}, false), {}});
    p.push_back({"sw_off", 64, 24, Plate(64, 24, {56, 60, 68}, {34, 36, 42}, {12, 14, 18}, false), {}});
    p.push_back({"sw_on", 64, 24, Plate(64, 24, {150, 120, 60}, {96, 70, 30}, {230, 180, 80}, true), {}});
    p.push_back({"track", 64, 8, Plate(64, 8, {16, 18, 22}, {30, 34, 40}, {70, 78, 92}, true), {}});
    p.push_back({"thumb", 12, 18, Plate(12, 18, {210, 170, 90}, {140, 100, 40}, {30, 24, 12}, false), {}});
    p.push_back({"arrow_up", 32, 14, Arrow(32, 14, true), {}});
    p.push_back({"arrow_dn", 32, 14, Arrow(32, 14, false), {}});
    p.push_back({"item_sel", 64, 20, [](int, int y) { return Mix(Rgb{90, 70, 30}, Rgb{60, 46, 20}, y / 19.0); }, {}});
    p.push_back({"blank", 64, 24, Plate(64, 24, {30, 32, 38}, {24, 26, 30}, {12, 14, 18}, false), {}});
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
    // The lobby's flag icon: a light tick on the key colour (magenta).
    p.push_back({"true", 12, 12,
                 [](int x, int y) {
                     bool down = x >= 1 && x <= 4 && std::abs(y - (x + 5)) <= 1;
                     bool up = x >= 4 && x <= 10 && std::abs(y - (13 - x)) <= 1;
                     return down || up ? Rgb{120, 230, 110} : Rgb{255, 0, 255};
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARCHIVEDIR SOUNDDIR\n", argv[0]);
        return 2;
    }
    const std::string archives = argv[1], sounds = argv[2];
    const std::vector<Picture> pictures = Pictures();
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
