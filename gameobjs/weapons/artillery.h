// CArtilleryStrike: an off-map bombardment, an invisible scene object at the
// target that, after a delay, drops mortar shells one by one around it. The
// mission scripts and the multiplayer layer make one and put it on the
// dynamic list, which owns it. Main thread only.
// Bodies filled by the weapons subsystem; until then a strike never fires.
#pragma once

#include "render/object.h"

class CArtilleryStrike : public Object_Class {
public:
    // `delay` seconds before the first shell; announced to the other
    // players unless it came from them.
    CArtilleryStrike(char *name, Vector_3D_Class /*target*/, float /*delay*/, int /*shells*/, bool /*fromNetwork*/)
        : Object_Class(name, 0)
    {}

    // Drops one shell.
    void FireStrike() {}
};
