// catalogue: writes the front end's game data from the catalogue in
// data/catalogue: the gear, weapon and perks/flaws inventories, the rule and
// description tables and the stock gear variants, each as an item file
// ("name.typ") in the output folder, ready for prjpack. Every item goes
// through the game's own writer and is read back with the game's reader;
// stock variants are checked against the rules and their threat values
// listed (with --list).
//
//   catalogue [--list] CATALOGUE_DIR OUTPUT_FOLDER
#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <type_traits>
#include <string>
#include <vector>

#include "common/core/output.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "tools/lib/catalogue.h"
#include "util/state_keywords.h"

namespace {

// Turns the loaded catalogue into one in-memory mt7_GearConstruction and writes that out as item
// files. The stages run in a fixed order: the rule tables first, then perks, then weapons, and
// last the gear, because each stock variant is checked against everything built before it.
// Variants are written while the gear is being built; the shared tables and inventories follow
// once all stages have succeeded. Two globals are shared: the output folder, set before any stage
// runs, and the error text, which main prints when a stage returns false.
std::string g_out;
// Holds the reason for a failed run. Cat_Parse_File and Load_Catalogue are handed its address
// directly, the other checks go through fail().
std::string g_error;

// Keeps the first message and drops later ones, so the innermost check wins. In "band 1 x 5",
// to_int reports that "x" is not a whole number, and the caller's more general "band LOWEST
// HIGHEST MAXIMUM_MP" is then ignored. Returning false lets a check be written as "condition ||
// fail(...)".
bool fail(const std::string &message)
{
    if (g_error.empty())
        g_error = message;
    return false;
}

std::string lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // may hold.
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns the file's bytes, or an empty vector when it cannot be opened; a caller sees no
// difference between that and an empty file.
std::vector<char> read_whole(const std::string &path)
{
    std::vector<char> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char block[8192];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    fclose(f);
    return bytes;
}

// Writes one item with the record's own writer (binary form) and reads it
// back into `check` with the game's reader.
template <class Record, class Check>
bool write_item(const char *name, const char *type, Record &record, Check &check)
{
    // Both parts are put in lower case, so "GRINVTRY" and "TXT" give grinvtry.txt.
    const std::string path = g_out + "/" + lower(name) + "." + lower(type);
    FILE *file = fopen(path.c_str(), "w+b");
    if (!file)
        return fail(path + ": cannot be written");
    const int written = static_cast<int>(record.Write(file, false));
    // The file must be closed before read_whole opens the same path, or bytes still in the
    // stream's buffer would be missing from the check.
    fclose(file);
    if (written != 0)
        return fail(path + ": the writer failed");
    std::vector<char> bytes = read_whole(path);
    // Zero means success for Write and for Read alike. Only the reader's result code is tested
    // here; the fields of check are not compared with record.
    const int read = static_cast<int>(check.Read(bytes.data(), static_cast<unsigned int>(bytes.size())));
    if (read != 0)
        return fail(path + ": reading it back gives " + std::to_string(read));
    return true;
}

// The number is also the row in the speed and maneuver tables, so the order must stay in step with
// them. The rules accept all five systems, while build_variant takes only the first three. An
// unknown word gives -1.
int movement_system(const std::string &word)
{
    return word == "walker" ? 0 : word == "ground" ? 1 : word == "hover" ? 2 : word == "naval" ? 3
         : word == "submarine" ? 4 : -1;
}

// A word's value is its position in the list, so reordering a caller's list changes the numbers
// stored in the items. The match is case-sensitive, and -1 means the word is not there.
int keyword_index(const std::string &word, std::initializer_list<const char *> words)
{
    int i = 0;
    for (const char *w : words) {
        if (word == w)
            return i;
        ++i;
    }
    return -1;
}

// Looks the word up in the game's own keyword table, so a weapon family gets the same token number
// that table gives it; -1 if there is no match.
int entity_token(const std::string &word)
{
    const STATE_FILE_KEYWORD *entry = nullptr;
    if (Lexical_Class<STATE_FILE_TOKEN>(Entity_State_File_Keywords).Is_A_Match(word.c_str(), &entry))
        return entry->Token;
    return -1;
}

// Searches the inventory's key names one by one, which keeps the spelling in the catalogue tied to
// KeyName. Gives -1 for an unknown word.
int pf_key(const std::string &word)
{
    for (int k = 0; k < mt7_PerksFlawsInventory::KEY_COUNT; ++k)
        if (word == mt7_PerksFlawsInventory::KeyName(k))
            return k;
    return -1;
}

// Measures how many bits a perk's field has by storing all ones and counting those that come back.
// A field three bits wide returns 7, which has three bits set, so the width is 3.
int pf_width(int key)
{
    mt7_GearInfo::Perks_Flaws pf;
    mt7_GearInfo::SetPFValue(&pf, key, 0xFF);
    return __builtin_popcount(static_cast<unsigned>(mt7_GearInfo::GetPFValue(&pf, key)));
}

// Sets one bit for each named hard point: bits 0 and 3 give 1 + 8 = 9. An empty list gives 0, and
// naming a point twice changes nothing.
uint16_t hard_point_mask(const std::vector<std::string> &points)
{
    uint16_t mask = 0;
    for (const std::string &p : points)
        mask = static_cast<uint16_t>(mask | 1u << Cat_Hard_Point_Bit(p));
    return mask;
}

// ---------------------------------------------------------------------------
// Rule tables

bool to_int(const Cat_Statement &s, size_t i, int *out)
{
    // The index is checked here, so callers may ask for a word that the statement lacks and still
    // get a proper message.
    if (i >= s.words.size())
        return fail(s.where() + "a value is missing");
    char *end = nullptr;
    *out = static_cast<int>(strtol(s.words[i].c_str(), &end, 10));
    // The end pointer must have reached the terminator, so "12x" is refused instead of being read
    // as 12.
    return *end == 0 || fail(s.where() + "\"" + s.words[i] + "\" is not a whole number");
}

// Works like to_int, for values that may have a fraction.
bool to_float(const Cat_Statement &s, size_t i, float *out)
{
    if (i >= s.words.size())
        return fail(s.where() + "a value is missing");
    char *end = nullptr;
    *out = strtof(s.words[i].c_str(), &end);
    return *end == 0 || fail(s.where() + "\"" + s.words[i] + "\" is not a number");
}

// Fills the rule tables of gc from statements that start with the rule's name. Statements may come
// in any order, except that the cost entries must follow the table's order among themselves. Later
// stages read these tables, so this has to run before build_gear.
bool build_rules(mt7_GearConstruction &gc, const std::vector<Cat_Statement> &rules)
{
    // Costs are gathered first and stored after the loop, since their number and order can only be
    // judged once all statements have been seen.
    std::vector<std::pair<std::string, std::string>> costs;
    for (const Cat_Statement &s : rules) {
        const std::string &k = s.words[0];
        if (k == "maximum_speed") {
            // A wrong word count is folded into the unknown-system case by using -1, so one test
            // covers both.
            const int system = s.words.size() == 2 ? movement_system(s.words[1]) : -1;
            if (system < 0)
                return fail(s.where() + "maximum_speed SYSTEM {");
            std::vector<mt7_MaximumSpeedTable::Size_to_MP> bands;
            for (const Cat_Statement &b : s.block) {
                mt7_MaximumSpeedTable::Size_to_MP band;
                if (b.words[0] != "band" || b.words.size() != 4 || !to_int(b, 1, &band.lower_size) ||
                    !to_int(b, 2, &band.upper_size) || !to_int(b, 3, &band.maximum_mp))
                    return fail(b.where() + "band LOWEST HIGHEST MAXIMUM_MP");
                bands.push_back(band);
            }
            gc.maximumSpeedTable.SetBands(system, bands);
        } else if (k == "maneuver_score") {
            // The system must be known to be valid before the numbers are parsed, because they are
            // written straight into that system's row.
            const int system = s.words.size() == 4 ? movement_system(s.words[1]) : -1;
            if (system < 0 || !to_int(s, 2, &gc.maneuverScoreTable.m_range[system].lower) ||
                !to_int(s, 3, &gc.maneuverScoreTable.m_range[system].upper))
                return fail(s.where() + "maneuver_score SYSTEM LOWEST HIGHEST");
        } else if (k == "armor") {
            const int cls = s.words.size() == 3 ? Cat_Vehicle_Class(s.words[1]) : -1;
            if (cls < 0 || !to_int(s, 2, &gc.armorRatingTable.m_maximum[cls]))
                return fail(s.where() + "armor CLASS MAXIMUM");
        } else if (k == "ammunition_loads") {
            mt7_AmmunitionLoadTable &t = gc.ammunitionLoadTable;
            // Clearing first makes a repeated statement replace the earlier rows instead of adding
            // to them.
            t.m_rows.clear();
            for (const Cat_Statement &b : s.block) {
                std::vector<int32_t> row;
                for (size_t i = 1; i < b.words.size(); ++i) {
                    int v = 0;
                    // No message is added here, as to_int has already recorded one.
                    if (!to_int(b, i, &v))
                        return false;
                    row.push_back(v);
                }
                // Rows must all be as long as the first one, because a single increase_count,
                // taken from the first row below, describes the whole table.
                if (b.words[0] != "row" || (!t.m_rows.empty() && row.size() != t.m_rows[0].size()) || row.empty())
                    return fail(b.where() + "row VALUES..., the same number in every row");
                t.m_rows.push_back(row);
            }
            t.entry_count = static_cast<int32_t>(t.m_rows.size());
            t.increase_count = t.m_rows.empty() ? 0 : static_cast<int32_t>(t.m_rows[0].size());
        } else if (k == "targeting_multipliers" || k == "maneuver_multipliers") {
            // The first number is the lowest index and the values follow it. A lower bound of -1
            // with three values covers -1 to 1, since -1 + 3 - 1 = 1.
            int lower = 0;
            std::vector<float> values;
            if (!to_int(s, 1, &lower))
                return false;
            for (size_t i = 2; i < s.words.size(); ++i) {
                float v = 0;
                if (!to_float(s, i, &v))
                    return false;
                values.push_back(v);
            }
            if (values.size() < 2)
                return fail(s.where() + "a multiplier table needs two values or more");
            (k[0] == 't' ? gc.targetingMultiplierTable : gc.maneuverMultiplierTable)
                .Set(lower, lower + static_cast<int>(values.size()) - 1, values);
        } else if (k == "sensors_rating" || k == "fire_control_rating") {
            // The two rule names differ in their first letter, which is enough to pick the table;
            // the pairs above and below are told apart the same way.
            mt7_SimpleRatingTable &t = k[0] == 's' ? gc.sensorsRatingTable : gc.fireControlRatingTable;
            if (s.words.size() != 3 || !to_int(s, 1, &t.m_minimum) || !to_int(s, 2, &t.m_maximum) ||
                t.m_minimum > t.m_maximum)
                return fail(s.where() + k + " LOWEST HIGHEST");
        } else if (k == "hard_point_arcs") {
            const int cls = s.words.size() >= 2 ? Cat_Vehicle_Class(s.words[1]) : -1;
            if (cls < 0)
                return fail(s.where() + "hard_point_arcs CLASS ARC...");
            std::vector<int32_t> &arcs = gc.hardPointsDescTable.m_arcs[cls];
            arcs.clear();
            for (size_t i = 2; i < s.words.size(); ++i) {
                // An arc is stored as 1 for T and 0 for FF, in the order given on the line. Any
                // other word is refused, so a misspelling cannot turn into FF.
                if (s.words[i] != "FF" && s.words[i] != "T")
                    return fail(s.where() + "an arc is FF or T");
                arcs.push_back(s.words[i] == "T");
            }
        } else if (k == "hard_point_text") {
            const int cls = s.words.size() == 4 ? Cat_Vehicle_Class(s.words[1]) : -1;
            const int bit = s.words.size() == 4 ? Cat_Hard_Point_Bit(s.words[2]) : -1;
            if (cls < 0 || bit < 0 || s.words[3].size() > 63)
                return fail(s.where() + "hard_point_text CLASS HARD_POINT \"text of 63 characters or fewer\"");
            gc.hpTextDesc.m_texts[cls][bit] = s.words[3];
        } else if (k == "fire_control_desc" || k == "sensor_desc") {
            mt7_DescTable::desc d;
            if (s.words.size() != 5 || !to_int(s, 1, &d.value))
                return fail(s.where() + k + " VALUE \"label\" \"short\" \"notes\"");
            // The three texts are words 2 to 4, after the rule's name and its value.
            for (int i = 0; i < 3; ++i)
                d.texts[i] = s.words[2 + static_cast<size_t>(i)];
            (k[0] == 'f' ? gc.fireControlDescTable : gc.sensorDescTable).m_entries.push_back(d);
        } else if (k == "cost") {
            if (s.words.size() != 3 || s.words[2].size() > 63)
                return fail(s.where() + "cost ENTRY \"formula of 63 characters or fewer\"");
            costs.emplace_back(s.words[1], s.words[2]);
        } else {
            return fail(s.where() + "unknown rule \"" + k + "\"");
        }
    }
    // The cost formulas stand in the table's own order, each entry once.
    if (costs.size() != mt7_PerksFlawsTable::ENTRY_COUNT)
        return fail("rules.cat: the cost table needs all " + std::to_string(mt7_PerksFlawsTable::ENTRY_COUNT) +
                    " entries");
    // The count already matches, so comparing each position with EntryName also rules out a
    // missing or doubled entry: either would put a wrong name at some position.
    for (int i = 0; i < mt7_PerksFlawsTable::ENTRY_COUNT; ++i) {
        if (costs[static_cast<size_t>(i)].first != mt7_PerksFlawsTable::EntryName(i))
            return fail("rules.cat: cost entry " + std::to_string(i) + " must be " +
                        mt7_PerksFlawsTable::EntryName(i));
        mt7_PerksFlawsTable::PerksFlaws &e = gc.perksFlawsTable[i];
        e.key = i;
        e.name = costs[static_cast<size_t>(i)].first;
        e.cost = costs[static_cast<size_t>(i)].second;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Inventories

bool build_perks(mt7_PerksFlawsInventory &inventory, const Catalogue &cat)
{
    // The perks come in as the inventory's text form, read by its own parser.
    std::string text = "{\n";
    for (const Cat_Perk &p : cat.perks) {
        // The key decides which numeric range the perk falls in and how wide its value field is;
        // both are compared with the catalogue below.
        const int key = pf_key(p.keyword);
        if (key < 0)
            return fail("perks.cat: unknown perk or flaw \"" + p.keyword + "\"");
        // Keys from LOWER_FLAW upward are flaws and those below are perks, so the catalogue's own
        // flag has to agree with the key.
        if ((key >= mt7_PerksFlawsInventory::LOWER_FLAW) != p.flaw)
            return fail("perks.cat: \"" + p.keyword + "\" is listed as the wrong kind");
        // More bits than the field holds would let build_variant accept a level that is cut when
        // it is stored in the gear.
        if (p.bits < 1 || p.bits > pf_width(key))
            return fail("perks.cat: \"" + p.keyword + "\" has " + std::to_string(pf_width(key)) + " bits at most");
        // A quote would end a string early in the text assembled below, and a closing brace is the
        // mark that ends the whole list. The 31-character limit applies to the two names, not to
        // the notes.
        for (const std::string *t : {&p.short_name, &p.list_name, &p.notes})
            if (t->find_first_of("\"}") != std::string::npos || (t != &p.notes && t->size() > 31))
                return fail("perks.cat: \"" + p.keyword + "\": names hold at most 31 characters, texts no \" or }");
        text += p.keyword + " \"" + p.short_name + "\" \"" + p.list_name + "\" " + std::to_string(p.bits) +
                " \"" + p.notes + "\"\n";
    }
    text += "}\n";
    std::vector<char> body(text.begin(), text.end());
    inventory.Parse(body.data(), static_cast<unsigned int>(body.size()));
    return true;
}

// Fills two structures from the same entries: the threat table, indexed by weapon code, and the
// inventory, grouped by weapon class. build_variant uses both, finding a weapon in the inventory
// and its size in the table.
bool build_weapons(mt7_GearConstruction &gc, const Catalogue &cat)
{
    mt7_WeaponInventory &inv = gc.weaponInventory;
    inv.m_counterRead = 1;
    // The geometry entries below carry a file_index as well as a file name, and this is the file
    // list that goes with them.
    inv.m_weaponFiles = cat.geometry_files;
    for (const Cat_Weapon_Class &c : cat.weapon_classes) {
        // The position in this list becomes the class number stored in the item.
        const int kind = keyword_index(c.kind, {"projectile", "energy", "indirect", "missile"});
        if (kind < 0)
            return fail("weapons.cat: unknown weapon class \"" + c.kind + "\"");
        auto *node = new mt7_WeaponInventory::WeaponClassNode;
        node->m_class = kind;
        node->m_name = c.name;
        inv.m_weaponClasses.AddTail(node);
        for (const Cat_Weapon &w : c.weapons) {
            const int code = mt7_WeaponTable::CodeOf(w.code.c_str());
            const int family = entity_token(w.family);
            const int sub = keyword_index(w.sub, {"handtohand", "projectile", "energy", "indirect", "rockets",
                                                  "guidedmissiles"});
            if (code < 0 || family < 179 || sub < 0)
                return fail("weapons.cat: " + w.code + ": unknown code, family or sub-class");
            // The gear screen counts ammunition in loads of these rounds.
            if (!w.ammoless && (w.rounds < 1 || w.max_loads < 1))
                return fail("weapons.cat: " + w.code + ": a weapon with ammunition needs its rounds and its loads");
            for (const std::string *t : {&w.name, &w.short_name, &w.description})
                if (t->size() > 63 || t->find_first_of("\"}") != std::string::npos)
                    return fail("weapons.cat: " + w.code + ": texts hold at most 63 characters, no \" or }");
            // The code is used as an index here, which is why a negative one has been refused
            // above.
            mt7_WeaponTable::WeaponRecord &r = gc.weaponTable[code];
            r.code = code;
            r.name = w.name;
            r.threat = w.threat;
            // The game counts a hard point's ammunition in full loads; the
            // catalogue gives the threat of one round.
            r.ammo_threat = w.ammo_threat * static_cast<float>(w.rounds);
            // The size is kept only in this table, not in the inventory node, so build_variant
            // reads it from here.
            r.size = w.size;

            auto *link = node->m_weapons.AddTail(mt7_WeaponInventory::WeaponNode());
            // Refers to the element already in the list, so the assignments below fill the stored
            // node itself.
            mt7_WeaponInventory::WeaponNode &n = link->element;
            n.m_kind = family;
            n.m_subClass = sub;
            n.m_code = code;
            n.m_ammoless = w.ammoless;
            n.m_name = w.name;
            n.m_secondName = w.short_name;
            n.m_thirdString = w.description;
            // Both load figures count full loads, and m_value3 is the number of rounds in one
            // load. With 3 loads at most and 20 rounds a load, a mount may hold 60 rounds.
            n.m_value1 = w.default_loads;
            n.m_value2 = w.max_loads;
            n.m_value3 = w.rounds;
            for (const Cat_Geometry &g : w.geometries) {
                // A geometry shared by several vehicle classes becomes one node for each class,
                // all with the same mask and file, because the look-up in build_variant is by a
                // single class.
                for (const std::string &vc : g.vehicle_classes) {
                    mt7_WeaponInventory::WeaponGeometryNode geo;
                    geo.vehicleClass = Cat_Vehicle_Class(vc);
                    geo.readOnly = 1;
                    geo.hardPointMask = hard_point_mask(g.hard_points);
                    geo.fileName = g.file;
                    geo.fileIndex = g.file_index;
                    n.m_geometries.AddTail(geo);
                }
            }
            // Taken from the finished list, so it counts the expanded nodes and not the
            // catalogue's geometry entries.
            n.m_geometryCount = static_cast<int32_t>(n.m_geometries.GetCount());
        }
    }
    return true;
}

// The stock variant as a record, checked against the rules.
bool build_variant(mt7_GearConstruction &gc, const Cat_Chassis &c, const Cat_Variant &v, mt7_GearInfo *gear)
{
    const std::string who = "chassis.cat: " + v.name + ": ";
    const int vc = Cat_Vehicle_Class(c.vehicle_class);
    const int group = keyword_index(c.group, {"none", "light", "medium", "heavy", "assault"});
    const int system = movement_system(c.movement);
    // Naval and submarine are known words but are refused for a stock variant: the limits below
    // cover walker, ground and hover.
    if (group < 0 || system < 0 || system > 2)
        return fail(who + "unknown weight group or movement system");
    // The weight group's limits: entry 1 is walking speed, 2 the speed of other movement, then
    // armor, sensors, maneuver and fire control in 3 to 6. The rule tables set limits too, and the
    // lower of the two counts.
    const int *max = mt7_GearInventory::ChassisAttributeMaxTable[group];
    const Cat_Stats &s = v.stats;
    // Both ends of the range are allowed. On failure the message names the variant, the value and
    // the permitted range.
    auto within = [&](const char *what, int value, int low, int high) {
        return (value >= low && value <= high) ||
               fail(who + what + " " + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
                    std::to_string(high));
    };
    const int groupMP = system == 0 ? max[1] : max[2];
    // If the size table allows 9 and the weight group 7, the primary movement may be 1 to 7.
    const int mp = std::min(gc.maximumSpeedTable.GetMaxMP(MT_VEHICLE_MOVEMENT_SYSTEM(system), s.size), groupMP);
    const mt7_ManeuverScoreTable::Range &mr = gc.maneuverScoreTable.m_range[system];
    // The checks stop at the first value out of range. The second movement must be exactly 0 when
    // the chassis has no secondary movement system; otherwise it may reach the group's limit or
    // 30, whichever is lower.
    if (!within("armor", s.armor, mt7_ArmorRatingTable::MINIMUM_ARMOR_RATING,
                std::min(gc.armorRatingTable.m_maximum[vc], max[3])) ||
        !within("sensors", s.sensors, gc.sensorsRatingTable.m_minimum,
                std::min(gc.sensorsRatingTable.m_maximum, max[4])) ||
        !within("maneuver", s.maneuver, mr.lower, std::min(mr.upper, max[5])) ||
        !within("fire control", s.fire_control, gc.fireControlRatingTable.m_minimum,
                std::min(gc.fireControlRatingTable.m_maximum, max[6])) ||
        !within("movement 1", s.move1, 1, mp) ||
        !within("movement 2", s.move2, 0, c.sms == "none" ? 0 : std::min(max[2], 30)))
        return false;

    gear->chassis = c.name.c_str();
    gear->variant = v.name.c_str();
    const uint16_t chassisMask = hard_point_mask(c.hard_points);
    int slot = 0;
    for (const Cat_Mount &m : v.weapons) {
        const int code = mt7_WeaponTable::CodeOf(m.code.c_str());
        mt7_WeaponInventory::WeaponNode *node = gc.weaponInventory.FindWeapon(code);
        if (!node)
            return fail(who + "weapon " + m.code + " is not in weapons.cat");
        const int bit = Cat_Hard_Point_Bit(m.hard_point);
        // The geometry must match this vehicle class and this one hard point. The chassis must
        // also have that point itself, which the mask test after it confirms; either condition
        // alone is not enough.
        mt7_WeaponInventory::WeaponGeometryNode *geo =
            node->m_geometries.FindByVehicleClassAndHardPointMasking(vc, static_cast<uint16_t>(1u << bit));
        if (!geo || !(chassisMask & (1u << bit)))
            return fail(who + m.code + " cannot mount on " + m.hard_point + " of this chassis");
        const int wsize = gc.weaponTable[code].size;
        // A weapon of the same size as the chassis is still accepted.
        if (wsize > s.size)
            return fail(who + m.code + " is too big for the chassis");
        // The most a gear may carry, in rounds: the rule table's loads for
        // the two sizes, at most the weapon's own.
        const int loads = node->m_ammoless ? 0 : std::min(gc.ammunitionLoadTable.GetMaxAmmunitionLoad(s.size, wsize),
                                                          static_cast<int>(node->m_value2));
        // A weapon without ammunition has 0 loads, so any rounds given for it are refused.
        if (!within((m.code + " rounds").c_str(), m.rounds, 0, loads * node->m_value3))
            return false;
        mt7_GearInfo::WPN &w2 = gear->weapons.slots[slot++];
        w2.used = 1;
        // The gear stores the hard point as a number counted from HARD_POINT_FIRST, while the
        // masks use 1 << bit; the two forms must not be mixed.
        w2.hardPoint = HARD_POINT_FIRST + bit;
        w2.weaponCode = code;
        w2.weaponKind = node->m_kind;
        w2.fileName = geo->fileName.c_str();
        // Converts rounds to loads, keeping the fraction: 30 rounds at 20 to a load are stored as
        // 1.5. Ammunition weapons have at least one round to a load, checked in build_weapons, so
        // the division is never by zero.
        w2.ammo = node->m_ammoless ? 0.0f : static_cast<float>(m.rounds) / static_cast<float>(node->m_value3);
    }
    gear->weapons.amount = slot;
    gear->weapons.mainWeapon = v.main_weapon;
    // Accepts 0 up to the number of weapons, so a variant with two weapons may give 0, 1 or 2.
    if (v.main_weapon < 0 || v.main_weapon > slot)
        return fail(who + "the main weapon is not one of its weapons");
    for (int i = 0; i < 6; ++i)
        gear->detection[i] = c.detection[i];
    gear->stats.sensors = s.sensors;
    gear->stats.fireControl = s.fire_control;
    gear->stats.armor = s.armor;
    gear->stats.size = s.size;
    gear->stats.maneuverability = s.maneuver;
    gear->stats.movement1 = s.move1;
    gear->stats.movement2 = s.move2;
    int place = 0;
    for (const auto &p : v.perks) {
        const int key = pf_key(p.first);
        const mt7_PerksFlawsInventory::pfNode *offered = gc.pfInventory.GetPF(key);
        if (!offered)
            return fail(who + "perk or flaw \"" + p.first + "\" is not offered");
        // The highest level is what the offered bits can hold: 2 bits allow 1 to 3. Level 0 is
        // refused.
        if (!within(p.first.c_str(), p.second, 1, (1 << offered->bits) - 1))
            return false;
        mt7_GearInfo::SetPFValue(&gear->perksFlaws, key, p.second);
        // The level is stored under its key, and the key is also listed in the order given.
        gear->perksFlaws.keys[place++] = key;
    }
    // Run last, because it needs the complete list of keys to find one given twice.
    return gear->CheckPFCongruency() == 0 || fail(who + "a perk or flaw is given twice");
}

// Builds the chassis list and, for each variant in turn, checks it, adds it to the inventory and
// writes its item. The inventory itself is only written later, by main.
bool build_gear(mt7_GearConstruction &gc, const Catalogue &cat, bool list)
{
    mt7_GearInventory &inv = gc.gearInventory;
    inv.m_counterFileName = "gearvars.cnt";
    inv.m_headerRead = true;
    for (const Cat_Chassis &c : cat.chassis) {
        auto *node = new mt7_GearInventory::ChassisNode;
        node->index = c.index;
        node->name = c.name;
        node->fileName = c.file;
        node->vehicleClass = Cat_Vehicle_Class(c.vehicle_class);
        node->sms = keyword_index(c.sms, {"none", "skate", "hover"});
        node->r = keyword_index(c.reach, {"none", "single", "multi"});
        // Same word order as in build_variant, where the number picks the row of limits; the two
        // lists must stay alike.
        node->SetGroup(keyword_index(c.group, {"none", "light", "medium", "heavy", "assault"}));
        node->hardPointMask = hard_point_mask(c.hard_points);
        node->picture = c.picture;
        node->notes = c.notes;
        inv.m_chassis.AddTail(node);
        if (node->sms < 0 || node->r < 0)
            return fail("chassis.cat: " + c.name + ": unknown secondary movement or reach");
        for (const Cat_Variant &v : c.variants) {
            mt7_GearInfo gear, check;
            if (!build_variant(gc, c, v, &gear))
                return false;
            // The item name goes into the inventory in lower case, matching the file name that
            // write_item makes from it.
            inv.AddGear(c.name.c_str(), v.name.c_str(), lower(v.item).c_str(), v.hidden, true);
            if (!write_item(v.item.c_str(), mt7_GearInfo::ASSET_TYPE, gear, check))
                return false;
            long off = 0, def = 0, misc = 0;
            // Offence, defence and the rest come back through the three pointers. The result is a
            // report for --list and does not decide whether a variant is accepted.
            const long threat =
                gc.CalculateTotalThreat(&gear, MT_VEHICLE_CLASS_DISTINCTION(node->vehicleClass), &off, &def, &misc);
            if (list)
                printf("%-2d %-12s %-20s threat %4ld (offence %ld, defence %ld, other %ld)\n", c.index,
                       c.name.c_str(), v.name.c_str(), threat, off, def, misc);
        }
    }
    // A network chassis a new pilot may take too is listed a second time
    // after every chassis, as a single-player one: the registration and the
    // campaign squad offer only those, the lobby only network ones. The
    // second entry has no variants and no weight group, so lists by group
    // show the chassis once, and every look-up by name or file finds the
    // first entry; being last, it moves no chassis's index.
    for (const Cat_Chassis &c : cat.chassis) {
        // This loop must come after the one above has ended, so that the added entries follow all
        // the first ones.
        if (!c.also_single)
            continue;
        const mt7_GearInventory::ChassisNode *first = inv.FindChassis(c.name.c_str());
        auto *node = new mt7_GearInventory::ChassisNode;
        node->name = first->name;
        node->fileName = first->fileName;
        node->vehicleClass = first->vehicleClass;
        node->sms = first->sms;
        node->r = 1;  // "single"
        node->hardPointMask = first->hardPointMask;
        node->picture = first->picture;
        node->notes = first->notes;
        // The count is taken before the node is added, so with 20 entries in the list the new one
        // gets index 21.
        node->index = static_cast<int>(inv.m_chassis.GetCount()) + 1;
        inv.m_chassis.AddTail(node);
    }
    return true;
}

// The instant-action terrains from terrains.cat (`terrain "NAME" "WORLD"`
// lines): "INSTACTN" lists the names, each line ending in CR LF and the list
// closed by an empty line; "INSTCTNF" holds each terrain's world file in a
// 16-byte zero-padded field, in the same order. The launch hands that name
// to the simulation as the world to load, in a field of 12 characters.
const size_t kWorldNameLength = 12;   // the transfer block's world field

// The shortest name accepted has 5 characters, such as "a.wld": one character and the suffix. The
// suffix may be in either case.
bool Is_World_File_Name(const std::string &name)
{
    if (name.size() < 5 || name.size() > kWorldNameLength)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    for (char &c : suffix)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return suffix == ".wld" || suffix == ".ann";
}

// Builds both lists in one pass, so the n-th name and the n-th world field belong to the same
// terrain. Nothing is written until all lines have been accepted.
bool build_terrains(const std::string &dir)
{
    std::vector<Cat_Statement> lines;
    if (!Cat_Parse_File(dir + "/terrains.cat", &lines, &g_error))
        return false;
    std::string names;
    std::vector<char> files;
    for (const Cat_Statement &s : lines) {
        if (s.words.size() != 3 || s.words[0] != "terrain")
            return fail(s.where() + "expected terrain \"NAME\" \"WORLD\"");
        const std::string &name = s.words[1], &mission = s.words[2];
        // A line break inside a name would split it in two and shift the later names against their
        // world files.
        if (name.empty() || name.size() > 31 || name.find_first_of("\r\n") != std::string::npos)
            return fail(s.where() + "a terrain name has 1 to 31 characters on one line");
        if (!Is_World_File_Name(mission))
            return fail(s.where() + "a world file name has 1 to 12 characters and ends in .wld or .ann");
        names += name + "\r\n";
        // World names have at most 12 characters, so at least 4 zero bytes remain after each one
        // in its field.
        std::vector<char> field(16, '\0');
        std::copy(mission.begin(), mission.end(), field.begin());
        files.insert(files.end(), field.begin(), field.end());
    }
    if (lines.empty())
        return fail("terrains.cat: no terrain");
    names += "\r\n";
    auto write = [&](const char *file, const char *bytes, size_t size) {
        const std::string path = g_out + "/" + file;
        FILE *f = fopen(path.c_str(), "wb");
        const bool ok = f && fwrite(bytes, 1, size, f) == size;
        if (f)
            fclose(f);
        // A file that could not be opened and a short write give the same message.
        return ok || fail(path + ": cannot be written");
    };
    return write("instactn.txt", names.data(), names.size()) && write("instctnf.txt", files.data(), files.size());
}

} // namespace

// Returns 2 for wrong arguments, 1 when loading, building or writing fails, and 0 when all items
// are written.
int main(int argc, char **argv)
{
    bool list = false;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--list") == 0) {
        list = true;
        ++arg;
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: %s [--list] CATALOGUE_DIR OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_out = argv[arg + 1];
    Catalogue cat;
    if (!Load_Catalogue(argv[arg], &cat, &g_error)) {
        fprintf(stderr, "%s: %s\n", argv[0], g_error.c_str());
        return 1;
    }

    mt7_GearConstruction gc;
    // The && chain fixes the order of the stages and stops at the first that fails, so no stage
    // sees half-built tables.
    bool ok = build_rules(gc, cat.rules) && build_perks(gc.pfInventory, cat) && build_weapons(gc, cat);
    ok = ok && build_gear(gc, cat, list) && build_terrains(argv[arg]);

    // Every table and inventory, binary, each read back into a fresh object.
    auto item = [&](const char *name, auto &record) {
        // The parameter is a reference, so its type has to be stripped before a second, empty
        // object of the same class can be declared.
        std::remove_reference_t<decltype(record)> fresh;
        return write_item(name, "TXT", record, fresh);
    };
    ok = ok && item("GRINVTRY", gc.gearInventory) && item("WPINVTRY", gc.weaponInventory) &&
         item("MAXMPTBL", gc.maximumSpeedTable) && item("MNVRTABL", gc.maneuverScoreTable) &&
         item("ARMORTBL", gc.armorRatingTable) && item("WPNTABLE", gc.weaponTable) &&
         item("AMMLDTBL", gc.ammunitionLoadTable) && item("PERKSTBL", gc.perksFlawsTable) &&
         item("TGTMLTBL", gc.targetingMultiplierTable) && item("MNVMLTBL", gc.maneuverMultiplierTable) &&
         item("SNSRRTBL", gc.sensorsRatingTable) && item("FCRATTBL", gc.fireControlRatingTable) &&
         item("HPDSCTBL", gc.hardPointsDescTable) && item("HPTXTDSC", gc.hpTextDesc) &&
         item("FCDSCTBL", gc.fireControlDescTable) && item("SNDSCTBL", gc.sensorDescTable);
    if (ok) {
        // Written apart from the others because its type comes from the class's ASSET_TYPE, while
        // the helper above passes "TXT".
        mt7_PerksFlawsInventory check;
        ok = write_item("PFINVTRY", mt7_PerksFlawsInventory::ASSET_TYPE, gc.pfInventory, check);
    }
    if (!ok) {
        fprintf(stderr, "%s: %s\n", argv[0], g_error.c_str());
        return 1;
    }
    return 0;
}
