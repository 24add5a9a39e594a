// Our data's names, as the game's lookups see them. The packed project and
// the item cache tell items apart by the first 8 characters of their names
// in capitals, per type; the catalogue's names that become item names, file
// names or 8-character fields (chassis, their model files and variant items,
// weapon codes and names) are kept unique the same way per kind, and so are
// the files of the data tree per folder and type. A new one that shares its
// first 8 characters with another of its kind would silently stand in for
// it. (Perk keywords are whole words of the rule tables' lexer, not keys.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/catalogue.h"
#include "util/syscache.h"
#include "util/sysfile.h"

namespace {

std::string Key8(const std::string &name)
{
    std::string key = name.substr(0, 8);
    for (char &c : key)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return key;
}

// Files of a folder (not below it), or folders when `folders`.
std::vector<std::string> Entries(const std::string &dir, bool folders)
{
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        struct stat st;
        if (stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) == folders)
            out.push_back(e->d_name);
    }
    closedir(d);
    return out;
}

// Records names per kind; reports each one whose first 8 characters another
// of its kind already took.
class Names {
public:
    void Add(const std::string &kind, const std::string &name)
    {
        auto taken = seen_[kind].emplace(Key8(name), name);
        if (!taken.second)
            clashes_.push_back(kind + ": \"" + name + "\" and \"" + taken.first->second + "\"");
    }
    std::string Clashes() const
    {
        std::string all;
        for (const std::string &c : clashes_)
            all += c + "\n";
        return all;
    }
    size_t Count(const std::string &kind) const
    {
        auto it = seen_.find(kind);
        return it == seen_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, std::map<std::string, std::string>> seen_;
    std::vector<std::string> clashes_;
};

TEST(DataNames, CatalogueNamesAreUniqueInTheirFirstEightCharactersPerKind)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    Names names;
    for (const Cat_Chassis &c : cat.chassis) {
        names.Add("chassis", c.name);
        names.Add("chassis file", c.file);
        for (const Cat_Variant &v : c.variants) {
            names.Add("variant of " + c.name, v.name);
            names.Add("variant item", v.item);
        }
    }
    for (const Cat_Weapon_Class &wc : cat.weapon_classes)
        for (const Cat_Weapon &w : wc.weapons) {
            names.Add("weapon code", w.code);
            names.Add("weapon", w.name);
            names.Add("weapon short name", w.short_name);
        }
    EXPECT_EQ(names.Clashes(), "");
    EXPECT_GT(names.Count("chassis"), 10u);
    EXPECT_GT(names.Count("weapon"), 10u);
}

TEST(DataNames, FrontEndItemsAreUniquePerTypeAndTheProjectReaderFindsEachOne)
{
    // The folder the build packs: items "name.typ", packs in sub-folders.
    const std::string items = MT7_SHELL_ITEMS;
    Names names;
    std::vector<std::pair<std::string, std::string>> all;   // name, type
    auto gather = [&](const std::string &dir) {
        for (const std::string &file : Entries(dir, false)) {
            size_t dot = file.rfind('.');
            ASSERT_NE(dot, std::string::npos) << file;
            names.Add("item type " + Key8(file.substr(dot + 1)), file.substr(0, dot));
            all.emplace_back(file.substr(0, dot), file.substr(dot + 1));
        }
    };
    gather(items);
    for (const std::string &pack : Entries(items, true))
        gather(items + "/" + pack);
    EXPECT_EQ(names.Clashes(), "");
    ASSERT_GT(all.size(), 40u);

    // Each top-level item comes back whole from the built project through
    // the game's reader, found by its name and type.
    std::string project = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
    ASSERT_EQ(FirstPrjFile(&project[0], nullptr, 'E'), 1);
    for (const std::string &file : Entries(items, false)) {
        size_t dot = file.rfind('.');
        std::string name = Key8(file.substr(0, dot)), type = Key8(file.substr(dot + 1));
        if (type.size() > 3)
            continue;   // a language variant, fetched under its base type
        unsigned int size = 0;
        char *data = static_cast<char *>(LoadPrjItem(&name[0], &type[0], &size));
        ASSERT_NE(data, nullptr) << file;
        EXPECT_EQ(std::string(data, size), Read_File(items + "/" + file)) << file;
        free(data);
    }
    LastPrjFile();
    FreeCacheGlobals();
}

TEST(DataNames, DataTreeFilesAreUniqueInTheirFirstEightCharactersPerFolderAndType)
{
    // The simulation's caches key meshes, textures and definitions the same
    // way, by folder.
    Names names;
    std::vector<std::string> folders = {""};
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string dir = std::string(MT7_BUILD_DATA_DIR) + "/" + folders[i];
        for (const std::string &sub : Entries(dir, true))
            folders.push_back(folders[i] + sub + "/");
        if (folders[i] == "fonts/")
            continue;   // the system's fonts, opened by their whole names
        for (const std::string &file : Entries(dir, false)) {
            size_t dot = file.rfind('.');
            std::string type = dot == std::string::npos ? "" : Key8(file.substr(dot + 1));
            names.Add(folders[i] + "*." + type, file.substr(0, dot));
        }
    }
    EXPECT_EQ(names.Clashes(), "");
    EXPECT_GT(names.Count("objects/*.M"), 10u);
}

// Each instant-action terrain hands the simulation a world that the data
// tree holds, under a name that fits the transfer block's world field.
TEST(DataNames, EveryInstantActionTerrainNamesAWorldOfTheDataTree)
{
    const std::string records = Read_File(std::string(MT7_SHELL_ITEMS) + "/instctnf.txt");
    const size_t kRecord = 16, kWorldField = 12;
    ASSERT_GT(records.size(), 0u);
    ASSERT_EQ(records.size() % kRecord, 0u);
    for (size_t at = 0; at < records.size(); at += kRecord) {
        const std::string world(records.c_str() + at, strnlen(records.c_str() + at, kRecord));
        EXPECT_LE(world.size(), kWorldField) << world;
        struct stat st;
        EXPECT_EQ(stat((std::string(MT7_BUILD_DATA_DIR) + "/missions/" + world).c_str(), &st), 0) << world;
    }
}

}  // namespace
