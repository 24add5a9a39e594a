// Writer of the binary world file (".ann") from a text world file: every
// block of the text world becomes its tagged record, read with the game's
// own lexer and keyword tables, and the entity and weapon definitions the
// world names are carried in the file, so that no definition file is read
// while it loads. A resumed mission's state block may follow.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Ann_Bytes;

struct Ann_Input {
    // The tokenised definition record of a definition file name; false
    // (with a message) when it has none.
    std::function<bool(const std::string &name, Ann_Bytes *record, std::string *error)> definition;
    // The weapon definitions, in the order the definitions' records index.
    std::vector<Ann_Bytes> weapons;
    // The mission description record (tag 24), written when the title is
    // not empty.
    std::string title, text;
    uint32_t number = 0;
    // The script of the player's unit when the squads come from the shell.
    std::string player_script;
    // A resumed mission: the state block, the offsets in it of the script
    // globals, the squad states and the compass check points with the
    // objectives (0 for none), and each named object's saved state and
    // script data offsets.
    Ann_Bytes state;
    uint32_t script_globals = 0, squad_state = 0, objectives = 0;
    std::map<std::string, std::pair<int32_t, int32_t>> object_states;
};

// The .ann file of the text world `world`: every block of it, surface
// tables and path curves included. False with a message for a block that
// does not read (a point that is not three numbers, a curve cut short) or
// a definition that cannot be found.
bool Write_Ann_World(const std::string &world, const Ann_Input &input, Ann_Bytes *out, std::string *error);

// Little-endian pieces of the format, for the tests' own damaged files.
void Ann_Put_U32(Ann_Bytes &out, uint32_t v);
void Ann_Put_F32(Ann_Bytes &out, float f);
void Ann_Put_F64(Ann_Bytes &out, double d);
void Ann_Put_String(Ann_Bytes &out, const std::string &s);
// A checksummed payload: checksum, length (counting itself), an ignored
// word, then `body`.
void Ann_Put_Checked(Ann_Bytes &out, const Ann_Bytes &body);
// The whole file around a main block's content (everything after the size
// word): checksum, S, content, then the state block.
Ann_Bytes Ann_File(const Ann_Bytes &content, const Ann_Bytes &state);
