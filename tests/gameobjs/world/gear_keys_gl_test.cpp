// The player's gear in the first training mission ("t1basics.wld", Basic
// Movement) flown as `mt7 --simonly` does, with sound on over OpenAL's null
// device, while the test acts as the player at the X server with the
// default bindings: "1/3 Throttle" (F5) and "Decrease Throttle" (-) walk the
// gear, "Forward" (W) held runs it faster than its walking speed, "Full
// Stop" (X) stops it, "Crouch"
// (SHIFT+Left Ctrl) crouches it and "Stand Up" (SHIFT+Left Alt) stands it
// up, "Jump" (Space) lifts it off the ground, "Jump Jets" (J) lifts it
// higher and spends the jets' charge, "Weapon Fire" (mouse button 0) spends
// the cannon's rounds with its firing sound playing; "Throw Grenade" (G)
// is read only with a hand weapon in the back pack, which the training
// gear does not carry.
//
// The test acts from the simulation's clock: each reading of the clock
// (two a frame) takes the next step once the state it waits for holds,
// with a deadline in readings for each step. The other units sleep: only
// the player moves.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "cockpit/input_system.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/x_player.h"

namespace gear_keys_gl_test {

using namespace sim_flight;

const char FIRE_SOUND[] = "wpncann1";   // the medium autocannon's report

enum Step {
    WAIT_FOR_CONTROLS,
    WALK,
    RUN,
    STOP,
    CROUCH,
    STAND_UP,
    JUMP,
    WAIT_FOR_JETS,
    JET,
    FIRE,
    WAIT_FOR_STOP_FIRING,
    GRENADE,
    DONE,
    TIMED_OUT,
};

constexpr int START_READING = 120;   // after the fade-in
constexpr int STEP_DEADLINE = 400;   // readings any awaited state may take
constexpr int RECHARGE_DEADLINE = 800;   // the jets recharge in 5.5 s
constexpr int HOLD_READINGS = 100;   // readings W is held
constexpr int THROTTLE_READINGS = 50;   // readings between steps down of the throttle
constexpr int WALKING_READINGS = 30;    // readings at a walk that end the walk
constexpr int PRESS_READINGS = 4;    // readings a key is held for one press
constexpr int STILL_READINGS = 10;   // readings of a gear at rest that end a stop
constexpr int AIR_READINGS = 200;    // readings a jump is watched
constexpr int GRENADE_READINGS = 150;   // readings a throw is watched

struct Play {
    X_Player player;
    Step step = WAIT_FOR_CONTROLS;
    Step timedOutAt = DONE;
    int since = 0;
    int still = 0;
    double walkSpeed = 0;          // the gear's own walking speed
    double walked = 0, ran = 0;    // the ground speed walking, the highest with W held
    bool crouched = false, stoodUp = false;
    double groundY = 0;            // the gear's height where it stood
    double jumped = 0, jetted = 0;   // the highest climbs above it
    bool jetSpent = false;           // the jets' charge gone after their jump
    int roundsBefore = -1, roundsAfter = -1;
    bool fireSound = false;
    int grenadesBefore = -1, grenadesAfter = -1;
    int backPack = -1;   // hand weapons in the back pack
};

Play *Current = nullptr;
DWORD Now = 0;

CGear *User()
{
    return dynamic_cast<CGear *>(World ? World->GetUserEntity() : nullptr);
}

CWeapon *Selected(CGear *gear)
{
    return gear->GetWeapon(gear->GetActiveWeapon() - 1);
}

// The selected grenade's rounds, -1 without one.
int Grenades(CGear *gear)
{
    CWeapon *w = gear->GetGrenadeAmount() > 0
                     ? gear->GetWeapon(gear->GetHardPointAmount() + gear->GetActiveGrenade() - 1)
                     : nullptr;
    return w ? w->GetAmmoLeft() : -1;
}

void Next(Play &p, Step step)
{
    p.step = step;
    p.since = 0;
    p.still = 0;
}

// A key held with SHIFT for a press.
void Shifted(Play &p, KeySym key, bool down)
{
    if (down) {
        p.player.Key(XK_Shift_L, true);
        p.player.Key(key, true, ShiftMask);
    } else {
        p.player.Key(key, false, ShiftMask);
        p.player.Key(XK_Shift_L, false, ShiftMask);
    }
}

// A jump watched from its press: the highest climb, and whether it came
// down again where it stood.
bool Watch_Air(Play &p, CGear *gear, double &climb)
{
    climb = std::max(climb, gear->Get_Transform()->p[1] - p.groundY);
    const bool down = p.since > 20 && std::fabs(gear->Get_Transform()->p[1] - p.groundY) < 0.1 &&
                      std::fabs(gear->GetGroundSpeed()) < 0.1;
    p.still = down ? p.still + 1 : 0;
    return p.still == STILL_READINGS || p.since == AIR_READINGS;
}

void Act(Play &p)
{
    const int deadline = p.step == WAIT_FOR_JETS ? RECHARGE_DEADLINE : STEP_DEADLINE;
    if (p.step != DONE && p.step != TIMED_OUT && p.step != WAIT_FOR_CONTROLS && ++p.since > deadline) {
        p.timedOutAt = p.step;
        Next(p, TIMED_OUT);
        TerminateSimulation();
    }
    CGear *gear = User();
    if (!gear && p.step != WAIT_FOR_CONTROLS)
        return;
    switch (p.step) {
    case WAIT_FOR_CONTROLS:
        if (Readings > START_READING && gInputSystem && gInputSystem->controlsEnabled() && gear) {
            if (!p.player.Opened() && !p.player.Open()) {
                Next(p, TIMED_OUT);
                TerminateSimulation();
                return;
            }
            p.walkSpeed = gear->GetWalkSpeed();
            p.player.Tap(XK_F5);
            Next(p, WALK);
        }
        break;
    case WALK: {
        // A third of the throttle, stepped down until the gear walks.
        const double v = gear->GetGroundSpeed();
        p.still = v > 0.3 && v <= p.walkSpeed ? p.still + 1 : 0;
        if (p.since % THROTTLE_READINGS == 0 && v > p.walkSpeed)
            p.player.Tap(XK_minus);
        if (p.still == WALKING_READINGS) {
            p.walked = v;
            p.player.Key(XK_w, true);
            Next(p, RUN);
        }
        break;
    }
    case RUN:
        p.ran = std::max(p.ran, gear->GetGroundSpeed());
        if (p.since == HOLD_READINGS) {
            p.player.Key(XK_w, false);
            p.player.Tap(XK_x);
            Next(p, STOP);
        }
        break;
    case STOP:
        p.still = std::fabs(gear->GetGroundSpeed()) < 0.05 ? p.still + 1 : 0;
        if (p.still == STILL_READINGS) {
            Shifted(p, XK_Control_L, true);
            Next(p, CROUCH);
        }
        break;
    case CROUCH:
        if (p.since == PRESS_READINGS)
            Shifted(p, XK_Control_L, false);
        if (gear->GetPositionFromAnimation() == 2) {
            p.crouched = true;
            Shifted(p, XK_Alt_L, true);
            Next(p, STAND_UP);
        }
        break;
    case STAND_UP:
        if (p.since == PRESS_READINGS)
            Shifted(p, XK_Alt_L, false);
        p.still = gear->GetPositionFromAnimation() == 1 ? p.still + 1 : 0;
        if (p.since > PRESS_READINGS && p.still == STILL_READINGS) {
            p.stoodUp = true;
            p.groundY = gear->Get_Transform()->p[1];
            p.player.Key(XK_space, true);
            Next(p, JUMP);
        }
        break;
    case JUMP:
        if (p.since == PRESS_READINGS)
            p.player.Key(XK_space, false);
        if (Watch_Air(p, gear, p.jumped)) {
            // The jets as the pilot's variant gives them (a world's gear
            // comes without perks): level 1, in perks byte 3.
            gear->GetPerks()[0] |= 1u << 24;
            Next(p, WAIT_FOR_JETS);
        }
        break;
    case WAIT_FOR_JETS:
        if (gear->IsJumpJetCharged()) {
            p.groundY = gear->Get_Transform()->p[1];
            p.player.Key(XK_j, true);
            Next(p, JET);
        }
        break;
    case JET:
        if (p.since == PRESS_READINGS)
            p.player.Key(XK_j, false);
        p.jetSpent = p.jetSpent || !gear->IsJumpJetCharged();
        if (Watch_Air(p, gear, p.jetted)) {
            p.roundsBefore = Selected(gear) ? Selected(gear)->GetAmmoLeft() : -1;
            p.player.Button(Button1, true);
            Next(p, FIRE);
        }
        break;
    case FIRE:
        p.fireSound = p.fireSound || Sample_Playing(FIRE_SOUND);
        if (Selected(gear) && Selected(gear)->GetAmmoLeft() < p.roundsBefore && p.since > 20) {
            p.player.Button(Button1, false);
            Next(p, WAIT_FOR_STOP_FIRING);
        }
        break;
    case WAIT_FOR_STOP_FIRING:
        p.fireSound = p.fireSound || Sample_Playing(FIRE_SOUND);
        if (!gear->IsFiringWeapon() && !Selected(gear)->IsTriggered() && p.since > 10) {
            p.roundsAfter = Selected(gear)->GetAmmoLeft();
            p.grenadesBefore = Grenades(gear);
            p.player.Key(XK_g, true);
            Next(p, GRENADE);
        }
        break;
    case GRENADE:
        if (p.since == PRESS_READINGS)
            p.player.Key(XK_g, false);
        if (p.since == GRENADE_READINGS) {
            p.grenadesAfter = Grenades(gear);
            p.backPack = gear->GetBackPackAmount();
            Next(p, DONE);
            TerminateSimulation();
        }
        break;
    case DONE:
    case TIMED_OUT:
        break;
    }
}

DWORD Player_Clock()
{
    ++Readings;
    if (Current)
        Act(*Current);
    return Now += 10;
}

class GearKeysTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        vesk_insertconfig("nosound", "0");
    }
    void TearDown() override
    {
        Current = nullptr;
        play.player.Close();
        vesk_insertconfig("nosound", "1");
        Demo_World_Flight::TearDown();
    }
    Play play;
};

TEST_F(GearKeysTest, WalkRunCrouchJumpJetFireAndThrowAGrenadeByTheKeys)
{
    Units_Asleep();
    vesk_insertconfig(SIM_FRAMES_SETTING, "3000");
    Now = 0;
    Current = &play;
    Timers_Set_Clock(Player_Clock);
    EXPECT_EQ(Fly("t1basics.wld"), 1);
    Current = nullptr;
    EXPECT_EQ(play.step, DONE) << "timed out waiting in step " << play.timedOutAt;
    SCOPED_TRACE(testing::Message() << "walked " << play.walked << ", ran " << play.ran << " (walk speed "
                                    << play.walkSpeed << "), jumped " << play.jumped << ", jetted " << play.jetted);

    // The throttle walks the gear; W runs it, faster than it walks.
    EXPECT_GT(play.walked, 0.3);
    EXPECT_LE(play.walked, play.walkSpeed) << "walking";
    EXPECT_GT(play.ran, play.walked + 2.0);
    EXPECT_GT(play.ran, play.walkSpeed) << "running";
    EXPECT_TRUE(play.crouched);
    EXPECT_TRUE(play.stoodUp);
    // A jump leaves the ground; the jets climb higher.
    EXPECT_GT(play.jumped, 0.3);
    EXPECT_GT(play.jetted, play.jumped + 1.0);
    EXPECT_TRUE(play.jetSpent) << "the jets' charge";
    // Rounds left the cannon with its report; released, it stopped.
    EXPECT_LT(play.roundsAfter, play.roundsBefore);
    EXPECT_TRUE(play.fireSound);
    // "Throw Grenade" is read only with a hand weapon in the back pack; the
    // training gear carries none, so its four grenades stay on its belt.
    EXPECT_EQ(play.backPack, 0);
    EXPECT_EQ(play.grenadesBefore, 4);
    EXPECT_EQ(play.grenadesAfter, play.grenadesBefore);
}

}  // namespace gear_keys_gl_test
