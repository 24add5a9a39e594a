// The sounds our tool made for the data tree, read by the game's own
// readers: every sound the demo world reserves by name is in the list, and
// its sample fills a buffer.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/syscache.h"

namespace {

// The sounds the world, its buildings, units and wrecks reserve by name.
const char *const DEMO_SOUNDS[] = {"mistacu1.wav", "mistacd1.wav", "misweld1.wav", "misrlod1.wav",
                                   "laserhit.wav", "gerhand1.wav", "wpnmele1.wav", "envfirea.wav"};

TEST(Sound_Data, TheDemoReservesNoSoundTheListLacks)
{
    char oldCwd[4096] = {};
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
    ASSERT_EQ(FirstCache(nullptr, "simcache.ini"), 0);
    {
        Cache_Class<C3DNoise, 128> cache;
        cache.SetCachePath("sounds/");
        EarJukeBox box("JukeBox", "sounds.lst", &cache, 16, 24, 80, 10000, 0, 0, 3, true);
        ASSERT_TRUE(gSoundEnabled);
        for (const char *name : DEMO_SOUNDS) {
            std::string key = std::string("sounds/") + std::string(name, 8);
            EXPECT_NE(cache.Find_Item(key.c_str()), nullptr) << name << " is not in sounds.lst";
            C3DNoise *sound = box.ReserveSound(name, false);
            ASSERT_NE(sound, nullptr);
            EXPECT_GE(sound->GetALObject().buffer, 0) << name << " has no playable sample";
            sound->Release();
        }
        C3DNoise *track = box.ReserveSound("cdtrk02", false);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->GetALObject().track, 2);
        track->Release();
    }
    LastCache();
    FreeCacheGlobals();
    ASSERT_EQ(chdir(oldCwd), 0);
}

}  // namespace
