// The simulation's readers of whole files: the world files (text and
// binary) loaded as a mission loads them, the master lists with the gears
// the front end hands over, the spawners' record, the terrain file and the
// configuration file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/test_folders.h"
#include "tools/lib/spawner_record.h"
#include "tools/lib/terrain_writer.h"
#include "util/fileio.h"
#include "util/processor.h"

namespace {

// A world as a mission makes it, over the workspace: the data's
// configuration naming `name` (a file of missions/), undone when it goes.
struct World_Session {
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;

    explicit World_Session(const char *name)
    {
        Sim_Workspace();
        config = new CConfiguration("mt7.cfg");
        if (!config->Load())
            return;
        Global_Config = config;
        config->SetWorldFileName(name);
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld(name, &drivers, nullptr);
        World = world;
        Entity_Amount = 0;
        BinaryWorldLoaded = false;
    }
    ~World_Session()
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        Global_Config = nullptr;
        if (config)
            config->Release();
        Set_Path("");
        InitFPU();
        BinaryWorldLoaded = false;
    }
};

// Two worlds of the data tree: the demo and a training mission. A world
// takes seconds to load under the sanitizers; more seeds would spend the
// whole budget on them.
std::vector<Fuzz_Bytes> Mission_Files(const char *suffix)
{
    Sim_Workspace();
    std::vector<Fuzz_Bytes> seeds;
    for (const char *name : {"demo", "t1basics"})
        seeds.push_back(Sim_Data_File(std::string("missions/") + name + suffix));
    return seeds;
}

// The gear master list is read by its fixed name from the current folder:
// the data tree's own, or a damaged copy for one case.
const char GEAR_LIST[] = "mstrgear.bin";

bool Use_Gear_List(const Fuzz_Bytes *damaged)
{
    const std::string path = Sim_Workspace() + "/" + GEAR_LIST;
    unlink(path.c_str());
    if (damaged)
        return Fuzz_Write_File(path, *damaged);
    return symlink((std::string(MT7_BUILD_DATA_DIR) + "/" + GEAR_LIST).c_str(), path.c_str()) == 0;
}

void Load_World(const Fuzz_Bytes &input, const char *name)
{
    Use_Gear_List(nullptr);   // a case of gear_master_list may have ended early
    if (!Fuzz_Write_File(Sim_Workspace() + "/missions/" + name, input))
        return;
    World_Session session(name);
    if (session.world)
        session.world->Load_Scene();
}

std::vector<Fuzz_Bytes> Text_World_Seeds() { return Mission_Files(".wld"); }
void Load_Text_World(const Fuzz_Bytes &input) { Load_World(input, "case.wld"); }
MT7_FUZZ_TARGET(world_text, Text_World_Seeds, Load_Text_World);

std::vector<Fuzz_Bytes> Binary_World_Seeds() { return Mission_Files(".ann"); }
void Load_Binary_World(const Fuzz_Bytes &input) { Load_World(input, "case.ann"); }
MT7_FUZZ_TARGET(world_binary, Binary_World_Seeds, Load_Binary_World);

// --- The mission's message file ----------------------------------------------

// The numbered texts a world file names, read into a world as its loading
// does; the target id texts our tools write are in the same form.
std::vector<Fuzz_Bytes> User_Text_Seeds()
{
    Sim_Workspace();
    return {Sim_Data_File("objects/targetid.txt")};
}

void Load_User_Text(const Fuzz_Bytes &input)
{
    if (!Fuzz_Write_File(Sim_Workspace() + "/missions/case.txt", input))
        return;
    World_Session session("case.ann");
    if (!session.world)
        return;
    char name[] = "case.txt";
    session.world->LoadUserText(name);
    size_t total = 0;
    for (int n = -1; n <= USER_TEXT_COUNT; ++n)
        if (const char *text = session.world->LookupText(n))
            total += strlen(text);
    (void)total;
}

MT7_FUZZ_TARGET(user_text, User_Text_Seeds, Load_User_Text);

// --- Master lists and the gears handed over ---------------------------------

// Builds a gear of each of the first chassis the list holds, as the front
// end's hand-over names them, then a record naming none.
void Build_Shell_Gears(CWorld &world, dt_Gear gear)
{
    const int count = world.GetGearCount();
    for (int chassis : {1, 2, count, count + 1, 0, -1}) {
        gear.chassisIndex = chassis;
        if (Entity_Class *unit = world.LoadShellGear(&gear, false, nullptr, nullptr, nullptr))
            unit->Release();
    }
}

std::vector<Fuzz_Bytes> Gear_List_Seeds()
{
    Sim_Workspace();
    return {Sim_Data_File("mstrgear.bin")};
}

void Load_Gear_List(const Fuzz_Bytes &input)
{
    if (Use_Gear_List(&input)) {
        World_Session session("case.ann");
        if (session.world) {
            session.config->SetBinaryFile(true);
            dt_Gear gear;
            memset(&gear, 0, sizeof gear);
            if (session.world->LoadGearMasterList() && session.world->LoadWeaponMasterList())
                Build_Shell_Gears(*session.world, gear);
        }
    }
    Use_Gear_List(nullptr);
}

MT7_FUZZ_TARGET(gear_master_list, Gear_List_Seeds, Load_Gear_List);

// The hand-over's gear record (chassis index and variant) over the data's
// own master lists.
std::vector<Fuzz_Bytes> Shell_Gear_Seeds()
{
    Sim_Workspace();
    std::vector<Fuzz_Bytes> seeds;
    for (int chassis = 1; chassis <= 3; ++chassis) {
        dt_Gear gear;
        memset(&gear, 0, sizeof gear);
        gear.chassisIndex = chassis;
        gear.variant.nWeapons = 1;
        gear.variant.activeWeapon = 1;
        gear.variant.weapons[0] = {181, {}, 1, 90, 120, 164, 0};
        gear.variant.armor = 12;
        gear.variant.movement1 = 6;
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&gear);
        seeds.push_back(Fuzz_Bytes(bytes, bytes + sizeof gear));
    }
    return seeds;
}

void Load_Shell_Gear(const Fuzz_Bytes &input)
{
    Use_Gear_List(nullptr);
    dt_Gear gear;
    memset(&gear, 0, sizeof gear);
    memcpy(&gear, input.data(), std::min(input.size(), sizeof gear));
    World_Session session("case.ann");
    if (!session.world)
        return;
    session.config->SetBinaryFile(true);
    if (!session.world->LoadGearMasterList() || !session.world->LoadWeaponMasterList())
        return;
    if (Entity_Class *unit = session.world->LoadShellGear(&gear, true, nullptr, nullptr, nullptr))
        unit->Release();
}

MT7_FUZZ_TARGET(shell_gear, Shell_Gear_Seeds, Load_Shell_Gear);

// --- Spawners ---------------------------------------------------------------

std::vector<Fuzz_Bytes> Spawner_Seeds()
{
    Sim_Workspace();
    Spawner_System_Record system;
    system.active = true;
    system.max_living = 2;
    system.kinds = {{0, 80, ""}, {1, 72, ""}, {2, 75, ""}};
    Spawner_Fountain_Record north;
    north.name = "north";
    north.team = 2;
    north.position[0] = 300;
    north.load_indices = {0, 1};
    Spawner_Fountain_Record south = north;
    south.name = "south";
    south.max_living = 3;
    south.load_indices = {2};
    system.fountains = {north, south};
    return {Write_Spawner_Record(system)};
}

void Load_Spawners(const Fuzz_Bytes &input)
{
    static std::vector<Fuzz_Bytes> records = Sim_Entity_Records();
    std::vector<char *> definitions;
    std::vector<int> sizes;
    for (Fuzz_Bytes &r : records) {
        definitions.push_back(reinterpret_cast<char *>(r.data()));
        sizes.push_back(static_cast<int>(r.size()));
    }
    std::vector<char> body(input.begin(), input.end());
    Object_List weapons;
    Global_Full_Weapon_List = &weapons;
    CFountain_Manager_Class *manager = new CFountain_Manager_Class;
    manager->SetBinaryBuffers(definitions.data(), sizes.data(), static_cast<unsigned>(definitions.size()),
                              Sim_Weapon_Buffers(), 0, Sim_Weapon_Buffers());
    char *cursor = body.data();
    manager->Load(&cursor, body.data() + body.size());
    manager->Initialize_Assets();
    manager->Release();
    Global_Full_Weapon_List = nullptr;
}

MT7_FUZZ_TARGET(spawner_record, Spawner_Seeds, Load_Spawners);

// --- Terrain ----------------------------------------------------------------

std::vector<Fuzz_Bytes> Terrain_Seeds()
{
    Sim_Workspace();
    terrain_file::Terrain t;
    t.textures = {"grass", "rock"};
    const auto height = [](double x, double z) { return 20.0 + 0.01 * x + 0.02 * z; };
    for (int i = 0; i < terrain_file::CLUSTER_COUNT; ++i)
        terrain_file::Sample_Cluster(t, i, i % 97 == 0 ? 2 : 0, height);
    terrain_file::Set_Normals(t, height);
    return {terrain_file::Terrain_Bytes(t)};
}

void Load_Terrain(const Fuzz_Bytes &input)
{
    static const bool water = (Water_Initialize(), true);
    (void)water;
    const std::string path = Sim_Workspace() + "/case.lzm";
    if (!Fuzz_Write_File(path, input))
        return;
    CTerrain *saved = Terrain;
    CTerrain *terrain = new CTerrain;
    Terrain = terrain;
    terrain->Set_Name("case.lzm");
    terrain->Load();
    terrain->Release();
    Terrain = saved;
}

MT7_FUZZ_TARGET(terrain_file, Terrain_Seeds, Load_Terrain);

// --- Configuration ----------------------------------------------------------

std::vector<Fuzz_Bytes> Configuration_Seeds()
{
    Sim_Workspace();
    return {Sim_Data_File("mt7.cfg")};
}

void Load_Configuration(const Fuzz_Bytes &input)
{
    const std::string path = Sim_Workspace() + "/case.cfg";
    // Read at construction, as sim_main reads mt7.cfg, and once more.
    if (!Fuzz_Write_File(path, input))
        return;
    CConfiguration *config = new CConfiguration(path.c_str());
    if (config->IsRead())
        config->Load();
    config->Release();
}

MT7_FUZZ_TARGET(configuration_file, Configuration_Seeds, Load_Configuration);

} // namespace
