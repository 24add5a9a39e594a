// An enemy patrol meets the player, flown through the simulation's entry
// point as `mt7 --simonly` does, on a world of the test's own (the player's
// gear alone on the demo terrain and an enemy gear ahead of it) with the
// AI as the game plays it and the run's seed and step fixed. The enemy
// starts on its patrol, notices the player's gear through its sensors and
// takes him as its target, its side's alert rises and it takes up a combat
// tactic. The player's radar holds the enemy as a contact, and the picture
// taken once the enemy fights shows it ahead and a red square on the
// radar's disc in the lower left; then it closes in on the player and fires
// at him, its rounds on the line to his gear, and they strike him. A
// second run puts the player in a scout gear with an ECM: switched on, it
// jams his own radar, which then draws no contact.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace enemy_patrol_gl_test {

using namespace sim_flight;

namespace {

// The demo terrain and sky; the player's gear and the enemy's face each
// other 60 m apart, within the distance at which a unit of the enemy's
// alert level fights what it sees.
const char PATROL_WORLD[] =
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
    "    Object_Name: Player\n}\n"
    "Object_Header\n{\n"
    "    Object_definition_file { Bipeded_Object warden Team_2 }\n"
    "    Object_World_State\n    {\n"
    "        Object_position: 1440.0; 12.0; 1940.0;\n"
    "        Object_Rotation: 180.0; 0.0; 0.0;\n    }\n"
    "    Object_Name: Raider\n}\n";

// Frames of the run, 0.05 s each, and the clock reading (two a frame)
// from which the picture may be taken: after the fade-in, while the enemy
// is still some 35 m off.
constexpr int FRAMES = 300;
constexpr int PICTURE_FROM = 80;
// The picture wants the enemy's contact clear of the player's own mark at
// the radar's centre: it closes in fast once it fights.
constexpr float PICTURE_DISTANCE = 20;
// It closes in to half the distance it starts from.
constexpr float CLOSE_IN = 30;
// A round is on target when its line passes this near the centre of the
// player's gear, as a share of the gear's bounding radius.
constexpr double ON_TARGET_SHARE = 1.0;

// What the test's clock saw of the two gears between frames.
struct Watch {
    Entity_Class *player = nullptr;
    Biped_Gear_Class *enemy = nullptr;
    int enemySide = 0;
    std::string patrolTactic;           // the enemy's first tactic
    std::string combatTactic;           // its tactic in combat
    int patrolReadings = 0;             // readings on it before noticing the player
    int noticedAt = -1;                 // the player became its nearest enemy
    int engagedAt = -1;                 // it entered combat
    int onRadarAt = -1;                 // the player's radar knew it
    unsigned startAlert = 0, alert = 0; // its side's alert level
    float startPoints = 0, points = 0;  // and its points
    // The enemy's view of its target at the last reading, for a failure's
    // message.
    bool targetsPlayer = false, targetVisible = false;
    float sightTime = 0, enemyDistance = 0;
    float closest = 1e9f;               // the nearest it came to the player
    int firstRoundAt = -1;              // its first round left
    int roundsFired = 0;                // rounds it spent
    int roundsSeen = 0;                 // its rounds in flight, each counted once
    int roundsOnTarget = 0;             // of those, on the line to the player
    int strikes = 0;                    // readings at which the player's armour fell: a round that
                                        // strikes him in its first frame is never seen in flight
    int lastArmour = -1;
    int hitAt = -1;                     // the player's brain named it his striker and his armour fell
    int playerArmour = -1;              // the player's armour at the start
    int engagementMode = 0;
    bool playerAlive = false;
    int pictureAt = -1;
    int radarX = 0, radarY = 0;         // the disc's centre on the screen
} Seen;

Biped_Gear_Class *Find_Enemy(Entity_Class *player)
{
    if (!Global_Entity_List)
        return nullptr;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Biped_Gear_Class *gear = dynamic_cast<Biped_Gear_Class *>(*slot);
        if (gear && !gear->IsUserControlled() && gear->GetSide() != player->GetSide())
            return gear;
    }
    return nullptr;
}

bool On_Radar(Entity_Class *observer, Entity_Class *unit)
{
    CSensorControl *sensors = observer->GetSensorControlPanel();
    CRadar *radar = sensors ? sensors->GetRadar() : nullptr;
    RADAR_TARGET *t = radar ? radar->GetTargetList() : nullptr;
    for (; t && t->unit; ++t)
        if (t->unit == unit && t->flags)
            return true;
    return false;
}

// The rounds spent from the enemy's rack.
int Rounds_Spent(Entity_Class *unit)
{
    int n = 0;
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = unit->GetWeapon(i))
            n += w->GetBulletCount();
    return n;
}

// Whether the line of a round, from where it left along its flight,
// passes within the target's bounding sphere.
bool On_Target(CBullet *round, Entity_Class *target)
{
    const SPHERE *s = target->GetWorldSphere();
    const Vector_3D_Class centre(s->x, s->y, s->z);
    Vector_3D_Class along = round->Get_Transform()->Rotate_Vector(round->GetVelocity());
    const double length = along.Mag();
    if (length <= 0)
        return false;
    along = (1.0 / length) * along;
    const Vector_3D_Class to = centre - round->GetOrigin();
    const double ahead = to.Dot_Product(along);
    if (ahead <= 0)
        return false;
    const Vector_3D_Class off = to - ahead * along;
    return off.Mag() <= ON_TARGET_SHARE * s->radius;
}

// Counts the enemy's rounds in flight, each once.
std::vector<CBullet *> Rounds_Counted;
void Watch_Rounds(Entity_Class *shooter, Entity_Class *target)
{
    COLLISION_LIST *list = Terrain ? Terrain->GetCollisionList(CTerrain::PROJECTILE_ELEMENTS) : nullptr;
    for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next()) {
        CBullet *round = dynamic_cast<CBullet *>((*e)->GetObject());
        if (!round || round->GetDontHitMe() != shooter ||
            std::find(Rounds_Counted.begin(), Rounds_Counted.end(), round) != Rounds_Counted.end())
            continue;
        Rounds_Counted.push_back(round);
        ++Seen.roundsSeen;
        Seen.roundsOnTarget += On_Target(round, target);
    }
}

void Find_Units()
{
    if (!World || !World->GetUserEntity() || !Global_AI_Manager)
        return;
    Seen.player = World->GetUserEntity();
    Seen.enemy = Find_Enemy(Seen.player);
    if (!Seen.enemy)
        return;
    Seen.enemySide = Seen.enemy->GetSide();
    Seen.playerArmour = Seen.lastArmour = Seen.player->GetArmor();
    Seen.startAlert = Seen.alert = Global_AI_Manager->GetDefcon(static_cast<unsigned>(Seen.enemySide));
    if (CBrain_Class *brain = Global_AI_Manager->Find_Brain(Seen.enemySide))
        Seen.startPoints = Seen.points = brain->GetDefconPoints();
}

void Watch_Enemy()
{
    if (!Seen.enemy) {
        Find_Units();
        return;
    }
    Biped_Gear_Class *enemy = Seen.enemy;
    Entity_Class *player = Seen.player;
    CBrainContext *c = enemy->GetBrain();
    if (!c)
        return;
    if (Seen.noticedAt < 0 && c->tactic) {
        if (Seen.patrolTactic.empty())
            Seen.patrolTactic = c->tactic->Name;
        if (c->engagement_mode == ENGAGEMENT_NONE)
            ++Seen.patrolReadings;
    }
    Seen.targetsPlayer = c->weapons_target == player;
    Seen.targetVisible = c->target_visible != 0;
    Seen.sightTime = c->sight_time;
    Seen.enemyDistance = c->enemy_distance;
    Seen.engagementMode = c->engagement_mode;
    if (Seen.noticedAt < 0 && c->nearest_enemy == player)
        Seen.noticedAt = Readings;
    if (Seen.engagedAt < 0 && c->engagement_mode == ENGAGEMENT_COMBAT)
        Seen.engagedAt = Readings;
    if (Seen.combatTactic.empty() && c->engagement_mode == ENGAGEMENT_COMBAT && c->tactic)
        Seen.combatTactic = c->tactic->Name;
    Seen.playerAlive = player->IsAlive();
    if (Seen.onRadarAt < 0 && On_Radar(player, enemy))
        Seen.onRadarAt = Readings;
    Seen.alert = std::max(Seen.alert, Global_AI_Manager->GetDefcon(static_cast<unsigned>(Seen.enemySide)));
    if (CBrain_Class *brain = Global_AI_Manager->Find_Brain(Seen.enemySide))
        Seen.points = std::max(Seen.points, brain->GetDefconPoints());
    const Vector_3D_Class apart = enemy->Get_Transform()->Position() - player->Get_Transform()->Position();
    const float distance = static_cast<float>(std::hypot(apart.x, apart.z));
    Seen.closest = std::min(Seen.closest, distance);
    Seen.roundsFired = Rounds_Spent(enemy);
    if (Seen.firstRoundAt < 0 && Seen.roundsFired > 0)
        Seen.firstRoundAt = Readings;
    Watch_Rounds(enemy, player);
    if (player->GetArmor() < Seen.lastArmour)
        ++Seen.strikes;
    Seen.lastArmour = player->GetArmor();
    CBrainContext *struck = player->GetBrain();
    if (Seen.hitAt < 0 && struck && struck->last_striker == enemy && player->GetArmor() < Seen.playerArmour)
        Seen.hitAt = Readings;
    if (Seen.pictureAt < 0 && Readings >= PICTURE_FROM && Seen.engagedAt >= 0 && Seen.onRadarAt >= 0 &&
        distance > PICTURE_DISTANCE) {
        Seen.pictureAt = Readings;
        if (CSensorControl *sensors = player->GetSensorControlPanel())
            if (CRadar *radar = sensors->GetRadar()) {
                Seen.radarX = radar->GetScreenX();
                Seen.radarY = radar->GetScreenY();
            }
        Press_Print_Screen();
    }
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Enemy();
    // The picture is taken at the first reading that finds the enemy
    // fighting in sight, which no earlier one can tell: every frame is
    // drawn from just before the first reading it may be taken at until
    // it is taken.
    Unseen_Frames::Show(Seen.pictureAt < 0 && Readings >= PICTURE_FROM - 4);
    return now;
}

// Pixels of the radar's contact squares ahead of the disc's centre: red
// (drawn dimmer while the radar is passive), where the disc is green and
// the player's own mark white.
int Contact_Pixels(const Screenshot &shot, int cx, int cy)
{
    int n = 0;
    for (int y = std::max(0, cy - 75); y < cy; ++y)
        for (int x = std::max(0, cx - 75); x < std::min(Screenshot::WIDTH, cx + 75); ++x) {
            const Rgb p = shot.At(x, y);
            n += p.r > 90 && p.r > p.g + 30 && p.r > p.b + 60;
        }
    return n;
}

}  // namespace

// The build's data tree with a missions folder of the test's own.
class EnemyPatrolTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        Rounds_Counted.clear();
        DIR *dir = opendir(MT7_BUILD_DATA_DIR);
        ASSERT_NE(dir, nullptr);
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "missions")
                continue;
            ASSERT_EQ(symlink((std::string(MT7_BUILD_DATA_DIR) + "/" + name).c_str(), Data.file(name).c_str()), 0);
        }
        closedir(dir);
        Data.write("missions/patrol.wld", PATROL_WORLD);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        vesk_insertconfig(SIM_SEED_SETTING, "40");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
    }

    Temp_Dir Data;
};

TEST_F(EnemyPatrolTest, TheEnemyPatrolNoticesThePlayerAndTakesHimOn)
{
    Timers_Set_Clock(Watching_Clock);
    EXPECT_EQ(Fly("patrol.wld"), 1);
    EXPECT_FALSE(Logged("not found"));

    ASSERT_NE(Seen.enemy, nullptr) << "the enemy gear was found";
    EXPECT_EQ(Seen.patrolTactic, "GearPatrol1") << "it starts on its patrol";
    EXPECT_GT(Seen.patrolReadings, 0);
    ASSERT_GE(Seen.noticedAt, 0) << "it notices the player on its sensors";
    ASSERT_GE(Seen.engagedAt, 0) << "and fights; at the end its target is the player: " << Seen.targetsPlayer
                                 << ", visible " << Seen.targetVisible << ", sighted for " << Seen.sightTime
                                 << " s, " << Seen.enemyDistance << " m away, mode " << Seen.engagementMode;
    EXPECT_GE(Seen.engagedAt, Seen.noticedAt);
    EXPECT_STREQ(Seen.combatTactic.c_str(), "GearCombat1") << "it takes up its combat tactic";
    EXPECT_GE(Seen.onRadarAt, 0) << "the player's radar knows the enemy";
    EXPECT_TRUE(Seen.alert > Seen.startAlert || Seen.points > Seen.startPoints)
        << "its side's alert rises: level " << Seen.startAlert << " to " << Seen.alert << ", points "
        << Seen.startPoints << " to " << Seen.points;
    EXPECT_TRUE(Seen.playerAlive) << "the player's gear stands to the end";
    // It closes in on him and fires, its rounds on the line to his gear.
    EXPECT_LT(Seen.closest, CLOSE_IN);
    ASSERT_GE(Seen.firstRoundAt, 0) << "it fires at him";
    EXPECT_GE(Seen.firstRoundAt, Seen.engagedAt);
    EXPECT_GT(Seen.roundsSeen + Seen.strikes, 0);
    EXPECT_GE((Seen.roundsOnTarget + Seen.strikes) * 2, Seen.roundsSeen + Seen.strikes)
        << "most of its rounds are on target: " << Seen.roundsOnTarget << " of " << Seen.roundsSeen
        << " seen in flight, " << Seen.strikes << " strikes";
    // Its rounds strike: the player is hit, his armour falls and his brain
    // names the enemy as his striker, within the run.
    EXPECT_GE(Seen.hitAt, 0) << "the player is hit";

    ASSERT_GE(Seen.pictureAt, 0) << "the picture was taken";
    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(shot.Hull_Pixels(160, 480, 120, 330), 40) << "the enemy in view ahead";
    EXPECT_LT(Seen.radarX, Screenshot::WIDTH / 4);
    EXPECT_GT(Seen.radarY, Screenshot::HEIGHT * 3 / 4);
    // At least 6 of its 9 pixels: the radar's other marks may cross it.
    EXPECT_GE(Contact_Pixels(shot, Seen.radarX, Seen.radarY), 6) << "a red square ahead on the radar";
}

namespace {

// The jammed radar. The player's gear is the scout gear, whose ECM jams
// within 250 m (rating 2), in place of the line gear; the enemy is as
// above. Once the enemy shows on his radar (the first picture) he presses
// "ECM Enable" (K): his ECM's emitter jams his own radar, which has no
// counter-ECM, and it draws no contact (the second picture).
const char JAM_WORLD[] = "jammed.wld";
const char LINE_GEAR[] = "Bipeded_Object warden Team_1", SCOUT_GEAR[] = "Bipeded_Object ranger Team_1";
// Readings (two a frame) between the steps: the picture is drawn and
// written before the next step.
constexpr int JAM_SETTLE = 8;
constexpr int JAM_DEADLINE = 40;

// Pale pixels (the player's own mark at the radar's centre, the ECM's
// charge gauge on the right) in a box of the picture.
int Pale_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = std::max(0, fromY); y < std::min(Screenshot::HEIGHT, toY); ++y)
        for (int x = std::max(0, fromX); x < std::min(Screenshot::WIDTH, toX); ++x) {
            const Rgb p = shot.At(x, y);
            n += p.r > 190 && p.g > 190 && p.b > 190;
        }
    return n;
}
// The ECM's gauge, inside its frame: 49 to 39 columns from the right edge
// and 239 to 159 rows from the foot of the screen, filled as far as its
// charge.
constexpr int GAUGE_LEFT = Screenshot::WIDTH - 129 + 81, GAUGE_RIGHT = Screenshot::WIDTH - 129 + 90;
constexpr int GAUGE_TOP = Screenshot::HEIGHT - 235, GAUGE_FOOT = Screenshot::HEIGHT - 160;

struct Jam_Watch {
    Entity_Class *player = nullptr;
    Entity_Class *enemy = nullptr;
    bool ecmFitted = false;    // the player's sensors built an ECM
    int shownAt = -1;          // the enemy on his radar: the first picture
    int pressedAt = -1;        // "ECM Enable"
    int jammedAt = -1;         // his ECM on and his radar jammed
    int secondAt = -1;         // the second picture
    bool jammedToEnd = false;  // still jammed at the second picture
    float charge = 0;          // the ECM's charge then
    int radarX = 0, radarY = 0;
} Jam;

CRadar *Player_Radar()
{
    CSensorControl *sensors = Jam.player ? Jam.player->GetSensorControlPanel() : nullptr;
    return sensors ? sensors->GetRadar() : nullptr;
}

void Watch_Jam()
{
    if (!Jam.enemy) {
        Jam.player = World ? World->GetUserEntity() : nullptr;
        Jam.enemy = Jam.player ? Find_Enemy(Jam.player) : nullptr;
        return;
    }
    CRadar *radar = Player_Radar();
    if (!radar)
        return;
    if (Jam.shownAt < 0) {
        if (Readings >= PICTURE_FROM && On_Radar(Jam.player, Jam.enemy)) {
            Jam.shownAt = Readings;
            Jam.ecmFitted = radar->GetECM() != nullptr;
            Jam.radarX = radar->GetScreenX();
            Jam.radarY = radar->GetScreenY();
            Press_Print_Screen();
        }
    } else if (Jam.pressedAt < 0) {
        if (Readings >= Jam.shownAt + JAM_SETTLE) {
            Jam.pressedAt = Readings;
            Press_Key(SDLK_k);
        }
    } else if (Jam.jammedAt < 0) {
        if (radar->IsJammed() && ECM_On(Jam.player))
            Jam.jammedAt = Readings;
        else if (Readings > Jam.pressedAt + JAM_DEADLINE)
            TerminateSimulation();
    } else if (Jam.secondAt < 0) {
        if (Readings >= Jam.jammedAt + JAM_SETTLE) {
            Jam.secondAt = Readings;
            Press_Print_Screen();
        }
    } else if (Readings == Jam.secondAt + JAM_SETTLE) {
        Jam.jammedToEnd = radar->IsJammed();
        Jam.charge = radar->GetECM() ? static_cast<float>(radar->GetECM()->GetTimeSpent()) : 0;
        TerminateSimulation();
    }
}

DWORD Jam_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Jam();
    // The first picture as above; the second's reading is known once the
    // radar is jammed.
    Unseen_Frames::Show((Jam.shownAt < 0 && Readings >= PICTURE_FROM - 4) ||
                        (Jam.jammedAt >= 0 && Frame_For_Shot({Jam.jammedAt + JAM_SETTLE})));
    return now;
}

}  // namespace

TEST_F(EnemyPatrolTest, ThePlayersEcmJamsHisRadarWhichThenShowsNoContact)
{
    std::string world = PATROL_WORLD;
    const size_t player = world.find(LINE_GEAR);
    ASSERT_NE(player, std::string::npos);
    world.replace(player, sizeof LINE_GEAR - 1, SCOUT_GEAR);
    Data.write(std::string("missions/") + JAM_WORLD, world);
    Jam = Jam_Watch();
    Timers_Set_Clock(Jam_Clock);
    EXPECT_EQ(Fly(JAM_WORLD), 1);

    ASSERT_NE(Jam.enemy, nullptr) << "the enemy gear was found";
    EXPECT_TRUE(Jam.ecmFitted) << "the scout gear carries an ECM";
    ASSERT_GE(Jam.shownAt, 0) << "the enemy shows on the player's radar";
    ASSERT_GE(Jam.jammedAt, 0) << "\"ECM Enable\" jams the player's radar";
    ASSERT_GE(Jam.secondAt, 0);
    EXPECT_TRUE(Jam.jammedToEnd);
    // Its 30 s of charge run down while it jams.
    EXPECT_GT(Jam.charge, 25);
    EXPECT_LT(Jam.charge, 30);

    const Screenshot shown(Pref_File("mt7-000.tga")), jammed(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(shown.Complete());
    ASSERT_TRUE(jammed.Complete());
    EXPECT_GE(Contact_Pixels(shown, Jam.radarX, Jam.radarY), 6) << "a red square ahead on the radar";
    EXPECT_EQ(Contact_Pixels(jammed, Jam.radarX, Jam.radarY), 0) << "no contact on the jammed radar";
    // Nor the player's own mark at its centre.
    EXPECT_GT(Pale_Pixels(shown, Jam.radarX - 4, Jam.radarX + 4, Jam.radarY - 4, Jam.radarY + 4), 4);
    EXPECT_EQ(Pale_Pixels(jammed, Jam.radarX - 4, Jam.radarX + 4, Jam.radarY - 4, Jam.radarY + 4), 0);
    // The ECM's gauge stands on the right, nearly full.
    const int gauge = (GAUGE_RIGHT - GAUGE_LEFT) * (GAUGE_FOOT - GAUGE_TOP);
    for (const Screenshot *shot : {&shown, &jammed})
        EXPECT_GT(Pale_Pixels(*shot, GAUGE_LEFT, GAUGE_RIGHT, GAUGE_TOP, GAUGE_FOOT), gauge * 3 / 4);
}

}  // namespace enemy_patrol_gl_test
