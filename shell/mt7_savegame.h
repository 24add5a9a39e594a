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

#include "shell/mt7_sgrecords.h"

struct ShellData;
class mt7_Campaign;
class mt7_CharacterConstruction;
class mt7_GearConstruction;
class mt7_GearInfo;
class mt7_SquadConstruction;

// The write used for save files; tests put a failing one in its place to
// stand for a full disk. Same contract as POSIX write.
extern ssize_t (*mt7_SaveFileWrite)(int fd, const void *data, size_t size);

// Writes size bytes to path through a flushed temporary file renamed over
// it; false (and the old file untouched, no temporary left) on any failure.
bool mt7_WriteFileSafely(const std::string &path, const void *data, size_t size);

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

    // kind: SG_LAUNCH_SAVE or SG_RETURN_SAVE; newBranch 1 copies the
    // current save into a new branch. Always 0.
    int SaveGame(int kind, int newBranch);
    // 0, or -1 when the file cannot be read as a save (nothing changed then).
    int LoadGame(const char *path, int *kind);
    // slot: first-team slot 0 (the player) to 3. Always 0.
    int SaveGearConfiguration(int slot, mt7_GearInfo *variant);
    int SaveSquadConfiguration();
    // The instant-action record as it is held; -1 when it cannot be written.
    int SaveInstant();
    // 0, or -1 when there is no readable file; restores the slots' gears.
    int LoadInstant();

    // "<preference directory>/save/<pilot record file>", empty without a
    // current pilot or with a record file name that is not a plain name.
    std::string PilotDirectory() const;

private:
    // Fills g_SGSave from the pilot's latest save; false (record zeroed)
    // when there is none that reads as sound.
    bool Read_Current_Save();
    void Fill_Launch_Save();
    void Fill_Return_Save();
};
