// The radar's switch sounds on OpenAL's null device: the player's radar
// plays its on and off sounds as it is switched, and the sensor control
// plays the active radar's as "Active Radar Config" flips it. Other units'
// panels reserve no sounds.
#include <string>

#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "tests/sound/sound_fixture.h"

namespace {

// Checks which radar switch sounds play, using short generated WAV files in place of the game's.
// SetUp writes the files and the sound list, then opens the sound system. Each test switches a
// radar, calls Step and looks for the sound by name in JukeBox's playing list, with Silence
// between switches so that an earlier sound can't answer for a later one.
class RadarSoundTest : public Sound_Test {
protected:
    void SetUp() override
    {
        Sound_Test::SetUp();
        std::string list;
        for (const char *name : {"mishuda1", "mishudd1", "misrada1", "misradd1"}) {
            work.write(std::string(name) + ".wav", AsText(MakeWav(Mono())));
            list += std::string("Sound_Object {\n file: ") + name + ".wav\n channel: 4\n}\n";
        }
        work.write("sounds.lst", list);
        Open();
    }
    void TearDown() override
    {
        // The first test points this global at a binding on its own stack, which is gone by the
        // time TearDown runs.
        gamectrlActiveRadarSystem = nullptr;
        Sound_Test::TearDown();
    }
    bool Playing(const char *name)
    {
        // Matches part of the name, so a folder or extension around it doesn't matter; a listed
        // sound that has stopped doesn't count.
        for (C3DNoise *s : JukeBox->PlayingList())
            if (s->Name && std::string(s->Name).find(name) != std::string::npos && s->IsItPlaying())
                return true;
        return false;
    }
    void Silence()
    {
        JukeBox->ClearChannels();
        Step();
    }
};

TEST_F(RadarSoundTest, ThePlayersRadarAndActiveRadarPlayTheirSwitchSounds)
{
    Entity_Class *player = new Entity_Class(true);
    CSensorControl *control = new CSensorControl(player, 0, nullptr, nullptr);
    CRadar *radar = control->GetRadar();
    ASSERT_NE(radar->GetOnSound(), nullptr);
    radar->DeActivate();
    Step();
    EXPECT_TRUE(Playing("mishudd1"));
    Silence();
    radar->Activate();
    Step();
    EXPECT_TRUE(Playing("mishuda1"));
    EXPECT_FALSE(Playing("mishudd1"));
    Silence();

    CInputBinding press("Active Radar Config");
    // Stays at 1 through both UpdateControl calls, and each call flips the active radar: on at the
    // first, off at the second.
    press.setValue(1);
    gamectrlActiveRadarSystem = &press;
    control->UpdateControl();
    Step();
    EXPECT_TRUE(Active_Radar_On(player));
    EXPECT_TRUE(Playing("misrada1"));
    Silence();
    control->UpdateControl();
    Step();
    EXPECT_FALSE(Active_Radar_On(player));
    EXPECT_TRUE(Playing("misradd1"));
    EXPECT_FALSE(Playing("misrada1"));
    control->Release();
    player->Release();
}

TEST_F(RadarSoundTest, AComputerUnitsPanelIsSilent)
{
    Entity_Class *unit = new Entity_Class(false);
    CSensorControl *control = new CSensorControl(unit, 0, nullptr, nullptr);
    EXPECT_EQ(control->GetRadar()->GetOnSound(), nullptr);
    // Switching must work with no sounds reserved.
    control->GetRadar()->DeActivate();
    Step();
    EXPECT_TRUE(JukeBox->PlayingList().empty());
    control->Release();
    unit->Release();
}

}   // namespace
