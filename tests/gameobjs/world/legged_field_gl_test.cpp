// The legged units in the field (missions/legged.wld), flown through the
// simulation's entry point as `mt7 --simonly legged.wld` does, seed and step
// fixed and the sides awake: the chicken walker walks on its stride and the
// mount stands on its four legs, on the flat and on a ridge's side, and
// walks up that side to the point it is ordered to, then, back on the
// flat, follows a bending path, turning as it walks and never standing; the
// turret swings its head and gun after a gear of the other side and fires;
// a soldier shot bleeds and falls, one caught by a blast is thrown; on the
// player's screen the units stand ahead on the ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "dynamics/particles.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "models/anim_manager.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/screen_box.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace legged_field_gl_test {

using namespace sim_flight;

namespace {

constexpr int FRAMES = 300;
constexpr int SHOT_AT = 160;   // the clock's reading of the screenshot (after the fade-in)
constexpr int CHICKEN_WALK = 1, CHICKEN_RUN = 2;

struct Watch {
    CTurret *turret = nullptr;
    double turretSwing = 0.0;   // the largest yaw of its head
    bool turretOnGear = false;  // its weapons' target was a gear
    int gunOnTarget = 0;        // readings its gun pointed within 0.1 rad of its target
    int turretAmmoStart = -1, turretAmmoLast = -1;
    ChickenWalkerClass *chicken = nullptr;
    CMount *mount = nullptr;
    Vector_3D_Class chickenStart, chickenLast;
    bool strode = false;
    int legsDown = 0;              // of the mount, at the last reading
    double mountClearance = -1.0;  // its body over the floor, last reading
    // The mount set on the ridge's side facing up it: where it was set and
    // where it stood last, its body over the floor there, and the most its
    // nose rose while three or four legs stood on the slope.
    bool climbing = false;
    Vector_3D_Class climbStart, climbLast;
    COrder *climb = nullptr;          // its order to walk straight up the slope
    double nearestGoal = -1.0;        // the nearest it came to its point
    int climbDoneAt = -1;             // the reading the order ended
    double climbPitch = 0.0, slopeClearance = -1.0;
    int climbLegs = 0;             // readings with three or more legs down on the slope
    // The soldiers: one shot (the effects started by the hit), one blown
    // by a blast (where it stood and where it ended).
    CInfantery *shot = nullptr, *blown = nullptr;
    int effectsAtHit = 0;
    bool shotDied = false, wasBlown = false;
    Vector_3D_Class blownFrom;
    // How far the blast carried it: the farthest it got from where it stood.
    // It is backing along its route when the blast comes, and its own walk
    // works against the push (some 1.7 m; over 2 m when such a soldier still
    // stood locked on its route).
    double blownFar = 0.0;
    // Once up the slope the mount is set back on the flat and told to
    // follow a user path that bends a quarter turn: where it started, how
    // far it got, the most its heading turned, and the readings it turned
    // standing (its heading swung while it stayed put, or its turning
    // animation ran).
    UserPath *route = nullptr;
    COrder *follow = nullptr;
    int followFrom = -1;
    Vector_3D_Class followPrev;
    Matrix_3D_Class followLastAt;
    double followYaw0 = 0.0, followTurned = 0.0, followWalked = 0.0, followNearEnd = -1.0;
    int turnedStanding = 0, followReadings = 0;
} Seen;

// The ridge of the demo terrain runs north-west of the field's east; at
// x 1700 it rises some 14 m from its foot (south-east) to near its crest.
const Vector_3D_Class RIDGE_FOOT(1720.0, 0.0, 1870.0), RIDGE_TOP(1690.0, 0.0, 1905.0);
// Where the mount is ordered to: two thirds of the way up.
const Vector_3D_Class CLIMB_TO(1700.0, 0.0, 1893.3);
constexpr int TROUBLE_AT = 40;   // the reading the mount is set there and the soldiers are hit
// The flat ground where the mount follows its path (north of where it
// stood), the path's corner and its end: 8 m north, then 8 m east.
const Vector_3D_Class PATH_START(1422.0, 0.0, 1940.0), PATH_CORNER(1422.0, 0.0, 1932.0),
    PATH_END(1430.0, 0.0, 1932.0);
constexpr int PATH_AFTER_CLIMB = 5;   // readings the mount stands at its point first
constexpr int MOUNT_TURN_LEFT = 2, MOUNT_TURN_RIGHT = 3;   // its turning animations' states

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

// Whether `unit` is still one of the world's units (a dead one may be
// released before the flight ends).
bool In_World(const Entity_Class *unit)
{
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
        if (*slot == unit)
            return true;
    return false;
}

void Watch_Turret()
{
    if (!Seen.turret) {
        Seen.turret = Find_Unit<CTurret>();
        if (!Seen.turret || !Seen.turret->GetWeapon(0))
            return;
        Seen.turretAmmoStart = Seen.turret->GetWeapon(0)->GetAmmoLeft();
    }
    if (!In_World(Seen.turret) || !Seen.turret->GetWeapon(0))
        return;
    CTurret &t = *Seen.turret;
    Seen.turretSwing = std::max(Seen.turretSwing, std::fabs(t.GetYaw()));
    Seen.turretAmmoLast = t.GetWeapon(0)->GetAmmoLeft();
    Entity_Class *target = t.GetBrain() ? t.GetBrain()->weapons_target : nullptr;
    Seen.turretOnGear = Seen.turretOnGear || dynamic_cast<CGear *>(target);
    if (target && In_World(target))
        Seen.gunOnTarget += screen_box::Off_Line(t.GetEyePoint(), *target) < 0.1;
}

double Floor_Under(double x, double z)
{
    Plane_Class plane;
    return Terrain ? Terrain->FindFloor_Ex(x, 100.0, z, plane) : 0.0;
}

// The mount, taken from its tactics, is set on the ridge's side facing up
// it; of the soldiers one takes a round that brings it down and one is
// thrown by a blast.
void Start_Trouble()
{
    CMount &mount = *Seen.mount;
    if (CBrainContext *brain = mount.GetBrain())
        brain->active = 0;
    mount.PurgeOrders();
    // Far from the player it would doze off.
    mount.AutoSleep(false);
    Matrix_3D_Class at = *mount.Get_Transform();
    Vector_3D_Class up_hill = RIDGE_TOP - RIDGE_FOOT;
    up_hill.y = 0.0;
    up_hill.Normalize();
    // Its nose (-z) up the hill, its x to the right.
    const double rows[3][3] = {{-up_hill.z, 0, up_hill.x}, {0, 1, 0}, {-up_hill.x, 0, -up_hill.z}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            at.m[r][k] = rows[r][k];
    at.p[0] = RIDGE_FOOT.x;
    at.p[1] = Floor_Under(RIDGE_FOOT.x, RIDGE_FOOT.z) + 1.0;
    at.p[2] = RIDGE_FOOT.z;
    mount.Teleport(at);
    Seen.climbStart = at.Position();
    Seen.climbing = true;
    // Ordered straight up the slope: it walks there, turning
    // back onto its line whenever the slope pushes it off.
    order_param_union top{};
    top.frame.m[0][0] = CLIMB_TO.x;
    top.frame.m[0][1] = Floor_Under(CLIMB_TO.x, CLIMB_TO.z);
    top.frame.m[0][2] = CLIMB_TO.z;
    Seen.climb = new COrder(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &top, nullptr, nullptr);
    mount.AddOrder(Seen.climb);

    std::vector<CInfantery *> soldiers;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
        if (auto *soldier = dynamic_cast<CInfantery *>(*slot); soldier && soldier->IsAlive())
            soldiers.push_back(soldier);
    if (soldiers.size() < 2)
        return;
    Seen.shot = soldiers[0];
    Seen.blown = soldiers[1];
    // A round of the player's that leaves it dying (not killed outright).
    Entity_Class *player = Find_Unit<CGear>();
    CBullet *round = new CBullet(nullptr, player);
    const int before = psParticleEffectIdentifier;
    Seen.shot->TakeHit(Damage_Of_Amount(static_cast<uint32_t>(Seen.shot->GetLifePoints() + 10)), 0, true, round);
    Seen.effectsAtHit = psParticleEffectIdentifier - before;
    round->Release();
    // A blast beside the other throws it up and away: a push for one step
    // of some 6 m/s up and 10 m/s back.
    Seen.blownFrom = Seen.blown->Get_Transform()->Position();
    const double mass = Seen.blown->GetVehiclePhysicsModel()->mass;
    Seen.blown->ApplyImpactForce(mass * Vector_3D_Class(0.0, 120.0, -200.0));
}

// The mount's heading: the angle of its nose (-z) about y.
double Heading(const Matrix_3D_Class &at) { return std::atan2(-at.m[2][0], -at.m[2][2]); }

// Set back on the flat facing north, the mount is told to follow a path
// that runs north and then bends east.
void Start_Path()
{
    CMount &mount = *Seen.mount;
    mount.PurgeOrders();
    Matrix_3D_Class at;
    at.p[0] = PATH_START.x;
    at.p[1] = Floor_Under(PATH_START.x, PATH_START.z) + 1.0;
    at.p[2] = PATH_START.z;
    mount.Teleport(at);
    UserPath *route = new UserPath("bend");
    for (const Vector_3D_Class &p : {PATH_START, PATH_CORNER, PATH_END})
        route->AddControlPoint(new Vector_3D_Class(p.x, Floor_Under(p.x, p.z), p.z));
    route->UpdateAnchorPointFromFirstPoint();
    route->BuildAlternateLists();
    if (CBrainContext *brain = mount.GetBrain())
        brain->speed_factor = 0.8f;
    order_param_union param{};
    param.p = route;
    Seen.route = route;
    Seen.follow = new COrder(ORDER_FOLLOW_PATH, 0, &param, nullptr, nullptr);
    mount.AddOrder(Seen.follow);
    Seen.followFrom = Readings;
    Seen.followPrev = at.Position();
    Seen.followLastAt = at;
    Seen.followYaw0 = Heading(at);
}

void Watch_Path()
{
    const Matrix_3D_Class &at = *Seen.mount->Get_Transform();
    const Vector_3D_Class here = at.Position();
    const double step = std::hypot(here.x - Seen.followPrev.x, here.z - Seen.followPrev.z);
    const double yaw = Heading(at);
    const double swing = std::fabs(std::remainder(yaw - Heading(Seen.followLastAt), 2 * M_PI));
    Animation_Manager_Class *manager = Seen.mount->GetAnimationManager();
    const int state = manager ? manager->Get_Current_State() : 0;
    if ((swing > 0.01 && step < 0.02) || state == MOUNT_TURN_LEFT || state == MOUNT_TURN_RIGHT)
        ++Seen.turnedStanding;
    Seen.followWalked += step;
    Seen.followTurned = std::max(Seen.followTurned, std::fabs(std::remainder(yaw - Seen.followYaw0, 2 * M_PI)));
    const double toEnd = std::hypot(here.x - PATH_END.x, here.z - PATH_END.z);
    Seen.followNearEnd = Seen.followNearEnd < 0.0 ? toEnd : std::min(Seen.followNearEnd, toEnd);
    Seen.followPrev = here;
    Seen.followLastAt = at;
    ++Seen.followReadings;
}

void Watch_Climb()
{
    const Matrix_3D_Class &at = *Seen.mount->Get_Transform();
    Seen.climbLast = at.Position();
    const double toGoal = std::hypot(at.p[0] - CLIMB_TO.x, at.p[2] - CLIMB_TO.z);
    Seen.nearestGoal = Seen.nearestGoal < 0.0 ? toGoal : std::min(Seen.nearestGoal, toGoal);
    if (Seen.climbDoneAt < 0 && Seen.climb && Seen.climb->status == ORDER_STATUS_DONE)
        Seen.climbDoneAt = Readings;
    Seen.slopeClearance = at.p[1] - Floor_Under(at.p[0], at.p[2]);
    int down = 0;
    for (int i = 0; i < CMount::LEGS; ++i)
        down += Seen.mount->GetLeg(i).groundContact;
    if (down >= 3) {
        ++Seen.climbLegs;
        // The rise of its nose (-z) over the level.
        Seen.climbPitch = std::max(Seen.climbPitch, std::asin(std::clamp(-at.m[2][1], -1.0, 1.0)));
    }
}

void Watch_Trouble()
{
    if (Seen.followFrom < 0)
        Watch_Climb();
    else if (Seen.follow && Seen.follow->status != ORDER_STATUS_DONE)
        Watch_Path();
    if (Seen.followFrom < 0 && Seen.climbDoneAt >= 0 && Readings >= Seen.climbDoneAt + PATH_AFTER_CLIMB)
        Start_Path();
    if (Seen.shot && In_World(Seen.shot))
        Seen.shotDied = Seen.shotDied || !Seen.shot->IsAlive();
    else if (Seen.shot)
        Seen.shotDied = true;
    if (Seen.blown && In_World(Seen.blown)) {
        const Vector_3D_Class at = Seen.blown->Get_Transform()->Position();
        Seen.blownFar = std::max(Seen.blownFar, std::hypot(at.x - Seen.blownFrom.x, at.z - Seen.blownFrom.z));
        Seen.wasBlown = Seen.wasBlown || Seen.blown->IsBlown();
    }
}

void Watch_Field()
{
    if (!Global_Entity_List)
        return;
    Watch_Turret();
    if (!Seen.chicken) {
        Seen.chicken = Find_Unit<ChickenWalkerClass>();
        Seen.mount = Find_Unit<CMount>();
        if (!Seen.chicken || !Seen.mount)
            return;
        Seen.chickenStart = Seen.chicken->Get_Transform()->Position();
    }
    Seen.chickenLast = Seen.chicken->Get_Transform()->Position();
    if (Animation_Manager_Class *manager = Seen.chicken->GetAnimationManager()) {
        const int state = manager->Get_Current_State();
        Biped_Velocity_Helper_Class *node = Seen.chicken->GetVelocityNode();
        Seen.strode = Seen.strode || ((state == CHICKEN_WALK || state == CHICKEN_RUN) && node &&
                                      node->displacement.z < 0.0);
    }
    Seen.legsDown = 0;
    for (int i = 0; i < CMount::LEGS; ++i)
        Seen.legsDown += Seen.mount->GetLeg(i).groundContact;
    if (Terrain) {
        const Vector_3D_Class at = Seen.mount->Get_Transform()->Position();
        Plane_Class plane;
        Seen.mountClearance = at.y - Terrain->FindFloor_Ex(at.x, at.y + 20.0, at.z, plane);
    }
    if (Readings == TROUBLE_AT)
        Start_Trouble();
    if (Seen.climbing)
        Watch_Trouble();
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Field();
    Unseen_Frames::Show(Frame_For_Shot({Screenshot_At}));
    return now;
}

}  // namespace

class LeggedFieldTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        // The field's units stand far downfield and fill little of the
        // player's picture; under this seed his wingman walks up ahead
        // beside him into it too (under others he may stay out of sight).
        vesk_insertconfig(SIM_SEED_SETTING, "52");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
    }
};

TEST_F(LeggedFieldTest, TheLeggedUnitsWalkTrackAndStandInTheField)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
    Timers_Set_Clock(Watching_Clock);
    Screenshot_At = SHOT_AT;
    EXPECT_EQ(Fly("legged.wld"), 1);

    ASSERT_TRUE(Seen.chicken && Seen.mount) << "the field's units were found";
    SCOPED_TRACE(testing::Message() << "chicken " << Seen.chickenStart.x << "," << Seen.chickenStart.z << " -> "
                                    << Seen.chickenLast.x << "," << Seen.chickenLast.z << "; mount legs "
                                    << Seen.legsDown << ", clearance " << Seen.mountClearance);
    // The chicken walker walked on its stride.
    EXPECT_TRUE(Seen.strode);
    EXPECT_GT(std::hypot(Seen.chickenLast.x - Seen.chickenStart.x, Seen.chickenLast.z - Seen.chickenStart.z), 3.0);
    // The mount stands on its legs.
    EXPECT_GE(Seen.legsDown, 3);
    EXPECT_GT(Seen.mountClearance, -0.5);
    EXPECT_LT(Seen.mountClearance, 3.0);

    // The turret's AI took a gear of the other side for its target, swung
    // its head after it and fired.
    SCOPED_TRACE(testing::Message() << "turret swing " << Seen.turretSwing << ", ammo " << Seen.turretAmmoStart
                                    << " -> " << Seen.turretAmmoLast << ", gun on target "
                                    << Seen.gunOnTarget << " readings");
    ASSERT_NE(Seen.turret, nullptr);
    EXPECT_TRUE(Seen.turretOnGear) << "a gear for its target";
    EXPECT_GT(Seen.turretSwing, 0.3) << "the head swung round";
    EXPECT_LT(Seen.turretAmmoLast, Seen.turretAmmoStart) << "rounds left the gun";
    EXPECT_GT(Seen.gunOnTarget, 20) << "its gun pointed at its target";

    // The units stand ahead on the ground: their hulls and frames (neither
    // grass green nor sky blue) fill part of the band under the horizon and
    // none of the sky above it.
    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    auto units = [&shot](int fromY, int toY) {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 100; x < 530; ++x) {
                const Rgb c = shot.At(x, y);
                n += c.g <= c.r + 10 && c.b <= c.r + 20;
            }
        return n;
    };
    // On the ridge's side the mount stands on its legs, its body pitched
    // nose up the slope, not sunk into it.
    SCOPED_TRACE(testing::Message() << "mount " << Seen.climbStart.x << "," << Seen.climbStart.y << ","
                                    << Seen.climbStart.z << " -> " << Seen.climbLast.x << "," << Seen.climbLast.y
                                    << "," << Seen.climbLast.z << ", pitch " << Seen.climbPitch << ", legs down "
                                    << Seen.climbLegs << " readings, clearance " << Seen.slopeClearance);
    ASSERT_TRUE(Seen.climbing);
    // Ordered up the slope, it walked to its point there.
    SCOPED_TRACE(testing::Message() << "nearest its point " << Seen.nearestGoal << ", order done at reading "
                                    << Seen.climbDoneAt);
    EXPECT_GT(Seen.climbDoneAt, TROUBLE_AT) << "the order ended";
    EXPECT_LT(Seen.nearestGoal, 3.5) << "at its point";
    if (Seen.climb)
        Seen.climb->Release();
    EXPECT_GT(Seen.climbPitch, 0.15) << "nose up on the slope";
    EXPECT_GT(Seen.climbLegs, 20) << "standing on its legs";
    EXPECT_GT(Seen.slopeClearance, -0.5);
    EXPECT_LT(Seen.slopeClearance, 3.0);
    // Back on the flat, told to follow a path with a bend, it walked it and
    // turned with it as it walked, never standing.
    SCOPED_TRACE(testing::Message() << "path from reading " << Seen.followFrom << " for " << Seen.followReadings
                                    << " readings: walked " << Seen.followWalked << ", turned " << Seen.followTurned
                                    << ", nearest its end " << Seen.followNearEnd << ", turned standing "
                                    << Seen.turnedStanding << " readings");
    ASSERT_GE(Seen.followFrom, 0) << "set on its path";
    EXPECT_EQ(Seen.turnedStanding, 0) << "it never turned standing";
    EXPECT_GT(Seen.followTurned, 1.0) << "it turned with the bend";
    EXPECT_LT(Seen.followNearEnd, 4.0) << "it came to the path's end";
    if (Seen.follow)
        Seen.follow->Release();
    if (Seen.route)
        Seen.route->Release();
    // The soldier shot bled (its blood effect started) and fell; the one
    // caught by the blast was thrown.
    ASSERT_NE(Seen.shot, nullptr);
    EXPECT_GE(Seen.effectsAtHit, 1) << "it bled";
    EXPECT_TRUE(Seen.shotDied) << "it fell";
    ASSERT_NE(Seen.blown, nullptr);
    EXPECT_TRUE(Seen.wasBlown);
    EXPECT_GT(Seen.blownFar, 1.5) << "it was thrown";

    EXPECT_GT(units(200, 300), 300) << "the units' pixels under the horizon";
    EXPECT_EQ(units(40, 180), 0) << "the sky is clear";
}

}  // namespace legged_field_gl_test
