// The electric sphere holds the unit it crackles around: the reference the
// caller added goes back when the sphere goes.
#include <gtest/gtest.h>

#include "effects/electric_sphere.h"
#include "gameobjs/entity/entity.h"

namespace {

TEST(ElectricSphere, ReleasesTheUnitItWasHandedWhenItGoes)
{
    Entity_Class *unit = new Entity_Class(false);
    unit->Add_Ref();   // the sphere's
    ElectricSphere *sphere = new ElectricSphere(unit, 5.0f, 1.0f, -1);
    EXPECT_EQ(unit->Get_Ref_Count(), 2);
    sphere->Release();
    EXPECT_EQ(unit->Get_Ref_Count(), 1);
    unit->Release();
}

}   // namespace
