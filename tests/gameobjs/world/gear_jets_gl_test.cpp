// A piloted gear's jets and death on the player's screen, in the demo world
// flown through the simulation's entry point as `mt7 --simonly demo.wld`
// does, the units asleep and the step fixed: the wingman fires its jump
// jets (flames at its back, dust at its feet), then dies (a blast where it
// stood, its wreck thrown about). Screenshots before, while jetting, in the
// blast and after it are compared over the wingman's part of the screen; the
// wreck's pieces are found in the display list. Before that the enemy's
// autocannon flashes once with each kind of muzzle effect (the flash with
// its four side flashes, then the flare), each seen on the next frame at
// its muzzle.
#include <algorithm>
#include <cmath>
#include <string>

#include "gameobjs/entity/debris.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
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
constexpr int END_AT = WRECK_SHOT + 6;                // the last picture written, the mission ends
constexpr int FRAMES = 400;                           // a limit, should the wingman never be found
// The enemy's gun flashes, each pictured on the next frame: a flare, then a
// flash with its side flashes (both gone before the standing picture).
constexpr int FLARE_AT = 74, FLARE_SHOT = 75;
constexpr int FLASH_AT = 86, FLASH_SHOT = 87;
constexpr int FLARE_EFFECT = 4, FLASH_EFFECT = 1;

// The wingman is only touched while it lives (its death frees it); after it
// its address is only compared.
struct Watch {
    CGear *wing = nullptr;
    int found = -1;
    bool chunks = false;          // a wreck in the display list after the death
    bool wingDisplayed = true;    // the gear itself still listed for display after the death
    int flareX = -1, flareY = -1;   // the enemy's muzzle on the screen when it flared
    int flashX = -1, flashY = -1;   // and when it flashed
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

// The enemy's first gun: the other gear of the scene, not the player's.
CWeapon *Enemy_Gun()
{
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        CGear *gear = dynamic_cast<CGear *>(*slot);
        if (gear && gear != Seen.wing && !gear->IsUserControlled() && gear->GetWeapon(0) &&
            gear->GetWeapon(0)->GetPOF())
            return gear->GetWeapon(0);
    }
    return nullptr;
}

// Starts the gun's muzzle effect of the given kind, as a fired round does,
// and notes where its muzzle is on the player's screen.
void Flash(int effect, int &x, int &y)
{
    CWeapon *gun = Enemy_Gun();
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    if (!gun || !camera)
        return;
    Matrix_3D_Class muzzle = gun->GetFiringMatrix();
    const int kept = gun->GetFlashIndex();
    gun->GetFlashIndex() = effect;
    gun->CreateParticleFlash(muzzle);
    gun->GetFlashIndex() = kept;
    const Vector_3D_Class at = muzzle.Position();
    Vector_3D_Class c;
    camera->Get_Transform().Vector_Transform(&c, &at, 1);
    if (c.z > -1.0)
        return;
    float xc, xs, yc, ys, vx0, vy0, vx1, vy1;
    camera->Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    camera->Get_Viewport(vx0, vy0, vx1, vy1);
    x = static_cast<int>(vx0 + xc + xs * c.x / -c.z);
    y = static_cast<int>(vy0 + yc + ys * c.y / -c.z);
}

// The test's hand on the world, at clock readings between frames.
void Jets_Hand()
{
    if (!Seen.wing) {
        Seen.wing = Find_Wingman();
        if (Seen.wing)
            Seen.found = Readings;
        return;
    }
    const int since = Readings - Seen.found;
    if (since == FLARE_AT)
        Flash(FLARE_EFFECT, Seen.flareX, Seen.flareY);
    if (since == FLASH_AT)
        Flash(FLASH_EFFECT, Seen.flashX, Seen.flashY);
    if (since == FLARE_SHOT || since == FLASH_SHOT || since == STANDING_SHOT || since == JETS_SHOT || since == BLAST_SHOT || since == WRECK_SHOT)
        Press_Print_Screen();
    if (since == JETS_AT)
        Seen.wing->Emit_Jump_Jet_Effect(false);
    if (since == DEATH_AT)
        Seen.wing->Death();
    if (since == WRECK_SHOT - 2)
        Look_At_The_Lists();
    if (since == END_AT)
        TerminateSimulation();
}

DWORD Jets_Clock()
{
    const DWORD now = Fake_Clock();
    Jets_Hand();
    // Only the pictures' frames are drawn.
    const int at = Seen.found;
    Unseen_Frames::Show(Seen.wing && Frame_For_Shot({at + FLARE_SHOT, at + FLASH_SHOT, at + STANDING_SHOT,
                                                     at + JETS_SHOT, at + BLAST_SHOT, at + WRECK_SHOT}));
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

// Pixels round (x, y) that are clearly brighter in `lit` than in `unlit`.
int Brighter_Pixels(const Screenshot &lit, const Screenshot &unlit, int x, int y)
{
    constexpr int REACH = 8, GAIN = 60;
    int n = 0;
    for (int v = std::max(y - REACH, 0); v < std::min(y + REACH + 1, Screenshot::HEIGHT); ++v)
        for (int u = std::max(x - REACH, 0); u < std::min(x + REACH + 1, Screenshot::WIDTH); ++u) {
            const Rgb a = lit.At(u, v), b = unlit.At(u, v);
            n += (a.r + a.g + a.b) - (b.r + b.g + b.b) > GAIN;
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

    const Screenshot flare(Pref_File("mt7-000.tga")), flash(Pref_File("mt7-001.tga")),
        standing(Pref_File("mt7-002.tga")), jets(Pref_File("mt7-003.tga")), blast(Pref_File("mt7-004.tga")),
        wreck(Pref_File("mt7-005.tga"));
    ASSERT_TRUE(flare.Complete());
    ASSERT_TRUE(flash.Complete());
    ASSERT_TRUE(standing.Complete());
    ASSERT_TRUE(jets.Complete());
    ASSERT_TRUE(blast.Complete());
    ASSERT_TRUE(wreck.Complete());

    // Each muzzle effect lights its muzzle on the next frame: the same place
    // is brighter than in the standing picture, where nothing fires.
    ASSERT_GE(Seen.flareX, 0) << "the enemy's muzzle is on the screen";
    ASSERT_GE(Seen.flashX, 0) << "the enemy's muzzle is on the screen";
    EXPECT_GE(Brighter_Pixels(flare, standing, Seen.flareX, Seen.flareY), 2)
        << "the flare at " << Seen.flareX << ", " << Seen.flareY;
    EXPECT_GE(Brighter_Pixels(flash, standing, Seen.flashX, Seen.flashY), 2)
        << "the flash at " << Seen.flashX << ", " << Seen.flashY;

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
