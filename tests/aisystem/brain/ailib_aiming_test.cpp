// The AI's aiming helpers that need units and weapons: the led aim point,
// the deliberate miss and the firing-line tests, against hand-computed
// values. No terrain is loaded: the floor is everywhere at 0.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "util/processor.h"

namespace {

// A unit whose rack and ground speed a test sets.
class Test_Unit : public Entity_Class {
public:
    Test_Unit() : Entity_Class(false) {}
    // The first weapon in slot 0, the selected one in slot 1.
    void Arm(CWeapon *first, CWeapon *selected)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        weaponRack[0] = first;
        weaponRack[1] = selected;
        weaponAmount = 2;
        activeWeapon = 2;
    }
    double GetGroundSpeed() override { return speed; }
    void Place(const Vector_3D_Class &p) { Transform = Matrix_3D_Class(0, 0, 0, p); }

    double speed = 0.0;
};

CWeapon *Weapon(Test_Unit *owner, float speed, const Vector_3D_Class &muzzle)
{
    CWeapon *w = new CWeapon(const_cast<char *>("gun"), owner, nullptr, false);
    w->speed = speed;
    *w->Get_Transform() = Matrix_3D_Class(0, 0, 0, muzzle);
    return w;
}

void Expect_Point(const Vector_3D_Class &got, const Vector_3D_Class &want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

class AiAiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_rsqrt_table();
        attacker = new Test_Unit;
        target = new Test_Unit;
    }
    void TearDown() override
    {
        attacker->Release();
        target->Release();
    }
    Test_Unit *attacker, *target;
};

TEST_F(AiAiming, LeadingVectorLeadsAMovingTargetAlongItsFacing)
{
    target->Place(Vector_3D_Class(0, 0, -100));
    target->speed = 8.0;
    // Unarmed: the target's place.
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(0, 0, -100));

    CWeapon *first = Weapon(attacker, 0.0f, Vector_3D_Class(0, 0, 0));
    CWeapon *selected = Weapon(attacker, -100.0f, Vector_3D_Class(5, 5, 5));
    attacker->Arm(first, selected);
    // 100 m from the first weapon's muzzle at 100 m/s: 1.25 s of lead at
    // 8 m/s along the target's facing (-z).
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(0, 0, -110));
    // Rounds without speed are not led.
    selected->speed = 0.0f;
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(0, 0, -100));
}

TEST_F(AiAiming, LeadingVectorPutsGroundBurstingRoundsOnTheFloor)
{
    CWeapon *first = Weapon(attacker, 0.0f, Vector_3D_Class(0, 0, 0));
    CWeapon *selected = Weapon(attacker, 0.0f, Vector_3D_Class(0, 0, 0));
    attacker->Arm(first, selected);
    target->Place(Vector_3D_Class(4, -5, 6));
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(4, -5, 6));
    selected->SetHitPoints(static_cast<DAMAGE_TYPE>(0x80));
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(4, 0, 6));
}

// A unit standing its origin on the ground is aimed at the height of its
// middle (its bounding sphere's centre), where its body is, not at its
// feet; ground-bursting rounds still go to the floor. (A blade reaches for
// the unit where it stands: the blade scene strikes within its reach.)
TEST_F(AiAiming, LeadingVectorAimsAtTheHeightOfTheTargetsMiddle)
{
    CWeapon *first = Weapon(attacker, 0.0f, Vector_3D_Class(0, 0, 0));
    CWeapon *selected = Weapon(attacker, 0.0f, Vector_3D_Class(0, 0, 0));
    attacker->Arm(first, selected);
    target->Set_bSphere(0.5f, 4.0f, -0.5f, 5.0f);
    target->Place(Vector_3D_Class(10, 2, -30));
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(10, 6, -30));
    selected->SetHitPoints(static_cast<DAMAGE_TYPE>(0x80));
    Expect_Point(AILIB_leading_vector(attacker, target), Vector_3D_Class(10, 2, -30));
}

TEST_F(AiAiming, MissingVectorAimsTwoRadiiAboveTheTarget)
{
    target->Set_bSphere(0, 0, 0, 2.0f);
    target->Place(Vector_3D_Class(3, 4, 5));
    Expect_Point(AILIB_missing_vector(attacker, target), Vector_3D_Class(3, 8, 5));
    // Below the floor it is first raised onto it.
    target->Place(Vector_3D_Class(3, -2, 5));
    Expect_Point(AILIB_missing_vector(attacker, target), Vector_3D_Class(3, 4, 5));
}

struct Sweep_Case {
    const char *what;
    Vector_3D_Class place;
    bool facesMinusX;   // else it faces -z, like the gun
    double speed;
    float blast;
    bool hits;
};

TEST_F(AiAiming, SweptSphereAgainstTheLineOfFire)
{
    // The gun at the origin fires along -z at 100 m/s; targets of radius 1.
    const Sweep_Case cases[] = {
        {"dead ahead", {0, 0, -40}, false, 0, 0, true},
        {"3 m aside, sphere 1.1 m", {3, 0, -40}, false, 0, 0, false},
        {"3 m aside, blast reaches", {3, 0, -40}, false, 0, 2, true},
        {"3 m aside, crossing the line", {3, 0, -40}, true, 10, 0, true},
        {"behind the gun", {0, 0, 40}, false, 0, 5, false},
    };
    target->Set_bSphere(0, 0, 0, 1.0f);
    Matrix_3D_Class gun;
    for (const Sweep_Case &c : cases) {
        SCOPED_TRACE(c.what);
        target->Place(c.place);
        if (c.facesMinusX) {
            Matrix_3D_Class &m = *target->Get_Transform();
            m.m[0][0] = 0, m.m[0][1] = 0, m.m[0][2] = -1;
            m.m[2][0] = 1, m.m[2][1] = 0, m.m[2][2] = 0;
        }
        target->speed = c.speed;
        EXPECT_EQ(AILIB_will_intersect(gun, target, -1.0 / -100.0, c.blast), c.hits);
    }
    Vector_3D_Class unused(0, 0, 0);
    EXPECT_FALSE(AILIB_will_intersect(gun, target, 0.01, unused)) << "the point form never hits";
}

TEST_F(AiAiming, WeaponFormChecksRangeSpeedAndSleep)
{
    CWeapon *gun = Weapon(attacker, -100.0f, Vector_3D_Class(0, 0, 0));
    gun->maxRange = 50.0f;
    gun->collateralRadius = 5.0f;
    target->Set_bSphere(0, 0, 0, 1.0f);
    target->Place(Vector_3D_Class(0, 0, -54));
    EXPECT_TRUE(AILIB_will_intersect(gun, target)) << "within range and blast";
    target->Place(Vector_3D_Class(0, 0, -56));
    EXPECT_FALSE(AILIB_will_intersect(gun, target)) << "beyond range and blast";
    target->Place(Vector_3D_Class(0, 0, -30));
    gun->speed = 0.0f;
    EXPECT_FALSE(AILIB_will_intersect(gun, target)) << "rounds without speed";
    gun->speed = -100.0f;
    target->Sleep(true);
    EXPECT_FALSE(AILIB_will_intersect(gun, target)) << "a sleeping unit";
    EXPECT_FALSE(AILIB_will_intersect(static_cast<CWeapon *>(nullptr), target));
    EXPECT_FALSE(AILIB_will_intersect(gun, nullptr));
    gun->Release();
}

} // namespace
