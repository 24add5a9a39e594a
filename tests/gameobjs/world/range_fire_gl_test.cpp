// The weapons range of our data flown as `mt7 --simonly range.wld` does,
// with sound on over OpenAL's null device, the units asleep and the step
// fixed. One gear after another fires its one weapon at the target gear
// ahead of it while the player stands behind it and looks on: the test's
// clock teleports the player, holds the gear's trigger with the target as
// its brain's, and takes screenshots before and while it fires. Per weapon:
// the rounds it fired, the hits its target took (its life points fell, or
// its brain names the gear as its last striker), which sound sources
// played, and what the screenshots show between the muzzle and the target
// (its beam, bolts, spiral, trail, blast or flash: new light there, absent
// before it fired).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/anim_manager.h"
#include "render/camera.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace range_fire_gl_test {

using namespace sim_flight;

namespace {

// What a weapon shows between its muzzle and its target when it fires.
enum Sight { BOLTS, BEAM, SPIRAL, TRAIL, BLAST, SWING };

struct Range_Weapon {
    const char *code;
    Sight sight;
    // A hand grenade: the gear throws it with its arm (the throw
    // animation), not by the trigger.
    bool thrown = false;
};

// The run CI makes, kept short: a gun, a blade, a laser, the particle gun,
// the rocket pod, the swarm pack and the two mortars, whose strikes come
// quickly and surely, whatever mission was flown before in the same process.
const std::vector<Range_Weapon> STRIKING = {{"LMG", BOLTS},   {"VB", SWING},    {"HGLC", BEAM}, {"LPA", BOLTS},
                                            {"LRP16", TRAIL}, {"MRP18", TRAIL}, {"LFM", BLAST}, {"HFM", BLAST}};

// A hand grenade, a haywire one and a remote charge, thrown by the gear's
// arm. A charge still lying when the next throw is asked for is set off by
// it; one that touches the target on its way bursts there.
const std::vector<Range_Weapon> THROWN = {{"HG", BLAST, true}, {"HWG", BLAST, true}, {"CS", BLAST, true}};

// Every weapon of the range in four groups, one test each, so the shards of
// the drawing tests share them out.
const std::vector<std::vector<Range_Weapon>> GROUPS = {
    {{"LMG", BOLTS}, {"HMG", BOLTS}, {"LAC", BOLTS}, {"MAC", BOLTS}, {"HAC", BOLTS}, {"RFB", SPIRAL}},
    {{"VB", SWING}, {"VA", SWING}, {"LLC", BEAM}, {"HLC", BEAM}, {"SLC", BEAM}, {"HGLC", BEAM}},
    {{"LPA", BOLTS}, {"LFM", BLAST}, {"HFM", BLAST}, {"APGL", BLAST}, {"HG", BLAST, true}, {"CS", BLAST, true}},
    {{"HWG", BLAST, true}, {"LRP16", TRAIL}, {"MRP18", TRAIL}, {"ATM", TRAIL}, {"AAM", TRAIL}},
};

const char *Sight_Name(Sight s)
{
    static const char *const names[] = {"bolts", "beam", "spiral", "trail", "blast", "swing"};
    return names[s];
}

// Clock readings (one a frame of 0.05 s once the world runs).
constexpr int START_READING = 80;    // the world has faded in
constexpr int SETTLE = 10;           // after the teleport: the player stands
constexpr int SHOT_EVERY = 8;        // a screenshot while firing and after, every so many readings
constexpr int THROW_EVERY = 30;      // a hand grenade's throw, or the remote one's detonation
// The player's stand: level with the middle of the line of fire, this far
// to the side of it (between the lines of the next gears but two and three),
// looking across it along -x.
constexpr double VIEW_SIDE = 20;
// The longest line of fire the picture holds from there (its ends some 37
// degrees off the middle); behind a longer one the player stands this far
// back and this far to the side (between two lines).
constexpr double LONGEST_SIDE_VIEW = 30;
constexpr double VIEW_BEHIND = 15;
constexpr double VIEW_BEHIND_SIDE = 4;

struct Box {
    int x0 = Screenshot::WIDTH, x1 = 0, y0 = Screenshot::HEIGHT, y1 = 0;
    void Add(int x, int y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    void Clip(int margin)
    {
        x0 = std::max(0, x0 - margin), y0 = std::max(0, y0 - margin);
        x1 = std::min(Screenshot::WIDTH, x1 + margin), y1 = std::min(Screenshot::HEIGHT, y1 + margin);
    }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Trial {
    Range_Weapon weapon;
    CGear *gear = nullptr;
    CGear *target = nullptr;
    int rounds = 0;            // the weapon's shot count at the end of the slot (grenades: those thrown)
    int ammo = 0;              // the weapon's rounds at the start
    int hits = 0;              // readings at which the target's brain named the gear its last striker
    int armourFalls = 0;       // readings at which the target's armour had fallen
    int selfHarm = 0;          // readings at which the gear's own armour had fallen
    int ownArmour = 0;         // the gear's at the start
    std::set<std::string> sounds;   // sources that played while it fired
    Box path;                  // the middle of the line of fire on the screen
    Box gearBox, targetBox;    // round the gear's and the target's hulls
    int beforeShot = -1;       // screenshot numbers
    std::vector<int> firingShots;
    int armour = 0;            // the target's at the start
};

struct Range_Run {
    std::vector<Trial> trials;
    int started = -1;          // reading of the first slot
    int shots = 0;             // screenshot key presses
    std::set<std::string> quiet;   // sources playing before any gear fired
    std::string trouble;
    int fireFor = 60;              // readings the trigger is held (3 s)
    int watchAfter = 40;           // shells and grenades still in the air land
    int Slot() const { return SETTLE + fireFor + watchAfter; }
} Field;

CGear *Named(const std::string &name)
{
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o))
            if (gear->GetObjectName() && name == gear->GetObjectName())
                return gear;
    return nullptr;
}

// The gear straight ahead of one of the line (the line faces -z).
CGear *Target_Of(CGear *gear)
{
    const Vector_3D_Class at = gear->Get_Transform()->Position();
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        CGear *other = dynamic_cast<CGear *>(*o);
        if (!other || other == gear || other->IsUserControlled())
            continue;
        const Vector_3D_Class p = other->Get_Transform()->Position();
        if (std::fabs(p.x - at.x) < 1 && p.z < at.z)
            return other;
    }
    return nullptr;
}

std::string Gear_Name(const char *code)
{
    std::string name = std::string("r") + code;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Where a point of the world lies on the screen, by the main camera.
bool On_Screen(const Vector_3D_Class &world, int *x, int *y)
{
    Camera_Class *camera = World->GetMainCamera();
    if (!camera)
        return false;
    Vector_3D_Class p;
    Vector_3D_Class w = world;
    camera->Get_Transform().Vector_Transform(&p, &w, 1);
    if (std::fabs(p.z) < 0.1)
        return false;
    const double inv = 1.0 / p.z;
    *x = static_cast<int>(camera->Xcenter - inv * camera->Xscale * p.x);
    *y = static_cast<int>(camera->Ycenter - inv * camera->Yscale * p.y);
    return true;
}

// The box round points of the world on the screen, with a margin.
Box Screen_Box(const std::vector<Vector_3D_Class> &points, int margin)
{
    Box b;
    for (const Vector_3D_Class &p : points) {
        int x = 0, y = 0;
        if (On_Screen(p, &x, &y))
            b.Add(std::clamp(x, 0, Screenshot::WIDTH - 1), std::clamp(y, 0, Screenshot::HEIGHT - 1));
    }
    b.Clip(margin);
    return b;
}

// The boxes the screenshots are read in: the middle of the line of fire
// (only what flies along it shows there), the gear and the target.
void Find_Regions(Trial &t)
{
    const Vector_3D_Class muzzle = t.gear->GetWeapon(0)->GetFiringMatrix().Position();
    const Vector_3D_Class g = t.gear->Get_Transform()->Position(), at = t.target->Get_Transform()->Position();
    const Vector_3D_Class aim(at.x, muzzle.y, at.z);
    std::vector<Vector_3D_Class> middle;
    for (double s : {0.3, 0.7})
        middle.push_back(muzzle + s * (aim - muzzle));
    t.path = Screen_Box(middle, 20);
    auto hull = [](const Vector_3D_Class &p) {
        std::vector<Vector_3D_Class> corners;
        for (double up : {0.0, 10.0})
            for (double along : {-3.0, 3.0})
                corners.push_back(Vector_3D_Class(p.x, p.y + up, p.z + along));
        return corners;
    };
    t.gearBox = Screen_Box(hull(g), 10);
    t.targetBox = Screen_Box(hull(at), 10);
}

void Take_Screenshot(int *number)
{
    Press_Print_Screen();
    *number = Field.shots++;
}

std::set<std::string> Playing()
{
    std::set<std::string> names;
    if (JukeBox)
        for (C3DNoise *s : JukeBox->PlayingList())
            if (s->Name && s->IsItPlaying())
                names.insert(s->Name);
    return names;
}

void Begin(Trial &t)
{
    t.gear = Named(Gear_Name(t.weapon.code));
    t.target = t.gear ? Target_Of(t.gear) : nullptr;
    if (!t.gear || !t.target || !t.gear->GetWeapon(0) || !t.gear->GetBrain()) {
        Field.trouble += std::string(" no gear, target or brain for ") + t.weapon.code + ";";
        t.gear = t.target = nullptr;
        return;
    }
    // Level with the middle of the line, to the side, looking along -x; a
    // line too long for the picture from there (a mortar's) is watched
    // from behind the gear, over its shoulder, looking along -z.
    const Vector_3D_Class g = t.gear->Get_Transform()->Position(), at = t.target->Get_Transform()->Position();
    Matrix_3D_Class stand;
    if (g.z - at.z <= LONGEST_SIDE_VIEW) {
        stand.m[0][0] = 0, stand.m[0][2] = -1;
        stand.m[2][0] = 1, stand.m[2][2] = 0;
        stand.p[0] = g.x + VIEW_SIDE;
        stand.p[2] = (g.z + at.z) / 2;
    } else {
        stand.p[0] = g.x + VIEW_BEHIND_SIDE;
        stand.p[2] = g.z + VIEW_BEHIND;
    }
    stand.p[1] = g.y;
    World->GetUserEntity()->Teleport(stand);
    t.armour = t.target->GetArmor();
    t.ownArmour = t.gear->GetArmor();
    // The gear turns onto its target while the player settles, as a gear
    // does before it opens fire: a round fired before its torso and arm
    // have turned goes where they pointed last.
    CBrainContext *b = t.gear->GetBrain();
    b->weapons_target = t.target;
    b->line_clear = 1;
    t.ammo = t.gear->GetWeapon(0)->GetAmmoLeft();
}

bool Listed(Entity_Class *unit)
{
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (*o == unit)
            return true;
    return false;
}

// A hit: the target's brain names the gear its last striker, or its
// armour has fallen. Both are put back, so that every hit shows and the
// target lives on.
void Count_Hits(Trial &t)
{
    if (!Listed(t.target)) {
        Field.trouble += std::string(" the target of ") + t.weapon.code + " is gone;";
        t.gear = t.target = nullptr;
        return;
    }
    if (t.target->GetArmor() < t.armour) {
        ++t.armourFalls;
        t.target->SetArmor(t.armour);
    }
    if (t.gear->GetArmor() < t.ownArmour) {
        ++t.selfHarm;
        t.gear->SetArmor(t.ownArmour);
    }
    if (CBrainContext *b = t.target->GetBrain())
        if (b->last_striker == t.gear) {
            ++t.hits;
            b->last_striker = nullptr;
        }
}

// The trigger held every reading; a grenade's throw asked for as the
// player's throw control does, every so often.
void Fire(Trial &t, int since)
{
    CBrainContext *b = t.gear->GetBrain();
    b->weapons_target = t.target;
    b->line_clear = 1;
    if (!t.weapon.thrown)
        t.gear->FireWeapon();
    else if (since % THROW_EVERY == 0)
        if (Animation_Manager_Class *animation = t.gear->GetAnimationManager())
            animation->Queue_Event(GEAR_CONTROL_THROW_GRENADE, t.gear, false);
}

void Cease(Trial &t)
{
    t.gear->StopAllWeapons();
    t.gear->GetBrain()->weapons_target = nullptr;
}

// A slot's screenshots, by its readings: one before the gear fires, then
// every few readings while it fires and after.
bool Before_Shot(int r)
{
    return r == SETTLE - 2;
}
bool Firing_Shot(int r)
{
    return r >= SETTLE && (r - SETTLE) % SHOT_EVERY == SHOT_EVERY / 2;
}
// Whether the reading `since` readings after the first slot began takes a
// screenshot.
bool Shot_Reading(int since)
{
    const int SLOT = Field.Slot(), r = since % SLOT;
    return since >= 0 && static_cast<size_t>(since / SLOT) < Field.trials.size() && (Before_Shot(r) || Firing_Shot(r));
}

DWORD Range_Clock()
{
    const DWORD now = Fake_Clock();
    // Only the frames before the screenshots are drawn (one in eight).
    Unseen_Frames::Show(Field.started >= 0 && Shot_Reading(Readings + 1 - Field.started));
    if (Readings < START_READING || !World || !World->GetUserEntity() || !Global_Entity_List)
        return now;
    if (Field.started < 0) {
        Field.started = Readings;
        Field.quiet = Playing();
    }
    const int since = Readings - Field.started;
    const int SLOT = Field.Slot(), FIRE_FOR = Field.fireFor;
    const size_t slot = static_cast<size_t>(since / SLOT);
    if (slot >= Field.trials.size())
        return now;
    Trial &t = Field.trials[slot];
    const int r = since % SLOT;
    if (r == 0)
        Begin(t);
    if (!t.gear)
        return now;
    Count_Hits(t);
    if (!t.gear)
        return now;
    if (Before_Shot(r)) {
        Find_Regions(t);
        Take_Screenshot(&t.beforeShot);
    }
    if (r >= SETTLE && r < SETTLE + FIRE_FOR)
        Fire(t, r - SETTLE);
    if (Firing_Shot(r)) {
        int n = 0;
        Take_Screenshot(&n);
        t.firingShots.push_back(n);
    }
    if (r == SETTLE + FIRE_FOR)
        Cease(t);
    if (r >= SETTLE)
        for (const std::string &name : Playing())
            if (!Field.quiet.count(name))
                t.sounds.insert(name);
    if (r == SLOT - 1) {
        CWeapon *w = t.gear->GetWeapon(0);
        t.rounds = t.weapon.thrown ? t.ammo - w->GetAmmoLeft() : w->GetBulletCount();
    }
    return now;
}

std::string Shot_File(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "mt7-%03d.tga", n);
    return name;
}

// Pixels of a box that changed between two screenshots.
int Changed(const Screenshot &before, const Screenshot &after, const Box &b)
{
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb was = before.At(x, y), is = after.At(x, y);
            n += std::abs(is.r - was.r) + std::abs(is.g - was.g) + std::abs(is.b - was.b) > 60;
        }
    return n;
}

}   // namespace

class RangeFireTest : public Demo_World_Flight, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Field = Range_Run();
        vesk_insertconfig(SIM_SEED_SETTING, "48");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        vesk_insertconfig("nosound", "0");
        Units_Asleep();
    }
    void TearDown() override
    {
        Field = Range_Run();
        vesk_insertconfig("nosound", "1");
        Demo_World_Flight::TearDown();
    }
    // Flies the range with `weapons`, each for its slot, and checks each:
    // it fired, hit its target and showed its work where it should.
    void Fire_At_The_Range(const std::vector<Range_Weapon> &weapons, int fireFor, int watchAfter);
};

void RangeFireTest::Fire_At_The_Range(const std::vector<Range_Weapon> &weapons, int fireFor, int watchAfter)
{
    Field.fireFor = fireFor;
    Field.watchAfter = watchAfter;
    for (const Range_Weapon &w : weapons) {
        Trial t;
        t.weapon = w;
        Field.trials.push_back(t);
    }
    const int frames = START_READING + Field.Slot() * static_cast<int>(Field.trials.size()) + 20;
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(frames).c_str());
    Timers_Set_Clock(Range_Clock);
    EXPECT_EQ(Fly("range.wld"), 1);
    EXPECT_EQ(Field.trouble, "");

    for (const Trial &t : Field.trials) {
        SCOPED_TRACE(t.weapon.code);
        ASSERT_GE(t.beforeShot, 0) << "the slot never began";
        const Screenshot before(Pref_File(Shot_File(t.beforeShot)));
        ASSERT_TRUE(before.Complete());
        // Where the weapon's work shows: along the line of fire, at the
        // target (a blast), at the gear (a swing). A gun's round that
        // strikes in its first frame (30 metres at this step) is never
        // drawn in flight, as no round is at its muzzle: its spark at the
        // target shows instead.
        const Box &where = t.weapon.sight == BLAST ? t.targetBox : t.weapon.sight == SWING ? t.gearBox : t.path;
        ASSERT_FALSE(where.Empty());
        int seen = 0;
        for (int n : t.firingShots) {
            const Screenshot firing(Pref_File(Shot_File(n)));
            ASSERT_TRUE(firing.Complete()) << n;
            seen = std::max(seen, Changed(before, firing, where));
            if (t.weapon.sight == BOLTS)
                seen = std::max(seen, Changed(before, firing, t.targetBox));
        }
        std::string heard;
        for (const std::string &s : t.sounds)
            heard += " " + s;
        std::printf("[range] %-6s %-6s rounds %3d hits %3d armour %3d own %d seen %5d in %d..%d %d..%d sounds%s\n",
                    t.weapon.code, Sight_Name(t.weapon.sight), t.rounds, t.hits, t.armourFalls, t.selfHarm, seen, where.x0,
                    where.x1, where.y0, where.y1, heard.c_str());
        EXPECT_GT(t.rounds, 0) << "it fired";
        EXPECT_TRUE(t.hits > 0 || t.armourFalls > 0) << "it hit its target";
        EXPECT_EQ(t.selfHarm, 0) << "it spared its own gear";
        EXPECT_GT(seen, 20) << "its " << Sight_Name(t.weapon.sight) << " shows";
    }
}

// A gun, a blade, a laser, the particle gun, two rocket launchers and two
// mortars strike their targets, whatever was flown before in the same
// process.
TEST_F(RangeFireTest, AGunABladeALaserAParticleGunRocketsAndMortarsHitTheirTargets)
{
    Fire_At_The_Range(STRIKING, 60, 10);
}

// Thrown grenades and charges leave the hand, fly their arc and burst at
// the target, not at the thrower.
TEST_F(RangeFireTest, HandGrenadesAreThrownAtTheTargetAndSpareTheThrower)
{
    Fire_At_The_Range(THROWN, 60, 10);
}

// The whole range, off: its four groups take 30 to 90 s each in the
// optimised build, far beyond what the suite can spend (run it with
// --gtest_also_run_disabled_tests for the table of rounds, hits, sounds and
// what the pictures show).
TEST_P(RangeFireTest, DISABLED_EachGearFiresAndHitsItsTarget)
{
    Fire_At_The_Range(GROUPS[static_cast<size_t>(GetParam())], 60, 40);
}

INSTANTIATE_TEST_SUITE_P(Groups, RangeFireTest, testing::Range(0, static_cast<int>(GROUPS.size())));

}   // namespace range_fire_gl_test

