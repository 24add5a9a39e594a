// Writers of the unit definitions our data ships: the text form the game
// reads from its objects folder, and the tokenised record that the gear
// master list and binary worlds carry. Both take one Entity_Definition, so
// a unit written both ways has the same figures. Keywords and tokens are
// the game's own (the entity keyword table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Entity_Definition {
    struct Weapon {
        std::string hard_point;   // "HP1" .. "HP8", "GRE"
        std::string type;         // weapon-type keyword, e.g. "LightMachineGun"
        std::string file;         // text form: the weapon's definition file
        int buffer_index = 0;     // record form: the weapon's master-list entry, from 0
    };
    struct Part {
        std::string name;
        int damage_class = 0, hit_points = 0;
    };

    std::string geometry;                // Geometry_Files (empty: none)
    std::vector<std::string> lods;       // Alternate_Geometry, when geometry is empty
    std::string animations, script;
    int targeting_id = -1;               // -1: none
    std::vector<Weapon> weapons;
    int active_weapon = 1;
    std::string damage_map;
    std::string detail_map;              // Detailled_Map, written before the damage hierarchy
    std::vector<Part> parts;
    bool has_detection = false;
    float detection[6] = {};             // IR/UV, radar, heat, ultrasonic, motion, magnetic
    bool has_stats = false;
    int sensors = 0, fire_control = 0, armor = 0, size = 0, maneuver = 0, movement1 = 0, movement2 = 0;
    float max_walk_speed = 0, max_run_speed = 0;
    uint32_t perks = 0, flaws = 0;
    std::vector<std::pair<std::string, std::string>> sounds;   // "Motor", "Steps", ... and the file
    int damages = -1;                    // -1: none
};

// The text definition file.
std::string Write_Entity_Text(const Entity_Definition &d);

// The tokenised record, ended by its 0 token. False (with a message) for a
// keyword the game does not know.
bool Write_Entity_Record(const Entity_Definition &d, std::vector<uint8_t> *out, std::string *error);

// The token of an entity keyword (any case), or 0.
int Entity_Keyword_Token(const std::string &keyword);
