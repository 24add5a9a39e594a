// The keyword tables of the simulation's text state files and the one token
// numbering they share (a number means the same keyword in every table; the
// binary world files use the numbers as record tags, the bindings file 320
// to 324). Each reader points its own Lexical_Class<STATE_FILE_TOKEN> at
// its table when the program starts. The tables are constant: any thread.
#pragma once

#include <cstdint>

#include "util/lexical.h"

// Token values are the numbers themselves; 0 is no keyword but the end of
// the file.
enum STATE_FILE_TOKEN : int32_t {
    STATE_FILE_END = 0,
    STATE_FILE_CLOSE_BRACE = 1,
    STATE_FILE_OPEN_BRACE = 2,
};

typedef Lexical_Token_Table<STATE_FILE_TOKEN> STATE_FILE_KEYWORD;

extern const STATE_FILE_KEYWORD Configuration_File_Keywords[];
extern const STATE_FILE_KEYWORD World_State_File_Keywords[];
extern const STATE_FILE_KEYWORD Entity_State_File_Keywords[];
extern const STATE_FILE_KEYWORD Weapon_State_File_Keywords[];
extern const STATE_FILE_KEYWORD Path_State_File_Keywords[];
extern const STATE_FILE_KEYWORD Walkable_File_Keywords[];
extern const STATE_FILE_KEYWORD Project_File_Keywords[];
extern const STATE_FILE_KEYWORD Surfaces_State_File_Keywords[];
extern const STATE_FILE_KEYWORD Texture_Anim_Def_File_Keywords[];
extern const STATE_FILE_KEYWORD Sprite_Def_File_Keywords[];
extern const STATE_FILE_KEYWORD Squad_Formation_File_Keywords[];
extern const STATE_FILE_KEYWORD Tactical_Map_File_Keywords[];
extern const STATE_FILE_KEYWORD Fountain_Manager_File_Keywords[];
extern const STATE_FILE_KEYWORD Fountain_File_Keywords[];
extern const STATE_FILE_KEYWORD Animation_FSM_File_Keywords[];
extern const STATE_FILE_KEYWORD Sound_File_Keywords[];
extern const STATE_FILE_KEYWORD Bindings_File_Keywords[];
