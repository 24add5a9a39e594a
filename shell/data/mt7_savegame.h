// Saving and loading games. A campaign is saved as a chain of scrambled
// SGSave files: a launch save as a mission starts and a return save after
// it, each naming the save it follows. They live in
//   <preference directory>/save/<pilot record file>/<branch %08x>/<save %08x>.sgm
// where the pilot record's counters number the branches and the saves (save
// numbers run across branches) and its lastsave names the latest save.
// Replaying from an older save opens a new branch. Instant action keeps one
// setup file, "instanta.sgm" in the preference directory.
//
// Every save is written whole to a temporary file in the same folder, flushed
// to the disk and renamed over the old file, so a crash or a full disk leaves
// the previous save as it was. A save file is only taken when it has the
// record's exact length and a sound record after descrambling; anything else
// counts as no save. Main thread only (the record buffers and the
// scrambler's key are shared).
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "common/core/tech_wllist.h"
#include "host/win32_find.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_sgrecords.h"

struct ShellData;
class mt7_Campaign;
class mt7_CharacterConstruction;
class mt7_GearConstruction;
class mt7_GearInfo;
class mt7_ItemSource;
class ovu_Region;
class mt7_SquadConstruction;
class mt7_Team;

// Reads a campaign save into out, descrambled: false when the file does not
// open, has not exactly the record's length or holds no sound record (out is
// then unchanged).
bool mt7_ReadSGSave(const char *path, SGSave *out);
// Scrambles a copy of the record and writes it safely.
bool mt7_WriteSGSave(const char *path, const SGSave &save);
bool mt7_ReadSGSaveInstant(const char *path, SGSaveInstant *out);
bool mt7_WriteSGSaveInstant(const char *path, const SGSaveInstant &save);

// "<preference directory>/instanta.sgm".
std::string mt7_InstantSavePath();

// The entries of the "ABOUTMSN" item ("TXT"): 128 bytes each, describing
// how each listable kind of save of each mission shows in the load screen.
enum {
    ABOUT_MISSION_SIZE = 128
};
enum {
    ABOUT_LAUNCH_SAVE = 0,
    ABOUT_SIM_SAVE = 1,
    ABOUT_RETURN_SAVE = 2
};
#pragma pack(push, 1)
struct mt7_AboutMission {
    char key[16];    // the mission name, or a world file's base name
    char text[64];   // the load screen's list text
    char aboutFile[16];
    char picture[16];   // may be empty
    int32_t kind;       // ABOUT_LAUNCH_SAVE, ABOUT_SIM_SAVE or ABOUT_RETURN_SAVE
    uint8_t unused[12];
};
#pragma pack(pop)
static_assert(sizeof(mt7_AboutMission) == ABOUT_MISSION_SIZE, "mt7_AboutMission");

// The number of simulation saves (".ann" world files) in a campaign save's
// folder that name that save as the one their mission was launched from.
// out (null, or MAX_PATH bytes) gets the path of the one numbered index in
// listing order, or with index -1 the newest one (the folder alone when
// none matched).
int FindSimSavesForLaunch(const char *savePath, int index, char *out);
// 1 when the world file fileName in the save's folder names savePath
// (ignoring case) as its launching save, else 0.
int IsSimSaveFromThisLaunch(const char *savePath, const char *fileName);

// The shell's controls by their layout names ("ia_fire_teams.ranger"); a
// control the shell does not have, or no finder, gives null.
struct mt7_ShellControls {
    ovu_Region *(*find)(void *cookie, const char *name) = nullptr;
    void *cookie = nullptr;
    ovu_Region *Get(const char *name) const { return find ? find(cookie, name) : nullptr; }
};

// The instant-action screen's controls and the record: the number of fire
// teams (ranger "ia_fire_teams.ranger"), the terrain (list box
// "ia_terrain.lb") and the members switched on ("ia_pilot_s0.sw" to
// "ia_pilot_s4.sw" for the player's team, "ia_enemy_s1.sw" to
// "ia_enemy_s5.sw" for the enemies). Each does nothing without its control.
void SaveInstantActionNFireTeams(SGSaveInstant *record, const mt7_ShellControls &controls);
void LoadInstantActionNFireTeams(SGSaveInstant *record, const mt7_ShellControls &controls);
void SaveInstantActionMission(SGSaveInstant *record, const mt7_ShellControls &controls);
void LoadInstantActionMission(SGSaveInstant *record, const mt7_ShellControls &controls);
void LoadInstantActionActiveStatus(SGSaveInstant *record, const mt7_ShellControls &controls);

// The shell's save-game operations over the objects they copy between: the
// current pilot, the squad's teams, gear construction, the campaign and the
// transfer block's ShellData (the results of the last mission).
class mt7_SaveGames {
public:
    mt7_CharacterConstruction *m_characters = nullptr;
    mt7_SquadConstruction *m_squad = nullptr;
    mt7_GearConstruction *m_gears = nullptr;
    mt7_Campaign *m_campaign = nullptr;
    const ShellData *m_shellData = nullptr;
    mt7_ItemSource *m_memMap = nullptr;   // where "ABOUTMSN" is fetched

    // The load screen's lists, one entry per listed save, in parallel.
    tech_WLList<std::string> m_saveList{20};        // full path of the file
    tech_WLList<std::string> m_aboutFileList{20};   // the mission's about-file
    tech_WLList<std::string> m_msnImageList{20};    // its picture, or ""
    tech_WLList<long> m_timeList{20};               // last-write time, seconds
    tech_WLList<int> m_branchAbleList{20};          // 1: starting here opens a branch

    // kind: SG_LAUNCH_SAVE or SG_RETURN_SAVE; newBranch 1 copies the
    // current save into a new branch. Always 0.
    int SaveGame(int kind, int newBranch);
    // 0, or -1 when the file cannot be read as a save (nothing changed then).
    int LoadGame(const char *path, int *kind);
    // slot: first-team slot 0 (the player) to 3. Always 0.
    int SaveGearConfiguration(int slot, mt7_GearInfo *variant);
    int SaveSquadConfiguration();
    // The instant-action teams (null until that screen gives them), and the
    // record written with them; -1 when it cannot be written.
    mt7_ShellControls m_controls;
    mt7_Team *m_instantActioneers = nullptr;
    mt7_Team *m_instantEnemies = nullptr;
    int SaveInstant();
    // 0, or -1 when there is no readable file; restores the slots' gears
    // into gear construction and the teams.
    int LoadInstant();
    // Instant action keeps no gear or squad save of its own.
    int SaveInstantGearConfiguration(int, int, mt7_GearInfo *) { return 0; }
    int SaveInstantSquadConfiguration() { return 0; }

    enum {
        SAVE_INFO_TEXT_SIZE = 64
    };
    // Lists one file found in a branch folder (dir ends with "/"): a
    // campaign save by its mission and kind, a world file by its base name,
    // each only when "ABOUTMSN" describes it. text (SAVE_INFO_TEXT_SIZE
    // bytes) gets the list text. 0 when listed, else -1.
    int process_SaveInfo(char *text, const char *dir, const WIN32_FIND_DATA *found);
    void clear_SaveInfoList();

    // "<preference directory>/save/<pilot record file>", empty without a
    // current pilot or with a record file name that is not a plain name.
    std::string PilotDirectory() const;
    // The same for any pilot of the inventory.
    std::string PilotDirectory(const mt7_CharacterInfo *pilot) const;

private:
    // Fills g_SGSave from the pilot's latest save; false (record zeroed)
    // when there is none that reads as sound.
    bool Read_Current_Save();
    // activeMates := the first team's mates in slots 1 to 4, in slot order.
    void Update_Active_Mates();
    void Fill_Launch_Save();
    void Fill_Return_Save();
};
