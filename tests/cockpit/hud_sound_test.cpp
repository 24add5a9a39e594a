// The fighting HUD's sounds on OpenAL's null device: "Weapon Cycle" plays
// the cycle sound for the player, and a missile lock plays its acquiring
// tone, then the lock tone, and both stop when the active radar goes off.
// The command menus: "Command Group" plays the HUD menus' sound (also with
// nobody to command), and a tactical map button clicks.
#include <SDL.h>

#include <string>

#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "tests/sound/sound_fixture.h"

namespace hud_sound_test {

namespace {

// Each sound name gets a file holding the same mono wave, so the tests tell sounds apart by name
// alone. A further sound needs its name in the SetUp() loop, which writes both its wave and its
// entry in the list.
class HudSoundTest : public Sound_Test {
protected:
    void SetUp() override
    {
        // The base goes first, since `work`, used in the loop below, comes from it. The waves and
        // sounds.lst are then all written before Open() runs.
        Sound_Test::SetUp();
        std::string list;
        for (const char *name : {"wpncycl1", "alrwarn1", "gerlock1", "gerlock2", "mistarg1", "mistarg2", "alrelck1",
                                 "geralrm1", "miscoma1", "mistact1"}) {
            work.write(std::string(name) + ".wav", AsText(MakeWav(Mono())));
            list += std::string("Sound_Object {\n file: ") + name + ".wav\n channel: 4\n}\n";
        }
        work.write("sounds.lst", list);
        Open();
    }
    void TearDown() override
    {
        // The cycle test points this global at a binding on its own stack. That binding is gone
        // once the test body returns, so the pointer is cleared before the base is torn down.
        gamectrlWeaponCycle = nullptr;
        Sound_Test::TearDown();
    }
    // Matches on a part of the name, so a path or an extension around it does no harm. Being in
    // the playing list is not enough: the sound must also have a name and report that it is
    // playing.
    bool Playing(const char *name)
    {
        for (C3DNoise *s : JukeBox->PlayingList())
            if (s->Name && std::string(s->Name).find(name) != std::string::npos && s->IsItPlaying())
                return true;
        return false;
    }
};

TEST_F(HudSoundTest, WeaponCyclePlaysTheCycleSoundForThePlayer)
{
    Entity_Class *player = new Entity_Class(true);
    CFireControl *control = new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(control->GetCycleSound(), nullptr);
    ASSERT_NE(control->GetWarningSound(), nullptr);
    CInputBinding cycle("Weapon Cycle");
    gamectrlWeaponCycle = &cycle;
    // First pass with the binding at rest: silence here shows that the sound heard later comes
    // from the value 1 and not from building the fire control.
    control->UpdateControl();
    Step();
    EXPECT_FALSE(Playing("wpncycl1"));
    cycle.setValue(1);
    control->UpdateControl();
    Step();
    EXPECT_TRUE(Playing("wpncycl1"));
    // The control was built on the player, so it is released first.
    control->Release();
    player->Release();
}

TEST_F(HudSoundTest, TheMissileWarningSoundsWhileTheFlagIsUp)
{
    Entity_Class *player = new Entity_Class(true);
    CFireControl *control = new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr);
    Matrix_3D_Class frame;
    player->Game_Flags |= UNIT_FLAG_MISSILE_WARNING;
    control->PostSimulate(frame, 0.1);
    Step();
    EXPECT_TRUE(control->IsWarningPlaying());
    EXPECT_TRUE(Playing("alrwarn1"));
    // Only the warning bit is cleared. The tone is not cut by the flag itself: it takes the next
    // PostSimulate() to see the change, just as it took one to start it.
    player->Game_Flags &= ~UNIT_FLAG_MISSILE_WARNING;
    control->PostSimulate(frame, 0.1);
    Step();
    EXPECT_FALSE(control->IsWarningPlaying());
    control->Release();
    player->Release();
}

TEST_F(HudSoundTest, ALockPlaysItsTonesAndRadarOffStopsThem)
{
    Entity_Class *player = new Entity_Class(true);
    player->SetSide(1);
    Set_Active_Radar(player, true);
    Entity_Class *enemy = new Entity_Class(false);
    enemy->SetSide(2);
    enemy->SetWorldSphere(0, 0, -50, 1);
    // Both reticles get the address of this one variable, so it has to outlive them.
    FIRECONTROL bits = FIRECONTROL_LOCKING;
    CTargetingReticle *targeting = new CTargetingReticle(nullptr, nullptr, player, nullptr, nullptr, &bits, 640, 480);
    targeting->SetTargetEntity(enemy);
    CLockingReticle *lock = new CLockingReticle(nullptr, nullptr, player, &bits, 640, 480);
    lock->AttachTargeting(targeting);
    Matrix_3D_Class aim;
    // The enemy's sphere is centred at (0, 0, -50), straight ahead for the untouched aim matrix.
    // One step of 0.05 is therefore enough to lock, and only gerlock2 is heard, not the acquiring
    // tone gerlock1.
    lock->Simulate(aim, 0.05);
    Step();
    ASSERT_TRUE(lock->IsLocked()) << "straight ahead: aligned at once";
    EXPECT_TRUE(Playing("gerlock2"));
    EXPECT_FALSE(Playing("gerlock1"));
    Set_Active_Radar(player, false);
    // The lock looks at the radar while it simulates, so one more step follows the switch before
    // the state and both tones are checked.
    lock->Simulate(aim, 0.05);
    Step();
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_FALSE(lock->IsLockPlaying());
    EXPECT_FALSE(lock->IsAcquirePlaying());
    lock->Release();
    targeting->Release();
    enemy->Release();
    player->Release();
}

// The menus read the number keys of the game's controls.
class MenuSoundTest : public HudSoundTest {
protected:
    void SetUp() override
    {
        HudSoundTest::SetUp();
        // Video has to be up before the controls are made. If it fails, the assertion leaves
        // SetUp() and the test body is skipped, but TearDown() still runs.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        createGameControls();
    }
    void TearDown() override
    {
        destroyGameControls();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        HudSoundTest::TearDown();
    }
};

TEST_F(MenuSoundTest, CommandGroupPlaysTheMenuSoundEvenWithNobodyToCommand)
{
    CHudTactical *hud = new CHudTactical(nullptr);
    hud->UpdateControl();
    Step();
    EXPECT_FALSE(Playing("miscoma1"));
    // The value is set straight on the binding and nothing samples the input system afterwards, so
    // it is still 1 when UpdateControl() reads it.
    gamectrlCommandingGroup->setValue(1);
    hud->UpdateControl();
    Step();
    EXPECT_FALSE(hud->IsOpen()) << "no squad";
    EXPECT_TRUE(Playing("miscoma1"));
    EXPECT_FALSE(Playing("mistact1"));
    delete hud;
}

TEST_F(MenuSoundTest, AMapButtonClicks)
{
    CHudTactical *hud = new CHudTactical(nullptr);
    hud->Click();
    Step();
    EXPECT_TRUE(Playing("mistact1"));
    delete hud;
}

}   // namespace

}   // namespace hud_sound_test
