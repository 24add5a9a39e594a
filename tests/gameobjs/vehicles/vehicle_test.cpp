// The vehicles of a world file: each kind built by the object factory from
// the unit definitions our catalogue makes, simulated on flat ground with
// the world's own frame, its state packets, and the network lock of a gear.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/temp_dir.h"
#include "util/processor.h"
#include "util/timers.h"

#ifndef MT7_BUILD_DATA_DIR
#error "the vehicle tests load the data tree the build made"
#endif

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
        {"Space_Object", "heron", Is<SpaceCraft_Class>(), PACKET_VEHICLE_STATE},
        {"Turret_Object", "rhino", Is<CTurret>(), PACKET_TURRET_STATE},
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
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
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
        Reset_Collision_Hooks();
        config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    void Run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            Timer.Update_Timer();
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
        // Every vehicle but the fixed turret is stepped each frame.
        EXPECT_EQ(units[i]->IsMovingUnit(), dynamic_cast<CTurret *>(units[i]) == nullptr);
    }
    // The aircraft without collisions stays off the terrain's collision list.
    Entity_Class *plane = units[7], *ghostPlane = units[8];
    EXPECT_NE(Terrain->FindInCollisionList(plane), nullptr);
    EXPECT_EQ(Terrain->FindInCollisionList(ghostPlane), nullptr);
    EXPECT_EQ(ghostPlane->GetBrain()->ai_control_class, 0);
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
        // Nothing drives them: they stay where they were put.
        EXPECT_LT(std::fabs(m.p[0] - start[i].x) + std::fabs(m.p[2] - start[i].z), 0.01);
        EXPECT_NEAR(m.m[1][1], 1.0, 1e-6) << "upright";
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

}  // namespace vehicle_test
