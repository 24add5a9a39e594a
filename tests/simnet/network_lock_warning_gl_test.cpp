// An enemy player's missile lock as the locked player meets it, between two
// processes: our server and two `mt7 --simonly` runs (see the match
// harness). Alice, in a gear that carries guided missiles, turns her radar
// active, picks the nearest enemy and selects her missiles: her sight
// locks on Bob, who stands 30 m ahead of her, and his screen shows the red
// WARNING box for as long as she holds the lock. She selects her next
// weapon and the box goes from his screen. She never fires: a guided
// missile flying at him raises the same box.
#include "tests/simnet/network_match_harness.h"

namespace network_lock_warning_gl_test {

using namespace network_match_harness;

// The pure red of the HUD's warnings and of a locked sight; the sky, the
// grass and the gears hold none of it.
bool Red(const Rgb &c)
{
    return c.r >= 100 && c.g < 60 && c.b < 60;
}
int Red_Pixels(const Picture &p, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += Red(p.At(x, y));
    return n;
}

// The damage indicator draws the WARNING box's outline from 37 pixels left
// of the screen's centre up to 41 right of it and from y 100 up to 118: the
// pixels from x 283 to 360 and y 100 to 117 on this screen. Its word stands
// inside.
const int WARNING_X = SCREEN_W / 2 - 37, WARNING_Y = 100, WARNING_W = 78, WARNING_H = 18;
// Measured: 214 red pixels with the box up, the outline's 188 and the
// word's 26 (smoothed, so only its cores read pure red), and none without
// it.
const int WARNING_OUTLINE = 150, WARNING_WORD = 10;
// The box with a pixel to spare on each side.
int Warning_Red(const Picture &p)
{
    return Red_Pixels(p, WARNING_X - 1, WARNING_Y - 1, WARNING_W + 2, WARNING_H + 2);
}
// Red inside the outline: the word.
int Warning_Word_Red(const Picture &p)
{
    return Red_Pixels(p, WARNING_X + 1, WARNING_Y + 1, WARNING_W - 2, WARNING_H - 2);
}
bool Warning_Shown(const Picture &p)
{
    const int word = Warning_Word_Red(p);
    return Warning_Red(p) - word > WARNING_OUTLINE && word > WARNING_WORD;
}

// Once her sight has locked, its seeker's square, some 20 pixels wide, is
// drawn red where Bob stands 30 m ahead, a little below the middle of her
// screen (measured: 128 red pixels); a sight that holds no lock shows none.
// The box read has room about it for the sway of her gear as it settles.
const int SIGHT_X = SCREEN_W / 2 - 40, SIGHT_Y = SCREEN_H / 2 + 10, SIGHT_W = 80, SIGHT_H = 60;
const int SIGHT_LOCKED = 100;
bool Sight_Locked(const Picture &p)
{
    return Red_Pixels(p, SIGHT_X, SIGHT_Y, SIGHT_W, SIGHT_H) > SIGHT_LOCKED;
}
bool Sight_Unlocked(const Picture &p)
{
    return Red_Pixels(p, SIGHT_X, SIGHT_Y, SIGHT_W, SIGHT_H) == 0;
}

// The weapon cycle's control, the right mouse button by default.
const unsigned int CYCLE_WEAPON = Button3;

class NetworkLockWarning : public Match_Harness {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Match_Harness::SetUp());
        // The Heron's stock weapons, in the order the cycle takes them:
        // the autocannon she starts with, the guided anti-tank missiles
        // (whose sight locks) and the heavy machine gun.
        dir.write("data/missions/matcha.wld", Match_World("heron", 1));
    }
};

TEST_F(NetworkLockWarning, AnEnemysLockShowsTheWarningOnThePlayersScreenUntilSheLetsGo)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    Picture p;
    ASSERT_TRUE(alice->Shows(
        START_MS, [](const Picture &q) { return q.World() && q.Gear_Ahead(); }, p))
        << "alice does not see bob ahead";
    ASSERT_TRUE(bob->Shows(
        START_MS, [](const Picture &q) { return q.World() && Warning_Red(q) == 0; }, p))
        << "bob's screen shows a warning before anyone aims at him, " << Warning_Red(p) << " red pixels";
    Keep(p, "bob-unwarned");

    // Her radar active and her missiles selected, she picks the nearest
    // enemy: once her radar has a contact to pick, the seeker turns onto
    // Bob and the sight locks. She picks again while it has not (the pick
    // keeps a target already held, and so the seeker's progress).
    alice->Press(XK_bracketright);
    alice->Click(CYCLE_WEAPON);
    ASSERT_TRUE(Until(START_MS, [&] {
        alice->Press(XK_r);
        return alice->Shows(5000, Sight_Locked, p);
    })) << "alice's sight never locked on bob";
    Keep(p, "alice-locked");
    EXPECT_EQ(Warning_Red(p), 0) << "alice, who is nobody's target, is warned";

    // Bob's screen shows the box, with its word, and keeps it while she
    // holds the lock: each of a run of pictures a twentieth of a second
    // apart (a frame or so of his game each) shows it.
    ASSERT_TRUE(bob->Shows(START_MS, Warning_Shown, p))
        << "alice holds her lock, and bob's screen shows no warning: " << Warning_Red(p) << " red pixels, "
        << Warning_Word_Red(p) << " inside the box";
    Keep(p, "bob-warned");
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(bob->Grab(p));
        EXPECT_TRUE(Warning_Shown(p)) << "the box went while alice held her lock, picture " << i << ": "
                                      << Warning_Red(p) << " red pixels";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // She selects her machine gun: her sight is a plain one again, and
    // the box goes from Bob's screen.
    alice->Click(CYCLE_WEAPON);
    ASSERT_TRUE(alice->Shows(START_MS, Sight_Unlocked, p)) << "alice's sight stays locked";
    Keep(p, "alice-let-go");
    EXPECT_TRUE(bob->Shows(
        START_MS, [](const Picture &q) { return q.World() && Warning_Red(q) == 0; }, p))
        << "the warning outlives alice's lock: " << Warning_Red(p) << " red pixels";
    Keep(p, "bob-let-go");
}

}   // namespace network_lock_warning_gl_test
