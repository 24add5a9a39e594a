// The compass's checkpoint block as bytes: what a saved or resumed mission
// keeps of the player's compass, read and written field by field (32-bit
// little-endian words, names zero-terminated, the position as three
// doubles). The compass fills and reads these plain records; annmake writes
// a block from a text file with the same writer. No game state is touched
// here. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_CHECK_POINTS = 26;

// One slot as the block keeps it.
struct Checkpoint_Record {
    uint32_t color = 0xFFFF0000u;
    bool active = false;
    bool used = false;
    int32_t state = -1;
    float radius = 16.0f;
    std::string name;     // empty: none
    std::string script;   // empty: none
    double position[3] = {0, 0, 0};
};

// A block's content: no table (the block is the count 0 alone) or all 26
// slots with the selected index.
struct Checkpoint_Block {
    bool hasTable = false;
    uint32_t selected = 0;
    Checkpoint_Record slots[MAX_CHECK_POINTS];
};

// Appends the block's bytes to out.
void Write_Checkpoint_Block(const Checkpoint_Block &block, std::vector<uint8_t> &out);
// Reads a block from at most `available` bytes; the bytes consumed, or -1
// with a log line when the count is neither 0 nor 26, the selected index is
// 26 or more, a name runs past the end unterminated or the block is short
// (out is then unspecified).
long Read_Checkpoint_Block(const uint8_t *bytes, size_t available, Checkpoint_Block &out);

// The text form annmake reads: lines "selected N" and
// "slot I COLOR ACTIVE USED STATE RADIUS X Y Z NAME [SCRIPT]" (NAME "-" for
// none; '#' starts a comment; N below 26). A file without slot lines gives
// no table.
// False with a log line naming the line on a malformed one.
bool Parse_Checkpoint_Text(const std::string &text, Checkpoint_Block &out);
