// A folder for weapon tests to work in: the current folder and the model
// path while it lives, a fresh mesh cache, and two models of the build's
// data tree: a weapon with its firing node ("gun.m") and a walker without
// one ("hull.m", with the hard points HP1 to HP5 and GRE). One at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

class Weapon_Model_Folder {
public:
    Weapon_Model_Folder()
    {
        const std::string gun = Read("objects/wlmgm.m"), hull = Read("objects/warden.m");
        if (gun.empty() || hull.empty())
            ADD_FAILURE() << "the build's data tree has no weapon or walker model";
        Dir.write("gun.m", gun);
        Dir.write("hull.m", hull);
        char *path = nullptr, *unused = nullptr;
        Get_Path_And_Filename(path, unused);
        Base = path ? path : "";
        if (!getcwd(Cwd, sizeof Cwd) || chdir(Dir.path().c_str()) != 0)
            ADD_FAILURE() << "cannot work in " << Dir.path();
        Set_Path("");
        Mesh_Cache = new Mesh_Cache_Class;
    }
    ~Weapon_Model_Folder()
    {
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Set_Path(Base.c_str());
        EXPECT_EQ(chdir(Cwd), 0);
    }
    Weapon_Model_Folder(const Weapon_Model_Folder &) = delete;
    Weapon_Model_Folder &operator=(const Weapon_Model_Folder &) = delete;

    // A file of the build's data tree, whole; empty when it cannot be read.
    static std::string Read(const std::string &name)
    {
        std::string bytes;
        if (FILE *f = fopen((std::string(MT7_BUILD_DATA_DIR) + "/" + name).c_str(), "rb")) {
            char block[4096];
            for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
                bytes.append(block, n);
            fclose(f);
        }
        return bytes;
    }

    Temp_Dir Dir;

private:
    std::string Base;
    char Cwd[4096] = "";
};
