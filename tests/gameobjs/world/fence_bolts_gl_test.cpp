// The demo world's electric fence brought before the player: its bolts
// crackle between the posts, against the same seeded flight with the
// fence's rhythm stopped (no bolt ever fires); the sky far above is the
// same in both pictures.
#include <cmath>
#include <cstdlib>

#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "util/sim_random.h"

namespace fence_bolts_gl_test {

using namespace sim_flight;

// Clock readings (10 ms each, about two a frame): the fence moves once the
// units have landed; the picture comes a second and a half later, when the
// rows have fired.
const int MOVE_AT = 200, SHOT_AT = 350, FRAMES = 190;
const int FLIGHT_SEED = 3939;
// How far ahead of the player the fence is brought, across the view.
const double FENCE_AHEAD = 22;

ElectricFence *Demo_Fence()
{
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
        if (ElectricFence *fence = dynamic_cast<ElectricFence *>(*slot))
            return fence;
    return nullptr;
}

bool Moved = false;
// Whether the terrain keeps the fence as a moving element: one the clusters
// it stood in do not draw from where it was.
bool Moving_Element = false;

void Move_Fence()
{
    ElectricFence *fence = Demo_Fence();
    if (!fence || !Global_User_Entity)
        return;
    // Turned as the player is, so that it runs from left to right ahead.
    Matrix_3D_Class at = *Global_User_Entity->Get_Transform();
    const Vector_3D_Class ahead = at.Position() - FENCE_AHEAD * at.Row(2);
    at.p[0] = ahead.x;
    at.p[1] = GetElevation(ahead.x, 0, ahead.z);
    at.p[2] = ahead.z;
    fence->Set_Transform(at);
    Moved = true;
    CCollElement *element = Terrain ? Terrain->FindInCollisionList(fence) : nullptr;
    Moving_Element = element && element->IsItMoving();
}

DWORD Fence_Clock()
{
    ++Readings;
    if (Readings == MOVE_AT)
        Move_Fence();
    if (Readings == SHOT_AT)
        Press_Print_Screen();
    // Only the frames just before the picture are drawn.
    Unseen_Frames::Show(Readings >= SHOT_AT - 4 && Readings < SHOT_AT);
    return Fake_Now += 10;
}

class FenceBolts : public Demo_World_Flight {
protected:
    // The two pictures differ by the bolts alone: the units stand.
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Units_Asleep();
    }
    void TearDown() override
    {
        ELECFENCE_TIME_CYCLE = 8.0f;
        Demo_World_Flight::TearDown();
    }
    void Fly_Once(bool bolts)
    {
        Fake_Now = 0;
        Readings = 0;
        Moved = false;
        Moving_Element = false;
        // A fence without a cycle never fires a row.
        ELECFENCE_TIME_CYCLE = bolts ? 8.0f : 0.0f;
        srand(FLIGHT_SEED);
        Effect_Random_Seed(FLIGHT_SEED);
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
        Timers_Set_Clock(Fence_Clock);
        EXPECT_EQ(Fly("demo.wld"), 1);
        EXPECT_TRUE(Moved);
        EXPECT_TRUE(Moving_Element);
    }
    // Grey pixels (the posts) of a picture.
    static int Grey_Pixels(const Screenshot &shot, int x0, int x1, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = shot.At(x, y);
                n += std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 60 && c.r < 200;
            }
        return n;
    }
    // Pixels brighter by more than `by` (sum of the channels) in the second
    // picture.
    static int Brighter(const Screenshot &from, const Screenshot &to, int x0, int x1, int y0, int y1, int by = 60)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb a = from.At(x, y), b = to.At(x, y);
                n += (b.r + b.g + b.b) - (a.r + a.g + a.b) > by;
            }
        return n;
    }
};

TEST_F(FenceBolts, TheFencesBoltsShowBetweenItsPosts)
{
    Fly_Once(true);
    Fly_Once(false);
    const Screenshot with(Pref_File("mt7-000.tga")), without(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(with.Complete());
    ASSERT_TRUE(without.Complete());
    // The fence stands at the middle of the view; its posts, drawn in both
    // flights where it was moved to, are grey columns at its two ends.
    EXPECT_GT(Grey_Pixels(without, 205, 240, 300, 345), 100);
    EXPECT_GT(Grey_Pixels(without, 400, 435, 300, 345), 100);
    // The rows of bolts brighten the band between the posts.
    EXPECT_GT(Brighter(without, with, 225, 415, 250, 335), 5000);
    // The rest of the picture is the same flight (the radar in the lower
    // left corner rings while the fence's field is live: left out).
    EXPECT_LE(Brighter(without, with, 0, 640, 0, 200), 20);
    EXPECT_LE(Brighter(without, with, 0, 200, 0, 300), 20);
    EXPECT_LE(Brighter(without, with, 440, 640, 0, 480), 20);
}

}   // namespace fence_bolts_gl_test
