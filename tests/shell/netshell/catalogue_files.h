// Files the lobby's catalogue reads, made by hand in a temporary folder that
// is the current directory while the fixture lives: world files with a
// mission block (checksum, display name, briefing name, lobby type flags),
// briefings, and the gear master list.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/netshell/game_catalogue.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/master_lists.h"

inline void Put_U32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// A world file: checksum, a word, the section length, `pad` bytes of the
// section, then the mission block (name, briefing, 65 bytes, flags) and a
// closing word.
inline std::string World_File(uint32_t crc, const std::string &name, const std::string &briefing, uint32_t flags,
                              uint32_t pad = 20)
{
    std::string out;
    Put_U32(out, crc);
    Put_U32(out, 0);
    Put_U32(out, pad);
    out.append(pad - 4, 'x');
    out += name;
    out.push_back('\0');
    out += briefing;
    out.push_back('\0');
    out.append(65, '\0');
    Put_U32(out, flags);
    Put_U32(out, 0);
    return out;
}

inline std::string Gear_List(const std::vector<uint32_t> &values)
{
    std::vector<Bytes> gears;
    for (uint32_t v : values) {
        Bytes record = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24), 0x55, 0x66};
        gears.push_back(record);
    }
    const Bytes skipped = {1, 2, 3};
    const Bytes list = Master_List_Envelope(Gear_Master_List({skipped, skipped}, gears));
    return std::string(list.begin(), list.end());
}

// The catalogue's folder as the current directory, restored at the end.
class Catalogue_Folder {
public:
    Catalogue_Folder()
    {
        char here[4096];
        Old = getcwd(here, sizeof here) ? here : ".";
        Dir.write("mission/.keep", "");
    }
    ~Catalogue_Folder()
    {
        if (chdir(Old.c_str()) != 0)
            return;
    }
    // Enters the folder (after the files are written).
    bool Enter() { return chdir(Dir.path().c_str()) == 0; }
    Temp_Dir Dir;

private:
    std::string Old;
};
