// The built-in library of mission scripts: the routine of every row of the
// built-in table (aisystem/script/builtin_rows.h), the argument readers the
// routines share, and the unit look-ups by script unit id and access name.
// Routines run inside a script's Execute on the main thread; they may
// trigger states of any script but never run one.
#pragma once

#include <cstdint>

#include "aisystem/brain/access_name.h"
#include "aisystem/script/script.h"

class Entity_Class;
class Matrix_3D_Class;
class Vector_3D_Class;

struct FVECTOR {
    float x, y, z;
};

// Runs the routine of the row; an unknown row does nothing.
void Builtin_Call(uint32_t row, Script_Args &args, MT7_CONSTANT *result);

// Argument readers: each takes the argument just below the cursor and moves
// the cursor down past it; a missing argument reads as zero.
void grab_int(Script_Args &args, int *out);
void grab_float(Script_Args &args, float *out);
void grab_vector(Script_Args &args, FVECTOR *out);
// The text of a master string number (its low 16 bits); "" when none.
void grab_string(Script_Args &args, const char **out);
void grab_complex(Script_Args &args, void *out, uint32_t n);

// Script unit ids of the player's squadmates: by the dialog manager's
// voice names, then by place in the squad.
constexpr int SCRIPT_ID_FIRST_VOICE = 7, SCRIPT_ID_LAST_VOICE = 17;
constexpr int SCRIPT_ID_FIRST_MEMBER = 18, SCRIPT_ID_LAST_MEMBER = 23;

// The unit of a script unit id, or null.
Entity_Class *Find_ID_Unit(int id);
// The voice name of squadmate id 7 to 17, or null.
const char *Script_Squadmate_Name(int id);
// The unit of an access name, through the brain manager; or null.
Entity_Class *Find_Named_Unit(const char *name);
void str2name(const char *text, ACCESS_NAME *out);

// Where the checkpoint rows mark the tactical map (entry index + 8): the
// map's own AddCheckPoint and RemoveCheckPoint unless replaced.
struct Script_Map_Marks {
    void (*add)(const Vector_3D_Class &position, unsigned entry, const char *name);
    void (*remove)(unsigned entry);
};
extern Script_Map_Marks Script_Map;

// The world's game result of a script's mission outcome.
int Script_Mission_Result(int outcome);
// mt_rand's number for one rand() draw: the draw times 2^-31 in single
// precision, kept below 1 (the top draws would round up to 1.0).
float Script_Rand_Float(int draw);
// The frame a teleport with three angles in degrees makes.
Matrix_3D_Class Script_Teleport_Frame(float a, float b, float c, const FVECTOR &position);
