// Every picture panel of the front end has a picture of ours to show: the
// image archive the build made holds, under the names our data gives the
// panels, each chassis's picture (its model drawn by the engine on a hangar
// backdrop), each squad mate's portrait, each mission's briefing still and
// each save's picture in the load screen.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/core/ovu_imagemap.h"
#include "common/core/projectfile.h"
#include "tests/support/test_folders.h"
#include "tools/lib/catalogue.h"

namespace picture_panels_test {

namespace {

struct Rgb {
    int r, g, b;
};

// A picture of the archive, decoded from its 16-bit (5-6-5) record.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    const Rgb &At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The panels name a picture "NAME.ext"; the archive holds it as "NAME.rim".
bool Load(ProjectFile &archive, const std::string &picture, Picture *out)
{
    const size_t dot = picture.rfind('.');
    const std::string name = (dot == std::string::npos ? picture : picture.substr(0, dot)) + ".rim";
    long length = 0;
    void *data = archive.getData(name.c_str(), &length);
    if (!data)
        return false;
    ovu_RimHeader header;
    const unsigned char *bits = nullptr;
    const bool ok = ovu_ImageMaps::ParseRim(static_cast<const unsigned char *>(data), (unsigned long)length, &header,
                                            &bits);
    if (ok) {
        out->width = header.width;
        out->height = header.height;
        for (int y = 0; y < header.height; ++y)
            for (int x = 0; x < header.width; ++x) {
                const unsigned v = bits[y * header.pitch + 2 * x] | bits[y * header.pitch + 2 * x + 1] << 8;
                out->pixels.push_back({int(v >> 11) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3});
            }
    }
    archive.freeData(data);
    return ok;
}

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name that `pattern` (its first group) finds in the files of
// `folder` ending in `extension`.
std::set<std::string> Named(const std::string &folder, const std::string &extension, const std::regex &pattern)
{
    std::set<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension))
            continue;
        const std::string text = Read(folder + "/" + file);
        for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
            names.insert((*m)[1]);
    }
    closedir(dir);
    return names;
}

class PicturePanels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.addPath((std::string(MT7_BUILD_DATA_DIR) + "/rim565.zfs").c_str(), 0));
    }
    ProjectFile archive;
};

}  // namespace

// The chassis pictures: 200 by 150, the wall and floor of the backdrop
// shading by row only, and the model standing over a good share of the
// middle, in colours of its own.
TEST_F(PicturePanels, EachChassisPictureShowsItsModel)
{
    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) << error;
    ASSERT_FALSE(catalogue.chassis.empty());
    const int kWidth = 200, kHeight = 150, kWall = 100;   // rows above the floor
    const int kModelShare = 8;                            // percent of the wall at least
    for (const Cat_Chassis &c : catalogue.chassis) {
        SCOPED_TRACE(c.name + ": " + c.picture);
        Picture p;
        ASSERT_TRUE(Load(archive, c.picture, &p));
        ASSERT_EQ(p.width, kWidth);
        ASSERT_EQ(p.height, kHeight);
        // Against the wall's colour at the picture's left edge, row by row.
        int model = 0;
        for (int y = 0; y < kWall; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb &a = p.At(x, y), &wall = p.At(0, y);
                model += std::abs(a.r - wall.r) + std::abs(a.g - wall.g) + std::abs(a.b - wall.b) > 40;
            }
        EXPECT_GT(model * 100, kModelShare * kWidth * kWall);
        // The model is not at the edges: the picture frames it whole.
        for (int y = 0; y < kWall; ++y)
            EXPECT_LT(std::abs(p.At(kWidth - 1, y).r - p.At(0, y).r), 16) << "row " << y;
    }
}

// The pilots' portraits the squad mates' records name, the missions'
// briefing stills and the load screen's pictures of the saves: each in the
// archive, and a picture, not a flat plate.
TEST_F(PicturePanels, PortraitsAndStillsArePicturesOfOurs)
{
    // The pilot records are binary: the picture's name is one of their
    // strings.
    const std::set<std::string> portraits =
        Named(MT7_SHELL_ITEMS, ".chr", std::regex("([A-Za-z0-9_]+\\.(bmp|tga))"));
    // Every mission, the historical ones too, names the still its
    // briefing's picture panel shows.
    const std::regex still("brief_image[ \t]+\"([^\"]+)\"");
    std::set<std::string> stills;
    for (const char *folder : {"/data/missions", "/data/historical"}) {
        const std::string dir = std::string(MT7_SOURCE_DIR) + folder;
        DIR *d = opendir(dir.c_str());
        ASSERT_NE(d, nullptr) << folder;
        int missions = 0;
        while (const dirent *entry = readdir(d)) {
            const std::string file = entry->d_name;
            if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".msn") != 0)
                continue;
            ++missions;
            EXPECT_TRUE(std::regex_search(Read(dir + "/" + file), still)) << file << " names no briefing still";
        }
        closedir(d);
        EXPECT_GT(missions, 0) << folder;
        const std::set<std::string> named = Named(dir, ".msn", still);
        stills.insert(named.begin(), named.end());
    }
    ASSERT_FALSE(portraits.empty()) << "the squad mates have portraits";
    ASSERT_FALSE(stills.empty()) << "the missions have briefing stills";
    std::set<std::string> saves;
    const std::regex entry("^\"[^\"]*\" [a-z]+ \"[^\"]*\" [^ ]+ ([^ \r]+)$");
    std::istringstream list(Read(std::string(MT7_SOURCE_DIR) + "/data/saves/aboutmsn.lst"));
    for (std::string line; std::getline(list, line);) {
        std::smatch m;
        if (std::regex_match(line, m, entry))
            saves.insert(m[1]);
    }
    ASSERT_FALSE(saves.empty()) << "the saves have pictures";
    const std::set<std::string> *lists[] = {&portraits, &stills, &saves};
    for (const std::set<std::string> *names : lists)
        for (const std::string &name : *names) {
            SCOPED_TRACE(name);
            Picture p;
            ASSERT_TRUE(Load(archive, name, &p));
            std::set<int> colours;
            for (const Rgb &c : p.pixels)
                colours.insert(c.r << 16 | c.g << 8 | c.b);
            EXPECT_GT(colours.size(), 20u);
        }
}

// The title movie and the campaign's outro play over the whole screen,
// which shows a movie at twice its size, in the middle band of 640 by 360
// the entry leaves them: made at half that, each fills the band, with a dark
// band above and below, and lasts long enough to be seen.
TEST(Movies, TheWholeScreenMoviesFillTheScreensMiddleBandAndLastSeconds)
{
    for (const char *name : {"title.mpg", "bastion.mpg"}) {
        SCOPED_TRACE(name);
        const std::string movie = Read(std::string(MT7_BUILD_DATA_DIR) + "/shell/movies/" + name);
        const std::string sequence("\x00\x00\x01\xb3", 4), picture("\x00\x00\x01\x00", 4);
        const size_t header = movie.find(sequence);
        ASSERT_NE(header, std::string::npos);
        ASSERT_GE(movie.size(), header + 7);
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(movie[header + i]); };
        const int width = byte(4) << 4 | byte(5) >> 4, height = (byte(5) & 15) << 8 | byte(6);
        const int kScale = 2, kBandWidth = 640, kBandHeight = 360;
        EXPECT_EQ(width * kScale, kBandWidth);
        EXPECT_LE(height * kScale, kBandHeight);
        EXPECT_GE(height * kScale, kBandHeight - 16);   // whole macroblocks: at most a row short
        int pictures = 0;
        for (size_t at = movie.find(picture); at != std::string::npos; at = movie.find(picture, at + 4))
            ++pictures;
        const int kPicturesASecond = 25, kSeconds = 4;
        EXPECT_GE(pictures, kSeconds * kPicturesASecond);
    }
}

}  // namespace picture_panels_test
