// A player record as the network library hands it to the lobby (message
// 0x2B64, and the store of a player list): built by hand for the lobby's
// tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/net/netfunc_codes.h"

inline void Lobby_Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Lobby_Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Id, group, flags, the list key (kind `listKind`, then the game key 9),
// the player key, then his name, no setup, and his threat and own limit in
// the blob.
inline std::vector<uint8_t> Lobby_Player_Record(uint16_t id, int8_t group, uint32_t flags, int32_t threat,
                                                int32_t maxThreat = 0, uint8_t listKind = NF_KEY_PLAYER_LIST)
{
    std::vector<uint8_t> out;
    Lobby_Put16(out, id);
    out.push_back(static_cast<uint8_t>(group));
    out.push_back(0);
    Lobby_Put32(out, flags);
    Lobby_Put16(out, 0);
    Lobby_Put16(out, 3);   // the player key's length
    Lobby_Put16(out, 2);   // the list key's length
    std::vector<uint8_t> list(12, 0);
    list[0] = listKind;
    list[1] = 9;
    out.insert(out.end(), list.begin(), list.end());
    std::vector<uint8_t> key(14, 0);
    key[0] = NF_KEY_PLAYER;
    key[1] = static_cast<uint8_t>(id);
    key[2] = static_cast<uint8_t>(id >> 8);
    out.insert(out.end(), key.begin(), key.end());
    for (char c : std::string("p") + std::to_string(id))
        out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
    out.push_back(0);   // no setup
    out.push_back(8);
    Lobby_Put32(out, static_cast<uint32_t>(threat));
    Lobby_Put32(out, static_cast<uint32_t>(maxThreat));
    return out;
}
