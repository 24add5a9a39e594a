// The scene effects in the running demo world, each against a picture of
// the same scene without it: rain and then snow over the terrain clusters
// in view, a lightning strike that whitens the fog, and a blast's
// shockwave ring on the ground ahead. The weather is
// set the way a mission script sets it, at fixed clock readings.
#include <cstdlib>

#include "effects/effects.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "util/sim_random.h"

namespace weather_gl_test {

using namespace sim_flight;

// Clock readings (10 ms each, about two per frame).
enum {
    SHOT_CLEAR = 200,
    RAIN_AT = 206,
    SHOT_RAIN = 250,
    SNOW_AT = 256,
    SHOT_SNOW = 330,
    STRIKE_AT = 340,
    STRIKES_END = 346,
    SHOT_STRIKE = 350,
    CALM_AT = 360,
};
enum {
    SHOT_BEFORE_BLAST = 200,
    BLAST_AT = 206,
    SHOT_BLAST = 230,
    BLAST_END = 236,
};

// In front of the player, who looks down -z from (1440, 12, 2000).
const Vector_3D_Class BLAST_POINT(1440, 12, 1975);

int Strikes_Seen = 0;
CShockwave *Blast = nullptr;

// An effect-free sky and ground at first; then the weather as scripts set
// it: heavy rain, heavy snow, and lightning alone for a few frames.
DWORD Weather_Clock()
{
    switch (++Readings) {
    case SHOT_CLEAR:
    case SHOT_RAIN:
    case SHOT_SNOW:
    case SHOT_STRIKE:
        Press_Print_Screen();
        break;
    case RAIN_AT:
        srand(39);
        Effect_Random_Seed(39);
        SetWeatherType(1);
        SetWeather(4);
        break;
    case SNOW_AT:
        SetWeatherType(2);
        SetWeather(4);
        break;
    case STRIKE_AT:
        // Lightning with no rain falling, charged to strike at once.
        SetWeatherType(1);
        SetWeather(5);
        if (MotherOfAllStorms)
            MotherOfAllStorms->SetCharge(INT32_MAX);
        break;
    case STRIKES_END:
        if (MotherOfAllStorms) {
            Strikes_Seen = INT32_MAX - MotherOfAllStorms->Charge() > 0;
            SetWeather(5);   // the charge starts again from 0
        }
        break;
    case CALM_AT:
        SetWeatherType(0);
        break;
    default:
        break;
    }
    // Only the pictures' frames are drawn.
    Unseen_Frames::Show(Frame_For_Shot({SHOT_CLEAR, SHOT_RAIN, SHOT_SNOW, SHOT_STRIKE}));
    return Fake_Now += 10;
}

// A shockwave on the ground ahead.
DWORD Blast_Clock()
{
    switch (++Readings) {
    case SHOT_BEFORE_BLAST:
    case SHOT_BLAST:
        Press_Print_Screen();
        break;
    case BLAST_AT: {
        char name[] = "blast";
        Blast = new CShockwave(name, Matrix_3D_Class(0, 0, 0, BLAST_POINT));
        // One reference for each list; the test keeps the creating one.
        for (Object_List *list : {Global_Dynamic_List, Global_Display_List}) {
            Blast->Add_Ref();
            list->Append(Blast);
        }
        break;
    }
    case BLAST_END:
        // The lists drop it at their next pass.
        if (Blast) {
            Blast->InstantDeath();
            Blast->Release();
            Blast = nullptr;
        }
        break;
    default:
        break;
    }
    Unseen_Frames::Show(Frame_For_Shot({SHOT_BEFORE_BLAST, SHOT_BLAST}));
    return Fake_Now += 10;
}

// Pixels in the rectangle whose brightness moved by more than `by` from
// the first picture to the second (up when `brighter`).
int Changed(const Screenshot &from, const Screenshot &to, int x0, int y0, int x1, int y1, int by, bool brighter)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb a = from.At(x, y), b = to.At(x, y);
            const int d = (b.r + b.g + b.b) - (a.r + a.g + a.b);
            n += brighter ? d > by : d < -by;
        }
    return n;
}

class WeatherGlTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Units_Asleep();   // the weather alone changes the pictures
        vesk_insertconfig("fog", "1");
        Strikes_Seen = 0;
    }
    void TearDown() override
    {
        vesk_insertconfig("fog", "0");
        Demo_World_Flight::TearDown();
    }
};

TEST_F(WeatherGlTest, RainThenSnowThenLightning)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "190");
    Timers_Set_Clock(Weather_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    EXPECT_EQ(MotherOfAllStorms, nullptr) << "gone with the scene";
    EXPECT_EQ(Strikes_Seen, 1);

    const Screenshot clear(Pref_File("mt7-000.tga")), rain(Pref_File("mt7-001.tga")), snow(Pref_File("mt7-002.tga")),
        strike(Pref_File("mt7-003.tga"));
    ASSERT_TRUE(clear.Complete());
    ASSERT_TRUE(rain.Complete());
    ASSERT_TRUE(snow.Complete());
    ASSERT_TRUE(strike.Complete());
    // Faint streaks of rain over sky and ground alike.
    const int streaks_sky = Changed(clear, rain, 0, 0, 640, 150, 6, true);
    const int streaks_ground = Changed(clear, rain, 0, 350, 640, 480, 6, true);
    EXPECT_GT(streaks_sky + streaks_ground, 300) << streaks_sky << " " << streaks_ground;
    // Snow flakes, in the sun's colour: small marks over the sky.
    const int flakes = Changed(clear, snow, 0, 0, 640, 240, 15, true) + Changed(clear, snow, 0, 0, 640, 240, 15, false);
    EXPECT_GT(flakes, 300);
    // The strike's flash turns the far ground by the horizon white.
    for (int x : {40, 320, 600}) {
        const Rgb before = clear.At(x, 250), flash = strike.At(x, 250);
        EXPECT_GT(flash.r, before.r + 30) << x;
        EXPECT_GT(flash.g, before.g + 30) << x;
    }
}

TEST_F(WeatherGlTest, AShockwaveRingOnTheGroundAhead)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, "120");
    Timers_Set_Clock(Blast_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    const Screenshot before(Pref_File("mt7-000.tga")), blast(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(before.Complete());
    ASSERT_TRUE(blast.Complete());
    // The ring's faint grey adds to the ground ahead; the sky above stays as
    // it was.
    EXPECT_GT(Changed(before, blast, 0, 280, 640, 480, 4, true), 5000);
    EXPECT_EQ(Changed(before, blast, 0, 0, 640, 200, 4, true), 0);
}

}   // namespace weather_gl_test
