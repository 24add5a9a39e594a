// Switching between the cockpit and the outside view changes what the
// player sees, never what happens: the first campaign mission flown with
// a look at the gear from outside (F8 and back) while it walks, then
// "Weapon Fire" held in the cockpit, sends rounds out; while he looks his
// sensors hold the enemies they hold without the look, and after it every
// unit stands, fights and draws as without it, bit for bit (the dust the
// outside view shows draws from the effects' own stream). Seed and step
// fixed, the sides awake; the keys come from an event file at fixed
// frames, as a player's hand would press them.
#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/event_script.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/unit_dump.h"
#include "util/random.h"
#include "util/timers.h"

namespace view_switch_gl_test {

using namespace sim_flight;

namespace {

// Frames of 50 ms. The player looks at his gear from outside as the
// enemy comes into sight and he walks ahead, comes back to the cockpit
// and holds the trigger for two seconds.
const char SWITCHED[] = "1 press F8\n10 down W\n28 press F8\n110 up W\n"
                        "130 down Mouse Button 0\n170 up Mouse Button 0\n";
const char STAYED[] = "10 down W\n110 up W\n130 down Mouse Button 0\n170 up Mouse Button 0\n";
constexpr int FIRE_FROM = 130, FIRE_TO = 170;
constexpr int LOOK_AT = 20;   // a frame amid the look from outside
constexpr int DUMP_AT = 180;  // the frame whose start state is compared
constexpr int FRAMES = 182;

struct Seen {
    int lastFrame = -1;
    int roundsAtFire = -1, roundsAfterFire = -1;   // the player's rounds left
    bool outside = false;                          // the outside view was on at some frame
    int contacts = -1;                             // the enemies his sensors hold, amid the look
    std::string dump;                              // every unit's state at DUMP_AT
};
Seen Now;

void Look()
{
    if (!World || !Global_Entity_List || World->GetGameFrames() == Now.lastFrame)
        return;
    Now.lastFrame = static_cast<int>(World->GetGameFrames());
    Now.outside = Now.outside || OutsideView;
    Entity_Class *player = World->GetUserEntity();
    if (!player)
        return;
    if (Now.lastFrame == FIRE_FROM)
        Now.roundsAtFire = Rounds_Left(player);
    if (Now.lastFrame == FIRE_TO + 2)
        Now.roundsAfterFire = Rounds_Left(player);
    CSensorControl *sensors = player->GetSensorControlPanel();
    if (Now.lastFrame == LOOK_AT && sensors && sensors->GetEnnemyList())
        Now.contacts = sensors->GetEnnemyList()->Get_Count();
    if (Now.lastFrame == DUMP_AT)
        Now.dump = unit_dump::Dump_Units();
}

DWORD Looking_Clock()
{
    // No picture is read: no frame is drawn.
    const DWORD now = Unseen_Clock();
    Look();
    return now;
}

}   // namespace

class ViewSwitchTest : public Demo_World_Flight {
protected:
    void TearDown() override
    {
        vesk_insertconfig(SIM_EVENTS_SETTING, "");
        Demo_World_Flight::TearDown();
    }
    // The first campaign mission flown with these keys; what was seen.
    Seen Fly_With(const std::string &keys, const char *name)
    {
        Now = Seen();
        Home.write(name, keys);
        vesk_insertconfig(SIM_EVENTS_SETTING, (Home.path() + "/" + name).c_str());
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
        Fake_Now = 0;
        Readings = 0;
        Timers_Set_Clock(Looking_Clock);
        EXPECT_EQ(Fly("c1ridge.wld"), 1);
        Timers_Set_Clock(nullptr);
        return Now;
    }
};

TEST_F(ViewSwitchTest, ALookFromOutsideLeavesTheSensorsTheGunsAndTheMissionAsTheyWere)
{
    const Seen switched = Fly_With(SWITCHED, "switched.events");
    const Seen stayed = Fly_With(STAYED, "stayed.events");
    EXPECT_TRUE(switched.outside) << "the outside view was on";
    EXPECT_FALSE(stayed.outside);
    ASSERT_GE(switched.roundsAtFire, 0);
    EXPECT_LT(switched.roundsAfterFire, switched.roundsAtFire) << "rounds left the guns back in the cockpit";
    EXPECT_GT(stayed.contacts, 0);
    EXPECT_EQ(switched.contacts, stayed.contacts) << "his sensors kept their contacts while he looked from outside";
    EXPECT_EQ(switched.roundsAtFire - switched.roundsAfterFire, stayed.roundsAtFire - stayed.roundsAfterFire);
    ASSERT_FALSE(stayed.dump.empty());
    EXPECT_EQ(unit_dump::First_Difference(stayed.dump, switched.dump), "") << "the look changed the mission";
}

}   // namespace view_switch_gl_test

