#include "effects/electric_sphere.h"

#include "gameobjs/entity/entity.h"

ElectricSphere::ElectricSphere(Entity_Class *target_, float, float, int)
    : Hierarchy_Object_Class(nullptr), target(target_)
{}

ElectricSphere::~ElectricSphere()
{
    if (target)
        target->Release();
}
