/*
 * Turns the game catalogue into unit definitions, weapon records and target names, and packs
 * finished records into the byte layout of the two master lists. Records are packed into a content
 * first and the envelope goes round it last, since the checksum needs the finished bytes.
 * Chassis_Definition does the common work for units, range gears and sealed gears, which prepare
 * its input or adjust its result afterwards. It numbers weapons by their place in weapons.cat;
 * Number_Weapons_By_Master_List replaces those numbers in a definition meant for the weapon master
 * list.
 */
#include "tools/lib/master_lists.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/weapon_definition.h"
#include "util/dp_crc32.h"

namespace {

// Lowest byte first, so 0x12345678 goes out as 78 56 34 12 whatever the byte order of the machine.
void Put(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes already in the buffer, so the caller must have made room at `at`; nothing
// is appended.
void Set(Bytes &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The perks a unit's definition carries: those its sensors read, the ECM
// and counter-ECM ratings, three bits each of the perks word.
struct Definition_Perk {
    const char *keyword;
    int shift;
};
// ECM takes bits 10 to 12 and ECCM bits 13 to 15, so a rating above 7 would spill out of its
// field.
const Definition_Perk DEFINITION_PERKS[] = {{"ECM", 10}, {"ECCM", 13}};
constexpr int DEFINITION_PERK_MAX = 7;

// Perks with other keywords are passed over. A field is cleared before its rating goes in, so a
// keyword given twice keeps the last rating instead of a mix of both. ECM 5, for example, puts 5
// << 10, or 0x1400, into the word. `error` may be null.
bool Definition_Perks(const Cat_Chassis &chassis, const Cat_Variant &variant, uint32_t *perks, std::string *error)
{
    for (const auto &perk : variant.perks)
        for (const Definition_Perk &known : DEFINITION_PERKS) {
            if (perk.first != known.keyword)
                continue;
            if (perk.second < 0 || perk.second > DEFINITION_PERK_MAX) {
                if (error)
                    *error = chassis.name + ": perk " + perk.first + " rates from 0 to 7";
                return false;
            }
            *perks = (*perks & ~(7u << known.shift)) | static_cast<uint32_t>(perk.second) << known.shift;
        }
    return true;
}

} // namespace

Bytes Master_List_Envelope(const Bytes &content)
{
    Bytes out;
    // Holds the place of the CRC, which can only be computed once the length and content behind it
    // are written.
    Put(out, 0);
    Put(out, static_cast<uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    // Over N bytes from the length field.
    uint32_t crc = dp_crc32(out.data() + 4, static_cast<int>(content.size()));
    Set(out, 0, crc);
    return out;
}

Bytes Gear_Master_List(const std::vector<Bytes> &skipped, const std::vector<Bytes> &gears)
{
    Bytes out;
    // With nothing skipped this is a lone zero and the gear count follows directly.
    Put(out, static_cast<uint32_t>(skipped.size()));
    for (const Bytes &b : skipped) {
        Put(out, static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    Put(out, static_cast<uint32_t>(gears.size()));
    for (const Bytes &g : gears) {
        Put(out, static_cast<uint32_t>(g.size()));
        out.insert(out.end(), g.begin(), g.end());
    }
    return out;
}

Bytes Weapon_Master_List(const std::vector<Bytes> &weapons)
{
    Bytes out;
    Put(out, static_cast<uint32_t>(weapons.size()));
    size_t table = out.size();
    // Room for the offsets is made first so that the records can be appended behind the table
    // while it is filled. With records of 10 and 20 bytes the count and table take 12 bytes, so
    // the offsets are 16 and 26.
    out.resize(out.size() + 4 * weapons.size());
    for (size_t i = 0; i < weapons.size(); ++i) {
        // The length field comes before the content: 4 more.
        Set(out, table + 4 * i, static_cast<uint32_t>(out.size() + 4));
        out.insert(out.end(), weapons[i].begin(), weapons[i].end());
    }
    return out;
}

namespace {

// The record of weapon `w` drawn with the geometry file `file`.
bool Weapon_Record_For(const Cat_Weapon &w, const std::string &file, Bytes *record, std::string *error)
{
    if (!Entity_Keyword_Token(w.family)) {
        *error = "weapon " + w.code + ": unknown family " + w.family;
        return false;
    }
    // On failure the message is built from what the record writer left in `error`, so `error` must
    // not be null here.
    if (!Write_Weapon_Record(Catalogue_Weapon_Definition(w, file), record, error)) {
        *error = "weapon " + w.code + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace

bool Catalogue_Weapon_Records(const Catalogue &catalogue, std::vector<Bytes> *out, std::string *error)
{
    out->clear();
    // Numbered by their place in weapons.cat, whichever class they join.
    for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order()) {
        // A weapon without a geometry takes its own code as the file name.
        const std::string file = w->geometries.empty() ? w->code : w->geometries[0].file;
        Bytes record;
        // One bad weapon ends the whole run instead of being passed over: a gap would shift the
        // later records away from their weapons' numbers. On false `out` holds the records made so
        // far.
        if (!Weapon_Record_For(*w, file, &record, error))
            return false;
        out->push_back(record);
    }
    return true;
}

bool Catalogue_Master_Weapon_Records(const Catalogue &catalogue, std::vector<Bytes> *out, std::string *error)
{
    out->clear();
    // Every weapon is checked, those without a geometry file too.
    std::vector<Bytes> numbered;
    if (!Catalogue_Weapon_Records(catalogue, &numbered, error))
        return false;
    for (const std::string &file : catalogue.geometry_files) {
        const Cat_Weapon *drawn = nullptr;
        // The `!drawn` test keeps the first match while the loops run on, so of two weapons
        // sharing a file the earlier one in weapons.cat gives the record.
        for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order())
            for (const Cat_Geometry &g : w->geometries)
                if (!drawn && g.file == file)
                    drawn = w;
        Bytes record;
        // The null test comes first, so a file without a weapon never reaches Weapon_Record_For,
        // and a message that function wrote is not replaced below.
        if (!drawn || !Weapon_Record_For(*drawn, file, &record, error)) {
            if (!drawn)
                *error = "geometry file " + file + " belongs to no weapon";
            return false;
        }
        out->push_back(record);
    }
    return true;
}

bool Catalogue_Weapon_Texts(const Catalogue &catalogue, std::vector<std::pair<std::string, std::string>> *out,
                            std::string *error)
{
    out->clear();
    for (const Cat_Weapon_Class &c : catalogue.weapon_classes)
        for (const Cat_Weapon &w : c.weapons)
            for (const Cat_Geometry &g : w.geometries) {
                const Weapon_Definition d = Catalogue_Weapon_Definition(w, g.file);
                // The record is made only to have the definition checked, and its bytes are
                // dropped. The text goes out once per geometry, so a weapon with three of them
                // gives three entries.
                Bytes unused;
                if (!Write_Weapon_Record(d, &unused, error)) {
                    *error = "weapon " + w.code + ": " + *error;
                    return false;
                }
                out->push_back({g.file, Write_Weapon_Text(d)});
            }
    return true;
}

int Catalogue_Weapon_Number(const Catalogue &catalogue, const std::string &code)
{
    // The -1 for an unknown code is what Chassis_Definition tests for when it refuses a mount.
    const Cat_Weapon *w = catalogue.Find_Weapon(code);
    return w ? w->number : -1;
}

bool Number_Weapons_By_Master_List(const Catalogue &catalogue, Entity_Definition *d, std::string *error)
{
    // `file_index` counts from 1 and buffers from 0, so index 3 becomes buffer 2. Slots change as
    // they are reached: on false, those before the failing one already carry their new numbers.
    for (Entity_Definition::Weapon &slot : d->weapons) {
        int number = -1;
        for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order())
            for (const Cat_Geometry &g : w->geometries)
                if (number < 0 && g.file == slot.file)
                    number = g.file_index - 1;
        if (number < 0) {
            *error = "weapon file " + slot.file + " is not in the weapon master list";
            return false;
        }
        slot.buffer_index = number;
    }
    return true;
}

bool Chassis_Definition(const Catalogue &catalogue, const Cat_Chassis &chassis, Entity_Definition *out,
                        std::string *error)
{
    // Built in a local and copied to `out` at the very end, so a failure leaves the caller's
    // definition as it was.
    Entity_Definition d;
    d.lods = {chassis.file + ".m", Cat_Cockpit_Model(chassis.file) + ".m"};
    d.has_detection = true;
    for (int i = 0; i < 6; ++i)
        d.detection[i] = chassis.detection[i];
    d.has_stats = true;
    const Cat_Stats *stats = &chassis.stats;
    const Cat_Variant *variant = chassis.variants.empty() ? nullptr : &chassis.variants[0];
    d.sensors = stats->sensors;
    d.fire_control = stats->fire_control;
    d.armor = stats->armor;
    d.size = stats->size;
    d.maneuver = stats->maneuver;
    d.movement1 = stats->move1;
    d.movement2 = stats->move2;
    // Derived, not read from the catalogue: armor 12 gives damages 120.
    d.damages = stats->armor * 10;
    d.targeting_id = Catalogue_Target_Id(catalogue, chassis.file);
    // A walking chassis plays the gears' animations, fitted to its model by
    // animfit under its own file name.
    if (chassis.movement == "walker")
        d.animations = chassis.file + ".ecy";
    // A chassis without variants still gets a definition, with no weapons or perks filled in.
    // Variants after the first are not looked at.
    if (variant) {
        for (const Cat_Mount &m : variant->weapons) {
            const Cat_Weapon *w = catalogue.Find_Weapon(m.code);
            int number = Catalogue_Weapon_Number(catalogue, m.code);
            if (!w || number < 0 || !Entity_Keyword_Token(w->family) || !Entity_Keyword_Token(m.hard_point)) {
                if (error)
                    *error = chassis.name + ": weapon " + m.code + " on " + m.hard_point + " is not one the game knows";
                return false;
            }
            std::string file = w->geometries.empty() ? w->code : w->geometries[0].file;
            d.weapons.push_back({m.hard_point, w->family, file, number});
        }
        d.active_weapon = 1;
        if (!Definition_Perks(chassis, *variant, &d.perks, error))
            return false;
    }
    *out = d;
    return true;
}

bool Unit_Definition(const Catalogue &catalogue, const Cat_Chassis &unit, Entity_Definition *out,
                     std::string *error)
{
    if (!Chassis_Definition(catalogue, unit, out, error))
        return false;
    // Must come after Chassis_Definition, which replaces the whole of `out`. It also gives
    // animations to a unit whose movement is not "walker" but which has an animation source.
    if (!Cat_Animation_Source(unit, true).empty())
        out->animations = unit.file + ".ecy";
    return true;
}

bool Range_Gear_Definition(const Catalogue &catalogue, const Cat_Weapon &weapon, Entity_Definition *out,
                           std::string *error)
{
    if (catalogue.chassis.empty() || weapon.geometries.empty() || weapon.geometries[0].hard_points.empty()) {
        *error = "weapon " + weapon.code + ": no chassis or no hard point to try it on";
        return false;
    }
    // Works on a copy, so the catalogue keeps its own variants. The copy keeps the chassis's
    // `file`, and with it the model and target id; replacing the variant list also drops the first
    // variant's perks.
    Cat_Chassis chassis = catalogue.chassis[0];
    Cat_Variant alone;
    alone.name = chassis.name + " " + weapon.code;
    alone.weapons.push_back({weapon.geometries[0].hard_points[0], weapon.code, weapon.rounds});
    chassis.variants.assign(1, alone);
    return Chassis_Definition(catalogue, chassis, out, error);
}

bool Sealed_Gear_Definition(const Catalogue &catalogue, const Cat_Chassis &chassis, Entity_Definition *out,
                            std::string *error)
{
    if (chassis.movement != "walker") {
        *error = chassis.name + ": only a walking chassis is sealed for space";
        return false;
    }
    if (!Chassis_Definition(catalogue, chassis, out, error))
        return false;
    // The game reads the vacuum bit from the second perk word.
    constexpr uint32_t SEALED_FOR_VACUUM = 1u << 14;
    // Set after the definition is made, since Chassis_Definition would overwrite it, and OR-ed in
    // so that the other bits of the word stay.
    out->flaws |= SEALED_FOR_VACUUM;
    return true;
}

std::string Sealed_Gear_File(const Cat_Chassis &chassis)
{
    return "v" + chassis.file;
}

std::string Range_Gear_File(const Cat_Weapon &weapon)
{
    std::string file = "r" + weapon.code;
    // std::tolower takes only unsigned char values or EOF, hence the cast for a char that may be
    // negative.
    for (char &c : file)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return file;
}

namespace {

// The game keeps the texts of numbers 0 to 2047.
constexpr int TARGET_ID_LIMIT = 2048;

int Catalogue_Target_Id_Count(const Catalogue &catalogue)
{
    return static_cast<int>(catalogue.chassis.size() + catalogue.units.size());
}

} // namespace

int Catalogue_Target_Id(const Catalogue &catalogue, const std::string &file)
{
    // The count runs on from one list into the next: with 20 chassis, the third unit gets 1000 +
    // 20 + 2 = 1022. A new chassis therefore moves the numbers of those after it, and definitions
    // and targetid.txt have to be made from the same catalogue. If two entries share a file, the
    // first one's number is returned.
    int n = CATALOGUE_TARGET_ID_BASE;
    for (const std::vector<Cat_Chassis> *list : {&catalogue.chassis, &catalogue.units})
        for (const Cat_Chassis &c : *list) {
            if (c.file == file)
                return n;
            ++n;
        }
    return -1;
}

bool Catalogue_Target_Id_Text(const Catalogue &catalogue, const std::string &source, std::string *out,
                              std::string *error)
{
    // `end` is one past the last number. 1048 names give an `end` of 2048 and still fit; one more
    // would need number 2048 itself.
    const int first = CATALOGUE_TARGET_ID_BASE, end = first + Catalogue_Target_Id_Count(catalogue);
    if (end > TARGET_ID_LIMIT) {
        *error = "target ids: the catalogue's " + std::to_string(end - first) + " names run past " +
                 std::to_string(TARGET_ID_LIMIT - 1);
        return false;
    }
    // The game reads a line that starts with a number as that number's text.
    std::istringstream lines(source);
    std::string line;
    for (int at = 1; std::getline(lines, line); ++at) {
        const char *s = line.c_str();
        char *after = nullptr;
        // strtol skips leading blanks and stops at the first character that is no digit, so
        // "1005:Gate" and "  1005" both count as 1005. A line of plain words leaves `after` at `s`
        // and passes.
        const long n = std::strtol(s, &after, 10);
        if (after != s && n >= first && n < end) {
            *error = "target ids: line " + std::to_string(at) + " takes " + std::to_string(n) +
                     ", a number of the catalogue's (" + std::to_string(first) + " to " + std::to_string(end - 1) +
                     ")";
            return false;
        }
    }
    std::string text = source;
    // Closes an unfinished last line, so a blank line separates the source from the heading either
    // way. The heading starts with a letter, so it is not taken for an entry.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "\nThe catalogue's chassis and units, as mkmaster numbers them.\n";
    for (const std::vector<Cat_Chassis> *list : {&catalogue.chassis, &catalogue.units})
        for (const Cat_Chassis &c : *list)
            text += std::to_string(Catalogue_Target_Id(catalogue, c.file)) + ":" + c.name + "\n";
    *out = text;
    return true;
}
