// A hover tank and an aircraft carrying out orders in a world of ours
// (missions/motorpool.wld: the demo terrain, the player's gear with the two
// ahead of it), flown through the simulation's entry point as `mt7
// --simonly motorpool.wld` does, seed and step fixed and the sides awake.
// Once they have settled the test sends the tank to a point ahead by order
// and has the aircraft hold a height; the clock watches them between
// frames, and the player's picture shows them.
#include <cmath>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace vehicle_drive_gl_test {

using namespace sim_flight;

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

void Order_To(Entity_Class *unit, int type, const Vector_3D_Class &goal)
{
    order_param_union point{};
    point.frame.m[0][0] = goal.x;
    point.frame.m[0][1] = goal.y;
    point.frame.m[0][2] = goal.z;
    Issue_Order(unit, type, ORDER_FLAG_POINT | ORDER_FLAG_COMMANDED, 0.0, &point, nullptr, nullptr);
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

}  // namespace vehicle_drive_gl_test
