// The vehicles of a world file: each kind built by the object factory from
// the unit definitions our catalogue makes, simulated on flat ground with
// the world's own frame, its state packets, and the network lock of a gear.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "terrain/collision.h"
#include "gameobjs/weapons/weapon.h"
#include "render/camera.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"
#include "aisystem/squad/path_follower.h"

// A route of one target handed to the path, which follows it.
static void Jeep_Follow_Route(CPath *path, const Vector_3D_Class &goal)
{
    path->targets = new Path_Target_List;
    path->targets->Append(new path_target_node_struct{nullptr, goal});
    path->unit_size = 2;
    path->status = PATH_FOLLOWING;
}

namespace vehicle_test {

namespace {

std::string Read_Data_File(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One object of a kind, made from a chassis of the catalogue.
struct Vehicle_Case {
    const char *kind;
    const char *chassis;
    std::function<bool(Entity_Class *)> is_class;
    uint16_t packet_type;
};

template <class T>
std::function<bool(Entity_Class *)> Is()
{
    return [](Entity_Class *unit) { return dynamic_cast<T *>(unit) != nullptr; };
}

const std::vector<Vehicle_Case> &Cases()
{
    static const std::vector<Vehicle_Case> cases = {
        {"Bipeded_Object", "warden", Is<CGear>(), PACKET_GEAR_STATE},
        {"Frame_Object", "lancer", Is<CFrame>(), PACKET_GEAR_STATE},
        {"Infantery_Object", "mite", Is<CInfantery>(), PACKET_GEAR_STATE},
        {"Mount_Object", "courser", Is<CMount>(), PACKET_GEAR_STATE},
        {"ChickenWalker_Object", "longstr", Is<ChickenWalkerClass>(), PACKET_GEAR_STATE},
        {"Jeep_Object", "drover", Is<CJeep_Class>(), PACKET_JEEP_STATE},
        {"HoverTank_Object", "skimmer", Is<CHoverTank_Class>(), PACKET_VEHICLE_STATE},
        {"Plane_Object", "kestrel", Is<Airborne_Vehicle_Class>(), PACKET_VEHICLE_STATE},
        {"Plane_NoColl", "osprey", Is<Plane_No_Collision>(), PACKET_VEHICLE_STATE},
        {"Space_Object", "skiff", Is<SpaceCraft_Class>(), PACKET_VEHICLE_STATE},
        {"Turret_Object", "rhino", Is<CTurret>(), PACKET_TURRET_STATE},
        // A four-wheeled car whose back pair runs on tracked runners.
        {"Jeep_Object", "rhino", Is<CJeep_Class>(), PACKET_JEEP_STATE},
        // The units of units.cat on their own models.
        {"Mount_Object", "pacer", Is<CMount>(), PACKET_GEAR_STATE},
        {"Infantery_Object", "trooper", Is<CInfantery>(), PACKET_GEAR_STATE},
        {"ChickenWalker_Object", "stalker", Is<ChickenWalkerClass>(), PACKET_GEAR_STATE},
        {"Turret_Object", "redoubt", Is<CTurret>(), PACKET_TURRET_STATE},
    };
    return cases;
}

// Every vehicle in a row, 20 units apart, standing on the flat ground of
// the demo terrain, away from its hills and lake.
constexpr double GROUND = 12.0;
std::string World_Text()
{
    std::string text = "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n";
    double x = 200.0;
    for (const Vehicle_Case &c : Cases()) {
        text += std::string("Object_Header { Object_definition_file { ") + c.kind + " " + c.chassis + " Team_2 }\n";
        text += "  Object_World_State { Object_position: " + std::to_string(x) +
                "; " + std::to_string(GROUND) + "; 200.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";
        x += 20.0;
    }
    return text;
}

bool Finite(const Matrix_3D_Class &m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
    return std::isfinite(m.p[0]) && std::isfinite(m.p[1]) && std::isfinite(m.p[2]);
}

class Vehicles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        // As the game's start-up does: the collision pass tells units
        // where their floor is.
        Install_Entity_Collision_Hooks();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Read_Data_File(name));
        dir.write("demo.lzm", Read_Data_File("terrains/demo.lzm"));
        for (const Vehicle_Case &c : Cases()) {
            std::string definition = Read_Data_File(std::string("objects/") + c.chassis);
            ASSERT_FALSE(definition.empty()) << c.chassis << ": the build wrote no definition";
            dir.write(c.chassis, definition);
            dir.write(std::string(c.chassis) + ".m", Read_Data_File(std::string("objects/") + c.chassis + ".m"));
        }
        dir.write("w.wld", World_Text());
        // Each frame one fixed step, taken at once: the frames are not
        // paced to the clock as the game's are (Update_Timer_Uncapped).
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        // The units wear their models: wheels, joints and sizes come from them.
        Mesh_Cache = new Mesh_Cache_Class;
        // The aircraft's bobble draws from the simulation's random stream,
        // which the brain manager seeds: the same seed each run.
        Global_AI_Seed = 46;
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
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
        Global_AI_Seed = 0;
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
    // The units in the order of the world file.
    std::vector<Entity_Class *> Units()
    {
        std::vector<Entity_Class *> units;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            units.push_back(static_cast<Entity_Class *>(*o));
        return units;
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

} // namespace

TEST_F(Vehicles, EachKindIsBuiltFromItsCatalogueDefinition)
{
    std::vector<Entity_Class *> units = Units();
    ASSERT_EQ(units.size(), Cases().size()) << "a vehicle kind was skipped";
    for (size_t i = 0; i < units.size(); ++i) {
        const Vehicle_Case &c = Cases()[i];
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(c.is_class(units[i]));
        EXPECT_EQ(units[i]->GetSide(), 2);
        EXPECT_GT(units[i]->GetArmor(), 0) << "the definition's figures were read";
        // Every vehicle, the fixed turret too, is stepped each frame.
        EXPECT_TRUE(units[i]->IsMovingUnit());
    }
    // The aircraft without collisions stays off the terrain's collision list.
    Entity_Class *plane = units[7], *ghostPlane = units[8];
    EXPECT_NE(Terrain->FindInCollisionList(plane), nullptr);
    EXPECT_EQ(Terrain->FindInCollisionList(ghostPlane), nullptr);
    EXPECT_EQ(ghostPlane->GetBrain()->ai_control_class, 0);
}

// Every class fits its own instruments as it is built, whatever made it
// (the world file here, with the AI asleep; a spawner calls the same
// constructors): a sensor control by its rating, which its brain drives,
// the turret's of rating -1 whatever its definition says; the walking
// kinds a fire control besides, fed by the sensor control's heaps.
TEST_F(Vehicles, EachKindFitsItsOwnInstrumentsAsItIsBuilt)
{
    ASSERT_FALSE(Global_AI_Awake);
    std::vector<Entity_Class *> units = Units();
    char rhino[] = "rhino";
    CTurret *spawned = new CTurret(rhino, false, nullptr, nullptr);
    units.push_back(spawned);
    for (Entity_Class *unit : units) {
        SCOPED_TRACE(unit->Get_Access_Name());
        CSensorControl *sensors = unit->GetSensorControlPanel();
        ASSERT_NE(sensors, nullptr);
        ASSERT_NE(unit->GetBrain(), nullptr);
        EXPECT_EQ(unit->GetBrain()->sensor_control, sensors);
        const bool turret = dynamic_cast<CTurret *>(unit) != nullptr;
        EXPECT_EQ(sensors->GetLevel(), unit->GetSensors());
        if (turret) {
            EXPECT_EQ(unit->GetSensors(), -1);
        }
        const bool walking = dynamic_cast<Biped_Gear_Class *>(unit) != nullptr;
        CFireControl *fire = unit->GetFireControlPanel();
        EXPECT_EQ(fire != nullptr, walking);
        if (fire) {
            EXPECT_EQ(unit->GetBrain()->fire_control, fire);
            EXPECT_EQ(fire->GetRating(), unit->GetFireControl());
        }
    }
    spawned->Release();
}

// Mounts and chicken walkers aim their weapons on the weapons' own joints:
// unlike the gears they carry no torso joints (which the walker's idle scan
// would turn) and no aiming joint "join" over their first weapon.
TEST_F(Vehicles, OnlyTheGearsCarryTorsoJointsAndTheAimingJoint)
{
    for (Entity_Class *unit : Units()) {
        auto *walker = dynamic_cast<Biped_Gear_Class *>(unit);
        if (!walker)
            continue;
        SCOPED_TRACE(unit->Get_Access_Name());
        const bool legged = dynamic_cast<CMount *>(unit) || dynamic_cast<ChickenWalkerClass *>(unit);
        if (legged) {
            EXPECT_EQ(walker->GetTorsoYawJoint(), nullptr);
            EXPECT_EQ(walker->GetTorsoPitchJoint(), nullptr);
            EXPECT_EQ(unit->FindBodyPart("join"), nullptr);
        } else if (dynamic_cast<CGear *>(unit)) {
            EXPECT_NE(walker->GetTorsoYawJoint(), nullptr);
        }
    }
}

TEST_F(Vehicles, StayOnTheGroundThroughManyFrames)
{
    std::vector<Entity_Class *> units = Units();
    ASSERT_EQ(units.size(), Cases().size());
    std::vector<Vector_3D_Class> start;
    for (Entity_Class *unit : units)
        start.push_back(unit->Get_Transform()->Position());
    Run(60);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(Cases()[i].kind);
        const Matrix_3D_Class &m = *units[i]->Get_Transform();
        ASSERT_TRUE(Finite(m));
        EXPECT_TRUE(std::isfinite(units[i]->Get_VelocityVector().Mag()));
        const double floor = FindFloor(m.p[0], m.p[1] + 10.0, m.p[2]);
        // A hover tank floats on its lift; the others stand on the floor.
        const double ceiling = dynamic_cast<CHoverTank_Class *>(units[i]) ? 3.0 : 0.5;
        // A step's pull of gravity sinks a unit by up to g dt^2 before its
        // contact lifts it back.
        EXPECT_GE(m.p[1], floor - PHYSICS_GRAVITATIONAL_CONSTANT * 0.05 * 0.05 - 1e-6);
        EXPECT_LE(m.p[1], floor + ceiling);
        // Nothing drives them: they stay where they were put, but for the
        // aircraft's random bobble, which shakes it now and then.
        const bool shaken = dynamic_cast<Airborne_Vehicle_Class *>(units[i]) != nullptr;
        EXPECT_LT(std::fabs(m.p[0] - start[i].x) + std::fabs(m.p[2] - start[i].z), shaken ? 3.0 : 0.01);
        // A mount stands on four sprung legs of unequal hang: it leans
        // by a degree or two.
        const bool legged = dynamic_cast<CMount *>(units[i]) != nullptr;
        EXPECT_NEAR(m.m[1][1], 1.0, shaken ? 0.1 : legged ? 0.01 : 1e-6) << "upright";
    }
    // The tank's lift balances its weight two units over the floor, where
    // it settles, bobbing less and less.
    auto *tank = dynamic_cast<CHoverTank_Class *>(units[6]);
    ASSERT_NE(tank, nullptr);
    EXPECT_NEAR(tank->GetHoverHeight(), 2.0, 0.5);
}

TEST_F(Vehicles, StatePacketsCarryTheirTypeAndPose)
{
    std::vector<Entity_Class *> units = Units();
    ASSERT_EQ(units.size(), Cases().size());
    Run(5);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(Cases()[i].kind);
        packet p;
        units[i]->CreateDataPacket(&p, 2.5, false, nullptr, 0.0f);
        uint16_t type = 0, id = 0;
        ASSERT_TRUE(Packet_Get_U16(p, 2, type));
        EXPECT_EQ(type, Cases()[i].packet_type);
        ASSERT_TRUE(Packet_Get_U16(p, DATA_OBJECT_ID, id));
        EXPECT_EQ(id, static_cast<uint16_t>(units[i]->GetObjectId()));
        if (type == PACKET_TURRET_STATE) {
            EXPECT_GE(p.length, static_cast<int>(TURRET_STATE_END));
            continue;
        }
        // The pose read back is the unit's.
        Matrix_3D_Class pose;
        ASSERT_TRUE(Get_Packet_Frame(p, type == PACKET_GEAR_STATE ? int(GEAR_TRANSFORM) : int(VEHICLE_TRANSFORM), pose));
        const Matrix_3D_Class &m = *units[i]->Get_Transform();
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(pose.p[r], m.p[r], 1e-9);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pose.m[r][c], m.m[r][c], 1e-9);
        }
    }
    // A dead vehicle's packet is the death packet.
    Entity_Class *jeep = units[5];
    jeep->InstantDeath();
    packet p;
    jeep->CreateDataPacket(&p, 3.0, false, nullptr, 0.0f);
    uint16_t type = 0;
    ASSERT_TRUE(Packet_Get_U16(p, 2, type));
    EXPECT_EQ(type, PACKET_DEATH);
}

TEST_F(Vehicles, TheUsersGearSendsItsOwnTypeAndAnEntryPacket)
{
    auto *gear = dynamic_cast<CGear *>(Units()[0]);
    ASSERT_NE(gear, nullptr);
    gear->SetUserControl(true);
    packet data;
    gear->CreateDataPacket(&data, 1.0, false, nullptr, 0.0f);
    uint16_t type = 0;
    ASSERT_TRUE(Packet_Get_U16(data, 2, type));
    EXPECT_EQ(type, PACKET_USER_GEAR_STATE);

    gear->SetLastAnimation(7);
    packet entry;
    entry.data[ENTRY_KIND] = 0xEE;
    gear->CreateEntryPacket(&entry);
    uint8_t kind = 0xFF;
    uint32_t animation = 0;
    ASSERT_TRUE(Packet_Get_U16(entry, 2, type));
    EXPECT_EQ(type, PACKET_ENTRY);
    ASSERT_TRUE(Packet_Get_U8(entry, ENTRY_KIND, kind));
    EXPECT_EQ(kind, 0);
    ASSERT_TRUE(Packet_Get_U32(entry, ENTRY_SUBCLASS_WORD, animation));
    EXPECT_EQ(animation, 7u);
}

// A position lock holds x and z; an AI gear locked in the air still falls
// to the ground, the player's gear is held at the locked height too.
TEST_F(Vehicles, ALockedGearInTheAirFallsUnlessItIsThePlayers)
{
    auto *gear = dynamic_cast<CGear *>(Units()[0]);
    ASSERT_NE(gear, nullptr);
    Run(5);
    const Vector_3D_Class ground = gear->Get_Transform()->Position();
    for (bool player : {false, true}) {
        gear->SetUserControl(player);
        Matrix_3D_Class up = *gear->Get_Transform();
        up.p[1] = ground.y + 6.0;
        gear->Set_Transform(up);
        Vector_3D_Class here = up.Position();
        gear->LockPosition(here);
        Run(60);
        EXPECT_NEAR(gear->Get_Transform()->p[0], here.x, 1e-9) << player;
        EXPECT_NEAR(gear->Get_Transform()->p[2], here.z, 1e-9) << player;
        if (player)
            EXPECT_NEAR(gear->Get_Transform()->p[1], here.y, 1e-9);
        else
            EXPECT_LT(gear->Get_Transform()->p[1], ground.y + 1.0) << "it came down";
        gear->UnLockPosition();
    }
}

TEST_F(Vehicles, ANetworkLockedGearHoldsItsPlaceUntilUnlocked)
{
    auto *gear = dynamic_cast<CGear *>(Units()[0]);
    ASSERT_NE(gear, nullptr);
    Run(5);
    const Vector_3D_Class start = gear->Get_Transform()->Position();
    gear->NetworkLockPlayer();
    EXPECT_TRUE(gear->IsNetworkLocked());
    EXPECT_TRUE(gear->IsPositionLocked());
    for (int frame = 0; frame < 20; ++frame) {
        gear->Compute_Movement(0.0f, 1.0f);
        Run(1);
    }
    EXPECT_NEAR(gear->Get_Transform()->p[0], start.x, 1e-9);
    EXPECT_NEAR(gear->Get_Transform()->p[2], start.z, 1e-9);

    gear->NetworkUnlockPlayer();
    EXPECT_FALSE(gear->IsNetworkLocked());
    EXPECT_FALSE(gear->IsPositionLocked());
    for (int frame = 0; frame < 20; ++frame) {
        gear->Compute_Movement(0.0f, 1.0f);
        Run(1);
    }
    // Full throttle walks it forward, along -z.
    EXPECT_LT(gear->Get_Transform()->p[2], start.z - 1.0);
    EXPECT_NEAR(gear->Get_Transform()->p[0], start.x, 0.01);
}

TEST_F(Vehicles, AimingKeepsTheLedAimPoint)
{
    std::vector<Entity_Class *> units = Units();
    ASSERT_EQ(units.size(), Cases().size());
    Entity_Class *target = units[5];   // the jeep
    // The gear, the aircraft and the space craft; their weapons' rounds
    // have no flight time yet, so the point is the target's own.
    for (size_t i : {size_t(0), size_t(7), size_t(9)}) {
        SCOPED_TRACE(Cases()[i].kind);
        units[i]->Aim(target);
        const Vector_3D_Class aim = *units[i]->GetLeadingVector();
        const Vector_3D_Class there = target->Get_Transform()->Position();
        EXPECT_NEAR(aim.x, there.x, 1e-9);
        EXPECT_NEAR(aim.z, there.z, 1e-9);
        units[i]->Aim(static_cast<Entity_Class *>(nullptr));   // no target: kept
        EXPECT_NEAR(units[i]->GetLeadingVector()->x, there.x, 1e-9);
    }
}

// --- Wheeled vehicles -------------------------------------------------------

namespace {

constexpr int DROVER = 5, RHINO_CAR = 11;
constexpr int PACER = 12, TROOPER = 13, STALKER = 14, REDOUBT = 15;
constexpr double G = PHYSICS_GRAVITATIONAL_CONSTANT;

CJeep_Class *Jeep_At(std::vector<Entity_Class *> units, int i) { return dynamic_cast<CJeep_Class *>(units.at(i)); }

// The drover's figures: Movement1 18, manoeuvrability -1, its wheel
// boxes 1.2 x 0.55 + 0.1 x 6 tall (flatter than 1.5: radius 0.75).
constexpr int DROVER_M = -1;
constexpr double WHEEL_RADIUS = 0.75;

} // namespace

TEST_F(Vehicles, WheeledVehiclesFindTheirWheelsAndGunJointsOnTheModel)
{
    std::vector<Entity_Class *> units = Units();
    CJeep_Class *six = Jeep_At(units, DROVER), *four = Jeep_At(units, RHINO_CAR);
    ASSERT_NE(six, nullptr);
    ASSERT_NE(four, nullptr);
    const double travel = 0.2 * (DROVER_M + 7) * WHEEL_RADIUS;   // 0.15 (M + 7)
    const double m = six->GetVehiclePhysicsModel()->mass;
    for (int i = 0; i < VEHICLE_WHEELS; ++i) {
        SCOPED_TRACE(i);
        const tagWheelSuspensionClass &w = six->GetWheel(i);
        EXPECT_NE(six->GetWheelNode(i), nullptr);
        EXPECT_EQ(w.wheelFlags, i < 2 ? 7 : 5) << "the front pair steers, all spin and slide";
        EXPECT_DOUBLE_EQ(w.wheelRadius, WHEEL_RADIUS);
        EXPECT_NEAR(w.travelLength, travel, 1e-12);
        EXPECT_NEAR(w.attachPoint.y, travel / 2, 1e-12);
        // Three springs a side share the weight; the dampers do not change.
        EXPECT_NEAR(w.springStiffness, m * G * 0.5 * 2.0 / 3.0, 1e-9 * m);
        EXPECT_NEAR(w.damping, m * G * 0.5, 1e-9 * m);
    }
    // The four-wheeled car: no middle nodes, its runners slide but never spin,
    // and each corner carries the full spring.
    const double m4 = four->GetVehiclePhysicsModel()->mass;
    EXPECT_EQ(four->GetWheelNode(WHEEL_MR), nullptr);
    EXPECT_EQ(four->GetWheelNode(WHEEL_ML), nullptr);
    EXPECT_NE(four->GetWheelNode(WHEEL_BR), nullptr);
    EXPECT_EQ(four->GetWheel(WHEEL_BR).wheelFlags, 4);
    EXPECT_EQ(four->GetWheel(WHEEL_FL).wheelFlags, 7);
    for (int i : {WHEEL_FR, WHEEL_FL, WHEEL_BR, WHEEL_BL})
        EXPECT_NEAR(four->GetWheel(i).springStiffness, m4 * G * 0.5, 1e-9 * m4);
    // The turret's "xa"/"ya" make the first aiming pair; there is no second.
    ASSERT_NE(six->GetAimingPair(0), nullptr);
    EXPECT_NE(six->GetAimingPair(0)->x, nullptr);
    EXPECT_EQ(six->GetAimingPair(1), nullptr);
    float pitchMin, pitchMax, yawMin, yawMax;
    six->GetAimingPair(0)->y->Get_Constraints(pitchMin, pitchMax, yawMin, yawMax);
    EXPECT_FLOAT_EQ(pitchMin, -1.0471973f);
    EXPECT_FLOAT_EQ(yawMax, 1e30f);
}

TEST_F(Vehicles, TheJeepsFiguresComeFromItsDefinition)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    EXPECT_FLOAT_EQ(jeep->GetMaxSpeed(), static_cast<float>(18 * 6 * 0.278));
    EXPECT_FLOAT_EQ(jeep->GetSteering(), -1 * 0.01f + 0.08f);
    EXPECT_EQ(jeep->GetBrain()->ai_control_class, 9);
    EXPECT_NE(jeep->GetSensorControlPanel(), nullptr);
    EXPECT_NE(jeep->GetShadow(), nullptr);
    const double r = jeep->Get_bSphere().radius;
    EXPECT_NEAR(jeep->GetVehiclePhysicsModel()->mass, 10.0 * r * r * r, 1e-9);
}

TEST_F(Vehicles, AWheeledStepLastsAtMostAFifteenthOfASecond)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    Vector_3D_Class high = jeep->Get_Transform()->Position() + Vector_3D_Class(0.0, 50.0, 0.0);
    jeep->Teleport(high);
    jeep->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, -15.0));
    const double z = jeep->Get_Transform()->p[2];
    jeep->MainPhysicsLoop(0.2);
    // 15 u/s for 1/15 s is 1 unit; a step of 0.2 s would have been 3.
    const double moved = z - jeep->Get_Transform()->p[2];
    EXPECT_GT(moved, 0.8);
    EXPECT_LT(moved, 1.1);
}

TEST_F(Vehicles, AWheeledVehicleRestsOnItsSpringsForTenSeconds)
{
    std::vector<Entity_Class *> units = Units();
    std::vector<Vector_3D_Class> start = {units[DROVER]->Get_Transform()->Position(),
                                          units[RHINO_CAR]->Get_Transform()->Position()};
    Run(200);
    int k = 0;
    for (int i : {DROVER, RHINO_CAR}) {
        SCOPED_TRACE(i);
        const Matrix_3D_Class &m = *units[i]->Get_Transform();
        ASSERT_TRUE(Finite(m));
        const double floor = FindFloor(m.p[0], m.p[1] + 10.0, m.p[2]);
        EXPECT_GT(m.p[1], floor - 0.3);
        EXPECT_LT(m.p[1], floor + 1.0);
        EXPECT_GT(m.m[1][1], 0.99) << "level on its four corners";
        EXPECT_LT(units[i]->Get_VelocityVector().Mag(), 0.5);
        EXPECT_LT(std::fabs(m.p[0] - start[k].x) + std::fabs(m.p[2] - start[k].z), 0.5);
        ++k;
    }
}

// A wheeled vehicle set down rolled or pitched comes level on its
// springs: the corners' compressions turn it back, whichever side is low.
TEST_F(Vehicles, AWheeledVehicleSetDownTiltedComesLevel)
{
    std::vector<Entity_Class *> units = Units();
    struct Tilt {
        double pitch, roll;
    };
    // One car tilted one way, the other the other way: first about the
    // long axis, then about the cross axis.
    const Tilt phases[2][2] = {{{0.0, 0.12}, {0.0, -0.12}}, {{0.12, 0.0}, {-0.12, 0.0}}};
    for (const auto &phase : phases) {
        int k = 0;
        for (int i : {DROVER, RHINO_CAR}) {
            Matrix_3D_Class &m = *units[i]->Get_Transform();
            m = Matrix_3D_Class(0.0, phase[k].pitch, phase[k].roll, m.Position());
            ++k;
        }
        Run(60);
        k = 0;
        for (int i : {DROVER, RHINO_CAR}) {
            SCOPED_TRACE(testing::Message() << "unit " << i << " pitch " << phase[k].pitch << " roll " << phase[k].roll);
            const Matrix_3D_Class &m = *units[i]->Get_Transform();
            ASSERT_TRUE(Finite(m));
            EXPECT_GT(m.m[1][1], 0.999) << "level again";
            ++k;
        }
    }
}

TEST_F(Vehicles, TheSuspensionCompressesByTheGroundUnderEachWheel)
{
    CJeep_Class *jeep = Jeep_At(Units(), RHINO_CAR);
    ASSERT_NE(jeep, nullptr);
    const tagWheelSuspensionClass &fr = jeep->GetWheel(WHEEL_FR);
    const double travel = fr.travelLength;
    Vector_3D_Class P;
    jeep->Get_Transform()->Vector_Transform(&P, &fr.attachPoint, 1);
    struct Case {
        double below;   // ground height under the attachment point
        double compression;
        bool contact;
    } cases[] = {{0.0, 1.0, true}, {0.5, 0.5, true}, {1.0, 0.0, true}, {2.0, 0.0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.below);
        tagWheelSuspensionClass &w = jeep->GetWheel(WHEEL_FR);
        w.groundPoint.y = P.y - c.below * travel;
        jeep->CalculateSuspensionCompression(w);
        EXPECT_NEAR(w.travel, c.compression, 1e-9);
        EXPECT_EQ(w.groundContact, c.contact);
    }
    // Every corner clear of the ground: the vehicle is off it, and no
    // spring pushes.
    for (int i = 0; i < VEHICLE_WHEELS; ++i)
        jeep->GetWheel(i).groundPoint.y = P.y - 10.0 * travel;
    Vector_3D_Class f, t;
    jeep->CalculateSuspensionForces(f, t, 1.0 / 15.0);
    EXPECT_FALSE(jeep->Get_GroundContact());
    EXPECT_NEAR(f.Mag(), 0.0, 1e-9);
    // A damper on a step of no length adds nothing to the spring.
    tagWheelSuspensionClass &w = jeep->GetWheel(WHEEL_FR);
    w.groundPoint.y = P.y - 0.5 * travel;
    w.travel = 0.0;
    jeep->CalculateSuspensionForce(f, t, w, 0.0);
    EXPECT_NEAR(f.Mag(), 0.5 * w.springStiffness, 1e-9 * w.springStiffness);
}

TEST_F(Vehicles, LandingAtThreeTimesGravityIsHalfSevere)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    // The ground 5 units above every attachment point: the wheels are in it.
    const double y = jeep->Get_Transform()->p[1];
    for (int i = 0; i < VEHICLE_WHEELS; ++i)
        jeep->GetWheel(i).groundPoint.y = y + 5.0;
    Vector_3D_Class f, t;
    jeep->CalculateSuspensionForces(f, t, 1.0 / 15.0);
    EXPECT_GT(jeep->GetGroundPenetration(), 4.0);
    jeep->Set_VelocityVector(Vector_3D_Class(0.0, -3.0 * G, 0.0));
    jeep->CalculateGroundContactForces(f);
    EXPECT_DOUBLE_EQ(jeep->GetLandingSeverity(), 0.5);
    EXPECT_EQ(jeep->Get_VelocityVector().y, 0.0);
    EXPECT_TRUE(jeep->Get_GroundContact());
    EXPECT_GT(jeep->Get_Transform()->p[1], y + 4.0) << "lifted out of the ground";
}

TEST_F(Vehicles, ADeckAboveTheTerrainCarriesAWheelAndContactsStopAtNineteen)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    jeep->ProcessCollisionList(nullptr);
    const double terrain = jeep->GetWheel(WHEEL_FR).groundPoint.y;
    std::vector<COLLISION_INFO> records(24);
    auto floor_hit = [&](COLLISION_INFO &c, int slot, double y) {
        c = COLLISION_INFO{};
        c.type = COLLISION_FLOOR;
        c.testPoint = slot;
        c.point = Vector_3D_Class(0.0, y, 0.0);
        c.plane.Normal = Vector_3D_Class(0.0, 1.0, 0.0);
        c.plane.D = -y;
    };
    floor_hit(records[0], 0, terrain + 2.0);   // slot 0: the front right wheel
    floor_hit(records[1], 1, terrain - 3.0);   // under the terrain: ignored
    for (size_t i = 2; i < records.size(); ++i) {
        records[i] = COLLISION_INFO{};
        records[i].type = COLLISION_MESH;
        records[i].fraction = 0.5;
        records[i].plane.Normal = Vector_3D_Class(0.0, 0.0, 1.0);
    }
    for (size_t i = 0; i + 1 < records.size(); ++i)
        records[i].next = &records[i + 1];
    jeep->ProcessCollisionList(&records[0]);
    EXPECT_DOUBLE_EQ(jeep->GetWheel(WHEEL_FR).groundPoint.y, terrain + 2.0);
    EXPECT_DOUBLE_EQ(jeep->GetWheel(WHEEL_FR).groundPlane.D, -(terrain + 2.0));
    EXPECT_NEAR(jeep->GetWheel(WHEEL_FL).groundPoint.y, terrain, 0.5);
    EXPECT_TRUE(jeep->Get_SurfaceContact());
    EXPECT_EQ(jeep->GetCollisionCount(), 19) << "22 contacts, 19 kept";
    EXPECT_TRUE(jeep->GetCollisionFlag());

    // Contacts at the very start or end of the motion are no contacts.
    records[2].fraction = 0.0;
    records[3].fraction = 1.0;
    records[3].next = nullptr;
    jeep->ProcessCollisionList(&records[2]);
    EXPECT_EQ(jeep->GetCollisionCount(), 0);
    EXPECT_FALSE(jeep->GetCollisionFlag());
}

TEST_F(Vehicles, JeepOrdersItCannotCarryOutEndAtOnce)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    for (int type : {ORDER_MOVETONODE, ORDER_MOVE_DIRECT, ORDER_LOOKAT, ORDER_TRACK, ORDER_CHGWPN, ORDER_FIREWPN_A,
                     ORDER_SPACE_LAND}) {
        SCOPED_TRACE(type);
        COrder order(type, 0, nullptr, nullptr, nullptr);
        order.status = ORDER_STATUS_NEW;
        jeep->ExecuteOrder(&order, *Terrain, 0.05);
        EXPECT_EQ(order.status, ORDER_STATUS_DONE);
    }
    // A wait of 0.5 s ends on its third turn of 0.2 s.
    COrder wait(ORDER_NOP, 0, nullptr, nullptr, nullptr);
    wait.status = ORDER_STATUS_NEW;
    wait.time = 0.5;
    for (int turn = 1; turn <= 3; ++turn) {
        jeep->ExecuteOrder(&wait, *Terrain, 0.2);
        EXPECT_EQ(wait.status == ORDER_STATUS_DONE, turn == 3) << turn;
    }
    // Firing at nobody ends at once.
    COrder fire(ORDER_FIREWPN_V, 0, nullptr, nullptr, nullptr);
    fire.status = ORDER_STATUS_NEW;
    jeep->ExecuteOrder(&fire, *Terrain, 0.05);
    EXPECT_EQ(fire.status, ORDER_STATUS_DONE);
}

TEST_F(Vehicles, AJeepMovesOnlyOnceItHasSlowedDown)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    order_param_union goal{};
    goal.frame.m[0][2] = -100.0;
    COrder move(ORDER_MOVETO, ORDER_FLAG_POINT, &goal, nullptr, nullptr);
    move.status = ORDER_STATUS_NEW;
    jeep->ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_EQ(move.status, ORDER_STATUS_RUNNING);
    ASSERT_NE(jeep->GetBrain()->path, nullptr);
    // The route is ready, but the jeep still rolls at a tenth of its top speed.
    Jeep_Follow_Route(jeep->GetBrain()->path, Vector_3D_Class(0, 0, -100));
    jeep->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, -0.1 * jeep->GetMaxSpeed()));
    jeep->ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_TRUE(jeep->IsPositionLocked());
    // Slowed under 5 %: it sets off.
    jeep->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, -0.04 * jeep->GetMaxSpeed()));
    jeep->ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_FALSE(jeep->IsPositionLocked());
    // A failed search ends the move with the jeep held and its gun quiet.
    jeep->GetBrain()->path->status = 4;
    jeep->ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_EQ(move.status, ORDER_STATUS_DONE);
    EXPECT_TRUE(jeep->IsPositionLocked());
}

TEST_F(Vehicles, TheJeepsPacketEndsWithItsSelectedWeapon)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    packet p;
    jeep->CreateDataPacket(&p, 1.5, false, nullptr, 0.0f);
    uint32_t target = 99, active = 99;
    float fps = -1.0f;
    ASSERT_TRUE(Packet_Get_Float(p, VEHICLE_FRAME_RATE, fps));
    EXPECT_EQ(fps, 0.0f) << "no animated part";
    ASSERT_TRUE(Packet_Get_U32(p, VEHICLE_TARGET, target));
    EXPECT_EQ(target, 0u) << "its weapon has no target";
    ASSERT_TRUE(Packet_Get_U32(p, VEHICLE_ACTIVE_WEAPON, active));
    EXPECT_EQ(static_cast<int>(active), jeep->GetActiveWeapon());
    EXPECT_GE(p.length, static_cast<int>(VEHICLE_ACTIVE_WEAPON) + 4);
}

// --- Hover tank ---------------------------------------------------------------

namespace {

constexpr int SKIMMER = 6;
constexpr int SKIMMER_M = 1;   // its manoeuvrability

CHoverTank_Class *Tank_At(std::vector<Entity_Class *> units) { return dynamic_cast<CHoverTank_Class *>(units.at(SKIMMER)); }

} // namespace

TEST_F(Vehicles, TheHoverLiftFadesOutThreeUnitsAboveTheFloor)
{
    CHoverTank_Class *tank = Tank_At(Units());
    ASSERT_NE(tank, nullptr);
    tank->ProcessCollisionList(nullptr);
    const double floor = tank->Get_GroundPoint().y;
    const double m = tank->GetVehiclePhysicsModel()->mass;
    struct Case {
        double height, vy;   // above the floor; vertical speed
        double lift;         // in weights
        double vyAfter;
        bool contact;
    } cases[] = {
        {-1.0, -5.0, 3.0, 0.0, true},   // under the floor: put on it, stopped, full lift
        {2.0, 0.0, 1.0, 0.0, true},     // floats at two
        {3.0, 0.0, 0.0, 0.0, true},     // the lift is gone at three
        {4.0, 1.0, 0.0, 1.0, false},    // airborne, still free to rise
        {7.0, 1.0, 0.0, 0.0, false},    // above six it cannot climb
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        tank->Get_Transform()->p[1] = floor + c.height;
        tank->Set_VelocityVector(Vector_3D_Class(0.0, c.vy, 0.0));
        Vector_3D_Class f;
        tank->CalculateGroundContactForces(f);
        EXPECT_NEAR(f.y, c.lift * m * G, 1e-6 * m);
        EXPECT_EQ(tank->Get_VelocityVector().y, c.vyAfter);
        EXPECT_EQ(tank->Get_GroundContact(), c.contact);
        EXPECT_GE(tank->Get_Transform()->p[1], floor);
    }
}

TEST_F(Vehicles, HoverDragBrakesACoastingTankAndCutsOverspeed)
{
    CHoverTank_Class *tank = Tank_At(Units());
    ASSERT_NE(tank, nullptr);
    const double m = tank->GetVehiclePhysicsModel()->mass;
    const double V = tank->GetMaxSpeed();
    const double k = m * (2.0 * SKIMMER_M + 15.0);
    const double h = 0.1;
    // Coasting at top speed: k + 2k, capped by what stops it in one step.
    tank->Compute_Movement(0.0f, 0.0f);
    tank->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, -V));
    Vector_3D_Class f;
    tank->CalculateMechanicalDragForce(f, h);
    EXPECT_NEAR(f.z, std::min(3.0 * k, m * V / h), 1e-6 * m);
    // Under throttle only the square law.
    tank->Compute_Movement(0.0f, 1.0f);
    tank->CalculateMechanicalDragForce(f, h);
    EXPECT_NEAR(f.z, std::min(k, m * V / h), 1e-6 * m);
    // Three times its top speed is cut back to it at once.
    tank->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, -3.0 * V));
    tank->CalculateMechanicalDragForce(f, h);
    EXPECT_NEAR(tank->Get_VelocityVector().z, -V, 1e-9);
}

TEST_F(Vehicles, AStandingHoverTankTurnsWithoutBanking)
{
    CHoverTank_Class *tank = Tank_At(Units());
    ASSERT_NE(tank, nullptr);
    const double Iy = tank->GetVehiclePhysicsModel()->inertia.y;
    tank->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, 0.0));
    Vector_3D_Class f, t;
    tank->CalculateControlForces(f, t, 1.0, 0.0, 0.1);
    EXPECT_NEAR(t.y, (0.5 * SKIMMER_M + 4.0) * Iy, 1e-9 * Iy);
    EXPECT_EQ(t.z, 0.0);
    // A positive throttle drives it forward, along -z.
    tank->CalculateControlForces(f, t, 0.0, 1.0, 0.1);
    EXPECT_LT(f.z, 0.0);
}

TEST_F(Vehicles, OverALakeTheWaterIsTheHoverTanksFloor)
{
    CHoverTank_Class *tank = Tank_At(Units());
    ASSERT_NE(tank, nullptr);
    const float saved = GetWaterLevel();
    const double ground = FindFloor(tank->Get_Transform()->p[0], tank->Get_Transform()->p[1] + 10.0,
                                    tank->Get_Transform()->p[2]);
    const float savedBase = GetWaterBaseLevel();
    SetWaterLevel(static_cast<float>(ground + 4.0));
    Water_Simulate(0.0);
    ASSERT_GT(GetWaterLevel(), ground + 1.0);
    tank->ProcessCollisionList(nullptr);
    EXPECT_TRUE(tank->IsOverWater());
    EXPECT_NEAR(tank->Get_GroundPoint().y, GetWaterLevel(), 1e-4);
    EXPECT_EQ(tank->Get_GroundPlane().Normal.y, 1.0);
    SetWaterLevel(savedBase);
    Water_Simulate(0.0);
    if (saved < ground) {
        tank->ProcessCollisionList(nullptr);
        EXPECT_FALSE(tank->IsOverWater());
    }
}

TEST_F(Vehicles, AHoverTanksProbesFindDecksBelowAndObstaclesAhead)
{
    CHoverTank_Class *tank = Tank_At(Units());
    ASSERT_NE(tank, nullptr);
    tank->ProcessCollisionList(nullptr);
    const double ground = tank->Get_GroundPoint().y;
    COLLISION_INFO deck{}, wall{};
    deck.type = wall.type = COLLISION_FLOOR;
    deck.testPoint = 0;
    deck.point = tank->Get_Transform()->Position();
    deck.point.y = ground + 1.5;
    wall.testPoint = 1;
    wall.point = tank->Get_Transform()->Position();
    deck.next = &wall;
    tank->ProcessCollisionList(&deck);
    EXPECT_DOUBLE_EQ(tank->Get_GroundPoint().y, ground + 1.5) << "it floats over the deck";
    ASSERT_EQ(tank->GetCollisionCount(), 1);
}

TEST_F(Vehicles, HoverTankOrdersTurnMoveStraightAndTrack)
{
    std::vector<Entity_Class *> units = Units();
    CHoverTank_Class *tank = Tank_At(units);
    ASSERT_NE(tank, nullptr);
    const Vector_3D_Class here = tank->Get_Transform()->Position();

    // A straight move to a point nearer than its own radius ends on its second turn.
    order_param_union near{};
    near.frame.m[0][0] = here.x + 0.5;
    near.frame.m[0][1] = here.y;
    near.frame.m[0][2] = here.z;
    COrder direct(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &near, nullptr, nullptr);
    direct.status = ORDER_STATUS_NEW;
    tank->ExecuteOrder(&direct, *Terrain, 0.05);
    EXPECT_EQ(direct.status, ORDER_STATUS_RUNNING);
    tank->ExecuteOrder(&direct, *Terrain, 0.05);
    EXPECT_EQ(direct.status, ORDER_STATUS_DONE);

    // A turn toward a point at its side steers fully, then with the last
    // small error, then ends held.
    order_param_union side{};
    side.frame.m[0][0] = here.x - 100.0;
    side.frame.m[0][1] = here.y;
    side.frame.m[0][2] = here.z;
    COrder turn(ORDER_TURNTO, 0, &side, nullptr, nullptr);
    turn.status = ORDER_STATUS_NEW;
    tank->ExecuteOrder(&turn, *Terrain, 0.05);
    EXPECT_EQ(turn.status, ORDER_STATUS_RUNNING);
    EXPECT_FALSE(tank->IsPositionLocked());
    int turns = 0;
    while (turn.status != ORDER_STATUS_DONE && turns < 400) {
        Run(1);
        tank->ExecuteOrder(&turn, *Terrain, 0.05);
        ++turns;
    }
    EXPECT_EQ(turn.status, ORDER_STATUS_DONE);
    EXPECT_TRUE(tank->IsPositionLocked());
    Vector_3D_Class there(side.frame.m[0][0], side.frame.m[0][1], side.frame.m[0][2]);
    EXPECT_LT(std::fabs(AILIB_facing_angle(*tank->Get_Transform(), there)), 0.2);

    // Tracking a unit that dies ends the order and frees the turret.
    Entity_Class *target = units[DROVER];
    order_param_union who{};
    who.p = target;
    COrder track(ORDER_TRACK, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    track.status = ORDER_STATUS_NEW;
    track.time = 10.0;
    tank->ExecuteOrder(&track, *Terrain, 0.05);
    EXPECT_EQ(track.status, ORDER_STATUS_RUNNING);
    target->InstantDeath();
    tank->ExecuteOrder(&track, *Terrain, 0.05);
    EXPECT_EQ(track.status, ORDER_STATUS_DONE);
    if (Revolute_Joint_Class *turret = tank->GetTurretJoint()) {
        EXPECT_EQ(turret->Get_Mode() & REVOLUTE_POINT_TRACKING, 0);
    }
}

// One rule for every kind of unit: a move (or a turret's track) whose
// order asks for fire on the way fires while the unit's brain fights,
// engaged in combat by its side's brain, and does not hold its fire; out of
// combat, or holding fire, it only moves. The brain runs a tactic (a
// patrol) and no persistent script: that changes nothing.
TEST_F(Vehicles, EveryKindFiresOnTheWayWhileItsBrainFightsAndOnlyThen)
{
    const struct {
        bool engaged, holdFire, fires;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (Entity_Class *unit : Units()) {
        if (dynamic_cast<SpaceCraft_Class *>(unit))
            continue;   // its orders never fire on the way
        SCOPED_TRACE(unit->Get_Access_Name());
        CBrainContext *brain = unit->GetBrain();
        ASSERT_NE(brain, nullptr);
        const int type = dynamic_cast<CTurret *>(unit) ? ORDER_TRACK
                         : dynamic_cast<CJeep_Class *>(unit) || dynamic_cast<ChickenWalkerClass *>(unit)
                             ? ORDER_MOVETO
                             : ORDER_MOVE_DIRECT;
        const Vector_3D_Class here = unit->Get_Transform()->Position();
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "engaged " << c.engaged << ", holding fire " << c.holdFire);
            brain->engagement_mode = c.engaged ? ENGAGEMENT_COMBAT : ENGAGEMENT_NONE;
            brain->hold_fire = c.holdFire ? 1 : 0;
            brain->flags = BRAIN_FLAG_TACTIC_RUNNING;
            unit->StopWeapon();
            order_param_union ahead{};
            ahead.frame.m[0][0] = here.x;
            ahead.frame.m[0][1] = here.y;
            ahead.frame.m[0][2] = here.z - 100.0;
            COrder order(type, ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED, &ahead, nullptr, nullptr);
            order.status = ORDER_STATUS_NEW;
            order.time = 10.0;
            for (int call = 0; call < 2; ++call)
                unit->ExecuteOrder(&order, *Terrain, 0.05);
            EXPECT_EQ(unit->IsFiringWeapon(), c.fires);
            unit->StopWeapon();
            unit->PurgeOrders();
        }
    }
}

TEST_F(Vehicles, TheHoverTanksPacketCarriesItsAimPoint)
{
    std::vector<Entity_Class *> units = Units();
    CHoverTank_Class *tank = Tank_At(units);
    ASSERT_NE(tank, nullptr);
    tank->Aim(units[DROVER]);
    const Vector_3D_Class aim = *tank->GetLeadingVector();
    packet p;
    tank->CreateDataPacket(&p, 2.0, false, nullptr, 0.0f);
    Vector_3D_Class sent;
    ASSERT_TRUE(Get_Packet_Vector(p, VEHICLE_AIM_POINT, sent));
    EXPECT_EQ(sent.x, aim.x);
    EXPECT_EQ(sent.y, aim.y);
    EXPECT_EQ(sent.z, aim.z);
    EXPECT_GE(p.length, static_cast<int>(VEHICLE_STATE_END));
}

TEST_F(Vehicles, AHoverTanksTurretTurnsTowardWhatItAimsAt)
{
    std::vector<Entity_Class *> units = Units();
    CHoverTank_Class *tank = Tank_At(units);
    ASSERT_NE(tank, nullptr);
    Revolute_Joint_Class *turret = tank->GetTurretJoint();
    ASSERT_NE(turret, nullptr) << "the turret over \"ya\"";
    ASSERT_NE(tank->GetGunJoint(), nullptr) << "the gun over \"HP1\"";
    EXPECT_EQ(turret->Get_Lower_Limit(), -1e30f);
    EXPECT_FLOAT_EQ(tank->GetGunJoint()->Get_Lower_Limit(), -1.3089968f);
    Run(2);
    // A point off to its side: the turret swings toward it by an aim step
    // a turn and never more.
    const Vector_3D_Class here = tank->Get_Transform()->Position();
    const Vector_3D_Class side = here + Vector_3D_Class(-100.0, 0.0, 0.0);
    const float step = tank->GetMaxTurnStep();
    ASSERT_GT(step, 0.0f);
    const float before = turret->Get_Orientation();
    tank->Aim(side);
    const float after = turret->Get_Orientation();
    EXPECT_GT(std::fabs(after - before), 0.0f);
    EXPECT_LE(std::fabs(after - before), step + 1e-6f);
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = tank->GetWeapon(i)) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w->GetActiveTarget(), nullptr) << "a point, no unit";
        }
}

// --- Aircraft -----------------------------------------------------------------

namespace {

constexpr int KESTREL = 7;

Airborne_Vehicle_Class *Plane_At(std::vector<Entity_Class *> units)
{
    return dynamic_cast<Airborne_Vehicle_Class *>(units.at(KESTREL));
}

// The craft's transform turned about its z axis until its up axis has `c`
// as its y.
void Bank_To(Entity_Class &unit, double c)
{
    const double s = std::sqrt(1.0 - c * c);
    Matrix_3D_Class &m = *unit.Get_Transform();
    const double rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m.m[r][k] = rows[r][k];
    unit.GetVehiclePhysicsModel()->transform = m;
}

} // namespace

TEST_F(Vehicles, AnAircraftsAltitudeBand)
{
    Airborne_Vehicle_Class *plane = Plane_At(Units());
    ASSERT_NE(plane, nullptr);
    struct Case {
        double altitude, bottom, top;
    } cases[] = {{9.99, 0, 0}, {10, 6, 14}, {100, 90, 110}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.altitude);
        plane->SetDesiredAltitude(c.altitude);
        EXPECT_DOUBLE_EQ(plane->GetBandBottom(), c.bottom);
        EXPECT_DOUBLE_EQ(plane->GetBandTop(), c.top);
    }
}

TEST_F(Vehicles, AnAircraftsLiftHoldsItsAltitude)
{
    Airborne_Vehicle_Class *plane = Plane_At(Units());
    ASSERT_NE(plane, nullptr);
    plane->ProcessCollisionList(nullptr);
    const double floor = plane->Get_GroundPoint().y;
    const double m = plane->GetVehiclePhysicsModel()->mass;
    const double H = 40.0;
    plane->SetDesiredAltitude(H);
    struct Case {
        double height, lift;   // in weights
    } cases[] = {{0.5 * H, 3.0}, {0.9 * H, 1.8}, {H + 5.0, 3.0 * (1.0 - (H + 5.0) / H)}, {H + 20.0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        plane->Get_Transform()->p[1] = floor + c.height;
        Vector_3D_Class f;
        plane->CalculateGroundContactForces(f);
        EXPECT_NEAR(f.y, c.lift * m * G, 1e-6 * m);
    }
}

// Started over a lake with no height to hold, the aircraft settles on the
// water, not on the lake's bed under it; held at a height, it keeps it
// over the water.
TEST_F(Vehicles, OverALakeTheAircraftRestsOnTheWater)
{
    Airborne_Vehicle_Class *plane = Plane_At(Units());
    ASSERT_NE(plane, nullptr);
    Matrix_3D_Class &at = *plane->Get_Transform();
    const double ground = FindFloor(at.p[0], at.p[1] + 10.0, at.p[2]);
    const float savedBase = GetWaterBaseLevel();
    SetWaterLevel(static_cast<float>(ground + 4.0));
    Water_Simulate(0.0);
    const double water = GetWaterLevel();
    ASSERT_GT(water, ground + 1.0);
    plane->ProcessCollisionList(nullptr);
    EXPECT_NEAR(plane->Get_GroundPoint().y, water, 1e-4) << "the water is its floor";
    // Put in the water, it comes to rest on it within seconds (each step's
    // fall taken back at the floor, as over the ground).
    at.p[1] = ground + 1.0;
    plane->Teleport(at);
    Run(60);
    EXPECT_GT(at.p[1], water - 0.25);
    EXPECT_LT(at.p[1], water + 2.0);
    // Told to hold 20 over it, it climbs into its band over the water.
    plane->SetDesiredAltitude(20.0);
    Run(200);
    EXPECT_GT(plane->GetHeightAboveGround(), plane->GetBandBottom());
    EXPECT_LT(plane->GetHeightAboveGround(), plane->GetBandTop());
    EXPECT_GT(at.p[1], water + plane->GetBandBottom() - 0.01);
    SetWaterLevel(savedBase);
    Water_Simulate(0.0);
}

TEST_F(Vehicles, ABankedAircraftMakesUpItsLiftAndItsControlsFadeNearTheGround)
{
    Airborne_Vehicle_Class *plane = Plane_At(Units());
    ASSERT_NE(plane, nullptr);
    const double m = plane->GetVehiclePhysicsModel()->mass;
    plane->Set_VelocityVector(Vector_3D_Class(0.0, 0.0, 0.0));
    struct Case {
        double up, lift;   // the up axis's y; lift in weights
    } cases[] = {{0.2, 12.0}, {0.5, 4.0}, {1.0, 0.0}};
    Vector_3D_Class f, t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.up);
        Bank_To(*plane, c.up);
        plane->CalculateControlForces(f, t, 0.0, 0.0, 0.05);
        EXPECT_NEAR(f.y, c.lift * m * G, 1e-6 * m);
    }
    // Flying low under its band: at an eighth of its radius above the floor
    // every control force is halved.
    Bank_To(*plane, 1.0);
    plane->CalculateControlForces(f, t, 1.0, 1.0, 0.05);
    const Vector_3D_Class full = f;
    plane->ProcessCollisionList(nullptr);
    const double floor = plane->Get_GroundPoint().y;
    plane->SetDesiredAltitude(60.0);   // band from 50
    plane->Get_Transform()->p[1] = floor + Vehicle_Body_Radius(*plane) / 8.0;
    plane->CalculateGroundContactForces(f);
    plane->CalculateControlForces(f, t, 1.0, 1.0, 0.05);
    EXPECT_NEAR(f.z, 0.5 * full.z, 1e-6 * m);
}

// Asleep (as a craft far out of view is), the aircraft still flies its
// step where it fell asleep: banked, it levels itself, and it holds the
// height it has within its band, its place pinned.
TEST_F(Vehicles, ASleepingAircraftLevelsItselfAndKeepsItsPlace)
{
    Airborne_Vehicle_Class *plane = Plane_At(Units());
    ASSERT_NE(plane, nullptr);
    Bank_To(*plane, 0.5);
    const Vector_3D_Class place = plane->Get_Transform()->Position();
    for (int frame = 0; frame < 100; ++frame) {
        plane->Sleep(true);   // falling asleep locks its place
        Run(1);
        ASSERT_TRUE(plane->IsAlive());
    }
    const Matrix_3D_Class &at = *plane->Get_Transform();
    EXPECT_GT(at.Row(1).y, 0.95) << "still banked";
    EXPECT_DOUBLE_EQ(at.p[0], place.x);
    EXPECT_DOUBLE_EQ(at.p[2], place.z);
    EXPECT_GE(plane->GetHeightAboveGround(), plane->GetBandBottom());
    EXPECT_LE(plane->GetHeightAboveGround(), plane->GetBandTop());
}

TEST_F(Vehicles, ForwardDrivesEachVehicleForwardAndSteerLeftTurnsItLeft)
{
    CInputBinding forward("Forward"), backward("Backward"), left("Steer Left"), right("Steer Right");
    gamectrlForward = &forward;
    gamectrlBackward = &backward;
    gamectrlSteerLeft = &left;
    gamectrlSteerRight = &right;
    std::vector<Entity_Class *> units = Units();
    Camera_Class camera;
    Run(20);   // settled
    for (int i : {DROVER, SKIMMER, KESTREL, PACER, STALKER}) {
        SCOPED_TRACE(Cases()[i].kind);
        Entity_Class *unit = units[i];
        const Vector_3D_Class start = unit->Get_Transform()->Position();
        forward.setValue(1.0f);
        left.setValue(0.0f);
        for (int frame = 0; frame < 40; ++frame) {
            unit->UpdateControls(camera, *Terrain, 0.05);
            Run(1);
        }
        // The chicken walker, idle in its animation, drags its feet: it
        // still goes forward, only slower.
        const double ahead = i == STALKER ? 1.0 : 3.0;
        EXPECT_LT(unit->Get_Transform()->p[2], start.z - ahead) << "forward is along -z";
        left.setValue(1.0f);
        for (int frame = 0; frame < 20; ++frame) {
            unit->UpdateControls(camera, *Terrain, 0.05);
            Run(1);
        }
        // Facing -z, a left turn swings the nose toward +x, which the
        // cockpit view shows on its left.
        const Vector_3D_Class nose = -1.0 * unit->Get_Transform()->Row(2);
        EXPECT_GT(nose.x, 0.1);
        forward.setValue(0.0f);
        left.setValue(0.0f);
        unit->UpdateControls(camera, *Terrain, 0.05);
    }
    gamectrlForward = gamectrlBackward = gamectrlSteerLeft = gamectrlSteerRight = nullptr;
}

TEST_F(Vehicles, AnAircraftAimsItsMountAndWeaponsAtTheLedPoint)
{
    std::vector<Entity_Class *> units = Units();
    Airborne_Vehicle_Class *plane = Plane_At(units);
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(plane->GetWeaponMount(), nullptr) << "the mount over \"HP1\"";
    ASSERT_GT(plane->GetWeaponAmount(), 0);
    plane->Aim(units[DROVER]);
    const Vector_3D_Class aim = *plane->GetLeadingVector();
    double x, y, z;
    plane->GetWeaponMount()->Get_Target(x, y, z);
    EXPECT_EQ(x, aim.x);
    EXPECT_EQ(y, aim.y);
    EXPECT_EQ(z, aim.z);
    EXPECT_NE(plane->GetWeaponMount()->Get_Mode() & JOINT_POINT_TRACKING, 0);
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = plane->GetWeapon(i)) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w->GetTargetVector().x, aim.x);
        }
}

TEST_F(Vehicles, RemoteCopiesTakeTheSendersAimAndSkipAnUnreadableRate)
{
    std::vector<Entity_Class *> units = Units();
    // The space craft's weapons and the aircraft's mount follow the point a
    // packet brings.
    for (int i : {KESTREL, 9}) {
        SCOPED_TRACE(Cases()[i].kind);
        units[i]->NetworkAim(10.0, 20.0, 30.0);
        for (int k = 0; k < WEAPON_RACK_SLOTS; ++k)
            if (CWeapon *w = units[i]->GetWeapon(k)) {
                EXPECT_EQ(w->GetTargetVector().z, 30.0);
            }
    }
    // A rate that is not a number, as a damaged packet may carry, changes
    // nothing and stops nothing.
    for (int i : {DROVER, SKIMMER, KESTREL, 9})
        units[i]->Network_Process_Animation(0, std::nanf(""));
    Run(2);
}

}  // namespace vehicle_test

namespace vehicle_test {

TEST_F(Vehicles, TheUnitsOfTheirOwnCatalogueStandOnTheirModels)
{
    std::vector<Entity_Class *> units = Units();
    ASSERT_EQ(units.size(), Cases().size());
    Run(40);
    // The mount stands on its four legs, each on the ground.
    auto *mount = dynamic_cast<CMount *>(units[PACER]);
    ASSERT_NE(mount, nullptr);
    EXPECT_NE(mount->GetPOVNode(), nullptr);
    EXPECT_NE(mount->GetParticlesNode(), nullptr);
    EXPECT_TRUE(mount->Get_GroundContact());
    for (int i = 0; i < CMount::LEGS; ++i) {
        EXPECT_TRUE(mount->GetLeg(i).groundContact) << i;
        EXPECT_GT(mount->GetLeg(i).travel, 0.0) << i;
        EXPECT_LT(mount->GetLeg(i).travel, 1.0) << i;
    }
    // The soldier bleeds from its thruster mount and has its hundred points.
    auto *soldier = dynamic_cast<CInfantery *>(units[TROOPER]);
    ASSERT_NE(soldier, nullptr);
    EXPECT_NE(soldier->GetParticlesNode(), nullptr);
    EXPECT_EQ(soldier->GetLifePoints(), 100);
    // The chicken walker has no torso joints; the turret aims on two.
    auto *walker = dynamic_cast<ChickenWalkerClass *>(units[STALKER]);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetTorsoYawJoint(), nullptr);
    auto *turret = dynamic_cast<CTurret *>(units[REDOUBT]);
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(turret->GetYawJoint(), nullptr);
    ASSERT_NE(turret->GetPitchJoint(), nullptr);
    EXPECT_EQ(turret->FindBodyPart("JYA"), turret->GetYawJoint());
    EXPECT_EQ(turret->FindBodyPart("JXA"), turret->GetPitchJoint());
    EXPECT_GT(turret->GetWeaponAmount(), 0);
}

}  // namespace vehicle_test

namespace vehicle_test {

namespace {

// The wire's bytes written by hand: little-endian whatever the machine.
struct Wire_Bytes {
    std::vector<uint8_t> b = std::vector<uint8_t>(VEHICLE_STATE_END, 0);
    void U16(int at, uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U32(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void F32(int at, float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(at, v);
    }
    void F64(int at, double d)
    {
        uint64_t v;
        memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // An unturned frame: the quaternion (0, 0, 0, 1), then the position.
    void Frame(int at, const Vector_3D_Class &p)
    {
        F64(at + 24, 1.0);
        F64(at + 32, p.x);
        F64(at + 40, p.y);
        F64(at + 48, p.z);
    }
};

}   // namespace

// The jeep's "JD", the hover tank's and the aircraft's "HD", byte for byte
// from the type to the aim point, against bytes made by hand: the
// remote machine reads them at these places whatever build sent them.
TEST_F(Vehicles, TheStatePacketsLayTheirBytesWhereTheWireHasThem)
{
    std::vector<Entity_Class *> units = Units();
    struct Case {
        int unit;
        uint16_t type;
        bool aims;
    };
    const Case cases[] = {{DROVER, PACKET_JEEP_STATE, false}, {SKIMMER, PACKET_VEHICLE_STATE, true},
                          {KESTREL, PACKET_VEHICLE_STATE, true}};
    for (const Case &c : cases) {
        Entity_Class *unit = units.at(static_cast<size_t>(c.unit));
        SCOPED_TRACE(unit->Name);
        const Vector_3D_Class place(250.5, 13.25, 199.75), drift(0.5, -0.25, 1.125), aim(-3.0, 7.5, 1024.0);
        Matrix_3D_Class pose;
        pose.p[0] = place.x, pose.p[1] = place.y, pose.p[2] = place.z;
        *unit->Get_Transform() = pose;
        Matrix_3D_Class movement;
        movement.p[0] = drift.x, movement.p[1] = drift.y, movement.p[2] = drift.z;
        unit->Set_Movement(movement);
        *unit->GetLeadingVector() = aim;
        unit->SetSmoking(2);

        packet p;
        memset(p.data, 0, sizeof p.data);
        unit->CreateDataPacket(&p, 4.0, false, nullptr, 0.0f);
        ASSERT_GE(p.length, c.aims ? int(VEHICLE_STATE_END) : int(VEHICLE_AIM_POINT));

        Wire_Bytes want;
        want.U16(2, c.type);
        want.Frame(VEHICLE_TRANSFORM, place);
        want.Frame(VEHICLE_MOVEMENT, drift);
        want.F32(VEHICLE_FRAME_RATE, 0.0f);   // no animated part
        want.U32(VEHICLE_TARGET, 0);          // its weapon has no target
        want.U32(VEHICLE_ACTIVE_WEAPON, static_cast<uint32_t>(unit->GetActiveWeapon()));
        if (c.aims) {
            want.F64(VEHICLE_AIM_POINT, aim.x);
            want.F64(VEHICLE_AIM_POINT + 8, aim.y);
            want.F64(VEHICLE_AIM_POINT + 16, aim.z);
        }
        const int end = c.aims ? VEHICLE_STATE_END : VEHICLE_AIM_POINT;
        EXPECT_EQ(std::vector<uint8_t>(p.data + 2, p.data + 4), std::vector<uint8_t>(want.b.begin() + 2, want.b.begin() + 4));
        EXPECT_EQ(std::vector<uint8_t>(p.data + VEHICLE_TRANSFORM, p.data + end),
                  std::vector<uint8_t>(want.b.begin() + VEHICLE_TRANSFORM, want.b.begin() + end));
        // The smoke level's two bits in the flag word; the entity layer
        // owns the others.
        EXPECT_EQ(p.data[DATA_FLAGS] & DATA_FLAG_SMOKE, 2 * 2 & DATA_FLAG_SMOKE);
        unit->SetSmoking(0);
    }
}

}  // namespace vehicle_test

namespace vehicle_test {

// A jeep sent along a route drives to a goal ahead of it, then turns round
// standing and drives to one behind it: the heading error turns it toward
// the route (it turned away, spun round and stood facing backwards).
TEST_F(Vehicles, AJeepDrivesItsRouteAheadAndTurnsRoundForOneBehind)
{
    CJeep_Class *jeep = Jeep_At(Units(), DROVER);
    ASSERT_NE(jeep, nullptr);
    const Vector_3D_Class start = jeep->Get_Transform()->Position();
    for (double dz : {-40.0, 40.0}) {   // the jeep faces -z
        SCOPED_TRACE(dz);
        const Vector_3D_Class goal = start + Vector_3D_Class(0, 0, dz);
        order_param_union to{};
        to.frame.m[0][0] = goal.x;
        to.frame.m[0][1] = goal.y;
        to.frame.m[0][2] = goal.z;
        COrder move(ORDER_MOVETO, ORDER_FLAG_POINT, &to, nullptr, nullptr);
        move.status = ORDER_STATUS_NEW;
        jeep->ExecuteOrder(&move, *Terrain, 0.05);
        ASSERT_NE(jeep->GetBrain()->path, nullptr);
        Jeep_Follow_Route(jeep->GetBrain()->path, goal);
        for (int i = 0; i < 400 && move.status != ORDER_STATUS_DONE; ++i) {
            jeep->ExecuteOrder(&move, *Terrain, 0.05);
            Run(1);
        }
        EXPECT_EQ(move.status, ORDER_STATUS_DONE);
        const Vector_3D_Class at = jeep->Get_Transform()->Position();
        EXPECT_LT(std::hypot(at.x - goal.x, at.z - goal.z), 4.0);
        EXPECT_LT(std::fabs(at.x - start.x), 1.0) << "straight along its route";
    }
}

}  // namespace vehicle_test

// --- The catalogue turret aiming and firing ----------------------------------

namespace vehicle_test {

namespace {

// Where the AI aims at a unit: the height of its middle, over its place.
Vector_3D_Class Aim_Point(Entity_Class &target)
{
    const Matrix_3D_Class &t = *target.Get_Transform();
    const SPHERE s = target.Get_bSphere();
    Vector_3D_Class aim = t.Position();
    aim.y = (t.Position() + t.Rotate_Vector(Vector_3D_Class(s.x, s.y, s.z))).y;
    return aim;
}

// How far (radians) the turret's gun points off the line to `target`,
// measured as the turret measures its own corrections.
double Gun_Off_Target(CTurret &turret, Entity_Class &target)
{
    CWeapon *gun = turret.GetWeapon(0);
    if (!gun)
        return 10.0;
    Matrix_3D_Class F = gun->GetAlignedFiringMatrix();
    Vector_3D_Class d = Aim_Point(target) - F.Position();
    d.Normalize();
    const Vector_3D_Class v = F.Unrotate_Vector(d);
    return std::acos(std::clamp(-v.z, -1.0, 1.0));
}

// The world of every vehicle, with the light machine gun's definition and
// model at hand as the game has them: its muzzle node is the firing frame
// the turret aims by.
class Armed_Vehicles : public Vehicles {
protected:
    void SetUp() override
    {
        for (const char *name : {"wlmgm", "wlmgm.m", "wlacv", "wlacv.m"})
            dir.write(name, Read_Data_File(std::string("objects/") + name));
        Vehicles::SetUp();
    }
};

}  // namespace

// Places `unit` (turned round with `facing` -1) so that `target` stands
// `range` away, `off` radians right of its nose (-z).
void Place_Off_Nose(Entity_Class &unit, Entity_Class &target, double facing, double off, double range)
{
    Matrix_3D_Class &at = *unit.Get_Transform();
    const double rows[3][3] = {{facing, 0, 0}, {0, 1, 0}, {0, 0, facing}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            at.m[r][k] = rows[r][k];
    const Vector_3D_Class nose = -1.0 * at.Row(2), right = at.Row(0);
    const Vector_3D_Class line = std::cos(off) * nose + std::sin(off) * right;
    const Vector_3D_Class there = target.Get_Transform()->Position();
    at.p[0] = there.x - range * line.x;
    at.p[2] = there.z - range * line.z;
}

// How far (radians) a frame's nose (-z) points off the line to where the
// AI aims at `target`.
double Frame_Off_Target(const Matrix_3D_Class &F, Entity_Class &target)
{
    Vector_3D_Class d = Aim_Point(target) - F.Position();
    d.Normalize();
    const Vector_3D_Class v = F.Unrotate_Vector(d);
    return std::acos(std::clamp(-v.z, -1.0, 1.0));
}

// The redoubt, awake, with a unit 18 m off and 30 degrees from its nose as
// its weapons' target, swings its head and gun onto it, facing either way
// (the field turns it round), then fires on it.
TEST_F(Armed_Vehicles, TheCatalogueTurretTurnsOntoItsTargetAndFires)
{
    std::vector<Entity_Class *> units = Units();
    auto *turret = dynamic_cast<CTurret *>(units[REDOUBT]);
    Entity_Class *target = units[PACER];
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(turret->GetBrain(), nullptr);
    ASSERT_NE(turret->GetYawJoint(), nullptr);
    ASSERT_NE(turret->GetPitchJoint(), nullptr);
    Run(2);
    turret->AutoSleep(false);
    for (double facing : {1.0, -1.0}) {
        SCOPED_TRACE(facing);
        // Turned about its up axis (or not), placed so that the target is
        // 18 m away, 30 degrees right of its nose (-z).
        Matrix_3D_Class &at = *turret->Get_Transform();
        const double rows[3][3] = {{facing, 0, 0}, {0, 1, 0}, {0, 0, facing}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                at.m[r][k] = rows[r][k];
        const Vector_3D_Class nose = -1.0 * at.Row(2), right = at.Row(0);
        const double off = 30.0 * M_PI / 180.0, range = 18.0;
        const Vector_3D_Class line = std::cos(off) * nose + std::sin(off) * right;
        const Vector_3D_Class there = target->Get_Transform()->Position();
        at.p[0] = there.x - range * line.x;
        at.p[2] = there.z - range * line.z;
        turret->GetYawJoint()->Set_Orientation(0.0f);
        turret->GetPitchJoint()->Set_Orientation(0.0f);
        turret->GetBrain()->weapons_target = target;
        turret->GetBrain()->auto_aim = 1;
        Run(300);
        SCOPED_TRACE(testing::Message() << "yaw " << turret->GetYaw() << ", pitch " << turret->GetPitch());
        EXPECT_GT(std::fabs(turret->GetYaw()), 0.3) << "the head swung";
        EXPECT_LT(Gun_Off_Target(*turret, *target), 0.05) << "the gun is on the target";
    }

    // On the order to fire an amount, with the line to the target clear
    // (as the AI finds it), rounds leave the gun.
    turret->GetBrain()->line_clear = 1;
    CWeapon *gun = turret->GetWeapon(0);
    ASSERT_NE(gun, nullptr);
    const int ammo = gun->GetAmmoLeft();
    COrder burst(ORDER_FIREWPN_A, 0, nullptr, nullptr, nullptr);
    burst.status = ORDER_STATUS_NEW;
    burst.params[0].i = 5;
    for (int frame = 0; frame < 100 && burst.status != ORDER_STATUS_DONE; ++frame) {
        turret->ExecuteOrder(&burst, *Terrain, 0.05);
        Run(1);
    }
    EXPECT_EQ(burst.status, ORDER_STATUS_DONE);
    EXPECT_LT(gun->GetAmmoLeft(), ammo) << "rounds left the gun";
}

// The hover tank's turret, with a unit 20 m off either side of its nose as
// its weapons' target, swings onto it and stays there (it spun round and
// round), the tank turned either way.
TEST_F(Armed_Vehicles, TheHoverTanksTurretSettlesOnItsTarget)
{
    std::vector<Entity_Class *> units = Units();
    CHoverTank_Class *tank = Tank_At(units);
    Entity_Class *target = units[PACER];
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->GetTurretJoint(), nullptr);
    ASSERT_NE(tank->GetBrain(), nullptr);
    Run(2);
    tank->AutoSleep(false);
    const struct {
        double facing, off;
    } cases[] = {{1.0, 0.5}, {-1.0, -0.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << ", off " << c.off);
        Place_Off_Nose(*tank, *target, c.facing, c.off, 20.0);
        Vehicle_Body_Rest(*tank->GetVehiclePhysicsModel(), *tank->Get_Transform());
        tank->GetTurretJoint()->Set_Orientation(0.0f);
        tank->GetBrain()->weapons_target = target;
        tank->GetBrain()->auto_aim = 1;
        Run(100);
        // Then it holds: over the last second the head hardly moves.
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < 20; ++frame) {
            Run(1);
            low = std::min(low, tank->GetTurretJoint()->Get_Orientation());
            high = std::max(high, tank->GetTurretJoint()->Get_Orientation());
        }
        SCOPED_TRACE(testing::Message() << "yaw " << low << " .. " << high);
        EXPECT_NEAR(std::fabs(std::remainder(low, 2 * M_PI)), std::fabs(c.off), 0.15) << "swung toward it";
        EXPECT_LT(high - low, 0.05) << "it settled";
        EXPECT_LT(Frame_Off_Target(tank->GetEyePoint(), *target), 0.1) << "the gun is on the target";
    }
}

// A turret whose gun has no muzzle node (no model of its own) aims by the
// gun's place on its joints: it swings onto its target and stops there
// (its eye was a frame left over from before, so it kept turning).
TEST_F(Vehicles, ATurretWhoseGunHasNoMuzzleStillSettlesOnItsTarget)
{
    std::vector<Entity_Class *> units = Units();
    auto *turret = dynamic_cast<CTurret *>(units[REDOUBT]);
    Entity_Class *target = units[PACER];
    ASSERT_NE(turret, nullptr);
    CWeapon *gun = turret->GetWeapon(0);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetPOF(), nullptr) << "the gun's model is not at hand";
    Run(2);
    turret->AutoSleep(false);
    Place_Off_Nose(*turret, *target, 1.0, 0.5, 18.0);
    turret->GetYawJoint()->Set_Orientation(0.0f);
    turret->GetPitchJoint()->Set_Orientation(0.0f);
    turret->GetBrain()->weapons_target = target;
    turret->GetBrain()->auto_aim = 1;
    Run(150);
    const double settled = turret->GetYaw();
    Run(20);
    SCOPED_TRACE(testing::Message() << "yaw " << settled << " -> " << turret->GetYaw());
    EXPECT_GT(std::fabs(settled), 0.3) << "the head swung";
    EXPECT_LT(std::fabs(turret->GetYaw() - settled), 0.02) << "and stopped";
    EXPECT_LT(Frame_Off_Target(turret->GetEyePoint(), *target), 0.05) << "the gun is on the target";
    EXPECT_LT(Frame_Off_Target(gun->GetFiringMatrix(), *target), 0.05) << "and fires along its eye";
}

}  // namespace vehicle_test

// --- The catalogue units' sensors ---------------------------------------------

namespace vehicle_test {

namespace {

// The world of every vehicle with the sides awake: each unit carries the
// sensor control of its rating and its brain perceives through it.
class Awake_Vehicles : public Vehicles {
protected:
    void SetUp() override
    {
        Global_AI_Awake = true;
        Vehicles::SetUp();
    }
    void TearDown() override
    {
        Vehicles::TearDown();
        Global_AI_Awake = false;
    }
};

}  // namespace

// The turret, the mount and the chicken walker of our catalogue each see an
// enemy gear 30 m before them: their brains find it as the nearest enemy.
TEST_F(Awake_Vehicles, TheCatalogueUnitsSensorsDetectAnEnemyInRange)
{
    std::vector<Entity_Class *> units = Units();
    Entity_Class *enemy = units[0];
    ASSERT_NE(dynamic_cast<CGear *>(enemy), nullptr);
    enemy->SetSide(1);
    enemy->AutoSleep(false);
    for (int i : {REDOUBT, PACER, STALKER}) {
        Entity_Class *unit = units[i];
        SCOPED_TRACE(Cases()[i].chassis);
        ASSERT_NE(unit->GetBrain(), nullptr);
        ASSERT_NE(unit->GetSensorControlPanel(), nullptr);
        // The turret sees with rating -1 whatever its definition says.
        EXPECT_EQ(unit->GetSensors() > 0, i != REDOUBT) << "the catalogue's sensor rating";
        unit->AutoSleep(false);
        // The enemy 30 m before the unit's nose (-z).
        const Matrix_3D_Class &m = *unit->Get_Transform();
        const Vector_3D_Class there = m.Position() - 30.0 * m.Row(2);
        Matrix_3D_Class &e = *enemy->Get_Transform();
        e.p[0] = there.x;
        e.p[2] = there.z;
        if (vehicle_new_physics_struct *body = enemy->GetVehiclePhysicsModel())
            body->transform = e;
        bool seen = false;
        for (int frame = 0; frame < 200 && !seen; ++frame) {
            Run(1);
            seen = unit->GetBrain()->nearest_enemy == enemy;
        }
        EXPECT_TRUE(seen) << "the enemy was detected";
    }
}

}  // namespace vehicle_test
