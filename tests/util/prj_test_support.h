// Helpers shared by the packed-project and item-cache tests: project
// contents, writing them into a folder, reading the log.
#pragma once

#include "util/prjwriter.h"
#include "util/sysfile.h"

#include "util/vesk_paths.h"

#include "host/mt7_log.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

inline std::vector<uint8_t> Bytes_Of(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Compressible but not trivial: a byte pattern with some noise.
inline std::vector<uint8_t> Pattern_Bytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>((i % 7 == 0) ? (seed >> 16) : ('a' + i % 13));
    }
    return out;
}

inline Prj_Item Make_Item(const std::string &name, const std::string &type, std::vector<uint8_t> data, int method)
{
    Prj_Item item;
    item.name = name;
    item.type = type;
    item.data = std::move(data);
    item.method = method;
    return item;
}

inline void Put_U32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t Get_U32(const std::vector<uint8_t> &bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

inline bool Write_Bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// One place a search may find the item FOO: a file (written through put),
// or, with file null, an item of the project with the given type.
struct Search_Source {
    const char *file;
    const char *type;
};

// The contents "source i" for every source from first on: files written,
// project items returned (with one unrelated item of otherType).
template <typename Put>
Prj_Contents Place_Sources(const Search_Source *sources, int count, int first, const char *otherType, Put put)
{
    Prj_Contents contents;
    contents.items.push_back(Make_Item("other", otherType, Bytes_Of("other"), PRJ_METHOD_ZLIB));
    for (int i = first; i < count; ++i) {
        std::string text = "source " + std::to_string(i);
        if (sources[i].file)
            put(sources[i].file, text);
        else
            contents.items.push_back(Make_Item("foo", sources[i].type, Bytes_Of(text), PRJ_METHOD_ZLIB));
    }
    return contents;
}

// A game of the test's own: HOME in a temporary folder (the preference
// directory beneath it), the data directory given through the game's
// variable when dataPath is set, and the working directory another
// temporary folder until the object goes.
class Game_Sandbox {
public:
    explicit Game_Sandbox(const char *game, const char *dataVariable = nullptr, const std::string &dataPath = "")
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            old_cwd_ = cwd;
        setenv("HOME", home.path().c_str(), 1);
        if (dataVariable)
            setenv(dataVariable, dataPath.c_str(), 1);
        vesk_setgamename(game);
        vesk_initpaths(game);
        if (chdir(work.path().c_str()) != 0)
            abort();
    }
    ~Game_Sandbox()
    {
        if (chdir(old_cwd_.c_str()) != 0)
            abort();
    }
    Game_Sandbox(const Game_Sandbox &) = delete;
    Game_Sandbox &operator=(const Game_Sandbox &) = delete;

    Temp_Dir home, work;

private:
    std::string old_cwd_;
};
