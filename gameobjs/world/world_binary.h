// The binary world file (".ann"): what its load leaves with the world, and
// the record tags its reader and our writer share. The file: a CRC-32 of
// the main block, then the main block (its size S first), then, for a
// resumed mission, a state block of L bytes. The main block carries the
// header words, the player's script, the weapon and entity definitions and
// the tagged records up to a tag 0; the records' tags are the world
// keyword table's tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CWorld;

enum {
    ANN_TAG_END = 0,
    ANN_KEY_END = 1,
    ANN_TAG_MISSION = 24,
    ANN_TAG_WORLD_STATUS = 28,
    ANN_TAG_WATER = 49,
    ANN_TAG_SKY = 50,
    ANN_TAG_TERRAIN = 51,
    ANN_TAG_SCRIPTING = 54,
    ANN_TAG_USER_OBJECT = 58,
    ANN_TAG_OBJECT = 59,
    ANN_TAG_PATH = 203,
    ANN_TAG_SURFACES = 210,
    ANN_TAG_TEAM_CONFIG = 223,
    ANN_TAG_SPAWNERS = 298,
    ANN_TAG_MESSAGES = 343,
};

// The header words of the main block, as byte offsets from the file's
// start: the words after S (offset 8 holds the length the front end's
// readers use to find the mission block, the simulation passes over it).
enum {
    ANN_OFFSET_SIZE = 4,
    ANN_OFFSET_SECTION = 8,
    ANN_OFFSET_SCRIPT_GLOBALS = 12,
    ANN_OFFSET_SQUAD_STATE = 16,
    ANN_OFFSET_IGNORED = 20,
    ANN_OFFSET_OBJECTIVES = 24,
    ANN_OFFSET_STATE_LENGTH = 28,
    ANN_OFFSET_PLAYER_SCRIPT = 32,
};

// Kept by the world for the rest of the mission once a binary world is
// loaded: the definition tables point into the main block.
struct Binary_World_Data {
    // Its weapon records stop being readable with it.
    ~Binary_World_Data();
    std::vector<char> block;        // the main block, S bytes
    std::vector<char *> weapons;    // the weapon definitions, then a null
    std::vector<char *> entities;   // the entity definitions
    std::vector<int> entitySizes;
    char missionTitle[60] = "";
    char missionText[128] = "";
    uint32_t missionNumber = 0;
    // During the load only: the end of the main block, and the state block.
    const char *recordEnd = nullptr;
    size_t stateLength = 0;
};
