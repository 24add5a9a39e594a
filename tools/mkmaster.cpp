// mkmaster CATALOGUE_DIR OUT_DIR [TARGET_IDS]: writes the simulation's master lists
// (OUT_DIR/mstrgear.bin, OUT_DIR/mstrwpns.bin), each chassis's unit
// definition text and each weapon geometry's weapon definition text
// (OUT_DIR/objects/<file>) from the game catalogue, and the definition
// text of each unit of units.cat (mounts, soldiers, chicken walkers,
// turrets: units the gear master list does not hold), the weapons
// range's gears (OUT_DIR/objects/r<weapon code>: one per weapon) and the
// space worlds' gears (OUT_DIR/objects/v<file>: each walking chassis
// sealed for vacuum). With TARGET_IDS (the head-up display's words and the
// scenery's names) it writes OUT_DIR/objects/targetid.txt: those lines and
// the name of each chassis and unit under the number its definition gives.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/master_lists.h"

namespace {

bool Write(const std::string &path, const void *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        fprintf(stderr, "mkmaster: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(data, 1, size, file) == size;
    ok = fclose(file) == 0 && ok;
    if (!ok)
        fprintf(stderr, "mkmaster: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: mkmaster CATALOGUE_DIR OUT_DIR [TARGET_IDS]\n");
        return 2;
    }
    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(argv[1], &catalogue, &error)) {
        fprintf(stderr, "mkmaster: %s\n", error.c_str());
        return 1;
    }
    std::string out = argv[2];
    mkdir((out + "/objects").c_str(), 0755);

    std::vector<Bytes> weapons;
    std::vector<std::pair<std::string, std::string>> weaponTexts;
    if (!Catalogue_Master_Weapon_Records(catalogue, &weapons, &error) ||
        !Catalogue_Weapon_Texts(catalogue, &weaponTexts, &error)) {
        fprintf(stderr, "mkmaster: %s\n", error.c_str());
        return 1;
    }
    for (const auto &text : weaponTexts)
        if (!Write(out + "/objects/" + text.first, text.second.data(), text.second.size()))
            return 1;

    std::vector<Bytes> gears;
    for (const Cat_Chassis &chassis : catalogue.chassis) {
        Entity_Definition d;
        Bytes record;
        // The gear list's units take their weapons from the weapon master
        // list: numbered by it.
        if (!Chassis_Definition(catalogue, chassis, &d, &error)) {
            fprintf(stderr, "mkmaster: %s\n", error.c_str());
            return 1;
        }
        Entity_Definition listed = d;
        if (!Number_Weapons_By_Master_List(catalogue, &listed, &error) || !Write_Entity_Record(listed, &record, &error)) {
            fprintf(stderr, "mkmaster: %s\n", error.c_str());
            return 1;
        }
        gears.push_back(record);
        std::string text = Write_Entity_Text(d);
        if (!Write(out + "/objects/" + chassis.file, text.data(), text.size()))
            return 1;
    }
    for (const Cat_Chassis &unit : catalogue.units) {
        Entity_Definition d;
        if (!Unit_Definition(catalogue, unit, &d, &error)) {
            fprintf(stderr, "mkmaster: %s\n", error.c_str());
            return 1;
        }
        std::string text = Write_Entity_Text(d);
        if (!Write(out + "/objects/" + unit.file, text.data(), text.size()))
            return 1;
    }
    // The weapons range's gears: one for each weapon.
    for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order()) {
        Entity_Definition d;
        if (!Range_Gear_Definition(catalogue, *w, &d, &error)) {
            fprintf(stderr, "mkmaster: %s\n", error.c_str());
            return 1;
        }
        std::string text = Write_Entity_Text(d);
        if (!Write(out + "/objects/" + Range_Gear_File(*w), text.data(), text.size()))
            return 1;
    }
    // The space worlds' gears: each walking chassis sealed for vacuum.
    for (const Cat_Chassis &chassis : catalogue.chassis) {
        Entity_Definition d;
        if (chassis.movement != "walker")
            continue;
        if (!Sealed_Gear_Definition(catalogue, chassis, &d, &error)) {
            fprintf(stderr, "mkmaster: %s\n", error.c_str());
            return 1;
        }
        std::string text = Write_Entity_Text(d);
        if (!Write(out + "/objects/" + Sealed_Gear_File(chassis), text.data(), text.size()))
            return 1;
    }
    if (argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            fprintf(stderr, "mkmaster: cannot read %s\n", argv[3]);
            return 1;
        }
        std::ostringstream source;
        source << in.rdbuf();
        std::string ids;
        if (!Catalogue_Target_Id_Text(catalogue, source.str(), &ids, &error)) {
            fprintf(stderr, "mkmaster: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        if (!Write(out + "/objects/targetid.txt", ids.data(), ids.size()))
            return 1;
    }
    Bytes gear = Master_List_Envelope(Gear_Master_List({}, gears));
    Bytes weapon = Master_List_Envelope(Weapon_Master_List(weapons));
    if (!Write(out + "/mstrgear.bin", gear.data(), gear.size()) ||
        !Write(out + "/mstrwpns.bin", weapon.data(), weapon.size()))
        return 1;
    return 0;
}
