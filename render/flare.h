// FLARE: the lens flare a missile launcher may attach to a missile. The flare
// keeps a back link to the missile it follows; the missile clears that link
// before it releases the flare on its destruction. Reference counted; main
// thread only.
// Bodies filled by the rendering subsystem; until then no flare is made or drawn.
#pragma once

#include "host/ref_class.h"

class Object_Class;

class FLARE : public Ref_Class {
public:
    Object_Class *owner = nullptr;   // the missile it follows, or null
};
