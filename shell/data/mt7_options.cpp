/*
 * Keeps the player's settings as a small keyword text and moves them to and from the fields of
 * SimData. Loading reads the file into a terminated buffer and hands it to the parser, which looks
 * up each keyword and overwrites the field behind it. Saving walks the same token numbers in order
 * and prints one line per field, so one keyword table and one token-to-field switch serve both
 * directions. A field the text leaves out keeps its value, so defaults have to go in before a
 * load. Loading and saving by name are refused until m_ui is set.
 */
#include "shell/data/mt7_options.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "host/crt_helpers.h"
#include "shell/data/mt7_datafile.h"

const char *mt7_Options::ASSET_TYPE = "CFG";

const Lexical_Token_Table<mt7_Options::OPTIONS_TOKEN> mt7_Options::OPTIONS_KEYS[] = {
    {"Particles", OPT_PARTICLES},
    {"Shadows", OPT_SHADOWS},
    {"SpecularLighting", OPT_SPECULAR_LIGHTING},
    {"DetailTexture", OPT_DETAIL_TEXTURE},
    {"ClippingPlane", OPT_CLIPPING_PLANE},
    {"TrilinearFiltering", OPT_TRILINEAR_FILTERING},
    {"ColorDepth", OPT_COLOR_DEPTH},
    {"Music", OPT_MUSIC},
    {"VoiceOver", OPT_VOICE_OVER},
    {"SoundEffects", OPT_SOUND_EFFECTS},
    {"ShellVolume", OPT_SHELL_VOLUME},
    {"SoundQuality", OPT_SOUND_QUALITY},
    {"DefaultVideoCard", OPT_DEFAULT_VIDEO_CARD},
    {"ScreenResolutionWH", OPT_SCREEN_RESOLUTION_WH},
    {"OPTIONS", OPT_OPTIONS},
    {"}", OPT_CLOSE},
    {"{", OPT_OPEN},
    {"*", OPT_STAR},
    {":", OPT_COLON},
    {"+", OPT_PLUS},
    {nullptr, OPT_NONE},
};

namespace {

// The field each of tokens 1 to 12 carries.
int32_t *Field(SimData *data, int token)
{
    // The writer dereferences the result for tokens 1 to 12 without a test, so each number in that
    // range needs a case. The null for other tokens sends the parser on to its video card and
    // resolution branches.
    switch (token) {
    case mt7_Options::OPT_PARTICLES: return &data->particles;
    case mt7_Options::OPT_SHADOWS: return &data->shadows;
    case mt7_Options::OPT_SPECULAR_LIGHTING: return &data->specularLighting;
    case mt7_Options::OPT_DETAIL_TEXTURE: return &data->detailTexture;
    case mt7_Options::OPT_CLIPPING_PLANE: return &data->clippingPlane;
    case mt7_Options::OPT_TRILINEAR_FILTERING: return &data->trilinearFiltering;
    case mt7_Options::OPT_COLOR_DEPTH: return &data->colorDepth;
    case mt7_Options::OPT_MUSIC: return &data->musicVolume;
    case mt7_Options::OPT_VOICE_OVER: return &data->voiceVolume;
    case mt7_Options::OPT_SOUND_EFFECTS: return &data->soundEffectsVolume;
    case mt7_Options::OPT_SHELL_VOLUME: return &data->shellVolume;
    case mt7_Options::OPT_SOUND_QUALITY: return &data->soundQuality;
    default: return nullptr;
    }
}

std::string OptionsLower(const char *text)
{
    std::string s(text);
    // tolower accepts the values of unsigned char and EOF; a plain char may be negative, hence the
    // cast.
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void mt7_Options::SetDefaults(SimData *data)
{
    data->particles = data->shadows = data->specularLighting = data->detailTexture = 0;
    data->soundEffectsVolume = data->voiceVolume = data->musicVolume = data->soundQuality = 0;
    data->videoCardName.Set(nullptr);
    data->videoCardSelected = data->screenWidth = data->screenHeight = data->trilinearFiltering = 0;
    data->colorDepth = 16;
    data->clippingPlane = -1;
    data->shellVolume = 5;
}

std::string mt7_Options::OptionsPath(const char *name) const
{
    return mt7_SavedFilePath(m_output, ASSET_TYPE, OptionsLower(name).c_str());
}

int mt7_Options::LoadOptions(const char *name, SimData *data)
{
    if (!name)
        return 4;
    if (!m_ui)
        return 1;
    const std::string path = OptionsPath(name).substr(0, 259);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 3;
    const long length = _filelength(fd);
    if (length <= 0) {
        close(fd);
        return 3;
    }
    // One byte more than the file and zeroed throughout, so the text ends in a null even when read
    // returns fewer bytes than asked for.
    char *text = static_cast<char *>(calloc(static_cast<size_t>(length) + 1, 1));
    if (!text) {
        close(fd);
        return 2;
    }
    const ssize_t got = read(fd, text, static_cast<size_t>(length));
    close(fd);
    if (got <= 0) {
        free(text);
        return 3;
    }
    const int result = ParseOptions(text, static_cast<unsigned long>(length), data);
    free(text);
    return result == 0 ? 0 : 3;
}

int mt7_Options::SaveOptions(const char *name, SimData *data)
{
    if (!name)
        return 4;
    if (!m_ui)
        return 1;
    const std::string path = OptionsPath(name).substr(0, 4094);
    // Replaced whole: a full disk keeps the last options, not half of them.
    int result = 0;
    // result starts at zero and tells two failures apart: a code left in it gives 6, an untouched
    // zero gives 7.
    if (!mt7_WriteWhole(path, [&](FILE *f) { return WriteInTextFormat(f, data); }, &result))
        return result ? 6 : 7;
    return 0;
}

int mt7_Options::Read(char *text, unsigned long len, SimData *data)
{
    if (!text)
        return 3;
    return ParseOptions(text, len, data);
}

int mt7_Options::Write(FILE *file, bool text, SimData *data)
{
    if (!file)
        return 4;
    return text ? WriteInTextFormat(file, data) : -1;
}

// The length goes unused, so the text must be null-terminated. Words before "OPTIONS" are passed
// over, a "}" met there ends the parse, and nothing after the block's closing brace is read. Text
// without a block returns 0 and changes nothing.
int mt7_Options::ParseOptions(char *text, unsigned long, SimData *data)
{
    Lexical_Class<OPTIONS_TOKEN> lexer(OPTIONS_KEYS);
    char *cursor = text;
    for (;;) {
        OPTIONS_TOKEN token = lexer.Get_Token(&cursor);
        if (token == OPT_NONE || token == OPT_CLOSE)
            return 0;
        if (token != OPT_OPTIONS)
            continue;
        lexer.Get_Token(&cursor);   // the "{"
        for (;;) {
            token = lexer.Get_Token(&cursor);
            if (token == OPT_NONE || token == OPT_CLOSE)
                return 0;
            if (int32_t *field = Field(data, token)) {
                int value;
                // %i takes the base from the prefix: "0x10" gives 16 and "010" gives 8. A value
                // that does not scan leaves the field as it was.
                if (sscanf(cursor, "%i", &value) == 1)
                    *field = value;
            } else if (token == OPT_DEFAULT_VIDEO_CARD) {
                char name[200];
                lexer.Get_String(&cursor, name, sizeof name);
                data->videoCardName.Set(name);
                // The simulation picks its own renderer; the name only
                // records that a choice was made.
                data->videoCardName.Set("OpenGL");
                data->videoCardSelected = 1;
            } else if (token == OPT_SCREEN_RESOLUTION_WH) {
                int width, height;
                // "800 600" sets both fields; "800" alone makes got 1 and the height stays. With
                // no number, width and height hold nothing usable and neither is copied.
                const int got = sscanf(cursor, "%i%i", &width, &height);
                if (got >= 1)
                    data->screenWidth = width;
                if (got == 2)
                    data->screenHeight = height;
            }
        }
    }
}

int mt7_Options::WriteInTextFormat(FILE *file, SimData *data)
{
    Lexical_Class<OPTIONS_TOKEN> lexer(OPTIONS_KEYS);
    fprintf(file, "%s %s\n", lexer.Token_String(OPT_OPTIONS), lexer.Token_String(OPT_OPEN));
    // Relies on OPT_PARTICLES to OPT_SOUND_QUALITY being consecutive and all known to Field. A
    // colour depth of 16 comes out as "ColorDepth", a tab and "16".
    for (int token = OPT_PARTICLES; token <= OPT_SOUND_QUALITY; ++token)
        fprintf(file, "%s\t%d\n", lexer.Token_String(static_cast<OPTIONS_TOKEN>(token)), *Field(data, token));
    fprintf(file, "%s\t\"%s\"\n", lexer.Token_String(OPT_DEFAULT_VIDEO_CARD), data->videoCardName.c_str());
    fprintf(file, "%s\t%d\t%d\n", lexer.Token_String(OPT_SCREEN_RESOLUTION_WH), data->screenWidth,
            data->screenHeight);
    fprintf(file, "%s\n", lexer.Token_String(OPT_CLOSE));
    return 0;
}
