/*
 * Turns a world's text form into its binary form. Write_Ann_World reads the text token by token
 * and hands each known block to a Writer method, which appends the matching binary record to one
 * shared buffer, while the definitions that objects and spawners name collect in a table of their
 * own. The lexers and the direct scans share one file position, so a method must use up its own
 * block before the world's loop goes on. Team records are held back until the whole text is read.
 * Last come the header, tables, mission block and records, put together in that order and wrapped
 * with a checksum and the saved state.
 */
#include "tools/lib/ann_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/lib/spawner_record.h"
#include "util/dp_crc32.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

namespace ann_writer {

// The record tags and keys: the world keyword table's tokens.
enum {
    TAG_END = 0,
    KEY_END = 1,
    TAG_MISSION = 24,
    TAG_WORLD_STATUS = 28,
    KEY_FOG_MIN = 29,
    KEY_FOG_INTENSITY = 31,
    KEY_FOG_RED = 32,
    KEY_FOG_ALPHA = 35,
    KEY_CLIPPING = 36,
    KEY_LIGHT_AMBIENT = 37,
    KEY_LIGHT_Z = 41,
    KEY_LIGHT_RED = 42,
    KEY_LIGHT_BLUE = 44,
    KEY_WATER_LEVEL = 45,
    KEY_WATER_ALPHA = 46,
    KEY_WATER_TIDAL_RATE = 47,
    KEY_WATER_ANIM_RATE = 48,
    TAG_WATER = 49,
    TAG_SKY = 50,
    TAG_TERRAIN = 51,
    KEY_SCRIPT_PROJECT = 52,
    KEY_SCRIPT_LIBRARY = 53,
    TAG_SCRIPTING = 54,
    TAG_USER_OBJECT = 58,
    TAG_OBJECT = 59,
    PROP_DEFINITION = 60,
    PROP_WORLD_STATE = 61,
    PROP_NAME = 62,
    PROP_QUATERNION = 66,
    PROP_LIGHT = 67,
    KEY_TEXTURE = 68,
    KEY_GEOMETRY = 69,
    KIND_TREE = 71,
    // TEAM_NONE to TEAM_8 are consecutive tokens, and the range tests on team words rely on it.
    // Spawners store the distance from TEAM_NONE, so 99 becomes team 0 and 107 becomes team 8;
    // objects and team records store the token itself.
    TEAM_NONE = 99,
    TEAM_8 = 107,
    PROP_SCRIPT = 161,
    TAG_PATH = 203,
    TAG_SURFACES = 210,
    TAG_TEAM_CONFIG = 223,
    KEY_OFFENSIVE = 224,
    KEY_AUTO_SQUAD = 227,
    TAG_SPAWNERS = 298,
    PROP_WALKABLE_GRAPH = 335,
    TAG_MESSAGES = 343,
    // Unit spawners (the spawner keyword tables).
    FOUNTAIN_TRUE = 3,
    FOUNTAIN_OBJECT_TYPE = 63,
    FOUNTAIN_POSITION = 64,
    FOUNTAIN_ROTATION = 65,
    FOUNTAIN_TEAM_ID = 108,
    FOUNTAIN_MAX_LIVING = 299,
    FOUNTAIN_POP_LIMIT = 300,
    FOUNTAIN_LOADABLE = 301,
    FOUNTAIN_FOUNTAIN = 302,
    FOUNTAIN_SPAWN_MODE = 303,
    FOUNTAIN_MAX_OUTPUT = 304,
    FOUNTAIN_BATCH_SIZE = 305,
    FOUNTAIN_ACTIVE = 306,
    FOUNTAIN_HOMOGENEOUS = 307,
    FOUNTAIN_FLAGS = 308,
    FOUNTAIN_LOAD_INDEX = 309,
    FOUNTAIN_MIN_MAGIC = 350,
    FOUNTAIN_MAX_MAGIC = 351,
    FOUNTAIN_KILL_DISTANCE = 352,
    // Path records (the path keyword table).
    PATH_NAME = 204,
    PATH_ANCHOR = 205,
    PATH_CONTROL_POINT = 206,
    PATH_REP_FILE = 207,
    PATH_LINE = 208,
    PATH_BEZIER = 209,
    // Curve records (a name and control points until an end tag).
    CURVE_NAME = 204,
    CURVE_CONTROL_POINT = 206,
    CURVE_END = 1,
    // Surface quality tables (the surface keyword table).
    SURFACE_END = 1,
    SURFACE_NUM_ENTRIES = 211,
    SURFACE_INDEX = 212,
    SURFACE_COLOR = 213,
    SURFACE_NAME = 214,
    SURFACE_FRICTION = 215,
    SURFACE_DAMAGE = 216,
    SURFACE_FLAGS = 339,
    SURFACE_MOVEMENT_COST = 340,
    SURFACE_WAVE_FILE = 341,
    SURFACE_DUST_COLOR = 342,
    SURFACE_DUST_INDEX = 357,
};

// A curve has four control points; the text block's further points are
// not read.
const int CURVE_POINTS = 4;
// The surface table's room; the text reader passes over entries beyond it.
const int SURFACE_ENTRIES = 32;

typedef Lexical_Class<STATE_FILE_TOKEN> Lexer;
// The "%127s" scans fill buffers of this size and can write 128 bytes with the terminator, so it
// must not fall below 128.
const int WORD = LEXICAL_STRING_SIZE;

// Takes a number and the ";" right after it. The result counts the number alone, so a missing ";"
// still gives the value; when no number is there the result is 0 and the text that did not match
// stays for the next read.
float Scan_Float(FILE *file)
{
    float v = 0;
    return fscanf(file, "%f;", &v) == 1 ? v : 0;
}

// "%i" follows the C prefixes, so "0x10" is 16 and "010" is 8. Values that may carry plain leading
// zeros go through Scan_Decimal instead.
int Scan_Int(FILE *file)
{
    int v = 0;
    return fscanf(file, "%i;", &v) == 1 ? v : 0;
}

// Decimal only, as the game's text reader takes the light colours and the
// water's alpha: "080" is 80.
int Scan_Decimal(FILE *file)
{
    int v = 0;
    return fscanf(file, "%d;", &v) == 1 ? v : 0;
}

// An infinite or NaN value becomes 0, as does a missing one, so placements get finite numbers.
// Scan_Float has no such test.
double Scan_Double(FILE *file)
{
    double v = 0;
    return fscanf(file, "%lf;", &v) == 1 && std::isfinite(v) ? v : 0;
}

// "{ word }" as the world's blocks give one name.
std::string Braced_String(Lexer &lexer, FILE *file)
{
    char word[WORD] = "";
    lexer.Get_Token(file);
    lexer.Get_String(file, word, sizeof word);
    lexer.Get_Token(file);
    return word;
}

// Write_Ann_World fills this struct by position, so the order of the fields matters: a field added
// or moved here needs the same change in that initializer list.
struct Writer {
    const Ann_Input &input;
    std::string *error;
    // The finished records in the order they are to stand in the file. A method that fails may
    // leave half a record here; Write_Ann_World then returns without using the buffer.
    Ann_Bytes records;
    Ann_Bytes entities;   // the entity definition table's entries
    // Maps a definition's name to its place in the entity table, so that a definition shared by
    // many objects is stored once.
    std::map<std::string, uint32_t> definitionIndex;
    // The number of entries so far, and so the index the next new definition gets.
    uint32_t entityCount = 0;

    // Keeps the first message: text already in the error string is not replaced, so the caller
    // should pass it in empty. That lets Definition give the exact cause and its caller in
    // Fountains add a general message that counts only when there is none yet. Returning false
    // lets callers fail in one statement.
    bool Fail(const std::string &message)
    {
        if (error && error->empty())
            *error = message;
        return false;
    }

    // Keys until "}", each written with the value its key carries.
    void Keyed(Lexer &lexer, FILE *file, int tag)
    {
        // The keys are gathered apart from the records because the length and checksum that go
        // before them are known only at the end.
        Ann_Bytes body;
        char word[WORD];
        lexer.Get_Token(file);
        // The end of the file closes the block too, so an unclosed block still gives a complete
        // record and does not loop on.
        for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
             key = lexer.Get_Token(file)) {
            if (tag == TAG_WORLD_STATUS) {
                // The music track has no value in the binary form: left out.
                if (key == KEY_FOG_MIN || key == KEY_FOG_MIN + 1 || key == KEY_FOG_INTENSITY ||
                    (key >= KEY_LIGHT_AMBIENT && key <= KEY_LIGHT_Z)) {
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_F32(body, Scan_Float(file));
                } else if ((key >= KEY_FOG_RED && key <= KEY_FOG_ALPHA) || key == KEY_CLIPPING) {
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_U32(body, static_cast<uint32_t>(Scan_Int(file)));
                } else if (key >= KEY_LIGHT_RED && key <= KEY_LIGHT_BLUE) {
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_U32(body, static_cast<uint32_t>(Scan_Decimal(file)));
                } else {
                    // The value is read and dropped so that the lexer does not meet it as a token
                    // of its own.
                    Scan_Int(file);
                }
            } else if (tag == TAG_WATER) {
                // This test must come before the range test below: alpha, 46, lies inside 45 to 48
                // but is a whole number, while the other three keys are floats.
                if (key == KEY_WATER_ALPHA) {
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_U32(body, static_cast<uint32_t>(Scan_Decimal(file)));
                } else if (key >= KEY_WATER_LEVEL && key <= KEY_WATER_ANIM_RATE) {
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_F32(body, Scan_Float(file));
                } else if (key == KEY_TEXTURE) {
                    lexer.Get_String(file, word, sizeof word);
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_String(body, word);
                }
            } else if (tag == TAG_SKY) {
                if (key == KEY_TEXTURE || key == KEY_GEOMETRY) {
                    lexer.Get_String(file, word, sizeof word);
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_String(body, word);
                }
            } else if (tag == TAG_SCRIPTING) {
                // Each of these keys has its name in braces of its own. Braced_String uses up the
                // inner "}", which would otherwise end this loop too early.
                if (key == KEY_SCRIPT_PROJECT || key == KEY_SCRIPT_LIBRARY || key == PROP_SCRIPT) {
                    std::string name = Braced_String(lexer, file);
                    Ann_Put_U32(body, static_cast<uint32_t>(key));
                    Ann_Put_String(body, name);
                }
            }
        }
        // The end key is part of the checked body, the tag is not. A block without keys has a
        // 4-byte body, a length word of 12 and takes 20 bytes in all: tag, checksum, length, zero
        // word and end key.
        Ann_Put_U32(body, KEY_END);
        Ann_Put_U32(records, static_cast<uint32_t>(tag));
        Ann_Put_Checked(records, body);
    }

    // A path block: its points as the text reader adds them. A point right
    // after a line or a curve belongs to it and is left out by the binary
    // reader as by the text one.
    bool Path(FILE *file)
    {
        // Path words have their own keyword table, so a second lexer reads on from the same file
        // position. The opening brace is not read ahead as in Keyed; it goes through the loop,
        // where a token without a case is passed over.
        Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
        Ann_Put_U32(records, TAG_PATH);
        char word[WORD];
        // Follows what the text reader would hold, not what is written. For point, line, point,
        // Bezier the second point is skipped and the count stays 1, so the curve is not read as
        // one; for point, point, Bezier it is 2 and the curve is read.
        int added = 0;   // control points the path has
        bool skip = false;
        for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
             token = lexer.Get_Token(file)) {
            if (token == PATH_CONTROL_POINT) {
                // One point uses up the skip, so of several points after a line just the first is
                // left out of the count. The skipped point is still written below, since the
                // binary reader leaves it out itself.
                added += skip ? 0 : 1;
                skip = false;
            }
            switch (token) {
            case PATH_NAME:
            case PATH_REP_FILE:
                lexer.Get_String(file, word, sizeof word);
                Ann_Put_U32(records, static_cast<uint32_t>(token));
                Ann_Put_String(records, word);
                break;
            case PATH_ANCHOR:
            case PATH_CONTROL_POINT: {
                lexer.Get_String(file, word, sizeof word);
                float x = 0, y = 0, z = 0;
                if (sscanf(word, "%f,%f,%f", &x, &y, &z) != 3)
                    return Fail(std::string("a path point is not x,y,z: ") + word);
                Ann_Put_U32(records, static_cast<uint32_t>(token));
                Ann_Put_F32(records, x);
                Ann_Put_F32(records, y);
                Ann_Put_F32(records, z);
                break;
            }
            case PATH_LINE:
                Ann_Put_U32(records, PATH_LINE);
                skip = true;
                break;
            case PATH_BEZIER:
                // The text reader reads a curve only after two points; else
                // the block's words are read as the path's own, after the
                // skip that a line gives as well.
                if (added >= 2) {
                    // Curve reads to the block's own "}", so the path's loop goes on with what
                    // follows the curve. On failure it has already set the message.
                    if (!Curve(file))
                        return false;
                } else {
                    // Nothing of the block is used up here: the loop goes on with its words, and
                    // the block's "}" then ends the path.
                    Ann_Put_U32(records, PATH_LINE);
                }
                skip = true;
                break;
            default: break;
            }
        }
        // The path has no length word or checksum, so this token is what marks its end. It is
        // written even when the file ended before the brace.
        Ann_Put_U32(records, STATE_FILE_CLOSE_BRACE);
        return true;
    }

    // A team record of the text form starts from team 0, offensive, no
    // automatic squads; the binary form carries all three over from the
    // record before. Each record therefore names its team and mode, and
    // those without automatic squads come first (the flag has no key that
    // clears it).
    struct Team_Record {
        // The text form's defaults, written out in full because the binary reader would otherwise
        // keep the values of the record before.
        uint32_t team = TEAM_NONE, mode = KEY_OFFENSIVE;
        bool automatic = false;
    };
    std::vector<Team_Record> teams;

    // Keeps a record for Team_Records instead of writing it, because the order in the file depends
    // on all the records. When a block names several teams or modes, the last one counts.
    void Team(Lexer &lexer, FILE *file)
    {
        Team_Record t;
        lexer.Get_Token(file);
        for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
             token = lexer.Get_Token(file)) {
            // The three ranges do not overlap: 99 to 107 are teams, 224 to 226 are modes and 227
            // is the automatic squad flag, which is why the mode test stops short of it.
            if (token >= TEAM_NONE && token <= TEAM_8)
                t.team = static_cast<uint32_t>(token);
            else if (token >= KEY_OFFENSIVE && token < KEY_AUTO_SQUAD)
                t.mode = static_cast<uint32_t>(token);
            else if (token == KEY_AUTO_SQUAD)
                t.automatic = true;
        }
        teams.push_back(t);
    }

    // Goes over the list twice, first for records without automatic squads, then for those with
    // them, and keeps the text's order within each group. Automatic A, plain B, automatic C come
    // out as B, A, C. Call it once, after the whole world is read.
    void Team_Records()
    {
        for (bool automatic : {false, true})
            for (const Team_Record &t : teams) {
                if (t.automatic != automatic)
                    continue;
                Ann_Put_U32(records, TAG_TEAM_CONFIG);
                Ann_Put_U32(records, 0);
                Ann_Put_U32(records, t.team);
                Ann_Put_U32(records, t.mode);
                if (t.automatic)
                    Ann_Put_U32(records, KEY_AUTO_SQUAD);
                Ann_Put_U32(records, KEY_END);
            }
    }

    // Gives the table index of a named definition and fetches its record through the input's
    // callback on first use. The names a, b, a give 0, 1, 0 and two entries. Without a callback,
    // or when it fails, nothing is added and the world is refused; a callback that gives no reason
    // is reported as "not found".
    bool Definition(const std::string &name, uint32_t *index)
    {
        auto found = definitionIndex.find(name);
        if (found != definitionIndex.end()) {
            *index = found->second;
            return true;
        }
        Ann_Bytes record;
        std::string why;
        if (!input.definition || !input.definition(name, &record, &why))
            return Fail("definition " + name + ": " + (why.empty() ? "not found" : why));
        // The length goes before the record so that a reader can step from one entry to the next;
        // the entries themselves differ in size.
        Ann_Put_U32(entities, static_cast<uint32_t>(record.size()));
        entities.insert(entities.end(), record.begin(), record.end());
        *index = entityCount++;
        definitionIndex[name] = *index;
        return true;
    }

    bool Object(Lexer &lexer, FILE *file, bool player);
    bool Curve(FILE *file);
    bool Surfaces(FILE *file);
    void Surface(Lexical_Class<STATE_FILE_TOKEN> &lexer, FILE *file, Ann_Bytes &body);
    bool Fountains(FILE *file);
    bool Fountain(FILE *file, Spawner_Fountain_Record &fountain);
};

// A "Bezier" block of a path, from just after its keyword to its "}": the
// curve record (its name, its first four control points, the end tag). A
// point that is not three finite numbers refuses the world, as in a path.
bool Writer::Curve(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    Ann_Put_U32(records, PATH_BEZIER);
    char word[WORD];
    int points = 0;
    // Unlike the other blocks, a curve that runs into the end of the file is refused and not
    // closed quietly.
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE; token = lexer.Get_Token(file)) {
        if (token == STATE_FILE_END)
            return Fail("a Bezier curve without its end");
        if (token == CURVE_NAME) {
            lexer.Get_String(file, word, sizeof word);
            Ann_Put_U32(records, CURVE_NAME);
            Ann_Put_String(records, word);
        } else if (token == CURVE_CONTROL_POINT && points < CURVE_POINTS) {
            // Past the fourth point this branch is not taken, and the words of further points go
            // through the loop as tokens without effect.
            lexer.Get_String(file, word, sizeof word);
            float x = 0, y = 0, z = 0;
            if (sscanf(word, "%f,%f,%f", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) ||
                !std::isfinite(z))
                return Fail(std::string("a curve point is not x,y,z: ") + word);
            Ann_Put_U32(records, CURVE_CONTROL_POINT);
            Ann_Put_F32(records, x);
            Ann_Put_F32(records, y);
            Ann_Put_F32(records, z);
            ++points;
        }
    }
    Ann_Put_U32(records, CURVE_END);
    return true;
}

// A "Surfaces" block, from just after its keyword to its "}": the table's
// record, a checksum and a length (counting itself) before its tokens, as
// the text reader fills the table: the number of entries, then each named
// entry's items up to its "}" (entries have no name in this form).
bool Writer::Surfaces(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Surfaces_State_File_Keywords);
    Ann_Bytes body;
    char word[WORD];
    // Counts the named entries met in the text, whatever number the block itself declares.
    int entries = 0;
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        if (token == SURFACE_NUM_ENTRIES) {
            lexer.Get_String(file, word, sizeof word);
            // The declared number is held to the table's room: "40" becomes 32, "-3" becomes 0,
            // and so does a word that is no number.
            const long n = strtol(word, nullptr, 10);
            Ann_Put_U32(body, SURFACE_NUM_ENTRIES);
            Ann_Put_U32(body, static_cast<uint32_t>(n < 0 ? 0 : n > SURFACE_ENTRIES ? SURFACE_ENTRIES : n));
        } else if (token == SURFACE_NAME) {
            // The name is read only to move past it; the next word read into this buffer
            // overwrites it.
            lexer.Get_String(file, word, sizeof word);
            Ann_Bytes entry;
            // The entry is read before the test for room, so that its words and its "}" are used
            // up either way. Entries 1 to 32 see a count of 0 to 31 and are kept; the 33rd sees
            // 32, ends the loop and never reaches the body.
            Surface(lexer, file, entry);
            // The text reader takes no entry beyond the table's room: it
            // reads that entry's "}" as the end of the block.
            if (entries++ == SURFACE_ENTRIES)
                break;
            Ann_Put_U32(body, SURFACE_NAME);
            body.insert(body.end(), entry.begin(), entry.end());
            Ann_Put_U32(body, SURFACE_END);
        }
    }
    Ann_Put_U32(body, SURFACE_END);
    // This frame differs from that of Ann_Put_Checked: there is no zero word, and the length is 4
    // plus the body. An empty table has a 4-byte body, a length of 8 and takes 16 bytes with tag
    // and checksum. The checksum covers the length word, so it can be made only after that is in
    // place.
    Ann_Bytes counted;
    Ann_Put_U32(counted, static_cast<uint32_t>(4 + body.size()));
    counted.insert(counted.end(), body.begin(), body.end());
    Ann_Put_U32(records, TAG_SURFACES);
    Ann_Put_U32(records, dp_crc32(counted.data(), static_cast<int>(counted.size())));
    records.insert(records.end(), counted.begin(), counted.end());
    return true;
}

// One entry's items up to its "}", each token and its value; a number the
// text reader would not take (not finite) is left out, as it leaves the
// value as it was.
void Writer::Surface(Lexical_Class<STATE_FILE_TOKEN> &lexer, FILE *file, Ann_Bytes &body)
{
    char value[WORD];
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case SURFACE_INDEX:
        case SURFACE_DAMAGE:
        case SURFACE_FLAGS:
        case SURFACE_DUST_INDEX:
            lexer.Get_String(file, value, sizeof value);
            Ann_Put_U32(body, static_cast<uint32_t>(token));
            // A word that is no number gives 0. A negative number is stored as its two's
            // complement bits, so -1 becomes 0xFFFFFFFF.
            Ann_Put_U32(body, static_cast<uint32_t>(atoi(value)));
            break;
        case SURFACE_FRICTION:
        case SURFACE_MOVEMENT_COST: {
            lexer.Get_String(file, value, sizeof value);
            // The value is tested before its token is written, so "inf" or "nan" drops the whole
            // item and leaves no token without a value.
            const float number = static_cast<float>(atof(value));
            if (!std::isfinite(number))
                break;
            Ann_Put_U32(body, static_cast<uint32_t>(token));
            Ann_Put_F32(body, number);
            break;
        }
        case SURFACE_COLOR:
        case SURFACE_DUST_COLOR: {
            lexer.Get_String(file, value, sizeof value);
            // Missing parts stay 0: "10,20" is written as 10, 20, 0. Three words must follow the
            // token in any case, or the reader would lose its place.
            int c[3] = {0, 0, 0};
            sscanf(value, "%d,%d,%d", &c[0], &c[1], &c[2]);
            Ann_Put_U32(body, static_cast<uint32_t>(token));
            for (int v : c)
                Ann_Put_U32(body, static_cast<uint32_t>(v));
            break;
        }
        case SURFACE_WAVE_FILE:
            lexer.Get_String(file, value, sizeof value);
            Ann_Put_U32(body, SURFACE_WAVE_FILE);
            Ann_Put_String(body, value);
            break;
        default: break;
        }
    }
}

// A "FountainSystem" block read into the spawners' record, whose writer
// makes the body; a loadable kind names its definition by its index in the
// file's entity definition table.
bool Writer::Fountains(FILE *file)
{
    // Spawners have two keyword tables: this one for the system and its kinds, and another in
    // Fountain for the single spawner.
    Lexical_Class<STATE_FILE_TOKEN> lexer(Fountain_Manager_File_Keywords);
    Spawner_System_Record system;
    char word[WORD];
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        // The value is a keyword, not a number: the true token switches the system on and whatever
        // else stands there switches it off.
        case FOUNTAIN_ACTIVE: system.active = static_cast<int>(lexer.Get_Token(file)) == FOUNTAIN_TRUE; break;
        case FOUNTAIN_MAX_LIVING:
        case FOUNTAIN_POP_LIMIT:
            // The number is scanned from the file directly, at the place where the lexer stopped
            // after the key, and goes straight into the record.
            if (fscanf(file, "%d", token == FOUNTAIN_MAX_LIVING ? &system.max_living : &system.pop_limit) != 1)
                return Fail("a spawner number without its value");
            break;
        case FOUNTAIN_LOADABLE: {
            Spawner_Kind_Record kind;
            lexer.Get_Token(file);
            for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
                 key = lexer.Get_Token(file)) {
                if (key == PROP_DEFINITION) {
                    uint32_t index = 0;
                    // Definition gives the index that goes into the record in place of the name.
                    // If it fails, its own message is set first and stays, so the one given here
                    // shows only when the name itself is missing.
                    if (fscanf(file, "%127s", word) != 1 || !Definition(word, &index))
                        return Fail("a spawner kind without its definition");
                    kind.definition = static_cast<int32_t>(index);
                } else if (key == FOUNTAIN_OBJECT_TYPE) {
                    // The type is stored as its keyword token, not as a number read from the text.
                    kind.object_type = static_cast<int32_t>(lexer.Get_Token(file));
                } else if (key == PROP_SCRIPT) {
                    if (fscanf(file, "%127s", word) != 1)
                        return Fail("a spawner kind's script without its name");
                    kind.script = word;
                }
            }
            system.kinds.push_back(kind);
            break;
        }
        case FOUNTAIN_FOUNTAIN: {
            Spawner_Fountain_Record fountain;
            if (!Fountain(file, fountain))
                return false;
            system.fountains.push_back(fountain);
            break;
        }
        default: break;
        }
    }
    // The body can be made only now, since the writer takes the whole system at once. It follows
    // the tag as it is, with no length or checksum added here.
    const std::vector<uint8_t> body = Write_Spawner_Record(system);
    Ann_Put_U32(records, TAG_SPAWNERS);
    records.insert(records.end(), body.begin(), body.end());
    return true;
}

// Reads one spawner up to its "}". Most numbers share one scan: the switch only picks the field,
// and the two tests after it do the reading. Keys with another form read their values inside the
// switch. On failure the record may be partly filled, and Fountains drops it.
bool Writer::Fountain(FILE *file, Spawner_Fountain_Record &f)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Fountain_File_Keywords);
    char word[WORD];
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        // Cleared for each token, so that after a key with no plain number nothing more is
        // scanned.
        int *number = nullptr;
        float *distance = nullptr;
        switch (token) {
        case PROP_NAME:
        case PROP_SCRIPT:
            if (fscanf(file, "%127s", word) != 1)
                return Fail("a spawner's name without its value");
            (token == PROP_NAME ? f.name : f.script) = word;
            break;
        case FOUNTAIN_POSITION:
        case FOUNTAIN_ROTATION: {
            float *v = token == FOUNTAIN_POSITION ? f.position : f.rotation;
            // The numbers are parted by commas here, not by the ";" of the objects' placements.
            if (fscanf(file, "%f,%f,%f", &v[0], &v[1], &v[2]) != 3)
                return Fail("a spawner's point is not x,y,z");
            break;
        }
        case FOUNTAIN_TEAM_ID: {
            // A word outside the team range is used up but leaves the team as it was.
            const int team = lexer.Get_Token(file);
            if (team >= TEAM_NONE && team <= TEAM_8)
                f.team = team - TEAM_NONE;
            break;
        }
        case FOUNTAIN_ACTIVE: f.active = static_cast<int>(lexer.Get_Token(file)) == FOUNTAIN_TRUE; break;
        // The other three bytes are kept: flags of 0x1203 with true become 0x1201. A flags key
        // further down replaces the whole word, so the order of the two keys in the text matters.
        case FOUNTAIN_HOMOGENEOUS:
            // The flag word's first byte.
            f.flags = (f.flags & ~0xFFu) | (static_cast<int>(lexer.Get_Token(file)) == FOUNTAIN_TRUE ? 1u : 0u);
            break;
        case FOUNTAIN_MAX_LIVING: number = &f.max_living; break;
        case FOUNTAIN_SPAWN_MODE: number = &f.spawn_mode; break;
        case FOUNTAIN_MAX_OUTPUT: number = &f.max_output; break;
        case FOUNTAIN_BATCH_SIZE: number = &f.batch_size; break;
        case FOUNTAIN_FLAGS:
        case FOUNTAIN_LOAD_INDEX: {
            // Flags and load indices share the scan. A load index may come many times, and each is
            // added to the list in the text's order.
            int value = 0;
            if (fscanf(file, "%d", &value) != 1)
                return Fail("a spawner number without its value");
            if (token == FOUNTAIN_FLAGS)
                f.flags = static_cast<uint32_t>(value);
            else
                f.load_indices.push_back(value);
            break;
        }
        case FOUNTAIN_MIN_MAGIC: distance = &f.min_magic; break;
        case FOUNTAIN_MAX_MAGIC: distance = &f.max_magic; break;
        case FOUNTAIN_KILL_DISTANCE: distance = &f.kill_distance; break;
        default: break;
        }
        if (number && fscanf(file, "%d", number) != 1)
            return Fail("a spawner number without its value");
        if (distance && fscanf(file, "%f", distance) != 1)
            return Fail("a spawner distance without its value");
    }
    return true;
}

// Gathers an object's properties in the order the text gives them and then writes the record: tag,
// two offsets into the saved state, checked properties. A tree takes a shorter way, as its
// placement is read together with its definition and ends the record. The definition is required,
// and a second one is refused.
bool Writer::Object(Lexer &lexer, FILE *file, bool player)
{
    Ann_Bytes props;
    std::string name;
    bool defined = false, tree = false;
    char word[WORD];
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case PROP_DEFINITION: {
            if (defined)
                return Fail("an object has two definitions");
            defined = true;
            lexer.Get_Token(file);
            const int kind = lexer.Get_Token(file);
            char file_name[WORD] = "";
            lexer.Get_String(file, file_name, sizeof file_name);
            // The team is optional, so this token is either a team word or already the "}" of the
            // definition. Only after a team word is there one more token to read; reading it
            // without one would eat the start of the next property.
            const int team = lexer.Get_Token(file);
            const bool teamWord = team >= TEAM_NONE && team <= TEAM_8;
            if (teamWord)
                lexer.Get_Token(file);
            uint32_t index = 0;
            if (!Definition(file_name, &index))
                return false;
            Ann_Put_U32(props, PROP_DEFINITION);
            Ann_Put_U32(props, 0);
            Ann_Put_U32(props, static_cast<uint32_t>(kind));
            // The file name becomes its index in the entity table, so the table must go into the
            // same file as these records.
            Ann_Put_U32(props, index);
            if (kind == KIND_TREE) {
                // Its placement follows at once; the record ends with it.
                tree = true;
                for (int i = 0; i < 2; ++i)
                    lexer.Get_Token(file);   // "Object_World_State" "{"
                // A tree's quaternion is written in any case, so it needs these starting values;
                // an ordinary object without one leaves it out.
                double p[3], r[3], q[4] = {1, 0, 0, 0};
                // The word before the numbers is a label; it is read to get past it and its text
                // is not looked at.
                if (fscanf(file, "%127s", word) != 1)
                    return Fail("a tree without its placement");
                for (double &v : p)
                    v = Scan_Double(file);
                if (fscanf(file, "%127s", word) != 1)
                    return Fail("a tree without its placement");
                for (double &v : r)
                    v = Scan_Double(file);
                // Without its quaternion line the world state ends at once
                // and the tree keeps the default orientation, as the game's
                // reader of the text form places it.
                const int next = static_cast<int>(lexer.Get_Token(file));
                if (next == PROP_QUATERNION) {
                    for (double &v : q)
                        v = Scan_Double(file);
                    lexer.Get_Token(file);   // "}" of the world state
                } else if (next != STATE_FILE_CLOSE_BRACE) {
                    return Fail("a tree's world state ends neither with its quaternion nor with \"}\"");
                }
                lexer.Get_Token(file);   // "}" of the object
                for (int i = 0; i < 4; ++i)
                    Ann_Put_U32(props, 0);
                for (double v : p)
                    Ann_Put_F64(props, v);
                for (double v : r)
                    Ann_Put_F64(props, v);
                Ann_Put_U32(props, PROP_QUATERNION);
                for (double v : q)
                    Ann_Put_F64(props, v);
                Ann_Put_U32(props, 0);
                Ann_Put_U32(props, 0);
                // Jumps out of both the switch and the loop, past the end key that other objects
                // get, because the two zero words above already close the tree's record. A
                // variable with an initializer declared at function level between here and the
                // label would not compile.
                goto done;
            }
            if (teamWord)
                Ann_Put_U32(props, static_cast<uint32_t>(team));
            Ann_Put_U32(props, 0);
            break;
        }
        case PROP_WORLD_STATE: {
            lexer.Get_Token(file);
            double p[3] = {0, 0, 0}, r[3] = {0, 0, 0};
            // Without a label nothing is scanned and the zeros stay, so six numbers are written
            // whatever the text holds.
            if (fscanf(file, "%127s", word) == 1)
                for (double &v : p)
                    v = Scan_Double(file);
            if (fscanf(file, "%127s", word) == 1)
                for (double &v : r)
                    v = Scan_Double(file);
            Ann_Put_U32(props, PROP_WORLD_STATE);
            Ann_Put_U32(props, 0);
            for (double v : p)
                Ann_Put_F64(props, v);
            for (double v : r)
                Ann_Put_F64(props, v);
            // The token after the rotation is either the quaternion key or the "}" of the world
            // state. With a quaternion, that brace is still to come and is read after the four
            // numbers; the zero word closes the state both ways.
            if (static_cast<int>(lexer.Get_Token(file)) == PROP_QUATERNION) {
                Ann_Put_U32(props, PROP_QUATERNION);
                for (int i = 0; i < 4; ++i)
                    Ann_Put_F64(props, Scan_Double(file));
                Ann_Put_U32(props, 0);
                lexer.Get_Token(file);
            } else {
                Ann_Put_U32(props, 0);
            }
            break;
        }
        case PROP_NAME:
            lexer.Get_String(file, word, sizeof word);
            // Kept for the look-up in the saved object states after the loop; if the name is given
            // twice, the last one is used.
            name = word;
            Ann_Put_U32(props, PROP_NAME);
            Ann_Put_String(props, word);
            break;
        case PROP_LIGHT: {
            int rgb[3] = {0, 0, 0}, switches[3] = {0, 0, 0};
            float v[7] = {};
            lexer.Get_Token(file);
            // The colours use "%d" so that "080" is 80; "%i" would take the leading zero as octal,
            // stop at the 8 and fail the whole light. All 13 values must be there, or the world is
            // refused.
            if (fscanf(file, "%d;%d;%d;", &rgb[0], &rgb[1], &rgb[2]) != 3 ||
                fscanf(file, "%f;%f;%f;%f;", &v[0], &v[1], &v[2], &v[3]) != 4 ||
                fscanf(file, "%f;%f;%f;", &v[4], &v[5], &v[6]) != 3 ||
                fscanf(file, "%i;%i;%i", &switches[0], &switches[1], &switches[2]) != 3)
                return Fail("a light without its values");
            lexer.Get_Token(file);
            Ann_Put_U32(props, PROP_LIGHT);
            Ann_Put_U32(props, 0);
            for (int c : rgb)
                Ann_Put_U32(props, static_cast<uint32_t>(c));
            for (float f : v)
                Ann_Put_F32(props, f);
            // A switch is stored as 0 or 1, whatever non-zero number the text has.
            for (int s : switches)
                Ann_Put_U32(props, s ? 1 : 0);
            Ann_Put_U32(props, 0);
            break;
        }
        case PROP_SCRIPT:
            Ann_Put_U32(props, PROP_SCRIPT);
            Ann_Put_String(props, Braced_String(lexer, file));
            break;
        case PROP_WALKABLE_GRAPH:
            lexer.Get_String(file, word, sizeof word);
            Ann_Put_U32(props, PROP_WALKABLE_GRAPH);
            Ann_Put_String(props, word);
            break;
        default: break;
        }
    }
    // Reached by ordinary objects only; a tree has jumped past it.
    Ann_Put_U32(props, KEY_END);
done:
    if (!defined)
        return Fail("an object without a definition");
    // -1, stored as 0xFFFFFFFF, stands for no saved state. Trees keep it even when their name is
    // in the map, as do objects whose name is not found there.
    int32_t stateOffset = -1, scriptOffset = -1;
    auto saved = input.object_states.find(name);
    if (!tree && saved != input.object_states.end()) {
        stateOffset = saved->second.first;
        scriptOffset = saved->second.second;
    }
    // The tag and both offsets stand before the checked part, so the checksum covers the
    // properties alone.
    Ann_Put_U32(records, player ? TAG_USER_OBJECT : TAG_OBJECT);
    Ann_Put_U32(records, static_cast<uint32_t>(stateOffset));
    Ann_Put_U32(records, static_cast<uint32_t>(scriptOffset));
    Ann_Put_Checked(records, props);
    return true;
}

}   // namespace ann_writer

// Writes the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// The other words in the file, lengths and checksums included, rest on this order.
void Ann_Put_U32(Ann_Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bits and does not convert the value: 1.0 becomes 0x3F800000, stored as 00 00 80 3F. A
// cast to an integer would store 1.
void Ann_Put_F32(Ann_Bytes &out, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    Ann_Put_U32(out, bits);
}

// The low half goes first, which together with Ann_Put_U32 gives eight bytes from lowest to
// highest: 1.0 is written as the words 0 and 0x3FF00000.
void Ann_Put_F64(Ann_Bytes &out, double d)
{
    uint64_t bits;
    memcpy(&bits, &d, 8);
    Ann_Put_U32(out, static_cast<uint32_t>(bits));
    Ann_Put_U32(out, static_cast<uint32_t>(bits >> 32));
}

// The text and a closing zero, with no length and no padding: "abc" takes 4 bytes, and what
// follows need not start at a multiple of 4.
void Ann_Put_String(Ann_Bytes &out, const std::string &s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Adds checksum, length, a zero word and the body. The length counts itself, the zero word and the
// body but not the checksum: a 12-byte body has a length of 20 and adds 24 bytes. The checksum is
// taken over all that follows it, so changing the body afterwards would make it wrong.
void Ann_Put_Checked(Ann_Bytes &out, const Ann_Bytes &body)
{
    Ann_Bytes counted;
    Ann_Put_U32(counted, static_cast<uint32_t>(8 + body.size()));
    Ann_Put_U32(counted, 0);
    counted.insert(counted.end(), body.begin(), body.end());
    Ann_Put_U32(out, dp_crc32(counted.data(), static_cast<int>(counted.size())));
    out.insert(out.end(), counted.begin(), counted.end());
}

// Lays out the file: checksum, length S, content, state. S counts itself and the content, and the
// checksum covers just those, not the state. With 100 bytes of content S is 104, the content
// starts at offset 8 and the state at 108, which is S + 4.
Ann_Bytes Ann_File(const Ann_Bytes &content, const Ann_Bytes &state)
{
    Ann_Bytes block;
    Ann_Put_U32(block, static_cast<uint32_t>(4 + content.size()));
    block.insert(block.end(), content.begin(), content.end());
    Ann_Bytes file;
    Ann_Put_U32(file, dp_crc32(block.data(), static_cast<int>(block.size())));
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), state.begin(), state.end());
    return file;
}

// Converts the text file named by world. The output is set only on success and is left alone on
// failure; error may be null.
bool Write_Ann_World(const std::string &world, const Ann_Input &input, Ann_Bytes *out, std::string *error)
{
    FILE *file = fopen(world.c_str(), "rt");
    if (!file) {
        if (error)
            *error = "cannot open " + world;
        return false;
    }
    ann_writer::Writer w{input, error, {}, {}, {}, 0, {}};
    ann_writer::Lexer lexer(World_State_File_Keywords);
    bool ok = true;
    // Stops at the first block that fails. Tokens without a case, such as words from a block not
    // handled here, are passed over one at a time.
    for (int token = lexer.Get_Token(file); ok && token != STATE_FILE_END; token = lexer.Get_Token(file)) {
        switch (token) {
        case ann_writer::TAG_WORLD_STATUS:
        case ann_writer::TAG_WATER:
        case ann_writer::TAG_SKY:
        case ann_writer::TAG_SCRIPTING: w.Keyed(lexer, file, token); break;
        case ann_writer::TAG_TERRAIN:
            Ann_Put_U32(w.records, ann_writer::TAG_TERRAIN);
            Ann_Put_String(w.records, ann_writer::Braced_String(lexer, file));
            break;
        case ann_writer::TAG_USER_OBJECT:
        case ann_writer::TAG_OBJECT: ok = w.Object(lexer, file, token == ann_writer::TAG_USER_OBJECT); break;
        case ann_writer::TAG_PATH: ok = w.Path(file); break;
        // Only stored here; Team_Records writes the records after the loop.
        case ann_writer::TAG_TEAM_CONFIG: w.Team(lexer, file); break;
        case ann_writer::TAG_MESSAGES:
            Ann_Put_U32(w.records, ann_writer::TAG_MESSAGES);
            Ann_Put_String(w.records, ann_writer::Braced_String(lexer, file));
            break;
        case ann_writer::TAG_SURFACES: ok = w.Surfaces(file); break;
        case ann_writer::TAG_SPAWNERS: ok = w.Fountains(file); break;
        default: break;
        }
    }
    // Closed before the result is looked at, so that a failed world does not leave the file open.
    fclose(file);
    if (!ok)
        return false;
    w.Team_Records();

    // The header words after S, the player script, the tables, the
    // mission description (where the front end's readers look, through the
    // word at offset 8), the records and the end tag.
    Ann_Bytes content;
    Ann_Put_U32(content, 0);   // the section length, filled below
    // These words belong to the saved state, so without one they are all 0, whatever the input
    // holds.
    Ann_Put_U32(content, input.state.empty() ? 0 : input.script_globals);
    Ann_Put_U32(content, input.state.empty() ? 0 : input.squad_state);
    Ann_Put_U32(content, 0);
    Ann_Put_U32(content, input.state.empty() ? 0 : input.objectives);
    Ann_Put_U32(content, static_cast<uint32_t>(input.state.size()));
    Ann_Put_String(content, input.player_script);
    // A count, then each weapon record with its length before it, the same form as the entity
    // table below.
    Ann_Put_U32(content, static_cast<uint32_t>(input.weapons.size()));
    for (const Ann_Bytes &weapon : input.weapons) {
        Ann_Put_U32(content, static_cast<uint32_t>(weapon.size()));
        content.insert(content.end(), weapon.begin(), weapon.end());
    }
    // This table stands before the records but is filled while they are read, which is why the
    // writer keeps the two in separate buffers.
    Ann_Put_U32(content, w.entityCount);
    content.insert(content.end(), w.entities.begin(), w.entities.end());
    // File offset of what follows the tag: 8 (checksum and S) + content.
    if (!input.title.empty()) {
        Ann_Put_U32(content, ann_writer::TAG_MISSION);
        // The word stored is counted from the start of the content, not of the file. If the
        // content is 100 bytes long with the tag, the offset in the file is 108 and the word is
        // 100. The place can't be fixed beforehand, as the script name and tables before it vary
        // in length.
        const uint32_t mission = static_cast<uint32_t>(8 + content.size());
        for (int i = 0; i < 4; ++i)
            content[static_cast<size_t>(i)] = static_cast<uint8_t>((mission - 8) >> (8 * i));
        // Cut so that each string fits with its closing zero: at most 60 bytes for the title and
        // 128 for the text.
        Ann_Put_String(content, input.title.substr(0, 59));
        Ann_Put_String(content, input.text.substr(0, 127));
        content.insert(content.end(), 65, 0);
        Ann_Put_U32(content, input.number);
        Ann_Put_U32(content, 0);
    }
    content.insert(content.end(), w.records.begin(), w.records.end());
    Ann_Put_U32(content, ann_writer::TAG_END);
    if (input.title.empty()) {
        // No mission block: the word points past the main block.
        const uint32_t section = static_cast<uint32_t>(content.size());
        for (int i = 0; i < 4; ++i)
            content[static_cast<size_t>(i)] = static_cast<uint8_t>(section >> (8 * i));
    }
    *out = Ann_File(content, input.state);
    return true;
}
