/*
 * Writes one weapon definition as text or as tokenised bytes, and fills a definition from a
 * catalogue weapon. Header_Entries lists the header's fields once, and both writers walk that
 * list, so a field added there reaches both forms in the same place. The record writer first runs
 * Check_Names, while the text writer prints what it is given. The record grows in a local buffer,
 * mostly as blocks with a length and checksum, and reaches the caller only when complete.
 */
#include "tools/lib/weapon_definition.h"

#include <cstdio>
#include <cstring>

#include "host/data_transfer.h"
#include "tools/lib/catalogue.h"
#include "util/dp_crc32.h"

namespace {

// The keyword tokens the weapon reader knows.
enum : uint32_t {
    OPEN = 2,
    CLOSE = 1,
    END = 0,
    HEADER = 109,
    GEOMETRY_FILE = 110,
    ALTERNATE_GEOMETRY = 111,
    ALG = 112,
    BULLET_GEOMETRY = 113,
};

// The reader's limits: node and bullet names 31 characters, other names
// 127, the short name 7, at most 4 levels of detail, reticles 0 to 6.
const size_t NODE_NAME_LIMIT = 31, FILE_NAME_LIMIT = 127, SHORT_NAME_LIMIT = 7, MAX_ALG = 4;
const int32_t RETICLE_KINDS = 7;

struct Keyword {
    const char *text;
    uint32_t token;
};

const Keyword TYPE_KEYWORDS[] = {{"Two_Handed_Weapon", 128},    {"Melee_Weapon", 129},
                                 {"Grenade_Weapon", 130},       {"Smoke_Grenade_Weapon", 131},
                                 {"HayWire_Grenade_Weapon", 132}, {"Remote_Grenade_Weapon", 345}};

// One header entry: keyword, token and the value in text and in bytes.
enum Kind { WORD, FLOAT, INT };
// Only the member that kind selects holds the value; the others are left empty or zero.
struct Entry {
    const char *keyword;
    uint32_t token;
    Kind kind;
    std::string word;
    float f;
    int32_t i;
};

// The header in writing order. Damages clears the damage word, so it comes
// before the collateral radius that adds a bit to it.
std::vector<Entry> Header_Entries(const Weapon_Definition &d)
{
    std::vector<Entry> e;
    // An empty name makes no entry, so its keyword is missing from both forms rather than followed
    // by nothing.
    auto word = [&e](const char *k, uint32_t t, const std::string &v) {
        if (!v.empty())
            e.push_back({k, t, WORD, v, 0, 0});
    };
    auto flt = [&e](const char *k, uint32_t t, float v) { e.push_back({k, t, FLOAT, "", v, 0}); };
    auto num = [&e](const char *k, uint32_t t, int32_t v) { e.push_back({k, t, INT, "", 0, v}); };
    word("POF", 114, d.pof);
    word("Firing_Sound", 115, d.firing_sound);
    word("Bullet_Sound", 116, d.bullet_sound);
    word("Empty_Sound", 117, d.empty_sound);
    word("Damaged_Sound", 118, d.damaged_sound);
    word("Weapon_Name", 127, d.weapon_name);
    flt("Next_Round_Time", 119, d.next_round_time);
    flt("Bullet_Velocity", 120, d.bullet_velocity);
    flt("Min_Range", 121, d.min_range);
    flt("Max_Range", 122, d.max_range);
    num("Burst", 123, d.burst);
    flt("NextBurst", 124, d.next_burst);
    num("Ammunition", 125, d.ammunition);
    num("Reticle", 126, d.reticle);
    flt("Damages", 173, d.damages);
    // The one figure that can be left out; the others are written even when zero.
    if (d.collateral_radius > 0)
        flt("Collateral_Radius", 316, d.collateral_radius);
    flt("Mortar_Angle", 338, d.mortar_angle);
    num("Trail_Effect", 348, d.trail_effect);
    num("Flash_Effect", 349, d.flash_effect);
    num("Auto_Burst", 365, d.auto_burst);
    return e;
}

// The match is exact, capitals included. The result points into the constant table, or is null for
// an unknown keyword.
const Keyword *Type_Keyword(const std::string &text)
{
    for (const Keyword &k : TYPE_KEYWORDS)
        if (text == k.text)
            return &k;
    return nullptr;
}

// A float written so that "%f" reads back the same value.
std::string Float_Text(float v)
{
    char text[48];
    // Nine significant digits are enough to tell any two floats apart: 0.1f becomes 0.100000001,
    // which reads back as the same float.
    snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Low byte first: 109 goes out as 6D 00 00 00.
void Put(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put_Float(Bytes &out, float v)
{
    uint32_t bits;
    // Copies the bit pattern, not the number: 1.0f is 3F800000 and goes out as 00 00 80 3F.
    memcpy(&bits, &v, 4);
    Put(out, bits);
}

void Put_Name(Bytes &out, const std::string &s)
{
    out.insert(out.end(), s.begin(), s.end());
    // The zero byte marks the end of the name. No length or padding is stored, so what follows may
    // start at any offset.
    out.push_back(0);
}

// token, checksum, length, content: the length counts from its own field,
// and the checksum covers that many bytes from it.
void Put_Block(Bytes &out, uint32_t token, const Bytes &content)
{
    Bytes sized;
    // The 4 is the length field itself: 12 bytes of content give a length of 16. The token and
    // checksum are not counted.
    Put(sized, static_cast<uint32_t>(content.size() + 4));
    sized.insert(sized.end(), content.begin(), content.end());
    Put(out, token);
    Put(out, dp_crc32(sized.data(), static_cast<int>(sized.size())));
    out.insert(out.end(), sized.begin(), sized.end());
}

bool Check_Names(const Weapon_Definition &d, std::string *error)
{
    // The rows point at the strings of d, so nothing is copied. An empty name passes, as it is
    // within every limit and has no forbidden character.
    struct Limit {
        const std::string *name;
        size_t limit;
        const char *what;
    } limits[] = {{&d.pof, NODE_NAME_LIMIT, "firing node"},       {&d.bullet_geometry, NODE_NAME_LIMIT, "bullet geometry"},
                  {&d.firing_sound, FILE_NAME_LIMIT, "sound"},    {&d.bullet_sound, FILE_NAME_LIMIT, "sound"},
                  {&d.empty_sound, FILE_NAME_LIMIT, "sound"},     {&d.damaged_sound, FILE_NAME_LIMIT, "sound"},
                  {&d.geometry, FILE_NAME_LIMIT, "model"},        {&d.weapon_name, SHORT_NAME_LIMIT, "weapon name"}};
    // White space would split a name in the text form, and quotes and braces are that form's own
    // marks.
    for (const Limit &l : limits)
        if (l.name->size() > l.limit || l.name->find_first_of(" \t\n\"{}") != std::string::npos) {
            *error = std::string("the ") + l.what + " name \"" + *l.name + "\" is too long or not one word";
            return false;
        }
    for (const std::string &a : d.alternates)
        if (a.size() > FILE_NAME_LIMIT || a.find_first_of(" \t\n\"{}") != std::string::npos) {
            *error = "the model name \"" + a + "\" is too long or not one word";
            return false;
        }
    // Having neither a model nor levels of detail is accepted; having both is not.
    if (d.alternates.size() > MAX_ALG || (!d.geometry.empty() && !d.alternates.empty())) {
        *error = "a weapon has one model or at most 4 levels of detail";
        return false;
    }
    if (d.reticle < 0 || d.reticle >= RETICLE_KINDS) {
        *error = "reticle kinds are 0 to 6";
        return false;
    }
    if (!d.type_keyword.empty() && !Type_Keyword(d.type_keyword)) {
        *error = "unknown weapon type \"" + d.type_keyword + "\"";
        return false;
    }
    return true;
}

}   // namespace

std::string Write_Weapon_Text(const Weapon_Definition &d)
{
    std::string t = "Header\n{\n";
    for (const Entry &e : Header_Entries(d)) {
        t += "\t" + std::string(e.keyword) + " ";
        t += e.kind == WORD ? e.word : e.kind == FLOAT ? Float_Text(e.f) : std::to_string(e.i);
        t += "\n";
    }
    // The type keyword stands alone, with no value after it, and closes the header in both forms.
    if (!d.type_keyword.empty())
        t += "\t" + d.type_keyword + "\n";
    t += "}\n";
    if (!d.geometry.empty())
        t += "Geometry_File\n{\n\t\"" + d.geometry + "\"\n}\n";
    if (!d.alternates.empty()) {
        t += "Alternate_Geometry\n{\n";
        // Names after Alg are written bare, while the single model name and the bullet geometry
        // are quoted.
        for (const std::string &a : d.alternates)
            t += "\tAlg " + a + "\n";
        t += "}\n";
    }
    if (!d.bullet_geometry.empty())
        t += "Bullet_Geometry_File\n{\n\t\"" + d.bullet_geometry + "\"\n}\n";
    return t;
}

bool Write_Weapon_Record(const Weapon_Definition &d, Bytes *out, std::string *error)
{
    // A refused definition leaves *out untouched.
    if (!Check_Names(d, error))
        return false;
    Bytes r;
    Bytes header;
    // The opening and closing tokens are part of the content, so the block's length and checksum
    // cover them.
    Put(header, OPEN);
    for (const Entry &e : Header_Entries(d)) {
        // No type is stored with the value, so the token alone tells a reader whether a name, a
        // float or an integer follows. A negative integer keeps its bits: -1 goes out as FF FF FF
        // FF.
        Put(header, e.token);
        if (e.kind == WORD)
            Put_Name(header, e.word);
        else if (e.kind == FLOAT)
            Put_Float(header, e.f);
        else
            Put(header, static_cast<uint32_t>(e.i));
    }
    // Check_Names has already refused unknown keywords, so a null here means an ordinary weapon,
    // which gets no type token.
    if (const Keyword *k = d.type_keyword.empty() ? nullptr : Type_Keyword(d.type_keyword))
        Put(header, k->token);
    Put(header, CLOSE);
    Put_Block(r, HEADER, header);
    if (!d.geometry.empty()) {
        Bytes g;
        // This block holds just the name, without the opening and closing tokens that the list of
        // alternates has.
        Put_Name(g, d.geometry);
        Put_Block(r, GEOMETRY_FILE, g);
    }
    if (!d.alternates.empty()) {
        Bytes a;
        Put(a, OPEN);
        for (const std::string &name : d.alternates) {
            // Each name has its own ALG token, and CLOSE ends the list; no count is stored.
            Put(a, ALG);
            Put_Name(a, name);
        }
        Put(a, CLOSE);
        Put_Block(r, ALTERNATE_GEOMETRY, a);
    }
    // The bullet geometry goes straight into the record as token and name, with no length or
    // checksum, so Put_Block must not be used for it.
    if (!d.bullet_geometry.empty()) {
        Put(r, BULLET_GEOMETRY);
        Put_Name(r, d.bullet_geometry);
    }
    Put(r, END);
    *out = r;
    return true;
}

Weapon_Definition Catalogue_Weapon_Definition(const Cat_Weapon &w, const std::string &geometry_file)
{
    Weapon_Definition d;
    bool drawn = false;
    // True when the file is among the weapon's own geometries, which decides between two levels of
    // detail and a single model.
    for (const Cat_Geometry &g : w.geometries)
        drawn = drawn || g.file == geometry_file;
    // Exactly one of alternates and geometry is filled, as Check_Names demands. The order counts:
    // the outside model is the first level, the cockpit model the second.
    if (drawn)
        d.alternates = {geometry_file + ".m", Cat_Cockpit_Model(geometry_file) + ".m"};
    else
        d.geometry = geometry_file + ".m";
    d.bullet_geometry = w.bullet_geometry;
    d.pof = w.firing_node;
    d.firing_sound = w.firing_sound;
    d.bullet_sound = w.bullet_sound;
    d.empty_sound = w.empty_sound;
    d.damaged_sound = w.damaged_sound;
    // Cut to fit the limit in Check_Names: "Autocannon" becomes "Autocan". The other names are
    // copied whole, so one that is too long makes the record writer fail.
    d.weapon_name = w.short_name.substr(0, SHORT_NAME_LIMIT);
    // The minimum range and mortar angle are not set from the catalogue and keep their defaults, 0
    // and -15.
    d.next_round_time = w.round_time;
    d.bullet_velocity = w.bullet_velocity;
    d.max_range = static_cast<float>(w.range);
    d.burst = w.burst;
    d.auto_burst = w.auto_burst;
    d.next_burst = w.burst_pause;
    // For a weapon without ammunition the catalogue's round count is ignored and the energy-weapon
    // constant stands in its place.
    d.ammunition = w.ammoless ? DT_ENERGY_WEAPON_AMMO : w.rounds;
    d.reticle = w.reticle;
    d.damages = static_cast<float>(w.damage);
    d.collateral_radius = w.collateral;
    d.trail_effect = w.trail;
    d.flash_effect = w.flash;
    // A grenade of any other kind falls back to the plain grenade keyword, and a family not named
    // here leaves the type empty. The spellings must match TYPE_KEYWORDS, or Check_Names refuses
    // the definition.
    if (w.family == "Grenade")
        d.type_keyword = w.grenade_kind == "remote"    ? "Remote_Grenade_Weapon"
                         : w.grenade_kind == "haywire" ? "HayWire_Grenade_Weapon"
                         : w.grenade_kind == "smoke"   ? "Smoke_Grenade_Weapon"
                                                       : "Grenade_Weapon";
    else if (w.family == "Sword" || w.family == "BattleAxe")
        d.type_keyword = "Melee_Weapon";
    return d;
}
