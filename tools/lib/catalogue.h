// The game catalogue (data/catalogue/*.cat): chassis with their stock
// variants, weapons by weapon class, perks and flaws, and the rule tables,
// read into plain records. The front end's data tool and the simulation's
// master-list writer both read it, so chassis indices (order in
// chassis.cat, from 1), weapon codes and weapon geometry indices (order of
// first appearance in weapons.cat, from 1) agree on both sides. Plain C++:
// names and keywords are checked for form here, against the game's tables
// by the tools that write them.
#pragma once

#include <map>
#include <string>
#include <vector>

// One statement: its words (quotes removed, escapes resolved) and, when it
// ended in "{", the statements of its block.
struct Cat_Statement {
    std::string file;
    int line = 0;
    std::vector<std::string> words;
    std::vector<Cat_Statement> block;
    // "file:line: "
    std::string where() const;
};

bool Cat_Parse_Text(const std::string &text, const std::string &file, std::vector<Cat_Statement> *out,
                    std::string *error);
bool Cat_Parse_File(const std::string &path, std::vector<Cat_Statement> *out, std::string *error);

struct Cat_Stats {
    int size = 0, armor = 0, sensors = 0, fire_control = 0, maneuver = 0, move1 = 0, move2 = 0;
};

struct Cat_Mount {
    std::string hard_point;  // "HP1" .. "HP8", "GRE"
    std::string code;        // weapon code keyword
    int rounds = 0;
};

struct Cat_Variant {
    std::string name;
    std::string item;  // the variant's file (item) name
    bool hidden = false;
    std::vector<Cat_Mount> weapons;
    int main_weapon = 0;
    Cat_Stats stats;
    std::vector<std::pair<std::string, int>> perks;  // keyword, value
};

struct Cat_Chassis {
    int index = 0;  // from 1
    std::string name, file, vehicle_class, movement, sms, reach, group, picture, notes;
    // "reach multi single": a network chassis a new pilot may take too.
    bool also_single = false;
    std::vector<std::string> hard_points;
    Cat_Stats stats;
    float detection[6] = {};
    std::vector<Cat_Variant> variants;
};

struct Cat_Geometry {
    std::vector<std::string> vehicle_classes;
    std::string file;
    int file_index = 0;  // from 1
    std::vector<std::string> hard_points;
};

struct Cat_Weapon {
    std::string code, name, short_name, family, sub, description;
    int threat = 0, size = 0, rounds = 0, range = 0, damage = 0;
    // In full loads of `rounds` each: what the gear screen offers at first
    // and the most a hard point may carry.
    int default_loads = 0, max_loads = 0;
    float ammo_threat = 0;
    bool ammoless = false;
    std::vector<Cat_Geometry> geometries;
    // What the simulation's weapon definition reads: the firing node of the
    // model, the four sounds ("" for none), seconds between rounds and
    // between bursts, rounds per burst and per automatic burst, the rounds'
    // speed (negative: along the barrel) and model, the cockpit reticle, the
    // flash and trail effect codes (-1 none) and the blast radius.
    std::string firing_node = "POF";
    std::string firing_sound, bullet_sound, empty_sound, damaged_sound;
    float round_time = 0, burst_pause = 0;
    int burst = 1, auto_burst = 3;
    float bullet_velocity = 0;
    std::string bullet_geometry;
    int reticle = 0, flash = -1, trail = -1;
    float collateral = 0;
    // A grenade's kind ("grenade hand|remote|haywire|smoke"; a grenade
    // without the line is a hand grenade), empty for other weapons.
    std::string grenade_kind;
    // Its place in weapons.cat, from 0: its number in the simulation's
    // weapon master list. A class block that repeats an earlier one adds
    // its weapons to that class, so later additions keep the numbers.
    int number = -1;
};

struct Cat_Weapon_Class {
    std::string kind;  // projectile, energy, indirect, missile
    std::string name;
    std::vector<Cat_Weapon> weapons;
};

struct Cat_Perk {
    std::string keyword;
    bool flaw = false;
    int bits = 0;
    std::string short_name, list_name, notes;
};

struct Catalogue {
    std::vector<Cat_Chassis> chassis;
    // units.cat: the units that are no chassis (mounts, soldiers, chicken
    // walkers, turrets); their vehicle_class is their kind: "mount",
    // "infantry", "chicken" or "turret". Not numbered with the chassis.
    std::vector<Cat_Chassis> units;
    std::vector<Cat_Weapon_Class> weapon_classes;
    std::vector<std::string> geometry_files;  // index i + 1
    std::vector<Cat_Perk> perks;
    std::vector<Cat_Statement> rules;  // rules.cat as written

    const Cat_Weapon *Find_Weapon(const std::string &code) const;
    // The weapons in weapons.cat order (by `number`).
    std::vector<const Cat_Weapon *> Weapons_In_File_Order() const;
};

// Reads chassis.cat, weapons.cat, perks.cat and rules.cat from dir, and
// units.cat when there is one.
bool Load_Catalogue(const std::string &dir, Catalogue *out, std::string *error);

// The model a pilot sees of his own unit, or of a weapon it carries, from
// his seat: the same frames as the model `stem` names, without meshes. Its
// definition names it as the model's second level, which the cockpit view
// selects. Named by the stem cut to seven characters and "_" ("warden_",
// "wavecrs_" for "wavecrst"), within the eight characters that tell the
// data tree's files apart; Load_Catalogue refuses a catalogue whose models
// and cockpit models are not all told apart so.
std::string Cat_Cockpit_Model(const std::string &stem);

// The animations a chassis (`unit` false) or a unit of units.cat plays:
// the name of its sets and script in data/animation (<name>.x, <name>.txt),
// "gear" for every walking chassis, "mount", "soldier" or "chicken" for
// those kinds of unit; empty for one that plays none.
std::string Cat_Animation_Source(const Cat_Chassis &c, bool unit);

// A weapon a chassis shows: the hard point it hangs from and the model
// file (without extension) of the geometry its weapon gives the chassis's
// vehicle class there.
struct Cat_Shown_Weapon {
    std::string hard_point, file;
};
// The weapons the chassis's first listed (not hidden) variant shows, as the
// game hangs them on a gear, in the variant's order. Only the first weapon
// of the variant stands on "HP1": a later one there rides in the back pack,
// out of sight, and no weapon after it is hung either. False, with the
// variant and weapon named in `error`, when a weapon has no geometry for
// the chassis's class at its hard point.
bool Cat_Shown_Weapons(const Catalogue &catalogue, const Cat_Chassis &chassis, std::vector<Cat_Shown_Weapon> *out,
                       std::string *error);

// "HP1".."HP8" give 0..7, "GRE" 8; -1 otherwise.
int Cat_Hard_Point_Bit(const std::string &name);
// The nine vehicle-class words of the catalogue in class order ("gear" ...
// "vtol"); -1 for another word.
int Cat_Vehicle_Class(const std::string &name);
