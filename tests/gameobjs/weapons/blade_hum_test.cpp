// The blades' sounds on OpenAL's null device: the hum runs while a blade of
// the player's own unit is in hand and stops when it is put away; an AI
// unit's blade has no hum at all, only the attack servo.
#include <gtest/gtest.h>

#include <string>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/melee.h"
#include "tests/sound/sound_fixture.h"
#include "util/fileio.h"

namespace blade_hum_test {

namespace {

class BladeSounds : public Sound_Test {
protected:
    void SetUp() override
    {
        char *path = nullptr, *file = nullptr;
        Get_Path_And_Filename(path, file);
        savedPath = path ? path : "";   // the sound cache moves it
        Sound_Test::SetUp();
        work.write("sounds.lst", "Sound_Object {\n file: wpnvaxl3.wav\n channel: 2\n EAR_PERF_LOOP\n}\n"
                                 "Sound_Object {\n file: gersrvp1.wav\n channel: 2\n}\n");
        work.write("wpnvaxl3.wav", AsText(MakeWav(Mono())));
        work.write("gersrvp1.wav", AsText(MakeWav(Mono())));
    }
    void TearDown() override
    {
        if (blade)
            blade->Release();
        if (owner)
            owner->Release();
        Sound_Test::TearDown();
        Set_Path(savedPath.c_str());
    }
    // A blade of family W (no definition file) for a unit of the player
    // (user) or of the AI.
    template <class W>
    CBladeWeapon *Make(bool user)
    {
        owner = new Entity_Class(user);
        blade = new W(const_cast<char *>("no-such.wpn"), owner, nullptr);
        return blade;
    }

    std::string savedPath;
    Entity_Class *owner = nullptr;
    CBladeWeapon *blade = nullptr;
};

}  // namespace

TEST_F(BladeSounds, ThePlayersBladeHumsWhileInHand)
{
    EarJukeBox &box = Open();
    struct Case {
        const char *family;
        CBladeWeapon *(BladeSounds::*make)(bool);
    } cases[] = {{"sword", &BladeSounds::Make<CStormBringer>}, {"axe", &BladeSounds::Make<CBattleAxe>}};
    for (const Case &c : cases) {
        CBladeWeapon *w = (this->*c.make)(true);
        ASSERT_NE(w->GetHum(), nullptr) << c.family;
        EXPECT_FALSE(w->IsHumPlaying()) << c.family << ": silent until drawn";
        w->Select();
        Step();
        EXPECT_TRUE(w->IsHumPlaying()) << c.family;
        EXPECT_TRUE(w->GetHum()->IsItPlaying()) << c.family;
        EXPECT_EQ(box.PlayingCount(), 1u) << c.family;
        EXPECT_EQ(w->GetHum()->GetRefObj(), owner) << c.family << ": it sounds where the unit stands";
        // Drawn a second time, the one hum goes on.
        w->Select();
        Step();
        EXPECT_EQ(box.PlayingCount(), 1u) << c.family;
        w->UnSelect();
        Step();
        EXPECT_FALSE(w->IsHumPlaying()) << c.family;
        EXPECT_FALSE(w->GetHum()->IsItPlaying()) << c.family;
        EXPECT_EQ(box.PlayingCount(), 0u) << c.family;
        // Put away while humming, a blade's end stops it too.
        w->Select();
        Step();
        blade->Release();
        blade = nullptr;
        Step();
        EXPECT_EQ(box.PlayingCount(), 0u) << c.family;
        owner->Release();
        owner = nullptr;
    }
}

TEST_F(BladeSounds, AnAIUnitsBladeHasNoHum)
{
    EarJukeBox &box = Open();
    CBladeWeapon *w = Make<CStormBringer>(false);
    EXPECT_EQ(w->GetHum(), nullptr);
    w->Select();
    Step();
    EXPECT_FALSE(w->IsHumPlaying());
    EXPECT_EQ(box.PlayingCount(), 0u);
}

}  // namespace blade_hum_test
