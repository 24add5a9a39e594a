/*
 * Parses the text form of a unit definition back into an Entity_Definition, for the sections on
 * its model, scripts, damage and sounds. The text is split at white space, so quotes are stripped
 * but do not group words, and each brace must stand alone. The main loop takes one keyword at a
 * time, gathers its block if it has one, and picks values by position.
 */
#include "tools/lib/entity_text.h"

#include <sstream>

#include "tools/lib/entity_record.h"

namespace entity_text {

// The length test keeps a lone quotation mark from counting as both the opening and the closing
// one.
std::string Unquoted(const std::string &word)
{
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        return word.substr(1, word.size() - 2);
    return word;
}

bool Fail(std::string *error, const std::string &message)
{
    if (error)
        *error = message;
    return false;
}

}   // namespace entity_text

// Fills *d as it goes: lists are appended to and fields without a section keep their value, so
// pass a fresh definition. After a failure the sections already read stay in it.
bool Read_Entity_Text(const std::string &text, Entity_Definition *d, std::string *error)
{
    std::istringstream in(text);
    std::string word;
    // The words of a block up to its "}".
    auto block = [&in](std::vector<std::string> &words) {
        std::string w;
        in >> w;   // "{"
        while (in >> w && w != "}")
            words.push_back(w);
    };
    while (in >> word) {
        std::vector<std::string> words;
        if (word == "Geometry_Files") {
            block(words);   // Model = 1.0 "file"
            if (words.size() < 4)
                return entity_text::Fail(error, "Geometry_Files without its model");
            d->geometry = entity_text::Unquoted(words[3]);
        } else if (word == "Alternate_Geometry") {
            block(words);
            for (size_t i = 0; i + 1 < words.size(); i += 2)
                d->lods.push_back(entity_text::Unquoted(words[i + 1]));
        } else if (word == "Damages") {
            block(words);   // Points = n
            if (words.size() < 3)
                return entity_text::Fail(error, "Damages without its points");
            d->damages = std::stoi(words[2]);
        } else if (word == "Animations_Script") {
            block(words);
            if (!words.empty())
                d->animations = words[0];
        } else if (word == "Script_File") {
            in >> word;
            d->script = entity_text::Unquoted(word);
        } else if (word == "Targeting_ID:") {
            in >> d->targeting_id;
        } else if (word == "Detailled_Map") {
            in >> d->detail_map;
        } else if (word == "Damage_Hierarchy") {
            block(words);
            // Entries differ in length, so each branch advances i itself: DamageMap m Part hull 1
            // 20 moves it from 0 to 2 to 6.
            for (size_t i = 0; i < words.size();) {
                if (words[i] == "DamageMap" && i + 1 < words.size()) {
                    d->damage_map = words[i + 1];
                    i += 2;
                } else if (words[i] == "Part" && i + 3 < words.size()) {
                    d->parts.push_back({words[i + 1], std::stoi(words[i + 2]), std::stoi(words[i + 3])});
                    i += 4;
                } else {
                    return entity_text::Fail(error, "Damage_Hierarchy: unknown entry " + words[i]);
                }
            }
        } else if (word == "Sound_File") {
            block(words);
            for (size_t i = 0; i + 1 < words.size(); i += 2)
                d->sounds.push_back({words[i], entity_text::Unquoted(words[i + 1])});
        } else {
            // Write_Entity_Text can also emit Hard_Point, Detection and Stats, which end up here,
            // so its output reads back only for units without them.
            return entity_text::Fail(error, "the block " + word + " is not taken here");
        }
    }
    return true;
}
