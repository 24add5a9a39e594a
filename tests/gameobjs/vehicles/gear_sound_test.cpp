// The piloted gear's sounds on OpenAL's null device: which hit sound each
// rung of the ladder plays, the servos, and the user-only sounds an AI gear
// does not have.
#include <gtest/gtest.h>

#include <memory>

#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "terrain/water.h"
#include "tests/sound/sound_fixture.h"
#include "util/fileio.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace gear_sound_test {

namespace {

const char *const GEAR_SOUNDS[] = {"hitlgt01", "hitmed01", "hithvy01", "hitrico1", "wpnswch1", "mispick1",
                                   "gerfall1", "gerdrwn1", "gerjets1", "gersrvk1", "gersrvj1", "gersrvg1"};

class Sound_Gear : public CGear {
public:
    explicit Sound_Gear(bool user) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        // Armour 100 puts the rungs of the ladder at 20, 200, 300 and 600, a fifth, two, three and
        // six times the armour; the amounts in the hit test count on it.
        armor = 100;
        Gear_Setup();
    }
    // The base constructor takes a writable char pointer, so the name is a static array, which
    // outlives every gear, and not a string literal.
    static char *Name()
    {
        static char name[] = "loud";
        return name;
    }
    C3DNoise *Light() { return lightHitSound; }
    C3DNoise *Heavy() { return heavyHitSound; }
    C3DNoise *Critical() { return criticalHitSound; }
    C3DNoise *Ricochet() { return ricochetSound; }
    C3DNoise *Switch() { return weaponSwitchSound; }
    C3DNoise *Drowning() { return drowningSound; }
    C3DNoise *Grenade_Servo() { return grenadeServoSound; }
};

// Gears are reference counted: the smart pointer gives its reference back through Release and does
// not delete the object itself.
struct Gear_Release {
    void operator()(Sound_Gear *g) const { g->Release(); }
};

// With a draw of 0 a heavy or critical hit picks mask bit 1, which the mask 0 passed by the test
// leaves out, so no further effect joins the hit.
int32_t Zero_Draw() { return 0; }

class GearSounds : public Sound_Test {
protected:
    void SetUp() override
    {
        // The sound cache moves this thread's file path: it comes back after.
        char *path = nullptr, *file = nullptr;
        Get_Path_And_Filename(path, file);
        // Copied into a string before the base set-up runs, since that changes the path; a null
        // path is kept as an empty one.
        savedPath = path ? path : "";
        Sound_Test::SetUp();
        init_rsqrt_table();
        Water_Initialize();
        std::string list;
        // Each name gets both a list entry and a wave file of its own, all with the same samples,
        // so the tests tell sounds apart by object and not by content.
        for (const char *name : GEAR_SOUNDS) {
            list += std::string("Sound_Object {\n file: ") + name + ".wav\n channel: 2\n}\n";
            work.write(std::string(name) + ".wav", AsText(MakeWav(Mono())));
        }
        work.write("sounds.lst", list);
        Gear_Draw = Zero_Draw;
    }
    void TearDown() override
    {
        Gear_Draw = Sim_Random;
        Sound_Test::TearDown();
        // Last, so that nothing in the base tear-down can move the path again.
        Set_Path(savedPath.c_str());
    }
    std::string savedPath;
};

}  // namespace

TEST_F(GearSounds, EachRungPlaysItsOwnHitSound)
{
    EarJukeBox &box = Open();
    struct {
        uint32_t amount;
        // A pointer to the accessor, because each row makes its own gear and the sound object
        // exists only then.
        C3DNoise *(Sound_Gear::*sound)();
    } rungs[] = {{19, &Sound_Gear::Ricochet},
                 {20, &Sound_Gear::Light},
                 {200, &Sound_Gear::Heavy},
                 {300, &Sound_Gear::Critical}};
    for (auto r : rungs) {
        // A fresh gear for each amount: wear from one hit would shift the rungs for the next.
        std::unique_ptr<Sound_Gear, Gear_Release> gear(new Sound_Gear(true));
        C3DNoise *expected = ((*gear).*r.sound)();
        ASSERT_NE(expected, nullptr) << r.amount;
        DAMAGE_TYPE w = Damage_Of_Amount(r.amount);
        gear->CheckTable(w, 0);
        Step();
        EXPECT_EQ(box.PlayingCount(), 1u) << r.amount;
        EXPECT_TRUE(expected->IsItPlaying()) << r.amount;
        // Silences this rung's sound, so the next row's count of 1 can only come from its own hit.
        box.ClearChannels();
        Step();
    }
}

TEST_F(GearSounds, TheGrenadeServoPlaysAndAnAIGearHasNoUserSounds)
{
    EarJukeBox &box = Open();
    std::unique_ptr<Sound_Gear, Gear_Release> ai(new Sound_Gear(false));
    EXPECT_EQ(ai->Switch(), nullptr);
    EXPECT_EQ(ai->Drowning(), nullptr);
    ASSERT_NE(ai->Grenade_Servo(), nullptr);
    ai->Play_Servo(CGear::SERVO_GRENADE);
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);
    EXPECT_TRUE(ai->Grenade_Servo()->IsItPlaying());
    EXPECT_EQ(ai->Grenade_Servo()->GetRefObj(), ai.get());   // it sounds where the gear stands

    // The same two sounds on a user's gear show that the nulls above come from the user flag, not
    // from a sound that failed to load.
    std::unique_ptr<Sound_Gear, Gear_Release> user(new Sound_Gear(true));
    EXPECT_NE(user->Switch(), nullptr);
    EXPECT_NE(user->Drowning(), nullptr);
}

}  // namespace gear_sound_test
