// A unit's frame helpers one by one: the commanded speed and turn, sleep
// and its lock, teleports of a plain unit and of a vehicle, locks, the pull
// back onto a path, the escape from a collision, the quick moves, the
// order queue and the repairs.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "cockpit/input_binding.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "host/net_packet.h"
#include "render/graphbuf.h"
#include "simnet/network.h"
#include "tests/support/recording_camera.h"

namespace {

// A vehicle of the tests with its hidden state in reach.
class Probe : public Moving_Entity_Class {
public:
    Probe() : Moving_Entity_Class(false)
    {
        brain = new CBrainContext;
        maxSpeed = 10.0f;
        steering = 1.0f;
    }
    float Velocity() const { return velocityMagnitude; }
    float Turn() const { return turnInput; }
    double Throttle() const { return stickThrottle; }
    IIR_2_Filter_Class &SpeedFilter() { return speedFilter; }
    float &LossCoefficient() { return movementState1; }
    float &LossCap() { return movementState2; }
    vehicle_new_physics_struct &Core() { return Physics_Core; }
    double GroundHeight() const { return groundHeight; }
    uint8_t &Dead() { return dead; }
    bool Sleeping() const { return sleeping != 0; }
    Vector_3D_Class &Direction() { return collisionDirection; }
    int32_t &Armor() { return armor; }
    int32_t &FireControl() { return fireControl; }
    void Backup()
    {
        if (!statsBackup)
            statsBackup = new int32_t[ENTITY_STATS]();
        statsBackup[1] = fireControl;
        statsBackup[2] = armor;
    }
    Entity_Order_Queue *Orders() { return orderList; }
    void MakeOrderQueue() { orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr}; }
    int Running() const { return ordersRunning; }
    void ExecuteOrder(COrder *o, CTerrain &, double) override
    {
        ++executed;
        if (finishAfter > 0 && executed >= finishAfter)
            o->status = 3;
    }
    int executed = 0;
    int finishAfter = 0;
};

struct Frame_Fixture : testing::Test {
    void SetUp() override { P = new Probe(); }
    void TearDown() override
    {
        P->Release();
        Global_Config = saved;
        GlobalTimeStep = 0;
    }
    Probe *P;
    CConfiguration *saved = Global_Config;
};

TEST_F(Frame_Fixture, SpeedIsClampedAndAStandingUnitDoesNotTurn)
{
    P->Entity_Class::Set_Velocity(1000);
    EXPECT_EQ(P->Velocity(), 10.0f);
    P->Entity_Class::Set_Velocity(-1000);
    EXPECT_EQ(P->Velocity(), -10.0f);

    P->LossCoefficient() = 0.01f;
    P->LossCap() = 0.5f;
    P->Entity_Class::Compute_Movement(1.0f, 0.5f);
    EXPECT_EQ(P->Velocity(), 5.0f);
    EXPECT_EQ(P->Turn(), 0.0f);   // smoothed speed 0: no turn
    EXPECT_DOUBLE_EQ(P->Get_Movement()->m[0][0], 1.0);

    for (int i = 0; i < 200; ++i)
        P->SpeedFilter().Update(20.0);   // 400 x 0.01 = 4, capped at 0.5
    P->Entity_Class::Compute_Movement(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(P->Turn(), 0.5f);
}

// Going to sleep locks the unit where it is; the lock holds in the post
// step even while it sleeps; a teleport wakes it.
TEST_F(Frame_Fixture, SleepLocksAndATeleportWakes)
{
    P->Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(5, 10, 5));
    P->Sleep(true);
    EXPECT_TRUE(P->IsSleeping());
    EXPECT_TRUE(P->IsPositionLocked());
    EXPECT_NE(P->Render_Flags & (1u << 27), 0u);
    P->Transform.p[0] = 50;   // something moved it
    P->Set_Movement(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(1, 0, 0)));
    P->Entity_Class::PostSimulate(0.1);
    EXPECT_DOUBLE_EQ(P->Transform.p[0], 5.0);

    Vector_3D_Class there(100, 12, -40);
    P->Teleport(there);
    EXPECT_FALSE(P->IsSleeping());
    EXPECT_DOUBLE_EQ(P->Transform.p[0], 100.0);
    EXPECT_DOUBLE_EQ(P->GroundHeight(), 12.0);
    EXPECT_EQ(P->Core().transform.p[2], -40.0);
    P->Sleep(false);
    EXPECT_EQ(P->Render_Flags & (1u << 27), 0u);

    // Automatic sleep off: the decision always answers awake.
    P->AutoSleep(false);
    EXPECT_FALSE(P->CheckForSleepState());
}

TEST_F(Frame_Fixture, ADeadVehicleTeleportsOnlyInAMultiplayerGame)
{
    P->Dead() = 1;
    Vector_3D_Class there(100, 12, -40);
    P->Teleport(there);
    EXPECT_DOUBLE_EQ(P->Transform.p[0], 0.0);
    CConfiguration config;
    config.SetMultiPlayer(true);
    Global_Config = &config;
    P->Teleport(there);
    EXPECT_DOUBLE_EQ(P->Transform.p[0], 100.0);
    Global_Config = saved;
}

TEST_F(Frame_Fixture, LocksHoldTheBodyAndUnlockingStopsIt)
{
    P->Core().velocity = Vector_3D_Class(3, 0, 0);
    P->UnLockPosition();   // not locked: the velocity stays
    EXPECT_EQ(P->Core().velocity.x, 3.0);
    Vector_3D_Class spot(7, 11, 13);
    P->LockPosition(spot);
    EXPECT_EQ(P->Core().velocity.x, 0.0);
    EXPECT_EQ(P->Core().transform.p[1], 11.0);
    EXPECT_EQ(P->Get_GroundPoint().z, 13.0);
    P->Core().velocity = Vector_3D_Class(3, 0, 0);
    P->UnLockPosition();
    EXPECT_EQ(P->Core().velocity.x, 0.0);
    EXPECT_FALSE(P->IsPositionLocked());
}

TEST_F(Frame_Fixture, InherentPathIsCopiedFromTheUserPath)
{
    Vector_3D_Class *points = nullptr;
    int count = 0;
    EXPECT_FALSE(P->GetInherentPath(points, count));
    UserPath path;
    path.GetAbsolutePointsList().Append(new Vector_3D_Class(1, 2, 3));
    path.GetAbsolutePointsList().Append(new Vector_3D_Class(4, 5, 6));
    P->SetInherentPath(&path);
    ASSERT_TRUE(P->GetInherentPath(points, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[1].y, 5.0);
}

// Without a followed path nothing pulls the body.
TEST_F(Frame_Fixture, NoPathNoPull)
{
    P->Core().carriedVelocity = Vector_3D_Class(1, 0, 1);
    P->CalculatePathForce();
    EXPECT_EQ(P->Core().carriedVelocity.Mag(), 0.0);
    CPath *path = new CPath;
    path->status = PATH_PURGED;
    P->GetBrain()->Hold_Path(path);
    P->Core().carriedVelocity = Vector_3D_Class(1, 0, 1);
    P->CalculatePathForce();
    EXPECT_EQ(P->Core().carriedVelocity.Mag(), 0.0);
    P->GetBrain()->Hold_Path(nullptr);
    path->Release();
}

TEST_F(Frame_Fixture, AnEscapeKeepsTheDirectionItDrew)
{
    P->EscapeCollision(0.1);   // timer negative: nothing
    EXPECT_EQ(P->Direction().Mag(), 0.0);
    P->GetBrain()->escape_time = 1.0f;
    P->EscapeCollision(0.1);
    Vector_3D_Class drawn = P->Direction();
    EXPECT_GT(drawn.Mag(), 0.0);
    P->EscapeCollision(0.1);
    EXPECT_EQ(P->Direction().x, drawn.x);
    EXPECT_EQ(P->Direction().z, drawn.z);
    P->GetBrain()->escape_time = 0.05f;
    P->Compute_Movement(1, 1);
    P->EscapeCollision(0.1);   // runs out: the vehicle stops
    EXPECT_EQ(P->Throttle(), 0.0);
}

TEST_F(Frame_Fixture, QuickMoveStepsByTheSpeedAndPassesThePoint)
{
    GlobalTimeStep = 0.5;
    Vector_3D_Class near(0, 0, 1e-6);
    P->QuickMove2(near, 1.0f, false);
    EXPECT_EQ(P->Transform.p[2], 0.0);
    Vector_3D_Class ahead(0, 0, -2);
    P->QuickMove2(ahead, 1.0f, false);   // 10 m/s for half a second
    EXPECT_NEAR(P->Transform.p[2], -5.0, 1e-12);
}

TEST_F(Frame_Fixture, OrdersRunFromTheHeadAndAPurgeEmptiesTheQueue)
{
    P->MakeOrderQueue();
    CTerrain none;
    P->ExecuteOrders(none, 0.1);   // empty queue
    EXPECT_EQ(P->Running(), 0);
    COrder *a = new COrder(1, 0, nullptr, nullptr, nullptr);
    COrder *b = new COrder(2, 0, nullptr, nullptr, nullptr);
    P->AddOrder(a);
    P->AddOrder(b);
    P->finishAfter = 2;
    P->ExecuteOrders(none, 0.1);
    EXPECT_EQ(P->Running(), 1);
    EXPECT_EQ(P->Orders()->head->order, a);
    P->ExecuteOrders(none, 0.1);   // a is done and leaves the queue
    EXPECT_EQ(P->Orders()->head->order, b);
    b->abort = true;
    P->ExecuteOrders(none, 0.1);
    EXPECT_EQ(P->Orders()->head, nullptr);
    EXPECT_EQ(P->Orders()->tail, nullptr);
    EXPECT_EQ(P->executed, 2);

    P->AddOrder(a);
    P->PurgeOrders();
    EXPECT_EQ(P->Orders()->head, nullptr);
    EXPECT_EQ(P->Running(), 0);
    a->Release();
    b->Release();
}

// A unit played from another machine reports its finished order to the
// network (whose sending waits for the multiplayer game) and drops it as
// any unit does.
TEST_F(Frame_Fixture, ARemoteUnitsFinishedOrderLeavesItsQueue)
{
    P->MakeOrderQueue();
    COrder *a = new COrder(1, 0, nullptr, nullptr, nullptr);
    P->AddOrder(a);
    P->SetRemote();
    Network_Class network(nullptr, nullptr, nullptr);
    Global_Network = &network;
    CTerrain none;
    a->abort = true;
    P->ExecuteOrders(none, 0.1);
    Global_Network = nullptr;
    EXPECT_EQ(P->Orders()->head, nullptr);
    EXPECT_EQ(a->Get_Ref_Count(), 1);
    a->Release();
}

// A unit that goes purges its orders: it releases those still queued and
// stops the path they had it follow.
TEST_F(Frame_Fixture, ADestroyedUnitPurgesItsOrders)
{
    P->MakeOrderQueue();
    COrder *a = new COrder(1, 0, nullptr, nullptr, nullptr);
    COrder *b = new COrder(2, 0, nullptr, nullptr, nullptr);
    P->AddOrder(a);
    P->AddOrder(b);
    EXPECT_EQ(a->Get_Ref_Count(), 2);
    CPath *path = new CPath;
    path->status = 1;   // being followed
    P->GetBrain()->Hold_Path(path);
    P->Release();
    P = new Probe();
    EXPECT_EQ(a->Get_Ref_Count(), 1);
    EXPECT_EQ(b->Get_Ref_Count(), 1);
    EXPECT_EQ(path->status, PATH_PURGED);
    a->Release();
    b->Release();
    path->Release();
}

TEST_F(Frame_Fixture, RepairsStepBackToTheBackup)
{
    P->RepairArmor();   // no backup: nothing
    P->Armor() = 20;
    P->FireControl() = 2;
    P->Backup();
    P->Armor() = 18;
    P->FireControl() = -3;
    P->RepairArmor();
    EXPECT_EQ(P->Armor(), 19);
    P->RepairArmor();
    P->RepairArmor();
    EXPECT_EQ(P->Armor(), 20);
    P->RepairFireControl();
    EXPECT_EQ(P->FireControl(), 2);
}

} // namespace

namespace {

// A plain unit with a rack of weapons made in the test.
class Armed : public Entity_Class {
public:
    Armed() : Entity_Class(false)
    {
        brain = new CBrainContext;
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
    }
    ~Armed() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    CWeapon *Give(uint32_t damage, int ammo)
    {
        CWeapon *w = new CWeapon(const_cast<char *>("gun"), this, nullptr, false);
        w->SetHitPoints(Damage_From_Word(damage << DAMAGE_AMOUNT_SHIFT));
        w->ammo = ammo;
        w->selected = 1;
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        activeWeapon = 1;
        return w;
    }
    void SetFiring(bool on) { firing = on; }
    uint8_t &Dead() { return dead; }
    float *TargetingCost() { return enemyTargetingCost; }
    void SetNextWeapon(uint16_t n) { nextWeaponNumber = n; }
    Vector_3D_Class Control() const { return controlVector; }
};

struct Armed_Fixture : testing::Test {
    void SetUp() override { A = new Armed(); }
    void TearDown() override { A->Release(); }
    Armed *A;
};

TEST_F(Armed_Fixture, ThreatCountsLoadedWeaponsArmourAndDistance)
{
    A->Give(3, 10);
    A->Give(4, 1);
    A->Give(9, 0);   // empty: no threat
    EXPECT_DOUBLE_EQ(A->AI_ThreatValue(nullptr), 16 + 5 * 7);
    Armed *seen = new Armed();
    seen->Transform.p[0] = 30;
    seen->Transform.p[2] = -40;
    A->TargetingCost()[0] = 10;
    EXPECT_DOUBLE_EQ(A->AI_ThreatValue(seen), -40 + 16 + 35 - 5);
    seen->Release();
    A->Dead() = 1;
    EXPECT_EQ(A->AI_ThreatValue(nullptr), -1e30);
}

TEST_F(Armed_Fixture, FiringSolutionBurstsAndWaits)
{
    CWeapon *w = A->Give(3, 10);
    w->autoBurst = 3;
    Armed *target = new Armed();
    A->GetBrain()->weapons_target = target;

    // A melee weapon needs no aim and starts no wait.
    w->kind = WEAPON_KIND_MELEE;
    EXPECT_TRUE(A->CheckFiringSolution(0.1));
    EXPECT_EQ(A->GetBrain()->fire_wait, 0);
    EXPECT_FLOAT_EQ(w->trackingTime, 1.0f);

    w->kind = WEAPON_KIND_RANGED;
    EXPECT_FALSE(A->CheckFiringSolution(0.1));   // no burst yet: the wait starts
    EXPECT_EQ(A->GetBrain()->fire_wait, 1);
    EXPECT_FALSE(A->CheckFiringSolution(0.1));   // the wait is over: a burst of 3
    EXPECT_EQ(A->GetBrain()->fire_wait, 0);
    EXPECT_EQ(A->GetBrain()->burst_count, 3);
    A->GetBrain()->line_clear = 1;
    EXPECT_TRUE(A->CheckFiringSolution(0.1));
    A->GetBrain()->line_clear = 0;
    w->roundsInBurst = 3;   // the burst is fired
    EXPECT_FALSE(A->CheckFiringSolution(0.1));
    EXPECT_EQ(A->GetBrain()->fire_wait, 1);
    A->GetBrain()->fire_wait_timer = 0.5f;
    EXPECT_FALSE(A->CheckFiringSolution(0.1));
    EXPECT_FLOAT_EQ(A->GetBrain()->fire_wait_timer, 0.4f);
    // The target counts what aiming at it costs.
    EXPECT_GT(target->TargetingCost()[1], 0.0f);

    A->GetBrain()->hold_fire = 1;
    w->kind = WEAPON_KIND_MELEE;
    EXPECT_FALSE(A->CheckFiringSolution(0.1));
    A->GetBrain()->weapons_target = nullptr;
    target->Release();
}

// With packets every 0.1 s and a round every 0.4 s, up to three packets
// after a triggered one still carry the firing bit.
TEST_F(Armed_Fixture, FiringBitLastsForTheRoundsTime)
{
    CWeapon *w = A->Give(3, 10);
    w->timeBetweenRounds = 0.4f;
    w->burstAmount = 2;
    A->SetNextWeapon(0x1234);
    A->SetMobil(true);
    int counter = 0;
    auto bits = [&](double time) {
        packet p;
        A->CreateDataPacket(&p, time, false, &counter, 0.1f);
        uint16_t flags = 0, next = 0;
        Packet_Get_U16(p, DATA_FLAGS, flags);
        Packet_Get_U16(p, DATA_ENTITY_WORD, next);
        EXPECT_EQ(next, 0x1234);
        EXPECT_NE(flags & 1, 0);
        EXPECT_EQ(flags & 0x7800, (2 * 4096) & 0x7800);
        return (flags & 8) != 0;
    };
    w->IsRoundAvailable(1.0);   // a round is ready
    w->Trigger(true);
    EXPECT_TRUE(bits(0.1));
    EXPECT_EQ(counter, 1);
    w->Trigger(false);
    EXPECT_TRUE(bits(0.2));
    EXPECT_TRUE(bits(0.3));
    EXPECT_TRUE(bits(0.4));
    EXPECT_FALSE(bits(0.5));
    EXPECT_EQ(counter, 0);
}

TEST_F(Armed_Fixture, PlayersWeaponsFollowTheTrigger)
{
    CWeapon *w = A->Give(3, 10);
    A->SetUserControl(true);
    A->SetFiring(true);
    A->SimulateFireWeapon(0.1);
    EXPECT_TRUE(w->IsTriggered());
    A->SetFiring(false);
    A->SimulateFireWeapon(0.1);
    EXPECT_FALSE(w->IsTriggered());
}

TEST_F(Armed_Fixture, RadarListHoldsAnActiveUnitOnce)
{
    A->SetSide(1);
    A->ActivateUnit(1);
    A->ActivateUnit(1);
    int n = 0;
    for (Entity_Class **e = Global_AI_Radar_List.Begin(); e; e = Global_AI_Radar_List.Next())
        n += *e == A;
    EXPECT_EQ(n, 1);
    A->ActivateUnit(0);
    EXPECT_EQ(Global_AI_Radar_List.Find(A), nullptr);
    EXPECT_EQ(A->GetBrain()->active, 0);
    A->SetSide(0);
    A->ActivateUnit(1);
    EXPECT_EQ(Global_AI_Radar_List.Find(A), nullptr);
}

// A unit leaving the radar list behind another takes only its own entry:
// the one before it stays listed and the list stays whole.
TEST_F(Armed_Fixture, LeavingTheRadarListKeepsTheUnitBeforeIt)
{
    Armed *first = new Armed();
    first->SetSide(2);
    first->ActivateUnit(1);
    A->SetSide(1);
    A->ActivateUnit(1);
    A->ActivateUnit(0);
    EXPECT_EQ(Global_AI_Radar_List.Find(A), nullptr);
    ASSERT_NE(Global_AI_Radar_List.Find(first), nullptr);
    int n = 0;
    for (Entity_Class **e = Global_AI_Radar_List.Begin(); e; e = Global_AI_Radar_List.Next())
        n += *e == first;
    EXPECT_EQ(n, 1);
    first->ActivateUnit(0);
    EXPECT_EQ(Global_AI_Radar_List.Find(first), nullptr);
    first->Release();
}

TEST_F(Armed_Fixture, PlayerSteeringIsFloored)
{
    CInputBinding *saved[2] = {gamectrlSteerLeft, gamectrlSteerRight};
    CInputBinding left("left", 0), right("right", 0);
    left.setValue(1.0f);
    right.setValue(1.0f);
    gamectrlSteerLeft = &left;
    gamectrlSteerRight = &right;
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 48, 4);
    Recording_Camera camera(buffer);
    CTerrain terrain;
    A->UpdateControls(camera, terrain, 0.5);
    buffer->Release();
    EXPECT_FLOAT_EQ(A->Control().x, -0.25f);   // -0.5, not -2, times dt
    gamectrlSteerLeft = saved[0];
    gamectrlSteerRight = saved[1];
}

} // namespace

namespace {

// Parts named "za", "za1" ... spin; others do not.
TEST(Moving_Parts, NamedPartsSpinUnderControl)
{
    Entity_Class *unit = new Entity_Class(false);
    Hierarchy_Object_Class *rotor = new Hierarchy_Object_Class(unit, "za");
    Hierarchy_Object_Class *tail = new Hierarchy_Object_Class(unit, "za3");
    Hierarchy_Object_Class *hull = new Hierarchy_Object_Class(unit, "hull");
    unit->Set_Child(rotor);
    rotor->Set_Sibling(tail);
    tail->Set_Sibling(hull);
    unit->InitializeMovingParts();
    EXPECT_NE(unit->Render_Flags & RENDER_FLAG_SPINNING, 0u);

    unit->ControlMovingPart(1, 0.5f, true);   // za3, packed into entry 1: half a turn a second
    unit->ControlMovingPart(8, 9.0f, true);   // no such entry: nothing
    unit->SimulateMovingParts(0.5);
    // za at 0.75 rad/s, za3 at pi rad/s, both about their third axis.
    EXPECT_NEAR(std::atan2(rotor->Transform.m[0][1], rotor->Transform.m[0][0]), 0.375, 1e-6);
    EXPECT_NEAR(std::fabs(std::atan2(tail->Transform.m[0][1], tail->Transform.m[0][0])), M_PI / 2, 1e-6);
    EXPECT_DOUBLE_EQ(hull->Transform.m[0][0], 1.0);
    unit->ControlMovingPart(0, 1.0f, false);
    Matrix_3D_Class stopped = rotor->Transform;
    unit->SimulateMovingParts(0.5);
    EXPECT_EQ(rotor->Transform.m[0][1], stopped.m[0][1]);
    unit->Release();
}

} // namespace
