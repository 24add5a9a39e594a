// DataTransfer: the one block through which the shell and the simulation
// talk. The host owns it for the whole run and hands the same pointer to
// shell_main and sim_main; both deliverables include this header.
//
// Before a launch the shell fills SimData (what the simulation is to do) and
// marks ShellData; the simulation reads SimData at start-up and when it builds
// the world, and writes the result, the statistics and the pilots' status
// back. Two separately built libraries (and the lobby) address the block by
// byte offset, so every offset below is fixed and checked: the records are
// laid out as on 32-bit x86 (4-byte packing) and a pointer slot holds a
// 32-bit handle that its owner resolves.
//
// Texts are zero-terminated in fixed arrays: write them through dt_Text::Set,
// which cuts a long text to the field and never writes past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------
// Results of the entry points (the host dispatches on them).
enum ENTRY_RESULT {
    ENTRY_LAUNCH_SIM = 2,      // shell_main: run sim_main with the command line left in the buffer
    ENTRY_MISSION_ENDED = 1,   // sim_main: the mission ended, back to the shell
    ENTRY_QUIT = 0,            // either: the player quit the game
    ENTRY_FAILED = -1,         // shell_main: the front end could not start; sim_main: the world or
                               // mt7.cfg did not load
};

// The game type, numbered alike in ShellData and SimData.
enum GAME_TYPE : int32_t {
    GAME_NONE = -1,   // in SimData: no hand-over (the simulation keeps its own configuration)
    GAME_SINGLE_PLAYER = 0,   // campaign
    GAME_SINGLE_PLAYER_TRAINING = 1,
    GAME_SINGLE_PLAYER_PAST = 2,   // a past mission of the campaign
    GAME_HISTORICAL_SIMULATION = 3,
    GAME_INSTANT_ACTION = 4,
    GAME_MULTI_PLAYER = 5,
};

// The mission's result as the simulation ends it (ShellData byte 176).
enum GAME_RESULT : int32_t {
    GAME_RESULT_NONE = -1,
    GAME_RESULT_FAILED = 0,   // also when the player quits from the pause menu
    GAME_RESULT_PARTIAL_SUCCESS = 1,
    GAME_RESULT_SUCCESS = 2,
};

// A pilot's or squadmate's status after a mission.
enum PILOT_STATUS : int32_t {
    PILOT_STATUS_KILLED = -1,
    PILOT_STATUS_UNHURT = 0,
    PILOT_STATUS_INJURED = 1,
};

// The network session in SimData: 0 is none.
typedef uint32_t Network_API_Handle;

// The host's command-line buffer that shell_main fills for sim_main.
enum { HOST_COMMAND_LINE_SIZE = 256 };

enum {
    DT_SQUAD_SLOTS = 5,          // the player and four squadmates
    DT_MAX_PILOTS = 5,           // pilots of a team in a mission record
    DT_MAX_MATES = 20,           // squadmates listed in a single-player record
    DT_MAX_WEAPONS = 7,          // weapon records of a gear, the hand included
    DT_MAX_MULTIPLAYER_GEARS = 10,
    // The rounds of an energy weapon, which draws on the gear's power: the
    // count its definition carries and its weapon record hands over.
    DT_ENERGY_WEAPON_AMMO = 999,
    DT_MEDIA_PATH_SIZE = 4096,
};

// ---------------------------------------------------------------------------
// A text field of Size bytes that holds at most MaxChars characters.
template <size_t Size, size_t MaxChars = Size - 1>
struct dt_Text {
    static_assert(MaxChars < Size, "the text must end inside its field");
    char text[Size];

    // Clears the first MaxChars + 1 bytes and copies at most MaxChars
    // characters; a null text leaves the field empty.
    void Set(const char *value)
    {
        size_t n = value ? strnlen(value, MaxChars) : 0;
        if (n)
            memmove(text, value, n);
        memset(text + n, 0, MaxChars + 1 - n);
    }
    void Clear() { text[0] = '\0'; }
    // The text; it ends inside the field whenever it was written with Set.
    const char *c_str() const { return text; }
    // Its length, never counting past the field.
    size_t length() const { return strnlen(text, Size); }
    bool empty() const { return text[0] == '\0'; }
};

#pragma pack(push, 4)

// ---------------------------------------------------------------------------
// Mission statistics (ShellData byte 60). The simulation clears them when it
// builds its world and counts during the run; the debriefing reads them.
struct dt_Stats {
    int32_t kills;             // made by the player
    int32_t deaths;            // friendly losses
    int32_t shots;             // fired by the player's weapons
    int32_t hits;              // of the player's shots on units of other sides
    double elapsedSeconds;     // the mission's clock, stored every frame
    int32_t score;             // multiplayer
    int32_t teamScore;         // multiplayer
    int32_t flagCarrierKills;
    int32_t flagCarrierVictims;
    int32_t flagsCaptured;     // flag games; enemy buildings destroyed in strategic games
    int32_t flagsReturned;
    int32_t further[17];       // the simulation's own counters; the shell passes them through
};

// One weapon of a gear.
struct dt_GearHardPoint {
    int32_t token;                   // the weapon kind's state-file token
    dt_Text<16, 12> fileName;        // weapon geometry file name
    int32_t fileIndex;               // 1-based index of that file in the weapon's geometry list
    int32_t ammo;
    int32_t maxAmmo;                 // the same value as ammo when the shell writes it
    int32_t hardPointType;           // hard-point token: 164 "HP1" (the hand mount) to 171 "HP8", 172 "GRE"
    int32_t damaged;                 // 0 from the shell
};

// The variant of a gear: weapons, signatures, ratings, and the damage state
// that the simulation saves into it (read only when stateSaved is set; the
// shell leaves bytes 361 onwards as they are).
struct dt_GearVariant {
    dt_Text<16, 12> name;
    int32_t nWeapons;                // at most DT_MAX_WEAPONS
    int32_t activeWeapon;            // 1-based
    dt_GearHardPoint weapons[DT_MAX_WEAPONS];
    float iruv;                      // signatures
    float radar;
    float heat;
    float motion;
    float mag;
    int32_t sensors;                 // ratings
    int32_t fireControl;
    int32_t armor;                   // the simulation multiplies it by ten
    int32_t size;
    int32_t maneuver;                // the simulation clamps it to -4..4
    int32_t movement1;
    int32_t movement2;
    uint32_t perks;                  // dumped as one 64-bit word, perks first
    uint32_t flaws;
    uint8_t stateSaved;              // 0 from the shell
    uint8_t pad361[3];
    int32_t smokeLevel;              // 0 to 2
    int32_t limping;
    int32_t hitPoints;
    int32_t alive;
    int32_t fireControlStateCount;
    int32_t fireControlState[16];
    int32_t sensorStateCount;
    int32_t sensorState[16];
    int32_t brainFlag;
};

// A gear: chassis, camouflage and variant.
struct dt_Gear {
    dt_Text<13, 12> chassis;         // the simulation's gear file name
    dt_Text<15, 14> camouflage;      // material applied when not empty
    int32_t chassisIndex;            // the chassis record's index, counted from 1
    dt_GearVariant variant;
};

// A pilot of a mission record: name and gear.
struct dt_Pilot {
    dt_Text<16, 12> name;
    dt_Gear gear;
};

// A squadmate of the player's squad and how the mission left it.
struct dt_Mate {
    dt_Text<16, 12> name;
    int32_t status;                  // PILOT_STATUS; the launch caps injuries at 1
};

// Game types 0 to 3.
struct dt_SinglePlayer {
    int32_t nPilots;                 // at most DT_MAX_PILOTS
    dt_Pilot pilots[DT_MAX_PILOTS];  // slot 0 the player, 1 to 4 the squadmates
    int32_t nMates;                  // at most DT_MAX_MATES; 0 in training
    dt_Mate mates[DT_MAX_MATES];
};

// Game type 4: the player's fire team against the enemy's.
struct dt_InstantAction {
    int32_t nPilots;
    dt_Pilot pilots[DT_MAX_PILOTS];
    int32_t nEnemies;
    dt_Pilot enemies[DT_MAX_PILOTS];
    int32_t zero5688[3];
    // The shell's number of fire teams. The simulation reads this same word
    // as the instant-action lives (its SimData byte 6192).
    int32_t nFireTeams;
    int32_t zero5704;
};

// Game type 5. The simulation reads team and player number as 16-bit values
// (the low halves of the words).
struct dt_MultiPlayer {
    int32_t unused;
    int32_t team;                    // the player's group, 1 or 2
    int32_t playerNumber;            // 1
    int32_t nGears;                  // the simulation sets it to 1 when it takes the game over
    int32_t gameMode;                // 1 deathmatch, 2 steal the beacon, 3 capture the flag, 5 strategic, 6 duelist, -1 other
    dt_Gear gears[DT_MAX_MULTIPLAYER_GEARS];   // only the first is ever written
    uint8_t reserved5540[12];
    int32_t timeLimit;               // minutes
    int32_t killLimit;
    int32_t scoreLimit;
    int32_t lives[3];                // the same value three times
    uint8_t victoryOnFirstHit;
    uint8_t captain;                 // the player is the group master
    uint8_t friendlyFire;            // used by the simulation only in modes 3 and 5
    uint8_t pad5579;
};

// What the shell keeps across a simulation run, with the results the
// simulation writes back (from byte 4096 of the block).
struct ShellData {
    uint8_t inGame;                  // 1 after every launch
    uint8_t multiplayer;             // 1 for a network game
    uint8_t cleared;                 // 0 from instant-action and historical launches
    uint8_t pad3;
    GAME_TYPE gameType;              // GAME_NONE after debriefing
    dt_Text<16, 15> mission;         // selects the debriefing's mission record
    dt_Text<32, 31> pilotName;       // selects the debriefing's pilot record (a network game's: the
                                     // lobby profile played)
    uint8_t reserved56[4];
    dt_Stats stats;
    GAME_RESULT gameResult;
    int32_t squadRoster[DT_SQUAD_SLOTS];   // slot 0 -1 (the player); 1 to 4 pilot inventory indexes
    int32_t pilotStatus[DT_SQUAD_SLOTS];   // PILOT_STATUS by slot, written by the simulation
    uint8_t playTitleMovie;          // on the first entry, when 1
    uint8_t webLaunch;               // the shell was started from a web-launch file
    uint8_t pad222[2];
};

// The game-type area of SimData (byte 492). All three forms begin with a
// count, so SimData byte 512 is always the first pilot's (the player's) gear.
union dt_Mission {
    dt_SinglePlayer singlePlayer;
    dt_InstantAction instantAction;
    dt_MultiPlayer multiPlayer;
};

// What the simulation is to do (from byte 4320 of the block).
struct SimData {
    GAME_TYPE gameType;              // GAME_NONE: nothing handed over (--simonly)
    Network_API_Handle netAPI;       // the multiplayer session
    dt_Text<13, 12> world;           // world file; a name ending in "ann" is a binary world
    uint8_t resumeSave;              // 1: load savePath in place of world
    dt_Text<64, 63> savePath;        // the simulation save (".ann") to resume
    dt_Text<64, 63> shellSavePath;   // the current pilot's shell save (".sgm"); empty when none
    dt_Text<64, 63> shellSaveDir;    // its directory, or "tmp"
    uint8_t pad214[2];
    int32_t particles;               // options
    int32_t shadows;
    int32_t specularLighting;
    int32_t detailTexture;
    int32_t soundEffectsVolume;      // 0 to 100; the simulation multiplies by 100
    int32_t voiceVolume;
    int32_t musicVolume;
    int32_t soundQuality;
    uint8_t reserved248[13];
    dt_Text<200, 199> videoCardName; // the graphics options' profiler choice
    uint8_t pad461[3];
    int32_t videoCardSelected;       // the simulation's driver is this + 1
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t trilinearFiltering;
    int32_t colorDepth;
    int32_t clippingPlane;
    int32_t shellVolume;
    dt_Mission mission;
};

// The whole block.
struct DataTransfer {
    char mediaPath[DT_MEDIA_PATH_SIZE];   // written by the host; the shell only reads it
    ShellData shellData;
    SimData simData;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------
// The layout, checked.
#define DT_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(dt_Text<13, 12>) == 13, "text fields are their bytes");

static_assert(sizeof(dt_Stats) == 116, "dt_Stats");
DT_AT(dt_Stats, kills, 0);
DT_AT(dt_Stats, deaths, 4);
DT_AT(dt_Stats, shots, 8);
DT_AT(dt_Stats, hits, 12);
DT_AT(dt_Stats, elapsedSeconds, 16);
DT_AT(dt_Stats, score, 24);
DT_AT(dt_Stats, teamScore, 28);
DT_AT(dt_Stats, flagCarrierKills, 32);
DT_AT(dt_Stats, flagCarrierVictims, 36);
DT_AT(dt_Stats, flagsCaptured, 40);
DT_AT(dt_Stats, flagsReturned, 44);
DT_AT(dt_Stats, further, 48);

static_assert(sizeof(dt_GearHardPoint) == 40, "dt_GearHardPoint");
DT_AT(dt_GearHardPoint, token, 0);
DT_AT(dt_GearHardPoint, fileName, 4);
DT_AT(dt_GearHardPoint, fileIndex, 20);
DT_AT(dt_GearHardPoint, ammo, 24);
DT_AT(dt_GearHardPoint, maxAmmo, 28);
DT_AT(dt_GearHardPoint, hardPointType, 32);
DT_AT(dt_GearHardPoint, damaged, 36);

static_assert(sizeof(dt_GearVariant) == 520, "dt_GearVariant");
DT_AT(dt_GearVariant, name, 0);
DT_AT(dt_GearVariant, nWeapons, 16);
DT_AT(dt_GearVariant, activeWeapon, 20);
DT_AT(dt_GearVariant, weapons, 24);
DT_AT(dt_GearVariant, iruv, 304);
DT_AT(dt_GearVariant, radar, 308);
DT_AT(dt_GearVariant, heat, 312);
DT_AT(dt_GearVariant, motion, 316);
DT_AT(dt_GearVariant, mag, 320);
DT_AT(dt_GearVariant, sensors, 324);
DT_AT(dt_GearVariant, fireControl, 328);
DT_AT(dt_GearVariant, armor, 332);
DT_AT(dt_GearVariant, size, 336);
DT_AT(dt_GearVariant, maneuver, 340);
DT_AT(dt_GearVariant, movement1, 344);
DT_AT(dt_GearVariant, movement2, 348);
DT_AT(dt_GearVariant, perks, 352);
DT_AT(dt_GearVariant, flaws, 356);
DT_AT(dt_GearVariant, stateSaved, 360);
DT_AT(dt_GearVariant, smokeLevel, 364);
DT_AT(dt_GearVariant, limping, 368);
DT_AT(dt_GearVariant, hitPoints, 372);
DT_AT(dt_GearVariant, alive, 376);
DT_AT(dt_GearVariant, fireControlStateCount, 380);
DT_AT(dt_GearVariant, fireControlState, 384);
DT_AT(dt_GearVariant, sensorStateCount, 448);
DT_AT(dt_GearVariant, sensorState, 452);
DT_AT(dt_GearVariant, brainFlag, 516);

static_assert(sizeof(dt_Gear) == 552, "dt_Gear");
DT_AT(dt_Gear, chassis, 0);
DT_AT(dt_Gear, camouflage, 13);
DT_AT(dt_Gear, chassisIndex, 28);
DT_AT(dt_Gear, variant, 32);

static_assert(sizeof(dt_Pilot) == 568, "dt_Pilot");
DT_AT(dt_Pilot, name, 0);
DT_AT(dt_Pilot, gear, 16);

static_assert(sizeof(dt_Mate) == 20, "dt_Mate");
DT_AT(dt_Mate, status, 16);

static_assert(sizeof(dt_SinglePlayer) == 3248, "dt_SinglePlayer");
DT_AT(dt_SinglePlayer, nPilots, 0);
DT_AT(dt_SinglePlayer, pilots, 4);
DT_AT(dt_SinglePlayer, nMates, 2844);
DT_AT(dt_SinglePlayer, mates, 2848);

static_assert(sizeof(dt_InstantAction) == 5708, "dt_InstantAction");
DT_AT(dt_InstantAction, nPilots, 0);
DT_AT(dt_InstantAction, pilots, 4);
DT_AT(dt_InstantAction, nEnemies, 2844);
DT_AT(dt_InstantAction, enemies, 2848);
DT_AT(dt_InstantAction, zero5688, 5688);
DT_AT(dt_InstantAction, nFireTeams, 5700);
DT_AT(dt_InstantAction, zero5704, 5704);

static_assert(sizeof(dt_MultiPlayer) == 5580, "dt_MultiPlayer");
DT_AT(dt_MultiPlayer, team, 4);
DT_AT(dt_MultiPlayer, playerNumber, 8);
DT_AT(dt_MultiPlayer, nGears, 12);
DT_AT(dt_MultiPlayer, gameMode, 16);
DT_AT(dt_MultiPlayer, gears, 20);
DT_AT(dt_MultiPlayer, timeLimit, 5552);
DT_AT(dt_MultiPlayer, killLimit, 5556);
DT_AT(dt_MultiPlayer, scoreLimit, 5560);
DT_AT(dt_MultiPlayer, lives, 5564);
DT_AT(dt_MultiPlayer, victoryOnFirstHit, 5576);
DT_AT(dt_MultiPlayer, captain, 5577);
DT_AT(dt_MultiPlayer, friendlyFire, 5578);

static_assert(sizeof(ShellData) == 224, "ShellData");
DT_AT(ShellData, inGame, 0);
DT_AT(ShellData, multiplayer, 1);
DT_AT(ShellData, cleared, 2);
DT_AT(ShellData, gameType, 4);
DT_AT(ShellData, mission, 8);
DT_AT(ShellData, pilotName, 24);
DT_AT(ShellData, stats, 60);
DT_AT(ShellData, gameResult, 176);
DT_AT(ShellData, squadRoster, 180);
DT_AT(ShellData, pilotStatus, 200);
DT_AT(ShellData, playTitleMovie, 220);
DT_AT(ShellData, webLaunch, 221);

static_assert(sizeof(dt_Mission) == 5708, "the game-type area");
static_assert(sizeof(SimData) == 6200, "SimData");
DT_AT(SimData, gameType, 0);
DT_AT(SimData, netAPI, 4);
DT_AT(SimData, world, 8);
DT_AT(SimData, resumeSave, 21);
DT_AT(SimData, savePath, 22);
DT_AT(SimData, shellSavePath, 86);
DT_AT(SimData, shellSaveDir, 150);
DT_AT(SimData, particles, 216);
DT_AT(SimData, shadows, 220);
DT_AT(SimData, specularLighting, 224);
DT_AT(SimData, detailTexture, 228);
DT_AT(SimData, soundEffectsVolume, 232);
DT_AT(SimData, voiceVolume, 236);
DT_AT(SimData, musicVolume, 240);
DT_AT(SimData, soundQuality, 244);
DT_AT(SimData, videoCardName, 261);
DT_AT(SimData, videoCardSelected, 464);
DT_AT(SimData, screenWidth, 468);
DT_AT(SimData, screenHeight, 472);
DT_AT(SimData, trilinearFiltering, 476);
DT_AT(SimData, colorDepth, 480);
DT_AT(SimData, clippingPlane, 484);
DT_AT(SimData, shellVolume, 488);
DT_AT(SimData, mission, 492);

static_assert(sizeof(DataTransfer) == 4096 + 224 + 6200, "DataTransfer");
DT_AT(DataTransfer, shellData, 4096);
DT_AT(DataTransfer, simData, 4320);

#undef DT_AT

// The entry points of the two deliverables.
extern "C" {
typedef int (*Deliverable_Entry)(char *cmdline, DataTransfer *transfer);
}
