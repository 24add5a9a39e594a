// annmake [options] CATALOGUE_DIR OBJECTS_DIR WORLD.wld OUT.ann: writes the
// binary world of a text world, carrying the weapon definitions of the
// catalogue (in weapons.cat order, the master list's numbering) and the unit
// definitions the world names: a chassis's or a range gear's from the
// catalogue, any other from its text definition in OBJECTS_DIR. Options:
//   --title TEXT --text TEXT --number N   the mission description record
//   --historical                          marks the mission historical
//                                         (the front end lists it)
//   --player-script NAME                  the player's script for squads
//                                         that come from the front end
//   --state FILE --state-offsets G,S,O    a resumed mission's state block
//                                         and its script globals, squad
//                                         states and objectives offsets
//   --object-state NAME=STATE,SCRIPT      the named object's offsets in it
//   --checkpoints FILE                    the compass's checkpoints from
//                                         their text form, written as the
//                                         checkpoint block at the objectives
//                                         offset of the state block, before
//                                         the objectives
// The file is read back with the game's reader of its header and checked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "cockpit/checkpoint_block.h"
#include "tools/lib/ann_writer.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/entity_text.h"
#include "tools/lib/master_lists.h"
#include "util/dp_crc32.h"

namespace {

// The mission number's bit that the front end's list of historical
// missions looks for.
const uint32_t HISTORICAL_MISSION = 2;

int Usage()
{
    fprintf(stderr, "usage: annmake [--title T] [--text T] [--number N] [--historical] [--player-script S]\n"
                    "               [--state FILE --state-offsets G,S,O] [--object-state NAME=STATE,SCRIPT]...\n"
                    "               [--checkpoints FILE]\n"
                    "               CATALOGUE_DIR OBJECTS_DIR WORLD.wld OUT.ann\n");
    return 2;
}

bool Read_File(const std::string &path, std::string *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

uint32_t Word(const Ann_Bytes &b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The checkpoint block of the text file, put in the state block at the
// objectives offset (the objectives follow it); later offsets move with it.
bool Insert_Checkpoints(const std::string &path, Ann_Input &input)
{
    std::string text;
    if (!Read_File(path, &text)) {
        fprintf(stderr, "annmake: cannot read the checkpoints %s\n", path.c_str());
        return false;
    }
    if (input.state.empty() || input.objectives == 0 || input.objectives > input.state.size()) {
        fprintf(stderr, "annmake: checkpoints need a state block with its objectives offset\n");
        return false;
    }
    Checkpoint_Block block;
    if (!Parse_Checkpoint_Text(text, block)) {
        fprintf(stderr, "annmake: %s: malformed checkpoints\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    Write_Checkpoint_Block(block, bytes);
    const uint32_t at = input.objectives;
    input.state.insert(input.state.begin() + at, bytes.begin(), bytes.end());
    for (uint32_t *offset : {&input.script_globals, &input.squad_state})
        if (*offset > at)
            *offset += static_cast<uint32_t>(bytes.size());
    return true;
}

}   // namespace

int main(int argc, char **argv)
{
    Ann_Input input;
    std::vector<std::string> args;
    std::string statePath, checkpointsPath;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string *out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--title" && value(&v)) {
            input.title = v;
        } else if (a == "--text" && value(&v)) {
            input.text = v;
        } else if (a == "--number" && value(&v)) {
            input.number |= static_cast<uint32_t>(strtoul(v.c_str(), nullptr, 0));
        } else if (a == "--historical") {
            input.number |= HISTORICAL_MISSION;
        } else if (a == "--player-script" && value(&v)) {
            input.player_script = v;
        } else if (a == "--state" && value(&v)) {
            statePath = v;
        } else if (a == "--state-offsets" && value(&v)) {
            if (sscanf(v.c_str(), "%u,%u,%u", &input.script_globals, &input.squad_state, &input.objectives) != 3)
                return Usage();
        } else if (a == "--object-state" && value(&v)) {
            size_t eq = v.find('=');
            int state = -1, script = -1;
            if (eq == std::string::npos || sscanf(v.c_str() + eq + 1, "%d,%d", &state, &script) != 2)
                return Usage();
            input.object_states[v.substr(0, eq)] = {state, script};
        } else if (a == "--checkpoints" && value(&v)) {
            checkpointsPath = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage();
        } else {
            args.push_back(a);
        }
    }
    if (args.size() != 4)
        return Usage();
    if (!statePath.empty()) {
        std::string state;
        if (!Read_File(statePath, &state) || state.empty()) {
            fprintf(stderr, "annmake: cannot read the state block %s\n", statePath.c_str());
            return 1;
        }
        input.state.assign(state.begin(), state.end());
    }
    if (!checkpointsPath.empty() && !Insert_Checkpoints(checkpointsPath, input))
        return 1;
    if (!input.title.empty() && input.title.size() > 59) {
        fprintf(stderr, "annmake: the title keeps at most 59 characters\n");
        return 1;
    }

    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(args[0], &catalogue, &error)) {
        fprintf(stderr, "annmake: %s\n", error.c_str());
        return 1;
    }
    std::vector<Bytes> weaponRecords;
    if (!Catalogue_Weapon_Records(catalogue, &weaponRecords, &error)) {
        fprintf(stderr, "annmake: %s\n", error.c_str());
        return 1;
    }
    input.weapons.assign(weaponRecords.begin(), weaponRecords.end());
    const std::string objects = args[1];
    input.definition = [&catalogue, &objects](const std::string &name, Ann_Bytes *record, std::string *why) {
        Entity_Definition d;
        bool found = false;
        for (const Cat_Chassis &chassis : catalogue.chassis)
            if (chassis.file == name) {
                if (!Chassis_Definition(catalogue, chassis, &d, why))
                    return false;
                found = true;
                break;
            }
        for (const Cat_Chassis &unit : catalogue.units)
            if (!found && unit.file == name) {
                if (!Unit_Definition(catalogue, unit, &d, why))
                    return false;
                found = true;
            }
        // The weapons range's gears, one for each weapon.
        for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order())
            if (!found && Range_Gear_File(*w) == name) {
                if (!Range_Gear_Definition(catalogue, *w, &d, why))
                    return false;
                found = true;
            }
        // The space worlds' sealed gears, one for each walking chassis.
        for (const Cat_Chassis &chassis : catalogue.chassis)
            if (!found && chassis.movement == "walker" && Sealed_Gear_File(chassis) == name) {
                if (!Sealed_Gear_Definition(catalogue, chassis, &d, why))
                    return false;
                found = true;
            }
        if (!found) {
            // A file name of the world: no path of its own.
            std::string text;
            if (name.find('/') != std::string::npos || !Read_File(objects + "/" + name, &text)) {
                *why = "no chassis or unit of that file and no definition in " + objects;
                return false;
            }
            if (!Read_Entity_Text(text, &d, why))
                return false;
        }
        return Write_Entity_Record(d, record, why);
    };

    Ann_Bytes file;
    if (!Write_Ann_World(args[2], input, &file, &error)) {
        fprintf(stderr, "annmake: %s: %s\n", args[2].c_str(), error.c_str());
        return 1;
    }
    // The checksum and size as the game reads them.
    const uint32_t size = Word(file, 4);
    if (file.size() < 8 || size + 4 > file.size() ||
        dp_crc32(file.data() + 4, static_cast<int>(size)) != Word(file, 0)) {
        fprintf(stderr, "annmake: the file written does not check\n");
        return 1;
    }
    FILE *out = fopen(args[3].c_str(), "wb");
    bool ok = out && fwrite(file.data(), 1, file.size(), out) == file.size();
    ok = out && fclose(out) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "annmake: cannot write %s\n", args[3].c_str());
        return 1;
    }
    return 0;
}
