// A still scene draws the same picture every frame, whatever the frames'
// lengths: the demo world flown until its units stand, on a clock whose
// frames are of uneven length (as a loaded machine's are), then pictures of
// consecutive frames taken with the player's key and compared pixel by
// pixel on the ground ahead, where nothing moves once the units have landed.
// The units' AI sleeps ("simai = 0"): awake, they would walk and fight.
#include "tests/gameobjs/world/sim_flight.h"

#include <cstdio>
#include <string>
#include <vector>

namespace still_scene_gl_test {

using namespace sim_flight;

const int FRAMES = 180;
const int FIRST_PRESS = 280;   // clock readings: two a frame
const int PICTURES = 8;
const int STRAY_PIXELS = 20;
// The ground compared: everything below the horizon's row, the units' feet
// and their shadows included (a shadow is drawn anew each frame from its
// unit's model, and a still unit's is the same picture every frame).
const int GROUND_FROM = Screenshot::HEIGHT / 2;

// 10 ms a reading, with a longer frame now and then; from FIRST_PRESS on,
// Print Screen at every second reading: one picture a frame.
DWORD Uneven_Clock()
{
    ++Readings;
    if (Readings >= FIRST_PRESS && Readings < FIRST_PRESS + 2 * PICTURES && (Readings - FIRST_PRESS) % 2 == 0)
        Press_Print_Screen();
    // The frames from just before the first picture on are drawn, every
    // one the pictures compare among them.
    Unseen_Frames::Show(Readings >= FIRST_PRESS - 4 && Readings < FIRST_PRESS + 2 * PICTURES);
    return Fake_Now += Readings % 6 == 0 ? 50 : 10;
}

class StillScene : public Demo_World_Flight {};

TEST_F(StillScene, ConsecutiveFramesOfTheGroundAreTheSame)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
    Units_Asleep();
    Timers_Set_Clock(Uneven_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);

    std::vector<Screenshot> shots;
    for (int i = 0; i < PICTURES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "mt7-%03d.tga", i);
        shots.emplace_back(Pref_File(name));
        ASSERT_TRUE(shots.back().Complete()) << name;
    }
    Expect_Sky_Terrain_And_Units_Ahead(shots[0]);
    for (int i = 1; i < PICTURES; ++i) {
        int differ = 0;
        for (int y = GROUND_FROM; y < Screenshot::HEIGHT; ++y)
            for (int x = 0; x < Screenshot::WIDTH; ++x) {
                const Rgb a = shots[i - 1].At(x, y), b = shots[i].At(x, y);
                differ += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        // The shaking ground changed most of the lower half (over 100 000
        // pixels); a stray pixel of an effect seeded from the time of day
        // (smoke, dust) may differ between runs and frames.
        EXPECT_LE(differ, STRAY_PIXELS) << "pictures " << i - 1 << " and " << i;
    }
}

}  // namespace still_scene_gl_test
