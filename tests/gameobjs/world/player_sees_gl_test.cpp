// What a player sees of the world's rules, flown through the simulation's
// entry point on worlds of the test's own (the demo terrain, the player's
// gear facing -z at its middle), the run's seed and step fixed and the
// pictures taken with the player's screenshot key at set frames:
// - F8's outside view follows the player's gear: two frames apart while it
//   walks the gear stands in the middle of the picture, and the camera
//   keys turn the view about it;
// - a building that falls with a blast shows the blast's fire;
// - a flag a gear carries rides on its back;
// - the HUD goes dark with the scene as the mission fades out;
// - an enemy brought back after its pilot's death fights again;
// - "Imaging System" lights the scene through the night-vision scope until
//   a cinematic scene switches it off;
// - under water the pilot sees the world tinted blue;
// - the mouse alone brings a unit standing off to the right under the
//   sight, which stays in the middle of the screen, and holds it there;
//   the heading tape turns the way the picture does, for the mouse and for
//   "Steer Right" (D) alike, and the mouse moved up raises the aim; fired
//   on, the unit is hit;
// - in every unit the player can sit in, "Steer Right" turns the picture,
//   the radar and the heading tape right;
// - the side steps walk the gear the way they name, its view facing ahead;
// - the compass marks a nav point out of view at the edge on its side;
// - the tactical map shows the ground as the view does, and the mouse over
//   it picks the ground drawn there.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/displays.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/event_script.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"

namespace player_sees_gl_test {

using namespace sim_flight;

namespace {

const char WORLD_HEAD[] =
    "World_Status\n{\n"
    "    Fog_Min: 200.0;\n    Fog_Max: 600.0;\n    Fog_Intensity: 0.8;\n"
    "    Fog_Red: 150; Fog_Green: 170; Fog_Blue: 200; Fog_Alpha: 255;\n"
    "    Clipping: 800;\n    Light_Ambiant: 0.35;\n    Light_Diffuse: 0.6;\n"
    "    Light_X: -1.0; Light_Y: 1.0; Light_Z: 0.5;\n"
    "    Light_Red: 255; Light_Green: 240; Light_Blue: 220;\n}\n"
    "Terrain_File { demo.lzm }\n"
    "Sky_File\n{\n    Geometry: skydome.x\n    Texture: sky1.bmp\n}\n"
    "Team_Config\n{\n    Team_1\n    Offensive\n}\n"
    "Team_Config\n{\n    Team_2\n    Offensive\n}\n"
    "User_Header\n{\n"
    "    Object_definition_file { Bipeded_Object warden Team_1 }\n"
    "    Object_World_State\n    {\n"
    "        Object_position: 1440.0; 12.0; 2000.0;\n"
    "        Object_Rotation: 0.0; 0.0; 0.0;\n    }\n"
    "    Object_Name: Player\n}\n";

// One more object of the world: kind, definition, team, place, heading.
std::string Object(const char *kind, const char *definition, const char *team, double z, double heading,
                   const char *name)
{
    return std::string("Object_Header\n{\n    Object_definition_file { ") + kind + " " + definition + " " + team +
           " }\n    Object_World_State\n    {\n        Object_position: 1440.0; 12.0; " + std::to_string(z) +
           ";\n        Object_Rotation: " + std::to_string(heading) + "; 0.0; 0.0;\n    }\n    Object_Name: " +
           name + "\n}\n";
}

// The same placed `x` metres along the world's x axis (the cockpit view of
// the player, who looks along -z, shows x growing to its left).
std::string Object_At(const char *kind, const char *definition, const char *team, double x, double z, double heading,
                      const char *name)
{
    std::string text = Object(kind, definition, team, z, heading, name);
    const std::string from = "Object_position: 1440.0;";
    text.replace(text.find(from), from.size(), "Object_position: " + std::to_string(x) + ";");
    return text;
}

// The frames at which the player presses his screenshot key, and what the
// test does at the start of each frame.
struct Plan {
    std::vector<int> shots;
    std::function<void(int frame)> act;
    int lastFrame = -1;
} The_Plan;

DWORD Planned_Clock()
{
    const DWORD now = Fake_Clock();
    if (!World || !Global_Entity_List || static_cast<int>(World->GetGameFrames()) == The_Plan.lastFrame)
        return now;
    const int frame = static_cast<int>(World->GetGameFrames());
    The_Plan.lastFrame = frame;
    if (std::find(The_Plan.shots.begin(), The_Plan.shots.end(), frame) != The_Plan.shots.end())
        Press_Print_Screen();
    // Only the two frames before each picture are drawn: the key pressed
    // now writes the frame last presented.
    Unseen_Frames::Show(std::any_of(The_Plan.shots.begin(), The_Plan.shots.end(),
                                    [frame](int shot) { return shot > frame && shot <= frame + 2; }));
    if (The_Plan.act)
        The_Plan.act(frame);
    return now;
}

// The first unit of the entity list of the class, other than the player's.
template <class Unit> Unit *Find()
{
    if (!Global_Entity_List)
        return nullptr;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Unit *unit = dynamic_cast<Unit *>(*slot);
        if (unit && unit != World->GetUserEntity())
            return unit;
    }
    return nullptr;
}

// Pixels of a box that differ by more than `by` in some channel.
int Changed_Pixels(const Screenshot &a, const Screenshot &b, int fromX, int toX, int fromY, int toY, int by)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) > by || std::abs(p.g - q.g) > by || std::abs(p.b - q.b) > by;
        }
    return n;
}

// Pixels of fire: bright, red and yellow over blue.
int Fire_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r > 200 && c.g > 90 && c.r > c.b + 70;
        }
    return n;
}

// The mean column of the units' hull pixels in the band of the horizon,
// left of the panels at the right edge; -1 when there are too few to tell.
double Hull_Column(const Screenshot &shot)
{
    double sum = 0;
    int n = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 0; x < 530; ++x) {
            const Rgb c = shot.At(x, y);
            if (c.r > c.g + 15 && c.g > c.b) {
                sum += x;
                ++n;
            }
        }
    return n >= 20 ? sum / n : -1;
}

// The heading tape's tall tick (each quarter of the compass) nearest the
// middle of the screen: its column, -1 when none is drawn. The ticks are
// drawn light over the sky at the top of the screen, the tall ones down
// past the short ones.
int Tall_Tick_Column(const Screenshot &shot)
{
    int best = -1;
    for (int x = 0; x < Screenshot::WIDTH; ++x) {
        const Rgb c = shot.At(x, 5);
        if (c.r > 160 && c.g > 160 && (best < 0 || std::abs(x - 320) < std::abs(best - 320)))
            best = x;
    }
    return best;
}

// The radar's disc at the lower left: the column of its middle, and the
// mean column of the contacts' squares drawn red over its green, -1 when
// none is drawn.
constexpr double RADAR_MIDDLE = 85;
double Radar_Contact_Column(const Screenshot &shot)
{
    double sum = 0;
    int n = 0;
    for (int y = 300; y < Screenshot::HEIGHT; ++y)
        for (int x = 0; x < 180; ++x) {
            const Rgb c = shot.At(x, y);
            if (c.r > c.g + 40 && c.r > c.b + 60) {
                sum += x;
                ++n;
            }
        }
    return n > 0 ? sum / n : -1;
}

// The first row from the top at a column that is ground (green over blue),
// -1 when none.
int Horizon_Row(const Screenshot &shot, int x)
{
    for (int y = 30; y < Screenshot::HEIGHT; ++y) {
        const Rgb c = shot.At(x, y);
        if (c.g > c.b + 10)
            return y;
    }
    return -1;
}

}   // namespace

class PlayerSees : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        The_Plan = Plan();
        // Squad files are read from the text folder.
        Link_Data_Tree(MT7_BUILD_DATA_DIR, Data.path(), {"missions", "text"});
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
    void TearDown() override
    {
        vesk_insertconfig(SIM_EVENTS_SETTING, "");
        Demo_World_Flight::TearDown();
    }
    // The world of the player and `more`, with the keys of `events`, flown
    // for `frames` frames.
    // With `squad`, the player leads the squad of that squad file's text.
    // With `seat`, the player sits in that unit (its kind and definition,
    // as "Jeep_Object drover") in place of his gear.
    void Fly_World(const std::string &more, const std::string &events, int frames, const std::string &squad = "",
                   const std::string &seat = "")
    {
        std::string head = WORLD_HEAD;
        if (!seat.empty()) {
            const std::string gear = "Bipeded_Object warden Team_1";
            head.replace(head.find(gear), gear.size(), seat + " Team_1");
        }
        Data.write("missions/scene.wld", head + more);
        Home.write("scene.events", events);
        vesk_insertconfig(SIM_EVENTS_SETTING, (Home.path() + "/scene.events").c_str());
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(frames).c_str());
        Timers_Set_Clock(Planned_Clock);
        if (squad.empty()) {
            EXPECT_EQ(Fly("scene.wld"), 1);
        } else {
            Data.write("text/scene.sqd", squad);
            EXPECT_EQ(Fly("scene.wld -U=scene.sqd"), 1);
        }
        Timers_Set_Clock(nullptr);
    }
    Screenshot Shot(int n) const
    {
        char name[32];
        snprintf(name, sizeof name, "mt7-%03d.tga", n);
        return Screenshot(Pref_File(name));
    }

    Temp_Dir Data;
};

// F8, then the gear walks; it stops; the camera key turns the view.
TEST_F(PlayerSees, TheOutsideViewFollowsTheGearAndTurnsAboutIt)
{
    Units_Asleep();
    // Standing is looked at well after the gear has come to rest.
    The_Plan.shots = {40, 42, 100, 102, 132};
    Fly_World("", "1 press F8\n5 down W\n60 up W\n104 down Left\n130 up Left\n", 135);
    const Screenshot walking(Shot(0)), later(Shot(1)), still(Shot(2)), stillAgain(Shot(3)), turned(Shot(4));
    for (const Screenshot *shot : {&walking, &later, &still, &stillAgain, &turned})
        ASSERT_TRUE(shot->Complete());
    // The gear in the middle of the picture in every frame, walking or not.
    int n = 0;
    for (const Screenshot *shot : {&walking, &later, &still, &stillAgain, &turned})
        EXPECT_GT(shot->Hull_Pixels(240, 400, 140, 400), 400) << "the gear is in the middle of picture " << n++;
    // Standing, two frames show the same; the camera key turns the view.
    const int area = 640 * 480;
    EXPECT_LT(Changed_Pixels(still, stillAgain, 0, 640, 0, 480, 24), area / 50);
    EXPECT_GT(Changed_Pixels(stillAgain, turned, 0, 640, 0, 480, 24), area / 10) << "\"Camera Left\" turned the view";
}

// A building that collapses with a blast shows its fire; one that falls
// in dust shows none.
TEST_F(PlayerSees, ABuildingsDeathShowsItsBlast)
{
    Units_Asleep();
    The_Plan.shots = {30, 34};
    The_Plan.act = [](int frame) {
        if (frame != 31)
            return;
        if (Building_Class *house = Find<Building_Class>())
            house->Death();
    };
    Fly_World(Object("Building_Object_No_Smoke", "house", "Team_2", 1945.0, 0.0, "House1"), "", 36);
    const Screenshot before(Shot(0)), after(Shot(1));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(after.Complete());
    EXPECT_LT(Fire_Pixels(before, 120, 520, 60, 360), 20);
    EXPECT_GT(Fire_Pixels(after, 120, 520, 60, 360), 200) << "the blast's fire where the house stood";
}

// A gear that takes a flag carries it on its back, seen from behind: the
// same frame with and without the flag differs over the gear alone.
TEST_F(PlayerSees, ACarriedFlagRidesOnItsCarrier)
{
    Units_Asleep();
    static bool carry;
    The_Plan.shots = {34};
    The_Plan.act = [](int frame) {
        if (frame != 31 || !carry)
            return;
        CGear *carrier = Find<CGear>();
        if (!carrier)
            return;
        if (Global_Config && Global_Config->GetAsciiPath())
            Set_Path(Global_Config->GetAsciiPath());
        char name[] = "flag";
        CFlag_Class *flag = new CFlag_Class(name, nullptr, nullptr);
        carrier->AttachFlag(flag);
        flag->Release();
    };
    const std::string carrier = Object("Bipeded_Object", "warden", "Team_2", 1975.0, 0.0, "Carrier");
    carry = false;
    Fly_World(carrier, "", 36);
    carry = true;
    The_Plan.lastFrame = -1;
    Fly_World(carrier, "", 36);
    const Screenshot without(Shot(0)), with(Shot(1));
    ASSERT_TRUE(without.Complete());
    ASSERT_TRUE(with.Complete());
    ASSERT_GT(without.Hull_Pixels(240, 400, 100, 400), 100) << "the carrier stands ahead";
    EXPECT_GT(Changed_Pixels(without, with, 240, 400, 0, 400, 30), 40) << "the flag is drawn";
    EXPECT_EQ(Changed_Pixels(without, with, 0, 200, 0, 480, 30) + Changed_Pixels(without, with, 440, 640, 0, 480, 30),
              0)
        << "and only on its carrier";
}

// The house ahead, lit green by the imaging system ("I"); a cinematic scene
// switches it off and the house looks as before.
TEST_F(PlayerSees, TheImagingSystemLightsTheSceneUntilACinematic)
{
    Units_Asleep();
    // After the mission's fade-in.
    The_Plan.shots = {30, 38, 46};
    The_Plan.act = [](int frame) {
        if (frame == 42 && World)
            World->SetCinematicControl(true);
    };
    Fly_World(Object("Building_Object_No_Smoke", "house", "Team_2", 1960.0, 0.0, "House1"), "33 press I\n", 48);
    const Screenshot before(Shot(0)), scope(Shot(1)), after(Shot(2));
    for (const Screenshot *shot : {&before, &scope, &after})
        ASSERT_TRUE(shot->Complete());
    const int house = Changed_Pixels(before, scope, 0, 640, 0, 480, 30);
    EXPECT_GT(house, 2000) << "the scope lights the house";
    EXPECT_LT(Changed_Pixels(before, after, 0, 640, 0, 480, 30), house / 10) << "and the cinematic ends it";
}

// The player's gear with its head under water sees the world through the
// water's tint: the grass at the foot of the picture turns blue. The
// water rises over the gear between the two pictures.
TEST_F(PlayerSees, UnderWaterThePilotsViewIsTinted)
{
    Units_Asleep();
    The_Plan.shots = {28, 38};
    The_Plan.act = [](int frame) {
        if (frame == 30 && World && World->GetUserEntity())
            SetWaterLevel(static_cast<float>(World->GetUserEntity()->Get_Transform()->p[1] + 40.0));
    };
    Fly_World("", "", 40);
    const Screenshot above(Shot(0)), under(Shot(1));
    ASSERT_TRUE(above.Complete());
    ASSERT_TRUE(under.Complete());
    int tinted = 0, grass = 0;
    for (int x = 20; x < 620; x += 20) {
        const Rgb before = above.At(x, 470), after = under.At(x, 470);
        grass += before.g > before.b + 20;
        tinted += after.b > before.b + 60 && after.b > after.r + 20;
    }
    EXPECT_GT(grass, 20) << "grass below the gear";
    EXPECT_GT(tinted, 20) << "the same ground seen through the water's blue";
}

// An enemy that fought, died with its pilot and was brought back fights
// again.
TEST_F(PlayerSees, ARespawnedEnemyFiresAgain)
{
    static constexpr int LAST_FRAME = 400;
    vesk_insertconfig(SIM_SEED_SETTING, "40");
    struct Fight {
        CGear *enemy = nullptr;
        int start = -1, diedAt = -1, backAt = -1;
        int roundsBefore = -1, roundsBack = -1, roundsAfter = -1;
    };
    static Fight fight;
    fight = Fight();
    The_Plan.act = [](int frame) {
        if (!fight.enemy) {
            // Held until the end, whatever the lists do with it.
            fight.enemy = Find<CGear>();
            if (fight.enemy) {
                fight.enemy->Add_Ref();
                fight.start = Rounds_Left(fight.enemy);
            }
            return;
        }
        CGear *enemy = fight.enemy;
        if (frame == LAST_FRAME) {
            enemy->Release();
            return;
        }
        if (frame > LAST_FRAME)
            return;
        if (fight.diedAt < 0) {
            if (Rounds_Left(enemy) < fight.start - 2) {
                fight.roundsBefore = Rounds_Left(enemy);
                enemy->DeathOrInjury(false);
                fight.diedAt = frame;
            }
            return;
        }
        if (fight.backAt < 0 && frame >= fight.diedAt + 20) {
            World->RespawnEntity(enemy, 0, *Terrain);
            fight.backAt = frame;
            fight.roundsBack = Rounds_Left(enemy);
            return;
        }
        if (fight.backAt >= 0)
            fight.roundsAfter = Rounds_Left(enemy);
    };
    Fly_World(Object("Bipeded_Object", "warden", "Team_2", 1940.0, 180.0, "Raider"), "", LAST_FRAME + 3);
    ASSERT_NE(fight.enemy, nullptr);
    ASSERT_GE(fight.diedAt, 0) << "the enemy fought first";
    ASSERT_GE(fight.backAt, 0);
    EXPECT_LT(fight.roundsAfter, fight.roundsBack) << "back, it fires again";
}

// The player, the mouse alone in his hand, brings a gear standing 50 m
// ahead and 20 degrees to the right of his nose under his sight, which
// stays in the middle of the screen: the picture turns right (the gear
// comes from the right to the middle) and so does the heading tape (its
// ticks move left with the picture). The mouse brought back turns the view
// back. "Steer Right" (D) turns the picture and the tape the same way as
// the mouse to the right. The mouse moved up raises the aim: the horizon
// sinks under the sight. At last he aims at the gear again and fires: it
// is hit.
TEST_F(PlayerSees, TheMouseAimsWhereTheViewAndTheHeadingTapeTurn)
{
    Units_Asleep();
    static int armourBefore, armourAfter;
    armourBefore = armourAfter = -1;
    The_Plan.shots = {30, 50, 70, 90, 110};
    The_Plan.act = [](int frame) {
        CGear *enemy = Find<CGear>();
        if (!enemy)
            return;
        if (frame == 112)
            armourBefore = enemy->GetArmor();
        if (frame == 178)
            armourAfter = enemy->GetArmor();
    };
    // 20 degrees to the right: 0.33 of the sideways aim's 60 degrees, at
    // the default 0.005 a pixel; 30 pixels up raise the aim by 6 degrees.
    const std::string events = "31 mouse 66 0\n51 mouse -66 0\n71 down D\n76 up D\n91 mouse 0 -30\n"
                               "111 mouse 0 30\n113 press R\n114 aim 20\n140 down Mouse Button 0\n"
                               "175 up Mouse Button 0\n";
    Fly_World(Object_At("Bipeded_Object", "warden", "Team_2", 1440.0 - 18.2, 1950.0, 180.0, "Target"), events, 180);
    const Screenshot start(Shot(0)), turned(Shot(1)), back(Shot(2)), steered(Shot(3)), raised(Shot(4));
    for (const Screenshot *shot : {&start, &turned, &back, &steered, &raised})
        ASSERT_TRUE(shot->Complete());

    // The mouse to the right: the gear comes under the sight in the middle.
    const double before = Hull_Column(start), aimed = Hull_Column(turned);
    ASSERT_GT(before, 320 + 80) << "the gear stands to the right";
    EXPECT_NEAR(aimed, 320, 20) << "the mouse brought it under the sight";
    int green = 0;
    for (int y = 225; y < 255; ++y)
        for (int x = 305; x < 335; ++x) {
            const Rgb c = turned.At(x, y);
            green += c.g > 200 && c.r < 100 && c.b < 100;
        }
    EXPECT_GT(green, 10) << "the sight is drawn in the middle";
    // The tape turned with the picture: its ticks moved left as the gear did.
    const int tickStart = Tall_Tick_Column(start), tickTurned = Tall_Tick_Column(turned);
    ASSERT_GE(tickStart, 0);
    ASSERT_GE(tickTurned, 0);
    EXPECT_LT(tickTurned, tickStart - 30) << "the heading tape turned right with the picture";
    // Brought back, the view is as it was.
    EXPECT_NEAR(Hull_Column(back), before, 8);
    EXPECT_NEAR(Tall_Tick_Column(back), tickStart, 3);

    // "Steer Right": the picture and the tape both turn right.
    const double steeredColumn = Hull_Column(steered);
    ASSERT_GE(steeredColumn, 0);
    EXPECT_LT(steeredColumn, Hull_Column(back) - 30) << "the picture turned right";
    EXPECT_LT(Tall_Tick_Column(steered), Tall_Tick_Column(back) - 10) << "and the heading tape with it";

    // The mouse up: the aim rises, the horizon sinks below the sight.
    const int horizonBefore = Horizon_Row(steered, 60), horizonAfter = Horizon_Row(raised, 60);
    ASSERT_GE(horizonBefore, 0);
    EXPECT_GT(horizonAfter, horizonBefore + 15) << "the aim rose";

    ASSERT_GT(armourBefore, 0);
    EXPECT_LT(armourAfter, armourBefore) << "the gear under the sight was hit";
}

// In each unit the player can sit in, "Steer Right" (D, with "Forward"
// held: the jeep turns only as it rolls) turns the picture to the right:
// a gear standing straight ahead goes off to the left of the screen, its
// contact on the radar goes left of the disc's middle, the heading tape's
// ticks (in the units whose cockpit shows the tape) run left with them,
// and the unit's nose swings away from its first axis, which the cockpit
// view shows on the left. The keys read "Steer Left" positive; the units
// turn toward their first axis on a positive steer, and their controls
// took the pair turned round, so D turned the picture left.
TEST_F(PlayerSees, SteerRightTurnsEveryUnitsPictureRadarAndHeadingTapeRight)
{
    Units_Asleep();
    struct Case {
        const char *seat;
        bool tape;     // its cockpit shows the heading tape
        int release;   // the frame the keys are let go (the jeep gathers speed first)
    } cases[] = {{"Bipeded_Object warden", true, 41}, {"HoverTank_Object skimmer", false, 41},
                 {"Jeep_Object drover", false, 56},   {"Plane_Object kestrel", false, 41},
                 {"Mount_Object pacer", true, 41},    {"ChickenWalker_Object stalker", true, 41}};
    static double noseX;
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seat);
        The_Plan = Plan();
        noseX = 0;
        The_Plan.shots = {30, c.release + 11};
        The_Plan.act = [](int frame) {
            Entity_Class *user = World ? World->GetUserEntity() : nullptr;
            if (user)
                noseX = -user->Get_Transform()->Row(2).x;
        };
        const std::string up = std::to_string(c.release);
        Fly_World(Object("Bipeded_Object", "warden", "Team_2", 1930.0, 180.0, "Target"),
                  "31 down W\n31 down D\n" + up + " up D\n" + up + " up W\n", c.release + 13, "", c.seat);
        // Each flight numbers its pictures on from the last.
        const Screenshot before(Shot(2 * run)), after(Shot(2 * run + 1));
        ++run;
        ASSERT_TRUE(before.Complete());
        ASSERT_TRUE(after.Complete());
        EXPECT_LT(noseX, -0.05) << "the nose swung away from the first axis (the view's left)";
        const double ahead = Hull_Column(before), turned = Hull_Column(after);
        EXPECT_NEAR(ahead, 320, 30) << "the gear stands ahead";
        EXPECT_TRUE(turned >= 0 && turned < ahead - 30)
            << "the picture turned right: the gear went left, to " << turned;
        const double dotAhead = Radar_Contact_Column(before), dotTurned = Radar_Contact_Column(after);
        EXPECT_NEAR(dotAhead, RADAR_MIDDLE, 3) << "its contact stands ahead on the radar";
        EXPECT_LT(dotTurned, dotAhead - 3) << "and went left of the middle";
        // The tall ticks stand a quarter turn apart on the tape: the
        // nearest to the middle may be the next one after a turn, so the
        // tape's move is taken within half that spacing (the units turn
        // less than an eighth of a turn here).
        const int tickBefore = Tall_Tick_Column(before), tickAfter = Tall_Tick_Column(after);
        if (!c.tape)
            continue;
        ASSERT_GE(tickBefore, 0);
        ASSERT_GE(tickAfter, 0);
        const double spacing = 90 * (Screenshot::WIDTH - 20) / 180.0;
        EXPECT_LT(std::remainder(tickAfter - tickBefore, spacing), -10)
            << "the heading tape turned right with the picture";
    }
}

// "Side Step Left" (Q) walks the player's gear off to the left of its view
// (toward its first axis), the torso and its view kept facing ahead: a
// gear standing ahead goes right in the picture, and the heading tape
// stays. "Side Step Right" (E) the other way. (The torso's aim by the
// mouse took the torso's whole twist, so the view swung round with the
// legs as they turned to walk sideways.)
TEST_F(PlayerSees, TheSideStepsWalkTheGearTheWayTheyNameFacingAhead)
{
    Units_Asleep();
    static double startX, endX;
    struct Case {
        const char *key;
        double side;   // the sign of the gear's walk along x, and of the picture's move
    } cases[] = {{"Q", 1.0}, {"E", -1.0}};
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        The_Plan = Plan();
        startX = endX = 0;
        The_Plan.shots = {30, 50};
        The_Plan.act = [](int frame) {
            Entity_Class *user = World ? World->GetUserEntity() : nullptr;
            if (user && frame == 30)
                startX = user->Get_Transform()->p[0];
            if (user && frame == 49)
                endX = user->Get_Transform()->p[0];
        };
        Fly_World(Object("Bipeded_Object", "warden", "Team_2", 1950.0, 180.0, "Target"),
                  std::string("31 down ") + c.key + "\n52 up " + c.key + "\n", 54);
        const Screenshot before(Shot(2 * run)), after(Shot(2 * run + 1));
        ++run;
        ASSERT_TRUE(before.Complete());
        ASSERT_TRUE(after.Complete());
        EXPECT_GT(c.side * (endX - startX), 1.0) << "the gear walked along x from " << startX << " to " << endX;
        const double ahead = Hull_Column(before), moved = Hull_Column(after);
        EXPECT_NEAR(ahead, 320, 30) << "the gear stands ahead";
        EXPECT_TRUE(moved >= 0 && c.side * (moved - ahead) > 5) << "the picture moved the other way, to " << moved;
        const int tickBefore = Tall_Tick_Column(before), tickAfter = Tall_Tick_Column(after);
        ASSERT_GE(tickBefore, 0);
        EXPECT_NEAR(tickAfter, tickBefore, 15) << "the view kept its heading";
    }
}

// A nav point off to the side, out of view, is shown by the compass's mark
// at the screen's edge on its side: to the right of the view at the right
// edge, to its left at the left edge (the view shows x growing to its
// left).
TEST_F(PlayerSees, TheCompassMarksANavPointOutOfViewAtTheEdgeOnItsSide)
{
    Units_Asleep();
    static double sideX;
    struct Case {
        double x;     // the nav point's place along x, level with the gear
        bool right;   // it lies to the right of the view
    } cases[] = {{1440.0 - 200.0, true}, {1440.0 + 200.0, false}};
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right ? "right" : "left");
        The_Plan = Plan();
        sideX = c.x;
        The_Plan.shots = {30};
        The_Plan.act = [](int frame) {
            Entity_Class *user = World ? World->GetUserEntity() : nullptr;
            if (frame == 10 && user) {
                const Vector_3D_Class at = user->Get_Transform()->Position();
                char name[] = "Side";
                // Magenta, opaque (the colour word holds red in its low byte).
                user->AddCheckPoint(Vector_3D_Class(sideX, at.y, at.z), name, 0xFFFF00FFu, 0);
            }
        };
        Fly_World("", "", 32);
        const Screenshot shot(Shot(run++));
        ASSERT_TRUE(shot.Complete());
        auto marks = [&](int fromX, int toX) {
            int n = 0;
            for (int y = 0; y < Screenshot::HEIGHT; ++y)
                for (int x = fromX; x < toX; ++x) {
                    const Rgb p = shot.At(x, y);
                    n += p.r > p.g + 60 && p.b > p.g + 40;
                }
            return n;
        };
        const int left = marks(0, 200), right = marks(440, Screenshot::WIDTH);
        EXPECT_GT(c.right ? right : left, 5) << "the mark stands at the edge on the nav point's side";
        EXPECT_EQ(c.right ? left : right, 0) << "and not on the other";
    }
}

namespace {

// The tactical map's frames run without the game's frame count: its
// picture is taken at a reading of the clock, and once the map is drawn
// the ground points under the mouse along the middle row are read, each
// column of the screen in turn (the mouse put back before the map looks
// at it, so nothing scrolls).
struct Map_Look {
    int openAt = -1;   // the reading the map was first seen open
    bool read = false;
    std::vector<Vector_3D_Class> row;   // the ground point under each column of the middle row
    Vector_3D_Class above;              // under the middle column, 100 pixels up
} Map;

constexpr int MAP_SHOT_AFTER = 60;   // readings from the map's opening to its picture

DWORD Map_Clock()
{
    const DWORD now = Fake_Clock();
    Unseen_Frames::Show(true);
    if (World && World->GetGameFrames() == 5)
        World->EnableTacticalMap(true);
    if (!World || World->GetMainLoopMode() != MAINLOOP_TACTICAL || !Global_TacticalMap)
        return now;
    if (Map.openAt < 0) {
        Map.openAt = Readings;
        Screenshot_At = Readings + MAP_SHOT_AFTER;
    }
    if (!Map.read && Readings == Screenshot_At) {
        Map.read = true;
        const int x = Global_Sys_MouseX, y = Global_Sys_MouseY;
        for (int c = 0; c < Screenshot::WIDTH; ++c) {
            Global_Sys_MouseX = c;
            Global_Sys_MouseY = Screenshot::HEIGHT / 2;
            Map.row.push_back(Global_TacticalMap->ConvertMousePointTo3D());
        }
        Global_Sys_MouseX = Screenshot::WIDTH / 2;
        Global_Sys_MouseY = Screenshot::HEIGHT / 2 - 100;
        Map.above = Global_TacticalMap->ConvertMousePointTo3D();
        Global_Sys_MouseX = x;
        Global_Sys_MouseY = y;
    }
    return now;
}

}   // namespace

// The tactical map ("M") shows the ground as the cockpit view does, seen
// from above: a gear of his side standing off to the right of the
// player's view (along -x) is drawn right of the player's own, and what
// lies ahead (along -z) above it; the mouse over a point of the map picks
// the ground drawn there, so a click on the gear gives an order to go
// where it stands.
TEST_F(PlayerSees, TheTacticalMapShowsTheGroundAsTheViewDoesAndTheMousePicksIt)
{
    Units_Asleep();
    Map = Map_Look();
    constexpr double SIDE = 30.0;
    Data.write("missions/scene.wld",
               WORLD_HEAD + Object_At("Bipeded_Object", "warden", "Team_1", 1440.0 - SIDE, 2000.0, 0.0, "Aside"));
    Home.write("scene.events", "20 press M\n");
    vesk_insertconfig(SIM_EVENTS_SETTING, (Home.path() + "/scene.events").c_str());
    vesk_insertconfig(SIM_FRAMES_SETTING, "110");
    Timers_Set_Clock(Map_Clock);
    EXPECT_EQ(Fly("scene.wld"), 1);
    Timers_Set_Clock(nullptr);
    ASSERT_GE(Map.openAt, 0) << "the map opened";
    ASSERT_TRUE(Map.read);
    const Screenshot shot(Shot(0));
    ASSERT_TRUE(shot.Complete());

    // The two gears' hulls along the middle band: the player's in the
    // middle, the other one's to the right of it.
    std::vector<int> columns(Screenshot::WIDTH, 0);
    for (int y = 200; y < 280; ++y)
        for (int x = 0; x < Screenshot::WIDTH; ++x) {
            const Rgb c = shot.At(x, y);
            columns[x] += c.r > c.g + 15 && c.g > c.b;
        }
    double own = 0, other = 0;
    int nOwn = 0, nOther = 0;
    for (int x = 0; x < Screenshot::WIDTH; ++x) {
        if (std::abs(x - 320) < 15) {
            own += x * columns[x];
            nOwn += columns[x];
        } else if (x > 335) {
            other += x * columns[x];
            nOther += columns[x];
        }
    }
    ASSERT_GT(nOwn, 10) << "the player's gear is drawn in the middle";
    ASSERT_GT(nOther, 10) << "the other gear is drawn right of it";
    own /= nOwn;
    other /= nOther;
    // The mouse over the other gear picks the ground it stands on, and the
    // mouse above the middle picks ground ahead of the player.
    const Vector_3D_Class picked = Map.row[static_cast<int>(std::lround(other))];
    EXPECT_NEAR(picked.x, 1440.0 - SIDE, 3.0) << "the point under the mouse is where the gear stands";
    EXPECT_NEAR(picked.z, 2000.0, 3.0);
    const Vector_3D_Class middle = Map.row[static_cast<int>(std::lround(own))];
    EXPECT_NEAR(middle.x, 1440.0, 3.0);
    EXPECT_LT(Map.above.z, middle.z - 5.0) << "above the middle lies the ground ahead (-z)";
}

// The squad's command menu ("Command Group", F9) stands at the upper left
// with its bracket on its right, the arms reaching back toward it; Escape
// closes it, and the mission goes on unpaused (the pause menu opened over
// the command menu and, closed again, left it open).
TEST_F(PlayerSees, EscapeClosesTheSquadsCommandMenu)
{
    Units_Asleep();
    static bool openAfterF9, openAfterEscape, wentOn;
    openAfterF9 = openAfterEscape = wentOn = false;
    The_Plan.shots = {38, 48};
    The_Plan.act = [](int frame) {
        if (frame == 36)
            openAfterF9 = Global_Hud_Tactical_Active;
        if (frame == 46) {
            openAfterEscape = Global_Hud_Tactical_Active;
            wentOn = World->GetMainLoopMode() != MAINLOOP_PAUSE;
        }
    };
    const std::string mate = Object("Bipeded_Object", "warden", "Team_1", 2025.0, 0.0, "Mate1");
    Fly_World("", "30 press F9\n40 press Escape\n", 50, mate);
    EXPECT_TRUE(openAfterF9) << "F9 opened the menu";
    EXPECT_FALSE(openAfterEscape) << "Escape closed it";
    EXPECT_TRUE(wentOn) << "and the mission went on unpaused";

    const Screenshot open(Shot(0)), closed(Shot(1));
    ASSERT_TRUE(open.Complete());
    ASSERT_TRUE(closed.Complete());
    // What the menu draws: its box, texts and bracket, at the upper left.
    auto changed = [&](int x, int y) {
        const Rgb p = open.At(x, y), q = closed.At(x, y);
        return std::abs(p.r - q.r) > 12 || std::abs(p.g - q.g) > 12 || std::abs(p.b - q.b) > 12;
    };
    int right = -1;
    for (int y = 100; y < 300; ++y)
        for (int x = 60; x < 400; ++x)
            if (changed(x, y))
                right = std::max(right, x);
    ASSERT_GT(right, 100) << "the menu was drawn";
    int bar = 0;
    for (int y = 100; y < 300; ++y)
        bar += changed(right, y);
    EXPECT_GT(bar, 30) << "the rightmost column is the bracket's bar, its arms reaching left";
}

// A player with a squadmate opens the command menu (F9), picks the whole
// squad (1), then Attack (2), and only then targets the enemy ahead
// ("Nearest Enemy", R): the attack menu's first line, his own target (1),
// sends the squadmate at it, and the menu is gone from the screen.
TEST_F(PlayerSees, TheAttackMenuSendsTheSquadAtATargetChosenWhileItIsOpen)
{
    Units_Asleep();
    static int orderedAt, closedAt;
    static bool targeted, attackOpen;
    orderedAt = closedAt = -1;
    targeted = attackOpen = false;
    The_Plan.shots = {36, 58, 76};
    The_Plan.act = [](int frame) {
        Entity_Class *user = World->GetUserEntity();
        CFireControl *panel = user ? user->GetFireControlPanel() : nullptr;
        Squad_Class *squad = user && user->GetBrain() ? user->GetBrain()->squad : nullptr;
        if (!panel || !squad || !squad->Alpha().units[0].unit)
            return;
        if (frame == 58) {
            targeted = panel->GetTargetingReticle()->GetTargetEntity() != nullptr;
            attackOpen = Global_Hud_Tactical_Active;
        }
        if (orderedAt < 0 && squad->Alpha().units[0].active.kind == SQUAD_ORDER_ATTACK)
            orderedAt = frame;
        if (frame > 58 && closedAt < 0 && !Global_Hud_Tactical_Active)
            closedAt = frame;
    };
    const std::string mate = Object("Bipeded_Object", "warden", "Team_1", 2025.0, 0.0, "Mate1");
    const std::string enemy = Object("Bipeded_Object", "warden", "Team_2", 1940.0, 0.0, "Enemy");
    Fly_World(enemy, "40 press F9\n44 press 1\n48 press 2\n54 press R\n60 press 1\n", 80, mate);
    EXPECT_TRUE(targeted) << "R targeted the enemy";
    EXPECT_TRUE(attackOpen) << "the attack menu was open";
    EXPECT_GE(orderedAt, 60) << "the squadmate was sent at the target";
    EXPECT_LE(orderedAt, 62) << "at the press of 1";
    EXPECT_GE(closedAt, 60) << "and the menu closed";
    EXPECT_LE(closedAt, 62);

    // On the screen, left of the target's mark in the middle and below the
    // target panel: the menu over the view while it is open, gone after.
    const Screenshot before(Shot(0)), open(Shot(1)), after(Shot(2));
    ASSERT_TRUE(before.Complete() && open.Complete() && after.Complete());
    EXPECT_GT(Changed_Pixels(before, open, 60, 250, 104, 260, 12), 2000) << "the menu shown";
    EXPECT_LT(Changed_Pixels(before, after, 60, 250, 104, 260, 12), 50) << "and gone";
}

}   // namespace player_sees_gl_test
