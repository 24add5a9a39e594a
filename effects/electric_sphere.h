// ElectricSphere: a ball of crackling bolts around a unit (an electric
// weapon's hit), a scene object that lives for a given time. The caller
// adds a reference to the unit before making the sphere; the sphere
// releases it when it goes. Main thread only.
// Bodies filled by the visual-effects subsystem; until then the sphere shows no bolt.
#pragma once

#include "models/hierobj.h"

class Entity_Class;

class ElectricSphere : public Hierarchy_Object_Class {
public:
    // `count` bolts at most; -1 takes the global maximum.
    ElectricSphere(Entity_Class *target, float radius, float lifetime, int count);
    ~ElectricSphere() override;

private:
    Entity_Class *target;   // one reference, taken over from the caller
};
