// An item source over a folder: the item "NAME" of type "TYP" is the file
// name.typ there (lower case), as the shell finds the files it saved.
#pragma once

#include <cctype>
#include <map>
#include <string>

#include "shell/data/mt7_datafile.h"
#include "tests/support/temp_dir.h"

class Folder_Items : public mt7_ItemSource {
public:
    explicit Folder_Items(std::string folder) : folder_(std::move(folder)) {}
    char *GetFileBits(char *name, char *type, long *length) override
    {
        ++fetches;
        std::string path = folder_ + "/" + Lower(name) + "." + Lower(type);
        std::string bytes = Read_File(path);
        if (bytes.empty())
            return nullptr;
        std::string &slot = held_[Lower(name) + "." + Lower(type)];
        slot = bytes;
        *length = static_cast<long>(slot.size());
        return &slot[0];
    }
    void ReleaseFileBits(char *name, char *type) override { held_.erase(Lower(name) + "." + Lower(type)); }
    int fetches = 0;

private:
    static std::string Lower(std::string s)
    {
        for (char &c : s)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::string folder_;
    std::map<std::string, std::string> held_;
};
