// The scene's fog effect in the running demo world: a burst to white fog,
// set off the way a lightning strike does while the mission runs, whitens
// the far ground in the player's screenshots and is gone once it has
// decayed.
#include "effects/fog_fx.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace fog_burst_gl_test {

using namespace sim_flight;

// Clock readings (10 ms each, about two per frame) at which the player
// presses Print Screen, and the one at which the burst starts.
const int SHOT_BEFORE = 200, BURST_AT = 230, SHOT_DURING = 236, SHOT_AFTER = 380;
const double DECAY_SECONDS = 1.0;

bool Burst_Started = false;
int Fog_Blasts_Seen = 0;

DWORD Burst_Clock()
{
    ++Readings;
    if (Readings == SHOT_BEFORE || Readings == SHOT_DURING || Readings == SHOT_AFTER)
        Press_Print_Screen();
    if (Readings == BURST_AT && FogBlast) {
        // Fog complete two metres out: all but the nearest ground and the
        // sky (drawn without fog) turns white.
        FOG white = {0, 2, 1, 0, 255, 255, 255, 255};
        FogBlast->FogBurst(&white, 0, DECAY_SECONDS, 1);
        Burst_Started = true;
        // The scene's dynamic list holds the effect's only reference.
        Fog_Blasts_Seen = FogBlast->Get_Ref_Count();
    }
    // Only the pictures' frames are drawn: the fog's fade follows the
    // clock, not the frames before.
    Unseen_Frames::Show(Frame_For_Shot({SHOT_BEFORE, SHOT_DURING, SHOT_AFTER}));
    return Fake_Now += 10;
}

class FogBurstGlTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Units_Asleep();                  // the ground's colour alone changes
        vesk_insertconfig("fog", "1");   // the player's setting that turns fog on
        Burst_Started = false;
        Fog_Blasts_Seen = 0;
    }
    void TearDown() override
    {
        vesk_insertconfig("fog", "0");
        Demo_World_Flight::TearDown();
    }
};

TEST_F(FogBurstGlTest, AWhiteBurstWhitensTheGroundThenFades)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "200");
    Timers_Set_Clock(Burst_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    ASSERT_TRUE(Burst_Started);
    EXPECT_EQ(Fog_Blasts_Seen, 1);
    EXPECT_EQ(FogBlast, nullptr);   // gone with the scene

    const Screenshot before(Pref_File("mt7-000.tga")), during(Pref_File("mt7-001.tga")), after(Pref_File("mt7-002.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(during.Complete());
    ASSERT_TRUE(after.Complete());
    // The far ground by the horizon, in the world's grey-blue fog, turns
    // white, and is grey-blue again once the burst has decayed.
    for (int x : {40, 320, 600}) {
        const Rgb far = before.At(x, 250), white = during.At(x, 250), back = after.At(x, 250);
        EXPECT_LT(far.r, 180) << x;
        EXPECT_GT(white.r, 235) << x;
        EXPECT_GT(white.g, 235) << x;
        EXPECT_GT(white.b, 235) << x;
        EXPECT_NEAR(back.r, far.r, 8) << x;
        EXPECT_NEAR(back.g, far.g, 8) << x;
        EXPECT_NEAR(back.b, far.b, 8) << x;
    }
    // The grass at the player's feet is too near for either fog.
    const Rgb grass = during.At(320, 470);
    EXPECT_GT(grass.g, grass.r + 20);
    // The sky is drawn without fog: still blue at the top.
    const Rgb sky = during.At(320, 2);
    EXPECT_GT(sky.b, sky.r + 60);
}

}   // namespace fog_burst_gl_test
