// The fixed turret: its two joints over the model's traverse and elevation
// parts, the AI's aim corrections, the fire-for-an-amount order, the "TD"
// state packet and a shot meeting its turned gun, on a turret built without
// a definition file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"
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

// A shot flying along its -z that records what it struck.
struct Probe_Shot : CBullet {
    Probe_Shot() : CBullet(const_cast<char *>("shot"), nullptr) {}
    void Collided(Object_Class *o) override
    {
        CBullet::Collided(o);
        struck.push_back(o);
    }
    std::vector<Object_Class *> struck;
};

// The turret stands on a flat field (ground at 10 m) with a block of a gun
// 3 m ahead of its traverse. A shot flown through where the gun is meets
// it; a quarter turn of the traverse later, one through the old place
// flies on and of two shots through either side exactly one meets it.
// Were its parts taken for still ones, their boxes would stay where the
// gun first stood.
TEST_F(Turret, AShotMeetsTheGunWhereTheTraverseHasTurnedIt)
{
    constexpr double X = 100.0, Y = 15.0, Z = 100.0, DT = 0.05;
    Water_Initialize();
    SetWaterLevel(-100);
    CTerrain *saved = Terrain;
    CTerrain *field = new CTerrain;
    Terrain = field;
    field->DefaultMap(false);
    ResetCollisionTable();

    FACE_MATERIAL *grey = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *block = model_fixture::Make_Box("gun", 1.0f, grey);
    Hierarchy_Object_Class *gun = new Hierarchy_Object_Class(turret->barrel, "gun");
    turret->barrel->Set_Child(gun);
    gun->Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, 0, -3)));
    gun->Attach_Geometry(block, 1);
    block->Release();
    turret->Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(X, Y, Z)));
    turret->Set_bSphere(0, 0, 0, 5.0f);
    turret->Add_Ref();
    field->AddToCollisionList(turret, turret->IsMobil(), true, false);

    std::vector<Probe_Shot *> shots;
    // A shot at (x, Y, z) that flies `forward` metres along -z this frame.
    auto fire = [&](double x, double z, double forward) {
        Probe_Shot *s = new Probe_Shot;
        Hierarchy_Object_Class *tracer = new Hierarchy_Object_Class(s, "tracer");
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("tracer", 0.05f, grey);
        tracer->Attach_Geometry(mesh, 1);
        mesh->Release();
        s->Set_Child(tracer);
        s->Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, Y, z)));
        s->Set_bSphere(0, 0, 0, 0.1f);
        s->SetHitPoints(Damage_From_Word(DAMAGE_LASER | (1u << DAMAGE_AMOUNT_SHIFT)));
        Matrix_3D_Class step;
        step.p[2] = -forward;
        s->Set_Movement(step);
        s->SetVelocity(0.0f, 0.0f, static_cast<float>(-forward / DT));
        s->Add_Ref();
        shots.push_back(s);
        field->AddToBulletList(s, true, true);
        return s;
    };
    auto pass = [&] {
        ++FrameCounter;
        field->CollisionSolver(DT);
    };

    Probe_Shot *ahead = fire(X, Z - 1.0, 5.0);
    pass();
    ASSERT_EQ(ahead->struck.size(), 1u) << "the gun where it stands at first";
    EXPECT_EQ(ahead->struck[0], turret);

    // A quarter turn, shown at the joint's next update.
    turret->GetYawJoint()->Set_Orientation(static_cast<float>(M_PI / 2));
    turret->GetYawJoint()->Simulate(0.0);
    pass();
    Probe_Shot *old = fire(X, Z - 1.0, 5.0);
    Probe_Shot *right = fire(X + 3.0, Z + 3.0, 6.0);
    Probe_Shot *left = fire(X - 3.0, Z + 3.0, 6.0);
    pass();
    EXPECT_TRUE(old->struck.empty()) << "the place the gun has left";
    EXPECT_EQ(right->struck.size() + left->struck.size(), 1u) << "the gun on one side of the traverse";

    for (Probe_Shot *s : shots)
        s->InstantDeath();
    pass();
    pass();
    Terrain = saved;
    field->Release();
    for (Probe_Shot *s : shots)
        s->Release();
    grey->Release();
    SortingHeap.Flush();
}

}  // namespace turret_test
