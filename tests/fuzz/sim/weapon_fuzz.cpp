// The weapon definition's readers: the tokenised record (read within its
// span) and the text file, seeded with what our tools write for the
// catalogue's weapons.
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/test_folders.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/master_lists.h"

namespace {

std::vector<Fuzz_Bytes> Weapon_Record_Seeds()
{
    Sim_Workspace();
    Catalogue catalogue;
    std::string error;
    std::vector<Bytes> records;
    if (!Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error) ||
        !Catalogue_Weapon_Records(catalogue, &records, &error))
        fprintf(stderr, "fuzz: no weapon records: %s\n", error.c_str());
    return std::vector<Fuzz_Bytes>(records.begin(), records.end());
}

void Read_Weapon_Record(const Fuzz_Bytes &input)
{
    // A copy of exactly the input's size: a read past it is seen.
    std::vector<char> record(input.begin(), input.end());
    Weapon_Records_Add(record.data(), record.size());
    CWeapon *w = new CWeapon(const_cast<char *>("fuzz"), nullptr, record.empty() ? nullptr : record.data(), false);
    w->Release();
    Weapon_Records_Remove(record.data(), record.size());
}

MT7_FUZZ_TARGET(weapon_record, Weapon_Record_Seeds, Read_Weapon_Record);

std::vector<Fuzz_Bytes> Weapon_Text_Seeds()
{
    Sim_Workspace();
    std::vector<Fuzz_Bytes> seeds;
    for (const char *name : {"wlmgm", "whgm", "wvbm", "wlfmm"})
        seeds.push_back(Sim_Data_File(std::string("objects/") + name));
    return seeds;
}

void Read_Weapon_Text(const Fuzz_Bytes &input)
{
    const std::string path = Sim_Workspace() + "/case.wpn";
    if (!Fuzz_Write_File(path, input))
        return;
    CWeapon *w = new CWeapon(const_cast<char *>(path.c_str()), nullptr, nullptr, false);
    w->Release();
}

MT7_FUZZ_TARGET(weapon_text, Weapon_Text_Seeds, Read_Weapon_Text);

}   // namespace
