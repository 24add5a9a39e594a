// The simulation's readers of the player's bindings file and of the sound
// samples: the bindings.def the build puts in the data tree and the WAVs
// our sound tool made are the seeds.
#include <SDL.h>

#include <string>
#include <vector>

#include "cockpit/input_system.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "util/riff_wav.h"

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

}  // namespace

MT7_FUZZ_TARGET(bindings_file, Bindings_Seeds, Read_Bindings);
MT7_FUZZ_TARGET(riff_wav, Wav_Seeds, Read_Wav);
