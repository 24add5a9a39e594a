// Empty master lists of gears and weapons, as a world needs them in its
// current folder (the data folder, for the game) before its scene can be
// set up; `folder` is the place inside `dir`, with its closing slash.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/lib/master_lists.h"

inline void Write_Empty_Master_Lists(const Temp_Dir &dir, const std::string &folder = "")
{
    const Bytes gears = Master_List_Envelope(Gear_Master_List({}, {}));
    const Bytes weapons = Master_List_Envelope(Weapon_Master_List({}));
    dir.write(folder + "mstrgear.bin", std::string(gears.begin(), gears.end()));
    dir.write(folder + "mstrwpns.bin", std::string(weapons.begin(), weapons.end()));
}
