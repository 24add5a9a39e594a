// The tactical map and the HUD command menus on the game's own layout
// ("tactmap.txt" of the data tree), driven as a player drives them: SDL
// mouse moves and clicks, key presses and the "Command Group" binding, one
// input update and one map frame at a time. The player leads a squad of
// four stub followers (Alpha 0, Bravo 0, Alpha 1, Bravo 1); the camera
// looks straight down on flat ground at height 0.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/interface.h"
#include "cockpit/displays.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/video_device.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/squad/hand_ground.h"
#include "tests/support/recording_camera.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"

namespace tactical_map_test {

namespace {

constexpr double EYE_X = 100, EYE_Y = 50, EYE_Z = 100;

class TacticalMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(640, 480, 32, 0), nullptr) << SDL_GetError();
        createGameControls();
        Global_AI_Seed = 7;
        ai = new CBrain_Manager_Class;
        Global_AI_Manager = ai;
        ai->tactical_manager->Initialize_Terrain_Tactics();
        squads = new Squad_Manager_Class;
        PathFinder->SetGround(&ground);
        player = Unit(1, true);
        Global_User_Entity = player;
        squad = squads->Form_Squad(player);
        squads->Add_Squad(squad);
        for (int i = 0; i < 4; ++i) {
            followers.push_back(Unit(1, false));
            squad->Add_To_Squad(followers.back(), nullptr);
        }
        Look_Down();
        Set_Path((std::string(MT7_COCKPIT_DATA_DIR) + "/text/").c_str());
        map = new CTacticalMap(nullptr, nullptr, nullptr, "tactmap.txt", 640, 480, nullptr);
    }
    void TearDown() override
    {
        delete hud;
        delete map;
        Set_Path("");
        Global_Camera = nullptr;
        camera->Release();
        buffer->Release();
        squads->Release();
        delete ai;
        Global_AI_Manager = nullptr;
        Global_User_Entity = nullptr;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
        destroyGameControls();
        SDL_Quit();
    }
    Stub_Unit *Unit(int side, bool user)
    {
        units.push_back(new Stub_Unit(side, user));
        return units.back();
    }
    // A camera 50 above (100, 0, 100) looking straight down, +x to the
    // right of the screen and +z to its top.
    void Look_Down()
    {
        camera = new Recording_Camera(buffer);
        Matrix_3D_Class frame = Identity_Matrix;
        const double rows[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                frame.m[r][c] = rows[r][c];
        frame.p[0] = EYE_X;
        frame.p[1] = EYE_Y;
        frame.p[2] = EYE_Z;
        camera->Set_Transform(frame);
        Global_Camera = camera;
    }
    // One frame of input as SDL delivers it: the mouse at (x, y), the left
    // button pressed in this frame when `click`, a key pressed when given.
    void Input(int x, int y, bool click, int key = 0)
    {
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
        if (click) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&e);
        }
        if (key) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = static_cast<SDLKey>(key);
            SDL_PushEvent(&e);
        }
        SDL_PumpEvents();
        gInputSystem->update();
    }
    void Map_Frame(int x, int y, bool click)
    {
        Input(x, y, click);
        map->GameLoop();
    }
    // Clicks a button of the layout by its box: a frame with the mouse up
    // over it, then the press.
    void Click_Control(unsigned id)
    {
        Base_Interface_Class *c = CTacticalMap::FindControl(id);
        ASSERT_NE(c, nullptr) << id;
        const BBOX &d = *c->GetDimensions();
        const int x = static_cast<int>(d.x0 + d.x1 / 2), y = static_cast<int>(d.y0 + d.y1 / 2);
        Map_Frame(x, y, false);
        Map_Frame(x, y, true);
    }
    bool Shown(unsigned id) const
    {
        for (Base_Interface_Class *c : CTacticalMap::Active_Controls())
            if (c->CtlID() == id)
                return true;
        return false;
    }
    void Hud_Frame(bool command, int key = 0)
    {
        Input(320, 240, false, key);
        if (command)
            gamectrlCommandingGroup->setValue(1);
        hud->UpdateControl();
        gamectrlCommandingGroup->setValue(0);
    }
    Base_Tactical_Class *Tactic(const char *name) { return ai->tactical_manager->FindUnitTacticByName(name); }

    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera *camera = nullptr;
    Hand_Ground ground;
    CBrain_Manager_Class *ai = nullptr;
    Squad_Manager_Class *squads = nullptr;
    Squad_Class *squad = nullptr;
    Stub_Unit *player = nullptr;
    std::vector<Stub_Unit *> followers, units;
    CTacticalMap *map = nullptr;
    CHudTactical *hud = nullptr;
};

TEST_F(TacticalMapTest, TheLayoutFillsTheGroupsAndOpeningShowsTheTopPage)
{
    EXPECT_GT(CTacticalMap::Control_Count(), 70u);
    ASSERT_NE(CTacticalMap::FindControl(100), nullptr);
    EXPECT_STREQ(CTacticalMap::FindControl(100)->GetText(), "WHOLE SQUAD");
    EXPECT_EQ(CTacticalMap::FindControl(1600), nullptr);
    map->ToggleOn();
    EXPECT_EQ(map->GetSquad(), squad);
    for (unsigned id : {100u, 101u, 102u, 110u, 111u, 120u, 121u, 200u, 201u})
        EXPECT_TRUE(Shown(id)) << id;
    // Two squadmates a fire team: the third slots have nobody.
    EXPECT_FALSE(Shown(112));
    EXPECT_FALSE(Shown(122));
    EXPECT_FALSE(Shown(300));
}

TEST_F(TacticalMapTest, SelectTheSquadThenClickTheGroundAndTheFollowersGuardThere)
{
    map->ToggleOn();
    Click_Control(100);
    EXPECT_EQ(map->GetSelectionKind(), 4u);
    EXPECT_TRUE(Shown(301)) << "the order page";
    EXPECT_FALSE(Shown(100));
    Click_Control(301);
    EXPECT_TRUE(map->HasSpecialFunction());
    // The ground 50 below the centre of the screen, and 10 to the right.
    const float xs = camera->Xscale;
    const int right = static_cast<int>(std::lround(camera->Xcenter + xs * 10 / EYE_Y));
    Map_Frame(right, static_cast<int>(camera->Ycenter), false);
    Map_Frame(right, static_cast<int>(camera->Ycenter), true);
    EXPECT_FALSE(map->HasSpecialFunction());
    for (int i = 0; i < 4; ++i) {
        squad_type_struct &team = i % 2 ? squad->Bravo() : squad->Alpha();
        squad_unit_slot &slot = team.units[i / 2];
        EXPECT_EQ(slot.active.kind, SQUAD_ORDER_HOLD) << i;
        EXPECT_EQ(followers[i]->GetBrain()->non_combat_tactic, Tactic("SquadMateGuard")) << i;
        ASSERT_TRUE(slot.active.has_point) << i;
    }
    // The clicked point; each follower's post is its place in its team's
    // formation around it, as the squad's own guard order gives it.
    Vector_3D_Class clicked = map->ConvertMousePointTo3D();
    EXPECT_NEAR(clicked.x, EYE_X + 10, 0.5);
    EXPECT_NEAR(clicked.y, 0, 0.5);
    EXPECT_NEAR(clicked.z, EYE_Z, 0.5);
    std::vector<Vector_3D_Class> posts;
    for (int i = 0; i < 4; ++i)
        posts.push_back((i % 2 ? squad->Bravo() : squad->Alpha()).units[i / 2].active.point);
    squad->Guard(4, 0, clicked);
    for (int i = 0; i < 4; ++i) {
        const Vector_3D_Class p = (i % 2 ? squad->Bravo() : squad->Alpha()).units[i / 2].active.point;
        EXPECT_DOUBLE_EQ(p.x, posts[i].x) << i;
        EXPECT_DOUBLE_EQ(p.z, posts[i].z) << i;
    }
}

TEST_F(TacticalMapTest, TheGroundPickStopsAtTheFarDistanceAboveTheHorizon)
{
    // Looking level: the ray never meets the ground.
    Matrix_3D_Class level = Identity_Matrix;
    level.p[1] = EYE_Y;
    camera->Set_Transform(level);
    Global_Sys_MouseX = static_cast<int>(camera->Xcenter);
    Global_Sys_MouseY = static_cast<int>(camera->Ycenter) - 100;
    const Vector_3D_Class p = map->ConvertMousePointTo3D();
    const double far = -camera->Get_Max_Depth();
    const double travelled = std::sqrt(p.x * p.x + (p.y - EYE_Y) * (p.y - EYE_Y) + p.z * p.z);
    EXPECT_LE(travelled, far + 0.5);
    EXPECT_GT(travelled, far - 1.0);
}

TEST_F(TacticalMapTest, ButtonsAnswerOnlyInsideTheirBoxes)
{
    map->ToggleOn();
    Base_Interface_Class *squadButton = CTacticalMap::FindControl(100);
    const BBOX &d = *squadButton->GetDimensions();
    // Just outside the bottom edge: nothing happens.
    const int x = static_cast<int>(d.x0 + 5), below = static_cast<int>(d.y0 + d.y1 + 1);
    Map_Frame(x, below, false);
    Map_Frame(x, below, true);
    EXPECT_TRUE(Shown(100));
    EXPECT_FALSE(Shown(301));
    // Navigation's box leads to the checkpoint page.
    Click_Control(200);
    EXPECT_TRUE(Shown(700));
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(100));
    Click_Control(1);
    EXPECT_TRUE(Shown(100));
}

TEST_F(TacticalMapTest, CheckpointsArePlacedByTheirSlotButtonsAndTheGroundClick)
{
    map->ToggleOn();
    Click_Control(200);
    Click_Control(700);
    Map_Frame(320, 240, false);   // the step shows the slot page
    EXPECT_TRUE(Shown(800));
    EXPECT_TRUE(Shown(808));
    Click_Control(802);
    Map_Frame(static_cast<int>(camera->Xcenter), static_cast<int>(camera->Ycenter), false);
    Map_Frame(static_cast<int>(camera->Xcenter), static_cast<int>(camera->Ycenter), true);
    Vector_3D_Class p;
    ASSERT_TRUE(CTacticalMap::GetCheckPoint(2, p));
    EXPECT_NEAR(p.x, EYE_X, 1.0);
    EXPECT_NEAR(p.z, EYE_Z, 1.0);
    EXPECT_STREQ(CTacticalMap::GetCheckPointName(2), "CHARLIE");
    EXPECT_FALSE(CTacticalMap::GetCheckPoint(3, p));
    CTacticalMap::AddCheckPoint(Vector_3D_Class(1, 2, 3), 8, "eight");
    EXPECT_FALSE(CTacticalMap::GetCheckPoint(8, p)) << "slot 8 is placed but not listed";
    EXPECT_STREQ(CTacticalMap::GetCheckPointName(8), "eight");
}

TEST_F(TacticalMapTest, CommandGroupAndTheNumberKeysRegroupTheSquad)
{
    hud = new CHudTactical(nullptr);
    squad->HoldGround(4, 0);
    ASSERT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_HOLD);
    Hud_Frame(true);
    EXPECT_TRUE(hud->IsOpen());
    EXPECT_TRUE(Global_Hud_Tactical_Active);
    Hud_Frame(false);
    EXPECT_EQ(hud->CurrentMenu(), 0) << "the communication menu";
    EXPECT_STREQ(hud->Menu(0)->items[1]->text, "WHOLE SQUAD");
    Hud_Frame(false, SDLK_1);
    EXPECT_EQ(hud->CurrentMenu(), 1) << "the squad menu";
    EXPECT_EQ(hud->GetSelectionKind(), 4u);
    Hud_Frame(false, SDLK_1);   // held: no second action
    EXPECT_EQ(hud->CurrentMenu(), 1);
    Hud_Frame(false);
    Hud_Frame(false, SDLK_1);   // Regroup
    EXPECT_FALSE(hud->IsOpen());
    EXPECT_FALSE(Global_Hud_Tactical_Active);
    for (int i = 0; i < 4; ++i) {
        squad_type_struct &team = i % 2 ? squad->Bravo() : squad->Alpha();
        EXPECT_EQ(team.units[i / 2].active.kind, SQUAD_ORDER_FOLLOW) << i;
    }
    // Opened again, the menu takes the first number key pressed: the key
    // that closed it is not still counted as held.
    Hud_Frame(true);
    Hud_Frame(false);
    Hud_Frame(false, SDLK_1);
    EXPECT_EQ(hud->CurrentMenu(), 1) << "the squad menu at the first press";
}

// The command menu shows exactly while its flag is up: the flag is what
// leaves the squad's own keys and Escape to the menu. When a script's order
// or the network takes the pilot's controls, the gear lowers the flag; the
// menu closes then (it is drawn meanwhile, its own step not running), so
// that it does not come back with the controls under a lowered flag. So it
// does when the HUD is switched off. "Command Group" opens it again.
TEST_F(TacticalMapTest, TheCommandMenuShowsExactlyWhileItsFlagIsUp)
{
    hud = new CHudTactical(nullptr);
    Matrix_3D_Class eye = Identity_Matrix;
    struct {
        const char *what;
        bool drawnMeanwhile, hudOff;
    } cases[] = {{"the controls taken and given back between two frames", false, false},
                 {"the controls taken while the menu is drawn", true, false},
                 {"the HUD switched off and on", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Hud_Frame(true);
        Hud_Frame(false);
        Hud_Frame(false, SDLK_1);   // the squad menu
        ASSERT_TRUE(hud->IsOpen());
        ASSERT_TRUE(Global_Hud_Tactical_Active);
        if (c.hudOff) {
            hud->Toggle();   // off
            Hud_Frame(false);
            hud->Toggle();
        } else {
            Global_Hud_Tactical_Active = false;   // as the gear does
        }
        if (c.drawnMeanwhile) {
            hud->Submit_Geometry(eye, *camera);
            EXPECT_FALSE(hud->IsOpen()) << "not shown while the controls are taken";
        }
        Hud_Frame(false);   // the pilot's controls are read again
        EXPECT_FALSE(hud->IsOpen());
        EXPECT_FALSE(Global_Hud_Tactical_Active);
        Hud_Frame(true);
        EXPECT_TRUE(hud->IsOpen());
        EXPECT_TRUE(Global_Hud_Tactical_Active);
        Hud_Frame(true);
        EXPECT_FALSE(hud->IsOpen());
        EXPECT_FALSE(Global_Hud_Tactical_Active);
    }
}

TEST_F(TacticalMapTest, ASecondCommandGroupPressClosesAndCheckpointsWithNoneSetClose)
{
    hud = new CHudTactical(nullptr);
    Hud_Frame(true);
    Hud_Frame(false);
    Hud_Frame(false, SDLK_2);   // fire team Alpha
    EXPECT_EQ(hud->GetSelectionKind(), 2u);
    Hud_Frame(true);
    EXPECT_FALSE(hud->IsOpen());
    Hud_Frame(true);
    Hud_Frame(false);
    Hud_Frame(false, SDLK_1);
    Hud_Frame(false);
    Hud_Frame(false, SDLK_5);   // go to checkpoint, none set
    EXPECT_FALSE(hud->IsOpen());
}

// The communication menu of a squad of two: the rows of the empty slots
// keep their own labels, dimmed, never a bare "NA"; a squadmate without a
// name keeps his slot's label too.
TEST_F(TacticalMapTest, TheRowsOfEmptySlotsKeepTheirLabelsDimmed)
{
    followers[2]->Down();   // Alpha 1
    followers[3]->Down();   // Bravo 1
    squad->Simulate(0.1);
    hud = new CHudTactical(nullptr);
    Hud_Frame(true);
    Hud_Frame(false);
    ASSERT_EQ(hud->CurrentMenu(), 0);
    const hud_tactical_menu_struct *comm = hud->Menu(0);
    struct Row {
        int key;
        const char *text;   // null: the squadmate's name
        bool enabled;
    };
    const Row rows[] = {{3, nullptr, true}, {4, "ALPHA 2", false}, {6, nullptr, true}, {7, "BRAVO 2", false}};
    for (const Row &r : rows) {
        const std::string text = comm->items[r.key]->text;
        if (r.text)
            EXPECT_EQ(text, r.text) << r.key;
        else
            EXPECT_TRUE(text != "NA" && !text.empty() && text.find("ALPHA") == std::string::npos &&
                        text.find("BRAVO") == std::string::npos)
                << r.key << ": " << text;
        EXPECT_EQ(comm->items[r.key]->enabled, r.enabled) << r.key;
    }
}

// A squadmate downed, or waiting out his death delay, has left the squad by
// the end of that frame: the command menu dims his row (keeping the name it
// first showed) and the map no longer offers him.
TEST_F(TacticalMapTest, ADownedOrDyingSquadmateIsNoLongerOffered)
{
    hud = new CHudTactical(nullptr);
    Hud_Frame(true);
    Hud_Frame(false);
    ASSERT_EQ(hud->CurrentMenu(), 0);
    const hud_tactical_menu_struct *comm = hud->Menu(0);
    const std::string alpha0 = comm->items[3]->text, bravo0 = comm->items[6]->text;
    for (int key : {3, 4, 6, 7})
        EXPECT_TRUE(comm->items[key]->enabled) << key;
    Hud_Frame(true);   // closed
    followers[0]->Down();          // Alpha 0
    followers[1]->Start_Dying();   // Bravo 0
    squad->Simulate(0.1);
    Hud_Frame(true);
    Hud_Frame(false);
    ASSERT_EQ(hud->CurrentMenu(), 0);
    EXPECT_FALSE(comm->items[3]->enabled);
    EXPECT_FALSE(comm->items[6]->enabled);
    EXPECT_TRUE(comm->items[4]->enabled);
    EXPECT_TRUE(comm->items[7]->enabled);
    EXPECT_EQ(comm->items[3]->text, alpha0);
    EXPECT_EQ(comm->items[6]->text, bravo0);
    map->ToggleOn();
    EXPECT_FALSE(Shown(110));
    EXPECT_FALSE(Shown(120));
    EXPECT_TRUE(Shown(111));
    EXPECT_TRUE(Shown(121));
}

TEST_F(TacticalMapTest, TheSquadKeysAreIgnoredWhileTheHudMenusAreOpen)
{
    hud = new CHudTactical(nullptr);
    squad->HoldGround(4, 0);
    Hud_Frame(true);
    ASSERT_TRUE(Global_Hud_Tactical_Active);
    gamectrlSquadRegroup->setValue(1);
    squad->UpdateControls();
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_HOLD);
    Hud_Frame(true);   // closed
    gamectrlSquadRegroup->setValue(1);
    squad->UpdateControls();
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_FOLLOW);
}

// In a network game the captain's command menu opens while his side shares
// its radar. Each mission starts sharing, even after the last one lost its
// communications arrays; losing them shuts the menu out again.
TEST_F(TacticalMapTest, InANetworkGameTheCaptainsMenuOpensWhileTheSideSharesItsRadar)
{
    CConfiguration *saved = Global_Config;
    CConfiguration *config = new CConfiguration;
    config->SetMultiPlayer(true);
    config->SetCaptain(true);
    Global_Config = config;
    CRadar::SharingRadar = false;   // as the last mission ended
    InitRadar();                     // this mission starts
    hud = new CHudTactical(nullptr);
    Hud_Frame(true);
    EXPECT_TRUE(hud->IsOpen());
    EXPECT_TRUE(Global_Hud_Tactical_Active);
    Hud_Frame(true);   // closed
    ASSERT_FALSE(hud->IsOpen());
    CRadar::SharingRadar = false;   // the side's last array fell
    Hud_Frame(true);
    EXPECT_FALSE(hud->IsOpen());
    EXPECT_FALSE(Global_Hud_Tactical_Active);
    InitRadar();
    Global_Config = saved;
    config->Release();
}

TEST_F(TacticalMapTest, TheHudMenusLeaveTheMapsControlsInPlace)
{
    const size_t before = CTacticalMap::Control_Count();
    delete new CHudTactical(nullptr);
    EXPECT_EQ(CTacticalMap::Control_Count(), before);
    EXPECT_NE(CTacticalMap::FindControl(100), nullptr);
}

}   // namespace

namespace {

// A spare library entry for the preview: a line forward (type 0, variant
// 2), each slot one step further ahead.
constexpr unsigned PREVIEW_ENTRY = 31;
constexpr int BOX_FACES = 6;

// The centre of the n-th box the camera took (its six faces in a row), in
// the camera's space.
Vector_3D_Class Box_Centre(const Recording_Camera &camera, size_t n)
{
    Vector_3D_Class sum(0, 0, 0);
    int count = 0;
    for (size_t f = n * BOX_FACES; f < (n + 1) * BOX_FACES; ++f)
        for (const _D3DTLVERTEX &v : camera.Polygons[f].vertices) {
            sum = sum + Vector_3D_Class(v.sx, v.sy, v.sz);
            ++count;
        }
    return (1.0 / count) * sum;
}

uint32_t Box_Colour(const Recording_Camera &camera, size_t n)
{
    return camera.Polygons[n * BOX_FACES].vertices[0].color;
}

}   // namespace

TEST_F(TacticalMapTest, TheFormationPreviewMarksEverySlotOfTheHoveredFormation)
{
    ASSERT_EQ(Terrain, nullptr) << "the boxes stand 1 above the team frame's height";
    squads->AddFireTeamFormation(PREVIEW_ENTRY, 0, 2, Vector_3D_Class(0, 0, 0));
    Matrix_3D_Class frame = Identity_Matrix;
    frame.p[0] = EYE_X;
    frame.p[2] = EYE_Z;
    squad->Alpha().frame = squad->Bravo().frame = frame;
    // The slot ahead of the last, in the camera's space.
    auto expected = [&](double ahead) {
        _D3DTLVERTEX v{};
        const Vector_3D_Class at(EYE_X, 1, EYE_Z + ahead);
        camera->Get_Transform().Vector_Transform(&v, &at, 1);
        return Vector_3D_Class(v.sx, v.sy, v.sz);
    };

    squad->ViewFormation(2, PREVIEW_ENTRY, false);
    squad->Submit_Geometry(*camera);
    EXPECT_TRUE(camera->Polygons.empty()) << "nothing while no button is hovered";

    // Fire team Alpha at separation level 1 (16): the fourth slot 64 ahead;
    // two squadmates, two empty slots.
    squad->ViewFormation(2, PREVIEW_ENTRY, true);
    squad->ViewFormation(1, true);
    squad->Submit_Geometry(*camera);
    ASSERT_EQ(camera->Polygons.size(), 4u * BOX_FACES);
    const uint32_t alpha[4] = {0xFF0000FF, 0xFF0000FF, 0xFF000080, 0xFF000080};
    for (size_t b = 0; b < 4; ++b)
        EXPECT_EQ(Box_Colour(*camera, b), alpha[b]) << "slot " << b;
    const Vector_3D_Class fourth = Box_Centre(*camera, 3), ahead = expected(64);
    EXPECT_NEAR(fourth.x, ahead.x, 1e-3);
    EXPECT_NEAR(fourth.y, ahead.y, 1e-3);
    EXPECT_NEAR(fourth.z, ahead.z, 1e-3);

    // Level 2 doubles the steps; another level keeps the team's own (16).
    camera->Polygons.clear();
    squad->ViewFormation(2, true);
    squad->Submit_Geometry(*camera);
    ASSERT_EQ(camera->Polygons.size(), 4u * BOX_FACES);
    EXPECT_NEAR(Box_Centre(*camera, 3).z, expected(128).z, 1e-3);
    EXPECT_NEAR(Box_Centre(*camera, 3).y, expected(128).y, 1e-3);
    camera->Polygons.clear();
    squad->Alpha().formation.separation = 16;
    squad->ViewFormation(5, true);
    squad->Submit_Geometry(*camera);
    ASSERT_EQ(camera->Polygons.size(), 4u * BOX_FACES);
    EXPECT_NEAR(Box_Centre(*camera, 3).y, expected(64).y, 1e-3);

    // A squad formation marks both teams, Alpha's slots first; Bravo alone
    // in red; an empty library entry marks nothing.
    camera->Polygons.clear();
    squad->ViewFormation(4, SQUAD_DEFAULT_FORMATION, true);
    squad->Submit_Geometry(*camera);
    ASSERT_EQ(camera->Polygons.size(), 8u * BOX_FACES);
    const uint32_t bravo[4] = {0xFFFF0000, 0xFFFF0000, 0xFF800000, 0xFF800000};
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(Box_Colour(*camera, b), alpha[b]) << "Alpha slot " << b;
        EXPECT_EQ(Box_Colour(*camera, b + 4), bravo[b]) << "Bravo slot " << b;
    }
    camera->Polygons.clear();
    squad->ViewFormation(3, PREVIEW_ENTRY, true);
    squad->Submit_Geometry(*camera);
    ASSERT_EQ(camera->Polygons.size(), 4u * BOX_FACES);
    EXPECT_EQ(Box_Colour(*camera, 0), bravo[0]);
    camera->Polygons.clear();
    squad->ViewFormation(2, PREVIEW_ENTRY - 1, true);
    ASSERT_EQ(Team_Formation_Library[PREVIEW_ENTRY - 1], nullptr);
    squad->Submit_Geometry(*camera);
    EXPECT_TRUE(camera->Polygons.empty());
}

}   // namespace tactical_map_test
