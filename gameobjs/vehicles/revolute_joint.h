// Revolute_Joint_Class: a part node that turns its child about one axis to
// a commanded angle within limits (torso twists, turret heads). The aiming
// of a unit adds angle corrections to it every frame. Owned by the part
// tree it is inserted into. Main thread only.
// Bodies filled by the vehicles subsystem; until then the joint keeps its angle at 0 and never turns its part.
#pragma once

#include "models/hierobj.h"

class Revolute_Joint_Class : public Hierarchy_Object_Class {
public:
    // Inserted above `child`, turning about `axis` from `reference` at
    // `rate` radians a frame at most.
    Revolute_Joint_Class(char *name, Hierarchy_Object_Class *, Vector_3D_Class &, Vector_3D_Class &, float)
        : Hierarchy_Object_Class(name)
    {}

    // Set or add to the angle, clamped to the limits.
    void Set_Orientation(float) {}
    void Add_Orientation(float) {}
    float Get_Orientation() { return 0; }
};
