// C3DNoise: a positional sound object, named after its sound and optionally
// following a part of a unit, with a position (set before playing), a
// channel and a looping flag. The sound cache builds one per sound name on
// a miss; the juke box plays them. Main thread.
// Bodies filled by the sound subsystem; until then no sound object plays or follows anything.
#pragma once

#include "util/cacheclass.h"
#include "util/metaclass.h"
#include "math3d/vector3d.h"

class Hierarchy_Object_Class;

class C3DNoise : public CMetaClass {
public:
    // Reads no file. The caller holds the one reference it starts with.
    // Only the unattached form (null part) is built so far.
    C3DNoise(const char *name, Hierarchy_Object_Class *part);

    float Get_Volume_Factor() const { return Volume_Factor; }
    float Get_Pitch_Factor() const { return Pitch_Factor; }
    bool IsItPlaying() const { return Playing; }

    // The sound follows the object (null: free-standing at its position).
    void AttachObject(Hierarchy_Object_Class *object, bool);
    void Set_Position(const Vector_3D_Class &p) { Position = p; }
    const Vector_3D_Class &Get_Position() const { return Position; }
    void Set_Channel(int channel) { Channel = channel; }
    int Get_Channel() const { return Channel; }
    void Set_Looping(bool on) { Looping = on; }
    bool Is_Looping() const { return Looping; }

private:
    Hierarchy_Object_Class *Part;
    float Volume_Factor;
    float Pitch_Factor;
    bool Playing;
    Vector_3D_Class Position;
    int Channel;
    bool Looping;
};

// The sound cache builds unattached sound objects.
template <>
struct Cache_Item_Factory<C3DNoise> {
    static C3DNoise *Make(char *name) { return new C3DNoise(name, nullptr); }
};
