// CConfiguration: what the simulation is told before a mission starts, from
// three sources applied in this order by the start-up: the configuration
// file "mt7.cfg" (screen mode, clipping, lighting, collision detail, weather,
// data paths), the front end's hand-over block (game type, mission, the
// multiplayer rules, detail options, volumes, screen mode) and the command
// line (world file, gear and squad files, multiplayer and test switches).
// The one instance is Global_Config, null until the start-up makes it; the
// world holds a reference too. The main thread writes it at start-up; any
// thread reads it afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "util/metaclass.h"

struct SimData;

// Weather states: the tokens of the weather keywords.
enum {
    WEATHER_NONE = 332,
    WEATHER_RAIN = 333,
    WEATHER_SNOW = 334,
};

// The multiplayer game types, as GetMpGameType gives them.
enum {
    MP_DEATHMATCH = 1,
    MP_STEAL_THE_BEACON = 2,
    MP_CAPTURE_THE_FLAG = 3,
    MP_STRATEGIC = 5,
    MP_DUELIST = 6,
};

class CConfiguration : public CMetaClass {
public:
    // Sets the defaults and reads `file` (a missing or invalid file logs
    // "configuration file is missing" and leaves IsRead false: the caller
    // ends its run). Null builds the defaults alone and reads nothing.
    explicit CConfiguration(const char *file = nullptr);
    ~CConfiguration() override;

    // Reads the configuration file again: true after a complete read, also
    // of an empty file. A file that cannot be opened shows "NAME not found."
    // and answers false; so does a file with a second "Collision" or "Path"
    // block, which is invalid.
    int Load() override;
    // Takes the front end's hand-over block; false for a null block or game
    // type -1 (nothing taken then).
    bool ProcessShellTransfer(SimData *sim);
    // Takes the command line (words split at spaces and commas); false for
    // a null line or when an unknown option was met (the other words still
    // act).
    bool ProcessCmdLine(const char *cmdline);

    uint16_t GetClippingDistance() const { return clippingDistance; }
    bool DetailledLighting() const { return detailedLighting; }
    bool DetailledCollisionGear2Gear() const { return gearToGear; }
    bool DetailledBullet2Gear() const { return bulletToGear; }
    bool DetailledBullet2Building() const { return bulletToBuilding; }
    bool IsWindowMode() const { return windowMode; }
    bool NeedBlitFill() const { return blitFill; }
    bool IsMultiPlayer() const { return multiplayer; }
    bool IsInstantAction() const { return instantAction; }
    const char *GetCommDLLName() const { return commLibrary; }
    uint16_t GetPlayerNumber() const { return playerNumber; }
    bool IsTestMode() const { return testMode; }
    const char *GetNetworkSaveName() const { return networkSaveName; }
    const char *GetWorldFileName() const { return worldFile; }
    const char *GetGearFileName() const { return gearFile; }
    const char *GetSquadFileName() const { return squadFile; }
    uint16_t GetTeamNumber() const { return teamNumber; }
    // Entry 0 to 2 of the lives; 0 outside that range.
    int32_t GetLives(int index) const { return index >= 0 && index < 3 ? lives[index] : 0; }
    int32_t GetMaxKills() const { return maxKills; }
    int32_t GetMaxScore() const { return maxScore; }
    int32_t GetGameType() const { return gameType; }
    int32_t GetMpGameType() const { return mpGameType; }
    double GetTimeLimit() const { return timeLimit; }
    bool IsBinaryFile() const { return binaryWorld; }
    bool FirstHitVictory() const { return firstHitVictory; }
    bool IsCaptain() const { return captain; }
    bool IsSavedGame() const { return savedGame; }
    bool IsFriendlyFire() const { return friendlyFire; }
    int32_t GetWeatherState() const { return weatherState; }
    int32_t GetLoadedMark() const { return loadedMark; }
    // Whether the file named at construction was read whole.
    bool IsRead() const { return readOk; }

    uint32_t GetScreenWidth() const { return screenWidth; }
    uint32_t GetScreenHeight() const { return screenHeight; }
    uint32_t GetScreenDepth() const { return screenDepth; }
    uint32_t GetMasterVolume() const { return masterVolume; }
    uint32_t GetSecondVolume() const { return secondVolume; }
    uint32_t GetThirdVolume() const { return thirdVolume; }
    int32_t GetShadowDetail() const { return shadowDetail; }
    int32_t GetParticleDetail() const { return particleDetail; }
    int32_t GetSpecularOption() const { return specularOption; }
    int32_t GetTrilinear() const { return trilinear; }
    int32_t GetDetailedTextures() const { return detailedTextures; }

    // The data paths of the "Path" block; null when the file gives none.
    char *GetObjectsPath() const { return objectsPath; }
    char *GetTerrainsPath() const { return terrainsPath; }
    char *GetAudioPath() const { return audioPath; }
    char *GetTexturesPath() const { return texturesPath; }
    char *GetMissionsPath() const { return missionsPath; }
    char *GetAsciiPath() const { return asciiPath; }
    char *GetScriptPath() const { return scriptPath; }

    void SetCaptain(bool on) { captain = on; }
    void SetWeatherState(int state) { weatherState = state; }
    void SetMultiPlayer(bool on) { multiplayer = on; }
    void SetMpGameType(int type) { mpGameType = type; }
    void SetMaxKills(int kills) { maxKills = kills; }
    void SetTimeLimit(double seconds) { timeLimit = seconds; }
    void SetTeamNumber(uint16_t team) { teamNumber = team; }
    void SetLives(int index, int32_t n)
    {
        if (index >= 0 && index < 3)
            lives[index] = n;
    }
    void SetFriendlyFire(bool on) { friendlyFire = on; }
    void SetFirstHitVictory(bool on) { firstHitVictory = on; }
    void SetBinaryFile(bool on) { binaryWorld = on; }
    void SetObjectsPath(const char *path);
    void SetWorldFileName(const char *name);

    // A network game on a connection of its own rather than the lobby's:
    // the address names the transport ("inet", ...), the argument is what
    // that transport connects with (for the Internet, a launch file).
    // With hostFor above 0 it makes the game for that many players and
    // hosts it instead of joining.
    void SetOwnConnection(const char *address, const char *argument, int hostFor = 0)
    {
        ownConnection = true;
        netAddress = address ? address : "";
        connectionArgument = argument ? argument : "";
        ownConnectionHostFor = hostFor > 0 ? hostFor : 0;
    }
    bool IsOwnConnection() const { return ownConnection; }
    int GetOwnConnectionHostFor() const { return ownConnectionHostFor; }
    // A deathmatch on a connection of its own from the development settings
    // (below) when the run has no front end; false when "simnet" is not set.
    bool ProcessSimNetwork();
    const char *GetNetAddress() const { return netAddress.c_str(); }
    const char *GetConnectionArgument() const { return connectionArgument.c_str(); }

private:
    bool ReadFile(FILE *file);

    uint16_t clippingDistance = 3;
    bool detailedLighting = true;
    uint16_t teamNumber = 1;
    bool gearToGear = false;
    bool bulletToGear = true;
    bool bulletToBuilding = true;
    bool windowMode = true;
    bool blitFill = false;
    bool multiplayer = false;
    char *commLibrary = nullptr;
    bool testMode = false;
    char *networkSaveName = nullptr;
    uint16_t playerNumber = 0;
    bool instantAction = false;
    char *configFile = nullptr;
    char *worldFile = nullptr;
    char *gearFile = nullptr;
    char *squadFile = nullptr;
    int32_t gameType = -1;
    int32_t mpGameType = 0;
    bool binaryWorld = false;
    int32_t loadedMark = 0;
    bool readOk = false;
    bool firstHitVictory = false;
    bool captain = false;
    bool friendlyFire = false;
    int32_t weatherState = -1;
    uint32_t screenWidth = 640;
    uint32_t screenHeight = 480;
    uint32_t screenDepth = 16;
    char *objectsPath = nullptr;
    char *terrainsPath = nullptr;
    char *audioPath = nullptr;
    char *texturesPath = nullptr;
    char *missionsPath = nullptr;
    char *asciiPath = nullptr;
    char *scriptPath = nullptr;
    int32_t lives[3] = {0, 0, 0};
    int32_t maxKills = 0;
    int32_t maxScore = 0;
    double timeLimit = 0;
    uint32_t masterVolume = 80;
    uint32_t secondVolume = 100;
    uint32_t thirdVolume = 20;
    int32_t shadowDetail = 1;
    int32_t particleDetail = 1;
    int32_t specularOption = 1;
    int32_t trilinear = 0;
    int32_t detailedTextures = 0;
    bool savedGame = false;
    bool ownConnection = false;
    std::string netAddress;
    std::string connectionArgument;
    int ownConnectionHostFor = 0;
};

extern CConfiguration *Global_Config;

// --- Repeatable runs ---------------------------------------------------------
// Two development settings of the host's settings (userprofile.txt or
// vesk_insertconfig), read once at start-up beside "simframes", so that a
// test or a bench run repeats itself frame for frame:
// "simseed = N" seeds rand() and the simulation's random stream with N
// instead of the clock; "simstep = S" runs every frame on a fixed step of S
// seconds (uncapped) instead of the clock.
// "simai = 0" puts the AI of the worlds to sleep (brain.h, Global_AI_Awake);
// missing or any other number, it plays.
extern const char SIM_AI_SETTING[];
extern const char SIM_SEED_SETTING[];
extern const char SIM_STEP_SETTING[];
// True when "simseed" is given (any number, 0 too); `seed` then holds it.
bool Get_Sim_Seed(uint32_t &seed);
// Whether the AI plays: false only for "simai" set to 0.
bool Get_Sim_AI();
// The fixed frame step of "simstep"; 0 when missing, not a number or not
// positive (real time).
double Get_Sim_Step();
// A network game without the front end (mt7 --simonly), one process a
// player: "simnet = FILE" joins the game the launch file names (mt7netd
// --launch-file writes it) over a connection of the simulation's own;
// "simnethost = N" makes that game for N players and hosts it instead;
// "simteam = N" the player's side (1 to 3, default 1); the game is a
// deathmatch, "simkills = N" its kill limit and "simtimelimit = S" its
// time limit in seconds (0 or missing: none).
extern const char SIM_NET_SETTING[];
// --- End of repeatable runs --------------------------------------------------
