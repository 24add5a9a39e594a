#include "shell/netshell/list_records.h"

#include "host/mt7_log.h"
#include "shell/netshell/record_packing.h"

nf_PlayerStat::nf_PlayerStat(const NETFunc::PlayerStat *stat)
{
    if (!stat)
        return;
    static_cast<NETFunc::PlayerStat &>(*this) = *stat;
    m_cursor = m_body;
    UnpackRecord();
}

void nf_PlayerStat::Init()
{
    m_kills = m_deaths = m_shots = m_hits = m_score = 0;
    m_holdKills = m_holderKills = m_flagCount = m_returns = 0;
    m_time = 0;
}

// Behind the library's part, in wire order (shots and hits first), and a
// closing zero word.
bool nf_PlayerStat::PackRecord()
{
    NETFunc::PlayerStat::Pack();
    ns_PackWriter w(*this);
    w.I32(m_shots);
    w.I32(m_hits);
    w.I32(m_kills);
    w.I32(m_deaths);
    w.I32(m_score);
    w.I32(m_holdKills);
    w.I32(m_holderKills);
    w.U32(m_time);
    w.I32(m_flagCount);
    w.I32(m_returns);
    w.U32(0);
    if (w.Ok())
        return true;
    mt7_log(MT7_LOG_ERROR, "lobby: the statistics of %s do not fit a record; not packed", GetName());
    m_size = 0;
    m_cursor = m_body;
    return false;
}

bool nf_PlayerStat::UnpackRecord()
{
    // The library's part overwrites name, group and key: kept to be put
    // back when the body does not read.
    const NETFunc::KeyStruct key = m_key;
    const std::string name = m_name;
    const int8_t group = m_group;
    NETFunc::PlayerStat::Unpack();
    ns_PackReader r(*this);
    Byte_Cursor &in = r.In();
    int32_t v[9] = {};
    uint32_t time = 0;
    const bool ok = IsValid() && in.Read_I32(v[0]) && in.Read_I32(v[1]) && in.Read_I32(v[2]) &&
                    in.Read_I32(v[3]) && in.Read_I32(v[4]) && in.Read_I32(v[5]) && in.Read_I32(v[6]) &&
                    in.Read_U32(time) && in.Read_I32(v[7]) && in.Read_I32(v[8]) && r.Done();
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "lobby: a statistics record of %d bytes does not read", m_size);
        m_key = key;
        m_name = name;
        m_group = group;
        m_valid = false;
        return false;
    }
    m_shots = v[0];
    m_hits = v[1];
    m_kills = v[2];
    m_deaths = v[3];
    m_score = v[4];
    m_holdKills = v[5];
    m_holderKills = v[6];
    m_time = time;
    m_flagCount = v[7];
    m_returns = v[8];
    return true;
}

nf_AIPlayer::nf_AIPlayer(const NETFunc::AIPlayer *ai)
{
    if (!ai)
        return;
    static_cast<NETFunc::AIPlayer &>(*this) = *ai;
    // A record without a body keeps the library parts it was given.
    if (m_size)
        NETFunc::AIPlayer::Unpack();
}
