/*
 * Fills a CConfiguration from a keyword file, the front end's SimData block, a command line or
 * development settings. Each source writes over the fields it deals with and leaves the others as
 * they were, so the last one called wins: ProcessShellTransfer replaces the file's screen size and
 * window mode, and ProcessCmdLine can still change the world and gear names after it. Texts are
 * heap copies owned by the object, swapped through Replace and freed in the destructor. Whatever
 * changes worldFile also derives binaryWorld again from the new name. The free functions near the
 * end read single settings and keep no state.
 */
#include "gameobjs/world/configuration.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "models/hierobj.h"
#include "gameobjs/world/shell_transfer.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "render/opengl_camera.h"
#include "util/fileio.h"
#include "util/state_keywords.h"
#include "util/vesk_config.h"

CConfiguration *Global_Config = nullptr;

namespace {

// A network game's time limit in seconds, for development runs.
const char SIM_TIME_LIMIT_SETTING[] = "simtimelimit";

// ReadFile compares these with what the lexer returns for Configuration_File_Keywords, so the
// numbers have to agree with that table; renumbering one here alone would make its keyword fall
// through as unknown.
enum {
    TOKEN_CLIPPING = 5,
    TOKEN_LIGHTING = 6,
    TOKEN_COLLISION = 7,
    TOKEN_GEAR_GEAR = 8,
    TOKEN_BULLET_GEAR = 9,
    TOKEN_BULLET_BUILDING = 10,
    TOKEN_FULLSCREEN = 11,
    TOKEN_BLIT_FILL = 12,
    TOKEN_PATH = 13,
    TOKEN_OBJECTS = 14,
    TOKEN_TERRAINS = 15,
    TOKEN_MISSIONS = 16,
    TOKEN_AUDIO = 17,
    TOKEN_TEXTURES = 18,
    TOKEN_ASCII = 19,
    TOKEN_SCRIPT = 20,
    TOKEN_SCREEN_WIDTH = 21,
    TOKEN_SCREEN_HEIGHT = 22,
    TOKEN_SCREEN_BPP = 23,
};

// The largest path word the file may give.
const int PATH_WORD_SIZE = 256;

// The old text is freed before the new one is copied, so `value` must not point into `field`
// itself. Null leaves the field null, while an empty text leaves an allocated empty string.
void Replace(char *&field, const char *value)
{
    delete[] field;
    field = value ? CopyString(value) : nullptr;
}

// The same for a text of at most `length` characters (a field of the
// hand-over block, which need not end inside itself).
void Replace(char *&field, const char *value, size_t length)
{
    // Exactly `length` bytes are copied and the end mark is added here, so the source needs no
    // terminator but must have that many readable bytes.
    delete[] field;
    field = new char[length + 1];
    memcpy(field, value, length);
    field[length] = '\0';
}

// Compares the last three characters without regard to case and asks for no dot: "MAP.ANN" and
// "joann" both match. The length test keeps the pointer from going before the start of a short
// name; null counts as length 0.
bool Ends_In_Ann(const char *name)
{
    size_t n = name ? strlen(name) : 0;
    return n >= 3 && strcasecmp(name + n - 3, "ann") == 0;
}

// With %i the prefix picks the base: "16" and "0x10" both give 16, and "020" gives 16 as octal. A
// word that starts with a letter gives 0 and stays in the stream, where the lexer meets it as the
// next token.
int Read_Int(FILE *file)
{
    int value = 0;
    if (fscanf(file, "%i", &value) != 1)
        return 0;
    return value;
}

// One path word; false when the file ends first.
bool Read_Word(FILE *file, char *word)
{
    // The 255 is PATH_WORD_SIZE less the end mark and has to change with it. Blanks end the word,
    // so a path cannot contain them, and what is left of a longer word is read as the next token.
    return fscanf(file, "%255s", word) == 1;
}

// The value of a one-letter option: the text after the first '=', or null.
const char *Option_Value(const char *word)
{
    // The result points into `word` and lives only as long as it does. "-g=a=b" gives "a=b", and
    // "-g=" gives an empty text rather than null, which the options treat differently.
    const char *equals = strchr(word, '=');
    return equals ? equals + 1 : nullptr;
}

// The hand-over's volumes are kept times 100 in an unsigned word the sound
// system takes as an int: a volume outside this range (options.cfg is the
// player's to edit) keeps the configuration's own.
const int32_t HANDED_VOLUME_LIMIT = INT32_MAX / 100;

void Take_Volume(uint32_t &volume, int32_t handed, const char *what)
{
    // The check comes before the multiplication so that the product cannot overflow: the limit is
    // 21474836, which times 100 is 2147483600, just under INT32_MAX. A volume of 80 is stored as
    // 8000.
    if (handed < 0 || handed > HANDED_VOLUME_LIMIT) {
        mt7_log(MT7_LOG_ERROR, "the %s volume %d is out of range; kept at %u", what, handed, volume);
        return;
    }
    volume = static_cast<uint32_t>(handed * 100);
}

} // namespace

CConfiguration::CConfiguration(const char *file) : CMetaClass(nullptr)
{
    if (!file) {
        // The mark is set on every path through the constructor, also after a failed read; readOk
        // is what tells success from failure.
        loadedMark = 1;
        return;
    }
    configFile = CopyString(file);
    // Load opens configFile, so the name has to be copied first. Called from a constructor, the
    // virtual Load is this class's own, even when a derived object is being built.
    readOk = Load() != 0;
    if (!readOk)
        mt7_log(MT7_LOG_ERROR, "configuration file is missing");
    loadedMark = 1;
}

CConfiguration::~CConfiguration()
{
    // Every owned text has to be in this list, so a new char* field must be added here too. Fields
    // never set are null, which delete[] accepts.
    for (char *field : {worldFile, configFile, objectsPath, terrainsPath, missionsPath, audioPath, texturesPath,
                        asciiPath, scriptPath, commLibrary, networkSaveName, gearFile, squadFile})
        delete[] field;
}

int CConfiguration::Load()
{
    FILE *file = configFile ? fopen(configFile, "rt") : nullptr;
    if (!file) {
        char text[300];
        snprintf(text, sizeof text, "%s not found.", configFile ? configFile : "(null)");
        MessageBox(nullptr, text, nullptr, 1);
        return 0;
    }
    // ReadFile has several ways out and leaves the file open on each; closing it here covers them
    // all.
    bool ok = ReadFile(file);
    fclose(file);
    return ok ? 1 : 0;
}

bool CConfiguration::ReadFile(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Configuration_File_Keywords);
    char word[PATH_WORD_SIZE];
    bool collisionSeen = false, pathSeen = false;
    // Only the weather goes back to a default before reading. On a repeated Load, any other
    // keyword absent from the file keeps its earlier value.
    weatherState = WEATHER_NONE;
    for (;;) {
        int token = lexer.Get_Token(file);
        switch (token) {
        case STATE_FILE_END:
            return true;
        case TOKEN_CLIPPING:
            clippingDistance = static_cast<uint16_t>(Read_Int(file));
            break;
        case TOKEN_LIGHTING:
            detailedLighting = Read_Int(file) != 0;
            break;
        case TOKEN_FULLSCREEN:
            // The file's value means full screen, the field means the opposite: 0 gives a window,
            // any other number none.
            windowMode = Read_Int(file) == 0;
            break;
        case WEATHER_NONE:
        case WEATHER_RAIN:
        case WEATHER_SNOW:
            weatherState = token;
            break;
        case TOKEN_BLIT_FILL:
            // Clearing before each frame is the game's own decision: the
            // value is read and never turns it on.
            Read_Int(file);
            blitFill = false;
            break;
        case TOKEN_SCREEN_WIDTH:
            screenWidth = static_cast<uint32_t>(Read_Int(file));
            break;
        case TOKEN_SCREEN_HEIGHT:
            screenHeight = static_cast<uint32_t>(Read_Int(file));
            break;
        case TOKEN_SCREEN_BPP:
            screenDepth = static_cast<uint32_t>(Read_Int(file));
            break;
        case TOKEN_COLLISION:
        case TOKEN_PATH: {
            // A reference to the flag of the block at hand lets one case serve both kinds, so one
            // "Collision" and one "Path" block may stand in either order. Values read before a
            // repeated block is refused stay in place.
            bool &seen = token == TOKEN_COLLISION ? collisionSeen : pathSeen;
            if (seen) {
                mt7_log(MT7_LOG_ERROR, "%s: a second \"%s\" block", configFile, lexer.Token_String(STATE_FILE_TOKEN(token)));
                return false;
            }
            seen = true;
            lexer.Get_Token(file);   // the "{"
            // The end of the file also ends the block, otherwise a missing closing brace would
            // loop forever.
            for (int inner = lexer.Get_Token(file); inner != STATE_FILE_CLOSE_BRACE && inner != STATE_FILE_END;
                 inner = lexer.Get_Token(file)) {
                if (token == TOKEN_COLLISION) {
                    if (inner == TOKEN_GEAR_GEAR)
                        gearToGear = Read_Int(file) != 0;
                    else if (inner == TOKEN_BULLET_GEAR)
                        bulletToGear = Read_Int(file) != 0;
                    else if (inner == TOKEN_BULLET_BUILDING)
                        bulletToBuilding = Read_Int(file) != 0;
                    continue;
                }
                char **field = nullptr;
                switch (inner) {
                case TOKEN_OBJECTS: field = &objectsPath; break;
                case TOKEN_TERRAINS: field = &terrainsPath; break;
                case TOKEN_MISSIONS: field = &missionsPath; break;
                case TOKEN_AUDIO: field = &audioPath; break;
                case TOKEN_TEXTURES: field = &texturesPath; break;
                case TOKEN_ASCII: field = &asciiPath; break;
                case TOKEN_SCRIPT: field = &scriptPath; break;
                default: break;
                }
                if (field && Read_Word(file, word))
                    Replace(*field, word);
            }
            break;
        }
        default:
            break;   // unknown at the top level: skipped
        }
    }
}

bool CConfiguration::ProcessShellTransfer(SimData *sim)
{
    if (!sim)
        return false;
    // The type is stored before it is tested, so after a refusal for GAME_NONE it is the one field
    // that has changed.
    gameType = sim->gameType;
    if (gameType == GAME_NONE)
        return false;

    savedGame = sim->resumeSave != 0;
    if (savedGame)
        Replace(worldFile, sim->savePath.c_str(), sim->savePath.length());
    else
        Replace(worldFile, sim->world.c_str(), sim->world.length());
    binaryWorld = Ends_In_Ann(worldFile);

    if (gameType == GAME_MULTI_PLAYER) {
        dt_MultiPlayer &mp = sim->mission.multiPlayer;
        multiplayer = true;
        teamNumber = Transfer_Team(sim);
        playerNumber = Transfer_PlayerNumber(sim);
        Transfer_TakeMultiplayerHandOver(sim);
        mpGameType = mp.gameMode;
        for (int i = 0; i < 3; ++i)
            lives[i] = mp.lives[i];
        maxKills = mp.killLimit;
        maxScore = mp.scoreLimit;
        // Minutes become seconds here, so a limit of 20 is kept as 1200. The setting below is
        // already in seconds and replaces the result without scaling.
        timeLimit = mp.timeLimit * 60.0;
        // The lobby counts in whole minutes; a development run of a network
        // game (the play-through's) ends at a limit of seconds of its own.
        const double seconds = vesk_getconfig_float(SIM_TIME_LIMIT_SETTING);
        if (seconds > 0.0) {
            mt7_log(MT7_LOG_INFO, "configuration: the game's time limit is %.0f s by the setting %s", seconds,
                    SIM_TIME_LIMIT_SETTING);
            timeLimit = seconds;
        }
        firstHitVictory = mp.victoryOnFirstHit != 0;
        // Has to follow the copy of killLimit above, since it overrides whatever kill limit the
        // block gave.
        if (firstHitVictory)
            maxKills = 1;
        captain = mp.captain != 0;
        // Only capture the flag (3) and strategic (5) follow the block's choice; in the other
        // modes friendly fire is on whatever the block says.
        friendlyFire = (mpGameType == 3 || mpGameType == 5) ? mp.friendlyFire != 0 : true;
    } else if (gameType == GAME_INSTANT_ACTION) {
        instantAction = true;
        lives[0] = Transfer_InstantActionLives(sim);
    }
    const dt_Gear *gear = Transfer_PlayerGear(sim);
    // An empty chassis name keeps the gear file set earlier instead of replacing it with an empty
    // name.
    if (!gear->chassis.empty())
        Replace(gearFile, gear->chassis.c_str(), gear->chassis.length());

    Take_Volume(masterVolume, sim->soundEffectsVolume, "sound effects");
    Take_Volume(secondVolume, sim->voiceVolume, "voice");
    Take_Volume(thirdVolume, sim->musicVolume, "music");
    particleDetail = sim->particles;
    shadowDetail = sim->shadows;
    specularOption = sim->specularLighting;
    detailedTextures = sim->detailTexture;
    // The two texture options are also copied to globals, which have to be set along with the
    // fields or the two would disagree.
    DetailledTexturesEnable = detailedTextures != 0;
    trilinear = sim->trilinearFiltering;
    Trilinear = trilinear;
    screenWidth = static_cast<uint32_t>(sim->screenWidth);
    screenHeight = static_cast<uint32_t>(sim->screenHeight);
    screenDepth = static_cast<uint32_t>(sim->colorDepth);
    windowMode = false;
    return true;
}

bool CConfiguration::ProcessCmdLine(const char *cmdline)
{
    if (!cmdline)
        return false;
    bool result = true;
    // strtok writes into the line: work on our own copy.
    char *line = CopyString(cmdline);
    char *save = nullptr;
    // Commas and spaces both separate, so no value can contain either: "-s=2,map.ann" gives side 2
    // and the world file map.ann. Of several words without a dash, the last names the world.
    for (char *word = strtok_r(line, " ,", &save); word; word = strtok_r(nullptr, " ,", &save)) {
        if (word[0] != '-') {
            SetWorldFileName(word);
            continue;
        }
        const char *value = Option_Value(word);
        // Only the letter after the dash counts, in either case, so "-Gear=x" acts as "-g=x". A
        // lone "-" becomes 0 and ends in the default branch as an unknown option.
        switch (word[1] == '\0' ? 0 : lexical_detail::lower(word[1])) {
        case 'g':
            if (value)
                Replace(gearFile, value);
            break;
        case 'n':
            multiplayer = true;
            // Without a value the field becomes an empty text, not null, unlike "-g" and "-u",
            // which then leave their field alone and still do not count as an error.
            Replace(commLibrary, value ? value : "");
            break;
        case 'p':
            playerNumber = static_cast<uint16_t>(value ? strtol(value, nullptr, 10) : 0);
            break;
        case 's':
            teamNumber = static_cast<uint16_t>(value ? strtol(value, nullptr, 10) : 0);
            break;
        case 't':
            testMode = true;
            Replace(networkSaveName, value ? value : "");
            break;
        case 'u':
            if (value)
                Replace(squadFile, value);
            break;
        default:
            result = false;
            break;
        }
    }
    delete[] line;
    return result;
}

void CConfiguration::SetObjectsPath(const char *path)
{
    Replace(objectsPath, path);
}

void CConfiguration::SetWorldFileName(const char *name)
{
    // Null clears the name, and binaryWorld then becomes false. The name must not be the pointer
    // GetWorldFileName returns, because Replace frees that text first.
    Replace(worldFile, name);
    binaryWorld = Ends_In_Ann(worldFile);
}

// --- Repeatable runs ---------------------------------------------------------
const char SIM_SEED_SETTING[] = "simseed";
const char SIM_STEP_SETTING[] = "simstep";
const char SIM_AI_SETTING[] = "simai";

// `seed` is written only on success, so a caller can preset a fallback, as Sim_Event_Player::Post
// does with 1. Leading digits are enough: "12abc" gives 12, while "abc" is logged and refused.
bool Get_Sim_Seed(uint32_t &seed)
{
    const char *text = vesk_getconfig_str(SIM_SEED_SETTING);
    if (!text || !*text)
        return false;
    char *end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if (end == text) {
        mt7_log(MT7_LOG_ERROR, "simseed \"%s\" is not a number: the clock seeds the run", text);
        return false;
    }
    seed = static_cast<uint32_t>(value);
    return true;
}

bool Get_Sim_AI()
{
    const char *text = vesk_getconfig_str(SIM_AI_SETTING);
    // The text is looked at first because the number alone could not tell a missing setting from
    // an explicit 0.
    if (!text || !*text)
        return true;
    return vesk_getconfig_int(SIM_AI_SETTING) != 0;
}

double Get_Sim_Step()
{
    const double step = vesk_getconfig_float(SIM_STEP_SETTING);
    // Written as "greater than" so that a NaN, which fails every comparison, also ends as 0.
    return step > 0.0 ? step : 0.0;
}
const char SIM_NET_SETTING[] = "simnet";

bool CConfiguration::ProcessSimNetwork()
{
    const char *launch = vesk_getconfig_str(SIM_NET_SETTING);
    if (!launch || !*launch)
        return false;
    const int hostFor = vesk_getconfig_int("simnethost");
    const int team = vesk_getconfig_int("simteam");
    const int kills = vesk_getconfig_int("simkills");
    const double seconds = vesk_getconfig_float(SIM_TIME_LIMIT_SETTING);
    const int type = vesk_getconfig_int("simgametype");
    const bool known = type == MP_DEATHMATCH || type == MP_STEAL_THE_BEACON || type == MP_CAPTURE_THE_FLAG ||
                       type == MP_STRATEGIC || type == MP_DUELIST;
    // A type of 0 becomes a deathmatch silently; only a nonzero number outside the list, such as
    // 4, is logged before it falls back the same way.
    if (type != 0 && !known)
        mt7_log(MT7_LOG_ERROR, "simgametype %d is no game type: a deathmatch is played", type);
    multiplayer = true;
    mpGameType = known ? type : MP_DEATHMATCH;
    // The range is tested on the int, before narrowing: 65537 would otherwise wrap to side 1
    // unnoticed. Anything outside 1 to 3 gives side 1.
    teamNumber = static_cast<uint16_t>(team >= 1 && team <= 3 ? team : 1);
    maxKills = kills > 0 ? kills : 0;
    timeLimit = seconds > 0.0 ? seconds : 0.0;
    friendlyFire = true;
    // A positive host count both makes this player captain and, through SetOwnConnection, hosts
    // the game; 0 or less joins.
    captain = hostFor > 0;
    SetOwnConnection("inet", launch, hostFor);
    mt7_log(MT7_LOG_INFO, "configuration: game type %d on side %d, kill limit %d, time limit %.0f s, %s by %s",
            static_cast<int>(mpGameType), static_cast<int>(teamNumber), static_cast<int>(maxKills), timeLimit, hostFor > 0 ? "hosted" : "joined",
            launch);
    return true;
}
// --- End of repeatable runs --------------------------------------------------
