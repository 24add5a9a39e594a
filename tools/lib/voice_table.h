// The text table of one squadmate voice (data/voices/NAME.txt) as the voice
// generator reads it: the squadmate's name, the speech synthesiser's voice,
// pitch and speed, the radio band the lines are filtered to, and the lines,
// each under its dialog class and keyed by its clip ("0005A"). Also the
// sound-list entry of a spoken clip. Plain C++, any thread.
#pragma once

#include <string>
#include <vector>

struct Voice_Line {
    unsigned int dialog_class = 0;
    std::string clip;   // four digits and at most one capital letter
    std::string text;
    int line = 0;       // in the table file, for messages
};

struct Voice_Table {
    std::string name;
    std::string espeak = "en-us";   // the synthesiser's voice
    int pitch = 50;                  // 0..99
    int speed = 160;                 // words a minute
    int band_low = 300, band_high = 3400;   // Hz
    std::vector<Voice_Line> lines;
};

// Reads a table from its text (`where` names it in messages); false with a
// message naming the line at the first fault.
bool Voice_Table_Parse(const std::string &text, const std::string &where, Voice_Table *table, std::string *error);

// The sound-list entry of a clip file ("drx0005a.wav"): on the positional
// channel, since a squadmate's line is placed at the player's position.
std::string Voice_List_Entry(const std::string &file);
