// One juke box step against the frame: 80 positional sounds started and 256
// playing, on OpenAL Soft's null device (goal: 0.5 ms or less).
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "math3d/math3d.h"
#include "util/syscache.h"

namespace {

// Times a juke box tick by building a throwaway sound setup on disk and running the real cache and
// EarJukeBox over it. BM_JukeboxStep writes the configuration, a silent looping WAV and the sound
// list to a temporary directory. It then fills the playing list to exactly BENCH_PLAYING and times
// the starts plus one Simulate. Stopping the surplus happens outside the clock.
const int BENCH_PLAYING = 256;
const int BENCH_NEW = 80;

// fclose comes first in the last test, so the file is closed even after a short write, and a
// failed flush also counts as failure.
bool Bench_Write(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// A silent 16-bit mono WAV file of the given frames at 22050 Hz.
std::string Bench_Silence(uint32_t frames)
{
    std::string out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 2 bytes a frame.
    put(36 + frames * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(frames * 2, 4);
    return out + std::string(frames * 2, '\0');
}

void BM_JukeboxStep(benchmark::State &state)
{
    char dir[] = "/tmp/mt7jukeboxXXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        state.SkipWithError("no working directory");
        return;
    }
    // The null device's default of 256 sources is too few for the load.
    Bench_Write("alsoft.conf", "sources = 1024\n");
    setenv("ALSOFT_CONF", (std::string(dir) + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    Bench_Write("simcache.ini", "WAV 32 8388608\n");
    Bench_Write("hum00001.wav", Bench_Silence(22050 * 30));
    Bench_Write("sounds.lst", "Sound_Object {\n file: hum00001.wav\n channel: 2\n EAR_PERF_LOOP\n}\n");
    FirstCache(nullptr, "simcache.ini");
    {
        // This scope destroys the box, then the cache it points to, before LastCache and
        // FreeCacheGlobals run.
        Cache_Class<C3DNoise, 128> cache;
        cache.SetCachePath("sounds/");
        EarJukeBox box("JukeBox", "sounds.lst", &cache, 16, 24, BENCH_NEW, 10000, 0, 0, 3, true);
        C3DNoise *hum = box.ReserveSound("hum00001.wav", false);
        Matrix_3D_Class camera(0.3, 0, 0, Vector_3D_Class(1, 2, 3));
        // 256 / 80 + 1 gives 4 rounds, so 320 starts, enough to pass 256 before the surplus is
        // trimmed.
        for (int i = 0; i < BENCH_PLAYING / BENCH_NEW + 1; ++i) {
            for (int k = 0; k < BENCH_NEW; ++k)
                box.PlaySound(hum);
            box.Simulate(camera);
        }
        while (box.PlayingCount() > size_t(BENCH_PLAYING)) {
            alSourceStop(ALuint(box.PlayingList().back()->GetALObject().source));
            box.Simulate(camera);
        }
        if (box.PlayingCount() != size_t(BENCH_PLAYING))
            state.SkipWithError("the playing list did not fill");
        for (auto _ : state) {
            for (int k = 0; k < BENCH_NEW; ++k)
                box.PlaySound(hum);
            box.Simulate(camera);
            // Trimming back to 256 is untimed, so that the next pass starts from the same load.
            state.PauseTiming();
            const std::vector<C3DNoise *> &playing = box.PlayingList();
            for (size_t i = BENCH_PLAYING; i < playing.size(); ++i)
                alSourceStop(ALuint(playing[i]->GetALObject().source));
            box.Simulate(camera);
            state.ResumeTiming();
        }
        hum->Release();
        box.TurnOff();
    }
    LastCache();
    FreeCacheGlobals();
    for (const char *file : {"alsoft.conf", "simcache.ini", "hum00001.wav", "sounds.lst"})
        unlink(file);
    if (chdir("/") == 0)
        rmdir(dir);
}
BENCHMARK(BM_JukeboxStep)->Unit(benchmark::kMillisecond);

}  // namespace
