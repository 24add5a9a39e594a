// Vehicles carrying out orders in worlds of ours, flown through the
// simulation's entry point as `mt7 --simonly <world>` does, seed and step
// fixed and the sides awake. In the motor pool (the demo terrain, the
// player's gear with a hover tank and an aircraft ahead of it) the tank is
// sent to a point ahead and the aircraft holds a height. By the lake
// (missions/lakeside.wld: a bridge runs out from the north shore over the
// water, the player's gear looks south over it) a jeep drives onto the
// bridge by order, and in the player's seat by the keys, on into the
// bridge's rail (lakejeep.wld); a hover tank crosses the lake firing at a
// gear of the other side, its turret on it; an aircraft fires at that
// gear; a space craft's turret pairs turn onto it and fire. The rounds are
// judged by the hits the gear takes. The clock watches them between
// frames, and the player's picture shows them.
#include <cmath>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include <X11/keysym.h>

#include "cockpit/input_system.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/gameobjs/world/screen_box.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/x_player.h"

namespace vehicle_drive_gl_test {

using namespace sim_flight;
using namespace screen_box;

namespace {

constexpr int ORDER_AT = 60;              // the clock's reading the orders go out at
constexpr double DRIVE = 60.0;            // how far ahead (-z) the tank is sent
constexpr double HEIGHT = 25.0;           // the aircraft's ordered height over its floor

struct Watch {
    CHoverTank_Class *tank = nullptr;
    Airborne_Vehicle_Class *plane = nullptr;
    Vector_3D_Class tankStart, tankGoal, tankLast;
    double planeLow = 1e9, planeHigh = -1e9;   // its height over its floor after settling
    bool ordered = false;
} Seen;

template <class T>
T *Find_Unit()
{
    if (!Global_Entity_List)
        return nullptr;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
        if (T *unit = dynamic_cast<T *>(*slot))
            return unit;
    return nullptr;
}

// The unit is the test's: no tactic moves it.
void Quiet(Entity_Class *unit)
{
    if (CBrainContext *brain = unit->GetBrain()) {
        brain->active = 0;
        brain->auto_aim = 0;
    }
    unit->PurgeOrders();
}

void Order_To(Entity_Class *unit, int type, const Vector_3D_Class &goal, unsigned int flags = 0)
{
    order_param_union point{};
    point.frame.m[0][0] = goal.x;
    point.frame.m[0][1] = goal.y;
    point.frame.m[0][2] = goal.z;
    Issue_Order(unit, type, ORDER_FLAG_POINT | ORDER_FLAG_COMMANDED | flags, 0.0, &point, nullptr, nullptr);
}

void Watch_Vehicles()
{
    if (Readings < ORDER_AT)
        return;
    if (!Seen.ordered) {
        Seen.tank = Find_Unit<CHoverTank_Class>();
        Seen.plane = Find_Unit<Airborne_Vehicle_Class>();
        if (!Seen.tank || !Seen.plane)
            return;
        Seen.ordered = true;
        Quiet(Seen.tank);
        Quiet(Seen.plane);
        Seen.tankStart = Seen.tank->Get_Transform()->Position();
        Seen.tankGoal = Seen.tankStart + Vector_3D_Class(0, 0, -DRIVE);
        Order_To(Seen.tank, ORDER_MOVE_DIRECT, Seen.tankGoal);
        Seen.plane->SetDesiredAltitude(HEIGHT);
    }
    Seen.tankLast = Seen.tank->Get_Transform()->Position();
    // The aircraft climbs to its band first; from then on it stays in it.
    if (Readings > ORDER_AT + 200) {
        Seen.planeLow = std::min(Seen.planeLow, Seen.plane->GetHeightAboveGround());
        Seen.planeHigh = std::max(Seen.planeHigh, Seen.plane->GetHeightAboveGround());
    }
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Vehicles();
    // Only the picture's frame is drawn.
    Unseen_Frames::Show(Readings + 1 == Screenshot_At);
    return now;
}

double Flat_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

class VehicleDriveTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        vesk_insertconfig(SIM_SEED_SETTING, "46");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
};

TEST_F(VehicleDriveTest, AHoverTankDrivesWhereItIsSentAndAnAircraftHoldsItsHeight)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "400");
    Timers_Set_Clock(Watching_Clock);
    Screenshot_At = 390;
    EXPECT_EQ(Fly("motorpool.wld"), 1);

    ASSERT_TRUE(Seen.ordered) << "the two vehicles were found";
    SCOPED_TRACE(testing::Message() << "tank " << Seen.tankStart.x
                                    << "," << Seen.tankStart.z << " -> " << Seen.tankLast.x << "," << Seen.tankLast.z
                                    << "; plane " << Seen.planeLow << " .. " << Seen.planeHigh);
    // The tank went there (and a little past: it coasts to a stop).
    EXPECT_LT(Flat_Distance(Seen.tankLast, Seen.tankGoal), 0.25 * DRIVE);
    EXPECT_LT(Seen.tankLast.z, Seen.tankStart.z - 0.75 * DRIVE);
    // The aircraft keeps within its band round the ordered height.
    EXPECT_GT(Seen.planeLow, HEIGHT - 10.0);
    EXPECT_LT(Seen.planeHigh, HEIGHT + 10.0);

    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    const Rgb zenith = shot.At(320, 2), ground = shot.At(320, 470);
    EXPECT_GT(zenith.b, zenith.r + 80);
    EXPECT_GT(ground.g, ground.r);
}


// ------------------------------------------------------------ by the lake

namespace {

// The bridge of lakeside.wld: its deck, 14 wide, runs along x 2220 from the
// shore (z 1950) out over the water to z 1865, its top at 11; the water
// stands at 9 and the shore line crosses it near z 1925.
constexpr double BRIDGE_X = 2220.0, DECK_HALF_WIDTH = 7.0, DECK_NEAR = 1950.0, DECK_FAR = 1865.0, DECK_TOP = 11.0;
constexpr double OUT_ON_THE_DECK = DECK_NEAR - 10.0;            // past the deck's first ten metres
const Vector_3D_Class JEEP_GOAL(BRIDGE_X, DECK_TOP, 1885.0);    // on the deck, over the water
const Vector_3D_Class TANK_GOAL(2200.0, 11.0, 1730.0);         // the south shore, across the lake
constexpr double SOUTH_SHORE = 1745.0;                          // north of it the tank is still on the lake
constexpr double PLANE_HEIGHT = 18.0;                           // the aircraft's height over the shore
constexpr double BEARING_TOLERANCE = 0.05;                      // radians

struct Lake {
    CJeep_Class *jeep = nullptr;
    CHoverTank_Class *tank = nullptr;
    Airborne_Vehicle_Class *plane = nullptr;
    SpaceCraft_Class *craft = nullptr;
    Biped_Gear_Class *target = nullptr;
    bool found = false, ordered = false;
    void (*order)() = nullptr;   // what the scene asks, once the units are found
    void (*watch)() = nullptr;   // what it watches each reading after
    // The jeep's last place and the lowest it went once out on the deck.
    Vector_3D_Class jeepLast;
    double jeepLowestOnDeck = 1e9;
    int deckReadings = 0;
    // The tank: readings over open water, the lowest it floated there over
    // the water, and where it ended.
    int waterReadings = 0;
    double tankLowestOverWater = 1e9;
    Vector_3D_Class tankLast;
    // Its gun against the line to the gear: the last reading's angle and
    // the most its turret turned in one reading over the last second.
    double gunOff = 10.0, turretStep = 0.0;
    float turretLast = 0.0f;
    // The space craft's pairs: their yaw at the order and at the end, and
    // the gear's bearing off the craft's nose then.
    float yawAtOrder[SPACE_TURRET_SLOTS] = {};
    float yawLast[SPACE_TURRET_SLOTS] = {};
    double targetBearing = 0.0;
    // The aircraft: its height over its floor once settled into its band
    // and the most it banked.
    double planeLow = 1e9, planeHigh = -1e9, planeBank = 0.0, bandBottom = 0.0, bandTop = 0.0;
    // The scene's shooter against the gear: its rounds left at the order
    // and last, the gear's armour then and how often it fell (put back each
    // time, so that every hit shows and the gear lives on), and how often
    // the gear's brain named the shooter its striker.
    Entity_Class *shooter = nullptr;
    int roundsAtOrder = -1, roundsLast = -1, targetArmour = -1, armourFalls = 0, strikes = 0;
    // Each unit's box in the two pictures (jeep, tank, plane, craft, gear).
    Screen_Box boxes[2][5];
} At;

void Find_Lake_Units()
{
    At.jeep = Find_Unit<CJeep_Class>();
    At.tank = Find_Unit<CHoverTank_Class>();
    At.plane = Find_Unit<Airborne_Vehicle_Class>();
    At.craft = Find_Unit<SpaceCraft_Class>();
    At.target = nullptr;
    if (!Global_Entity_List)
        return;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
        if (auto *gear = dynamic_cast<Biped_Gear_Class *>(*slot))
            if (!gear->IsUserControlled())
                At.target = gear;
}

// Every unit of the scene is the test's: none moves but by its order.
void Quiet_Lake()
{
    for (Entity_Class *unit : {static_cast<Entity_Class *>(At.jeep), static_cast<Entity_Class *>(At.tank),
                               static_cast<Entity_Class *>(At.plane), static_cast<Entity_Class *>(At.craft),
                               static_cast<Entity_Class *>(At.target)})
        if (unit)
            Quiet(unit);
}

double Ground_Under(const Vector_3D_Class &p) { return Terrain ? Terrain->FindFloor(p.x, 100.0, p.z) : 0.0; }

bool On_Deck(const Vector_3D_Class &p)
{
    return std::fabs(p.x - BRIDGE_X) < DECK_HALF_WIDTH && p.z < DECK_NEAR && p.z > DECK_FAR;
}

// Every round left in the unit's rack.
int Rounds_Left(Entity_Class &unit)
{
    int rounds = 0;
    for (int i = 0; i < unit.GetWeaponAmount(); ++i)
        if (CWeapon *weapon = unit.GetWeapon(i))
            rounds += weapon->GetAmmoLeft();
    return rounds;
}

// The unit fires on the gear from now on; its brain finds the line clear,
// as its tactics would.
void Shoot_At_Target(Entity_Class *unit)
{
    At.shooter = unit;
    At.roundsAtOrder = At.roundsLast = Rounds_Left(*unit);
    At.targetArmour = At.target->GetArmor();
    if (CBrainContext *brain = unit->GetBrain()) {
        brain->line_clear = 1;
        brain->hold_fire = 0;
    }
}

void Count_Strikes()
{
    if (!At.shooter)
        return;
    At.roundsLast = Rounds_Left(*At.shooter);
    if (At.target->GetArmor() < At.targetArmour) {
        ++At.armourFalls;
        At.target->SetArmor(At.targetArmour);
    }
    if (CBrainContext *brain = At.target->GetBrain())
        if (brain->last_striker == At.shooter) {
            ++At.strikes;
            brain->last_striker = nullptr;
        }
}

void Fire_On_Target(Entity_Class *unit, double seconds)
{
    order_param_union who{};
    who.p = At.target;
    Issue_Order(unit, ORDER_FIREWPN_V, ORDER_FLAG_UNIT | ORDER_FLAG_COMMANDED, seconds, &who, nullptr, nullptr);
    Shoot_At_Target(unit);
}

// The units are quieted as soon as they are in the world (their tactics
// would send them off), the aircraft held at its height, and the scene's
// order given once they have settled.
void Watch_Lake()
{
    if (!At.found) {
        Find_Lake_Units();
        if (!At.jeep || !At.tank || !At.plane || !At.craft || !At.target)
            return;
        At.found = true;
        At.plane->SetDesiredAltitude(PLANE_HEIGHT);
    }
    if (!At.ordered)
        Quiet_Lake();
    if (Readings < ORDER_AT)
        return;
    if (!At.ordered) {
        At.ordered = true;
        At.order();
    }
    At.watch();
    Count_Strikes();
}

// A first picture just after the order (mt7-000.tga), a second near the
// end (mt7-001.tga).
constexpr int FIRST_SHOT_AT = ORDER_AT + 4;
int Second_Shot_At = -1;

enum { JEEP_BOX, TANK_BOX, PLANE_BOX, CRAFT_BOX, GEAR_BOX };

void Read_Boxes(Screen_Box (&boxes)[5])
{
    if (!At.found)
        return;
    Entity_Class *units[5] = {At.jeep, At.tank, At.plane, At.craft, At.target};
    for (int k = 0; k < 5; ++k)
        boxes[k] = Unit_Screen_Box(*units[k]);
}

DWORD Lake_Clock()
{
    const DWORD now = Fake_Clock();
    if (Readings == Second_Shot_At)
        Press_Print_Screen();
    Watch_Lake();
    if (Readings == FIRST_SHOT_AT)
        Read_Boxes(At.boxes[0]);
    if (Readings == Second_Shot_At)
        Read_Boxes(At.boxes[1]);
    // Only the two pictures' frames are drawn.
    Unseen_Frames::Show(Readings + 1 == Screenshot_At || Readings + 1 == Second_Shot_At);
    return now;
}

// The jeep, sent by order onto the bridge.
void Order_Jeep() { Order_To(At.jeep, ORDER_MOVETO, JEEP_GOAL); }
void Watch_Jeep()
{
    At.jeepLast = At.jeep->Get_Transform()->Position();
    if (On_Deck(At.jeepLast) && At.jeepLast.z < OUT_ON_THE_DECK) {
        ++At.deckReadings;
        At.jeepLowestOnDeck = std::min(At.jeepLowestOnDeck, At.jeepLast.y);
    }
}

// The tank, sent straight across the lake firing as it goes, its turret
// on the gear.
void Order_Tank()
{
    Order_To(At.tank, ORDER_MOVE_DIRECT, TANK_GOAL, ORDER_FLAG_FIRE_ENGAGED);
    At.tank->LookAt(At.target, 1000.0f);
    Shoot_At_Target(At.tank);
}
void Watch_Tank()
{
    At.tankLast = At.tank->Get_Transform()->Position();
    At.gunOff = Off_Line(At.tank->GetEyePoint(), *At.target);
    const float yaw = At.tank->GetTurretJoint()->Get_Orientation();
    if (Readings > Second_Shot_At - 20) {
        const double step = std::remainder(static_cast<double>(yaw - At.turretLast), 2 * M_PI);
        At.turretStep = std::max(At.turretStep, std::fabs(step));
    }
    At.turretLast = yaw;
    if (At.tank->IsOverWater() && Ground_Under(At.tankLast) < GetWaterLevel() - 1.0) {
        ++At.waterReadings;
        At.tankLowestOverWater = std::min(At.tankLowestOverWater, At.tankLast.y - GetWaterLevel());
    }
}

// The space craft, its aim on the gear, firing its pairs at it.
void Read_Pair_Yaws(float (&yaw)[SPACE_TURRET_SLOTS])
{
    for (int k = 0; k < SPACE_TURRET_SLOTS; ++k)
        if (const Space_Turret_Pair *pair = At.craft->GetTurretPair(k)) {
            float pitch = 0.0f;
            pair->azimuth->Get_Orientation(pitch, yaw[k]);
        }
}
void Order_Craft()
{
    Read_Pair_Yaws(At.yawAtOrder);
    Fire_On_Target(At.craft, 60.0);
    At.craft->LookAt(At.target, 1000.0f);
}
void Watch_Craft()
{
    Read_Pair_Yaws(At.yawLast);
    // The craft's nose is its -z axis.
    const Matrix_3D_Class &frame = *At.craft->Get_Transform();
    const Vector_3D_Class to = At.target->Get_Transform()->Position() - frame.Position();
    At.targetBearing = std::fabs(std::remainder(std::atan2(to.x, to.z) - std::atan2(-frame.m[2][0], -frame.m[2][2]), 2 * M_PI));
}

// The aircraft, held at its height, turns (banking) to face the gear and
// fires on it. Its brain finds the line clear, as its tactics would.
void Order_Plane()
{
    const Vector_3D_Class here = At.plane->Get_Transform()->Position();
    const Vector_3D_Class there = At.target->Get_Transform()->Position();
    // The aircraft's turn ends with the point behind it: the point is the
    // gear's mirror image through the craft.
    Order_To(At.plane, ORDER_TURNTO, 2.0 * here - there);
    Fire_On_Target(At.plane, 6.0);
}
void Watch_Plane()
{
    const Matrix_3D_Class &frame = *At.plane->Get_Transform();
    At.planeBank = std::max(At.planeBank, std::acos(std::clamp(frame.m[1][1], -1.0, 1.0)));
    At.bandBottom = At.plane->GetBandBottom();
    At.bandTop = At.plane->GetBandTop();
    if (Readings > ORDER_AT + 40) {
        At.planeLow = std::min(At.planeLow, At.plane->GetHeightAboveGround());
        At.planeHigh = std::max(At.planeHigh, At.plane->GetHeightAboveGround());
    }
}

}  // namespace

class LakesideTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        At = Lake();
        vesk_insertconfig(SIM_SEED_SETTING, "46");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
    void TearDown() override
    {
        Second_Shot_At = -1;
        Demo_World_Flight::TearDown();
    }
    // The lakeside world flown for `frames` with the scene's order and
    // watch; the player's two pictures.
    int Fly_Scene(int frames, void (*order)(), void (*watch)())
    {
        At.order = order;
        At.watch = watch;
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(frames).c_str());
        Timers_Set_Clock(Lake_Clock);
        Screenshot_At = FIRST_SHOT_AT;
        Second_Shot_At = frames - 10;
        return Fly("lakeside.wld");
    }
    // The shooter's rounds left its guns and struck the gear at least
    // `least` times (readings in which its brain named the shooter and its
    // armour fell).
    void Expect_Strikes(int least)
    {
        const int spent = At.roundsAtOrder - At.roundsLast;
        SCOPED_TRACE(testing::Message() << "rounds " << At.roundsAtOrder << " -> " << At.roundsLast
                                        << "; the gear's armour fell " << At.armourFalls << " times, struck "
                                        << At.strikes << " times by the shooter");
        ASSERT_GT(At.roundsAtOrder, 0);
        EXPECT_GT(spent, 0) << "rounds left its guns";
        EXPECT_GE(At.strikes, least);
        EXPECT_GE(At.armourFalls, least);
    }
    // Both pictures taken, sky above and grass below, and the scene's
    // vehicle in them by its box on screen: the box holds its own colours,
    // not the world's behind it. A vehicle that `moved` fills its first
    // box, and the place it left shows the world again in the second
    // picture; one that stays shows in both.
    void Expect_Pictures(int unit, bool moved)
    {
        const Screenshot shots[2] = {Screenshot(Pref_File("mt7-000.tga")), Screenshot(Pref_File("mt7-001.tga"))};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(shots[k].Complete());
            const Rgb zenith = shots[k].At(320, 2), ground = shots[k].At(320, 470);
            EXPECT_GT(zenith.b, zenith.r + 80);
            EXPECT_GT(ground.g, ground.r);
            ASSERT_TRUE(At.boxes[k][unit].seen) << "the vehicle is in the picture";
        }
        const Screen_Box &first = At.boxes[0][unit], &second = At.boxes[1][unit];
        const double there = Unit_Share(shots[0], first), left = Unit_Share(shots[1], first);
        const double stays = Unit_Share(shots[1], second);
        SCOPED_TRACE(testing::Message() << "box " << first.x0 << "," << first.y0 << " .. " << first.x1 << ","
                                        << first.y1 << ": the vehicle's share " << there << ", after "
                                        << left << "; then " << stays);
        if (moved) {
            EXPECT_GT(there, 0.2);
            EXPECT_LT(left, 0.5 * there) << "where it stood";
        } else {
            EXPECT_GT(there, 0.05);
            EXPECT_GT(stays, 0.05);
        }
    }
};

TEST_F(LakesideTest, AJeepDrivesOntoTheBridgeByOrderAndStandsOnItsDeckOverTheWater)
{
    EXPECT_EQ(Fly_Scene(400, Order_Jeep, Watch_Jeep), 1);
    ASSERT_TRUE(At.ordered) << "the scene's units were found";
    SCOPED_TRACE(testing::Message() << "jeep at " << At.jeepLast.x << "," << At.jeepLast.y << "," << At.jeepLast.z
                                    << "; lowest on the deck " << At.jeepLowestOnDeck);
    EXPECT_TRUE(On_Deck(At.jeepLast));
    EXPECT_LT(Ground_Under(At.jeepLast), GetWaterLevel()) << "over the water";
    EXPECT_LT(At.jeepLast.z, JEEP_GOAL.z + 10.0) << "out along the deck";
    // Carried by the deck all the way: never below its top.
    EXPECT_GT(At.deckReadings, 0);
    EXPECT_GT(At.jeepLowestOnDeck, DECK_TOP - 0.5);
    EXPECT_LT(At.jeepLast.y, DECK_TOP + 3.0);
    Expect_Pictures(JEEP_BOX, true);
}

TEST_F(LakesideTest, AHoverTankCrossesTheLakeFloatingOverTheWaterAndStrikesAGear)
{
    EXPECT_EQ(Fly_Scene(400, Order_Tank, Watch_Tank), 1);
    ASSERT_TRUE(At.ordered) << "the scene's units were found";
    SCOPED_TRACE(testing::Message() << "tank at " << At.tankLast.x << "," << At.tankLast.y << "," << At.tankLast.z
                                    << "; over water " << At.waterReadings << " readings, lowest "
                                    << At.tankLowestOverWater);
    EXPECT_GT(At.waterReadings, 20);
    EXPECT_GT(At.tankLowestOverWater, 0.0) << "it never sank";
    EXPECT_LT(At.tankLast.z, SOUTH_SHORE) << "across";
    // Its turret followed the gear all the way across and held on it.
    SCOPED_TRACE(testing::Message() << "gun off the gear " << At.gunOff << ", turret's last steps up to "
                                    << At.turretStep);
    EXPECT_LT(At.gunOff, 0.1);
    EXPECT_LT(At.turretStep, 0.1) << "it does not spin";
    // It fires from the order on, its turret still turning, and an AI
    // unit whose hits run ahead of its aiming accuracy aims beside its
    // target for a while: about one round in four or five strikes.
    Expect_Strikes(2);
    Expect_Pictures(TANK_BOX, true);
}

TEST_F(LakesideTest, ASpaceCraftTurnsItsTurretPairsOntoAGearAndStrikesIt)
{
    EXPECT_EQ(Fly_Scene(200, Order_Craft, Watch_Craft), 1);
    ASSERT_TRUE(At.ordered) << "the scene's units were found";
    // Its three pairs all turned off the gear's bearing from the nose.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(At.craft, nullptr);
        EXPECT_NE(At.yawLast[k], At.yawAtOrder[k]);
        EXPECT_NEAR(std::fabs(At.yawLast[k]), At.targetBearing, BEARING_TOLERANCE);
    }
    Expect_Strikes(10);
    Expect_Pictures(CRAFT_BOX, false);
}

TEST_F(LakesideTest, AnAircraftHoldsItsHeightBanksAndStrikesAGear)
{
    EXPECT_EQ(Fly_Scene(260, Order_Plane, Watch_Plane), 1);
    ASSERT_TRUE(At.ordered) << "the scene's units were found";
    SCOPED_TRACE(testing::Message() << "height " << At.planeLow << " .. " << At.planeHigh << ", bank "
                                    << At.planeBank);
    EXPECT_GT(At.planeLow, At.bandBottom - 1.0) << "it held its height";
    EXPECT_LT(At.planeHigh, At.bandTop + 1.0);
    EXPECT_GT(At.planeBank, 0.05) << "it banked into the turn";
    Expect_Strikes(5);
    Expect_Pictures(PLANE_BOX, true);
}

// ------------------------------------------------------------ at the wheel

namespace {

constexpr double TURN_Z = 1938.0;        // "Steer Left" joins "Forward" once the jeep is out this far
constexpr int STEER_READINGS = 30;       // readings "Forward" is held from then
constexpr double TURNED = 1.0;           // "Steer Left" is let go once the jeep turned this far (radians)
constexpr int KEYS_DEADLINE = 300;       // readings the keys are held at most
constexpr double RAIL_INNER = 6.6, RAIL_OUTER = 7.0;   // the rails' faces, off the deck's middle line

// The player in the jeep's seat (lakejeep.wld): "Forward" (W) held at the
// game's window until the jeep is out on the bridge's deck, then "Steer
// Left" (A) with it until the jeep has turned toward the left rail (on the
// +x side: the cockpit view shows x growing to its left); it drives on
// into the rail, and then "Forward" is let go too.
struct Wheel {
    X_Player player;
    CJeep_Class *jeep = nullptr;
    bool held = false, steering = false, straight = false, released = false, failed = false;
    int heldAt = 0, steeredAt = 0;
    Vector_3D_Class start, last;
    double farthest = 1e9;        // the least z it reached
    int onDeckReadings = 0;       // readings out on the deck at the deck's height
    // Out on the deck: the lowest it went, and the farthest its body and
    // its wheels went off the deck's middle line.
    double lowestOnDeck = 1e9, widest = 0.0, widestWheel = 0.0;
    double heading = 0.0;         // how far it turned from its heading at the start
} Seat;

void Drive_By_Keys()
{
    if (Seat.failed || Seat.released || Readings < 120 || !gInputSystem || !gInputSystem->controlsEnabled())
        return;
    if (!Seat.held) {
        Seat.jeep = Find_Unit<CJeep_Class>();
        if (!Seat.jeep || !Seat.jeep->IsUserControlled() || (!Seat.player.Opened() && !Seat.player.Open())) {
            Seat.failed = true;
            return;
        }
        Seat.start = Seat.jeep->Get_Transform()->Position();
        Seat.player.Key(XK_w, true);
        Seat.held = true;
        Seat.heldAt = Readings;
        return;
    }
    if (!Seat.steering && Seat.jeep->Get_Transform()->Position().z < TURN_Z) {
        Seat.player.Key(XK_a, true);
        Seat.steering = true;
        Seat.steeredAt = Readings;
    }
    if (Seat.steering && !Seat.straight && Seat.heading > TURNED) {
        Seat.player.Key(XK_a, false);
        Seat.straight = true;
    }
    if ((Seat.steering && Readings - Seat.steeredAt > STEER_READINGS) || Readings - Seat.heldAt > KEYS_DEADLINE) {
        Seat.player.Key(XK_w, false);
        Seat.player.Key(XK_a, false);
        Seat.released = true;
    }
}

DWORD Wheel_Clock()
{
    const DWORD now = Fake_Clock();
    Drive_By_Keys();
    if (Seat.held) {
        const Matrix_3D_Class &frame = *Seat.jeep->Get_Transform();
        Seat.last = frame.Position();
        Seat.farthest = std::min(Seat.farthest, Seat.last.z);
        if (On_Deck(Seat.last) && Seat.last.z < OUT_ON_THE_DECK && std::fabs(Seat.last.y - DECK_TOP) < 0.5)
            ++Seat.onDeckReadings;
        if (Seat.last.z < TURN_Z && Seat.last.z > DECK_FAR) {
            Seat.lowestOnDeck = std::min(Seat.lowestOnDeck, Seat.last.y);
            Seat.widest = std::max(Seat.widest, std::fabs(Seat.last.x - BRIDGE_X));
            for (const char *wheel : {"fr", "fl", "br", "bl"})
                if (Hierarchy_Object_Class *node = Seat.jeep->FindBodyPart(wheel)) {
                    const Vector_3D_Class at = Seat.jeep->Find_Parent_Transform(node, nullptr).Position();
                    Seat.widestWheel = std::max(Seat.widestWheel, std::fabs(at.x - BRIDGE_X));
                }
        }
        // The jeep's nose is its -z axis; it started facing -z, and a turn
        // to the left of its cockpit view (toward +x: the view shows x
        // growing to its left) counts positive.
        Seat.heading = std::atan2(-frame.m[2][0], frame.m[2][2]);
    }
    // Only the picture's frame is drawn.
    Unseen_Frames::Show(Frame_For_Shot({Screenshot_At}));
    return now;
}

}  // namespace

class JeepAtTheWheelTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seat.jeep = nullptr;
        Seat.held = Seat.steering = Seat.straight = Seat.released = Seat.failed = false;
        Seat.farthest = Seat.lowestOnDeck = 1e9;
        Seat.widest = Seat.widestWheel = Seat.heading = 0.0;
        Seat.onDeckReadings = 0;
        vesk_insertconfig(SIM_SEED_SETTING, "46");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
    void TearDown() override
    {
        Seat.jeep = nullptr;
        Seat.player.Close();
        Demo_World_Flight::TearDown();
    }
};

TEST_F(JeepAtTheWheelTest, ThePlayerDrivesTheJeepOntoTheBridgeAndIntoItsRailWithTheKeys)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "330");
    Timers_Set_Clock(Wheel_Clock);
    Screenshot_At = 320;
    EXPECT_EQ(Fly("lakejeep.wld"), 1);
    Seat.jeep = nullptr;

    ASSERT_FALSE(Seat.failed) << "the player's jeep and the window were found";
    ASSERT_TRUE(Seat.held) << "the key was pressed";
    SCOPED_TRACE(testing::Message() << "jeep " << Seat.start.x << "," << Seat.start.y << "," << Seat.start.z
                                    << " -> " << Seat.last.x << "," << Seat.last.y << "," << Seat.last.z
                                    << "; farthest z " << Seat.farthest << "; on the deck lowest "
                                    << Seat.lowestOnDeck << ", widest " << Seat.widest << ", turned "
                                    << Seat.heading);
    // It went forward (-z, the way it faced) from the shore out onto the
    // deck, carried at the deck's height.
    EXPECT_LT(Seat.farthest, OUT_ON_THE_DECK);
    EXPECT_GT(Seat.onDeckReadings, 0);
    // "Steer Left" turned it left (toward +x) into the rail, which
    // stopped it: it never sank off the deck, and neither its body nor a
    // wheel went through the rail; it came to rest against it, on the deck.
    ASSERT_TRUE(Seat.steering);
    EXPECT_GT(Seat.heading, 0.5) << "it turned left";
    EXPECT_GT(Seat.last.x, BRIDGE_X + 3.0) << "it went left, up to the rail";
    EXPECT_GT(Seat.lowestOnDeck, DECK_TOP - 0.5) << "the deck carried it";
    EXPECT_LT(Seat.widest, RAIL_INNER) << "its body never reached past the rail";
    EXPECT_LT(Seat.widestWheel, RAIL_OUTER) << "no wheel went through the rail";
    EXPECT_GT(Seat.widestWheel, RAIL_INNER - 0.5) << "it met the rail";
    EXPECT_TRUE(On_Deck(Seat.last));
    EXPECT_LT(std::fabs(Seat.last.y - DECK_TOP), 0.5);

    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
}

}  // namespace vehicle_drive_gl_test
