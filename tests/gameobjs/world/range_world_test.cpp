// The weapons range of our data, loaded headless: each gear of the line
// carries its one catalogue weapon, of that weapon's family, with its
// target standing ahead; the binary form of the world holds the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>

#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/particle_accelerator.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/master_lists.h"

namespace range_world_test {

namespace {

// The weapons on the range: every weapon of the catalogue.
const char *const RANGE_WEAPONS[] = {"LMG",   "HMG",   "LAC", "MAC", "HAC",  "RFB", "VB", "LLC",
                                     "HLC",   "SLC",   "LPA", "LFM", "HFM",  "APGL", "HG", "LRP16",
                                     "MRP18", "ATM",   "AAM", "HGLC", "VA",  "CS",  "HWG"};

class Range_World : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        Fixed_Frame_Time();
        std::string error;
        ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) << error;
    }
    // A unit takes the name of its definition: the range gear of a weapon
    // is "r" and its code, its target the one gear straight ahead of it.
    CGear *Range_Gear(const char *code)
    {
        return Named(Range_Gear_File(*catalogue.Find_Weapon(code)));
    }
    static CGear *Target_Of(CGear *gear)
    {
        const Vector_3D_Class at = gear->Get_Transform()->Position();
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            CGear *other = dynamic_cast<CGear *>(*o);
            const Vector_3D_Class p = other ? other->Get_Transform()->Position() : at;
            if (other && other != gear && std::fabs(p.x - at.x) < 1 && p.z < at.z)
                return other;
        }
        return nullptr;
    }
    static CGear *Named(const std::string &name)
    {
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            if (CGear *gear = dynamic_cast<CGear *>(*o))
                if (gear->GetObjectName() && name == gear->GetObjectName())
                    return gear;
        return nullptr;
    }
    Catalogue catalogue;
};

}   // namespace

TEST_F(Range_World, EachGearCarriesItsOneWeaponWithItsTargetAhead)
{
    // Nothing of the catalogue is missing from the line.
    EXPECT_EQ(std::size(RANGE_WEAPONS), catalogue.Weapons_In_File_Order().size());
    ASSERT_TRUE(Open("range.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    for (const char *code : RANGE_WEAPONS) {
        SCOPED_TRACE(code);
        const Cat_Weapon *w = catalogue.Find_Weapon(code);
        ASSERT_NE(w, nullptr);
        CGear *gear = Range_Gear(code);
        ASSERT_NE(gear, nullptr);
        ASSERT_EQ(gear->GetWeaponAmount(), 1);
        ASSERT_NE(gear->GetWeapon(0), nullptr);
        EXPECT_EQ(gear->GetWeapon(0)->GetWeaponToken(), Entity_Keyword_Token(w->family));
        // The target stands straight ahead (the gear faces -z).
        CGear *target = Target_Of(gear);
        ASSERT_NE(target, nullptr);
        EXPECT_LT(target->Get_Transform()->Position().z, gear->Get_Transform()->Position().z - 3);
    }
}

// The binary form names its units by their records: the same families, one
// weapon to a gear.
TEST_F(Range_World, TheBinaryFormHoldsTheSameFamilies)
{
    std::set<int> wanted, found;
    for (const char *code : RANGE_WEAPONS)
        wanted.insert(Entity_Keyword_Token(catalogue.Find_Weapon(code)->family));
    ASSERT_TRUE(Open("range.ann"));
    ASSERT_EQ(world->Load_Scene(), 1);
    int gears = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o)) {
            ++gears;
            if (gear->GetWeaponAmount() == 1 && gear->GetWeapon(0))
                found.insert(gear->GetWeapon(0)->GetWeaponToken());
        }
    EXPECT_EQ(found, wanted);
    // The line, its targets and the player.
    EXPECT_EQ(gears, 2 * static_cast<int>(std::size(RANGE_WEAPONS)) + 1);
}

// Our particle gun charges before each discharge: with the trigger held its
// sphere grows over its burst, one discharge (one round) ends the charge,
// and the next comes after its second between rounds. (A gun of one round
// a burst never charges and discharges every other frame.)
TEST_F(Range_World, TheParticleGunChargesBeforeEachDischarge)
{
    ASSERT_TRUE(Open("range.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    CGear *gear = Range_Gear("LPA");
    ASSERT_NE(gear, nullptr);
    auto *gun = dynamic_cast<CParticleAccelerator *>(gear->GetWeapon(0));
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->IsWeaponSelected());
    const int full = gun->GetAmmoLeft();
    const double dt = 0.05;
    float charge = 0.0f;
    for (int f = 0; f < 60; ++f) {   // 3 s with the trigger held
        gun->Trigger(true);
        gun->Simulate(dt);
        gun->PostSimulate(dt);
        if (gun->GetChargeState() == CParticleAccelerator::CHARGE_CHARGING)
            charge = std::max(charge, gun->ChargeTime());
    }
    const int discharges = full - gun->GetAmmoLeft();
    EXPECT_GE(discharges, 1);
    EXPECT_LE(discharges, 3) << "one discharge a charge, a charge about every second and a half";
    EXPECT_GE(charge, 0.5f) << "the sphere grew while it charged";
}

}   // namespace range_world_test
