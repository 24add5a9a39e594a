// Writes packed projects (the ".prj" archive and its ".map" directory) that
// the packed-project reader loads: names and tags in capitals, each type's
// names sorted, packs of back-to-back items, items stored or zlib-compressed.
// Used by the packer tool and the tests; refuses what it cannot write
// correctly with a message saying why. Plain functions, no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum { PRJ_METHOD_SMALLER = -1 };   // zlib when that is smaller, else stored

struct Prj_Item {
    std::string name;   // 1 to 8 characters
    std::string type;   // 3 letters or digits, then optionally a language letter
    std::vector<uint8_t> data;
    int method = PRJ_METHOD_SMALLER;   // or PRJ_METHOD_STORED, PRJ_METHOD_ZLIB
};

struct Prj_Pack {
    std::string tag;   // 1 to 4 letters or digits
    std::vector<Prj_Item> items;
};

struct Prj_Contents {
    std::vector<Prj_Item> items;   // loose items
    std::vector<Prj_Pack> packs;   // in archive order; their items are in the directory too
};

// The two files' bytes; false with *error set when the contents break a
// rule of the format.
bool Build_Packed_Project(const Prj_Contents &contents, std::vector<uint8_t> *prj, std::vector<uint8_t> *map,
                          std::string *error);
// Writes prjPath (ending in ".prj") and the ".map" beside it.
bool Write_Packed_Project(const std::string &prjPath, const Prj_Contents &contents, std::string *error);

// A folder as project contents: each file "name.type" (or "name.typeL" for
// language L) is an item; each sub-folder is a pack whose tag is its name up
// to the first "." ("sfx" and "sfx.2" are two packs tagged SFX), holding its
// files in name order. method applies to every item.
bool Collect_Project_Folder(const std::string &folder, int method, Prj_Contents *contents, std::string *error);
