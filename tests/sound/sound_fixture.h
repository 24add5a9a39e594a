// A juke box on OpenAL Soft's null device in a working directory of its
// own: an item cache that finds "wav" items there, a sound cache under
// "sounds/", the test's sound list and WAV files, and a fake CD drive.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "math3d/math3d.h"
#include "sound/c3dnoise.h"
#include "sound/cdaudio.h"
#include "sound/jukebox.h"
#include "tests/common/wav_maker.h"
#include "tests/support/temp_dir.h"
#include "util/fileio.h"
#include "util/syscache.h"
#include "util/vesk_config.h"

// A drive with a disc that records what it was asked.
struct Fake_Cd {
    static inline Fake_Cd *Now = nullptr;
    int drives = 1;
    int status = 1;   // above 0: a disc
    int opens = 0, plays = 0, stops = 0, closes = 0, lastTrack = -1;
    std::string device = "/dev/fakecd";
    SDL_CD handle{};

    static Cd_Drive_Calls Calls()
    {
        Cd_Drive_Calls c;
        c.Init = [] { return 0; };
        c.NumDrives = [] { return Now->drives; };
        c.Name = [](int) -> const char * { return Now->device.c_str(); };
        c.Open = [](int) -> SDL_CD * {
            ++Now->opens;
            return &Now->handle;
        };
        c.Status = [](SDL_CD *) { return Now->status; };
        c.PlayTracks = [](SDL_CD *, int track, int, int, int) {
            ++Now->plays;
            Now->lastTrack = track;
            return 0;
        };
        c.Stop = [](SDL_CD *) {
            ++Now->stops;
            return 0;
        };
        c.Pause = [](SDL_CD *) { return 0; };
        c.Close = [](SDL_CD *) { ++Now->closes; };
        return c;
    }
};

class Sound_Test : public ::testing::Test {
protected:
    // Channel 3 effect, 2 positional, 1 voice (no channel), 4 user, 5 track.
    static constexpr const char *LIST =
        "Sound_Object {\n file: boom1.wav\n channel: 3\n maximum_Volume: 8000\n minimum_Volume: 1000\n}\n"
        "Sound_Object {\n file: motor1.wav\n channel: 2\n EAR_PERF_LOOP\n}\n"
        "Sound_Object {\n file: voice1.wav\n}\n"
        "Sound_Object {\n file: click1.wav\n channel: 4\n}\n"
        "Sound_Object {\n file: cdtrk07\n channel: 5\n Audio_Track\n}\n"
        "Sound_Object {\n file: nowave1.wav\n channel: 3\n}\n"
        "Sound_Object {\n file: badwave1.wav\n channel: 3\n}\n";

    void SetUp() override
    {
        if (getcwd(oldCwd, sizeof oldCwd) == nullptr || chdir(work.path().c_str()) != 0)
            FAIL() << "cannot enter the working directory";
        work.write("simcache.ini", "WAV 32 8388608\n");
        ASSERT_EQ(FirstCache(nullptr, "simcache.ini"), 0);
        for (const char *name : {"boom1", "motor1", "voice1", "click1"})
            work.write(std::string(name) + ".wav", AsText(MakeWav(Mono())));
        WavSpec bad = Mono();
        bad.dataLengthDelta = 1000;   // the data chunk runs past the file
        work.write("badwave1.wav", AsText(MakeWav(bad)));
        work.write("sounds.lst", LIST);
        cache.SetCachePath("sounds/");
        Fake_Cd::Now = &cd;
        cdCalls = Fake_Cd::Calls();
        Cd_Set_Calls(&cdCalls);
    }

    void TearDown() override
    {
        Close();
        Cd_Set_Calls(nullptr);
        LastCache();
        FreeCacheGlobals();
        vesk_insertconfig("nocdrom", "0");
        if (chdir(oldCwd) != 0)
            ADD_FAILURE() << "cannot go back";
    }

    static WavSpec Mono()
    {
        WavSpec w;
        w.channels = 1;
        w.frames = 22050 * 2;   // two seconds: playing for the whole test
        return w;
    }

    EarJukeBox &Open(int master = 10000, int cdVolume = 10000, bool enabled = true)
    {
        Close();
        box.reset(new EarJukeBox("JukeBox", "sounds.lst", &cache, 16, 24, 80, master, 0, cdVolume, 3, enabled));
        JukeBox = box.get();
        return *box;
    }

    void Close()
    {
        if (box)
            box->TurnOff();
        box.reset();
        JukeBox = nullptr;
    }

    // Reserves and plays the named sound once; the reserved copy stays ours.
    C3DNoise *Play(const char *name)
    {
        C3DNoise *s = box->ReserveSound(name, false);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            box->PlaySound(s);
            held.push_back(std::unique_ptr<C3DNoise, void (*)(C3DNoise *)>(s, [](C3DNoise *n) { n->Release(); }));
        }
        return s;
    }

    void Step() { box->Simulate(camera); }

    char oldCwd[4096] = {};
    Temp_Dir work;
    Cache_Class<C3DNoise, 128> cache;
    Fake_Cd cd;
    Cd_Drive_Calls cdCalls{};
    Matrix_3D_Class camera;
    std::unique_ptr<EarJukeBox> box;
    std::vector<std::unique_ptr<C3DNoise, void (*)(C3DNoise *)>> held;
};
