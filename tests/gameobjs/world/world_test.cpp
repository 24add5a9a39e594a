#include "gameobjs/world/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "aisystem/script/script.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/special_keys.h"
#include "host/data_transfer.h"
#include "render/camera.h"
#include "render/object.h"
#include "terrain/terrain.h"
#include "util/timers.h"

namespace {

const double STEP = 0.1;

// A scene object that counts its passes and can die on a given frame.
class Counting_Object : public Object_Class {
public:
    Counting_Object() : Object_Class("counter", 0) {}
    void Simulate(double) override
    {
        ++Simulated;
        if (Simulated == DieAt)
            InstantDeath();
    }
    void PostSimulate(double) override { ++PostSimulated; }
    void Submit_Geometry(Matrix_3D_Class &, Camera_Class &) override { ++Drawn; }
    int Simulated = 0, PostSimulated = 0, Drawn = 0, DieAt = -1;
};

class Counting_Map : public CTacticalMap {
public:
    Counting_Map() : CTacticalMap(nullptr, nullptr, nullptr, "tactmap.txt", 640, 480, nullptr) {}
    bool GameLoop() override
    {
        ++Frames;
        return true;
    }
    int Frames = 0;
};

bool Quit_Waiting()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

void Drain_Quit()
{
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) {
    }
}

// A world without a window: a bare camera (it draws nothing) and a fixed
// time step of 0.1 s, so that frames, fades and the countdown are counted,
// not waited for.
class World_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        Timer.Set_Time_Mode(STEP);
        Timer.Reset();
        config = new CConfiguration;
        memset(block.get(), 0, sizeof(DataTransfer));
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, block.get());
        World = world;
        Global_Camera = &camera;
        camera.Add_Ref();
    }
    void TearDown() override
    {
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        Global_Camera = nullptr;
        config->Release();
        Timer.Set_Time_Mode();
        Drain_Quit();
        SDL_Quit();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Timer.Update_Timer_Uncapped();
            ASSERT_EQ(world->Game_Main_Loop(), 1);
        }
    }
    Counting_Object *Add_Object()
    {
        Counting_Object *o = new Counting_Object;
        world->RegisterObject(o);
        o->Release();   // the lists hold it
        return o;
    }

    std::unique_ptr<DataTransfer> block = std::make_unique<DataTransfer>();
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    Camera_Class camera;
};

TEST_F(World_Test, ListsExistWhileTheWorldDoes)
{
    EXPECT_NE(Global_Entity_List, nullptr);
    EXPECT_NE(Global_Dynamic_List, nullptr);
    EXPECT_EQ(Global_Config, config);
    EXPECT_EQ(Global_Stats, &block->shellData.stats);
    EXPECT_EQ(world->LookupText(128), nullptr);
    EXPECT_EQ(world->LookupIDText(-1), nullptr);
    world->SetText(3, "hello");
    EXPECT_STREQ(world->LookupText(3), "hello");
    // A text set again from itself stays (it was freed before it was copied).
    world->SetText(3, world->LookupText(3));
    EXPECT_STREQ(world->LookupText(3), "hello");
    world->SetIDText(4, "Alpha");
    world->SetIDText(4, world->LookupIDText(4));
    EXPECT_STREQ(world->LookupIDText(4), "Alpha");
    ai_team_config_struct team{9, 1, true};
    world->SetTeamConfiguration(&team);   // team 9 is outside the nine slots
    team.team = 2;
    world->SetTeamConfiguration(&team);
    EXPECT_EQ(world->GetTeamConfiguration(2).mode, 1u);
}

// A player's unit with one weapon in hand, whose reticle aims 100 m ahead.
class Armed_Player : public Entity_Class {
public:
    Armed_Player() : Entity_Class(true)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        char name[] = "gun";
        CWeapon *w = new CWeapon(name);
        w->reticleType = RETICLE_STANDARD;
        w->maxRange = 100;
        weaponRack[weaponAmount++] = w;
        activeWeapon = 1;
    }
    ~Armed_Player() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
};

// The world keeps the ring of 32 points the laser designator marks. The
// player holds "Laser Targeting": the point he aims at joins it; he presses
// "Fire Artillery Strike": the strike's checkpoint "ALPHA" stands on that
// very point, on his compass. A game frame then empties the ring, so a
// second press calls nothing more down.
TEST_F(World_Test, TheArtilleryStrikeLandsWhereTheDesignatorPoints)
{
    World_Array_List *ring = Global_LaserTargetList;
    ASSERT_NE(ring, nullptr) << "the world makes the list";
    EXPECT_EQ(ring->capacity, 32);
    EXPECT_EQ(ring->count, 0);

    Armed_Player *player = new Armed_Player;
    CFireControl *panel = new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr);
    player->FitFireControl(panel);
    world->RegisterUserObject(player);
    player->Release();   // the lists hold it
    player->Get_Transform()->p[0] = 30;
    player->Get_Transform()->p[2] = 7;
    FIRECONTROL bits = 0x2F7F;
    CReticleManager *designator = new CReticleManager(player, nullptr, 640, 480, nullptr, true, &bits);
    CInputBinding laser("Laser Targeting"), strike("Fire Artillery Strike");
    gamectrlLaserTarget = &laser;
    gamectrlFireArtilleryStrike = &strike;

    laser.setValue(1);
    Matrix_3D_Class aim = *player->Get_Transform();
    designator->UpdateControl();
    designator->Simulate(aim, 0.05);
    designator->PostSimulate(aim, 0.05);
    laser.setValue(0);
    ASSERT_EQ(ring->count, 1) << "the aimed point is marked";
    const Vector_3D_Class marked = designator->GetDesignatorBeam()->Get_Transform()->Position();
    EXPECT_GT(std::fabs(marked.z - 7), 1.0) << "ahead of the player, not at his feet";

    strike.setValue(1);
    panel->UpdateControl();
    const compass_checkpoint_struct *alpha = panel->GetCompass()->GetCheckPoint(16);
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->used);
    EXPECT_STREQ(alpha->name, "ALPHA");
    EXPECT_NEAR(alpha->position.x, marked.x, 1e-6);
    EXPECT_NEAR(alpha->position.y, marked.y, 1e-6);
    EXPECT_NEAR(alpha->position.z, marked.z, 1e-6);
    EXPECT_EQ(ring->count, 0) << "the strike took the point";

    // A point marked and left: the next game frame empties the ring.
    designator->PostSimulate(aim, 0.05);
    Frames(1);
    EXPECT_EQ(ring->count, 0);
    EXPECT_EQ(ring->start, ring->end);

    gamectrlLaserTarget = nullptr;
    gamectrlFireArtilleryStrike = nullptr;
    designator->Release();
    world->Destroy_Scene();
    delete world;
    EXPECT_EQ(Global_LaserTargetList, nullptr) << "freed with the world";
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    world = new CWorld("world1.wld", &drivers, block.get());
}

// A player's unit that jams and designates in the frame's simulate pass, as
// its ECM and designator do, and notes what its controls find in the lists.
class Jamming_Player : public Entity_Class {
public:
    Jamming_Player() : Entity_Class(true) {}
    void Simulate(double) override
    {
        static_cast<const double **>(Global_ECM_List->storage)[Global_ECM_List->end++] = emitter;
        ++Global_ECM_List->count;
        double *point = static_cast<double(*)[3]>(Global_LaserTargetList->storage)[Global_LaserTargetList->end++];
        point[0] = point[1] = point[2] = 1.0;
        ++Global_LaserTargetList->count;
    }
    void UpdateControls(Camera_Class &, CTerrain &, double) override
    {
        jamming.push_back(Global_ECM_List->count);
        designated.push_back(Global_LaserTargetList->count);
    }
    const double emitter[4] = {0, 0, 0, 100};
    std::vector<int> jamming, designated;
};

// The game frame empties the ECM and laser target lists after the brains
// and the player's controls have run: these still see what the last
// frame's passes registered (the artillery-strike control takes its point
// there); the passes then register afresh.
TEST_F(World_Test, ThePlayersControlsSeeLastFramesJammingAndDesignatedPoints)
{
    Jamming_Player *player = new Jamming_Player;
    world->RegisterUserObject(player);
    player->Release();   // the lists hold it
    world->SetUserControl(true);
    CTerrain *saved = Terrain;
    Terrain = new CTerrain;
    Frames(3);
    delete Terrain;
    Terrain = saved;
    EXPECT_EQ(player->jamming, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(player->designated, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Global_ECM_List->count, 1) << "this frame's emitter only";
    EXPECT_EQ(Global_LaserTargetList->count, 1);
}

TEST_F(World_Test, DestructorClearsTheGlobalsAndStoresTheElapsedTime)
{
    Frames(3);
    world->Destroy_Scene();
    delete world;
    EXPECT_EQ(Global_Entity_List, nullptr);
    EXPECT_EQ(Global_Dynamic_List, nullptr);
    EXPECT_EQ(Global_Display_List, nullptr);
    EXPECT_EQ(Global_Stats, nullptr);
    const double elapsed = block->shellData.stats.elapsedSeconds;
    EXPECT_GT(elapsed, 0.0);
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    world = new CWorld("world1.wld", &drivers, block.get());
}

TEST_F(World_Test, GameFramesSimulateDrawAndDropTheDead)
{
    Counting_Object *a = Add_Object();
    Counting_Object *b = Add_Object();
    b->DieAt = 2;   // dies in its second Simulate
    Frames(4);
    EXPECT_EQ(a->Simulated, 4);
    EXPECT_EQ(a->PostSimulated, 4);
    EXPECT_EQ(a->Drawn, 4);
    // Released in the post-simulate pass of the frame it died in.
    EXPECT_EQ(b->Simulated, 2);
    EXPECT_EQ(b->PostSimulated, 1);
    EXPECT_EQ(b->Drawn, 1);
    EXPECT_DOUBLE_EQ(GlobalTimeStep, STEP);
}

TEST_F(World_Test, EachModeRunsItsOwnFrame)
{
    Counting_Object *o = Add_Object();
    Counting_Map *map = new Counting_Map;
    world->SetTacticalMap(map);   // the world owns it

    world->SetMainLoopMode(MAINLOOP_TACTICAL);
    Frames(3);
    EXPECT_EQ(map->Frames, 3);
    EXPECT_EQ(o->Simulated, 0);

    world->SetMainLoopMode(MAINLOOP_OPTIONS);
    Frames(2);
    EXPECT_EQ(o->Simulated, 0);   // nothing is simulated, the scene is drawn
    EXPECT_EQ(o->Drawn, 2);

    // Single play: the pause menu shows a frozen scene and takes control.
    world->SetMainLoopMode(MAINLOOP_PAUSE);
    Frames(2);
    EXPECT_EQ(o->Simulated, 0);
    EXPECT_EQ(o->Drawn, 4);   // drawn behind the menu
    EXPECT_FALSE(world->IsUserControl());

    // A multiplayer game goes on under the pause menu.
    config->SetMultiPlayer(true);
    Frames(1);
    EXPECT_EQ(o->Simulated, 1);
    config->SetMultiPlayer(false);

    world->SetMainLoopMode(MAINLOOP_GAME);
    Frames(2);
    EXPECT_EQ(o->Simulated, 3);
}

TEST_F(World_Test, FadeInTakesItsTimeAndLetsItsScriptGoOnce)
{
    Script_Class *script = new Script_Class("fade");
    world->Begin_Fade(true, 1.0f, script, 7);
    EXPECT_FLOAT_EQ(world->GetFadeLevel(), 255.0f);
    Frames(5);   // 0.5 s
    EXPECT_NEAR(world->GetFadeLevel(), 127.5f, 0.01f);
    EXPECT_TRUE(world->IsFading());
    Frames(6);
    EXPECT_FALSE(world->IsFading());
    EXPECT_TRUE(world->IsFadeDone());
    EXPECT_LE(world->GetFadeLevel(), 0.0f);
    Frames(3);
    // Notified once at the end, the fade holds the script no longer.
    EXPECT_EQ(script->Get_Ref_Count(), 1);
    script->Release();
}

// The player's instruments go dark with the scene, stay dark while it
// fades in again and come back in their own colours once it shows.
TEST_F(World_Test, TheInstrumentsFadeWithTheSceneAndComeBackInTheirOwnColours)
{
    Entity_Class *player = new Entity_Class(true);
    player->FitSensorControl(new CSensorControl(player, 0, nullptr, nullptr));
    CFireControl *panel = new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr);
    player->FitFireControl(panel);
    world->RegisterUserObject(player);
    player->Release();   // the lists hold it
    ASSERT_NE(panel->GetWeaponDisplay(), nullptr);
    ASSERT_NE(panel->GetReticleManager(), nullptr);
    const CInstrument *marks[] = {panel->GetWeaponDisplay(), panel->GetCompass(), panel->GetReticleManager(),
                                  player->GetSensorControlPanel()};
    std::vector<std::vector<unsigned char>> own;
    for (const CInstrument *i : marks)
        own.emplace_back(i->GetInstrumentColorBytes(), i->GetInstrumentColorBytes() + 4);
    EXPECT_EQ(own[0], (std::vector<unsigned char>{0, 255, 0, 192})) << "the weapon rows are green";

    world->Begin_Fade(false, 1.0f, nullptr, -1);
    Frames(6);   // drawn at 127.5 in the sixth frame
    for (const CInstrument *i : marks) {
        const unsigned char *c = i->GetInstrumentColorBytes();
        EXPECT_EQ(std::vector<unsigned char>(c, c + 4), (std::vector<unsigned char>{0, 0, 0, 127})) << i->GetLabel();
    }
    Frames(6);
    world->Begin_Fade(true, 1.0f, nullptr, -1);
    Frames(5);
    EXPECT_EQ(panel->GetCompass()->GetInstrumentColorBytes()[1], 0) << "dark while the scene fades in";
    Frames(6);
    ASSERT_FALSE(world->IsFading());
    for (size_t k = 0; k < own.size(); ++k) {
        const unsigned char *c = marks[k]->GetInstrumentColorBytes();
        EXPECT_EQ(std::vector<unsigned char>(c, c + 4), own[k]) << marks[k]->GetLabel();
    }
}

TEST_F(World_Test, ShortFadesRunAtTheHalfSecondRate)
{
    world->Begin_Fade(false, 0.2f, nullptr, -1);
    Frames(3);   // 510 per second
    EXPECT_NEAR(world->GetFadeLevel(), 153.0f, 0.01f);
}

TEST_F(World_Test, EndCountdownThenFadeThenQuit)
{
    gExitCode = 0;
    world->Terminate(0.25f, GAME_RESULT_FAILED, false);
    world->Terminate(0.25f, GAME_RESULT_SUCCESS, false);   // a later end replaces the result
    Frames(2);
    EXPECT_FALSE(world->IsFading());
    EXPECT_FALSE(Quit_Waiting());
    Frames(1);   // the countdown runs out: the end fade starts
    EXPECT_TRUE(world->IsFading());
    EXPECT_FLOAT_EQ(world->GetEndCountdown(), -1.0f);
    // About 0.5 s of fade, the frame that sees it at full black and the
    // frame that ends the run.
    Frames(5);
    EXPECT_FALSE(Quit_Waiting());
    Frames(3);
    EXPECT_TRUE(world->IsFadeDone());
    EXPECT_TRUE(Quit_Waiting());
    EXPECT_EQ(gExitCode, 1);
}

TEST(Termination, GameAndSimulationEndWithTheirCodes)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    TerminateGame();
    EXPECT_TRUE(Quit_Waiting());
    EXPECT_EQ(gExitCode, 0);
    Drain_Quit();
    TerminateSimulation();
    EXPECT_TRUE(Quit_Waiting());
    EXPECT_EQ(gExitCode, 1);
    Drain_Quit();
    SDL_Quit();
}

TEST(Termination, ConsoleLineTakesSixtyFourCharacters)
{
    console_active = true;
    console_index = 0;
    SDL_keysym key{};
    key.unicode = 'a';
    for (int i = 0; i < 70; ++i)
        HandleGameKey(&key);
    EXPECT_EQ(console_index, CONSOLE_BUFFER_SIZE);
    EXPECT_FALSE(HandleGameKey(&key));   // the 65th character is ignored
    console_index = 0;
    key.unicode = 0;
    EXPECT_FALSE(HandleGameKey(&key));
    EXPECT_EQ(console_index, 0);
    console_active = false;
    key.unicode = 'b';
    HandleGameKey(&key);
    EXPECT_EQ(console_index, 0);
}

// The hats a mission's start chooses on that day with that draw.
void Choose_Hats_On(int month, int day, int draw)
{
    struct tm date{};
    date.tm_mon = month;
    date.tm_mday = day;
    Choose_Seasonal_Hats(&date, draw);
}

TEST(Termination, SeasonalHats)
{
    struct Case {
        int month, day, draw;
        bool christmas, halloween;
    } cases[] = {
        {11, 20, 4, false, false}, {11, 27, 4, false, false}, {11, 21, 4, true, false},
        {11, 26, 3, false, false}, {9, 31, 0, false, true},   {9, 30, 0, false, false},
    };
    for (const Case &c : cases) {
        ChristmasHat = HalloweenHat = false;
        Choose_Hats_On(c.month, c.day, c.draw);
        EXPECT_EQ(ChristmasHat, c.christmas) << c.month << "/" << c.day;
        EXPECT_EQ(HalloweenHat, c.halloween) << c.month << "/" << c.day;
    }
    ChristmasHat = HalloweenHat = false;
}

// The host keeps the simulation library loaded between missions: each
// mission's start chooses the hats again, so a hat one mission drew does
// not stay on for the next.
TEST(Termination, EachMissionChoosesItsHatsAfresh)
{
    struct Case {
        int month, day, draw;
        bool christmas, halloween;
    } missions[] = {
        {11, 21, 4, true, false}, {11, 22, 3, false, false}, {9, 31, 0, false, true}, {9, 30, 0, false, false},
    };
    for (const Case &c : missions) {
        Choose_Hats_On(c.month, c.day, c.draw);
        EXPECT_EQ(ChristmasHat, c.christmas) << c.month << "/" << c.day;
        EXPECT_EQ(HalloweenHat, c.halloween) << c.month << "/" << c.day;
    }
    ChristmasHat = true;
    Choose_Seasonal_Hats(nullptr, 4);
    EXPECT_FALSE(ChristmasHat) << "no date: no hat";
    ChristmasHat = HalloweenHat = false;
}

} // namespace
