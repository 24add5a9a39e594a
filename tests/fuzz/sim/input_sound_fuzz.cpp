// The simulation's readers of the player's bindings file, of the sound
// list and of the sound samples: the bindings.def, sounds.lst and WAVs our
// tools put in the data tree are the seeds.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cockpit/input_system.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/test_folders.h"
#include "util/riff_wav.h"
#include "util/vesk_config.h"

namespace {

std::vector<Fuzz_Bytes> Bindings_Seeds()
{
    return {Sim_Data_File("bindings.def")};
}

// The game controls are made once for the run (as at start-up) and each
// damaged file is applied over them.
void Read_Bindings(const Fuzz_Bytes &input)
{
    static bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && createGameControls();
    if (!started)
        return;
    gInputSystem->loadBindingsText(reinterpret_cast<const char *>(input.data()), input.size());
    gInputSystem->update();
}

std::vector<Fuzz_Bytes> Wav_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const std::string &path : Fuzz_List_Files(MT7_BUILD_DATA_DIR, ".wav")) {
        seeds.push_back(Fuzz_Read_File(path));
        if (seeds.size() == 4)
            break;
    }
    return seeds;
}

void Read_Wav(const Fuzz_Bytes &input)
{
    Riff_Wav_Info info;
    Riff_Wav_Read(input.data(), input.size(), &info);
}

const char SOUND_PATH[] = "sounds/";

std::vector<Fuzz_Bytes> Sound_List_Seeds()
{
    return {Sim_Data_File("sounds.lst")};
}

typedef Cache_Class<C3DNoise, 128> Sound_Cache;

// The run's juke box on OpenAL's null device (opening a device for each
// case would spend most of the run there), over the run's sound cache.
Sound_Cache &Run_Sound_Cache()
{
    static Sound_Cache *cache = new Sound_Cache;
    return *cache;
}

EarJukeBox *Run_Box = nullptr;

// At exit the device is closed, as a mission's end closes it.
void Close_Run_Juke_Box()
{
    delete Run_Box;
    Run_Box = nullptr;
}

EarJukeBox &Run_Juke_Box()
{
    if (!Run_Box) {
        Sim_Workspace();   // a folder without a sounds.lst of its own
        // No drive is asked for its disc.
        vesk_insertconfig("nocdrom", "1");
        Run_Sound_Cache().SetCachePath(SOUND_PATH);
        Run_Box = new EarJukeBox("JukeBox", "sounds.lst", &Run_Sound_Cache(), 16, 24, 80, JUKEBOX_FULL_VOLUME, 0,
                                 JUKEBOX_FULL_VOLUME, JUKEBOX_TOP_LEVEL, true);
        std::atexit(Close_Run_Juke_Box);
    }
    return *Run_Box;
}

// Each damaged list is read into an empty sound cache, as at a mission's
// start, and every template it made is reserved once, so that the names,
// channels and track numbers read from the list are used as the game uses
// them. Samples stay unloaded: the reader under test ends at the templates.
void Read_Sound_List(const Fuzz_Bytes &input)
{
    EarJukeBox &box = Run_Juke_Box();
    box.SetPreload(false);
    // The juke box keeps its cache's address: the cache is emptied in place.
    Sound_Cache &cache = Run_Sound_Cache();
    cache.~Sound_Cache();
    new (&cache) Sound_Cache;
    cache.SetCachePath(SOUND_PATH);
    box.LoadSoundList(reinterpret_cast<const char *>(input.data()), input.size());
    std::vector<std::string> names;
    for (C3DNoise *t = cache.Begin(); t; t = cache.Next())
        names.push_back(t->Name ? t->Name : "");
    // Each template's key (its name after the cache path) finds it again.
    const size_t pathLength = std::strlen(SOUND_PATH);
    for (const std::string &name : names) {
        C3DNoise *copy = name.size() > pathLength ? box.ReserveSound(name.c_str() + pathLength, true) : nullptr;
        if (copy)
            copy->Release();
    }
}

}  // namespace

MT7_FUZZ_TARGET(sound_list, Sound_List_Seeds, Read_Sound_List);
MT7_FUZZ_TARGET(bindings_file, Bindings_Seeds, Read_Bindings);
MT7_FUZZ_TARGET(riff_wav, Wav_Seeds, Read_Wav);
