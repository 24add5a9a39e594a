// Weapon_Definition: one weapon's definition as the game reads it, and its
// two writers: the text file (objects/<weapon file>) and the tokenised
// record of the weapon master list and binary worlds. Both carry the same
// keywords in the same order, so a weapon read from either form is the
// same weapon. Built from the game catalogue's weapon entries. Plain C++,
// used by the data tools and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Cat_Weapon;

typedef std::vector<uint8_t> Bytes;

struct Weapon_Definition {
    // Models: one geometry file, or a list of levels of detail (not both).
    std::string geometry;
    std::vector<std::string> alternates;
    std::string bullet_geometry;
    // Header: names, then figures. An empty name is left out.
    std::string pof, firing_sound, bullet_sound, empty_sound, damaged_sound, weapon_name;
    float next_round_time = 0, bullet_velocity = 0, min_range = 0, max_range = 1000, next_burst = 0;
    float damages = 0, collateral_radius = 0, mortar_angle = -15;
    int32_t burst = 1, ammunition = 999, reticle = 0, trail_effect = -1, flash_effect = -1, auto_burst = 3;
    // The weapon-type keyword ("Two_Handed_Weapon", "Melee_Weapon",
    // "Grenade_Weapon", "HayWire_Grenade_Weapon", "Remote_Grenade_Weapon",
    // "Smoke_Grenade_Weapon"), or empty for an ordinary weapon.
    std::string type_keyword;
};

// The text form.
std::string Write_Weapon_Text(const Weapon_Definition &d);
// The tokenised form; false (with a message) for a name the reader would
// refuse or a type keyword it does not know.
bool Write_Weapon_Record(const Weapon_Definition &d, Bytes *out, std::string *error);

// The definition of a catalogue weapon mounted through `geometry_file`:
// its model is that file's ".m", and, for a geometry of the weapon's own,
// the cockpit model (Cat_Cockpit_Model) its second level, so that a pilot
// does not see the guns his unit carries from inside it. A weapon without
// a geometry keeps the one model name.
Weapon_Definition Catalogue_Weapon_Definition(const Cat_Weapon &w, const std::string &geometry_file);
