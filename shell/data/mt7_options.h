// The player's graphics and sound options: "options.cfg" under the
// preference directory, plain text ("OPTIONS {", one "Keyword<tab>value" line
// per field, "}"), moved to and from the option fields of SimData, which the
// simulation reads when a mission starts. Main thread only.
#pragma once

#include <cstdio>
#include <string>

#include "host/data_transfer.h"
#include "util/lexical.h"

class Output;

class mt7_Options {
public:
    enum OPTIONS_TOKEN {
        OPT_NONE = 0,
        OPT_PARTICLES = 1, OPT_SHADOWS, OPT_SPECULAR_LIGHTING, OPT_DETAIL_TEXTURE, OPT_CLIPPING_PLANE,
        OPT_TRILINEAR_FILTERING, OPT_COLOR_DEPTH, OPT_MUSIC, OPT_VOICE_OVER, OPT_SOUND_EFFECTS,
        OPT_SHELL_VOLUME, OPT_SOUND_QUALITY, OPT_DEFAULT_VIDEO_CARD, OPT_SCREEN_RESOLUTION_WH,
        OPT_OPTIONS = 16, OPT_CLOSE, OPT_OPEN, OPT_STAR, OPT_COLON, OPT_PLUS,
    };
    static const Lexical_Token_Table<OPTIONS_TOKEN> OPTIONS_KEYS[];
    static const char *ASSET_TYPE;   // "CFG"

    mt7_Options() = default;

    // 0; 4 null name; 1 no UI yet; 3 the file is missing, empty or
    // unreadable (SimData keeps what it held); 2 no memory.
    int LoadOptions(const char *name, SimData *data);
    // 0; 4 null name; 1 no UI yet; 7 the file cannot be created; 6 the
    // writer failed.
    int SaveOptions(const char *name, SimData *data);

    int Read(char *text, unsigned long len, SimData *data);
    // text false asks for a binary form, which does not exist: -1.
    int Write(FILE *file, bool text, SimData *data);
    int ParseOptions(char *text, unsigned long len, SimData *data);
    int WriteInTextFormat(FILE *file, SimData *data);

    // Where the file of that name goes: "<pref>/<dir of CFG>/<name>.cfg".
    std::string OptionsPath(const char *name) const;

    // The defaults the shell puts into SimData before loading.
    static void SetDefaults(SimData *data);

    Output *m_output = nullptr;
    void *m_ui = nullptr;
    const char *m_name = "OPTIONS";
};
