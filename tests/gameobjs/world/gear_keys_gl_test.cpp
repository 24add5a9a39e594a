// The player's gear in the first training mission ("t1basics.wld", Basic
// Movement) flown as `mt7 --simonly` does, with sound on over OpenAL's null
// device, while the test acts as the player at the X server with the
// default bindings: "1/3 Throttle" (F5) and "Decrease Throttle" (-) walk the
// gear, "Forward" (W) held runs it faster than its walking speed, "Full
// Stop" (X) stops it, "Crouch"
// (SHIFT+Left Ctrl) crouches it and "Stand Up" (SHIFT+Left Alt) stands it
// up, "Jump" (Space) lifts it off the ground, "Jump Jets" (J) lifts it
// higher and spends the jets' charge, "Weapon Fire" (mouse button 0) held
// spends the cannon's rounds with its firing sound playing until the
// mission's target gear, set up ahead, is destroyed by the first burst
// (the cannon sits beside the gear's nose and converges on the target):
// its hull in the player's picture before, its blast burning there after
// (screenshots);
// "Throw Grenade" (G) throws one of the four grenades of the training
// gear's belt, though its back pack is empty.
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
#include "tests/gameobjs/world/screen_box.h"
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
    AIM,
    FIRE,
    WATCH_WRECK,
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
constexpr double TARGET_RANGE = 30.0;   // metres ahead the target is set
constexpr int WORN_ARMOUR = 40;         // the target's armour (a full one is 150)
constexpr int AIM_READINGS = 10;        // readings before the first screenshot
constexpr int BLAST_READINGS = 6;      // readings from the wreck's blast to the second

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
    CGear *target = nullptr;
    int targetArmour = -1;               // before it was fired on
    bool destroyed = false;              // dead, dying or downed
    int killRounds = -1;                 // rounds the kill took
    int burst = -1;                      // the cannon's rounds in a burst
    screen_box::Screen_Box targetBox;    // the target's box in the first screenshot
    int shots = 0;                       // screenshot key presses
    int grenadesBefore = -1, grenadesAfter = -1;
    int backPack = -1;   // hand weapons in the back pack
};

Play *Current = nullptr;
DWORD Now = 0;

CGear *User()
{
    return dynamic_cast<CGear *>(World ? World->GetUserEntity() : nullptr);
}

// The mission's target gear: its one gear besides the player's.
CGear *Target_Gear(CGear *user)
{
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o))
            if (gear != user)
                return gear;
    return nullptr;
}

// The target gear stood on the ground straight ahead of the player's, at
// its height, turned about.
void Set_Target(Play &p, CGear *gear)
{
    p.target = Target_Gear(gear);
    if (!p.target)
        return;
    const Matrix_3D_Class &at = *gear->Get_Transform();
    const Vector_3D_Class nose = at.Rotate_Vector(Vector_3D_Class(0, 0, -1));
    Matrix_3D_Class facing = at;
    for (int row = 0; row < 3; ++row)
        for (int column : {0, 2})
            facing.m[row][column] = -at.m[row][column];
    facing.p[0] = at.p[0] + TARGET_RANGE * nose.x;
    facing.p[2] = at.p[2] + TARGET_RANGE * nose.z;
    p.target->Teleport(facing);
    // Worn down by earlier fighting: a few of the cannon's rounds walk its
    // damage ladder to its end (critical, then destroyed), so the scene
    // stays short.
    p.target->SetArmor(WORN_ARMOUR);
    p.targetArmour = p.target->GetArmor();
}

bool Destroyed(CGear *gear)
{
    return gear->IsDead() || gear->IsDying() || gear->IsDowned();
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

// Pixels of a blast's fire (bright yellow to orange) in a box.
int Blast_Pixels(const Screenshot &shot, const screen_box::Screen_Box &b)
{
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r > 240 && c.g > 170 && c.b < 170;
        }
    return n;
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
        if (Watch_Air(p, gear, p.jetted))
            Next(p, AIM);
        break;
    case AIM:
        // Back on the ground and at rest, the target set ahead; it stands
        // there before a round is fired.
        if (!p.target) {
            const bool down = std::fabs(gear->Get_Transform()->p[1] - p.groundY) < 0.1 &&
                              std::fabs(gear->GetGroundSpeed()) < 0.1;
            p.still = down ? p.still + 1 : 0;
            if (p.still == STILL_READINGS) {
                Set_Target(p, gear);
                p.since = 0;
            }
        } else if (p.since == AIM_READINGS) {
            if (p.target)
                p.targetBox = screen_box::Unit_Screen_Box(*p.target);
            Press_Print_Screen();
            ++p.shots;
            p.roundsBefore = Selected(gear) ? Selected(gear)->GetAmmoLeft() : -1;
            p.burst = Selected(gear) ? Selected(gear)->burst : -1;
            p.player.Button(Button1, true);
            Next(p, FIRE);
        }
        break;
    case FIRE:
        // The trigger held until the target is destroyed.
        p.fireSound = p.fireSound || Sample_Playing(FIRE_SOUND);
        if (p.target && Destroyed(p.target)) {
            p.destroyed = true;
            p.killRounds = Selected(gear) ? p.roundsBefore - Selected(gear)->GetAmmoLeft() : -1;
            p.player.Button(Button1, false);
            Next(p, WATCH_WRECK);
        }
        break;
    case WATCH_WRECK:
        // A dying gear blows up a moment after the kill.
        p.fireSound = p.fireSound || Sample_Playing(FIRE_SOUND);
        p.still = p.target->IsAlive() ? 0 : p.still + 1;
        if (p.still == BLAST_READINGS) {
            Press_Print_Screen();
            ++p.shots;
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
    // Only the two pictures are looked at: the frames are drawn while the
    // gear aims at its target and while its wreck burns.
    Unseen_Frames::Show(Current && ((Current->step == AIM && Current->target) || Current->step == WATCH_WRECK));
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

TEST_F(GearKeysTest, WalkRunCrouchJumpJetKillATargetGearAndThrowAGrenadeByTheKeys)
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
    // Rounds left the cannon with its report until the target gear was
    // destroyed; released, it stopped.
    EXPECT_LT(play.roundsAfter, play.roundsBefore);
    EXPECT_TRUE(play.fireSound);
    ASSERT_NE(play.target, nullptr) << "the target gear";
    EXPECT_GT(play.targetArmour, 0);
    EXPECT_TRUE(play.destroyed);
    EXPECT_GT(play.killRounds, 0);
    EXPECT_LE(play.killRounds, std::max(play.burst, 1)) << "the first burst";
    // On screen: the target's hull stood ahead; after the kill its blast
    // burns where it stood.
    EXPECT_EQ(play.shots, 2);
    ASSERT_TRUE(play.targetBox.seen);
    const Screenshot before(Pref_File("mt7-000.tga")), after(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(after.Complete());
    const screen_box::Screen_Box &b = play.targetBox;
    EXPECT_GT(before.Hull_Pixels(b.x0, b.x1, b.y0, b.y1), 200);
    const int fireBefore = Blast_Pixels(before, b), fireAfter = Blast_Pixels(after, b);
    EXPECT_LT(fireBefore, 50);
    EXPECT_GT(fireAfter, 300) << fireBefore;
    // "Throw Grenade" needs no hand weapon in the back pack: the training
    // gear carries none and throws one of its four grenades.
    EXPECT_EQ(play.backPack, 0);
    EXPECT_EQ(play.grenadesBefore, 4);
    EXPECT_EQ(play.grenadesAfter, play.grenadesBefore - 1);
}

}  // namespace gear_keys_gl_test
