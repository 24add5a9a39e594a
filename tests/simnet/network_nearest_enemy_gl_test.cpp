// The "Nearest Enemy" key against another player's gear, between two
// processes (see the match harness): Alice on side 1 and Bob on side 2
// stand 14 m apart facing each other, in a team battle and in a capture
// the flag game on the same ground with both teams' flags at their pads,
// and in a capture the flag game in our orbital yard, both in the one
// chassis that may go there (the gunship with zero-G movement). Alice
// presses R: her targeting reticle takes Bob, and its panel (the red box
// at the top left with his name, speed and distance) shows on her screen.
#include "tests/simnet/network_match_harness.h"

namespace network_nearest_enemy_gl_test {

using namespace network_match_harness;

const char *const NEAR_2 = "        Object_position: 1440.0; 12.0; 2016.0;\n"
                           "        Object_Rotation: 180.0; 0.0; 0.0;\n";
// 14 m to her right, facing the way she faces.
const char *const ASIDE_2 = "        Object_position: 1454.0; 12.0; 2030.0;\n"
                            "        Object_Rotation: 0.0; 0.0; 0.0;\n";

// Both teams' flags on pads well behind their players, and a house for
// each side, far off the field (a team battle's side with neither a
// building nor a living player has lost).
std::string Flag_World(const char *gear, int side, const char *spawn2)
{
    return Match_World(gear, side, SPAWN_1, spawn2,
                       "Object_Header\n{\n"
                       "    Object_definition_file { Flag_Object flag Team_1 }\n"
                       "    Object_World_State\n    {\n"
                       "        Object_position: 1440.0; 12.0; 2090.0;\n"
                       "        Object_Rotation: 0.0; 0.0; 0.0;\n    }\n"
                       "    Object_Name: Flag1\n}\n"
                       "Object_Header\n{\n"
                       "    Object_definition_file { Flag_Object flag Team_2 }\n"
                       "    Object_World_State\n    {\n"
                       "        Object_position: 1440.0; 12.0; 1950.0;\n"
                       "        Object_Rotation: 180.0; 0.0; 0.0;\n    }\n"
                       "    Object_Name: Flag2\n}\n" +
                           TEAM_HOUSES);
}

// Our orbital yard as shipped, but with the sides' points (and the local
// gear) 14 m apart facing each other, as SPAWN_1 and NEAR_2 place them.
std::string Yard_World(const char *gear, int side)
{
    std::string w = Read_File(std::string(MT7_SOURCE_DIR) + "/data/multiplayer/orbit.wld");
    auto swap = [&w](const std::string &from, const std::string &to) {
        const size_t at = w.find(from);
        if (at != std::string::npos)
            w.replace(at, from.size(), to);
    };
    swap("Bipeded_Object warden Team_1", std::string("Bipeded_Object ") + gear + " Team_" + std::to_string(side));
    swap("        Object_position: 1415.0; 12.0; 1970.0;\n        Object_Rotation: 0.0; 0.0; 0.0;\n",
         side == 1 ? SPAWN_1 : NEAR_2);
    swap("        Object_position: 1410.0; 12.0; 1960.0;\n        Object_Rotation: 142.3; 0.0; 0.0;\n", SPAWN_1);
    swap("        Object_position: 1495.0; 12.0; 2070.0;\n        Object_Rotation: 322.3; 0.0; 0.0;\n", NEAR_2);
    return w;
}

// The target panel: the HUD's dark backing from x 8 to 109 and y 40 to
// 101, the target's name line and its lines of speed and distance on it,
// in light red letters for an enemy. Neither the sky, the grass nor the
// yard's deck is that dark, and nothing else of the cockpit stands there.
const int PANEL_X = 8, PANEL_Y = 40, PANEL_W = 102, PANEL_H = 62;
bool Panel_Shown(const Picture &p)
{
    int dark = 0, letters = 0;
    for (int y = PANEL_Y; y < PANEL_Y + PANEL_H; ++y)
        for (int x = PANEL_X; x < PANEL_X + PANEL_W; ++x) {
            const Rgb c = p.At(x, y);
            dark += c.r < 48 && c.g < 48 && c.b < 64;
            letters += c.r > 180 && c.r > c.g + 60 && c.r > c.b + 60;
        }
    // The backing fills most of the 6324 pixels read (measured: 5750);
    // the thin letters' full red some fifty.
    return dark > 3000 && letters > 20;
}

struct Game {
    const char *name;
    int type;
    const char *gear;
    bool yard;
    // Bob stands aside, out of her sight's cone.
    bool aside;
};

class NetworkNearestEnemy : public Match_Harness, public ::testing::WithParamInterface<Game> {};

TEST_P(NetworkNearestEnemy, TheKeyTakesAnEnemyGearFourteenMetresOffThatHerSensorsFind)
{
    const bool yard = GetParam().yard;
    const char *spawn2 = GetParam().aside ? ASIDE_2 : NEAR_2;
    dir.write("data/missions/matcha.wld",
              yard ? Yard_World(GetParam().gear, 1) : Flag_World(GetParam().gear, 1, spawn2));
    dir.write("data/missions/matchb.wld",
              yard ? Yard_World(GetParam().gear, 2) : Flag_World(GetParam().gear, 2, spawn2));
    // Both runs play the game type; no limit ends the game early.
    const std::string common = "windowed = 1\nnosound = 1\nsoftware = 1\nsimseed = 54\nsimstep = 0.05\n"
                               "simframes = 20000\nsimgametype = " +
                               std::to_string(GetParam().type) + "\n";
    alice.reset(new Player_Run("alice", dir.path()));
    bob.reset(new Player_Run("bob", dir.path()));
    alice->Settings(common + "simnet = " + Launch_File("alice") + "\nsimnethost = 2\nsimteam = 1\n");
    bob->Settings(common + "simnet = " + Launch_File("bob") + "\nsimteam = 2\n");
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    Picture p;
    ASSERT_TRUE(alice->Shows(
        START_MS, [](const Picture &q) { return q.World(); }, p))
        << "alice's world is not drawn";
    Keep(p, std::string(GetParam().name) + "-before");
    EXPECT_FALSE(Panel_Shown(p)) << "a target panel shows before alice picks one";

    // Her radar needs an update (a fifth of a second) to list him: she
    // presses again while the panel has not come.
    auto press = [&] {
        alice->Press(XK_r);
        return alice->Shows(3000, [](const Picture &q) { return Panel_Shown(q); }, p);
    };
    if (GetParam().aside) {
        // Out of the cone her sight covers, standing still, both radars
        // passive: none of her sensors finds him, by design, and the key
        // finds no target however often she presses it.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(press()) << "alice's key took a target her sensors cannot find, press " << i;
        Keep(p, std::string(GetParam().name) + "-after");
        return;
    }
    const bool taken = Until(START_MS, press);
    Keep(p, std::string(GetParam().name) + "-after");
    EXPECT_TRUE(taken) << "alice's nearest-enemy key found no target";
}

INSTANTIATE_TEST_SUITE_P(Games, NetworkNearestEnemy,
                         ::testing::Values(Game{"TeamBattle", 5, "warden", false, false},
                                           Game{"CaptureTheFlag", 3, "warden", false, false},
                                           Game{"CaptureTheFlagInTheYard", 3, "osprey", true, false},
                                           Game{"CaptureTheFlagEnemyAside", 3, "warden", false, true}),
                         [](const ::testing::TestParamInfo<Game> &info) { return std::string(info.param.name); });

}   // namespace network_nearest_enemy_gl_test
