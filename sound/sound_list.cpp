// The sound list ("sounds.lst"): every sound the simulation can play, with
// its channel, placement, gain range and flags, read into templates of the
// sound cache once when the juke box is made. Samples are not loaded here.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/mt7_log.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/fileio.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

namespace {

enum {
    SND_CLOSE = 1,
    SND_OPEN = 2,
    SND_FILE = 163,
    SND_OBJECT = 265,
    SND_CHANNEL = 266,
    SND_MATRIX = 267,
    SND_MIN_VOLUME = 268,
    SND_MAX_VOLUME = 269,
    SND_PRIORITY = 272,
    SND_AZIMUT = 273,
    SND_AUDIO_TRACK = 276,
    SND_PERF_LOOP = 284,
    SND_PERF_AMBIANCE = 288,
    SND_RING_0 = 358,
    SND_RING_6 = 364,
};

const char SOUND_LIST_FILE[] = "sounds.lst";
const int SOUND_KEY_SIZE = 8;
const int SOUND_FULL_GAIN = 10000;
// A list larger than this is no sound list.
const long SOUND_LIST_LARGEST = 4L << 20;

}  // namespace


namespace {

// An integer as "%i" reads it (leading 0 octal, 0x hexadecimal), held to
// the range of int; 0 when the word holds none.
int Sound_List_Integer(Lexical_Class<STATE_FILE_TOKEN> &lexer, char **cursor)
{
    char word[LEXICAL_WORD_SIZE] = {};
    lexer.Get_String(cursor, word, sizeof word);
    errno = 0;
    long value = std::strtol(word, nullptr, 0);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Reads one entry's keywords up to its "}" into state and file; false when
// the text ends first.
bool Sound_List_Entry(Lexical_Class<STATE_FILE_TOKEN> &lexer, char **cursor, ALObject &s, char *file, int fileSize)
{
    for (int token = lexer.Get_Token(cursor); token != 0; token = lexer.Get_Token(cursor)) {
        switch (token) {
        case SND_CLOSE: return true;
        case SND_FILE: lexer.Get_String(cursor, file, fileSize); break;
        case SND_CHANNEL: s.channel = Sound_List_Integer(lexer, cursor); break;
        case SND_MATRIX: s.mode = Sound_List_Integer(lexer, cursor); break;
        case SND_MIN_VOLUME:
            s.minGain = float(Sound_List_Integer(lexer, cursor)) / SOUND_FULL_GAIN;
            s.gainChanged = 1;
            break;
        case SND_MAX_VOLUME: {
            int v = Sound_List_Integer(lexer, cursor);
            s.maxGain = float(v > SOUND_FULL_GAIN ? SOUND_FULL_GAIN : v) / SOUND_FULL_GAIN;
            s.gainChanged = 1;
            break;
        }
        case SND_PRIORITY: s.priority = float(Sound_List_Integer(lexer, cursor)) / 100.0f; break;
        case SND_AZIMUT: s.direction = Sound_List_Integer(lexer, cursor); break;
        case SND_AUDIO_TRACK: s.audioTrack = 1; break;
        case SND_PERF_LOOP:
            s.loop = 1;
            s.flagsChanged = 1;
            break;
        case SND_PERF_AMBIANCE:
            s.ambience = 1;
            s.flagsChanged = 1;
            break;
        default:
            if (token >= SND_RING_0 && token <= SND_RING_6)
                Sound_List_Integer(lexer, cursor);
            break;
        }
    }
    return false;
}

}  // namespace

bool EarJukeBox::LoadSoundList(const char *bytes, size_t length)
{
    if (!gSoundEnabled || !Cache || !bytes)
        return false;
    // The lexer reads a zero-terminated text; a zero byte inside ends it.
    std::string text(bytes, length);
    char *cursor = &text[0];
    Lexical_Class<STATE_FILE_TOKEN> lexer(Sound_File_Keywords);
    const char *path = Cache->GetCachePath() ? Cache->GetCachePath() : "";
    for (int token = lexer.Get_Token(&cursor); token != 0; token = lexer.Get_Token(&cursor)) {
        if (token != SND_OBJECT)
            continue;
        ALObject s;
        s.Reset();
        char file[LEXICAL_WORD_SIZE] = {};
        if (!Sound_List_Entry(lexer, &cursor, s, file, sizeof file)) {
            mt7_log(MT7_LOG_ERROR, "%s: the list ends inside an entry; that entry is dropped", SOUND_LIST_FILE);
            break;
        }
        if (!file[0] || std::strlen(path) + SOUND_KEY_SIZE >= 126) {
            mt7_log(MT7_LOG_ERROR, "%s: an entry without a usable file name is dropped", SOUND_LIST_FILE);
            continue;
        }
        if (s.channel == JUKEBOX_VOICE_CHANNEL) {
            s.mode = AL_MODE_PRESET;
            s.direction = AL_DIRECTION_AHEAD;
            s.positionChanged = 1;
        }
        // The cache key is the file name's first SOUND_KEY_SIZE characters.
        char key[SOUND_KEY_SIZE + 1] = {};
        std::memcpy(key, file, strnlen(file, SOUND_KEY_SIZE));
        C3DNoise *sound = new C3DNoise(Make_File_Name(path, key), s, nullptr);
        Cache->Add_Item(sound);
        sound->Release();
    }
    return true;
}

bool EarJukeBox::LoadSoundLstFile()
{
    if (!gSoundEnabled)
        return false;
    FILE *f = std::fopen(SOUND_LIST_FILE, "rb");
    if (!f)
        return false;
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && long(bytes.size()) < SOUND_LIST_LARGEST)
        bytes.append(chunk, n);
    std::fclose(f);
    return LoadSoundList(bytes.data(), bytes.size());
}
