// voicegen ESPEAK SOX TABLE OUT_DIR LIST_FILE: speaks one squadmate voice's
// lines (the text table TABLE, data/voices/NAME.txt) with the speech
// synthesiser ESPEAK at the table's pitch and speed, filters each through
// SOX to the table's radio band as a 22 050 Hz 16-bit mono WAV file
// (OUT_DIR/drx0005a.wav, the clip names the voice's tables in the game
// register), and writes their sound-list entries to LIST_FILE. Every clip
// the game's tables name for the voice needs exactly one line, under a
// class that registers it. Each WAV file is read back with the game's RIFF
// reader. The two programs are run directly (no shell); the spoken text
// goes to the synthesiser in a file.
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/squad/squad_voices.h"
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

bool Check_Wav(const std::string &path)
{
    std::string bytes;
    Riff_Wav_Info info;
    if (!Read_File(path, &bytes) ||
        !Riff_Wav_Read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &info) ||
        info.Channels != 1 || info.Bits != 16 || info.Rate != VOICE_RATE) {
        std::fprintf(stderr, "voicegen: %s is no 22050 Hz 16-bit mono WAV file\n", path.c_str());
        return false;
    }
    return true;
}

struct Speaker {
    std::string espeak, sox, out;
    const Voice_Table &table;

    bool Speak(const Voice_Line &l, const std::string &file) const
    {
        const std::string text = out + "/." + Lower(table.name) + ".line.txt";
        const std::string raw = out + "/." + Lower(table.name) + ".raw.wav";
        const std::string wav = out + "/" + file;
        if (!Wav_Write_File(text, l.text + "\n"))
            return false;
        // No dither: the same text gives the same bytes each build.
        bool ok = Run({espeak, "-v", table.espeak, "-p", std::to_string(table.pitch), "-s",
                       std::to_string(table.speed), "-w", raw, "-f", text}) &&
                  Run({sox, "-D", "-V1", raw, "-r", std::to_string(VOICE_RATE), "-c", "1", "-b", "16", "-e",
                       "signed-integer", wav, "highpass", std::to_string(table.band_low), "lowpass",
                       std::to_string(table.band_high), "norm", "-1"}) &&
                  Check_Wav(wav);
        std::remove(text.c_str());
        std::remove(raw.c_str());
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
    std::string list = "# " + std::string(voice->name) + "'s lines, made by voicegen from " + where + "\n";
    for (const Voice_Line &l : table.lines) {
        const std::string file = Lower(std::string(voice->prefix) + l.clip + ".wav");
        if (!speaker.Speak(l, file))
            return 1;
        list += Voice_List_Entry(file);
    }
    if (!Wav_Write_File(argv[5], list)) {
        std::fprintf(stderr, "voicegen: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
