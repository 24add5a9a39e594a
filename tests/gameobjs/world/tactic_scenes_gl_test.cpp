// The scenario worlds of the other ways to fight, each flown through the
// simulation's entry point as `mt7 --simonly <world>` does, seed and step
// fixed and the sides awake, for a few seconds: flankers taking their
// places either side of the player's gear (missions/flank.wld), foot
// soldiers running behind a house (cover.wld), a blade gear closing and
// striking (melee.wld), an axe gear doing the same (cleave.wld), an
// aircraft's attack run over the player (airpass.wld), gears walking the
// paths the world gives them (patrol.wld), and in space gears walking a
// hull's walkable graph while a frame lets go of it and flies at the player
// (space.wld). What the units do is read from the world between frames; the
// player's screenshot shows it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/melee.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/event_script.h"
#include "gameobjs/world/world.h"
#include "models/anim_manager.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace tactic_scenes_gl_test {

using namespace sim_flight;

namespace {

// What the test's clock saw of one named unit, once a frame.
struct Track {
    std::vector<Vector_3D_Class> at;
    std::vector<int> modes;             // engagement mode
    std::vector<bool> standing;         // on a surface (the physics record), in space
    std::vector<std::string> tactics;   // the tactics it ran, in order, each once in a row
    std::string target;                 // its weapons target's name, at the last reading
    int armourStart = -1, armour = -1;
    int roundsStart = -1, rounds = -1;   // rounds left in its weapons
    bool anchored = false;               // it found a node of a walkable graph
    std::string striker;                 // its brain's last striker's name, at the last reading
    int bladeAttacks = 0;                // readings at which its blade in hand played an attack
    int struckFalls = 0;                 // readings at which its armour fell as a striker was set afresh
    bool struckDown = false;             // killed by a strike (a killing hit leaves the armour)
    int diedAt = -1;                     // the reading at which it was first seen killed

    Vector_3D_Class Last() const { return at.empty() ? Vector_3D_Class(0, 0, 0) : at.back(); }
    bool Ran(const std::string &tactic) const
    {
        return std::find(tactics.begin(), tactics.end(), tactic) != tactics.end();
    }
    // The first frame at which `test` holds of its place, or -1.
    template <class Test> int First(Test test) const
    {
        for (size_t i = 0; i < at.size(); ++i)
            if (test(at[i]))
                return static_cast<int>(i);
        return -1;
    }
};

std::map<std::string, Track> Seen;
int32_t Last_Frame = -1;   // the timer's frame count at the last look
int Frames_Seen = 0;
int Shot_Frame = -1;   // the player presses Print Screen at this look

// The unit's name in its world file (its first eight letters).
std::string Name_Of(Entity_Class *unit)
{
    char name[9] = {};
    if (unit && unit->Get_Access_Name())
        memcpy(name, unit->Get_Access_Name(), 8);
    return name;
}

// Whether the unit's weapon in hand is a blade and an attack of it plays
// over the unit's arm.
bool Blade_Attacking(Entity_Class *unit)
{
    const Animation_Manager_Class *anims = unit->GetAnimationManager();
    return dynamic_cast<CBladeWeapon *>(unit->GetWeapon(unit->GetActiveWeapon() - 1)) && anims &&
           anims->IsOverlayInProgress();
}

void Watch_Units()
{
    // One look a frame, once the world has units.
    if (!Global_Entity_List || !Global_Entity_List->Begin() || Timer.Get_Frame_Count() == Last_Frame)
        return;
    Last_Frame = Timer.Get_Frame_Count();
    if (++Frames_Seen == Shot_Frame)
        Press_Print_Screen();
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*slot);
        CBrainContext *c = unit ? unit->GetBrain() : nullptr;
        const std::string name = Name_Of(unit);
        if (!c || name.empty())
            continue;
        Track &t = Seen[name];
        if (t.armourStart < 0) {
            t.armourStart = unit->GetArmor();
            t.roundsStart = Rounds_Left(unit);
        }
        // A striker named within the last frame's time dealt this fall.
        constexpr float FRESH = 0.06f;
        if (unit->GetArmor() < t.armour && c->last_striker && c->time_since_struck < FRESH)
            ++t.struckFalls;
        // Killed by a strike: the first strike, or a later one within the
        // last frame (a killing hit leaves the armour as it was).
        if ((c->status_bits & BRAIN_STATUS_KILLED) && t.diedAt < 0 && c->last_striker &&
            (t.striker.empty() || c->time_since_struck < FRESH))
            t.struckDown = true;
        if ((c->status_bits & BRAIN_STATUS_KILLED) && t.diedAt < 0)
            t.diedAt = static_cast<int>(t.at.size());
        t.armour = unit->GetArmor();
        t.striker = Name_Of(c->last_striker);
        t.bladeAttacks += Blade_Attacking(unit);
        t.rounds = Rounds_Left(unit);
        t.at.push_back(unit->Get_Transform()->Position());
        t.modes.push_back(c->engagement_mode);
        const vehicle_new_physics_struct *r = unit->GetVehiclePhysicsModel();
        t.standing.push_back(r && r->contact[0]);
        const std::string tactic = c->tactic && c->tactic->Name ? c->tactic->Name : "";
        if (!tactic.empty() && (t.tactics.empty() || t.tactics.back() != tactic))
            t.tactics.push_back(tactic);
        t.target = Name_Of(c->weapons_target);
        t.anchored = t.anchored || (c->walk_graph && c->last_node);
    }
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Units();
    // Only the two frames before the picture's are drawn: the key writes
    // the one before its own.
    Unseen_Frames::Show(Frames_Seen + 2 >= Shot_Frame && Frames_Seen < Shot_Frame);
    return now;
}

// What was seen of the units, for a failure's message: the tactics and
// the place every 20 frames.
std::string Story()
{
    std::ostringstream out;
    out.precision(1);
    out << std::fixed;
    for (const auto &entry : Seen) {
        const Track &t = entry.second;
        out << entry.first << " (armour " << t.armourStart << " -> " << t.armour << ", target " << t.target
            << ", struck by " << t.striker << " " << t.struckFalls << " times"
            << (t.struckDown ? ", killed by the strike" : "") << ", killed at " << t.diedAt << ", blade attacking " << t.bladeAttacks
            << " times, rounds " << t.roundsStart << " -> " << t.rounds << "):";
        for (const std::string &tactic : t.tactics)
            out << " " << tactic;
        out << "\n ";
        for (size_t i = 0; i < t.at.size(); i += 20)
            out << " " << i << ":(" << t.at[i].x << " " << t.at[i].y << " " << t.at[i].z << " m" << t.modes[i] << ")";
        out << "\n";
    }
    return out.str();
}

double Flat_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Pixels of a screen region that are neither the sky's blue nor the
// grass's green: units, buildings, shadows (the cockpit's radar, lower
// left, and gauges, lower right, are left out by the regions asked for).
int Solid_Pixels(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = shot.At(x, y);
            const bool sky = c.b > c.r + 20 && c.b >= c.g;
            const bool grass = c.g > c.r + 10 && c.g > c.b + 10;
            n += !sky && !grass;
        }
    return n;
}

}   // namespace

class TacticScenes : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen.clear();
        Last_Frame = -1;
        Frames_Seen = 0;
        Shot_Frame = -1;
        vesk_insertconfig(SIM_SEED_SETTING, "51");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
    // The world flown for its frames, the player's screenshot taken at
    // the given frame.
    void Fly_Scene(const char *world, int frames, int shotFrame)
    {
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(frames).c_str());
        Timers_Set_Clock(Watching_Clock);
        Shot_Frame = shotFrame;
        ASSERT_EQ(Fly(world), 1);
        EXPECT_FALSE(Logged("script")) << "the units' scripts load and run";
    }
    // The player's screenshot, drawn: the sky's blue at the top of the
    // screen (a picture that was never drawn is black).
    Screenshot Players_Picture() const
    {
        Screenshot shot(Pref_File("mt7-000.tga"));
        EXPECT_TRUE(shot.Complete());
        if (shot.Complete()) {
            const Rgb sky = shot.At(320, 60);
            EXPECT_GT(sky.b, sky.r + 40) << "the sky drawn above the scene";
        }
        return shot;
    }
    const Track &Unit(const std::string &name)
    {
        EXPECT_TRUE(Seen.count(name)) << name << " is in the world";
        return Seen[name];
    }
    // A melee gear 14 m before the player's gear, named `striker`: it closes
    // on him within `reach` (its weapon's range in the catalogue), strikes
    // with its weapon in hand and his armour falls. The range counts from
    // the wielder's centre to the target's, and true contacts hold the two
    // bodies apart: the closest the centres came is told on failure.
    void Expect_Melee_Strike(const std::string &striker, double reach)
    {
        const Track &gear = Unit(striker), &player = Unit("Player");
        double closest = 1e9, closestAxis = 1e9;
        for (size_t i = 0; i < gear.at.size() && i < player.at.size(); ++i) {
            closest = std::min(closest, Flat_Distance(gear.at[i], player.at[i]));
            const Vector_3D_Class d = gear.at[i] - player.at[i];
            closestAxis = std::min(closestAxis, std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}));
        }
        SCOPED_TRACE("closest centres " + std::to_string(closest) + " m flat, " + std::to_string(closestAxis) +
                     " m on the largest axis");
        EXPECT_TRUE(gear.Ran("GearCombatHand2Hand"));
        EXPECT_LT(closest, reach) << "it closed to its reach";
        // A strike that kills at once leaves the armour figure as it was.
        EXPECT_TRUE(player.armour < player.armourStart || player.struckDown) << "the player was struck";
        // The two bodies meet: each takes ramming damage, which names no
        // striker, so the player never struck back.
        EXPECT_EQ(gear.striker, "") << "the player never struck back";
        // The strike is the weapon's own: its attacks play over the arm, and
        // the player's armour falls as the gear is named his striker (only a
        // weapon's round or contact names one, and it fired no round).
        EXPECT_GT(gear.bladeAttacks, 0) << "its attacks played";
        EXPECT_EQ(player.striker, striker) << "his last striker";
        EXPECT_TRUE(player.struckFalls > 0 || player.struckDown) << "the strike hurt or killed him";
        EXPECT_EQ(gear.rounds, gear.roundsStart) << "struck, not shot";
    }
    // The strike killed the player, and the striker stands short of his
    // body from then on: a dead gear stops no one, so only the striker's
    // own steering keeps it off the body (it walked on through it, its
    // last drive held through the wait its tactic orders with no target).
    void Expect_Stands_Short_Of_The_Body(const std::string &striker)
    {
        const Track &gear = Unit(striker), &player = Unit("Player");
        ASSERT_TRUE(player.struckDown) << "the strike killed him";
        ASSERT_GE(player.diedAt, 0);
        const size_t died = static_cast<size_t>(player.diedAt);
        ASSERT_LT(died + 20, std::min(gear.at.size(), player.at.size())) << "a second of the scene after the kill";
        const Vector_3D_Class body = player.at[died];
        const double atKill = Flat_Distance(gear.at[died], body);
        double closest = atKill;
        for (size_t i = died; i < gear.at.size(); ++i)
            closest = std::min(closest, Flat_Distance(gear.at[i], body));
        EXPECT_GT(closest, atKill - 1.0) << striker << " " << atKill << " m from the body at the kill";
        EXPECT_LT(Flat_Distance(gear.at.back(), gear.at[died]), 1.0) << striker << " stood where it struck";
    }
};

// Two gears come at the player from ahead; once they fight each takes up
// its flank point, on its own side of his line of sight at its distance
// from him, and the player sees one ahead on his left and one on his
// right.
TEST_F(TacticScenes, FlankersTakeTheirPlacesEitherSideOfTheirTarget)
{
    Fly_Scene("flank.wld", 110, 95);
    SCOPED_TRACE(Story());
    const Track &left = Unit("FlankL"), &right = Unit("FlankR"), &player = Unit("Player");
    ASSERT_FALSE(player.at.empty());
    const Vector_3D_Class target = player.at.front();
    for (const Track *t : {&left, &right}) {
        EXPECT_EQ(t->target, "Player");
        EXPECT_TRUE(t->Ran(t == &left ? "GearFlankLeft" : "GearFlankRight"));
    }
    // Each goes out 12 m and more to its own side of the line from the
    // player straight ahead (-z), at about its starting distance from him
    // (the flank point's), within the first 90 frames.
    const int leftOut = left.First([&](const Vector_3D_Class &p) { return p.x < target.x - 12; });
    const int rightOut = right.First([&](const Vector_3D_Class &p) { return p.x > target.x + 12; });
    ASSERT_GE(leftOut, 0);
    ASSERT_GE(rightOut, 0);
    EXPECT_LT(leftOut, 90);
    EXPECT_LT(rightOut, 90);
    EXPECT_NEAR(Flat_Distance(left.at[leftOut], target), Flat_Distance(left.at.front(), target), 10);
    EXPECT_NEAR(Flat_Distance(right.at[rightOut], target), Flat_Distance(right.at.front(), target), 10);
    // Both still ahead of him, not behind.
    EXPECT_LT(left.at[leftOut].z, target.z - 30);
    EXPECT_LT(right.at[rightOut].z, target.z - 30);

    // On the player's screen: a gear ahead on either side of the middle.
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 150, 290, 200, 290), 200) << "a flanker on the left";
    EXPECT_GT(Solid_Pixels(shot, 350, 490, 200, 290), 200) << "a flanker on the right";
}

// Three foot soldiers beside a house see the player's gear and run round
// to the house's far corner from him; the player sees the house ahead.
TEST_F(TacticScenes, InfantryRunBehindTheHouseFromTheirTarget)
{
    // When a unit that has seen its target turns to combat is drawn: under
    // the other scenes' seed the soldiers name the player their target but
    // keep to their patrol for the scene's 15 s (as they may); under this
    // one they turn to combat and take cover, which the scene is about.
    vesk_insertconfig(SIM_SEED_SETTING, "52");
    Fly_Scene("cover.wld", 300, 290);
    SCOPED_TRACE(Story());
    // The house: 10 m by 8 m at (1440, 1955); its far corner from the
    // player on the soldiers' side at (1435, 1951), the cover the tactic
    // takes (pushed out a little from the house).
    const Vector_3D_Class corner(1435, 12, 1951);
    int beyondBackWall = 0;
    for (const char *name : {"Trooper1", "Trooper2", "Trooper3"}) {
        const Track &t = Unit(name);
        EXPECT_TRUE(t.Ran("InfantryCover")) << name;
        EXPECT_EQ(t.target, "Player") << name;
        const Vector_3D_Class end = t.Last();
        // Three make for one corner and crowd it: each ends near it, past
        // the house's middle from the player.
        EXPECT_LT(Flat_Distance(end, corner), 9.0) << name << " at the far corner";
        EXPECT_LT(end.z, 1955.0) << name << " round the house";
        EXPECT_LT(end.x, corner.x) << name << " at its side, not in it";
        beyondBackWall += end.z < corner.z;
    }
    EXPECT_GE(beyondBackWall, 1) << "one behind its back wall";
    // The player sees the house ahead in the middle of the picture.
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 280, 360, 220, 285), 3000) << "the house ahead";
}

// A small gear with a vibro blade stands 14 m before the player's gear:
// it closes on him, strikes with its blade within its reach and kills him,
// and stands short of his body.
TEST_F(TacticScenes, TheBladeGearClosesAndStrikes)
{
    Fly_Scene("melee.wld", 80, 22);
    SCOPED_TRACE(Story());
    Expect_Melee_Strike("Blade1", 5.0);
    Expect_Stands_Short_Of_The_Body("Blade1");
    // On the player's screen the striker stands close before him, filling
    // the foot of the picture between the radar and the gauges.
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 230, 400, 350, 470), 5000) << "the blade gear close before him";
}

// A line gear carrying only a vibro axe, a larger body than the blade's
// small gear, stands 14 m before the player's: it closes, swings its axe,
// kills him and stands short of his body.
TEST_F(TacticScenes, TheAxeGearClosesAndStrikes)
{
    Fly_Scene("cleave.wld", 100, 22);
    SCOPED_TRACE(Story());
    // Two line gears touch 6.1 to 6.2 m apart, centre to centre; the axe
    // reaches 8. (The 6 m this checked before held only because the axe
    // gear walked on through the body after the kill.)
    Expect_Melee_Strike("Axe1", 8.0);
    Expect_Stands_Short_Of_The_Body("Axe1");
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 230, 400, 350, 470), 5000) << "the axe gear close before him";
}

// An enemy tilt-rotor comes in from ahead at some 40 m up: it makes its
// attack run at the player's gear, firing while he lies ahead, passes by
// him and flies on beyond; the player sees it in the sky ahead.
TEST_F(TacticScenes, TheAircraftMakesItsPassAtThePlayer)
{
    Fly_Scene("airpass.wld", 220, 80);
    SCOPED_TRACE(Story());
    const Track &plane = Unit("Strike1"), &player = Unit("Player");
    ASSERT_FALSE(player.at.empty());
    EXPECT_TRUE(plane.Ran("PlaneCombat1"));
    const Vector_3D_Class over = player.at.front();
    double closest = 1e9;
    double lowest = 1e9;
    for (const Vector_3D_Class &p : plane.at) {
        closest = std::min(closest, Flat_Distance(p, over));
        lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(closest, 40.0) << "it passed by him";
    EXPECT_LT(plane.rounds, plane.roundsStart) << "firing on its run";
    EXPECT_GT(lowest, over.y + 20.0) << "flying, never down on the ground";
    EXPECT_GT(plane.Last().z, over.z + 20.0) << "and flew on beyond him";
    EXPECT_GT(plane.at.front().z, 0.0);
    EXPECT_LT(plane.at.front().z, over.z - 100.0) << "from ahead";
    // The player sees it in the sky ahead, above the horizon.
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 170, 470, 30, 200), 40) << "the aircraft in the sky";
}

// Two gears each walk a path of the world across the player's view: the
// first back and forth along its four points, the second about its points;
// neither leaves its path.
TEST_F(TacticScenes, PathPatrolsKeepToTheirPaths)
{
    Fly_Scene("patrol.wld", 200, 100);
    SCOPED_TRACE(Story());
    struct Path_Case {
        const char *unit, *tactic;
        double z, fromX, toX;   // the path: four points on the line z, from x to x
        int points;             // points it reaches at least
    } cases[] = {
        {"Walker1", "PathFollow1", 1930, 1416, 1464, 3},
        {"Walker2", "PathFollow2", 1900, 1416, 1464, 2},
    };
    for (const Path_Case &c : cases) {
        const Track &t = Unit(c.unit);
        EXPECT_TRUE(t.Ran(c.tactic)) << c.unit;
        ASSERT_FALSE(t.at.empty());
        bool reached[4] = {};
        double off = 0;
        for (const Vector_3D_Class &p : t.at) {
            off = std::max(off, std::fabs(p.z - c.z));
            off = std::max(off, std::max(c.fromX - p.x, p.x - c.toX));
            for (int i = 0; i < 4; ++i)
                reached[i] = reached[i] || Flat_Distance(p, {c.fromX + 16.0 * i, p.y, c.z}) < 4.0;
        }
        EXPECT_LT(off, 4.0) << c.unit << " keeps to its path";
        EXPECT_GE(std::count(reached, reached + 4, true), c.points) << c.unit << " walks along it";
    }
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    EXPECT_GT(Solid_Pixels(shot, 100, 540, 150, 250), 300) << "the patrols ahead";
}

// The player's keys in the space world (frames of 50 ms): the forward stick
// pitches his floating gear nose down, the throttle key thrusts it ahead
// and down towards the hull's deck, the back stick levels it; once its
// boots hold the deck the forward stick walks it; then, once his gear has
// slowed to a stand (a jump pressed while it changes its gait is not
// taken: its walk plays to the end of its stride at its own rate first),
// he jumps.
constexpr int SPACE_JUMP_FRAME = 300;
const char SPACE_KEYS[] = "# Across to the hull and along its deck, and off it.\n"
                          "2 down W\n10 up W\n12 down =\n46 up =\n50 down S\n58 up S\n"
                          "170 down W\n235 up W\n300 press Space\n";

// In space: a hull with a walkable graph, two gears and a frame standing
// on its deck, the player floating off its stern. The gears find their
// anchor nodes and walk the deck node to node, standing on it; the frame
// walks too, then once it fights lets go and flies at the player, closing
// on him. The player crosses on his thrusters by keys, lands on the deck,
// walks it, and jumps: his boots let go and he floats off the hull.
TEST_F(TacticScenes, GearsWalkTheHullAndAFrameLetsGoAndFliesAtThePlayer)
{
    Home.write("space.events", SPACE_KEYS);
    vesk_insertconfig(SIM_EVENTS_SETTING, (Home.path() + "/space.events").c_str());
    Fly_Scene("space.wld", SPACE_JUMP_FRAME + 30, 100);
    vesk_insertconfig(SIM_EVENTS_SETTING, "");
    SCOPED_TRACE(Story());
    EXPECT_FALSE(Logged("simevents: line")) << "the keys were read";
    for (const char *name : {"Walker1", "Walker2"}) {
        const Track &t = Unit(name);
        ASSERT_FALSE(t.at.empty()) << name;
        EXPECT_TRUE(t.anchored) << name << " found a node of the hull's graph";
        EXPECT_TRUE(t.Ran("GearSpacePatrol1") || t.Ran("GearSpaceCombat1")) << name;
        double travelled = 0, highest = -1e9, lowest = 1e9;
        int standing = 0;
        for (size_t i = 0; i < t.at.size(); ++i) {
            travelled = std::max(travelled, Flat_Distance(t.at[i], t.at.front()));
            highest = std::max(highest, t.at[i].y);
            lowest = std::min(lowest, t.at[i].y);
            standing += t.standing[i];
        }
        EXPECT_GT(travelled, 2.5) << name << " walks";
        EXPECT_LT(highest, 1.0) << name << " on the deck";
        EXPECT_GT(lowest, -1.0) << name;
        EXPECT_GT(standing, static_cast<int>(t.at.size()) * 3 / 4) << name << " standing";
    }
    const Track &frame = Unit("Jumper"), &player = Unit("Player");
    ASSERT_FALSE(frame.at.empty());
    ASSERT_FALSE(player.at.empty());
    EXPECT_TRUE(frame.anchored) << "the frame walked the graph first";
    EXPECT_TRUE(frame.Ran("FrameSpaceCombat1")) << "its walk in combat";
    EXPECT_TRUE(frame.Ran("FrameSpaceFlank1") || frame.Ran("FrameSpaceFlank2") || frame.Ran("FrameSpaceFlank3"))
        << "then a flight";
    const int off = frame.First([](const Vector_3D_Class &p) { return p.y > 3.0; });
    ASSERT_GE(off, 0) << "it left the deck";
    const double start = Flat_Distance(frame.at[off], player.at[off]);
    double closest = 1e9;
    for (size_t i = off; i < frame.at.size() && i < player.at.size(); ++i)
        closest = std::min(closest, (frame.at[i] - player.at[i]).Mag());
    EXPECT_LT(closest, 15.0) << "and closed on the player in flight, from " << start << " m";
    // The player floated across to the deck on his thrusters, his boots
    // took hold and he walked on along it.
    auto on_deck = [&player](size_t i) { return player.standing[i] && std::fabs(player.at[i].y) < 0.5; };
    size_t landed = 0;
    while (landed < player.at.size() && !on_deck(landed))
        ++landed;
    ASSERT_LT(landed, player.at.size()) << "he lands on the deck";
    EXPECT_GT(landed, 100u) << "after a crossing in the open";
    EXPECT_GT(player.at[landed].z, 160.0);
    EXPECT_LT(player.at[landed].z, 240.0) << "on the hull, which ends at 240";
    const size_t jumped = std::min(player.at.size(), static_cast<size_t>(SPACE_JUMP_FRAME));
    for (size_t i = landed; i < jumped; ++i)
        EXPECT_TRUE(on_deck(i)) << "and stays on it: frame " << i;
    EXPECT_LT(player.at[jumped - 1].z, player.at[landed].z - 8.0) << "walking along it";
    double rose = 0;
    for (size_t i = jumped; i < player.at.size(); ++i)
        if (!player.standing[i])
            rose = std::max(rose, player.at[i].y);
    EXPECT_GT(rose, 1.0) << "his jump takes him off the deck";
    // The player sees the hull's grey plating ahead and below him.
    const Screenshot shot = Players_Picture();
    ASSERT_TRUE(shot.Complete());
    int plating = 0;
    for (int y = 200; y < 340; ++y)
        for (int x = 200; x < 440; ++x) {
            const Rgb c = shot.At(x, y);
            plating += std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 25 && c.r > 40;
        }
    EXPECT_GT(plating, 2000) << "the hull's deck ahead";
}

}   // namespace tactic_scenes_gl_test
