// A test vehicle living whole frames on a terrain made in memory, as the
// world runs them: its simulate pass (sleep check, then its physics step),
// the terrain's collision pass, its post pass. Frame times come through the
// timer's clock seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "gameobjs/entity/building.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/frame_counter.h"
#include "render/graphbuf.h"
#include "render/views.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"
#include "tests/support/recording_camera.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"
#include "util/processor.h"
#include "util/sim_random.h"
#include "util/timers.h"

namespace {

constexpr double GROUND = 10.0;   // the default map's height
constexpr double PI = 3.14159265358979;

// A ten-tonne vehicle with a 2-metre box for a body.
class Test_Mover : public Moving_Entity_Class {
public:
    Test_Mover() : Moving_Entity_Class(false)
    {
        Physics_Core.mass = 10.0;
        Physics_Core.inertia = Vector_3D_Class(10.0, 10.0, 10.0);
        Physics_Core.lockPitch = Physics_Core.lockRoll = true;
        maxSpeed = 10.0f;
        steering = 1.0f;
        forwardAcceleration = 5.0;
        turnAcceleration = 2.0;
        mechanicalDrag = 1.0;
        sideslipDrag = 5.0;
        yawDamping = 1.0;
        traction = 1.0;
        FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("mover", 1.0f, material);
        Attach_Geometry(mesh, 1);
        mesh->Release();
        material->Release();
        Set_bSphere(0, 0, 0, 1.8f);
    }
    // The vehicle's frame: the unit's bookkeeping, then its physics step
    // unless it sleeps.
    void Simulate(double dt) override
    {
        Entity_Class::Simulate(dt);
        if (!IsSleeping())
            MainPhysicsLoop(dt);
    }
    // The physics step has already moved the body: only a lock still acts.
    void PostSimulate(double dt) override
    {
        Movement = Matrix_3D_Class();
        Entity_Class::PostSimulate(dt);
        ResetWorldSphere();
    }
    void Place(double x, double y, double z, double yaw = 0.0)
    {
        Transform = Matrix_3D_Class(yaw, 0.0, 0.0, Vector_3D_Class(x, y, z));
        Physics_Core.transform = Transform;
        Physics_Core.inverseTransform = Transform.Inverse();
        SetCollisionTestPoints();
        ResetWorldSphere();
    }
    // Its limit: on ground it could drive up, the wheels hold it.
    void CalculateGroundContactForces(Vector_3D_Class &force) override
    {
        Moving_Entity_Class::CalculateGroundContactForces(force);
        double ny = groundPlane.Normal.y;
        double slope = ny > 1e-5 ? std::sqrt(std::max(0.0, 1.0 - ny * ny)) / ny : 1e30;
        if (holds && IsSlopeClimbable(forwardAcceleration, Physics_Core.mass, traction, slope, 1.0))
            force.x = force.z = 0.0;
    }
    bool holds = true;
    Vector_3D_Class Position() const { return Transform.Position(); }
    vehicle_new_physics_struct &Core() { return Physics_Core; }
    bool Hit() const { return collisionFlag != 0; }
};

// A fixed box of the tests (a rock, a wall).
class Obstacle : public Hierarchy_Object_Class {
public:
    Obstacle(float half, double x, double y, double z) : Hierarchy_Object_Class(nullptr, "rock")
    {
        FACE_MATERIAL *material = model_fixture::Make_Material("stone", 0.4f, 0.4f, 0.4f);
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("rock", half, material);
        Attach_Geometry(mesh, 1);
        mesh->Release();
        material->Release();
        Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z)));
        Set_bSphere(0, 0, 0, half * std::sqrt(3.0f));
        ResetWorldSphere();
    }
};

// A millisecond clock that moves on unevenly at every reading.
DWORD Clock_Now;
int Clock_Reads;
DWORD Uneven_Clock()
{
    static const DWORD steps[] = {16, 33, 7, 50, 21, 250, 12};
    Clock_Now += steps[Clock_Reads++ % 7];
    return Clock_Now;
}

class Mover_Scenario : public testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        SetWaterLevel(-100);
        saved = Terrain;
        Terrain = &terrain;
        terrain.DefaultMap(false);
        Install_Entity_Collision_Hooks();
        ResetCollisionTable();
        Clock_Now = 1000;
        Clock_Reads = 0;
        Timers_Set_Clock(Uneven_Clock);
        Timer.Set_Time_Mode();
        Timer.Reset();
    }
    void TearDown() override
    {
        View_Class::Set_Camera(nullptr);
        Global_User_Entity = nullptr;
        Clear();
        Reset_Collision_Hooks();
        Terrain = saved;
        SortingHeap.Flush();
        Timers_Set_Clock(nullptr);
        Timer.Set_Time_Mode();
        Timer.Reset();
        GlobalTimeStep = 0;
    }

    // Every object leaves the terrain and the test.
    void Clear()
    {
        for (Hierarchy_Object_Class *o : objects) {
            // The removal hands back the terrain's reference.
            if (terrain.RemoveFromCollisionList(o))
                o->Release();
            o->Release();
        }
        objects.clear();
    }
    Test_Mover *Mover(double x, double y, double z, double yaw = 0.0)
    {
        Test_Mover *m = new Test_Mover();
        m->Place(x, y, z, yaw);
        Register(m, true);
        return m;
    }
    Obstacle *Rock(float half, double x, double y, double z)
    {
        Obstacle *o = new Obstacle(half, x, y, z);
        Register(o, false);
        return o;
    }
    void Register(Hierarchy_Object_Class *o, bool moving)
    {
        objects.push_back(o);
        o->Add_Ref();
        terrain.AddToCollisionList(o, moving, true, true);
    }
    // One frame of every mover, as the world runs it.
    void Frame()
    {
        Timer.Update_Timer();
        double dt = Timer.Time_Step();
        GlobalTimeStep = dt;
        for (Hierarchy_Object_Class *o : objects)
            o->Simulate(dt);
        ++FrameCounter;
        terrain.CollisionSolver(dt);
        for (Hierarchy_Object_Class *o : objects)
            o->PostSimulate(dt);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Clusters from (first, first) to (last, last) become a plane rising
    // along x at `degrees` from x = 32 * first, GROUND there.
    void Slope(int first, int last, double degrees)
    {
        const double rise = std::tan(degrees * PI / 180.0);
        const double x0 = 32.0 * first;
        for (int row = first; row <= last; ++row)
            for (int column = first; column <= last; ++column) {
                auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[row * ZONE_CLUSTER_SIDE + column]);
                for (int r = 0; r < c.rowCount; ++r)
                    for (int k = 0; k < c.columnCount; ++k) {
                        double h = GROUND + rise * (c.xMin + k * c.increment - x0);
                        c.heights[r * c.columnCount + k] = static_cast<uint16_t>(std::lround(h * 100));
                    }
            }
        terrain.ComputeBBox();
    }
    double Floor(const Vector_3D_Class &p)
    {
        Plane_Class plane;
        return terrain.FindFloor_Ex(p.x, p.y + 50, p.z, plane);
    }

    CTerrain terrain;
    CTerrain *saved = nullptr;
    std::vector<Hierarchy_Object_Class *> objects;
};

// Past its limit the pull of the slope wins and the mover slides down to
// the flat ground; on a gentler slope it stands where it was put.
TEST_F(Mover_Scenario, SlidesDownASteepSlopeAndHoldsOnAGentleOne)
{
    Slope(2, 4, 30.0);
    Slope(8, 10, 8.0);
    Test_Mover *steep = Mover(112, 40, 112);
    Test_Mover *gentle = Mover(304, 30, 304);
    Frames(40);   // both land
    Vector_3D_Class held = gentle->Position();
    EXPECT_NEAR(held.y, Floor(held), 0.25);
    Frames(120);
    Vector_3D_Class slid = steep->Position();
    EXPECT_LT(slid.x, 64.0);   // off the foot of the slope
    EXPECT_NEAR(slid.y, GROUND, 0.25);
    EXPECT_NEAR(slid.z, 112.0, 1e-9);
    EXPECT_NEAR(gentle->Position().x, held.x, 1e-6);
    EXPECT_NEAR(gentle->Position().y, held.y, 1e-6);
    EXPECT_TRUE(gentle->Get_GroundContact());
}

// Driving at a rock at full throttle, the mover is stopped dead at its face
// and pushed back; its driver then lets go of the throttle and it stays
// outside the rock.
TEST_F(Mover_Scenario, RamsAFixedObstacleAndStopsAtIt)
{
    Rock(2.0f, 100, GROUND + 1, 80);   // its face at z = 82
    Test_Mover *m = Mover(100, GROUND, 100);
    // Bodies meet near the player's unit: this mover is the player's.
    Global_User_Entity = m;
    int frame = 0;
    double before = 0;
    for (; frame < 200 && !m->Hit(); ++frame) {
        before = m->Core().velocity.z;
        m->Compute_Movement(0, 1);
        Frame();
    }
    ASSERT_TRUE(m->Hit()) << "never reached the rock";
    EXPECT_LT(before, -5.0);   // it came in fast
    m->Compute_Movement(0, 0);
    Frame();
    EXPECT_GT(m->Core().velocity.z, -0.5);   // and was stopped at once
    // Pushed back out, it drifts off the rock and never enters it.
    for (int i = 0; i < 60; ++i) {
        Frame();
        EXPECT_GT(m->Position().z, 82.0 - 0.3);
        EXPECT_GE(m->Core().velocity.z, 0.0);
    }
    EXPECT_NEAR(m->Position().x, 100.0, 0.1);
    Global_User_Entity = nullptr;
}

// Out of the camera's view and more than 300 metres from the player a
// mover falls asleep (it stops where it is, even in the air); within 300
// metres, or in view, it stays awake; the player coming near wakes it.
TEST_F(Mover_Scenario, SleepsWhenFarAndUnseen)
{
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera *camera = new Recording_Camera(buffer);
    Matrix_3D_Class eye(0, 0, 0, Vector_3D_Class(1000, 20, 1000));   // looking along -z
    camera->Set_Transform(eye);
    View_Class::Set_Camera(camera);
    camera->Release();
    Entity_Class *player = new Entity_Class(true);
    player->Transform = eye;
    Global_User_Entity = player;

    Test_Mover *far = Mover(1000, GROUND, 1300.5);   // behind the camera
    Test_Mover *near = Mover(1000, GROUND, 1300);    // behind, 300 m
    Test_Mover *seen = Mover(1000, GROUND, 500);     // ahead, 500 m
    Frames(100);
    EXPECT_TRUE(far->IsSleeping());
    Vector_3D_Class asleep = far->Position();
    for (int i = 0; i < 20; ++i) {
        far->Compute_Movement(0, 1);   // no physics runs while it sleeps
        Frame();
    }
    EXPECT_EQ(far->Position().z, asleep.z);
    EXPECT_FALSE(near->IsSleeping());
    EXPECT_FALSE(seen->IsSleeping());

    player->Transform.p[2] = 1250;
    Frames(60);
    EXPECT_FALSE(far->IsSleeping());
    Global_User_Entity = nullptr;
    player->Release();
    buffer->Release();
}

// A teleported mover starts from rest where it was sent; a locked one
// stays put, in the air too, until it is unlocked.
TEST_F(Mover_Scenario, TeleportsAndHoldsAPositionLock)
{
    Test_Mover *m = Mover(100, GROUND, 100);
    for (int i = 0; i < 30; ++i) {
        m->Compute_Movement(0, 1);
        Frame();
    }
    EXPECT_GT(m->Core().velocity.Mag(), 1.0);
    Vector_3D_Class there(600, 30, 600);
    m->Teleport(there);
    m->Compute_Movement(0, 0);
    EXPECT_EQ(m->Core().velocity.Mag(), 0.0);
    Frames(80);
    EXPECT_NEAR(m->Position().x, 600.0, 0.5);
    EXPECT_NEAR(m->Position().y, GROUND, 0.25);

    Vector_3D_Class perch(610, 25, 600);
    m->LockPosition(perch);
    Frames(40);
    EXPECT_EQ(m->Position().x, 610.0);
    EXPECT_EQ(m->Position().y, 25.0);
    m->UnLockPosition();
    Frames(80);
    EXPECT_NEAR(m->Position().y, GROUND, 0.25);
}

// Through the clock seam the same uneven frame times give the same state
// after the same frames: a mover landing on a slope, sliding, turning and
// driving into a rock.
TEST_F(Mover_Scenario, SameFrameTimesGiveTheSameState)
{
    auto run = [this] {
        Clock_Now = 1000;
        Clock_Reads = 0;
        srand(1);   // damage draws its effects
        Effect_Random_Seed(1);
        Timers_Set_Clock(Uneven_Clock);
        Timer.Reset();
        terrain.DefaultMap(false);
        ResetCollisionTable();
        Slope(2, 4, 25.0);
        Rock(2.0f, 100, GROUND + 2, 60);
        Test_Mover *m = Mover(100, 35, 100);
        Global_User_Entity = m;
        for (int i = 0; i < 150; ++i) {
            m->Compute_Movement(i < 60 ? 0.3f : -0.2f, 1);
            Frame();
        }
        vehicle_new_physics_struct state = m->Core();
        Global_User_Entity = nullptr;
        Clear();
        return state;
    };
    vehicle_new_physics_struct a = run();
    vehicle_new_physics_struct b = run();
    EXPECT_EQ(std::memcmp(&a.transform, &b.transform, sizeof a.transform), 0);
    EXPECT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0);
    EXPECT_GT((a.transform.Position() - Vector_3D_Class(100, 35, 100)).Mag(), 5.0);
}

} // namespace

namespace {

// The shipped demo world: its terrain from the data tree, its three units.
class Demo_World : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0) << MT7_BUILD_DATA_DIR;
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        config = new CConfiguration("mt7.cfg");
        ASSERT_TRUE(config->Load());
        Global_Config = config;
        config->SetWorldFileName("demo.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("demo.wld", &drivers, nullptr);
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
        Global_Config = nullptr;
        Reset_Collision_Hooks();
        // The world's folders stay the file base path and its rounding mode
        // the processor's; later tests start from the defaults.
        Set_Path("");
        InitFPU();
        // A set-up that stopped before the configuration leaves none.
        if (config)
            config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

// Movers dropped from 20 metres above the demo's units land on the
// terrain under them and come to rest there.
TEST_F(Demo_World, MoversDroppedOnItsTerrainComeToRest)
{
    std::vector<Vector_3D_Class> units;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (!dynamic_cast<Building_Class *>(*o) && !dynamic_cast<CFence *>(*o))   // the scenery stays out
            units.push_back((*o)->Get_Transform()->Position());
    std::vector<Test_Mover *> movers;
    for (const Vector_3D_Class &p : units) {
        Plane_Class plane;
        Test_Mover *m = new Test_Mover();
        m->Place(p.x + 4, Terrain->FindFloor_Ex(p.x + 4, p.y + 100, p.z, plane) + 20, p.z);
        m->SetMobil(true);
        m->Render_Flags |= OBJ_COLLISION_BIT;
        world->RegisterObject(m, nullptr);
        world->PutObjectIntoWorld(m);
        movers.push_back(m);
    }
    ASSERT_EQ(movers.size(), 3u);
    // Fixed steps taken at once, not paced to the clock as the game's frames.
    for (int frame = 0; frame < 200; ++frame) {
        Timer.Update_Timer_Uncapped();
        ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    for (Test_Mover *m : movers) {
        Vector_3D_Class p = m->Position();
        Plane_Class plane;
        double floor = Terrain->FindFloor_Ex(p.x, p.y + 100, p.z, plane);
        EXPECT_NEAR(p.y, floor, 0.3) << "at " << p.x << ", " << p.z;
        EXPECT_TRUE(m->Get_GroundContact());
        Vector_3D_Class v = m->Core().velocity;
        EXPECT_LT(std::hypot(v.x, v.z), 0.05);
        m->Release();
    }
}

} // namespace
