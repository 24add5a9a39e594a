// C3DNoise: a positional sound object, named after its sound and optionally
// following a part of a unit. The sound cache builds one per sound name on a
// miss; the juke box plays them. So far it holds its name and its volume and
// pitch factors and plays nothing. Main thread.
#pragma once

#include "util/cacheclass.h"
#include "util/metaclass.h"

class Hierarchy_Object_Class;

class C3DNoise : public CMetaClass {
public:
    // Reads no file. The caller holds the one reference it starts with.
    // Only the unattached form (null part) is built so far.
    C3DNoise(const char *name, Hierarchy_Object_Class *part);

    float Get_Volume_Factor() const { return Volume_Factor; }
    float Get_Pitch_Factor() const { return Pitch_Factor; }
    bool Is_Playing() const { return Playing; }

private:
    Hierarchy_Object_Class *Part;
    float Volume_Factor;
    float Pitch_Factor;
    bool Playing;
};

// The sound cache builds unattached sound objects.
template <>
struct Cache_Item_Factory<C3DNoise> {
    static C3DNoise *Make(char *name) { return new C3DNoise(name, nullptr); }
};
