// Writer of the saved data of mission scripts that a resumed mission's
// state block carries (annmake --state): the global data of every master
// script, and one unit script's state flags with its static data. The
// game reads the same layouts back and refuses a block whose segment size
// differs from the script's own. Plain C++ over the foundation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One script's segment: absent, or its bytes.
struct Script_Saved_Segment {
    bool present = false;
    std::vector<uint8_t> bytes;
};

struct Script_Saved_Master {
    std::string name;   // the compiled file's name, in capitals ("MAIN.O")
    Script_Saved_Segment global;
};

// A state's saved word: its number and flags (the pending flag is dropped
// when read) and the body offset of its first instruction.
struct Script_Saved_State {
    uint16_t number = 0;
    uint8_t flags = 0;
    uint32_t code = 0;
};

// The block of all masters' global data.
std::vector<uint8_t> Script_Write_Global_Block(const std::vector<Script_Saved_Master> &masters);
// A unit script's block: its state flags, then its static data.
std::vector<uint8_t> Script_Write_Static_Block(const std::vector<Script_Saved_State> &states,
                                               const Script_Saved_Segment &data);
