// The shell's configuration file: keywords read with the foundation's
// lexer, a value being the next keyword in the file (so a word that is no
// keyword is passed over and the keyword after it taken as the value).
#include <cstdio>

#include "shell/screens/mt7_shellbase.h"
#include "util/lexical.h"

namespace {

typedef mt7_ShellBase::Config::CONFIG_TOKEN Token;

const Lexical_Token_Table<Token> scm_ConfigToken[] = {
    {"exclusive", mt7_ShellBase::Config::CT_EXCLUSIVE},
    {"mission_cheat", mt7_ShellBase::Config::CT_MISSION_CHEAT},
    {"hush", mt7_ShellBase::Config::CT_HUSH},
    {"true", mt7_ShellBase::Config::CT_TRUE},
    {"false", mt7_ShellBase::Config::CT_FALSE},
    {"aspect", mt7_ShellBase::Config::CT_ASPECT},
    {"playtitlemovie", mt7_ShellBase::Config::CT_PLAYTITLEMOVIE},
    {nullptr, mt7_ShellBase::Config::CT_END},
};

}  // namespace

int mt7_ShellBase::Config::Read(FILE *file)
{
    Lexical_Class<Token> lexer(scm_ConfigToken);
    for (Token t = lexer.Get_Token(file); t != CT_END; t = lexer.Get_Token(file)) {
        switch (t) {
        case CT_EXCLUSIVE:
            exclusive = lexer.Get_Token(file) == CT_TRUE ? 1 : 0;
            exclusiveGiven = true;
            break;
        case CT_MISSION_CHEAT:
            missionCheat = lexer.Get_Token(file) == CT_TRUE ? 1 : 0;
            break;
        case CT_HUSH:
            hush = lexer.Get_Token(file) == CT_TRUE ? 1 : 0;
            break;
        case CT_ASPECT:
            // A malformed size leaves what the scan managed to read.
            if (std::fscanf(file, "%d%*[xX]%d", &width, &height) < 0) {
            }
            aspectGiven = true;
            break;
        case CT_PLAYTITLEMOVIE:
            playTitleMovie = lexer.Get_Token(file) == CT_FALSE ? 0 : 1;
            titleMovieGiven = true;
            break;
        default:
            break;   // "true" and "false" alone
        }
    }
    return 0;
}

int mt7_ShellBase::LoadConfig(const char *file)
{
    if (!file)
        return 0;
    FILE *f = std::fopen(file, "r");
    if (!f)
        return 0;
    delete m_config;
    m_config = new Config();
    int result = m_config->Read(f);
    std::fclose(f);
    return result;
}
