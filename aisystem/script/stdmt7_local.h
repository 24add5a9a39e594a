// What the files of the built-in library share (not for other subsystems):
// the argument readers that return their value, unit arguments, and the
// routine tables of rows 75 to 159 and 160 to 229. Main thread only,
// inside a script's Execute.
#pragma once

#include "aisystem/script/stdmt7.h"
#include "gameobjs/entity/entity.h"
#include "math3d/vector3d.h"

namespace stdmt7 {

inline float Float(Script_Args &a)
{
    float f;
    grab_float(a, &f);
    return f;
}
inline int Int(Script_Args &a)
{
    int i;
    grab_int(a, &i);
    return i;
}
inline FVECTOR Vector(Script_Args &a)
{
    FVECTOR v;
    grab_vector(a, &v);
    return v;
}
inline const char *String(Script_Args &a)
{
    const char *s;
    grab_string(a, &s);
    return s;
}
inline Vector_3D_Class Wide(const FVECTOR &v)
{
    return Vector_3D_Class(v.x, v.y, v.z);
}
// A unit argument: an access name or a script unit id.
template <bool NAMED>
Entity_Class *Unit(Script_Args &a)
{
    return NAMED ? Find_Named_Unit(String(a)) : Find_ID_Unit(Int(a));
}
// The unit whose brain or script runs (null for the world's script).
Entity_Class *Self();
inline bool Living(Entity_Class *u)
{
    return u && u->IsAlive();
}
// Script angles are in degrees.
constexpr float DEGREE = 0.01745329f;
// The name of the calling script for log lines.
const char *Caller();

constexpr int SCENE_FIRST_ROW = 75, SCENE_ROWS = 85;    // rows 75 to 159
constexpr int ORDER_FIRST_ROW = 160, ORDER_ROWS = 70;   // rows 160 to 229
extern const Builtin_Routine SCENE_ROUTINES[SCENE_ROWS];
extern const Builtin_Routine ORDER_ROUTINES[ORDER_ROWS];

}  // namespace stdmt7
