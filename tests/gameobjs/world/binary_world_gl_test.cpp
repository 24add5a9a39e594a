// The demo world's binary form from the build's data tree, flown as
// `mt7 --simonly demo.ann` does: the mission runs its frames and a
// screenshot taken with the player's key shows what the text world shows,
// the sky, the terrain and the two other units ahead of the cockpit, where
// the world places them (their AI asleep).
#include "tests/gameobjs/world/sim_flight.h"

namespace binary_world_gl_test {

using namespace sim_flight;

class BinaryDemoWorldTest : public Demo_World_Flight {};

TEST_F(BinaryDemoWorldTest, TheCockpitViewShowsSkyTerrainAndTheUnitsAhead)
{
    Units_Asleep();
    Start_Fake_Clock();
    // The load advances the frame timer once per record: from the fake
    // clock's start, so that its frames come before the picture's.
    Timer.Reset();
    EXPECT_EQ(Fly("demo.ann"), 1);
    EXPECT_FALSE(Logged("not found"));
    EXPECT_FALSE(Logged("no mesh could be read"));
    EXPECT_FALSE(Logged("fails its check"));
    EXPECT_FALSE(Logged("runs past the end"));
    // Alone, no game type or world of the front end's is claimed.
    EXPECT_FALSE(Logged("game type -1"));
    EXPECT_TRUE(Logged("sim_main: alone, on the world of the command line"));

    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    Expect_Sky_Terrain_And_Units_Ahead(shot);
}

}   // namespace binary_world_gl_test
