// The save-game records: a campaign save (SGSave) holds what the shell needs
// to resume a campaign at a mission boundary (the save it follows, the
// mission and its result, the player's statistics and gear, which squad
// mates fly and which wait, every mate's gear and fitness); the
// instant-action record (SGSaveInstant) holds that screen's teams. Both go to
// disk as their exact memory image, scrambled, so every offset, width and
// padding byte below is a file format. Texts are 4,095-byte fields holding at
// most 4,094 characters, zero after the terminator; padding is zero.
//
// The functions copy between the records and the shell's live objects:
// "Update" fills a record from them, "Downdate" restores them as the record
// has them, "Redate" rebuilds the teams from the record under the squad rules
// of the mission now current. A character index is a position in the squad's
// pilot inventory ("GAMECHRS"); -1 is no mate. Indexes and counts read from a
// record are checked against its arrays before use. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct ShellData;
class mt7_Campaign;
class mt7_CharacterInfo;
class mt7_GearConstruction;
class mt7_GearInfo;
class mt7_MissionInfo;
class mt7_SquadConstruction;
class mt7_Team;

enum {
    SG_TEXT_SIZE = 4095,
    SG_WEAPON_SLOTS = 7,
    SG_PF_KEYS = 11,
    SG_ACTIVE_MATES = 4,
    SG_MAX_MATES = 20,
    SG_INSTANT_SLOTS = 5,
};

#pragma pack(push, 1)

struct SGWeapon {
    uint8_t used;
    uint8_t pad1[3];
    int32_t hardPoint;
    int32_t weaponCode;
    int32_t weaponKind;
    char fileName[SG_TEXT_SIZE];
    uint8_t pad4111;
    float ammo;
};

struct SGGear {
    int32_t chassisIndex;   // written for the reader's information, never read back
    char chassis[SG_TEXT_SIZE];
    char variant[SG_TEXT_SIZE];
    uint8_t pad8194[2];
    int32_t amount;
    int32_t mainWeapon;
    SGWeapon weapons[SG_WEAPON_SLOTS];
    int32_t stats[7];
    uint32_t perksFlawsMask[2];
    int32_t perksFlawsKeys[SG_PF_KEYS];
};

struct SGMate {
    int32_t injuryTimeOut;   // 0 fit; n > 0 sits out n more missions; -1 out of the campaign
    SGGear gear;
};

struct SGPlayerStats {
    int32_t difficulty;
    int32_t kills;
    int32_t killed;
    int32_t nfired;
    int32_t nhit;
    float accuracy;
    int32_t sorties;
};

struct SGPlayer {
    SGPlayerStats stats;
    SGGear gear;
    int32_t activeMates[SG_ACTIVE_MATES];   // first team, slot order, -1 after the last
    int32_t availableMates[SG_MAX_MATES];   // reserve team, in order, -1 after the last
};

enum {
    SG_RETURN_SAVE = 0,
    SG_LAUNCH_SAVE = 1
};

struct SGSave {
    int32_t saveKind;        // SG_LAUNCH_SAVE or SG_RETURN_SAVE
    int32_t missionResult;   // return save: the simulation's GAME_RESULT; launch save: -1
    char previousSavePath[SG_TEXT_SIZE];
    char thisSavePath[SG_TEXT_SIZE];
    char missionName[SG_TEXT_SIZE];
    uint8_t pad12293[3];
    SGPlayer player;
    int32_t mateCount;
    SGMate mates[SG_MAX_MATES];
};

struct SGInstantSlot {
    int32_t status;   // -1 empty, 0 placed, 2 switched off
    SGGear gear;
};

struct SGSaveInstant {
    int32_t terrain;
    int32_t fireTeams;
    SGInstantSlot actioneers[SG_INSTANT_SLOTS];
    SGInstantSlot enemies[SG_INSTANT_SLOTS];
};

#pragma pack(pop)

static_assert(sizeof(SGWeapon) == 4116, "SGWeapon");
static_assert(offsetof(SGWeapon, fileName) == 16 && offsetof(SGWeapon, ammo) == 4112, "SGWeapon");
static_assert(sizeof(SGGear) == 37096, "SGGear");
static_assert(offsetof(SGGear, variant) == 4099 && offsetof(SGGear, amount) == 8196, "SGGear");
static_assert(offsetof(SGGear, weapons) == 8204 && offsetof(SGGear, stats) == 37016, "SGGear");
static_assert(offsetof(SGGear, perksFlawsMask) == 37044 && offsetof(SGGear, perksFlawsKeys) == 37052, "SGGear");
static_assert(sizeof(SGMate) == 37100, "SGMate");
static_assert(sizeof(SGPlayer) == 37220, "SGPlayer");
static_assert(offsetof(SGPlayer, activeMates) == 37124 && offsetof(SGPlayer, availableMates) == 37140, "SGPlayer");
static_assert(sizeof(SGSave) == 791520, "SGSave");
static_assert(offsetof(SGSave, thisSavePath) == 4103 && offsetof(SGSave, missionName) == 8198, "SGSave");
static_assert(offsetof(SGSave, player) == 12296 && offsetof(SGSave, mateCount) == 49516, "SGSave");
static_assert(offsetof(SGSave, mates) == 49520, "SGSave");
static_assert(sizeof(SGSaveInstant) == 371008, "SGSaveInstant");
static_assert(offsetof(SGSaveInstant, enemies) == 185508, "SGSaveInstant");

// The shell's one buffer of each record for the whole run.
extern SGSave g_SGSave;
extern SGSaveInstant g_SGSaveInstant;

// Zeroes the field, then copies at most 4,094 characters of text (null: empty).
void SGSetText(char (&field)[SG_TEXT_SIZE], const char *text);
// True when the field's text ends inside it, as every record the shell writes has it.
bool SGTextEnds(const char (&field)[SG_TEXT_SIZE]);

// Gear.
void UpdateSGGear(SGGear *gear, mt7_GearInfo *variant, int chassisIndex);
void DowndateSGGear(mt7_GearInfo *variant, SGGear *gear);
// Selects the record's variant in gear construction, creating an empty one
// for the chassis when it is missing, and restores it; skipped when neither works.
void RestoreSGGear(mt7_GearConstruction *gears, SGGear *gear);

// Campaign save, into the record.
void InitSGMates(SGSave *save, mt7_SquadConstruction *squad);
void InitSGMatesGears(SGMate *mates, mt7_GearConstruction *gears, mt7_SquadConstruction *squad);
void UpdateSGMatesGears(SGMate *mates, mt7_GearConstruction *gears, mt7_SquadConstruction *squad);
void UpdateSGMatesInjuryTimeOut(SGMate *mates);
void UpdateSGMatesReturnStatus(SGMate *mates, const ShellData *shellData, const mt7_MissionInfo *mission);
void UpdateSGPlayerStats(SGPlayer *player, const mt7_CharacterInfo *pilot);
void UpdateSGPlayerActiveMates(SGPlayer *player, int count, const int *indexes);
void UpdateSGPlayerAvailableMates(SGPlayer *player, int count, const int *indexes);

// Campaign save, out of the record.
void DowndateSGPlayerStats(mt7_CharacterInfo *pilot, const SGPlayer *player);
void DowndateSGPlayerGear(mt7_GearConstruction *gears, SGPlayer *player);
void DowndateSGMatesGears(mt7_GearConstruction *gears, SGMate *mates, int count);
void DowndateSGMission(mt7_Campaign *campaign, const SGSave *save);
long DowndateSGPlayerPilotInfo(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, mt7_CharacterInfo *pilot,
                               SGPlayer *player);
void DowndateSGActiveMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, SGSave *save);
void DowndateSGAvailableMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, SGSave *save);
void RedateSGAvailableMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, mt7_Campaign *campaign,
                            SGSave *save);
void RedateSGActiveMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, mt7_Campaign *campaign,
                         SGSave *save);

// Instant action: the player's team ("actioneers") and the enemy team, five
// members each, as the instant-action screen holds them; a null team is
// passed over.
void SaveInstantActionTeams(SGSaveInstant *record, mt7_Team *actioneers, mt7_Team *enemies,
                            mt7_GearConstruction *gears);
// The members' gears (names and threat) from the record; statuses are not set.
void LoadInstantActionGears(SGSaveInstant *record, mt7_Team *actioneers, mt7_Team *enemies,
                            mt7_GearConstruction *gears);
