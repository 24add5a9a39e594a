// The player's fighting cockpit in a mission: the demo world and the
// gunnery training world ("t2gunnry.wld", three fixed targets downrange)
// flown as `mt7 --simonly` does, with sound on over OpenAL's null device,
// but with the player in the heavy gear whose rack holds a guided missile. The test acts
// as the player at the X server: the HUD shows (reticle, compass tape,
// armour bar, weapon rows), "Weapon Fire" held fires the selected weapon
// through the fire control and its release stops it, "Weapon Cycle" steps
// the rack with its sound, "Active Radar Config" and "Target Cycle" pick
// the enemy ahead, and the guided missile locks on him with its tone.
//
// The test acts from the simulation's clock: each reading of the clock
// (two a frame) takes the next step once the state it waits for holds,
// with a deadline in readings for each step.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/x_player.h"
#include "tests/support/test_folders.h"

namespace hud_play_gl_test {

using namespace sim_flight;

// A mission world with the player in the heavy gear, written beside the
// data tree's worlds for the run and removed after it.
const char WORLD[] = "hud_play.wld";
const char DEMO_PLAYER[] = "Bipeded_Object warden Team_1";
const char *const SOURCE_WORLDS[] = {"demo.wld", "t2gunnry.wld"};
const char HUD_PLAYER[] = "Bipeded_Object goliath Team_1";
const char CYCLE_SOUND[] = "wpncycl1", LOCK_TONE[] = "gerlock2";

enum Step {
    WAIT_FOR_COCKPIT,
    WAIT_FOR_CENTRE,
    SHOOT_HUD,
    WAIT_FOR_CYCLE,
    WAIT_FOR_FIRING,
    HOLD_FIRE,
    WAIT_FOR_STOP,
    WATCH_STOPPED,
    WAIT_FOR_RADAR,
    WAIT_FOR_TARGET,
    WAIT_FOR_LOCK,
    SHOOT_LOCK,
    DONE,
    TIMED_OUT,
};

constexpr int START_READING = 120;   // after the fade-in
constexpr int STEP_DEADLINE = 400;   // readings any awaited state may take
constexpr int SETTLE_READINGS = 6;   // a few frames drawn before a screenshot
constexpr int HELD_READINGS = 40;    // readings the fire button is held, then watched released
constexpr int MOST_CYCLES = 6;       // presses of "Weapon Cycle" to reach the missile

struct Play {
    X_Player player;
    Step step = WAIT_FOR_COCKPIT;
    Step timedOutAt = DONE;
    int since = 0;
    bool fireControl = false;        // the player's gear has its fire control
    bool reticleManager = false;
    int centred = 0;                 // readings in a row with the aim in the middle
    int weaponBefore = 0;            // the selected weapon before the last press
    bool fired = false;              // a gun fired and released
    int heldReadings = 0;            // readings with the fire button held
    int heldFiring = 0;              // of them, readings with the gear firing
    int triggeredAfterRelease = 0;   // readings with it triggered after the release
    int ammoBefore = -1;             // the gun's rounds when the button went down
    int ammoAtStop = -1;             // when the gun stopped
    int ammoWatched = -1;            // after it stood released a while
    int shotsAtStop = 0;             // rounds the gun counted as fired
    int cycles = 0;                  // presses of "Weapon Cycle"
    int weaponsSeen = 0;             // distinct selected weapons after presses
    bool cycleSoundPlayed = false;
    bool reticleFollowed = false;    // the locking reticle up for the missile
    bool radarOn = false;
    Entity_Class *target = nullptr;
    bool targetIsEnemy = false;
    bool locked = false, lockTone = false;
    bool lockMarks = false;          // the seeker's and the frame's models
};

Play *Current = nullptr;
DWORD Now = 0;

Entity_Class *User()
{
    return World ? World->GetUserEntity() : nullptr;
}

CWeapon *Selected(Entity_Class *unit)
{
    return unit ? unit->GetWeapon(unit->GetActiveWeapon() - 1) : nullptr;
}

CReticleManager *Reticles(Entity_Class *unit)
{
    CFireControl *panel = unit ? unit->GetFireControlPanel() : nullptr;
    return panel ? panel->GetReticleManager() : nullptr;
}

void Next(Play &p, Step step)
{
    p.step = step;
    p.since = 0;
}

void Press_Cycle(Play &p)
{
    p.player.Button(Button3, true);
    p.player.Button(Button3, false);
    ++p.cycles;
}

void Act(Play &p)
{
    if (p.step != DONE && p.step != TIMED_OUT && p.step != WAIT_FOR_COCKPIT && ++p.since > STEP_DEADLINE) {
        p.timedOutAt = p.step;
        Next(p, TIMED_OUT);
    }
    Entity_Class *user = User();
    CReticleManager *reticles = Reticles(user);
    switch (p.step) {
    case WAIT_FOR_COCKPIT:
        if (Readings > START_READING && gInputSystem && gInputSystem->controlsEnabled() && user) {
            if (!p.player.Opened() && !p.player.Open()) {
                Next(p, TIMED_OUT);
                return;
            }
            p.fireControl = user->GetFireControlPanel() != nullptr;
            p.reticleManager = reticles != nullptr;
            if (!reticles) {
                Next(p, TIMED_OUT);
                return;
            }
            // "Center Torso": the aim back to the middle, whatever the
            // pointer did while the window opened.
            p.player.Tap(XK_v);
            Next(p, WAIT_FOR_CENTRE);
        }
        break;
    case WAIT_FOR_CENTRE:
        p.centred = reticles->GetAimX() == 0 && reticles->GetAimY() == 0 ? p.centred + 1 : 0;
        if (p.centred == SETTLE_READINGS) {
            Screenshot_At = Readings + 1;
            Next(p, SHOOT_HUD);
        } else if (p.since % 50 == 49) {
            p.player.Tap(XK_v);
        }
        break;
    case SHOOT_HUD:
        if (p.since == SETTLE_READINGS) {
            p.weaponBefore = user->GetActiveWeapon();
            Press_Cycle(p);
            Next(p, WAIT_FOR_CYCLE);
        }
        break;
    case WAIT_FOR_CYCLE:
        p.cycleSoundPlayed = p.cycleSoundPlayed || Sample_Playing(CYCLE_SOUND);
        if (user->GetActiveWeapon() != p.weaponBefore) {
            ++p.weaponsSeen;
            p.weaponBefore = user->GetActiveWeapon();
            CWeapon *w = Selected(user);
            const int kind = w ? w->GetReticleType() : -1;
            if (!p.fired && w && kind != RETICLE_LOCKING && kind != RETICLE_MORTAR) {
                // A gun: fire it while the button is held.
                p.ammoBefore = w->GetAmmoLeft();
                w->ResetBulletCount();
                p.player.Button(Button1, true);
                Next(p, WAIT_FOR_FIRING);
            } else if (p.fired && kind == RETICLE_LOCKING) {
                p.player.Tap(XK_bracketright);
                Next(p, WAIT_FOR_RADAR);
            } else if (p.cycles < MOST_CYCLES) {
                Press_Cycle(p);
                p.since = 0;
            }
        }
        break;
    case WAIT_FOR_FIRING:
        if (user->IsFiringWeapon() && Selected(user)->IsTriggered())
            Next(p, HOLD_FIRE);
        break;
    case HOLD_FIRE:
        // Held until rounds have left (between rounds the gun cools with
        // its trigger released; the gear holds its fire input throughout).
        ++p.heldReadings;
        p.heldFiring += user->IsFiringWeapon();
        if (p.since >= HELD_READINGS && Selected(user)->GetAmmoLeft() < p.ammoBefore) {
            p.player.Button(Button1, false);
            Next(p, WAIT_FOR_STOP);
        }
        break;
    case WAIT_FOR_STOP:
        if (!user->IsFiringWeapon() && !Selected(user)->IsTriggered()) {
            p.ammoAtStop = Selected(user)->GetAmmoLeft();
            p.shotsAtStop = Selected(user)->GetBulletCount();
            Next(p, WATCH_STOPPED);
        }
        break;
    case WATCH_STOPPED:
        p.triggeredAfterRelease += user->IsFiringWeapon() || Selected(user)->IsTriggered();
        if (p.since == SETTLE_READINGS)
            Screenshot_At = Readings + 1;   // the weapon rows with the rounds spent
        if (p.since == HELD_READINGS) {
            p.ammoWatched = Selected(user)->GetAmmoLeft();
            p.fired = true;
            Press_Cycle(p);
            Next(p, WAIT_FOR_CYCLE);
        }
        break;
    case WAIT_FOR_RADAR:
        if (Active_Radar_On(user)) {
            p.radarOn = true;
            p.reticleFollowed = reticles && reticles->GetKind() == RETICLE_LOCKING;
            p.player.Tap(XK_t);
            Next(p, WAIT_FOR_TARGET);
        }
        break;
    case WAIT_FOR_TARGET:
        if (reticles && reticles->GetTargetEntity()) {
            p.target = reticles->GetTargetEntity();
            p.targetIsEnemy = p.target->GetSide() != user->GetSide();
            Next(p, WAIT_FOR_LOCK);
        } else if (p.since % 50 == 49) {
            // The radar sorts its contacts a few times a second: ask again.
            p.player.Tap(XK_t);
        }
        break;
    case WAIT_FOR_LOCK:
        if (reticles && reticles->GetLockingReticle() && reticles->GetLockingReticle()->IsLocked()) {
            CLockingReticle *lock = reticles->GetLockingReticle();
            p.locked = true;
            p.lockTone = p.lockTone || Sample_Playing(LOCK_TONE);
            p.lockMarks = lock->GetSeekerMark() && lock->GetFrameMark();
            if (p.lockTone) {
                Screenshot_At = Readings + 1;   // the locked reticle in red
                Next(p, SHOOT_LOCK);
            }
        }
        break;
    case SHOOT_LOCK:
        if (p.since == SETTLE_READINGS)
            Next(p, DONE);
        break;
    case DONE:
    case TIMED_OUT:
        break;
    }
}

DWORD Player_Clock()
{
    if (++Readings == Screenshot_At)
        Press_Print_Screen();
    if (Current)
        Act_Then_End(*Current, Act, DONE, TIMED_OUT);
    return Now += 10;
}

struct Region {
    int fromX, toX, fromY, toY;
};

template <class Test>
int Pixels(const Screenshot &shot, const Region &r, Test test)
{
    int n = 0;
    for (int y = r.fromY; y < r.toY; ++y)
        for (int x = r.fromX; x < r.toX; ++x)
            n += test(shot.At(x, y));
    return n;
}

// The instruments' colours, unlike sky, grass and hulls: the armour bar's
// white, the compass ticks' translucent white over the sky, the reticle's
// and weapon rows' green.
bool White(const Rgb &c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Tick(const Rgb &c)
{
    return c.r > 165 && c.g > 185 && c.b > 225;
}
bool Hud_Green(const Rgb &c)
{
    return c.g > 180 && c.r < 100 && c.b < 100;
}
// The weapon rows' green letters, on their dark backing: green that
// stands well above red and blue, whatever lies under the letters' edges.
bool Row_Letter(const Rgb &c)
{
    return c.g > std::max(c.r, c.b) + 100;
}
bool Lock_Red(const Rgb &c)
{
    return c.r > 180 && c.g < 80 && c.b < 80;
}

// At 640 x 480: the reticle about the screen's centre, the compass tape's
// ticks along the top (north's tall one mid-tape when facing north, as the
// player starts), the armour bar 43 rows under the damage indicator's
// corner (540, 380), the weapon rows from (540, 36) down.
constexpr Region RETICLE = {290, 350, 210, 270}, COMPASS = {10, 630, 4, 16}, NORTH = {316, 323, 4, 16};
constexpr Region ARMOUR_BAR = {540, 628, 421, 426}, WEAPON_ROWS = {536, 636, 34, 100};
constexpr int NORTH_TICK_ROWS = 12;
constexpr Region LOCK_AREA = {220, 420, 140, 340};

class HudPlayTest : public Demo_World_Flight, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        std::string world = Read_File(std::string(MT7_BUILD_DATA_DIR) + "/missions/" + GetParam());
        const size_t at = world.find(DEMO_PLAYER);
        ASSERT_NE(at, std::string::npos);
        world.replace(at, sizeof DEMO_PLAYER - 1, HUD_PLAYER);
        // Both worlds' flights write the same world file: each in a data
        // tree of its own, as they may run side by side.
        Link_Data_Tree(MT7_BUILD_DATA_DIR, Data.path(), {"missions"});
        Data.write(std::string("missions/") + WORLD, world);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        vesk_insertconfig("nosound", "0");
        // The player never turns his gear: under the other scenes' seed the
        // enemy the radar names first stands or walks outside the missile's
        // locking cone ahead (15 degrees) in both worlds, and no lock comes;
        // under this one he stays in it, where the lock is to be seen.
        vesk_insertconfig(SIM_SEED_SETTING, "44");
    }
    void TearDown() override
    {
        Current = nullptr;
        play.player.Close();
        vesk_insertconfig("nosound", "1");
        Demo_World_Flight::TearDown();
    }
    Play play;
    Temp_Dir Data;
};

TEST_P(HudPlayTest, TheHudShowsFireCyclesAndAGuidedMissileLocksWithItsTone)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "1000");
    Now = 0;
    Current = &play;
    Timers_Set_Clock(Player_Clock);
    EXPECT_EQ(Fly(WORLD), 1);
    Current = nullptr;

    EXPECT_TRUE(play.fireControl) << "the player's gear has no fire control";
    EXPECT_TRUE(play.reticleManager);
    ASSERT_EQ(play.step, DONE) << "timed out waiting in step " << play.timedOutAt;

    // The HUD on the screen.
    const Screenshot hud(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(hud.Complete());
    EXPECT_GT(Pixels(hud, RETICLE, Hud_Green), 40) << "reticle";
    EXPECT_GT(Pixels(hud, COMPASS, Tick), 50) << "compass tape";
    EXPECT_GE(Pixels(hud, NORTH, Tick), NORTH_TICK_ROWS) << "north's tall tick mid-tape";
    EXPECT_GT(Pixels(hud, ARMOUR_BAR, White), 200) << "armour bar, full";
    EXPECT_GT(Pixels(hud, WEAPON_ROWS, Row_Letter), 100) << "weapon rows";

    // "Weapon Fire" held kept the gear firing through the fire control at
    // every reading, and the gun spent rounds; released, both stopped and
    // no more rounds left.
    EXPECT_EQ(play.heldFiring, play.heldReadings);
    EXPECT_EQ(play.triggeredAfterRelease, 0);
    EXPECT_GT(play.ammoBefore, play.ammoAtStop) << "no round left the gun";
    EXPECT_EQ(play.ammoBefore - play.ammoAtStop, play.shotsAtStop);
    EXPECT_EQ(play.ammoWatched, play.ammoAtStop);
    // The HUD's round count went down with them: the weapon rows differ
    // from the first screenshot's (the same gun selected) in its figure.
    const Screenshot spent(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(spent.Complete());
    int changed = 0;
    for (int y = WEAPON_ROWS.fromY; y < WEAPON_ROWS.toY; ++y)
        for (int x = WEAPON_ROWS.fromX; x < WEAPON_ROWS.toX; ++x)
            changed += Row_Letter(hud.At(x, y)) != Row_Letter(spent.At(x, y));
    EXPECT_GT(changed, 5) << "the round count on the HUD";

    // "Weapon Cycle" stepped the rack with its sound, the reticle following
    // the selected weapon.
    EXPECT_GE(play.weaponsSeen, 2);
    EXPECT_TRUE(play.cycleSoundPlayed);
    EXPECT_TRUE(play.reticleFollowed);

    // The radar on, the enemy cycled to, and the missile's lock with its tone.
    EXPECT_TRUE(play.radarOn);
    EXPECT_TRUE(play.targetIsEnemy);
    EXPECT_TRUE(play.locked);
    EXPECT_TRUE(play.lockTone);
    // Locked: the reticle, its frame and the seeker's mark on the target
    // drawn red about the aim.
    EXPECT_TRUE(play.lockMarks) << "the seeker's and the frame's models";
    const Screenshot lock(Pref_File("mt7-002.tga"));
    ASSERT_TRUE(lock.Complete());
    EXPECT_GT(Pixels(lock, LOCK_AREA, Lock_Red), Pixels(hud, LOCK_AREA, Lock_Red) + 40) << "the red lock marks";
}

// The world the test flies, by the name its source file has in the data tree.
std::string World_Name(const ::testing::TestParamInfo<const char *> &info)
{
    const std::string file = info.param;
    return file.substr(0, file.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Missions, HudPlayTest, ::testing::ValuesIn(SOURCE_WORLDS), World_Name);

}  // namespace hud_play_gl_test
