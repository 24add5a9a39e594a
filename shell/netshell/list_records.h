// The records of the two game lists the library keeps for the lobby: a
// player's statistics of a game (nf_PlayerStat: the library's name, group
// and key, then ten counters) and an AI player (nf_AIPlayer: the library's
// record as it is). The lobby's list handlers unpack them from the list
// messages (shell/netfunc/netfunc.h). Plain values; UI thread only.
#pragma once

#include <cstdint>

#include "shell/netfunc/netfunc.h"

class nf_PlayerStat : public NETFunc::PlayerStat {
public:
    nf_PlayerStat() = default;
    // The library record's parts, then the counters from the body it carries.
    explicit nf_PlayerStat(const NETFunc::PlayerStat *stat);

    void Init();
    void SetKills(int v) { m_kills = v; }
    int GetKills() const { return m_kills; }
    void SetDeaths(int v) { m_deaths = v; }
    int GetDeaths() const { return m_deaths; }
    void SetShots(int v) { m_shots = v; }
    int GetShots() const { return m_shots; }
    void SetHits(int v) { m_hits = v; }
    int GetHits() const { return m_hits; }
    void SetScore(int v) { m_score = v; }
    int GetScore() const { return m_score; }
    void SetHoldKills(int v) { m_holdKills = v; }
    int GetHoldKills() const { return m_holdKills; }
    void SetHolderKills(int v) { m_holderKills = v; }
    int GetHolderKills() const { return m_holderKills; }
    void SetFlags(int v) { m_flagCount = v; }
    int GetFlags() const { return m_flagCount; }
    void SetReturns(int v) { m_returns = v; }
    int GetReturns() const { return m_returns; }
    void SetTime(unsigned long v) { m_time = static_cast<uint32_t>(v); }
    unsigned long GetTime() const { return m_time; }

    void Pack() override { PackRecord(); }
    void Unpack() override { UnpackRecord(); }
    // False (logged, the packet emptied) when the record does not fit.
    bool PackRecord();
    // False (IsValid false) when the body ends early: the record stays as it was.
    bool UnpackRecord();

private:
    int32_t m_kills = 0, m_deaths = 0, m_shots = 0, m_hits = 0, m_score = 0;
    int32_t m_holdKills = 0, m_holderKills = 0, m_flagCount = 0, m_returns = 0;
    uint32_t m_time = 0;
};

class nf_AIPlayer : public NETFunc::AIPlayer {
public:
    nf_AIPlayer() = default;
    // The library record's parts, read again from the body it carries.
    explicit nf_AIPlayer(const NETFunc::AIPlayer *ai);
};
