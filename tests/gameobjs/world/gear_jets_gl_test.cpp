// A piloted gear's jets and death on the player's screen, in the demo world
// flown through the simulation's entry point as `mt7 --simonly demo.wld`
// does, the units asleep and the step fixed: the wingman fires its jump
// jets (flames at its back, dust at its feet), then dies (a blast where it
// stood, its wreck thrown about). Screenshots before, while jetting, in the
// blast and after it are compared over the wingman's part of the screen; the
// wreck's pieces are found in the display list.
#include <algorithm>
#include <cmath>
#include <string>

#include "gameobjs/entity/debris.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace gear_jets_gl_test {

using namespace sim_flight;

namespace {

// Where the wingman starts (5 m above the terrain: it drops and lands).
const Vector_3D_Class WING_START(1436.0, 17.0, 1972.0);
// Readings of the clock (two a frame) after the wingman is first seen.
constexpr int STANDING_SHOT = 100;                    // landed, still
constexpr int JETS_AT = 110, JETS_SHOT = 112;         // the jets light once, as a jump lights them
constexpr int DEATH_AT = 200, BLAST_SHOT = 206;       // it dies; the blast at its height
constexpr int WRECK_SHOT = 300;                       // the blast is gone, the wreck lies
constexpr int FRAMES = 400;

// The wingman is only touched while it lives (its death frees it); after it
// its address is only compared.
struct Watch {
    CGear *wing = nullptr;
    int found = -1;
    bool chunks = false;          // a wreck in the display list after the death
    bool wingDisplayed = true;    // the gear itself still listed for display after the death
} Seen;

CGear *Find_Wingman()
{
    if (!Global_Entity_List)
        return nullptr;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        CGear *gear = dynamic_cast<CGear *>(*slot);
        if (!gear || gear->IsUserControlled())
            continue;
        const Vector_3D_Class at = gear->Get_Transform()->Position();
        if (std::fabs(at.x - WING_START.x) < 0.5 && std::fabs(at.z - WING_START.z) < 0.5)
            return gear;
    }
    return nullptr;
}

void Look_At_The_Lists()
{
    if (!Global_Display_List)
        return;
    Seen.chunks = false;
    Seen.wingDisplayed = false;
    for (Object_Class **slot = Global_Display_List->Begin(); slot; slot = Global_Display_List->Next()) {
        Seen.chunks = Seen.chunks || dynamic_cast<CChunkObject *>(*slot) != nullptr;
        Seen.wingDisplayed = Seen.wingDisplayed || *slot == Seen.wing;
    }
}

// The test's hand on the world, at clock readings between frames.
DWORD Jets_Clock()
{
    const DWORD now = Fake_Clock();
    if (!Seen.wing) {
        Seen.wing = Find_Wingman();
        if (Seen.wing)
            Seen.found = Readings;
        return now;
    }
    const int since = Readings - Seen.found;
    if (since == STANDING_SHOT || since == JETS_SHOT || since == BLAST_SHOT || since == WRECK_SHOT)
        Press_Print_Screen();
    if (since == JETS_AT)
        Seen.wing->Emit_Jump_Jet_Effect(false);
    if (since == DEATH_AT)
        Seen.wing->Death();
    if (since == WRECK_SHOT - 2)
        Look_At_The_Lists();
    return now;
}

// Fire: the flames' additive orange and yellow, brighter than any hull,
// sky or grass of the scene.
int Fire_Pixels(const Screenshot &shot, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, Screenshot::HEIGHT); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, Screenshot::WIDTH); ++x) {
            const Rgb c = shot.At(x, y);
            n += c.r > 220 && c.g > 90 && c.r > c.b + 90;
        }
    return n;
}

// The box round the wingman's hull pixels in the picture before the jets.
struct Box {
    int x0 = Screenshot::WIDTH, x1 = 0, y0 = Screenshot::HEIGHT, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Box Hull_Box(const Screenshot &shot, int fromX, int toX, int fromY, int toY)
{
    Box b;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            if (shot.Hull_Pixels(x, x + 1, y, y + 1)) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x + 1);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

}  // namespace

class GearJetsTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Seen = Watch();
        vesk_insertconfig(SIM_SEED_SETTING, "42");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        Units_Asleep();
    }
    void TearDown() override
    {
        Seen = Watch();
        Demo_World_Flight::TearDown();
    }
};

TEST_F(GearJetsTest, TheWingmansJetsFlameAndItsDeathBlastsAndLeavesAWreck)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
    Timers_Set_Clock(Jets_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    ASSERT_NE(Seen.wing, nullptr) << "the wingman was found";

    const Screenshot standing(Pref_File("mt7-000.tga")), jets(Pref_File("mt7-001.tga")),
        blast(Pref_File("mt7-002.tga")), wreck(Pref_File("mt7-003.tga"));
    ASSERT_TRUE(standing.Complete());
    ASSERT_TRUE(jets.Complete());
    ASSERT_TRUE(blast.Complete());
    ASSERT_TRUE(wreck.Complete());

    // The wingman stands right of the middle, the enemy further off to the
    // left.
    const Box wing = Hull_Box(standing, 300, 500, 150, 340);
    ASSERT_FALSE(wing.Empty()) << "the wingman is on the screen";
    const int w = wing.x1 - wing.x0, h = wing.y1 - wing.y0;
    SCOPED_TRACE(testing::Message() << "wingman at " << wing.x0 << ".." << wing.x1 << ", " << wing.y0 << ".."
                                    << wing.y1);
    // Round its hull, half its size again on each side and down to the
    // ground; far from it, the left of the screen above the radar.
    const int near_x0 = wing.x0 - w / 2, near_x1 = wing.x1 + w / 2, near_y0 = wing.y0 - h / 2,
              near_y1 = wing.y1 + 2 * h;   // its legs and the ground it stands on
    auto near_fire = [&](const Screenshot &s) { return Fire_Pixels(s, near_x0, near_x1, near_y0, near_y1); };
    auto far_fire = [&](const Screenshot &s) { return Fire_Pixels(s, 0, 200, 0, 300); };

    const int before = near_fire(standing), jetting = near_fire(jets), blasting = near_fire(blast),
              after = near_fire(wreck);
    SCOPED_TRACE(testing::Message() << "fire near the wingman: standing " << before << ", jets " << jetting
                                    << ", blast " << blasting << ", wreck " << after);
    EXPECT_EQ(before, 0);
    // The jets burn at the wingman.
    EXPECT_GT(jetting, 10);
    // The blast is larger than the jets.
    EXPECT_GT(blasting, jetting);
    EXPECT_GT(blasting, 100);
    // Nothing burns far from it.
    EXPECT_EQ(far_fire(jets), 0);
    EXPECT_EQ(far_fire(blast), 0);
    // Afterwards the gear itself is gone from the scene, its wreck is drawn
    // in its place (the pieces fly by the draws and their smoke may hide
    // them, so they are looked for in the display list) and the fire is
    // out.
    EXPECT_FALSE(Seen.wingDisplayed);
    EXPECT_TRUE(Seen.chunks);
    EXPECT_LT(after, blasting / 4);
}

}  // namespace gear_jets_gl_test
