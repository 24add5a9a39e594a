// sndmake CATALOGUE_DIR OUT_DIR: writes the simulation's sound list
// (OUT_DIR/sounds.lst) and each sound's 16-bit mono WAV file
// (OUT_DIR/NAME.wav, where the item cache finds "wav" items) from the
// sound catalogue (CATALOGUE_DIR/sounds.cat). Every WAV file is read back
// with the game's RIFF reader before it is written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/lib/catalogue.h"
#include "tools/lib/wav_writer.h"
#include "util/riff_wav.h"

namespace {

// Parses the whole catalogue into recipes before writing anything, so a bad statement stops the
// run with no output touched. Snd_Read checks names and hands the fields of a block to Snd_Field,
// which fills a Snd_Sound. For each recipe main then adds a list entry and, unless it is a track,
// samples a Snd_Wave into a WAV file. Errors travel up as a false return with text in a shared
// string. The list goes out last, once the WAV files are written.
const int SND_RATE = 22050;
const double SND_PI = 3.14159265358979323846;
const size_t SND_KEY_SIZE = 8;
const uint32_t SND_NOISE_SEED = 0x5EED1234u;

// A tone has equal from and to, which makes it a sweep with no glide; noise leaves both at 0 and
// uses the amplitude alone.
struct Snd_Part {
    std::string kind;   // tone, sweep, noise
    double from = 0, to = 0, amplitude = 0;
};

// The -1 defaults mean "not given": Snd_List_Entry leaves out a volume or priority below zero.
struct Snd_Sound {
    std::string name;
    bool track = false, loop = false;
    int channel = 1, minimum = -1, maximum = -1, priority = -1;
    double seconds = 0.5, attack = 0, release = 0;
    std::vector<Snd_Part> parts;
};

// Reads word i of a statement, where word 0 is the field's name. A missing word leaves *out as it
// was, but a rejected one may already have overwritten it.
bool Snd_Number(const Cat_Statement &s, size_t i, double *out, std::string *error)
{
    if (i >= s.words.size()) {
        *error = s.where() + "a number is missing";
        return false;
    }
    char *end = nullptr;
    *out = std::strtod(s.words[i].c_str(), &end);
    // Trailing text is refused, as in "12x", and so are the infinities and NaNs that strtod
    // accepts.
    if (!end || *end || !std::isfinite(*out)) {
        *error = s.where() + "not a number: " + s.words[i];
        return false;
    }
    return true;
}

// A repeated scalar field replaces the earlier value, while tone, sweep and noise add a part each
// time, so parts can be layered. The statement must have at least one word.
bool Snd_Field(const Cat_Statement &f, Snd_Sound *sound, std::string *error)
{
    const std::string &w = f.words[0];
    double a = 0, b = 0, c = 0;
    if (w == "loop") {
        sound->loop = true;
    } else if (w == "channel" || w == "minimum_volume" || w == "maximum_volume" || w == "priority") {
        if (!Snd_Number(f, 1, &a, error))
            return false;
        // The cast drops any fraction: 2.9 becomes 2.
        int v = int(a);
        (w == "channel" ? sound->channel : w == "minimum_volume" ? sound->minimum
                                         : w == "maximum_volume" ? sound->maximum
                                                                 : sound->priority) = v;
    } else if (w == "seconds") {
        if (!Snd_Number(f, 1, &sound->seconds, error))
            return false;
    } else if (w == "envelope") {
        if (!Snd_Number(f, 1, &sound->attack, error) || !Snd_Number(f, 2, &sound->release, error))
            return false;
    } else if (w == "tone") {
        if (!Snd_Number(f, 1, &a, error) || !Snd_Number(f, 2, &c, error))
            return false;
        sound->parts.push_back({w, a, a, c});
    } else if (w == "sweep") {
        if (!Snd_Number(f, 1, &a, error) || !Snd_Number(f, 2, &b, error) || !Snd_Number(f, 3, &c, error))
            return false;
        sound->parts.push_back({w, a, b, c});
    } else if (w == "noise") {
        if (!Snd_Number(f, 1, &c, error))
            return false;
        sound->parts.push_back({w, 0, 0, c});
    } else {
        *error = f.where() + "unknown field " + w;
        return false;
    }
    return true;
}

// Appends in statement order. On failure the recipes read so far stay in *sounds, so the result
// counts only when this returns true.
bool Snd_Read(const std::string &path, std::vector<Snd_Sound> *sounds, std::string *error)
{
    std::vector<Cat_Statement> statements;
    if (!Cat_Parse_File(path, &statements, error))
        return false;
    std::set<std::string> keys;
    for (const Cat_Statement &s : statements) {
        if (s.words.size() != 2 || (s.words[0] != "sound" && s.words[0] != "track")) {
            *error = s.where() + "expected: sound NAME { ... } or track NAME";
            return false;
        }
        Snd_Sound sound;
        sound.name = s.words[1];
        sound.track = s.words[0] == "track";
        // The game asks for "NAME.wav" and keys on its first 8 characters: a
        // shorter name takes part of the extension into its key, as the game
        // does when it asks for it.
        const std::string key = (sound.track ? sound.name : sound.name + ".wav").substr(0, SND_KEY_SIZE);
        // The insert fails on a key already present. For example, "door" gives the key "door.wav"
        // and "engine1" gives "engine1.", dot included.
        if (sound.name.empty() || !keys.insert(key).second) {
            *error = s.where() + "empty name or one whose first 8 characters repeat another's: " + sound.name;
            return false;
        }
        if (sound.track && (sound.name.size() != 7 || sound.name.compare(0, 5, "cdtrk") != 0)) {
            *error = s.where() + "a track is named cdtrkNN";
            return false;
        }
        if (!sound.track && sound.name.size() > SND_KEY_SIZE) {
            *error = s.where() + "a sound's name has at most 8 characters: " + sound.name;
            return false;
        }
        for (const Cat_Statement &f : s.block)
            if (!Snd_Field(f, &sound, error))
                return false;
        sounds->push_back(sound);
    }
    return true;
}

// The waveform of the recipe at time t: the sum of its parts under the
// envelope. Noise draws from one fixed-seed stream.
struct Snd_Wave {
    // Held by reference, so the recipe must outlive the wave.
    const Snd_Sound &sound;
    // Advances with each noise draw, so a sample depends on the calls before it: times must be
    // asked for once each and in order to get the same bytes again.
    uint32_t state = SND_NOISE_SEED;

    double operator()(double t)
    {
        double v = 0;
        for (const Snd_Part &p : sound.parts) {
            if (p.kind == "noise") {
                state = state * 1664525u + 1013904223u;
                // The top 24 bits of the state map to -1 up to just below 1: 0 gives -1 and
                // 8388608 gives 0.
                v += p.amplitude * (double(state >> 8) / double(1u << 23) - 1.0);
            } else {
                // The phase of a linear glide: 2 pi (f0 t + (f1 - f0) t^2 / 2T).
                double k = (p.to - p.from) / sound.seconds;
                // Sweeping 400 to 800 over 0.5 seconds gives k = 800; at t = 0.25 the phase is 100
                // + 25 = 125 cycles and the momentary frequency 600. Using the momentary frequency
                // times t instead would overshoot the glide.
                v += p.amplitude * std::sin(2 * SND_PI * (p.from * t + k * t * t / 2));
            }
        }
        double gain = 1.0;
        if (sound.attack > 0 && t < sound.attack)
            gain = t / sound.attack;
        double left = sound.seconds - t;
        // The smaller gain wins where attack and release overlap. With 1 second, attack 0.2 and
        // release 0.4, t = 0.1 gives 0.5 and t = 0.8 gives 0.2 / 0.4 = 0.5.
        if (sound.release > 0 && left < sound.release)
            gain = std::min(gain, left / sound.release);
        return v * gain;
    }
};

std::string Snd_List_Entry(const Snd_Sound &s)
{
    std::string t = "Sound_Object {\n";
    t += "    file: " + s.name + (s.track ? "" : ".wav") + "\n";
    // A track goes out on channel 5 whatever its own channel field says.
    t += "    channel: " + std::to_string(s.track ? 5 : s.channel) + "\n";
    if (s.track)
        t += "    Audio_Track\n";
    if (s.minimum >= 0)
        t += "    minimum_Volume: " + std::to_string(s.minimum) + "\n";
    if (s.maximum >= 0)
        t += "    maximum_Volume: " + std::to_string(s.maximum) + "\n";
    if (s.priority >= 0)
        t += "    priority: " + std::to_string(s.priority) + "\n";
    if (s.loop)
        t += "    EAR_PERF_LOOP\n";
    return t + "}\n";
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sndmake CATALOGUE_DIR OUT_DIR\n");
        return 2;
    }
    std::vector<Snd_Sound> sounds;
    std::string error;
    if (!Snd_Read(std::string(argv[1]) + "/sounds.cat", &sounds, &error)) {
        std::fprintf(stderr, "sndmake: %s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    std::string list = "# Made by sndmake from the sound catalogue.\n";
    for (const Snd_Sound &s : sounds) {
        list += Snd_List_Entry(s);
        if (s.track)
            continue;
        // A fresh wave restarts the noise stream, so a sound's noise does not change when others
        // are added or reordered.
        Snd_Wave wave{s};
        // Capturing by reference keeps the noise state in this one wave, even if the lambda itself
        // is copied.
        std::string bytes = Wav_Write_Mono16(s.seconds, SND_RATE, [&wave](double t) { return wave(t); });
        std::string path = out + "/" + s.name + ".wav";
        // The check comes first, so bytes the reader refuses never reach the disk; both failures
        // share one message.
        if (!Riff_Wav_Read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), nullptr) ||
            !Wav_Write_File(path, bytes)) {
            std::fprintf(stderr, "sndmake: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!Wav_Write_File(out + "/sounds.lst", list)) {
        std::fprintf(stderr, "sndmake: cannot write %s/sounds.lst\n", out.c_str());
        return 1;
    }
    return 0;
}
