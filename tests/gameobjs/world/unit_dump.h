// The state of a mission written down as text, for two flights that must
// play alike to be compared bit for bit: the frame timer, the game's own
// generator, and every unit's armour, rounds and parts' transforms.
#pragma once

#include <cstdio>
#include <string>

#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "util/random.h"
#include "util/timers.h"

namespace unit_dump {

inline void Put(std::string &out, const Matrix_3D_Class &m)
{
    char line[512];
    std::snprintf(line, sizeof line, " %a %a %a %a %a %a %a %a %a | %a %a %a\n", m.m[0][0], m.m[0][1], m.m[0][2],
                  m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2], m.p[0], m.p[1], m.p[2]);
    out += line;
}

// The units in the entity list's order.
inline std::string Dump_Units()
{
    char line[128];
    std::snprintf(line, sizeof line, "frame %d time %a draws %08x\n", static_cast<int>(Timer.Get_Frame_Count()),
                  Timer.Elapsed_Time(), static_cast<unsigned>(RND));
    std::string out = line;
    int index = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next(), ++index) {
        auto *unit = dynamic_cast<Network_Object_Class *>(*o);
        if (!unit)
            continue;
        out += "unit " + std::to_string(index) + " " + (unit->GetObjectName() ? unit->GetObjectName() : "?");
        if (auto *entity = dynamic_cast<Entity_Class *>(unit)) {
            int rounds = 0;
            for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
                if (CWeapon *w = entity->GetWeapon(i))
                    rounds += w->GetAmmoLeft();
            out += " armour " + std::to_string(entity->GetArmor()) + " rounds " + std::to_string(rounds);
        }
        out += "\n";
        Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
        const int n = unit->Get_Linear_Array(parts);
        for (int i = 0; i < n; ++i) {
            out += "  part " + std::to_string(i);
            Put(out, *parts[i]->Get_Transform());
        }
    }
    return out;
}

// The first line at which two dumps part, with the two lines; empty when
// they are equal.
inline std::string First_Difference(const std::string &a, const std::string &b)
{
    size_t line = 0, at = 0;
    while (at < a.size() && at < b.size()) {
        const size_t ea = a.find('\n', at), eb = b.find('\n', at);
        if (a.compare(at, ea - at, b, at, eb - at) != 0)
            return "line " + std::to_string(line) + ":\n  first: " + a.substr(at, ea - at) +
                   "\n  then:  " + b.substr(at, eb - at);
        if (ea == std::string::npos)
            break;
        at = ea + 1, ++line;
    }
    return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}   // namespace unit_dump
