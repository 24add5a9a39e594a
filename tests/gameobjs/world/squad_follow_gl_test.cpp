// The player's squad in a mission: the demo terrain flown as `mt7 --simonly
// squadwalk.wld -U=squadwalk.sqd` does, the player's gear with three
// squadmates read from the squad file, sound on over OpenAL's null device.
// The test acts as the player at the X server: at full throttle the player
// walks off and the squad follows him in formation; "Squad Hold Ground"
// (F12) stops them where they stand while he walks on, and a squadmate
// answers aloud; "Squad Regroup" (F11) brings them back to him. Through the
// HUD's command menu ("Command Group", F9, then 1 for the whole squad and 4
// for its hold order) he has them hold again. Then the player turns round
// and sees his squad behind him. Round an obstacle: the
// squad starts behind a row of houses and follows the player round it.
//
// The test acts from the simulation's clock: each reading of the clock
// (two a frame) takes the next step once the state it waits for holds,
// with a deadline in readings for each step.

// Before Xlib, whose "Status" macro would rename the squad's Status().
#include "aisystem/squad/squad.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "cockpit/displays.h"
#include "cockpit/input_system.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/x_player.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace squad_follow_gl_test {

using namespace sim_flight;

// The world: the demo terrain and weather, the player alone on it facing
// north (-z); the squad file: three squadmates a little behind him.
const char WORLD[] = "squadwalk.wld", SQUAD[] = "squadwalk.sqd";
const char WORLD_TEXT[] =
    "World_Status { Fog_Min: 200.0; Fog_Max: 600.0; Fog_Intensity: 0.8; Fog_Red: 150; Fog_Green: 170;\n"
    "  Fog_Blue: 200; Fog_Alpha: 255; Clipping: 800; Light_Ambiant: 0.35; Light_Diffuse: 0.6;\n"
    "  Light_X: -1.0; Light_Y: 1.0; Light_Z: 0.5; Light_Red: 255; Light_Green: 240; Light_Blue: 220; }\n"
    "Terrain_File { demo.lzm }\n"
    "Sky_File { Geometry: skydome.x\n Texture: sky1.bmp }\n"
    "Team_Config { Team_1\n Offensive }\n"
    "User_Header { Object_definition_file { Bipeded_Object warden Team_1 }\n"
    "  Object_World_State { Object_position: 1440.0; 12.0; 2000.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
    "  Object_Name: Player }\n";
const char SQUAD_TEXT[] =
    "Object_Header { Object_definition_file { Bipeded_Object warden Team_1 }\n"
    "  Object_World_State { Object_position: 1425.0; 12.0; 2025.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
    "  Object_Name: Mate1 }\n"
    "Object_Header { Object_definition_file { Bipeded_Object warden Team_1 }\n"
    "  Object_World_State { Object_position: 1455.0; 12.0; 2025.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
    "  Object_Name: Mate2 }\n"
    "Object_Header { Object_definition_file { Bipeded_Object warden Team_1 }\n"
    "  Object_World_State { Object_position: 1440.0; 12.0; 2040.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
    "  Object_Name: Mate3 }\n";

constexpr int MATES = 3;

// The fight: the same player, his squadmates in gears that carry rockets
// alone, and a gear of the other side 120 m ahead of them.
const char FIGHT_WORLD[] = "squadfight.wld", FIGHT_SQUAD[] = "squadrockets.sqd";
std::string Fight_Squad_Text()
{
    std::string text = SQUAD_TEXT;
    for (size_t at; (at = text.find("Bipeded_Object warden")) != std::string::npos;)
        text.replace(at, 21, "Bipeded_Object rlrp16");
    return text;
}
std::string Fight_World_Text()
{
    return std::string(WORLD_TEXT) +
           "Team_Config { Team_2\n Offensive }\n"
           "Object_Header { Object_definition_file { Bipeded_Object warden Team_2 }\n"
           "  Object_World_State { Object_position: 1440.0; 12.0; 1880.0; Object_Rotation: 180.0; 0.0; 0.0; }\n"
           "  Object_Name: Enemy }\n";
}

// The obstacle scene: the same player, a row of six houses (10 m by 8 m
// each, 8 m apart, so they overlap into one wall) across the way 40 m
// behind him, and behind the wall the squadmates' spawn points (the same
// squad file names the squadmates; a mission sets them on its spawn points).
const char OBSTACLE_WORLD[] = "squadround.wld";
constexpr double WALL_Z = 2040.0;
constexpr double WALL_HOUSES_X[] = {1420.0, 1428.0, 1436.0, 1444.0, 1452.0, 1460.0};
// The box no squadmate may enter: the part of the row every house covers
// whichever way its 10 m side lies, widened by half a gear.
constexpr double WALL_X0 = 1416.0, WALL_X1 = 1464.0, WALL_Z0 = WALL_Z - 4.0, WALL_Z1 = WALL_Z + 4.0;
const double SPAWNS[MATES][2] = {{1425.0, 2075.0}, {1455.0, 2075.0}, {1440.0, 2090.0}};
std::string Obstacle_World_Text()
{
    std::string text = WORLD_TEXT;
    char line[256];
    int n = 0;
    for (double x : WALL_HOUSES_X) {
        std::snprintf(line, sizeof line,
                      "Object_Header { Object_definition_file { Building_Object house Team_1 }\n"
                      "  Object_World_State { Object_position: %.1f; 12.0; %.1f; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                      "  Object_Name: Wall%d }\n",
                      x, WALL_Z, ++n);
        text += line;
    }
    for (const double *at : SPAWNS) {
        std::snprintf(line, sizeof line,
                      "Object_Header { Object_definition_file { Spawn_SquadMate spawn No_Team }\n"
                      "  Object_World_State { Object_position: %.1f; 12.0; %.1f; Object_Rotation: 0.0; 0.0; 0.0; } }\n",
                      at[0], at[1]);
        text += line;
    }
    return text;
}

bool In_Wall(const Vector_3D_Class &p)
{
    return p.x > WALL_X0 && p.x < WALL_X1 && p.z > WALL_Z0 && p.z < WALL_Z1;
}

enum Step {
    WAIT_FOR_SQUAD,
    WALK,
    STOP_WALKING,
    WAIT_FOR_FOLLOWERS,
    HOLD,
    WALK_ON,
    STOP_AGAIN,
    REGROUP,
    MENU_OPEN,
    MENU_SQUAD,
    MENU_HOLD,
    TURN_ROUND,
    SETTLE,
    DONE,
    TIMED_OUT,
};

constexpr int START_READING = 120;     // after the fade-in
constexpr int STEP_DEADLINE = 800;     // readings any awaited state may take
constexpr int WALK_READINGS = 300;     // readings at full throttle, each leg
constexpr int SETTLE_READINGS = 6;     // a few frames drawn before a screenshot
constexpr int MENU_KEY_READINGS = 6;   // between the command menu's keys
constexpr double CLOSE = 50.0;         // a follower this near the player keeps up with him (the
                                       // formation's farthest slot is some 45 m behind)
constexpr double HOLD_DRIFT = 3.0;     // a holding squadmate moves no further than this

struct Play {
    X_Player player;
    Step step = WAIT_FOR_SQUAD;
    Step timedOutAt = DONE;
    int since = 0;
    Entity_Class *mates[MATES] = {};
    Vector_3D_Class start[MATES], held[MATES];
    Vector_3D_Class playerStart, playerHeld;
    double followedFarthest = 1e9;     // the farthest squadmate from the player once they caught up
    double movedLeast = 1e9;           // the least any squadmate walked while following
    double heldDrift = 0;              // the most any squadmate moved while holding
    double playerWalkedOn = 0;         // how far the player walked away from the holding squad
    double regroupedFarthest = 1e9;
    std::string lastSeen;              // where everyone stood when a step gave up
    bool squadFound = false;
    int matesFound = 0;
    bool answered = false;             // a squadmate's voice played after an order
    // Every squadmate's order, as each key's orders were taken.
    bool heldOnKey = false, followedOnKey = false, heldOnMenu = false;
    bool menuOpened = false, menuSounded = false;   // the command menu, and its sound
    double startFacing = 0;
    // The obstacle scene.
    bool roundObstacle = false;
    int enteredWall = 0;               // readings a squadmate stood inside the wall's box
    double widestDetour[MATES] = {};   // how far each went sideways from the wall's middle while beside it
    bool passed[MATES] = {};           // each has come out in front of the wall
    Vector_3D_Class spawned[MATES];    // where each was first seen
};

Play *Current = nullptr;
DWORD Now = 0;

Entity_Class *User()
{
    return World ? World->GetUserEntity() : nullptr;
}

Vector_3D_Class Where(Entity_Class *unit)
{
    return unit->Get_Transform()->Position();
}

double Flat_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The player's heading about the vertical, from his forward (-z) axis.
double Facing(Entity_Class *unit)
{
    const Matrix_3D_Class &m = *unit->Get_Transform();
    return std::atan2(-m.m[0][2], -m.m[2][2]);
}

double Farthest_From(Entity_Class *user, Entity_Class *const *mates)
{
    double most = 0;
    for (int i = 0; i < MATES; ++i)
        most = std::max(most, Flat_Distance(Where(mates[i]), Where(user)));
    return most;
}

// A squadmate's voice: every clip is named by its voice's three letters and
// a four-digit dialog number ("sounds/drx0004b").
bool Voice_Playing()
{
    if (!JukeBox)
        return false;
    for (C3DNoise *s : JukeBox->PlayingList()) {
        const std::string path = s->Name ? s->Name : "";
        const std::string name = path.substr(path.rfind('/') + 1);
        bool clip = name.size() >= 7;
        for (size_t i = 0; clip && i < 7; ++i)
            clip = i < 3 ? std::isalpha(static_cast<unsigned char>(name[i])) != 0
                         : std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (clip && s->IsItPlaying())
            return true;
    }
    return false;
}

// The wardens' hulls, dull brown-grey: red over green over blue, unlike
// the sky (blue first), the grass (green first) and the instruments
// (white or green).
int Unit_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r >= c.g && c.g >= c.b && c.r - c.b >= 12 && c.r < 200;
        }
    return n;
}

// The houses' walls in the shade, a dark neutral grey: unlike the sky, the
// grass and the instruments.
int House_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r >= c.g && c.g >= c.b && c.r - c.b < 12 && c.r < 120;
        }
    return n;
}

void Next(Play &p, Step step)
{
    p.step = step;
    p.since = 0;
}

// Where everyone stood when a step gave up.
std::string Positions(Entity_Class *user, const Play &p)
{
    char line[256];
    std::string text;
    const Vector_3D_Class at = Where(user);
    std::snprintf(line, sizeof line, "player (%.1f, %.1f)", at.x, at.z);
    text += line;
    for (int i = 0; i < MATES; ++i) {
        const Vector_3D_Class mate = Where(p.mates[i]);
        std::snprintf(line, sizeof line, "; mate %d (%.1f, %.1f) from (%.1f, %.1f)", i, mate.x, mate.z, p.start[i].x,
                      p.start[i].z);
        text += line;
    }
    return text;
}

// Whether every squadmate carries this order (SQUAD_ORDER_*).
bool All_Ordered(Play &p, uint16_t kind)
{
    Squad_Class *squad = World ? World->GetPlayerSquad() : nullptr;
    if (!squad)
        return false;
    int ordered = 0;
    for (squad_type_struct *team : {&squad->Alpha(), &squad->Bravo()})
        for (squad_unit_slot &slot : team->units)
            for (Entity_Class *mate : p.mates)
                ordered += slot.unit && slot.unit == mate && slot.standing.kind == kind;
    return ordered == MATES;
}

// The player's squadmates, from his squad's fire teams.
void Gather_Mates(Play &p, Entity_Class *user)
{
    Squad_Class *squad = World && user ? World->GetPlayerSquad() : nullptr;
    p.squadFound = squad != nullptr;
    p.matesFound = 0;
    if (squad)
        for (squad_type_struct *team : {&squad->Alpha(), &squad->Bravo()})
            for (squad_unit_slot &slot : team->units)
                if (slot.unit && slot.unit != user && p.matesFound < MATES)
                    p.mates[p.matesFound++] = slot.unit;
}

void Act(Play &p)
{
    Entity_Class *user = User();
    if (p.step != DONE && p.step != TIMED_OUT && p.step != WAIT_FOR_SQUAD && ++p.since > STEP_DEADLINE) {
        p.timedOutAt = p.step;
        p.lastSeen = Positions(user, p);
        Next(p, TIMED_OUT);
    }
    switch (p.step) {
    case WAIT_FOR_SQUAD: {
        // The squad forms some frames into the mission, later on a loaded
        // machine: looked for at every reading until the deadline.
        if (Readings > START_READING + STEP_DEADLINE) {
            p.timedOutAt = WAIT_FOR_SQUAD;
            Next(p, TIMED_OUT);
            return;
        }
        if (Readings <= START_READING || !gInputSystem || !gInputSystem->controlsEnabled() || !user || !World)
            break;
        Gather_Mates(p, user);
        if (p.matesFound != MATES)
            break;
        if (!p.player.Open()) {
            p.timedOutAt = WAIT_FOR_SQUAD;
            Next(p, TIMED_OUT);
            return;
        }
        for (int i = 0; i < MATES; ++i)
            p.start[i] = Where(p.mates[i]);
        p.playerStart = Where(user);
        p.startFacing = Facing(user);
        p.player.Tap(XK_F7);   // "Full Throttle"
        Next(p, WALK);
        break;
    }
    case WALK:
        if (p.since == WALK_READINGS) {
            p.player.Tap(XK_x);   // "Full Stop"
            Next(p, STOP_WALKING);
        }
        break;
    case STOP_WALKING:
        if (p.since > 40)
            Next(p, WAIT_FOR_FOLLOWERS);
        break;
    case WAIT_FOR_FOLLOWERS:
        if (Farthest_From(user, p.mates) < CLOSE) {
            p.followedFarthest = Farthest_From(user, p.mates);
            for (int i = 0; i < MATES; ++i)
                p.movedLeast = std::min(p.movedLeast, Flat_Distance(Where(p.mates[i]), p.start[i]));
            p.player.Tap(XK_F12);   // "Squad Hold Ground"
            Next(p, HOLD);
        }
        break;
    case HOLD:
        p.answered = p.answered || Voice_Playing();
        p.heldOnKey = p.heldOnKey || All_Ordered(p, SQUAD_ORDER_HOLD);
        // Their orders taken, the squad stands; then the player walks on.
        if (p.since == 40) {
            for (int i = 0; i < MATES; ++i)
                p.held[i] = Where(p.mates[i]);
            p.playerHeld = Where(user);
            p.player.Tap(XK_F7);
            Next(p, WALK_ON);
        }
        break;
    case WALK_ON:
        p.answered = p.answered || Voice_Playing();
        for (int i = 0; i < MATES; ++i)
            p.heldDrift = std::max(p.heldDrift, Flat_Distance(Where(p.mates[i]), p.held[i]));
        if (p.since == WALK_READINGS) {
            p.playerWalkedOn = Flat_Distance(Where(user), p.playerHeld);
            p.player.Tap(XK_x);
            Next(p, STOP_AGAIN);
        }
        break;
    case STOP_AGAIN:
        for (int i = 0; i < MATES; ++i)
            p.heldDrift = std::max(p.heldDrift, Flat_Distance(Where(p.mates[i]), p.held[i]));
        if (p.since > 40) {
            p.player.Tap(XK_F11);   // "Squad Regroup"
            Next(p, REGROUP);
        }
        break;
    case REGROUP:
        p.answered = p.answered || Voice_Playing();
        p.followedOnKey = p.followedOnKey || All_Ordered(p, SQUAD_ORDER_FOLLOW);
        if (Farthest_From(user, p.mates) < CLOSE) {
            p.regroupedFarthest = Farthest_From(user, p.mates);
            p.player.Tap(XK_F9);   // "Command Group": the HUD's command menu
            Next(p, MENU_OPEN);
        }
        break;
    case MENU_OPEN:
        p.menuSounded = p.menuSounded || Sample_Playing("miscoma1");
        if (Global_Hud_Tactical_Active) {
            p.menuOpened = true;
            p.player.Tap(XK_1);   // the whole squad
            Next(p, MENU_SQUAD);
        }
        break;
    case MENU_SQUAD:
        p.menuSounded = p.menuSounded || Sample_Playing("miscoma1");
        if (p.since == MENU_KEY_READINGS) {
            p.player.Tap(XK_4);   // its hold order
            Next(p, MENU_HOLD);
        }
        break;
    case MENU_HOLD:
        // The order given, the menu closes.
        if (All_Ordered(p, SQUAD_ORDER_HOLD) && !Global_Hud_Tactical_Active) {
            p.heldOnMenu = true;
            p.player.Key(XK_a, true);   // "Steer Left", held
            Next(p, TURN_ROUND);
        }
        break;
    case TURN_ROUND: {
        double turned = std::fabs(Facing(user) - p.startFacing);
        if (turned > M_PI)
            turned = 2 * M_PI - turned;
        if (turned > 0.95 * M_PI) {
            p.player.Key(XK_a, false);
            Next(p, SETTLE);
        }
        break;
    }
    case SETTLE:
        if (p.since == 40)
            Screenshot_At = Readings + 1;
        if (p.since == 40 + SETTLE_READINGS)
            Next(p, DONE);
        break;
    case DONE:
    case TIMED_OUT:
        break;
    }
}

// The obstacle scene: the player walks off from in front of the wall, the
// squad comes round it after him; every reading notes where each
// squadmate is against the wall.
void Act_Round(Play &p)
{
    Entity_Class *user = User();
    if (p.matesFound < MATES) {
        Gather_Mates(p, user);
        for (int i = 0; p.matesFound == MATES && i < MATES; ++i)
            p.spawned[i] = Where(p.mates[i]);
    }
    if (p.matesFound == MATES && p.step != DONE && p.step != TIMED_OUT)
        for (int i = 0; i < MATES; ++i) {
            const Vector_3D_Class at = Where(p.mates[i]);
            p.enteredWall += In_Wall(at);
            if (at.z > WALL_Z0 - 8 && at.z < WALL_Z1 + 8)
                p.widestDetour[i] = std::max(p.widestDetour[i], std::fabs(at.x - 0.5 * (WALL_X0 + WALL_X1)));
            p.passed[i] = p.passed[i] || at.z < WALL_Z0 - 8;
        }
    switch (p.step) {
    case WAIT_FOR_SQUAD:
    case WALK:
    case STOP_WALKING:
    case TURN_ROUND:
    case SETTLE:
        Act(p);
        return;
    case WAIT_FOR_FOLLOWERS: {
        if (++p.since > 2 * STEP_DEADLINE) {
            p.timedOutAt = p.step;
            p.lastSeen = Positions(user, p);
            Next(p, TIMED_OUT);
            return;
        }
        bool all = Farthest_From(user, p.mates) < CLOSE;
        for (int i = 0; i < MATES; ++i)
            all = all && p.passed[i];
        if (all) {
            p.followedFarthest = Farthest_From(user, p.mates);
            p.player.Key(XK_a, true);   // turn round to see them and the wall
            Next(p, TURN_ROUND);
        }
        return;
    }
    default:
        return;
    }
}

DWORD Player_Clock()
{
    if (++Readings == Screenshot_At)
        Press_Print_Screen();
    if (Current)
        Act_Then_End(*Current, Current->roundObstacle ? Act_Round : Act, DONE, TIMED_OUT);
    // Only the picture at the end is looked at: the frames are drawn from
    // the settling before it.
    Unseen_Frames::Show(Current && (Current->step == SETTLE || Current->step == DONE));
    return Now += 10;
}

// The fight: once the squad has formed the player lets it fire at will
// and stands; the rounds left in his squadmates' blast weapons (rockets,
// grenades: a collateral radius) are counted at the start and as the fight
// goes on.
constexpr int FIGHT_READINGS = 1200;   // readings of the fight after the order
struct Fight {
    X_Player player;
    int orderedAt = -1;
    int blastStart = -1, blastLeft = -1;   // rounds in the squadmates' blast weapons
    int blastWeapons = 0;
    int allStart = -1, allLeft = -1;   // rounds in all their weapons
    bool opened = true;
};
Fight *Fighting = nullptr;

int Blast_Rounds(Entity_Class *const *mates, int &weapons)
{
    int n = 0;
    weapons = 0;
    for (int m = 0; m < MATES; ++m)
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (CWeapon *w = mates[m]->GetWeapon(i); w && w->GetCollateralRadius() > 0.00001f) {
                n += w->GetAmmoLeft();
                ++weapons;
            }
    return n;
}

DWORD Fight_Clock()
{
    ++Readings;
    Unseen_Frames::Show(false);
    Fight *f = Fighting;
    Entity_Class *user = User();
    if (!f || !user || !gInputSystem || !gInputSystem->controlsEnabled())
        return Now += 10;
    Play mates;
    Gather_Mates(mates, user);
    if (mates.matesFound != MATES)
        return Now += 10;
    if (f->orderedAt < 0 && Readings > START_READING) {
        f->opened = f->player.Open();
        f->player.Tap(XK_F10);   // "Squad Fire at Will"
        f->orderedAt = Readings;
        f->blastStart = Blast_Rounds(mates.mates, f->blastWeapons);
        f->allStart = 0;
        for (Entity_Class *m : mates.mates)
            f->allStart += Rounds_Left(m);
    } else if (f->orderedAt >= 0) {
        f->blastLeft = Blast_Rounds(mates.mates, f->blastWeapons);
        f->allLeft = 0;
        for (Entity_Class *m : mates.mates)
            f->allLeft += Rounds_Left(m);
        if (Readings - f->orderedAt >= FIGHT_READINGS)
            TerminateSimulation();
    }
    return Now += 10;
}

// The build's data tree with missions and text folders of the test's own:
// the two scenes may run side by side, each with its own files.
class SquadFollowTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        // Squad files are read from the text folder.
        Link_Data_Tree(MT7_BUILD_DATA_DIR, Data.path(), {"missions", "text"});
        Data.write(std::string("missions/") + WORLD, WORLD_TEXT);
        Data.write(std::string("text/") + SQUAD, SQUAD_TEXT);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        vesk_insertconfig("nosound", "0");
    }
    void TearDown() override
    {
        Current = nullptr;
        play.player.Close();
        vesk_insertconfig("nosound", "1");
        Demo_World_Flight::TearDown();
    }
    Play play;
    Temp_Dir Data;
};

TEST_F(SquadFollowTest, TheSquadFollowsHoldsGroundAndRegroupsOnItsKeysAndAnswers)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "5000");
    Now = 0;
    Current = &play;
    Timers_Set_Clock(Player_Clock);
    const std::string line = std::string(WORLD) + " -U=" + SQUAD;
    EXPECT_EQ(Fly(line.c_str()), 1);
    Current = nullptr;

    ASSERT_TRUE(play.squadFound) << "the player has no squad";
    ASSERT_EQ(play.matesFound, MATES);
    ASSERT_EQ(play.step, DONE) << "timed out waiting in step " << play.timedOutAt << ": " << play.lastSeen;
    SCOPED_TRACE(testing::Message() << "followed within " << play.followedFarthest << ", least walked "
                                    << play.movedLeast << ", drift holding " << play.heldDrift
                                    << ", player walked on " << play.playerWalkedOn << ", regrouped within "
                                    << play.regroupedFarthest);
    // Following: each squadmate walked after the player and caught up.
    EXPECT_GT(play.movedLeast, 20.0);
    // Holding: they stood while the player walked well away.
    EXPECT_LT(play.heldDrift, HOLD_DRIFT);
    EXPECT_GT(play.playerWalkedOn, 60.0);
    // Regrouping brought them back to him (the step waited for it), and a
    // squadmate answered the orders aloud.
    EXPECT_LT(play.regroupedFarthest, CLOSE);
    EXPECT_TRUE(play.answered);
    // Each key gave every squadmate its order; so did the command menu,
    // which opened with its sound and closed once its order was given (the
    // step waited for both).
    EXPECT_TRUE(play.heldOnKey);
    EXPECT_TRUE(play.followedOnKey);
    EXPECT_TRUE(play.menuOpened);
    EXPECT_TRUE(play.menuSounded);
    EXPECT_TRUE(play.heldOnMenu);

    // Turned round, the player sees his squad standing on the ground
    // behind him: their hulls in the band about the horizon, none in the
    // sky.
    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Unit_Pixels(shot, 0, 640, 150, 350), 1500);
    EXPECT_EQ(Unit_Pixels(shot, 0, 640, 0, 100), 0);
}

TEST_F(SquadFollowTest, TheSquadFollowsThePlayerRoundARowOfHouses)
{
    Data.write(std::string("missions/") + OBSTACLE_WORLD, Obstacle_World_Text());
    vesk_insertconfig(SIM_FRAMES_SETTING, "5000");
    Now = 0;
    play.roundObstacle = true;
    Current = &play;
    Timers_Set_Clock(Player_Clock);
    const std::string line = std::string(OBSTACLE_WORLD) + " -U=" + SQUAD;
    EXPECT_EQ(Fly(line.c_str()), 1);
    Current = nullptr;

    ASSERT_TRUE(play.squadFound) << "the player has no squad";
    ASSERT_EQ(play.matesFound, MATES);
    ASSERT_EQ(play.step, DONE) << "timed out waiting in step " << play.timedOutAt << ": " << play.lastSeen;
    for (int i = 0; i < MATES; ++i)
        EXPECT_GT(play.spawned[i].z, WALL_Z1) << "squadmate " << i << " starts behind the wall";
    SCOPED_TRACE(testing::Message() << "followed within " << play.followedFarthest << ", sideways beside the wall "
                                    << play.widestDetour[0] << ", " << play.widestDetour[1] << ", "
                                    << play.widestDetour[2]);
    // Each came out in front of the wall within reach of the player, and
    // none ever stood inside it: they went round its ends.
    EXPECT_LT(play.followedFarthest, CLOSE);
    EXPECT_EQ(play.enteredWall, 0);
    for (int i = 0; i < MATES; ++i)
        EXPECT_GT(play.widestDetour[i], 0.5 * (WALL_X1 - WALL_X0)) << "squadmate " << i;

    // Turned round, the player sees the wall across the middle of the view
    // and his squad on the ground this side of it.
    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(House_Pixels(shot, 240, 440, 220, 265), 1000);   // a squadmate may stand before part of it
    // Nothing of them in the sky. (A squadmate close before him reaches
    // above row 150 with his dark grey antenna: the band the squad stands
    // in starts there.)
    EXPECT_EQ(House_Pixels(shot, 0, 640, 0, 150), 0);
    EXPECT_GT(Unit_Pixels(shot, 0, 640, 150, 350), 1500);
    EXPECT_EQ(Unit_Pixels(shot, 0, 640, 0, 100), 0);
}

// The squad fires its blast weapons at an enemy: the squadmates' rockets
// and grenades are held only where their blast would fall on the squad,
// not for the squad standing round the shooter.
TEST_F(SquadFollowTest, TheSquadFiresItsRocketsAtAnEnemy)
{
    Data.write(std::string("missions/") + FIGHT_WORLD, Fight_World_Text());
    Data.write(std::string("text/") + FIGHT_SQUAD, Fight_Squad_Text());
    vesk_insertconfig(SIM_FRAMES_SETTING, "2000");
    Now = 0;
    Fight fight;
    Fighting = &fight;
    Timers_Set_Clock(Fight_Clock);
    const std::string line = std::string(FIGHT_WORLD) + " -U=" + FIGHT_SQUAD;
    EXPECT_EQ(Fly(line.c_str()), 1);
    Fighting = nullptr;
    fight.player.Close();
    ASSERT_TRUE(fight.opened);
    ASSERT_GE(fight.orderedAt, 0) << "the squad never formed";
    ASSERT_GT(fight.blastWeapons, 0) << "the squadmates carry rockets";
    SCOPED_TRACE(testing::Message() << "blast rounds " << fight.blastStart << " -> " << fight.blastLeft
                                    << ", all rounds " << fight.allStart << " -> " << fight.allLeft);
    EXPECT_LT(fight.blastLeft, fight.blastStart) << "the squad fired its rockets";
}

}  // namespace squad_follow_gl_test
