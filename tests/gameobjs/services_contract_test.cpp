// Until their subsystems are built, the services that the mission runtime,
// the terrain and the units call must leave a mission as it is: a world of
// units and weapons run through every service of a frame for many frames
// comes out unchanged, no control reads as pressed, no packet goes out, no
// effect starts and nothing is logged; a juke box without a sound list
// knows no sound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_camera.h"

namespace services_contract_test {

namespace {

constexpr int FRAMES = 600;
constexpr double DT = 1.0 / 60;

// A unit with a turret part and a weapon, as a mission would hold it.
struct Unit {
    explicit Unit(double x)
    {
        Body = new Entity_Class(const_cast<char *>("unit"), false);
        Body->Transform.p[0] = x;
        Body->Transform.p[2] = -2 * x;
        Turret = new Hierarchy_Object_Class(Body, "turret");
        Turret->Transform.p[1] = 2;
        Body->Set_Child(Turret);
        char name[] = "gun";
        Gun = new CLaserCanon(name, Body, nullptr, false);
        Gun->ammo = Gun->maxAmmo = 20;
        Body->SetLifePoints(100);
    }
    ~Unit()
    {
        Gun->Release();
        Body->Release();
    }
    Entity_Class *Body;
    Hierarchy_Object_Class *Turret;
    CWeapon *Gun;
    CBrainContext Brain;
};

bool Same(const Matrix_3D_Class &a, const Matrix_3D_Class &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

class InertServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createGameControls();
        Global_AI_Manager = new CBrain_Manager_Class;
        JukeBox = new EarJukeBox("JukeBox", "sounds.lst", nullptr, 16, 24, 80, 100, 100, 100, 3, true);
        Global_Network = new Network_Class(nullptr, nullptr, nullptr);
        Global_Console = new CConsole_Class(640, 480, nullptr);
        char name[] = "particles";
        psMT7_ParticleSystem.psInit(name, 64, 256, 16);
        for (int i = 0; i < 3; ++i)
            Units.push_back(new Unit(10.0 * (i + 1)));
    }
    void TearDown() override
    {
        for (Unit *u : Units)
            delete u;
        psMT7_ParticleSystem.psKill();
        delete Global_Console;
        Global_Console = nullptr;
        Global_Network->Release();
        Global_Network = nullptr;
        delete JukeBox;
        JukeBox = nullptr;
        delete Global_AI_Manager;
        Global_AI_Manager = nullptr;
        destroyGameControls();
        Buffer->Release();
    }

    // Every service of one game frame, in the frame's order.
    void Frame()
    {
        gInputSystem->update();
        Global_Network->Update(Ground, DT);
        Global_AI_Manager->Simulate(Ground, DT);
        for (Unit *u : Units) {
            u->Brain.Simulate(u->Body->Transform, DT);
            u->Gun->Trigger(Control_Pressed(gamectrlWeaponFire));
            u->Brain.PostSimulate(u->Body->Transform, DT);
        }
        SimulateWeather(DT);
        psMT7_ParticleSystem.psUpdate(static_cast<float>(DT));
        Global_Console->Simulate(DT);
        Camera.Begin_Scene();
        psMT7_ParticleSystem.psRender(Camera, static_cast<float>(DT));
        Global_Console->Submit_Geometry(&Camera);
        CheckAndRenderScreenColorOverlay();
        JukeBox->Simulate(Units[0]->Body->Transform);
    }

    CTerrain Ground;
    Graphic_Buffer_Class *Buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera Camera{Buffer};
    std::vector<Unit *> Units;
};

TEST_F(InertServicesTest, WorldIsUnchangedAfterManyFrames)
{
    Log_Capture log;
    std::vector<Matrix_3D_Class> before;
    for (Unit *u : Units) {
        before.push_back(u->Body->Transform);
        before.push_back(u->Turret->Transform);
    }
    for (int i = 0; i < FRAMES; ++i)
        Frame();
    for (size_t i = 0; i < Units.size(); ++i) {
        EXPECT_TRUE(Same(Units[i]->Body->Transform, before[2 * i])) << "unit " << i;
        EXPECT_TRUE(Same(Units[i]->Turret->Transform, before[2 * i + 1])) << "unit " << i;
        EXPECT_EQ(Units[i]->Body->GetLifePoints(), 100);
        EXPECT_EQ(Units[i]->Gun->ammo, 20);
        EXPECT_FALSE(Units[i]->Gun->IsTriggered());
        EXPECT_EQ(Units[i]->Brain.weapons_target, nullptr);
        EXPECT_EQ(Units[i]->Brain.path, nullptr);
    }
    EXPECT_TRUE(Camera.Polygons.empty());   // nothing drawn by the services
    EXPECT_EQ(Global_Network->packetCount, 0);
    EXPECT_EQ(psMT7_ParticleSystem.liveParticles, 0);
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(InertServicesTest, ServicesAnswerTheirNoneValues)
{
    // Controls: 87 bindings, each idle.
    ASSERT_EQ(gInputSystem->getBindingCount(), GAME_BINDING_COUNT);
    for (CInputBinding *b : {gamectrlForward, gamectrlWeaponFire, gamectrlSave, gamectrlUserTaunt8, gameTacticalMap})
        EXPECT_FALSE(Control_Pressed(b)) << b->getName();
    EXPECT_EQ(gInputSystem->findBinding("forward"), gamectrlForward);   // any case
    EXPECT_EQ(gInputSystem->getAltKey(), gamectrlAlt);

    // Particles: nothing starts.
    char effect[] = "MEDIUM EXPLOSION";
    EXPECT_EQ(
        psCreateParticleEffect(effect, Vector_3D_Class(0, 0, 0), 1, nullptr, Identity_Matrix, 1, psPARTICLE_WHITE), 0);
    EXPECT_EQ(psMT7_ParticleSystem.psSimulateEmitters(2, 1.0f), 0);
    EXPECT_EQ(psMT7_ParticleSystem.psChangeParticleIdentifier(2, 3), 0);
    EXPECT_FALSE(psMT7_ParticleSystem.IsReady());

    // Sound: without a sound list no sound is known.
    EXPECT_EQ(JukeBox->ReserveSound("EXPLODE1", false), nullptr);
    EXPECT_EQ(JukeBox->GetSoundLevel(), 3);

    // Network: not the host, no message texts.
    EXPECT_FALSE(Global_Network->AmIHost());
    EXPECT_EQ(Global_Network->GetNetworkMessage(11), nullptr);

    // AI and squads: a side's brain is made on demand; no anchor; a squad
    // forms round its leader.
    EXPECT_EQ(Global_AI_Manager->Find_Brain(1), nullptr);
    CBrain_Class *made = Global_AI_Manager->New_Brain(1);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(Global_AI_Manager->Find_Brain(1), made);
    EXPECT_EQ(Global_AI_Manager->PickWeapon(Units[0]->Body), -1);
    walkable_graph_node_struct *anchor = reinterpret_cast<walkable_graph_node_struct *>(1);
    walkable_graph_struct *graph = reinterpret_cast<walkable_graph_struct *>(1);
    Vector_3D_Class where(5, 0, 5);
    ASSERT_NE(PathFinder, nullptr) << "the brain manager makes the planner";
    PathFinder->FindBestAnchor(where, &anchor, &graph);
    EXPECT_EQ(anchor, nullptr);
    EXPECT_EQ(graph, nullptr);
    EXPECT_FLOAT_EQ(AStar_Pathfinder::GetResolution(), 4.0f);
    Squad_Manager_Class squads;
    Squad_Class *squad = squads.Form_Squad(Units[0]->Body);
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetLeader(), Units[0]->Body);

    // Weapons: AddAmmo caps at the maximum; a damaged weapon has no round.
    Units[0]->Gun->AddAmmo(50);
    EXPECT_EQ(Units[0]->Gun->ammo, 20);
    Units[0]->Gun->damaged = 1;
    EXPECT_FALSE(Units[0]->Gun->IsRoundAvailable(1.0));
}

TEST(ScriptProject, ScriptsAreListedOncePerNameInCapitals)
{
    Base_Project_Class project("mission");
    Script_Class *a = new Script_Class("guard");
    Script_Class *b = new Script_Class("GUARD");
    project.Add_Master_Reference(a);
    project.Add_Master_Reference(b);
    ASSERT_EQ(project.scripts.size(), 1u);
    EXPECT_EQ(a->Get_Ref_Count(), 2);
    a->Release();
    b->Release();
}

TEST(Projectiles, ProjectileNeverHitsItsOwnShooter)
{
    Entity_Class *shooter = new Entity_Class(const_cast<char *>("shooter"), false);
    Entity_Class *other = new Entity_Class(const_cast<char *>("other"), false);
    char name[] = "slug";
    CBullet *bullet = new CBullet(name, shooter);
    double t = 0;
    EXPECT_FALSE(bullet->CollisionAllowed(shooter, t, false));
    EXPECT_TRUE(bullet->CollisionAllowed(other, t, false));
    Vector_3D_Class at(1, 2, 3);
    CExplosion *blast = new CExplosion(name, shooter, nullptr, at, 5, 0);
    EXPECT_TRUE(blast->CollisionAllowed(shooter, t, false));
    blast->Release();
    bullet->Release();
    other->Release();
    shooter->Release();
}

}   // namespace

}  // namespace services_contract_test
