/*
 * Turns a key code into display text through one table, filled when the first lookup runs and only
 * read afterwards. Fixed names are stored as pointers to literals, while digits, letters,
 * international keys, keypad digits and function keys are formatted into buffers inside the table.
 * A lookup is then a range check and one array read, and a code that no step filled answers null.
 */
#include "host/sdl_keynames.h"

#include <cstdio>

namespace {

// SDL 1.2 numbers every key below this code.
const int kKeyCodeEnd = 323;
const int kWorldFirst = 160;   // the 96 international keys 160..255
const int kWorldLast = 255;
const int kKeypadFirst = 256;  // keypad digits 0..9
const int kFunctionFirst = 282;  // F1..F15
const int kFunctionLast = 296;

struct FixedName {
    int key;
    const char *name;
};

const FixedName kFixedNames[] = {
    {8, "Backspace"}, {9, "Tab"}, {12, "Clear"}, {13, "Enter"}, {19, "Pause"},
    {27, "Escape"}, {32, "Space"}, {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"},
    {38, "&"}, {39, "'"}, {40, "("}, {41, ")"}, {42, "*"}, {43, "+"}, {44, ","},
    {45, "-"}, {46, "."}, {47, "/"}, {58, ":"}, {59, ";"}, {60, "<"}, {61, "="},
    {62, ">"}, {63, "?"}, {64, "@"}, {91, "["}, {92, "\\"}, {93, "]"}, {94, "^"},
    {95, "_"}, {96, "`"}, {127, "Delete"},
    {266, "Num ."}, {267, "Num /"}, {268, "Num *"}, {269, "Num -"},
    {270, "Num +"}, {271, "Num Enter"}, {272, "Num ="},
    {273, "Up"}, {274, "Down"}, {275, "Right"}, {276, "Left"}, {277, "Insert"},
    {278, "Home"}, {279, "End"}, {280, "Page Up"}, {281, "Page Down"},
    {300, "Num Lock"}, {301, "Caps Lock"}, {302, "Scroll Lock"},
    {303, "Right Shift"}, {304, "Left Shift"}, {305, "Right Ctrl"},
    {306, "Left Ctrl"}, {307, "Right Alt"}, {308, "Left Alt"},
    {309, "Right Meta"}, {310, "Left Meta"}, {311, "Left Windows"},
    {312, "Right Windows"}, {313, "Mode"}, {314, "Compose"}, {315, "Help"},
    {316, "Print Screen"}, {317, "SysRq"}, {318, "Break"}, {319, "Menu"},
    {320, "Power"}, {321, "Euro"}, {322, "Undo"},
};

struct NameTable {
    // Twelve bytes hold the longest generated text, "World 95", with its terminator. The names
    // array points into these buffers, so a copied table would still refer to the original's text.
    char generated[kKeyCodeEnd][12];
    const char *names[kKeyCodeEnd];

    // Both arrays start zeroed, which leaves null for codes that get no name, such as 37 or 65.
    NameTable() : generated(), names()
    {
        for (const FixedName &f : kFixedNames)
            names[f.key] = f.name;
        for (int k = '0'; k <= '9'; ++k)
            Generate(k, "%c", k);
        // Letter keys carry the lower-case codes but show capitals: 97 gives "A".
        for (int k = 'a'; k <= 'z'; ++k)
            Generate(k, "%c", k - 'a' + 'A');
        for (int k = kWorldFirst; k <= kWorldLast; ++k)
            Generate(k, "World %d", k - kWorldFirst);
        for (int k = kKeypadFirst; k < kKeypadFirst + 10; ++k)
            Generate(k, "Num %d", k - kKeypadFirst);
        for (int k = kFunctionFirst; k <= kFunctionLast; ++k)
            Generate(k, "F%d", k - kFunctionFirst + 1);
    }

    void Generate(int key, const char *format, int value)
    {
        std::snprintf(generated[key], sizeof generated[key], format, value);
        names[key] = generated[key];
    }
};

}  // namespace

const char *sdl_GetDirectXKeyName(int key)
{
    // The language lets one thread build a local static while others wait, so simultaneous first
    // calls need no lock.
    static const NameTable table;
    if (key < 0 || key >= kKeyCodeEnd)
        return nullptr;
    return table.names[key];
}
