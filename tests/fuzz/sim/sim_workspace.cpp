/*
 * Prepares the folder the simulation's readers run in and makes seed inputs from the data tree and
 * the catalogue. The first call of Sim_Workspace creates the folder, changes the process's current
 * folder to it and sets up the collision hooks and mesh caches; later calls return the same path.
 * Sim_Write_Case goes through that call, while the functions that gather seeds take paths built on
 * the data and source folders and leave the current folder alone.
 */
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/test_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/entity_text.h"
#include "tools/lib/master_lists.h"
#include "util/mesh_cache.h"
#include "util/fileio.h"
#include "util/processor.h"

namespace {

// Also the start of each link's target, so it has to be an absolute path: a relative target would
// be resolved from the scratch folder.
const std::string DATA = MT7_BUILD_DATA_DIR;
// What the data tree holds that the simulation opens by relative names.
const char *const LINKED[] = {"objects", "terrains", "textures", "mt7.cfg", "simcache.ini",
                              "mstrgear.bin", "mstrwpns.bin"};
// The scenery's text definitions in the data tree's objects folder.
const char *const SCENERY[] = {"fence", "flag", "house", "lift", "pine", "spawn"};

std::string Make_Workspace()
{
    const std::string dir = Fuzz_Scratch_Dir() + "/sim";
    mkdir(dir.c_str(), 0700);
    // A real folder, not a link, so that world files written as cases stay out of the data tree.
    mkdir((dir + "/missions").c_str(), 0700);
    for (const char *name : LINKED)
        if (symlink((DATA + "/" + name).c_str(), (dir + "/" + name).c_str()) != 0)
            perror(name);
    if (chdir(dir.c_str()) != 0)
        perror(dir.c_str());
    init_rsqrt_table();
    Install_Entity_Collision_Hooks();
    Mesh_Cache = new Mesh_Cache_Class;
    // Relative to the current folder, so it reaches the data tree through the "objects" link once
    // the chdir above has worked.
    Mesh_Cache->SetCachePath("objects/");
    PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
    return dir;
}

} // namespace

const std::string &Sim_Workspace()
{
    // A static local is initialised once, so the links and caches are not made again for later
    // cases.
    static const std::string dir = Make_Workspace();
    return dir;
}

Fuzz_Bytes Sim_Data_File(const std::string &relative) { return Fuzz_Read_File(DATA + "/" + relative); }

std::vector<Fuzz_Bytes> Sim_Data_Files(const std::vector<std::string> &relative)
{
    std::vector<std::string> paths;
    for (const std::string &name : relative)
        paths.push_back(DATA + "/" + name);
    return Fuzz_Read_Files(paths);
}

// `name` must not lead through one of the linked names: "objects/x" would follow the link and be
// written into the data tree.
bool Sim_Write_Case(const Fuzz_Bytes &input, const std::string &name)
{
    const std::string &folder = Sim_Workspace();
    Set_Path("");
    return Fuzz_Write_File(folder + "/" + name, input);
}

std::vector<Fuzz_Bytes> Sim_Entity_Records()
{
    std::vector<Fuzz_Bytes> records;
    Catalogue catalogue;
    std::string error;
    if (Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) {
        for (const Cat_Chassis &chassis : catalogue.chassis) {
            Entity_Definition d;
            Fuzz_Bytes record;
            if (Chassis_Definition(catalogue, chassis, &d, &error) && Write_Entity_Record(d, &record, &error))
                records.push_back(record);
        }
    }
    for (const char *name : SCENERY) {
        const Fuzz_Bytes text = Sim_Data_File(std::string("objects/") + name);
        Entity_Definition d;
        Fuzz_Bytes record;
        if (Read_Entity_Text(std::string(text.begin(), text.end()), &d, &error) &&
            Write_Entity_Record(d, &record, &error))
            records.push_back(record);
    }
    // `error` is shared by both loops, so the text printed is the last one stored, not a list of
    // the failures.
    if (records.empty())
        fprintf(stderr, "fuzz: no unit definitions: %s\n", error.c_str());
    return records;
}

char **Sim_Weapon_Buffers()
{
    // The catalogue's first three weapon records, announced to the weapon
    // reader for as long as the program runs.
    static std::vector<Bytes> records;
    // One slot more than the three records used, so the list always ends in a null entry.
    static char *list[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!list[0]) {
        Catalogue catalogue;
        std::string error;
        if (Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error) &&
            Catalogue_Weapon_Records(catalogue, &records, &error)) {
            // Done before the pointers are taken: they point into the records' own storage, which
            // must not be resized or freed afterwards.
            records.resize(records.size() < 3 ? records.size() : 3);
            for (size_t i = 0; i < records.size(); ++i) {
                list[i] = reinterpret_cast<char *>(records[i].data());
                Weapon_Records_Add(list[i], records[i].size());
            }
        } else {
            fprintf(stderr, "fuzz: no weapon records: %s\n", error.c_str());
        }
    }
    return list;
}
