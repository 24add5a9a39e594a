/*
 * Turns the catalogue's text files into the records of a Catalogue and answers lookups on them.
 * Text goes through split, which makes lines of words, then nest, which makes a tree of
 * Cat_Statement; the read_ functions turn each statement into a chassis, unit or weapon, and
 * Load_Catalogue runs them in order and checks what must be unique across records. Parsing and
 * loading report failure by returning false with a message, and stop at the first error, leaving
 * the output partly filled. The lookups work on a catalogue that has been loaded.
 */
#include "tools/lib/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

std::string Cat_Statement::where() const
{
    return file + ":" + std::to_string(line) + ": ";
}

namespace {

// One source line after splitting. With opens set, the final "{" is already taken off the words;
// with closes set, the words are empty. The line number is kept for error messages.
struct Line_Words {
    int line;
    std::vector<std::string> words;
    bool opens = false;
    bool closes = false;
};

// Splits the text into statements of words, one a line; "{" ending a line
// opens a block, a line of "}" closes one.
bool split(const std::string &text, const std::string &file, std::vector<Line_Words> *lines, std::string *error)
{
    int line = 1;
    size_t i = 0;
    Line_Words current{line, {}};
    // Ends the current line. Blank and comment-only lines have no words and leave no entry.
    auto flush = [&]() {
        if (!current.words.empty()) {
            // Only a last word "{" opens a block. It is removed so that word counts see just the
            // keyword and its values: variant "A" ITEM { leaves three words.
            if (current.words.back() == "{") {
                current.words.pop_back();
                current.opens = true;
            }
            // A "}" closes a block only when it stands alone on its line; with other words beside
            // it, it is an ordinary word.
            if (current.words.size() == 1 && current.words[0] == "}" && !current.opens) {
                current.words.clear();
                current.closes = true;
            }
            lines->push_back(current);
        }
        current = Line_Words{line, {}};
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            ++line;
            // flush ran before the count went up and gave the fresh entry the old number, so it is
            // set again here.
            current.line = line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // Skipping the carriage return makes files with either kind of line ending read alike.
            ++i;
        } else if (c == '#') {
            // Stops at the line end without consuming it, so that the newline branch still flushes
            // the words before the comment and counts the line.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '"') {
            std::string word;
            ++i;
            for (;;) {
                if (i >= text.size() || text[i] == '\n') {
                    *error = file + ":" + std::to_string(line) + ": unterminated quoted text";
                    return false;
                }
                if (text[i] == '"')
                    break;
                // \n and \t become a line break and a tab; after any other backslash the next
                // character stands for itself, which is how a quote gets into quoted text.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char e = text[++i];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    word += text[i];
                }
                ++i;
            }
            ++i;
            // Pushed even when empty, so "" counts as a value. The quotes are gone from here on:
            // later code cannot tell a quoted word from a bare one.
            current.words.push_back(word);
        } else {
            std::string word;
            // A bare word ends at white space or "#", not at a brace or quote. So "ITEM{" is one
            // word and opens no block; the brace needs a space before it.
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r' &&
                   text[i] != '#')
                word += text[i++];
            current.words.push_back(word);
        }
    }
    // The last line may lack a newline, in which case its words are still waiting here.
    flush();
    return true;
}

// Builds the statement tree by recursion. All levels share the cursor *at: a nested call consumes
// lines up to and including its own "}", and the caller goes on with the line after it. inBlock
// tells whether a "}" is expected (nested) or an error (top level).
bool nest(const std::vector<Line_Words> &lines, size_t *at, const std::string &file, bool inBlock,
          std::vector<Cat_Statement> *out, std::string *error)
{
    while (*at < lines.size()) {
        const Line_Words &l = lines[(*at)++];
        if (l.closes) {
            if (!inBlock) {
                *error = file + ":" + std::to_string(l.line) + ": \"}\" without a block";
                return false;
            }
            return true;
        }
        Cat_Statement s;
        s.file = file;
        s.line = l.line;
        s.words = l.words;
        if (l.opens && !nest(lines, at, file, true, &s.block, error))
            return false;
        out->push_back(s);
    }
    if (inBlock) {
        *error = file + ": a block is not closed at the end of the file";
        return false;
    }
    return true;
}

// Returns false in every case, so that a caller can set the message and leave with one return
// statement.
bool fail(const Cat_Statement &s, const std::string &message, std::string *error)
{
    *error = s.where() + message;
    return false;
}

// The whole word must be a decimal number: "12" and "-3" pass, "12x" stops at the x and fails, and
// an empty word is refused separately because strtol would leave *end at zero for it. *out is
// untouched on failure.
bool to_int(const Cat_Statement &s, const std::string &word, int *out, std::string *error)
{
    char *end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end)
        return fail(s, "\"" + word + "\" is not a whole number", error);
    *out = static_cast<int>(v);
    return true;
}

// Same rule as to_int, with strtof: the word must be used up to its end, and *out changes only on
// success.
bool to_float(const Cat_Statement &s, const std::string &word, float *out, std::string *error)
{
    char *end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    if (word.empty() || *end)
        return fail(s, "\"" + word + "\" is not a number", error);
    *out = v;
    return true;
}

// The count includes the keyword, while the message counts values only: need(s, 4) accepts a
// keyword with three values.
bool need(const Cat_Statement &s, size_t words, std::string *error)
{
    if (s.words.size() != words)
        return fail(s, "\"" + s.words[0] + "\" takes " + std::to_string(words - 1) + " values", error);
    return true;
}

// Reads a keyword followed by name and value pairs, hence an odd word count: "stats size 6 armor
// 15" has five. Statistics not named keep their value, which lets a variant override just some of
// its chassis's.
bool read_stats(const Cat_Statement &s, Cat_Stats *stats, std::string *error)
{
    if (s.words.size() % 2 != 1)
        return fail(s, "stats come as name and value pairs", error);
    for (size_t i = 1; i < s.words.size(); i += 2) {
        const std::string &n = s.words[i];
        int *field = n == "size" ? &stats->size : n == "armor" ? &stats->armor : n == "sensors" ? &stats->sensors
                   : n == "fire_control" ? &stats->fire_control : n == "maneuver" ? &stats->maneuver
                   : n == "move1" ? &stats->move1 : n == "move2" ? &stats->move2 : nullptr;
        if (!field)
            return fail(s, "unknown statistic \"" + n + "\"", error);
        if (!to_int(s, s.words[i + 1], field, error))
            return false;
    }
    return true;
}

// The key under which names are compared: first 8 characters, upper case, so "hunter_one" and
// "HUNTER_OTHER" both become "HUNTER_O". The cast to unsigned char is needed because toupper is
// undefined for negative values.
std::string upper8(const std::string &name)
{
    std::string u = name.substr(0, 8);
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Reads one variant block. The chassis is the one still being read, so only what stood above this
// block is filled in.
bool read_variant(const Cat_Statement &s, const Cat_Chassis &chassis, Cat_Variant *v, std::string *error)
{
    if (s.words.size() < 3 || s.words.size() > 4 || (s.words.size() == 4 && s.words[3] != "hidden"))
        return fail(s, "variant \"NAME\" ITEM [hidden] {", error);
    v->name = s.words[1];
    v->item = s.words[2];
    v->hidden = s.words.size() == 4;
    // Starts from the chassis's statistics as read so far. A chassis "stats" line must therefore
    // come before its variants; one placed after them does not reach them.
    v->stats = chassis.stats;
    for (const Cat_Statement &b : s.block) {
        const std::string &k = b.words[0];
        if (k == "weapon") {
            Cat_Mount m;
            if (!need(b, 4, error) || !to_int(b, b.words[3], &m.rounds, error))
                return false;
            m.hard_point = b.words[1];
            // The code stays text here: chassis records are built before the weapon records, so it
            // cannot be looked up yet.
            m.code = b.words[2];
            if (Cat_Hard_Point_Bit(m.hard_point) < 0)
                return fail(b, "unknown hard point \"" + m.hard_point + "\"", error);
            v->weapons.push_back(m);
        } else if (k == "main") {
            if (!need(b, 2, error) || !to_int(b, b.words[1], &v->main_weapon, error))
                return false;
        } else if (k == "stats") {
            if (!read_stats(b, &v->stats, error))
                return false;
        } else if (k == "perk") {
            int value = 0;
            if (!need(b, 3, error) || !to_int(b, b.words[2], &value, error))
                return false;
            // Perks are kept in file order as keyword and value.
            v->perks.emplace_back(b.words[1], value);
        } else {
            return fail(b, "unknown variant line \"" + k + "\"", error);
        }
    }
    if (v->weapons.size() > 7)
        return fail(s, "a variant mounts at most seven weapons", error);
    if (v->perks.size() > 11)
        return fail(s, "a variant carries at most eleven perks and flaws", error);
    return true;
}

// Reads one chassis block; read_unit also uses it. Lines may come in any order except that "stats"
// has to precede the variants that build on it.
bool read_chassis(const Cat_Statement &s, Cat_Chassis *c, std::string *error)
{
    if (!need(s, 2, error))
        return false;
    c->name = s.words[1];
    for (const Cat_Statement &b : s.block) {
        const std::string &k = b.words[0];
        // Keys that take a single text map straight to their field; for other keys the pointer is
        // null and the branches below decide.
        std::string *text = k == "file" ? &c->file : k == "class" ? &c->vehicle_class
                          : k == "movement" ? &c->movement : k == "sms" ? &c->sms : k == "reach" ? &c->reach
                          : k == "group" ? &c->group : k == "picture" ? &c->picture : k == "notes" ? &c->notes
                          : nullptr;
        // Must be tested before the general text branch, which would refuse three words. "reach
        // multi single" stores "multi" and sets also_single; "reach single multi" fails.
        if (text == &c->reach && b.words.size() == 3) {
            if (b.words[1] != "multi" || b.words[2] != "single")
                return fail(b, "a second reach is \"single\" after \"multi\"", error);
            c->reach = b.words[1];
            c->also_single = true;
        } else if (text) {
            if (!need(b, 2, error))
                return false;
            *text = b.words[1];
        } else if (k == "hardpoints") {
            // Replaces the list, so a second "hardpoints" line overrides the first instead of
            // adding to it.
            c->hard_points.assign(b.words.begin() + 1, b.words.end());
            for (const std::string &hp : c->hard_points)
                if (Cat_Hard_Point_Bit(hp) < 0)
                    return fail(b, "unknown hard point \"" + hp + "\"", error);
        } else if (k == "stats") {
            if (!read_stats(b, &c->stats, error))
                return false;
        } else if (k == "detection") {
            if (!need(b, 7, error))
                return false;
            for (int i = 0; i < 6; ++i)
                if (!to_float(b, b.words[1 + i], &c->detection[i], error))
                    return false;
        } else if (k == "variant") {
            Cat_Variant v;
            // Passes the half-read chassis so that the variant can copy its statistics.
            if (!read_variant(b, *c, &v, error))
                return false;
            c->variants.push_back(v);
        } else {
            return fail(b, "unknown chassis line \"" + k + "\"", error);
        }
    }
    // Checked after the loop, once every line has been seen, since the class and file lines may
    // stand anywhere in the block.
    if (Cat_Vehicle_Class(c->vehicle_class) < 0)
        return fail(s, "unknown vehicle class \"" + c->vehicle_class + "\"", error);
    if (c->file.empty() || c->file.size() > 8)
        return fail(s, "a chassis needs a file name of 1 to 8 characters", error);
    return true;
}

// A unit of units.cat: a chassis block whose "kind" line stands for the
// vehicle class.
bool read_unit(const Cat_Statement &s, Cat_Chassis *c, std::string *error)
{
    // Works on a copy of the statement with the "kind" lines taken out, because read_chassis would
    // refuse them as unknown. If there are several, the last one counts.
    Cat_Statement plain = s;
    plain.block.clear();
    std::string kind;
    for (const Cat_Statement &b : s.block) {
        if (b.words[0] != "kind") {
            plain.block.push_back(b);
            continue;
        }
        if (!need(b, 2, error))
            return false;
        kind = b.words[1];
    }
    Cat_Statement cls = s;
    cls.block.clear();
    cls.words = {"class", "mount"};
    plain.block.push_back(cls);
    if (!read_chassis(plain, c, error))
        return false;
    // A unit without a "kind" line fails here too, as kind is then still empty.
    if (kind != "mount" && kind != "infantry" && kind != "chicken" && kind != "turret" && kind != "spacecraft")
        return fail(s, "unknown unit kind \"" + kind + "\"", error);
    c->vehicle_class = kind;
    return true;
}

// Decides which lines read_weapon hands to read_simulation_weapon_line. The two must be changed
// together: the reader treats any keyword it has no branch for as "trail".
bool Is_Simulation_Weapon_Line(const std::string &k)
{
    for (const char *line : {"firing_node", "sounds", "timing", "bursts", "bullet", "reticle", "flash", "trail",
                             "collateral", "grenade"})
        if (k == line)
            return true;
    return false;
}

// The lines of what the simulation's weapon definition reads.
bool read_simulation_weapon_line(const Cat_Statement &b, Cat_Weapon *w, std::string *error)
{
    const std::string &k = b.words[0];
    if (k == "firing_node") {
        if (!need(b, 2, error))
            return false;
        w->firing_node = b.words[1];
        return true;
    }
    if (k == "sounds") {
        if (!need(b, 5, error))
            return false;
        // The order of this table is the order of values on the line: firing, bullet, empty,
        // damaged. A "-" stands for no sound and is stored as empty text.
        std::string *names[4] = {&w->firing_sound, &w->bullet_sound, &w->empty_sound, &w->damaged_sound};
        for (int i = 0; i < 4; ++i)
            *names[i] = b.words[1 + i] == "-" ? "" : b.words[1 + i];
        return true;
    }
    if (k == "timing")
        return need(b, 3, error) && to_float(b, b.words[1], &w->round_time, error) &&
               to_float(b, b.words[2], &w->burst_pause, error);
    if (k == "bursts")
        return need(b, 3, error) && to_int(b, b.words[1], &w->burst, error) &&
               to_int(b, b.words[2], &w->auto_burst, error);
    if (k == "bullet") {
        // The speed, then the rounds' model when they have one.
        if (b.words.size() != 3 && !need(b, 2, error))
            return false;
        if (!to_float(b, b.words[1], &w->bullet_velocity, error))
            return false;
        w->bullet_geometry = b.words.size() > 2 ? b.words[2] : "";
        return true;
    }
    if (k == "collateral")
        return need(b, 2, error) && to_float(b, b.words[1], &w->collateral, error);
    // Load_Catalogue further requires the weapon's family to be "Grenade" when a kind is given.
    if (k == "grenade") {
        if (!need(b, 2, error))
            return false;
        w->grenade_kind = b.words[1];
        for (const char *kind : {"hand", "remote", "haywire", "smoke"})
            if (w->grenade_kind == kind)
                return true;
        return fail(b, "grenade kinds are hand, remote, haywire and smoke", error);
    }
    // The remaining keywords each take one whole number. The last case is a catch-all for "trail",
    // so a new keyword needs its own branch before this point. Only the reticle has its range
    // checked.
    int *number = k == "reticle" ? &w->reticle : k == "flash" ? &w->flash : &w->trail;
    if (!need(b, 2, error) || !to_int(b, b.words[1], number, error))
        return false;
    if (k == "reticle" && (w->reticle < 0 || w->reticle > 6))
        return fail(b, "reticle kinds are 0 to 6", error);
    return true;
}

// Reads one weapon block. The catalogue is passed in because geometry lines add to its shared list
// of geometry files.
bool read_weapon(const Cat_Statement &s, Catalogue *cat, Cat_Weapon *w, std::string *error)
{
    if (!need(s, 3, error))
        return false;
    w->code = s.words[1];
    w->name = s.words[2];
    for (const Cat_Statement &b : s.block) {
        const std::string &k = b.words[0];
        std::string *text = k == "short" ? &w->short_name : k == "family" ? &w->family : k == "sub" ? &w->sub
                          : k == "description" ? &w->description : nullptr;
        int *number = k == "threat" ? &w->threat : k == "size" ? &w->size : k == "rounds" ? &w->rounds
                    : k == "range" ? &w->range : k == "damage" ? &w->damage : nullptr;
        if (text) {
            if (!need(b, 2, error))
                return false;
            *text = b.words[1];
        } else if (number) {
            if (!need(b, 2, error) || !to_int(b, b.words[1], number, error))
                return false;
        } else if (k == "ammo_threat") {
            if (!need(b, 2, error) || !to_float(b, b.words[1], &w->ammo_threat, error))
                return false;
        } else if (k == "loads") {
            if (!need(b, 3, error) || !to_int(b, b.words[1], &w->default_loads, error) ||
                !to_int(b, b.words[2], &w->max_loads, error))
                return false;
            // "loads 0 3" passes: a weapon may start with none. "loads 0 0" fails because the
            // maximum has to be at least 1.
            if (w->default_loads < 0 || w->default_loads > w->max_loads || w->max_loads < 1)
                return fail(b, "loads DEFAULT MAXIMUM: 0 <= DEFAULT <= MAXIMUM, MAXIMUM at least 1", error);
        } else if (k == "ammoless") {
            w->ammoless = true;
        } else if (Is_Simulation_Weapon_Line(k)) {
            if (!read_simulation_weapon_line(b, w, error))
                return false;
        } else if (k == "geometry") {
            // The leading words that name vehicle classes are the classes, the next word is the
            // file and the rest are hard points: geometry gear strider "GUN" HP1 HP2 stops at
            // index 3, the file. A file named like a class would be taken for one, even in quotes.
            Cat_Geometry g;
            size_t i = 1;
            for (; i < b.words.size() && Cat_Vehicle_Class(b.words[i]) >= 0; ++i)
                g.vehicle_classes.push_back(b.words[i]);
            // Either no class came first, or the classes used up the line and no file name is
            // left.
            if (g.vehicle_classes.empty() || i >= b.words.size())
                return fail(b, "geometry CLASS... \"FILE\" HARD_POINT...", error);
            g.file = b.words[i++];
            if (g.file.empty() || g.file.size() > 8)
                return fail(b, "a geometry file name has 1 to 8 characters", error);
            g.hard_points.assign(b.words.begin() + static_cast<long>(i), b.words.end());
            for (const std::string &hp : g.hard_points)
                if (Cat_Hard_Point_Bit(hp) < 0)
                    return fail(b, "unknown hard point \"" + hp + "\"", error);
            // Each distinct file name is stored once, in order of first use. The match is exact,
            // so two spellings that differ only in case get two entries, which check_model_names
            // then refuses.
            size_t at = 0;
            while (at < cat->geometry_files.size() && cat->geometry_files[at] != g.file)
                ++at;
            if (at == cat->geometry_files.size())
                cat->geometry_files.push_back(g.file);
            // Counted from 1: files A, B, A in turn get 1, 2, 1.
            g.file_index = static_cast<int>(at) + 1;
            w->geometries.push_back(g);
        } else {
            return fail(b, "unknown weapon line \"" + k + "\"", error);
        }
    }
    return true;
}

bool read_file(const std::string &dir, const char *name, std::vector<Cat_Statement> *out, std::string *error)
{
    return Cat_Parse_File(dir + "/" + name, out, error);
}

// Every model the catalogue names (the chassis's and units' files, the
// weapons' geometry files) and its cockpit model go into one folder of the
// data tree, where the game tells files apart by their first 8 characters:
// two that share them would stand in for each other.
bool check_model_names(const Catalogue &cat, std::string *error)
{
    std::map<std::string, std::string> taken;   // first 8 characters, what took them
    // Claims a name, or fails naming the earlier holder: emplace leaves an existing entry as it is
    // and returns it.
    auto take = [&](const std::string &name, const std::string &what) {
        auto at = taken.emplace(upper8(name), what);
        if (at.second)
            return true;
        *error = what + " shares its first 8 characters with " + at.first->second;
        return false;
    };
    std::vector<std::string> stems;
    for (const std::vector<Cat_Chassis> *list : {&cat.chassis, &cat.units})
        for (const Cat_Chassis &c : *list)
            stems.push_back(c.file);
    stems.insert(stems.end(), cat.geometry_files.begin(), cat.geometry_files.end());
    for (const std::string &stem : stems)
        if (!take(stem, "the model \"" + stem + "\""))
            return false;
    // Cockpit names are claimed after all the models, in the same map, so they are tested against
    // models and each other. "ABCDEFGH" and "ABCDEFGX" differ as models, yet both give "ABCDEFG_"
    // and fail here.
    for (const std::string &stem : stems) {
        const std::string cockpit = Cat_Cockpit_Model(stem);
        if (!take(cockpit, "the cockpit model \"" + cockpit + "\" of \"" + stem + "\""))
            return false;
    }
    return true;
}

} // namespace

// Cuts the stem to 7 characters so that the underscore still falls within the first 8: "HUNTER"
// gives "HUNTER_", "ABCDEFGH" gives "ABCDEFG_".
std::string Cat_Cockpit_Model(const std::string &stem)
{
    return stem.substr(0, 7) + "_";
}

// Splits the whole text before nesting any of it, so a quoting error is reported ahead of a
// misplaced brace. Statements are added to *out, and file is used only for messages.
bool Cat_Parse_Text(const std::string &text, const std::string &file, std::vector<Cat_Statement> *out,
                    std::string *error)
{
    std::vector<Line_Words> lines;
    if (!split(text, file, &lines, error))
        return false;
    size_t at = 0;
    return nest(lines, &at, file, false, out, error);
}

bool Cat_Parse_File(const std::string &path, std::vector<Cat_Statement> *out, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Cat_Parse_Text(text.str(), path, out, error);
}

// HP1 to HP8 give bits 0 to 7 ("HP3" is '3' - '1' = 2), GRE gives 8 and anything else -1. Case
// matters. The readers use the -1 to refuse unknown names.
int Cat_Hard_Point_Bit(const std::string &name)
{
    if (name == "GRE")
        return 8;
    if (name.size() == 3 && name[0] == 'H' && name[1] == 'P' && name[2] >= '1' && name[2] <= '8')
        return name[2] - '1';
    return -1;
}

// Returns the place in the table, so reordering it changes the numbers callers get; the loop bound
// must match its length. read_weapon also relies on -1 to find where a geometry line's classes
// end.
int Cat_Vehicle_Class(const std::string &name)
{
    static const char *const kClasses[] = {"gear", "smallgear", "largegear", "strider", "frame",
                                           "mount", "wheel", "hover", "vtol"};
    for (int i = 0; i < 9; ++i)
        if (name == kClasses[i])
            return i;
    return -1;
}

// Returns a pointer into the catalogue itself, or null for an unknown code. It holds only while
// the weapon lists are not changed. Load_Catalogue refuses repeated codes, so at most one weapon
// matches.
const Cat_Weapon *Catalogue::Find_Weapon(const std::string &code) const
{
    for (const Cat_Weapon_Class &c : weapon_classes)
        for (const Cat_Weapon &w : c.weapons)
            if (w.code == code)
                return &w;
    return nullptr;
}

// Lists hard point and geometry file for the mounts of the first variant that is not hidden. With
// no such variant it succeeds and adds nothing. On failure, entries added for earlier mounts stay
// in *out.
bool Cat_Shown_Weapons(const Catalogue &catalogue, const Cat_Chassis &chassis, std::vector<Cat_Shown_Weapon> *out,
                       std::string *error)
{
    const Cat_Variant *variant = nullptr;
    for (const Cat_Variant &v : chassis.variants)
        if (!v.hidden && !variant)
            variant = &v;
    if (!variant)
        return true;
    for (size_t k = 0; k < variant->weapons.size(); ++k) {
        const Cat_Mount &m = variant->weapons[k];
        // A later HP1 mount ends the list: mounts at HP1, HP2, HP1, HP3 show just the first two.
        if (m.hard_point == "HP1" && k != 0)
            break;
        const Cat_Weapon *weapon = catalogue.Find_Weapon(m.code);
        const Cat_Geometry *shape = nullptr;
        // Takes the first geometry that lists both the chassis's class and the mount's hard point.
        // For an unknown weapon code the loop does not run, so that case ends in the same error as
        // a missing geometry.
        for (size_t g = 0; weapon && !shape && g < weapon->geometries.size(); ++g) {
            const Cat_Geometry &c = weapon->geometries[g];
            if (std::count(c.vehicle_classes.begin(), c.vehicle_classes.end(), chassis.vehicle_class) &&
                std::count(c.hard_points.begin(), c.hard_points.end(), m.hard_point))
                shape = &c;
        }
        if (!shape) {
            *error = variant->name + ": no geometry of " + m.code + " for a " + chassis.vehicle_class + " at " +
                     m.hard_point;
            return false;
        }
        out->push_back({m.hard_point, shape->file});
    }
    return true;
}

// Load_Catalogue merges repeated classes, so walking them can leave file order. With one weapon
// each under classes A, B, A, numbered 0, 1, 2, the walk gives 0, 2, 1 and the sort restores 0, 1,
// 2. The pointers lead into the catalogue.
std::vector<const Cat_Weapon *> Catalogue::Weapons_In_File_Order() const
{
    std::vector<const Cat_Weapon *> out;
    for (const Cat_Weapon_Class &c : weapon_classes)
        for (const Cat_Weapon &w : c.weapons)
            out.push_back(&w);
    std::sort(out.begin(), out.end(), [](const Cat_Weapon *a, const Cat_Weapon *b) { return a->number < b->number; });
    return out;
}

// Expects an empty catalogue: records are appended and indices follow from the list sizes, while
// the sets that catch duplicates start afresh on each call. All required files are parsed before
// any record is built; the rules are kept as plain statements.
bool Load_Catalogue(const std::string &dir, Catalogue *cat, std::string *error)
{
    std::vector<Cat_Statement> chassis, weapons, perks;
    if (!read_file(dir, "chassis.cat", &chassis, error) || !read_file(dir, "weapons.cat", &weapons, error) ||
        !read_file(dir, "perks.cat", &perks, error) || !read_file(dir, "rules.cat", &cat->rules, error))
        return false;

    std::set<std::string> chassisNames, chassisFiles, variantItems;
    for (const Cat_Statement &s : chassis) {
        if (s.words[0] != "chassis")
            return fail(s, "expected \"chassis\"", error);
        Cat_Chassis c;
        if (!read_chassis(s, &c, error))
            return false;
        // Chassis are numbered from 1 in file order.
        c.index = static_cast<int>(cat->chassis.size()) + 1;
        if (!chassisNames.insert(upper8(c.name)).second || !chassisFiles.insert(upper8(c.file)).second)
            return fail(s, "chassis \"" + c.name + "\" repeats a name or file in its first 8 characters", error);
        // Items have to be unique over the variants of all chassis, not just within one.
        for (const Cat_Variant &v : c.variants)
            if (v.item.empty() || v.item.size() > 8 || !variantItems.insert(upper8(v.item)).second)
                return fail(s, "variant item \"" + v.item + "\" is empty, too long or not unique", error);
        cat->chassis.push_back(c);
    }

    std::vector<Cat_Statement> units;
    // units.cat is optional: when it cannot be opened, the list stays empty and loading goes on.
    if (std::ifstream(dir + "/units.cat") && !read_file(dir, "units.cat", &units, error))
        return false;
    for (const Cat_Statement &s : units) {
        if (s.words[0] != "unit")
            return fail(s, "expected \"unit\"", error);
        Cat_Chassis c;
        if (!read_unit(s, &c, error))
            return false;
        // Uses the same set as the chassis files, so a unit cannot take a chassis's file either.
        // Units have their own numbering, again from 1.
        if (!chassisFiles.insert(upper8(c.file)).second)
            return fail(s, "unit \"" + c.name + "\" repeats a file in its first 8 characters", error);
        c.index = static_cast<int>(cat->units.size()) + 1;
        cat->units.push_back(c);
    }

    std::set<std::string> codes;
    int weaponNumber = 0;
    for (const Cat_Statement &s : weapons) {
        if (s.words[0] != "class" || s.words.size() != 3)
            return fail(s, "expected class KIND \"NAME\" {", error);
        // A class given again with the same kind and name adds to the earlier entry. The pointer
        // stays good during the loop below, which adds no classes.
        Cat_Weapon_Class *wc = nullptr;
        for (Cat_Weapon_Class &earlier : cat->weapon_classes)
            if (earlier.kind == s.words[1] && earlier.name == s.words[2])
                wc = &earlier;
        if (!wc) {
            cat->weapon_classes.push_back(Cat_Weapon_Class());
            wc = &cat->weapon_classes.back();
            wc->kind = s.words[1];
            wc->name = s.words[2];
        }
        for (const Cat_Statement &b : s.block) {
            if (b.words[0] != "weapon")
                return fail(b, "expected \"weapon\"", error);
            Cat_Weapon w;
            if (!read_weapon(b, cat, &w, error))
                return false;
            if (!codes.insert(w.code).second)
                return fail(b, "weapon code " + w.code + " is given twice", error);
            // Tested once the whole block is read, because the family line may come after the
            // grenade line.
            if (!w.grenade_kind.empty() && w.family != "Grenade")
                return fail(b, "weapon " + w.code + ": only a grenade takes a grenade kind", error);
            // Runs on across classes from 0, unlike the chassis and unit indices;
            // Weapons_In_File_Order sorts by it.
            w.number = weaponNumber++;
            wc->weapons.push_back(w);
        }
    }

    for (const Cat_Statement &s : perks) {
        // A wrong word count first sets need's message, which this one then replaces with the full
        // form of the line.
        if ((s.words[0] != "perk" && s.words[0] != "flaw") || !need(s, 6, error))
            return fail(s, "expected perk|flaw KEY BITS \"short\" \"list\" \"notes\"", error);
        Cat_Perk p;
        p.flaw = s.words[0] == "flaw";
        p.keyword = s.words[1];
        if (!to_int(s, s.words[2], &p.bits, error))
            return false;
        p.short_name = s.words[3];
        p.list_name = s.words[4];
        p.notes = s.words[5];
        cat->perks.push_back(p);
    }
    // Has to come last, as it compares the files of chassis, units and weapon geometries together.
    return check_model_names(*cat, error);
}

// A chassis is judged by its movement, a unit by vehicle_class, where read_unit has put the kind.
// Infantry gives "soldier", "mount" and "chicken" give their own names, and other units, like
// chassis that are not walkers, give an empty string.
std::string Cat_Animation_Source(const Cat_Chassis &c, bool unit)
{
    if (!unit)
        return c.movement == "walker" ? "gear" : "";
    if (c.vehicle_class == "infantry")
        return "soldier";
    return c.vehicle_class == "mount" || c.vehicle_class == "chicken" ? c.vehicle_class : "";
}
