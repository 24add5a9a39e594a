/*
 * Turns the text of a voice table into a Voice_Table, one line at a time, and formats the
 * sound-list entry of a clip. Voice_Table_Parse hands each line to one Parser, whose Line sorts it
 * by its first word into a setting, a class or a clip line. The parser's state carries over
 * between lines: settings come first, the first class line closes them, and a clip line joins the
 * latest class. The first fault ends the parse through Fail, and the table then holds whatever was
 * read before it.
 */
#include "tools/lib/voice_table.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

const unsigned int VOICE_CLASSES = 13;
const size_t VOICE_NAME_LONGEST = 40;
const size_t VOICE_TEXT_LONGEST = 200;
const int VOICE_PITCH_MAX = 99;
const int VOICE_SPEED_MIN = 80, VOICE_SPEED_MAX = 450;
const int VOICE_BAND_MIN = 20, VOICE_BAND_MAX = 11025;   // up to half the clips' rate
const int VOICE_CHANNEL = 2;

std::string Trim(const std::string &s)
{
    size_t a = 0, b = s.size();
    // The cast matters where char is signed: a byte above 127 would reach isspace as a negative
    // value, which is undefined.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A whole decimal number within [low, high].
bool Number(const std::string &word, int low, int high, int *out)
{
    // Six digits at most keep atoi within an int. A sign fails the digit test below, while leading
    // zeros pass, so "007" reads as 7.
    if (word.empty() || word.size() > 6)
        return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const int v = std::atoi(word.c_str());
    if (v < low || v > high)
        return false;
    *out = v;
    return true;
}

// The synthesiser's voice goes on its command line: letters, digits, "+",
// "-" and "_" only, so that it can only ever name a voice.
bool Safe_Voice_Name(const std::string &s)
{
    // A leading "-" would make the name look like an option on the command line, so it is refused
    // here though allowed further in.
    if (s.empty() || s.size() > VOICE_NAME_LONGEST || s[0] == '-')
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '_')
            return false;
    return true;
}

bool Clip_Id(const std::string &s)
{
    // "0005" and "0005A" pass; "0005a" and "005A" do not. The length is settled first, so s[4] is
    // read only when it exists.
    if (s.size() != 4 && s.size() != 5)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return s.size() == 4 || std::isupper(static_cast<unsigned char>(s[4]));
}

bool Spoken_Text(const std::string &s)
{
    if (s.empty() || s.size() > VOICE_TEXT_LONGEST)
        return false;
    // Bytes above 127 fail whether char is signed (below the space) or unsigned (above "~"), so
    // accented letters are refused, and so is a tab inside the text.
    for (char c : s)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// The state of one parse. The table and error pointers are the caller's and must be set before the
// first Line.
struct Parser {
    Voice_Table *table = nullptr;
    std::string where;
    std::string *error = nullptr;
    int line = 0;
    bool in_class = false;
    unsigned int dialog_class = 0;
    // Clips seen so far in the whole table, not per class: the same clip under two classes is a
    // duplicate.
    std::set<std::string> clips;

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string &what)
    {
        *error = where + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool Setting(const std::string &key, std::istringstream &words)
    {
        // A missing word stays empty and is refused by the value checks below; the third is read
        // only to detect a surplus.
        std::string a, b, extra;
        words >> a >> b >> extra;
        if (!extra.empty() || (key != "band" && !b.empty()))
            return Fail("too many words after " + key);
        if (key == "voice") {
            if (!Safe_Voice_Name(a))
                return Fail("a squadmate's name is letters and digits");
            table->name = a;
        } else if (key == "espeak") {
            if (!Safe_Voice_Name(a))
                return Fail("not a voice name: " + a);
            table->espeak = a;
        } else if (key == "pitch") {
            if (!Number(a, 0, VOICE_PITCH_MAX, &table->pitch))
                return Fail("pitch is 0 to 99");
        } else if (key == "speed") {
            if (!Number(a, VOICE_SPEED_MIN, VOICE_SPEED_MAX, &table->speed))
                return Fail("speed is 80 to 450 words a minute");
        } else if (key == "band") {
            // Each end is stored as soon as it passes, before the two are compared. Equal ends are
            // refused, as is a band with one number.
            if (!Number(a, VOICE_BAND_MIN, VOICE_BAND_MAX, &table->band_low) ||
                !Number(b, VOICE_BAND_MIN, VOICE_BAND_MAX, &table->band_high) || table->band_low >= table->band_high)
                return Fail("band is LOW HIGH in Hz, 20 to 11025, low below high");
        } else if (key == "class") {
            int c = 0;
            if (!Number(a, 0, int(VOICE_CLASSES) - 1, &c))
                return Fail("a dialog class is 0 to 12");
            dialog_class = unsigned(c);
            in_class = true;
        }
        return true;
    }

    bool Clip_Line(const std::string &clip, std::istringstream &words)
    {
        // Without this check the line would be filed under class 0, the initial value.
        if (!in_class)
            return Fail("a line before its class");
        std::string rest;
        std::getline(words, rest);
        const std::string text = Trim(rest);
        if (!Spoken_Text(text))
            return Fail("a line is 1 to 200 printable characters: " + clip);
        // The insertion is also the duplicate test: its second result is false when the clip was
        // already there.
        if (!clips.insert(clip).second)
            return Fail("clip " + clip + " has a line already");
        table->lines.push_back(Voice_Line{dialog_class, clip, text, line});
        return true;
    }

    bool Line(const std::string &raw)
    {
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // true place in the file, from 1.
        ++line;
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#')
            return true;
        std::istringstream words(text);
        std::string key;
        words >> key;
        // A setting given twice before the first class is accepted, and the later value wins.
        if (key == "voice" || key == "espeak" || key == "pitch" || key == "speed" || key == "band") {
            if (in_class)
                return Fail(key + " belongs before the first class");
            return Setting(key, words);
        }
        if (key == "class") {
            // Only the number goes on to Setting, which would refuse "class 3 some label" for its
            // extra words.
            std::string number;
            words >> number;
            std::istringstream only(number);
            return Setting(key, only);   // the words after the number are a label
        }
        if (Clip_Id(key))
            return Clip_Line(key, words);
        return Fail("unknown line: " + key);
    }
};

}  // namespace

bool Voice_Table_Parse(const std::string &text, const std::string &where, Voice_Table *table, std::string *error)
{
    *table = Voice_Table();
    Parser p;
    p.table = table;
    p.where = where;
    p.error = error;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw))
        if (!p.Line(raw))
            return false;
    // The name is the one setting without a usable default. This message carries the number of the
    // last line read, or 0 for an empty text.
    if (table->name.empty())
        return p.Fail("no voice line names the squadmate");
    return true;
}

std::string Voice_List_Entry(const std::string &file)
{
    return "Sound_Object {\n    file: " + file + "\n    channel: " + std::to_string(VOICE_CHANNEL) + "\n}\n";
}
