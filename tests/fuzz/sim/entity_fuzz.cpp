// The unit definition's readers: the tokenised record of the master lists
// and binary worlds (read within its size), the text definition file, the
// gear variant of the hand-over block and the unit's save record.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "tests/fuzz/sim/sim_workspace.h"

namespace {

// Units list their weapons while they live; each case has a list of its
// own, which its unit leaves empty.
struct Weapon_List {
    Object_List list;
    Weapon_List() { Global_Full_Weapon_List = &list; }
    ~Weapon_List() { Global_Full_Weapon_List = nullptr; }
};

Entity_Class *New_Unit()
{
    Entity_Class *unit = new Entity_Class(false);
    unit->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
    return unit;
}

std::vector<Fuzz_Bytes> Record_Seeds()
{
    Sim_Workspace();
    return Sim_Entity_Records();
}

void Read_Record(const Fuzz_Bytes &input)
{
    Weapon_List weapons;
    // A copy of exactly the input's size: a read past it is seen.
    std::vector<char> record(input.begin(), input.end());
    Entity_Class *unit = New_Unit();
    unit->Load(record.data(), static_cast<int>(record.size()), Sim_Weapon_Buffers());
    unit->Release();
}

MT7_FUZZ_TARGET(entity_record, Record_Seeds, Read_Record);

std::vector<Fuzz_Bytes> Text_Seeds()
{
    Sim_Workspace();
    std::vector<Fuzz_Bytes> seeds;
    for (const char *name : {"fence", "flag", "house", "lift", "pine", "spawn"})
        seeds.push_back(Sim_Data_File(std::string("objects/") + name));
    return seeds;
}

void Read_Text(const Fuzz_Bytes &input)
{
    Weapon_List weapons;
    const std::string path = Sim_Workspace() + "/case.def";
    if (!Fuzz_Write_File(path, input))
        return;
    Entity_Class *unit = new Entity_Class(const_cast<char *>(path.c_str()), false);
    unit->Release();
}

MT7_FUZZ_TARGET(entity_text, Text_Seeds, Read_Text);

// Gear variants and save records as the units of our definitions write
// them: `write` fills a block from a unit and answers its size.
template <class Write>
std::vector<Fuzz_Bytes> Written_By_Units(Write write)
{
    Weapon_List weapons;
    std::vector<Fuzz_Bytes> seeds;
    for (Fuzz_Bytes &record : Record_Seeds()) {
        Entity_Class *unit = New_Unit();
        unit->Load(reinterpret_cast<char *>(record.data()), static_cast<int>(record.size()), Sim_Weapon_Buffers());
        std::vector<uint8_t> block(8192);
        const int size = write(unit, block.data());
        if (size > 0)
            seeds.push_back(Fuzz_Bytes(block.begin(), block.begin() + size));
        unit->Release();
    }
    return seeds;
}

std::vector<Fuzz_Bytes> Variant_Seeds()
{
    return Written_By_Units([](Entity_Class *unit, uint8_t *block) {
        dt_GearVariant variant;
        memset(&variant, 0, sizeof variant);
        unit->Save(&variant);
        memcpy(block, &variant, sizeof variant);
        return static_cast<int>(sizeof variant);
    });
}

void Read_Variant(const Fuzz_Bytes &input)
{
    Weapon_List weapons;
    dt_GearVariant variant;
    memset(&variant, 0, sizeof variant);
    memcpy(&variant, input.data(), std::min(input.size(), sizeof variant));
    Entity_Class *unit = New_Unit();
    unit->Load(&variant, Sim_Weapon_Buffers());
    unit->Release();
}

MT7_FUZZ_TARGET(gear_variant, Variant_Seeds, Read_Variant);

std::vector<Fuzz_Bytes> Save_Seeds()
{
    return Written_By_Units([](Entity_Class *unit, uint8_t *block) {
        dt_GearVariant variant;
        memset(&variant, 0, sizeof variant);
        return unit->SaveGame(&variant, reinterpret_cast<char *>(block));
    });
}

void Read_Save(const Fuzz_Bytes &input)
{
    Weapon_List weapons;
    std::vector<char> record(input.begin(), input.end());
    dt_GearVariant variant;
    memset(&variant, 0, sizeof variant);
    Entity_Class *unit = New_Unit();
    unit->LoadGame(record.data(), static_cast<int>(record.size()), Sim_Weapon_Buffers(), &variant);
    unit->Release();
}

MT7_FUZZ_TARGET(save_record, Save_Seeds, Read_Save);

} // namespace
