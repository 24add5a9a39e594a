/*
 * Serialises a unit definition along two parallel paths that visit its sections in the same order.
 * The text path appends keywords, names and printed numbers to a string. The record path appends
 * keyword tokens from the entity table, raw 32-bit values and zero-ended strings to a byte vector,
 * wrapping several sections in checked blocks. A section added or moved in one path needs the same
 * change in the other.
 */
#include "tools/lib/entity_record.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "util/dp_crc32.h"
#include "util/state_keywords.h"

namespace {

// Both writers pair entry i with detection[i], so this order must follow the order of that array.
const char *const DETECTION_KEYWORDS[6] = {"IR/UV", "Radar", "Heat", "Ultrasonic", "Motion", "Magnetic"};

// %g keeps six significant digits: 1.0f prints as "1". The record stores the full bits, so longer
// fractions can differ slightly between the two forms.
std::string Number(float f)
{
    char text[32];
    snprintf(text, sizeof text, "%g", static_cast<double>(f));
    return text;
}

// Adds no escapes, so the string itself must hold no quotation mark.
std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

struct Record {
    std::vector<uint8_t> &out;

    // Low byte first on any host: 258 becomes 02 01 00 00. The cast to unsigned makes -1 four FF
    // bytes.
    void Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void Float(float f)
    {
        int32_t bits;
        memcpy(&bits, &f, 4);
        Int(bits);
    }
    // The zero byte alone marks the end, so the text must not contain one.
    void String(const std::string &s)
    {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    // A checked block: token, CRC word and size word, then the contents
    // that `fill` writes; the CRC covers the size word and the contents.
    template <class Fill>
    void Block(int token, Fill fill)
    {
        Int(token);
        // Offsets, not pointers, because fill appends to the same vector and may make it
        // reallocate.
        size_t crcAt = out.size();
        Int(0);
        size_t sizeAt = out.size();
        Int(0);
        fill();
        // The size counts its own four bytes: contents of 8 bytes give 12. It must be patched in
        // before the CRC is computed, or the CRC would cover the zero placeholder.
        uint32_t size = static_cast<uint32_t>(out.size() - sizeAt);
        for (int i = 0; i < 4; ++i)
            out[sizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
        uint32_t crc = dp_crc32(out.data() + sizeAt, static_cast<int>(size));
        for (int i = 0; i < 4; ++i)
            out[crcAt + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
};

} // namespace

// Returns the first match before the table's null keyword. 0 means not found and is also the word
// that ends a record.
int Entity_Keyword_Token(const std::string &keyword)
{
    for (const STATE_FILE_KEYWORD *row = Entity_State_File_Keywords; row->Keyword; ++row)
        if (strcasecmp(row->Keyword, keyword.c_str()) == 0)
            return row->Token;
    return 0;
}

// A section appears only when its field is set. The spaces around braces and equals signs matter,
// since Read_Entity_Text splits at white space.
std::string Write_Entity_Text(const Entity_Definition &d)
{
    std::string t;
    // A single model wins: lods are ignored when geometry is set.
    if (!d.geometry.empty())
        t += "Geometry_Files {\n    Model = 1.0 " + Quoted(d.geometry) + "\n}\n";
    else if (!d.lods.empty()) {
        t += "Alternate_Geometry {\n";
        for (const std::string &lod : d.lods)
            t += "    Alg " + lod + "\n";
        t += "}\n";
    }
    if (!d.animations.empty())
        t += "Animations_Script { " + d.animations + " }\n";
    if (!d.script.empty())
        t += "Script_File " + Quoted(d.script) + "\n";
    if (d.targeting_id >= 0)
        t += "Targeting_ID: " + std::to_string(d.targeting_id) + "\n";
    if (!d.weapons.empty()) {
        t += "Hard_Point {\n    Amount = " + std::to_string(d.weapons.size()) + "\n";
        t += "    Main_Weapon = " + std::to_string(d.active_weapon) + "\n";
        for (const Entity_Definition::Weapon &w : d.weapons)
            t += "    " + w.hard_point + " " + w.type + " " + Quoted(w.file) + "\n";
        t += "}\n";
    }
    if (!d.detail_map.empty())
        t += "Detailled_Map " + d.detail_map + "\n";
    if (!d.parts.empty() || !d.damage_map.empty()) {
        t += "Damage_Hierarchy {\n";
        if (!d.damage_map.empty())
            t += "    DamageMap " + d.damage_map + "\n";
        for (const Entity_Definition::Part &p : d.parts)
            t += "    Part " + p.name + " " + std::to_string(p.damage_class) + " " + std::to_string(p.hit_points) + "\n";
        t += "}\n";
    }
    if (d.has_detection) {
        t += "Detection {\n";
        for (int i = 0; i < 6; ++i)
            t += std::string("    ") + DETECTION_KEYWORDS[i] + " = " + Number(d.detection[i]) + "\n";
        t += "}\n";
    }
    if (d.has_stats) {
        char perks[64];
        // Hexadecimal without a prefix: perks 26 and flaws 3 give "1a 3".
        snprintf(perks, sizeof perks, "%x %x", d.perks, d.flaws);
        t += "Stats {\n";
        t += "    Sensors = " + std::to_string(d.sensors) + "\n";
        t += "    FireControl = " + std::to_string(d.fire_control) + "\n";
        t += "    Armor = " + std::to_string(d.armor) + "\n";
        t += "    Size = " + std::to_string(d.size) + "\n";
        t += "    Maneuverabilty = " + std::to_string(d.maneuver) + "\n";
        t += "    Movement1 = " + std::to_string(d.movement1) + "\n";
        t += "    Movement2 = " + std::to_string(d.movement2) + "\n";
        t += "    MaxWalkSpeed = " + Number(d.max_walk_speed) + "\n";
        t += "    MaxRunSpeed = " + Number(d.max_run_speed) + "\n";
        t += std::string("    PerksFlaws = ") + perks + "\n";
        t += "}\n";
    }
    if (!d.sounds.empty()) {
        t += "Sound_File {\n";
        for (const auto &s : d.sounds)
            t += "    " + s.first + " " + Quoted(s.second) + "\n";
        t += "}\n";
    }
    // 0 is a real value and is written; only a negative one leaves the section out.
    if (d.damages >= 0)
        t += "Damages {\n    Points = " + std::to_string(d.damages) + "\n}\n";
    return t;
}

// Builds the bytes in a local vector and hands them over only at the end, so *out is untouched on
// failure. The error string must come in empty: text left there by an earlier call makes this one
// return false.
bool Write_Entity_Record(const Entity_Definition &d, std::vector<uint8_t> *out, std::string *error)
{
    std::vector<uint8_t> bytes;
    Record r{bytes};
    // Remembers only the first unknown keyword and returns 0 for it, letting the writing run on;
    // the check of error at the end then rejects the whole record.
    auto token = [&](const std::string &keyword) -> int {
        int t = Entity_Keyword_Token(keyword);
        if (!t && error && error->empty())
            *error = "unknown keyword \"" + keyword + "\"";
        return t;
    };
    if (!d.geometry.empty())
        r.Block(token("Geometry_Files"), [&] {
            r.Float(1.0f);
            r.String(d.geometry);
        });
    else if (!d.lods.empty())
        r.Block(token("Alternate_Geometry"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            for (const std::string &lod : d.lods) {
                r.Int(token("Alg"));
                r.String(lod);
            }
            r.Int(STATE_FILE_CLOSE_BRACE);
        });
    if (!d.animations.empty()) {
        r.Int(token("Animations_Script"));
        r.String(d.animations);
    }
    if (!d.script.empty()) {
        r.Int(token("Script_File"));
        r.String(d.script);
    }
    if (d.targeting_id >= 0) {
        r.Int(token("Targeting_ID:"));
        r.Int(d.targeting_id);
    }
    if (!d.weapons.empty())
        r.Block(token("Hard_Point"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            // Count and active weapon go by position, without the Amount and Main_Weapon keywords
            // of the text form.
            r.Int(static_cast<int32_t>(d.weapons.size()));
            r.Int(d.active_weapon);
            for (const Entity_Definition::Weapon &w : d.weapons) {
                r.Int(token(w.hard_point));
                r.Int(token(w.type));
                r.Int(w.buffer_index);
            }
            r.Int(STATE_FILE_CLOSE_BRACE);
        });
    if (!d.detail_map.empty()) {
        r.Int(token("Detailled_Map"));
        r.String(d.detail_map);
    }
    if (!d.parts.empty() || !d.damage_map.empty())
        r.Block(token("Damage_Hierarchy"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            if (!d.damage_map.empty()) {
                r.Int(token("DamageMap"));
                // This zero word has no counterpart in the text form; it sits between token and
                // string, here and for each part below.
                r.Int(0);
                r.String(d.damage_map);
            }
            for (const Entity_Definition::Part &p : d.parts) {
                r.Int(token("Part"));
                r.Int(0);
                r.String(p.name);
                r.Int(p.damage_class);
                r.Int(p.hit_points);
            }
            r.Int(STATE_FILE_CLOSE_BRACE);
            // This zero follows the closing brace but is still written by fill, so it counts in
            // the block's size and CRC.
            r.Int(0);
        });
    if (d.has_detection)
        r.Block(token("Detection"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            for (int i = 0; i < 6; ++i) {
                r.Int(token(DETECTION_KEYWORDS[i]));
                r.Float(d.detection[i]);
            }
            r.Int(STATE_FILE_CLOSE_BRACE);
        });
    if (d.has_stats)
        r.Block(token("Stats"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            const std::pair<const char *, int> ints[] = {
                {"Sensors", d.sensors},   {"FireControl", d.fire_control}, {"Armor", d.armor},
                {"Size", d.size},         {"Maneuverabilty", d.maneuver}, {"Movement1", d.movement1},
                {"Movement2", d.movement2}};
            for (const auto &i : ints) {
                r.Int(token(i.first));
                r.Int(i.second);
            }
            r.Int(token("MaxWalkSpeed"));
            r.Float(d.max_walk_speed);
            r.Int(token("MaxRunSpeed"));
            r.Float(d.max_run_speed);
            r.Int(token("PerksFlaws"));
            // One token covers both masks, perks first.
            r.Int(static_cast<int32_t>(d.perks));
            r.Int(static_cast<int32_t>(d.flaws));
            r.Int(STATE_FILE_CLOSE_BRACE);
        });
    if (!d.sounds.empty())
        r.Block(token("Sound_File"), [&] {
            r.Int(STATE_FILE_OPEN_BRACE);
            for (const auto &s : d.sounds) {
                r.Int(token(s.first));
                r.String(s.second);
            }
            r.Int(STATE_FILE_CLOSE_BRACE);
        });
    // Unlike the text form, no block and no Points keyword: just the token and the number.
    if (d.damages >= 0) {
        r.Int(token("Damages"));
        r.Int(d.damages);
    }
    r.Int(0);
    if (error && !error->empty())
        return false;
    *out = bytes;
    return true;
}
