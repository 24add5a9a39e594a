// Particle effects in the running demo world, against the same flight
// without them: a blast ahead of the player leaves fire and smoke in the
// picture, and a dust burst at the wingman's feet clouds the ground around
// them; the sky far from both is the same in both pictures.
#include <cmath>
#include <cstdlib>

#include "dynamics/particles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "util/sim_random.h"

namespace particle_scene_gl_test {

using namespace sim_flight;

// Clock readings (10 ms each, about two a frame): the units have landed
// by EFFECTS_AT; the picture comes a fifth of a second later.
const int EFFECTS_AT = 240, SHOT_AT = 262, FRAMES = 150;
const int FLIGHT_SEED = 4242;

bool Play_Effects = false;
int Blast_Id = 0, Dust_Id = 0;

// The enemy stands ahead on the right, the wingman nearer on the left (the
// demo world puts them at these points): the blast goes off just beyond the
// enemy, the dust rises at the wingman's feet.
const double WING_X = 1436, WING_Z = 1972, ENEMY_X = 1450, ENEMY_Z = 1955;

Entity_Class *Unit_Near(double x, double z)
{
    Entity_Class *best = nullptr;
    double bestDistance = 1e30;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*slot);
        if (!unit || unit == Global_User_Entity)
            continue;
        const Vector_3D_Class at = unit->Get_Transform()->Position();
        const double d = (at.x - x) * (at.x - x) + (at.z - z) * (at.z - z);
        if (d < bestDistance) {
            bestDistance = d;
            best = unit;
        }
    }
    return best;
}

Vector_3D_Class On_Ground(const Vector_3D_Class &at, double height)
{
    return Vector_3D_Class(at.x, GetElevation(at.x, 0, at.z) + height, at.z);
}

void Start_Effects()
{
    const Vector_3D_Class me = Global_User_Entity->Get_Transform()->Position();
    if (Entity_Class *enemy = Unit_Near(ENEMY_X, ENEMY_Z)) {
        const Vector_3D_Class at = enemy->Get_Transform()->Position();
        char blastName[] = "MEDIUM EXPLOSION";
        Blast_Id = psCreateParticleEffect(blastName, On_Ground(at + 0.3 * (at - me), 3), 2, nullptr,
                                          Matrix_3D_Class(), 1, psPARTICLE_WHITE);
    }
    if (Entity_Class *wingman = Unit_Near(WING_X, WING_Z)) {
        char dustName[] = "DUST_EXPLOSION";
        Dust_Id = psCreateParticleEffect(dustName, On_Ground(wingman->Get_Transform()->Position(), 0), 3, nullptr,
                                         Matrix_3D_Class(), 1, 0x8060A0C0u);
    }
}

DWORD Effects_Clock()
{
    ++Readings;
    if (Readings == EFFECTS_AT && Play_Effects && Global_User_Entity)
        Start_Effects();
    if (Readings == SHOT_AT)
        Press_Print_Screen();
    // Only the picture's frame is drawn: the effects play on the clock,
    // drawn or not.
    Unseen_Frames::Show(Frame_For_Shot({SHOT_AT}));
    return Fake_Now += 10;
}

class ParticleScene : public Demo_World_Flight {
protected:
    // The pictures differ by the effects alone: the units stand.
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Units_Asleep();
    }
    void Fly_Once(bool effects)
    {
        Fake_Now = 0;
        Readings = 0;
        Play_Effects = effects;
        srand(FLIGHT_SEED);
        Effect_Random_Seed(FLIGHT_SEED);
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES).c_str());
        Timers_Set_Clock(Effects_Clock);
        EXPECT_EQ(Fly("demo.wld"), 1);
    }
    // Pixels whose colour differs by more than `by` (sum of the channels).
    static int Changed(const Screenshot &a, const Screenshot &b, int x0, int x1, int y0, int y1, int by = 24)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb p = a.At(x, y), q = b.At(x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > by;
            }
        return n;
    }
};

TEST_F(ParticleScene, BlastSmokeAndDustAtAUnitsFeetShowAgainstTheSameFlightWithout)
{
    Fly_Once(true);
    EXPECT_GT(Blast_Id, 0);
    EXPECT_GT(Dust_Id, 0);
    EXPECT_FALSE(psMT7_ParticleSystem.IsReady());   // killed with the scene
    Fly_Once(false);

    const Screenshot with(Pref_File("mt7-000.tga")), without(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(with.Complete());
    ASSERT_TRUE(without.Complete());
    Expect_Sky_Terrain_And_Units_Ahead(without);
    // The blast, ahead and to the right of the player.
    EXPECT_GT(Changed(with, without, 330, 640, 60, 330), 4000);
    // The dust, low around the wingman on the left.
    EXPECT_GT(Changed(with, without, 120, 330, 220, 340), 1200);
    // The high sky, far from both, is untouched.
    EXPECT_LE(Changed(with, without, 0, 640, 0, 30), 20);
}

}   // namespace particle_scene_gl_test
