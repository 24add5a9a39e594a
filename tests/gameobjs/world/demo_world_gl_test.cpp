// The demo world from the build's data tree, flown through the simulation's
// entry point as `mt7 --simonly demo.wld` does: a screenshot taken with the
// player's key shows the sky, the terrain and the two other units ahead of
// the player's cockpit, where the world places them (their AI asleep).
#include "tests/gameobjs/world/sim_flight.h"

namespace demo_world_gl_test {

using namespace sim_flight;

class DemoWorldTest : public Demo_World_Flight {};

TEST_F(DemoWorldTest, TheCockpitViewShowsSkyTerrainAndTheUnitsAhead)
{
    Units_Asleep();
    Start_Fake_Clock();
    EXPECT_EQ(Fly("demo.wld"), 1);
    EXPECT_FALSE(Logged("not found"));
    EXPECT_FALSE(Logged("no mesh could be read"));

    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());
    Expect_Sky_Terrain_And_Units_Ahead(shot);
}

}  // namespace demo_world_gl_test
