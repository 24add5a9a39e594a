// The writer of the unit spawners' record body of a binary world file (the
// record tagged 298): the same content as a text world's "FountainSystem"
// block, as runs of 32-bit little-endian keyword numbers and values, each
// block ended by the number 1. A binary world's loadable kind names its
// unit definition by index into the world's definition table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Spawner_Kind_Record {
    int32_t definition = 0;      // index into the binary world's definition table
    int32_t object_type = 70;    // object-type keyword number ("Infantery_Object" is 80)
    std::string script;          // empty: none
};

struct Spawner_Fountain_Record {
    std::string name;            // empty: none
    int team = -1;               // 0 "No_Team" .. 8 "Team_8"; -1: none written
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};   // radians
    std::string script;          // empty: none
    int max_living = 0;          // 0: not written (no limit of its own)
    int spawn_mode = 0, max_output = 0, batch_size = 1;
    bool active = true;
    uint32_t flags = 257;        // byte 0 homogeneous, byte 1 the minimum distance test
    float min_magic = 400, max_magic = 500, kill_distance = 580;
    std::vector<int> load_indices;
};

struct Spawner_System_Record {
    bool active = false;
    int max_living = 4;
    int pop_limit = 0;           // 0: no limit
    std::vector<Spawner_Kind_Record> kinds;
    std::vector<Spawner_Fountain_Record> fountains;
};

// The record's body (without its tag), ended by the number 1.
std::vector<uint8_t> Write_Spawner_Record(const Spawner_System_Record &system);
