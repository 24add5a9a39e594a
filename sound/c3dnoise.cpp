#include "sound/c3dnoise.h"

#include "host/mt7_assert.h"

C3DNoise::C3DNoise(const char *name, Hierarchy_Object_Class *part)
    : CMetaClass(name), Part(part), Volume_Factor(1.0f), Pitch_Factor(1.0f), Playing(false),
      Position(0, 0, 0), Channel(0), Looping(false)
{
    // Following a part takes a reference on it, which needs the part tree;
    // until that is built here, no caller may attach one.
    MT7_ASSERT_MSG(Part == nullptr, "c3dnoise", "part == NULL");
}

void C3DNoise::AttachObject(Hierarchy_Object_Class *, bool) {}
