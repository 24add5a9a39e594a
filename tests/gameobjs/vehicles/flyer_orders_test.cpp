// The flying units' orders, turns and idle sweeps: an aircraft and a space
// craft built by the object factory from the catalogue's definitions, with
// a jeep as their target, on the flat ground of the demo terrain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/collision_records.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/sim_random.h"
#include "util/timers.h"

namespace flyer_orders_test {

namespace {

constexpr double DT = 0.05;
constexpr double PI = 3.14159265358979;

struct Flyer_Unit {
    const char *kind, *chassis;
};
// The aircraft, the space craft, their target and a space craft on a
// walker's model (no turret parts), in this order.
const Flyer_Unit FLYER_UNITS[] = {
    {"Plane_Object", "kestrel"}, {"Space_Object", "skiff"}, {"Jeep_Object", "drover"}, {"Space_Object", "heron"}};
enum { PLANE, SHIP, JEEP, BARE_SHIP, FLYER_COUNT };

std::string Flyer_Data(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A point (x, y, z) as an order's first parameter.
order_param_union Point_Param(const Vector_3D_Class &p)
{
    order_param_union u{};
    u.frame.m[0][0] = p.x;
    u.frame.m[0][1] = p.y;
    u.frame.m[0][2] = p.z;
    return u;
}

class Flyers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Flyer_Data(name));
        // The guns' definitions and models as the game has them: their
        // muzzles are where the rounds leave.
        for (const char *gun : {"wlmgm", "wlmgv", "wlacm", "wlacv"})
            for (const std::string &name : {std::string(gun), std::string(gun) + ".m"})
                if (const std::string bytes = Flyer_Data("objects/" + name); !bytes.empty())
                    dir.write(name, bytes);
        dir.write("demo.lzm", Flyer_Data("terrains/demo.lzm"));
        std::string world = "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n";
        double x = 200.0;
        for (const Flyer_Unit &u : FLYER_UNITS) {
            dir.write(u.chassis, Flyer_Data(std::string("objects/") + u.chassis));
            dir.write(std::string(u.chassis) + ".m", Flyer_Data(std::string("objects/") + u.chassis + ".m"));
            world += std::string("Object_Header { Object_definition_file { ") + u.kind + " " + u.chassis +
                     " Team_2 }\n  Object_World_State { Object_position: " + std::to_string(x) +
                     "; 12.0; 200.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";
            x += 30.0;
        }
        dir.write("w.wld", world);
        // Each frame one fixed step, taken at once: the frames are not
        // paced to the clock as the game's are (Update_Timer_Uncapped).
        Timer.Set_Time_Mode(DT);
        Timer.Reset();
        Mesh_Cache = new Mesh_Cache_Class;
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        this->world = new CWorld("w.wld", &drivers, nullptr);
        World = this->world;
        ASSERT_EQ(this->world->Load_Scene(), 1);
        for (Object_Class **o = Global_Entity_List->Begin(); o && count < FLYER_COUNT; o = Global_Entity_List->Next())
            units[count++] = static_cast<Entity_Class *>(*o);
        ASSERT_EQ(count, FLYER_COUNT);
        plane = dynamic_cast<Airborne_Vehicle_Class *>(units[PLANE]);
        ship = dynamic_cast<SpaceCraft_Class *>(units[SHIP]);
        ASSERT_NE(plane, nullptr);
        ASSERT_NE(ship, nullptr);
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
        config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    void Run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            Timer.Update_Timer_Uncapped();
            world->Game_Loop();
        }
    }
    // Runs the order until it is done (at most `limit` calls, a frame of
    // the world between them); the number of calls.
    int Carry_Out(Entity_Class &unit, COrder &order, int limit)
    {
        int calls = 0;
        while (order.status != ORDER_STATUS_DONE && calls < limit) {
            unit.ExecuteOrder(&order, *Terrain, DT);
            ++calls;
            if (order.status != ORDER_STATUS_DONE)
                Run(1);
        }
        return calls;
    }
    // The unit's heading about y: 0 facing -z, positive toward -x.
    static double Heading(Entity_Class &unit)
    {
        const Vector_3D_Class nose = -1.0 * unit.Get_Transform()->Row(2);
        return std::atan2(-nose.x, -nose.z);
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    Entity_Class *units[FLYER_COUNT] = {};
    int count = 0;
    Airborne_Vehicle_Class *plane = nullptr;
    SpaceCraft_Class *ship = nullptr;
};

} // namespace

// --- Aircraft ----------------------------------------------------------------------

TEST_F(Flyers, AnAircraftEndsTheOrdersItCannotCarryOutAtOnce)
{
    for (int type : {ORDER_MOVETONODE, ORDER_LOOKAT, ORDER_CHGWPN, ORDER_FIREWPN_A, ORDER_SPACE_LAND,
                     ORDER_SPACE_MOVETO, ORDER_CHG_TARGETING}) {
        SCOPED_TRACE(type);
        COrder order(type, 0, nullptr, nullptr, nullptr);
        order.status = ORDER_STATUS_NEW;
        plane->ExecuteOrder(&order, *Terrain, DT);
        EXPECT_EQ(order.status, ORDER_STATUS_DONE);
    }
    // A wait of 0 ends on its first turn, a stand at once with the stick let go.
    COrder wait(ORDER_NOP, 0, nullptr, nullptr, nullptr);
    wait.status = ORDER_STATUS_NEW;
    wait.time = 0.0;
    plane->ExecuteOrder(&wait, *Terrain, DT);
    EXPECT_EQ(wait.status, ORDER_STATUS_DONE);
    plane->Compute_Movement(1.0f, 1.0f);
    COrder stand(ORDER_STAND, 0, nullptr, nullptr, nullptr);
    stand.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&stand, *Terrain, DT);
    EXPECT_EQ(stand.status, ORDER_STATUS_DONE);
    EXPECT_EQ(plane->GetStickThrottle(), 0.0);
    // A move to nowhere (neither a point nor a unit) ends at once.
    COrder nowhere(ORDER_MOVETO, 0, nullptr, nullptr, nullptr);
    nowhere.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&nowhere, *Terrain, DT);
    EXPECT_EQ(nowhere.status, ORDER_STATUS_DONE);
}

TEST_F(Flyers, AnAircraftTurnsTowardAPointBehindItAtMostAFullTurnASecond)
{
    CBrainContext *brain = plane->GetBrain();
    ASSERT_NE(brain, nullptr);
    // It flies at the brain's speed fraction (a script's speed setting).
    brain->speed_factor = 0.45f;
    const Vector_3D_Class here = plane->Get_Transform()->Position();
    struct Case {
        uint32_t flags;
        double throttleSign;
    } cases[] = {{ORDER_FLAG_POINT, 1.0}, {ORDER_FLAG_POINT | ORDER_FLAG_BACKWARDS, -1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        // Straight behind: +z of a craft facing -z.
        order_param_union behind = Point_Param(here + Vector_3D_Class(0.0, 0.0, 200.0));
        COrder move(ORDER_MOVETO, c.flags, &behind, nullptr, nullptr);
        move.status = ORDER_STATUS_NEW;
        const double before = Heading(*plane);
        plane->ExecuteOrder(&move, *Terrain, DT);
        EXPECT_EQ(move.status, ORDER_STATUS_RUNNING);
        EXPECT_DOUBLE_EQ(Heading(*plane), before) << "the first turn only prepares";
        plane->ExecuteOrder(&move, *Terrain, DT);
        double turned = std::fabs(Heading(*plane) - before);
        if (turned > PI)
            turned = 2.0 * PI - turned;
        EXPECT_NEAR(turned, DT * 6.2831853, 1e-6);
        EXPECT_FLOAT_EQ(static_cast<float>(plane->GetStickThrottle()), static_cast<float>(c.throttleSign * 0.45));
    }
    // A destination inside the craft's radius horizontally ends the move on
    // its second turn, however far above it lies.
    order_param_union above = Point_Param(plane->Get_Transform()->Position() + Vector_3D_Class(0.1, 500.0, 0.1));
    COrder up(ORDER_MOVETO, ORDER_FLAG_POINT, &above, nullptr, nullptr);
    up.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&up, *Terrain, DT);
    plane->ExecuteOrder(&up, *Terrain, DT);
    EXPECT_EQ(up.status, ORDER_STATUS_DONE);
}

TEST_F(Flyers, AnAircraftsTurnEndsWithThePointBehindIt)
{
    const Vector_3D_Class here = plane->Get_Transform()->Position();
    // A point straight behind already: done on the second call, no steer.
    order_param_union behind = Point_Param(here + Vector_3D_Class(0.0, 0.0, 100.0));
    COrder back(ORDER_TURNTO, 0, &behind, nullptr, nullptr);
    back.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&back, *Terrain, DT);
    EXPECT_EQ(back.status, ORDER_STATUS_RUNNING);
    EXPECT_NEAR(plane->GetStickTurn(), 0.0, 1e-6);
    plane->ExecuteOrder(&back, *Terrain, DT);
    EXPECT_EQ(back.status, ORDER_STATUS_DONE);

    // A point off its side: full steer, then the last small error, then done
    // with its tail toward the point.
    order_param_union side = Point_Param(here + Vector_3D_Class(-100.0, 0.0, 0.0));
    COrder turn(ORDER_TURNTO, 0, &side, nullptr, nullptr);
    turn.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&turn, *Terrain, DT);
    EXPECT_EQ(std::fabs(plane->GetStickTurn()), 1.0);
    Carry_Out(*plane, turn, 600);
    ASSERT_EQ(turn.status, ORDER_STATUS_DONE);
    Vector_3D_Class point = here + Vector_3D_Class(-100.0, 0.0, 0.0);
    const double facing = AILIB_facing_angle(*plane->Get_Transform(), point);
    EXPECT_GT(std::fabs(facing), PI - 0.2) << "the point lies behind, not ahead";
}

TEST_F(Flyers, AStraightMoveHoldsTheDestinationsHeightOverTheGround)
{
    const Vector_3D_Class here = plane->Get_Transform()->Position();
    const double ground = Terrain->Get8meterValue(static_cast<float>(here.x), static_cast<float>(here.z));
    struct Case {
        double rise;            // of the destination over the ground
        double desired, top;    // the hold it sets
    } cases[] = {{40.0, 40.0, 50.0}, {9.0, 0.0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rise);
        order_param_union far = Point_Param(Vector_3D_Class(here.x + 300.0, ground + c.rise, here.z));
        COrder direct(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &far, nullptr, nullptr);
        direct.status = ORDER_STATUS_NEW;
        plane->ExecuteOrder(&direct, *Terrain, DT);
        EXPECT_TRUE(plane->IsPositionLocked()) << "held for its first frame";
        plane->ExecuteOrder(&direct, *Terrain, DT);
        EXPECT_EQ(direct.status, ORDER_STATUS_RUNNING);
        EXPECT_NEAR(plane->GetDesiredAltitude(), c.desired, 1e-4);
        EXPECT_NEAR(plane->GetBandTop(), c.top, 1e-4);
        EXPECT_FALSE(plane->IsPositionLocked()) << "on its way";
    }
    // Within its radius it stops there.
    order_param_union near = Point_Param(plane->Get_Transform()->Position() + Vector_3D_Class(0.5, 30.0, 0.0));
    COrder arrive(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &near, nullptr, nullptr);
    arrive.status = ORDER_STATUS_NEW;
    EXPECT_EQ(Carry_Out(*plane, arrive, 3), 2);
    EXPECT_EQ(arrive.status, ORDER_STATUS_DONE);
}

TEST_F(Flyers, AnAircraftsRecordedPathOrderWithoutAPathEndsHeldWhereItIs)
{
    COrder path(ORDER_FOLLOW_PATH, 0, nullptr, nullptr, nullptr);
    path.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&path, *Terrain, DT);
    EXPECT_EQ(path.status, ORDER_STATUS_RUNNING);
    EXPECT_TRUE(plane->UsesPathSpeed());
    EXPECT_TRUE(plane->IsPositionLocked());
    ASSERT_NE(plane->GetBrain()->path, nullptr) << "a path made for the brain";
    const Matrix_3D_Class before = *plane->Get_Transform();
    const double altitude = plane->GetDesiredAltitude();
    // No recorded path to ride: the ride is over at once, and pose, lock
    // and altitude stay as they were.
    plane->ExecuteOrder(&path, *Terrain, DT);
    EXPECT_EQ(path.status, ORDER_STATUS_DONE);
    EXPECT_FALSE(plane->UsesPathSpeed());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(plane->Get_Transform()->m[r][c], before.m[r][c]);
    EXPECT_TRUE(plane->IsPositionLocked());
    EXPECT_EQ(plane->GetDesiredAltitude(), altitude);
}

TEST_F(Flyers, AnAircraftsFiringOrderNeedsASelectedWeaponAndStopsOnItsTargetsDeath)
{
    order_param_union who{};
    who.p = units[JEEP];
    ASSERT_GT(plane->GetActiveWeapon(), 0);
    COrder fire(ORDER_FIREWPN_V, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    fire.status = ORDER_STATUS_NEW;
    fire.time = 10.0;
    plane->ExecuteOrder(&fire, *Terrain, DT);
    EXPECT_EQ(fire.status, ORDER_STATUS_RUNNING);
    EXPECT_EQ(plane->GetBrain()->weapons_target, units[JEEP]) << "it looks at its target";
    plane->ExecuteOrder(&fire, *Terrain, DT);
    EXPECT_EQ(fire.status, ORDER_STATUS_RUNNING);
    EXPECT_NEAR(fire.time, 10.0 - DT, 1e-9);
    units[JEEP]->InstantDeath();
    plane->ExecuteOrder(&fire, *Terrain, DT);
    EXPECT_EQ(fire.status, ORDER_STATUS_DONE);
    EXPECT_FALSE(plane->IsFiringWeapon());

    // Tracking a dead unit ends at once.
    COrder track(ORDER_TRACK, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    track.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&track, *Terrain, DT);
    EXPECT_EQ(track.status, ORDER_STATUS_DONE);
}

// Under a firing order on a live unit, with the line to it clear (as the
// AI finds it), rounds leave the aircraft's and the space craft's selected
// guns; the order stops them when its time is up. A brain that holds its
// fire keeps them quiet.
TEST_F(Flyers, AnAircraftAndASpaceCraftUnderAFiringOrderSpendRounds)
{
    order_param_union who{};
    who.p = units[JEEP];
    for (Entity_Class *unit : {static_cast<Entity_Class *>(plane), static_cast<Entity_Class *>(ship)}) {
        SCOPED_TRACE(unit == plane ? "aircraft" : "space craft");
        CBrainContext *brain = unit->GetBrain();
        ASSERT_NE(brain, nullptr);
        ASSERT_GT(unit->GetActiveWeapon(), 0);
        CWeapon *gun = unit->GetWeapon(unit->GetActiveWeapon() - 1);
        ASSERT_NE(gun, nullptr);
        brain->line_clear = 1;
        for (bool hold : {true, false}) {
            SCOPED_TRACE(hold ? "holding fire" : "free to fire");
            brain->hold_fire = hold ? 1 : 0;
            const int ammo = gun->GetAmmoLeft();
            COrder fire(ORDER_FIREWPN_V, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
            fire.status = ORDER_STATUS_NEW;
            fire.time = 1.5;
            Carry_Out(*unit, fire, 200);
            EXPECT_EQ(fire.status, ORDER_STATUS_DONE);
            EXPECT_FALSE(unit->IsFiringWeapon()) << "stopped at the end";
            if (hold)
                EXPECT_EQ(gun->GetAmmoLeft(), ammo);
            else
                EXPECT_LT(gun->GetAmmoLeft(), ammo) << "rounds left the gun";
        }
    }
}

TEST_F(Flyers, AnIdleAircraftSweepsItsWeaponMountToTheOtherSideAndRests)
{
    ASSERT_NE(plane->GetWeaponMount(), nullptr);
    Sim_Random_Seed(46);
    const Flyer_Scan &scan = plane->GetScan();
    EXPECT_FLOAT_EQ(scan.timer, 5.0f);
    // The first wait runs out after 5 s; the first sweep goes to the
    // negative side at pi / 2 a second.
    for (int i = 0; i < 99; ++i)
        plane->Scan(DT);
    EXPECT_EQ(scan.yaw, 0.0f);
    plane->Scan(DT);
    EXPECT_LE(scan.targetYaw, 0.0f);
    EXPECT_GE(scan.targetYaw, -PI);
    EXPECT_FLOAT_EQ(scan.yaw, static_cast<float>(-DT * 1.5707963705062866)) << "one step";
    int frames = 0;
    while (scan.timer <= 0.00001f && frames < 200) {
        plane->Scan(DT);
        ++frames;
    }
    EXPECT_EQ(scan.yaw, scan.targetYaw) << "it rests on the target";
    EXPECT_GE(scan.timer, 0.5f);
    EXPECT_LE(scan.timer, 3.5f);
    // With a target to aim at, the mount stays where it is.
    const float rest = scan.yaw;
    plane->LookAt(units[JEEP], 2.0f);
    for (int i = 0; i < 100; ++i)
        plane->Scan(DT);
    EXPECT_EQ(scan.yaw, rest);
}

}  // namespace flyer_orders_test

namespace flyer_orders_test {

// --- Space craft ---------------------------------------------------------------------

TEST_F(Flyers, ASpaceCraftsMovementIsLimitedAndTurnsTheOtherWay)
{
    ship->Compute_Movement(2.0f, -3.0f);
    const Matrix_3D_Class before = *ship->Get_Transform();
    const double heading = Heading(*ship);
    ship->PostSimulate(DT);
    const Vector_3D_Class moved = ship->Get_Transform()->Position() - before.Position();
    // Backwards at full speed: along +z of a craft that faced -z.
    EXPECT_NEAR(moved.z, ship->GetMaxSpeed() * DT, 1e-6);
    EXPECT_NEAR(moved.x, 0.0, 1e-6);
    // A positive steer swings its nose toward -x, by the turn-radius
    // coefficient a frame.
    EXPECT_NEAR(Heading(*ship) - heading, ship->GetSteering(), 1e-6);
}

TEST_F(Flyers, ASpaceCraftsTurnEndsFacingThePoint)
{
    const Vector_3D_Class here = ship->Get_Transform()->Position();
    const Vector_3D_Class point = here + Vector_3D_Class(-100.0, 0.0, 0.0);
    order_param_union side = Point_Param(point);
    COrder turn(ORDER_TURNTO, 0, &side, nullptr, nullptr);
    turn.status = ORDER_STATUS_NEW;
    Carry_Out(*ship, turn, 2000);
    ASSERT_EQ(turn.status, ORDER_STATUS_DONE);
    Vector_3D_Class at = point;
    EXPECT_LT(std::fabs(AILIB_facing_angle(*ship->Get_Transform(), at)), 2.0 * ship->GetSteering());
    // A move straight out of its way and the orders it cannot carry out.
    for (int type : {ORDER_MOVETONODE, ORDER_MOVE_DIRECT, ORDER_LOOKAT, ORDER_CHGWPN, ORDER_SPACE_PATH}) {
        SCOPED_TRACE(type);
        COrder order(type, ORDER_FLAG_POINT, &side, nullptr, nullptr);
        order.status = ORDER_STATUS_NEW;
        ship->ExecuteOrder(&order, *Terrain, DT);
        EXPECT_EQ(order.status, ORDER_STATUS_DONE);
    }
}

TEST_F(Flyers, ASpaceCraftsRecordedPathOrderWithoutAPathEndsWhereItIs)
{
    COrder path(ORDER_FOLLOW_PATH, 0, nullptr, nullptr, nullptr);
    path.status = ORDER_STATUS_NEW;
    ship->ExecuteOrder(&path, *Terrain, DT);
    EXPECT_EQ(path.status, ORDER_STATUS_RUNNING);
    EXPECT_TRUE(ship->UsesPathSpeed());
    const Vector_3D_Class before = ship->Get_Transform()->Position();
    ship->ExecuteOrder(&path, *Terrain, DT);
    EXPECT_EQ(path.status, ORDER_STATUS_DONE);
    EXPECT_EQ(ship->GetStickThrottle(), 0.0);
    EXPECT_EQ(ship->Get_Transform()->Position().x, before.x);
}

TEST_F(Flyers, ASpaceCraftKeepsLookingAtWhatItTrackedWhenTheTimeIsUp)
{
    order_param_union who{};
    who.p = units[JEEP];
    COrder track(ORDER_TRACK, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    track.status = ORDER_STATUS_NEW;
    track.time = 0.0;
    ship->ExecuteOrder(&track, *Terrain, DT);
    EXPECT_EQ(track.status, ORDER_STATUS_RUNNING);
    ship->ExecuteOrder(&track, *Terrain, DT);
    EXPECT_EQ(track.status, ORDER_STATUS_DONE);
    EXPECT_EQ(ship->GetBrain()->weapons_target, units[JEEP]);
    // The aircraft lets go.
    COrder planeTrack(ORDER_TRACK, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    planeTrack.status = ORDER_STATUS_NEW;
    plane->ExecuteOrder(&planeTrack, *Terrain, DT);
    plane->ExecuteOrder(&planeTrack, *Terrain, DT);
    EXPECT_EQ(planeTrack.status, ORDER_STATUS_DONE);
    EXPECT_EQ(plane->GetBrain()->weapons_target, nullptr);
}

TEST_F(Flyers, TheSpaceCraftsModelGivesItThreeTurretPairsWithTheirLimits)
{
    for (int k = 0; k < SPACE_TURRET_SLOTS; ++k) {
        SCOPED_TRACE(k);
        const Space_Turret_Pair *pair = ship->GetTurretPair(k);
        ASSERT_EQ(pair != nullptr, k < 3);
        if (!pair)
            continue;
        const std::string suffix = k ? std::to_string(k + 1) : "";
        EXPECT_STREQ(pair->elevation->Get_Child()->Name, ("xa" + suffix).c_str());
        EXPECT_STREQ(pair->azimuth->Get_Child()->Name, ("ya" + suffix).c_str());
        // The elevation tilts from 3 degrees down to straight up and does
        // not turn; the azimuth turns all the way round and tilts 3 degrees.
        float pitchMin, pitchMax, yawMin, yawMax, pitchStep, yawStep;
        pair->elevation->Get_Constraints(pitchMin, pitchMax, yawMin, yawMax);
        EXPECT_FLOAT_EQ(pitchMin, -0.052359871566295624f);
        EXPECT_FLOAT_EQ(pitchMax, 1.5707961320877075f);
        EXPECT_EQ(yawMin, 0.0f);
        EXPECT_EQ(yawMax, 0.0f);
        pair->azimuth->Get_Constraints(pitchMin, pitchMax, yawMin, yawMax);
        EXPECT_FLOAT_EQ(pitchMax, 0.052359871566295624f);
        EXPECT_FLOAT_EQ(yawMin, -3.141592264175415f);
        EXPECT_FLOAT_EQ(yawMax, 3.141592264175415f);
        pair->azimuth->Get_Rate(pitchStep, yawStep);
        EXPECT_EQ(pitchStep, 10.0f);
        EXPECT_EQ(yawStep, 10.0f);
        // Each pair carries one of the craft's weapons.
        EXPECT_NE(pair->elevation->Get_Child()->Get_Child(), nullptr);
    }
}

TEST_F(Flyers, AModelWithOnlyTheThirdTurretPartsGetsAPairInThatSlotOnly)
{
    ship = dynamic_cast<SpaceCraft_Class *>(units[BARE_SHIP]);
    ASSERT_NE(ship, nullptr);
    for (int k = 0; k < SPACE_TURRET_SLOTS; ++k)
        EXPECT_EQ(ship->GetTurretPair(k), nullptr) << k;
    Hierarchy_Object_Class *gun = ship->FindBodyPart("LAD");
    Hierarchy_Object_Class *base = ship->FindBodyPart("RAD");
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(base, nullptr);
    gun->Set_Name("xa3");
    base->Set_Name("ya3");
    ship->Find_Turret_Pairs();
    for (int k = 0; k < SPACE_TURRET_SLOTS; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ship->GetTurretPair(k) != nullptr, k == 2);
    }
    const Space_Turret_Pair *pair = ship->GetTurretPair(2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->elevation->Get_Child(), gun) << "the joint over the part";
    // Aiming: both joints follow the point.
    Vector_3D_Class point(10.0, 20.0, 30.0);
    ship->Aim(point);
    for (Universal_Joint_Class *joint : {pair->elevation, pair->azimuth}) {
        EXPECT_NE(joint->Get_Mode() & JOINT_POINT_TRACKING, 0);
        double x, y, z;
        joint->Get_Target(x, y, z);
        EXPECT_EQ(z, 30.0);
    }
    // The idle sweep drives that pair: after its first wait of 5 s the
    // azimuth swings to the negative side.
    Sim_Random_Seed(47);
    ship->GetBrain()->weapons_target = nullptr;
    ship->GetBrain()->auto_scan = 1;
    for (int i = 0; i < 101; ++i)
        ship->Scan(DT);
    EXPECT_LT(ship->GetScan().yaw, 0.0f);
    // Without the brain's leave to scan it stays.
    ship->GetBrain()->auto_scan = 0;
    const float yaw = ship->GetScan().yaw;
    for (int i = 0; i < 20; ++i)
        ship->Scan(DT);
    EXPECT_EQ(ship->GetScan().yaw, yaw);
}

}  // namespace flyer_orders_test
