// The fixed turret: its two joints over the model's traverse and elevation
// parts, the AI's aim corrections, the fire-for-an-amount order and the
// "TD" state packet, on a turret built without a definition file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/processor.h"

namespace turret_test {

namespace {

constexpr float PITCH_LIMIT = 0.5235986709594727f;

// root -> "-YA" (the traverse) -> "-XA" (the elevation) -> the gun.
class Probe_Turret : public CTurret {
public:
    Probe_Turret() : CTurret(Name(), false, nullptr, nullptr)
    {
        head = new Hierarchy_Object_Class(this, "-YA");
        Set_Child(head);
        barrel = new Hierarchy_Object_Class(head, "-XA");
        head->Set_Child(barrel);
        Build_Joints();
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
    }
    ~Probe_Turret() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    static char *Name()
    {
        static char name[] = "probe";
        return name;
    }
    // A slug thrower on the elevation part, firing along the turret's -z.
    CWeapon *Arm()
    {
        CWeapon *w = new CLightAutoCanon(const_cast<char *>("no-such.wpn"), this, nullptr, false);
        w->SetHitPoints(Damage_Set_Amount(w->GetHitPoints(), 100u));
        w->selected = 1;
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        activeWeapon = 1;
        w->Add_Ref();
        w->Set_Parent(barrel);
        barrel->Set_Child(w);
        w->SetPOFObject(w);
        return w;
    }
    void Set_Aim_Step(float step) { maxTurnStep = step; }
    Hierarchy_Object_Class *head, *barrel;
};

class Turret : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_rsqrt_table();
        if (!UsedMemoryManager) {
            Init_MemReuse();
            ownPools = true;
        }
        turret = new Probe_Turret;
    }
    void TearDown() override
    {
        turret->Release();
        if (ownPools)
            Kill_MemReuse();
    }
    Vector_3D_Class Muzzle() { return turret->GetWeapon(0)->GetAlignedFiringMatrix().Position(); }

    Probe_Turret *turret = nullptr;
    bool ownPools = false;
};

}  // namespace

TEST_F(Turret, TheJointsHangOverTheTraverseAndElevationParts)
{
    Revolute_Joint_Class *yaw = turret->GetYawJoint(), *pitch = turret->GetPitchJoint();
    ASSERT_NE(yaw, nullptr);
    ASSERT_NE(pitch, nullptr);
    EXPECT_STREQ(yaw->Name, "JYA");
    EXPECT_STREQ(pitch->Name, "JXA");
    EXPECT_EQ(turret->Get_Child(), yaw);
    EXPECT_EQ(yaw->Get_Child(), turret->head);
    EXPECT_EQ(turret->head->Get_Child(), pitch);
    EXPECT_EQ(pitch->Get_Child(), turret->barrel);
    EXPECT_EQ(pitch->Get_Lower_Limit(), -PITCH_LIMIT);
    EXPECT_EQ(pitch->Get_Upper_Limit(), PITCH_LIMIT);
    EXPECT_GT(yaw->Get_Upper_Limit(), 1e29f);
    // The pitch turns about the turret's right axis, the yaw about its up.
    EXPECT_NEAR(pitch->Get_Axis().x, 1.0, 1e-9);
    EXPECT_NEAR(yaw->Get_Axis().y, 1.0, 1e-9);
}

TEST_F(Turret, AimCorrectionsTowardTheTargetAndBackToTheCentre)
{
    turret->Arm();
    turret->Set_Aim_Step(10.0f);
    // Straight along the gun's -z: nothing to correct.
    Vector_3D_Class ahead = Muzzle() + Vector_3D_Class(0, 0, -50);
    turret->Aim(ahead);
    EXPECT_NEAR(turret->GetYawJoint()->Get_Orientation(), 0.0f, 1e-6);
    EXPECT_NEAR(turret->GetPitchJoint()->Get_Orientation(), 0.0f, 1e-6);
    // Within half a unit of the muzzle: both joints go back to the centre.
    turret->GetYawJoint()->Set_Orientation(0.3f);
    turret->GetPitchJoint()->Set_Orientation(0.2f);
    Vector_3D_Class close = Muzzle() + Vector_3D_Class(0.2, 0.4, -0.3);
    turret->Aim(close);
    EXPECT_FLOAT_EQ(turret->GetYawJoint()->Get_Orientation(), 0.0f);
    EXPECT_FLOAT_EQ(turret->GetPitchJoint()->Get_Orientation(), 0.0f);
}

TEST_F(Turret, ACorrectionIsCutToTheAimStepAndThePitchStopsAtThirtyDegrees)
{
    turret->Arm();
    turret->Set_Aim_Step(0.01f);
    Vector_3D_Class aside = Muzzle() + Vector_3D_Class(50, 0, -50);
    turret->Aim(aside);
    EXPECT_FLOAT_EQ(std::fabs(turret->GetYawJoint()->Get_Orientation()), 0.01f);
    EXPECT_FLOAT_EQ(turret->GetPitchJoint()->Get_Orientation(), 0.0f);
    // Far above, with a large step: held at the limit.
    turret->GetYawJoint()->Set_Orientation(0.0f);
    turret->Set_Aim_Step(2.0f);
    for (double y : {100.0, -100.0}) {
        Vector_3D_Class sky = Muzzle() + Vector_3D_Class(0, y, -10);
        for (int i = 0; i < 3; ++i)
            turret->Aim(sky);
        EXPECT_FLOAT_EQ(std::fabs(turret->GetPitchJoint()->Get_Orientation()), PITCH_LIMIT) << y;
    }
}

TEST_F(Turret, AUserTurretOrOneWithoutWeaponsDoesNotAim)
{
    turret->Set_Aim_Step(0.5f);
    Vector_3D_Class aside = Vector_3D_Class(50, 0, -50);
    turret->Aim(aside);
    EXPECT_EQ(turret->GetYawJoint()->Get_Orientation(), 0.0f);
    turret->Arm();
    turret->SetUserControl(true);
    turret->Aim(aside);
    EXPECT_EQ(turret->GetYawJoint()->Get_Orientation(), 0.0f);
}

TEST_F(Turret, FiringForAnAmountKeepsItsTimeInTheOrdersWorkFields)
{
    COrder none(ORDER_FIREWPN_A, 0, nullptr, nullptr, nullptr);
    none.status = ORDER_STATUS_NEW;
    none.params[0].i = 3;
    CTerrain *terrain = new CTerrain;
    turret->ExecuteOrder(&none, *terrain, 0.1);
    terrain->Release();
    EXPECT_EQ(none.status, ORDER_STATUS_DONE) << "no weapons";

    CWeapon *w = turret->Arm();
    COrder zero(ORDER_FIREWPN_A, 0, nullptr, nullptr, nullptr);
    zero.status = ORDER_STATUS_NEW;
    zero.params[0].i = 0;
    turret->FireWeapon(&zero, 0.1);
    EXPECT_EQ(zero.status, ORDER_STATUS_DONE) << "amount 0";

    COrder burst(ORDER_FIREWPN_A, 0, nullptr, nullptr, nullptr);
    burst.status = ORDER_STATUS_NEW;
    burst.params[0].i = 3;
    turret->FireWeapon(&burst, 0.1);
    ASSERT_EQ(burst.status, ORDER_STATUS_RUNNING);
    const double time = w->FiringTime(3);
    EXPECT_DOUBLE_EQ(burst.work_time, time);
    EXPECT_EQ(burst.work_latch, 0);
    // The computed time, one more update with the last-burst mark, then done.
    int updates = 0;
    while (burst.status == ORDER_STATUS_RUNNING && updates < 1000) {
        turret->FireWeapon(&burst, 0.1);
        ++updates;
    }
    EXPECT_EQ(updates, static_cast<int>(std::floor(time / 0.1 + 1e-9)) + 2);
    EXPECT_EQ(burst.work_latch, 1);
}

TEST_F(Turret, TheStatePacketCarriesBothAnglesAndTurnsIntoTheDeathPacket)
{
    turret->GetPitchJoint()->Set_Orientation(0.25f);
    turret->GetYawJoint()->Set_Orientation(-1.5f);
    packet p;
    turret->CreateDataPacket(&p, 3.0, false, nullptr, 0.0f);
    ASSERT_GE(p.length, static_cast<int>(TURRET_STATE_END));
    EXPECT_EQ(p.data[2], 'T');
    EXPECT_EQ(p.data[3], 'D');
    double pitch = 0.0, yaw = 0.0;
    std::memcpy(&pitch, p.data + 21, 8);
    std::memcpy(&yaw, p.data + 29, 8);
    EXPECT_EQ(pitch, 0.25);
    EXPECT_EQ(yaw, -1.5);
    // A remote copy takes the angles as they came.
    Probe_Turret other;
    other.NetworkAim(pitch, yaw, 0.0);
    EXPECT_EQ(other.GetPitch(), 0.25);
    EXPECT_EQ(other.GetYaw(), -1.5);

    turret->InstantDeath();
    packet dead;
    turret->CreateDataPacket(&dead, 4.0, false, nullptr, 0.0f);
    EXPECT_EQ(dead.data[2], 'D');
    EXPECT_EQ(dead.data[3], 'T');
}

}  // namespace turret_test
