// The legged units in the field (missions/legged.wld), flown through the
// simulation's entry point as `mt7 --simonly legged.wld` does, seed and step
// fixed and the sides awake: the chicken walker walks on its stride and the
// mount stands on its four legs; the turret swings its head after a gear of
// the other side and fires; on the player's screen the units stand ahead on
// the ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/anim_manager.h"
#include "terrain/terrain.h"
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
    int turretAmmoStart = -1, turretAmmoLast = -1;
    ChickenWalkerClass *chicken = nullptr;
    CMount *mount = nullptr;
    Vector_3D_Class chickenStart, chickenLast;
    bool strode = false;
    int legsDown = 0;              // of the mount, at the last reading
    double mountClearance = -1.0;  // its body over the floor, last reading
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
}

DWORD Watching_Clock()
{
    const DWORD now = Fake_Clock();
    Watch_Field();
    return now;
}

}  // namespace

class LeggedFieldTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        vesk_insertconfig(SIM_SEED_SETTING, "47");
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
                                    << " -> " << Seen.turretAmmoLast);
    ASSERT_NE(Seen.turret, nullptr);
    EXPECT_TRUE(Seen.turretOnGear) << "a gear for its target";
    EXPECT_GT(Seen.turretSwing, 0.3) << "the head swung round";
    EXPECT_LT(Seen.turretAmmoLast, Seen.turretAmmoStart) << "rounds left the gun";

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
    EXPECT_GT(units(200, 300), 300) << "the units' pixels under the horizon";
    EXPECT_EQ(units(40, 180), 0) << "the sky is clear";
}

}  // namespace legged_field_gl_test
