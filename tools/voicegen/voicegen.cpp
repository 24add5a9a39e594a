// voicegen ESPEAK SOX TABLE OUT_DIR LIST_FILE: speaks one squadmate voice's
// lines (the text table TABLE, data/voices/NAME.txt) with the speech
// synthesiser ESPEAK at the table's pitch and speed, filters them through
// SOX to the table's radio band at 22 050 Hz, 16-bit mono, writes each
// line's WAV file (OUT_DIR/drx0005a.wav, the clip names the voice's tables
// in the game register), and their sound-list entries to LIST_FILE. Every
// clip the game's tables name for the voice needs exactly one line, under a
// class that registers it.
//
// Starting the synthesiser costs more than speaking a line, so the whole
// voice is spoken in one run, a long break after each line, and cut at the
// breaks; should the cut not give one piece per line, each line is spoken
// on its own instead. Each WAV file is read back with the game's RIFF
// reader. The two programs are run directly (no shell); the spoken text
// goes to the synthesiser in a file.
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/squad/squad_voices.h"
#include "tools/lib/voice_split.h"
#include "tools/lib/voice_table.h"
#include "tools/lib/wav_writer.h"
#include "util/riff_wav.h"

extern char **environ;

namespace {

const uint32_t VOICE_RATE = 22050;

bool Read_File(const std::string &path, std::string *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Runs a program with its arguments and waits; true when it exits with 0.
bool Run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "voicegen: cannot run %s\n", argv[0]);
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "voicegen: %s failed\n", argv[0]);
        return false;
    }
    return true;
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every registered clip has one line, under a class that registers it.
bool Check_Lines(const Voice_Table &table, const SquadMate_Voice &v, const std::string &where)
{
    std::map<std::string, std::set<unsigned int>> clips = SquadMate_Voice_Clips(v);
    bool ok = true;
    std::set<std::string> spoken;
    for (const Voice_Line &l : table.lines) {
        auto it = clips.find(l.clip);
        if (it == clips.end() || !it->second.count(l.dialog_class)) {
            std::fprintf(stderr, "%s:%d: class %u of %s registers no clip %s\n", where.c_str(), l.line,
                         l.dialog_class, v.name, l.clip.c_str());
            ok = false;
        }
        spoken.insert(l.clip);
    }
    for (const auto &c : clips) {
        if (!spoken.count(c.first)) {
            std::fprintf(stderr, "%s: clip %s of %s has no line\n", where.c_str(), c.first.c_str(), v.name);
            ok = false;
        }
    }
    return ok;
}

const SquadMate_Voice *Find_Voice(const std::string &name)
{
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot)
        if (strcasecmp(SquadMate_Voice_Name(slot), name.c_str()) == 0)
            return SquadMate_Voice_Table(slot);
    return nullptr;
}

// Reads a 22050 Hz 16-bit mono WAV file's samples (null: only checks it).
bool Read_Wav(const std::string &path, std::vector<int16_t> *samples)
{
    std::string bytes;
    Riff_Wav_Info info;
    if (!Read_File(path, &bytes) ||
        !Riff_Wav_Read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &info) ||
        info.Channels != 1 || info.Bits != 16 || info.Rate != VOICE_RATE) {
        std::fprintf(stderr, "voicegen: %s is no 22050 Hz 16-bit mono WAV file\n", path.c_str());
        return false;
    }
    if (samples) {
        samples->resize(info.Data_Length / 2);
        for (size_t i = 0; i < samples->size(); ++i)
            (*samples)[i] = int16_t(uint16_t(info.Data[2 * i] | (info.Data[2 * i + 1] << 8)));
    }
    return true;
}

// Writes samples [first, end) as a WAV file and reads it back.
bool Write_Clip(const std::vector<int16_t> &samples, const Voice_Segment &s, const std::string &path)
{
    const size_t frames = s.end - s.first;
    const std::string bytes = Wav_Write_Mono16((double(frames) + 0.5) / VOICE_RATE, int(VOICE_RATE), [&](double t) {
        const size_t i = s.first + size_t(std::lround(t * VOICE_RATE));
        return i < s.end ? samples[i] / 32767.0 : 0.0;
    });
    return Wav_Write_File(path, bytes) && Read_Wav(path, nullptr);
}

// The text in the synthesiser's markup: the few characters it reserves
// are written as entities.
std::string Markup(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

struct Speaker {
    std::string espeak, sox, out;
    const Voice_Table &table;

    std::string Scratch(const char *what) const { return out + "/." + Lower(table.name) + what; }

    // Speaks a text file (markup or plain) and filters it into `wav`.
    bool Say(const std::string &text_file, bool markup, const std::string &wav) const
    {
        const std::string raw = Scratch(".raw.wav");
        std::vector<std::string> say{espeak, "-v", table.espeak, "-p", std::to_string(table.pitch), "-s",
                                     std::to_string(table.speed), "-w", raw, "-f", text_file};
        if (markup)
            say.insert(say.begin() + 1, "-m");
        // No dither: the same text gives the same bytes each build.
        const bool ok = Run(say) && Run({sox, "-D", "-V1", raw, "-r", std::to_string(VOICE_RATE), "-c", "1", "-b",
                                         "16", "-e", "signed-integer", wav, "highpass",
                                         std::to_string(table.band_low), "lowpass", std::to_string(table.band_high),
                                         "norm", "-1"});
        std::remove(raw.c_str());
        return ok;
    }

    // The whole voice in one run, cut at the breaks; false when the cut
    // does not give one piece per line.
    bool Speak_All(const std::vector<std::string> &files) const
    {
        const std::string text = Scratch(".lines.ssml");
        const std::string wav = Scratch(".all.wav");
        std::string ssml = "<speak>";
        for (const Voice_Line &l : table.lines)
            ssml += Markup(l.text) + "<break time=\"" + std::to_string(VOICE_SPLIT_BREAK_MS) + "ms\"/>\n";
        ssml += "</speak>\n";
        std::vector<int16_t> samples;
        std::vector<Voice_Segment> pieces;
        bool ok = Wav_Write_File(text, ssml) && Say(text, true, wav) && Read_Wav(wav, &samples) &&
                  Voice_Split(samples, int(VOICE_RATE), files.size(), &pieces);
        for (size_t i = 0; ok && i < files.size(); ++i)
            ok = Write_Clip(samples, pieces[i], out + "/" + files[i]);
        std::remove(text.c_str());
        std::remove(wav.c_str());
        return ok;
    }

    bool Speak_One(const Voice_Line &l, const std::string &file) const
    {
        const std::string text = Scratch(".line.txt");
        const std::string wav = out + "/" + file;
        const bool ok = Wav_Write_File(text, l.text + "\n") && Say(text, false, wav) && Read_Wav(wav, nullptr);
        std::remove(text.c_str());
        return ok;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: voicegen ESPEAK SOX TABLE OUT_DIR LIST_FILE\n");
        return 2;
    }
    const std::string where = argv[3];
    std::string text, error;
    Voice_Table table;
    if (!Read_File(where, &text) || !Voice_Table_Parse(text, where, &table, &error)) {
        std::fprintf(stderr, "voicegen: %s\n", error.empty() ? ("cannot read " + where).c_str() : error.c_str());
        return 1;
    }
    const SquadMate_Voice *voice = Find_Voice(table.name);
    if (!voice) {
        std::fprintf(stderr, "voicegen: %s: no squadmate is named %s\n", where.c_str(), table.name.c_str());
        return 1;
    }
    if (!Check_Lines(table, *voice, where))
        return 1;
    const Speaker speaker{argv[1], argv[2], argv[4], table};
    std::vector<std::string> files;
    std::string list = "# " + std::string(voice->name) + "'s lines, made by voicegen from " + where + "\n";
    for (const Voice_Line &l : table.lines) {
        files.push_back(Lower(std::string(voice->prefix) + l.clip + ".wav"));
        list += Voice_List_Entry(files.back());
    }
    if (!speaker.Speak_All(files)) {
        std::fprintf(stderr, "voicegen: %s: the lines spoken at once did not cut apart; speaking each alone\n",
                     where.c_str());
        for (size_t i = 0; i < files.size(); ++i)
            if (!speaker.Speak_One(table.lines[i], files[i]))
                return 1;
    }
    if (!Wav_Write_File(argv[5], list)) {
        std::fprintf(stderr, "voicegen: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
