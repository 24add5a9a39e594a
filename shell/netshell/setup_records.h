// The lobby's setup records, each the library's record plus its packet:
// nf_PlayerSetup, what a player brings into a game (gear by catalogue index,
// variant, cammo; his threat values travel in the library's player blob), and nf_GameSetup, the rules of one game. The
// launch window packs them and the library carries them; every peer unpacks
// them into the same record, naming catalogue entries by index or value
// (ns_GameSpecs). A game's type and stock flag live in the library's user
// field of the game (bytes 0-3 and 4), which the library packs in front of
// the rules and every game list carries. Pack refuses a record that does not
// fit the 248-byte body (false, logged, nothing sent); Unpack refuses a body
// that ends early and leaves the record as it was. Records are plain values;
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "shell/netfunc/netfunc.h"
#include "shell/netshell/game_catalogue.h"

class nf_PlayerSetup : public NETFunc::PlayerSetup {
public:
    enum { NAME_FIELD = 64, CAMMO_FIELD = 256 };

    nf_PlayerSetup();
    explicit nf_PlayerSetup(const NETFunc::KeyStruct *key);
    // The player's library data, and the threat values his setup carries.
    explicit nf_PlayerSetup(const NETFunc::Player *player);

    void Init();
    using NETFunc::Key::SetKey;
    // The player's name, cut to the library's field.
    void SetName(const char *name);
    void SetGearCRC(long crc);
    long GetGearCRC() const { return static_cast<long>(m_gearCRC); }
    void SetGearIndex(long index);
    long GetGearIndex() const { return m_gearIndex; }
    void SetChassisName(const char *name);
    const char *GetChassisName() const { return m_chassisName; }
    void SetVariantName(const char *name);
    const char *GetVariantName() const { return m_variantName; }
    void SetCammoFile(const char *name);
    const char *GetCammoFile() const { return m_cammoFile; }
    void SetThreat(int threat);
    // The threat values live in the player's blob (the library's).
    int GetThreat() const;
    void SetMaxThreat(long max);
    long GetMaxThreat() const;

    void Pack() override { PackRecord(); }
    void Unpack() override { UnpackRecord(); }
    // False (logged, the packet emptied) when the record does not fit.
    bool PackRecord();
    // False when the body ends early; the record is then unchanged.
    bool UnpackRecord();
    // The record in a saved list: its library part (name, blob), then the
    // packed record. A read that fails leaves the record unchanged.
    bool WriteFileRecord(FILE *file);
    bool ReadFileRecord(FILE *file);

private:
    char m_chassisName[NAME_FIELD] = {};
    char m_variantName[NAME_FIELD] = {};
    char m_cammoFile[CAMMO_FIELD] = {};
    uint32_t m_gearCRC = 0;
    int32_t m_gearIndex = 0;
    int32_t m_maxThreat = 0;
};

class nf_GameSetup : public NETFunc::GameSetup {
public:
    enum { MISSION_NAME_FIELD = 60, FILE_FIELD = 256, CAMMO_FIELD = 256, WEAPON_FLAGS = 6 };

    nf_GameSetup();
    explicit nf_GameSetup(const NETFunc::KeyStruct *key);
    explicit nf_GameSetup(const NETFunc::Game *game);

    void Init();
    using NETFunc::Key::SetKey;
    // The game's name, cut to the library's field.
    void SetName(const char *name);
    void SetType(ns_GameSpecs::Type type);
    ns_GameSpecs::Type GetType() const;
    void SetScoreLimit(int v) { m_scoreLimit = v; }
    int GetScoreLimit() const { return m_scoreLimit; }
    void SetTimeLimit(int v) { m_timeLimit = v; }
    int GetTimeLimit() const { return m_timeLimit; }
    void SetKillLimit(int v) { m_killLimit = v; }
    int GetKillLimit() const { return m_killLimit; }
    void SetLives(int v) { m_lives = v; }
    int GetLives() const { return m_lives; }
    void SetFileCRC(long crc);
    long GetFileCRC() const { return static_cast<long>(m_missionCRC); }
    const char *GetFileName() const { return m_fileName; }
    const char *GetMissionName() const { return m_missionName; }
    void SetDifficulty(char v) { m_difficulty = static_cast<int8_t>(v); }
    int GetDifficulty() const { return m_difficulty; }
    void SetStockVehiclesOnly(bool flag);
    bool GetStockVehiclesOnly();
    void SetMaxPlayerThreat(int v) { m_maxPlayerThreat = v; }
    int GetMaxPlayerThreat() const { return m_maxPlayerThreat; }
    void SetFriendlyFire(bool v) { m_friendlyFire = v; }
    bool IsFriendlyFire() const { return m_friendlyFire; }
    void SetValidWeapon(int i, bool v);
    bool IsValidWeapon(int i) const;
    const bool *GetValidWeapons() const { return m_validWeapon; }
    void SetVictoryCondition(ns_GameSpecs::VictoryCondition v) { m_victoryCondition = v; }
    ns_GameSpecs::VictoryCondition GetVictoryCondition() const { return m_victoryCondition; }
    void SetCammoFile(int i, const char *name);
    const char *GetCammoFile(int i) const;
    // The rules as text, behind the game's name; 0 when fewer than 2000
    // bytes are left for them.
    int toString(char *buffer, size_t size) const;

    void Pack() override { PackRecord(); }
    void Unpack() override { UnpackRecord(); }
    bool PackRecord();
    bool UnpackRecord();
    // The record in a saved list: its library part (name, size, groups,
    // flags), then the packed record. A read that fails leaves the record
    // unchanged.
    bool WriteFileRecord(FILE *file);
    bool ReadFileRecord(FILE *file);

private:
    void Find_Mission();
    void SetSyncLaunch(bool on);

    int32_t m_scoreLimit = 0, m_timeLimit = 0, m_killLimit = 0, m_lives = 0;
    int8_t m_difficulty = 1;
    bool m_stockVehiclesOnly = false;
    int32_t m_maxPlayerThreat = 1000;
    bool m_friendlyFire = false;
    int32_t m_victoryCondition = 0;
    char m_cammofile[2][CAMMO_FIELD] = {};
    bool m_validWeapon[WEAPON_FLAGS] = {};
    uint32_t m_missionCRC = 0;
    char m_missionName[MISSION_NAME_FIELD] = {};
    char m_fileName[FILE_FIELD] = {};
};
