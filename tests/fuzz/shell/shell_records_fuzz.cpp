// The front end's readers of outside input: the data-envelope records
// (missions, pilot records, inventories, gear variants, rule tables), the
// options and bindings files and the save games. Seeds are the items our
// tools wrote into the build's item folders and the settings of the data
// tree.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/data_transfer.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_characterinfo.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/data/mt7_gearinventory.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_options.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_sgrecords.h"
#include "shell/data/mt7_weaponinventory.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/support/test_folders.h"

namespace {

// Defined ahead of the targets because namespace-scope objects in one source file are initialised
// from top to bottom.
const std::string ITEMS = MT7_SHELL_ITEMS_DIR;
const std::string DATA = MT7_BUILD_DATA_DIR;

// The folder is relative to the item root, and the suffix picks the kind of item.
std::vector<Fuzz_Bytes> Items(const std::string &folder, const std::string &suffix)
{
    return Fuzz_Read_Files(Fuzz_List_Files(ITEMS + "/" + folder, suffix));
}

// The readers take a writable buffer of the item; a zero after it, as the
// item cache keeps one.
std::vector<char> Buffer(const Fuzz_Bytes &input)
{
    // This is a copy, so a reader that writes into its buffer leaves the input or seed untouched.
    std::vector<char> b(input.begin(), input.end());
    // The zero also means that an empty input still gives a buffer of one byte.
    b.push_back('\0');
    return b;
}

// Each call makes its own buffer and record, so nothing carries over from one read to the next.
// The size passed leaves out the added zero: a 10-byte input sits in 11 bytes but is read as 10.
// The result of Read is not examined, so refusing the input is an acceptable outcome.
template <class Record>
void Read_Record(const Fuzz_Bytes &input)
{
    std::vector<char> b = Buffer(input);
    Record record;
    record.Read(b.data(), static_cast<unsigned int>(input.size()));
}

// --- Missions and pilots ----------------------------------------------------

// A record's text form as its writer stores it.
template <class Record>
Fuzz_Bytes Text_Form(Record &record)
{
    // Write needs a stream, so the text goes through a temporary file and comes back as bytes.
    // Without a temporary file the result is empty.
    FILE *file = tmpfile();
    if (!file)
        return {};
    record.Write(file, true);
    fflush(file);
    // A stream that was just written must be repositioned before it is read, and this also returns
    // to the first byte.
    rewind(file);
    Fuzz_Bytes bytes;
    // c is an int so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = fgetc(file)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    fclose(file);
    return bytes;
}

// The items (binary), and the missions' text sources as text items.
std::vector<Fuzz_Bytes> Mission_Seeds()
{
    std::vector<Fuzz_Bytes> seeds = Items("missions", ".msn");
    for (Fuzz_Bytes &b : Items("historical", ".msn"))
        seeds.push_back(b);
    for (const std::string &p : Fuzz_List_Files(std::string(MT7_SOURCE_DIR) + "/data/missions", ".msn")) {
        const Fuzz_Bytes text = Fuzz_Read_File(p);
        Fuzz_Bytes item = {'c', 'c', 'c', 'c', 'a', '\n'};
        item.insert(item.end(), text.begin(), text.end());
        seeds.push_back(item);
    }
    return seeds;
}

// The items, and each in its text form.
std::vector<Fuzz_Bytes> Pilot_Seeds()
{
    std::vector<Fuzz_Bytes> seeds = Items("missions", ".chr");
    // The count is fixed before the loop because the loop appends to the same vector. Three items
    // give at most six seeds; testing seeds.size() instead would visit the added text forms as
    // well.
    const size_t items = seeds.size();
    for (size_t i = 0; i < items; ++i) {
        std::vector<char> b = Buffer(seeds[i]);
        mt7_CharacterInfo pilot;
        // Only a pilot that reads cleanly is written out again, so a refused item adds no text
        // form.
        if (pilot.Read(b.data(), static_cast<unsigned int>(seeds[i].size())) == mt7_CharacterInfo::OK)
            seeds.push_back(Text_Form(pilot));
    }
    return seeds;
}

// Five targets share these seeds, so each reader also starts from files meant for the others.
std::vector<Fuzz_Bytes> Inventory_Seeds()
{
    std::vector<Fuzz_Bytes> seeds = Items("missions", ".txt");
    for (const char *name : {"grinvtry.txt", "wpinvtry.txt", "wpntable.txt", "instactn.txt", "instctnf.txt"})
        seeds.push_back(Fuzz_Read_File(ITEMS + "/catalogue/" + name));
    return seeds;
}

std::vector<Fuzz_Bytes> Variant_Seeds() { return Items("catalogue", ".var"); }

std::vector<Fuzz_Bytes> Perks_Seeds() { return Items("catalogue", ".pfi"); }

// Each record type has a target of its own, so a failure points to one reader.
MT7_FUZZ_TARGET(mission_record, Mission_Seeds, Read_Record<mt7_MissionInfo>);
MT7_FUZZ_TARGET(pilot_record, Pilot_Seeds, Read_Record<mt7_CharacterInfo>);
MT7_FUZZ_TARGET(pilot_inventory, Inventory_Seeds, Read_Record<mt7_CharacterInventory>);
MT7_FUZZ_TARGET(mission_inventory, Inventory_Seeds, Read_Record<mt7_MissionInventory>);
MT7_FUZZ_TARGET(gear_inventory, Inventory_Seeds, Read_Record<mt7_GearInventory>);
MT7_FUZZ_TARGET(weapon_inventory, Inventory_Seeds, Read_Record<mt7_WeaponInventory>);
MT7_FUZZ_TARGET(weapon_record, Inventory_Seeds, Read_Record<mt7_WeaponInfo>);
MT7_FUZZ_TARGET(perks_inventory, Perks_Seeds, Read_Record<mt7_PerksFlawsInventory>);
MT7_FUZZ_TARGET(gear_variant, Variant_Seeds, Read_Record<mt7_GearInfo>);

// --- Rule tables: every table over every table item -------------------------

std::vector<Fuzz_Bytes> Table_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const std::string &p : Fuzz_List_Files(ITEMS + "/catalogue", "tbl.txt"))
        seeds.push_back(Fuzz_Read_File(p));
    // These two names do not end in "tbl.txt", so the listing above does not find them.
    for (const char *name : {"hptxtdsc.txt", "mnvrtabl.txt"})
        seeds.push_back(Fuzz_Read_File(ITEMS + "/catalogue/" + name));
    return seeds;
}

// The input does not say which table it belongs to, so every reader listed here gets it.
// Read_Record copies it anew each time, and a reader that changes its buffer cannot affect the
// next one.
void Read_Tables(const Fuzz_Bytes &input)
{
    Read_Record<mt7_MaximumSpeedTable>(input);
    Read_Record<mt7_ManeuverScoreTable>(input);
    Read_Record<mt7_ArmorRatingTable>(input);
    Read_Record<mt7_WeaponTable>(input);
    Read_Record<mt7_AmmunitionLoadTable>(input);
    Read_Record<mt7_PerksFlawsTable>(input);
    Read_Record<mt7_MultiplierTable>(input);
    Read_Record<mt7_SimpleRatingTable>(input);
    Read_Record<mt7_DescTable>(input);
    Read_Record<mt7_HardPointsDescTable>(input);
    Read_Record<mt7_HpDesc>(input);
}

MT7_FUZZ_TARGET(rule_tables, Table_Seeds, Read_Tables);

// --- Settings: options and bindings -----------------------------------------

std::vector<Fuzz_Bytes> Options_Seeds() { return Fuzz_Read_Files({DATA + "/options.cfg"}); }

void Read_Options(const Fuzz_Bytes &input)
{
    std::vector<char> b = Buffer(input);
    SimData data;
    // Zeroing comes before the defaults: a field that SetDefaults leaves alone is then zero rather
    // than stack contents, and the file is read over a known state.
    memset(&data, 0, sizeof data);
    mt7_Options::SetDefaults(&data);
    mt7_Options options;
    options.Read(b.data(), static_cast<unsigned long>(input.size()), &data);
}

MT7_FUZZ_TARGET(options_file, Options_Seeds, Read_Options);

// A fixed answer to the device query, so that reading bindings does not depend on the hardware of
// the machine. Names and hats have one entry for each of the two pads.
mt7_BindingDevices Two_Pads()
{
    mt7_BindingDevices devices;
    devices.joystickOpened = true;
    devices.deviceNames = {"Pad 0", "Pad 1"};
    devices.hatNames = {"", ""};
    return devices;
}

std::vector<Fuzz_Bytes> Bindings_Seeds()
{
    std::vector<Fuzz_Bytes> seeds = Fuzz_Read_Files({DATA + "/bindings.def", DATA + "/defaults.dft", DATA + "/bindings.tra"});
    // A binding to a joystick button, written out here so that the seeds include one whatever the
    // settings files hold. strlen keeps the closing zero out of the seed.
    const char joysticks[] = "TARGETING_HUD {\n\tBINDINGS \"Change Weapon\"\tCONTROL \"Joystick1 Button 1\"\n}\n";
    seeds.push_back(Fuzz_Bytes(joysticks, joysticks + strlen(joysticks)));
    return seeds;
}

void Read_Bindings(const Fuzz_Bytes &input)
{
    // The hook is a global, so it is set before any config is made and read.
    mt7_QueryBindingDevices = Two_Pads;
    std::vector<char> b = Buffer(input);
    // Declared before config, which keeps a pointer to it, so it is destroyed after config.
    int ui = 0;
    mt7_BindingsConfig config;
    config.m_ui = &ui;
    config.SetStrings("POV Up", "POV Down", "POV Left", "POV Right", "None", "Mouse", "Joystick", nullptr);
    // The length here includes the closing zero: a 10-byte input is passed as 11.
    config.Read(b.data(), static_cast<unsigned long>(b.size()));
    config.FlushUndo();
}

MT7_FUZZ_TARGET(bindings_file, Bindings_Seeds, Read_Bindings);

// --- Save games -------------------------------------------------------------

std::vector<Fuzz_Bytes> Save_Seeds()
{
    // Both kinds of save use this one path, so the first is read back before the second is
    // written.
    const std::string path = Fuzz_Scratch_Dir() + "/seed.sav";
    SGSave save;
    // Clearing the whole struct gives the fields not set below a fixed value, so the seed is the
    // same in each run.
    memset(&save, 0, sizeof save);
    save.saveKind = 1;
    save.missionResult = -1;
    strcpy(save.missionName, "t1basics");
    save.mateCount = 2;
    std::vector<Fuzz_Bytes> seeds;
    // A save that could not be written adds no seed.
    if (mt7_WriteSGSave(path.c_str(), save))
        seeds.push_back(Fuzz_Read_File(path));
    SGSaveInstant instant;
    memset(&instant, 0, sizeof instant);
    instant.fireTeams = 1;
    if (mt7_WriteSGSaveInstant(path.c_str(), instant))
        seeds.push_back(Fuzz_Read_File(path));
    return seeds;
}

// The save readers take a path, so the input goes through a scratch file. Both readers get the
// same file, so each also meets saves of the other kind.
void Read_Saves(const Fuzz_Bytes &input)
{
    const std::string path = Fuzz_Scratch_Dir() + "/case.sav";
    if (!Fuzz_Write_File(path, input))
        return;
    SGSave save;
    mt7_ReadSGSave(path.c_str(), &save);
    SGSaveInstant instant;
    mt7_ReadSGSaveInstant(path.c_str(), &instant);
}

MT7_FUZZ_TARGET(save_game, Save_Seeds, Read_Saves);

} // namespace
