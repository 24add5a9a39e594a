// The sounds our tools made for the data tree, read by the game's own
// readers: every sound the demo world reserves by name is in the list, and
// its sample fills a buffer; so do the weapon families' sounds and every
// squadmate's clip.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "aisystem/squad/squad_voices.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/syscache.h"

#include "tests/support/test_folders.h"

namespace {

// The sounds the world, its buildings, units and wrecks reserve by name.
const char *const DEMO_SOUNDS[] = {"mistacu1.wav", "mistacd1.wav", "misweld1.wav", "misrlod1.wav",
                                   "laserhit.wav", "gerhand1.wav", "wpnmele1.wav", "envfirea.wav"};

// A juke box over the data tree's sound list, in the data tree.
class Sound_Data : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
        ASSERT_EQ(FirstCache(nullptr, "simcache.ini"), 0);
        cache.reset(new Cache_Class<C3DNoise, 128>);
        cache->SetCachePath("sounds/");
        box.reset(new EarJukeBox("JukeBox", "sounds.lst", cache.get(), 16, 24, 80, 10000, 0, 0, 3, true));
        ASSERT_TRUE(gSoundEnabled);
    }

    void TearDown() override
    {
        box.reset();
        cache.reset();
        LastCache();
        FreeCacheGlobals();
        if (oldCwd[0] && chdir(oldCwd) != 0)
            ADD_FAILURE() << "cannot go back";
    }

    // The named sound is in the list and its sample fills a buffer; the
    // reserved copy (released here) answers the channel.
    int Expect_Playable(const std::string &name)
    {
        std::string key = "sounds/" + name.substr(0, 8);
        for (char &c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(cache->Find_Item(key.c_str()), nullptr) << name << " is not in sounds.lst";
        C3DNoise *sound = box->ReserveSound(name.c_str(), false);
        if (!sound) {
            ADD_FAILURE() << name << " cannot be reserved";
            return -1;
        }
        EXPECT_GE(sound->GetALObject().buffer, 0) << name << " has no playable sample";
        const int channel = sound->GetALObject().channel;
        sound->Release();
        return channel;
    }

    char oldCwd[4096] = {};
    std::unique_ptr<Cache_Class<C3DNoise, 128>> cache;
    std::unique_ptr<EarJukeBox> box;
};

TEST_F(Sound_Data, TheDemoReservesNoSoundTheListLacks)
{
    for (const char *name : DEMO_SOUNDS)
        Expect_Playable(name);
    C3DNoise *track = box->ReserveSound("cdtrk02", false);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetALObject().track, 2);
    track->Release();
}

// The weapon families' own sounds: a blade's hum, the servo of a melee
// attack and the missiles' blast.
TEST_F(Sound_Data, TheWeaponFamiliesSoundsAreListedAndPlayable)
{
    for (const char *name : {"wpnvaxl3.wav", "gersrvp1.wav", "expdyna2.wav"})
        EXPECT_GE(Expect_Playable(name), 0) << name;
}

// The weapons' firing sounds, which weapons.cat names.
TEST_F(Sound_Data, TheWeaponsFiringSoundsAreListedAndPlayable)
{
    for (const char *name : {"wpnmgun1.wav", "wpncann1.wav", "wpnrail1.wav", "wpnlasr1.wav", "wpnpart1.wav",
                             "wpnmort1.wav", "wpnrock1.wav", "wpngren1.wav"})
        EXPECT_EQ(Expect_Playable(name), 2) << name << " plays where the weapon is";
}

// The squadmates' voices are made when espeak-ng and sox are installed.
TEST_F(Sound_Data, EverySquadmatesClipIsListedAndPlayable)
{
#ifndef MT7_VOICES
    GTEST_SKIP() << "the voices are made only with espeak-ng and sox";
#else
    size_t clips = 0;
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot) {
        const SquadMate_Voice *v = SquadMate_Voice_Table(slot);
        for (const auto &clip : SquadMate_Voice_Clips(*v)) {
            const std::string name = std::string(v->prefix) + clip.first + ".WAV";
            EXPECT_EQ(Expect_Playable(name), JUKEBOX_POSITIONAL_CHANNEL) << name;
            ++clips;
        }
    }
    EXPECT_EQ(clips, 546u);
#endif
}

}  // namespace
