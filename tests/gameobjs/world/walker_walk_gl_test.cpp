// A walking gear crossing the demo world by orders, flown through the
// simulation's entry point as `mt7 --simonly demo.wld` does, with the run's
// seed and step fixed: the wingman (placed 5 m above the terrain) drops and
// lands, turns toward a point off to its side, walks there by a direct-move
// order, its torso tracking another point, its weapons on its hard points;
// on the player's screen it keeps its shape as it walks, its hull up on its
// legs.
// The test's clock watches the world between frames; the player's picture
// still shows the terrain and the units. A second run sets the player's gear
// down on a steep slope and watches it slide; a third plays the player at
// the X server, whose movement keys walk and turn his gear.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "math3d/plane.h"
#include "terrain/terrain.h"
#include "cockpit/input_system.h"
#include "gameobjs/world/sim_main.h"
#include "tests/gameobjs/world/sim_flight.h"

// Last: Xlib's macros ("Status", "None") would rename the game's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/gameobjs/world/x_player.h"

namespace walker_walk_gl_test {

using namespace sim_flight;

namespace {

// Where the wingman starts, where it is sent and where its torso looks.
const Vector_3D_Class WING_START(1436.0, 17.0, 1972.0);
const Vector_3D_Class GOAL(1400.0, 0.0, 1960.0);
const Vector_3D_Class LOOK_AT(1436.0, 14.0, 1900.0);
// The readings of the clock (two a frame) from the wingman's first sight
// to its order (it has fallen and landed by then).
constexpr int ORDER_AFTER = 60;

struct Watch {
    Biped_Gear_Class *wing = nullptr;
    std::vector<Vector_3D_Class> path;      // the wingman's place at each reading
    int found = -1, ordered_at = -1;        // readings
    size_t order_index = 0;                 // of the path
    double lowest = 1e9;                    // its lowest height before the order
    bool ordered = false;
    bool landed = false;
    float torsoYaw = 0.0f;
    int weaponsOnHardPoints = 0, weapons = 0;
    double heading = 0.0;                   // its nose's bearing at the end, from +x toward -z
} Seen;

// The wingman: the walking gear that stands where the world places it. The
// list's cursor is the list's own: it is looked for only until found, at the
// clock's reading at the head of a frame, when no pass walks the list.
Biped_Gear_Class *Find_Wingman()
{
    if (!Global_Entity_List)
        return nullptr;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Biped_Gear_Class *gear = dynamic_cast<Biped_Gear_Class *>(*slot);
        if (!gear || gear->IsUserControlled())
            continue;
        const Vector_3D_Class at = gear->Get_Transform()->Position();
        if (std::fabs(at.x - WING_START.x) < 0.5 && std::fabs(at.z - WING_START.z) < 0.5)
            return gear;
    }
    return nullptr;
}

void Watch_Wingman()
{
    if (!Seen.wing) {
        Seen.wing = Find_Wingman();
        Seen.found = Readings;
    }
    Biped_Gear_Class *wing = Seen.wing;
    if (!wing)
        return;
    const int since = Readings - Seen.found;
    const Vector_3D_Class at = wing->Get_Transform()->Position();
    Seen.path.push_back(at);
    if (!Seen.ordered) {
        Seen.lowest = std::min(Seen.lowest, at.y);
        Seen.landed = Seen.landed || wing->Get_GroundContact();
    }
    if (since == ORDER_AFTER) {
        Seen.ordered = true;
        Seen.ordered_at = Readings;
        Seen.order_index = Seen.path.size() - 1;
        // The wingman is the test's: no tactic moves it and it aims where
        // the test says.
        if (CBrainContext *brain = wing->GetBrain()) {
            brain->active = 0;
            brain->auto_aim = 0;
        }
        order_param_union goal{};
        goal.frame.m[0][0] = GOAL.x;
        goal.frame.m[0][1] = GOAL.y;
        goal.frame.m[0][2] = GOAL.z;
        wing->PurgeOrders();
        Issue_Order(wing, ORDER_MOVE_DIRECT, ORDER_FLAG_POINT | ORDER_FLAG_COMMANDED, 0.0, &goal, nullptr, nullptr);
    }
    if (since > ORDER_AFTER)
        wing->Aim(LOOK_AT);
    if (Revolute_Joint_Class *yaw = wing->GetTorsoYawJoint())
        Seen.torsoYaw = yaw->Get_Orientation();
    Seen.weapons = Seen.weaponsOnHardPoints = 0;
    for (int i = 0; i < wing->GetWeaponAmount(); ++i)
        if (CWeapon *w = wing->GetWeapon(i)) {
            // Carried, not mounted: the backpack's weapons and grenades.
            if (!w->mountPart)
                continue;
            ++Seen.weapons;
            Hierarchy_Object_Class *mount = w->mountPart;
            while (mount && mount != wing)
                mount = mount->Get_Parent();
            Seen.weaponsOnHardPoints += w->mountPart && (mount == wing || w->mountPart->Get_Child() == w);
        }
    const Vector_3D_Class back = wing->Get_Transform()->Row(2);
    Seen.heading = std::atan2(back.z, -back.x);
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Wingman();
    // Only the frames just before the picture are drawn.
    Unseen_Frames::Show(Readings >= Screenshot_At - 4 && Readings < Screenshot_At);
    return now;
}

}  // namespace

class WalkerWalkTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        vesk_insertconfig(SIM_SEED_SETTING, "38");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
};

TEST_F(WalkerWalkTest, TheWingmanDropsLandsTurnsAndWalksToItsOrderedPoint)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "300");
    Timers_Set_Clock(Watching_Clock);
    Screenshot_At = 290;
    EXPECT_EQ(Fly("demo.wld"), 1);

    ASSERT_NE(Seen.wing, nullptr) << "the wingman was found";
    ASSERT_TRUE(Seen.ordered) << "found at reading " << Seen.found << " of " << Readings;
    const Vector_3D_Class ordered = Seen.path[Seen.order_index], last = Seen.path.back();
    SCOPED_TRACE(testing::Message() << "from " << ordered.x << ", " << ordered.z << " to " << last.x << ", " << last.z
                                    << "; heading " << Seen.heading << ", torso " << Seen.torsoYaw);
    // Dropped from 5 m above the terrain and landed before the order.
    EXPECT_EQ(Seen.path.front().y, WING_START.y);
    EXPECT_LT(Seen.lowest, WING_START.y - 3.0);
    EXPECT_TRUE(Seen.landed);
    // It walked toward the point: well on its way, off to its side (-x).
    const double before = std::hypot(ordered.x - GOAL.x, ordered.z - GOAL.z);
    const double after = std::hypot(last.x - GOAL.x, last.z - GOAL.z);
    EXPECT_LT(after, before - 10.0);
    EXPECT_LT(last.x, ordered.x - 10.0);
    // Turned from its start (nose along -z, bearing 90 degrees) toward the
    // point (west and a little north: about 160 degrees).
    EXPECT_GT(Seen.heading, 2.0);
    // Its torso turned back toward the point ahead of where it started.
    EXPECT_GT(std::fabs(Seen.torsoYaw), 0.2);
    // Its weapons hang on its model.
    EXPECT_GT(Seen.weapons, 0);
    EXPECT_EQ(Seen.weaponsOnHardPoints, Seen.weapons);

    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    // The player's view: sky above, grass below, units on the ground.
    const Rgb zenith = shot.At(320, 2), ground = shot.At(320, 470);
    EXPECT_GT(zenith.b, zenith.r + 80);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(shot.Hull_Pixels(0, 640, 150, 350), 300);
}

namespace {

// The readings after the wingman's order at which the player's picture is
// taken while it walks to its point.
constexpr int SILHOUETTE_SHOTS[] = {20, 70, 120, 170};
// Its height on screen (hull and legs) from picture to picture, within this
// factor of the first picture's; at least its hull's width, as the gear
// stands taller than its hull is wide (fallen or folded it would not).
constexpr double HEIGHT_BAND = 1.6;
constexpr double UPRIGHT_SHARE = 1.0;
constexpr int FEET_SHARE = 20;   // the feet's pixels, against the hull's at least

bool Wing_Animated = false;   // the wingman had its animation manager

DWORD Silhouette_Clock()
{
    const DWORD now = Watching_Clock();
    Wing_Animated = Wing_Animated || (Seen.wing && Seen.wing->GetAnimationManager());
    bool shown = false;
    for (int after : SILHOUETTE_SHOTS) {
        if (Seen.ordered && Readings == Seen.ordered_at + after)
            Press_Print_Screen();
        // Only the frames just before the pictures are drawn.
        shown = shown || (Seen.ordered && Readings >= Seen.ordered_at + after - 4 && Readings < Seen.ordered_at + after);
    }
    Unseen_Frames::Show(shown);
    return now;
}

// The box round the hull's pixels in a region of the picture.
struct Pixel_Box {
    int left = Screenshot::WIDTH, right = -1, top = Screenshot::HEIGHT, bottom = -1, count = 0;
    int Height() const { return bottom - top + 1; }
    int Width() const { return right - left + 1; }
};

bool Is_Hull(const Rgb &c) { return c.r > c.g + 15 && c.g > c.b; }

// The joints and feet: the grey of the gears' frames.
bool Is_Frame(const Rgb &c)
{
    return std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 14 && c.r > 15 && c.r < 140;
}

Pixel_Box Hull_Box(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    Pixel_Box box;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            if (Is_Hull(shot.At(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// The frame's pixels in the rows under the hull, as far down again as the
// hull is high, across its columns; `lowest` the lowest row that has some.
int Frame_Pixels_Below(const Screenshot &shot, const Pixel_Box &hull, int &lowest)
{
    int n = 0;
    lowest = hull.bottom;
    const int last = std::min(Screenshot::HEIGHT, hull.bottom + 1 + hull.Height());
    for (int y = hull.bottom + 1; y < last; ++y)
        for (int x = hull.left; x <= hull.right; ++x)
            if (Is_Frame(shot.At(x, y))) {
                ++n;
                lowest = y;
            }
    return n;
}

// The player's gear set down on the steepest ground near its start (a
// slope of more than 37 degrees, whose floor normal's height is below 0.8),
// its keys left alone: it slides down the slope.
constexpr int SLIDE_FROM = 60;         // the reading it is set down at
constexpr int SLIDE_READINGS = 50;     // readings watched after (one a frame here: 2.5 s)
constexpr double STEEP_NORMAL = 0.78;  // the floor normal's height at most
constexpr double SEARCH = 1500.0, SEARCH_STEP = 6.0;

struct Slide {
    Biped_Gear_Class *player = nullptr;
    bool placed = false;
    Vector_3D_Class start, last, downhill;   // downhill: the floor normal across the ground
    double normalY = 1.0, steepest = 1.0;   // steepest: of the whole search
    int placedAt = -1;
} Slid;

// The steepest floor point within the search square around `centre` whose
// normal's height lies below STEEP_NORMAL (and above 0.5: no cliff face).
bool Find_Steep_Ground(const Vector_3D_Class &centre, Vector_3D_Class &point, Plane_Class &plane)
{
    bool found = false;
    double best = STEEP_NORMAL;
    for (double x = centre.x - SEARCH; x <= centre.x + SEARCH; x += SEARCH_STEP)
        for (double z = centre.z - SEARCH; z <= centre.z + SEARCH; z += SEARCH_STEP) {
            Plane_Class here;
            const double y = FindFloor_Ex(x, 1000.0, z, here);
            const double ny = here.Normal.y;
            if (ny > 0.0)
                Slid.steepest = std::min(Slid.steepest, ny);
            if (ny > 0.5 && ny < best) {
                best = ny;
                point = Vector_3D_Class(x, y, z);
                plane = here;
                found = true;
            }
        }
    return found;
}

void Watch_Slide()
{
    if (Readings == SLIDE_FROM && !Slid.placed) {
        Slid.player = dynamic_cast<Biped_Gear_Class *>(Global_User_Entity);
        if (!Slid.player || !Terrain)
            return;
        Vector_3D_Class at;
        Plane_Class plane;
        if (!Find_Steep_Ground(Slid.player->Get_Transform()->Position(), at, plane))
            return;
        Slid.player->Teleport(at);
        Slid.placed = true;
        Slid.placedAt = Readings;
        Slid.start = at;
        Slid.normalY = plane.Normal.y;
        const double across = std::hypot(plane.Normal.x, plane.Normal.z);
        Slid.downhill = Vector_3D_Class(plane.Normal.x / across, 0.0, plane.Normal.z / across);
        Press_Print_Screen();
    }
    if (Slid.placed)
        Slid.last = Slid.player->Get_Transform()->Position();
    if (Slid.placed && Readings == Slid.placedAt + SLIDE_READINGS)
        Press_Print_Screen();
}

DWORD Sliding_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Slide();
    // Only the frames just before the two pictures are drawn.
    const int shot = Readings < SLIDE_FROM ? SLIDE_FROM : SLIDE_FROM + SLIDE_READINGS;
    Unseen_Frames::Show(Readings >= shot - 4 && Readings < shot);
    return now;
}

// Pixels of a band of rows whose colour moved by more than 40 in some
// channel between two pictures.
int Changed_Pixels(const Screenshot &a, const Screenshot &b, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < Screenshot::WIDTH; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) > 40 || std::abs(p.g - q.g) > 40 || std::abs(p.b - q.b) > 40;
        }
    return n;
}

}  // namespace

// The walking wingman (on the left of the player's picture) keeps its
// shape: in each picture its hull and legs stand on feet that show below, the
// whole taller than the hull is wide, and its height keeps within a band of
// the first picture's as it walks.
constexpr int RADAR_RIGHT = 170;

TEST_F(WalkerWalkTest, TheWalkingWingmanKeepsItsShapeOnScreen)
{
    Units_Asleep();   // the wingman alone moves: awake, he turns to fight the enemy instead of walking across
    vesk_insertconfig(SIM_FRAMES_SETTING, "360");
    Wing_Animated = false;
    Timers_Set_Clock(Silhouette_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    ASSERT_NE(Seen.wing, nullptr) << "the wingman was found";
    ASSERT_TRUE(Seen.ordered);
    EXPECT_TRUE(Wing_Animated) << "the wingman plays its animations";

    std::vector<int> heights;
    int shotNumber = 0;
    for (int after : SILHOUETTE_SHOTS) {
        char name[32];
        snprintf(name, sizeof name, "mt7-%03d.tga", shotNumber++);
        const Screenshot shot(Pref_File(name));
        ASSERT_TRUE(shot.Complete()) << name;
        // Right of the radar in the lower left corner, whose contacts are
        // drawn in the hulls' colours.
        const Pixel_Box hull = Hull_Box(shot, RADAR_RIGHT, Screenshot::WIDTH / 2, 100, 400);
        int feet = 0;
        const int legs = Frame_Pixels_Below(shot, hull, feet);
        const int height = feet - hull.top + 1;
        SCOPED_TRACE(testing::Message() << name << " " << after << " readings after the order: hull " << hull.left << ".." << hull.right
                                        << " x " << hull.top << ".." << hull.bottom << " (" << hull.count
                                        << " pixels), frame below " << legs << " down to " << feet);
        ASSERT_GT(hull.count, 100);
        // The legs are armoured in the hull's colour: under them show the
        // feet, in the frame's grey.
        EXPECT_GT(legs, hull.count / FEET_SHARE) << "feet under the legs";
        EXPECT_GE(height, UPRIGHT_SHARE * hull.Width()) << "upright";
        if (!heights.empty()) {
            EXPECT_LT(height, HEIGHT_BAND * heights.front());
            EXPECT_GT(height * HEIGHT_BAND, heights.front());
        }
        heights.push_back(height);
    }
}

class WalkerSlideTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Slid = Slide();
        vesk_insertconfig(SIM_SEED_SETTING, "38");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
};

TEST_F(WalkerSlideTest, ThePlayersGearLeftOnASteepSlopeSlidesDown)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "120");
    Timers_Set_Clock(Sliding_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);

    ASSERT_NE(Slid.player, nullptr) << "the player's gear walks";
    ASSERT_TRUE(Slid.placed) << "steep ground near the start; the steepest normal's height " << Slid.steepest;
    SCOPED_TRACE(testing::Message() << "set down at " << Slid.start.x << ", " << Slid.start.y << ", " << Slid.start.z
                                    << " (normal height " << Slid.normalY << "), last at " << Slid.last.x << ", "
                                    << Slid.last.y << ", " << Slid.last.z << "; readings " << Slid.placedAt << " to "
                                    << Readings);
    // It went down the slope: lower, and across the ground the way the
    // floor falls. Once it moves its walk plays, whose step carries it
    // partly along its nose: within 60 degrees of the fall line.
    const Vector_3D_Class moved(Slid.last.x - Slid.start.x, 0.0, Slid.last.z - Slid.start.z);
    const double across = std::hypot(moved.x, moved.z);
    EXPECT_GT(across, 1.0);
    EXPECT_LT(Slid.last.y, Slid.start.y - 0.5);
    EXPECT_GT((moved.x * Slid.downhill.x + moved.z * Slid.downhill.z) / across, 0.5);

    // The player's view as it was set down and after the slide: the sky
    // still above, and the ground in the lower half of the picture moved.
    const Screenshot before(Pref_File("mt7-000.tga")), after(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(after.Complete());
    for (const Screenshot *shot : {&before, &after}) {
        const Rgb zenith = shot->At(320, 2);
        EXPECT_GT(zenith.b, zenith.r + 60);
    }
    EXPECT_GT(Changed_Pixels(before, after, 240, 480), 2000);
}

namespace {

// The player at the X server walks his gear with the default bindings:
// "Forward" (W) and "Backward" (S) held, then "Steer Left" (A) and "Steer
// Right" (D); after each key the gear is let come to rest.
enum Key_Step { KEYS_WAIT, KEYS_HOLD, KEYS_REST, KEYS_DONE, KEYS_TIMED_OUT };

struct Key_Move {
    KeySym key;
    const char *name;
};
constexpr Key_Move KEY_MOVES[] = {{XK_w, "Forward"}, {XK_s, "Backward"}, {XK_a, "Steer Left"}, {XK_d, "Steer Right"}};
constexpr int KEY_COUNT = sizeof KEY_MOVES / sizeof KEY_MOVES[0];
constexpr int KEYS_FROM = 120;          // readings: after the fade-in
constexpr int KEY_HELD_READINGS = 80;   // forty frames with the key down
constexpr int REST_READINGS = 6;        // readings of an unmoved gear that end a rest
constexpr int REST_DEADLINE = 300;

// Where the gear stood and how it faced before a key, and after its rest.
struct Key_Result {
    Vector_3D_Class from{0, 0, 0}, to{0, 0, 0};
    Vector_3D_Class nose{0, 0, 0}, right{0, 0, 0};   // before: its nose (-z row), its right (-x row)
    Vector_3D_Class noseAfter{0, 0, 0};
};

struct Key_Play {
    X_Player player;
    Key_Step step = KEYS_WAIT;
    int key = 0;                 // of KEY_MOVES
    int since = 0, still = 0;    // readings in the step; of an unmoved gear
    Vector_3D_Class last{0, 0, 0};
    Key_Result results[KEY_COUNT];
} Keys;

Vector_3D_Class Row_Of(Entity_Class *unit, int row, double sign)
{
    const Vector_3D_Class r = unit->Get_Transform()->Row(row);
    return Vector_3D_Class(sign * r.x, sign * r.y, sign * r.z);
}

void Press_Next_Key(Entity_Class *user)
{
    Key_Result &r = Keys.results[Keys.key];
    r.from = user->Get_Transform()->Position();
    r.nose = Row_Of(user, 2, -1.0);
    // The cockpit view shows the first axis on its left.
    r.right = Row_Of(user, 0, -1.0);
    Keys.player.Key(KEY_MOVES[Keys.key].key, true);
    Keys.step = KEYS_HOLD;
    Keys.since = 0;
}

void Act_Keys()
{
    Entity_Class *user = Global_User_Entity;
    ++Keys.since;
    switch (Keys.step) {
    case KEYS_WAIT:
        if (Readings > KEYS_FROM && gInputSystem && gInputSystem->controlsEnabled() && user) {
            if (!Keys.player.Open()) {
                Keys.step = KEYS_TIMED_OUT;
                return;
            }
            Press_Next_Key(user);
        }
        break;
    case KEYS_HOLD:
        if (Keys.since == KEY_HELD_READINGS) {
            Keys.player.Key(KEY_MOVES[Keys.key].key, false);
            Keys.step = KEYS_REST;
            Keys.since = Keys.still = 0;
            Keys.last = user->Get_Transform()->Position();
            Keys.results[Keys.key].noseAfter = Row_Of(user, 2, -1.0);
        }
        break;
    case KEYS_REST: {
        const Vector_3D_Class at = user->Get_Transform()->Position();
        const Vector_3D_Class nose = Row_Of(user, 2, -1.0);
        const Vector_3D_Class &before = Keys.results[Keys.key].noseAfter;
        const bool unmoved = (at - Keys.last).Mag() < 1e-6 && (nose - before).Mag() < 1e-6;
        Keys.still = unmoved ? Keys.still + 1 : 0;
        Keys.last = at;
        Keys.results[Keys.key].noseAfter = nose;
        if (Keys.still == REST_READINGS) {
            Keys.results[Keys.key].to = at;
            if (++Keys.key == KEY_COUNT) {
                Keys.step = KEYS_DONE;
                TerminateSimulation();
            } else {
                Press_Next_Key(user);
            }
        } else if (Keys.since > REST_DEADLINE) {
            Keys.step = KEYS_TIMED_OUT;
            TerminateSimulation();
        }
        break;
    }
    case KEYS_DONE:
    case KEYS_TIMED_OUT:
        break;
    }
}

DWORD Keys_Clock()
{
    const DWORD now = Fake_Clock();
    Act_Keys();
    // No picture is looked at: no frame is drawn.
    Unseen_Frames::Show(false);
    return now;
}

double Along(const Vector_3D_Class &v, const Vector_3D_Class &axis)
{
    return v.x * axis.x + v.z * axis.z;
}

}  // namespace

class WalkerKeysTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Keys.step = KEYS_WAIT;
        Keys.key = Keys.since = Keys.still = 0;
        for (Key_Result &r : Keys.results)
            r = Key_Result();
    }
    void TearDown() override
    {
        Keys.player.Close();
        Demo_World_Flight::TearDown();
    }
};

TEST_F(WalkerKeysTest, ForwardBackwardAndTheSteerKeysWalkAndTurnThePlayersGear)
{
    // Only the player moves: no unit walks into his way.
    Units_Asleep();
    vesk_insertconfig(SIM_FRAMES_SETTING, "2000");
    Timers_Set_Clock(Keys_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    ASSERT_EQ(Keys.step, KEYS_DONE) << "stopped at key " << Keys.key;

    for (int i = 0; i < KEY_COUNT; ++i) {
        const Key_Result &r = Keys.results[i];
        const Vector_3D_Class moved = r.to - r.from;
        SCOPED_TRACE(testing::Message() << KEY_MOVES[i].name << ": from " << r.from.x << ", " << r.from.z << " to "
                                        << r.to.x << ", " << r.to.z << "; nose " << r.nose.x << ", " << r.nose.z
                                        << " to " << r.noseAfter.x << ", " << r.noseAfter.z);
        const double ahead = Along(moved, r.nose), turnedRight = Along(r.noseAfter, r.right);
        switch (i) {
        case 0:   // "Forward": along its nose, facing as it was
            EXPECT_GT(ahead, 3.0);
            EXPECT_NEAR(turnedRight, 0.0, 0.01);
            break;
        case 1:   // "Backward" (half throttle at most): back along its nose
            EXPECT_LT(ahead, -0.2);
            EXPECT_NEAR(turnedRight, 0.0, 0.01);
            break;
        case 2:   // "Steer Left": the nose swings to its left
            EXPECT_LT(turnedRight, -0.3);
            break;
        case 3:   // "Steer Right": and to its right
            EXPECT_GT(turnedRight, 0.3);
            break;
        }
    }
}

}  // namespace walker_walk_gl_test
